#pragma once
// The preview of a tagged ticket as plain text, with "Imprimir" on the role's receipt printer.

#include <string>

#include "shell/forms/uFrmModelo.h"

class QPlainTextEdit;
class QPushButton;

namespace vantre {

// The ticket as the preview shows it: "</linha_simples>" and "</linha_dupla>" (any case) as
// `colunas` "-" or "=", then every tag (from "<" to the next ">") dropped.
std::string TextoPlanoTicket(const std::string& texto, int colunas);

class TfrmVisualizaRelatorioTexto : public TfrmModelo {
    Q_OBJECT
public:
    TfrmVisualizaRelatorioTexto(QWidget* sender, const std::string& impressora, const std::string& str_impressao);

    std::string impressora;     // the printer role, upper-cased
    std::string str_impressao;  // the tagged ticket
    int numero_colunas = 48;
    QPlainTextEdit* Memo1;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // Prints when the role's printer is set up; closes in any case. True when printed.
    bool btConfirmaClick();
};

}  // namespace vantre
