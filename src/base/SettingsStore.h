#pragma once
// The workstation configuration store and every other settings file of the program (per-screen
// files, receipt-printer files): a table of named values (NOME, NUMERO, TEXTO, LOGICO, DATA) in
// the platform's XML data-packet format. Readers return the caller's default when the file or the
// key is missing; writers rewrite the file. Keys are upper-cased by these accessors. The secret
// keys of the workstation are held protected (encrypted with the business key) and read plain.

#include <string>

namespace vantre {

std::string LerTextoXML(const std::string& chave, const std::string& arquivo, const std::string& padrao);
int LerInteiroXML(const std::string& chave, const std::string& arquivo, int padrao);
double LerFloatXML(const std::string& chave, const std::string& arquivo, double padrao);
bool LerLogicoXML(const std::string& chave, const std::string& arquivo, bool padrao);

void GravaTextoXML(const std::string& chave, const std::string& valor, const std::string& arquivo);
void GravaNumeroXML(const std::string& chave, int valor, const std::string& arquivo);
void GravaLogicoXML(const std::string& chave, bool valor, const std::string& arquivo);

// <program folder>/CONF/CONFIGURACAO.XML: the file callers pass for workstation keys.
std::string ArquivoConfiguracao();

}  // namespace vantre
