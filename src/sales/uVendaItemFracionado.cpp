/*
 * Finds products by typed code and adds them one at a time as parts of a single sale line.
 * BuscaProduto settles size and price and leaves the result in produto_; btInserirItemClick passes
 * it to AdicionaParte and clears it, so produto_.aberto links the two steps. The size chosen for
 * one part stays in tamanho and is applied to the later ones. The observation memo follows the
 * current grid row and is written back to cdsItens when it loses the focus.
 */
#include "sales/uVendaItemFracionado.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "sales/uVendaSelecao.h"
#include "sales/uVendaSelecaoPreco.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/venda/uPrecos.h"
#include "ui/DAZaEnterTab.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmVendaItemFracionado::TfrmVendaItemFracionado(QWidget* owner, bool habilita_valor_unitario, bool b_item_maior_valor_,
                                                 bool b_70pc_categoria_diferente_)
    : TfrmVendaItemFracionadoBase(owner, b_item_maior_valor_, b_70pc_categoria_diferente_) {
    setObjectName("frmVendaItemFracionado");
    setWindowTitle("Item fracionado");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* linha = new QHBoxLayout;
    edCodProduto = new QLineEdit(pnPrincipal);
    edCodProduto->setObjectName("edCodProduto");
    btBuscaProduto = new QPushButton("...", pnPrincipal);
    btBuscaProduto->setObjectName("btBuscaProduto");
    btBuscaProduto->setFocusPolicy(Qt::NoFocus);
    lbDescricaoProduto = new QLabel(pnPrincipal);
    lbDescricaoProduto->setObjectName("lbDescricaoProduto");
    edValor = new TMoneyEdit(pnPrincipal);
    edValor->setObjectName("edValor");
    // The enabled state is also the rule for which price counts: btInserirItemClick reads this
    // field when it is enabled and produto_.valor_unit when it is not.
    edValor->setEnabled(habilita_valor_unitario);
    btInserirItem = new QPushButton("Inserir item", pnPrincipal);
    btInserirItem->setObjectName("btInserirItem");
    linha->addWidget(new QLabel(QString::fromUtf8("Código"), pnPrincipal));
    linha->addWidget(edCodProduto);
    linha->addWidget(btBuscaProduto);
    linha->addWidget(lbDescricaoProduto, 1);
    linha->addWidget(new QLabel("Valor", pnPrincipal));
    linha->addWidget(edValor);
    linha->addWidget(btInserirItem);
    v->addLayout(linha);
    v->addWidget(cxGrid1, 1);
    v->addWidget(new QLabel(QString::fromUtf8("Observações do item:"), pnPrincipal));
    mmObservacao = new QPlainTextEdit(pnPrincipal);
    // Tab leaves the memo instead of being typed into it, and leaving is what stores the
    // observation.
    mmObservacao->setTabChangesFocus(true);
    mmObservacao->setObjectName("mmObservacao");
    mmObservacao->setFixedHeight(60);
    // The memo has no signal for gaining or losing the focus, so eventFilter supplies the enter
    // and exit steps.
    mmObservacao->installEventFilter(this);
    v->addWidget(mmObservacao);
    lbValorItem = new QLabel(pnPrincipal);
    lbValorItem->setObjectName("lbValorItem");
    v->addWidget(lbValorItem);
    flag_rateio = false;
    rateiaValores();

    connect(edCodProduto, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodProdutoExit(); }); });
    connect(btBuscaProduto, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscaProdutoClick(); }); });
    connect(btInserirItem, &QPushButton::clicked, this, [this] { RunGuarded([this] { btInserirItemClick(); }); });
    connect(mmObservacao, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText fires textChanged again, but the second pass finds exactly 200 characters
        // and stops. The cut is made at the end of the text, even when the extra characters were
        // typed in the middle.
        if (mmObservacao->toPlainText().size() > 200) mmObservacao->setPlainText(mmObservacao->toPlainText().left(200));
    });
    connect(cxGrid1, &TDataGrid::CurrentRowChanged, this, [this](int) {
        // While the memo is being edited, a row change must not replace the text that has not been
        // stored yet. With no parts the memo is emptied.
        if (!editandoObs_)
            mmObservacao->setPlainText(QString::fromStdString(cdsItens.IsEmpty() ? std::string()
                                                              : cdsItens.FieldByName("observacao").AsString()));
    });
    DAZaEnterTab1->SetKeyPreview([this](QWidget*, QKeyEvent* e) {
        if (e->key() == Qt::Key_F2) {
            RunGuarded([this] { btBuscaProdutoClick(); });
            return true;
        }
        return false;
    });
    DAZaEnterTab1->SetIgnored({"mmObservacao"});
    resize(720, 460);
}

TfrmVendaItemFracionado::~TfrmVendaItemFracionado() = default;

void TfrmVendaItemFracionado::FocaCodigo() { edCodProduto->setFocus(); }

// editingFinished also comes when the field is left blank, which must not raise the "not found"
// message.
void TfrmVendaItemFracionado::edCodProdutoExit() {
    const std::string codigo = Trim(edCodProduto->text().toStdString());
    if (codigo.empty()) return;
    BuscaProduto(codigo);
}

// Works on a local copy and assigns produto_ at the end, so a failed search or a cancelled size
// leaves no product waiting, not even the previous one.
bool TfrmVendaItemFracionado::BuscaProduto(const std::string& codigo) {
    produto_ = {};
    const std::string cod = Trim(codigo);
    const bool achou =
        !cod.empty() &&
        AbreSQL(qrBuscaItem,
                "select m.mat_001 as id_material, m.mat_003 as descricao, m.mat_003 as descricao_old,"
                " d.tamanho_p as descricao_p, d.tamanho_m as descricao_m, d.tamanho_g as descricao_g,"
                " d.tamanho_gg as descricao_gg, d.tamanho_extra as descricao_extra, m.tamanho_padrao,"
                " m.b_venda_tamanho, m.valor_tam_p, m.valor_tam_m, m.valor_tam_g, m.valor_tam_gg, m.valor_tam_extra,"
                " u.uni_003 as unidade, m.mat_008 as valor_unit, m.mat_004 as cod_ref, 1.00 as quantidade,"
                " coalesce(m.mat_021, 0) as cod_impressora, m.cat_001"
                " from materiais m left join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001"
                " left join desc_tamanho_material d on d.id_empresa = m.emp_001"
                " where m.emp_001 = :emp and m.mat_004 = :cod order by m.mat_001",
                {ProjetoAtual().iEmp, cod});
    // A blank code lands here as well, without a query. The code field is cleared so that leaving
    // it does not repeat the search.
    if (!achou) {
        qrBuscaItem.Close();
        MessageBox("Produto não encontrado!", "Atenção", DialogIcon::Information);
        edCodProduto->clear();
        lbDescricaoProduto->clear();
        FocaCodigo();
        return false;
    }
    Produto p;
    p.aberto = true;
    p.id_material = qrBuscaItem.FieldByName("id_material").AsInteger();
    p.descricao = qrBuscaItem.FieldByName("descricao").AsString();
    p.cod_ref = qrBuscaItem.FieldByName("cod_ref").AsString();
    p.valor_unit = qrBuscaItem.FieldByName("valor_unit").AsFloat();
    p.cod_impressora = qrBuscaItem.FieldByName("cod_impressora").AsInteger();
    p.id_categoria = qrBuscaItem.FieldByName("cat_001").AsInteger();
    if (qrBuscaItem.FieldByName("b_venda_tamanho").AsBoolean()) {
        std::string codigo_tamanho = tamanho;
        // The dialog asks for a size when none is set yet. If an earlier part set one, this part
        // takes its price for that same size without asking.
        if (codigo_tamanho.empty()) {
            TfrmVendaSelecaoTamanho sel(this, p.id_material);
            ExibeModal(sel, "TfrmVendaSelecaoTamanho");
            if (sel.Tag == 1) codigo_tamanho = sel.tamanho;
        }
        // Without a size there is no price to offer, so the search is dropped; the typed code
        // stays in the field for another try.
        if (codigo_tamanho.empty()) {
            qrBuscaItem.Close();
            lbDescricaoProduto->clear();
            FocaCodigo();
            return false;
        }
        const std::string sufixo = SufixoTamanho(codigo_tamanho);
        // The suffix picks the columns: "g" reads descricao_g and valor_tam_g. A code without a
        // suffix keeps the base price and is not stored in tamanho, so the next part asks again.
        if (!sufixo.empty()) {
            tamanho = codigo_tamanho;
            tamanho_desc = qrBuscaItem.FieldByName("descricao_" + sufixo).AsString();
            p.valor_unit = qrBuscaItem.FieldByName("valor_tam_" + sufixo).AsFloat();
        }
    }
    const std::string tipo = TipoVendaTelaAberta();
    // Comes after the size step so that it starts from the size's price and not from the base one.
    if (!tipo.empty()) PrecoVendaProduto(this, tipo, p.id_material, bUtilizaSelecaoPrecos, p.valor_unit);
    produto_ = p;
    lbDescricaoProduto->setText(QString::fromStdString(p.descricao));
    edValor->SetValue(p.valor_unit);
    if (edValor->isEnabled()) edValor->setFocus();
    return true;
}

// A search that returns nothing still falls back to the text already in the field. BuscaProduto is
// called directly because setText does not fire editingFinished.
void TfrmVendaItemFracionado::btBuscaProdutoClick() {
    std::string codigo;
    if (PesquisaProdutoVenda(this, false, codigo)) edCodProduto->setText(QString::fromStdString(codigo));
    const std::string texto = Trim(edCodProduto->text().toStdString());
    if (!texto.empty()) BuscaProduto(texto);
}

void TfrmVendaItemFracionado::btInserirItemClick() {
    if (produto_.aberto) {
        // The price of the part: the "Valor" field when the caller lets it be typed.
        const double valor = edValor->isEnabled() ? edValor->Value() : produto_.valor_unit;
        // Written as !(valor > 0) so that a NaN is refused along with zero and negative values;
        // 99999999 itself still passes.
        if (!(valor > 0) || valor > 99999999) {
            MessageBox("Valor unitário inválido!", "Atenção", DialogIcon::Information);
            if (edValor->isEnabled()) edValor->setFocus();
            return;
        }
        // When the part is refused the method stops here, with the product and its price still in
        // place.
        if (!AdicionaParte(produto_.id_material, produto_.descricao, produto_.cod_ref, valor,
                           produto_.cod_impressora, produto_.id_categoria, std::string()))
            return;
        // An empty code field also keeps edCodProdutoExit from finding the same product again when
        // the focus moves on.
        edCodProduto->clear();
        lbDescricaoProduto->clear();
        edValor->SetValue(0);
        produto_ = {};
        qrBuscaItem.Close();
    }
    // Reached without a waiting product too, when the button just moves the focus: to the code
    // field with up to three parts, to "Confirmar" with four.
    if (cdsItens.RecordCount() >= 4)
        btConfirmar->setFocus();
    else
        FocaCodigo();
}

void TfrmVendaItemFracionado::MostraValorItem() {
    lbValorItem->setText(QString::fromStdString("Valor do item: R$ " + FormatFloat("0.00", valor_item)));
}

// With no part there is no row to receive the text, so the memo is not marked as being edited.
void TfrmVendaItemFracionado::mmObservacaoEnter() {
    editandoObs_ = !cdsItens.IsEmpty();
}

void TfrmVendaItemFracionado::mmObservacaoExit() {
    if (!cdsItens.IsEmpty()) {
        // Puts the dataset on the grid's row first, so the text is stored in the part the operator
        // sees selected.
        if (cxGrid1->CurrentRow() >= 0) cdsItens.SetRecNo(cxGrid1->CurrentRow());
        cdsItens.SetValue("observacao", mmObservacao->toPlainText().left(200).toStdString());
    }
    // Released after the text is stored; from here on a row change may load the memo again.
    editandoObs_ = false;
}

// Watches the memo's focus events without consuming them: the return value is the one of the
// inherited filter.
bool TfrmVendaItemFracionado::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mmObservacao) {
        if (event->type() == QEvent::FocusIn) mmObservacaoEnter();
        if (event->type() == QEvent::FocusOut) RunGuarded([this] { mmObservacaoExit(); });
    }
    return TfrmModelo::eventFilter(watched, event);
}

}  // namespace vantre
