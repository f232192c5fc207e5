#pragma once
// What the outgoing and the incoming invoice lists share: their row of filters (each control under
// its caption), the date pair of the current month, the code boxes with their search button and
// name label, the grid over the list's query and its selected row.

#include <initializer_list>
#include <string>
#include <vector>

#include "ui/DataGridModel.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace vantre {

class TDataGrid;
class TQuery;

class TFiltrosListaNota {
public:
    // The row goes into `v`; its controls belong to `dono`.
    TFiltrosListaNota(QWidget* dono, QVBoxLayout* v);

    // A control under its caption, at the next place.
    void Campo(const char* rotulo, QWidget* controle);
    // A control beside the last one, without a caption.
    void Junto(QWidget* controle);
    QComboBox* Lista(const char* nome, std::initializer_list<const char*> itens);
    // A date with its calendar, dd/MM/yyyy.
    QDateEdit* Data(const char* nome);
    // A box of digits only, its search button and the label of its name.
    QLineEdit* Codigo(const char* nome, int tamanho, QToolButton*& busca, const char* nome_busca, QLabel*& rotulo,
                      const char* nome_rotulo);
    // "Filtrar", last of the row.
    QPushButton* Filtrar();

private:
    QWidget* dono_;
    QGridLayout* grade_;
    int coluna_ = 0;
};

// From the first day of the current month to today.
void DefineMesAtual(QDateEdit* inicial, QDateEdit* final);
// The list's grid over its query, into `v`.
TDataGrid* GradeNotas(QWidget* dono, QVBoxLayout* v, TQuery& q, std::vector<TGridColumn> colunas);
// The grid's selected row made the query's current one; false, told `vazia`, when the list holds
// none.
bool NotaSelecionada(TQuery& q, TDataGrid& grade, const std::string& vazia = "Nenhuma nota selecionada!");

}  // namespace vantre
