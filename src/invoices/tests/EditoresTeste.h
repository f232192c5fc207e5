#pragma once
// What the invoice editors' tests do with a screen's controls: type into an edit as the operator
// does, and find a control by its name.

#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace vantre::test {

inline void Digita(QLineEdit* e, const std::string& texto) { e->setText(QString::fromStdString(texto)); }

template <class T>
T* Controle(QWidget& tela, const char* nome) {
    T* c = tela.findChild<T*>(nome);
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

}  // namespace vantre::test
