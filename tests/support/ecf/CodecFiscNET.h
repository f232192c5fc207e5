#pragma once
// The simulated printer's codec for the FiscNET protocol: text frames
// "{" counter ";" command ";" parameters ";" length "}" from the host (parameters name=value,
// texts quoted with "\\", "\"" and "\xHH" escapes, dates and times between "#"), replies
// "{" counter ";" return code ";" values ";" length "}" with the values read by name. The printer
// is a maker "DAZa", model "Simulador"; its registers are answered by name from the peer's memory,
// its refusals as a code with the error's name (NomeErro) and the memory's message
// (Circunstancia). Programmable rates 0.. are the memory's rates after its six non-taxed
// totalizers (-2 F, -3 I, -4 N, -11 FS, -12 IS, -13 NS); payment form n is the memory's form
// n + 1 (0 is DINHEIRO); report n is the memory's report n + 1. The day totals of payment forms
// start at index 01.

#include <string>
#include <string_view>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecFiscNET : public ECFPeerCodec {
public:
    CodecFiscNET();

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;

    // A reply as the printer frames it.
    static std::string Resposta(int cont, int codigo, const std::string& valores);
    // A value for a reply: a quoted text (escaped), a number, a date.
    static std::string ValorTexto(const std::string& nome, const std::string& texto);
    // The parameter `nome` of a request ("" when absent).
    static std::string Parametro(const ECFPeerPedido& pedido, const std::string& nome);

private:
    ECFPeerTabela tabela_;
    std::string textoLivre_;   // what EscreveTexto stored as "TextoLivre"
    std::string textoCupom_;   // ImprimeTexto of a coupon, printed at its close
    std::string impressao_;    // the text a serial reading left for LeImpressao
};

}  // namespace vantre::test
