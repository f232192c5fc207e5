/*
 * Builds the Qt windows in which an operator answers or follows a card payment: two questions and
 * three status windows. The questions end through done() with one of the kTEF codes, after storing
 * the answer in a public field, so a caller reads the result first and the field after it. The
 * status windows stay open between calls and are driven by repeated calls that change labels and
 * then run ProcessMessages, so they repaint while the caller is still busy. Child widgets belong
 * to their dialog, and the raw pointers kept to them are valid as long as it lives.
 */
#include "tef/screens/TelasDialogosTEF.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "base/Barcode.h"
#include "base/Dialogs.h"

namespace vantre {
namespace {

// Passes the byte count, so the text is read as UTF-8 over its whole length and not just up to a
// first NUL.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QPushButton* Botao(QWidget* pai, const char* nome, const char* texto) {
    auto* b = new QPushButton(QString::fromUtf8(texto), pai);
    b->setObjectName(QString::fromLatin1(nome));
    // Push buttons in a QDialog are auto-default, so without this Enter in the typed field would
    // press one of them on top of the returnPressed signal that already runs Confirma.
    b->setAutoDefault(false);
    return b;
}

// With `pontos` at 0 the label keeps the dialog's own font; a positive size also makes it bold.
QLabel* Rotulo(QWidget* pai, const char* nome, const std::string& texto, int pontos = 0) {
    auto* l = new QLabel(Q(texto), pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setWordWrap(true);
    if (pontos > 0) {
        QFont f = l->font();
        f.setPointSize(pontos);
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// The characters of a mask that stand for a typed character.
int PosicoesMascara(const std::string& mascara) {
    // For "@@@.@@@-@@" this gives 8: the dot and the dash are separators and are not counted.
    int n = 0;
    for (char c : mascara)
        if (c == '@' || c == '9' || c == '#') ++n;
    return n;
}

// The row of "Confirma", "Voltar" (shown when the manager can go back) and "Cancelar" under `v`.
struct Botoes {
    QPushButton *Confirma, *Voltar, *Cancela;
};
// The buttons are children of `d`, so the returned struct only lends pointers. "Voltar" is created
// even when it is not offered, which keeps the caller's btVoltar from being null.
Botoes LinhaBotoes(QDialog* d, QVBoxLayout* v, bool permiteVoltar) {
    auto* h = new QHBoxLayout;
    Botoes b{Botao(d, "btConfirma", "Confirma"), Botao(d, "btVoltar", "Voltar"), Botao(d, "btCancela", "Cancelar")};
    // An explicit hide survives the later show() of the dialog, which reveals just the children
    // that were not hidden by hand.
    b.Voltar->setVisible(permiteVoltar);
    h->addStretch();
    for (QPushButton* x : {b.Confirma, b.Voltar, b.Cancela}) h->addWidget(x);
    v->addLayout(h);
    return b;
}

}  // namespace

// --- menu ---

TfrmMenuTEF::TfrmMenuTEF(const std::string& titulo, const std::vector<std::string>& opcoes, int itemInicial,
                         bool permiteVoltar, const std::vector<std::string>& memo) {
    setObjectName("TfrmMenuTEF");
    setWindowTitle(QString::fromUtf8("TEF"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* v = new QVBoxLayout(this);
    lTitulo = Rotulo(this, "lTitulo", titulo.empty() ? std::string("Selecione uma opção") : titulo, 12);
    v->addWidget(lTitulo);
    // mMemo stays null when there are no lines, so whoever reads it has to test it first.
    if (!memo.empty()) {
        mMemo = new QPlainTextEdit(this);
        mMemo->setObjectName("mMemo");
        mMemo->setReadOnly(true);
        std::string texto;
        for (const auto& l : memo) texto += l + "\n";
        mMemo->setPlainText(Q(texto));
        mMemo->setMaximumHeight(120);
        v->addWidget(mMemo);
    }
    lbOpcoes = new QListWidget(this);
    lbOpcoes->setObjectName("lbOpcoes");
    QFont f = lbOpcoes->font();
    f.setPointSize(12);
    lbOpcoes->setFont(f);
    for (const auto& o : opcoes) lbOpcoes->addItem(Q(o));
    // A starting row outside the list falls back to the first one: with three options, 3 or -1
    // selects row 0. With no options nothing is selected, and Confirma then refuses to close.
    if (!opcoes.empty()) lbOpcoes->setCurrentRow(itemInicial >= 0 && itemInicial < int(opcoes.size()) ? itemInicial : 0);
    v->addWidget(lbOpcoes);
    const Botoes b = LinhaBotoes(this, v, permiteVoltar);
    btConfirma = b.Confirma, btVoltar = b.Voltar, btCancela = b.Cancela;
    connect(btConfirma, &QPushButton::clicked, this, [this] { Confirma(); });
    connect(btVoltar, &QPushButton::clicked, this, [this] { Volta(); });
    connect(btCancela, &QPushButton::clicked, this, [this] { Cancela(); });
    // Enter or a double click on an option takes the same path as the button, so there is one
    // place that stores the choice.
    connect(lbOpcoes, &QListWidget::itemActivated, this, [this] { Confirma(); });
    resize(460, 360);
    lbOpcoes->setFocus();
}

void TfrmMenuTEF::Confirma() {
    const int linha = lbOpcoes->currentRow();
    if (linha < 0) return;  // nothing chosen: the menu stays
    // Stored before done(), because done() ends the modal run and the caller may read the row
    // straight after.
    ItemSelecionado = linha;
    done(kTEFConfirmado);
}

// --- typed field ---

TfrmCampoTEF::TfrmCampoTEF(const TDefinicaoCampoTEF& definicao) : FDefinicao(definicao) {
    setObjectName("TfrmCampoTEF");
    setWindowTitle(QString::fromUtf8("TEF"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* v = new QVBoxLayout(this);
    lTitulo = Rotulo(this, "lTitulo", definicao.Titulo.empty() ? std::string("Informe o valor") : definicao.Titulo, 12);
    v->addWidget(lTitulo);
    edResposta = new QLineEdit(this);
    edResposta->setObjectName("edResposta");
    QFont f = edResposta->font();
    f.setPointSize(14);
    edResposta->setFont(f);
    int maximo = definicao.TamanhoMaximo;
    // Without a stated maximum the mask supplies one; if it has no typed positions either, the
    // result is 0 and the field keeps Qt's default limit.
    if (maximo <= 0) maximo = PosicoesMascara(definicao.Mascara);
    if (!definicao.Mascara.empty()) {
        // The mask's separators are the operator's help; the answer counts what is typed.
        const int posicoes = PosicoesMascara(definicao.Mascara);
        // Makes room for separators the operator may type along. With "@@@.@@@-@@" and a maximum
        // of 8, the limit becomes 8 + 10 - 8 = 10, so "123.456-78" fits whole.
        if (posicoes > 0 && maximo > 0) maximo += int(definicao.Mascara.size()) - posicoes;
        edResposta->setPlaceholderText(Q(definicao.Mascara));
    }
    if (maximo > 0) edResposta->setMaxLength(maximo);
    if (definicao.Oculto) edResposta->setEchoMode(QLineEdit::Password);
    // An amount takes precedence over digits-only. Its pattern accepts "1.234,56" and "12," but
    // not a second comma or a third decimal. The digits-only validator is left out when there is a
    // mask, because it would block the separators the mask shows.
    if (definicao.Valor)
        edResposta->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*(,[0-9]{0,2})?"), edResposta));
    else if (definicao.SomenteDigitos && definicao.Mascara.empty())
        edResposta->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edResposta));
    // Set after the maximum length, so an initial value that is too long is cut to the limit.
    edResposta->setText(Q(definicao.ValorInicial));
    edResposta->setReadOnly(definicao.SomenteLeitura);
    v->addWidget(edResposta);
    lAviso = Rotulo(this, "lAviso", "");
    QPalette p = lAviso->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    lAviso->setPalette(p);
    // Hidden until Confirma has a refusal to show.
    lAviso->setVisible(false);
    v->addWidget(lAviso);
    const Botoes b = LinhaBotoes(this, v, definicao.PermiteVoltar);
    btConfirma = b.Confirma, btVoltar = b.Voltar, btCancela = b.Cancela;
    connect(btConfirma, &QPushButton::clicked, this, [this] { Confirma(); });
    connect(btVoltar, &QPushButton::clicked, this, [this] { Volta(); });
    connect(btCancela, &QPushButton::clicked, this, [this] { Cancela(); });
    connect(edResposta, &QLineEdit::returnPressed, this, [this] { Confirma(); });
    resize(460, 170);
    edResposta->setFocus();
}

// Runs the checks in order and stops at the first refusal: empty answer, minimum length, then
// Validacao. Neither closing path nor Resposta is touched on a refusal, so the operator can
// correct the text and confirm again.
bool TfrmCampoTEF::Confirma() {
    std::string resposta = edResposta->text().toStdString();
    std::string aviso;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "São" is 4 bytes but counts
    // as 3.
    size_t tamanho = 0;  // characters, not bytes
    for (unsigned char c : resposta)
        if ((c & 0xC0) != 0x80) ++tamanho;
    if (resposta.empty() && !FDefinicao.AceitaVazio) {
        // The minimum length does not apply to an empty answer: when AceitaVazio allows it, it
        // goes on to Validacao, if one is set.
        aviso = "Informe um valor.";
    } else if (!resposta.empty() && FDefinicao.TamanhoMinimo > 0 && int(tamanho) < FDefinicao.TamanhoMinimo) {
        aviso = !FDefinicao.MsgDadoMenor.empty()
                    ? FDefinicao.MsgDadoMenor
                    : "Informe ao menos " + std::to_string(FDefinicao.TamanhoMinimo) + " caracteres.";
    } else if (Validacao) {
        // Gets the local copy by reference, so a rewrite ends up in Resposta but does not change
        // the text in the field.
        aviso = Validacao(resposta);
    }
    if (!aviso.empty()) {
        lAviso->setText(Q(aviso));
        lAviso->setVisible(true);
        // With the whole text selected, the next key typed replaces the refused answer.
        edResposta->selectAll();
        edResposta->setFocus();
        return false;
    }
    Resposta = resposta;
    done(kTEFConfirmado);
    return true;
}

// --- messages ---

TfrmMensagemTEF::TfrmMensagemTEF() {
    setObjectName("TfrmMensagemTEF");
    setWindowTitle(QString::fromUtf8("TEF"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* v = new QVBoxLayout(this);
    lMensagemOperador = Rotulo(this, "lMensagemOperador", "", 13);
    lMensagemCliente = Rotulo(this, "lMensagemCliente", "", 11);
    lMensagemOperador->setAlignment(Qt::AlignCenter);
    lMensagemCliente->setAlignment(Qt::AlignCenter);
    v->addWidget(lMensagemOperador);
    v->addWidget(lMensagemCliente);
    btOK = Botao(this, "btOK", "OK");
    btOK->setVisible(false);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(btOK);
    h->addStretch();
    v->addLayout(h);
    resize(460, 160);
}

// The label texts are the state and visibility follows from them. A call with both flags false
// changes no text and just recomputes what is shown, which MostraPorTempo relies on.
void TfrmMensagemTEF::Mostra(const std::string& mensagem, bool operador, bool cliente) {
    if (operador) lMensagemOperador->setText(Q(mensagem));
    if (cliente) lMensagemCliente->setText(Q(mensagem));
    lMensagemOperador->setVisible(!lMensagemOperador->text().isEmpty());
    lMensagemCliente->setVisible(!lMensagemCliente->text().isEmpty());
    // isVisible() is false for a child of a hidden window, so on the first message it is the texts
    // that decide whether to open it.
    const bool algum = lMensagemOperador->isVisible() || lMensagemCliente->isVisible() ||
                       !lMensagemOperador->text().isEmpty() || !lMensagemCliente->text().isEmpty();
    if (algum) {
        show();
    } else {
        hide();
    }
    ProcessMessages();
}

// Blocks the caller in a local event loop while the rest of the screen keeps running, then puts
// both texts back. With "AGUARDE" standing for the customer, a timed operator message appears
// beside it, and afterwards "AGUARDE" stands alone again.
void TfrmMensagemTEF::MostraPorTempo(const std::string& mensagem, bool operador, bool cliente, int ms) {
    // Both texts must be read before Mostra overwrites them.
    const QString antesOperador = lMensagemOperador->text(), antesCliente = lMensagemCliente->text();
    Mostra(mensagem, operador, cliente);
    btOK->setVisible(true);
    QEventLoop espera;
    QTimer fim;
    fim.setSingleShot(true);
    QObject::connect(&fim, &QTimer::timeout, &espera, &QEventLoop::quit);
    const auto conexao = QObject::connect(btOK, &QPushButton::clicked, &espera, &QEventLoop::quit);
    // The scaled time is cut to whole milliseconds: 300 at a scale of 0.01 waits 3 ms.
    fim.start(int(ms * EscalaTempo));
    btOK->setFocus();
    espera.exec();
    QObject::disconnect(conexao);
    btOK->setVisible(false);
    lMensagemOperador->setText(antesOperador);
    lMensagemCliente->setText(antesCliente);
    // Recomputes visibility from the restored texts, which hides the window if there was no
    // earlier message.
    Mostra("", false, false);
}

// --- PIN-pad wait ---

TfrmAguardaPinPadTEF::TfrmAguardaPinPadTEF() {
    setObjectName("TfrmAguardaPinPadTEF");
    setWindowTitle(QString::fromUtf8("PIN-pad"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* v = new QVBoxLayout(this);
    lOperacao = Rotulo(this, "lOperacao", "", 13);
    lOperacao->setAlignment(Qt::AlignCenter);
    lMensagem = Rotulo(this, "lMensagem", "", 11);
    lMensagem->setAlignment(Qt::AlignCenter);
    v->addWidget(lOperacao);
    v->addWidget(lMensagem);
    btCancela = Botao(this, "btCancela", "Cancelar");
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(btCancela);
    h->addStretch();
    v->addLayout(h);
    // The click just leaves a mark; the round of Aguarda that sees it closes the window and
    // reports it.
    connect(btCancela, &QPushButton::clicked, this, [this] { Cancelado = true; });
    FFim = new QTimer(this);
    FFim->setSingleShot(true);
    connect(FFim, &QTimer::timeout, this, [this] { Fim(); });
    resize(460, 170);
}

// Meant to be called over and over while the PIN-pad works. Each call pushes the closing timer
// ahead, and a click delivered by ProcessMessages is answered in the same round.
bool TfrmAguardaPinPadTEF::Aguarda(const std::string& operacao) {
    lOperacao->setText(Q(operacao));
    if (!isVisible()) {
        // Cleared when a wait opens and not on each round, so a click that arrives between two
        // rounds is still seen by the next.
        Cancelado = false;
        show();
        btCancela->setFocus();
    }
    // Starting a running timer restarts it, so Fim comes by itself once a full second passes
    // without another round.
    FFim->start(kFimSemChamadaMs);
    ProcessMessages();
    if (!Cancelado) return false;
    // Fim resets Cancelado, so the true returned here is the one report of the cancel that the
    // caller gets.
    Fim();
    return true;
}

// Does no harm when the wait is already over; it leaves no message or cancel mark behind for the
// next one.
void TfrmAguardaPinPadTEF::Fim() {
    FFim->stop();
    lMensagem->clear();
    Cancelado = false;
    hide();
}

// --- QR code ---

TfrmQRCodeTEF::TfrmQRCodeTEF() {
    setObjectName("TfrmQRCodeTEF");
    setWindowTitle(QString::fromUtf8("PIX"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* v = new QVBoxLayout(this);
    lTitulo = Rotulo(this, "lTitulo", "Leia o QR Code para pagar", 13);
    lTitulo->setAlignment(Qt::AlignCenter);
    imgQRCode = new QLabel(this);
    imgQRCode->setObjectName("imgQRCode");
    imgQRCode->setAlignment(Qt::AlignCenter);
    imgQRCode->setMinimumSize(260, 260);
    lDados = Rotulo(this, "lDados", "");
    lDados->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(lTitulo);
    v->addWidget(imgQRCode, 1);
    v->addWidget(lDados);
    resize(380, 440);
}

void TfrmQRCodeTEF::Mostra(const std::string& dados) {
    if (dados.empty()) {
        imgQRCode->clear();
        lDados->clear();
        hide();
        ProcessMessages();
        return;
    }
    lDados->setText(Q(dados));
    // The text is set before encoding, so it remains on screen if the encoder throws.
    try {
        const TQRMatrix m = EncodeQRCode(dados, 2);
        QImage img(m.Size, m.Size, QImage::Format_RGB32);
        img.fill(Qt::white);
        for (int y = 0; y < m.Size; ++y)
            for (int x = 0; x < m.Size; ++x)
                if (m.Dark(x, y)) img.setPixel(x, y, qRgb(0, 0, 0));
        // Integer division comes first, making the side a whole multiple of the matrix: for 29
        // modules, 256 / 29 = 8 and the side is 232. Every module then has the same width, and the
        // fast transformation keeps its edges sharp.
        const int lado = 256 / m.Size * m.Size;
        imgQRCode->setPixmap(QPixmap::fromImage(img.scaled(lado, lado, Qt::KeepAspectRatio, Qt::FastTransformation)));
    } catch (const EBarcodeError&) {
        // Removes the image of an earlier payment, which would otherwise stand above the new text.
        imgQRCode->clear();
    }
    show();
    ProcessMessages();
}

}  // namespace vantre
