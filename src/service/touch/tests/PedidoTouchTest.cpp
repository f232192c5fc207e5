// The touch order pad and the write of its order: the pending lines priced as the account's kind
// prices them, options marked across type filters, fractional items through the registered dialog,
// weights less their tare and labels; the order written whole in one transaction (grouping, order number, options,
// total), and an order that cannot be written kept on the pad.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "base/DataSet.h"
#include "base/Format.h"
#include "sales/ResultadoFracionadoTouch.h"
#include "service/mesa/tests/MesaTeste.h"
#include "service/mesa/uControleMesaJuntar.h"
#include "service/touch/uVendaTouchInsercao.h"
#include "shell/forms/Telas.h"
#include "support/PtyPeer.h"
#include "ui/TouchKeyboard.h"

namespace vantre::test {
namespace {

// The touch fractional-item dialog as the tests need it: its parts and options set by the test,
// confirmed at once. Registered only while a test holds it, under the real dialog's class name.
class FracionadoTouchTeste : public QDialog, public TResultadoFracionadoTouch {
public:
    // Both sets get their fields here, before the registered factory appends rows and fills them
    // by these names.
    explicit FracionadoTouchTeste(QWidget* owner) : QDialog(owner) {
        for (const char* c : {"id_material", "descricao", "cod_ref", "observacao", "tamanho", "quantidade", "valor_unit",
                              "valor_fracionado", "id_categoria", "b_70pc_valor_unit", "cod_impressora"})
            itens.AddField(c, TFieldType::String);
        for (const char* c : {"flag_selecionado", "descricao", "id_opcional"}) opcionais.AddField(c, TFieldType::String);
    }
    // Both getters return the dialog's own sets by reference, so the rows must be read while the
    // dialog is alive.
    const TDataSet& ItensFracionado() const override { return itens; }
    const TDataSet& OpcionaisFracionado() const override { return opcionais; }
    double SomaOpcionais() const override { return soma; }

    TMemDataSet itens, opcionais;
    double soma = 0;
};

// The stand-in's contents for the next dialog opened.
struct FracionadoEsperado {
    std::vector<std::tuple<int, std::string, double, double>> partes;  // product, name, unit price, part value
    std::vector<std::tuple<bool, std::string, int>> opcionais;         // marked, name, id
    double soma = 0;
    std::vector<VariantArray> argumentos;  // what each opening received
};

// Ties the registration to a scope: the dialog is known from construction until the object is
// destroyed, even if an ASSERT leaves the test early. The factory keeps a reference to the
// expected contents, so these must be declared first and outlive this object.
class TelaFracionadoLocal {
public:
    explicit TelaFracionadoLocal(FracionadoEsperado& e) {
        RegistraTela(kTelaFracionadoTouch, [&e](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
            // Recorded at each opening, so a test can check both how often the dialog was opened
            // and with which flags.
            e.argumentos.push_back(a);
            auto t = std::make_unique<FracionadoTouchTeste>(owner);
            for (const auto& [mat, nome, preco, parte] : e.partes) {
                t->itens.Append();
                t->itens.SetValue("id_material", mat);
                t->itens.SetValue("descricao", nome);
                t->itens.SetValue("cod_ref", "50");
                t->itens.SetValue("tamanho", "G");
                // The quantity is 0.5 for each part whatever their number, so the parts given
                // should come in pairs to make whole items.
                t->itens.SetValue("quantidade", 0.5);
                t->itens.SetValue("valor_unit", preco);
                t->itens.SetValue("valor_fracionado", parte);
                t->itens.SetValue("id_categoria", 3);
                t->itens.SetValue("b_70pc_valor_unit", false);
                t->itens.SetValue("cod_impressora", 2);
            }
            for (const auto& [marcado, nome, id] : e.opcionais) {
                // Unmarked options are put in the set as well; leaving them out of the order is
                // the pad's task.
                t->opcionais.Append();
                t->opcionais.SetValue("flag_selecionado", marcado);
                t->opcionais.SetValue("descricao", nome);
                t->opcionais.SetValue("id_opcional", id);
            }
            t->soma = e.soma;
            return t;
        });
    }
    ~TelaFracionadoLocal() { RemoveTela(kTelaFracionadoTouch); }
};

// Brings together the pad, the function that writes its order and short text forms of both
// results. Pendentes describes what waits on the pad, Itens and Opcionais what the database holds,
// so that a whole order is compared in one string and a changed field shows in the failure.
class PedidoTouch : public MesaTeste {
protected:
    void SetUp() override {
        MesaTeste::SetUp();
        // Options of the burger: two of type 1, one of type 3.
        Sql("insert into opcional (id_opcional, id_empresa, descricao, valor, tipo) values"
            " (7, 1, 'BACON', 2.50, 1), (8, 1, 'OVO', 1.50, 1), (9, 1, 'CHEDDAR', 3.00, 3);"
            "insert into materiais_opcional (id_material, id_opcional, id_empresa) values (1, 7, 1), (1, 8, 1), (1, 9, 1)");
    }
    // Settings and dialog registrations have to be made before this call, since the pad is built
    // here. Waiter 4 is the one shown as CARLOS.
    std::unique_ptr<TfrmVendaTouchInsercao> Pad(int venda, int garcom = 4) {
        return std::make_unique<TfrmVendaTouchInsercao>(nullptr, venda, garcom);
    }
    // Searches `codigo` on the pad.
    static void Busca(TfrmVendaTouchInsercao& p, const std::string& codigo) {
        p.edCodigo->setText(QString::fromStdString(codigo));
        p.btBuscarClick();
    }
    // The pad's pending lines as "product:qty:unit:total[:group]".
    static std::string Pendentes(const TfrmVendaTouchInsercao& p) {
        // The numbers come out with a decimal comma, as in "4:0,35:50,00:17,50". The group is
        // added just for fraction parts, because 0 means that a line belongs to none.
        std::string s;
        for (const auto& i : p.cdsItensInseridos)
            s += (s.empty() ? "" : " ") + std::to_string(i.id_material) + ":" + FormatFloat("0.###", i.quantidade) +
                 ":" + FormatFloat("0.00", i.valor_unitario) + ":" + FormatFloat("0.00", i.valor_total) +
                 (i.item_fracionado ? ":" + std::to_string(i.item_fracionado) : "");
        return s;
    }
    std::string Itens(int venda) {
        // Gives each line as line:product:quantity:total:ite_011 and ite_008:print quantity:order
        // number:group, with "-" for a null. A line set up as printed reads NS and one waiting to
        // be printed reads SN.
        return Texto("select coalesce(string_agg(ite_001 || ':' || mat_001 || ':' || trim(to_char(ite_002, '0.999')) ||"
                     " ':' || ite_005 || ':' || ite_011 || ite_008 || ':' || quantidade_impressao::numeric(15,3) ||"
                     " ':' || coalesce(numero_pedido::text, '-') || ':' || coalesce(item_fracionado::text, '-'), ' '"
                     " order by ite_001), '') from vendaitem where emp_001 = 1 and ven_001 = " + std::to_string(venda));
    }
    std::string Opcionais(int venda) {
        return Texto("select coalesce(string_agg(id_vendaitem || ':' || id_opcional, ' ' order by id_vendaitem,"
                     " id_opcional), '') from vendaitemopcional where id_empresa = 1 and id_venda = " +
                     std::to_string(venda));
    }
    static ItemPedidoMesa Pedido(int mat, double qtd, double preco, std::vector<int> opcionais = {}, int grupo = 0) {
        ItemPedidoMesa i;
        // Assigns the base part alone, so the fields that ItemPedidoMesa adds keep their defaults
        // until they are set below. Group 0 stands for an ordinary item.
        static_cast<ItemMesa&>(i) = Item(mat, qtd, preco);
        i.id_garcom = 4;
        i.opcionais = std::move(opcionais);
        i.item_fracionado = grupo;
        return i;
    }
};

// Writes one order per case on a freshly built sale and compares all its lines, options and the
// total. The cases cover when a pending line merges into a stored one and how order numbers and
// fraction groups continue from those in the sale.
TEST_F(PedidoTouch, TheOrderIsWrittenWholeAsOneTableOfCases) {
    struct Caso {
        const char* nome;
        bool agrupar;
        std::vector<ItemPedidoMesa> pedido;
        const char* itens;     // the sale's lines afterwards
        const char* opcoes;    // its options
        double total;
    };
    // The sale before each case: line 1 a burger (printed), line 2 a pizza half of group 1.
    const std::vector<Caso> casos = {
        {"two equal pending lines stay two when the sale had none", true,
         {Pedido(kRefri, 1, 6), Pedido(kRefri, 1, 6)},
         "1:1:1.000:20.00:NS:1.000:1:- 2:3:0.500:20.00:NS:0.500:1:1 3:2:1.000:6.00:SN:1.000:2:- "
         "4:2:1.000:6.00:SN:1.000:2:-",
         "", 52},
        {"a merged line adds quantity, total and print quantity and waits again", true,
         {Pedido(kXBurguer, 2, 20)}, "1:1:3.000:60.00:SN:3.000:1:- 2:3:0.500:20.00:NS:0.500:1:1", "", 80},
        {"a line with options never merges", true, {Pedido(kXBurguer, 1, 20, {7, 9})},
         "1:1:1.000:20.00:NS:1.000:1:- 2:3:0.500:20.00:NS:0.500:1:1 3:1:1.000:20.00:SN:1.000:2:-", "3:7 3:9", 60},
        {"grouping off inserts", false, {Pedido(kXBurguer, 1, 20)},
         "1:1:1.000:20.00:NS:1.000:1:- 2:3:0.500:20.00:NS:0.500:1:1 3:1:1.000:20.00:SN:1.000:2:-", "", 60},
        {"the order's fraction groups follow the sale's highest", true,
         {Pedido(kPizza, 0.5, 50, {}, 1), Pedido(kPizza, 0.5, 50, {}, 1), Pedido(kPizza, 0.5, 50, {}, 2)},
         "1:1:1.000:20.00:NS:1.000:1:- 2:3:0.500:20.00:NS:0.500:1:1 3:3:0.500:25.00:SN:0.500:2:2 "
         "4:3:0.500:25.00:SN:0.500:2:2 5:3:0.500:25.00:SN:0.500:2:3",
         "", 115},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Options go first, then lines, then sales, so no row is deleted while others still refer
        // to it. Table 1 is then free for the next case.
        Sql("delete from vendaitemopcional; delete from vendaitem; delete from venda");
        const int v = Conta("M", 1, 8, {{kXBurguer, 1, 20}, {kPizza, 0.5, 40}});
        // Both lines get order number 1 and the pizza half gets group 1 and a total of 20.00. The
        // total is recomputed at the end because these updates change the lines directly; the sale
        // starts at 40.00.
        Sql("update vendaitem set ite_008 = 'S', numero_pedido = 1 where ven_001 = " + std::to_string(v) +
            "; update vendaitem set item_fracionado = 1, ite_005 = 20 where ite_001 = 2 and ven_001 = " +
            std::to_string(v) + "; select fn_calcula_total_venda(" + std::to_string(v) + ", 1)");
        // A copy, because the cases are const and the totals of the parts are changed below.
        std::vector<ItemPedidoMesa> pedido = c.pedido;
        // A fraction part carries its own total: half of 50.00 is 25.00.
        for (auto& i : pedido)
            if (i.item_fracionado) i.valor_total = 25;
        // The stored lines an order may merge into, with their line number, product and price.
        // Pending lines are compared with these and not with one another, which is why two equal
        // soft drinks stay two lines in the first case.
        const std::vector<LinhaAgrupavel> carregadas = {{1, kXBurguer, 20, 0, ""}, {2, kPizza, 40, 0, ""}};
        EXPECT_TRUE(GravaPedidoMesa(ConexaoPadrao(), 1, v, pedido, carregadas, c.agrupar));
        // New lines get order number 2, one above the sale's 1, while a merged line keeps number
        // 1. In the last case the order's groups 1 and 2 are stored as 2 and 3, because the sale
        // already uses group 1.
        EXPECT_EQ(Itens(v), c.itens);
        EXPECT_EQ(Opcionais(v), c.opcoes);
        // Starting from 40.00: two soft drinks give 52, two more burgers 80, one burger 60 and
        // three pizza parts 115. The burger with options 7 and 9 also gives 60, since the write
        // takes the line's total as passed and adds no option prices.
        EXPECT_DOUBLE_EQ(std::stod(Venda(v, "ven_009")), c.total);
    }
}

// Goes through two ways of failing, an exception from the database and a refusal with a message,
// and then through the pad's answer to a refusal. The sale's single first line is the measure
// throughout: a count of 1 means that nothing of an order stayed.
TEST_F(PedidoTouch, AnOrderThatCannotBeWrittenLeavesNothingAndComesBackOnThePad) {
    const int v = Conta("C", 5, 8, {{kXBurguer, 1, 20}});
    // A database error half-way (the second line refused by the server): nothing of the order stays.
    Sql("create function pg_temp.recusa() returns trigger language plpgsql as $$ begin"
        " if new.mat_001 = 6 then raise exception 'linha recusada'; end if; return new; end $$;"
        "create trigger recusa_suco before insert on vendaitem for each row execute function pg_temp.recusa()");
    // The soft drink comes first and is accepted by the trigger; product 6 then raises the error.
    // The option on that second line must not be left behind either.
    EXPECT_THROW(GravaPedidoMesa(ConexaoPadrao(), 1, v, {Pedido(kRefri, 1, 6), Pedido(kSuco, 1, 8.5, {7})}, {}, true),
                 std::exception);
    Sql("drop trigger recusa_suco on vendaitem");
    // The soft drink inserted before the error was rolled back with the rest.
    EXPECT_EQ(Linhas(v), 1);
    EXPECT_EQ(Opcionais(v), "");
    // The sale pre-billed meanwhile: refused with the message, nothing written.
    Sql("update venda set sit_001 = 21 where ven_001 = " + std::to_string(v));
    // A sale that is no longer open gives false and a message, not an exception, so the caller can
    // offer the order again.
    EXPECT_FALSE(GravaPedidoMesa(ConexaoPadrao(), 1, v, {Pedido(kRefri, 1, 6)}, {}, true));
    EXPECT_EQ(dialogs.LastMessage(), kMsgMesaNaoAberta);
    EXPECT_EQ(Linhas(v), 1);

    // On the pad: confirmed, refused, shown again with its lines; the waiter gives up the second time.
    int vezes = 0;
    std::string na_volta;
    auto pad = [&](ModalScreen& s) {
        auto& p = TelaDe<TfrmVendaTouchInsercao>(s);
        // One handler serves both openings and tells them apart by this counter. The first adds a
        // soft drink and confirms; the second notes what the pad still holds and cancels.
        if (++vezes == 1) {
            Busca(p, "12");
            p.btAdicionarClick();
            return p.btConfirmarClick() ? 1 : 0;
        }
        na_volta = Pendentes(p);
        p.btCancelarClick();
        return 2;
    };
    // Each queued handler answers one opening, so two are needed: the pad is opened, the write is
    // refused, and the pad opens again.
    dialogs.OnModal("TfrmVendaTouchInsercao", pad);
    dialogs.OnModal("TfrmVendaTouchInsercao", pad);
    // Returns false because the waiter cancelled. Without that cancel the order would be offered
    // once more for as long as the sale stayed pre-billed.
    EXPECT_FALSE(LancaPedidoTouch(nullptr, v, 4, {}, true));
    EXPECT_EQ(vezes, 2);
    // The line came back with its price and total, so nothing has to be typed again.
    EXPECT_EQ(na_volta, "2:1:6,00:6,00");
    EXPECT_EQ(Linhas(v), 1);
    // Open again: the same order goes in, with the waiter of the pad.
    Sql("update venda set sit_001 = 8 where ven_001 = " + std::to_string(v));
    dialogs.OnModal("TfrmVendaTouchInsercao", [&](ModalScreen& s) {
        auto& p = TelaDe<TfrmVendaTouchInsercao>(s);
        EXPECT_EQ(p.lbConta->text().toStdString(), "COMANDA 5");
        EXPECT_EQ(p.lbGarcom->text().toStdString(), "Garçom: CARLOS");
        // Confirming an empty pad is refused on the pad itself, and the same pad can then be
        // filled and confirmed.
        EXPECT_FALSE(p.btConfirmarClick());
        EXPECT_EQ(dialogs.LastMessage(), "Nenhum item foi selecionado!");
        Busca(p, "12");
        p.btAdicionarClick();
        return p.btConfirmarClick() ? 1 : 0;
    });
    EXPECT_TRUE(LancaPedidoTouch(nullptr, v, 4, {}, true));
    EXPECT_EQ(Linha(v, 2, "mat_001, gar_001, ite_011, numero_pedido"), "2|4|S|1");
}

// Follows one pad through the quantity buttons, the price rule for small parts, the quantity
// limits and the forms a typed code can take. The same pad is used to the end, so its item counter
// also runs on through the steps.
TEST_F(PedidoTouch, QuantitiesLabelsAndThe70PercentRuleOnThePad) {
    const int v = Conta("M", 2, 8);
    Chave("CKEXIGIR70PCVALORUNITMESA", true);
    // The rule is switched on in two places here, the setting for tables and the product itself.
    Sql("update materiais set b_exige_70pc_valor_unit = true where mat_001 = 1");
    auto p = Pad(v);
    Busca(*p, "789");
    ASSERT_TRUE(p->ProdutoMostrado());
    // "-" on 1 leaves 1; on 1.5 gives 0.5; the fractions.
    p->btMenosClick();
    EXPECT_DOUBLE_EQ(p->ProdutoAtual().quantidade, 1);
    p->AlteraQuantidade(1.5);
    // The button takes off 1 when something is left over: 1.5 gives 0.5, while 1 stayed at 1 above
    // because 0 is no valid quantity.
    p->btMenosClick();
    EXPECT_DOUBLE_EQ(p->ProdutoAtual().quantidade, 0.5);
    // 70 %: 0.5 of 20.00 costs 14.00 (28.00 a unit); 0.7 keeps the price.
    EXPECT_DOUBLE_EQ(p->ProdutoAtual().valor_unit, 28);
    EXPECT_DOUBLE_EQ(p->ProdutoAtual().valor_total, 14);
    // 0.7 is the edge: 0.7 x 20.00 is exactly the 14.00 minimum, so the unit price returns to
    // 20.00. The raised price is thus worked out anew from the product's own price, not kept from
    // the earlier quantity.
    p->AlteraQuantidade(0.7);
    EXPECT_DOUBLE_EQ(p->ProdutoAtual().valor_unit, 20);
    // The third is kept unrounded, as 1.0 / 3.0.
    p->btTercoClick();
    EXPECT_DOUBLE_EQ(p->ProdutoAtual().quantidade, 1.0 / 3.0);
    // Quantity bounds.
    struct {
        double qtd;
        bool aceita;
    } limites[] = {{0.0009, false}, {0.001, true}, {999999, true}, {1000000, false}};
    for (const auto& l : limites) {
        SCOPED_TRACE(l.qtd);
        // Cleared so that the message checked below belongs to this quantity and not to an earlier
        // one.
        dialogs.Clear();
        Busca(*p, "12");
        p->AlteraQuantidade(l.qtd);
        const size_t antes = p->cdsItensInseridos.size();
        // The limits are applied when the line is added: both ends, 0.001 and 999999, are
        // accepted, and the values just outside are refused without a pending line.
        p->btAdicionarClick();
        EXPECT_EQ(p->cdsItensInseridos.size(), antes + (l.aceita ? 1 : 0));
        if (!l.aceita) { EXPECT_EQ(dialogs.LastMessage(), "Quantidade inválida!"); }
    }
    // Takes away the two lines accepted above so that the text compared below starts empty. This
    // bypasses ExcluiItem, so the item counter is not set back.
    p->cdsItensInseridos.clear();
    // "3*code", a label (digit 2, code 0060, 350 g, check digit), and bad input.
    Busca(*p, "3*13");
    p->btAdicionarClick();
    // No click on add follows: a label carries its own quantity, so the search alone makes it a
    // pending line, 0.35 x 50.00 = 17.50.
    Busca(*p, "2006000003507");
    Busca(*p, "x*13");
    EXPECT_EQ(dialogs.LastMessage(), "Informações inválidas!");
    Busca(*p, "*13");
    EXPECT_EQ(dialogs.LastMessage(), "Informações inválidas!");
    Busca(*p, "4242");
    EXPECT_EQ(dialogs.LastMessage(), "Produto não encontrado!");
    EXPECT_EQ(Pendentes(*p), "6:3:8,50:25,50 4:0,35:50,00:17,50");
    // Two lines were added in the limits above and two after the list was emptied, so the next
    // item is 5 although two lines are pending.
    EXPECT_EQ(p->item_atual, 5);  // after the last pending line
    // 25.50 + 17.50, summed from the lines still pending.
    EXPECT_EQ(p->lbTotalParcial->text().toStdString(), "43,00");
}

// Marks options under two filters, adds the product and writes it, to show that a mark outlives
// its tile leaving the screen and that the surcharge is counted once from the pad to the sale.
TEST_F(PedidoTouch, OptionsCountAcrossTypeFiltersAndFollowTheirLine) {
    const int v = Conta("M", 3, 8);
    Chave("ckTrabalharTipoOpcionais", true);
    auto p = Pad(v);
    Busca(*p, "789");
    // Type 1 is shown first: BACON and OVO.
    ASSERT_EQ(p->OpcionaisVisiveis().size(), 2u);
    // The index counts the tiles visible under the present filter, so 0 is BACON here and CHEDDAR
    // after the filter changes.
    p->MarcaOpcional(0);  // BACON 2.50
    p->FiltraOpcionais(3);
    ASSERT_EQ(p->OpcionaisVisiveis().size(), 1u);
    p->MarcaOpcional(0);  // CHEDDAR 3.00
    // 2.50 + 3.00: BACON still counts although type 3 is the one shown.
    EXPECT_DOUBLE_EQ(p->total_opcionais, 5.50);
    p->AlteraQuantidade(2);
    // The surcharge grows with the quantity: 2 x 5.50 = 11.00, and with 2 x 20.00 the line comes
    // to 51.00.
    EXPECT_DOUBLE_EQ(p->ProdutoAtual().valor_acrescimo, 11);
    EXPECT_DOUBLE_EQ(p->ProdutoAtual().valor_total, 51);
    p->btAdicionarClick();
    // OVO was shown but not marked, so it does not follow the line.
    ASSERT_EQ(p->cdsOpcionaisInseridos.size(), 2u);
    EXPECT_EQ(p->cdsOpcionaisInseridos[0].id_opcional, 7);
    EXPECT_EQ(p->cdsOpcionaisInseridos[1].id_opcional, 9);
    // A product without options: touching a tile leaves the total at 0.
    Busca(*p, "12");
    // There is no tile 0 here; the call has to be harmless, and the marks of the product before
    // must not come back.
    p->MarcaOpcional(0);
    EXPECT_DOUBLE_EQ(p->total_opcionais, 0);
    // Written: the line keeps its options and its surcharge in the total.
    EXPECT_TRUE(GravaPedidoMesa(ConexaoPadrao(), 1, v, vantre::PedidoTouch(*p), {}, true));
    EXPECT_EQ(Opcionais(v), "1:7 1:9");
    // The line total already holds the 11.00, so the sale is 51.00 and not 62.00.
    EXPECT_DOUBLE_EQ(std::stod(Venda(v, "ven_009")), 51);
}

// Opens the fraction dialog twice with an ordinary item between, then deletes by position. Parts
// that come from one opening form a group, are numbered apart from the next opening's and leave
// the pad together.
TEST_F(PedidoTouch, FractionalItemsComeFromTheRegisteredDialogInGroups) {
    const int v = Conta("M", 4, 8);
    {
        // Built before the dialog is registered, in a block of its own, so this pad is gone when
        // the one that offers the button is created.
        auto sem = Pad(v);
        EXPECT_FALSE(sem->btInserirFracionado->isVisibleTo(sem.get()));
    }
    FracionadoEsperado e;
    e.partes = {{kPizza, "PIZZA CALABRESA", 50, 25}, {kPizza, "PIZZA MUSSARELA", 50, 25}};
    e.opcionais = {{true, "BORDA", 7}, {false, "OVO", 8}, {true, "CHEDDAR", 9}};
    e.soma = 6;
    // Declared after the contents it refers to, so it is destroyed, and the dialog unregistered,
    // before they are.
    TelaFracionadoLocal local(e);
    Chave("CKFACIONADOMAIORVALORMESA", true);
    dialogs.OnModal(kTelaFracionadoTouch, [](ModalScreen&) { return 1; });
    dialogs.OnModal(kTelaFracionadoTouch, [](ModalScreen&) { return 1; });
    auto p = Pad(v);
    EXPECT_TRUE(p->btInserirFracionado->isVisibleTo(p.get()));
    p->btInserirFracionadoClick();
    Busca(*p, "12");
    p->btAdicionarClick();
    p->btInserirFracionadoClick();
    ASSERT_EQ(e.argumentos.size(), 2u);
    EXPECT_TRUE(e.argumentos[0][0].AsBoolean());   // the dearest part
    EXPECT_FALSE(e.argumentos[0][1].AsBoolean());  // 70 % for another category
    // 6.00 of options over two parts: 3.00 each; groups 1 and 2; both parts carry the marked options.
    EXPECT_EQ(Pendentes(*p), "3:0,5:50,00:28,00:1 3:0,5:50,00:28,00:1 2:1:6,00:6,00 3:0,5:50,00:28,00:2 "
                             "3:0,5:50,00:28,00:2");
    // The unit price stays at 50.00, and the share of the options is kept apart as the surcharge:
    // 25.00 + 3.00 = 28.00.
    EXPECT_DOUBLE_EQ(p->cdsItensInseridos[0].valor_acrescimo, 3);
    // Four parts with the two marked options each; the unmarked OVO is left out.
    EXPECT_EQ(p->cdsOpcionaisInseridos.size(), 8u);
    // Deleting one line of group 2 deletes both lines of group 2 only, with their options.
    dialogs.Answer(DialogResult::Yes);
    // The argument is a zero-based position in the pending list, so 4 is the last line, the second
    // part of group 2. The answer must be queued first, because the question is asked inside the
    // call.
    p->ExcluiItem(4);
    EXPECT_EQ(dialogs.LastMessage(), "Este item faz parte de uma composição (item fracionado), todos os itens serão "
                                     "removidos. Deseja continuar?");
    EXPECT_EQ(Pendentes(*p), "3:0,5:50,00:28,00:1 3:0,5:50,00:28,00:1 2:1:6,00:6,00");
    EXPECT_EQ(p->cdsOpcionaisInseridos.size(), 4u);
    // Three lines are left, so the next item is 4: deleting closes the gap in the numbering.
    EXPECT_EQ(p->item_atual, 4);
    dialogs.Answer(DialogResult::Yes);
    // Position 2 is the soft drink, which belongs to no group, so the plain question is asked and
    // one line goes.
    p->ExcluiItem(2);
    EXPECT_EQ(dialogs.LastMessage(), "Deseja exluir o registro?");
    EXPECT_EQ(p->item_atual, 3);
}

// Prices the same two products on a table and on a tab, where just the tab may use the reductions,
// and then types into the observation with the screen's letter keys.
TEST_F(PedidoTouch, ATabIsPricedWithItsOwnKindAndTheObservationIsTypedAtTheCaret) {
    // Happy hour (at the test's 19:30) and a weekday promotion of 50 %, every day, for tabs only.
    std::string dias, descontos;
    // All seven days are switched on so that the result does not depend on the day the test runs.
    for (const char* d : {"seg", "ter", "qua", "qui", "sex", "sab", "dom"}) {
        dias += std::string(", hh_dia_") + d + " = true";
        descontos += std::string(", dia_") + d + " = true, desconto_" + d + "_padrao = 50";
    }
    // The promotion is inserted first and then given its days by an update without a condition,
    // which reaches each row of promocao.
    Sql("update materiais set hh_ativar = true, hh_valor = 15, hh_inicial = '18:00', hh_final = '20:00',"
        " hh_tipo_comanda = true" + dias + " where mat_001 = 1;"
        "insert into promocao (id_material, id_empresa, tipo_desconto, tipo_comanda) values (2, 1, 0, true);"
        "update promocao set tipo_comanda = true" + descontos);
    const int mesa = Conta("M", 5, 8), comanda = Conta("C", 6, 8);
    for (const int v : {mesa, comanda}) {
        SCOPED_TRACE(v == mesa ? "table" : "tab");
        auto p = Pad(v);
        Busca(*p, "789");
        // The happy hour replaces the unit price on the tab: 15.00 in place of 20.00.
        EXPECT_DOUBLE_EQ(p->ProdutoAtual().valor_unit, v == mesa ? 20 : 15);
        p->btAdicionarClick();
        Busca(*p, "12");
        p->btAdicionarClick();
        EXPECT_DOUBLE_EQ(p->cdsItensInseridos[1].valor_total, v == mesa ? 6 : 3);
        // The promotion works as a discount: half of 6.00 is 3.00, which leaves a line total of
        // 3.00 on the tab.
        EXPECT_DOUBLE_EQ(p->cdsItensInseridos[1].desconto, v == mesa ? 0 : 3);
    }
    // The letter keyboard types at the caret; backspace after "ABC" gives "AB"; LIMPAR empties.
    auto p = Pad(comanda);
    // The keys type where the caret is, so the pad is shown, the field focused and the pending
    // events processed before the first key is clicked.
    p->show();
    p->mmObservacao->setFocus();
    QApplication::processEvents();
    for (const char* t : {"A", "B", "C"}) p->tecladoLetras->KeyButton(t)->click();
    EXPECT_EQ(p->mmObservacao->toPlainText().toStdString(), "ABC");
    // Keys are looked up by caption, so the accented ones and the arrow have to be converted from
    // UTF-8 exactly.
    p->tecladoLetras->KeyButton(QString::fromUtf8("⬅ BACKSPACE"))->click();
    EXPECT_EQ(p->mmObservacao->toPlainText().toStdString(), "AB");
    p->tecladoLetras->KeyButton(QString::fromUtf8("ESPAÇO"))->click();
    p->tecladoLetras->KeyButton(QString::fromUtf8("Ç"))->click();
    EXPECT_EQ(p->mmObservacao->toPlainText().toStdString(), "AB Ç");
    p->tecladoLetras->KeyButton("LIMPAR")->click();
    EXPECT_EQ(p->mmObservacao->toPlainText().toStdString(), "");
}

// Runs two workers at once, first both ordering on one tab, then one joining that kind of tab away
// while the other still orders on it. The checks compare counts with what the workers report as
// written, so they hold however the two interleave.
TEST_F(PedidoTouch, OrdersFromSeveralWorkstationsAreNumberedOnceAndNeverLostToAJoin) {
    // Two pads on one tab, ten orders of two lines each: every line numbered once, one order number
    // for each order.
    const int v = Conta("C", 8, 8);
    auto saidas = Barreira::Executa(conexao, pasta.Path(), 2, [&](int) {
        // Counts the orders reported as written, which the worker hands back as text.
        int gravados = 0;
        for (int n = 0; n < 10; ++n)
            if (GravaPedidoMesa(ConexaoPadrao(), 1, v, {Pedido(kXBurguer, 1, 20, {7}), Pedido(kRefri, 1, 6)}, {}, true))
                ++gravados;
        return std::to_string(gravados);
    });
    // Neither worker is refused: orders on the same sale wait for each other and do not fail.
    EXPECT_EQ(saidas, (std::vector<std::string>{"10", "10"}));
    // 2 workers x 10 orders x 2 lines = 40 lines. 40 distinct numbers with 40 as the highest means
    // no duplicate and no gap, and 20 order numbers means one for each order.
    EXPECT_EQ(Texto("select count(*) || ':' || count(distinct ite_001) || ':' || max(ite_001) || ':' ||"
                    " count(distinct numero_pedido) from vendaitem where ven_001 = " + std::to_string(v)),
              "40:40:40:20");
    // Each order number has two lines of different products, so no two orders were mixed under one
    // number.
    EXPECT_EQ(Inteiro("select count(*) from (select numero_pedido from vendaitem where ven_001 = " +
                      std::to_string(v) + " group by numero_pedido having count(*) = 2 and"
                      " count(distinct mat_001) = 2) p"),
              20);
    EXPECT_EQ(Inteiro("select count(*) from vendaitemopcional where id_venda = " + std::to_string(v)), 20);
    // 20 orders of 20.00 + 6.00. The option adds nothing here because the lines are passed with
    // totals that hold no surcharge.
    EXPECT_DOUBLE_EQ(std::stod(Venda(v, "ven_009")), 520);

    // A join racing orders on its source: every order written ends on the main sale with its option.
    Sql("delete from vendaitemopcional; delete from vendaitem; delete from venda");
    const int principal = Conta("C", 1, 8);
    // The source starts with one soft drink, so its own line can be told from the burgers ordered
    // during the join.
    const int fonte = Conta("C", 2, 8, {{kRefri, 1, 6}});
    saidas = Barreira::Executa(conexao, pasta.Path(), 2, [&](int i) {
        // Worker 0 joins once while the other sends up to 20 orders to the source. Orders that
        // come after the join find the sale gone and are refused.
        if (i == 0) return std::string(JuntaVendasMesa(ConexaoPadrao(), 1, principal, {fonte}) ? "juntou" : "recusou");
        int gravados = 0;
        for (int n = 0; n < 20; ++n)
            if (GravaPedidoMesa(ConexaoPadrao(), 1, fonte, {Pedido(kXBurguer, 1, 20, {7})}, {}, true)) ++gravados;
        return std::to_string(gravados);
    });
    ASSERT_EQ(saidas[0], "juntou");
    // Depends on timing, anywhere from 0 to 20, so the expected counts below are built from it and
    // are not fixed.
    const int gravados = std::stoi(saidas[1]);
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_001 = " + std::to_string(fonte)), 0);
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ven_001 = " + std::to_string(principal) +
                      " and mat_001 = 1"),
              gravados);
    // The source's soft drink plus the burgers: no line is left under the deleted sale and none
    // was copied twice.
    EXPECT_EQ(Inteiro("select count(*) from vendaitem"), 1 + gravados);
    EXPECT_EQ(Inteiro("select count(*) from vendaitemopcional where id_venda = " + std::to_string(principal)),
              gravados);
}

// Reads the weight through a simulated scale on a pseudo-terminal, first one that answers and then
// one that stays silent. A reading fills in and locks the quantity, while a failure drops the
// product and leaves the pad ready for another.
TEST_F(PedidoTouch, AWeighedProductTakesTheWeightLessItsTareOrIsGivenUp) {
    const int v = Conta("M", 6, 8);
    // Cheese (code 60) is weighed; its tare 0.050 kg.
    struct {
        const char* leitura;
        double quantidade;
    } casos[] = {{"00350", 0.300}, {"00040", 0.040}};
    // 0.350 less the tare of 0.050 gives 0.300. A reading of 0.040 is below the tare and is taken
    // as it stands, since subtracting would give a negative quantity.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.leitura);
        PtyPeer scale;
        // The scale answers the request byte 0x05 (ENQ) with the digits, in grams, between 0x02
        // (STX) and 0x03 (ETX).
        scale.RespondForever("\x05", std::string("\x02") + c.leitura + "\x03");
        scale.Start();
        BalancaDaEstacao(scale.Path(), 1500);
        auto p = Pad(v);
        p->SelecionaCategoria(0);  // LANCHES: BRINDE, QUEIJO PRATO, X-BURGUER
        // Position 1 among the category's products is the cheese. Choosing it reads the scale
        // within the call, so the scale has to be running and configured by then.
        p->EscolheProduto(1);
        ASSERT_TRUE(p->ProdutoMostrado()) << dialogs.LastMessage();
        EXPECT_NEAR(p->ProdutoAtual().quantidade, c.quantidade, 1e-9);
        // The field is locked and the plus button has no effect, so what is charged remains what
        // was weighed.
        EXPECT_FALSE(p->edQuantidade->isEnabled());
        p->btMaisClick();  // the weighed quantity stays
        EXPECT_NEAR(p->ProdutoAtual().quantidade, c.quantidade, 1e-9);
    }
    // A scale that does not answer: the reason, and the product given up.
    PtyPeer mudo;
    // Started without a reply set, so the port opens but the request goes unanswered until the
    // time runs out.
    mudo.Start();
    BalancaDaEstacao(mudo.Path(), 300);
    auto p = Pad(v);
    // Typed before the product is chosen, to show below that giving the product up empties the
    // observation as well.
    p->mmObservacao->setPlainText("SEM SAL");
    p->SelecionaCategoria(0);
    dialogs.Clear();
    p->EscolheProduto(1);
    EXPECT_FALSE(p->ProdutoMostrado());
    EXPECT_EQ(dialogs.LastMessage(),
              "Não foi possível obter o peso da balança. Detalhes:\r\nTime out. A balança não respondeu a tempo ou não"
              " foi detectado peso (peso zero)");
    EXPECT_EQ(p->mmObservacao->toPlainText().toStdString(), "");
    // With no product shown, adding does nothing, so a failed weighing cannot leave a line with a
    // guessed quantity.
    p->btAdicionarClick();
    EXPECT_TRUE(p->cdsItensInseridos.empty());
}

}  // namespace
}  // namespace vantre::test
