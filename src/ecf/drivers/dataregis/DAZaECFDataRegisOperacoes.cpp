// The DataRegis non-fiscal receipts, management reports and linked vouchers, X and Z readings,
// fiscal-memory readings, the drawer, summer time and the operator.
#include <climits>
#include <cmath>

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/dataregis/DAZaECFDataRegis.h"

namespace vantre {

namespace {

// Sends the commands for what the printer does outside a sale, choosing their letters and field
// widths by firmware family. A non-fiscal receipt goes through open, item, subtotal, payment and
// close, and those steps share fsTotalPago and fsDescontoAcrescimo. X and Z readings end by
// clearing the coupon state, which also rewrites the state file. Reports and linked vouchers are
// opened with a first line, continued with the same command letter and closed through
// FechaRelatorio. Operations that a firmware lacks throw before anything is sent.
int DiasEntreDataRegis(TDateTime inicio, TDateTime fim) { return int(std::floor(fim.Value) - std::floor(inicio.Value)); }

// Gives twelve digits, the start date followed by the end date, which the "IN" and "IS" commands
// take right after their letters.
std::string PeriodoDataRegis(TDateTime inicio, TDateTime fim) {
    return FormatDateTime("ddmmyy", inicio) + FormatDateTime("ddmmyy", fim);
}

}  // namespace

// ---- non-fiscal receipts ----

void TDAZaECFDataRegis::NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                                          const std::string& Obs, int) {
    // Opening comes first because it zeroes the sums left by an earlier receipt; a nonzero
    // fsTotalPago would make the subtotal step throw. The payment uses the item's own value, so
    // the receipt is paid in full by one form.
    AbreNaoFiscal("", "", "");
    RegistraItemNaoFiscal(CodCNF, Valor, Obs);
    SubtotalizaNaoFiscal(0, "");
    EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, "", false);
    FechaNaoFiscal("", 0);
}

// Nothing is sent to the printer here: the first command of the receipt goes out with its first
// item.
void TDAZaECFDataRegis::AbreNaoFiscal(const std::string&, const std::string&, const std::string&) {
    fsTotalPago = 0;
    fsDescontoAcrescimo = 0;
}

void TDAZaECFDataRegis::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) {
    std::string obs = Trim(Obs);
    // The text field has two sizes, 36 or 76 characters. An empty note becomes 36 underscores, a
    // note of 20 characters uses the 36 field and one of 40 uses the 76 field.
    if (obs.empty()) obs = std::string(36, '_');
    obs = CampoTexto(obs, obs.size() > 36 ? 76 : 36);
    // Text that is not a number becomes -1, which the range test below refuses like any other bad
    // code, before the command is sent.
    const int codigo = StrToIntDef(Trim(CodCNF), -1);
    if (codigo < 90 || codigo > 99) throw EDAZaECFErro("CodCnf fora da faixa permitida de 90 a 99");
    EnviaImprimindo(
        "A" + obs + CampoNumerico(codigo, 2) + "001000" + CampoValor(Valor, 2, 9, kCampoNaoFiscal) + "000000", 0);
}

void TDAZaECFDataRegis::SubtotalizaNaoFiscal(double, const std::string& MensagemRodape) {
    ProgramaMensagem(MensagemRodape);
    // A subtotal is accepted until a payment has been registered. After that fsTotalPago is
    // nonzero and this throws, until AbreNaoFiscal zeroes it for the next receipt.
    if (fsTotalPago != 0) throw EDAZaECFErro("SubTotalizaCupom já efetuado");
    fsTotalPago = 0;
}

void TDAZaECFDataRegis::EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor,
                                                 const std::string& Observacao, bool) {
    // The note travels in the command just on the 03/04 family, as an 18-character field between
    // the form's code and the value; elsewhere it is dropped.
    const std::string obs = Familia0304() ? CampoTexto(Observacao, 18) : std::string();
    EnviaImprimindo("D" + CodFormaPagto + obs + CampoValor(Valor, 2, 14, kCampoPagamento), 15);
    fsTotalAcumulado = 0;
    // The pending discount or surcharge is taken into account once, with the first payment. With 5
    // pending, a payment of 50 makes the total 45; the pending amount is then zeroed, so a second
    // payment of 10 makes it 55.
    fsTotalPago = fsTotalPago + Valor - fsDescontoAcrescimo;
    fsDescontoAcrescimo = 0;
}

void TDAZaECFDataRegis::FechaNaoFiscal(const std::string& Observacao, int) { ProgramaMensagem(Observacao); }

void TDAZaECFDataRegis::CancelaNaoFiscal() { throw EDAZaECFErro("Impressora Dataregis não possui esse recurso"); }

// ---- printer functions ----

void TDAZaECFDataRegis::AbreGaveta() { EnviaComando("N"); }

void TDAZaECFDataRegis::LeituraX() {
    if (Familia0304())
        EnviaImprimindo("GNS", 75);
    else
        EnviaImprimindo("G", 33);
    // Runs after the command, so a reading that throws leaves the coupon's state as it was.
    LimpaCupom(true);
}

// The reading comes back as text in the reply and, unlike LeituraX, does not clear the coupon
// state.
void TDAZaECFDataRegis::LeituraXSerial(std::vector<std::string>& Linhas) {
    Linhas.clear();
    Linhas = AjustaLinhas(EnviaComando("GSN", 15), INT_MAX);
}

void TDAZaECFDataRegis::ReducaoZ(TDateTime) {
    if (Familia0304())
        EnviaImprimindo("HN", 145);
    else
        EnviaImprimindo("H", 35);
    LimpaCupom(true);
}

void TDAZaECFDataRegis::AbreRelatorioGerencial(int) {
    // The report is opened by printing one blank line of the full paper width, with the same
    // prefix that LinhaRelatorioGerencial uses afterwards.
    const std::string brancos(size_t(fpColunas), ' ');
    if (Familia0304())
        EnviaImprimindo("j" + brancos, 75);
    else
        EnviaImprimindo("j00" + brancos, 15);
}

void TDAZaECFDataRegis::LinhaRelatorioGerencial(const std::string& Linha, int) {
    ImprimeLinhaALinha(Linha, Familia0304() ? "j" : "j00");
}

void TDAZaECFDataRegis::AbreCupomVinculado(const std::string&, const std::string& CodFormaPagto,
                                           const std::string& CodComprovanteNaoFiscal, double) {
    // An unknown payment form is refused before the printer opens anything.
    if (!AchaFPGIndice(CodFormaPagto))
        throw EDAZaECFErro("Forma de Pagamento: " + CodFormaPagto + " não foi cadastrada.");
    // The 03/04 family identifies the voucher by its payment form. The others take the non-fiscal
    // receipt's code instead, with "00" when the caller gives none.
    if (Familia0304())
        EnviaImprimindo("J" + CodFormaPagto + std::string(38, ' '), 15);
    else
        EnviaImprimindo("J" + (CodComprovanteNaoFiscal.empty() ? std::string("00") : CodComprovanteNaoFiscal) +
                            std::string(40, ' '),
                        15);
}

void TDAZaECFDataRegis::LinhaCupomVinculado(const std::string& Linha) {
    ImprimeLinhaALinha(Linha, Familia0304() ? "J" : "J00");
}

void TDAZaECFDataRegis::FechaRelatorio() {
    // Makes the call harmless when no report is open: nothing is sent in any other state.
    if (Estado() != estRelatorio) return;
    try {
        EnviaImprimindo("k", 15);
    } catch (const Exception&) {
        // The state does not tell which kind of document is open, so "K" is tried when "k" fails.
        // If this one fails too, its exception reaches the caller.
        EnviaImprimindo("K", 15);
    }
}

void TDAZaECFDataRegis::MudaHorarioVerao() {
    const TDateTime agora = DataHora();
    // The fraction of the day times 24 gives the hour with decimals: 22:30 becomes 22.5.
    const double hora = (agora.Value - std::floor(agora.Value)) * 24;
    const double margem = 1e-7;  // the clock's minutes, never its floating-point noise, decide
    if (HorarioVerao()) {
        // Leaving summer time is accepted from 23:00 on. The margin lets 23:00 pass even when it
        // computes as slightly less than 23.
        if (hora < 23 - margem)
            throw Exception("Não é possível retornar do horário de verão.\rAguarde ate as 00:00 para poder alterar.");
        EnviaImprimindo("TD", 10);
    } else {
        // Entering it is refused strictly between 00:00 and 01:00: 00:30 gives 0.5 and throws,
        // while 00:00 and 01:00 both pass.
        if (hora > margem && hora < 1 - margem)
            throw Exception("Não é possível mudar para o horário de verão.\rAguarde ate a hora 01:00 para poder alterar");
        EnviaImprimindo("TA", 10);
    }
}

void TDAZaECFDataRegis::MudaHorarioVerao(bool EHorarioVerao) {
    // The other overload toggles, so it must be called just when the printer's flag differs from
    // the one wanted.
    if (EHorarioVerao != HorarioVerao()) MudaHorarioVerao();
}

// ---- fiscal memory ----

void TDAZaECFDataRegis::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool) {
    if (Familia0304()) throw EDAZaECFErro("Essa Impressora Fiscal não possui este recurso");
    // The second argument grows with the period: 30 days give 50.
    EnviaImprimindo("IN" + PeriodoDataRegis(DataInicial, DataFinal), DiasEntreDataRegis(DataInicial, DataFinal) + 20);
}

void TDAZaECFDataRegis::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool) {
    // Half the number of reductions plus 10, cut to an integer: from 1 to 100 it is 99 / 2 + 10 =
    // 59.
    EnviaComando("iN" + CampoNumerico(ReducaoInicial, 4) + CampoNumerico(ReducaoFinal, 4),
                 int(std::trunc((ReducaoFinal - ReducaoInicial) / 2.0 + 10)));
}

void TDAZaECFDataRegis::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                                   std::vector<std::string>& Linhas, bool) {
    if (Familia0304()) throw EDAZaECFErro("Essa Impressora Fiscal não possui este recurso");
    Linhas.clear();
    const std::string d = EnviaComando("IS" + PeriodoDataRegis(DataInicial, DataFinal),
                                       int(std::trunc(DiasEntreDataRegis(DataInicial, DataFinal) / 2.0 + 10)));
    Linhas = AjustaLinhas(d, INT_MAX);
}

void TDAZaECFDataRegis::LeituraMemoriaFiscalSerial(int, int, std::vector<std::string>&, bool) {
    throw EDAZaECFErro("Impressora fiscal não possui este recurso");
}

// ---- the operator ----

void TDAZaECFDataRegis::SetOperador(int Codigo) {
    const bool curto = Familia0304();
    // The 03/04 family has six digits for the code. The others have ten, which hold any
    // non-negative int, so no upper limit is tested for them.
    if (Codigo < 0 || (curto && Codigo > 999999)) throw EDAZaECFErro("Valor Inválido para o Operador");
    EnviaComando("O" + CampoNumerico(Codigo, curto ? 6 : 10));
}

int TDAZaECFDataRegis::GetOperador() {
    const std::string campo =
        Familia0304() ? TrechoResposta(EnviaComando("gSN"), 8, 13) : TrechoResposta(EnviaComando("l"), 22, 31);
    return StrToInt(Trim(campo));
}

// The operator's code is made of the digits found in the name: "Caixa 007" gives 7. A name without
// digits changes nothing.
void TDAZaECFDataRegis::IdentificaOperador(const std::string& Nome) {
    const std::string digitos = SomenteNumeros(Nome);
    if (digitos.empty()) return;
    // More digits than an operator's code holds is no code.
    const size_t inicio = digitos.find_first_not_of('0');
    const std::string valor = inicio == std::string::npos ? std::string("0") : digitos.substr(inicio);
    // The length is tested first so that std::stoll cannot overflow. Ten digits can still exceed
    // an int, as 9999999999 does, hence the second test; SetOperador then applies the firmware's
    // own limit.
    if (valor.size() > 10 || std::stoll(valor) > INT_MAX) throw EDAZaECFErro("Valor Inválido para o Operador");
    SetOperador(int(std::stoll(valor)));
}

}  // namespace vantre
