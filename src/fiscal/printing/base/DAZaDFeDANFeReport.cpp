/*
 * Supplies what the DANFE layouts share: print operations that raise an error until a derived
 * class overrides them, the PDF sub-folder of the note being printed, and the texts and amounts
 * shown for an item or a note. Item methods take a zero-based position and look the item up
 * through Item, which guards the bounds for them. The public option fields are read at each call,
 * so they have to be set before a layout asks for its texts. Sums run on whole ten-thousandths and
 * return to double at the end. Item texts turn ";" into the detail separator here, while note
 * texts keep it for the code that joins them.
 */
#include "fiscal/printing/base/DAZaDFeDANFeReport.h"

#include <cmath>

#include "base/Clock.h"
#include "base/Text.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/Configuracoes.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"

namespace vantre {

namespace {

// Amounts of the model carry four decimals: they are added as whole ten-thousandths.
int64_t Decimos4(double v) { return std::llround(v * 10000.0); }
// Dividing once, after all additions, keeps binary fractions from piling up: 123456 comes back as
// 12.3456.
double DeDecimos4(int64_t v) { return double(v) / 10000.0; }

// The pointer refers into the note itself, so it holds only while the note lives and its Det list
// is unchanged. Null stands for a position outside the list, and callers test it before reading.
const TDetCollectionItem* Item(const TNFe& nfe, int indice) {
    return indice >= 0 && indice < nfe.Det.Count() ? &nfe.Det[indice] : nullptr;
}

}  // namespace

// ---- Print operations -----------------------------------------------------------------------

void TDAZaDFeDANFeReport::ErroNaoImplementado(const std::string& operacao) const {
    // NomeClasse is virtual, so the message names the concrete print that lacks the operation,
    // provided that class overrides it.
    throw EDAZaNFeException(operacao + " não implementado em: " + NomeClasse());
}

// This default and its siblings below throw before touching the note or the stream, so a null
// note, meaning all loaded notes, raises the same error.
void TDAZaDFeDANFeReport::ImprimirDANFE(TNFe*) { ErroNaoImplementado("ImprimirDANFE"); }

// The call goes through the virtual ImprimirDANFE, so the derived layout runs and can read
// Cancelada while it draws. The flag ends false even if the caller had set it to true beforehand.
void TDAZaDFeDANFeReport::ImprimirDANFECancelado(TNFe* ANFe) {
    Cancelada = true;
    try {
        ImprimirDANFE(ANFe);
    } catch (...) {
        // Without this reset, a failed print would leave the next ordinary DANFE marked as
        // cancelled. The exception still reaches the caller unchanged.
        Cancelada = false;
        throw;
    }
    Cancelada = false;
}

void TDAZaDFeDANFeReport::ImprimirDANFEResumido(TNFe*) { ErroNaoImplementado("ImprimirDANFEResumido"); }
void TDAZaDFeDANFeReport::ImprimirDANFEPDF(TNFe*) { ErroNaoImplementado("ImprimirDANFEPDF"); }
void TDAZaDFeDANFeReport::ImprimirDANFEPDF(std::ostream&, TNFe*) { ErroNaoImplementado("ImprimirDANFEPDF"); }
void TDAZaDFeDANFeReport::ImprimirDANFEResumidoPDF(TNFe*) { ErroNaoImplementado("ImprimirDANFEResumidoPDF"); }
void TDAZaDFeDANFeReport::ImprimirDANFEResumidoPDF(std::ostream&, TNFe*) {
    ErroNaoImplementado("ImprimirDANFEResumidoPDF");
}
void TDAZaDFeDANFeReport::ImprimirEVENTO(TNFe*) { ErroNaoImplementado("ImprimirEVENTO"); }
void TDAZaDFeDANFeReport::ImprimirEVENTOPDF(TNFe*) { ErroNaoImplementado("ImprimirEVENTOPDF"); }
void TDAZaDFeDANFeReport::ImprimirEVENTOPDF(std::ostream&, TNFe*) { ErroNaoImplementado("ImprimirEVENTOPDF"); }
void TDAZaDFeDANFeReport::ImprimirINUTILIZACAO(TNFe*) { ErroNaoImplementado("ImprimirINUTILIZACAO"); }
void TDAZaDFeDANFeReport::ImprimirINUTILIZACAOPDF(TNFe*) { ErroNaoImplementado("ImprimirINUTILIZACAOPDF"); }
void TDAZaDFeDANFeReport::ImprimirINUTILIZACAOPDF(std::ostream&, TNFe*) {
    ErroNaoImplementado("ImprimirINUTILIZACAOPDF");
}

// PathPDF calls this when UsaSeparadorPathPDF is set. The folder depends on the issuer, the model
// and a date of one note, so the result can differ from one document to the next.
std::string TDAZaDFeDANFeReport::GetSeparadorPathPDF(const std::string& aFolderArquivo) {
    TDAZaNFe* componente = DAZaNFe();
    if (!componente || componente->NotasFiscais().Count() == 0) return aFolderArquivo;
    // While a list is printed one note at a time, the index selects the current note. An index
    // outside the loaded notes falls back to the first one, which exists because an empty list has
    // already returned.
    const int indice = FIndexImpressaoIndividual >= 0 && FIndexImpressaoIndividual < componente->NotasFiscais().Count()
                           ? FIndexImpressaoIndividual
                           : 0;
    const TNFe& nfe = componente->NotasFiscais()[indice].NFe();
    TArquivosConfNFe& arquivos = componente->Configuracoes().Arquivos();
    std::string modelo;
    // Models 55 and 65 have fixed names, and a note whose model is still 0 takes the component's
    // configured one. Any other number leaves the name empty.
    if (nfe.Ide.modelo == 55)
        modelo = "NFe";
    else if (nfe.Ide.modelo == 65)
        modelo = "NFCe";
    else if (nfe.Ide.modelo == 0)
        modelo = componente->GetNomeModeloDFe();
    // The literal is only the optional folder part, whereas the model name is handed to GetPath in
    // either case.
    const std::string literal = arquivos.AdicionarLiteral ? modelo : "";
    // With EmissaoPathNFe the folder follows the issue date, so reprinting an old note gives the
    // same date to the folder rule; otherwise the current time is used.
    const TDateTime data = arquivos.EmissaoPathNFe ? nfe.Ide.dEmi : Clock::Now();
    return arquivos.GetPath(aFolderArquivo, literal, nfe.Emit.CNPJCPF, nfe.Emit.IE, data, modelo);
}

// ---- Texts -----------------------------------------------------------------------------------

std::string TDAZaDFeDANFeReport::SeparadorDetalhamentos() const { return QuebraLinhaEmDetalhamentos ? "\r\n" : " - "; }

// "SEM GTIN" is the text NF-e uses for a product without a barcode, so it counts as no EAN and the
// issuer's own product code is printed.
std::string TDAZaDFeDANFeReport::ManterCodigo(const std::string& scEAN, const std::string& scProd) const {
    const std::string ean = Trim(scEAN);
    if (ImprimeCodigoEan && !ean.empty() && ean != "SEM GTIN") return ean;
    return Trim(scProd);
}

std::string TDAZaDFeDANFeReport::ManterNomeImpresso(const std::string& sXNome, const std::string& sXFant) const {
    return ImprimeNomeFantasia && !sXFant.empty() ? sXFant : sXNome;
}

// The taxable unit goes on a second line of the same cell. The line break is fixed here and does
// not follow QuebraLinhaEmDetalhamentos.
std::string TDAZaDFeDANFeReport::ManterUnidades(const std::string& sUCom, const std::string& sUTrib) const {
    std::string r = Trim(sUCom);
    if (!Trim(sUTrib).empty()) r += "\r\n" + Trim(sUTrib);
    return r;
}

// Decimals are forced on both lines, so a whole quantity keeps its decimal places. A taxable
// quantity of zero or less adds no second line.
std::string TDAZaDFeDANFeReport::ManterQuantidades(double dQCom, double dQTrib) const {
    std::string r = FormatarQuantidade(dQCom, true);
    if (dQTrib > 0) r += "\r\n" + FormatarQuantidade(dQTrib, true);
    return r;
}

std::string TDAZaDFeDANFeReport::ManterValoresUnitarios(double dVCom, double dVTrib) const {
    std::string r = FormatarValorUnitario(dVCom);
    if (dVTrib > 0) r += "\r\n" + FormatarValorUnitario(dVTrib);
    return r;
}

std::string TDAZaDFeDANFeReport::ManterInfAdFisco(const TNFe& ANFe) const {
    const std::string& fisco = ANFe.InfAdic.infAdFisco;
    if (fisco.empty()) return "";
    // The "; " keeps the tax authority's text apart from the complementary text that may follow. A
    // text already ending in ";" gets no second one, which would produce an empty line once
    // semicolons become line breaks.
    if (!ANFe.InfAdic.infCpl.empty() && fisco.back() != ';') return fisco + "; ";
    return fisco;
}

// The length decides the label: 14 characters give CNPJ and any other length gives CPF. It is
// measured on the untrimmed value, so padding changes the outcome. A blank value returns as it
// came, without a label.
std::string TDAZaDFeDANFeReport::TrataDocumento(const std::string& sCNPJCPF) const {
    if (Trim(sCNPJCPF).empty()) return sCNPJCPF;
    return (sCNPJCPF.size() == 14 ? " CNPJ: " : " CPF: ") + FormatarDocumento(sCNPJCPF);
}

// The result starts with the separator so that it can be appended straight to the product name.
// With " - " as separator, "Azul;M" becomes " - Azul - M".
std::string TDAZaDFeDANFeReport::ManterinfAdProd(const TNFe& aNFE, int inItem) const {
    const TDetCollectionItem* item = Item(aNFE, inItem);
    if (ExibeInforAdicProduto != infDescricao || !item) return "";
    const std::string texto = StringReplaceAll(Trim(item->infAdProd), ";", SeparadorDetalhamentos());
    return texto.empty() ? "" : SeparadorDetalhamentos() + texto;
}

std::string TDAZaDFeDANFeReport::ManterXPedNItemPed(const TNFe& aNFE, int inItem) const {
    const TDetCollectionItem* item = Item(aNFE, inItem);
    if (!ImprimeXPedNItemPed || !item) return "";
    if (Trim(item->Prod.xPed).empty() && Trim(item->Prod.nItemPed).empty()) return "";
    // The leading ";" is replaced too, and so becomes the separator from the preceding text. With
    // " - ", order 123 and item 4 give " - N.Pedido = 123  N.Item = 4".
    return StringReplaceAll(";N.Pedido = " + item->Prod.xPed + "  " + "N.Item = " + item->Prod.nItemPed, ";",
                            SeparadorDetalhamentos());
}

// Both appended parts are virtual and bring their own leading separator, so a derived class that
// extends ManterinfAdProd changes the product text without touching this method.
std::string TDAZaDFeDANFeReport::ManterXProd(const TNFe& aNFE, int inItem) const {
    const TDetCollectionItem* item = Item(aNFE, inItem);
    if (!item) return "";
    return item->Prod.xProd + ManterinfAdProd(aNFE, inItem) + ManterXPedNItemPed(aNFE, inItem);
}

std::string TDAZaDFeDANFeReport::ManterInfCompl(const TNFe& ANFe) const { return ANFe.InfAdic.infCpl; }

std::string TDAZaDFeDANFeReport::ManterInfContr(const TNFe& ANFe) const {
    const auto& obs = ANFe.InfAdic.obsCont;
    if (!ImprimeInfContr || obs.Count() == 0) return "";
    std::string r;
    // Semicolons stand only between entries, and the return adds the closing one: two entries give
    // "A: 1;B: 2; ".
    for (int i = 0; i < obs.Count(); ++i) r += (i ? ";" : "") + obs[i].xCampo + ": " + obs[i].xTexto;
    return r + "; ";
}

std::string TDAZaDFeDANFeReport::ManterObsFisco(const TNFe& ANFe) const {
    const auto& obs = ANFe.InfAdic.obsFisco;
    if (obs.Count() == 0) return "";
    std::string r;
    for (int i = 0; i < obs.Count(); ++i) r += (i ? ";" : "") + obs[i].xCampo + ": " + obs[i].xTexto;
    return r + "; ";
}

std::string TDAZaDFeDANFeReport::ManterProcreferenciado(const TNFe& ANFe) const {
    const auto& procs = ANFe.InfAdic.procRef;
    if (procs.Count() == 0) return "";
    std::string r;
    // The separator is built as a std::string because two character literals cannot be joined with
    // +.
    for (int i = 0; i < procs.Count(); ++i)
        r += std::string(i ? ";" : "") + "PROCESSO OU ATO CONCESSÓRIO Nº: " + procs[i].nProc + " - ORIGEM: " +
             IndicadorProcessoToDescricao(procs[i].indProc);
    return r + "; ";
}

std::string TDAZaDFeDANFeReport::ManterVprod(double dVProd, double dvDesc) const {
    // The discount is taken off in ten-thousandths: 10.10 less 0.10 is 101000 - 1000 = 100000,
    // hence 10.00. Without ImprimeTotalLiquido the discount is ignored.
    return FormatFloatBr(ImprimeTotalLiquido ? DeDecimos4(Decimos4(dVProd) - Decimos4(dvDesc)) : dVProd, ",0.00");
}

std::string TDAZaDFeDANFeReport::ManterCst(TpcnCRT dCRT, TpcnCSOSNIcms dCSOSN, TpcnCSTIcms dCST) const {
    // Issuers under Simples Nacional or MEI are identified by CSOSN. The four CST codes tested
    // below are printed as CST under these regimes as well.
    const bool simples = dCRT == crtSimplesNacional || dCRT == crtMEI;
    if (!simples || dCST == cst02 || dCST == cst15 || dCST == cst53 || dCST == cst61) return CSTIcmsToStr(dCST);
    return CSOSNIcmsToStr(dCSOSN);
}

std::string TDAZaDFeDANFeReport::ManterdvTotTrib(double dvTotTrib) const {
    // With the option off, a formatted zero is returned rather than an empty text, so the column
    // still has a value.
    return FormatFloatBr(ExibeTotalTributosItem ? dvTotTrib : 0.0, ",0.00");
}

// ---- Values ----------------------------------------------------------------------------------

double TDAZaDFeDANFeReport::CalcularValorDescontoItem(const TNFe& ANFE, int ANItem) const {
    const TDetCollectionItem* item = Item(ANFE, ANItem);
    if (!item) return 0;
    int64_t d = Decimos4(item->Prod.vDesc);
    // ICMS relief joins the discount only by option. The total below applies the same option, so
    // items and totals have to be read under one setting.
    if (ExibeICMSDesoneradoComoDesconto) d += Decimos4(item->Imposto.ICMS.vICMSDeson);
    return DeDecimos4(d);
}

double TDAZaDFeDANFeReport::CalcularValorDescontoTotal(const TNFe& ANFE) const {
    int64_t d = Decimos4(ANFE.Total.ICMSTot.vDesc);
    if (ExibeICMSDesoneradoComoDesconto) d += Decimos4(ANFE.Total.ICMSTot.vICMSDeson);
    return DeDecimos4(d);
}

// Starts from the gross product value and applies the parts selected by the bits. With all bits,
// 100.00 less 10.00 discount, plus 2.00 other, 5.00 freight and 1.00 insurance gives 1000000 -
// 100000 + 20000 + 50000 + 10000 = 980000, or 98.00.
double TDAZaDFeDANFeReport::CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem,
                                                     TValorLiquidoFlag ATipoCalculo) const {
    const TDetCollectionItem* item = Item(ANFE, ANItem);
    if (!item) return 0;
    const TProd& p = item->Prod;
    int64_t v = Decimos4(p.vProd);
    // The discount arrives as a double, and rounding it again restores its whole ten-thousandths.
    // It includes the ICMS relief when that option is on.
    if (ATipoCalculo & TVLDesconto) v -= Decimos4(CalcularValorDescontoItem(ANFE, ANItem));
    if (ATipoCalculo & TVLOutros) v += Decimos4(p.vOutro);
    // Freight and insurance move together: either bit adds both amounts.
    if (ATipoCalculo & (TVLFrete | TVLSeguros)) v += Decimos4(p.vFrete) + Decimos4(p.vSeg);
    return DeDecimos4(v);
}

}  // namespace vantre
