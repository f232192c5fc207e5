#pragma once
// The table and tab map ("CONTROLE DE MESAS"), the service station's main screen: a panel per
// table with a live sale or a reservation and per live tab, refreshed every 5 seconds; the waiter
// types or double-clicks a number, the map opens the account when needed and opens order entry on
// it. The account actions are TAcoesMesa's. Opened modally with the kind it starts on ("M" tables,
// any other value tabs); its property "tipo_venda" is the kind of the account being worked on,
// which the fractional-item dialog reads for happy-hour prices.

#include <QDialog>
#include <memory>
#include <string>

#include "service/mesa/AcoesMesa.h"
#include "service/mesa/MapaMesas.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;

namespace vantre {

class TGradeMesas;

class TfrmControleMesa : public QDialog {
    Q_OBJECT
public:
    // Refuses (its message, then EAbort) a user with neither table nor tab access, or without an
    // open cash register shift.
    TfrmControleMesa(QWidget* sender, const std::string& tipo);
    ~TfrmControleMesa() override;

    // ---- State ----
    int vendaSelecionada = 0;
    std::string tipoVendaSelecionada;
    int nroMesaSelecionada = 0;
    std::string tipo_filtro = "M";
    int id_garcom_selecionado = 0;
    bool bExigeGarconLancarItem = false;
    bool acesso_mesa_usuario = false;
    bool acesso_comanda_usuario = false;

    TAcoesMesa acoes;       // the settings and the account actions
    TMapaMesas qrVendaMesa;  // the map query and its rows

    // The selected row; nullptr when none.
    const LinhaMapa* Selecionada() const;
    int IndiceSelecionado() const { return selecionado_; }

    // ---- Steps ----
    void CarregaParametrosConfig();
    // The radio buttons' choice applied (the edit cleared, the filter, captions and legend); false
    // when the user lacks the kind's access.
    bool AplicaTipo();
    // The map query again, the selected number and kind kept.
    void Atualiza();
    // Row change: the selected sale, its companion data and the actions.
    void SelecionaLinha(int indice);
    void ValidaAcoesStatusMesas();
    // The panel's number into the edit (a click) / entered (a double click).
    void PainelClicado(int indice);
    // Entering the edit's number: opens the account when needed and order entry on it.
    void edMesaExit();
    // Opens a table or tab; true when a sale was opened.
    bool acAberturaDeMesaExecute(const std::string& tipo, int status, int id_mesa, int comanda);
    void AtualizaTotalMesa(int id_venda) { TAcoesMesa::AtualizaTotalMesa(id_venda); }
    void AjustaGrade();
    // Selects the row of that number and kind (a table also by its id); false when not on the map.
    bool PosicionaLinha(int numero, const std::string& tipo, int id_mesa = 0);

    // ---- Actions ----
    void acAberturaDeMesaF1();
    void acPrefechamentoExecute();
    void acFecharMesaExecute();
    void acTranferenciaMesaExecute();
    void acJuntarMesasExecute();
    void acPagamentoAntecipadoExecute();
    // Reopen and release end the number entry when they return false.
    bool acReabrirMesaExecute();
    void acCancelaMesaExecute();
    void acReservarMesaExecute();
    void acAlterarTituloMesaExecute();
    void acAlteraPessoasExecute();
    bool acLimparMesaExecute();
    void acMenuExecute();
    void ReimpressaoExecute();
    void SatExecute();

    // ---- Controls ----
    QLabel* imgLogo;
    QRadioButton* rbMesa;
    QRadioButton* rbComanda;
    QLineEdit* edMesa;
    TGradeMesas* grdMesas;
    QLabel* lbCliente;
    QPushButton* btSair;
    QLabel* lbLegenda[4];
    QLabel* imgLegenda[4];
    QTimer* tmAtualiza;
    QMenu* mnGrade;

    QAction *acAberturaDeMesa, *acPrefechamento, *acFecharMesa, *acTranferenciaMesa, *acJuntarMesas,
        *acPagamentoAntecipado, *acReabrirMesa, *acCancelaMesa, *acReservarMesa, *acAlterarTituloMesa, *acAlteraPessoas,
        *acLimparMesa, *acMenu, *Reimpressao, *Sat, *Sair;
    QPushButton *btPagamentoAntecipado, *btJuntarMesas, *btTranferenciaMesa, *btReabrirMesa, *btReservarMesa,
        *btCancelaMesa, *btFecharMesa, *btPrefechamento, *btAlteraPessoas;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MontaTela();
    void AtualizaLegenda();
    void CarregaCliente();
    // The failure path of the number entry: the remembered row again, the edit cleared.
    void FalhaEntrada(int numero_anterior, const std::string& tipo_anterior);
    void LimpaEdit();
    bool ComandaBloqueada(int numero) const;
    void AbreLancamento(const std::string& tipo, int numero);

    int selecionado_ = -1;
    bool entrando_ = false;  // edMesaExit is running
};

}  // namespace vantre
