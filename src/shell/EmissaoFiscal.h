#pragma once
// What the shell's procedures need of the fiscal emission of sales: sending the NFC-e that were
// issued in contingency and are still pending at the authority. The fiscal emission installs its
// implementation at start; until then no NFC-e is issued here, so the stand-in sends nothing and
// never reports a send it did not make as done.

#include <string>
#include <vector>

namespace vantre {

// One sale whose NFC-e waits to be sent.
struct NFCePendente {
    int id_venda = 0;
    bool sat_cancelado = false;  // the sale is cancelled (status 2)
    std::string chave_acesso;
    int status_envio_sefaz = 0;  // 3 or 4: issued in contingency; 7: to be sent again online
};

class EmissaoFiscal {
public:
    virtual ~EmissaoFiscal() = default;
    // Sends every pending, not cancelled NFC-e of `vendas`; `qtde_notas` the number attempted.
    // True when no attempt failed.
    virtual bool EnviaNFCeContingencia(const std::vector<NFCePendente>& vendas, int& qtde_notas) = 0;
};

// The installed emission (the stand-in until one is installed).
EmissaoFiscal& EmissaoFiscalAtual();
// Installs `emissao` (not owned); nullptr restores the stand-in.
void DefineEmissaoFiscal(EmissaoFiscal* emissao);

}  // namespace vantre
