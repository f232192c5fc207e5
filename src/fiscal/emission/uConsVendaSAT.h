#pragma once
// "Consulta de vendas Fiscais": the login company's sales of a period that carry a fiscal document
// (CF-e of a SAT or an MF-e, NFC-e, fiscal-printer coupon), and the actions on the selected one:
// reprint, cancel the document and then the sale, e-mail its receipt as PDF, void NFC-e numbers,
// consult an NFC-e sent without an answer, send one offline NFC-e or all of them.

#include <memory>
#include <string>

#include "base/DateTime.h"
#include "shell/db/Query.h"
#include "shell/forms/uPadrao.h"
#include "ui/GridStyles.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vantre {

class TDataGrid;
class TDateEdit;
class TRadioGroup;

// The list's filters as the screen holds them.
struct FiltroVendasSAT {
    TDateTime data_inicial, data_final;  // whole days, both included
    std::string cupom;                   // digits, or empty
    std::string cliente;                 // a part of the customer's name, or empty
    int situacao = 0;     // 0 all, 1 issued, 2 cancelled, 3 in contingency
    int tipo_venda = 0;   // 0 all, then "Mesa", "Delivery", "Balcão", "Comanda", "PDV"
    int tipo_fiscal = 0;  // 0 SAT, 1 NFCe, 2 ECF, 3 MFE
};

// Opens the list into `q`: one statement with the sending status computed from the server's clock
// (status_envio_sefaz 1..7, 0 when none applies) and every typed value a parameter; a coupon that
// is not a number lists nothing.
void AbreVendasSAT(TQuery& q, const FiltroVendasSAT& filtro, int id_empresa);
// The CF-e of SAT issued by the company in the period.
double TotalSATEmitidos(TDateTime data_inicial, TDateTime data_final, int id_empresa);
// The text of a sending status ("" for none).
std::string TextoStatusEnvio(int status);

class TfrmConsVendaSAT : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmConsVendaSAT(QWidget* sender);
    ~TfrmConsVendaSAT() override;

    TDateEdit* dtpDataInicial;
    TDateEdit* dtpDataFinal;
    QLineEdit* edCupom;
    QLineEdit* edCliente;
    TRadioGroup* rgSituacao;
    TRadioGroup* rgTipoVenda;
    TRadioGroup* rgTipoFiscal;
    QPushButton* btPesquisar;
    TDataGrid* cxGrid2;
    QLabel* lbChaveAcesso;
    QLabel* lbChaveCancelamento;
    QLabel* lbTotalSAT;
    QPushButton* btImprimir;
    QPushButton* btExcluir;
    QPushButton* btInutilizacaoNFCe;
    QPushButton* btEnviarEmail;
    QPushButton* btOpcoes;
    QPushButton* btCancelar;
    QMenu* pmOpcoes;
    QAction* MConsultar;
    QAction* MEnviar;
    QAction* MEnviarContingencias;
    std::unique_ptr<TQuery> qrVendasSAT;
    double SatTotal = 0;

    FiltroVendasSAT Filtro() const;

    void btPesquisarClick();
    void btImprimirClick();
    void btExcluirClick();
    void btInutilizacaoNFCeClick();
    void btEnviarEmailClick();
    void btOpcoesClick();
    void pmOpcoesPopup();
    void MConsultarClick();
    void MEnviarClick();
    void MEnviarContingenciasClick();
    void btCancelarClick();
    // The row style: cxFundoVermelho for a cancelled document or sale.
    TGridStyle cxGrid2DBTableView1StylesGetContentStyle(int row) const;

    // Sends the offline and refused NFC-e of the current list (its own status decides each one);
    // the log file of the run in ArquivoLogEnvio ("" when nothing was sent).
    bool EnviaNFCeContingencia(int& qtde_notas);
    std::string ArquivoLogEnvio;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The grid's current row made the list's current record; false on a closed or empty list.
    bool Selecionada();
    void MostraDadosCupom();
    // The cancellation of the current row's document and sale (the row's checks done).
    void CancelaDocumento(int id_usuario, const std::string& justificativa);
    void CancelaNFCeContingencia(int id_usuario, const std::string& justificativa);
    // The event of an authorised NFC-e, then the sale.
    void CancelaCupomECF(int id_usuario, const std::string& justificativa);
    void CancelaNFCeAutorizada(int id_usuario, const std::string& justificativa);
    bool CancelaSomenteVenda(int id_usuario, const std::string& justificativa);
    // The CF-e file of the current row, "" when it does not exist.
    std::string ArquivoCFe() const;
    bool shown_ = false;
};

}  // namespace vantre
