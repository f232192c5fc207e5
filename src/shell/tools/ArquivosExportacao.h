#pragma once
// Export files: the label scales' item and tare files (fixed-width records, CR LF after every
// line; the text is UTF-8 here and goes to the file in the workstation's ANSI code page, one byte
// per character), the scale export commands of the main window, and a query to a spreadsheet.

#include <string>
#include <vector>

#include "base/DataSet.h"
#include "ui/DataGridModel.h"

namespace vantre {

// Item files from rows with codigo, descricao, valor_unitario, departamento, dias_validade,
// unidade and tar_001 (Toledo MGV6 and Filizola Smart); the tare file from tar_001, peso,
// descricao (Toledo MGV6). Empty for a dataset without rows.
std::string GeraArquivoItensMGV(TDataSet& ds);
std::string GeraArquivoCadTxt(TDataSet& ds);
std::string GeraArquivoTara(TDataSet& ds);

// The scale exports of the login company into `arquivo`: "T" the Toledo item file, any other
// fabricante the Filizola one. Each tells its outcome in a box; true when the file was written.
bool GravaArquivoBalanca(const std::string& fabricante, const std::string& arquivo);
bool GravaArquivoTara(const std::string& arquivo);
// The main window's commands: ask the file, then the above.
void ExportaArquivoBalanca(const std::string& fabricante);
void ExportaTara();

// The rows into a new XLSX workbook, sheet "Planilha 1": the given columns (their captions and
// display formats), or every field when none is given. Nothing is written for an empty dataset.
void GravaXLSX(TDataSet& ds, const std::string& arquivo, const std::vector<TGridColumn>& colunas = {});
// Asks the file and writes it; with somente_visiveis, only the columns given (the grid's shown ones).
void ExportaXLSX(TDataSet& ds, bool somente_visiveis, const std::vector<TGridColumn>& visiveis = {});

}  // namespace vantre
