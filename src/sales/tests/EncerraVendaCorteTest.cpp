// A closing cut off at a chosen step: a child process runs it on its own connection and ends
// itself there (as a crash or a power cut would); the database must then hold the sale as before,
// or closed with all its rows, or with what an external step recorded; the next confirmation ends
// with exactly one closing, its cash movements and stock exits once, the card charged once.
#include "EncerraVendaTeste.h"

namespace vantre::test {
namespace {

class EncerraVendaCorteTest : public EncerraVendaTeste {};

TEST_F(EncerraVendaCorteTest, CorteEmQualquerPassoENovaConfirmacaoEncerraUmaVez) {
    enum Depois { ComoAntes, Aprovacao, Gravada, Autorizada, Encerrada };
    struct Caso {
        const char* nome;
        int ponto;
        const char* fiscal;
        Depois depois;
    };
    const std::vector<Caso> casos = {
        {"antes do cartão", 12, "", ComoAntes},
        {"logo depois da aprovação do cartão", 121, "", Aprovacao},
        {"dentro do passo 15", 155, "", Aprovacao},
        {"entre os passos 15 e 17, sem documento", 16, "", Aprovacao},
        {"depois do passo 17", 175, "", Encerrada},
        {"entre os passos 15 e 17, antes da NFC-e", 16, "NFCE", Gravada},
        {"entre os passos 15 e 17, NFC-e autorizada", 165, "NFCE", Autorizada},
    };
    CartaoRoteiro cartao{pasta.File("cartao.txt")};
    EmissaoRoteiro emissao{pasta.File("fiscal.txt")};
    DefinePagamentoCartao(&cartao);
    DefineEmissaoFiscal(&emissao);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::filesystem::remove(pasta.File("cartao.txt"));
        std::filesystem::remove(pasta.File("fiscal.txt"));
        Sql("delete from venda_transacao_tef; delete from caixaitem; delete from encerravendaitem; delete from encerravenda;"
            " delete from movimentoestoque; delete from setor_estoque_material");
        const int venda = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
        const std::string v = std::to_string(venda);
        TelaEncerramentoTeste tela;
        PreparaTela(tela, venda);
        tela.d.emite_fiscal = *c.fiscal != 0;
        tela.escolha_fiscal = c.fiscal;
        Paga(tela, {{kCartaoTef, 20.00}, {kDinheiro, 30.00}});
        const auto antes = Estado(venda);

        ASSERT_TRUE(EncerraAteCorte(c.ponto, tela));

        const auto depois = Estado(venda);
        const std::vector<std::string> externos = {"venda_transacao_tef", "numero_cupom", "encerravenda", "encerravendaitem",
                                                   "caixaitem", "venda"};
        switch (c.depois) {
            case ComoAntes:
                EXPECT_EQ(depois, antes);
                break;
            case Aprovacao:
                EXPECT_EQ(Sem(depois, {"venda_transacao_tef"}), Sem(antes, {"venda_transacao_tef"}));
                break;
            case Gravada:
            case Autorizada:
                // Step 15 committed: the closing and its cash movements stand, the sale is open,
                // no stock left; with the NFC-e authorised the sale carries its key.
                EXPECT_EQ(Sem(depois, externos), Sem(antes, externos));
                EXPECT_EQ(depois.at("encerravenda"), "1");
                EXPECT_EQ(depois.at("caixaitem"), "2");
                EXPECT_EQ(Texto("select sit_001 || ' ' || (ven_038 is not null) from venda where ven_001=" + v),
                          c.depois == Autorizada ? "0 true" : "0 false");
                break;
            case Encerrada:
                EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 1);
                EXPECT_EQ(depois.at("movimentoestoque"), "3");
                break;
        }
        if (c.depois != ComoAntes) {
            EXPECT_EQ(Texto("select string_agg(situacao, '') from venda_transacao_tef"), c.depois == Encerrada ? "C" : "A");
        }

        // The operator confirms again.
        dialogs.Clear();
        TelaEncerramentoTeste outra;
        PreparaTela(outra, venda);
        outra.d.emite_fiscal = tela.d.emite_fiscal;
        outra.escolha_fiscal = c.fiscal;
        Paga(outra, {{kCartaoTef, 20.00}, {kDinheiro, 30.00}});
        const bool encerrou = TEncerraVenda(outra).Executa();
        if (c.depois == Encerrada)
            EXPECT_EQ(dialogs.LastMessage(), "Esta venda já foi encerrada!");
        else
            EXPECT_TRUE(encerrou) << dialogs.LastMessage();

        EXPECT_EQ(Inteiro("select count(*) from encerravenda where ven_001=" + v), 1);
        EXPECT_EQ(Texto("select count(*) || ' ' || sum(valor) from caixaitem where id_venda=" + v), "2 40.51");
        EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_venda=" + v), 3);
        EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 1);
        EXPECT_EQ(Texto("select string_agg(situacao, '') from venda_transacao_tef"), "C");
        EXPECT_EQ(cartao.Cobrancas(), 1);
        EXPECT_EQ(cartao.Desfeitas(), 0);
        EXPECT_EQ(emissao.Emissoes(), *c.fiscal ? 1 : 0);
    }
}

// The sale's lines are held from the commit of step 15 with a document to issue until the closing
// ends: a document refused frees them; a run cut before its document frees them at the next
// confirmation even when the operator gives up there (Esc on "Menu fiscal"); an authorised
// document keeps them held whatever the next confirmation does, until it is cancelled.
TEST_F(EncerraVendaCorteTest, TheLinesAreHeldExactlyWhileTheSaleMayHaveItsDocument) {
    enum Antes { Recusado, CorteAntesDoDocumento, CorteDepoisDoDocumento };
    struct Caso {
        const char* nome;
        Antes antes;
        bool desiste;    // the next confirmation is given up at "Menu fiscal"
        bool cancelado;  // the document is cancelled before it (ven_034, as the console records it)
        bool livre;      // a line is launched afterwards
    };
    const std::vector<Caso> casos = {
        {"documento recusado", Recusado, false, false, true},
        {"corte antes do documento", CorteAntesDoDocumento, true, false, true},
        {"corte depois do documento", CorteDepoisDoDocumento, true, false, false},
        {"documento autorizado e cancelado", CorteDepoisDoDocumento, true, true, true},
    };
    EmissaoRoteiro emissao{pasta.File("fiscal.txt")};
    DefineEmissaoFiscal(&emissao);
    TConexao outra;
    ConectaTeste(outra);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int venda = NovaVenda({{kXBurguer, 1, 20.00}});
        TelaEncerramentoTeste tela;
        PreparaFiscal(tela, venda, "NFCE", {{kDinheiro, 20.00}});
        emissao.resposta = c.antes == Recusado ? EmissaoRoteiro::Recusa : EmissaoRoteiro::Autoriza;
        if (c.antes == Recusado) {
            EXPECT_FALSE(TEncerraVenda(tela).Executa());
        } else {
            ASSERT_TRUE(EncerraAteCorte(c.antes == CorteAntesDoDocumento ? 16 : 165, tela));
        }
        if (c.cancelado) Sql("update venda set ven_034='135240000000001' where ven_001=" + std::to_string(venda));
        if (c.desiste) {
            TelaEncerramentoTeste outra_tela = tela;
            outra_tela.escolha_fiscal = "";
            EXPECT_FALSE(TEncerraVenda(outra_tela).Executa());
        }
        bool lancou = true;
        try {
            LancaLinhaBalcao(outra, venda, kRefri, 1, 6.00);
        } catch (const EVendaRecusada&) {
            lancou = false;
        }
        EXPECT_EQ(lancou, c.livre);
        EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(venda)), 0);
    }
}

// A confirmation over a sale whose document an earlier run issued closes the sale as the document
// has it: another total or other payments are refused before anything is charged or issued, with
// the document's total; the same ones close it with the charge of the earlier run.
TEST_F(EncerraVendaCorteTest, ARetryOverAnIssuedDocumentClosesTheSaleAsTheDocumentHasIt) {
    CartaoRoteiro cartao{pasta.File("cartao.txt")};
    EmissaoRoteiro emissao{pasta.File("fiscal.txt")};
    DefinePagamentoCartao(&cartao);
    DefineEmissaoFiscal(&emissao);
    const int venda = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
    TelaEncerramentoTeste tela;
    PreparaFiscal(tela, venda, "NFCE", {{kCartaoTef, 20.00}, {kDinheiro, 30.00}});
    ASSERT_TRUE(EncerraAteCorte(165, tela));

    for (const auto& pagos : std::vector<std::vector<PagamentoFechamento>>{{{kCartaoTef, 25.00}, {kDinheiro, 25.00}},
                                                                           {{kDinheiro, 50.00}}}) {
        dialogs.Clear();
        TelaEncerramentoTeste outra;
        PreparaFiscal(outra, venda, "NFCE", pagos);
        EXPECT_FALSE(TEncerraVenda(outra).Executa());
        EXPECT_EQ(dialogs.LastMessage(), "O documento fiscal desta venda já foi emitido com o total de R$ 40,51. Informe o"
                                         " desconto, o acréscimo e os pagamentos com que ele foi emitido e confirme"
                                         " novamente.");
    }
    EXPECT_EQ(cartao.Cobrancas(), 1);
    EXPECT_EQ(cartao.Desfeitas(), 0);
    EXPECT_EQ(emissao.Emissoes(), 1);

    dialogs.Clear();
    TelaEncerramentoTeste mesma;
    PreparaFiscal(mesma, venda, "NFCE", {{kCartaoTef, 20.00}, {kDinheiro, 30.00}});
    EXPECT_TRUE(TEncerraVenda(mesma).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(cartao.Cobrancas(), 1);
    EXPECT_EQ(emissao.Emissoes(), 1);
    EXPECT_EQ(Texto("select string_agg(situacao, '') from venda_transacao_tef"), "C");
    EXPECT_EQ(Texto("select sit_001 || ' ' || ven_009 from venda where ven_001=" + std::to_string(venda)), "1 40.51");
}

}  // namespace
}  // namespace vantre::test
