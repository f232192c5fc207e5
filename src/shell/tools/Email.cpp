/*
 * Sends e-mail over SMTP with libcurl, using the account of the current project settings.
 * EnviaMensagemEmail does one whole exchange and reports failure only by exception; the rest wraps
 * it. EnviaEmail runs it directly when boxes are wanted, or on a second thread while the caller
 * waits. TEnvioEmailThread sends without making the caller wait and keeps the outcome for later.
 * In both background cases the account is read before the new thread starts, so the sending thread
 * works on its own copy.
 */
#include "shell/tools/Email.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <memory>

#include "base/Dialogs.h"
#include "base/ProtectedValue.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "shell/db/uProjeto.h"

namespace vantre {

namespace {

constexpr long kTempoConexao = 20;     // seconds to reach the server
constexpr long kTempoResposta = 60;    // seconds for each answer of the server
constexpr long kTempoTotal = 600;      // seconds for the whole exchange, attachments included

// Control characters count as not plain, so a text with a line break gets encoded and cannot start
// a new header line. The unsigned char matters: with a signed char, bytes from 0x80 up would be
// negative. An empty text passes.
bool SoAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80 || c < 0x20) return false;
    return true;
}

// A header text as an encoded word when it holds more than printable ASCII.
std::string TextoCabecalho(const std::string& texto) {
    return SoAscii(texto) ? texto : "=?UTF-8?B?" + EncodeBase64(texto) + "?=";
}

// A plain name goes in quotes, so commas or dots in it do not break the address header. Quotes and
// backslashes inside get a backslash: Loja "A" becomes "Loja \"A\"".
std::string NomeCabecalho(const std::string& nome) {
    if (!SoAscii(nome)) return TextoCabecalho(nome);
    std::string s = "\"";
    for (char c : nome) {
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s + "\"";
}

// An address as it goes into the envelope and the headers: no line breaks or brackets.
std::string EnderecoLimpo(const std::string& endereco) {
    for (char c : endereco)
        if (c == '\r' || c == '\n' || c == '<' || c == '>' || c == ',')
            throw EEmail("Endereço de e-mail inválido: " + endereco);
    return endereco;
}

std::string DataCabecalho() {
    // Mail headers need the English names whatever the system language, so they come from these
    // tables and not from the locale.
    static const char* const dias[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const meses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_gmtoff is in seconds east of UTC. For -10800 this gives -180 minutes; the sign is printed
    // apart and the absolute value splits into 03 and 00, giving "-0300".
    const long fuso = tm.tm_gmtoff / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", dias[tm.tm_wday], tm.tm_mday,
                  meses[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, fuso < 0 ? '-' : '+',
                  std::labs(fuso) / 60, std::labs(fuso) % 60);
    return buf;
}

// Owns all that libcurl needs for one message, so any exception on the way frees it. The lists and
// the MIME tree must live until curl_easy_perform returns, because the handle only points to them.
// Fields still null are accepted by the free functions.
struct Curl {
    CURL* h = curl_easy_init();
    curl_mime* mime = nullptr;
    curl_slist* destinos = nullptr;
    curl_slist* cabecalhos = nullptr;
    ~Curl() {
        curl_slist_free_all(destinos);
        curl_slist_free_all(cabecalhos);
        curl_mime_free(mime);
        curl_easy_cleanup(h);
    }
};

// Without a Qt application there is no screen thread, and the answer is false.
bool NaThreadDaTela() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

ContaEmail ContaEmailAtual() {
    const Projeto& p = ProjetoAtual();
    ContaEmail c;
    c.Servidor = Trim(p.emailSmtp);
    c.Porta = Trim(p.emailPorta);
    c.Usuario = Trim(p.emailUser);
    // Unlike the other account fields, the password is not trimmed: blanks may be part of it.
    c.Senha = p.emailPass;
    c.Ssl = p.emailssl == "S";
    c.Tls = p.emailtls == "S";
    c.NomeRemetente = p.sEmpFantasia;
    c.Certificados = Trim(LerTextoExato(kChaveCertificadosEmail, ArquivoConfiguracao(), ""));
    return c;
}

void EnviaMensagemEmail(const ContaEmail& conta, const MensagemEmail& m) {
    if (conta.Servidor.empty()) throw EEmail("Servidor SMTP não configurado.");
    // A static local is initialized once even when several threads send their first message
    // together.
    static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)iniciado;
    Curl c;
    if (!c.h) throw EEmail("Não foi possível iniciar o envio de e-mail.");
    // Missing attachments are found before the server is contacted, so no connection is opened for
    // a message that cannot be completed.
    for (const std::string& a : m.Anexos) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(a, ec)) throw EEmail("Anexo não encontrado: " + a);
    }
    // Ssl selects TLS from the first byte (smtps); otherwise the session starts as plain smtp.
    // With Ssl and port "465" the URL ends in ":465"; with an empty port libcurl uses the default
    // of the scheme.
    const std::string url = std::string(conta.Ssl ? "smtps://" : "smtp://") + conta.Servidor +
                            (conta.Porta.empty() ? "" : ":" + conta.Porta);
    curl_easy_setopt(c.h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Without SSL the session is raised to TLS by STARTTLS; a server that does not offer it is
    // refused when a password would travel, so it never goes in the clear.
    if (!conta.Ssl)
        curl_easy_setopt(c.h, CURLOPT_USE_SSL,
                         long(conta.Tls || !conta.Senha.empty() ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // Both the certificate chain and the host name in it are checked, so a server whose
    // certificate is signed by a private authority needs that authority's file in Certificados.
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c.h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!conta.Certificados.empty()) curl_easy_setopt(c.h, CURLOPT_CAINFO, conta.Certificados.c_str());
    // With an empty user no login is attempted.
    if (!conta.Usuario.empty()) {
        curl_easy_setopt(c.h, CURLOPT_USERNAME, conta.Usuario.c_str());
        curl_easy_setopt(c.h, CURLOPT_PASSWORD, conta.Senha.c_str());
    }
    curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, kTempoConexao);
    curl_easy_setopt(c.h, CURLOPT_SERVER_RESPONSE_TIMEOUT, kTempoResposta);
    curl_easy_setopt(c.h, CURLOPT_TIMEOUT, kTempoTotal);
    // Messages are also sent from secondary threads, where libcurl must not use signals for its
    // timeouts.
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);

    // The login name is also the sender's address, in the envelope and in the From header.
    const std::string remetente = EnderecoLimpo(conta.Usuario);
    const std::string from = "<" + remetente + ">";
    curl_easy_setopt(c.h, CURLOPT_MAIL_FROM, from.c_str());
    // Every address goes to the envelope; the headers name the recipients and the copies.
    auto enderecos = [&](const std::vector<std::string>& lista) {
        std::string cabecalho;
        for (const std::string& d : lista) {
            const std::string e = EnderecoLimpo(d);
            // curl_slist_append copies the text, so the temporary string may go. It returns the
            // head of the list, which has to be stored back.
            c.destinos = curl_slist_append(c.destinos, ("<" + e + ">").c_str());
            cabecalho += (cabecalho.empty() ? "" : ", ") + e;
        }
        return cabecalho;
    };
    const std::string para = enderecos(m.Destinos);
    const std::string copias = enderecos(m.Copias);
    // Called only for its effect on the envelope list: the returned header text is dropped, so the
    // other recipients do not see these addresses.
    enderecos(m.CopiasOcultas);
    std::string responder;
    for (const std::string& r : m.ResponderPara) responder += (responder.empty() ? "" : ", ") + EnderecoLimpo(r);
    // Set after the three calls above, since the list head is null until the first address is
    // added.
    curl_easy_setopt(c.h, CURLOPT_MAIL_RCPT, c.destinos);

    // The Message-ID takes the part after the "@" of the sender; a login without one uses a fixed
    // name.
    const std::string dominio = remetente.find('@') == std::string::npos ? "vantre" : remetente.substr(remetente.find('@') + 1);
    // Line breaks in the subject become blanks first, so it stays on one line and an otherwise
    // plain subject needs no encoding. Cc and Reply-To are added further down only when they have
    // addresses, which avoids empty headers.
    const std::string cabecalhos[] = {
        "Date: " + DataCabecalho(),
        "From: " + (conta.NomeRemetente.empty() ? std::string() : NomeCabecalho(conta.NomeRemetente) + " ") + from,
        "To: " + para,
        "Subject: " + TextoCabecalho(StringReplaceAll(StringReplaceAll(m.Assunto, "\r", " "), "\n", " ")),
        "Message-ID: <" + TextoHexadecimal(RandomBytes(16), true) + "@" + dominio + ">",
    };
    for (const std::string& h : cabecalhos) c.cabecalhos = curl_slist_append(c.cabecalhos, h.c_str());
    if (!copias.empty()) c.cabecalhos = curl_slist_append(c.cabecalhos, ("Cc: " + copias).c_str());
    if (!responder.empty()) c.cabecalhos = curl_slist_append(c.cabecalhos, ("Reply-To: " + responder).c_str());
    // For a mail with a MIME body libcurl writes this list as the headers of the message.
    curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.cabecalhos);

    c.mime = curl_mime_init(c.h);
    curl_mimepart* texto = curl_mime_addpart(c.mime);
    curl_mime_data(texto, m.Corpo.data(), m.Corpo.size());
    curl_mime_type(texto, "text/plain; charset=UTF-8");
    // Quoted-printable carries accented text through servers that take only 7-bit data and keeps
    // the lines short.
    curl_mime_encoder(texto, "quoted-printable");
    for (const std::string& a : m.Anexos) {
        curl_mimepart* parte = curl_mime_addpart(c.mime);
        // Only the path is kept here; the file is read during the transfer, so it must exist until
        // curl_easy_perform returns.
        curl_mime_filedata(parte, a.c_str());
        curl_mime_filename(parte, std::filesystem::path(a).filename().string().c_str());
        curl_mime_type(parte, "application/octet-stream");
        curl_mime_encoder(parte, "base64");
    }
    for (const MensagemEmail::AnexoEmMemoria& a : m.AnexosEmMemoria) {
        // Folders in the given name are dropped, so the recipient sees just the file name. A name
        // that ends in a slash leaves nothing and is refused.
        const std::string nome = std::filesystem::path(a.Nome).filename().string();
        if (nome.empty()) throw EEmail("Anexo sem nome.");
        curl_mimepart* parte = curl_mime_addpart(c.mime);
        curl_mime_data(parte, a.Conteudo.data(), a.Conteudo.size());
        curl_mime_filename(parte, nome.c_str());
        curl_mime_type(parte, "application/octet-stream");
        curl_mime_encoder(parte, "base64");
    }
    curl_easy_setopt(c.h, CURLOPT_MIMEPOST, c.mime);
    curl_easy_setopt(c.h, CURLOPT_UPLOAD, 0L);

    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, erro);
    const CURLcode r = curl_easy_perform(c.h);
    if (r != CURLE_OK) {
        long resposta = 0;
        curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &resposta);
        // The buffer holds the detailed reason when libcurl has written one; otherwise the general
        // text for the code is used. The cases below put a clearer sentence in front and keep this
        // text in brackets.
        std::string motivo = erro[0] ? erro : curl_easy_strerror(r);
        switch (r) {
            case CURLE_LOGIN_DENIED: motivo = "usuário ou senha do e-mail recusados pelo servidor (" + motivo + ")"; break;
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CACERT_BADFILE:
                motivo = "o certificado do servidor de e-mail não é confiável (" + motivo + ")";
                break;
            case CURLE_OPERATION_TIMEDOUT: motivo = "o servidor de e-mail não respondeu a tempo (" + motivo + ")"; break;
            case CURLE_COULDNT_CONNECT:
            case CURLE_COULDNT_RESOLVE_HOST:
                motivo = "não foi possível conectar ao servidor de e-mail (" + motivo + ")";
                break;
            default: break;
        }
        throw EEmail("Falha no envio do e-mail: " + motivo);
    }
}

// Body lines are joined with a CR LF after each one. Blank attachment names are skipped, so
// callers may pass an empty name for no attachment.
bool EnviaEmail(const std::string& destinos, const std::string& assunto, const std::vector<std::string>& corpo,
                const std::vector<std::string>& anexos, bool mostra_mensagens) {
    MensagemEmail m;
    m.Destinos = SeparaTexto(destinos, ",");
    m.Assunto = assunto;
    for (const std::string& l : corpo) m.Corpo += l + "\r\n";
    for (const std::string& a : anexos)
        if (!Trim(a).empty()) m.Anexos.push_back(Trim(a));
    return EnviaEmail(m, mostra_mensagens);
}

// The only value returned is true: a failure leaves as an exception, even after its box was shown.
bool EnviaEmail(const MensagemEmail& m, bool mostra_mensagens) {
    const ContaEmail conta = ContaEmailAtual();
    try {
        if (mostra_mensagens) {
            // With boxes wanted the exchange runs on the calling thread, which is blocked until it
            // ends.
            EnviaMensagemEmail(conta, m);
            MessageBox("Email enviado com sucesso.", "Email", DialogIcon::Information);
            return true;
        }
        // In the background: the screen keeps painting while the exchange runs; its result comes back.
        auto envio = std::async(std::launch::async, [conta, m] { EnviaMensagemEmail(conta, m); });
        // On the screen thread the wait is cut into 20 ms slices with events handled in between,
        // so other event handlers can run before this returns. Elsewhere the slice is a second
        // long; that adds no delay, since wait_for returns as soon as the result is ready.
        const bool tela = NaThreadDaTela();
        while (envio.wait_for(std::chrono::milliseconds(tela ? 20 : 1000)) != std::future_status::ready)
            if (tela) ProcessMessages();
        // get() throws again, on this thread, whatever the exchange threw.
        envio.get();
        return true;
    } catch (const Exception&) {
        if (mostra_mensagens) MessageBox("Erro ao enviar e-mail.", "Email", DialogIcon::Error);
        throw;
    }
}

bool EnviaEmailAnexo(const std::string& destino, const std::string& assunto, const std::string& mensagem,
                     const std::string& anexo, bool mostra_mensagens) {
    return EnviaEmail(destino, assunto, {mensagem}, {anexo}, mostra_mensagens);
}

bool EnviaEmailAnexos(const std::string& destino, const std::string& assunto, const std::string& mensagem,
                      const std::vector<std::string>& anexos, bool mostra_mensagens) {
    return EnviaEmail(destino, assunto, {mensagem}, anexos, mostra_mensagens);
}

// Sends the message from the configured account to itself, with boxes, so one call tries the
// login, the connection and the delivery.
bool TestaEmail() {
    return EnviaEmail(ProjetoAtual().emailUser, "Teste de configuração de e-mail", {"Teste de configuração de e-mail"},
                      {}, true);
}

TEnvioEmailThread::TEnvioEmailThread(std::string remetente_, std::string destino_, std::string assunto_,
                                     std::string mensagem_, std::string anexo_, bool deletaanexo_, bool CreateSuspended)
    : remetente(std::move(remetente_)),
      destino(std::move(destino_)),
      assunto(std::move(assunto_)),
      mensagem(std::move(mensagem_)),
      anexo(std::move(anexo_)),
      deletaanexo(deletaanexo_),
      conta_(ContaEmailAtual()) {
    // Started only after all members are set, since Execute reads them. Create it suspended to set
    // AoTerminar first and then call Start.
    if (!CreateSuspended) Start();
}

// A std::thread destroyed while joinable ends the program, so the destructor waits, at worst until
// the exchange has finished or timed out.
TEnvioEmailThread::~TEnvioEmailThread() { WaitFor(); }

void TEnvioEmailThread::Start() {
    // A second call while the thread has not been joined does nothing.
    if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

// The result is read after the join, so it is final once the thread was started.
bool TEnvioEmailThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
    return enviado_;
}

// Runs on the sending thread. Errors are kept in Erro, because an exception that leaves a thread
// function ends the program.
void TEnvioEmailThread::Execute() {
    MensagemEmail m;
    m.Destinos = SeparaTexto(destino, ",");
    m.Assunto = assunto;
    m.Corpo = mensagem + "\r\n";
    if (!Trim(anexo).empty()) m.Anexos.push_back(Trim(anexo));
    try {
        // The whole exchange here, so the file is deleted only after the server took the message.
        EnviaMensagemEmail(conta_, m);
        enviado_ = true;
        std::error_code ec;
        // A failed deletion is ignored: the message has been sent, so the result stays true.
        if (deletaanexo && !m.Anexos.empty() && std::filesystem::exists(m.Anexos[0], ec))
            std::filesystem::remove(m.Anexos[0], ec);
    } catch (const std::exception& e) {
        Erro = e.what();
    }
    // The callback runs on the sending thread, after success and failure alike; code in it that
    // touches widgets must first pass to the screen thread.
    if (AoTerminar) AoTerminar(enviado_, Erro);
}

}  // namespace vantre
