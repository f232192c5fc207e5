// The virtual fiscal printer through the component, with its memory on disk and kept by the
// application (QuandoLerArqINI/QuandoGravarArqINI with Tratado): the coupon's arithmetic, payments
// with change, cancellations, the day's turn and the Z, linked vouchers, the subtotal's spreading,
// the memory text and its old forms, the events and the identity settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFVirtual.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/TempFolder.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::MensagemDoErro;

// The clock is global to the process, so the destructor puts the real time back; otherwise a test
// that fixes no time would inherit this one's date.
struct RelogioFixo {
    RelogioFixo() { Clock::SetFixed(EncodeDateTime(2024, 3, 1, 10, 0, 0)); }
    ~RelogioFixo() { Clock::Reset(); }
    // Counts from the time already fixed, so calls add up; a whole day keeps the hour at 10:00 and
    // changes only the date.
    void Avanca(double dias) { Clock::SetFixed(Clock::Now() + dias); }
};

// The component on the virtual printer; the parameter: memory on disk (true) or kept here.
class Virtual : public ::testing::TestWithParam<bool> {
protected:
    Virtual() {
        // The handlers must be in place before Ativar, because the first activation already reads
        // the memory. With the parameter true none is set and the printer uses its file.
        if (!GetParam()) {
            v.SetQuandoLerArqINI([this](std::vector<std::string>& c, bool& tratado) {
                // An empty memoria means nothing was saved yet. The copy into c comes after this
                // call, so whatever the call stores in memoria is handed back in the same read.
                if (memoria.empty()) v.VirtualClass().CriarMemoriaInicial();
                c = memoria;
                tratado = true;
            });
            v.SetQuandoGravarArqINI([this](std::vector<std::string>& c, bool& tratado) {
                memoria = c;
                tratado = true;
            });
        }
        v.SetECF(&ecf);
        ecf.SetModelo(ecfECFVirtual);
        ecf.SetArredondaItemMFD(true);
    }
    // The body of a destructor runs before the members go, so the printer is deactivated while
    // memoria, the folder and the fixed clock still exist.
    ~Virtual() override { ecf.Desativar(); }

    TDAZaECFVirtualClass& d() { return v.VirtualClass(); }
    // The memory as the next activation finds it.
    void Recarrega() {
        // What a test checks after this comes from the file or from memoria, not from objects left
        // over in the running printer.
        ecf.Desativar();
        ecf.Ativar();
    }
    void Vende(double qtd, double valor, const std::string& aliquota = "FF") {
        ecf.VendeItem("1", "ITEM", aliquota, qtd, valor);
    }

    // The order of the members matters. They are destroyed in reverse: ecf before the v it points
    // to, v before the memoria its handlers write to, and the clock is released last.
    RelogioFixo relogio;
    test::TempFolder pasta;
    std::vector<std::string> memoria;
    TDAZaECFVirtual v;
    TDAZaECF ecf;
};

TEST_P(Virtual, TheFirstActivationMakesTheInitialMemory) {
    ecf.Ativar();
    const bool emDisco = GetParam();
    // The file must be missing when the application keeps the memory, which proves that setting
    // tratado replaces the disk instead of adding to it.
    EXPECT_EQ(std::filesystem::exists(pasta.File("dazaecf001.ini")), emDisco);
    std::vector<std::string> codigos;
    for (const auto& a : d().Aliquotas()) codigos.push_back(a.Indice);
    EXPECT_EQ(codigos, (std::vector<std::string>{"F1", "I1", "N1", "FS1", "IS1", "NS1"}));
    ASSERT_EQ(d().FormasPagamento().Count(), 2);
    EXPECT_EQ(d().FormasPagamento()[0].Descricao, "TROCO");
    EXPECT_EQ(d().FormasPagamento()[1].Indice, "01");
    EXPECT_EQ(d().RelatoriosGerenciais()[0].Descricao, "DIVERSOS");
    EXPECT_EQ(d().ComprovantesNaoFiscais()[1].Descricao, "SUPRIMENTO");
    // The digits come from the fixed clock, 01/03/24 10:00:00 giving 010324100000, so another
    // start time in RelogioFixo breaks this line. The blank at the end is part of the value.
    EXPECT_EQ(ecf.NumSerie(), "DAZA01NF010324100000 ");
    EXPECT_EQ(ecf.Estado(), estLivre);
}

TEST_P(Virtual, AnItemDiscountAndASurchargeWithItsCancellation) {
    ecf.Ativar();
    ecf.AbreCupom();
    // 3 x 2.50 is 7.50 and 10% of it is 0.75. The discount is kept with a minus sign in the item
    // and taken from the rate (6.75), while the grand total takes the gross 7.50.
    ecf.VendeItem("1", "CAFE", "FF", 3, 2.5, 10, "UN", "%", "D");
    EXPECT_DOUBLE_EQ(d().Cupom().Itens()[0].DescAcres, -0.75);
    EXPECT_DOUBLE_EQ(d().Aliquotas()[0].Total, 6.75);
    EXPECT_DOUBLE_EQ(ecf.TotalDescontos(), 0.75);
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 7.50);

    ecf.VendeItem("2", "BOLO", "FF", 1, 10);
    // A surcharge, unlike a discount, does enter the grand total: 7.50 + 10 + 1 = 18.50.
    // Cancelling it must take the 1 out of the grand total, the gross sale and the surcharge total
    // alike.
    ecf.DescontoAcrescimoItemAnterior(1.0, "A", "$", 0);
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 18.50);
    EXPECT_DOUBLE_EQ(ecf.VendaBruta(), 18.50);
    EXPECT_DOUBLE_EQ(ecf.TotalAcrescimos(), 1.0);
    ecf.CancelaDescontoAcrescimoItem(0);
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 17.50);
    EXPECT_DOUBLE_EQ(ecf.VendaBruta(), 17.50);
    EXPECT_DOUBLE_EQ(ecf.TotalAcrescimos(), 0);
    // The first item keeps its discount, so 6.75 + 10 = 16.75. The reload then shows that the
    // cancellation was saved and that the coupon is still open for items.
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 16.75);
    Recarrega();
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 16.75);
    EXPECT_EQ(ecf.Estado(), estVenda);
}

TEST_P(Virtual, PaymentWithChangeAndTheChangeFormRefused) {
    ecf.Ativar();
    ecf.AbreCupom();
    Vende(1, 15);
    ecf.SubtotalizaCupom();
    // Form 00 is reserved for the change the printer itself records, so it is refused as a payment
    // and the 20 below is the coupon's first one.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d().EfetuaPagamento("00", 15, "", false, 0); }),
              "Forma de Pagamento 00-TROCO não pode ser usada para Pagamentos");
    // Paying 20 for 15 writes two records, the 20 in full and 5 of change. The change goes to
    // position 0, the TROCO form, whose total grows by 5.
    ecf.EfetuaPagamento("01", 20);
    const auto& pagamentos = d().Cupom().Pagamentos();
    ASSERT_EQ(pagamentos.Count(), 2);
    EXPECT_DOUBLE_EQ(pagamentos[0].ValorPago, 20);
    EXPECT_EQ(pagamentos[1].Observacao, "TROCO");
    EXPECT_DOUBLE_EQ(pagamentos[1].ValorPago, 5);
    EXPECT_EQ(pagamentos[1].PosFPG, 0);
    EXPECT_DOUBLE_EQ(d().FormasPagamento()[0].Total, 5);
    // The total paid is what the customer handed over, 20, neither 25 with the change added nor 15
    // with it taken away.
    EXPECT_DOUBLE_EQ(ecf.TotalPago(), 20);
    ecf.FechaCupom();
    EXPECT_EQ(ecf.Estado(), estLivre);
    Recarrega();
    EXPECT_DOUBLE_EQ(ecf.TotalPago(), 20);  // the change is not counted again
}

TEST_P(Virtual, CancellationsOpenAndClosedAndTheApplicationsVeto) {
    ecf.Ativar();
    ecf.AbreCupom();
    Vende(1, 5);
    // Cancelling a coupon still open uses no new number: it stays 000001, its 5 goes to the
    // separate total of open cancellations and the rate goes back to zero.
    ecf.CancelaCupom();
    EXPECT_EQ(ecf.NumCupom(), "000001");
    EXPECT_EQ(d().NumCFC(), "000001");
    EXPECT_DOUBLE_EQ(d().TotalCancelamentosEmAberto(), 5);
    EXPECT_DOUBLE_EQ(d().Aliquotas()[0].Total, 0);

    ecf.AbreCupom();
    // 2 x 4 = 8, paid in full, so the cancellation that follows has a closed coupon with a payment
    // to take back.
    Vende(2, 4);
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento("01", 8);
    ecf.FechaCupom();
    EXPECT_EQ(ecf.NumCupom(), "000002");
    bool perguntado = false;
    v.SetQuandoCancelarCupom([&](int coo, TDAZaECFVirtualClassCupom& cupom, bool& permite) {
        // True only if the handler is given the coupon's own number, 2, together with its one
        // item; the result is checked outside, after the call has failed.
        perguntado = coo == 2 && cupom.Itens().Count() == 1;
        permite = false;
    });
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.CancelaCupom(); }), "Cancelamento não permitido pela aplicação");
    EXPECT_TRUE(perguntado);
    EXPECT_EQ(ecf.NumCupom(), "000002");
    // Without a handler nobody objects, so the same cancellation that was just vetoed now goes
    // through.
    v.SetQuandoCancelarCupom(nullptr);
    ecf.CancelaCupom();
    EXPECT_EQ(ecf.NumCupom(), "000003");  // a document of its own
    EXPECT_DOUBLE_EQ(d().TotalCancelamentos(), 8);
    EXPECT_EQ(d().NumCFC(), "000002");
    // The 8 paid is taken back from the form as well, while the grand total keeps 5 + 8 = 13.
    EXPECT_DOUBLE_EQ(d().FormasPagamento()[1].Total, 0);
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 13);  // both stay in the grand total
    // The last document is now the cancellation itself, number 000003, so a second call finds no
    // coupon to cancel.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.CancelaCupom(); }), "Último Documento não é Cupom");
}

TEST_P(Virtual, TheZOnTheSameDayBlocksAndOnANewDayFrees) {
    ecf.Ativar();
    // This Z closes the day that is still running, hence the block until midnight. The second
    // attempt below is made on the class itself, which must refuse it too.
    ecf.ReducaoZ(Now());
    EXPECT_EQ(ecf.Estado(), estBloqueada);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.AbreCupom(); }),
              "Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d().ReducaoZ(Now()); }), "Dia já foi fechado. Redução Z já emitida");
    // With the date changed the block ends, but the new day first asks for an X reading before it
    // sells.
    relogio.Avanca(1);
    EXPECT_EQ(ecf.Estado(), estRequerX);
    ecf.LeituraX();
    EXPECT_EQ(ecf.Estado(), estLivre);
    ecf.AbreCupom();
    Vende(1, 3);
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento("01", 3);
    ecf.FechaCupom();
    // The sale of 3 belongs to a day that has passed without its Z, so the printer now asks for
    // the Z and not for an X.
    relogio.Avanca(1);
    EXPECT_EQ(ecf.Estado(), estRequerZ);
    // Read before the Z, which takes a number of its own and would move the counter on.
    const std::string cooAntes = ecf.NumCupom();
    // This Z closes yesterday, not today, so the printer ends free and not blocked as after the
    // first one. The day's gross sale restarts at 0 and the grand total keeps the 3.
    ecf.ReducaoZ(Now());
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(ecf.NumCRZ(), "000002");
    EXPECT_DOUBLE_EQ(ecf.VendaBruta(), 0);
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 3);
    EXPECT_EQ(ecf.NumCOOInicial(), cooAntes);  // the day's first COO is the one before the Z's
}

TEST_P(Virtual, TwoLinkedVouchersForTheSamePayment) {
    ecf.Ativar();
    // The description is passed by reference and comes back as it was stored, trimmed and cut to
    // 20 characters, so it has to be a variable and not a literal.
    std::string cartao = "  CARTAO DE CREDITO MASTERCARD  ";
    ecf.ProgramaFormaPagamento(cartao, true);
    EXPECT_EQ(cartao, "CARTAO DE CREDITO MA");
    EXPECT_EQ(d().FormasPagamento()[2].Indice, "02");
    ecf.AbreCupom();
    Vende(1, 30);
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento("02", 30);
    ecf.FechaCupom();
    // Only a form programmed to allow vouchers can have one. The card form was created with true
    // for this, and the initial DINHEIRO was not.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d().AbreCupomVinculado("1", "01", "", 30); }),
              "Forma de Pagamento: 01-DINHEIRO não permite Vinculado");
    for (int i = 0; i < 2; ++i) {
        // On the second turn NumCupom() is already the first voucher's number, 000002, and the
        // voucher must open all the same. The coupon and two vouchers make 000003.
        ecf.AbreCupomVinculado(ecf.NumCupom(), "02", 30);
        ecf.LinhaCupomVinculado("VIA DO CLIENTE");
        ecf.FechaRelatorio();
    }
    EXPECT_EQ(ecf.NumCDC(), "000002");
    EXPECT_EQ(ecf.NumCupom(), "000003");
}

TEST_P(Virtual, ASubtotalDiscountIsSpreadOverTheRatesWithItsRemainder) {
    ecf.Ativar();
    ecf.AbreCupom();
    Vende(1, 10, "FF");
    Vende(1, 5, "II");
    // The shares are 10/15 and 5/15 of -1.00, cut to -0.66 and -0.33. Their sum is -0.99, and the
    // missing -0.01 goes to the first rate so that the parts add up to the discount.
    ecf.SubtotalizaCupom(-1.0);
    const auto& rateios = d().Cupom().Aliquotas();
    ASSERT_EQ(rateios.Count(), 2);
    EXPECT_DOUBLE_EQ(rateios[0].Rateio, -0.67);  // -0.66 and the remainder -0.01
    EXPECT_DOUBLE_EQ(rateios[1].Rateio, -0.33);
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 14.0);
    // Each rate loses its own share, 10 - 0.67 and 5 - 0.33, and the two totals add up to the
    // subtotal of 14.00.
    EXPECT_DOUBLE_EQ(d().Aliquotas()[0].Total, 9.33);
    EXPECT_DOUBLE_EQ(d().Aliquotas()[1].Total, 4.67);
    EXPECT_DOUBLE_EQ(ecf.TotalDescontos(), 1.0);
    Recarrega();
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 14.0);
}

TEST_P(Virtual, ABarInADescriptionSurvivesAReload) {
    ecf.Ativar();
    ecf.AbreCupom();
    // The bar separates the fields of a record in the memory text. Kept as typed it would shift
    // all the fields after it, so it becomes a slash and the quantity and price are read back
    // right.
    ecf.VendeItem("12|3", "SUCO | LARANJA", "FF", 2, 4.5);
    Recarrega();
    ASSERT_EQ(d().Cupom().Itens().Count(), 1);
    const auto& item = d().Cupom().Itens()[0];
    EXPECT_EQ(item.Descricao, "SUCO / LARANJA");
    EXPECT_EQ(item.Codigo, "12/3");
    EXPECT_DOUBLE_EQ(item.Qtd, 2);
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 9);
}

TEST_P(Virtual, AFailedSaveLeavesTheMemoryAsItWas) {
    ecf.Ativar();
    ecf.AbreCupom();
    Vende(1, 2);
    // On disk there was no handler, so an empty one is what must be put back; otherwise a copy of
    // the fixture's handler is kept before it is replaced.
    auto anterior = GetParam() ? TDAZaECFVirtualLerGravarINI() : d().QuandoGravarArqINI;
    v.SetQuandoGravarArqINI([](std::vector<std::string>&, bool&) { throw EDAZaECFErro("disco cheio"); });
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { Vende(1, 3); }), "disco cheio");
    // The refused item of 3 must leave no trace: the coupon, the grand total and the rate all stay
    // at the first sale of 2.
    EXPECT_EQ(d().Cupom().Itens().Count(), 1);
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 2);
    EXPECT_DOUBLE_EQ(d().Aliquotas()[0].Total, 2);
    // The fixture's destructor still deactivates the printer. With the throwing handler in place,
    // a save made there would raise an exception inside a destructor and end the program.
    v.SetQuandoGravarArqINI(anterior);
}

TEST_P(Virtual, AStateChangeTheApplicationRedirects) {
    const std::string log = pasta.File("virtual.log");
    ecf.SetArqLOG(log);
    ecf.Ativar();
    v.SetQuandoMudarEstado([](TDAZaECFEstado atual, TDAZaECFEstado& novo) {
        // The handler changes the new state through its reference and only for this one step, so
        // the earlier changes, from free to sale and to payment, pass untouched.
        if (atual == estPagamento && novo == estLivre) novo = estBloqueada;
    });
    ecf.AbreCupom();
    Vende(1, 1);
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento("01", 1);
    ecf.FechaCupom();
    EXPECT_EQ(ecf.Estado(), estBloqueada);
    // The log must show both the state the printer asked for and the one the application put in
    // its place.
    EXPECT_NE(pasta.Read("virtual.log").find("SetEstadoECFVirtual: estLivre"), std::string::npos);
    EXPECT_NE(pasta.Read("virtual.log").find("Modificado: estBloqueada"), std::string::npos);
}

// A non-fiscal voucher from its opening to its closing: the item counts in its kind, the payment
// in its form, the state follows each step and survives a reload; a supply is the same voucher in
// one call; the refusals of an item name what is wrong.
TEST_P(Virtual, ANonFiscalVoucherOpensRegistersPaysAndCloses) {
    ecf.Ativar();
    const auto& cnfs = d().ComprovantesNaoFiscais();
    ASSERT_GT(cnfs.Count(), 1);
    const std::string suprimento = cnfs[1].Indice;
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.RegistraItemNaoFiscal(suprimento, 10); }),
              "Comprovante Não Fiscal não foi aberto");
    // The numbers below are compared with this start, so the test holds whatever the counter was.
    const int coo = std::stoi(ecf.NumCupom());
    const double gt = ecf.GrandeTotal();

    ecf.AbreNaoFiscal();
    EXPECT_EQ(ecf.Estado(), estNaoFiscal);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.RegistraItemNaoFiscal(suprimento, 0); }),
              "Valor deve ser maior que Zero");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.RegistraItemNaoFiscal("99", 10); }),
              "Comprovante não fiscal: 99 inválido");  // the component's own check, before the driver
    ecf.RegistraItemNaoFiscal(suprimento, 25.5, "TROCO INICIAL");
    // cnfs is a reference to the printer's own list, so it shows the new total without being
    // fetched again.
    EXPECT_DOUBLE_EQ(cnfs[1].Total, 25.5);
    ecf.SubtotalizaNaoFiscal();
    EXPECT_EQ(ecf.Estado(), estPagamento);
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 25.5);
    ecf.EfetuaPagamentoNaoFiscal("01", 25.5);
    EXPECT_DOUBLE_EQ(ecf.TotalPago(), 25.5);
    EXPECT_DOUBLE_EQ(d().FormasPagamento()[1].Total, 25.5);
    ecf.FechaNaoFiscal("OBRIGADO");
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(std::stoi(ecf.NumCupom()), coo + 1);
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), gt);  // a voucher is no sale
    Recarrega();
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_DOUBLE_EQ(d().ComprovantesNaoFiscais()[1].Total, 25.5);
    EXPECT_DOUBLE_EQ(d().FormasPagamento()[1].Total, 25.5);

    // One call opens, registers, pays and closes: one more number is used and the kind goes from
    // 25.5 to 30.
    ecf.Suprimento(4.5, "REFORCO");
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(std::stoi(ecf.NumCupom()), coo + 2);
    EXPECT_DOUBLE_EQ(d().ComprovantesNaoFiscais()[1].Total, 30);
    // The kind is looked up by its description. When none matches the call must fail without
    // leaving a voucher open, which the free state confirms.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.Suprimento(1, "", "TROCO DO DIA"); }),
              "Não existe nenhum Comprovante Não Fiscal cadastrado como: \"TROCO DO DIA\" ");
    EXPECT_EQ(ecf.Estado(), estLivre);
}

// Each TEST_P above runs twice, once for each way of keeping the memory, and must give the same
// results in both.
INSTANTIATE_TEST_SUITE_P(Memoria, Virtual, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "EmDisco" : "NaAplicacao"; });

// ---- without the component ----

TEST(VirtualMemoria, AnOldFileWithThreeTotalizersIsRebuiltAtActivation) {
    RelogioFixo relogio;
    test::TempFolder pasta;
    // The movement day in the text is the date of the fixed clock, so the file belongs to the
    // current day. Numbers in it use a decimal comma.
    pasta.Write("dazaecf001.ini",
                "[Variaveis]\nEstado=2\nNumCupom=7\nDiaMovimento=01/03/2024\n"
                "[Formas_Pagamento]\n00=01|DINHEIRO|0|12,5|30/12/1899 00:00:00||\n"
                "[Aliquotas]\n00=1|F1|0|T|1,5|\n01=2|I1|0|T|2|\n02=3|N1|0|T|3|\n03=4|04|18|T|10|\n04=5|05|5|S|0|\n");
    TDAZaECFVirtual v;
    TDAZaECF ecf;
    v.SetECF(&ecf);
    ecf.SetModelo(ecfECFVirtual);
    ecf.Ativar();
    TDAZaECFVirtualClass& d = v.VirtualClass();
    std::vector<std::string> codigos;
    for (const auto& a : d.Aliquotas()) codigos.push_back(a.Indice + "=" + FloatToStr(a.Total));
    // The three missing totalizers go in at positions 4 to 6, so the old rates 04 and 05 become 07
    // and 08, with their amounts and types carried along.
    EXPECT_EQ(codigos, (std::vector<std::string>{"F1=1,5", "I1=2", "N1=3", "FS1=0", "IS1=0", "NS1=0", "07=10", "08=0"}));
    EXPECT_EQ(d.Aliquotas()[7].Tipo(), 'S');
    ASSERT_EQ(d.FormasPagamento().Count(), 2);
    // The old file had only DINHEIRO, at position 0. TROCO is put before it, and DINHEIRO moves to
    // position 1 with its 12.5.
    EXPECT_EQ(d.FormasPagamento()[0].Descricao, "TROCO");
    EXPECT_DOUBLE_EQ(d.FormasPagamento()[1].Total, 12.5);
    EXPECT_EQ(ecf.NumCupom(), "000007");
    // Opened apart from the printer, to prove the rebuilt layout was written to disk. Keys count
    // from zero, so key 06 holds sequence 7.
    TMemIniFile ini(pasta.File("dazaecf001.ini"));
    EXPECT_EQ(ini.ReadString("Aliquotas", "06", ""), "7|07|18|T|10|");
}

TEST(VirtualMemoria, AFileThatCannotBeReadIsAnErrorNamingIt) {
    test::TempFolder pasta;
    // A folder with the file's name exists but cannot be read as a file, which gives the read
    // error on any platform.
    std::filesystem::create_directory(pasta.File("dazaecf001.ini"));
    TDAZaECFVirtual v;
    TDAZaECF ecf;
    v.SetECF(&ecf);
    ecf.SetModelo(ecfECFVirtual);
    const std::string erro = MensagemDoErro<EDAZaECFErro>([&] { ecf.Ativar(); });
    EXPECT_NE(erro.find(pasta.File("dazaecf001.ini")), std::string::npos) << erro;
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_TRUE(std::filesystem::is_directory(pasta.File("dazaecf001.ini")));
}

// A state no state is (a damaged or hand-edited file) is refused naming the file, which stays as it was.
TEST(VirtualMemoria, AStateOutOfItsRangeIsADamagedFileLeftAsItIs) {
    for (const char* estado : {"10", "-1", "2147483647"}) {
        // Folder and printer are new for each value, so one refusal cannot influence the next.
        test::TempFolder pasta;
        const std::string texto = std::string("[Variaveis]\nEstado=") + estado + "\nNumCupom=7\n";
        pasta.Write("dazaecf001.ini", texto);
        TDAZaECFVirtual v;
        TDAZaECF ecf;
        v.SetECF(&ecf);
        ecf.SetModelo(ecfECFVirtual);
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.Ativar(); }),
                  "Arquivo de memória danificado: " + pasta.File("dazaecf001.ini") + "\r\nEstado inválido: " + estado);
        EXPECT_FALSE(ecf.Ativo());
        // Equal to the text written above: a refused file is not replaced by an initial memory,
        // and its data can still be recovered by hand.
        EXPECT_EQ(pasta.Read("dazaecf001.ini"), texto);
    }
}

TEST(VirtualMemoria, TheEcfNumberAndTheResetCounterStayWithin1And999) {
    test::TempFolder pasta;
    TDAZaECFVirtual v;
    const struct {
        int dado, numero;
        const char* arquivo;
    } casos[] = {{0, 1, "dazaecf001.ini"}, {5000, 999, "dazaecf999.ini"}, {-3, 1, "dazaecf001.ini"}, {42, 42, "dazaecf042.ini"}};
    // Values outside the range are brought to the nearest limit, 0 and -3 to 1 and 5000 to 999.
    // The file name follows the number with three digits, so 42 uses dazaecf042.ini.
    for (const auto& c : casos) {
        v.SetNumECF(c.dado);
        v.SetNumCRO(c.dado);
        EXPECT_EQ(v.NumECF(), c.numero);
        EXPECT_EQ(v.NumCRO(), c.numero);
        EXPECT_EQ(v.NomeArqINI(), pasta.File(c.arquivo));
    }
}

// The coupon model alone: the 999-item limit, the keys read back and the record forms.
TEST(VirtualCupom, TheThousandthItemFailsAndReadingStopsAtTheThousandthKey) {
    TDAZaECFVirtualClassCupom cupom(nullptr);
    TDAZaECFAliquota aliquota;
    aliquota.Sequencia = 1;
    aliquota.Indice = "F1";
    for (int i = 0; i < 999; ++i) cupom.VendeItem("1", "X", 1, 0.01, 0, aliquota, "UN", 0);
    EXPECT_EQ(cupom.Itens()[998].Sequencia, 999);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { cupom.VendeItem("1", "X", 1, 0.01, 0, aliquota, "UN", 0); }),
              "Máximo de Itens já atingido (999)");
    // Compared exactly, not approximately: 999 additions of 0.01 must leave no rounding error.
    EXPECT_EQ(ValorDe(cupom.SubTotal()), 9.99);

    TMemIniFile ini;
    cupom.SaveToINI(ini);
    // Keys count from zero, so 999 is the thousandth item and is still read, though a sale stops
    // at 999. Key 1000 is one too many and is left out: 1000 x 0.01 = 10.00.
    ini.WriteString("Cupom_Items", "999", "1000|1|X|1|0,01|0|UN|0|0|");
    ini.WriteString("Cupom_Items", "1000", "1001|1|X|1|0,01|0|UN|0|0|");
    TDAZaECFVirtualClassCupom lido(nullptr);
    lido.LoadFromINI(ini);
    EXPECT_EQ(lido.Itens().Count(), 1000);
    EXPECT_EQ(ValorDe(lido.SubTotal()), 10.00);
}

TEST(VirtualCupom, RecordTextsWithTooFewFieldsAndARateWithoutType) {
    TDAZaECFVirtualClassAliquotaCupom a;
    // Four fields are the form without a type, which then counts as T.
    a.SetAsString("2|18|10|0,5|");
    EXPECT_EQ(a.AliqPos, 2);
    EXPECT_EQ(a.Tipo, 'T');
    a.SetAsString("3|5|1|");  // three fields: ignored
    // Still 2 from the first text: a record that is too short changes nothing, not even the fields
    // it does have.
    EXPECT_EQ(a.AliqPos, 2);
    a.SetAsString("4|5|1|0|S|");
    EXPECT_EQ(a.Tipo, 'S');
    TDAZaECFVirtualClassPagamentoCupom p;
    p.Observacao = "a|b";
    EXPECT_EQ(p.AsString(), "0|0|a/b|");
    TDAZaECFVirtualClassCupom cupom(nullptr);
    TDAZaECFAliquota aliquota;
    aliquota.Sequencia = 1;
    cupom.VendeItem("1", "X", 1, 10, 0, aliquota, "", 0);
    // Change is passed in as a negative amount, stored as a positive one and left out of the total
    // paid.
    cupom.EfetuaPagamento(-2.5, "TROCO", 0);
    EXPECT_DOUBLE_EQ(cupom.Pagamentos()[0].ValorPago, 2.5);
    EXPECT_EQ(cupom.TotalPago(), 0);
    cupom.SetDescAcresSubtotal(MoedaDe(-1));
    cupom.SetDescAcresSubtotal(MoedaDe(-1));  // the same again is accepted
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { cupom.SetDescAcresSubtotal(MoedaDe(-2)); }),
              "Desconto/Acrescimo de SubTotal já foi informado");
    // Items are cancelled by their sequence, which starts at 1, not by their position in the list.
    cupom.CancelaItem(1);
    EXPECT_EQ(cupom.Aliquotas().Count(), 0);  // the rate's only item went
}

}  // namespace
}  // namespace vantre
