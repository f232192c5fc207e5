#pragma once
// "Gerenciador TEF": runs the administrative function of a TEF manager (to cancel or reprint a card
// transaction) on a component of its own, collects the receipts the manager produces as text and
// shows them in a print preview. The sale cancellation opens it for a sale paid by card
// (CancelaTransacoesVendaTEF): the cancellations its administrative function confirms are matched
// to the sale's card transactions.
//
// Errors of the manager go to the operator (Dialogs) and to the receipt log; the screen hooks
// nothing of the program's.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "shell/venda/PagamentoCartao.h"
#include "tef/DAZaTEFD.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace vantre {

struct TPreparedReport;

// A cancellation the manager confirmed: the cancelled transaction's NSU (the response's
// NSUTransacaoCancelada, else its NSU), network and amount.
struct CancelamentoTef {
    std::string nsu, rede;
    double valor = 0;
};

class TFGerenciaTef : public QDialog {
public:
    // `valorInformado`: the TEF data module's amount, which the manager may ask as the subtotal.
    explicit TFGerenciaTef(QWidget* owner = nullptr, double valorInformado = 0);
    ~TFGerenciaTef() override;

    std::unique_ptr<TDAZaTEFD> DAZaTEFD1;
    QComboBox* cbxGP = nullptr;
    QPushButton* bInicializar = nullptr;
    QLabel* sTEFDial = nullptr;
    QCheckBox* ckTEFDIAL = nullptr;
    QWidget* pMensagem = nullptr;
    QWidget* pMensagemOperador = nullptr;
    QWidget* pMensagemCliente = nullptr;
    QLabel* lMensagemOperador = nullptr;
    QLabel* lMensagemCliente = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* bCancelarResp = nullptr;

    bool cancelarTransacaoTef = false;
    double valorInformado = 0;
    // The cancellations confirmed while the screen was open, in order.
    std::vector<CancelamentoTef> CancelamentosConfirmados;

    void FormCreate();
    void bInicializarClick();
    void cbxGPChange();
    void ckTEFDIALChange();
    void bCancelarRespClick() { fCancelado = true; }
    void pMensagemOperadorClick() { pMensagem->hide(); }
    void pMensagemResize();
    bool FormCloseQuery() const { return isEnabled(); }
    void FormClose();
    // The receipt report of the log's text: one 80 mm roll page, 1000 mm high, 2 mm margins, Arial.
    TPreparedReport comprovantes() const;

    // The component's events.
    void DAZaTEFD1AguardaResp(const std::string& Arquivo, int SegundosTimeOut, bool& Interromper);
    void DAZaTEFD1ExibeMsg(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem, int& AModalResult);
    void DAZaTEFD1BloqueiaMouseTeclado(bool Bloqueia, bool& Tratado);
    void DAZaTEFD1RestauraFocoAplicacao(bool& Tratado);
    void DAZaTEFD1ComandaECF(TDAZaTEFDOperacaoECF Operacao, TDAZaTEFDResp& Resp, int& RetornoECF);
    void DAZaTEFD1ComandaECFSubtotaliza(double DescAcre, int& RetornoECF);
    void DAZaTEFD1ComandaECFAbreVinculado(const std::string& COO, const std::string& IndiceECF, double Valor,
                                          int& RetornoECF);
    void DAZaTEFD1ComandaECFImprimeVia(TDAZaTEFDTipoRelatorio TipoRelatorio, int Via,
                                       const std::vector<std::string>& ImagemComprovante, int& RetornoECF);
    void DAZaTEFD1InfoECF(TDAZaTEFDInfoECF Operacao, std::string& RetornoECF);
    void DAZaTEFD1AntesFinalizarRequisicao(TDAZaTEFDReq& Req);
    void DAZaTEFD1DepoisConfirmarTransacoes(TDAZaTEFDRespostasPendentes& RespostasPendentes);
    void DAZaTEFD1MudaEstadoReq(TDAZaTEFDReqEstado EstadoReq);
    void DAZaTEFD1MudaEstadoResp(TDAZaTEFDRespEstado EstadoResp);

    // The simulated printer's state letter ("L", "V", "P", "R", else "O").
    std::string LetraEstado() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    enum class EstadoEcf { tpsLivre, tpsVenda, tpsSubTotal, tpsTotalPagar, tpsPagamento, tpsRelatorio };
    // The TEF Dial light and box; with `comGerenciador` the list shows the current manager too.
    void AtualizaStatus(bool comGerenciador = true);
    void AdicionaLog(const std::string& linha);
    void AtualizaPainelMensagem();
    // An error of the manager: the log, the operator, and the message panel away.
    void TrataErros(const std::string& mensagem);

    bool fCancelado = false;
    EstadoEcf estadoSimuladoEcf = EstadoEcf::tpsLivre;
};

// The names of the manager kinds, in the component's order (gpNenhum to gpTefElgin).
const std::vector<std::string>& NomesTiposGerenciadorTEF();

// The sale cancellation's card step: opens "Gerenciador TEF" modally and returns the sale's card
// transactions with `cancelada` set for each one a confirmed cancellation matched (by its NSU and
// amount, through the sale's rows of venda_transacao_tef); every row of a confirmed cancellation's
// NSU and amount ("A", "C" or "U") becomes "D".
std::vector<TransacaoCartao> CancelaTransacoesVendaTEF(int id_venda, std::vector<TransacaoCartao> transacoes,
                                                       double valorInformado = 0);
// The matching step alone, after the screen closed.
std::vector<TransacaoCartao> CasaCancelamentosTEF(int id_empresa, int id_venda,
                                                  const std::vector<CancelamentoTef>& cancelamentos,
                                                  std::vector<TransacaoCartao> transacoes);

}  // namespace vantre
