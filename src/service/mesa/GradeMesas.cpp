/*
 * Lays out and paints a grid of fixed-size panels, one per map row, and turns mouse presses into
 * panel indices. SetLinhas converts the rows into texts and a picture ready to paint, then
 * AjustaGrade derives the column count and the scroll range from the viewport. RetanguloPainel and
 * PainelEm convert between index and position with those two values, so painting, selection and
 * hit testing agree as long as AjustaGrade runs after each change of panels or size. The state
 * pictures are drawn once per state and size and then taken from a cache.
 */
#include "service/mesa/GradeMesas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <map>

#include "base/Format.h"
#include "ui/GridStyles.h"

namespace vantre {

namespace {

// A table state and its tab counterpart share one colour, so shape alone tells the two kinds
// apart. Gray is the answer for a value none of the cases names.
QColor CorImagem(TImagemMapa imagem) {
    switch (imagem) {
        case TImagemMapa::imOcupada:
        case TImagemMapa::imComandaOcupada: return QColor(0xC6, 0x28, 0x28);
        case TImagemMapa::imFechada:
        case TImagemMapa::imComandaFechada: return QColor(0xEF, 0x8F, 0x00);
        case TImagemMapa::imReserva: return QColor(0x15, 0x65, 0xC0);
        case TImagemMapa::imLimpeza:
        case TImagemMapa::imComandaLimpeza: return QColor(0x75, 0x55, 0x8D);
        case TImagemMapa::imLivre: return QColor(0x2E, 0x7D, 0x32);
    }
    return Qt::gray;
}

bool Comanda(TImagemMapa imagem) {
    return imagem == TImagemMapa::imComandaOcupada || imagem == TImagemMapa::imComandaFechada ||
           imagem == TImagemMapa::imComandaLimpeza;
}

// A table seen from above with its four chairs, or a tab card with its lines, in the state's colour;
// a reservation carries a clock, a table or tab waiting to be cleaned a broom's stroke.
QPixmap DesenhaImagem(TImagemMapa imagem, int lado) {
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor cor = CorImagem(imagem);
    // The drawing is laid out on a 16 by 16 unit grid and scaled by u, so it keeps its proportions
    // at any size: for lado 48, u is 3 and the table top spans 9.6 * 3 = 28.8 pixels.
    const double u = lado / 16.0;
    if (Comanda(imagem)) {
        g.setPen(QPen(cor.darker(140), u * 0.6));
        g.setBrush(QColor(0xFF, 0xFB, 0xE6));
        g.drawRoundedRect(QRectF(u * 3, u * 1, u * 10, u * 14), u, u);
        g.setBrush(cor);
        g.drawRoundedRect(QRectF(u * 3, u * 1, u * 10, u * 3.5), u, u);
        g.setPen(QPen(cor, u * 0.7));
        for (int i = 0; i < 4; ++i) g.drawLine(QPointF(u * 4.5, u * (6.5 + 2 * i)), QPointF(u * 11.5, u * (6.5 + 2 * i)));
    } else {
        g.setPen(QPen(cor.darker(150), u * 0.5));
        g.setBrush(cor.lighter(125));
        for (const QRectF& cadeira : {QRectF(u * 6, u * 0.5, u * 4, u * 2.5), QRectF(u * 6, u * 13, u * 4, u * 2.5),
                                      QRectF(u * 0.5, u * 6, u * 2.5, u * 4), QRectF(u * 13, u * 6, u * 2.5, u * 4)})
            g.drawRoundedRect(cadeira, u * 0.8, u * 0.8);
        g.setBrush(cor);
        g.drawRoundedRect(QRectF(u * 3.2, u * 3.2, u * 9.6, u * 9.6), u * 1.5, u * 1.5);
    }
    g.setPen(QPen(Qt::white, u * 0.9, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    // The mark is centred on a table but moved two units down on a tab, clear of the coloured
    // strip that ends at unit 4.5. For lado 48 the centre is (24, 24) or (24, 30).
    const QPointF c(lado / 2.0, lado / 2.0 + (Comanda(imagem) ? u * 2 : 0));
    switch (imagem) {
        case TImagemMapa::imReserva:
            g.drawEllipse(c, u * 3, u * 3);
            g.drawLine(c, c + QPointF(0, -u * 2));
            g.drawLine(c, c + QPointF(u * 1.5, 0));
            break;
        case TImagemMapa::imLimpeza:
        case TImagemMapa::imComandaLimpeza:
            g.drawLine(c + QPointF(-u * 2.5, u * 2.5), c + QPointF(u * 2.5, -u * 2.5));
            g.drawLine(c + QPointF(-u * 2.5, u * 0.5), c + QPointF(-u * 0.5, u * 2.5));
            break;
        case TImagemMapa::imFechada:
        case TImagemMapa::imComandaFechada:
            g.drawLine(c + QPointF(-u * 2.5, 0), c + QPointF(-u * 0.5, u * 2));
            g.drawLine(c + QPointF(-u * 0.5, u * 2), c + QPointF(u * 2.5, -u * 2));
            break;
        default:
            break;
    }
    return p;
}

}  // namespace

QPixmap ImagemPainel(TImagemMapa imagem, int lado) {
    static std::map<std::pair<int, int>, QPixmap> cache;
    // operator[] inserts a null pixmap for a new pair of state and size, and that null is what
    // triggers the drawing below. Painting therefore pays for each picture once, not once per
    // panel and repaint.
    QPixmap& p = cache[{int(imagem), lado}];
    if (p.isNull()) p = DesenhaImagem(imagem, lado);
    return p;
}

TGradeMesas::TGradeMesas(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click on a panel leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    // One step of the scroll bar moves exactly one row of panels.
    verticalScrollBar()->setSingleStep(kAlturaPainel);
}

void TGradeMesas::SetLinhas(const std::vector<LinhaMapa>& linhas) {
    paineis_.clear();
    paineis_.reserve(linhas.size());
    for (const LinhaMapa& l : linhas) {
        Painel p;
        p.titulo = l.nro_nome_mesa;
        // Status 19 is a reservation without a live sale; with any other status the time stays
        // empty and paintEvent leaves its line out.
        p.reserva = l.status == 19 ? l.hora_reserva : std::string();
        p.total = FormatFloat("#,##0.00", l.valor_venda);
        p.imagem = ImagemMapa(l.tipo_venda, l.status);
        paineis_.push_back(std::move(p));
    }
    // The selection is an index, not an identity: it survives a refresh while it still fits and
    // may then point at another row. With index 7 selected and 5 new rows it becomes -1.
    if (atual_ >= int(paineis_.size())) atual_ = -1;
    // Has to follow the filling of paineis_, whose size decides the number of rows and the scroll
    // range.
    AjustaGrade();
    viewport()->update();
}

void TGradeMesas::SetAtual(int indice) {
    // Any index outside the panels, not just -1, clears the selection.
    atual_ = indice >= 0 && indice < int(paineis_.size()) ? indice : -1;
    if (atual_ >= 0) {
        const QRect r = RetanguloPainel(atual_);
        // Scrolls only when the panel is partly or wholly out of view, and then brings its row to
        // the top. Panel 10 in 4 columns is in row 2, so the value asked for is 224; the scroll
        // bar limits it to its range.
        if (r.top() < 0 || r.bottom() > viewport()->height())
            verticalScrollBar()->setValue((atual_ / colunas_) * kAlturaPainel);
    }
    viewport()->update();
}

void TGradeMesas::AjustaGrade() {
    // At least one column, even in a very narrow viewport, because RetanguloPainel and SetAtual
    // divide by this value.
    colunas_ = std::max(1, viewport()->width() / kLarguraPainel);
    linhas_visiveis_ = std::max(1, viewport()->height() / kAlturaPainel);
    // Division rounded up: 9 panels in 4 columns need (9 + 3) / 4 = 3 rows.
    const int necessarias = paineis_.empty() ? 1 : (int(paineis_.size()) + colunas_ - 1) / colunas_;
    const bool rolagem = necessarias > linhas_visiveis_;
    setVerticalScrollBarPolicy(rolagem ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The range is in pixels and ends where the last row touches the bottom edge: 5 rows in a
    // viewport 400 high give 5 * 112 - 400 = 160.
    verticalScrollBar()->setRange(0, rolagem ? necessarias * kAlturaPainel - viewport()->height() : 0);
    verticalScrollBar()->setPageStep(viewport()->height());
}

QRect TGradeMesas::RetanguloPainel(int indice) const {
    // Panels fill row by row. Index 9 in 4 columns is row 2, column 1; scrolled by 112 it starts
    // at x 128, y 224 - 112 = 112.
    const int linha = indice / colunas_, coluna = indice % colunas_;
    return QRect(coluna * kLarguraPainel, linha * kAlturaPainel - verticalScrollBar()->value(), kLarguraPainel,
                 kAlturaPainel);
}

int TGradeMesas::PainelEm(const QPoint& ponto) const {
    // The strip right of the last column must be refused here: with 4 columns, x 530 would count
    // as column 4 and hit the first panel of the next row.
    if (ponto.x() < 0 || ponto.x() >= colunas_ * kLarguraPainel || ponto.y() < 0) return -1;
    const int y = ponto.y() + verticalScrollBar()->value();
    const int indice = (y / kAlturaPainel) * colunas_ + ponto.x() / kLarguraPainel;
    return indice < int(paineis_.size()) ? indice : -1;
}

void TGradeMesas::paintEvent(QPaintEvent*) {
    QPainter g(viewport());
    g.setRenderHint(QPainter::Antialiasing);
    const QFont negrito = TahomaFont(12, true), normal = TahomaFont(11), total = TahomaFont(13, true);
    const QColor verde(0x00, 0x80, 0x00), marinho(0x00, 0x00, 0x80), selecao(0xCC, 0xFF, 0xCC);
    for (int i = 0; i < int(paineis_.size()); ++i) {
        const QRect r = RetanguloPainel(i);
        // Panels scrolled out of view are skipped, so the cost of drawing follows what is visible.
        if (r.bottom() < 0 || r.top() > viewport()->height()) continue;
        const Painel& p = paineis_[size_t(i)];
        // The box is 122 by 106. From its top, the title takes 2 to 20, the reservation time 18 to
        // 32, the picture 33 to 81 and the total 83 to 103; a change of one height has to respect
        // the others.
        const QRect caixa = r.adjusted(3, 3, -3, -3);
        g.setPen(QPen(i == atual_ ? verde : QColor(0xC8, 0xC8, 0xC8), i == atual_ ? 2 : 1));
        g.setBrush(i == atual_ ? selecao : QColor(Qt::white));
        g.drawRoundedRect(caixa, 6, 6);
        g.setFont(negrito);
        g.setPen(verde);
        const QRect topo(caixa.left() + 4, caixa.top() + 2, caixa.width() - 8, 18);
        g.drawText(topo, Qt::AlignCenter,
                   g.fontMetrics().elidedText(QString::fromStdString(p.titulo), Qt::ElideRight, topo.width()));
        if (!p.reserva.empty()) {
            g.setFont(normal);
            g.drawText(QRect(caixa.left(), caixa.top() + 18, caixa.width(), 14), Qt::AlignCenter,
                       QString::fromStdString(p.reserva));
        }
        const int lado = 48;
        g.drawPixmap(caixa.center().x() - lado / 2, caixa.top() + 33, ImagemPainel(p.imagem, lado));
        g.setFont(total);
        g.setPen(marinho);
        g.drawText(QRect(caixa.left(), caixa.bottom() - 22, caixa.width(), 20), Qt::AlignCenter,
                   QString::fromStdString(p.total));
    }
}

void TGradeMesas::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new width can change the column count and with it the position of every panel.
    AjustaGrade();
}

void TGradeMesas::mousePressEvent(QMouseEvent* event) {
    const int i = PainelEm(event->position().toPoint());
    if (i >= 0 && event->button() == Qt::LeftButton) {
        // Selects before emitting, so a slot that reads Atual() already sees the clicked panel.
        SetAtual(i);
        Q_EMIT Clicado(i);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TGradeMesas::mouseDoubleClickEvent(QMouseEvent* event) {
    const int i = PainelEm(event->position().toPoint());
    // Qt delivers the first press of a double click as an ordinary press, so Clicado has already
    // selected the panel when this signal goes out.
    if (i >= 0 && event->button() == Qt::LeftButton) Q_EMIT DuploClique(i);
}

// Panel positions are computed from the scroll value at paint time, so a full repaint is all that
// scrolling needs.
void TGradeMesas::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace vantre
