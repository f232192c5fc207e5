/*
 * Picks a table's account for the checkout: the base class does the lookup with the texts given
 * here, and DefineRetorno keeps the sale and table number it is handed.
 */
#include "service/mesa/uImportamesa.h"

#include <QAction>
#include <QPushButton>

#include "ui/Acoes.h"
#include "ui/CliqueGuardado.h"

namespace vantre {

TfrmImportamesa::TfrmImportamesa(QWidget* owner)
    : TfrmImportacaoConta(owner, "M", "numero_mesa", "DIGITE NÚMERO DA MESA", "Mesa", "(F2) IMPORTAR MESA",
                          "ESSA MESA NÃO CONTEM VENDAS, POR FAVOR INFORME UMA MESA VÁLIDA!") {
    setWindowTitle("Importar Mesa");
    LigarClique(btImportar, this, &TfrmImportamesa::btImportarClick);
    CriaAcao(this, "acImportar", btImportar->text(), QKeySequence(Qt::Key_F2), [this] { btImportarClick(); });
}

// Button and F2 both end here. With an empty list the import acts as Cancel.
void TfrmImportamesa::btImportarClick() {
    if (qrConsultacomanda.Active() && !qrConsultacomanda.IsEmpty()) {
        Retorna();
        return;
    }
    btCancelarClick();
}

void TfrmImportamesa::DefineRetorno(int id_venda, int numero) {
    id_venda_mesa_retorno = id_venda;
    numero_mesa = numero;
}

}  // namespace vantre
