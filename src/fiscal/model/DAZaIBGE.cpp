/*
 * Loads the municipality table from a semicolon-separated text file and searches it in memory.
 * Carregar has to succeed before the searches can find anything, and it skips the work when
 * neither path nor modification time has changed. Both searches scan the whole table and return
 * copies, but a code without a match throws while a name without one gives an empty list.
 */
#include "fiscal/model/DAZaIBGE.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnConversao.h"

namespace vantre {

namespace {
// Applied to both sides of a name comparison, so " São Paulo" and "SAO PAULO" give the same key.
std::string ChaveNome(const std::string& nome) { return UpperCase(Trim(RetirarAcentos(nome))); }
}  // namespace

void TDAZaIBGE::Carregar(const std::string& caminho) {
    std::error_code erro;
    const auto quando = std::filesystem::last_write_time(caminho, erro);
    if (erro) throw EDAZaIBGEErro("Arquivo de municípios do IBGE não encontrado: \"" + caminho + "\".");
    const long long marca = quando.time_since_epoch().count();
    if (caminho == FCaminhoCarregado && marca == FMarcaArquivo) return;

    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw EDAZaIBGEErro("Não foi possível ler o arquivo de municípios do IBGE \"" + caminho + "\".");
    std::ostringstream bytes;
    bytes << f.rdbuf();
    std::istringstream linhas(DecodeText(bytes.str()));

    std::vector<TDAZaIBGECidade> cidades;
    std::string linha;
    int numero = 0;
    while (std::getline(linhas, linha)) {
        // Counts blank and comment lines as well, so the number in the error message is the line's
        // position in the file.
        ++numero;
        linha = Trim(linha);
        if (linha.empty() || linha[0] == '#') continue;
        const size_t p1 = linha.find(';');
        const size_t p2 = p1 == std::string::npos ? std::string::npos : linha.find(';', p1 + 1);
        TDAZaIBGECidade c;
        // The test for the second ";" comes first, so the code is cut out and converted only when
        // both separators exist.
        if (p2 == std::string::npos || !TryStrToInt(Trim(linha.substr(0, p1)), c.CodMunicipio))
            throw EDAZaIBGEErro("Linha " + IntToStr(numero) + " inválida no arquivo de municípios do IBGE \"" +
                                caminho + "\".");
        c.UF = UpperCase(Trim(linha.substr(p1 + 1, p2 - p1 - 1)));
        // Takes everything after the second ";", so a further ";" would stay in the name.
        c.Municipio = Trim(linha.substr(p2 + 1));
        // The first two of the seven digits are the state: 3550308 / 100000 = 35.
        c.CodUF = c.CodMunicipio / 100000;
        cidades.push_back(std::move(c));
    }
    // Replaced only after every line has parsed; a malformed line throws earlier and leaves the
    // previous table, path and time mark in place.
    FCidades = std::move(cidades);
    FCaminhoCarregado = caminho;
    FMarcaArquivo = marca;
}

std::vector<TDAZaIBGECidade> TDAZaIBGE::BuscarPorCodigo(int codigo) const {
    std::vector<TDAZaIBGECidade> r;
    for (const auto& c : FCidades)
        if (c.CodMunicipio == codigo) r.push_back(c);
    if (r.empty())
        throw EDAZaIBGEErro("Município de código " + IntToStr(codigo) +
                            " não encontrado na tabela de municípios do IBGE.");
    return r;
}

std::vector<TDAZaIBGECidade> TDAZaIBGE::BuscarPorNome(const std::string& nome, const std::string& uf) const {
    std::vector<TDAZaIBGECidade> r;
    const std::string chave = ChaveNome(nome);
    const std::string estado = UpperCase(Trim(uf));
    for (const auto& c : FCidades)
        if ((estado.empty() || c.UF == estado) && ChaveNome(c.Municipio) == chave) r.push_back(c);
    return r;
}

}  // namespace vantre
