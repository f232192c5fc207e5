/*
 * Turns a sale, a cancellation or a session query into JSON text, sends it through
 * TNotaFiscal::Transmitir and unpacks the JSON reply into the caller's out-parameters. Each
 * transmitir writes failure values there first, rebuilds the JSON from the fields the add methods
 * collected, then reads the reply through Resposta. For an accepted sale or cancellation the
 * returned XML is loaded into the request's own TDAZaSAT, which the print methods use, so
 * transmitir must succeed before printing. TExtratosSAT owns both receipts and links one to that
 * component just before printing. Fields survive a transmission: call clear() before reusing the
 * object.
 */
#include "fiscal/emission/RequisicoesSAT.h"

#include "base/Clock.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "devices/DAZaPosPrinter.h"
#include "fiscal/emission/Comunicador.h"
#include "fiscal/emission/JsonSAT.h"
#include "fiscal/printing/cfe/DAZaSATExtratoESCPOS.h"
#include "fiscal/printing/cfe/DAZaSATExtratoFortes.h"
#include "fiscal/sat/DAZaSAT.h"
#include "shell/db/uProjeto.h"
#include "shell/printing/ImpressoraPOS.h"

namespace vantre {

using jsonsat::Json;

namespace {

const char* const kMsgAppQRCode =
    "Consulte o QR Code pelo aplicativo  \"De olho na nota\" disponível na AppStore (Apple) e PlayStore (Android)";

// With sempre false an empty text leaves the key out altogether; with sempre true the key is
// written even when empty, so the reader of the JSON finds it in every request.
void Texto(Json& o, const char* chave, const std::string& v, bool sempre) {
    if (sempre || !v.empty()) o[chave] = v;
}
// Also used for quantities and percentages. With sempre false, zero and negative values leave the
// key out: a discount of 0 gives no "DescSubtotal", while a total of 0 still gives "totCFe".
void Moeda(Json& o, const char* chave, double v, bool sempre) {
    if (sempre || v > 0) o[chave] = jsonsat::Moeda(v);
}

// The common part of every reply.
struct Resposta {
    // Must stay the first member: members are initialised in the order they are declared, and all
    // the others are read out of j.
    Json j;
    int numeroSessao, codigoRetorno;
    std::string mensagem, chave, serie, tipo;
    explicit Resposta(const std::string& texto)
        : j(jsonsat::Ler(texto)),
          numeroSessao(jsonsat::Inteiro(j, "numeroSessao")),
          codigoRetorno(jsonsat::Inteiro(j, "codigoDeRetorno")),
          mensagem(jsonsat::Texto(j, "mensagem")),
          chave(jsonsat::Texto(j, "Chave")),
          serie(jsonsat::Texto(j, "serieSAT")),
          tipo(jsonsat::Texto(j, "tipo_fiscal")) {}
};

// Gives the out-parameters the values of a failed call before anything is sent. If the
// transmission or the reading of the reply raises, the caller still finds code -1 and this
// message, not the results of an earlier call.
void Inicio(int& numeroSessao, int& codigoRetorno, std::string& Mensagem, std::string& Chave, std::string& serieSAT) {
    numeroSessao = 0;
    codigoRetorno = -1;
    Mensagem = "Erro desconhecido (Erro na função)";
    Chave.clear();
    serieSAT.clear();
}

Resposta Ler(const std::string& texto, int& numeroSessao, int& codigoRetorno, std::string& Mensagem,
             std::string& Chave, std::string& serieSAT) {
    // The whole reply is parsed before the first out-parameter is written, so an exception here
    // leaves the values set by Inicio in place. The Resposta is returned as well because the
    // callers still need its j for the XML and its tipo.
    Resposta r(texto);
    numeroSessao = r.numeroSessao;
    codigoRetorno = r.codigoRetorno;
    Mensagem = r.mensagem;
    Chave = r.chave;
    serieSAT = r.serie;
    return r;
}

}  // namespace

// ---- Receipts ------------------------------------------------------------------------------

TExtratosSAT::TExtratosSAT(bool cancelamento)
    : FExtrato(std::make_unique<TDAZaSATExtratoFortes>()),
      FExtratoPOS(std::make_unique<TDAZaSATExtratoESCPOS>()),
      FCancelamento(cancelamento) {
    const Projeto& p = ProjetoAtual();
    // Starting values by kind of request. PrepararImpressao sets several of them again at print
    // time, so a change made only here may not reach the printed receipt.
    if (cancelamento) {
        FExtrato->MostraPreview = true;
        FExtrato->MostraSetup = true;
        FExtrato->LarguraBobina = 290;
        FExtrato->MargemSuperior = FExtrato->MargemEsquerda = FExtrato->MargemDireita = 0;
        FExtratoPOS->MostraPreview = true;
        FExtratoPOS->MostraSetup = true;
    } else {
        FExtrato->LarguraBobina = 280;
        FExtrato->MargemSuperior = 2;
        FExtrato->MargemEsquerda = 0;
        FExtrato->MargemDireita = 2;
        FExtrato->MostraPreview = false;
        FExtrato->MostraSetup = false;
        FExtrato->ImprimeQRCode = true;
        FExtrato->MsgAppQRCode = kMsgAppQRCode;
        FExtrato->Site = p.sSiteDevSistema;
        FExtrato->Sistema = p.sInfoDevSistema1;
        FExtratoPOS->MostraPreview = false;
        FExtratoPOS->MostraSetup = false;
        FExtratoPOS->ImprimeQRCode = true;
        FExtratoPOS->MsgAppQRCode = kMsgAppQRCode;
        FExtratoPOS->Site = p.sSiteDevSistema;
        FExtratoPOS->Sistema = p.sInfoDevSistema1;
    }
    // Done for both kinds of request, since the print mode is not known until PrepararImpressao
    // reads it. The receipt is given a pointer and does not get ownership from this code.
    FExtratoPOS->SetPosPrinter(&DAZaPosPrinter1());
}

// Defined here and not in the header, where the two receipt classes are only declared: unique_ptr
// needs the complete types to delete them.
TExtratosSAT::~TExtratosSAT() = default;

void TExtratosSAT::PrepararImpressao(TDAZaSAT& sat) {
    // The settings file is read at every print, so a changed print mode or printer takes effect
    // without building the request again.
    const std::string cfg = ArquivoConfiguracao();
    // The mode is kept as the text of the screen's choice (older files: a number).
    if (LerOpcaoXML("CXMODOIMPCAIXA", cfg, 0) == 1) {
        // The link is made before the printer is started. When the start fails and the exception
        // leaves this method, the component stays linked to the receipt-printer receipt until the
        // next call chooses again.
        sat.SetExtrato(FExtratoPOS.get());
        if (!ConfiguraImpressoraPOS("CAIXA"))
            throw Exception(
                "Não foi possível iniciar a impressora! Verifique as configurações, se a impressora está ligada e "
                "devidaemente conectada.");
        FExtratoPOS->ImprimeQRCode = true;
        FExtratoPOS->ImprimeEmUmaLinha = true;
        return;
    }
    // Every mode other than 1 ends here, including the default 0 used when the setting is absent.
    sat.SetExtrato(FExtrato.get());
    const Projeto& p = ProjetoAtual();
    // These replace the constructor's values for both kinds of request: the width of 290 given to
    // a cancellation, for one, becomes 280 from the first print on.
    FExtrato->LarguraBobina = 280;
    FExtrato->MargemSuperior = 2;
    FExtrato->MargemEsquerda = 0;
    FExtrato->MargemDireita = 2;
    FExtrato->MostraSetup = false;
    FExtrato->ImprimeQRCode = true;
    FExtrato->MsgAppQRCode = kMsgAppQRCode;
    FExtrato->Site = p.sSiteDevSistema;
    FExtrato->Sistema = p.sInfoDevSistema1;
    FExtrato->Impressora = LerTextoXML("CAMIMPCAIXA", cfg, "");
    // True for a sale and false for a cancellation, whatever the constructor had set.
    FExtrato->MostraPreview = !FCancelamento;
}

// ---- AutorizarCFe --------------------------------------------------------------------------

AutorizarCFe::AutorizarCFe() : FDazaSAT(std::make_unique<TDAZaSAT>()), FExtratos(std::make_unique<TExtratosSAT>(false)) {
    clear();
}

AutorizarCFe::~AutorizarCFe() {
    // Members are destroyed in reverse order of declaration, so FExtratos goes before FDazaSAT.
    // Unlinking first keeps the component from holding a pointer to a receipt that is already
    // deleted.
    FDazaSAT->SetExtrato(nullptr);
}

// Resets what goes into the JSON, the session number included. The component's loaded CF-e,
// tipo_fiscal and the last JSON text are left as they are, so a receipt can still be printed after
// it.
void AutorizarCFe::clear() {
    numeroCaixa = 0;
    ambiente = "H";
    emit_RegTrib = 1;
    infAdicCFe.clear();
    emit_CNPJ.clear();
    emit_InscMun.clear();
    emit_InscEst.clear();
    dest_CNPJCPF.clear();
    dest_Nome.clear();
    logradouro.clear();
    numero.clear();
    complemento.clear();
    bairro.clear();
    municipio.clear();
    estado.clear();
    descSubtotal = acrescSubtotal = vLei12741 = totalVenda = 0;
    aProdutos.clear();
    aPagto.clear();
    FNumeroSessao = 0;
}

bool AutorizarCFe::addGeral(int numCaixa, const std::string& amb, const std::string& infAdic) {
    numeroCaixa = numCaixa;
    ambiente = amb;
    infAdicCFe = infAdic;
    return true;
}

bool AutorizarCFe::addDestinatario(const std::string& cpfCnpj, const std::string& nome) {
    dest_CNPJCPF = cpfCnpj;
    dest_Nome = nome;
    return true;
}

bool AutorizarCFe::addEmitente(const std::string& cpfCnpj, const std::string& inscEstadual,
                               const std::string& inscMunicipal, int regimeTrib) {
    emit_CNPJ = cpfCnpj;
    emit_InscEst = inscEstadual;
    emit_InscMun = inscMunicipal;
    emit_RegTrib = regimeTrib;
    return true;
}

bool AutorizarCFe::addLocalEntrega(const std::string& lgr, const std::string& nro, const std::string& cpl,
                                   const std::string& bai, const std::string& mun, const std::string& uf) {
    // The complement is optional and does not count here. Blanks count as missing: with street,
    // number, district and state given but a city of " ", all six fields become empty and
    // gerarJson writes none of them. The values kept are the untrimmed ones.
    const bool completo = !Trim(lgr).empty() && !Trim(nro).empty() && !Trim(bai).empty() && !Trim(mun).empty() &&
                          !Trim(uf).empty();
    logradouro = completo ? lgr : "";
    numero = completo ? nro : "";
    complemento = completo ? cpl : "";
    bairro = completo ? bai : "";
    municipio = completo ? mun : "";
    estado = completo ? uf : "";
    return true;
}

bool AutorizarCFe::addProduto(const TProdutoCFe& produto) {
    // Appends a copy, and nothing checks for duplicates: adding the same product twice gives two
    // items, in the order of the calls.
    aProdutos.push_back(produto);
    return true;
}

bool AutorizarCFe::addFormasPagto(int formaPagto, double valor, int admCartao) {
    aPagto.push_back({formaPagto, valor, admCartao});
    return true;
}

bool AutorizarCFe::addTotais(double desc, double acresc, double lei12741, double total) {
    descSubtotal = desc;
    acrescSubtotal = acresc;
    vLei12741 = lei12741;
    totalVenda = total;
    return true;
}

// Builds the text anew from the current fields at each call. The reference returned is to FJson,
// so its content changes with the next call; copy it to keep it.
const std::string& AutorizarCFe::gerarJson() {
    Json o = Json::object();
    o["NumeroCaixa"] = numeroCaixa;
    o["Ambiente"] = ambiente;
    Texto(o, "InfAdicCFe", infAdicCFe, false);
    Texto(o, "Dest_CNPJCPF", dest_CNPJCPF, false);
    Texto(o, "Dest_Nome", dest_Nome, false);
    Texto(o, "Emit_CNPJ", emit_CNPJ, true);
    Texto(o, "Emit_InscMun", emit_InscMun, false);
    Texto(o, "Emit_InscEst", emit_InscEst, true);
    o["Emit_RegTrib"] = emit_RegTrib;
    Texto(o, "Logradouro", logradouro, false);
    Texto(o, "Numero", numero, false);
    Texto(o, "Complemento", complemento, false);
    Texto(o, "Bairro", bairro, false);
    Texto(o, "Municipio", municipio, false);
    Texto(o, "Estado", estado, false);
    Moeda(o, "DescSubtotal", descSubtotal, false);
    Moeda(o, "AcrescSubtotal", acrescSubtotal, false);
    Moeda(o, "vLei12741", vLei12741, false);
    Moeda(o, "totCFe", totalVenda, true);
    // Items keep the order in which they were added. With no products the array is still written,
    // as an empty one.
    Json produtos = Json::array();
    for (const TProdutoCFe& p : aProdutos) {
        Json j = Json::object();
        Texto(j, "Prod_Codigo", p.codigo, true);
        Texto(j, "Prod_EAN", p.EAN, false);
        Texto(j, "Prod_Descricao", p.descricao, true);
        Texto(j, "Prod_NCM", p.NCM, true);
        Texto(j, "Prod_CEST", p.CEST, true);
        Texto(j, "Prod_CFOP", p.CFOP, true);
        Texto(j, "Prod_Unidade", p.unidade, true);
        Moeda(j, "Prod_Quantidade", p.quantidade, true);
        Moeda(j, "Prod_Unitario", p.unitario, true);
        Texto(j, "Prod_ArredTrunc", p.arredTrunc, true);
        Moeda(j, "Prod_Descto", p.descto, false);
        Moeda(j, "Prod_Outros", p.outros, false);
        Moeda(j, "Prod_Trib12741", p.vTrib12741, false);
        Texto(j, "Prod_InfAdic", p.infAdic, false);
        Texto(j, "ICMS_Origem", p.ICMS_Origem, true);
        Texto(j, "ICMS_CSTCSOSN", p.ICMS_CSTCSOSN, true);
        Moeda(j, "ICMS_Perc", p.ICMS_Perc, false);
        Moeda(j, "ICMS_Valor", p.ICMS_Valor, false);
        Texto(j, "PIS_CST", p.PIS_CST, true);
        Moeda(j, "PIS_vBC", p.PIS_vBC, false);
        Moeda(j, "PIS_Perc", p.PIS_Perc, false);
        Moeda(j, "PIS_Valor", p.PIS_Valor, false);
        Moeda(j, "PIS_qBC", p.PIS_qBC, false);
        Moeda(j, "PIS_vAliqProd", p.PIS_vAliqProd, false);
        Moeda(j, "PISST_vBC", p.PISST_vBC, false);
        Moeda(j, "PISST_Perc", p.PISST_Perc, false);
        Moeda(j, "PISST_Valor", p.PISST_Valor, false);
        Moeda(j, "PISST_qBC", p.PISST_qBC, false);
        Moeda(j, "PISST_vAliqProd", p.PISST_vAliqProd, false);
        Texto(j, "COFINS_CST", p.COFINS_CST, true);
        Moeda(j, "COFINS_vBC", p.COFINS_vBC, false);
        Moeda(j, "COFINS_Perc", p.COFINS_Perc, false);
        Moeda(j, "COFINS_Valor", p.COFINS_Valor, false);
        Moeda(j, "COFINS_qBC", p.COFINS_qBC, false);
        Moeda(j, "COFINS_vBCProd", p.COFINS_vBCProd, false);
        Moeda(j, "COFINS_vAliqProd", p.COFINS_vAliqProd, false);
        Moeda(j, "COFINSST_vBC", p.COFINSST_vBC, false);
        Moeda(j, "COFINSST_Perc", p.COFINSST_Perc, false);
        Moeda(j, "COFINSST_Valor", p.COFINSST_Valor, false);
        Moeda(j, "COFINSST_qBC", p.COFINSST_qBC, false);
        Moeda(j, "COFINSST_vAliqProd", p.COFINSST_vAliqProd, false);
        Texto(j, "codigo_anp", p.codigo_anp, true);
        produtos.push_back(std::move(j));
    }
    o["SecProdutos"] = std::move(produtos);
    Json pagtos = Json::array();
    for (const TPagamentoCFe& p : aPagto) {
        Json j = Json::object();
        j["formaPagto"] = p.formaPagto;
        // Written whatever its value: unlike the optional amounts of the sale, a payment of 0
        // keeps its key.
        j["valor"] = jsonsat::Moeda(p.valor);
        j["admCartao"] = p.admCartao;
        pagtos.push_back(std::move(j));
    }
    o["SecFormasPagtos"] = std::move(pagtos);
    // Without a session chosen by the caller the key is absent, not 0.
    if (FNumeroSessao > 0) o["numeroSessao"] = FNumeroSessao;
    FJson = jsonsat::Escrever(o);
    return FJson;
}

bool AutorizarCFe::transmitir(int& numeroSessao, int& codigoRetorno, std::string& Mensagem, std::string& Chave,
                              std::string& serieSAT, int& numCFe, TDateTime& DataHoraEmissao, std::string& XML,
                              std::string& tipo) {
    Inicio(numeroSessao, codigoRetorno, Mensagem, Chave, serieSAT);
    numCFe = 0;
    DataHoraEmissao = TDateTime();
    XML.clear();
    tipo.clear();
    // The text is rebuilt here, so callers need not call gerarJson first, and fields changed since
    // an earlier call are included.
    gerarJson();
    const Resposta r = Ler(TNotaFiscal::Transmitir(opAutorizar, FJson), numeroSessao, codigoRetorno, Mensagem, Chave,
                           serieSAT);
    // Set before the code is tested, so the kind of device is known for a refused sale too.
    tipo = tipo_fiscal = r.tipo;
    // On refusal XML stays empty and numCFe 0, and the component is not touched: it still holds
    // whatever CF-e was loaded before. Callers must therefore not print after a false result.
    if (codigoRetorno != 6000) return false;
    XML = jsonsat::Texto(r.j, "XML");
    // The component is reused from sale to sale, so the previous CF-e is cleared before the new
    // one is loaded.
    FDazaSAT->CFe.Clear();
    FDazaSAT->CFe.SetXMLString(XML);
    // Number and issue time are not taken from keys of the reply but from the XML just loaded, so
    // these two lines must follow SetXMLString.
    numCFe = FDazaSAT->CFe.ide.nCFe;
    DataHoraEmissao = FDazaSAT->CFe.ide.DataHoraEmissao();
    return true;
}

void AutorizarCFe::ImprimirExtrato() {
    // Must come first: this is where the component is given its receipt. A printer that cannot be
    // started raises here, before anything is printed.
    FExtratos->PrepararImpressao(*FDazaSAT);
    FDazaSAT->ImprimirExtrato();
}

// ---- CancelarCFe ---------------------------------------------------------------------------

CancelarCFe::CancelarCFe() : FDazaSAT(std::make_unique<TDAZaSAT>()), FExtratos(std::make_unique<TExtratosSAT>(true)) {
    clear();
}

// Unlinks the receipt before the members are destroyed, for the same reason as in AutorizarCFe.
CancelarCFe::~CancelarCFe() { FDazaSAT->SetExtrato(nullptr); }

void CancelarCFe::clear() {
    Ambiente = "H";
    NumeroCaixa = 0;
    // In this format nn is the minutes, mm being the month: half past two in the afternoon ends in
    // "14:30:00". The current time only fills the field until addGeral gives the sale's own.
    DataHoraEmissao = FormatDateTime("dd/mm/yyyy hh:nn:ss", Clock::Now());
    Emit_CNPJ.clear();
    ChaveAut.clear();
    Dest_CNPJCPF.clear();
}

bool CancelarCFe::addGeral(int numCaixa, const std::string& ambiente, const std::string& emitCNPJ, TDateTime dataHora,
                           const std::string& chaveAut, const std::string& destCNPJCPF) {
    NumeroCaixa = numCaixa;
    Ambiente = ambiente;
    Emit_CNPJ = emitCNPJ;
    DataHoraEmissao = FormatDateTime("dd/mm/yyyy hh:nn:ss", dataHora);
    ChaveAut = chaveAut;
    // An empty customer document keeps the one from an earlier addGeral; only clear() empties it.
    if (!destCNPJCPF.empty()) Dest_CNPJCPF = destCNPJCPF;
    return true;
}

const std::string& CancelarCFe::gerarJson() {
    // Unlike the sale's JSON, every key is written here, even with an empty value.
    Json o = Json::object();
    o["Ambiente"] = Ambiente;
    o["NumeroCaixa"] = NumeroCaixa;
    o["Emit_CNPJ"] = Emit_CNPJ;
    o["DataHoraEmissao"] = DataHoraEmissao;
    o["ChaveAut"] = ChaveAut;
    o["Dest_CNPJCPF"] = Dest_CNPJCPF;
    FJson = jsonsat::Escrever(o);
    return FJson;
}

bool CancelarCFe::transmitir(int& numeroSessao, int& codigoRetorno, std::string& Mensagem, std::string& Chave,
                             std::string& serieSAT) {
    Inicio(numeroSessao, codigoRetorno, Mensagem, Chave, serieSAT);
    gerarJson();
    const Resposta r = Ler(TNotaFiscal::Transmitir(opCancelar, FJson), numeroSessao, codigoRetorno, Mensagem, Chave,
                           serieSAT);
    // On refusal neither CFe nor CFeCanc is changed.
    if (codigoRetorno != 7000) return false;
    // An accepted cancellation whose sale's XML was not found still counts: its receipt then
    // prints from the cancellation alone.
    FDazaSAT->CFe.Clear();
    // The reply carries two documents: "XML_Aut" is the sale's authorised CF-e and goes to CFe,
    // "XML" is the cancellation and goes to CFeCanc.
    const std::string aut = jsonsat::Texto(r.j, "XML_Aut");
    if (!aut.empty()) FDazaSAT->CFe.SetXMLString(aut);
    FDazaSAT->CFeCanc.SetXMLString(jsonsat::Texto(r.j, "XML"));
    return true;
}

void CancelarCFe::ImprimirExtratoCancelamento() {
    FExtratos->PrepararImpressao(*FDazaSAT);
    FDazaSAT->ImprimirExtratoCancelamento();
}

// ---- ConsultarCFe --------------------------------------------------------------------------

void ConsultarCFe::clear() {
    Ambiente = "H";
    numSessao = 0;
}

// numSessao is the session being asked about. The numeroSessao that transmitir returns is read
// from the reply.
bool ConsultarCFe::addGeral(const std::string& ambiente, int sessao) {
    Ambiente = ambiente;
    numSessao = sessao;
    return true;
}

const std::string& ConsultarCFe::gerarJson() {
    Json o = Json::object();
    o["Ambiente"] = Ambiente;
    o["numSessao"] = numSessao;
    FJson = jsonsat::Escrever(o);
    return FJson;
}

bool ConsultarCFe::transmitir(int& numeroSessao, int& codigoRetorno, std::string& Mensagem, std::string& Chave,
                              std::string& serieSAT) {
    Inicio(numeroSessao, codigoRetorno, Mensagem, Chave, serieSAT);
    // Emptied before sending, so a query that raises does not leave the document of an earlier
    // session behind.
    XML.clear();
    tipo_fiscal.clear();
    gerarJson();
    const Resposta r = Ler(TNotaFiscal::Transmitir(opConsultar, FJson), numeroSessao, codigoRetorno, Mensagem, Chave,
                           serieSAT);
    XML = jsonsat::Texto(r.j, "XML");
    tipo_fiscal = r.tipo;
    // The result does not depend on the code: a session the device answered with an error also
    // gives true, so callers must look at codigoRetorno and at whether XML is empty.
    return true;
}

}  // namespace vantre
