// Order entry at the tests' snack bar: how a code, a scale label or the scale prepare a line
// (quantity, size, 70 % rule, tare, happy hour over the price list), what a launch writes
// (grouping, promotion, bounds, production marks, options), the fractional item, the production
// resend and the conversion of a table into a tab and back.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>

#include "MesaTeste.h"
#include "base/Exception.h"
#include "sales/uVendaItemFracionado.h"
#include "sales/uVendaSelecao.h"
#include "sales/uVendaSelecaoPreco.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "service/mesa/VendaMesa.h"
#include "service/mesa/uControleMesaImpressaoCozinha.h"
#include "service/mesa/uControleMesaItensAcoes.h"
#include "service/mesa/uControlemesalancamento.h"
#include "service/mesa/uImportamesaecomanda.h"
#include "shell/printing/ImpressaoProducao.h"
#include "shell/venda/BloqueioVenda.h"
#include "support/PtyPeer.h"

namespace vantre::test {
namespace {

using Tela = TfrmControlemesalancamento;

// Plays the waiter by calling the screen's handlers: edProdutoExit turns a code or label into the
// line in ProdutoAtual, AlteraQuantidade and AlteraGarcom change it, and btInserirClick writes it;
// the tests then read vendaitem and the sale's total. Screens opened on the way are scripted with
// dialogs.OnModal, registered before the step that opens them. Where a test changes a
// configuration key it opens the screen afterwards, so that the screen starts with the new value.
// LancaItemMesa is also called directly, to check what the write refuses by itself.
class LancamentoMesa : public MesaTeste {
protected:
    // The base set-up comes first, since the label width and the extra product go into the
    // configuration and database it prepares.
    void SetUp() override {
        MesaTeste::SetUp();
        // The labels of these tests: "2", four digits of product, five of value, a check digit.
        GravaNumeroXML("EDBALANCALARGURACODIGOBARRAS", 11, ArquivoConfiguracao());
        // Ice cream typed as code 70, at 10.00, flagged for the 70 % rule; its 4 in mat_021 is the
        // value that comes back in ite_013 of the launched line.
        Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor, mat_021,"
            " b_exige_70pc_valor_unit) values (7, 1, 'SORVETE', 70, 10.00, 1, 1, 1, 4, true)");
    }
    // The production hook may hold a lambda that refers to a local variable of the test, so it is
    // removed before anything else can call it.
    void TearDown() override {
        DefineImpressaoProducao(nullptr);
        MesaTeste::TearDown();
    }
    // Assigning the result to a pointer that already holds a screen builds the new screen first
    // and destroys the old one after.
    std::unique_ptr<Tela> Abre(const char* tipo, int numero) { return std::make_unique<Tela>(nullptr, tipo, numero); }
    // Types the code and presses the insert button.
    static void Lanca(Tela& t, const std::string& codigo) {
        // The two steps depend on each other: the insert writes what the code prepared, and with
        // no product prepared it writes nothing.
        t.edProdutoExit(codigo);
        t.btInserirClick();
    }
};

TEST_F(LancamentoMesa, LabelsQuantitiesAndPricesOfTheLinePrepared) {
    const int v = Conta("M", 1, 8);
    auto t = Abre("M", 1);
    ASSERT_EQ(t->vendaSelecionada, v);
    // A label of a product sold by the unit carries a count; of one sold by weight, kilograms.
    t->edProdutoExit("20789000039");
    // The label splits as 2, 0789, 00003 and 9: product code 789 and the value 3, taken as three
    // units.
    ASSERT_TRUE(t->ProdutoAberto()) << dialogs.LastMessage();
    EXPECT_DOUBLE_EQ(t->ProdutoAtual().quantidade, 3);
    t->edProdutoExit("20060000039");
    // The same value 00003 behind code 0060 is read in thousandths, so it gives 0.003 kg.
    EXPECT_DOUBLE_EQ(t->ProdutoAtual().quantidade, 0.003);
    EXPECT_EQ(t->ProdutoAtual().descricao, "QUEIJO PRATO");
    // A label whose value is no number; a code of no product.
    dialogs.Clear();
    // Split the same way, the value part is 00A03, so the product is known but the quantity cannot
    // be read.
    t->edProdutoExit("2078900A039");
    EXPECT_EQ(dialogs.LastMessage(), "Informações inválidas!");
    t->edProdutoExit("4242");
    EXPECT_EQ(dialogs.LastMessage(), "Produto não encontrado!");
    EXPECT_FALSE(t->ProdutoAberto());
    // The 70 % rule of the tables follows the quantity.
    Chave("CKEXIGIR70PCVALORUNITMESA", true);
    t = Abre("M", 1);
    t->edProdutoExit("70");
    t->AlteraQuantidade(0.5);
    // The line may not cost less than 70 % of the unit price: 0.7 x 10.00 = 7.00, and 7.00 / 0.5 =
    // 14.00 per unit.
    EXPECT_DOUBLE_EQ(t->ProdutoAtual().valor_unit, 14.00);
    EXPECT_DOUBLE_EQ(t->ProdutoAtual().valor_total(), 7.00);
    t->AlteraQuantidade(0.7);
    // At 0.7 the line costs 7.00 without help, so the unit price is 10.00 again: it is worked out
    // from the product's price, not from the 14.00 set before.
    EXPECT_DOUBLE_EQ(t->ProdutoAtual().valor_unit, 10.00);
    t->AlteraQuantidade(0.5);
    t->btInserirClick();
    // The raised unit price is what gets stored, with the flag telling that the rule applied; the
    // closing 4 comes from the product.
    EXPECT_EQ(Linha(v, 1, "ite_002, ite_003, ite_005, b_70pc_valor_unit, ite_013"), "0.5000|14.0000|7.00|t|4");
    // Not for tabs unless their own key says so.
    const int c = Conta("C", 2, 8);
    auto tc = Abre("C", 2);
    tc->edProdutoExit("70");
    tc->AlteraQuantidade(0.5);
    // The tables' key is still on and the product still flagged, yet the tab charges 0.5 x 10.00 =
    // 5.00.
    EXPECT_DOUBLE_EQ(tc->ProdutoAtual().valor_unit, 10.00);
    tc->btInserirClick();
    EXPECT_EQ(Linha(c, 1, "ite_003, ite_005, b_70pc_valor_unit"), "10.0000|5.00|f");
}

TEST_F(LancamentoMesa, InactiveProductsSizeNamesAndTheHappyHourOverThePriceList) {
    Conta("M", 1, 8);
    // Two ways of taking a product off sale, with different answers: product 6 (code 13) is found
    // and refused as inactive, while product 2 (code 12) is treated as not existing.
    Sql("update materiais set sit_001 = 3 where mat_001 = 6; update materiais set pro_balcao = false where mat_001 = 2");
    auto t = Abre("M", 1);
    t->edProdutoExit("13");
    EXPECT_EQ(dialogs.LastMessage(), "Não foi possível fazer a venda desse produto, pois se encontra inativo!");
    EXPECT_FALSE(t->ProdutoAberto());
    t->edProdutoExit("12");
    EXPECT_EQ(dialogs.LastMessage(), "Produto não encontrado!");
    // Without the company's size names products are found and lines listed, sizes unnamed.
    const int v = Conta("M", 2, 8, {{kPizza, 1, 40.00}});
    Sql("update vendaitem set b_venda_tamanho = true, tamanho = 'M' where ven_001 = " + std::to_string(v));
    Sql("delete from desc_tamanho_material");
    t = Abre("M", 2);
    ASSERT_EQ(t->cdsGrade.RecordCount(), 1);
    // The line is marked as sold by size, so the parentheses stay, empty, where the size name
    // would be.
    EXPECT_EQ(t->cdsGrade.FieldByName("descricao_item").AsString(), "PIZZA CALABRESA ()");
    t->edProdutoExit("789");
    ASSERT_TRUE(t->ProdutoAberto());
    t->btInserirClick();
    EXPECT_EQ(Linhas(v), 2);
    // The happy hour of tables wins over the price list, which is then not shown.
    Chave("ckUtilizar_selecao_precos", true);
    // List price 24, happy-hour price 15 from 18:00 to 20:00 at tables. All weekdays are on, so
    // the hour alone decides.
    Sql("update materiais set valor_tabela2 = 24, hh_ativar = true, hh_valor = 15, hh_inicial = '18:00',"
        " hh_final = '20:00', hh_tipo_mesa = true, hh_dia_seg = true, hh_dia_ter = true, hh_dia_qua = true,"
        " hh_dia_qui = true, hh_dia_sex = true, hh_dia_sab = true, hh_dia_dom = true where mat_001 = 1");
    t = Abre("M", 1);
    t->edProdutoExit("789");
    EXPECT_DOUBLE_EQ(t->ProdutoAtual().valor_unit, 15);
    // The dialog recorder lists opened screens by class name in Text, so this proves that the
    // price picker never appeared.
    for (const ShownDialog& d : dialogs.Shown()) EXPECT_NE(d.Text, "TfrmVendaSelecaoPreco");
    // Outside the happy hour the list is offered.
    Clock::SetFixed(EncodeDateTime(2026, 12, 15, 21, 0, 0));
    dialogs.OnModal("TfrmVendaSelecaoPreco", [](ModalScreen& s) {
        auto& p = TelaDe<TfrmVendaSelecaoPreco>(s);
        // Row 1 is the second price of the list, the 24 set in valor_tabela2.
        p.cxGrid1->SetCurrentRow(1);
        p.btConfirmarClick();
        return 1;
    });
    // Same screen as before, not opened again: the hour is looked at when the code is entered.
    t->edProdutoExit("789");
    EXPECT_DOUBLE_EQ(t->ProdutoAtual().valor_unit, 24);
}

TEST_F(LancamentoMesa, TheScalesWeightLessTheTareOrItsReason) {
    const int v = Conta("M", 1, 8);
    Sql("update materiais set tara_balanca = 0.2 where mat_001 = 4");
    // The scale sends thousandths of a kilogram. 01000 is 1.000 kg, less the 0.2 tare 0.8; 00100
    // is 0.1 kg, below the tare, and is kept whole instead of going negative.
    const std::pair<const char*, double> leituras[] = {{"01000", 0.8}, {"00100", 0.1}};
    for (const auto& [peso, quantidade] : leituras) {
        PtyPeer scale;
        // The peer answers the ENQ byte with the weight between STX and ETX.
        scale.RespondForever("\x05", std::string("\x02") + peso + "\x03");
        scale.Start();
        BalancaDaEstacao(scale.Path(), 1500);
        auto t = Abre("M", 1);
        t->edProdutoExit("60");
        ASSERT_TRUE(t->ProdutoAberto()) << dialogs.LastMessage();
        // Compared with a margin, because 1.0 - 0.2 is not exactly 0.8 in floating point.
        EXPECT_NEAR(t->ProdutoAtual().quantidade, quantidade, 1e-9) << peso;
        // The weight comes from the scale, so the quantity cannot be typed over.
        EXPECT_FALSE(t->edQuantidade->isEnabled());
        EXPECT_TRUE(std::filesystem::exists(pasta.File("Log/Balanca")));
    }
    // A scale that does not answer: its reason, and nothing to launch.
    PtyPeer mudo;
    // Started without any answer registered, so the request runs into the time-out.
    mudo.Start();
    BalancaDaEstacao(mudo.Path(), 300);
    auto t = Abre("M", 1);
    dialogs.Clear();
    t->edProdutoExit("60");
    // No weight means no product prepared, which is why the insert below has nothing to write.
    EXPECT_FALSE(t->ProdutoAberto());
    EXPECT_EQ(dialogs.LastMessage(),
              "Não foi possível obter o peso da balança. Detalhes:\r\nTime out. A balança não respondeu a tempo ou não"
              " foi detectado peso (peso zero)");
    t->btInserirClick();
    EXPECT_EQ(Linhas(v), 0);
}

TEST_F(LancamentoMesa, GroupingGrowsOnlyAnEqualLineWithoutDiscount) {
    Chave("CKAGRUPARITENSIGUAISMESA", true);
    const int v = Conta("M", 1, 8);
    auto t = Abre("M", 1);
    Lanca(*t, "789");
    Lanca(*t, "789");
    EXPECT_EQ(Linha(v, 1, "ite_002, ite_005, quantidade_impressao, ite_011, ite_008"), "2.0000|40.00|2.0000|N|N");
    EXPECT_EQ(Linhas(v), 1);
    EXPECT_EQ(Venda(v, "ven_009"), "40.00");
    // A printed line grows back into production; with automatic marking it is marked at once.
    Chave("CKIMPRESSAOAUTOMATICALANCARITEMMESA", true);
    Sql("update vendaitem set ite_008 = 'S', quantidade_impressao = 0 where ven_001 = " + std::to_string(v));
    t = Abre("M", 1);
    Lanca(*t, "789");
    // The line holds 3 but just 1 is to print, the unit added after the first two were printed;
    // the printed mark goes back to N so that production picks it up.
    EXPECT_EQ(Linha(v, 1, "ite_002, quantidade_impressao, ite_011, ite_008"), "3.0000|1.0000|S|N");
    // A discounted line, a line priced 0.01, another size are never grown.
    Sql("update vendaitem set desconto = 1, ite_005 = 59 where ven_001 = " + std::to_string(v));
    t = Abre("M", 1);
    Lanca(*t, "789");
    Lanca(*t, "99");
    Lanca(*t, "99");
    // The handler stands for the choice of a size; Tag = 1 tells the order entry that one was
    // confirmed. Registering another handler for the same screen further down replaces this one.
    dialogs.OnModal("TfrmVendaSelecaoTamanho", [](ModalScreen& s) {
        auto& p = TelaDe<TfrmVendaSelecaoTamanho>(s);
        p.tamanho = "G";
        p.Tag = 1;
        return 1;
    });
    Lanca(*t, "50");
    dialogs.OnModal("TfrmVendaSelecaoTamanho", [](ModalScreen& s) {
        auto& p = TelaDe<TfrmVendaSelecaoTamanho>(s);
        p.tamanho = "P";
        p.Tag = 1;
        return 1;
    });
    Lanca(*t, "50");
    EXPECT_EQ(Texto("select string_agg(mat_001 || ':' || ite_002::float8 || ':' || coalesce(tamanho, '-'), ' ' order"
                    " by ite_001) from vendaitem where ven_001 = " + std::to_string(v)),
              "1:3:- 1:1:- 5:1:- 5:1:- 3:1:G 3:1:P");
    EXPECT_EQ(Linha(v, 5, "ite_003, ite_005, b_venda_tamanho"), "50.0000|50.00|t");
    // Compared with the sum of the lines rather than a fixed figure, so the check is that the
    // launches kept the stored total in step.
    EXPECT_EQ(Venda(v, "ven_009"), Texto("select sum(ite_005)::text from vendaitem where ven_001 = " + std::to_string(v)));
    // Marked for production only for a product that goes to production.
    EXPECT_EQ(Linha(v, 3, "ite_011"), "N");
    EXPECT_EQ(Linha(v, 5, "ite_011"), "S");
}

TEST_F(LancamentoMesa, APromotionReplacesTheDiscountAndEveryLaunchIsANewLine) {
    Chave("CKAGRUPARITENSIGUAISMESA", true);
    // Discount type 0 with 10 on every weekday takes 10 %, whatever day the test clock shows:
    // 20.00 - 2.00 = 18.00.
    Sql("insert into promocao (id_material, id_empresa, tipo_desconto, tipo_mesa, dia_seg, dia_ter, dia_qua, dia_qui,"
        " dia_sex, dia_sab, dia_dom, desconto_seg_padrao, desconto_ter_padrao, desconto_qua_padrao, desconto_qui_padrao,"
        " desconto_sex_padrao, desconto_sab_padrao, desconto_dom_padrao) values"
        " (1, 1, 0, true, true, true, true, true, true, true, true, 10, 10, 10, 10, 10, 10, 10)");
    const int v = Conta("M", 1, 8);
    auto t = Abre("M", 1);
    Lanca(*t, "789");
    Lanca(*t, "789");
    // Grouping is on, yet the second launch did not grow the first line, since that line carries a
    // discount.
    EXPECT_EQ(Texto("select string_agg(desconto || '/' || ite_005, ' ' order by ite_001) from vendaitem where ven_001 = " +
                    std::to_string(v)),
              "2.00/18.00 2.00/18.00");
    EXPECT_EQ(Venda(v, "ven_009"), "36.00");
}

TEST_F(LancamentoMesa, BoundsAndAccountsThatAreNotOpen) {
    const int v = Conta("M", 1, 8);
    Sql("update materiais set mat_008 = 0 where mat_001 = 6");
    auto t = Abre("M", 1);
    // The third case uses a valid quantity with a product priced at 0, so the price alone is what
    // gets refused.
    const std::tuple<const char*, Variant, const char*> casos[] = {
        {"789", 0.0005, "Quantidade inválida!"},
        {"789", 1000000.0, "Quantidade inválida!"},
        {"13", 1.0, "Valor unitário inválido!"},
    };
    for (const auto& [codigo, quantidade, mensagem] : casos) {
        // Cleared for each case, since the first two expect the same message and the second could
        // pass on the first one's.
        dialogs.Clear();
        t->edProdutoExit(codigo);
        t->AlteraQuantidade(quantidade);
        t->btInserirClick();
        EXPECT_EQ(dialogs.LastMessage(), mensagem) << codigo;
    }
    EXPECT_EQ(Linhas(v), 0);
    // Pre-billed at another workstation while the screen was open.
    t->edProdutoExit("789");
    Sql("update venda set sit_001 = 21 where ven_001 = " + std::to_string(v));
    // The product was prepared while the table was open; the insert has to read the status again
    // instead of relying on what the screen loaded.
    t->btInserirClick();
    EXPECT_EQ(dialogs.LastMessage(), kMsgMesaNaoAberta);
    EXPECT_EQ(Linhas(v), 0);
    // The write itself refuses what the screen's check let through.
    const ItemMesa item{1, 1, 20, 20, "", Variant(Null), 2, "", false, false};
    dialogs.Clear();
    // Called without the screen, so the refusal is the write's own: it returns 0 in place of a
    // line number and shows the message.
    EXPECT_EQ(LancaItemMesa(ConexaoPadrao(), 1, v, "M", item, 0, false), 0);
    EXPECT_EQ(dialogs.LastMessage(), kMsgMesaNaoAberta);
    EXPECT_EQ(Linhas(v), 0);
    // Open again, its closing committed to issue its fiscal document: the database refuses the line.
    Sql("update venda set sit_001 = 8, conteudo_documento = 'itens=' where ven_001 = " + std::to_string(v));
    dialogs.Clear();
    // The status is 8 again, so the check on it passes and the database itself refuses. The caller
    // still gets 0 and a message, not an exception.
    EXPECT_EQ(LancaItemMesa(ConexaoPadrao(), 1, v, "M", item, 0, false), 0);
    EXPECT_EQ(dialogs.LastMessage(), "Esta venda está sendo encerrada com documento fiscal: seus itens e pagamentos não"
                                     " podem ser alterados até o encerramento ser concluído.");
    EXPECT_EQ(Linhas(v), 0);
    Sql("update venda set conteudo_documento = null where ven_001 = " + std::to_string(v));
}

TEST_F(LancamentoMesa, OptionsOfTheLineJustLaunchedAndTheWaiter) {
    // An option linked to the burger is what makes the options screen open after that product is
    // launched.
    Sql("insert into opcional (id_opcional, id_empresa, descricao, valor) values (1, 1, 'BACON', 3);"
        "insert into materiais_opcional (id_material, id_opcional, id_empresa) values (1, 1, 1)");
    const int v = Conta("M", 1, 8, {{kRefri, 1, 6.00}});
    Sql("update vendaitem set gar_001 = 4 where ven_001 = " + std::to_string(v));
    int modo = 0, item = 0;
    // Notes how the options screen was opened and closes it with 2, without choosing anything.
    dialogs.OnModal("TfrmControleMesaItensAcoes", [&](ModalScreen& s) {
        auto& o = TelaDe<TfrmControleMesaItensAcoes>(s);
        modo = o.gModoTela;
        item = o.nro_item;
        return 2;
    });
    auto t = Abre("M", 1);
    t->edProdutoExit("789");
    // The waiter of the sale's last line; another code that is no waiter is refused.
    EXPECT_EQ(t->ProdutoAtual().id_garcom.AsInteger(), 4);
    // A refused code does not stop the next one: waiter 2 is accepted right after and is what the
    // line stores.
    EXPECT_FALSE(t->AlteraGarcom(3));
    EXPECT_EQ(dialogs.LastMessage(), "Garçom não encontrado!");
    EXPECT_TRUE(t->AlteraGarcom(2));
    t->btInserirClick();
    EXPECT_EQ(modo, TfrmControleMesaItensAcoes::mdOpcionais);
    EXPECT_EQ(item, 2);
    EXPECT_EQ(Linha(v, 2, "gar_001"), "2");
}

TEST_F(LancamentoMesa, AFractionalItemIsConsecutiveLinesOfOneGroup) {
    const int v = Conta("M", 1, 8, {{kRefri, 1, 6.00}});
    // The sale already has group 1, so the fractional item has to take group 2.
    Sql("update vendaitem set item_fracionado = 1 where ven_001 = " + std::to_string(v));
    dialogs.OnModal("TfrmVendaItemFracionado", [](ModalScreen& s) {
        auto& f = TelaDe<TfrmVendaItemFracionado>(s);
        EXPECT_EQ(TipoVendaTelaAberta(), "M");  // its happy-hour prices are the tables'

        // Two halves priced 40 and 50, each charged 25.00: half of the dearer price, as the
        // fractional screen hands it over. The launch must store that value and not 0.5 x 40 for
        // the first half.
        for (const auto& [n, mat, preco] : {std::tuple{1, 3, 40.0}, std::tuple{2, 3, 50.0}}) {
            f.cdsItens.Append();
            f.cdsItens.SetValue("nro_item", n);
            f.cdsItens.SetValue("id_material", mat);
            f.cdsItens.SetValue("quantidade", 0.5);
            f.cdsItens.SetValue("valor_unit", preco);
            f.cdsItens.SetValue("valor_fracionado", 25.0);
            f.cdsItens.SetValue("tamanho", std::string("G"));
            f.cdsItens.SetValue("cod_impressora", 2);
            f.cdsItens.SetValue("b_70pc_valor_unit", false);
        }
        f.Tag = 1;
        return 1;
    });
    auto t = Abre("M", 1);
    t->acInsereProdutoFracionadoExecute();
    EXPECT_EQ(Texto("select string_agg(ite_001 || ':' || item_fracionado || ':' || ite_005 || ':' || ite_011 || ':' ||"
                    " tamanho, ' ' order by ite_001) from vendaitem where ven_001 = " + std::to_string(v) +
                    " and ite_001 > 1"),
              "2:2:25.00:N:G 3:2:25.00:N:G");
    // 6.00 already on the table plus 25.00 for each half.
    EXPECT_EQ(Venda(v, "ven_009"), "56.00");
}

TEST_F(LancamentoMesa, TheResendMarksEveryUnprintedLineEvenWhenItsScreenIsRefused) {
    int corridas = 0;
    // Counts the production runs in place of printing. It refers to a local variable, which is why
    // TearDown removes it.
    DefineImpressaoProducao([&corridas] { ++corridas; });
    const int v = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}});
    Sql("update vendaitem set ite_008 = 'S', quantidade_impressao = 0 where ite_001 = 1 and ven_001 = " +
        std::to_string(v));
    auto t = Abre("M", 1);
    // The supervisor is not given: the resend screen stays closed, the marks are written.
    t->EnviarCozinha(true);
    EXPECT_EQ(Texto("select string_agg(ite_011 || ite_008, ' ' order by ite_001) from vendaitem where ven_001 = " +
                    std::to_string(v)),
              "NS SN SN");
    // The production run starts although the resend screen was refused.
    EXPECT_EQ(corridas, 1);
    // With the supervisor: the printed line is ticked again with another quantity and printer.
    Sql("update vendaitem set ite_011 = 'N', ite_008 = 'S' where ven_001 = " + std::to_string(v));
    Sql("update vendaitem set ite_008 = 'N' where ite_001 = 3 and ven_001 = " + std::to_string(v));
    Supervisor("gerente", "g2");
    dialogs.OnModal("TfrmControleMesaImpressaoCozinha", [](ModalScreen& s) {
        auto& r = TelaDe<TfrmControleMesaImpressaoCozinha>(s);
        EXPECT_EQ(r.linhas.size(), 3u);
        EXPECT_EQ(r.linhas[0].ite_011, "N");
        EXPECT_EQ(r.linhas[2].ite_011, "S");
        EXPECT_DOUBLE_EQ(r.linhas[0].quantidade_impressao, 1);  // 0 to print shows the quantity
        r.MarcaImprimir(0, true);
        r.AlteraQuantidadeImprimir(0, 0.5);
        r.AlteraImpressora(0, 3);
        r.AlteraObservacao(0, "SEM CEBOLA");
        r.MarcaImprimir(2, false);  // never printed: still prints
        r.btSalvarClick();
        return 1;
    });
    t->EnviarCozinha(true);
    // The printed line goes to production again with what was chosen on the screen: 0.5 to print
    // instead of the full 1, printer 3 and the note, in production and not delivered.
    EXPECT_EQ(Linha(v, 1, "ite_011, ite_008, quantidade_impressao, ite_013, ite_006, b_producao, b_entregue"),
              "S|N|0.5000|3|SEM CEBOLA|t|f");
    // Printed and not ticked, so it is not sent again.
    EXPECT_EQ(Linha(v, 2, "ite_011, ite_008"), "N|S");
    EXPECT_EQ(Linha(v, 3, "ite_011, ite_008"), "S|N");
    EXPECT_EQ(corridas, 2);
    // A sale without lines.
    Conta("M", 2, 8);
    auto vazia = Abre("M", 2);
    dialogs.Clear();
    vazia->EnviarCozinha(true);
    EXPECT_EQ(dialogs.LastMessage(), "Esta venda não possui itens!");
}

TEST_F(LancamentoMesa, ATableBecomesATabAndATabATable) {
    const int mesa = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}});
    Conta("C", 3, 8);
    // One dialog serves all the refusals and then the accepted number, so a refusal must not close
    // it or spoil its state.
    TfrmImportamesaecomanda dlg(nullptr);
    dlg.id_venda = mesa;
    dlg.tipo_venda = "M";
    const std::pair<const char*, const char*> recusas[] = {
        {"", "Comanda não pode ser vazio, Por favor informe uma comanda válida"},
        {"13", "Comanda não existente, Por favor informe uma comanda válida"},  // blocked
        {"99", "Comanda não existente, Por favor informe uma comanda válida"},
        {"3", "Está comanda já possui venda, só é permitido transferir quando a comanda não estiver aberta"},
    };
    for (const auto& [numero, mensagem] : recusas) {
        dlg.edComanda->setText(numero);
        EXPECT_FALSE(dlg.btConfirmaClick()) << numero;
        EXPECT_EQ(dialogs.LastMessage(), mensagem) << numero;
        // A refusal empties the box, ready for another number.
        EXPECT_TRUE(dlg.edComanda->text().isEmpty());
    }
    // After four refusals the sale is still the table's; 101 is the id of table 1, not its number.
    EXPECT_EQ(Venda(mesa, "ven_024, ven_025"), "M|101");
    dlg.edComanda->setText("8");
    ASSERT_TRUE(dlg.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Transferência efetivada com sucesso");
    // The table reference is emptied when the tab is set, so the sale never points at both.
    EXPECT_EQ(Venda(mesa, "ven_024, coalesce(ven_025::text, '-'), ven_026"), "C|-|8");
    // The sale keeps its id and its line: the conversion changes what the sale belongs to and
    // moves no items.
    EXPECT_EQ(Linhas(mesa), 1);
    // Back to a table: the table's id goes into the sale, not its number.
    Conta("M", 2, 8);
    // A new dialog, because the kind of account it converts from is now the tab; the number typed
    // in edComanda is then taken as a table's.
    TfrmImportamesaecomanda volta(nullptr);
    volta.id_venda = mesa;
    volta.tipo_venda = "C";
    volta.edComanda->setText("2");
    EXPECT_FALSE(volta.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Está Mesa já possui venda, só é permitido transferir quando a mesa não estiver aberta");
    volta.edComanda->setText("6");
    ASSERT_TRUE(volta.btConfirmaClick());
    // Table number 6 was typed and its id 106 stored, with the tab reference emptied in turn.
    EXPECT_EQ(Venda(mesa, "ven_024, ven_025, coalesce(ven_026::text, '-')"), "M|106|-");
    // The order entry and map find it on table 6.
    auto t = Abre("M", 6);
    // Opening by the number 6 reaches the sale stored under id 106, which would fail had the typed
    // number been saved instead.
    EXPECT_EQ(t->vendaSelecionada, mesa);
}

}  // namespace
}  // namespace vantre::test
