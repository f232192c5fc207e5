/*
 * Names the events, services and schemas of the NF-e and declares their conversions. A document
 * kind registers its event reader once with RegistrarStrToTpEvento, and later calls to
 * StrToTpEventoDFe choose that reader by the name of the kind. A service request starts from a
 * TLayOut, which leads to its service name through LayOutToServico and to its schema through
 * LayOutToSchema. The ordinals of TpcnTpEvento, TLayOut, TSchemaNFe and TSchemaDFe are positions
 * in tables of the .cpp, so members and rows have to change together.
 */
#pragma once
// Event types with the per-document-kind reading registry, and the web-service layouts, schema
// names and distribution codes of the NF-e.

#include <string>
#include <string_view>

#include "base/Exception.h"
#include "fiscal/model/pcnConversao.h"

namespace vantre {

// ---- Event types ----------------------------------------------------------------------------

enum TpcnTpEvento : uint8_t {
    // Add new events at the end, with a row at the end of kEventos. A member inserted in the
    // middle shifts the ordinals after it, and those events would be written with the code of a
    // neighbour unless the row goes to the same place. The type covers several document kinds, so
    // a member here need not be readable as an NF-e event.
    teNaoMapeado, teCCe, teCancelamento, teManifDestConfirmacao, teManifDestCiencia, teManifDestDesconhecimento,
    teManifDestOperNaoRealizada, teEncerramento, teEPEC, teInclusaoCondutor, teMultiModal, teRegistroPassagem,
    teRegistroPassagemBRId, teEPECNFe, teRegistroCTe, teRegistroPassagemNFeCancelado, teRegistroPassagemNFeRFID,
    teCTeCancelado, teMDFeCancelado, teVistoriaSuframa, tePedProrrog1, tePedProrrog2, teCanPedProrrog1,
    teCanPedProrrog2, teEventoFiscoPP1, teEventoFiscoPP2, teEventoFiscoCPP1, teEventoFiscoCPP2,
    teRegistroPassagemNFe, teConfInternalizacao, teCTeAutorizado, teMDFeAutorizado, tePrestDesacordo, teGTV,
    teMDFeAutorizado2, teNaoEmbarque, teMDFeCancelado2, teMDFeAutorizadoComCTe, teRegPasNfeProMDFe,
    teRegPasNfeProMDFeCte, teRegPasAutMDFeComCte, teCancelamentoMDFeAutComCTe, teAverbacaoExportacao,
    teAutCteComplementar, teCancCteComplementar, teCTeSubstituicao, teCTeAnulacao, teLiberacaoEPEC,
    teLiberacaoPrazoCanc, teAutorizadoRedespacho, teautorizadoRedespIntermed, teAutorizadoSubcontratacao,
    teautorizadoServMultimodal, teCancSubst, teAlteracaoPoltrona, teComprEntrega, teCancComprEntrega,
    teInclusaoDFe, teAutorizadoSubstituicao, teAutorizadoAjuste, teLiberacaoPrazoCancelado, tePagamentoOperacao,
    teExcessoBagagem, teEncerramentoFisco, teComprEntregaNFe, teCancComprEntregaNFe, teAtorInteressadoNFe,
    teComprEntregaCTe, teCancComprEntregaCTe, teConfirmaServMDFe, teAlteracaoPagtoServMDFe, teCancPrestDesacordo,
    teInsucessoEntregaCTe, teCancInsucessoEntregaCTe, teInsucessoEntregaNFe, teCancInsucessoEntregaNFe,
    teConcFinanceira, teCancConcFinanceira
};

enum TpcnTipoAutor : uint8_t { taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco, taRFB, taOutros };
enum TAutorizacao : uint8_t { taNaoPermite, taPermite, taNaoInformar };
enum TtpMotivo : uint8_t { tmNaoEncontrado, tmRecusa, tmInexistente, tmOutro };

// A document kind's reading function of event codes.
using TStrToTpEvento = TpcnTpEvento (*)(bool& ok, std::string_view s);

struct TStrToTpEventoDFe {
    // A plain function pointer carries no state, so a free function or a lambda without captures
    // fits, but a lambda with captures does not. The function may be called from several threads
    // at once, since lookups hold only a shared lock.
    TStrToTpEvento StrToTpEventoMethod = nullptr;
    // The lookup compares with ==, so an entry stored in any other letter case would not be found.
    std::string NomeDFe;  // upper-cased
};

// The code alone does not identify the event: teNaoEmbarque and teInclusaoDFe are both written
// "110115". Keep the document kind beside a stored code if it has to be read again.
std::string TpEventoToStr(TpcnTpEvento v);   // by ordinal
std::string TpEventoToNome(TpcnTpEvento v);  // short name for folders, or ""
// Knows the codes of the NF-e only. For another document kind call StrToTpEventoDFe, as the same
// code may mean another event there.
TpcnTpEvento StrToTpEventoNFe(bool& ok, std::string_view s);

// The registry of reading functions by document kind. "NFe" is registered before the first use;
// the first registration of a name stays. Safe to call from any thread.
void RegistrarStrToTpEvento(TStrToTpEvento metodo, const std::string& nomeDFe);
// The letter case of the kind does not matter. Register the kind's reader before the first
// document of that kind is read, because until then its codes give teNaoMapeado with ok false.
TpcnTpEvento StrToTpEventoDFe(bool& ok, std::string_view s, const std::string& nomeDFe);

std::string TipoAutorToStr(TpcnTipoAutor v);
TpcnTipoAutor StrToTipoAutor(bool& ok, std::string_view s);
std::string AutorizacaoToStr(TAutorizacao v);
TAutorizacao StrToAutorizacao(bool& ok, std::string_view s);
std::string TpMotivoToStr(TtpMotivo v);
TtpMotivo StrToTpMotivo(bool& ok, std::string_view s);

// ---- Web-service layouts and schemas -------------------------------------------------------

enum TLayOut : uint8_t {
    // The ordinal selects the schema in kSchemaDoLayOut, so a new layout needs an entry at the
    // same position there, and a row in kServicos if it has a service name. The three URL members
    // at the end have no such row, and LayOutToServico gives the empty text for them.
    LayNfeRecepcao, LayNfeRetRecepcao, LayNfeCancelamento, LayNfeInutilizacao, LayNfeConsulta, LayNfeStatusServico,
    LayNfeCadastro, LayNFeCCe, LayNFeEvento, LayNFeEventoAN, LayNFeConsNFeDest, LayNFeDownloadNFe,
    LayNfeAutorizacao, LayNfeRetAutorizacao, LayAdministrarCSCNFCe, LayDistDFeInt, LayNFCeEPEC, LayNFeURLQRCode,
    LayURLConsultaNFe, LayURLConsultaNFCe
};

enum TSchemaNFe : uint8_t {
    // schErro is zero, so a value-initialised schema reads as an error and not as a real one. The
    // names in kNomesSchemaNFe must follow this order.
    schErro, schNfe, schcancNFe, schInutNFe, schEnvCCe, schEnvEventoCancNFe, schEnvConfRecebto, schEnvEPEC,
    schconsReciNFe, schconsSitNFe, schconsStatServ, schconsCad, schenvEvento, schconsNFeDest, schdownloadNFe,
    schretEnviNFe, schadmCscNFCe, schdistDFeInt, scheventoEPEC, schCancSubst, schPedProrrog1, schPedProrrog2,
    schCanPedProrrog1, schCanPedProrrog2, schManifDestConfirmacao, schManifDestCiencia, schManifDestDesconhecimento,
    schManifDestOperNaoRealizada, schCompEntrega, schCancCompEntrega, schAtorInteressadoNFe, schInsucessoEntregaNFe,
    schCancInsucessoEntregaNFe, schConcFinanceira, schCancConcFinanceira
};

enum TSchemaDFe : uint8_t {
    // The member names matter at run time: StrToSchemaDFe matches a text against the same
    // spellings in kNomesSchemaDFe and returns the position found as the member.
    schresNFe, schresEvento, schprocNFe, schprocEventoNFe, schresCTe, schprocCTe, schprocCTeOS, schprocEventoCTe,
    schresMDFe, schprocMDFe, schprocEventoMDFe, schresBPe, schprocBPe, schprocEventoBPe, schprocGTVe
};

enum TSituacaoDFe : uint8_t { snAutorizado, snDenegado, snCancelado, snEncerrado };
enum TpcteModal : uint8_t { mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal };
enum TpcnIndOperacao : uint8_t { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };

// The one conversion of the code tables that raises.
VANTRE_EXCEPTION(ESchemaDFeInvalido, Exception);

std::string LayOutToServico(TLayOut v);
// Not a full inverse of LayOutToServico, because several layouts share one service name. Keep the
// layout itself where the distinction between event layouts matters.
TLayOut ServicoToLayOut(bool& ok, std::string_view s);
TSchemaNFe LayOutToSchema(TLayOut v);
std::string SchemaNFeToStr(TSchemaNFe v);     // the member name without "sch"
std::string SchemaEventoToStr(TSchemaNFe v);  // "e110110" ... for event details, else ""
// Accepts the name with or without "sch" and ignores a suffix from the first underscore on. There
// is no ok flag, so a caller that may meet an unknown schema has to catch the exception.
TSchemaDFe StrToSchemaDFe(std::string_view s);  // raises ESchemaDFeInvalido
TSituacaoDFe StrToSituacaoDFe(bool& ok, std::string_view s);
TpcteModal StrToModal(bool& ok, std::string_view s);
std::string IndOperacaoToStr(TpcnIndOperacao v);
TpcnIndOperacao StrToIndOperacao(bool& ok, std::string_view s);

}  // namespace vantre
