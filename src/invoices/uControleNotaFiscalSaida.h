#pragma once
// "Nota Fiscal": the outgoing invoices (model 55) of the login company, where each is typed,
// changed, deleted, sent, printed, consulted, cancelled, corrected, e-mailed, and where a closed
// sale is imported. The sale closings create it hidden to issue a sale's NF-e.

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

class TDAZaNFe;
class TDAZaNFeDANFeRL;
class TDataGrid;
struct ConfiguracaoListaNFe;

// The list's filters as the screen holds them.
struct FiltroNotasSaida {
    int id_nota = 0;          // not 0: exactly that invoice, every other filter ignored
    int tipo_data = 0;        // 0 issue, 1 exit, 2 cancellation
    bool tem_data_inicial = true, tem_data_final = true;
    TDateTime data_inicial, data_final;
    int cod_cliente = 0;
    int situacao = 0;         // 0 all, 1 typing (0), 2 authorised (11), 3 cancelled (2)
    std::string cfop;
    int finalidade = 99;      // 99 all
};

// Opens the list into `q`: every typed value a parameter. True when it holds a row.
bool AbreNotasSaida(TQuery& q, const FiltroNotasSaida& filtro, int id_empresa);

// Deletes an invoice typed and never sent (status 0) with its instalments, lines, referenced
// documents and payments, in one transaction. False when it is not in status 0 (nothing deleted).
bool ExcluiNotaSaida(int id_nota, int id_empresa);

class TfrmControleNotaFiscalSaida : public TfrmModelo {
    Q_OBJECT
public:
    // `id_usuario` 0: a user holding `b_acesso_nfe` identifies himself first; a refusal aborts
    // the creation silently.
    TfrmControleNotaFiscalSaida(QWidget* sender, int id_usuario);
    ~TfrmControleNotaFiscalSaida() override;

    int id_usuario_nota = 0;
    int cod_cliente = 0;
    bool b_config_nfe_ok = false;

    QComboBox* cbTipoData;
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    QComboBox* cbSituacao;
    QLineEdit* edCodCliente;
    QToolButton* btBuscaCliente;
    QLabel* lbNomeCliente;
    QLineEdit* edCFOP;
    QToolButton* btBuscaCFOP;
    QLabel* lbDescricaoCFOP;
    QComboBox* cbFinalidade;
    QPushButton* btFiltrar;
    TDataGrid* cxGrid1;
    std::unique_ptr<TQuery> qrNotaSaida;
    // The screen's NF-e component (correction letters) and what its set-up read.
    std::unique_ptr<TDAZaNFe> DAZaNFe1;
    std::unique_ptr<TDAZaNFeDANFeRL> DAZaNFeDANFeRL1;
    std::unique_ptr<ConfiguracaoListaNFe> configuracao;

    QPushButton* btIncluir;
    QPushButton* btAlterar;
    QPushButton* btExcluir;
    QPushButton* btEnviarNFE;
    QPushButton* btImprimir;
    QPushButton* btCancelar;
    QPushButton* btOpcoes;
    QPushButton* btRelatorio;
    QPushButton* btSair;

    // True when the list holds at least one row.
    bool Filtrar(int IdNota);
    // Part of a closing's road and of "Importar Venda": the id of the new invoice (0: none).
    int ImportarVenda(int IdVenda);

    void btIncluirClick();
    void btAlterarClick();
    void btExcluirClick();
    void btEnviarNFEClick();
    void btImprimirClick();
    void btCancelarClick();
    void CartaCorrecaoClick();
    void EnviarEmailClick();
    void ConsultaClick();
    void InutilizacaoClick();
    void EditarClienteClick();
    void ImportarVendaClick();
    void btRelatorioClick();
    void edCodClienteExit();
    void edCFOPExit();
    void btBuscaClienteClick();
    void btBuscaCFOPClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The selected row's invoice; false with "Nenhuma nota selecionada!" when the list is empty.
    bool Selecionada(const std::string& vazia = "Nenhuma nota selecionada!");
    bool ConfigOk();
    int IdNota() const;
    int Situacao() const;
};

}  // namespace vantre
