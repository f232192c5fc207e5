#include "ecf/DAZaECFTipos.h"

#include <iterator>

namespace vantre {

const char* NomeEstadoECF(TDAZaECFEstado estado) {
    static const char* const nomes[] = {"estNaoInicializada", "estDesconhecido", "estLivre", "estVenda",
                                        "estPagamento",       "estRelatorio",    "estBloqueada", "estRequerZ",
                                        "estRequerX",         "estNaoFiscal"};
    return unsigned(estado) < std::size(nomes) ? nomes[estado] : "estDesconhecido";
}

}  // namespace vantre
