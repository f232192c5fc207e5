#pragma once
// TDAZaMail: the e-mail component the fiscal components send their documents through (property
// MAIL). It holds one message (recipients, copies, subject, body, attachments as files or as
// bytes under a name); a program supplies how it is sent (the shell sends through the company's
// SMTP account). Linked without being owned: a component that holds it forgets it when it goes.

#include <string>
#include <vector>

#include "base/Vinculo.h"

namespace vantre {

class TDAZaMail : public TDAZaVinculavel {
public:
    struct TAnexo {
        std::string Arquivo;    // a file's path; empty for an attachment given as bytes
        std::string Nome;       // the attachment's name (the file's own name when empty)
        std::string Conteudo;   // the bytes, when no file is named
    };

    // Empties the whole message.
    void Clear() {
        Destinatarios.clear();
        Copias.clear();
        CopiasOcultas.clear();
        ResponderPara.clear();
        Subject.clear();
        Body.clear();
        AltBody.clear();
        ClearAttachments();
    }
    void AddAddress(const std::string& endereco) { Destinatarios.push_back(endereco); }
    void AddCC(const std::string& endereco) { Copias.push_back(endereco); }
    void AddBCC(const std::string& endereco) { CopiasOcultas.push_back(endereco); }
    void AddReplyTo(const std::string& endereco) { ResponderPara.push_back(endereco); }
    void ClearAttachments() { Anexos.clear(); }
    void AddAttachment(const std::string& arquivo) { Anexos.push_back({arquivo, "", ""}); }
    void AddAttachment(const std::string& conteudo, const std::string& nome) { Anexos.push_back({"", nome, conteudo}); }

    // Sends the message; raises with the reason when it was not accepted.
    virtual void Send() = 0;

    std::vector<std::string> Destinatarios, Copias, CopiasOcultas, ResponderPara;
    std::string Subject;
    std::string Body;     // the message text
    std::string AltBody;  // the same without markup
    std::vector<TAnexo> Anexos;
};

}  // namespace vantre
