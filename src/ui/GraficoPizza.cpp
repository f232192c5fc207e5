#include "ui/GraficoPizza.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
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
    for (const auto& [rotulo, valor] : valores) {
        if (!(valor > 0)) continue;
        auto* fatia = serie_->append(Q(FormatFloat(mascara_, valor) + " - " + rotulo), valor);
        fatia->setLabelVisible(true);
    }
    temDados_ = serie_->count() > 0;
    pilha_->setCurrentWidget(temDados_ ? static_cast<QWidget*>(vista_) : vazio_);
}

void TGraficoPizza::DefineTextoVazio(const std::string& texto) { vazio_->setText(Q(texto)); }

void TGraficoPizza::DefineTitulo(const std::string& titulo) { vista_->chart()->setTitle(Q(titulo)); }

int TGraficoPizza::Fatias() const { return int(serie_->count()); }

std::string TGraficoPizza::RotuloFatia(int i) const {
    if (i < 0 || i >= serie_->count()) return {};
    return serie_->slices().at(i)->label().toStdString();
}

}  // namespace vantre
