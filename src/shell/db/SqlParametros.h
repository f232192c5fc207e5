#pragma once
// SQL text as the screens write it, with ":name" placeholders, made ready for the server: the
// names become $1..$n (one per distinct name, in order of first appearance; a repeated name is
// the same parameter; names compare case-insensitively). Quoted text ('..', E'..', $tag$..$tag$),
// quoted identifiers, comments and "::" casts are left alone. The translation of a text is made
// once and kept in a process-wide cache keyed by the text (safe from any thread).
//
// Identifiers that go into SQL text (table and column names of the helpers) come only from our
// own constants; ValidaIdentificador refuses anything else before it reaches the server.

#include <memory>
#include <string>
#include <vector>

namespace vantre {

struct SqlTraduzido {
    std::string Sql;                  // the text with $1..$n in place of the names
    std::vector<std::string> Nomes;   // the parameters' names as first written, index i is $(i+1)
};

// The translation of `sql` (from the cache when the text was seen before).
std::shared_ptr<const SqlTraduzido> TraduzParametros(const std::string& sql);

// True for a plain identifier (a letter or "_", then letters, digits, "_"; at most 63 bytes),
// optionally qualified by one schema ("esquema.tabela").
bool IdentificadorValido(const std::string& nome);
// Returns `nome` when IdentificadorValido, otherwise raises EDatabaseError.
const std::string& ValidaIdentificador(const std::string& nome);

}  // namespace vantre
