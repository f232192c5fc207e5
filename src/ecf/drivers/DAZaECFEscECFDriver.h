#pragma once
// TDAZaECFEscECF: the driver of the printers of the ESC/ECF command set. It owns one command,
// one reply and one protocol object; every operation fills the command and sends it through the
// base's EnviaComando with an empty text, the protocol doing the exchange:
//   SYN -> SYN SEQ (synchronisation), frame -> ACK, ENQ SPR -> DC1 busy | SOH block(s) | NAK.

#include <memory>
#include <string>

#include "ecf/DAZaECFClass.h"
#include "ecf/drivers/DAZaECFEscECF.h"

namespace vantre {

class TDAZaECFEscECF;

// The serial exchange: synchronisation, sending, status polling, busy replies, retries and the
// block sequence checks.
class TDAZaECFEscECFProtocolo {
public:
    explicit TDAZaECFEscECFProtocolo(TDAZaECFEscECF* AECFEscECF) : fsECF(AECFEscECF) {}
    virtual ~TDAZaECFEscECFProtocolo() = default;
    virtual void Ativar();
    virtual void Desativar();
    virtual std::string EnviaComando_ECF(const std::string& ACmd);
    virtual bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite);

    bool Sincronizou() const { return fsSincronizou; }
    void Sincroniza();

protected:
    TDAZaECFEscECF* fsECF;

private:
    void EnviaPedidoStatus(std::string& Retorno, TDateTime& TempoLimite);
    void Reenvia();

    uint8_t fsFalhas = 0;
    bool fsACK = false;
    int fsWAKCounter = 0;
    TDateTime fsTimeOutStatus;
    bool fsSincronizou = false;
    int fsTentativasSincronizacao = 0;
    uint8_t fsSPR = 0;
};

class TDAZaECFEscECF : public TDAZaECFClass {
public:
    explicit TDAZaECFEscECF(TDAZaECFDono* AOwner);
    ~TDAZaECFEscECF() override;

    // Synchronises, reads "15|0" (brand, model, number, decimals, versions) and applies the
    // brand's settings; any failure deactivates and is raised again.
    void Ativar() override;
    std::string ModeloStr() override;  // the brand reported, "EscECF" while none
    std::string NumECF() override { return fsNumECF; }
    std::string NumVersao() override { return fsNumVersao; }
    // One information register (command 26): "15" is sent as "15|0"; the data without the
    // trailing "|", the split parameters left in EscECFResposta.
    std::string RetornaInfoECF(const std::string& Registrador);
    const std::string& MarcaECF() const { return fsMarcaECF; }
    const std::string& ModeloECF() const { return fsModeloECF; }
    const std::string& VersaoEscECF() const { return fsVersaoEscECF; }
    bool IsBematech() const { return fsMarca == TDAZaECFEscECFMarca::Bematech; }
    bool IsDaruma() const { return fsMarca == TDAZaECFEscECFMarca::Daruma; }
    bool IsEpson() const { return fsMarca == TDAZaECFEscECFMarca::Epson; }
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;

    TDAZaECFEscECFComando& EscECFComando() { return fsComando; }
    TDAZaECFEscECFResposta& EscECFResposta() { return fsResposta; }
    TDAZaECFEscECFProtocolo& EscECFProtocolo() { return *fsProtocolo; }
    TDAZaECFEscECFMarca Marca() const { return fsMarca; }
    void SetMarca(TDAZaECFEscECFMarca marca) { fsMarca = marca; }

private:
    friend class TDAZaECFEscECFProtocolo;
    TDAZaECFEscECFComando fsComando;
    TDAZaECFEscECFResposta fsResposta;
    std::unique_ptr<TDAZaECFEscECFProtocolo> fsProtocolo;
    TDAZaECFEscECFMarca fsMarca = TDAZaECFEscECFMarca::Desconhecida;
    std::string fsMarcaECF, fsModeloECF, fsNumECF, fsNumVersao, fsVersaoEscECF;
};

// Puts the driver in the component's model table (ecfEscECF).
void RegistraDriverEscECF();

}  // namespace vantre
