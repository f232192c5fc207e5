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
#include "sales/FracionadoVenda.h"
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
    : TfrmModelo(owner),
      cdsItens({{"nro_item", TFieldType::Integer},
                {"id_material", TFieldType::Integer},
                {"quantidade", TFieldType::Float},
                {"descricao", TFieldType::String, 100},
                {"valor_unit", TFieldType::Float},
                {"tamanho_desc", TFieldType::String, 100},
                {"tamanho", TFieldType::String, 2},
                {"valor_fracionado", TFieldType::Float},
                {"cod_impressora", TFieldType::Integer},
                {"observacao", TFieldType::String, 500},
                {"cod_ref", TFieldType::String},
                {"id_categoria", TFieldType::Integer},
                {"valor_unit_ref", TFieldType::Float},
                {"b_70pc_valor_unit", TFieldType::Boolean}}),
      b_item_maior_valor(b_item_maior_valor_),
      b_70pc_categoria_diferente(b_70pc_categoria_diferente_) {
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
    cxGrid1 = new TDataGrid(pnPrincipal);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->SetDataSet(cdsItens);
    cxGrid1->SetColumns({{"nro_item", "Item", 50, {}, {}},
                         {"descricao", "Produto", 260, {}, {}},
                         {"tamanho_desc", "Tamanho", 110, {}, {}},
                         {"quantidade", "Quantidade", 90, {}, "0.000"},
                         {"valor_unit", "Valor Unit.", 90, {}, "#,##0.00"},
                         {"excluir", " ", 40, {}, {}}});
    v->addWidget(cxGrid1, 1);
    v->addWidget(new QLabel(QString::fromUtf8("Observações do item:"), pnPrincipal));
    mmObservacao = new QPlainTextEdit(pnPrincipal);
    mmObservacao->setTabChangesFocus(true);
    mmObservacao->setObjectName("mmObservacao");
    mmObservacao->setFixedHeight(60);
    mmObservacao->installEventFilter(this);
    v->addWidget(mmObservacao);
    lbValorItem = new QLabel(pnPrincipal);
    lbValorItem->setObjectName("lbValorItem");
    v->addWidget(lbValorItem);
    btConfirmar = AdicionaBotao("btConfirmar", "Confirmar");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");

    bUtilizaSelecaoPrecos = LerLogicoXML("ckUtilizar_selecao_precos", ArquivoConfiguracao(), false);
    flag_rateio = false;
    rateiaValores();

    connect(edCodProduto, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodProdutoExit(); }); });
    connect(btBuscaProduto, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscaProdutoClick(); }); });
    connect(btInserirItem, &QPushButton::clicked, this, [this] { RunGuarded([this] { btInserirItemClick(); }); });
    connect(btConfirmar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(mmObservacao, &QPlainTextEdit::textChanged, this, [this] {
        if (mmObservacao->toPlainText().size() > 200) mmObservacao->setPlainText(mmObservacao->toPlainText().left(200));
    });
    connect(cxGrid1, &TDataGrid::CurrentRowChanged, this, [this](int) {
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

void TfrmVendaItemFracionado::edCodProdutoExit() {
    const std::string codigo = Trim(edCodProduto->text().toStdString());
    if (codigo.empty()) return;
    BuscaProduto(codigo);
}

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
        if (codigo_tamanho.empty()) {
            TfrmVendaSelecaoTamanho sel(this, p.id_material);
            ExibeModal(sel, "TfrmVendaSelecaoTamanho");
            if (sel.Tag == 1) codigo_tamanho = sel.tamanho;
        }
        if (codigo_tamanho.empty()) {
            qrBuscaItem.Close();
            lbDescricaoProduto->clear();
            FocaCodigo();
            return false;
        }
        const std::string sufixo = SufixoTamanho(codigo_tamanho);
        if (!sufixo.empty()) {
            tamanho = codigo_tamanho;
            tamanho_desc = qrBuscaItem.FieldByName("descricao_" + sufixo).AsString();
            p.valor_unit = qrBuscaItem.FieldByName("valor_tam_" + sufixo).AsFloat();
        }
    }
    const std::string tipo = TipoVendaTelaAberta();
    if (!tipo.empty()) PrecoVendaProduto(this, tipo, p.id_material, bUtilizaSelecaoPrecos, p.valor_unit);
    produto_ = p;
    lbDescricaoProduto->setText(QString::fromStdString(p.descricao));
    edValor->SetValue(p.valor_unit);
    if (edValor->isEnabled()) edValor->setFocus();
    return true;
}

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
        if (!(valor > 0) || valor > 99999999) {
            MessageBox("Valor unitário inválido!", "Atenção", DialogIcon::Information);
            if (edValor->isEnabled()) edValor->setFocus();
            return;
        }
        if (const char* recusa = RecusaParteFracionado(cdsItens, produto_.id_material)) {
            MessageBox(recusa, "Atenção", DialogIcon::Information);
            FocaCodigo();
            return;
        }
        cdsItens.Append();
        cdsItens.SetValue("nro_item", cdsItens.RecordCount());
        cdsItens.SetValue("id_material", produto_.id_material);
        cdsItens.SetValue("quantidade", 1.0);
        cdsItens.SetValue("descricao", produto_.descricao);
        cdsItens.SetValue("cod_ref", produto_.cod_ref);
        cdsItens.SetValue("valor_unit", valor);
        cdsItens.SetValue("valor_unit_ref", valor);
        cdsItens.SetValue("tamanho_desc", tamanho_desc);
        cdsItens.SetValue("tamanho", tamanho);
        cdsItens.SetValue("cod_impressora", produto_.cod_impressora);
        cdsItens.SetValue("id_categoria", produto_.id_categoria);
        cdsItens.SetValue("b_70pc_valor_unit", false);
        cdsItens.SetValue("observacao", std::string());
        edCodProduto->clear();
        lbDescricaoProduto->clear();
        edValor->SetValue(0);
        produto_ = {};
        qrBuscaItem.Close();
        rateiaValores();
        if (b_70pc_categoria_diferente) valida70pc();
    }
    if (cdsItens.RecordCount() >= 4)
        btConfirmar->setFocus();
    else
        FocaCodigo();
}

void TfrmVendaItemFracionado::ExcluiItem(int linha) {
    if (!cdsItens.IsEmpty()) {
        cdsItens.SetRecNo(linha);
        cdsItens.Delete();
    }
    rateiaValores();
    if (b_70pc_categoria_diferente) valida70pc();
}

void TfrmVendaItemFracionado::rateiaValores() {
    if (flag_rateio) return;
    flag_rateio = true;
    valor_item = RateiaPartesFracionado(cdsItens, b_item_maior_valor, b_70pc_categoria_diferente, tamanho, tamanho_desc);
    lbValorItem->setText(QString::fromStdString("Valor do item: R$ " + FormatFloat("0.00", valor_item)));
    AtualizaGrade();
    flag_rateio = false;
}

void TfrmVendaItemFracionado::valida70pc() {
    if (cdsItens.IsEmpty()) return;
    Aplica70pcPartes(cdsItens);
    rateiaValores();
}

void TfrmVendaItemFracionado::AtualizaGrade() {
    const int atual = cdsItens.RecNo();
    cxGrid1->Model().Reload();
    cxGrid1->SetRowButtons("excluir", "X", "btExcluirItem", [this](int i) { RunGuarded([this, i] { ExcluiItem(i); }); });
    if (atual >= 0) {
        cdsItens.SetRecNo(atual);
        cxGrid1->SetCurrentRow(atual);
    }
}

void TfrmVendaItemFracionado::mmObservacaoEnter() {
    editandoObs_ = !cdsItens.IsEmpty();
}

void TfrmVendaItemFracionado::mmObservacaoExit() {
    if (!cdsItens.IsEmpty()) {
        if (cxGrid1->CurrentRow() >= 0) cdsItens.SetRecNo(cxGrid1->CurrentRow());
        cdsItens.SetValue("observacao", mmObservacao->toPlainText().left(200).toStdString());
    }
    editandoObs_ = false;
}

bool TfrmVendaItemFracionado::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mmObservacao) {
        if (event->type() == QEvent::FocusIn) mmObservacaoEnter();
        if (event->type() == QEvent::FocusOut) RunGuarded([this] { mmObservacaoExit(); });
    }
    return TfrmModelo::eventFilter(watched, event);
}

void TfrmVendaItemFracionado::btConfirmarClick() {
    if (cdsItens.RecordCount() >= 2) {
        Tag = 1;
        done(1);
        return;
    }
    MessageBox("É necessário informar pelo menos dois itens!", "Atenção", DialogIcon::Information);
    FocaCodigo();
}

void TfrmVendaItemFracionado::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
