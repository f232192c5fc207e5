/*
 * Describes the on-screen keys of the touch sale screens as rows, and clears the focused text
 * field. The layouts keep no state and are built afresh on each call. LIMPAR is a custom key that
 * types nothing, so the screen has to react to it, for which LimpaCampoComFoco is there.
 */
#include "sales/TecladoVenda.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vantre {

namespace {

std::vector<TTouchKey> Letras(const char* letras) {
    std::vector<TTouchKey> linha;
    // Makes one key per byte, so the text must be plain ASCII: "Ç" takes two bytes in UTF-8 and
    // would become two wrong keys, which is why it is added separately.
    for (const char* p = letras; *p; ++p) linha.push_back(TTouchKey::Letter(QChar(*p)));
    return linha;
}

TTouchKey Backspace() { return TTouchKey::Named(QString::fromUtf8("⬅ BACKSPACE"), Qt::Key_Backspace, 2.5); }

}  // namespace

TTouchKeyRows TecladoLetrasVenda(bool digitos, bool enter) {
    TTouchKeyRows linhas;
    if (digitos) {
        std::vector<TTouchKey> d;
        for (char c = '0'; c <= '9'; ++c) d.push_back(TTouchKey::Digit(c));
        d.push_back(Backspace());
        linhas.push_back(d);
    }
    linhas.push_back(Letras("QWERTYUIOP"));
    auto meio = Letras("ASDFGHJKL");
    meio.push_back(TTouchKey::Char(QString::fromUtf8("Ç"), Qt::Key_Ccedilla, QString::fromUtf8("ç")));
    linhas.push_back(meio);
    auto baixo = Letras("ZXCVBNM");
    baixo.push_back(TTouchKey::Char(",", Qt::Key_Comma, ","));
    baixo.push_back(TTouchKey::Char(".", Qt::Key_Period, "."));
    baixo.push_back(TTouchKey::Char(";", Qt::Key_Semicolon, ";"));
    linhas.push_back(baixo);
    std::vector<TTouchKey> fim{TTouchKey::Custom("LIMPAR", 2.0), TTouchKey::Named(" ", Qt::Key_Space, 5.0)};
    if (enter) fim.push_back(TTouchKey::Named("ENTER", Qt::Key_Return, 2.0));
    if (!digitos) fim.push_back(Backspace());
    linhas.push_back(fim);
    return linhas;
}

TTouchKeyRows TecladoPesoVenda() {
    return {{TTouchKey::Digit('7'), TTouchKey::Digit('8'), TTouchKey::Digit('9'),
             TTouchKey::Named("Delete", Qt::Key_Backspace)},
            {TTouchKey::Digit('4'), TTouchKey::Digit('5'), TTouchKey::Digit('6')},
            {TTouchKey::Digit('1'), TTouchKey::Digit('2'), TTouchKey::Digit('3')},
            {TTouchKey::Digit('0'), TTouchKey::Char(".", Qt::Key_Comma, ",")}};
}

bool LimpaCampoComFoco() {
    // Works only while the text field still has the focus when the key is pressed. With no focused
    // widget the pointer is null, each cast gives null and the result is false.
    QWidget* foco = QApplication::focusWidget();
    if (auto* e = qobject_cast<QLineEdit*>(foco)) {
        e->clear();
        e->selectAll();
        return true;
    }
    // QPlainTextEdit and QTextEdit do not derive from one another, so each needs its own cast.
    if (auto* m = qobject_cast<QPlainTextEdit*>(foco)) {
        m->clear();
        return true;
    }
    if (auto* m = qobject_cast<QTextEdit*>(foco)) {
        m->clear();
        return true;
    }
    return false;
}

}  // namespace vantre
