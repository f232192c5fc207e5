/*
 * Shows information and Yes/No boxes through GetDialogs, putting the user's name before an
 * information text. The name comes from a replaceable callback, shared state behind a mutex, and
 * is asked for again at each message.
 */
#include "base/Messages.h"

#include <mutex>

#include "base/Dialogs.h"
#include "base/Text.h"

namespace vantre {
namespace {
std::mutex g_mutex;
std::function<std::string()> g_nomeUsuario;

std::string NomeUsuario() {
    std::function<std::string()> provider;
    {
        std::lock_guard lock(g_mutex);
        // Copied under the lock but called after its release, so a provider that itself calls
        // SetNomeUsuarioProvider does not deadlock.
        provider = g_nomeUsuario;
    }
    return provider ? provider() : std::string();
}
}  // namespace

void SetNomeUsuarioProvider(std::function<std::string()> provider) {
    std::lock_guard lock(g_mutex);
    g_nomeUsuario = std::move(provider);
}

void MensagemInformacao(const std::string& texto) {
    const std::string nome = NomeUsuario();
    const std::string text = Trim(nome).empty() ? texto : nome + ", \n" + texto;
    GetDialogs().MessageBox(text, "Informação", DialogIcon::Information, DialogButtons::Ok);
}

bool Pergunta(const std::string& texto, const std::string& titulo, int modo) {
    if (modo != 0 && modo != 1) return false;
    const DialogResult def = modo == 0 ? DialogResult::Yes : DialogResult::No;
    return GetDialogs().MessageBox(texto, titulo, DialogIcon::Question, DialogButtons::YesNo, def) ==
           DialogResult::Yes;
}

}  // namespace vantre
