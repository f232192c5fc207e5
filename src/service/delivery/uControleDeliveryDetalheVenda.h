#pragma once
// "Venda": the delivery order screen. A new order's row (kind "D", status 0) is inserted when the
// screen opens, its id and order number taken under locks; the lines are written to the database
// at once, each under the order's hold with its number taken inside the insert. "Editar" takes the
// order's edit lock (a second editor and the finishing are refused meanwhile) and copies the lines
// and their options, which "Cancelar" puts back in one transaction. "Confirmar" runs the delivery
// closing in save mode and opens the order (8) or schedules it (19).

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "base/DataSet.h"
#include "base/DateTime.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vantre {

class TBloqueioEdicaoPedido;
class TMoneyEdit;

// The order row as the screen holds it.
struct PedidoDelivery {
    int ven_001 = 0;
    int nro_venda = 0;
    int id_cliente = 0;  // 0: none
    TDateTime data_cadastro;
    std::string tipo_venda = "D";
    double desconto = 0, acrescimo = 0, total_venda = 0, desconto_percent = 0, total_itens = 0;
    int sit_001 = 0;
    int usu_001_1 = 0;
    std::string observacao, cpf_cliente;
    bool b_taxa_entrega = true;
    std::string data_agendamento;  // "dd/mm/yyyy" or empty
    std::string hora_agendamento;  // "hh:mm" or empty
    int id_caixa_abertura = 0;
    std::string terminal_abertura;
};

// The customer row of the order.
struct ClientePedido {
    bool encontrado = false;
    std::string nome, telefone1, celular1, endereco, endereco_numero, bairro, cidade;
    std::string cli_004;
    int pontos_atuais = 0, nro_vendas = 0;
    double taxa_delivery = 0;
};

// The product looked up for the next line.
struct ProdutoPedido {
    int id_material = 0;
    std::string descricao, unidade;
    double quantidade = 1, valor_unit = 0, valor_unit_ref = 0;
    int cod_impressora = 0;
    std::string tamanho;
    bool b_venda_tamanho = false, b_peso_balanca = false, b_exige_70pc_valor_unit = false, opcional = false;
    bool b_exige_alterar_preco_venda = false;
    double ValorTotal() const { return quantidade * valor_unit; }
};

class TfrmControleDeliveryDetalheVenda : public QDialog {
    Q_OBJECT
public:
    // id_venda 0: a new order for id_cliente. Refuses (its message, then EAbort) without an open shift.
    TfrmControleDeliveryDetalheVenda(QWidget* owner, int id_venda, int id_cliente, const std::string& tipo_venda,
                                     bool visualizar_somente);
    ~TfrmControleDeliveryDetalheVenda() override;

    enum class TEstado { Fechada, Navegando, Editando };

    int id_venda = 0;
    bool b_visualizar = false;
    PedidoDelivery pedido;
    ClientePedido cliente;
    std::optional<ProdutoPedido> produto;
    TEstado Estado() const { return estado_; }

    // Handlers (the steps callable without clicking).
    void NovoRegistro();
    Q_INVOKABLE bool btEditarClick();
    void btExcluirClick();
    bool btConfirmarClick();
    void btCancelarClick();
    void btAgendarClick();
    void btVendasAnterioresClick();
    void ckNaoCobrarTaxaClick();
    void DefineCliente(int id_cliente);
    // The product code field left with `texto`; false when nothing was looked up.
    bool ValidaInsercaoProduto(const std::string& texto);
    bool btInserirItemClick();
    void InsereFracionado(const TDataSet& partes);
    void ExcluiItem(int nro_item);
    void AtualizaTotalVenda();
    // The lines picked in the previous orders, copied at today's prices; false when refused.
    struct ItemVenda {
        int id_venda = 0, item_venda = 0, item_fracionado = 0;
        bool possui_opcional = false;
    };
    bool RepeteItens(const std::vector<ItemVenda>& simples, const std::vector<ItemVenda>& fracionados);

    QTabWidget* pcPrincipal;
    QLineEdit *edCliente, *edCodigo, *edObservacaoItem, *edObservacao, *edDataAgendamento, *edHoraAgendamento;
    TMoneyEdit *edQuantidade, *edValorUnit, *edTaxa;
    QCheckBox* ckNaoCobrarTaxa;
    QLabel *lblNroVenda, *lblNomeCliente, *lblEndereco, *lblCompras, *lblPontos, *lblTotalItens, *lblTotalVenda, *lblTeclas;
    QPushButton *btNovo, *btEditar, *btExcluir, *btConfirmar, *btCancelar, *btAgendar, *btVendasAnteriores,
        *btEditarCliente, *btInserirItem, *btBuscaCliente;
    QTableWidget* gridItens;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void MontaTela();
    bool CarregaPedido(int id);
    bool PostaPedido();
    void CarregaCliente();
    void AtualizaTaxa();
    void CarregaItens();
    void MostraPedido();
    void AtualizaBotoes();
    void LimpaProduto();
    void Encerra();
    void AbreItensAcoes(int modo);
    bool PodeFechar();

    TEstado estado_ = TEstado::Fechada;
    bool inserindo_ = false;  // a new order, inserted at opening
    bool mostrando_ = false;
    bool encerrando_ = false;
    std::unique_ptr<TBloqueioEdicaoPedido> bloqueio_;
    TMemDataSet copia_itens_, copia_opcionais_;
    PedidoDelivery original_;  // the row at "Editar"

    // Settings.
    bool altera_valor_unit_ = false, fracionado_maior_valor_ = false, fracionado_70pc_categoria_ = false;
    bool exige_70pc_ = false, numero_por_caixa_ = false, taxa_padrao_ = false, altera_taxa_ = false;
};

}  // namespace vantre
