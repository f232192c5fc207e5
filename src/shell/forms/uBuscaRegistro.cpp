/*
 * Runs a caller's query in a grid and returns one column of the row the user confirms. The
 * constructor builds the controls and opens the query through MontaConsulta, which lays the SQL
 * out in fixed line positions. A search replaces two of those lines, binds the typed term and
 * opens the query again; after each opening qrBuscaAfterOpen brings the columns and the confirm
 * button into line with the result. Confirming stores the value and sets Tag to 1, and
 * PesquisaRegistro reads both once the modal dialog has closed.
 */
#include "shell/forms/uBuscaRegistro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "base/SettingsStore.h"
#include "shell/forms/Telas.h"
#include "shell/forms/ufrmModeloConsulta.h"
#include "ui/DAZaEnterTab.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"
#include "ui/GridStyles.h"
#include "ui/TouchKeyboard.h"

namespace vantre {

std::vector<int> ArrayInt(std::initializer_list<int> valores) { return std::vector<int>(valores); }
std::vector<std::string> ArrayStr(std::initializer_list<std::string> valores) {
    return std::vector<std::string>(valores);
}
std::vector<int> CopiaArrayInt(const std::vector<int>& origem) { return origem; }
std::vector<std::string> CopiaArrayStr(const std::vector<std::string>& origem) { return origem; }

// valor is written only on success, so a caller's earlier value survives a cancel. A confirmed row
// whose return column is empty also gives false.
bool PesquisaRegistro(QWidget* owner, const std::string& sql, const std::vector<int>& campos_visiveis,
                      const std::vector<std::string>& captions, int indice_retorno, int indice_padrao_filtro,
                      const std::string& filtro, Variant& valor) {
    TfrmBuscaRegistro busca(owner, sql, campos_visiveis, captions, indice_retorno, indice_padrao_filtro, filtro, 0, 0,
                            false);
    ExibeModal(busca, "TfrmBuscaRegistro");
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return false;
    valor = busca.valor_retorno;
    return true;
}

// The order matters: the controls must exist before MontaConsulta, which fills the grid and
// switches btConfirma, and the combo box needs its items before the default index can be selected.
TfrmBuscaRegistro::TfrmBuscaRegistro(QWidget* sender, const std::string& sql_consulta,
                                     const std::vector<int>& campos_visiveis_grid,
                                     const std::vector<std::string>& descricao_campos, int indice_campo_retorno,
                                     int indice_padrao_filtro, const std::string& filtro_where, int largura_janela,
                                     int altura_janela, bool modo_touch, const std::string& order_by_)
    : QDialog(sender),
      sql(sql_consulta),
      filtro(filtro_where),
      order_by(order_by_),
      campos_visiveis(CopiaArrayInt(campos_visiveis_grid)),
      caption_campos(CopiaArrayStr(descricao_campos)),
      iretorno(indice_campo_retorno) {
    setObjectName("frmBuscaRegistro");
    setWindowTitle("Busca");
    setFont(TahomaFont(13));
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    edBusca = new QLineEdit(this);
    edBusca->setObjectName("edBusca");
    ckTermoParcialBusca = new QCheckBox("Busca por termo parcial", this);
    ckTermoParcialBusca->setObjectName("ckTermoParcialBusca");
    // Takes focus by mouse only, so Tab goes past the check box.
    ckTermoParcialBusca->setFocusPolicy(Qt::ClickFocus);
    cbCampoFiltro = new QComboBox(this);
    cbCampoFiltro->setObjectName("cbCampoFiltro");
    btPesquisar = new QPushButton("Pesquisar", this);
    btPesquisar->setObjectName("btPesquisar");
    h->addWidget(edBusca, 1);
    h->addWidget(ckTermoParcialBusca);
    h->addWidget(cbCampoFiltro);
    h->addWidget(btPesquisar);
    v->addLayout(h);
    cxGrid1 = new TDataGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    v->addWidget(cxGrid1, 1);
    grTecladoTouch = new QFrame(this);
    grTecladoTouch->setObjectName("grTecladoTouch");
    auto* ht = new QHBoxLayout(grTecladoTouch);
    ht->setContentsMargins(0, 0, 0, 0);
    pnAjusteEsquerdo = new QFrame(grTecladoTouch);
    pnAjusteEsquerdo->setObjectName("pnAjusteEsquerdo");
    pnTecladoConteudo = new QFrame(grTecladoTouch);
    pnTecladoConteudo->setObjectName("pnTecladoConteudo");
    auto* hk = new QHBoxLayout(pnTecladoConteudo);
    hk->setContentsMargins(0, 0, 0, 0);
    kbTeclado = new TTouchKeyboard(TTouchKeyboard::Qwerty(), pnTecladoConteudo);
    kbTeclado->setObjectName("kbTeclado");
    hk->addWidget(kbTeclado);
    ht->addWidget(pnAjusteEsquerdo);
    ht->addWidget(pnTecladoConteudo);
    ht->addStretch(1);
    v->addWidget(grTecladoTouch);
    auto* hb = new QHBoxLayout;
    botoes_ = hb;
    hb->addStretch(1);
    btConfirma = new QPushButton("Confirma", this);
    btConfirma->setObjectName("btConfirma");
    btCancela = new QPushButton("Cancelar", this);
    btCancela->setObjectName("btCancela");
    // Inside a QDialog push buttons are auto-default unless told otherwise, and Enter in the edit
    // could press one of them; here eventFilter decides what Enter does.
    for (QPushButton* b : {btPesquisar, btConfirma, btCancela}) b->setAutoDefault(false);
    hb->addWidget(btConfirma);
    hb->addWidget(btCancela);
    v->addLayout(hb);
    new TDAZaEnterTab(this);

    resize(660, 420);
    setMinimumWidth(660);
    MontaConsulta();
    // One entry per visible column, in the same order, since btPesquisarClick uses the entry's
    // index to look up the column name. A caption list that is too short gives blank entries, not
    // an error.
    for (size_t i = 0; i < campos_visiveis.size(); ++i)
        cbCampoFiltro->addItem(QString::fromStdString(i < caption_campos.size() ? caption_campos[i] : ""));
    cbCampoFiltro->setCurrentIndex(indice_padrao_filtro);
    // Zero or any width up to 660 keeps the designed width. The height is compared with 280, so
    // 300 is taken while 200 leaves the 420 set above.
    if (largura_janela > 660) resize(largura_janela, height());
    if (altura_janela > 280) resize(width(), altura_janela);
    grTecladoTouch->setVisible(modo_touch);
    if (modo_touch) {
        const int teclado = kbTeclado->sizeHint().width();
        // Centres the keyboard using the final width, so this has to follow the resizing above.
        // With a width of 1400 and a keyboard of 1000 the left margin is (1400 - 1000 - 14) / 2 =
        // 193; a keyboard wider than the dialog gives 0.
        pnAjusteEsquerdo->setFixedWidth(std::max(0, int(std::lround((width() - teclado - 14) / 2.0))));
        // The dialog grows by the keyboard's height, so the grid does not have to give up its
        // room.
        resize(width(), height() + kbTeclado->sizeHint().height());
    }
    ckTermoParcialBusca->setChecked(LerLogicoXML("PRE_CKTERMOPARCIALBUSCA", ArquivoConfiguracao(), false));
    // Ends the first run: later calls of MontaConsulta reopen the query without attaching it to
    // the grid again.
    f_exec1 = false;

    edBusca->installEventFilter(this);
    cxGrid1->installEventFilter(this);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    // A double click counts as a confirm only while btConfirma is enabled, that is, while the
    // result has rows.
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (btConfirma->isEnabled()) RunGuarded([this] { btConfirmaClick(); });
    });
}

// Each Add has a fixed place: 0 the caller's select, 1 the where, 2 a blank kept for the search
// condition, 3 the order, 4 the row limit. Adding or moving a line means changing i_where and
// i_orderby too.
void TfrmBuscaRegistro::MontaConsulta() {
    qrBusca.Close();
    qrBusca.SQL.Clear();
    qrBusca.SQL.Add(sql);
    // An empty filter becomes "where true", so the statement has a where clause that a search
    // condition can continue.
    qrBusca.SQL.Add("where " + (filtro.empty() ? std::string("true") : filtro));
    qrBusca.SQL.Add("");
    qrBusca.SQL.Add(order_by.empty() ? std::string("order by 1") : "order by " + order_by);
    qrBusca.SQL.Add(" limit 1000 ");
    i_where = 2;
    i_orderby = 3;
    qrBusca.Open();
    if (f_exec1) cxGrid1->SetDataSet(qrBusca);
    qrBuscaAfterOpen();
}

// Has to be called after every Open, as both MontaConsulta and btPesquisarClick do; otherwise the
// confirm button and the columns would still reflect the previous result.
void TfrmBuscaRegistro::qrBuscaAfterOpen() {
    btConfirma->setEnabled(!qrBusca.IsEmpty());
    std::vector<TGridColumn> colunas = ColunasVisiveis(qrBusca, campos_visiveis, caption_campos, nomesdb_campos);
    cxGrid1->Model().Reload();
    cxGrid1->SetColumns(std::move(colunas));
    AtualizaCaptionsColunas();
}

void TfrmBuscaRegistro::AtualizaCaptionsColunas() {
    const int n = cxGrid1->Model().columnCount();
    for (int i = 0; i < n; ++i) cxGrid1->horizontalHeader()->setMinimumSectionSize(65);
    // Without columns the last index below would be -1. With a single column both calls size
    // column 0.
    if (n == 0) return;
    cxGrid1->SizeColumnToContent(0);
    cxGrid1->SizeColumnToContent(n - 1);
}

bool TfrmBuscaRegistro::btPesquisarClick() {
    const int item = cbCampoFiltro->currentIndex();
    // The index is -1 when nothing is selected, for instance after a default index outside the
    // list.
    if (item < 0 || item >= int(nomesdb_campos.size())) return false;
    const std::string nome = nomesdb_campos[size_t(item)];
    // The field's definition is read while the query is still open, because its type decides how
    // the typed text is turned into a condition.
    const TFieldDef def = qrBusca.FieldDef(qrBusca.FieldIndex(nome));
    std::string condicao;
    Variant valor;
    // A term that does not suit the field, such as "doze" for a number, stops here before the
    // query is closed, so the earlier rows stay on screen.
    if (!CondicaoBusca(def, nome, edBusca->text().toStdString(), ckTermoParcialBusca->isChecked(), condicao, valor)) {
        edBusca->setFocus();
        return false;
    }
    qrBusca.Close();
    std::vector<std::string> linhas = qrBusca.SQL.Lines();
    linhas[size_t(i_where)] = condicao;
    linhas[size_t(i_orderby)] = "order by " + nome;
    qrBusca.SQL.Clear();
    for (const auto& l : linhas) qrBusca.SQL.Add(l);
    // The typed text travels as a parameter and is not pasted into the SQL. It is set after the
    // new lines are in place, since the condition belongs to them.
    qrBusca.ParamByName("termo") = valor;
    qrBusca.Open();
    qrBuscaAfterOpen();
    if (cxGrid1->HasRows()) {
        cxGrid1->SetCurrentRow(0);
        cxGrid1->setFocus();
    } else {
        edBusca->setFocus();
    }
    return true;
}

bool TfrmBuscaRegistro::btConfirmaClick() {
    if (qrBusca.IsEmpty()) return false;
    // The check box is remembered on confirm only; a cancelled dialog leaves the stored choice as
    // it was.
    GravaLogicoXML("PRE_CKTERMOPARCIALBUSCA", ckTermoParcialBusca->isChecked(), ArquivoConfiguracao());
    const int linha = cxGrid1->CurrentRow();
    // Moves the query to the row marked in the grid, since its cursor may stand elsewhere. Without
    // a current row (-1) the query's own position is used.
    if (linha >= 0) qrBusca.SetRecNo(linha);
    // iretorno counts the columns of the select, not the visible ones, so a hidden id can be
    // returned.
    valor_retorno = qrBusca.Value(iretorno);
    Tag = 1;
    accept();
    return true;
}

void TfrmBuscaRegistro::btCancelaClick() {
    Tag = 0;
    reject();
}

void TfrmBuscaRegistro::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edBusca->setFocus();
    // Puts the cursor after any text already there, without selecting it, so typing adds to it.
    edBusca->end(false);
}

// Enter confirms in a grid with rows and searches in the edit. Returning true consumes the key so
// that it has no second effect; in an empty grid it passes on to the default handling.
bool TfrmBuscaRegistro::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == cxGrid1 && cxGrid1->HasRows()) {
                RunGuarded([this] { btConfirmaClick(); });
                return true;
            }
            if (watched == edBusca) {
                RunGuarded([this] { btPesquisarClick(); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vantre
