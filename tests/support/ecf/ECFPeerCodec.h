#pragma once
// What a brand gives the simulated fiscal printer (ECFPeer): its framing and its command table.
//
// A codec is written from the brand's protocol, never from its driver. The peer hands it the bytes
// the host sent; the codec answers the host's control bytes (ACK, NAK, ENQ, EOT, polls) at once,
// tells where a frame ends, decodes it into a request (command and fields), and renders the reply
// from what the command did on the peer's fiscal memory. The command table is data: each row runs
// component operations on the memory and returns the reply's data; the error table turns the
// memory's refusals (EDAZaECFErro, by a piece of their message) into the brand's return codes.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantre::test {

class ECFPeer;

// An amount in a field of `digitos` digits of a reply, valor x 10^casas as the drivers' kit
// writes it (DAZaECFKit.h): the registers of a printer hold what its memory holds.
std::string CampoResposta(double valor, int casas, int digitos);

// A frame the host sent, decoded.
struct ECFPeerPedido {
    std::string Quadro;               // the whole frame, as received
    std::string Comando;              // its key in the command table
    std::vector<std::string> Campos;  // the command's fields, as the codec splits them
    int Sequencia = -1;               // the frame's sequence number, when the protocol has one
};

// What a command did.
struct ECFPeerResultado {
    bool Ok = true;
    std::string Dados;     // the reply's data (a command's answer)
    std::string Erro;      // the brand's code for the refusal (from the error table)
    std::string Mensagem;  // the memory's own message of the refusal
};

// A row of the command table: runs on the peer's memory (under its lock) and returns the data.
// A refusal is an EDAZaECFErro (raised by the memory, or by the row itself).
struct ECFPeerComando {
    std::string Codigo;
    std::function<std::string(ECFPeer& peer, const ECFPeerPedido& pedido)> Executa;
};

// A row of the error table: the first row whose piece occurs in the refusal's message gives the
// code (an empty piece matches every message).
struct ECFPeerErro {
    std::string Trecho;
    std::string Codigo;
};

struct ECFPeerTabela {
    std::vector<ECFPeerComando> Comandos;
    std::vector<ECFPeerErro> Erros;
    std::string ComandoDesconhecido;  // the code of a command not in the table
};

class ECFPeerCodec {
public:
    // FimDoQuadro's answer when the first byte starts no frame: the peer drops it.
    static constexpr size_t Lixo = size_t(-1);

    virtual ~ECFPeerCodec() = default;

    virtual const ECFPeerTabela& Tabela() const = 0;
    // The length of the complete frame at the front of `entrada`; 0 while it is incomplete.
    virtual size_t FimDoQuadro(std::string_view entrada) = 0;
    // Decodes a complete frame; false when its check or form is wrong (the peer answers Rejeita).
    virtual bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) = 0;
    // The answer to a frame that does not decode.
    virtual std::string Rejeita(std::string_view quadro) = 0;
    // The reply to a request after its command ran (or was refused).
    virtual std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) = 0;

    // Host control bytes at the front of `entrada` (ACK, NAK, ENQ, EOT, a poll): how many bytes
    // they take (0: none there) and what the printer answers to them in `resposta`.
    virtual size_t Controle(std::string_view entrada, ECFPeer& peer, std::string& resposta) {
        (void)entrada, (void)peer, (void)resposta;
        return 0;
    }
    // Sent as soon as a valid frame arrived, before its command runs (an ACK), or nothing.
    virtual std::string Recebido(const ECFPeerPedido& pedido) {
        (void)pedido;
        return {};
    }
    // The answer while the printer is busy (the command does not run), a status the printer
    // sends on its own, and the negative acknowledgement.
    virtual std::string Ocupado(const ECFPeerPedido& pedido, ECFPeer& peer) {
        (void)pedido, (void)peer;
        return {};
    }
    virtual std::string StatusEspontaneo(ECFPeer& peer) {
        (void)peer;
        return {};
    }
    virtual std::string Nak() { return "\x15"; }
    // A reply made wrong for the scripted bad check: by default its last byte changed.
    virtual std::string ComVerificacaoErrada(std::string resposta) {
        if (!resposta.empty()) resposta.back() = char(resposta.back() ^ 0x5A);
        return resposta;
    }
    // The driver changed the line speed (baud, as read on the master side of the line).
    virtual void VelocidadeMudou(int baud, ECFPeer& peer) { (void)baud, (void)peer; }
};

}  // namespace vantre::test
