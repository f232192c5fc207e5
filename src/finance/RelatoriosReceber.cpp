/*
 * Lays out the printed reports of the receivables: two receipts on a narrow page and three reports
 * on A4. Each one builds a local TReport, adds bands and texts placed as fractions of the width
 * from Largura, attaches record sources where rows come from data, and ends with
 * TReportEngine().Prepare. Texts in square brackets name variables or fields that are filled in
 * while preparing. The report holds bare pointers to its sources, so these locals must stay alive
 * until Prepare returns. LeCabecalhoEmpresa is the one function here that queries the database;
 * its result heads RelatorioContasReceber.
 */
#include "finance/RelatoriosReceber.h"

#include <memory>

#include "base/Format.h"
#include "report/RecordSource.h"
#include "report/ReportEngine.h"
#include "report/ReportModel.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/RelatorioSql.h"

namespace vantre {

namespace {

std::string Dois(double v) { return "R$ " + Format("%.2f", {v}); }

// The 80 mm receipt page: 448 mm long, margins 5 left, 2 right, 10 top and bottom.
TReport Recibo80() {
    TReport rep;
    rep.Page.Width = MMToUnits(80);
    rep.Page.Height = MMToUnits(448);
    rep.Page.SetMarginsMM(5, 10, 2, 10);
    rep.Font.Size = 8;
    return rep;
}

// The printable width in page units, which every layout below divides into columns. The receipt
// keeps 80 - 5 - 2 = 73 mm.
double Largura(const TReport& rep) { return rep.Page.Width - rep.Page.MarginLeft - rep.Page.MarginRight; }

// Gives each text a fixed height of 14. The returned reference is the text inside the report, so a
// caller can still adjust it: titles raise Font.Size and Height together, because 14 is meant for
// the normal font, and stored data is marked Literal.
TReportText& Texto(TReport& rep, TReportPanel& banda, const std::string& texto, double x, double y, double w,
                   bool negrito = false, THAlign alinhamento = THAlign::Left) {
    auto& t = rep.AddText(banda, texto, x, y, w, 14);
    t.Font.Bold = negrito;
    t.HAlign = alinhamento;
    return t;
}

// One line per text, from `y` down; returns the next y.
double Linhas(TReport& rep, TReportPanel& banda, const std::vector<std::string>& linhas, double y, double w) {
    for (const auto& l : linhas) {
        // The strings carry stored data such as names and addresses, not [field] templates, hence
        // Literal.
        Texto(rep, banda, l, 0, y, w).Literal = true;
        // A step of 15 leaves one unit under each text of height 14. Five lines from y = 18 stand
        // at 18, 33, 48, 63 and 78, and the function returns 93.
        y += 15;
    }
    return y;
}

// Both receipts use this band, so a change shows on each. Its six lines start at 6 and the next
// free y is 96, which just fits the height of 100; a seventh line needs a taller band.
void BandaCliente(TReport& rep, double w, const ClienteTicket& c) {
    auto& b = rep.AddBand(TBandKind::Summary, 100, "cliente");
    Linhas(rep, b,
           {"Cliente: " + c.nome, "Endereço: " + c.endereco, "Bairro: " + c.bairro, "Cidade: " + c.cidade,
            "Telefone: " + c.telefone, "CPF: " + c.cpf},
           6, w);
}

}  // namespace

// A settlement can cover several documents, so each entry of r.linhas becomes a row of the detail
// band. The single values travel as variables, set before Prepare.
TPreparedReport RelatorioReciboPagamento(const ReciboPagamento& r) {
    TReport rep = Recibo80();
    rep.Title = "Recibo de pagamento";
    const double w = Largura(rep);
    // Without change both variables are blank, so the line prints nothing instead of an amount of
    // zero. With troco_credito set, the label says that the change became credit.
    rep.SetVariable("sTroco", r.troco > 0 ? (r.troco_credito ? "TROCO (CREDITO):" : "TROCO:") : "");
    rep.SetVariable("sTrocoValor", r.troco > 0 ? Dois(r.troco) : "");
    rep.SetVariable("sDataPagamento", FormatDateTime("dd/mm/yyyy hh:nn", r.data));
    rep.SetVariable("sSisDev", r.rodape);
    rep.SetVariable("sFormaPag", r.forma);
    rep.SetVariable("sFormaValor", Dois(r.valor));
    auto& titulo = rep.AddBand(TBandKind::Title, 130);
    Texto(rep, titulo, "*** RECIBO DE PAGAMENTO ***", 0, 0, w, true, THAlign::Center);
    // The company's lines run from 18 to 93, and y passes that end on to the date line, which
    // closes at 107 inside the band of 130.
    double y = Linhas(rep, titulo,
                      {r.empresa.fantasia, r.empresa.numero, r.empresa.rua, r.empresa.bairro, "Fone.: " + r.empresa.fone},
                      18, w);
    Texto(rep, titulo, "Data do pagamento: [sDataPagamento]", 0, y, w);
    auto& cab = rep.AddBand(TBandKind::ColumnHeader, 16);
    // The widths 0.28 + 0.24 + 0.24 + 0.24 fill the line. The detail texts repeat these fractions,
    // so a column has to be moved in both bands.
    Texto(rep, cab, "Documento", 0, 0, w * 0.28, true);
    Texto(rep, cab, "Vencimento", w * 0.28, 0, w * 0.24, true);
    Texto(rep, cab, "Vl Pago", w * 0.52, 0, w * 0.24, true, THAlign::Right);
    Texto(rep, cab, "Restante", w * 0.76, 0, w * 0.24, true, THAlign::Right);
    // The names must stand in the same order as the values of AddRow, and the detail band refers
    // to them in brackets.
    auto fonte = std::make_unique<TMemRecordSource>(
        std::vector<std::string>{"documento", "data_vencimento", "valor_recebido_calc", "valor_saldo_calc"});
    // Dates and amounts enter as finished text, which is why the detail fields carry no number
    // mask.
    for (const auto& l : r.linhas)
        fonte->AddRow({l.documento, FormatDateTime("dd/mm/yyyy", l.vencimento), Dois(l.pago), Dois(l.restante)});
    auto& det = rep.AddBand(TBandKind::Detail, 15);
    Texto(rep, det, "[documento]", 0, 0, w * 0.28);
    Texto(rep, det, "[data_vencimento]", w * 0.28, 0, w * 0.24);
    Texto(rep, det, "[valor_recebido_calc]", w * 0.52, 0, w * 0.24, false, THAlign::Right);
    Texto(rep, det, "[valor_saldo_calc]", w * 0.76, 0, w * 0.24, false, THAlign::Right);
    // Only the pointer is handed over; the unique_ptr keeps ownership and frees the source when
    // the function returns, after Prepare has read it.
    rep.Source = fonte.get();
    BandaCliente(rep, w, r.cliente);
    auto& fim = rep.AddBand(TBandKind::Summary, 60, "rodape");
    // The customer's band is a Summary as well; the high Top ranks this one after it.
    fim.Top = 1000;
    Texto(rep, fim, "[sFormaPag] [sFormaValor]", 0, 4, w);
    Texto(rep, fim, "[sTroco] [sTrocoValor]", 0, 20, w);
    Texto(rep, fim, "[sSisDev]", 0, 38, w, false, THAlign::Center);
    return TReportEngine().Prepare(rep);
}

// Covers a single receivable, so no record source is attached. One detail band holds the headings
// at 0 and the values at 16, which end at 30 of its 34.
TPreparedReport RelatorioReciboConta(const ReciboConta& r) {
    TReport rep = Recibo80();
    rep.Title = "Recibo de pagamento";
    const double w = Largura(rep);
    rep.SetVariable("sSisDev", r.rodape);
    auto& titulo = rep.AddBand(TBandKind::Title, 130);
    Texto(rep, titulo, "*** RECIBO DE PAGAMENTO ***", 0, 0, w, true, THAlign::Center);
    // The payment date is already the last of these lines, so nothing is placed below them and y
    // is not needed further.
    double y = Linhas(rep, titulo,
                      {r.empresa.fantasia, r.empresa.numero, r.empresa.rua + " - " + r.empresa.bairro,
                       "Fone.: " + r.empresa.fone, "Data do pagamento: " + FormatDateTime("dd/mm/yyyy hh:nn", r.pagamento)},
                      18, w);
    (void)y;
    auto& det = rep.AddBand(TBandKind::Detail, 34);
    Texto(rep, det, "Documento", 0, 0, w * 0.4, true);
    Texto(rep, det, "Dt. Venc", w * 0.4, 0, w * 0.3, true);
    Texto(rep, det, "Valor pago", w * 0.7, 0, w * 0.3, true, THAlign::Right);
    Texto(rep, det, r.documento, 0, 16, w * 0.4).Literal = true;
    Texto(rep, det, FormatDateTime("dd/mm/yyyy", r.vencimento), w * 0.4, 16, w * 0.3);
    Texto(rep, det, Dois(r.valor_pago), w * 0.7, 16, w * 0.3, false, THAlign::Right);
    BandaCliente(rep, w, r.cliente);
    auto& fim = rep.AddBand(TBandKind::Summary, 20, "rodape");
    fim.Top = 1000;
    Texto(rep, fim, "[sSisDev]", 0, 4, w, false, THAlign::Center);
    return TReportEngine().Prepare(rep);
}

// Three levels are nested: a customer, its receivables, and the partial payments of each
// receivable. Each inner level is a sub report hung on the band of the level above and fed by a
// source tied to the outer one.
TPreparedReport RelatorioPagamentosReceber(TDataSet& clientes, TDataSet& contas, TDataSet& parcelas) {
    TReport rep;
    rep.Page = TReportPage::A4();
    rep.Page.SetMarginsMM(10, 10, 10, 10);
    rep.Title = "Relatório de contas a receber - pagamentos";
    const double w = Largura(rep);
    auto& titulo = rep.AddBand(TBandKind::Title, 26);
    auto& t = Texto(rep, titulo, "RELATÓRIO DE CONTAS A RECEBER - PAGAMENTOS", 0, 0, w, true, THAlign::Center);
    t.Font.Size = 12;
    t.Height = 20;
    auto& rodape = rep.AddBand(TBandKind::PageFooter, 16);
    Texto(rep, rodape, "Página [Page] / [PageCount]", 0, 0, w / 2);
    Texto(rep, rodape, "[Date] [Time]", w / 2, 0, w / 2, false, THAlign::Right);

    auto fonte_clientes = FonteRelatorio(clientes);
    auto& cliente = rep.AddBand(TBandKind::Detail, 40, "cliente");
    Texto(rep, cliente, "Cliente", 0, 2, 60, true);
    Texto(rep, cliente, "[cli_002]", 60, 2, w * 0.45);
    Texto(rep, cliente, "Limite de crédito:", w * 0.55, 2, 110, true);
    Texto(rep, cliente, "[limite_credito:#,##0.00]", w * 0.55 + 110, 2, 80, false, THAlign::Right);
    Texto(rep, cliente, "Saldo:", w * 0.82, 2, 40, true);
    // The value starts 40 after its label and gives those 40 back in its width, so 0.82w + 40 +
    // 0.18w - 40 ends exactly at the right margin.
    Texto(rep, cliente, "[saldo_atual:#,##0.00]", w * 0.82 + 40, 2, w * 0.18 - 40, false, THAlign::Right);
    // Left edges as fractions of the width. The headings and the receivables' rows both take them
    // from here and so stay aligned; the widths are set at each text.
    const double col[] = {0, 0.13, 0.30, 0.42, 0.54, 0.76, 0.90};
    const char* const cabecalhos[] = {"Venda", "Emissão", "Valor conta", "Valor pago", "Observação", "Data pagamento",
                                      "Juros"};
    // The headings belong to the customer's band, so they are repeated for each customer above its
    // receivables.
    for (int i = 0; i < 7; ++i) Texto(rep, cliente, cabecalhos[i], w * col[i], 22, w * 0.14, true);
    rep.Source = fonte_clientes.get();

    // Selects the receivables whose id_cliente equals the cli_001 of the customer being printed.
    // It refers to fonte_clientes, so the outer source has to be created first and stay alive as
    // long.
    TFonteDetalheRelatorio fonte_contas(contas, *fonte_clientes, "cli_001", "id_cliente");
    TSubReport& sub = cliente.AddSubReport();
    auto& conta = sub.AddBand(TBandKind::Detail, 15, "conta");
    Texto(rep, conta, "[id_venda] - [tipo_venda]", w * col[0], 0, w * 0.13);
    Texto(rep, conta, "[data]", w * col[1], 0, w * 0.17);
    Texto(rep, conta, "[valor:#,##0.00]", w * col[2], 0, w * 0.11, false, THAlign::Right);
    Texto(rep, conta, "[valor_pago:#,##0.00]", w * col[3], 0, w * 0.11, false, THAlign::Right);
    Texto(rep, conta, "[descricao]", w * col[4], 0, w * 0.22);
    Texto(rep, conta, "[data_pagamento]", w * col[5], 0, w * 0.14);
    Texto(rep, conta, "[valor_juros:#,##0.00]", w * col[6], 0, w * 0.10, false, THAlign::Right);
    sub.Source = &fonte_contas;

    // One level deeper, the payments follow the current receivable through id_creceber, with
    // fonte_contas as their outer source.
    TFonteDetalheRelatorio fonte_parcelas(parcelas, fonte_contas, "id_creceber", "id_creceber");
    TSubReport& sub2 = conta.AddSubReport();
    auto& parcela = sub2.AddBand(TBandKind::Detail, 14, "parcela");
    Texto(rep, parcela, "Parcela: [parcela]", w * 0.13, 0, w * 0.17);
    Texto(rep, parcela, "[valor:#,##0.00]", w * 0.30, 0, w * 0.11, false, THAlign::Right);
    Texto(rep, parcela, "[data]", w * 0.42, 0, w * 0.2);
    sub2.Source = &fonte_parcelas;
    return TReportEngine().Prepare(rep);
}

TPreparedReport RelatorioTotalPeriodo(bool agrupado, TDataSet& itens, double total_mes) {
    TReport rep;
    rep.Page = TReportPage::A4();
    rep.Page.SetMarginsMM(10, 10, 10, 10);
    const double w = Largura(rep);
    rep.Title = agrupado ? "Relatorio Agrupado por periodo" : "Relatório de vendas período";
    auto& titulo = rep.AddBand(TBandKind::Title, 44);
    auto& t = Texto(rep, titulo, rep.Title, 0, 0, w, true, THAlign::Center);
    t.Font.Size = 12;
    t.Height = 20;
    // The customer's name comes from the first row. With no rows Eof is true and an empty text is
    // printed, without reading a field.
    itens.First();
    Texto(rep, titulo, itens.Eof() ? "" : itens.FieldByName("cli_003").AsString(), 0, 24, w).Literal = true;
    auto fonte = FonteRelatorio(itens);
    rep.Source = fonte.get();
    // The bands are created first and filled in the branches, so their references must stay valid
    // while further bands are added.
    auto& cab = rep.AddBand(TBandKind::ColumnHeader, 16);
    auto& det = rep.AddBand(TBandKind::Detail, 15);
    auto& fim = rep.AddBand(TBandKind::Summary, 22);
    if (agrupado) {
        const char* const heads[] = {"Cod", "Produto", "Qtde", "Unit.", "Total"};
        const double col[] = {0, 0.10, 0.62, 0.74, 0.87};
        for (int i = 0; i < 5; ++i) Texto(rep, cab, heads[i], w * col[i], 0, w * 0.12, true, i >= 2 ? THAlign::Right : THAlign::Left);
        // Objects[1] is the product heading, the second text the loop added. It is widened from
        // 0.12 to 0.5 to match its detail column, so reordering the headings means changing this
        // index.
        cab.Objects[1]->Width = w * 0.5;
        Texto(rep, det, "[mat_001]", 0, 0, w * 0.10);
        Texto(rep, det, "[mat_003]", w * 0.10, 0, w * 0.5);
        Texto(rep, det, "[qtde:#,##0.00]", w * 0.62, 0, w * 0.12, false, THAlign::Right);
        Texto(rep, det, "[unitario:#,##0.00]", w * 0.74, 0, w * 0.12, false, THAlign::Right);
        Texto(rep, det, "[total:#,##0.00]", w * 0.87, 0, w * 0.13, false, THAlign::Right);
        // The total is the caller's figure and is not summed from the rows, so both have to
        // describe the same sales.
        Texto(rep, fim, "Total da Nota: " + Format("%m", {total_mes}), 0, 4, w, true, THAlign::Right);
    } else {
        const char* const heads[] = {"DATA", "PRODUTO", "QTDE", "TOTAL", "VENDA", "UNITARIO"};
        const double col[] = {0, 0.18, 0.58, 0.68, 0.80, 0.88};
        for (int i = 0; i < 6; ++i) Texto(rep, cab, heads[i], w * col[i], 0, w * 0.12, true);
        cab.Objects[1]->Width = w * 0.4;
        Texto(rep, det, "[data]", 0, 0, w * 0.18);
        Texto(rep, det, "[mat_003]", w * 0.18, 0, w * 0.4);
        Texto(rep, det, "[qtde:0.00]", w * 0.58, 0, w * 0.10);
        Texto(rep, det, "[total:0.00]", w * 0.68, 0, w * 0.12);
        Texto(rep, det, "[nota]", w * 0.80, 0, w * 0.08);
        Texto(rep, det, "[unitario:0.00]", w * 0.88, 0, w * 0.12);
        Texto(rep, fim, "Total do Mês: " + Format("%2.2f", {total_mes}), 0, 4, w, true, THAlign::Right);
    }
    return TReportEngine().Prepare(rep);
}

// The left joins keep a company that has no city or state. When AbreSQL returns false, the strings
// stay empty and the report heading shows only its fixed labels.
CabecalhoEmpresa LeCabecalhoEmpresa(int id_empresa) {
    CabecalhoEmpresa e;
    TQuery q;
    if (AbreSQL(q,
                "select coalesce(e.emp_003, '') as fantasia, e.emp_002 as razao, coalesce(e.cep_004, '') as rua,"
                " coalesce(e.emp_007, '') as numero, coalesce(c.cid_002, '') as cidade, coalesce(s.est_003, '') as uf,"
                " coalesce(e.emp_013, '') as fone, coalesce(e.emp_014, '') as email from empresas e"
                " left join cidades c on c.cid_001 = e.cid_001 left join estados s on s.est_001 = c.est_001"
                " where e.emp_001 = :emp",
                {id_empresa})) {
        e.fantasia = q.FieldByName("fantasia").AsString();
        e.razao = q.FieldByName("razao").AsString();
        e.rua = q.FieldByName("rua").AsString();
        e.numero = q.FieldByName("numero").AsString();
        e.cidade = q.FieldByName("cidade").AsString();
        e.uf = q.FieldByName("uf").AsString();
        e.fone = q.FieldByName("fone").AsString();
        e.email = q.FieldByName("email").AsString();
    }
    return e;
}

TPreparedReport RelatorioContasReceber(TDataSet& contas, const CabecalhoEmpresa& e, const std::string& parametro) {
    TReport rep;
    rep.Page = TReportPage::A4(true);
    rep.Page.SetMarginsMM(5.08, 5.08, 5.08, 5.08);
    rep.Title = "Relatório - contas à receber";
    const double w = Largura(rep);
    rep.SetVariable("Parametro", parametro);
    // The four company lines end at 60, the title takes 62 to 80 and the filter text 84 to 98,
    // within the height of 104.
    auto& cab = rep.AddBand(TBandKind::PageHeader, 104);
    Linhas(rep, cab,
           {e.fantasia, e.razao, "END: " + e.rua + ", " + e.numero + " - " + e.cidade + "/" + e.uf,
            "FONE: " + e.fone + " EMAIL: " + e.email},
           0, w);
    auto& t = Texto(rep, cab, "RELATÓRIO - CONTAS À RECEBER", 0, 62, w, true, THAlign::Center);
    t.Font.Size = 11;
    t.Height = 18;
    Texto(rep, cab, "[Parametro]", 0, 84, w, false, THAlign::Center);
    struct Coluna {
        const char* titulo;
        const char* campo;
        double x, largura;
        bool numero;
    };
    // Each x is the previous x plus the previous width, as in 0.59 + 0.07 = 0.66, and the last
    // column ends at 0.91 + 0.09 = 1. Widening one column means shifting those after it.
    const Coluna colunas[] = {{"EMISSÃO", "[data]", 0, 0.09, false},
                              {"DOCUMENTO", "[documento]", 0.09, 0.09, false},
                              {"HISTÓRICO", "[conta_desc]", 0.18, 0.14, false},
                              {"CLIENTE", "[nome_cliente]", 0.32, 0.18, false},
                              {"VENCIMENTO", "[data_vencimento]", 0.50, 0.09, false},
                              {"VALOR", "[valor:0.00]", 0.59, 0.07, true},
                              {"RECEBIDO", "[data_pagamento]", 0.66, 0.10, false},
                              {"VL.RECEBIDO", "[valor_pago:0.00]", 0.76, 0.08, true},
                              {"JUROS", "[valor_acrescimo:0.00]", 0.84, 0.07, true},
                              {"SALDO", "[saldo:0.00]", 0.91, 0.09, true}};
    auto& titulos = rep.AddBand(TBandKind::ColumnHeader, 16);
    auto& det = rep.AddBand(TBandKind::Detail, 14);
    // Heading and detail text come from the same entry, so position and alignment cannot drift
    // apart. Columns with numero set are right-aligned in both bands.
    for (const Coluna& c : colunas) {
        Texto(rep, titulos, c.titulo, w * c.x, 0, w * c.largura, true, c.numero ? THAlign::Right : THAlign::Left);
        Texto(rep, det, c.campo, w * c.x, 0, w * c.largura, false, c.numero ? THAlign::Right : THAlign::Left);
    }
    auto fonte = FonteRelatorio(contas);
    rep.Source = fonte.get();
    auto& resumo = rep.AddBand(TBandKind::Summary, 70);
    // Each total adds up its own column of the source. The balance is the sum of the saldo values
    // as delivered, not a calculation from the totals above it.
    Texto(rep, resumo, "VALOR>>> [Sum(valor):0.00]", 0, 4, w, true, THAlign::Right);
    Texto(rep, resumo, "VALOR RECEBIDO>>> [Sum(valor_pago):0.00]", 0, 20, w, true, THAlign::Right);
    Texto(rep, resumo, "JUROS RECEBIDO>>> [Sum(valor_acrescimo):0.00]", 0, 36, w, true, THAlign::Right);
    Texto(rep, resumo, "SALDO RESTANTE>>> [Sum(saldo):0.00]", 0, 52, w, true, THAlign::Right);
    auto& rodape = rep.AddBand(TBandKind::PageFooter, 16);
    Texto(rep, rodape, "Relatório emitido em [Date]- [Time]", 0, 0, w / 2);
    Texto(rep, rodape, "Pág.[Page]", w / 2, 0, w / 2, false, THAlign::Right);
    return TReportEngine().Prepare(rep);
}

}  // namespace vantre
