#include "support/ecf/CodecEscECF.h"

#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

constexpr char kCodecEscSOH = '\x01', kCodecEscENQ = '\x05', kCodecEscACK = '\x06', kCodecEscDC1 = '\x11',
               kCodecEscNAK = '\x15', kCodecEscSYN = '\x16';

unsigned char CodecEscByte(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

char CodecEscSoma(std::string_view s) {
    unsigned soma = 0;
    for (unsigned char c : s) soma += c;
    return char(soma & 0xFF);
}

// "CAT.reason" to the category and the reason.
void CodecEscCodigo(const std::string& codigo, int& cat, int& motivo) {
    const size_t ponto = codigo.find('.');
    cat = std::stoi(codigo.substr(0, ponto));
    motivo = ponto == std::string::npos ? 0 : std::stoi(codigo.substr(ponto + 1));
}

}  // namespace

CodecEscECF::CodecEscECF() {
    tabela_.ComandoDesconhecido = "1.1";
    tabela_.Erros = {{"", "2.1"}};
}

std::string CodecEscECF::Quadro(int seq, int cmd, int ext, const std::vector<std::string>& params) {
    std::string dados;
    for (const auto& p : params) dados += p + "|";
    if (dados.size() > 512) dados.resize(512);
    std::string corpo{char(seq), char(cmd), char(ext), char(dados.size() & 0xFF), char(dados.size() >> 8)};
    corpo += dados;
    return std::string(1, kCodecEscSOH) + corpo + CodecEscSoma(corpo);
}

std::string CodecEscECF::Bloco(int seq, int cmd, int ext, int cat, const std::string& ret, const std::string& brs) {
    std::string corpo{char(seq), char(cmd), char(ext), char(cat)};
    corpo += ret;
    corpo += char(brs.size() & 0xFF);
    corpo += char(brs.size() >> 8);
    corpo += brs;
    return std::string(1, kCodecEscSOH) + corpo + CodecEscSoma(corpo);
}

std::string CodecEscECF::Curta(char controle, int cat, const std::string& ret) {
    return std::string(1, controle) + char(cat) + ret;
}

size_t CodecEscECF::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    if (entrada[0] != kCodecEscSOH) return Lixo;
    if (entrada.size() < 6) return 0;
    const size_t total = 7 + CodecEscByte(entrada, 4) + 256u * CodecEscByte(entrada, 5);
    return entrada.size() < total ? 0 : total;
}

bool CodecEscECF::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    if (quadro.size() < 7 || quadro[0] != kCodecEscSOH) return false;
    const size_t tamanho = CodecEscByte(quadro, 4) + 256u * CodecEscByte(quadro, 5);
    if (quadro.size() != tamanho + 7) return false;
    if (CodecEscSoma(quadro.substr(1, tamanho + 5)) != quadro.back()) return false;
    const int cmd = CodecEscByte(quadro, 2), ext = CodecEscByte(quadro, 3);
    pedido.Sequencia = CodecEscByte(quadro, 1);
    pedido.Comando = cmd == 255 ? "255." + std::to_string(ext) : std::to_string(cmd);
    pedido.Campos.clear();
    const std::string dados(quadro.substr(6, tamanho));
    size_t inicio = 0;
    for (size_t fim; (fim = dados.find('|', inicio)) != std::string::npos; inicio = fim + 1)
        pedido.Campos.push_back(dados.substr(inicio, fim - inicio));
    if (inicio < dados.size()) pedido.Campos.push_back(dados.substr(inicio));
    return true;
}

std::string CodecEscECF::Rejeita(std::string_view) { return Curta(kCodecEscNAK, 15, std::string("\x02\0\0\0", 4)); }

std::string CodecEscECF::Nak() { return Curta(kCodecEscNAK, 15, std::string("\x02\0\0\0", 4)); }

std::string CodecEscECF::Recebido(const ECFPeerPedido& pedido) {
    sequencia_ = pedido.Sequencia;
    return std::string(1, kCodecEscACK);
}

std::string CodecEscECF::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer&) {
    blocos_.clear();
    const int seq = pedido.Sequencia;
    const int cmd = CodecEscByte(pedido.Quadro, 2), ext = CodecEscByte(pedido.Quadro, 3);
    if (!resultado.Ok) {
        int cat = 0, motivo = 0;
        CodecEscCodigo(resultado.Erro, cat, motivo);
        blocos_.push_back(Bloco(seq, cmd, ext, cat, std::string{char(motivo), 0, 0, 0}, ""));
        return {};
    }
    const std::string& dados = resultado.Dados;
    size_t pos = 0;
    do {
        const std::string parte = dados.substr(pos, TamanhoBloco);
        pos += parte.size();
        const bool ultimo = pos >= dados.size();
        blocos_.push_back(Bloco(seq, cmd, ext, 0, std::string{char(ultimo ? 1 : 0), 0, 0, 0}, parte));
    } while (pos < dados.size());
    return {};  // each block waits for its ENQ
}

size_t CodecEscECF::Controle(std::string_view entrada, ECFPeer&, std::string& resposta) {
    if (entrada.empty()) return 0;
    if (entrada[0] == kCodecEscSYN) {
        resposta = std::string{kCodecEscSYN, char(sequencia_)};
        return 1;
    }
    if (entrada[0] == kCodecEscENQ) {
        if (entrada.size() < 2) return 0;
        const size_t spr = CodecEscByte(entrada, 1);
        resposta = spr < blocos_.size() ? blocos_[spr] : Curta(kCodecEscDC1, 0, std::string(4, '\0'));
        return 2;
    }
    return 0;
}

}  // namespace vantre::test
