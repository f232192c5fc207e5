#pragma once
// The tables list "Mesas": the company's active tables, generated in ranges ("Gerar") and deleted
// all at once ("Excluir", "Excluir Todos"); a table whose sale is live or waits for its release
// is kept.

#include "shell/forms/ufrmModeloConsultaTabelaUnica.h"

class QPushButton;

namespace vantre {

class TfrmConsMesas : public TfrmModeloConsultaTabelaUnica {
    Q_OBJECT
public:
    explicit TfrmConsMesas(QWidget* owner = nullptr);

    QPushButton* btGerar;
    QPushButton* btExcluir;
    QPushButton* btExcluirTodos;

    void btGerarClick();
    // Both ask first, then delete every table that may go.
    void btExcluirClick();
    void btExcluirTodosClick();

private:
    void Exclui(const char* titulo);
};

}  // namespace vantre
