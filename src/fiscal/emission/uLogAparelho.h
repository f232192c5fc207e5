#pragma once
// "Log Aparelho SAT": the log the settings screen has just extracted from the SAT device
// ("logSAT.txt" in the program folder), shown to its last line and copied whole to the clipboard.

#include <string>

#include "shell/forms/uPadrao.h"

class QPlainTextEdit;
class QToolButton;

namespace vantre {

class TfrmLogAparelho : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmLogAparelho(QWidget* sender);

    QPlainTextEdit* mmoLog;
    QToolButton* btnCopiar;
    QToolButton* btnSair;

    // The program folder's log file.
    static std::string ArquivoLog();
    // Loads the file into the memo and scrolls to its end; a missing file is told (false).
    bool FormShow();
    void btnCopiarClick();
    void btnSairClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool carregado_ = false;
};

}  // namespace vantre
