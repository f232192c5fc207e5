#pragma once
// "Cadastro de produtos": the one screen that creates, edits, inactivates and deletes a product of
// the company, with everything a sale needs (code, description, unit, category, stock sector,
// prices and margins, sizes, production printer, scale data, fiscal codes, picture) and its
// satellites: recipe, options, combo lines and the weekday promotion. Eight tabs and a bottom row
// of buttons of its own over the register row (TRegistroCadastro); the prices follow
// TPrecosProduto, the promotion and happy-hour checks PromocaoProduto.h.
//
// The save is one transaction: the product row, the company's size names, the clean-up of a
// combo's lines and the promotion row are written together or not at all. A new product takes
// its id inside the save under the company's lock (the id shown at "Novo" is a proposal, and a
// code still equal to it follows the id taken); the code is checked again under a lock of the
// company's codes, so two workstations saving one code get the message, not two products.
// Recipe, option and combo lines are written at once as they are added or removed, for a saved
// product only.
//
// Screens of other folders open by class name: the category, unit and supplier registers, the
// stock movement ("TfrmMovimentoEstoque"). After the screen closes a caller reads qrDetalhe
// (mat_001, mat_004).

#include <string>

#include "base/DataSet.h"
#include "catalog/PrecosProduto.h"
#include "catalog/RegistroAuxiliar.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"
#include "shell/forms/uRegistroCadastro.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vantre {

class TDataGrid;
class TGraficoPizza;
class TMoneyEdit;
class TRadioGroup;
struct TRecusaProduto;

class TfrmDetalheProduto : public TfrmModelo, public TRegistroCadastro {
    Q_OBJECT
public:
    // Refuses (the access-denied box, then EAbort) without the user's right b_acesso_produtos.
    TfrmDetalheProduto(QWidget* sender, int id_material);
    ~TfrmDetalheProduto() override;

    // The product row as the callers read it after the screen closed.
    TMemDataSet& qrDetalhe = qrCadastro;
    bool bNovoReg = false;
    std::string pasta_imagens;
    int id_produto_combo = 0;
    TLinhaRegistro linha;
    TPrecosProduto precos;
    bool& bDescCalculado = precos.bDescCalculado;
    bool& bAtualizarPreco = precos.bAtualizarPreco;

    // Satellite rows edited and saved with the product.
    TRegistroAuxiliar qrPromocao;
    TRegistroAuxiliar qrDescTamanhoMaterial;
    TQuery qrProdutoComposicao, qrProdutoOpc, qrCombo, qrBuscaItemComposicao, qrBuscaItemOpc, qrGraficoProdutosVendidos;
    TMemDataSet cdsImagens;

    QTabWidget* pgControl;
    // 0 "Dados cadastrais".
    QLineEdit *edID, *edCodigo, *edDescricao, *edFornecedor, *edNomeFantasia, *edTempoProducao;
    QComboBox *cbUnidade, *cbCategoria, *cbSetor, *cbTipoProducao, *cbImpressora, *cbTara;
    QPushButton *btAddUnidade, *btAddCategoria, *btAddFornecedor, *btBuscaFornecedor;
    QCheckBox *ckSituacao, *ckDisponivel, *ckUtilizaCombo, *ckUtilizaServico, *ckAlterarPreco, *ckExige70;
    TMoneyEdit *edValorCusto, *edCustoIngredientes, *edValorVenda, *edMargem, *edValorPrazo, *edMargemPrazo,
        *edValorAtacado, *edMargemAtacado;
    QLabel *lblValorPrazo, *lblValorAtacado, *lblMargemPrazo, *lblMargemAtacado;
    QCheckBox* ckVendaTamanho;
    QGroupBox* gbTamanhos;
    TMoneyEdit* edPrecoTamanho[5];
    QLineEdit* edNomeTamanho[5];
    QComboBox* cbTamanhoPadrao;
    QGroupBox* gbEstoque;
    TMoneyEdit *edEstoqueMinimo, *edEstoqueMaximo, *edFracao;
    QLabel* lblEstoque;
    QCheckBox *ckPesoBalanca, *ckExportaBalanca;
    QLineEdit* edDiasValidade;
    TMoneyEdit* edTaraBalanca;
    QGroupBox* gbHappyHour;
    QCheckBox* ckAtivarHH;
    QCheckBox* ckHHDia[7];
    QCheckBox* ckHHTipo[5];
    QLineEdit *edHHInicial, *edHHFinal;
    TMoneyEdit* edHHValor;
    QWidget* pnHappyHour;
    QLabel* lblUltimaalteracao;
    // 1 "Informações Fiscais".
    QLineEdit *edNCM, *edCEST, *edCnpjFabricante, *edCodigoANP;
    QPushButton *btBuscaNCM, *btBuscaCEST, *btDefinirIsento, *btDefinirST, *btDefinirTributado;
    QCheckBox* ckNaoRelevante;
    QLabel* lblCnpjFabricante;
    QComboBox *cbOrigem, *cbCST, *cbCSOSN, *cbPIS, *cbCOFINS;
    TMoneyEdit *edICMS, *edRedICMS, *edPIS, *edCOFINS, *edPesoPartidaANP;
    QComboBox* cbCFOP[6];
    // 2 "Composição".
    QLineEdit* edCodItemBusca;
    QPushButton *btBuscaItem, *btInserirItem, *btExcluirItem;
    QLabel *lblItemDescricao, *lblItemUnidade, *lblItemCusto;
    TMoneyEdit* edQuantidade;
    TDataGrid* grdComposicao;
    // 3 "Opcionais".
    QLineEdit* edCodOpcBusca;
    QPushButton *btBuscaOpc, *btInserirOpcional, *btExcluirOpcional;
    QLabel *lblOpcDescricao, *lblOpcValor;
    TDataGrid* grdOpcionais;
    // 4 "Imagem do produto".
    QListWidget* grdImagens;
    QLabel* imgSelecionada;
    QPlainTextEdit* memInfoImagens;
    QPushButton* btAbrirPasta;
    // 5 "Gráfico de vendas".
    TGraficoPizza* grafico;
    // 6 "Promoção".
    QCheckBox *ckSegunda, *ckTerca, *ckQuarta, *ckQuinta, *ckSexta, *ckSabado, *ckDomingo;
    QCheckBox* ckPromoTipo[5];
    TRadioGroup* rgTipoDesconto;
    QWidget* grAgrupamento;
    // [weekday][0 default, 1..5 the sizes P, M, G, GG, extra]
    TMoneyEdit* edDesconto[7][6];
    QLabel* lblLinhaDesconto[6];
    QWidget* colunaDia[7];
    // 7 "Combo".
    QLineEdit* edCodProduto;
    QPushButton *btBuscaProdutoCombo, *btInserirCombo, *btExcluirCombo;
    QLabel* lblProdutoCombo;
    TMoneyEdit *edQuantidadecombo, *edvalorcustocombo, *edvalorvendacombo;
    TDataGrid* grdCombo;
    // The bottom row.
    QPushButton *btNovo, *btEditar, *btExcluir, *btSalvar, *btCancelar, *btMovimentoEstoque;

    // Shown: tab 0, the promotion read again, the size prices follow the cash price from now on,
    // the term and wholesale prices shown by the workstation setting ckUtilizar_selecao_precos.
    void FormShow();
    // The list's adjustments before the screen is shown: 1 the combos (stock hidden, prices read
    // only, "Produto utiliza combo" fixed for an existing combo), 0 the products (no "Combo" tab).
    void AjustaModoLista(int tela);

    void ValidaBotoes() override;
    bool btNovoClick();
    Q_INVOKABLE bool btEditarClick();
    // The save in its steps; false (still editing, on the tab of the refusal) when refused.
    bool btSalvarClick();
    void btCancelarClick();
    // The question, the delete or the offer to inactivate; afterwards no product is shown.
    void btExcluirClick();
    void btMovimentoEstoqueClick();
    void btAddCategoriaClick();
    void btAddUnidadeClick();
    void btAddFornecedorClick();
    void btBuscaFornecedorClick();
    void CalculaMargem(const std::string& tipo, TPVVenda ATipo) { precos.CalculaMargem(tipo, ATipo); }
    void AtualizaComboTamamhoPadrao();
    void ckSituacaoClick();
    // The tab entered (the promotion's new row takes its blank days and kinds).
    void pgControlChange(int indice);

    // Promotion.
    void BuscarPromocao();
    void DiasVisiveis();
    void AjustaPromocao();
    bool VerificaDadosPromocao();

    // Fiscal.
    void btDefinirIsentoClick();
    void btDefinirSTClick();
    void btDefinirTributadoClick();
    void btBuscaNCMClick();
    void btBuscaCESTClick();

    // Recipe.
    void edCodItemBuscaExit();
    void btBuscaItemClick();
    void btInserirItemClick();
    void ExcluiItemComposicao(int linha);
    // Options.
    void edCodOpcBuscaExit();
    void btBuscaOpcClick();
    void btInserirOpcionalClick();
    void ExcluiOpcional(int linha);
    // Combo.
    void edCodProdutoExit();
    void btBuscaProdutoComboClick();
    void btInserirComboClick();
    void ExcluiCombo(int linha);
    void calcula_custo_venda();
    void limpar();

    // Pictures and the sales chart.
    void SelecionaImagem(int indice);
    bool btAbrirPastaClick();
    void AbreGrafico();

protected:
    void NovoRegistro() override;
    void AposLeitura() override;
    void GravaRegistro(bool inserindo) override;
    void GravaDependentes(bool inserindo) override;
    void AposGravacao(bool inserindo) override;
    void showEvent(QShowEvent* event) override;

private:
    void MontaDadosCadastrais(QWidget* pagina);
    void MontaFiscal(QWidget* pagina);
    void MontaComposicao(QWidget* pagina);
    void MontaOpcionais(QWidget* pagina);
    void MontaImagens(QWidget* pagina);
    void MontaPromocao(QWidget* pagina);
    void MontaCombo(QWidget* pagina);
    void Vinculos();
    void Regras();
    void VinculosPromocao();
    // Editor of a field of the product or the promotion (the focus of a refusal).
    QWidget* EditorDe(const std::string& campo) const;
    bool Recusado(const TRecusaProduto& r);
    // The product that already has the code (other than this one): "id - description"; empty.
    std::string CodigoEmUso(const std::string& codigo);
    // The code check of a changed code; false when the save must stop.
    bool qrDetalhemat_004Change();
    void qrDetalhencmChange();
    void qrDetalhecestChange(bool ajustaCaixa);
    void AtualizaVisibilidades();
    void AbreSatelites();
    void AplicaPreset(int orm, const char* cfop, int cst, int csosn, int pis, int cofins);
    void AtualizaEstoque();
    void AtualizaFornecedor();
    bool ProdutoSalvo() const { return Estado() == TEstado::Editando; }
    void ReabreComposicao(bool recalcula);
    void AbreTelaCadastro(const char* classe, const char* lista);

    int id_proposto_ = 0;
    bool codigoAbaixoDoLock_ = false;
    std::string recusaCodigo_;
    bool buscouItem_ = false, buscouOpcional_ = false;
    bool modoCombo_ = false, comboExistente_ = false;
    bool verificandoCodigo_ = false;
};

}  // namespace vantre
