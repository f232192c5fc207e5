/*
 * Builds the fixed-width text files for label scales and copies datasets into XLSX workbooks. For
 * the scales, a command asks for a file, a query fetches the login company's rows, a generator
 * turns each row into one record, and the whole text is encoded and written at once. The
 * generators know nothing of files or boxes, so they work on any dataset with the needed fields.
 * They move the dataset's cursor, as GravaXLSX does. GravaXLSX lets its errors reach the caller,
 * while the scale exports show them in a box.
 */
#include "shell/tools/ArquivosExportacao.h"

#include <QFileDialog>
#include <QWidget>
#include <cmath>
#include <fstream>

#include "base/FileUtils.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "report/XlsxWriter.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/printing/TextoTicket.h"

namespace vantre {

namespace {

// R0: right-aligned, "0" on the left; a longer value keeps its first characters.
std::string R0(const std::string& texto, int largura) { return AlinhaTexto(texto, "D", largura, "0"); }
std::string R0(long long valor, int largura) { return R0(std::to_string(valor), largura); }
// LB: left-aligned, blanks on the right.
std::string LB(const std::string& texto, int largura) { return AlinhaTexto(texto, "E", largura, " "); }

// Cents of a price, grams of a weight: rounded half to even.
long long Inteiro(double valor, int fator) { return std::llround(RoundHalfEven(valor * fator, 0)); }

// Cuts by code points, not bytes, so an accented letter is never split. A start past the end gives
// an empty text: with 30 characters, the piece from 0 has 25, the piece from 25 has 5, and one
// from 50 would be empty.
std::string Trecho(const std::string& texto, size_t inicio, size_t largura) {
    const auto pontos = Utf8ToCodePoints(texto);
    if (inicio >= pontos.size()) return {};
    return CodePointsToUtf8(std::vector<char32_t>(pontos.begin() + long(inicio),
                                                  pontos.begin() + long(std::min(pontos.size(), inicio + largura))));
}

// Rewinds the dataset and calls `linha` once for each row. The callback takes no row: it reads the
// current one from the same dataset, which it must have captured by reference.
template <class Linha>
std::string PorLinha(TDataSet& ds, Linha linha) {
    std::string texto;
    for (ds.First(); !ds.Eof(); ds.Next()) texto += linha() + "\r\n";
    return texto;
}

// The comparison is case-sensitive; the item query upper-cases the unit for it.
bool PorPeso(TDataSet& ds) { return Trim(ds.FieldByName("unidade").AsString()) == "KG"; }

// The encoding is the last step, so the generators lay out their columns in UTF-8 text and the
// conversion covers the whole file at once.
void GravaCp1252(const std::string& arquivo, const std::string& texto) {
    WriteFileAtomically(arquivo, ToCodePage(texto, "CP1252"));
}

// Shared frame of the scale exports: `sql` gets the login company as its only parameter, `nenhum`
// is the message when it finds no rows, and `gera` makes the file text. Without rows no file is
// written, and an older one stays as it was. The success box is outside the try, so it is reached
// only after the write.
bool GravaExportacao(const std::string& arquivo, const std::string& sql, const std::string& nenhum,
                     std::string (*gera)(TDataSet&)) {
    try {
        TQuery q;
        if (!AbreSQL(q, sql, {ProjetoAtual().iEmp})) {
            MessageBox(nenhum, "Atenção", DialogIcon::Information);
            return false;
        }
        GravaCp1252(arquivo, gera(q));
    } catch (const Exception& e) {
        MessageBox("Erro ao gerar o arquivo! Detalhes:\n" + e.Message(), "Atenção", DialogIcon::Error);
        return false;
    }
    MessageBox("Arquivo gerado com sucesso!", "Atenção", DialogIcon::Information);
    return true;
}

// A cancelled dialog gives an empty name, which the callers take as nothing to do.
std::string PerguntaArquivo(const std::string& proposto, const char* filtro) {
    return QFileDialog::getSaveFileName(nullptr, QString(), QString::fromStdString(proposto), filtro).toStdString();
}

}  // namespace

std::string GeraArquivoItensMGV(TDataSet& ds) {
    return PorLinha(ds, [&] {
        const std::string descricao = ds.FieldByName("descricao").AsString();
        const int validade = ds.FieldByName("dias_validade").AsInteger();
        // The order and widths of these pieces are the record layout, so a change to one moves all
        // that follow. Department, unit flag, code, price and validity take 2+1+6+6+3 = 18
        // characters, and the description starts at the 19th, in two halves of 25. A price of
        // 12.50 becomes 1250 and then "001250". A validity below 1 also sets the later flag to
        // "0".
        return R0(ds.FieldByName("departamento").AsString(), 2) + (PorPeso(ds) ? "0" : "1") +
               R0(ds.FieldByName("codigo").AsString(), 6) + R0(Inteiro(ds.FieldByName("valor_unitario").AsFloat(), 100), 6) +
               R0(validade, 3) + LB(Trecho(descricao, 0, 25), 25) + LB(Trecho(descricao, 25, 25), 25) + "000000" +
               "0000" + "000000" + (validade < 1 ? "0" : "1") + "1" + "0000" + std::string(12, '0') +
               std::string(11, ' ') + " " + "0000" + R0(ds.FieldByName("tar_001").AsString(), 4) +
               std::string(16, '0') + std::string(12, ' ') + "000000" + "||" + std::string(35, ' ') +
               std::string(35, ' ') + std::string(24, '0') + "0" + "||" + "0" + "||";
    });
}

std::string GeraArquivoCadTxt(TDataSet& ds) {
    return PorLinha(ds, [&] {
        // Each record has 6+1+22+7+3 = 39 characters before the line end. A price of 12.50 is
        // written as "0001250", one digit wider than in the other item file.
        return R0(ds.FieldByName("codigo").AsString(), 6) + (PorPeso(ds) ? "P" : "U") +
               LB(ds.FieldByName("descricao").AsString(), 22) +
               R0(Inteiro(ds.FieldByName("valor_unitario").AsFloat(), 100), 7) +
               R0(ds.FieldByName("dias_validade").AsInteger(), 3);
    });
}

std::string GeraArquivoTara(TDataSet& ds) {
    return PorLinha(ds, [&] {
        // Each record has 4+6+20 = 30 characters. The weight is multiplied by 1000, so 0.25
        // becomes 250 and is written as "000250".
        return R0(ds.FieldByName("tar_001").AsString(), 4) + R0(Inteiro(ds.FieldByName("peso").AsFloat(), 1000), 6) +
               LB(ds.FieldByName("descricao").AsString(), 20);
    });
}

// The joins are inner ones: a marked item without a category or unit in the same company is left
// out. An item without a tare gets 0, which the record shows as "0000". The column aliases are the
// field names the generators look up, so both must change together.
bool GravaArquivoBalanca(const std::string& fabricante, const std::string& arquivo) {
    // The unit is joined on its own company column.
    const std::string sql =
        " select m.mat_004 as codigo, m.mat_003 as descricao, m.mat_008 as valor_unitario,  "
        "c.codigo_departamento_balanca as departamento, m.dias_validade, m.tara_balanca,  upper(u.uni_003) as "
        "unidade, coalesce(m.tar_001, 0) as tar_001  from materiais m join categoria c on c.cat_001=m.cat_001 and "
        "c.emp_001=m.emp_001 join unidades u on u.uni_001=m.uni_001 and u.emp_001=m.emp_001 where m.emp_001=:emp and "
        "m.b_exporta_peso_balanca and m.sit_001=4 "
        // Codes of digits in their numeric order (7 before 456), then the others as text.
        "order by case when m.mat_004 ~ '^[0-9]+$' then m.mat_004::numeric end nulls last, m.mat_004";
    return GravaExportacao(arquivo, sql, "Nenhum produto marcado para exportação encontrado!",
                           UpperCase(fabricante) == "T" ? GeraArquivoItensMGV : GeraArquivoCadTxt);
}

bool GravaArquivoTara(const std::string& arquivo) {
    return GravaExportacao(arquivo, " select * from tara where sit_001=4 and emp_001=:emp order by tar_001",
                           "Nenhuma tara encontrada para exportação!", GeraArquivoTara);
}

void ExportaArquivoBalanca(const std::string& fabricante) {
    const std::string arquivo = PerguntaArquivo(UpperCase(fabricante) == "T" ? "ITENSMGV.txt" : "CADTXT.txt", "Txt (*.txt)");
    if (!arquivo.empty()) GravaArquivoBalanca(fabricante, arquivo);
}

void ExportaTara() {
    const std::string arquivo = PerguntaArquivo("tara.txt", "Txt (*.txt)");
    if (!arquivo.empty()) GravaArquivoTara(arquivo);
}

void GravaXLSX(TDataSet& ds, const std::string& arquivo, const std::vector<TGridColumn>& colunas_) {
    if (ds.IsEmpty()) return;
    std::vector<TGridColumn> colunas = colunas_;
    // Without a column list each field becomes a column with an empty caption, so its heading
    // falls back to the field name.
    if (colunas.empty())
        for (int i = 0; i < ds.FieldCount(); ++i) colunas.push_back({ds.FieldDef(i).Name, ""});
    std::vector<int> campos;
    for (const TGridColumn& c : colunas) {
        const int f = ds.FieldIndex(c.FieldName);
        // Unknown fields are refused before the workbook is created. From here on campos[i],
        // colunas[i] and estiloNumero[i] describe the same column and must keep the same order.
        if (f < 0) throw Exception("Campo não encontrado: " + c.FieldName);
        campos.push_back(f);
    }
    TXlsxWorkbook livro(arquivo);
    livro.AddSheet("Planilha 1");
    TXlsxStyle base;
    base.FontName = "Tahoma";
    base.FontSize = 10;
    TXlsxStyle titulo = base;
    titulo.Bold = true;
    const int estiloTitulo = livro.AddStyle(titulo);
    const int estiloDados = livro.AddStyle(base);
    std::vector<int> estiloNumero;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const std::string rotulo = Trim(colunas[i].Caption);
        livro.WriteText(0, int(i), rotulo.empty() ? colunas[i].FieldName : rotulo, estiloTitulo);
        TXlsxStyle numero = base;
        // Each column gets its own number style, because the display formats may differ; without
        // one, three decimals are shown.
        numero.NumberFormat = colunas[i].DisplayFormat.empty() ? "#0.000" : colunas[i].DisplayFormat;
        estiloNumero.push_back(livro.AddStyle(numero));
    }
    // Row 0 holds the headings, so data starts at row 1.
    int linha = 1;
    for (ds.First(); !ds.Eof(); ds.Next(), ++linha) {
        for (size_t i = 0; i < campos.size(); ++i) {
            const Variant v = ds.Value(campos[i]);
            // An empty value leaves its cell unwritten, while the column position still advances.
            if (v.IsEmpty()) continue;
            const int col = int(i);
            switch (ds.FieldDef(campos[i]).Type) {
                // Only Float fields become numeric cells. Dates and booleans are written as
                // formatted text, and the default branch writes the remaining types as text too.
                case TFieldType::Float: livro.WriteNumber(linha, col, v.AsFloat(), estiloNumero[i]); break;
                case TFieldType::Boolean:
                    livro.WriteText(linha, col, v.AsBoolean() ? "VERDADEIRO" : "FALSO", estiloDados);
                    break;
                case TFieldType::DateTime:
                    livro.WriteText(linha, col, FormatDateTime("dd/mm/yyyy hh:nn:ss", v.AsDateTime()), estiloDados);
                    break;
                default: livro.WriteText(linha, col, v.AsString(), estiloDados);
            }
        }
    }
    livro.Close();
}

void ExportaXLSX(TDataSet& ds, bool somente_visiveis, const std::vector<TGridColumn>& visiveis) {
    if (ds.IsEmpty()) return;
    QString arquivo = QFileDialog::getSaveFileName(nullptr, QString(), QString(), "MS Office OpenXML (*.xlsx)");
    if (arquivo.isEmpty()) return;
    // A name typed without the extension gets it: "vendas" becomes "vendas.xlsx", while
    // "VENDAS.XLSX" stays as it is.
    if (!arquivo.endsWith(".xlsx", Qt::CaseInsensitive)) arquivo += ".xlsx";
    // GravaXLSX takes an empty list as all fields, so the same happens when somente_visiveis is
    // set but no columns are given.
    GravaXLSX(ds, arquivo.toStdString(), somente_visiveis ? visiveis : std::vector<TGridColumn>{});
}

}  // namespace vantre
