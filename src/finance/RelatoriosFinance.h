#pragma once
// What the report screens of the finance folder share: a report's query built a condition at a
// time (every value a parameter), the texts of a period, the rows of a query as a report's records
// and the preview, from which the operator prints or saves.
//
// A report's period is given to its query as two timestamps: the first day at 00:00 (":ini") and
// the day after the last at 00:00 (":fim"); each report compares its date with the second as the
// report says, before it (exclusive) or up to it (inclusive).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/DateTime.h"
#include "base/Variant.h"
#include "report/PreparedReport.h"
#include "report/RecordSource.h"
#include "report/ReportTable.h"
#include "shell/db/Query.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace vantre {

// A query's text with ":name" parameters and their values in the order the names first appear.
struct ConsultaRelatorio {
    std::string sql;
    VariantArray valores;
    // Appends `texto`, whose one new parameter takes `valor`.
    void Condicao(const std::string& texto, const Variant& valor) {
        sql += texto;
        valores.push_back(valor);
    }
};

// The first day at 00:00 and the day after the last at 00:00.
inline TDateTime InicioPeriodo(TDateTime inicio) { return DateOf(inicio); }
inline TDateTime FimPeriodo(TDateTime fim) { return DateOf(fim) + 1.0; }
// "dd/mm/yyyy" + separador + "dd/mm/yyyy".
std::string TextoPeriodo(TDateTime inicio, TDateTime fim, const std::string& separador = " a ");

// Opens the query; true when it has rows.
bool AbreConsultaRelatorio(TQuery& q, const ConsultaRelatorio& consulta);

// The report of a listing filled with the query's rows and the given variables.
TPreparedReport PreparaListagem(const TTableReport& modelo, TDataSet& linhas,
                                const std::vector<std::pair<std::string, std::string>>& variaveis = {});

// The report in the engine's preview, modal over `owner`; its print button starts from the
// printer queue `fila` (the workstation's default when empty).
void VisualizaRelatorio(QWidget* owner, TPreparedReport relatorio, const std::string& fila = {});

// The customer code box of the report screens, left: a blank box gives 0 and an empty label; a
// customer of the company shows its name and gives its code; any other text empties the box and
// the label and gives 0 (all customers). No message.
void SaiCodigoCliente(int& cod_cliente, QLineEdit* edit, QLabel* label);
// Its search (the company's customers: code, name, phones, status); the code chosen goes into the
// box and the box is left. False when cancelled.
bool PesquisaCodigoCliente(QWidget* owner, int& cod_cliente, QLineEdit* edit, QLabel* label);

// The months of the screens' month boxes, "Janeiro" to "Dezembro".
const std::vector<std::string>& NomesMeses();

}  // namespace vantre
