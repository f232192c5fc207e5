#pragma once
// TNFeW: the XML writer of one NF-e/NFC-e (layout 4.00, with the branches of 2.00, 3.00 and
// 3.10). It writes the document through a TGerador, group by group in the layout's order, and
// never raises on bad data: every size, presence, code or check-digit problem becomes an alert
// line of Gerador.ListaDeAlertas, the element is still written, and GerarXml says whether any
// alert was collected. The XML has no declaration and no line breaks; the signing step adds the
// Signature after it.
//
// A signature in the model (read from a signed document, or the signing's own) is written only
// when the infNFe written now is what it signed (its digest equals DigestValue): a document read
// and changed comes out as a bare NFe without signature (and without the protocol's envelope),
// with an alert, ready to be signed again; one read and left as it was keeps its signature.
//
// The writer has options of its own, TGeradorOpcoes of namespace pcnNFeW; the field writer's
// options class of the same name (vantre::TGeradorOpcoes) sits in Gerador.Opcoes.

#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnGerador.h"
#include "fiscal/model/pcnNFe.h"

namespace vantre {

namespace pcnNFeW {

struct TGeradorOpcoes {
    bool GerarTXTSimultaneamente = false;
    bool NormatizarMunicipios = false;
    std::string PathArquivoMunicipios;
    TpcnTagAssinatura GerarTagAssinatura = taSomenteSeAssinada;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = fgtNunca;
    // The UTC offset of the date-times ("-03:00"). Empty: the offset of the issuer's state
    // (Ide.cUF) at that moment; the document list puts here the fixed text or the computer's
    // offset when its time-zone setting asks for one of those.
    std::string FusoHorario;

    // Fixed by the writer (read-only settings).
    bool GerarTagIPIparaNaoTributado() const { return true; }
    bool ValidarInscricoes() const { return false; }
    bool ValidarListaServicos() const { return false; }
};

}  // namespace pcnNFeW

class TNFeW {
public:
    explicit TNFeW(TNFe& AOwner);
    TNFeW(const TNFeW&) = delete;
    TNFeW& operator=(const TNFeW&) = delete;

    TGerador Gerador;
    TNFe& NFe;
    pcnNFeW::TGeradorOpcoes Opcoes;
    int IdCSRT = 0;
    std::string CSRT;
    TpcnVersaoDF VersaoDF = ve400;
    TpcnModeloDF ModeloDF = moNFe;
    TpcnTipoAmbiente tpAmb = taProducao;
    TpcnTipoEmissao tpEmis = teNormal;

    // Writes the document into Gerador.ArquivoFormatoXML and, when GerarTXTSimultaneamente is on,
    // its TXT mirror into Gerador.ArquivoFormatoTXT (the register layout of the document's
    // version; none for a version without one); true when no alert was collected. Sets infNFe.ID, Ide.cNF and Ide.cDV from the computed access key.
    bool GerarXml();
    // The key digits of infNFe.ID + "-nfe.xml".
    std::string ObterNomeArquivo() const;

    const std::string& ChaveNFe() const { return FChaveNFe; }

protected:
    void GerarInfNFe();
    void GerarIde();
    void GerarRefNFe(int i);
    void GerarEmit();
    void GerarEnderEmit();
    void GerarAvulsa();
    void GerarDest();
    void GerarEnderDest(std::string& UF);
    void GerarRetirada();
    void GerarEntrega();
    void GerarAutXML();
    void GerarDet();
    void GerarDetProd(int i);
    void GerarDetProdDI(int i);
    void GerarDetProdDetExport(int i);
    void GerarDetProdRastro(int i);
    void GerarDetProdVeicProd(int i);
    void GerarDetProdMed(int i);
    void GerarDetProdArma(int i);
    void GerarDetProdComb(int i);
    void GerarDetImposto(int i);
    void GerarImpostoICMS(int i);
    void GerarImpostoIPI(int i);
    void GerarImpostoII(int i);
    void GerarImpostoPIS(int i);
    void GerarImpostoPISST(int i);
    void GerarImpostoCOFINS(int i);
    void GerarImpostoCOFINSST(int i);
    void GerarImpostoISSQN(int i);
    void GerarICMSUFDest(int i);
    void GerarImpostoDevol(int i);
    void GerarObsItem(int i);
    void GerarTotal();
    void GerarICMSTot();
    void GerarISSQNtot();
    void GerarRetTrib();
    void GerarTransp();
    void GerarTransporta();
    void GerarRetTransp();
    void GerarVeicTransp();
    void GerarReboque();
    void GerarVol();
    void GerarLacres(int i);
    void GerarCobr();
    void GerarFat();
    void GerarDup();
    void GerarPag();
    void GerarInfIntermed();
    void GerarInfAdic();
    void GerarObsCont();
    void GerarObsFisco();
    void GerarProcRef();
    void GerarExporta();
    void GerarCompra();
    void GerarCana();
    void GerarForDia();
    void GerarDeduc();
    void GerarInfRespTec();
    void GerarInfNFeSupl();
    void GerarAssinatura();
    bool AssinaturaConfere(std::string_view infNFe);  // false (with its alert) when it does not
    void GerarProtNFe();

private:
    bool FUsar_tcDe4 = false;
    TpcnTipoCampo FormatoValor4ou2 = tcDe4;
    TpcnTipoCampo FormatoValor10ou4 = tcDe10;
    std::string FVersao;
    std::string FChaveNFe;

    double Versao() const { return NFe.infNFe.Versao; }
    bool Modelo55() const { return NFe.Ide.modelo == 55; }
    // Percentages: tcDe2 1-5 below 3.10, tcDe4 1-7 from 3.10.
    void wPercentual(const std::string& ID, const std::string& TAG, int ocorrencias, double valor,
                     const std::string& Descricao);
    void AlertaLimite(const std::string& ID, const std::string& TAG, const std::string& Descricao, int limite);
    std::string DataHoraComFuso(TDateTime quando) const;
    // The TXT mirror's register goes back to the parent group, whose fields follow a sub-group.
    void VoltarAoGrupoTXT(const char* id) { Gerador.IDNivel = id; }
    void AjustarMunicipio(int& cMun, std::string& xMun, std::string& UF, int cPais) const;
    void wGTIN(const std::string& ID, const std::string& TAG, std::string& valor, const std::string& Descricao);
    bool Forcar(TForcarGeracaoTag opcao) const;
    bool F938() const { return Forcar(Opcoes.ForcarGerarTagRejeicao938); }
    bool F906() const { return NFe.Ide.indFinal == cfConsumidorFinal && Forcar(Opcoes.ForcarGerarTagRejeicao906); }
    void BlocoST(const TICMS& icms);
    void BlocoFCPST(const TICMS& icms, int ocorrencias = 1);
    void BlocoDESON(const TICMS& icms, double desde = 3.10);
    void BlocoSTDESON(const TICMS& icms);
    void BlocoEFET(const TICMS& icms);
    void BlocoSTRet(const TICMS& icms, const char* idPST);
    void GerarICMSCST(const TICMS& icms);
    void GerarICMSCSOSN(const TICMS& icms);
    void GerarICMSMono(const TICMS& icms);
};

}  // namespace vantre
