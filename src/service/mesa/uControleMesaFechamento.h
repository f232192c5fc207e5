#pragma once
// "Mesa - Fechamento": the modal screen that closes a table, a tab or a touch-counter sale. It
// shows the sale with its cover charge, service charge and split by persons, the advance payments
// already taken as fixed payment lines, takes any number of payment lines from its buttons and
// runs the table closing (TEncerraVendaMesa) on "Confirma". Tag 1 when the sale was closed.

#include <QDialog>
#include <string>
#include <vector>

#include "base/DataSet.h"
#include "sales/ParcelasPagamento.h"
#include "service/mesa/EncerraVendaMesa.h"
#include "shell/venda/TelaTef.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vantre {

class TMoneyEdit;
class TPainelAguardeTef;
class TTouchKeyboard;

class TfrmControleMesaFechamento : public QDialog, public TelaEncerramentoMesa, public TelaTef {
    Q_OBJECT
public:
    // Refuses (its message, then EAbort) without an open shift of the user or without the sale.
    TfrmControleMesaFechamento(QWidget* owner, int id_venda, bool modo_touch);
    ~TfrmControleMesaFechamento() override;

    int Tag = 0;
    bool modo_touch = false;

    // insereParcela of the payment list (ParcelasPagamento.h); false when not added.
    bool insereParcela(int id_formapgto, const std::string& desc_formapgto, double valor,
                       const std::string& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado, bool flag_fiado,
                       const std::string& cod_bandeira, const std::string& desc_bandeira, int sfi_codigo,
                       bool flag_tef, bool flag_pos);
    // Recomputes; without `flag_outros`, while shown, focuses the amount box with its text selected.
    void CalculaValorPago(bool flag_outros);

    // The payment buttons (the amount and the authorisation from their boxes).
    void btDinheiroClick();
    void btChequeClick();
    void btFiadoClick();
    // A card or "Outra" item: `inicio` "Crédito ", "Débito " or "", the item's caption.
    void AdicionaFormaMenu(int id_formapgto, const std::string& inicio, const std::string& legenda);
    // The row's delete button.
    void ExcluiParcela(int linha);
    // "Não cobrar taxa do garçom" changed; the discount boxes left.
    void ckNaoCobrarTaxaClick();
    void edDescontoPercentExit();
    void edDescontoExit();
    void btConfirmaClick();
    // Ctrl+S / Ctrl+N: the CF-e of the company's latest closed sale.
    void EmiteCFeUltimaVenda();
    // The receipt of this screen.
    void ImprimeCupom(int numero_vias);

    // Controls.
    QLabel *lblDescricaoMesa, *lblValorVenda, *lblTaxaServico, *lblTotalCouvert, *lblValorTotal, *lblTotalPago,
        *lblTotalAntecipado, *lblValorRestante, *lblTroco, *lblValorPessoa, *lblValorPessoaTotal, *lblNomeCliente,
        *lblMensagemCouvert;
    QCheckBox* ckNaoCobrarTaxa;
    QSpinBox *edNroCouvertM, *edNroCouvertF, *edNroPessoas;
    TMoneyEdit *edCouvertM, *edCouvertF, *edDesconto, *edDescontoPercent, *edValor;
    QLineEdit *edAutorizacao, *edCPF;
    QPushButton *btDinheiro, *btCheque, *btFiado, *btCredito, *btDebito, *btOutra, *btCliente, *btConfirma, *btCancelar;
    QMenu *pmCredito, *pmDebito, *pmOutra;
    QTableWidget* gridItens;
    QTableWidget* gridPagamentos;
    QCheckBox* ckImprimirCupom;
    QPlainTextEdit* MemoCupomTEF;
    TTouchKeyboard* tecladoNumerico;  // shown in touch mode; Esc hides it
    TPainelAguardeTef* pAguardeTef;
    QLabel *lMensagemOperador, *lMensagemCliente;

    // TelaEncerramentoMesa
    DadosFechamento& Dados() override { return dados_; }
    DadosMesa& Mesa() override { return mesa_; }
    void CalculaValorPago() override { CalculaValorPago(true); }
    void PostaEdicao() override;
    void HabilitaConfirma(bool habilitado) override;
    void FocaValorPagamento(int) override;
    void Alterar1Click() override;
    bool ChamaFiscal(std::string& forma_selecionada) override;
    void MostraAguarde(bool mostra) override;
    void ImprimeCupom(bool relatorio2, int numero_vias) override { ImprimeCupom(numero_vias); }
    void ImprimePainelSenha() override;
    void GravaComprovantesTef() override;
    void Fecha() override;
    void RecarregaVenda(const LeituraVenda& lida) override;
    bool EscolheGarcom(int& id_usuario) override;

    // TelaTef
    void AdicionaComprovante(int linha, const std::vector<std::string>& linhas) override;
    void MostraMensagem(bool operador, const std::string& mensagem) override;
    std::string MensagemOperador() const override;
    void MostraAguardeTef(bool mostra) override;
    void HabilitaTelaTef(bool habilitada) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void MontaTela();
    void AbreItens();
    void MontaBotoes();
    void MostraValores();
    void MostraParcelas();
    bool AdicionaPagamento(int id_formapgto, const std::string& nome, bool dinheiro, bool fiado);
    void CarregaNomeCliente();

    DadosFechamento dados_;
    DadosMesa mesa_;
    BotoesPagamento botoes_;
    bool mostrando_ = false;
    QLabel* lblAguarde = nullptr;
};

}  // namespace vantre
