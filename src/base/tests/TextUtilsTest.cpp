/*
 * Pins the text helpers and the message boxes by their exact results. The TextUtils tests call
 * plain functions and compare what they return. The MessagesTest ones go through ScriptedDialogs,
 * which records the boxes shown and gives the answer set beforehand, so no operator is needed. The
 * user's name comes from a provider that a test installs and TearDown removes.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "base/Messages.h"
#include "base/TextUtils.h"
#include "support/ScriptedDialogs.h"

namespace vantre {
namespace {

using Lista = std::vector<std::string>;

TEST(TextUtils, DigitsBlanksAndCharacters) {
    EXPECT_TRUE(TextoVazio(" \t\r\n "));
    EXPECT_TRUE(TextoVazio(""));
    EXPECT_FALSE(TextoVazio(" x "));
    EXPECT_EQ(SomenteNumeros("CPF 529.982.247-25 ²"), "52998224725");
    EXPECT_EQ(ApenasDigitos("(11) 98765-4321"), "11987654321");
    EXPECT_EQ(RemoveCaractere('.', "1.234.567,89"), "1234567,89");
    // The letter ç takes two bytes in UTF-8, so it is passed as a string and both bytes must go;
    // one left over would make the text invalid.
    EXPECT_EQ(RemoveCaractere("ç", "açaço"), "aao");
    EXPECT_EQ(RemoveCaractere("", "abc"), "abc");
}

TEST(TextUtils, SplittingAndJoining) {
    // Pieces are trimmed and the ones left empty are dropped, so the index of a piece in the
    // result does not tell its position in the text.
    EXPECT_EQ(SeparaTexto(" a ,, b ", ","), (Lista{"a", "b"}));
    EXPECT_EQ(SeparaTexto("1;2;;3;", ";"), (Lista{"1", "2", "3"}));
    EXPECT_EQ(SeparaTexto("um -> dois->tres", "->"), (Lista{"um", "dois", "tres"}));
    EXPECT_EQ(SeparaTexto(" , ,", ","), Lista{});
    EXPECT_EQ(SeparaTexto("", ","), Lista{});
    EXPECT_EQ(ListaParaTexto({"a", "b", "c"}, false, ";"), "a;b;c");
    // With true the given separator is ignored and CR LF goes between the items, with none after
    // the last.
    EXPECT_EQ(ListaParaTexto({"a", "b", "c"}, true, ";"), "a\r\nb\r\nc");
    EXPECT_EQ(ListaParaTexto({" a", "b "}, false, ", "), "a, b");
    EXPECT_EQ(ListaParaTexto({}, false, ";"), "");
    EXPECT_EQ(ArrayIntParaTexto({1, -2, 30}, ","), "1,-2,30");
    EXPECT_EQ(ArrayIntParaTexto({7}, ","), "7");
    EXPECT_EQ(ArrayIntParaTexto({}, ","), "");
    // A lone LF, a lone CR and a CR LF each become one CR LF, and a last line without an ending
    // gains one.
    EXPECT_EQ(LinhasComCRLF("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(LinhasComCRLF("a\r\n\r\nb\r\n"), "a\r\n\r\nb\r\n");
    EXPECT_EQ(LinhasComCRLF(""), "");
}

TEST(TextUtils, DeviceAnswerWithCodes) {
    // A shown character is followed by a space, and a space counts as one: the three blanks after
    // 1 are its own separator, the space itself and the separator of that space.
    EXPECT_EQ(TextoComCodigos("A1 !#&(_a~"), "A 1   ! # & ( _ a ~ ");
    // The two quotes and the backtick are printable, yet they come out as codes like the control
    // bytes.
    EXPECT_EQ(TextoComCodigos("\"'`\x02\r\n\x7f"), "#34 #39 #96 #2 #13 #10 #127 ");
    EXPECT_EQ(TextoComCodigos("\xc3\xa7"), "#195 #167 ");  // bytes of a raw answer
}

TEST(TextUtils, NumbersAndTimes) {
    EXPECT_TRUE(ValidaNumero("12,5"));
    EXPECT_TRUE(ValidaNumero(" -3 "));
    // The decimal comma is accepted, but a point between thousands is not.
    EXPECT_FALSE(ValidaNumero("1.234,56"));
    EXPECT_FALSE(ValidaNumero("abc"));
    EXPECT_FALSE(ValidaNumero(""));
    // Minutes are not carried into hours: 3725 seconds is 62 x 60 + 5, and 6000 seconds needs
    // three digits for the minutes.
    const struct {
        int seconds;
        const char* text;
    } times[] = {{3725, "62:05"}, {59, "00:59"}, {0, "00:00"}, {6000, "100:00"}};
    for (const auto& t : times) EXPECT_EQ(SegundosParaTempo(t.seconds), t.text);
    EXPECT_EQ(HoraParaMinutos("01:30"), 90);
    EXPECT_EQ(HoraParaMinutos("23:59"), 1439);
    EXPECT_EQ(HoraParaMinutos("00:00"), 0);
    for (const char* bad : {"ab:cd", "1:30", "", "12", "12:"}) EXPECT_THROW(HoraParaMinutos(bad), EConvertError) << bad;
}

TEST(TextUtils, ListsAndVariants) {
    EXPECT_TRUE(InteiroNoArray(3, {1, 2, 3}));
    EXPECT_FALSE(InteiroNoArray(4, {1, 2, 3}));
    EXPECT_FALSE(InteiroNoArray(0, {}));
    EXPECT_TRUE(InteiroNaLista(-1, {5, -1}));
    EXPECT_FALSE(InteiroNaLista(2, {}));
    const VariantArray a = ArrayVariant({1, "texto", 2.5, true, Null});
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[0].GetKind(), Variant::Kind::Integer);
    EXPECT_EQ(a[1].GetKind(), Variant::Kind::Text);
    EXPECT_EQ(a[2].GetKind(), Variant::Kind::Float);
    EXPECT_EQ(a[3].GetKind(), Variant::Kind::Boolean);
    EXPECT_TRUE(a[4].IsNull());
}

// In a mask 9 takes a digit, and A takes a digit or a letter, raised to upper case. The other mask
// characters are laid only when more text follows, so 12345 gets no trailing dash. Text that does
// not fit its place is skipped: in 12ABC34501DEX5 the X meets a 9 and is dropped, leaving -5. What
// exceeds the mask is cut, and an empty mask keeps just the digits.
TEST(TextUtils, MaskLaysTheDigits) {
    const struct {
        const char* mask;
        const char* text;
        const char* expected;
    } cases[] = {
        {"99999-999", "12345678", "12345-678"},
        {"99999-999", "1234", "1234"},
        {"99999-999", "12345", "12345"},
        {"99999-999", "12.345-678", "12345-678"},
        {"99999-999", "123456789", "12345-678"},
        {"(99) 99999-9999", "11987654321", "(11) 98765-4321"},
        {"999.999.999-99", "52998224725", "529.982.247-25"},
        {"", "a1b2-3", "123"},
        {"99999-999", "", ""},
        {"99999-999", "12a345678", "12345-678"},
        {"AA.AAA.AAA/AAAA-99", "12abc34501de35", "12.ABC.345/01DE-35"},
        {"AA.AAA.AAA/AAAA-99", "11222333000181", "11.222.333/0001-81"},
        {"AA.AAA.AAA/AAAA-99", "12ABC34501DEX5", "12.ABC.345/01DE-5"},
        {"AA.AAA.AAA/AAAA-99", "12.ABC", "12.ABC"},
    };
    for (const auto& c : cases) EXPECT_EQ(AplicaMascara(c.mask, c.text), c.expected) << c.mask << " " << c.text;
}

class MessagesTest : public ::testing::Test {
protected:
    // The provider is not held by the fixture, so without this the name set by one test would
    // reach the next.
    void TearDown() override { SetNomeUsuarioProvider(nullptr); }
    test::ScriptedDialogs dialogs;
};

TEST_F(MessagesTest, InformationCarriesTheUsersName) {
    MensagemInformacao("Venda gravada.");
    // A name made of blanks counts as no name, so the message gets no prefix.
    SetNomeUsuarioProvider([] { return std::string("  "); });
    MensagemInformacao("Sem nome.");
    SetNomeUsuarioProvider([] { return std::string("Ana"); });
    MensagemInformacao("Caixa aberto.");
    ASSERT_EQ(dialogs.Shown().size(), 3u);
    EXPECT_EQ(dialogs.Messages(), (Lista{"Venda gravada.", "Sem nome.", "Ana, \nCaixa aberto."}));
    for (const auto& shown : dialogs.Shown()) {
        EXPECT_EQ(shown.Title, "Informação");
        EXPECT_EQ(shown.Icon, DialogIcon::Information);
    }
}

TEST_F(MessagesTest, QuestionDefaultsAndModes) {
    EXPECT_TRUE(Pergunta("Confirma?", "Atenção", 0));  // unscripted: the default button
    EXPECT_FALSE(Pergunta("Confirma?", "Atenção", 1));
    dialogs.Answer(DialogResult::Yes);
    // Both scripted answers go against the default button, which proves that the answer decides
    // the result.
    EXPECT_TRUE(Pergunta("Excluir?", "Excluir", 1));
    dialogs.Answer(DialogResult::No);
    EXPECT_FALSE(Pergunta("Excluir?", "Excluir", 0));
    // Stops the test if a box is missing, because the indexes below would run past the list.
    ASSERT_EQ(dialogs.Shown().size(), 4u);
    EXPECT_EQ(dialogs.Shown()[0].Default, DialogResult::Yes);
    EXPECT_EQ(dialogs.Shown()[1].Default, DialogResult::No);
    EXPECT_EQ(dialogs.Shown()[2].Title, "Excluir");
    EXPECT_EQ(dialogs.Shown()[2].Icon, DialogIcon::Question);
    EXPECT_EQ(dialogs.Shown()[2].Buttons, DialogButtons::YesNo);
    // Only 0 (default Yes) and 1 (default No) are valid modes; another value gives false without
    // opening a box, so the count stays at 4.
    EXPECT_FALSE(Pergunta("Nunca", "x", 2));
    EXPECT_FALSE(Pergunta("Nunca", "x", -1));
    EXPECT_EQ(dialogs.Shown().size(), 4u);  // nothing asked
}

}  // namespace
}  // namespace vantre
