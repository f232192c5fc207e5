#pragma once
// A fiscal printer of our own, for the tests of the transport and for the simulated printers
// that speak it. A frame is STX, the command text, ETX and the one-byte sum of the text; the
// printer answers with a frame of the same form holding "OK", "OK|<data>" or
// "ER|<code>|<message>" (code 99: out of paper). The driver needs a serial port, keeps DTR up
// (DTR/DSR handshake: DSR says the printer is on line) and raises RTS while it writes a frame.
// Commands: "NS" serial number, "ST" state (a letter of LVPRBZXN), "RG<nn>" open a management
// report, "LN<text>" print a line, "FR" close the report; the coupon: "AC" open,
// "VI<code>|<description>|<rate>|<qty>|<price>|<adjustment>|<unit>|<%/$>|<D/A>" sell, "SC<adjustment>"
// subtotal, "PG<form>|<value>|<note>" pay, "FC<note>" close, "CC" cancel, "NC" the COO; "VL<baud>"
// announces a new line speed, which both sides take after its "OK". Numbers have the decimal comma.
// The driver's reactions: bytes ahead of a reply's STX are line noise and a frame "SS|<letter>" a
// status the printer sent on its own, both passed over; a NAK (21) sends the frame again (three
// times at most, then "Comando não reconhecido"); a busy reply "BY" sends it again after 100 ms
// (twenty times at most, then "Impressora ocupada"); a reply with a wrong sum is refused with
// "Soma de verificação inválida"; silence is the base's time-out.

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
    std::string NumCupom() override;
    void AbreCupom() override;
    void VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF, double Qtd,
                   double ValorUnitario, double ValorDescontoAcrescimo, const std::string& Unidade,
                   const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                   int CodDepartamento) override;
    void SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const std::string& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;
    // The payment forms the printer knows: "01" DINHEIRO.
    void CarregaFormasPagamento() override;
    // Agrees a new line speed with the printer, then takes it.
    void MudaVelocidade(int baud);

    using TDAZaECFClass::ImprimeLinhaALinha;
    using TDAZaECFClass::PerguntaRetentarACK;

private:
    size_t varrido_ = 0;  // bytes of the reply known to hold no STX
};

}  // namespace vantre::test
