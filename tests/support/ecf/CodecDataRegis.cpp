/*
 * Answers the host the way a DataRegis printer does, on top of a simulated fiscal memory. The
 * constructor fills the command and error tables, FimDoQuadro and Decodifica cut and check a
 * frame, and Responde turns the command's result into bytes. Commands leave their outcome in erro_
 * and esperaPoll_ for the next "R", while queries queue their data in blocos_, which Controle
 * hands out one block per EOT.
 */
#include "support/ecf/CodecDataRegis.h"

#include "base/Format.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

// "X" is the printer still printing (CodecDataRegis::Imprimindo); a memory whose day is closed
// answers as idle and refuses what it cannot do with "Z" (the reduction was done).
char LetraEstadoDataRegis(TDAZaECFEstado e) {
    switch (e) {
        case estRequerX: return 'A';
        case estPagamento: return 'F';
        case estNaoFiscal: return 'I';
        case estRequerZ: return 'O';
        case estRelatorio: return 'R';
        case estVenda: return 'V';
        default: return 'L';
    }
}

// Letters whose successful reply is data in blocks. Responde gives just an ACK to a letter found
// neither here nor in ConsultaCupom, so a new query must be added to one of them.
bool ConsultaDataRegis(const std::string& comando) {
    return comando.size() == 1 && std::string_view("PldoVpLqWmQfg").find(comando[0]) != std::string_view::npos;
}

}  // namespace

std::string CodecDataRegis::Bloco(int seq, char letra, const std::string& dados, bool ultimo) {
    // The length travels in one byte, so dados must not exceed 255 bytes; Responde passes at most
    // 32.
    std::string corpo = std::string(1, letra) + char(dados.size()) + dados;
    return "\xFE" + std::string(1, char(seq)) + corpo + char(Soma8(corpo)) + (ultimo ? "\x1A\r" : "\r");
}

std::string CodecDataRegis::BlocoDaImpressora(int seq, char letra, const std::string& dados, bool ultimo) const {
    std::string b = Bloco(seq, letra, dados, ultimo);
    // The check byte sits after FEh, sequence, letter, length and the data, hence offset 4 + size.
    // The sum wraps at 256: F0h with sequence 20h becomes 10h.
    if (comSequencia_) b[4 + dados.size()] = char(uint8_t(b[4 + dados.size()]) + uint8_t(seq));
    return b;
}

CodecDataRegis::CodecDataRegis(std::string versao) : versao_(std::move(versao)) {
    tabela_.Comandos = {
        // "PS" and "PA": the version (1..5), the printer's number (7..9), its serial number
        // (14..19), CNPJ (141..160) and IE (161..180).
        {"P", [this](ECFPeer& peer, const ECFPeerPedido& p) {
             if (p.Campos.empty() || (p.Campos[0] != "S" && p.Campos[0] != "A")) throw EDAZaECFErro("inválido");
             TDAZaECF& e = peer.ECF();
             std::string d = CampoTexto(versao_, 5) + "0" + CampoNumerico(StrToIntDef(e.NumECF(), 0), 3) + "0000" +
                             CampoTexto(e.NumSerie(), 6);
             // Pads up to position 140, so that the CNPJ starts at 141 whatever precedes it.
             d += std::string(140 - d.size(), '0');
             return d + CampoTexto(e.CNPJ(), 20) + CampoTexto(e.IE(), 20);
         }},
        // "l": the printer's number (15..17), serial number (32..38), version (39..43), CNPJ
        // (195..214) and IE (215..234).
        {"l", [this](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             std::string d = std::string(14, '0') + CampoNumerico(StrToIntDef(e.NumECF(), 0), 3) +
                             std::string(14, '0') + CampoTexto(e.NumSerie(), 7) + CampoTexto(versao_, 5);
             d += std::string(194 - d.size(), '0');
             return d + CampoTexto(e.CNPJ(), 20) + CampoTexto(e.IE(), 20);
         }},
        {"N", [](ECFPeer&, const ECFPeerPedido&) { return std::string(); }},
        {"R", [](ECFPeer&, const ECFPeerPedido&) { return std::string(); }},
    };
    tabela_.Erros = {{"inválid", "I"}, {"Inválid", "I"}, {"", "N"}};
    tabela_.ComandoDesconhecido = "I";
    // ComandosCupom appends to Comandos and inserts its errors ahead of those above, so it must
    // run after both assignments, which would otherwise discard its entries.
    TabelasEContadores();
    ComandosCupom();
}

size_t CodecDataRegis::Controle(std::string_view entrada, ECFPeer&, std::string& resposta) {
    if (entrada[0] != '\x04') return 0;
    if (repetindoACK_) {
        resposta = "\x06\r";
        return 1;
    }
    // With no block left the EOT is still consumed, and resposta stays untouched.
    if (!blocos_.empty()) {
        resposta = blocos_.front();
        blocos_.erase(blocos_.begin());
    }
    return 1;
}

size_t CodecDataRegis::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    if (entrada[0] != '\xFE') return Lixo;
    if (entrada.size() < 4) return 0;
    // Five fixed bytes (FEh, sequence, letter, length, check) plus the data: a length of 3 makes a
    // frame of 8. The unsigned cast keeps lengths above 127 from turning negative.
    const size_t n = 5 + uint8_t(entrada[3]);
    return entrada.size() >= n ? n : 0;
}

bool CodecDataRegis::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    if (quadro.size() < 5 || quadro[0] != '\xFE') return false;
    const std::string_view corpo = quadro.substr(2, quadro.size() - 3);
    if (Soma8(corpo) != uint8_t(quadro.back()) || quadro.size() != 5 + size_t(uint8_t(quadro[3]))) return false;
    pedido.Sequencia = uint8_t(quadro[1]);
    pedido.Comando = std::string(1, quadro[2]);
    pedido.Campos = {std::string(quadro.substr(4, uint8_t(quadro[3])))};
    return true;
}

std::string CodecDataRegis::Rejeita(std::string_view) {
    // A refused frame gets the same ACK as a good one; the host learns of the failure from the "i"
    // in the next status block.
    erro_ = 'i';
    esperaPoll_ = true;
    return "\x06\r";
}

std::string CodecDataRegis::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) {
    const int seq = pedido.Sequencia;
    if (repetindoACK_) {
        if (pedido.Comando == "R" || pedido.Comando[0] == preso_) return "\x06\r";
        repetindoACK_ = false;
        preso_ = 0;
    }
    if (preso_ != 0 && pedido.Comando[0] == preso_) {
        repetindoACK_ = true;
        return "\x06\r";
    }
    // An "R" with no outcome pending falls through to the ACK below, which sets esperaPoll_, so a
    // second "R" gets the status.
    if (pedido.Comando == "R" && esperaPoll_) {
        esperaPoll_ = false;
        const char letra = imprimindo_ > 0 ? 'X' : LetraEstadoDataRegis(peer.ECF().Estado());
        if (imprimindo_ > 0) --imprimindo_;
        std::string status = std::string(1, letra) + "SNNN" + erro_;
        return BlocoDaImpressora(seq, 'R', status, true);
    }
    if (!resultado.Ok || !(ConsultaDataRegis(pedido.Comando) || ConsultaCupom(pedido))) {
        // Failed queries also end here, with an ACK instead of data.
        erro_ = resultado.Ok ? 'K' : (resultado.Erro.empty() ? 'N' : resultado.Erro[0]);
        esperaPoll_ = true;
        return "\x06\r";
    }
    blocos_.clear();
    const auto fixo = fixos_.find(pedido.Comando[0]);
    const std::string& d = fixo != fixos_.end() ? fixo->second : resultado.Dados;
    // The i == 0 test makes empty data still yield one final, empty block. For 70 bytes the blocks
    // hold 32, 32 and 6.
    for (size_t i = 0; i < d.size() || i == 0; i += 32) {
        const bool ultimo = i + 32 >= d.size();
        blocos_.push_back(BlocoDaImpressora(seq, pedido.Comando[0], d.substr(i, 32), ultimo));
        if (ultimo) break;
    }
    std::string primeiro = "\x08\r" + blocos_.front();
    blocos_.erase(blocos_.begin());
    return primeiro;
}

}  // namespace vantre::test
