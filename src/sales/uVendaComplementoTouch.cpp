/*
 * Lets the operator pick add-ons for one product and keeps the choice in a dataset for the caller.
 * The constructor copies the caller's list, while the product's options are queried when the
 * dialog is shown, since iProduto is set after construction. A touched button leads through
 * visiveis_ to an entry of opcionais_, and from there to a new row of cdsOpcionaisSelecionados.
 * Adding and deleting both end in MostraSelecionados, which sorts, redraws and totals the list.
 */
#include "sales/uVendaComplementoTouch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/uUtilitarios.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"
#include "ui/GradeBotoes.h"

namespace vantre {

// The position here is the button order; the number is compared with the option's tipo. Because 0
// is a real type ("Geral"), "no filter" has to be a negative value.
const TipoOpcional kTiposOpcional[6] = {{"Massas", 1},           {"Recheios", 2}, {"Comple-mentos", 3},
                                        {"Molhos", 4},           {"Coberturas", 5}, {"Geral", 0}};

// The field order matters: the total reads column 2 and the sort reads columns 3 and 1 by
// position, so moving a field means changing those places too.
TfrmVendaComplementoTouch::TfrmVendaComplementoTouch(QWidget* owner, TDataSet& opcoes)
    : TfrmModelo(owner),
      cdsOpcionaisSelecionados({{"id_opcional", TFieldType::Integer},
                                {"descricao", TFieldType::String, 100},
                                {"valor", TFieldType::Float},
                                {"tipo", TFieldType::Integer}}) {
    setObjectName("frmVendaComplementoTouch");
    setWindowTitle("Opcionais");
    bTrabalharTipoOpcionais = LerLogicoXML("ckTrabalharTipoOpcionais", ArquivoConfiguracao(), false);
    auto* h = new QHBoxLayout(pnPrincipal);
    auto* esquerda = new QVBoxLayout;
    auto* tipos = new QHBoxLayout;
    for (const TipoOpcional& t : kTiposOpcional) {
        auto* b = new QPushButton(QString::fromUtf8(t.legenda), pnPrincipal);
        b->setObjectName("btTipo");
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(44);
        // Copied by value because the lambda runs long after the loop has ended.
        const int tipo = t.tipo;
        connect(b, &QPushButton::clicked, this, [this, tipo] { FiltraTipo(tipo); });
        tipos->addWidget(b);
        btTipos.push_back(b);
    }
    esquerda->addLayout(tipos);
    grdOpcionais = new TGradeBotoes(5, 4, false, pnPrincipal);
    grdOpcionais->setObjectName("grdOpcionais");
    grdOpcionais->setMinimumSize(520, 360);
    esquerda->addWidget(grdOpcionais, 1);
    btAdicionar = new QPushButton("Adicionar Complemento", pnPrincipal);
    btAdicionar->setObjectName("btAdicionar");
    btAdicionar->setMinimumHeight(48);
    esquerda->addWidget(btAdicionar);
    h->addLayout(esquerda, 3);
    auto* direita = new QVBoxLayout;
    direita->addWidget(new QLabel("COMPLEMENTOS ADICIONADOS", pnPrincipal));
    grdSelecionados = new TDataGrid(pnPrincipal);
    grdSelecionados->setObjectName("grdSelecionados");
    grdSelecionados->SetDataSet(cdsOpcionaisSelecionados);
    grdSelecionados->SetColumns({{"descricao", "Complemento", 180, {}, {}},
                                 {"valor", "Valor", 70, {}, "#,##0.00"},
                                 {"excluir", " ", 40, {}, {}}});
    direita->addWidget(grdSelecionados, 1);
    lbTotal = new QLabel(pnPrincipal);
    lbTotal->setObjectName("lbTotal");
    direita->addWidget(lbTotal);
    h->addLayout(direita, 2);
    btConfirmar = AdicionaBotao("btConfirmar", "Confirmar");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    // 1. The caller's list.
    CopiaDataSet(opcoes, cdsOpcionaisSelecionados);
    // Sorts the copied rows too, so the list may open in another order than the caller's.
    MostraSelecionados();
    connect(btAdicionar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAdicionarClick(); }); });
    connect(btConfirmar, &QPushButton::clicked, this, [this] { btConfirmarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    resize(900, 560);
}

// Each chosen option counts once, as a row has no quantity: 2.50 and 4.00 give 6.50, and an empty
// list gives 0.
double TfrmVendaComplementoTouch::total_opcionais() const {
    double total = 0;
    for (int r = 0; r < cdsOpcionaisSelecionados.RecordCount(); ++r)
        total += cdsOpcionaisSelecionados.Row(r)[2].AsFloat();
    return total;
}

void TfrmVendaComplementoTouch::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    // Runs on each showing, which reloads the offered options and resets the filter but leaves the
    // chosen list as it is.
    RunGuarded([this] { CarregaOpcionais(); });
}

void TfrmVendaComplementoTouch::CarregaOpcionais() {
    // 2.
    TQuery q;
    AbreSQL(q,
            "select o.id_opcional, o.descricao, o.valor, o.tipo from materiais_opcional mo join opcional o on"
            " mo.id_opcional=o.id_opcional and mo.id_empresa=o.id_empresa where mo.id_material = :id_material and"
            " mo.id_empresa = :id_empresa and o.id_situacao=4 order by o.descricao",
            {iProduto, ProjetoAtual().iEmp});
    opcionais_.clear();
    for (q.First(); !q.Eof(); q.Next())
        opcionais_.push_back({q.FieldByName("id_opcional").AsInteger(), q.FieldByName("descricao").AsString(),
                              q.FieldByName("valor").AsFloat(), q.FieldByName("tipo").AsInteger()});
    for (QPushButton* b : btTipos) b->setVisible(bTrabalharTipoOpcionais);
    // With types in use the list opens on type 1, the first button; otherwise the type buttons are
    // hidden and -1 lets all options through.
    FiltraTipo(bTrabalharTipoOpcionais ? 1 : -1);
}

// Rebuilds the grid and visiveis_ together, since the nth button stands for the nth entry of
// visiveis_. With options of types 1, 2, 1 and filter 1, visiveis_ becomes {0, 2}, so the second
// button means opcionais_[2].
void TfrmVendaComplementoTouch::FiltraTipo(int tipo) {
    visiveis_.clear();
    std::vector<TGradeBotoes::Item> itens;
    for (size_t i = 0; i < opcionais_.size(); ++i) {
        if (tipo >= 0 && opcionais_[i].tipo != tipo) continue;
        visiveis_.push_back(int(i));
        itens.push_back({QString::fromStdString(opcionais_[i].descricao + "\nR$ " +
                                                FormatFloat("#,##0.00", opcionais_[i].valor)),
                         {}});
    }
    grdOpcionais->SetItems(std::move(itens));
}

void TfrmVendaComplementoTouch::btAdicionarClick() {
    // 3.
    const int atual = grdOpcionais->Current();
    if (atual < 0) return;
    const Opcional& o = opcionais_[size_t(visiveis_[size_t(atual)])];
    // The id is the key of the chosen list: an option already there, including one from the
    // caller's list, is refused instead of doubled.
    if (cdsOpcionaisSelecionados.Locate("id_opcional", o.id_opcional)) {
        MessageBox("Opcional já adicionado!", "Atenção", DialogIcon::Information);
        return;
    }
    cdsOpcionaisSelecionados.Append();
    cdsOpcionaisSelecionados.SetValue("id_opcional", o.id_opcional);
    cdsOpcionaisSelecionados.SetValue("descricao", o.descricao);
    cdsOpcionaisSelecionados.SetValue("valor", o.valor);
    cdsOpcionaisSelecionados.SetValue("tipo", o.tipo);
    MostraSelecionados();
}

// The row number from the grid can serve as a record number because MostraSelecionados writes the
// sorted order back into the dataset.
void TfrmVendaComplementoTouch::ExcluiSelecionado(int linha) {
    if (linha < 0 || linha >= cdsOpcionaisSelecionados.RecordCount()) return;
    cdsOpcionaisSelecionados.SetRecNo(linha);
    cdsOpcionaisSelecionados.Delete();
    MostraSelecionados();
}

void TfrmVendaComplementoTouch::MostraSelecionados() {
    // By type and description.
    std::vector<std::vector<Variant>> linhas;
    for (int r = 0; r < cdsOpcionaisSelecionados.RecordCount(); ++r) linhas.push_back(cdsOpcionaisSelecionados.Row(r));
    // Type comes first, then description, so "Geral" (0) is listed before "Massas" (1) although
    // its button is the last one.
    std::stable_sort(linhas.begin(), linhas.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a[3].AsInteger(), a[1].AsString()) < std::make_pair(b[3].AsInteger(), b[1].AsString());
    });
    // The rows were copied into linhas beforehand, so emptying the dataset loses nothing; they go
    // back field by field in sorted order.
    cdsOpcionaisSelecionados.EmptyDataSet();
    for (const auto& l : linhas) {
        cdsOpcionaisSelecionados.Append();
        for (int i = 0; i < int(l.size()); ++i) cdsOpcionaisSelecionados.SetValue(i, l[size_t(i)]);
    }
    grdSelecionados->Model().Reload();
    grdSelecionados->SetRowButtons("excluir", "X", "btExcluir",
                                   [this](int linha) { RunGuarded([this, linha] { ExcluiSelecionado(linha); }); });
    lbTotal->setText(QString::fromStdString("Total: R$ " + FormatFloat("#,##0.00", total_opcionais())));
}

void TfrmVendaComplementoTouch::btConfirmarClick() {
    Tag = 1;
    done(1);
}

// The edits are not undone: cdsOpcionaisSelecionados still holds them, and Tag 0 is what tells the
// caller to ignore the list.
void TfrmVendaComplementoTouch::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
