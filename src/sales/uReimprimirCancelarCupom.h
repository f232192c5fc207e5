#pragma once
// "Reimprimir Cupom / Cancelar Venda": the closed sales of a date range, to reprint a sale's
// non-fiscal coupon, to issue the NFC-e or CF-e of a sale closed without one, or to cancel a sale
// of an open shift with all its reversals. "Confirma" hands the chosen sale to the caller (the
// property "id_venda"), so other screens use it as a sale picker.

#include <QDialog>
#include <memory>
#include <string>

#include "base/DateTime.h"
#include "shell/db/Query.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/uCancelamento.h"  // DireitoCancelamento

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDataGrid;

// The list's filters.
struct FiltroVendasReimpressao {
    TDateTime data_inicial;
    TDateTime data_final;
    bool modo_cancelamento = false;  // only sales without a fiscal document
    int situacao = 0;                // 0 all, 1 closed, 2 cancelled ("Todas", "Concluída", "Canceladas")
    int tipo = 0;                    // 0 all, then "Mesa", "Delivery", "Balcão", "Comanda", "PDV"
    std::string cod_venda;           // digits, or empty
    std::string cupom;               // digits, or empty
};

// Opens the list into `q`: the company's sales with a sale date, a closing whose time lies from the
// initial date to the final date plus one day (both inclusive) and at least one cash movement; one
// row per distinct combination of the listed columns (a sale whose movements lie in shifts of
// different status is listed once per status), ordered by sale. Every typed value goes as a
// parameter; an end date before the start, or a sale id or receipt that is no number, lists nothing.
void AbreVendasReimpressao(TQuery& q, const FiltroVendasReimpressao& filtro, int id_empresa);

// What the cancellation refuses a sale for, in the order it checks them.
struct SituacaoCancelamento {
    bool crediario_pago = false;  // an instalment of its credit sale was paid
    bool fiscal = false;          // it has a fiscal document kind
    bool cancelada = false;
    bool caixa_aberto = false;    // the shift of its movement is open
};
// The refusal's message ("" when the sale may be cancelled) and whether the list is refreshed.
std::string RecusaCancelamento(const SituacaoCancelamento& s, bool* atualiza = nullptr);
// The sale as it stands in the database (the company of the login record): its instalments locked
// (FOR UPDATE) and its open shifts held (FOR SHARE) while a transaction is open, so what was read
// cannot change before the cancellation commits. An unknown sale reads with every flag off (the
// cancellation's own status check refuses it).
SituacaoCancelamento SituacaoCancelamentoAtual(int id_venda);

class TfrmReimpressaoCupom : public QDialog {
    Q_OBJECT
public:
    // `Modo` "C": cancellation mode; anything else reprint mode. `somente_confirma`: the caller
    // wants a picker, only "Confirma" is shown.
    TfrmReimpressaoCupom(QWidget* sender, const std::string& Modo, bool somente_confirma = false);
    ~TfrmReimpressaoCupom() override;

    std::string modo;
    std::string MsgCupom;  // "Sat Fiscal" or "NFC-e"
    int id_venda = 0;
    int Tag = 0;
    // Workstation settings read at creation.
    bool nfce_contingencia = false;
    bool venda_sat = false;
    bool venda_nfce = false;
    bool venda_ecf = false;
    // How long a late emission waits for another session that holds the sale.
    int espera_bloqueio_ms = kEsperaBloqueioVenda;

    QDateEdit* dtpDataInicial;
    QDateEdit* dtpDataFinal;
    QLineEdit* edCupom;
    QLineEdit* edCodVenda;
    QComboBox* cbSituacao;
    QComboBox* cbTipoVenda;
    QPushButton* btPesquisar;
    TDataGrid* cxGrid1;
    QPushButton* btConfirma;
    QPushButton* btImprimir;
    QPushButton* btEmitirFiscal;
    QPushButton* btCancelarVenda;
    QPushButton* btSair;
    std::unique_ptr<TQuery> qrVendas;

    // The emission button's caption and MsgCupom from the settings (done when shown).
    void PreparaEmissao();
    // Only "Confirma" stays visible.
    void SomenteConfirma();

    void btPesquisarClick();
    void btConfirmaClick();
    void btSairClick();
    void btImprimirClick();
    void btEmitirFiscalClick();
    void btCancelarVendaClick();

    // The selected row of qrVendas made current; false with an empty list.
    bool LinhaSelecionada();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool somente_confirma_ = false;
};

}  // namespace vantre
