/*
 * Reads and writes invoice lines, spreads freight and insurance over them and adds them up into
 * the header totals. AtualizaTotalNota joins the steps: it spreads the header's freight and
 * insurance, stores the shares, reads the lines again and sums them into the caller's totals. It
 * does not store the header; GravarTotaisNotaSaida does that separately. The functions that take a
 * TipoNota serve both kinds of invoice, while the short forms and the two Gravar functions work on
 * the outgoing tables.
 */
#include "invoices/TotaisNotaSaida.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/Rateio.h"
#include "base/Rounding.h"
#include "invoices/TipoNota.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"

namespace vantre {

namespace {

// Cent is for money amounts, Quatro for quantities, unit prices, rates and weights. An exact half
// goes to the even digit: 0.125 becomes 0.12 and 0.375 becomes 0.38.
double Cent(double v) { return RoundHalfEven(v, 2); }
double Quatro(double v) { return RoundHalfEven(v, 4); }

// The columns of nota_saida_item in the order of Valores() and Le().
const char* const kColunasItem[] = {
    "id_nota_saida", "id_empresa", "item", "id_material", "id_situacao", "cfop", "cst", "csosn", "ncm", "cest",
    "unidade", "quantidade", "valor_unitario", "valor_total", "valor_desconto", "valor_despesas", "valor_frete",
    "valor_seguro", "b_icms_retido", "icms_aliq", "icms_aliq_reducao", "valor_base_icms", "valor_icms", "mvast",
    "icms_aliq_sub", "valor_base_icms_sub", "valor_icms_sub", "valor_icms_isento", "valor_icms_nao_trib", "tipo_ipi",
    "ipi_aliq", "valor_base_ipi", "valor_ipi", "cst_pis", "cst_cofins", "valor_base_pis_cofins", "pis_aliq",
    "cofins_aliq", "valor_pis", "valor_cofins", "peso_unitario_liquido", "peso_unitario_bruto", "serial", "numeracao",
    "complemento_descricao", "codigo_anp", "efetuar_calculos"};

// Stores a blank optional text as null, so the column does not hold both nulls and empty strings
// for the same meaning.
Variant TextoOuNulo(const std::string& s) { return s.empty() ? Variant(Null) : Variant(s); }

// Values are matched to kColunasItem by position alone, so a new column has to be added at the
// same place in both lists. Rounding happens here, which lets callers pass lines with unrounded
// amounts. The line's valor_subtotal has no column and is left out.
VariantArray Valores(const ItemNotaSaida& l) {
    return {l.id_nota_saida, l.id_empresa, l.item, l.id_material, l.id_situacao, TextoOuNulo(l.cfop), l.cst, l.csosn,
            TextoOuNulo(l.ncm), TextoOuNulo(l.cest), TextoOuNulo(l.unidade), Quatro(l.quantidade),
            Quatro(l.valor_unitario), Cent(l.valor_total), Cent(l.valor_desconto), Cent(l.valor_despesas),
            Cent(l.valor_frete), Cent(l.valor_seguro), l.b_icms_retido, Quatro(l.icms_aliq),
            Quatro(l.icms_aliq_reducao), Cent(l.valor_base_icms), Cent(l.valor_icms), Quatro(l.mvast),
            Quatro(l.icms_aliq_sub), Cent(l.valor_base_icms_sub), Cent(l.valor_icms_sub), Cent(l.valor_icms_isento),
            Cent(l.valor_icms_nao_trib), l.tipo_ipi, Quatro(l.ipi_aliq), Cent(l.valor_base_ipi), Cent(l.valor_ipi),
            l.cst_pis, l.cst_cofins, Cent(l.valor_base_pis_cofins), Quatro(l.pis_aliq), Quatro(l.cofins_aliq),
            Cent(l.valor_pis), Cent(l.valor_cofins), Quatro(l.peso_unitario_liquido), Quatro(l.peso_unitario_bruto),
            TextoOuNulo(l.serial), TextoOuNulo(l.numeracao), TextoOuNulo(l.complemento_descricao),
            TextoOuNulo(l.codigo_anp), l.efetuar_calculos};
}

// A line of either kind: the columns an incoming line does not have read as their defaults.
ItemNotaSaida Le(TQuery& q) {
    // A negative index means the table has no such column; the empty Variant then stands in, so
    // one reader can take a "select *" from either kind's table.
    auto v = [&](const char* c) { const int f = q.FieldIndex(c); return f < 0 ? Variant() : q.Value(f); };
    auto i = [&](const char* c) { return v(c).AsInteger(); };
    auto d = [&](const char* c) { return v(c).AsFloat(); };
    auto s = [&](const char* c) { return v(c).AsString(); };
    // Booleans need an explicit default because the two fields differ: a missing b_icms_retido
    // counts as false, a missing efetuar_calculos as true.
    auto b = [&](const char* c, bool padrao) { const Variant x = v(c); return x.IsEmpty() ? padrao : x.AsBoolean(); };
    ItemNotaSaida l;
    l.id_nota_saida = i("id_nota_saida"), l.id_empresa = i("id_empresa"), l.item = i("item");
    l.id_material = i("id_material"), l.id_situacao = i("id_situacao"), l.cfop = s("cfop"), l.cst = i("cst");
    l.csosn = i("csosn"), l.ncm = s("ncm"), l.cest = s("cest"), l.unidade = s("unidade");
    l.quantidade = d("quantidade"), l.valor_unitario = d("valor_unitario"), l.valor_total = d("valor_total");
    l.valor_desconto = d("valor_desconto"), l.valor_despesas = d("valor_despesas"), l.valor_frete = d("valor_frete");
    l.valor_seguro = d("valor_seguro"), l.b_icms_retido = b("b_icms_retido", false), l.icms_aliq = d("icms_aliq");
    l.icms_aliq_reducao = d("icms_aliq_reducao"), l.valor_base_icms = d("valor_base_icms");
    l.valor_icms = d("valor_icms"), l.mvast = d("mvast"), l.icms_aliq_sub = d("icms_aliq_sub");
    l.valor_base_icms_sub = d("valor_base_icms_sub"), l.valor_icms_sub = d("valor_icms_sub");
    l.valor_icms_isento = d("valor_icms_isento"), l.valor_icms_nao_trib = d("valor_icms_nao_trib");
    l.tipo_ipi = i("tipo_ipi"), l.ipi_aliq = d("ipi_aliq"), l.valor_base_ipi = d("valor_base_ipi");
    l.valor_ipi = d("valor_ipi"), l.cst_pis = i("cst_pis"), l.cst_cofins = i("cst_cofins");
    l.valor_base_pis_cofins = d("valor_base_pis_cofins"), l.pis_aliq = d("pis_aliq"), l.cofins_aliq = d("cofins_aliq");
    l.valor_pis = d("valor_pis"), l.valor_cofins = d("valor_cofins");
    l.peso_unitario_liquido = d("peso_unitario_liquido"), l.peso_unitario_bruto = d("peso_unitario_bruto");
    l.serial = s("serial"), l.numeracao = s("numeracao"), l.complemento_descricao = s("complemento_descricao");
    l.codigo_anp = s("codigo_anp"), l.efetuar_calculos = b("efetuar_calculos", true);
    // Derived again at each read and not rounded, so it can differ from the stored amounts by
    // fractions of a cent.
    l.valor_subtotal = l.quantidade * l.valor_unitario;
    return l;
}

}  // namespace

// Spreads freight F and insurance S over the lines with id_situacao 4, changing them in memory
// only. Freight follows gross weight, or line value when no weight is known; insurance always
// follows line value against P, the product total given by the caller. For example, F 10.00 over
// lines weighing 1 and 3 gives 2.50 and 7.50. Other lines keep what they had, and false means that
// no line took part and nothing changed.
bool RateiaFreteSeguro(std::vector<ItemNotaSaida>& linhas, double F, double S, double P) {
    double W = 0;
    std::vector<ItemNotaSaida*> ativas;
    for (auto& l : linhas)
        if (l.id_situacao == 4) {
            W += l.peso_unitario_bruto * l.quantidade;
            // These pointers refer into linhas, which must not grow or be reordered while they are
            // in use.
            ativas.push_back(&l);
        }
    if (ativas.empty()) return false;
    // Only the pointers are sorted, so the caller's vector keeps its order.
    std::stable_sort(ativas.begin(), ativas.end(), [](auto* a, auto* b) { return a->item < b->item; });
    // Avoids a division by zero in the value shares below.
    if (P == 0) P = 0.01;
    std::vector<double> fretes, seguros, ordem;
    for (ItemNotaSaida* l : ativas) {
        const double frete = W > 0 ? F * (l->peso_unitario_bruto * l->quantidade / W) : F * (l->valor_total / P);
        fretes.push_back(Cent(frete));
        seguros.push_back(Cent(S * (l->valor_total / P)));
        // The size is read before the push, so three lines get 3, 2 and 1.
        ordem.push_back(double(ativas.size() - ordem.size()));  // the first line first
    }
    // Shares rounded one by one can miss the total: 10.00 over three equal weights gives 3.33
    // each, 9.99 together. The correction therefore runs on the rounded shares, against the
    // rounded total.
    AcertaRateio(fretes, Cent(F), ordem);
    AcertaRateio(seguros, Cent(S), ordem);
    for (size_t i = 0; i < ativas.size(); ++i) {
        ativas[i]->valor_frete = fretes[i];
        ativas[i]->valor_seguro = seguros[i];
    }
    return true;
}

// Freight and insurance are inputs here: they are taken from t, not summed from the lines, so the
// caller must have set them. All other totals in t are overwritten, and valor_icms_retido is reset
// to zero.
void SomaTotaisNotaSaida(const std::vector<ItemNotaSaida>& linhas, TotaisNotaSaida& t) {
    double base = 0, icms = 0, baseSub = 0, icmsSub = 0, total = 0, produtos = 0, desconto = 0, despesas = 0, ipi = 0,
           pis = 0, cofins = 0;
    // Each line's amounts as the line stores them, to the cent: the header is the sum of its items.
    for (const auto& l : linhas) {
        base += Cent(l.valor_base_icms), icms += Cent(l.valor_icms), baseSub += Cent(l.valor_base_icms_sub);
        icmsSub += Cent(l.valor_icms_sub), total += Cent(l.valor_total);
        // The product value has no column of its own in the line; it is worked out from the line's
        // total, discount and expenses.
        produtos += ValorProdutosLinha(l.valor_total, l.valor_desconto, l.valor_despesas);
        desconto += Cent(l.valor_desconto), despesas += Cent(l.valor_despesas), ipi += Cent(l.valor_ipi);
        pis += Cent(l.valor_pis), cofins += Cent(l.valor_cofins);
    }
    t.valor_icms = Cent(icms), t.valor_base_icms = Cent(base), t.valor_icms_sub = Cent(icmsSub);
    t.valor_base_icms_sub = Cent(baseSub), t.valor_ipi = Cent(ipi), t.valor_despesas = Cent(despesas);
    t.valor_desconto = Cent(desconto), t.valor_produtos = Cent(produtos), t.valor_icms_retido = 0;
    t.valor_pis = Cent(pis), t.valor_cofins = Cent(cofins);
    // Lines totalling 150.00 with freight 10.00 and insurance 2.00 give 162.00. The lines' own
    // freight and insurance shares are not added, since the header amounts already hold them.
    t.valor_total = Cent(t.valor_frete + Cent(total) + t.valor_seguro);
}

// Table and key names come from the constant description and go into the SQL text; the ids are
// bound as parameters. An invoice without lines gives an empty vector.
std::vector<ItemNotaSaida> LerItensNota(const TipoNota& tipo, int id_empresa, int id_nota, TConexao& conexao) {
    std::vector<ItemNotaSaida> linhas;
    auto q = CriaQuery(conexao);
    AbreSQL(*q,
            std::string("select * from ") + tipo.itens + " where id_empresa=:emp and " + tipo.chave +
                "=:nota order by item",
            {id_empresa, id_nota});
    for (q->First(); !q->Eof(); q->Next()) linhas.push_back(Le(*q));
    return linhas;
}

std::vector<ItemNotaSaida> LerItensNotaSaida(int id_empresa, int id_nota_saida, TConexao& conexao) {
    return LerItensNota(kNotaSaida, id_empresa, id_nota_saida, conexao);
}

// Inserts the line, or overwrites the one with the same invoice, company and item number. The
// target is nota_saida_item whatever table the line was read from, and its totals and shares are
// stored as given, apart from rounding.
void GravarItemNotaSaida(const ItemNotaSaida& linha, TConexao& conexao) {
    // The statement depends only on the column list, so it is built once, at the first call, and
    // reused.
    static const std::string sql = [] {
        std::string colunas, valores, troca;
        int n = 0;
        for (const char* c : kColunasItem) {
            const std::string nome = c;
            colunas += (n ? ", " : "") + nome;
            valores += (n ? ", :" : ":") + nome;
            // The first three columns are the conflict key and stay out of the update part, which
            // starts at id_material. Moving a key column further down kColunasItem would break
            // this.
            if (n >= 3) troca += (n > 3 ? ", " : "") + nome + "=excluded." + nome;
            ++n;
        }
        return "insert into nota_saida_item (" + colunas + ") values (" + valores +
               ") on conflict (id_nota_saida, id_empresa, item) do update set " + troca;
    }();
    ExecutaSQLParametros(sql, Valores(linha), conexao);
}

// Stores the shares worked out by the in-memory overload. Only the two share columns of the lines
// with id_situacao 4 are updated, so other edits to a line are not overwritten.
void RateiaFreteSeguro(const TipoNota& tipo, int id_empresa, int id_nota, double F, double S, double P,
                       TConexao& conexao) {
    // The lines are read inside the transaction that updates them, and a failure midway leaves no
    // invoice with only part of its shares.
    TTransacao t(conexao);
    auto linhas = LerItensNota(tipo, id_empresa, id_nota, conexao);
    if (RateiaFreteSeguro(linhas, F, S, P))
        for (const auto& l : linhas)
            if (l.id_situacao == 4)
                ExecutaSQLParametros(std::string("update ") + tipo.itens +
                                         " set valor_frete=:frete, valor_seguro=:seguro where id_empresa=:emp and " +
                                         tipo.chave + "=:nota and item=:item",
                                     {l.valor_frete, l.valor_seguro, id_empresa, id_nota, l.item}, conexao);
    t.Commit();
}

void RateiaFreteSeguro(int id_empresa, int id_nota_saida, double F, double S, double P, TConexao& conexao) {
    RateiaFreteSeguro(kNotaSaida, id_empresa, id_nota_saida, F, S, P, conexao);
}

// totais is both input and output: its freight, insurance and product total must be filled in
// before the call. The spreading uses that incoming product total, since the new one is known only
// after the sum.
void AtualizaTotalNota(const TipoNota& tipo, int id_empresa, int id_nota, TotaisNotaSaida& totais,
                       TConexao& conexao) {
    TTransacao t(conexao);
    RateiaFreteSeguro(tipo, id_empresa, id_nota, totais.valor_frete, totais.valor_seguro, totais.valor_produtos,
                      conexao);
    SomaTotaisNotaSaida(LerItensNota(tipo, id_empresa, id_nota, conexao), totais);
    t.Commit();
}

void AtualizaTotalNota(int id_empresa, int id_nota_saida, TotaisNotaSaida& totais, TConexao& conexao) {
    AtualizaTotalNota(kNotaSaida, id_empresa, id_nota_saida, totais, conexao);
}

// Amounts are rounded again here because a caller may have changed them since the sum. It only
// updates, so the invoice's header row must already exist.
void GravarTotaisNotaSaida(int id_empresa, int id_nota_saida, const TotaisNotaSaida& t, TConexao& conexao) {
    ExecutaSQLParametros(
        "update nota_saida set valor_frete=:frete, valor_seguro=:seguro, valor_produtos=:produtos, valor_icms=:icms,"
        " valor_base_icms=:base, valor_icms_sub=:icmssub, valor_base_icms_sub=:basesub, valor_ipi=:ipi,"
        " valor_despesas=:despesas, valor_desconto=:desconto, valor_icms_retido=:retido, valor_pis=:pis,"
        " valor_cofins=:cofins, valor_total=:total where id_empresa=:emp and id_nota_saida=:nota",
        {Cent(t.valor_frete), Cent(t.valor_seguro), Cent(t.valor_produtos), Cent(t.valor_icms), Cent(t.valor_base_icms),
         Cent(t.valor_icms_sub), Cent(t.valor_base_icms_sub), Cent(t.valor_ipi), Cent(t.valor_despesas),
         Cent(t.valor_desconto), Cent(t.valor_icms_retido), Cent(t.valor_pis), Cent(t.valor_cofins),
         Cent(t.valor_total), id_empresa, id_nota_saida},
        conexao);
}

// Renumbers the rows of one invoice from 1 without gaps, keeping their order: items 1, 3 and 4
// become 1, 2 and 3.
void ReordenaItensNf(const std::string& tabela, int id_empresa, int id_nota, TConexao& conexao) {
    const TipoNota& tipo = TipoNotaDaTabela(tabela);
    // The lookup also accepts a header table, so this second test narrows it to child tables
    // before the name goes into the SQL text.
    if (!TabelaFilha(tipo, tabela)) throw Exception("Tabela de itens da nota fiscal desconhecida: " + tabela);
    const std::string chave = tipo.chave;
    TTransacao t(conexao);
    // Shifting first clears the low numbers. Without it, items 0 and 1 would clash, as 0 would
    // become 1 while the old 1 is still there.
    ExecutaSQLParametros("update " + tabela + " set item=item+10000 where id_empresa=:emp and " + chave + "=:nota",
                         {id_empresa, id_nota}, conexao);
    std::vector<int> itens;
    {
        // The numbers are copied out and the query goes out of scope before the updates start, so
        // no row is rewritten while it is still being read.
        auto q = CriaQuery(conexao);
        AbreSQL(*q, "select item from " + tabela + " where id_empresa=:emp and " + chave + "=:nota order by item",
                {id_empresa, id_nota});
        for (q->First(); !q->Eof(); q->Next()) itens.push_back(q->FieldByName("item").AsInteger());
    }
    int n = 0;
    // Each old number here is the shifted one, for example 10003, and it picks out the row that
    // gets the next number.
    for (int antigo : itens)
        ExecutaSQLParametros("update " + tabela + " set item=:novo where id_empresa=:emp and " + chave +
                                 "=:nota and item=:antigo",
                             {++n, id_empresa, id_nota, antigo}, conexao);
    t.Commit();
}

}  // namespace vantre
