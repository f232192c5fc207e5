/*
 * Gives the printer drivers their shared conversions: numbers and text into fixed-width fields,
 * reply fields back into numbers, checksums, line fitting and the loading of library functions. An
 * amount is first turned into whole units by UnidadesNoLimite, which refuses what the field cannot
 * hold, and only then written as digits by CampoNumerico. Refusals are thrown as
 * EDAZaECFCMDInvalido, with the field's name and a readable amount. Reading is lenient instead,
 * and turns a field that is no number into zero.
 */
#include "ecf/DAZaECFKit.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "devices/DAZaPosPrinterHook.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFErros.h"

namespace vantre {

// Pads with zeros after the sign: -5 in four digits is "-005". A number too long keeps its
// leftmost characters, 123456 in four becoming "1234", so the range must be checked beforehand, as
// CampoValor and CampoUnidades do.
std::string CampoNumerico(int64_t valor, int digitos) {
    if (digitos <= 0) return {};
    const bool negativo = valor < 0;
    // Negating as unsigned also gives the magnitude of the lowest int64, whose signed negation
    // would overflow.
    std::string d = std::to_string(negativo ? uint64_t(0) - uint64_t(valor) : uint64_t(valor));
    const size_t largura = size_t(digitos) - (negativo ? 1 : 0);
    if (d.size() < largura) d.insert(0, largura - d.size(), '0');
    if (negativo) d.insert(0, 1, '-');
    return d.substr(0, size_t(digitos));
}

// The width counts bytes, not characters; longer text loses its end.
std::string CampoTexto(std::string_view texto, int largura) {
    if (largura <= 0) return {};
    std::string t(texto.substr(0, size_t(largura)));
    t.resize(size_t(largura), ' ');
    return t;
}

namespace {

constexpr int kDigitosInteiro = 18;  // what an int64 holds of every decimal number

// The exponent is held between 0 and 18, so the product fits an int64.
int64_t Potencia10(int n) {
    int64_t p = 1;
    for (int i = 0; i < std::clamp(n, 0, kDigitosInteiro); ++i) p *= 10;
    return p;
}

// The amount of `unidades` 10^-casas units as a person reads it: "-1.000.000,00".
std::string TextoUnidades(int64_t unidades, int casas) {
    const bool negativo = unidades < 0;
    std::string d = std::to_string(negativo ? uint64_t(0) - uint64_t(unidades) : uint64_t(unidades));
    const size_t c = size_t(std::max(casas, 0));
    // Guarantees a digit before the decimal separator: 5 units with two places become "005", read
    // as "0,05".
    if (d.size() <= c) d.insert(0, c + 1 - d.size(), '0');
    std::string inteiro = d.substr(0, d.size() - c), r;
    for (size_t i = 0; i < inteiro.size(); ++i) {
        if (i > 0 && (inteiro.size() - i) % 3 == 0) r += ThousandSeparator;
        r += inteiro[i];
    }
    if (c > 0) r += DecimalSeparator + d.substr(d.size() - c);
    return (negativo ? "-" : "") + r;
}

[[noreturn]] void RecusaNaoNumero(std::string_view campo, double valor) {
    throw EDAZaECFCMDInvalido(std::string(campo) + ": valor inválido (" + FloatToStr(valor) + ")");
}

[[noreturn]] void RecusaNegativo(std::string_view campo, const std::string& texto) {
    throw EDAZaECFCMDInvalido(std::string(campo) + ": " + texto + " não pode ser negativo");
}

[[noreturn]] void RecusaLimite(std::string_view campo, const std::string& texto, int64_t limite, int casas) {
    throw EDAZaECFCMDInvalido(std::string(campo) + ": " + texto + " excede o limite da impressora (" +
                              TextoUnidades(limite, casas) + ")");
}

// The units of a value within `maximo` units above 0 and `minimo` (<= 0) below it.
int64_t UnidadesNoLimite(double valor, int casas, int64_t maximo, int64_t minimo, std::string_view campo,
                         bool comSinal) {
    // NaN and infinity are refused first, because they have no integer conversion.
    if (!std::isfinite(valor)) RecusaNaoNumero(campo, valor);
    // Rounding comes before the sign test, so -0.001 with two places passes as zero even in an
    // unsigned field.
    const double escalado = RoundHalfEven(valor, casas) * std::pow(10.0, casas);
    if (escalado < 0 && !comSinal) {
        RecusaNegativo(campo, std::fabs(escalado) < 1e18 ? TextoUnidades(std::llround(escalado), casas)
                                                         : FloatToStr(valor));
    }
    // Far beyond every field: no integer conversion is tried.
    if (!(std::fabs(escalado) < 1e18)) RecusaLimite(campo, FloatToStr(valor), escalado < 0 ? minimo : maximo, casas);
    // The magnitude is below 1e18 here, so the conversion cannot overflow.
    const int64_t unidades = std::llround(escalado);
    if (unidades > maximo || unidades < minimo)
        RecusaLimite(campo, TextoUnidades(unidades, casas), unidades < 0 ? minimo : maximo, casas);
    return unidades;
}

// The largest magnitude of a field of `digitos` digits: all of them above 0, one less below it.
int64_t MaximoDoCampo(int digitos) { return Potencia10(digitos) - 1; }
// The sign takes one position: four digits reach down to -999.
int64_t MinimoDoCampo(int digitos, bool comSinal) { return comSinal ? -(Potencia10(digitos - 1) - 1) : 0; }

}  // namespace

int64_t ValorInteiro(double valor, int casas, std::string_view campo) {
    const int64_t limite = MaximoDoCampo(kDigitosInteiro);
    return UnidadesNoLimite(valor, casas, limite, -limite, campo, true);
}

int64_t ValorInteiroAte(double valor, int casas, int64_t maximo, std::string_view campo, bool comSinal) {
    return UnidadesNoLimite(valor, casas, maximo, comSinal ? -maximo : 0, campo, comSinal);
}

// 12.5 with two places in six digits becomes "001250". The limits come from the field's own width,
// so CampoNumerico never has to cut.
std::string CampoValor(double valor, int casas, int digitos, std::string_view campo, bool comSinal) {
    return CampoNumerico(
        UnidadesNoLimite(valor, casas, MaximoDoCampo(digitos), MinimoDoCampo(digitos, comSinal), campo, comSinal),
        digitos);
}

std::string CampoUnidades(int64_t unidades, int casas, int digitos, std::string_view campo, bool comSinal) {
    if (unidades < 0 && !comSinal) RecusaNegativo(campo, TextoUnidades(unidades, casas));
    const int64_t maximo = MaximoDoCampo(digitos), minimo = MinimoDoCampo(digitos, comSinal);
    if (unidades > maximo || unidades < minimo)
        RecusaLimite(campo, TextoUnidades(unidades, casas), unidades < 0 ? minimo : maximo, casas);
    return CampoNumerico(unidades, digitos);
}

double ValorConferido(double valor, std::string_view campo, bool comSinal) {
    if (!std::isfinite(valor)) RecusaNaoNumero(campo, valor);
    // A negative that rounds to zero at four places is accepted, and returned unrounded.
    if (valor < 0 && RoundHalfEven(valor, 4) < 0 && !comSinal) RecusaNegativo(campo, FloatToStr(valor));
    return valor;
}

int64_t LeCampoInteiro(std::string_view campo) {
    int64_t v = 0;
    // An unreadable field gives 0, which the caller cannot tell from a real zero.
    return TryStrToInt64(Trim(campo), v) ? v : 0;
}

double LeCampoValor(std::string_view campo, int casas, int decimais) {
    // "0001250" with two places reads as 12.50.
    return RoundHalfEven(double(LeCampoInteiro(campo)) / std::pow(10.0, casas), decimais);
}

// Positions count from 1 and both ends are included: 2 to 3 of "ABCDE" is "BC". An end beyond the
// text stops at its last byte.
std::string TrechoResposta(std::string_view texto, int de, int ate) {
    if (de < 1) de = 1;
    if (ate < de || size_t(de) > texto.size()) return {};
    return std::string(texto.substr(size_t(de) - 1, size_t(ate - de + 1)));
}

void DescartaRecebidos(TSerialPort& porta) {
    // Limited to 64 reads, so a device that keeps sending cannot hold the caller here forever.
    for (int i = 0; i < 64 && porta.WaitingDataEx() > 0; ++i) porta.RecvPacket(0);
}

std::string TextoFalhaACK(const std::string& modelo, uint8_t ack, bool comCodigo) {
    if (ack == 0) return "Impressora " + modelo + " não responde (ACK = 0)";
    const std::string codigo = comCodigo ? "\r\n (ACK = " + std::to_string(ack) + ")" : std::string();
    // 0x15 is the ASCII NAK, a refusal; any other nonzero byte reaching this point is reported as
    // an invalid reply.
    if (ack == 0x15) return "Impressora " + modelo + " não reconheceu o Comando" + codigo;
    return "Erro. Resposta da Impressora " + modelo + " inválida" + codigo;
}

uint8_t Soma8(std::string_view bytes) { return uint8_t(Soma16(bytes)); }

uint16_t Soma16(std::string_view bytes) {
    uint16_t s = 0;
    // The sum wraps at 65536, and Soma8 keeps its low byte.
    for (unsigned char c : bytes) s = uint16_t(s + c);
    return s;
}

std::string Soma16Bytes(std::string_view bytes, bool altoPrimeiro) {
    const uint16_t s = Soma16(bytes);
    const char alto = char(s >> 8), baixo = char(s & 0xFF);
    // A sum of 0x1234 goes out as 12 34 with the high byte first, otherwise as 34 12.
    return altoPrimeiro ? std::string{alto, baixo} : std::string{baixo, alto};
}

// The byte that brings the total to zero modulo 256: a sum of 0x30 gives 0xD0, and a sum of 0
// gives 0.
uint8_t SomaZero(std::string_view bytes) { return uint8_t(0x100 - Soma8(bytes)); }

uint8_t XorBytes(std::string_view bytes) {
    uint8_t x = 0;
    for (unsigned char c : bytes) x ^= c;
    return x;
}

// Each half byte of BCD is one decimal digit, so its hexadecimal text is the number: bytes 12 34
// give "1234".
std::string BCDParaDigitos(std::string_view bytes) { return TextoHexadecimal(bytes); }

std::string FormataMensagem(const std::string& modelo, std::initializer_list<Variant> args) {
    try {
        return Format(modelo, args);
    } catch (const Exception&) {
        // A pattern that does not suit its arguments is returned as it stands, so building a
        // message does not fail for it.
        return modelo;
    }
}

std::string TextoEmUmaLinha(std::string_view texto) {
    std::string t = TrimRight(texto);
    // Breaks vanish without a space in their place, so the words around them join.
    std::erase_if(t, [](char c) { return c == '\r' || c == '\n'; });
    return t;
}

std::string TextoDasLinhas(const std::vector<std::string>& linhas) {
    std::string t;
    for (const auto& l : linhas) t += l + "\r\n";
    return t;
}

std::vector<std::string> AjustaLinhas(std::string_view texto, int colunas) {
    std::vector<std::string> linhas;
    if (colunas < 1) colunas = 1;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find('\n', inicio);
        const bool ultima = fim == std::string_view::npos;
        std::string_view linha = texto.substr(inicio, ultima ? std::string_view::npos : fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        // The body runs at least once, so an empty line still yields a row. Ten bytes at four
        // columns give rows of 4, 4 and 2; a final line break adds no extra row.
        do {
            linhas.emplace_back(linha.substr(0, size_t(colunas)));
            linha.remove_prefix(std::min(linha.size(), size_t(colunas)));
        } while (!linha.empty());
        if (ultima) break;
        inicio = fim + 1;
    }
    return linhas;
}

TDAZaECFBiblioteca::TDAZaECFBiblioteca() = default;
TDAZaECFBiblioteca::~TDAZaECFBiblioteca() { Libera(); }

void TDAZaECFBiblioteca::Carrega(const std::string& pasta, const std::string& arquivo,
                                 std::initializer_list<Funcao> funcoes, TNomeNaMensagem nome) {
    Libera();
    std::string caminho = arquivo;
    if (!Trim(pasta).empty()) {
        caminho = Trim(pasta);
        if (caminho.back() != '/') caminho += '/';
        caminho += arquivo;
    }
    lib_ = std::make_unique<TDAZaLibrary>(caminho);
    for (const Funcao& f : funcoes) {
        // Recorded before the lookup, so a failure also clears this pointer.
        destinos_.push_back(f.Destino);
        try {
            *f.Destino = lib_->Funcao(f.Nome);
        } catch (const Exception&) {
            // Loading is all or nothing: one missing function clears the pointers already filled
            // and releases the library.
            Libera();
            throw EDAZaECFErro(std::string("Erro ao carregar a função:") + f.Nome + " de: " +
                               (nome == TNomeNaMensagem::Arquivo ? arquivo : caminho));
        }
    }
}

void TDAZaECFBiblioteca::Libera() {
    // Pointers are cleared before the library goes, so none is left aimed at unloaded code. The
    // destructor comes through here too, so the pointed-to variables must outlive this object or
    // an earlier Libera.
    for (void** d : destinos_) *d = nullptr;
    destinos_.clear();
    if (lib_) lib_->Liberar();
    lib_.reset();
}

}  // namespace vantre
