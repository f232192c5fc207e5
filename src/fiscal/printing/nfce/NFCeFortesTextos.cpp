/*
 * Builds the strings that the NFC-e receipts print, from a note and the settings of the print. The
 * functions keep no state between calls: what they return depends on the arguments alone. In most
 * of them a value can come from more than one place, such as a foreign id or a CNPJ/CPF, and the
 * order of the tests decides which one wins. The description fitting works differently, measuring
 * longer and longer lines in the given font until one is wide enough.
 */
#include "fiscal/printing/nfce/NFCeFortesTextos.h"

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/nfce/DAZaNFeDANFCEClass.h"

namespace vantre::nfcefortes {

std::string EnderecoEmitente(const TNFe& n) {
    const auto& e = n.Emit.EnderEmit;
    // The street goes in untested, while the later fields bring their own separator along, so an
    // empty one leaves no stray comma or dash.
    std::string r = e.xLgr;
    if (!e.nro.empty()) r += ", " + e.nro;
    if (!e.xCpl.empty()) r += " " + e.xCpl;
    if (!e.xBairro.empty()) r += " " + e.xBairro;
    if (!e.xMun.empty()) r += " - " + e.xMun;
    if (!e.UF.empty()) r += " - " + e.UF;
    if (e.CEP > 0) r += " " + FormatarCEP(e.CEP);
    if (!e.fone.empty()) r += " Fone: " + FormatarFone(e.fone);
    if (!n.Emit.IE.empty()) r += " I.E.: " + FormatarIE(n.Emit.IE, e.UF);
    return r;
}

TextoConsumidor ConsumidorFortes(const TNFe& n) {
    const TDest& d = n.Dest;
    TextoConsumidor c;
    // The foreign id is tested first and wins over a filled CNPJCPF. After it the trimmed length
    // decides: 11 digits fall under the limit of 12 and print as CPF, 14 print as CNPJ.
    if (!d.idEstrangeiro.empty())
        c.Linha = "CONSUMIDOR Id. Estrangeiro: " + d.idEstrangeiro;
    else if (!Trim(d.CNPJCPF).empty())
        c.Linha = Trim(d.CNPJCPF).size() < 12 ? "CONSUMIDOR CPF: " + FormatarCPF(d.CNPJCPF)
                                               : "CONSUMIDOR CNPJ: " + FormatarCNPJ(d.CNPJCPF);
    else
        c.Linha = "CONSUMIDOR NÃO IDENTIFICADO";
    // A note with xNome but no document still fills c.Nome, so whoever prints the name must look
    // at NomeVisivel.
    const bool identificado = !d.idEstrangeiro.empty() || !Trim(d.CNPJCPF).empty();
    c.Nome = d.xNome;
    c.NomeVisivel = identificado && !Trim(d.xNome).empty();
    c.Endereco = EnderecoConsumidor(n);
    return c;
}

std::string EnderecoConsumidor(const TNFe& n) {
    const auto& e = n.Dest.EnderDest;
    // An empty part keeps its blank: a recipient without any address gives four blanks, not an
    // empty string.
    return Trim(e.xLgr) + " " + Trim(e.nro) + " " + Trim(e.xCpl) + " " + Trim(e.xBairro) + " " + Trim(e.xMun);
}

std::string NumeroNFCe(const TDAZaNFeDANFCEClass& d, const TNFe& n) {
    return d.FormatarNumeroDocumento ? ZerosEsquerda(n.Ide.nNF, 9) : IntToStr(n.Ide.nNF);
}

double Troco(const TDAZaNFeDANFCEClass& d, const TNFe& n) { return n.pag.vTroco != 0 ? n.pag.vTroco : d.vTroco; }

std::string ConteudoQRCode(const TDAZaNFeDANFCEClass& d, const TNFe& n) {
    // Only the CNPJ/CPF is reduced to digits; a foreign id may hold letters and goes as it is.
    const std::string consumidor = !n.Dest.idEstrangeiro.empty() ? n.Dest.idEstrangeiro : SomenteNumeros(n.Dest.CNPJCPF);
    return d.ConteudoQRCodeNFCe(n, SomenteNumeros(n.infNFe.ID), consumidor);
}

std::string Observacoes(const TDAZaNFeDANFCEClass& d, const TNFe& n) {
    std::string r;
    auto linha = [&](const std::string& t) {
        // The break goes before an entry, so none is added after the last one. Inside an entry
        // "a;b" becomes "a", a carriage return and "b".
        if (!r.empty()) r += "\r\n";
        r += StringReplaceAll(t, ";", "\r");
    };
    if (d.ImprimeInfContr)
        for (int i = 0; i < n.InfAdic.obsCont.Count(); ++i)
            linha(n.InfAdic.obsCont[i].xCampo + ": " + n.InfAdic.obsCont[i].xTexto);
    if (!n.InfAdic.infCpl.empty()) linha(n.InfAdic.infCpl);
    return r;
}

std::string TributosRolo(const TDAZaNFeDANFCEClass& d, const TNFe& n) {
    if (d.ImprimeTributos == trbNenhum) return {};
    const double soma = d.vTribFed + d.vTribEst + d.vTribMun;
    if (d.ImprimeTributos == trbSeparadamente && soma > 0)
        return "Tributos Incidentes Lei Federal 12.741/12 - Total R$ " + FormatFloatBr(soma) + " Federal R$ " +
               FormatFloatBr(d.vTribFed) + " Estadual R$ " + FormatFloatBr(d.vTribEst) + " Municipal R$ " +
               FormatFloatBr(d.vTribMun);
    // Also reached with trbSeparadamente when the three levels add up to 0, so the note's total
    // takes the place of the split.
    if (n.Total.ICMSTot.vTotTrib > 0)
        return "Tributos Totais Incidentes(Lei Federal 12.741/12): R$ " + FormatFloatBr(n.Total.ICMSTot.vTotTrib);
    return {};
}

std::string AjustarDescricaoFortes(const std::string& linha, const std::string& xProd, double largura,
                                   const TReportFont& fonte, TTextMeasurer& medidor) {
    const std::string marcador = "[DesProd]";
    if (largura - 40 <= 0) return StringReplaceAll(linha, marcador, "");
    const std::string descricao = Trim(xProd);
    std::string r;
    // Bounded: past a few hundred characters any roll line is wider than its memo.
    for (int n = 10; n <= 400; ++n) {
        r = StringReplaceAll(linha, marcador, CompletarDireita(descricao, n));
        // The whole line is measured, not just the description. With 10 units per character, 5
        // other characters and `largura` 240, the target is 200 and the loop stops at n = 15. If
        // none reaches it, the line with 400 is returned.
        if (medidor.TextWidth(r, fonte) >= largura - 40) break;
    }
    return r;
}

}  // namespace vantre::nfcefortes
