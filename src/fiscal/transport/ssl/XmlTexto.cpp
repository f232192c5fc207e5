/*
 * Finds, removes and replaces the XML declaration by plain text search, without parsing the
 * document. XmlUTF8ComDeclaracao decodes first and only then looks at the declaration, so what it
 * prepends matches the bytes that follow.
 */
#include "fiscal/transport/ssl/XmlTexto.h"

#include "base/Text.h"

namespace vantre {

bool DeclaraUTF8(const std::string& xml) {
    const std::string inicio = LowerCase(xml.substr(0, 50));
    const size_t enc = inicio.find("encoding");
    return enc != std::string::npos && inicio.find("utf-8", enc) != std::string::npos;
}

std::string DeclaracaoXML(const std::string& xml) {
    const size_t a = xml.find("<?");
    if (a == std::string::npos) return "";
    const size_t b = xml.find("?>", a);
    if (b == std::string::npos) return "";
    return xml.substr(a, b + 2 - a);
}

std::string RemoverDeclaracaoXML(const std::string& xml) {
    const std::string d = DeclaracaoXML(xml);
    // Text without a complete "<?...?>" pair comes back unchanged.
    if (d.empty()) return xml;
    std::string out = xml;
    out.erase(out.find(d), d.size());
    return out;
}

std::string XmlUTF8ComDeclaracao(const std::string& xml, bool ehUTF8) {
    std::string texto = ehUTF8 ? xml : DecodeText(xml);
    if (DeclaraUTF8(texto)) return texto;
    size_t inicio = 0;
    while (inicio < texto.size() && static_cast<unsigned char>(texto[inicio]) <= ' ') ++inicio;
    if (texto.compare(inicio, 5, "<?xml") == 0) {
        const size_t fim = texto.find("?>", inicio);
        // Erasing from 0 also drops blanks before the old declaration, so the new one starts the
        // text.
        if (fim != std::string::npos) texto.erase(0, fim + 2);
    }
    return kDeclaracaoUTF8 + texto;
}

}  // namespace vantre
