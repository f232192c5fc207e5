/*
 * Sets the default exchange paths of this manager and, before closing a request, adds a field that
 * tells it about other pending payments.
 */
#include "tef/DAZaTEFDAuttar.h"

#include "tef/DAZaTEFD.h"

#include <cstdlib>

namespace vantre {

namespace {

std::string VariavelAmbiente(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? Trim(v) : std::string();
}

// Tries ProgramFiles(x86), then ProgramFiles, then a fixed default. A folder starting with "/" is
// joined with "/", so "/opt/pf/" gives "/opt/pf/Auttar/IntegradorTEF-IP.exe".
std::string ProgramaAuttar() {
    std::string pasta = VariavelAmbiente("ProgramFiles(x86)");
    if (pasta.empty()) pasta = VariavelAmbiente("ProgramFiles");
    if (pasta.empty()) return "C:\\Program Files (x86)\\Auttar\\IntegradorTEF-IP.exe";
    const char barra = pasta.front() == '/' ? '/' : '\\';
    if (pasta.back() == barra) pasta.pop_back();
    return pasta + barra + "Auttar" + barra + "IntegradorTEF-IP.exe";
}

}  // namespace

TDAZaTEFDAuttar::TDAZaTEFDAuttar(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpTefAuttar, "TEFAuttar", "C:\\Auttar_TefIP\\req\\intpos.001",
               "C:\\Auttar_TefIP\\resp\\intpos.001", "C:\\Auttar_TefIP\\resp\\intpos.sts",
               "C:\\Auttar_TefIP\\req\\intpos.tmp", ProgramaAuttar());
}

void TDAZaTEFDAuttar::FinalizarRequisicao() {
    ExigirRequisicaoIniciada();
    const std::string& h = Req().Header();
    // Field 099-000 has to go in before the base method finishes the request.
    if ((h == "CRT" || h == "CNF") && Owner().RespostasPendentes().Count() > 0) Req().GravaInformacao(99, 0, "1");
    TDAZaTEFDClassTXT::FinalizarRequisicao();
}

}  // namespace vantre
