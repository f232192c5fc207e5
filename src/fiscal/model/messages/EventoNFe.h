#pragma once
// The events of an NF-e or NFC-e (cancellation, correction letter, the recipient's manifestations,
// EPEC, suspension extensions, delivery proofs and failures, interested party, financial
// reconciliation): the model of one event request and of one registered answer, and TEventoNFe,
// the writer of the batch request envEvento, its file names and its readers (event XML, event INI).
//
// The writer reports, it does not raise: every problem is an alert line and the batch is still
// written; the sending service decides by the schema validation. Each evento is signed on its own
// by the sending service after GerarXml.

#include <cstdint>
#include <string>

#include "base/DateTime.h"
#include "base/Exception.h"
#include "fiscal/model/messages/DAZaXmlWriter.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnConversaoNFe.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/model/pcnNFeColecao.h"
#include "fiscal/model/pcnSignature.h"

namespace vantre {

VANTRE_EXCEPTION(EventoException, Exception);

// The correction letter's conditions of use, stored when xCondUso is given empty.
inline constexpr const char* kCondicaoUsoCCe =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
    "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
    "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
    "calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
    "dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

struct TDestinatario : TNFeObjeto<TDestinatario> {
    std::string UF;
    std::string CNPJCPF;
    std::string idEstrangeiro;
    std::string IE;
};

struct TitemPedidoCollectionItem : TNFeObjeto<TitemPedidoCollectionItem> {
    int numItem = 0;
    double qtdeItem = 0;
};
using TitemPedidoCollection = TColecaoNFe<TitemPedidoCollectionItem>;

// The authorised parties of the interested-party event: the same item as the document's autXML.
using TautXMLEventoCollection = TautXMLCollection;

struct TdetPagCollectionItem : TNFeObjeto<TdetPagCollectionItem> {
    TpcnIndicadorPagamento indPag = ipNenhum;
    TpcnFormaPagamento tPag = fpDinheiro;
    std::string xPag;
    double vPag = 0;
    TDateTime dPag;
    std::string CNPJPag;
    std::string UFPag;
    std::string CNPJIF;
    TpcnBandeiraCartao tBand = TpcnBandeiraCartao(255);
    std::string cAut;
    std::string CNPJReceb;
    std::string UFReceb;
};
using TdetPagCollection = TColecaoNFe<TdetPagCollectionItem>;

class TDetEvento : public TNFeObjeto<TDetEvento> {
public:
    std::string versao;
    std::string descEvento;
    std::string xCorrecao;
    const std::string& xCondUso() const { return FxCondUso; }
    // An empty text stores the correction letter's conditions of use.
    void SetxCondUso(const std::string& valor) { FxCondUso = valor.empty() ? kCondicaoUsoCCe : valor; }
    std::string nProt;
    std::string xJust;
    int cOrgaoAutor = 0;
    TpcnTipoAutor tpAutor = taEmpresaEmitente;
    std::string verAplic;
    TDateTime dhEmi;
    TpcnTipoNFe tpNF = tnSaida;
    std::string IE;
    TDestinatario dest;
    double vNF = 0;
    double vICMS = 0;
    double vST = 0;
    TitemPedidoCollection itemPedido;
    std::string idPedidoCancelado;
    std::string chNFeRef;
    TDateTime dhEntrega;
    std::string nDoc;
    std::string xNome;
    double latGPS = 0;
    double longGPS = 0;
    std::string hashComprovante;
    TDateTime dhHashComprovante;
    std::string nProtEvento;
    TautXMLEventoCollection autXML;
    TAutorizacao tpAutorizacao = taNaoInformar;
    TDateTime dhTentativaEntrega;
    int nTentativa = 0;
    TtpMotivo tpMotivo = tmNaoEncontrado;
    std::string xJustMotivo;
    std::string hashTentativaEntrega;
    TDateTime dhHashTentativaEntrega;
    std::string UF;
    TdetPagCollection detPag;

private:
    std::string FxCondUso;
};

class TInfEvento : public TNFeObjeto<TInfEvento> {
public:
    std::string id;
    // The stored value, or when 0 the state code that opens chNFe (0 when not digits).
    int cOrgao() const;
    void SetcOrgao(int valor) { FcOrgao = valor; }
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string CNPJ;
    std::string chNFe;
    TDateTime dhEvento;
    TpcnTpEvento tpEvento = teNaoMapeado;
    int nSeqEvento = 0;
    std::string versaoEvento;
    TDetEvento detEvento;

    // Takes another event's header: cOrgao (as that event computes it), tpAmb, CNPJ, chNFe,
    // dhEvento, tpEvento, nSeqEvento, versaoEvento; not the Id, not the detail.
    void CopiarCabecalho(const TInfEvento& de);

    std::string DescEvento() const;
    std::string TipoEvento() const;  // the six-digit code; "" when the type has none
    // The printed title of an event type.
    static std::string DescricaoTipoEvento(TpcnTpEvento TipoEvento);

private:
    int FcOrgao = 0;
};

struct TRetchNFePendCollectionItem : TNFeObjeto<TRetchNFePendCollectionItem> {
    std::string ChavePend;
};
using TRetchNFePendCollection = TColecaoNFe<TRetchNFePendCollectionItem>;

// One registration answer (the infEvento of a retEvento).
struct TRetInfEvento : TNFeObjeto<TRetInfEvento> {
    std::string Id;
    std::string NomeArquivo;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    std::string chNFe;
    TpcnTpEvento tpEvento = teNaoMapeado;
    std::string xEvento;
    int nSeqEvento = 0;
    std::string CNPJDest;
    std::string emailDest;
    int cOrgaoAutor = 0;
    TDateTime dhRegEvento;
    std::string nProt;
    TRetchNFePendCollection chNFePend;
    std::string XML;  // UTF-8
};

struct TInfEventoCollectionItem : TNFeObjeto<TInfEventoCollectionItem> {
    TInfEvento InfEvento;
    TSignature signature;
    TRetInfEvento RetInfEvento;
    std::string XML;
};
using TInfEventoCollection = TColecaoNFe<TInfEventoCollectionItem>;

class TEventoNFe : public TDAZaXmlWriter {
public:
    TEventoNFe() = default;

    int64_t idLote = 0;
    TInfEventoCollection Evento;
    std::string Versao;
    std::string XmlEnvio;

    // Writes envEvento into XmlEnvio; always true (the problems are in ListaDeAlertas).
    bool GerarXml() override;
    // The request's file name for an event type; EventoException for a type without one.
    std::string ObterNomeArquivo(TpcnTpEvento tpEvento) const;
    using TDAZaXmlWriter::ObterNomeArquivo;

    // Appends one event read from an envEvento, a single evento or a procEventoNFe (a file or a
    // text); the reader's result.
    bool LerXML(const std::string& CaminhoArquivo);
    bool LerXMLFromString(const std::string& AXML);
    // Replaces the list by the events of an INI text or file; with CCe every event is a correction
    // letter. Raises "String INI informada não é válida." for a text that is neither.
    bool LerFromIni(const std::string& AIniString, bool CCe = false);

protected:
    std::unique_ptr<TDAZaXmlWriterOptions> CriarOpcoes() override;

private:
    TDAZaXmlNode GerarInfEvento(TInfEventoCollectionItem& item);
    void GerarDetEvento(TDAZaXmlNode infEvento, const TInfEvento& ev);
    void GerarDetEPEC(TDAZaXmlNode det, const TInfEvento& ev);
    TDAZaXmlNode GerarDetPag(const TdetPagCollectionItem& pag);
    TDAZaXmlNode GerarIdentificacao(const std::string& idCNPJ, const std::string& idCPF, const std::string& doc);
};

}  // namespace vantre
