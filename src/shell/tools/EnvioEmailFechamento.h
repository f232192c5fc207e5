#pragma once
// The background sender of the closed shifts' e-mails: each message goes out on a thread of its own
// (TEnvioEmailThread) while the screen goes on. The running sends are kept by one owner that lives
// until the program ends, so no send is cut short when its screen closes; the program's exit waits
// for them. The attachment is deleted only after the server accepted the message.

namespace vantre {

// Installs the sender on DefineEnvioEmailFechamento; called once at the program's start.
void InstalaEnvioEmailFechamento();
// Waits for every send still running (the program's exit and the tests).
void AguardaEnviosEmailFechamento();

}  // namespace vantre
