#pragma once
// Every screen of the program, registered once at start: the shell's and each screen folder's
// registrations. The program's main block and the tests that open every screen call it, so a
// folder whose screens join the registry here is covered by both.

namespace vantre {

void RegistraTelasPrograma();

}  // namespace vantre
