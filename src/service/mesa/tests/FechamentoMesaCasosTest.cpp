// The table closing's cases, each closed headless on the real database: the amounts the screen
// shows (service charge, cover, persons, what remains) and what each closing writes, exactly: its
// payment lines with their change, the cash movements (an advance payment keeps its own one), the
// sale's totals and cover, the release flag and the waiter's change.

#include <gtest/gtest.h>

#include "FechamentoMesaTeste.h"
#include "base/Format.h"
#include "sales/ParcelasPagamento.h"

namespace vantre::test {
namespace {

// Closes tables headless through the mesa screen's data and compares the results with exact text.
// A test sets parameters, creates the sale and its advance payments, then opens it with Abre,
// since opening is what reads them. Discount and payments go in after that, and TEncerraVendaMesa
// does the writing. The later tests stop short of closing: they check the calculated amounts, the
// rules of the payment list and the forms behind the payment buttons.
class FechamentoMesaCasos : public FechamentoMesaTeste {
protected:
    // Gives what a closing left in the database as four parts parted by " | ": the sale, its
    // payment lines, its cash movements and the waiter's change. The outer coalesce turns a part
    // without rows into empty text. The inner ones matter as much: in SQL a null joined with ||
    // makes the whole row null, and string_agg skips nulls, so a movement with no payment line
    // would vanish from the text instead of showing "-".
    std::string Escrito(int venda) {
        const std::string v = std::to_string(venda);
        return Venda(venda, "sit_001, ven_009, ven_008, ven_007, ven_015, coalesce(valor_couvert_m, 0),"
                            " coalesce(valor_couvert_f, 0)") +
               " | " +
               Texto("select coalesce(string_agg(i.ite_001 || ':' || i.id_formapgto || ':' || i.ite_003 || ':' ||"
                     " i.troco_dinheiro, ' ' order by i.ite_001), '') from encerravendaitem i join encerravenda e on"
                     " e.enc_001 = i.enc_001 and e.emp_001 = i.emp_001 where e.ven_001 = " + v) +
               " | " +
               Texto("select coalesce(string_agg(item || ':' || valor || ':' || antecipado || ':' ||"
                     " coalesce(item_encerravenda::text, '-') || ':' || coalesce(observacao, ''), ' ' order by item), '')"
                     " from caixaitem where id_venda = " + v) +
               " | " +
               Texto("select coalesce(string_agg(id_usuario || ':' || valor, ' '), '') from trocogarcom where id_venda = " + v);
    }
};

TEST_F(FechamentoMesaCasos, EachClosingWritesExactlyItsRows) {
    struct Adiantamento {
        int forma;
        double valor;
    };
    // The valor here is what the customer hands over, not what gets written. With 46.00 due and
    // 20.00 advanced, 30.00 in cash is written as 26.00 with 4.00 of change.
    struct Pago {
        int forma;
        double valor;
        bool dinheiro;
    };
    // One closing: linhas holds product, quantity and unit price, total is the amount due after
    // service, cover and discount, and escrito is the text expected from Escrito.
    struct Caso {
        const char* nome;
        std::vector<std::tuple<int, double, double>> linhas;
        std::function<void()> configura;
        int couvert_m, couvert_f;
        double desconto;
        std::vector<Adiantamento> antecipados;
        std::vector<Pago> pagos;
        double total;
        const char* escrito;
    };
    // In the first case the service is taken after the discount: 57.30 - 7.30 = 50.00, 10 % of it
    // is 5.00, so 55.00 is due and 60.00 in cash leaves 5.00 of change.
    const std::vector<Caso> casos = {
        {"10 % de serviço sobre 57,30 com desconto de 7,30",
         {{kXBurguer, 1, 57.30}},
         [this] {
             Chave("TAXAADICIONAL", true);
             Numero("EDTXMESA", 10);
         },
         0, 0, 7.30, {}, {{kDinheiro, 60.00, true}}, 55.00,
         "1|55.00|5.00|7.30|0|0.00|0.00 | 1:1:55.00:5.00 | 1:55.00:false:1: | "},
        {"couvert de dois homens e uma mulher a 10,00 e 8,00",
         {{kXBurguer, 1, 30.00}},
         [this] {
             // Two men at 10.00 and one woman at 8.00 make 28.00, which goes into ven_008 as well
             // as the two cover columns; with the 30.00 of goods the total is 58.00.
             Chave("CKCOUVERTMESA", true);
             Numero("EDVALORCOUVERTMASC", 10);
             Numero("EDVALORCOUVERTFEM", 8);
         },
         2, 1, 0, {}, {{kDinheiro, 58.00, true}}, 58.00,
         "1|58.00|28.00|0.00|0|20.00|8.00 | 1:1:58.00:0.00 | 1:58.00:false:1: | "},
        {"adiantamento em dinheiro e dinheiro com troco: o troco sai uma vez, da linha nova",
         {{kXBurguer, 2, 20.00}, {kRefri, 1, 6.00}},
         [] {}, 0, 0, 0, {{kDinheiro, 20.00}}, {{kDinheiro, 30.00, true}}, 46.00,
         "1|46.00|0.00|0.00|0|0.00|0.00 | 1:1:20.00:0.00 2:1:26.00:4.00 | 1:20.00:true:1: 2:26.00:false:2: | "},
        {"dois adiantamentos da mesma forma: cada um com o seu movimento",
         {{kXBurguer, 2, 25.00}},
         [] {}, 0, 0, 0, {{kCartaoPos, 10.00}, {kCartaoPos, 15.00}}, {{kPix, 25.00, false}}, 50.00,
         "1|50.00|0.00|0.00|0|0.00|0.00 | 1:3:10.00:0.00 2:3:15.00:0.00 3:5:25.00:0.00 |"
         " 1:10.00:true:1: 2:15.00:true:2: 3:25.00:false:3: | "},
        {"troco cedido ao garçom e mesa aguardando liberação",
         {{kXBurguer, 2, 20.00}, {kRefri, 1, 6.00}},
         [this] {
             Chave("CKCEDERTROCOGARCOMMESA", true);
             Chave("CKLIBERACAOPOSFECHAMENTOMESA", true);
             // The answer has to be set before the closing starts, as nobody is there to reply.
             // The change of 50.00 - 46.00 then appears as "4:4.00", under the waiter set on the
             // screen.
             dialogs.Answer(DialogResult::Yes);
         },
         0, 0, 0, {}, {{kDinheiro, 50.00, true}}, 46.00, "1|46.00|0.00|0.00|1|0.00|0.00 | 1:1:46.00:4.00 | 1:46.00:false:1: | 4:4.00"},
    };
    int mesa = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Parameters outlive a case, so the ones that an earlier case may have switched on are
        // cleared before configura runs.
        for (const char* k : {"TAXAADICIONAL", "CKCOUVERTMESA", "CKCEDERTROCOGARCOMMESA", "CKLIBERACAOPOSFECHAMENTOMESA"})
            Chave(k, false);
        // The expected texts number the cash movements from 1, which holds only if the previous
        // case's rows are gone.
        Sql("delete from venda_pag_antecipado; delete from caixaitem");
        c.configura();
        const int venda = Conta("M", ++mesa, 8, c.linhas);
        Sql("update venda set nro_couvert_m = " + std::to_string(c.couvert_m) + ", nro_couvert_f = " +
            std::to_string(c.couvert_f) + " where ven_001 = " + std::to_string(venda));
        for (const Adiantamento& a : c.antecipados) Antecipado(venda, a.forma, a.valor);
        TelaMesaTeste tela;
        tela.garcom = 4;
        ASSERT_TRUE(tela.Abre(venda));
        // The discount is set before the payments because the total is checked right after them,
        // with no other recalculation in between.
        tela.d.desconto = c.desconto;
        for (const Pago& p : c.pagos) tela.Paga(p.forma, p.valor, "", p.dinheiro);
        EXPECT_DOUBLE_EQ(tela.d.valor_total_venda, c.total);
        // EXPECT rather than ASSERT, so that after a failed closing the comparison below still
        // shows what was written.
        EXPECT_TRUE(TEncerraVendaMesa(tela).Executa()) << dialogs.LastMessage();
        EXPECT_EQ(Escrito(venda), c.escrito);
    }
}

TEST_F(FechamentoMesaCasos, TheAmountsTheScreenShows) {
    // Four persons, a total of 100.00 and 20.00 paid in advance: 20.00 each of what remains, 25.00
    // each of the whole.
    const int venda = Conta("M", 1, 8, {{kXBurguer, 5, 20.00}});
    Sql("update venda set nro_pessoas = 4 where ven_001 = " + std::to_string(venda));
    Antecipado(venda, kDinheiro, 20.00);
    TelaMesaTeste tela;
    ASSERT_TRUE(tela.Abre(venda));
    EXPECT_DOUBLE_EQ(tela.m.valor_pessoa, 20.00);
    EXPECT_DOUBLE_EQ(tela.m.valor_pessoa_total, 25.00);
    ASSERT_EQ(tela.d.pagamentos.size(), 1u);
    EXPECT_EQ(tela.d.pagamentos[0].desc_formapag, "DINHEIRO (ANTECIPADO)");
    EXPECT_DOUBLE_EQ(tela.d.valor_restante, 80.00);
    EXPECT_DOUBLE_EQ(tela.m.restante_pessoa, 20.00);
    // What remains per person follows what remains: paid in full, nothing (the receipt's figure
    // stays what the advance payments leave).
    tela.Paga(kDinheiro, 80.00, "", true);
    EXPECT_DOUBLE_EQ(tela.d.valor_restante, 0.00);
    EXPECT_DOUBLE_EQ(tela.m.restante_pessoa, 0.00);
    EXPECT_DOUBLE_EQ(tela.m.valor_pessoa, 20.00);
    // Changing the list by hand recalculates nothing, hence the explicit CalculaMesa. With the
    // 80.00 removed, the advance of 20.00 is left.
    tela.d.pagamentos.pop_back();
    CalculaMesa(tela.d, tela.m);
    // No persons: the whole amount.
    tela.m.nro_pessoas = 0;
    // Zero persons must not become a divisor: the shares become the full 100.00 - 20.00 = 80.00
    // and 100.00.
    CalculaMesa(tela.d, tela.m);
    EXPECT_DOUBLE_EQ(tela.m.valor_pessoa, 80.00);
    EXPECT_DOUBLE_EQ(tela.m.valor_pessoa_total, 100.00);

    // A card advance is named by its brand.
    Antecipado(venda, kCartaoPos, 5.00, "123", "visa");
    // Opening again reloads the payments from the database, so the new advance comes last in the
    // list.
    ASSERT_TRUE(tela.Abre(venda));
    EXPECT_EQ(tela.d.pagamentos.back().desc_formapag, "CREDITO VISA (ANTECIPADO)");

    // What remains keeps three decimals.
    std::vector<PagamentoFechamento> linhas(1);
    linhas[0].valor = 10.00;
    // 10.004 less 10.00 paid leaves 0.004, and 9.996 gives 0.004 of change; rounding to cents
    // would turn both into zero.
    const ValoresPagos v = CalculaValorPago(10.004, linhas);
    EXPECT_DOUBLE_EQ(v.valor_restante, 0.004);
    EXPECT_DOUBLE_EQ(CalculaValorPago(9.996, linhas).valor_troco, 0.004);
}

TEST_F(FechamentoMesaCasos, ThePaymentListsRules) {
    std::vector<PagamentoFechamento> lista;
    auto linha = [](int forma, double valor, bool dinheiro, bool fiado = false, bool antecipado = false) {
        PagamentoFechamento p;
        p.id_formapgto = forma;
        p.valor = valor;
        p.dinheiro = dinheiro;
        p.fiado = fiado;
        p.antecipado = antecipado;
        return p;
    };
    // Pushed straight into the list, as the screen would have it after loading an advance, so the
    // insertions below meet an existing cash line that they must not add to.
    lista.push_back(linha(kDinheiro, 20.00, true, false, true));  // a cash advance stays apart
    EXPECT_TRUE(InsereParcela(lista, linha(kDinheiro, 30.00, true), 1));
    // A second cash payment is added to the first, 30.00 + 30.00 = 60.00. The fiado lines below
    // merge likewise, while two equal card payments stay two lines.
    EXPECT_TRUE(InsereParcela(lista, linha(kDinheiro, 30.00, true), 1));
    EXPECT_TRUE(InsereParcela(lista, linha(kFiado, 10.004, false, true), 1));
    EXPECT_TRUE(InsereParcela(lista, linha(kFiado, 5.00, false, true), 1));
    EXPECT_TRUE(InsereParcela(lista, linha(kCartaoPos, 7.00, false), 1));
    EXPECT_TRUE(InsereParcela(lista, linha(kCartaoPos, 7.00, false), 1));
    // Less than half a cent is refused with a message, and the list stays as it was.
    EXPECT_FALSE(InsereParcela(lista, linha(kDinheiro, 0.004, true), 1));
    EXPECT_EQ(dialogs.LastMessage(), "Valor inválido!");
    std::string s;
    // The last figure shows that the account passed as 1 is kept on the fiado line, while the
    // others stay at 0.
    for (const auto& p : lista) s += std::to_string(p.id_formapgto) + ":" + FormatFloat("0.00", p.valor) + ":" +
                                     std::to_string(p.id_conta) + " ";
    EXPECT_EQ(s, "1:20,00:0 1:60,00:0 4:15,00:1 3:7,00:0 3:7,00:0 ");

    EXPECT_FALSE(ExcluiParcela(lista, 0));
    EXPECT_EQ(dialogs.LastMessage(), "Não é possível excluir um pagamento antecipado!");
    dialogs.Answer(DialogResult::No);
    // Answering No leaves the line in place, so index 1 is still the merged cash line when Yes
    // removes it and four of the five remain.
    EXPECT_FALSE(ExcluiParcela(lista, 1));
    dialogs.Answer(DialogResult::Yes);
    EXPECT_TRUE(ExcluiParcela(lista, 1));
    EXPECT_EQ(dialogs.LastMessage(), "Deseja exluir o registro?");
    EXPECT_EQ(lista.size(), 4u);
}

TEST_F(FechamentoMesaCasos, ThePaymentButtonsOfTheCompanysForms) {
    const BotoesPagamento b = LeBotoesPagamento(1);
    EXPECT_EQ(b.dinheiro, kDinheiro);
    EXPECT_EQ(b.fiado, kFiado);
    // Zero means that no form stands behind the button. Credit below is enabled even so, since its
    // TEF form is enough without a POS one.
    EXPECT_EQ(b.cheque, 0);
    EXPECT_TRUE(b.credito.habilitado);
    EXPECT_EQ(b.credito.tef, kCartaoTef);
    EXPECT_EQ(b.credito.pos, 0);  // the POS card form has no b_pos
    EXPECT_EQ(b.debito.tef, kDebitoTef);
    ASSERT_EQ(b.outras.size(), 1u);  // never the return credit
    EXPECT_EQ(b.outras[0].nome, "PIX");
}

}  // namespace
}  // namespace vantre::test
