/*
 * Implements the drivers' wait windows with Qt. THostFormMsgECFQt builds a TfrmFormMsgECF and
 * hands it to a JanelaQt, through which the drivers show, paint and close it; in the other
 * direction, keys and requests to close reach them through the two callbacks given at creation.
 * The main window is looked up again at each use, so it may appear or vanish between calls.
 * g_atual follows the newest form. InstalaFormMsgECF registers the host that creates these
 * windows.
 */
#include "ecf/screens/DAZaECFFormMsgQt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cstdlib>

namespace vantre {

namespace {

// Empties itself when the form is deleted, so no code has to reset it.
QPointer<TfrmFormMsgECF> g_atual;

QMainWindow* JanelaPrincipal() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) return m;
    return nullptr;
}

// A negative value takes the palette's colour; otherwise it is 0xRRGGBB made opaque, so 0x204080
// becomes 0xFF204080.
QColor Cor(int64_t rgb, QPalette::ColorRole papel) {
    if (rgb < 0) return QApplication::palette().color(papel);
    return QColor::fromRgb(QRgb(uint32_t(rgb) | 0xFF000000u));
}

// The key as the drivers see it: Enter 13, Esc 27, letters and digits as their characters.
int CodigoTecla(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Space: return 32;
        // Qt numbers arrows and function keys from 0x01000000 up; they give 0, which keyPressEvent
        // drops.
        default: return e->key() < 0x100 ? e->key() : 0;
    }
}

class JanelaQt : public TDAZaECFJanelaMsg {
public:
    explicit JanelaQt(TfrmFormMsgECF* form) : form_(form) { g_atual = form; }
    ~JanelaQt() override {
        // The main window, as parent, may have deleted the form already; the QPointer is then
        // null.
        if (form_) {
            form_->hide();
            delete form_.data();
        }
    }

    // exec() blocks, so the work is left to a timer that fires inside its event loop. The return
    // of the work does not end exec(): the form has to be closed, as Fecha does.
    void ExecutaModal(const std::function<void()>& execucao) override {
        auto* timer = new QTimer(form_);
        timer->setSingleShot(true);
        timer->setInterval(3);
        QObject::connect(timer, &QTimer::timeout, form_, [timer, execucao] {
            timer->deleteLater();
            execucao();
        });
        timer->start();
        form_->exec();
    }
    void Mostra() override { form_->show(); }
    void Fecha() override {
        if (form_) form_->done(0);
    }
    bool Visivel() const override { return form_ && form_->isVisible(); }
    void Pinta(const std::string& texto) override {
        if (form_) form_->PintaTexto(QString::fromUtf8(texto.data(), qsizetype(texto.size())));
    }
    void Encolhe() override {
        if (form_) form_->resize(0, 0);
    }
    void TrazProgramaParaFrente() override {
        if (QMainWindow* m = JanelaPrincipal()) {
            m->raise();
            m->activateWindow();
        }
    }

private:
    QPointer<TfrmFormMsgECF> form_;
};

}  // namespace

TfrmFormMsgECF::TfrmFormMsgECF(const TDAZaECFAparenciaFormMsg& aparencia, std::function<void(int)> aoTeclar,
                               std::function<bool()> podeFechar)
    : QDialog(JanelaPrincipal()), fsAoTeclar(std::move(aoTeclar)), fsPodeFechar(std::move(podeFechar)) {
    setObjectName("frmFormMsgECF");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    fsCor = Cor(aparencia.Cor, QPalette::Highlight);
    fsCorFonte = Cor(aparencia.CorFonte, QPalette::HighlightedText);
    QFont f = font();
    if (!aparencia.Fonte.empty()) f.setFamily(QString::fromStdString(aparencia.Fonte));
    if (aparencia.TamanhoFonte > 0) f.setPointSize(aparencia.TamanhoFonte);
    f.setBold(aparencia.Negrito);
    setFont(f);
    resize(0, 0);
    CentraNaJanelaPrincipal();
}

void TfrmFormMsgECF::PintaTexto(const QString& texto) {
    raise();
    activateWindow();
    setFocus();
    fsTexto = texto;
    const QSize medido = QFontMetrics(font()).size(Qt::TextSingleLine, texto);
    const int largura = medido.width() + 20, altura = medido.height() + 10;
    // Differences of up to 4 pixels are left alone, so a changing countdown digit does not make
    // the window jump. A text of 200 by 15 asks for 220 by 25.
    if (std::abs(largura - width()) > 4 || std::abs(altura - height()) > 4) {
        resize(largura, altura);
        CentraNaJanelaPrincipal();
    }
    // Paints at once, even while the running work keeps the event loop waiting.
    repaint();
}

void TfrmFormMsgECF::CentraNaJanelaPrincipal() {
    QRect area;
    if (QMainWindow* m = JanelaPrincipal())
        area = m->frameGeometry();
    else if (QScreen* s = QApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}

void TfrmFormMsgECF::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(fsCorFonte);
    p.setBrush(fsCor);
    // The one-pixel pen draws past the rectangle's right and bottom edges; the adjustment keeps
    // the border visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(font());
    p.drawText(QRect(10, 5, width() - 10, height() - 5), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fsTexto);
}

// QDialog's own handler is not called, because there Esc would dismiss the form.
void TfrmFormMsgECF::keyPressEvent(QKeyEvent* e) {
    if (fsAoTeclar) {
        const int tecla = CodigoTecla(e);
        if (tecla) fsAoTeclar(tecla);
    }
    e->accept();  // every key stays in the wait form
}

void TfrmFormMsgECF::closeEvent(QCloseEvent* e) {
    if (fsPodeFechar && !fsPodeFechar())
        e->ignore();
    else
        e->accept();
}

// accept() and reject() also end here, so a refusal by fsPodeFechar keeps exec() running.
void TfrmFormMsgECF::done(int r) {
    if (fsPodeFechar && !fsPodeFechar()) return;
    QDialog::done(r);
}

bool THostFormMsgECFQt::ExibeJanelaPrincipal() { return qApp && JanelaPrincipal() != nullptr; }

std::unique_ptr<TDAZaECFJanelaMsg> THostFormMsgECFQt::CriaJanela(const TDAZaECFAparenciaFormMsg& aparencia,
                                                                 std::function<void(int)> aoTeclar,
                                                                 std::function<bool()> podeFechar) {
    return std::make_unique<JanelaQt>(new TfrmFormMsgECF(aparencia, std::move(aoTeclar), std::move(podeFechar)));
}

TfrmFormMsgECF* THostFormMsgECFQt::FormAtual() { return g_atual.data(); }

void InstalaFormMsgECF() {
    // Static, since the pointer handed over must stay valid after this call.
    static THostFormMsgECFQt host;
    DefineHostFormMsgECF(&host);
}

}  // namespace vantre
