/*
 * Checks that a stored password hash verifies with the password it was made from and with no
 * other. Hashes are made fresh in each test and handed back to the verifier whole, with a wrong
 * password, or after their text was cut and reassembled. A refusal is a plain false, so a damaged
 * hash acts like a wrong password.
 */
#include <gtest/gtest.h>

#include "base/PasswordHash.h"

#include <vector>

using namespace vantre;

TEST(PasswordHash, VerifiesOnlyTheRightPassword) {
    const std::string h1 = GeraHashSenha("Senha@123"), h2 = GeraHashSenha("Senha@123");
    EXPECT_TRUE(h1.starts_with("$scrypt$ln=15,r=8,p=1$")) << h1;
    EXPECT_LE(h1.size(), 255u);
    EXPECT_NE(h1, h2);  // salted
    EXPECT_EQ(h1.find("Senha@123"), std::string::npos);
    EXPECT_TRUE(VerificaSenha("Senha@123", h1));
    EXPECT_TRUE(VerificaSenha("Senha@123", h2));
    for (const std::string& wrong : std::vector<std::string>{"senha@123", "Senha@1234", "Senha@12", "", " Senha@123"})
        EXPECT_FALSE(VerificaSenha(wrong, h1)) << wrong;

    const std::string empty = GeraHashSenha("");
    EXPECT_TRUE(VerificaSenha("", empty));
    EXPECT_FALSE(VerificaSenha("x", empty));
}

TEST(PasswordHash, MalformedOrEmptyHashesNeverVerify) {
    const std::string good = GeraHashSenha("abc");
    const auto salt = good.find('$', 22), sum = good.rfind('$');
    // The right password is used with each hash, so only the hash text can cause the refusal. The
    // last case puts 'B' in place of an 'A' and 'A' in place of anything else, so the character is
    // sure to change.
    struct Case { const char* what; std::string hash; } cases[] = {
        {"empty", ""},
        {"plain password stored", "abc"},
        {"prefix only", "$scrypt$"},
        {"no hash part", good.substr(0, sum)},
        {"empty hash part", good.substr(0, sum + 1)},
        {"other scheme", "$pbkdf2$" + good.substr(8)},
        {"cost too high", "$scrypt$ln=30,r=8,p=1" + good.substr(salt)},
        {"cost too low", "$scrypt$ln=1,r=8,p=1" + good.substr(salt)},
        {"bad number", "$scrypt$ln=1x,r=8,p=1" + good.substr(salt)},
        {"hash not Base64", good.substr(0, sum + 1) + "!!!!"},
        {"extra part", good + "$AAAA"},
        {"hash changed", good.substr(0, sum + 1) + (good[sum + 1] == 'A' ? "B" : "A") + good.substr(sum + 2)},
    };
    for (const auto& c : cases) EXPECT_FALSE(VerificaSenha("abc", c.hash)) << c.what << ": " << c.hash;
    EXPECT_TRUE(VerificaSenha("abc", good));
}
