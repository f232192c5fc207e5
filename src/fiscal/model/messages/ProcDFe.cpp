/*
 * Composes the nfeProc text by handing either two texts or a set of file paths to a local
 * TProcNFe. The texts win: as soon as one of them is filled, the paths are not looked at.
 * Composing from files stores the key and both texts in the object, so a later call normally takes
 * the text route and no longer follows a changed path unless XML_DFe and XML_prot are cleared
 * first.
 */
#include "fiscal/model/messages/ProcDFe.h"

#include <filesystem>

#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnProcNFe.h"

namespace vantre {

namespace {

constexpr const char* kArquivoNaoEncontrado = "Arquivo não encontrado";

// The error_code overload makes a path that cannot be examined count as not found instead of
// raising a filesystem error; a directory does not count either.
bool Existe(const std::string& caminho) {
    std::error_code erro;
    return !caminho.empty() && std::filesystem::is_regular_file(caminho, erro);
}

}  // namespace

TProcDFe::TProcDFe(std::string AVersao, std::string ANameSpace, std::string AtagGrupo)
    : versao_(std::move(AVersao)), nameSpace_(std::move(ANameSpace)), tagGrupo_(std::move(AtagGrupo)) {}

void TProcDFe::Assign(const TProcDFe& s) {
    if (&s == this) return;
    PathDFe = s.PathDFe;
    PathRetConsReciDFe = s.PathRetConsReciDFe;
    PathRetConsSitDFe = s.PathRetConsSitDFe;
    Id = s.Id;
    tpAmb = s.tpAmb;
    verAplic = s.verAplic;
    chDFe = s.chDFe;
    dhRecbto = s.dhRecbto;
    nProt = s.nProt;
    digVal = s.digVal;
    cStat = s.cStat;
    xMotivo = s.xMotivo;
    cMsg = s.cMsg;
    xMsg = s.xMsg;
    XML_DFe = s.XML_DFe;
    XML_prot = s.XML_prot;
}

std::string TProcDFe::GerarXML() {
    // The NF-e's wrapper is composed by the document model's own (TProcNFe): the signed text goes
    // in as it stands, the key and the answers are read through the one safe parse.
    TProcNFe p;
    p.Versao = versao_;
    if (XML_DFe.empty() && XML_prot.empty()) {
        if (!Existe(PathDFe)) throw DOVAzIRaRezavodad(kArquivoNaoEncontrado);
        const bool recibo = !PathRetConsReciDFe.empty(), situacao = !PathRetConsSitDFe.empty();
        if (recibo && !Existe(PathRetConsReciDFe)) throw DOVAzIRaRezavodad(kArquivoNaoEncontrado);
        // The receipt answer has precedence. When both paths are given, the consultation path is
        // neither checked here nor passed on below.
        if (situacao && !recibo && !Existe(PathRetConsSitDFe)) throw DOVAzIRaRezavodad(kArquivoNaoEncontrado);
        // Without an answer file the protocol has to come from the fields, and either the key or
        // the protocol number is enough to go on.
        if (!recibo && !situacao && Trim(chDFe).empty() && Trim(nProt).empty())
            throw DOVAzIRaRezavodad(kArquivoNaoEncontrado);
        p.PathNFe = PathDFe;
        p.PathRetConsReciNFe = PathRetConsReciDFe;
        p.PathRetConsSitNFe = situacao && !recibo ? PathRetConsSitDFe : "";
        p.tpAmb = tpAmb;
        p.verAplic = verAplic;
        p.dhRecbto = dhRecbto;
        p.nProt = SomenteDigitos(nProt);
        p.digVal = digVal;
        p.cStat = cStat;
        p.xMotivo = xMotivo;
        p.cMsg = cMsg;
        p.xMsg = xMsg;
        // The result is held back until the key has been checked, so a document without a key
        // raises instead of returning an empty text.
        const bool gerado = p.GerarXML();
        if (Trim(p.chNFe).empty()) throw DOVAzIRaRezavodad("Numero da chave da DFe:Nenhum valor informado");
        chDFe = p.chNFe;
        XML_DFe = p.XML_NFe;
        XML_prot = p.XML_prot;
        if (!gerado) return "";
    } else {
        // This branch runs when at least one text is filled, so a single one gives "" even if the
        // paths could supply the other.
        if (XML_DFe.empty() || XML_prot.empty()) return "";
        p.XML_NFe = XML_DFe;
        p.XML_prot = XML_prot;
        if (!p.GerarXML()) return "";
    }
    // The wrapper element alone, without the declaration the model's writer puts in front.
    const std::string& xml = p.Gerador.ArquivoFormatoXML;
    const size_t inicio = xml.find("<nfeProc");
    return inicio == std::string::npos ? xml : xml.substr(inicio);
}

}  // namespace vantre
