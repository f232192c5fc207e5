/*
 * Keeps the process-wide pointer to the NF-e issuer, null until one is registered.
 */
#include "shell/venda/EmissaoNFe.h"

namespace vantre {

namespace {
EmissorNFe* g_emissor = nullptr;
}

EmissorNFe* EmissorNFeRegistrado() { return g_emissor; }
void RegistraEmissorNFe(EmissorNFe* emissor) { g_emissor = emissor; }

}  // namespace vantre
