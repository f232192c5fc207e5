// Reports, linked vouchers, non-fiscal vouchers, the Z reduction and the tables through the
// component, on the recording driver: the pieces the printer's buffer holds, the re-opening of an
// interrupted report, the voucher defaults and checks, the reversal count, a reduction the
// printer made while reporting a failure, and the tables' look-ups, labels and code pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Format.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/ComponenteECFTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::Linhas;

// The calls of the driver that start with `prefixo`.
Linhas ChamadasDe(const test::TDAZaECFGravador& d, const std::string& prefixo) {
    Linhas r;
    // Keeps the order of the calls. A shorter prefix gathers several commands: "Linha" matches
    // both the report lines and the voucher lines.
    for (const std::string& c : d.Chamadas)
        if (c.rfind(prefixo, 0) == 0) r.push_back(c);
    return r;
}

// Gives each test an active component with its recording driver. The activation's own calls are
// erased, so a test can compare the whole of Chamadas with what it caused itself. Failures, states
// and texts are scripted through the driver's fields, and the component's events and ComandoLOG
// show what happened above the driver.
class ECFRelatorios : public ::testing::Test {
protected:
    ECFRelatorios() {
        ecf.Ativar();
        d.Chamadas.clear();
    }
    // Must stay declared before the two references, which are bound to parts of it in declaration
    // order.
    test::ComponenteECFTeste t;
    test::TDAZaECFComMemo& ecf = t.ecf;
    test::TDAZaECFGravador& d = t.Driver();
};

TEST_F(ECFRelatorios, ReportAndVoucherTextInPiecesTheBufferHolds) {
    ecf.SetMaxLinhasBuffer(2);
    // Five lines with a limit of two give pieces of 2, 2 and 1. The line break stays at the end of
    // a full piece, and the last piece gets none because the text had none.
    ecf.LinhaRelatorioGerencial("L1\nL2\nL3\nL4\nL5");
    EXPECT_EQ(ChamadasDe(d, "LinhaRelatorioGerencial"),
              (Linhas{"LinhaRelatorioGerencial:L1\nL2\n", "LinhaRelatorioGerencial:L3\nL4\n", "LinhaRelatorioGerencial:L5"}));
    // The first line alone, then groups of two.
    ecf.LinhaCupomVinculado("L1\nL2\nL3\nL4\nL5");
    // Voucher pieces end their lines with CR LF, the last one included, unlike the report's pieces
    // above.
    EXPECT_EQ(ChamadasDe(d, "LinhaCupomVinculado"),
              (Linhas{"LinhaCupomVinculado:L1\r\n", "LinhaCupomVinculado:L2\r\nL3\r\n", "LinhaCupomVinculado:L4\r\nL5\r\n"}));
    // Long lines are broken at the printer's columns first.
    d.Chamadas.clear();
    // At 4 columns the ten letters become ABCD, EFGH and IJ. Those three lines are then grouped by
    // the limit of 2, hence two calls; grouping before breaking would have sent a single one.
    d.fpColunas = 4;
    ecf.LinhaRelatorioGerencial("ABCDEFGHIJ");
    EXPECT_EQ(ChamadasDe(d, "Linha"), (Linhas{"LinhaRelatorioGerencial:ABCD\nEFGH\n", "LinhaRelatorioGerencial:IJ"}));

    // Without a buffer limit each call goes whole, tags translated.
    d.Chamadas.clear();
    ecf.SetMaxLinhasBuffer(0);
    d.fpColunas = 48;
    ecf.LinhaRelatorioGerencial("<ce>TOTAL</ce>\nfim");
    ecf.LinhaCupomVinculado("</linha_dupla>");
    // Centring TOTAL in 48 columns leaves 43 blanks, 21 before and 22 after, so the odd blank goes
    // to the right. The double line fills all 48 columns, and no line end is added when there is
    // no limit.
    EXPECT_EQ(d.Chamadas, (Linhas{"LinhaRelatorioGerencial:" + std::string(21, ' ') + "TOTAL" + std::string(22, ' ') +
                                      "\nfim",
                                  "LinhaCupomVinculado:" + std::string(48, '=')}));
    // The label keeps the text as the caller gave it, with the tag still untranslated.
    EXPECT_EQ(ecf.ComandoLOG(), "LinhaCupomVinculado( </linha_dupla> )");
}

TEST_F(ECFRelatorios, AReportThePrinterClosedIsOpenedAgainOnce) {
    ecf.SetMaxLinhasBuffer(5);
    // The component has to remember this index: the re-opening below must ask for report 3 again,
    // though LinhaRelatorioGerencial is not given it.
    ecf.AbreRelatorioGerencial(3);
    d.Falhas["LinhaRelatorioGerencial"] = "Relatório fechado";
    // The state decides what follows the failed line: a free printer means that the report is no
    // longer open, so it can be opened again.
    d.Estados = {estLivre};
    int tempoNaReabertura = 0, aberturas = 0;
    // Installed after the first opening, so it sees just the re-opening. It reads the time-out
    // while that command is running and then removes the scripted failure, without which the
    // repeated line would fail too.
    d.AoChamar = [&](const std::string& c) {
        if (c.rfind("AbreRelatorioGerencial", 0) != 0) return;
        tempoNaReabertura = ecf.TimeOut();
        if (++aberturas == 1) d.Falhas.clear();
    };
    ecf.LinhaRelatorioGerencial("depois da pausa");
    EXPECT_EQ(Linhas(d.Chamadas.end() - 3, d.Chamadas.end()),
              (Linhas{"LinhaRelatorioGerencial:depois da pausa", "AbreRelatorioGerencial(3)",
                      "LinhaRelatorioGerencial:depois da pausa"}));
    // The time-out is 5 for the re-opening and must be back at 3 when the line has been printed.
    EXPECT_EQ(tempoNaReabertura, 5);
    EXPECT_EQ(ecf.TimeOut(), 3);

    // A printer that is not free again: the first message, and no second try.
    d.Falhas["LinhaRelatorioGerencial"] = "Sem papel";
    d.Estados = {estRelatorio};
    d.Chamadas.clear();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.LinhaRelatorioGerencial("x"); }), "Sem papel");
    EXPECT_EQ(d.Chamadas, (Linhas{"LinhaRelatorioGerencial:x"}));
    EXPECT_EQ(ecf.TimeOut(), 3);
}

TEST_F(ECFRelatorios, OpeningAReportAndAVoucherWithTheirEvents) {
    Linhas ev;
    ecf.OnAntesAbreRelatorioGerencial = [&](int i) { ev.push_back("Antes(" + IntToStr(i) + ")"); };
    ecf.OnErrorAbreRelatorioGerencial = [&](bool& tratado, int i) {
        ev.push_back("Erro(" + IntToStr(i) + ")");
        // Marking the error as handled stops the exception, so the call returns normally and the
        // Depois event still runs.
        tratado = true;
    };
    ecf.OnDepoisAbreRelatorioGerencial = [&](int i) { ev.push_back("Depois(" + IntToStr(i) + ")"); };
    d.Falhas["AbreRelatorioGerencial"] = "ocupada";
    ecf.AbreRelatorioGerencial(2);
    EXPECT_EQ(ev, (Linhas{"Antes(2)", "Erro(2)", "Depois(2)"}));

    ev.clear();
    ecf.OnAntesAbreCupomVinculado = [&](TDAZaECF&) { ev.push_back("AntesVinculado"); };
    ecf.OnDepoisAbreCupomVinculado = [&](TDAZaECF&) { ev.push_back("DepoisVinculado"); };
    // The payment form is given with blanks around it; the second form of the call shows in its
    // label that such codes are trimmed.
    ecf.AbreCupomVinculado("000123", " 03 ", 10.005);
    ecf.AbreCupomVinculado("000124", " 03 ", " 01 ", 5);  // no events in this form
    EXPECT_EQ(ev, (Linhas{"AntesVinculado", "DepoisVinculado"}));
    EXPECT_EQ(ChamadasDe(d, "AbreCupomVinculado"), (Linhas{"AbreCupomVinculado(000123)", "AbreCupomVinculado(000124)"}));
    EXPECT_EQ(ecf.ComandoLOG(), "AbreCupomVinculado( 000124 , 03 , 01 , 5 )");
}

TEST_F(ECFRelatorios, WithdrawalsSuppliesAndNonFiscalVouchers) {
    Linhas ev;
    // The event receives the values after the defaults are filled in and the amount is rounded, so
    // it shows what will really be printed.
    ecf.OnAntesSangria = [&](double v, const std::string& o, const std::string& c, const std::string& f) {
        ev.push_back("Sangria(" + FloatToStr(v) + ", " + o + ", " + c + ", " + f + ")");
    };
    ecf.OnAntesSuprimento = [&](double v, const std::string&, const std::string& c, const std::string& f) {
        ev.push_back("Suprimento(" + FloatToStr(v) + ", " + c + ", " + f + ")");
    };
    // 10.005 becomes 10, the note loses its trailing blanks, and the empty description and payment
    // form become SANGRIA and DINHEIRO.
    ecf.Sangria(10.005, "troca  ", "", "");
    ecf.Suprimento(50, "", "", "");
    EXPECT_EQ(ev, (Linhas{"Sangria(10, troca, SANGRIA, DINHEIRO)", "Suprimento(50, SUPRIMENTO, DINHEIRO)"}));
    // The driver base prints them through the component's voucher steps.
    EXPECT_EQ(ChamadasDe(d, "RegistraItemNaoFiscal"),
              (Linhas{"RegistraItemNaoFiscal(01, 10)", "RegistraItemNaoFiscal(02, 50)"}));
    // The note given to Sangria becomes the closing text of the voucher; Suprimento had none, so
    // its closing text is empty.
    EXPECT_EQ(ChamadasDe(d, "FechaNaoFiscal"), (Linhas{"FechaNaoFiscal(troca)", "FechaNaoFiscal()"}));

    d.Chamadas.clear();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.RegistraItemNaoFiscal(" 99 ", 1); }),
              "Comprovante não fiscal: 99 inválido");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.EfetuaPagamentoNaoFiscal("02", 1, "", true); }),
              "Forma de Pagamento: 02 \nnão permite Cupom Vinculado");
    // Both refusals come from the component's own checks against its tables, before a command goes
    // to the driver.
    EXPECT_TRUE(d.Chamadas.empty());

    // The note is kept from the subtotal until FechaNaoFiscal is called without one, and its bar
    // becomes a line break.
    ecf.SubtotalizaNaoFiscal(0, "A|B");
    ecf.FechaNaoFiscal();
    EXPECT_EQ(d.Chamadas.back(), "FechaNaoFiscal(A\nB)");
}

TEST_F(ECFRelatorios, ReversedVouchersAreCountedAndEchoed) {
    ecf.MemoLigado = true;
    // The receipt number is text in the driver; the echo below carries it as the number 321,
    // without the leading zeros.
    d.Textos["NumCupom"] = "000321";
    d.Estornados = 2;
    int depois = 0;
    // A reversal has no events of its own here: it raises those of the non-fiscal cancellation,
    // both this one and the error event below.
    ecf.OnDepoisCancelaNaoFiscal = [&](TDAZaECF&) { ++depois; };
    EXPECT_EQ(ecf.EstornaCCD(), 2);
    EXPECT_EQ(depois, 1);
    ASSERT_EQ(ecf.Ecos.size(), 1u);
    EXPECT_EQ(ecf.Ecos[0].Passo, pmEstornaCCD);
    EXPECT_EQ(ecf.Ecos[0].Numero, 2);
    EXPECT_EQ(ecf.Ecos[0].COO, 321);
    // The call had no argument, so -1 shows that its flag defaults to true.
    EXPECT_EQ(ecf.ComandoLOG(), "EstornaCCD( -1 )");

    // Handled by its error event, the reversal counts nothing.
    d.Falhas["EstornaCCD"] = "Nada a estornar";
    ecf.OnErrorCancelaNaoFiscal = [](bool& tratado) { tratado = true; };
    // The driver is still set to report 2 reversals, so the 0 comes from the handled failure.
    EXPECT_EQ(ecf.EstornaCCD(false), 0);
}

// A driver whose Z data are a fixed text.
class TDriverZ : public test::TDAZaECFGravador {
public:
    using TDAZaECFGravador::TDAZaECFGravador;
    // The fixed text makes it visible below that these data reach the RFD recorder.
    std::string DadosReducaoZ() override { return "Z de 01/03/2024"; }
};

// Success is judged by the printer's state and not just by the command's result. If the command
// fails but the printer no longer requires a Z, the reduction is echoed and passed to the RFD,
// since it did take place. The exception still reaches the caller, and OnDepoisReducaoZ does not
// run.
TEST(ECFReducaoZ, AReductionThePrinterMadeIsRecordedEvenWhenItReportsAFailure) {
    struct Caso {
        // The state before the command, followed by the state found after it.
        std::vector<TDAZaECFEstado> estados;
        bool falha;
        bool registrada, depois;
    };
    const Caso casos[] = {
        {{estRequerZ, estLivre}, false, true, true},    // reduced
        {{estRequerZ, estLivre}, true, true, false},    // reduced, then a time-out
        {{estRequerZ, estRequerZ}, true, false, false}  // refused
    };
    for (const Caso& c : casos) {
        test::ComponenteECFTeste t(ecfBematech, &CriaDriverECF<TDriverZ>);
        auto& d = t.Driver();
        test::TDAZaRFDGravador rfd;
        t.ecf.SetRFD(&rfd);
        t.ecf.MemoLigado = true;
        t.ecf.Ativar();
        rfd.Chamadas.clear();
        // Set after Ativar, so that the activation does not meet the scripted states.
        d.Estados = c.estados;
        if (c.falha) d.Falhas["ReducaoZ"] = "Impressora não responde";
        int depois = 0;
        t.ecf.OnDepoisReducaoZ = [&](TDAZaECF&) { ++depois; };
        if (c.falha)
            EXPECT_THROW(t.ecf.ReducaoZ(), EDAZaECFSemResposta);
        else
            t.ecf.ReducaoZ();
        // VerificaParametros is expected even for the refused reduction, so it comes before the
        // outcome is known.
        const Linhas esperadas = c.registrada ? Linhas{"VerificaParametros", "ReducaoZ(Z de 01/03/2024)"}
                                              : Linhas{"VerificaParametros"};
        EXPECT_EQ(rfd.Chamadas, esperadas);
        EXPECT_EQ(t.ecf.Ecos.size(), c.registrada ? 1u : 0u);
        EXPECT_EQ(depois, c.depois ? 1 : 0);
        // One command in all three cases: a failed reduction is not sent again.
        EXPECT_EQ(ChamadasDe(d, "ReducaoZ"), Linhas{"ReducaoZ"});
        // Done while rfd still exists: locals are destroyed in reverse order, so rfd goes before
        // the component that points to it.
        t.ecf.Desativar();
    }
}

TEST_F(ECFRelatorios, TablesLookUpsLabelsAndCodePages) {
    // Loaded through the component, descriptions read from the printer's code page.
    EXPECT_EQ(ecf.FormasPagamento()[1].Descricao, "CARTÃO");
    ecf.FormasPagamento();
    EXPECT_EQ(ecf.ComandoLOG(), "FormasPagamento");
    // The code is trimmed before the search. ASSERT stops the test on a null result, which the
    // next line would dereference.
    ASSERT_NE(ecf.AchaFPGIndice(" 01 "), nullptr);
    EXPECT_EQ(ecf.AchaFPGIndice(" 01 ")->Descricao, "DINHEIRO");
    // A look-up inside another operation leaves that operation's label (tables already loaded).
    ecf.Aliquotas();
    ecf.ComprovantesNaoFiscais();
    ecf.SetComandoLOG("EfetuaPagamento( 01 , 5 )");
    ecf.AchaFPGIndice("01");
    ecf.AchaCNFIndice("01");
    ecf.AchaICMSIndice("01");
    EXPECT_EQ(ecf.ComandoLOG(), "EfetuaPagamento( 01 , 5 )");
    // With the label empty, the outermost look-up writes its own, as the next checks show.
    ecf.SetComandoLOG("");
    ecf.AchaFPGDescricao("cartão", false, true, true);
    EXPECT_EQ(ecf.ComandoLOG(), "AchaFPGDescricao( cartão, 0, -1, -1 )");
    ecf.AchaCNFFormaPagamento(" 01 ");
    EXPECT_EQ(ecf.ComandoLOG(), "AchaCNFFormaPagamento( 01 )");
    std::string aliquota = "18";
    ASSERT_NE(ecf.AchaICMSAliquota(aliquota), nullptr);
    // The text is an in-out argument: it goes in as the rate, 18, and comes back as the index of
    // the row found.
    EXPECT_EQ(aliquota, "01");
    EXPECT_NE(ecf.AchaICMSAliquota(5, 'S'), nullptr);

    // Programmed in the printer's code page: the caller's text holds it afterwards.
    ecf.SetPaginaDeCodigo(1252);
    std::string descricao = "Cartão";
    EXPECT_THROW(ecf.ProgramaFormaPagamento(descricao, false, "04"), EDAZaECFCMDInvalido);  // not in this driver
    // In code page 1252 the ã is the single byte E3. The conversion happens before the driver
    // refuses the command, so the caller's text is changed even though the call raises, while the
    // label keeps the text as it was given.
    EXPECT_EQ(descricao, "Cart\xE3o");
    EXPECT_EQ(ecf.ComandoLOG(), "ProgramaFormaPagamento( Cartão , 0 , 04 )");
}

}  // namespace
}  // namespace vantre
