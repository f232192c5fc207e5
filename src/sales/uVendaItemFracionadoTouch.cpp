/*
 * Builds a sale line out of several products on a touch screen, picked from a category or searched
 * by code. Both ways go through AbreProdutos, which fills the product grid; ProdutoClick then
 * loads the options, settles size and price and leaves the result in produto_, and
 * btAdicionarClick hands it to AdicionaParte. FechaProdutos clears list, options and memo between
 * parts, while tamanho stays for the whole item. Category and product buttons are addressed by
 * record position, but option buttons go through opcionais_visiveis_ because a type filter may
 * hide some.
 */
#include "sales/uVendaItemFracionadoTouch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "sales/CategoriasTouch.h"
#include "sales/TamanhoVenda.h"
#include "sales/TecladoVenda.h"
#include "sales/uVendaComplementoTouch.h"
#include "sales/uVendaSelecaoPreco.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "ui/DAZaEnterTab.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"
#include "ui/GradeBotoes.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }

// The button takes no focus, so touching it leaves the cursor in the field being typed. The
// caption is read as UTF-8, which the arrows and accented texts need.
QPushButton* BotaoTouch(const char* nome, const char* texto, QWidget* pai) {
    auto* b = new QPushButton(QString::fromUtf8(texto), pai);
    b->setObjectName(nome);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(44);
    return b;
}

}  // namespace

// MostraOpcionais and SomaOpcionais read cdsOpcional by position (2 valor, 3 tipo, 4
// descricao_valor, 5 flag_selecionado), so the field order given here must be kept.
TfrmVendaItemFracionadoTouch::TfrmVendaItemFracionadoTouch(QWidget* sender, bool b_item_maior_valor_,
                                                           bool b_70pc_categoria_diferente_)
    : TfrmVendaItemFracionadoBase(sender, b_item_maior_valor_, b_70pc_categoria_diferente_),
      cdsOpcional({{"id_opcional", TFieldType::Integer},
                   {"descricao", TFieldType::String, 100},
                   {"valor", TFieldType::Float},
                   {"tipo", TFieldType::Integer},
                   {"descricao_valor", TFieldType::String},
                   {"flag_selecionado", TFieldType::Boolean}}) {
    setObjectName("frmVendaItemFracionadoTouch");
    setWindowTitle("Inserir Item Fracionado");
    // The sale kind of the screen underneath (its happy hour), a table's when it says none.
    if (sender && !sender->window()->property("tipo_venda").toString().isEmpty())
        tipo_venda = sender->window()->property("tipo_venda").toString().toStdString();
    // The same setting that the add-on dialog reads, so both screens either split the options by
    // type or show them together.
    bTrabalharTipoOpcionais = LerLogicoXML("ckTrabalharTipoOpcionais", ArquivoConfiguracao(), false);

    auto* raiz = new QVBoxLayout(pnPrincipal);
    auto* busca = new QHBoxLayout;
    edCodProduto = new QLineEdit(pnPrincipal);
    edCodProduto->setObjectName("edCodProduto");
    edCodProduto->setMinimumHeight(40);
    btBuscar = BotaoTouch("btBuscar", "Buscar", pnPrincipal);
    btLimpar = BotaoTouch("btLimpar", "Limpar", pnPrincipal);
    lbDescricaoProduto = new QLabel(pnPrincipal);
    lbDescricaoProduto->setObjectName("lbDescricaoProduto");
    busca->addWidget(new QLabel(QString::fromUtf8("Código"), pnPrincipal));
    busca->addWidget(edCodProduto, 1);
    busca->addWidget(btBuscar);
    busca->addWidget(btLimpar);
    busca->addWidget(lbDescricaoProduto, 2);
    raiz->addLayout(busca);

    auto* meio = new QHBoxLayout;
    auto* categorias = new QVBoxLayout;
    btCategoriaAnterior = BotaoTouch("btCategoriaAnterior", "▲", pnPrincipal);
    grdCategorias = new TGradeBotoes(7, 1, false, pnPrincipal);
    grdCategorias->setObjectName("grdCategorias");
    grdCategorias->setMinimumWidth(130);
    btCategoriaProxima = BotaoTouch("btCategoriaProxima", "▼", pnPrincipal);
    categorias->addWidget(btCategoriaAnterior);
    categorias->addWidget(grdCategorias, 1);
    categorias->addWidget(btCategoriaProxima);
    meio->addLayout(categorias);
    auto* produtos = new QVBoxLayout;
    grdProdutos = new TGradeBotoes(6, 2, true, pnPrincipal);
    grdProdutos->setObjectName("grdProdutos");
    grdProdutos->setMinimumWidth(340);
    auto* paginas = new QHBoxLayout;
    btProdutoAnterior = BotaoTouch("btProdutoAnterior", "◀", pnPrincipal);
    btProdutoProximo = BotaoTouch("btProdutoProximo", "▶", pnPrincipal);
    paginas->addWidget(btProdutoAnterior);
    paginas->addWidget(btProdutoProximo);
    produtos->addWidget(grdProdutos, 1);
    produtos->addLayout(paginas);
    meio->addLayout(produtos, 2);
    auto* direita = new QVBoxLayout;
    direita->addWidget(cxGrid1, 1);
    lbComplementos = new QLabel(pnPrincipal);
    lbComplementos->setObjectName("lbComplementos");
    lbValorItem = new QLabel(pnPrincipal);
    lbValorItem->setObjectName("lbValorItem");
    direita->addWidget(lbComplementos);
    direita->addWidget(lbValorItem);
    auto* tipos = new QHBoxLayout;
    // Captions and types come from the add-on dialog's table, which keeps the buttons alike on
    // both screens.
    for (const TipoOpcional& t : kTiposOpcional) {
        QPushButton* b = BotaoTouch("btTipo", t.legenda, pnPrincipal);
        const int tipo = t.tipo;
        connect(b, &QPushButton::clicked, this, [this, tipo] { FiltraTipo(tipo); });
        tipos->addWidget(b);
        btTipos.push_back(b);
    }
    direita->addLayout(tipos);
    grdOpcionais = new TGradeBotoes(3, 4, false, pnPrincipal);
    grdOpcionais->setObjectName("grdOpcionais");
    direita->addWidget(grdOpcionais, 1);
    direita->addWidget(new QLabel(QString::fromUtf8("Observações do item:"), pnPrincipal));
    mmObservacao = new QPlainTextEdit(pnPrincipal);
    mmObservacao->setObjectName("mmObservacao");
    mmObservacao->setFixedHeight(54);
    direita->addWidget(mmObservacao);
    btAdicionar = BotaoTouch("btAdicionar", "Adicionar Produto", pnPrincipal);
    direita->addWidget(btAdicionar);
    meio->addLayout(direita, 3);
    raiz->addLayout(meio, 1);
    tecladoTouch = new TTouchKeyboard(TecladoLetrasVenda(true, true), pnPrincipal);
    tecladoTouch->setFixedHeight(190);
    raiz->addWidget(tecladoTouch);

    // 1. The categories; no part, no size.
    AbreCategoriasTouch(qrCategoria);
    // CategoriaClick uses the touched position as a record number of qrCategoria, so the buttons
    // have to keep the query's order.
    grdCategorias->SetItems(BotoesCategorias(qrCategoria));
    tamanho.clear();
    tamanho_desc.clear();
    flag_rateio = false;
    // Called once lbComplementos and lbValorItem exist, the two labels that MostraValorItem writes
    // to.
    rateiaValores();

    connect(grdCategorias, &TGradeBotoes::Tocado, this, [this](int i) { RunGuarded([this, i] { CategoriaClick(i); }); });
    connect(btCategoriaAnterior, &QPushButton::clicked, this, [this] { grdCategorias->Move(-10); });
    connect(btCategoriaProxima, &QPushButton::clicked, this, [this] { grdCategorias->Move(10); });
    connect(grdProdutos, &TGradeBotoes::Tocado, this, [this](int i) { RunGuarded([this, i] { ProdutoClick(i); }); });
    // The step is one full page, worked out at the moment of the touch, so it follows the current
    // layout: 12 products with two columns, 18 with three.
    connect(btProdutoAnterior, &QPushButton::clicked, this, [this] { grdProdutos->Move(-grdProdutos->Linhas() * grdProdutos->Colunas()); });
    connect(btProdutoProximo, &QPushButton::clicked, this, [this] { grdProdutos->Move(grdProdutos->Linhas() * grdProdutos->Colunas()); });
    connect(grdOpcionais, &TGradeBotoes::Tocado, this, [this](int i) { RunGuarded([this, i] { OpcionalClick(i); }); });
    connect(btBuscar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscarClick(); }); });
    connect(btLimpar, &QPushButton::clicked, this, [this] { btLimparClick(); });
    connect(btAdicionar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAdicionarClick(); }); });
    connect(mmObservacao, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText fires this handler again; the inner pass finds 100 characters and does not
        // cut any more.
        if (mmObservacao->toPlainText().size() > 100) mmObservacao->setPlainText(mmObservacao->toPlainText().left(100));
        // The text goes straight into the prepared product, from where btAdicionarClick takes it.
        // Text typed while no product is prepared is not kept for the next one.
        if (produto_.aberto) produto_.observacao = mmObservacao->toPlainText().toStdString();
    });
    // The key's name is ignored: whichever custom key arrives, the reaction is the same.
    connect(tecladoTouch, &TTouchKeyboard::CustomKeyPressed, this, [](const QString&) { LimpaCampoComFoco(); });
    DAZaEnterTab1->SetIgnored({"mmObservacao"});
    // Enter in the code field starts the search, from the main keyboard (Key_Return) or the
    // numeric pad (Key_Enter). In other fields, and for other keys, the function returns false and
    // leaves the key alone.
    DAZaEnterTab1->SetKeyPreview([this](QWidget* foco, QKeyEvent* e) {
        if (foco != edCodProduto || (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)) return false;
        RunGuarded([this] { btBuscarClick(); });
        return true;
    });
    resize(1200, 700);
}

TfrmVendaItemFracionadoTouch::~TfrmVendaItemFracionadoTouch() = default;

void TfrmVendaItemFracionadoTouch::showEvent(QShowEvent* event) {
    TfrmVendaItemFracionadoBase::showEvent(event);
    // 2. The type buttons, with the option grid kept low under them, or every option at once.
    for (QPushButton* b : btTipos) b->setVisible(bTrabalharTipoOpcionais);
    // setFixedHeight sets the minimum and the maximum height at once, while QWIDGETSIZE_MAX is
    // Qt's value for no upper limit.
    if (bTrabalharTipoOpcionais)
        grdOpcionais->setFixedHeight(100);
    else
        grdOpcionais->setMaximumHeight(QWIDGETSIZE_MAX);
    FocaCodigo();
}

void TfrmVendaItemFracionadoTouch::resizeEvent(QResizeEvent* event) {
    TfrmVendaItemFracionadoBase::resizeEvent(event);
    // 3. Three product columns on a wide window, else two.
    grdProdutos->SetLayout(6, width() > 1030 ? 3 : 2);
}

void TfrmVendaItemFracionadoTouch::FocaCodigo() { edCodProduto->setFocus(); }

// ---------------------------------------------------------------- finding a product

void TfrmVendaItemFracionadoTouch::AbreProdutos(const std::string& filtro, const VariantArray& parametros) {
    // The company goes first because :emp is the first placeholder of the statement; the filter is
    // appended after it, so its values follow in the same order. Callers put just the condition in
    // filtro and pass the value in parametros.
    VariantArray p{ProjetoAtual().iEmp};
    p.insert(p.end(), parametros.begin(), parametros.end());
    // A null price becomes 0 here. Unless the size or the price list supplies another value,
    // btAdicionarClick then refuses the product.
    AbreSQL(qrBuscaItem,
            "select m.mat_001 as id_material, m.mat_003 as descricao, m.mat_003 as descricao_old,"
            " d.tamanho_p as descricao_p, d.tamanho_m as descricao_m, d.tamanho_g as descricao_g,"
            " d.tamanho_gg as descricao_gg, d.tamanho_extra as descricao_extra, u.uni_003 as unidade, coalesce(" +
                SqlPrecoTamanhoPadrao("m") +
                ", 0) as valor_unit, m.mat_008 as valor_unit_old, m.mat_004 as cod_ref, 1.00 as quantidade,"
                " coalesce(m.mat_021, 0) as cod_impressora, m.tamanho_padrao, m.b_venda_tamanho, m.valor_tam_p,"
                " m.valor_tam_m, m.valor_tam_g, m.valor_tam_gg, m.valor_tam_extra, m.b_peso_balanca,"
                " m.cat_001 as id_categoria, m.b_exige_alterar_preco_venda, m.b_exige_70pc_valor_unit,"
                " m.arquivo_img"
                " from materiais m left join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001"
                " left join desc_tamanho_material d on d.id_empresa = m.emp_001"
                " where m.emp_001 = :emp and m.sit_001 = 4" +
                filtro + " order by m.mat_003",
            p);
    // The prepared product belonged to the old list, so it is dropped before the new one is shown.
    produto_ = {};
    grdProdutos->SetItems(BotoesProdutos(qrBuscaItem));
    // The list's first product is touched as it opens.
    if (isVisible() && !qrBuscaItem.IsEmpty()) ProdutoClick(0);
}

// produto_ is reset before the memo is cleared, so the memo's handler finds no open product to
// write to. The size and the parts already added are left alone, and so is the code field, which
// btAdicionarClick clears itself.
void TfrmVendaItemFracionadoTouch::FechaProdutos() {
    qrBuscaItem.Close();
    produto_ = {};
    grdProdutos->SetItems({});
    cdsOpcional.EmptyDataSet();
    MostraOpcionais();
    lbDescricaoProduto->clear();
    mmObservacao->clear();
}

void TfrmVendaItemFracionadoTouch::CategoriaClick(int indice) {
    if (indice < 0 || indice >= qrCategoria.RecordCount()) return;
    qrCategoria.SetRecNo(indice);
    // The list now comes from the category, so a code left over from an earlier search would not
    // match what is shown.
    edCodProduto->clear();
    AbreProdutos(" and m.cat_001 = :id_categoria", {qrCategoria.FieldByName("id_categoria").AsInteger()});
}

// Without a wildcard LIKE compares the whole code, but one typed by the operator does work: "12%"
// lists the codes that begin with 12.
void TfrmVendaItemFracionadoTouch::btBuscarClick() {
    // The typed text as it stands (no wildcard added).
    AbreProdutos(" and m.mat_004 like :cod_ref", {edCodProduto->text().toStdString()});
    if (qrBuscaItem.IsEmpty()) {
        Atencao("Produto não encontrado!");
        FocaCodigo();
        return;
    }
    // AbreProdutos prepares the first product just when the window is visible. This covers the
    // other case and avoids loading the same product twice.
    if (!produto_.aberto) ProdutoClick(0);
}

void TfrmVendaItemFracionadoTouch::btLimparClick() { edCodProduto->clear(); }

// Prepares the touched product in a fixed order: options, size, price, then produto_. The price
// step comes after the size because it starts from the size's price. A position outside the list,
// or a closed query, is ignored.
void TfrmVendaItemFracionadoTouch::ProdutoClick(int indice) {
    if (!qrBuscaItem.Active() || indice < 0 || indice >= qrBuscaItem.RecordCount()) return;
    qrBuscaItem.SetRecNo(indice);
    auto f = [this](const std::string& n) { return qrBuscaItem.FieldByName(n); };
    const int id_material = f("id_material").AsInteger();
    // 1. Its options.
    TQuery q;
    AbreSQL(q,
            "select o.id_opcional, o.descricao, o.valor, o.tipo from materiais_opcional mo join opcional o on"
            " mo.id_opcional = o.id_opcional and mo.id_empresa = o.id_empresa where mo.id_material = :id_material"
            " and mo.id_empresa = :id_empresa and o.id_situacao = 4 order by o.tipo, o.descricao",
            {id_material, ProjetoAtual().iEmp});
    // The options of the previous product go away together with their marks; the new ones all
    // start unmarked.
    cdsOpcional.EmptyDataSet();
    for (q.First(); !q.Eof(); q.Next()) {
        cdsOpcional.Append();
        cdsOpcional.SetValue("id_opcional", q.FieldByName("id_opcional").AsInteger());
        cdsOpcional.SetValue("descricao", q.FieldByName("descricao").AsString());
        cdsOpcional.SetValue("valor", q.FieldByName("valor").AsFloat());
        cdsOpcional.SetValue("tipo", q.FieldByName("tipo").AsInteger());
        // The button caption is put together once, name and price in parentheses, so that changing
        // the filter later needs no formatting.
        cdsOpcional.SetValue("descricao_valor", q.FieldByName("descricao").AsString() + " (" +
                                                    FormatFloat("0.00", q.FieldByName("valor").AsFloat()) + ")");
        cdsOpcional.SetValue("flag_selecionado", false);
    }
    // Each product starts again on the first type, or on -1 for all options when types are not in
    // use.
    filtro_tipo_ = bTrabalharTipoOpcionais ? 1 : -1;
    MostraOpcionais();
    // 2.
    Produto p;
    // Filled in a local copy, so leaving early for lack of a size does not expose a half-prepared
    // product.
    p.aberto = true;
    p.id_material = id_material;
    p.descricao = f("descricao").AsString();
    p.cod_ref = f("cod_ref").AsString();
    p.valor_unit = f("valor_unit").AsFloat();
    p.cod_impressora = f("cod_impressora").AsInteger();
    p.id_categoria = f("id_categoria").AsInteger();
    // 3. The item's size: asked until the first part is added, then kept for every part.
    if (f("b_venda_tamanho").AsBoolean()) {
        // Until a part exists the question comes back with each sized product touched, so the size
        // can still be changed. Once the first part is in, say with size M, later products take M
        // without asking. Cancelling the dialog when a size is already set keeps that size.
        if (tamanho.empty() || cdsItens.IsEmpty()) {
            TfrmVendaSelecaoTamanho sel(this, id_material);
            ExibeModal(sel, "TfrmVendaSelecaoTamanho");
            if (sel.Tag == 1) tamanho = sel.tamanho;
        }
        // Cancelled with no earlier size: there is no price to work with, so the whole list closes
        // and the operator starts again.
        if (tamanho.empty()) {
            FechaProdutos();
            FocaCodigo();
            return;
        }
        const std::string sufixo = SufixoTamanho(tamanho);
        // The suffix names the columns to read: "m" takes descricao_m and valor_tam_m. For a code
        // without a suffix the price from the list query stays.
        if (!sufixo.empty()) {
            tamanho_desc = f("descricao_" + sufixo).AsString();
            p.valor_unit = f("valor_tam_" + sufixo).AsFloat();
        } else {
            p.descricao = f("descricao_old").AsString();
        }
    }
    // 4. The happy hour of the sale's kind, else the price list.
    PrecoVendaProduto(this, tipo_venda, id_material, bUtilizaSelecaoPrecos, p.valor_unit);
    // From here on btAdicionarClick accepts the product and the memo's handler writes to it.
    produto_ = p;
    lbDescricaoProduto->setText(QString::fromStdString(p.descricao + "  R$ " + FormatFloat("#,##0.00", p.valor_unit)));
    // Cleared after produto_ is replaced, so an observation typed for the previous product does
    // not pass to this one.
    mmObservacao->clear();
    // The options were replaced above, so the amount that MostraValorItem adds for them has
    // changed as well.
    rateiaValores();
}

// ---------------------------------------------------------------- options

void TfrmVendaItemFracionadoTouch::FiltraTipo(int tipo) {
    // Changes just what the grid shows; the marks live in cdsOpcional and are still there when the
    // operator comes back to a type.
    filtro_tipo_ = tipo;
    MostraOpcionais();
}

// Rebuilds the grid and opcionais_visiveis_ side by side, so a button's position leads back to its
// record. With types 1, 2, 2 and filter 2 the list is {1, 2}, and touching the first button marks
// record 1. The marks are restored from flag_selecionado.
void TfrmVendaItemFracionadoTouch::MostraOpcionais() {
    opcionais_visiveis_.clear();
    std::vector<TGradeBotoes::Item> itens;
    for (int r = 0; r < cdsOpcional.RecordCount(); ++r) {
        const auto& l = cdsOpcional.Row(r);
        if (filtro_tipo_ >= 0 && l[3].AsInteger() != filtro_tipo_) continue;
        opcionais_visiveis_.push_back(r);
        TGradeBotoes::Item item{QString::fromStdString(l[4].AsString()), {}};
        item.marcado = l[5].AsBoolean();
        itens.push_back(item);
    }
    grdOpcionais->SetItems(std::move(itens));
}

// Each touch reverses the mark, first in the dataset and then on that one button, so the grid does
// not have to be rebuilt.
void TfrmVendaItemFracionadoTouch::OpcionalClick(int indice) {
    if (indice < 0 || indice >= int(opcionais_visiveis_.size())) return;
    cdsOpcional.SetRecNo(opcionais_visiveis_[size_t(indice)]);
    const bool marcado = !cdsOpcional.FieldByName("flag_selecionado").AsBoolean();
    cdsOpcional.SetValue("flag_selecionado", marcado);
    grdOpcionais->SetMarcado(indice, marcado);
    rateiaValores();
}

// Adds the prices of the marked rows: with 2.00 and 3.50 marked and 4.00 unmarked the result is
// 5.50. With no options loaded it is 0.
double TfrmVendaItemFracionadoTouch::SomaOpcionais() const {
    // Every marked option, whatever type the list shows.
    double soma = 0;
    for (int r = 0; r < cdsOpcional.RecordCount(); ++r)
        if (cdsOpcional.Row(r)[5].AsBoolean()) soma += cdsOpcional.Row(r)[2].AsFloat();
    return soma;
}

// ---------------------------------------------------------------- the parts

void TfrmVendaItemFracionadoTouch::btAdicionarClick() {
    // With no list open there is nothing to add, so the method goes straight on to the clearing
    // and the choice of focus.
    if (qrBuscaItem.Active()) {
        // 1.
        if (qrBuscaItem.IsEmpty() || !produto_.aberto) {
            // A list can be open without a prepared product, for instance when it was filled
            // before the window became visible.
            Atencao("Não foi informado nenhum item a adicionar!");
            FocaCodigo();
            return;
        }
        // 2.
        if (!(produto_.valor_unit > 0) || produto_.valor_unit > 99999999) {
            // The product list stays open after this message, so another product can be touched
            // right away.
            Atencao("Valor unitário inválido!");
            return;
        }
        // 3. to 6.
        if (!AdicionaParte(produto_.id_material, produto_.descricao, produto_.cod_ref, produto_.valor_unit,
                           produto_.cod_impressora, produto_.id_categoria, produto_.observacao))
            return;
        // Reached when the part was accepted. After a refusal the method has already returned,
        // with product, marks and observation still in place.
        edCodProduto->clear();
    }
    // The product list and its options close; the next part starts from a category or a code.
    FechaProdutos();
    // Comes after FechaProdutos because the closed list no longer adds anything to SomaOpcionais.
    rateiaValores();
    // Up to three parts the cursor goes back to the code for the next one; with four it moves to
    // "Confirmar".
    if (cdsItens.RecordCount() >= 4)
        btConfirmar->setFocus();
    else
        FocaCodigo();
}

// valor_item does not include the options; they are added here for display and valor_item itself
// stays unchanged. With 40.00 for the item and 5.50 in marked options the labels show 5.50 and
// 45.50.
void TfrmVendaItemFracionadoTouch::MostraValorItem() {
    const double opcionais = SomaOpcionais();
    lbComplementos->setText(QString::fromStdString("Complementos: R$ " + FormatFloat("0.00", opcionais)));
    lbValorItem->setText(QString::fromStdString("Valor total do item: R$ " + FormatFloat("0.00", valor_item + opcionais)));
}

}  // namespace vantre
