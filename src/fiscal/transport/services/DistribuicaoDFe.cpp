/*
 * Queries the national distribution service and files each document it returns. The caller sets
 * the query fields and runs Executar from the base class, which calls the overrides here in its
 * fixed order. TratarResposta parses the answer into retorno_, which stays available through
 * retDistDFeInt, and works out a name, date and folder for each item. ListaArqs collects the
 * resulting paths, and the status code of the answer decides the result.
 */
#include "fiscal/transport/services/DistribuicaoDFe.h"

#include "base/Clock.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"

namespace vantre {

TDistribuicaoDFe::TDistribuicaoDFe(TDAZaNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

// Runs in the constructor and again at the start of each call through PrepararServico. It
// therefore leaves the query fields (cUFAutor, CNPJCPF, ultNSU, NSU, chNFe) alone, or the values
// set by the caller would be lost before the request is built. The empty HeaderElement makes the
// envelope carry no SOAP header.
void TDistribuicaoDFe::Clear() {
    TNFeWebService::Clear();
    status_ = stDistDFeInt;
    layout_ = LayDistDFeInt;
    ArqEnv = "con-dist-dfe";
    ArqResp = "dist-dfe";
    BodyElement = "nfeDistDFeInteresse";
    HeaderElement.clear();
    retorno_ = std::make_unique<TRetDistDFeInt>("NFe");
    ListaArqs.clear();
    NomeArq.clear();
}

void TDistribuicaoDFe::DefinirURL() {
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = VersaoDFToDbl(ConfiguracoesNFe().Geral().VersaoDF);
    // Without a key for model NFC-e the "NFe" parameters are used. The place is fixed as "AN", so
    // neither the configured state nor cUFAutor affects the endpoint.
    const std::string prefixo = ModeloDFDaChave(chNFe) == moNFCe ? "NFCe" : "NFe";
    NFe().LerServicoDeParams(prefixo, "AN", ConfiguracoesNFe().WebServices().Ambiente, "NFeDistribuicaoDFe", versao,
                             URL, Servico, SoapAction);
    VersaoServico = FormatarDecimalXML(versao, 2, '.');
}

// Runs after DefinirURL and replaces any Servico and SoapAction found there; only the URL and the
// version of that lookup remain in use.
void TDistribuicaoDFe::DefinirServicoEAction() {
    Servico = ObterUrlWsdl() + "NFeDistribuicaoDFe";
    SoapAction = Servico + "/nfeDistDFeInteresse";
}

void TDistribuicaoDFe::DefinirDadosMsg() {
    TDistDFeInt d(VersaoServico, "xmlns=\"" + NFe().GetNameSpaceURI() + "\"", "nfeDadosMsg", "consChNFe", "chNFe", true);
    d.tpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    d.cUFAutor = cUFAutor;
    d.CNPJCPF = CNPJCPF;
    d.ultNSU = Trim(ultNSU);
    d.NSU = Trim(NSU);
    d.Chave = Trim(chNFe);
    AplicarOpcoesGerador(d.Gerador.Opcoes);
    d.GerarXML();
    DadosMsg = d.Gerador.ArquivoFormatoXML;
}

bool TDistribuicaoDFe::TratarResposta() {
    RetWS = SeparaDadosResultado(RetornoWS, {"nfeDistDFeInteresseResult", "nfeResultMsg"});
    VerificarRetornoVazio();
    retorno_ = std::make_unique<TRetDistDFeInt>("NFe");
    retorno_->Leitor.Arquivo = RetWS;
    if (!retorno_->LerXml()) throw DOVAzIRaRezavodad("A resposta do webservice não pôde ser lida.");

    TArquivosConfNFe& a = ConfiguracoesNFe().Arquivos();
    for (auto& item : retorno_->docZip) {
        // Reset for each item, so NomeArq ends up empty when the last item is skipped. Items
        // without XML or without a usable name are not filed but remain in docZip.
        NomeArq.clear();
        if (item.XML.empty()) continue;
        const std::string nome = NomeArquivoDocZip(item);
        if (nome.empty()) continue;
        TDateTime data = Clock::Now();
        // The folder date is the current time unless EmissaoPathNFe is on; then the first date
        // that is filled in wins, in the order note, event summary, full event.
        if (a.EmissaoPathNFe) {
            if (item.resDFe.dhEmi.Value != 0)
                data = item.resDFe.dhEmi;
            else if (item.resEvento.dhEvento.Value != 0)
                data = item.resEvento.dhEvento;
            else if (item.procEvento.dhEvento.Value != 0)
                data = item.procEvento.dhEvento;
        }
        std::string pasta;
        const bool evento = item.schema == schresEvento || item.schema == schprocEventoNFe;
        // Events take tpEvento and the tax id from their own part of the item, but the name and IE
        // still come from resDFe.
        if (item.schema == schresEvento)
            pasta = a.GetPathDownloadEvento(item.resEvento.tpEvento, item.resDFe.xNome, item.resEvento.CNPJCPF,
                                            item.resDFe.IE, data);
        else if (item.schema == schprocEventoNFe)
            pasta = a.GetPathDownloadEvento(item.procEvento.tpEvento, item.resDFe.xNome, item.procEvento.CNPJ,
                                            item.resDFe.IE, data);
        else
            pasta = a.GetPathDownload(item.resDFe.xNome, item.resDFe.CNPJCPF, item.resDFe.IE, data);
        NomeArq = IncluiBarra(pasta) + nome;
        item.NomeArq = NomeArq;
        // The path is recorded even when the settings below keep the file from being written, so
        // an entry in ListaArqs does not prove that the file exists.
        ListaArqs.push_back(NomeArq);
        if (a.Salvar && (!evento || a.SalvarEvento)) NFe().Gravar(nome, item.XML, pasta);
    }
    Msg = retorno_->xMotivo;
    // Any other status gives false, although the items of the answer have been filed by then.
    return retorno_->cStat == 137 || retorno_->cStat == 138;
}

std::string TDistribuicaoDFe::MontarMsgLogRetorno() {
    const TRetDistDFeInt& r = *retorno_;
    return "Versão Layout: " + r.versao + " \r\nAmbiente: " + TipoAmbienteToStr(r.tpAmb) + " \r\nVersão Aplicativo: " +
           r.verAplic + " \r\nStatus Código: " + IntToStr(r.cStat) + " \r\nStatus Descrição: " + r.xMotivo +
           " \r\nResposta: " + DataHoraOuVazio(r.dhResp) + " \r\nÚltimo NSU: " + r.ultNSU + " \r\nMáximo NSU: " +
           r.maxNSU + " \r\n";
}

std::string TDistribuicaoDFe::MontarMsgErro(const std::exception*) {
    return "WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace vantre
