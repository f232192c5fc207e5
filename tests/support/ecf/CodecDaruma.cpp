/*
 * Plays three families of Daruma printers, MFD, FS345 and FS2000, on top of an in-memory fiscal
 * printer. The constructor fills the command table for one family; FimDoQuadro cuts a frame by its
 * prefix byte, Decodifica makes a key such as "FC8" and one raw field, and a handler slices that
 * field by fixed columns, acts on the memory and returns text that Responde wraps. Responde reads
 * pedido.Quadro, which Decodifica does not fill, so the caller must store the frame there. Two
 * things carry over between calls: Status counts down imprimindo_, and FimDoQuadro remembers the
 * size and time of an FS frame still arriving.
 */
#include "support/ecf/CodecDaruma.h"

#include <cstdio>
#include <functional>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

// kFf is cast to char so that it equals the bytes of a std::string; where char is signed, a plain
// 0xFF would match none of them.
constexpr char kEsc = 0x1B, kFs = 0x1C, kGs = 0x1D, kCr = 0x0D, kFf = char(0xFF);

// Starts from 0, so a single byte is its own check. For GS 06h the result is 1Dh ^ 06h = 1Bh.
uint8_t XorDe(std::string_view b) {
    uint8_t x = 0;
    for (unsigned char c : b) x ^= c;
    return x;
}

// Upper case and two digits wide, as the table's keys are written: CFh gives "CF" and 06h gives
// "06".
std::string Hex2(unsigned char c) {
    char d[3];
    std::snprintf(d, sizeof d, "%02X", c);
    return d;
}

// Gives exactly n digits without a sign; a longer number keeps its low digits.
std::string Digitos(long long v, int n) {
    std::string s = std::to_string(v < 0 ? -v : v);
    if (s.size() < size_t(n)) s.insert(0, size_t(n) - s.size(), '0');
    return s.substr(s.size() - size_t(n));
}
// Rounds to the nearest cent away from zero and loses the sign: -5.00 over 12 digits is
// "000000000500". A reply that needs the sign has to write it itself.
std::string Centavos(double v, int n) { return Digitos((long long)(v * 100 + (v >= 0 ? 0.5 : -0.5)), n); }

// Falls back to a static empty string, since a reference is returned; the GS 06h request is
// decoded without any field.
const std::string& Campo(const ECFPeerPedido& p) {
    static const std::string vazio;
    return p.Campos.empty() ? vazio : p.Campos[0];
}
// A start beyond the end gives an empty text where substr would throw, so a missing optional field
// at the end of a command reads as blank.
std::string Trecho(const std::string& s, size_t inicio, size_t n) { return inicio < s.size() ? s.substr(inicio, n) : ""; }
// Text that is not a whole number is refused, not taken as zero, so a command with a damaged
// amount fails. "0001500" with divisor 1000 is 1.5.
double Numero(const std::string& s, double divisor) {
    int64_t v = 0;
    if (!TryStrToInt64(Trim(s), v)) throw EDAZaECFErro("Parâmetro inválido: " + s);
    return double(v) / divisor;
}
// The text fields of a command, each ended by FFh.
std::vector<std::string> CamposFF(const std::string& s) {
    // Returns the texts that FFh closes: what follows the last mark is dropped, and two marks in a
    // row give an empty field. The result can be shorter than expected, so callers test its size.
    std::vector<std::string> r;
    size_t inicio = 0;
    for (;;) {
        const size_t ff = s.find(kFf, inicio);
        if (ff == std::string::npos) break;
        r.push_back(s.substr(inicio, ff - inicio));
        inicio = ff + 1;
    }
    return r;
}
// Here a missing mark means the whole text is kept, unlike in CamposFF.
std::string SemFF(const std::string& s) {
    const size_t ff = s.find(kFf);
    return ff == std::string::npos ? s : s.substr(0, ff);
}

// The rate code a Daruma command carries, as the memory knows it.
std::string Aliquota(const std::string& codigo) {
    static const char* const mfd[] = {"F1", "F2", "I1", "I2", "N1", "N2", "FS1", "FS2", "IS1", "IS2", "NS1", "NS2"};
    const int n = StrToIntDef(codigo, 0);
    // Codes 17 to 28 index the table directly: 17 is "F1", 23 is "FS1" and 28 is "NS2".
    if (n >= 17 && n <= 28) return mfd[n - 17];
    // A letter followed by a blank stands for the first rate of its kind, so "F " becomes "F1".
    // Any other code goes to the memory unchanged.
    if (codigo.size() == 2 && codigo[1] == ' ') return codigo.substr(0, 1) + "1";
    return codigo;
}
// A payment code: the older families' letter is the memory's slot.
std::string FormaPagamento(const std::string& codigo) {
    // "A" becomes "01" and "P" becomes "16"; a code of any other form passes through.
    if (codigo.size() == 1 && codigo[0] >= 'A' && codigo[0] <= 'P') return Digitos(codigo[0] - 'A' + 1, 2);
    return codigo;
}

// The memory's state as the older families' state character.
char EstadoFS345(TDAZaECFEstado e) {
    // Sale and payment share one character here; EstadoFS2000 tells them apart.
    switch (e) {
        case estVenda:
        case estPagamento: return '1';
        case estRelatorio: return '0';
        default: return '4';
    }
}
char EstadoFS2000(TDAZaECFEstado e) {
    switch (e) {
        case estVenda: return '1';
        case estPagamento: return '7';
        case estRelatorio: return '2';
        default: return '0';
    }
}

// An MFD item: rate 2, quantity 7 (3 decimals), price 8 (2), discount 12, size 2, code 14, unit 3,
// the rounding flag (FS "F" CFh only), the text.
std::function<std::string(ECFPeer&, const ECFPeerPedido&)> ItemMFD(bool comArredondamento) {
    // The flag is captured by value because the handler outlives this call inside the table.
    return [comArredondamento](ECFPeer& peer, const ECFPeerPedido& p) {
        const std::string& c = Campo(p);
        // The fields add up to 2+7+8+12+2 = 31 for the code, 45 for the unit and 48 for the text,
        // or 49 when the rounding flag sits in between. The discount and size columns are skipped,
        // and VendeItem gets an adjustment of 0.
        peer.ECF().VendeItem(Trim(Trecho(c, 31, 14)), SemFF(Trecho(c, comArredondamento ? 49 : 48, 300)),
                             Aliquota(c.substr(0, 2)), Numero(Trecho(c, 2, 7), 1000), Numero(Trecho(c, 9, 8), 100), 0,
                             Trim(Trecho(c, 45, 3)));
        // Taken after the sale, so both count the new item: a first item of 12.50 on an empty
        // coupon answers "001 00000001250".
        return Digitos(peer.Itens(), 3) + " " + Centavos(peer.Subtotal(), 11);
    };
}

}  // namespace

// Closes a command the way its prefix asks: xor check for FS and for GS 06h, a plain CR for the
// others. An empty command becomes a lone CR.
std::string CodecDaruma::Quadro(const std::string& cmd) {
    if (!cmd.empty() && cmd[0] == kFs) {
        const char x = char(XorDe(cmd));
        std::string q = cmd + x;
        // A check byte equal to ESC, FS or GS gets a NUL behind it so that the frame does not end
        // in a prefix byte; Decodifica takes the NUL off again.
        if (x == kEsc || x == kFs || x == kGs) q += '\0';
        return q;
    }
    // The check here is 1Bh, equal to ESC, yet no NUL follows: FimDoQuadro expects exactly three
    // bytes.
    if (cmd.size() >= 2 && cmd[0] == kGs && cmd[1] == 0x06) return cmd + char(XorDe(cmd));
    return cmd + kCr;
}

// Handlers return the reply's data alone and report a refusal by throwing. Some of them hold this,
// so the codec must stay at its address as long as its table is used.
CodecDaruma::CodecDaruma(Familia familia, std::string modelo, std::string versao)
    : familia_(familia), modelo_(std::move(modelo)), versao_(std::move(versao)) {
    auto sem = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer.ECF(), Campo(p));
            return std::string();
        };
    };
    auto status = [this](ECFPeer&, const ECFPeerPedido&) { return Status(); };
    // The two older families share the handlers named Antiga: the fields are laid out alike and
    // the command bytes differ.
    auto abreAntiga = sem([](TDAZaECF& e, const std::string&) { e.AbreCupom(); });
    auto fechaAntiga = sem([](TDAZaECF& e, const std::string& c) { e.FechaCupom(SemFF(c)); });
    auto subtotalAntiga = sem([](TDAZaECF& e, const std::string& c) {
        const double v = Numero(Trecho(c, 1, 12), 100);
        // The first character gives the direction: "3" adds and anything else subtracts, so
        // "3000000000250" is +2.50.
        e.SubtotalizaCupom(c[0] == '3' ? v : -v);
    });
    auto pagamentoAntiga = sem([](TDAZaECF& e, const std::string& c) {
        // One letter of payment form, 12 digits of cents, then a text of which up to 200
        // characters are looked at, ending at FFh.
        e.EfetuaPagamento(FormaPagamento(c.substr(0, 1)), Numero(Trecho(c, 1, 12), 100), SemFF(Trecho(c, 13, 200)));
    });
    auto xAntiga = sem([](TDAZaECF& e, const std::string&) { e.LeituraX(); });
    auto zAntiga = sem([](TDAZaECF& e, const std::string&) { e.ReducaoZ(); });
    auto c3 = [this](ECFPeer&, const ECFPeerPedido&) { return familia_ == FS2000 ? std::string("10004") : "10043"; };
    // The FS345 family's state (ESC EFh), which the MFD printers answer too.
    ECFPeerComando estado345{"EEF", [](ECFPeer& peer, const ECFPeerPedido&) {
                                 TDAZaECF& e = peer.ECF();
                                 // The data begins by repeating the command's own two bytes. With
                                 // them it is 2+4+1+6+14+14+18 = 59 characters, and readers go by
                                 // position, so the widths must not change.
                                 return std::string{kEsc, char(0xEF)} + "0001" + EstadoFS345(e.Estado()) +
                                        Digitos(StrToIntDef(e.NumCupom(), 0), 6) + std::string(14, '0') +
                                        Centavos(peer.Subtotal(), 14) + Centavos(e.GrandeTotal(), 18);
                             }};

    if (familia_ == MFD) {
        tabela_.Comandos = {
            {"RC8", [this](ECFPeer& peer, const ECFPeerPedido& p) { return Registro(peer, StrToIntDef(Trecho(Campo(p), 0, 3), 0)); }},
            {"G06", status},
            {"GFF", status},
            {"G08", [](ECFPeer&, const ECFPeerPedido&) { return std::string(); }},
            estado345,
            {"FC8", [](ECFPeer& peer, const ECFPeerPedido& p) {
                 // Document, name and address may be missing from the end, in which case empty
                 // texts are passed.
                 const std::vector<std::string> c = CamposFF(Campo(p));
                 TDAZaECF& e = peer.ECF();
                 e.AbreCupom(c.size() > 0 ? c[0] : "", c.size() > 1 ? c[1] : "", c.size() > 2 ? c[2] : "");
                 // Both numbers are read after AbreCupom, so they are those of the coupon just
                 // opened.
                 return Digitos(StrToIntDef(e.NumCupom(), 0), 6) + Digitos(StrToIntDef(e.NumCCF(), 0), 6);
             }},
            {"FCF", ItemMFD(true)},
            {"FC9", ItemMFD(false)},
            {"FCE", [](ECFPeer& peer, const ECFPeerPedido& p) {
                 const std::string& c = Campo(p);
                 // Reads its field as subtotalAntiga does, but this family also answers with the
                 // subtotal after the adjustment.
                 const double v = Numero(Trecho(c, 1, 12), 100);
                 peer.ECF().SubtotalizaCupom(c[0] == '3' ? v : -v);
                 return Centavos(peer.Subtotal(), 12);
             }},
            {"FD1", [](ECFPeer& peer, const ECFPeerPedido& p) {
                 const std::string& c = Campo(p);
                 peer.ECF().EfetuaPagamento(c.substr(0, 2), Numero(Trecho(c, 2, 12), 100), SemFF(Trecho(c, 14, 200)));
                 // Centavos drops the sign, so it is written in front. A coupon of 10.00 with
                 // 15.00 paid answers "-000000000500", and one paid exactly answers "+" and zeros.
                 const double saldo = peer.Subtotal() - peer.TotalPago();
                 return std::string(saldo >= 0 ? "+" : "-") + Centavos(saldo, 12);
             }},
            // The consumer at the closing: document, name and address, each ended by FFh;
            // printed once per coupon (the opening FS "F" C8h gives one too).
            {"FF0", [](ECFPeer& peer, const ECFPeerPedido& p) {
                 const std::vector<std::string> c = CamposFF(Campo(p));
                 // Goes through the peer, not the memory's own calls; the key "consumidor já
                 // impresso" in tabela_.Erros answers a second identification with its own code.
                 peer.IdentificaConsumidor(c.size() > 0 ? c[0] : "", c.size() > 1 ? c[1] : "", c.size() > 2 ? c[2] : "");
                 return std::string();
             }},
            {"FD2", [](ECFPeer& peer, const ECFPeerPedido& p) {
                 // Read before FechaCupom so that the reply carries the total as it stood while
                 // the coupon was open.
                 const double total = peer.Subtotal();
                 peer.ECF().FechaCupom(SemFF(Trecho(Campo(p), 1, 700)));
                 return Digitos(peer.COO(), 6) + Centavos(total, 12);
             }},
            {"FD3", [](ECFPeer& peer, const ECFPeerPedido&) {
                 peer.ECF().CancelaCupom();
                 // Two numbers of six digits and a total fixed at zero keep the reply at 24
                 // characters.
                 return Digitos(peer.COO(), 6) + Digitos(StrToIntDef(peer.ECF().NumCCF(), 0), 6) + Centavos(0, 12);
             }},
            {"FEB", [](ECFPeer& peer, const ECFPeerPedido& p) {
                 // Only the field "1" asks for the reading as data; any other value has it printed
                 // and answers with no data.
                 if (Campo(p) != "1") {
                     peer.ECF().LeituraX();
                     return std::string();
                 }
                 // The reading as the printer writes it: its lines, a title in expanded letters.
                 TDAZaECF& e = peer.ECF();
                 std::string texto = std::string{kEsc, 'W', '1'} + "LEITURA X" + std::string{kEsc, 'W', '0'} + "\r\n";
                 texto += "COO: " + Digitos(StrToIntDef(e.NumCupom(), 0), 6) + "\r\n";
                 texto += "GRANDE TOTAL: " + Centavos(e.GrandeTotal(), 18) + "\r\n";
                 texto += "REDUÇÕES RESTANTES: 1000\r\n";
                 // Converted in one go once the text is complete, so an accented letter takes a
                 // single byte on the line. The closing FFh is added afterwards because it is a
                 // mark and not a character to convert.
                 texto = ToCodePage(texto, "ISO-8859-1");
                 return texto + kFf;
             }},
            {"FEA", sem([](TDAZaECF& e, const std::string&) { e.ReducaoZ(); })},
        };
        // "Documento sendo emitido", extended 189 "Já identificou o consumidor".
        tabela_.Erros = {{"consumidor já impresso", "10189"}, {"", "16000"}};
        // Two digits of error and three of extended error. Responde adds "00" for FS commands,
        // giving ":1601400", and keeps just "16" for ESC and GS ones.
        tabela_.ComandoDesconhecido = "16014";
        // The MFD table is complete here; going on would assign the older families' list over it.
        return;
    }
    // The families give some command bytes different jobs: "ECF" is the X reading on FS345 and a
    // payment on FS2000, "ECE" cancels on one and adjusts the subtotal on the other. Such keys
    // belong in the branches below, not in this common list.
    tabela_.Comandos = {{"GFF", status}, {"G05", status}, {"EC3", c3}, {"EC8", abreAntiga}, estado345};
    if (familia_ == FS345) {
        auto item = [](bool tresDecimais) {
            return [tresDecimais](ECFPeer& peer, const ECFPeerPedido& p) {
                // rate 2, code 13 (+ "000" with two decimals), discount 5, price, quantity, unit 2, text
                const std::string& c = Campo(p);
                // The two layouts differ in width but meet again at the unit. With two decimals
                // the price starts at 2+16+5 = 23 and the quantity at 32; with three they start at
                // 20 and 30. Either way the unit is at 38 and the text at 40.
                const size_t codigo = tresDecimais ? 13 : 16;
                const size_t preco = 2 + codigo + 5, tamPreco = tresDecimais ? 10 : 9;
                const size_t qtd = preco + tamPreco, tamQtd = tresDecimais ? 8 : 6;
                // The three-decimal form sends plain digits, "00001500" for 1.5, while the other
                // writes a decimal comma, "001,50", which is turned into a point before
                // conversion.
                const double quantidade = tresDecimais ? Numero(Trecho(c, qtd, 8), 1000)
                                                       : StrToFloat(StringReplaceAll(Trecho(c, qtd, 6), ",", "."));
                peer.ECF().VendeItem(Trim(Trecho(c, 2, 13)), SemFF(Trecho(c, qtd + tamQtd + 2, 300)),
                                     Aliquota(c.substr(0, 2)), quantidade, Numero(Trecho(c, preco, tamPreco), 1000), 0,
                                     Trim(Trecho(c, qtd + tamQtd, 2)));
                return std::string();
            };
        };
        // The flag picks the column layout, so it has to match the command byte: E1h is the
        // two-decimal item and DFh the three-decimal one.
        tabela_.Comandos.push_back({"EE1", item(false)});
        tabela_.Comandos.push_back({"EDF", item(true)});
        tabela_.Comandos.push_back({"EF1", subtotalAntiga});
        tabela_.Comandos.push_back({"EF2", pagamentoAntiga});
        tabela_.Comandos.push_back({"EF3", fechaAntiga});
        tabela_.Comandos.push_back({"ECE", sem([](TDAZaECF& e, const std::string&) { e.CancelaCupom(); })});
        tabela_.Comandos.push_back({"ECF", xAntiga});
        tabela_.Comandos.push_back({"ED0", zAntiga});
    } else {
        tabela_.Comandos.push_back({"EEB", [](ECFPeer& peer, const ECFPeerPedido&) {
                                        TDAZaECF& e = peer.ECF();
                                        // Fixed widths again: 5+1+6+3+12+12+18 = 57 characters,
                                        // the state being the sixth.
                                        return std::string("00000") + EstadoFS2000(e.Estado()) +
                                               Digitos(StrToIntDef(e.NumCupom(), 0), 6) + Digitos(peer.Itens(), 3) +
                                               std::string(12, '0') + Centavos(peer.Subtotal(), 12) +
                                               Centavos(e.GrandeTotal(), 18);
                                    }});
        tabela_.Comandos.push_back({"ECA", [](ECFPeer& peer, const ECFPeerPedido& p) {
                                        // rate 2, code 18, discount 10, price 10, quantity 8, unit 2, text
                                        const std::string& c = Campo(p);
                                        // The columns follow from the widths: price at 2+18+10 =
                                        // 30, quantity at 40, unit at 48 and text at 50. The
                                        // discount at 20 is not read.
                                        peer.ECF().VendeItem(Trim(Trecho(c, 2, 18)), SemFF(Trecho(c, 50, 300)),
                                                             Aliquota(c.substr(0, 2)), Numero(Trecho(c, 40, 8), 1000),
                                                             Numero(Trecho(c, 30, 10), 1000), 0, Trim(Trecho(c, 48, 2)));
                                        return std::string();
                                    }});
        tabela_.Comandos.push_back({"ECE", subtotalAntiga});
        tabela_.Comandos.push_back({"ECF", pagamentoAntiga});
        tabela_.Comandos.push_back({"ED1", fechaAntiga});
        tabela_.Comandos.push_back({"ED3", sem([](TDAZaECF& e, const std::string&) { e.CancelaCupom(); })});
        tabela_.Comandos.push_back({"EFA", xAntiga});
        tabela_.Comandos.push_back({"EFC", zAntiga});
    }
    // The older families know two-digit errors only, and one code answers every refusal.
    tabela_.Erros = {{"", "16"}};
    tabela_.ComandoDesconhecido = "16";
}

// Each call uses up one unit of imprimindo_, so a value of 2 gives two printing answers and then
// the finished one. Asking for the status therefore changes what the next request sees.
std::string CodecDaruma::Status() {
    ++polls_;
    // Taken before the countdown, so the poll that brings the counter to 0 still answers that
    // printing goes on.
    const bool imprimindo = imprimindo_ > 0;
    if (imprimindo) --imprimindo_;
    // The positions in the notes count the ":" that Responde puts in front. FS2000 reports 1 when
    // done, the other two report 1 while printing.
    switch (familia_) {
        case FS2000: return std::string("0002") + (imprimindo ? '0' : '1');          // position 6, bit 0: done
        case FS345: return std::string("000004") + "0" + (imprimindo ? '1' : '0');   // position 9, bit 0: printing
        default: return std::string("00000") + (imprimindo ? '1' : '0') + "04";      // position 7 (GS 06h)
    }
}

// Returns the bare value; Responde puts the command byte and the three register digits ahead of
// it. A number not listed gives an empty value, not an error.
std::string CodecDaruma::Registro(ECFPeer& peer, int n) {
    TDAZaECF& e = peer.ECF();
    const TDAZaECFEstado estado = e.Estado();
    switch (n) {
        case 1: return Centavos(e.GrandeTotal(), 18);
        case 26: return Digitos(StrToIntDef(e.NumCupom(), 0), 6);
        case 30: return Digitos(StrToIntDef(e.NumCCF(), 0), 6);
        case 46: return estado == estVenda || estado == estPagamento ? "1" : "0";
        case 50: return Digitos(StrToIntDef(e.NumCupom(), 0), 6);
        case 56:
            return estado == estVenda || estado == estPagamento ? "1"
                   : estado == estNaoFiscal                     ? "2"
                   : estado == estRelatorio                     ? "4"
                                                                : "0";
        // Tells payment from everything else, so it is "1" even with no coupon open; registers 46
        // and 56 say whether there is one.
        case 57: return estado == estPagamento ? "2" : "1";
        case 66: return FormatDateTime("ddmmyyyyhhnnss", e.DataHora());
        case 82: return modelo_;
        case 83: return versao_;
        case 113: return "1";
        case 125: return std::string(16 * 5, ' ');  // no taxed rate programmed
        case 126:
        case 127: {
            // 20 names of 15 characters; an empty slot is FFh FFh.
            std::string nomes;
            for (int i = 1; i <= 20; ++i) {
                // The filler is 2+13 = 15 characters, as wide as a name, and stays when no entry
                // has this index. Should two entries share an index, the later one wins.
                std::string nome = std::string{kFf, kFf} + std::string(13, ' ');
                if (n == 126) {
                    for (const auto& f : e.FormasPagamento())
                        if (StrToIntDef(f.Indice, 0) == i) nome = f.Descricao;
                } else {
                    for (const auto& c : e.ComprovantesNaoFiscais())
                        if (StrToIntDef(c.Indice, 0) == i) nome = c.Descricao;
                }
                // Cuts long names and pads short ones, so the block is 20 x 15 = 300 bytes and
                // slot 3 starts at offset 30.
                nome.resize(15, ' ');
                nomes += nome;
            }
            return nomes;
        }
        case 139: return "32";
        default: return {};
    }
}

// Returns 0 to wait for more bytes, Lixo when the first byte is no known prefix, and otherwise the
// frame's size including its end mark.
size_t CodecDaruma::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    const char c = entrada[0];
    if (c == kFs) {
        // An FS frame has no end mark: it is whole once the line stays idle.
        const auto agora = std::chrono::steady_clock::now();
        // A change in size restarts the wait. The frame is released only by a later call that
        // finds the same size, so the caller has to keep calling while the line is quiet.
        if (entrada.size() != tamanho_) {
            tamanho_ = entrada.size();
            desde_ = agora;
            return 0;
        }
        if (agora - desde_ < std::chrono::milliseconds(30)) return 0;
        // Cleared so that a following frame of the same length starts its own wait instead of
        // inheriting the old time.
        tamanho_ = 0;
        return entrada.size();
    }
    // Must come before the search for CR, since this request ends in its check byte. With only the
    // GS received, the code below finds no CR and waits as well.
    if (c == kGs && entrada.size() >= 2 && entrada[1] == 0x06) return entrada.size() >= 3 ? 3 : 0;
    if (c == kEsc || c == kGs) {
        // A command whose last field is a text ends at FFh CR (its text may hold CR LF).
        const std::string comTexto = familia_ == FS2000 ? "\xCA\xCF\xD1\xD9" "cft" : "\xE1\xDF\xF2\xF3\xD9" "cft";
        const bool texto = c == kEsc && entrada.size() >= 2 && comTexto.find(entrada[1]) != std::string::npos;
        // For a text command a CR inside the text must not end the frame, so the pair FFh CR is
        // searched; the others end at the first CR.
        const size_t fim = texto ? entrada.find(std::string{kFf, kCr}) : entrada.find(kCr);
        if (fim == std::string_view::npos) return 0;
        return fim + (texto ? 2 : 1);
    }
    return Lixo;
}

bool CodecDaruma::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    std::string q(quadro);
    if (q[0] == kFs) {
        // Undoes the NUL that Quadro adds. It is removed only behind a prefix-like byte, so a
        // check byte that is itself 00h stays.
        if (q.size() >= 2 && q.back() == '\0' && (q[q.size() - 2] == kEsc || q[q.size() - 2] == kFs || q[q.size() - 2] == kGs))
            q.pop_back();
        // An FS frame needs the prefix, the group letter, the command byte and the check.
        if (q.size() < 4) return false;
        const char verificacao = q.back();
        q.pop_back();
        if (char(XorDe(q)) != verificacao) return false;
        // FS, "F" and CFh become the key "FCF". The parameters stay together as one field, which
        // the handlers cut by column.
        pedido.Comando = std::string(1, q[1]) + Hex2(uint8_t(q[2]));
        pedido.Campos = {q.substr(3)};
        return true;
    }
    if (q[0] == kGs && q.size() == 3 && q[1] == 0x06) {
        // The one GS command with a check byte; it leaves Campos as it found it.
        if (uint8_t(q[2]) != XorDe(q.substr(0, 2))) return false;
        pedido.Comando = "G06";
        return true;
    }
    if (q.size() < 3) return false;
    // ESC EFh gives "EEF" and GS FFh gives "GFF".
    pedido.Comando = std::string(1, q[0] == kEsc ? 'E' : 'G') + Hex2(uint8_t(q[1]));
    // Leaves out the two command bytes and the closing CR; an FFh behind a text stays in the field
    // and is removed by SemFF.
    pedido.Campos = {q.substr(2, q.size() - 3)};
    return true;
}

std::string CodecDaruma::Rejeita(std::string_view quadro) {
    // The older families do not answer an FS frame at all, here as in Responde, and give error 16
    // to other damaged input.
    if (familia_ != MFD) return quadro.size() > 0 && quadro[0] == kFs ? std::string() : std::string(":E16\r");
    return ":1602400\r";  // syntax error, the communication check failed
}

std::string CodecDaruma::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& r, ECFPeer&) {
    // The form of the answer follows the prefix of the request, not the family alone, because MFD
    // printers take ESC and GS commands too.
    const char tipo = pedido.Quadro.empty() ? 0 : pedido.Quadro[0];
    if (tipo == kFs) {
        if (familia_ != MFD) return {};  // the older printers do not know FS commands
        if (pedido.Comando[0] == 'R') {
            if (!r.Ok) return ":E" + r.Erro.substr(0, 2) + "\r";
            // A register reply repeats the command byte and the three digits asked for: register
            // 113 answers ":", C8h, "113", "1" and CR.
            return std::string(":") + pedido.Quadro[2] + Trecho(Campo(pedido), 0, 3) + r.Dados + kCr;
        }
        // The table's five digits and a closing "00" make seven, so "10189" goes out as
        // ":1018900".
        if (!r.Ok) return ":" + r.Erro + "00\r";
        return ":00000000" + r.Dados + kCr;
    }
    // The short form has room for two digits, so the extended part of an MFD error such as "16000"
    // is cut off.
    if (!r.Ok) return ":E" + r.Erro.substr(0, 2) + "\r";
    return ":" + r.Dados + kCr;
}

// The prefix again decides between the long and the short form of the answer.
std::string CodecDaruma::Ocupado(const ECFPeerPedido& pedido, ECFPeer&) {
    if (!pedido.Quadro.empty() && pedido.Quadro[0] == kFs) return ":1000040\r";  // a document printing, notice 40
    return ":E35\r";
}

std::string CodecDaruma::ComVerificacaoErrada(std::string resposta) { return resposta; }  // replies carry no check

}  // namespace vantre::test
