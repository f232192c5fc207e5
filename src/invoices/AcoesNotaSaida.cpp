#include "invoices/AcoesNotaSaida.h"

#include <filesystem>

#include "base/Exception.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "invoices/NFeSaida.h"
#include "invoices/uGeradorNFe.h"

namespace vantre {

bool ConfiguracaoNFeOk() {
    const std::string cfg = ArquivoConfiguracao();
    const std::string pfx = Trim(LerTextoXML("EDNFCECAMINHOCERTIFICADO", cfg, ""));
    const std::string serie = Trim(LerTextoXML("EDNFCENUMSERIECERTIFICADO", cfg, ""));
    std::error_code ec;
    if ((pfx.empty() || !std::filesystem::is_regular_file(pfx, ec)) && serie.empty()) return false;
    if (Trim(LerTextoXML("CBNFCEUF", cfg, "")).empty()) return false;
    try {
        uGeradorNFe::TNFe componente;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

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
    pdf = g.NomeArqPDF;
    xml = g.NomeArqXML;
}

void EnviaCartaCorrecao(int, int, const std::string&) {
    throw Exception("Carta de correção não disponível nesta versão.");
}

}  // namespace vantre
