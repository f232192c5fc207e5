// The NF-e component: the status codes and schema kinds, the contingency key, the NFC-e QR code
// and query address, saving files, the error route, and the links to the print and e-mail
// components.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/DateTime.h"
#include "base/Text.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaMail.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/tests/ImpressaoGravadora.h"
#include "fiscal/transport/tests/Sha1Teste.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

TEST(ComponenteNFe, ClassesDeStatusEsquemasEAutorizacao) {
    TDAZaNFe nfe;
    // The confirmed codes must also count as processed and never as cancelled, because the groups
    // decide how an answer is treated.
    for (int c : {100, 110, 150, 301, 302, 303}) {
        EXPECT_TRUE(nfe.CstatConfirmada(c)) << c;
        EXPECT_TRUE(nfe.CstatProcessado(c)) << c;
        EXPECT_FALSE(nfe.CstatCancelada(c)) << c;
    }
    for (int c : {101, 135, 151, 155}) {
        EXPECT_TRUE(nfe.CstatCancelada(c)) << c;
        EXPECT_FALSE(nfe.CstatConfirmada(c)) << c;
    }
    EXPECT_FALSE(nfe.CstatConfirmada(204));
    EXPECT_FALSE(nfe.CstatCancelada(0));

    // The answer depends on version, model and state together: an NFC-e in 3.10 is true for state
    // 35 and false for 13, while 2.00 and 3.00 are false in the cases tried.
    EXPECT_TRUE(nfe.EhAutorizacao(ve400, moNFe, 35));
    EXPECT_TRUE(nfe.EhAutorizacao(ve310, moNFCe, 35));
    EXPECT_FALSE(nfe.EhAutorizacao(ve310, moNFCe, 13));
    EXPECT_FALSE(nfe.EhAutorizacao(ve200, moNFe, 35));
    EXPECT_FALSE(nfe.EhAutorizacao(ve300, moNFCe, 35));

    struct Caso {
        const char* xml;
        TSchemaNFe esquema;
    } casos[] = {
        {"<NFe><infNFe Id=\"x\"/></NFe>", schNfe},
        {"<cancNFe><infCanc/></cancNFe>", schcancNFe},
        {"<inutNFe><infInut/></inutNFe>", schInutNFe},
        {"<evento><infEvento><tpEvento> 110111 </tpEvento></infEvento></evento>", schEnvEventoCancNFe},
        {"<evento><infEvento><tpEvento>210240</tpEvento></infEvento></evento>", schEnvConfRecebto},
        {"<evento><infEvento><tpEvento>110140</tpEvento></infEvento></evento>", schEnvEPEC},
        {"<evento><infEvento><tpEvento>110110</tpEvento></infEvento></evento>", schEnvCCe},
        {"<consStatServ/>", schNfe},
    };
    // The root element decides, except for events, where tpEvento does; blanks around its number
    // are ignored. A root that is not recognised, such as consStatServ, falls back to schNfe, so
    // that result does not prove the text is an NF-e.
    for (const Caso& k : casos) EXPECT_EQ(nfe.IdentificaSchema(k.xml), k.esquema) << k.xml;

    EXPECT_EQ(nfe.GetNomeModeloDFe(), "NFe");
    // The model is read at each call, so the change shows at once in the name.
    nfe.Configuracoes().Geral().SetModeloDF(moNFCe);
    EXPECT_EQ(nfe.GetNomeModeloDFe(), "NFCe");
    EXPECT_EQ(nfe.SSL().NameSpaceURI, "http://www.portalfiscal.inf.br/nfe");
    // The layout limits the QR code version: 3.10 turns 2.00 into 0.00, while 4.00 raises 0.00 to
    // 1.00 and leaves 2.00 alone.
    EXPECT_EQ(nfe.AjustarVersaoQRCode(veqr200, ve310), veqr000);
    EXPECT_EQ(nfe.AjustarVersaoQRCode(veqr000, ve400), veqr100);
    EXPECT_EQ(nfe.AjustarVersaoQRCode(veqr200, ve400), veqr200);
}

TEST(ComponenteNFe, ChaveDeContingencia) {
    TDAZaNFe componente;
    // The key has 36 digits: state (2), emission type (1), document (14), total in cents (14),
    // ICMS flag (1), ST flag (1), day (2) and check digit (1). A flag is 1 when the amount is
    // above zero and 2 when it is zero.
    struct Caso {
        const char* descricao;
        std::string uf;
        // Only the first two digits, the state code, reach the key. Outgoing notes use the
        // recipient's city, so 3550308 gives 35; incoming ones use the issuer's, so 3304557 gives
        // 33.
        int cMunDest, cMunEmit;
        TpcnTipoNFe tpNF;
        TpcnTipoEmissao tpEmis;
        // Letters and mask never reach the key: a CPF is padded to 14 digits with zeros on the
        // left, and a recipient abroad gets 14 zeros in place of "ABC123".
        std::string documento;
        // Written in cents without a separator, so 1050.00 becomes 00000000105000. 0.29 is in the
        // list because 0.29 * 100 falls just under 29 in floating point: cutting off the fraction
        // would give 28, and the key must hold 29.
        double vNF, vICMS, vST;
        int dia;
        std::string chave;
    } casos[] = {
        {"outgoing, printed-form contingency, a masked CNPJ", "SP", 3550308, 3304557, tnSaida, teContingencia,
         "11.444.777/0001-61", 1050.00, 180, 0, 15, "352114447770001610000000010500012150"},
        {"a recipient abroad", "EX", 9999999, 3550308, tnSaida, teNormal, "ABC123", 100.50, 0, 5, 3,
         "990000000000000000000000001005021031"},
        {"incoming: the issuer's state, SVC-AN, a CPF", "RJ", 3550308, 3304557, tnEntrada, teSVCAN, "123.456.789-09",
         0.29, 0, 0, 31, "336000123456789090000000000002922314"},
    };
    // A new note for each case, so no amount or address is left over from the previous one.
    for (const Caso& k : casos) {
        TNFe n;
        n.Dest.EnderDest.UF = k.uf;
        n.Dest.EnderDest.cMun = k.cMunDest;
        n.Emit.EnderEmit.cMun = k.cMunEmit;
        n.Ide.tpNF = k.tpNF;
        n.Ide.tpEmis = k.tpEmis;
        n.Dest.CNPJCPF = k.documento;
        n.Total.ICMSTot.vNF = k.vNF;
        n.Total.ICMSTot.vICMS = k.vICMS;
        n.Total.ICMSTot.vST = k.vST;
        n.Ide.dEmi = EncodeDateTime(2026, 1, k.dia, 10, 0, 0);
        // The first case reads 35, 2, 11444777000161, 00000000105000, 1, 2, 15, 0. Weights 2 to 9
        // from the right give a sum of 297, a multiple of 11, hence the check digit 0.
        EXPECT_EQ(componente.GerarChaveContingencia(n), k.chave) << k.descricao;
    }
}

class QRCode : public ::testing::Test {
protected:
    void SetUp() override {
        nfe.Configuracoes().Arquivos().SetPathSchemas(pasta.File("Schemas"));
        pasta.Write("Schemas/outro_v1.00.xsd", "<x/>");
        // Version 2 of the QR code writes this id as it is, "1"; version 1 pads it to "000001".
        nfe.Configuracoes().Geral().SetIdCSC("1");
        nfe.Configuracoes().Geral().SetCSC(kCSC);
        // A fixed offset keeps the emission time in the version 1 address, and so its hash,
        // independent of the machine that runs the test.
        nfe.Configuracoes().WebServices().TimeZoneConf.SetModoDeteccao(tzManual);
        nfe.Configuracoes().WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
    }
    // Varies only state, key and recipient. The day 15, the value 43.00 and the digest that the
    // tests look for in the address come from the constants here.
    std::string QR(int cUF, const std::string& chave, const std::string& dest = "12345678909") {
        return nfe.GetURLQRCode(cUF, taProducao, chave, dest, EncodeDateTime(2026, 12, 15, 12, 30, 45), 43.0, 1.05,
                                "Zm9vYmFy+/A=", 4.00);
    }
    // Goes into the hash only, never into the address itself.
    static constexpr const char* kCSC = "0123456789ABCDEF0123456789ABCDEF";
    // The character at index 34, counted from 0, is the emission type, here 1; the first two
    // digits are the state 35. The tests change these places to get other cases.
    static constexpr const char* kChave = "35261211222333000181650010000010011123456780";
    // Declared before the component, so it is destroyed after it and the folder outlives its user.
    test::TempFolder pasta;
    TDAZaNFe nfe;
};

TEST_F(QRCode, Versao2NormalCincoCamposOffLineOito) {
    const std::string base = "https://www.nfce.fazenda.sp.gov.br/qrcode?p=";
    // The key, then QR code version 2 and environment 1, production. The test sets no version, so
    // this is also what the default configuration produces.
    const std::string normal = std::string(kChave) + "|2|1|";
    // The hash covers the fields with the CSC appended directly after the id, without a separator.
    // In the address a bar and the hash stand in its place.
    EXPECT_EQ(QR(35, kChave), base + normal + "1|" + test::SHA1Hex(normal + "1" + kCSC));

    std::string offline = kChave;
    // Emission type 9 selects the offline form. The key's check digit is left as it was, so this
    // path does not depend on it.
    offline[34] = '9';
    // The offline form adds day, total and digest value. The digest value goes in as the
    // hexadecimal codes of its Base64 characters, not of the bytes they encode.
    const std::string p = offline + "|2|1|15|43.00|5a6d3976596d46792b2f413d|";  // lower case in 35
    const std::string qr = QR(35, offline);
    EXPECT_EQ(qr, base + p + "1|" + test::SHA1Hex(p + "1" + kCSC));
    // Seven bars separate eight fields, four separate five.
    EXPECT_EQ(std::count(qr.begin(), qr.end(), '|'), 7);
    const std::string qrNormal = QR(35, kChave);
    EXPECT_EQ(std::count(qrNormal.begin(), qrNormal.end(), '|'), 4);

    EXPECT_EQ(nfe.GetURLConsultaNFCe(35, taProducao, 4.00), "https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica");
    EXPECT_EQ(nfe.GetURLConsultaNFCe(35, taHomologacao, 4.00),
              "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica");
}

TEST_F(QRCode, Versao1HexadecimalMinusculoEm35EMaiusculoEm33) {
    nfe.Configuracoes().Geral().VersaoQRCode = veqr100;
    const std::string dh = "323032362d31322d31355431323a33303a34352d30333a3030";
    const std::string dig = "5a6d3976596d46792b2f413d";
    // Built in the exact order of the address, since the hash is taken over this text: another
    // order or letter case would give another hash.
    const std::string p35 = std::string("chNFe=") + kChave + "&nVersao=100&tpAmb=1&cDest=12345678909&dhEmi=" + dh +
                            "&vNF=43.00&vICMS=1.05&digVal=" + dig + "&cIdToken=";
    EXPECT_EQ(QR(35, kChave), "https://www.nfce.fazenda.sp.gov.br/qrcode?" + p35 + "000001&cHashQRCode=" +
                                  test::SHA1Hex(p35 + "000001" + kCSC));

    std::string chaveRJ = kChave;
    // Only the state is swapped. State 33 writes the hexadecimal in upper case, and the hash is
    // computed over that form.
    chaveRJ.replace(0, 2, "33");
    const std::string p33 = "chNFe=" + chaveRJ + "&nVersao=100&tpAmb=1&dhEmi=" + UpperCase(dh) +
                            "&vNF=43.00&vICMS=1.05&digVal=" + UpperCase(dig) + "&cIdToken=";
    // The blank recipient makes the whole cDest parameter disappear, instead of leaving it empty.
    EXPECT_EQ(QR(33, chaveRJ, " "), "https://consultadfe.fazenda.rj.gov.br/consultaNFCe/QRCode?" + p33 +
                                        "000001&cHashQRCode=" + test::SHA1Hex(p33 + "000001" + kCSC));
}

TEST_F(QRCode, SemCSCORecusaComMensagemClara) {
    // Blanks count as no CSC. Without this refusal the address would carry a hash made without the
    // secret.
    nfe.Configuracoes().Geral().SetCSC("  ");
    try {
        QR(35, kChave);
        ADD_FAILURE() << "no error";
    } catch (const EDAZaNFeException& e) {
        EXPECT_NE(e.Message().find("CSC não informado"), std::string::npos) << e.Message();
    }
}

TEST(ComponenteNFe, GravarArquivos) {
    test::TempFolder pasta;
    TDAZaNFe nfe;
    nfe.Configuracoes().Arquivos().SetPathSalvar(pasta.File("Salvar"));
    // The "<->" marks must be gone from the saved file, while the accented text must stay intact
    // as UTF-8.
    const std::string xml = "<NFe><a>Ação<-><-></a></NFe>";
    const std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

    // Name alone: the folder given, else PathSalvar (created); the declaration put in front.
    ASSERT_TRUE(nfe.Gravar("a.xml", xml));
    EXPECT_EQ(pasta.Read("Salvar/a.xml"), declaracao + "<NFe><a>Ação</a></NFe>");
    ASSERT_TRUE(nfe.Gravar("b.xml", xml, pasta.File("Outra/Pasta")));
    EXPECT_TRUE(pasta.Exists("Outra/Pasta/b.xml"));
    // A folder in the name wins over aPath.
    ASSERT_TRUE(nfe.Gravar(pasta.File("Nome/c.xml"), xml, pasta.File("Ignorada")));
    EXPECT_TRUE(pasta.Exists("Nome/c.xml"));
    EXPECT_FALSE(pasta.Exists("Ignorada"));
    // A declaration of another encoding is replaced; CP1252 bytes become UTF-8.
    ASSERT_TRUE(nfe.Gravar("d.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><x>A\xe7\xe3o</x>", "", false));
    EXPECT_EQ(pasta.Read("Salvar/d.xml"), declaracao + "<x>Ação</x>");
    // A document that already declares UTF-8 goes as it is, replacing the old file whole.
    const std::string assinado = declaracao + "<NFe><infNFe>novo</infNFe></NFe>";
    ASSERT_TRUE(nfe.Gravar("a.xml", assinado));
    EXPECT_EQ(pasta.Read("Salvar/a.xml"), assinado);

    // No name.
    try {
        // The trailing slash makes this a folder with no file name. The cause is joined to the
        // general message by CR LF.
        nfe.Gravar(pasta.File("Salvar") + "/", xml);
        ADD_FAILURE() << "no error";
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_EQ(e.Message(), "Erro ao salvar.\r\nNome de arquivo não informado");
    }

    // A save that cannot be done leaves the old file or none, and no temporary file.
    pasta.Write("Salvar/bloqueio", "um arquivo no lugar da pasta");
    EXPECT_THROW(nfe.Gravar(pasta.File("Salvar/bloqueio/e.xml"), xml), DOVAzIRaRezavodad);
    // Here the folder exists but the target name is taken by a directory, so the file cannot be
    // put in its place. The directory must survive the attempt.
    std::filesystem::create_directories(pasta.File("Salvar/f.xml"));
    EXPECT_THROW(nfe.Gravar("f.xml", xml), DOVAzIRaRezavodad);
    EXPECT_TRUE(std::filesystem::is_directory(pasta.File("Salvar/f.xml")));
    // Runs after both failures, so a temporary file left by either one would be found.
    for (const auto& e : std::filesystem::directory_iterator(pasta.File("Salvar")))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    EXPECT_EQ(pasta.Read("Salvar/a.xml"), assinado);

    // A failure the log handler takes over: false, and the line it was given.
    std::vector<std::string> linhas;
    // Setting tratado to true tells the component that the error was dealt with: Gravar then
    // returns false where it threw for the same name above.
    nfe.OnGerarLog = [&](const std::string& linha, bool& tratado) {
        linhas.push_back(linha);
        tratado = true;
    };
    EXPECT_FALSE(nfe.Gravar("f.xml", xml));
    ASSERT_EQ(linhas.size(), 1u);
    // Only the start is compared, because the cause after the line break is not fixed by the test.
    EXPECT_EQ(linhas[0].rfind("ERRO: Erro ao salvar.\r\n", 0), 0u) << linhas[0];
}

TEST(ComponenteNFe, RotaDeErroParaNaFalhaTratada) {
    TDAZaNFe nfe;
    try {
        nfe.GerarException("Falhou");
        ADD_FAILURE() << "no error";
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_EQ(e.Message(), "Falhou");
    }
    bool pedido = false;
    // The handler captures pedido by reference, so the same handler first declines the error and
    // later takes it over.
    nfe.OnGerarLog = [&](const std::string& linha, bool& tratado) {
        EXPECT_EQ(linha, "ERRO: Falhou\r\nmotivo");
        tratado = pedido;
    };
    const DOVAzIRaRezavodad motivo("motivo");
    // The handler is told but leaves tratado false, so the caller still gets the ordinary
    // exception.
    EXPECT_THROW(nfe.GerarException("Falhou", &motivo), DOVAzIRaRezavodad);
    pedido = true;
    // Taken over: the operation still stops, silently.
    EXPECT_THROW(nfe.GerarException("Falhou", &motivo), EDFeErroTratado);

    // The status announces its changes only.
    std::vector<TStatusDAZaNFe> mudancas;
    // The handler reads the status from the component, so the new value must be in place before
    // the call.
    nfe.OnStatusChange = [&](TDAZaNFe& n) { mudancas.push_back(n.Status()); };
    // The component starts idle, so this call changes nothing. Of the four calls only two are
    // changes, and the list must have exactly those.
    nfe.SetStatus(stIdle);
    nfe.SetStatus(stNFeEmail);
    nfe.SetStatus(stNFeEmail);
    nfe.SetStatus(stIdle);
    EXPECT_EQ(mudancas, (std::vector<TStatusDAZaNFe>{stNFeEmail, stIdle}));
}

// Send only counts, so nothing leaves the machine and the fields filled in by EnviarEmail stay
// there to be compared.
class MailGravador : public TDAZaMail {
public:
    int Envios = 0;
    void Send() override { ++Envios; }
};

TEST(ComponenteNFe, LigacoesComImpressaoEMail) {
    // Held by pointer so that the test can destroy it while the print component is still alive.
    auto nfe = std::make_unique<TDAZaNFe>();
    {
        test::ImpressaoGravadora danfe;
        nfe->SetDANFE(&danfe);
        EXPECT_EQ(danfe.DAZaNFe(), nfe.get());
        // Linking from the print side unlinks the other component.
        TDAZaNFe outra;
        danfe.SetDAZaNFe(&outra);
        EXPECT_EQ(nfe->DANFE(), nullptr);
        EXPECT_EQ(outra.DANFE(), &danfe);
        danfe.SetDAZaNFe(nfe.get());
        EXPECT_EQ(outra.DANFE(), nullptr);
        EXPECT_EQ(nfe->DANFE(), &danfe);
        // The setter accepts the general type but refuses at run time whatever is not a TDAZaNFe.
        TDAZaDFe generico;
        try {
            danfe.SetDAZaNFe(&generico);
            ADD_FAILURE() << "no error";
        } catch (const EDAZaNFeException& e) {
            EXPECT_EQ(e.Message(), "DAZaDANFE.NFE deve ser do tipo TDAZaNFe");
        }
    }
    // The print component went: the link is gone.
    EXPECT_EQ(nfe->DANFE(), nullptr);

    test::ImpressaoGravadora danfe;
    nfe->SetDANFE(&danfe);
    // The opposite order of destruction: the print component must not keep a pointer to the
    // component that has gone.
    nfe.reset();
    EXPECT_EQ(danfe.DAZaNFe(), nullptr);

    TDAZaNFe componente;
    try {
        componente.EnviarEmail("a@x.test", "assunto", {}, {}, {}, nullptr, "", {}, {});
        ADD_FAILURE() << "no error";
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_EQ(e.Message(), "Componente DAZaMail não associado");
    }
    // The failed sending must not leave the component marked as busy with e-mail.
    EXPECT_EQ(componente.Status(), stIdle);
    {
        MailGravador mail;
        componente.SetMAIL(&mail);
        const std::string xml = "<NFe/>";
        // The last two lists are reply addresses and then blind copies. They have the same type,
        // so swapping them would compile and show copies that should be hidden.
        componente.EnviarEmail("a@x.test", "NF-e", {"<b>Olá</b>", "segue"}, {"c@x.test", " "}, {"/tmp/x.pdf"}, &xml,
                               "1-nfe.xml", {"r@x.test"}, {"o@x.test"});
        EXPECT_EQ(mail.Envios, 1);
        EXPECT_EQ(mail.Destinatarios, std::vector<std::string>{"a@x.test"});
        // The blank entry of the copy list is dropped, not passed on as an empty address.
        EXPECT_EQ(mail.Copias, std::vector<std::string>{"c@x.test"});
        EXPECT_EQ(mail.CopiasOcultas, std::vector<std::string>{"o@x.test"});
        EXPECT_EQ(mail.ResponderPara, std::vector<std::string>{"r@x.test"});
        EXPECT_EQ(mail.Body, "<b>Olá</b>\r\nsegue\r\n");
        // The plain text version is the body without its tags, with the same line breaks.
        EXPECT_EQ(mail.AltBody, "Olá\r\nsegue\r\n");
        // Stops the test here when the count is wrong, since the lines below index the list.
        ASSERT_EQ(mail.Anexos.size(), 2u);
        // The XML comes first and travels as content in memory under the given name; the other
        // attachment is passed on by its path.
        EXPECT_EQ(mail.Anexos[0].Nome, "1-nfe.xml");
        EXPECT_EQ(mail.Anexos[0].Conteudo, xml);
        EXPECT_EQ(mail.Anexos[1].Arquivo, "/tmp/x.pdf");
    }
    // The e-mail component went: the link is gone.
    EXPECT_EQ(componente.MAIL(), nullptr);
}

}  // namespace
}  // namespace vantre
