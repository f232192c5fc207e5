/*
 * Lays out radio buttons in a grid and translates between the chosen button and its text value.
 * Each button's id in the group equals its position in botoes_ and valores_, and every lookup
 * relies on that. Operator clicks raise Escolhido, while choices made through DefineValor stay
 * silent.
 */
#include "shell/forms/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace vantre {

TRadioGroup::TRadioGroup(const QString& titulo, const std::vector<std::pair<std::string, std::string>>& itens,
                         int colunas, QWidget* parent)
    : QGroupBox(titulo, parent), grupo_(new QButtonGroup(this)) {
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(6, 4, 6, 4);
    grade->setVerticalSpacing(2);
    // At least one column, since the layout divides by it. With two columns, item 3 goes to row 1,
    // column 1.
    const int n = std::max(1, colunas);
    for (size_t i = 0; i < itens.size(); ++i) {
        auto* b = new QRadioButton(QString::fromStdString(itens[i].first), this);
        b->setObjectName(QString("rb%1").arg(int(i)));
        grupo_->addButton(b, int(i));
        grade->addWidget(b, int(i) / n, int(i) % n);
        botoes_.push_back(b);
        valores_.push_back(itens[i].second);
    }
    // Bound to clicks and not to changes of state, so setChecked in DefineValor does not emit the
    // signal.
    connect(grupo_, &QButtonGroup::buttonClicked, this, [this] { Q_EMIT Escolhido(); });
}

std::string TRadioGroup::Valor() const {
    const int i = Indice();
    return i < 0 ? std::string() : valores_[size_t(i)];
}

int TRadioGroup::Indice() const { return grupo_->checkedId(); }

QRadioButton* TRadioGroup::Botao(int indice) const {
    return indice >= 0 && indice < int(botoes_.size()) ? botoes_[size_t(indice)] : nullptr;
}

// If two items share a value, the first one is chosen.
void TRadioGroup::DefineValor(const std::string& valor) {
    for (size_t i = 0; i < valores_.size(); ++i) {
        if (valores_[i] == valor) {
            botoes_[i]->setChecked(true);
            return;
        }
    }
    // No item of that value: none chosen (an exclusive group keeps one unless told otherwise).
    grupo_->setExclusive(false);
    for (QRadioButton* b : botoes_) b->setChecked(false);
    grupo_->setExclusive(true);
}

}  // namespace vantre
