#pragma once
// The codes of an NFC-e line read through the code tables, checked once for the filling (before a
// number is reserved) and for the build.

#include "fiscal/emission/AutorizarNFCe.h"
#include "fiscal/model/pcnConversao.h"

namespace vantre {

struct CodigosProdutoNFCe {
    TpcnOrigemMercadoria orig = oeNacional;
    TpcnCSTIcms CST = cst00;        // the normal regime and Simples Nacional with excess revenue
    TpcnCSOSNIcms CSOSN = csosnVazio;  // Simples Nacional (CRT code 1)
    TpcnCstPis PIS = pis01;
    TpcnCstCofins COFINS = cof01;
};

// A code that the tables do not know, or none, raises "Origem do Produto não cadastrado [",
// "CST/CSOSN do Produto não cadastrado [", "PIS CST do Produto não cadastrado [" or "COFINS CST do
// Produto não cadastrado [" with the code and "].".
CodigosProdutoNFCe LerCodigosProdutoNFCe(const TProdutoNFCe& p, int emit_RegTrib);

}  // namespace vantre
