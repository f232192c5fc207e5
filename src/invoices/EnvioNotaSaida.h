#pragma once
// The send of an outgoing invoice, as the list's "Enviar" and the sale closings run it: the
// customer's register checked first, then the generator's authorisation. And the NF-e road of a
// closing (the issuer the invoices register for the fiscal emission): a sale's NF-e is made once.

#include "shell/venda/EmissaoNFe.h"

namespace vantre {

// The invoice's customer has what the NF-e needs: else "VERIFIQUE OS DADOS ABAIXO NO CADASTRO DO
// CLIENTE\r" with what is missing (warning) and a silent abort; a customer not found: "Cliente não
// encontrado!" and a silent abort.
void VerificaClienteNota(int id_nota, int id_empresa);

// The customer check, then the generator's normal authorisation by `id_usuario`; the generator's
// errors leave as "Error: " + the message.
void EnviaNotaSaida(int id_nota, int id_empresa, int id_usuario);

// The status of the invoice (id_situacao); -1 when there is none.
int SituacaoNotaSaida(int id_nota, int id_empresa);

class EmissorNFeNotas final : public EmissorNFe {
public:
    bool Disponivel() override;
    // The sale's invoice, imported now or the one an earlier run made: authorised (11) it is done;
    // sent without an answer (12) it is consulted first and, still pending, refused with a clear
    // message; typed or refused before (0) it is sent again. Authorised, the sale carries its key.
    bool EmitirNFe(int id_venda, int id_usuario) override;
    // TGerarNFe.ExportarXMLPDF of the document.
    bool ExportarXMLPDF(const std::string& xml, const std::string& pasta_xml, const std::string& pasta_pdf) override;
};

// Registers the invoices' NF-e issuer for the closings (RegistraEmissorNFe), once.
void InstalaEmissorNFe();

}  // namespace vantre
