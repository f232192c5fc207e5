/*
 * Maps size codes to field suffixes and builds SQL fragments that pick a size's name or price
 * column. Arguments go into the SQL unchanged, so they must be column or alias names.
 */
#include "sales/TamanhoVenda.h"

namespace vantre {

std::string SufixoTamanho(const std::string& tamanho) {
    if (tamanho == "P") return "p";
    if (tamanho == "M") return "m";
    if (tamanho == "G") return "g";
    if (tamanho == "GG") return "gg";
    if (tamanho == "E") return "extra";
    return "";
}

std::string SqlNomeTamanho(const std::string& coluna_tamanho, const std::string& nomes) {
    return " (case " + coluna_tamanho + " when 'P' then " + nomes + ".tamanho_p when 'M' then " + nomes +
           ".tamanho_m when 'G' then " + nomes + ".tamanho_g when 'GG' then " + nomes + ".tamanho_gg when 'E' then " +
           nomes + ".tamanho_extra end) ";
}

std::string SqlPrecoTamanhoPadrao(const std::string& m) {
    // The size code alone picks the column: size 'M' gives valor_tam_m even when that price is
    // null.
    return "case when " + m + ".b_venda_tamanho then case " + m + ".tamanho_padrao when 'P' then " + m +
           ".valor_tam_p when 'M' then " + m + ".valor_tam_m when 'G' then " + m + ".valor_tam_g when 'GG' then " + m +
           ".valor_tam_gg when 'E' then " + m + ".valor_tam_extra else " + m + ".mat_008 end else " + m +
           ".mat_008 end";
}

}  // namespace vantre
