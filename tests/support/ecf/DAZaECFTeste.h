#pragma once
// A fiscal printer of our own, for the tests of the transport and for the simulated printers
// that speak it. A frame is STX, the command text, ETX and the one-byte sum of the text; the
// printer answers with a frame of the same form holding "OK", "OK|<data>" or
// "ER|<code>|<message>" (code 99: out of paper). The driver needs a serial port, keeps DTR up
// (DTR/DSR handshake: DSR says the printer is on line) and raises RTS while it writes a frame.
// Commands: "NS" serial number, "ST" state (a letter of LVPRBZXN), "RG<nn>" open a management
// report, "LN<text>" print a line, "FR" close the report.

#include <string>
#include <string_view>

#include "ecf/DAZaECFClass.h"

namespace vantre::test {

std::string QuadroTesteECF(std::string_view texto);

class TDAZaECFTeste : public TDAZaECFClass {
public:
    explicit TDAZaECFTeste(TDAZaECFDono* dono);

    void Ativar() override;
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    std::string NumSerie() override;
    TDAZaECFEstado Estado() override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void FechaRelatorio() override;

    using TDAZaECFClass::ImprimeLinhaALinha;
    using TDAZaECFClass::PerguntaRetentarACK;
};

}  // namespace vantre::test
