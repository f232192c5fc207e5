/*
 * Speaks the order platform's HTTP API for one company. The constructors load the workstation's
 * settings and the company's credentials, PedeToken trades the credentials for a token, and the
 * caller hands that token back on the later calls. Requests all pass through Executa, which
 * returns 2xx answers and turns other outcomes into a masked EPlataformaIFood. The plain calls do
 * not probe the connection, while the three monitor methods at the end do, and these turn failures
 * into dialogs or return values. One counter shared by all clients marks a probe or call in
 * progress, so that work started during its wait can back out.
 */
#include "service/delivery/PlataformaIFood.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>

#include "base/Dialogs.h"
#include "base/ProtectedValue.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "service/delivery/uConsultaIFood.h"
#include "service/delivery/uSocketPing.h"
#include "shell/db/Conexao.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"

namespace vantre {

namespace {

// A count and not a flag, because the marks nest: InformaSituacaoMonitor holds one,
// SolicitaTokenMonitor adds a second and Conectado a third. The count goes to 3 and is 0 again
// only when the outermost one ends; a flag would be cleared by the innermost.
std::atomic<int> g_emUso{0};

constexpr const char* kAgenteUsuario = "Mozilla/3.0 (compatible; Indy Library)";

// application/x-www-form-urlencoded: letters, digits and "-._~" as they are, a blank as "+",
// every other byte as %XX.
std::string CodificaFormulario(const std::string& valor) {
    static const char* hex = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : valor) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            r += char(c);
        } else if (c == ' ') {
            r += '+';
        } else {
            r += '%';
            // The byte is unsigned, so the shift gives an index from 0 to 15 even above 0x7F. The
            // UTF-8 letter "ã" is the bytes C3 A3 and becomes "%C3%A3".
            r += hex[c >> 4];
            r += hex[c & 15];
        }
    }
    return r;
}

// A text shown or logged in one line: line breaks become blanks; long answers are cut.
std::string UmaLinha(std::string texto, size_t limite) {
    for (char& c : texto)
        if (c == '\r' || c == '\n') c = ' ';
    // The limit counts bytes before the dots are added: with a limit of 200 the result can be 203
    // bytes long.
    if (texto.size() > limite) texto = texto.substr(0, limite) + "...";
    return texto;
}

// Each byte must lie between 0x21 and 0x7E, which shuts out blanks, control characters and
// everything outside ASCII.
bool TokenValido(const std::string& token) {
    for (unsigned char c : token)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

}  // namespace

// The count follows the object's scope, so an exception that leaves a probe or a call still takes
// it down again.
TPlataformaIFood::Uso::Uso() { ++g_emUso; }
TPlataformaIFood::Uso::~Uso() { --g_emUso; }

bool TPlataformaIFood::EmUso() { return g_emUso.load() > 0; }

// Without a connection of its own the client asks for ConexaoPadrao at each LeEmpresa.
TPlataformaIFood::TPlataformaIFood(int id_empresa) : id_empresa_(id_empresa), conexao_(nullptr) {
    LeConfiguracao();
    LeEmpresa();
}

// Only the address of the connection is kept: it must outlive every later LeEmpresa on this
// client.
TPlataformaIFood::TPlataformaIFood(int id_empresa, TConexao& conexao) : id_empresa_(id_empresa), conexao_(&conexao) {
    LeConfiguracao();
    LeEmpresa();
}

void TPlataformaIFood::LeConfiguracao() {
    const std::string arquivo = ArquivoConfiguracao();
    url_ = Trim(LerTextoXML(kChaveUrlIFood, arquivo, kUrlPadraoIFood));
    // A key that is present but blank gets the default too. The trailing slashes are then removed
    // because every path given to Executa begins with one.
    if (url_.empty()) url_ = kUrlPadraoIFood;
    while (!url_.empty() && url_.back() == '/') url_.pop_back();
    hostPing_ = Trim(LerTextoXML(kChaveHostPingIFood, arquivo, kHostPingPadraoIFood));
    // The range is checked in Conectado and not here, so a wrong port does not prevent the client
    // from being built.
    portaPing_ = LerInteiroXML(kChavePortaPingIFood, arquivo, kPortaPingPadraoIFood);
    certificados_ = Trim(LerTextoXML(kChaveCertificadosIFood, arquivo, ""));
}

void TPlataformaIFood::LeEmpresa() {
    TConexao& conexao = conexao_ ? *conexao_ : ConexaoPadrao();
    TQuery q(conexao);
    AbreSQL(q,
            "select utiliza_ifood, cliente_id_ifood, cliente_secret_ifood, username_ifood, password_ifood from"
            " empresas where emp_001 = :emp",
            {id_empresa_});
    // A company without a row counts as one that does not use the platform.
    utiliza_ = !q.IsEmpty() && q.FieldByName("utiliza_ifood").AsBoolean();
    clienteId_ = q.FieldByName("cliente_id_ifood").AsString();
    usuario_ = q.FieldByName("username_ifood").AsString();
    // Set again at each reading, so credentials that have been entered anew make the client usable
    // after an earlier failure.
    credenciaisLegiveis_ = true;
    try {
        clienteSecret_ = DesprotegeValor(q.FieldByName("cliente_secret_ifood").AsString());
        senha_ = DesprotegeValor(q.FieldByName("password_ifood").AsString());
    } catch (const Exception&) {
        // Never the stored text in place of the secret.
        clienteSecret_.clear();
        // Both secrets go even when only the second failed to decrypt, so a half-read pair is
        // never kept. PedeToken and SolicitaTokenMonitor look at the flag below before they use
        // them.
        senha_.clear();
        credenciaisLegiveis_ = false;
    }
}

std::string TPlataformaIFood::MensagemCredenciaisIlegiveis() {
    return "As credenciais do IFood da empresa não puderam ser lidas com a chave desta instalação"
           " (CONF/INSTALACAO.INI). Copie o arquivo da primeira estação de trabalho ou informe as credenciais"
           " novamente nas configurações.";
}

std::string TPlataformaIFood::MensagemEnderecoSemHttps() const {
    return std::string("O endereço da plataforma IFood (configuração ") + kChaveUrlIFood +
           " desta estação) deve usar HTTPS e não foi chamado: \"" + UmaLinha(url_, 200) + "\".";
}

bool TPlataformaIFood::Conectado() {
    Uso uso;
    // The check must come before the cast to 16 bits, which would wrap: 65616 would silently probe
    // port 80.
    if (portaPing_ <= 0 || portaPing_ > 65535) throw Exception("Porta inválida");
    return Ping(kTempoPingIFood, hostPing_, uint16_t(portaPing_)) == 0;
}

std::string TPlataformaIFood::Mascara(const std::string& texto, const std::string& token) const {
    std::string r = texto;
    for (const std::string* segredo : {&token, &clienteSecret_, &senha_}) {
        // This also skips an empty token, as PedeToken passes to Executa: an empty text is found
        // at every position.
        if (segredo->size() < 4) continue;  // too short to tell from ordinary text
        for (size_t p = r.find(*segredo); p != std::string::npos; p = r.find(*segredo, p))
            r.replace(p, segredo->size(), MascaraSegredo(*segredo));
    }
    return r;
}

bool TPlataformaIFood::IdentificadorValido(const std::string& id) {
    // The platform's ids: digits, or hexadecimal groups joined by "-"; never "." or "/", which
    // would make another path of the address.
    if (id.empty() || id.size() > 100) return false;
    for (unsigned char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

std::vector<std::string> TPlataformaIFood::Cabecalhos(const std::string& token) {
    return {"Accept: application/json", "Authorization:Bearer " + token};
}

// `versao` is the HTTP version without its point: 10 is 1.0 and 11 is 1.1. `token` serves only to
// mask error texts here; the header that carries it is already in `cabecalhos`.
TPlataformaIFood::Resposta TPlataformaIFood::Executa(const std::string& metodo, const std::string& caminho, int versao,
                                                     const std::string& corpo,
                                                     const std::vector<std::string>& cabecalhos,
                                                     const std::string& token) {
    Uso uso;
    // Tested before the client exists, so neither credentials nor a token are sent to such an
    // address.
    if (!EnderecoHttps(url_)) throw EPlataformaIFood(MensagemEnderecoSemHttps(), false, 0);
    TDFeSSL ssl;  // a new client for each call
    ssl.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl.UseCertificateHTTP = false;
    ssl.SSLType = TSSLType::LT_TLSv1_2;
    ssl.ArquivoCertificadosCA = certificados_;
    ssl.TimeOut = kTempoChamadaIFood;
    TDFeSSLHttpClass& http = ssl.SSLHttpClass();
    http.Clear();
    http.VersaoHTTP = versao;
    http.UserAgent = kAgenteUsuario;
    http.LimiteResposta = kLimiteRespostaIFood;
    http.ConfiguracaoURL = std::string("a configuração ") + kChaveUrlIFood + " desta estação";
    http.DataReq = corpo;
    http.HeaderReq = cabecalhos;
    try {
        http.HTTPMethod(metodo, url_ + caminho);
    } catch (const Exception& e) {
        throw EPlataformaIFood(Mascara(e.Message(), token), false, 0);
    }
    Resposta r{http.HTTPResultCode, http.DataResp};
    // The transport can also report a failure without raising. There is then no answer whose
    // status could be judged, so this test comes before the one on the status.
    if (http.InternalErrorCode != 0) {
        const std::string erro = http.LastErrorDesc().empty() ? "Falha na comunicação" : http.LastErrorDesc();
        throw EPlataformaIFood(Mascara(erro, token), false, 0);
    }
    if (r.Status < 200 || r.Status > 299) {
        // Masked first and cut afterwards: a secret lying across the 500-byte cut would lose its
        // end and no longer be recognised. The exception's Corpo keeps the whole masked text.
        const std::string texto = Mascara(r.Corpo, token);
        throw EPlataformaIFood("HTTP " + std::to_string(r.Status) + (texto.empty() ? "" : ": " + UmaLinha(texto, 500)),
                               true, r.Status, texto);
    }
    return r;
}

std::string TPlataformaIFood::PedeToken() {
    if (!credenciaisLegiveis_) throw EPlataformaIFood(MensagemCredenciaisIlegiveis(), false, 0);
    const std::string corpo = "client_id=" + CodificaFormulario(clienteId_) + "&client_secret=" +
                              CodificaFormulario(clienteSecret_) + "&grant_type=password&username=" +
                              CodificaFormulario(usuario_) + "&password=" + CodificaFormulario(senha_);
    const Resposta r = Executa("POST", "/oauth/token", 10, corpo,
                               {"Accept: application/json", "Content-Type: application/x-www-form-urlencoded"}, {});
    // Taken by position, not parsed: bytes 17 to 52 counted from 0. The size test keeps substr
    // from throwing on a shorter answer.
    const std::string token = r.Corpo.size() > 17 ? r.Corpo.substr(17, 36) : std::string();
    // The token goes into a header line: an answer that would put a line break or a blank there is
    // no token.
    if (!TokenValido(token)) throw EPlataformaIFood("A resposta de autenticação do IFood é inválida.", true, r.Status);
    return token;
}

std::string TPlataformaIFood::ConsultaEventos(const std::string& token, bool formaTela) {
    std::vector<std::string> cabecalhos = Cabecalhos(token);
    // The screen's lines replace the usual ones instead of being added to them, so there is a
    // single Authorization line.
    if (formaTela)
        cabecalhos = {"cache-control: no-cache", "Content-Type: application/json; charset=utf-8",
                      "Accept: application/json", "Authorization: bearer " + token};
    // "%3A" is the encoded colon: the resource is "events:polling".
    return Executa("GET", "/v1.0/events%3Apolling", 11, {}, cabecalhos, token).Corpo;
}

std::string TPlataformaIFood::DetalhePedido(const std::string& token, const std::string& correlationId) {
    if (!IdentificadorValido(correlationId))
        throw EPlataformaIFood("Identificador de pedido inválido: \"" + UmaLinha(correlationId, 100) + "\".", false, 0);
    return Executa("GET", "/v1.0/orders/" + correlationId, 11, {}, Cabecalhos(token), token).Corpo;
}

// Shared by the five status calls, which differ in the last word of the path and in the body.
// Executa raises on anything outside 200 to 299, so what returns is a 2xx status, not necessarily
// 202.
int TPlataformaIFood::Situacao(const std::string& token, const std::string& correlationId, const std::string& situacao,
                               const std::string& corpo, const std::vector<std::string>& cabecalhos) {
    if (!IdentificadorValido(correlationId))
        throw EPlataformaIFood("Identificador de pedido inválido: \"" + UmaLinha(correlationId, 100) + "\".", false, 0);
    return Executa("POST", "/v1.0/orders/" + correlationId + "/statuses/" + situacao, 10, corpo, cabecalhos, token)
        .Status;
}

namespace {

// An empty POST carries no content type.
std::vector<std::string> SemCorpo(std::vector<std::string> cabecalhos) {
    // libcurl takes a header with nothing after the colon as an order to leave that header out;
    // otherwise it adds a form content type to a POST by itself.
    cabecalhos.push_back("Content-Type:");
    return cabecalhos;
}

}  // namespace

int TPlataformaIFood::Integracao(const std::string& token, const std::string& id) {
    return Situacao(token, id, "integration", {}, SemCorpo(Cabecalhos(token)));
}

int TPlataformaIFood::Confirmacao(const std::string& token, const std::string& id) {
    return Situacao(token, id, "confirmation", {}, SemCorpo(Cabecalhos(token)));
}

int TPlataformaIFood::Rejeicao(const std::string& token, const std::string& id) {
    // A list holding one name and value pair becomes a JSON object, {"details": "..."}, not an
    // array.
    const std::string corpo = nlohmann::json{{"details", "Não foi possível confirmar o pedido."}}.dump();
    std::vector<std::string> cabecalhos = Cabecalhos(token);
    cabecalhos.push_back("Content-Type: application/json");
    cabecalhos.push_back("Content-Encoding: utf-8");
    return Situacao(token, id, "rejection", corpo, cabecalhos);
}

int TPlataformaIFood::Despacho(const std::string& token, const std::string& id) {
    return Situacao(token, id, "dispatch", {}, SemCorpo(Cabecalhos(token)));
}

int TPlataformaIFood::Entrega(const std::string& token, const std::string& id) {
    return Situacao(token, id, "delivery", {}, SemCorpo(Cabecalhos(token)));
}

void TPlataformaIFood::Reconhecimento(const std::string& token, const std::vector<std::string>& idsEventos) {
    // Made an array from the start, because a default json value is null: an empty list of ids is
    // then sent as "[]".
    nlohmann::json lista = nlohmann::json::array();
    for (const std::string& id : idsEventos) lista.push_back({{"id", id}});
    std::vector<std::string> cabecalhos = Cabecalhos(token);
    cabecalhos.push_back("Cache-Control: no-cache");
    cabecalhos.push_back("Content-Type: application/json");
    cabecalhos.push_back("Content-Encoding: utf-8");
    // With `replace`, bytes that are not valid UTF-8 become the replacement character. The default
    // handler would throw a JSON exception, which callers expecting EPlataformaIFood would not
    // catch.
    Executa("POST", "/v1.0/events/acknowledgment", 10,
            lista.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), cabecalhos, token);
}

// ---- the delivery monitor ----------------------------------------------------------------------

void TPlataformaIFood::SolicitaTokenMonitor(std::string& token) {
    // Held through the dialogs as well, so a watch tick that arrives while the operator reads a
    // message is skipped.
    Uso uso;
    if (!credenciaisLegiveis_) {
        token.clear();
        MessageBox(MensagemCredenciaisIlegiveis(), "Atenção", DialogIcon::Warning);
        return;
    }
    if (!EnderecoHttps(url_)) {
        token.clear();
        MessageBox(MensagemEnderecoSemHttps(), "Atenção", DialogIcon::Warning);
        return;
    }
    try {
        // Without a connection the token stays as it was, unlike the two refusals above, which
        // empty it.
        if (!Conectado()) return;
    } catch (const EAbort&) {
        // Must stand before the general handler, which would show the abort as an error message
        // instead of passing it on.
        throw;
    } catch (const Exception& e) {
        MessageBox(e.Message(), "Atenção", DialogIcon::Warning);
        return;
    }
    try {
        token = PedeToken();
    } catch (const EPlataformaIFood& e) {
        token.clear();
        if (e.Respondeu())
            MessageBox("Atenção! ocorreu um erro na autenticação do IFood: \n" + e.Message(), "Atenção",
                       DialogIcon::Error);
    }
}

int TPlataformaIFood::ConsultaEventosMonitor(const std::string& token) {
    // Tested before this method makes its own mark; after it, EmUso would be true on every tick.
    if (EmUso()) return -1;  // a call waits: this tick starts nothing
    Uso uso;
    try {
        if (!Conectado()) return -1;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception&) {
        return -1;  // a probe setting that is no valid one: the watch stays silent
    }
    try {
        const std::unique_ptr<TRootClass> raiz = LeEventosIFood(ConsultaEventos(token, false));
        // One "PLACED" event is enough for the answer; no order details are fetched here.
        for (const TPedidoClass& evento : raiz->dadospedido.pedido)
            if (evento.code == "PLACED") return 1;
        return 0;
    } catch (const EPlataformaIFood& e) {
        if (!e.Respondeu() || e.Status() == 404 || e.Status() == 401) return -1;
        MessageBox("Atenção! ocorreu um erro ao pesquisar pedidos do IFood: \n" + e.Message(), "Atenção",
                   DialogIcon::Error);
    } catch (const EJsonIFood& e) {
        MessageBox("Atenção! ocorreu um erro ao pesquisar pedidos do IFood: \n" + e.Message(), "Atenção",
                   DialogIcon::Error);
    }
    // Reached after a dialog was shown. The caller gets the same -1 as for a silent failure.
    return -1;
}

bool TPlataformaIFood::InformaSituacaoMonitor(std::string& token, const std::string& correlationId, bool despacho) {
    // Called from inside another call's wait, it would run in the middle of that one: its
    // attempts are refused, and the operator is told as when they fail.
    const bool livre = !EmUso();
    // `livre` has to be read before this mark, which would otherwise make the method refuse
    // itself. When it is false the loop does not run and control goes straight to the final
    // warning.
    Uso uso;
    for (int tentativa = 1; livre && tentativa <= kTentativasSituacaoIFood; ++tentativa) {
        // Each attempt renews the token in the caller's own variable, so a new one remains
        // available after this method returns.
        SolicitaTokenMonitor(token);
        try {
            if (!Conectado()) continue;
        } catch (const EAbort&) {
            throw;
        } catch (const Exception&) {
            // Nothing is shown for a wrong probe setting, as SolicitaTokenMonitor reports the same
            // exception when its own probe raises it.
            continue;
        }
        try {
            const int status = despacho ? Despacho(token, correlationId) : Entrega(token, correlationId);
            // Another 2xx status, such as 200, is no acceptance: the next attempt follows without
            // a message.
            if (status == 202) return true;
        } catch (const EPlataformaIFood& e) {
            // Shown for each failed attempt, after which the loop goes on: three errors give three
            // messages and then the final warning.
            ShowMessage(std::string(despacho ? "Atenção! ocorreu um erro ao despachar o pedido do IFood: "
                                             : "Atenção! ocorreu um erro ao entregar o pedido do IFood: ") +
                        "\n" + e.Message());
        }
    }
    MessageBox(kMsgSituacaoNaoInformadaIFood, "Atenção", DialogIcon::Warning);
    return false;
}

}  // namespace vantre
