/*
 * Checks the text, key and document-number helpers against fixed inputs and expected outputs. The
 * text tests run the XML filter and its decoder apart, then chained. The key tests share one
 * builder, which completes a 43-digit base with its computed check digit, and alter the result to
 * reach the refusals. The last test covers state, year-month, municipality, CNPJ and CPF values.
 */
#include <gtest/gtest.h>

#include "fiscal/model/pcnAuxiliar.h"

using namespace vantre;

TEST(TextoXML, FilterOfFieldValues) {
    struct Caso {
        std::string entrada;
        bool espacos, acentos, quebras;
        std::string quebra, esperado;
    };
    // The ends are trimmed even with the three switches off, as " antes e depois " shows; espacos
    // decides whether inner runs shrink to one blank. A sign with no ASCII form becomes a blank,
    // so "日本" is empty after the trim. CR LF counts as one break and gives one ";".
    for (const Caso& c : std::vector<Caso>{
             {"Açaí  com  Pão", true, true, false, ";", "Acai com Pao"},
             {"Açaí", false, false, false, ";", "Açaí"},
             {"ÀÉÎÕÜ ç Ñ ß × ÷ Ø ø Þ ÿ", false, true, false, "", "AEIOU c N B x / 0 0 b y"},
             {"1º andar – sala 2ª", true, true, false, "", "1 andar sala 2"},
             {"\tTab", false, true, false, "", "Tab"},
             {"Pão & Cia <b> \"x\" 'y'", true, true, false, "", "Pao &amp; Cia &lt;b&gt; &quot;x&quot; &#39;y&#39;"},
             {"linha 1\r\nlinha 2\rlinha 3\nfim", false, false, true, ";", "linha 1;linha 2;linha 3;fim"},
             {"a\r\nb", false, false, true, "", "ab"},
             {"a\r\nb", false, false, true, "\n", "a\nb"},
             {"a\r\nb", false, false, false, ";", "a\r\nb"},
             {"  muitos     brancos  ", true, false, false, "", "muitos brancos"},
             {"日本", false, true, false, "", ""},
             {"Coca-Cola 2L (PET) ~ 100%", true, true, true, ";", "Coca-Cola 2L (PET) ~ 100%"},
             {"dois  brancos", false, false, false, "", "dois  brancos"},
             {"dois  brancos", true, false, false, "", "dois brancos"},
             {" antes e depois ", false, false, false, "", "antes e depois"},
             {"", true, true, true, ";", ""},
         })
        EXPECT_EQ(TratarTextoXML(c.espacos, c.entrada, c.acentos, c.quebras, c.quebra), c.esperado) << c.entrada;
    EXPECT_EQ(RetirarAcentos("Açaí"), "Acai");
    EXPECT_EQ(RetirarAcentos("a°b"), "a b");  // one sign, one blank
}

TEST(TextoXML, DecodingDecodesEachEntityOnce) {
    struct Caso { std::string entrada, esperado; };
    // Decoding is a single pass, so an escaped ampersand never joins the text after it to form a
    // new entity. The content of a CDATA section is trimmed but not decoded.
    for (const Caso& c : std::vector<Caso>{
             {"Pao &amp; Cia", "Pao & Cia"},
             {"&lt;b&gt; &quot;x&quot; &#39;y&#39; &apos;z&apos;", "<b> \"x\" 'y' 'z'"},
             {"&amp;lt;", "&lt;"},
             {"&amp;amp;", "&amp;"},
             {"caf&#xE9; &#xe7;", "café ç"},
             {"&#x20AC; e &#8364;", "€ e €"},
             {"&#xZZ; sobra", "ZZ sobra"},
             {"fim &#x41", "fim A"},
             {"só & solto", "só & solto"},
             {"  <![CDATA[ a &amp; <b> ]]>  ", "a &amp; <b>"},
         })
        EXPECT_EQ(DecodificarTextoXML(c.entrada), c.esperado) << c.entrada;
    // The filter and the decoder undo each other.
    const std::string texto = "R&D <sócio> \"A\" 'B'";
    // Accent removal is off here, because the decoder could not bring back the ó of "sócio".
    EXPECT_EQ(DecodificarTextoXML(TratarTextoXML(false, texto, false)), texto);
}

TEST(TextoXML, NumbersAndPositions) {
    EXPECT_EQ(InteiroComZeros(42, 5), "00042");
    EXPECT_EQ(InteiroComZeros(987654, 3), "654");
    EXPECT_TRUE(TextoSoDigitos("0123"));
    EXPECT_FALSE(TextoSoDigitos(""));
    EXPECT_FALSE(TextoSoDigitos("12a"));
    // Positions count from 1 and 0 means not found: "ab" stands at 3 and 7, so a search from 8
    // finds nothing.
    EXPECT_EQ(PosicaoAPartir("ab", "xxabxxab", 1), 3);
    EXPECT_EQ(PosicaoAPartir("ab", "xxabxxab", 4), 7);
    EXPECT_EQ(PosicaoAPartir("ab", "xxabxxab", 8), 0);
}

namespace {
// A valid NF-e key of SP, CNPJ 11.222.333/0001-81, 2024-05, model 55, series 1, number 123.
std::string ChaveValida() {
    // 34 digits up to the document number, emission type 1 and the eight-digit code make 43; the
    // check digit completes the 44.
    std::string k = "3524051122233300018155001000000123" "1" "12345678";
    int dv = 0;
    DigitoChaveCalculado(k, dv);
    return k + char('0' + dv);
}
}  // namespace

TEST(ChaveAcesso, CheckDigitAndValidity) {
    int dv = -1;
    // The last of the 43 digits weighs 2, so 6 gives 12 and remainder 1 by 11, which maps to digit
    // 0. A 1 gives sum 2, and 11 - 2 = 9.
    EXPECT_TRUE(DigitoChaveCalculado(std::string(42, '0') + "6", dv));  // sum 12, remainder 1
    EXPECT_EQ(dv, 0);
    EXPECT_TRUE(DigitoChaveCalculado(std::string(42, '0') + "1", dv));  // sum 2
    EXPECT_EQ(dv, 9);
    EXPECT_FALSE(DigitoChaveCalculado("123", dv));
    EXPECT_EQ(dv, 0);
    // dv still receives the digit of the first 43 although the call returns false; for the short
    // text above it was set to 0.
    EXPECT_FALSE(DigitoChaveCalculado(std::string(42, '0') + "1" + "5", dv));  // 44 digits
    EXPECT_EQ(dv, 9);

    const std::string k = ChaveValida();
    EXPECT_TRUE(ChaveAcessoValida(k));
    EXPECT_TRUE(ChaveAcessoValida("NFe" + k));
    std::string errada = k;
    errada[43] = char('0' + (k[43] - '0' + 1) % 10);
    EXPECT_FALSE(ChaveAcessoValida(errada));
    EXPECT_FALSE(ChaveAcessoValida(k.substr(0, 43)));
    // Right check digit, but state 00 or month 13.
    for (const std::string& base : {"00" + k.substr(2, 41), k.substr(0, 4) + "13" + k.substr(6, 37)}) {
        // The digit is computed again for each altered base; with the old one the key could be
        // refused for its digit, and the state and month checks would go untested.
        DigitoChaveCalculado(base, dv);
        EXPECT_FALSE(ChaveAcessoValida(base + char('0' + dv))) << base;
    }
}

TEST(ChaveAcesso, Parts) {
    const std::string k = ChaveValida();
    EXPECT_EQ(ModeloDaChave(k), "55");
    EXPECT_EQ(SerieDaChave(k), 1);
    EXPECT_EQ(TipoEmissaoDaChave(k), 1);
    EXPECT_EQ(CNPJCPFDaChave(k), "11222333000181");
    // Model 55, emission 1, series 920: an issuer identified by CPF (digits 10-20).
    const std::string cpf = "35240500052998224725" "55" "920" "000000123" "1" "12345678" "0";
    EXPECT_EQ(CNPJCPFDaChave(cpf), "52998224725");
    // Model 55, emission 3: CPF when digit 30 is 2.
    std::string scan = "35240500052998224725" "55" "001" "000020123" "3" "12345678" "0";
    EXPECT_EQ(CNPJCPFDaChave(scan), "52998224725");
    // Index 29 is digit 30. With 1 there the whole 14-digit field comes back, leading zeros
    // included.
    scan[29] = '1';
    EXPECT_EQ(CNPJCPFDaChave(scan), "00052998224725");
    // Model 59: equipment serial in 23-31, no emission type.
    const std::string sat = "35240511222333000181" "59" "900001234" "000123" "123456" "0";
    EXPECT_EQ(SerieDaChave(sat), 900001234);
    EXPECT_EQ(TipoEmissaoDaChave(sat), 0);
}

TEST(Documentos, StateMunicipalityCnpjCpf) {
    for (int uf : {12, 35, 53, 90, 91}) EXPECT_TRUE(CodigoUFValido(uf)) << uf;
    for (int uf : {0, 10, 19, 99}) EXPECT_FALSE(CodigoUFValido(uf)) << uf;
    EXPECT_TRUE(AAMMValido("2412"));
    EXPECT_FALSE(AAMMValido("2413"));
    EXPECT_FALSE(AAMMValido("2400"));
    EXPECT_FALSE(AAMMValido("24-1"));

    struct Municipio { int codigo; bool valido; };
    // 2201919 and 5203962 are real codes that break the usual modulus-10 rule, which would end
    // them in 1 and 3, so they must be accepted as exceptions.
    for (const Municipio& m : {Municipio{9999999, true}, Municipio{3550308, true}, Municipio{1200401, true},
                               Municipio{5300108, true}, Municipio{2201919, true}, Municipio{5203962, true},
                               Municipio{3550307, false}, Municipio{2201910, false}, Municipio{2201917, false},
                               Municipio{1000008, false}, Municipio{3500005, false}, Municipio{355030, false}})
        EXPECT_EQ(CodigoMunicipioValido(m.codigo), m.valido) << m.codigo;

    struct Doc { const char* numero; bool valido; };
    // Letters count as their ASCII code minus 48, so A is 17: 12ABC34501DE sums to 459, remainder
    // 8, first digit 3. Lower case, accents, inner blanks and a letter as check digit are refused.
    for (const Doc& d : {Doc{"11222333000181", true}, Doc{"11.222.333/0001-81", true}, Doc{" 11222333000181 ", true},
                         Doc{"11222333000182", false}, Doc{"00000000000000", false}, Doc{"1122233300018", false},
                         Doc{"11 222 333 0001 81", false}, Doc{"", false}, Doc{"12ABC34501DE35", true},
                         Doc{"12.ABC.345/01DE-35", true}, Doc{"12ABC34501DE53", false}, Doc{"12abc34501de35", false},
                         Doc{"12ABC34501DE3A", false}, Doc{"12ÁBC34501DE35", false}})
        EXPECT_EQ(CNPJValido(d.numero), d.valido) << d.numero;
    // 11111111111 satisfies both check digits (sums 54 and 65, remainder 10 each), so repeated
    // digits need their own refusal. Without its x, 529x98224725 would be valid, which shows that
    // letters are not skipped.
    for (const Doc& d : {Doc{"52998224725", true}, Doc{"529.982.247-25", true}, Doc{"52998224724", false},
                         Doc{"11111111111", false}, Doc{"00000000000", false}, Doc{"5299822472", false},
                         Doc{"529x98224725", false}, Doc{"", false}})
        EXPECT_EQ(CPFValido(d.numero), d.valido) << d.numero;
}
