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
    if (d.empty()) return xml;
    std::string out = xml;
    out.erase(out.find(d), d.size());
    return out;
}

}  // namespace vantre
