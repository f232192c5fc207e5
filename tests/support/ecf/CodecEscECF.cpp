#include "support/ecf/CodecEscECF.h"

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECF.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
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
    AcrescentaRegistrosETabelas();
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

// ---- information registers and the tables' programming ----

namespace vantre::test {

namespace {

std::string CodecEscCentavos(double v) { return std::to_string(ValorInteiro(v, 2)); }

std::string CodecEscJunta(const std::vector<std::string>& campos) {
    std::string r;
    for (const auto& c : campos) r += c + "|";
    return r;
}

// The memory's state as the printer's code of register "16|5".
int CodecEscSituacao(TDAZaECFEstado e) {
    switch (e) {
        case estVenda: return 10;
        case estPagamento: return 11;
        case estNaoFiscal: return 20;
        case estRelatorio: return 30;
        default: return 0;
    }
}

std::string CodecEscCampo(const ECFPeerPedido& p, size_t i) { return i < p.Campos.size() ? p.Campos[i] : ""; }

}  // namespace

std::string CodecEscECF::Registro(ECFPeer& peer, const std::string& marca, const std::string& registro,
                                  const std::string& indice) {
    TDAZaECF& e = peer.ECF();
    const std::string r = indice == "0" || indice.empty() ? registro : registro + "|" + indice;
    std::vector<std::string> d;
    if (r == "15") {
        d = {marca, "MFD", "", "", Trim(e.NumECF()), "", "", "", "", "", "", "2", "3", "01.00.00", "", "", "", "", "",
             "01.00"};
    } else if (r == "1|1") {
        d = {"1", CampoNumerico(StrToIntDef(e.NumCupom(), 0), 6)};
    } else if (r == "4|1") {
        d = {"1", CodecEscCentavos(e.GrandeTotal())};
    } else if (r == "4|2") {
        d = {"1", CodecEscCentavos(e.VendaBruta())};
    } else if (r == "5") {
        // The taxed rates only: the memory keeps its non-taxed totalizers (F1, I1 ...) there too.
        for (const auto& a : e.Aliquotas())
            if (!a.Indice.empty() && a.Indice.find_first_not_of("0123456789") == std::string::npos)
                d.insert(d.end(), {a.Indice, std::string(1, a.Tipo()), CampoValor(a.Aliquota, 2, 4), CodecEscCentavos(a.Total)});
    } else if (r == "6") {
        for (const auto& t : e.TotalizadoresNaoTributados()) d.insert(d.end(), {t.Indice, CodecEscCentavos(t.Total)});
    } else if (r == "7") {
        for (const auto& f : e.FormasPagamento()) d.insert(d.end(), {f.Indice, CodecEscCentavos(f.Total)});
    } else if (r == "14") {
        for (const auto& f : e.FormasPagamento()) d.insert(d.end(), {f.Indice, f.Descricao, f.PermiteVinculado ? "1" : "0"});
    } else if (r == "12") {
        for (const auto& c : e.ComprovantesNaoFiscais()) d.insert(d.end(), {c.Indice, c.Descricao});
    } else if (r == "3") {
        for (const auto& c : e.ComprovantesNaoFiscais())
            d.insert(d.end(), {c.Indice, std::to_string(c.Contador), CodecEscCentavos(c.Total)});
    } else if (r == "13") {
        for (const auto& g : e.RelatoriosGerenciais()) d.insert(d.end(), {g.Indice, g.Descricao});
    } else if (r == "2") {
        for (const auto& g : e.RelatoriosGerenciais()) d.insert(d.end(), {g.Indice, std::to_string(g.Contador)});
    } else if (r == "8") {
        d = {FormatDateTime("ddmmyyyy", e.DataMovimento()), e.Estado() == estRequerZ ? "2" : "0",
             Trim(e.NumCOOInicial()), CodecEscCentavos(e.GrandeTotal())};
    } else if (r == "9") {
        return FormatDateTime("ddmmyyyyhhnnss", e.DataHora());
    } else if (r == "16|4") {
        return e.Estado() == estBloqueada ? "3" : "0";
    } else if (r == "16|5") {
        return std::to_string(CodecEscSituacao(e.Estado()));
    } else {
        throw EDAZaECFErro("Registrador desconhecido: " + r);
    }
    return CodecEscJunta(d);
}

void CodecEscECF::AcrescentaRegistrosETabelas() {
    tabela_.Comandos.push_back({"26", [this](ECFPeer& peer, const ECFPeerPedido& p) {
                                    return Registro(peer, marca_, CodecEscCampo(p, 0), CodecEscCampo(p, 1));
                                }});
    // The memory keeps its own positions: the one sent is not checked here.
    tabela_.Comandos.push_back({"81", [](ECFPeer& peer, const ECFPeerPedido& p) {
                                    const std::string tipo = CodecEscCampo(p, 1);
                                    peer.ECF().ProgramaAliquota(StrToIntDef(CodecEscCampo(p, 2), 0) / 100.0,
                                                                tipo.empty() ? 'T' : tipo[0], CodecEscCampo(p, 0));
                                    return std::string();
                                }});
    tabela_.Comandos.push_back({"84", [](ECFPeer& peer, const ECFPeerPedido& p) {
                                    std::string descricao = CodecEscCampo(p, 1);
                                    peer.ECF().ProgramaFormaPagamento(descricao, CodecEscCampo(p, 2) == "1",
                                                                      CodecEscCampo(p, 0));
                                    return std::string();
                                }});
    tabela_.Comandos.push_back({"85", [](ECFPeer& peer, const ECFPeerPedido& p) {
                                    std::string descricao = CodecEscCampo(p, 1);
                                    peer.ECF().ProgramaComprovanteNaoFiscal(descricao, "", CodecEscCampo(p, 0));
                                    return std::string();
                                }});
    tabela_.Comandos.push_back({"86", [](ECFPeer& peer, const ECFPeerPedido& p) {
                                    std::string descricao = CodecEscCampo(p, 1);
                                    peer.ECF().ProgramaRelatoriosGerenciais(descricao, CodecEscCampo(p, 0));
                                    return std::string();
                                }});
}

}  // namespace vantre::test
