// The preparation monitor and the house summary on the real database: the cards of the lines in
// production (captions of every kind of sale, quantities with "1/2", sizes, options, waiter), the
// place filter kept per workstation, "Pronto" handing a card to the delivery monitor and
// "Entregue" taking it off both, the colours by age against the product's preparation time, the
// 10-second refresh; the summary of a seeded shift against totals worked out by hand. The monitor in
// its four colours, the delivery monitor and the summary are saved as artefacts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "base/SettingsStore.h"
#include "service/mesa/tests/MesaTeste.h"
#include "service/producao/uMonitorpreparo.h"
#include "service/producao/uResumodacasa.h"

namespace vantre::test {
namespace {

// Each test seeds sales, puts chosen lines in production by direct updates, and then reads the
// monitor through its cards, panels and labels. The monitor's second constructor argument picks
// its role: 1 for production, 2 for delivery.
class MonitorPreparo : public MesaTeste {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the statement below needs its database
        // connection.
        MesaTeste::SetUp();
        // The options text of a line comes from the database's own function; where this build has
        // none yet, the tests' database gets a plain one (the options' names, in name order).
        Sql(R"SQL(DO $do$ BEGIN
              IF NOT EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'fn_string_opcionais') THEN
                CREATE FUNCTION fn_string_opcionais(integer, integer, integer, boolean) RETURNS text
                LANGUAGE sql STABLE AS $f$
                  SELECT string_agg(o.descricao, ', ' ORDER BY o.descricao) FROM vendaitemopcional vo
                    JOIN opcional o ON o.id_opcional = vo.id_opcional AND o.id_empresa = vo.id_empresa
                   WHERE vo.id_venda = $1 AND vo.id_vendaitem = $2 AND vo.id_empresa = $3 $f$;
              END IF; END $do$)SQL");
    }
    // Puts a line in production, launched `minutos` ago, for role `papel`.
    void EmProducao(int venda, int item, int minutos = 1, int papel = 2) {
        // Also clears b_entregue, so a line can be put back in production with a new age. The
        // launch time is set relative to the database's own clock. Sales are looked up in company
        // 1 only.
        Sql("update vendaitem set b_producao = true, b_entregue = false, ite_013 = " + std::to_string(papel) +
            ", data_hora_lancamento = localtimestamp - interval '" + std::to_string(minutos) +
            " minutes' where emp_001 = 1 and ven_001 = " + std::to_string(venda) + " and ite_001 = " +
            std::to_string(item));
    }
    // Flattens each card to "caption|quantity|product", so one comparison checks the content, the
    // number and the order of the cards.
    static std::vector<std::string> Legendas(const TfrmMonitorpreparo& m) {
        std::vector<std::string> r;
        for (const TCartaoPreparo& c : m.Cartoes())
            r.push_back(c.mesa_delivery + "|" + c.quantidade + "|" + c.produto);
        return r;
    }
};

TEST_F(MonitorPreparo, CardsShowTheLinesInProductionOfSalesStillInService) {
    Sql("insert into opcional (id_opcional, id_empresa, descricao, valor) values (1, 1, 'BACON', 3)");
    const int mesa = Conta("M", 2, 8, {{kXBurguer, 2, 20}, {kPizza, 0.5, 40}, {kPizza, 0.5, 40}, {kRefri, 1, 6}});
    Sql("update vendaitem set gar_001 = 4, numero_pedido = 7, ite_006 = 'SEM CEBOLA' where ite_001 = 1 and ven_001 = " +
        std::to_string(mesa));
    // Both halves carry the same group number, which makes them two parts of one item, and size G,
    // which the card spells out as "(GRANDE)".
    Sql("update vendaitem set item_fracionado = 1, b_venda_tamanho = true, tamanho = 'G' where ite_001 in (2, 3)"
        " and ven_001 = " + std::to_string(mesa));
    ExecutaSQLParametros("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional, qtde) values"
                         " (:v, 1, 1, 1, 1)",
                         VariantArray{mesa});
    for (int i = 1; i <= 4; ++i) EmProducao(mesa, i, 1, i == 4 ? 3 : 2);
    // The tab has status 21 rather than 8, and its line must still appear.
    const int comanda = Conta("C", 5, 21, {{kSuco, 1, 8.5}});
    EmProducao(comanda, 1);
    const int delivery = Conta("C", 6, 8, {{kRefri, 3, 6}});
    // Turns the tab into a delivery with status 6. Its caption is then the bare word "DELIVERY",
    // with no number.
    Sql("update venda set ven_024 = 'D', sit_001 = 6, ven_026 = null where ven_001 = " + std::to_string(delivery));
    EmProducao(delivery, 1);
    const int balcao = Conta("C", 7, 8, {{kXBurguer, 1, 20}});
    Sql("update venda set ven_024 = 'B', ven_026 = null where ven_001 = " + std::to_string(balcao));
    EmProducao(balcao, 1);
    // Not shown: closed, cancelled and at-a-workstation sales, a cancelled line, a line of no place,
    // a line not in production.
    for (int situacao : {1, 2, 0}) EmProducao(Conta("M", 3 + situacao, situacao, {{kRefri, 1, 6}}), 1);
    const int outra = Conta("M", 8, 8, {{kRefri, 1, 6}, {kRefri, 1, 6}, {kRefri, 1, 6}});
    EmProducao(outra, 1);
    EmProducao(outra, 2, 1, 0);
    Sql("update vendaitem set sit_001 = 2 where ite_001 = 1 and ven_001 = " + std::to_string(outra));

    TfrmMonitorpreparo m(nullptr, 1);
    EXPECT_EQ(m.lbTitulo->text().toStdString(), "MONITOR DE PRODUÇÃO");
    // Seven cards are expected, in the order the sales were created and, within a sale, by line
    // number. The two halves stay separate cards.
    EXPECT_EQ(Legendas(m), (std::vector<std::string>{
                               "MESA 2|2,00|X-BURGUER", "MESA 2|1/2|PIZZA CALABRESA (GRANDE)",
                               "MESA 2|1/2|PIZZA CALABRESA (GRANDE)", "MESA 2|1,00|REFRIGERANTE LATA",
                               "COMANDA 5|1,00|SUCO NATURAL", "DELIVERY|3,00|REFRIGERANTE LATA",
                               "VENDA|1,00|X-BURGUER"}));
    const TCartaoPreparo& x = m.Cartoes()[0];
    EXPECT_EQ(x.garcom, "GARÇOM: CARLOS");
    EXPECT_EQ(x.numero_pedido, "7");
    EXPECT_EQ(x.observacao, "SEM CEBOLA");
    // Looks for the option's name only, because the surrounding text depends on which version of
    // the database function is installed.
    EXPECT_NE(x.opcionais.find("BACON"), std::string::npos) << x.opcionais;
    // Hours and minutes since the launch, which EmProducao set one minute back.
    EXPECT_EQ(x.tempo_producao, "00:01");
    // Card 1 is the first half pizza; its group has two lines, hence 2.
    EXPECT_EQ(m.Cartoes()[1].qtde_fracao, 2);
    // Card 4 is the tab's line. With no waiter to show, the text is empty and does not keep the
    // "GARÇOM:" prefix.
    EXPECT_EQ(m.Cartoes()[4].garcom, "");
    EXPECT_EQ(m.Paineis().size(), 7u);
    EXPECT_EQ(m.lbLegenda[0]->text().toStdString(), "Até 15 minutos");
    EXPECT_EQ(m.lbLegenda[3]->text().toStdString(), "Acima de 45 min.");
    // A third of a fraction, and a quantity still to print in place of the line's.
    Sql("update vendaitem set quantidade_impressao = 0.3333 where ite_001 = 2 and ven_001 = " + std::to_string(mesa));
    Sql("update vendaitem set quantidade_impressao = 1.5 where ite_001 = 1 and ven_001 = " + std::to_string(mesa));
    m.AbreConsulta();
    EXPECT_EQ(m.Cartoes()[0].quantidade, "1,50");
    EXPECT_EQ(m.Cartoes()[1].quantidade, "1/3");
}

// One line is launched for each of the roles 2, 3 and 4, so the cards on show reveal which filter
// is in force.
TEST_F(MonitorPreparo, ThePlaceFilterIsKeptPerWorkstation) {
    const int mesa = Conta("M", 2, 8, {{kXBurguer, 1, 20}, {kRefri, 1, 6}, {kSuco, 1, 8.5}});
    EmProducao(mesa, 1, 1, 2);
    EmProducao(mesa, 2, 1, 3);
    EmProducao(mesa, 3, 1, 4);
    // Stored before the monitor is built, because the constructor is what must pick the setting
    // up.
    GravaNumeroXML("PRE_INDICEMONITORPRODUCAO", 3, ArquivoConfiguracao());
    {
        TfrmMonitorpreparo m(nullptr, 1);
        // The combo index equals the role it filters by: 3 is "Bar" and keeps only the soft drink,
        // launched for role 3. Index 0 filters nothing and shows all three lines.
        EXPECT_EQ(m.cbLocal->currentIndex(), 3);
        EXPECT_EQ(m.cbLocal->itemText(3).toStdString(), "Bar");
        EXPECT_EQ(Legendas(m), (std::vector<std::string>{"MESA 2|1,00|REFRIGERANTE LATA"}));
        m.cbLocal->setCurrentIndex(2);  // "Cozinha"
        EXPECT_EQ(Legendas(m), (std::vector<std::string>{"MESA 2|1,00|X-BURGUER"}));
        m.cbLocal->setCurrentIndex(0);
        EXPECT_EQ(m.Cartoes().size(), 3u);
        m.cbLocal->setCurrentIndex(2);
        // Closes the monitor on index 2, a different value from the seeded 3, so the check after
        // this block cannot pass on the old setting.
        m.reject();
    }
    // The default of -1 tells a missing setting apart from a stored index.
    EXPECT_EQ(LerInteiroXML("PRE_INDICEMONITORPRODUCAO", ArquivoConfiguracao(), -1), 2);
    // A second monitor must open on the place the first one left.
    TfrmMonitorpreparo m(nullptr, 1);
    EXPECT_EQ(m.cbLocal->currentIndex(), 2);
}

TEST_F(MonitorPreparo, ReadyMovesACardToDeliveryAndDeliveredTakesItOffBoth) {
    const int mesa = Conta("M", 2, 8, {{kXBurguer, 1, 20}, {kRefri, 1, 6}});
    EmProducao(mesa, 1);
    EmProducao(mesa, 2);
    // Both monitors are open from the start, as on two workstations; each sees the other's changes
    // only when it reloads.
    TfrmMonitorpreparo producao(nullptr, 1);
    TfrmMonitorpreparo entrega(nullptr, 2);
    EXPECT_EQ(entrega.lbTitulo->text().toStdString(), "MONITOR DE ENTREGA");
    ASSERT_EQ(producao.Cartoes().size(), 2u);
    EXPECT_TRUE(entrega.Cartoes().empty());
    EXPECT_EQ(entrega.Paineis().empty(), true);
    // "Pronto" on the first card, as the kitchen touches it.
    QPushButton* pronto = producao.Paineis()[0]->findChild<QPushButton*>("btPronto");
    // Stops the test here if the button is missing, since the click below would go through a null
    // pointer.
    ASSERT_NE(pronto, nullptr);
    pronto->click();
    // Runs whatever the click left in the event queue before the cards are counted. The panel may
    // be gone by then, so the button pointer is not used again.
    QApplication::processEvents();
    ASSERT_EQ(producao.Cartoes().size(), 1u);
    EXPECT_EQ(producao.Cartoes()[0].item, 2);
    // Calls the timer's handler directly instead of waiting ten seconds for a tick.
    entrega.tmAtualizaTimer();
    ASSERT_EQ(entrega.Cartoes().size(), 1u);
    EXPECT_EQ(entrega.Cartoes()[0].item, 1);
    // A card that has reached delivery is ready already, so it offers only "Entregue".
    EXPECT_EQ(entrega.Paineis()[0]->findChild<QPushButton*>("btPronto"), nullptr);
    SalvaTela(entrega, "monitor_entrega.png");
    QPushButton* entregue = entrega.Paineis()[0]->findChild<QPushButton*>("btEntregue");
    ASSERT_NE(entregue, nullptr);
    entregue->click();
    QApplication::processEvents();
    EXPECT_TRUE(entrega.Cartoes().empty());
    // The row is read back to show that the delivery was stored and not merely dropped from the
    // screen.
    EXPECT_EQ(Linha(mesa, 1, "b_producao, b_entregue"), "f|t");
    // "Entregue" straight from production.
    producao.btEntregueClick(mesa, 2);
    EXPECT_TRUE(producao.Cartoes().empty());
    entrega.tmAtualizaTimer();
    EXPECT_TRUE(entrega.Cartoes().empty());
    EXPECT_EQ(Linha(mesa, 2, "b_producao, b_entregue"), "f|t");
}

// Two conditions decide the colour. The age must exceed the product's preparation time, and then
// 15, 30 and 45 minutes start green, yellow and red.
TEST_F(MonitorPreparo, ColoursFollowTheAgeOnlyPastThePreparationTime) {
    struct Caso {
        int minutos, preparo;
        TCorPreparo cor;
    };
    // The cases sit on the limits: 45 is red and 44 yellow, 30 is yellow and 29 green, 15 is green
    // and 14 has no colour. An age of 50 against a preparation time of 60 stays plain, and so does
    // 40 against 40, because the age must be strictly greater.
    const Caso casos[] = {
        {50, 20, TCorPreparo::Vermelho}, {50, 60, TCorPreparo::Padrao}, {45, 44, TCorPreparo::Vermelho},
        {44, 10, TCorPreparo::Amarelo},  {30, 29, TCorPreparo::Amarelo}, {29, 10, TCorPreparo::Verde},
        {15, 0, TCorPreparo::Verde},     {14, 0, TCorPreparo::Padrao},   {40, 40, TCorPreparo::Padrao},
    };
    const int mesa = Conta("M", 2, 8, {{kXBurguer, 1, 20}});
    TfrmMonitorpreparo m(nullptr, 1);
    for (const Caso& c : casos) {
        // Relaunches the same line with another age, so there is one card in every case.
        EmProducao(mesa, 1, c.minutos);
        Sql("update materiais set tempo_producao = " + std::to_string(c.preparo) + " where mat_001 = 1");
        m.AbreConsulta();
        ASSERT_EQ(m.Cartoes().size(), 1u);
        EXPECT_EQ(m.Cor(0), c.cor) << c.minutos << " " << c.preparo;
        // The free function, given the card's time as text, must agree with the monitor's own
        // method.
        EXPECT_EQ(CorTempoPreparo(m.Cartoes()[0].tempo_producao, c.preparo), c.cor);
    }
    // An age over a day keeps counting in hours.
    EmProducao(mesa, 1, 26 * 60 + 5);
    // 26 * 60 + 5 is 1565 minutes, shown as "26:05" and not wrapped to "02:05". The preparation
    // time is still the 40 of the last case, so the card is red.
    m.AbreConsulta();
    EXPECT_EQ(m.Cartoes()[0].tempo_producao, "26:05");
    EXPECT_EQ(m.Cor(0), TCorPreparo::Vermelho);
    // The delivery monitor draws no colour.
    Sql("update vendaitem set b_producao = false");
    // With b_producao false and b_entregue still false, the line now belongs to the delivery
    // monitor. Its age is unchanged, so only the monitor's role can account for the missing
    // colour.
    TfrmMonitorpreparo entrega(nullptr, 2);
    ASSERT_EQ(entrega.Cartoes().size(), 1u);
    EXPECT_EQ(entrega.Cor(0), TCorPreparo::Padrao);
}

TEST_F(MonitorPreparo, TheMonitorRefreshesEveryTenSecondsInItsFourColours) {
    const int mesa = Conta("M", 2, 8, {{kXBurguer, 1, 20}, {kRefri, 1, 6}, {kSuco, 1, 8.5}, {kPizza, 1, 40}});
    // Every product gets 5 minutes, less than any age below, so the age alone decides the colours.
    Sql("update materiais set tempo_producao = 5");
    // One age per colour band: 10 is under 15, 20 under 30, 35 under 45, and 50 is above them all.
    const int idades[] = {10, 20, 35, 50};
    for (int i = 0; i < 4; ++i) EmProducao(mesa, i + 1, idades[i]);
    TfrmMonitorpreparo m(nullptr, 1);
    EXPECT_EQ(m.tmAtualiza->interval(), 10000);
    EXPECT_TRUE(m.tmAtualiza->isActive());
    const TCorPreparo cores[] = {TCorPreparo::Padrao, TCorPreparo::Verde, TCorPreparo::Amarelo, TCorPreparo::Vermelho};
    ASSERT_EQ(m.Cartoes().size(), 4u);
    // The ages rise with the line number, so this also shows that the cards are listed by line and
    // not with the oldest first.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(m.Cor(i), cores[i]) << i;
    // Panel 3 belongs to the 50-minute card; its style must carry the red itself, not just the
    // computed colour value.
    EXPECT_TRUE(m.Paineis()[3]->styleSheet().contains("#FF4040"));
    m.resize(1280, 520);
    m.show();
    SalvaTela(m, "monitor_preparo.png");
    // A line another workstation puts in production shows at the next tick.
    const int outra = Conta("C", 9, 8, {{kSuco, 2, 8.5}});
    EmProducao(outra, 1);
    // Five cards are expected after the reload: the table's four and the tab's new one.
    m.tmAtualizaTimer();
    EXPECT_EQ(m.Cartoes().size(), 5u);
    m.hide();
}

// Writes sales, closings and cash movements straight into their tables, so each total can be
// worked out from the calls in the test.
class ResumoCasa : public MesaTeste {
protected:
    void Venda(int id, const char* tipo, int situacao, double total) {
        // The sale's id also serves as its ven_029; :id appears twice in the statement but takes a
        // single value from the list.
        ExecutaSQLParametros("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, cli_001, usu_001_1, ven_023,"
                             " id_caixa_abertura, ven_009) values (:id, 1, :id, :tipo, :sit, 1, 1, 'N', 1, :total)",
                             VariantArray{id, std::string(tipo), situacao, total});
    }
    // Adds a closing with `linhas` payment lines numbered from 1, the numbers that Movimento
    // refers to as `linha`.
    void Encerramento(int enc, int venda, int situacao, int linhas) {
        ExecutaSQLParametros("insert into encerravenda (enc_001, emp_001, ven_001, sit_001) values (:e, 1, :v, :s)",
                             VariantArray{enc, venda, situacao});
        for (int i = 1; i <= linhas; ++i)
            ExecutaSQLParametros("insert into encerravendaitem (emp_001, enc_001, ite_001, id_formapgto) values"
                                 " (1, :e, :i, 1)",
                                 VariantArray{enc, i});
    }
    // Runs on across all the shifts of a test, so no two movements share a number.
    int item_ = 0;
    // A `venda`, `enc` or `linha` of 0 is stored as null, which suits movements that belong to no
    // sale. Type "E" adds to the balance and "S" takes away from it.
    void Movimento(int caixa, const char* tipo, const char* classificacao, double valor, int venda = 0, int enc = 0,
                   int linha = 0) {
        ExecutaSQLParametros(
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, classificacao, id_venda,"
            " id_encerravenda, item_encerravenda) values (:c, 1, :i, :t, :valor, :cl, :v, :e, :l)",
            VariantArray{caixa, ++item_, std::string(tipo), valor, std::string(classificacao),
                         venda ? Variant(venda) : Variant(Null), enc ? Variant(enc) : Variant(Null),
                         linha ? Variant(linha) : Variant(Null)});
    }
};

TEST_F(ResumoCasa, TheLatestShiftAndTheOpenSalesAgainstHandComputedTotals) {
    // Shift 1 (the fixture's, still open) is older than shift 2, already closed: the summary reads 2.
    Sql("insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, terminal, id_situacao)"
        " values (2, 1, 1, 100, 'CX1', 1)");
    // Company 2's shift has the higher id 7, so the summary of company 1 returns 2 only if it
    // looks at its own company's shifts.
    CriaEmpresa(2, "OUTRA CASA");
    Sql("insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, terminal) values (7, 2, 1, 0, 'CX9')");
    // Closed sales of every kind; table 2's closing was undone (it counts, its money does not).
    Venda(1, "M", 1, 50);
    Encerramento(1, 1, 1, 2);
    // Sale 1 is paid in two parts, 30 and 20. It must count as one sale, with 50 in the tables'
    // total.
    Movimento(2, "E", "V", 30, 1, 1, 1);
    Movimento(2, "E", "V", 20, 1, 1, 2);
    Venda(2, "M", 2, 15);
    Encerramento(2, 2, 2, 1);
    // These 15 stay out of the tables' total, which remains 50, yet they are part of the balance:
    // its 150.50 of sales is 50 + 40 + 12.50 + 25 + 8 + 15.
    Movimento(2, "E", "V", 15, 2, 2, 1);
    Venda(3, "D", 1, 40);
    Encerramento(3, 3, 1, 1);
    Movimento(2, "E", "V", 40, 3, 3, 1);
    Venda(4, "B", 1, 12.5);
    Encerramento(4, 4, 1, 1);
    Movimento(2, "E", "V", 12.5, 4, 4, 1);
    Venda(5, "C", 1, 25);
    Encerramento(5, 5, 1, 1);
    Movimento(2, "E", "V", 25, 5, 5, 1);
    Venda(6, "P", 1, 8);
    Encerramento(6, 6, 1, 1);
    Movimento(2, "E", "V", 8, 6, 6, 1);
    // The opening float, a supply and a withdrawal: in the balance only.
    Movimento(2, "E", "A", 100);
    // The opening float enters the balance through its own movement above; the shift's
    // valor_inicial of 100 is not added a second time.
    Movimento(2, "E", "S", 100);
    Movimento(2, "S", "R", 30);
    // A sale of the older shift.
    Venda(7, "M", 1, 999);
    // The 999 is far larger than the other amounts, so a total that took in the older shift would
    // be plainly off.
    Encerramento(7, 7, 1, 1);
    Movimento(1, "E", "V", 999, 7, 7, 1);
    // Open sales: tables 45 + 10, a delivery 22.50, a tab 7; neither a counter sale nor a pre-billed table.
    Venda(8, "M", 8, 45);
    Venda(9, "M", 8, 10);
    Venda(10, "D", 8, 22.5);
    Venda(11, "C", 8, 7);
    Venda(12, "B", 8, 5);
    Venda(13, "M", 21, 99);

    const TResumoCaixa c = ResumoCaixa(1);
    EXPECT_EQ(c.id_caixa, 2);
    // Sales 1 and 2: the one whose closing was undone is still counted here.
    EXPECT_EQ(c.qtde_vendas_mesa, 2);
    EXPECT_EQ(c.qtde_vendas_delivery, 1);
    EXPECT_EQ(c.qtde_vendas_balcao, 1);
    EXPECT_EQ(c.qtde_vendas_comanda, 1);
    EXPECT_EQ(c.qtde_vendas_pdv, 1);
    EXPECT_DOUBLE_EQ(c.total_mesa, 50);
    EXPECT_DOUBLE_EQ(c.total_delivery, 40);
    EXPECT_DOUBLE_EQ(c.total_balcao, 12.5);
    EXPECT_DOUBLE_EQ(c.total_comanda, 25);
    EXPECT_DOUBLE_EQ(c.total_pdv, 8);
    // 100 + 150.50 of sales + 100 - 30.
    EXPECT_DOUBLE_EQ(c.saldo, 320.5);
    const TResumoAberto a = ResumoAberto(1);
    EXPECT_DOUBLE_EQ(a.total_mesa, 55);
    EXPECT_DOUBLE_EQ(a.total_delivery, 22.5);
    EXPECT_DOUBLE_EQ(a.total_comanda, 7);
    // 55 + 22.50 + 7. The counter sale's 5 and the pre-billed table's 99 are left out.
    EXPECT_DOUBLE_EQ(a.total_geral, 84.5);

    // The screen must show the same figures, with a decimal comma.
    TfrmResumodacasa t(nullptr);
    t.show();
    QApplication::processEvents();
    EXPECT_EQ(t.windowTitle().toStdString(), "RESUMO DA CASA");
    EXPECT_EQ(t.lbQtdeMesa->text().toStdString(), "2");
    EXPECT_EQ(t.lbTotalBalcao->text().toStdString(), "12,50");
    EXPECT_EQ(t.lbSaldo->text().toStdString(), "320,50");
    EXPECT_EQ(t.lbAbertoTotal->text().toStdString(), "84,50");
    // The shift's balance plus the open sales: 320.50 + 84.50.
    EXPECT_EQ(t.lbTotal->text().toStdString(), "R$405,00");
    SalvaTela(t, "resumo_da_casa.png");
    t.hide();
    // A company with no sale in its shift.
    const TResumoCaixa vazio = ResumoCaixa(2);
    // The shift is found even though it has no movements, and the sums over nothing come back as
    // 0.
    EXPECT_EQ(vazio.id_caixa, 7);
    EXPECT_EQ(vazio.qtde_vendas_mesa, 0);
    EXPECT_DOUBLE_EQ(vazio.saldo, 0);
}

}  // namespace
}  // namespace vantre::test
