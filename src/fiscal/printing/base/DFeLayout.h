#pragma once
// Building blocks of the report forms laid out in code: memos stacked from the top of a band or
// panel (they wrap and grow with their text), free labels, label-and-value rows and rules. Their
// texts print as they stand (Literal): they come from the documents, never from templates, so a
// product named "[Page]" prints as it is named. Units of 1/96 inch.

#include <string>

#include "report/ReportModel.h"

namespace vantre::dfelayout {

// A memo at the top of what is left of the panel (Align Top), `largura` wide, growing with its text;
// `quebra` false keeps it on one line.
TReportText& Memo(TReportPanel& onde, const std::string& nome, double largura, const TReportFont& fonte,
                  THAlign alinhamento = THAlign::Left, bool quebra = true);
// A label at a position of its own, one line high (it grows with a taller font).
TReportText& Rotulo(TReportPanel& onde, const std::string& nome, double esquerda, double largura,
                    const TReportFont& fonte, THAlign alinhamento = THAlign::Left, double topo = 0);

// A row stacked at the top: the caption on the left, the value right-aligned at the row's end.
struct TLinhaValor {
    TReportPanel* Painel = nullptr;  // hide it to drop the row
    TReportText* Rotulo = nullptr;
    TReportText* Valor = nullptr;
};
TLinhaValor LinhaValor(TReportPanel& onde, const std::string& nome, const std::string& rotulo, double largura,
                       const TReportFont& fonte);

// A thin horizontal rule across the width, stacked at the top (4 units high).
TReportPanel& Regua(TReportPanel& onde, double largura, const std::string& nome = {});

// A font of the layouts: name, size in points, bold.
TReportFont Fonte(const std::string& nome, double tamanho, bool negrito = false);

}  // namespace vantre::dfelayout
