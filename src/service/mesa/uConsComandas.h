#pragma once
// The tab numbers list "Comandas": the company's usable tabs, their record (new, open), ranges
// ("Gerar") and deletes ("Excluir" one, "Excluir Todos").

#include "shell/forms/ufrmModeloConsultaTabelaUnica.h"

class QPushButton;

namespace vantre {

class TfrmConsComanda : public TfrmModeloConsultaTabelaUnica {
    Q_OBJECT
public:
    explicit TfrmConsComanda(QWidget* owner = nullptr);

    QPushButton* btGerar;
    QPushButton* btExcluir;
    QPushButton* btExcluirTodos;

    void btNovoClick() override;
    void btAbrirRegistroClick() override;
    void btGerarClick();
    void btExcluirClick();
    // Asks first (the tables' question, for tabs).
    void btExcluirTodosClick();
};

}  // namespace vantre
