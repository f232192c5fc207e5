#pragma once
// TCFe: one CF-e (the electronic fiscal coupon of model 59 that a SAT device signs for a sale)
// in memory, one class per XML group and one field per XML field, named after the tags. One
// document lives as long as its SAT component and serves sale after sale: Clear empties it
// whole, ClearSessao only the data of one sale (the issuer, the versions and the fixed values of
// the identification stay).
//
// The groups share names with those of the NF-e model and of the cancellation, so they live in
// the namespace pcnCFe (pcnCFe::Tide, pcnCFe::TEmit ...). Every class is a plain value holder:
// sub-objects are members created with their owner, lists are owning TColecaoNFe lists, and
// Assign (as the copy operations) is a deep copy. Amounts are TMoeda (four decimals); quantities
// and unit prices plain doubles.

#include <string>

#include "base/DateTime.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnNFeColecao.h"
#include "fiscal/model/pcnSignature.h"
#include "fiscal/sat/CFeComum.h"

namespace vantre {

namespace pcnCFe {

struct TInfCFe : TNFeObjeto<TInfCFe> {
    TMoeda versao;          // layout of the authorised document
    TMoeda versaoDadosEnt;  // layout of the application's form; the writer chooses fields by it
    int versaoSB = 0;       // the device's basic software
    std::string ID;         // the access key: the 44 digits of the Id attribute
    void Clear() { *this = TInfCFe(); }
};

struct Tide : TEmissaoCFe, TNFeObjeto<Tide> {
    int cUF = 0;
    int cNF = 0;
    int modelo = 0;
    int nserieSAT = 0;
    int nCFe = 0;
    int cDV = 0;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string CNPJ;  // the software house that wrote the application
    std::string signAC;
    std::string assinaturaQRCODE;
    int numeroCaixa = 0;

    void Clear() { *this = Tide(); }
    // Empties the data of one sale: cNF, nCFe, the issue date-time, cDV, assinaturaQRCODE.
    void ClearSessao();
};

struct TEmit : TNFeObjeto<TEmit> {
    std::string CNPJ;
    std::string xNome;
    std::string xFant;
    TenderEmit EnderEmit;
    std::string IE;
    std::string IM;
    TpcnRegTrib cRegTrib = RTSimplesNacional;
    TpcnRegTribISSQN cRegTribISSQN = RTISSNenhum;
    TpcnindRatISSQN indRatISSQN = irSim;
    void Clear() { *this = TEmit(); }
};

struct TDest : TNFeObjeto<TDest> {
    std::string CNPJCPF;
    std::string xNome;
    void Clear() { *this = TDest(); }
};

struct TEntrega : TNFeObjeto<TEntrega> {
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    std::string xMun;
    std::string UF;
    void Clear() { *this = TEntrega(); }
};

struct TobsFiscoDetCollectionItem : TNFeObjeto<TobsFiscoDetCollectionItem> {
    std::string xCampoDet;
    std::string xTextoDet;
};
using TobsFiscoDetCollection = TColecaoNFe<TobsFiscoDetCollectionItem>;

struct TProd : TNFeObjeto<TProd> {
    std::string cProd;
    std::string cEAN;
    std::string xProd;
    std::string NCM;
    std::string CEST;
    std::string CFOP;
    std::string uCom;
    bool EhCombustivel = false;  // fuel: truncation and three decimals in the unit price
    double qCom = 0;
    double vUnCom = 0;
    TMoeda vProd;  // computed by the device, as vItem, vRatDesc and vRatAcr
    TpcnindRegra indRegra = irArredondamento;
    TMoeda vDesc;
    TMoeda vOutro;
    TMoeda vItem;
    TMoeda vRatDesc;
    TMoeda vRatAcr;
    TobsFiscoDetCollection obsFiscoDet;
    int64_t cANP = 0;
    void Clear() { *this = TProd(); }
};

struct TICMS : TNFeObjeto<TICMS> {
    TpcnOrigemMercadoria orig = oeNacional;
    TpcnCSTIcms CST = cst00;
    TpcnCSOSNIcms CSOSN = csosnVazio;
    TMoeda pICMS;  // percent
    TMoeda vICMS;
    void Clear() { *this = TICMS(); }
};

// qBCProd is a quantity base and vAliqProd a rate in money per unit; pPIS and pCOFINS are
// percentages; vBC is a value base.
struct TPIS : TNFeObjeto<TPIS> {
    TpcnCstPis CST = pis01;
    TMoeda vBC;
    TMoeda pPIS;
    TMoeda vPIS;
    TMoeda qBCProd;
    TMoeda vAliqProd;
    void Clear() { *this = TPIS(); }
};

struct TPISST : TNFeObjeto<TPISST> {
    TMoeda vBc;
    TMoeda pPis;
    TMoeda qBCProd;
    TMoeda vAliqProd;
    TMoeda vPIS;
    void Clear() { *this = TPISST(); }
};

struct TCOFINS : TNFeObjeto<TCOFINS> {
    TpcnCstCofins CST = cof01;
    TMoeda vBC;
    TMoeda pCOFINS;
    TMoeda vCOFINS;
    TMoeda vAliqProd;
    TMoeda qBCProd;
    void Clear() { *this = TCOFINS(); }
};

struct TCOFINSST : TNFeObjeto<TCOFINSST> {
    TMoeda vBC;
    TMoeda pCOFINS;
    TMoeda qBCProd;
    TMoeda vAliqProd;
    TMoeda vCOFINS;
    void Clear() { *this = TCOFINSST(); }
};

struct TISSQN : TNFeObjeto<TISSQN> {
    TMoeda vDeducISSQN;
    TMoeda vBC;
    TMoeda vAliq;
    TMoeda vISSQN;
    int cMunFG = 0;  // IBGE code of the municipality where the tax is due
    std::string cListServ;
    std::string cServTribMun;
    int cNatOp = 0;  // above 0: a service (ISSQN) item
    TpcnindIncentivo indIncFisc = iiNao;
    void Clear() { *this = TISSQN(); }
};

struct TImposto : TNFeObjeto<TImposto> {
    TMoeda vItem12741;  // approximate tax burden of the item (law 12741)
    TICMS ICMS;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    void Clear() { *this = TImposto(); }
};

struct TDetCollectionItem : TNFeObjeto<TDetCollectionItem> {
    int nItem = 0;
    TProd Prod;
    TImposto Imposto;
    std::string infAdProd;
};
using TDetCollection = TColecaoNFe<TDetCollectionItem>;

struct TICMSTot : TNFeObjeto<TICMSTot> {
    TMoeda vICMS;
    TMoeda vProd;
    TMoeda vDesc;
    TMoeda vPIS;
    TMoeda vCOFINS;
    TMoeda vPISST;
    TMoeda vCOFINSST;
    TMoeda vOutro;
};

struct TISSQNtot : TNFeObjeto<TISSQNtot> {
    TMoeda vBC;
    TMoeda vISS;
    TMoeda vPIS;
    TMoeda vCOFINS;
    TMoeda vPISST;
    TMoeda vCOFINSST;
};

struct TDescAcrEntr : TNFeObjeto<TDescAcrEntr> {
    TMoeda vDescSubtot;
    TMoeda vAcresSubtot;
};

struct TTotal : TNFeObjeto<TTotal> {
    TICMSTot ICMSTot;
    TMoeda vCFe;  // computed by the device
    TISSQNtot ISSQNtot;
    TDescAcrEntr DescAcrEntr;
    TMoeda vCFeLei12741;
    void Clear() { *this = TTotal(); }
};

struct TMPCollectionItem : TNFeObjeto<TMPCollectionItem> {
    TpcnCodigoMP cMP = mpDinheiro;
    TMoeda vMP;
    int cAdmC = 0;     // card acquirer
    std::string cAut;  // authorisation number of a card payment
};

// The payment means of the sale and the change the device computes.
class TMPCollection : public TColecaoNFe<TMPCollectionItem> {
public:
    TMoeda vTroco;
    void Clear() {
        TColecaoNFe<TMPCollectionItem>::Clear();
        vTroco = 0;
    }
    void Assign(const TMPCollection& Source) {
        vTroco = Source.vTroco;
        TColecaoNFe<TMPCollectionItem>::Assign(Source);
    }
};

struct TInfAdic : TNFeObjeto<TInfAdic> {
    std::string infCpl;
    TobsFiscoCollection obsFisco;  // layouts up to 0.07
    void Clear() { *this = TInfAdic(); }
};

}  // namespace pcnCFe

class TCFe : public TDocumentoCFe, public TNFeObjeto<TCFe> {
public:
    TCFe() { Clear(); }

    pcnCFe::TInfCFe infCFe;
    pcnCFe::Tide ide;
    pcnCFe::TEmit Emit;
    pcnCFe::TDest Dest;
    pcnCFe::TEntrega Entrega;
    pcnCFe::TDetCollection Det;
    pcnCFe::TTotal Total;
    pcnCFe::TMPCollection Pagto;
    pcnCFe::TInfAdic InfAdic;
    pcnCFe::TobsFiscoCollection obsFisco;  // layouts 0.08 and later
    TSignature signature;

    // Writer option besides the text options: pad numeric address numbers to three digits.
    bool AjustarTagNro = true;

    void Clear();
    void ClearSessao();

    std::string GerarXML(bool ApenasTagsAplicacao) override;
    // An authorised document (it holds "<nserieSAT>") replaces the whole document; the
    // application's form is read over it, its items and payments appended.
    void SetXMLString(const std::string& AValue) override;
    // The document filled from its INI form, given as text or as the name of a file. The
    // document is not cleared first; an error while the sections are read clears it and gives
    // false. An argument that is no INI text and no file name, or a missing file, raises.
    bool LoadFromIni(const std::string& IniArquivoOuString);
};

// A batch of documents.
using TLoteCFeCollection = TColecaoNFe<TCFe>;

}  // namespace vantre
