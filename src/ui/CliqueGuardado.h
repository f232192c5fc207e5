#pragma once
// A button whose click runs one of its screen's handlers inside the event boundary (RunGuarded):
// what the handler raises ends that action and never reaches Qt's event loop.

#include <QAbstractButton>

#include "ui/EventBoundary.h"

namespace vantre {

template <class Tela, class Resultado>
void LigarClique(QAbstractButton* botao, Tela* tela, Resultado (Tela::*handler)()) {
    QObject::connect(botao, &QAbstractButton::clicked, tela,
                     [tela, handler] { RunGuarded([tela, handler] { (tela->*handler)(); }); });
}

}  // namespace vantre
