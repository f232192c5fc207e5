#pragma once
// "Delivery - Fechamento": the payments of a delivery order, in two modes chosen at creation.
// - Save mode: the payments the customer announced (a larger note, so the courier brings the
//   change) replace the order's stored advance payments, without a cash movement; the discount,
//   total, document and courier tip are stored and the lines go to production. One transaction.
// - Conclude mode (the finishing screen creates it hidden and presses "Confirma"): the table
//   closing's run (TEncerraVendaMesa) over the stored payments, with card machines' brands, TEF,
//   the fiscal document, stock, the closed sale and the change handed to the courier.
// The same screen prints the delivery receipt (ImprimirRelatorio) for the monitor. Tag 1 after a
// successful confirmation.

#include <QDialog>
#include <functional>
#include <string>

#include "base/DateTime.h"
#include "sales/ParcelasPagamento.h"
#include "service/mesa/EncerraVendaMesa.h"
#include "shell/db/Conexao.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace vantre {

class TMoneyEdit;

// What the delivery closing knows of its order besides DadosFechamento (whose total_itens is the
// lines' total, acrescimo the delivery fee plus a credit sale's interest, pagamentos the list).
struct DadosDelivery {
    bool venda_concluida = false;  // conclude mode
    int id_entregador = 0;         // set by the finishing before "Confirma"
    std::string nome_entregador;
    double valor_tx = 0;           // the delivery fee as stored
    double desconto_percent = 0;
    double caixinha_entregador = 0;
    int sit_001 = 0;
    bool b_taxa_entrega = true;
    std::string observacoes;
    TDateTime data_abertura;
    std::string telefone1, telefone2, celular1, endereco, endereco_numero, endereco_complemento, bairro, cidade,
        endereco_referencia;
    double valor_desconto_itens = 0;
    int nro_itens = 0;

    // Settings of the workstation.
    bool modo_pos_delivery = false;  // CXMODOIMPDELIVERY = 1: tagged text on the role "DELIVERY"
    std::string mensagem_cupom;      // EDMENSAGEMCUPOMDELIVERY
    std::string cam_imp_delivery;    // CAMIMPDELIVERY
    bool taxa_adicional = false;     // TAXAADICIONAL
    bool imprime_fechamento = false;  // CKIMPRIMIRCUPOMFECHAMENTODELIVERY
    bool cede_troco_entregador = false;  // CKCEDERTROCOENTREGADORDELIVERY
    bool suprime_cabecalho = false;      // CKSUPRIMIRCABECALHORODAPEDELIVERY
    bool nao_imprime_cozinha = false;    // CKNAOIMPRIMIRCOZINHADELIVERY
    bool caixinha = false;               // CKCAIXINHAENTREGADOR
};

// Reads the order (header, customer, shift `id_caixa`) and its valid stored advance payments as
// the payment list; false when the order has no active line, no customer or is missing.
bool CarregaVendaDelivery(int id_venda, int id_caixa, DadosFechamento& d, DadosDelivery& e);
// The workstation's settings of the delivery closing.
void LeOpcoesDelivery(DadosFechamento& d, DadosDelivery& e);
// CalculaValorPago: the total (lines + fee - discount, 2 decimals), what the list pays, the
// remainder or the change (3 decimals).
void CalculaDelivery(DadosFechamento& d);

// The order's edit lock: the order screen holds it from "Editar" until it closes, so a second
// editor and the finishing are refused meanwhile. A session lock of the server: it dies with the
// workstation's connection.
extern const char* const kMsgPedidoEmEdicao;  // "Este pedido está sendo alterado em outro terminal."
class TBloqueioEdicaoPedido {
public:
    TBloqueioEdicaoPedido(int id_empresa, int id_venda, TConexao& conexao = ConexaoPadrao());
    ~TBloqueioEdicaoPedido();
    TBloqueioEdicaoPedido(const TBloqueioEdicaoPedido&) = delete;
    TBloqueioEdicaoPedido& operator=(const TBloqueioEdicaoPedido&) = delete;
    bool Bloqueia();  // false when another session edits the order
    void Libera();
    bool Bloqueado() const { return bloqueado_; }
    // True when no other session edits the order (this session's own lock does not count).
    static bool Livre(int id_empresa, int id_venda);

private:
    TConexao& conexao_;
    int64_t chave_;
    bool bloqueado_ = false;
};

// The delivery closing screen as its run sees it.
class TelaEncerramentoDelivery : public TelaEncerramentoMesa {
public:
    virtual DadosDelivery& Delivery() = 0;
    virtual void ImprimirRelatorio(bool com_entregador, int numero_vias) = 0;
};

// One press of "Confirma" in either mode.
class TEncerraVendaDelivery : public TEncerraVendaMesa {
public:
    explicit TEncerraVendaDelivery(TelaEncerramentoDelivery& tela);

protected:
    void Inicio() override;
    void DesfazEncerramentoVenda() override;
    // The lines' total: the order's stored total carries its fee and discount.
    double TotalConferido(const LeituraVenda& l) const override { return l.total_itens; }
    void AplicaJurosFiado() override;
    void ParcelasFiado() override;
    void chamaTef() override;
    bool CobraNoTef(size_t i) override;
    void GravaEncerramento() override;
    void NumeroCupomGravacao() override;
    void AtualizaVendaEncerramento() override {}
    void MovimentoCaixaLinha(int item, const PagamentoFechamento& p, double valor) override;
    std::string ObservacaoHaver() const override;
    void BaixaEstoqueVenda() override;
    void FechaVenda() override;
    void ImprimeEncerramento() override;
    void Final() override;

private:
    void GravaPagamentosAntecipados();
    TelaEncerramentoDelivery& delivery_tela_;
    DadosDelivery& delivery_;
    // The card data of the lines when the run began: a line charged by a run that failed is
    // charged again by the next.
    std::vector<PagamentoFechamento> antes_;
};

class TfrmControleDeliveryFechamento : public QDialog, public TelaEncerramentoDelivery {
    Q_OBJECT
public:
    // Refuses (its message, then EAbort) without an open shift of the user or without the order.
    TfrmControleDeliveryFechamento(QWidget* owner, int id_venda, bool concluir_venda);
    ~TfrmControleDeliveryFechamento() override;

    int Tag = 0;
    // Set by the finishing screen: its voucher memo and its wait panel.
    QPlainTextEdit* memo_tef = nullptr;
    std::function<void(bool)> mostra_aguarde;

    Q_INVOKABLE void ImprimirRelatorio(bool com_entregador, int numero_vias) override;

    bool insereParcela(int id_formapgto, const std::string& desc_formapgto, double valor,
                       const std::string& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado, bool flag_fiado,
                       const std::string& cod_bandeira, const std::string& desc_bandeira, int sfi_codigo,
                       bool flag_tef, bool flag_pos);
    void CalculaValorPago(bool flag_outros);
    void btDinheiroClick();
    void btChequeClick();
    void btFiadoClick();
    void PopupItemClick(int id_formapgto, const std::string& inicio, const std::string& legenda);
    void ExcluiParcela(int linha);
    void edDescontoPercentExit();
    void edDescontoExit();
    void btConfirmaClick();
    // Reads the order and its stored payments again (after a save, before a conclusion).
    void RecarregaPedido();

    QLabel *lblNroVenda, *lblCliente, *lblValorVenda, *lblTaxaEntrega, *lblDesconto, *lblValorTotal, *lblTotalPago,
        *lblValorRestante, *lblTroco, *lblCaixinha;
    TMoneyEdit *edDesconto, *edDescontoPercent, *edValor, *edCaixinha;
    QLineEdit *edAutorizacao, *edCPF;
    QPushButton *btDinheiro, *btCheque, *btFiado, *btCredito, *btDebito, *btOutra, *btConfirma, *btCancelar;
    QMenu *pmCredito, *pmDebito, *pmOutra;
    QTableWidget* gridPagamentos;
    QCheckBox* ckImprimirCupom;

    // TelaEncerramentoDelivery
    DadosFechamento& Dados() override { return dados_; }
    DadosMesa& Mesa() override { return mesa_; }
    DadosDelivery& Delivery() override { return delivery_; }
    void CalculaValorPago() override { CalculaValorPago(true); }
    void PostaEdicao() override;
    void HabilitaConfirma(bool habilitado) override;
    void FocaValorPagamento(int) override;
    bool ChamaFiscal(std::string& forma_selecionada) override;
    void MostraAguarde(bool mostra) override;
    void GravaComprovantesTef() override;
    void Fecha() override;
    void RecarregaVenda(const LeituraVenda& lida) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void MontaTela();
    void MontaBotoes();
    void MostraValores();
    bool AdicionaPagamento(int id_formapgto, const std::string& nome, bool dinheiro, bool fiado);

    DadosFechamento dados_;
    DadosMesa mesa_;  // unused by delivery orders: no cover, no service charge, no persons
    DadosDelivery delivery_;
    BotoesPagamento botoes_;
    bool mostrando_ = false;
};

}  // namespace vantre
