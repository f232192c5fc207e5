// The table and tab map at the tests' snack bar: what its query lists and in which state, which
// actions each state offers on the map and in order entry, a number typed by the waiter in every
// state an account can be in, the opening of an account, and the map's actions on a selected
// account (reopen, release, cancel, SAT).

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include <memory>

#include "MesaTeste.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "service/mesa/GradeMesas.h"
#include "service/mesa/MapaMesas.h"
#include "service/mesa/VendaMesa.h"
#include "service/mesa/uControleMesa.h"
#include "shell/venda/EmissaoFiscal.h"
#include "shell/venda/uCancelamento.h"

namespace vantre::test {
namespace {

// Fixture for the tests that need the database, on top of MesaTeste. A table's id is 100 plus its
// number, so mes_001 = 104 is table 4, while tabs are identified by number alone.
class MapaMesas : public MesaTeste {
protected:
    // Builds the map for tables ("M") or tabs ("C"). The constructor refuses access by throwing
    // EAbort, which becomes a null pointer here; a test then checks the pointer and reads the
    // reason from the last dialog. Other exceptions pass through and fail the test.
    std::unique_ptr<TfrmControleMesa> Mapa(const char* tipo = "M") {
        try {
            return std::make_unique<TfrmControleMesa>(nullptr, tipo);
        } catch (const EAbort&) {
            return nullptr;
        }
    }
    // The map's rows as "number:status:kind".
    static std::string Linhas(const TMapaMesas& m) {
        // Rows are joined by a single blank in the order the query returned them, so comparing the
        // string also checks the sort order. An empty map gives "".
        std::string s;
        for (const LinhaMapa& l : m.Linhas())
            s += (s.empty() ? "" : " ") + std::to_string(l.nro_mesa) + ":" + std::to_string(l.status) + ":" + l.tipo_venda;
        return s;
    }
};

// Puts one account or reservation in each state, then compares the whole listing as a string. An
// account that should stay hidden would show up as an extra entry, so absence is checked together
// with presence.
TEST_F(MapaMesas, TheQueryListsLiveAccountsAndReservationsInTheirStates) {
    Sql("update mesa set sit_001 = 19, nome_reserva = 'SOUZA', hora_reserva = '20:30' where mes_001 = 104");
    const int aberta = Conta("M", 2, 8, {{kXBurguer, 2, 20.00}});
    Conta("M", 3, 21);
    const int fechada = Conta("M", 5, 1);
    // Status 1 with ven_015 = 1 is listed as 15, waiting for release. Table 6 gets the same status
    // 1 without the flag and must be missing from the list.
    Sql("update venda set ven_015 = 1 where ven_001 = " + std::to_string(fechada));
    Conta("M", 6, 1);  // closed and released: free again
    Conta("M", 8, 2);  // cancelled
    Conta("C", 7, 8);
    Conta("C", 9, 21);
    // Two advances on the same account: 15 in situation 4 and 99 in situation 2. Just the first
    // may count, so the pending value is 40 - 15 = 25; counting both would give 114 and a negative
    // balance.
    ExecutaSQLParametros("insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao)"
                         " values (:v, 1, 1, 15, 4), (:v2, 1, 1, 99, 2)",
                         {aberta, aberta});
    TMapaMesas mapa(ConexaoPadrao());
    mapa.Abre(1, "");
    // Tables come before tabs, each by ascending number. Table 4 appears through its reservation
    // alone, with the status of the table row, since it has no sale.
    EXPECT_EQ(Linhas(mapa), "2:8:M 3:21:M 4:19:M 5:15:M 7:8:C 9:21:C");
    const LinhaMapa& m2 = mapa.Linhas()[0];
    EXPECT_EQ(m2.id_mesa, 102);
    EXPECT_EQ(m2.id_venda, aberta);
    EXPECT_DOUBLE_EQ(m2.valor_venda, 40);
    EXPECT_DOUBLE_EQ(m2.valor_antecipado, 15);
    EXPECT_DOUBLE_EQ(m2.valor_pendente, 25);
    EXPECT_EQ(m2.desc_status, "EM ABERTO");
    EXPECT_EQ(m2.nome_cliente, "");
    const LinhaMapa& m4 = mapa.Linhas()[2];
    EXPECT_EQ(m4.descricao_mesa, "MESA 4 20:30");
    EXPECT_EQ(m4.nro_nome_mesa, "4 SOUZA");
    // A reservation has no sale behind it: id_venda is 0 and cod_venda is -1, so code using a row
    // must not assume that a sale exists.
    EXPECT_EQ(m4.id_venda, 0);
    EXPECT_EQ(m4.cod_venda, -1);
    EXPECT_EQ(mapa.Linhas()[4].descricao_mesa, "COMANDA 7");
    EXPECT_EQ(mapa.Linhas()[4].id_mesa, 0);
    // One kind, one number.
    mapa.Abre(1, "C");
    EXPECT_EQ(Linhas(mapa), "7:8:C 9:21:C");
    // The optional third argument narrows the list to one number. The later call without it must
    // bring back the full list of four tables.
    mapa.Abre(1, "M", 3);
    EXPECT_EQ(Linhas(mapa), "3:21:M");
    // The panels: the picture of each state, the reservation time, the total.
    TGradeMesas grade;
    mapa.Abre(1, "M");
    grade.SetLinhas(mapa.Linhas());
    // ASSERT rather than EXPECT, because the checks below index up to panel 3 and would read past
    // the end of a shorter list.
    ASSERT_EQ(grade.Paineis().size(), 4u);
    EXPECT_EQ(grade.Paineis()[0].imagem, TImagemMapa::imOcupada);
    EXPECT_EQ(grade.Paineis()[0].total, "40,00");
    EXPECT_EQ(grade.Paineis()[1].imagem, TImagemMapa::imFechada);
    EXPECT_EQ(grade.Paineis()[2].imagem, TImagemMapa::imReserva);
    EXPECT_EQ(grade.Paineis()[2].reserva, "20:30");
    EXPECT_EQ(grade.Paineis()[3].imagem, TImagemMapa::imLimpeza);
}

// Needs no database, so it uses plain TEST under a suite name of its own; GoogleTest does not
// allow TEST and TEST_F to share a suite name.
TEST(MapaMesasEstados, PicturesOfEachKindAndState) {
    // The mapping is not one to one. Tables show imLimpeza for both 15 and 2, and a free tab (4)
    // shares its picture with a pre-billed one (21), whereas a free table has a picture of its
    // own.
    const std::tuple<const char*, int, TImagemMapa> casos[] = {
        {"M", 4, TImagemMapa::imLivre},           {"M", 19, TImagemMapa::imReserva},
        {"M", 8, TImagemMapa::imOcupada},         {"M", 21, TImagemMapa::imFechada},
        {"M", 15, TImagemMapa::imLimpeza},        {"M", 2, TImagemMapa::imLimpeza},
        {"C", 4, TImagemMapa::imComandaFechada},  {"C", 8, TImagemMapa::imComandaOcupada},
        {"C", 21, TImagemMapa::imComandaFechada}, {"C", 15, TImagemMapa::imComandaLimpeza},
    };
    for (const auto& [tipo, status, imagem] : casos) EXPECT_EQ(ImagemMapa(tipo, status), imagem) << tipo << status;
}

// Each expected string holds twelve digits, one per action in the order given below. An open
// table, "011111011110", offers everything except open (first), reopen (seventh) and release
// (last).
TEST(MapaMesasEstados, WhichMapActionsEachStateOffers) {
    // open, pre-bill, close, transfer, join, advance, reopen, cancel, reserve, rename, persons, release
    struct Caso {
        bool linha;
        int status;
        const char* tipo;
        bool bloqueada;
        const char* acoes;
    };
    // The first case has no row selected and must offer nothing. The two open tabs differ in one
    // digit, the fifth: a blocked tab loses join and keeps the rest. Status 15 leaves release as
    // the single action.
    const Caso casos[] = {
        {false, 0, "M", false, "000000000000"}, {true, 4, "M", false, "111000001000"},
        {true, 19, "M", false, "111000001000"}, {true, 8, "M", false, "011111011110"},
        {true, 15, "M", false, "000000000001"}, {true, 21, "M", false, "011000110100"},
        {true, 8, "C", false, "011011010110"},  {true, 8, "C", true, "011001010110"},
        {true, 21, "C", false, "011000110100"}, {true, 2, "M", false, "000000000000"},
    };
    for (const Caso& c : casos) {
        const AcoesMapa a = AcoesStatusMapa(c.linha, c.status, c.tipo, c.bloqueada);
        std::string s;
        // The order of this list is the meaning of each digit. A new action has to be added here
        // and at the same position in each expected string, or the digits shift.
        for (bool b : {a.abertura, a.prefechamento, a.fechar, a.transferir, a.juntar, a.pagamento_antecipado, a.reabrir,
                       a.cancelar, a.reservar, a.renomear, a.pessoas, a.liberar})
            s += b ? '1' : '0';
        EXPECT_EQ(s, c.acoes) << c.linha << " " << c.status << c.tipo << c.bloqueada;
    }
}

// Same digit scheme as for the map, with eight actions. The extra input is whether the account has
// lines: on an open table, "11111001" without lines becomes "11111111" with them, adding lines and
// line transfer.
TEST(MapaMesasEstados, WhichOrderEntryActionsEachStateOffers) {
    // pre-bill, close, cancel, reserve, products, lines, line transfer, move
    struct Caso {
        bool linha;
        int status;
        const char* tipo;
        bool itens;
        const char* acoes;
    };
    // An open tab with lines still lacks line transfer and move, the last two digits. At status 21
    // pre-bill, close and cancel remain, for tables and tabs alike, so products can no longer be
    // added.
    const Caso casos[] = {
        {false, 0, "M", false, "00000000"}, {true, 4, "M", false, "11010000"}, {true, 19, "M", false, "11010000"},
        {true, 8, "M", false, "11111001"},  {true, 8, "M", true, "11111111"},  {true, 8, "C", true, "11111100"},
        {true, 15, "M", true, "00000000"},  {true, 21, "M", true, "11100000"}, {true, 21, "C", true, "11100000"},
    };
    for (const Caso& c : casos) {
        const AcoesLancamento a = AcoesStatusLancamento(c.linha, c.status, c.tipo, c.itens);
        std::string s;
        for (bool b : {a.prefechamento, a.fechar, a.cancelar, a.reservar, a.produtos, a.itens, a.transferir_item, a.mover})
            s += b ? '1' : '0';
        EXPECT_EQ(s, c.acoes) << c.linha << " " << c.status << c.tipo << c.itens;
    }
}

// Runs one typed number per case against a freshly reset database and checks four results: whether
// order entry opened, the last message, the statuses left in the account's sales and the selection
// on the map.
TEST_F(MapaMesas, ANumberTypedInEveryStateOfItsAccount) {
    struct Caso {
        const char* nome;
        const char* tipo;
        const char* digitado;
        // Answers to the questions the case will raise, queued in order before the number is
        // entered. Cases that should raise no question leave it empty.
        std::vector<DialogResult> respostas;
        bool supervisor;
        const char* mensagem;  // the last box shown; "" none
        bool lancamento;       // order entry opened
        const char* depois;    // the account's sales afterwards: "status" of each, by id
    };
    const Caso casos[] = {
        {"free table", "M", "3", {}, false, "", true, "8"},
        {"reserved, opened anyway", "M", "4", {DialogResult::Yes}, false,
         "A mesa está reservada, gostaria de abrir mesmo assim?", true, "8"},
        {"reserved, left", "M", "4", {DialogResult::No}, false, "A mesa está reservada, gostaria de abrir mesmo assim?",
         false, ""},
        {"open", "M", "5", {}, false, "", true, "8"},
        {"pre-billed, reopened by a supervisor", "M", "6", {DialogResult::Yes}, true,
         "A mesa encontra-se fechada, deseja reabrir a mesa selecionada?", true, "8"},
        {"pre-billed, left closed", "M", "6", {DialogResult::No}, false,
         "A mesa encontra-se fechada, deseja reabrir a mesa selecionada?", false, "21"},
        {"closed, released", "M", "7", {DialogResult::Yes}, false, "Deseja liberar esta mesa?", false, "1"},
        {"unknown table", "M", "99", {}, false, "Mesa inexistente!", false, ""},
        {"not a number", "M", "1a", {}, false, "Mesa inexistente!", false, ""},
        {"free tab", "C", "5", {}, false, "", true, "8"},
        {"blocked tab with an account", "C", "13", {}, false, "Comanda bloqueada!", false, "8"},
        {"blocked tab without one", "C", "14", {}, false, "Comanda inexistente!", false, ""},
        {"unknown tab", "C", "77", {}, false, "Comanda inexistente!", false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from the same state, because earlier ones open, reopen or release
        // accounts. Table 4 is reserved again and tabs 13 and 14 are blocked (status 5); tab 13
        // then gets an account and 14 does not, which separates the two tab refusals.
        Sql("delete from vendaitem; delete from venda; update mesa set sit_001 = 4, nome_reserva = null,"
            " hora_reserva = null; update mesa set sit_001 = 19, nome_reserva = 'SOUZA' where mes_001 = 104;"
            "update comanda set sit_001 = case when com_003 in (13, 14) then 5 else 4 end");
        Conta("M", 1, 8);  // the row selected before the number is typed
        Conta("M", 5, 8);
        Conta("M", 6, 21);
        Sql("update venda set ven_015 = 1 where ven_001 = " + std::to_string(Conta("M", 7, 1)));
        Conta("C", 13, 8);
        auto mapa = Mapa(c.tipo);
        ASSERT_NE(mapa, nullptr);
        // Used as a flag: nonzero on the table map, where row 0 exists because table 1 was just
        // opened, and 0 for tabs. It decides whether a row is selected explicitly.
        const int id_mesa = std::string(c.tipo) == "M" ? mapa->qrVendaMesa.Linhas()[0].nro_mesa : 0;
        if (id_mesa) {
            ASSERT_TRUE(mapa->PosicionaLinha(1, "M"));
        }
        const int antes = mapa->IndiceSelecionado() >= 0 ? mapa->Selecionada()->nro_mesa : 0;
        // Drops whatever was shown while the map was being built, so that the checks below see
        // just the dialogs caused by the typed number.
        dialogs.Clear();
        for (DialogResult r : c.respostas) dialogs.Answer(r);
        if (c.supervisor) Supervisor("gerente", "g2");
        mapa->edMesa->setText(c.digitado);
        // The handler for leaving the field is called directly, so the test does not depend on
        // keyboard focus.
        mapa->edMesaExit();
        bool lancamento = false;
        // Order entry counts as opened when a modal dialog with this class name was recorded. The
        // search covers the whole record, since messages may be shown around it.
        for (const ShownDialog& d : dialogs.Shown()) lancamento |= d.Kind == "modal" && d.Text == "TfrmControlemesalancamento";
        EXPECT_EQ(lancamento, c.lancamento);
        std::string ultima;
        for (const ShownDialog& d : dialogs.Shown())
            if (d.Kind == "message") ultima = d.Text;
        EXPECT_EQ(ultima, c.mensagem);
        int numero = 0;
        TryStrToInt(c.digitado, numero);
        // Sales on tables are found by table id and those on tabs by tab number: typing 6 looks up
        // ven_025 = 106, while tab 13 looks up ven_026 = 13.
        const std::string conta = std::string(c.tipo) == "M" ? "ven_024 = 'M' and ven_025 = " + std::to_string(100 + numero)
                                                             : "ven_024 = 'C' and ven_026 = " + std::to_string(numero);
        // Without matching rows string_agg yields null, turned into "" to match the cases that
        // leave no account. Typing 3 must give "8", a newly created sale, and releasing table 7
        // must leave its sale at "1".
        EXPECT_EQ(Texto("select coalesce(string_agg(sit_001::text, ',' order by ven_001), '') from venda where " + conta),
                  c.depois);
        EXPECT_TRUE(mapa->edMesa->text().isEmpty());
        // A refusal keeps the row selected before.
        if (!c.lancamento && std::string(c.mensagem).find('?') == std::string::npos && antes != 0) {
            // The condition picks plain refusals: no order entry and no question mark in the
            // message. Typing 99 with table 1 selected must leave table 1 selected; cases ending
            // in a question are not checked here.
            EXPECT_EQ(mapa->Selecionada()->nro_mesa, antes);
        }
    }
}

TEST_F(MapaMesas, OpeningWritesTheSaleAndClearsTheReservationInOneStep) {
    Sql("update mesa set sit_001 = 19, nome_reserva = 'SOUZA', telefone_reserva = '1199', data_reserva = current_date,"
        " hora_reserva = '20:30' where mes_001 = 104");
    // A sale of another kind takes id 40, so the opening below must get 41: numbering runs over
    // the company's sales of all kinds.
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001) values (40, 1, 'B', 1)");
    // The last two arguments are the table id and the tab number; the one that does not apply is
    // passed as 0.
    const int id = AbreVendaMesa(ConexaoPadrao(), 1, "M", 104, 0);
    EXPECT_EQ(id, 41);
    // concat_ws skips nulls, so the nullable tab column is turned into '-' to keep the other
    // fields in position.
    EXPECT_EQ(Venda(id, "ven_029, ven_024, sit_001, ven_025, coalesce(ven_026::text, '-'), cli_001, usu_001_1,"
                        " id_caixa_abertura, ven_023, ven_002, terminal_abertura <> ''"),
              "41|M|8|104|-|1|1|1|N|0|t");
    // The table row goes back to 4 although an account is now open on it: occupation is read from
    // the sale, and the row keeps just the reservation state.
    EXPECT_EQ(Texto("select concat_ws('|', sit_001, coalesce(nome_reserva, '-'), coalesce(hora_reserva::text, '-'))"
                    " from mesa where mes_001 = 104"),
              "4|-|-");
    // A second opening of the same table, as by another workstation whose map did not show it yet.
    dialogs.Clear();
    // Refusal is reported as id 0 plus a message, and the count below shows that no second sale
    // was written.
    EXPECT_EQ(AbreVendaMesa(ConexaoPadrao(), 1, "M", 104, 0), 0);
    EXPECT_EQ(dialogs.LastMessage(), kMsgVendaAtiva);
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_025 = 104"), 1);
    // A tab by its number; a table that no longer exists.
    EXPECT_EQ(Venda(AbreVendaMesa(ConexaoPadrao(), 1, "C", 0, 9), "ven_024, coalesce(ven_025::text, '-'), ven_026"),
              "C|-|9");
    EXPECT_EQ(AbreVendaMesa(ConexaoPadrao(), 1, "C", 0, 9), 0);
    EXPECT_EQ(dialogs.LastMessage(), kMsgVendaAtiva);
    EXPECT_EQ(AbreVendaMesa(ConexaoPadrao(), 1, "M", 999, 0), 0);
    EXPECT_EQ(dialogs.LastMessage(), "Mesa inexistente!");
    // The sale of kind B, the table account and the tab account. The three refused openings must
    // have left nothing behind.
    EXPECT_EQ(Inteiro("select count(*) from venda where emp_001 = 1"), 3);
}

// Access is checked per kind: the tab map still opens with table access revoked, but its table
// option is disabled. An open cash register is required as well.
TEST_F(MapaMesas, TheMapRefusesAUserWithoutAccessAndKeepsItsSelectionAcrossARefresh) {
    Sql("update usuarios set b_acesso_venda_mesa = false where usu_001 = 1");
    EXPECT_EQ(Mapa("M"), nullptr);
    EXPECT_EQ(dialogs.LastMessage(), "Acesso negado para o usuário ANA!");
    auto mapa = Mapa("C");
    ASSERT_NE(mapa, nullptr);
    EXPECT_FALSE(mapa->rbMesa->isEnabled());
    Sql("update usuarios set b_acesso_venda_comanda = false where usu_001 = 1");
    EXPECT_EQ(Mapa("C"), nullptr);
    Sql("update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true where usu_001 = 1");
    ProjetoAtual().iIDCaixa = 0;
    EXPECT_EQ(Mapa("M"), nullptr);
    EXPECT_EQ(dialogs.LastMessage(), "Não existe caixa aberto para o usuário ANA!");
    // Put back because the maps built below need an open cash register to get past the
    // constructor.
    ProjetoAtual().iIDCaixa = 1;

    Conta("M", 2, 8);
    Conta("M", 6, 8);
    mapa = Mapa("M");
    ASSERT_NE(mapa, nullptr);
    EXPECT_FALSE(mapa->acAberturaDeMesa->isEnabled());
    // The index counts from 0, so 1 is the second panel, table 6.
    mapa->PainelClicado(1);
    EXPECT_EQ(mapa->edMesa->text(), "6");
    Conta("M", 1, 8);  // opened elsewhere: comes first
    // Table 1 now sorts first and moves table 6 from index 1 to 2. The selection must follow the
    // account, not the position, or the next action would hit table 2.
    mapa->Atualiza();
    EXPECT_EQ(mapa->Selecionada()->nro_mesa, 6);
    EXPECT_EQ(mapa->property("tipo_venda").toString(), "M");
    // The account screens are offered once registered (the join's too).
    EXPECT_TRUE(mapa->acJuntarMesas->isVisible());
    EXPECT_TRUE(mapa->acPrefechamento->isVisible());  // the pre-bill screens are registered
    EXPECT_TRUE(mapa->acCancelaMesa->isVisible() && mapa->acCancelaMesa->isEnabled());
    // Checking the option switches the filter and reloads at once. No tab has an account here, so
    // the list is empty and cancel must be disabled for lack of a row.
    mapa->rbComanda->setChecked(true);
    EXPECT_EQ(mapa->tipo_filtro, "C");
    EXPECT_TRUE(mapa->qrVendaMesa.Linhas().empty());
    EXPECT_FALSE(mapa->acCancelaMesa->isEnabled());
}

// Walks one map through several actions in sequence, so each step depends on the list having been
// refreshed after the one before. Answers and credentials are queued before each call because the
// dialogs consume them while it runs.
TEST_F(MapaMesas, ReopenReleaseAndCancelOfTheSelectedAccount) {
    const int pre = Conta("M", 2, 21, {{kXBurguer, 1, 20.00}});
    const int fechada = Conta("M", 3, 1);
    Sql("update venda set ven_015 = 1 where ven_001 = " + std::to_string(fechada));
    const int vazia = Conta("C", 4, 8);
    const int paga = Conta("C", 5, 8, {{kRefri, 1, 6.00}});
    // Given no situation, this advance counts as received and blocks the cancellation until it is
    // set to 2 further down.
    ExecutaSQLParametros("insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor) values (:v, 1, 1, 6)",
                         VariantArray{paga});
    auto mapa = Mapa("M");
    ASSERT_NE(mapa, nullptr);
    // Reopen: ANA has no right of her own, the supervisor gives it.
    ASSERT_TRUE(mapa->PosicionaLinha(2, "M"));
    dialogs.Answer(DialogResult::Yes);
    Supervisor("gerente", "g2");
    EXPECT_TRUE(mapa->acReabrirMesaExecute());
    EXPECT_EQ(Venda(pre, "sit_001"), "8");
    // Release.
    ASSERT_TRUE(mapa->PosicionaLinha(3, "M"));
    EXPECT_TRUE(mapa->acLimparMesa->isEnabled());
    dialogs.Answer(DialogResult::Yes);
    mapa->acLimparMesaExecute();
    EXPECT_EQ(Venda(fechada, "ven_015"), "0");
    // Procura returns -1 when the number is not listed: clearing ven_015 turns status 15 back into
    // a closed sale that the map leaves out.
    EXPECT_EQ(mapa->qrVendaMesa.Procura(3, "M"), -1);
    // Cancel: an empty tab is deleted; one with an advance payment stays; one with lines is
    // cancelled with the supervisor's justification.
    mapa->rbComanda->setChecked(true);
    ASSERT_TRUE(mapa->PosicionaLinha(4, "C"));
    dialogs.Answer(DialogResult::Yes);
    mapa->acCancelaMesaExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Venda cancelada com sucesso!");
    // The empty tab's row is gone altogether, whereas the tab with a line keeps its row at status
    // 2, together with the reason.
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_001 = " + std::to_string(vazia)), 0);
    ASSERT_TRUE(mapa->PosicionaLinha(5, "C"));
    mapa->acCancelaMesaExecute();
    EXPECT_EQ(dialogs.LastMessage(), "A venda não pode ser cancelada pois já recebeu pagamento!");
    Sql("update venda_pag_antecipado set id_situacao = 2");
    dialogs.Answer(DialogResult::Yes);
    Supervisor("gerente", "g2");
    Justificativa("CLIENTE DESISTIU");
    mapa->acCancelaMesaExecute();
    EXPECT_EQ(Venda(paga, "sit_001"), "2");
    // Searches for the text instead of comparing the whole column, so other content stored with
    // the justification does not matter.
    EXPECT_NE(Venda(paga, "ven_027").find("CLIENTE DESISTIU"), std::string::npos);
}

// An open sale moves from 8 to 21 and records the user in usu_001_2. A closed one returns false
// and stays at 1, so a late pre-bill cannot bring a finished account back.
TEST_F(MapaMesas, PreBillOnlyFromAnOpenOrAwaitingSale) {
    const int aberta = Conta("M", 1, 8);
    const int fechada = Conta("M", 2, 1);
    EXPECT_TRUE(MarcaPreFechamento(aberta));
    EXPECT_EQ(Venda(aberta, "sit_001, usu_001_2"), "21|1");
    EXPECT_FALSE(MarcaPreFechamento(fechada));
    EXPECT_EQ(Venda(fechada, "sit_001"), "1");
}

class EmissaoSatTeste : public EmissaoFiscal {
public:
    bool EnviaNFCeContingencia(const std::vector<NFCePendente>&, int& n) override {
        n = 0;
        return true;
    }
    DocumentosEmissao Documentos() const override { return {true, false, false, false}; }
    bool AutorizarCFe(int id_venda, int, int& codigo, std::string& mensagem) override {
        // Recorded before the possible throw, so that a failed communication also counts as an
        // attempt.
        vendas.push_back(id_venda);
        if (falha) throw Exception("porta fechada");
        codigo = 1999;
        mensagem = "Rejeição";
        return false;
    }
    std::vector<int> vendas;
    bool falha = false;
};

// Creates two closed sales, then a newer open one, then a newer closed one in company 2. The sale
// chosen must be the second, which rules out picking by highest id alone.
TEST_F(MapaMesas, SatIssuesTheLastClosedSaleOnlyWithTheWorkstationsSat) {
    Conta("M", 1, 1);
    const int ultima = Conta("M", 2, 1);
    Conta("M", 3, 8);
    // Another company's newer closed sale is not this company's.
    CriaEmpresa(2, "OUTRA LOJA");
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001) values (" + std::to_string(ultima + 50) +
        ", 2, 'B', 1)");
    auto mapa = Mapa("M");
    ASSERT_NE(mapa, nullptr);
    mapa->SatExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Emissão de CF-e (SAT) não disponível nesta estação!");
    EmissaoSatTeste sat;
    // Registers a pointer to a local object, so it has to be reset to null before the test
    // returns. The checks in between are EXPECTs, which do not leave the function when they fail.
    DefineEmissaoFiscal(&sat);
    mapa->SatExecute();
    // Comparing the whole vector shows both the right sale and a single attempt; the earlier call
    // without a device must not have reached it.
    EXPECT_EQ(sat.vendas, std::vector<int>{ultima});
    EXPECT_EQ(dialogs.LastMessage(), "Código erro SAT: 1999\r\nRejeição");
    // A thrown exception must end as a message with its text on the second line and not escape
    // from the map's action.
    sat.falha = true;
    mapa->SatExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Problema ao comunicar-se com o SAT. Detalhes do erro:\r\nporta fechada");
    Sql("update venda set tipofiscal = 'SAT' where ven_001 = " + std::to_string(ultima));
    mapa->SatExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Arquivo fiscal já emitido para esta venda");
    // Still the rejected and the failed attempt: a sale already marked 'SAT' is refused before the
    // device is asked.
    EXPECT_EQ(sat.vendas.size(), 2u);
    DefineEmissaoFiscal(nullptr);
}

}  // namespace
}  // namespace vantre::test
