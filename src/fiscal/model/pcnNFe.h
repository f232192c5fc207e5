/*
 * Declares the tree of value types an NF-e is loaded into, with TNFe at the root and the header,
 * item, tax, total and closing groups beneath it. Data enters group by group: a reader fills the
 * plain members in place and appends to the lists with New, one item per repeated element. A group
 * type names itself as the argument of TNFeObjeto, which gives it an Assign built on the
 * member-wise copy, so a new field in such a type is copied without further code. Since no
 * sub-object can be null, absence shows only in the values: zero, an empty text or the default
 * given here.
 */
#pragma once
// TNFe: one NF-e (model 55) or NFC-e (model 65) of layout 4.00 in memory, one class per XML group
// and one field per XML field, named after the tags. A passive structure: the emission code, the
// INI and XML readers fill it; the XML writer, the TXT layout, the business rules and the prints
// read it. Nothing is checked when a field is written.
//
// Every class is a plain value holder: sub-objects are members (never null, created with their
// owner), repeating groups are TColecaoNFe owning lists, and Assign (as the copy operations) is a
// deep copy. Amounts are doubles holding the four-decimal values the program computes.

#include <string>

#include "base/DateTime.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnNFeColecao.h"
#include "fiscal/model/pcnProcNFe.h"
#include "fiscal/model/pcnSignature.h"

namespace vantre {

// ---- Identification, references and parties ----------------------------------------------

struct TInfNFe : TNFeObjeto<TInfNFe> {
    std::string ID;  // the Id attribute: "NFe" + the 44-digit access key
    // The reader takes "4.00" and "4,00" alike and stores 4. It sets this before any group,
    // because the tags it looks for differ below layout 3, from 3 on and from 4 on.
    double Versao = 0;
};

// Filled only when the NFref has a refNF that is not blank; otherwise it keeps its zeros and empty
// texts.
struct TRefNF : TNFeObjeto<TRefNF> {
    int cUF = 0;
    std::string AAMM;
    std::string CNPJ;
    // Read from the tag mod; as an int it holds "01" as 1.
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
};

struct TRefNFP : TNFeObjeto<TRefNFP> {
    int cUF = 0;
    std::string AAMM;
    std::string CNPJCPF;
    std::string IE;
    // A text here, unlike in TRefNF, but the reader passes it through an int first: "04" becomes
    // "4" and an absent mod becomes "0".
    std::string modelo;
    int serie = 0;
    int nNF = 0;
};

struct TRefECF : TNFeObjeto<TRefECF> {
    TpcnECFModRef modelo = ECFModRefVazio;
    std::string nECF;
    std::string nCOO;
};

// One reference of any kind. The members for every kind are there at once, so the kind shows only
// in which of them is filled.
struct TNFrefCollectionItem : TNFeObjeto<TNFrefCollectionItem> {
    std::string refNFe;
    std::string refNFeSig;
    std::string refCTe;
    TRefNF RefNF;
    TRefNFP RefNFP;
    TRefECF RefECF;
};
using TNFrefCollection = TColecaoNFe<TNFrefCollectionItem>;

struct TIde : TNFeObjeto<TIde> {
    int cUF = 0;
    // After a read, -2 stands for a cNF that was zero or absent in the text.
    int cNF = 0;
    std::string natOp;
    TpcnIndicadorPagamento indPag = ipVista;
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
    // Holds date and time from layout 3 on (tag dhEmi) and the date alone below it (tag dEmi).
    TDateTime dEmi;
    TDateTime dSaiEnt;
    // Filled by the reader only below layout 3, where the date and the time are two tags; from
    // layout 3 on dSaiEnt carries both and this field is left alone.
    TDateTime hSaiEnt;
    TpcnTipoNFe tpNF = tnEntrada;
    TpcnDestinoOperacao idDest = doInterna;
    int cMunFG = 0;
    TNFrefCollection NFref;
    TpcnTipoImpressao tpImp = tiSemGeracao;
    TpcnTipoEmissao tpEmis = teNormal;
    int cDV = 0;
    TpcnTipoAmbiente tpAmb = taProducao;
    TpcnFinalidadeNFe finNFe = fnNormal;
    TpcnConsumidorFinal indFinal = cfNao;
    TpcnPresencaComprador indPres = pcNao;
    // Read from layout 4 on; an older text leaves the value it had.
    TindIntermed indIntermed = iiSemOperacao;
    TpcnProcessoEmissao procEmi = peAplicativoContribuinte;
    std::string verProc;
    TDateTime dhCont;
    std::string xJust;
};

// The address of the issuer and of the recipient; the document starts both in Brazil.
struct TEndereco {
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun = 0;
    std::string xMun;
    std::string UF;
    // An int drops leading zeros: the text 01234567 is held as 1234567, so code that writes it out
    // has to pad it to eight digits again.
    int CEP = 0;
    // This code and the name below are also what the reader puts back when an address gives no
    // country, so in these two fields such an address equals a newly created one.
    int cPais = 1058;
    std::string xPais = "BRASIL";
    std::string fone;
};
// The fields sit in a base of their own so that LerEndereco can fill both parties through one
// TEndereco&. TNFeObjeto names the derived type, because its Assign casts to the type it is given;
// an Assign from TenderDest to TenderEmit therefore does not compile.
struct TenderEmit : TEndereco, TNFeObjeto<TenderEmit> {};
struct TenderDest : TEndereco, TNFeObjeto<TenderDest> {};

struct TEmit : TNFeObjeto<TEmit> {
    std::string CNPJCPF;
    std::string xNome;
    std::string xFant;
    TenderEmit EnderEmit;
    std::string IE;
    std::string IEST;
    std::string IM;
    std::string CNAE;
    TpcnCRT CRT = crtRegimeNormal;
};

struct TAvulsa : TNFeObjeto<TAvulsa> {
    std::string CNPJ;
    std::string xOrgao;
    std::string matr;
    std::string xAgente;
    std::string fone;
    std::string UF;
    std::string nDAR;
    TDateTime dEmi;
    double vDAR = 0;
    std::string repEmi;
    TDateTime dPag;
};

struct TDest : TNFeObjeto<TDest> {
    std::string CNPJCPF;
    std::string idEstrangeiro;
    std::string xNome;
    TenderDest EnderDest;
    // A new recipient starts as inContribuinte, but a document read without a dest group gets
    // inNaoContribuinte from the reader. With a dest group below layout 3 the field is not read.
    TpcnindIEDest indIEDest = inContribuinte;
    std::string IE;
    std::string ISUF;
    std::string IM;
    std::string Email;
};

// Pick-up and delivery places.
struct TLocal {
    std::string CNPJCPF;
    std::string xNome;
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun = 0;
    std::string xMun;
    std::string UF;
    int CEP = 0;
    // No Brazilian default here, unlike TEndereco: a place read without a country has 0 and an
    // empty xPais.
    int cPais = 0;
    std::string xPais;
    std::string fone;
    std::string Email;
    std::string IE;
};
// Two types over one TLocal: LerLocal fills either through the base and is told by a group name,
// "retirada" or "entrega", which element to take.
struct TRetirada : TLocal, TNFeObjeto<TRetirada> {};
struct TEntrega : TLocal, TNFeObjeto<TEntrega> {};

struct TautXMLCollectionItem : TNFeObjeto<TautXMLCollectionItem> {
    std::string CNPJCPF;
};
using TautXMLCollection = TColecaoNFe<TautXMLCollectionItem>;

struct TinfIntermed : TNFeObjeto<TinfIntermed> {
    std::string CNPJ;
    std::string idCadIntTran;
};

struct TinfRespTec : TNFeObjeto<TinfRespTec> {
    std::string CNPJ;
    std::string xContato;
    std::string email;
    std::string fone;
    // As an int it loses leading zeros: the text 01 is held as 1.
    int idCSRT = 0;
    std::string hashCSRT;
};

struct TinfNFeSupl : TNFeObjeto<TinfNFeSupl> {
    // Held without the CDATA marks that may wrap it in the text; the reader strips them.
    std::string qrCode;
    std::string urlChave;
};

// ---- Items ------------------------------------------------------------------------------------

struct TNVECollectionItem : TNFeObjeto<TNVECollectionItem> {
    std::string NVE;
};
using TNVECollection = TColecaoNFe<TNVECollectionItem>;

struct TAdiCollectionItem : TNFeObjeto<TAdiCollectionItem> {
    int nAdicao = 0;
    // Read from the tag nSeqAdic, one letter longer than the member's name.
    int nSeqAdi = 0;
    std::string cFabricante;
    double vDescDI = 0;
    std::string nDraw;
};
using TAdiCollection = TColecaoNFe<TAdiCollectionItem>;

// A list inside a list: each declaration owns its additions in adi, so copying a declaration makes
// new copies of those too.
struct TDICollectionItem : TNFeObjeto<TDICollectionItem> {
    std::string nDi;
    TDateTime dDi;
    std::string xLocDesemb;
    std::string UFDesemb;
    TDateTime dDesemb;
    TpcnTipoViaTransp tpViaTransp = tvMaritima;
    double vAFRMM = 0;
    TpcnTipoIntermedio tpIntermedio = tiContaPropria;
    std::string CNPJ;
    std::string UFTerceiro;
    std::string cExportador;
    TAdiCollection adi;
};
using TDICollection = TColecaoNFe<TDICollectionItem>;

// nRE, chNFe and qExport come from the inner group exportInd, and stay empty and zero when the
// element has only nDraw.
struct TdetExportCollectionItem : TNFeObjeto<TdetExportCollectionItem> {
    std::string nDraw;
    std::string nRE;
    std::string chNFe;
    double qExport = 0;
};
using TdetExportCollection = TColecaoNFe<TdetExportCollectionItem>;

struct TRastroCollectionItem : TNFeObjeto<TRastroCollectionItem> {
    std::string nLote;
    double qLote = 0;
    TDateTime dFab;
    TDateTime dVal;
    std::string cAgreg;
};
using TRastroCollection = TColecaoNFe<TRastroCollectionItem>;

// Weights, power and similar data are kept as texts, without numeric conversion. The years and the
// codes held as int read as 0 when their tag is absent.
struct TveicProd : TNFeObjeto<TveicProd> {
    TpcnTipoOperacao tpOP = toVendaConcessionaria;
    std::string chassi;
    std::string cCor;
    std::string xCor;
    std::string pot;
    std::string Cilin;
    std::string pesoL;
    std::string pesoB;
    std::string nSerie;
    std::string tpComb;
    std::string nMotor;
    std::string CMT;
    std::string dist;
    int anoMod = 0;
    int anoFab = 0;
    std::string tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    std::string VIN;
    TpcnCondicaoVeiculo condVeic = cvAcabado;
    std::string cMod;
    std::string cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;

    // The description of the fuel code tpComb ("02 - GASOLINA"); an unknown code as it is.
    std::string CombDescricao() const;
};

struct TmedCollectionItem : TNFeObjeto<TmedCollectionItem> {
    std::string cProdANVISA;
    std::string xMotivoIsencao;
    std::string nLote;
    double qLote = 0;
    TDateTime dFab;
    TDateTime dVal;
    double vPMC = 0;
};
using TmedCollection = TColecaoNFe<TmedCollectionItem>;

struct TarmaCollectionItem : TNFeObjeto<TarmaCollectionItem> {
    TpcnTipoArma tpArma = taUsoPermitido;
    std::string nSerie;
    std::string nCano;
    std::string descr;
};
using TarmaCollection = TColecaoNFe<TarmaCollectionItem>;

struct TCIDE : TNFeObjeto<TCIDE> {
    double qBCProd = 0;
    double vAliqProd = 0;
    double vCIDE = 0;
};

struct TICMSComb : TNFeObjeto<TICMSComb> {
    double vBCICMS = 0;
    double vICMS = 0;
    double vBCICMSST = 0;
    double vICMSST = 0;
};

struct TICMSInter : TNFeObjeto<TICMSInter> {
    double vBCICMSSTDest = 0;
    double vICMSSTDest = 0;
};

struct TICMSCons : TNFeObjeto<TICMSCons> {
    double vBCICMSSTCons = 0;
    double vICMSSTCons = 0;
    std::string UFcons;
};

struct Tencerrante : TNFeObjeto<Tencerrante> {
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    double vEncIni = 0;
    double vEncFin = 0;
};

struct TorigCombCollectionItem : TNFeObjeto<TorigCombCollectionItem> {
    TindImport indImport = iiNacional;
    int cUFOrig = 0;
    double pOrig = 0;
};
using TorigCombCollection = TColecaoNFe<TorigCombCollectionItem>;

struct TComb : TNFeObjeto<TComb> {
    int cProdANP = 0;
    double pMixGN = 0;
    std::string descANP;
    double pGLP = 0;
    double pGNn = 0;
    double pGNi = 0;
    double vPart = 0;
    std::string CODIF;
    double qTemp = 0;
    // Read from the tag UFCons. ICMSCons below has a field of the same name, filled from its own
    // inner group.
    std::string UFcons;
    TCIDE CIDE;
    // Filled from the group ICMSComb of the fuel data; it has nothing to do with the item's
    // Imposto.ICMS.
    TICMSComb ICMS;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
    double pBio = 0;
    TorigCombCollection origComb;
};

// The reader pairs the three values by position: the second gCred takes the second pCredPresumido
// and the second vCredPresumido of the item.
struct TCredPresumidoCollectionItem : TNFeObjeto<TCredPresumidoCollectionItem> {
    std::string cCredPresumido;
    double pCredPresumido = 0;
    double vCredPresumido = 0;
};
using TCredPresumidoCollection = TColecaoNFe<TCredPresumidoCollectionItem>;

struct TProd : TNFeObjeto<TProd> {
    std::string cProd;
    // Comes from the nItem attribute of the det element, not from a tag of prod.
    int nItem = 0;
    std::string cEAN;
    std::string cBarra;
    std::string xProd;
    std::string NCM;
    TNVECollection NVE;
    std::string EXTIPI;
    std::string CFOP;
    std::string uCom;
    double qCom = 0;
    // Unit prices are read as tcDe10, quantities as tcDe4 and amounts as tcDe2. The reader takes
    // vProd from the text and does not recompute it from quantity and price.
    double vUnCom = 0;
    double vProd = 0;
    std::string cEANTrib;
    std::string cBarraTrib;
    std::string uTrib;
    double qTrib = 0;
    double vUnTrib = 0;
    double vFrete = 0;
    double vSeg = 0;
    double vDesc = 0;
    double vOutro = 0;
    TpcnIndicadorTotal IndTot = itSomaTotalNFe;
    TDICollection DI;
    std::string xPed;
    std::string nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    // A single member and not a list, as comb is: an item that is no vehicle still has one, with
    // its texts empty and its numbers zero.
    TveicProd veicProd;
    TmedCollection med;
    TarmaCollection arma;
    TComb comb;
    std::string nRECOPI;
    std::string nFCI;
    std::string CEST;
    TpcnIndEscala indEscala = ieNenhum;
    std::string CNPJFab;
    std::string cBenef;
    TCredPresumidoCollection CredPresumido;
};

// ---- Item taxes -------------------------------------------------------------------------------

struct TICMS : TNFeObjeto<TICMS> {
    // One structure serves every ICMS variant. The reader looks for all these tags in whatever
    // variant the item has, so adding a field for a new variant means one member here and one read
    // in LerICMS.
    TpcnOrigemMercadoria orig = oeNacional;
    // A code that occurs in several groups has a value per group: CST 10 read inside ICMSPart
    // becomes cstPart10, while in an ordinary group it stays cst10.
    TpcnCSTIcms CST = cst00;
    TpcnCSOSNIcms CSOSN = csosnVazio;
    TpcnDeterminacaoBaseIcms modBC = dbiMargemValorAgregado;
    double pRedBC = 0;
    double vBC = 0;
    double pICMS = 0;
    double vICMS = 0;
    TpcnDeterminacaoBaseIcmsST modBCST = dbisPrecoTabelado;
    double pMVAST = 0;
    double pRedBCST = 0;
    double vBCST = 0;
    double pICMSST = 0;
    double vICMSST = 0;
    std::string UFST;
    double pBCOp = 0;
    double vBCSTRet = 0;
    double vICMSSTRet = 0;
    TpcnMotivoDesoneracaoICMS motDesICMS = mdiTaxi;
    double pCredSN = 0;
    double vCredICMSSN = 0;
    double vBCSTDest = 0;
    double vICMSSTDest = 0;
    double vICMSDeson = 0;
    double vICMSOp = 0;
    double pDif = 0;
    double vICMSDif = 0;
    double vBCFCP = 0;
    double pFCP = 0;
    double vFCP = 0;
    double vBCFCPST = 0;
    double pFCPST = 0;
    double vFCPST = 0;
    double vBCFCPSTRet = 0;
    double pFCPSTRet = 0;
    double vFCPSTRet = 0;
    double pST = 0;
    double pRedBCEfet = 0;
    double vBCEfet = 0;
    double pICMSEfet = 0;
    double vICMSEfet = 0;
    double vICMSSubstituto = 0;
    double vICMSSTDeson = 0;
    TpcnMotivoDesoneracaoICMS motDesICMSST = mdiTaxi;
    double pFCPDif = 0;
    double vFCPDif = 0;
    double vFCPEfet = 0;
    double adRemICMS = 0;
    double vICMSMono = 0;
    double qBCMono = 0;
    double adRemICMSReten = 0;
    double vICMSMonoReten = 0;
    double qBCMonoReten = 0;
    double pRedAdRem = 0;
    // Read only when pRedAdRem is not zero; otherwise it keeps the value it had.
    TmotRedAdRem motRedAdRem = motTranspColetivo;
    double vICMSMonoOp = 0;
    double vICMSMonoDif = 0;
    double adRemICMSRet = 0;
    double vICMSMonoRet = 0;
    double qBCMonoRet = 0;
    // Three states: "1" reads as tieSim, "0" as tieNao, and an absent or different text as
    // tieNenhum, which keeps "not stated" apart from "no".
    TIndicadorEx indDeduzDeson = tieNenhum;
    std::string cBenefRBC;
};

struct TIPI : TNFeObjeto<TIPI> {
    std::string clEnq;
    std::string CNPJProd;
    std::string cSelo;
    int qSelo = 0;
    std::string cEnq;
    // When the IPI group has neither IPITrib nor IPINT, the reader derives this from Ide.tpNF:
    // ipi53 for tnEntrada, ipi03 for tnSaida.
    TpcnCstIpi CST = ipi00;
    double vBC = 0;
    double qUnid = 0;
    double vUnid = 0;
    double pIPI = 0;
    double vIPI = 0;
};

struct TII : TNFeObjeto<TII> {
    double vBc = 0;
    double vDespAdu = 0;
    double vII = 0;
    double vIOF = 0;
};

struct TPIS : TNFeObjeto<TPIS> {
    TpcnCstPis CST = pis01;
    double vBC = 0;
    double pPIS = 0;
    double vPIS = 0;
    double qBCProd = 0;
    double vAliqProd = 0;
};

struct TPISST : TNFeObjeto<TPISST> {
    double vBc = 0;
    double pPis = 0;
    double qBCProd = 0;
    double vAliqProd = 0;
    double vPIS = 0;
    TIndSomaPISST indSomaPISST = ispNenhum;
};

struct TCOFINS : TNFeObjeto<TCOFINS> {
    TpcnCstCofins CST = cof01;
    double vBC = 0;
    double pCOFINS = 0;
    double vCOFINS = 0;
    double vBCProd = 0;
    double vAliqProd = 0;
    double qBCProd = 0;
};

struct TCOFINSST : TNFeObjeto<TCOFINSST> {
    double vBC = 0;
    double pCOFINS = 0;
    double qBCProd = 0;
    double vAliqProd = 0;
    double vCOFINS = 0;
    TIndSomaCOFINSST indSomaCOFINSST = iscNenhum;
};

struct TISSQN : TNFeObjeto<TISSQN> {
    double vBC = 0;
    double vAliq = 0;
    double vISSQN = 0;
    int cMunFG = 0;
    std::string cListServ;
    TpcnISSQNcSitTrib cSitTrib = ISSQNcSitTribVazio;
    double vDeducao = 0;
    double vOutro = 0;
    double vDescIncond = 0;
    double vDescCond = 0;
    TpcnindISSRet indISSRet = iirSim;
    double vISSRet = 0;
    TpcnindISS indISS = iiExigivel;
    std::string cServico;
    int cMun = 0;
    int cPais = 0;
    std::string nProcesso;
    TpcnindIncentivo indIncentivo = iiSim;
};

struct TICMSUFDest : TNFeObjeto<TICMSUFDest> {
    double vBCUFDest = 0;
    double vBCFCPUFDest = 0;
    double pFCPUFDest = 0;
    double pICMSUFDest = 0;
    double pICMSInter = 0;
    double pICMSInterPart = 0;
    double vFCPUFDest = 0;
    double vICMSUFDest = 0;
    double vICMSUFRemet = 0;
};

// Every tax is there for every item, whether or not the text has its group. For an item just read,
// a missing PIS group leaves CST pis01 with zero amounts.
struct TImposto : TNFeObjeto<TImposto> {
    double vTotTrib = 0;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
};

// One pair per item, while the remarks of the whole document are lists in TInfAdic. xCampo is an
// attribute of the element and xTexto a tag inside it.
struct TobsItem : TNFeObjeto<TobsItem> {
    std::string xCampo;
    std::string xTexto;
};

struct TDetCollectionItem : TNFeObjeto<TDetCollectionItem> {
    TProd Prod;
    TImposto Imposto;
    // This and vIPIDevol come from impostoDevol, a sibling of imposto in the item, hence their
    // place outside TImposto.
    double pDevol = 0;
    double vIPIDevol = 0;
    std::string infAdProd;
    TobsItem obsCont;
    TobsItem obsFisco;
};
using TDetCollection = TColecaoNFe<TDetCollectionItem>;

// ---- Totals to end ----------------------------------------------------------------------------

struct TICMSTot : TNFeObjeto<TICMSTot> {
    // The reader takes the totals from the text and does not add them up from Det, so changing an
    // item leaves them as they were.
    double vBC = 0, vICMS = 0, vICMSDeson = 0, vFCPUFDest = 0, vICMSUFDest = 0, vICMSUFRemet = 0, vFCP = 0;
    double vBCST = 0, vST = 0, vFCPST = 0, vFCPSTRet = 0, vProd = 0, vFrete = 0, vSeg = 0, vDesc = 0;
    double vII = 0, vIPI = 0, vIPIDevol = 0, vPIS = 0, vCOFINS = 0, vOutro = 0, vNF = 0, vTotTrib = 0;
    double vICMSMono = 0, vICMSMonoReten = 0, vICMSMonoRet = 0, qBCMono = 0, qBCMonoReten = 0, qBCMonoRet = 0;
};

struct TISSQNtot : TNFeObjeto<TISSQNtot> {
    double vServ = 0, vBC = 0, vISS = 0, vPIS = 0, vCOFINS = 0;
    TDateTime dCompet;
    double vDeducao = 0, vOutro = 0, vDescIncond = 0, vDescCond = 0, vISSRet = 0;
    // An absent tag reads as RTISSNenhum from layout 3 on, not as this starting value.
    TpcnRegTribISSQN cRegTrib = RTISSMicroempresaMunicipal;
};

struct TretTrib : TNFeObjeto<TretTrib> {
    double vRetPIS = 0, vRetCOFINS = 0, vRetCSLL = 0, vBCIRRF = 0, vIRRF = 0, vBCRetPrev = 0, vRetPrev = 0;
};

struct TTotal : TNFeObjeto<TTotal> {
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
};

struct TTransporta : TNFeObjeto<TTransporta> {
    std::string CNPJCPF;
    std::string xNome;
    std::string IE;
    std::string xEnder;
    std::string xMun;
    std::string UF;
};

struct TretTransp : TNFeObjeto<TretTransp> {
    double vServ = 0;
    double vBCRet = 0;
    double pICMSRet = 0;
    double vICMSRet = 0;
    std::string CFOP;
    int cMunFG = 0;
};

// The common fields of veicTransp, a single member, and of the Reboque list; the two types below
// add only an Assign of their own.
struct TVeiculo {
    std::string placa;
    std::string UF;
    std::string RNTC;
};
struct TveicTransp : TVeiculo, TNFeObjeto<TveicTransp> {};
struct TreboqueCollectionItem : TVeiculo, TNFeObjeto<TreboqueCollectionItem> {};
using TreboqueCollection = TColecaoNFe<TreboqueCollectionItem>;

struct TLacresCollectionItem : TNFeObjeto<TLacresCollectionItem> {
    std::string nLacre;
};
using TLacresCollection = TColecaoNFe<TLacresCollectionItem>;

// Each volume owns its seals, which the reader takes while that volume is the group at the level
// above.
struct TVolCollectionItem : TNFeObjeto<TVolCollectionItem> {
    int qVol = 0;
    std::string esp;
    std::string marca;
    std::string nVol;
    double pesoL = 0;
    double pesoB = 0;
    TLacresCollection Lacres;
};
using TVolCollection = TColecaoNFe<TVolCollectionItem>;

struct TTransp : TNFeObjeto<TTransp> {
    TpcnModalidadeFrete modFrete = mfContaEmitente;
    TTransporta Transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TVolCollection Vol;
    TreboqueCollection Reboque;
    std::string vagao;
    std::string balsa;
};

struct TFat : TNFeObjeto<TFat> {
    std::string nFat;
    double vOrig = 0;
    double vDesc = 0;
    double vLiq = 0;
};

struct TDupCollectionItem : TNFeObjeto<TDupCollectionItem> {
    std::string nDup;
    TDateTime dVenc;
    double vDup = 0;
};
using TDupCollection = TColecaoNFe<TDupCollectionItem>;

// Fat and Dup are independent: the reader accepts either without the other.
struct TCobr : TNFeObjeto<TCobr> {
    TFat Fat;
    TDupCollection Dup;
};

// No card brand: a value outside the brand names.
inline constexpr TpcnBandeiraCartao bcNenhuma = TpcnBandeiraCartao(255);

struct TpagCollectionItem : TNFeObjeto<TpagCollectionItem> {
    TpcnIndicadorPagamento indPag = ipNenhum;
    TpcnFormaPagamento tPag = fpDinheiro;
    std::string xPag;
    double vPag = 0;
    TtpIntegra tpIntegra = tiNaoInformado;
    std::string CNPJ;
    // Stays bcNenhuma for a payment without a card group. With one, the code goes through the
    // brand table, where a text without a match gives the table's first value.
    TpcnBandeiraCartao tBand = bcNenhuma;
    std::string cAut;
    TDateTime dPag;
    std::string CNPJPag;
    std::string UFPag;
    std::string CNPJReceb;
    std::string idTermPag;
};

// A list with one value beside it. vTroco belongs to the payment group as a whole and not to an
// item, so Clear, inherited from the list, removes the items and leaves vTroco.
class TpagCollection : public TColecaoNFe<TpagCollectionItem> {
public:
    double vTroco = 0;
    // Hides the list's own Assign, which would copy the items and leave vTroco behind. A copy with
    // = does not pass here: the generated operator copies the base and vTroco by itself. A further
    // field needs a line in this method.
    void Assign(const TpagCollection& Source) {
        vTroco = Source.vTroco;
        TColecaoNFe<TpagCollectionItem>::Assign(Source);
    }
};

struct TobsContCollectionItem : TNFeObjeto<TobsContCollectionItem> {
    std::string xCampo;
    std::string xTexto;
};
using TobsContCollection = TColecaoNFe<TobsContCollectionItem>;
struct TobsFiscoCollectionItem : TNFeObjeto<TobsFiscoCollectionItem> {
    std::string xCampo;
    std::string xTexto;
};
using TobsFiscoCollection = TColecaoNFe<TobsFiscoCollectionItem>;

struct TprocRefCollectionItem : TNFeObjeto<TprocRefCollectionItem> {
    std::string nProc;
    TpcnIndicadorProcesso indProc = ipSEFAZ;
    TtpAto tpAto = taNenhum;
};
using TprocRefCollection = TColecaoNFe<TprocRefCollectionItem>;

struct TInfAdic : TNFeObjeto<TInfAdic> {
    std::string infAdFisco;
    std::string infCpl;
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;
};

struct TExporta : TNFeObjeto<TExporta> {
    std::string UFembarq;
    std::string xLocEmbarq;
    std::string UFSaidaPais;
    std::string xLocExporta;
    std::string xLocDespacho;
};

struct TCompra : TNFeObjeto<TCompra> {
    std::string xNEmp;
    std::string xPed;
    std::string xCont;
};

struct TForDiaCollectionItem : TNFeObjeto<TForDiaCollectionItem> {
    // An attribute of forDia; a text that is not a number reads as 0.
    int dia = 0;
    double qtde = 0;
};
using TForDiaCollection = TColecaoNFe<TForDiaCollectionItem>;

struct TDeducCollectionItem : TNFeObjeto<TDeducCollectionItem> {
    std::string xDed;
    double vDed = 0;
};
using TDeducCollection = TColecaoNFe<TDeducCollectionItem>;

struct TCana : TNFeObjeto<TCana> {
    std::string safra;
    std::string ref;
    TForDiaCollection fordia;
    double qTotMes = 0;
    double qTotAnt = 0;
    double qTotGer = 0;
    TDeducCollection deduc;
    double vFor = 0;
    double vTotDed = 0;
    double vLiqFor = 0;
};

// ---- The document -----------------------------------------------------------------------------

class TNFe : public TNFeObjeto<TNFe> {
public:
    TInfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    TAvulsa Avulsa;
    TDest Dest;
    TRetirada Retirada;
    TEntrega Entrega;
    TautXMLCollection autXML;
    // In the order of the text. Prod.nItem holds the number each item carries, which the reader
    // does not compare with its 0-based position here.
    TDetCollection Det;
    TTotal Total;
    TCobr Cobr;
    TpagCollection pag;
    TTransp Transp;
    TinfIntermed infIntermed;
    TInfAdic InfAdic;
    TExporta exporta;
    TCompra compra;
    TCana cana;
    TinfNFeSupl infNFeSupl;
    // Refilled by each read: a text without a Signature leaves these values empty.
    TSignature signature;
    TProcNFe procNFe;
    TinfRespTec infRespTec;

    // The text the document was read from, byte for byte as SetXMLString was given it: what is
    // stored, sent or put in an envelope for a loaded document (its signature is over these bytes;
    // the model written again is another text). Empty for a document built in memory.
    std::string XMLOriginal;

    // Reads an NF-e XML text (UTF-8, or CP1252 bytes) into this document over its current
    // content and keeps the text in XMLOriginal; the reader's errors reach the caller, with the
    // document (XMLOriginal too) as it was.
    void SetXMLString(const std::string& AValue);
};

}  // namespace vantre
