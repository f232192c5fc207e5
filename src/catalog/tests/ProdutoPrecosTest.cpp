// The product's prices as the operator types them (margins of the three price tables over cost
// and recipe, the copies between the cash price and the default size) and the checks of its
// weekday promotion and happy hour, run over rows in memory.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "catalog/PrecosProduto.h"
#include "catalog/PromocaoProduto.h"

namespace vantre::test {
namespace {

using Carga = std::vector<std::pair<const char*, Variant>>;

// Sets up the starting state of a row through Carrega. What the operator types afterwards goes
// through DefineCampo, so the two must not be swapped when a case is added.
void Carrega(TLinhaMemoria& l, const Carga& c) {
    for (const auto& [campo, valor] : c) l.Carrega(campo, valor);
}

// One case is a starting row, the input typed into it, and the single field read afterwards. The
// field read is often not the one typed, since the point is what the input changes elsewhere.
struct CasoPreco {
    const char* nome;
    Carga linha;
    std::function<void(TLinhaMemoria&)> digita;
    const char* campo;
    double esperado;
};

TEST(PrecosProduto, MarginsPricesAndSizeCopiesFollowWhatIsTyped) {
    // The margin is taken over cost plus recipe: (10 + 5) x 1.40 gives 21, and a price of 30 on 15
    // gives (30 / 15 - 1) x 100 = 100. The term and wholesale tables follow the same rule with
    // their own fields: 10 at 20 % is 12, and 15 on 10 is 50 %.
    const CasoPreco casos[] = {
        {"cost 10 and recipe 5 at 40 %", {{"mat_012", 10.0}, {"mat_006", 5.0}},
         [](TLinhaMemoria& l) { l.DefineCampo("mat_018", 40.0); }, "mat_008", 21},
        {"price 30 on 15", {{"mat_012", 10.0}, {"mat_006", 5.0}},
         [](TLinhaMemoria& l) { l.DefineCampo("mat_008", 30.0); }, "mat_018", 100},
        {"price 10 on cost 3", {{"mat_012", 3.0}}, [](TLinhaMemoria& l) { l.DefineCampo("mat_008", 10.0); },
         "mat_018", 233.3333333},
        {"cost 0: the price is the cost", {{"mat_012", 5.0}, {"mat_008", 9.0}},
         [](TLinhaMemoria& l) {
             // A margin of 50 on cost 5 puts the price at 7.5 first. Taking the cost to 0
             // afterwards must bring the price down to 0 and not leave the 7.5 behind.
             l.DefineCampo("mat_018", 50.0);
             l.DefineCampo("mat_012", 0.0);
         },
         "mat_008", 0},
        {"cost 0: a price gives no margin", {{"mat_012", 0.0}, {"mat_018", 7.0}},
         [](TLinhaMemoria& l) { l.DefineCampo("mat_008", 12.0); }, "mat_018", 7},
        {"term margin 20 on cost 10", {{"mat_012", 10.0}},
         [](TLinhaMemoria& l) { l.DefineCampo("margem_tabela2", 20.0); }, "valor_tabela2", 12},
        {"wholesale price 15 on cost 10", {{"mat_012", 10.0}},
         [](TLinhaMemoria& l) { l.DefineCampo("valor_atacado", 15.0); }, "margem_atacado", 50},
        {"the cash price copied into the default size",
         {{"mat_012", 0.0}, {"b_venda_tamanho", true}, {"tamanho_padrao", "G"}},
         [](TLinhaMemoria& l) {
             // The flag stands for a screen already shown. The default size is G, so 35 goes to
             // valor_tam_g, and the cost of 0 keeps the margin out of the case.
             l.precos.bAtualizarPreco = true;
             l.DefineCampo("mat_008", 35.0);
         },
         "valor_tam_g", 35},
        {"the default size's price becomes the cash price",
         {{"mat_008", 20.0}, {"b_venda_tamanho", true}, {"tamanho_padrao", "M"}},
         [](TLinhaMemoria& l) {
             // The copy runs in the other direction here: M is the default size, so its new price
             // of 42 replaces the cash price of 20.
             l.precos.bAtualizarPreco = true;
             l.DefineCampo("valor_tam_m", 42.0);
         },
         "mat_008", 42},
        {"another size's price leaves the cash price",
         {{"mat_008", 20.0}, {"b_venda_tamanho", true}, {"tamanho_padrao", "M"}},
         [](TLinhaMemoria& l) {
             // The default size is M, so a price typed for P stays with P even though copying is
             // enabled.
             l.precos.bAtualizarPreco = true;
             l.DefineCampo("valor_tam_p", 15.0);
         },
         "mat_008", 20},
        {"before the screen is shown no size price reaches the cash price",
         {{"mat_008", 20.0}, {"b_venda_tamanho", true}, {"tamanho_padrao", "M"}},
         [](TLinhaMemoria& l) { l.DefineCampo("valor_tam_m", 42.0); }, "mat_008", 20},
        {"a default size chosen brings its price", {{"mat_008", 20.0}, {"valor_tam_p", 12.0}},
         [](TLinhaMemoria& l) { l.DefineCampo("tamanho_padrao", "P"); }, "mat_008", 12},
        {"a default size without a price keeps the cash price", {{"mat_008", 20.0}, {"valor_tam_gg", 0.0}},
         [](TLinhaMemoria& l) { l.DefineCampo("tamanho_padrao", "GG"); }, "mat_008", 20},
        {"a row not in edit calculates nothing", {{"mat_012", 10.0}, {"mat_008", 11.0}},
         [](TLinhaMemoria& l) {
             // In edit, 40 % on cost 10 would give 14. With editing off the margin is written and
             // the price stays at 11.
             l.edicao = false;
             l.DefineCampo("mat_018", 40.0);
         },
         "mat_008", 11},
    };
    for (const CasoPreco& c : casos) {
        // Each case gets a fresh row, so flags such as bAtualizarPreco or edicao set by one case
        // do not carry over to the next.
        TLinhaMemoria l;
        Carrega(l, c.linha);
        c.digita(l);
        // The tolerance is needed for the margin of 10 over 3, which has no exact decimal form;
        // the other results are round numbers.
        EXPECT_NEAR(l.Campo(c.campo).AsFloat(), c.esperado, 1e-6) << c.nome;
        // The flag has to be down again after every input, whichever calculation ran, including
        // the cases where nothing was calculated.
        EXPECT_FALSE(l.precos.bDescCalculado) << c.nome;
    }
}

TEST(PrecosProduto, TheRecipeCostComesBeforeTheCashPrice) {
    TLinhaMemoria l;
    // The function passed in supplies the recipe cost by product code, 5 for product 7 and 0 for
    // others, so no database is needed.
    TPrecosProduto precos(l, [](int id) { return id == 7 ? 5.0 : 0.0; });
    l.Carrega("mat_001", 7);
    l.Carrega("mat_012", 10.0);
    l.Carrega("mat_018", 40.0);
    // The recipe cost must be written to mat_006 before the price is worked out: (10 + 5) x 1.40
    // is 21, while the cost alone would give 14.
    precos.CalculaMargem("", TPVVenda::tpvAvista);
    EXPECT_DOUBLE_EQ(l.Campo("mat_006").AsFloat(), 5.0);
    EXPECT_DOUBLE_EQ(l.Campo("mat_008").AsFloat(), 21.0);
}

TEST(PrecosProduto, ACompanyWithoutSizeNamesOffersTheFiveCodes) {
    // With no source of size names given, each code serves both as the value and as the text
    // shown.
    const ItensLista itens = ItensTamanhoPadrao(nullptr);
    // The loop below reads five entries, so the test stops here if the list has another size.
    ASSERT_EQ(itens.size(), 5u);
    const char* codigos[] = {"P", "M", "G", "GG", "E"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(itens[i].first, codigos[i]);
        EXPECT_EQ(itens[i].second.AsString(), codigos[i]);
    }
}

TEST(PrecosProduto, AProductNotSoldBySizeKeepsNoSizePrices) {
    TLinhaMemoria l;
    Carrega(l, {{"b_venda_tamanho", false}, {"valor_tam_p", 5.0}, {"valor_tam_extra", 9.0}});
    // Clearing depends on b_venda_tamanho: the prices go to 0 while it is false, and the second
    // call, with it true, must leave the 5 alone.
    l.precos.ZeraPrecosTamanho();
    EXPECT_DOUBLE_EQ(l.Campo("valor_tam_p").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(l.Campo("valor_tam_extra").AsFloat(), 0);
    l.Carrega("b_venda_tamanho", true);
    // The price is loaded again because the first call has already set it to 0.
    l.Carrega("valor_tam_p", 5.0);
    l.precos.ZeraPrecosTamanho();
    EXPECT_DOUBLE_EQ(l.Campo("valor_tam_p").AsFloat(), 5);
}

// ---- promotion and happy hour ----

struct CasoPromocao {
    const char* nome;
    // Fields a case does not list are simply not loaded, so the empty promotion row also covers a
    // product without any promotion.
    Carga produto, promocao;
    const char* mensagem;  // empty: accepted
    // Compared only when the case is refused. The happy hour refusals expect 0 and the promotion
    // refusals expect 6.
    int aba;
};

// Builds a product that passes the day and kind checks, with Friday and one kind ticked and a cash
// price of 10, so that only the hours and the happy hour price decide the result.
Carga HappyHour(TDateTime inicio, TDateTime fim, double valor) {
    return {{"mat_008", 10.0}, {"hh_ativar", true}, {"hh_dia_sex", true}, {"hh_tipo_mesa", true},
            {"hh_inicial", inicio}, {"hh_final", fim}, {"hh_valor", valor}};
}

TEST(PromocaoProduto, HappyHourAndPromotionChecksInTheirOrder) {
    // Equal start and end hours are accepted; only an end before the start, such as 19:00 to
    // 18:00, is refused.
    const TDateTime h18 = EncodeTime(18, 0, 0), h19 = EncodeTime(19, 0, 0), h22 = EncodeTime(22, 0, 0);
    // The limits are tested on both sides. A happy hour price must be above 0 and at most the cash
    // price: 10 passes, 10.01 does not. For the promotion, tipo_desconto 0 is a percentage, where
    // 100 passes and 100.01 does not, and 1 is a value, where 10.5 on a price of 10 is refused. By
    // size, the value is held against that size's own price, so 8 on 10 passes and 12 does not.
    const CasoPromocao casos[] = {
        {"happy hour with a promotion day", HappyHour(h18, h22, 5), {{"dia_seg", true}},
         "Não é permitido ativar o Happy Hour e promoção simultaneamente!", 0},
        {"happy hour without a day",
         {{"mat_008", 10.0}, {"hh_ativar", true}, {"hh_tipo_mesa", true}, {"hh_valor", 5.0}}, {},
         "Informe o(s) dia(s) ativo(s) no Happy Hour!", 0},
        {"happy hour without a kind",
         {{"mat_008", 10.0}, {"hh_ativar", true}, {"hh_dia_seg", true}, {"hh_valor", 5.0}}, {},
         "Informe o tipo de venda no Happy Hour!", 0},
        {"happy hour 18:00-18:00", HappyHour(h18, h18, 5), {}, "", 0},
        {"happy hour 19:00-18:00", HappyHour(h19, h18, 5), {},
         "Happy Hour - A hora final não pode ser menor que a hora inicial!", 0},
        {"happy hour price above cash", HappyHour(h18, h22, 10.01), {}, "Verifique o valor do Happy Hour!", 0},
        {"happy hour price 0", HappyHour(h18, h22, 0), {}, "Verifique o valor do Happy Hour!", 0},
        {"happy hour price equal to cash", HappyHour(h18, h22, 10), {}, "", 0},
        {"percent 100", {{"mat_008", 10.0}},
         {{"dia_seg", true}, {"tipo_balcao", true}, {"tipo_desconto", 0}, {"desconto_seg_padrao", 100.0}}, "", 0},
        {"percent 100.01", {{"mat_008", 10.0}},
         {{"dia_seg", true}, {"tipo_balcao", true}, {"tipo_desconto", 0}, {"desconto_seg_padrao", 100.01}},
         "Promoção - Percentual de desconto (segunda) inválido!", 6},
        {"value above the price", {{"mat_008", 10.0}},
         {{"dia_qua", true}, {"tipo_mesa", true}, {"tipo_desconto", 1}, {"desconto_qua_padrao", 10.5}},
         "Promoção - Valor de desconto (quarta) inválido!", 6},
        {"value with sizes: a size without price needs no discount",
         {{"b_venda_tamanho", true}, {"valor_tam_p", 10.0}, {"valor_tam_m", 0.0}},
         {{"dia_sab", true}, {"tipo_pdv", true}, {"tipo_desconto", 1}, {"desconto_sab_tam_p", 8.0}}, "", 0},
        {"value with sizes: above the size's price",
         {{"b_venda_tamanho", true}, {"valor_tam_p", 10.0}},
         {{"dia_sab", true}, {"tipo_pdv", true}, {"tipo_desconto", 1}, {"desconto_sab_tam_p", 12.0}},
         "Promoção - Valor de desconto (sábado) inválido!", 6},
        {"a ticked day with 0", {{"mat_008", 10.0}},
         {{"dia_dom", true}, {"tipo_delivery", true}, {"tipo_desconto", 0}, {"desconto_dom_padrao", 0.0}},
         "Promoção - Percentual de desconto (domingo) inválido!", 6},
        {"days without a kind", {{"mat_008", 10.0}}, {{"dia_seg", true}, {"desconto_seg_padrao", 5.0}},
         "Informe o tipo de venda na promoção!", 6},
        {"a kind without a day", {{"mat_008", 10.0}}, {{"tipo_comanda", true}}, "Informe o(s) dia(s) ativo(s) na promoção!",
         6},
        {"the empty promotion row", {{"mat_008", 10.0}}, {}, "", 0},
    };
    for (const CasoPromocao& c : casos) {
        TLinhaMemoria produto, promocao;
        Carrega(produto, c.produto);
        Carrega(promocao, c.promocao);
        TRecusaProduto recusa;
        // The happy hour rules come first and see the promotion row as loaded. When they refuse,
        // the promotion is neither cleared nor checked, and their message is the one that stays.
        bool aceito = RegrasHappyHour(produto, promocao, recusa);
        if (aceito) {
            // Discounts that do not apply are zeroed before the check, so a value left on an
            // unticked day or on an unused size cannot cause a refusal.
            LimpaDescontosPromocao(produto, promocao);
            aceito = VerificaDadosPromocao(produto, promocao, recusa);
        }
        EXPECT_EQ(aceito, std::string(c.mensagem).empty()) << c.nome;
        // An accepted case must also leave the message empty, so a rule that writes a text and
        // still returns true fails here.
        EXPECT_EQ(recusa.Mensagem, c.mensagem) << c.nome;
        if (!aceito) {
            EXPECT_EQ(recusa.Aba, c.aba) << c.nome;
        }
    }
}

TEST(PromocaoProduto, DiscountsThatDoNotApplyAreCleared) {
    TLinhaMemoria produto, promocao;
    Carrega(produto, {{"b_venda_tamanho", false}, {"mat_008", 10.0}});
    // The row mixes discounts that apply with leftovers: 7 on Tuesday, which is not ticked, and 3
    // for size G on a product not sold by size.
    Carrega(promocao, {{"dia_seg", true}, {"dia_ter", false}, {"desconto_seg_padrao", 5.0}, {"desconto_ter_padrao", 7.0},
                       {"desconto_seg_tam_g", 3.0}});
    LimpaDescontosPromocao(produto, promocao);
    EXPECT_DOUBLE_EQ(promocao.Campo("desconto_seg_padrao").AsFloat(), 5);
    EXPECT_DOUBLE_EQ(promocao.Campo("desconto_ter_padrao").AsFloat(), 0);  // day not ticked
    EXPECT_DOUBLE_EQ(promocao.Campo("desconto_seg_tam_g").AsFloat(), 0);   // not sold by size
    // By size the default discounts go.
    produto.Carrega("b_venda_tamanho", true);
    // The first clearing set this discount to 0, so it is loaded again to show that selling by
    // size now keeps it, while the default discount of 5 goes.
    promocao.Carrega("desconto_seg_tam_g", 3.0);
    LimpaDescontosPromocao(produto, promocao);
    EXPECT_DOUBLE_EQ(promocao.Campo("desconto_seg_padrao").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(promocao.Campo("desconto_seg_tam_g").AsFloat(), 3);
    // A happy hour turned off keeps nothing of itself.
    Carrega(produto, HappyHour(EncodeTime(18, 0, 0), EncodeTime(20, 0, 0), 5));
    // The helper turns the happy hour on, so the flag is taken back while its day, kind, hours and
    // price stay filled.
    produto.Carrega("hh_ativar", false);
    TRecusaProduto recusa;
    // A happy hour turned off is accepted, and the same call resets its day, kind and price in the
    // product row, so this check also changes what will be saved.
    EXPECT_TRUE(RegrasHappyHour(produto, promocao, recusa));
    EXPECT_FALSE(produto.Campo("hh_dia_sex").AsBoolean());
    EXPECT_FALSE(produto.Campo("hh_tipo_mesa").AsBoolean());
    EXPECT_DOUBLE_EQ(produto.Campo("hh_valor").AsFloat(), 0);
}

}  // namespace
}  // namespace vantre::test
