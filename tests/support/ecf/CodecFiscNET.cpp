/*
 * Handles a text protocol of frames "{counter;command;name=value ...;length}" on a simulated
 * fiscal memory. Decodifica turns a frame into a command name and "name=value" fields; the
 * handlers set up in the constructor look them up by name with Parametro, act on the memory and
 * return values in the same form. They fail by throwing messages, which the Erros table relates to
 * "code name" texts that Responde splits into the error reply. Three texts live between commands:
 * the free text, the coupon's closing text gathered until the document ends, and the captured X
 * reading that LeImpressao hands out in pieces.
 */
#include "support/ecf/CodecFiscNET.h"

#include <cctype>
#include <cmath>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

// -1 marks a character that is no hex digit, so DesfazEscapes can test both digits before
// combining them.
int HexaFiscNET(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A text parameter's escapes undone: "\\" "\"" and "\xHH".
std::string DesfazEscapes(const std::string& v) {
    std::string r;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash that is the last character, or that starts no known escape, is not an error:
        // it falls through and is kept as plain text.
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char c = v[i + 1];
            if (c == '\\' || c == '"') {
                r += c;
                ++i;
                continue;
            }
            // Both digits must exist and be hex, so "\x41" becomes "A" while "\xZ1" stays as
            // written.
            if (c == 'x' && i + 3 < v.size() && HexaFiscNET(v[i + 2]) >= 0 && HexaFiscNET(v[i + 3]) >= 0) {
                r += char(HexaFiscNET(v[i + 2]) * 16 + HexaFiscNET(v[i + 3]));
                // Skips three characters and the loop skips the fourth, which together make the
                // whole escape.
                i += 3;
                continue;
            }
        }
        r += v[i];
    }
    return r;
}

// Quotes and backslashes also go out in hex, a quote as "\x22", so a bare quote in the output can
// only be the one that closes the value. Bytes from 0x80 up are escaped too, leaving pure ASCII.
// The loop variable is unsigned because a negative char would index outside the digit table.
std::string Escapa(const std::string& v) {
    std::string r;
    static const char hexa[] = "0123456789ABCDEF";
    for (unsigned char c : v) {
        if (c == '\\' || c == '"' || c < 0x20 || c >= 0x80) {
            r += "\\x";
            r += hexa[c >> 4];
            r += hexa[c & 15];
        } else {
            r += char(c);
        }
    }
    return r;
}

// Money as the printer writes it: thousands with ".", decimals with ",".
std::string Moeda(double v) { return FormatFloat("#,##0.00", v); }

std::string Numero(const std::string& nome, long long v) { return nome + "=" + std::to_string(v); }

// A parameter that must be a number (a comma as decimal mark).
double Real(const ECFPeerPedido& p, const std::string& nome) {
    double v = 0;
    // The message begins with the error's name because that is the text the Erros table has a key
    // for. There is no default value here, unlike in Inteiro.
    if (!TryStrToFloat(CodecFiscNET::Parametro(p, nome), v))
        throw EDAZaECFErro("ErroProtParametro: " + nome + "=" + CodecFiscNET::Parametro(p, nome));
    return v;
}

int Inteiro(const ECFPeerPedido& p, const std::string& nome, int padrao) {
    const std::string v = CodecFiscNET::Parametro(p, nome);
    // The default stands only for a missing or empty value; text that is not a number is always
    // refused. Callers pass -99 where a code is compulsory, so that a missing one fails their
    // range test.
    if (v.empty()) return padrao;
    int n = 0;
    if (!TryStrToInt(v, n)) throw EDAZaECFErro("ErroProtParametro: " + nome + "=" + v);
    return n;
}

// The prefix matches a key of the Erros table. Being noreturn, it can end the long else chains
// without a value.
[[noreturn]] void RegistradorDesconhecido(const std::string& nome) {
    throw EDAZaECFErro("ErroProtNomeRegistrador: " + nome);
}

// The memory's rate for the printer's rate code.
std::string AliquotaDoCodigo(ECFPeer& peer, int codigo) {
    // Six negative codes name fixed entries. All other negative ones, the -99 of a missing
    // parameter included, go on to the range test and are refused.
    switch (codigo) {
        case -2: return "F1";
        case -3: return "I1";
        case -4: return "N1";
        case -11: return "FS1";
        case -12: return "IS1";
        case -13: return "NS1";
        default: break;
    }
    TDAZaECFAliquotas& a = peer.ECF().Aliquotas();
    // Code 0 is position 6 of the memory's rates, the earlier positions not being reachable by
    // code. With 8 rates in the memory, codes 0 and 1 are valid and 2 throws.
    if (codigo < 0 || 6 + codigo >= a.Count()) throw EDAZaECFErro("ErroCMDAliquotaNaoCarregada: " + std::to_string(codigo));
    return "T" + a[6 + codigo].Indice;
}

// The index between "[" and "]" of a register name ("TotalDiaMeioPagamento[02]" gives 2), -1 without one.
int IndiceDoNome(const std::string& nome, const std::string& prefixo) {
    // Searching backwards from position 0 is a test for the prefix at the start. Once it passes,
    // the name is not empty and back() may be called.
    if (nome.rfind(prefixo + "[", 0) != 0 || nome.back() != ']') return -1;
    // The length leaves out the prefix and both brackets: for "TotalDiaMeioPagamento[02]" that is
    // 25 - 21 - 2 = 2 characters, "02". An index that is not a number gives -1 as well, so the
    // caller sees it as an unknown name.
    return StrToIntDef(nome.substr(prefixo.size() + 1, nome.size() - prefixo.size() - 2), -1);
}

// States not listed, such as blocked or requiring a Z, answer 1; the register "Indicadores" is
// where these two show, as 32 and 128.
int EstadoFiscal(TDAZaECFEstado e) {
    switch (e) {
        case estVenda: return 2;
        case estPagamento: return 4;
        case estRelatorio: return 32;
        case estNaoFiscal: return 128;
        default: return 1;
    }
}

std::string LeInteiro(ECFPeer& peer, const std::string& nome) {
    TDAZaECF& e = peer.ECF();
    // The memory keeps counters as text; going through a number drops blanks and leading zeros,
    // "000123" becoming "123", and text that is not a number becomes 0.
    auto n = [](const std::string& s) { return std::to_string(StrToInt64Def(Trim(s), 0)); };
    std::string v;
    if (nome == "COO") v = n(e.NumCupom());
    else if (nome == "CCF") v = n(e.NumCCF());
    else if (nome == "CRO") v = n(e.NumCRO());
    else if (nome == "CRZ") v = n(e.NumCRZ());
    else if (nome == "GNF") v = n(e.NumGNF());
    else if (nome == "GRG") v = n(e.NumGRG());
    else if (nome == "CDC") v = n(e.NumCDC());
    else if (nome == "CFC") v = n(e.NumCFC());
    else if (nome == "COOInicioDia") v = n(e.NumCOOInicial());
    else if (nome == "Loja") v = n(e.NumLoja());
    else if (nome == "ECF") v = n(e.NumECF());
    else if (nome == "ContadorProprietarios") v = "1";
    else if (nome == "EstadoFiscal") v = std::to_string(EstadoFiscal(e.Estado()));
    else if (nome == "Indicadores") {
        const TDAZaECFEstado estado = e.Estado();
        v = estado == estBloqueada ? "32" : estado == estRequerZ ? "128" : "0";
    } else if (nome == "Arredondamento") v = e.Arredonda() ? "0" : "1";
    else RegistradorDesconhecido(nome);
    return "ValorInteiro=" + v;
}

std::string LeMoeda(ECFPeer& peer, const std::string& nome) {
    TDAZaECF& e = peer.ECF();
    // Payment totals are taken from this object's own list of forms, while the other totals come
    // from the component.
    TDAZaECFVirtualClass& m = peer.Virtual();
    double v = 0;
    if (nome == "GT") v = e.GrandeTotal();
    else if (nome == "TotalDocLiquido") v = e.Subtotal();
    else if (nome == "TotalDocValorPago") v = e.TotalPago();
    else if (nome == "TotalDiaVendaBruta") v = e.VendaBruta();
    else if (nome == "TotalDiaDescontos") v = e.TotalDescontos();
    else if (nome == "TotalDiaAcrescimos") v = e.TotalAcrescimos();
    else if (nome == "TotalDiaCancelamentosIcms") v = e.TotalCancelamentos();
    else if (nome == "TotalDiaSubstituicaoTributariaICMS") v = e.TotalSubstituicaoTributaria();
    else if (nome == "TotalDiaIsencaoICMS") v = e.TotalIsencao();
    else if (nome == "TotalDiaNaoTributadoICMS") v = e.TotalNaoTributado();
    else if (nome == "TotalDiaDinheiro") v = m.FormasPagamento()[1].Total;
    else if (const int i = IndiceDoNome(nome, "TotalDiaMeioPagamento"); i >= 0) {
        // The forms after DINHEIRO, from index 01 to 15 (an index without a form totals 0).
        if (i < 1 || i > 15) throw EDAZaECFErro("ErroProtIndiceRegistrador: " + nome);
        // Position 1 is the cash form, so index n is at n + 1. With 4 positions in the list, index
        // 02 reads position 3 and index 03 gives 0. Indexes outside 1 to 15 were refused above,
        // [00] among them.
        v = i + 1 < m.FormasPagamento().Count() ? m.FormasPagamento()[i + 1].Total : 0;
    } else RegistradorDesconhecido(nome);
    // 1234.5 goes out as "ValorMoeda=1.234,50".
    return "ValorMoeda=" + Moeda(v);
}

std::string LeTexto(ECFPeer& peer, const std::string& nome, const std::string& textoLivre) {
    TDAZaECF& e = peer.ECF();
    std::string v;
    if (nome == "VersaoSW") v = "01.00.00";
    else if (nome == "Marca") v = "DAZa";
    else if (nome == "Modelo") v = "Simulador";
    else if (nome == "TextoLivre") v = textoLivre;
    else if (nome == "NumeroSerieECF") v = e.NumSerie();
    else if (nome == "NumeroSerieMFD") v = e.NumSerieMFD();
    else if (nome == "CNPJ") v = e.CNPJ();
    else if (nome == "IE") v = e.IE();
    else if (nome == "IM") v = e.IM();
    else RegistradorDesconhecido(nome);
    // The conversion to CP850 has to come before the escaping that ValorTexto does, so that the
    // hex escapes name bytes of that code page.
    return CodecFiscNET::ValorTexto("ValorTexto", ToCodePage(v, "CP850"));
}

}  // namespace

std::string CodecFiscNET::Resposta(int cont, int codigo, const std::string& valores) {
    const std::string s = "{" + std::to_string(cont) + ";" + std::to_string(codigo) + ";" + valores;
    // The length counts everything before the last ";", the opening brace included. Counter 7,
    // code 0 and no values give "{7;0;" with 5 characters, so the frame is "{7;0;;5}".
    return s + ";" + std::to_string(s.size()) + "}";
}

std::string CodecFiscNET::ValorTexto(const std::string& nome, const std::string& texto) {
    return nome + "=\"" + Escapa(texto) + "\"";
}

std::string CodecFiscNET::Parametro(const ECFPeerPedido& pedido, const std::string& nome) {
    // With "=" in the prefix a name cannot match a longer one that begins alike. The first match
    // wins, and a missing parameter cannot be told from an empty one.
    const std::string prefixo = nome + "=";
    for (const std::string& c : pedido.Campos)
        if (c.compare(0, prefixo.size(), prefixo) == 0) return c.substr(prefixo.size());
    return {};
}

CodecFiscNET::CodecFiscNET() {
    // Wraps a handler that has nothing to report so that it answers with no values; errors still
    // leave it as exceptions.
    auto nada = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer, p);
            return std::string();
        };
    };
    // Registered under two command names. The parameters are all converted before VendeItem is
    // entered, so a bad number or an unknown rate stops the command before anything is sold.
    auto vende = [](ECFPeer& peer, const ECFPeerPedido& p) {
        peer.ECF().VendeItem(Parametro(p, "CodProduto"), Parametro(p, "NomeProduto"),
                             AliquotaDoCodigo(peer, Inteiro(p, "CodAliquota", -99)), Real(p, "Quantidade"),
                             Real(p, "PrecoUnitario"), 0, Parametro(p, "Unidade"), "%", "D",
                             Inteiro(p, "CodDepartamento", -1));
        return std::string();
    };
    tabela_.Comandos = {
        {"LeTexto", [this](ECFPeer& peer, const ECFPeerPedido& p) {
             return LeTexto(peer, Parametro(p, "NomeTexto"), textoLivre_);
         }},
        {"LeInteiro", [](ECFPeer& peer, const ECFPeerPedido& p) { return LeInteiro(peer, Parametro(p, "NomeInteiro")); }},
        {"LeMoeda", [](ECFPeer& peer, const ECFPeerPedido& p) { return LeMoeda(peer, Parametro(p, "NomeDadoMonetario")); }},
        {"LeIndicador", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string nome = Parametro(p, "NomeIndicador");
             bool v = false;
             if (nome == "SensorGaveta") v = peer.ECF().GavetaAberta();
             else if (nome == "SensorPoucoPapel") v = peer.ECF().PoucoPapel();
             else if (nome == "HorarioVerao") v = peer.ECF().HorarioVerao();
             else if (nome == "DiaAberto" || nome == "DiaFechado") v = false;
             else RegistradorDesconhecido(nome);
             return std::string("ValorNumericoIndicador=") + (v ? "1" : "0") + " ValorTextoIndicador=\"" + (v ? "1" : "0") + "\"";
         }},
        {"LeData", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string nome = Parametro(p, "NomeData");
             if (nome != "Data" && nome != "DataAbertura") RegistradorDesconhecido(nome);
             return "ValorData=#" + FormatDateTime("dd/mm/yyyy", peer.ECF().DataHora()) + "#";
         }},
        {"LeHora", [](ECFPeer& peer, const ECFPeerPedido& p) {
             if (Parametro(p, "NomeHora") != "Hora") RegistradorDesconhecido(Parametro(p, "NomeHora"));
             return "ValorHora=#" + FormatDateTime("hh:nn:ss", peer.ECF().DataHora()) + "#";
         }},
        {"EscreveTexto", [this](ECFPeer&, const ECFPeerPedido& p) {
             if (Parametro(p, "NomeTexto") != "TextoLivre") RegistradorDesconhecido(Parametro(p, "NomeTexto"));
             // Kept in the codec and not in the fiscal memory; LeTexto reads it back from here.
             textoLivre_ = Parametro(p, "ValorTexto");
             return std::string();
         }},
        {"LeAliquota", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const int codigo = Inteiro(p, "CodAliquotaProgramavel", -1);
             AliquotaDoCodigo(peer, codigo);
             const TDAZaECFAliquota& a = peer.ECF().Aliquotas()[6 + codigo];
             // Type 'S' is the one answered with "f" for ICMS; every other type gives "t".
             return Numero("CodAliquotaProgramavel", codigo) + " PercentualAliquota=" + FormatFloat("0.00", a.Aliquota) +
                    " AliquotaICMS=" + (a.Tipo() == 'S' ? "f" : "t");
         }},
        {"LeMeioPagamento", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const int codigo = Inteiro(p, "CodMeioPagamentoProgram", -99);
             TDAZaECFFormasPagamento& f = peer.ECF().FormasPagamento();
             // The host's codes start at 0 and the matching forms at position 1, so with 3
             // positions only codes 0 and 1 exist. A missing code arrives as -99 and is refused
             // here.
             if (codigo < 0 || codigo + 1 >= f.Count())
                 throw EDAZaECFErro("ErroCMDFormaPagamentoIndefinida: " + std::to_string(codigo));
             return Numero("CodMeioPagamentoProgram", codigo) + " " +
                    ValorTexto("NomeMeioPagamento", ToCodePage(f[codigo + 1].Descricao, "CP850")) +
                    " PermiteVinculado=" + (f[codigo + 1].PermiteVinculado ? "t" : "f");
         }},
        {"LeGerencial", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const int codigo = Inteiro(p, "CodGerencial", -99);
             TDAZaECFRelatoriosGerenciais& r = peer.ECF().RelatoriosGerenciais();
             // Codes are used directly as positions in this list, without the shift that payment
             // forms have.
             if (codigo < 0 || codigo >= r.Count()) throw EDAZaECFErro("ErroCMDGerencialNaoDefinido: " + std::to_string(codigo));
             return Numero("CodGerencial", codigo) + " " + ValorTexto("NomeGerencial", ToCodePage(r[codigo].Descricao, "CP850"));
         }},
        {"LeNaoFiscal", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const int codigo = Inteiro(p, "CodNaoFiscal", -99);
             TDAZaECFComprovantesNaoFiscais& c = peer.ECF().ComprovantesNaoFiscais();
             if (codigo < 0 || codigo >= c.Count()) throw EDAZaECFErro("ErroCMDNaoFiscalIndefinido: " + std::to_string(codigo));
             return Numero("CodNaoFiscal", codigo) + " " + ValorTexto("NomeNaoFiscal", ToCodePage(c[codigo].Descricao, "CP850"));
         }},
        {"AbreCupomFiscal", [this](ECFPeer& peer, const ECFPeerPedido& p) {
             // Text gathered outside a coupon must not be printed at the foot of the new one, so
             // it is dropped before the opening.
             textoCupom_.clear();
             peer.ECF().AbreCupom(Parametro(p, "IdConsumidor"), Parametro(p, "NomeConsumidor"),
                                  Parametro(p, "EnderecoConsumidor"));
             return std::string();
         }},
        {"VendeItem", vende},
        {"VendaDeItem", vende},
        {"AcresceItemFiscal", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const int item = Inteiro(p, "NumItem", 0);
             // Cancelling returns before any amount is read, so such a frame needs no value.
             if (Parametro(p, "Cancelar") == "t") {
                 peer.ECF().CancelaDescontoAcrescimoItem(item);
                 return;
             }
             // The percentage wins when both kinds of value are sent; the money value is
             // compulsory only when there is no percentage.
             const bool percentual = !Parametro(p, "ValorPercentual").empty();
             const double v = Real(p, percentual ? "ValorPercentual" : "ValorAcrescimo");
             // The sign is turned into a letter and the amount passed without it:
             // ValorPercentual=-5 calls with 5, "D" and "%".
             peer.ECF().DescontoAcrescimoItemAnterior(std::fabs(v), v < 0 ? "D" : "A", percentual ? "%" : "$", item);
         })},
        {"CancelaItemFiscal", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.ECF().CancelaItemVendido(Inteiro(p, "NumItem", 0));
         })},
        {"AcresceSubtotal", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             // The sign is left in the value here, unlike for an item, so a negative amount passes
             // as it is.
             peer.ECF().SubtotalizaCupom(Real(p, "ValorAcrescimo"));
         })},
        {"PagaCupom", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             // A payment straight after the items subtotals the coupon.
             if (peer.ECF().Estado() == estVenda) peer.ECF().SubtotalizaCupom(0);
             // The code is shifted by one as in LeMeioPagamento, so the code that read a form also
             // pays with it: code 0 is sent on as 1.
             peer.ECF().EfetuaPagamento(CampoNumerico(Inteiro(p, "CodMeioPagamento", -99) + 1, 2), Real(p, "Valor"),
                                        Parametro(p, "TextoAdicional"));
         })},
        {"ImprimeTexto", [this](ECFPeer& peer, const ECFPeerPedido& p) {
             // In a management report the line goes to the memory at once. In any other state it
             // is only gathered, and EncerraDocumento passes it on when it closes a coupon or a
             // non-fiscal document.
             if (peer.ECF().Estado() == estRelatorio)
                 peer.ECF().LinhaRelatorioGerencial(FromCodePage(Parametro(p, "TextoLivre"), "CP850"));
             else
                 textoCupom_ += FromCodePage(Parametro(p, "TextoLivre"), "CP850");
             return std::string();
         }},
        // Once per coupon: a consumer given at the opening is not given again.
        {"IdentificaConsumidor", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.IdentificaConsumidor(Parametro(p, "IdConsumidor"), Parametro(p, "NomeConsumidor"),
                                       Parametro(p, "EnderecoConsumidor"));
         })},
        {"EncerraDocumento", [this](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             // The memory's state decides which closing is called, since the command does not say
             // what is open. A coupon still in the selling state is handed to FechaCupom like a
             // paid one.
             switch (e.Estado()) {
                 case estPagamento:
                 case estVenda: e.FechaCupom(textoCupom_); break;
                 case estRelatorio: e.FechaRelatorio(); break;
                 case estNaoFiscal: e.FechaNaoFiscal(textoCupom_); break;
                 default: throw EDAZaECFErro("ErroCMDEstadoInvalido: nenhum documento aberto");
             }
             // Reached only when the closing did not throw, so a failed closing keeps the text for
             // another try.
             textoCupom_.clear();
             return std::string();
         }},
        {"CancelaCupom", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().CancelaCupom(); })},
        {"AbreGerencial", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             // The protocol counts reports from 0 and this method from 1, so code 0 opens report
             // 1.
             peer.ECF().AbreRelatorioGerencial(Inteiro(p, "CodGerencial", 0) + 1);
         })},
        {"EmiteLeituraX", [this](ECFPeer& peer, const ECFPeerPedido& p) {
             // With destination "S" the reading is captured and nothing is printed; it replaces
             // whatever an earlier capture left unread. Any other destination takes the printing
             // branch and leaves the captured text alone.
             if (Parametro(p, "Destino") == "S") {
                 std::vector<std::string> linhas;
                 peer.ECF().LeituraXSerial(linhas);
                 impressao_.clear();
                 for (const std::string& l : linhas) impressao_ += ToCodePage(l, "CP850") + "\r\n";
             } else {
                 peer.ECF().LeituraX();
             }
             return std::string();
         }},
        {"LeImpressao", [this](ECFPeer&, const ECFPeerPedido&) {
             // Hands out up to 200 bytes and removes them: 450 bytes come as 200, 200 and 50, and
             // the next call gives an empty text. The limit applies before escaping, so the text
             // sent may be longer.
             const std::string parte = impressao_.substr(0, 200);
             impressao_.erase(0, parte.size());
             return ValorTexto("TextoImpressao", parte);
         }},
        {"EmiteReducaoZ", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().ReducaoZ(); })},
        {"AbreGaveta", nada([](ECFPeer&, const ECFPeerPedido&) {})},
    };
    // Keys are pieces of the thrown messages, running from exact error names to loose words and
    // ending with the empty text. Values must keep the form of a number, a blank and a name,
    // because Responde splits them at the first blank.
    tabela_.Erros = {
        {"ErroProtNomeRegistrador", "2001 ErroProtNomeRegistrador"},
        {"ErroProtParametro", "2002 ErroProtParametro"},
        {"ErroProtIndiceRegistrador", "11017 ErroProtIndiceRegistrador"},
        {"ErroCMDAliquotaNaoCarregada", "4001 ErroCMDAliquotaNaoCarregada"},
        {"ErroCMDFormaPagamentoIndefinida", "4002 ErroCMDFormaPagamentoIndefinida"},
        {"ErroCMDGerencialNaoDefinido", "4003 ErroCMDGerencialNaoDefinido"},
        {"ErroCMDNaoFiscalIndefinido", "4004 ErroCMDNaoFiscalIndefinido"},
        {"Aliquota", "4001 ErroCMDAliquotaNaoCarregada"},
        {"consumidor já impresso", "8089 ErroCMDConsumidorJaIdentificado"},
        {"Estado", "8000 ErroCMDEstadoInvalido"},
        {"estado", "8000 ErroCMDEstadoInvalido"},
        {"inválido", "2002 ErroProtParametro"},
        {"Inválid", "2002 ErroProtParametro"},
        {"", "9000 ErroCMDExecucao"},
    };
    // Needs the same number, blank and name as the values of the table above.
    tabela_.ComandoDesconhecido = "1001 ComandoInexistente";
}

size_t CodecFiscNET::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    // Lixo means that the input cannot begin a frame, while 0, here and at the end, means that the
    // closing brace has not arrived yet.
    if (entrada[0] != '{') return Lixo;
    // The frame ends at the "}" whose length field (after the last ";") counts the text before it.
    for (size_t fim = entrada.find('}'); fim != std::string_view::npos; fim = entrada.find('}', fim + 1)) {
        const size_t ponto = entrada.rfind(';', fim);
        // A brace with no ";" before it, or with nothing between the two, cannot close the frame;
        // the search goes on at the next one.
        if (ponto == std::string_view::npos || ponto + 1 == fim) continue;
        const std::string_view numero = entrada.substr(ponto + 1, fim - ponto - 1);
        bool digitos = true;
        for (char c : numero) digitos = digitos && std::isdigit(static_cast<unsigned char>(c));
        // The position of the last ";" equals the length of the text before it, so
        // {7;LeHora;NomeHora="Hora";25} ends properly, its last ";" being at 25. A "}" inside a
        // quoted text fails this test and is passed over. The comparison is between texts, so a
        // length with leading zeros does not match.
        if (digitos && std::to_string(ponto) == numero) return fim + 1;
    }
    return 0;
}

bool CodecFiscNET::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    if (quadro.size() < 2 || quadro.front() != '{' || quadro.back() != '}') return false;
    const size_t ultimo = quadro.rfind(';');
    // The length is tested again because this method takes any text and does not rely on
    // FimDoQuadro having cut it.
    if (ultimo == std::string_view::npos || std::to_string(ultimo) != quadro.substr(ultimo + 1, quadro.size() - ultimo - 2))
        return false;
    // Drops the opening brace and the length field, leaving "counter;command;parameters".
    const std::string s(quadro.substr(1, ultimo - 1));
    const size_t p1 = s.find(';');
    const size_t p2 = p1 == std::string::npos ? p1 : s.find(';', p1 + 1);
    // Both separators must be there even when the command has no parameters, and the counter must
    // be a number, since the reply repeats it.
    if (p2 == std::string::npos || !TryStrToInt(s.substr(0, p1), pedido.Sequencia)) return false;
    pedido.Comando = s.substr(p1 + 1, p2 - p1 - 1);
    // Parameters: name=value separated by one blank; a value "..." (escaped), #...# or bare.
    const std::string params = s.substr(p2 + 1);
    size_t i = 0;
    while (i < params.size()) {
        const size_t igual = params.find('=', i);
        if (igual == std::string::npos) return false;
        const std::string nome = params.substr(i, igual - i);
        size_t j = igual + 1;
        std::string valor;
        if (j < params.size() && params[j] == '"') {
            for (++j; j < params.size() && params[j] != '"'; ++j) {
                // A backslash is copied together with the character after it, so an escaped quote
                // does not end the value. The escapes are undone only after the closing quote is
                // found.
                if (params[j] == '\\' && j + 1 < params.size()) valor += params[j++];
                valor += params[j];
            }
            if (j >= params.size()) return false;
            valor = DesfazEscapes(valor);
            ++j;
        } else if (j < params.size() && params[j] == '#') {
            // Dates and hours lose their # marks here, so handlers see only the text between them.
            const size_t fecha = params.find('#', j + 1);
            if (fecha == std::string::npos) return false;
            valor = params.substr(j + 1, fecha - j - 1);
            j = fecha + 1;
        } else {
            // A bare value runs to the next blank or to the end, so a value with blanks has to be
            // quoted.
            const size_t espaco = params.find(' ', j);
            valor = params.substr(j, espaco == std::string::npos ? std::string::npos : espaco - j);
            j = espaco == std::string::npos ? params.size() : espaco;
        }
        // Stored again as "name=value", the form Parametro searches, now without quotes or
        // escapes.
        pedido.Campos.push_back(nome + "=" + valor);
        if (j < params.size() && params[j] != ' ') return false;
        // Steps over the blank. After the last value this goes past the end, which stops the loop.
        i = j + 1;
    }
    return true;
}

std::string CodecFiscNET::Rejeita(std::string_view quadro) {
    int cont = 0;
    // Tries to save the counter so that the host can match the refusal with its frame; text that
    // is not a number gives 0. The size test keeps substr from starting past the end of an empty
    // frame.
    if (quadro.size() > 1) cont = StrToIntDef(std::string(quadro.substr(1, quadro.find(';') - 1)), 0);
    return Resposta(cont, 2000, "NomeErro=\"ErroProtSintaxe\" Circunstancia=\"Quadro inválido\"");
}

std::string CodecFiscNET::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer&) {
    if (resultado.Ok) return Resposta(pedido.Sequencia, 0, resultado.Dados);
    const size_t espaco = resultado.Erro.find(' ');
    // "2002 ErroProtParametro" gives code 2002 and that name. Without a blank the whole text is
    // read as the code and the name stays empty; a code that is not a number becomes 9000.
    const int codigo = StrToIntDef(resultado.Erro.substr(0, espaco), 9000);
    const std::string nome = espaco == std::string::npos ? std::string() : resultado.Erro.substr(espaco + 1);
    return Resposta(pedido.Sequencia, codigo,
                    ValorTexto("NomeErro", nome) + " " + ValorTexto("Circunstancia", ToCodePage(resultado.Mensagem, "CP850")));
}

}  // namespace vantre::test
