#pragma once
// The e-mail screen: the operator completes recipients, subject, text and attachments, then sends.

#include <string>
#include <vector>

#include "base/DataSet.h"
#include "shell/forms/uFrmModelo.h"

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace vantre {

class TfrmEnvioEmail : public TfrmModelo {
    Q_OBJECT
public:
    TfrmEnvioEmail(QWidget* sender, const std::string& destinatario, const std::string& assunto,
                   const std::string& mensagem, const std::vector<std::string>& anexos, bool habilita_anexo);
    // One attachment path; a blank one means none.
    TfrmEnvioEmail(QWidget* sender, const std::string& destinatario, const std::string& assunto,
                   const std::string& mensagem, const std::string& anexo, bool habilita_anexo);

    QLineEdit* edDestinatario;
    QLineEdit* edAssunto;
    QPlainTextEdit* meMensagem;
    QListWidget* DBCtrlGrid1;  // the attachment tiles, two columns
    QToolButton* imgRemover;
    QMenu* PopupMenu1;
    QAction* Removeranexo1;
    QPushButton* btConfirma;
    QPushButton* btCancelar;
    QPushButton* btAdicionarAnexo;
    TMemDataSet cdsAnexos;  // caminho, nome_arquivo, extensao
    bool habilita_anexo;

    // Adds an existing file not yet listed; false otherwise.
    bool AdicionarAnexo(const std::string& caminho);
    // Asks "Excluir anexo?" and removes the current tile's attachment.
    bool RemoverAnexo();
    // "Enviar": true (Tag 1, closed) when sent; the error is shown and the screen stays otherwise.
    bool btConfirmaClick();
    void btCancelarClick();
    // Whether closing may go on (asks when something was typed and nothing was sent).
    bool PodeFechar();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Monta(const std::string& destinatario, const std::string& assunto, const std::string& mensagem);
    void AtualizaAnexos();
    void btAdicionarAnexoClick();
    bool enviado_ = false;
    bool fechando_ = false;
};

}  // namespace vantre
