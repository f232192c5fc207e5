#pragma once
// The NF-e of a closed sale. The invoices folder issues it and registers its issuer at start; the
// installed fiscal emission forwards a closing's NF-e here, so neither folder includes the other.
// Until one is registered no NF-e is offered, none is issued and none is exported.

#include <string>

namespace vantre {

class EmissorNFe {
public:
    virtual ~EmissorNFe() = default;
    // True only after a good set-up of the NF-e component of this workstation.
    virtual bool Disponivel() = 0;
    // Issues the sale's NF-e (imports it into a new invoice, or takes the invoice an earlier run
    // made) and sends it; true ONLY when it is authorised, and then the sale row carries its key.
    // A validation failure or a refusal of the authority raises "Error: " + the message; the
    // checks that show their own box end in a silent abort.
    virtual bool EmitirNFe(int id_venda, int id_usuario) = 0;
    // The invoice XML `xml` written as "<key>-nfe.xml" into `pasta_xml` and its DANFE as a PDF
    // (into `pasta_pdf`, or the component's own PDF folder when empty): the monthly export of the
    // fiscal documents. True when both were written.
    virtual bool ExportarXMLPDF(const std::string& xml, const std::string& pasta_xml, const std::string& pasta_pdf) {
        return false;
    }
};

// The registered issuer; nullptr when none.
EmissorNFe* EmissorNFeRegistrado();
// Registers `emissor` (not owned); nullptr removes it.
void RegistraEmissorNFe(EmissorNFe* emissor);

}  // namespace vantre
