#pragma once
// TCFeCanc: the CF-e cancellation document. The SAT component fills it from the sale's CF-e and
// sends its application's form (ApenasTagsAplicacao) to the device, which answers with the
// authorised cancellation; that text is read back, kept and printed. TCFeCancW writes it through
// the field writer (alerts never stop it), TCFeCancR reads it through the field reader.
//
// Its groups share names with those of the sale and live in the namespace pcnCFeCanc
// (pcnCFeCanc::TInfCFe, pcnCFeCanc::Tide ...).

#include <string>

#include "fiscal/model/pcnGerador.h"
#include "fiscal/model/pcnLeitor.h"
#include "fiscal/model/pcnNFeColecao.h"
#include "fiscal/model/pcnSignature.h"
#include "fiscal/sat/CFeComum.h"

namespace vantre {

namespace pcnCFeCanc {

struct TInfCFe : TEmissaoCFe, TNFeObjeto<TInfCFe> {
    double versao = 0;
    std::string ID;      // the cancellation's key: its 44 digits
    std::string chCanc;  // the key of the sale cancelled, with the "CFe" prefix
};

struct Tide : TEmissaoCFe, TNFeObjeto<Tide> {
    int cUF = 0;
    int cNF = 0;
    int modelo = 0;
    int nserieSAT = 0;
    int nCFe = 0;
    int cDV = 0;
    std::string CNPJ;  // the software house
    std::string signAC;
    std::string assinaturaQRCODE;
    int numeroCaixa = 0;
};

using TenderEmit = pcnCFe::TenderEmit;

struct TEmit : TNFeObjeto<TEmit> {
    std::string CNPJ;
    std::string xNome;
    std::string xFant;
    TenderEmit EnderEmit;
    std::string IE;
    std::string IM;
};

struct TDest : TNFeObjeto<TDest> {
    std::string CNPJCPF;
};

struct TTotal : TNFeObjeto<TTotal> {
    TMoeda vCFe;
};

using TobsFiscoCollectionItem = pcnCFe::TobsFiscoCollectionItem;
using TobsFiscoCollection = pcnCFe::TobsFiscoCollection;

struct TInfAdic : TNFeObjeto<TInfAdic> {
    TobsFiscoCollection obsFisco;
};

}  // namespace pcnCFeCanc

class TCFeCanc : public TDocumentoCFe, public TNFeObjeto<TCFeCanc> {
public:
    TCFeCanc() { Clear(); }

    pcnCFeCanc::TInfCFe infCFe;
    pcnCFeCanc::Tide ide;
    pcnCFeCanc::TEmit Emit;
    pcnCFeCanc::TDest Dest;
    pcnCFeCanc::TTotal Total;
    pcnCFeCanc::TInfAdic InfAdic;
    TSignature signature;

    // Empties infCFe, the device's and the issuer's fields of ide and Emit, then ClearSessao.
    void Clear();
    // Empties what changes with each document: XMLOriginal, NomeArquivo, cNF, nCFe, the issue
    // date-time, cDV and assinaturaQRCODE of ide, Dest, Total, InfAdic and signature.
    void ClearSessao();

    std::string GerarXML(bool ApenasTagsAplicacao) override;
    // The document is cleared first.
    void SetXMLString(const std::string& AValue) override;
};

using TLoteCFeCancCollection = TColecaoNFe<TCFeCanc>;

class TCFeCancW {
public:
    explicit TCFeCancW(TCFeCanc& AOwner);
    TCFeCancW(const TCFeCancW&) = delete;
    TCFeCancW& operator=(const TCFeCancW&) = delete;

    TGerador Gerador;
    TCFeCanc& CFeCanc;
    pcnCFeW::TGeradorOpcoes Opcoes;

    // Writes the document, with its XML declaration, into Gerador.ArquivoFormatoXML; true when
    // the field writer collected no alert.
    bool GerarXml(bool ApenasTagsAplicacao);
    // The digits of infCFe.ID + "-can-cfe.xml".
    std::string ObterNomeArquivo() const;

private:
    bool FApenasTagsAplicacao = false;
    bool Completo() const { return !FApenasTagsAplicacao; }
    void GerarInfCFe();
    void GerarIde();
    void GerarEmit();
    void GerarDest();
    void GerarTotal();
    void GerarInfAdic();
};

class TCFeCancR {
public:
    explicit TCFeCancR(TCFeCanc& AOwner) : CFeCanc(AOwner) {}
    TCFeCancR(const TCFeCancR&) = delete;
    TCFeCancR& operator=(const TCFeCancR&) = delete;

    TLeitor Leitor;
    TCFeCanc& CFeCanc;

    // Reads Leitor.Arquivo into the cleared document; true. A malformed date or time raises the
    // field reader's error.
    bool LerXml();
};

}  // namespace vantre
