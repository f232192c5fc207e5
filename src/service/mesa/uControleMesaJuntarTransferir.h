#pragma once
// "Controle de mesa - Mover": the open sale of a table moves to a free table; only its table
// changes. The destination is checked again when the sale moves, in the one statement that moves
// it: a table opened, reserved or taken by another move meanwhile is refused.

#include <QtGlobal>
#include <string>

#include "shell/db/Conexao.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vantre {

extern const char* const kMsgMesaDestinoOcupada;  // "A mesa de destino foi ocupada em outro terminal."

// The table sale `id_venda` moved to the table `id_mesa_destino` while the sale is open or
// pre-billed and the table is active, has no live sale and none awaiting release. False after
// the refusal's box (kMsgMesaDestinoOcupada, or the sale's own refusal).
bool MoveVendaMesa(TConexao& conexao, int id_empresa, int id_venda, int id_mesa_destino);

class TfrmControleMesaJuntarTransferir : public TfrmModelo {
    Q_OBJECT
    Q_PROPERTY(int id_mesa_destino MEMBER id_mesa_destino)
public:
    // modo_tela 1: move. id_usuario_tranferencia: the user whose right b_transferencia_mesa is
    // checked (0: the logged-in user). Refused (its box, then no screen) without the right or
    // without a free table.
    TfrmControleMesaJuntarTransferir(QWidget* sender, int id_venda, int nro_mesa, int modo_tela,
                                     int id_usuario_tranferencia);

    int gModoTela, id_venda, nro_mesa;
    int id_mesa_destino = 0;

    TQuery qrMesaAtual, qrListaNomeMesa;

    QLabel* lbMesaOrigem;
    QLabel* lbStatusOrigem;
    QLabel* lbValorOrigem;
    QComboBox* cbMesaDestino;
    QLabel* lbStatusDestino;
    QLabel* lbValorDestino;
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    // Chooses the destination by table number; false when it is not offered.
    bool SelecionaDestino(int numero);
    // True when the sale moved and the dialog closes with Tag 1.
    bool btSalvarClick();
    void btCancelarClick();

    bool AlteracoesPendentes() const override { return false; }

private:
    void AbreDestinos();
    void DestinoAlterado();
};

}  // namespace vantre
