// The fiscal documents console over company 81 and the loopback authority: the list of a seeded
// period (status texts, totals, every filter, hostile names), reprint, e-mail, consultation,
// sending one and all offline NFC-e, and the cancellation of documents and sales: its refusals,
// online, offline not yet sent (sent first), a run cut after the event, a fiscal-printer coupon
// (refused without a printer, and cancelled on the non-fiscal emulator while it is its last).

#include "fiscal/emission/uConsVendaSAT.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

#include "EmailTeste.h"
#include "TelasEmissaoTeste.h"
#include "VendaNFCeTeste.h"
#include "base/Clock.h"
#include "base/Format.h"
#include "base/LogPrograma.h"
#include "base/PasswordHash.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Workstation.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "fiscal/emission/GerarNFCe.h"
#include "fiscal/emission/TelasEmissao.h"
#include "fiscal/emission/uGeradorECF.h"
#include "fiscal/emission/uInutilizacaoNFCe.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uMemo.h"
#include "shell/tools/Email.h"
#include "shell/tools/uEnvioEmail.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uMovimentos.h"
#include "support/ScriptedDialogs.h"
#include "support/SmtpTestServer.h"
#include "support/TestPki.h"
#include "support/ecf/EmuladorNaoFiscalTeste.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/QtDialogs.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre {
namespace {

using test::ScriptedDialogs;
using test::SefazFalha;
using test::SefazTestServer;
using test::ContaEmailTeste;
using test::SmtpTestServer;

// Gives a scripted handler the concrete form behind the modal screen. The casts are to references,
// so an unexpected form throws std::bad_cast inside the handler.
template <class T>
T& TelaDe(ModalScreen& s) {
    return dynamic_cast<T&>(dynamic_cast<DialogScreen&>(s).Dialog());
}

// Quoted-printable undone (soft breaks and =XX).
std::string SemQP(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        // A soft break is three characters, "=" CR LF; skipping two here and one in the loop drops
        // them all. The bound i + 2 < size keeps both tests inside the string, and an "=" that
        // starts neither form is copied as it stands.
        if (s[i] == '=' && i + 2 < s.size() && s[i + 1] == '\r' && s[i + 2] == '\n') {
            i += 2;
        } else if (s[i] == '=' && i + 2 < s.size() && isxdigit(uint8_t(s[i + 1])) && isxdigit(uint8_t(s[i + 2]))) {
            // "=C3" becomes the byte 0xC3. Letters such as "à" take two of these bytes in UTF-8,
            // so the result is compared as bytes with a UTF-8 literal.
            r += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            r += s[i];
        }
    }
    return r;
}

// Adds to the NFC-e sale fixture what the console needs: two users with different rights, an open
// and a closed shift, a second company whose rows must stay out of the results, and the current
// user and company in ProjetoAtual. Its helpers write documents directly, drive the screen, script
// the dialogs of a cancellation and sum up a sale's state in one line.
class ConsoleFiscal : public test::VendaNFCeTeste {
protected:
    void SetUp() override {
        VendaNFCeTeste::SetUp();
        // The clean-up also runs before the inserts, because the ids are fixed and rows left by an
        // interrupted run would collide with them.
        LimpaConsole();
        Sql("delete from nfce_numeracao where id_empresa=81");
        auto usuario = [&](int id, const char* login, const char* senha, const char* direitos) {
            // The values go to the distinct names in order of first appearance, so :b, written
            // twice, takes one value: the login fills both usu_002 and usu_003.
            ExecutaSQLParametros("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001) values"
                                 " (:a, :b, :b, :c, 4)",
                                 VariantArray{id, std::string(login), GeraHashSenha(senha)});
            // A user without rights skips the update, since an empty column list would not be
            // valid SQL.
            if (*direitos) Sql(std::string("update usuarios set ") + direitos + " where usu_001 = " + std::to_string(id));
        };
        // This pair drives the permission tests: the cashier has no cancellation right, while the
        // manager may cancel counter and table sales. A sale of a type that neither right covers
        // is refused even before the password.
        usuario(8101, "caixa81", "c1", "");
        usuario(8102, "gerente81", "g2", "b_cancelamento_balcao = true, b_cancelamento_mesa = true");
        // Shift 1 of company 81 is open (situation 4) and shift 2 is closed (situation 1). Company
        // 82 also has a shift 1, so a query that forgets the company would pick up foreign rows.
        Sql("insert into empresas (emp_001, emp_002, emp_003, emp_004) values (82, 'OUTRA', 'OUTRA', '99888777000161');"
            "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, terminal, id_situacao) values"
            " (1, 81, 8101, 0, 'CX1', 4), (2, 81, 8101, 0, 'CX2', 1), (1, 82, 8101, 0, 'CX1', 4)");
        // The forms read the current company and user from this process-wide object. It is filled
        // before any form is created, and TearDown puts an empty one back for the next test.
        Projeto& p = ProjetoAtual();
        p.iEmp = kEmp;
        p.iUsuario = 8101;
        p.sEmp = "RESTAURANTE NFCE";
        p.sEmpRazaoSocial = "RESTAURANTE NFCE LTDA";
        RegistraTelasEmissao();
    }
    void TearDown() override {
        LimpaConsole();
        Sql("delete from nfce_numeracao where id_empresa=81");
        VendaNFCeTeste::TearDown();
        ProjetoAtual() = Projeto{};
    }
    void LimpaConsole() {
        // The order runs from dependent rows to the rows they refer to: cash movements before
        // shifts, shifts before users, and company 82's closings and sales before the company
        // itself. Company 81's own sales are not removed here.
        Sql("delete from movimentoestoque where id_empresa in (81, 82); delete from movimentocontacliente"
            " where id_empresa in (81, 82); delete from caixaitem where id_empresa in (81, 82);"
            " delete from caixa where id_empresa in (81, 82); delete from usuarios where usu_001 in (8101, 8102);"
            " delete from encerravendaitem where emp_001=82; delete from encerravenda where emp_001=82;"
            " delete from venda where emp_001=82; delete from empresas where emp_001=82");
    }

    // A closed counter sale of 25,00 (one PRATO FEITO) paid into the shift, customer MARIA when asked.
    int VendaPaga(int venda, int caixa = 1, bool cliente = false) {
        // The sale is written with one item of 25.00, its total is set, and a matching cash entry
        // is added to the shift. Cancelling later depends on that entry, which leads to the shift
        // and to the amount to give back.
        Venda(venda, {{1, 1, 25.00}}, 0, 0, cliente ? 1 : 0);
        ExecutaSQLParametros("update venda set ven_009 = 25 where ven_001 = :v and emp_001 = 81", VariantArray{venda});
        // max(item) without a group by yields one row even for an empty shift, so coalesce turns
        // the first entry into item 1. The shift number is passed twice because :c and :c2 are two
        // names, while :v is one name used twice.
        ExecutaSQLParametros(
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
            " id_encerravenda, item_encerravenda, classificacao) select :c, 81, coalesce(max(item), 0) + 1, 'E', 25, 1,"
            " :v, :v, 1, 'V' from caixaitem where id_empresa = 81 and id_caixa = :c2",
            VariantArray{caixa, venda, caixa});
        return venda;
    }
    // The fiscal columns of a sale as its document left them, issued `horas` ago.
    void Documento(int venda, const char* tipo, int cstat, double horas = 1, int sit = 1, const char* canc = nullptr,
                   int emp = kEmp) {
        // No authority is involved: the columns are set as if a document had been processed. A
        // `cstat` of 0 is stored as null, the case of the SAT, MF-e and ECF sales, and 107 also
        // sets the contingency flag. The age is counted back on the database's clock, so 25 hours
        // become 90000 seconds.
        ExecutaSQLParametros(
            "update venda set tipofiscal = :t, ven_038 = :chave, ven_041 = :cstat, sit_001 = :sit, ven_034 = :canc,"
            " ven_037 = localtimestamp - make_interval(secs => :segundos), ven_039 = :v, ven_036 = 1,"
            " nfce_contingencia = (:cstat2 = 107) where ven_001 = :v2 and emp_001 = :emp",
            {std::string(tipo), Format("352612112223330001816500100000%.4d1%.8d", {venda, venda}),
             cstat ? Variant(cstat) : Variant(Null), sit, canc ? Variant(std::string(canc)) : Variant(Null),
             horas * 3600.0, venda, cstat, venda, emp});
    }
    // The list of the screen as "sale:status" lines.
    static std::string Lista(TfrmConsVendaSAT& t) {
        std::string s;
        TQuery& q = *t.qrVendasSAT;
        // Walks the query in its own order, so the string checks the sorting too. The status goes
        // through TextoStatusEnvio, which lets the tests compare the words the user reads, such as
        // "3:PRAZO VENCIDO".
        for (q.First(); !q.Eof(); q.Next())
            s += (s.empty() ? "" : ",") + q.FieldByName("id_venda").AsString() + ":" +
                 TextoStatusEnvio(q.FieldByName("status_envio_sefaz").AsInteger());
        return s;
    }
    // The same by sale, for sales issued within the same second.
    static std::string PorVenda(TfrmConsVendaSAT& t) {
        std::vector<std::string> linhas;
        const std::string l = Lista(t);
        // Cuts the list at its commas; the last piece has none and ends at the string's length,
        // which also ends the loop. The sort is by text, so "10:" would come before "2:", which
        // does not matter to tests whose sales have one digit.
        for (size_t i = 0, j; i < l.size(); i = j + 1) {
            j = l.find(',', i);
            if (j == std::string::npos) j = l.size();
            linhas.push_back(l.substr(i, j - i));
        }
        std::sort(linhas.begin(), linhas.end());
        std::string r;
        for (const std::string& x : linhas) r += (r.empty() ? "" : ",") + x;
        return r;
    }
    static void Periodo(TfrmConsVendaSAT& t) {
        // The range of three days takes in every document that Documento dates in hours, the
        // oldest being 30 hours old. A sale moved back ten days stays out until a test widens the
        // period.
        t.dtpDataInicial->SetDate(Clock::Now() - 3);
        t.dtpDataFinal->SetDate(Clock::Now());
    }
    // The index follows the radio group: "0" SAT, "1" NFC-e, "2" ECF, "3" MF-e.
    static void TipoFiscal(TfrmConsVendaSAT& t, const char* indice) { t.rgTipoFiscal->DefineValor(indice); }
    static void Seleciona(TfrmConsVendaSAT& t, int venda) {
        TQuery& q = *t.qrVendasSAT;
        for (int r = 0; r < q.RecordCount(); ++r) {
            // The query's record and the grid's row are both set, so that an action finds the same
            // sale whichever of the two it reads. When the sale is not listed the failure is
            // recorded, but the test goes on.
            q.SetRecNo(r);
            if (q.FieldByName("id_venda").AsInteger() == venda) {
                t.cxGrid2->SetCurrentRow(r);
                return;
            }
        }
        ADD_FAILURE() << "venda " << venda << " fora da lista";
    }
    void Supervisor(const char* login = "gerente81", const char* senha = "g2") {
        // The handler is only registered here and runs when the form asks for the password. It
        // returns 1 only if the form itself accepted the user, shown by Tag being 1, so wrong
        // credentials or a lacking right travel the real path.
        dialogs.OnModal("TfrmConfirmacaoSenha", [login, senha](ModalScreen& s) {
            auto& d = TelaDe<TfrmConfirmacaoSenha>(s);
            d.edUsuario->setText(login);
            d.edSenha->setText(senha);
            d.Confirma();
            return d.Tag == 1 ? 1 : 2;
        });
    }
    void Justificativa(const char* texto) {
        // Types the text and presses the form's own confirmation, whose result decides between 1
        // and 2. The pointer is captured as it is, so the text must outlive the handler; the
        // callers pass literals.
        dialogs.OnModal("TfrmMemo", [texto](ModalScreen& s) {
            auto& m = TelaDe<TfrmMemo>(s);
            m.Memo1->setPlainText(QString::fromUtf8(texto));
            return m.btConfirmaClick() ? 1 : 2;
        });
    }
    // The period's NFC-e listed.
    static void ListaNFCe(TfrmConsVendaSAT& t) {
        Periodo(t);
        TipoFiscal(t, "1");
        t.btPesquisarClick();
    }
    // The sale's cancellation confirmed by the supervisor with a good justification.
    void Cancela(TfrmConsVendaSAT& t, int venda) {
        // The sale is selected first, because the button acts on the current row. Both dialogs are
        // scripted before the click, since they open and are answered while btExcluirClick is
        // still running.
        Seleciona(t, venda);
        Supervisor();
        Justificativa("Cliente desistiu da compra");
        t.btExcluirClick();
    }
    // sit_001, the cash movements and the stock movements of the sale.
    std::string Estado(int venda) {
        const std::string v = std::to_string(venda);
        // An example is "2 | EV25.00,SE25.00 | S1,E1": the sale cancelled, the cash entry of the
        // sale followed by its reversal, and one unit taken from stock and returned. concat_ws
        // leaves out nulls, so a sale without stock movements has two parts only.
        return Texto("select concat_ws(' | ', (select sit_001 from venda where emp_001 = 81 and ven_001 = " + v +
                     "), (select string_agg(tipo_movimento || classificacao || to_char(valor, 'FM990.00'), ','"
                     " order by item) from caixaitem where id_empresa = 81 and id_venda = " + v +
                     "), (select string_agg(tipo_movimento || quantidade::float8, ',' order by id_movimentoestoque)"
                     " from movimentoestoque where id_empresa = 81 and id_venda = " + v + "))");
    }
    // Issues documents without going through the console, with the same configuration file, so
    // that a test can start from a sale that the authority really knows.
    GerarNFCe Emissor() { return GerarNFCe(Amb().cfg); }

    ScriptedDialogs dialogs;
};

TEST_F(ConsoleFiscal, TheListShowsEachDocumentsStatusAndTheCompanysTotalsUnderEveryFilter) {
    // Sale 11 is paid into the closed shift and sale 2 belongs to the registered customer. The
    // rest are consumer sales in the open shift, so each filter below has both rows to keep and
    // rows to drop.
    for (int v = 1; v <= 11; ++v) VendaPaga(v, v == 11 ? 2 : 1, v == 2);
    Documento(1, "NFCE", 100);
    // Sales 2 and 3 have the same status and differ only in age, 1 hour against 25: the first is
    // still waiting to be sent, the second is past its deadline.
    Documento(2, "NFCE", 107, 1);
    Documento(3, "NFCE", 107, 25);
    Documento(4, "NFCE", 103);
    Documento(5, "NFCE", 217);
    Documento(6, "NFCE", 135, 2, 2, "135260000012345");
    Documento(7, "SAT", 0);
    Documento(8, "MFE", 0);
    Documento(9, "ECF", 0);
    Documento(10, "NFCE", 539);  // a document kept after its number went elsewhere
    Documento(11, "SAT", 0);
    // These changes give the filters something to tell apart: sale 11 is worth 10.00, sale 4
    // becomes a table sale, sale 10 falls outside the three days, and the customer's name gets an
    // apostrophe that would break a query built by joining text.
    Sql("update venda set ven_009 = 10 where emp_001 = 81 and ven_001 = 11;"
        "update venda set ven_024 = 'M' where emp_001 = 81 and ven_001 = 4;"
        "update venda set ven_037 = ven_037 - interval '10 days' where emp_001 = 81 and ven_001 = 10;"
        "update clientes set cli_002 = 'ANA D''AVILA' where emp_001 = 81 and cli_001 = 1");
    // Another company's sales count nowhere.
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009, tipofiscal, ven_038, ven_037, numero_cupom)"
        " values (1, 82, 'B', 1, 999, 'SAT', '35261299888777000161590000000000010000000001', localtimestamp, 1),"
        " (2, 82, 'B', 1, 999, 'NFCE', '35261299888777000161650010000000021000000002', localtimestamp, 2);"
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_venda, classificacao) values"
        " (1, 82, 1, 'E', 999, 1, 'V'), (1, 82, 2, 'E', 999, 2, 'V')");

    TfrmConsVendaSAT t(nullptr);
    ListaNFCe(t);
    EXPECT_EQ(Lista(t), "3:PRAZO VENCIDO,6:CANCELADA,1:AUTORIZADA,2:NÃO ENVIADA,4:ENVIADA,5:NÃO ENVIADA");
    // 25.00 + 10.00 = 35.00. The SAT total is shown even though the list is filtered to NFC-e; the
    // MF-e sale 8 and the 999.00 of company 82 are not part of it.
    EXPECT_EQ(t.lbTotalSAT->text().toStdString(), "35,00");  // sales 7 and 11 of company 81 only
    // Rows count from zero in the order just checked, so row 1 is the cancelled sale 6, in red,
    // and row 0 is the overdue sale 3, which gets no style of its own.
    EXPECT_EQ(t.cxGrid2DBTableView1StylesGetContentStyle(1), TGridStyle::cxFundoVermelho);
    EXPECT_EQ(t.cxGrid2DBTableView1StylesGetContentStyle(0), TGridStyle::None);
    EXPECT_EQ(t.cxGrid2->Model().Value(2, "envio_sefaz").AsString(), "AUTORIZADA");
    EXPECT_EQ(t.cxGrid2->Model().Value(0, "nome_cliente").AsString(), "CONSUMIDOR");

    // Zero in `situacao` or `tipo_venda` means no filter. The situations are 1 issued, 2 cancelled
    // and 3 contingency; the sale types are 1 table, 2 delivery and 3 counter. `dias` sets how far
    // back the period begins.
    struct Caso {
        const char* nome;
        const char* fiscal;
        int situacao, tipo_venda;
        const char* cupom;
        const char* cliente;
        int dias;
        const char* lista;
    } casos[] = {
        {"SAT", "0", 0, 0, "", "", 3, "7:AUTORIZADA,11:AUTORIZADA"},
        {"MFE", "3", 0, 0, "", "", 3, "8:AUTORIZADA"},
        {"ECF", "2", 0, 0, "", "", 3, "9:NÃO SE APLICA"},
        {"emitidas", "1", 1, 0, "", "", 3, "1:AUTORIZADA"},
        {"canceladas", "1", 2, 0, "", "", 3, "6:CANCELADA"},
        {"em contingência", "1", 3, 0, "", "", 3, "3:PRAZO VENCIDO,2:NÃO ENVIADA,4:ENVIADA,5:NÃO ENVIADA"},
        {"mesa", "1", 0, 1, "", "", 3, "4:ENVIADA"},
        {"balcão", "1", 0, 3, "", "", 3, "3:PRAZO VENCIDO,6:CANCELADA,1:AUTORIZADA,2:NÃO ENVIADA,5:NÃO ENVIADA"},
        {"delivery", "1", 0, 2, "", "", 3, ""},
        {"cupom", "1", 0, 0, "5", "", 3, "5:NÃO ENVIADA"},
        {"cupom que não é número", "1", 0, 0, "5 or 1=1", "", 3, ""},
        {"nome com apóstrofo", "1", 0, 0, "", "ANA D'AV", 3, "2:NÃO ENVIADA"},
        {"parte do nome", "1", 0, 0, "", "AVILA", 3, "2:NÃO ENVIADA"},
        {"curinga tomado como texto", "1", 0, 0, "", "%", 3, ""},
        {"injeção", "1", 0, 0, "", "x' or '1'='1'; delete from venda; --", 3, ""},
        {"número de outro dono refeito", "1", 0, 0, "", "", 12, "10:NÃO ENVIADA,3:PRAZO VENCIDO,6:CANCELADA,"
                                                            "1:AUTORIZADA,2:NÃO ENVIADA,4:ENVIADA,5:NÃO ENVIADA"},
    };
    // Counted before and after all the cases: a filter text that ends in a delete statement must
    // be looked up as a name, and no sale may disappear.
    const int vendas = Inteiro("select count(*) from venda");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TipoFiscal(t, c.fiscal);
        // Each case sets every filter again on the same form, the empty ones included, so nothing
        // carries over from the case before.
        t.rgSituacao->DefineValor(std::to_string(c.situacao));
        t.rgTipoVenda->DefineValor(std::to_string(c.tipo_venda));
        t.edCupom->setText(c.cupom);
        t.edCliente->setText(QString::fromUtf8(c.cliente));
        t.dtpDataInicial->SetDate(Clock::Now() - c.dias);
        t.btPesquisarClick();
        EXPECT_EQ(Lista(t), c.lista);
    }
    EXPECT_EQ(Inteiro("select count(*) from venda"), vendas);
}

TEST_F(ConsoleFiscal, EveryActionDoesNothingOnAnEmptyListAndTheOptionsFollowTheFiscalType) {
    TfrmConsVendaSAT t(nullptr);
    // Runs the actions through pointers to member functions, first with the list never opened and
    // then with it open but empty. Both states lack a current sale, and none of the actions may
    // show a message or fail.
    auto todas = [&] {
        for (void (TfrmConsVendaSAT::*acao)() :
             {&TfrmConsVendaSAT::btImprimirClick, &TfrmConsVendaSAT::btExcluirClick, &TfrmConsVendaSAT::btEnviarEmailClick,
              &TfrmConsVendaSAT::MConsultarClick, &TfrmConsVendaSAT::MEnviarClick,
              &TfrmConsVendaSAT::MEnviarContingenciasClick})
            (t.*acao)();
    };
    todas();  // closed
    Periodo(t);
    t.btPesquisarClick();
    todas();  // empty
    EXPECT_TRUE(dialogs.Shown().empty());
    TipoFiscal(t, "0");
    // The menu is worked out when it opens, from the fiscal type chosen at that moment. No new
    // search is made between the two checks, so the options cannot depend on the rows listed.
    t.pmOpcoesPopup();
    EXPECT_FALSE(t.MEnviar->isEnabled());
    EXPECT_FALSE(t.MEnviarContingencias->isEnabled());
    EXPECT_TRUE(t.MConsultar->isEnabled());
    TipoFiscal(t, "1");
    t.pmOpcoesPopup();
    EXPECT_TRUE(t.MEnviar->isEnabled());
    EXPECT_TRUE(t.MEnviarContingencias->isEnabled());
}

TEST_F(ConsoleFiscal, ReprintAndEmailRefuseWhatTheyCannotDoAndSendTheReceiptPdf) {
    // The receipt on the receipt printer of role "NFCE", writing into a file.
    Amb().ImpressoraArquivo("nfce.prn");
    VendaPaga(1);
    // Only sale 1 goes through the authority and has a stored document to reprint. Sales 2 to 4
    // have just their fiscal columns, which is enough for the refusals and is why the SAT sale
    // ends in a file that cannot be found.
    ASSERT_TRUE(Emissor().Autorizar(1, kEmp, opNfceNormal));
    VendaPaga(2);
    Documento(2, "NFCE", 135, 1, 2, "135260000012345");
    VendaPaga(3);
    Documento(3, "ECF", 0);
    VendaPaga(4);
    Documento(4, "SAT", 0);

    TfrmConsVendaSAT t(nullptr);
    ListaNFCe(t);
    // Whatever was printed before is removed, so the text read below can only come from the
    // reprint.
    std::filesystem::remove(Amb().pasta.File("nfce.prn"));
    Seleciona(t, 1);
    t.btImprimirClick();
    std::string impresso;
    ASSERT_TRUE(ReadWholeFile(Amb().pasta.File("nfce.prn"), impresso));
    EXPECT_NE(impresso.find("NFC-e"), std::string::npos);
    // The receipt printer is one object shared by the whole process; it is switched off so that
    // the later steps do not start with the file port still in use.
    if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();

    Seleciona(t, 2);
    t.btImprimirClick();
    t.btEnviarEmailClick();
    TipoFiscal(t, "2");
    t.btPesquisarClick();
    t.btImprimirClick();
    t.btEnviarEmailClick();
    TipoFiscal(t, "0");
    t.btPesquisarClick();
    t.btImprimirClick();
    t.btEnviarEmailClick();
    // Six refusals in the order of the clicks: the cancelled NFC-e, the ECF coupon and the SAT
    // sale, each reprinted and then e-mailed. The two ECF messages differ only in their final
    // punctuation, and the comparison is exact.
    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{
                                      "Não é possível reimprimir pois este cupom foi cancelado!",
                                      "Não é possível enviar pois este cupom foi cancelado!",
                                      "Opção disponível apenas para SAT, NFCE ou MFE!",
                                      "Opção disponível apenas para SAT, NFCE ou MFE.",
                                      "Não foi possível encontrar o arquivo do CFe!",
                                      "Não foi possível encontrar o arquivo do CFe!"}));

    // The e-mail: the receipt (the 80 mm report) as "cupom.pdf", the subject and text, the file
    // gone afterwards.
    Amb().Numero("CBNFCETIPODANFE", 0);
    SmtpTestServer smtp(SmtpTestServer::Modo::Smtps, "caixa@vantre.test", "segredo");
    ContaEmailTeste(smtp);
    std::string assunto, destinatario, anexo;
    // The handler notes what the form proposed before it types the recipient. Sale 1 has no
    // customer, so the proposed address must be empty.
    dialogs.OnModal("TfrmEnvioEmail", [&](ModalScreen& s) {
        auto& e = TelaDe<TfrmEnvioEmail>(s);
        destinatario = e.edDestinatario->text().toStdString();
        assunto = e.edAssunto->text().toStdString();
        e.edDestinatario->setText("cliente@example.com");
        return e.btConfirmaClick() ? 1 : 2;
    });
    TipoFiscal(t, "1");
    t.btPesquisarClick();
    Seleciona(t, 1);
    // Clears the record of the earlier messages; the scripted e-mail form registered above has to
    // stay in force for the click that follows.
    dialogs.Clear();
    t.btEnviarEmailClick();
    EXPECT_EQ(destinatario, "");
    EXPECT_EQ(assunto, "Envio de cupom fiscal");
    const auto msgs = smtp.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].To, std::vector<std::string>{"cliente@example.com"});
    EXPECT_NE(msgs[0].Data.find("filename=\"cupom.pdf\""), std::string::npos);
    EXPECT_NE(msgs[0].Data.find("JVBERi0"), std::string::npos);  // "%PDF-" in base64
    // The body holds accented letters and long lines, which the message carries encoded and
    // broken. It is decoded first so that the text can be compared in one piece.
    EXPECT_NE(SemQP(msgs[0].Data).find("RESTAURANTE NFCE LTDA\r\n\r\nSegue anexo o arquivo de cupom fiscal referente à "
                                       "venda 1\r\n\r\nMensagem automática, não responda a este email"),
              std::string::npos)
        << msgs[0].Data;
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder::File("tmp/cupom.pdf")));
}

TEST_F(ConsoleFiscal, ConsultingAndSendingStoreTheAuthoritysAnswers) {
    // 103: sent, its answer lost; 107 twice: offline; 217: the authority never got it.
    VendaPaga(1);
    // The authority authorises the note and then loses the reply. The workstation can record only
    // that it was sent, status 103, although the document already exists on the other side.
    Amb().sefaz.Falha("enviNFe", {SefazFalha::AutorizarEPerder, false, 600});
    ASSERT_TRUE(Emissor().Autorizar(1, kEmp, opNfceNormal));
    ASSERT_EQ(Inteiro("select ven_041 from venda where ven_001=1 and emp_001=81"), 103);
    VendaPaga(2);
    VendaPaga(3);
    ASSERT_TRUE(Emissor().Autorizar(2, kEmp, opNfceOffLine));
    ASSERT_TRUE(Emissor().Autorizar(3, kEmp, opNfceOffLine));
    // This sale is left without a document, and the lists below do not show it.
    VendaPaga(4);

    TfrmConsVendaSAT t(nullptr);
    ListaNFCe(t);
    ASSERT_EQ(PorVenda(t), "1:ENVIADA,2:NÃO ENVIADA,3:NÃO ENVIADA");
    Seleciona(t, 2);
    // A note still waiting to be sent has nothing to be asked about, so the consultation is
    // refused. The next step is the reverse: a note already sent cannot be sent again and has to
    // be consulted, which then turns status 103 into an authorisation.
    t.MConsultarClick();
    EXPECT_EQ(dialogs.LastMessage(), "Não é possível consultar este cupom!");
    Seleciona(t, 1);
    t.MEnviarClick();
    EXPECT_EQ(dialogs.LastMessage(), "Não é possível enviar este cupom!\r\nA NFC-e já foi enviada e aguarda o retorno "
                                     "da SEFAZ: use \"Consultar\" para obter a resposta.");
    Seleciona(t, 1);
    t.MConsultarClick();
    EXPECT_EQ(PorVenda(t), "1:AUTORIZADA,2:NÃO ENVIADA,3:NÃO ENVIADA");
    // An authorised one says so.
    t.MEnviarClick();
    EXPECT_EQ(dialogs.LastMessage(), "Não é possível enviar este cupom!\r\nEste documento já está autorizado.");
    Seleciona(t, 2);
    t.MEnviarClick();
    EXPECT_EQ(PorVenda(t), "1:AUTORIZADA,2:AUTORIZADA,3:NÃO ENVIADA");

    // "Enviar Todos": asked first, then the rest of the list sent, its log written.
    dialogs.Clear();
    // Answering No must leave sale 3 as it was; the same click answered with Yes then sends it.
    dialogs.Answer(DialogResult::No);
    t.MEnviarContingenciasClick();
    EXPECT_EQ(PorVenda(t), "1:AUTORIZADA,2:AUTORIZADA,3:NÃO ENVIADA");
    dialogs.Answer(DialogResult::Yes);
    t.MEnviarContingenciasClick();
    EXPECT_EQ(PorVenda(t), "1:AUTORIZADA,2:AUTORIZADA,3:AUTORIZADA");
    const std::string chave3 = Texto("select ven_038 from venda where ven_001=3 and emp_001=81");
    std::string log;
    ASSERT_TRUE(ReadWholeFile(t.ArquivoLogEnvio, log));
    // The log holds one line only: sales 1 and 2 were already authorised and are not sent again by
    // the option for all.
    EXPECT_EQ(log, "Venda 3, Chave " + chave3 + " . OK!\r\n");
    EXPECT_NE(t.ArquivoLogEnvio.find("/NFCe/NFCeContingencia/log_transmissao"), std::string::npos);
    EXPECT_EQ(dialogs.LastMessage(), "Notas enviadas à SEFAZ!");
    // Nothing pending: both messages.
    dialogs.Clear();
    dialogs.Answer(DialogResult::Yes);
    t.MEnviarContingenciasClick();
    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{"Confirma o envio das NFCe's em contingência à SEFAZ?",
                                                            "Nenhuma nota pendente para envio com esses critérios de busca!",
                                                            "Notas enviadas à SEFAZ!"}));
    // One sending for each of the three sales. The consultation, the refused attempts and the
    // second run with nothing pending have added none.
    EXPECT_EQ(Amb().sefaz.Pedidos("enviNFe").size(), 3u);
}

// The authority cannot be reached at the closing: the sale closes with its NFC-e recorded as sent,
// the cashier is told why and what follows (and that the next sales go in contingency when the
// workstation suggests it); the console shows it sent and its consultation fails in Portuguese, the
// library's words only in the program's log.
TEST_F(ConsoleFiscal, AnAuthorityThatDoesNotAnswerIsToldAtTheClosingAndInTheConsoleInPortuguese) {
    std::string fechada;
    {
        // A second server is opened only to obtain a port number. It closes at the end of this
        // block, so later connections to that port are refused at once and the test does not have
        // to wait for a timeout.
        SefazTestServer outro;
        fechada = ":" + std::to_string(outro.Port()) + "/";
    }
    const std::string porta = ":" + std::to_string(Amb().sefaz.Port()) + "/";
    std::string tabela = Amb().pasta.Read("conf/servicos.ini");
    // The colon and the slash are part of the searched text, so only a port in an address is
    // replaced and not the same digits elsewhere in the table. The file is rewritten before the
    // emission object is created.
    Amb().pasta.Write("conf/servicos.ini", StringReplaceAll(tabela, porta, fechada));
    TEmissaoFiscalVendas emissao(Amb().cfg);
    Amb().ImpressoraArquivo("nfce.prn");

    VendaPaga(1);
    dialogs.Clear();
    // The call returns true although nobody answered: the sale must close. The doubt about the
    // note is kept as status 103, to be settled later by consultation.
    ASSERT_TRUE(emissao.AutorizarNFCe(1, kEmp, opNfceNormal));
    EXPECT_EQ(Inteiro("select ven_041 from venda where ven_001=1 and emp_001=81"), 103);
    ASSERT_EQ(dialogs.Messages().size(), 1u) << dialogs.Messages()[0];
    const std::string aviso = dialogs.LastMessage();
    for (const char* trecho : {"A SEFAZ não respondeu ao envio da NFC-e desta venda.", "conexão foi recusada",
                               "A venda foi encerrada e a NFC-e ficou como enviada", "fechamento do caixa"})
        EXPECT_NE(aviso.find(trecho), std::string::npos) << trecho << " in " << aviso;
    // The cashier must not see the library's wording or an address. "contingência" is in the list
    // because the suggestion is still off here, and announcing a change that will not happen would
    // mislead.
    for (const char* palavra : {"Erro Interno", "Connection", "https://", "contingência"})
        EXPECT_EQ(aviso.find(palavra), std::string::npos) << palavra << " in " << aviso;

    TfrmConsVendaSAT t(nullptr);
    ListaNFCe(t);
    EXPECT_EQ(PorVenda(t), "1:ENVIADA");
    Seleciona(t, 1);
    const std::string consulta = test::MensagemDe([&] { t.MConsultarClick(); });
    // rfind with position 0 tests the beginning of the text only, so the message has to start with
    // these words.
    EXPECT_EQ(consulta.rfind("Error: O serviço da SEFAZ não respondeu", 0), 0u) << consulta;
    EXPECT_EQ(consulta.find("Erro Interno"), std::string::npos) << consulta;
    std::string log;
    // The technical cause is not lost: it goes to the program's log, where support can read it,
    // while the screen shows the translated message.
    ASSERT_TRUE(ReadWholeFile(ArquivoLogPrograma(), log));
    EXPECT_NE(log.find("SEFAZ: Erro Interno: 7"), std::string::npos) << log;

    // With the suggestion on, the next sales go in contingency, and the cashier hears it.
    Amb().Logico("CKNFCESUGERIRCONTINGENCIA", true);
    VendaPaga(2);
    dialogs.Clear();
    ASSERT_TRUE(emissao.AutorizarNFCe(2, kEmp, opNfceNormal));
    EXPECT_NE(dialogs.LastMessage().find("As próximas vendas desta estação serão emitidas em contingência"),
              std::string::npos)
        << dialogs.LastMessage();
    // The closing itself has turned this setting on. The suggestion was the only thing the test
    // enabled, so the next sales of this workstation go out in contingency without anyone opening
    // the settings.
    EXPECT_TRUE(LerLogicoXML("CKNFCEEMITIREMCONTINGENCIA", Amb().cfg, false));
}

TEST_F(ConsoleFiscal, CancellationIsRefusedWithoutTheShiftTheRightOrAJustificationAndChangesNothing) {
    VendaPaga(1);
    ASSERT_TRUE(Emissor().Autorizar(1, kEmp, opNfceNormal));
    // Sale 2 is paid into shift 2, which is closed. It is authorised like sale 1, so the shift is
    // the only reason left for refusing it.
    VendaPaga(2, 2);
    ASSERT_TRUE(Emissor().Autorizar(2, kEmp, opNfceNormal));
    VendaPaga(3);
    ASSERT_TRUE(Emissor().Autorizar(3, kEmp, opNfceNormal));
    // Type X is covered by neither the counter nor the table right, so this sale is turned down
    // for its type before the password is asked for.
    Sql("update venda set ven_024 = 'X' where ven_001 = 3 and emp_001 = 81");
    VendaPaga(4);
    Documento(4, "NFCE", 135, 1, 2, "135260000012345");
    VendaPaga(5);
    Documento(5, "ECF", 0);
    // A null `login` or `justificativa` means that the refusal is expected before that dialog
    // opens, so nothing is scripted for it. A null `mensagem` means that only the unchanged data
    // is checked.
    struct Caso {
        const char* nome;
        int venda;
        const char* fiscal;
        const char* login;
        const char* justificativa;
        const char* mensagem;
    } casos[] = {
        {"venda cancelada", 4, "1", nullptr, nullptr, "Este cupom já foi cancelado!"},
        {"caixa fechado", 2, "1", nullptr, nullptr, "O caixa dessa venda não encontra-se aberto!"},
        {"tipo de venda sem direito", 3, "1", nullptr, nullptr, "Sem permissão para cancelar esse tipo de venda!"},
        {"supervisor sem o direito", 1, "1", "caixa81", nullptr, nullptr},
        {"justificativa curta", 1, "1", "gerente81", "  curta demais  ",
         "É necessário uma justificativa com  mais 15 caracteres!"},
        {"cupom da impressora fiscal, sem ECF nesta estação", 5, "2", "gerente81",
         "Cancelamento do cupom da impressora fiscal", "Modelo não definido"},
    };
    // Each sale is turned into text as a whole row, so a change in any column of any sale of the
    // company shows up, not just in those that the cancellation is known to write.
    const std::string antes = Texto("select string_agg(venda::text, ';' order by ven_001) from venda where emp_001=81");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmConsVendaSAT t(nullptr);
        Periodo(t);
        TipoFiscal(t, c.fiscal);
        t.btPesquisarClick();
        Seleciona(t, c.venda);
        // The password follows the login's first letter: g2 for the manager and c1 for the
        // cashier.
        if (c.login) Supervisor(c.login, c.login[0] == 'g' ? "g2" : "c1");
        if (c.justificativa) Justificativa(c.justificativa);
        dialogs.Clear();
        // In the case of the short justification the text has 16 characters with its outer spaces
        // but only 12 without them. It is refused, so the length that counts is that of the
        // trimmed text.
        t.btExcluirClick();
        if (c.mensagem) { EXPECT_EQ(dialogs.LastMessage(), c.mensagem); }
        EXPECT_EQ(Texto("select string_agg(venda::text, ';' order by ven_001) from venda where emp_001=81"), antes);
    }
    // No cancellation event was received in any case, so each refusal came before the authority
    // was contacted; afterwards it would have been too late to change nothing.
    EXPECT_TRUE(Amb().sefaz.Pedidos("envEvento").empty());
}

TEST_F(ConsoleFiscal, AnOnlineNfceIsCancelledByItsEventAndThenTheSaleWithItsCashStockAndAccount) {
    VendaPaga(1, 1, true);
    // The sale gets a stock exit and a use of the customer's credit, so that the cancellation has
    // all three kinds of movement to reverse: cash, stock and account.
    MovimentaEstoque(1, "S", "VENDA 1", 1, 8101, 1, 1, "M", false, 0, 0, 0, Clock::Now(), false, false, 0, 0);
    Sql("update clientes set em_haver = 50 where emp_001 = 81 and cli_001 = 1");
    MovimentaContaCliente("H", kEmp, 1, 8101, 10, "S", "VENDA 1", Clock::Now(), 1, false, 0, false, 0);
    // The balance is read after the 10.00 has been used. The expected haver + 10 further down is
    // therefore exactly the amount given back.
    const double haver = Valor("select em_haver from clientes where emp_001 = 81 and cli_001 = 1");
    ASSERT_TRUE(Emissor().Autorizar(1, kEmp, opNfceNormal));
    TfrmConsVendaSAT t(nullptr);
    ListaNFCe(t);
    Cancela(t, 1);
    EXPECT_EQ(Inteiro("select ven_041 from venda where ven_001=1 and emp_001=81"), 135);
    // Situation 2, the 25.00 that came in leaving again, and the unit returned to stock. The
    // original movements stay; the cancellation adds opposite ones and does not delete.
    EXPECT_EQ(Estado(1), "2 | EV25.00,SE25.00 | S1,E1");
    EXPECT_EQ(Valor("select em_haver from clientes where emp_001 = 81 and cli_001 = 1"), haver + 10);
    EXPECT_TRUE(Amb().sefaz.Cancelada(Texto("select ven_038 from venda where ven_001=1 and emp_001=81")));
    // The list is read without a new search, so the cancellation must have refreshed it by itself.
    EXPECT_EQ(Lista(t), "1:CANCELADA");
}

TEST_F(ConsoleFiscal, AnOfflineNfceNotYetSentIsSentFirstThenCancelledAndNothingIsLostWhileItCannotBe) {
    VendaPaga(1);
    ASSERT_TRUE(Emissor().Autorizar(1, kEmp, opNfceOffLine));
    const std::string chave = Texto("select ven_038 from venda where ven_001=1 and emp_001=81");
    const std::string xml = Texto("select xml from venda where ven_001=1 and emp_001=81");
    TfrmConsVendaSAT t(nullptr);
    ListaNFCe(t);

    // The authority unreachable: refused with the reason, nothing cancelled or deleted.
    Amb().sefaz.Falha("enviNFe", {SefazFalha::Http503, false});
    Cancela(t, 1);
    EXPECT_NE(dialogs.LastMessage().find("precisa ser autorizada pela SEFAZ antes do cancelamento"), std::string::npos)
        << dialogs.LastMessage();
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=1 and emp_001=81"), 1);
    EXPECT_EQ(Texto("select coalesce(ven_034, '') from venda where ven_001=1 and emp_001=81"), "");
    EXPECT_TRUE(Amb().sefaz.Pedidos("envEvento").empty());
    // Still offline and pending, never taken for sent.
    EXPECT_EQ(Texto("select ven_041 || ' ' || nfce_contingencia_enviada from venda where ven_001=1 and emp_001=81"),
              "107 false");

    // Reachable again: the stored document is sent (a consultation finds what the lost send left),
    // authorised, then cancelled by its event, then the sale.
    Cancela(t, 1);
    EXPECT_TRUE(Amb().sefaz.Autorizada(chave) || Amb().sefaz.Cancelada(chave));
    EXPECT_TRUE(Amb().sefaz.Cancelada(chave));
    EXPECT_EQ(Inteiro("select ven_041 from venda where ven_001=1 and emp_001=81"), 135);
    // The cash was reversed once, although the cancellation was tried twice.
    EXPECT_EQ(Estado(1), "2 | EV25.00,SE25.00");
}

TEST_F(ConsoleFiscal, AnOfflineNfceTheAuthorityRefusesCancelsTheSaleKeepsTheXmlAndAsksForTheVoiding) {
    VendaPaga(1);
    ASSERT_TRUE(Emissor().Autorizar(1, kEmp, opNfceOffLine));
    const std::string xml = Texto("select xml from venda where ven_001=1 and emp_001=81");
    // Number and XML are read before the cancellation, so the later checks compare with what was
    // issued offline.
    const int numero = Inteiro("select ven_039 from venda where ven_001=1 and emp_001=81");
    // The authority will reject the note itself. There is then no authorised document to cancel by
    // an event, so the sale is cancelled alone, and the number it used up has to be voided by the
    // user.
    Amb().sefaz.StatusDasNotas({778});
    TfrmConsVendaSAT t(nullptr);
    ListaNFCe(t);
    Cancela(t, 1);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=1 and emp_001=81"), 2);
    EXPECT_EQ(Texto("select xml from venda where ven_001=1 and emp_001=81"), xml);
    EXPECT_NE(dialogs.LastMessage().find(Format("Inutilize o número %d da série 1 da NFC-e.", {numero})),
              std::string::npos)
        << dialogs.LastMessage();
    EXPECT_TRUE(Amb().sefaz.Pedidos("envEvento").empty());
}

TEST_F(ConsoleFiscal, ARunCutAfterTheEventIsCompletedByCancellingTheSaleAlone) {
    VendaPaga(1);
    ASSERT_TRUE(Emissor().Autorizar(1, kEmp, opNfceNormal));
    ASSERT_TRUE(Emissor().Cancelar(1, kEmp, "Cliente desistiu da compra"));  // the cut: the sale stays closed
    ASSERT_EQ(Inteiro("select sit_001 from venda where ven_001=1 and emp_001=81"), 1);
    TfrmConsVendaSAT t(nullptr);
    ListaNFCe(t);
    Cancela(t, 1);
    EXPECT_EQ(Estado(1), "2 | EV25.00,SE25.00");
    // The one event is the one sent before the cut. The second run recognises the document as
    // already cancelled and completes only the sale, its cash included.
    EXPECT_EQ(Amb().sefaz.Pedidos("envEvento").size(), 1u);
    // Now it is the sale that is cancelled.
    Seleciona(t, 1);
    dialogs.Clear();
    t.btExcluirClick();
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Este cupom já foi cancelado!"});
}

// The workstation's printer is the non-fiscal emulator printing to a file of the program folder:
// two coupons issued, the older one is refused (it is no longer the printer's last document) and
// nothing is sent; the last one is cancelled on the printer, its record and then the sale follow.
TEST_F(ConsoleFiscal, TheLastFiscalPrinterCouponIsCancelledOnThePrinterAndThenTheSale) {
    const std::string porta = Amb().pasta.File("ecf.txt");
    // The workstation's fiscal printer becomes the emulator, which writes to a text file. The test
    // can then tell from the file whether a command really reached the printer.
    test::ChavesEmuladorNaoFiscal(Amb().cfg, porta);
    test::NoEmuladorNaoFiscal(dialogs, porta, [](TDAZaECF& ecf) { ecf.ProgramaAliquota(18, 'T'); });
    // Ties the payment form used by VendaPaga to a form of the printer; the tax rate was
    // programmed on the line above, both before the first coupon.
    Sql("update formapgto set codigo_ecf = '1', tipo_fiscal = 2 where emp_001 = 81 and for_001 = 1");
    // The order matters: sale 7 is issued last and is the only coupon that the printer can still
    // cancel.
    for (int venda : {6, 7}) {
        VendaPaga(venda);
        GerarECF g(Amb().cfg);
        ASSERT_TRUE(g.Emitir(venda, kEmp)) << g.mensagem;
    }
    auto impresso = [&] { return Amb().pasta.Exists("ecf.txt") ? Amb().pasta.Read("ecf.txt") : std::string(); };
    // Gives type, coupon, situation, cancellation and the printer's records in one line, such as
    // "ECF|12|1|-|12F" for a closed coupon numbered 12. The null cancellation is written as "-"
    // because concat_ws would skip it and shift the fields after it.
    auto cupom = [&](int venda) {
        return Texto("select concat_ws('|', v.tipofiscal, v.numero_cupom, v.sit_001, coalesce(v.ven_034, '-'),"
                     " string_agg(e.coo || e.situacao, ',' order by e.id_venda_ecf)) from venda v join venda_ecf e"
                     " on e.emp_001 = v.emp_001 and e.ven_001 = v.ven_001 where v.emp_001 = 81 and v.ven_001 = " +
                     std::to_string(venda) + " group by v.tipofiscal, v.numero_cupom, v.sit_001, v.ven_034");
    };
    const std::string coo6 = Texto("select numero_cupom from venda where emp_001 = 81 and ven_001 = 6");
    const std::string coo7 = Texto("select numero_cupom from venda where emp_001 = 81 and ven_001 = 7");
    ASSERT_EQ(cupom(7), "ECF|" + coo7 + "|1|-|" + coo7 + "F");
    TfrmConsVendaSAT t(nullptr);
    Periodo(t);
    TipoFiscal(t, "2");
    t.btPesquisarClick();

    dialogs.Clear();
    // The refusal has to come before any command is sent. The coupon record, the sale, its cash
    // and the printed file are all checked, since a cancellation sent now would hit coupon 7 and
    // not coupon 6.
    Cancela(t, 6);
    EXPECT_EQ(dialogs.LastMessage(),
              "Não é possível cancelar pois o ECF permite apenas o cancelamento do último cupom emitido, porém, esta "
              "venda não foi o último movimento no ECF.");
    EXPECT_EQ(cupom(6), "ECF|" + coo6 + "|1|-|" + coo6 + "F");
    EXPECT_EQ(Estado(6), "1 | EV25.00");
    EXPECT_EQ(impresso().find("CANCELADO"), std::string::npos) << impresso();  // nothing sent

    Cancela(t, 7);
    // The situation goes from 1 to 2, the cancellation column receives the coupon's number, and
    // the printer's record changes from F to C.
    EXPECT_EQ(cupom(7), "ECF|" + coo7 + "|2|" + coo7 + "|" + coo7 + "C");
    EXPECT_EQ(Estado(7), "2 | EV25.00,SE25.00");
    EXPECT_NE(impresso().find("CANCELADO"), std::string::npos) << impresso();
}

TEST_F(ConsoleFiscal, TheVoidingDialogOpensForTheNfceAndTheScreensAreReachableByClassName) {
    std::string modelo;
    // The handler only reads the document model that the form proposes and returns 2, so the
    // dialog closes and no number is voided. 65 is the fiscal model of the NFC-e.
    dialogs.OnModal("TfrmInutilizacaoNFCe", [&](ModalScreen& s) {
        modelo = TelaDe<TfrmInutilizacaoNFCe>(s).edModelo->text().toStdString();
        return 2;
    });
    TfrmConsVendaSAT t(nullptr);
    t.btInutilizacaoNFCeClick();
    EXPECT_EQ(modelo, "65");
    // The names were registered by RegistraTelasEmissao in SetUp; other parts of the program open
    // these forms by name, so a renamed class would go unnoticed without this check.
    for (const char* classe : {"TfrmConsVendaSAT", "TfrmInutilizacaoNFCe", "TfrmNFeSelecionarCertificado",
                               "TfrmLogAparelho"})
        EXPECT_TRUE(TelaRegistrada(classe)) << classe;
}

TEST_F(ConsoleFiscal, TheConsoleUnderTheRealWindow) {
    for (int v = 1; v <= 3; ++v) VendaPaga(v);
    // Three rows with three looks for the picture: authorised, overdue after 30 hours, and
    // cancelled with its red background.
    Documento(1, "NFCE", 100);
    Documento(2, "NFCE", 107, 30);
    Documento(3, "NFCE", 135, 1, 2, "135260000012345");
    TfrmConsVendaSAT t(nullptr);
    TipoFiscal(t, "1");
    // The window has to be shown and active before the search, so that the picture has the list
    // painted as the user sees it.
    ASSERT_TRUE(test::ShowActive(t));
    ListaNFCe(t);
    test::SalvaTelaEmissao(t, "consulta_vendas_fiscais.png");
}

}  // namespace
}  // namespace vantre
