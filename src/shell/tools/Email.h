#pragma once
// Sending e-mail through the company's SMTP server (libcurl): SSL ("smtps", the whole session in
// TLS) or TLS (STARTTLS), the server's certificate and name always verified, TLS 1.2 or newer,
// bounded time-outs. The message is plain text (UTF-8) with its attachments.
//
// With messages on, the outcome is told in a box ("Email enviado com sucesso." / "Erro ao enviar
// e-mail."); with them off the exchange runs on a thread of its own while the caller waits (the
// screen keeps painting), and nothing is shown. Either way true means the server accepted the
// message; a failure raises EEmail to the caller.

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(EEmail, Exception);

// The workstation key holding a CA bundle file for the SMTP server's certificate (empty: the
// system's authorities).
inline constexpr const char* kChaveCertificadosEmail = "EDCERTIFICADOSEMAIL";

struct ContaEmail {
    std::string Servidor, Porta, Usuario, Senha;
    bool Ssl = false, Tls = false;
    std::string NomeRemetente;
    std::string Certificados;  // CA bundle file; empty: the system's
};
// The company's account from the login record, the CA bundle from the workstation's key.
ContaEmail ContaEmailAtual();

struct MensagemEmail {
    std::vector<std::string> Destinos;
    std::string Assunto;
    std::string Corpo;
    std::vector<std::string> Anexos;  // file paths
    // Attachments given as bytes, under their names (a document the program holds in memory).
    struct AnexoEmMemoria {
        std::string Nome;
        std::string Conteudo;
    };
    std::vector<AnexoEmMemoria> AnexosEmMemoria;
    std::vector<std::string> Copias;         // "Cc", and recipients
    std::vector<std::string> CopiasOcultas;  // recipients only
    std::vector<std::string> ResponderPara;  // "Reply-To"
};
// The SMTP exchange on the calling thread. EEmail with the reason on any failure.
void EnviaMensagemEmail(const ContaEmail& conta, const MensagemEmail& mensagem);
// One message through the company's account, as EnviaEmail sends it.
bool EnviaEmail(const MensagemEmail& mensagem, bool mostra_mensagens);

bool EnviaEmail(const std::string& destinos, const std::string& assunto, const std::vector<std::string>& corpo,
                const std::vector<std::string>& anexos, bool mostra_mensagens);
bool EnviaEmailAnexo(const std::string& destino, const std::string& assunto, const std::string& mensagem,
                     const std::string& anexo, bool mostra_mensagens);
bool EnviaEmailAnexos(const std::string& destino, const std::string& assunto, const std::string& mensagem,
                      const std::vector<std::string>& anexos, bool mostra_mensagens);
// "Teste de configuração de e-mail" to the configured user's own address, with messages.
bool TestaEmail();

// Sends one message with one attachment on its own thread, then deletes the attachment when
// asked (only after the server accepted the message). Touches no screen. The account is taken
// from the login record when the thread object is created.
class TEnvioEmailThread {
public:
    TEnvioEmailThread(std::string remetente, std::string destino, std::string assunto, std::string mensagem,
                      std::string anexo, bool deletaanexo, bool CreateSuspended);
    ~TEnvioEmailThread();  // waits for the send to end
    TEnvioEmailThread(const TEnvioEmailThread&) = delete;
    TEnvioEmailThread& operator=(const TEnvioEmailThread&) = delete;

    std::string remetente;  // kept; the sender is always the configured user
    std::string destino, assunto, mensagem, anexo;
    bool deletaanexo;
    // Runs on the thread when the send has ended: sent, and the failure's text.
    std::function<void(bool, const std::string&)> AoTerminar;

    void Start();
    // Waits for the end; true when the message was sent (Erro holds the failure otherwise).
    bool WaitFor();
    std::string Erro;

private:
    void Execute();
    ContaEmail conta_;
    std::thread thread_;
    bool enviado_ = false;
};

}  // namespace vantre
