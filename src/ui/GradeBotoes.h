#pragma once
// A page of picture buttons for the touch screens (categories, products): rows x columns of
// buttons, each an item's picture (from a file, when it exists and loads) with its text, the
// current item in bold. Moving the current item (the previous and next buttons of a screen) shows
// the page that holds it. A touch makes the item current and is reported; a double touch too.

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <vector>

class QToolButton;

namespace vantre {

// The picture a touch tile shows for the file named in the database: the file is only ever
// decoded as an image, at most `lado` pixels on its longer side; a null pixmap when no file is
// named, the file is missing or not a regular file, or it does not decode.
QPixmap FiguraArquivo(const QString& arquivo, int lado = 64);

class TGradeBotoes : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString texto;
        QString imagem;  // a picture's path; empty or missing: no picture
        bool marcado = false;  // drawn pressed (an option chosen)
    };
    // `texto_ao_lado`: the picture at the left of the text (else above it).
    TGradeBotoes(int linhas, int colunas, bool texto_ao_lado, QWidget* parent = nullptr);

    void SetLayout(int linhas, int colunas);
    int Linhas() const { return linhas_; }
    int Colunas() const { return colunas_; }
    void SetItems(std::vector<Item> itens);
    const Item& ItemAt(int indice) const { return itens_[size_t(indice)]; }
    void SetMarcado(int indice, bool marcado);
    int Count() const { return int(itens_.size()); }
    // The current item (-1 with none).
    int Current() const { return atual_; }
    void SetCurrent(int indice);
    // Moves the current item by `passos` (kept within the items).
    void Move(int passos);
    // The first item of the page shown.
    int PrimeiroVisivel() const { return primeiro_; }
    // The button of the item (nullptr when it is not on the page shown).
    QToolButton* Botao(int indice) const;
    // A touch on the item, as a finger gives it; a double touch.
    void Toca(int indice);
    void TocaDuasVezes(int indice);

Q_SIGNALS:
    void Tocado(int indice);
    void TocadoDuasVezes(int indice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Monta();
    void Mostra();

    int linhas_, colunas_;
    bool ao_lado_;
    std::vector<Item> itens_;
    std::vector<QToolButton*> botoes_;
    int atual_ = -1, primeiro_ = 0;
};

}  // namespace vantre
