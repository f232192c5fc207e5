/*
 * Rewrites ":name" placeholders as $1..$n and checks identifiers meant for SQL text.
 * TraduzParametros looks the text up in a cache and calls Traduz on a miss. Traduz goes through
 * the text once, copying whole runs that cannot hold a placeholder (quoted text, comments, casts,
 * words) and replacing the names it meets between them. Each branch must advance past its entire
 * run, or a colon inside a constant would be taken for a parameter.
 */
#include "shell/db/SqlParametros.h"

#include <mutex>
#include <unordered_map>

#include "base/Exception.h"
#include "base/Text.h"

namespace vantre {
namespace {

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
// A character that continues a word of SQL (identifiers may hold "$" and non-ASCII letters).
bool IsWordChar(char c) { return IsNameChar(c) || c == '$' || static_cast<unsigned char>(c) >= 0x80; }

// End (one past) of a quoted run that starts at `i` with `quote`; a doubled quote stays inside.
// With `backslash`, "\x" escapes x (E'..' strings). An unterminated run ends with the text.
size_t SkipQuoted(const std::string& s, size_t i, char quote, bool backslash) {
    // Starts after the opening quote, so that it is not taken for the closing one. With 'a''b' the
    // pair in the middle is stepped over and the last quote ends the run.
    size_t j = i + 1;
    while (j < s.size()) {
        if (backslash && s[j] == '\\') {
            j += 2;
            continue;
        }
        if (s[j] == quote) {
            if (j + 1 < s.size() && s[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

// The dollar-quote tag ("$$" or "$tag$") starting at `i`, or empty when `i` starts none.
std::string DollarTag(const std::string& s, size_t i) {
    // A tag cannot begin with a digit, which keeps a positional "$1" from opening a quoted text.
    size_t j = i + 1;
    if (j < s.size() && IsNameStart(s[j])) {
        while (j < s.size() && IsNameChar(s[j])) ++j;
    }
    if (j < s.size() && s[j] == '$') return s.substr(i, j - i + 1);
    return {};
}

SqlTraduzido Traduz(const std::string& s) {
    SqlTraduzido out;
    out.Sql.reserve(s.size() + 8);
    size_t i = 0;
    // Copies from `i` up to `end` unchanged and moves `i` there, so output and position stay in
    // step.
    auto copyTo = [&](size_t end) {
        out.Sql.append(s, i, end - i);
        i = end;
    };
    while (i < s.size()) {
        const char c = s[i];
        const char prev = i > 0 ? s[i - 1] : ' ';
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (c == '\'') {
            // The E counts as a prefix only when it stands alone: in E'a\'b' the backslash escapes
            // the quote, while an "e" that ends a longer word does not change how the text is
            // read.
            copyTo(SkipQuoted(s, i, '\'', (prev == 'E' || prev == 'e') && (i < 2 || !IsWordChar(s[i - 2]))));
        } else if (c == '"') {
            copyTo(SkipQuoted(s, i, '"', false));
        } else if (c == '-' && next == '-') {
            const size_t eol = s.find('\n', i);
            copyTo(eol == std::string::npos ? s.size() : eol);
        } else if (c == '/' && next == '*') {
            // Block comments nest.
            size_t j = i + 2;
            int depth = 1;
            while (j < s.size() && depth > 0) {
                if (s[j] == '/' && j + 1 < s.size() && s[j + 1] == '*') {
                    ++depth;
                    j += 2;
                } else if (s[j] == '*' && j + 1 < s.size() && s[j + 1] == '/') {
                    --depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            copyTo(j);
        } else if (c == '$' && !IsWordChar(prev)) {
            // Without a tag just the "$" is copied. With one, everything up to the same tag again
            // is copied, or the rest of the text when it never closes.
            const std::string tag = DollarTag(s, i);
            if (tag.empty()) {
                copyTo(i + 1);
            } else {
                const size_t close = s.find(tag, i + tag.size());
                copyTo(close == std::string::npos ? s.size() : close + tag.size());
            }
        } else if (c == ':' && next == ':') {
            // Both colons are taken together; otherwise the second one in "x::date" would make
            // "date" a parameter.
            copyTo(i + 2);
        } else if (c == ':' && IsNameStart(next)) {
            size_t j = i + 1;
            while (j < s.size() && IsNameChar(s[j])) ++j;
            const std::string nome = s.substr(i + 1, j - i - 1);
            // A linear search gives a repeated name its first number: ":cod, :nome, :COD" becomes
            // "$1, $2, $1" with Nomes holding "cod" and "nome".
            size_t n = 0;
            while (n < out.Nomes.size() && !SameText(out.Nomes[n], nome)) ++n;
            if (n == out.Nomes.size()) out.Nomes.push_back(nome);
            out.Sql += '$';
            out.Sql += std::to_string(n + 1);
            i = j;
        } else if (IsWordChar(c)) {
            // Taking the word whole keeps a "$" inside an identifier such as a$b$c from being read
            // as the start of a dollar quote.
            size_t j = i + 1;
            while (j < s.size() && IsWordChar(s[j])) ++j;
            copyTo(j);
        } else {
            copyTo(i + 1);
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<const SqlTraduzido> TraduzParametros(const std::string& sql) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const SqlTraduzido>> cache;
    {
        std::lock_guard lock(mutex);
        // Returns a shared_ptr copy, so a translation in use survives the cache being emptied.
        if (auto it = cache.find(sql); it != cache.end()) return it->second;
    }
    // Translated outside the lock, so other threads need not wait. Two threads may translate the
    // same new text; emplace keeps the first entry, and both results are equal.
    auto t = std::make_shared<const SqlTraduzido>(Traduz(sql));
    std::lock_guard lock(mutex);
    // The program's statements are a bounded set of texts; the bound only guards against a caller
    // that builds texts from values.
    if (cache.size() >= 4096) cache.clear();
    cache.emplace(sql, t);
    return t;
}

bool IdentificadorValido(const std::string& nome) {
    auto part = [](std::string_view p) {
        // PostgreSQL cuts longer identifiers to 63 bytes by default, so a longer name could end up
        // meaning another object.
        if (p.empty() || p.size() > 63 || !IsNameStart(p[0])) return false;
        for (char c : p)
            if (!IsNameChar(c)) return false;
        return true;
    };
    const size_t dot = nome.find('.');
    if (dot == std::string::npos) return part(nome);
    // Split at the first dot only: in "a.b.c" the second part is "b.c", whose dot is no name
    // character, so it is refused. An empty side, as in ".tabela", is refused too.
    return part(std::string_view(nome).substr(0, dot)) && part(std::string_view(nome).substr(dot + 1));
}

const std::string& ValidaIdentificador(const std::string& nome) {
    if (!IdentificadorValido(nome)) throw EDatabaseError("Nome inválido para o banco de dados: \"" + nome + "\"");
    // Returns the caller's own string by reference, for use inside an expression; it is valid only
    // as long as the argument.
    return nome;
}

}  // namespace vantre
