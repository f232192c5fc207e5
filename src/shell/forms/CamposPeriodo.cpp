/*
 * Builds a row of two captioned date edits and fills it with a default period. The builder ends by
 * calling the same routine a screen can call later to restore that default.
 */
#include "shell/forms/CamposPeriodo.h"

#include <QGridLayout>
#include <QLabel>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "ui/Edits.h"

namespace vantre {

void CriaCamposPeriodo(QWidget* pai, QGridLayout* grade, int linha, int coluna, TDateEdit*& inicio, TDateEdit*& fim) {
    inicio = new TDateEdit(pai);
    inicio->setObjectName("dtpDataInicial");
    fim = new TDateEdit(pai);
    fim->setObjectName("dtpDataFinal");
    grade->addWidget(new QLabel("Início", pai), linha, coluna);
    grade->addWidget(inicio, linha, coluna + 1);
    grade->addWidget(new QLabel("Fim", pai), linha, coluna + 2);
    grade->addWidget(fim, linha, coluna + 3);
    PeriodoMesAtual(inicio, fim);
}

void PeriodoMesAtual(TDateEdit* inicio, TDateEdit* fim) {
    // The clock is read once, so both ends come from the same day: on 17 March the edits get 1
    // March and 17 March.
    const TDateTime hoje = DateOf(Clock::Now());
    const DateParts p = DecodeDateTime(hoje);
    inicio->SetDate(EncodeDate(p.Year, p.Month, 1));
    fim->SetDate(hoje);
}

}  // namespace vantre
