/*
 * Converts printer states to their names and checks ordinals read from a memory file.
 */
#include "ecf/DAZaECFTipos.h"

#include <iterator>

#include "base/Format.h"
#include "ecf/DAZaECFErros.h"

namespace vantre {

const char* NomeEstadoECF(TDAZaECFEstado estado) {
    // Indexed by ordinal, so names must follow the order of TDAZaECFEstado.
    static const char* const nomes[] = {"estNaoInicializada", "estDesconhecido", "estLivre", "estVenda",
                                        "estPagamento",       "estRelatorio",    "estBloqueada", "estRequerZ",
                                        "estRequerX",         "estNaoFiscal"};
    // The unsigned cast turns a negative value into a huge one, so one comparison covers both
    // ends.
    return unsigned(estado) < std::size(nomes) ? nomes[estado] : "estDesconhecido";
}

TDAZaECFEstado EstadoDoArquivoECF(int valor, const std::string& arquivo) {
    if (valor < int(estNaoInicializada) || valor > int(estNaoFiscal))
        throw EDAZaECFErro("Arquivo de memória danificado: " + arquivo + "\r\nEstado inválido: " + IntToStr(valor));
    return TDAZaECFEstado(valor);
}

}  // namespace vantre
