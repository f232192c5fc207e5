#pragma once
// "Controle Delivery - Finalizar": the courier is back or the customer collected the order. The
// order's payments may be changed (the delivery closing in save mode, shown), then "Confirma"
// concludes it through the same closing, hidden, with the courier, and records the delivery time.
// While shown it is the delivery's current closing screen for the card-payment module (vouchers
// into its memo, its wait panel). Tag 1 when the order was finished.

#include <QDialog>
#include <memory>
#include <string>

#include "shell/venda/TelaTef.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

class TfrmControleDeliveryFechamento;
class TPainelAguardeTef;

class TfrmControleDeliveryFinaliza : public QDialog, public TelaTef {
    Q_OBJECT
public:
    // Refuses (its message, then EAbort) without an open shift, without a sale, or when the
    // order cannot be closed.
    TfrmControleDeliveryFinaliza(QWidget* owner, int id_venda);
    ~TfrmControleDeliveryFinaliza() override;

    int Tag = 0;
    int id_venda = 0;

    void btAlterarPagamentoClick();
    bool btConfirmaClick();
    void btCancelarClick();
    // The courier chosen in the combo (0: none).
    void DefineEntregador(int id_usuario);
    TfrmControleDeliveryFechamento& Fechamento() { return *fechamento_; }

    QComboBox* cbEntregador;
    QLineEdit* edObservacao;
    QLabel *lbTroco, *lbReceber, *lblCliente, *lblSaida;
    QPlainTextEdit* MemoCupomTEF;
    TPainelAguardeTef* pAguardeTef;
    QPushButton *btAlterarPagamento, *btConfirma, *btCancelar;

    // TelaTef
    void AdicionaComprovante(int linha, const std::vector<std::string>& linhas) override;
    void MostraMensagem(bool operador, const std::string& mensagem) override;
    std::string MensagemOperador() const override;
    bool RecebeMensagens() const override { return false; }
    void MostraAguardeTef(bool mostra) override;
    void HabilitaTelaTef(bool habilitada) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

private:
    void CarregaVenda();
    void MostraValores();
    bool GravaVenda(bool entregue);

    std::unique_ptr<TfrmControleDeliveryFechamento> fechamento_;
    bool b_taxa_entrega_ = true;
    bool tem_saida_ = false;
};

}  // namespace vantre
