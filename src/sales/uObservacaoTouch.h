#pragma once
// "Observação no Item.": the observation of the next line typed on an on-screen keyboard (letters
// in upper case). Tag 1 with the text of edObservacaoItem.

#include <string>

#include "shell/forms/uFrmModelo.h"

class QPlainTextEdit;
class QPushButton;

namespace vantre {

class TTouchKeyboard;

class TfrmObservacaoTouch : public TfrmModelo {
    Q_OBJECT
public:
    TfrmObservacaoTouch(QWidget* owner, const std::string& observacao_item);

    QPlainTextEdit* edObservacaoItem;
    TTouchKeyboard* tecladoTouch;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    std::string Observacao() const;
    void btConfirmarClick();
    void btCancelarClick();

    bool AlteracoesPendentes() const override { return false; }

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre
