// The settings tree: setter rules, folder rules, the copies into the SSL facade, the INI file
// with its protected secrets, and the time in the configured zone.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/IniFile.h"
#include "base/Installation.h"
#include "base/ProtectedValue.h"
#include "fiscal/model/FusoHorario.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/Configuracoes.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/transport/util/DataHoraFuso.h"
#include "fiscal/transport/util/StrCrypt.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// Tests here drive TConfiguracoesNFe through its setters and read the result back from its
// getters, from folders on disk, from an SSL facade or from an INI file. Where no owner is passed,
// the settings stand alone; Dono is the owner for the facade test, lending its own TDFeSSL so that
// values set on the tree can be compared with what reached the facade. The INI test writes one
// object and reads a second, fresh one, so nothing can survive in memory by accident. The zone
// test replaces the process-wide clock and has to put it back at its end.
class Dono : public TDFeDonoConfiguracoes {
public:
    TDFeSSL& SSL() override { return ssl; }
    std::string GetNomeModeloDFe() const override { return "NFCe"; }
    // Held by value and handed out by reference, so the test inspects the very facade the settings
    // write to.
    TDFeSSL ssl;
};

TEST(Configuracoes, RegrasDosSetters) {
    TConfiguracoesNFe c;
    EXPECT_EQ(c.SessaoIni(), "NFe");
    EXPECT_EQ(c.WebServices().ResourceName, "DAZaNFeServicos");
    // The state is stored in upper case, so lower-case input compares equal afterwards.
    c.WebServices().SetUF("sp");
    EXPECT_EQ(c.WebServices().UF(), "SP");
    c.WebServices().SetUF("MG");
    EXPECT_EQ(c.WebServices().UFCodigo(), 31);
    // A value that is not accepted as a state raises nothing and leaves the former one in place:
    // after MG, writing EX still reads MG.
    c.WebServices().SetUF("EX");
    EXPECT_EQ(c.WebServices().UF(), "MG");

    struct CasoCSC {
        const char* entrada;
        const char* guardado;
    };
    // The identifier is kept as six digits. "1" is padded to "000001", text that is no number
    // counts as zero and gives "000000", and a value already six digits long passes unchanged.
    for (const CasoCSC& k : {CasoCSC{"1", "000001"}, CasoCSC{"abc", "000000"}, CasoCSC{"123456", "123456"}}) {
        c.Geral().SetIdCSC(k.entrada);
        EXPECT_EQ(c.Geral().IdCSC(), k.guardado) << k.entrada;
    }
    // Zero attempts would mean never asking for the result, so the setter falls back to 5.
    c.WebServices().SetTentativas(0);
    EXPECT_EQ(c.WebServices().Tentativas(), 5);
    // The interval has a floor of 1000: 999 is raised to it, while 1500 is kept as given.
    c.WebServices().SetIntervaloTentativas(999);
    EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1000u);
    c.WebServices().SetIntervaloTentativas(1500);
    EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1500u);

    c.Geral().SetSSLLib(TSSLLib::libWinCrypt);
    // The overall library is derived from the three separate choices. Changing the cryptography
    // alone breaks the WinCrypt set and gives libCustom; once HTTP and XML signing also match the
    // OpenSSL set, the tree reports libOpenSSL again without SetSSLLib being called.
    c.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libCustom);
    c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libOpenSSL);

    // A day folder lies inside a month folder, so the two switches are tied: turning the day on
    // turns the month on, and turning the month off turns the day off.
    c.Arquivos().SetSepararPorDia(true);
    EXPECT_TRUE(c.Arquivos().SepararPorMes());
    c.Arquivos().SetSepararPorMes(false);
    EXPECT_FALSE(c.Arquivos().SepararPorDia());

    // A format holding no known marker would hide the alert's content, so the default stays in
    // force; a single marker is enough for a format to be taken.
    c.Geral().SetFormatoAlerta("sem marcadores");
    EXPECT_EQ(c.Geral().FormatoAlerta(), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    c.Geral().SetFormatoAlerta("%MSG%");
    EXPECT_EQ(c.Geral().FormatoAlerta(), "%MSG%");

    c.Geral().SetModeloDF(moNFCe);
    // 65 is the NFC-e model number used in access keys, and 1 is the code of normal emission,
    // which this test never sets.
    EXPECT_EQ(c.Geral().ModeloDFCodigo(), 65);
    EXPECT_EQ(c.Geral().FormaEmissaoCodigo(), 1);

    TTimeZoneConf& fuso = c.WebServices().TimeZoneConf;
    fuso.SetTimeZoneStr("-04:00");
    EXPECT_EQ(fuso.TimeZoneStr(), "");  // kept only in manual mode
    fuso.SetModoDeteccao(tzManual);
    fuso.SetTimeZoneStr("-04:00");
    EXPECT_EQ(fuso.TimeZoneStr(), "-04:00");
    // The offset needs sign, two-digit hour and minutes; "-4" is refused with an exception instead
    // of being completed.
    EXPECT_THROW(fuso.SetTimeZoneStr("-4"), DOVAzIRaRezavodad);
    // In manual mode an empty text does not stay empty: it takes the computer's own offset, so a
    // later reader has a usable zone.
    fuso.SetTimeZoneStr("");
    EXPECT_EQ(fuso.TimeZoneStr(), DeslocamentoDoComputador());
}

TEST(Configuracoes, PastasDosDocumentos) {
    test::TempFolder pasta;
    const TDateTime dia = EncodeDate(2024, 3, 14);
    const std::string cnpj = "11.222.333/0001-81";
    struct Caso {
        bool ano, mes, diaSw, literal;
        std::vector<TTagOrdenacaoPath> ordem;
        std::string esperado;
    };
    // The date is 14 March 2024. Without the year switch, year and month share one level, 202403;
    // with it they split into 2024/03, and the day adds 14 below. An empty order puts the CNPJ
    // before the date, an explicit one is followed as given, and the literal comes last.
    const std::vector<Caso> casos = {
        {false, true, false, false, {}, "Docs/11222333000181/202403"},
        {false, true, false, true, {}, "Docs/11222333000181/202403/NFCe"},
        {true, true, false, false, {}, "Docs/11222333000181/2024/03"},
        {true, true, true, false, {}, "Docs/11222333000181/2024/03/14"},
        {false, true, false, false, {opData, opCNPJ}, "Docs/202403/11222333000181"},
    };
    for (const Caso& k : casos) {
        TConfiguracoesNFe c;
        c.Arquivos().SepararPorCNPJ = true;
        c.Arquivos().SepararPorAno = k.ano;
        // Month before day matters here, because turning the month off would also clear a day
        // switch set earlier.
        c.Arquivos().SetSepararPorMes(k.mes);
        c.Arquivos().SetSepararPorDia(k.diaSw);
        c.Arquivos().AdicionarLiteral = k.literal;
        // Entries are appended to an order that is still empty on this new object; once a path has
        // been asked for, the list would already hold the default order.
        for (TTagOrdenacaoPath t : k.ordem) c.Arquivos().OrdenacaoPath.push_back({t});
        // The CNPJ goes in with its punctuation and comes out as bare digits. Asking for the path
        // also creates the folder, which the directory check below relies on, and model 65 selects
        // the NFCe literal.
        const std::string obtido = c.Arquivos().GetPathNFe(dia, cnpj, "", 65);
        EXPECT_EQ(obtido, pasta.File(k.esperado));
        EXPECT_TRUE(std::filesystem::is_directory(obtido)) << obtido;
    }
    TConfiguracoesNFe c;
    // No path was set, so these are the defaults, which resolve under the temporary folder. Folder
    // paths end in a slash, the INI file's path does not.
    EXPECT_EQ(c.Arquivos().PathSalvar(), pasta.File("Docs/"));
    EXPECT_EQ(c.Arquivos().PathSchemas(), pasta.File("Schemas/"));
    EXPECT_EQ(c.Arquivos().IniServicos(), pasta.File("DAZaNFeServicos.ini"));
    // The order is filled once and kept.
    c.Arquivos().SepararPorCNPJ = true;
    EXPECT_EQ(c.Arquivos().GetPathInu(cnpj, ""), pasta.File("Docs/11222333000181"));
    // The first call already filled OrdenacaoPath from the switches of that moment, so turning on
    // the IE afterwards adds no level to the path.
    c.Arquivos().SepararPorIE = true;
    EXPECT_EQ(c.Arquivos().GetPathInu(cnpj, "123.456"), pasta.File("Docs/11222333000181"));
    c.Arquivos().AdicionarLiteral = true;
    // Clearing the list makes the next call build it again from the current switches; without this
    // the literal just turned on would not appear.
    c.Arquivos().OrdenacaoPath.clear();
    // The IE switch is on but the argument is empty, so no empty level is inserted between the
    // CNPJ and Evento.
    EXPECT_EQ(c.Arquivos().GetPathEvento(teCancelamento, cnpj, "", dia),
              pasta.File("Docs/11222333000181/Evento/" + TpEventoToNome(teCancelamento)));
}

TEST(Configuracoes, CopiasParaAFachada) {
    Dono dono;
    // The settings keep a pointer to the owner, so dono is declared first and outlives them.
    TConfiguracoesNFe c(&dono);
    c.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    EXPECT_EQ(dono.ssl.SSLCryptClass().ClassName(), "TDFeOpenSSL");
    EXPECT_EQ(dono.ssl.SSLHttpClass().ClassName(), "TDFeHttpOpenSSL");
    // A library that cannot be used throws, and the choice in force before must survive on both
    // sides; settings and facade would otherwise disagree about which one is active.
    EXPECT_THROW(c.Geral().SetSSLLib(TSSLLib::libCapicom), DOVAzIRaRezavodad);
    EXPECT_EQ(c.Geral().SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(dono.ssl.SSLCryptLib(), TSSLCryptLib::cryOpenSSL);

    // Every value is written through the settings and read from the facade, so a setter that
    // merely stored its own copy would fail here. The certificate paths are just stored at this
    // point: the test creates neither file.
    c.WebServices().SetProxyHost("proxy.local");
    c.WebServices().SetProxyPort("3128");
    c.WebServices().SetProxyUser("caixa");
    c.WebServices().SetProxyPass("px");
    c.WebServices().SetTimeOut(1500);
    c.WebServices().SetTimeOutPorThread(true);
    c.WebServices().SetSSLType(TSSLType::LT_TLSv1_3);
    c.WebServices().SetArquivoCertificadosCA("/etc/vantre/ca.pem");
    c.Certificados().SetArquivoPFX("/x/cert.pfx");
    c.Certificados().SetSenha("s3nha");
    EXPECT_EQ(dono.ssl.ProxyHost, "proxy.local");
    EXPECT_EQ(dono.ssl.ProxyPort, "3128");
    EXPECT_EQ(dono.ssl.ProxyUser, "caixa");
    EXPECT_EQ(dono.ssl.ProxyPass, "px");
    EXPECT_EQ(dono.ssl.TimeOut, 1500);
    EXPECT_TRUE(dono.ssl.TimeOutPorThread);
    EXPECT_EQ(dono.ssl.SSLType, TSSLType::LT_TLSv1_3);
    EXPECT_EQ(dono.ssl.ArquivoCertificadosCA, "/etc/vantre/ca.pem");
    EXPECT_EQ(dono.ssl.ArquivoPFX(), "/x/cert.pfx");
    EXPECT_EQ(dono.ssl.Senha(), "s3nha");
    EXPECT_EQ(c.Certificados().Senha(), "s3nha");
}

TEST(Configuracoes, IniComSegredosProtegidos) {
    test::TempFolder pasta;
    Installation::Create();
    TConfiguracoesNFe c;
    c.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    c.Geral().SetModeloDF(moNFCe);
    c.Geral().SetIdCSC("2");
    // The surrounding spaces are dropped; the value read back below is the bare text.
    c.Geral().SetCSC(" CSC-SECRETO ");
    c.WebServices().SetUF("RJ");
    c.WebServices().Ambiente = taProducao;
    c.WebServices().SetProxyPass("PROXY-SECRETO");
    c.WebServices().SetTimeOut(7000);
    c.WebServices().TimeZoneConf.SetModoDeteccao(tzManual);
    c.WebServices().TimeZoneConf.SetTimeZoneStr("-02:00");
    // The explicit length of 7 is needed because the third byte is zero, where a plain C string
    // would end. The round trip therefore also covers binary certificate data.
    c.Certificados().SetDadosPFX(std::string("\x30\x82\x00\x01pfx", 7));
    c.Certificados().SetSenha("SENHA-SECRETA");
    c.Arquivos().SetPathSalvar(pasta.File("xml"));
    c.Arquivos().SetSepararPorDia(true);
    c.RespTec().IdCSRT = 3;
    c.RespTec().CSRT = "CSRT-SECRETO";

    TMemIniFile ini(pasta.File("nfe.ini"));
    c.GravarIni(ini);
    // The writes stay in memory until this call, and the text searched below is read from disk.
    ini.UpdateFile();
    const std::string texto = pasta.Read("nfe.ini");
    // Base64 alone would not protect a secret, so the file is searched for the plain text and for
    // its direct encoding.
    for (const char* segredo : {"CSC-SECRETO", "PROXY-SECRETO", "SENHA-SECRETA", "CSRT-SECRETO"}) {
        EXPECT_EQ(texto.find(segredo), std::string::npos) << segredo;
        EXPECT_EQ(texto.find(EncodeBase64(segredo)), std::string::npos) << segredo;
    }
    EXPECT_TRUE(EhValorProtegido(ini.ReadString("DFe", "Senha", "")));
    // The folder was set without a trailing slash and is written with one.
    EXPECT_EQ(ini.ReadString("NFe", "PathSalvar", ""), pasta.File("xml/"));

    TConfiguracoesNFe lido;
    lido.LerIni(TMemIniFile(pasta.File("nfe.ini")));
    EXPECT_EQ(lido.Geral().SSLLib(), TSSLLib::libOpenSSL);
    EXPECT_EQ(lido.Geral().ModeloDF(), moNFCe);
    EXPECT_EQ(lido.Geral().IdCSC(), "000002");
    EXPECT_EQ(lido.Geral().CSC(), "CSC-SECRETO");
    EXPECT_EQ(lido.WebServices().UFCodigo(), 33);
    EXPECT_EQ(lido.WebServices().Ambiente, taProducao);
    EXPECT_EQ(lido.WebServices().ProxyPass(), "PROXY-SECRETO");
    EXPECT_EQ(lido.WebServices().TimeOut(), 7000);
    EXPECT_EQ(lido.WebServices().TimeZoneConf.TimeZoneStr(), "-02:00");
    EXPECT_EQ(lido.Certificados().DadosPFX(), std::string("\x30\x82\x00\x01pfx", 7));
    EXPECT_EQ(lido.Certificados().Senha(), "SENHA-SECRETA");
    // The month was never set directly: it came with the day switch and has to be restored
    // together with it.
    EXPECT_TRUE(lido.Arquivos().SepararPorMes());
    EXPECT_TRUE(lido.Arquivos().SepararPorDia());
    EXPECT_EQ(lido.RespTec().IdCSRT, 3);
    EXPECT_EQ(lido.RespTec().CSRT, "CSRT-SECRETO");

    // An older file kept the secrets enciphered with ChaveCryptINI, in Base64: still read.
    TMemIniFile antigo;
    antigo.WriteString("DFe", "Senha", EncodeBase64(StrCrypt("antiga", "chave")));
    // This value was encoded but never enciphered. Reading decodes it and applies StrCrypt with
    // the key regardless, so the result is the enciphered form of the text, which the last check
    // expects.
    antigo.WriteString("Proxy", "Senha", EncodeBase64("semchave"));
    TConfiguracoesNFe velho;
    // The key must be in place before LerIni, since the secrets are deciphered while the file is
    // read.
    velho.ChaveCryptINI = "chave";
    velho.LerIni(antigo);
    EXPECT_EQ(velho.Certificados().Senha(), "antiga");
    EXPECT_EQ(velho.WebServices().ProxyPass(), StrCrypt("semchave", "chave"));
}

TEST(Configuracoes, DataHoraNoFusoConfigurado) {
    const TDateTime agora = EncodeDateTime(2024, 6, 10, 12, 0, 0);
    Clock::SetFixed(agora);
    TConfiguracoesNFe c;
    // With the detection mode untouched, the computer's time is returned without any shift.
    EXPECT_EQ(DataHoraFusoConfigurado(c), agora);

    // Finds the computer's own offset in minutes on the tested date. Years count from 1900 and
    // months from zero, so 124 and 5 mean June 2024; -1 lets mktime decide on daylight saving
    // time, and tm_gmtoff is in seconds.
    const int local = [] {
        std::tm tm{};
        tm.tm_year = 124;
        tm.tm_mon = 5;
        tm.tm_mday = 10;
        tm.tm_hour = 12;
        tm.tm_isdst = -1;
        std::mktime(&tm);
        return int(tm.tm_gmtoff / 60);
    }();
    c.WebServices().TimeZoneConf.SetModoDeteccao(tzManual);
    c.WebServices().TimeZoneConf.SetTimeZoneStr("-05:00");
    // Date values count days, so minutes are divided by 1440. On a computer at -03:00, local is
    // -180 and the shift is (-300 + 180) / 1440, two hours back: 12:00 becomes 10:00.
    EXPECT_NEAR(DataHoraFusoConfigurado(c).Value, agora.Value + (-300 - local) / 1440.0, 1e-9);

    // The offset now follows the state, so the -05:00 written above no longer decides the result.
    c.WebServices().TimeZoneConf.SetModoDeteccao(tzPCN);
    c.WebServices().SetUF("AM");
    EXPECT_NEAR(DataHoraFusoConfigurado(c).Value,
                agora.Value + (DeslocamentoMinutosUF("AM", agora) - local) / 1440.0, 1e-9);
    // The fixed clock is global, and tests run later in the same process would otherwise see this
    // date.
    Clock::Reset();
}

}  // namespace
}  // namespace vantre
