/*
 * Gives fiscal-printer driver tests two owners to build drivers on. A test creates a driver with
 * Cria, or attaches one with Liga, sets the owner's public fields, works the driver and then reads
 * Chamadas. The macro-made overrides note their name and go on to the driver alvo_ points at, so
 * that pointer must be set before the first such call. TDonoVirtualTeste holds no driver and just
 * answers which device and component it has.
 */
#pragma once
// The fiscal-printer tests' owners. TDonoECFTeste stands where the component stands: it lends its
// device and forwards every call back to the driver's own operation, noting each call's name in
// order. TDonoVirtualTeste stands where a virtual printer stands: no device, linked to a
// component (or to none).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devices/DAZaDevice.h"
#include "devices/DAZaPosPrinterTypes.h"
#include "ecf/DAZaECFClass.h"

namespace vantre::test {

// An owner cannot be copied, because of the unique_ptr, nor moved, because of the declared
// destructor, so the pointer Cria hands to the driver stays valid for that driver's life.
class TDonoECFTeste : public TDAZaECFComponente {
public:
    explicit TDonoECFTeste(bool comDispositivo = true) : comDispositivo_(comDispositivo) {}
    // The driver was built with this owner's pointer, so it goes first, while Dispositivo,
    // Chamadas and the other members still exist.
    ~TDonoECFTeste() override { driver_.reset(); }

    TDAZaDevice Dispositivo;
    TDAZaECFConfigBarras Barras;
    TDAZaECFAparenciaFormMsg Aparencia;
    TDAZaECFModelo ModeloAtual = ecfNenhum;
    std::vector<std::string> Chamadas;  // every call of the driver through this owner, in order

    // Creates the driver with this owner and keeps it.
    template <class D, class... A>
    D& Cria(A&&... args) {
        // The previous driver is destroyed before the new one is built, so the two do not share
        // this owner's device. alvo_ is set after the constructor has returned: a constructor of D
        // must not call the forwarded operations.
        driver_.reset();
        auto d = std::make_unique<D>(this, std::forward<A>(args)...);
        // Taken before the move and still valid after it: moving a unique_ptr hands over the
        // pointer, and the object stays where it is.
        D& ref = *d;
        driver_ = std::move(d);
        alvo_ = &ref;
        return ref;
    }
    // Forwards to a driver created elsewhere (a virtual printer's).
    void Liga(TDAZaECFClass& driver) { alvo_ = &driver; }
    // Needs a Cria or Liga first, as alvo_ starts null; the later of the two decides the target.
    // Liga takes no ownership, so its driver must outlive the calls forwarded here.
    TDAZaECFClass& Driver() { return *alvo_; }

    // The device is lent: the pointer is valid as long as this owner. An owner built with false
    // answers null instead.
    TDAZaDevice* Device() override { return comDispositivo_ ? &Dispositivo : nullptr; }
    TDAZaECFModelo Modelo() override { return ModeloAtual; }
    // The signature key the owner gives its drivers (PEM; empty: it has none to give).
    std::string ChaveEAD;
    // With ChaveEAD empty the answer is false and Chave keeps what the caller had in it.
    bool ChavePrivadaEAD(std::string& Chave) override {
        if (ChaveEAD.empty()) return false;
        Chave = ChaveEAD;
        return true;
    }
    TDAZaECFConfigBarras& ConfigBarras() override { return Barras; }
    TDAZaECFAparenciaFormMsg AparenciaFormMsg() override { return Aparencia; }

// The name is noted before the forward, so a call that throws is still in Chamadas and nested
// calls come after the one that caused them. For example, (std::string, NumCupom) makes an
// override that pushes "NumCupom" and returns Driver().NumCupom(). The same return serves the void
// rows, since C++ lets a void function return a void expression.
#define VANTRE_ENCAMINHA(Tipo, Nome) \
    Tipo Nome() override {           \
        Chamadas.push_back(#Nome);   \
        return Driver().Nome();      \
    }
    VANTRE_ENCAMINHA(TDAZaECFEstado, Estado)
    VANTRE_ENCAMINHA(TDateTime, DataHora)
    VANTRE_ENCAMINHA(TDateTime, DataMovimento)
    VANTRE_ENCAMINHA(TDateTime, DataHoraUltimaReducaoZ)
    VANTRE_ENCAMINHA(TDAZaECFTipoDocumento, TipoUltimoDocumento)
    VANTRE_ENCAMINHA(std::string, NumSerie)
    VANTRE_ENCAMINHA(std::string, NumSerieMFD)
    VANTRE_ENCAMINHA(std::string, NumECF)
    VANTRE_ENCAMINHA(std::string, NumLoja)
    VANTRE_ENCAMINHA(std::string, NumCOOInicial)
    VANTRE_ENCAMINHA(std::string, NumCupom)
    VANTRE_ENCAMINHA(std::string, NumGNF)
    VANTRE_ENCAMINHA(std::string, NumCRO)
    VANTRE_ENCAMINHA(std::string, NumCRZ)
    VANTRE_ENCAMINHA(std::string, NumCCF)
    VANTRE_ENCAMINHA(std::string, NumCDC)
    VANTRE_ENCAMINHA(std::string, NumCFC)
    VANTRE_ENCAMINHA(std::string, NumGRG)
    VANTRE_ENCAMINHA(std::string, NumGNFC)
    VANTRE_ENCAMINHA(std::string, NumCFD)
    VANTRE_ENCAMINHA(std::string, NumNCN)
    VANTRE_ENCAMINHA(std::string, NumCCDC)
    VANTRE_ENCAMINHA(double, GrandeTotal)
    VANTRE_ENCAMINHA(double, VendaBruta)
    VANTRE_ENCAMINHA(double, TotalCancelamentos)
    VANTRE_ENCAMINHA(double, TotalCancelamentosEmAberto)
    VANTRE_ENCAMINHA(double, TotalDescontos)
    VANTRE_ENCAMINHA(double, TotalAcrescimos)
    VANTRE_ENCAMINHA(double, TotalCancelamentosISSQN)
    VANTRE_ENCAMINHA(double, TotalDescontosISSQN)
    VANTRE_ENCAMINHA(double, TotalAcrescimosISSQN)
    VANTRE_ENCAMINHA(double, TotalCancelamentosOPNF)
    VANTRE_ENCAMINHA(double, TotalDescontosOPNF)
    VANTRE_ENCAMINHA(double, TotalAcrescimosOPNF)
    VANTRE_ENCAMINHA(double, TotalSubstituicaoTributaria)
    VANTRE_ENCAMINHA(double, TotalIsencao)
    VANTRE_ENCAMINHA(double, TotalNaoTributado)
    VANTRE_ENCAMINHA(double, TotalSubstituicaoTributariaISSQN)
    VANTRE_ENCAMINHA(double, TotalIsencaoISSQN)
    VANTRE_ENCAMINHA(double, TotalNaoTributadoISSQN)
    VANTRE_ENCAMINHA(double, TotalNaoFiscal)
    VANTRE_ENCAMINHA(void, CarregaAliquotas)
    VANTRE_ENCAMINHA(void, CarregaTotalizadoresNaoTributados)
    VANTRE_ENCAMINHA(void, CarregaFormasPagamento)
    VANTRE_ENCAMINHA(void, CarregaRelatoriosGerenciais)
    VANTRE_ENCAMINHA(void, CarregaComprovantesNaoFiscais)
    VANTRE_ENCAMINHA(void, CarregaUnidadesMedida)
    VANTRE_ENCAMINHA(void, LerTotaisAliquota)
    VANTRE_ENCAMINHA(void, LerTotaisFormaPagamento)
    VANTRE_ENCAMINHA(void, LerTotaisComprovanteNaoFiscal)
    VANTRE_ENCAMINHA(void, CancelaNaoFiscal)
    VANTRE_ENCAMINHA(void, FechaRelatorio)
#undef VANTRE_ENCAMINHA

    std::string RetornaInfoECF(const std::string& Registrador) override;
    // Operations with parameters do not fit the macro, which writes an empty parameter list.
    void EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const std::string& Observacao, int IndiceBMP) override;
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                  bool ImprimeVinculado) override;
    void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void PulaLinhas(int NumLinhas) override;
    void CortaPapel(bool CorteParcial) override;
    void LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                          TDAZaECFTipoDocumentoSet Documentos) override;
    void LeituraMFDSerial(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                          TDAZaECFTipoDocumentoSet Documentos) override;

private:
    bool comDispositivo_;
    std::unique_ptr<TDAZaECFClass> driver_;
    // Not owned: either driver_'s object or the one given to Liga.
    TDAZaECFClass* alvo_ = nullptr;
};

// A virtual printer's place: no device; the component it is linked to, if any.
class TDonoVirtualTeste : public TDAZaECFDono {
public:
    explicit TDonoVirtualTeste(TDAZaECFComponente* componente = nullptr) : componente_(componente) {}
    TDAZaDevice* Device() override { return nullptr; }
    TDAZaECFComponente* ComponenteECF() override { return componente_; }

private:
    // Not owned; the component must live as long as this owner may be asked for it.
    TDAZaECFComponente* componente_;
};

}  // namespace vantre::test
