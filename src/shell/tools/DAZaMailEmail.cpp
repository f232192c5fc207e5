/*
 * Translates a message of the fiscal components into a MensagemEmail and hands it to EnviaEmail,
 * whose errors pass on to the caller.
 */
#include "shell/tools/DAZaMailEmail.h"

#include "base/Text.h"
#include "base/TextUtils.h"
#include "shell/tools/Email.h"

namespace vantre {

void TDAZaMailEmail::Send() {
    MensagemEmail m;
    // One entry may hold several addresses separated by commas, so "a,b" becomes two recipients.
    auto lista = [](const std::vector<std::string>& enderecos) {
        std::vector<std::string> out;
        for (const std::string& e : enderecos)
            for (const std::string& um : SeparaTexto(e, ",")) out.push_back(um);
        return out;
    };
    m.Destinos = lista(Destinatarios);
    m.Copias = lista(Copias);
    m.CopiasOcultas = lista(CopiasOcultas);
    m.ResponderPara = lista(ResponderPara);
    m.Assunto = Subject;
    // The message goes as plain text: the text without its markup when there is one.
    m.Corpo = AltBody.empty() ? Body : AltBody;
    for (const TAnexo& a : Anexos) {
        // A file path takes precedence; the name and contents in memory are used only when the
        // path is empty.
        if (!a.Arquivo.empty())
            m.Anexos.push_back(Trim(a.Arquivo));
        else
            m.AnexosEmMemoria.push_back({a.Nome, a.Conteudo});
    }
    EnviaEmail(m, false);
}

}  // namespace vantre
