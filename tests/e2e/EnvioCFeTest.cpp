// The monthly export of the fiscal XML files by e-mail over company 81: NFC-e authorised and
// cancelled at the loopback authority, CF-e of SAT and MF-e kept in the sales, the sales reports
// of the finance screens as PDFs, the archives read back with libzip, one e-mail to two recipients
// through the loopback SMTP server.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <set>

#include "EmailTeste.h"
#include "TelasEmissaoTeste.h"
#include "VendaNFCeTeste.h"
#include "base/Clock.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Workstation.h"
#include "base/SettingsStore.h"
#include "finance/TelasFinance.h"
#include "fiscal/emission/GerarNFCe.h"
#include "fiscal/emission/TelasEmissao.h"
#include "fiscal/emission/uEnvioCFe.h"
#include "shell/forms/Telas.h"
#include "shell/tools/Email.h"
#include "support/ScriptedDialogs.h"
#include "support/SmtpTestServer.h"
#include "support/TestPki.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

// The names and texts of an archive's entries.
std::map<std::string, std::string> LeZip(const std::string& arquivo) {
    std::map<std::string, std::string> r;
    int erro = 0;
    zip_t* z = zip_open(arquivo.c_str(), ZIP_RDONLY, &erro);
    if (!z) {
        ADD_FAILURE() << "zip " << arquivo << ": " << erro;
        return r;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
        std::string texto(size_t(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, texto.data(), st.size);
        zip_fclose(f);
        r[st.name] = texto;
    }
    zip_close(z);
    return r;
}

std::set<std::string> Nomes(const std::map<std::string, std::string>& m) {
    std::set<std::string> s;
    for (const auto& [k, v] : m) s.insert(k);
    return s;
}

class EnvioCFe : public VendaNFCeTeste {
protected:
    void SetUp() override {
        VendaNFCeTeste::SetUp();
        Sql("delete from nfce_numeracao where id_empresa=81");
        ProjetoAtual().iEmp = kEmp;
        ProjetoAtual().sEmp = "RESTAURANTE NFCE";
        RegistraTelasFinance();
        RegistraTelasEmissao();
    }
    void TearDown() override {
        Sql("delete from nfce_numeracao where id_empresa=81");
        Clock::Reset();
        VendaNFCeTeste::TearDown();
        ProjetoAtual() = Projeto{};
    }
    std::string Chave(int venda) {
        return Texto("select ven_038 from venda where emp_001=81 and ven_001=" + std::to_string(venda));
    }
    // The screen set to the current month and the kind.
    static void Mes(TfrmEnvioCFe& t, const char* tipo) {
        const DateParts hoje = DecodeDateTime(Clock::Now());
        t.cbAno->setCurrentText(QString::number(hoje.Year));
        t.cbMes->setCurrentIndex(hoje.Month - 1);
        t.cbTipoFiscal->setCurrentText(tipo);
    }
    ScriptedDialogs dialogs;
};

TEST_F(EnvioCFe, OpeningInJanuaryProposesDecemberOfLastYearAndTheSubjectFollowsTheChoices) {
    GravaTextoXML("EDEMAILENVIOCFE", "contador@example.com", ArquivoConfiguracao());
    Clock::SetFixed(EncodeDateTime(2027, 1, 10, 9, 0, 0));
    {
        TfrmEnvioCFe t(nullptr);
        EXPECT_EQ(t.windowTitle().toStdString(), "Utilitário de envio de arquivos CFe");
        EXPECT_EQ(t.Mes(), 12);
        EXPECT_EQ(t.Ano(), 2026);
        EXPECT_EQ(t.cbAno->count(), 2);
        EXPECT_EQ(t.TipoFiscal(), "NFCE");
        EXPECT_EQ(t.edAssunto->text().toStdString(), "Arquivos de Documento Fiscal NFCE 12/2026 - RESTAURANTE NFCE");
        EXPECT_EQ(t.edDestinatario->text().toStdString(), "contador@example.com");
        t.cbTipoFiscal->setCurrentText("MFE");
        t.cbAno->setCurrentText("2027");
        t.cbMes->setCurrentIndex(2);
        EXPECT_EQ(t.edAssunto->text().toStdString(), "Arquivos de Documento Fiscal MFE 03/2027 - RESTAURANTE NFCE");
    }
    Clock::SetFixed(EncodeDateTime(2027, 6, 10, 9, 0, 0));
    TfrmEnvioCFe junho(nullptr);
    EXPECT_EQ(junho.Mes(), 5);
    EXPECT_EQ(junho.Ano(), 2027);
    ASSERT_TRUE(ShowActive(junho));
    SalvaTelaEmissao(junho, "envio_cfe.png");
}

TEST_F(EnvioCFe, TheMonthsNfceGoIntoTheirArchivesAndOneEmailCarriesThemWithTheReports) {
    for (int v = 1; v <= 5; ++v) Venda(v, {{1, 1, 25.00}});
    GerarNFCe g(Amb().cfg);
    for (int v = 1; v <= 5; ++v) ASSERT_TRUE(g.Autorizar(v, kEmp, opNfceNormal)) << g.mensagem;
    ASSERT_TRUE(g.Cancelar(4, kEmp, "Cliente desistiu da compra"));
    Sql("update venda set sit_001 = 2 where emp_001 = 81 and ven_001 = 4;"
        // another month's document, and one kept only as a file by its component
        "update venda set ven_037 = ven_037 - interval '40 days' where emp_001 = 81 and ven_001 = 5;"
        "update venda set xml = '' where emp_001 = 81 and ven_001 = 3");
    const DateParts hoje = DecodeDateTime(Clock::Now());
    const ArquivosEnvioCFe a = ArquivosDoEnvio("NFCE", hoje.Year, hoje.Month);
    // The component's own copies are gone (another workstation issued them): the export writes
    // the month's documents from the sales.
    std::filesystem::remove_all(a.pasta_emitidos);
    std::filesystem::remove_all(a.pasta_cancelados);
    SmtpTestServer smtp(SmtpTestServer::Modo::Smtps, "caixa@vantre.test", "segredo");
    ContaEmailTeste(smtp);
    TfrmEnvioCFe t(nullptr);
    Mes(t, "NFCE");
    t.edDestinatario->setText(" contador@example.com, socio@example.com ");
    t.meMensagem->setPlainText("Segue o movimento do mês.");
    ASSERT_TRUE(t.btEnviarClick()) << dialogs.LastMessage();

    EXPECT_EQ(a.pasta_emitidos, ProgramFolder::File(Format("NFCe/NFCeVenda/%d%.2d/", {hoje.Year, hoje.Month})));
    const auto emitidos = LeZip(a.zip_emitidos);
    EXPECT_EQ(Nomes(emitidos), (std::set<std::string>{Chave(1) + "-nfe.xml", Chave(2) + "-nfe.xml"}));
    EXPECT_NE(emitidos.at(Chave(1) + "-nfe.xml").find("<chNFe>" + Chave(1) + "</chNFe>"), std::string::npos);
    EXPECT_EQ(Nomes(LeZip(a.zip_cancelados)), std::set<std::string>{Chave(4) + "-nfe.xml"});
    for (const std::string& pdf : {a.pdf_emitidos, a.pdf_cancelados}) {
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(pdf, bytes)) << pdf;
        EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    }

    const auto msgs = smtp.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].To, (std::vector<std::string>{"contador@example.com", "socio@example.com"}));
    const std::string& d = msgs[0].Data;
    EXPECT_NE(d.find(Format("\r\nSubject: Arquivos de Documento Fiscal NFCE %.2d/%d - RESTAURANTE NFCE\r\n",
                            {hoje.Month, hoje.Year})),
              std::string::npos)
        << d.substr(0, 600);
    const std::string sufixo = Format("_%.2d_%d", {hoje.Month, hoje.Year});
    size_t anterior = 0;
    for (const std::string& nome : {"Enviados" + sufixo + ".zip", "Cancelados" + sufixo + ".zip",
                                    "Enviados" + sufixo + ".pdf", "Cancelados" + sufixo + ".pdf"}) {
        const size_t p = d.find("filename=\"" + nome + "\"");
        ASSERT_NE(p, std::string::npos) << nome;
        EXPECT_GT(p, anterior) << nome;
        anterior = p;
    }
    EXPECT_EQ(LerTextoXML("EDEMAILENVIOCFE", ArquivoConfiguracao(), ""), "contador@example.com, socio@example.com");

    // A malformed recipient: the e-mail's own message, the archives kept.
    t.edDestinatario->setText("Contador <contador@example.com>");
    EXPECT_EQ(MensagemDe([&] { t.btEnviarClick(); }),
              "Erro: Endereço de e-mail inválido: Contador <contador@example.com>");
    EXPECT_EQ(smtp.Messages().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(a.zip_emitidos));
    EXPECT_TRUE(std::filesystem::exists(a.zip_cancelados));
}

TEST_F(EnvioCFe, TheCfeOfSatAndMfeAreWrittenFromTheSalesAndAnEmptyMonthStopsBeforeAnything) {
    for (int v = 1; v <= 3; ++v) Venda(v, {{1, 1, 25.00}});
    Sql("update venda set tipofiscal = 'SAT', ven_037 = localtimestamp, xml = '<CFe><infCFe Id=\"CFe' || ven_001 ||"
        " '\"/></CFe>', ven_038 = '3526121122233300018159000000000' || lpad(ven_001::text, 13, '0')"
        " where emp_001 = 81;"
        "update venda set tipofiscal = 'MFE' where emp_001 = 81 and ven_001 = 3;"
        "update venda set sit_001 = 2, ven_034 = '35261211222333000181590000000000099990000099'"
        " where emp_001 = 81 and ven_001 = 2");
    const DateParts hoje = DecodeDateTime(Clock::Now());
    SmtpTestServer smtp(SmtpTestServer::Modo::Smtps, "caixa@vantre.test", "segredo");
    ContaEmailTeste(smtp);
    struct Caso {
        const char* tipo;
        std::set<std::string> emitidos, cancelados;
    } casos[] = {
        {"SAT", {"CFe" + Chave(1) + ".xml"}, {"CFe" + Chave(2) + ".xml"}},
        {"MFE", {"CFe" + Chave(3) + ".xml"}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        TfrmEnvioCFe t(nullptr);
        Mes(t, c.tipo);
        t.edDestinatario->setText("contador@example.com");
        ASSERT_TRUE(t.btEnviarClick()) << dialogs.LastMessage();
        const ArquivosEnvioCFe a = ArquivosDoEnvio(c.tipo, hoje.Year, hoje.Month);
        const auto emitidos = LeZip(a.zip_emitidos);
        EXPECT_EQ(Nomes(emitidos), c.emitidos);
        if (!c.cancelados.empty()) EXPECT_EQ(Nomes(LeZip(a.zip_cancelados)), c.cancelados);
        else EXPECT_FALSE(std::filesystem::exists(a.zip_cancelados));
    }
    EXPECT_EQ(LeZip(ArquivosDoEnvio("SAT", hoje.Year, hoje.Month).zip_emitidos).at("CFe" + Chave(1) + ".xml"),
              "<CFe><infCFe Id=\"CFe1\"/></CFe>");
    EXPECT_EQ(ArquivosDoEnvio("SAT", 2026, 9).pasta_emitidos, ProgramFolder::File("CFeVenda/2026/09/"));
    EXPECT_EQ(ArquivosDoEnvio("MFE", 2026, 9).pasta_cancelados, ProgramFolder::File("MFE/MFECancelamento/2026/09/"));
    EXPECT_EQ(smtp.Messages().size(), 2u);

    // A month with only a cancelled document: "Sem dados no período!", nothing written or sent.
    Sql("update venda set ven_037 = ven_037 - interval '40 days' where emp_001 = 81 and ven_001 = 2");
    const DateParts antes = DecodeDateTime(Clock::Now() - 40);
    TfrmEnvioCFe t(nullptr);
    t.cbAno->setCurrentText(QString::number(antes.Year));
    t.cbMes->setCurrentIndex(antes.Month - 1);
    t.cbTipoFiscal->setCurrentText("SAT");
    t.edDestinatario->setText("contador@example.com");
    dialogs.Clear();
    EXPECT_FALSE(t.btEnviarClick());
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Sem dados no período!"});
    EXPECT_EQ(dialogs.Shown()[0].Title, "Backup");
    EXPECT_FALSE(std::filesystem::exists(ArquivosDoEnvio("SAT", antes.Year, antes.Month).zip_emitidos));
    EXPECT_EQ(smtp.Messages().size(), 2u);

    // The blank fields, in order.
    dialogs.Clear();
    t.edDestinatario->setText("  ");
    EXPECT_FALSE(t.btEnviarClick());
    t.edDestinatario->setText("contador@example.com");
    t.edAssunto->setText(" ");
    EXPECT_FALSE(t.btEnviarClick());
    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{"O destinatário não foi informado!",
                                                            "O assunto da mensagem não foi informado!"}));
}

}  // namespace
}  // namespace vantre::test
