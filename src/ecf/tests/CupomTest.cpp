// The fiscal coupon through the component, on the recording driver: a whole sale with its events
// and normalised arguments, the error events, the item checks, the rounding by quantity and the
// item total, the payment form checks, the footer's line breaks, consumer block and wrap, the
// cancellation, and the log of a whole coupon.
#include <cmath>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "ecf/componente/DAZaECF.h"
#include "support/CaminhosTeste.h"
#include "support/Golden.h"
#include "support/ecf/ComponenteECFTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::Linhas;

// A component on the recording driver, with the tables of a small shop.
class ECFCupom : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test starts with its own active component
    // and recorder. Tests that compare the whole call list clear d.Chamadas first, so nothing
    // recorded during activation counts.
    ECFCupom() { ecf.Ativar(); }

    // Must stay declared before ecf and d: members are initialised in declaration order, and both
    // references are taken from it.
    test::ComponenteECFTeste t;
    TDAZaECF& ecf = t.ecf;
    test::TDAZaECFGravador& d = t.Driver();
};

// Events and printer calls go into one list, so the comparison proves their order relative to each
// other as well as their arguments. A before-event precedes its printer call, and the after-event
// follows it.
TEST_F(ECFCupom, ASaleRunsEventsAndPrinterStepsInOrderWithNormalisedArguments) {
    d.Chamadas.clear();

    Linhas ev;
    // Called with the text of each recorded driver call. The "> " prefix tells the printer's
    // entries from the event entries in the shared list.
    d.AoChamar = [&](const std::string& c) { ev.push_back("> " + c); };
    ecf.OnAntesAbreCupom = [&](const std::string& doc, const std::string& nome, const std::string&) {
        ev.push_back("AntesAbreCupom(" + doc + ", " + nome + ")");
    };
    ecf.OnDepoisAbreCupom = [&](const std::string& doc, const std::string&, const std::string&) {
        ev.push_back("DepoisAbreCupom(" + doc + ")");
    };
    // Builds both item handlers. The returned lambda takes quando by value because that parameter
    // is gone by the time the event fires, while ev is taken by reference so that both write to
    // the same list.
    auto item = [&](const char* quando) {
        return [&ev, quando](const std::string& cod, const std::string& desc, const std::string& aliq, double qtd,
                             double vu, double vda, const std::string& un, const std::string& tipo,
                             const std::string& da) {
            ev.push_back(std::string(quando) + "VendeItem(" + cod + ", " + desc + ", " + aliq + ", " + FloatToStr(qtd) +
                         ", " + FloatToStr(vu) + ", " + FloatToStr(vda) + ", " + un + ", " + tipo + ", " + da + ")");
        };
    };
    ecf.OnAntesVendeItem = item("Antes");
    ecf.OnDepoisVendeItem = item("Depois");
    ecf.OnAntesSubtotalizaCupom = [&](double v, const std::string& m) {
        ev.push_back("AntesSubtotaliza(" + FloatToStr(v) + ", " + m + ")");
    };
    ecf.OnDepoisSubtotalizaCupom = [&](double v, const std::string& m) {
        ev.push_back("DepoisSubtotaliza(" + FloatToStr(v) + ", " + m + ")");
    };
    ecf.OnAntesEfetuaPagamento = [&](const std::string& c, double v, const std::string& o, bool) {
        ev.push_back("AntesPagamento(" + c + ", " + FloatToStr(v) + ", " + o + ")");
    };
    ecf.OnDepoisEfetuaPagamento = [&](const std::string& c, double, const std::string&, bool) {
        ev.push_back("DepoisPagamento(" + c + ")");
    };
    ecf.OnAntesFechaCupom = [&](const std::string& r, int) { ev.push_back("AntesFecha:" + r); };
    ecf.OnDepoisFechaCupom = [&](const std::string& r, int) { ev.push_back("DepoisFecha:" + r); };

    ecf.AbreCupom("123.456.789-09", "Ana", "Rua A");
    // Each argument needs some tidying: 2.0004 becomes 2 at three decimals, the blank unit becomes
    // UN, the empty adjustment type becomes %, and " d" is trimmed and raised to D. The accent in
    // Café survives in the events but not in what the printer receives.
    ecf.VendeItem("001", "Café", " 18 ", 2.0004, 3.499, 0, "  ", "", " d");
    // The amount is cut to two decimals, giving -1. The bar is still in the text the before-event
    // sees, and is a line break by the time the printer and the after-event get it.
    ecf.SubtotalizaCupom(-1.005, "A|B");
    // 10.125 is exact in binary, so it is a true tie, and it goes to the even neighbour 10.12, not
    // 10.13. The line break in the remark is removed without a space put in its place; the space
    // in "troco ok" is the one that stood before "ok".
    ecf.EfetuaPagamento(" 01 ", 10.125, "troco\r\n ok  ");
    // No message is passed here, so the footer starts with the one given to SubtotalizaCupom.
    ecf.FechaCupom();

    // The subtotal's message comes first, then the consumer block with the document, name and
    // address given to AbreCupom, one per line.
    const std::string rodape = "A\nB\nCPF/CNPJ consumidor: 123.456.789-09\nNome: Ana\nEndereco: Rua A";
    EXPECT_EQ(ev, (Linhas{"AntesAbreCupom(123.456.789-09, Ana)",
                          "> AbreCupom",
                          "DepoisAbreCupom(123.456.789-09)",
                          // The first look-up loads the printer's table.
                          "> CarregaAliquotas",
                          // The printer gets its rate index; the after-event the caller's text.
                          "AntesVendeItem(001, Café, 01, 2, 3,499, 0, UN, %, D)",
                          "> VendeItem(001, Cafe, 01, 2, 3,499, 0, UN, %, D, -1)",
                          "DepoisVendeItem(001, Café, 18, 2, 3,499, 0, UN, %, D)",
                          "AntesSubtotaliza(-1, A|B)",
                          "> SubtotalizaCupom(-1, A\nB)",
                          "DepoisSubtotaliza(-1, A\nB)",
                          "> CarregaFormasPagamento",
                          "AntesPagamento(01, 10,12, troco ok)",
                          "> EfetuaPagamento(01, 10,12, troco ok, false, 0)",
                          "DepoisPagamento(01)",
                          "AntesFecha:" + rodape,
                          "> FechaCupom(0):" + rodape,
                          "DepoisFecha:" + rodape}));
    // What belongs to one coupon is gone with it.
    EXPECT_FALSE(ecf.Consumidor().Atribuido());
    ev.clear();
    // The footer of this second closing is empty because the first one dropped both the subtotal's
    // message and the consumer.
    ecf.FechaCupom();
    EXPECT_EQ(d.Chamadas.back(), "FechaCupom(0):");
}

TEST_F(ECFCupom, AnErrorEventThatHandlesTheErrorLetsTheOperationGoOn) {
    ecf.IdentificaConsumidor("52998224725");
    ecf.SubtotalizaCupom(0, "Volte sempre");
    // The entry makes every FechaCupom of the driver fail with this text until the map is cleared,
    // so both closings below meet the same printer error.
    d.Falhas["FechaCupom"] = "Pouco papel";

    // Not handled: the caller gets the printer's error, and the coupon's data stay for a retry.
    int erros = 0, depois = 0;
    ecf.OnErrorFechaCupom = [&](bool& tratado) {
        ++erros;
        // The flag arrives as false, so a handler that leaves it alone lets the error go on to the
        // caller.
        EXPECT_FALSE(tratado);
    };
    ecf.OnDepoisFechaCupom = [&](const std::string&, int) { ++depois; };
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.FechaCupom(); }), "Pouco papel");
    EXPECT_EQ(erros, 1);
    EXPECT_EQ(depois, 0);
    EXPECT_TRUE(ecf.Consumidor().Atribuido());

    // Handled: as if the printer had closed it.
    ecf.OnErrorFechaCupom = [&](bool& tratado) { tratado = true; };
    // The driver still fails here; only the handler's answer differs. That alone makes the
    // after-event fire and the consumer be cleared.
    ecf.FechaCupom();
    EXPECT_EQ(depois, 1);
    EXPECT_FALSE(ecf.Consumidor().Atribuido());
    d.Falhas.clear();
    // With the failure removed, an empty footer shows that the handled error also dropped "Volte
    // sempre", not just the consumer.
    ecf.FechaCupom();
    EXPECT_EQ(d.Chamadas.back(), "FechaCupom(0):");
}

TEST_F(ECFCupom, TheItemChecksRefuseBeforeAnythingIsSent) {
    d.Chamadas.clear();
    int antes = 0;
    ecf.OnAntesVendeItem = [&](auto&&...) { ++antes; };
    struct Caso {
        double qtd, vu, vda;
        const char *aliq, *da, *tipo, *erro;
    };
    // Each row spoils one argument and leaves the others valid, so the message shows which check
    // answered. NaN needs its own rows because every ordered comparison with it is false, so a
    // plain "<= 0" test would let it through; infinity would pass that test too. The last two rows
    // show that the adjustment's letter and type are checked even when its value is 0.
    const Caso casos[] = {
        {0.0004, 1, 0, "18", "D", "%", "Quantidade deve ser superior a 0."},  // 0 at 3 decimals
        {1, 0, 0, "18", "D", "%", "Valor Unitario deve ser superior a 0."},
        {1, 1, -0.01, "18", "D", "%", "ValorDescontoAcrescimo deve ser positivo"},
        {NAN, 1, 0, "18", "D", "%", "Quantidade deve ser superior a 0."},
        {INFINITY, 1, 0, "18", "D", "%", "Quantidade deve ser superior a 0."},
        {1, NAN, 0, "18", "D", "%", "Valor Unitario deve ser superior a 0."},
        {1, 1, NAN, "18", "D", "%", "ValorDescontoAcrescimo deve ser positivo"},
        {1, 1, 0, "  ", "D", "%", "Aliquota de ICMS não pode ser vazia."},
        {1, 1, 0, "18", "X", "%", "DescontoAcrescimo deve ser \"A\"-Acrescimo, ou \"D\"-Desconto"},
        {1, 1, 0, "18", "A", "#", "TipoDescontoAcrescimo deve ser \"%\"-Porcentagem, ou \"$\"-Valor"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>(
                      [&] { ecf.VendeItem("1", "X", c.aliq, c.qtd, c.vu, c.vda, "UN", c.tipo, c.da); }),
                  c.erro);
    EXPECT_EQ(antes, 0);
    // An empty list also means the rate table was not loaded: these checks come before the look-up
    // that would load it.
    EXPECT_TRUE(d.Chamadas.empty());

    // A rate the printer does not have is refused by the look-up, before the printer too.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([&] { ecf.VendeItem("1", "X", "12", 1, 1); }),
              "Aliquota não encontrada: 12");
    // No adjustment is fine on an item; on the item before it is refused.
    ecf.VendeItem("1", "X", "T02", 1, 1, 0);
    EXPECT_EQ(d.Chamadas.back(), "VendeItem(1, X, 02, 1, 1, 0, UN, %, D, -1)");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([&] { ecf.DescontoAcrescimoItemAnterior(0); }),
              "ValorDescontoAcrescimo deve ser positivo");
    // The lower-case letter is raised to A and the empty type becomes %, as in VendeItem.
    ecf.DescontoAcrescimoItemAnterior(1.5, "a", "");
    EXPECT_EQ(d.Chamadas.back(), "DescontoAcrescimoItemAnterior(1,5, A, %, 0)");
}

TEST_F(ECFCupom, RoundingByQuantityAndTheItemTotal) {
    // 1,255 kg at 3,99: 501 cents rounded, 500 truncated; 1,256 kg truncates to 501 and stops.
    double qtd = 1.255;
    // The quantity is changed in place, so the caller goes on with the raised value. 1.255 x 3.99
    // is 5.00745, and one thousandth more gives 5.01144, whose truncated total equals the rounded
    // one.
    ecf.ArredondarPorQtd(qtd, 3.99);
    EXPECT_DOUBLE_EQ(qtd, 1.256);
    qtd = 2;
    ecf.ArredondarPorQtd(qtd, 3.5);  // nothing to raise
    EXPECT_DOUBLE_EQ(qtd, 2);

    // The mode letter is read in either case. For 5.00745, T gives 5.00 and A gives 5.01, whatever
    // the component's own settings are at this point.
    EXPECT_DOUBLE_EQ(ecf.CalculaTotalItem(3.99, 1.255, 2, 't'), 5.00);
    EXPECT_DOUBLE_EQ(ecf.CalculaTotalItem(3.99, 1.255, 2, 'A'), 5.01);
    // Cutting the binary product directly at two decimals would give 3.44, so the calculation has
    // to absorb that tiny error first.
    EXPECT_DOUBLE_EQ(ecf.CalculaTotalItem(1.15, 3, 2, ' '), 3.45);  // 3.4499999999999997 in binary
    ecf.SetArredondaItemMFD(true);
    // A blank mode leaves the choice to the component, and this setting makes it round.
    EXPECT_DOUBLE_EQ(ecf.CalculaTotalItem(3.99, 1.255, 2, ' '), 5.01);
    ecf.SetArredondaItemMFD(false);
    ecf.SetArredondaPorQtd(true);
    // Even the truncating mode now gives 5.01, since that is the truncated total of the raised
    // quantity 1.256.
    EXPECT_DOUBLE_EQ(ecf.CalculaTotalItem(3.99, 1.255, 2, 'T'), 5.01);

    // A printer that truncates gets the raised quantity.
    ecf.VendeItem("7", "Queijo", "18", 1.255, 3.99, 0, "KG");
    EXPECT_EQ(d.Chamadas.back(), "VendeItem(7, Queijo, 01, 1,256, 3,99, 0, KG, %, D, -1)");
    // Once the driver reports that it rounds by itself, the quantity is sent as given: raising it
    // would alter what is sold for no gain.
    d.Valores["Arredonda"] = 1;
    ecf.VendeItem("7", "Queijo", "18", 1.255, 3.99, 0, "KG");
    EXPECT_EQ(d.Chamadas.back(), "VendeItem(7, Queijo, 01, 1,255, 3,99, 0, KG, %, D, -1)");
}

TEST_F(ECFCupom, TheItemWithItsFiscalDetailGetsThePrintersDecimalsAndRounding) {
    TDAZaECFItemEx item;
    item.Codigo = "9";
    item.Descricao = "Pão";
    // A rate with a lower-case type letter after it is still found, and goes out as index 01.
    item.AliquotaICMS = "18t";
    item.Qtd = 3;
    item.ValorUnitario = 0.75;
    // Neither A nor T; the printer receives T.
    item.ArredondaTrunca = 'x';
    item.NCM = "19052090";
    // This is the 2 that follows UN in the recorded call.
    ecf.SetDecimaisQtd(2);
    ecf.VendeItemEx(item);
    EXPECT_EQ(d.Chamadas.back(), "VendeItemEx(9, Pao, 01, 3, 0,75, UN, 2, 3, T, 19052090)");
}

TEST_F(ECFCupom, PaymentFormsAreCheckedBeforeTheBeforeEvent) {
    d.Chamadas.clear();
    int antes = 0;
    ecf.OnAntesEfetuaPagamento = [&](auto&&...) { ++antes; };
    // Form 02 is in the table but does not allow a linked voucher, which is what the true asks
    // for. Form 09 is not in the table at all, hence the other message.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.EfetuaPagamento("02", 5, "", true); }),
              "Forma de Pagamento: 02 \nnão permite Cupom Vinculado");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.EfetuaPagamento("09", 5); }),
              "Forma de Pagamento: 09 inválida");
    EXPECT_EQ(antes, 0);
    // Two refused payments caused a single load, so the table is kept after the first look-up, and
    // nothing else reached the printer.
    EXPECT_EQ(d.Chamadas, (Linhas{"CarregaFormasPagamento"}));
    ecf.EfetuaPagamento("03", 5, "", true, 4);
    EXPECT_EQ(d.Chamadas.back(), "EfetuaPagamento(03, 5, , true, 4)");
    // The form is trimmed, 5.005 becomes 5 and the line break in the remark is removed, following
    // the same rules as EfetuaPagamento.
    ecf.EstornaPagamento(" 03 ", "01", 5.005, "a\nb");
    EXPECT_EQ(d.Chamadas.back(), "EstornaPagamento(03, 01, 5, ab)");
}

TEST_F(ECFCupom, TheFooterLinesAndTheConsumerBlock) {
    struct Caso {
        const char* observacao;
        int maxLinhas, colunas;
        // When true, the printer prints the consumer itself, so the footer must not contain the
        // block.
        bool consumidorPelaImpressora;
        const char* enviado;
    };
    // The bar, CR LF and a lone CR all become one line break. In the third row 13 characters wrap
    // at 10 columns into two lines, which uses up the limit of two, so both "x" and the consumer
    // block are dropped. In the last row a limit of 0 turns off the wrap as well, and the long
    // line goes out whole.
    const Caso casos[] = {
        {"A|B", 8, 48, false, "A\nB\nCPF/CNPJ consumidor: 111\nNome: Ana"},
        {"A\r\nB\rC", 8, 48, true, "A\nB\nC"},
        {"1234567890ABC|x", 2, 10, false, "1234567890\nABC"},
        {"1234567890ABC", 0, 10, true, "1234567890ABC"},
    };
    for (const Caso& c : casos) {
        d.fpNumMaxLinhasRodape = c.maxLinhas;
        d.fpColunas = c.colunas;
        d.fpIdentificaConsumidorRodape = c.consumidorPelaImpressora;
        // Has to be repeated in each pass, because closing a coupon clears the consumer.
        ecf.IdentificaConsumidor("111", "Ana");
        ecf.FechaCupom(c.observacao);
        EXPECT_EQ(d.Chamadas.back(), std::string("FechaCupom(0):") + c.enviado) << c.observacao;
    }
    // A consumer already sent with the opening is not printed again.
    d.fpNumMaxLinhasRodape = 8;
    // Set to false so that only the mark set below, and not the printer's own handling, can keep
    // the block out.
    d.fpIdentificaConsumidorRodape = false;
    ecf.IdentificaConsumidor("111", "Ana");
    ecf.Consumidor().SetEnviado(true);
    ecf.FechaCupom("Z");
    EXPECT_EQ(d.Chamadas.back(), "FechaCupom(0):Z");
}

// Message, consumer and pre-sale number are all set first, so that cancelling has something to
// clear.
TEST_F(ECFCupom, CancellingResetsTheCouponAndReadsNothingWithoutRegisterOrMemo) {
    d.Estados = {estVenda};
    ecf.SubtotalizaCupom(0, "msg");
    ecf.IdentificaConsumidor("111");
    ecf.InfoRodapeCupom().PreVenda = "12";
    int depois = 0;
    ecf.OnDepoisCancelaCupom = [&](TDAZaECF& s) {
        // The handler receives the component itself, not a copy.
        EXPECT_EQ(&s, &ecf);
        ++depois;
    };
    // Cleared after the set-up, so the comparison below shows that cancelling sends exactly one
    // call and no reads.
    d.Chamadas.clear();
    ecf.CancelaCupom();
    EXPECT_EQ(d.Chamadas, (Linhas{"CancelaCupom(0)"}));
    EXPECT_EQ(depois, 1);
    EXPECT_FALSE(ecf.Consumidor().Atribuido());
    EXPECT_EQ(ecf.InfoRodapeCupom().PreVenda, "");
    // There is no direct look at the subtotal's message here; closing again with an empty footer
    // shows that cancelling dropped it.
    ecf.FechaCupom();
    EXPECT_EQ(d.Chamadas.back(), "FechaCupom(0):");

    ecf.CancelaItemVendido(2);
    ecf.CancelaItemVendidoParcial(3, 0.5);
    ecf.CancelaDescontoAcrescimoItem(3, "A");
    ecf.CancelaDescontoAcrescimoSubTotal('D');
    ecf.LegendaInmetroProximoItem();
    // Only the last five calls are compared, in the order they were made, because the earlier
    // cancelling and closing are still in the list.
    EXPECT_EQ(Linhas(d.Chamadas.end() - 5, d.Chamadas.end()),
              (Linhas{"CancelaItemVendido(2)", "CancelaItemVendidoParcial(3, 0,5)", "CancelaDescontoAcrescimoItem(3, A)",
                      "CancelaDescontoAcrescimoSubTotal(D)", "LegendaInmetroProximoItem"}));
}

TEST_F(ECFCupom, TheLogOfAWholeCoupon) {
    // The log is compared with a stored text, so the time must not move between runs.
    Clock::SetFixed(EncodeDateTime(2024, 3, 1, 10, 20, 30));
    d.PelaPorta = true;
    // Both tables are loaded before the log handler is set, so their loading stays out of the
    // compared text.
    ecf.CarregaAliquotas();
    ecf.CarregaFormasPagamento();
    std::string log;
    ecf.SetOnGravarLog([&](const std::string& linha, bool& tratado) {
        log += linha + "\n";
        tratado = true;
    });
    ecf.AbreCupom();
    ecf.VendeItem("789", "Pão de queijo", "18", 3, 1.5, 10, "UN", "%", "D");
    ecf.VendeItem("790", "Café", "T02", 1, 4.25);
    ecf.SubtotalizaCupom(0.5, "Obrigado|Volte sempre");
    ecf.EfetuaPagamento("01", 20, "", false);
    ecf.FechaCupom();
    // Done while the clock is still fixed and before the comparison, so any lines written on
    // deactivation have a stable time and are part of the text.
    ecf.Desativar();
    // The fixed time is set on the class, not on this fixture, and would otherwise remain for
    // later tests.
    Clock::Reset();
    EXPECT_EQ(log, test::Golden(test::NasFontes("src/ecf/tests/golden"), "log_cupom.txt", log));
}

}  // namespace
}  // namespace vantre
