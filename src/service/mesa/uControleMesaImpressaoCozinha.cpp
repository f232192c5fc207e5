/*
 * Loads the lines of one sale into `linhas`, shows them in a grid and keeps the operator's edits
 * in memory. Carrega runs once, from the constructor, and fills the vector; MostraLinhas redraws
 * the grid from it, so that grid row r is linhas[r]. Edits come back through itemChanged and the
 * printer combos to the Altera methods and MarcaImprimir, which change the struct and set
 * `alterada`. LinhasAlteradas hands over the flagged rows, and Tag tells the caller which button
 * closed the screen.
 */
#include "service/mesa/uControleMesaImpressaoCozinha.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Format.h"
#include "sales/TamanhoVenda.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// The position in this list is the value kept in ite_013: the combo index is stored as it stands,
// so picking "Cozinha" stores 2. Reordering the entries would change the meaning of stored values,
// and adding one also means widening the 0 to 5 checks in MostraLinhas and AlteraImpressora.
const char* const kPapeis[] = {"(NENHUMA)", "Balcão", "Cozinha", "Bar", "Salão", "Ambiente"};
// Grid columns from left to right; the header labels follow the same order. cColunas comes last so
// that its value is the number of columns.
enum Coluna { cItem, cProduto, cObservacao, cQuantidade, cQtdeImprimir, cImpressora, cMarca, cColunas };

}  // namespace

TfrmControleMesaImpressaoCozinha::TfrmControleMesaImpressaoCozinha(QWidget* owner, int id_venda_)
    : TfrmModelo(owner), id_venda(id_venda_) {
    setObjectName("frmControleMesaImpressaoCozinha");
    setWindowTitle(QString::fromUtf8("Controle Mesa - Impressão à Cozinha"));
    auto* v = new QVBoxLayout(pnPrincipal);
    grdItens = new QTableWidget(pnPrincipal);
    grdItens->setObjectName("grdItens");
    grdItens->setColumnCount(cColunas);
    grdItens->setHorizontalHeaderLabels({"Item", "Produto", QString::fromUtf8("Observações"), "Quantidade",
                                         "Qtde. a Imprimir", "Impressora", "Imprimir"});
    grdItens->verticalHeader()->hide();
    grdItens->horizontalHeader()->setSectionResizeMode(cProduto, QHeaderView::Stretch);
    grdItens->horizontalHeader()->setSectionResizeMode(cObservacao, QHeaderView::Stretch);
    v->addWidget(grdItens);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btSalvar = AdicionaBotao("btSalvar", "Salvar");
    connect(btSalvar, &QPushButton::clicked, this, [this] { btSalvarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // QTableWidget emits itemChanged for changes made by code too, so mostrando_ keeps the cells
    // written by MostraLinhas from being taken as edits and flagging every row as changed.
    connect(grdItens, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (mostrando_) return;
        const int r = item->row();
        RunGuarded([this, item, r] {
            if (item->column() == cObservacao) AlteraObservacao(r, item->text().toStdString());
            if (item->column() == cQtdeImprimir) {
                // Text that is not a number, or is zero or less, changes nothing in `linhas`;
                // redrawing puts the stored quantity back in the cell.
                double q = 0;
                if (TryStrToFloat(item->text().trimmed().toStdString(), q) && q > 0) AlteraQuantidadeImprimir(r, q);
                else MostraLinhas();
            }
            if (item->column() == cMarca) MarcaImprimir(r, item->checkState() == Qt::Checked);
        });
    });
    resize(900, 460);
    Carrega();
}

// A quantity to print that is null or 0 falls back to the quantity sold: a line of 3 with nothing
// stored offers 3. The tick is derived here as the opposite of ite_008, so a line marked 'S' there
// arrives with ite_011 'N'.
void TfrmControleMesaImpressaoCozinha::Carrega() {
    TQuery q;
    AbreSQL(q,
            "select row_number() over (order by i.ite_001) as ordem_item, i.ite_001 as nro_item, m.mat_003 ||"
            " case when i.b_venda_tamanho then ' (' || coalesce(" + SqlNomeTamanho("i.tamanho", "d") + ", '') || ')'"
            " else '' end as descricao_item, coalesce(i.ite_006, '') as observacao, i.ite_002 as qtdevenda,"
            " case when coalesce(i.quantidade_impressao, 0) = 0 then i.ite_002 else i.quantidade_impressao end as"
            " quantidade_impressao, i.ite_013, case when i.ite_008 = 'N' then 'S' else 'N' end as ite_011, i.ite_008"
            " from vendaitem i join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001"
            " left join desc_tamanho_material d on d.id_empresa = i.emp_001"
            " where i.emp_001 = :emp and i.ven_001 = :venda and i.sit_001 not in (0, 1, 2, 3) order by i.ite_001",
            {ProjetoAtual().iEmp, id_venda});
    linhas.clear();
    for (q.First(); !q.Eof(); q.Next()) {
        Linha l;
        l.ordem_item = q.FieldByName("ordem_item").AsInteger();
        l.nro_item = q.FieldByName("nro_item").AsInteger();
        l.descricao_item = q.FieldByName("descricao_item").AsString();
        l.observacao = q.FieldByName("observacao").AsString();
        l.qtdevenda = q.FieldByName("qtdevenda").AsFloat();
        l.quantidade_impressao = q.FieldByName("quantidade_impressao").AsFloat();
        l.ite_013 = q.FieldByName("ite_013").AsInteger();
        l.ite_011 = q.FieldByName("ite_011").AsString();
        l.ite_008 = q.FieldByName("ite_008").AsString();
        linhas.push_back(l);
    }
    MostraLinhas();
}

void TfrmControleMesaImpressaoCozinha::MostraLinhas() {
    mostrando_ = true;
    grdItens->setRowCount(int(linhas.size()));
    for (int r = 0; r < int(linhas.size()); ++r) {
        const Linha& l = linhas[size_t(r)];
        auto celula = [&](int c, const std::string& texto, bool editavel) {
            auto* item = new QTableWidgetItem(QString::fromStdString(texto));
            if (!editavel) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grdItens->setItem(r, c, item);
            return item;
        };
        celula(cItem, std::to_string(l.ordem_item), false);
        celula(cProduto, l.descricao_item, false);
        celula(cObservacao, l.observacao, true);
        celula(cQuantidade, FormatFloat("#,##0.000", l.qtdevenda), false);
        celula(cQtdeImprimir, FormatFloat("0.000", l.quantidade_impressao), true);
        QTableWidgetItem* marca = celula(cMarca, "", false);
        marca->setFlags((marca->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        marca->setCheckState(l.ite_011 == "S" ? Qt::Checked : Qt::Unchecked);
        // The combo of a row is created once and reused by later redraws, which only set its
        // index. Its slot captures the row number, which stays right because rows are neither
        // moved nor removed. It listens to `activated`, which Qt emits for the user's choice and
        // not for setCurrentIndex.
        auto* papel = qobject_cast<QComboBox*>(grdItens->cellWidget(r, cImpressora));
        if (!papel) {
            papel = new QComboBox(grdItens);
            for (const char* t : kPapeis) papel->addItem(QString::fromUtf8(t));
            connect(papel, qOverload<int>(&QComboBox::activated), this, [this, r](int i) { AlteraImpressora(r, i); });
            grdItens->setCellWidget(r, cImpressora, papel);
        }
        // A stored value outside 0 to 5 is shown as "(NENHUMA)", but the struct keeps it until the
        // operator picks a printer.
        papel->setCurrentIndex(l.ite_013 >= 0 && l.ite_013 <= 5 ? l.ite_013 : 0);
    }
    mostrando_ = false;
}

void TfrmControleMesaImpressaoCozinha::AlteraObservacao(int r, const std::string& texto) {
    Linha& l = linhas.at(size_t(r));
    l.observacao = texto.substr(0, 200);
    l.alterada = true;
}

void TfrmControleMesaImpressaoCozinha::AlteraQuantidadeImprimir(int r, double quantidade) {
    Linha& l = linhas.at(size_t(r));
    l.quantidade_impressao = quantidade;
    l.alterada = true;
    MostraLinhas();
}

void TfrmControleMesaImpressaoCozinha::AlteraImpressora(int r, int papel) {
    Linha& l = linhas.at(size_t(r));
    l.ite_013 = papel >= 0 && papel <= 5 ? papel : 0;
    l.alterada = true;
}

// Ticking also clears ite_008; unticking leaves it alone. A line loaded as printed (ite_011 "N",
// ite_008 "S") becomes "S" and "N" when ticked.
void TfrmControleMesaImpressaoCozinha::MarcaImprimir(int r, bool imprimir) {
    Linha& l = linhas.at(size_t(r));
    l.ite_011 = imprimir ? "S" : "N";
    // A line ticked again prints again.
    if (imprimir) l.ite_008 = "N";
    l.alterada = true;
    MostraLinhas();
}

// A row stays flagged once touched, even if the operator puts the old value back, so it is
// returned too.
std::vector<LinhaReenvio> TfrmControleMesaImpressaoCozinha::LinhasAlteradas() const {
    std::vector<LinhaReenvio> r;
    for (const Linha& l : linhas)
        if (l.alterada) r.push_back({l.nro_item, l.observacao, l.quantidade_impressao, l.ite_013, l.ite_011, l.ite_008});
    return r;
}

void TfrmControleMesaImpressaoCozinha::btSalvarClick() {
    Tag = 1;
    done(1);
}

// Closes with the code 2, unlike the 1 of "Salvar". The edits stay in `linhas`, so the caller has
// to look at Tag before using LinhasAlteradas.
void TfrmControleMesaImpressaoCozinha::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
