/*
 * Runs a write passed in as a function and turns the exception that ends it into a result code and
 * a message box.
 */
#include "finance/GravacaoFinanceira.h"

#include "shell/forms/uRegistroCadastro.h"

namespace vantre {

TGravacao GravaFinanceiro(const std::function<void()>& grava, const std::string& titulo, DialogIcon icone) {
    try {
        grava();
        return TGravacao::Gravada;
    } catch (const ERegistroAlterado& e) {
        // Caught ahead of ERecusaFinanceira, its base class, whose handler would otherwise report
        // Recusada.
        MessageBox(e.Message(), titulo, icone);
        return TGravacao::Alterada;
    } catch (const ERecusaFinanceira& e) {
        MessageBox(e.Message(), titulo, icone);
        return TGravacao::Recusada;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        MessageBox(MensagemErroGravacao(e), titulo, DialogIcon::Error);
        return TGravacao::Falhou;
    }
}

}  // namespace vantre
