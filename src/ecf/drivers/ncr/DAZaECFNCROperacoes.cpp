// The NCR driver's operations: reads, the coupon, non-fiscal vouchers, reports, readings and the
// tables of rates, payment forms and non-fiscal vouchers.
#include <cmath>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/ncr/DAZaECFNCR.h"

namespace vantre {

namespace {
namespace fn_ncr_op {

// A decimal text with the program's separator: 12,5.
// An amount as decimal text of any length; one that is not a finite number, or negative, is refused.
std::string Decimal(double v, std::string_view campo) { return FloatToStr(ValorConferido(v, campo)); }

// Counts bytes, not characters; a text shorter than n comes back whole.
std::string Corta(const std::string& s, size_t n) { return s.substr(0, n); }

bool Contem(const std::string& texto, const char* trecho) { return texto.find(trecho) != std::string::npos; }

// "ddmmyy" with the year placed in the hundred years that begin fifty years before `ano`.
TDateTime DataNCR(const std::string& ddmmyy, int ano) {
    int d = 0, m = 0, a = 0;
    // A short or non-numeric field gives the empty date instead of an error, so callers can pass a
    // reply's field without checking it first.
    if (ddmmyy.size() < 6 || !TryStrToInt(ddmmyy.substr(0, 2), d) || !TryStrToInt(ddmmyy.substr(2, 2), m) ||
        !TryStrToInt(ddmmyy.substr(4, 2), a))
        return TDateTime();
    const int inicio = ano - 50;
    // With ano 2024 the window starts in 1974: "80" gives 1980 and stays, while "24" gives 1924,
    // falls before the window and becomes 2024.
    int completo = inicio - inicio % 100 + a;
    if (completo < inicio) completo += 100;
    TDateTime r;
    return TryEncodeDate(completo, m, d, r) ? r : TDateTime();
}

int AnoAtual() { return DecodeDateTime(Now()).Year; }

}  // namespace fn_ncr_op
}  // namespace

using fn_ncr_op::Decimal;

// The common path of a single exchange. Only one field is returned, but the whole reply stays in
// fsNCRResposta until the next command, so a caller that wants further fields must read them
// before calling anything that sends.
std::string TDAZaECFNCR::Le(int numero, std::initializer_list<std::string> params, size_t campo) {
    TDAZaECFNCRComando& c = Comando(numero);
    for (const std::string& p : params) c.AddParam(p);
    Envia();
    return fsNCRResposta.Campo(campo);
}

double TDAZaECFNCR::LeValor(int numero, const std::string& param) {
    return LeCampoValor(Le(numero, {param}, 1));
}

// Reads a total that may have no open document behind it. The printer's refusal 012/015 becomes
// zero; it is recognised by the text of the message, so that code must stay in the message. Any
// other driver error goes on to the caller.
double TDAZaECFNCR::LeValorSeAberto(int numero, const std::string& param) {
    try {
        return LeValor(numero, param);
    } catch (const EDAZaECFErro& e) {
        if (fn_ncr_op::Contem(e.Message(), "012/015")) return 0;
        throw;
    }
}

// ---- reads ----

TDateTime TDAZaECFNCR::DataHora() {
    Comando(12);
    Envia();
    TDateTime data = fn_ncr_op::DataNCR(fsNCRResposta.Campo(1), fn_ncr_op::AnoAtual());
    const std::string hora = fsNCRResposta.Campo(2);
    int h = 0, n = 0, s = 0;
    // The time is added only when all three parts are in range; otherwise the date goes back
    // without it. The day is the whole part of the value and the time its fraction, so 060000 adds
    // 0.25.
    if (hora.size() >= 6 && TryStrToInt(hora.substr(0, 2), h) && TryStrToInt(hora.substr(2, 2), n) &&
        TryStrToInt(hora.substr(4, 2), s) && h < 24 && n < 60 && s < 60)
        data = TDateTime(DateOf(data).Value + EncodeTime(h, n, s).Value);
    // The same reply carries the summer time flag, kept here for HorarioVerao.
    fsHorarioVerao = fsNCRResposta.Campo(3);
    return data;
}

std::string TDAZaECFNCR::NumCupom() { return Le(220, {"02"}, 1); }
std::string TDAZaECFNCR::NumECF() { return Le(7, {}, 1); }

std::string TDAZaECFNCR::NumLoja() {
    // One reply brings the store number, the CNPJ and the IE, so all three are kept together and
    // later calls send nothing once the store number is held. CNPJ and IE fill themselves through
    // this method.
    if (fsNumLoja.empty()) {
        fsNumLoja = Le(3, {"0"}, 1);
        fsCNPJ = fsNCRResposta.Campo(2);
        fsIE = fsNCRResposta.Campo(3);
    }
    return fsNumLoja;
}

std::string TDAZaECFNCR::NumSerie() { return Le(1, {}, 1); }

std::string TDAZaECFNCR::NumVersao() {
    // The result of Le is dropped on purpose: the version is joined from three fields of the
    // reply, "1", "2" and "3" giving "1.2.3".
    Le(189, {"0"}, 1);
    return fsNCRResposta.Campo(1) + "." + fsNCRResposta.Campo(2) + "." + fsNCRResposta.Campo(3);
}

double TDAZaECFNCR::Subtotal() { return LeValorSeAberto(70, "95"); }
double TDAZaECFNCR::TotalPago() { return LeValorSeAberto(70, "98"); }

std::string TDAZaECFNCR::CNPJ() {
    if (fsCNPJ.empty()) NumLoja();
    return fsCNPJ;
}

std::string TDAZaECFNCR::IE() {
    if (fsIE.empty()) NumLoja();
    return fsIE;
}

TDateTime TDAZaECFNCR::DataMovimento() {
    const std::string d = Le(65, {}, 2);
    // Zeros stand for no movement date; Estado tests the same field in the same way.
    if (d == "000000") return TDateTime();
    return fn_ncr_op::DataNCR(d, fn_ncr_op::AnoAtual());
}

double TDAZaECFNCR::GrandeTotal() { return LeValor(69, "10"); }
std::string TDAZaECFNCR::NumCRO() { return Le(220, {"01"}, 1); }
std::string TDAZaECFNCR::NumCCF() { return Le(220, {"05"}, 1); }
std::string TDAZaECFNCR::NumCRZ() { return Le(220, {"03"}, 1); }

double TDAZaECFNCR::VendaBruta() {
    // Gross sales are the distance between the present grand total and the one command 71 returns,
    // for example 1500.30 and 1200.10 give 300.20. Rounding removes the binary residue of the
    // subtraction.
    const double gt = GrandeTotal();
    return RoundHalfEven(std::fabs(gt - LeValor(71, "10")), 2);
}

double TDAZaECFNCR::TotalAcrescimos() { return LeValor(69, "08"); }
double TDAZaECFNCR::TotalCancelamentos() { return LeValor(69, "09"); }
double TDAZaECFNCR::TotalDescontos() { return LeValor(69, "07"); }
double TDAZaECFNCR::TotalSubstituicaoTributaria() { return LeValor(69, "02"); }
double TDAZaECFNCR::TotalNaoTributado() { return LeValor(69, "03"); }
double TDAZaECFNCR::TotalIsencao() { return LeValor(69, "01"); }
std::string TDAZaECFNCR::NumCOOInicial() { return Le(221, {"02"}, 1); }

// Works out the state from several replies, in order of precedence: the day's status first, then,
// if that settles nothing, the open document and its phase. The result is also left in fpEstado,
// which LeituraX consults.
TDAZaECFEstado TDAZaECFNCR::Estado() {
    // An inactive driver answers without sending anything to the printer.
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    TDAZaECFEstado e = estDesconhecido;
    const std::string dia = Le(65, {}, 1);
    // Copied now because the commands below replace the reply.
    const std::string movimento = fsNCRResposta.Campo(2);
    if (dia == "9") e = estRequerZ;
    // Day status 1 without a movement date: the date from command 60 decides. The limit is two in
    // the morning of the following day, so "100324" gives 11/03/2024 02:00; a printer clock at
    // 02:30 that day yields estRequerX, at 01:30 estBloqueada.
    if (e == estDesconhecido && dia == "1" && movimento == "000000") {
        const std::string d = Le(60, {}, 2);
        TDateTime limite;
        int dd = 0, mm = 0, aa = 0;
        if (d != "000000" && d.size() >= 6 && TryStrToInt(d.substr(0, 2), dd) && TryStrToInt(d.substr(2, 2), mm) &&
            TryStrToInt(d.substr(4, 2), aa) && TryEncodeDate(2000 + aa, mm, dd, limite))
            limite = TDateTime(limite.Value + 1 + EncodeTime(2, 0, 0).Value);
        e = limite < DataHora() ? estRequerX : estBloqueada;
    }
    const std::string documento = Le(64, {}, 1);
    const std::string fase = fsNCRResposta.Campo(2);
    // The order of the tests matters. The phase comes before the document type, so a coupon (04)
    // already in phase 04 or later is estPagamento and not estVenda. The phase is compared as
    // text, which works while it has two digits. A document not listed leaves estDesconhecido.
    if (e == estDesconhecido) {
        if (documento == "15") e = estLivre;
        else if (fase >= "04") e = estPagamento;
        else if (documento == "04") e = estVenda;
        else if (documento == "14") e = estRelatorio;
        else if (documento == "07" || documento == "09") e = estNaoFiscal;
    }
    fpEstado = e;
    return fpEstado;
}

bool TDAZaECFNCR::GavetaAberta() { return Le(67, {}, 1) == "1"; }
bool TDAZaECFNCR::PoucoPapel() { return Le(66, {}, 1) == "1"; }

bool TDAZaECFNCR::HorarioVerao() {
    // The flag comes with the printer's date and time, so DataHora is asked only while no flag is
    // held.
    if (fsHorarioVerao.empty()) DataHora();
    return fsHorarioVerao == "1";
}

bool TDAZaECFNCR::ChequePronto() { return Le(66, {}, 3) == "1"; }

// ---- the coupon ----

void TDAZaECFNCR::AbreCupom() { Le(21, {"4"}, 1); }

void TDAZaECFNCR::VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF,
                            double Qtd, double ValorUnitario, double ValorDescontoAcrescimo, const std::string& Unidade,
                            const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo, int) {
    // The item total is cut, not rounded, to cents: 1.5 x 1.15 = 1.725 gives 1.72. The rounding to
    // nine places comes first because 1.15 * 100 is 114.99999999999999 in binary, and a bare cut
    // would lose a cent.
    const double total = Truncate(RoundHalfEven(Qtd * ValorUnitario * 100, 9), 0) / 100;
    std::string tipo, aliquota = "0,00";
    int n = 0;
    // A number is a 1-based position in the rate table, not a rate: "3" reads a[2]. The printer is
    // sent the rate itself, with tipo 1.
    if (TryStrToInt(Trim(AliquotaECF), n) && n >= 0) {
        TDAZaECFAliquotas& a = Aliquotas();
        if (n < 1 || n > a.Count())
            throw EDAZaECFCMDInvalido("Aliquota " + AliquotaECF + " não encontrada na tabela do ECF");
        tipo = "1";
        aliquota = FormatFloat("###,##0.00", a[n - 1].Aliquota);
    } else if (const std::string t = UpperCase(Trim(AliquotaECF)); t == "F" || t == "F1") {
        tipo = "3";  // the component hands the non-taxed totalizers on as F1, I1, N1
    } else if (t == "N" || t == "N1") {
        tipo = "4";
    } else {
        // The rest goes as type 2: I1, and also an empty or unlisted code.
        tipo = "2";
    }
    // The command builder is shared by the whole driver. From here to Envia nothing may send
    // another command, or the number and parameters gathered here would be replaced; that is why
    // the rate table is consulted earlier.
    TDAZaECFNCRComando& c = Comando(30);
    const std::string codigo = fn_ncr_op::Corta(Codigo, 14), unidade = fn_ncr_op::Corta(Unidade, 3);
    const std::string qtd = Decimal(Qtd, kCampoQuantidade), unitario = Decimal(ValorUnitario, kCampoValorUnitario),
                      totalTexto = Decimal(total, kCampoTotalItem);
    // The discount that follows the item is made with it, so that one that is refused stops both.
    std::string desconto;
    // A percentage is taken on the cut total, so 10 on 50.00 gives 5.00; any type other than "%"
    // is an amount. Zero or less leaves the text empty, and then no second command is sent.
    if (ValorDescontoAcrescimo > 0)
        desconto = Decimal(TipoDescontoAcrescimo != "%" ? ValorDescontoAcrescimo
                                                        : RoundHalfEven(ValorDescontoAcrescimo / 100 * total, 2),
                           kCampoDescontoAcrescimoItem);
    // The one-byte length holds 255 bytes: the description gives way to the other fields.
    const size_t outros = codigo.size() + qtd.size() + unidade.size() + unitario.size() + totalTexto.size() +
                          tipo.size() + aliquota.size() + 8;
    // The 8 above is the "\" that ends each of the eight parameters. If the other fields take 30
    // bytes, 30 + 8 leaves 217 for the description, which is then cut below its own limit of 233.
    // The zero case keeps the unsigned subtraction from wrapping round.
    const size_t cabe = outros >= 255 ? 0 : 255 - outros;
    c.AddParam(codigo);
    // Even when cut to nothing the description is added, so the fields after it keep their
    // positions.
    c.AddParam(fn_ncr_op::Corta(Descricao, std::min<size_t>(233, cabe)));
    c.AddParam(qtd);
    c.AddParam(unidade);
    c.AddParam(unitario);
    c.AddParam(totalTexto);
    c.AddParam(tipo);
    c.AddParam(aliquota);
    Envia();
    // The adjustment is a second command, sent after the item was accepted; if the printer refuses
    // it, the exception leaves with the item already registered.
    if (!desconto.empty()) Le(DescontoAcrescimo == "D" || DescontoAcrescimo == "d" ? 31 : 33, {"0", desconto}, 1);
}

void TDAZaECFNCR::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    if (DescontoAcrescimo != 0) {
        // The amount travels without its sign, which is carried by the command number. It is
        // converted before the command is started, so a refused value leaves the builder
        // untouched.
        const std::string valor = Decimal(std::fabs(DescontoAcrescimo), kCampoDescontoAcrescimoSubtotal);
        TDAZaECFNCRComando& c = Comando(38);
        // Replaces the number 38 in the same builder: +5 is sent as command 40 with "5", -5 as
        // command 38 with "5". The parameter must be added afterwards, since setting a command
        // clears the parameters.
        if (DescontoAcrescimo > 0) Comando(40);
        c.AddParam(valor);
        Envia();
    }
    // Sent with or without an adjustment, and after it.
    Le(36, {}, 1);
}

void TDAZaECFNCR::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao, bool,
                                  int) {
    // The list is built before Le starts, so an amount that Decimal refuses stops the payment
    // before any command is written.
    Le(42, {CodFormaPagto, "1", Decimal(Valor, kCampoPagamento), Observacao}, 1);
}

void TDAZaECFNCR::FechaCupom(const std::string& Observacao, int) {
    // Customer data goes out just before the closing, and only if assigned and not yet marked as
    // sent.
    if (fpConsumidor.Atribuido() && !fpConsumidor.Enviado()) {
        const std::string& end = fpConsumidor.Endereco();
        // The address is split over two fields: one of 95 bytes goes as bytes 1 to 40 and 41 to
        // 79, and the rest is dropped.
        Le(207,
           {fn_ncr_op::Corta(fpConsumidor.Documento(), 20), fn_ncr_op::Corta(fpConsumidor.Nome(), 30),
            fn_ncr_op::Corta(end, 40), end.size() > 40 ? end.substr(40, 39) : std::string()},
           1);
    }
    if (!Trim(Observacao).empty()) {
        // The note is wrapped at 42 columns and only its first two lines are sent; a longer note
        // is cut without an error.
        const std::vector<std::string> linhas = AjustaLinhas(Trim(Observacao), 42);
        TDAZaECFNCRComando& c = Comando(233);
        for (size_t i = 0; i < linhas.size() && i < 2; ++i) c.AddParam(linhas[i]);
        Envia();
    }
    Le(22, {}, 1);
}

void TDAZaECFNCR::CancelaCupom(int) {
    if (Le(68, {}, 1) == "0") throw EDAZaECFErro("Não existe documento para ser cancelado.");
    // With no payment form given, the search looks for a payment whose third field is "2". When
    // there is one, commands 211 and 22 must go through before the cancellation itself, command
    // 37; an error in either stops the method there.
    const std::string seq = AchaSeqPagamento("");
    if (!seq.empty()) {
        Le(211, {seq, "1", "0"}, 1);
        Le(22, {}, 1);
    }
    Le(37, {}, 1);
}

void TDAZaECFNCR::CancelaItemVendido(int NumItem) { Le(35, {std::to_string(NumItem)}, 1); }

// Returns the printer's sequence for the first matching payment, or an empty text. Command 224
// gives the counts and 225 the details of one entry. The form code is compared as text, so "2"
// does not match "02".
std::string TDAZaECFNCR::AchaSeqPagamento(const std::string& CodFormaPagto) {
    Le(224, {}, 1);
    // The choice of search also chooses the count: field 1 for the search without a form, field 3
    // for the one by form. A count that is not a number means no entries.
    const int quantos = StrToIntDef(Trim(fsNCRResposta.Campo(CodFormaPagto.empty() ? 1 : 3)), 0);
    for (int i = 1; i <= quantos; ++i) {
        Le(225, {std::to_string(i)}, 1);
        if (CodFormaPagto.empty() ? fsNCRResposta.Campo(3) == "2" : fsNCRResposta.Campo(4) == CodFormaPagto)
            return fsNCRResposta.Campo(1);
    }
    return {};
}

// ---- non-fiscal vouchers ----

void TDAZaECFNCR::NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                                    const std::string& Obs, int IndiceBMP) {
    TDAZaECFComponente& c = Componente();
    // The steps go through the component rather than straight to this class. Opening stays outside
    // the try, so a voucher that did not open is not cancelled.
    c.AbreNaoFiscal("", "", "");
    try {
        c.RegistraItemNaoFiscal(CodCNF, Valor, "");
        // A refused subtotal or payment does not end the voucher: the closing below is still
        // tried, and its failure is what leads to the cancellation.
        try {
            c.SubtotalizaNaoFiscal(0, "");
        } catch (const Exception&) {
        }
        try {
            c.EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, "", false);
        } catch (const Exception&) {
        }
        c.FechaNaoFiscal(Obs, IndiceBMP);
    } catch (...) {
        // An error while cancelling is swallowed so that the caller receives the one that caused
        // it.
        try {
            c.CancelaNaoFiscal();
        } catch (...) {
        }
        throw;
    }
}

void TDAZaECFNCR::AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string&, const std::string&) {
    // The document number is not part of the opening command; it is kept here and sent by
    // FechaCupom, through which FechaNaoFiscal closes.
    if (!Trim(CPF_CNPJ).empty()) fpConsumidor.AtribuiConsumidor(CPF_CNPJ, "", "");
    Le(21, {"07"}, 1);
}

void TDAZaECFNCR::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string&) {
    // The empty second parameter holds its place in the block, so the amount stays third.
    Le(201, {CodCNF, "", Decimal(Valor, kCampoNaoFiscal)}, 1);
}

void TDAZaECFNCR::SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) {
    SubtotalizaCupom(DescontoAcrescimo, MensagemRodape);
}

void TDAZaECFNCR::EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor,
                                           const std::string& Observacao, bool ImprimeVinculado) {
    EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, 0);
}

// Closing as a coupon also brings the customer data and the two-line limit on the note.
void TDAZaECFNCR::FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) { FechaCupom(Observacao, IndiceBMP); }
void TDAZaECFNCR::CancelaNaoFiscal() { CancelaCupom(0); }

// ---- printer functions ----

void TDAZaECFNCR::AbreGaveta() { Le(206, {}, 1); }

void TDAZaECFNCR::LeituraX() {
    // Le is not used because the time-out has to be set between writing the command and sending
    // it; writing the number clears it. The choice between 18 and 19 uses the state last stored in
    // fpEstado, without asking the printer again.
    Comando(fpEstado == estRequerX ? 18 : 19).SetTimeOut(TempoInicioMsg() + 2);
    Envia();
}

void TDAZaECFNCR::ReducaoZ(TDateTime) {
    TDAZaECFNCRComando& c = Comando(17);
    c.AddParam("0");
    c.AddParam("0");
    // Must follow Comando, which resets the time-out.
    c.SetTimeOut(TempoInicioMsg() + 2);
    Envia();
}

void TDAZaECFNCR::AbreRelatorioGerencial(int) { Le(28, {"1"}, 1); }

void TDAZaECFNCR::LinhasDeTexto(const std::string& Linha) {
    // Each wrapped line is a command of its own, so an error midway leaves the earlier lines
    // already sent.
    for (const std::string& l : AjustaLinhas(Linha, fpColunas)) Le(204, {l}, 1);
}

void TDAZaECFNCR::LinhaRelatorioGerencial(const std::string& Linha, int) { LinhasDeTexto(Linha); }

void TDAZaECFNCR::AbreCupomVinculado(const std::string&, const std::string& CodFormaPagto, const std::string&,
                                     double) {
    // The linked voucher refers to a payment by its sequence in the printer, not by its form code,
    // so the payment has to be registered first.
    const std::string seq = AchaSeqPagamento(CodFormaPagto);
    if (seq.empty()) throw EDAZaECFErro("Não registrado nenhum pagamento para comprovante vinculado.");
    Le(210, {seq, "1", "0"}, 1);
}

void TDAZaECFNCR::LinhaCupomVinculado(const std::string& Linha) { LinhasDeTexto(Linha); }

void TDAZaECFNCR::FechaRelatorio() {
    try {
        FechaCupom("", 0);
    } catch (const EDAZaECFErro& e) {
        // Refusal 012/015 is taken as nothing left to close, which lets a caller close a report
        // without knowing whether one is open. Other errors go on.
        if (!fn_ncr_op::Contem(e.Message(), "012/015")) throw;
    }
}

void TDAZaECFNCR::PulaLinhas(int NumLinhas) {
    // Zero asks for the configured spacing between coupons.
    Le(205, {std::to_string(NumLinhas == 0 ? LinhasEntreCupons() : NumLinhas)}, 1);
}

void TDAZaECFNCR::ImprimeCheque(const std::string&, double Valor, const std::string& Favorecido,
                                const std::string& Cidade, TDateTime, const std::string& Observacao) {
    // Without the cheque flag, false by default, the call returns quietly and sends nothing;
    // LeituraCMC7 does the same with its own flag and gives an empty text.
    if (!fsImprimeCheque) return;
    Le(232, {Decimal(Valor, kCampoCheque), fn_ncr_op::Corta(Favorecido, 40), fn_ncr_op::Corta(Cidade, 30), Observacao},
       1);
}

std::string TDAZaECFNCR::LeituraCMC7() {
    if (!fsLeituraCMC7) return {};
    return Le(216, {"0", ""}, 1);
}

void TDAZaECFNCR::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }
void TDAZaECFNCR::MudaHorarioVerao(bool EHorarioVerao) { Le(11, {EHorarioVerao ? "1" : "0"}, 1); }

void TDAZaECFNCR::CorrigeEstadoErro(bool Reducao) {
    TDAZaECFClass::CorrigeEstadoErro(Reducao);
    try {
        // Command 20 is sent only if the printer is not free, followed by half a second's wait.
        // Errors of this step are swallowed, so a caller must ask for the state again to know
        // whether it worked.
        if (Estado() != estLivre) {
            Le(20, {}, 1);
            Dorme(500);
        }
    } catch (const Exception&) {
    }
}

void TDAZaECFNCR::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) {
    // Commands 23 and 25 take a range of dates; the overload below uses 24 and 26 for a range of
    // reductions.
    Le(Simplificada ? 23 : 25, {FormatDateTime("ddmmyy", DataInicial), FormatDateTime("ddmmyy", DataFinal)}, 1);
}

void TDAZaECFNCR::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) {
    Le(Simplificada ? 24 : 26, {std::to_string(ReducaoInicial), std::to_string(ReducaoFinal)}, 1);
}

// ---- tables ----

void TDAZaECFNCR::CarregaAliquotas() {
    TDAZaECFClass::CarregaAliquotas();
    CarregaTabela(fpAliquotas, [this](TDAZaECFAliquotas& lista) {
        const int quantas = StrToIntDef(Trim(Le(160, {"1"}, 1)), 0);
        for (int i = 1; i <= quantas; ++i) {
            const std::string indice = CampoNumerico(i, 2);
            // The rate arrives in hundredths: "1800" becomes 18.00.
            const double aliquota = RoundHalfEven(StrToIntDef(Trim(Le(161, {"1", indice}, 1)), 0) / 100.0, 2);
            // The total is asked for by the rate's value, not its index, and is taken from field 2
            // below, before the next command replaces the reply.
            Le(72, {"1", Decimal(aliquota, kCampoAliquota)}, 1);
            auto a = std::make_unique<TDAZaECFAliquota>();
            a->Indice = indice;
            a->SetTipo('T');
            a->Aliquota = aliquota;
            a->Total = StrToFloatDef(Trim(fsNCRResposta.Campo(2)), 0);
            // The list takes over the pointer; until then the unique_ptr frees the entry if a step
            // throws.
            lista.Add(a.release());
        }
    });
}

// Loading the rates already brings their totals, so the whole table is read again.
void TDAZaECFNCR::LerTotaisAliquota() { CarregaAliquotas(); }

void TDAZaECFNCR::ProgramaAliquota(double Aliquota, char Tipo, const std::string&) {
    Le(100, {Tipo == 'T' || Tipo == 't' ? "1" : "0", Decimal(Aliquota, kCampoAliquota)}, 1);
    // The requested position is not sent, so the table is read back to learn where the rate
    // stands.
    CarregaAliquotas();
}

void TDAZaECFNCR::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    CarregaTabela(fpFormasPagamentos, [this](TDAZaECFFormasPagamento& lista) {
        const int quantas = StrToIntDef(Trim(Le(167, {}, 1)), 0);
        // Sent once before the loop: command 169 takes no parameter and gives a further index at
        // each call, so neither may be moved or repeated.
        Le(168, {}, 1);
        for (int i = 0; i < quantas; ++i) {
            const std::string indice = Le(169, {}, 1);
            Le(166, {indice}, 1);
            auto f = std::make_unique<TDAZaECFFormaPagamento>();
            f->Indice = indice;
            f->Descricao = fsNCRResposta.Campo(2);
            f->PermiteVinculado = fsNCRResposta.Campo(1) == "1";
            lista.Add(f.release());
        }
    });
}

void TDAZaECFNCR::LerTotaisFormaPagamento() {
    TDAZaECFFormasPagamento& formas = FormasPagamento();
    for (int i = 0; i < formas.Count(); ++i) formas[i].Total = LeValor(74, formas[i].Indice);
}

namespace {
namespace fn_ncr_op {

// Whether a loaded index is the position n: indexes compare as numbers ("02" is 2).
template <class Lista>
bool Ocupada(Lista* lista, int n) {
    // A table not yet loaded counts as having no occupied position.
    if (!lista) return false;
    for (int i = 0; i < lista->Count(); ++i)
        if (StrToIntDef(Trim((*lista)[i].Indice), -1) == n) return true;
    return false;
}

}  // namespace fn_ncr_op
}  // namespace

void TDAZaECFNCR::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) {
    int n = StrToIntDef(Trim(Posicao), 0);
    // A position from 1 to 20 is used as given. Anything else, an empty text included, starts a
    // search for the first free one from 2 on; position 1 is left out of the search.
    if (n < 1 || n > 20) {
        n = 0;
        for (int i = 2; i <= 20 && n == 0; ++i)
            if (!fn_ncr_op::Ocupada(fpFormasPagamentos.get(), i)) n = i;
        if (n == 0) throw EDAZaECFErro("Não há espaço para programar novas Formas de Pagamento");
    }
    const std::string descricao = fn_ncr_op::Corta(Descricao, 15);
    Le(109, {std::to_string(n), PermiteVinculado ? "1" : "0", descricao}, 1);
    // A loaded list is extended in memory instead of being read again, with the same cut
    // description the printer received. The index is stored unpadded, "3" and not "03", one reason
    // Ocupada compares numbers.
    if (fpFormasPagamentos) {
        auto f = std::make_unique<TDAZaECFFormaPagamento>();
        f->Indice = std::to_string(n);
        f->Descricao = descricao;
        f->PermiteVinculado = PermiteVinculado;
        fpFormasPagamentos->Add(f.release());
    }
}

void TDAZaECFNCR::CarregaComprovantesNaoFiscais() {
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    CarregaTabela(fpComprovantesNaoFiscais, [this](TDAZaECFComprovantesNaoFiscais& lista) {
        const int quantos = StrToIntDef(Trim(Le(163, {}, 1)), 0);
        // The same pattern as for the payment forms: 164 once, then 165 for each index.
        Le(164, {}, 1);
        for (int i = 0; i < quantos; ++i) {
            const std::string indice = Le(165, {}, 1);
            auto c = std::make_unique<TDAZaECFComprovanteNaoFiscal>();
            c->Indice = indice;
            c->Descricao = Le(162, {indice}, 1);
            lista.Add(c.release());
        }
    });
}

void TDAZaECFNCR::LerTotaisComprovanteNaoFiscal() {
    TDAZaECFComprovantesNaoFiscais& cnfs = ComprovantesNaoFiscais();
    for (int i = 0; i < cnfs.Count(); ++i) {
        // Counter and total come from this one reply, so both are read before the next voucher is
        // asked for.
        Le(76, {cnfs[i].Indice}, 1);
        cnfs[i].Contador = StrToIntDef(Trim(fsNCRResposta.Campo(1)), 0);
        cnfs[i].Total = LeCampoValor(fsNCRResposta.Campo(2));
    }
}

void TDAZaECFNCR::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string&, const std::string&) {
    int n = 0;
    // The type and position arguments are not used: the first free position from 1 to 20 is taken,
    // going by the list held in memory.
    for (int i = 1; i <= 20 && n == 0; ++i)
        if (!fn_ncr_op::Ocupada(fpComprovantesNaoFiscais.get(), i)) n = i;
    if (n == 0) throw EDAZaECFErro("Não há espaço para programar novos Comprovantes não Fiscais");
    Le(104, {std::to_string(n), Descricao}, 1);
    // Reads the table back from the printer, unlike the payment forms, which are added to the list
    // directly.
    CarregaComprovantesNaoFiscais();
}

}  // namespace vantre
