/*
 * Turns payment messages made of text lines such as "003-000 = 1250" into typed properties and
 * back. A TDAZaTEFArquivo holds the lines sorted, with a key of two three-digit numbers, and
 * TDAZaInformacao converts the text after " = " to and from numbers, amounts and dates. Request
 * setters store a property and write its line in the same call; for responses, LeArquivo clears
 * the object, loads the lines and calls ConteudoToProperty to spread them over the properties.
 * Reads from a TDAZaTEFArquivo go through one scratch line, FLinha, so a returned reference holds
 * its value just until the next read. The lists at the end own the responses through unique_ptr
 * and add up their amounts.
 */
#include "tef/DAZaTEFComum.h"

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "base/Workstation.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vantre {

namespace {

// A decimal integer with an optional sign, blanks around it allowed (the platform's trimming).
bool LeInteiro(std::string_view t, int64_t& valor) {
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
    // On failure valor keeps what the caller put there, so callers preset it with their default.
    bool negativo = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negativo = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return false;
    uint64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        // Tests the limit before multiplying, so v cannot wrap. The bound is 9223372036854775808:
        // with v at 922337203685477580 a digit 8 still passes, and a digit 9 is refused.
        if (v > (uint64_t(INT64_MAX) + 1 - uint64_t(c - '0')) / 10) return false;
        v = v * 10 + uint64_t(c - '0');
    }
    // The magnitude one above INT64_MAX is allowed just with a minus sign, since INT64_MIN has no
    // positive counterpart.
    if (!negativo && v > uint64_t(INT64_MAX)) return false;
    valor = negativo ? int64_t(0 - v) : int64_t(v);
    return true;
}

// A number outside the 32-bit range gives 0, as unreadable text does; it is not clamped to the
// nearest limit.
int NumeroOuZero(std::string_view texto) {
    int64_t v = 0;
    if (!LeInteiro(texto, v) || v < INT32_MIN || v > INT32_MAX) return 0;
    return int(v);
}

// Two digits of `d` from 1-based position `pos`; -1 when missing.
int Parte(const std::string& d, size_t pos, size_t n) {
    // The text must reach the last wanted position: pos 5 with n 4 needs 8 characters. The -1 is
    // what MontaData and MontaHora test for, so a short text ends as an empty date instead of a
    // partly read one.
    if (d.size() < pos - 1 + n) return -1;
    return std::atoi(d.substr(pos - 1, n).c_str());
}

// Joins the two ways a date can be bad, a missing part (-1) and a combination that cannot be
// encoded, into one result: the default TDateTime. Callers get no error to handle.
TDateTime MontaData(int ano, int mes, int dia, int h, int n, int s) {
    DateParts p;
    p.Year = ano; p.Month = mes; p.Day = dia; p.Hour = h; p.Minute = n; p.Second = s;
    TDateTime dt;
    if (ano < 0 || mes < 0 || dia < 0 || h < 0 || n < 0 || s < 0 || !TryEncodeDateTime(p, dt)) return TDateTime();
    return dt;
}

// The ranges are checked before encoding, so 24:00:00 or a missing part gives the default
// TDateTime.
TDateTime MontaHora(int h, int n, int s) {
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59) return TDateTime();
    return EncodeTime(h, n, s);
}

int AnoAtual() { return DecodeDateTime(Now()).Year; }

// ASCII text has the same bytes in UTF-8 and in CP1252, so a true result lets the callers skip the
// conversion.
bool SoAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A value as the field file can hold it: one line, in the ANSI code page.
std::string ValorDeCampo(const std::string& valor) {
    std::string v = valor;
    // A line break inside a value would be read back by CarregaTexto as the start of another line,
    // so it becomes a blank.
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    if (SoAscii(v)) return v;
    // Going to the code page and back passes the value through the conversion the file will apply,
    // so the text kept in memory matches what a later load would give.
    return FromCodePage(ToCodePage(v, "CP1252"), "CP1252");
}

// A write without waiting for the disk (the files nobody reads before they are written again).
void GravarSemSincronizar(const std::string& nome, const std::string& bytes) {
    // The file error is turned into EDAZaTEFArquivo, the type the other save routines here throw.
    try {
        WriteFileAtomically(nome, bytes, -1, false, false);
    } catch (const EInOutError& e) {
        throw EDAZaTEFArquivo("Não foi possível gravar o arquivo: " + nome + " - " + e.Message());
    }
}

}  // namespace

// fsync acts on the file and not on the descriptor that wrote it, so opening it again for reading
// is enough to flush data written earlier. The descriptor is closed before the throw, so a failure
// does not leak it.
void SincronizarArquivoTEF(const std::string& arquivo) {
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) throw EDAZaTEFArquivo("Não foi possível gravar o arquivo: " + arquivo);
}

// Flushes the folder that holds the file. On POSIX systems the file's name is stored in the
// folder, so syncing the file alone does not ensure that a new or renamed entry survives a power
// cut.
void SincronizarPastaTEF(const std::string& arquivo) {
    const auto barra = arquivo.find_last_of('/');
    // "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/"; without the last case the
    // root would become an empty path.
    const std::string pasta = barra == std::string::npos ? "." : (barra == 0 ? "/" : arquivo.substr(0, barra));
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw EDAZaTEFArquivo("Não foi possível gravar o arquivo: " + arquivo);
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) throw EDAZaTEFArquivo("Não foi possível gravar o arquivo: " + arquivo);
}

// --- TDAZaInformacao ---

int TDAZaInformacao::AsInteger() const { return NumeroOuZero(FValor); }
// Zero is kept as empty text, and GravaInformacao drops a field whose value is empty, so a zero
// set this way removes the line instead of writing "0".
void TDAZaInformacao::SetAsInteger(int v) { FValor = v == 0 ? std::string() : IntToStr(v); }

int64_t TDAZaInformacao::AsInt64() const {
    int64_t v = 0;
    return LeInteiro(FValor, v) ? v : 0;
}
void TDAZaInformacao::SetAsInt64(int64_t v) { FValor = v == 0 ? std::string() : IntToStr(v); }

// Separators are dropped without regard to their place, and the last two digits are the cents:
// "1.234,56" becomes 123456 and then 1234.56, while "100" is 1.00. Text that is not a number gives
// 0.
double TDAZaInformacao::AsFloat() const {
    std::string t = Trim(FValor);
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == ',' || c == '.'; }), t.end());
    int64_t v = 0;
    if (!LeInteiro(t, v)) return 0;
    return double(v) / 100.0;
}

void TDAZaInformacao::SetAsFloat(double v) {
    // Multiplying by 100 may land just under the integer (0.29 * 100 is 28.999999999999996), so
    // the product is rounded to the nearest cent and not truncated.
    const long long centavos = std::llround(RoundHalfAwayFromZero(v, 2) * 100.0);
    if (centavos == 0) {
        FValor.clear();
        return;
    }
    char buf[32];
    // At least three digits are written, so that a units digit stands before the cents: 0.05 is
    // "005" and 12.5 is "1250".
    std::snprintf(buf, sizeof buf, "%03lld", centavos);
    FValor = buf;
}

TDateTime TDAZaInformacao::AsDate() const {
    const std::string d = SomenteNumeros(FValor);
    // Six digits are day, month and a two-digit year placed in the current century: in a year
    // 20xx, "150325" is 15 March 2025. Other lengths are read as ddmmyyyy, and fewer than eight
    // digits give an empty date.
    if (d.size() == 6) return MontaData(AnoAtual() / 100 * 100 + Parte(d, 5, 2), Parte(d, 3, 2), Parte(d, 1, 2), 0, 0, 0);
    return MontaData(Parte(d, 5, 4), Parte(d, 3, 2), Parte(d, 1, 2), 0, 0, 0);
}
// An empty date becomes empty text, which removes the field when it is written.
void TDAZaInformacao::SetAsDate(TDateTime v) { FValor = v.Value == 0 ? std::string() : FormatDateTime("ddmmyyyy", v); }

TDateTime TDAZaInformacao::AsTime() const {
    const std::string d = SomenteNumeros(FValor);
    return MontaHora(Parte(d, 1, 2), Parte(d, 3, 2), Parte(d, 5, 2));
}
// There is no zero case here, unlike in SetAsDate, because zero is midnight and a valid time.
void TDAZaInformacao::SetAsTime(TDateTime v) { FValor = FormatDateTime("hhnnss", v); }

// The text is ddmmhhnnss and holds no year, so the year of the clock at the moment of reading is
// used: "0503142530" is 5 March, 14:25:30, of the current year.
TDateTime TDAZaInformacao::AsTimeStamp() const {
    const std::string d = SomenteNumeros(FValor);
    return MontaData(AnoAtual(), Parte(d, 3, 2), Parte(d, 1, 2), Parte(d, 5, 2), Parte(d, 7, 2), Parte(d, 9, 2));
}
void TDAZaInformacao::SetAsTimeStamp(TDateTime v) { FValor = FormatDateTime("ddmmhhnnss", v); }

// Needs all fourteen digits of yyyymmddhhnnss; a date without its time gives an empty result, not
// midnight.
TDateTime TDAZaInformacao::AsTimeStampSQL() const {
    const std::string d = SomenteNumeros(FValor);
    return MontaData(Parte(d, 1, 4), Parte(d, 5, 2), Parte(d, 7, 2), Parte(d, 9, 2), Parte(d, 11, 2), Parte(d, 13, 2));
}
void TDAZaInformacao::SetAsTimeStampSQL(TDateTime v) { FValor = FormatDateTime("yyyymmddhhnnss", v); }

// --- TDAZaTEFLinha ---

std::string TDAZaTEFLinha::MontaChave(int identificacao, int sequencia) {
    // The usual range is built digit by digit without formatting calls: 10 and 3 give "010-003".
    // The fixed width matters, because it makes the text order of the lines equal to the numeric
    // order of their keys.
    if (identificacao >= 0 && identificacao <= 999 && sequencia >= 0 && sequencia <= 999) {
        std::string k = "000-000";
        k[0] = char('0' + identificacao / 100);
        k[1] = char('0' + identificacao / 10 % 10);
        k[2] = char('0' + identificacao % 10);
        k[4] = char('0' + sequencia / 100);
        k[5] = char('0' + sequencia / 10 % 10);
        k[6] = char('0' + sequencia % 10);
        return k;
    }
    char id[16];
    std::snprintf(id, sizeof id, "%03d", identificacao);
    char seq[16];
    std::snprintf(seq, sizeof seq, "%03d", sequencia);
    // A longer first number is kept whole, but the second is cut to three characters, the width
    // SetLinha reads after the hyphen: 1234 and 5 give "1234-005".
    return std::string(id) + "-" + std::string(seq).substr(0, 3);
}

std::string TDAZaTEFLinha::Chave() const { return MontaChave(Identificacao, Sequencia); }

std::string TDAZaTEFLinha::GetLinha() const {
    // The text is composed from the parts just when no line text was set; otherwise the stored
    // text is returned as it came.
    if (FLinha.empty() && Identificacao != 0) return Chave() + " = " + Informacao.AsString();
    return FLinha;
}

void TDAZaTEFLinha::SetLinha(const std::string& linha) {
    // Parsing the same line again is skipped. Empty text is not skipped, so it still resets the
    // parts.
    if (linha == FLinha && !FLinha.empty()) return;
    FLinha = linha;
    // " = " may end the line (read with a blank after it).
    auto p = linha.find(" = ");
    if (p == std::string::npos && linha.size() >= 2 && linha.compare(linha.size() - 2, 2, " =") == 0)
        p = linha.size() - 2;
    // Without a separator there is no field: the raw text stays in FLinha, but the key becomes 0-0
    // and the value empty, so a previous line's parts do not linger.
    if (p == std::string::npos) {
        Informacao.SetAsString("");
        Identificacao = 0;
        Sequencia = 0;
        return;
    }
    const std::string_view chave = std::string_view(linha).substr(0, p);
    // When the line ends in " =", p + 3 is one past its size, and substr would throw; the value is
    // then empty.
    Informacao.SetAsString(p + 3 <= linha.size() ? linha.substr(p + 3) : std::string());
    auto h = chave.find('-');
    // A missing hyphen, or one within the first four characters, counts as being at position 4.
    // "010-003" splits into 10 and 3; in "1234-005" the hyphen is at position 5, giving 1234 and
    // 5.
    size_t hifen = h == std::string::npos || h + 1 <= 4 ? 4 : h + 1;  // 1-based
    Identificacao = NumeroOuZero(chave.substr(0, hifen - 1));
    // The bound is tested first because substr throws when it starts beyond the end of a short
    // key. Text after the third character is ignored.
    Sequencia = int16_t(NumeroOuZero(hifen <= chave.size() ? chave.substr(hifen, 3) : std::string_view()));
}

// --- TDAZaTEFArquivo ---

void TDAZaTEFArquivo::AdicionaLinha(const std::string& linha) {
    // Inserting at the lower bound keeps the list sorted, which AchaLinha depends on. An identical
    // line is not added twice, but lines with the same key and different values can both stay.
    const auto it = std::lower_bound(FConteudo.begin(), FConteudo.end(), linha);
    if (it != FConteudo.end() && *it == linha) return;
    FConteudo.insert(it, linha);
}

// Replaces a field by removing its line and inserting a new one. The line is not edited in place
// because the value takes part in the sort order. An empty value just removes the field.
void TDAZaTEFArquivo::GravaInformacao(const std::string& chave, const std::string& informacao) {
    const std::string prefixo = chave + " = ";
    const auto it = std::find_if(FConteudo.begin(), FConteudo.end(),
                                 [&](const std::string& l) { return l.compare(0, prefixo.size(), prefixo) == 0; });
    if (it != FConteudo.end()) FConteudo.erase(it);
    const std::string valor = ValorDeCampo(informacao);
    if (!valor.empty()) AdicionaLinha(prefixo + valor);
}

void TDAZaTEFArquivo::GravaInformacao(const std::string& chave, const TDAZaInformacao& informacao) {
    GravaInformacao(chave, informacao.AsString());
}

void TDAZaTEFArquivo::GravaInformacao(int identificacao, int sequencia, const std::string& informacao) {
    GravaInformacao(TDAZaTEFLinha::MontaChave(identificacao, sequencia), informacao);
}

void TDAZaTEFArquivo::GravaInformacao(int identificacao, int sequencia, const TDAZaInformacao& informacao) {
    GravaInformacao(identificacao, sequencia, informacao.AsString());
}

// Returns the index of the field, or -1. If several lines share the key, the one that sorts first
// is found.
int TDAZaTEFArquivo::AchaLinha(int identificacao, int sequencia) const {
    // The lines are sorted, so the ones that start with the key lie together from its place on.
    const std::string prefixo = TDAZaTEFLinha::MontaChave(identificacao, sequencia) + " = ";
    const auto it = std::lower_bound(FConteudo.begin(), FConteudo.end(), prefixo);
    if (it != FConteudo.end() && it->compare(0, prefixo.size(), prefixo) == 0) return int(it - FConteudo.begin());
    return -1;
}

// A missing field is not an error: a line is made up with the requested key and one blank as its
// value, which converts to 0 or to an empty date. Use AchaLinha to tell a missing field from a
// blank one.
const TDAZaTEFLinha& TDAZaTEFArquivo::LeLinha(int identificacao, int sequencia) {
    const int i = AchaLinha(identificacao, sequencia);
    if (i >= 0)
        FLinha.SetLinha(FConteudo[size_t(i)]);
    else
        FLinha.SetLinha(TDAZaTEFLinha::MontaChave(identificacao, sequencia) + " =  ");
    return FLinha;
}

// The reference points into FLinha, so copy or convert the value before asking for another field
// or line.
const TDAZaInformacao& TDAZaTEFArquivo::LeInformacao(int identificacao, int sequencia) {
    return LeLinha(identificacao, sequencia).Informacao;
}

// Parses the line into the same FLinha that LeLinha uses, so the two overwrite each other's
// result.
const TDAZaTEFLinha& TDAZaTEFArquivo::Linha(int index) {
    if (index < 0 || index >= Count()) throw std::out_of_range("Índice fora da lista: " + IntToStr(index));
    FLinha.SetLinha(FConteudo[size_t(index)]);
    return FLinha;
}

std::string TDAZaTEFArquivo::Texto() const {
    std::string t;
    // The last line gets its CR LF too, and an empty list gives empty text.
    for (const std::string& l : FConteudo) t += l + "\r\n";
    return t;
}

void TDAZaTEFArquivo::GravarArquivo(const std::string& nomeArquivo, bool doFlushToDisk) const {
    try {
        const std::string texto = Texto();
        const std::string bytes = SoAscii(texto) ? texto : ToCodePage(texto, "CP1252");
        if (doFlushToDisk) {
            WriteFileAtomically(nomeArquivo, bytes);
            // Runs after the write, since the folder must already hold the file's final entry when
            // it is flushed.
            SincronizarPastaTEF(nomeArquivo);
        } else {
            GravarSemSincronizar(nomeArquivo, bytes);
        }
    } catch (const EDAZaTEFArquivo&) {
        // Must come before the general handler, so that an error already of this type goes on
        // unchanged while others are wrapped with their message.
        throw;
    } catch (const Exception& e) {
        throw EDAZaTEFArquivo(e.Message());
    }
}

// Takes LF or CR LF endings and drops empty lines. The result is sorted and free of identical
// lines, so the order in the text is not kept.
void TDAZaTEFArquivo::CarregaTexto(const std::string& texto) {
    Clear();
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find('\n', inicio);
        // A last line without a line feed runs to the end of the text; inicio then passes the size
        // and the loop stops.
        if (fim == std::string::npos) fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (!linha.empty()) AdicionaLinha(linha);
        inicio = fim + 1;
    }
}

void TDAZaTEFArquivo::LeArquivo(const std::string& nomeArquivo, size_t tamanhoMaximo) {
    // Cleared before the file is opened, so a failed read leaves an empty list and not the earlier
    // content.
    Clear();
    std::ifstream f(nomeArquivo, std::ios::binary);
    struct stat st {};
    // The regular-file test is needed because on some systems a folder can be opened as a stream
    // and fails just when it is read.
    if (!f || ::stat(nomeArquivo.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EDAZaTEFArquivo("Arquivo: " + nomeArquivo + " não encontrado");
    std::string bytes;
    // The reported size is a hint capped by the limit, so a huge file does not cause a huge
    // allocation.
    bytes.reserve(size_t(st.st_size) < tamanhoMaximo ? size_t(st.st_size) : tamanhoMaximo);
    char buf[8192];
    // The last block is usually short, which makes read fail although it delivered bytes; gcount
    // keeps that block.
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        bytes.append(buf, size_t(f.gcount()));
        // The limit is checked against the bytes actually read, because the file may grow after
        // stat. At most one buffer beyond the limit is held.
        if (bytes.size() > tamanhoMaximo) throw EDAZaTEFArquivo("Arquivo: " + nomeArquivo + " grande demais");
    }
    // The UTF-8 mark is removed, since it would otherwise become part of the first key. Without
    // the mark, text that has bytes above 0x7F is taken as CP1252.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        CarregaTexto(bytes.substr(3));
    else if (SoAscii(bytes))
        CarregaTexto(bytes);
    else
        CarregaTexto(FromCodePage(bytes, "CP1252"));
}

// --- TDAZaTEFParametros ---

std::string TDAZaTEFParametros::ValueInfo(uint16_t info) const {
    const auto it = FItens.find(info);
    return it == FItens.end() ? std::string() : it->second;
}

void TDAZaTEFParametros::SetValueInfo(uint16_t info, const std::string& valor) {
    // Setting empty text removes the item, so it reads the same as one that was never set.
    if (valor.empty())
        FItens.erase(info);
    else
        FItens[info] = valor;
}

// --- TDAZaTEFDReq ---

void TDAZaTEFDReq::Clear() {
    // The fields are reset directly and not through their setters, because SetTipoPessoa and
    // SetMoeda would write lines into the list that was just emptied.
    Conteudo.Clear();
    FHeader.clear(); FDocumentoVinculado.clear(); FCMC7.clear(); FDocumentoPessoa.clear(); FRede.clear();
    FNSU.clear(); FCodigoAutorizacaoTransacao.clear(); FFinalizacao.clear(); FBanco.clear(); FAgencia.clear();
    FAgenciaDC.clear(); FConta.clear(); FContaDC.clear(); FCheque.clear(); FChequeDC.clear();
    FID = 0; FMoeda = 0; FValorTotal = 0; FTipoPessoa = 'F';
    FDataCheque = TDateTime(); FDataHoraTransacaoComprovante = TDateTime();
}

// Writes the line alone: the property that belongs to the same number is not updated.
void TDAZaTEFDReq::GravaInformacao(int identificacao, int sequencia, const std::string& informacao) {
    Conteudo.GravaInformacao(identificacao, sequencia, informacao);
}

// The property keeps the text as given, while the line gets the cleaned form from ValorDeCampo, so
// the two can differ when the text has line breaks.
void TDAZaTEFDReq::GravaTexto(int id, std::string& campo, const std::string& v) {
    campo = v;
    Conteudo.GravaInformacao(id, 0, v);
}

void TDAZaTEFDReq::SetHeader(const std::string& v) { GravaTexto(0, FHeader, v); }
void TDAZaTEFDReq::SetID(int v) {
    FID = v;
    FInformacao.SetAsInteger(v);
    Conteudo.GravaInformacao(1, 0, FInformacao);
}
void TDAZaTEFDReq::SetDocumentoVinculado(const std::string& v) { GravaTexto(2, FDocumentoVinculado, SomenteNumeros(v)); }
void TDAZaTEFDReq::SetValorTotal(double v) {
    FValorTotal = v;
    // The amount goes out in cents without a separator: 12.50 is written as "003-000 = 1250".
    FInformacao.SetAsFloat(v);
    Conteudo.GravaInformacao(3, 0, FInformacao);
}
void TDAZaTEFDReq::SetMoeda(int v) {
    FMoeda = v;
    // IntToStr is used directly, so a value of 0 is written as "0"; through SetAsInteger the line
    // would vanish.
    Conteudo.GravaInformacao(4, 0, IntToStr(v));
}
void TDAZaTEFDReq::SetCMC7(const std::string& v) { GravaTexto(5, FCMC7, v); }
void TDAZaTEFDReq::SetTipoPessoa(char v) {
    FTipoPessoa = v;
    Conteudo.GravaInformacao(6, 0, std::string(1, v));
}
void TDAZaTEFDReq::SetDocumentoPessoa(const std::string& v) { GravaTexto(7, FDocumentoPessoa, v); }
void TDAZaTEFDReq::SetDataCheque(TDateTime v) {
    FDataCheque = v;
    FInformacao.SetAsDate(v);
    Conteudo.GravaInformacao(8, 0, FInformacao);
}
void TDAZaTEFDReq::SetRede(const std::string& v) { GravaTexto(10, FRede, v); }
void TDAZaTEFDReq::SetNSU(const std::string& v) { GravaTexto(12, FNSU, Trim(v)); }
void TDAZaTEFDReq::SetCodigoAutorizacaoTransacao(const std::string& v) {
    GravaTexto(13, FCodigoAutorizacaoTransacao, Trim(v));
}
// One value fills two lines, the date in 022 and the time in 023. FInformacao can be reused for
// the second because the first has already been written to Conteudo.
void TDAZaTEFDReq::SetDataHoraTransacaoComprovante(TDateTime v) {
    FDataHoraTransacaoComprovante = v;
    FInformacao.SetAsDate(v);
    Conteudo.GravaInformacao(22, 0, FInformacao);
    FInformacao.SetAsTime(v);
    Conteudo.GravaInformacao(23, 0, FInformacao);
}
void TDAZaTEFDReq::SetFinalizacao(const std::string& v) { GravaTexto(27, FFinalizacao, v); }
void TDAZaTEFDReq::SetBanco(const std::string& v) { GravaTexto(33, FBanco, v); }
void TDAZaTEFDReq::SetAgencia(const std::string& v) { GravaTexto(34, FAgencia, v); }
void TDAZaTEFDReq::SetAgenciaDC(const std::string& v) { GravaTexto(35, FAgenciaDC, v); }
void TDAZaTEFDReq::SetConta(const std::string& v) { GravaTexto(36, FConta, v); }
void TDAZaTEFDReq::SetContaDC(const std::string& v) { GravaTexto(37, FContaDC, v); }
void TDAZaTEFDReq::SetCheque(const std::string& v) { GravaTexto(38, FCheque, v); }
void TDAZaTEFDReq::SetChequeDC(const std::string& v) { GravaTexto(39, FChequeDC, v); }

// --- TDAZaTEFResp ---

void TDAZaTEFResp::SetArqBackup(const std::string& v) { FArqBackup = Trim(v); }

void TDAZaTEFResp::SetCNFEnviado(bool v) {
    FCNFEnviado = v;
    Conteudo.GravaInformacao(899, 1, v ? "S" : "N");
}

// Puts the properties back to their start values before a load. ConteudoToProperty assigns most of
// them just when their line is present, so a value left here would pass as part of the next
// message. A new property needs a line here and in CopiaPropriedades.
void TDAZaTEFResp::Clear() {
    Conteudo.Clear();
    Parcelas.clear();
    CorrespBancarios = TDAZaTEFRespListaCB();
    ImagemComprovante1aVia.clear();
    ImagemComprovante2aVia.clear();
    NFCeSAT = TDAZaTEFRespNFCeSAT();
    FArqBackup.clear();
    FCNFEnviado = false;
    Agencia.clear(); AgenciaDC.clear(); Autenticacao.clear(); ArqRespPendente.clear();
    ViaClienteReduzida = false;
    Banco.clear(); Cheque.clear(); ChequeDC.clear(); CMC7.clear(); CodigoAutorizacaoTransacao.clear();
    CodigoOperadoraCelular.clear(); Conta.clear(); ContaDC.clear();
    DataCheque = DataHoraTransacaoCancelada = DataHoraTransacaoComprovante = DataHoraTransacaoHost =
        DataHoraTransacaoLocal = DataPreDatado = DataVencimento = DataEntradaCDC = TDateTime();
    DocumentoPessoa.clear(); Finalizacao.clear(); Header.clear();
    ID = Moeda = 0;
    NomeAdministradora.clear(); NomeOperadoraCelular.clear(); NSU.clear(); NSUTransacaoCancelada.clear();
    NumeroLoteTransacao = 0;
    NumeroRecargaCelular.clear();
    QtdLinhasComprovante = QtdParcelas = 0;
    Rede.clear(); StatusTransacao.clear(); TextoEspecialCliente.clear(); TextoEspecialOperador.clear();
    TipoPessoa = ' ';
    TipoTransacao = 0;
    Trailer.clear(); BIN.clear();
    ValorTotal = ValorOriginal = ValorRecargaCelular = Saque = Desconto = TaxaServico = ValorEntradaCDC = 0;
    DocumentoVinculado.clear();
    TipoParcelamento = 0;
    Instituicao.clear(); ModalidadePagto.clear(); ModalidadePagtoDescrita.clear(); ModalidadePagtoExtenso.clear();
    CodigoRedeAutorizada.clear();
    Debito = Credito = Voucher = Digitado = false;
    ParceladoPor = TDAZaTEFRespParceladoPor::parcNenhum;
    TipoOperacao = TDAZaTEFRespTipoOperacao::opOutras;
    IdPagamento = IdRespostaFiscal = 0;
    SerialPOS.clear(); Estabelecimento.clear(); CodigoBandeiraPadrao.clear();
    Confirmar = false;
    QRCode.clear(); IdCarteiraDigital.clear(); NomeCarteiraDigital.clear(); CodigoPSP.clear(); NSU_TEF.clear();
    Sucesso = false;
}

// Copies by an explicit list, so a property added to the class stays out of Assign and Clone until
// it is listed here.
void TDAZaTEFResp::CopiaPropriedades(const TDAZaTEFResp& s) {
    Conteudo = s.Conteudo;
    Parcelas = s.Parcelas;
    CorrespBancarios = s.CorrespBancarios;
    ImagemComprovante1aVia = s.ImagemComprovante1aVia;
    ImagemComprovante2aVia = s.ImagemComprovante2aVia;
    NFCeSAT = s.NFCeSAT;
    FArqBackup = s.FArqBackup;
    FCNFEnviado = s.FCNFEnviado;
    Agencia = s.Agencia; AgenciaDC = s.AgenciaDC; Autenticacao = s.Autenticacao; ArqRespPendente = s.ArqRespPendente;
    ViaClienteReduzida = s.ViaClienteReduzida;
    Banco = s.Banco; Cheque = s.Cheque; ChequeDC = s.ChequeDC; CMC7 = s.CMC7;
    CodigoAutorizacaoTransacao = s.CodigoAutorizacaoTransacao; CodigoOperadoraCelular = s.CodigoOperadoraCelular;
    Conta = s.Conta; ContaDC = s.ContaDC;
    DataCheque = s.DataCheque; DataHoraTransacaoCancelada = s.DataHoraTransacaoCancelada;
    DataHoraTransacaoComprovante = s.DataHoraTransacaoComprovante; DataHoraTransacaoHost = s.DataHoraTransacaoHost;
    DataHoraTransacaoLocal = s.DataHoraTransacaoLocal; DataPreDatado = s.DataPreDatado;
    DocumentoPessoa = s.DocumentoPessoa; Finalizacao = s.Finalizacao; Header = s.Header;
    ID = s.ID; Moeda = s.Moeda;
    NomeAdministradora = s.NomeAdministradora; NomeOperadoraCelular = s.NomeOperadoraCelular; NSU = s.NSU;
    NSUTransacaoCancelada = s.NSUTransacaoCancelada; NumeroLoteTransacao = s.NumeroLoteTransacao;
    NumeroRecargaCelular = s.NumeroRecargaCelular;
    QtdLinhasComprovante = s.QtdLinhasComprovante; QtdParcelas = s.QtdParcelas;
    Rede = s.Rede; StatusTransacao = s.StatusTransacao; TextoEspecialCliente = s.TextoEspecialCliente;
    TextoEspecialOperador = s.TextoEspecialOperador; TipoPessoa = s.TipoPessoa; TipoTransacao = s.TipoTransacao;
    Trailer = s.Trailer; BIN = s.BIN;
    ValorTotal = s.ValorTotal; ValorOriginal = s.ValorOriginal; ValorRecargaCelular = s.ValorRecargaCelular;
    Saque = s.Saque; Desconto = s.Desconto; TaxaServico = s.TaxaServico;
    DocumentoVinculado = s.DocumentoVinculado; TipoParcelamento = s.TipoParcelamento;
    DataVencimento = s.DataVencimento; Instituicao = s.Instituicao; ModalidadePagto = s.ModalidadePagto;
    ModalidadePagtoDescrita = s.ModalidadePagtoDescrita; ModalidadePagtoExtenso = s.ModalidadePagtoExtenso;
    CodigoRedeAutorizada = s.CodigoRedeAutorizada;
    Debito = s.Debito; Credito = s.Credito; Voucher = s.Voucher; Digitado = s.Digitado;
    ParceladoPor = s.ParceladoPor; ValorEntradaCDC = s.ValorEntradaCDC; DataEntradaCDC = s.DataEntradaCDC;
    TipoOperacao = s.TipoOperacao; IdPagamento = s.IdPagamento; IdRespostaFiscal = s.IdRespostaFiscal;
    SerialPOS = s.SerialPOS; Estabelecimento = s.Estabelecimento; CodigoBandeiraPadrao = s.CodigoBandeiraPadrao;
    Confirmar = s.Confirmar; QRCode = s.QRCode; IdCarteiraDigital = s.IdCarteiraDigital;
    NomeCarteiraDigital = s.NomeCarteiraDigital; CodigoPSP = s.CodigoPSP; NSU_TEF = s.NSU_TEF; Sucesso = s.Sucesso;
}

// The copy brings the values that have no line, such as FArqBackup; the properties are then read
// again from the copied lines.
void TDAZaTEFResp::Assign(const TDAZaTEFResp& source) {
    if (&source == this) return;
    CopiaPropriedades(source);
    ConteudoToProperty();
}

// Creates an object of this exact class. Derived classes repeat the method with their own type, so
// a list copied through Clone keeps the type of its items.
std::unique_ptr<TDAZaTEFResp> TDAZaTEFResp::Clone() const {
    auto r = std::make_unique<TDAZaTEFResp>();
    r->Assign(*this);
    return r;
}

// Handles field 899, where the program's own data is kept beside the message; other numbers and
// unknown sequences are ignored.
void TDAZaTEFResp::ProcessarTipoInterno(const TDAZaTEFLinha& linha) {
    const TDAZaInformacao& inf = linha.Informacao;
    if (linha.Identificacao != 899) return;
    switch (linha.Sequencia) {
        case 1: FCNFEnviado = UpperCase(inf.AsString()) == "S"; break;
        case 100: Header = inf.AsString(); break;
        case 101: ID = inf.AsInteger(); break;
        case 102: DocumentoVinculado = inf.AsString(); break;
        // Adds to the amount and does not replace it. Field 003 sorts before 899, so it has been
        // read by then: "003-000 = 1000" with "899-103 = 500" gives 15.00.
        case 103: ValorTotal += inf.AsFloat(); break;
        case 104: Rede = inf.AsString(); break;
        case 500: IdPagamento = inf.AsInteger(); break;
        case 501: IdRespostaFiscal = inf.AsInteger(); break;
        case 502: SerialPOS = inf.AsString(); break;
        case 503: Estabelecimento = inf.AsString(); break;
        default: break;
    }
}

void TDAZaTEFResp::LeArquivo(const std::string& nomeArquivo) {
    // Clear comes first, so a file that cannot be read leaves an empty response; the properties
    // are filled once the lines are loaded.
    Clear();
    Conteudo.LeArquivo(nomeArquivo);
    ConteudoToProperty();
}

// --- TDAZaTEFDResp ---

void TDAZaTEFDResp::Assign(const TDAZaTEFResp& source) {
    if (&source == this) return;
    // The extra fields are copied if the source has them; from a plain TDAZaTEFResp they keep
    // their values at this point.
    if (const auto* d = dynamic_cast<const TDAZaTEFDResp*>(&source)) {
        TipoGP = d->TipoGP;
        FIndiceFPG_ECF = d->FIndiceFPG_ECF;
        FOrdemPagamento = d->FOrdemPagamento;
    }
    // Called last because it ends by reading the lines again, and 899-002 and 899-003 then have
    // the final word on the fields copied above.
    TDAZaTEFResp::Assign(source);
}

// Takes sequences 2 and 3 of field 899 and leaves the others to the base class, which has no case
// for these two.
void TDAZaTEFDResp::ProcessarTipoInterno(const TDAZaTEFLinha& linha) {
    if (linha.Identificacao == 899 && linha.Sequencia == 2)
        FIndiceFPG_ECF = linha.Informacao.AsString();
    else if (linha.Identificacao == 899 && linha.Sequencia == 3)
        FOrdemPagamento = linha.Informacao.AsInteger();
    else
        TDAZaTEFResp::ProcessarTipoInterno(linha);
}

void TDAZaTEFDResp::Clear() {
    // TipoGP is not reset here, so it keeps its value when the object is cleared.
    TDAZaTEFResp::Clear();
    FIndiceFPG_ECF.clear();
    FOrdemPagamento = 0;
}

std::unique_ptr<TDAZaTEFResp> TDAZaTEFDResp::Clone() const {
    auto r = std::make_unique<TDAZaTEFDResp>();
    r->Assign(*this);
    return r;
}

void TDAZaTEFDResp::SetIndiceFPG_ECF(const std::string& v) {
    FIndiceFPG_ECF = v;
    Conteudo.GravaInformacao(899, 2, v);
}

void TDAZaTEFDResp::SetOrdemPagamento(int v) {
    FOrdemPagamento = v;
    // Order 0 is written as "0" and not removed, as IntToStr gives it no empty form.
    Conteudo.GravaInformacao(899, 3, IntToStr(v));
}

// --- TDAZaTEFDRespTXT ---

std::unique_ptr<TDAZaTEFResp> TDAZaTEFDRespTXT::Clone() const {
    auto r = std::make_unique<TDAZaTEFDRespTXT>();
    r->Assign(*this);
    return r;
}

// Any number equal to zero approves, so "0", "000" and " 0 " all pass. Text that is not a number
// passes just as "P1" in either case, and an empty status is not approved.
bool TDAZaTEFDRespTXT::TransacaoAprovada() const {
    const std::string s = Trim(StatusTransacao);
    int64_t n = 0;
    if (LeInteiro(s, n)) return n == 0;
    return UpperCase(s) == "P1";
}

void TDAZaTEFDRespTXT::ConteudoToProperty() {
    // These three are built up by adding, and Assign calls this method on an object that already
    // holds copied values, so they must start empty or the date and the receipt lines would
    // double.
    DataHoraTransacaoComprovante = TDateTime();
    ImagemComprovante1aVia.clear();
    ImagemComprovante2aVia.clear();
    bool temParcelas = false;

    for (int i = 0; i < Conteudo.Count(); ++i) {
        // l, inf and s all refer to the scratch line, so nothing in this loop may read another
        // line from Conteudo. Fields that need several lines are therefore gathered after it.
        const TDAZaTEFLinha& l = Conteudo.Linha(i);
        const TDAZaInformacao& inf = l.Informacao;
        const std::string& s = inf.AsString();
        switch (l.Identificacao) {
            case 0: Header = s; break;
            case 1: ID = inf.AsInteger(); break;
            case 2: DocumentoVinculado = s; break;
            case 3: ValorTotal = inf.AsFloat(); break;
            case 4: Moeda = inf.AsInteger(); break;
            case 5: CMC7 = s; break;
            case 6: TipoPessoa = s.empty() ? ' ' : s[0]; break;
            case 7: DocumentoPessoa = s; break;
            case 8: DataCheque = inf.AsDate(); break;
            case 9: StatusTransacao = s; break;
            case 10:
                switch (l.Sequencia) {
                    case 0: Rede = s; break;
                    case 1: NFCeSAT.CNPJCredenciadora = s; break;
                    case 2: NFCeSAT.Bandeira = s; break;
                    case 3: CodigoBandeiraPadrao = s; break;
                    case 4: BIN = s; break;
                    case 5: NFCeSAT.UltimosQuatroDigitos = s; break;
                    default: break;
                }
                break;
            case 11: TipoTransacao = inf.AsInteger(); break;
            case 12: NSU = s; break;
            case 13: CodigoAutorizacaoTransacao = s; break;
            case 14: NumeroLoteTransacao = inf.AsInt64(); break;
            case 15: DataHoraTransacaoHost = inf.AsTimeStamp(); break;
            case 16: DataHoraTransacaoLocal = inf.AsTimeStamp(); break;
            case 17:
                TipoParcelamento = inf.AsInteger();
                // A field 017 with 0 gives parcLoja, while a missing field leaves ParceladoPor as
                // it was, although TipoParcelamento is 0 in both cases after a Clear.
                ParceladoPor = TipoParcelamento == 0   ? TDAZaTEFRespParceladoPor::parcLoja
                               : TipoParcelamento == 1 ? TDAZaTEFRespParceladoPor::parcADM
                                                       : TDAZaTEFRespParceladoPor::parcNenhum;
                break;
            case 18: QtdParcelas = inf.AsInteger(); break;
            case 19: temParcelas = true; break;
            // Numbered lines that are read by sequence after the loop; listing them keeps them out
            // of the default case.
            case 20: case 21: case 29: break;
            // The date is the whole part of the value and the time the fraction, so adding both
            // gives the full moment, and one of them alone still counts.
            case 22: DataHoraTransacaoComprovante = DataHoraTransacaoComprovante + inf.AsDate().Value; break;
            case 23: DataHoraTransacaoComprovante = DataHoraTransacaoComprovante + inf.AsTime().Value; break;
            case 24: DataPreDatado = inf.AsDate(); break;
            case 25: NSUTransacaoCancelada = s; break;
            case 26: DataHoraTransacaoCancelada = inf.AsTimeStamp(); break;
            case 27: Finalizacao = s; break;
            case 28: QtdLinhasComprovante = inf.AsInteger(); break;
            case 30: TextoEspecialOperador = s; break;
            case 31: TextoEspecialCliente = s; break;
            case 32: Autenticacao = s; break;
            case 33: Banco = s; break;
            case 34: Agencia = s; break;
            case 35: AgenciaDC = s; break;
            case 36: Conta = s; break;
            case 37: ContaDC = s; break;
            case 38: Cheque = s; break;
            case 39: ChequeDC = s; break;
            case 40: NomeAdministradora = s; break;
            case 131: Instituicao = s; break;
            // The lines come in key order, so this field overrides 010-003 when both are present,
            // as 136 does with 010-004.
            case 132: CodigoBandeiraPadrao = s; break;
            case 136: BIN = s; break;
            case 300:
                if (l.Sequencia == 1) NFCeSAT.DataExpiracao = s;
                else if (l.Sequencia == 2) NFCeSAT.DonoCartao = s;
                break;
            case 565:
                if (l.Sequencia == 10) {
                    int64_t n = 2;
                    // Characters 3 and 4 hold the length of the document that follows: "010512345"
                    // has length 5 and gives "12345". An unreadable or negative length becomes 2;
                    // a negative one would turn into a huge size_t below.
                    if (s.size() < 4 || !LeInteiro(s.substr(2, 2), n) || n < 0) n = 2;
                    DocumentoPessoa = s.size() > 4 ? s.substr(4, size_t(n)) : std::string();
                } else {
                    ProcessarTipoInterno(l);
                }
                break;
            case 600: NFCeSAT.CNPJCredenciadora = s; break;
            case 601: NFCeSAT.Bandeira = s; break;
            case 602: NFCeSAT.Autorizacao = s; break;
            case 603: NFCeSAT.CodCredenciadora = s; break;
            case 715:
                if (l.Sequencia == 17) {
                    NFCeSAT.DonoCartao = s;
                } else if (l.Sequencia == 18) {
                    const std::string t = Trim(s);
                    // The first six characters go to BIN, the seventh is skipped and up to four
                    // are taken from the eighth: "123456*7890" gives "7890" and "123456". Seven
                    // characters or fewer leave the last digits empty.
                    NFCeSAT.UltimosQuatroDigitos = t.size() > 7 ? t.substr(7, 4) : std::string();
                    BIN = t.substr(0, 6);
                }
                break;
            case 999: Trailer = s; break;
            default: ProcessarTipoInterno(l); break;
        }
    }

    // Removes one quote at each end, independently. Blanks inside the quotes stay, which keeps the
    // receipt's alignment; the second test for empty covers a value that was a single quote.
    auto semAspas = [](std::string v) {
        if (!v.empty() && v.front() == '"') v.erase(0, 1);
        if (!v.empty() && v.back() == '"') v.pop_back();
        return v;
    };
    if (QtdLinhasComprovante > 0) {
        // The first copy takes exactly the announced number of lines. A missing one comes as a
        // blank, so the lines after it keep their place.
        for (int i = 1; i <= QtdLinhasComprovante; ++i)
            ImagemComprovante1aVia.push_back(semAspas(Conteudo.LeInformacao(29, i).AsString()));
        // The second copy continues the numbering: with 20 announced lines it starts at 21 and
        // stops at the first gap. AchaLinha decides, because LeInformacao returns a value even for
        // a missing line.
        for (int i = QtdLinhasComprovante + 1; i <= 999 && Conteudo.AchaLinha(29, i) >= 0; ++i)
            ImagemComprovante2aVia.push_back(semAspas(Trim(Conteudo.LeInformacao(29, i).AsString())));
        // Without lines of its own, the second copy repeats the first.
        if (ImagemComprovante2aVia.empty()) ImagemComprovante2aVia = ImagemComprovante1aVia;
    }

    // A response asks for confirmation when it announces receipt lines.
    Confirmar = QtdLinhasComprovante > 0;
    // Compares the exact text, so "00" or "P1" does not count here although TransacaoAprovada
    // accepts them.
    Sucesso = StatusTransacao == "0";

    Parcelas.clear();
    if (temParcelas) {
        // Instalment n is put together from 019-n, 020-n and 021-n; a missing part gives an empty
        // date or a zero amount. The limit of 999 is the largest sequence a three-digit key can
        // hold.
        for (int n = 1; n <= QtdParcelas && n <= 999; ++n) {
            TDAZaTEFRespParcela p;
            p.Vencimento = Conteudo.LeInformacao(19, n).AsDate();
            p.Valor = Conteudo.LeInformacao(20, n).AsFloat();
            p.NSUParcela = Conteudo.LeInformacao(21, n).AsString();
            Parcelas.push_back(p);
        }
    }

    // Both flags depend on the type number alone. A type outside these ranges, or a missing one,
    // which is 0 after a Clear, leaves both false and falls to opOutras below.
    Debito = (TipoTransacao >= 20 && TipoTransacao <= 25) || TipoTransacao == 40;
    Credito = TipoTransacao >= 10 && TipoTransacao <= 12;
    switch (TipoTransacao) {
        case 10: case 20: case 23: TipoOperacao = TDAZaTEFRespTipoOperacao::opAvista; break;
        case 11: case 12: case 22: TipoOperacao = TDAZaTEFRespTipoOperacao::opParcelado; break;
        case 21: case 24: case 25:
            TipoOperacao = TDAZaTEFRespTipoOperacao::opPreDatado;
            DataPreDatado = Conteudo.LeInformacao(24, 0).AsDate();
            break;
        case 40:
            TipoOperacao = TDAZaTEFRespTipoOperacao::opParcelado;
            // Type 40 overrides what field 017 said, which is why this runs after the loop.
            ParceladoPor = TDAZaTEFRespParceladoPor::parcADM;
            break;
        default: TipoOperacao = TDAZaTEFRespTipoOperacao::opOutras; break;
    }
}

// --- lists ---

TDAZaTEFResp& TDAZaTEFRespostas::Objects(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("Índice fora da lista: " + IntToStr(index));
    return *FItens[size_t(index)];
}

TDAZaTEFResp& TDAZaTEFRespostas::Add(std::unique_ptr<TDAZaTEFResp> item) {
    FItens.push_back(std::move(item));
    // The reference is to the object and not to the vector's slot, so it stays valid when the list
    // grows and until the item is deleted.
    return *FItens.back();
}

TDAZaTEFResp& TDAZaTEFRespostas::Insert(int index, std::unique_ptr<TDAZaTEFResp> item) {
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count()) throw std::out_of_range("Índice fora da lista: " + IntToStr(index));
    return **FItens.insert(FItens.begin() + index, std::move(item));
}

void TDAZaTEFRespostas::Delete(int index) {
    if (index < 0 || index >= Count()) throw std::out_of_range("Índice fora da lista: " + IntToStr(index));
    // Erasing the pointer destroys the response, so references to it obtained earlier must no
    // longer be used.
    FItens.erase(FItens.begin() + index);
}

void TDAZaTEFRespostas::Assign(const TDAZaTEFRespostas& source) {
    if (&source == this) return;
    std::vector<std::unique_ptr<TDAZaTEFResp>> copia;
    // The copies are made in a separate list first, so if a Clone throws, this list is still as it
    // was.
    for (const auto& r : source.FItens) copia.push_back(r->Clone());
    FItens = std::move(copia);
}

double TDAZaTEFRespostasPendentes::TotalPago() const {
    double t = 0;
    // Saque is taken off the amount: a total of 100.00 with 20.00 of Saque counts as 80.00.
    // Rounding is done once on the sum, not per item.
    for (int i = 0; i < Count(); ++i) t += Objects(i).ValorTotal - Objects(i).Saque;
    return RoundHalfEven(t, 2);
}

double TDAZaTEFRespostasPendentes::TotalDesconto() const {
    double t = 0;
    for (int i = 0; i < Count(); ++i) t += Objects(i).Desconto;
    // The sign is turned, so discounts adding up to 5.00 are returned as -5.00.
    return -RoundHalfEven(t, 2);
}

double TDAZaTEFDRespostasPendentes::SaldoRestante() const {
    double t = 0;
    for (int i = 0; i < Count(); ++i) {
        const auto* d = dynamic_cast<const TDAZaTEFDResp*>(&Objects(i));
        // Counts the responses that have no payment order yet; those of another class are skipped.
        // With SaldoAPagar 100.00 and one response of 80.00, Saque 20.00 and Desconto 5.00, t is
        // 65.00 and the result 35.00.
        if (d && d->OrdemPagamento() == 0) t += d->ValorTotal - d->Saque + d->Desconto;
    }
    // Subtracting two rounded doubles can again leave a tiny remainder, so the difference is
    // rounded too.
    return RoundHalfEven(SaldoAPagar - RoundHalfEven(t, 2), 2);
}

}  // namespace vantre
