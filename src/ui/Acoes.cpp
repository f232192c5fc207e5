/*
 * Builds an action whose handler runs through RunGuarded, and a button that triggers it and copies
 * the action's text, enabled state and visibility whenever the action changes.
 */
#include "ui/Acoes.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

#include "ui/EventBoundary.h"

namespace vantre {

QAction* CriaAcao(QWidget* janela, const char* nome, const QString& caption, const QKeySequence& tecla,
                  std::function<void()> executa) {
    auto* a = new QAction(caption, janela);
    a->setObjectName(nome);
    if (!tecla.isEmpty()) {
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    janela->addAction(a);
    QObject::connect(a, &QAction::triggered, janela, [executa = std::move(executa)] { RunGuarded(executa); });
    return a;
}

QPushButton* CriaBotaoAcao(QAction* acao, QWidget* pai, const char* nome, int altura, const QString& texto) {
    auto* b = new QPushButton(texto.isEmpty() ? acao->text() : texto, pai);
    b->setObjectName(nome);
    b->setFocusPolicy(Qt::NoFocus);
    // A dialog would otherwise press an auto-default button on Enter.
    b->setAutoDefault(false);
    b->setMinimumHeight(altura);
    b->setEnabled(acao->isEnabled());
    // Only hiding is needed here: a child not hidden shows together with its parent.
    if (!acao->isVisible()) b->hide();
    QObject::connect(b, &QPushButton::clicked, acao, &QAction::trigger);
    QObject::connect(acao, &QAction::changed, b, [acao, b] {
        b->setText(acao->text());
        b->setEnabled(acao->isEnabled());
        b->setVisible(acao->isVisible());
    });
    return b;
}

}  // namespace vantre
