#pragma once
// "Nota Fiscal de Entrada": the company's incoming invoices, filtered by entry or issue date,
// status, supplier and CFOP; from here an invoice is typed or changed, imported from a supplier's
// XML, deleted while not posted, posted to stock and payables ("Lançar Nota") and reversed
// ("Estorna Nota"). A user holding b_acesso_nfe identifies himself when the screen opens.

#include <memory>
#include <string>

#include "base/DateTime.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vantre {

class TDataGrid;

// The list's filters as the screen holds them.
struct FiltroNotasEntrada {
    bool por_emissao = false;  // the dates are of issue; else of entry
    TDateTime data_inicial, data_final;
    int situacao = 0;          // 0 all, 1 typing (0), 2 posted (1)
    int cod_fornecedor = 0;    // 0: every supplier
    int cfop = 0;              // 0: every CFOP
};

// Opens the list into `q`, every value a parameter; the final date includes its whole day. True
// when it holds a row.
bool AbreNotasEntrada(TQuery& q, const FiltroNotasEntrada& filtro, int id_empresa);

class TfrmControleNotaFiscalEntrada : public TfrmModelo {
    Q_OBJECT
public:
    // A refused identification aborts the creation silently.
    explicit TfrmControleNotaFiscalEntrada(QWidget* owner);
    ~TfrmControleNotaFiscalEntrada() override;

    int id_usuario_nota = 0;
    int cod_fornecedor_filtro = 0;
    int cfop_filtro = 0;
    int id_setor_estoque = 1;

    QComboBox* cbTipoData;
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    QComboBox* cbSituacao;
    QLineEdit* edFornecedor;
    QToolButton* btBuscaFornecedor;
    QLabel* lbFornecedor;
    QLineEdit* edCFOP;
    QToolButton* btBuscaCFOP;
    QLabel* lbCFOP;
    QPushButton* btFiltrar;
    TDataGrid* cxGrid1;
    std::unique_ptr<TQuery> qrNotaEntrada;
    QPushButton *btSair, *btIncluir, *btExcluir, *btAlterar, *btLancarNota, *btEstornaNota, *btImportarXML;

    // "Filtrar"; true when the list holds a row.
    bool btPesquisarClick();
    void btIncluirClick();
    void btAlterarClick();
    void btImportarXMLClick();
    void btExcluirClick();
    void btLancarNotaClick();
    void btEstornaNotaClick();
    void edFornecedorExit();
    void edCFOPExit();
    void btBuscaFornecedorClick();
    void btBuscaCFOPClick();

    // `usuario_mov` 0: the user who opened the screen.
    bool LancarNota(int id_nota_entrada, int usuario_mov);
    bool EstornaNota(int id_nota_entrada, int usuario_mov);

private:
    // The selected row; false with "Nenhuma nota selecionada!" when the list is empty.
    bool Selecionada();
    int IdNota() const;
    int Situacao() const;
    int Numero() const;
};

}  // namespace vantre
