/*
 * Picks a tab's account for the checkout: the base class does the lookup with the texts given
 * here, and DefineRetorno keeps the sale and tab number it is handed.
 */
#include "service/mesa/uImportarcomanda.h"

#include <QAction>
#include <QPushButton>

#include "shell/access/uPermissoes.h"
#include "ui/Acoes.h"
#include "ui/CliqueGuardado.h"

namespace vantre {

TfrmImportarcomanda::TfrmImportarcomanda(QWidget* owner)
    : TfrmImportacaoConta(owner, "C", "numero_comanda", "DIGITE NÚMERO DA COMANDA", "Comanda",
                          "(F2) IMPORTAR COMANDA",
                          "ESSA COMANDA NÃO CONTEM VENDAS, POR FAVOR INFORME UMA COMANDA VÁLIDA!") {
    // Comes before the button and F2 are connected; an exception from it ends the construction.
    VerificaCaixaAberto();
    setWindowTitle("COMANDA      ");
    LigarClique(btImportar, this, &TfrmImportarcomanda::btImportarClick);
    CriaAcao(this, "acImportar", btImportar->text(), QKeySequence(Qt::Key_F2), [this] { btImportarClick(); });
}

void TfrmImportarcomanda::btImportarClick() {
    // An empty list leaves the dialog open, unlike the table picker, which cancels.
    if (!qrConsultacomanda.Active() || qrConsultacomanda.IsEmpty()) return;
    Retorna();
}

void TfrmImportarcomanda::DefineRetorno(int id_venda, int numero) {
    id_comanda_retorno = id_venda;
    numero_comanda = numero;
}

}  // namespace vantre
