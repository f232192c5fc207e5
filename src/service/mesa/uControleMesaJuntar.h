#pragma once
// "Juntar Mesas / Comandas": open accounts of one kind join a main account. Every line of each
// chosen account (cancelled ones with their status, for the shift's audit) moves to the main sale
// with its options, the accounts' advances and their cash movements follow, and the accounts go;
// one transaction holding every sale (JuntaVendasMesa): all of it or nothing.

#include <QtGlobal>
#include <string>
#include <vector>

#include "shell/db/Conexao.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vantre {

extern const char* const kMsgContaJuntarIndisponivel;  // a chosen account left the open status meanwhile

// The sales `fontes` (in that order) joined into the sale `principal` (open or pre-billed): each
// source still of the main sale's kind and open (status 8; also pre-billed, 21, with
// `aceita_pre_fechadas`), all of them held in sale-id order and their rows locked; their lines
// numbered after the main sale's highest, each source's fraction groups new groups after the main
// sale's highest; the main total recomputed. False after the refusal's box; nothing changed then.
bool JuntaVendasMesa(TConexao& conexao, int id_empresa, int principal, const std::vector<int>& fontes,
                     bool aceita_pre_fechadas = false);

class TfrmControleMesaJuntar : public TfrmModelo {
    Q_OBJECT
public:
    // Refused (its box, then no screen: EAbort) when there is no account to join.
    TfrmControleMesaJuntar(QWidget* owner, int id_venda, const std::string& tipo_venda, const std::string& descricao,
                           double total);

    int id_venda;
    std::string tipo_venda, descricao;

    TQuery qrVenda;
    std::vector<int> cdsVenda;  // the candidates' sale ids, in grid order

    QGroupBox* gbPrincipal;
    QGroupBox* gbJuntar;
    QLabel* lbPrincipal;
    QLabel* lbValor;
    QTableWidget* gridVendas;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // Ticks (or clears) the account at `linha` of the grid.
    void Marca(int linha, bool marcado);
    std::vector<int> RegistrosSelecionados() const;
    // True when the join ran and the dialog closes with Tag 1.
    bool btConfirmaClick();
    void btCancelarClick();

    bool AlteracoesPendentes() const override { return false; }

private:
    void AbreVendas();
};

}  // namespace vantre
