#pragma once
// A scripted Epson printer on a pseudo-terminal: the frames it expects and the replies it sends,
// built by the simulated printer's codec from the printer's frame rules (never with the driver's
// own routines), so that a fault in the driver's framing cannot hide on both sides. Sequences
// follow the driver's: the first command of a driver object carries 82h, then 83h ... FFh, 81h.

#include <initializer_list>
#include <string>
#include <vector>

#include "support/PtyPeer.h"
#include "support/ecf/CodecEpson.h"

namespace vantre::test {

// The frames as the simulated printer's codec builds them from the rules.
inline std::string SomaEpson(const std::string& bytes) { return CodecEpson::Soma(bytes); }
inline std::string ComandoEpson(uint8_t seq, const std::string& cmd, const std::string& ext,
                                const std::vector<std::string>& params) {
    return CodecEpson::QuadroComando(seq, cmd, ext, params);
}
inline std::string RespostaEpson(uint8_t seq, uint16_t printer, uint16_t fiscal, const std::string& retorno,
                                 const std::vector<std::string>& campos) {
    return CodecEpson::QuadroResposta(seq, printer, fiscal, retorno, campos);
}

// The script: each step expects the next command frame and answers ACK and the reply.
class RoteiroEpson {
public:
    explicit RoteiroEpson(PtyPeer& peer) : peer_(peer) {}
    uint8_t Seq() const { return seq_; }
    uint8_t Proxima() {
        seq_ = seq_ < 0xFF ? uint8_t(seq_ + 1) : uint8_t(0x81);
        return seq_;
    }
    // Expects the command with the next sequence; answers it.
    RoteiroEpson& Ok(const std::string& cmd, const std::string& ext, const std::vector<std::string>& params,
                     const std::vector<std::string>& campos = {}, const std::string& retorno = "0000",
                     uint16_t fiscal = 0xC000, uint16_t printer = 0x0000) {
        const uint8_t s = Proxima();
        peer_.Expect(ComandoEpson(s, cmd, ext, params)).Send("\x06" + RespostaEpson(s, printer, fiscal, retorno, campos));
        return *this;
    }
    RoteiroEpson& Erro(const std::string& cmd, const std::string& ext, const std::vector<std::string>& params,
                       const std::string& retorno, uint16_t fiscal = 0xC000) {
        return Ok(cmd, ext, params, {}, retorno, fiscal);
    }
    // The first queries of an activation: columns, decimals, features, serial number.
    RoteiroEpson& Ativacao(const std::string& subModelo = "TM-T81FBIII", bool cheque = false, bool cmc7 = false) {
        Ok("0905", "0000", {}, {"48"});
        Ok("0585", "0000", {}, {"3", "2"});
        std::vector<std::string> f(15, "N");
        if (cheque) f[4] = "S";
        if (cmc7) f[14] = "S";
        Ok("090A", "0000", {}, f);
        return Serie(subModelo);
    }
    RoteiroEpson& Serie(const std::string& subModelo = "TM-T81FBIII") {
        return Ok("0402", "0000", {}, {"EP0123456789", "MFD0001", "x", subModelo, "x", "01.00.02", "x", "x", "01022024"});
    }

private:
    PtyPeer& peer_;
    uint8_t seq_ = 0x81;
};

}  // namespace vantre::test
