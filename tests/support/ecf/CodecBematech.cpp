/*
 * Turns framed printer bytes into calls on an in-memory fiscal printer and its results back into
 * reply bytes. FimDoQuadro measures a frame, Decodifica checks it and splits it into a command key
 * and Campos, the handler under that key in tabela_.Comandos acts on the memory and returns bare
 * data, and Responde adds the acknowledgement and status bytes. The helpers in the unnamed
 * namespace convert digits, dates, rates and registers between wire form and memory form. Handlers
 * and Tamanho have to agree on a command's data length, because Responde pads or cuts to it.
 */
#include "support/ecf/CodecBematech.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

constexpr char kSTX = 0x02, kETX = 0x03, kESC = 0x1B, kFS = 0x1C;

// Register number -> reply bytes and whether they are packed BCD; any other: 2 bytes of BCD.
const std::map<int, std::pair<int, bool>>& Registradores() {
    // Built once, on the first call. The byte count is the size on the wire, so a BCD entry of 7
    // bytes carries 14 digits.
    static const std::map<int, std::pair<int, bool>> r = [] {
        std::map<int, std::pair<int, bool>> m;
        auto poe = [&](std::initializer_list<int> ns, int bytes, bool bcd) {
            for (int n : ns) m[n] = {bytes, bcd};
        };
        poe({17, 20, 21, 28, 65, 74, 75, 76, 254}, 1, false);
        poe({16, 29, 70}, 2, false);
        poe({6, 7, 27, 31, 41, 54, 55, 56, 67, 253}, 3, true);
        poe({23, 26, 64, 72}, 6, true);
        poe({61}, 6, false);
        poe({4, 5, 22, 30, 66, 77, 78, 79, 80, 81, 82}, 7, true);
        poe({3, 68}, 9, true);
        poe({62, 63}, 10, false);
        poe({0}, 15, false);
        poe({24, 73}, 18, true);
        poe({40, 42, 43, 44, 58}, 20, false);
        poe({2}, 33, false);
        poe({60}, 42, false);
        poe({47}, 60, true);
        poe({25}, 171, true);
        poe({13}, 186, false);
        poe({48, 51}, 570, false);
        poe({34}, 600, false);
        poe({49}, 620, false);
        poe({50}, 780, false);
        poe({33}, 1550, false);
        poe({32}, 1925, false);
        return m;
    }();
    return r;
}

// Registrador and Tamanho both take the shape from here, which keeps the data built and the length
// sent equal. An unlisted number such as 9 gets two BCD bytes, four digits.
std::pair<int, bool> FormaRegistrador(int n) {
    const auto it = Registradores().find(n);
    return it == Registradores().end() ? std::pair<int, bool>{2, true} : it->second;
}

// Gives exactly largura digits: the sign is dropped, short numbers get zeros on the left and long
// ones keep their low digits. Digitos(1234567, 4) is "4567".
std::string Digitos(int64_t v, size_t largura) {
    std::string s = std::to_string(v < 0 ? -v : v);
    if (s.size() < largura) s.insert(0, largura - s.size(), '0');
    return s.substr(s.size() - largura);
}

// Cuts or pads to exactly largura bytes. It counts bytes, not letters, so the text must already be
// in its single-byte code page.
std::string Texto(const std::string& t, size_t largura) {
    std::string s = t.substr(0, largura);
    return s + std::string(largura - s.size(), ' ');
}

// Text that is not a number counts as 0, so a blank amount is zero and a blank rate code falls
// outside the valid range.
int64_t Numero(std::string_view t) { return StrToInt64Def(Trim(t), 0); }

// The empty string is static because a reference is returned; a local one would be gone by the
// time the caller reads it.
const std::string& Params(const ECFPeerPedido& p) {
    static const std::string vazio;
    return p.Campos.empty() ? vazio : p.Campos[0];
}

// The memory's programmed tax rates, in their order: the printer's "01" onward.
std::vector<const TDAZaECFAliquota*> Taxas(TDAZaECF& e) {
    std::vector<const TDAZaECFAliquota*> r;
    // An entry with an empty Indice, or one holding a letter, is skipped and takes no place in the
    // numbering. The pointers lead into the memory's list, so use them before anything changes it.
    for (const auto& a : e.Aliquotas())
        if (!a.Indice.empty() && std::all_of(a.Indice.begin(), a.Indice.end(), ::isdigit)) r.push_back(&a);
    return r;
}

// The printer's rate code as the memory names it.
std::string AliquotaDaMemoria(TDAZaECF& e, const std::string& codigo) {
    static const std::map<std::string, std::string> nt = {{"FF", "F1"}, {"II", "I1"}, {"NN", "N1"},
                                                         {"SF", "FS1"}, {"SI", "IS1"}, {"SN", "NS1"}};
    // The letter codes go first, since Numero would turn them into 0 and they would be refused as
    // unprogrammed rates.
    if (const auto it = nt.find(codigo); it != nt.end()) return it->second;
    const auto taxas = Taxas(e);
    const int64_t n = Numero(codigo);
    // Codes count from 1: with three rates, "03" gives the third and "00" or "04" is refused. The
    // message must keep the word "Alíquota", which is a key in tabela_.Erros.
    if (n < 1 || size_t(n) > taxas.size()) throw EDAZaECFErro("Alíquota não programada: " + codigo);
    return "T" + taxas[size_t(n - 1)]->Indice;
}

// Reads ddmmyy with an optional hhnnss, the century fixed at 2000: "150324" is 15 March 2024. A
// short text or an impossible date gives a default TDateTime instead of an error.
TDateTime LeData(std::string_view d) {
    if (d.size() < 6) return TDateTime();
    TDateTime r;
    if (!TryEncodeDate(2000 + int(Numero(d.substr(4, 2))), int(Numero(d.substr(2, 2))), int(Numero(d.substr(0, 2))), r))
        return TDateTime();
    // The time is added as a fraction of a day: "120000" is 43200 / 86400, or 0.5. Between 6 and
    // 11 characters only the date counts.
    if (d.size() >= 12)
        r = r + (Numero(d.substr(6, 2)) * 3600 + Numero(d.substr(8, 2)) * 60 + Numero(d.substr(10, 2))) / 86400.0;
    return r;
}

// Works in two steps: the switch leaves digits or raw characters in v, then the end of the
// function packs or pads them to the register's shape. A number the switch does not name leaves v
// empty and so answers filler of the right length.
std::string Registrador(ECFPeer& peer, int n, bool fs, bool termica) {
    TDAZaECF& e = peer.ECF();
    const auto [bytes, bcd] = FormaRegistrador(n);
    std::string v;
    switch (n) {
        case 0: v = e.NumSerie(); break;
        case 40: v = e.NumSerie(); break;
        case 1: v = "0310"; break;
        case 41:
            // The text must keep "inexistente", the key in tabela_.Erros that stands for an
            // unknown command.
            if (!fs) throw EDAZaECFErro("Comando inexistente");
            v = "010100";
            break;
        case 60:
            if (!fs) throw EDAZaECFErro("Comando inexistente");
            v = std::string("BEMATECH       ") + (termica ? "MP-4000 TH FI" : "MP-2100 FI");
            break;
        // Amounts travel as whole cents: 1234.56 becomes 123456. Rounding is needed because the
        // product of a double can land just below the whole number.
        case 3: v = Digitos(std::llround(e.GrandeTotal() * 100), 18); break;
        case 9: v = Digitos(Numero(e.NumCRZ()), 4); break;
        case 10: v = Digitos(Numero(e.NumCRO()), 4); break;
        case 11: v = "0001"; break;
        case 12: v = Digitos(peer.Itens(), 4); break;
        case 14: v = Digitos(Numero(e.NumECF()), 4); break;
        case 15: v = Digitos(Numero(e.NumLoja()), 4); break;
        case 17: {
            const TDAZaECFEstado s = e.Estado();
            // Payment (03h) keeps the sale's bit 0 and adds bit 1. The non-fiscal and report
            // states give 0 here and show up in register 65 instead.
            v = std::string(1, char(s == estVenda ? 0x01 : s == estPagamento ? 0x03 : s == estBloqueada ? 0x08 : 0));
            break;
        }
        case 65: {
            const TDAZaECFEstado s = e.Estado();
            v = std::string(1, char(s == estNaoFiscal ? 0x01 : s == estRelatorio ? 0x02 : 0));
            break;
        }
        case 22: v = Digitos(std::llround(peer.TotalPago() * 100), 14); break;
        case 23: v = FormatDateTime("ddmmyyhhnnss", e.DataHora()); break;
        case 26: v = std::string(12, '0'); break;
        case 27: {
            const TDateTime m = e.DataMovimento();
            v = m.IsZero() ? std::string(6, '0') : FormatDateTime("ddmmyy", m);
            break;
        }
        case 28: v = std::string(1, '\x01'); break;
        case 29: {
            int mapa = 0;
            const auto taxas = Taxas(e);
            // The first rate takes the highest bit. With kind 'S' in the first and third places
            // the map is 8000h + 2000h = A000h; rates past the sixteenth have no bit.
            for (size_t j = 0; j < taxas.size() && j < 16; ++j)
                if (taxas[j]->Tipo() == 'S') mapa |= 1 << (15 - j);
            // High byte first, the reverse of the length and sum in a frame.
            v = std::string{char(mapa >> 8), char(mapa & 0xFF)};
            break;
        }
        case 49:
        case 32: {
            // The whole block starts as blanks and the fields are written over it at fixed
            // offsets, so a slot without a payment form stays blank, its total included.
            v.assign(size_t(bytes), ' ');
            for (const auto& f : e.FormasPagamento()) {
                const int64_t i = Numero(f.Indice);
                // Register 49 has 20 slots and register 32 has 50. A larger index would write over
                // the neighbouring fields, and 0, which Numero also gives for a non-number, would
                // start before the names.
                if (i < 1 || i > (n == 49 ? 20 : 50)) continue;
                const std::string d = Texto(ToCodePage(f.Descricao, "CP850"), 16);
                // In register 49 slot 1 starts at 0 and slot 20 ends at 319; register 32 keeps one
                // byte ahead of the names, so slot 1 starts at 1. The replacement is as long as
                // what it replaces, so nothing behind it moves.
                v.replace(size_t(n == 49 ? 16 * i - 16 : 16 * i - 15), 16, d);
                if (n == 49) {
                    // Slot 1's total goes to offset 320, right after the names, and slot 20's to
                    // 453. Fourteen digits pack into the seven bytes.
                    v.replace(size_t(7 * i + 313), 7, CodecBematech::BCD(Digitos(std::llround(f.Total * 100), 14)));
                    if (i >= 2 && f.PermiteVinculado) v[size_t(600 + i - 1)] = 'U';
                } else {
                    // This register carries four decimals, not two: 12.50 becomes 125000, filled
                    // to 20 digits for ten bytes. Slot 1 starts at offset 833.
                    v.replace(size_t(10 * i + 823), 10, CodecBematech::BCD(Digitos(std::llround(f.Total * 10000), 20)));
                }
            }
            return v;
        }
        default: break;
    }
    if (bcd) {
        // Zeros go on the left, so a short number keeps its value and an empty v becomes all
        // zeros.
        if (v.size() < size_t(bytes) * 2) v.insert(0, size_t(bytes) * 2 - v.size(), '0');
        return CodecBematech::BCD(v.substr(0, size_t(bytes) * 2));
    }
    v = v.substr(0, size_t(bytes));
    // Raw registers of one or two bytes hold binary values and are filled with NUL; the longer
    // ones are filled with blanks.
    return v + std::string(size_t(bytes) - v.size(), bytes <= 2 ? '\0' : ' ');
}

}  // namespace

// The length counts the command and the two sum bytes, not itself or STX. For 1Ch 13h it is 4 and
// the sum is 2Fh, so the frame is 02h 04h 00h 1Ch 13h 2Fh 00h.
std::string CodecBematech::Quadro(std::string_view d) {
    unsigned soma = 0;
    // The bytes must be unsigned: where char is signed, one above 7Fh would lower the sum.
    for (unsigned char c : d) soma += c;
    std::string q(1, kSTX);
    q += char((d.size() + 2) & 0xFF);
    q += char(((d.size() + 2) >> 8) & 0xFF);
    q += d;
    q += char(soma & 0xFF);
    q += char((soma >> 8) & 0xFF);
    return q;
}

// Packs pairs, first digit in the high half: "1234" becomes 12h 34h. Callers must pass digits only
// and an even number of them; a last unpaired digit is left out.
std::string CodecBematech::BCD(std::string_view digitos) {
    std::string b;
    for (size_t i = 0; i + 1 < digitos.size(); i += 2) b += char(((digitos[i] - '0') << 4) | (digitos[i + 1] - '0'));
    return b;
}

CodecBematech::CodecBematech(Tipo tipo) : tipo_(tipo) {
    // Wraps an action that has no data to return. Responde still fills the reply with NULs up to
    // the command's length, as for "W" and its 436 bytes.
    auto nada = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer.ECF(), Params(p));
            return std::string();
        };
    };
    // Puts back the implied decimal point: "12345" with two decimals is 123.45.
    auto valor = [](std::string_view t, int casas) { return double(Numero(t)) / std::pow(10.0, casas); };
    tabela_.Comandos = {
        {"13", nada([](TDAZaECF&, const std::string&) {})},
        {"#", [this](ECFPeer& peer, const ECFPeerPedido& p) {
             // Without a parameter register 0 is read; Tamanho makes the same choice, and the two
             // must stay alike. The handler holds this, so the codec must stay at its address
             // while its table is in use.
             return Registrador(peer, Params(p).empty() ? 0 : uint8_t(Params(p)[0]), FS(), tipo_ == FSTermica);
         }},
        {"00", nada([](TDAZaECF& e, const std::string&) { e.AbreCupom(); })},
        // The short item: code (13), description (29), rate (2), quantity (4 digits, or 7 with three
        // decimals), unit price (8, two decimals, three with "8"), discount (4: percent, 8: money).
        {"09", [valor](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string& t = Params(p);
             const bool tresCasas = p.Comando == "8";
             const std::string resto = t.substr(std::min<size_t>(44, t.size()));
             // The quantity's width is not sent but follows from the rest: 4+8+4 = 16 and 4+8+8 =
             // 20 mean four digits, 7+8+4 = 19 and 7+8+8 = 23 mean seven.
             const size_t q = (resto.size() == 19 || resto.size() == 23) ? 7 : 4;
             // What remains after quantity and price tells the kind of discount: 19 - 7 - 8 = 4 is
             // a percentage, 23 - 7 - 8 = 8 is money.
             const size_t desconto = resto.size() - q - 8;
             peer.ECF().VendeItem(Trim(t.substr(0, 13)), Trim(t.substr(13, 29)),
                                  AliquotaDaMemoria(peer.ECF(), t.substr(42, 2)), valor(resto.substr(0, q), q == 7 ? 3 : 0),
                                  valor(resto.substr(q, 8), tresCasas ? 3 : 2), valor(resto.substr(q + 8), 2), "",
                                  desconto == 4 ? "%" : "$", "D");
             return std::string();
         }},
        // The long item: rate, price (9, three decimals), quantity (7, three decimals), discount and
        // surcharge in cents (10 each), "01", 20 zeros, unit (2), code NUL description NUL.
        {"?", [valor](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string& t = Params(p);
             // VendeItem takes a single adjustment, so a surcharge above zero wins over the
             // discount; with both at zero a discount of 0 is passed.
             const double desconto = valor(t.substr(18, 10), 2), acrescimo = valor(t.substr(28, 10), 2);
             // The fixed fields fill 2+9+7+10+10+2+20+2 = 62 bytes, so the search for the NUL
             // behind the code starts there.
             const size_t nul = t.find('\0', 62);
             peer.ECF().VendeItem(t.substr(62, nul - 62), t.substr(nul + 1, t.find('\0', nul + 1) - nul - 1),
                                  AliquotaDaMemoria(peer.ECF(), t.substr(0, 2)), valor(t.substr(11, 7), 3),
                                  valor(t.substr(2, 9), 3), acrescimo > 0 ? acrescimo : desconto, Trim(t.substr(60, 2)),
                                  "$", acrescimo > 0 ? "A" : "D");
             return std::string();
         }},
        // The MFD item: code (14), rate (2), unit (2), quantity (7, three decimals), price (8,
        // three decimals), the discount and the surcharge each ended by NUL (4 digits: percent,
        // 8: money, both with two decimals), the description ended by NUL.
        {">I", [valor](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string& t = Params(p);
             // The fixed part is 14+2+2+7+8 = 33 bytes. The two amounts vary in length, so each
             // later field is found from the NUL before it.
             const size_t d1 = t.find('\0', 33), d2 = t.find('\0', d1 + 1);
             const std::string desconto = t.substr(33, d1 - 33), acrescimo = t.substr(d1 + 1, d2 - d1 - 1);
             const bool comAcrescimo = Numero(acrescimo) > 0;
             // The length of the chosen field decides its unit: "1000" is 10.00 percent and
             // "00001000" is 10.00 in money.
             const std::string& ajuste = comAcrescimo ? acrescimo : desconto;
             peer.ECF().VendeItem(Trim(t.substr(0, 14)), t.substr(d2 + 1, t.find('\0', d2 + 1) - d2 - 1),
                                  AliquotaDaMemoria(peer.ECF(), t.substr(14, 2)), valor(t.substr(18, 7), 3),
                                  valor(t.substr(25, 8), 3), valor(ajuste, 2), Trim(t.substr(16, 2)),
                                  ajuste.size() == 4 ? "%" : "$", comAcrescimo ? "A" : "D");
             return std::string();
         }},
        {">3", nada([](TDAZaECF&, const std::string&) {})},
        {">4", nada([](TDAZaECF&, const std::string&) {})},
        {"20", nada([valor](TDAZaECF& e, const std::string& t) {
             // A leading "d" makes the adjustment negative, and another letter leaves it positive:
             // "d00000000000150" is -1.50.
             e.SubtotalizaCupom((t.substr(0, 1) == "d" ? -1 : 1) * valor(t.substr(1, 14), 2));
         })},
        {"H", nada([valor](TDAZaECF& e, const std::string& t) {
             // Two characters of payment form, 14 digits of value, then an optional remark. The
             // min keeps substr within the text when it is shorter than 16.
             e.EfetuaPagamento(t.substr(0, 2), valor(t.substr(2, 14), 2), t.substr(std::min<size_t>(16, t.size())));
         })},
        {"\"", nada([](TDAZaECF& e, const std::string& t) { e.FechaCupom(FromCodePage(t, "CP850")); })},
        {"0E", nada([](TDAZaECF& e, const std::string&) { e.CancelaCupom(); })},
        {"06", nada([](TDAZaECF& e, const std::string&) { e.LeituraX(); })},
        {"05", nada([](TDAZaECF& e, const std::string& t) { e.ReducaoZ(LeData(t)); })},
        {"14", nada([](TDAZaECF& e, const std::string& t) {
             // The same command opens the report when sent empty and prints a line when it carries
             // text; "15" closes it.
             if (t.empty())
                 e.AbreRelatorioGerencial(0);
             else
                 e.LinhaRelatorioGerencial(FromCodePage(t, "CP850"));
         })},
        {"15", nada([](TDAZaECF& e, const std::string&) { e.FechaRelatorio(); })},
        {"1E", [](ECFPeer& peer, const ECFPeerPedido&) { return BCD(Digitos(peer.COO(), 6)); }},
        {"1D", [](ECFPeer& peer, const ECFPeerPedido&) { return BCD(Digitos(std::llround(peer.Subtotal() * 100), 14)); }},
        {"1A", [](ECFPeer& peer, const ECFPeerPedido&) {
             std::string d;
             const auto taxas = Taxas(peer.ECF());
             // Sixteen slots of four digits, "0000" where no rate is programmed; a rate of 18.00
             // is "1800". The 64 digits pack into 32 bytes, and the NUL in front makes the 33 that
             // Tamanho gives for "1A".
             for (size_t j = 0; j < 16; ++j) d += Digitos(j < taxas.size() ? std::llround(taxas[j]->Aliquota * 100) : 0, 4);
             return std::string(1, '\0') + BCD(d);
         }},
        {"W", nada([](TDAZaECF&, const std::string&) {})},
        {"1B", nada([](TDAZaECF&, const std::string&) {})},
        {"17", nada([](TDAZaECF&, const std::string&) {})},
        {"12", nada([](TDAZaECF&, const std::string&) {})},
        {"E", [](ECFPeer& peer, const ECFPeerPedido&) {
             std::vector<std::string> linhas;
             peer.ECF().LeituraXSerial(linhas);
             std::string t;
             for (const auto& l : linhas) t += ToCodePage(l, "CP850") + "\n";
             return t;
         }},
    };
    // Index 3 must be the "09" entry, so a new command has to go after it in the list. The shared
    // handler looks at p.Comando to tell three price decimals from two.
    tabela_.Comandos.push_back({"8", tabela_.Comandos[3].Executa});
    // A value is ST1 and ST2 in hex and ST3 in decimal at fixed columns, which Responde cuts by
    // position. The specific keys stand before the empty one, which is part of any text.
    tabela_.Erros = {{"inexistente", "04 00 1"},
                     {"Alíquota", "00 10 14"},
                     {"orma de pagamento", "00 01 20"},
                     {"", "00 01 18"}};
    tabela_.ComandoDesconhecido = "04 00 1";
}

// Returns 0 while bytes are still missing, Lixo when the input does not begin with STX, and
// otherwise the frame's full size.
size_t CodecBematech::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    if (entrada[0] != kSTX) return Lixo;
    if (entrada.size() < 3) return 0;
    // Three header bytes plus the length field: a length of 4 gives 7. The casts keep bytes above
    // 7Fh from counting as negative.
    const size_t total = 3 + uint8_t(entrada[1]) + 256u * uint8_t(entrada[2]);
    return entrada.size() < total ? 0 : total;
}

bool CodecBematech::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    if (quadro.size() < 6) return false;
    const size_t L = uint8_t(quadro[1]) + 256u * uint8_t(quadro[2]);
    // The length field must match the frame's real size and cover at least a prefix and the two
    // sum bytes, which keeps the substr and d[0] below within range.
    if (L + 3 != quadro.size() || L < 3) return false;
    const std::string_view d = quadro.substr(3, L - 2);
    unsigned soma = 0;
    for (unsigned char c : d) soma += c;
    if (uint8_t(quadro[quadro.size() - 2]) != (soma & 0xFF) || uint8_t(quadro.back()) != ((soma >> 8) & 0xFF))
        return false;
    if (d[0] != kFS && d[0] != kESC) return false;
    if (d[0] == kFS && !FS()) return false;  // an ESC printer does not know the FS frames
    if (d.size() < 2) return false;
    const unsigned char c = uint8_t(d[1]);
    size_t chave = 1;
    // A ">" takes the byte after it into the key, giving ">I"; alone, it is an ordinary
    // one-character key.
    if (c == '>' && d.size() > 2) {
        pedido.Comando = std::string(d.substr(1, 2));
        chave = 2;
    } else if (c > 0x20 && c < 0x7F) {
        pedido.Comando = std::string(1, char(c));
    } else {
        static const char hex[] = "0123456789ABCDEF";
        // Bytes from 00h to 20h and from 7Fh up are written in hex, so 13h becomes "13" and a
        // blank, 20h, becomes "20". The character 8 is printable and stays "8".
        pedido.Comando = std::string{hex[c >> 4], hex[c & 15]};
    }
    pedido.Campos = {std::string(d.substr(1 + chave)), d[0] == kFS ? "FS" : "ESC"};
    return true;
}

std::string CodecBematech::Rejeita(std::string_view quadro) {
    // A well-formed FS frame on an ESC printer goes unanswered; anything else that does not check
    // is not acknowledged.
    if (!FS() && quadro.size() > 3 && quadro[3] == kFS) {
        // A temporary FS codec tries the same frame. Silence is kept for a frame it accepts; one
        // with a wrong sum still gets the NAK.
        CodecBematech fs(FSMatricial);
        ECFPeerPedido p;
        if (fs.Decodifica(quadro, p)) return {};
    }
    return "\x15";
}

// Counts packed bytes, so the six digits of "1E" are 3. A command not listed has no data and gives
// 0.
int CodecBematech::Tamanho(const ECFPeerPedido& p) const {
    const std::string& c = p.Comando;
    if (c == "#") return FormaRegistrador(Params(p).empty() ? 0 : uint8_t(Params(p)[0])).first;
    static const std::map<std::string, int> fixos = {{"1E", 3},  {"1D", 7},   {"17", 1},   {">0", 1},   {"1A", 33},
                                                     {"W", 436}, {"1B", 219}, {">7", 308}, {"X", 621}, {"G", 2}};
    if (const auto it = fixos.find(c); it != fixos.end()) return it->second;
    if (c == "E" || c == ">E") return -1;
    if (c == "08" && !Params(p).empty() && (Params(p).back() == 'r' || Params(p).back() == 'R')) return -1;
    return 0;
}

std::string CodecBematech::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) {
    int st1 = st1Fixo_, st2 = 0, st3 = 0;
    // While a coupon is open the FS printer keeps ST1 bit 1 set in every reply; the ESC printer
    // shows it in the reply to the status request.
    const TDAZaECFEstado estado = peer.Estado();
    if ((estado == estVenda || estado == estPagamento) && (FS() || pedido.Comando == "13")) st1 |= 0x02;
    if (!resultado.Ok) {
        const std::string& e = resultado.Erro;
        // ORed in, so the fixed paper bits and the open-coupon bit survive a refusal. "00 10 14"
        // adds 00h and 10h and sets ST3 to 14, sent as 0Eh 00h.
        st1 |= int(std::stoi(e.substr(0, 2), nullptr, 16));
        st2 |= int(std::stoi(e.substr(3, 2), nullptr, 16));
        st3 = std::stoi(e.substr(6));
    }
    std::string status{char(st1), char(st2)};
    if (FS()) status += std::string{char(st3 & 0xFF), char((st3 >> 8) & 0xFF)};
    const int n = Tamanho(pedido);
    std::string dados = resultado.Ok ? resultado.Dados : std::string();
    // In the readings of any length the status comes before the data, since ETX has to be last;
    // the fixed-length replies below put it behind.
    if (n < 0) return "\x06" + status + dados + std::string(1, kETX);
    // A refused command still sends its full length, in NULs, so the status bytes stay where the
    // reader expects them.
    dados.resize(size_t(n), '\0');
    return "\x06" + dados + status;
}

// This is the same NAK that Rejeita gives a damaged frame, so the reply alone does not tell the
// two apart.
std::string CodecBematech::Ocupado(const ECFPeerPedido&, ECFPeer&) { return "\x15"; }

}  // namespace vantre::test
