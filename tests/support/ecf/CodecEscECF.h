#pragma once
// The simulated printer's codec for the ESC/ECF command set. The host synchronises with SYN (the
// printer answers SYN and its last sequence number), sends frames
//   SOH SEQ CMD EXT LEN(2, low first) params CHK   (each parameter ended by "|", CHK = sum SEQ..params)
// which the printer acknowledges with ACK; the reply is then asked for block by block with ENQ and
// the block number (SPR), and comes as
//   SOH SEQ CMD EXT CAT RET(4) TBR(2, low first) BRS CHK   (CHK = sum SEQ..BRS)
// with bit 0 of RET's first byte set on the last block. An ENQ while no reply waits is answered
// busy (DC1 CAT RET, 6 bytes); a frame that does not decode gets the refusal NAK CAT RET.
// A command's key is its number in decimal ("255.EXT" for the extended ones); the error codes of
// the tables are "CAT.reason".

#include <string>
#include <string_view>
#include <vector>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecEscECF : public ECFPeerCodec {
public:
    // `marca`: the brand the printer reports in its identification register ("15|0").
    explicit CodecEscECF(std::string marca = "EPSON");

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;
    size_t Controle(std::string_view entrada, ECFPeer& peer, std::string& resposta) override;
    std::string Recebido(const ECFPeerPedido& pedido) override;
    std::string Nak() override;

    // A host frame, as the protocol builds it (parameters joined with "|" each, cut to 512 bytes).
    static std::string Quadro(int seq, int cmd, int ext, const std::vector<std::string>& params);
    // One reply block.
    static std::string Bloco(int seq, int cmd, int ext, int cat, const std::string& ret, const std::string& brs);
    // A short reply (DC1 busy or NAK refused).
    static std::string Curta(char controle, int cat, const std::string& ret);
    // The largest data of one reply block; longer data go in several blocks.
    static constexpr size_t TamanhoBloco = 256;

    int UltimaSequencia() const { return sequencia_; }
    // The printer busy (DC1) for the next `vezes` frames before its ACK, or for the next `vezes`
    // status requests (ENQ) after it.
    void OcupadoAntes(int vezes) { ocupadoAntes_ = vezes; }
    void OcupadoDepois(int vezes) { ocupadoDepois_ = vezes; }

    // The registers of the non-fiscal vouchers ("12|0": index, description; "3|0": index,
    // counter, total) and of the management reports ("13|0": index, description; "2|0": index,
    // counter) from the fiscal memory; false for any other register.
    static bool RegistroDeTabela(ECFPeer& peer, const std::string& registro, std::string& dados);

private:
    // The command table: the documents on the peer's fiscal memory, the information registers
    // (26) from it.
    void MontaTabela();
    // The cash movements (23) and the printer's functions: cut, summer time, fiscal-memory reading,
    // operator and program identification, copies of the linked voucher.
    void AcrescentaCaixaEFuncoes();
    std::string Registro(ECFPeer& peer, const std::string& numero, const std::string& indice);
    // The tables' programming: rate 81, payment form 84, non-fiscal voucher 85, report 86 (the
    // memory keeps its own positions).
    void AcrescentaProgramacao();

    std::string marca_;
    int ocupadoAntes_ = 0, ocupadoDepois_ = 0;
    ECFPeerTabela tabela_;
    int sequencia_ = 0x20;             // the sequence number of the last frame received
    std::vector<std::string> blocos_;  // the blocks of the reply waiting for ENQ
};

}  // namespace vantre::test
