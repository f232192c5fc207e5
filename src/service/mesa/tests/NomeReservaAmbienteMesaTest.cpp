// A table's sale renamed (the name stored as typed, apostrophes included); a reservation recorded
// on a free table and cleared, refused while a field is empty or once the table was opened; the
// environments' ranges of table numbers checked and bound.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <array>
#include <functional>

#include "MesaTeste.h"
#include "service/mesa/AcoesMesa.h"
#include "service/mesa/uControleMesaRenomear.h"
#include "service/mesa/uControleMesaReservar.h"
#include "service/mesa/uVinculacaomesaeambiente.h"
#include "shell/venda/BloqueioVenda.h"

namespace vantre::test {
namespace {

// Sets the fields of three table screens, calls their save handlers and compares the raw columns
// afterwards. Renaming writes ven_027 of the sale, a reservation writes the status and the
// reservation columns of the table, and the environment screen binds ranges of table numbers to
// mesa.ambiente. Several tests change the database behind an open screen, so what counts is the
// check made at saving and not what was loaded. The helper joins columns with concat_ws, which
// skips nulls, so a column that may be null needs a coalesce to show up.
class NomeReservaAmbienteMesa : public MesaTeste {
protected:
    std::string Mesa(int numero, const std::string& colunas) {
        return Texto("select concat_ws('|', " + colunas + ") from mesa where emp_001 = 1 and mes_003 = " +
                     std::to_string(numero));
    }
};

TEST_F(NomeReservaAmbienteMesa, ARenameKeepsTheNameAsTyped) {
    const int v = Conta("M", 3, 8, {{kXBurguer, 1, 20.00}});
    TAcoesMesa acoes(nullptr);
    dialogs.OnModal("TfrmControleMesaRenomear", [](ModalScreen& s) {
        auto& r = TelaDe<TfrmControleMesaRenomear>(s);
        EXPECT_EQ(r.lbMesa->text().toStdString(), "3");
        EXPECT_EQ(r.lbValor->text().toStdString(), "20,00");
        // The blanks at both ends are trimmed and everything between them is kept. The quote and
        // the SQL after it must reach the column as plain text.
        r.edNomeMesa->setText("  MESA D'ÁGUA'; drop table venda; --  ");
        return r.btSalvarClick() ? 1 : 2;
    });
    acoes.Renomeia(v);
    EXPECT_EQ(Venda(v, "ven_027"), "MESA D'ÁGUA'; drop table venda; --");

    // A sale closed meanwhile keeps what it has (the column holds a cancellation's reason too).
    TfrmControleMesaRenomear r(nullptr, v);
    EXPECT_EQ(r.edNomeMesa->text().toStdString(), "MESA D'ÁGUA'; drop table venda; --");
    // The sale is closed behind the open screen and ven_027 now holds the reason. A save that did
    // not look at the status again would overwrite it with the empty name set next.
    Sql("update venda set sit_001 = 2, ven_027 = 'PEDIDO ERRADO' where ven_001 = " + std::to_string(v));
    r.edNomeMesa->setText("");
    EXPECT_FALSE(r.btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), kMsgVendaJaEncerrada);
    EXPECT_EQ(Venda(v, "ven_027"), "PEDIDO ERRADO");
}

TEST_F(NomeReservaAmbienteMesa, AReservationIsRecordedOnlyOnAFreeTableWithEveryField) {
    Conta("M", 1, 8);
    Conta("M", 2, 21);
    // Tables 1, 2 and 3 now carry a sale that is open, pre-billed or awaiting release. With table
    // 9 inactive, the list must come down to 4, 5, 6, 7, 8 and 10.
    Sql("update venda set ven_015 = 1 where ven_001 = " + std::to_string(Conta("M", 3, 1)));
    Sql("update mesa set sit_001 = 19, nome_reserva = 'SOUZA', telefone_reserva = '9999', data_reserva = '2026-12-20',"
        " hora_reserva = '20:30' where mes_003 = 5; update mesa set sit_001 = 3 where mes_003 = 9");
    // The second argument preselects table 5, and its reservation is loaded with it. A reserved
    // table stays in this list, unlike in the list of destinations for a move, because it must be
    // reachable to be changed or cleared.
    TfrmControleMesaReservar t(nullptr, 5);
    std::vector<int> listadas;
    for (int i = 0; i < t.cbMesas->count(); ++i) listadas.push_back(t.cbMesas->itemData(i).toInt());
    EXPECT_EQ(listadas, (std::vector<int>{4, 5, 6, 7, 8, 10}));
    EXPECT_EQ(t.cbMesas->currentText().toStdString(), "MESA 5");
    EXPECT_EQ(t.edDataReserva->text().toStdString(), "20/12/2026");
    EXPECT_EQ(t.edHoraReserva->text().toStdString(), "20:30");
    // Clearing depends on the chosen table having a reservation, while saving waits for an edit.
    // Table 6, chosen next, has none, so the clear button goes off.
    EXPECT_TRUE(t.btLimpar->isEnabled());
    EXPECT_FALSE(t.btSalvar->isEnabled());

    ASSERT_TRUE(t.SelecionaMesa(6));
    EXPECT_FALSE(t.btLimpar->isEnabled());
    // Each case fails at one field. Name is asked for before phone, and phone before the rest, as
    // the first two cases leave several fields empty and expect one message. The time 25:10 and
    // the date 31/02/2026 have the right shape but do not exist, and they get the same message as
    // an empty field.
    struct Caso {
        const char *nome, *telefone, *hora, *data, *mensagem;
    } casos[] = {
        {"", "", "", "", "Informe o nome da reserva!"},
        {"LIMA", "", "", "", "Informe o telefone da reserva!"},
        {"LIMA", "(11) 98888-7777", "", "21/12/2026", "Informe a hora da reserva!"},
        {"LIMA", "(11) 98888-7777", "25:10", "21/12/2026", "Informe a hora da reserva!"},
        {"LIMA", "(11) 98888-7777", "21:15", "31/02/2026", "Informe a data da reserva!"},
    };
    for (const Caso& c : casos) {
        t.edNomeReserva->setText(c.nome);
        t.edTelefoneReserva->setText(c.telefone);
        t.edHoraReserva->setText(c.hora);
        t.edDataReserva->setText(c.data);
        // Qt does not emit textEdited for setText, so the signal is emitted by hand; it is what
        // enables the save button.
        t.edNomeReserva->textEdited(c.nome);
        EXPECT_TRUE(t.btSalvar->isEnabled());
        EXPECT_FALSE(t.btSalvarClick()) << c.mensagem;
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        // Table 6 must still be free, at status 4, after each refusal.
        EXPECT_EQ(Mesa(6, "sit_001"), "4");
    }
    // The date was the last field at fault. The name, phone and 21:15 of the last case are still
    // in the fields and are saved with it.
    t.edDataReserva->setText("21/12/2026");
    EXPECT_TRUE(t.btSalvarClick());
    EXPECT_EQ(Mesa(6, "sit_001, nome_reserva, telefone_reserva, data_reserva, hora_reserva"),
              "19|LIMA|(11) 98888-7777|2026-12-21|21:15:00");

    // Cleared on "Sim" only.
    TfrmControleMesaReservar u(nullptr, 5);
    dialogs.Answer(DialogResult::No);
    EXPECT_FALSE(u.btLimparClick());
    EXPECT_EQ(Mesa(5, "sit_001"), "19");
    dialogs.Answer(DialogResult::Yes);
    EXPECT_TRUE(u.btLimparClick());
    EXPECT_EQ(dialogs.LastMessage(), "Confirma a limpeza dos dados de reserva?");
    // Reserved status 19 goes back to 4 and the columns become null. The time is cast to text so
    // that it can share a coalesce with the dash.
    EXPECT_EQ(Mesa(5, "sit_001, coalesce(nome_reserva, '-'), coalesce(hora_reserva::text, '-')"), "4|-|-");

    // A table opened by another workstation while the screen was open is not reserved.
    TfrmControleMesaReservar w(nullptr, 7);
    // All four fields are filled with valid values, so the table being opened is the one reason
    // left for the refusal.
    w.edNomeReserva->setText("COSTA");
    w.edNomeReserva->textEdited("COSTA");
    w.edTelefoneReserva->setText("3333");
    w.edHoraReserva->setText("19:00");
    w.edDataReserva->setText("22/12/2026");
    Conta("M", 7, 8);
    EXPECT_FALSE(w.btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "A mesa foi aberta em outro terminal.");
    // The table's own status is still 4 although a sale sits on it, so the refusal must come from
    // looking at the sales and not at mesa.sit_001.
    EXPECT_EQ(Mesa(7, "sit_001, coalesce(nome_reserva, '-')"), "4|-");
}

TEST_F(NomeReservaAmbienteMesa, EnvironmentRangesRiseWithoutOverlapping) {
    // Adds tables 11 to 31 to the ten of the fixture, and binds 5, 25 and 31 to environment 3 so
    // that the save has earlier bindings to deal with.
    Sql("insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) select 100 + n, 1, 'MESA ' || n, n, 4"
         " from generate_series(11, 31) n; update mesa set ambiente = 3 where mes_003 in (5, 25, 31)");
    // The first case does not overlap, but environment 2 lies below environment 1 and is refused
    // with the same message. The second shares table 10. The next two have a first number above
    // the last, and the pair 0 and 0 leaves an environment out. The accepted case comes last
    // because the checks after the loop read what it wrote.
    struct Caso {
        std::array<int, 8> faixas;  // first and last of environments 1 to 4
        const char* mensagem;       // empty: accepted
    } casos[] = {
        {{11, 20, 1, 10, 0, 0, 0, 0},
         "Faixas de mesas inválidas! O número da mesa não deve repetir em outro ambiente, verifique se não houve"
         " sobreposição!"},
        {{1, 10, 10, 20, 0, 0, 0, 0},
         "Faixas de mesas inválidas! O número da mesa não deve repetir em outro ambiente, verifique se não houve"
         " sobreposição!"},
        {{5, 3, 0, 0, 0, 0, 0, 0}, "Faixa de mesa inválida para o ambiente 1!"},
        {{1, 10, 0, 0, 0, 0, 30, 21}, "Faixa de mesa inválida para o ambiente 4!"},
        {{1, 10, 11, 20, 0, 0, 21, 30}, ""},
    };
    for (const Caso& c : casos) {
        // Without this the accepted case, which expects an empty last message, would see the one
        // from the case before.
        dialogs.Clear();
        TfrmVinculacaomesaeambiente t(nullptr);
        for (int i = 0; i < 4; ++i) {
            // The pairs lie side by side: for i = 3 slots 6 and 7 are read, which in the accepted
            // case are 21 and 30.
            t.edMesaInicial[i]->setValue(c.faixas[size_t(2 * i)]);
            t.edMesaFinal[i]->setValue(c.faixas[size_t(2 * i + 1)]);
        }
        t.edAmbiente[0]->setText("SALÃO");
        t.edAmbiente[1]->setText("VARANDA");
        t.edAmbiente[3]->setText("D'ÁGUA");
        const bool aceito = std::string(c.mensagem).empty();
        EXPECT_EQ(t.btSalvarClick(), aceito) << c.mensagem;
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        // Before the accepted case just environment 3 is bound to tables, so one table in 1, 2 or
        // 4 would show a partial write.
        if (!aceito) { EXPECT_EQ(Inteiro("select count(*) from mesa where ambiente in (1, 2, 4)"), 0); }
    }
    // One digit for each table in number order: ten in environment 1, ten in 2, ten in 4, and
    // table 31 still in 3. Tables 5 and 25 left environment 3 because they fall in the ranges of 1
    // and 4.
    EXPECT_EQ(Texto("select string_agg(coalesce(ambiente, 0)::text, '' order by mes_003) from mesa"),
              "1111111111222222222244444444443");
    // The coalesce keeps the place of the unnamed third environment; concat_ws would drop a null
    // together with its separator.
    EXPECT_EQ(Texto("select concat_ws('|', ambiente1, ambiente2, coalesce(ambiente3, ''), ambiente4) from ambiente"),
              "SALÃO|VARANDA||D'ÁGUA");

    // Environment 3 kept its table outside the ranges; the screen shows the ranges bound now.
    TfrmVinculacaomesaeambiente u(nullptr);
    EXPECT_EQ(u.edAmbiente[1]->text().toStdString(), "VARANDA");
    EXPECT_EQ(u.edMesaInicial[3]->value(), 21);
    EXPECT_EQ(u.edMesaFinal[3]->value(), 30);
    // The save was given 0 for environment 3, yet 31 is shown, so the range is worked out from the
    // tables bound to it.
    EXPECT_EQ(u.edMesaInicial[2]->value(), 31);
    // The argument is the environment's number counted from 1, so 4 here is index 3 in the arrays
    // of fields.
    u.btNaoUtilizarClick(4);
    EXPECT_EQ(u.edMesaFinal[3]->value(), 0);
}

}  // namespace
}  // namespace vantre::test
