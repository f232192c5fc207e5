// The FiscNET driver's print formatting: the codes of the component's tags by printer model, the
// barcodes, and the clean-up of the report text a serial reading hands back.
#include <algorithm>

#include "base/Text.h"
#include "ecf/drivers/fiscnet/DAZaECFFiscNET.h"

namespace vantre {

namespace {
namespace fn_formatacao {

// The models that take the print-mode codes (ESC "!") instead of the classic ones.
const char kModelosModoImpressao[] = "3202DT|X5|ELGIN FIT|ELGIN K|URANO/1FIT LOGGER|ZPM/1FIT LOGGER";
constexpr char ESC = 0x1B, GS = 0x1D;

// Built from a list and not from a literal because some codes contain 0x00, which would end a C
// string early.
std::string Bytes(std::initializer_list<char> b) { return std::string(b); }

}  // namespace fn_formatacao
}  // namespace

// Tags match in any case, and an unknown one becomes an empty string, so it vanishes from the
// print. Models with print modes get the same 0x00 mode byte for both closing tags; the classic
// ones have no code for "</e>".
std::string TDAZaECFFiscNET::TraduzirTag(const std::string& ATag) {
    const std::string tag = LowerCase(ATag);
    const bool modoImpressao = ModeloListado(fn_formatacao::kModelosModoImpressao);
    if (tag == "<e>") return modoImpressao ? fn_formatacao::Bytes({fn_formatacao::ESC, '!', 0x20}) : fn_formatacao::Bytes({0x0E});
    if (tag == "</e>") return modoImpressao ? fn_formatacao::Bytes({fn_formatacao::ESC, '!', 0x00}) : std::string();
    if (tag == "<n>") return modoImpressao ? fn_formatacao::Bytes({fn_formatacao::ESC, '!', 0x08}) : fn_formatacao::Bytes({fn_formatacao::ESC, 'E'});
    if (tag == "</n>") return modoImpressao ? fn_formatacao::Bytes({fn_formatacao::ESC, '!', 0x00}) : fn_formatacao::Bytes({fn_formatacao::ESC, 'F'});
    return {};
}

// A block tag outside the table gives its content back unchanged, so the text is printed and not
// lost.
std::string TDAZaECFFiscNET::TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) {
    static const std::pair<const char*, char> tipos[] = {{"<upca>", 0x00},  {"<ean13>", 0x02}, {"<ean8>", 0x03},
                                                         {"<code39>", 0x04}, {"<inter>", 0x05}, {"<codabar>", 0x06}};
    const std::string tag = LowerCase(ATag);
    for (const auto& [nome, tipo] : tipos)
        if (tag == nome) return ComandoCodigoBarras(tipo, Conteudo);
    return Conteudo;
}

// Height, width and text settings go before GS k because they act on the barcode that follows; the
// closing zero byte ends its data.
std::string TDAZaECFFiscNET::ComandoCodigoBarras(char tipo, const std::string& conteudo) {
    const TDAZaECFConfigBarras& barras = ConfigBarras();
    std::string r;
    if (barras.MostrarCodigo)
        r += fn_formatacao::Bytes({fn_formatacao::GS, 'H', 0x02, fn_formatacao::GS, 'f', 0x00});
    else
        r += fn_formatacao::Bytes({fn_formatacao::GS, 'H', 0x00});
    // Zero or less sends no command and leaves the printer's setting. Otherwise the value is
    // clamped to fit: a height of 300 becomes 255, a line width of 1 becomes 2.
    if (barras.Altura > 0) r += fn_formatacao::Bytes({fn_formatacao::GS, 'h', char(std::clamp(barras.Altura, 1, 255))});
    if (barras.LarguraLinha > 0) r += fn_formatacao::Bytes({fn_formatacao::GS, 'w', char(std::clamp(barras.LarguraLinha, 2, 6))});
    r += fn_formatacao::Bytes({fn_formatacao::GS, 'k', tipo});
    r += conteudo;
    r += '\0';
    return r;
}

std::string TDAZaECFFiscNET::LimpaTextoRelatorio(const std::string& texto) {
    // The configured columns are only a fallback: the first run of at least 40 dashes shows the
    // report's real width, so a rule of 48 dashes gives 48.
    int largura = fpColunas;
    const size_t separador = texto.find(std::string(40, '-'));
    if (separador != std::string::npos) {
        const size_t fim = texto.find_first_not_of('-', separador);
        largura = int((fim == std::string::npos ? texto.size() : fim) - separador);
    }
    // A copy is sorted, longest code first, so that a short code that begins a longer one cannot
    // be removed first and leave the longer one's remainder in the text.
    std::vector<std::string> codigos = fsComandosImpressao;
    std::stable_sort(codigos.begin(), codigos.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string limpo = texto;
    for (const std::string& c : codigos) limpo = StringReplaceAll(limpo, c, "");
    return Reajusta(limpo, largura);
}

}  // namespace vantre
