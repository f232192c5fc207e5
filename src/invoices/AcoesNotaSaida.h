#pragma once
// The generator's operations as the list screen and the closing's road run them, one generator per
// action, acting for `id_usuario`. Errors leave as the generator raises them; the callers add their
// prefixes.

#include <exception>
#include <string>

#include "base/Exception.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"

namespace vantre {

// The NF-e settings of this workstation set up the component (no box shown).
bool ConfiguracaoNFeOk();
void AutorizaNotaSaida(int id_nota, int id_empresa, int id_usuario);
void ConsultaNotaSaida(int id_nota, int id_empresa, int id_usuario);
void CancelaNotaSaida(int id_nota, int id_empresa, int id_usuario, const std::string& justificativa);
void ImprimeNotaSaida(int id_nota, int id_empresa, int id_usuario);
// The invoice's XML and DANFE PDF copied into `pasta`; their full names.
void ExportaXMLPDFNotaSaida(int id_nota, int id_empresa, int id_usuario, const std::string& pasta, std::string& pdf,
                            std::string& xml);

// Runs `acao`; an error leaves as an Exception of `prefixo` + its message, a transport failure's in
// the operator's words (a silent abort stays one).
template <class F>
void ComPrefixoErro(const std::string& prefixo, F&& acao) {
    try {
        acao();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(prefixo + MensagemParaOperador(e.what()));
    }
}

}  // namespace vantre
