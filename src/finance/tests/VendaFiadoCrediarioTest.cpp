// The credit-sale instalments dialog: its rows for each kind of plan, due day and prepaid credit,
// its refusals, the locked grid and customer; and a credit sale closed through the real closing
// screen and through the closing engine cut off at each of its points.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReceberTeste.h"
#include "base/Format.h"
#include "finance/uVendaFiadoCrediario.h"
#include "sales/TelasSales.h"
#include "sales/uPDVFechamento.h"
#include "shell/forms/Telas.h"
#include "ui/Edits.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

// The fixture adds two helpers to ReceberTeste: one turns the dialog's rows into a single string,
// so that a case is compared in one assertion, the other makes a sale with one item. The first two
// tests drive the dialog directly. The last two reach it as a modal opened by a closing, and need
// its answer registered beforehand.
class VendaFiadoCrediario : public ReceberTeste {
protected:
    // The dialog's rows: "documento|dd/mm/yyyy|valor", joined by "; ".
    static std::string Linhas(TfrmVendaFiadoCrediario& d) {
        // Walks the data set by position from 0, so the prepaid row comes first, and leaves the
        // cursor on the last row. No rows give an empty string.
        std::string s;
        for (int i = 0; i < d.cdsParcelasFiado.RecordCount(); ++i) {
            d.cdsParcelasFiado.SetRecNo(i);
            s += std::string(i ? "; " : "") + d.cdsParcelasFiado.FieldByName("documento").AsString() + "|" +
                 FormatDateTime("dd/mm/yyyy", d.cdsParcelasFiado.FieldByName("vencimento").AsDateTime()) + "|" +
                 FormatFloat("0.00", d.cdsParcelasFiado.FieldByName("valor").AsFloat());
        }
        return s;
    }
    // An open counter sale of `total` (its number is its id).
    int Venda(double total) { return NovaVenda({{kXBurguer, 1, total}}); }
};

TEST_F(VendaFiadoCrediario, RowsRefusalsAndLocksOfTheDialog) {
    // One row of the table below. An empty `recusa` means that "Confirmar" must succeed without a
    // box, and a null `depois` leaves the generated rows as they are. `dia_digitado` uses -1 for
    // "nothing typed", because 0 is itself a value the box can hold.
    struct Caso {
        const char* nome;
        TDateTime hoje;
        int dia;                 // the condition's due day
        std::vector<int> dias;   // its plan
        double haver;            // the customer's prepaid credit
        std::function<void(TfrmVendaFiadoCrediario&)> depois;  // after "Gerar Parcelas"
        std::string linhas;
        std::string recusa;      // the box of "Confirmar"; empty: confirmed
        double parte_haver;
        int dia_digitado = -1;   // typed in "Dia de Vencimento" before generating
    };
    const TDateTime dez15 = EncodeDate(2026, 12, 15);
    // Each case sells 100.00. Three instalments give 33,33 + 33,33 + 33,34, the last one taking
    // the odd cent; with 30.00 prepaid only 70.00 is split, into 23,33 + 23,33 + 23,34. Due day 0
    // counts the plan's days from today (15/12/2026 + 30 = 14/01/2027), while a due day above 0
    // gives one date a month. Day 31 starting in April becomes 30/04 and stays on the 30th in May.
    const std::vector<Caso> casos = {
        {"three instalments by days", dez15, 0, {30, 60, 90}, 0, nullptr,
         "Saldo do cliente|15/12/2026|0,00; V-1|14/01/2027|33,33; V-2|13/02/2027|33,33; V-3|15/03/2027|33,34", "", 0},
        {"due day 10 passed this month", EncodeDate(2027, 3, 15), 10, {30, 60, 90}, 0, nullptr,
         "Saldo do cliente|15/03/2027|0,00; V-1|10/04/2027|33,33; V-2|10/05/2027|33,33; V-3|10/06/2027|33,34", "", 0},
        {"due day 10 on the 10th starts today", EncodeDate(2027, 3, 10), 10, {30, 60, 90}, 0, nullptr,
         "Saldo do cliente|10/03/2027|0,00; V-1|10/03/2027|33,33; V-2|10/04/2027|33,33; V-3|10/05/2027|33,34", "", 0},
        {"due day 31 in April", EncodeDate(2027, 4, 2), 31, {30, 60, 90}, 0, nullptr,
         "Saldo do cliente|02/04/2027|0,00; V-1|30/04/2027|33,33; V-2|30/05/2027|33,33; V-3|30/06/2027|33,34", "", 0},
        {"due day 30 in February", EncodeDate(2028, 2, 3), 30, {30, 60}, 0, nullptr,
         "Saldo do cliente|03/02/2028|0,00; V-1|28/02/2028|50,00; V-2|28/03/2028|50,00", "", 0},
        {"due day 45 typed becomes 0", dez15, 10, {30, 60, 90}, 0, nullptr,
         "Saldo do cliente|15/12/2026|0,00; V-1|14/01/2027|33,33; V-2|13/02/2027|33,33; V-3|15/03/2027|33,34", "", 0, 45},
        {"prepaid credit 30.00 pays part", dez15, 0, {30, 60, 90}, 30, nullptr,
         "Saldo do cliente|15/12/2026|30,00; V-1|14/01/2027|23,33; V-2|13/02/2027|23,33; V-3|15/03/2027|23,34", "", 30},
        {"prepaid credit 120.00 pays all", dez15, 0, {30, 60, 90}, 120, nullptr, "Saldo do cliente|15/12/2026|100,00",
         "", 100},
        {"a condition without a plan", dez15, 0, {}, 0, nullptr, "Saldo do cliente|15/12/2026|0,00",
         "O valor das parcelas é diferente do valor do crediário!", 0},
        {"an instalment edited to zero", dez15, 0, {30, 60}, 0,
         [](TfrmVendaFiadoCrediario& d) {
             d.AlteraParcela(1, EncodeDate(2027, 1, 14), 0);
             d.AlteraParcela(2, EncodeDate(2027, 2, 13), 100);
         },
         "Saldo do cliente|15/12/2026|0,00; V-1|14/01/2027|0,00; V-2|13/02/2027|100,00",
         "Foi informada parcela de valor zero!", 0},
        {"an edit that breaks the total", dez15, 0, {30, 60}, 0,
         [](TfrmVendaFiadoCrediario& d) { d.AlteraParcela(2, EncodeDate(2027, 3, 1), 40); },
         "Saldo do cliente|15/12/2026|0,00; V-1|14/01/2027|50,00; V-2|01/03/2027|40,00",
         "O valor das parcelas é diferente do valor do crediário!", 0},
        {"the prepaid row keeps its value", dez15, 0, {30}, 30,
         [](TfrmVendaFiadoCrediario& d) { d.AlteraParcela(0, EncodeDate(2026, 12, 15), 80); },
         "Saldo do cliente|15/12/2026|30,00; V-1|14/01/2027|70,00", "", 30},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The customer and condition 1 are used again by each case, so what the case before wrote
        // is removed first. The plan's instalments are deleted ahead of the plan they belong to.
        Sql("delete from condicaopagamentoparcela; delete from condicaopagamento; delete from movimentocontacliente;"
            " update clientes set saldo_atual = 0, em_haver = 0");
        dialogs.Clear();
        // The clock is set before the dialog exists, since both the prepaid row's date and the
        // first due date are expected to follow from this day.
        Clock::SetFixed(c.hoje + EncodeTime(10, 0, 0).Value);
        Condicao(1, "PLANO", c.dia, c.dias);
        if (c.haver > 0) Haver(kMaria, c.haver);
        // Sale 0 stands for no sale here, so the document is typed by hand and the expected rows
        // read V-1, V-2 and so on.
        TfrmVendaFiadoCrediario d(nullptr, 0, kMaria, 100.00);
        d.edDocumento->setText("V");
        if (c.dia_digitado >= 0) {
            // The day must be changed before the rows are generated. 45 is turned into 0, so the
            // plan's days apply and not the condition's day 10: the first date expected is
            // 14/01/2027.
            d.cdsCondicaoPagamentoperiodicidade_inicioChange(c.dia_digitado);
            EXPECT_EQ(d.edDiaVencimento->text().toStdString(), "0");
        }
        d.btGeraParcelasClick();
        if (c.depois) c.depois(d);
        // The rows are compared before "Confirmar", so a refused case still proves what the grid
        // held at that moment.
        EXPECT_EQ(Linhas(d), c.linhas);
        EXPECT_EQ(d.btConfirmaClick(), c.recusa.empty());
        EXPECT_EQ(d.Tag, c.recusa.empty() ? 1 : 0);
        // The recorded boxes were cleared at the start of the case, so an empty text here proves
        // that confirming showed nothing.
        EXPECT_EQ(dialogs.LastMessage(), c.recusa);
        // The part paid by prepaid credit never exceeds the sale: 120.00 of credit on 100.00 uses
        // 100.00. In the last case the edit of row 0 to 80 leaves it at 30.00.
        EXPECT_DOUBLE_EQ(d.valor_parcela_saldo, c.parte_haver);
    }
    // The reset at the top of the loop runs only ahead of a case, so the credit given in the last
    // one is removed here.
    Sql("delete from movimentocontacliente; update clientes set saldo_atual = 0, em_haver = 0");
}

TEST_F(VendaFiadoCrediario, TheCustomerGivenByTheClosingAndTheLockedGrid) {
    Condicao(1, "30 DIAS", 0, {30});
    // With this setting on, the instalment's cells lose their editable flag and AlteraParcela
    // refuses as well, so the lock does not rest on the grid alone.
    GravaLogicoXML("CKNAOALTERARVENCIMENTOCREDIARIO", true, ArquivoConfiguracao());
    const int venda = Venda(60);
    TfrmVendaFiadoCrediario d(nullptr, venda, kMaria, 60.00);
    EXPECT_FALSE(d.edCodCliente->isEnabled());
    EXPECT_EQ(d.lbCliente->text().toStdString(), "MARIA DA SILVA");
    EXPECT_EQ(d.lblLimite_Saldo->text().toStdString(), "Limite de Crédito: 300,00 / Saldo Atual: 0,00 / Em Haver: 0,00");
    // With a real sale the document box starts with the sale's number, and the instalment is then
    // numbered from it, as in "<sale>-1".
    EXPECT_EQ(d.edDocumento->text().toStdString(), std::to_string(venda));
    d.btGeraParcelasClick();
    // Two rows: the prepaid one, present even at 0,00, and the single instalment of the 30-day
    // plan.
    ASSERT_EQ(d.cxGridParcelas->rowCount(), 2);
    for (int c : {1, 2}) EXPECT_FALSE(d.cxGridParcelas->item(1, c)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(d.AlteraParcela(1, EncodeDate(2027, 2, 1), 10));
    EXPECT_EQ(Linhas(d), "Saldo do cliente|15/12/2026|0,00; " + std::to_string(venda) + "-1|14/01/2027|60,00");

    // Without a customer nothing is generated or confirmed; an unknown code is no customer.
    TfrmVendaFiadoCrediario livre(nullptr, venda, 0, 60.00);
    EXPECT_TRUE(livre.edCodCliente->isEnabled());
    // Setting the text from code does not make a QLineEdit emit editingFinished, so the exit
    // handler is called by hand after each code. Letters and a number without a customer must both
    // leave id_cliente at 0.
    livre.edCodCliente->setText("abc");
    livre.edCodClienteExit();
    livre.edCodCliente->setText("999");
    livre.edCodClienteExit();
    EXPECT_EQ(livre.id_cliente, 0);
    EXPECT_EQ(livre.lblLimite_Saldo->text().toStdString(), "Limite de Crédito: 0,00 / Saldo Atual: 0.00 / Em Haver: 0.00");
    livre.btGeraParcelasClick();
    EXPECT_EQ(dialogs.LastMessage(), "Cliente não informado!");
    EXPECT_FALSE(livre.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Cliente não informado!");
    // A customer over the limit is refused at "Confirmar".
    livre.edCodCliente->setText("2");
    livre.edCodClienteExit();
    EXPECT_EQ(livre.id_cliente, kMaria);
    // 350.00 against a limit of 300.00 with nothing prepaid. Generating the rows is still allowed;
    // the limit only counts when confirming.
    TfrmVendaFiadoCrediario alto(nullptr, venda, kMaria, 350.00);
    alto.btGeraParcelasClick();
    EXPECT_FALSE(alto.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(),
              "O cliente MARIA DA SILVA não possui saldo suficente!\r\nEm Haver: R$ 0,00\r\nSaldo: R$ 0,00\r\nLimite: R$ 300,00");
}

// Confirms the dialog of the next credit sale after "Gerar Parcelas"; the dialog is kept in
// `visto` while it is shown (for its screenshot).
void ConfirmaDialogo(ScriptedDialogs& dialogs, std::function<void(TfrmVendaFiadoCrediario&)> visto = nullptr) {
    // The handler runs later, when the closing opens the dialog, so it must be registered before
    // the closing starts, and it holds its own copy of `visto`. It returns 1 when "Confirmar"
    // accepted the rows and 2 when it refused them.
    dialogs.OnModal("TfrmVendaFiadoCrediario", [visto](ModalScreen& s) {
        auto& d = TelaDe<TfrmVendaFiadoCrediario>(s);
        d.btGeraParcelasClick();
        if (visto) visto(d);
        return d.btConfirmaClick() ? 1 : 2;
    });
}

TEST_F(VendaFiadoCrediario, ACounterSaleClosedOnCreditThroughTheClosingScreen) {
    // Comes first because the closing screen is created by its name further down.
    RegistraTelasSales();
    Condicao(1, "30/60", 0, {30, 60});
    Haver(kMaria, 30);
    const int venda = Venda(100);
    const std::string v = std::to_string(venda);
    Sql("update venda set cli_001 = 2 where ven_001 = " + v);
    std::unique_ptr<QDialog> tela = CriaTela("TfrmPDVFechamento", nullptr, {venda, false, 0.0});
    // Casting to a reference throws std::bad_cast if another kind of screen comes back, so the
    // test stops here and does not go on with a wrong object.
    auto& t = dynamic_cast<TfrmPDVFechamento&>(*tela);
    t.show();
    const auto& formas = t.FormasSlot(1);
    // The credit form is found by its id, not its caption. The combo box has one entry ahead of
    // the forms, so the form at position 0 sits at index 1.
    for (size_t i = 0; i < formas.size(); ++i)
        if (formas[i].id == kFiado) t.cbFormaPag[0]->setCurrentIndex(int(i) + 1);
    t.FormaPagamentoExit(1);
    t.edValorPag[0]->setFocus();
    t.edValorPag[0]->setText("100,00");
    // The whole 100,00 goes on credit although 30.00 is prepaid; taking the prepaid part off is
    // left to the dialog. The form's exit handler runs before the value's.
    t.ValorPagamentoExit(1);
    // The dialog as the cashier sees it, over the closing screen.
    ConfirmaDialogo(dialogs, [&t](TfrmVendaFiadoCrediario& d) {
        d.show();
        const QImage fechamento = t.grab().toImage();
        const QImage dialogo = d.grab().toImage();
        // The canvas takes the larger of the two pictures, with at least 40 pixels around the
        // dialog: a dialog 600 wide over a screen 500 wide gives 680, and the dialog is drawn at x
        // = 40. This `tela` is an image and hides the outer screen of the same name.
        QImage tela(std::max(fechamento.width(), dialogo.width() + 80), std::max(fechamento.height(), dialogo.height() + 80),
                    QImage::Format_RGB32);
        tela.fill(Qt::darkGray);
        QPainter pintor(&tela);
        pintor.drawImage(0, 0, fechamento);
        pintor.drawImage((tela.width() - dialogo.width()) / 2, (tela.height() - dialogo.height()) / 2, dialogo);
        // The painter must let go of the image before it is saved.
        pintor.end();
        const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/finance";
        QDir().mkpath(pasta);
        tela.save(pasta + "/venda_fiado_crediario.png", "PNG");
        d.hide();
    });
    t.btConfirma->click();

    EXPECT_EQ(t.Tag, 1) << dialogs.LastMessage();
    // 100.00 less the 30.00 prepaid leaves 70.00 as the note's value, split into two receivables
    // of 35.00.
    EXPECT_EQ(Texto("select string_agg(documento || ' ' || to_char(data_vencimento, 'DD/MM/YYYY') || ' ' || valor || ' ' ||"
                    " valor_nota || ' ' || nota || ' ' || descricao || ' ' || id_situacao, '|' order by documento)"
                    " from creceber where id_venda = " + v),
              v + "-1 14/01/2027 35.00 70.00 " + v + " Venda " + v + " 4|" + v + "-2 13/02/2027 35.00 70.00 " + v +
                  " Venda " + v + " 4");
    // Two movements together make up the sale's 100.00: 70.00 on credit and 30.00 taken from the
    // prepaid credit.
    EXPECT_EQ(Texto("select string_agg(tipo || tipo_movimento || ' ' || valor || ' ' || coalesce(observacao, ''), '|'"
                    " order by id_movimentocontacliente) from movimentocontacliente where id_venda = " + v),
              "CS 70.00 |HS 30.00 BALCAO: " + v);
    // The prepaid 30.00 is used up and the 70.00 stands as a negative balance.
    EXPECT_EQ(Saldos(kMaria), "-70.00/0.00");
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001 = " + v), 1);
}

TEST_F(VendaFiadoCrediario, ACreditSaleCutOffAtEachPointThenConfirmedAgainIsWrittenOnce) {
    struct Caso {
        const char* nome;
        int ponto;
        const char* fiscal;
    };
    // Each case stops the engine at another point, with or without a fiscal document, and then
    // closes the same sale again. Whatever the first run managed to write, the end result must be
    // the same.
    const std::vector<Caso> casos = {
        {"before the card step", 12, ""},
        {"inside step 15", 155, ""},
        {"between steps 15 and 17, no document", 16, ""},
        {"after step 17", 175, ""},
        {"between steps 15 and 17, before the NFC-e", 16, "NFCE"},
        {"after the NFC-e was authorised", 165, "NFCE"},
    };
    Condicao(1, "30/60", 0, {30, 60});
    // Six sales of 100.00 pile up on one customer, which would pass the 300.00 limit seen in the
    // dialog's test.
    Sql("update clientes set limite_credito = 10000 where cli_001 = 2");
    EmissaoRoteiro emissao{pasta.File("fiscal.txt")};
    DefineEmissaoFiscal(&emissao);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int venda = Venda(100);
        const std::string v = std::to_string(venda);
        // Builds a new screen with the same data at each call, so the second closing inherits
        // nothing in memory from the run that was cut off.
        auto tela = [&] {
            TelaEncerramentoTeste t;
            PreparaTela(t, venda);
            t.d.cli_001 = kMaria;
            t.d.emite_fiscal = *c.fiscal != 0;
            t.escolha_fiscal = c.fiscal;
            Paga(t, {{kFiado, 100.00}});
            return t;
        };
        ConfirmaDialogo(dialogs);
        // The run must really reach its point; otherwise the rest of the case would prove nothing.
        // The financial invariants are then checked on the half-done state too.
        ASSERT_TRUE(EncerraAteCorte(c.ponto, tela()));
        ConfereInvariantesFinanceiros();

        dialogs.Clear();
        ConfirmaDialogo(dialogs);
        TelaEncerramentoTeste outra = tela();
        const bool encerrou = TEncerraVenda(outra).Executa();
        // After point 175 the sale already counts as closed, so the second run is turned away with
        // a message. At the earlier points it has to finish the closing itself.
        if (c.ponto == 175)
            EXPECT_EQ(dialogs.LastMessage(), "Esta venda já foi encerrada!");
        else
            EXPECT_TRUE(encerrou) << dialogs.LastMessage();
        // Two instalments totalling 100.00 and, below, a single credit movement: a second run that
        // wrote its rows again would show 4 and 200.00.
        EXPECT_EQ(Texto("select count(*) || ' ' || sum(valor) from creceber where id_venda = " + v), "2 100.00");
        EXPECT_EQ(Texto("select string_agg(tipo || tipo_movimento || valor, ' ') from movimentocontacliente"
                        " where id_venda = " + v),
                  "CS100.00");
        EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001 = " + v), 1);
        ConfereInvariantesFinanceiros();
    }
    // Six cases of 100.00, each charged once.
    EXPECT_EQ(Saldos(kMaria), "-600.00/0.00");
    // The emitter is a local of this test handed over by address, so it is withdrawn while it
    // still exists.
    DefineEmissaoFiscal(nullptr);
}

}  // namespace
}  // namespace vantre::test
