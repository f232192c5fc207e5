/*
 * Edits a payment condition together with its plan, the list of installments and their days. The
 * plan lives in cdsCondicaoPagParcela, and the table is only a drawing of it: generating, typing
 * days or reading a record changes the data set first and then calls MostraParcelas. Nothing
 * reaches the installment table until the condition is saved, when GravaDependentes replaces the
 * stored rows with those in memory. A check before saving keeps the number of installments and the
 * plan in step.
 */
#include "catalog/uDetalheCondicaoPagamento.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Format.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"

namespace vantre {

// The order of the plan's fields matters: AposLeitura fills them by position, and the drawing and
// saving read index 2 as the installment and 3 as the days.
TfrmDetalheCondicaoPagamento::TfrmDetalheCondicaoPagamento(QWidget* owner, int id_condicaopagamento)
    : TfrmModeloCadastroSimples(owner, "id_condicaopagamento", "id_situacao", id_condicaopagamento, true, true, true),
      cdsCondicaoPagParcela(std::vector<TFieldDef>{{"id_condicaopagamento", TFieldType::Integer},
                                                   {"id_empresa", TFieldType::Integer},
                                                   {"nro_parcela", TFieldType::Integer},
                                                   {"dias_prazo", TFieldType::Integer}}) {
    setObjectName("frmDetalheCondicaoPagamento");
    setWindowTitle(QString::fromUtf8("Condição de Pagamento"));
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* f = new QFormLayout;
    edCodigo = AdicionaCampoTexto(*f, "edCodigo", "Código");
    edDescricao = AdicionaCampoTexto(*f, "edDescricao", "Descrição", 100);
    edNumeroParcelas = AdicionaCampoTexto(*f, "edNumeroParcelas", "Número de parcelas", 3);
    edPeriodicidade = AdicionaCampoTexto(*f, "edPeriodicidade", "Periodicidade em dias para venc.", 4);
    ckPossuiEntrada = new QCheckBox("Parcelamento com entrada?", pnPrincipal);
    ckPossuiEntrada->setObjectName("ckPossuiEntrada");
    f->addRow(QString(), ckPossuiEntrada);
    v->addLayout(f);
    btGerarParcelas = new QPushButton("Gerar parcelas", pnPrincipal);
    btGerarParcelas->setObjectName("btGerarParcelas");
    btGerarParcelas->setAutoDefault(false);
    v->addWidget(btGerarParcelas, 0, Qt::AlignLeft);
    grdParcelas = new QTableWidget(0, 2, pnPrincipal);
    grdParcelas->setObjectName("grdParcelas");
    grdParcelas->setHorizontalHeaderLabels({"Parcela", "Dias de prazo"});
    grdParcelas->horizontalHeader()->setStretchLastSection(true);
    grdParcelas->verticalHeader()->setVisible(false);
    v->addWidget(grdParcelas, 1);
    connect(btGerarParcelas, &QPushButton::clicked, this, [this] { RunGuarded([this] { btGerarParcelasClick(); }); });
    connect(grdParcelas, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // The table also signals changes made by the program, so drawing would call back in here
        // without the flag. Only column 1, the days, takes typing.
        if (mostrandoParcelas_ || item->column() != 1) return;
        int dias = 0;
        if (!EmEdicao() || !TryStrToInt(item->text().trimmed().toStdString(), dias) || dias < 0) {
            MostraParcelas();  // only whole days, and only while the condition is being edited
            return;
        }
        // Table rows and plan records share the same zero-based position, so the row number is
        // enough to find the installment.
        DefineDiasPrazo(item->row(), dias);
    });

    Tabela = "condicaopagamento";
    SqlSelect = "select id_condicaopagamento, id_empresa, descricao, id_situacao, numero_parcelas, periodicidade,"
                " periodicidade_inicio, possui_entrada from condicaopagamento"
                " where id_condicaopagamento = :id_condicaopagamento and id_empresa = :id_empresa";
    Vincula(edCodigo, "id_condicaopagamento", "Código").Exibe();
    Vincula(edDescricao, "descricao", "Descrição", true);
    Vincula(edNumeroParcelas, "numero_parcelas", "Número de parcelas", true);
    Vincula(edPeriodicidade, "periodicidade", "Periodicidade em dias para venc.", true);
    Vincula(ckPossuiEntrada, "possui_entrada", "Parcelamento com entrada?", true);
    Verificacao([this] {
        // Catches a number changed after generating: with 3 installments in the plan and 4 typed,
        // saving is refused until the plan is generated again. An empty plan skips this test and
        // gets the message of the next one.
        if (cdsCondicaoPagParcela.RecordCount() > 0 &&
            cdsCondicaoPagParcela.RecordCount() != Campo("numero_parcelas").AsInteger())
            return Recusa("A quantidade de parcelas informada é diferente das pasrcelas geradas!", edNumeroParcelas);
        if (cdsCondicaoPagParcela.IsEmpty())
            return Recusa("Não foram informadas as parcelas da condição de pagamento!", grdParcelas);
        return true;
    });
    resize(480, 480);
    // Opened after the plan's table and the save check exist, since reading the record draws the
    // plan.
    Abre();
}

void TfrmDetalheCondicaoPagamento::NovoRegistro() {
    DefineCampo("id_condicaopagamento",
                ProximoCodigo("condicaopagamento", "id_condicaopagamento", ProjetoAtual().iEmp, "id_empresa", ""));
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    DefineCampo("id_situacao", 4);
    // Together these defaults describe a single payment after 30 days. They do not create the
    // plan: it still has to be generated before the condition can be saved.
    DefineCampo("numero_parcelas", 1);
    DefineCampo("periodicidade", 30);
    DefineCampo("periodicidade_inicio", 0);
    DefineCampo("possui_entrada", false);
}

void TfrmDetalheCondicaoPagamento::AposLeitura() {
    // The plan follows the shown condition: its stored rows, none for a new one.
    cdsCondicaoPagParcela.EmptyDataSet();
    // A condition being inserted already has a code but no stored installments, so the query is
    // skipped.
    if (TemRegistro() && Estado() != TEstado::Inserindo) {
        TQuery q;
        AbreSQL(q,
                "select id_condicaopagamento, id_empresa, nro_parcela, dias_prazo from condicaopagamentoparcela"
                " where id_condicaopagamento = :id_condicaopagamento and id_empresa = :id_empresa order by nro_parcela",
                {Campo("id_condicaopagamento"), ProjetoAtual().iEmp});
        for (q.First(); !q.Eof(); q.Next()) {
            cdsCondicaoPagParcela.Append();
            // Copies by position, so the select must list its 4 columns in the order of the data
            // set's fields.
            for (int i = 0; i < 4; ++i) cdsCondicaoPagParcela.SetValue(i, q.Value(i));
        }
    }
    // Also needed for an empty plan, to clear the rows of the condition shown before.
    MostraParcelas();
}

void TfrmDetalheCondicaoPagamento::MostraParcelas() {
    // Raised before the first item is placed and lowered after the last, so that itemChanged is
    // ignored meanwhile.
    mostrandoParcelas_ = true;
    grdParcelas->setRowCount(cdsCondicaoPagParcela.RecordCount());
    for (int i = 0; i < cdsCondicaoPagParcela.RecordCount(); ++i) {
        const auto& linha = cdsCondicaoPagParcela.Row(i);
        auto* parcela = new QTableWidgetItem(QString::fromStdString(linha[2].AsString()));
        // The installment number comes from generating and is never typed.
        parcela->setFlags(parcela->flags() & ~Qt::ItemIsEditable);
        grdParcelas->setItem(i, 0, parcela);
        auto* dias = new QTableWidgetItem(QString::fromStdString(linha[3].AsString()));
        // Editability is fixed when the item is made, which is why a change of state needs a new
        // drawing.
        if (!EmEdicao()) dias->setFlags(dias->flags() & ~Qt::ItemIsEditable);
        // The table owns the items it is given and deletes the ones they replace.
        grdParcelas->setItem(i, 1, dias);
    }
    mostrandoParcelas_ = false;
}

void TfrmDetalheCondicaoPagamento::DefineDiasPrazo(int linha, int dias) {
    // Repeats the editing test because other code can call this directly; a row outside the plan
    // is ignored.
    if (!EmEdicao() || linha < 0 || linha >= cdsCondicaoPagParcela.RecordCount()) return;
    cdsCondicaoPagParcela.SetRecNo(linha);
    cdsCondicaoPagParcela.SetValue("dias_prazo", dias);
    MostraParcelas();
}

bool TfrmDetalheCondicaoPagamento::btGerarParcelasClick() {
    // What is still being typed has to reach the fields first, as the number and the period are
    // read from the record and not from the editors.
    if (!EmEdicao() || !PostaEditores()) return false;
    const Variant numero = Campo("numero_parcelas"), periodo = Campo("periodicidade");
    // Zero is accepted here and gives an empty plan, which the check before saving then refuses.
    if (numero.IsEmpty() || numero.AsInteger() < 0) return Recusa("Número de parcelas inválido!", edNumeroParcelas);
    if (periodo.IsEmpty() || periodo.AsInteger() < 0) return Recusa("Periodicidade inválida!", edPeriodicidade);
    // The plan starts over, so days adjusted by hand are lost. It comes after the checks, so a
    // refused number leaves the old plan alone.
    cdsCondicaoPagParcela.EmptyDataSet();
    const int p = periodo.AsInteger();
    // With 3 installments every 30 days the plan is 30, 60 and 90; with a down payment the first
    // falls due at once and it is 0, 30 and 60.
    int dias = Campo("possui_entrada").AsBoolean() ? 0 : p;
    for (int i = 1; i <= numero.AsInteger(); ++i, dias += p) {
        cdsCondicaoPagParcela.Append();
        cdsCondicaoPagParcela.SetValue("id_condicaopagamento", Campo("id_condicaopagamento"));
        cdsCondicaoPagParcela.SetValue("id_empresa", ProjetoAtual().iEmp);
        cdsCondicaoPagParcela.SetValue("nro_parcela", i);
        cdsCondicaoPagParcela.SetValue("dias_prazo", dias);
    }
    MostraParcelas();
    return true;
}

// Deleting everything and inserting again covers added, removed and changed installments without
// comparing them; for a new condition there is normally nothing to delete.
void TfrmDetalheCondicaoPagamento::GravaDependentes(bool) {
    // The stored plan is replaced by the one on the screen, with the condition's own key.
    const Variant id = Campo("id_condicaopagamento"), empresa = Campo("id_empresa");
    ExecutaGravacao("delete from condicaopagamentoparcela where id_condicaopagamento = :id and id_empresa = :emp",
                    {id, empresa});
    for (int i = 0; i < cdsCondicaoPagParcela.RecordCount(); ++i) {
        const auto& linha = cdsCondicaoPagParcela.Row(i);
        // Only the number and the days come from the plan's rows; the key comes from the record,
        // so the rows follow the code it is saved under.
        ExecutaGravacao("insert into condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela,"
                        " dias_prazo) values (:id, :emp, :parcela, :dias)",
                        {id, empresa, linha[2], linha[3]});
    }
}

void TfrmDetalheCondicaoPagamento::ValidaBotoes() {
    TfrmModeloCadastroSimples::ValidaBotoes();
    // The buttons can be validated before the table is created, and then there is nothing to draw.
    if (!grdParcelas) return;
    btGerarParcelas->setEnabled(EmEdicao());
    // Drawn again at each change of state, so the days become editable on entering editing and
    // locked on leaving it.
    MostraParcelas();
}

}  // namespace vantre
