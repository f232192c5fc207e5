/*
 * Records stock movements and keeps what depends on them in step: balances per sector, costs,
 * margins and the minimum-stock warning. MovimentaEstoque settles its defaults into a Movimento,
 * and Movimenta writes it and follows the recipe down to the ingredients. MovimentaEstoqueLote
 * handles many lines with a few set-based statements, without sale, cost, combo or recipe. Both
 * read the company's flags once and commit at the end, so movement rows and balances change
 * together. Margins are worked out from values read back from the tables, so costs must be written
 * first.
 */
#include "shell/venda/uEstoque.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/IdNulo.h"
#include "shell/venda/uVenda.h"

namespace vantre {

namespace {

// A movement with its defaults already settled. The direction lies in `tipo`, not in the sign of
// `quantidade`: "E" adds and any other type subtracts.
struct Movimento {
    int id_item;
    std::string tipo;       // upper-cased
    std::string observacao;
    double quantidade;
    int id_usuario;         // resolved
    int id_venda, id_vendaitem;
    bool produto;           // tipo_item "M"
    bool movimenta_composicao;
    int id_fornecedor;
    double valor_custo, valor_venda;
    TDateTime data;         // resolved
    bool atualiza_preco_venda;
    int id_setor, id_setor_destino;
};

struct FlagsEmpresa {
    bool atualiza_custo = false;
    bool considera_rendimento = false;
};

// Both flags stay false when the company has no row. The result is passed down through Movimenta,
// so one call works with the same settings throughout.
FlagsEmpresa LeFlags(int emp) {
    FlagsEmpresa f;
    TQuery q;
    if (AbreSQL(q,
                "select coalesce(b_atualiza_custo_material_composicao,false) as a, "
                "coalesce(b_considera_rendimento_entrada_composicao,false) as r from empresas where emp_001=:emp",
                {emp})) {
        f.atualiza_custo = q.FieldByName("a").AsBoolean();
        f.considera_rendimento = q.FieldByName("r").AsBoolean();
    }
    return f;
}

// Adds (entry) or subtracts the quantity to the item's balance in the sector, creating the row
// with 0 plus or minus the quantity at the item's first movement there.
void AtualizaSaldoSetor(const Movimento& m, int emp) {
    // An entry of 3 gives 3, an exit of 3 gives -3.
    const double delta = m.tipo == "E" ? m.quantidade : -m.quantidade;
    // A missing sector is kept as 0 here because the sector is part of the conflict key, and a
    // NULL there would not match the existing row. The movement row goes through IdOuNulo instead.
    const int setor = m.id_setor > 0 ? m.id_setor : 0;
    const std::string sql =
        m.produto ? "insert into setor_estoque_material as s (id_material, id_setor, id_empresa, quantidade) "
                    "values (:item, :setor, :emp, :qtd) on conflict (id_empresa, id_material, id_setor) "
                    "do update set quantidade = coalesce(s.quantidade, 0.0) + excluded.quantidade"
                  : "insert into setor_estoque_composicao as s (id_composicao, id_setor, id_empresa, quantidade) "
                    "values (:item, :setor, :emp, :qtd) on conflict (id_empresa, id_composicao, id_setor) "
                    "do update set quantidade = coalesce(s.quantidade, 0.0) + excluded.quantidade";
    // The sum is done by the database in one statement, so no balance is read here and written
    // back later. With 10 in the sector, an exit of 3 sends -3 and leaves 7.
    ExecutaSQLParametros(sql, {m.id_item, setor, emp, delta});
}

// Writes one movement in a fixed order: the movement row, the cost and price, the balance, the
// recalculations, and then the recipe. The recalculations read costs from the tables, so moving
// them before the cost updates would make them work with the old values.
void Movimenta(const Movimento& m, const FlagsEmpresa& flags, int emp) {
    const bool entrada = m.tipo == "E";
    ExecutaSQLParametros(
        std::string("insert into ") + (m.produto ? "movimentoestoque (id_empresa, id_material" : "movimento_estoque_composicao (id_empresa, id_composicao") +
            ", quantidade, id_usuario, observacao, tipo_movimento, data, id_fornecedor, valor_venda, valor_custo, "
            "id_venda, id_vendaitem, id_setor, id_setor_destino) values (:emp, :item, :qtd, :usu, :obs, :tipo, :data, "
            ":forn, :venda_unit, :custo, :venda, :vendaitem, :setor, :destino)",
        {emp, m.id_item, m.quantidade, m.id_usuario, m.observacao, m.tipo, m.data, IdOuNulo(m.id_fornecedor),
         m.valor_venda, m.valor_custo, IdOuNulo(m.id_venda), IdOuNulo(m.id_vendaitem), IdOuNulo(m.id_setor),
         IdOuNulo(m.id_setor_destino)});

    if (!m.produto) {
        double custo = m.valor_custo;
        if (entrada && flags.considera_rendimento) {
            double rendimento = 0;
            BuscaValorFloat(rendimento,
                            "select coalesce(rendimento, 0) from composicao where id_composicao=:id and id_empresa=:emp",
                            {m.id_item, emp}, "", false);
            // A yield that is missing, zero or negative counts as 100 percent, which also keeps
            // the division below away from zero.
            if (rendimento <= 0) rendimento = 100;
            // The cost is spread over the usable part: a cost of 10 with a yield of 80 becomes 10
            // / 0.8 = 12.50.
            custo = RoundHalfEven(custo / (rendimento / 100), 2);
        }
        // A cost of 0 means none was given, so the stored one stays. Ingredients moved through a
        // recipe arrive this way.
        if (custo > 0)
            ExecutaSQLParametros("update composicao set valor_custo=:custo where id_composicao=:id and id_empresa=:emp",
                                 {custo, m.id_item, emp});
    } else {
        // Run even when it changes nothing.
        ExecutaSQLParametros(
            "update materiais set mat_008 = case when cast(:atualiza as boolean) then cast(:venda as numeric) "
            "else mat_008 end, mat_012 = case when cast(:com_custo as boolean) then cast(:custo as numeric) "
            "else mat_012 end where mat_001=:id and emp_001=:emp",
            {m.atualiza_preco_venda && m.valor_venda > 0, m.valor_venda, m.valor_custo > 0, m.valor_custo, m.id_item,
             emp});
    }
    AtualizaSaldoSetor(m, emp);

    // An ingredient's entry can change its cost, and with it the recipe cost of the products that
    // use it. The company flag decides whether they are recalculated.
    if (flags.atualiza_custo && !m.produto && entrada) RecalculaProdutosComposicao(m.id_item);
    // Entries tied to a sale, such as the reversal of a cancelled one, leave the product's margin
    // alone.
    if (entrada && m.produto && m.id_venda < 1) RecalculaMargemProduto(m.id_item);

    // The query takes id_item as a material, so this flag belongs with tipo_item "M".
    if (m.movimenta_composicao) {
        struct Linha {
            int id_composicao;
            double quantidade;
            int id_setor;
        };
        std::vector<Linha> linhas;
        TQuery q;
        AbreSQL(q,
                "select mc.id_composicao, mc.quantidade, coalesce(c.id_setor, 0) as id_setor "
                "from materiais_composicao mc join composicao c on c.id_composicao=mc.id_composicao "
                "and c.id_empresa=mc.id_empresa where mc.id_material=:id and mc.id_empresa=:emp "
                "order by mc.id_composicao",
                {m.id_item, emp});
        for (q.First(); !q.Eof(); q.Next())
            linhas.push_back({q.FieldByName("id_composicao").AsInteger(), q.FieldByName("quantidade").AsFloat(),
                              q.FieldByName("id_setor").AsInteger()});
        for (const auto& l : linhas) {
            // The copy keeps the type, note, user, date and sale, so the ingredient moves in the
            // same direction as its product and can be traced to the same sale.
            Movimento c = m;
            c.id_item = l.id_composicao;
            // The recipe holds the quantity per unit: 3 units with 0.15 each move 0.45.
            c.quantidade = l.quantidade * m.quantidade;
            c.produto = false;
            // Stops the recursion after one level.
            c.movimenta_composicao = false;
            // The product's cost and price must not reach the ingredient; with the cost kept, the
            // update above would store it as the ingredient's own.
            c.valor_custo = 0;
            c.valor_venda = 0;
            c.atualiza_preco_venda = false;
            // An ingredient moves in its own sector, whatever the sector of the product.
            c.id_setor = l.id_setor;
            c.id_setor_destino = 0;
            Movimenta(c, flags, emp);
        }
    }
}

}  // namespace

// An id_usuario of 0 stands for the logged-in user, and a date whose Value is exactly 1.0 stands
// for the present moment. Type and item kind are accepted in either letter case, and an item kind
// other than "M" is treated as a composition.
void MovimentaEstoque(int id_item, const std::string& tipo_movimento, const std::string& observacao,
                      double quantidade, int id_usuario, int id_venda, int id_vendaitem,
                      const std::string& tipo_item, bool movimenta_composicao, int id_fornecedor,
                      double valor_custo, double valor_venda, TDateTime data, bool atualiza_preco_venda,
                      bool utiliza_combo, int id_setor, int id_setor_destino) {
    const int emp = ProjetoAtual().iEmp;
    Movimento m{id_item,
                UpperCase(tipo_movimento),
                observacao,
                quantidade,
                id_usuario == 0 ? ProjetoAtual().iUsuario : id_usuario,
                id_venda,
                id_vendaitem,
                UpperCase(tipo_item) == "M",
                movimenta_composicao,
                id_fornecedor,
                valor_custo,
                valor_venda,
                data.Value == 1.0 ? Clock::Now() : data,
                atualiza_preco_venda,
                id_setor,
                id_setor_destino};

    TTransacao t;
    const FlagsEmpresa flags = LeFlags(emp);
    if (!utiliza_combo) {
        Movimenta(m, flags, emp);
    } else {
        // For a combo just the parts move; the combo itself gets neither a movement row nor a
        // balance. A combo without parts therefore moves nothing.
        std::vector<std::pair<int, double>> partes;
        TQuery q;
        AbreSQL(q,
                "select id_produto_combo, quantidade from materiais_combo where id_material=:id and id_empresa=:emp "
                "order by id_produto_combo",
                {id_item, emp});
        for (q.First(); !q.Eof(); q.Next())
            partes.emplace_back(q.FieldByName("id_produto_combo").AsInteger(), q.FieldByName("quantidade").AsFloat());
        for (const auto& [parte, qtd] : partes) {
            Movimento p = m;
            p.id_item = parte;
            // The quantity per combo times the combos moved: 2 combos with 3 of a part move 6.
            p.quantidade = qtd * quantidade;
            Movimenta(p, flags, emp);
        }
    }
    t.Commit();
}

namespace {

// A PostgreSQL array constant of our own numbers ("{1,2.5}").
std::string ArrayNumeros(const std::vector<double>& v) {
    // std::to_chars does not depend on the locale, so the decimal sign is a point. A comma would
    // split the number: 12,5 would be read as two elements. An empty vector gives "{}", an array
    // that matches nothing.
    std::string s = "{";
    for (size_t i = 0; i < v.size(); ++i) {
        char b[64];
        const auto r = std::to_chars(b, b + sizeof b, v[i]);
        if (i) s += ',';
        s.append(b, r.ptr);
    }
    return s + "}";
}

}  // namespace

// Movements written here carry no sale or supplier, and their cost and price are 0. The item kind,
// note, user and date are shared by the whole batch, while direction, quantity and sectors belong
// to the line.
void MovimentaEstoqueLote(const std::vector<LinhaMovimentoEstoque>& linhas, const std::string& tipo_item,
                          const std::string& observacao, int id_usuario, TDateTime data) {
    // Leaves before the transaction is opened.
    if (linhas.empty()) return;
    const int emp = ProjetoAtual().iEmp;
    const bool produto = UpperCase(tipo_item) == "M";
    // Parallel lists: position i in each belongs to line i, and unnest pairs them again by
    // position. A value added to one must be added to the others.
    std::vector<double> itens, quantidades, setores, destinos, sinais;
    std::vector<int> entradas;
    for (const auto& l : linhas) {
        const bool entrada = UpperCase(l.tipo_movimento) == "E";
        itens.push_back(l.id_item);
        quantidades.push_back(l.quantidade);
        setores.push_back(l.id_setor);
        destinos.push_back(l.id_setor_destino);
        sinais.push_back(entrada ? 1 : -1);
        // `entradas` holds an item once even if several lines enter it, so its margin or its
        // products are recalculated a single time.
        if (entrada && std::find(entradas.begin(), entradas.end(), l.id_item) == entradas.end())
            entradas.push_back(l.id_item);
    }
    std::string tipos = "{";
    for (size_t i = 0; i < linhas.size(); ++i) {
        const std::string t = UpperCase(Trim(linhas[i].tipo_movimento));
        // The type goes unquoted into the array text, where a comma or a brace would change the
        // array's shape; hence exactly one letter. The check runs before the transaction, so one
        // bad line rejects the batch with nothing written.
        if (t.size() != 1 || !std::isalpha(static_cast<unsigned char>(t[0])))
            throw Exception("Tipo de movimento de estoque inválido: \"" + linhas[i].tipo_movimento + "\".");
        tipos += (i ? "," : "") + t;
    }
    tipos += "}";
    const char* const linhasLote =
        " from unnest(cast(:itens as integer[]), cast(:qtds as numeric[]), cast(:tipos as text[]),"
        " cast(:setores as integer[]), cast(:destinos as integer[]), cast(:sinais as integer[]))"
        " with ordinality as l(item, qtd, tipo, setor, destino, sinal, n)";
    // The order must be that of the placeholders in `linhasLote`, from :itens to :sinais.
    const VariantArray arrays = {ArrayNumeros(itens), ArrayNumeros(quantidades), tipos, ArrayNumeros(setores),
                                 ArrayNumeros(destinos), ArrayNumeros(sinais)};
    // Puts the statement's own values before the six arrays, as its own placeholders stand before
    // `linhasLote` in the SQL. A placeholder added after that fragment would receive the wrong
    // value.
    auto comArrays = [&](VariantArray antes) {
        antes.insert(antes.end(), arrays.begin(), arrays.end());
        return antes;
    };
    const int usuario = id_usuario == 0 ? ProjetoAtual().iUsuario : id_usuario;
    const TDateTime quando = data.Value == 1.0 ? Clock::Now() : data;

    TTransacao t;
    const FlagsEmpresa flags = LeFlags(emp);
    // A sector of 0 or less becomes NULL in the movement row, while the balance statement below
    // keeps it as 0. Ordering by the line's position inserts the movements in the order given.
    ExecutaSQLParametros(
        std::string("insert into ") +
            (produto ? "movimentoestoque (id_empresa, id_material" : "movimento_estoque_composicao (id_empresa, id_composicao") +
            ", quantidade, id_usuario, observacao, tipo_movimento, data, valor_venda, valor_custo, id_setor,"
            " id_setor_destino) select cast(:emp as integer), l.item, l.qtd, cast(:usu as integer), cast(:obs as text),"
            " l.tipo, cast(:data as timestamp), 0, 0, nullif(greatest(l.setor, 0), 0), nullif(greatest(l.destino, 0), 0)" +
            linhasLote + " order by l.n",
        comArrays({emp, usuario, observacao, quando}));
    // The lines are summed per item and sector first because PostgreSQL refuses an ON CONFLICT DO
    // UPDATE that touches the same row twice in one statement. An entry of 5 and an exit of 2 of
    // one item in one sector become a single +3.
    ExecutaSQLParametros(
        std::string(produto ? "insert into setor_estoque_material as s (id_material" : "insert into setor_estoque_composicao as s (id_composicao") +
            ", id_setor, id_empresa, quantidade) select l.item, greatest(l.setor, 0), cast(:emp as integer),"
            " sum(l.sinal * l.qtd)" + linhasLote + " group by l.item, greatest(l.setor, 0) on conflict (id_empresa, " +
            (produto ? "id_material" : "id_composicao") +
            ", id_setor) do update set quantidade = coalesce(s.quantidade, 0.0) + excluded.quantidade",
        comArrays({emp}));
    if (produto) {
        // The margins of the products entered (what RecalculaMargemProduto writes for each).
        std::vector<double> ids, margens;
        TQuery q;
        AbreSQL(q,
                "select mat_001, mat_006 + mat_012 as custo, mat_008 from materiais where emp_001 = :emp and"
                " mat_001 = any(cast(:ids as integer[])) order by mat_001",
                {emp, ArrayNumeros(std::vector<double>(entradas.begin(), entradas.end()))});
        for (q.First(); !q.Eof(); q.Next()) {
            const double custo = q.FieldByName("custo").AsFloat(), preco = q.FieldByName("mat_008").AsFloat();
            // Without a positive cost and price there is no meaningful ratio, so the product is
            // left out and keeps its stored margin.
            if (!(custo > 0 && preco > 0)) continue;
            ids.push_back(q.FieldByName("mat_001").AsInteger());
            margens.push_back(RoundHalfEven((preco / custo - 1) * 100, 2));
        }
        if (!ids.empty())
            ExecutaSQLParametros(
                "update materiais m set mat_018 = u.margem from unnest(cast(:ids as integer[]),"
                " cast(:margens as numeric[])) as u(id, margem) where m.mat_001 = u.id and m.emp_001 = :emp",
                {ArrayNumeros(ids), ArrayNumeros(margens), emp});
    } else if (flags.atualiza_custo) {
        for (int id : entradas) RecalculaProdutosComposicao(id);
    }
    t.Commit();
}

// Margin over cost, where the cost is mat_012 plus the recipe cost in mat_006. With 6 + 2 = 8 and
// a price of 12 the margin is (12 / 8 - 1) * 100 = 50. A product that is not found, or has no
// positive cost or price, keeps its margin.
void RecalculaMargemProduto(int id_material) {
    const int emp = ProjetoAtual().iEmp;
    TQuery q;
    if (!AbreSQL(q, "select mat_006, mat_008, mat_012, mat_018 from materiais where mat_001=:id and emp_001=:emp",
                 {id_material, emp}))
        return;
    const double custo = q.FieldByName("mat_012").AsFloat() + q.FieldByName("mat_006").AsFloat();
    const double preco = q.FieldByName("mat_008").AsFloat();
    if (custo > 0 && preco > 0)
        ExecutaSQLParametros("update materiais set mat_018=:margem where mat_001=:id and emp_001=:emp",
                             {RoundHalfEven((preco / custo - 1) * 100, 2), id_material, emp});
}

// Adds quantity times cost over the recipe: 0.2 at 30 and 1 at 0.50 give 6.50. A product without a
// recipe costs 0.
double CustoComposicaoProduto(int id_material) {
    double custo = 0;
    BuscaValorFloat(custo,
                    "select coalesce(sum(c.valor_custo * mc.quantidade), 0) from materiais_composicao mc "
                    "join composicao c on c.id_composicao=mc.id_composicao and c.id_empresa=mc.id_empresa "
                    "where mc.id_material=:id and mc.id_empresa=:emp",
                    {id_material, ProjetoAtual().iEmp}, "", false);
    return custo;
}

// Refreshes the products whose recipe uses this composition. The full recipe is costed again for
// each, so other ingredients count at their present cost too.
void RecalculaProdutosComposicao(int id_composicao) {
    const int emp = ProjetoAtual().iEmp;
    struct Produto {
        int id;
        double custo, preco;
    };
    std::vector<Produto> produtos;
    TQuery q;
    AbreSQL(q,
            "select distinct m.mat_001, m.mat_012, m.mat_008 from materiais m join materiais_composicao mc "
            "on mc.id_material=m.mat_001 and mc.id_empresa=m.emp_001 where mc.id_composicao=:id and m.emp_001=:emp "
            "order by m.mat_001",
            {id_composicao, emp});
    for (q.First(); !q.Eof(); q.Next())
        produtos.push_back({q.FieldByName("mat_001").AsInteger(), q.FieldByName("mat_012").AsFloat(),
                            q.FieldByName("mat_008").AsFloat()});
    for (const auto& p : produtos) {
        const double receita = CustoComposicaoProduto(p.id);
        // p.custo is mat_012 alone; adding the old mat_006 would count the recipe twice. A cost of
        // 4 and a recipe of 6 with a price of 15 give a margin of 50.
        const double total = p.custo + receita;
        // Both columns are skipped when the total or the price is not positive, so mat_006 then
        // keeps its earlier recipe cost as well.
        if (total > 0 && p.preco > 0)
            ExecutaSQLParametros("update materiais set mat_018=:margem, mat_006=:receita where mat_001=:id and emp_001=:emp",
                                 {(p.preco / total - 1) * 100, receita, p.id, emp});
    }
}

// The tests expect the key ending in MESA for "m", and the one ending in PDV for the unlisted code
// "X".
std::string ChaveAvisoEstoqueMinimo(const std::string& tipo_venda) {
    return "CKAVISAESTOQUEMINIMO" + UpperCase(SufixoTipoVenda(tipo_venda));
}

// Warns without blocking or moving anything. The key is asked first, so a switched-off warning
// costs no query. The balance is that of the product's own sector, and a missing row counts as 0.
// A product whose minimum is not above 0 gives no warning.
void AvisaEsoqueMinimo(int id_material, const std::string& tipo_venda, double qtd_mov,
                       const std::function<bool(const std::string&)>& chaveLigada) {
    if (!chaveLigada(ChaveAvisoEstoqueMinimo(tipo_venda))) return;
    TQuery q;
    if (!AbreSQL(q,
                 " select ((coalesce(stm.quantidade,0.0)-:qtd<=coalesce(m.mat_014,0.0)) and (m.mat_014>0.0)) as "
                 "atingiu_minimo,  m.mat_014 as minimo, coalesce(stm.quantidade, 0.0) as estoque, m.mat_003 as "
                 "descricao  from materiais m  left join setor_estoque_material stm on stm.id_material=m.mat_001 and "
                 "stm.id_empresa=m.emp_001 and stm.id_setor=m.id_setor  where m.mat_001=:id and m.emp_001=:emp ",
                 {RoundHalfAwayFromZero(qtd_mov, 3), id_material, ProjetoAtual().iEmp}))
        return;
    if (!q.FieldByName("atingiu_minimo").AsBoolean()) return;
    // The stock shown is the balance before `qtd_mov` is taken off: selling 2.5 out of 12.5 with a
    // minimum of 10 warns and shows 12,500.
    MessageBox(Format("O produto %s atingiu seu estoque mínimo!%sEstoque atual: %.3f%sEstoque mínimo: %.3f",
                      {q.FieldByName("descricao").AsString(), "\n", q.FieldByName("estoque").AsFloat(), "\n",
                       q.FieldByName("minimo").AsFloat()}),
               "Atenção", DialogIcon::Error);
}

}  // namespace vantre
