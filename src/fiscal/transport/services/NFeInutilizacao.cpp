/*
 * Voids a range of note numbers and keeps the proof of it. Inutilizar checks and stores the
 * request, then Executar runs the service, for which the other methods supply address, signed
 * message and answer handling. DefinirDadosMsg leaves the signed request in DadosMsg and its
 * identifier in ID, and TratarResposta needs both to assemble and name the final document.
 * VersaoServico, set by DefinirURL, goes into the request and the final document alike.
 */
#include "fiscal/transport/services/NFeInutilizacao.h"

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/messages/InutNFe.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/IntegradorDFe.h"

namespace vantre {

TNFeInutilizacao::TNFeInutilizacao(TDAZaNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TNFeInutilizacao::SetJustificativa(const std::string& valor) {
    const std::string t = Trim(valor);
    if (t.empty()) GerarException("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica");
    // Characters are counted, not bytes, and after trimming: "numeração erro" has 14 characters
    // but 16 bytes in UTF-8, and is refused.
    if (Utf8Length(t) < 15)
        GerarException("A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres");
    justificativa_ = t;
}

// The request fields, the reason, ID and NomeArquivo are not reset here, so they hold their last
// values until they are set again.
void TNFeInutilizacao::Clear() {
    TNFeWebService::Clear();
    status_ = stNFeInutilizacao;
    layout_ = LayNfeInutilizacao;
    ArqEnv = "ped-inu";
    ArqResp = "inu";
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    versao.clear();
    dhRecbto = TDateTime();
    Protocolo.clear();
    XML_ProcInutNFe.clear();
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
}

void TNFeInutilizacao::DefinirURL() {
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    bool ok = false;
    const TpcnModeloDF modelo = StrToModeloDF(ok, IntToStr(Modelo));
    // The model is checked before any address is looked up, since it decides between the NFCe and
    // NFe parameter sets.
    if (!ok) GerarException("Modelo Inválido: " + IntToStr(Modelo));
    double versao = VersaoDFToDbl(ConfiguracoesNFe().Geral().VersaoDF);
    NFe().LerServicoDeParams(modelo == moNFCe ? "NFCe" : "NFe", ConfiguracoesNFe().WebServices().UF(),
                             ConfiguracoesNFe().WebServices().Ambiente, LayOutToServico(layout_), versao, URL, Servico,
                             SoapAction);
    VersaoServico = FormatarDecimalXML(versao, 2, '.');
}

void TNFeInutilizacao::DefinirServicoEAction() {
    TConfiguracoesNFe& c = ConfiguracoesNFe();
    if (c.Geral().VersaoDF == ve400) {
        if (Servico.empty()) Servico = ObterUrlWsdl() + "NFeInutilizacao4";
        if (SoapAction.empty()) SoapAction = Servico + "/nfeInutilizacaoNF";
        return;
    }
    // This one combination uses the older service name and keeps a Servico already found. Each
    // other case outside 4.00 replaces both values with the NfeInutilizacao2 ones.
    if (c.WebServices().UFCodigo() == 29 && Modelo == 55 && c.Geral().VersaoDF == ve310 &&
        c.Geral().FormaEmissao == teNormal) {
        if (Servico.empty()) Servico = ObterUrlWsdl() + "NfeInutilizacao";
        SoapAction = Servico + "/NfeInutilizacao";
    } else {
        Servico = ObterUrlWsdl() + "NfeInutilizacao2";
        SoapAction = Servico;
    }
}

void TNFeInutilizacao::DefinirDadosMsg() {
    TinutNFe m;
    m.tpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    m.cUF = ConfiguracoesNFe().WebServices().UFCodigo();
    m.ano = Ano;
    m.CNPJ = CNPJ;
    m.modelo = Modelo;
    m.serie = Serie;
    m.nNFIni = NumeroInicial;
    m.nNFFin = NumeroFinal;
    m.xJust = justificativa_;
    m.Versao = VersaoServico;
    const std::string xml = m.GerarXML();
    AssinarDadosMsg(xml, "inutNFe", "infInut", "", "", "", "Falha ao assinar Inutilização Nota Fiscal Eletrônica ");
    // Read after GerarXML and kept because the file prefix and the name of the saved document are
    // made from it.
    ID = m.ID;
}

void TNFeInutilizacao::DefinirParametrosIntegrador() {
    TNFeWebService::DefinirParametrosIntegrador();
    if (IntegradorDFe* i = NFe().Integrador())
        i->SetNomeMetodo("NfeInutilizacao2Soap12", ConfiguracoesNFe().WebServices().Ambiente == taHomologacao);
}

std::string TNFeInutilizacao::ObterPrefixoArquivo() { return SomenteDigitos(Trim(ID)); }

bool TNFeInutilizacao::TratarResposta() {
    RetWS = SeparaDadosResultado(RetornoWS, {"nfeInutilizacaoNF2Result", "nfeInutilizacaoNFResult", "nfeResultMsg"});
    VerificarRetornoVazio();
    TRetInutNFe r;
    r.XmlRetorno = RetWS;
    if (!r.LerXml()) throw DOVAzIRaRezavodad("A resposta do webservice não pôde ser lida.");
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    dhRecbto = r.dhRecbto;
    Protocolo = r.nProt;
    Msg = r.xMotivo;
    // Both statuses produce the document, but only 102 returns true. For 563 the document is
    // built, and saved if the settings ask for it, yet Inutilizar still raises the authority's
    // reason.
    if (cStat == 102 || cStat == 563) {
        std::string pedido = DadosMsg;
        // The request becomes a child of ProcInutNFe, where a declaration is not allowed. Erasing
        // from position 0 also removes any blanks in front of it.
        if (TrimLeft(pedido).starts_with("<?xml")) pedido.erase(0, pedido.find("?>") + 2);
        XML_ProcInutNFe = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"" + VersaoServico +
                          "\" xmlns=\"" + NFe().GetNameSpaceURI() + "\">" + pedido + RetWS + "</ProcInutNFe>";
        TArquivosConfNFe& a = ConfiguracoesNFe().Arquivos();
        // The folder is divided by CNPJ only when the settings ask for it; otherwise an empty
        // value is passed.
        const std::string pasta = IncluiBarra(a.GetPathInu(a.SepararPorCNPJ ? CNPJ : ""));
        // Set even when saving is turned off, so a filled NomeArquivo does not prove that the file
        // exists.
        NomeArquivo = pasta + SomenteDigitos(ID) + "-procInutNFe.xml";
        if (a.Salvar) NFe().Gravar(NomeArquivo, XML_ProcInutNFe);
    }
    return cStat == 102;
}

std::string TNFeInutilizacao::MontarMsgLogRetorno() {
    std::string uf;
    // A code with no matching state leaves UF blank rather than losing the whole log text.
    try {
        uf = CUFToUF(cUF);
    } catch (const Exception&) {
    }
    return "Versão Layout: " + versao + " \r\nAmbiente: " + TipoAmbienteToStr(TpAmb) + " \r\nVersão Aplicativo: " +
           verAplic + " \r\nStatus Código: " + IntToStr(cStat) + " \r\nStatus Descrição: " + xMotivo + " \r\nUF: " + uf +
           " \r\nRecebimento: " + DataHoraOuVazio(dhRecbto) + " \r\n";
}

void TNFeInutilizacao::Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int AModelo,
                                  int ASerie, int ANumeroInicial, int ANumeroFinal) {
    const std::string digitos = SomenteDigitos(ACNPJ);
    // Checked before any field is changed, so a bad number leaves the service as it was. The
    // reason is checked last, when the new numbers are already stored.
    if (!ValidarCNPJouCPF(digitos)) throw EDAZaNFeException("CNPJ: " + digitos + ", inválido.");
    CNPJ = digitos;
    Modelo = AModelo;
    Serie = ASerie;
    Ano = AAno;
    NumeroInicial = ANumeroInicial;
    NumeroFinal = ANumeroFinal;
    SetJustificativa(AJustificativa);
    // When the answer was read but not accepted, Msg holds the authority's reason, put there by
    // TratarResposta.
    if (!Executar()) GerarException(Msg);
}

}  // namespace vantre
