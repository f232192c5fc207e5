/*
 * Creates the building blocks of a form inside the panel passed in and hands back references or
 * pointers to them. Fixed geometry and font are set here; texts are left to the caller, except a
 * row's caption. Memos, rows and rules stack in the order they are added, while free labels keep
 * their own position.
 */
#include "fiscal/printing/base/DFeLayout.h"

namespace vantre::dfelayout {

TReportText& Memo(TReportPanel& onde, const std::string& nome, double largura, const TReportFont& fonte,
                  THAlign alinhamento, bool quebra) {
    auto& t = onde.Add<TReportText>(nome);
    t.Align = TAlign::Top;
    t.Width = largura;
    t.Font = fonte;
    t.HAlign = alinhamento;
    t.WordWrap = quebra;
    t.AutoGrow = true;
    t.Literal = true;
    return t;
}

TReportText& Rotulo(TReportPanel& onde, const std::string& nome, double esquerda, double largura,
                    const TReportFont& fonte, THAlign alinhamento, double topo) {
    auto& t = onde.Add<TReportText>(nome);
    t.Left = esquerda;
    t.Top = topo;
    t.Width = largura;
    t.Font = fonte;
    t.HAlign = alinhamento;
    t.AutoGrow = true;
    t.Literal = true;
    return t;
}

TLinhaValor LinhaValor(TReportPanel& onde, const std::string& nome, const std::string& rotulo, double largura,
                       const TReportFont& fonte) {
    TLinhaValor l;
    // The name "Total" gives a panel "pnlTotal" holding the labels "Total" and "TotalValor".
    l.Painel = &onde.Add<TReportPanel>("pnl" + nome);
    l.Painel->Align = TAlign::Top;
    l.Painel->AutoSize = true;
    l.Painel->Width = largura;
    l.Rotulo = &Rotulo(*l.Painel, nome, 0, largura, fonte);
    l.Rotulo->Text = rotulo;
    // Caption and value both start at 0 and span the whole row, so the two texts share one width.
    l.Valor = &Rotulo(*l.Painel, nome + "Valor", 0, largura, fonte, THAlign::Right);
    return l;
}

TReportPanel& Regua(TReportPanel& onde, double largura, const std::string& nome) {
    auto& p = onde.Add<TReportPanel>(nome);
    p.Align = TAlign::Top;
    p.Width = largura;
    p.Height = 4;
    auto& l = p.Add<TReportLine>();
    // Halfway down the 4 units, which leaves blank space on both sides.
    l.Top = 2;
    l.Width = largura;
    l.PenWidth = 0.5;
    return p;
}

TReportFont Fonte(const std::string& nome, double tamanho, bool negrito) {
    TReportFont f;
    f.Name = nome;
    f.Size = tamanho;
    f.Bold = negrito;
    return f;
}

}  // namespace vantre::dfelayout
