#pragma once
// What the shell's procedures and the sale closings need of the fiscal emission of sales: the
// documents a closing may ask for, issuing one for a sale, and sending the NFC-e that were issued
// in contingency and are still pending at the authority. The fiscal emission installs its
// implementation at start; until then no document is issued here, so the stand-in offers none,
// sends nothing and never reports a send it did not make as done.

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

// What an NFC-e operation does: issue and send, issue offline, send the stored offline document,
// consult the stored document; the sale writer's cancellation, clearing, sent-without-answer and
// answer-code-only updates.
enum TOpNFCe {
    opNfceNormal = 0,
    opNfceOffLine = 1,
    opNfceOffLineEnviar = 2,
    opNfceConsultar = 3,
    opNfceCancelar = 4,
    opNfceLimpar = 5,
    opNfceEnviada = 6,
    opNfceNaoEnviada = 7
};

// The documents the installed emission can issue for a closed sale.
struct DocumentosEmissao {
    bool sat = false;   // CF-e through the SAT device
    bool nfce = false;
    bool nfe = false;
    bool ecf = false;   // coupon of the fiscal printer
};

class EmissaoFiscal {
public:
    virtual ~EmissaoFiscal() = default;
    // Sends every pending, not cancelled NFC-e of `vendas` (status 6, sent without an answer, is
    // consulted); `qtde_notas` the number attempted. True when no attempt failed.
    virtual bool EnviaNFCeContingencia(const std::vector<NFCePendente>& vendas, int& qtde_notas) = 0;

    // What a closing may ask for; a closing refuses any other document before it writes anything.
    virtual DocumentosEmissao Documentos() const { return {}; }
    // Each issues the sale's document and stores its results in the sale row (ven_038 and the
    // other fiscal columns) itself, shows its own messages, and is true ONLY when the document was
    // authorised (an NF-e: signed, sent and authorised, not merely created). Device and
    // communication failures may raise.
    virtual bool AutorizarCFe(int id_venda, int id_empresa, int& codigoRet, std::string& mensagem) {
        codigoRet = 0;
        mensagem = "Emissão de CF-e não disponível nesta estação!";
        return false;
    }
    virtual bool AutorizarNFCe(int id_venda, int id_empresa, TOpNFCe op) { return false; }
    // A closing retried over a sale whose document an earlier run stored (and that therefore
    // issues none): the document's marks on the new closing (its status and the payments' fiscal
    // codes). Never raises.
    virtual void DocumentoJaEmitido(int id_venda, int id_empresa) {}
    virtual bool EmitirECF(int id_venda, int id_empresa) { return false; }
    virtual bool EmitirNFe(int id_venda, int id_usuario) { return false; }
};

// The CF-e of the login company's newest closed sale, asked from a sale screen (Ctrl+S, Ctrl+N):
// "Arquivo fiscal já emitido para esta venda" when it already has a fiscal document; a refusal of
// the device shows "Código erro SAT: " with its code and message, a failure "Problema ao
// comunicar-se com o SAT. Detalhes do erro:" with its text. Without a SAT emission at this
// workstation it says so and issues nothing.
void EmiteCFeUltimaVenda();

// The installed emission (the stand-in until one is installed).
EmissaoFiscal& EmissaoFiscalAtual();
// Installs `emissao` (not owned); nullptr restores the stand-in.
void DefineEmissaoFiscal(EmissaoFiscal* emissao);

}  // namespace vantre
