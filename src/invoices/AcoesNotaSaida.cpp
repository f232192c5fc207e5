/*
 * Runs each action on an outgoing invoice through its own TGerarNFe, so no generator state passes
 * from one action to the next. The user is set before the operation starts, and exceptions pass
 * straight through to the caller.
 */
#include "invoices/AcoesNotaSaida.h"

#include "base/Exception.h"
#include "invoices/NFeSaida.h"
#include "invoices/uGeradorNFe.h"

namespace vantre {

bool ConfiguracaoNFeOk() { return FaltaConfiguracaoNFe().empty(); }

void AutorizaNotaSaida(int id_nota, int id_empresa, int id_usuario) {
    TGerarNFe g;
    g.id_usuario = id_usuario;
    g.Autorizar(opNfeNormal, id_nota, id_empresa);
}

void ConsultaNotaSaida(int id_nota, int id_empresa, int id_usuario) {
    TGerarNFe g;
    g.id_usuario = id_usuario;
    g.Consultar(id_nota, id_empresa);
}

void CancelaNotaSaida(int id_nota, int id_empresa, int id_usuario, const std::string& justificativa) {
    TGerarNFe g;
    g.id_usuario = id_usuario;
    g.Cancelar(id_nota, id_empresa, justificativa);
}

void ImprimeNotaSaida(int id_nota, int id_empresa, int id_usuario) {
    TGerarNFe g;
    g.id_usuario = id_usuario;
    g.Imprimir(id_nota, id_empresa, false, "");
}

void ExportaXMLPDFNotaSaida(int id_nota, int id_empresa, int id_usuario, const std::string& pasta, std::string& pdf,
                            std::string& xml) {
    TGerarNFe g;
    g.id_usuario = id_usuario;
    g.ExmportaXMLPDF(id_nota, id_empresa, pasta);
    // The names are copied out because the generator ends with this function; if the export
    // raises, `pdf` and `xml` keep what they held.
    pdf = g.NomeArqPDF;
    xml = g.NomeArqXML;
}

}  // namespace vantre
