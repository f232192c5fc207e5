// The reprint and cancellation screen over a seeded month: the list's filters and modes, the
// picker's result, the reprint of one coupon, the late fiscal emission (one call however many
// workstations press it), and the cancellation: every refusal leaves the database as it was, and a
// sale is reversed exactly once, also when two workstations cancel it at once. The list under the
// real window is saved as an artefact (artifacts/sales/reimpressao_cupom.png under the build folder).

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>
#include <thread>

#include "VendasFechadasTeste.h"
#include "sales/TelasSales.h"
#include "sales/uReimprimirCancelarCupom.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uMemo.h"
#include "shell/venda/uCancelamento.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uMovimentos.h"
#include "ui/DataGrid.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// The dates the tests build fall in December 2026, and the 15th counts as today: a new screen
// without filters lists that day.
QDate Dia(int d) { return QDate(2026, 12, d); }
TDateTime Quando(int dia, int h, int m = 0, int s = 0) { return EncodeDateTime(2026, 12, dia, h, m, s); }

// Drives the reprint and cancellation screen over sales written straight into the database. A test
// creates sales, opens the screen in mode "I" (reprint) or "C" (cancel), picks a row with
// Seleciona and presses a button; it then compares messages, printer output, the scripted
// managers' records or the tables. Modal dialogs are answered by handlers and answers that have to
// be registered before the button is pressed, because the press does not return until the dialogs
// are done.
class ReimpressaoCupom : public VendasFechadasTeste {
protected:
    void SetUp() override {
        VendasFechadasTeste::SetUp();
        RegistraTelasSales();
        // Shift 2 has status 1 and serves as the closed shift. The sales that do not name it show
        // status 4 in the list, the open one. The table MESA 05 is what sale 2 of the month refers
        // to.
        Sql("delete from mesa; insert into mesa (mes_001, emp_001, mes_002, mes_003) values (5, 1, 'MESA 05', 5);"
            "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, terminal, id_situacao)"
            " values (2, 1, 1, 0, 'CX2', 1)");
    }
    void TearDown() override {
        Sql("delete from mesa");
        VendasFechadasTeste::TearDown();
    }

    // December 2026: every kind, a cancelled sale, an NFC-e, a sale paid into an open and a closed
    // shift, the edges of the last day, a sale without cash, an unknown kind, another company's.
    void SemeiaMes() {
        // The sale numbers follow the order of these calls, and the expected lists name the sales
        // by number. Insert a new sale after number 12, or the lists below all shift.
        Venda({.fechamento = Quando(1, 10)});                               // 1
        Venda({.tipo = "M", .fechamento = Quando(5, 12), .mesa = 5});       // 2
        Venda({.tipo = "C", .fechamento = Quando(10, 20), .comanda = 12});  // 3
        Venda({.tipo = "D", .fechamento = Quando(15, 9)});                  // 4
        Venda({.tipo = "P", .fechamento = Quando(15, 23, 59, 59)});         // 5
        Venda({.fechamento = Quando(14, 11), .sit = 2});                    // 6
        Venda({.fechamento = Quando(14, 12), .tipofiscal = "NFCE"});        // 7
        Venda({.fechamento = Quando(13, 13), .caixas = {1, 2}});            // 8
        // Sales 9 and 10 stand on both sides of the edge: midnight of the 16th still belongs to a
        // range ending on the 15th, one second later does not.
        Venda({.fechamento = Quando(16, 0)});                               // 9
        Venda({.fechamento = Quando(16, 0, 0, 1)});                         // 10
        // Without a cash movement the sale has no shift to be listed under, so number 11 appears
        // in none of the expected lists.
        Venda({.fechamento = Quando(12, 8), .caixas = {}});                 // 11
        Venda({.tipo = "X", .fechamento = Quando(11, 8)});                  // 12
        CriaEmpresa(2, "OUTRA");
        Sql("insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, terminal) values (1, 2, 1, 0, 'X')");
        // Closed on the 5th, inside most of the ranges tried, so a list that forgot the company
        // would show one sale too many.
        Venda({.fechamento = Quando(5, 8), .emp = 2});
    }
    // Gives the sale numbers in list order, with one entry for each row: a sale paid into two
    // shifts appears twice, as in "8,8". The query is left at its end, so a test has to select a
    // row before it reads a field.
    static std::string Lista(TfrmReimpressaoCupom& t) {
        std::string ids;
        TQuery& q = *t.qrVendas;
        for (q.First(); !q.Eof(); q.Next()) ids += (ids.empty() ? "" : ",") + q.FieldByName("id_venda").AsString();
        return ids;
    }
    // Makes the row of the sale (and shift status, when given) the grid's current row.
    static void Seleciona(TfrmReimpressaoCupom& t, int id_venda, int situacao_caixa = -1) {
        // Searches the query and moves the grid by the same zero-based index, so query and grid
        // stand on the same row afterwards. A negative shift status accepts the first row of the
        // sale. When the sale is missing the failure is recorded, but the test goes on with
        // whatever row is current.
        TQuery& q = *t.qrVendas;
        for (int r = 0; r < q.RecordCount(); ++r) {
            q.SetRecNo(r);
            if (q.FieldByName("id_venda").AsInteger() == id_venda &&
                (situacao_caixa < 0 || q.FieldByName("situacao_caixa").AsInteger() == situacao_caixa)) {
                t.cxGrid1->SetCurrentRow(r);
                return;
            }
        }
        ADD_FAILURE() << "venda " << id_venda << " fora da lista";
    }
    static void Filtra(TfrmReimpressaoCupom& t, int de, int ate) {
        // Both dates are set before the search is run, since the list is read again by the search.
        t.dtpDataInicial->setDate(Dia(de));
        t.dtpDataFinal->setDate(Dia(ate));
        t.btPesquisarClick();
    }
    // The justification dialog answered with `texto` (nothing when empty: cancelled).
    void Justificativa(const char* texto) {
        // The handler keeps the pointer and not a copy of the text, so the text must live until
        // the dialog opens; string literals do.
        dialogs.OnModal("TfrmMemo", [texto](ModalScreen& s) {
            auto& m = TelaDe<TfrmMemo>(s);
            if (!*texto) return 2;
            m.Memo1->setPlainText(QString::fromUtf8(texto));
            return m.btConfirmaClick() ? 1 : 2;
        });
    }
    static void Chaves(std::initializer_list<const char*> ligadas) {
        // All four keys are written on each call, the ones not named as false, so a case does not
        // inherit the settings of the one before. Call it before the screen is created, as the
        // tests do, because the button's label and visibility depend on these keys.
        for (const char* k : {"CKUTILIZASAT", "CKUTILIZANFE", "CKATIVARNFCE", "CKNFCEEMITIREMCONTINGENCIA"}) {
            bool ligada = false;
            // The conversion to std::string compares the characters; two const char pointers would
            // be compared by address.
            for (const char* l : ligadas) ligada = ligada || std::string(l) == k;
            GravaLogicoXML(k, ligada, ArquivoConfiguracao());
        }
    }

    // A counter sale of 3 X-BURGUER (60,00) paid 30,00 in cash, 20,00 by a TEF card ("A1") and
    // 10,00 from MARIA's prepaid credit (50,00 before); its stock and the bread went out.
    int VendaCompleta() {
        // 3 x 20.00 = 60.00, split into 30.00 + 20.00 + 10.00. The credit part has no closing item
        // and no cash row; it exists as a movement of the customer's account.
        const int id = Venda({.fechamento = Quando(15, 12), .total = 60, .quantidade = 3, .cliente = 2});
        const std::string v = std::to_string(id);
        // The order of the statements matters: the cash row is set to 30 by sale number before the
        // card's row is inserted, otherwise the update would overwrite the 20 of the card as well.
        // The card's row takes the next free item number of shift 1.
        Sql("update encerravendaitem set ite_003 = 30 where ite_001 = 1 and enc_001 = (select enc_001 from encerravenda"
            " where ven_001 = " + v + ");"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto, autorizacao)"
            " select 1, enc_001, 2, 20, 2, 'A1' from encerravenda where ven_001 = " + v + ";"
            "update caixaitem set valor = 30 where id_venda = " + v + ";"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
            " id_encerravenda, item_encerravenda, classificacao) select 1, 1, (select max(item) + 1 from caixaitem"
            " where id_empresa = 1 and id_caixa = 1), 'E', 20, 2, " + v + ", enc_001, 2, 'V' from encerravenda"
            " where emp_001 = 1 and ven_001 = " + v + ";"
            "update clientes set em_haver = 50 where cli_001 = 2");
        // Takes 10 from the 50 just written, so the account stands at 40 before any cancellation.
        MovimentaContaCliente("H", 1, 2, 1, 10, "S", "VENDA " + v, Quando(15, 12), id, false, 0, false, 0);
        MovimentaEstoque(kXBurguer, "S", "VENDA " + v, 3, 1, id, 1, "M", true, 0, 0, 0, Quando(15, 12), false, false, 1,
                         0);
        return id;
    }
    // What the cancellation reverses, as one text.
    std::string Estornos(int id_venda) {
        const std::string v = std::to_string(id_venda);
        // The parts are the sale's status, its cash rows, the stock movements, the recipe
        // movements, the customer's credit and the closing's status. A cash row reads as movement,
        // class and value, so EV30.00 is an entry from the sale and SE30.00 its reversal. The cast
        // to float8 drops trailing zeros, which gives S3. concat_ws leaves out a null part
        // together with its separator, so a part with no rows shortens the text.
        return Texto("select concat_ws(' | ', (select sit_001 from venda where ven_001 = " + v +
                     "), (select string_agg(tipo_movimento || classificacao || to_char(valor, 'FM990.00'), ',' order by"
                     " item) from caixaitem where id_venda = " + v +
                     "), (select string_agg(tipo_movimento || quantidade::float8, ',' order by id_movimentoestoque)"
                     " from movimentoestoque where id_venda = " + v +
                     "), (select string_agg(tipo_movimento || quantidade::float8, ',' order by"
                     " id_movimento_estoque_composicao) from movimento_estoque_composicao where id_venda = " + v +
                     "), (select em_haver::float8 from clientes where cli_001 = 2),"
                     " (select string_agg(sit_001::text, ',') from encerravenda where ven_001 = " + v + "))");
    }
};

TEST_F(ReimpressaoCupom, TheListFiltersTheMonthsClosedSalesByEveryFilterAndMode) {
    SemeiaMes();
    {
        // A fresh screen lists today's closings, the midnight after today included.
        TfrmReimpressaoCupom t(nullptr, "I");
        EXPECT_EQ(Lista(t), "4,5,9");
        EXPECT_EQ(t.windowTitle().toStdString(), "Reimprimir Cupom Não Fiscal ");
    }
    // The columns are mode, first and last day, status index, kind index, sale number and coupon.
    // Worked through for the first case, days 1 to 15: sale 10 is one second too late, 11 has no
    // shift, 8 comes twice, and 9 still counts. Mode "C" drops sale 7, which has a fiscal
    // document. A number that does not parse gives an empty list, not an error and not the whole
    // month. Coupon 1005 belongs to a sale that is not a delivery, so both filters together find
    // nothing.
    struct Caso {
        const char* nome;
        const char* modo;
        int de, ate, situacao, tipo;
        const char* cod_venda;
        const char* cupom;
        const char* ids;
    } casos[] = {
        {"reimpressão, todas", "I", 1, 15, 0, 0, "", "", "1,2,3,4,5,6,7,8,8,9,12"},
        {"cancelamento: sem as fiscais", "C", 1, 15, 0, 0, "", "", "1,2,3,4,5,6,8,8,9,12"},
        {"concluídas", "I", 1, 15, 1, 0, "", "", "1,2,3,4,5,7,8,8,9,12"},
        {"canceladas", "I", 1, 15, 2, 0, "", "", "6"},
        {"mesa", "I", 1, 15, 0, 1, "", "", "2"},
        {"delivery", "I", 1, 15, 0, 2, "", "", "4"},
        {"balcão", "I", 1, 15, 0, 3, "", "", "1,6,7,8,8,9"},
        {"comanda", "I", 1, 15, 0, 4, "", "", "3"},
        {"pdv", "I", 1, 15, 0, 5, "", "", "5"},
        {"código da venda", "I", 1, 31, 0, 0, "3", "", "3"},
        {"cupom", "I", 1, 31, 0, 0, "", "1004", "4"},
        {"cupom de outra venda do tipo", "I", 1, 31, 0, 2, "", "1005", ""},
        {"código que não é número", "I", 1, 31, 0, 0, "3'; --", "", ""},
        {"o último dia inteiro", "I", 15, 15, 0, 0, "", "", "4,5,9"},
        {"até o fim do mês", "I", 16, 31, 0, 0, "", "", "9,10"},
        {"fim antes do início", "I", 15, 14, 0, 0, "", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmReimpressaoCupom t(nullptr, c.modo);
        t.cbSituacao->setCurrentIndex(c.situacao);
        t.cbTipoVenda->setCurrentIndex(c.tipo);
        t.edCodVenda->setText(QString::fromUtf8(c.cod_venda));
        t.edCupom->setText(c.cupom);
        Filtra(t, c.de, c.ate);
        EXPECT_EQ(Lista(t), c.ids);
    }

    // The columns of the whole month.
    TfrmReimpressaoCupom t(nullptr, "I");
    Filtra(t, 1, 31);
    std::map<int, std::string> linhas;
    TQuery& q = *t.qrVendas;
    // The texts are appended by sale number, so the two rows of sale 8 end up in one entry. Their
    // order is not fixed by the list, which is why both orders are accepted below.
    for (q.First(); !q.Eof(); q.Next())
        linhas[q.FieldByName("id_venda").AsInteger()] +=
            q.FieldByName("tipo_venda").AsString() + "|" + q.FieldByName("descricao_mesa_comanda").AsString() + "|" +
            q.FieldByName("fiscal").AsString() + "|" + q.FieldByName("situacao_caixa").AsString() +
            (q.FieldByName("venda_cancelada").AsBoolean() ? "|cancelada" : "") + ";";
    EXPECT_EQ(linhas[1], "Balcão||NÃO|4;");
    EXPECT_EQ(linhas[2], "Mesa|MESA 05|NÃO|4;");
    EXPECT_EQ(linhas[3], "Comanda|COMANDA 12|NÃO|4;");
    EXPECT_EQ(linhas[4], "Delivery||NÃO|4;");
    EXPECT_EQ(linhas[5], "PDV||NÃO|4;");
    EXPECT_EQ(linhas[6], "Balcão||NÃO|4|cancelada;");
    EXPECT_EQ(linhas[7], "Balcão||SIM|4;");
    // Paid into an open and a closed shift: once per status.
    EXPECT_TRUE(linhas[8] == "Balcão||NÃO|1;Balcão||NÃO|4;" || linhas[8] == "Balcão||NÃO|4;Balcão||NÃO|1;") << linhas[8];
    EXPECT_EQ(linhas[12], "Outro||NÃO|4;");
    // Uses count because the index operator would create an empty entry for 11 instead of showing
    // that it is absent.
    EXPECT_EQ(linhas.count(11), 0u);
    // As the grid shows it: the closing's date and time; the cancelled sale in red.
    Seleciona(t, 2);
    // The row index is kept for the colour check further down. It stays valid because the list is
    // not searched again in between.
    const int r2 = t.cxGrid1->CurrentRow();
    EXPECT_EQ(t.cxGrid1->Model().DisplayText(r2, 1), "05/12/2026");
    EXPECT_EQ(t.cxGrid1->Model().DisplayText(r2, 2), "12:00");
    EXPECT_EQ(t.cxGrid1->Model().DisplayText(r2, 4), "20,00");
    Seleciona(t, 6);
    EXPECT_EQ(t.cxGrid1->Model().CellStyle(t.cxGrid1->CurrentRow(), 0), TGridStyle::cxFundoVermelho);
    EXPECT_NE(t.cxGrid1->Model().CellStyle(r2, 0), TGridStyle::cxFundoVermelho);
}

TEST_F(ReimpressaoCupom, ConfirmaHandsTheChosenSaleToACallerOfTheRegistry) {
    const int fechada = Venda({.fechamento = Quando(15, 10)});
    const int cancelada = Venda({.fechamento = Quando(15, 11), .sit = 2});
    // The invoice screen's picker: cancellation mode, only "Confirma".
    std::unique_ptr<QDialog> tela = CriaTela("TfrmReimpressaoCupom", nullptr, {"C", true});
    auto& t = dynamic_cast<TfrmReimpressaoCupom&>(*tela);
    t.show();
    EXPECT_EQ(t.windowTitle().toStdString(), "Cancelar Venda (Caixa Atual)");
    // The screen has to be shown first, since isVisible is false for every child of a hidden
    // window and the loop would then prove nothing.
    for (QPushButton* b : {t.btImprimir, t.btEmitirFiscal, t.btCancelarVenda, t.btSair}) EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(t.btConfirma->isVisible());
    Seleciona(t, cancelada);
    t.btConfirma->click();
    EXPECT_EQ(dialogs.LastMessage(), "Esta Venda cancelada!");
    // The message about the cancelled sale is a notice and not a refusal: the sale is still handed
    // to the caller.
    EXPECT_EQ(t.result(), 1);
    EXPECT_EQ(tela->property("id_venda").toInt(), cancelada);

    std::unique_ptr<QDialog> outra = CriaTela("TfrmReimpressaoCupom", nullptr, {"I"});
    auto& o = dynamic_cast<TfrmReimpressaoCupom&>(*outra);
    // This second screen is not shown, so visibility is asked relative to the window itself.
    EXPECT_TRUE(o.btImprimir->isVisibleTo(&o));
    EXPECT_FALSE(o.btCancelarVenda->isVisibleTo(&o));
    Seleciona(o, fechada);
    o.btConfirmaClick();
    EXPECT_EQ(outra->property("id_venda").toInt(), fechada);
    // An empty list returns nothing.
    Filtra(o, 1, 2);
    // The confirmation before this one may have left its mark in Tag. Cleared, it shows whether
    // the empty list leaves the screen unconfirmed.
    o.Tag = 0;
    dialogs.Clear();
    o.btConfirmaClick();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Shown().back().Text, "Não existe Venda selecionado");
    EXPECT_EQ(dialogs.Shown().back().Title, "Alerta");
    EXPECT_EQ(o.Tag, 0);
}

TEST_F(ReimpressaoCupom, ImprimirPrintsOneCouponAndWritesNothingACancelledSaleOnlyItsMessage) {
    const int id = NovaVenda({{kXBurguer, 2, 20}, {kRefri, 1, 6}});
    const std::string v = std::to_string(id);
    // 2 x 20 + 6 = 46 is the total of the closing, covered by 26 in cash and 20 in another form,
    // with change of 4 kept in its own column. The dates are fixed because the output is compared
    // with a stored coupon, where a current time would differ on every run.
    Sql("update venda set sit_001 = 1, numero_cupom = 77, ven_004 = '2026-12-15 19:05', dat_001_1 = '2026-12-15 19:05',"
        " cli_001 = 2, cpf_cliente = '52998224725' where ven_001 = " + v + ";"
        "update vendaitem set ite_012 = 'S', data_hora_lancamento = '2026-12-15 19:06' where ven_001 = " + v + ";"
        "insert into encerravenda (enc_001, emp_001, ven_001, enc_002, enc_003, for_001) values (1, 1, " + v +
        ", '2026-12-15 19:10', 46, 3);"
        "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, troco_dinheiro, id_formapgto, autorizacao)"
        " values (1, 1, 1, 26, 4, 1, null), (1, 1, 2, 20, 0, 3, 'POS9');"
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
        " id_encerravenda, item_encerravenda, classificacao) values (1, 1, 1, 'E', 26, 1, " + v + ", 1, 1, 'V'),"
        " (1, 1, 2, 'E', 20, 3, " + v + ", 1, 2, 'V')");
    // Taken after the last preparation, so a difference later can come from the reprint alone.
    const auto antes = Tabelas();
    {
        TfrmReimpressaoCupom t(nullptr, "I");
        t.show();
        Seleciona(t, id);
        t.btImprimir->click();
        EXPECT_FALSE(t.isVisible());
        EXPECT_EQ(t.Tag, 0);
    }
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{});
    const std::string cupom = SaidaImpressora();
    // With the environment variable set, the run stores its own output as the expected coupon in
    // the source tree before it compares. Look at the stored file after such a run, because the
    // comparison no longer tests an earlier expectation.
    if (std::getenv("VANTRE_GRAVA_GOLDEN"))
        std::ofstream(std::filesystem::path(__FILE__).parent_path() / "golden" / "reimpressao_cupom.prn",
                      std::ios::binary)
            << cupom;
    EXPECT_EQ(cupom, Golden("reimpressao_cupom.prn"));
    EXPECT_EQ(Tabelas(), antes);

    Sql("update venda set sit_001 = 2 where ven_001 = " + v);
    // The first print left this file behind. Without the removal the check that nothing was
    // printed for the cancelled sale would find the old one.
    std::filesystem::remove(pasta.File("caixa.prn"));
    TfrmReimpressaoCupom t(nullptr, "I");
    t.show();
    Seleciona(t, id);
    t.btImprimir->click();
    EXPECT_EQ(dialogs.LastMessage(), "Não é possível reimprimir este cupom pois a venda foi cancelada!");
    EXPECT_FALSE(t.isVisible());
    EXPECT_FALSE(std::filesystem::exists(pasta.File("caixa.prn")));
}

TEST_F(ReimpressaoCupom, TheLateEmissionIssuesTheWorkstationsDocumentAndRefusesWhatIsIssuedOrCancelled) {
    EmissaoRoteiro emissao{pasta.File("fiscal.txt")};
    DefineEmissaoFiscal(&emissao);
    struct Caso {
        const char* nome;
        std::initializer_list<const char*> chaves;
        const char* botao;
        const char* msg;
        const char* documento;
    } casos[] = {
        {"SAT", {"CKUTILIZASAT", "CKUTILIZANFE", "CKATIVARNFCE"}, "Emitir Sat", "Sat Fiscal", "SAT"},
        {"NFC-e em contingência", {"CKUTILIZANFE", "CKATIVARNFCE", "CKNFCEEMITIREMCONTINGENCIA"}, "Emitir NFC-e", "NFC-e",
         "NFCE-OFFLINE"},
        {"NFC-e", {"CKUTILIZANFE", "CKATIVARNFCE"}, "Emitir NFC-e", "NFC-e", "NFCE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Chaves(c.chaves);
        const int id = Venda({.fechamento = Quando(15, 12)});
        TfrmReimpressaoCupom t(nullptr, "I");
        t.show();
        EXPECT_EQ(t.btEmitirFiscal->text().toStdString(), c.botao);
        EXPECT_EQ(t.MsgCupom, c.msg);
        EXPECT_TRUE(t.btEmitirFiscal->isVisible());
        // The emission's record runs on through the cases, so each one counts from where it
        // starts.
        const int antes = emissao.Emissoes();
        Seleciona(t, id);
        dialogs.Answer(DialogResult::Yes);
        t.btEmitirFiscal->click();
        EXPECT_EQ(dialogs.Shown().back().Text, std::string("Deseja realmente emitir ") + c.msg + "?");
        ASSERT_EQ(emissao.Emissoes(), antes + 1);
        EXPECT_EQ(LinhasArquivo(pasta.File("fiscal.txt")).back(), std::string(c.documento) + " " + std::to_string(id));
        // The list was refreshed: the sale now shows its document, and a second press issues nothing.
        Seleciona(t, id);
        EXPECT_EQ(t.qrVendas->FieldByName("fiscal").AsString(), "SIM");
        dialogs.Answer(DialogResult::Yes);
        t.btEmitirFiscal->click();
        EXPECT_EQ(dialogs.LastMessage(), "Arquivo fiscal já emitido para esta venda");
        EXPECT_EQ(emissao.Emissoes(), antes + 1);
        t.hide();
    }

    Chaves({"CKUTILIZANFE", "CKATIVARNFCE"});
    const int id = Venda({.fechamento = Quando(15, 13)});
    const int cancelada = Venda({.fechamento = Quando(15, 14), .sit = 2});
    TfrmReimpressaoCupom t(nullptr, "I");
    t.show();
    const int antes = emissao.Emissoes();
    // A cancelled sale, and the question answered No: nothing is issued.
    Seleciona(t, cancelada);
    // No answer is prepared for this press: the cancelled sale is refused before the question is
    // asked.
    t.btEmitirFiscal->click();
    EXPECT_EQ(dialogs.LastMessage(), "Venda cancelada não pode emitir NFC-e.");
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Error);
    Seleciona(t, id);
    dialogs.Answer(DialogResult::No);
    t.btEmitirFiscal->click();
    EXPECT_EQ(emissao.Emissoes(), antes);
    // The emission fails with an exception: its message reaches the operator.
    emissao.resposta = EmissaoRoteiro::Lanca;
    dialogs.Answer(DialogResult::Yes);
    t.btEmitirFiscal->click();
    EXPECT_EQ(dialogs.LastMessage(), "Error: Falha de comunicação com a SEFAZ");
    EXPECT_EQ(emissao.Emissoes(), antes + 1);
    t.hide();

    // No document on the workstation, or none the installed emission issues: no button.
    Chaves({});
    TfrmReimpressaoCupom sem(nullptr, "I");
    sem.show();
    EXPECT_FALSE(sem.btEmitirFiscal->isVisible());
    sem.hide();
    Chaves({"CKUTILIZANFE", "CKATIVARNFCE"});
    // The keys ask for an NFC-e, but with no emission installed there is nothing to issue it. The
    // reprint does not depend on it, so its button stays.
    DefineEmissaoFiscal(nullptr);
    TfrmReimpressaoCupom ausente(nullptr, "I");
    ausente.show();
    EXPECT_FALSE(ausente.btEmitirFiscal->isVisible());
    EXPECT_TRUE(ausente.btImprimir->isVisible());
}

TEST_F(ReimpressaoCupom, TwoWorkstationsEmittingForOneSaleMakeOneCall) {
    EmissaoRoteiro emissao{pasta.File("fiscal.txt")};
    DefineEmissaoFiscal(&emissao);
    Chaves({"CKUTILIZANFE", "CKATIVARNFCE"});
    const int id = Venda({.fechamento = Quando(15, 12)});
    TfrmReimpressaoCupom a(nullptr, "I");
    // The two screens of this test are not shown, so the emission is prepared by a direct call.
    a.PreparaEmissao();
    // Both workstations listed the sale without a document.
    TConexao outra;
    ConectaTeste(outra);
    // The screen picks up the default connection, so it is switched while the second one is built
    // and its list is read. From here on the default has to match the workstation whose button is
    // pressed.
    DefineConexaoPadrao(&outra);
    auto b = std::make_unique<TfrmReimpressaoCupom>(nullptr, "I");
    b->PreparaEmissao();
    // The second press happens inside the first one's emission, on the same thread, so the first
    // cannot finish while the second waits. A long wait would only delay the refusal.
    b->espera_bloqueio_ms = 50;
    DefineConexaoPadrao(&conexao);
    // While the authority answers the first, the second presses its button.
    bool uma_vez = false;
    std::string segunda;
    // Called from within the first emission, before its document is stored. The flag lets the
    // second press happen once, so a nested emission would not start another. The first connection
    // is made the default again before returning, because the first screen continues its work with
    // it.
    emissao.durante = [&] {
        if (uma_vez) return;
        uma_vez = true;
        DefineConexaoPadrao(&outra);
        Seleciona(*b, id);
        dialogs.Answer(DialogResult::Yes);
        b->btEmitirFiscalClick();
        segunda = dialogs.LastMessage();
        DefineConexaoPadrao(&conexao);
    };
    Seleciona(a, id);
    dialogs.Answer(DialogResult::Yes);
    a.btEmitirFiscalClick();
    EXPECT_EQ(segunda, "Esta venda está sendo encerrada em outra estação!");
    // Afterwards the second finds the document.
    DefineConexaoPadrao(&outra);
    // The second list is still the old one without a document, so the refusal has to come from
    // reading the sale again and not from the row on the screen.
    Seleciona(*b, id);
    dialogs.Answer(DialogResult::Yes);
    b->btEmitirFiscalClick();
    EXPECT_EQ(dialogs.LastMessage(), "Arquivo fiscal já emitido para esta venda");
    // The second screen is destroyed while its own connection is still the default, and before
    // that connection goes out of scope.
    b.reset();
    DefineConexaoPadrao(&conexao);
    EXPECT_EQ(emissao.Emissoes(), 1);
    EXPECT_EQ(Texto("select tipofiscal from venda where ven_001 = " + std::to_string(id)), "NFCE");
}

TEST_F(ReimpressaoCupom, EveryCancellationRefusalLeavesTheDatabaseAsItWas) {
    struct Caso {
        const char* nome;
        VendaMes venda;
        std::function<void(int)> prepara;     // before the screen lists the sale
        std::function<void(int)> depois;      // after it listed it
        bool supervisor;     // the supervisor GERENTE identifies himself when asked
        bool justificativa;  // a justification is typed when asked
        const char* mensagem;                 // nullptr: none
    } casos[] = {
        {"crediário pago", {.fechamento = Quando(15, 10)},
         [this](int v) {
             Sql("insert into creceber (id_empresa, id_venda, id_cliente, valor, data_pagamento, id_situacao) values"
                 " (1, " + std::to_string(v) + ", 2, 10, '2026-12-15', 7)");
         },
         nullptr, false, false, "Esta venda possui crediário pago.\rNão é permitido excluir!"},
        {"documento fiscal emitido depois da lista", {.fechamento = Quando(15, 10)}, nullptr,
         [this](int v) { Sql("update venda set tipofiscal = 'NFCE' where ven_001 = " + std::to_string(v)); }, true, true,
         "Documento fiscal emitido!"},
        {"já cancelada", {.fechamento = Quando(15, 10), .sit = 2}, nullptr, nullptr, false, false,
         "Esta venda já foi cancelada!"},
        {"cancelada em outra estação depois da lista", {.fechamento = Quando(15, 10)}, nullptr,
         [this](int v) { Sql("update venda set sit_001 = 2 where ven_001 = " + std::to_string(v)); }, true, true,
         "Esta venda já foi cancelada!"},
        {"caixa fechado", {.fechamento = Quando(15, 10), .caixas = {2}}, nullptr, nullptr, false, false,
         "O caixa desta venda não encontra-se aberto!"},
        {"tipo sem direito", {.tipo = "X", .fechamento = Quando(15, 10)}, nullptr, nullptr, false, false,
         "Sem permissão para cancelar esse tipo de venda!"},
        {"supervisor não confirma", {.fechamento = Quando(15, 10)}, nullptr, nullptr, false, false, nullptr},
        {"comanda pede o direito de mesa", {.tipo = "C", .fechamento = Quando(15, 10), .comanda = 3}, nullptr, nullptr,
         true, false, "Usuário GERENTE não permitido!"},
        {"sem justificativa", {.fechamento = Quando(15, 10)}, nullptr, nullptr, true, false,
         "É necessário uma justificativa!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = Venda(c.venda);
        if (c.prepara) c.prepara(id);
        TfrmReimpressaoCupom t(nullptr, "C");
        Filtra(t, 15, 15);
        Seleciona(t, id);
        if (c.depois) c.depois(id);
        std::string direito;
        if (c.supervisor)
            dialogs.OnModal("TfrmConfirmacaoSenha", [&direito](ModalScreen& s) {
                auto& d = TelaDe<TfrmConfirmacaoSenha>(s);
                direito = d.campo_permissao;
                d.edUsuario->setText("gerente");
                d.edSenha->setText("g2");
                d.Confirma();
                return d.Tag == 1 ? 1 : 2;
            });
        if (c.justificativa) Justificativa("cliente desistiu");
        // Taken after both hooks, so their own changes are not mistaken for something the
        // cancellation wrote.
        const auto antes = Tabelas();
        dialogs.Clear();
        t.btCancelarVenda->click();
        EXPECT_EQ(Tabelas(), antes);
        if (c.mensagem) {
            EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        } else {
            // The operator gave up at the supervisor's screen himself, so no message follows.
            EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{});
        }
        if (std::string(c.venda.tipo) == "C") {
            // A comanda is checked against the right for tables. GERENTE lacks it, while the
            // counter sales of the other cases pass with the same user.
            EXPECT_EQ(direito, "b_cancelamento_mesa");
        }
    }
}

TEST_F(ReimpressaoCupom, ACancellationReversesCashStockRecipeAndAccountOnceAndNamesTheCardLeftStanding) {
    CartaoRoteiro cartao{pasta.File("cartao.txt")};
    DefinePagamentoCartao(&cartao);
    const int id = VendaCompleta();
    // The state before: sale closed, two cash entries, three units out of stock and of the recipe,
    // and 50 - 10 = 40 of credit.
    EXPECT_EQ(Estornos(id), "1 | EV30.00,EV20.00 | S3 | S3 | 40 | 1");
    TfrmReimpressaoCupom t(nullptr, "C");
    Seleciona(t, id);
    Supervisor("gerente", "g2");
    Justificativa("cliente desistiu");
    t.btCancelarVenda->click();
    // No authorisation is set as cancellable in the scripted manager, so it answers that A1 was
    // not found. The sale is cancelled all the same, and the operator is told which charge still
    // stands.
    EXPECT_EQ(dialogs.LastMessage(),
              "Venda cancelada, mas as transações de cartão abaixo não foram canceladas no TEF:\n"
              "R$ 20,00 - Autorização A1 - TRANSACAO NAO ENCONTRADA\nCancele-as no Gerenciador TEF.");
    EXPECT_EQ(cartao.Cancelamentos(), 1);
    const std::string cancelada = Estornos(id);
    // The original rows stay and each gets a counter-row: SE30.00 and SE20.00 for the cash, E3 for
    // stock and recipe. The credit returns from 40 to 50, and sale and closing both go to 2.
    EXPECT_EQ(cancelada, "2 | EV30.00,EV20.00,SE30.00,SE20.00 | S3,E3 | S3,E3 | 50 | 2");
    EXPECT_EQ(Texto("select ven_027 || '|' || usu_001_2 from venda where ven_001 = " + std::to_string(id)),
              " cliente desistiu|2");
    // Three out and three back leave a balance of 0. One pair in each table also shows that no
    // other product or ingredient was moved.
    EXPECT_EQ(Texto("select string_agg(id_material || ':' || quantidade::float8, ',') from setor_estoque_material"),
              "1:0");
    EXPECT_EQ(Texto("select string_agg(id_composicao || ':' || quantidade::float8, ',') from setor_estoque_composicao"),
              "1:0");
    // The list shows it cancelled; a second try reverses nothing and asks the manager nothing.
    Seleciona(t, id);
    EXPECT_TRUE(t.qrVendas->FieldByName("venda_cancelada").AsBoolean());
    t.btCancelarVenda->click();
    EXPECT_EQ(dialogs.LastMessage(), "Esta venda já foi cancelada!");
    EXPECT_EQ(Estornos(id), cancelada);
    EXPECT_EQ(cartao.Cancelamentos(), 1);
}

TEST_F(ReimpressaoCupom, AnInstalmentPaidWhileTheCardManagerIsOpenRefusesTheCancellationAndReversesNothing) {
    CartaoRoteiro cartao{pasta.File("cartao.txt")};
    // The card's cancellation succeeds here, so a refusal that comes afterwards leaves a card
    // refunded for a sale that still stands.
    cartao.cancela = {"A1"};
    DefinePagamentoCartao(&cartao);
    const int id = VendaCompleta();
    std::vector<std::string> antes;
    // Runs while the card manager is open, between the checks made at the button and the reversal.
    // It uses a connection of its own, as another workstation would, and takes the snapshot after
    // its insert so that the paid instalment counts as part of the expected state.
    cartao.durante = [&] {
        // The finance screen takes the payment of the sale's instalment at another workstation.
        TConexao financeiro;
        ConectaTeste(financeiro);
        financeiro.Executa("insert into creceber (id_empresa, id_venda, id_cliente, valor, data_pagamento, id_situacao)"
                           " values (1, " + std::to_string(id) + ", 2, 10, '2026-12-15', 7)");
        antes = Tabelas();
    };
    TfrmReimpressaoCupom t(nullptr, "C");
    Seleciona(t, id);
    Supervisor("gerente", "g2");
    Justificativa("cliente desistiu");
    t.btCancelarVenda->click();
    EXPECT_EQ(cartao.Cancelamentos(), 1);
    EXPECT_EQ(Tabelas(), antes);
    EXPECT_EQ(Estornos(id), "1 | EV30.00,EV20.00 | S3 | S3 | 40 | 1");
    const auto m = dialogs.Messages();
    // Guards the index below: with fewer than two messages the unsigned subtraction would wrap
    // round.
    ASSERT_GE(m.size(), 2u);
    // The order of the messages is checked too: first why the sale was refused, then which cards
    // were already cancelled, so that the operator knows what to settle.
    EXPECT_EQ(m[m.size() - 2], "Esta venda possui crediário pago.\rNão é permitido excluir!");
    EXPECT_EQ(m.back(),
              "A venda não foi cancelada, mas as transações de cartão abaixo foram canceladas no TEF:\n"
              "R$ 20,00 - Autorização A1");
}

TEST_F(ReimpressaoCupom, TwoWorkstationsCancellingOneSaleAtOnceReverseItOnce) {
    const int id = VendaCompleta();
    const auto resultados = DuasEstacoes([&] {
        CartaoRoteiro cartao{pasta.File("cartao.txt")};
        cartao.cancela = {"A1"};
        // The operator takes a moment at the manager.
        cartao.durante = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
        DefinePagamentoCartao(&cartao);
        // The condition sit_001 = 1 ties the cancellation to a sale that is still closed and not
        // cancelled, and the last argument reads the sale's situation again for a refusal at the
        // moment it is called. The workstation that comes second has to be stopped by these,
        // because both start from the same valid sale.
        const bool ok = CancelaVenda(id, 2, "corrida", true, true, true, nullptr, "sit_001 = 1",
                                     [id] { return RecusaCancelamento(SituacaoCancelamentoAtual(id)); });
        // The manager is a local of this function, so its registration is withdrawn before it is
        // destroyed.
        DefinePagamentoCartao(nullptr);
        return std::string(ok ? "1 " : "0 ") + dialogs.LastMessage();
    });
    // Each text starts with 0 for refused or 1 for done. The expected order is the same whichever
    // workstation wins.
    EXPECT_EQ(resultados, (std::vector<std::string>{"0 Esta venda já foi cancelada!", "1 Venda cancelada com sucesso!"}));
    // Both scripted managers write to the same file, so its single line shows that the card was
    // cancelled once and that the losing workstation did not reach the manager.
    EXPECT_EQ(LinhasArquivo(pasta.File("cartao.txt")),
              (std::vector<std::string>{"CANCELA " + std::to_string(id) + " 1"}));
    EXPECT_EQ(Estornos(id), "2 | EV30.00,EV20.00,SE30.00,SE20.00 | S3,E3 | S3,E3 | 50 | 2");
}

TEST_F(ReimpressaoCupom, TheListUnderTheRealWindowIsSavedAsAnArtefact) {
    SemeiaMes();
    TfrmReimpressaoCupom t(nullptr, "I");
    Filtra(t, 1, 31);
    // Nothing is compared here; the picture is meant to be looked at, with the month's cancelled
    // sale and the sale listed twice both in view.
    SalvaArtefato(t, "reimpressao_cupom");
}

}  // namespace
