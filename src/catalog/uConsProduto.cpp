/*
 * Builds the product list's statement in layers and reads it through a cursor shown in the grid.
 * The constructor writes the fixed part, FormShow adds the mode's line once, and each search swaps
 * a single condition line after it; AbreConsulta then binds the company and reloads the grid. The
 * register and the tools open modally over the list, which is read again after all of them but the
 * text export. The mode in tela has to be set before the first FormShow, because that line is not
 * written a second time.
 */
#include "catalog/uConsProduto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Exception.h"
#include "base/Text.h"
#include "catalog/uDetalheProduto.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/CursorRowSource.h"
#include "shell/forms/Telas.h"
#include "ui/CliqueGuardado.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// The list constructed last; it is not owned here, and the destructor takes it back.
TfrmConsProduto* g_lista = nullptr;

// Handed to the cursor apart from the text, so that lines can still be appended to the where
// clause. The id breaks ties between equal descriptions and keeps their order steady.
constexpr const char* kOrdem = " order by m.mat_003, m.mat_001";

// Indexed by the position in cbCampoFiltro: 0 description, 1 code, 2 category. Since the category
// comes from a left join, searching by it leaves out products that have none.
const char* const kCondicoes[3] = {" and upper(m.mat_003) like upper(:termo) ", " and upper(m.mat_004) like upper(:termo) ",
                                   " and upper(c.cat_002) like upper(:termo) "};

}  // namespace

TfrmConsProduto* frmConsProduto() { return g_lista; }

TfrmConsProduto::TfrmConsProduto(QWidget* owner) : TfrmModeloConsulta(owner) {
    setObjectName("frmConsProduto");
    setWindowTitle("Consulta de produtos");
    g_lista = this;
    // "Termo de busca:", "Buscando por:", the partial search.
    auto* linhaBusca = qobject_cast<QHBoxLayout*>(pnPrincipal->layout()->itemAt(0)->layout());
    if (auto* rotulo = qobject_cast<QLabel*>(linhaBusca->itemAt(0)->widget())) rotulo->setText("Termo de busca:");
    // Inserting at the combo's own index puts the label just before it, whatever else the row
    // holds.
    linhaBusca->insertWidget(linhaBusca->indexOf(cbCampoFiltro), new QLabel("Buscando por:", pnPrincipal));
    chkTermoParcialBusca = new QCheckBox("Busca por termo parcial", pnPrincipal);
    chkTermoParcialBusca->setObjectName("chkTermoParcialBusca");
    linhaBusca->insertWidget(linhaBusca->indexOf(btPesquisar), chkTermoParcialBusca);
    cbCampoFiltro->clear();
    // The order has to match kCondicoes, as the chosen index picks the condition.
    for (const char* c : {"Descrição", "Código", "Categoria"}) cbCampoFiltro->addItem(QString::fromUtf8(c));
    cbCampoFiltro->setCurrentIndex(0);

    btExportarTxt = AdicionaBotao("btExportarTxt", "Exportar TXT");
    btEtiqueta = AdicionaBotao("btEtiqueta", "Etiqueta");
    btReajustePreco = AdicionaBotao("btReajustePreco", "Reajuste de Preço");
    btDuplicar = AdicionaBotao("btDuplicar", "Duplicar");
    LigarClique(btDuplicar, this, &TfrmConsProduto::btDuplicarClick);
    LigarClique(btReajustePreco, this, &TfrmConsProduto::btReajustePrecoClick);
    LigarClique(btEtiqueta, this, &TfrmConsProduto::btEtiquetaClick);
    LigarClique(btExportarTxt, this, &TfrmConsProduto::btExportarTxtClick);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    // A tool whose screen is not registered gets no visible button; FormShow decides again for
    // btDuplicar, once the mode is known.
    btDuplicar->setVisible(TelaRegistrada("TfrmProdutoDuplicar"));
    btReajustePreco->setVisible(TelaRegistrada("TfrmProdutoReajustePreco"));
    btEtiqueta->setVisible(TelaRegistrada("TfrmEtiquetaProduto"));
    btExportarTxt->setVisible(TelaRegistrada("TfrmExpotarTxt"));

    auto cursor = std::make_unique<CursorRowSource>();
    // The grid takes ownership in the next step, so the plain pointer is taken before the move and
    // is valid only while the grid keeps this source.
    cursor_ = cursor.get();
    cxGrid1->SetSource(std::move(cursor));
    cxGrid1->Model().SetRowStyle([this](int linha) {
        // Rows whose situation is 3 get the red background; the index test leaves rows plain when
        // the field is not in the result.
        const int f = cursor_->FieldIndex("id_situacao");
        return f >= 0 && cursor_->Value(linha, f).AsInteger() == 3 ? TGridStyle::cxFundoVermelho : TGridStyle::None;
    });
    edBusca->installEventFilter(this);
    cxGrid1->installEventFilter(this);

    qrConsulta.SQL.Add("select m.mat_001, m.emp_001, m.mat_004, m.mat_003, c.cat_002 as categoria,");
    qrConsulta.SQL.Add(" cast(u.uni_003 || ' - ' || u.uni_002 as varchar(100)) as unidade, s.quantidade, m.mat_008,");
    qrConsulta.SQL.Add(" cast(fn_situacoes(m.sit_001) as varchar(100)) as status, m.sit_001 as id_situacao");
    qrConsulta.SQL.Add(" from materiais m");
    qrConsulta.SQL.Add(" left join categoria c on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001");
    qrConsulta.SQL.Add(" left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001");
    // The balance is that of the product's own sector; a product without a row there still
    // appears, with a null quantity.
    qrConsulta.SQL.Add(" left join setor_estoque_material s on s.id_material = m.mat_001 and s.id_empresa = m.emp_001"
                       " and s.id_setor = m.id_setor");
    // The where clause comes last, so the mode and search lines can simply start with "and".
    qrConsulta.SQL.Add(" where m.emp_001 = :emp");
    resize(900, 560);
}

TfrmConsProduto::~TfrmConsProduto() {
    // A newer list may have taken the pointer already, and then it must stay.
    if (g_lista == this) g_lista = nullptr;
}

void TfrmConsProduto::FormShow() {
    if (mostrada_) return;
    mostrada_ = true;
    qrConsulta.SQL.Add(tela == 1 ? " and utiliza_combo=true" : " and utiliza_combo=false");
    // Index of the line that a search will fill. The constructor adds 8 lines and the mode's makes
    // 9, so in a text that began empty the condition goes to index 9.
    i_where = qrConsulta.SQL.Count();
    std::vector<TGridColumn> colunas = {{"mat_004", "Código"},
                                        {"mat_003", "Descrição"},
                                        {"categoria", "Categoria"},
                                        {"unidade", "Un. Medida"},
                                        {"quantidade", "Quantidade", 0, {}, "0.00"},
                                        {"mat_008", "Valor Venda", 0, {}, "#,##0.00"},
                                        {"status", "Status"}};
    // Index 4 is "Quantidade", which combos do not show; moving the columns above means changing
    // this index.
    if (tela == 1) colunas.erase(colunas.begin() + 4);
    cxGrid1->SetColumns(colunas);
    btDuplicar->setVisible(tela != 1 && TelaRegistrada("TfrmProdutoDuplicar"));
    AbreConsulta();
    edBusca->setFocus();
}

// Qt sends this at every showing, also after a hide; mostrada_ keeps the preparation to the first
// one.
void TfrmConsProduto::showEvent(QShowEvent* event) {
    TfrmModeloConsulta::showEvent(event);
    RunGuarded([this] { FormShow(); });
}

void TfrmConsProduto::AbreConsulta() {
    // Bound at each opening, because a search rebuilds the text just before.
    qrConsulta.ParamByName("emp") = ProjetoAtual().iEmp;
    cursor_->Abre(qrConsulta, kOrdem);
    cxGrid1->Model().Reload();
}

bool TfrmConsProduto::btPesquisarClick() {
    // i_where is only meaningful after the mode's line is in, so a search made before the first
    // showing prepares the list first.
    if (!mostrada_) FormShow();
    // A combo without a selection gives -1, which becomes 0, the description.
    const int campo = std::max(0, std::min(2, cbCampoFiltro->currentIndex()));
    const std::string termo = Trim(edBusca->text().toStdString());
    // An empty text lists every product of the mode.
    const std::string condicao = termo.empty() ? std::string(" ") : std::string(kCondicoes[campo]);
    std::vector<std::string> linhas = qrConsulta.SQL.Lines();
    // The first search appends its line and later ones overwrite it, so conditions never pile up.
    if (int(linhas.size()) == i_where) linhas.push_back(condicao);
    else linhas[size_t(i_where)] = condicao;
    qrConsulta.SQL.Clear();
    for (const auto& l : linhas) qrConsulta.SQL.Add(l);
    // The parameter exists only when a condition was written, hence the lookup. Typing "caf" sends
    // "caf%", or "%caf%" with the partial search checked.
    if (TParam* p = qrConsulta.FindParam("termo"))
        *p = std::string(chkTermoParcialBusca->isChecked() ? "%" : "") + termo + "%";
    AbreConsulta();
    return true;
}

int TfrmConsProduto::ProdutoAtual() const {
    return cxGrid1->HasRows() ? cxGrid1->CurrentValue("mat_001").AsInteger() : 0;
}

int TfrmConsProduto::AbreCadastro(int id) {
    std::unique_ptr<TfrmDetalheProduto> cadastro;
    // An EAbort while the register is being created means there is nothing to show, and counts as
    // no product.
    try {
        cadastro = std::make_unique<TfrmDetalheProduto>(this, id);
    } catch (const EAbort&) {
        return 0;
    }
    cadastro->AjustaModoLista(tela);
    ExibeModal(*cadastro, "TfrmDetalheProduto");
    // The id is read before the register is freed on return; it is 0 if the register ends without
    // a record.
    return cadastro->TemRegistro() ? cadastro->qrDetalhe.FieldByName("mat_001").AsInteger() : 0;
}

void TfrmConsProduto::Atualiza() {
    // FormShow already reads the list, so reading again would be a second query.
    if (!mostrada_) FormShow();
    else AbreConsulta();
}

void TfrmConsProduto::btNovoClick() {
    const int novo = AbreCadastro(0);
    Atualiza();
    if (novo > 0) {
        // The new product may not fit the current search; a negative row then leaves the selection
        // as the reload set it.
        const int linha = cursor_->Localiza("mat_001", novo);
        if (linha >= 0) cxGrid1->SetCurrentRow(linha);
    }
}

void TfrmConsProduto::btAbrirRegistroClick() {
    if (cxGrid1->HasRows()) {
        // The position is taken before the reload and restored by number, so an edit that changes
        // the sort order can leave another product selected.
        const int atual = cxGrid1->CurrentRow();
        AbreCadastro(ProdutoAtual());
        Atualiza();
        if (atual >= 0) cxGrid1->SetCurrentRow(atual);
        return;
    }
    Atualiza();
}

void TfrmConsProduto::AbreFerramenta(const char* classe, const VariantArray& argumentos) {
    if (!TelaRegistrada(classe)) return;
    AbreTelaModal(classe, this, argumentos);
}

void TfrmConsProduto::btDuplicarClick() {
    // Combos are not duplicated, and without a row there is no id to pass.
    if (tela == 1 || !cxGrid1->HasRows()) return;
    AbreFerramenta("TfrmProdutoDuplicar", {ProdutoAtual()});
    Atualiza();
}

void TfrmConsProduto::btReajustePrecoClick() {
    AbreFerramenta("TfrmProdutoReajustePreco", {});
    Atualiza();
}

void TfrmConsProduto::btEtiquetaClick() {
    AbreFerramenta("TfrmEtiquetaProduto", {});
    Atualiza();
}

void TfrmConsProduto::btExportarTxtClick() { AbreFerramenta("TfrmExpotarTxt", {}); }

// Enter opens the current product from the grid and searches from the text box. Returning true
// consumes the key, even on an empty grid, so it goes no further.
bool TfrmConsProduto::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == cxGrid1) {
                if (cxGrid1->HasRows()) RunGuarded([this] { btAbrirRegistroClick(); });
                return true;
            }
            if (watched == edBusca) {
                RunGuarded([this] { btPesquisarClick(); });
                return true;
            }
        }
    }
    return TfrmModeloConsulta::eventFilter(watched, event);
}

}  // namespace vantre
