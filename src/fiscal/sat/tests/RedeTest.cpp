// The SAT network settings: the XML of a wired DHCP, a Wi-Fi WPA2, a fixed-address, a PPPoE and
// a proxy configuration (golden, well-formed), read back whole, the texts of the enumerations in
// any case, and passwords kept out of the alert lines.

#include <gtest/gtest.h>

#include <functional>

#include "fiscal/sat/pcnRede.h"
#include "fiscal/sat/tests/CFeExemplos.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// Turns network settings into XML, compares the text with stored goldens and checks that reading
// it gives the same settings. A table pairs a golden's name with a function that changes a fresh
// TRede; the parameterised test writes it, then reads it back from a string and from a file, and
// Comparar checks both results. The plain tests cover fields outside the chosen modes, enumeration
// texts and over-long passwords.
struct CasoRede {
    const char* arquivo;
    std::function<void(TRede&)> montar;
};

// Uses EXPECT, so one run reports every differing field. A field added to TRede must be added here
// too, or the round trip will not notice its loss.
void Comparar(const TRede& a, const TRede& b) {
    EXPECT_EQ(a.tipoInter, b.tipoInter);
    EXPECT_EQ(a.SSID, b.SSID);
    EXPECT_EQ(a.seg, b.seg);
    EXPECT_EQ(a.codigo, b.codigo);
    EXPECT_EQ(a.tipoLan, b.tipoLan);
    EXPECT_EQ(a.lanIP, b.lanIP);
    EXPECT_EQ(a.lanMask, b.lanMask);
    EXPECT_EQ(a.lanGW, b.lanGW);
    EXPECT_EQ(a.lanDNS1, b.lanDNS1);
    EXPECT_EQ(a.lanDNS2, b.lanDNS2);
    EXPECT_EQ(a.usuario, b.usuario);
    EXPECT_EQ(a.senha, b.senha);
    EXPECT_EQ(a.proxy, b.proxy);
    EXPECT_EQ(a.proxy_ip, b.proxy_ip);
    EXPECT_EQ(a.proxy_porta, b.proxy_porta);
    EXPECT_EQ(a.proxy_user, b.proxy_user);
    EXPECT_EQ(a.proxy_senha, b.proxy_senha);
}

class RedeGolden : public testing::TestWithParam<CasoRede> {};

TEST_P(RedeGolden, WritesTheGoldenAndReadsItBack) {
    TRede rede;
    GetParam().montar(rede);
    TRedeW w(rede);
    w.Opcoes().IdentarXML = true;
    // The streamed alert is evaluated only if the expectation fails, so the empty list of a good
    // run is not touched.
    EXPECT_TRUE(w.GerarXml()) << w.Gerador.ListaDeAlertas.front();
    const std::string xml = rede.AsXMLString();
    // AsXMLString has to give the same text as a writer with IdentarXML switched on.
    EXPECT_EQ(xml, w.Gerador.ArquivoFormatoXML);
    EXPECT_EQ(xml, test::DadosTeste(GetParam().arquivo, &xml));
    EXPECT_TRUE(test::BemFormado(GetParam().arquivo));

    TRede lida;
    // The cases write a proxy of 0 or 1, so a 9 left over after reading would be seen.
    lida.proxy = 9;  // reading starts from a cleared document
    lida.SetXMLString(xml);
    Comparar(lida, rede);

    test::TempFolder pasta;
    EXPECT_TRUE(rede.SaveToFile(pasta.File("rede.xml")));
    TRede doArquivo;
    EXPECT_TRUE(doArquivo.LoadFromFile(pasta.File("rede.xml")));
    Comparar(doArquivo, rede);
}

INSTANTIATE_TEST_SUITE_P(
    Configuracoes, RedeGolden,
    testing::Values(CasoRede{"rede-cabo-dhcp.xml", [](TRede&) {}},
                    CasoRede{"rede-wifi-wpa2.xml",
                             [](TRede& r) {
                                 r.tipoInter = infWIFI;
                                 r.SSID = "RESTAURANTE";
                                 r.seg = segWPA2;
                                 // Double blank, ampersand and angle brackets: they need escaping
                                 // on the way out and must come back unchanged, with the blanks
                                 // not merged.
                                 r.codigo = "senha  & <forte>";
                             }},
                    CasoRede{"rede-ip-fixo.xml",
                             [](TRede& r) {
                                 r.tipoLan = lanIPFIX;
                                 r.lanIP = "192.168.0.50";
                                 r.lanMask = "255.255.255.0";
                                 r.lanGW = "192.168.0.1";
                                 r.lanDNS1 = "8.8.8.8";
                                 r.lanDNS2 = "8.8.4.4";
                             }},
                    CasoRede{"rede-pppoe.xml",
                             [](TRede& r) {
                                 r.tipoLan = lanPPPoE;
                                 r.usuario = "cliente@provedor";
                                 r.senha = "segredo";
                             }},
                    CasoRede{"rede-proxy.xml",
                             [](TRede& r) {
                                 // With 0 here the address, port, user and password below would be
                                 // left out of the XML.
                                 r.proxy = 1;
                                 r.proxy_ip = "10.0.0.1";
                                 r.proxy_porta = 3128;
                                 r.proxy_user = "sat";
                                 r.proxy_senha = "proxy123";
                             }}),
    [](const testing::TestParamInfo<CasoRede>& i) { return "Golden" + std::to_string(i.index); });

TEST(Rede, WritesOnlyTheFieldsOfTheChosenModes) {
    TRede rede;
    rede.tipoInter = infWIFI;
    rede.SSID = "LOJA";
    // This address, the user and the proxy address are filled although the connection is DHCP and
    // the proxy is 0. None of them may appear in the text below; the empty seg and codigo are left
    // out as well.
    rede.lanIP = "1.2.3.4";
    rede.usuario = "u";
    rede.proxy_ip = "5.6.7.8";
    TRedeW w(rede);
    w.GerarXml();
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML,
              std::string(kDeclaracaoXML) +
                  "<config><tipoInter>WIFI</tipoInter><SSID>LOJA</SSID><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>");
}

TEST(Rede, ReadsTheTextsOfTheEnumerationsInAnyCase) {
    TRede rede;
    rede.SetXMLString("<config><tipoInter>wifi</tipoInter><seg>wpa2</seg><tipoLan>ipfix</tipoLan></config>");
    EXPECT_EQ(rede.tipoInter, infWIFI);
    EXPECT_EQ(rede.seg, segWPA2);
    EXPECT_EQ(rede.tipoLan, lanIPFIX);
    // This document has no seg, so the WPA2 read before must fall back to segNONE: nothing is
    // carried over from one reading to the next.
    rede.SetXMLString("<config><tipoInter>WIFI</tipoInter><tipoLan>PPPOE</tipoLan><proxy>2</proxy></config>");
    EXPECT_EQ(rede.seg, segNONE);
    EXPECT_EQ(rede.tipoLan, lanPPPoE);
    EXPECT_EQ(rede.proxy, 2);
    // A foreign root raises no error; the settings return to their defaults, and the proxy goes
    // from 2 back to 0.
    rede.SetXMLString("<outra/>");
    EXPECT_EQ(rede.tipoInter, infETHE);
    EXPECT_EQ(rede.proxy, 0);
    EXPECT_EQ(StrToSegSemFio("wpaenterprise"), segWPA_ENTERPRISE);
    // An unknown text becomes DHCP without an error.
    EXPECT_EQ(StrToTipoLan("outra"), lanDHCP);
    EXPECT_EQ(SegSemFioToStr(segNONE), "");
    EXPECT_EQ(SegSemFioToStr(segWPA_PERSONAL), "WPAPERSONAL");
}

TEST(Rede, AnAlertNeverShowsAPassword) {
    TRede rede;
    rede.tipoInter = infWIFI;
    // Each password is longer than its field allows and repeats a letter of its own, so three
    // alerts are expected and each password can be searched for separately.
    rede.codigo = std::string(70, 'k');
    rede.tipoLan = lanPPPoE;
    rede.senha = std::string(65, 's');
    rede.proxy = 1;
    rede.proxy_senha = std::string(66, 'p');
    TRedeW w(rede);
    EXPECT_FALSE(w.GerarXml());
    ASSERT_EQ(w.Gerador.ListaDeAlertas.size(), 3u);
    EXPECT_EQ(w.Gerador.ListaDeAlertas[0],
              "TAG:<config> ID:C04/codigo(Frase ou chave de acesso à rede sem fio) - Tamanho maior que o máximo "
              "permitido [******].");
    for (const std::string& alerta : w.Gerador.ListaDeAlertas) {
        // Four repeated letters are enough to find even a shortened piece of a password.
        EXPECT_EQ(alerta.find("kkkk"), std::string::npos);
        EXPECT_EQ(alerta.find("ssss"), std::string::npos);
        EXPECT_EQ(alerta.find("pppp"), std::string::npos);
    }
    // A false from GerarXml does not mean an empty document: the over-long value is written in
    // full, and the mask applies to the alert alone.
    EXPECT_NE(w.Gerador.ArquivoFormatoXML.find("<codigo>" + rede.codigo + "</codigo>"), std::string::npos);
}

}  // namespace
}  // namespace vantre
