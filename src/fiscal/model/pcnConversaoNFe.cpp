/*
 * Converts event types, service layouts and schema names of the NF-e by constant tables. Writing
 * an event needs only its ordinal, but reading one needs the document kind as well, because one
 * code can stand for different events: StrToTpEventoDFe finds the reader registered for the kind
 * and passes the text to it. That registry is the only state here that changes, and a shared mutex
 * guards it. Tables indexed by ordinal must follow the order of their enumeration, and the
 * static_asserts beside them check the number of rows only.
 */
#include "fiscal/model/pcnConversaoNFe.h"

#include <mutex>
#include <shared_mutex>
#include <vector>

#include "base/Text.h"

namespace vantre {


namespace {

// One row per event type, placed by position. Codes repeat: "110112" stands both for
// teEncerramento and for teCancSubst. The table therefore serves writing only, and reading goes
// through a table per document kind.
struct LinhaEvento {
    std::string_view Codigo;
    std::string_view Nome;  // short name, "" when it has none
};

// Indexed by the ordinal of TpcnTpEvento.
constexpr LinhaEvento kEventos[] = {
    {"-99999", "NaoMapeado"},
    {"110110", "CCe"},
    {"110111", "Cancelamento"},
    {"210200", "ManifDestConfirmacao"},
    {"210210", "ManifDestCiencia"},
    {"210220", "ManifDestDesconhecimento"},
    {"210240", "ManifDestOperNaoRealizada"},
    {"110112", "Encerramento"},
    {"110113", "EPEC"},
    {"110114", "InclusaoCondutor"},
    {"110160", "MultiModal"},
    {"310620", "RegistroPassagem"},
    {"510620", "RegistroPassagemBRId"},
    {"110140", "EPECNFe"},
    {"610600", "RegistroCTe"},
    {"610501", "RegistroPassagemNFeCancelado"},
    {"610550", "RegistroPassagemNFeRFID"},
    {"610601", "CTeCancelado"},
    {"610611", "MDFeCancelado"},
    {"990900", "VistoriaSuframa"},
    {"111500", "PedProrrog1"},
    {"111501", "PedProrrog2"},
    {"111502", "CanPedProrrog1"},
    {"111503", "CanPedProrrog2"},
    {"411500", "EventoFiscoPP1"},
    {"411501", "EventoFiscoPP2"},
    {"411502", "EventoFiscoCPP1"},
    {"411503", "EventoFiscoCPP2"},
    {"610500", "RegistroPassagemNFe"},
    {"990910", "ConfInternalizacao"},
    {"000000", "CTeAutorizado"},
    {"610610", "MDFeAutorizado"},
    {"610110", "PrestDesacordo"},
    {"110170", "GTV"},
    {"310610", "MDFeAutorizado2"},
    {"110115", "NaoEmbarque"},
    {"310611", "MDFeCancelado2"},
    {"610614", "MDFeAutorizadoComCTe"},
    {"610510", "RegPasNfeProMDFe"},
    {"610514", "RegPasNfeProMDFeCte"},
    {"610554", "RegPasAutMDFeComCte"},
    {"610615", "CancelamentoMDFeAutComCTe"},
    {"790700", "AverbacaoExportacao"},
    {"240130", "AutCteComplementar"},
    {"240131", "CancCteComplementar"},
    {"240140", "CTeSubstituicao"},
    {"240150", "CTeAnulacao"},
    {"240160", "LiberacaoEPEC"},
    {"240170", "LiberacaoPrazoCanc"},
    {"440130", "AutorizadoRedespacho"},
    {"440140", "AutorizadoRedespIntermed"},
    {"440150", "AutorizadoSubcontratacao"},
    {"440160", "AutorizadoServMultimodal"},
    {"110112", "CancelamentoPorSubstituicao"},
    {"110116", "AlteracaoPoltrona"},
    {"110180", ""},
    {"110181", ""},
    {"110115", ""},
    {"240140", ""},
    {"240150", ""},
    {"240170", ""},
    {"110116", ""},
    {"110117", "ExcessoBagagem"},
    {"310112", "EncerramentoFisco"},
    {"110130", "ComprEntregaNFe"},
    {"110131", "CancComprEntregaNFe"},
    {"110150", "AtorInteressadoNFe"},
    {"610130", "ComprEntregaCTe"},
    {"610131", "CancComprEntregaCTe"},
    {"110117", ""},
    {"110118", ""},
    {"610111", "CancPrestDesacordo"},
    {"110190", "InsucessoEntregaCTe"},
    {"110191", "CancInsucessoEntregaCTe"},
    {"110192", ""},
    {"110193", ""},
    {"110750", "ConcFinanceira"},
    {"110751", "CancConcFinanceira"},
};
// Stops the build when a member is added without its row, or the reverse: the last ordinal is 77,
// so 78 rows are needed. Two rows that are swapped still pass, and each event would then be
// written with the code of the other.
static_assert(std::size(kEventos) == size_t(teCancConcFinanceira) + 1);

// Copies the code column into an array of its own at compile time, because
// EnumeradoParaTextoPorIndice takes a contiguous span of texts and cannot step over the names. The
// views point at string literals, so they stay valid.
constexpr auto kCodigosEvento = [] {
    std::array<std::string_view, std::size(kEventos)> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = kEventos[i].Codigo;
    return t;
}();

// Lists only the events that the NF-e reader accepts, which settles the shared codes: "110112" is
// read as teCancSubst here. Writing and reading back is thus not always the identity, since
// teEncerramento is also written "110112". The teNaoMapeado row must stay first, because an
// unknown code is answered with the first row.
constexpr LinhaCodigo kTpEventoNFe[] = {
    {"-99999", teNaoMapeado},
    {"110110", teCCe},
    {"110111", teCancelamento},
    {"110112", teCancSubst},
    {"110140", teEPECNFe},
    {"111500", tePedProrrog1},
    {"111501", tePedProrrog2},
    {"111502", teCanPedProrrog1},
    {"111503", teCanPedProrrog2},
    {"210200", teManifDestConfirmacao},
    {"210210", teManifDestCiencia},
    {"210220", teManifDestDesconhecimento},
    {"210240", teManifDestOperNaoRealizada},
    {"610600", teRegistroCTe},
    {"610614", teMDFeAutorizadoComCTe},
    {"790700", teAverbacaoExportacao},
    {"990900", teVistoriaSuframa},
    {"990910", teConfInternalizacao},
    {"110180", teComprEntrega},
    {"610554", teRegPasAutMDFeComCte},
    {"610510", teRegPasNfeProMDFe},
    {"610615", teCancelamentoMDFeAutComCTe},
    {"610610", teMDFeAutorizado},
    {"110130", teComprEntregaNFe},
    {"110131", teCancComprEntregaNFe},
    {"110150", teAtorInteressadoNFe},
    {"610130", teComprEntregaCTe},
    {"610131", teCancComprEntregaCTe},
    {"610601", teCTeCancelado},
    {"110192", teInsucessoEntregaNFe},
    {"110193", teCancInsucessoEntregaNFe},
    {"610514", teRegPasNfeProMDFeCte},
    {"610500", teRegistroPassagemNFe},
    {"110750", teConcFinanceira},
    {"110751", teCancConcFinanceira},
};

// Used for writing only, by SchemaEventoToStr. Each text is "e" followed by the event code. A new
// event with its own detail schema needs a row here in addition to those in kEventos and
// kTpEventoNFe.
constexpr LinhaCodigo kSchemaEvento[] = {
    {"e110110", schEnvCCe},           {"e110111", schcancNFe},          {"e110112", schCancSubst},
    {"e110140", schEnvEPEC},          {"e111500", schPedProrrog1},      {"e111501", schPedProrrog2},
    {"e111502", schCanPedProrrog1},   {"e111503", schCanPedProrrog2},   {"e210200", schManifDestConfirmacao},
    {"e210210", schManifDestCiencia}, {"e210220", schManifDestDesconhecimento},
    {"e210240", schManifDestOperNaoRealizada}, {"e110130", schCompEntrega}, {"e110131", schCancCompEntrega},
    {"e110150", schAtorInteressadoNFe}, {"e110192", schInsucessoEntregaNFe},
    {"e110193", schCancInsucessoEntregaNFe}, {"e110750", schConcFinanceira}, {"e110751", schCancConcFinanceira}};

// The codes skip "4", so ordinals and codes part ways: taFisco has ordinal 3 and code "5". This is
// why the rows carry the member explicitly.
constexpr LinhaCodigo kTipoAutor[] = {{"1", taEmpresaEmitente}, {"2", taEmpresaDestinataria}, {"3", taEmpresa},
                                      {"5", taFisco},           {"6", taRFB},                  {"9", taOutros}};
constexpr LinhaCodigo kAutorizacao[] = {{"0", taNaoPermite}, {"1", taPermite}, {"", taNaoInformar}};
constexpr LinhaCodigo kTpMotivo[] = {{"1", tmNaoEncontrado}, {"2", tmRecusa}, {"3", tmInexistente}, {"4", tmOutro}};

struct Registro {
    // Taken exclusively to add an entry and shared to look one up, so that lookups from several
    // threads do not wait for each other.
    std::shared_mutex Trava;
    // The list starts with the NF-e reader, so a later registration under "NFe" finds the name
    // taken and changes nothing. The name is written in upper case because lookups compare with an
    // upper-cased name.
    std::vector<TStrToTpEventoDFe> Itens{{&StrToTpEventoNFe, "NFE"}};
};

// Created on first use with the NF-e reading function in it, so the NF-e registration precedes
// every lookup whatever the order of static initialisation.
Registro& RegistroEventos() {
    // A local static is initialised once, even when several threads make the first call together,
    // so no caller sees the list half built.
    static Registro registro;
    return registro;
}

// ---- Layouts and schemas
constexpr LinhaCodigo kServicos[] = {
    {"NfeRecepcao", LayNfeRecepcao},           {"NfeRetRecepcao", LayNfeRetRecepcao},
    {"NfeCancelamento", LayNfeCancelamento},   {"NfeInutilizacao", LayNfeInutilizacao},
    {"NfeConsultaProtocolo", LayNfeConsulta},  {"NfeStatusServico", LayNfeStatusServico},
    {"NfeConsultaCadastro", LayNfeCadastro},   {"RecepcaoEvento", LayNFeCCe},
    {"RecepcaoEvento", LayNFeEvento},          {"RecepcaoEvento", LayNFeEventoAN},
    {"NfeConsultaDest", LayNFeConsNFeDest},    {"NfeDownloadNF", LayNFeDownloadNFe},
    {"NfeAutorizacao", LayNfeAutorizacao},     {"NfeRetAutorizacao", LayNfeRetAutorizacao},
    {"AdministrarCSCNFCe", LayAdministrarCSCNFCe}, {"NFeDistribuicaoDFe", LayDistDFeInt},
    {"EventoEPEC", LayNFCeEPEC}};

// Indexed by the ordinal of TLayOut. Several layouts share a schema: LayNfeRecepcao (0) and
// LayNfeAutorizacao (12) both give schNfe, and the three event layouts (7 to 9) give schenvEvento.
// The last three layouts are URLs with no schema and hold schErro to keep the positions filled.
constexpr TSchemaNFe kSchemaDoLayOut[] = {
    schNfe,         schconsReciNFe, schcancNFe,     schInutNFe,   schconsSitNFe, schconsStatServ, schconsCad,
    schenvEvento,   schenvEvento,   schenvEvento,   schconsNFeDest, schdownloadNFe, schNfe,       schretEnviNFe,
    schadmCscNFCe,  schdistDFeInt,  scheventoEPEC,  schErro,      schErro,       schErro};
static_assert(std::size(kSchemaDoLayOut) == size_t(LayURLConsultaNFCe) + 1);

// Stands in the order of TSchemaNFe. Each name keeps its three-letter prefix, which SchemaNFeToStr
// cuts off by length; a name without it would lose letters of its own.
constexpr std::string_view kNomesSchemaNFe[] = {
    "schErro", "schNfe", "schcancNFe", "schInutNFe", "schEnvCCe", "schEnvEventoCancNFe", "schEnvConfRecebto",
    "schEnvEPEC", "schconsReciNFe", "schconsSitNFe", "schconsStatServ", "schconsCad", "schenvEvento",
    "schconsNFeDest", "schdownloadNFe", "schretEnviNFe", "schadmCscNFCe", "schdistDFeInt", "scheventoEPEC",
    "schCancSubst", "schPedProrrog1", "schPedProrrog2", "schCanPedProrrog1", "schCanPedProrrog2",
    "schManifDestConfirmacao", "schManifDestCiencia", "schManifDestDesconhecimento",
    "schManifDestOperNaoRealizada", "schCompEntrega", "schCancCompEntrega", "schAtorInteressadoNFe",
    "schInsucessoEntregaNFe", "schCancInsucessoEntregaNFe", "schConcFinanceira", "schCancConcFinanceira"};
static_assert(std::size(kNomesSchemaNFe) == size_t(schCancConcFinanceira) + 1);

constexpr std::string_view kNomesSchemaDFe[] = {
    "schresNFe", "schresEvento", "schprocNFe", "schprocEventoNFe", "schresCTe", "schprocCTe", "schprocCTeOS",
    "schprocEventoCTe", "schresMDFe", "schprocMDFe", "schprocEventoMDFe", "schresBPe", "schprocBPe",
    "schprocEventoBPe", "schprocGTVe"};
static_assert(std::size(kNomesSchemaDFe) == size_t(schprocGTVe) + 1);

constexpr LinhaCodigo kSituacaoDFe[] = {{"1", snAutorizado}, {"2", snDenegado}, {"3", snCancelado},
                                        {"4", snEncerrado}};
// The codes have two digits and are compared as text, so "1" does not match "01": StrToModal then
// answers mdRodoviario with ok false.
constexpr LinhaCodigo kModal[] = {{"01", mdRodoviario},  {"02", mdAereo},      {"03", mdAquaviario},
                                  {"04", mdFerroviario}, {"05", mdDutoviario}, {"06", mdMultimodal}};
constexpr LinhaCodigo kIndOperacao[] = {{"1", ioConsultaCSC}, {"2", ioNovoCSC}, {"3", ioRevogaCSC}};

}  // namespace

std::string TpEventoToStr(TpcnTpEvento v) { return EnumeradoParaTextoPorIndice(v, kCodigosEvento); }

std::string TpEventoToNome(TpcnTpEvento v) {
    // The range test is needed because the one-byte type can hold values up to 255, while the
    // table ends at 77. The name is copied into a string that the caller owns.
    return size_t(v) < std::size(kEventos) ? std::string(kEventos[v].Nome) : std::string();
}

TpcnTpEvento StrToTpEventoNFe(bool& ok, std::string_view s) {
    return TpcnTpEvento(TextoParaEnumerado(ok, s, kTpEventoNFe));
}

// The search for the name and the insertion happen under one exclusive lock. With the lock
// released in between, two threads could both find the name free and add it twice. The name is
// upper-cased before the lock is taken, which keeps the locked part short.
void RegistrarStrToTpEvento(TStrToTpEvento metodo, const std::string& nomeDFe) {
    Registro& r = RegistroEventos();
    const std::string nome = UpperCase(nomeDFe);
    std::unique_lock trava(r.Trava);
    for (const auto& item : r.Itens)
        if (item.NomeDFe == nome) return;  // the first registration of a name stays
    r.Itens.push_back({metodo, nome});
}

// With "110112" and "nfe", the name becomes "NFE", its entry calls StrToTpEventoNFe, and the
// result is teCancSubst with ok true. A kind that nobody registered gives teNaoMapeado with ok
// false, the same answer as an unknown NF-e code.
TpcnTpEvento StrToTpEventoDFe(bool& ok, std::string_view s, const std::string& nomeDFe) {
    Registro& r = RegistroEventos();
    const std::string nome = UpperCase(nomeDFe);
    // Cleared here because no reader may run at all, and ok would otherwise keep whatever value
    // the caller left in it.
    ok = false;
    TpcnTpEvento resultado = teNaoMapeado;
    // Held while the registered reader runs, so a reader must not call RegistrarStrToTpEvento: it
    // would wait for an exclusive lock that its own thread is blocking.
    std::shared_lock trava(r.Trava);
    // The loop goes on after a match, which does no harm because registration refuses a second
    // entry with the same name, so at most one reader is called. An entry with a null pointer is
    // passed over and ends like an unknown kind.
    for (const auto& item : r.Itens)
        if (item.NomeDFe == nome && item.StrToTpEventoMethod) resultado = item.StrToTpEventoMethod(ok, s);
    return resultado;
}

// Expands to the bodies of TipoAutorToStr and StrToTipoAutor, so a search for these names finds no
// written definition. The table must be defined above this line.
VANTRE_PAR_CODIGO(TipoAutor, TpcnTipoAutor, kTipoAutor)
VANTRE_PAR_CODIGO(Autorizacao, TAutorizacao, kAutorizacao)
VANTRE_PAR_CODIGO(TpMotivo, TtpMotivo, kTpMotivo)

std::string LayOutToServico(TLayOut v) { return EnumeradoParaTexto(v, kServicos); }
// Three layouts carry the name "RecepcaoEvento". Reading it gives the last of them,
// LayNFeEventoAN, so LayNFeCCe and LayNFeEvento do not survive a round trip. The order of those
// rows in kServicos therefore matters. An unknown name gives LayNfeRecepcao with ok false.
TLayOut ServicoToLayOut(bool& ok, std::string_view s) { return TLayOut(TextoParaEnumerado(ok, s, kServicos)); }

TSchemaNFe LayOutToSchema(TLayOut v) {
    // A value past the table gives schErro, the same answer as a layout without a schema, so the
    // caller has a single failure case to test.
    return size_t(v) < std::size(kSchemaDoLayOut) ? kSchemaDoLayOut[v] : schErro;
}

std::string SchemaNFeToStr(TSchemaNFe v) {
    // Guards the index below; the empty text marks a value that is no member. The member schErro
    // is different: it is in the table and gives "Erro".
    if (size_t(v) >= std::size(kNomesSchemaNFe)) return "";
    return std::string(kNomesSchemaNFe[v].substr(3));
}

std::string SchemaEventoToStr(TSchemaNFe v) { return EnumeradoParaTexto(v, kSchemaEvento); }

TSchemaDFe StrToSchemaDFe(std::string_view s) {
    // Keeps what stands before the first underscore, and the whole text when there is none,
    // because find then answers npos. So "procNFe_v1.00" becomes "procNFe", gains its prefix on
    // the next line as "schprocNFe", and matches position 2, the ordinal of schprocNFe.
    std::string nome(s.substr(0, s.find('_')));
    // The table spells its names with the prefix, so a bare name needs it added before the search,
    // while a text that already has it stays as it is.
    if (!nome.starts_with("sch")) nome = "sch" + nome;
    for (size_t i = 0; i < std::size(kNomesSchemaDFe); ++i)
        if (SameText(kNomesSchemaDFe[i], nome)) return TSchemaDFe(i);
    // There is no neutral member to fall back on: ordinal 0 is schresNFe, a real document type.
    // The message shows the name as it was searched, with the prefix and without the part after
    // the underscore.
    throw ESchemaDFeInvalido("\"" + nome + "\" não é um valor TSchemaDFe válido.");
}

// Written out by hand because only the reading direction exists; VANTRE_PAR_CODIGO would define a
// writing function too.
TSituacaoDFe StrToSituacaoDFe(bool& ok, std::string_view s) {
    return TSituacaoDFe(TextoParaEnumerado(ok, s, kSituacaoDFe));
}
TpcteModal StrToModal(bool& ok, std::string_view s) { return TpcteModal(TextoParaEnumerado(ok, s, kModal)); }
VANTRE_PAR_CODIGO(IndOperacao, TpcnIndOperacao, kIndOperacao)

}  // namespace vantre
