/*
 * Runs the e-mail screen from filling it in to sending or leaving it. Both constructors build the
 * widgets through Monta and then add the attachments given. The dataset of attachments is the
 * source of truth and the tiles are redrawn from it after each change, tile number and record
 * number being the same. Sending collects the inputs and the attachment paths for EnviaEmail, and
 * closes only on success. The flags for sent and closing are shared by the exit paths, so that the
 * operator is asked about leaving no more than once.
 */
#include "shell/tools/uEnvioEmail.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/Dialogs.h"
#include "base/Text.h"
#include "shell/tools/Email.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// Text after the last separator, trimmed, or the whole text when there is none: "/tmp/nota.xml"
// gives "nota.xml" for '/', and that gives "xml" for '.'.
std::string Depois(const std::string& texto, char separador) {
    const auto p = texto.find_last_of(separador);
    return Trim(p == std::string::npos ? texto : texto.substr(p + 1));
}

// Blank lines are kept, and an empty text gives one empty line, not an empty list.
std::vector<std::string> Linhas(const QString& texto) {
    std::vector<std::string> linhas;
    for (const QString& l : texto.split('\n')) linhas.push_back(l.toStdString());
    return linhas;
}

}  // namespace

TfrmEnvioEmail::TfrmEnvioEmail(QWidget* sender, const std::string& destinatario, const std::string& assunto,
                               const std::string& mensagem, const std::vector<std::string>& anexos,
                               bool habilita_anexo_)
    : TfrmModelo(sender), habilita_anexo(habilita_anexo_) {
    // Monta has to run first, since adding an attachment uses the dataset and the tile list it
    // creates. A path that AdicionarAnexo refuses is left out without a message.
    Monta(destinatario, assunto, mensagem);
    for (const std::string& a : anexos) AdicionarAnexo(a);
}

TfrmEnvioEmail::TfrmEnvioEmail(QWidget* sender, const std::string& destinatario, const std::string& assunto,
                               const std::string& mensagem, const std::string& anexo, bool habilita_anexo_)
    : TfrmModelo(sender), habilita_anexo(habilita_anexo_) {
    Monta(destinatario, assunto, mensagem);
    if (!Trim(anexo).empty()) AdicionarAnexo(anexo);
}

void TfrmEnvioEmail::Monta(const std::string& destinatario, const std::string& assunto, const std::string& mensagem) {
    setObjectName("frmEnvioEmail");
    setWindowTitle("Envio de Email");
    auto* v = new QVBoxLayout(pnPrincipal);
    v->addWidget(new QLabel(QString::fromUtf8("Email do destinatário (para múltiplos destinatários, separe cada email "
                                              "com vírgula)"),
                            pnPrincipal));
    edDestinatario = new QLineEdit(QString::fromStdString(destinatario), pnPrincipal);
    edDestinatario->setObjectName("edDestinatario");
    v->addWidget(edDestinatario);
    v->addWidget(new QLabel("Assunto", pnPrincipal));
    edAssunto = new QLineEdit(QString::fromStdString(assunto), pnPrincipal);
    edAssunto->setObjectName("edAssunto");
    v->addWidget(edAssunto);
    v->addWidget(new QLabel("Mensagem", pnPrincipal));
    meMensagem = new QPlainTextEdit(QString::fromStdString(mensagem), pnPrincipal);
    // Tab moves on to the next widget instead of entering a tab character in the message.
    meMensagem->setTabChangesFocus(true);
    meMensagem->setObjectName("meMensagem");
    v->addWidget(meMensagem, 1);
    v->addWidget(new QLabel("Anexos", pnPrincipal));
    DBCtrlGrid1 = new QListWidget(pnPrincipal);
    DBCtrlGrid1->setObjectName("DBCtrlGrid1");
    DBCtrlGrid1->setViewMode(QListView::ListMode);
    // Tiles run from left to right and wrap; at the initial width of 640, two cells of 300 fit in
    // a row.
    DBCtrlGrid1->setFlow(QListView::LeftToRight);
    DBCtrlGrid1->setWrapping(true);
    DBCtrlGrid1->setResizeMode(QListView::Adjust);
    DBCtrlGrid1->setGridSize(QSize(300, 40));
    DBCtrlGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(DBCtrlGrid1);
    imgRemover = new QToolButton(pnPrincipal);
    imgRemover->setObjectName("imgRemover");
    imgRemover->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    imgRemover->setToolTip("Remover anexo");
    v->addWidget(imgRemover);
    PopupMenu1 = new QMenu(this);
    Removeranexo1 = PopupMenu1->addAction("Remover anexo");
    btAdicionarAnexo = AdicionaBotao("btAdicionarAnexo", "Adicionar Anexo");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Enviar");
    // The flag limits the operator only: attachments passed to the constructor are listed even
    // when it is false, because AdicionarAnexo does not test it.
    btAdicionarAnexo->setEnabled(habilita_anexo);
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCancelarClick(); }); });
    connect(btAdicionarAnexo, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAdicionarAnexoClick(); }); });
    connect(imgRemover, &QToolButton::clicked, this, [this] { RunGuarded([this] { RemoverAnexo(); }); });
    connect(Removeranexo1, &QAction::triggered, this, [this] { RunGuarded([this] { RemoverAnexo(); }); });
    connect(DBCtrlGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBCtrlGrid1->viewport()->mapToGlobal(p)); });
    // Must exist before the first AtualizaAnexos, which reads it. That call, with no records yet,
    // hides the remove button and disables the menu action.
    cdsAnexos = TMemDataSet({{"caminho", TFieldType::String, 500},
                             {"nome_arquivo", TFieldType::String, 500},
                             {"extensao", TFieldType::String, 10}});
    resize(640, 560);
    AtualizaAnexos();
}

// Rebuilds the tiles in record order. RemoverAnexo relies on this, as it takes the current row for
// the record number, so sorting or filtering the tiles alone would remove the wrong attachment.
void TfrmEnvioEmail::AtualizaAnexos() {
    DBCtrlGrid1->clear();
    for (int i = 0; i < cdsAnexos.RecordCount(); ++i) {
        cdsAnexos.SetRecNo(i);
        // Upper case lets "pdf" and "PDF" get the same icon; other extensions keep the plain file
        // icon.
        const std::string ext = UpperCase(cdsAnexos.FieldByName("extensao").AsString());
        QStyle::StandardPixmap icone = QStyle::SP_FileIcon;
        if (ext == "XML") icone = QStyle::SP_FileDialogDetailedView;
        else if (ext == "ZIP") icone = QStyle::SP_DirIcon;
        else if (ext == "PDF") icone = QStyle::SP_FileDialogContentsView;
        DBCtrlGrid1->addItem(new QListWidgetItem(style()->standardIcon(icone),
                                                 QString::fromStdString(cdsAnexos.FieldByName("nome_arquivo").AsString())));
    }
    // Clearing the list lost the current row. The last tile becomes current, which after an
    // addition is the new one, and removal has a row to work on.
    if (DBCtrlGrid1->count() > 0) DBCtrlGrid1->setCurrentRow(DBCtrlGrid1->count() - 1);
    const bool pode = habilita_anexo && cdsAnexos.RecordCount() > 0;
    imgRemover->setVisible(pode);
    Removeranexo1->setEnabled(pode);
}

bool TfrmEnvioEmail::AdicionarAnexo(const std::string& caminho_) {
    const std::string caminho = Trim(caminho_);
    // With the error code, a path that cannot be examined counts as not being a file instead of
    // throwing.
    std::error_code ec;
    if (caminho.empty() || !std::filesystem::is_regular_file(caminho, ec)) return false;
    // Duplicates are found by the exact path text, so two files with the same name in different
    // folders can both be listed.
    for (int i = 0; i < cdsAnexos.RecordCount(); ++i) {
        cdsAnexos.SetRecNo(i);
        if (cdsAnexos.FieldByName("caminho").AsString() == caminho) return false;
    }
    const std::string nome = Depois(caminho, '/');
    cdsAnexos.Append();
    cdsAnexos.SetValue("caminho", caminho);
    cdsAnexos.SetValue("nome_arquivo", nome);
    // The test for a dot is needed because Depois returns the whole text without one: "LEIAME"
    // gets no extension, while "dados.tar.gz" gets "gz".
    cdsAnexos.SetValue("extensao", nome.find('.') == std::string::npos ? std::string() : Depois(nome, '.'));
    AtualizaAnexos();
    return true;
}

bool TfrmEnvioEmail::RemoverAnexo() {
    if (!habilita_anexo || cdsAnexos.RecordCount() == 0) return false;
    const int linha = DBCtrlGrid1->currentRow();
    // No tile is current, so there is nothing to ask about.
    if (linha < 0) return false;
    if (MessageBox("Excluir anexo?", "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    // The dataset is moved to the tile's record before deleting, since the last loop over it may
    // have left it on another one.
    cdsAnexos.SetRecNo(linha);
    cdsAnexos.Delete();
    AtualizaAnexos();
    return true;
}

void TfrmEnvioEmail::btAdicionarAnexoClick() {
    if (!habilita_anexo) return;
    const QString arquivo = QFileDialog::getOpenFileName(this, "Adicionar Anexo");
    // The name is empty when the operator cancels the file dialog.
    if (!arquivo.isEmpty()) AdicionarAnexo(arquivo.toStdString());
}

// Checks the recipient, gathers the paths and sends. A blank recipient or a sending error returns
// false with everything typed still on the screen, so the operator can correct it and try again.
bool TfrmEnvioEmail::btConfirmaClick() {
    if (Trim(edDestinatario->text().toStdString()).empty()) {
        MessageBox("Informe o destinatário!", "Atenção", DialogIcon::Information);
        edDestinatario->setFocus();
        return false;
    }
    std::vector<std::string> anexos;
    for (int i = 0; i < cdsAnexos.RecordCount(); ++i) {
        cdsAnexos.SetRecNo(i);
        anexos.push_back(cdsAnexos.FieldByName("caminho").AsString());
    }
    try {
        EnviaEmail(Trim(edDestinatario->text().toStdString()), Trim(edAssunto->text().toStdString()),
                   Linhas(meMensagem->toPlainText()), anexos, true);
    } catch (const Exception& e) {
        MessageBox(e.Message(), "Email", DialogIcon::Error);
        return false;
    }
    // Set only after EnviaEmail returned without an exception, and before done, so that a close or
    // reject that follows does not ask about leaving unsent.
    enviado_ = true;
    Tag = 1;
    fechando_ = true;
    done(QDialog::Accepted);
    return true;
}

void TfrmEnvioEmail::btCancelarClick() {
    Tag = 0;
    if (PodeFechar()) {
        fechando_ = true;
        done(QDialog::Rejected);
    }
}

// Any character in the recipient, subject or message brings up the question, including spaces and
// text filled in by the constructor. Attachments alone do not. Once the e-mail is sent, no
// question is asked.
bool TfrmEnvioEmail::PodeFechar() {
    if (enviado_) return true;
    const bool preenchido = !edDestinatario->text().isEmpty() || !edAssunto->text().isEmpty() ||
                            !meMensagem->toPlainText().isEmpty();
    return !preenchido || MessageBox("Deseja sair sem enviar?", "Atenção", DialogIcon::Question,
                                     DialogButtons::OkCancel) == DialogResult::Ok;
}

// The focus is set on each showing, after the inherited handling, so that it ends on the
// recipient.
void TfrmEnvioEmail::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    edDestinatario->setFocus();
}

// Escape in a dialog arrives here. When the operator chooses to stay, the inherited reject is not
// called and the screen remains open.
void TfrmEnvioEmail::reject() {
    if (fechando_ || PodeFechar()) {
        fechando_ = true;
        Tag = enviado_ ? 1 : 0;
        TfrmModelo::reject();
    }
}

// QDialog's own handling of this event would go through reject. Here the event is accepted or
// ignored directly, so the decision is taken once.
void TfrmEnvioEmail::closeEvent(QCloseEvent* event) {
    if (fechando_ || PodeFechar()) {
        fechando_ = true;
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace vantre
