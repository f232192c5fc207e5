/*
 * Serves a small text protocol: a frame is found and its sum checked, the text split into a
 * two-letter command and fields, the command's handler run on the peer's fiscal memory, and the
 * outcome framed as text by QuadroTesteECF. Handlers return data, or an empty string for a plain
 * "OK", and refuse by throwing. The codec keeps nothing between frames, so what one command leaves
 * for the next is in the peer's memory.
 */
#include "support/ecf/CodecTeste.h"

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/DAZaECFTeste.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

constexpr char STX = 0x02, ETX = 0x03;

const std::string& Campo(const ECFPeerPedido& p, size_t i) {
    static const std::string vazio;
    return i < p.Campos.size() ? p.Campos[i] : vazio;
}

double Numero(const ECFPeerPedido& p, size_t i) {
    double v = 0;
    if (!TryStrToFloat(Campo(p, i), v)) throw EDAZaECFErro("Parâmetro inválido: " + Campo(p, i));
    return v;
}

}  // namespace

std::string CodecTeste::LetraEstado(int estado) {
    switch (TDAZaECFEstado(estado)) {
        case estVenda: return "V";
        case estPagamento: return "P";
        case estRelatorio: return "R";
        case estBloqueada: return "B";
        case estRequerZ: return "Z";
        case estRequerX: return "X";
        case estNaoFiscal: return "N";
        // Also the answer for a state with no case above, the free one among them.
        default: return "L";
    }
}

CodecTeste::CodecTeste() {
    auto sem = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer.ECF(), p);
            return std::string();
        };
    };
    tabela_.Comandos = {
        {"NS", [](ECFPeer& peer, const ECFPeerPedido&) { return peer.ECF().NumSerie(); }},
        {"ST", [](ECFPeer& peer, const ECFPeerPedido&) { return LetraEstado(peer.ECF().Estado()); }},
        {"NC", [](ECFPeer& peer, const ECFPeerPedido&) { return peer.ECF().NumCupom(); }},
        {"RG", sem([](TDAZaECF& e, const ECFPeerPedido& p) { e.AbreRelatorioGerencial(StrToIntDef(Campo(p, 0), 0)); })},
        {"LN", sem([](TDAZaECF& e, const ECFPeerPedido& p) { e.LinhaRelatorioGerencial(Campo(p, 0)); })},
        {"FR", sem([](TDAZaECF& e, const ECFPeerPedido&) { e.FechaRelatorio(); })},
        {"AC", sem([](TDAZaECF& e, const ECFPeerPedido&) { e.AbreCupom(); })},
        {"VI", sem([](TDAZaECF& e, const ECFPeerPedido& p) {
             e.VendeItem(Campo(p, 0), Campo(p, 1), Campo(p, 2), Numero(p, 3), Numero(p, 4), Numero(p, 5), Campo(p, 6),
                         Campo(p, 7), Campo(p, 8));
         })},
        {"SC", sem([](TDAZaECF& e, const ECFPeerPedido& p) { e.SubtotalizaCupom(Numero(p, 0)); })},
        {"PG", sem([](TDAZaECF& e, const ECFPeerPedido& p) { e.EfetuaPagamento(Campo(p, 0), Numero(p, 1), Campo(p, 2)); })},
        {"FC", sem([](TDAZaECF& e, const ECFPeerPedido& p) { e.FechaCupom(Campo(p, 0)); })},
        {"CC", sem([](TDAZaECF& e, const ECFPeerPedido&) { e.CancelaCupom(); })},
        {"VL", sem([](TDAZaECF&, const ECFPeerPedido&) {})},
    };
    // Keys are parts of the refusal's text; the empty one, part of any text, comes last and gives
    // 09 to what the others don't cover.
    tabela_.Erros = {{"Estado", "01"}, {"estado", "01"}, {"Parâmetro", "02"}, {"Inválid", "02"}, {"", "09"}};
    tabela_.ComandoDesconhecido = "10";
}

size_t CodecTeste::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    if (entrada[0] != STX) return Lixo;
    const size_t etx = entrada.find(ETX, 1);
    // Waits until the check byte after ETX has come too: for "ST" the ETX is at 3 and the length
    // is 5.
    if (etx == std::string_view::npos || entrada.size() <= etx + 1) return 0;
    return etx + 2;
}

bool CodecTeste::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    // Drops STX in front and ETX and sum behind. Unlike in the Sweda block protocol, the sum
    // covers the text alone. The frame must have at least three bytes, which FimDoQuadro
    // guarantees.
    const std::string_view texto = quadro.substr(1, quadro.size() - 3);
    if (uint8_t(quadro.back()) != Soma8(texto) || texto.size() < 2) return false;
    pedido.Comando = std::string(texto.substr(0, 2));
    const std::string resto(texto.substr(2));
    // These two carry free text, in which a '|' is part of the line and not a separator.
    if (pedido.Comando == "LN" || pedido.Comando == "FC") {
        pedido.Campos = {resto};
        return true;
    }
    // No bar stands between the command and its first field: "PG01|10,00" gives "01" and "10,00".
    // A command with nothing after it gets one empty field.
    size_t inicio = 0;
    for (;;) {
        const size_t barra = resto.find('|', inicio);
        pedido.Campos.push_back(resto.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio));
        if (barra == std::string::npos) break;
        inicio = barra + 1;
    }
    return true;
}

std::string CodecTeste::Rejeita(std::string_view) { return QuadroTesteECF("ER|03|Soma de verificação inválida"); }

std::string CodecTeste::Responde(const ECFPeerPedido&, const ECFPeerResultado& resultado, ECFPeer&) {
    if (!resultado.Ok) return QuadroTesteECF("ER|" + resultado.Erro + "|" + ToCodePage(resultado.Mensagem, "CP1252"));
    // No data means no bar either, so the host never sees "OK|" with nothing after it.
    return QuadroTesteECF(resultado.Dados.empty() ? "OK" : "OK|" + resultado.Dados);
}

std::string CodecTeste::Ocupado(const ECFPeerPedido&, ECFPeer&) { return QuadroTesteECF("BY"); }

std::string CodecTeste::StatusEspontaneo(ECFPeer& peer) {
    return QuadroTesteECF("SS|" + LetraEstado(peer.ECF().Estado()));
}

}  // namespace vantre::test
