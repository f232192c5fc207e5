/*
 * Builds controls on the panel it is handed and indexes them, so a layout can place its page first
 * and fill in values later by name. The basic drawing methods add one control, set its geometry
 * and pass it to Guardar, while Celula composes a cell from Moldura and Rotulo. The index holds
 * plain addresses, so its entries must not be used once the controls are gone.
 */
#include "fiscal/printing/danfe/DANFeDesenho.h"

#include "report/ReportModel.h"

namespace vantre {

// An unnamed control gets its tag but cannot be found by Achar. A repeated name leads to the
// latest control, while the earlier one keeps its entry in Tags.
void TDANFeDesenho::Guardar(TReportObject& o, const std::string& nome, int tag) {
    if (!nome.empty()) Controles[nome] = &o;
    Tags[&o] = tag;
}

TReportText& TDANFeDesenho::Rotulo(TReportPanel& onde, const std::string& nome, const std::string& texto, double x,
                                   double y, double w, double h, double tamanho, bool negrito, THAlign alinhar,
                                   int tag) {
    auto& t = onde.Add<TReportText>(nome);
    t.Text = texto;
    t.Left = x;
    t.Top = y;
    t.Width = w;
    t.Height = h;
    t.Font.Name = "Arial";
    t.Font.Size = tamanho;
    t.Font.Bold = negrito;
    t.HAlign = alinhar;
    t.Literal = true;  // the note's data print as they stand
    Guardar(t, nome, tag);
    return t;
}

TReportShape& TDANFeDesenho::Moldura(TReportPanel& onde, const std::string& nome, double x, double y, double w,
                                     double h, TReportColor fundo) {
    auto& s = onde.Add<TReportShape>(nome);
    s.Left = x;
    s.Top = y;
    s.Width = w;
    s.Height = h;
    s.Fill = fundo;
    Guardar(s, nome, tagNenhuma);
    return s;
}

TReportLine& TDANFeDesenho::LinhaV(TReportPanel& onde, const std::string& nome, double x, double y, double h) {
    auto& l = onde.Add<TReportLine>(nome);
    l.Vertical = true;
    l.Left = x;
    l.Top = y;
    l.Width = 1;
    l.Height = h;
    Guardar(l, nome, tagNenhuma);
    return l;
}

TReportLine& TDANFeDesenho::LinhaH(TReportPanel& onde, const std::string& nome, double x, double y, double w) {
    auto& l = onde.Add<TReportLine>(nome);
    l.Left = x;
    l.Top = y;
    l.Width = w;
    l.Height = 1;
    Guardar(l, nome, tagNenhuma);
    return l;
}

TReportText& TDANFeDesenho::Celula(TReportPanel& onde, const std::string& nome, const std::string& titulo, double x,
                                   double y, double w, double h, THAlign alinhar, int tagDoValor) {
    Moldura(onde, nome + "_Moldura", x, y, w, h);
    Rotulo(onde, nome + "_Titulo", titulo, x + 3, y + 1, w - 5, 9, 6, false, THAlign::Left, tagTitulo);
    // With y = 100 and h = 30 the title box spans 101 to 110 and the value box 117 to 129; below a
    // height of 23 the two overlap.
    auto& v = Rotulo(onde, nome, "", x + 3, y + h - 13, w - 6, 12, 8, false, alinhar, tagDoValor);
    v.VAlign = TVAlign::Bottom;
    return v;
}

TReportObject* TDANFeDesenho::Achar(const std::string& nome) const {
    auto it = Controles.find(nome);
    return it == Controles.end() ? nullptr : it->second;
}

TReportText& TDANFeDesenho::Texto(const std::string& nome) const {
    // The cast of a null pointer is null, so an unknown name and the name of a frame or line raise
    // the same error.
    auto* t = dynamic_cast<TReportText*>(Achar(nome));
    if (!t) throw EReportError("Controle do DANFE não encontrado: " + nome);
    return *t;
}

}  // namespace vantre
