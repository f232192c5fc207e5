#pragma once
// The devices and services the cash register screens reach through the program: the cash
// drawer, the receipt printer of a role, and the background e-mail of a closed shift. The program
// installs them once at start; a service not installed does nothing and says so by its result.

#include <functional>
#include <string>

namespace vantre {

// Opens the drawer; errors are shown and never stop the caller.
void DefineAberturaGaveta(std::function<void()> abre);
void AbreGavetaCaixa();

// Prints tagged ticket text once on the receipt printer of `papel` ("CAIXA"), tag decoding and code
// page conversion on; false when it was not printed (no printer installed or its set-up failed,
// which the printer reports itself).
using ImpressaoTicket = std::function<bool(const std::string& papel, const std::string& texto)>;
void DefineImpressaoTicket(ImpressaoTicket imprime);
bool ImprimeTicket(const std::string& papel, const std::string& texto);

// The e-mail of a closed shift: one message with the shift report's PDF attached, sent in the
// background; the sender deletes the file after sending.
struct EmailFechamentoCaixa {
    std::string remetente, para, assunto, mensagem, anexo;
};
// Hands the message to the installed sender; false when none is installed (the file stays).
using EnvioEmailFechamento = std::function<void(const EmailFechamentoCaixa&)>;
void DefineEnvioEmailFechamento(EnvioEmailFechamento envia);
bool EnviaEmailFechamentoCaixa(const EmailFechamentoCaixa& email);

}  // namespace vantre
