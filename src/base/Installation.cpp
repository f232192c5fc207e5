/*
 * Reads, creates and amends the file with the installation's keys and passwords. Load checks the
 * values with Problem and caches them under the file's path and identity; Create runs the same
 * check before it writes. The functions that write the file call EsqueceLido afterwards, so that
 * the next Load reads it again. The cache variables are shared by all threads and are touched only
 * under g_mutex.
 */
#include "base/Installation.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "base/ProtectedValue.h"
#include "base/Workstation.h"

namespace vantre {
namespace {

// These names are what stands in existing files. After a change to a required one, Load would read
// its value as empty and Problem would refuse the file.
constexpr const char* kSection = "INSTALACAO";
constexpr const char* kScrambler = "CHAVE_EMBARALHAMENTO";
constexpr const char* kPassword = "SENHA_BANCO";
constexpr const char* kBusinessKey = "CHAVE_NEGOCIO";
constexpr const char* kReportUser = "USUARIO_RELATORIOS";
constexpr const char* kReportPassword = "SENHA_RELATORIOS";
constexpr const char* kDefaultReportUser = "vantre_relatorios";
constexpr std::string_view kPasswordAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The message in Problem repeats this number as text, so the two change together.
constexpr size_t kScramblerLength = 94;
constexpr size_t kBusinessKeyBytes = 32;
constexpr size_t kTamanhoMaximo = 64 * 1024;  // bytes: the file holds a few short lines

// Guards the four variables below. The cached values count only while g_hasCache is true.
std::mutex g_mutex;
std::string g_cachedPath;
FileIdentity g_cachedId;
InstallationSettings g_cached;
bool g_hasCache = false;

// Values are written between double quotes: INI values are trimmed, and the scrambler key may
// begin or end with a blank.
std::string Quoted(const std::string& v) { return "\"" + v + "\""; }
// Takes off one pair of quotes and leaves the blanks inside. A value without quotes is returned as
// it is.
std::string Unquoted(const std::string& v) {
    return v.size() >= 2 && v.front() == '"' && v.back() == '"' ? v.substr(1, v.size() - 2) : v;
}

// Empty when the values are sound, else what is wrong.
std::string Problem(const InstallationSettings& s) {
    // The first problem found is the one told. The texts end without a full stop because the
    // callers put them inside their own sentence.
    if (s.ChaveEmbaralhamento.size() != kScramblerLength)
        return "a chave de embaralhamento deve ter 94 caracteres";
    for (char c : s.ChaveEmbaralhamento)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '))
            return "a chave de embaralhamento só pode ter letras maiúsculas, dígitos e espaços";
    if (s.SenhaPadraoBanco.empty()) return "a senha padrão do banco de dados está vazia";
    // A line break would split the INI line. As c is unsigned, the bytes of accented letters are
    // above 127 and pass.
    for (unsigned char c : s.SenhaPadraoBanco)
        if (c < 32 || c == '"') return "a senha padrão do banco de dados tem caracteres não permitidos";
    // Base64 that cannot be decoded arrives from Load as an empty key and is refused here.
    if (s.ChaveNegocio.size() != kBusinessKeyBytes) return "a chave do negócio deve ter 32 bytes";
    // Both empty is valid: it is the state that AcrescentaUsuarioRelatorios completes.
    if (s.UsuarioRelatorios.empty() != s.SenhaRelatorios.empty())
        return "o usuário e a senha do banco dos relatórios devem vir juntos";
    for (size_t i = 0; i < s.UsuarioRelatorios.size(); ++i) {
        const char c = s.UsuarioRelatorios[i];
        // At most 63 characters, and no digit in first place: "rel_1" passes, "1rel" does not.
        if (!((c >= 'a' && c <= 'z') || c == '_' || (i > 0 && c >= '0' && c <= '9')) || i >= 63)
            return "o usuário do banco dos relatórios só pode ter letras minúsculas, dígitos e \"_\"";
    }
    for (unsigned char c : s.SenhaRelatorios)
        if (c < 32 || c == '"') return "a senha do banco dos relatórios tem caracteres não permitidos";
    return "";
}

std::string RandomText(size_t n, std::string_view alphabet) {
    std::string out;
    // Refused bytes leave the text short, so another n bytes are drawn until it is full.
    while (out.size() < n) {
        for (unsigned char b : RandomBytes(n)) {
            // Rejection keeps every character equally likely.
            const unsigned limit = 256 - 256 % unsigned(alphabet.size());
            if (b < limit && out.size() < n) out += alphabet[b % alphabet.size()];
        }
    }
    return out;
}

}  // namespace

std::string Installation::FilePath() { return ProgramFolder::File("CONF/INSTALACAO.INI"); }

bool Installation::Exists() {
    FileIdentity id;
    try {
        return StatFile(FilePath(), id);
    } catch (const EInOutError&) {
        return true;  // something is there that cannot be looked at: Load tells what
    }
}

namespace {
// A file written here is read again: one removed and written anew within the clock's tick can get the
// old inode, size and times, which the identity alone would take for the file already read.
void EsqueceLido() {
    // Takes the lock itself, so it must not be called with g_mutex held: a std::mutex cannot be
    // locked twice by one thread.
    std::lock_guard lock(g_mutex);
    g_hasCache = false;
}
}  // namespace

InstallationSettings Installation::Load() {
    const std::string path = FilePath();
    // Held until the return, so threads that call together wait for one read and then find the
    // cache filled.
    std::lock_guard lock(g_mutex);
    FileIdentity id;
    // A file that is there but cannot be read (a folder in its place, no permission, too big) is
    // told as such, in the same family as a damaged one.
    std::string bytes;
    try {
        if (!StatFile(path, id))
            throw EInstalacao("A chave do negócio (CONF/INSTALACAO.INI) não foi encontrada nesta estação (" + path +
                              "). Copie o arquivo CONF/INSTALACAO.INI da primeira estação da instalação para a "
                              "pasta CONF do programa.");
        // The file's identity is looked up on every call, so a replaced file is noticed without a
        // restart. The caller gets a copy.
        if (g_hasCache && g_cachedPath == path && g_cachedId == id) return g_cached;
        struct stat st;
        // stat follows links, so a link to a plain file is accepted.
        if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throw EInstalacao("O arquivo de instalação \"" + path + "\" não pode ser lido: " +
                              (S_ISDIR(st.st_mode) ? "no lugar dele há uma pasta." : "ele não é um arquivo comum."));
        // StatFile has just found the file, so false here means that it went away in between.
        if (!ReadWholeFile(path, bytes, &id, kTamanhoMaximo))
            throw EInstalacao("O arquivo de instalação \"" + path + "\" foi removido durante a leitura.");
    } catch (const EInOutError& e) {
        throw EInstalacao("O arquivo de instalação não pode ser lido: " + e.Message() + ".");
    }
    TMemIniFile ini;
    // The object has no file name and takes the bytes as they are, without the DecodeText of the
    // constructor that reads a file.
    ini.SetText(bytes);
    InstallationSettings s;
    // A missing key reads as "", which Problem then judges like an empty value.
    s.ChaveEmbaralhamento = Unquoted(ini.ReadString(kSection, kScrambler, ""));
    s.SenhaPadraoBanco = Unquoted(ini.ReadString(kSection, kPassword, ""));
    // Clearing drops whatever a failed decode may have left, so that Problem sees the wrong
    // length.
    if (!DecodeBase64(ini.ReadString(kSection, kBusinessKey, ""), s.ChaveNegocio)) s.ChaveNegocio.clear();
    s.UsuarioRelatorios = Unquoted(ini.ReadString(kSection, kReportUser, ""));
    s.SenhaRelatorios = Unquoted(ini.ReadString(kSection, kReportPassword, ""));
    if (const std::string p = Problem(s); !p.empty())
        throw EInstalacao("O arquivo de instalação \"" + path + "\" está danificado: " + p + ".");
    // Reached only with values that passed Problem, so a damaged file is never cached and is read
    // anew on the next call.
    g_cachedPath = path;
    g_cachedId = id;
    g_cached = s;
    g_hasCache = true;
    return s;
}

InstallationSettings Installation::RandomSettings() {
    InstallationSettings s;
    // The 37 characters are the ones Problem allows. A blank may fall at either end, which is why
    // the value is quoted in the file.
    s.ChaveEmbaralhamento = RandomText(kScramblerLength, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
    s.SenhaPadraoBanco = RandomText(24, kPasswordAlphabet);
    // Raw bytes, unlike the other values; they become Base64 text only in the file.
    s.ChaveNegocio = RandomBytes(kBusinessKeyBytes);
    s.UsuarioRelatorios = kDefaultReportUser;
    s.SenhaRelatorios = RandomText(24, kPasswordAlphabet);
    return s;
}

InstallationSettings Installation::Create() {
    InstallationSettings s = RandomSettings();
    Create(s);
    return s;
}

void Installation::Create(const InstallationSettings& values) {
    // Checked before the disk is touched, so that no file is written that Load would refuse.
    if (const std::string p = Problem(values); !p.empty())
        throw EInstalacao("Configurações de instalação inválidas: " + p + ".");
    const std::string path = FilePath();
    std::error_code ec;
    // A folder that already exists is no error, and the ec form lets a failure be told as
    // EInstalacao.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) throw EInstalacao("Não foi possível criar a pasta de \"" + path + "\": " + MotivoErroSistema(ec.value()));
    TMemIniFile ini;
    // SetStrings replaces the whole content, so it comes before the writes. The line stands ahead
    // of the section header.
    ini.SetStrings({"; Configurações desta instalação: copie este arquivo para a pasta CONF de cada estação."});
    ini.WriteString(kSection, kScrambler, Quoted(values.ChaveEmbaralhamento));
    ini.WriteString(kSection, kPassword, Quoted(values.SenhaPadraoBanco));
    // Base64 has no blanks at its ends to protect, so it goes without quotes, and Load reads it
    // without Unquoted.
    ini.WriteString(kSection, kBusinessKey, EncodeBase64(values.ChaveNegocio));
    // Without a report user both keys are left out, and Load gives them back as two empty values.
    if (!values.UsuarioRelatorios.empty()) {
        ini.WriteString(kSection, kReportUser, Quoted(values.UsuarioRelatorios));
        ini.WriteString(kSection, kReportPassword, Quoted(values.SenhaRelatorios));
    }
    // Mode 0600 lets only the owner read the file. With the last argument true, a false result is
    // reported as a file already there, so an existing key is not lost.
    if (!WriteFileAtomically(path, ini.GetText(), 0600, true))
        throw EInstalacao("O arquivo de instalação \"" + path +
                          "\" já existe e não foi substituído: ele guarda a chave do negócio.");
    EsqueceLido();
}

// Returns true when a user was added, false when the file already names one.
bool Installation::AcrescentaUsuarioRelatorios() {
    const InstallationSettings atual = Load();  // a damaged file is reported, never rewritten
    if (!atual.UsuarioRelatorios.empty()) return false;
    const std::string path = FilePath();
    std::string bytes;
    if (!ReadWholeFile(path, bytes, nullptr, kTamanhoMaximo))
        throw EInstalacao("O arquivo de instalação \"" + path + "\" foi removido durante a leitura.");
    TMemIniFile ini;
    // The file's own text is amended instead of being rebuilt from atual, so its comments and
    // other keys stay.
    ini.SetText(bytes);
    ini.WriteString(kSection, kReportUser, Quoted(kDefaultReportUser));
    ini.WriteString(kSection, kReportPassword, Quoted(RandomText(24, kPasswordAlphabet)));
    // Here the existing file is meant to be replaced, so the last argument that Create passes is
    // left out.
    WriteFileAtomically(path, ini.GetText(), 0600);
    EsqueceLido();
    return true;
}

bool Installation::CorrigePermissoes() {
    const std::string path = FilePath();
    struct stat st;
    // Only a plain file: a folder in its place is Load's to report, never to be made private.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) == 0) return false;
    if (chmod(path.c_str(), 0600) != 0)
        throw EInstalacao("O arquivo de instalação \"" + path +
                          "\" pode ser lido por outros usuários deste computador e suas permissões não puderam ser "
                          "corrigidas.");
    return true;
}

}  // namespace vantre
