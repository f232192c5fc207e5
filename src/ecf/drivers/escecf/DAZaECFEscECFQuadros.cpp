// The ESC/ECF frames: the command built from its parameters, the reply parsed into its fields.
#include <cmath>
#include <cstdio>

#include "base/Format.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/escecf/DAZaECFEscECF.h"

namespace vantre {

namespace {

// Turns a command into the bytes sent to the printer and the printer's answer back into fields.
// Parameters are stored as printable text, with control and high bytes written as "\xHH", and
// become raw bytes again when Comando() builds the serial frame or TextoComandoEpsonDLL the
// library text. A command is started with SetCMD, which empties the previous one; EXT and the
// parameters follow. An answer comes in through SetResposta as a binary frame or through
// LeRespostaEpsonDLL as text; both fill the same reply object and split its data with
// EscECFSeparaParametros.
constexpr char kEscECFSOH = '\x01';
constexpr char kEscECFDC1 = '\x11';
constexpr char kEscECFNAK = '\x15';
constexpr size_t kEscECFMaxParams = 512;

// Gives -1 for a character that is no hex digit; EscECFDesescapa relies on that to leave a
// malformed escape as it stands.
int EscECFHexDigito(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "\xHH" back to the byte it stands for.
std::string EscECFDesescapa(const std::string& texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        // All four characters must be present, so "\x1" at the end of the text is copied
        // literally.
        if (texto[i] == '\\' && i + 3 < texto.size() && (texto[i + 1] == 'x' || texto[i + 1] == 'X')) {
            int alto = EscECFHexDigito(texto[i + 2]), baixo = EscECFHexDigito(texto[i + 3]);
            if (alto >= 0 && baixo >= 0) {
                // "\x1B" gives 1 * 16 + 11 = 27. The three added to i and the loop's own step pass
                // over the whole escape.
                saida += char(alto * 16 + baixo);
                i += 3;
                continue;
            }
        }
        saida += texto[i];
    }
    return saida;
}

// The cast makes a byte such as 0xFF read as 255 even where char is signed. The position is not
// checked, so callers test the length first.
uint8_t EscECFByte(const std::string& s, size_t pos) { return uint8_t(s[pos]); }

// Every text ended by "|" is one parameter (empty ones too); a text after the last "|" as well.
void EscECFSeparaParametros(const std::string& dados, std::vector<std::string>& params) {
    size_t inicio = 0;
    // Appends to params without emptying it: "a||b|" adds "a", "" and "b".
    for (size_t fim; (fim = dados.find('|', inicio)) != std::string::npos; inicio = fim + 1)
        params.push_back(dados.substr(inicio, fim - inicio));
    if (inicio < dados.size()) params.push_back(dados.substr(inicio));
}

}  // namespace

// Has to come first when a command is built, since it drops EXT, the time-out and the parameters
// already added.
void TDAZaECFEscECFComando::SetCMD(uint8_t cmd) {
    fsCMD = cmd;
    fsEXT = 0;
    fsTimeOut = 0;
    fsParams.clear();
}

// A "|" inside the text would end the parameter early and shift the ones after it, so it becomes a
// space: "A|B" is stored as "A B".
void TDAZaECFEscECFComando::AddParamString(const std::string& AString) {
    std::string texto;
    texto.reserve(AString.size());
    for (size_t i = 0; i < AString.size(); ++i) {
        // The escaped form "\x7C" is caught too, because it would turn back into "|" when the
        // frame is built. OR-ing 0x20 accepts either letter case.
        const bool escrito = AString[i] == '\\' && i + 3 < AString.size() && (AString[i + 1] | 0x20) == 'x' &&
                             AString[i + 2] == '7' && (AString[i + 3] | 0x20) == 'c';
        texto += AString[i] == '|' || escrito ? ' ' : AString[i];
        if (escrito) i += 3;
    }
    AddParamBruto(texto);
}

// Drops trailing spaces and escapes bytes outside 0x20..0x7F. A "|" passes through unchanged, and
// a text of spaces alone still adds an empty parameter, so the later ones keep their positions.
void TDAZaECFEscECFComando::AddParamBruto(const std::string& AString) {
    std::string texto = AString;
    while (!texto.empty() && texto.back() == ' ') texto.pop_back();
    std::string guardado;
    guardado.reserve(texto.size());
    // Unsigned, so that bytes from 0x80 up compare correctly and print as two hex digits.
    for (unsigned char c : texto) {
        if (c < 0x20 || c >= 0x80) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            guardado += hex;
        } else {
            guardado += char(c);
        }
    }
    fsParams.push_back(std::move(guardado));
}

void TDAZaECFEscECFComando::AddParamInteger(int64_t AInteger) { fsParams.push_back(std::to_string(AInteger)); }

void TDAZaECFEscECFComando::AddParamDouble(double ADouble, int Decimais, std::string_view Campo, bool ComSinal) {
    ValorInteiroAte(ADouble, Decimais, INT64_C(999999999999999999), Campo, ComSinal);
    const double escalado = ADouble * std::pow(10.0, Decimais);
    // Rounding at nine decimals removes binary noise before the truncation: 1.15 * 100 is held as
    // 114.99999999999999 and would otherwise be cut to 114. Real extra decimals are still cut, so
    // 1.239 with two decimals gives 123.
    const double arredondado = std::round(escalado * 1e9) / 1e9;
    fsParams.push_back(std::to_string(int64_t(std::trunc(arredondado))));
}

// "D" sends the date, "H" or "T" the time, any other type both. FlagHV is attached with no
// separator: 5 March 2024, 14:30:00 with "V" gives "05032024143000V".
void TDAZaECFEscECFComando::AddParamDateTime(TDateTime ADateTime, const std::string& Tipo, const std::string& FlagHV) {
    std::string padrao = "ddmmyyyyhhnnss";
    if (Tipo == "D") padrao = "ddmmyyyy";
    else if (Tipo == "H" || Tipo == "T") padrao = "hhnnss";
    fsParams.push_back(FormatDateTime(padrao, ADateTime) + FlagHV);
}

// Reads a raw command: byte 0 is CMD, byte 1 is EXT, and the rest holds one parameter per line.
// The checks run before SetCMD, so a refused text leaves the previous command untouched.
void TDAZaECFEscECFComando::PreparaComando(const std::string& Texto) {
    if (Texto.size() < 7) throw EDAZaECFErro("Comando EscECF inválido");
    const uint8_t cmd = EscECFByte(Texto, 0), ext = EscECFByte(Texto, 1);
    if (cmd == 255 && ext == 0) throw EDAZaECFErro("Erro ! CMD = 255 e EXT = 0");
    if (cmd != 255 && ext != 0) throw EDAZaECFErro("Erro ! EXT deve ser 0 quando comando <> 255");
    SetCMD(cmd);
    // After SetCMD, which sets EXT to zero.
    SetEXT(ext);
    std::string resto = Texto.substr(2);
    size_t inicio = 0;
    while (inicio <= resto.size()) {
        size_t fim = resto.find('\n', inicio);
        std::string linha = resto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        // A blank line between others counts as an empty parameter, but a final line break adds
        // none: "A\n\nB\n" gives "A", "" and "B".
        if (fim == std::string::npos) {
            if (!linha.empty()) AddParamBruto(linha);
            break;
        }
        AddParamBruto(linha);
        inicio = fim + 1;
    }
}

std::string TDAZaECFEscECFComando::Comando() const {
    if (fsCMD == 255 && fsEXT == 0) throw EDAZaECFErro("Para comandos 255, EXT deve ser especificado");
    std::string params;
    for (const auto& p : fsParams) params += EscECFDesescapa(p) + "|";
    // Cut before the size and the checksum are worked out, so both describe the bytes really in
    // the frame.
    if (params.size() > kEscECFMaxParams) params.resize(kEscECFMaxParams);
    std::string quadro;
    quadro += char(fsSEQ);
    quadro += char(fsCMD);
    quadro += char(fsEXT);
    // Low byte first: 300 bytes (0x012C) go out as 0x2C, 0x01. SetResposta reads the size in the
    // same order.
    quadro += char(params.size() & 0xFF);
    quadro += char((params.size() >> 8) & 0xFF);
    quadro += params;
    unsigned soma = 0;
    // The sum covers SEQ through the last parameter byte and leaves out the SOH put in front
    // afterwards.
    for (unsigned char c : quadro) soma += c;
    return std::string(1, kEscECFSOH) + quadro + char(soma & 0xFF);
}

void TDAZaECFEscECFRET::SetRET(const std::string& bytes) {
    if (bytes.size() != 4) throw EDAZaECFErro("RET deve ter tamanho de 4 bytes");
    fsRET = bytes;
    fsECF = EscECFByte(bytes, 0);
    fsFisco = EscECFByte(bytes, 1);
    fsSPR = EscECFByte(bytes, 2);
    fsFabricante = EscECFByte(bytes, 3);
}

void TDAZaECFEscECFRET::SetBytes(uint8_t ecf, uint8_t fisco, uint8_t spr, uint8_t fabricante) {
    // Goes through SetRET so that the raw text and the four separate values agree; zero bytes are
    // kept.
    SetRET(std::string{char(ecf), char(fisco), char(spr), char(fabricante)});
}

void TDAZaECFEscECFRET::Clear() {
    fsRET.clear();
    fsECF = fsFisco = fsSPR = fsFabricante = 0;
}

// With ClearParams false the parameter list survives, and since the splitter appends, successive
// SetResposta calls accumulate their parameters.
void TDAZaECFEscECFResposta::Clear(bool ClearParams) {
    fsResposta.clear();
    fsSEQ = 5;
    fsCMD = fsEXT = fsCAT = fsCHK = 0;
    fsTBR = 0;
    fsBRS.clear();
    fsRET.Clear();
    if (ClearParams) fsParams.clear();
}

void TDAZaECFEscECFResposta::SetBRS(const std::string& brs) {
    // Sets TBR from the length, as the library text carries no size field. Params is not filled
    // here.
    fsBRS = brs;
    fsTBR = int(brs.size());
}

void TDAZaECFEscECFResposta::SetResposta(const std::string& bytes) {
    Clear(false);
    if (bytes.empty()) return;
    // The short form has no data: CAT in byte 1 and RET in bytes 2 to 5.
    if (bytes.size() == 6 || bytes[0] == kEscECFDC1 || bytes[0] == kEscECFNAK) {
        if (bytes.size() < 6)
            throw EDAZaECFSemResposta("Tamanho de Resposta muito curto: " + std::to_string(bytes.size()) + " bytes");
        fsResposta = bytes;
        fsCAT = EscECFByte(bytes, 1);
        fsRET.SetRET(bytes.substr(2, 4));
        return;
    }
    // Eleven bytes come before the data and one checksum byte after it, so 12 is the size of a
    // reply without data.
    if (bytes.size() < 12)
        throw EDAZaECFSemResposta("Tamanho de Resposta muito curto: " + std::to_string(bytes.size()) + " bytes");
    fsResposta = bytes;
    fsSEQ = EscECFByte(bytes, 1);
    fsCMD = EscECFByte(bytes, 2);
    fsEXT = EscECFByte(bytes, 3);
    fsCAT = EscECFByte(bytes, 4);
    fsRET.SetRET(bytes.substr(5, 4));
    // Bytes 0x2C, 0x01 give 44 + 256 = 300, and the whole reply must then have at least 312 bytes.
    fsTBR = EscECFByte(bytes, 9) + 256 * EscECFByte(bytes, 10);
    if (bytes.size() < size_t(fsTBR) + 12)
        throw EDAZaECFSemResposta("Tamanho de Resposta muito curto: " + std::to_string(bytes.size()) + " bytes");
    fsBRS = bytes.substr(11, size_t(fsTBR));
    fsCHK = EscECFByte(bytes, 11 + size_t(fsTBR));
    unsigned soma = 0;
    for (size_t i = 1; i < 11 + size_t(fsTBR); ++i) soma += EscECFByte(bytes, i);
    if ((soma & 0xFF) != fsCHK)
        throw EDAZaECFSemResposta("Erro CHK Resposta. Calculado:" + std::to_string(soma & 0xFF) +
                                  " Recebido:" + std::to_string(fsCHK));
    // Split after the checksum has matched, so a damaged reply adds no parameters.
    EscECFSeparaParametros(fsBRS, fsParams);
}

// CMD as two hex digits, then each parameter closed by "|": command 9 with "AB" gives "09|AB|".
// EXT is left out.
std::string TextoComandoEpsonDLL(const TDAZaECFEscECFComando& Comando) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", Comando.CMD());
    std::string texto = std::string(hex) + "|";
    for (const auto& p : Comando.Params()) texto += EscECFDesescapa(p) + "|";
    std::string saida;
    saida.reserve(texto.size());
    for (char c : texto) {
        // The text is handed over as a C string, which a zero byte would end early.
        if (c == '\0') saida += "[NULL]";
        else saida += c;
    }
    return saida;
}

// Expects CAT and the four RET values in decimal, then the data: "0|0|0|0|0|12|AB|" gives TBR 6
// and the parameters "12" and "AB".
void LeRespostaEpsonDLL(const std::string& Texto, TDAZaECFEscECFResposta& Resposta) {
    Resposta.Clear(true);
    std::vector<std::string> pecas;
    size_t inicio = 0;
    for (size_t fim; pecas.size() < 5 && (fim = Texto.find('|', inicio)) != std::string::npos; inicio = fim + 1)
        pecas.push_back(Texto.substr(inicio, fim - inicio));
    if (pecas.size() < 5) {
        // The fifth number may lack its "|" when no data follows.
        if (inicio < Texto.size()) pecas.push_back(Texto.substr(inicio));
        if (pecas.size() < 5) throw EDAZaECFCMDInvalido("Resposta Inválida de EPSON_Send_From_FileEX");
        inicio = Texto.size();
    }
    uint8_t numeros[5];
    for (size_t i = 0; i < 5; ++i) {
        const std::string& p = pecas[i];
        // Length and digits are tested before std::stoi, which therefore cannot throw here.
        if (p.empty() || p.size() > 3 || p.find_first_not_of("0123456789") != std::string::npos || std::stoi(p) > 255)
            throw EDAZaECFCMDInvalido("Resposta Inválida de EPSON_Send_From_FileEX");
        numeros[i] = uint8_t(std::stoi(p));
    }
    Resposta.SetCAT(numeros[0]);
    Resposta.RET().SetBytes(numeros[1], numeros[2], numeros[3], numeros[4]);
    const std::string brs = inicio < Texto.size() ? Texto.substr(inicio) : std::string();
    Resposta.SetBRS(brs);
    EscECFSeparaParametros(brs, Resposta.Params());
}

}  // namespace vantre
