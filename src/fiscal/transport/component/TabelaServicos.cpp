/*
 * Parses INI text into sections of keys and shares the parsed tables across the process. The
 * constructor feeds each line to Linha, which carries the current section from one call to the
 * next and indexes it by upper-cased name for Secao. Two caches, each under its own mutex, hand
 * out shared pointers to const tables: one keyed by resource name, one by file name and checked
 * against the file's time and size.
 */
#include "fiscal/transport/component/TabelaServicos.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <sys/stat.h>

#include "base/Text.h"
#include "fiscal/transport/DFeExceptions.h"

namespace vantre {

// The built-in table, generated at build time from the authorities' data.
std::string_view RecursoDAZaNFeServicos();

// The comparison is exact, so the caller must upper-case the name. A repeated key stays in the
// list, and the first one wins.
const std::string* TTabelaServicos::TSecao::Valor(std::string_view chaveMaiuscula) const {
    for (const TChave& c : Chaves)
        if (c.NomeMaiusculo == chaveMaiuscula) return &c.Valor;
    return nullptr;
}

TTabelaServicos::TTabelaServicos(std::string_view texto) : TTabelaServicos(LinhasDoTexto(texto)) {}

TTabelaServicos::TTabelaServicos(const std::vector<std::string>& linhas) {
    TSecao* atual = nullptr;
    for (const std::string& l : linhas) Linha(l, atual);
}

void TTabelaServicos::Linha(std::string_view bruta, TSecao*& atual) {
    const std::string_view linha = TrimView(bruta);
    if (linha.empty() || linha.front() == ';') return;
    if (linha.front() == '[' && linha.back() == ']') {
        const std::string nome(TrimView(linha.substr(1, linha.size() - 2)));
        const std::string chave = UpperCase(nome);
        const auto it = indice_.find(chave);
        if (it != indice_.end()) {
            // A section opened again goes on collecting keys after its earlier ones.
            atual = &secoes_[it->second];
        } else {
            // The size before the push is the new position: 2 when two sections are stored.
            // Growing the vector can move the sections, so the index holds positions and atual is
            // taken again after the push.
            indice_.emplace(chave, secoes_.size());
            secoes_.push_back({nome, {}});
            atual = &secoes_.back();
        }
        return;
    }
    // The first '=' splits the line, so "k = x?a=b" gives the key "k" and the value "x?a=b". Keys
    // before the first section header are dropped.
    const size_t igual = linha.find('=');
    if (!atual || igual == std::string_view::npos) return;
    TChave c;
    c.Nome = std::string(TrimView(linha.substr(0, igual)));
    c.NomeMaiusculo = UpperCase(c.Nome);
    c.Valor = std::string(TrimView(linha.substr(igual + 1)));
    if (!c.Nome.empty()) atual->Chaves.push_back(std::move(c));
}

const TTabelaServicos::TSecao* TTabelaServicos::Secao(std::string_view nome) const {
    const auto it = indice_.find(UpperCase(nome));
    return it == indice_.end() ? nullptr : &secoes_[it->second];
}

std::vector<std::string> TTabelaServicos::Secoes() const {
    std::vector<std::string> out;
    out.reserve(secoes_.size());
    for (const TSecao& s : secoes_) out.push_back(s.Nome);
    return out;
}

std::string_view LerRecursoDoPrograma(const std::string& nome) {
    if (SameText(nome, "DAZaNFeServicos")) return RecursoDAZaNFeServicos();
    throw EDAZaRecursoNaoEncontrado("Recurso " + nome + " não encontrado no programa");
}

std::shared_ptr<const TTabelaServicos> TabelaServicosDoRecurso(const std::string& nome) {
    static std::mutex trava;
    static std::map<std::string, std::shared_ptr<const TTabelaServicos>> tabelas;
    const std::string chave = UpperCase(nome);
    // Held through the parse, so simultaneous first callers parse once. If reading throws, the
    // entry stays null and the next call tries again.
    std::lock_guard<std::mutex> guarda(trava);
    auto& t = tabelas[chave];
    if (!t) t = std::make_shared<const TTabelaServicos>(LerRecursoDoPrograma(nome));
    return t;
}

std::shared_ptr<const TTabelaServicosArquivo> TabelaServicosDoArquivo(const std::string& arquivo) {
    const std::string nome = Trim(arquivo);
    if (nome.empty()) return nullptr;
    struct stat st {};
    if (::stat(nome.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    struct Entrada {
        int64_t mtimeNs = 0;
        int64_t tamanho = -1;
        std::shared_ptr<const TTabelaServicosArquivo> tabela;
    };
    static std::mutex trava;
    static std::map<std::string, Entrada> cache;
    // 5 s and 7 ns give 5000000007.
    const int64_t mtime = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    {
        std::lock_guard<std::mutex> guarda(trava);
        auto it = cache.find(nome);
        if (it != cache.end() && it->second.mtimeNs == mtime && it->second.tamanho == int64_t(st.st_size))
            return it->second.tabela;
    }
    // Reading and parsing run outside the lock, so they hold up no other caller. Two threads may
    // both parse; the later store replaces the earlier table, which lives on while someone holds
    // it.
    auto t = std::make_shared<TTabelaServicosArquivo>();
    t->Linhas = LinhasDoTexto(LerTextoArquivoServicos(nome));
    t->Tabela = std::make_shared<const TTabelaServicos>(t->Linhas);
    std::lock_guard<std::mutex> guarda(trava);
    cache[nome] = Entrada{mtime, int64_t(st.st_size), t};
    return t;
}

std::string LerTextoArquivoServicos(const std::string& arquivo) {
    const std::string nome = Trim(arquivo);
    if (nome.empty()) return "";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(nome, ec)) return "";
    std::ifstream in(nome, std::ios::binary);
    if (!in) return "";
    std::ostringstream ss;
    ss << in.rdbuf();
    return DecodeText(ss.str());
}

std::vector<std::string> LinhasDoTexto(std::string_view texto) {
    std::vector<std::string> out;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find_first_of("\r\n", inicio);
        if (fim == std::string_view::npos) fim = texto.size();
        out.emplace_back(texto.substr(inicio, fim - inicio));
        // CR LF is one break: "a", CR, LF, "b", LF gives "a" and "b", with no empty line after the
        // final break.
        if (fim < texto.size() && texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n') ++fim;
        inicio = fim + 1;
    }
    return out;
}

}  // namespace vantre
