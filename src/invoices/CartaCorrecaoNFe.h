#pragma once
// The correction letter of an authorised outgoing invoice, sent through the list screen's NF-e
// component: the stored document loaded, one correction event with the next sequence number of
// the invoice, the answer's event file kept by month under the correction folder, and the
// invoice's last letter and sequence stored. The screen asks for the text and shows the errors.

#include <string>

namespace vantre {

class TDAZaNFe;

// Raises, writing nothing: "XML da nota não encontrado no caminho <p>" (neither the file of the
// NF-e folder nor the invoice's stored XML), "Não foi possível carregar o xml no caminho <p>",
// and "Código do erro: <cStat>\r\n<xMotivo>" for an answer other than 135. Returns the sequence
// number stored.
int EmitirCartaCorrecaoNFe(TDAZaNFe& componente, int id_nota, int id_empresa, const std::string& cnpj,
                           const std::string& correcao, const std::string& path_correcao);

}  // namespace vantre
