#pragma once
// The touch service map ("Vantre", maximised): a tile per usable or reserved table and per live
// tab, the selected account's lines and totals beside it, and large buttons for every service
// action. Opening runs the touch opening dialog and then the order pad at once; the account's
// writes are the table service's (VendaMesa.h, TAcoesMesa); every authorisation is the touch user
// dialog in mode 3. Refreshes every 30 seconds, returning to the tile of the same number and kind.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "service/mesa/AcoesMesa.h"
#include "service/mesa/MapaMesas.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace vantre {

class TGradeMesas;
class TTouchKeyboard;

class TfrmVendaTouch : public QDialog {
    Q_OBJECT
public:
    // Without the touch right and a table or tab right, or without an open shift: the message of
    // the check and a silent abort.
    explicit TfrmVendaTouch(QWidget* owner);
    ~TfrmVendaTouch() override;

    int vendaSelecionada = 0;
    int nroMesaSelecionada = 0;
    std::string tipoVendaSelecionada = "M";
    int iNroComandaInicio = 0, iNroComandaFim = 0;
    bool acesso_mesa_usuario = false, acesso_comanda_usuario = false, acesso_touch_usuario = false;

    // The workstation's settings (pairs: table / tab).
    ParMesaComanda bExigeSenhaReabertura, bExigeGarconLancarItem, bExigeSenhaCancelamentoItem, bCouvert,
        bExigePreFechamento, bExigirsenhacancelar, bAgruparItensIguais, bExigirsenhaprefechamento,
        bExigirsenhafechamento;
    bool bExigeSenhaTranferenciaMesa = false;

    TMapaMesas qrVendaMesa;  // the map's rows (both kinds); the tiles show the kind selected
    // The selected sale's lines.
    struct LinhaVenda {
        int nro_item = 0, id_material = 0, item_fracionado = 0, cod_status = 0, numero_pedido = 0;
        std::string descricao_item, cod_produto, observacao, status, tamanho;
        double QTDEVENDA = 0, VLRVENDA = 0, valor_total = 0, desconto = 0;
    };
    std::vector<LinhaVenda> qrVendaItem;
    bool lista_aberta = false;
    TAcoesMesa& Acoes() { return acoes_; }

    // The tiles of the kind shown (indexes into qrVendaMesa.Linhas()).
    const std::vector<int>& Tiles() const { return tiles_; }
    // The selected tile's row; nullptr when none.
    const LinhaMapa* Selecionada() const;

    // ---- Steps ----
    void Atualiza();
    void AlternaMesaComanda(const std::string& tipo);
    void btTipoMesaClick();
    void btTipoComandaClick();
    // A scroll to the tile at `indice` (its line list, the actions).
    void SelecionaTile(int indice);
    // Touching a tile: its number in the box and the tile choice.
    void TileClick(int indice);
    void TileDuploClique(int indice);
    // "OK" / Enter in the number box.
    void btOKClick();
    // A key of the number keypad ("0".."9", "Del").
    void TeclaNumero(const QString& tecla);
    void ValidaAcoesStatusMesas();
    void AtualizaTotalMesa(int id_venda);

    // ---- Actions ----
    // Open: kind "M" the selected table, "C" a new tab numbered `nro_comanda`.
    void acAberturaDeMesaExecute(const std::string& tipo = "M", int nro_comanda = 0);
    // The order pad for the selected sale; `id_garcom` 0: the sale's opening waiter.
    void acPesquisarItemExecute(int id_garcom = 0);
    void acCancelaItemExecute();
    void acPreFechamentoImprimirExecute();
    void acFecharMesaExecute();
    void acTranferenciaMesaExecute();
    void acTranferenciaItemExecute();
    void acPagamentoAntecipadoExecute();
    void acReabrirMesaExecute();
    void acCancelaMesaExecute();
    void acAlterarTituloMesaExecute();
    void acLimparMesaExecute();

    // ---- Controls ----
    QLabel* lbTipo;
    QLineEdit* edNumero;
    QPushButton *btOK, *btLimparNumero;
    TTouchKeyboard* teclado;
    QPushButton *btTipoMesa, *btTipoComanda, *btSair;
    TGradeMesas* grdMesas;
    QTableWidget* grdItens;
    QLabel *lbItem, *lbCodigo, *lbDescricao, *lbObs, *lbValorUnit, *lbQtde, *lbTotalItem;
    QLabel *lbItens, *lbItensCancelados, *lbTotalProdutos, *lbTotalVendasRotulo, *lbTotalVendas;
    QAction *acAberturaDeMesa, *acPesquisarItem, *acCancelaItem, *acPreFechamentoImprimir, *acFecharMesa,
        *acTranferenciaMesa, *acTranferenciaItem, *acPagamentoAntecipado, *acReabrirMesa, *acCancelaMesa,
        *acAlterarTituloMesa, *acLimparMesa;
    QTimer* tmAtualiza;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void acAberturaDeMesaExecuteF1();
    void acPesquisarItemBotao();
    void MontaTela();
    void AbreLinhas();
    void MostraLinhas();
    void MostraTiles();
    void MostraTotais();
    bool Autoriza(bool exige, const char* direito, int& id_usuario);
    void Localiza(int numero, const std::string& tipo);

    TAcoesMesa acoes_;
    std::vector<int> tiles_;
    int atual_ = -1;  // index into tiles_
};

}  // namespace vantre
