/*
 * Turns the stored item index into a layout version and words the refusal for an older one.
 * RecusaVersaoDF relies on VersaoDFConfigurada, so a missing or invalid value counts as 4.00 and
 * is not refused.
 */
#include "shell/configuracao/VersaoDocumentoFiscal.h"

#include "base/LogPrograma.h"
#include "base/SettingsStore.h"

namespace vantre {

namespace {
constexpr const char* kChave = "CBNFCEVERSAODF";
}  // namespace

TpcnVersaoDF VersaoDFConfigurada(const std::string& arquivo) {
    const NumeroGravado n = LerNumeroGravado(kChave, arquivo.empty() ? ArquivoConfiguracao() : arquivo);
    if (n.estado == NumeroGravado::Ausente) return ve400;
    // The range is checked before the cast: a stored 2 gives ve310, while 7 falls through to the
    // log line and ve400. A missing key has already returned, without logging.
    if (n.estado == NumeroGravado::Valido && n.valor >= int(ve200) && n.valor <= int(ve400))
        return TpcnVersaoDF(n.valor);
    GravaLogPrograma("Configuração", std::string(kChave) + " gravada como \"" + n.gravado +
                                         "\", que não é uma versão do documento fiscal (0 a 3): usada a versão 4.00");
    return ve400;
}

std::string RecusaVersaoDF(const std::string& arquivo) {
    const TpcnVersaoDF v = VersaoDFConfigurada(arquivo);
    if (v == ve400) return {};
    return "A versão do documento fiscal configurada nesta estação (" + VersaoDFToStr(v) +
           ") não é aceita pela SEFAZ: nada foi enviado. Em Configurações, página \"NFE / NFCe\", aba \"Geral\", "
           "escolha \"ve400\" em \"Versão Documento Fiscal\" e confirme.";
}

}  // namespace vantre
