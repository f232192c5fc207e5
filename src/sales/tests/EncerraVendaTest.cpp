// The closing of a counter sale on the real database: the rows a closing writes, where the change
// goes, the refusals that write nothing, the card and fiscal steps that fail, the credit sale.
#include "EncerraVendaTeste.h"

#include <functional>

namespace vantre::test {
namespace {

// Fixture with a fresh sale and a fresh screen for each test. A test fills the member tela through
// Paga, calls Encerra, then reads the results from tela, from dialogs and from the database. Tests
// that loop over cases reset the rows they depend on and assign a newly prepared screen to tela,
// because Encerra and the lambdas that prepare a case work on that member.
class EncerraVendaTest : public EncerraVendaTeste {
protected:
    // The base SetUp has to run first, since the sale is inserted in the database that it makes
    // ready. The screen comes last because PreparaTela needs the sale's number.
    void SetUp() override {
        EncerraVendaTeste::SetUp();
        // X-BURGUER 20.00, 2 x REFRIGERANTE 6.00, SUCO 8.50 and a BRINDE of 0.01: 40.51.
        venda = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
        v = std::to_string(venda);
        PreparaTela(tela, venda);
    }
    // Builds a new TEncerraVenda for each confirmation, so nothing carries over between two calls
    // except what is in tela, in the database and in the scripted card and fiscal objects.
    bool Encerra() { return TEncerraVenda(tela).Executa(); }
    // Returns the payment lines of the closing as "line form amount change", joined by "|" in line
    // order. The amount is net of change: 50.00 in cash for 40.51 reads "1 1 40.51 9.49".
    std::string Linhas() {
        return Texto("select string_agg(i.ite_001 || ' ' || i.id_formapgto || ' ' || i.ite_003 || ' ' || i.troco_dinheiro, '|'"
                     " order by i.ite_001) from encerravendaitem i join encerravenda e on e.enc_001=i.enc_001"
                     " and e.emp_001=i.emp_001 where e.ven_001=" + v);
    }

    int venda = 0;
    std::string v;
    TelaEncerramentoTeste tela;
    // Both scripted objects log to files in the test's folder and take part only after a test
    // registers them with DefinePagamentoCartao or DefineEmissaoFiscal. Their counts come from
    // those files, so removing a file starts its count again.
    CartaoRoteiro cartao{pasta.File("cartao.txt")};
    EmissaoRoteiro emissao{pasta.File("fiscal.txt")};
};

TEST_F(EncerraVendaTest, TresPagamentosGravamEncerramentoCaixaEstoqueEVendaFechada) {
    // An already closed sale with receipt number 41, so the number given to this sale must be 42,
    // one above the highest, and not a first number.
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, numero_cupom) values (900, 1, 'B', 1, 41)");
    DefinePagamentoCartao(&cartao);
    tela.d.permite_desconto = true;
    tela.d.desconto = 0.51;
    tela.d.cpf_cliente = "52998224725";
    Paga(tela, {{kCartaoTef, 20.00}, {kCartaoPos, 10.00, "POS123"}, {kDinheiro, 20.00}});
    ASSERT_DOUBLE_EQ(tela.d.valor_troco, 10.00);

    ASSERT_TRUE(Encerra()) << dialogs.LastMessage();

    // The total is net of the discount (40.51 - 0.51 = 40.00) and for_001 holds the form of the
    // first payment. A closing without a customer stores 0 here, while the sale itself keeps a
    // null cli_001, as checked further down.
    EXPECT_EQ(Texto("select enc_001 || ' ' || cli_001 || ' ' || enc_003 || ' ' || for_001 || ' ' || sit_001 || ' ' ||"
                    " enc_006 || ' ' || enc_007 || ' ' || ven_cpfconsum from encerravenda where ven_001=" + v),
              "1 0 40.00 2 1 0.00 0.51 52998224725");
    // The cash line keeps 10.00 and not the 20.00 handed over, with the 10.00 of change beside it,
    // so the three lines add up to the 40.00 due. Only the card lines carry an authorisation.
    EXPECT_EQ(Texto("select string_agg(i.ite_001 || ' ' || i.ite_004 || ' ' || i.id_formapgto || ' ' || i.ite_003 || ' ' ||"
                    " i.ite_005 || ' ' || i.troco_dinheiro || ' ' || coalesce(nullif(i.autorizacao, ''), '-'), '|' order by i.ite_001)"
                    " from encerravendaitem i"),
              "1 1 2 20.00 0.00 0.00 AUT1|2 2 3 10.00 0.00 0.00 POS123|3 3 1 10.00 0.00 10.00 -");
    // One cash movement per payment line, tied to it by item_encerravenda. The amounts are net of
    // change: 20.00 + 10.00 + 10.00 = 40.00.
    EXPECT_EQ(Texto("select string_agg(id_caixa || ' ' || tipo_movimento || ' ' || valor || ' ' || id_formapgto || ' ' ||"
                    " id_venda || ' ' || id_encerravenda || ' ' || item_encerravenda || ' ' || classificacao || ' ' ||"
                    " antecipado, '|' order by item_encerravenda) from caixaitem"),
              "1 E 20.00 2 " + v + " 1 1 V false|1 E 10.00 3 " + v + " 1 2 V false|1 E 10.00 1 " + v + " 1 3 V false");
    // The BRINDE of 0.01 leaves no stock exit.
    EXPECT_EQ(Texto("select string_agg(id_material || ' ' || quantidade || ' ' || tipo_movimento || ' ' || id_vendaitem, '|'"
                    " order by id_vendaitem) from movimentoestoque where id_venda=" + v),
              "1 1.0000 S 1|2 2.0000 S 2|6 1.0000 S 3");
    // All the sale's lines are marked "S", including the BRINDE, which has no stock exit; the mark
    // does not depend on a stock movement.
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ite_012<>'S' and ven_001=" + v), 0);
    EXPECT_EQ(Texto("select sit_001 || ' ' || ven_009 || ' ' || ven_008 || ' ' || ven_007 || ' ' || numero_cupom || ' ' ||"
                    " cpf_cliente || ' ' || coalesce(cli_001::text, 'null') from venda where ven_001=" + v),
              "1 40.00 0.00 0.51 42 52998224725 null");
    EXPECT_EQ(Texto("select string_agg(slot || ' ' || id_formapgto || ' ' || valor || ' ' || autorizacao || ' ' || situacao, '|')"
                    " from venda_transacao_tef where id_venda=" + v),
              "1 2 20 AUT1 C");
    // A single line in the file shows that only the TEF card goes through the card manager; the
    // POS payment just brings the authorisation that was typed in.
    EXPECT_EQ(LinhasArquivo(pasta.File("cartao.txt")),
              std::vector<std::string>{"CRT 1 20,00 02 " + std::to_string(tela.d.nro_venda) + " AUT1"});
    // The screen is shown the amounts as handed over, so cash appears as 20,00 here although its
    // stored line holds 10.00.
    EXPECT_EQ(tela.parcelas, (std::vector<std::string>{"CARTAO CREDITO TEF 20,00", "CARTAO POS 10,00", "DINHEIRO 20,00"}));
    EXPECT_EQ(tela.d.numero_cupom, 42);
    EXPECT_EQ(tela.vias_impressas, 1);
    EXPECT_EQ(tela.fechada, 1);
    EXPECT_TRUE(tela.confirma_habilitado);
    // The whole list is compared, so any additional box shown during a successful closing makes
    // the test fail.
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Deseja imprimir TEF?"});
    // The fallback is false, so this passes only if the key is really in the configuration file
    // with a true value.
    EXPECT_TRUE(LerLogicoXML("PRE_FECHAMENTOPDVCKIMPCUPOM", ArquivoConfiguracao(), false));
}

// Checks which payment line absorbs the change and how the lines are numbered. Whatever the mix of
// forms, the lines and the cash movements must add up to the 40.51 of the sale.
TEST_F(EncerraVendaTest, TrocoNoSlotDeDinheiroComValorENumeracaoSemBuracos) {
    // A second form of the cash kind, used by the last case: it sits in a later slot with no
    // value, and must neither take the change nor produce a line.
    Sql("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, sit_001) values (8, 1, 'DINHEIRO 2', 1, 4)");
    struct Caso {
        const char* nome;
        std::vector<PagamentoFechamento> pagos;
        bool troco_todas;
        std::string linhas;  // ite_001 forma ite_003 troco_dinheiro
    };
    const std::vector<Caso> casos = {
        {"troco do dinheiro do slot 2, cartão inteiro", {{kCartaoPos, 30.51, "A1"}, {kDinheiro, 15.00}}, false,
         "1 3 30.51 0.00|2 1 10.00 5.00"},
        {"slots 1 e 3 numerados 1 e 2", {{kDinheiro, 20.51}, {}, {kPix, 20.00}}, false, "1 1 20.51 0.00|2 5 20.00 0.00"},
        {"0,001 a menos é aceito", {{kDinheiro, 40.509}}, false, "1 1 40.51 0.00"},
        {"troco de qualquer forma quando a empresa permite", {{kPix, 50.00}}, true, "1 5 40.51 9.49"},
        {"dinheiro sem valor no último slot não recebe o troco", {{kDinheiro, 50.00}, {8, 0}}, false, "1 1 40.51 9.49"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The same sale is closed once per case, so its earlier closing has to go and sit_001 has
        // to return to 0; otherwise the next run would be refused as already closed.
        Sql("delete from caixaitem; delete from encerravendaitem; delete from encerravenda; delete from movimentoestoque;"
            " delete from setor_estoque_material; update venda set sit_001=0 where ven_001=" + v);
        tela.d.b_permite_troco_todas_formas = c.troco_todas;
        Paga(tela, c.pagos);
        ASSERT_TRUE(Encerra()) << dialogs.LastMessage();
        EXPECT_EQ(Linhas(), c.linhas);
        // Holds for each case because the movements are net of change: 50.00 received by PIX with
        // 9.49 returned still enters as 40.51.
        EXPECT_DOUBLE_EQ(Valor("select sum(valor) from caixaitem where id_venda=" + v), 40.51);
    }
}

// Each case arranges one reason for refusal and expects the same outcome: Executa returns false,
// the tables are as before, the screen stays open with its confirm button enabled, and no card is
// charged.
TEST_F(EncerraVendaTest, RecusasNaoGravamNada) {
    // The three trailing spaces belong to the message; the comparison is exact.
    const std::string perguntaAtraso =
        "O cliente possui contas em atraso. Deseja fazer a venda mesmo com as parcelas em atraso?   ";
    // Gives customer 2 an open bill that fell due ten days ago and turns the customer control on
    // in both places, the company's row and the data the screen already holds. The sale is then
    // paid on credit, which is what brings the question up.
    auto atraso = [this] {
        Sql("update empresas set b_utiliza_controle_cliente=true where emp_001=1;"
            " insert into creceber (id_empresa, id_cliente, id_venda, valor, data_vencimento, id_situacao)"
            " values (1, 2, null, 50, localtimestamp - interval '10 days', 4)");
        tela.d.b_utiliza_controle_cliente = true;
        tela.d.cli_001 = 2;
        Paga(tela, {{kFiado, 40.51}});
    };
    struct Caso {
        const char* nome;
        // Runs after tela has been replaced and before the snapshot is taken, so the changes it
        // makes to the tables do not count as changes made by the closing.
        std::function<void()> prepara;
        std::string mensagem;  // the last box shown; empty: none at all
    };
    const std::vector<Caso> casos = {
        {"pagamento a menor", [&] { Paga(tela, {{kDinheiro, 40.00}}); }, "O valor recebido é inferior ao valor da venda!"},
        {"nenhuma forma", [&] { Paga(tela, {{0, 40.51}}); }, "Selecione a forma de pagamento!"},
        {"valor sem forma", [&] { Paga(tela, {{kDinheiro, 20.00}, {0, 20.51}}); }, "Forma de pagamento não informada!"},
        {"forma repetida", [&] { Paga(tela, {{kDinheiro, 20.00}, {kDinheiro, 20.51}}); },
         "Forma de pagamento informada mais de uma vez!"},
        {"troco sem dinheiro", [&] { Paga(tela, {{kPix, 50.00}}); }, "O valor recebido é superior ao valor da venda!"},
        {"troco maior que o dinheiro", [&] { Paga(tela, {{kPix, 45.00}, {kDinheiro, 1.00}}); },
         "Não é possível devolver troco pois o valor recebido em dinheiro é insuficiente!"},
        {"cartão POS sem autorização", [&] { Paga(tela, {{kCartaoPos, 40.51}}); }, "Informe a Autorização de Operação!"},
        {"cartão sem CNPJ da credenciadora",
         [&] {
             Sql("update formapgto set cnpjcred=null where for_001=3");
             Paga(tela, {{kCartaoPos, 40.51, "A1"}});
         },
         "CNPJ Credenciadora Cartão não cadastrado.\nVerifique o cadastro da forma de pagamento!"},
        {"desconto não permitido",
         [&] {
             tela.d.desconto = 1.00;
             Paga(tela, {{kDinheiro, 40.51}});
         },
         "Não é permitido desconto na venda!"},
        {"limite de crédito",
         [&] {
             // A balance of -290 against a limit of 300 leaves 10.00 of credit, too little for a
             // sale of 40.51.
             Sql("update clientes set saldo_atual=-290 where cli_001=2");
             tela.d.cli_001 = 2;
             Paga(tela, {{kFiado, 40.51}});
         },
         "O cliente MARIA DA SILVA não possui saldo suficiente!\r\nEm Haver: R$ 0,00\r\nSaldo: -R$ 290,00\r\nLimite: R$ 300,00"},
        {"cadastro bloqueado",
         [&] {
             tela.d.cli_001 = 3;
             Paga(tela, {{kFiado, 40.51}});
         },
         "Não foi possível fazer a venda! Cadastro está no Bloqueado!"},
        {"contas em atraso, supervisor não confirma",
         [&] {
             // The operator says yes, but the password screen returns 2, which does not count as a
             // confirmation. No further box follows, so the question about overdue bills remains
             // the last message.
             atraso();
             dialogs.Answer(DialogResult::Yes);
             dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen&) { return 2; });
         },
         perguntaAtraso},
        {"contas em atraso, operador desiste",
         [&] {
             atraso();
             dialogs.Answer(DialogResult::No);
         },
         perguntaAtraso},
        {"fiado sem cliente escolhido", [&] { Paga(tela, {{kFiado, 40.51}}); }, ""},
        {"fiado sem o controle de parcelas",
         [&] {
             tela.d.cli_001 = 2;
             Paga(tela, {{kFiado, 40.51}});
         },
         "Controle de fiado / crediário não disponível nesta estação!"},
        {"TEF sem gerenciador", [&] { Paga(tela, {{kCartaoTef, 40.51}}); },
         "Pagamento com cartão (TEF) não disponível nesta estação!"},
        {"NFC-e sem emissão instalada",
         [&] {
             tela.d.emite_fiscal = true;
             tela.escolha_fiscal = "NFCE";
             Paga(tela, {{kDinheiro, 40.51}});
         },
         "Emissão de NFC-e não disponível nesta estação!"},
        {"documento das formas sem emissão, antes do cartão",
         [&] {
             // The card manager is available here on purpose: the missing fiscal module must be
             // noticed before the card step, which the zero count of charges at the end of the
             // loop proves.
             DefinePagamentoCartao(&cartao);
             // With the fiscal menu hidden, the document follows from the payment forms:
             // tipo_fiscal 3 on form 2 asks for an NFC-e without the operator choosing anything.
             GravaLogicoXML("CKOCULTAR_MENU_FISCAL", true, ArquivoConfiguracao());
             GravaLogicoXML("CKATIVARNFCE", true, ArquivoConfiguracao());
             Sql("update formapgto set emite_fiscal=true, tipo_fiscal=3 where for_001=2");
             tela.d.emite_fiscal = true;
             Paga(tela, {{kCartaoTef, 40.51}});
         },
         "Emissão de NFC-e não disponível nesta estação!"},
        {"NF-e para o consumidor final",
         [&] {
             // Issuing is available in this case, so the refusal can only come from the customer
             // chosen and not from a missing module.
             DefineEmissaoFiscal(&emissao);
             tela.d.emite_fiscal = true;
             tela.d.cli_001 = 1;
             tela.escolha_fiscal = "NFE";
             Paga(tela, {{kDinheiro, 40.51}});
         },
         "Não é permitido emitir NF-e para cliente CONSUMIDOR FINAL!!"},
        {"menu fiscal fechado com Esc",
         [&] {
             DefineEmissaoFiscal(&emissao);
             tela.d.emite_fiscal = true;
             Paga(tela, {{kDinheiro, 40.51}});
         },
         ""},
        {"venda já encerrada",
         [&] {
             Sql("update venda set sit_001=1 where ven_001=" + v);
             Paga(tela, {{kDinheiro, 40.51}});
         },
         "Esta venda já foi encerrada!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Undoes what earlier cases changed in the payment forms, customers, company, receivables
        // and sale. Without it a case could be refused for the reason of a previous one and show
        // the wrong message.
        Sql("update formapgto set cnpjcred='12345678000195', emite_fiscal=false, tipo_fiscal=0;"
            " update clientes set saldo_atual=0; update empresas set b_utiliza_controle_cliente=false;"
            " delete from creceber; update venda set sit_001=0 where ven_001=" + v);
        GravaLogicoXML("CKOCULTAR_MENU_FISCAL", false, ArquivoConfiguracao());
        // Each case starts as a station with neither a card manager nor fiscal issuing; a case
        // that needs one registers it in its prepara.
        DefinePagamentoCartao(nullptr);
        DefineEmissaoFiscal(nullptr);
        TelaEncerramentoTeste nova;
        PreparaTela(nova, venda);
        tela = nova;
        c.prepara();
        // Taken after prepara, so the comparison below covers only what the closing itself does.
        const auto antes = Estado(venda);
        dialogs.Clear();

        EXPECT_FALSE(Encerra());
        EXPECT_EQ(Estado(venda), antes);
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        // For the cases the operator abandons, an empty last message is not enough: no box at all
        // may have been shown.
        if (c.mensagem.empty()) {
            EXPECT_TRUE(dialogs.Messages().empty());
        }
        EXPECT_EQ(tela.fechada, 0);
        EXPECT_TRUE(tela.confirma_habilitado);
        EXPECT_EQ(cartao.Cobrancas(), 0);
    }
}

// A card or fiscal step that fails leaves every table as before, but for what is kept on purpose:
// an approved card payment stays on record, undone ("D"); the receipt number a committed step 15
// gave the sale stays on it.
TEST_F(EncerraVendaTest, FalhaDoCartaoOuDoDocumentoDesfazTudo) {
    struct Caso {
        const char* nome;
        // The single answer the scripted card manager gives in this case: approve, refuse or
        // throw.
        CartaoRoteiro::Resposta cartao;
        const char* fiscal;  // "" none
        EmissaoRoteiro::Resposta emissao;
        int falha_no_passo;  // an error raised at the start of this step (0: none)
        // The entries of Estado that are allowed to differ afterwards; everything else must match
        // the snapshot.
        std::vector<std::string> mudam;
        std::string mensagem;
        int cobrancas, desfeitas;
    };
    // With NFCE or SAT, step 15 is committed before the document is issued, so numero_cupom
    // survives the refusal. With IMP there is no document: the error at step 17 rolls the receipt
    // number back too, and only the card record differs. A card that is refused or throws leaves
    // no record, hence no charge and nothing to undo.
    const std::vector<Caso> casos = {
        {"cartão recusado", CartaoRoteiro::Recusa, "", EmissaoRoteiro::Autoriza, 0, {}, "", 0, 0},
        {"cartão lança exceção", CartaoRoteiro::Lanca, "", EmissaoRoteiro::Autoriza, 0, {},
         "EInOutErrorERRO: Gerenciador padrão não está ativo", 0, 0},
        {"NFC-e recusada", CartaoRoteiro::Aprova, "NFCE", EmissaoRoteiro::Recusa, 0,
         {"numero_cupom", "venda_transacao_tef"}, "", 1, 1},
        {"NFC-e lança exceção", CartaoRoteiro::Aprova, "NFCE", EmissaoRoteiro::Lanca, 0,
         {"numero_cupom", "venda_transacao_tef"}, "Error: Falha de comunicação com a SEFAZ", 1, 1},
        {"CF-e recusado", CartaoRoteiro::Aprova, "SAT", EmissaoRoteiro::Recusa, 0, {"numero_cupom", "venda_transacao_tef"},
         "CF-e não autorizado (1999): Rejeição de teste", 1, 1},
        {"erro de banco no passo 17 sem documento", CartaoRoteiro::Aprova, "IMP", EmissaoRoteiro::Autoriza, 17,
         {"venda_transacao_tef"}, "Error: conexão perdida", 1, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The card records of the previous case are kept by design and would mix with this one's,
        // and a receipt number left on the sale would hide whether this run gave it one.
        Sql("delete from venda_transacao_tef; update venda set numero_cupom=null where ven_001=" + v);
        std::filesystem::remove(pasta.File("cartao.txt"));
        DefinePagamentoCartao(&cartao);
        DefineEmissaoFiscal(&emissao);
        cartao.roteiro = {c.cartao};
        emissao.resposta = c.emissao;
        // The closing calls this hook with the number of each step it reaches. Throwing from it
        // stands for a database failure at that exact point, and it is replaced in each case
        // because it refers to the case being run.
        TEncerraVenda::PontoTeste = [&c](int passo) {
            if (c.falha_no_passo && passo == c.falha_no_passo) throw EDatabaseError("conexão perdida");
        };
        TelaEncerramentoTeste nova;
        PreparaTela(nova, venda);
        tela = nova;
        tela.d.emite_fiscal = *c.fiscal != 0;
        tela.escolha_fiscal = c.fiscal;
        Paga(tela, {{kCartaoTef, 20.00}, {kDinheiro, 20.51}});
        const auto antes = Estado(venda);
        dialogs.Clear();

        EXPECT_FALSE(Encerra());
        EXPECT_EQ(Sem(Estado(venda), c.mudam), Sem(antes, c.mudam));
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        EXPECT_EQ(cartao.Cobrancas(), c.cobrancas);
        EXPECT_EQ(cartao.Desfeitas(), c.desfeitas);
        // Every approved charge must end as "D". A row left as "A" would be taken by the next
        // confirmation as a payment already approved.
        EXPECT_EQ(Texto("select coalesce(string_agg(situacao, ''), '') from venda_transacao_tef"),
                  c.cobrancas ? "D" : "");
        EXPECT_EQ(tela.fechada, 0);
        EXPECT_TRUE(tela.confirma_habilitado);
    }
}

// The copies of the receipt: a fiscal receipt document prints one copy less; an NF-e is no receipt.
TEST_F(EncerraVendaTest, DocumentoFiscalAutorizadoEncerraEViasDoCupom) {
    DefineEmissaoFiscal(&emissao);
    struct Caso {
        const char* escolha;
        bool duas_vias;
        int vias, emissoes;
        std::string tipofiscal;
    };
    // The copies are 1, or 2 with duas_vias, less one for NFCE and SAT. So NFCE prints 0 or 1,
    // while NFE keeps its 1 because it does not replace the receipt.
    const std::vector<Caso> casos = {
        {"IMP", false, 1, 0, "-"}, {"IMP", true, 2, 0, "-"},   {"NFCE", false, 0, 1, "NFCE"},
        {"NFCE", true, 1, 1, "NFCE"}, {"SAT", true, 1, 1, "SAT"}, {"NFE", false, 1, 1, "NFE"},
    };
    // The log of issued documents is not removed between cases, so the expected count accumulates:
    // 0, 0, 1, 2, 3, 4.
    int emissoes = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.escolha) + (c.duas_vias ? " duas vias" : ""));
        // ven_038 has to be cleared with the rest: a sale that still carries the key of an issued
        // document is closed on that document, and no new one would be issued.
        Sql("delete from caixaitem; delete from encerravendaitem; delete from encerravenda;"
            " update venda set sit_001=0, ven_038=null, tipofiscal=null where ven_001=" + v);
        TelaEncerramentoTeste nova;
        PreparaTela(nova, venda);
        tela = nova;
        // A registered customer, since the NFE case would be refused for the final consumer.
        tela.d.cli_001 = 2;
        tela.d.emite_fiscal = true;
        tela.d.imprime_duas_vias_cupom = c.duas_vias;
        tela.escolha_fiscal = c.escolha;
        Paga(tela, {{kDinheiro, 40.51}});

        ASSERT_TRUE(Encerra()) << dialogs.LastMessage();
        emissoes += c.emissoes;
        EXPECT_EQ(emissao.Emissoes(), emissoes);
        EXPECT_EQ(tela.vias_impressas, c.vias);
        EXPECT_EQ(Texto("select sit_001 || ' ' || coalesce(tipofiscal, '-') from venda where ven_001=" + v),
                  "1 " + c.tipofiscal);
    }
}

// A sale whose payment forms choose the fiscal printer: its cards are charged inside the coupon,
// never by the closing too; the coupon is issued once.
TEST_F(EncerraVendaTest, CartaoDoCupomFiscalNaoECobradoNoEncerramento) {
    DefinePagamentoCartao(&cartao);
    DefineEmissaoFiscal(&emissao);
    GravaLogicoXML("CKOCULTAR_MENU_FISCAL", true, ArquivoConfiguracao());
    // Both forms used in the payment get the same fiscal type, and with the menu hidden that type
    // alone selects the printer; the sale ends with tipofiscal "ECF".
    Sql("update formapgto set emite_fiscal=true, tipo_fiscal=2 where for_001 in (1, 2)");
    tela.d.emite_fiscal = true;
    Paga(tela, {{kCartaoTef, 20.51}, {kDinheiro, 20.00}});
    ASSERT_TRUE(Encerra()) << dialogs.LastMessage();
    EXPECT_EQ(cartao.Cobrancas(), 0);
    EXPECT_EQ(emissao.Emissoes(), 1);
    EXPECT_EQ(Texto("select sit_001 || ' ' || coalesce(tipofiscal, '-') from venda where ven_001=" + v), "1 ECF");
}

// The credit sale through a screen that answers the instalments dialog.
TEST_F(EncerraVendaTest, FiadoGravaReceberEContaDoCliente) {
    struct Caso {
        const char* nome;
        double haver, juros, parte_saldo;
        std::vector<ParcelaFiado> parcelas;
        std::string receber;  // documento valor valor_nota
        std::string movimentos;
        std::string cliente;  // saldo_atual em_haver
        std::string encerramento;
    };
    const TDateTime jan = EncodeDateTime(2027, 1, 15, 0, 0, 0), fev = EncodeDateTime(2027, 2, 15, 0, 0, 0);
    // Part of the credit: 10.00 of the 40.51 uses up em_haver, and the other 30.51 becomes the
    // receivable, its valor_nota and the debt in saldo_atual. Interest of 10 %: 40.51 x 1.10 =
    // 44.561, stored as 44.56, of which 4.05 is the surcharge in enc_006.
    const std::vector<Caso> casos = {
        {"duas parcelas", 0, 0, 0, {{"1/2", jan, 20.00, false}, {"2/2", fev, 20.51, false}},
         "1/2 20.00 40.51 2027-01-15|2/2 20.51 40.51 2027-02-15", "C S 40.51 -", "-40.51 0.00", "40.51 0.00"},
        {"tudo do haver do cliente", 100, 0, 40.51, {{"HAVER", jan, 40.51, true}}, "", "H S 40.51 BALCAO: " + v,
         "0.00 59.49", "40.51 0.00"},
        {"parte do haver", 10, 0, 10.00, {{"HAVER", jan, 10.00, true}, {"1/1", fev, 30.51, false}},
         "1/1 30.51 30.51 2027-02-15", "C S 30.51 -|H S 10.00 BALCAO: " + v, "-30.51 0.00", "40.51 0.00"},
        {"juros de 10 %", 0, 10, 0, {{"1/1", jan, 44.56, false}}, "1/1 44.56 44.56 2027-01-15", "C S 44.56 -",
         "-44.56 0.00", "44.56 4.05"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("delete from caixaitem; delete from encerravendaitem; delete from encerravenda; delete from creceber;"
            " delete from movimentocontacliente; update venda set sit_001=0 where ven_001=" + v);
        ExecutaSQLParametros("update clientes set saldo_atual=0, em_haver=:h where cli_001=2", VariantArray{c.haver});
        ExecutaSQLParametros("update formapgto set juros=:j where for_001=4", VariantArray{c.juros});
        TelaEncerramentoTeste nova;
        PreparaTela(nova, venda);
        tela = nova;
        // The new screen has no customer set, so the closing has to ask for one; the last check of
        // the loop confirms that the one picked is written to the sale.
        tela.cliente_escolhido = 2;  // the picker chooses MARIA
        tela.responde_fiado = true;
        tela.fiado.valor_parcela_saldo = c.parte_saldo;
        tela.fiado.parcelas = c.parcelas;
        Paga(tela, {{kFiado, 40.51}});

        ASSERT_TRUE(Encerra()) << dialogs.LastMessage();
        // Customer, account, situation, note and description are in the filter, so a receivable
        // with any of them wrong drops out of the result and the comparison fails. An empty text
        // means no receivable, as when the credit covers everything.
        EXPECT_EQ(Texto("select coalesce(string_agg(documento || ' ' || valor || ' ' || valor_nota || ' ' ||"
                        " to_char(data_vencimento, 'YYYY-MM-DD'), '|' order by documento), '') from creceber"
                        " where id_cliente=2 and id_conta=1 and id_situacao=4 and nota='" + v + "' and descricao='Venda " +
                        std::to_string(tela.d.nro_venda) + "'"),
                  c.receber);
        EXPECT_EQ(Texto("select string_agg(tipo || ' ' || tipo_movimento || ' ' || valor || ' ' || coalesce(nullif(observacao, ''), '-'),"
                        " '|' order by tipo) from movimentocontacliente where id_cliente=2 and id_venda=" + v),
                  c.movimentos);
        EXPECT_EQ(Texto("select saldo_atual || ' ' || em_haver from clientes where cli_001=2"), c.cliente);
        EXPECT_EQ(Texto("select enc_003 || ' ' || enc_006 from encerravenda where ven_001=" + v), c.encerramento);
        EXPECT_EQ(Inteiro("select cli_001 from venda where ven_001=" + v), 2);
    }
}

// The interest is added before the instalments dialog opens, so refusing the dialog has to restore
// the surcharge, the total and the payment. Interest left in place would be part of the amount at
// the next confirmation.
TEST_F(EncerraVendaTest, FiadoRecusadoNoDialogoDevolveOsJuros) {
    Sql("update formapgto set juros=10 where for_001=4");
    tela.d.cli_001 = 2;
    Paga(tela, {{kFiado, 40.51}});
    const auto antes = Estado(venda);

    EXPECT_FALSE(Encerra());
    // The dialog receives the unrounded amount, 40.51 x 1.10 = 44.561; the narrow tolerance tells
    // it apart from 44.56.
    EXPECT_NEAR(tela.valor_fiado_pedido, 44.561, 1e-9);
    EXPECT_EQ(tela.d.acrescimo, 0);
    EXPECT_DOUBLE_EQ(tela.d.valor_total_venda, 40.51);
    EXPECT_DOUBLE_EQ(tela.d.pagamentos[0].valor, 40.51);
    EXPECT_EQ(Estado(venda), antes);
}

// An approval an earlier, cut-off run left for another amount is undone before the new charge;
// when the manager cannot undo it the closing stops before charging anything.
TEST_F(EncerraVendaTest, AprovacaoAnteriorDeOutroValorEDesfeitaAntesDaNovaCobranca) {
    DefinePagamentoCartao(&cartao);
    struct Caso {
        bool desfaz;
        bool encerra;
        std::string situacoes;
        std::vector<std::string> arquivo;
    };
    // In the first case the order of the file lines matters: the undo of 25,00 comes before the
    // charge of 20,00, and the records end as "D" for the old one and "C" for the new. In the
    // second the old approval stays "A" and the file stays empty, so nothing was charged.
    const std::vector<Caso> casos = {
        {true, true, "DC", {"DESFAZ 25,00 OLD1", "CRT 1 20,00 02 " + std::to_string(tela.d.nro_venda) + " AUT2"}},
        {false, false, "A", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.desfaz ? "desfeita" : "o gerenciador não desfaz");
        Sql("delete from venda_transacao_tef; update venda set sit_001=0 where ven_001=" + v);
        std::filesystem::remove(pasta.File("cartao.txt"));
        // The leftover has the same slot and form as the new card payment but 25.00 instead of
        // 20.00. With an equal amount it would be used for the closing instead of being undone.
        ExecutaSQLParametros("insert into venda_transacao_tef (id_empresa, id_venda, slot, id_formapgto, valor, autorizacao,"
                             " situacao) values (1, :v, 1, 2, 25.00, 'OLD1', 'A')",
                             VariantArray{venda});
        cartao.desfaz = c.desfaz;
        TelaEncerramentoTeste nova;
        PreparaTela(nova, venda);
        tela = nova;
        Paga(tela, {{kCartaoTef, 20.00}, {kDinheiro, 20.51}});
        dialogs.Clear();

        EXPECT_EQ(Encerra(), c.encerra) << dialogs.LastMessage();
        EXPECT_EQ(Texto("select string_agg(situacao, '' order by id_transacao) from venda_transacao_tef"), c.situacoes);
        EXPECT_EQ(LinhasArquivo(pasta.File("cartao.txt")), c.arquivo);
        if (!c.encerra) {
            EXPECT_EQ(dialogs.LastMessage(), "Não foi possível desfazer a transação de cartão anterior de R$ 25,00"
                                             " (autorização OLD1). Verifique no Gerenciador TEF.");
        }
    }
}

// Another workstation closes the sale while this one is between its checks and its rows: this
// closing stops, leaves the other's closing alone and undoes its own card approval.
TEST_F(EncerraVendaTest, OutraEstacaoEncerrouAntesNaoTemSeuEncerramentoRemovido) {
    DefinePagamentoCartao(&cartao);
    TConexao outra;
    ConectaTeste(outra);
    // The hook runs in the middle of the closing, on the same thread but through a second
    // connection. If the closing already held a lock on the sale's row at this point, the update
    // would wait for it without end.
    TEncerraVenda::PontoTeste = [&](int passo) {
        if (passo != 15) return;
        outra.Executa("insert into encerravenda (enc_001, emp_001, ven_001, enc_003, sit_001) values (77, 1, " + v +
                      ", 40.51, 1); update venda set sit_001=1 where ven_001=" + v);
    };
    Paga(tela, {{kCartaoTef, 20.00}, {kDinheiro, 20.51}});

    EXPECT_FALSE(Encerra());
    EXPECT_EQ(dialogs.LastMessage(), "Error: Esta venda já foi encerrada em outra estação!");
    // The number 77 marks the other station's closing: it must be the only one left, which shows
    // that the cleanup after the failure did not delete by sale number alone.
    EXPECT_EQ(Texto("select string_agg(enc_001::text, ',') from encerravenda where ven_001=" + v), "77");
    EXPECT_EQ(Inteiro("select count(*) from caixaitem"), 0);
    EXPECT_EQ(Texto("select string_agg(situacao, '') from venda_transacao_tef"), "D");
    EXPECT_EQ(cartao.Desfeitas(), 1);
}

// A printer that fails after the sale is closed is reported and never undoes the closing.
TEST_F(EncerraVendaTest, ErroDeImpressaoDepoisDeEncerradaNaoDesfazOEncerramento) {
    // Replaces only the printing of the receipt, so the closing runs as usual up to the point
    // where the sale is already stored.
    struct TelaImpressoraDesligada : TelaEncerramentoTeste {
        void ImprimeCupom(bool, int) override { throw EInOutError("Impressora desligada"); }
    } desligada;
    PreparaTela(desligada, venda);
    Paga(desligada, {{kDinheiro, 50.00}});

    // Executa still returns true, because its result tells whether the sale was closed and not
    // whether the receipt came out. The screen closes as well, as the last check shows.
    EXPECT_TRUE(TEncerraVenda(desligada).Executa());
    EXPECT_EQ(dialogs.LastMessage(), "Error: Impressora desligada");
    EXPECT_EQ(Texto("select v.sit_001 || ' ' || count(e.enc_001) from venda v left join encerravenda e on"
                    " e.ven_001=v.ven_001 and e.emp_001=v.emp_001 where v.ven_001=" + v + " group by v.sit_001"),
              "1 1");
    EXPECT_EQ(Texto("select count(*) || ' ' || sum(valor) from caixaitem where id_venda=" + v), "1 40.51");
    EXPECT_EQ(desligada.fechada, 1);
}

// The drawer opens once the sale is closed; a drawer that fails is reported and undoes nothing.
TEST_F(EncerraVendaTest, GavetaAbreDepoisDeEncerradaEFalhaNaoDesfaz) {
    const std::string cfg = ArquivoConfiguracao();
    GravaNumeroXML("CBMODELOIMPGAVETA", int(ppEscPosEpson), cfg);
    // A separate printer object of the same model supplies the expected command, so the test does
    // not have to spell out its bytes.
    TDAZaPosPrinter referencia;
    referencia.SetModelo(ppEscPosEpson);
    const std::string comando = referencia.PosPrinter().ComandoGaveta(1);
    for (const bool funciona : {true, false}) {
        SCOPED_TRACE(funciona ? "gaveta ligada" : "gaveta com porta inexistente");
        // The second path lies in a folder that does not exist, so the port cannot be opened and
        // the drawer step fails.
        const std::string porta = funciona ? pasta.File("gaveta.prn") : pasta.File("nao/existe/gaveta.prn");
        GravaTextoXML("CBPORTAIMPGAVETA", porta, cfg);
        Sql("delete from caixaitem; delete from encerravendaitem; delete from encerravenda;"
            " update venda set sit_001=0 where ven_001=" + v);
        TelaEncerramentoTeste nova;
        PreparaTela(nova, venda);
        tela = nova;
        tela.d.utiliza_gaveta = true;
        Paga(tela, {{kDinheiro, 50.00}});
        dialogs.Clear();

        EXPECT_TRUE(Encerra());
        // The closing can leave the shared printer active. Deactivating it releases the port, so
        // that the file can be read in full below and the next case can open another port.
        if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
        EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 1);
        if (funciona) {
            EXPECT_NE(pasta.Read("gaveta.prn").find(comando), std::string::npos);
            EXPECT_TRUE(dialogs.Messages().empty());
        } else {
            // Only the beginning of the message is compared, as rfind with position 0 matches just
            // at the start; the text after it depends on the error of the port.
            EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao abrir a gaveta, verifique as configurações!", 0), 0u);
        }
    }
}

}  // namespace
}  // namespace vantre::test
