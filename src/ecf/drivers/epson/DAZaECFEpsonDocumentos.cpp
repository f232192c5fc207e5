// The Epson driver's documents and printer functions: the fiscal coupon, the non-fiscal voucher,
// reports and linked vouchers, the X reading and the Z reduction, paper, drawer, summer time, the
// repair of an error state, the operator and the program's identification.
#include <algorithm>
#include <cctype>

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "ecf/DAZaECFMarcasKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/drivers/epson/DAZaECFEpsonInterno.h"

namespace vantre {

namespace {

// A refusal is recognised by finding the printer's four-character code anywhere in the exception
// text, so that text has to keep carrying the code for the recoveries below to work.
bool ContemEpson(const Exception& e, const char* codigo) { return e.Message().find(codigo) != std::string::npos; }

// Characters of a text from `inicio` (counted from 0), at most `n`.
std::string TrechoEpson(const std::string& t, size_t inicio, size_t n) {
    // A start past the end gives an empty text, where substr alone would throw. A 50-character
    // address yields 40 characters from 0 and 10 from 40; a 30-character one yields an empty
    // second part.
    return inicio < t.size() ? t.substr(inicio, n) : std::string();
}

// Bytes are walked as unsigned char because isalnum is undefined for negative values. "AB-12.3"
// becomes "AB123".
std::string SoLetrasEDigitosEpson(const std::string& t) {
    std::string r;
    for (unsigned char c : t)
        if (std::isalnum(c)) r += char(c);
    return r;
}

// Recoveries of a Z reduction refused for its date (0107, 0503) or for an open document (0102):
// each runs once, then the printer's refusal reaches the caller.
constexpr int kRecuperacoesZEpson = 1;

}  // namespace

// `extensao` is "0001" when a document is being opened and "0002" when the coupon is closing. The
// address goes out as two parameters of up to 40 characters, so anything past the 80th is dropped.
void TDAZaECFEpson::EnviaConsumidor(const std::string& extensao) {
    Comando("0A20", extensao);
    fsEpsonComando->AddParamString(fpConsumidor.Documento().substr(0, 20));
    fsEpsonComando->AddParamString(fpConsumidor.Nome().substr(0, 30));
    fsEpsonComando->AddParamString(TrechoEpson(fpConsumidor.Endereco(), 0, 40));
    fsEpsonComando->AddParamString(TrechoEpson(fpConsumidor.Endereco(), 40, 40));
    Envia();
}

// Eight parameters are added whatever the length of the text: missing lines go as empty strings,
// and from the ninth line on the text is dropped. The minimum of 1 keeps an unset column count
// from reaching the line splitter as zero.
void TDAZaECFEpson::EnviaRodape(const std::string& Observacao) {
    Comando("0A22");
    const std::vector<std::string> linhas = AjustaLinhas(Observacao, std::max(fpColunas, 1));
    for (size_t i = 0; i < 8; ++i) fsEpsonComando->AddParamString(i < linhas.size() ? linhas[i] : std::string());
    Envia();
}

// Sent just before the closing command of a coupon, a voucher or a report. With both texts empty
// nothing goes out, and a failure is swallowed so that the document still closes without the
// identification.
void TDAZaECFEpson::EnviaPAF() {
    if (fsPAF1.empty() && fsPAF2.empty()) return;
    try {
        Comando("0A23");
        fsEpsonComando->AddParamString(fsPAF1);
        fsEpsonComando->AddParamString(fsPAF2);
        Envia();
    } catch (const Exception&) {
    }
}

// ---- the coupon ----

void TDAZaECFEpson::AbreCupom() {
    // The consumer block has to precede the opening command; if it is refused, the exception
    // leaves before the document is opened.
    if (fpConsumidor.Atribuido()) EnviaConsumidor("0001");
    Comando("0A01");
    fsEpsonComando->AddParamString("");
    fsEpsonComando->AddParamString("");
    Envia();
    fpConsumidor.SetEnviado(true);
    LimpaCache(true);
    // Estado() trusts this flag over the printer's answer, and TotalPago() may fall back on the
    // running total, so both must start clean with each coupon.
    fsEmPagamento = false;
    fsTotalPago = 0;
}

// The sale and its discount are two commands: the item goes first, and only after the printer
// accepts it does DescontoAcrescimoItemAnterior send the second. A refusal of the discount
// therefore reaches the caller with the item already sold.
void TDAZaECFEpson::VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF,
                              double Qtd, double ValorUnitario, double ValorDescontoAcrescimo,
                              const std::string& Unidade, const std::string& TipoDescontoAcrescimo,
                              const std::string& DescontoAcrescimo, int) {
    // The code is cut to 14 characters before punctuation is removed, so "123.456.789.0123" is
    // sent as "12345678901". The unit is handled the other way round, filtered and then cut to 3.
    const std::string codigo = SoLetrasEDigitosEpson(Codigo.substr(0, 14));
    const std::string unidade = Trim(SoLetrasEDigitosEpson(Unidade).substr(0, 3));
    // The discount that follows the item is checked with it, so that one that does not fit stops both.
    if (ValorDescontoAcrescimo > 0) ParamValorEpson(ValorDescontoAcrescimo, 2, kCampoDescontoAcrescimoItem);
    // Only the 0A12 form of the sale has a rounding parameter, so on other printers the setting is
    // switched off for good, not just for this item.
    if (!fsIsFBIII) fpArredondaItemMFD = false;
    Comando(fsIsFBIII ? "0A12" : "0A02");
    TDAZaECFEpsonComando& c = *fsEpsonComando;
    c.AddParamString(codigo);
    c.AddParamString(Descricao.substr(0, 233));
    c.AddParamDouble(Qtd, fpDecimaisQtd, kCampoQuantidade);
    c.AddParamString(unidade);
    c.AddParamDouble(ValorUnitario, fpDecimaisPreco, kCampoValorUnitario);
    c.AddParamString(AliquotaECF);
    // These extra parameters belong to 0A12 alone. The decimal counts must be the same ones used
    // to encode the quantity and the unit price above.
    if (fsIsFBIII) {
        c.AddParamInteger(fpDecimaisQtd);
        c.AddParamInteger(fpDecimaisPreco);
        c.AddParamBool(fpArredondaItemMFD);
        c.AddParamBool(false);
    }
    Envia();
    LimpaCache(true);
    // When the answer has fields, the first is the number of the item just sold.
    if (!fsEpsonResposta->Params().empty()) fpRespostasComando.Define("NumUltItem", Campo(0));
    fsEmPagamento = false;
    fsTotalPago = 0;
    if (ValorDescontoAcrescimo > 0)
        DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo, 0);
}

// "D" means a discount and any other text a surcharge; "%" means a percentage and any other text a
// value. The two booleans index the tables as 0 or 1: a percentage discount gives "0011" on an
// FBIII printer and "0005" on the others, a surcharge by value gives "0000" on both. `NumItem` is
// sent only to FBIII printers.
void TDAZaECFEpson::DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                                  const std::string& TipoDescontoAcrescimo, int NumItem) {
    const bool desconto = DescontoAcrescimo == "D";
    const bool percentual = TipoDescontoAcrescimo == "%";
    static const char* const kFBIII[2][2] = {{"0000", "0010"}, {"0001", "0011"}};
    static const char* const kOutras[2][2] = {{"0000", "0004"}, {"0001", "0005"}};
    if (fsIsFBIII) {
        Comando("0A07", kFBIII[desconto][percentual]);
        fsEpsonComando->AddParamInteger(NumItem);
    } else {
        Comando("0A04", kOutras[desconto][percentual]);
    }
    fsEpsonComando->AddParamDouble(ValorDescontoAcrescimo, 2, kCampoDescontoAcrescimoItem);
    Envia();
    // Kept under the name that Subtotal() looks up before asking the printer.
    if (!fsEpsonResposta->Params().empty()) fpRespostasComando.Define("SubTotal", Campo(0));
    LimpaCache(false);
    fsEmPagamento = false;
}

namespace {
// Names and answer fields are paired by position. A short answer leaves the remaining names
// untouched instead of defining them as empty: with one field, {"SubTotal", "ValorCancelado"} sets
// only the first. Surplus fields are ignored.
void DefineRespostasEpson(TDAZaInformacoes& r, const std::vector<std::string>& campos,
                     std::initializer_list<const char*> nomes) {
    size_t i = 0;
    for (const char* nome : nomes) {
        if (i < campos.size()) r.Define(nome, campos[i]);
        ++i;
    }
}
}  // namespace

void TDAZaECFEpson::CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) {
    // Command 0A18 serves three cancellations, told apart by the extension: "0000" or "0001" for
    // an item's surcharge or discount, "0004" for an item, "0008" for the whole coupon.
    Comando("0A18", TipoAcrescimoDesconto == "D" ? "0001" : "0000");
    fsEpsonComando->AddParamInteger(NumItem);
    Envia();
    LimpaCache(true);
    DefineRespostasEpson(fpRespostasComando, fsEpsonResposta->Params(), {"SubTotal", "ValorCancelado"});
}

void TDAZaECFEpson::CancelaItemVendido(int NumItem) {
    Comando("0A18", "0004");
    fsEpsonComando->AddParamInteger(NumItem);
    Envia();
    LimpaCache(true);
    DefineRespostasEpson(fpRespostasComando, fsEpsonResposta->Params(), {"SubTotal", "ValorCancelado"});
}

void TDAZaECFEpson::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    fsTotalPago = 0;
    // Zero sends nothing and only moves the coupon into payment. Otherwise the sign selects the
    // extension and the amount goes without it: -5.00 is sent as "0006" with 5.00.
    if (DescontoAcrescimo != 0) {
        Comando("0A04", DescontoAcrescimo >= 0 ? "0007" : "0006");
        fsEpsonComando->AddParamDouble(std::abs(DescontoAcrescimo), 2, kCampoDescontoAcrescimoSubtotal);
        Envia();
        LimpaCache(true);
        if (!fsEpsonResposta->Params().empty()) fpRespostasComando.Define("SubTotal", Campo(0));
    }
    // From here Estado() reports payment for an open coupon, whatever the printer's own field
    // says, until a sale, an item discount, the closing or a cancellation clears the flag.
    fsEmPagamento = true;
}

// Shared by coupon (0A05) and voucher (0E1A) payments. The note fills two parameters of 40
// characters, and the rest is dropped.
void TDAZaECFEpson::EnviaPagamento(const char* comando, const std::string& CodFormaPagto, double Valor,
                                   const std::string& Observacao) {
    Comando(comando);
    fsEpsonComando->AddParamString(CodFormaPagto);
    fsEpsonComando->AddParamDouble(Valor, 2, kCampoPagamento);
    fsEpsonComando->AddParamString(TrechoEpson(Observacao, 0, 40));
    fsEpsonComando->AddParamString(TrechoEpson(Observacao, 40, 40));
    Envia();
    LimpaCache(true);
    DefineRespostasEpson(fpRespostasComando, fsEpsonResposta->Params(), {"TotalAPagar", "TotalTroco"});
    // Reached only when the printer accepted the payment. The amount passes through whole cents,
    // 10.50 as 1050 and back, so the sum follows what was sent and not the raw double. TotalPago()
    // returns this sum when the printer refuses its query.
    fsTotalPago += double(ValorInteiro(Valor, 2, kCampoPagamento)) / 100.0;
}

void TDAZaECFEpson::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                    bool, int) {
    EnviaPagamento("0A05", CodFormaPagto, Valor, Observacao);
}

void TDAZaECFEpson::FechaCupom(const std::string& Observacao, int) {
    // A printer that printed the consumer already refuses the block (0A28): the coupon closes.
    IdentificaConsumidorNoFechamento(*this, [this] { EnviaConsumidor("0002"); });
    // The order is consumer, footer, program identification, closing. A refused footer raises
    // before the closing command, leaving the coupon open; a refused identification does not.
    if (!Trim(Observacao).empty()) EnviaRodape(Observacao);
    EnviaPAF();
    Comando("0A06", "0001");
    Envia();
    LimpaCache(true);
    DefineRespostasEpson(fpRespostasComando, fsEpsonResposta->Params(), {"NumCCF", "TotalPago", "TotalTroco"});
    fsEmPagamento = false;
    fsTotalPago = 0;
}

void TDAZaECFEpson::CancelaCupom(int) { CancelaCupomTentativa(false); }

// `estornou` tells whether linked vouchers have already been reversed. A refusal with 0A15
// reverses them and tries again with the flag set, so the recursion goes one level deep at most.
void TDAZaECFEpson::CancelaCupomTentativa(bool estornou) {
    LimpaCache(true);
    fsEmPagamento = false;
    fsTotalPago = 0;
    try {
        Comando("0A18", "0008");
        fsEpsonComando->AddParamInteger(1);
        Envia();
    } catch (const EDAZaECFErro& e) {
        if (ContemEpson(e, "0A15") && !estornou) {
            // Through the component when there is one, so that its checks and log apply.
            if (auto* componente = dynamic_cast<TDAZaECF*>(ComponenteECFDoDriver(this)))
                componente->EstornaCCD(true);
            else
                EstornaCCD(true);
            CancelaCupomTentativa(true);
            return;
        }
        // If the printer is in a report instead, the report is closed and the method returns
        // normally; in any other state the refusal goes on to the caller.
        if (Estado() != estRelatorio) throw;
        // Copied because closing the report may raise its own error, and the caller should receive
        // the reason the cancellation was refused.
        const std::string primeiro = e.Message();
        try {
            FechaRelatorio();
        } catch (const Exception&) {
            throw EDAZaECFErro(primeiro);
        }
        fsTotalPago = 0;
        return;
    }
    DefineRespostasEpson(fpRespostasComando, fsEpsonResposta->Params(), {"SubTotal", "ValorCancelado"});
    fsTotalPago = 0;
}

// ---- the non-fiscal voucher ----

void TDAZaECFEpson::AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) {
    // A blank document number leaves a consumer assigned earlier in place, and that one is then
    // sent.
    if (!Trim(CPF_CNPJ).empty()) fpConsumidor.AtribuiConsumidor(CPF_CNPJ, Nome, Endereco);
    if (fpConsumidor.Atribuido()) EnviaConsumidor("0001");
    Comando("0E01");
    fsEpsonComando->AddParamString("");
    Envia();
    LimpaCache(true);
}

void TDAZaECFEpson::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string&) {
    Comando("0E15");
    fsEpsonComando->AddParamString(CodCNF);
    fsEpsonComando->AddParamDouble(Valor, 2, kCampoNaoFiscal);
    Envia();
    // A new item restarts the sum of payments, as a sale does in the coupon.
    fsTotalPago = 0;
    LimpaCache(true);
}

void TDAZaECFEpson::CancelaItemNaoFiscal(int AItem) {
    Comando("0E18", "0004");
    fsEpsonComando->AddParamInteger(AItem);
    Envia();
}

void TDAZaECFEpson::SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string&) {
    // Unlike the coupon's subtotal, this one does not set the payment flag: for an open voucher
    // Estado() answers estNaoFiscal without looking at it.
    fsTotalPago = 0;
    if (DescontoAcrescimo == 0) return;
    Comando("0E16", DescontoAcrescimo >= 0 ? "0007" : "0006");
    fsEpsonComando->AddParamDouble(std::abs(DescontoAcrescimo), 2, kCampoDescontoAcrescimoSubtotal);
    Envia();
    LimpaCache(true);
    if (!fsEpsonResposta->Params().empty()) fpRespostasComando.Define("SubTotal", Campo(0));
}

void TDAZaECFEpson::EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor,
                                             const std::string& Observacao, bool) {
    EnviaPagamento("0E1A", CodFormaPagto, Valor, Observacao);
}

void TDAZaECFEpson::FechaNaoFiscal(const std::string& Observacao, int) {
    if (!Trim(Observacao).empty()) EnviaRodape(Observacao);
    EnviaPAF();
    Comando("0E06", "0001");
    Envia();
    LimpaCache(true);
}

void TDAZaECFEpson::CancelaNaoFiscal() {
    Comando("0E18", "0008");
    fsEpsonComando->AddParamInteger(1);
    Envia();
    LimpaCache(true);
    DefineRespostasEpson(fpRespostasComando, fsEpsonResposta->Params(), {"SubTotal", "ValorCancelado"});
}

// Each step goes through the component rather than straight to this driver. Opening stays outside
// the try, since a voucher that did not open needs no cancellation; a failure after that point
// cancels the voucher and passes the original error on.
void TDAZaECFEpson::NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                                      const std::string& Obs, int) {
    TDAZaECFComponente& c = Componente();
    c.AbreNaoFiscal("", "", "");
    try {
        c.RegistraItemNaoFiscal(CodCNF, Valor, "");
        // Subtotal and payment failures are swallowed here, leaving it to the closing to succeed
        // or raise.
        try {
            c.SubtotalizaNaoFiscal(0, "");
            c.EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, "", false);
        } catch (const Exception&) {
        }
        try {
            c.FechaNaoFiscal(Obs, 0);
        } catch (const Exception& e) {
            // A closing refused with 0A27 is repeated once without the note; any other refusal
            // leads to the cancellation.
            if (!ContemEpson(e, "0A27")) throw;
            c.FechaNaoFiscal("", 0);
        }
    } catch (...) {
        try {
            c.CancelaNaoFiscal();
        } catch (...) {
        }
        // The inner handler has finished by now, so this rethrows the error that started the
        // cancellation, not one raised by it.
        throw;
    }
}

void TDAZaECFEpson::Suprimento(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                               const std::string& DescricaoFPG, int IndiceBMP) {
    // The base class is given this printer's name for the voucher, whatever the case or
    // surrounding blanks of "Suprimento"; AchaCNFDescricao makes the same substitution.
    const std::string cnf = UpperCase(Trim(DescricaoCNF)) == "SUPRIMENTO" ? std::string("FUNDO DE TROCO") : DescricaoCNF;
    TDAZaECFClass::Suprimento(Valor, Obs, cnf, DescricaoFPG, IndiceBMP);
}

int TDAZaECFEpson::EstornaCCD(bool Todos) {
    if (TipoUltimoDocumento() != docCCD) return 0;
    Comando("0907");
    Envia();
    // Both limits are copied before the loop because each later send replaces the current answer.
    const int coo = StrToInt(Trim(Campo(0)));
    const int limite = StrToInt(Trim(Campo(12)));
    int n = 0;
    while (coo - n > limite) {
        Comando("0E30", "0001");
        for (int i = 0; i < 3; ++i) fsEpsonComando->AddParamString("");
        fsEpsonComando->AddParamInteger(coo - n);
        Envia();
        // Each reversal is closed before the next one is opened.
        FechaRelatorio();
        ++n;
        if (!Todos) break;
    }
    return n;
}

// ---- reports and linked vouchers ----

void TDAZaECFEpson::AbreRelatorioGerencial(int Indice) {
    Comando("0E01", "0004");
    // Indexes below 1 select report 1.
    fsEpsonComando->AddParamInteger(std::max(Indice, 1));
    Envia();
    LimpaCache(true);
}

void TDAZaECFEpson::LinhaRelatorioGerencial(const std::string& Linha, int) {
    for (const std::string& linha : AjustaLinhas(Linha, std::max(fpColunas, 1))) {
        try {
            Comando("0E02");
            fsEpsonComando->AddParamString(linha);
            Envia();
        } catch (const EDAZaECFErro& e) {
            // The open report is closed first, but the refusal still reaches the caller and the
            // remaining lines are not sent.
            if (ContemEpson(e, "0E01")) FechaRelatorio();
            throw;
        }
    }
}

void TDAZaECFEpson::AbreCupomVinculado(const std::string&, const std::string& CodFormaPagto, const std::string&,
                                       double Valor) {
    // The payment form is checked before any voucher command goes out, so an unknown one leaves no
    // document open.
    if (!AchaFPGIndice(CodFormaPagto))
        throw EDAZaECFErro("Forma de Pagamento: " + CodFormaPagto + " não foi cadastrada.");
    Comando("0E30");
    fsEpsonComando->AddParamString(CodFormaPagto);
    fsEpsonComando->AddParamDouble(Valor, 2, kCampoVinculado);
    fsEpsonComando->AddParamInteger(1);
    fsEpsonComando->AddParamString("");
    Envia();
    LimpaCache(true);
}

void TDAZaECFEpson::LinhaCupomVinculado(const std::string& Linha) { LinhaRelatorioGerencial(Linha, 0); }

// Sends nothing unless the printer is in a report, so callers need not check the state first. The
// cache is cleared on failure too, because the printer's state is then uncertain.
void TDAZaECFEpson::FechaRelatorio() {
    try {
        if (Estado() == estRelatorio) {
            EnviaPAF();
            Comando("0E06", "0001");
            Envia();
        }
    } catch (...) {
        LimpaCache(true);
        throw;
    }
    LimpaCache(true);
}

// ---- readings ----

void TDAZaECFEpson::LeituraX() {
    // Estado() sends commands of its own; as an argument it finishes before Comando starts
    // building this one.
    Comando(Estado() == estRequerX ? "0805" : "0802");
    fsEpsonComando->SetTimeOut(TempoInicioMsg() + 2);
    Envia();
    LimpaCache(true);
}

void TDAZaECFEpson::ReducaoZ(TDateTime DataHora) { ReducaoZ(DataHora, kRecuperacoesZEpson); }

// `recuperacoes` is one allowance shared by both recoveries. A refused date leads to a retry with
// no date, an open document to a cancellation and a retry with the same date. Starting from 1, a
// second refusal of either kind goes to the caller.
void TDAZaECFEpson::ReducaoZ(TDateTime DataHora, int recuperacoes) {
    if (!DataHora.IsZero()) {
        const TDateTime d = this->DataHora();
        // The date is held within five minutes of the printer's clock. With the printer at
        // 18:00:00, 18:07:00 becomes 18:05:00 and 17:50:00 becomes 17:55:00. `this->` is needed
        // because the parameter hides the method.
        const TDateTime maximo = IncSecond(d, 300), minimo = IncSecond(d, -300);
        if (DataHora > maximo)
            DataHora = maximo;
        else if (DataHora < minimo)
            DataHora = minimo;
    }
    try {
        Comando("0801", DataHora.IsZero() ? "" : "0001");
        fsEpsonComando->SetTimeOut(TempoInicioMsg() + 30);
        // Without a date the two parameters still go, empty, together with an empty extension.
        if (DataHora.IsZero()) {
            fsEpsonComando->AddParamString("");
            fsEpsonComando->AddParamString("");
        } else {
            fsEpsonComando->AddParamDateTime(DataHora, 'D');
            fsEpsonComando->AddParamDateTime(DataHora, 'T');
        }
        Envia();
    } catch (const EDAZaECFErro& e) {
        if (recuperacoes <= 0) throw;
        if (ContemEpson(e, "0107") || ContemEpson(e, "0503")) {
            ReducaoZ(TDateTime(), recuperacoes - 1);
        } else if (ContemEpson(e, "0102")) {
            CancelaCupom(0);
            ReducaoZ(DataHora, recuperacoes - 1);
        } else {
            throw;
        }
    }
    LimpaCache(true);
}

// ---- paper, drawer, clock ----

void TDAZaECFEpson::PulaLinhas(int NumLinhas) {
    Comando("0701");
    // Zero stands for the configured spacing between coupons.
    fsEpsonComando->AddParamInteger(NumLinhas == 0 ? LinhasEntreCupons() : NumLinhas);
    Envia();
}

void TDAZaECFEpson::CortaPapel(bool) {
    Comando("0702");
    Envia();
    Dorme(100);
}

void TDAZaECFEpson::AbreGaveta() {
    Comando("0707", "0000");
    Envia();
    Comando("0707", "0001");
    Envia();
}

void TDAZaECFEpson::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

// The printer switches its own summer-time flag over: the command carries no value.
void TDAZaECFEpson::MudaHorarioVerao(bool) {
    Comando("0510");
    Envia();
}

void TDAZaECFEpson::CorrigeEstadoErro(bool Reducao) {
    // The base class tries its repair first; 0210 is sent only if the printer is still not free. A
    // failure of that command is swallowed, while one from the base class or from Estado() is not.
    TDAZaECFClass::CorrigeEstadoErro(Reducao);
    if (Estado() != estLivre) {
        try {
            Comando("0210");
            Envia();
            Dorme(500);
        } catch (const Exception&) {
        }
    }
    LimpaCache(true);
}

// ---- operator and program ----

void TDAZaECFEpson::IdentificaOperador(const std::string& Nome) {
    // The current operator is read first to avoid a needless change. A failed read counts as an
    // empty name, so any non-blank name is then sent.
    std::string atual;
    try {
        Comando("0551");
        Envia();
        atual = UpperCase(Trim(Campo(0)));
    } catch (const Exception&) {
        atual.clear();
    }
    if (UpperCase(Trim(Nome)) == atual) return;
    try {
        Comando("0550", "0001");
        fsEpsonComando->AddParamString(Nome.substr(0, 20));
        Envia();
        // The printer takes a moment to accept the new operator; the wait has a deadline.
        const TDateTime limite = SomaSegundos(Agora(), fsLimiteEsperaMs / 1000.0);
        // The counter is read before the deadline is tested, so at least one attempt is made. A
        // failed or empty read means the printer is not ready yet; passing the deadline ends the
        // wait without an error.
        for (;;) {
            std::string coo;
            try {
                coo = NumCupom();
            } catch (const Exception&) {
            }
            if (!coo.empty() || Agora() > limite) break;
            Dorme(100);
        }
    } catch (const Exception&) {
    }
}

void TDAZaECFEpson::IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) {
    // Only stored here; EnviaPAF sends the texts at each closing. The order is the reverse of the
    // arguments: the MD5 comes first, then the name and version.
    fsPAF1 = MD5.substr(0, 42);
    fsPAF2 = NomeVersao.substr(0, 42);
}

std::string TDAZaECFEpson::PAF() { return CampoTexto(fsPAF1, 42) + "|" + CampoTexto(fsPAF2, 42); }

}  // namespace vantre
