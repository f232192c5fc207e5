/*
 * Plays the printer's end of the Schalter link in tests. Frames carry no length, so kComandos
 * supplies it: FimDoQuadro uses it to cut the input, Decodifica checks the sum and gives a
 * hexadecimal key and the raw body, and the handlers read that body by fixed offsets. Responde
 * answers commands with one byte and queries with a frame. Opening a document leaves the fiscal
 * memory alone and sets documento_; a later command decides its kind. Consumer, printed text and a
 * requested memory reading likewise wait in fields until the step that uses them.
 */
#include "support/ecf/CodecSchalter.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

constexpr char ESC = '\x1B';

// Bytes of a command after ESC "f", the command byte included, and its reply length.
struct Linha {
    unsigned char Comando;
    // Counts the command byte but not ESC, "f" or the checksum; FimDoQuadro adds those three. A
    // wrong value here cuts the frame in the wrong place or leaves it waiting for bytes that do
    // not come.
    size_t Tamanho;
    size_t Resposta;
};
const Linha kComandos[] = {
    {0x01, 2, 1},    // open document 01h 92h
    {0x05, 32, 1},   // consumer: 05h 20h 20h + CNPJ 18 + CPF 11
    {0x06, 11, 1},   // close: + operator 8
    {0xC7, 11, 1},   // cancel the last coupon
    {0x07, 15, 1},   // cancel the open coupon: + operator 8 + 4 blanks
    {0x10, 9, 1},    // management report
    {0x12, 2, 748},  // X data
    {0x13, 9, 1},    // Z reduction
    {0x14, 9, 1},    // X reading
    {0x15, 22, 1},   // fiscal-memory reading: kind + range 20
    {0x16, 14, 1},   // clock: ss mm hh " " ddmmyy
    {0x22, 8, 1},    // program a rate
    {0x23, 50, 1},   // program a non-fiscal voucher
    {0x24, 23, 1},   // program a payment form
    {0xD0, 112, 1},  // sell an item
    {0xD1, 2, 1},    // subtotal
    {0xD3, 78, 1},   // item discount
    {0xD4, 35, 1},   // cancel an item
    {0xD5, 26, 1},   // payment
    {0xD6, 90, 1},   // sell an item (older firmware) or a non-fiscal item
    {0xD9, 38, 1},   // subtotal discount or surcharge
    {0xDD, 2, 1},    // open a non-fiscal voucher
    {0xDE, 18, 1},   // open a linked voucher
    {0xDF, 3, 8},    // status
    {0xE0, 3, 73},   // general data
    {0xE1, 3, 42},   // rate nn
    {0xE2, 3, 48},   // payment form nn
    {0xE3, 3, 124},  // non-fiscal voucher nn
    {0xE4, 3, 53},   // identification
    {0xE5, 3, 268},  // user data
    {0xE7, 3, 67},   // pending linked voucher
    {0xE8, 3, 12},   // last item
    {0xEC, 4, 1},    // line feed
    {0xFA, 3, 1},    // drawer
};

const Linha* Procura(unsigned char c) {
    for (const Linha& l : kComandos)
        if (l.Comando == c) return &l;
    return nullptr;
}

std::string Hexa(unsigned char c) {
    static const char h[] = "0123456789ABCDEF";
    return {h[c >> 4], h[c & 15]};
}

// A reply's data written into positions (from 1 over the whole reply).
class Resposta {
public:
    // Starts as blanks, so positions a handler leaves out go as spaces. The four bytes taken off
    // are ESC, "f", the command byte and the checksum, which are added on sending: a reply of 73
    // holds 69 data bytes.
    explicit Resposta(size_t tamanho) : dados_(tamanho > 4 ? tamanho - 4 : 0, ' ') {}
    // Position 4 is index 0, so pos must be at least 4. Text running past the end is dropped,
    // which keeps the reply's length fixed, and a second write to a position replaces the first.
    void Poe(size_t pos, const std::string& texto) {
        for (size_t i = 0; i < texto.size() && pos - 4 + i < dados_.size(); ++i) dados_[pos - 4 + i] = texto[i];
    }
    const std::string& Dados() const { return dados_; }

private:
    std::string dados_;
};

std::string Moeda(double v, size_t largura) {
    // Amounts are right-aligned: 1234.5 formats to eight characters, so a 21-wide field begins
    // with 13 blanks. A text wider than the field keeps its first characters.
    std::string t = FormatFloat("#,##0.00", v);
    return t.size() < largura ? std::string(largura - t.size(), ' ') + t : t.substr(0, largura);
}

double Numero(const std::string& campo, int casas) {
    int64_t v = 0;
    if (!TryStrToInt64(Trim(campo), v)) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
    return double(v) / std::pow(10.0, casas);
}

std::string Corpo(const ECFPeerPedido& p) { return p.Campos.empty() ? std::string() : p.Campos[0]; }

// The memory's rate for the printer's rate index.
std::string AliquotaDoIndice(ECFPeer& peer, const std::string& indice) {
    // Indexes 0 to 15 are the programmable rates, which start at a[6] in the memory, so "02" is
    // a[8]. 16 to 18 have fixed answers. Text that is no number becomes -1 and is refused like an
    // index beyond the table.
    const int i = StrToIntDef(indice, -1);
    if (i == 16) return "F1";
    if (i == 17) return "I1";
    if (i == 18) return "N1";
    TDAZaECFAliquotas& a = peer.ECF().Aliquotas();
    if (i < 0 || i > 15 || 6 + i >= a.Count()) throw EDAZaECFErro("Aliquota não programada: " + indice);
    return "T" + a[6 + i].Indice;
}

// documento matters just in the default case: after command 01 the memory is still free, but the
// host has to see an open document, so the letter is 'A' rather than 'L'.
char LetraDoEstado(TDAZaECFEstado e, bool documento) {
    switch (e) {
        case estVenda:
        case estNaoFiscal: return 'A';
        case estPagamento: return '{';
        case estRelatorio: return 'z';
        case estRequerZ: return 'q';
        case estBloqueada: return 's';
        default: return documento ? 'A' : 'L';
    }
}

}  // namespace

std::string CodecSchalter::Quadro(const std::string& bytes) {
    std::string q = std::string(1, ESC) + "f" + bytes;
    unsigned soma = 0;
    for (unsigned char c : q) soma += c;
    // Makes the sum of the whole frame a multiple of 256. ESC, "f" and 0xDF add up to 352,
    // remainder 96, so the last byte is 160 and the total 512. The outer modulo turns 256 into 0
    // when the sum is a multiple already.
    q += char((256 - soma % 256) % 256);
    return q;
}

size_t CodecSchalter::TamanhoComando(unsigned char comando) {
    const Linha* l = Procura(comando);
    return l ? l->Tamanho : 0;
}

size_t CodecSchalter::TamanhoResposta(unsigned char comando) {
    const Linha* l = Procura(comando);
    return l ? l->Resposta : 1;
}

CodecSchalter::CodecSchalter(std::string versao) : versao_(std::move(versao)) {
    auto nada = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer, p);
            return std::string();
        };
    };
    // The open document is taken as a coupon unless the next command says otherwise.
    auto abreSePendente = [this](ECFPeer& peer) {
        // Command 01 did not touch the memory; the first sale opens the coupon here, with the
        // consumer that 05 may have left. With nothing pending it returns at once, so a sale can
        // call it without a test. consumidor_ is cleared after the call that uses it.
        if (!documento_) return;
        documento_ = false;
        textoCupom_.clear();
        peer.ECF().AbreCupom(consumidor_);
        consumidor_.clear();
    };
    auto fechaTexto = [this]() { return std::exchange(textoCupom_, std::string()); };
    tabela_.Comandos = {
        {"n", [this](ECFPeer& peer, const ECFPeerPedido& p) {
             // Where a printed line ends up depends on the state: in a report it goes to the
             // memory at once, in a coupon or voucher it collects in textoCupom_ until 06 passes
             // it on at closing.
             const std::string linha = TrimRight(FromCodePage(Corpo(p), "CP850"));
             TDAZaECF& e = peer.ECF();
             if (e.Estado() == estRelatorio) e.LinhaRelatorioGerencial(linha);
             else if (e.Estado() == estNaoFiscal || e.Estado() == estVenda || e.Estado() == estPagamento)
                 textoCupom_ += linha + "\n";
             else if (documento_) textoCupom_ += linha + "\n";
             return std::string();
         }},
        {"01", nada([this](ECFPeer& peer, const ECFPeerPedido&) {
             // The flag alone records the open document, because the command does not say of which
             // kind. A sale turns it into a coupon, DD into a non-fiscal voucher, DE into a linked
             // one. The memory must be free, or the host gets 44.
             if (peer.ECF().Estado() != estLivre) throw EDAZaECFErro("Cupom de venda já iniciado");
             documento_ = true;
             consumidor_.clear();
         })},
        {"05", nada([this](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             // The 18-character number wins; the 11-character one is read when that is blank.
             // While the coupon is still pending the result waits in consumidor_.
             std::string doc = Trim(c.substr(2, 18));
             if (doc.empty()) doc = Trim(c.substr(20, 11));
             if (documento_) consumidor_ = doc;
             else peer.ECF().IdentificaConsumidor(doc);
         })},
        {"06", nada([fechaTexto](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             switch (e.Estado()) {
                 case estVenda:
                 case estPagamento: e.FechaCupom(fechaTexto()); break;
                 case estRelatorio: e.FechaRelatorio(); break;
                 case estNaoFiscal: e.FechaNaoFiscal(fechaTexto()); break;
                 default: throw EDAZaECFErro("O Estado não é de documento aberto");
             }
         })},
        {"07", nada([](ECFPeer& peer, const ECFPeerPedido&) {
             if (peer.ECF().Estado() != estVenda) throw EDAZaECFErro("Ultimo Documento não é Cupom");
             peer.ECF().CancelaCupom();
         })},
        {"C7", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().CancelaCupom(); })},
        {"10", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().AbreRelatorioGerencial(1); })},
        {"12", [](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             Resposta r(748);
             r.Poe(4, CampoNumerico(StrToIntDef(Trim(e.NumCRZ()), 0) + 1, 4));
             r.Poe(8, FormatDateTime("dd/mm/yy", e.DataMovimento()));
             r.Poe(16, CampoNumerico(StrToIntDef(Trim(e.NumCRO()), 0), 4));
             r.Poe(20, CampoNumerico(StrToIntDef(Trim(e.NumCOOInicial()), 0), 6));
             // The amounts lie end to end: 38 + 21 = 59 and so on up to 122, then in widths of 18.
             // Changing one width means moving the positions after it.
             r.Poe(38, Moeda(e.TotalCancelamentos(), 21));
             r.Poe(59, Moeda(e.TotalDescontos(), 21));
             r.Poe(80, Moeda(e.TotalAcrescimos(), 21));
             r.Poe(101, Moeda(e.VendaBruta(), 21));
             r.Poe(122, Moeda(e.TotalSubstituicaoTributaria(), 18));
             r.Poe(140, Moeda(e.TotalIsencao(), 18));
             r.Poe(158, Moeda(e.TotalNaoTributado(), 18));
             return r.Dados();
         }},
        {"13", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().ReducaoZ(); })},
        {"14", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().LeituraX(); })},
        {"15", nada([this](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             const char tipo = c.empty() ? 0 : c[0];
             // The body is a kind byte, two six-digit dates at 1 and 7, then two four-digit
             // numbers at 13 and 17. The command's fixed length of 22 puts 21 bytes here, so these
             // positions exist.
             const int inicial = StrToIntDef(c.substr(13, 4), 0), final = StrToIntDef(c.substr(17, 4), 0);
             auto data = [&](size_t pos) {
                 return EncodeDate(2000 + StrToIntDef(c.substr(pos + 4, 2), 0), StrToIntDef(c.substr(pos + 2, 2), 1),
                                   StrToIntDef(c.substr(pos, 2), 1));
             };
             std::vector<std::string> linhas;
             // Kinds 1 and 3 go by date, 2 and 4 by number, and the argument types pick the
             // overload. 3 and 4 pass linhas to be filled, and the host gets those lines as text
             // instead of a status byte.
             switch (tipo) {
                 case 0x01: peer.ECF().LeituraMemoriaFiscal(data(1), data(7)); break;
                 case 0x02: peer.ECF().LeituraMemoriaFiscal(inicial, final); break;
                 case 0x03: peer.ECF().LeituraMemoriaFiscalSerial(data(1), data(7), linhas); break;
                 case 0x04: peer.ECF().LeituraMemoriaFiscalSerial(inicial, final, linhas); break;
                 default: throw EDAZaECFErro("Erro. Parâmetros inválidos.");
             }
             if (tipo == 0x03 || tipo == 0x04) {
                 leitura_.clear();
                 for (const std::string& l : linhas) leitura_ += ToCodePage(l, "CP850") + "\n";
             }
         })},
        {"16", nada([](ECFPeer&, const ECFPeerPedido&) {})},
        {"22", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             peer.ECF().ProgramaAliquota(Numero(c.substr(3, 4), 2), c[2], "");
         })},
        {"23", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             std::string d = Trim(FromCodePage(Corpo(p).substr(2, 20), "CP850"));
             peer.ECF().ProgramaComprovanteNaoFiscal(d, "", "");
         })},
        {"24", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             std::string d = Trim(FromCodePage(Corpo(p).substr(2, 20), "CP850"));
             peer.ECF().ProgramaFormaPagamento(d, false, "");
         })},
        {"D0", nada([abreSePendente](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             abreSePendente(peer);
             // The digit at 99 says how many decimals the price has: "000001250" is 12.50 with '2'
             // and 1.250 with '3'. The quantity at 80 is parsed as a decimal number instead.
             const int casas = c[99] - '0';
             peer.ECF().VendeItem(Trim(c.substr(4, 13)), Trim(FromCodePage(c.substr(18, 62), "CP850")),
                                  AliquotaDoIndice(peer, c.substr(109, 2)),
                                  StrToFloat(c.substr(80, 7)), Numero(c.substr(100, 9), casas), 0, Trim(c.substr(88, 2)), "%", "D", -1);
         })},
        {"D1", nada([](ECFPeer& peer, const ECFPeerPedido&) {
             // Just a state check: the memory is subtotalled later, by D9 or by the first payment.
             if (peer.ECF().Estado() != estVenda) throw EDAZaECFErro("O Estado não é de venda");
         })},
        {"D3", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.ECF().DescontoAcrescimoItemAnterior(Numero(Corpo(p).substr(68, 9), 2), "D", "$", 0);
         })},
        {"D4", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.ECF().CancelaItemVendido(StrToIntDef(Corpo(p).substr(0, 4), 0));
         })},
        {"D5", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             TDAZaECF& e = peer.ECF();
             if (e.Estado() == estVenda) e.SubtotalizaCupom(0);
             const int indice = c.substr(13, 2) == "  " ? 0 : StrToIntDef(c.substr(13, 2), -1);
             e.EfetuaPagamento(CampoNumerico(indice + 1, 2), Numero(c.substr(15, 10), 2));
         })},
        {"D6", nada([abreSePendente](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             TDAZaECF& e = peer.ECF();
             // The same command sells an item or registers a voucher entry, so the state decides
             // how the bytes are read: 0 to 77 are one description in a voucher, but code,
             // description, quantity and price in a sale. The voucher's amount at 78 has two
             // implied decimals; a sale's quantity and price are parsed as decimal numbers.
             if (e.Estado() == estNaoFiscal) {
                 e.RegistraItemNaoFiscal(CampoNumerico(StrToIntDef(c.substr(87, 2), -1) + 1, 2),
                                         Numero(c.substr(78, 9), 2), Trim(FromCodePage(c.substr(0, 78), "CP850")));
                 return;
             }
             abreSePendente(peer);
             double qtd = 0, preco = 0;
             if (!TryStrToFloat(Trim(c.substr(58, 9)), qtd) || !TryStrToFloat(Trim(c.substr(67, 10)), preco))
                 throw EDAZaECFErro("Erro. Parâmetros inválidos.");
             e.VendeItem(Trim(c.substr(0, 10)), Trim(FromCodePage(c.substr(10, 48), "CP850")),
                         AliquotaDoIndice(peer, c.substr(87, 2)), qtd, preco);
         })},
        {"D9", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             const double v = Numero(c.substr(27, 10), 2);
             peer.ECF().SubtotalizaCupom(c[0] == 0x01 ? v : -v);
         })},
        {"DD", nada([this](ECFPeer& peer, const ECFPeerPedido&) {
             if (!documento_) throw EDAZaECFErro("O Estado não é de documento aberto");
             documento_ = false;
             textoCupom_.clear();
             peer.ECF().AbreNaoFiscal();
         })},
        {"DE", nada([this](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             documento_ = false;
             const std::string cnf = CampoNumerico(StrToIntDef(c.substr(6, 2), -1) + 1, 2);
             peer.ECF().AbreCupomVinculado(c.substr(0, 6), "", cnf, Numero(c.substr(8, 9), 2));
         })},
        {"DF", [this](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             // 0x20 is set in each reply; low paper adds 2 and an open drawer 8, so both give
             // 0x2A.
             unsigned char sensores = 0x20;
             if (e.PoucoPapel()) sensores |= 2;
             if (e.GavetaAberta()) sensores |= 8;
             return std::string{'\x01', ' ', LetraDoEstado(e.Estado(), documento_), char(sensores)};
         }},
        {"E0", [this](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             Resposta r(73);
             // The clock is read once, so time and date in the reply belong together even around
             // midnight.
             const TDateTime agora = e.DataHora();
             r.Poe(4, CampoNumerico(StrToIntDef(Trim(e.NumECF()), 0), 4));
             r.Poe(8, e.Estado() == estNaoFiscal ? "0" : "1");
             r.Poe(9, CampoNumerico(StrToIntDef(Trim(e.NumCupom()), 0), 6));
             r.Poe(17, FormatDateTime("hhnnss", agora) + FormatDateTime("dd/mm/yy", agora));
             // While a document is pending the memory has not opened a coupon for it yet, so the
             // subtotal is sent as zero.
             r.Poe(31, Moeda(documento_ ? 0 : e.Subtotal(), 21));
             r.Poe(55, Moeda(e.GrandeTotal(), 18));
             return r.Dados();
         }},
        {"E1", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const int i = StrToIntDef(Corpo(p), -1);
             TDAZaECFAliquotas& a = peer.ECF().Aliquotas();
             Resposta r(42);
             r.Poe(5, "00,00");
             if (i >= 0 && i <= 15 && 6 + i < a.Count()) {
                 r.Poe(4, a[6 + i].Tipo() == 'S' ? "S" : "N");
                 r.Poe(5, FormatFloat("00.00", a[6 + i].Aliquota));
                 r.Poe(11, Moeda(a[6 + i].Total, 16));
             }
             return r.Dados();
         }},
        {"E2", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const int i = StrToIntDef(Corpo(p), -1);
             const TDAZaECFFormaPagamento* f = i < 0 ? nullptr : peer.ECF().AchaFPGIndice(CampoNumerico(i + 1, 2));
             Resposta r(48);
             // "N" stands unless the form is found, and then "S" overwrites it. Index 0 asks for
             // the memory's form 01.
             r.Poe(4, "N");
             if (f) {
                 r.Poe(4, "S");
                 r.Poe(5, f->PermiteVinculado ? "S" : "N");
                 r.Poe(6, CampoTexto(ToCodePage(f->Descricao, "CP850"), 20));
                 r.Poe(27, Moeda(f->Total, 20));
             }
             return r.Dados();
         }},
        {"E3", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const int i = StrToIntDef(Corpo(p), -1);
             const TDAZaECFComprovanteNaoFiscal* c =
                 i < 0 ? nullptr : peer.ECF().AchaCNFIndice(CampoNumerico(i + 1, 2));
             Resposta r(124);
             r.Poe(4, "N");
             if (c) {
                 r.Poe(4, "S");
                 r.Poe(5, CampoTexto(ToCodePage(c->Descricao, "CP850"), 20));
                 r.Poe(30, c->PermiteVinculado ? "S" : "N");
                 r.Poe(31, c->FormaPagamento.empty() ? "-1" : CampoTexto(c->FormaPagamento, 2));
                 r.Poe(34, CampoNumerico(c->Contador, 6));
                 r.Poe(48, Moeda(c->Total, 18));
             }
             return r.Dados();
         }},
        {"E4", [this](ECFPeer& peer, const ECFPeerPedido&) {
             Resposta r(53);
             r.Poe(31, CampoTexto(versao_, 4));
             r.Poe(36, CampoTexto(Trim(peer.ECF().NumSerie()), 10));
             return r.Dados();
         }},
        {"E5", [](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             Resposta r(268);
             r.Poe(151, CampoNumerico(StrToIntDef(Trim(e.NumLoja()), 0), 4));
             r.Poe(161, CampoTexto(e.CNPJ(), 18));
             r.Poe(180, CampoTexto(e.IE(), 15));
             return r.Dados();
         }},
        {"E7", [](ECFPeer&, const ECFPeerPedido&) {
             Resposta r(67);
             r.Poe(4, "N");
             return r.Dados();
         }},
        {"E8", [](ECFPeer& peer, const ECFPeerPedido&) {
             Resposta r(12);
             r.Poe(6, CampoNumerico(peer.Itens(), 3));
             return r.Dados();
         }},
        {"EC", nada([](ECFPeer&, const ECFPeerPedido&) {})},
        {"FA", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().AbreGaveta(); })},
    };
    // The codes are hexadecimal text for one byte: "5C" goes out as 0x5C. Responde parses them in
    // base 16, so an entry must hold valid digits, and the left side must stay a piece of the
    // message thrown.
    tabela_.Erros = {
        {"Cupom de venda já iniciado", "44"},
        {"Cupom Não Fiscal já iniciado", "41"},
        {"Aliquota", "5C"},
        {"Dia já foi fechado", "73"},
        {"Total Pago é inferior", "49"},
        {"Valor deve ser maior que Zero", "46"},
        {"Desconto/Acrescimo de SubTotal", "57"},
        {"Documento não é Cupom", "5B"},
        {"Forma de Pagamento", "95"},
        {"Parâmetros inválidos", "59"},
        {"", "7E"},
    };
    tabela_.ComandoDesconhecido = "6B";
}

size_t CodecSchalter::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    if (entrada[0] != ESC) return Lixo;
    if (entrada.size() < 2) return 0;
    if (entrada[1] == 'n') {
        // A print line has neither length nor checksum; the carriage return ends it, so its text
        // cannot hold one.
        const size_t cr = entrada.find('\r');
        return cr == std::string_view::npos ? 0 : cr + 1;
    }
    if (entrada[1] != 'f') return Lixo;
    if (entrada.size() < 3) return 0;
    const size_t tamanho = TamanhoComando(static_cast<unsigned char>(entrada[2]));
    if (tamanho == 0) {
        // A command not in the table: up to the first zero byte sum.
        unsigned soma = 0;
        // The checksum brings a frame's sum to a multiple of 256, which is the one sign of its end
        // when the length is unknown. i >= 3 asks for at least ESC, "f", command and checksum.
        // Taking the frame whole lets the unknown command be answered.
        for (size_t i = 0; i < entrada.size(); ++i) {
            soma += static_cast<unsigned char>(entrada[i]);
            if (i >= 3 && soma % 256 == 0) return i + 1;
        }
        return 0;
    }
    // ESC and "f" in front, the checksum behind: D1 with its length of 2 needs 5 bytes.
    return entrada.size() >= 2 + tamanho + 1 ? 2 + tamanho + 1 : 0;
}

bool CodecSchalter::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    if (quadro.size() >= 3 && quadro[1] == 'n') {
        pedido.Comando = "n";
        pedido.Campos = {std::string(quadro.substr(2, quadro.size() - 3))};
        return true;
    }
    if (quadro.size() < 4) return false;
    unsigned soma = 0;
    for (unsigned char c : quadro) soma += c;
    if (soma % 256 != 0) return false;
    pedido.Comando = Hexa(static_cast<unsigned char>(quadro[2]));
    // Handlers count from the byte after the command, so c[0] is the frame's fourth byte, and the
    // checksum is left out.
    pedido.Campos = {std::string(quadro.substr(3, quadro.size() - 4))};
    return true;
}

std::string CodecSchalter::Rejeita(std::string_view) { return "\x4F"; }

std::string CodecSchalter::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer&) {
    if (!resultado.Ok) return std::string(1, char(std::stoi(resultado.Erro.empty() ? "7E" : resultado.Erro, nullptr, 16)));
    // Swallows the status query: no bytes go back and atrasa_ counts down, so the printer looks
    // silent for that many DF requests. Other commands leave the count alone.
    if (pedido.Comando == "DF" && atrasa_ > 0) {
        --atrasa_;
        return {};
    }
    // The reading goes out raw, without frame or checksum, closed by 0x04, and once: exchange
    // empties leitura_, so a later 15 of a printing kind gets a status byte.
    if (pedido.Comando == "15" && !leitura_.empty()) return std::exchange(leitura_, std::string()) + "\x04";
    if (resultado.Dados.empty()) return std::string(1, '\0');
    return Quadro(std::string(1, char(pedido.Quadro[2])) + resultado.Dados);
}

}  // namespace vantre::test
