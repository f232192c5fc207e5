#pragma once
// TSignature: the four variable values of the XML-DSig enveloped signature of a fiscal document
// and the writer of its Signature block. The values are computed by the signing code, which
// signs the XML text itself; the block writes whatever it holds (empty values for a template,
// or the values read back from a signed document).

#include <string>

#include "fiscal/model/pcnGerador.h"

namespace vantre {

class TSignature {
public:
    TSignature() = default;
    TSignature(const TSignature& o) { Assign(o); }
    TSignature& operator=(const TSignature& o) {
        Assign(o);
        return *this;
    }

    TGerador Gerador;
    std::string URI;
    std::string DigestValue;
    std::string SignatureValue;
    std::string X509Certificate;

    void Clear();
    // Copies the four texts; the own writer stays untouched.
    void Assign(const TSignature& Source);
    // Writes the block into Gerador.ArquivoFormatoXML (cleared first; the alerts are not);
    // true when Gerador.ListaDeAlertas is empty.
    bool GerarXML();
};

}  // namespace vantre
