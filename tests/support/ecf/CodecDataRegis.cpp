#include "support/ecf/CodecDataRegis.h"

#include "ecf/DAZaECF.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

char LetraEstadoDataRegis(TDAZaECFEstado e) {
    switch (e) {
        case estRequerX: return 'A';
        case estPagamento: return 'F';
        case estNaoFiscal: return 'I';
        case estRequerZ: return 'O';
        case estRelatorio: return 'R';
        case estVenda: return 'V';
        case estBloqueada: return 'X';
        default: return 'L';
    }
}

bool ConsultaDataRegis(const std::string& comando) { return comando == "P" || comando == "l"; }

}  // namespace

std::string CodecDataRegis::Bloco(int seq, char letra, const std::string& dados, bool ultimo) {
    std::string corpo = std::string(1, letra) + char(dados.size()) + dados;
    return "\xFE" + std::string(1, char(seq)) + corpo + char(Soma8(corpo)) + (ultimo ? "\x1A\r" : "\r");
}

CodecDataRegis::CodecDataRegis() {
    tabela_.Comandos = {
        {"P", [](ECFPeer&, const ECFPeerPedido& p) {
             if (p.Campos.empty() || (p.Campos[0] != "S" && p.Campos[0] != "A")) throw EDAZaECFErro("inválido");
             return std::string("01.05") + std::string(27, '0');
         }},
        {"l", [](ECFPeer& peer, const ECFPeerPedido&) {
             return std::string(38, '0') + "01.05" + CampoTexto(peer.ECF().NumSerie(), 20);
         }},
        {"N", [](ECFPeer&, const ECFPeerPedido&) { return std::string(); }},
        {"R", [](ECFPeer&, const ECFPeerPedido&) { return std::string(); }},
    };
    tabela_.Erros = {{"inválid", "I"}, {"Inválid", "I"}, {"", "N"}};
    tabela_.ComandoDesconhecido = "I";
}

size_t CodecDataRegis::Controle(std::string_view entrada, ECFPeer&, std::string& resposta) {
    if (entrada[0] != '\x04') return 0;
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
    erro_ = 'i';
    esperaPoll_ = true;
    return "\x06\r";
}

std::string CodecDataRegis::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) {
    const int seq = pedido.Sequencia;
    if (pedido.Comando == "R" && esperaPoll_) {
        esperaPoll_ = false;
        std::string status = std::string(1, LetraEstadoDataRegis(peer.ECF().Estado())) + "SNNN" + erro_;
        return Bloco(seq, 'R', status, true);
    }
    if (!resultado.Ok || !ConsultaDataRegis(pedido.Comando)) {
        erro_ = resultado.Ok ? 'K' : (resultado.Erro.empty() ? 'N' : resultado.Erro[0]);
        esperaPoll_ = true;
        return "\x06\r";
    }
    blocos_.clear();
    const std::string& d = resultado.Dados;
    for (size_t i = 0; i < d.size() || i == 0; i += 32) {
        const bool ultimo = i + 32 >= d.size();
        blocos_.push_back(Bloco(seq, pedido.Comando[0], d.substr(i, 32), ultimo));
        if (ultimo) break;
    }
    std::string primeiro = "\x08\r" + blocos_.front();
    blocos_.erase(blocos_.begin());
    return primeiro;
}

}  // namespace vantre::test
