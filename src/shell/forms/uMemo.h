#pragma once
// The multi-line text dialog: a justification to type (cancelling a sale, blocking a customer,
// cancelling an invoice) or a history to read.

#include <memory>
#include <string>

#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

class TfrmMemo : public TfrmModelo {
    Q_OBJECT
public:
    static std::unique_ptr<TfrmMemo> Criar_Justificativa(const std::string& Nome_Janela, const std::string& Titulo,
                                                         const std::string& Corpo_Titulo);
    static std::unique_ptr<TfrmMemo> Criar_Historico(const std::string& Nome_Janela, const std::string& Titulo,
                                                     const std::string& Corpo_Titulo, const std::string& Historico);

    QLabel* lbTitulo;
    QLineEdit* edTitulo;
    QLabel* lbObs;
    QPlainTextEdit* Memo1;
    QLabel* lbNumCaracteres;
    QPushButton* btConfirma;
    QPushButton* btCancela;

    // The text's lines joined by line breaks.
    std::string Texto() const;
    // Confirm: a blank justification is refused ("É necessário informar uma justificativa.").
    bool btConfirmaClick();
    void btCancelaClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmMemo(const std::string& Nome_Janela, const std::string& Titulo, const std::string& Corpo_Titulo,
             bool historico);
    void AtualizaContador();
    bool historico_;
};

// Asks a justification text (TfrmMemo): the typed text when confirmed, else empty.
void SolicitaJustificativa(const std::string& nome_janela, const std::string& titulo,
                           const std::string& corpo_titulo, std::string& texto);

}  // namespace vantre
