/*
 * Keeps the installed drawer, ticket and e-mail functions in globals and forwards the screens'
 * calls to them. The globals have no lock, so they must be installed before other threads use
 * them.
 */
#include "shell/printing/ServicosCaixa.h"

#include "base/Dialogs.h"
#include "base/Exception.h"

namespace vantre {

namespace {
std::function<void()> g_gaveta;
ImpressaoTicket g_ticket;
EnvioEmailFechamento g_email;
}  // namespace

void DefineAberturaGaveta(std::function<void()> abre) { g_gaveta = std::move(abre); }

void AbreGavetaCaixa() {
    if (!g_gaveta) return;
    try {
        g_gaveta();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MessageBox(e.Message(), "Atenção", DialogIcon::Warning);
    } catch (const std::exception& e) {
        MessageBox(e.what(), "Atenção", DialogIcon::Warning);
    }
}

void DefineImpressaoTicket(ImpressaoTicket imprime) { g_ticket = std::move(imprime); }
// Testing the hook first matters: calling an empty std::function would throw instead of giving
// false.
bool ImprimeTicket(const std::string& papel, const std::string& texto) { return g_ticket && g_ticket(papel, texto); }

void DefineEnvioEmailFechamento(EnvioEmailFechamento envia) { g_email = std::move(envia); }
bool EnviaEmailFechamentoCaixa(const EmailFechamentoCaixa& email) {
    if (!g_email) return false;
    g_email(email);
    return true;
}

}  // namespace vantre
