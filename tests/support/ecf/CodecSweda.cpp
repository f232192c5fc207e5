/*
 * Plays the printer's side of a text protocol whose frames run from ESC "." to "}", in two
 * dialects chosen by marca_. FimDoQuadro cuts a frame from the input, Decodifica splits it into a
 * command code and one string of parameters, and the table built in the constructor maps that code
 * to a handler that drives the peer's TDAZaECF. Responde then turns the outcome into reply bytes.
 * Two pieces of state outlive a command: sequencia_, the number put in acceptances and status
 * replies, and leitura_, the serial reading still to be sent block by block.
 */
#include "support/ecf/CodecSweda.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

constexpr char kESC = 0x1B;

// A text of `tamanho` characters, blank but for the fields at their 1-based positions.
std::string Posicoes(std::string inicio, size_t tamanho, const std::map<int, std::string>& campos) {
    inicio.resize(tamanho, ' ');
    for (const auto& [pos, valor] : campos) {
        // A field running past the end lengthens the text, so `tamanho` is exact only while every
        // field fits. Fields are written in ascending position, a later one overwriting any
        // overlap. Positions must be 1 or more, as 0 would wrap to a huge offset.
        if (inicio.size() < size_t(pos - 1) + valor.size()) inicio.resize(size_t(pos - 1) + valor.size(), ' ');
        inicio.replace(size_t(pos - 1), valor.size(), valor);
    }
    return inicio;
}

// Unlike substr alone, an offset past the end gives an empty string instead of throwing, so short
// parameters and short rate tables can be cut at fixed offsets.
std::string Parte(const std::string& s, size_t de, size_t n) { return de < s.size() ? s.substr(de, n) : std::string(); }

// Reads digits with an implied decimal point: "0001500" with 3 places gives 1.5. A field that is
// not an integer throws, so the command is refused rather than run with a zero.
double Centavos(const std::string& campo, int casas = 2) {
    int64_t v = 0;
    if (!TryStrToInt64(Trim(campo), v)) throw EDAZaECFErro("Parâmetro inválido: " + campo);
    double d = double(v);
    for (int i = 0; i < casas; ++i) d /= 10;
    return d;
}

int Numero(const std::string& texto) { return StrToIntDef(Trim(texto), 0); }

// The memory's rates with a number, as the printer's table records: letter, two digits, rate
// (Quattro: 16 characters, the rate at 9..12).
std::string Aliquotas(TDAZaECF& e, bool quattro) {
    // Rates whose index starts with a letter are skipped. Records have a fixed width, 7 characters
    // or 16 for Quattro, and replies 293 to 295 cut this string at multiples of it; changing the
    // width means changing their offsets too.
    std::string r;
    TDAZaECFAliquotas& a = e.Aliquotas();
    for (int i = 0; i < a.Count(); ++i)
        if (!a[i].Indice.empty() && std::isdigit(static_cast<unsigned char>(a[i].Indice[0]))) {
            const std::string n = std::string(1, a[i].Tipo()) + CampoNumerico(Numero(a[i].Indice), 2);
            const std::string v = CampoResposta(a[i].Aliquota, 2, 4);
            r += quattro ? n + std::string(5, ' ') + v + std::string(4, ' ') : n + v;
        }
    return r;
}

// The memory's payment forms from "01" (the change is none of them): flag and 15 characters.
std::vector<std::pair<char, std::string>> Formas(TDAZaECF& e) {
    // A form's place in this vector, not its index, decides its position in replies 295 and 296.
    std::vector<std::pair<char, std::string>> r;
    TDAZaECFFormasPagamento& f = e.FormasPagamento();
    for (int i = 0; i < f.Count(); ++i)
        if (f[i].Indice != "00") r.push_back({f[i].PermiteVinculado ? 'S' : 'N', CampoTexto(f[i].Descricao, 15)});
    return r;
}

// A numbered refusal: "ERRO:", blanks and the code, the code ending before the "}".
std::string CodigoQuattro(const std::string& codigo) {
    // Code and blanks together fill 11 characters, so "10" gets 9 blanks. The min keeps the
    // unsigned subtraction from wrapping on a longer code.
    return ".-0001ERRO:" + std::string(11 - std::min<size_t>(11, codigo.size()), ' ') + codigo + "}";
}

// Codes have different lengths: families 27, 29, 13 and 14 take a third character, 56 takes four,
// the rest two. The result must equal a table key exactly, and what follows it becomes the
// parameters, so a new longer code needs its family added here.
std::string ComandoDe(const std::string& texto) {
    const std::string d2 = texto.substr(0, std::min<size_t>(2, texto.size()));
    if (d2 == "27" || d2 == "29" || d2 == "13" || d2 == "14") return texto.substr(0, std::min<size_t>(3, texto.size()));
    if (d2 == "56") return texto.substr(0, std::min<size_t>(4, texto.size()));
    return d2;
}

}  // namespace

std::string CodecSweda::Aceita(const std::string& dados) {
    // The number advances only on an acceptance and wraps from 9999 to 1, staying within four
    // digits. Status shows it without advancing it.
    sequencia_ = sequencia_ >= 9999 ? 1 : sequencia_ + 1;
    return ".+" + CampoNumerico(sequencia_, 4) + dados + "}";
}

std::string CodecSweda::Status(ECFPeer& peer) const {
    TDAZaECF& e = peer.ECF();
    const TDAZaECFEstado estado = e.Estado();
    const std::string sub = CampoResposta(e.Subtotal(), 2, 12);
    // Clamped at zero, since payments may exceed the subtotal when change is due.
    const std::string aPagar = CampoResposta(std::max(0.0, e.Subtotal() - e.TotalPago()), 2, 12);
    const std::string data = FormatDateTime("ddmmyyhhnn", e.DataHora()) + (e.HorarioVerao() ? "S" : "N");
    if (marca_ == Quattro) {
        const char z = estado == estRequerZ ? 'F' : estado == estBloqueada ? 'S' : 'N';
        // The sense is the reverse of the other layout: here 'N' marks a pending X reading, while
        // below 'F' marks it and 'N' is the normal value.
        const char x = estado == estRequerX ? 'N' : 'S';
        std::map<int, std::string> c{{18, std::string(1, z)}, {19, sub}, {40, "!" + data}, {100, aPagar},
                                     {124, std::string(1, x)}};
        c[54] = e.HorarioVerao() ? "S" : "N";
        return Posicoes(".+" + CampoNumerico(sequencia_, 4), 125, c) + "}";
    }
    char letra = 'C', z = 'N', x = 'N';
    std::string op, nf = std::string(12, '0');
    switch (estado) {
        case estVenda: letra = 'A', op = "VENDAS"; break;
        case estPagamento: letra = 'P', op = "VENDAS"; break;
        // The letter and operation are the same as for estRelatorio, so the last amount separates
        // the two. The floor of 0.01 keeps it above zero even before anything is registered.
        case estNaoFiscal: letra = 'A', op = "N.FISCAL", nf = CampoResposta(std::max(0.01, e.Subtotal()), 2, 12); break;
        case estRelatorio: letra = 'A', op = "N.FISCAL"; break;
        case estRequerZ: z = 'F'; break;
        case estBloqueada: z = 'S'; break;
        case estRequerX: x = 'F'; break;
        default: break;
    }
    // The fields after the operation are placed relative to p: with 45, the subtotal starts at 21,
    // right after the 11 characters from 10, and the two flags take 121 and 122, the last places
    // before "}".
    const int p = 45;
    return Posicoes(".+" + CampoNumerico(sequencia_, 4), size_t(p + 77),
                    {{10, std::string(1, letra) + CampoTexto(op, 8) + "01"},
                     {p - 24, sub},
                     {p, "!" + data},
                     {p + 52, aPagar},
                     {p + 64, nf},
                     {p + 76, std::string{x, z}}}) +
           "}";
}

CodecSweda::CodecSweda(Marca marca) : marca_(marca) {
    // For commands that only act: the reply is an empty acceptance, built after the action, so one
    // that throws uses up no sequence number. The handlers capture `this`, so the codec must stay
    // in place while its table is in use.
    auto faz = [this](auto f) {
        return [this, f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer.ECF(), p.Campos.empty() ? std::string() : p.Campos[0]);
            return Aceita("");
        };
    };
    // For commands that answer data: the handler's string goes out unchanged, so it must already
    // hold the whole frame, from ".+" to "}".
    auto dados = [this](auto f) {
        return [this, f](ECFPeer& peer, const ECFPeerPedido& p) {
            return f(peer, p.Campos.empty() ? std::string() : p.Campos[0]);
        };
    };
    tabela_.Comandos = {
        {"271", dados([](ECFPeer& peer, const std::string&) {
             TDAZaECF& e = peer.ECF();
             return Posicoes(".+C0001", 130,
                             {{8, FormatDateTime("ddmmyy", e.DataHora())},
                              {14, CampoNumerico(Numero(e.NumCupom()), 4)},
                              {20, CampoResposta(e.GrandeTotal(), 2, 17)},
                              {41, CampoNumerico(Numero(e.NumCRZ()), 4)},
                              {45, CampoResposta(e.VendaBruta(), 2, 12)},
                              {125, "C"}}) +
                    "}";
         })},
        {"27G", dados([](ECFPeer&, const std::string&) { return Posicoes(".+C000G", 40, {{28, "1.2"}}) + "}"; })},
        {"28", dados([this](ECFPeer& peer, const std::string&) { return Status(peer); })},
        {"23", dados([](ECFPeer&, const std::string&) { return std::string(".+0000}"); })},
        {"293", dados([this](ECFPeer& peer, const std::string&) {
             // The rate table is spread over three replies of 4, 7 and 4 records: 28, 49 and 28
             // characters, or 64, 112 and 64 for Quattro. Rates past the fifteenth are not sent.
             const bool q = marca_ == Quattro;
             return Posicoes(".+T0003", 112, {{49, Aliquotas(peer.ECF(), q).substr(0, q ? 64 : 28)}}) + "}";
         })},
        {"294", dados([this](ECFPeer& peer, const std::string&) {
             const bool q = marca_ == Quattro;
             return Posicoes(".+T0004", 120, {{8, Parte(Aliquotas(peer.ECF(), q), q ? 64 : 28, q ? 112 : 49)}}) + "}";
         })},
        {"295", dados([this](ECFPeer& peer, const std::string&) {
             const bool q = marca_ == Quattro;
             const auto f = Formas(peer.ECF());
             // The offset is the sum of the two earlier pieces: 28 + 49 = 77, or 64 + 112 = 176.
             std::map<int, std::string> c{{8, Parte(Aliquotas(peer.ECF(), q), q ? 176 : 77, q ? 64 : 28)}};
             for (size_t k = 0; k < 3 && k < f.size(); ++k) {
                 if (q) {
                     // Quattro has no flag column; a leading "$" marks a form that allows a linked
                     // document. The name is cut again to 15, so a full-length one loses its last
                     // character.
                     c[int(72 + 15 * k)] = CampoTexto((f[k].first == 'S' ? "$" : "") + f[k].second, 15);
                     continue;
                 }
                 // Three names of 15 fill 36 to 80, and their flags follow at 81 to 83.
                 c[int(36 + 15 * k)] = f[k].second;
                 c[int(81 + k)] = std::string(1, f[k].first);
             }
             return Posicoes(".+T0005", 120, c) + "}";
         })},
        {"296", dados([this](ECFPeer& peer, const std::string&) {
             const auto f = Formas(peer.ECF());
             std::map<int, std::string> c;
             // Continues where 295 stopped, with the fourth to tenth forms: names fill 8 to 112
             // and flags 113 to 119. Further forms are not sent.
             for (size_t k = 3; k < 10 && k < f.size(); ++k) {
                 if (marca_ == Quattro) {
                     c[int(8 + 15 * (k - 3))] = CampoTexto((f[k].first == 'S' ? "$" : "") + f[k].second, 15);
                     continue;
                 }
                 c[int(8 + 15 * (k - 3))] = f[k].second;
                 c[int(113 + k - 3)] = std::string(1, f[k].first);
             }
             return Posicoes(".+T0006", 120, c) + "}";
         })},
        {"17", faz([](TDAZaECF& e, const std::string&) { e.AbreCupom(); })},
        {"01", faz([](TDAZaECF& e, const std::string& c) {
             // code 13, quantity 7 (3 places), price 9 (3 places), total 12, "~", description 23, rate
             e.VendeItem(Trim(Parte(c, 0, 13)), Trim(Parte(c, 42, 23)), Trim(Parte(c, 65, 3)), Centavos(Parte(c, 13, 7), 3),
                         Centavos(Parte(c, 20, 9), 3), 0, "");
         })},
        {"10", faz([](TDAZaECF& e, const std::string& c) {
             // Without parameters the command is only a subtotal, with no payment.
             if (c.empty()) return e.SubtotalizaCupom(0);
             if (e.Estado() == estVenda) e.SubtotalizaCupom(0);  // the first payment ends the sale
             // Text after "{" goes along as the payment's note. Before it come two digits of form
             // and twelve of value, so "01000000001000" pays 10.00 with form 01.
             const size_t obs = c.find('{');
             e.EfetuaPagamento(Parte(c, 0, 2), Centavos(Parte(c, 2, 12)), obs == std::string::npos ? "" : c.substr(obs + 1));
         })},
        {"12", faz([](TDAZaECF& e, const std::string& c) {
             size_t i = 0;
             while (i < c.size() && (c[i] == 'S' || c[i] == 'N')) ++i;
             std::string rodape;
             // Each footer line is a 41-character block whose first character is dropped. In the
             // first block that character also ends the run of S/N flags skipped above, so it must
             // be neither letter. Blank lines before the first text leave no line break.
             for (; i < c.size(); i += 41) rodape += (rodape.empty() ? "" : "\n") + TrimRight(Parte(c, i + 1, 40));
             e.FechaCupom(rodape);
         })},
        {"05", faz([](TDAZaECF& e, const std::string&) { e.CancelaCupom(); })},
        {"13N", faz([](TDAZaECF& e, const std::string&) { e.LeituraX(); })},
        {"13|", [this](ECFPeer& peer, const ECFPeerPedido&) {
             std::vector<std::string> linhas;
             peer.ECF().LeituraXSerial(linhas);
             // Drops what an unfinished earlier reading left. The handler's own result is empty
             // because Responde ignores it for this command and "++", taking lines from leitura_
             // instead.
             leitura_.clear();
             for (const std::string& l : linhas) leitura_ += l + "\n";
             return std::string();
         }},
        {"++", [](ECFPeer&, const ECFPeerPedido&) { return std::string(); }},
        {"14N", faz([](TDAZaECF& e, const std::string&) { e.ReducaoZ(); })},
        {"21", faz([](TDAZaECF& e, const std::string&) { e.AbreGaveta(); })},
        {"42", faz([](TDAZaECF& e, const std::string&) { e.AbreGaveta(); })},
        {"5604", dados([](ECFPeer&, const std::string&) { return std::string(".+0401.05}"); })},
        {"5609", dados([](ECFPeer& peer, const std::string&) {
             return ".+09" + CampoNumerico(Numero(peer.ECF().NumCupom()), 4) + "}";
         })},
        {"5608", dados([](ECFPeer& peer, const std::string&) {
             return std::string(".+08") + (peer.ECF().Estado() == estPagamento ? "SS" : "NN") + "}";
         })},
        {"5606", dados([](ECFPeer& peer, const std::string&) {
             // estPagamento also gets "NNN" here; 5608 is the query that tells it apart.
             const TDAZaECFEstado e = peer.ECF().Estado();
             return std::string(".+06") + (e == estVenda ? "SSN" : e == estRelatorio ? "SNS" : "NNN") + "}";
         })},
        {"5605", dados([](ECFPeer& peer, const std::string&) {
             return std::string(".+05") + (peer.ECF().Estado() == estRelatorio ? "S" : "N") + "}";
         })},
    };
    if (marca_ == Sweda) {
        tabela_.Erros = {{"", "0001"}};
        tabela_.ComandoDesconhecido = "0001";
    } else {
        // A Quattro refusal carries the code alone, without the message, so only the code tells a
        // rate refusal (10) from a payment form one (55).
        tabela_.Erros = {{"Aliquota", "10"}, {"Forma de Pagamento", "55"}, {"Cupom", "28"}, {"", "19"}};
        tabela_.ComandoDesconhecido = "77";
    }
}

size_t CodecSweda::FimDoQuadro(std::string_view entrada) {
    // Zero means the frame is still incomplete. Otherwise the result counts the "}", so ESC ".17}"
    // gives 5 and later bytes stay for the next frame. The first "}" ends the frame, so parameters
    // cannot contain one.
    if (entrada.empty()) return 0;
    if (entrada[0] != kESC) return Lixo;
    const size_t fim = entrada.find('}', 1);
    return fim == std::string_view::npos ? 0 : fim + 1;
}

bool CodecSweda::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    if (quadro.size() < 4 || quadro[1] != '.' || quadro.back() != '}') return false;
    // Drops ESC and "." in front and "}" at the end: 7 bytes holding "5604" leave those 4. The
    // size check above guarantees at least one character.
    const std::string texto(quadro.substr(2, quadro.size() - 3));
    pedido.Comando = ComandoDe(texto);
    pedido.Campos = {texto.substr(pedido.Comando.size())};
    return true;
}

// A frame that is not ESC "." ... "}": the command did not reach the printer.
std::string CodecSweda::Rejeita(std::string_view) { return ".-P002}"; }

std::string CodecSweda::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer&) {
    if (!resultado.Ok) {
        // A refusal abandons any reading in progress, so a later "++" cannot resume its old lines.
        leitura_.clear();
        if (marca_ == Quattro) return CodigoQuattro(resultado.Erro);
        return ".-" + resultado.Erro + ToCodePage(resultado.Mensagem.empty() ? "Comando desconhecido" : resultado.Mensagem, "CP1252") + "}";
    }
    if (pedido.Comando == "13|" || pedido.Comando == "++") {
        // One line a block; the last one carries the end mark.
        const size_t fim = leitura_.find('\n');
        // Takes one line per request: for "A\nB\n", "13|" answers A and the next "++" answers B
        // with the end mark. Each block gets its own sequence number. With nothing left, "++"
        // still answers an empty block with the mark.
        const std::string linha = leitura_.substr(0, fim);
        leitura_.erase(0, fim == std::string::npos ? leitura_.size() : fim + 1);
        return Aceita(ToCodePage(linha, "CP1252")) + (leitura_.empty() ? ".]}" : "");
    }
    return resultado.Dados;
}

// Busy: the status digits say the printer is not ready (Sweda) or the operation is refused.
std::string CodecSweda::Ocupado(const ECFPeerPedido&, ECFPeer&) {
    // The increased number is only shown, not stored, so a busy answer uses up no sequence number.
    return marca_ == Quattro ? CodigoQuattro("19") : ".-P006  " + CampoNumerico(sequencia_ + 1, 4) + "}";
}

}  // namespace vantre::test
