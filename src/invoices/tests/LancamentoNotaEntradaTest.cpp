// An incoming invoice posted to stock and payables from its list and reversed, on the real
// database: its lines in sector 1 with the records' costs and prices, one payable per instalment,
// the reversal refused once a payable was paid and finding only its own invoice's payables; a
// posting or a reversal cut off midway leaves everything as it was.

#include <QComboBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EstacoesTeste.h"
#include "NotaEntradaTeste.h"
#include "invoices/ImportacaoNFeEntrada.h"
#include "invoices/LancamentoNotaEntrada.h"
#include "invoices/uControleNotaFiscalEntrada.h"
#include "ui/DataGrid.h"

namespace vantre::test {
namespace {

using Mensagens = std::vector<std::string>;

// Posts and reverses incoming invoices and checks what each step leaves in the tables. Nota writes
// an invoice; the posting and the reversal then run through the buttons of the list form or
// directly through LancaNotaEntrada and EstornaNotaEntrada. Estoque and Pagar turn stock and
// payables into short strings, so a comparison or two covers the state before and after. The tests
// build on the product, the flour and the default account that SetUp writes, and an invoice has to
// be posted before it can be reversed.
class LancamentoNotaEntrada : public NotaEntradaTeste {
protected:
    void SetUp() override {
        NotaEntradaTeste::SetUp();
        // The posting books its payables on this default account: the 3 is the last figure of each
        // entry Pagar returns. The test of a company without an account sets it to null.
        Sql("delete from cpagar; update empresas set id_conta_padrao_cpagar_nfe=3 where emp_001=1");
        CriaFornecedor(7);
        CriaProduto(11, "P11");
        // The flour starts at a cost of 1 while the invoice buys it at 2, so the cost written by
        // the posting shows.
        Sql("insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade, id_setor) values"
            " (20, 1, 'FARINHA', 1, 1, 1)");
    }
    void TearDown() override {
        // The hook is static and outlives the fixture: a test stopped by a failed ASSERT could
        // otherwise leave its cut in place for the next one.
        TImportacaoNFeEntrada::PontoTeste = nullptr;
        Sql("delete from cpagar");
        NotaEntradaTeste::TearDown();
    }
    // Invoice `numero` of supplier 7 (series `serie`): 24 of product 11 at 5.00 to sell at 8.00, 3 kg
    // of flour at 2.00, and an inactive line; two instalments. Its id.
    int Nota(int numero, int serie = 1) {
        // The total of 126 is 24 x 5 + 3 x 2, the active lines only; the 99 of the inactive line
        // is not in it.
        const int id = Inteiro("insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, numero, serie,"
                               " data_emissao, data_entrada, cfop, valor_total) values (1, 7, 6, " +
                               std::to_string(numero) + ", " + std::to_string(serie) +
                               ", '2026-12-10', '2026-12-16', '5102', 126) returning id_nota_entrada");
        const std::string n = std::to_string(id);
        // Status 4 marks an active line and 3 an inactive one. The inactive line repeats product
        // 11 with other figures, so a posting that took it in would show 123 in stock instead of
        // 24. The two instalments of 63 make up the 126.
        Sql("insert into nota_entrada_item (id_nota_entrada, id_empresa, item, tipo_item, id_material, id_composicao,"
            " unidade, quantidade, valor_unitario, valor_venda, valor_total, id_situacao) values"
            " (" + n + ", 1, 1, 'M', 11, null, 'CX', 24, 5, 8, 120, 4),"
            " (" + n + ", 1, 2, 'C', null, 20, 'KG', 3, 2, 0, 6, 4),"
            " (" + n + ", 1, 3, 'M', 11, null, 'CX', 99, 1, 1, 99, 3);"
            "insert into nota_entrada_duplicata (id_nota_entrada, id_empresa, item, numero_duplicata, data_vencimento,"
            " valor) values (" + n + ", 1, 1, '001', '2027-01-10', 63), (" + n + ", 1, 2, '002', '2027-02-10', 63)");
        return id;
    }
    std::string Estoque() {
        // Reads as product:quantity | composition:quantity | number of movements, such as "11:24 |
        // 20:3 | 2". concat_ws skips nulls, so a stock table without rows in sector 1 drops its
        // part and its separator instead of blanking the string. The cast to float8 removes
        // trailing zeros; the movement count adds up both movement tables without filtering by
        // sector.
        return Texto("select concat_ws(' | ',"
                     " (select string_agg(id_material || ':' || quantidade::float8, ' ') from setor_estoque_material"
                     "  where id_setor=1),"
                     " (select string_agg(id_composicao || ':' || quantidade::float8, ' ') from setor_estoque_composicao"
                     "  where id_setor=1),"
                     " (select count(*) from movimentoestoque) + (select count(*) from movimento_estoque_composicao))");
    }
    std::string Pagar() {
        // string_agg over no rows gives null; coalesce turns that into an empty string the tests
        // can compare.
        return Texto("select coalesce(string_agg(documento || ' ' || valor || ' ' || id_conta, '; ' order by documento),"
                     " '') from cpagar");
    }
};

TEST_F(LancamentoNotaEntrada, OLancamentoEntraNoEstoqueENasContasAPagarEOEstornoDesfaz) {
    const int id = Nota(4810);
    Supervisor("comprador", "segredo1");
    TfrmControleNotaFiscalEntrada lista(nullptr);
    lista.cbTipoData->setCurrentIndex(1);
    lista.btPesquisarClick();
    dialogs.Clear();
    // Queued before the click, because the confirmation is asked while btLancarNotaClick runs.
    dialogs.Answer(DialogResult::Yes);
    lista.btLancarNotaClick();
    EXPECT_EQ(dialogs.Messages(), (Mensagens{"Confirma o lançamento dos itens em estoque e contas a pagar da nota 4810?",
                                             "Nota itens em estoque e contas a pagar lançados com sucesso!"}));
    EXPECT_EQ(Estoque(), "11:24 | 20:3 | 2");
    EXPECT_EQ(Texto("select mat_012 || ' ' || mat_008 from materiais where mat_001=11"), "5.0000 8.00");
    EXPECT_DOUBLE_EQ(Valor("select valor_custo from composicao where id_composicao=20"), 2);
    EXPECT_EQ(Pagar(), "4810/1 63.00 3; 4810/2 63.00 3");
    // Each payable carries the whole invoice's 126.00 in valor_nota beside its own 63.00, and
    // parcela_nota holds the instalment's position, by which the update below picks one of them.
    EXPECT_EQ(Texto("select string_agg(descricao || ' ' || nota || ' ' || valor_nota || ' ' || parcela_nota || ' ' ||"
                    " id_nota_entrada, '; ' order by parcela_nota) from cpagar"),
              "Fatura do fornecedor: 001 4810 126.00 1 " + std::to_string(id) + "; Fatura do fornecedor: 002 4810 "
              "126.00 2 " + std::to_string(id));
    EXPECT_EQ(Inteiro("select id_situacao from nota_entrada where id_nota_entrada=" + std::to_string(id)), 1);
    dialogs.Clear();
    // No answer is queued here: an invoice already posted is refused before the confirmation is
    // asked.
    lista.btLancarNotaClick();
    EXPECT_EQ(dialogs.Messages(), Mensagens{"Esta nota já foi lançada!"});

    // A paid payable keeps the posting; unpaid again, the reversal takes the stock out and the payables away.
    Sql("update cpagar set id_situacao=7, valor_pago=valor, data_pagamento=localtimestamp where parcela_nota=2");
    dialogs.Clear();
    dialogs.Answer(DialogResult::Yes);
    lista.btEstornaNotaClick();
    // The payables are checked only after the yes, so the question and the refusal both appear.
    EXPECT_EQ(dialogs.Messages(),
              (Mensagens{"Confirma o estorno da nota 4810?", "Esta nota possui contas a pagar movimentada!"}));
    EXPECT_EQ(Estoque(), "11:24 | 20:3 | 2");
    Sql("update cpagar set id_situacao=4, valor_pago=0, data_pagamento=null");
    dialogs.Clear();
    dialogs.Answer(DialogResult::Yes);
    lista.btEstornaNotaClick();
    EXPECT_EQ(dialogs.Messages(), (Mensagens{"Confirma o estorno da nota 4810?", "Nota estornada com sucesso!"}));
    // The reversal adds one movement per line and keeps those of the posting, 2 + 2 = 4; the stock
    // rows stay, at zero.
    EXPECT_EQ(Estoque(), "11:0 | 20:0 | 4");
    EXPECT_EQ(Pagar(), "");
    // The costs and prices the posting wrote stay.
    EXPECT_EQ(Texto("select mat_012 || ' ' || mat_008 from materiais where mat_001=11"), "5.0000 8.00");
    dialogs.Clear();
    lista.btEstornaNotaClick();
    EXPECT_EQ(dialogs.Messages(), Mensagens{"Esta nota não foi lançada, não será possível estorno!"});
}

TEST_F(LancamentoNotaEntrada, SemContaPadraoOEstoqueELancadoEAsDuplicatasNao) {
    Sql("update empresas set id_conta_padrao_cpagar_nfe=null");
    const int id = Nota(4810);
    dialogs.Clear();
    // A company without the account gets a warning, not a failure: the result is still true and
    // the stock goes in. Called directly, the function asks no confirmation, so the warning is the
    // only message.
    EXPECT_TRUE(LancaNotaEntrada(id, kUsuario));
    EXPECT_EQ(dialogs.Messages(),
              Mensagens{"Não foi definida nas configurações a conta padrão para lançamento das contas a pagar, as "
                        "duplicatas dessa nota não foram lançadas!"});
    EXPECT_EQ(Estoque(), "11:24 | 20:3 | 2");
    EXPECT_EQ(Pagar(), "");
    // An invoice with no active line is not posted.
    const int vazia = Nota(4811);
    Sql("update nota_entrada_item set id_situacao=3 where id_nota_entrada=" + std::to_string(vazia));
    dialogs.Clear();
    // The account is still null, yet only the lack of lines is reported: that check ends the
    // posting before the account warning.
    EXPECT_FALSE(LancaNotaEntrada(vazia, kUsuario));
    EXPECT_EQ(dialogs.Messages(), Mensagens{"Esta nota não possui itens!"});
}

TEST_F(LancamentoNotaEntrada, OEstornoDeUmaNotaDeixaAsContasDeOutraDoMesmoNumero) {
    // Same supplier and number, only the series differs, so a reversal that looked for payables by
    // number would reach both invoices.
    const int primeira = Nota(4810, 1), segunda = Nota(4810, 2);
    ASSERT_TRUE(LancaNotaEntrada(primeira, kUsuario));
    ASSERT_TRUE(LancaNotaEntrada(segunda, kUsuario));
    EXPECT_EQ(Inteiro("select count(*) from cpagar"), 4);
    // The other invoice's payable paid does not hold this one's reversal.
    Sql("update cpagar set id_situacao=7, valor_pago=valor, data_pagamento=localtimestamp where id_nota_entrada=" +
        std::to_string(segunda) + " and parcela_nota=1");
    ASSERT_TRUE(EstornaNotaEntrada(primeira, kUsuario)) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select string_agg(distinct id_nota_entrada::text, ' ') || ' ' || count(*) from cpagar"),
              std::to_string(segunda) + " 2");
}

TEST_F(LancamentoNotaEntrada, UmLancamentoOuEstornoCortadoDeixaTudoComoEstava) {
    const int id = Nota(4810);
    // The invoice's own status is part of the state, so a cut that undid stock and payables but
    // left the invoice marked would show too.
    auto estado = [&] {
        return Estoque() + " / " + Pagar() + " / " +
               Texto("select id_situacao::text from nota_entrada where id_nota_entrada=" + std::to_string(id));
    };
    auto instala = [](std::function<void(int)> passo) { TImportacaoNFeEntrada::PontoTeste = std::move(passo); };
    // Points 21 and 22 cut the posting, 31 and 32 further down the reversal. Each round compares
    // with the state read just before it.
    for (int ponto : {21, 22}) {
        SCOPED_TRACE(ponto);
        const std::string antes = estado();
        ASSERT_TRUE(CortaNoPasso(ponto, instala, [&] { LancaNotaEntrada(id, kUsuario); }));
        EXPECT_EQ(estado(), antes);
    }
    // Posting the same invoice for real shows that the two cuts left nothing that blocks it, and
    // gives the reversals below something to undo.
    ASSERT_TRUE(LancaNotaEntrada(id, kUsuario));
    for (int ponto : {31, 32}) {
        SCOPED_TRACE(ponto);
        const std::string antes = estado();
        ASSERT_TRUE(CortaNoPasso(ponto, instala, [&] { EstornaNotaEntrada(id, kUsuario); }));
        EXPECT_EQ(estado(), antes);
    }
    // Two workstations reversing at once: once.
    const auto saidas = Barreira::Executa(conexao, pasta.Path(), 2, [&](int) {
        return std::string(EstornaNotaEntrada(id, kUsuario) ? "estornou" : "recusou");
    });
    EXPECT_EQ(std::count(saidas.begin(), saidas.end(), "estornou"), 1);
    // One reversal gives 4 movements and status 0; a second one would have added two more and
    // taken the stock below zero. The gap between the slashes is the empty list of payables.
    EXPECT_EQ(estado(), "11:0 | 20:0 | 4 /  / 0");
}

}  // namespace
}  // namespace vantre::test
