#pragma once
// "Venda - Fechamento": the modal screen that closes a counter or checkout sale. It shows what is
// to be paid, takes up to three payments with their forms, a discount or a surcharge, the customer
// and the consumer's CPF, and runs the closing procedure (TEncerraVenda) on "Confirma". Created
// hidden, it reprints a closed sale's receipt.
//
// The screen's state is a DadosFechamento that the procedure reads and changes; the controls edit
// it and show it again after every computation, and cdsVenda (the receipt's sale row) is written
// from it before anything prints.

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "base/DataSet.h"
#include "sales/CupomVenda.h"
#include "sales/EncerraVenda.h"
#include "shell/venda/TelaTef.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

class TMoneyEdit;
class TPainelAguardeTef;

// The customer search of the closing screens ("Alterar"): the company's active customers; the
// chosen customer's id, 0 when none was chosen.
int EscolheClienteFechamento(QWidget* dono, bool modo_touch, const std::string& order_by = {});

// The discount selector's entries, in their order.
enum class TipoDescontoAcrescimo { DescontoPercentual, DescontoReais, AcrescimoPercentual, AcrescimoReais };

class TfrmPDVFechamento : public QDialog, public TelaEncerramento, public TelaTef {
    Q_OBJECT
public:
    // Refuses (its message, then EAbort) without an open shift of the user or without an active
    // line. Every caller passes false and 0 for the last two arguments.
    TfrmPDVFechamento(QWidget* owner, int id_venda, bool modo_devolucao_pdv, double valor_devolucao);
    ~TfrmPDVFechamento() override;

    int Tag = 0;  // 1 after a successful closing, 0 after "Cancelar" or Esc

    // Options, read when the screen is created (the rest are in Dados()).
    std::string mensagem_txservico;
    bool impressora_modo_pos = false;  // CXMODOIMPCAIXA = 1: receipts as tagged text
    std::string impressora_caixa;      // CAMIMPCAIXA
    bool sugerir_nfce_contingencia = false;
    bool bTaxaAdicional = false;
    bool TransacaoComTef = false;
    int IndiceTransacaoTef = 0;
    bool modo_devolucao_pdv = false;
    double valor_devolucao = 0;

    // The receipt's sale row and payment list.
    TMemDataSet cdsVenda;
    TMemDataSet cdsParcelasPagamentos;

    // Controls (slot N is index N-1).
    QLabel* lblTotalItens;
    QLabel* lblValorTotal;
    QLabel* lblTotalPago;
    QLabel* lblValorRestante;
    QLabel* lblTroco;
    QLabel* lblNumeroCupom;
    QLabel* lblNomeCliente;
    QComboBox* cbDescontoAcrescimo;
    TMoneyEdit* edDescontoAcrescimo;
    std::array<QComboBox*, 3> cbFormaPag;
    std::array<TMoneyEdit*, 3> edValorPag;
    std::array<QLabel*, 3> lblAutorizacao;
    std::array<QLineEdit*, 3> edAutorizacao;
    std::array<QPlainTextEdit*, 3> MemoCupomTEF;  // "MemoCupomTEF1" to "MemoCupomTEF3": each line's vouchers
    QPlainTextEdit* MemoCupomTEFTodos;            // "MemoCupomTEF": every voucher of the closing
    // The wait panel of a card transaction, with the manager's messages to the operator and to
    // the customer; Esc on it asks whether to stop waiting for the manager.
    TPainelAguardeTef* pAguardeTef;
    QLabel* lMensagemOperador;
    QLabel* lMensagemCliente;
    QLineEdit* edCPF;
    QPushButton* btCliente;
    QMenu* pmCliente;
    // The closing's message line: why no fiscal coupon will be issued on a workstation that uses
    // a fiscal printer (hidden when nothing is missing).
    QLabel* lbAvisoFiscal;
    QCheckBox* ckImprimirCupom;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // The forms offered in a slot (1 to 3), in the slot's order (id, name, kind and integration);
    // its box shows an empty entry first.
    const std::vector<FormaPagamentoFechamento>& FormasSlot(int slot) const { return formas_[size_t(slot - 1)]; }
    // The slot's chosen form; nullptr when none.
    const FormaPagamentoFechamento* FormaSelecionada(int slot) const;
    TipoDescontoAcrescimo TipoDesconto() const;

    // Handlers.
    void btConfirmaClick();
    void btCancelarClick();
    void btClienteClick();
    void Remover1Click();
    // Leaving a slot's form box, entering and validating its amount box.
    void FormaPagamentoExit(int slot);
    void ValorPagamentoEnter(int slot);
    void ValorPagamentoExit(int slot);
    // Leaving the CPF box: an invalid CPF/CNPJ is told, the text kept.
    void edCPFExit();
    // Ctrl+G: the cash drawer, when the workstation uses one.
    void AbreGaveta();

    // Rebuilds the payment list of the closed sale from its closing and prints one copy.
    Q_INVOKABLE void ReimpressaoCupom();
    // The receipt's options of this screen.
    OpcoesCupom Opcoes() const;
    // cdsVenda from the screen's state.
    void AtualizaCdsVenda();

    // TelaEncerramento
    DadosFechamento& Dados() override { return dados_; }
    void CalculaValorPago() override;
    void PostaEdicao() override;
    void HabilitaConfirma(bool habilitado) override;
    void FocaFormaPagamento(int slot) override;
    void FocaValorPagamento(int slot) override;
    void FocaAutorizacao(int slot) override;
    void Alterar1Click() override;
    void PermiteCalculo(bool permite) override;
    void SelecionaAcrescimoReais() override;
    void RestauraDescontoAcrescimo() override;
    bool ChamaFiscal(std::string& forma_selecionada) override;
    void AtualizaImprimirCupom() override;
    void MostraAguarde(bool mostra) override;
    void LimpaParcelas() override;
    void insereParcela(int id_formapgto, const std::string& desc_formapgto, double valor,
                       const std::string& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado,
                       bool flag_fiado) override;
    void ImprimeCupom(bool relatorio2, int numero_vias) override;
    void ImprimePainelSenha() override;
    void ImprimeProdutos() override;
    void ImprimeComprovantesTef() override;
    void GravaComprovantesTef() override;
    void Fecha() override;

    // TelaTef: what the card-payment module writes here while the screen is open.
    void AdicionaComprovante(int linha, const std::vector<std::string>& linhas) override;
    void MostraMensagem(bool operador, const std::string& mensagem) override;
    std::string MensagemOperador() const override;
    void MostraAguardeTef(bool mostra) override;
    void HabilitaTelaTef(bool habilitada) override;
    // Esc while the wait panel shows: confirmed, the module stops waiting for the manager.
    void InterrompeEsperaTef();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MontaTela();
    void AbreVenda();
    void AbreFormas();
    void LeOpcoes();
    void Computa();
    void MostraValores();
    void SelecionaForma(int slot, int indice);
    void AtualizaAutorizacao(int slot);
    void CarregaNomeCliente();
    void Foca(QWidget* w);
    static bool Visivel(const QWidget* w);

    DadosFechamento dados_;
    std::array<std::vector<FormaPagamentoFechamento>, 3> formas_;
    double desconto_acrescimo_ = 0;  // the discount box's value
    bool calculo_permitido_ = false;
    bool mostrando_ = false;  // the controls are being refreshed from the state
    // The selector and box before a credit sale's interest took them over.
    bool salvo_ = false;
    int tipo_salvo_ = 0;
    double valor_salvo_ = 0;
    QLabel* lblAguarde = nullptr;
};

}  // namespace vantre
