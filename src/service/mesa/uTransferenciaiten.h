#pragma once
// "Transferência de itens": chosen lines of an open table or tab move to another open account of
// the same kind with their values, waiter, production marks and options; a fractional item moves
// whole; lines may not leave when those that stay are worth less than the advances received. The
// move is one transaction holding both sales (TransfereItensVenda): all the lines move or none.

#include <QtGlobal>
#include <string>
#include <vector>

#include "shell/db/Conexao.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vantre {

extern const char* const kMsgDestinoNaoAberto;  // the destination left the open status meanwhile

// The lines `itens` of the open sale `origem` (and every line of their fraction groups) moved to
// the open sale `destino` of the same kind, numbered after the destination's highest line, each
// moved fraction group a new group after the destination's highest; both sales held (in sale-id
// order) and their rows locked, both still open (status 8); refused when the source's advances
// (status 4) exceed what its remaining lines are worth, or when a chosen line is no longer active
// on the source. Both totals recomputed. False after the refusal's box; nothing moved then.
bool TransfereItensVenda(TConexao& conexao, int id_empresa, int origem, int destino, const std::vector<int>& itens);

// The refusal for advances worth more than the lines that stay (valor: the advances).
std::string MensagemAntecipadoTransferencia(double valor);

class TfrmTransferenciaitem : public TfrmModelo {
    Q_OBJECT
    Q_PROPERTY(int id_venda_destino MEMBER id_venda_destino)
public:
    TfrmTransferenciaitem(QWidget* owner, int id_venda);

    struct Linha {
        int id_item = 0;
        std::string descricao;
        double quantidade = 0, valor_unitario = 0, valor_total_iten = 0;
        int item_fracionado = 0;  // 0: none
        bool marcado = false;
    };

    int id_venda_origem;
    std::string tipo_venda;
    int id_venda_destino = 0;
    std::string descricao_mesa;  // the source's label

    TQuery qrItem, qrDestino;
    std::vector<Linha> cdsitem;

    QTableWidget* gridItens;
    QGroupBox* gbDestino;
    QLabel* lbDestino;
    QComboBox* cbDestino;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    // Ticks (or clears) the line at `linha` of the grid.
    void Marca(int linha, bool marcado);
    bool RegistroSelecionadoCxGrid(int linha) const;
    // Chooses the destination by sale id; false when it is not offered.
    bool SelecionaDestino(int id_venda);
    // The advances received against the lines that stay (as listed now).
    bool validaPagamentoAntecipado(double& valor);
    void SelecionaFracionados();
    // True when the lines moved (or none was ticked) and the dialog closes with Tag 1.
    bool btConfirmarClick();
    void btCancelarClick();

    bool AlteracoesPendentes() const override { return false; }

private:
    void AbreItens();
    void AbreDestinos();
};

}  // namespace vantre
