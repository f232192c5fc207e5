// The pre-close dialog and the pre-bill of a table or tab: the sale found by its number, the
// service charge waived, at least one person; the pre-bill's lines (merged, fraction groups,
// options), service, cover, valid advance payments, what is still to pay and the amount per
// person, on the cash receipt printer (goldens) and as a report on the cash queue (pdftotext);
// the question before a reprint, and the mobile clients' pre-bills printed by the production tick.

#include <gtest/gtest.h>

#include <QTimer>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "MesaTeste.h"
#include "base/Exception.h"
#include "service/mesa/AcoesMesa.h"
#include "service/mesa/uControleMesaRelatorios.h"
#include "service/mesa/uFechamentoMesaComanda.h"
#include "shell/forms/Telas.h"
#include "shell/printing/ImpressaoProducao.h"
#include "shell/venda/BloqueioVenda.h"
#include "support/CupsTestServer.h"
#include "support/Golden.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

// Checks the pre-close dialog and the pre-bill over stored sales: helpers put a sale with its
// options, fractions and advances in the tables, the dialog or the printing reads them, and the
// outcome is compared in the database, in the printer file or in the print queue's output. SetUp
// fixes the server clock and writes charges and messages to the configuration file, so printed
// times and sums are repeatable. MesaCompleta builds the full bill shared by the golden and the
// report tests, inserting the lines first because its later updates find them by number.
class PreContaMesa : public MesaTeste {
protected:
    void SetUp() override {
        MesaTeste::SetUp();
        // Printed as the closing time; with the real clock the goldens would differ from run to
        // run.
        DefineFonteDataHoraServidor([] { return EncodeDateTime(2026, 12, 15, 22, 40, 0); });
        Sql("insert into opcional (id_opcional, id_empresa, descricao, valor, tipo) values"
            " (1, 1, 'BACON', 3.00, 3), (2, 1, 'BORDA RECHEADA', 4.00, 2)");
        const std::string cfg = ArquivoConfiguracao();
        // Ten percent for tables: the 110.00 of MesaCompleta gives 11.00 of service.
        GravaNumeroXML("EDTXMESA", 10, cfg);
        GravaNumeroXML("EDTXCOMANDA", 8, cfg);
        GravaTextoXML("EDMENSAGEMTXSERVICO", "TAXA DE SERVICO OPCIONAL", cfg);
        GravaTextoXML("EDMENSAGEMTXSERVICOCOMANDA", "OBRIGADO PELA VISITA", cfg);
        GravaTextoXML("EDMENSAGEMCOUVERTMESA", "Couvert artistico", cfg);
        GravaLogicoXML("CKCOUVERTMESA", true, cfg);
        GravaNumeroXML("EDVALORCOUVERTMASC", 10, cfg);
        GravaNumeroXML("EDVALORCOUVERTFEM", 8, cfg);
    }
    void TearDown() override {
        // Clears the mobile pre-bill hook before the base fixture is torn down, so that it does
        // not outlive the test.
        DefinePrefechamentoMobile(nullptr);
        MesaTeste::TearDown();
    }
    // This member hides the function of the same name in the namespace, so the call inside has to
    // be qualified with test. The goldens are kept in a folder next to this source.
    static std::string Golden(const std::string& nome, const std::string& atual) {
        return test::Golden(std::filesystem::path(__FILE__).parent_path() / "golden", nome, atual);
    }
    void Abertura(int venda) {
        Sql("update venda set dat_001_1 = '2026-12-15 20:05:00' where ven_001 = " + std::to_string(venda));
    }
    // Adds the option row and leaves the line's price alone; a caller that wants the option
    // charged updates the line too, as MesaCompleta does for the bacon.
    void Opcional(int venda, int item, int opcional) {
        ExecutaSQLParametros("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional, qtde)"
                             " values (:v, 1, :i, :o, 1)",
                             VariantArray{venda, item, opcional});
    }
    // Situation 4 is a valid advance, taken off what is still to pay; the receipt test passes 2
    // for one that must not count.
    void Antecipado(int venda, int forma, double valor, int situacao = 4) {
        ExecutaSQLParametros("insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao)"
                             " values (:v, 1, :f, :valor, :s)",
                             VariantArray{venda, forma, valor, situacao});
    }
    // Lines `de` to `ate` of the sale become one fraction group.
    void Fraciona(int venda, int grupo, int de, int ate) {
        // Both ends are included: 6 to 7 in MesaCompleta joins the two pizza halves.
        Sql("update vendaitem set item_fracionado = " + std::to_string(grupo) + " where ven_001 = " +
            std::to_string(venda) + " and ite_001 between " + std::to_string(de) + " and " + std::to_string(ate));
    }
    // Table 4 with two equal burgers, a burger with bacon, a soda, a cancelled line, a half-and-half
    // pizza with a filled crust, two men and one woman at the cover; `pessoas` persons.
    int MesaCompleta(const char* pessoas) {
        // Lines are numbered from 1 in the order given, and the updates below address them by that
        // number. The active ones sum to 20 + 20 + 23 + 12 + 20 + 15 = 110.00: the bacon raises
        // the third burger to 23.00, the cancelled juice is left out, and the halves count 0.5 x
        // 40 and 0.5 x 30.
        const int v = Conta("M", 4, 8,
                            {{kXBurguer, 1, 20.00}, {kXBurguer, 1, 20.00}, {kXBurguer, 1, 20.00}, {kRefri, 2, 6.00},
                             {kSuco, 1, 8.50}, {kPizza, 0.5, 40.00}, {kPizza, 0.5, 30.00}});
        Opcional(v, 3, 1);
        Sql("update vendaitem set acrescimo = 3, ite_005 = 23 where ite_001 = 3 and ven_001 = " + std::to_string(v));
        Sql("update vendaitem set sit_001 = 2 where ite_001 = 5 and ven_001 = " + std::to_string(v));
        Fraciona(v, 1, 6, 7);
        Sql("update vendaitem set tamanho = 'M', b_venda_tamanho = true where ite_001 in (6, 7) and ven_001 = " +
            std::to_string(v));
        Opcional(v, 6, 2);
        Opcional(v, 7, 2);
        // The number of persons goes into the statement as SQL text, which lets a caller pass null
        // as well as a figure.
        Sql("update venda set nro_couvert_m = 2, nro_couvert_f = 1, nro_pessoas = " + std::string(pessoas) +
            ", ven_027 = 'ANIVERSARIO' where ven_001 = " + std::to_string(v));
        Abertura(v);
        return v;
    }
};

TEST_F(PreContaMesa, ThePreCloseFindsTheOpenSaleOfItsKindOnly) {
    const int mesa = Conta("M", 3, 8, {{kXBurguer, 1, 20.00}});
    const int comanda = Conta("C", 7, 21, {{kRefri, 1, 6.00}});
    // State 1 is closed, so table 5 must be refused just like table 9, which does not exist.
    // Numbers 7 and 3 are also asked for under the other kind, to show that a number alone does
    // not find a sale.
    Conta("M", 5, 1, {{kRefri, 1, 6.00}});
    struct Caso {
        const char* tipo;
        int numero;
        int venda;  // 0: refused
    } casos[] = {{"M", 3, mesa}, {"C", 7, comanda}, {"M", 7, 0}, {"C", 3, 0}, {"M", 5, 0}, {"M", 9, 0}};
    for (const Caso& c : casos) {
        dialogs.Clear();
        if (c.venda == 0) {
            // A refusal shows its message and then throws EAbort while the screen is being
            // created, so the caller gets no dialog.
            EXPECT_THROW(CriaTela("TfrmFechamentoMesaComanda", nullptr, {std::string(c.tipo), c.numero}), EAbort)
                << c.tipo << c.numero;
            EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Mesa/Venda não encontrada!"});
            continue;
        }
        auto t = CriaTela("TfrmFechamentoMesaComanda", nullptr, {std::string(c.tipo), c.numero});
        auto& f = dynamic_cast<TfrmFechamentoMesaComanda&>(*t);
        EXPECT_EQ(f.qrVenda.FieldByName("id_venda").AsInteger(), c.venda);
        EXPECT_TRUE(f.btConfirmaClick());
        // A screen created by name hands back its sale as a Qt property, so it can be read without
        // knowing the dialog's class.
        EXPECT_EQ(t->property("venda_retorno").toInt(), c.venda);
        EXPECT_TRUE(dialogs.Messages().empty());
    }
}

TEST_F(PreContaMesa, ConfirmWaivesTheServiceChargeAndStoresOnePerson) {
    const int v = Conta("M", 2, 8, {{kXBurguer, 1, 20.00}});
    Sql("update venda set nro_pessoas = 0, nro_couvert_m = 2 where ven_001 = " + std::to_string(v));
    TfrmFechamentoMesaComanda f(nullptr, 2, "M");
    EXPECT_FALSE(f.ckNaoCobrarTxServico->isChecked());
    EXPECT_EQ(f.edCouvertMasculino->value(), 2);
    // The counts are shown only, and the dialog says where they are changed.
    for (QSpinBox* s : {f.edPessoas, f.edCouvertMasculino, f.edCouvertFeminino}) {
        EXPECT_TRUE(s->isReadOnly());
        QTest::keyClicks(s, "7");
        EXPECT_NE(s->value(), 7);
    }
    EXPECT_NE(f.lbComoAlterar->text().toStdString().find("Adicionar Clientes ao Pedido"), std::string::npos);
    f.ckNaoCobrarTxServico->setChecked(true);
    ASSERT_TRUE(f.btConfirmaClick());
    EXPECT_EQ(f.venda_retorno, v);
    // The 0 persons are stored as 1, while the 2 at the cover stay as they were.
    EXPECT_EQ(Venda(v, "tx_servico, nro_pessoas, nro_couvert_m"), "f|1|2");

    // A sale whose lines are all cancelled, closed or gifts: refused, but its flag is written.
    const int sem = Conta("C", 4, 8, {{kRefri, 1, 6.00}, {kBrinde, 1, 0.01}});
    Sql("update vendaitem set sit_001 = 2 where ite_001 = 1 and ven_001 = " + std::to_string(sem));
    TfrmFechamentoMesaComanda g(nullptr, 4, "C");
    g.ckNaoCobrarTxServico->setChecked(true);
    EXPECT_FALSE(g.btConfirmaClick());
    EXPECT_EQ(g.venda_retorno, 0);
    EXPECT_EQ(dialogs.LastMessage(), "Esta venda não possui itens!");
    // The persons stay null, read here as -1: the minimum of one is not stored for a sale that is
    // refused.
    EXPECT_EQ(Venda(sem, "tx_servico, coalesce(nro_pessoas, -1)"), "f|-1");

    // While another workstation closes the sale nothing is written and nothing returned.
    TConexao outra;
    ConectaTeste(outra);
    // The lock is taken on a second connection, which plays the other workstation, and the object
    // lives until the end of the test.
    TBloqueioVenda fechamento(outra, 1, v);
    ASSERT_TRUE(fechamento.Bloqueia());
    TfrmFechamentoMesaComanda h(nullptr, 2, "M");
    // The flag is already f from the first confirm, so the box is cleared here: a write would turn
    // it to t and the last check would notice.
    h.ckNaoCobrarTxServico->setChecked(false);
    EXPECT_FALSE(h.btConfirmaClick());
    EXPECT_EQ(h.venda_retorno, 0);
    EXPECT_EQ(dialogs.LastMessage(), kMsgVendaEmEncerramento);
    EXPECT_EQ(Venda(v, "tx_servico"), "f");
}

// One pre-bill to print: the golden to match, the paper width in characters, whether equal lines
// are merged, and the persons as SQL text.
struct CasoPreConta {
    const char* golden;
    int colunas;
    bool agrupa;
    const char* pessoas;
};

TEST_F(PreContaMesa, PreBillOnTheReceiptPrinter) {
    const CasoPreConta casos[] = {
        {"preconta_agrupada_48.txt", 48, true, "0"},  // no persons: divided by one
        {"preconta_agrupada_42.txt", 42, true, "3"},
        {"preconta_linha_a_linha_48.txt", 48, false, "null"},
    };
    for (const CasoPreConta& c : casos) {
        // Rows that refer to a sale go first and the sale last, so that table 4 can be opened anew
        // for the next case.
        Sql("delete from venda_pag_antecipado; delete from vendaitemopcional; delete from vendaitem; delete from venda");
        GravaLogicoXML("CKAGRUPARITENSIGUAISIMPRESSAOMESA", c.agrupa, ArquivoConfiguracao());
        // The width belongs to the receipt printer's own configuration file, not to the general
        // one that holds the merging option.
        GravaNumeroXML("COLUNAS", c.colunas, ArquivoConfigImpressoraPOS("CAIXA"));
        const int v = MesaCompleta(c.pessoas);
        Antecipado(v, kDinheiro, 30.00);
        Antecipado(v, kPix, 50.00, 2);  // reversed: not on the pre-bill
        // Emptied so that the text compared holds this case's pre-bill alone.
        pasta.Write("caixa.prn", "");
        TfrmControleMesaRelatorios r;
        ASSERT_TRUE(r.ImprimeVenda(v, false)) << c.golden;
        const std::string texto = TextoImpressora();
        EXPECT_EQ(texto, Golden(c.golden, texto)) << c.golden;
    }
}

TEST_F(PreContaMesa, AdvancesAboveTheBillLeaveANegativePendingAmount) {
    const int v = Conta("C", 9, 8, {{kRefri, 2, 6.00}, {kRefri, 1, 6.00}});
    Abertura(v);
    Sql("update venda set tx_servico = false where ven_001 = " + std::to_string(v));
    Antecipado(v, kDinheiro, 15.00);
    Antecipado(v, kPix, 10.00);
    TfrmControleMesaRelatorios r;
    ASSERT_TRUE(r.ImprimeVenda(v, false));
    EXPECT_DOUBLE_EQ(r.qrVendaMesaRep.FieldByName("valor_tx").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(r.qrVendaMesaRep.FieldByName("valor_antecipado").AsFloat(), 25);
    // The soda comes to 12.00 + 6.00 = 18.00 with no service; less the 15.00 + 10.00 received that
    // is -7.00, divided by one person. The amount is not cut off at zero.
    EXPECT_DOUBLE_EQ(r.qrVendaMesaRep.FieldByName("valor_pessoa").AsFloat(), -7);
    const std::string texto = TextoImpressora();
    EXPECT_EQ(texto, Golden("preconta_pendente_negativo_48.txt", texto));
}

TEST_F(PreContaMesa, PreBillAsAReportOnTheCashQueue) {
    CupsTestServer& cups = CupsTestServer::Instance();
    // With this mode and a queue name the pre-bill leaves as a document for CUPS instead of as
    // text for the receipt printer.
    GravaNumeroXML("CXMODOIMPCAIXA", 0, ArquivoConfiguracao());
    GravaTextoXML("CAMIMPCAIXA", cups.Queue(), ArquivoConfiguracao());
    GravaLogicoXML("CKAGRUPARITENSIGUAISIMPRESSAOMESA", true, ArquivoConfiguracao());
    const int v = MesaCompleta("4");
    Antecipado(v, kDinheiro, 30.00);
    // The server instance is shared, so its output may already hold other documents; the length
    // taken before printing marks where the new one starts.
    const size_t antes = cups.Output().size();
    TfrmControleMesaRelatorios r;
    ASSERT_TRUE(r.ImprimeVenda(v, false));
    // Printing goes on outside this call, so the document has to be waited for before it is cut
    // out and read.
    const std::string saida = cups.WaitDocument(antes);
    ASSERT_GT(saida.size(), antes);
    pasta.Write("preconta.pdf", saida.substr(antes));
    const std::string texto = PdfText(pasta.File("preconta.pdf"));
    // The total is 110,00 + 11,00 of service + 28,00 of cover (2 x 10 + 1 x 8) = 149,00. Less the
    // advance of 30,00 that is 119,00, and 119,00 / 4 persons = 29,75. The 91,00 equals 110,00 +
    // 11,00 - 30,00. Merging turns the two equal burgers into one line of 40,00.
    for (const char* esperado :
         {"*** CUPOM PARA SIMPLES CONFERENCIA ***", "LANCHONETE TESTE", "MESA 4", "Cliente: ANIVERSARIO",
          "Abertura: 15/12/2026 20:05", "Fechamento: 15/12/2026 22:40", "X-BURGUER", "40,00",
          "Opcional: BACON (Valor: 3.00)", "Item Fracionado", "PIZZA CALABRESA", "(MEDIA)", "1/2",
          "Opcional: BORDA RECHEADA (Valor: 4.00)", "Sub Total:", "110,00", "Taxa de Serviço (+):", "11,00",
          "Couvert artistico", "28,00", "149,00", "Qtde. de Pessoas:", "29,75", "DINHEIRO", "PAGAMENTO PENDENTE",
          "91,00", "TAXA DE SERVICO OPCIONAL"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    EXPECT_EQ(texto.find("Qtde. de itens"), std::string::npos) << texto;
}

TEST_F(PreContaMesa, AReprintIsAskedFirstAndAMobileRequestPrintsOnTheTick) {
    // State 21 means already pre-billed, which is what brings up the question.
    const int v = Conta("M", 6, 21, {{kXBurguer, 1, 20.00}});
    Abertura(v);
    TfrmControleMesaRelatorios r;
    // The answer is set before the call because the question is asked inside it.
    dialogs.Answer(DialogResult::No);
    EXPECT_FALSE(r.ImprimeVenda(v, false));
    EXPECT_EQ(dialogs.LastMessage(), "Esta venda já está fechada, gostaria de reimprimir?");
    EXPECT_EQ(SaidaImpressora(), "");
    dialogs.Answer(DialogResult::Yes);
    EXPECT_TRUE(r.ImprimeVenda(v, false));
    EXPECT_NE(TextoImpressora().find("X-BURGUER"), std::string::npos);

    // A mobile client's request: printed by the production timer's run, without a question.
    pasta.Write("caixa.prn", "");
    // Forgets the two questions above, so that the check after the tick would see a new one.
    dialogs.Clear();
    Sql("update venda set imprimir_prefechamento_mobile = true where ven_001 = " + std::to_string(v));
    GravaLogicoXML("CKIMPRIMEPEDIDOSCOZINHA", true, ArquivoConfiguracao());
    QTimer timer;
    timer.setInterval(4000);
    {
        // The inner block ends the automatic printing before the results are checked and before
        // the timer it points to is destroyed.
        TImpressaoProducaoAutomatica automatica(&timer, conexao);
        EXPECT_TRUE(ExecutaImpressaoProducao());
        // The tick may return with work still running, so the printing must be idle before the
        // printer file and the sale are read.
        ASSERT_TRUE(automatica.AguardaOciosa(10000));
    }
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_NE(TextoImpressora().find("MESA 6"), std::string::npos);
    // The request is cleared once printed, so a later tick does not find it again.
    EXPECT_EQ(Venda(v, "imprimir_prefechamento_mobile"), "f");
}

TEST_F(PreContaMesa, TheTableActionsPreBillThroughTheDialogAndMarkTheSale) {
    const int v = Conta("M", 8, 8, {{kXBurguer, 2, 20.00}});
    Abertura(v);
    TAcoesMesa acoes(nullptr);
    ASSERT_TRUE(acoes.PreFechamentoDisponivel());
    // The handler plays the user and returns 1 for a confirmed dialog; PreFechamento then prints,
    // returns the sale and moves it from state 8 to 21.
    dialogs.OnModal("TfrmFechamentoMesaComanda", [](ModalScreen& s) {
        auto& f = TelaDe<TfrmFechamentoMesaComanda>(s);
        f.ckNaoCobrarTxServico->setChecked(true);
        return f.btConfirmaClick() ? 1 : 2;
    });
    EXPECT_EQ(acoes.PreFechamento("M", 8), v);
    EXPECT_EQ(Venda(v, "sit_001, tx_servico"), "21|f");
    const std::string texto = TextoImpressora();
    EXPECT_NE(texto.find("MESA 8"), std::string::npos) << texto;
    // With the charge waived 2 x 20.00 stays 40.00; ten percent would have made it 44.00.
    EXPECT_NE(texto.find("R$ 40,00"), std::string::npos) << texto;
}

TEST_F(PreContaMesa, ThePreCloseOnTheScreenConfirmsByMouse) {
    const int v = Conta("M", 9, 8, {{kXBurguer, 1, 20.00}});
    Sql("update venda set nro_pessoas = 2, nro_couvert_m = 1, nro_couvert_f = 1 where ven_001 = " + std::to_string(v));
    TfrmFechamentoMesaComanda f(nullptr, 9, "M");
    ASSERT_TRUE(ShowActive(f));
    // Focus and selection settle in the event loop, so it has to run before they are checked.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f.edNumero);
    EXPECT_EQ(f.edNumero->selectedText().toStdString(), "9");
    EXPECT_FALSE(f.cbTipo->isEnabled());
    EXPECT_EQ(f.cbTipo->currentText().toStdString(), "Mesa");
    f.ckNaoCobrarTxServico->setChecked(true);
    SalvaTela(f, "fechamento_mesa_comanda.png");
    // A mouse click goes through the button's signal, unlike the direct btConfirmaClick calls
    // above, and so also shows that the window closes with result 1.
    QTest::mouseClick(f.btConfirma, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), 1);
    EXPECT_EQ(f.venda_retorno, v);
    EXPECT_EQ(Venda(v, "tx_servico"), "f");
}

}  // namespace
}  // namespace vantre::test
