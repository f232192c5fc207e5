#pragma once
// The two message procedures every screen uses, through Dialogs.

#include <functional>
#include <string>

namespace vantre {

// The name of the logged-in user; the shell sets it at login (none: no name).
void SetNomeUsuarioProvider(std::function<std::string()> provider);

// An information box titled "Informação"; when the logged-in user's name is not blank the text is
// preceded by that name, ", " and a line break.
void MensagemInformacao(const std::string& texto);

// A Yes/No question with a question icon. `modo` 0: Yes is the default button; 1: No is the
// default. True for Yes. Any other `modo` asks nothing and gives false.
bool Pergunta(const std::string& texto, const std::string& titulo, int modo);

}  // namespace vantre
