/*
 * Checks the fiscal-document helpers against literal values: access keys are built, taken apart
 * and validated, then come numeric codes, registration numbers, GTINs, signature text and the
 * municipality table. Most expected values are written out by hand, so a change in padding,
 * weights or message wording shows up as a failed comparison. The tests do not hand results to one
 * another, but two depend on the order of their own steps. The code validators run partly under a
 * fixed clock that must be released afterwards, and the municipality lookups rewrite one file in
 * place to see whether a loaded table is refreshed.
 */
#include <gtest/gtest.h>
#include "support/CaminhosTeste.h"
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "base/Modulo11.h"

#include "base/Clock.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "support/TempFolder.h"

using namespace vantre;

TEST(DFeUtil, AccessKeyBuiltTakenApartAndPrinted) {
    const TDateTime emissao = EncodeDate(2024, 5, 2);
    // A code of 0 asks for a drawn one, so the tail of this key differs from run to run. The
    // literal comparison below stops at 34 characters: 2 of state, 4 of year and month, 14 of
    // CNPJ, 2 of model, 3 of series and 9 of number.
    const std::string k = GerarChaveAcesso(35, emissao, "11.222.333/0001-81", 65, 1, 1, 1, 0);
    ASSERT_EQ(k.size(), 44u);
    EXPECT_TRUE(ValidarChave(k));
    EXPECT_EQ(k.substr(0, 34), "3524051122233300018165001000000001");
    const int codigo = ExtrairCodigoChaveAcesso(k);
    EXPECT_TRUE(ValidarCodigoDFe(codigo, 1, 8));
    EXPECT_EQ(ExtrairUFChaveAcesso(k), 35);
    EXPECT_EQ(ExtrairModeloChaveAcesso(k), "65");
    EXPECT_EQ(ExtrairSerieChaveAcesso(k), 1);
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(k), 1);
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(k), "11222333000181");
    EXPECT_EQ(ExtrairDigitoChaveAcesso(k), k[43] - '0');

    // A given code; an extra digit with a 7-digit code; long fields keep their leftmost digits.
    const std::string fixa = GerarChaveAcesso(35, emissao, "11222333000181", 55, 1, 123, 1, 12345678);
    // A code passed by the caller is used as given: 12345678 is one that ValidarCodigoDFe refuses,
    // yet the key carries it.
    EXPECT_EQ(fixa.substr(0, 43), "3524051122233300018155001000000123112345678");
    EXPECT_EQ(ExtrairCodigoChaveAcesso(fixa), 12345678);
    const std::string extra = GerarChaveAcesso(35, emissao, "11222333000181", 55, 1, 123, 1, 1234567, 9);
    // Offset 34 holds the emission type 1, then comes the extra digit 9, then the code in seven
    // places instead of eight, so the key keeps its length.
    EXPECT_EQ(extra.substr(34, 9), "191234567");
    // A negative code becomes eight zeros; no minus sign reaches the key and no code is drawn in
    // its place.
    EXPECT_EQ(GerarChaveAcesso(35, emissao, "11222333000181", 55, 1, 123, 1, -5).substr(35, 8), "00000000");
    // Series 1234 does not fit its three places at offset 22 and loses its last digit, not its
    // first.
    EXPECT_EQ(GerarChaveAcesso(35, emissao, "11222333000181", 55, 1234, 123, 1, 5).substr(22, 3), "123");

    int dv = -1;
    EXPECT_TRUE(CalcularDigitoChave(k.substr(0, 43), dv));
    EXPECT_EQ(dv, k[43] - '0');
    EXPECT_FALSE(CalcularDigitoChave(k, dv));  // 44 digits: a digit is computed, but false
    EXPECT_FALSE(CalcularDigitoChave("123", dv));

    const std::string grupos = FormatarChaveAcesso(k);
    // Forty-four characters in groups of four make 11 groups, hence 10 separators and no trailing
    // space.
    EXPECT_EQ(grupos.size(), 44u + 10u);
    EXPECT_EQ(std::count(grupos.begin(), grupos.end(), ' '), 10);
    EXPECT_EQ(FormatarChaveAcesso("12345"), "1234 5");
    // The number is trimmed and zero-filled to nine digits before the dots go in. A tenth digit is
    // dropped from the right, as the next line shows.
    EXPECT_EQ(FormatarNumeroDocumentoFiscal(" 1234 "), "000.001.234");
    EXPECT_EQ(FormatarNumeroDocumentoFiscal("1234567890"), "123.456.789");

    // A model 59 key is cut differently: 9 digits of equipment, 6 of number and 6 of code before
    // the check digit. Read with the other layout, the code would come out as 23654321 and the
    // emission type as 1; the expected 654321 and 0 prove that the model is looked at first.
    const std::string sat = "35240511222333000181" "59" "900001234" "000123" "654321" "0";
    EXPECT_EQ(ExtrairCodigoChaveAcesso(sat), 654321);
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(sat), 0);
    // Letters where the model belongs raise a conversion error rather than yielding some number.
    EXPECT_THROW(ExtrairCodigoChaveAcesso("35240511222333000181XX"), EConvertError);
}

TEST(DFeUtil, NumericCodeIsNeverForbidden) {
    // The code is judged as zero-filled text of the given width: 123456 in seven places is
    // 0123456, an ascending run. In the eight-place list, 90123456 counts as a run too, because 0
    // follows 9.
    for (int n : {0, 1111111, 1234567, 123456}) EXPECT_FALSE(ValidarCodigoDFe(n, 1, 7)) << n;
    for (int n : {0, 11111111, 12345678, 1234567, 90123456}) EXPECT_FALSE(ValidarCodigoDFe(n, 1, 8)) << n;
    // A code equal to the document's own number is refused, although 4242 is fine for document
    // 4243.
    EXPECT_FALSE(ValidarCodigoDFe(4242, 4242, 8));
    EXPECT_TRUE(ValidarCodigoDFe(4242, 4243, 8));
    // The draw is random, so one call would prove little; 200 rounds give a missing exclusion some
    // chance to show. The upper bounds are strict, which leaves out the all-nines value in both
    // widths.
    for (int i = 0; i < 200; ++i) {
        const int c = GerarCodigoDFe(12345678, 8);
        EXPECT_TRUE(c >= 0 && c < 99999999);
        EXPECT_TRUE(ValidarCodigoDFe(c, 12345678, 8));
        EXPECT_LT(GerarCodigoDFe(1, 7), 9999999);
    }
}

// The code comes from the cryptographic generator: a process and its copy draw apart.
TEST(DFeUtil, NumericCodeDrawnApartInForkedProcesses) {
    // Draw once before the fork, so that whatever state the generator keeps already exists and is
    // inherited by the child. Without this, both processes could initialise separately and differ
    // even with a generator that repeats itself after a fork.
    GerarCodigoDFe(1, 8);
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        int codigos[8];
        for (int& c : codigos) c = GerarCodigoDFe(1, 8);
        (void)!write(tubo[1], codigos, sizeof codigos);
        // Leave with _exit, so the child neither goes on running the remaining tests nor flushes
        // output buffers copied from the parent.
        _exit(0);
    }
    int meus[8], dele[8];
    for (int& c : meus) c = GerarCodigoDFe(1, 8);
    // The parent gives up its writing end before it reads: if the child died without writing, read
    // would then return end of file instead of blocking for good.
    close(tubo[1]);
    // Eight ints are far below the size that a pipe writes in one piece, so a single read is
    // enough to get them all.
    ASSERT_EQ(read(tubo[0], dele, sizeof dele), ssize_t(sizeof dele));
    close(tubo[0]);
    waitpid(filho, nullptr, 0);
    // The whole sequences are compared because a single pair of codes could coincide by chance;
    // eight equal pairs in a row practically cannot.
    EXPECT_NE(std::vector<int>(meus, meus + 8), std::vector<int>(dele, dele + 8));
}

TEST(DFeUtil, CodeValidators) {
    EXPECT_TRUE(ValidarCodigoUF(91));
    EXPECT_FALSE(ValidarCodigoUF(10));
    EXPECT_TRUE(ValidarUF("EX"));
    EXPECT_TRUE(ValidarUF("TO"));
    // Lower case is refused here, while ValidarIE and ObterCodigoMunicipio accept it. The
    // fragments C and |A must fail too, as they would slip through a plain text search in a list
    // separated by bars.
    EXPECT_FALSE(ValidarUF("sp"));
    EXPECT_FALSE(ValidarUF("C"));
    EXPECT_FALSE(ValidarUF("|A"));
    EXPECT_TRUE(ValidarCodigoMunicipio(3550308));
    EXPECT_FALSE(ValidarCodigoMunicipio(2201910));
    // The result has three values: 1 for an accepted country, 0 when the check digit fits but the
    // code is not accepted, -1 when the digit is wrong. A short code counts as zero-filled: 132 is
    // 0132, 1*3 + 3*2 = 9, and 11 - 9 = 2.
    EXPECT_EQ(ValidarCodigoPais(1058), 1);
    EXPECT_EQ(ValidarCodigoPais(132), 1);
    EXPECT_EQ(ValidarCodigoPais(1236), 0);   // 1*4 + 2*3 + 3*2 = 16, 11 - 5 = 6
    EXPECT_EQ(ValidarCodigoPais(1237), -1);
    EXPECT_TRUE(ValidarAAMM("2402"));
    EXPECT_FALSE(ValidarAAMM("240"));
    // Services are given as item and subitem without the dot, so 108 is 1.08 and 1401 is 14.01.
    // Gaps matter as much as limits: 1724 is accepted while 1707, below it, is not.
    for (int s : {101, 108, 1401, 1724, 4001}) EXPECT_TRUE(ValidarCListServ(s)) << s;
    for (int s : {109, 202, 1707, 4002, 0}) EXPECT_FALSE(ValidarCListServ(s)) << s;
    // The accepted models depend on the layout version: 2 is refused under ve310 and accepted
    // under ve400.
    EXPECT_TRUE(ValidarModeloNFReferenciada(1, ve310));
    EXPECT_FALSE(ValidarModeloNFReferenciada(2, ve310));
    EXPECT_TRUE(ValidarModeloNFReferenciada(2, ve400));
    EXPECT_FALSE(ValidarModeloNFReferenciada(4, ve400));
    EXPECT_TRUE(ValidarNVE("AB1234"));
    EXPECT_FALSE(ValidarNVE("A11234"));
    EXPECT_FALSE(ValidarNVE("AB123"));
    EXPECT_TRUE(ValidarISUF("100000010"));  // 1*9 + 1*2 + 0*1 = 11, remainder 0
    EXPECT_FALSE(ValidarISUF("100000011"));
    // A letter raises an error while a short number just gives false, so a caller has to expect
    // both outcomes.
    EXPECT_THROW(ValidarISUF("1234a6789123"), EConvertError);
    EXPECT_FALSE(ValidarISUF("12345"));

    // The next two validators compare the year inside the number with the current one. Fixing the
    // date in 2024 keeps the literals below from expiring.
    Clock::SetFixed(EncodeDate(2024, 6, 1));
    EXPECT_TRUE(ValidarNumeroRE(""));
    EXPECT_TRUE(ValidarNumeroRE("000000000000"));
    EXPECT_TRUE(ValidarNumeroRE("240000000001"));
    // The following year is still accepted, so the window reaches one year ahead of the clock.
    EXPECT_TRUE(ValidarNumeroRE("250000000999"));
    EXPECT_FALSE(ValidarNumeroRE("220000000001"));  // two years back
    EXPECT_FALSE(ValidarNumeroRE("240000000000"));
    // The check digit is computed here so that the year alone decides: 22 is accepted and 21, with
    // an equally correct digit, is refused.
    const std::string drawback = "22000001" + std::to_string(Modulo11Digit("22000001", 2, 9));
    EXPECT_TRUE(ValidarNumeroDrawback(drawback));
    // With two more characters in front the last nine still decide; the 99 is not taken for the
    // year.
    EXPECT_TRUE(ValidarNumeroDrawback("99" + drawback));
    EXPECT_FALSE(ValidarNumeroDrawback("21000001" + std::to_string(Modulo11Digit("21000001", 2, 9))));
    // Give the real date back, since the clock is shared by the whole process and later tests
    // would otherwise run in June 2024.
    Clock::Reset();

    std::string recopi = "123456789012345678";
    // The order matters: the second digit is computed over 19 characters, the first digit
    // included, so the first must be appended before the second is worked out.
    recopi += char('0' + Modulo11Digit(recopi, 1, 18));
    recopi += char('0' + Modulo11Digit(recopi, 1, 19));
    EXPECT_TRUE(ValidarNumeroRECOPI(recopi));
    // Move the last digit on by one, with 9 wrapping to 0, so the text remains 20 digits long and
    // the refusal can come only from the check digit.
    recopi[19] = recopi[19] == '9' ? '0' : char(recopi[19] + 1);
    EXPECT_FALSE(ValidarNumeroRECOPI(recopi));

    EXPECT_TRUE(ValidarCNPJouCPF("11.222.333/0001-81"));
    EXPECT_TRUE(ValidarCNPJouCPF("529.982.247-25"));
    // Eleven equal digits satisfy the CPF arithmetic, so they have to be refused by a rule of
    // their own.
    EXPECT_FALSE(ValidarCNPJouCPF("11111111111"));
    EXPECT_FALSE(ValidarCNPJ("11222333000182"));
    EXPECT_TRUE(ValidarCPF("52998224725"));
    // The alphanumeric CNPJ has 9 digits: still the CNPJ rule, never the CPF's.
    EXPECT_TRUE(ValidarCNPJouCPF("12.ABC.345/01DE-35"));
    EXPECT_FALSE(ValidarCNPJouCPF("12ABC34501DE36"));
    EXPECT_FALSE(ValidarCPF("12ABC34501DE35"));
}

// ValidarCNPJ, numeric and alphanumeric, good and bad: each character counts as its code minus 48
// (A is 17 ... Z is 42), weights 2 to 9 from the right; letters only in the 12 first places and
// in capitals.
TEST(DFeUtil, CnpjNumericAndAlphanumeric) {
    // Traced for 12ABC34501DE35: the first twelve characters weigh 459, remainder 8 by 11, so the
    // first digit is 11 - 8 = 3. With that 3 appended the sum is 424, remainder 6, and the second
    // digit is 5.
    struct Caso {
        const char* numero;
        bool valido;
    } casos[] = {
        {"11222333000181", true},     {"11.222.333/0001-81", true}, {"45997418000153", true},
        {"12ABC34501DE35", true},     {"12.ABC.345/01DE-35", true}, {"ABCDEFGHIJKL80", true},
        {"0000ZZZZ000130", true},     {"11222333000182", false},    {"00000000000000", false},
        {"12ABC34501DE36", false},    {"12ABC34501DF35", false},    {"12ABC34501DE3A", false},
        {"12ABC34501DEA5", false},    {"12abc34501de35", false},    {"12ABC34501de35", false},
        {"12ABC34501DE3", false},     {"12ABC34501DE355", false},   {"12ABC345_01DE35", false},
    };
    for (const Caso& c : casos) EXPECT_EQ(ValidarCNPJ(c.numero), c.valido) << c.numero;
}

// The access key carries the alphanumeric CNPJ in its characters 7-18; its check digit weighs
// them by the same character values, and the extractors give them back.
TEST(DFeUtil, AccessKeyOfAnAlphanumericCnpj) {
    const std::string k = GerarChaveAcesso(35, EncodeDate(2026, 12, 2), "12.ABC.345/01DE-35", 55, 1, 77, 1, 12345678);
    // The mask is dropped before the CNPJ enters the key. Over the 43 characters, with A as 17 and
    // E as 21, the weighted sum is 862; 862 mod 11 is 4, and 11 - 4 gives the final 7.
    EXPECT_EQ(k, "352612" "12ABC34501DE35" "55" "001" "000000077" "1" "12345678" "7");
    EXPECT_TRUE(ValidarChave(k));
    EXPECT_TRUE(ValidarChave("NFe" + k));
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(k), "12ABC34501DE35");
    EXPECT_EQ(ExtrairUFChaveAcesso(k), 35);
    EXPECT_EQ(ExtrairSerieChaveAcesso(k), 1);
    EXPECT_EQ(ExtrairCodigoChaveAcesso(k), 12345678);
    EXPECT_EQ(ExtrairDigitoChaveAcesso(k), 7);
    EXPECT_EQ(FormatarChaveAcesso(k).substr(0, 19), "3526 1212 ABC3 4501");
    int dv = -1;
    EXPECT_TRUE(CalcularDigitoChave(k.substr(0, 43), dv));
    EXPECT_EQ(dv, 7);
    std::string errada = k;
    // 4 is the bare remainder of that sum, so this also catches a check that forgets to subtract
    // it from 11.
    errada[43] = '4';
    EXPECT_FALSE(ValidarChave(errada));
    std::string letraForaDoCnpj = k;
    letraForaDoCnpj[30] = 'A';  // a letter in the number: not a key
    EXPECT_FALSE(ValidarChave(letraForaDoCnpj));
    std::string minuscula = k;
    // Position 8 is the A of the CNPJ. The key does not fold case, so a lower-case letter makes it
    // invalid.
    minuscula[8] = 'a';
    EXPECT_FALSE(ValidarChave(minuscula));
}

TEST(DFeUtil, StateRegistrationOfEveryState) {
    struct Caso { const char* uf; const char* valida; const char* invalida; };
    // One number per state by each state's published rule, and the same number with a wrong digit.
    for (const Caso& c : std::vector<Caso>{
             {"AC", "01.004.823/001-12", "0100482300113"}, {"AL", "240000048", "240000049"},
             {"AP", "030123459", "030123458"},             {"AM", "04.293.368-4", "042933685"},
             {"BA", "123456-63", "12345664"},              {"BA", "61234557", "61234567"},
             {"BA", "1000003-06", "100000307"},            {"CE", "06000001-5", "060000016"},
             {"DF", "07300001001-09", "0730000100108"},    {"ES", "999999990", "999999991"},
             {"GO", "10.987.654-7", "109876548"},          {"MA", "120000385", "120000386"},
             {"MT", "0013000001-9", "00130000018"},        {"MS", "283115947", "283115948"},
             {"MG", "062.307.904/0081", "0623079040082"},  {"PA", "15-999999-5", "159999996"},
             {"PB", "06000001-5", "060000016"},            {"PR", "123.45678-50", "1234567851"},
             {"PE", "0321418-40", "032141841"},            {"PE", "18.1.001.0000004-9", "18100100000048"},
             {"PI", "012345679", "012345678"},             {"RJ", "99.999.99-3", "99999994"},
             {"RN", "20.040.040-1", "200400402"},          {"RN", "20.0.040.040-0", "2000400401"},
             {"RS", "224/3658792", "2243658793"},          {"RO", "0000000062521-3", "00000000625214"},
             {"RO", "101.62521-3", "101625214"},           {"RR", "24006628-1", "240066282"},
             {"SC", "251.040.852", "251040853"},           {"SP", "110.042.490.114", "110042490115"},
             {"SP", "P-01100424.3/002", "P011004244002"},  {"SE", "27123456-3", "271234564"},
             {"TO", "29.01.022783-6", "29010227837"},
         }) {
        EXPECT_TRUE(ValidarIE(c.valida, c.uf)) << c.uf << " " << c.valida << ": " << ErroInscricaoEstadual(c.valida, c.uf);
        EXPECT_FALSE(ValidarIE(c.invalida, c.uf)) << c.uf << " " << c.invalida;
    }
    EXPECT_TRUE(ValidarIE("isento", "SP"));
    EXPECT_FALSE(ValidarIE("", "SP"));
    EXPECT_FALSE(ValidarIE("11004249011A", "SP"));
    // A number that is right for one state must fail in another, so the state passed in has to
    // choose the rule.
    EXPECT_FALSE(ValidarIE("110042490114", "RJ"));
    EXPECT_EQ(ErroInscricaoEstadual("110042490114", "XX"), "UF \"XX\" inválida para a inscrição estadual.");
    // The state is accepted in lower case and printed in capitals. Both messages are compared
    // whole, so rewording them breaks this test.
    EXPECT_EQ(ErroInscricaoEstadual("110042490115", "sp"), "Inscrição estadual inválida para SP.");
}

TEST(DFeUtil, GtinCheckDigitAndPrefix) {
    // Weights 3 and 1 alternate from the right, which lets one rule serve 8, 12, 13 and 14 digits.
    // For 4006381333931 the first twelve digits weigh 89, and 1 brings that to 90; the 14-digit
    // form adds 3*1, giving 92 and the digit 8.
    for (const char* g : {"4006381333931", "96385074", "036000291452", "14006381333938", "7891000315507"})
        EXPECT_TRUE(ValidarGTIN(g)) << g;
    for (const char* g : {"4006381333932", "9638507", "SEM GTIN", "", "400638133393a"}) EXPECT_FALSE(ValidarGTIN(g)) << g;
    for (const char* g : {"7891000315507", "9788575225639", "036000291452", "14006381333938"})
        EXPECT_TRUE(ValidarPrefixoGTIN(g)) << g;
    // These begin with 200, 021 and 999, prefixes that are refused; 12345 does not have the length
    // of a GTIN.
    for (const char* g : {"2001234567893", "0212345678905", "9991234567891", "12345"})
        EXPECT_FALSE(ValidarPrefixoGTIN(g)) << g;
}

TEST(DFeUtil, SignatureTemplateAndXmlText) {
    // The flag adds the X509Data block. The digest, signature and certificate elements come out
    // empty, and the identifier gets a # in front of it in the Reference.
    EXPECT_EQ(MontarModeloAssinatura("NFe35", true),
              "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
              "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
              "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
              "<Reference URI=\"#NFe35\"><Transforms>"
              "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
              "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
              "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" />"
              "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
              "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");
    const std::string sha256 = MontarModeloAssinatura("", false, " Id=\"S1\"", dgstSHA256, " Id=\"V1\"");
    EXPECT_NE(sha256.find("xmldsig#\" Id=\"S1\">"), std::string::npos);
    // An empty identifier gives an empty URI, without the #: in XML signatures that refers to the
    // whole document, whereas a lone # would not.
    EXPECT_NE(sha256.find("<Reference URI=\"\">"), std::string::npos);
    EXPECT_NE(sha256.find("xmldsig-more#rsa-sha256"), std::string::npos);
    EXPECT_NE(sha256.find("xmlenc#sha256"), std::string::npos);
    EXPECT_NE(sha256.find("<SignatureValue Id=\"V1\"></SignatureValue><KeyInfo></KeyInfo>"), std::string::npos);

    const std::string xml = "<enviNFe><NFe><infNFe versao=\"4.00\" Id=\"NFe35\"><ide/></infNFe></NFe></enviNFe>";
    EXPECT_EQ(ExtrairURI(xml), "NFe35");
    EXPECT_EQ(ExtrairURI(xml, "infNFe"), "NFe35");
    EXPECT_EQ(ExtrairURI(xml, "infEvento"), "");
    // An absent attribute or element is a normal case answered with an empty string; the two
    // blocks below show that an Id lacking its opening or closing quote is an error, each with its
    // own message.
    EXPECT_EQ(ExtrairURI("<consStatServ versao=\"4.00\"/>"), "");
    EXPECT_EQ(ExtrairURI("<a ID=\"x\"/>", "", "ID"), "x");
    try {
        ExtrairURI("<a Id=x/>");
        // Reached only when nothing was thrown; without it, a call that wrongly succeeds would
        // pass unnoticed.
        FAIL();
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_EQ(e.Message(), "Não encontrei inicio do URI: aspas inicial");
    }
    try {
        ExtrairURI("<a Id=\"x/>");
        FAIL();
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_EQ(e.Message(), "Não encontrei inicio do URI: aspas final");
    }
    EXPECT_TRUE(XmlEstaAssinado("<NFe><SIGNATURE/></NFe>"));
    EXPECT_FALSE(XmlEstaAssinado("<NFe/>"));

    const std::string ns = "http://www.portalfiscal.inf.br/nfe";
    // The document is cut out of its envelope, the XML declaration in front is kept, and a
    // namespace already present is not written twice.
    EXPECT_EQ(ExtrairDFeComNamespace("<?xml version=\"1.0\"?><nfeProc><NFe xmlns=\"" + ns +
                                         "\"><infNFe/></NFe><protNFe/></nfeProc>",
                                     "NFe", ns),
              "<?xml version=\"1.0\"?><NFe xmlns=\"" + ns + "\"><infNFe/></NFe>");
    // The nfe: prefix goes away in both tags, and the namespace takes the place of the root's
    // former attributes, so a=\"1\" is lost.
    EXPECT_EQ(ExtrairDFeComNamespace("<nfeProc><nfe:NFe a=\"1\"><infNFe Id=\"1\"/></nfe:NFe></nfeProc>", "NFe", ns),
              "<NFe xmlns=\"" + ns + "\"><infNFe Id=\"1\"/></NFe>");
    EXPECT_EQ(ExtrairDFeComNamespace("<nfeProc/>", "NFe", ns), "");

    struct Nro { bool ajustar; const char* entrada; const char* saida; };
    // Padding to three places applies only when the flag is on and the trimmed text is all digits.
    // Trimming happens with the flag off as well.
    for (const Nro& n : {Nro{true, " 7 ", "007"}, Nro{true, "42", "042"}, Nro{true, "123", "123"},
                         Nro{true, "7A", "7A"}, Nro{true, "S/N", "S/N"}, Nro{false, " 7 ", "7"}})
        EXPECT_EQ(AjustarNro(n.ajustar, n.entrada), n.saida) << n.entrada;

    // Base64 of the SHA-1 of the token followed by the key.
    EXPECT_EQ(CalcularHashCSRT("abc", ""), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
}

TEST(DFeUtil, MunicipalityLookups) {
    test::TempFolder pasta;
    // The fixture mixes a byte order mark, a comment, a CRLF ending and a blank line; the loader
    // must pass over them all and still count four rows.
    pasta.Write("DAZaIBGE.txt",
                "\xEF\xBB\xBF# fixture\n3550308;SP;São Paulo\r\n3509502;SP;Campinas\n\n5208707;GO;Goiânia\n"
                "3106200;MG;Belo Horizonte\n");
    std::string uf, nome;
    ObterMunicipioPorCodigo(3550308, uf, pasta.Path(), nome);
    EXPECT_EQ(uf, "SP");
    EXPECT_EQ(nome, "São Paulo");
    // Both strings still hold São Paulo from the call above, so empty results prove that a failed
    // lookup clears them.
    ObterMunicipioPorCodigo(3304557, uf, pasta.Path(), nome);  // not in the table, no error asked
    EXPECT_EQ(uf, "");
    EXPECT_EQ(nome, "");
    try {
        ObterMunicipioPorCodigo(3304557, uf, pasta.Path(), nome, true);
        FAIL();
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_EQ(e.Message(), "Município de código 3304557 não encontrado na tabela de municípios do IBGE.");
    }
    ObterMunicipioPorCodigo(1000001, uf, pasta.Path(), nome, true);  // no state 10: nothing looked up
    EXPECT_EQ(uf, "");
    // Names match regardless of accents and capitals, but within the given state only: Campinas
    // asked for in GO gives 0.
    EXPECT_EQ(ObterCodigoMunicipio("SAO PAULO", "sp", pasta.Path()), 3550308);
    EXPECT_EQ(ObterCodigoMunicipio("goiania", "GO", pasta.Path()), 5208707);
    EXPECT_EQ(ObterCodigoMunicipio("Campinas", "GO", pasta.Path()), 0);
    EXPECT_EQ(CarregarIBGE(pasta.Path()).Quantidade(), 4u);

    // A changed file is read again.
    pasta.Write("DAZaIBGE.txt", "3304557;RJ;Rio de Janeiro\n");
    // Push the modification time forward explicitly: two writes in quick succession may carry the
    // same timestamp, and the change would then go unseen.
    std::filesystem::last_write_time(pasta.File("DAZaIBGE.txt"),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    ObterMunicipioPorCodigo(3304557, uf, pasta.Path() + "/", nome, true);
    EXPECT_EQ(nome, "Rio de Janeiro");

    test::TempFolder vazia;
    try {
        ObterMunicipioPorCodigo(3550308, uf, vazia.Path(), nome, true);
        FAIL();
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_NE(e.Message().find("Arquivo de municípios do IBGE não encontrado"), std::string::npos);
    }
    // Without semicolons the line cannot be split into fields, and loading raises an error instead
    // of skipping it.
    pasta.Write("DAZaIBGE.txt", "3550308 SP São Paulo\n");
    std::filesystem::last_write_time(pasta.File("DAZaIBGE.txt"),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));
    EXPECT_THROW(CarregarIBGE(pasta.Path()), EDAZaIBGEErro);
}

TEST(DFeUtil, ShippedMunicipalityTableHoldsEveryCapital) {
    TDAZaIBGE ibge;
    ibge.Carregar(VANTRE_IBGE_DATA);
    std::set<std::string> estados;
    for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})
        estados.insert(uf);
    const struct { int codigo; const char* nome; } capitais[] = {
        {1200401, "Rio Branco"}, {2704302, "Maceió"},       {1600303, "Macapá"},         {1302603, "Manaus"},
        {2927408, "Salvador"},   {2304400, "Fortaleza"},    {5300108, "Brasília"},       {3205309, "Vitória"},
        {5208707, "Goiânia"},    {2111300, "São Luís"},     {5103403, "Cuiabá"},         {5002704, "Campo Grande"},
        {3106200, "Belo Horizonte"}, {1501402, "Belém"},    {2507507, "João Pessoa"},    {4106902, "Curitiba"},
        {2611606, "Recife"},     {2211001, "Teresina"},     {3304557, "Rio de Janeiro"}, {2408102, "Natal"},
        {4314902, "Porto Alegre"}, {1100205, "Porto Velho"}, {1400100, "Boa Vista"},     {4205407, "Florianópolis"},
        {3550308, "São Paulo"},  {2800308, "Aracaju"},      {1721000, "Palmas"}};
    for (const auto& c : capitais) {
        const auto cidades = ibge.BuscarPorCodigo(c.codigo);
        EXPECT_EQ(cidades.front().Municipio, c.nome);
        // The first two of the seven digits are the state: 3550308 / 100000 = 35.
        EXPECT_EQ(UFToCUF(cidades.front().UF), c.codigo / 100000) << c.nome;
        // Each capital found strikes out its state as the table names it, so a set left empty at
        // the end means that none of the 27 is missing or assigned to another state.
        estados.erase(cidades.front().UF);
    }
    EXPECT_TRUE(estados.empty());
    // Every code of the table passes the municipality check and belongs to its state.
    for (const auto& cidade : ibge.Cidades()) {
        EXPECT_TRUE(CodigoMunicipioValido(cidade.CodMunicipio)) << cidade.Municipio;
        EXPECT_EQ(UFToCUF(cidade.UF), cidade.CodUF) << cidade.Municipio;
    }
}
