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
    CodecEscECF();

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

    // ---- information registers (26) and the tables' programming (81, 84, 85, 86) ----
    // Register "n|i" as the printer answers it from the fiscal memory: "15|0" the brand (Marca),
    // the model, the printer number and the decimals; "1|1" the COO; "4|1"/"4|2" the grand total
    // and the gross sale; "5" the rates (index, type, rate, total); "6|0" the non-taxed totalizers,
    // "7" the payment forms' totals, "14" the payment forms, "12"/"3" the non-fiscal vouchers and
    // their counters, "13"/"2" the management reports and their counters; "8", "9", "16|4" and
    // "16|5" the day, the clock and the state. Any other register is refused 2/1.
    static std::string Registro(ECFPeer& peer, const std::string& marca, const std::string& registro,
                                const std::string& indice);
    void SetMarca(const std::string& marca) { marca_ = marca; }

private:
    void AcrescentaRegistrosETabelas();  // appends these rows to the command table
    std::string marca_ = "EPSON";

    ECFPeerTabela tabela_;
    int sequencia_ = 0x20;             // the sequence number of the last frame received
    std::vector<std::string> blocos_;  // the blocks of the reply waiting for ENQ
};

}  // namespace vantre::test
