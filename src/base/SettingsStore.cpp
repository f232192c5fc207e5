/*
 * Keeps settings as rows of a data-packet file, found by NOME, with a column for each kind of
 * value. Reads go through Parsed, which shares one cached, read-only data set per path, and Lookup
 * picks the row and column. The Grava functions lock the path, copy that data set, change one row
 * and let Save replace the whole file and drop the cache entry. Secret texts are decrypted as they
 * are handed out and encrypted in Save, so the cache holds them just as the file does.
 */
#include "base/SettingsStore.h"
#include "base/SettingsStoreGravado.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "base/DataPacket.h"
#include "base/Exception.h"
#include "base/Installation.h"
#include "base/ProgramFolder.h"
#include "base/ProtectedValue.h"
#include "base/SecretKeys.h"
#include "base/Text.h"
#include "base/Workstation.h"

namespace vantre {
namespace {

// Parsed files, reused while the file's identity (inode, size, modification and change times in
// nanoseconds) stays the same, so a rewrite by another program is seen at the next read.
struct CacheEntry {
    FileIdentity id;
    // Shared and const: a reader keeps its data set alive even when the entry is replaced or
    // erased meanwhile.
    std::shared_ptr<const TMemDataSet> data;
};
// Guards g_cache and g_ignorados. It is not held while a file is read or parsed, so two threads
// may parse the same file at once; the later one's result stays in the cache.
std::mutex g_cacheMutex;
std::unordered_map<std::string, CacheEntry> g_cache;

// Guards the map only; the mutex stored for each path is what makes writers of that file take
// turns. Entries are not removed, so later callers get the same mutex. The key is the path text as
// given, so writers of one file must spell its path alike.
std::mutex g_locksMutex;
std::unordered_map<std::string, std::shared_ptr<std::mutex>> g_locks;

std::shared_ptr<std::mutex> LockOf(const std::string& path) {
    std::lock_guard lock(g_locksMutex);
    auto& m = g_locks[path];
    if (!m) m = std::make_shared<std::mutex>();
    return m;
}

void Forget(const std::string& path) {
    std::lock_guard lock(g_cacheMutex);
    g_cache.erase(path);
}

// The files that cannot be read which the readers take as missing, each while its content stays
// what it was when it was set aside.
std::unordered_map<std::string, FileIdentity> g_ignorados;

// The parsed file; nullptr when it does not exist, or, for a reader (`leitura`), when it is a
// file set aside by IgnoraArquivoIlegivel that is still as it was.
std::shared_ptr<const TMemDataSet> Parsed(const std::string& path, bool leitura = true) {
    FileIdentity id;
    if (!StatFile(path, id)) {
        Forget(path);
        return nullptr;
    }
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(path);
        // Looked up before the set-aside list: a cached entry with this identity means the content
        // did parse.
        if (it != g_cache.end() && it->second.id == id) return it->second.data;
        if (leitura)
            if (auto ig = g_ignorados.find(path); ig != g_ignorados.end() && ig->second == id) return nullptr;
    }
    std::string bytes;
    if (!ReadWholeFile(path, bytes, &id, DataPacketSizeLimit)) return nullptr;
    auto ds = std::make_shared<TMemDataSet>();
    try {
        ParseDataPacket(bytes, *ds);
    } catch (EDatabaseError& e) {
        // The parser sees only bytes, so the path is added here. A plain `throw` keeps the
        // exception's type and the changed message. Nothing was cached, so the next read parses
        // the file again.
        e.SetMessage(e.Message() + " (" + path + ")");
        throw;
    }
    std::lock_guard lock(g_cacheMutex);
    g_cache[path] = {id, ds};
    return ds;
}

// The row whose NOME is `nome` exactly; -1 when none.
int FindRow(const TMemDataSet& ds, const std::string& nome) {
    const int f = ds.FieldByName("NOME").Index();
    // An exact, case-sensitive match; the first of duplicate rows wins and a row without a text
    // NOME is skipped.
    for (int r = 0; r < ds.RecordCount(); ++r)
        if (const std::string* s = ds.Row(r)[size_t(f)].Get<std::string>(); s && *s == nome) return r;
    return -1;
}

// The column of the key's row (Null for a null column); nothing when the file or the row is missing.
std::optional<Variant> Lookup(const std::string& nome, const std::string& arquivo, const char* coluna) {
    // An empty optional makes the readers use their default. A row whose column is Null still
    // counts as found, so the Variant's own conversion decides the result and not the default.
    const auto ds = Parsed(arquivo);
    if (!ds) return std::nullopt;
    const int r = FindRow(*ds, nome);
    if (r < 0) return std::nullopt;
    return ds->Row(r)[size_t(ds->FieldByName(coluna).Index())];
}

std::string PlainText(const std::string& nome, const Variant& v) {
    const std::string s = v.AsString();
    // Only secret keys are decrypted; under another key, a text that happens to begin with the
    // marker comes back as it is.
    return EhChaveSecreta(nome) ? DesprotegeValor(s) : s;
}

// Differs from the -1 that FindRow gives when the written row was deleted: with -1 no row is
// strict, so removing a key works without the business key even if older plain secrets remain.
constexpr int kEveryRow = -2;

// Writes the whole file; the secret keys' TEXTO goes protected. Without the business key an
// older plain secret that this write does not touch stays as it was (the write of another key
// goes on); the row being written (`strictRow`, every row for kEveryRow) is never written plain.
// Caller holds the path's lock.
void Save(const std::string& arquivo, TMemDataSet ds, int strictRow = kEveryRow) {
    // A data set without one of these columns is written as it is.
    const int nome = ds.FieldIndex("NOME"), texto = ds.FieldIndex("TEXTO");
    if (nome >= 0 && texto >= 0)
        for (int r = 0; r < ds.RecordCount(); ++r) {
            const auto& row = ds.Row(r);
            const std::string* key = row[size_t(nome)].Get<std::string>();
            if (!key || !EhChaveSecreta(*key) || row[size_t(texto)].IsEmpty()) continue;
            const std::string value = row[size_t(texto)].AsString();
            // A protected value is not encrypted again, so its stored text does not change when
            // another key is saved.
            if (value.empty() || EhValorProtegido(value)) continue;
            std::string stored;
            try {
                stored = ProtegeValor(value);
            } catch (const EInstalacao&) {
                // Writing row 4 without the business key: a plain secret in row 2 is left as it
                // was, one in row 4 stops the write before the file is touched.
                if (strictRow == kEveryRow || strictRow == r) throw;
                continue;
            }
            ds.SetRecNo(r);
            ds.SetValue(texto, stored);
        }
    const std::string bytes = WriteDataPacket(ds);
    try {
        WriteFileAtomically(arquivo, bytes);
    } catch (...) {
        // After a failed write the cache is dropped too, so the next read goes by what is on disk.
        Forget(arquivo);
        throw;
    }
    Forget(arquivo);
}

// The writers' common steps: the key's row changed by `change` (row -1 when there is none).
void Write(const std::string& chave, const std::string& arquivo,
           const std::function<void(TMemDataSet&, int row, const std::string& nome)>& change) {
    const std::string nome = UpperCase(chave);
    // The shared pointer stays in a local variable so that the mutex outlives the guard. The lock
    // spans reading, changing and saving; otherwise two writers could start from the same data and
    // one change would be lost.
    const auto lock = LockOf(arquivo);
    std::lock_guard guard(*lock);
    // Read as a writer: a file set aside as unreadable raises its parse error here instead of
    // passing for a missing one.
    const auto current = Parsed(arquivo, false);
    if (!current)
        throw EDatabaseError("O arquivo de configuração \"" + arquivo + "\" não existe: nada foi gravado.");
    // A copy, because the cached data set is shared with readers.
    TMemDataSet ds = *current;
    change(ds, FindRow(ds, nome), nome);
    // Searched again because the change may have appended the row or deleted it.
    const int written = FindRow(ds, nome);
    Save(arquivo, std::move(ds), written);
}

// Changes one column and leaves the row's others alone, so a key can hold a number, a text and a
// logical value together.
void SetColumn(TMemDataSet& ds, int row, const std::string& nome, const char* coluna, Variant v) {
    const int f = ds.FieldByName(coluna).Index();
    if (row < 0) {
        ds.Append();
        ds.SetValue("NOME", nome);
    } else {
        ds.SetRecNo(row);
    }
    ds.SetValue(f, std::move(v));
}

}  // namespace

bool ArquivoDadosLegivel(const std::string& arquivo, std::string& motivo) {
    motivo.clear();
    try {
        // Parsed as a writer would, so a file already set aside still reports its reason. A
        // missing file raises nothing and counts as readable.
        Parsed(arquivo, false);
        return true;
    } catch (const Exception& e) {
        motivo = e.Message();
        return false;
    }
}

void IgnoraArquivoIlegivel(const std::string& arquivo) {
    FileIdentity id;
    if (!StatFile(arquivo, id)) return;
    std::lock_guard lock(g_cacheMutex);
    // Records the identity without testing the content. Once the file changes, the identity no
    // longer matches and readers parse it again.
    g_ignorados[arquivo] = id;
}

std::string LerTextoXML(const std::string& chave, const std::string& arquivo, const std::string& padrao) {
    // Names are looked up in upper case, as Write stores them; a row whose NOME has lower-case
    // letters is reached only by the Exato readers.
    const std::string nome = UpperCase(chave);
    const auto v = Lookup(nome, arquivo, "TEXTO");
    return v ? PlainText(nome, *v) : padrao;
}

int LerInteiroXML(const std::string& chave, const std::string& arquivo, int padrao) {
    const auto v = Lookup(UpperCase(chave), arquivo, "NUMERO");
    return v ? v->AsInteger() : padrao;
}

double LerFloatXML(const std::string& chave, const std::string& arquivo, double padrao) {
    const auto v = Lookup(UpperCase(chave), arquivo, "NUMERO");
    return v ? v->AsFloat() : padrao;
}

bool LerLogicoXML(const std::string& chave, const std::string& arquivo, bool padrao) {
    const auto v = Lookup(UpperCase(chave), arquivo, "LOGICO");
    return v ? v->AsBoolean() : padrao;
}

// NUMERO decides when it has a value, and TEXTO is tried only when it is empty. `gravado` keeps
// what was found, so a caller can show an invalid value.
NumeroGravado NumeroDaLinha(const Variant& numero, const Variant& texto) {
    NumeroGravado r;
    r.estado = NumeroGravado::Invalido;
    if (!numero.IsEmpty()) {
        const double v = numero.AsFloat();
        r.gravado = numero.AsString();
        // Whole numbers within the range of an int: 3.0 gives 3, while 3.5 stays Invalido and does
        // not fall back to the text.
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9) {
            r.estado = NumeroGravado::Valido;
            r.valor = int(v);
        }
        return r;
    }
    r.gravado = texto.AsString();
    const std::string t = Trim(r.gravado);
    const size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    // Nine digits at most, so std::stoi cannot overflow a 32-bit int. " -12 " gives -12; an empty
    // text, a lone sign or "3a" stays Invalido.
    if (i == t.size() || t.size() - i > 9) return r;
    for (size_t j = i; j < t.size(); ++j)
        if (t[j] < '0' || t[j] > '9') return r;
    r.estado = NumeroGravado::Valido;
    r.valor = std::stoi(t);
    return r;
}

NumeroGravado LerNumeroGravado(const std::string& chave, const std::string& arquivo) {
    const auto ds = Parsed(arquivo);
    if (!ds) return {};
    const int row = FindRow(*ds, UpperCase(chave));
    if (row < 0) return {};
    // TEXTO may be absent from the file; an empty Variant then stands for it.
    const int texto = ds->FieldIndex("TEXTO");
    return NumeroDaLinha(ds->Row(row)[size_t(ds->FieldByName("NUMERO").Index())],
                         texto < 0 ? Variant() : ds->Row(row)[size_t(texto)]);
}

// Unlike LerInteiroXML, it also accepts a number kept as text and returns `padrao` for an invalid
// one.
int LerOpcaoXML(const std::string& chave, const std::string& arquivo, int padrao) {
    const NumeroGravado n = LerNumeroGravado(chave, arquivo);
    return n.estado == NumeroGravado::Valido ? n.valor : padrao;
}

void GravaTextoXML(const std::string& chave, const std::string& valor, const std::string& arquivo) {
    Write(chave, arquivo, [&](TMemDataSet& ds, int row, const std::string& nome) {
        // A blank text deletes the whole row, its number and logical value included, so later
        // reads give their defaults. Any other text is stored untrimmed.
        if (Trim(valor).empty()) {
            if (row >= 0) {
                ds.SetRecNo(row);
                ds.Delete();
            }
            return;
        }
        SetColumn(ds, row, nome, "TEXTO", valor);
    });
}

void GravaNumeroXML(const std::string& chave, int valor, const std::string& arquivo) {
    Write(chave, arquivo, [&](TMemDataSet& ds, int row, const std::string& nome) {
        // NUMERO is a Float column, hence the conversion.
        SetColumn(ds, row, nome, "NUMERO", double(valor));
    });
}

void GravaLogicoXML(const std::string& chave, bool valor, const std::string& arquivo) {
    Write(chave, arquivo, [&](TMemDataSet& ds, int row, const std::string& nome) {
        SetColumn(ds, row, nome, "LOGICO", valor);
    });
}

std::string ArquivoConfiguracao() { return ProgramFolder::File("CONF/CONFIGURACAO.XML"); }

std::vector<TFieldDef> CamposConfiguracao() {
    return {{"NOME", TFieldType::String, 50},
            {"NUMERO", TFieldType::Float, 0},
            {"TEXTO", TFieldType::String, 500},
            {"LOGICO", TFieldType::Boolean, 0},
            {"DATA", TFieldType::DateTime, 0}};
}

bool CriaArquivoConfiguracao(const std::string& arquivo, const std::string& versao) {
    std::error_code ec;
    const auto parent = std::filesystem::path(arquivo).parent_path();
    // With the error code, a failure comes back in `ec` and is raised below as EInOutError; a
    // folder that already exists is no error.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) throw EInOutError("Não foi possível criar a pasta \"" + parent.string() + "\": " + ec.message());
    TMemDataSet ds(CamposConfiguracao());
    ds.Append();
    ds.SetValue("NOME", "VERSAO");
    ds.SetValue("TEXTO", versao);
    // The same lock as the other writers, so creation cannot interleave with a Save on this path.
    const auto lock = LockOf(arquivo);
    std::lock_guard guard(*lock);
    const bool created = WriteFileAtomically(arquivo, WriteDataPacket(ds), -1, true);
    Forget(arquivo);
    return created;
}

bool LerLogicoExato(const std::string& nome, const std::string& arquivo, bool padrao) {
    // The name is used as given, with no change of case.
    const auto v = Lookup(nome, arquivo, "LOGICO");
    return v ? v->AsBoolean() : padrao;
}

std::string LerTextoExato(const std::string& nome, const std::string& arquivo, const std::string& padrao) {
    const auto v = Lookup(nome, arquivo, "TEXTO");
    // The secret test ignores case, so a secret under a mixed-case name is decrypted here too.
    return v ? PlainText(nome, *v) : padrao;
}

bool CarregaArquivoDados(const std::string& arquivo, TMemDataSet& ds) {
    // A whole-file reader is a writer's first step: a file set aside is refused, never replaced.
    const auto current = Parsed(arquivo, false);
    if (!current) return false;
    // Works on a copy that reaches `ds` only at the end: if a secret does not decrypt, the
    // exception leaves the caller's data set as it was.
    TMemDataSet out = *current;
    const int nome = out.FieldIndex("NOME"), texto = out.FieldIndex("TEXTO");
    if (nome >= 0 && texto >= 0)
        for (int r = 0; r < out.RecordCount(); ++r) {
            const std::string* key = out.Row(r)[size_t(nome)].Get<std::string>();
            const std::string* value = out.Row(r)[size_t(texto)].Get<std::string>();
            if (!key || !value || !EhChaveSecreta(*key) || !EhValorProtegido(*value)) continue;
            const std::string plain = DesprotegeValor(*value);
            out.SetRecNo(r);
            out.SetValue(texto, plain);
        }
    // The loop above may have moved the current record, so the caller is put back on the first.
    out.First();
    ds = std::move(out);
    return true;
}

// As CarregaArquivoDados, but secrets stay in their stored form, so no business key is needed.
bool CarregaArquivoDadosGravado(const std::string& arquivo, TMemDataSet& ds) {
    const auto current = Parsed(arquivo, false);
    if (!current) return false;
    ds = *current;
    ds.First();
    return true;
}

void SalvaArquivoDados(const std::string& arquivo, const TMemDataSet& ds) {
    const auto lock = LockOf(arquivo);
    std::lock_guard guard(*lock);
    // No row is named, so all are strict: one plain secret that cannot be encrypted stops the
    // write. `ds` replaces the whole content, with no merging.
    Save(arquivo, ds);
}

}  // namespace vantre
