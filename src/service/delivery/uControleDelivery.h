#pragma once
// "Controle delivery", the delivery desk's one screen. Its left half takes the phone order: the
// caller's number announced by the caller-identification device (or typed) finds the customer of
// the company, a new customer is registered, and a new delivery order is opened for him. Its right
// half lists the company's live delivery orders by status (being prepared 8, out with a courier 6,
// scheduled 19), coloured by their age, and runs their life from the list: the exit with a
// courier, the finishing, the cancellation, the change, the view and the receipt, with the status
// e-mails to the customer and, for the online platform's orders, the status sent to the platform.
//
// One statement per refresh (every 30 seconds, and after every action) reads the live orders of
// the company with the three counts; the views and the text typed under "Buscar cliente" (matched
// as plain text, never as an expression) are applied on the rows read.
//
// The screens of other folders and shares are opened by class name through the screen registry:
// the order screen ("TfrmControleDeliveryDetalheVenda": id_venda, id_cliente, tipo_venda,
// visualizar_somente), the finishing ("TfrmControleDeliveryFinaliza": id_venda; result 1 when the
// order was finished), the delivery closing whose receipt is printed without showing it
// ("TfrmControleDeliveryFechamento": id_venda, concluir_venda; ImprimirRelatorio), the online-order
// screen ("TfrmControleIFOOD", which reads and renews this screen's property "sTokenIFood"), the
// customer register ("TfrmDetalheCliente") and the reprint of closed sales ("TfrmReimpressaoCupom").
// While one of them is not registered its buttons are hidden and its actions do nothing.

#include <QDialog>
#include <QString>

#include <memory>
#include <string>

#include "base/DataSet.h"
#include "shell/db/Query.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace vantre {

class TDataGrid;
class TLeitorIdentificadorChamada;
class MonitorIFood;
class TRadioGroup;

// The colour of an order's row, by its age in whole minutes (a missing age counts as young).
enum class TCorDelivery { Balcao, Ate15, De15a30, De30a45, Acima45 };
TCorDelivery CorDelivery(bool retirada_balcao, const Variant& minutos);

// The live order a desk action works on, as the list showed it.
struct TPedidoDelivery {
    int id_venda = 0;
    int nro_venda = 0;
    int situacao = 0;
    std::string nome_cliente;
    std::string email;
    double valor_venda = 0;
    bool retirada_balcao = false;
};

class TfrmControleDelivery : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString sTokenIFood READ TokenIFood WRITE DefineTokenIFood)
public:
    // Refuses (its box, then a silent abort) without the user's delivery right or an open shift.
    explicit TfrmControleDelivery(QWidget* owner);
    ~TfrmControleDelivery() override;

    int Tag = 0;

    // ---- left half: the caller and his customer ----
    QPushButton* btNovoCliente;
    QPushButton* btEditarCliente;
    QPushButton* btConsultarFrete;
    QLineEdit* edTelefone;
    QLineEdit* edNome;
    TDataGrid* grdCliente;
    QLabel* lbEndereco;
    QLabel* lbCredito;
    QGroupBox* gbIdentificador;
    QLabel* lbChamada;
    TQuery qrBuscaCliente;

    // ---- right half: the orders ----
    TRadioGroup* rgFiltroVendas;
    QLineEdit* edFiltrodelivery;
    TDataGrid* grdVendaDelivery;
    QPushButton* btConfirmarSaida;
    QPushButton* btCancelarDelivery;
    QPushButton* btFinalizar;
    QPushButton* btAlterar;
    QPushButton* btVisualizar;
    QPushButton* btReimprimir;
    QPushButton* btConsultarIFood;
    QPushButton* btAcoesDelivery;
    QPushButton* btSair;
    QMenu* pmAcoes;
    QAction* miConfirmarSaida;
    QAction* miCancelar;
    QAction* miAlterar;
    QAction* miVisualizar;
    QAction* miFinalizar;
    QAction* miReimprimir;
    QAction* acReimpressao;
    QTimer* tmAtualiza;
    QTimer* tmIFood;
    // Every live order of the company as the last refresh read it; the grid shows the view's rows.
    TQuery qrVendaDelivery;
    TMemDataSet cdsVendaDelivery;

    // ---- the orders ----
    // The one statement of a refresh; the view and the text filter are applied again.
    void AtualizaVendas();
    // The orders of a status as the last refresh counted them (8, 6 or 19).
    int Quantidade(int situacao) const;
    // A view chosen: its rows, columns and menu entries; the text filter is dropped.
    void rgFiltroVendasClick();
    // Enter under "Buscar cliente": the view's rows whose customer name or phones hold the text.
    void edFiltrodeliveryEnter();
    // The shown order's row colour.
    TCorDelivery CorLinha(int linha) const;
    // The selected order; false when the list shows none.
    bool PedidoSelecionado(TPedidoDelivery& pedido) const;

    void acConfirmarSaidaExecute();
    void acCancelarExecute();
    void acFinalizarExecute();
    void acAlterarExecute();
    void acVisualizarExecute();
    void acReimprimirExecute();
    void acReimpressaoExecute();
    void btConsultarIFoodClick();
    void btAcoesDeliveryClick();
    void tmAtualizaTimer();
    // The platform's watch (MonitorIFood::Tick): the caption tells whether platform orders wait.
    void tmIFoodTimer();

    // ---- the caller ----
    // An announcement of the caller-identification device.
    void Anuncio(const std::string& texto);
    // tipo "T": by phone; any other: by name. The customers of the company, active or blocked.
    void BuscaCliente(const std::string& tipo, const std::string& texto);
    void btNovoClienteClick();
    void btEditarClienteClick();
    void btConsultarFreteClick();
    // A new order for the customer (0: the selected search result).
    void NovaVenda(int id_cliente = 0);
    // The caller identification is on and its line open.
    bool IdentificadorAtivo() const;
    const std::string& TelefoneIdentificado() const { return telefone_itentificado; }
    bool TelefoneFoiIdentificado() const { return bTelefoneIdentificado; }
    bool UtilizaIFood() const;

    // The platform token the monitor holds (never stored), read and renewed by the online-order screen.
    QString TokenIFood() const;
    void DefineTokenIFood(const QString& token);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void MontaTela();
    void AbreIdentificador();
    void AplicaFiltro();
    void MostraCliente();
    void AbrePedido(int id_venda, bool visualizar);
    void SituacaoPlataforma(int id_venda, bool despacho);
    void EmailSituacao(const TPedidoDelivery& pedido, bool saida);

    bool b_exige_envio_email = false;
    bool bUtilizaIDChamada = false;
    bool bIgnoraDDDIDchamada = false;
    std::string telefone_itentificado;
    bool bTelefoneIdentificado = false;
    std::string filtro_texto_;
    bool anunciando_ = false;
    int contagem_[3] = {0, 0, 0};
    std::unique_ptr<TLeitorIdentificadorChamada> identificador_;
    // The platform side of the monitor; null when the company does not sell through the platform.
    std::unique_ptr<MonitorIFood> ifood_;
};

}  // namespace vantre
