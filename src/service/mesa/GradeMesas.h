#pragma once
// The panels of the table and tab map: one 128 x 112 panel per map row with its number and name,
// the reservation time, the state picture and the total; the selected panel on a light green
// background. The grid fits as many columns and rows as its size holds (AjustaGrade) and scrolls
// vertically only when the panels need more rows. The state pictures are drawn here.

#include <QAbstractScrollArea>
#include <QPixmap>
#include <string>
#include <vector>

#include "service/mesa/MapaMesas.h"

namespace vantre {

// The picture of a state, `lado` pixels square.
QPixmap ImagemPainel(TImagemMapa imagem, int lado);

class TGradeMesas : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kLarguraPainel = 128;
    static constexpr int kAlturaPainel = 112;

    // What one panel shows.
    struct Painel {
        std::string titulo;   // nro_nome_mesa
        std::string reserva;  // the reservation time, empty when none
        std::string total;    // "#,##0.00"
        TImagemMapa imagem = TImagemMapa::imLivre;
    };

    explicit TGradeMesas(QWidget* parent = nullptr);

    // The panel model of the map's rows (the selection is kept by the caller).
    void SetLinhas(const std::vector<LinhaMapa>& linhas);
    const std::vector<Painel>& Paineis() const { return paineis_; }
    int Atual() const { return atual_; }  // -1: none
    void SetAtual(int indice);

    // Columns and visible rows from the grid's size; the scroll bar when more rows are needed.
    void AjustaGrade();
    int Colunas() const { return colunas_; }
    int LinhasVisiveis() const { return linhas_visiveis_; }
    // The panel at a point of the viewport; -1 outside every panel.
    int PainelEm(const QPoint& ponto) const;
    QRect RetanguloPainel(int indice) const;  // in viewport coordinates

Q_SIGNALS:
    void Clicado(int indice);
    void DuploClique(int indice);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    std::vector<Painel> paineis_;
    int atual_ = -1;
    int colunas_ = 1;
    int linhas_visiveis_ = 1;
};

}  // namespace vantre
