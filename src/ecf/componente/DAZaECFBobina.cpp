/*
 * Turns receipt data into lines for a paper roll, as HTML or as fixed-width text, and hands each
 * rendered piece to a delivery callback. Params holds INI lines, and IniciaDocumento loads them
 * into Formato, so it has to run before the other writing methods for those settings to apply. The
 * writers compose small HTML fragments that AdicionaTexto passes through Renderiza; in text mode
 * the tags become rules, centring and column spacing. Itens, SubTotalPagto and TotalPago are
 * shared with the caller, who adds up the two amounts, while the code here prints and resets them.
 */
#include "ecf/componente/DAZaECFBobina.h"

#include <algorithm>
#include <utility>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFColunas.h"
#include "ecf/DAZaECFErros.h"

namespace vantre {

namespace {

constexpr const char* kCRLFBobina = "\r\n";

// The position of `padrao` (lower case) in `texto` from `inicio`, letter case aside.
size_t AchaSemCaixaBobina(const std::string& texto, std::string_view padrao, size_t inicio = 0) {
    return LowerCase(texto).find(padrao, inicio);
}

// Searches a lower-cased copy but copies from the original, so it relies on LowerCase leaving each
// byte at its position. The pattern must be lower case and not empty: an empty one would match
// without moving forward and the loop would not end.
std::string TrocaSemCaixaBobina(const std::string& texto, std::string_view de, std::string_view para) {
    const std::string minusculo = LowerCase(texto);
    std::string r;
    size_t inicio = 0;
    for (size_t p; (p = minusculo.find(de, inicio)) != std::string::npos; inicio = p + de.size()) {
        r.append(texto, inicio, p - inicio);
        r.append(para);
    }
    r.append(texto, inicio, std::string::npos);
    return r;
}

// Every tag dropped: a "<" opens a tag only when a ">" follows it somewhere; it ends there.
std::string SemTagsBobina(const std::string& texto) {
    std::string r;
    size_t i = 0;
    while (i < texto.size()) {
        if (texto[i] == '<') {
            const size_t fim = texto.find('>', i + 1);
            if (fim != std::string::npos) {
                i = fim + 1;
                continue;
            }
        }
        r += texto[i++];
    }
    return r;
}

std::string BrancosBobina(size_t n) { return std::string(n, ' '); }

// A table row spread over the width: cut to it, trimmed, and each "|" a run of blanks so that the
// line is exactly the width, the runs differing by at most one, the longer ones at the end.
std::string EspalhaBobina(const std::string& linha, int largura) {
    // Cutting before counting keeps the length within the width, so the unsigned subtraction that
    // yields brancos cannot wrap around.
    const std::string t = Trim(Utf8Left(linha, size_t(largura)));
    const size_t separadores = size_t(std::count(t.begin(), t.end(), '|'));
    const size_t tamanho = Utf8Length(t);
    if (separadores == 0) return PadDireita(t, largura);
    // Separators take no room themselves. For "AB|C|D" at width 11 there are 4 letters and 7
    // blanks to share between 2 separators: base 3 with 1 left over, so the first run is 3 and the
    // second 4.
    const size_t brancos = size_t(largura) - (tamanho - separadores);
    const size_t base = brancos / separadores, maiores = brancos % separadores;
    std::string r;
    size_t n = 0;
    // Walking bytes is enough here, because in UTF-8 the byte of "|" does not occur inside a
    // longer character.
    for (char c : t) {
        if (c != '|') {
            r += c;
            continue;
        }
        r += BrancosBobina(base + (n >= separadores - maiores ? 1 : 0));
        ++n;
    }
    return r;
}

// The left margin is half the free space rounded down and the right side takes the rest: 5
// characters at width 10 get 2 blanks before and 3 after. A line longer than the width is returned
// uncut.
std::string CentradaBobina(const std::string& linha, int largura) {
    const int tamanho = int(Utf8Length(linha));
    std::string r = BrancosBobina(size_t(std::max(0, (largura - tamanho) / 2))) + linha;
    const int total = int(Utf8Length(r));
    if (total < largura) r += BrancosBobina(size_t(largura - total));
    return r;
}

// The lines of a text whose breaks are CR LF (a lone CR also ends a line); a final break opens
// no empty line.
std::vector<std::string> LinhasDoTextoBobina(const std::string& texto) {
    std::vector<std::string> linhas;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find('\r', inicio);
        if (fim == std::string::npos) {
            linhas.push_back(texto.substr(inicio));
            break;
        }
        linhas.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 1;
        // Swallows the LF of a CR LF pair; without this it would start the next line. Two pairs in
        // a row therefore give one empty line between the texts.
        if (inicio < texto.size() && texto[inicio] == '\n') ++inicio;
    }
    return linhas;
}

// Adds a break tag unless the line already ends in a closing that breaks by itself. The last nine
// characters, or the whole of a shorter line, are looked up in the run-together list, so a row
// ending in the table closing matches across the joint with the tag before it.
std::string LinhaHTMLBobina(std::string l) {
    static constexpr std::string_view fechamentos = "</center></left></right></table><br><hr>";
    const std::string fim = LowerCase(l.size() > 9 ? l.substr(l.size() - 9) : l);
    if (fim.empty() || fechamentos.find(fim) == std::string_view::npos) l += "<br>";
    // HTML collapses runs of blanks, which would ruin the column layout, so pairs become
    // non-breaking. A single leading blank is not part of a pair and is handled on its own next.
    l = StringReplaceAll(std::move(l), "  ", "&nbsp;&nbsp;");
    if (!l.empty() && l[0] == ' ') l = "&nbsp;" + l.substr(1);
    return l;
}

// Converts one marked-up line to plain text ending in CR LF. What the tags ask for is noted before
// they are dropped, and the width is measured after, so that tags take no columns. A table row
// wins over centring when a line has both.
std::string LinhaTextoBobina(std::string l, int largura) {
    if (LowerCase(Trim(l)) == "<hr>") return std::string(size_t(std::max(largura, 0)), '-') + kCRLFBobina;
    l = TrocaSemCaixaBobina(l, "<br>", kCRLFBobina);
    const bool tabela = AchaSemCaixaBobina(l, "<tr>") != std::string::npos;
    const bool centro = AchaSemCaixaBobina(l, "<center>") != std::string::npos;
    if (tabela) {
        // The end of each cell becomes a separator, and the last one is erased because no cell
        // follows it. A two-cell row is left with one "|" that EspalhaBobina widens: "TOTAL  R$"
        // and "5,00" at 48 columns get 35 blanks between them.
        l = TrocaSemCaixaBobina(l, "</td>", "|");
        const size_t ultimo = l.rfind('|');
        if (ultimo != std::string::npos) l.erase(ultimo, 1);
    }
    l = SemTagsBobina(l);
    if (tabela)
        l = EspalhaBobina(l, largura);
    else if (centro)
        l = CentradaBobina(l, largura);
    return l + kCRLFBobina;
}

// Digits after the decimal point are the digit count less Point: 1.234 has four digits and Point
// 1, leaving three, so the answer is true.
bool MaisDeDuasCasasBobina(double v) {
    const DecimalNumber d = DecimalNumber::FromDouble(v);
    return int(d.Digits.size()) - d.Point > 2;
}

// The mask filled with the values: every position of a letter takes the value's next character
// from the left, or, for the right-aligned letters, from its end walking the positions from the
// right; a blank when the value runs out. `DoValor` marks the characters that came from a value.
struct MascaraPreenchida {
    std::vector<char32_t> Caracteres;
    std::vector<bool> DoValor;
};

MascaraPreenchida PreencheMascaraBobina(const std::string& mascara,
                           std::initializer_list<std::pair<char, const std::string*>> valores) {
    MascaraPreenchida p;
    p.Caracteres = Utf8ToCodePoints(mascara);
    p.DoValor.assign(p.Caracteres.size(), false);
    // Letters are looked up in this untouched copy. Otherwise a "D" or "T" brought in by one value
    // would be taken for a mask position by a later one.
    const std::vector<char32_t> original = p.Caracteres;
    for (const auto& [letra, valor] : valores) {
        const std::vector<char32_t> v = Utf8ToCodePoints(*valor);
        // Alignment also decides what is lost when a value is longer than its positions:
        // left-aligned letters drop its end, right-aligned ones its beginning, so four Q positions
        // given "12345" show "2345".
        const bool aDireita = letra == 'Q' || letra == 'T';
        size_t k = 0;
        for (size_t n = 0; n < original.size(); ++n) {
            const size_t i = aDireita ? original.size() - 1 - n : n;
            if (original[i] != char32_t(letra)) continue;
            char32_t c = U' ';
            if (k < v.size()) c = aDireita ? v[v.size() - 1 - k] : v[k];
            ++k;
            p.Caracteres[i] = c;
            // Padding blanks are marked too; EscreveItem uses the mark to tell value characters,
            // which need escaping, from the mask's own.
            p.DoValor[i] = true;
        }
    }
    return p;
}

}  // namespace

// Works in a single pass over the input, so the ampersands it writes are not escaped a second
// time.
std::string EscapaHTML(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            default: r += c;
        }
    }
    return r;
}

// Params starts with the defaults, and the caller may change it before IniciaDocumento; its lines
// reach Formato when LeParams runs.
TDAZaECFBobina::TDAZaECFBobina(TValorECF ValorECF, TEntrega Entrega, int& Itens, double& SubTotalPagto,
                               double& TotalPago)
    : Params(ParamsPadrao()),
      Itens(Itens),
      SubTotalPagto(SubTotalPagto),
      TotalPago(TotalPago),
      valorECF_(std::move(ValorECF)),
      entrega_(std::move(Entrega)) {}

// The font and item mask come from a default-built TDAZaECFMemoFormato, so both sources of
// defaults agree. LIN keys must be numbered without gaps from 000, since LeParams stops at the
// first missing number.
std::vector<std::string> TDAZaECFBobina::ParamsPadrao() {
    const TDAZaECFMemoFormato f;
    return {
        "[Formato]",
        "Colunas=48",
        "HTML=1",
        "HTML_Title_Size=2",
        "HTML_Font=" + f.HTMLFont,
        "",
        "[Cabecalho]",
        "LIN000=<center><b>Nome da Empresa</b></center>",
        "LIN001=<center>Nome da Rua , 1234  -  Bairro</center>",
        "LIN002=<center>Cidade  -  UF  -  99999-999</center>",
        "LIN003=<center>CNPJ: 01.234.567/0001-22    IE: 012.345.678.90</center>",
        "LIN004=<table width=100%><tr><td align=left><code>Data</code> <code>Hora</code></td><td align=right>COO: "
        "<b><code>NumCupom</code></b></td></tr></table>",
        "LIN005=<hr>",
        "",
        "[Cabecalho_Item]",
        "LIN000=ITEM   CODIGO      DESCRICAO",
        "LIN001=QTD         x UNITARIO       Aliq     VALOR (R$)",
        "LIN002=<hr>",
        "MascaraItem=" + f.MascItens,
        "",
        "[Rodape]",
        "LIN000=<hr>",
        "LIN001=<table width=100%><tr><td align=left><code>Data</code> <code>Hora</code></td><td "
        "align=right>Projeto DAZa: <b><code>DAZA</code></b></td></tr></table>",
        "LIN002=<center>Obrigado Volte Sempre</center>",
        "LIN003=<hr>",
    };
}

namespace {

constexpr int kMaximoColunasBobina = 1000;

// A missing key yields `atual`; a width outside 1 to kMaximoColunasBobina throws instead of being
// adjusted.
int ColunasDosParams(const TMemIniFile& ini, int atual) {
    const int colunas = ini.ReadInteger("Formato", "Colunas", atual);
    if (colunas < 1 || colunas > kMaximoColunasBobina)
        throw EDAZaECFErro("Parâmetros da bobina: Colunas=" + IntToStr(colunas) + " inválido (de 1 a " +
                           IntToStr(kMaximoColunasBobina) + ")");
    return colunas;
}

}  // namespace

// Checks candidate lines without changing Formato: the argument hides the member of the same name
// and is parsed into a local INI. Colunas is the one setting tested, with EDAZaECFErro raised when
// it is out of range.
void TDAZaECFBobina::ConfereParams(const std::vector<std::string>& Params) {
    TMemIniFile ini;
    ini.SetStrings(Params);
    ColunasDosParams(ini, TDAZaECFMemoFormato().Colunas);
}

void TDAZaECFBobina::LeParams() {
    TMemIniFile ini;
    ini.SetStrings(Params);
    // Read first, so that a bad width throws before any field of Formato has changed. For this and
    // the other single settings, a missing key keeps the current value.
    Formato.Colunas = ColunasDosParams(ini, Formato.Colunas);
    Formato.HTML = ini.ReadBool("Formato", "HTML", Formato.HTML);
    Formato.HTMLTitleSise = ini.ReadInteger("Formato", "HTML_Title_Size", Formato.HTMLTitleSise);
    Formato.HTMLFont = ini.ReadString("Formato", "HTML_Font", Formato.HTMLFont);
    Formato.MascItens = ini.ReadString("Cabecalho_Item", "MascaraItem", Formato.MascItens);
    // Joins LIN000, LIN001 and so on until a key is missing, which the "*FIM*" default signals; a
    // line read as empty is kept as a blank line. Unlike the single settings, a section without
    // LIN000 clears its text.
    auto linhas = [&](const char* secao) {
        std::string texto;
        for (int i = 0;; ++i) {
            const std::string l = ini.ReadString(secao, Format("LIN%3.3d", {i}), "*FIM*");
            if (l == "*FIM*") break;
            texto += l + kCRLFBobina;
        }
        return texto;
    };
    Formato.Cabecalho = linhas("Cabecalho");
    Formato.CabItens = linhas("Cabecalho_Item");
    Formato.Rodape = linhas("Rodape");
}

// Expects the name in lower case, as Renderiza passes it. The name "numcoo" is asked for as
// "numcupom", device values are empty when there is no callback, and an unknown name is returned
// as its own text.
std::string TDAZaECFBobina::ValorCodigo(const std::string& nome) const {
    if (nome == "data") return FormatDateTime("dd/mm/yyyy", Now());
    if (nome == "hora") return FormatDateTime("hh:nn:ss", Now());
    if (nome == "daza") return "0.9.0a";
    if (nome == "numcupom" || nome == "numcoo" || nome == "numserie" || nome == "numseriemfd" || nome == "numecf")
        return valorECF_ ? valorECF_(nome == "numcoo" ? "numcupom" : nome) : std::string();
    return nome;
}

std::string TDAZaECFBobina::Renderiza(const std::string& entrada) const {
    if (entrada.empty()) return {};
    // Two steps bring mixed breaks to CR LF. Replacing LF directly would turn an existing CR LF
    // into CR CR LF, which LinhasDoTextoBobina reads as an extra empty line.
    std::string t = StringReplaceAll(StringReplaceAll(entrada, "\r\n", "\n"), "\n", kCRLFBobina);

    // Code tags, left to right: a value that holds a tag is not read again.
    static constexpr std::string_view abre = "<code>", fecha = "</code>";
    for (size_t inicio = 0;;) {
        // Lower-cased again on each turn because the replacement shifts the positions in t. An
        // opening tag without its closing ends the search and stays in the text.
        const std::string minusculo = LowerCase(t);
        const size_t a = minusculo.find(abre, inicio);
        if (a == std::string::npos) break;
        const size_t f = minusculo.find(fecha, a + abre.size());
        if (f == std::string::npos) break;
        const std::string valor = ValorCodigo(minusculo.substr(a + abre.size(), f - a - abre.size()));
        t.replace(a, f + fecha.size() - a, valor);
        inicio = a + valor.size();
    }

    std::string r;
    for (std::string& l : LinhasDoTextoBobina(t)) r += Formato.HTML ? LinhaHTMLBobina(std::move(l)) : LinhaTextoBobina(std::move(l), Formato.Colunas);
    if (!Formato.HTML) {
        // Each text line ends in CR LF, so the last break is removed and the callback receives a
        // piece without a final one.
        if (r.size() >= 2 && r.compare(r.size() - 2, 2, kCRLFBobina) == 0) r.resize(r.size() - 2);
    } else if (!Formato.HTMLFont.empty()) {
        r = Formato.HTMLFont + r + "</font>";
    }
    return r;
}

// Empty text delivers nothing at all, which is how an empty header section leaves no trace.
void TDAZaECFBobina::AdicionaTexto(const std::string& Texto) {
    if (Texto.empty()) return;
    if (entrega_) entrega_(Renderiza(Texto));
}

std::string TDAZaECFBobina::Texto(const std::string& Valor) const { return Formato.HTML ? EscapaHTML(Valor) : Valor; }

// Wraps to the current column count and drops the lines beyond MaxLinhas; zero or less means no
// limit. Breaks go between lines, with none after the last.
std::string TDAZaECFBobina::Quebra(const std::string& Texto, int MaxLinhas) const {
    std::vector<std::string> linhas = CortaLinhas(Texto, Formato.Colunas);
    if (MaxLinhas > 0 && int(linhas.size()) > MaxLinhas) linhas.resize(size_t(MaxLinhas));
    std::string r;
    for (size_t i = 0; i < linhas.size(); ++i) r += (i ? kCRLFBobina : "") + linhas[i];
    return r;
}

// LeParams comes first because the header text and the way it is rendered both come from Formato.
// If it throws, nothing is delivered and the counters keep their values.
void TDAZaECFBobina::IniciaDocumento() {
    LeParams();
    AdicionaTexto(Formato.Cabecalho);
    Itens = 0;
    SubTotalPagto = 0;
    TotalPago = 0;
}

// Texto is taken as markup, not escaped, since callers pass rows built by Linha. In text mode such
// a row is spread over the width, and a title without a table is centred.
void TDAZaECFBobina::EscreveTitulo(const std::string& Texto) {
    const std::string n = IntToStr(Formato.HTMLTitleSise);
    AdicionaTexto("<h" + n + "><center>" + Texto + "</center></h" + n + ">");
}

std::string TDAZaECFBobina::Linha(const std::string& Esquerda, const std::string& Direita) {
    return "<table width=100%><tr><td align=left>" + Esquerda + "</td><td align=right>" + Direita +
           "</td></tr></table>";
}

// Returns the markup without delivering it. The doubled breaks leave an empty line after each of
// the two rows.
std::string TDAZaECFBobina::TextoCancelado(const std::string& Rotulo, const std::string& COO, double Valor) {
    return Linha(Rotulo, "<b>" + COO + "</b>") + kCRLFBobina + kCRLFBobina +
           Linha("Valor da Operacao  R$:", "<b>" + FormatFloat("#,###,##0.00", Valor) + "</b>") + kCRLFBobina + kCRLFBobina;
}

// DescontoAcrescimo is signed, positive for a surcharge, and SubTotalPagto must already include
// it. With SubTotalPagto 90 and -10 the lines show 100, -10 and a total of 90.
void TDAZaECFBobina::EscreveSubtotal(double DescontoAcrescimo) {
    if (DescontoAcrescimo != 0) {
        const std::string rotulo = DescontoAcrescimo > 0 ? "Acrescimo" : "Desconto ";
        AdicionaTexto(Linha("<b>SUBTOTAL   R$</b>", FormatFloat("#,###,##0.00", SubTotalPagto - DescontoAcrescimo)));
        AdicionaTexto(Linha("<b>" + rotulo + "  R$</b>", FormatFloat("#,###,##0.00", DescontoAcrescimo)));
    }
    EscreveTitulo(Linha("TOTAL  R$", FormatFloat("#,###,##0.00", SubTotalPagto)));
    // From here on the same counter numbers payments, so EscrevePagamento must start from zero to
    // know when a second one arrives.
    Itens = 0;
}

// TotalPago must already include Valor, as it is not added here. For a total of 50 paid by two
// payments of 30, the first stops with 20 still due; the second prints the sum of 60 and change of
// 10.
void TDAZaECFBobina::EscrevePagamento(const std::string& Descricao, const std::string& Observacao, double Valor) {
    ++Itens;
    AdicionaTexto(Linha("<b>" + Descricao + "</b>", FormatFloat("#,###,##0.00", Valor)));
    // Wrapping comes before escaping, so an escaped character counts as one column and is not
    // split between lines.
    AdicionaTexto(Texto(Quebra(Observacao, 2)) + kCRLFBobina);  // an empty one is an empty line
    if (SubTotalPagto > TotalPago) return;
    if (Itens > 1) AdicionaTexto(Linha("<b>S O M A  R$</b>", FormatFloat("#,###,##0.00", TotalPago)));
    if (SubTotalPagto < TotalPago)
        EscreveTitulo(Linha("TROCO  R$", FormatFloat("#,###,##0.00", RoundHalfEven(TotalPago - SubTotalPagto, 2))));
}

// Prints one item and, if it has one, its discount or surcharge line. Itens advances, but
// SubTotalPagto is left to the caller.
void TDAZaECFBobina::EscreveItem(const TDAZaECFEcoMemo& item, bool Arredonda) {
    ++Itens;
    const double q = item.Qtd, v = item.ValorUnitario;
    const std::string numero = Format("%3.3d", {Itens});
    // A whole quantity is shown without decimals and any other with three. The cast requires a
    // quantity that fits in 64 bits.
    const std::string qtd = q == double(int64_t(q)) ? IntToStr(int64_t(q)) : FormatFloat("###0.000", q);
    const std::string unitario = MaisDeDuasCasasBobina(v) ? FormatFloat("##,##0.000", v) : FormatFloat("###,##0.00", v);
    // Arredonda picks between rounding and cutting at the cent: 0.777 at a price of 1.00 gives
    // 0.78 or 0.77.
    double total = Arredonda ? RoundABNT(q * v, 2) : Truncate(q * v, 2);
    const std::string textoTotal = FormatFloat("###,##0.00", total);

    const MascaraPreenchida p = PreencheMascaraBobina(Formato.MascItens, {{'I', &numero},
                                                            {'C', &item.Codigo},
                                                            {'D', &item.Descricao},
                                                            {'Q', &qtd},
                                                            {'U', &item.Unidade},
                                                            {'V', &unitario},
                                                            {'A', &item.AliquotaICMS},
                                                            {'T', &textoTotal}});
    // At least 1, because a step of zero would keep the loop below from advancing.
    const size_t largura = size_t(std::max(Formato.Colunas, 1));
    std::string pedacos;
    for (size_t inicio = 0; inicio < p.Caracteres.size(); inicio += largura) {
        const size_t fim = std::min(p.Caracteres.size(), inicio + largura);
        for (size_t i = inicio; i < fim; ++i) {
            const std::string c = CodePointToUtf8(p.Caracteres[i]);
            // Escaping happens per character after the line has been cut, so entities do not upset
            // the column count. Characters of the mask itself pass through as markup.
            pedacos += p.DoValor[i] ? Texto(c) : c;
        }
        pedacos += kCRLFBobina;
    }
    AdicionaTexto(pedacos);

    if (item.ValorDescontoAcrescimo <= 0) return;
    double percentual, valor;
    const double d = item.ValorDescontoAcrescimo;
    // With "$" the amount is given and the percentage derived, guarding against a zero total: 5
    // off 50 gives -10 percent and -5. Otherwise the percentage is given and the amount derived.
    // Both start out negative, as for a discount.
    if (item.TipoDescontoAcrescimo == "$") {
        percentual = -RoundHalfEven(total == 0 ? 0 : d / total * 100, 2);
        valor = -d;
    } else {
        percentual = -d;
        // The total times the percentage is already in cents, so truncating it to a whole number
        // cuts at the cent: 5 percent of 9.99 is 49.95 cents, giving 0.49, where rounding gives
        // 0.50.
        valor = Arredonda ? -RoundHalfEven(total * d / 100, 2) : -(Truncate(total * d, 0) / 100);
    }
    std::string rotulo = "DESCONTO";
    // Anything other than "D" counts as a surcharge, which flips both signs so that the amount is
    // added to the total.
    if (item.DescontoAcrescimo != "D") {
        valor = -valor;
        percentual = -percentual;
        rotulo = "ACRESCIMO";
    }
    total = RoundHalfEven(total + valor, 2);
    AdicionaTexto("<table width=100%><tr><td align=left>" + rotulo + " " + FormatFloat("#0.00", percentual) +
                  "%</td><td align=center>" + FormatFloat("##,##0.00", valor) + "</td><td align=right>" +
                  FormatFloat("###,##0.00", total) + "</td></tr></table>");
}

}  // namespace vantre
