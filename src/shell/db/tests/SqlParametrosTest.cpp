/*
 * Checks that TraduzParametros numbers named parameters only where they are real SQL, that equal
 * texts share one translation, and that only plain table names, with or without a schema, pass as
 * identifiers.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "shell/db/SqlParametros.h"

namespace vantre {
namespace {

struct Caso {
    const char* sql;
    const char* esperado;
    std::vector<std::string> nomes;
};

TEST(SqlParametros, TraduzNomesEmOrdemForaDeTextosEComentarios) {
    // A repeated name keeps its number whatever its case: :id, :ID, :x, :id become $1, $1, $2, $1,
    // with the names id and x. A backslash escapes a quote only in E strings, block comments nest,
    // "::" is a cast, and an unclosed text runs to the end.
    const Caso casos[] = {
        {"select * from t where a = :a and b = :b", "select * from t where a = $1 and b = $2", {"a", "b"}},
        {"where a = :id or b = :ID and c = :x or d = :id", "where a = $1 or b = $1 and c = $2 or d = $1", {"id", "x"}},
        {"select :v::int, x::text, :w", "select $1::int, x::text, $2", {"v", "w"}},
        {"select ':no', 'it''s :no', :sim", "select ':no', 'it''s :no', $1", {"sim"}},
        {R"(select E'\' :no', e'a''b :no', :sim)", R"(select E'\' :no', e'a''b :no', $1)", {"sim"}},
        {R"(select 'a\' , :sim)", R"(select 'a\' , $1)", {"sim"}},
        {"select \"col:no\", \"a\"\":no\" from t where x = :sim", "select \"col:no\", \"a\"\":no\" from t where x = $1",
         {"sim"}},
        {"-- :no\nselect /* :no /* :no */ :no */ :sim", "-- :no\nselect /* :no /* :no */ :no */ $1", {"sim"}},
        {"select $$ :no $$, $f$ it's :no $f$, :sim, x$y", "select $$ :no $$, $f$ it's :no $f$, $1, x$y", {"sim"}},
        {"select :_x1, :1, :a2", "select $1, :1, $2", {"_x1", "a2"}},
        {"select 'sem fim :no", "select 'sem fim :no", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        auto t = TraduzParametros(c.sql);
        EXPECT_EQ(t->Sql, c.esperado);
        EXPECT_EQ(t->Nomes, c.nomes);
    }
}

TEST(SqlParametros, UmaTraducaoPorTexto) {
    auto a = TraduzParametros("select :cache_a");
    // Built at run time to be a separate string with equal content. The first result is still
    // held, so equal pointers prove sharing, not a reused address.
    auto b = TraduzParametros(std::string("select :") + "cache_a");
    EXPECT_EQ(a.get(), b.get());
}

TEST(SqlParametros, IdentificadoresDoBanco) {
    for (const char* ok : {"vendas", "public.vendas", "_a1", "ID_EMPRESA"}) EXPECT_TRUE(IdentificadorValido(ok)) << ok;
    // One dot is accepted, as in public.vendas, but a.b.c has two and "a." ends on one.
    for (const char* ruim : {"", "1a", "a;drop table x", "a b", "a.b.c", "\"x\"", "a--", "a.", "tabela(1)"})
        EXPECT_FALSE(IdentificadorValido(ruim)) << ruim;
    EXPECT_THROW(ValidaIdentificador("x or 1=1"), EDatabaseError);
}

}  // namespace
}  // namespace vantre
