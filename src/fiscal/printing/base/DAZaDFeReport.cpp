/*
 * Keeps the PDF folder and file name in a normal form and formats quantities, unit values and
 * rates for the prints. SetPathPDF and SetNomeDocumento each accept a full path and split it, so
 * either one can update both stored parts. PathPDF works the effective folder out anew at each
 * call and leaves the stored one alone. The number formatters read the mask or the decimal count
 * from the shared CasasDecimais settings.
 */
#include "fiscal/printing/base/DAZaDFeReport.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "fiscal/model/DFeTexto.h"

namespace vantre {

namespace {

// An empty folder stays empty instead of becoming "/", which would point at the file system root.
std::string ComBarra(const std::string& pasta) {
    const std::string t = Trim(pasta);
    return t.empty() || t.back() == '/' ? t : t + "/";
}

// The folder part (through the last "/") and the file name of a path.
std::string PastaDe(const std::string& caminho) {
    const size_t p = caminho.rfind('/');
    return p == std::string::npos ? "" : caminho.substr(0, p + 1);
}
std::string NomeDe(const std::string& caminho) {
    const size_t p = caminho.rfind('/');
    return p == std::string::npos ? caminho : caminho.substr(p + 1);
}
// Only the last path segment is examined, and a dot at its very end does not count.
// "/tmp/a.b/nota" therefore has no extension, while "/tmp/a.b" does.
bool TemExtensao(const std::string& caminho) {
    const std::string nome = NomeDe(caminho);
    const size_t p = nome.rfind('.');
    return p != std::string::npos && p + 1 < nome.size();
}

}  // namespace

// Out-of-range counts move to the nearest bound instead of being refused: 7 is stored as 4 and -1
// as 0.
void TCasasDecimais::SetqCom(int valor) { qCom_ = std::clamp(valor, 0, 4); }
void TCasasDecimais::SetvUnCom(int valor) { vUnCom_ = std::clamp(valor, 0, 10); }
void TCasasDecimais::SetAliquota(int valor) { aliquota_ = std::clamp(valor, 0, 4); }

void TDAZaDFeReport::SetNumCopias(int valor) {
    if (valor >= 0) numCopias_ = valor;
}

std::string TDAZaDFeReport::PathPDF() {
    std::string pasta = Trim(pathPDF_);
    if (pasta.empty()) pasta = ComBarra(ProgramFolder::Path()) + "pdf/";
    // The virtual hook receives a folder that is already complete, and its answer is normalised
    // again because an override may return it without the final "/".
    if (UsaSeparadorPathPDF) pasta = ComBarra(GetSeparadorPathPDF(pasta));
    return pasta;
}

void TDAZaDFeReport::SetPathPDF(const std::string& valor) {
    if (valor == pathPDF_) return;
    std::string pasta = Trim(valor), nome;
    // A last segment with an extension is taken as a file name: "/tmp/v1.0" sets a document name,
    // while "/tmp/v1.0/" is a folder.
    if (TemExtensao(pasta)) {
        nome = NomeDe(pasta);
        pasta = PastaDe(pasta);
    }
    if (!Trim(pasta).empty()) pathPDF_ = ComBarra(pasta);
    // The name has no folder part by now, so this call cannot overwrite the folder stored just
    // above.
    if (!nome.empty()) SetNomeDocumento(nome);
}

void TDAZaDFeReport::SetNomeDocumento(const std::string& valor) {
    if (valor == nomeDocumento_) return;
    std::string nome = Trim(valor);
    const std::string pasta = PastaDe(nome);
    // "/tmp/saida/nota" stores the folder "/tmp/saida/" and goes on with "nota", which becomes
    // "nota.pdf". A value ending in "/" changes only the folder, since the remaining name is
    // empty.
    if (!pasta.empty()) {
        pathPDF_ = ComBarra(pasta);
        nome = NomeDe(nome);
    }
    if (nome.empty()) return;
    if (!TemExtensao(nome)) nome += ".pdf";
    nomeDocumento_ = nome;
}

std::string TDAZaDFeReport::GetSeparadorPathPDF(const std::string& aFolderArquivo) { return aFolderArquivo; }

std::string TDAZaDFeReport::FormatarQuantidade(double dValor, bool dForcarDecimais) const {
    double inteira = 0;
    // modf keeps the sign, so the absolute value is needed for -2.5, whose fraction is -0.5, to
    // count as having decimals.
    const bool temFracao = std::fabs(std::modf(dValor, &inteira)) > 0;
    if (temFracao || dForcarDecimais) {
        const TCasasDecimais& c = casasDecimais_;
        return FormatFloatBr(dValor, c.Formato == tdetMascara ? c.MaskqCom : MascaraCasasDecimais(c.qCom()));
    }
    return FormatFloat("0", dValor);
}

std::string TDAZaDFeReport::FormatarValorUnitario(double dValor) const {
    const TCasasDecimais& c = casasDecimais_;
    return FormatFloatBr(dValor, c.Formato == tdetMascara ? c.MaskvUnCom : MascaraCasasDecimais(c.vUnCom()));
}

std::string TDAZaDFeReport::FormatarAliquota(double dValor) const {
    const TCasasDecimais& c = casasDecimais_;
    return FormatFloatBr(dValor, c.Formato == tdetMascara ? c.MaskAliquota : MascaraCasasDecimais(c.Aliquota()));
}

std::string TDAZaDFeReport::AplicarTag(std::string_view texto, std::string_view palavra, std::string_view tag) {
    // An empty word has no occurrence to wrap, so the text is returned as it is.
    if (palavra.empty()) return std::string(texto);
    const std::string fecha = StringReplaceAll(std::string(tag), "<", "</");
    const std::string marcada = std::string(tag) + std::string(palavra) + fecha;
    return StringReplaceAll(std::string(texto), palavra, marcada);
}

}  // namespace vantre
