/*
 * Asks the operator for a card brand and, on request, an authorisation number, and turns the
 * answer into the record the closings keep. PerguntaBandeiraModoCartao puts the request in Tag,
 * shows the form and reads the answer from the same Tag, so the order matters: Tag is set before
 * showing, FormShow uses it for the layout and overwrites it, and a button writes the result. The
 * keyboard is routed by hand through FormKeyDown, which both the event filter and keyPressEvent
 * call.
 */
#include "fiscal/emission/uBandeira.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "fiscal/model/pcnConversao.h"
#include "shell/venda/BandeiraCartao.h"
#include "ui/QtDialogs.h"

namespace vantre {

TfrmBandeira::TfrmBandeira(QWidget* owner) : QDialog(owner) {
    setObjectName("TfrmBandeira");
    setWindowTitle(QString::fromUtf8("Modo Cartão"));
    // No border icons: the window closes only through its buttons (or the system's own close).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(400, kAlturaComAutorizacao);
    QFont grande = font();
    grande.setPointSize(14);

    Label1 = new QLabel("Bandeira", this);
    Label1->setObjectName("Label1");
    Label1->setFont(grande);
    Label1->setGeometry(24, 20, 352, 28);
    cbxBandeira = new QComboBox(this);
    cbxBandeira->setObjectName("cbxBandeira");
    cbxBandeira->setEditable(true);
    // The operator may type a brand that is not listed. Without this policy Enter would add the
    // text to the list, as an item without a code.
    cbxBandeira->setInsertPolicy(QComboBox::NoInsert);
    cbxBandeira->setFont(grande);
    cbxBandeira->setGeometry(24, 52, 352, 40);
    Label2 = new QLabel(QString::fromUtf8("Nro. autorização"), this);
    Label2->setObjectName("Label2");
    Label2->setFont(grande);
    Label2->setGeometry(24, 112, 352, 28);
    edNroAutorizacao = new QLineEdit(this);
    edNroAutorizacao->setObjectName("edNroAutorizacao");
    edNroAutorizacao->setFont(grande);
    edNroAutorizacao->setMaxLength(60);
    edNroAutorizacao->setGeometry(24, 144, 352, 40);
    btConfirma = new QPushButton("Confirma", this);
    btConfirma->setObjectName("btConfirma");
    btCancela = new QPushButton("Cancelar", this);
    btCancela->setObjectName("btCancela");
    for (QPushButton* b : {btConfirma, btCancela}) {
        b->setFont(grande);
        // Otherwise QDialog would let Enter press a button by itself, while here FormKeyDown
        // decides what Enter does.
        b->setAutoDefault(false);
    }
    setTabOrder(cbxBandeira, edNroAutorizacao);
    setTabOrder(edNroAutorizacao, btConfirma);
    setTabOrder(btConfirma, btCancela);
    connect(btConfirma, &QPushButton::clicked, this, [this] { btConfirmaClick(); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    // Key preview: the form sees Enter and Esc before its controls.
    for (QWidget* w : {static_cast<QWidget*>(cbxBandeira), static_cast<QWidget*>(edNroAutorizacao),
                       static_cast<QWidget*>(btConfirma), static_cast<QWidget*>(btCancela)})
        w->installEventFilter(this);
    // In an editable combo box the typing happens in its inner line edit, which receives the keys,
    // so a filter on the combo alone would miss them.
    if (cbxBandeira->lineEdit()) cbxBandeira->lineEdit()->installEventFilter(this);
    FormCreate();
}

void TfrmBandeira::FormCreate() {
    cbxBandeira->clear();
    // Each item carries its numeric code as data, which CodigoBandeira reads back; a code that is
    // not a number becomes 99.
    for (int i = 0; i <= int(bcOutros); ++i) {
        const auto b = TpcnBandeiraCartao(i);
        cbxBandeira->addItem(QString::fromStdString(BandeiraCartaoToDescricao(b)),
                             StrToIntDef(BandeiraCartaoToStr(b), 99));
    }
    // Qt selects the first item when an empty combo is filled, so the selection and the text are
    // cleared; otherwise the first brand could be confirmed without being chosen.
    cbxBandeira->setCurrentIndex(-1);
    cbxBandeira->setEditText(QString());
}

// Tag has to be read before it is set to -1 further down. With an authorisation the form is 290
// high and the buttons sit at 220; without it, 255 and 140.
void TfrmBandeira::FormShow() {
    const bool comAutorizacao = Tag != 0;
    Label2->setVisible(comAutorizacao);
    edNroAutorizacao->setVisible(comAutorizacao);
    const int altura = comAutorizacao ? kAlturaComAutorizacao : kAlturaSoBandeira;
    setFixedSize(400, altura);
    const int y = comAutorizacao ? 220 : 140;
    btConfirma->setGeometry(84, y, 110, 44);
    btCancela->setGeometry(206, y, 110, 44);
    Tag = -1;
    cbxBandeira->setFocus();
}

void TfrmBandeira::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Shows that come from the window system, such as a restore after minimising, are skipped. By
    // then Tag is -1, which is not 0, so a second FormShow would bring up the authorisation field
    // on a form asked for the brand alone, and would discard an answer.
    if (!e->spontaneous()) FormShow();
}

int TfrmBandeira::CodigoBandeira(const std::string& texto) const {
    // The whole text must match an item, capitals included, so a brand typed in another way counts
    // as not listed and gets 99.
    const int i = cbxBandeira->findText(QString::fromStdString(texto), Qt::MatchExactly);
    return i < 0 ? 99 : cbxBandeira->itemData(i).toInt();
}

void TfrmBandeira::btConfirmaClick() {
    const int codigo = CodigoBandeira(cbxBandeira->currentText().toStdString());
    // Visibility is asked relative to the form, so the check depends on what FormShow hid and not
    // on whether the window is on screen. Blanks alone count as empty.
    if (edNroAutorizacao->isVisibleTo(this) && edNroAutorizacao->text().trimmed().isEmpty()) {
        // The answer stands only when accepted: a window closed now returns no brand.
        MessageBox("Informe a Autorização de Operação!", "Atenção", DialogIcon::Information);
        edNroAutorizacao->setFocus();
        return;
    }
    Tag = codigo;
    accept();
}

void TfrmBandeira::btCancelaClick() {
    Tag = 0;
    reject();
}

// Enter walks forward from brand to authorisation, when shown, to "Confirma", where it confirms.
// Esc walks back through the tab order set in the constructor and cancels when it reaches the
// brand.
bool TfrmBandeira::FormKeyDown(QWidget* emFoco, int tecla) {
    const bool naBandeira = emFoco == cbxBandeira || (cbxBandeira->lineEdit() && emFoco == cbxBandeira->lineEdit());
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        if (naBandeira) {
            if (edNroAutorizacao->isVisibleTo(this))
                edNroAutorizacao->setFocus();
            else
                btConfirma->setFocus();
        } else if (emFoco == edNroAutorizacao) {
            btConfirma->setFocus();
        } else if (emFoco == btConfirma) {
            btConfirmaClick();
        } else if (emFoco == btCancela) {
            btCancelaClick();
        }
        // Enter is taken even when no known control has the focus, so that QDialog does not act on
        // it.
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        if (naBandeira)
            btCancelaClick();
        else
            focusPreviousChild();
        return true;
    }
    return false;
}

bool TfrmBandeira::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The Enter of the numeric keypad arrives with the keypad modifier, so it is let in as
        // well; combinations with Shift, Ctrl or Alt go on to the control.
        if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier)
            if (FormKeyDown(qobject_cast<QWidget*>(o), k->key())) return true;
    }
    return QDialog::eventFilter(o, e);
}

void TfrmBandeira::keyPressEvent(QKeyEvent* e) {
    // Esc and Enter outside the controls do not close the window by themselves.
    if (FormKeyDown(focusWidget(), e->key())) return;
    QDialog::keyPressEvent(e);
}

bool PerguntaBandeiraModoCartao(bool comAutorizacao, BandeiraCartaoPOS& resposta) {
    TfrmBandeira f;
    f.Tag = comAutorizacao ? 1 : 0;
    DialogScreen tela(f, "TfrmBandeira");
    GetDialogs().ExecuteModal(tela);
    // The form was closed without a button, so the operator is told; a deliberate cancel below
    // returns without a message. In both cases resposta is left as it was.
    if (f.Tag == -1) {
        MessageBox("Bandeira não definida.", "Atenção", DialogIcon::Information);
        return false;
    }
    // "Cancelar" (0) is no brand either: code "00" is none of the table's.
    if (f.Tag <= 0) return false;
    // The code takes two digits, 5 as "05" and 99 as "99", while the description keeps the text as
    // chosen or typed, also for a brand outside the list.
    resposta.codbandeira = FormatFloat("00", f.Tag);
    resposta.descbandeira = f.cbxBandeira->currentText().toStdString();
    resposta.autorizacao = comAutorizacao ? f.edNroAutorizacao->text().trimmed().toStdString() : std::string();
    return true;
}

}  // namespace vantre
