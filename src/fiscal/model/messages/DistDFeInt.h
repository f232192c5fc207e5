#pragma once
// The national distribution of the documents and events a taxpayer takes part in, numbered by a
// sequential NSU: the request distDFeInt (TDistDFeInt: from an NSU on, one NSU, or one access key)
// and the reader of its answer retDistDFeInt (TRetDistDFeInt), whose documents arrive as docZip
// items: Base64 of a gzip (or zlib, or zip) compressed document.

#include <string>

#include "base/DateTime.h"
#include "base/Exception.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnConversaoNFe.h"
#include "fiscal/model/pcnGerador.h"
#include "fiscal/model/pcnLeitor.h"
#include "fiscal/model/pcnNFeColecao.h"

namespace vantre {

class TDistDFeInt {
public:
    TDistDFeInt(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg, std::string AtagconsChDFe,
                std::string AtagchDFe, bool AGerarcUFAutor);

    TGerador Gerador;
    TpcnTipoAmbiente tpAmb = taProducao;
    int cUFAutor = 0;
    std::string CNPJCPF;
    std::string ultNSU;
    std::string NSU;
    std::string Chave;

    // Writes the request into Gerador.ArquivoFormatoXML; true when no alert was raised.
    bool GerarXML();
    // yyyymmddhhnnss + "-con-dist-dfe.xml".
    std::string ObterNomeArquivo() const;

private:
    std::string FVersao, FNameSpace, FtagGrupoMsg, FtagconsChDFe, FtagchDFe;
    bool FGerarcUFAutor;
};

// The reading of an answer stops at a document it cannot take (an unknown schema, a document that
// is not Base64 or not compressed, or one that grows past the limit): the items before it stay.
VANTRE_EXCEPTION(EDistribuicaoDFe, Exception);

struct TresDFe {
    std::string chDFe;
    std::string CNPJCPF;
    std::string xNome;
    std::string IE;
    TDateTime dhEmi;
    TpcnTipoNFe tpNF = tnEntrada;
    double vNF = 0;
    std::string digVal;
    TDateTime dhRecbto;
    std::string nProt;
    TSituacaoDFe cSitDFe = snAutorizado;
};

struct TresEvento {
    int cOrgao = 0;
    std::string CNPJCPF;
    std::string chDFe;
    TDateTime dhEvento;
    TpcnTpEvento tpEvento = teNaoMapeado;
    int8_t nSeqEvento = 0;
    std::string xEvento;
    TDateTime dhRecbto;
    std::string nProt;
};

struct TDetEventoCTe {
    std::string chCTe;
    TpcteModal modal = mdRodoviario;
    TDateTime dhEmi;
    std::string nProt;
    TDateTime dhRecbto;
};

struct TDetEventoEmit {
    std::string CNPJ;
    std::string IE;
    std::string xNome;
};

struct TitensAverbadosCollectionItem : TNFeObjeto<TitensAverbadosCollectionItem> {
    TDateTime dhEmbarque;
    TDateTime dhAverbacao;
    std::string nDue;
    int nItem = 0;
    int nItemDue = 0;
    int qItem = 0;
    int motAlteracao = 0;
};
using TitensAverbadosCollection = TColecaoNFe<TitensAverbadosCollectionItem>;

struct TprocEvento_DetEvento {
    std::string versao;
    std::string descEvento;
    std::string nProt;
    std::string xJust;
    std::string xCorrecao;
    int tpAutor = 0;
    std::string verAplic;
    TDetEventoCTe CTe;
    TDetEventoEmit emit;
    TitensAverbadosCollection itensAverbados;
};

struct TprocEvento_RetInfEvento {
    std::string Id;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    std::string chDFe;
    TpcnTpEvento tpEvento = teNaoMapeado;
    std::string xEvento;
    int nSeqEvento = 0;
    std::string CNPJDest;
    std::string emailDest;
    int cOrgaoAutor = 0;
    TDateTime dhRegEvento;
    std::string nProt;
};

struct TprocEvento {
    std::string Id;
    int cOrgao = 0;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string CNPJ;
    std::string chDFe;
    TDateTime dhEvento;
    TpcnTpEvento tpEvento = teNaoMapeado;
    int nSeqEvento = 0;
    std::string verEvento;
    TprocEvento_DetEvento detEvento;
    TprocEvento_RetInfEvento RetinfEvento;
};

struct TdocZipCollectionItem : TNFeObjeto<TdocZipCollectionItem> {
    std::string NSU;
    TSchemaDFe schema = schresNFe;
    std::string InfZip;
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
    std::string XML;      // the decompressed document, with an XML declaration (UTF-8)
    std::string NomeArq;  // set by the service when it saves the document
};
using TdocZipCollection = TColecaoNFe<TdocZipCollectionItem>;

class TRetDistDFeInt {
public:
    explicit TRetDistDFeInt(std::string AtpDFe);

    TLeitor Leitor;
    std::string versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    TDateTime dhResp;
    std::string ultNSU;
    std::string maxNSU;
    std::string XML;  // the whole answer (UTF-8)
    TdocZipCollection docZip;

    // Reads Leitor.Arquivo: false when it holds no retDistDFeInt. Raises EDistribuicaoDFe (or the
    // schema's ESchemaDFeInvalido) at a document it cannot take, the earlier items kept.
    bool LerXml();
    bool LerXMLFromFile(const std::string& CaminhoArquivo);

private:
    std::string FtpDFe;
    void LerDocumento(TdocZipCollectionItem& item, const std::string& documento);
};

// The file name a downloaded document is saved under, by its schema ("" for a schema with none).
// The names come from the authority's data: a key that is not 44 digits (or an event identifier
// that is not 52) gives no name, so such an item is neither listed nor saved.
std::string NomeArquivoDocZip(const TdocZipCollectionItem& item);

// The largest document a docZip item may inflate to.
inline constexpr size_t kTamanhoMaximoDocZip = 10 * 1024 * 1024;

// The bytes of a compressed document: gzip or zlib (told by the header) or the first entry of a zip
// archive; EDistribuicaoDFe when it is damaged or grows past `limite`.
std::string DescompactarDocumento(std::string_view dados, size_t limite = kTamanhoMaximoDocZip);

}  // namespace vantre
