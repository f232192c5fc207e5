#pragma once
// The actions of a screen: a named action with its caption and key, window-wide, whose handler runs
// at the event boundary; and the button that presses it, following its caption, its enabled state
// and its visibility.

#include <QKeySequence>
#include <QString>
#include <functional>

class QAction;
class QPushButton;
class QWidget;

namespace vantre {

// An action of `janela` (added to it) named `nome`; `tecla` empty: none.
QAction* CriaAcao(QWidget* janela, const char* nome, const QString& caption, const QKeySequence& tecla,
                  std::function<void()> executa);

// A button of `pai` named `nome` that presses `acao` and never takes the focus; `texto` empty: the
// action's caption.
QPushButton* CriaBotaoAcao(QAction* acao, QWidget* pai, const char* nome, int altura, const QString& texto = {});

}  // namespace vantre
