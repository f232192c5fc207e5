/*
 * Turns each SAT command into one C call on a vendor library loaded at run time, or into an
 * EDAZaSATErro when the driver has no such command. A command first obtains its function pointer
 * through Funcao, which opens the library and resolves the export on first use, then passes the
 * owner's current session number, in most cases the activation code, and the arguments as C
 * strings. The answer is copied into a std::string. The library handle, its name and the pointer
 * table belong together: unloading clears all three, and the next command loads again.
 */
#include "fiscal/sat/DAZaSATClass.h"

#include <dlfcn.h>

#include <filesystem>

#include "base/Format.h"
#include "fiscal/sat/DAZaSAT.h"

namespace vantre {

// Raises in every case, and its noreturn declaration is what lets the std::string stubs below end
// without a return statement.
void TDAZaSATClass::ErroNaoImplementado(const std::string& procedimento) const {
    throw EDAZaSATErro(Format("Procedure: %s \n não implementada para o SAT: %s", {procedimento, ModeloStr()}));
}

// With no model chosen, Inicializar therefore raises, while DesInicializar does nothing because
// the base unload is empty.
void TDAZaSATClass::LoadDLLFunctions() { ErroNaoImplementado("LoadDLLFunctions"); }
// From here on, each stub is the fallback for a command a derived driver leaves out: the caller
// gets an error naming the command and the model, not an empty answer.
std::string TDAZaSATClass::AssociarAssinatura(const std::string&, const std::string&) { ErroNaoImplementado("AssociarAssinatura"); }
std::string TDAZaSATClass::AtivarSAT(int, const std::string&, int) { ErroNaoImplementado("AtivarSAT"); }
std::string TDAZaSATClass::AtualizarSoftwareSAT() { ErroNaoImplementado("AtualizarSoftwareSAT"); }
std::string TDAZaSATClass::BloquearSAT() { ErroNaoImplementado("BloquearSAT"); }
std::string TDAZaSATClass::CancelarUltimaVenda(const std::string&, const std::string&) { ErroNaoImplementado("CancelarUltimaVenda"); }
std::string TDAZaSATClass::ComunicarCertificadoICPBRASIL(const std::string&) { ErroNaoImplementado("ComunicarCertificadoICPBRASIL"); }
std::string TDAZaSATClass::ConfigurarInterfaceDeRede(const std::string&) { ErroNaoImplementado("ConfigurarInterfaceDeRede"); }
std::string TDAZaSATClass::ConsultarNumeroSessao(int) { ErroNaoImplementado("ConsultarNumeroSessao"); }
std::string TDAZaSATClass::ConsultarSAT() { ErroNaoImplementado("ConsultarSAT"); }
std::string TDAZaSATClass::ConsultarStatusOperacional() { ErroNaoImplementado("ConsultarStatusOperacional"); }
std::string TDAZaSATClass::DesbloquearSAT() { ErroNaoImplementado("DesbloquearSAT"); }
std::string TDAZaSATClass::EnviarDadosVenda(const std::string&) { ErroNaoImplementado("EnviarDadosVenda"); }
std::string TDAZaSATClass::ExtrairLogs() { ErroNaoImplementado("ExtrairLogs"); }
std::string TDAZaSATClass::TesteFimAFim(const std::string&) { ErroNaoImplementado("TesteFimAFim"); }
std::string TDAZaSATClass::TrocarCodigoDeAtivacao(const std::string&, int, const std::string&) { ErroNaoImplementado("TrocarCodigoDeAtivacao"); }
std::string TDAZaSATClass::ConsultarUltimaSessaoFiscal() { ErroNaoImplementado("ConsultarUltimaSessaoFiscal"); }

// ---- The device-library driver ------------------------------------------------------------

namespace {
// Indexed by Export, so both lists must keep the same order and length: eConsultarSAT is 8 and
// kExports[8] is "ConsultarSAT". A name inserted in only one list would bind later commands to the
// wrong function. The optional export has to stay last, since LoadDLLFunctions stops its mandatory
// loop there.
constexpr const char* kExports[] = {
    "AssociarAssinatura", "AtivarSAT", "AtualizarSoftwareSAT", "BloquearSAT", "CancelarUltimaVenda",
    "ComunicarCertificadoICPBRASIL", "ConfigurarInterfaceDeRede", "ConsultarNumeroSessao", "ConsultarSAT",
    "ConsultarStatusOperacional", "DesbloquearSAT", "EnviarDadosVenda", "ExtrairLogs", "TesteFimAFim",
    "TrocarCodigoDeAtivacao", "ConsultarUltimaSessaoFiscal"};

using FnS = const char* (*)(int);
using FnSA = const char* (*)(int, const char*);
using FnSAT = const char* (*)(int, const char*, const char*);
using FnSATT = const char* (*)(int, const char*, const char*, const char*);
using FnSAI = const char* (*)(int, const char*, int);

// A null answer becomes an empty string, because building a std::string from a null pointer is
// undefined. The library's buffer is only read here and not freed.
std::string Copia(const char* r) { return r ? std::string(r) : std::string(); }
}  // namespace

// Loads nothing; the library is opened by LoadDLLFunctions or by the first command.
TDAZaSATDinamico::TDAZaSATDinamico(TDAZaSAT& AOwner, const char* modeloStr) : TDAZaSATClass(AOwner) {
    fpModeloStr = modeloStr;
}

// The unload must happen here, since the base destructor does not release the handle.
TDAZaSATDinamico::~TDAZaSATDinamico() { UnLoadDLLFunctions(); }

void TDAZaSATDinamico::LoadDLLFunction(Export e) {
    if (FFuncoes[e]) return;
    const std::string arquivo = fpOwner.NomeDLL();
    // A bare name such as "SAT.so" has no parent path and skips this test, because dlopen may find
    // it in a system folder. "/opt/sat/SAT.so" is checked, which gives a clearer error than a
    // failed load.
    if (std::filesystem::path(arquivo).has_parent_path() && !std::filesystem::exists(arquivo))
        throw EDAZaSATErro("Arquivo não encontrado: " + arquivo);
    // The pointers already resolved lead into the old library, so they are dropped together with
    // its handle before the new file is opened.
    if (FBiblioteca && FNomeCarregado != arquivo) UnLoadDLLFunctions();
    if (!FBiblioteca) {
        FBiblioteca = dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (FBiblioteca) FNomeCarregado = arquivo;
    }
    // A library that did not open and an export it lacks end in the same error. In the second case
    // the handle stays open and is reused by the next lookup.
    void* f = FBiblioteca ? dlsym(FBiblioteca, kExports[e]) : nullptr;
    if (!f) throw EDAZaSATErro(Format("Erro ao carregar a função: %s na Biblioteca: %s", {kExports[e], arquivo}));
    FFuncoes[e] = f;
}

void TDAZaSATDinamico::LoadDLLFunctions() {
    // Covers exports 0 to 14. A failure leaves through the exception, with the pointers found so
    // far still cached.
    for (int e = 0; e < eConsultarUltimaSessaoFiscal; ++e) LoadDLLFunction(Export(e));
    try {
        LoadDLLFunction(eConsultarUltimaSessaoFiscal);
    } catch (const EDAZaSATErro&) {
        // Libraries without this export still work; only that command then fails.
    }
}

// Can be called repeatedly: without a handle dlclose is skipped. Clearing the table is essential,
// as a pointer kept after dlclose would call unmapped code.
void TDAZaSATDinamico::UnLoadDLLFunctions() {
    if (FBiblioteca) dlclose(FBiblioteca);
    FBiblioteca = nullptr;
    FNomeCarregado.clear();
    for (void*& f : FFuncoes) f = nullptr;
}

// Loading on demand lets a command work even if LoadDLLFunctions was not called before.
void* TDAZaSATDinamico::Funcao(Export e) {
    if (!FFuncoes[e]) LoadDLLFunction(e);
    return FFuncoes[e];
}

// Returns a temporary string. The commands take its c_str() inside the call expression itself, so
// it lives until the library has returned and Copia has finished.
std::string TDAZaSATDinamico::Ativacao() const { return fpOwner.codigoDeAtivacao(); }
int TDAZaSATDinamico::Sessao() const { return fpOwner.numeroSessao(); }

std::string TDAZaSATDinamico::AssociarAssinatura(const std::string& CNPJvalue, const std::string& assinaturaCNPJs) {
    // The table holds untyped pointers, so nothing checks this cast: the parameter list must match
    // the library's export exactly. Resolving it first also means a missing export raises before
    // the activation code is asked for.
    auto f = reinterpret_cast<FnSATT>(Funcao(eAssociarAssinatura));
    return Copia(f(Sessao(), Ativacao().c_str(), CNPJvalue.c_str(), assinaturaCNPJs.c_str()));
}

std::string TDAZaSATDinamico::AtivarSAT(int subComando, const std::string& CNPJ, int cUF) {
    // The subcommand stands between session and activation code, so none of the shared pointer
    // types fits.
    auto f = reinterpret_cast<const char* (*)(int, int, const char*, const char*, int)>(Funcao(eAtivarSAT));
    return Copia(f(Sessao(), subComando, Ativacao().c_str(), CNPJ.c_str(), cUF));
}

std::string TDAZaSATDinamico::AtualizarSoftwareSAT() {
    return Copia(reinterpret_cast<FnSA>(Funcao(eAtualizarSoftwareSAT))(Sessao(), Ativacao().c_str()));
}

std::string TDAZaSATDinamico::BloquearSAT() {
    return Copia(reinterpret_cast<FnSA>(Funcao(eBloquearSAT))(Sessao(), Ativacao().c_str()));
}

std::string TDAZaSATDinamico::CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento) {
    auto f = reinterpret_cast<FnSATT>(Funcao(eCancelarUltimaVenda));
    return Copia(f(Sessao(), Ativacao().c_str(), chave.c_str(), dadosCancelamento.c_str()));
}

std::string TDAZaSATDinamico::ComunicarCertificadoICPBRASIL(const std::string& certificado) {
    auto f = reinterpret_cast<FnSAT>(Funcao(eComunicarCertificadoICPBRASIL));
    return Copia(f(Sessao(), Ativacao().c_str(), certificado.c_str()));
}

std::string TDAZaSATDinamico::ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao) {
    auto f = reinterpret_cast<FnSAT>(Funcao(eConfigurarInterfaceDeRede));
    return Copia(f(Sessao(), Ativacao().c_str(), dadosConfiguracao.c_str()));
}

std::string TDAZaSATDinamico::ConsultarNumeroSessao(int cNumeroDeSessao) {
    auto f = reinterpret_cast<FnSAI>(Funcao(eConsultarNumeroSessao));
    // Two session numbers travel here: Sessao() identifies this query, cNumeroDeSessao is the
    // earlier session being looked up.
    return Copia(f(Sessao(), Ativacao().c_str(), cNumeroDeSessao));
}

std::string TDAZaSATDinamico::ConsultarSAT() { return Copia(reinterpret_cast<FnS>(Funcao(eConsultarSAT))(Sessao())); }

std::string TDAZaSATDinamico::ConsultarStatusOperacional() {
    return Copia(reinterpret_cast<FnSA>(Funcao(eConsultarStatusOperacional))(Sessao(), Ativacao().c_str()));
}

std::string TDAZaSATDinamico::DesbloquearSAT() {
    return Copia(reinterpret_cast<FnSA>(Funcao(eDesbloquearSAT))(Sessao(), Ativacao().c_str()));
}

std::string TDAZaSATDinamico::EnviarDadosVenda(const std::string& dadosVenda) {
    auto f = reinterpret_cast<FnSAT>(Funcao(eEnviarDadosVenda));
    return Copia(f(Sessao(), Ativacao().c_str(), dadosVenda.c_str()));
}

std::string TDAZaSATDinamico::ExtrairLogs() {
    return Copia(reinterpret_cast<FnSA>(Funcao(eExtrairLogs))(Sessao(), Ativacao().c_str()));
}

std::string TDAZaSATDinamico::TesteFimAFim(const std::string& dadosVenda) {
    auto f = reinterpret_cast<FnSAT>(Funcao(eTesteFimAFim));
    return Copia(f(Sessao(), Ativacao().c_str(), dadosVenda.c_str()));
}

std::string TDAZaSATDinamico::TrocarCodigoDeAtivacao(const std::string& codigoDeAtivacaoOuEmergencia, int opcao,
                                                     const std::string& novoCodigo) {
    auto f = reinterpret_cast<const char* (*)(int, const char*, int, const char*, const char*)>(
        Funcao(eTrocarCodigoDeAtivacao));
    // An empty argument means the current activation code, asked of the owner; otherwise the
    // caller's code is sent.
    const std::string codigo = codigoDeAtivacaoOuEmergencia.empty() ? Ativacao() : codigoDeAtivacaoOuEmergencia;
    // The new code goes twice because the device function expects it and its confirmation; with
    // one source the two cannot differ.
    return Copia(f(Sessao(), codigo.c_str(), opcao, novoCodigo.c_str(), novoCodigo.c_str()));
}

// If the library lacks this optional export, its table entry stays null, so each call tries the
// lookup again and raises.
std::string TDAZaSATDinamico::ConsultarUltimaSessaoFiscal() {
    return Copia(reinterpret_cast<FnSA>(Funcao(eConsultarUltimaSessaoFiscal))(Sessao(), Ativacao().c_str()));
}

}  // namespace vantre
