/*
 * Cuts STX/ETX frames out of the host's bytes, checks and splits them into a two-character command
 * and its fields, and packs results into reply blocks that echo the frame's sequence number. The
 * table built in the constructor ties each command to a handler that acts on the peer's fiscal
 * memory and returns the reply's data, or throws to refuse. Two values outlive a frame: the
 * surcharge or discount that "54" or "55" leaves for "64", and the last acknowledged sequence
 * number, which an unprompted status borrows.
 */
#include "support/ecf/CodecSwedaSTX.h"

#include <algorithm>
#include <vector>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

constexpr char kSTX = 0x02, kETX = 0x03, kACK = 0x06, kNAK = 0x15, kESC = 0x1B;

const std::string& CampoSTX(const ECFPeerPedido& p, size_t i) {
    static const std::string vazio;
    return i < p.Campos.size() ? p.Campos[i] : vazio;
}

double NumeroSTX(const std::string& texto) {
    double v = 0;
    if (!TryStrToFloat(texto, v)) throw EDAZaECFErro("Parâmetro inválido: " + texto);
    return v;
}

// Gives exactly n bytes, cutting or padding with spaces on the right. It counts bytes, so accented
// text must be in a single-byte code page first, as "B4" does in Registro.
std::string Largura(const std::string& s, size_t n) {
    std::string r = s.substr(0, std::min(n, s.size()));
    r.resize(n, ' ');
    return r;
}

// "T18,00%" or "S05,00%": the memory's rate of that type and value, by its index; F, I, N as sent.
std::string AliquotaDaMemoria(TDAZaECF& ecf, const std::string& texto) {
    if (texto.empty() || texto.back() != '%') return texto;
    const char tipo = texto[0];
    const double valor = NumeroSTX(texto.substr(1, texto.size() - 2));
    TDAZaECFAliquotas& a = ecf.Aliquotas();
    // Rates are compared within half a hundredth because they are doubles: 18.00 matches a stored
    // 18.001 but not 18.01. The first match wins.
    for (int i = 0; i < a.Count(); ++i)
        if (a[i].Tipo() == tipo && std::abs(a[i].Aliquota - valor) < 0.005) return std::string(1, tipo) + a[i].Indice;
    throw EDAZaECFErro("Aliquota não encontrada: " + texto);
}

// The memory's rates of one type with a percentage, four digits each.
std::string Aliquotas(TDAZaECF& ecf, char tipo) {
    std::string r;
    TDAZaECFAliquotas& a = ecf.Aliquotas();
    for (int i = 0; i < a.Count(); ++i)
        if (a[i].Tipo() == tipo && !a[i].Indice.empty() && std::isdigit(static_cast<unsigned char>(a[i].Indice[0])))
            r += CampoResposta(a[i].Aliquota, 2, 4);
    return r;
}

// The memory's payment forms as the printer numbers them from "01" (the change is none of them).
std::vector<TDAZaECFFormaPagamento*> Formas(TDAZaECF& ecf) {
    std::vector<TDAZaECFFormaPagamento*> r;
    TDAZaECFFormasPagamento& f = ecf.FormasPagamento();
    for (int i = 0; i < f.Count(); ++i)
        if (f[i].Indice != "00") r.push_back(&f[i]);
    return r;
}

// Turns the position sent by the host, counted from 1 over Formas, into the memory's index. "02"
// gives i = 1, the second form whatever its own index is; text that isn't a number becomes 0, then
// -1, and is refused.
std::string FormaDaMemoria(TDAZaECF& ecf, const std::string& posicao) {
    const auto f = Formas(ecf);
    const int i = StrToIntDef(posicao, 0) - 1;
    if (i < 0 || i >= int(f.size())) throw EDAZaECFErro("Forma de Pagamento não programada: " + posicao);
    return f[size_t(i)]->Indice;
}

// Builds the answer to "34|section", mostly as fixed columns, so a field's width matters as much
// as its value. Counters that aren't numbers go out as 0.
std::string Registro(ECFPeer& peer, const std::string& secao) {
    TDAZaECF& e = peer.ECF();
    if (secao.empty()) return CodecSwedaSTX::Status(peer);
    if (secao == "I1")
        return Largura("SWEDA", 21) + Largura("ST120 SIMULADA", 21) + std::string(8, ' ') + Largura(e.NumSerie(), 22) +
               Largura("01.00.05", 9) + "F";
    if (secao == "H2") return CampoNumerico(StrToIntDef(e.NumLoja(), 1), 5) + CampoNumerico(StrToIntDef(e.NumECF(), 1), 4) + "SNNN";
    if (secao == "U2") return "3";
    if (secao == "R2") return std::string(35, ' ') + "A12" + std::string(6, ' ') + "0672";
    if (secao == "A4")
        return CampoNumerico(StrToIntDef(e.NumCRO(), 0), 4) + CampoNumerico(StrToIntDef(e.NumCRZ(), 0), 4) +
               CampoNumerico(StrToIntDef(e.NumGNF(), 0), 6) + CampoNumerico(StrToIntDef(e.NumGRG(), 0), 6) +
               CampoNumerico(StrToIntDef(e.NumCCF(), 0), 6) + CampoNumerico(StrToIntDef(e.NumCFD(), 0), 6) +
               CampoNumerico(StrToIntDef(e.NumCupom(), 0), 6) + CampoNumerico(StrToIntDef(e.NumCDC(), 0), 4) +
               CampoNumerico(StrToIntDef(e.NumNCN(), 0), 4) + CampoNumerico(StrToIntDef(e.NumGNFC(), 0), 4) +
               CampoNumerico(StrToIntDef(e.NumCFC(), 0), 4);
    if (secao == "D4") return Aliquotas(e, 'T');
    if (secao == "E4") return Aliquotas(e, 'S');
    // Both sections walk Formas in the same order as FormaDaMemoria, so the third name of 21 bytes
    // in "B4", the third flag in "B2" and position "03" in a payment all mean one form.
    if (secao == "B4" || secao == "B2") {
        std::string r;
        for (TDAZaECFFormaPagamento* f : Formas(e))
            r += secao == "B4" ? Largura(ToCodePage(f->Descricao, "CP1252"), 21) : std::string(f->PermiteVinculado ? "2" : "0");
        return r;
    }
    if (secao == "L1")
        return std::string(25, ' ') + CampoResposta(e.Subtotal(), 2, 13) + std::string(13, ' ') + CampoResposta(e.TotalPago(), 2, 13);
    if (secao == "A1") return CampoResposta(e.GrandeTotal(), 2, 18) + std::string(14, '0') + CampoResposta(e.VendaBruta(), 2, 14);
    if (secao == "I8") return FormatDateTime("dd/mm/yyyy hh:nn:ss", e.DataHora());
    if (secao == "L8") return "0000";
    // A section without a case is answered with no data, not refused.
    return {};
}

}  // namespace

// Shortens a run of n equal characters to the character, ESC and the byte n + 30. Six spaces
// become a space, ESC and byte 36; 225 is the longest run because its count is 255, so 300 equal
// characters go as runs of 225 and 75.
std::string CodecSwedaSTX::Comprime(const std::string& dados) {
    std::string r;
    for (size_t i = 0; i < dados.size();) {
        size_t n = 1;
        while (i + n < dados.size() && dados[i + n] == dados[i] && n < 225) ++n;
        const unsigned char c = static_cast<unsigned char>(dados[i]);
        if (n >= 4 && c >= 0x20 && c != kESC) {
            r += dados[i];
            r += kESC;
            r += char(n - 1 + 31);
        } else {
            r.append(n, dados[i]);
        }
        i += n;
    }
    return r;
}

std::string CodecSwedaSTX::Bloco(int seq, const std::string& tarefa, char tipo, const std::string& codigo,
                                 const std::string& dados) {
    std::string b(1, kSTX);
    b += char(seq);
    b += tarefa.substr(0, 2);
    b += tipo;
    b += codigo;
    b += Comprime(dados);
    b += kETX;
    // The sum covers all that came before it, STX and ETX included, and is taken after
    // compression. Decodifica checks incoming frames over the same span.
    b += char(Soma8(b));
    return b;
}

std::string CodecSwedaSTX::Status(ECFPeer& peer) {
    char impressora = 'A', documento = 'A';
    uint8_t fase = 0;
    switch (peer.ECF().Estado()) {
        case estVenda: documento = 'C', fase = 0x10; break;
        case estPagamento: documento = 'C', fase = 0x20; break;
        case estNaoFiscal: documento = 'D'; break;
        case estRelatorio: documento = 'G'; break;
        case estBloqueada: impressora = 'B'; break;
        case estRequerZ: impressora = 'C'; break;
        default: break;
    }
    // The braces make a list of characters, so the NUL stays in; a string literal would end there.
    // With the three added below, the status has 7 bytes.
    std::string s{impressora, documento, '\0', char(fase)};
    return s + std::string(3, '\0');
}

CodecSwedaSTX::CodecSwedaSTX() {
    auto sem = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer.ECF(), p);
            return std::string();
        };
    };
    tabela_.Comandos = {
        {"34", [](ECFPeer& peer, const ECFPeerPedido& p) { return Registro(peer, CampoSTX(p, 0)); }},
        {"12", sem([](TDAZaECF&, const ECFPeerPedido&) {})},
        {"01", sem([](TDAZaECF& e, const ECFPeerPedido&) { e.AbreCupom(); })},
        {"02", sem([](TDAZaECF& e, const ECFPeerPedido& p) {
             e.VendeItem(CampoSTX(p, 1), CampoSTX(p, 5), AliquotaDaMemoria(e, CampoSTX(p, 4)), NumeroSTX(CampoSTX(p, 0)),
                         NumeroSTX(CampoSTX(p, 2)), 0, CampoSTX(p, 3));
         })},
        {"03", sem([](TDAZaECF& e, const ECFPeerPedido& p) {
             // A trailing '%' chooses between a percentage and an amount: "10,00%" gives 10 with
             // "%", "2,50" gives 2.5 with "$". It has to come off before NumeroSTX reads the
             // number.
             std::string v = CampoSTX(p, 0);
             const bool pct = !v.empty() && v.back() == '%';
             if (pct) v.pop_back();
             e.DescontoAcrescimoItemAnterior(NumeroSTX(v), "A", pct ? "%" : "$", StrToIntDef(CampoSTX(p, 1), 0));
         })},
        {"04", sem([](TDAZaECF& e, const ECFPeerPedido& p) {
             std::string v = CampoSTX(p, 0);
             const bool pct = !v.empty() && v.back() == '%';
             if (pct) v.pop_back();
             e.DescontoAcrescimoItemAnterior(NumeroSTX(v), "D", pct ? "%" : "$", StrToIntDef(CampoSTX(p, 1), 0));
         })},
        {"54", [this](ECFPeer&, const ECFPeerPedido& p) {
             // Only held here; nothing reaches the memory until "64". A second "54" or "55"
             // replaces the held value and doesn't add to it.
             acrescimo_ = NumeroSTX(CampoSTX(p, 0));
             return std::string();
         }},
        {"55", [this](ECFPeer&, const ECFPeerPedido& p) {
             acrescimo_ = -NumeroSTX(CampoSTX(p, 0));
             return std::string();
         }},
        {"64", [this](ECFPeer& peer, const ECFPeerPedido&) {
             // Cleared before the call, which may throw, so that a refused subtotal can't leave
             // the amount for the next one.
             const double v = acrescimo_;
             acrescimo_ = 0;
             peer.ECF().SubtotalizaCupom(v);
             return std::string();
         }},
        {"05", sem([](TDAZaECF& e, const ECFPeerPedido& p) { e.CancelaItemVendido(StrToIntDef(CampoSTX(p, 0), 0)); })},
        {"06", sem([](TDAZaECF& e, const ECFPeerPedido& p) {
             e.EfetuaPagamento(FormaDaMemoria(e, CampoSTX(p, 0)), NumeroSTX(CampoSTX(p, 1)), CampoSTX(p, 2));
         })},
        {"07", sem([](TDAZaECF& e, const ECFPeerPedido& p) { e.FechaCupom(FromCodePage(CampoSTX(p, 0), "CP1252")); })},
        {"08", sem([](TDAZaECF& e, const ECFPeerPedido&) { e.CancelaCupom(); })},
        {"11", sem([](TDAZaECF&, const ECFPeerPedido&) {})},
        {"15", [](ECFPeer& peer, const ECFPeerPedido& p) {
             // Without "TXT" LeituraX runs and the reply has no data. With it, each line gets a
             // line feed, the mark Responde uses to cut the text into blocks.
             if (CampoSTX(p, 0) != "TXT") {
                 peer.ECF().LeituraX();
                 return std::string();
             }
             std::vector<std::string> linhas;
             peer.ECF().LeituraXSerial(linhas);
             std::string texto;
             for (const std::string& l : linhas) texto += ToCodePage(l, "CP1252") + "\n";
             return texto;
         }},
        {"16", sem([](TDAZaECF& e, const ECFPeerPedido&) { e.ReducaoZ(); })},
        {"62", sem([](TDAZaECF&, const ECFPeerPedido&) {})},
    };
    // Keys are parts of the thrown messages, so rewording "Parâmetro inválido" in NumeroSTX would
    // lose its 0023. The empty key stands last because it is part of any text.
    tabela_.Erros = {{"Aliquota", "0021"}, {"Forma de Pagamento", "0019"}, {"Parâmetro", "0023"},
                     {"Quantidade", "0148"}, {"", "0058"}};
    tabela_.ComandoDesconhecido = "0029";
}

size_t CodecSwedaSTX::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    if (entrada[0] != kSTX) return Lixo;
    // Starts at 2 so the sequence byte can't be taken for ETX. The frame is whole only with the
    // check byte after ETX: for STX, sequence, "12", ETX, sum the ETX is at 4 and the length is 6.
    const size_t etx = entrada.find(kETX, 2);
    if (etx == std::string_view::npos || entrada.size() <= etx + 1) return 0;
    return etx + 2;
}

bool CodecSwedaSTX::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    if (quadro.size() < 6) return false;
    if (uint8_t(quadro.back()) != Soma8(quadro.substr(0, quadro.size() - 1))) return false;
    const int seq = uint8_t(quadro[1]);
    if (seq < 43 || seq > 254) return false;
    pedido.Sequencia = seq;
    const std::string texto(quadro.substr(2, quadro.size() - 4));
    pedido.Comando = texto.substr(0, 2);
    // Position 3 is past the command and its '|'. "34|I1" gives the field "I1"; a bare "34" gives
    // no field, which CampoSTX reads as empty and Registro answers with the status.
    size_t inicio = 3;
    while (inicio <= texto.size() && texto.size() > 2) {
        const size_t barra = texto.find('|', inicio);
        pedido.Campos.push_back(texto.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio));
        if (barra == std::string::npos) break;
        inicio = barra + 1;
    }
    return true;
}

std::string CodecSwedaSTX::Rejeita(std::string_view) { return std::string(1, kNAK); }
std::string CodecSwedaSTX::Recebido(const ECFPeerPedido& pedido) {
    ultimaSequencia_ = pedido.Sequencia;
    return std::string(1, kACK);
}

std::string CodecSwedaSTX::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer&) {
    if (!resultado.Ok) {
        // Any refusal drops a held surcharge or discount, whichever command was refused.
        acrescimo_ = 0;
        return Bloco(pedido.Sequencia, pedido.Comando, '-', resultado.Erro, "");
    }
    // A text of two lines becomes two '>' blocks, each keeping its line feed, and a closing '+'
    // block without text. A reading asked for without "TXT" has no data and falls through to the
    // plain answer.
    if (pedido.Comando == "15" && !resultado.Dados.empty()) {
        std::string r;
        size_t i = 0;
        while (i < resultado.Dados.size()) {
            const size_t fim = resultado.Dados.find('\n', i);
            const size_t n = fim == std::string::npos ? std::string::npos : fim - i + 1;
            r += Bloco(pedido.Sequencia, "15", '>', "0", resultado.Dados.substr(i, n));
            if (fim == std::string::npos) break;
            i = fim + 1;
        }
        return r + Bloco(pedido.Sequencia, "15", '+', "0000", "");
    }
    return Bloco(pedido.Sequencia, pedido.Comando, '+', "0000", resultado.Dados);
}

size_t CodecSwedaSTX::Controle(std::string_view entrada, ECFPeer& peer, std::string& resposta) {
    if (entrada.empty()) return 0;
    if (entrada[0] == kACK) return 1;
    if (entrada[0] == kNAK) {
        // The host refused the last block: it goes again.
        const std::string ultima = peer.UltimaResposta();
        // Only the part from the last STX on is repeated, so a reading of several blocks isn't
        // sent anew from its start. A reply without STX, such as a lone ACK, is repeated whole.
        const size_t p = ultima.rfind(kSTX);
        resposta = p == std::string::npos ? ultima : ultima.substr(p);
        return 1;
    }
    return 0;
}

// Busy: a progress status, then the command refused as still processing.
std::string CodecSwedaSTX::Ocupado(const ECFPeerPedido& pedido, ECFPeer&) {
    return Bloco(pedido.Sequencia, pedido.Comando, '!', "0098", "") +
           Bloco(pedido.Sequencia, pedido.Comando, '-', "0098", "");
}

// No request prompts this block, so it borrows the sequence Recebido stored last; before any frame
// that is 43, the lowest Decodifica accepts.
std::string CodecSwedaSTX::StatusEspontaneo(ECFPeer&) { return Bloco(ultimaSequencia_, "34", '!', "0217", ""); }

}  // namespace vantre::test
