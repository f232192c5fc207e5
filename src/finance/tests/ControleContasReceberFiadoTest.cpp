// The credit-sale receivables at the checkout: opened by a holder of the right, the customers with
// receivables of credit sales and their filters, ticking and receiving, the reprints, the pending
// ticket on the cash printer; and every receivables report to PDF.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReceberTeste.h"
#include "finance/uContasReceberFiadoPagamento.h"
#include "finance/uControleContasReceber.h"
#include "finance/uControleContasReceberFiado.h"
#include "sales/TelasSales.h"
#include "sales/uPDV.h"
#include "support/CupsTestServer.h"
#include "support/TelasGravadas.h"
#include "ui/Edits.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

// Creates credit sales through the real closing code, opens the control screen under a
// supervisor's identification and works its buttons, with dialogs answered by handlers registered
// beforehand. The lists hold what the last search read, so data changed by SQL needs another
// btPesquisarClick. Tela and Marca are public because the report table's lambdas reach them
// through a reference to this class.
class ControleContasReceberFiado : public ReceberTeste {
protected:
    void SetUp() override {
        ReceberTeste::SetUp();
        // User 2 is GERENTE, whose identification opens the screen; the right is given after the
        // base setup.
        Sql("update usuarios set b_acesso_cpagar_creceber = true where usu_001 = 2");
    }
public:
    // The screen opened by GERENTE, on the due dates of this year and the next.
    std::unique_ptr<TfrmControleContasReceberFiado> Tela() {
        // The credentials are queued before the constructor, which asks for them and throws EAbort
        // when the identification is cancelled. The end date is then moved to 2027, because the
        // tests' instalments run past the current year.
        Supervisor("gerente", "g2");
        auto t = std::make_unique<TfrmControleContasReceberFiado>(nullptr);
        t->dtFim->SetDate(EncodeDate(2027, 12, 31));
        return t;
    }

protected:
    // A counter sale of `total` closed on credit for MARIA in the instalments given (due date
    // "yyyy-mm-dd", value); its id.
    int VendaFiado(double total, const std::vector<std::pair<std::string, double>>& parcelas, int produto = kXBurguer) {
        // The instalments have to add up to the total, as the whole of it is paid on credit below.
        const int venda = NovaVenda({{produto, 1, total}});
        TelaEncerramentoTeste t;
        PreparaTela(t, venda);
        // No coupon at closing, so the cash printer's file does not receive this sale's text
        // before a test asks for a reprint.
        t.d.imprimir_cupom = false;
        t.d.cli_001 = kMaria;
        t.responde_fiado = true;
        int n = 0;
        // Documents are numbered per sale from 1, so sale 5 gets "5-1" and "5-2", the keys the
        // tests search by. The date is turned round for StrToDateTime: "2026-12-20" becomes
        // "20/12/2026".
        for (const auto& [vencimento, valor] : parcelas)
            t.fiado.parcelas.push_back({std::to_string(venda) + "-" + std::to_string(++n),
                                        StrToDateTime(vencimento.substr(8, 2) + "/" + vencimento.substr(5, 2) + "/" +
                                                      vencimento.substr(0, 4)),
                                        valor, false});
        Paga(t, {{kFiado, total}});
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns an int.
        EXPECT_TRUE(TEncerraVenda(t).Executa()) << dialogs.LastMessage();
        // The closing dates its receivables by the server's own clock.
        Sql("update creceber set data = '2026-12-15 19:30' where id_venda = " + std::to_string(venda));
        return venda;
    }
public:
    static void Marca(TfrmControleContasReceberFiado& t, const std::string& documento) {
        // The document has to be in the list of the last search, since the row ticked is the one
        // the cursor stands on after Locate.
        t.qrCReceberFiado.Locate("documento", documento);
        t.MarcaConta(t.qrCReceberFiado.RecNo(), true);
    }
};

TEST_F(ControleContasReceberFiado, OpenedByAHolderOfTheRightListsTheYearsCreditSales) {
    EXPECT_THROW(TfrmControleContasReceberFiado(nullptr), EAbort);  // the identification cancelled
    const int v1 = VendaFiado(80, {{"2026-12-20", 50}, {"2027-01-01", 30}});
    auto t = Tela();
    EXPECT_EQ(t->id_usuario_contas_pagar, 2);
    // Narrows the range Tela had widened, so that the instalment due on 1 January 2027 tests the
    // end of the period.
    t->dtFim->SetDate(EncodeDate(2026, 12, 31));
    t->btPesquisarClick();
    ASSERT_EQ(t->qrClientesFiado.RecordCount(), 1);
    EXPECT_EQ(t->qrClientesFiado.FieldByName("situacao_desc").AsString(), "Em débito");
    // 1 January of next year is within the year's filter (its end day is included whole).
    ASSERT_EQ(t->qrCReceberFiado.RecordCount(), 2);
    t->qrCReceberFiado.Last();
    EXPECT_EQ(t->qrCReceberFiado.FieldByName("documento").AsString(), std::to_string(v1) + "-2");
    EXPECT_EQ(t->qrCReceberFiado.FieldByName("tipo_venda").AsString(), "Balcão");
    // The name filter takes the typed text as a value.
    t->edNome->setText("silva' or 'x'='x");
    t->btPesquisarClick();
    EXPECT_EQ(t->qrClientesFiado.RecordCount(), 0);
    // Part of the name in lower case is enough to find MARIA DA SILVA.
    t->edNome->setText("da silv");
    t->btPesquisarClick();
    EXPECT_EQ(t->qrClientesFiado.RecordCount(), 1);

    // Ticking 50.00 and 30.00 with 10.00 of it paid: 70.00 open.
    Sql("update creceber set valor_pago = 10, id_situacao = 13 where documento = '" + std::to_string(v1) + "-2'");
    // The same 10.00 goes into the instalments, the customer's balance and the movements, so that
    // the books agree as they would after a real partial receipt.
    Sql("insert into creceber_parcela (id_creceber, id_empresa, parcela, valor, valor_pago, id_situacao)"
        " select id_creceber, 1, 1, 10, 10, 4 from creceber where documento = '" + std::to_string(v1) + "-2';"
        "update clientes set saldo_atual = saldo_atual + 10 where cli_001 = 2;"
        "insert into movimentocontacliente (id_empresa, id_cliente, valor, tipo_movimento, data, tipo)"
        " values (1, 2, 10, 'E', localtimestamp, 'C')");
    t->btPesquisarClick();
    Marca(*t, std::to_string(v1) + "-1");
    Marca(*t, std::to_string(v1) + "-2");
    // The open amounts are added up, not the face values: 50.00 + (30.00 - 10.00).
    EXPECT_EQ(t->lbTotalSelecionado->text().toStdString(), "Total selecionado: R$ 70,00");
    t->btNenhumaClick();
    EXPECT_EQ(t->lbTotalSelecionado->text().toStdString(), "Total selecionado: R$ 0,00");
    t->btTodasClick();  // the open ones only: not the partly paid
    EXPECT_EQ(t->RegistrosSelecionados().size(), 1u);

    // Received through the payment screen with the authorising user, the lists read again.
    dialogs.OnModal("TfrmContasReceberFiadoPagamento", [](ModalScreen& s) {
        auto& p = TelaDe<TfrmContasReceberFiadoPagamento>(s);
        p.edValorPagamentoCaixa->SetValue(50);
        p.edValorPagamentoCaixaExit();
        return p.btConfirmaClick() ? 1 : 2;
    });
    t->btPagamentoClick();
    // User 2 is the one who identified himself when the screen was opened, and the settlement
    // records him as the receiver.
    EXPECT_EQ(Texto("select id_situacao || ' ' || id_usuario_pagamento from creceber where documento = '" +
                    std::to_string(v1) + "-1'"),
              "7 2");
    t->qrCReceberFiado.Locate("documento", std::to_string(v1) + "-1");
    EXPECT_EQ(t->qrCReceberFiado.FieldByName("situacao_desc").AsString(), "PAGO");
    // A paid one ticked refuses the receipt, pending ones beside it or not.
    t->show();
    Marca(*t, std::to_string(v1) + "-1");
    Marca(*t, std::to_string(v1) + "-2");
    dialogs.Clear();
    t->btPagamentoClick();
    EXPECT_EQ(dialogs.LastMessage(), "Não é possivel efetuar o recebimento pois uma conta já paga foi selecionada!");
    // The refusal is the only dialog, so the payment screen did not open after it.
    EXPECT_EQ(dialogs.Shown().size(), 1u);

    const QString artefatos = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/finance";
    QDir().mkpath(artefatos);
    EXPECT_TRUE(t->grab().toImage().save(artefatos + "/controle_fiado.png", "PNG"));
}

TEST_F(ControleContasReceberFiado, TheCheckoutsF10OpensIt) {
    RegistraTelasSales();
    Sql("update usuarios set b_acesso_venda_pdv = true where usu_001 = 1");
    GravaLogicoXML("CKOCULTAR_MENU_FISCAL", true, ArquivoConfiguracao());
    // Stays 0 if the screen never opens, so the final check covers both the opening and the
    // authorising user.
    int autorizou = 0;
    dialogs.OnModal("TfrmControleContasReceberFiado", [&autorizou](ModalScreen& s) {
        autorizou = TelaDe<TfrmControleContasReceberFiado>(s).id_usuario_contas_pagar;
        return 2;
    });
    // Queued before the key is pressed, as the identification is asked for while the screen is
    // being created.
    Supervisor("gerente", "g2");
    TfrmPDV pdv(nullptr);
    ASSERT_TRUE(ShowActive(pdv));
    QTest::keyClick(pdv.edCodProduto, Qt::Key_F10);
    EXPECT_EQ(autorizou, 2) << dialogs.LastMessage();
}

TEST_F(ControleContasReceberFiado, ReprintsAndThePendingTicket) {
    RegistraTelasSales();
    TelasGravadas previas;
    const int v1 = VendaFiado(60, {{"2027-01-10", 30}, {"2027-02-10", 30}});
    const int v2 = VendaFiado(12, {{"2027-01-15", 12}}, kRefri);
    auto t = Tela();
    t->btPesquisarClick();
    // The coupon of a pending receivable's sale, again, on the cash printer.
    std::filesystem::remove(pasta.File("caixa.prn"));
    Marca(*t, std::to_string(v1) + "-1");
    t->btReimprimircupomClick();
    EXPECT_NE(SaidaImpressora().find("X-BURGUER"), std::string::npos);
    // One at a time.
    Marca(*t, std::to_string(v1) + "-2");
    t->btReimprimircupomClick();
    EXPECT_EQ(dialogs.LastMessage(),
              "SÓ É PERMITIDO IMPRIMIR UM CUPOM DE CADA VEZ, POR FAVOR SELECIONE UMA PARCELA DE CADA VEZ!");
    // A sale with a fiscal document: nothing.
    t->btNenhumaClick();
    Sql("update venda set tipofiscal = 'NFCE' where ven_001 = " + std::to_string(v2));
    Marca(*t, std::to_string(v2) + "-1");
    // Messages and printer file are emptied first, so that finding both empty afterwards shows the
    // button did nothing at all.
    dialogs.Clear();
    std::filesystem::remove(pasta.File("caixa.prn"));
    t->btReimprimircupomClick();
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_TRUE(SaidaImpressora().empty());
    // Back to an ordinary sale before the pending ticket is printed.
    Sql("update venda set tipofiscal = null where ven_001 = " + std::to_string(v2));

    // The pending instalments of each sale, then that sale's products; the open total.
    t->btNenhumaClick();
    t->btPendentesClick();
    EXPECT_EQ(t->UltimoTicket(), GoldenReceber("pagamentos_pendentes.txt", t->UltimoTicket()));
    EXPECT_NE(SaidaImpressora().find("PAGAMENTOS PENDENTES"), std::string::npos);
    // Mode 0 is not ESC/POS, and the ticket is refused with a message.
    GravaNumeroXML("CXMODOIMPCAIXA", 0, ArquivoConfiguracao());
    t->btPendentesClick();
    EXPECT_EQ(dialogs.LastMessage(), "Configure a impressora do CAIXA para ESC/POS!");
}

TEST_F(ControleContasReceberFiado, EveryReportToPDFWithItsTitleAndTotals) {
    TelasGravadas previas;
    ProjetoAtual().sInfoDevSistema1 = "Vantre Sistemas";
    // With the cash printer off ESC/POS, the receipts come out as previews, which previas collects
    // and can turn into a PDF.
    GravaNumeroXML("CXMODOIMPCAIXA", 0, ArquivoConfiguracao());
    const int v1 = VendaFiado(60, {{"2027-01-10", 30}, {"2027-02-10", 30}});
    VendaFiado(12, {{"2027-01-15", 12}}, kRefri);
    struct Caso {
        const char* nome;
        std::function<void(ControleContasReceberFiado&)> gera;
        std::vector<std::string> textos;
    };
    // The cases run in this order on the same two sales, 60.00 + 12.00 = 72.00, and build on each
    // other. The first receives 30.00, which the second needs for its receipt and the later ones
    // for their figures: a balance of -42,00, and 72,00, 30,00 and 42,00 in the control report.
    // Moving a case changes what others find.
    const std::vector<Caso> casos = {
        {"the settlement's receipt",
         [v1](ControleContasReceberFiado& f) {
             int id = 0;
             BuscaValorInteiro(id, "select id_creceber from creceber where documento = :d",
                               {std::to_string(v1) + "-1"}, "", false);
             TfrmContasReceberFiadoPagamento p(nullptr, 1, {id});
             // 50.00 for an instalment of 30.00 not yet due, hence no interest and 20.00 of change
             // on the receipt.
             p.edValorPagamentoCaixa->SetValue(50);
             p.edValorPagamentoCaixaExit();
             EXPECT_TRUE(p.btConfirmaClick()) << f.Dialogos().LastMessage();
         },
         {"*** RECIBO DE PAGAMENTO ***", "LANCHONETE TESTE", "Data do pagamento: 15/12/2026 19:30", "R$ 30,00",
          "DINHEIRO R$ 50,00", "TROCO: R$ 20,00", "Cliente: MARIA DA SILVA", "Vantre Sistemas"}},
        {"a paid receivable's receipt",
         [v1](ControleContasReceberFiado& f) {
             auto t = f.Tela();
             t->btPesquisarClick();
             // This instalment was paid in the case before, so the reprint button gives its
             // payment receipt and not the sale's coupon.
             Marca(*t, std::to_string(v1) + "-1");
             t->btReimprimircupomClick();
         },
         {"*** RECIBO DE PAGAMENTO ***", "Dt. Venc", "10/01/2027", "R$ 30,00", "Cliente: MARIA DA SILVA"}},
        {"the payments",
         [](ControleContasReceberFiado& f) {
             auto t = f.Tela();
             t->btPesquisarClick();
             t->btRelatorioClick();
         },
         {"RELATÓRIO DE CONTAS A RECEBER - PAGAMENTOS", "MARIA DA SILVA", "Limite de crédito:", "300,00", "Saldo:",
          "-42,00", "Parcela: 1", "Página 1 / 1"}},
        {"the period grouped",
         [](ControleContasReceberFiado& f) {
             auto t = f.Tela();
             t->btPesquisarClick();
             t->dtInicio->SetDate(EncodeDate(2026, 12, 1));
             // The report asks a question and the answer has to be waiting: Yes gives the grouped
             // version, No in the next case the list by sale.
             f.Dialogos().Answer(DialogResult::Yes);
             t->RelContaClick();
         },
         {"Relatorio Agrupado por periodo", "REFRIGERANTE LATA", "X-BURGUER", "Total da Nota: R$ 72,00"}},
        {"the period by sale",
         [](ControleContasReceberFiado& f) {
             auto t = f.Tela();
             t->btPesquisarClick();
             f.Dialogos().Answer(DialogResult::No);
             t->RelContaClick();
         },
         {"Relatório de vendas período", "DATA", "UNITARIO", "X-BURGUER", "Total do Mês: 72,00"}},
        {"the receivables control",
         [](ControleContasReceberFiado&) {
             TfrmControleContasReceber t(nullptr);
             t.rbTodasDatas->setChecked(true);
             // Index 4 is the filter for all situations, printed in the heading as "Situação:
             // Todas". Without it and all dates, the totals could leave out the paid instalment.
             t.cbFiltroSituacao->setCurrentIndex(4);
             t.btPesquisarClick();
             t.btRelatorioClick();
         },
         {"RELATÓRIO - CONTAS À RECEBER", "LANCHONETE TESTE", "Situação: Todas | Período de Vencimento: TODOS",
          "VALOR>>> 72,00", "VALOR RECEBIDO>>> 30,00", "SALDO RESTANTE>>> 42,00", "Pág.1"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const size_t antes = previas.Previas.size();
        c.gera(*this);
        // Exactly one new preview per case, and its index is the count from before. This is
        // asserted because reading the PDF needs that preview to exist.
        ASSERT_EQ(previas.Previas.size(), antes + 1) << dialogs.LastMessage();
        const std::string texto = PdfText(previas.PDF(antes, pasta.File("relatorio.pdf")));
        // The texts are looked for one by one anywhere in the PDF, so their order and layout are
        // not checked.
        for (const std::string& esperado : c.textos) EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    }
}

}  // namespace
}  // namespace vantre::test
