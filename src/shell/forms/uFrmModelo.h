#pragma once
// The visual frame of most screens: a fixed-size dialog at the screen's centre (Tahoma 13), the
// main panel `pnPrincipal` and the button strip `pnBotoes` along the bottom, whose first button
// stands at the right edge; Enter moves to the next control as Tab does. Escape (or the window's
// close button) closes the screen, asking first when it has changes not yet saved.

#include <QDialog>
#include <QFrame>

class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDAZaEnterTab;

class TfrmModelo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModelo(QWidget* owner = nullptr);

    // The dialog's result as the callers read it (1 confirmed).
    int Tag = 0;

    QFrame* pnPrincipal;
    QFrame* pnBotoes;
    TDAZaEnterTab* DAZaEnterTab1;

    // Escape, the window's close button and every cancel close through here: with changes not yet
    // saved it asks first, and a "Não" keeps the screen open.
    void reject() override;
    // Whether the screen holds changes not yet saved: by default, while its "Salvar" (a button
    // named btSalvar) is enabled, as a register screen's is between Edit or New and Save.
    virtual bool AlteracoesPendentes() const;

protected:
    // For a child's destructor: its controls emit nothing more, so that the focus leaving an edit
    // while a shown screen is destroyed runs no handler over members already gone.
    void SilenciaControles();
    // Adds a button to pnBotoes: each new button stands left of the ones before it.
    QPushButton* AdicionaBotao(const QString& nome, const QString& caption);

private:
    QHBoxLayout* botoes_;
};

// A line edit named `nome` added to a form layout under the caption `rotulo` (UTF-8), in the
// layout's widget; `tamanho` > 0 limits its length.
QLineEdit* AdicionaCampoTexto(QFormLayout& layout, const char* nome, const char* rotulo, int tamanho = 0);

}  // namespace vantre
