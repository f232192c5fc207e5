#pragma once
// "GERAR MESAS": a range of new tables with one description ("MESA" makes "MESA 1", "MESA 2" ...),
// checked as a whole and written as a whole (GeraMesas).

#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vantre {

class TfrmDetalheMesa : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmDetalheMesa(QWidget* owner);

    QLineEdit* edDescricao;
    QLineEdit* edInicial;
    QLineEdit* edFinal;
    QLabel* lbStatus;
    QProgressBar* pbProgresso;
    QPushButton* btGerar;
    QPushButton* btCancelar;

    // True when the tables were created (the dialog closes with Tag 1).
    bool btGerarClick();
    void btCancelarClick();
};

// The checks of a range dialog, in order; false after the message (the offending box focused).
// `plural` names the register in the messages ("MESAS", "COMANDAS"); `singular` ("MESA", "COMANDA").
bool ValidaFaixa(QLineEdit* descricao, QLineEdit* inicial, QLineEdit* final, const char* plural,
                 const char* singular, int& n_inicial, int& n_final);

}  // namespace vantre
