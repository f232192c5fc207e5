#pragma once
// A radio group: a titled box of radio buttons in columns, each item carrying the value it stands
// for ("J" "Jurídica", "F" "Física"). The register screens bind it to a field.

#include <QGroupBox>
#include <string>
#include <utility>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace vantre {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    // Items as (caption, value), in order; `colunas` buttons per row.
    TRadioGroup(const QString& titulo, const std::vector<std::pair<std::string, std::string>>& itens, int colunas = 1,
                QWidget* parent = nullptr);

    // The chosen item's value; empty when none is chosen.
    std::string Valor() const;
    // Chooses the item of that value (none when no item has it); emits nothing.
    void DefineValor(const std::string& valor);
    int Indice() const;  // -1 when none is chosen
    QRadioButton* Botao(int indice) const;
    int Quantidade() const { return int(botoes_.size()); }

Q_SIGNALS:
    // The operator chose an item (a click, or a button's click() from code).
    void Escolhido();

private:
    QButtonGroup* grupo_;
    std::vector<QRadioButton*> botoes_;
    std::vector<std::string> valores_;
};

}  // namespace vantre
