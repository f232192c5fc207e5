#pragma once
// What the import of a supplier's NF-e checks in the document before it asks to import it: that it
// is signed and the signature holds (the text is the one signed, by a certificate of the issuer's
// company), that its access key is sound (check digit) and is the key its own fields make, that it
// was issued in production and that it is addressed to the company. A broken signature or key
// refuses the document; a document of the homologation environment or for another recipient, or a
// signer whose CNPJ cannot be read, is imported only after a confirmation of its own.

#include <string>
#include <vector>

namespace vantre {

class TNFe;

struct ConferenciaNFeEntrada {
    std::string recusa;                // why the document cannot be imported; "" when it can
    std::vector<std::string> avisos;   // what the operator confirms, each on its own
};

// `xml`: the NFe element as it was read (with its signature); `nfe`: its model; `cnpj_empresa`:
// the company's CNPJ (any mask).
ConferenciaNFeEntrada ConfereNFeEntrada(const std::string& xml, const TNFe& nfe, const std::string& cnpj_empresa);

}  // namespace vantre
