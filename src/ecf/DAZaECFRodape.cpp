/*
 * Sets the program's MD5 in the coupon footer without its label, and empties the footer data that
 * belongs to one coupon.
 */
#include "ecf/DAZaECFRodape.h"

#include "base/Text.h"

namespace vantre {

void TDAZaECFRodape::SetMD5(const std::string& valor) {
    if (valor == fsMD5) return;
    const std::string maiusculo = UpperCase(valor);
    size_t corte = 0;
    // The longer labels are tried first; with "MD5" ahead of "MD5:", the text "MD5:ab" would keep
    // its colon. The upper-case copy serves only the comparison.
    if (maiusculo.rfind("MD-5:", 0) == 0)
        corte = 5;
    else if (maiusculo.rfind("MD5:", 0) == 0)
        corte = 4;
    else if (maiusculo.rfind("MD5", 0) == 0)
        corte = 3;
    fsMD5 = valor.substr(corte);
}

void TDAZaECFRodape::Clear() {
    Dav.clear();
    DavFarm.clear();
    DavOs.clear();
    PreVenda.clear();
    NF.clear();
    Restaurante.Imprimir = false;
    Restaurante.CER = Restaurante.COO = Restaurante.ECF = 0;
    NotaLegalDF.ValorICMS = NotaLegalDF.ValorISS = 0;
    Imposto.ValorAproximado = Imposto.ValorAproximadoFederal = Imposto.ValorAproximadoEstadual =
        Imposto.ValorAproximadoMunicipal = 0;
    Imposto.Fonte.clear();
    Imposto.Chave.clear();
    Imposto.ModoCompacto = false;
}

}  // namespace vantre
