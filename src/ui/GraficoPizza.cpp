/*
 * Shows positive labelled values as a pie, on one page of a stacked layout whose other page is a
 * plain text. DefineValores rebuilds the series, picks the page and sets the flag that Imagem
 * tests. The mask and the percentage mode are read during that rebuild, so set them before it.
 * Imagem paints the live chart off screen and returns it as PNG bytes.
 */
#include "ui/GraficoPizza.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedLayout>

#include "base/Format.h"

namespace vantre {

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
}  // namespace

TGraficoPizza::TGraficoPizza(QWidget* parent) : QWidget(parent) {
    pilha_ = new QStackedLayout(this);
    pilha_->setContentsMargins(0, 0, 0, 0);
    auto* grafico = new QChart;
    grafico->legend()->hide();
    grafico->setAnimationOptions(QChart::NoAnimation);
    serie_ = new QPieSeries(grafico);
    grafico->addSeries(serie_);
    vista_ = new QChartView(grafico, this);
    vista_->setObjectName("vistaGrafico");
    vista_->setRenderHint(QPainter::Antialiasing);
    vazio_ = new QLabel(QStringLiteral("<Sem dados para exibir>"), this);
    vazio_->setObjectName("lblSemDados");
    vazio_->setAlignment(Qt::AlignCenter);
    pilha_->addWidget(vazio_);
    pilha_->addWidget(vista_);
    pilha_->setCurrentWidget(vazio_);
}

void TGraficoPizza::DefineValores(const std::vector<std::pair<std::string, double>>& valores) {
    serie_->clear();
    double total = 0;
    // The sum leaves out what the loop below skips, so the shares add up to 100 before rounding.
    // Values 1, 3 and -2 give a total of 4, two slices of 25% and 75%, and nothing for the -2.
    for (const auto& v : valores)
        if (v.second > 0) total += v.second;
    for (const auto& [rotulo, valor] : valores) {
        // Written as a negation so that NaN is skipped too. Past this point total is above 0,
        // which the division needs.
        if (!(valor > 0)) continue;
        const std::string texto = porcentagem_ ? FormatFloat("0.##", valor * 100 / total) + "%" : FormatFloat(mascara_, valor);
        auto* fatia = serie_->append(Q(texto + " - " + rotulo), valor);
        fatia->setLabelVisible(true);
    }
    temDados_ = serie_->count() > 0;
    // The cast gives both branches the common type QWidget*.
    pilha_->setCurrentWidget(temDados_ ? static_cast<QWidget*>(vista_) : vazio_);
}

void TGraficoPizza::DefineTextoVazio(const std::string& texto) { vazio_->setText(Q(texto)); }

void TGraficoPizza::DefineTitulo(const std::string& titulo) { vista_->chart()->setTitle(Q(titulo)); }

void TGraficoPizza::DefineLegendaVisivel(bool visivel) {
    auto* legenda = vista_->chart()->legend();
    legenda->setVisible(visivel);
    legenda->setAlignment(Qt::AlignRight);
}

bool TGraficoPizza::LegendaVisivel() const { return vista_->chart()->legend()->isVisible(); }

std::string TGraficoPizza::Imagem(int largura, int altura) const {
    if (!temDados_) return {};
    QImage imagem(largura, altura, QImage::Format_ARGB32);
    imagem.fill(Qt::white);
    QChart* grafico = vista_->chart();
    // The picture is made by resizing the chart on screen, so its size is kept here and put back
    // after the rendering.
    const QSizeF tamanho = grafico->size();
    grafico->resize(largura, altura);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter pintor(&imagem);
        pintor.setRenderHint(QPainter::Antialiasing);
        // Source and target rectangles are equal, so one scene unit becomes one pixel and nothing
        // is stretched.
        vista_->scene()->render(&pintor, QRectF(0, 0, largura, altura), QRectF(QPointF(0, 0), QSizeF(largura, altura)));
    }
    grafico->resize(tamanho);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return std::string(bytes.constData(), size_t(bytes.size()));
}

int TGraficoPizza::Fatias() const { return int(serie_->count()); }

std::string TGraficoPizza::RotuloFatia(int i) const {
    if (i < 0 || i >= serie_->count()) return {};
    return serie_->slices().at(i)->label().toStdString();
}

}  // namespace vantre
