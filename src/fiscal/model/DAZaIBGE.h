#pragma once
// The IBGE municipality lookup: a table of municipalities by IBGE code, name and state, read
// from the program's own text file (data/ibge/DAZaIBGE.txt, installed into the program folder):
// UTF-8, one municipality per line as "<7-digit code>;<UF>;<name>", "#" lines are comments.

#include <mutex>
#include <string>
#include <vector>

#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(EDAZaIBGEErro, Exception);

struct TDAZaIBGECidade {
    int CodMunicipio = 0;
    std::string Municipio;
    std::string UF;
    int CodUF = 0;
};

class TDAZaIBGE {
public:
    // The file name; folder and name are kept apart so callers can point at another folder.
    std::string CacheArquivo = "DAZaIBGE.txt";

    // Reads the table (again when the file changed). EDAZaIBGEErro when the file is missing or
    // holds a malformed line.
    void Carregar(const std::string& caminho);
    // The cities of that code; EDAZaIBGEErro when the code is not in the table.
    std::vector<TDAZaIBGECidade> BuscarPorCodigo(int codigo) const;
    // The cities of that name within the state, ignoring letter case and accents; none when absent.
    std::vector<TDAZaIBGECidade> BuscarPorNome(const std::string& nome, const std::string& uf) const;
    size_t Quantidade() const { return FCidades.size(); }
    const std::vector<TDAZaIBGECidade>& Cidades() const { return FCidades; }

private:
    std::string FCaminhoCarregado;
    long long FMarcaArquivo = -1;
    std::vector<TDAZaIBGECidade> FCidades;
};

}  // namespace vantre
