#include "shell/venda/EmissaoFiscal.h"

namespace vantre {

namespace {

// Without the fiscal emission nothing can be sent: an empty list is done, any pending document
// is a failure the operator is asked about.
class EmissaoFiscalAusente final : public EmissaoFiscal {
public:
    bool EnviaNFCeContingencia(const std::vector<NFCePendente>& vendas, int& qtde_notas) override {
        qtde_notas = 0;
        for (const NFCePendente& v : vendas)
            if (!v.sat_cancelado) return false;
        return true;
    }
};

EmissaoFiscalAusente g_ausente;
EmissaoFiscal* g_emissao = nullptr;

}  // namespace

EmissaoFiscal& EmissaoFiscalAtual() { return g_emissao ? *g_emissao : g_ausente; }
void DefineEmissaoFiscal(EmissaoFiscal* emissao) { g_emissao = emissao; }

}  // namespace vantre
