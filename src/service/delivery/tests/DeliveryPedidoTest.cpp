// The delivery order screen on the real database with scripted Dialogs: a new order's row at
// opening with the shift's order number and the neighbourhood's fee; product codes with quantities,
// scale labels and the 70 % rule; lines, fractional items and previous orders numbered under the
// order's locks; the edit lock between workstations and "Cancelar" putting the order back whole;
// deleting an order, and inactivating instead one whose payments the database keeps.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "PedidoDeliveryTeste.h"
#include "base/Format.h"
#include "finance/uDetalheCliente.h"
#include "service/delivery/uControleDeliveryDetalheVenda.h"
#include "service/delivery/uControleDeliveryFechamento.h"
#include "service/delivery/uControleDeliveryVendaAnterior.h"
#include "shell/forms/Telas.h"
#include "shell/venda/BloqueioVenda.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

class DeliveryPedido : public PedidoDeliveryTeste {
protected:
    using Tela = TfrmControleDeliveryDetalheVenda;
    std::unique_ptr<Tela> Novo(int cliente) { return std::make_unique<Tela>(nullptr, 0, cliente, "D", false); }
    // Looks the code up and inserts its line.
    bool Lanca(Tela& t, const std::string& codigo) {
        return t.ValidaInsercaoProduto(codigo) && t.btInserirItemClick();
    }
    std::string Itens(int venda) {
        return Texto("select coalesce(string_agg(ite_001 || ':' || mat_001 || ':' || ite_002::numeric(15,3) || ':' ||"
                     " ite_003::numeric(15,2) || ':' || ite_005 || ':' || coalesce(item_fracionado, 0), ' ' order by ite_001), '')"
                     " from vendaitem where ven_001 = " + std::to_string(venda));
    }
    // Pays the order's total in cash in the closing screen that the confirmation opens.
    void PagaNoFechamento(double valor) {
        dialogs.OnModal("TfrmControleDeliveryFechamento", [valor](ModalScreen& s) {
            auto& f = TelaDe<TfrmControleDeliveryFechamento>(s);
            f.ckImprimirCupom->setChecked(false);
            f.edValor->SetValue(valor);
            f.btDinheiroClick();
            f.btConfirmaClick();
            return f.Tag == 1 ? 1 : 2;
        });
    }
};

TEST_F(DeliveryPedido, ANewOrderIsStoredAtOnceWithTheShiftsNumberAndTheNeighbourhoodsFee) {
    GravaLogicoXML("CKNUMEROVENDAPORCAIXADELIVERY", true, ArquivoConfiguracao());
    // An order of an earlier shift does not count; one of this shift does.
    const int antiga = Pedido(7, 1, 0.00, {{kRefri, 1, 6.00}});
    Sql("update venda set id_caixa_abertura = null, ven_029 = 40 where ven_001 = " + std::to_string(antiga));
    auto criada = CriaTela("TfrmControleDeliveryDetalheVenda", nullptr, {0, 2, "d", false});
    auto& t = dynamic_cast<Tela&>(*criada);
    EXPECT_EQ(t.windowTitle().toStdString(), "Venda");
    const int v = t.pedido.ven_001;
    EXPECT_EQ(Venda(v, "ven_024, sit_001, ven_029, cli_001, ven_008, b_taxa_entrega, id_caixa_abertura, usu_001_1"),
              "D|0|1|2|8.00|t|1|1");
    EXPECT_EQ(t.lblCompras->text().toStdString(), "Esta é a 1ª compra do cliente");
    EXPECT_TRUE(t.Estado() == Tela::TEstado::Editando);

    ASSERT_TRUE(Lanca(t, "3*789"));
    ASSERT_TRUE(Lanca(t, "12"));
    EXPECT_EQ(Itens(v), "1:1:3.000:20.00:60.00:0 2:2:1.000:6.00:6.00:0");
    EXPECT_EQ(Venda(v, "ven_009"), "74.00");
    EXPECT_EQ(t.lblTotalItens->text().toStdString(), "Total de 2 itens");
    // Collected at the counter: no fee; unticked, the neighbourhood's fee again.
    t.ckNaoCobrarTaxa->setChecked(true);
    t.ckNaoCobrarTaxaClick();
    EXPECT_EQ(Venda(v, "ven_008, ven_009, b_taxa_entrega"), "0.00|66.00|f");
    t.ckNaoCobrarTaxa->setChecked(false);
    t.ckNaoCobrarTaxaClick();
    EXPECT_EQ(Venda(v, "ven_008, ven_009"), "8.00|74.00");

    t.resize(1000, 640);
    t.show();
    SalvaTela(t, "delivery_pedido.png");
    PagaNoFechamento(100.00);
    EXPECT_TRUE(t.btConfirmarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Venda(v, "sit_001, ven_009"), "8|74.00");
    EXPECT_EQ(Antecipados(v), "1:100.00:4:true");

    // The next order of the shift is number 2; a scheduled one becomes 19.
    auto segundo = Novo(7);
    EXPECT_EQ(segundo->pedido.nro_venda, 2);
    EXPECT_DOUBLE_EQ(segundo->pedido.acrescimo, 3.00);  // no neighbourhood: the company's fee
    ASSERT_TRUE(Lanca(*segundo, "789"));
    segundo->btAgendarClick();
    segundo->edDataAgendamento->setText("16/12/2026");
    segundo->edHoraAgendamento->setText("12:30");
    PagaNoFechamento(23.00);
    EXPECT_TRUE(segundo->btConfirmarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Venda(segundo->pedido.ven_001, "sit_001, data_agendamento, hora_agendamento"), "19|2026-12-16|12:30:00");
}


TEST_F(DeliveryPedido, EditingTheCustomerOpensTheRealRegisterOnTheOrdersCustomer) {
    Sql("update usuarios set b_acesso_clientes = true where usu_001 = 1");
    RemoveTela("TfrmDetalheCliente");
    {
        auto t = Novo(2);
        EXPECT_FALSE(t->btEditarCliente->isVisibleTo(t.get()));  // no register: no button
    }
    // The register as its own folder registers it, for this test only (other folders' tests count
    // on the finance screens being absent).
    RegistraTelaId<TfrmDetalheCliente>("TfrmDetalheCliente");
    struct Remove {
        ~Remove() { RemoveTela("TfrmDetalheCliente"); }
    } remove;
    const std::string clientes = Texto("select count(*) from clientes");
    auto t = Novo(2);
    ASSERT_TRUE(t->btEditarCliente->isVisibleTo(t.get()));
    bool aberto = false;
    dialogs.OnModal("TfrmDetalheCliente", [&](ModalScreen& s) {
        auto& c = TelaDe<TfrmDetalheCliente>(s);
        aberto = true;
        // The order's customer, already in edition.
        EXPECT_EQ(c.edCodigo->text().toStdString(), "2");
        EXPECT_EQ(c.edNome->text().toStdString(), "MARIA DA SILVA");
        EXPECT_TRUE(c.EmEdicao());
        c.edTelefone1->setText("(11) 4444-0000");
        return c.btSalvarClick() ? 1 : 2;
    });
    t->btEditarCliente->click();
    ASSERT_TRUE(aberto) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select cli_012 from clientes where emp_001 = 1 and cli_001 = 2"), "(11) 4444-0000");
    EXPECT_EQ(Texto("select count(*) from clientes"), clientes);  // the same customer, no new one
    // The order shows the customer as saved.
    EXPECT_NE(t->lblEndereco->text().toStdString().find("(11) 4444-0000"), std::string::npos)
        << t->lblEndereco->text().toStdString();
}
TEST_F(DeliveryPedido, ConfirmingNeedsLinesAndACustomerAndLeavingWithNoRemovesTheNewOrder) {
    auto t = Novo(0);
    const int v = t->pedido.ven_001;
    EXPECT_FALSE(t->btConfirmarClick());
    EXPECT_EQ(dialogs.LastMessage(), "Não foi informado nenhum item!");
    ASSERT_TRUE(Lanca(*t, "789"));
    EXPECT_FALSE(t->btConfirmarClick());
    EXPECT_EQ(dialogs.LastMessage(), "Não foi informado o cliente!");
    t->DefineCliente(99);
    EXPECT_EQ(dialogs.LastMessage(), "Cliente não encontrado!");
    // The closing left without confirming: the order stays in the screen.
    dialogs.OnModal("TfrmControleDeliveryFechamento", [](ModalScreen&) { return 2; });
    t->DefineCliente(2);
    EXPECT_FALSE(t->btConfirmarClick());
    EXPECT_EQ(Venda(v, "sit_001"), "0");
    dialogs.Answer(DialogResult::No);
    t->show();
    t->close();
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_001 = " + std::to_string(v)), 0);
    EXPECT_EQ(Linhas(v), 0);
}

TEST_F(DeliveryPedido, ProductCodesTakeQuantitiesScaleLabelsAndTheSeventyPercentRule) {
    Sql("update materiais set b_exige_70pc_valor_unit = true where mat_001 = 1");
    GravaLogicoXML("CKEXIGIR70PCVALORUNITDELIVERY", true, ArquivoConfiguracao());
    struct Caso {
        const char* codigo;
        const char* linha;  // material:quantity:unit price, or the message
    } casos[] = {
        {"3*789", "1:3.000:20.00"},
        {"0,5*789", "1:0.500:28.00"},         // 70 % of a whole unit
        {"2006000005007", "4:0.500:50.00"},   // a label of 0.5 kg of product 60
        {"2078900000031", "1:3.000:20.00"},   // a label that carries a count of units
        {"12", "2:1.000:6.00"},
        {"x*789", "Informações inválidas!"},
        {"4567", "Produto não encontrado!"},
    };
    auto t = Novo(2);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        dialogs.Clear();
        if (!t->ValidaInsercaoProduto(c.codigo)) {
            EXPECT_EQ(dialogs.LastMessage(), c.linha);
            continue;
        }
        ASSERT_TRUE(t->produto.has_value());
        EXPECT_EQ(Format("%d:%.3f:%.2f", {t->produto->id_material, t->produto->quantidade, t->produto->valor_unit}),
                  StringReplaceAll(c.linha, ".", ","));
    }
    // A product with options opens the options of its new line.
    Sql("insert into opcional (id_opcional, id_empresa, descricao, valor) values (1, 1, 'BACON', 3.00);"
        "insert into materiais_opcional (id_material, id_opcional, id_empresa) values (2, 1, 1)");
    int aberto = 0;
    dialogs.OnModal("TfrmControleMesaItensAcoes", [&aberto](ModalScreen&) {
        ++aberto;
        return 2;
    });
    ASSERT_TRUE(Lanca(*t, "12"));
    EXPECT_EQ(aberto, 1);
    // The line's limits.
    ASSERT_TRUE(t->ValidaInsercaoProduto("789"));
    t->edQuantidade->SetValue(0);
    EXPECT_FALSE(t->btInserirItemClick());
    EXPECT_EQ(dialogs.LastMessage(), "Quantidade inválida!");
    EXPECT_EQ(Linhas(t->pedido.ven_001), 1);  // only the line with options
}

// With the keyboard alone, as at the counter: "2*789" and Enter, then Enter from field to field
// until "Inserir item", whose Enter inserts the line; the product's name is read whole in its
// column on a 1366x768 screen.
TEST_F(DeliveryPedido, TheKeyboardAloneLaunchesALineAndTheProductColumnTakesTheSpace) {
    auto t = Novo(2);
    t->resize(1366, 728);
    t->show();
    QApplication::processEvents();
    t->edCodigo->setFocus();
    QTest::keyClicks(t->edCodigo, "2*789");
    for (int i = 0; i < 8 && Linhas(t->pedido.ven_001) == 0; ++i) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        ASSERT_NE(f, t->btConfirmar) << "Enter reached Confirmar before the line was inserted";
        QTest::keyClick(f, Qt::Key_Return);
        QApplication::processEvents();
    }
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    EXPECT_EQ(Itens(t->pedido.ven_001), "1:1:2.000:20.00:40.00:0");
    EXPECT_EQ(QApplication::focusWidget(), t->edCodigo);  // ready for the next code
    QApplication::processEvents();
    const int produto = t->gridItens->columnWidth(1);
    EXPECT_GE(produto, t->gridItens->fontMetrics().horizontalAdvance("X-BURGUER ESPECIAL")) << produto;
    EXPECT_GE(t->gridItens->columnWidth(3), t->gridItens->fontMetrics().horizontalAdvance("Qtde."));
    t->hide();
}

TEST_F(DeliveryPedido, AFractionalItemAndPreviousOrdersAreNumberedAfterTheOrdersHighest) {
    // An earlier order: a half-and-half pizza (group 1) and two lines, one with an option.
    const int anterior = Pedido(2, 1, 8.00, {{kXBurguer, 1, 18.00}, {kRefri, 2, 5.00}});
    Sql("insert into opcional (id_opcional, id_empresa, descricao, valor) values (1, 1, 'BACON', 3.00);"
        "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values (" +
        std::to_string(anterior) + ", 1, 1, 1);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_011, ite_008,"
        " ite_012, quantidade_impressao, ite_013, tamanho, b_venda_tamanho, item_fracionado) values"
        " (1, " + std::to_string(anterior) + ", 3, 3, 0.5, 45.00, 22.50, 4, 'N', 'N', 'N', 0.5, 2, 'G', true, 1),"
        " (1, " + std::to_string(anterior) + ", 4, 3, 0.5, 45.00, 22.50, 4, 'N', 'N', 'N', 0.5, 2, 'G', true, 1)");
    auto t = Novo(2);
    const int v = t->pedido.ven_001;
    // The current order alone: no earlier order of customer 7.
    {
        auto outro = Novo(7);
        try {
            TfrmControleDeliveryVendaAnterior d(nullptr, 7, outro->pedido.ven_001);
            ADD_FAILURE() << "created";
        } catch (const EAbort&) {
        }
        EXPECT_EQ(dialogs.LastMessage(), "Não existem vendas anteriores para este cliente!");
    }
    ASSERT_TRUE(Lanca(*t, "789"));
    ASSERT_TRUE(Lanca(*t, "12"));
    ASSERT_TRUE(Lanca(*t, "13"));
    ASSERT_TRUE(Lanca(*t, "12"));
    // A fractional item after line 4 and group 1: parts 5 and 6 in group 2.
    Sql("update vendaitem set item_fracionado = 1 where ite_001 = 4 and ven_001 = " + std::to_string(v));
    TMemDataSet partes({{"nro_item", TFieldType::Integer}, {"id_material", TFieldType::Integer},
                        {"cod_impressora", TFieldType::Integer}, {"quantidade", TFieldType::Float},
                        {"valor_unit", TFieldType::Float}, {"valor_fracionado", TFieldType::Float},
                        {"observacao", TFieldType::String, 200}, {"tamanho", TFieldType::String, 2}});
    for (int n = 1; n <= 2; ++n) {
        partes.Append();
        partes.SetValue("nro_item", n);
        partes.SetValue("id_material", kPizza);
        partes.SetValue("cod_impressora", 2);
        partes.SetValue("quantidade", 0.5);
        partes.SetValue("valor_unit", 50.00);
        partes.SetValue("valor_fracionado", 25.00);
        partes.SetValue("observacao", std::string());
        partes.SetValue("tamanho", std::string("G"));
    }
    t->InsereFracionado(partes);
    EXPECT_EQ(Itens(v), "1:1:1.000:20.00:20.00:0 2:2:1.000:6.00:6.00:0 3:6:1.000:8.50:8.50:0 4:2:1.000:6.00:6.00:1"
                        " 5:3:0.500:50.00:25.00:2 6:3:0.500:50.00:25.00:2");

    // The earlier pizza (group 1) and both ordinary lines: the pizza in group 3 at today's size price,
    // then lines 9 and 10 at today's prices with the option copied.
    dialogs.OnModal("TfrmControleDeliveryVendaAnterior", [anterior](ModalScreen& s) {
        auto& d = TelaDe<TfrmControleDeliveryVendaAnterior>(s);
        for (int item : {1, 2, 3, 4}) d.Marca(anterior, item);
        return d.btConfirmaClick() ? 1 : 2;
    });
    t->btVendasAnterioresClick();
    EXPECT_EQ(Itens(v), "1:1:1.000:20.00:20.00:0 2:2:1.000:6.00:6.00:0 3:6:1.000:8.50:8.50:0 4:2:1.000:6.00:6.00:1"
                        " 5:3:0.500:50.00:25.00:2 6:3:0.500:50.00:25.00:2 7:3:0.500:50.00:25.00:3"
                        " 8:3:0.500:50.00:25.00:3 9:1:1.000:20.00:20.00:0 10:2:2.000:6.00:12.00:0");
    EXPECT_EQ(Texto("select string_agg(id_vendaitem || ':' || id_opcional, ' ') from vendaitemopcional where id_venda = " +
                    std::to_string(v)),
              "9:1");
}

TEST_F(DeliveryPedido, EditingTakesTheOrderAndCancelPutsItBackWhole) {
    const int v = Pedido(2, 8, 8.00, {{kXBurguer, 2, 20.00}, {kRefri, 1, 6.00}});
    Sql("insert into opcional (id_opcional, id_empresa, descricao, valor) values (1, 1, 'BACON', 3.00);"
        "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values (" +
        std::to_string(v) + ", 1, 1, 1)");
    const std::string itens = Itens(v), venda = Venda(v, "ven_008, ven_009, b_taxa_entrega");
    // Another workstation has it open for changes.
    TConexao outra;
    ConectaTeste(outra);
    {
        TBloqueioEdicaoPedido edicao(1, v, outra);
        ASSERT_TRUE(edicao.Bloqueia());
        Tela t(nullptr, v, 0, "D", false);
        EXPECT_FALSE(t.btEditarClick());
        EXPECT_EQ(dialogs.LastMessage(), kMsgPedidoEmEdicao);
    }
    Tela t(nullptr, v, 0, "D", false);
    ASSERT_TRUE(t.btEditarClick());
    // Meanwhile the other workstation cannot take it.
    TBloqueioEdicaoPedido segunda(1, v, outra);
    EXPECT_FALSE(segunda.Bloqueia());
    ASSERT_TRUE(Lanca(t, "13"));
    dialogs.Answer(DialogResult::Yes);
    t.ExcluiItem(1);
    t.ckNaoCobrarTaxa->setChecked(true);
    t.ckNaoCobrarTaxaClick();
    EXPECT_NE(Itens(v), itens);
    t.btCancelarClick();
    EXPECT_EQ(Itens(v), itens);
    EXPECT_EQ(Venda(v, "ven_008, ven_009, b_taxa_entrega"), venda);
    EXPECT_EQ(Texto("select string_agg(id_vendaitem || ':' || id_opcional, ' ') from vendaitemopcional where id_venda = " +
                    std::to_string(v)),
              "1:1");
    // Released: the other workstation takes it now.
    EXPECT_TRUE(segunda.Bloqueia());
}

TEST_F(DeliveryPedido, DeletingAnOrderLeavesOneClosedOrEditedElsewhereWhole) {
    const int v = Pedido(2, 8, 8.00, {{kRefri, 1, 6.00}});
    Tela t(nullptr, v, 0, "D", false);
    // Another workstation edits it: refused, nothing deleted.
    TConexao outra;
    ConectaTeste(outra);
    {
        TBloqueioEdicaoPedido edicao(1, v, outra);
        ASSERT_TRUE(edicao.Bloqueia());
        dialogs.Answer(DialogResult::Yes);
        t.btExcluirClick();
        EXPECT_EQ(dialogs.LastMessage(), kMsgPedidoEmEdicao);
        EXPECT_EQ(Venda(v, "sit_001"), "8");
    }
    // Closed at another workstation after this screen read it: neither deleted nor inactivated.
    Sql("update venda set sit_001 = 1 where ven_001 = " + std::to_string(v));
    dialogs.Answer(DialogResult::Yes);
    dialogs.Answer(DialogResult::Yes);
    t.btExcluirClick();
    EXPECT_EQ(dialogs.LastMessage(), kMsgVendaJaEncerrada);
    EXPECT_EQ(Venda(v, "sit_001"), "1");
}

// A confirmed order with its payments stored (the save of its closing wrote them): the database
// keeps the order, and the operator is asked whether to inactivate it instead.
TEST_F(DeliveryPedido, DeletingAnOrderWithStoredPaymentsAsksToInactivateIt) {
    const char* const kInativar =
        "Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no sistema. "
        "Gostaria de inativar o item?";
    for (const DialogResult resposta : {DialogResult::No, DialogResult::Yes}) {
        const int v = Pedido(2, 8, 8.00, {{kRefri, 1, 6.00}});
        Anuncia(v, kDinheiro, 20.00);
        Tela t(nullptr, v, 0, "D", false);
        dialogs.Clear();
        dialogs.Answer(DialogResult::Yes);
        dialogs.Answer(resposta);
        t.btExcluirClick();
        EXPECT_EQ(dialogs.Messages(),
                  (std::vector<std::string>{"Confirma a exclusão do registro? Esta ação não pode ser desfeita", kInativar}));
        EXPECT_EQ(Venda(v, "sit_001"), resposta == DialogResult::Yes ? "3" : "8");
        EXPECT_EQ(Antecipados(v), "1:20.00:4:true");
    }
}

}  // namespace
}  // namespace vantre::test
