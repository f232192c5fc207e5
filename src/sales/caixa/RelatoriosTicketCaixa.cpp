/*
 * Builds the cash register tickets as reports on roll paper and prints them. Both builders take
 * the same path: they create the page, store the ticket's values as report variables, add text
 * lines that name those variables in brackets, and let the engine fill them in when it prepares
 * the report. The opening/closing ticket also gets a table of payment-form totals, but only when
 * its data is marked as a closing. Printing is a separate step on the prepared report: it looks up
 * the queue in the workstation's configuration and turns a failure into a warning and a false
 * result.
 */
#include "sales/caixa/RelatoriosTicketCaixa.h"

#include <cstdio>
#include <memory>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "report/RecordSource.h"
#include "report/ReportEngine.h"
#include "report/ReportModel.h"
#include "report/ReportPrinter.h"
#include "sales/caixa/uCaixaAberturaFechamento.h"
#include "sales/caixa/uCaixaStatus.h"

namespace vantre {

namespace {

const char* const kMascaraValor = "###,###,##0.00";

// The 3 mm margins leave 74 mm for text on the 80 mm ticket and 94 mm on the 100 mm one.
TReport Recibo(double largura_mm) {
    TReport rep;
    rep.Page = TReportPage::Roll(MMToUnits(largura_mm));
    rep.Page.SetMarginsMM(3, 3, 3, 3);
    return rep;
}

// Width between the margins, in the page's own units. Every text box is sized from it, so centred
// and right-aligned texts stay inside the printable area.
double Largura(const TReport& rep) { return rep.Page.Width - rep.Page.MarginLeft - rep.Page.MarginRight; }

// The text comes from the variable sTituloRep, which the caller has to set. The title takes the
// first 18 units of the band, so the callers start their own lines at 24.
void Titulo(TReport& rep, TReportBand& banda, double largura) {
    auto& t = rep.AddText(banda, "[sTituloRep]", 0, 0, largura, 18);
    t.Font.Bold = true;
    t.Font.Size = 11;
    t.HAlign = THAlign::Center;
}

}  // namespace

TPreparedReport RelatorioAberturaFechamentoCaixa(const DadosTicketCaixa& d,
                                                 const std::vector<TotalFormaPagamento>& totais) {
    TReport rep = Recibo(80);
    const double w = Largura(rep);
    rep.SetVariable("sTituloRep", d.titulo);
    rep.SetVariable("sUsuario", d.usuario_abertura);
    rep.SetVariable("sUsuarioFechamento", d.usuario_fechamento);
    rep.SetVariable("sDataHora", d.data_hora);
    rep.SetVariable("sObservacoes", d.observacao);
    rep.SetVariable("sValorDinheiro", FormatFloat(kMascaraValor, d.dinheiro));
    rep.SetVariable("sValorCheque", FormatFloat(kMascaraValor, d.cheque));
    rep.SetVariable("sValorCartao", FormatFloat(kMascaraValor, d.cartao));
    rep.SetVariable("sValorOutros", FormatFloat(kMascaraValor, d.outros));
    rep.SetVariable("sHoraAbertura", d.hora_abertura);
    rep.SetVariable("sDataAbertura", d.data_abertura);
    rep.SetVariable("sTerminal", d.terminal);

    // The height has to hold all the lines below: ten lines of 16 from 24 bring y to 184, and the
    // date line at 188 ends at 202. Adding lines means checking this number again.
    auto& topo = rep.AddBand(TBandKind::Title, 230);
    Titulo(rep, topo, w);
    const char* const linhas[] = {"DATA/HORA ABERTURA: [sDataAbertura] [sHoraAbertura]",
                                  "USUÁRIO ABERTURA: [sUsuario]",
                                  "USUÁRIO FECHAMENTO: [sUsuarioFechamento]",
                                  "TERMINAL: [sTerminal]",
                                  "VALOR INFORMADO",
                                  "DINHEIRO: [sValorDinheiro]",
                                  "CARTÃO: [sValorCartao]",
                                  "CHEQUE: [sValorCheque]",
                                  "OUTROS: [sValorOutros]",
                                  "OBSERVAÇÕES: [sObservacoes]"};
    double y = 24;
    for (const char* l : linhas) {
        rep.AddText(topo, l, 0, y, w, 14).Font.Size = 8;
        y += 16;
    }
    rep.AddText(topo, "DATA: [sDataHora]", 0, y + 4, w, 14).Font.Size = 8;

    // Declared outside the block because the report keeps only a raw pointer to it: the rows must
    // stay alive until Prepare has read them at the end of the function.
    std::unique_ptr<TMemRecordSource> fonte;
    if (d.fechamento) {
        fonte = std::make_unique<TMemRecordSource>(
            std::vector<std::string>{"desc_forma", "tipo_movimento", "tipo_venda", "total_forma"});
        for (const TotalFormaPagamento& t : totais) {
            // The total goes in as text with two decimals and no thousands separators; the
            // grouping is added by the mask in the detail and summary expressions.
            char valor[64];
            std::snprintf(valor, sizeof valor, "%.2f", t.total_forma);
            fonte->AddRow({t.desc_forma, t.tipo_movimento, t.tipo_venda, valor});
        }
        auto& cab = rep.AddBand(TBandKind::ColumnHeader, 18);
        auto& c = rep.AddText(cab, "TOTALIZADOR FORMA DE PAGAMENTO", 0, 2, w, 14);
        c.Font.Bold = true;
        c.Font.Size = 8;
        c.HAlign = THAlign::Center;
        auto& det = rep.AddBand(TBandKind::Detail, 14);
        // The four columns share the width as 40, 10, 25 and 25 percent, so widening one means
        // narrowing another.
        rep.AddText(det, "[desc_forma]", 0, 0, w * 0.40, 14).Font.Size = 8;
        rep.AddText(det, "[tipo_movimento]", w * 0.40, 0, w * 0.10, 14).Font.Size = 8;
        rep.AddText(det, "[tipo_venda]", w * 0.50, 0, w * 0.25, 14).Font.Size = 8;
        auto& v = rep.AddText(det, std::string("[total_forma:") + kMascaraValor + "]", w * 0.75, 0, w * 0.25, 14);
        v.Font.Size = 8;
        v.HAlign = THAlign::Right;
        auto& fim = rep.AddBand(TBandKind::Summary, 18);
        auto& total = rep.AddText(fim, std::string("Total [Sum(total_forma):") + kMascaraValor + "]", 0, 2, w, 14);
        total.Font.Bold = true;
        total.Font.Size = 8;
        total.HAlign = THAlign::Right;
        rep.Source = fonte.get();
    }
    return TReportEngine().Prepare(rep);
}

TPreparedReport RelatorioMovimentoCaixa(const DadosMovimentoCaixa& d) {
    TReport rep = Recibo(100);
    const double w = Largura(rep);
    rep.SetVariable("sTituloRep", d.titulo);
    rep.SetVariable("sUsuario", d.usuario);
    rep.SetVariable("sDataHora", d.data_hora);
    rep.SetVariable("sDescricaoMov", d.descricao);
    // Unlike the opening/closing amounts, this value arrives as text and is printed as the caller
    // formatted it.
    rep.SetVariable("sValor", d.valor);
    rep.SetVariable("sHoraAbertura", d.hora_abertura);
    rep.SetVariable("sDataAbertura", d.data_abertura);
    rep.SetVariable("sFormapgto", d.forma);
    // Seven lines of 18 from 24 put the last one at 132, ending at 146, within the band's 190.
    auto& topo = rep.AddBand(TBandKind::Title, 190);
    Titulo(rep, topo, w);
    const char* const linhas[] = {"DATA DE ABERTURA: [sDataAbertura] [sHoraAbertura]", "USUÁRIO: [sUsuario]",
                                  "DATA: [sDataHora]", "FORMA: [sFormapgto]", "VALOR: [sValor]",
                                  "DESCRIÇÃO DO MOVIMENTO:", "[sDescricaoMov]"};
    double y = 24;
    for (const char* l : linhas) {
        rep.AddText(topo, l, 0, y, w, 14).Font.Size = 9;
        y += 18;
    }
    return TReportEngine().Prepare(rep);
}

bool ImprimeRelatorioTicketCaixa(const TPreparedReport& relatorio, const std::string& titulo) {
    TReportPrintOptions opcoes;
    opcoes.Queue = Trim(LerTextoExato("CAMIMPCAIXA", ArquivoConfiguracao(), ""));
    opcoes.Title = titulo;
    // Exceptions derived from std::exception stop here, so the caller can go on with its work
    // after a failed print and only has the result to look at.
    try {
        PrintReport(relatorio, opcoes);
        return true;
    } catch (const std::exception& e) {
        MessageBox("Não foi possível imprimir o comprovante do caixa na impressora \"" + opcoes.Queue +
                       "\".\n\n" + e.what(),
                   "Atenção", DialogIcon::Warning);
        return false;
    }
}

}  // namespace vantre
