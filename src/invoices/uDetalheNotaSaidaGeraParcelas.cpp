/*
 * Splits the amount an invoice still has to bill into instalments, lets the user correct their
 * values and writes them to nota_saida_duplicata. Showing the dialog works out vlrAFaturar from
 * the invoice total and the stored instalments; generating fills cdsParcelas from the chosen
 * payment condition and the entry. The grid is a view of cdsParcelas, row for row, and a value
 * typed there goes back into the vector. Each such change refreshes vrRestante, which must be
 * exactly zero before the confirmation goes on to write.
 */
#include "invoices/uDetalheNotaSaidaGeraParcelas.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Messages.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uRegistroCadastro.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmDetalheNotaSaidaGeraParcelas::TfrmDetalheNotaSaidaGeraParcelas(QWidget* sender, int id_nota_,
                                                                   const std::string& fatura, double valor_AFaturar)
    : TfrmModelo(sender), id_nota(id_nota_), numero_fatura(fatura), valor_total_(valor_AFaturar) {
    setObjectName("frmDetalheNotaSaidaGeraParcelas");
    setWindowTitle(QString::fromUtf8("Nota Fiscal de Saída - Duplicata"));
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* f = new QFormLayout;
    edNumeroDuplicata = new QLineEdit(pnPrincipal);
    edNumeroDuplicata->setObjectName("edNumeroDuplicata");
    edNumeroDuplicata->setEnabled(false);
    f->addRow(QString::fromUtf8("Número Duplicata"), edNumeroDuplicata);
    auto* linha = new QHBoxLayout;
    cbCondicao = new QComboBox(pnPrincipal);
    cbCondicao->setObjectName("cbCondicao");
    btNovaCondicao = new QPushButton("+", pnPrincipal);
    btNovaCondicao->setObjectName("btNovaCondicao");
    btNovaCondicao->setAutoDefault(false);
    // The condition editor is opened by its registered name, so the button is hidden where that
    // screen isn't registered.
    btNovaCondicao->setVisible(TelaRegistrada("TfrmDetalheCondicaoPagamento"));
    linha->addWidget(cbCondicao, 1);
    linha->addWidget(btNovaCondicao);
    f->addRow(QString::fromUtf8("Condição de Pagamento"), linha);
    edEntrada = new TMoneyEdit(pnPrincipal);
    edEntrada->setObjectName("edEntrada");
    SemNegativo(edEntrada);
    f->addRow("Valor da Entrada (A Vista)", edEntrada);
    edAFaturar = new TMoneyEdit(pnPrincipal);
    edAFaturar->setObjectName("edAFaturar");
    edAFaturar->setReadOnly(true);
    f->addRow(QString::fromUtf8("Valor a Faturar (Crediário)"), edAFaturar);
    v->addLayout(f);
    btGerarParcelas = new QPushButton("Gerar Parcelas", pnPrincipal);
    btGerarParcelas->setObjectName("btGerarParcelas");
    btGerarParcelas->setAutoDefault(false);
    v->addWidget(btGerarParcelas);
    grParcelas = new QTableWidget(0, 4, pnPrincipal);
    grParcelas->setObjectName("grParcelas");
    grParcelas->setHorizontalHeaderLabels({"Documento", "Vencimento", "Valor", "Entrada"});
    grParcelas->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grParcelas, 1);
    lbSaldo = new QLabel(pnPrincipal);
    lbSaldo->setObjectName("lbSaldo");
    v->addWidget(lbSaldo);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btConfirmar = AdicionaBotao("btConfirmar", "Confirmar");

    connect(btGerarParcelas, &QPushButton::clicked, this, [this] { RunGuarded([this] { btGerarParcelasClick(); }); });
    connect(btConfirmar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(btNovaCondicao, &QPushButton::clicked, this, [this] { RunGuarded([this] { btNovaCondicaoClick(); }); });
    connect(edEntrada, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { AtualizaAFaturar(); }); });
    // Only the value column is read back, and changes made by MostraParcelas itself are ignored
    // through mostrando_. Dots are dropped as thousands separators and the comma becomes the
    // decimal point, so "1.234,56" is read as 1234.56. Blank or unreadable text counts as 0, which
    // then shows up in the balance.
    connect(grParcelas, &QTableWidget::cellChanged, this, [this](int r, int c) {
        if (mostrando_ || c != 2) return;
        RunGuarded([this, r] {
            bool ok = false;
            const double valor = grParcelas->item(r, 2)->text().replace('.', "").replace(',', '.').toDouble(&ok);
            AlteraValor(r, ok ? valor : 0);
        });
    });

    CarregaCondicoes();
    edNumeroDuplicata->setText(QString::fromStdString(numero_fatura));
    resize(560, 480);
}

// The amount depends on what is stored at this moment, so it is worked out on showing and not in
// the constructor. The stored sum is handed to SaldoRestante as a single nameless instalment: a
// total of 1000.00 with 400.00 stored leaves 600.00.
void TfrmDetalheNotaSaidaGeraParcelas::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    double lancado = 0;
    BuscaValorFloat(lancado,
                    "select coalesce(sum(valor), 0) from nota_saida_duplicata where id_nota_saida=:id and id_empresa=:emp",
                    {id_nota, ProjetoAtual().iEmp}, "", false);
    vlrAFaturar = SaldoRestante(valor_total_, {{"", {}, lancado}});
    AtualizaAFaturar();
    // Nothing generated yet: the whole amount is still to be billed, so "Confirmar" has nothing to
    // write (and no stored instalment to delete) until the rows add up.
    AtualizaSaldo();
    edEntrada->setFocus();
}

// The selection is saved before clear() resets it and is restored by position, not by id. The list
// is ordered by id, so a condition added with a higher id goes to the end and doesn't shift the
// others. With no conditions the index stays at -1, which btGerarParcelasClick takes as no
// condition chosen.
void TfrmDetalheNotaSaidaGeraParcelas::CarregaCondicoes() {
    const int anterior = cbCondicao->currentIndex();
    cbCondicao->clear();
    TQuery q;
    AbreSQL(q,
            "select id_condicaopagamento, descricao, coalesce(periodicidade_inicio, 0) as periodicidade_inicio"
            " from condicaopagamento where id_empresa = :emp and id_situacao = 4 and not coalesce(possui_entrada, false)"
            " order by id_condicaopagamento",
            {ProjetoAtual().iEmp});
    // Each entry carries its id and periodicidade_inicio as a two-element list, read back by
    // position in btGerarParcelasClick.
    for (q.First(); !q.Eof(); q.Next())
        cbCondicao->addItem(QString::fromStdString(q.FieldByName("descricao").AsString()),
                            QList<QVariant>{q.FieldByName("id_condicaopagamento").AsInteger(),
                                            q.FieldByName("periodicidade_inicio").AsInteger()});
    if (cbCondicao->count() > 0) cbCondicao->setCurrentIndex(anterior >= 0 && anterior < cbCondicao->count() ? anterior : 0);
}

// The result goes only to the display and vlrAFaturar keeps the full amount, so repeated calls
// don't take the entry off twice. With 600.00 to bill, an entry of 100.00 shows 500.00.
void TfrmDetalheNotaSaidaGeraParcelas::AtualizaAFaturar() {
    const double entrada = edEntrada->Value();
    edAFaturar->SetValue(entrada > 0 ? SaldoRestante(vlrAFaturar, {{"", {}, entrada}}) : vlrAFaturar);
}

// Replaces the whole of cdsParcelas, so values corrected by hand in the grid are lost when it runs
// again. GeraParcelas gets the full vlrAFaturar and the entry separately, not the reduced figure
// on the screen. The terms in days are passed in nro_parcela order; without a condition the list
// is empty and the start is 0.
void TfrmDetalheNotaSaidaGeraParcelas::btGerarParcelasClick() {
    AtualizaAFaturar();
    const bool condicao = cbCondicao->currentIndex() >= 0;
    std::vector<int> dias;
    int inicio = 0;
    if (condicao) {
        const QList<QVariant> dados = cbCondicao->currentData().toList();
        inicio = dados.value(1).toInt();
        TQuery q;
        AbreSQL(q,
                "select dias_prazo from condicaopagamentoparcela where id_condicaopagamento = :cond and id_empresa = :emp"
                " order by nro_parcela",
                {dados.value(0).toInt(), ProjetoAtual().iEmp});
        for (q.First(); !q.Eof(); q.Next()) dias.push_back(q.FieldByName("dias_prazo").AsInteger());
    }
    cdsParcelas = GeraParcelas(numero_fatura, vlrAFaturar, edEntrada->Value(), condicao, inicio, dias, Clock::Now());
    MostraParcelas();
    AtualizaSaldo();
}

void TfrmDetalheNotaSaidaGeraParcelas::MostraParcelas() {
    // setItem fires cellChanged, which would send the formatted text back through AlteraValor for
    // each row; the flag holds that off until the grid is filled.
    mostrando_ = true;
    grParcelas->setRowCount(int(cdsParcelas.size()));
    for (int i = 0; i < int(cdsParcelas.size()); ++i) {
        const ParcelaGerada& p = cdsParcelas[size_t(i)];
        auto celula = [&](int c, const std::string& texto, bool editavel) {
            auto* it = new QTableWidgetItem(QString::fromStdString(texto));
            if (!editavel) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            grParcelas->setItem(i, c, it);
        };
        celula(0, p.documento, false);
        celula(1, FormatDateTime("dd/mm/yyyy", p.vencimento), false);
        celula(2, FormatFloat("#,##0.00", p.valor), true);
        celula(3, p.b_entrada ? "Sim" : QString::fromUtf8("Não").toStdString(), false);
    }
    mostrando_ = false;
}

// Updates the vector and the balance but not the grid, so it doesn't set off another cellChanged.
// A row outside the vector is ignored.
void TfrmDetalheNotaSaidaGeraParcelas::AlteraValor(int linha, double valor) {
    if (linha < 0 || linha >= int(cdsParcelas.size())) return;
    cdsParcelas[size_t(linha)].valor = valor;
    AtualizaSaldo();
}

// Rows of 200.00, 200.00 and 150.00 against 600.00 leave 50.00; rows above the amount give a
// negative balance.
void TfrmDetalheNotaSaidaGeraParcelas::AtualizaSaldo() {
    vrRestante = SaldoRestante(vlrAFaturar, cdsParcelas);
    lbSaldo->setText(QString::fromStdString("Saldo Restante: " + FormatFloat("0.00", vrRestante)));
}

// A balance of even 0.01 either way, or a "no" to the first question, leaves the dialog open for
// correction. Refusing to delete stored instalments closes it as rejected with nothing written.
// The stored rows are counted only now, so the question reflects the table at the time of
// confirming.
void TfrmDetalheNotaSaidaGeraParcelas::btConfirmarClick() {
    if (vrRestante != 0) {
        MensagemInformacao("O somatório das parcelas difere do valor total a faturar, verifique o saldo restante e "
                           "acerte manualmente!");
        return;
    }
    if (MessageBox("Você deseja lançar as duplicatas geradas ?", "Atenção", DialogIcon::Question, DialogButtons::YesNo,
                   DialogResult::No) != DialogResult::Yes)
        return;
    int existentes = 0;
    BuscaValorInteiro(existentes,
                      "select count(*) from nota_saida_duplicata where id_nota_saida=:id and id_empresa=:emp",
                      {id_nota, ProjetoAtual().iEmp}, "", false);
    bool apaga = false;
    if (existentes > 0) {
        if (MessageBox("Existem duplicatas já lançadas para esta NF-e! Você deseja Excluí-las ?", "Atenção",
                       DialogIcon::Question, DialogButtons::YesNo, DialogResult::No) != DialogResult::Yes) {
            MensagemInformacao("Não é possível incluir novas parcelas sem apagar as parcelas já lançadas!");
            reject();
            return;
        }
        apaga = true;
    }
    // Tag and accept() come after the write, so an exception thrown by it skips both.
    InserirDuplicatas(apaga);
    Tag = 1;
    accept();
}

void TfrmDetalheNotaSaidaGeraParcelas::InserirDuplicatas(bool apaga_existentes) {
    InsereDuplicatasNota(id_nota, ProjetoAtual().iEmp, cdsParcelas, apaga_existentes);
    MensagemInformacao("Duplicatas lançadas com sucesso!");
}

// The list is reloaded whatever the outcome of the condition editor, whose result isn't looked at
// here.
void TfrmDetalheNotaSaidaGeraParcelas::btNovaCondicaoClick() {
    if (TelaRegistrada("TfrmDetalheCondicaoPagamento")) AbreTelaModal("TfrmDetalheCondicaoPagamento", this, {0});
    CarregaCondicoes();
}

}  // namespace vantre
