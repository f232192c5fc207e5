/*
 * Creates a run of numbered tables with one description. btGerarClick resets the progress display,
 * lets ValidaFaixa check the boxes and turn them into two numbers, then calls GeraMesas with a
 * callback that moves the bar. The caller reads the outcome from Tag and the dialog's result code:
 * 1 and 1 after success, 0 and 2 after Cancel. ValidaFaixa is a free function because the tab
 * range dialog uses it too.
 */
#include "service/mesa/uDetalheMesa.h"

#include <QApplication>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <string>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "service/mesa/CadastroMesas.h"
#include "shell/db/Conexao.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"

namespace vantre {

// Stops at the first failed check, so the operator sees one message at a time. n_inicial and
// n_final are written only once both boxes hold text, and may already be set when a later check
// returns false: 9 to 5 fills both and is then refused. 7 to 7 passes as a range of one.
bool ValidaFaixa(QLineEdit* descricao, QLineEdit* inicial, QLineEdit* final, const char* plural, const char* singular,
                 int& n_inicial, int& n_final) {
    auto alerta = [](const std::string& texto, QLineEdit* foco) {
        MessageBox(texto, "ALERTA", DialogIcon::Warning);
        foco->setFocus();
        return false;
    };
    const std::string ini = Trim(inicial->text().toStdString()), fim = Trim(final->text().toStdString());
    if (Trim(descricao->text().toStdString()).empty()) return alerta("CAMPO DESCRIÇÃO NÃO PODE SER VAZIO!", descricao);
    if (ini.empty() || fim.empty())
        return alerta(std::string("FAIXA DE ") + plural + " NÃO PODE SER VAZIO!", ini.empty() ? inicial : final);
    // The boxes' validators let 0 through, so it is refused here, with the same message as text
    // that is no number.
    if (!TryStrToInt(ini, n_inicial) || !TryStrToInt(fim, n_final) || n_inicial <= 0 || n_final <= 0)
        return alerta(std::string("FAIXA DE ") + plural + " NÃO PODE SER 0!", inicial);
    if (n_final < n_inicial)
        return alerta(std::string("NÚMERO FINAL DA ") + singular + " NÃO PODE SER MENOR QUE O NÚMERO INICIAL! ", final);
    return true;
}

TfrmDetalheMesa::TfrmDetalheMesa(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmDetalheMesa");
    setWindowTitle("GERAR MESAS");
    auto* f = new QFormLayout(pnPrincipal);
    edDescricao = AdicionaCampoTexto(*f, "edDescricao", "Descrição", 30);
    // textEdited fires for typing but not for setText, so the handler doesn't call itself. setText
    // moves the cursor to the end, hence the saved position: without it, a letter typed mid-word
    // would throw the cursor out of place.
    connect(edDescricao, &QLineEdit::textEdited, edDescricao, [this](const QString& t) {
        const int p = edDescricao->cursorPosition();
        edDescricao->setText(t.toUpper());
        edDescricao->setCursorPosition(p);
    });
    edInicial = AdicionaCampoTexto(*f, "edInicial", "Número inicial");
    edFinal = AdicionaCampoTexto(*f, "edFinal", "Número final");
    for (QLineEdit* e : {edInicial, edFinal}) e->setValidator(new QIntValidator(0, 999999, e));
    lbStatus = new QLabel(pnPrincipal);
    lbStatus->setObjectName("lbStatus");
    f->addRow(lbStatus);
    pbProgresso = new QProgressBar(pnPrincipal);
    pbProgresso->setObjectName("pbProgresso");
    f->addRow(pbProgresso);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btGerar = AdicionaBotao("btGerar", "Gerar");
    connect(btGerar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btGerarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    resize(420, 240);
}

bool TfrmDetalheMesa::btGerarClick() {
    // 1.
    pbProgresso->setValue(0);
    lbStatus->clear();
    // 2.-4.
    int inicial = 0, final = 0;
    if (!ValidaFaixa(edDescricao, edInicial, edFinal, "MESAS", "MESA", inicial, final)) return false;
    // 5.-6.
    pbProgresso->setRange(0, final - inicial + 1);
    const int criadas = GeraMesas(ConexaoPadrao(), ProjetoAtual().iEmp, Trim(edDescricao->text().toStdString()),
                                  inicial, final, [this, inicial](int n) {
                                      lbStatus->setText("AGUARDE... GERANDO MESA " + QString::number(n));
                                      pbProgresso->setValue(n - inicial);
                                      // The event loop doesn't run during GeraMesas, so both
                                      // widgets are painted at once here; a queued update would
                                      // show only after the work.
                                      lbStatus->repaint();
                                      pbProgresso->repaint();
                                  });
    pbProgresso->setValue(0);
    lbStatus->clear();
    // Nothing was created: the dialog stays open with the typed values, ready for another range.
    if (criadas == 0) {
        edInicial->setFocus();
        return false;
    }
    // 7.
    MessageBox("MESAS CADASTRADAS COM SUCESSO!", "ALERTA", DialogIcon::Information);
    Tag = 1;
    done(1);
    return true;
}

void TfrmDetalheMesa::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
