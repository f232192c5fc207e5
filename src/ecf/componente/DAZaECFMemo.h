#pragma once
// What the fiscal-printer component hands its paper-roll memo (the on-screen mirror of what the
// printer prints) after each fiscal step: which step, and the figures the memo shows of it. The
// component calls its memo hook (TDAZaECF::MemoEco) only while the memo is in use
// (TDAZaECF::MemoEmUso), and reads the printer for the memo (state, subtotal, COO) only then.

#include <string>

#include "ecf/DAZaECFTipos.h"

namespace vantre {

enum TDAZaECFPassoMemo {
    pmAbreCupom,                     // Texto: the consumer's CPF/CNPJ
    pmAbreBilhetePassagem,
    pmVendeItem,                     // the item fields
    pmDescontoAcrescimoItemAnterior, // Valor, DescontoAcrescimo
    pmCancelaItemVendido,            // Numero: the item
    pmCancelaItemVendidoParcial,     // Numero: the item, Qtd
    pmSubtotal,                      // Valor: the adjustment (coupon and non-fiscal voucher)
    pmPagamento,                     // Texto: the form's description, Observacao, Valor
    pmConsumidorRodape,              // Texto: the consumer block of a printer that prints it itself
    pmFechaCupom,                    // Texto: the footer
    pmCancelaCupom,                  // Estado, Subtotal and COO read before the cancellation
    pmAbreNaoFiscal,                 // Texto: the consumer's CPF/CNPJ
    pmRegistraItemNaoFiscal,         // Texto: the voucher kind's description, Valor, Observacao
    pmFechaNaoFiscal,                // Texto: the footer
    pmCancelaNaoFiscal,              // Estado, Subtotal and COO read before the cancellation
    pmCancelaItemNaoFiscal,          // Numero: the item
    pmEstornaCCD,                    // Numero: the vouchers reversed, COO read before
    pmLeituraX,
    pmReducaoZ,                      // only when the printer's state changed
    pmAbreRelatorioGerencial,
    pmLinhaRelatorioGerencial,       // Texto: the line as the caller gave it
    pmAbreCupomVinculado,
    pmLinhaCupomVinculado,           // Texto: the line as the caller gave it
    pmFechaRelatorio,                // only when the printer's state changed
    pmPulaLinhas                     // Numero: the lines
};

struct TDAZaECFEcoMemo {
    TDAZaECFEcoMemo() = default;
    explicit TDAZaECFEcoMemo(TDAZaECFPassoMemo passo) : Passo(passo) {}

    TDAZaECFPassoMemo Passo = pmAbreCupom;
    std::string Texto;
    std::string Observacao;
    double Valor = 0;
    int Numero = 0;
    // Read from the printer before a cancellation.
    TDAZaECFEstado Estado = estDesconhecido;
    double Subtotal = 0;
    int COO = 0;
    // The item sold, after the component's checks (the caller's rate text).
    std::string Codigo, Descricao, AliquotaICMS, Unidade, TipoDescontoAcrescimo, DescontoAcrescimo;
    double Qtd = 0, ValorUnitario = 0, ValorDescontoAcrescimo = 0;
};

}  // namespace vantre
