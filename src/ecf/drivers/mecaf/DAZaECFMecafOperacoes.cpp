// The Mecaf driver's operations: the tables, the coupon with its cancel recovery, non-fiscal and
// linked vouchers, reports, readings, the clock, rounding and cheques.
#include <cmath>
#include <functional>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/mecaf/DAZaECFMecaf.h"

namespace vantre {

namespace {
namespace fn_mecaf_op {

// The lowest free index from `de` when the position is not one of de..ate.
int IndiceMecaf(const std::string& posicao, int de, int ate, const std::function<bool(int)>& existe) {
    int p = -1;
    // A position inside the range is taken as given, without asking whether it is in use.
    if (TryStrToInt(Trim(posicao), p) && p >= de && p <= ate) return p;
    for (p = de; p <= ate; ++p)
        if (!existe(p)) return p;
    // One past the range means that no index is free; the callers must test for it before sending.
    // For 1..15 that is 16.
    return ate + 1;
}

}  // namespace fn_mecaf_op
}  // namespace

using namespace fn_mecaf_op;

// ---- tables ----

void TDAZaECFMecaf::CarregaAliquotas() {
    TDAZaECFClass::CarregaAliquotas();
    // Register 86 has one bit per rate, set for a service rate. The byte at 8-9 covers indexes 8
    // to 15 and the one at 10-11 covers 0 to 7.
    const std::string iss = Registrador(86);
    const int altas = Hexa(Campo(iss, 8, 9)), baixas = Hexa(Campo(iss, 10, 11));
    const std::string r = EnviaComando("30");
    for (int i = 0; i < 16; ++i) {
        // Sixteen fields of four characters in a row: index 3 is at positions 18 to 21.
        const double aliquota = LeCampoValor(Campo(r, 6 + 4 * i, 9 + 4 * i));
        // An empty slot is skipped but still counts, so the indexes in the list can have gaps and
        // keep matching the printer's slots.
        if (aliquota <= 0) continue;
        TDAZaECFAliquota& a = fpAliquotas->New();
        a.Indice = "T" + CampoNumerico(i, 2);
        a.Aliquota = aliquota;
        // With `baixas` = 5 (bits 0 and 2), T00 and T02 become service rates. Index 9 tests bit 1
        // of `altas`.
        if ((i < 8 ? baixas >> i : altas >> (i - 8)) & 1) a.SetTipo('S');
    }
}

void TDAZaECFMecaf::LerTotaisAliquota() {
    for (TDAZaECFAliquota& a : Aliquotas()) {
        int n = 0;
        // The digits of the index are also the register number: "T05" is read from register 5. The
        // length test keeps `substr` within the text, and an index without a number keeps its
        // total.
        if (a.Indice.size() >= 3 && TryStrToInt(a.Indice.substr(1, 2), n)) a.Total = Centavos(n, 6, 20);
    }
}

// Brings the ways of writing a rate to one form before the base search, and writes that form back
// into the caller's string. "T7", "T07" and "TT07" all become "TT07"; a text with none of these
// letters in front goes on unchanged.
TDAZaECFAliquota* TDAZaECFMecaf::AchaICMSAliquota(std::string& AliquotaICMS) {
    std::string t = AliquotaICMS;
    if (t.rfind("TT", 0) == 0) t = t.substr(1, 5);
    if (!t.empty() && (t[0] == 'F' || t[0] == 'I' || t[0] == 'N')) {
        // Substitution, exemption and non-incidence have no entry in the table. The caller gets
        // null with a usable code such as "F00", so null here does not mean an unknown rate.
        AliquotaICMS = std::string(1, t[0]) + "00";
        return nullptr;
    }
    if (!t.empty() && t[0] == 'T') {
        std::string n = t.substr(1, 2);
        while (n.size() < 2) n.insert(0, "0");
        t = "TT" + n;
    }
    AliquotaICMS = t;
    return TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TDAZaECFMecaf::ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) {
    const std::string valor = CampoValor(Aliquota, 2, 4, kCampoAliquota);
    Tipo = char(std::toupper(static_cast<unsigned char>(Tipo)));
    const std::string flag = Tipo == 'S' ? "001" : "000";
    // The table is read again first, so that the search for a free index sees what the printer
    // holds now.
    CarregaAliquotas();
    // Index 0 is never chosen here, although CarregaAliquotas reads it.
    const int n = IndiceMecaf(Posicao, 1, 15, [this](int i) { return AchaICMSIndice("T" + CampoNumerico(i, 2)); });
    if (n > 15) throw EDAZaECFErro("Não há espaço para programar novas Aliquotas");
    EnviaComando("46" + CampoNumerico(n, 2) + valor + flag);
    // Added after the command, so a refusal that throws leaves the list as the printer has it.
    TDAZaECFAliquota& a = Aliquotas().New();
    a.Indice = "T" + CampoNumerico(n, 2);
    a.Aliquota = Aliquota;
    if (flag == "001") a.SetTipo('S');
}

void TDAZaECFMecaf::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    CarregaTabela(fpFormasPagamentos, [this](TDAZaECFFormasPagamento& lista) {
        for (int i = 0; i < 16; ++i) {
            // Registers 50 to 65 hold the payment forms, description at 6-21 and total at 22-36;
            // index 3 is register 53. The sixteen after them belong to the non-fiscal vouchers.
            const std::string r = Registrador(50 + i);
            const std::string descricao = Trim(DecodificarPaginaDeCodigoECF(Campo(r, 6, 21)));
            if (descricao.empty()) continue;
            TDAZaECFFormaPagamento& f = lista.New();
            f.Indice = CampoNumerico(i, 2);
            f.Descricao = descricao;
            f.Total = LeCampoValor(Trim(Campo(r, 22, 36)));
        }
    });
}

// The totals come in the same registers as the descriptions, so the whole table is loaded again.
void TDAZaECFMecaf::LerTotaisFormaPagamento() { CarregaFormasPagamento(); }

void TDAZaECFMecaf::ProgramaFormaPagamento(std::string& Descricao, bool, const std::string& Posicao) {
    // The caller's text is changed too: it comes back fitted to the 16 characters of the printer's
    // field.
    Descricao = CampoTexto(Descricao, 16);
    CarregaFormasPagamento();
    // A position outside 1-15 gives the lowest free index from 0.
    int indice = StrToIntDef(Trim(Posicao), -1);
    // Position 0 cannot be asked for, but the search may still give it. With 0 and 1 in use, a
    // request for position 20 gives 2.
    if (indice < 1 || indice > 15)
        indice = IndiceMecaf("", 0, 15, [this](int i) { return AchaFPGIndice(CampoNumerico(i, 2)); });
    if (indice > 15) throw EDAZaECFErro("Não há espaço para programar novas Formas de Pagamento");
    // Command "29" also programs the vouchers; the index alone tells them apart, 0 to 15 here and
    // 16 to 31 there.
    EnviaComando("29" + CampoNumerico(indice, 2) + CodificarPaginaDeCodigoECF(Descricao));
    TDAZaECFFormaPagamento& f = FormasPagamento().New();
    f.Indice = CampoNumerico(indice, 2);
    // Stored without the padding that was sent, to match the trimmed descriptions of a loaded
    // table.
    f.Descricao = Trim(Descricao);
}

void TDAZaECFMecaf::CarregaComprovantesNaoFiscais() {
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    CarregaTabela(fpComprovantesNaoFiscais, [this](TDAZaECFComprovantesNaoFiscais& lista) {
        // The index is not brought back to zero: the first voucher is "16", read from register 66,
        // and that number goes into the commands as it is.
        for (int i = 16; i < 32; ++i) {
            const std::string r = Registrador(50 + i);
            const std::string descricao = Trim(DecodificarPaginaDeCodigoECF(Campo(r, 6, 21)));
            if (descricao.empty()) continue;
            TDAZaECFComprovanteNaoFiscal& c = lista.New();
            c.Indice = CampoNumerico(i, 2);
            c.Descricao = descricao;
            c.Total = LeCampoValor(Trim(Campo(r, 22, 36)));
        }
    });
}

void TDAZaECFMecaf::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

void TDAZaECFMecaf::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string&,
                                                 const std::string& Posicao) {
    Descricao = CampoTexto(Descricao, 16);
    CarregaComprovantesNaoFiscais();
    // A position below 16 would overwrite a payment form, so it is replaced by the lowest free
    // index from 16.
    const int indice = IndiceMecaf(Posicao, 16, 31, [this](int i) { return AchaCNFIndice(CampoNumerico(i, 2)); });
    if (indice >= 32) throw EDAZaECFErro("Não há espaço para programar novos Comprovantes não Fiscais");
    EnviaComando("29" + CampoNumerico(indice, 2) + CodificarPaginaDeCodigoECF(Descricao));
    TDAZaECFComprovanteNaoFiscal& c = ComprovantesNaoFiscais().New();
    c.Indice = CampoNumerico(indice, 2);
    c.Descricao = Trim(Descricao);
}

// ---- coupon ----

void TDAZaECFMecaf::AbreCupom() {
    fpUltimaMsgPoucoPapel = TDateTime();
    const std::string documento = Trim(Consumidor().Documento());
    // The newer firmware gets the bare command, and the consumer is then not marked as sent.
    const bool envia = !ModeloNovo() && !documento.empty();
    EnviaComando("10" + (envia ? CampoTexto(documento, 28) : std::string()), 8);
    // This command carries the document and nothing else. If there is a name or an address, the
    // consumer stays unsent so that they are not lost.
    if (envia && Consumidor().Nome().empty() && Consumidor().Endereco().empty()) Consumidor().SetEnviado(true);
}

void TDAZaECFMecaf::CancelaCupom(int) {
    try {
        EnviaComando("14", 18);
    } catch (const EDAZaECFErro& e) {
        // Code 51 is recognised by its number within the message, which works because the error
        // table has no text for it. Other errors go on to the caller.
        if (e.Message().find("51") == std::string::npos) throw;
        // An item of one cent is sold so that the coupon has something to cancel, and the cancel
        // is then repeated once. An error in either of these two goes to the caller.
        VendeItem("00000", "CUPOM SERA CANCELADO", "NN", 1, 0.01, 0, "", "%", "D", -1);
        EnviaComando("14", 18);
    }
    // Also closes a report or voucher left open; it sends nothing to close when register 84 shows
    // none.
    FechaRelatorio();
}

void TDAZaECFMecaf::CancelaItemVendido(int NumItem) { EnviaComando("12" + CampoNumerico(NumItem, 3), 1); }

// Checks the limits, then builds one record of joined fields without separators. The printer finds
// each field by its position, so the widths and the order below must not change.
void TDAZaECFMecaf::VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF,
                              double Qtd, double ValorUnitario, double ValorDescontoAcrescimo,
                              const std::string& Unidade, const std::string& TipoDescontoAcrescimo,
                              const std::string& DescontoAcrescimo, int) {
    // 9999 itself still passes.
    if (Qtd > 9999) throw EDAZaECFCMDInvalido("Quantidade deve ser inferior a 9999.");
    if (ValorDescontoAcrescimo > 0 && UpperCase(DescontoAcrescimo) == "A")
        throw EDAZaECFCMDInvalido("ECF " + ModeloStr() + " não permite Acréscimo por Item");
    // The text is encoded before it is fitted, so the width counts the bytes that are sent.
    const std::string codigo = CampoTexto(CodificarPaginaDeCodigoECF(Codigo), 13);
    const std::string unidade = CampoTexto(CodificarPaginaDeCodigoECF(Unidade), 2);
    std::string marca, qtd, preco;
    // The two firmware families differ in the mark, in the width of the quantity (six or seven
    // digits) and in the decimals of the price.
    if (ModeloNovo()) {
        qtd = CampoValor(Qtd, 3, 6, kCampoQuantidade);
        marca = DescricaoGrande() ? "" : "-";
        preco = CampoValor(ValorUnitario, 2, 11, kCampoValorUnitario);
    } else {
        qtd = CampoValor(Qtd, 3, 7, kCampoQuantidade);
        // Tells whether the price needs a third decimal: 1.234 * 100 is 0.4 away from a whole
        // number, so it goes with "H" and three decimals, while 1.23 goes with "G" and two. The
        // tolerance absorbs the binary error of products such as 1.15 * 100.
        const bool milesimos = std::fabs(ValorUnitario * 100 - std::round(ValorUnitario * 100)) > 1e-6;
        marca = milesimos ? "H" : "G";
        preco = CampoValor(ValorUnitario, milesimos ? 3 : 2, 11, kCampoValorUnitario);
    }
    // The mark sets the width of what follows: four digits for a percentage, fifteen for an
    // amount.
    const std::string desconto = TipoDescontoAcrescimo == "%"
                                     ? "%" + CampoValor(ValorDescontoAcrescimo, 2, 4, kCampoDescontoAcrescimoItem)
                                     : "&" + CampoValor(ValorDescontoAcrescimo, 2, 15, kCampoDescontoAcrescimoItem);
    // 190 is five lines of 38, the most the large description can take, which also keeps the line
    // count to one digit.
    std::string descricao = TrimRight(CodificarPaginaDeCodigoECF(Descricao)).substr(0, 190);
    int linhas = 0;
    if (descricao.size() > 20 && DescricaoGrande()) {
        // Rounds up to whole lines: 45 characters give (45 + 37) / 38 = 2 lines, and the text is
        // then fitted to 76.
        linhas = int((descricao.size() + 37) / 38);
        descricao = CampoTexto(descricao, 38 * linhas);
    } else {
        // The short form has a fixed width of 20 and goes with a line count of 0.
        descricao = CampoTexto(descricao, 20);
    }
    EnviaComando("11" + marca + qtd + preco + AliquotaECF + desconto + unidade + codigo + std::to_string(linhas) +
                     descricao,
                 2);
}

void TDAZaECFMecaf::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    // The sign travels in the mark and the amount is absolute: a surcharge goes as "@&" and a
    // discount, or zero, as "&".
    EnviaComando("06" + std::string(DescontoAcrescimo > 0 ? "@" : "") + "&" +
                     CampoValor(std::fabs(DescontoAcrescimo), 2, 15, kCampoDescontoAcrescimoSubtotal),
                 2);
    // A new payment phase starts with no linked voucher pending.
    fsVinculado = false;
}

void TDAZaECFMecaf::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                    bool ImprimeVinculado, int) {
    if (ImprimeVinculado) {
        // Tested before anything is sent, so a second linked payment is refused without touching
        // the coupon. SubtotalizaCupom and FechaCupom clear the flag.
        if (fsVinculado)
            throw EDAZaECFErro("Já existe Forma de Pagamento com \ncomprovante NAO fiscal vinculado pendente. \n"
                               "Impressora: " +
                               ModeloStr() + " aceita apenas um \nComprovante não Fiscal Viculado por Cupom.");
        fsVinculado = true;
    }
    // The newer firmware gets no observation, so it is dropped there.
    const std::string obs = ModeloNovo() ? std::string() : CodificarPaginaDeCodigoECF(Observacao);
    std::string campo;
    // The leading digit announces the size of the text: "4" for 80 characters and "2" for 40.
    // Fifty characters go in the first form and ten in the second.
    if (obs.size() >= 42)
        campo = "4" + CampoTexto(obs, 80);
    else if (obs.size() >= 2)
        campo = "2" + CampoTexto(obs, 40);
    else
        campo = obs;
    EnviaComando("07" + CodFormaPagto + CampoValor(Valor, 2, 15, kCampoPagamento) + campo, 5);
    // The printer is asked for both totals after the payment. If more than the subtotal was paid,
    // as 60.00 on 50.00, a second "07" with a zero amount follows, under the index of "Dinheiro"
    // or "00" when that form is not found.
    if (TotalPago() > Subtotal()) {
        const TDAZaECFFormaPagamento* dinheiro = AchaFPGDescricao("Dinheiro", false, true, true);
        EnviaComando("07" + (dinheiro ? dinheiro->Indice : std::string("00")) + std::string(15, '0'), 5);
    }
}

void TDAZaECFMecaf::FechaCupom(const std::string& Observacao, int) {
    std::vector<std::string> linhas = AjustaLinhas(CodificarPaginaDeCodigoECF(Observacao), fpColunas);
    // Lines beyond the eighth are dropped.
    if (linhas.size() > 8) linhas.resize(8);
    std::string texto;
    for (const std::string& l : linhas) texto += CampoTexto(l, fpColunas) + "\n";
    // The length has three digits and counts the line breaks. Eight lines of 48 columns plus a
    // break make 392, so it fits; allowing more lines needs this checked again.
    EnviaComando("08S" + CampoNumerico(int64_t(texto.size()), 3) + texto, int(linhas.size()) + 7);
    fsVinculado = false;
}

// ---- non-fiscal vouchers ----

void TDAZaECFMecaf::AbreNaoFiscal(const std::string&, const std::string&, const std::string&) {
    EnviaComando("22", 10);
}

void TDAZaECFMecaf::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) {
    // The amount is followed by an adjustment field, "&" and fifteen zeros, which has to be
    // present even when there is none.
    EnviaComando("23" + CodCNF + CampoValor(Valor, 2, 15, kCampoNaoFiscal) + "&" + std::string(15, '0'), 5);
    const std::string obs = Trim(Obs);
    // The voucher command has no room for the observation, so it is printed as report lines, cut
    // to two lines of the paper.
    if (!obs.empty()) LinhaRelatorioGerencial(obs.substr(0, size_t(2 * fpColunas)), 0);
}

// Nothing is sent: the adjustment and the message are ignored.
void TDAZaECFMecaf::SubtotalizaNaoFiscal(double, const std::string&) {}
// The same command that FechaRelatorio sends, here without first asking whether something is open.
void TDAZaECFMecaf::FechaNaoFiscal(const std::string&, int) { EnviaComando("21", 12); }
void TDAZaECFMecaf::CancelaNaoFiscal() { EnviaComando("25", 10); }

// ---- reports, readings and the rest ----

void TDAZaECFMecaf::AbreRelatorioGerencial(int) { EnviaComando("151", 40); }

void TDAZaECFMecaf::LinhaRelatorioGerencial(const std::string& Linha, int) {
    // Management reports, linked vouchers and the observation of a non-fiscal item all print
    // through here.
    ImprimeLinhaALinha(CodificarPaginaDeCodigoECF(Linha), "260");
}

void TDAZaECFMecaf::LinhaCupomVinculado(const std::string& Linha) { LinhaRelatorioGerencial(Linha, 0); }

void TDAZaECFMecaf::AbreCupomVinculado(const std::string&, const std::string&, const std::string&, double) {
    EnviaComando("20", 8);
}

void TDAZaECFMecaf::FechaRelatorio() {
    // The same three bits by which Estado reports estRelatorio. A refused register reads as 0 and
    // sends no close, so the call can be made with nothing open.
    if (Hexa(Campo(Registrador(84), 6, 7)) & 7) EnviaComando("21", 12);
}

void TDAZaECFMecaf::LeituraX() { EnviaComando("150", 40); }
// The date is not sent.
void TDAZaECFMecaf::ReducaoZ(TDateTime) { EnviaComando("160", 40); }

void TDAZaECFMecaf::AbreGaveta() {
    Dorme(300);
    // The escape ends at "P" because that is not a hexadecimal digit; a letter from A to F there
    // would be absorbed into it.
    EnviaComando("240\x14P");
}

// Costs a status query first, to find the mode to switch from.
void TDAZaECFMecaf::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }
void TDAZaECFMecaf::MudaHorarioVerao(bool EHorarioVerao) { EnviaComando(EHorarioVerao ? "27+" : "27-", 3); }
void TDAZaECFMecaf::MudaArredondamento(bool Arredondar) { EnviaComando(Arredondar ? "501" : "500"); }

void TDAZaECFMecaf::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool) {
    // Whole days between the two dates, with the time of day removed. The second argument grows
    // with the period: from the 1st to the 31st it is 30 + 400 = 430.
    const int dias = int(std::floor(DateOf(DataFinal).Value - DateOf(DataInicial).Value));
    EnviaComando("17" + FormatDateTime("ddmmyy", DataInicial) + FormatDateTime("ddmmyy", DataFinal), dias + 400);
}

void TDAZaECFMecaf::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool) {
    // Grows with the number of reductions in the same way: 10 to 25 gives 15 + 400 = 415.
    EnviaComando("18" + CampoNumerico(ReducaoInicial, 4) + CampoNumerico(ReducaoFinal, 4),
                 ReducaoFinal - ReducaoInicial + 400);
}

namespace {
// Every NUL of a serial reading turned into a blank, then its lines.
std::vector<std::string> LinhasDaLeitura(std::string r) {
    // A NUL would end the text early for code that handles it as a C string; a blank keeps the
    // columns in place.
    for (char& c : r)
        if (c == '\0') c = ' ';
    // The width of 1048576 is far beyond a printed line, so the text is split at its own breaks
    // and not wrapped.
    return AjustaLinhas(r, 1 << 20);
}
}  // namespace

void TDAZaECFMecaf::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                               std::vector<std::string>& Linhas, bool) {
    const int dias = int(std::floor(DateOf(DataFinal).Value - DateOf(DataInicial).Value));
    // "36" begins with "3", so EnviaComando_ECF treats the reply as data and does not look for a
    // paper warning in it. The page code is decoded before the lines are split.
    Linhas = LinhasDaLeitura(DecodificarPaginaDeCodigoECF(EnviaComando(
        "36" + FormatDateTime("ddmmyy", DataInicial) + FormatDateTime("ddmmyy", DataFinal), dias + 60)));
}

void TDAZaECFMecaf::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                               bool) {
    // The same path as the reading by date, with the range as two four-digit reduction numbers.
    Linhas = LinhasDaLeitura(DecodificarPaginaDeCodigoECF(
        EnviaComando("37" + CampoNumerico(ReducaoInicial, 4) + CampoNumerico(ReducaoFinal, 4),
                     ReducaoFinal - ReducaoInicial + 60)));
}

void TDAZaECFMecaf::ImprimeCheque(const std::string&, double Valor, const std::string& Favorecido,
                                  const std::string& Cidade, TDateTime Data, const std::string& Observacao) {
    // The length is given explicitly, so all twelve bytes are sent whatever their values.
    const std::string layout("\x24\x4B\x48\x0A\x24\x0A\x24\x24\x28\x24\x24\x4B", 12);
    const std::string valor = CampoValor(Valor, 2, 15, kCampoCheque);
    // Has to be accepted first: if it is refused with an exception, the cheque data are not sent.
    EnviaComando("011");
    // The name and the city are fitted to 80 and 20 characters because fields follow them. The
    // observation comes last, so it needs no padding and is just cut at 160.
    EnviaComando("02" + layout + valor + CampoTexto(CodificarPaginaDeCodigoECF(Favorecido), 80) +
                     CampoTexto(CodificarPaginaDeCodigoECF(Cidade), 20) + "1" + FormatDateTime("ddmmyy", Data) +
                     CodificarPaginaDeCodigoECF(Observacao).substr(0, 160),
                 10);
}

void TDAZaECFMecaf::CancelaImpressaoCheque() { EnviaComando("04"); }

}  // namespace vantre
