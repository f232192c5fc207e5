/*
 * Cuts host frames out of a byte stream, checks and decodes them, carries out the commands on the
 * peer's ECF and builds the framed replies. FimDoQuadro measures a frame, Decodifica turns it into
 * a command and its fields, a row of tabela_ acts and answers fields joined by FS, and Responde
 * splits those again and wraps them. Decodifica leaves surdo_ for Rejeita to read, so a refusal
 * must be asked for after the decoding it concerns. Responde keeps its last frame in anterior_,
 * from which Controle answers a NAK. The fault counters are spent as Recebido and Responde run.
 */
#include "support/ecf/CodecEpson.h"

#include <cstdio>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

constexpr char kStx = 0x02, kEtx = 0x03, kEsc = 0x1B, kFs = 0x1C, kAck = 0x06, kNak = 0x15;

// ESC (1Bh) and FS (1Ch) fall inside the range, so neither can appear bare in escaped data and be
// taken for a prefix or a separator.
bool Especial(unsigned char b) { return b == 0x02 || b == 0x03 || (b >= 0x1A && b <= 0x1F); }

// Missing bytes count as zero: the single byte 0Ah gives "0A00". The uint8_t casts stop a byte
// above 7Fh from being sign-extended into eight digits.
std::string Hex4(std::string_view dois) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X", unsigned(uint8_t(dois.size() > 0 ? dois[0] : 0)),
                  unsigned(uint8_t(dois.size() > 1 ? dois[1] : 0)));
    return buf;
}

// The inverse of Hex4: "0A12" becomes the bytes 0Ah 12h. An odd last digit is dropped, and
// std::stoi throws on a pair that does not start with a hexadecimal digit.
std::string Bytes(const std::string& hex4) {
    std::string r;
    for (size_t i = 0; i + 1 < hex4.size(); i += 2) r += char(std::stoi(hex4.substr(i, 2), nullptr, 16));
    return r;
}

// A field the host did not send reads as empty, so the rows can index optional parameters without
// checking the count. The static string keeps the returned reference valid.
const std::string& Campo(const ECFPeerPedido& p, size_t i) {
    static const std::string vazio;
    return i < p.Campos.size() ? p.Campos[i] : vazio;
}

// Amounts travel as whole digits with implied decimals: "1500" with casas 3 is 1.5, with casas 2
// it is 15. The refusal begins with its own code, which Responde takes from the message.
double Valor(const ECFPeerPedido& p, size_t i, int casas) {
    int64_t v = 0;
    if (!TryStrToInt64(Campo(p, i), v)) throw EDAZaECFErro("0208 Campo numérico inválido: " + Campo(p, i));
    double d = double(v);
    for (int c = 0; c < casas; ++c) d /= 10;
    return d;
}

// The digits go out without padding, because FS and not a fixed width ends each field.
std::string Centavos(double v) { return std::to_string(ValorInteiro(v, 2, "Resposta do simulador")); }
std::string Data(TDateTime d) { return FormatDateTime("ddmmyyyy", d); }
std::string Hora(TDateTime d) { return FormatDateTime("hhnnss", d); }

// The flag, rather than a test for an empty result, decides on the separator, so a leading empty
// field keeps its place: "" and "1" give FS "1".
std::string Junta(std::initializer_list<std::string> campos) {
    std::string r;
    bool primeiro = true;
    for (const auto& c : campos) {
        if (!primeiro) r += kFs;
        r += c;
        primeiro = false;
    }
    return r;
}

// The state only adds low bits to a fixed base: a sale or a payment gives C001h, a report C002h, a
// non-fiscal receipt C008h, and the remaining states C000h.
uint16_t PalavraFiscal(TDAZaECFEstado e) {
    uint16_t w = 0xC000;
    if (e == estVenda || e == estPagamento) w |= 0x1;
    if (e == estRelatorio) w |= 0x2;
    if (e == estNaoFiscal) w |= 0x8;
    return w;
}

}  // namespace

// ---- frame rules ----

std::string CodecEpson::Escapa(std::string_view bytes) {
    std::string r;
    for (unsigned char b : bytes) {
        if (Especial(b)) r += kEsc;
        r += char(b);
    }
    return r;
}

// ESC is dropped only before a byte that needs escaping; before another byte it stays as data.
// Skipping to the escaped byte at once makes ESC ESC yield one ESC instead of starting a second
// pair.
std::string CodecEpson::SemEscape(std::string_view bytes) {
    std::string r;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == kEsc && i + 1 < bytes.size() && Especial(uint8_t(bytes[i + 1]))) ++i;
        r += bytes[i];
    }
    return r;
}

std::string CodecEpson::Soma(std::string_view bytes) {
    unsigned long s = 0;
    for (unsigned char b : bytes) s += b;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04lX", s);
    return buf;
}

// The sequence byte goes in unescaped, and both FimDoQuadro and Decodifica rely on finding it at
// index 1. The sum is taken last, over everything from STX to ETX, escapes included.
std::string CodecEpson::QuadroComando(uint8_t seq, const std::string& comando, const std::string& extensao,
                                      const std::vector<std::string>& params) {
    std::string f(1, kStx);
    f += char(seq);
    f += Escapa(Bytes(comando));
    f += kFs;
    f += Escapa(Bytes(extensao));
    for (const auto& p : params) f += kFs + Escapa(p);
    f += kEtx;
    return f + Soma(f);
}

std::string CodecEpson::QuadroResposta(uint8_t seq, uint16_t statusImpressora, uint16_t statusFiscal,
                                       const std::string& retorno, const std::vector<std::string>& campos) {
    // Status bytes need escaping too: fiscal word C002h goes out as C0h 1Bh 02h.
    auto palavra = [](uint16_t w) { return Escapa(std::string{char(w >> 8), char(w & 0xFF)}); };
    std::string f(1, kStx);
    f += char(seq);
    // The FS after the return code, followed by the one that opens the first data field, makes the
    // empty field between them.
    f += palavra(statusImpressora) + kFs + palavra(statusFiscal) + kFs + kFs + Escapa(Bytes(retorno)) + kFs;
    for (const auto& c : campos) f += kFs + Escapa(c);
    f += kEtx;
    return f + Soma(f);
}

const std::string& CodecEpson::Intermediario() {
    // The digits stand in a separate literal because a hexadecimal escape takes in all the digits
    // that follow it. The sum is 02h + 80h + 03h = 85h.
    static const std::string q = std::string("\x02\x80\x03", 3) + "0085";
    return q;
}

// ---- the command table ----

CodecEpson::CodecEpson(std::string subModelo) : subModelo_(std::move(subModelo)) {
    // Adapts an action on the ECF to a table row that answers no data fields; a refusal leaves it
    // as an exception.
    auto faz = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer.ECF(), p);
            return std::string();
        };
    };
    auto fixo = [](std::string dados) { return [dados](ECFPeer&, const ECFPeerPedido&) { return dados; }; };
    // Fields 7 and 8 give the decimals of quantity and unit price; empty or non-numeric ones fall
    // back to dq and dp. With item(3, 2) and both empty, quantity "1500" is 1.5 and price "250" is
    // 2.50. The answer is the item count read after the sale.
    auto item = [](int dq, int dp) {
        return [dq, dp](ECFPeer& peer, const ECFPeerPedido& p) {
            const int q = Campo(p, 7).empty() ? dq : StrToIntDef(Campo(p, 7), dq);
            const int v = Campo(p, 8).empty() ? dp : StrToIntDef(Campo(p, 8), dp);
            peer.ECF().VendeItem(Campo(p, 1), Campo(p, 2), Campo(p, 6), Valor(p, 3, q), Valor(p, 5, v), 0, Campo(p, 4));
            return std::to_string(peer.Itens());
        };
    };
    tabela_.Comandos = {
        {"0001", fixo("")},
        {"0905", fixo("48")},
        {"0585", fixo(Junta({"3", "2"}))},
        {"090A", fixo(Junta({"N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N"}))},
        {"0402", [this](ECFPeer& peer, const ECFPeerPedido&) {
             // This row holds the codec's this pointer, so a copied codec would carry a row that
             // still reads the original's subModelo_.
             TDAZaECF& e = peer.ECF();
             return Junta({e.NumSerie(), e.NumSerieMFD(), "", subModelo_, "", e.NumVersao(), "", "", "01012024"});
         }},
        {"0502", [](ECFPeer& peer, const ECFPeerPedido&) {
             const TDateTime d = peer.ECF().DataHora();
             return Junta({Data(d), Hora(d)});
         }},
        {"0810", [](ECFPeer& peer, const ECFPeerPedido&) {
             switch (peer.ECF().Estado()) {
                 case estBloqueada: return std::string("2");
                 case estRequerZ: return std::string("4");
                 case estRequerX: return std::string("3");
                 default: return std::string("0");
             }
         }},
        {"0A0A", [](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             const bool pagando = e.Estado() == estPagamento;
             // Fields are known by position, so the empty ones must stay: the 11th tells a receipt
             // in payment ("2") from the other states ("1").
             return Junta({Centavos(e.Subtotal()), "", Centavos(e.TotalPago()), "", "", "", "", "", "", "",
                           pagando ? "2" : "1"});
         }},
        {"0A03", [](ECFPeer& peer, const ECFPeerPedido&) { return Centavos(peer.ECF().Subtotal()); }},
        {"0907", [](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             return Junta({e.NumCupom(), e.NumCRZ(), e.NumCRO(), e.NumGNF(), e.NumCDC(), e.NumGNFC(), e.NumGRG(),
                           e.NumCCF(), e.NumCFC(), e.NumCFD(), "", e.NumNCN(), e.NumCupom()});
         }},
        {"0906", [](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             // The host reads these 21 totals by position; the constant "0" holds places 5, 8 and
             // 11.
             return Junta({Centavos(e.GrandeTotal()), Centavos(e.VendaBruta()), Centavos(e.TotalCancelamentos()),
                           Centavos(e.TotalDescontos()), "0", Centavos(e.TotalCancelamentosISSQN()),
                           Centavos(e.TotalDescontosISSQN()), "0", Centavos(e.TotalAcrescimos()),
                           Centavos(e.TotalAcrescimosISSQN()), "0", Centavos(e.TotalCancelamentosOPNF()),
                           Centavos(e.TotalDescontosOPNF()), Centavos(e.TotalAcrescimosOPNF()),
                           Centavos(e.TotalTroco()), Centavos(e.TotalSubstituicaoTributaria()),
                           Centavos(e.TotalIsencao()), Centavos(e.TotalNaoTributado()),
                           Centavos(e.TotalSubstituicaoTributariaISSQN()), Centavos(e.TotalIsencaoISSQN()),
                           Centavos(e.TotalNaoTributadoISSQN())});
         }},
        {"080A", [](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             const TDateTime m = e.DataMovimento(), z = e.DataHoraUltimaReducaoZ();
             return Junta({Data(m), Hora(m), Data(z), Hora(z), e.NumCOOInicial(), "", "", e.NumReducoesZRestantes()});
         }},
        {"0908", fixo("1")},
        {"0A01", faz([](TDAZaECF& e, const ECFPeerPedido&) { e.AbreCupom(); })},
        // The consumer (document, name, the address in two halves), at the opening (0001) or at
        // the closing (0002): printed once per document.
        {"0A20", [](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.IdentificaConsumidor(Campo(p, 1), Campo(p, 2), Campo(p, 3) + Campo(p, 4));
             return std::string();
         }},
        {"0A12", item(3, 2)},
        {"0A02", item(3, 2)},
        {"0A04", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string ext = Campo(p, 0);
             if (ext != "0006" && ext != "0007") throw EDAZaECFErro("0211 Extensão de comando inválida.");
             // Extension 0006 lowers the total and 0007 raises it: 0006 with "500" applies -5.00.
             // The subtotal answered is read after the adjustment.
             peer.ECF().SubtotalizaCupom((ext == "0006" ? -1 : 1) * Valor(p, 1, 2));
             return Centavos(peer.ECF().Subtotal());
         }},
        {"0A05", [](ECFPeer& peer, const ECFPeerPedido& p) {
             TDAZaECF& e = peer.ECF();
             // Lets a payment follow the last item directly, by subtotalling with no adjustment.
             // It runs before the form is checked, so a refused form still leaves the receipt
             // subtotalled.
             if (e.Estado() == estVenda) e.SubtotalizaCupom(0);
             // The printer numbers its forms from 1, in the memory's order.
             const int i = StrToIntDef(Campo(p, 1), 0);
             auto& f = e.FormasPagamento();
             // A missing or non-numeric number became 0 above and is refused here, which also
             // keeps f[i - 1] within the list.
             if (i < 1 || i > f.Count()) throw EDAZaECFErro("0908 Meio de pagamento não encontrado.");
             e.EfetuaPagamento(f[i - 1].Indice, Valor(p, 2, 2), Campo(p, 3) + Campo(p, 4));
             // At most one of the two answers is above zero: with 10.00 due and 12.00 paid,
             // nothing is missing and the change is 2.00.
             const double falta = e.Subtotal() - e.TotalPago();
             return Junta({Centavos(falta > 0 ? falta : 0), Centavos(falta < 0 ? -falta : 0)});
         }},
        {"0A06", [](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             // Paid amount and change are taken before FechaCupom, so the answer does not depend
             // on what closing does to the totals.
             const double pago = e.TotalPago(), troco = pago - e.Subtotal();
             e.FechaCupom();
             return Junta({e.NumCCF(), Centavos(pago), Centavos(troco > 0 ? troco : 0)});
         }},
        {"0A18", [](ECFPeer& peer, const ECFPeerPedido& p) {
             if (Campo(p, 0) != "0008") throw EDAZaECFErro("0211 Extensão de comando inválida.");
             peer.ECF().CancelaCupom();
             return std::string();
         }},
        {"0A23", fixo("")},
        {"0802", faz([](TDAZaECF& e, const ECFPeerPedido&) { e.LeituraX(); })},
        {"0805", faz([](TDAZaECF& e, const ECFPeerPedido&) { e.LeituraX(); })},
        {"0801", faz([](TDAZaECF& e, const ECFPeerPedido&) { e.ReducaoZ(); })},
        {"0E01", faz([](TDAZaECF& e, const ECFPeerPedido& p) {
             if (Campo(p, 0) != "0004") throw EDAZaECFErro("0E09 Operação não-fiscal inválida.");
             e.AbreRelatorioGerencial(StrToIntDef(Campo(p, 1), 1));
         })},
        {"0E02", faz([](TDAZaECF& e, const ECFPeerPedido& p) { e.LinhaRelatorioGerencial(Campo(p, 1)); })},
        {"0E06", faz([](TDAZaECF& e, const ECFPeerPedido&) { e.FechaRelatorio(); })},
        {"0542", [](ECFPeer& peer, const ECFPeerPedido&) {
             std::string r;
             for (const auto& a : peer.ECF().Aliquotas()) {
                 if (!r.empty()) r += kFs;
                 // Three fields per rate, run together with FS; the host has to take them in
                 // threes.
                 r += Junta({std::string(1, a.Tipo()) + a.Indice, Centavos(a.Aliquota), Centavos(a.Total)});
             }
             return r;
         }},
        {"0901", [](ECFPeer& peer, const ECFPeerPedido&) { return std::to_string(peer.ECF().FormasPagamento().Count()); }},
        {"050D", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const int i = StrToIntDef(Campo(p, 1), 0);
             auto& f = peer.ECF().FormasPagamento();
             if (i < 1 || i > f.Count()) throw EDAZaECFErro("090C Tipo de pagamento não definido.");
             return Junta({f[i - 1].Descricao, f[i - 1].PermiteVinculado ? "S" : "N"});
         }},
    };
    // The memory's refusals as the printer's codes; a row's own code comes first in its message.
    tabela_.Erros = {{"papel", "0304"},       {"Cupom Fiscal aberto", "0102"}, {"Redução Z", "0801"},
                     {"Aliquota", "0A21"},    {"Forma de Pagamento", "0908"},  {"consumidor já impresso", "0A28"},
                     {"", "0101"}};
    tabela_.ComandoDesconhecido = "0202";
}

// ---- framing ----

size_t CodecEpson::FimDoQuadro(std::string_view entrada) {
    // Answers 0 while more bytes are needed, Lixo when the input does not start with STX, and
    // otherwise the frame's length.
    if (entrada.empty()) return 0;
    if (entrada[0] != kStx) return Lixo;
    // Starts past the sequence byte, which is unescaped and may itself equal ETX or ESC.
    for (size_t i = 2; i < entrada.size(); ++i) {
        // The byte after ESC is passed over, so an escaped 03h does not end the frame.
        if (entrada[i] == kEsc) {
            ++i;
            continue;
        }
        // Four sum digits follow ETX: with ETX at index 7 the frame is 12 bytes long, and the
        // answer stays 0 until all 12 have arrived.
        if (entrada[i] == kEtx) return entrada.size() >= i + 5 ? i + 5 : 0;
    }
    return 0;
}

bool CodecEpson::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    // A linha_ of 0 means no speed has been reported yet, and frames are then heard. The flag is
    // set anew for each frame, so Rejeita knows whether to stay silent.
    surdo_ = linha_ != 0 && linha_ != velocidade_;
    if (surdo_ || quadro.size() < 8) return false;
    const std::string_view corpo = quadro.substr(0, quadro.size() - 4);
    if (Soma(corpo) != quadro.substr(quadro.size() - 4)) return false;
    pedido.Sequencia = uint8_t(quadro[1]);
    std::vector<std::string> partes;
    std::string parte;
    for (size_t i = 2; i + 1 < corpo.size(); ++i) {
        // The split runs on bytes still escaped, copying ESC and its partner together, so an
        // escaped FS stays inside its field. Unescaping first would make it look like a separator.
        if (corpo[i] == kEsc && i + 2 < corpo.size()) {
            parte += corpo[i];
            parte += corpo[++i];
        } else if (corpo[i] == kFs) {
            partes.push_back(SemEscape(parte));
            parte.clear();
        } else {
            parte += corpo[i];
        }
    }
    // No FS follows the last field, so it is added after the loop.
    partes.push_back(SemEscape(parte));
    if (partes.size() < 2 || partes[0].size() != 2 || partes[1].size() != 2) return false;
    pedido.Comando = Hex4(partes[0]);
    // The extension takes index 0, so parameters count from 1: 0A12h, 0003h and "789" give Comando
    // "0A12" and Campos "0003", "789".
    pedido.Campos.push_back(Hex4(partes[1]));
    pedido.Campos.insert(pedido.Campos.end(), partes.begin() + 2, partes.end());
    return true;
}

std::string CodecEpson::Rejeita(std::string_view) { return surdo_ ? std::string() : std::string(1, kNak); }

size_t CodecEpson::Controle(std::string_view entrada, ECFPeer& peer, std::string& resposta) {
    if (entrada.empty()) return 0;
    if (entrada[0] == kAck) return 1;
    if (entrada[0] == kNak) {
        // The repeat is the last reply alone, even if an older one was sent ahead of it; the
        // peer's record serves until Responde has built a frame.
        resposta = anterior_.empty() ? peer.UltimaResposta() : anterior_;
        return 1;
    }
    return 0;
}

std::string CodecEpson::Recebido(const ECFPeerPedido&) {
    std::string r;
    // Each command spends one count of semAck_, while the loop below spends the whole of
    // ocupadoAntes_ at once: a count of 2 gives ACK and two intermediate frames for this command
    // only.
    if (semAck_ > 0)
        --semAck_;
    else
        r = std::string(1, kAck);
    for (; ocupadoAntes_ > 0; --ocupadoAntes_) r += Intermediario();
    return r;
}

std::string CodecEpson::Ocupado(const ECFPeerPedido&, ECFPeer&) { return Intermediario(); }

void CodecEpson::VelocidadeMudou(int baud, ECFPeer&) { linha_ = baud; }

std::string CodecEpson::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) {
    std::string retorno = "0000";
    if (!resultado.Ok) {
        const std::string& m = resultado.Mensagem;
        // Accepts a message whose first four characters are upper-case hexadecimal digits followed
        // by a space: "090C Tipo..." gives 090C. Other messages use the code in resultado.Erro.
        const bool codigoProprio = m.size() > 4 && m[4] == ' ' &&
                                   m.find_first_not_of("0123456789ABCDEF") == 4;
        retorno = codigoProprio ? m.substr(0, 4) : resultado.Erro;
    }
    std::vector<std::string> campos;
    // Empty data means no fields at all, not one empty field. Otherwise the split undoes Junta and
    // keeps empty fields; a row must not put FS inside a value, since it would divide it.
    if (resultado.Ok && !resultado.Dados.empty()) {
        size_t inicio = 0;
        for (;;) {
            const size_t fs = resultado.Dados.find(kFs, inicio);
            campos.push_back(resultado.Dados.substr(inicio, fs == std::string::npos ? std::string::npos : fs - inicio));
            if (fs == std::string::npos) break;
            inicio = fs + 1;
        }
    }
    // Replaces only the return code: the result was already determined, and its data fields still
    // go out.
    if (semPapel_ > 0) {
        --semPapel_;
        retorno = "0304";
    }
    const std::string r =
        QuadroResposta(uint8_t(pedido.Sequencia), 0, PalavraFiscal(peer.ECF().Estado()), retorno, campos);
    std::string saida = r;
    // The count is kept until there is an earlier reply to send. That frame carries its own old
    // sequence number, by which a host can tell it from the current one.
    if (antiga_ > 0 && !anterior_.empty()) {
        --antiga_;
        saida = anterior_ + r;
    }
    // Stores r and not saida, so a later NAK or stale reply never repeats two frames joined
    // together.
    anterior_ = r;
    return saida;
}

}  // namespace vantre::test
