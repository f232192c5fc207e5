/*
 * Adds up a company's income and expenses for a month, day by day, and shows them in a grid, three
 * total boxes and a printed report. The search reads the month and year boxes, has
 * AbreAnaliseFinanceira open qrLista over the SQL of SqlMovimentoFinanceiro, and sums its rows for
 * the texts of TextosTotaisAnalise. Printing runs no query of its own: it takes qrLista and the
 * box texts as the last search left them, so a search has to come first.
 */
#include "finance/uAnalisefinanceira.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "finance/RelatoriosFinance.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/uProjeto.h"
#include "ui/CliqueGuardado.h"
#include "ui/DataGrid.h"

namespace vantre {

namespace {
const char* const kNumero = "###,###,##0.00";
}  // namespace

// Each source fills one amount column and puts 0 in the other, so the three can be stacked and
// summed together. The period is half open: with :fim at 01/04, a closing at 23:59 on 31/03 still
// counts and one at 00:00 on 01/04 does not.
std::string SqlMovimentoFinanceiro() {
    return
        "select enc_002::date as dia, enc_003 as receita, 0::numeric as despesa from encerravenda where emp_001 = :emp"
        " and sit_001 = 1 and enc_002 >= :ini and enc_002 < :fim"
        " union all select data::date, valor, 0 from creceber where id_empresa = :emp and id_situacao = 7"
        " and data >= :ini and data < :fim"
        " union all select data::date, 0, valor from cpagar where id_empresa = :emp and id_situacao = 7"
        " and data >= :ini and data < :fim";
}

// IncMonth gives the first day of the next month as the open end, so December 2026 runs from
// 01/12/2026 to before 01/01/2027. The inner sum is per day and the outer one runs over the days
// in order: +100 on the 1st and -30 on the 2nd accumulate to 100 and then 70. Only rows of the
// month are read, so the running balance starts from zero.
bool AbreAnaliseFinanceira(TQuery& q, int mes, int ano) {
    const TDateTime inicio = EncodeDate(ano, mes, 1);
    return AbreConsultaRelatorio(
        q, {"select dia as data_emissao, 'E' as flag_receita, sum(receita) as receita, 'S' as flag_despesa,"
            " sum(despesa) as despesa, sum(receita) - sum(despesa) as saldo_total, sum(sum(receita) - sum(despesa))"
            " over (order by dia) as saldo_acumulado from (" +
                SqlMovimentoFinanceiro() + ") m group by dia order by dia",
            {ProjetoAtual().iEmp, inicio, IncMonth(inicio, 1)}});
}

TextosAnalise TextosTotaisAnalise(double receitas, double despesas) {
    TextosAnalise t;
    // The signs of income and expenses are fixed, also at zero: "+0,00" and "-0,00".
    t.receitas = "+" + FormatFloat(kNumero, receitas);
    t.despesas = "-" + FormatFloat(kNumero, despesas);
    // Compared in cents: the sums of two-decimal amounts.
    const long long saldo = std::llround(receitas * 100) - std::llround(despesas * 100);
    // The sign is written by hand before the absolute value: 100.00 against 130.50 is 10000 -
    // 13050 = -3050 cents, shown as "-30,50". Working in cents also keeps a tiny binary remainder
    // from putting a sign on a zero balance: 0.1 + 0.2 against 0.3 is 30 - 30.
    if (saldo > 0) t.saldo = "+" + FormatFloat(kNumero, double(saldo) / 100);
    else if (saldo < 0) t.saldo = "-" + FormatFloat(kNumero, double(-saldo) / 100);
    else t.saldo = FormatFloat(kNumero, 0);
    return t;
}

TfrmAnalisefinanceira::TfrmAnalisefinanceira(QWidget* owner) : TfrmModelo(owner) {
    // Asked before any control is built: Abort throws out of the constructor, so a refused user
    // never gets a dialog object.
    if (!ConfirmacaoSenha("b_acesso_cpagar_creceber", id_usuario)) Abort();
    setObjectName("frmAnalisefinanceira");
    setWindowTitle("Análise Financeiro");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* g = new QGridLayout;
    cbMes = new QComboBox(pnPrincipal);
    cbMes->setObjectName("cbMes");
    for (const auto& m : NomesMeses()) cbMes->addItem(QString::fromStdString(m));
    cbAno = new QComboBox(pnPrincipal);
    cbAno->setObjectName("cbAno");
    // The list is only a shortcut; a year outside 2017 to 2050 can be typed. The validator also
    // accepts an empty box and 0, which is why the search checks the year again.
    cbAno->setEditable(true);
    for (int a = 2017; a <= 2050; ++a) cbAno->addItem(QString::number(a));
    // Only digits reach the year box.
    cbAno->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), cbAno));
    btPesquisar = new QPushButton("Pesquisar", pnPrincipal);
    btPesquisar->setObjectName("btPesquisar");
    // Keeps Enter in one of the boxes from pressing this button, as a dialog's auto-default button
    // would.
    btPesquisar->setAutoDefault(false);
    g->addWidget(new QLabel("Selecione o mês", pnPrincipal), 0, 0);
    g->addWidget(cbMes, 1, 0);
    g->addWidget(new QLabel("Selecione o ano", pnPrincipal), 0, 1);
    g->addWidget(cbAno, 1, 1);
    g->addWidget(btPesquisar, 1, 2);
    v->addLayout(g);
    auto* caixas = new QHBoxLayout;
    auto caixa = [this, caixas](const char* titulo, const char* nome) {
        auto* w = new QVBoxLayout;
        auto* t = new QLabel(titulo, pnPrincipal);
        auto* l = new QLabel("0.00", pnPrincipal);
        l->setObjectName(nome);
        l->setStyleSheet("font-size: 18pt; font-weight: bold;");
        w->addWidget(t);
        w->addWidget(l);
        caixas->addLayout(w);
        return l;
    };
    lblReceitas = caixa("RECEITAS", "lblReceitas");
    lblDespesas = caixa("DESPESAS", "lblDespesas");
    lblSaldo = caixa("SALDO", "lblSaldo");
    v->addLayout(caixas);
    grdLista = new TDataGrid(pnPrincipal);
    grdLista->setObjectName("grdLista");
    v->addWidget(grdLista, 1);
    btSair = AdicionaBotao("btSair", "Sair");
    btImprimir = AdicionaBotao("btImprimir", "IMPRIMIR");
    LigarClique(btPesquisar, this, &TfrmAnalisefinanceira::btPesquisarClick);
    LigarClique(btImprimir, this, &TfrmAnalisefinanceira::btImprimirClick);
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    const DateParts hoje = DecodeDateTime(Clock::Now());
    // Months count from 1 and combo box entries from 0.
    cbMes->setCurrentIndex(hoje.Month - 1);
    cbAno->setCurrentText(QString::number(hoje.Year));
    resize(900, 600);
}

void TfrmAnalisefinanceira::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    // The clock is read again at each showing, as the day may have changed since the dialog was
    // built.
    const DateParts hoje = DecodeDateTime(Clock::Now());
    cbMes->setCurrentIndex(hoje.Month - 1);
    cbAno->setCurrentText(QString::number(hoje.Year));
}

bool TfrmAnalisefinanceira::btPesquisarClick() {
    if (cbMes->currentIndex() < 0) {
        MessageBox("INFORME UM MÊS VÁLIDO", "ALERTA", DialogIcon::Warning);
        cbMes->setFocus();
        return false;
    }
    const std::string ano = Trim(cbAno->currentText().toStdString());
    int a = 0;
    // Keeps the year within 1 to 9999 before a date is made from it. TryStrToInt only fills `a`
    // when the text is a number, so the range is tested after it.
    if (ano.empty() || !TryStrToInt(ano, a) || a < 1 || a > 9999) {
        MessageBox("INFORME UM ANO VÁLIDO", "ALERTA", DialogIcon::Warning);
        cbAno->setFocus();
        return false;
    }
    // The result is not needed: a month without movement is a valid answer, with an empty grid,
    // zero totals and true returned.
    AbreAnaliseFinanceira(qrLista, cbMes->currentIndex() + 1, a);
    double receitas = 0, despesas = 0;
    for (qrLista.First(); !qrLista.Eof(); qrLista.Next()) {
        receitas += qrLista.FieldByName("receita").AsFloat();
        despesas += qrLista.FieldByName("despesa").AsFloat();
    }
    // The summing loop ends past the last row, so the cursor goes back to the start before the
    // grid takes the data.
    qrLista.First();
    const TextosAnalise t = TextosTotaisAnalise(receitas, despesas);
    lblReceitas->setText(QString::fromStdString(t.receitas));
    lblDespesas->setText(QString::fromStdString(t.despesas));
    lblSaldo->setText(QString::fromStdString(t.saldo));
    grdLista->SetDataSet(qrLista);
    grdLista->SetColumns({{"data_emissao", "DATA", 0, {}, "dd/mm/yyyy"},
                          {"receita", "RECEITAS", 0, {}, kNumero},
                          {"despesa", "DESPESAS", 0, {}, kNumero},
                          {"saldo_total", "SALDO DO DIA", 0, {}, kNumero},
                          {"saldo_acumulado", "SALDO ACUMULADO", 0, {}, kNumero}});
    return true;
}

bool TfrmAnalisefinanceira::btImprimirClick() {
    // Covers both a dialog where nothing was searched yet and a month without rows. Active is
    // tested first, so IsEmpty is only asked of an open query.
    if (!qrLista.Active() || qrLista.IsEmpty()) return false;
    TTableReport t;
    t.Title = "ANÁLISE FINANCEIRO - " + UpperCase(cbMes->currentText().toStdString()) + "/" +
              Trim(cbAno->currentText().toStdString());
    t.Columns = {{"Data", "[data_emissao]", 16}, {"Receitas", "[receita:###,###,##0.00]", 16, true},
                 {"Despesas", "[despesa:###,###,##0.00]", 16, true}, {"Saldo", "[saldo_total:###,###,##0.00]", 16, true},
                 {"Acumulado", "[saldo_acumulado:###,###,##0.00]", 16, true}};
    // The bracketed names are filled from the list passed to PreparaListagem below, so the report
    // repeats the texts of the three boxes and computes no totals again.
    t.Header = {{{"", "RECEITAS [sReceitas]", "DESPESAS [sDespesas]", "SALDO [sSaldo]"}}};
    t.PageFooter = "[sDesenvolvedor]    Página [PAGE#] de [TOTALPAGES#]";
    const Projeto& p = ProjetoAtual();
    VisualizaRelatorio(this, PreparaListagem(t, qrLista,
                                             {{"sTitulo", t.Title},
                                              {"sReceitas", lblReceitas->text().toStdString()},
                                              {"sDespesas", lblDespesas->text().toStdString()},
                                              {"sSaldo", lblSaldo->text().toStdString()},
                                              {"sDesenvolvedor", Trim(p.sInfoDevSistema1 + " " + p.sSiteDevSistema)}}));
    return true;
}

}  // namespace vantre
