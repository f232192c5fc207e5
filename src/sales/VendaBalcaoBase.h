#pragma once
// What the keyboard counter sale, the checkout and the touch counter sale share: the one sale each
// screen holds at this workstation (a row of status 0 of its kind, every change written at once),
// the product being prepared, the typed code with its "*" quantity or scale label, the line insert
// with its bounds and weekday promotion, the totals, parking, recalling, cancelling and the rules
// of closing the window. A screen passes its differences in (TTelaVendaBalcao: the sale kind, the
// settings keys, the rights and the cancellation's texts), builds its own controls and is called
// back to show what changed.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/DataSet.h"
#include "base/DateTime.h"
#include "base/Variant.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"

class QLineEdit;

namespace vantre {

// ---- The counter sales' writes of their sale row and lines ----
// Each runs inside a write of the sale (EscreveVenda, BloqueioVenda.h: one transaction under the
// sale's shared hold) and checks in its own statement that the sale is still being entered
// (kVendaEmDigitacao); a statement that touches nothing raises EVendaRecusada and nothing of the
// write stays. The screens run them; they run without them too.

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

// Cancels one line of the sale (status 2, the cancelling user and the justification), or every
// line of its fraction group when `grupo` > 0; with `observacao` the lines' observation becomes
// it. Only lines still active of a sale still being entered: otherwise EVendaRecusada (the sale
// closed elsewhere, or kMsgItensAlterados when a line was cancelled meanwhile).
void CancelaItemVenda(int id_empresa, int id_venda, int nro_item, int grupo, int id_usuario,
                      const std::string& justificativa, const std::string* observacao = nullptr);

// The three sale screens of a counter: their kind, settings keys and rights.
enum class TTelaVendaBalcao { Balcao, PDV, BalcaoTouch };

class TDAZaBAL;
class TDataGrid;
class TMoneyEdit;

class TVendaBalcaoBase : public QDialog {
    Q_OBJECT
public:
    ~TVendaBalcaoBase() override;

    TTelaVendaBalcao Tela() const { return tela_; }
    // "B" for the counter sales, "P" for the checkout.
    const char* TipoVenda() const;

    // ---- Settings (CarregaParametrosConfig: each screen's own keys; false or 0 when a screen has none) ----
    bool bExigeSenhaCancelamentoItem = false;
    bool bExigeJustificativaCancelamentoItem = false;
    bool bAlteraValorUnitarioItem = false;
    bool bAlteraValorUnitarioItemUsuario = false;  // the user's b_alteracao_precou_venda
    bool bAlteraQuantidade = false;
    bool bPermiteDescontoItem = false;
    bool bSolicitaCliente = false;
    bool bUtilizaSelecaoPrecos = false;
    bool bFracionadoMaiorValor = false;
    bool bExigeSenhaCancelamentoVenda = false;
    bool bUtilizaGaveta = false;
    bool bUtilizaBalanca = false;
    int iTimeOutBalanca = 0;
    bool bExigeVendedor = false;
    bool bPermiteAlterarQuantidadeBalanca = false;
    int largura_cod_barras = 0;
    int largura_cod_barras_produto = 0;
    int cod_barras_digito_1 = 0;
    bool b_imprimir_cozinha = false;
    bool bModoTouch = false;
    bool bExibeCodigoProduto = false;
    bool bOcultaTecladoObservacao = false;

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
        std::string tipo_venda;
        int venda_orcamento = 0;
        double desconto = 0, acrescimo = 0, total_venda = 0, total_itens = 0;
        int sit_001 = 0;
        int usu_001_1 = 0;
        int id_caixa_abertura = 0;
        std::string cpf_cliente, observacao, nome_cliente, terminal_abertura, status_desc;
        bool b_taxa_entrega = false;
        int nro_venda = 0;
        Variant id_vendedor, id_orcamento;  // null: none
        std::string nome_vendedor;
    };
    // The product being prepared (the qrBuscaItem row in edit state).
    struct Produto {
        int id_material = 0;
        std::string descricao, descricao_old, tamanho_padrao, unidade, cod_ref, arquivo_img;
        bool b_venda_tamanho = false, b_peso_balanca = false, b_exige_alterar_preco_venda = false;
        double valor_unit = 0, valor_unit_old = 0, quantidade = 1, tara_balanca = 0;
        double total_opcionais = 0;  // the options chosen for the line, per unit (the touch counter's)
        int ultimo_item = 0, cod_impressora = 0, id_categoria = 0, id_situacao = 4;
        double valor_total() const { return quantidade * valor_unit + quantidade * total_opcionais; }
    };

    TQuery qrVenda, qrBuscaItem, qrVendaItem, qrVendaItemOpcional;
    TMemDataSet cdsGrade;  // the lines and, on the counter screens, each line's observation and option rows

    bool VendaAberta() const { return emEdicao_; }
    const Venda& VendaAtual() const { return venda_; }
    int IdVenda() const { return emEdicao_ ? venda_.ven_001 : 0; }
    bool ProdutoPreparado() const { return produtoAberto_; }
    Produto& ProdutoAtual() { return produto_; }
    TDAZaBAL* Balanca() const { return DAZaBAL1.get(); }

    // ---- The blocks ----
    void CarregaParametrosConfig();
    // Opens the sale of this id in edit state; false when it is not a sale of the company.
    bool AbreVenda(int id_venda);
    // Posts the sale: the customer when the customer dialog changed it, and the total from the
    // lines; keeps the sale in edit state. False when refused (the sale is being closed, or was
    // closed elsewhere: then it leaves the screen).
    bool PostaVenda();
    // A new sale of this workstation ("Abertura"); false when none was opened.
    bool NovoRegistro();
    // The counter's queue number: the company's newest counter sale's plus one.
    int NovoNumeroVenda();
    // The code entry's start: an empty text does nothing; with no sale open a new one opens; the
    // text is parsed and the product found and prepared with the parsed quantity and its price (the
    // happy hour, else the price list). False when nothing was prepared (a refusal clears the code
    // field); `insercao_direta` as ValidaInsercaoProduto gives it.
    bool PreparaCodigo(const std::string& texto, bool& insercao_direta);
    // Parses the typed code, finds and prepares the product; false after its message.
    bool ValidaInsercaoProduto(const std::string& texto, std::string& codigo, double& quantidade,
                               bool& insercao_direta);
    // One line of the open sale with its bounds, the weekday promotion of the screen's kind and,
    // for the touch counter, the options chosen for it, written with the sale's total (or inside
    // the write the caller holds: a fractional item, an import). nro_item 0: the sale's next line
    // number, taken inside the insert. False after a refusal.
    bool InsereVendaItem(int id_material, int nro_item, double qtde, double valor_unit, double valor_total,
                         const std::string& tamanho, bool venda_por_tamanho, const std::string& observacao,
                         int cod_impressora, int id_categoria, int item_fracionado,
                         const std::vector<int>& opcionais = {});
    void AtualizaTotalVenda();
    // Reads the lines again into cdsGrade and the grid.
    virtual void AtualizaItens();
    virtual void ValidaAcoesVenda() = 0;
    // Closes the sale, lines and product (nothing written).
    void FechaVenda();
    // The customer and CPF of the sale (TfrmPDVCliente).
    void acAbreBuscaClienteExecute();
    // The cash drawer, when the workstation uses one.
    void acGavetaExecute();
    // Line discounts (the item-actions dialog), when the screen allows them ("Ação não permitida!").
    void acDescontoItemExecute();
    // The counter screens' "Salvar Venda" (park, then a new sale) and "Buscar Venda" (a parked
    // counter sale taken up while the sale on the screen has no lines; that empty sale stays).
    void acMenuExecute();
    void acPdvExecute();
    // True when the window may close (an empty sale is deleted; a sale with lines is cancelled).
    virtual bool FormClose();

    // ---- Controls every sale screen has ----
    QLineEdit* edCodProduto = nullptr;
    TMoneyEdit* edQuantidade = nullptr;
    TMoneyEdit* edValorUnitario = nullptr;
    TDataGrid* cxGrid1 = nullptr;

    std::unique_ptr<TDAZaBAL> DAZaBAL1;

public Q_SLOTS:
    void reject() override;

protected:
    TVendaBalcaoBase(QWidget* owner, TTelaVendaBalcao tela);

    // The opening's checks once the controls exist: the user's access right and the open shift
    // (each refuses with its message, then EAbort), then the sale of this kind left open at this
    // workstation is resumed.
    void VerificaAcessoERetomaVenda();
    // The workstation's scale, when the screen uses one.
    void ConfiguraBalanca();

    // ---- What the screen shows (called whenever the blocks change it) ----
    virtual void MostraTotais() {}
    virtual void MostraProduto() {}
    // cdsGrade was read again: the grid shows it.
    virtual void MostraItens();
    // After a new sale was opened (the customer question of the first line by default).
    virtual void AposNovoRegistro();
    // After the prepared product is closed.
    virtual void AposFechaProduto() {}
    // After a sale was opened on the screen, and after it left it.
    virtual void AposAbreVenda() {}
    virtual void AposFechaVenda() {}
    // The product found by ValidaInsercaoProduto is prepared (price field, size, weight); false
    // stops the code entry.
    virtual bool qrBuscaItemAfterOpen() = 0;

    // ---- Pieces of the blocks ----
    // Opens qrBuscaItem over the company's counter products of the screen (with `filtro`, SQL of
    // ours, its parameters after the company's); true with rows.
    bool AbreProduto(const std::string& filtro, const VariantArray& parametros);
    // The prepared product from qrBuscaItem's current row.
    void LeProduto();
    void FechaProduto();
    // The size picker for a product sold by size: a confirmed size sets its name and price.
    void EscolheTamanho();
    // Reads the weight from the workstation's scale; false (the product closed, the code field
    // cleared) when no weight came.
    bool PesaProduto();
    // The bounds of a line's quantity and unit price; false after the message.
    bool ValidaValoresItem(double qtde, double valor_unit);
    // The message of a line's quantity or unit price out of bounds; nullptr within them.
    static const char* RecusaValoresItem(double qtde, double valor_unit);
    // The minimum-stock warning of a line written inside a write of the caller's (after it).
    void AvisaEstoqueMinimo(int id_material, double qtde);
    // The focus in a field with its text selected.
    static void FocaCampo(QLineEdit* campo);
    // The line dialogs need lines: false (with "Esta venda não possui itens!") without any.
    bool VendaComItens();
    // Opens the item-actions dialog for the lines in `modo`, then refreshes the lines (and the total).
    void AbreItensAcoes(int modo, int id_usuario, bool atualiza_total);
    bool VendaTemItens();
    // Runs one write of the open sale (EscreveVenda); false when refused, after its message. A
    // sale closed or cancelled elsewhere leaves the screen.
    bool EscreveVendaAtual(const std::function<void()>& escrita);
    // Deletes the open sale while it has no line and is still being entered; false when refused.
    bool ExcluiVendaVazia();
    // Parks the open sale (status 21) while it is still being entered; false when refused.
    bool ColocaVendaEmEspera();
    // Takes up the parked sale the list set back to status 0; with `exclui_vazia` the empty sale
    // on the screen is deleted first, else it stays in the database.
    void RetomaVenda(int id_venda, bool exclui_vazia);
    // The sale's cancellation (the user's cancellation right of the screen, the supervisor when
    // the screen's key asks or the user lacks it, CancelaVenda with the screen's justification):
    // with lines, true when cancelled (a sale that left this status elsewhere leaves the screen);
    // without lines the sale is deleted with "Venda cancelada com sucesso!". Sets
    // b_flag_venda_cancelada. `com_itens` tells which of the two it was.
    bool CancelarVenda(bool& com_itens);
    // The counter closing screen (TfrmPDVFechamento) for the open sale, modal: true when it closed
    // the sale (false too when the screen refused to open, after its message).
    bool EncerraNoFechamento();
    // After a closing: every line of the sale without a printed production ticket joins the
    // production queue, when the screen sends its lines to production.
    void EnfileiraProducao(int id_venda);
    // The status of the sale as it stands now (-1 when it is gone).
    int SituacaoVenda(int id_venda);
    static bool PodeFocar(QWidget* w);

    void closeEvent(QCloseEvent* event) override;

    Venda venda_;
    bool cliente_alterado_ = false;  // the customer dialog changed the customer: PostaVenda writes it
    bool total_gravado_ = false;     // the last line insert stored the total with the line
    bool emEdicao_ = false;
    Produto produto_;
    bool produtoAberto_ = false;
    std::string textoPreparado_;  // the code field's text the prepared product came from
    bool fechando_ = false;

private:
    void LeVenda();
    TTelaVendaBalcao tela_;
};

}  // namespace vantre
