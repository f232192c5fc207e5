#pragma once
// One advance payment of a table, a tab or a touch sale ("Controle de mesa - Pagamento
// antecipado"): the amount, the authorisation and a note; cash and cheque save at once, the card
// menus take the payment through the card-payment manager (TEF) or a card machine (POS), "Outra"
// any other form. The payment is written with its cash movement in one transaction
// (GravaPagamentoAntecipado), which checks the amount again against what the sale still owes; a
// card charge is on record before it is confirmed, and undone through the manager when the
// payment cannot be written. While shown, the screen is the card-payment module's open
// advance-payment screen (vouchers, messages, wait panel). It saves at most one payment and
// closes; it returns no result.

#include <string>

#include "service/mesa/uControleMesaPagamentoAntecipadoDados.h"
#include "shell/forms/uFrmModelo.h"
#include "shell/venda/PagamentoCartao.h"
#include "shell/venda/TelaTef.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

class TMoneyEdit;
class TTouchKeyboard;
struct TPreparedReport;

class TfrmControleMesaPagamentoAntecipadoNovo : public TfrmModelo, public TelaTef {
    Q_OBJECT
public:
    TfrmControleMesaPagamentoAntecipadoNovo(QWidget* owner, int id_venda, int id_usuario, double valor_maximo,
                                            bool modo_touch);
    ~TfrmControleMesaPagamentoAntecipadoNovo() override;

    int venda;
    int id_usuario;
    double valor_maximo;
    bool modo_touch;
    std::string sFormaPgto, sCodBandeira, sDescBandeira, sAutorizacao;
    std::string sCamImpCaixa;
    bool impressora_modo_pos = false;
    bool StatusTransacao = false;
    bool TransacaoComTef = false;
    std::string mesa_comanda;  // the caption line: the table's name, "COMANDA n" or "VENDA"

    // The row being inserted.
    PagamentoAntecipado pagamento;
    int id_pagamento = 0;  // the saved row's id; 0 until saved

    QLabel* lbTitulo;
    QLabel* lbMesaComanda;
    TMoneyEdit* edValor;
    QLineEdit* edAutorizacao;
    QPlainTextEdit* edObservacao;
    QPushButton *btDinheiro, *btCheque, *btCredito, *btDebito, *btOutra, *btFiado, *btCancelar;
    QMenu *pmCredito, *pmDebito, *pmOutra;
    QFrame* pAguardeTef;
    QLabel* lAguardeTef;
    QPlainTextEdit* MemoCupomTEF;  // the vouchers of the card payment (hidden)
    TTouchKeyboard* teclado = nullptr;

    // The payment buttons' forms (0: none).
    int forma_dinheiro = 0, forma_cheque = 0, credito_tef = 0, credito_pos = 0, debito_tef = 0, debito_pos = 0;

    // "Valor" as the screen reads it: empty 0, a negative value positive.
    double Valor() const;
    // The value check: 0 or less, or above valor_maximo: the message, the focus on "Valor", false.
    bool ValidaValor();

    void btDinheiroClick();
    void btChequeClick();
    // A card or "Outra" menu item: `prefixo` "Crédito ", "Débito " or "", the item's caption.
    void PopupItemClick(int id_formapgto, const std::string& prefixo, const std::string& caption);
    void btCancelarClick();

    // One card transaction of `valor` through the installed manager, payment code `crt`; the
    // approval on record (venda_transacao_tef "A", slot 0), confirmed once the payment is written.
    // True when approved.
    bool chamaTef(const std::string& crt, double valor);
    // Saves the payment (the cash movement and the row); true when saved, the receipt question
    // asked and the screen closed.
    bool SalvaPagamento();
    // The receipt of the saved payment, in the report preview.
    TPreparedReport ReciboPagamento() const;
    void ImprimeRecibo();

    // TelaTef
    void AdicionaComprovante(int linha, const std::vector<std::string>& linhas) override;
    void MostraMensagem(bool operador, const std::string& mensagem) override;
    std::string MensagemOperador() const override;
    void MostraAguardeTef(bool mostra) override;
    void HabilitaTelaTef(bool habilitada) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void CarregaBotoes();
    void Atencao(const std::string& texto);
    void GravaComprovantes();
    // Undoes the charge that this screen could not keep; false when the manager refused.
    bool DesfazCartao();
    // Confirms the charge once its payment is written; false (said) when the manager did not.
    bool ConfirmaCartao();

    int id_transacao_tef_ = 0;
    RespostaCartao resposta_;
    double valor_cartao_ = 0;
};

}  // namespace vantre
