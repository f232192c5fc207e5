/*
 * Blocks a tab for consumption or makes it usable again, by the number typed in. Both buttons go
 * through Altera, which looks the number up in the status it should be leaving, asks for
 * confirmation and then has BloqueiaComanda make the change. The result of that call, not the
 * earlier lookup, decides which message is shown and what the handlers return.
 */
#include "service/mesa/uBloqueiocomanda.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "service/mesa/CadastroMesas.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmBloqueiocomanda::TfrmBloqueiocomanda(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmBloqueiocomanda");
    setWindowTitle("BLOQUEAR / DESBLOQUEAR COMANDA");
    auto* f = new QFormLayout(pnPrincipal);
    edComanda = AdicionaCampoTexto(*f, "edComanda", "Comanda");
    // Nine digits at most keep the number within an int. Zero and an empty field can still be
    // typed, so Altera checks again.
    edComanda->setValidator(new QIntValidator(0, 999999999, edComanda));
    btDesbloquear = AdicionaBotao("btDesbloquear", "DESBLOQUEAR COMANDA");
    btBloquear = AdicionaBotao("btBloquear", "BLOQUEAR COMANDA");
    connect(btBloquear, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBloquearClick(); }); });
    connect(btDesbloquear, &QPushButton::clicked, this, [this] { RunGuarded([this] { btDesbloquearClick(); }); });
    resize(460, 160);
}

bool TfrmBloqueiocomanda::Altera(bool bloquear) {
    const int emp = ProjetoAtual().iEmp;
    int numero = 0, um = 0;
    bool feito = false;
    // Blocking looks for status 4 and unblocking for status 5. A tab that exists but is already in
    // the wanted status is therefore answered as not registered, and a number that fails to parse
    // never reaches the query.
    const bool achou =
        TryStrToInt(Trim(edComanda->text().toStdString()), numero) && numero > 0 &&
        BuscaValorInteiro(um,
                          "select com_001,com_003 from comanda where emp_001=:emp_001 and com_003=:com_003 and"
                          " sit_001=:sit_001",
                          {emp, numero, bloquear ? 4 : 5}, "", false);
    if (!achou) {
        MessageBox("Comanda não cadastrada!", "alerta", DialogIcon::Information);
    } else if (MessageBox(bloquear ? "Deseja realmente bloquear essa comanda para consumo?"
                                   : "Deseja realmente desbloquear essa comanda para consumo?",
                          "alerta", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes) {
        // The status it changes from is checked again in the update: another workstation may have
        // changed it meanwhile.
        feito = BloqueiaComanda(ConexaoPadrao(), emp, numero, bloquear);
        MessageBox(!feito ? "Comanda não cadastrada!"
                   : bloquear ? "Comanda bloqueada com sucesso!"
                              : "Comanda desbloqueada com sucesso!",
                   "alerta", DialogIcon::Information);
    }
    // Runs after every outcome, including a refusal or a No, leaving the field ready for the next
    // number.
    edComanda->clear();
    edComanda->setFocus();
    return feito;
}

bool TfrmBloqueiocomanda::btBloquearClick() { return Altera(true); }
bool TfrmBloqueiocomanda::btDesbloquearClick() { return Altera(false); }

}  // namespace vantre
