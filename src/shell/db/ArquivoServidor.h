#pragma once
// The server file CONF/SERVER.XML: one row of five text fields (SERVER, USERNAME, PORT, DATABASE,
// PASSWORD) in the data-packet format of the settings files. The password is kept scrambled with
// EmbaralhaTexto and the installation's scrambler key.

#include <string>

namespace vantre {

struct DadosServidor {
    std::string Servidor;
    std::string Usuario;
    std::string Porta;
    std::string Banco;
    std::string Senha;  // plain
    // The stored password did not come back as text: it was scrambled with another scrambler key
    // (an INSTALACAO.INI that is not this installation's) or the file is damaged. Senha is empty.
    bool SenhaIlegivel = false;
    // The file is there but could not be read (empty, damaged, not a file, no permission): what
    // is wrong, naming the file; every other field is empty.
    std::string Danificado;
};

// <program folder>/CONF/SERVER.XML
std::string ArquivoServidor();

// The row of the file; false (and all fields empty) when the file is missing, cannot be read
// (Danificado then says why) or has no row. The password comes back plain.
bool LerArquivoServidor(const std::string& arquivo, DadosServidor& dados);

// Writes the file (creating CONF when missing); an empty password is stored as the installation's
// default database password, scrambled. A file in its place that cannot be read is first kept
// aside under the name of GuardaArquivoDanificado.
void GravaArquivoServidor(const std::string& arquivo, const DadosServidor& dados);

// Renames what stands at `arquivo` to "<arquivo>.danificado-<yyyymmdd-hhnnss>" (with "_2", "_3" ...
// when that name is taken) and returns the new name; empty when nothing is there. EInOutError when
// it cannot be renamed.
std::string GuardaArquivoDanificado(const std::string& arquivo);

}  // namespace vantre
