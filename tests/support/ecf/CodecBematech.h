#pragma once
// The simulated printer's codec for the Bematech protocol, in its two forms: FS (commands
// prefixed with 1Ch, replies carrying the 16-bit error number ST3) and ESC (prefix 1Bh, status
// bits only). A frame is STX, the length of the prefixed command plus 2 and the 16-bit sum of its
// bytes, both low byte first; a frame that does not check is answered with NAK. A command is
// acknowledged with 06h in front of its reply: its data (each command's fixed length, or any
// length ended by ETX for the serial readings) and ST1, ST2 (ST3 low and high on FS).
//
// Command keys: the command byte as two hex digits ("13", "09"), printable ones as themselves
// ("H", "?", "#"), ">x" for the two-byte commands. Field 0 is the rest of the command, field 1
// "FS" or "ESC". Registers ("#") answer from the memory, packed BCD or raw as the protocol has
// them. The printer's tax rates "01".. are the memory's programmed rates in their order; "FF",
// "II", "NN" and "SF", "SI", "SN" its non-taxed totalizers. A refusal of the memory becomes ST1,
// ST2 and ST3 by the error table; a command the table lacks is "Comando inexistente". While a
// coupon is open ST1 bit 1 ("Cupom aberto") is set in every FS reply, and in the ESC printer's
// reply to the status request.

#include <string>
#include <string_view>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecBematech : public ECFPeerCodec {
public:
    enum Tipo { FSTermica, FSMatricial, SomenteESC };
    explicit CodecBematech(Tipo tipo = FSTermica);

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;
    std::string Ocupado(const ECFPeerPedido& pedido, ECFPeer& peer) override;

    // The frame of a prefixed command, and packed BCD of decimal digits (for the tests' literals).
    static std::string Quadro(std::string_view comandoComPrefixo);
    static std::string BCD(std::string_view digitos);

    // Status bits sent with every reply from now on (paper near its end 40h, out of paper 80h).
    void DefineST1(int bits) { st1Fixo_ = bits; }

private:
    // The reply's data length of a command (negative: any length, ended by ETX).
    int Tamanho(const ECFPeerPedido& pedido) const;
    bool FS() const { return tipo_ != SomenteESC; }

    Tipo tipo_;
    int st1Fixo_ = 0;
    ECFPeerTabela tabela_;
};

}  // namespace vantre::test
