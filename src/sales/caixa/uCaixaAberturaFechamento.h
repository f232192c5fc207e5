#pragma once
// Opening and closing the cash register shift of the login record. The constructor runs the
// mode's checks and abandons (EAbort, after its message) when one refuses; the confirmation of an
// opening writes the shift, its float movement and the float leaving the cash bank account in one
// transaction; the confirmation of a closing first sends the shift's pending contingency NFC-e,
// then writes the closing, the counted cash and its difference into the cash bank account in one
// transaction that only a shift still open takes (a second confirmation or a retry writes
// nothing twice) and that no sale of the shift still being closed lets through, then e-mails and
// prints outside it.

#include <QDialog>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/Variant.h"
#include "shell/db/Conexao.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

// What the operator informs at a shift's closing: the values counted and the note.
struct ValoresInformadosCaixa {
    double dinheiro = 0, cartao = 0, cheque = 0, outros = 0;
    std::string observacao;  // stored in caixa.observacao (an empty note as none)
};

// The sales whose closing paid into the shift and has not ended: its rows and cash are written and
// the sale is neither closed nor cancelled (its fiscal document is being issued, or its run was cut
// off and waits for the next "Confirma"). One line each, as the open sales are listed ("Venda: %d |
// Resp.: %s | Tipo: %s | Valor: R$ %.2f "), joined by line breaks; empty when there is none.
std::string VendasEmEncerramentoCaixa(TConexao& conexao, int id_empresa, int id_caixa);

// The shift's closing refused while sales of it are being closed, with their list.
class ECaixaComVendasEmEncerramento : public Exception {
public:
    explicit ECaixaComVendasEmEncerramento(const std::string& vendas);
    std::string ClassName() const override { return "ECaixaComVendasEmEncerramento"; }
};

// Closes the shift while it is still open, inside the caller's transaction: its status, closing
// date and time, counted values and note, period and closing user, and then, in a statement of its own,
// its balance (valor_total = fn_saldo_caixa). The first UPDATE takes the shift's row: it waits for
// the movements being written under the row's share lock (a sale closing, a reversal, the undo of
// a closing) and every later one finds the shift closed, so the balance stored counts every
// movement the shift has. False, nothing written, when the shift was no longer open;
// ECaixaComVendasEmEncerramento (the caller's transaction to be undone) while a sale of the shift
// is being closed: its cash may still be taken back out.
bool GravaFechamentoCaixa(TConexao& conexao, int id_empresa, int id_caixa, const ValoresInformadosCaixa& valores,
                          int periodo, int id_usuario_fechamento);

class TfrmCaixaAberturaFechamento : public QDialog {
    Q_OBJECT
public:
    // "A" (any case): opening; anything else: closing.
    TfrmCaixaAberturaFechamento(QWidget* sender, const std::string& tipomovimento);
    ~TfrmCaixaAberturaFechamento() override;

    int Tag = 0;
    std::string tmovimento;
    int id_usuario_caixa = 0;
    std::string nome_usuario_caixa;
    int cod_conta_corrente = 0;
    std::string sCamImpCaixa;
    bool bFechamentoCaixaEmail = false;
    std::string sEmailFechamentoCaixa;
    double valor_dinheiro = 0;  // expected cash of the shift being closed
    // The last ticket built (tagged text), kept when the printer did not take it.
    std::string TextoTicket;

    QLabel* lblTitulo;
    QLineEdit* edUsuario;
    QLineEdit* edDataHora;
    QComboBox* cbPeriodo;
    QLineEdit* edValorDinheiro;
    QLineEdit* edValorCartao;
    QLineEdit* edValorCheque;
    QLineEdit* edValorOutros;
    QPlainTextEdit* mmObservacao;
    QPushButton* btnConfirma;
    QPushButton* btnCancelar;
    QPushButton* btnAbrirGaveta;
    QPushButton* btnSaida;
    QPushButton* btnEntrada;

    // Step 5 of the closing mode: the expected values by payment form into valor_dinheiro.
    void CarregaValoresEsperados();
    // "Confirma": the mode's confirmation; true when the shift was opened or closed.
    bool btnConfirmaClick();
    bool ConfirmaAbertura();
    bool ConfirmaFechamento();
    // "Saída (Sangria)" / "Entrada (Suprimento)": the movement dialog, then the expected values again.
    void LancaMovimento(const std::string& tipo);

    // The period preset for a workstation hour: 0 "Manhã" (6 to 11), 1 "Tarde" (13 to 18), else 2 "Noite".
    static int PeriodoDaHora(int hora);

private:
    void CalculaDinheiroEsperado();
    void VerificaAbertura();
    void VerificaFechamento();
    std::string TextoPeriodo() const;
    std::string SufixoUsuario() const;
    double Valor(QLineEdit* campo) const;
    void ImprimeTicket(const std::string& titulo, int id_caixa);
    void EnviaEmailFechamento(int id_caixa);
    void Conclui();

    bool bFechamentoVendaAberta_ = false, bFechamentoOutroUsuario_ = false, bFechamentoPagAntecipado_ = false,
         bBuscarValores_ = true;
};

// The opening or closing ticket: 42 columns of tagged text, lines joined by "\r\n". `totais` (closing
// only) are the payment-form totals of the shift.
struct DadosTicketCaixa {
    std::string titulo, data_abertura, hora_abertura, usuario_abertura, usuario_fechamento, terminal;
    double dinheiro = 0, cartao = 0, cheque = 0, outros = 0;
    std::string observacao, data_hora;
    bool fechamento = false;
};
struct TotalFormaPagamento;
std::string TextoTicketAberturaFechamento(const DadosTicketCaixa& d, const std::vector<TotalFormaPagamento>& totais);

}  // namespace vantre
