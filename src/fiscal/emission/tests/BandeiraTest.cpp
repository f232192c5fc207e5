// "Modo Cartão": the brand's code from the list or a typed text, the authorisation asked or not,
// Enter and Esc, the window closed without an answer, and the closings' question built on it;
// screenshots of both forms.

#include "fiscal/emission/uBandeira.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "TelasEmissaoTeste.h"
#include "shell/venda/BandeiraCartao.h"
#include "support/ScriptedDialogs.h"
#include "ui/QtDialogs.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Both casts are to references, so a script that meets a screen other than TfrmBandeira throws
// std::bad_cast at once instead of going on with a null pointer.
TfrmBandeira& Bandeira(ModalScreen& s) { return dynamic_cast<TfrmBandeira&>(dynamic_cast<DialogScreen&>(s).Dialog()); }

// sendEvent runs the widget's handlers before it returns and does not take ownership of the event,
// so the event can live on the stack and the next line of a test already sees the new focus, Tag
// or visibility.
void Tecla(QWidget* w, int tecla) {
    QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

TEST(Bandeira, TheListHoldsTheBrandTableAndItsCodes) {
    AppEmissao();
    TfrmBandeira f;
    ASSERT_EQ(f.cbxBandeira->count(), 28);
    EXPECT_EQ(f.windowTitle().toStdString(), "Modo Cartão");
    // The match is exact and case-sensitive: "Visa" gives 1 but "visa" falls to 99. The empty text
    // and brands not in the list, such as "Banricompras", also end in 99, the same code as
    // "Outros".
    struct {
        const char* texto;
        int codigo;
    } casos[] = {{"Visa", 1},    {"Elo", 6},   {"Ticket", 27},        {"Outros", 99},
                 {"Banricompras", 99}, {"visa", 99}, {"Diners Club", 5}, {"", 99}};
    for (const auto& c : casos) EXPECT_EQ(f.CodigoBandeira(c.texto), c.codigo) << c.texto;
    EXPECT_EQ(f.cbxBandeira->itemText(27).toStdString(), "Outros");
}

TEST(Bandeira, BrandOnlyFormHidesTheAuthorisationAndEnterGoesToConfirma) {
    AppEmissao();
    TfrmBandeira f;
    // Tag works in both directions. Before show() it chooses the form (0 brand only, 1 with the
    // authorisation); afterwards it holds the answer: -1 none yet, 0 cancelled, otherwise the
    // brand's code. It must therefore be set before show().
    f.Tag = 0;
    f.show();
    EXPECT_EQ(f.Tag, -1) << "no answer until a button is used";
    EXPECT_EQ(f.height(), 255);
    EXPECT_FALSE(f.edNroAutorizacao->isVisible());
    EXPECT_FALSE(f.Label2->isVisible());
    f.cbxBandeira->setCurrentIndex(1);  // MasterCard
    SalvaTelaEmissao(f, "bandeira_so_bandeira.png");
    Tecla(f.cbxBandeira, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.btConfirma);
    Tecla(f.btConfirma, Qt::Key_Return);
    EXPECT_EQ(f.Tag, 2);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST(Bandeira, AnEmptyAuthorisationKeepsTheDialogOpenWithNoBrandAnswered) {
    AppEmissao();
    ScriptedDialogs dialogs;
    TfrmBandeira f;
    f.Tag = 1;
    f.show();
    EXPECT_TRUE(f.edNroAutorizacao->isVisible());
    // The brand is typed, not picked from the list, and Enter goes to the combo's inner line edit,
    // where real typing would deliver it. With the authorisation in use, Enter leads there and not
    // to the confirm button.
    f.cbxBandeira->setEditText("Elo");
    Tecla(f.cbxBandeira->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.edNroAutorizacao);
    f.btConfirma->click();
    EXPECT_EQ(dialogs.LastMessage(), "Informe a Autorização de Operação!");
    EXPECT_EQ(dialogs.Shown().back().Title, "Atenção");
    EXPECT_EQ(f.Tag, -1) << "a window closed now must not return the brand";
    EXPECT_TRUE(f.isVisible());
    SalvaTelaEmissao(f, "bandeira_com_autorizacao.png");
    f.edNroAutorizacao->setText("123456");
    Tecla(f.edNroAutorizacao, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.btConfirma);
    f.btConfirma->click();
    EXPECT_EQ(f.Tag, 6);
    EXPECT_FALSE(f.isVisible());
}

TEST(Bandeira, EscCancelsFromTheBrandAndStepsBackElsewhere) {
    AppEmissao();
    TfrmBandeira f;
    f.Tag = 1;
    f.show();
    f.edNroAutorizacao->setFocus();
    // Esc in the authorisation field only steps back: the dialog stays open and unanswered. The
    // same key on the brand is what cancels, turning Tag from -1 to 0.
    Tecla(f.edNroAutorizacao, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Tag, -1);
    Tecla(f.cbxBandeira, Qt::Key_Escape);
    EXPECT_EQ(f.Tag, 0);
    EXPECT_FALSE(f.isVisible());
}

TEST(Bandeira, TheClosingsQuestionGivesTwoDigitsAndRefusesNoAnswer) {
    AppEmissao();
    ScriptedDialogs dialogs;
    // The question is a process-wide hook, so the test clears it at its end; otherwise later tests
    // would still open this dialog.
    DefinePerguntaBandeiraCartao(&PerguntaBandeiraModoCartao);
    // Registers what the operator will do; it runs later, inside PerguntaBandeiraCartao. The
    // capture by value copies only the pointers, which is enough because the callers pass string
    // literals.
    auto responde = [&](const char* bandeira, const char* autorizacao, bool confirma) {
        dialogs.OnModal("TfrmBandeira", [=](ModalScreen& s) {
            auto& f = Bandeira(s);
            f.show();
            f.cbxBandeira->setEditText(bandeira);
            f.edNroAutorizacao->setText(autorizacao);
            if (confirma) f.btConfirma->click();
            else f.hide();  // the window closed by other means
            return f.result();
        });
    };

    BandeiraCartaoPOS r;
    // The answer is normalised on the way out: code 6 becomes the two-digit "06", and " 778899 "
    // loses its outer spaces.
    responde("Elo", " 778899 ", true);
    ASSERT_TRUE(PerguntaBandeiraCartao(true, r));
    EXPECT_EQ(r.codbandeira, "06");
    EXPECT_EQ(r.descbandeira, "Elo");
    EXPECT_EQ(r.autorizacao, "778899");

    BandeiraCartaoPOS s;
    // An unlisted brand keeps its typed text as the description while its code becomes "99". With
    // false as the first argument no authorisation is asked, so the empty one does not hold the
    // dialog open.
    responde("Banricompras", "", true);
    ASSERT_TRUE(PerguntaBandeiraCartao(false, s));
    EXPECT_EQ(s.codbandeira, "99");
    EXPECT_EQ(s.descbandeira, "Banricompras");
    EXPECT_EQ(s.autorizacao, "");

    dialogs.Clear();
    // Hiding the form leaves no brand chosen, and the question must then return false with a
    // message. Cancelling, tested next, also returns false but without any message, because the
    // operator already knows.
    responde("Visa", "", false);
    EXPECT_FALSE(PerguntaBandeiraCartao(true, r));
    EXPECT_EQ(dialogs.LastMessage(), "Bandeira não definida.");

    dialogs.Clear();
    dialogs.OnModal("TfrmBandeira", [](ModalScreen& s) {
        auto& f = Bandeira(s);
        f.show();
        f.btCancela->click();
        return f.result();
    });
    EXPECT_FALSE(PerguntaBandeiraCartao(true, r)) << "Cancelar gives no brand";
    EXPECT_TRUE(dialogs.Messages().empty());
    DefinePerguntaBandeiraCartao(nullptr);
}
