#include "finance/TelasFinance.h"

#include <QDialog>

#include "finance/uDetalheCliente.h"
#include "finance/uDetalheConta.h"
#include "finance/uDetalheContaCorrente.h"
#include "finance/uVendaFiadoCrediario.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uConsCadastro.h"

namespace vantre {

void RegistraTelasFinance() {
    for (const char* lista : {"TfrmConsCliente", "TfrmConsConta", "TfrmConsContaCorrente"}) RegistraConsultaCadastro(lista);
    RegistraTelaId<TfrmDetalheCliente>("TfrmDetalheCliente");
    RegistraTelaId<TfrmDetalheConta>("TfrmDetalheConta");
    RegistraTelaId<TfrmDetalheContaCorrente>("TfrmDetalheContaCorrente");
    // Every closing (counter, checkout, table, delivery) opens it for a credit sale.
    InstalaDialogoFiado();
}

}  // namespace vantre
