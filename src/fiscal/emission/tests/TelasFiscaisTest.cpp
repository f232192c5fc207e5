// The small fiscal screens: the number voiding against the loopback authority (its checks in
// order, success and refusal, model 55 for the NF-e), the certificate picker's rows and the SAT
// device log viewer; each under the real window, saved as an artefact.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include "TelasEmissaoTeste.h"
#include "VendaNFCeTeste.h"
#include "base/Clock.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "fiscal/emission/TelasEmissao.h"
#include "fiscal/emission/uInutilizacaoNFCe.h"
#include "fiscal/emission/uLogAparelho.h"
#include "fiscal/emission/uNFeSelecionarCertificado.h"
#include "fiscal/transport/ssl/SSLTypes.h"
#include "shell/forms/Telas.h"
#include "support/ScriptedDialogs.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre {
namespace {

using test::ScriptedDialogs;
using test::Tag;

// Gives each test a company with its own voiding series, selects it as the current project and
// registers the emission screens, so that dialogs can be built directly or through CriaTela by
// name.
class InutilizacaoNFCe : public test::VendaNFCeTeste {
protected:
    void SetUp() override {
        VendaNFCeTeste::SetUp();
        // The two series differ on purpose: a dialog that took the wrong column would show 7 where
        // 3 is expected, or the reverse.
        Sql("update empresas set serie_nfce = 3, serie_nfe = 7 where emp_001 = 81");
        ProjetoAtual().iEmp = kEmp;
        RegistraTelasEmissao();
    }
    void TearDown() override {
        // The project is shared by the whole program, so it is put back to its defaults here;
        // otherwise the next test would start with this company selected.
        ProjetoAtual() = Projeto{};
        VendaNFCeTeste::TearDown();
    }
    // Overwrites all six fields, including the year, model and series the constructor proposed. An
    // empty argument therefore really blanks its field, which the cases on missing values rely on.
    static void Preenche(TfrmInutilizacaoNFCe& d, const char* ano, const char* modelo, const char* serie,
                         const char* inicial, const char* final_, const char* justificativa) {
        d.edAno->setText(ano);
        d.edModelo->setText(modelo);
        d.edSerie->setText(serie);
        d.edNroInicial->setText(inicial);
        d.edNroFinal->setText(final_);
        d.edJustificativa->setText(QString::fromUtf8(justificativa));
    }
    ScriptedDialogs dialogs;
};

TEST_F(InutilizacaoNFCe, TheDialogProposesTheCompanysSeriesAndModelByTheKindOfDocument) {
    TfrmInutilizacaoNFCe nfce(nullptr, "NFCE");
    EXPECT_EQ(nfce.windowTitle().toStdString(), "Inutilizacao de NFe / NFCe");
    EXPECT_EQ(nfce.edModelo->text().toStdString(), "65");
    EXPECT_EQ(nfce.edSerie->text().toStdString(), "3");
    EXPECT_EQ(nfce.edAno->text().toStdString(), FormatDateTime("yyyy", Clock::Now()));
    // Only the exact text "NFCE" leads to model 65: lower case and an empty kind both fall to 55
    // and the NF-e series.
    for (const char* tipo : {"NFE", "nfce", ""}) {
        SCOPED_TRACE(tipo);
        auto tela = CriaTela("TfrmInutilizacaoNFCe", nullptr, {std::string(tipo)});
        // The cast is to a reference, so a screen of another type under this name throws and fails
        // the test instead of giving a null pointer.
        auto& d = dynamic_cast<TfrmInutilizacaoNFCe&>(*tela);
        EXPECT_EQ(d.edModelo->text().toStdString(), "55");
        EXPECT_EQ(d.edSerie->text().toStdString(), "7");
    }
}

// Each row satisfies the checks before the one it names, so the single message shown proves the
// order: the first row leaves everything blank, yet only the year is told. A lone space counts as
// no series, and "abc" as no final number. The row with 9 and 8 has a long enough justification,
// leaving the range as its only error. "   14 caracteres  " is 18 characters as typed but 13 once
// trimmed, so outer blanks do not help to reach 15.
TEST_F(InutilizacaoNFCe, EachCheckStopsInItsOrderWithItsFieldFocusedAndNothingSent) {
    struct Caso {
        const char* ano;
        const char* modelo;
        const char* serie;
        const char* inicial;
        const char* final_;
        const char* justificativa;
        const char* mensagem;
        // Object name of the widget that must hold the focus after the refusal.
        const char* campo;
    } casos[] = {
        {"", "", "", "", "", "", "Preencha o ano!", "edAno"},
        {"26", "", "", "", "", "", "Preencha o modelo!", "edModelo"},
        {"26", "65", " ", "", "", "", "Preencha a série!", "edSerie"},
        {"26", "65", "1", "", "5", "", "Preencha o número inicial!", "edNroInicial"},
        {"26", "65", "1", "5", "abc", "", "Preencha o número final!", "edNroFinal"},
        {"26", "65", "1", "9", "8", "Justificativa bem longa", "O número final não pode ser menor que o núemro inicial!",
         "edNroFinal"},
        {"26", "65", "1", "8", "9", "   14 caracteres  ", "A justificativa deve ter ao menos 15 caracteres!",
         "edJustificativa"},
        {"26", "65", "1", "8", "9", "", "A justificativa deve ter ao menos 15 caracteres!", "edJustificativa"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        // A new dialog for each row, so that the focus left by the previous one cannot satisfy the
        // check.
        TfrmInutilizacaoNFCe d(nullptr, "NFCE");
        // Qt reports a focus widget only for an active window, so the dialog has to be shown and
        // active before the click.
        ASSERT_TRUE(test::ShowActive(d));
        Preenche(d, c.ano, c.modelo, c.serie, c.inicial, c.final_, c.justificativa);
        // Cleared just before the click, so the count of one below belongs to this row alone.
        dialogs.Clear();
        EXPECT_FALSE(d.btConfirmaClick());
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].Text, c.mensagem);
        EXPECT_EQ(dialogs.Shown()[0].Title, "Atenção");
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.campo);
        EXPECT_TRUE(d.isVisible());
    }
    EXPECT_TRUE(Amb().sefaz.Pedidos("inutNFe").empty());
}

// The steps depend on each other: the authority remembers the first range, which is what makes the
// second request a refusal, and its list of requests keeps growing through the test.
TEST_F(InutilizacaoNFCe, TheAuthoritysAcceptanceClosesTheDialogAndItsRefusalIsShownWithTheDialogOpen) {
    TfrmInutilizacaoNFCe d(nullptr, "NFCE");
    ASSERT_TRUE(test::ShowActive(d));
    // First and last equal: one number.
    Preenche(d, "26", "65", "3", "12", "12", "Numero pulado por falha");
    EXPECT_TRUE(d.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Inutilização efetuada com sucesso!");
    EXPECT_EQ(d.Tag, 1);
    EXPECT_FALSE(d.isVisible());
    auto pedidos = Amb().sefaz.Pedidos("inutNFe");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(Tag(pedidos[0].Mensagem, "CNPJ"), "11222333000181");
    EXPECT_EQ(Tag(pedidos[0].Mensagem, "mod"), "65");
    EXPECT_EQ(Tag(pedidos[0].Mensagem, "serie"), "3");
    EXPECT_EQ(Tag(pedidos[0].Mensagem, "nNFIni"), "12");
    EXPECT_EQ(Tag(pedidos[0].Mensagem, "nNFFin"), "12");
    EXPECT_EQ(Tag(pedidos[0].Mensagem, "xJust"), "Numero pulado por falha");

    // The same range again: refused (563), told, the dialog stays.
    TfrmInutilizacaoNFCe de_novo(nullptr, "NFCE");
    ASSERT_TRUE(test::ShowActive(de_novo));
    Preenche(de_novo, "26", "65", "3", "12", "12", "Numero pulado por falha");
    EXPECT_FALSE(de_novo.btConfirmaClick());
    // A search with rfind limited to position 0 tests the beginning only; what follows the line
    // break is left open.
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao inutilizar! Código erro NFe: -1\r\n", 0), 0u) << dialogs.LastMessage();
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Warning);
    EXPECT_TRUE(de_novo.isVisible());
    test::SalvaTelaEmissao(de_novo, "inutilizacao_nfce.png");

    // An NF-e range under model 55.
    auto tela = CriaTela("TfrmInutilizacaoNFCe", nullptr, {std::string("NFE")});
    // Model and series are not typed here, so the 55 and 7 found in the request come from what the
    // dialog proposed.
    auto& nfe = dynamic_cast<TfrmInutilizacaoNFCe&>(*tela);
    nfe.edAno->setText("26");
    nfe.edNroInicial->setText("40");
    nfe.edNroFinal->setText("41");
    nfe.edJustificativa->setText("Numeros pulados por falha");
    EXPECT_TRUE(nfe.btConfirmaClick()) << dialogs.LastMessage();
    pedidos = Amb().sefaz.Pedidos("inutNFe");
    // The refused request counts too: accepted, refused, then this one at index 2.
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(Tag(pedidos[2].Mensagem, "mod"), "55");
    EXPECT_EQ(Tag(pedidos[2].Mensagem, "serie"), "7");
}

// ---- The certificate picker ----------------------------------------------------------------

class SelecionarCertificado : public ::testing::Test {
protected:
    // New() hands back the entry inside the list, so filling the reference is enough. Issuer and
    // expiry are the same for all entries, as the filter is exercised only through serial and
    // CNPJ.
    static void Certificado(TListaCertificados& l, const char* serie, const char* cnpj, const char* razao) {
        TDadosCertificado& d = l.New();
        d.NumeroSerie = serie;
        d.CNPJ = cnpj;
        d.RazaoSocial = razao;
        d.Certificadora = "AC TESTE";
        d.DataVenc = EncodeDate(2027, 3, 9);
    }
    ScriptedDialogs dialogs;
};

// An entry is listed when it has a CNPJ and a serial longer than 15 characters: the serial of 15
// is dropped and the one of 16 stays, which leaves two of the four.
TEST_F(SelecionarCertificado, OnlyCompanyCertificatesWithALongSerialAreListedAndTheFocusedOneIsChosen) {
    test::AmbienteNFCe amb;  // the workstation's own component reads the store
    TfrmNFeSelecionarCertificado t(nullptr, nullptr);
    // This system's store offers no certificates: its text is shown, nothing can be confirmed.
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_NE(dialogs.LastMessage().find("não suportado"), std::string::npos) << dialogs.LastMessage();
    EXPECT_FALSE(t.btConfirma->isEnabled());
    // The grid keeps one row even with nothing to list, so the state of the confirm button, not
    // the row count, tells whether there is a choice.
    EXPECT_EQ(t.StringGrid1->rowCount(), 1);

    TListaCertificados lista;
    Certificado(lista, "1A2B3C4D5E6F7A8B9C", "11222333000181", "RESTAURANTE NFCE LTDA");
    Certificado(lista, "0102030405060708090A", "", "FULANO DE TAL");          // a personal certificate
    Certificado(lista, "123456789012345", "11222333000181", "SERIAL CURTO");  // 15 characters
    Certificado(lista, "1234567890123456", "44555666000177", "OUTRA EMPRESA");
    EXPECT_EQ(t.PreencheCertificados(lista), 2);
    ASSERT_EQ(t.StringGrid1->rowCount(), 2);
    auto celula = [&](int r, int c) { return t.StringGrid1->item(r, c)->text().toStdString(); };
    EXPECT_EQ(celula(0, 0), "1A2B3C4D5E6F7A8B9C");
    EXPECT_EQ(celula(0, 1), "RESTAURANTE NFCE LTDA");
    EXPECT_EQ(celula(0, 2), "11222333000181");
    EXPECT_EQ(celula(0, 3), "09/03/2027");
    EXPECT_EQ(celula(0, 4), "AC TESTE");
    EXPECT_EQ(celula(1, 1), "OUTRA EMPRESA");
    EXPECT_TRUE(t.btConfirma->isEnabled());
    // The choice goes by row: the focus is on the third column, yet the serial of that row is what
    // comes back.
    t.StringGrid1->setCurrentCell(1, 2);
    ASSERT_TRUE(test::ShowActive(t));
    test::SalvaTelaEmissao(t, "selecionar_certificado.png");
    t.btConfirmaClick();
    EXPECT_EQ(t.Tag, 1);
    EXPECT_EQ(t.property("NumeroSerie").toString().toStdString(), "1234567890123456");

    TListaCertificados nenhum;
    Certificado(nenhum, "0102030405060708090A", "", "FULANO DE TAL");
    // Filling again replaces the earlier rows and also drops the serial confirmed above.
    EXPECT_EQ(t.PreencheCertificados(nenhum), 0);
    EXPECT_EQ(t.StringGrid1->rowCount(), 1);
    EXPECT_FALSE(t.btConfirma->isEnabled());
    EXPECT_EQ(t.NumeroSerie(), "");
    t.btCancelaClick();
    EXPECT_EQ(t.Tag, 0);
}

// ---- The SAT device log ----------------------------------------------------------------------

TEST(LogAparelho, TheLogIsShownToItsLastLineAndCopiedWholeAndAMissingFileIsTold) {
    // The dialog is given no path and still finds the log written in this folder, so the folder
    // must exist before any dialog is made.
    test::TempFolder pasta;
    ScriptedDialogs dialogs;
    {
        TfrmLogAparelho t(nullptr);
        EXPECT_FALSE(t.FormShow());
        EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Arquivo \"logSAT.txt\" não encontrado."});
        EXPECT_TRUE(t.mmoLog->toPlainText().isEmpty());
    }
    std::string texto;
    // Each of the 300 lines ends in a break and the closing text has none, hence exactly 300
    // breaks when read back. For i = 7 the line is "20260917000007|SAT|evento 7".
    for (int i = 1; i <= 300; ++i) texto += Format("20260917%.6d|SAT|evento %d\r\n", {i, i});
    texto += "ultima linha";
    pasta.Write("logSAT.txt", texto);
    dialogs.Clear();
    TfrmLogAparelho t(nullptr);
    EXPECT_EQ(t.windowTitle().toStdString(), "Log Aparelho SAT");
    // FormShow is not called by hand this time: showing the window is what loads the log.
    ASSERT_TRUE(test::ShowActive(t));
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.Shown().empty());
    const QString lido = t.mmoLog->toPlainText();
    EXPECT_EQ(lido.count('\n'), 300);
    EXPECT_TRUE(lido.endsWith("ultima linha"));
    EXPECT_EQ(t.mmoLog->textCursor().position(), lido.size());
    EXPECT_EQ(t.mmoLog->verticalScrollBar()->value(), t.mmoLog->verticalScrollBar()->maximum());
    // Without this the check above would prove nothing: a text that fits the window has a maximum
    // of 0, equal to the starting value.
    EXPECT_GT(t.mmoLog->verticalScrollBar()->maximum(), 0);
    test::SalvaTelaEmissao(t, "log_aparelho_sat.png");
    t.btnCopiarClick();
    EXPECT_EQ(QApplication::clipboard()->text(), lido);
    EXPECT_EQ(dialogs.LastMessage(), "Conteúdo copiado com sucesso!");
    t.btnSairClick();
    EXPECT_FALSE(t.isVisible());
}

}  // namespace
}  // namespace vantre
