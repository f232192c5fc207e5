#pragma once
// The period of the report screens: "Início" and "Fim" beside their date edits (dtpDataInicial,
// dtpDataFinal) in a row of a grid, the period from the first day of the current month to today.

class QGridLayout;
class QWidget;

namespace vantre {

class TDateEdit;

// Adds the two captions and edits to row `linha` of `grade` from column `coluna` (four columns).
void CriaCamposPeriodo(QWidget* pai, QGridLayout* grade, int linha, int coluna, TDateEdit*& inicio, TDateEdit*& fim);
// Sets them to the first day of the current month and today (the workstation's clock).
void PeriodoMesAtual(TDateEdit* inicio, TDateEdit* fim);

}  // namespace vantre
