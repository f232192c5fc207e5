/*
 * Filters, splits, joins and formats text for the rest of the program, working on bytes and
 * keeping no state between calls. SomenteNumeros also serves AplicaMascara when the mask is empty.
 * Splitting and joining both end in Trim, so blanks and control characters at the edges of their
 * results are lost.
 */
#include "base/TextUtils.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"

namespace vantre {

bool TextoVazio(std::string_view texto) { return Trim(texto).empty(); }

std::string SomenteNumeros(std::string_view texto) {
    std::string out;
    for (char c : texto)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

std::string ApenasDigitos(std::string_view texto) { return SomenteNumeros(texto); }

std::string RemoveCaractere(std::string_view caractere, std::string_view texto) {
    if (caractere.empty()) return std::string(texto);
    return StringReplaceAll(std::string(texto), caractere, "");
}

std::vector<std::string> SeparaTexto(std::string_view texto, std::string_view separador) {
    std::vector<std::string> pecas;
    if (separador.empty()) {
        // With no separator to look for, the whole trimmed text is the one piece; a blank text
        // gives an empty list.
        std::string t = Trim(texto);
        if (!t.empty()) pecas.push_back(std::move(t));
        return pecas;
    }
    size_t start = 0;
    while (true) {
        const size_t pos = texto.find(separador, start);
        std::string piece = Trim(texto.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        // Pieces are tested after trimming, so "a; ;b" split at ";" gives only "a" and "b", and a
        // piece's index does not tell its place in the text.
        if (!piece.empty()) pecas.push_back(std::move(piece));
        if (pos == std::string_view::npos) break;
        start = pos + separador.size();
    }
    return pecas;
}

std::string ListaParaTexto(const std::vector<std::string>& lista, bool quebraLinha, std::string_view separador) {
    const std::string_view sep = quebraLinha ? std::string_view("\r\n") : separador;
    std::string out;
    for (size_t i = 0; i < lista.size(); ++i) {
        if (i) out += sep;
        out += lista[i];
    }
    // The trim takes line breaks too, so empty items at either end disappear with them: {"", "a",
    // ""} joined by CR LF gives "a".
    return Trim(out);
}

std::string LinhasComCRLF(std::string_view texto) {
    std::string r;
    r.reserve(texto.size() + texto.size() / 40 + 2);
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find_first_of("\r\n", inicio);
        if (fim == std::string_view::npos) fim = texto.size();
        r.append(texto, inicio, fim - inicio);
        r += "\r\n";
        inicio = fim + 1;
        // Takes CR LF as one line end; without this step the LF would count as a further, empty
        // line. At the end of the text `fim` is the size, and the test on it keeps texto[fim] in
        // range.
        if (fim < texto.size() && texto[fim] == '\r' && inicio < texto.size() && texto[inicio] == '\n') ++inicio;
    }
    return r;
}

std::string ArrayIntParaTexto(const std::vector<int>& valores, std::string_view separador) {
    std::string out;
    for (size_t i = 0; i < valores.size(); ++i) {
        if (i) out += separador;
        out += std::to_string(valores[i]);
    }
    return Trim(out);
}

std::string TextoComCodigos(std::string_view texto) {
    std::string out;
    for (const char ch : texto) {
        // Through unsigned char the byte 0xE7 is written "#231"; a signed char would give a
        // negative number.
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool legivel = c == ' ' || c == '!' || (c >= '#' && c <= '&') || (c >= '(' && c <= '_') ||
                             (c >= 'a' && c <= '~');
        if (legivel) {
            out += ch;
        } else {
            out += '#';
            out += std::to_string(c);
        }
        out += ' ';
    }
    return out;
}

bool ValidaNumero(std::string_view texto) {
    double v;
    return TryStrToFloat(texto, v);
}

std::string TextoHexadecimal(std::string_view bytes, bool minusculas) {
    const char* d = minusculas ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The unsigned type keeps both indexes within 0 to 15; the high half goes first, so 0x1B gives
    // "1B".
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

std::string SegundosParaTempo(int segundos) { return Format("%.2d:%.2d", {segundos / 60, segundos % 60}); }

int HoraParaMinutos(std::string_view texto) {
    const std::string_view horas = texto.substr(0, 2);
    // The size test is needed because substr(3) throws std::out_of_range on a text shorter than
    // three characters; the minutes are then empty and left to StrToInt.
    const std::string_view minutos = texto.size() > 3 ? texto.substr(3, 2) : std::string_view();
    // "09:30" gives 9 * 60 + 30 = 570.
    return StrToInt(horas) * 60 + StrToInt(minutos);
}

bool InteiroNoArray(int valor, const std::vector<int>& lista) {
    return std::find(lista.begin(), lista.end(), valor) != lista.end();
}

bool InteiroNaLista(int valor, std::initializer_list<int> lista) {
    return std::find(lista.begin(), lista.end(), valor) != lista.end();
}

VariantArray ArrayVariant(std::initializer_list<Variant> valores) { return VariantArray(valores); }

std::string AplicaMascara(std::string_view mascara, std::string_view texto) {
    if (mascara.empty()) return SomenteNumeros(texto);
    // With an "A" place the letters count too, in capitals; otherwise only the digits.
    std::string fonte;
    // Decided once for the whole mask, so letters can also reach a "9" place, where the loop below
    // passes over them: ("99-AA", "1b2c3") gives "12-C3", without the B.
    const bool letras = mascara.find('A') != std::string_view::npos;
    for (char c : texto) {
        if (c >= '0' && c <= '9')
            fonte += c;
        else if (letras && c >= 'a' && c <= 'z')
            fonte += char(c - 'a' + 'A');
        else if (letras && c >= 'A' && c <= 'Z')
            fonte += c;
    }
    std::string out;
    size_t next = 0;
    for (const char m : mascara) {
        if (m == '9')
            while (next < fonte.size() && (fonte[next] < '0' || fonte[next] > '9')) ++next;  // no letter here
        // Tested before fixed mask characters as well, so no separator trails the last character:
        // ("99999-999", "12345") gives "12345", not "12345-".
        if (next >= fonte.size()) break;
        if (m == '9' || m == 'A')
            out += fonte[next++];
        else
            out += m;
    }
    return out;
}

}  // namespace vantre
