#pragma once
// The workstation configuration store and every other settings file of the program (per-screen
// files, receipt-printer files): a table of named values (NOME, NUMERO, TEXTO, LOGICO, DATA) in
// the platform's XML data-packet format. Readers return the caller's default when the file or the
// key is missing; writers rewrite the file. Keys are upper-cased by these accessors. The secret
// keys of the workstation are held protected (encrypted with the business key) and read plain.

#include <string>
#include <vector>

#include "base/DataSet.h"

namespace vantre {

std::string LerTextoXML(const std::string& chave, const std::string& arquivo, const std::string& padrao);
int LerInteiroXML(const std::string& chave, const std::string& arquivo, int padrao);
double LerFloatXML(const std::string& chave, const std::string& arquivo, double padrao);
bool LerLogicoXML(const std::string& chave, const std::string& arquivo, bool padrao);

// The item index (or whole number) of a key of kind I or N as it is stored: the NUMERO of its row,
// or, in a row an installation tool wrote as text, a whole number in its TEXTO. Every reader of
// such a key and the settings screen read it through here, so both forms read alike.
struct NumeroGravado {
    enum Estado { Ausente, Valido, Invalido } estado = Ausente;
    int valor = 0;        // when Valido
    std::string gravado;  // the stored value as text (the number or the text), for messages and logs
};
NumeroGravado LerNumeroGravado(const std::string& chave, const std::string& arquivo);
// The same rule on a row's NUMERO and TEXTO columns (a row that exists: never Ausente).
NumeroGravado NumeroDaLinha(const Variant& numero, const Variant& texto);
// The same as an int: `padrao` when the key is missing or holds no whole number.
int LerOpcaoXML(const std::string& chave, const std::string& arquivo, int padrao);

void GravaTextoXML(const std::string& chave, const std::string& valor, const std::string& arquivo);
void GravaNumeroXML(const std::string& chave, int valor, const std::string& arquivo);
void GravaLogicoXML(const std::string& chave, bool valor, const std::string& arquivo);

// True when the file is missing or can be read; false, with the reason (and the file's path), when
// it cannot (truncated, not a settings file, a DTD ...).
bool ArquivoDadosLegivel(const std::string& arquivo, std::string& motivo);
// A file that cannot be read and that the program goes on without: while its content stays what
// it is now, readers give their defaults as for a missing file; writers still refuse it, so it is
// never overwritten (a copy put in its place is read again).
void IgnoraArquivoIlegivel(const std::string& arquivo);

// <program folder>/CONF/CONFIGURACAO.XML: the file callers pass for workstation keys.
std::string ArquivoConfiguracao();

// The store's columns: NOME (string 50), NUMERO (r8), TEXTO (string 500), LOGICO, DATA.
std::vector<TFieldDef> CamposConfiguracao();
// A new store with the one row VERSAO (TEXTO = versao), folders created as needed. False, and the
// file left alone, when it exists already.
bool CriaArquivoConfiguracao(const std::string& arquivo, const std::string& versao);

// The main window's exact lookups: the key as given (callers pass it upper-cased), `padrao` when
// the file or the key is missing.
bool LerLogicoExato(const std::string& nome, const std::string& arquivo, bool padrao);
std::string LerTextoExato(const std::string& nome, const std::string& arquivo, const std::string& padrao);

// Whole files for the per-screen settings files and the server file. A read gives the secret
// keys' TEXTO plain (false when the file is missing); a save writes the whole file (created when
// missing) atomically with the secret keys' TEXTO protected.
bool CarregaArquivoDados(const std::string& arquivo, TMemDataSet& ds);
void SalvaArquivoDados(const std::string& arquivo, const TMemDataSet& ds);

}  // namespace vantre
