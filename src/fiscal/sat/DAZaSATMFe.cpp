/*
 * Turns the SAT driver's calls into requests to an integrator and hands back the answers. SAT
 * commands go through Comando, which fills the shared integrator with a method and its parameters,
 * sends it and unwraps the answer with RespostaDoDispositivo. Payment requests go through
 * Validador, which runs a typed integrator operation between the component's IniciaComando and
 * FinalizaComando. The constructor puts its own handlers on the integrator and the destructor puts
 * the former ones back, so the integrator must outlive the driver unless EsquecerIntegrador was
 * called before it went.
 */
#include "fiscal/sat/DAZaSATMFe.h"

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/pcnLeitor.h"
#include "fiscal/sat/DAZaSAT.h"

namespace vantre {

namespace {
// Wraps a document in a CDATA section so that its markup travels as plain character data inside a
// parameter. fim has to contain the closing of the section itself: ConfigurarInterfaceDeRede
// passes three bars followed by that closing, which leaves the bars inside.
std::string CData(const std::string& xml, const char* fim = "]]>") {
    return "<![CDATA[" + LimparXMLIntegrador(DecodeText(xml)) + fim;
}

// The integrator's whole answer document, when it carries one, gives the device's answer text
// of its "retorno" element; a plain answer is the device's text already.
std::string RespostaDoDispositivo(const std::string& resposta) {
    // Text whose first character after blanks is not an opening bracket is returned untouched,
    // without trying the parser.
    if (!TrimLeft(resposta).starts_with("<")) return resposta;
    TLeitor l;
    try {
        l.CarregarXML(resposta);
    } catch (const ELeitorErro&) {
        // An answer that looks like XML but cannot be loaded is handed on whole, so the caller
        // still sees what came back.
        return resposta;
    }
    // Makes the whole loaded document the group in which rCampo looks for the element.
    l.Grupo = l.Arquivo;
    const std::string retorno = l.rCampo(tcStr, "retorno").AsString();
    // A missing or empty element also falls back to the whole answer.
    return retorno.empty() ? resposta : retorno;
}
}  // namespace

// Throws when the component has no integrator; that happens before a handler is replaced, so there
// is nothing to undo, and the destructor does not run for an object whose constructor threw.
TDAZaSATMFe_integrador_XML::TDAZaSATMFe_integrador_XML(TDAZaSAT& AOwner)
    : TDAZaSATClass(AOwner), FIntegrador(AOwner.Integrador()) {
    if (!FIntegrador) throw EDAZaSATErro("Componente DAZaIntegrador não atribuido a DAZaSAT");
    // The former handlers must be saved before the assignments below, or the destructor would have
    // nothing to restore.
    FOldOnGetNumeroSessao = FIntegrador->OnGetNumeroSessao;
    FOldOnGravarLog = FIntegrador->OnGravarLog;
    TDAZaSAT* dono = &AOwner;
    // The handlers capture the component and not this driver. They hold a bare pointer, so the
    // component has to exist for as long as they are installed.
    FIntegrador->OnGetNumeroSessao = [dono](int& n) { n = dono->numeroSessao(); };
    FIntegrador->OnGravarLog = [dono](const std::string& linha, bool& tratado) {
        dono->DoLog(linha);
        tratado = true;
    };
    fpModeloStr = "MFe_Integrador_XML";
}

TDAZaSATMFe_integrador_XML::~TDAZaSATMFe_integrador_XML() {
    // After EsquecerIntegrador the pointer is null and the integrator is no longer touched.
    if (!FIntegrador) return;
    FIntegrador->OnGetNumeroSessao = FOldOnGetNumeroSessao;
    FIntegrador->OnGravarLog = FOldOnGravarLog;
}

// Checked again on each use, because EsquecerIntegrador can drop the link after the constructor
// has accepted it.
TDAZaIntegrador& TDAZaSATMFe_integrador_XML::Integrador() {
    if (!FIntegrador) throw EDAZaSATErro("Componente DAZaIntegrador não atribuido a DAZaSAT");
    return *FIntegrador;
}

std::string TDAZaSATMFe_integrador_XML::Comando(const char* metodo,
                                                std::initializer_list<std::pair<const char*, std::string>> parametros) {
    TDAZaIntegrador& i = Integrador();
    // The integrator is shared between commands, so it is cleared before this command's component,
    // method and parameters are set; clearing later would undo them.
    i.Clear();
    i.NomeComponente = "MF-e";
    i.SetNomeMetodo(metodo);
    for (const auto& [nome, valor] : parametros) i.SetParametro(nome, DecodeText(valor));
    return RespostaDoDispositivo(i.Enviar(true));
}

std::string TDAZaSATMFe_integrador_XML::AssociarAssinatura(const std::string& CNPJvalue, const std::string& assinaturaCNPJs) {
    return Comando("AssociarAssinatura", {{"codigoDeAtivacao", fpOwner.codigoDeAtivacao()},
                                          {"cnpjValue", CNPJvalue},
                                          {"assinaturaCNPJs", assinaturaCNPJs}});
}

std::string TDAZaSATMFe_integrador_XML::AtivarSAT(int subComando, const std::string& CNPJ, int cUF) {
    return Comando("AtivarMFe", {{"subComando", IntToStr(subComando)},
                                 {"codigoDeAtivacao", fpOwner.codigoDeAtivacao()},
                                 {"CNPJ", CNPJ},
                                 {"cUF", IntToStr(cUF)}});
}

std::string TDAZaSATMFe_integrador_XML::AtualizarSoftwareSAT() {
    return Comando("AtualizarSoftwareMFe", {{"codigoDeAtivacao", fpOwner.codigoDeAtivacao()}});
}

std::string TDAZaSATMFe_integrador_XML::BloquearSAT() {
    return Comando("BloquearMFe", {{"codigoDeAtivacao", fpOwner.codigoDeAtivacao()}});
}

std::string TDAZaSATMFe_integrador_XML::CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento) {
    // Only the digits of the key are sent, so a key given as "CFe" followed by its digits loses
    // the prefix.
    return Comando("CancelarUltimaVenda", {{"codigoDeAtivacao", fpOwner.codigoDeAtivacao()},
                                           {"chave", SomenteNumeros(chave)},
                                           {"dadosCancelamento", CData(dadosCancelamento)}});
}

std::string TDAZaSATMFe_integrador_XML::ComunicarCertificadoICPBRASIL(const std::string& certificado) {
    // The certificate is passed as it is, without the CDATA wrapping that sale data gets.
    return Comando("ComunicarCertificadoICPBRASIL",
                   {{"codigoDeAtivacao", fpOwner.codigoDeAtivacao()}, {"certificado", certificado}});
}

std::string TDAZaSATMFe_integrador_XML::ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao) {
    // This method name and the one in ConsultarStatusOperacional end in capital MFE, unlike
    // AtivarMFe and the others; names reach the integrator exactly as spelled here.
    return Comando("ConfigurarInterfaceDeRedeMFE", {{"codigoDeAtivacao", fpOwner.codigoDeAtivacao()},
                                                    {"dadosConfiguracao", CData(dadosConfiguracao, "|||]]>")}});
}

std::string TDAZaSATMFe_integrador_XML::ConsultarNumeroSessao(int cNumeroDeSessao) {
    return Comando("ConsultarNumeroSessao",
                   {{"codigoDeAtivacao", fpOwner.codigoDeAtivacao()}, {"cNumeroDeSessao", IntToStr(cNumeroDeSessao)}});
}

// The one command that sends no parameters, not even the activation code.
std::string TDAZaSATMFe_integrador_XML::ConsultarSAT() { return Comando("ConsultarMFe", {}); }

std::string TDAZaSATMFe_integrador_XML::ConsultarStatusOperacional() {
    return Comando("ConsultarStatusOperacionalMFE", {{"codigoDeAtivacao", fpOwner.codigoDeAtivacao()}});
}

std::string TDAZaSATMFe_integrador_XML::DesbloquearSAT() {
    return Comando("DesbloquearMFe", {{"codigoDeAtivacao", fpOwner.codigoDeAtivacao()}});
}

std::string TDAZaSATMFe_integrador_XML::EnviarDadosVenda(const std::string& dadosVenda) {
    return Comando("EnviarDadosVenda", {{"codigoDeAtivacao", fpOwner.codigoDeAtivacao()},
                                        {"dadosVenda", CData(dadosVenda)},
                                        {"nrDocumento", IntToStr(fpOwner.numeroSessao())}});
}

std::string TDAZaSATMFe_integrador_XML::ExtrairLogs() {
    return Comando("ExtrairLogs", {{"codigoDeAtivacao", fpOwner.codigoDeAtivacao()}});
}

std::string TDAZaSATMFe_integrador_XML::TesteFimAFim(const std::string& dadosVenda) {
    return Comando("TesteFimAFim", {{"codigoDeAtivacao", fpOwner.codigoDeAtivacao()}, {"dadosVenda", CData(dadosVenda)}});
}

// An empty first argument means the component's current activation code; an emergency code has to
// be given explicitly. The new code is sent both as itself and as its confirmation, so the two
// match and a check of what the user typed belongs to the caller.
std::string TDAZaSATMFe_integrador_XML::TrocarCodigoDeAtivacao(const std::string& codigoDeAtivacaoOuEmergencia, int opcao,
                                                               const std::string& novoCodigo) {
    const std::string codigo =
        codigoDeAtivacaoOuEmergencia.empty() ? fpOwner.codigoDeAtivacao() : codigoDeAtivacaoOuEmergencia;
    return Comando("TrocarCodigoDeAtivacao", {{"codigoDeAtivacao", codigo},
                                              {"opcao", IntToStr(opcao)},
                                              {"novoCodigo", novoCodigo},
                                              {"confNovoCodigo", novoCodigo}});
}

// Shared frame of the four payment requests: R and Q are deduced from the request and the member
// pointer. Once IniciaComando has run, FinalizaComando runs on success and on failure alike.
template <class R, class Q>
std::unique_ptr<R> TDAZaSATMFe_integrador_XML::Validador(const char* nome, Q& requisicao,
                                                         std::unique_ptr<R> (TDAZaIntegrador::*operacao)(Q&)) {
    fpOwner.DoLog(nome);
    fpOwner.IniciaComando();
    std::unique_ptr<R> resposta;
    try {
        // Integrador() is called inside the try, so a missing integrator also closes the command
        // before the exception goes on to the caller.
        resposta = (Integrador().*operacao)(requisicao);
    } catch (...) {
        fpOwner.FinalizaComando("");
        throw;
    }
    // A null answer ends the command with an empty text and is returned as null.
    fpOwner.FinalizaComando(resposta ? resposta->XML : std::string());
    return resposta;
}

std::unique_ptr<TRespostaPagamento> TDAZaSATMFe_integrador_XML::EnviarPagamento(TEnviarPagamento& p) {
    return Validador("EnviarPagamento", p, &TDAZaIntegrador::EnviarPagamento);
}
std::unique_ptr<TRespostaStatusPagamento> TDAZaSATMFe_integrador_XML::EnviarStatusPagamento(TStatusPagamento& s) {
    return Validador("EnviarStatusPagamento", s, &TDAZaIntegrador::EnviarStatusPagamento);
}
std::unique_ptr<TRespostaVerificarStatusValidador> TDAZaSATMFe_integrador_XML::VerificarStatusValidador(
    TVerificarStatusValidador& v) {
    return Validador("VerificarStatusValidador", v, &TDAZaIntegrador::VerificarStatusValidador);
}
std::unique_ptr<TRetornoRespostaFiscal> TDAZaSATMFe_integrador_XML::RespostaFiscal(TRespostaFiscal& r) {
    return Validador("RespostaFiscal", r, &TDAZaIntegrador::RespostaFiscal);
}

}  // namespace vantre
