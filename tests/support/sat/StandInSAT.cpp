// Our stand-in of the SAT vendor's device library: the 16 exports by name, in C, over the shared
// core (NucleoSAT). Each answer stays valid until the next call of the same thread, as a library
// owns the text it returns, in the ANSI code page. Built three times: complete (SAT.so), without the optional
// ConsultarUltimaSessaoFiscal, and without the mandatory BloquearSAT.

#include <map>
#include <string>

#include "base/Text.h"
#include "sat/NucleoSAT.h"

namespace {
using vantre::test::NucleoSAT;
using Args = std::map<std::string, std::string>;

const char* Responder(const char* comando, int sessao, Args args) {
    thread_local std::string resposta;
    // A device library answers in the ANSI code page (CP1252).
    resposta = vantre::ToCodePage(NucleoSAT().Executar(comando, sessao, args), "CP1252");
    return resposta.c_str();
}
std::string T(const char* s) { return s ? s : ""; }
}  // namespace

extern "C" {
#define VANTRE_EXPORT __attribute__((visibility("default")))

VANTRE_EXPORT const char* AssociarAssinatura(int s, const char* cod, const char* cnpj, const char* assin) {
    return Responder("AssociarAssinatura", s, {{"codigoDeAtivacao", T(cod)}, {"CNPJvalue", T(cnpj)}, {"assinaturaCNPJs", T(assin)}});
}
VANTRE_EXPORT const char* AtivarSAT(int s, int sub, const char* cod, const char* cnpj, int cUF) {
    return Responder("AtivarSAT", s, {{"subComando", std::to_string(sub)}, {"codigoDeAtivacao", T(cod)}, {"CNPJ", T(cnpj)}, {"cUF", std::to_string(cUF)}});
}
VANTRE_EXPORT const char* AtualizarSoftwareSAT(int s, const char* cod) { return Responder("AtualizarSoftwareSAT", s, {{"codigoDeAtivacao", T(cod)}}); }
#ifndef SEM_BLOQUEAR
VANTRE_EXPORT const char* BloquearSAT(int s, const char* cod) { return Responder("BloquearSAT", s, {{"codigoDeAtivacao", T(cod)}}); }
#endif
VANTRE_EXPORT const char* CancelarUltimaVenda(int s, const char* cod, const char* chave, const char* dados) {
    return Responder("CancelarUltimaVenda", s, {{"codigoDeAtivacao", T(cod)}, {"chave", T(chave)}, {"dadosCancelamento", T(dados)}});
}
VANTRE_EXPORT const char* ComunicarCertificadoICPBRASIL(int s, const char* cod, const char* cert) {
    return Responder("ComunicarCertificadoICPBRASIL", s, {{"codigoDeAtivacao", T(cod)}, {"certificado", T(cert)}});
}
VANTRE_EXPORT const char* ConfigurarInterfaceDeRede(int s, const char* cod, const char* dados) {
    return Responder("ConfigurarInterfaceDeRede", s, {{"codigoDeAtivacao", T(cod)}, {"dadosConfiguracao", T(dados)}});
}
VANTRE_EXPORT const char* ConsultarNumeroSessao(int s, const char* cod, int n) {
    return Responder("ConsultarNumeroSessao", s, {{"codigoDeAtivacao", T(cod)}, {"cNumeroDeSessao", std::to_string(n)}});
}
VANTRE_EXPORT const char* ConsultarSAT(int s) { return Responder("ConsultarSAT", s, {}); }
VANTRE_EXPORT const char* ConsultarStatusOperacional(int s, const char* cod) { return Responder("ConsultarStatusOperacional", s, {{"codigoDeAtivacao", T(cod)}}); }
VANTRE_EXPORT const char* DesbloquearSAT(int s, const char* cod) { return Responder("DesbloquearSAT", s, {{"codigoDeAtivacao", T(cod)}}); }
VANTRE_EXPORT const char* EnviarDadosVenda(int s, const char* cod, const char* dados) {
    return Responder("EnviarDadosVenda", s, {{"codigoDeAtivacao", T(cod)}, {"dadosVenda", T(dados)}});
}
VANTRE_EXPORT const char* ExtrairLogs(int s, const char* cod) { return Responder("ExtrairLogs", s, {{"codigoDeAtivacao", T(cod)}}); }
VANTRE_EXPORT const char* TesteFimAFim(int s, const char* cod, const char* dados) {
    return Responder("TesteFimAFim", s, {{"codigoDeAtivacao", T(cod)}, {"dadosVenda", T(dados)}});
}
VANTRE_EXPORT const char* TrocarCodigoDeAtivacao(int s, const char* cod, int opcao, const char* novo, const char* conf) {
    return Responder("TrocarCodigoDeAtivacao", s, {{"codigoDeAtivacao", T(cod)}, {"opcao", std::to_string(opcao)}, {"novoCodigo", T(novo)}, {"confNovoCodigo", T(conf)}});
}
#ifndef SEM_ULTIMA_SESSAO
VANTRE_EXPORT const char* ConsultarUltimaSessaoFiscal(int s, const char* cod) {
    return Responder("ConsultarUltimaSessaoFiscal", s, {{"codigoDeAtivacao", T(cod)}});
}
#endif
// The side door of the tests, which no driver calls: scenarios of the next commands.
VANTRE_EXPORT void StandInSAT_Cenario(const char* cenario) { NucleoSAT().Cenario(T(cenario)); }
}
