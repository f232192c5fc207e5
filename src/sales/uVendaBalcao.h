#pragma once
// The keyboard counter sale: the cashier types product codes (with a "*" quantity, or a scale
// label carrying product and weight), weighs on the workstation's scale, and the screen builds a
// counter sale ("B") of this workstation line by line, parks and recalls it, cancels it, and hands
// it to the closing screen. Every change is written at once; only the product being prepared
// lives in memory.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "base/DataSet.h"
#include "base/DateTime.h"
#include "base/Variant.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

// ---- The counter sale's writes of its sale row and lines ----
// Each runs inside a write of the sale (EscreveVenda, BloqueioVenda.h: one transaction under the
// sale's shared hold) and checks in its own statement that the sale is still being entered
// (kVendaEmDigitacao); a statement that touches nothing raises EVendaRecusada and nothing of the
// write stays. The screen runs them; they run without it too.

// Inserts one line of the sale with the columns given (mat_001, ite_002 ...); `nro_item` 0 takes
// the sale's next line number inside the insert, under the lock of the sale's lines. Returns it.
int GravaItemVenda(TConexao& conexao, int id_empresa, int id_venda, int nro_item, const ValoresColunas& colunas);

// The customer of a sale as the customer dialog gives it.
struct ClienteVenda {
    Variant id_cliente;  // null: none
    std::string cpf_cliente, nome_cliente;
};
// What the screen changed of the sale: its customer (when given) and its total, computed from the
// active lines (ven_009 = ven_008 + lines - ven_007); nothing else is written back. Returns the
// total of the lines and stores the sale's total in `total_venda`.
double PostaVendaBalcao(TConexao& conexao, int id_empresa, int id_venda, const ClienteVenda* cliente,
                        double& total_venda);

class TDAZaBAL;
class TDataGrid;
class TMoneyEdit;

class TfrmVendaBalcao : public QDialog {
    Q_OBJECT
public:
    // Refuses (its message, then EAbort) without the user's b_acesso_venda_balcao or an open
    // shift; a missing scale setting stops it with the conversion error. Resumes the sale left
    // open at this workstation.
    explicit TfrmVendaBalcao(QWidget* owner);
    ~TfrmVendaBalcao() override;

    // ---- Settings (CarregaParametrosConfig) ----
    bool bExigeSenhaCancelamentoItem = false;
    bool bAlteraValorUnitarioItem = false;
    bool bAlteraValorUnitarioItemUsuario = false;
    bool bPermiteDescontoItem = false;
    bool bSolicitaCliente = false;
    bool bUtilizaSelecaoPrecos = false;
    bool bFracionadoMaiorValor = false;
    bool bExigeSenhaCancelamentoVenda = false;
    bool bUtilizaGaveta = false;
    bool bUtilizaBalanca = false;
    int iTimeOutBalanca = 0;
    bool bExigeVendedor = false;
    int largura_cod_barras = 0;
    int largura_cod_barras_produto = 0;
    int cod_barras_digito_1 = 0;
    bool b_imprimir_cozinha = false;

    // ---- Fields ----
    bool b_flag_busca_valida = false;
    bool b_flag_venda_cancelada = false;
    bool bPedirClienteItem1 = false;

    // The open sale as the screen holds it (qrVenda in edit state).
    struct Venda {
        int ven_001 = 0;
        int emp_001 = 0;
        Variant id_cliente;  // null: none
        TDateTime data_cadastro;
        std::string tipo_venda = "B";
        int venda_orcamento = 0;
        double desconto = 0, acrescimo = 0, total_venda = 0, total_itens = 0;
        int sit_001 = 0;
        int usu_001_1 = 0;
        int id_caixa_abertura = 0;
        std::string cpf_cliente, observacao, nome_cliente, terminal_abertura, status_desc;
        bool b_taxa_entrega = false;
        int nro_venda = 0;
    };
    // The product being prepared (the qrBuscaItem row in edit state).
    struct Produto {
        int id_material = 0;
        std::string descricao, descricao_old, tamanho_padrao, unidade, cod_ref;
        bool b_venda_tamanho = false, b_peso_balanca = false, b_exige_alterar_preco_venda = false;
        double valor_unit = 0, quantidade = 1, tara_balanca = 0;
        int ultimo_item = 0, cod_impressora = 0, id_categoria = 0;
        double valor_total() const { return quantidade * valor_unit; }
    };

    TQuery qrVenda, qrBuscaItem, qrVendaItem, qrVendaItemOpcional;
    TMemDataSet cdsGrade;  // the lines and, under each, its observation and option rows

    bool VendaAberta() const { return emEdicao_; }
    const Venda& VendaAtual() const { return venda_; }
    int IdVenda() const { return emEdicao_ ? venda_.ven_001 : 0; }
    bool ProdutoPreparado() const { return produtoAberto_; }
    Produto& ProdutoAtual() { return produto_; }
    TDAZaBAL* Balanca() const { return DAZaBAL1.get(); }

    // ---- Steps ----
    void CarregaParametrosConfig();
    // Opens the sale of this id in edit state; false when it is not a sale of the company.
    bool AbreVenda(int id_venda);
    // Posts the sale: the customer when the customer dialog changed it, and the total from the
    // lines; keeps the sale in edit state. False when refused (the sale is being closed, or was
    // closed elsewhere: then it leaves the screen).
    bool PostaVenda();
    // A new counter sale of this workstation ("Abertura"); false when none was opened.
    bool NovoRegistro();
    int NovoNumeroVenda();
    // The code entry: leaving the code field with this text.
    void edCodProdutoExit(const std::string& texto);
    // Parses the typed code, finds and prepares the product; false after its message.
    bool ValidaInsercaoProduto(const std::string& texto, std::string& codigo, double& quantidade,
                               bool& insercao_direta);
    // Product preparation once found: price field, size, weight. False stops the code entry.
    bool qrBuscaItemAfterOpen();
    // Enter in the observation field: inserts the prepared line.
    void edObservacaoItemKeyDown();
    // nro_item 0: the sale's next line number, taken inside the insert. False after a refusal.
    bool InsereVendaItem(int id_material, int nro_item, double qtde, double valor_unit, double valor_total,
                         const std::string& tamanho, bool venda_por_tamanho, const std::string& observacao,
                         int cod_impressora, int id_categoria, int item_fracionado);
    void AtualizaTotalVenda();
    void AtualizaItens();
    void ValidaAcoesVenda();
    // Closes the sale, lines and product (nothing written).
    void FechaVenda();

    // ---- Actions ----
    void acAberturaExecute();
    void acInserirItemExecute();      // F2
    void acCancelarItemExecute();     // F3
    void acAbreBuscaClienteExecute();  // F4
    void acFecharVendaExecute();      // F6
    void acConsultaProdutoExecute();  // F7
    void acCancelarVendaExecute();    // F8
    void acInsereProdutoFracionadoExecute();  // F11
    void acObsItemExecute();          // Ctrl+S
    void acOpcionaisExecute();        // Ctrl+O
    void acDescontoItemExecute();     // Ctrl+D
    void acGavetaExecute();           // Ctrl+G
    void acPdvExecute();              // "Buscar Venda"
    void acMenuExecute();             // "Salvar Venda"
    void acDeliveryExecute();         // "Delivery"
    // True when the window may close (an empty sale is deleted; a sale with lines is cancelled).
    bool FormClose();

    // ---- Controls ----
    QLineEdit* edCodProduto;
    QPushButton* btBuscaProduto;
    QLabel* lbDescricaoProduto;
    TMoneyEdit* edQuantidade;
    TMoneyEdit* edValorUnitario;
    TMoneyEdit* edValorTotal;
    QLineEdit* edObservacaoItem;
    TDataGrid* cxGrid1;
    QLabel* lbTotalItens;
    QLabel* lbDesconto;
    QLabel* lbTotalVenda;
    QLabel* lbNroVenda;
    QLabel* lbCliente;
    QLabel* lbStatus;

    QAction *acAbertura, *acInserirItem, *acCancelarItem, *acAbreBuscaCliente, *acFecharVenda, *acConsultaProduto,
        *acCancelarVenda, *acInsereProdutoFracionado, *acObsItem, *acOpcionais, *acDescontoItem, *acGaveta, *acPdv,
        *acMenu, *acDelivery, *acSair;
    QPushButton *btInserirItem, *btCancelarItem, *btCliente, *btFinalizarVenda, *btCancelarVenda, *btFracionado,
        *btObsItem, *btOpcionais, *btDescontoItem, *btBuscarVenda, *btSalvarVenda, *btDelivery, *btSair;

    std::unique_ptr<TDAZaBAL> DAZaBAL1;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MontaTela();
    void ConfiguraBalanca();
    void LeVenda();
    void FechaProduto();
    void MostraProduto();
    void MostraTotais();
    // The line dialogs need lines: false (with "Esta venda não possui itens!") without any.
    bool VendaComItens();
    // Opens the item-actions dialog for the lines in `modo`, then refreshes the lines (and the total).
    void AbreItensAcoes(int modo, int id_usuario, bool atualiza_total);
    bool VendaTemItens();
    // The bounds of a line's quantity and unit price; false after the message.
    bool ValidaValoresItem(double qtde, double valor_unit);
    // Runs one write of the open sale (EscreveVenda); false when refused, after its message. A
    // sale closed or cancelled elsewhere leaves the screen.
    bool EscreveVendaAtual(const std::function<void()>& escrita);
    // Deletes the open sale while it has no line and is still being entered; false when refused.
    bool ExcluiVendaVazia();

    Venda venda_;
    bool cliente_alterado_ = false;  // the customer dialog changed the customer: PostaVenda writes it
    bool total_gravado_ = false;     // the last line insert stored the total with the line
    bool emEdicao_ = false;
    Produto produto_;
    bool produtoAberto_ = false;
    std::string textoPreparado_;  // the code field's text the prepared product came from
    bool fechando_ = false;
};

}  // namespace vantre
