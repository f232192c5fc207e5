#pragma once
// "Inserir Itens": the touch order pad of a table or tab. The waiter picks products from category
// and product tiles (or types a code or a scale label), sets the quantity with large buttons, marks
// options, types an observation on the on-screen letters and collects the lines of one order in a
// pending list; nothing reaches the database while the pad is open. LancaPedidoTouch writes the
// confirmed order (GravaPedidoMesa: whole, in one transaction) and wakes the production run; an
// order that cannot be written comes back on the pad with its lines and the reason.
//
// Prices, the weekday promotion and the minimum-stock warning follow the account's own kind.
// Fractional items come from the dialog registered as kTelaFracionadoTouch (the button stays
// hidden until one is); the scale is the workstation's (CKUTILIZABALANCA).

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "sales/BalancaVenda.h"
#include "service/mesa/VendaMesa.h"
#include "shell/db/Query.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;

namespace vantre {

class TDAZaBAL;
class TTouchKeyboard;

class TfrmVendaTouchInsercao : public QDialog {
    Q_OBJECT
public:
    // Without a sale of the company: its message and a silent abort.
    TfrmVendaTouchInsercao(QWidget* owner, int id_venda, int id_garcom);
    ~TfrmVendaTouchInsercao() override;

    int Tag = 0;
    int id_venda;
    int id_garcom;
    int item_atual = 1;
    double total_opcionais = 0;
    std::string tipo_venda;  // "M" or "C"
    std::string nome_mesa_comanda, nome_garcom;

    // ---- Settings of the account's kind ----
    bool bFracionadoMaiorValor = false, bExige70pc = false, bEexige70pcFracionadoCatDiff = false,
         b_habilitar_quantidade = true, bUtilizaSelecaoPrecos = false, bTrabalharTipoOpcionais = false,
         bUtilizaBalanca = false;
    int iTimeOutBalanca = 0;
    LayoutEtiquetaBalanca etiqueta;

    // ---- Pending order ----
    struct ItemInserido {
        int item = 0;
        int id_material = 0;
        std::string descricao;
        double quantidade = 0, valor_unitario = 0, valor_total = 0, valor_acrescimo = 0;
        std::string cod_referencia, observacao;
        int cod_impressora = 0;
        bool b_venda_tamanho = false;
        std::string tamanho, tamanho_descricao;
        int item_fracionado = 0;  // 0: a plain line
        double desconto = 0;
        bool b_exige_70pc_valor_unit = false;
    };
    struct OpcionalInserido {
        int item = 0;
        std::string descricao;
        int id_opcional = 0;
    };
    std::vector<ItemInserido> cdsItensInseridos;
    std::vector<OpcionalInserido> cdsOpcionaisInseridos;
    double TotalParcial() const;

    // ---- Lists ----
    struct Categoria {
        int id_categoria = 0;
        std::string descricao, arquivo_img;
        bool b_exibir_icone = false;
    };
    std::vector<Categoria> qrCategoria;
    int primeira_categoria = 0;  // the first category tile shown (paging by 10)
    TQuery qrBuscaItem;          // the products found (category or code)
    struct Opcional {
        int id_opcional = 0;
        std::string descricao, descricao_valor;
        double valor = 0;
        int tipo = 0;
        bool flag_selecionado = false;
    };
    std::vector<Opcional> cdsOpcional;  // ordered by type and description
    int filtro_opcional = -1;            // the type shown; -1 all

    // The product shown, prepared for adding.
    struct Produto {
        int id_material = 0, cod_impressora = 0, id_categoria = 0;
        std::string descricao, cod_ref, tamanho_padrao;
        double valor_unit = 0, valor_unit_old = 0, valor_preco = 0, quantidade = 1, tara_balanca = 0;
        bool b_venda_tamanho = false, b_peso_balanca = false, b_exige_70pc_valor_unit = false;
        double valor_acrescimo = 0, valor_total = 0;
    };
    bool ProdutoMostrado() const { return produto_aberto_; }
    const Produto& ProdutoAtual() const { return produto_; }

    // ---- Steps ----
    void AbreCategorias();
    void PaginaCategorias(int passo);  // +10 / -10
    // Clicking a category: its products listed.
    void SelecionaCategoria(int indice);
    // Choosing a product of the list (tile click): size, price, scale.
    void EscolheProduto(int indice);
    // "Buscar": the code box's text (a code, "3*code" or a scale label).
    void btBuscarClick();
    void AlteraQuantidade(double quantidade);
    void btMaisClick();
    void btMenosClick();
    void btMeioClick();
    void btTercoClick();
    void btQuartoClick();
    // Touching an option tile (index in the list as shown).
    void MarcaOpcional(int indice);
    // A type filter button (0..5).
    void FiltraOpcionais(int tipo);
    // The options shown under the filter.
    std::vector<int> OpcionaisVisiveis() const;
    void btAdicionarClick();
    // Appends one pending line (and prices it with the weekday promotion).
    void InsereItem(int item, int id_material, bool b_70pc, int id_categoria, int item_fracionado,
                    bool b_venda_tamanho, double valor_acrescimo, double valor_total, double valor_unit,
                    double quantidade, const std::string& tamanho_descricao, const std::string& tamanho,
                    const std::string& observacao, const std::string& cod_ref, const std::string& descricao,
                    int cod_impressora);
    // The delete button of a pending line (its row in the list); a fractional group goes whole.
    void ExcluiItem(int linha);
    void btInserirFracionadoClick();
    // A key of the letter keyboard or the numeric keypad, by its text ("⬅ BACKSPACE", "LIMPAR").
    void PressionaTecla(const QString& tecla);
    bool btConfirmarClick();
    void btCancelarClick();
    void reject() override;

    // ---- Controls ----
    QScrollArea* areaCategorias;
    std::vector<QPushButton*> tilesCategoria;
    QPushButton *btCategoriaAnterior, *btCategoriaProxima;
    QLabel* lbProdutos;
    std::vector<QPushButton*> tilesProduto;
    std::vector<QPushButton*> tilesOpcional;
    std::vector<QPushButton*> btFiltros;  // "Massas" ... "Geral"
    QLineEdit* edCodigo;
    QPushButton *btBuscar, *btLimpar;
    TTouchKeyboard* tecladoNumerico;
    QLineEdit* edQuantidade;
    QPushButton *btMais, *btMeio, *btMenos, *btQuarto, *btTerco, *btAdicionar;
    QLabel *lbConta, *lbGarcom, *lbDescricao, *lbCodigo, *lbQtde, *lbValorUnit, *lbTotalItem, *lbAcrescimo;
    QPlainTextEdit* mmObservacao;
    TTouchKeyboard* tecladoLetras;
    QTableWidget* grdItens;
    QLabel* lbTotalParcial;
    QPushButton *btConfirmar, *btCancelar, *btInserirFracionado;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MontaTela();
    void AbreProdutos(const std::string& filtro, const VariantArray& valores);
    // The product of the lookup's current row.
    Produto ProdutoDaBusca() const;
    void MostraProdutos();
    void MostraCategorias();
    void MostraOpcionais();
    void MostraProduto();
    void MostraPendentes();
    void CarregaOpcionais(int id_material);
    void DesmarcaOpcionais();
    void RecalculaProduto();
    void FechaProduto();
    void FocaCodigo();
    // The quantity box may take keys and buttons now.
    bool QuantidadeHabilitada() const;
    void AtualizaItemAtual();

    Produto produto_;
    bool produto_aberto_ = false;
    bool quantidade_bloqueada_ = false;  // weighed: the box stays off for this product
    std::unique_ptr<TDAZaBAL> balanca_;
};

// The order pad for the sale, shown until its order is written or the waiter cancels: a
// confirmed order is written whole (GravaPedidoMesa, grouping against `carregadas` when `agrupar`);
// one that cannot be written (refused, or a database error) is told and the pad comes back with
// it. The production run is woken afterwards in every case. True when an order was written.
bool LancaPedidoTouch(QWidget* owner, int id_venda, int id_garcom, const std::vector<LinhaAgrupavel>& carregadas,
                      bool agrupar);
// The pad's pending lines as the order GravaPedidoMesa writes (waiter of the pad).
std::vector<ItemPedidoMesa> PedidoTouch(const TfrmVendaTouchInsercao& pad);

}  // namespace vantre
