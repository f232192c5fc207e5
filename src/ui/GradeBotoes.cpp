/*
 * Shows a list of items one page at a time on a fixed set of buttons. The buttons belong to
 * positions and not to items: primeiro_ is the item at position 0, and adding a position to it
 * gives the item touched. Changes to the items, the current one or the page end in Mostra, which
 * redraws every button from that state.
 */
#include "ui/GradeBotoes.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QImageReader>
#include <QToolButton>
#include <algorithm>

namespace vantre {

QPixmap FiguraArquivo(const QString& arquivo, int lado) {
    if (arquivo.isEmpty()) return {};
    const QFileInfo info(arquivo);
    if (!info.isFile() || !info.isReadable()) return {};
    QImageReader leitor(arquivo);
    const QImage imagem = leitor.read();
    if (imagem.isNull()) return {};
    // Small pictures are not enlarged; a 128 x 32 one shrinks to 64 x 16.
    if (imagem.width() <= lado && imagem.height() <= lado) return QPixmap::fromImage(imagem);
    return QPixmap::fromImage(imagem.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

TGradeBotoes::TGradeBotoes(int linhas, int colunas, bool texto_ao_lado, QWidget* parent)
    : QWidget(parent), linhas_(linhas), colunas_(colunas), ao_lado_(texto_ao_lado) {
    setFocusPolicy(Qt::NoFocus);
    new QGridLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    Monta();
}

void TGradeBotoes::SetLayout(int linhas, int colunas) {
    if (linhas == linhas_ && colunas == colunas_) return;
    linhas_ = linhas;
    colunas_ = colunas;
    Monta();
}

void TGradeBotoes::Monta() {
    auto* grade = static_cast<QGridLayout*>(layout());
    // Deleting a button also takes it out of the layout, so the grid is empty before it is filled
    // again.
    for (QToolButton* b : botoes_) delete b;
    botoes_.clear();
    for (int i = 0; i < linhas_ * colunas_; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName("btItem");
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(ao_lado_ ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
        QSizePolicy politica(QSizePolicy::Expanding, QSizePolicy::Expanding);
        politica.setRetainSizeWhenHidden(true);  // a short page keeps the buttons' size
        b->setSizePolicy(politica);
        b->setProperty("posicao", i);
        b->installEventFilter(this);
        // primeiro_ is read at the time of the click, so changing page needs no new connections.
        connect(b, &QToolButton::clicked, this, [this, i] { Toca(primeiro_ + i); });
        grade->addWidget(b, i / colunas_, i % colunas_);
        botoes_.push_back(b);
    }
    Mostra();
}

void TGradeBotoes::SetItems(std::vector<Item> itens) {
    itens_ = std::move(itens);
    atual_ = itens_.empty() ? -1 : 0;
    primeiro_ = 0;
    Mostra();
}

// The index is clamped, so Move stops at either end. The page changes only when the item lies
// outside it: with 12 buttons, item 17 gives 17 / 12 * 12 = 12 as the first shown.
void TGradeBotoes::SetCurrent(int indice) {
    if (itens_.empty()) return;
    atual_ = std::clamp(indice, 0, Count() - 1);
    const int pagina = linhas_ * colunas_;
    if (atual_ < primeiro_ || atual_ >= primeiro_ + pagina) primeiro_ = atual_ / pagina * pagina;
    Mostra();
}

void TGradeBotoes::Move(int passos) { SetCurrent(atual_ + passos); }

void TGradeBotoes::SetMarcado(int indice, bool marcado) {
    if (indice < 0 || indice >= Count()) return;
    itens_[size_t(indice)].marcado = marcado;
    Mostra();
}

QToolButton* TGradeBotoes::Botao(int indice) const {
    const int i = indice - primeiro_;
    return i >= 0 && i < int(botoes_.size()) && indice < Count() ? botoes_[size_t(i)] : nullptr;
}

// The item becomes current before the signal, so a handler that asks Current() gets the one
// touched.
void TGradeBotoes::Toca(int indice) {
    if (indice < 0 || indice >= Count()) return;
    SetCurrent(indice);
    Q_EMIT Tocado(indice);
}

void TGradeBotoes::TocaDuasVezes(int indice) {
    if (indice < 0 || indice >= Count()) return;
    SetCurrent(indice);
    Q_EMIT TocadoDuasVezes(indice);
}

bool TGradeBotoes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        TocaDuasVezes(primeiro_ + watched->property("posicao").toInt());
        // Consuming the event keeps the button from taking it as another press, so a double touch
        // gives one Tocado and then TocadoDuasVezes.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TGradeBotoes::Mostra() {
    for (size_t i = 0; i < botoes_.size(); ++i) {
        QToolButton* b = botoes_[i];
        const int indice = primeiro_ + int(i);
        if (indice >= Count()) {
            b->setVisible(false);
            continue;
        }
        const Item& item = itens_[size_t(indice)];
        b->setVisible(true);
        b->setText(item.texto);
        b->setCheckable(true);
        // A click toggles a checkable button by itself; Toca leads back here and restores the
        // item's own mark, which only SetMarcado or SetItems changes.
        b->setChecked(item.marcado);
        QFont f = b->font();
        f.setBold(indice == atual_);
        b->setFont(f);
        // The picture when its file exists and loads: as wide as high, at most 64 pixels.
        const QPixmap imagem = FiguraArquivo(item.imagem);
        b->setIcon(imagem.isNull() ? QIcon() : QIcon(imagem));
        b->setIconSize(imagem.isNull() ? QSize(1, 1) : QSize(64, 64));
    }
}

}  // namespace vantre
