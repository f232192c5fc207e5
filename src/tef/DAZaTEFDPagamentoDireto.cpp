/*
 * Takes the manager's current response through backup, pending list, printer registration and
 * coupon closing, in that order. The list receives a copy, so a later request can clear the
 * current response without losing the transaction.
 */
#include "tef/DAZaTEFDPagamentoDireto.h"

#include "base/Rounding.h"
#include "tef/DAZaTEFD.h"

namespace vantre {

bool RegistrarPagamentoDireto(TDAZaTEFDClass& g, const std::string& IndiceFPG_ECF, double Valor,
                              const std::string& PerguntaRepetir) {
    TDAZaTEFD& c = g.Owner();
    TDAZaTEFDResp& resp = g.Resp();
    resp.SetIndiceFPG_ECF(IndiceFPG_ECF);
    g.CopiarResposta();
    resp.ViaClienteReduzida = c.ImprimirViaClienteReduzida;

    TDAZaTEFDRespostasPendentes& pendentes = c.RespostasPendentes();
    auto copia = TDAZaTEFDClass::CriarResposta(g.Tipo());
    copia->Assign(resp);
    // The list now owns the copy; the reference is kept to set its payment order after
    // registration.
    auto& pendente = static_cast<TDAZaTEFDResp&>(pendentes.Add(std::move(copia)));

    if (c.AutoEfetuarPagamento()) {
        bool registrado = false;
        try {
            while (!registrado) {
                try {
                    c.ECFPagamento(IndiceFPG_ECF, Valor);
                    // Rounding to cents keeps binary residue out of the running balance.
                    pendentes.SaldoAPagar = RoundHalfEven(pendentes.SaldoAPagar - Valor, 2);
                    pendente.SetOrdemPagamento(pendentes.Count() + 1);
                    registrado = true;
                } catch (const EDAZaTEFDECF&) {
                    if (c.DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmYesNo, PerguntaRepetir) != mrYes) {
                        try {
                            // A failure here is swallowed so that the pending transactions are
                            // still cancelled below.
                            c.ComandarECF(TDAZaTEFDOperacaoECF::opeCancelaCupom);
                        } catch (...) {
                        }
                        break;
                    }
                }
            }
        } catch (...) {
            // Errors other than EDAZaTEFDECF are not retried: the transactions are undone and the
            // caller gets the exception.
            c.CancelarTransacoesPendentes();
            throw;
        }
        if (!registrado) {
            c.CancelarTransacoesPendentes();
            return true;
        }
    }
    // Reached also when the component leaves the registration to the application.
    if (pendentes.SaldoRestante() <= 0 && c.AutoFinalizarCupom()) {
        c.FinalizarCupom(false);
        c.ImprimirTransacoesPendentes();
    }
    return true;
}

}  // namespace vantre
