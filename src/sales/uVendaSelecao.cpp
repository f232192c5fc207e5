/*
 * Runs the modal pick-one-row dialogs of the sale screens, and holds the product searches and the
 * lookup of the sale kind. A derived picker opens its query with AbreEscolhas, binds it with
 * MontaGrade and may preselect a row with SelecionaLinha, in that order, since each step relies on
 * the one before. Its confirm handler moves the query to the chosen row through LinhaAtual and
 * closes with Confirma. The outcome travels in Tag: 1 for confirmed, 0 for cancelled or nothing to
 * choose.
 */
#include "sales/uVendaSelecao.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QApplication>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Variant.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/DAZaEnterTab.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmVendaSelecao::TfrmVendaSelecao(QWidget* owner, const char* titulo) : TfrmModelo(owner) {
    setWindowTitle(QString::fromUtf8(titulo));
    auto* v = new QVBoxLayout(pnPrincipal);
    lbDescricao = new QLabel(pnPrincipal);
    lbDescricao->setObjectName("lbDescricao");
    v->addWidget(lbDescricao);
    cxGrid1 = new TDataGrid(pnPrincipal);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->SetColumnsFitWidth(true);
    v->addWidget(cxGrid1, 1);
    btConfirmar = AdicionaBotao("btConfirmar", "Confirmar");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    connect(btConfirmar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { btConfirmarClick(); }); });
    // Returning true consumes the key, so Enter on the grid confirms and goes no further. Focus
    // may sit on a child widget of the grid, hence the isAncestorOf test. With an empty grid, or
    // focus elsewhere, Enter falls through with false and keeps its usual handling.
    DAZaEnterTab1->SetKeyPreview([this](QWidget* focado, QKeyEvent* e) {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && focado && (focado == cxGrid1 || cxGrid1->isAncestorOf(focado)) && cxGrid1->HasRows()) {
            RunGuarded([this] { btConfirmarClick(); });
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            btCancelarClick();
            return true;
        }
        return false;
    });
    resize(420, 320);
}

// Meant for a derived constructor: Abort raises an exception, so the code after the call can count
// on at least one row, and the dialog is never shown empty.
void TfrmVendaSelecao::AbreEscolhas(TQuery& consulta, const std::string& sql, const VariantArray& parametros,
                                    const char* mensagem) {
    if (AbreSQL(consulta, sql, parametros)) return;
    Tag = 0;
    MessageBox(mensagem, "Atenção", DialogIcon::Information);
    Abort();
}

// The grid reads from the query itself, so the query must outlive its use here and stay open.
// Without a "desc" field the label simply stays blank.
void TfrmVendaSelecao::MontaGrade(TQuery& consulta, std::vector<TGridColumn> colunas) {
    if (consulta.FieldIndex("desc") >= 0)
        lbDescricao->setText(QString::fromStdString(consulta.FieldByName("desc").AsString()));
    cxGrid1->SetDataSet(consulta);
    cxGrid1->SetColumns(std::move(colunas));
}

bool TfrmVendaSelecao::LinhaAtual(TQuery& consulta) {
    if (consulta.IsEmpty()) return false;
    // Row numbers in the grid and record numbers in the query both start at 0, so no offset is
    // needed. With no current row (negative) the query keeps the record it is already on.
    if (cxGrid1->CurrentRow() >= 0) consulta.SetRecNo(cxGrid1->CurrentRow());
    return true;
}

// The rows are reached through the grid's own source, so before MontaGrade, or with no rows, this
// does nothing. The scan moves the dataset's cursor, which is why it is set again at the end
// together with the grid row. Flags false, false, true select row 2; all false select row 0.
void TfrmVendaSelecao::SelecionaLinha(const std::string& campo) {
    TDataSet* ds = nullptr;
    if (auto* fonte = dynamic_cast<DataSetRowSource*>(cxGrid1->Model().Source())) ds = &fonte->DataSet();
    if (!ds || ds->IsEmpty()) return;
    int linha = 0;
    for (int i = 0; i < ds->RecordCount(); ++i) {
        ds->SetRecNo(i);
        if (ds->FieldByName(campo).AsBoolean()) {
            linha = i;
            break;
        }
    }
    ds->SetRecNo(linha);
    cxGrid1->SetCurrentRow(linha);
}

void TfrmVendaSelecao::Confirma() {
    Tag = 1;
    done(1);
}

// Callers must test Tag, not the dialog's result code: cancelling also closes with a nonzero code,
// 2 against 1 for confirming.
void TfrmVendaSelecao::btCancelarClick() {
    Tag = 0;
    done(2);
}

void TfrmVendaSelecao::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    cxGrid1->setFocus();
}

namespace {

// The left joins keep products that have no unit or category. The leading space lets the text
// follow a select list directly, and the filters of the searches depend on the alias MAT.
const char* const kProdutoUnidadeCategoria =
    " FROM MATERIAIS MAT  LEFT OUTER JOIN UNIDADES UNI ON (UNI.EMP_001 = MAT.EMP_001) AND"
    " (UNI.UNI_001 = MAT.UNI_001)  LEFT OUTER JOIN CATEGORIA CAT ON (CAT.EMP_001 = MAT.EMP_001)"
    " AND (CAT.CAT_001 = MAT.CAT_001)";

// The positions in `colunas` pair one to one with `captions` and count from 0: in the searches
// below, 1 is MAT_004, shown as "Código", while MAT_001 at 0 is not displayed. Adding a field to a
// select in the middle shifts them. `codigo` is written only on success, so a cancelled search
// leaves the caller's value as it was.
bool PesquisaProduto(QWidget* owner, const std::string& sql, std::initializer_list<int> colunas,
                     std::initializer_list<std::string> captions, const std::string& filtro, bool modo_touch,
                     const std::string& order_by, const std::string& texto_inicial, std::string& codigo) {
    TfrmBuscaRegistro busca(owner, sql, ArrayInt(colunas), ArrayStr(captions), 1, 1, filtro, 800, 500, modo_touch,
                            order_by);
    if (!texto_inicial.empty()) busca.edBusca->setText(QString::fromStdString(texto_inicial));
    ExibeModal(busca, "TfrmBuscaRegistro");
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return false;
    codigo = busca.valor_retorno.AsString();
    return true;
}

}  // namespace

bool PesquisaProdutoVenda(QWidget* owner, bool somente_balcao, std::string& codigo, bool modo_touch) {
    std::string filtro = " mat.sit_001=4 and MAT.emp_001=" + std::to_string(ProjetoAtual().iEmp);
    if (somente_balcao) filtro += " and MAT.PRO_BALCAO = True";
    return PesquisaProduto(owner,
                           std::string(" SELECT MAT.MAT_001,  MAT.MAT_004,  MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002,"
                                       "  MAT.MAT_008 ") + kProdutoUnidadeCategoria,
                           {1, 2, 3, 4, 5}, {"Código", "Produto", "Categoria", "Unidade", "Preço"}, filtro, modo_touch,
                           {}, {}, codigo);
}

bool PesquisaProdutoPDV(QWidget* owner, bool consulta, const std::string& texto_inicial, std::string& codigo) {
    // A product without a stock row in its sector survives the left join and shows 0.0 through the
    // coalesce.
    const std::string estoque =
        " LEFT OUTER JOIN SETOR_ESTOQUE_MATERIAL STM ON (STM.ID_EMPRESA = MAT.EMP_001) AND"
        " (STM.ID_MATERIAL = MAT.MAT_001) AND (STM.ID_SETOR = MAT.ID_SETOR)";
    const std::string empresa = " mat.sit_001=4 and MAT.emp_001=" + std::to_string(ProjetoAtual().iEmp);
    if (consulta)
        return PesquisaProduto(owner,
                               std::string(" SELECT MAT.MAT_001,  MAT.MAT_004,  MAT.MAT_003,  CAT.CAT_002,"
                                           "  UNI.UNI_002,  MAT.MAT_008,  coalesce(stm.quantidade, 0.0) as quantidade ") +
                                   kProdutoUnidadeCategoria + estoque,
                               {1, 2, 3, 4, 5, 6}, {"Código", "Produto", "Categoria", "Unidade", "Preço", "Estoque atual"},
                               empresa, false, {}, {}, codigo);
    return PesquisaProduto(owner,
                           std::string(" SELECT MAT.MAT_001,  MAT.MAT_004,  MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002,"
                                       "  MAT.MAT_008,  coalesce(stm.quantidade, 0.0) as quantidade, "
                                       " FN_SITUACOES(MAT.sit_001)  ") +
                               kProdutoUnidadeCategoria + estoque,
                           {1, 2, 3, 4, 5, 6, 7},
                           {"Código", "Produto", "Categoria", "Unidade", "Preço", "Estoque", "Situação"},
                           empresa + " and MAT.PRO_BALCAO = True ", false, "MAT_003", texto_inicial, codigo);
}

// A table screen decides at once, while delivery and counter are only noted until the loop ends,
// because the order of the top-level widgets is not defined. With both delivery and counter
// present the answer is "D", whichever came first.
std::string TipoVendaTelaAberta() {
    bool delivery = false, balcao = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QString classe = w->property("classe").toString();
        if (classe == "TfrmControleMesa" || classe == "TfrmControlemesalancamento")
            return w->property("tipo_venda").toString().toStdString();
        if (classe == "TfrmControleDeliveryDetalheVenda") delivery = true;
        if (classe == "TfrmVendaBalcao") balcao = true;
    }
    return delivery ? "D" : balcao ? "B" : "";
}

}  // namespace vantre
