#pragma once
// The simulated printer's codec for the Daruma printers, written from their protocol: the MFD
// family (FS commands: 1Ch, letter, code byte, fields, the XOR of the bytes and a NUL after a check
// of 1Bh-1Dh; numbered registers read by FS "R" C8h nnn), the FS2000 and the FS345 family (ESC
// commands ended by CR). FS frames end when the line goes idle, GS 06h is three bytes with its XOR,
// ESC and the other GS commands end at CR (after the FFh that closes a text field, when the command
// has one). Replies start with a colon and end with CR; the MFD family's FS replies carry the error
// (2 digits), the extended error (3) and the notice (2) before their data; the older families say
// ":E" and the error. A bad XOR is refused with error 16, extended 024. The older printers do not
// answer FS commands. Long serial readings end with FFh CR.
//
// The commands run on the peer's fiscal memory; its refusals become the Daruma error codes.

#include <chrono>
#include <string>
#include <string_view>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecDaruma : public ECFPeerCodec {
public:
    enum Familia { MFD, FS2000, FS345 };
    // `modelo`: the MFD model register's code ("010060" an FS-700H); `versao` its firmware.
    explicit CodecDaruma(Familia familia, std::string modelo = "010060", std::string versao = "010200");

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;
    std::string Ocupado(const ECFPeerPedido& pedido, ECFPeer& peer) override;
    std::string ComVerificacaoErrada(std::string resposta) override;

    // The next `n` status polls answer that the printer is still printing.
    void Imprimindo(int n) { imprimindo_ = n; }
    int Polls() const { return polls_; }
    Familia FamiliaDoCodec() const { return familia_; }

    // The frame of a command by the protocol's rules (for the tests' literal frames).
    static std::string Quadro(const std::string& cmd);

private:
    std::string Status();
    std::string Registro(ECFPeer& peer, int n);

    Familia familia_;
    std::string modelo_, versao_;
    ECFPeerTabela tabela_;
    int imprimindo_ = 0, polls_ = 0;
    size_t tamanho_ = 0;  // the pending FS bytes at the last look, and since when
    std::chrono::steady_clock::time_point desde_{};
};

}  // namespace vantre::test
