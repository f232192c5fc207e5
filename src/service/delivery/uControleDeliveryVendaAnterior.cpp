/*
 * Shows a customer's earlier delivery lines as a tree and turns the ticks into two lists. The
 * constructor runs the query and builds one group per order, storing the keys of each line in data
 * roles of column 0. Marca and SelecionaRegistros work from those keys and the tick state, not
 * from the texts shown. btConfirmaClick rebuilds both lists and closes the dialog only when at
 * least one line is ticked, so the caller reads them after Tag has become 1.
 */
#include "service/delivery/uControleDeliveryVendaAnterior.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "sales/TamanhoVenda.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Dinheiro(double v) { return FormatFloat("#,##0.00", v); }

// The roles start at Qt::UserRole because Qt keeps the lower ones for itself. They are written and
// read on column 0; another column would return empty values.
enum Papel { rlVenda = Qt::UserRole, rlItem, rlFracionado, rlOpcional };

}  // namespace

TfrmControleDeliveryVendaAnterior::TfrmControleDeliveryVendaAnterior(QWidget* owner, int id_cliente, int id_venda_atual)
    : QDialog(owner) {
    setObjectName("frmControleDeliveryVendaAnterior");
    setProperty("classe", "TfrmControleDeliveryVendaAnterior");
    setWindowTitle("Vendas anteriores");
    auto* v = new QVBoxLayout(this);
    gridItens = new QTreeWidget(this);
    gridItens->setObjectName("gridItens");
    gridItens->setHeaderLabels({"", "Produto", "Tamanho", "Qtde.", "Unitário", "Acréscimo", "Desconto", "Valor desc.",
                                "Total", "Observação"});
    gridItens->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    v->addWidget(gridItens, 1);
    auto* rodape = new QHBoxLayout;
    btConfirma = new QPushButton("Confirma", this);
    btConfirma->setObjectName("btConfirma");
    btCancelar = new QPushButton("Cancelar", this);
    btCancelar->setObjectName("btCancelar");
    rodape->addStretch(1);
    rodape->addWidget(btConfirma);
    rodape->addWidget(btCancelar);
    v->addLayout(rodape);
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        // Tag starts at 0 as well, so leaving with Escape ends the same way as this button.
        Tag = 0;
        reject();
    });

    // This is SQL text spliced into the query below, so its "vi" and "t" must stay the aliases
    // used there for vendaitem and desc_tamanho_material.
    const std::string tamanho = SqlNomeTamanho("vi.tamanho", "t");
    TQuery q;
    // The current order and lines in status 0 to 3 are left out. The sort keeps the lines of one
    // order next to each other, which the grouping loop needs; ven_001 separates orders of the
    // same instant. The discount is a percentage: 2 units at 10.00 with a discount of 5 give 2 *
    // 10 * 5 * 0.01 = 1.00. The left join keeps lines of a company without size names.
    AbreSQL(q,
            "select v.ven_001, coalesce(v.ven_029, v.ven_001) as nro_venda, v.dat_001_1, coalesce(v.ven_009, 0) as"
            " total_venda, vi.ite_001, m.mat_003, case when vi.b_venda_tamanho then " + tamanho +
                " end as tamanho, vi.ite_002, vi.ite_003, coalesce(vi.acrescimo, 0) as acrescimo,"
                " coalesce(vi.desconto, 0) as desconto, vi.ite_002 * vi.ite_003 * coalesce(vi.desconto, 0) * 0.01 as"
                " valor_desconto, vi.ite_005, coalesce(vi.ite_006, '') as ite_006, coalesce(vi.item_fracionado, 0) as"
                " item_fracionado, exists (select 1 from vendaitemopcional o where o.id_empresa = vi.emp_001 and"
                " o.id_venda = vi.ven_001 and o.id_vendaitem = vi.ite_001) as possui_opcional"
                " from venda v join vendaitem vi on vi.ven_001 = v.ven_001 and vi.emp_001 = v.emp_001"
                " join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001"
                " left join desc_tamanho_material t on t.id_empresa = vi.emp_001"
                " where v.emp_001 = :emp and v.cli_001 = :cli and v.ven_024 = 'D' and v.ven_001 <> :atual"
                " and vi.sit_001 not in (0, 1, 2, 3)"
                " order by v.dat_001_1 desc, v.ven_001, vi.ite_001",
            {ProjetoAtual().iEmp, id_cliente, id_venda_atual});
    if (q.IsEmpty()) {
        MessageBox("Não existem vendas anteriores para este cliente!", "Atenção", DialogIcon::Information);
        // Leaves the constructor by an exception, so the caller never gets a dialog to show.
        Abort();
    }
    QTreeWidgetItem* grupo = nullptr;
    // No order has this id, so the first row opens a group and `grupo` is set before a line is
    // hung under it.
    int venda_grupo = -1;
    for (q.First(); !q.Eof(); q.Next()) {
        const int venda = q.FieldByName("ven_001").AsInteger();
        // The break is on ven_001, not on the number shown: an order without ven_029 shows its
        // ven_001, which may equal another order's ven_029.
        if (venda != venda_grupo) {
            venda_grupo = venda;
            grupo = new QTreeWidgetItem(gridItens);
            // Spanning and expanding act on the view, so the item must already belong to the tree,
            // as its constructor argument ensures.
            grupo->setFirstColumnSpanned(true);
            grupo->setText(0, Q(q.FieldByName("nro_venda").AsString() + " Data: " +
                                FormatDateTime("dd/mm/yyyy", q.FieldByName("dat_001_1").AsDateTime()) +
                                " Total venda: R$ " + Dinheiro(q.FieldByName("total_venda").AsFloat())));
            grupo->setExpanded(true);
        }
        auto* linha = new QTreeWidgetItem(grupo);
        // Setting a state is what makes the tick box appear; group rows get none and so cannot be
        // ticked.
        linha->setCheckState(0, Qt::Unchecked);
        linha->setData(0, rlVenda, venda);
        linha->setData(0, rlItem, q.FieldByName("ite_001").AsInteger());
        linha->setData(0, rlFracionado, q.FieldByName("item_fracionado").AsInteger());
        linha->setData(0, rlOpcional, q.FieldByName("possui_opcional").AsBoolean());
        const std::vector<std::string> colunas{q.FieldByName("mat_003").AsString(),
                                               q.FieldByName("tamanho").AsString(),
                                               FormatFloat("0.000", q.FieldByName("ite_002").AsFloat()),
                                               Dinheiro(q.FieldByName("ite_003").AsFloat()),
                                               Dinheiro(q.FieldByName("acrescimo").AsFloat()),
                                               Dinheiro(q.FieldByName("desconto").AsFloat()),
                                               Dinheiro(q.FieldByName("valor_desconto").AsFloat()),
                                               Dinheiro(q.FieldByName("ite_005").AsFloat()),
                                               q.FieldByName("ite_006").AsString()};
        // Column 0 holds the tick box, so text c goes to column c + 1: the nine texts fill columns
        // 1 to 9, in the order of the header labels.
        for (size_t c = 0; c < colunas.size(); ++c) linha->setText(int(c) + 1, Q(colunas[c]));
    }
}

// Both ids are compared because line numbers can repeat from one order to the next. False means
// that the line is not in the tree.
bool TfrmControleDeliveryVendaAnterior::Marca(int id_venda, int item_venda, bool marcado) {
    for (int g = 0; g < gridItens->topLevelItemCount(); ++g) {
        QTreeWidgetItem* grupo = gridItens->topLevelItem(g);
        for (int i = 0; i < grupo->childCount(); ++i) {
            QTreeWidgetItem* l = grupo->child(i);
            if (l->data(0, rlVenda).toInt() == id_venda && l->data(0, rlItem).toInt() == item_venda) {
                l->setCheckState(0, marcado ? Qt::Checked : Qt::Unchecked);
                return true;
            }
        }
    }
    return false;
}

void TfrmControleDeliveryVendaAnterior::SelecionaRegistros() {
    // Emptied first, so that a second click on "Confirma" does not add the same lines twice.
    ItensSelecionados.clear();
    ItensSelecionadosFracionados.clear();
    for (int g = 0; g < gridItens->topLevelItemCount(); ++g) {
        QTreeWidgetItem* grupo = gridItens->topLevelItem(g);
        for (int i = 0; i < grupo->childCount(); ++i) {
            QTreeWidgetItem* l = grupo->child(i);
            if (l->checkState(0) != Qt::Checked) continue;
            ItemVenda item{l->data(0, rlVenda).toInt(), l->data(0, rlItem).toInt(), l->data(0, rlFracionado).toInt(),
                           l->data(0, rlOpcional).toBool()};
            (item.item_fracionado > 0 ? ItensSelecionadosFracionados : ItensSelecionados).push_back(item);
        }
    }
}

bool TfrmControleDeliveryVendaAnterior::btConfirmaClick() {
    SelecionaRegistros();
    if (ItensSelecionados.empty() && ItensSelecionadosFracionados.empty()) {
        MessageBox("Nenhum item selecionado!", "Atenção", DialogIcon::Information);
        return false;
    }
    // Set before accept(), so that whatever runs on the dialog's closing already sees the result.
    Tag = 1;
    accept();
    return true;
}

}  // namespace vantre
