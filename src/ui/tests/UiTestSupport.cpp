#include "UiTestSupport.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace vantre::test {

bool ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    w.raise();
    return QTest::qWaitForWindowActive(&w, 2000);
}

void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        const int key = c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode());
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &up);
    }
}

QWidget* Foco() {
    QWidget* janela = QApplication::activeModalWidget();
    if (!janela) janela = QApplication::activeWindow();
    if (!janela) return nullptr;
    return janela->focusWidget() ? janela->focusWidget() : janela;
}

void Tecla(Qt::Key k, Qt::KeyboardModifiers m) {
    QWidget* w = Foco();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, k, m);
}

void Digita(const QString& texto) {
    QWidget* w = Foco();
    ASSERT_NE(w, nullptr);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    TypeText(w, texto);
}

bool LancaPorTeclas(const std::string& codigo, const std::vector<std::string>& campos, const QWidget* observacao,
                    const std::function<int()>& itens) {
    const int antes = itens();
    auto digita = [](const std::string& t) {
        if (!t.empty()) QTest::keyClicks(Foco(), QString::fromStdString(t));
    };
    digita(codigo);
    for (const std::string& t : campos) {
        QTest::keyClick(Foco(), Qt::Key_Return);
        if (itens() != antes) {
            ADD_FAILURE() << codigo << ": launched before \"" << t << "\" was typed";
            return false;
        }
        if (Foco() == observacao) {
            ADD_FAILURE() << codigo << ": the Enter went to the observation";
            return false;
        }
        digita(t);
    }
    QTest::keyClick(Foco(), Qt::Key_Return);
    return itens() == antes + 1;
}

namespace {

bool ECancelar(QWidget* w) {
    auto* b = qobject_cast<QAbstractButton*>(w);
    return b && (b->text() == "Cancelar" || b->text() == "Fechar" || b->text() == "Sair");
}

}  // namespace

void EnterAte(const char* nome, int maximo) {
    for (int i = 0; i <= maximo; ++i) {
        QWidget* f = Foco();
        ASSERT_NE(f, nullptr);
        ASSERT_FALSE(ECancelar(f)) << "Enter reached " << f->objectName().toStdString();
        if (f->objectName() == nome) return;
        Tecla(Qt::Key_Return);
    }
    FAIL() << "Enter never reached " << nome << " (focus on " << Foco()->objectName().toStdString() << ")";
}

int Real(ModalScreen& s, std::function<void(QWidget*)> age) {
    WhenModal([age = std::move(age)](QWidget* w) {
        for (int i = 0; i < 200 && (!w->focusWidget() || QApplication::activeWindow() != w); ++i) QTest::qWait(10);
        age(w);
        if (::testing::Test::HasFatalFailure() && w->isVisible())
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    return s.Exec();
}

namespace {

// The one QApplication of the test program (offscreen platform, set by the test runner).
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "vantre_ui_tests";
        static char* argv[] = {name, nullptr};
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
}  // namespace vantre::test
