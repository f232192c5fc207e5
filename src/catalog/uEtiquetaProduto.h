#pragma once
// "Etiqueta": price labels of chosen products through a label template of the folder
// Relatorios/Etiquetas/ under the program folder. Templates are report files of the program's own
// format with the extension ".fr3", whose labels read the dataset dbEtiqueta (Codigo, Descricao,
// Valor, Cod_Interno, Empresa): one row per printed label. A file that is no such template (a
// report of another program, a damaged file, a report that reads no dbEtiqueta) is refused with
// a message that says so. Nothing is written anywhere.

#include <memory>
#include <string>
#include <vector>

#include "base/DataSet.h"
#include "catalog/FiltroCategoria.h"
#include "shell/forms/ListaMarcada.h"
#include "report/RecordSource.h"
#include "shell/forms/uFrmModelo.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vantre {

class TReport;

class TfrmEtiquetaProduto : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmEtiquetaProduto(QWidget* owner = nullptr);
    ~TfrmEtiquetaProduto() override;

    // The chosen template's full file name; empty until one is clicked.
    std::string NomedoFR3;
    QTableWidget* grdProdutos;
    // The product list of "Filtrar" (mat_001, emp_001, descricao, cod_ref, razaosocial, fantasia,
    // valor_venda, valor_venda2; no fields when there is none) and its ticks.
    TListaMarcada lista;
    TMemDataSet& qrProdutos = lista.Linhas;
    std::vector<bool>& marcados = lista.Marcados;
    // The label rows of the last "Imprimir".
    std::unique_ptr<TMemRecordSource> dbEtiqueta;

    QRadioButton *rbPorProduto, *rbPorCategoria;
    QLineEdit* edCodProduto;
    QPushButton* btBuscaProduto;
    QLabel* lbProduto;
    QComboBox* cbCategoria;
    QCheckBox *ckAtivos, *ckTela;
    QSpinBox* edCopias;
    QListWidget* FileListBox1;
    QPushButton *btMarcarTodos, *btDesmarcarTodos, *btFiltrar, *btImprimir, *btSair;

    // The template folder, created when missing, and its "*.fr3" files.
    static std::string PastaEtiquetas();
    void FormShow();
    // Makes the file of the list the template.
    void EscolheFormato(const std::string& arquivo);
    bool ListaCarregada() const { return qrProdutos.FieldCount() > 0; }
    bool btFiltrarClick();
    void MarcaTodos(bool marcado);
    void edCodProdutoExit();
    void btBuscaProdutoClick();
    // The steps of "Imprimir"; true when the labels were shown or printed.
    bool btImprimirClick();

    // Loads a label template; nullptr after telling the operator why it cannot be used.
    static std::unique_ptr<TReport> CarregaFormato(const std::string& arquivo);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool mostrada_ = false;
};

// The text of a label's price: "R$ " and the price as "###,##0.00" ("R$ 1.234,50").
std::string ValorEtiqueta(double preco);

}  // namespace vantre
