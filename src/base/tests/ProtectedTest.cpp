/*
 * Checks the reversible protection of stored values, with the installation's key or with one
 * passed in, and the masking and Base64 helpers. A protected value carries a marker in front: text
 * without it is returned as it stands, while marked text either decrypts or raises an error. The
 * tests that use the installation's key work in a temporary folder, where the installation file
 * must be created first.
 */
#include <gtest/gtest.h>

#include "base/Installation.h"
#include "base/ProtectedValue.h"
#include "support/TempFolder.h"

using namespace vantre;

TEST(ProtectedValue, RoundTripsWithAFreshNonceAndReadsLegacyPlainValues) {
    test::TempFolder tmp;
    Installation::Create();
    for (const std::string& plain : std::vector<std::string>{"a", "senha do certificado", "Çãé€ 😀", std::string(400, 'x')}) {
        const std::string p1 = ProtegeValor(plain), p2 = ProtegeValor(plain);
        EXPECT_TRUE(p1.starts_with("ENC:v1:")) << p1;
        // A text as short as "a" can turn up in the Base64 digits by chance, so only longer ones
        // are searched for.
        if (plain.size() > 3) {
            EXPECT_EQ(p1.find(plain), std::string::npos);
        }
        EXPECT_NE(p1, p2);  // a new nonce every time
        EXPECT_EQ(DesprotegeValor(p1), plain);
        EXPECT_EQ(DesprotegeValor(p2), plain);
        EXPECT_EQ(ProtegeValor(p1), p1);  // never protected twice
    }
    EXPECT_EQ(ProtegeValor(""), "");
    EXPECT_EQ(DesprotegeValor("texto antigo"), "texto antigo");
    EXPECT_EQ(DesprotegeValor(""), "");
}

TEST(ProtectedValue, WrongKeyOrDamageIsAnErrorNeverTheStoredText) {
    const std::string key(32, 'a'), other(32, 'b');
    const std::string stored = ProtegeValor("1234", key);
    std::string flipped = stored;
    // Base64 ends in at most two '=' signs, so the third character from the end is a digit and not
    // padding.
    flipped[stored.size() - 3] = flipped[stored.size() - 3] == 'A' ? 'B' : 'A';
    // Cutting 8 characters removes two whole Base64 groups, so the length is still a multiple of
    // four and the loss has to be noticed from the content.
    struct Case { const char* what; std::string value, key; } cases[] = {
        {"another business key", stored, other},
        {"one character changed", flipped, key},
        {"cut short", stored.substr(0, stored.size() - 8), key},
        {"not Base64", "ENC:v1:@@@@", key},
        {"marker only", "ENC:v1:", key},
    };
    for (const auto& c : cases) {
        try {
            const std::string got = DesprotegeValor(c.value, c.key);
            ADD_FAILURE() << c.what << ": returned " << got;
        } catch (const EValorProtegido& e) {
            EXPECT_NE(e.Message().find("Não foi possível decifrar"), std::string::npos) << c.what;
            EXPECT_EQ(e.Message().find(c.value), std::string::npos) << c.what;
        }
    }
    EXPECT_EQ(DesprotegeValor(stored, key), "1234");
    EXPECT_THROW(ProtegeValor("x", "curta"), EValorProtegido);
}

TEST(ProtectedValue, WithoutTheInstallationFileSaysWhatIsMissing) {
    test::TempFolder tmp;
    // With a key passed in, a value can be protected although this folder has no installation
    // file.
    const std::string stored = ProtegeValor("1234", std::string(32, 'a'));
    for (auto call : {+[](const std::string& v) { return DesprotegeValor(v); },
                      +[](const std::string&) { return ProtegeValor("novo"); }}) {
        try {
            call(stored);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find("chave do negócio (CONF/INSTALACAO.INI)"), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("Copie"), std::string::npos) << e.Message();
        }
    }
    EXPECT_EQ(DesprotegeValor("plain"), "plain");  // a legacy value needs no key
}

TEST(ProtectedValue, MaskAndBase64) {
    EXPECT_EQ(MascaraSegredo(""), "");
    EXPECT_EQ(MascaraSegredo("a"), MascaraSegredo("uma senha bem longa"));
    EXPECT_EQ(MascaraSegredo("segredo").find("segredo"), std::string::npos);

    // The last case gives its length because a plain literal would end at the zero byte.
    struct Case { std::string bytes, text; } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                                                       {std::string("\0\xFF", 2), "AP8="}};
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeBase64(c.bytes), c.text);
        std::string back;
        ASSERT_TRUE(DecodeBase64(c.text, back)) << c.text;
        EXPECT_EQ(back, c.bytes);
    }
    std::string out;
    // In order: padding missing, a lone digit (6 bits, less than a byte), a digit after the
    // padding, a foreign character in a later group, and a space.
    for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v!A==", "Zm 9"}) EXPECT_FALSE(DecodeBase64(bad, out)) << bad;
}
