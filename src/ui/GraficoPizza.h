#pragma once
// A pie chart of labelled values (the sales charts): one slice per value, the value (or its share
// of the whole) and the label on each slice and in the legend, which is hidden unless asked for.
// With no values the chart is hidden and a text stands in its place ("<Sem dados para exibir>"
// unless given another).

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QLabel;
class QStackedLayout;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QPieSeries;
QT_END_NAMESPACE

namespace vantre {

class TGraficoPizza : public QWidget {
    Q_OBJECT
public:
    explicit TGraficoPizza(QWidget* parent = nullptr);

    // The slices, in order: (label, value). Values not above 0 draw no slice.
    void DefineValores(const std::vector<std::pair<std::string, double>>& valores);
    void DefineTextoVazio(const std::string& texto);
    void DefineTitulo(const std::string& titulo);

    // Whether the chart is shown (false: no slice, the empty text shows).
    bool TemDados() const { return temDados_; }
    int Fatias() const;
    // The text drawn on slice i ("<value> - <label>" with the value as the mask formats it).
    std::string RotuloFatia(int i) const;
    // The FormatFloat mask of the values on the slices ("#,##0.###" unless set; "R$ #,##0.00"
    // prints the prefix as written). Takes effect at the next DefineValores.
    void DefineMascara(const std::string& mascara) { mascara_ = mascara; }
    // The slices and the legend show each value's share of the whole ("12,5%") instead of the value.
    void DefinePorcentagem(bool porcentagem) { porcentagem_ = porcentagem; }
    void DefineLegendaVisivel(bool visivel);
    bool LegendaVisivel() const;
    // The chart as a PNG picture of the given size in pixels (empty when it has no slice).
    std::string Imagem(int largura, int altura) const;

private:
    QStackedLayout* pilha_;
    QChartView* vista_;
    QPieSeries* serie_;
    QLabel* vazio_;
    std::string mascara_ = "#,##0.###";
    bool porcentagem_ = false;
    bool temDados_ = false;
};

}  // namespace vantre
