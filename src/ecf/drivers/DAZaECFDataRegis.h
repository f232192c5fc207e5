#pragma once
// TDAZaECFDataRegis: the driver of the DataRegis fiscal printers. A command is the frame
// FEh SEQ letter N data CHK (N the bytes after the letter, CHK the sum of letter, N and data);
// the printer answers two bytes, a control byte and CR: EOT (done), ACK (done: the driver asks
// for the status block with "R" to learn the error letter) or BS (data blocks follow). Each block
// is FEh SEQ letter length data CHK, then CR (the driver asks for the next with EOT) or SUB CR
// (the last one).
//
// The protocol, activation and the printer's state; the coupon operations are not built yet, so
// the model table has no row for this driver.

#include <cstdint>
#include <string>

#include "ecf/DAZaECFClass.h"

namespace vantre {

// The text of a DataRegis error letter (codes 1 and 2 are the driver's own); empty for "K".
std::string TextoErroDataRegis(char codigo);

class TDAZaECFDataRegis : public TDAZaECFClass {
public:
    explicit TDAZaECFDataRegis(TDAZaECFDono* AOwner);
    ~TDAZaECFDataRegis() override;

    uint8_t ACK() const { return fsACK; }
    uint8_t SEQ() const { return fsSEQ; }
    const std::string& NomeArqINI() const { return fsNomeArqINI; }
    void SetNomeArqINI(const std::string& v) { fsNomeArqINI = v; }

    // The frame of a command text (empty for an empty text); takes the next sequence number.
    std::string MontaFrame(const std::string& cmd);
    // The data of every block of a reply, joined.
    static std::string ExtraiDados(const std::string& resposta);
    // Whether every block of a reply has the length its header gives and the check byte of the
    // frame's rule (letter, length and data added).
    static bool BlocosValidos(const std::string& resposta);
    bool Versao03();
    bool Versao04();
    bool Versao05ou06();

    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    bool VerificaFimImpressao(TDateTime& TempoLimite) override;
    void Ativar() override;

    std::string NumVersao() override;
    TDAZaECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool Arredonda() override { return true; }
    bool ChequePronto() override { return true; }

private:
    std::string Status();
    std::string Familia();
    std::string LeVersao(const std::string& cmd, size_t inicio, size_t tamanho);

    std::string fsNumVersao;
    std::string fsNomeArqINI;
    uint8_t fsSEQ = 0;
    uint8_t fsACK = 0;
    bool fsPollEnviado = false;  // the status poll of this exchange went out
    size_t fsEOTEm = 0;          // the reply's length when the last EOT went out
};

}  // namespace vantre
