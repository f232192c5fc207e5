#pragma once
// The pre-bill of an open table or tab: its lines (equal ones merged when the kind's setting asks
// for it), options and fraction groups, the service charge, the artistic cover, the valid advance
// payments with the amount still to pay, and the amount per person. As tagged text on the cash
// receipt printer when the workstation prints so, otherwise as a report on the cash printer queue.
// The form is never shown: its owner keeps one and calls ImprimeVenda. The couvert and message
// settings are read once at creation; the service rate at each print. It writes nothing.

#include <QDialog>
#include <string>

#include "shell/db/Query.h"

namespace vantre {

// What the datasets of a pre-bill are opened with.
struct ParametrosPreConta {
    int id_empresa = 0;
    int id_venda = 0;
    double tx_ad = 0;              // the service rate (0.10 for 10 %)
    int flag_taxa_10 = 0;          // 1 when the sale pays the service charge
    bool agrupar_itens = false;    // equal lines without options merged into one row
    bool flag_couvert_mesa = false;
    double valor_couvert_masc = 0, valor_couvert_fem = 0;
};

// The one row of the sale's data: table or tab, opening and current time, persons and cover, the
// sums of the lines in status 4 above 0.01 (valor_venda, total_itens, valor_tx, valor_desconto,
// nro_itens), total_couvert, valor_total_venda, the valid advance payments (valor_antecipado) and
// valor_pessoa. Also what the advance-payment receipt shows (with the cover off).
void AbreVendaMesaRep(TQuery& qrVendaMesaRep, const ParametrosPreConta& p);

class TfrmControleMesaRelatorios : public QDialog {
    Q_OBJECT
public:
    explicit TfrmControleMesaRelatorios(QWidget* owner = nullptr);

    std::string sCamImpCaixa;
    std::string sMensagemTxServicoMesa, sMensagemTxServicoComanda;
    std::string sMensagemCouvertMesa, sMensagemCouvertComanda;
    bool bCouvertMesa = false, bCouvertComanda = false;
    double fValorCouvertMascMesa = 0, fValorCouvertFemMesa = 0;
    double fValorCouvertMascComanda = 0, fValorCouvertFemComanda = 0;
    bool agrupa_itens_mesa = false, agrupa_itens_comanda = false;
    bool bTaxaAdicionalMesa = false, bTaxaAdicionalComanda = false;

    TQuery qrVendaItemRep, qrVendaItemFracionadoRep, qrVendaMesaRep, qrVendaPagAntecipado, qrVendaItemOpcional,
        qrVendaItemFracionadoOpcional;

    // Prints (or previews) the pre-bill of the sale of the current company. False when nothing was
    // printed: no such sale, a reprint declined, nothing to bill. Database errors reach the caller.
    Q_INVOKABLE bool ImprimeVenda(int id_venda, bool pre_visualizar);

private:
    void ImprimeRelatorio(const std::string& mensagem_tx, const std::string& mensagem_couvert, bool pre_visualizar);
};

// Installs the printer of the pre-bills that mobile clients ask for (a form of its own per call).
void InstalaPrefechamentoMobile();

}  // namespace vantre
