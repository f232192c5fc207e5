#pragma once
// What the DANFE layouts draw with: titled cells, frames, lines and labels placed on a band or a
// panel, every control found again by its name and grouped by its font tag.

#include <map>
#include <string>

#include "report/ReportModel.h"

namespace vantre {

// Font tags of the DANFE controls.
enum TTagFonte : int {
    tagNenhuma = 0,
    tagRecebemos = 1,
    tagEndereco = 3,
    tagEmitente = 4,
    tagTitulo = 10,
    tagMemoInf = 20,
    tagTituloBloco = 30,
    tagValorPaisagem = 70,
    tagValor = 703,
    tagAutenticidade = 704,
    tagItem = 705,
};

inline constexpr TReportColor kCinzaDANFe{229, 229, 229, 255};

class TDANFeDesenho {
public:
    std::map<std::string, TReportObject*> Controles;
    std::map<const TReportObject*, int> Tags;

    TReportText& Rotulo(TReportPanel& onde, const std::string& nome, const std::string& texto, double x, double y,
                        double w, double h, double tamanho, bool negrito = false, THAlign alinhar = THAlign::Left,
                        int tag = tagNenhuma);
    TReportShape& Moldura(TReportPanel& onde, const std::string& nome, double x, double y, double w, double h,
                          TReportColor fundo = TReportColor::None());
    TReportLine& LinhaV(TReportPanel& onde, const std::string& nome, double x, double y, double h);
    TReportLine& LinhaH(TReportPanel& onde, const std::string& nome, double x, double y, double w);
    // A framed cell with its title (7 points, 1 unit below the top) and its value (tag 703, ending
    // at the cell's bottom edge); the value label is returned.
    TReportText& Celula(TReportPanel& onde, const std::string& nome, const std::string& titulo, double x, double y,
                        double w, double h, THAlign alinhar = THAlign::Left, int tagDoValor = TTagFonte::tagValor);

    TReportText& Texto(const std::string& nome) const;
    TReportObject* Achar(const std::string& nome) const;
    void Limpar() {
        Controles.clear();
        Tags.clear();
    }

private:
    void Guardar(TReportObject& o, const std::string& nome, int tag);
};

}  // namespace vantre
