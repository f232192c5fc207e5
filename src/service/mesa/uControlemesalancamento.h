#pragma once
// Order entry ("Lançamento de produtos") of one table or tab, opened modally by the map: the
// waiter types a product code (with a "*" quantity as at the counter, or a scale label, or picks
// it), the screen prepares one line (size, quantity typed, labelled or weighed, price: base, size,
// happy hour, price list, 70 % rule; waiter, production printer, observation) and launches it on
// the sale (VendaMesa.h) at the Enter after the quantity, growing an equal line when the kind
// groups them. The line actions open the shared item-actions dialog; the
// account actions are the map's (TAcoesMesa).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/DataSet.h"
#include "sales/BalancaVenda.h"
#include "service/mesa/AcoesMesa.h"
#include "service/mesa/MapaMesas.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDAZaBAL;
class TDataGrid;
class TMoneyEdit;

class TfrmControlemesalancamento : public TfrmModelo {
    Q_OBJECT
public:
    // `acoes` are the map's (its settings and pre-bill printing form); `id_garcom_mapa` the waiter
    // the map identified (0: none asked, the waiter edit is open). A scale setting that is no
    // number stops the creation with the conversion error.
    TfrmControlemesalancamento(QWidget* owner, const std::string& tipo, int numero, TAcoesMesa& acoes,
                               int id_garcom_mapa = 0);
    // With actions of its own (opened without the map).
    TfrmControlemesalancamento(QWidget* owner, const std::string& tipo, int numero);
    ~TfrmControlemesalancamento() override;

    int numero;
    std::string tipo_venda;
    int vendaSelecionada = 0;
    std::string tipoVendaSelecionada;
    bool bAgruparItensIguais = false;
    bool bUtilizaOpcionais = false;
    int iTimeOutBalanca = 0;
    LayoutEtiquetaBalanca etiqueta;

    // ---- Settings (CarregaParametrosConfig) ----
    bool bUtilizaSelecaoPrecos = false;
    ParMesaComanda alterar_valor_unitario, agrupar_itens, exige_70pc, fracionado_70pc_categoria,
        fracionado_maior_valor, ocultar_valores, impressao_automatica;
    bool bUtilizaBalanca = false;
    bool bAlteraPrecoUsuario = false;  // b_alteracao_precou_venda of the logged-in user

    // The product being prepared (the lookup row in edit state).
    struct Produto {
        int id_material = 0, situacao = 4;
        std::string descricao, descricao_old, unidade, cod_ref, tamanho_padrao;
        double valor_unit = 0, valor_unit_old = 0, quantidade = 1, tara_balanca = 0;
        double valor_sem_70pc = 0;  // the price before the 70 % rule priced the line
        bool b_70pc_valor_unit = false;
        int ultimo_item = 0, cod_impressora = 0, id_categoria = 0;
        Variant id_garcom;
        std::string nome_garcom;
        bool b_venda_tamanho = false, b_peso_balanca = false, b_exige_alterar_preco_venda = false,
             b_exige_70pc_valor_unit = false, opcional = false, impressao = false;
        double valor_total() const { return quantidade * valor_unit; }
    };

    TMapaMesas qrVendaMesa;  // the sale row: the map query for this number and kind
    TQuery qrBuscaItem, qrVendaItem;
    TMemDataSet cdsGrade;    // the lines and, under each, its observation and option cards
    std::unique_ptr<TDAZaBAL> DAZaBAL1;

    // The sale row; nullptr when the account has no live sale.
    const LinhaMapa* Venda() const;
    bool ProdutoAberto() const { return produtoAberto_; }
    Produto& ProdutoAtual() { return produto_; }
    TAcoesMesa& Acoes() { return acoes_; }

    // ---- Steps ----
    void CarregaParametrosConfig();
    // The sale row again, positioned on the number and kind, and its lines.
    void AtualizaVenda();
    void AtualizaItens();
    void ValidaAcoesStatusMesas();
    // The product entry: leaving the product edit with this text.
    void edProdutoExit(const std::string& texto);
    // The lookup and its checks: not found, found but the entry stopped (its message shown), or
    // the product prepared.
    enum class TBusca { bsNaoEncontrado, bsParou, bsPreparado };
    TBusca AbreBusca(int codigo);
    // The quantity and unit price of the prepared line (the 70 % rule follows the quantity).
    void AlteraQuantidade(const Variant& quantidade);
    void AlteraValorUnitario(double valor);
    // The waiter code of the prepared line; false ("Garçom não encontrado!") when it is no waiter.
    bool AlteraGarcom(const Variant& id_garcom);
    // The printer role typed or chosen (0..5; -1 none).
    void AlteraImpressora(int papel);
    void btInserirClick();
    void acInsereProdutoFracionadoExecute();
    void EnviarCozinha(bool reimpressao);
    void AtualizaTotalMesa(int id_venda) { TAcoesMesa::AtualizaTotalMesa(id_venda); }

    // ---- Actions ----
    void acPesquisarItemExecute();
    void acCancelaItemExecute();
    void acPreFechamentoImprimirExecute();
    void acFecharMesaExecute();
    void acImpressaoCozinhaExecute() { EnviarCozinha(true); }
    void acTranferenciaMesaExecute();
    void acJuntarMesasExecute();
    void acPagamentoAntecipadoExecute();
    void acCancelaMesaExecute();
    void acDescontoItemExecute();
    void acObservacaoItemExecute();
    void acReservarMesaExecute();
    void acOpcionaisItemExecute();
    void acTransferenciaItemExecute();
    void acAlterarQuantidadeItemExecute();
    void ClienteExecute();
    void acTransferenciamesacomandaExecute();
    void acSalvarFecharExecute();
    void BuscaGarcom();

    // ---- Controls ----
    QLabel* lbMesa;
    QLineEdit* edProduto;
    QPushButton* btBuscaProduto;
    QLabel* lbDescricao;
    TMoneyEdit* edQuantidade;
    TMoneyEdit* edValor;
    QLineEdit* edGarcom;
    QPushButton* btBuscaGarcom;
    QLabel* lbGarcom;
    QComboBox* cbImpressora;
    QLineEdit* edObservacao;
    QPushButton* btInserir;
    TDataGrid* grdItens;
    QLabel* lbTotalItens;
    QLabel* lbDescontoItens;
    QLabel* lbAntecipado;
    QLabel* lbPessoas;
    QLabel* lbTotalVenda;
    QLabel* lbTotalPagar;
    QLabel* lbLegendaDesconto;
    QPushButton* btSalvarFechar;

    QAction *acPesquisarItem, *acCancelaItem, *acPreFechamentoImprimir, *acFecharMesa, *acImpressaoCozinha,
        *acTranferenciaMesa, *acJuntarMesas, *acPagamentoAntecipado, *acInsereProdutoFracionado, *acSalvarFechar,
        *acCancelaMesa, *acDescontoItem, *acObservacaoItem, *acReservarMesa, *acOpcionaisItem, *acTransferenciaItem,
        *acAlterarQuantidadeItem, *Cliente, *acTransferenciamesacomanda;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmControlemesalancamento(QWidget* owner, const std::string& tipo, int numero, TAcoesMesa* acoes,
                               std::unique_ptr<TAcoesMesa> proprias, int id_garcom_mapa);
    void MontaTela();
    void MostraProduto();
    void FechaProduto();
    void MostraTotais();
    // The item-actions dialog in `modo` for all lines, with the acting user; the total afterwards
    // unless `atualiza_total` is false.
    void AbreItensAcoes(int modo, int id_usuario, bool atualiza_total);
    bool TemItens();
    bool ValidaValores(double quantidade, double valor_unit, bool foca);
    void Aplica70pc();
    int LinhaAgrupavel() const;
    void FocaProduto();
    void SaiObservacao();
    // Enter in the quantity, the price, the printer list or the waiter of the prepared line: the
    // price when it may be typed, the printer list or the waiter when the line has none, else the
    // launch.
    void EnterNaLinha(QWidget* campo);
    // The action buttons laid out again, the hidden ones leaving no gap.
    void OrganizaBotoes();

    int id_garcom_mapa_;
    std::vector<std::pair<QAction*, QPushButton*>> botoes_;
    std::vector<bool> dispostos_;  // which of them the grid shows
    QGridLayout* gradeBotoes_ = nullptr;
    std::unique_ptr<TAcoesMesa> acoes_proprias_;
    TAcoesMesa& acoes_;
    Produto produto_;
    bool produtoAberto_ = false;
    std::string textoPreparado_;
    double total_itens_ = 0, total_desconto_ = 0;
};

}  // namespace vantre
