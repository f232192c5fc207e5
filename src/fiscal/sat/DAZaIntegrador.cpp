/*
 * Turns a method name and its parameters, or a ready validator document, into a command XML and
 * exchanges it through two folders. Enviar and Validador both take the busy mark, draw a session
 * number and hand the text to EnviaComando, which writes the file and polls AguardaArqResposta
 * until an answer or the time limit. The session number ties everything together: it is in the
 * command, in the file name and in the answer accepted, so it must be drawn before the XML is
 * built. The command object borrows its owner's log and wait functions. Failures travel as
 * exceptions, and Enviar converts them to its own type.
 */
#include "fiscal/sat/DAZaIntegrador.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/PastaExterna.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/XmlSeguro.h"
#include "fiscal/sat/DAZaSATResposta.h"

namespace fs = std::filesystem;

namespace vantre {

namespace {
// TDateTime counts in days, so this is one millisecond as a fraction of a day; 5000 of them make
// the 5 s step of EnviaComando.
constexpr double kMilissegundo = 1.0 / 86400000.0;

// Serves attribute values and element text alike, hence both quotes. One pass over the input, so
// the "&" of an entity just written is not escaped again.
std::string EscaparXml(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            case '\'': r += "&#39;"; break;
            default: r += c;
        }
    }
    return r;
}

// Replaces what lies between each `abre` and the following `fecha` with asterisks.
void MascararEntre(std::string& texto, const std::string& abre, const std::string& fecha) {
    size_t pos = 0;
    while ((pos = texto.find(abre, pos)) != std::string::npos) {
        const size_t inicio = pos + abre.size();
        const size_t fim = texto.find(fecha, inicio);
        if (fim == std::string::npos) return;
        // An empty value stays empty, so a masked text still shows that nothing was given.
        if (fim > inicio) texto.replace(inicio, fim - inicio, "********");
        // The search goes on from the start of the value, now asterisks, so several occurrences in
        // one text are each found.
        pos = inicio;
    }
}

// A file's bytes up to `limite` + 1; false when it cannot be read.
bool LerArquivo(const std::string& nome, std::string& bytes, size_t limite) {
    std::ifstream f(nome, std::ios::binary);
    if (!f) return false;
    // One byte more than the limit is asked for, so a caller can tell a file of exactly `limite`
    // bytes from a larger one without reading all of it.
    bytes.assign(limite + 1, '\0');
    f.read(bytes.data(), std::streamsize(bytes.size()));
    // A file shorter than the buffer ends the read with failbit, which is normal here; only badbit
    // means a real read error. gcount then gives the true size.
    if (f.bad()) return false;
    bytes.resize(size_t(f.gcount()));
    return true;
}

// The error_code form does not throw: a path that cannot be examined counts as absent.
bool Existe(const std::string& nome) {
    std::error_code ec;
    return fs::exists(nome, ec);
}
}  // namespace

// One replacement pass only shortens a run of blanks, so it repeats until no pair is left: four
// become two, then one. The "> <" step comes last because only then has every wider gap shrunk to
// a single blank.
std::string LimparXMLIntegrador(const std::string& xml) {
    std::string r;
    r.reserve(xml.size());
    for (char c : xml)
        if (c != '\r' && c != '\n') r += c;
    while (r.find("  ") != std::string::npos) r = StringReplaceAll(r, "  ", " ");
    return StringReplaceAll(r, "> <", "><");
}

std::string MascararSegredosIntegrador(const std::string& texto) {
    std::string r = texto;
    // These values travel as named parameters, so the mask looks for the exact Nome and Valor
    // sequence GerarComando writes; a change of that layout must be made here too.
    for (const char* nome : {"codigoDeAtivacao", "novoCodigo", "confNovoCodigo"})
        MascararEntre(r, std::string("<Nome>") + nome + "</Nome><Valor>", "</Valor>");
    // The network settings are XML inside a parameter value: plain tags when the value is in a
    // CDATA section, entities when EscaparXml has treated it. Both spellings are therefore
    // searched.
    for (const char* tag : {"codigo", "senha", "proxy_senha"}) {
        MascararEntre(r, std::string("<") + tag + ">", std::string("</") + tag + ">");
        MascararEntre(r, std::string("&lt;") + tag + "&gt;", std::string("&lt;/") + tag + "&gt;");
    }
    return r;
}

// ---- TIntegradorResposta ------------------------------------------------------------------

void TIntegradorResposta::LerResposta(const std::string& XML) {
    // Clearing first means a text that cannot be parsed, or has no Integrador group, leaves
    // identifier 0 and empty strings, not the values of an earlier answer.
    Clear();
    TLeitor l;
    try {
        l.CarregarXML(XML);
    } catch (const ELeitorErro&) {
        return;
    }
    if (l.rExtrai(1, "Integrador").empty()) return;
    if (!l.rExtrai(2, "Identificador").empty()) Identificador = l.rCampo(tcInt, "Valor").AsInteger();
    if (!l.rExtrai(2, "IntegradorResposta").empty()) {
        Codigo = l.rCampo(tcStr, "Codigo").AsString();
        Valor = l.rCampo(tcStr, "Valor").AsString();
    }
}

// ---- TComandoIntegrador -------------------------------------------------------------------

TComandoIntegrador::TComandoIntegrador(TDAZaIntegrador& AOwner) : FOwner(AOwner) {
    // Runs while the owner is still being constructed and its Esperar is not yet set, so nothing
    // here may call the owner; the reference is only stored.
    SetPastaInput("C:\\Integrador\\Input\\");
    SetPastaOutput("C:\\Integrador\\Output\\");
}

namespace {
// File names are appended directly to these folders, so a separator must end them. Either slash is
// accepted as already there, and an empty result stays empty.
std::string PastaComBarra(const std::string& valor) {
    std::string v = CaminhoSobPastaDoPrograma(Trim(valor));
    if (!v.empty() && v.back() != '/' && v.back() != '\\') v += '/';
    return v;
}
}  // namespace

void TComandoIntegrador::SetPastaInput(const std::string& valor) { FPastaInput = PastaComBarra(valor); }
void TComandoIntegrador::SetPastaOutput(const std::string& valor) { FPastaOutput = PastaComBarra(valor); }

// Resets the results of the last command only; folders, timeout and backup folder are settings and
// survive.
void TComandoIntegrador::Clear() {
    FErro.clear();
    FResposta.clear();
    FIntegradorResposta.Clear();
    FErroTimeout = false;
}

void TComandoIntegrador::Backup(const std::string& texto, const std::string& nomeArquivo) {
    // An empty PastaBackup switches the copies off. Otherwise they are grouped in one folder per
    // day.
    if (PastaBackup.empty()) return;
    const std::string pasta = IncluiBarra(CaminhoSobPastaDoPrograma(PastaBackup)) + FormatDateTime("yyyymmdd", Clock::Now()) + "/";
    try {
        CriaDiretorio(pasta);
        // The extension is replaced, not added, so a name with or without ".xml" ends up with
        // exactly one; any folder in the name is dropped.
        WriteFileAtomically(pasta + fs::path(nomeArquivo).replace_extension(".xml").filename().string(),
                            MascararSegredosIntegrador(texto));
    } catch (const EInOutError&) {
        // A copy that cannot be kept never stops a command nor loses its answer.
    }
}

std::string TComandoIntegrador::CriarArquivo(const std::string& base, const std::string& comando,
                                             const std::string& nomeBackup) {
    const std::string temporario = base + ".tmp";
    FOwner.DoLog("Criando arquivo: " + temporario);
    const std::string bytes = ToCodePage(comando, "CP1252");
    bool ok = true;
    try {
        WriteFileAtomically(temporario, bytes, 0644);
    } catch (const EInOutError&) {
        ok = false;
    }
    if (!ok || !Existe(temporario)) throw EComandoIntegradorException("Erro ao criar o arquivo: " + temporario);
    Backup(comando, nomeBackup);
    const std::string final_ = base + ".xml";
    FOwner.DoLog("Renomeando arquivo: " + temporario + " para: " + final_);
    // Both names are in the same folder, so the rename is a single step and a reader of "*.xml"
    // finds the complete file or none.
    std::error_code ec;
    fs::rename(temporario, final_, ec);
    if (ec) throw EComandoIntegradorException("Erro ao renomear o arquivo: " + temporario + " para: " + final_);
    return final_;
}

// A single look at the output folder: returns the answer of this session, or an empty text that
// tells EnviaComando to keep waiting.
std::string TComandoIntegrador::AguardaArqResposta(int numeroSessao) {
    FOwner.DoLog(FormatDateTime("dd/mm/yyyy hh:nn:ss", Clock::Now()) + " - AguardaArqResposta, sessao: " +
                 IntToStr(numeroSessao));
    const std::vector<std::string> arquivos = ListaArquivos(FPastaOutput + "*.xml");
    // The list is taken before this pause, so a listed file gets at least 50 ms before its first
    // read; files arriving meanwhile are left to the next look.
    FOwner.Esperar(50);
    const std::string sessao = IntToStr(numeroSessao);
    for (const std::string& nomeArquivo : arquivos) {
        const std::string arquivo = FPastaOutput + nomeArquivo;
        std::string bytes;
        bool lido = false;
        // A file that cannot be opened yet is tried five times with 500 ms between, so it can hold
        // up a look by about 2 s.
        for (int tentativa = 1; tentativa <= 5 && !lido; ++tentativa) {
            lido = LerArquivo(arquivo, bytes, kTamanhoMaximoXml);
            if (!lido && tentativa < 5) FOwner.Esperar(500);
        }
        // A cheap filter before decoding and parsing. It lets false matches through (session 12 is
        // also found in 123), which the identifier comparison below settles.
        if (!lido || bytes.find(sessao) == std::string::npos) continue;
        if (bytes.size() > kTamanhoMaximoXml) {
            // Too large to read: only an answer that names this session in its head is ours.
            const size_t id = bytes.find("<Identificador>");
            // When the session is not found, find gives npos, the largest size_t, so the same
            // comparison also skips that file.
            if (id == std::string::npos || bytes.find("<Valor>" + sessao + "</Valor>", id) > id + 200) continue;
            std::error_code ec;
            // Removed before the exception, or the next command would have the same file in its
            // folder again.
            fs::remove(arquivo, ec);
            throw EComandoIntegradorException("Resposta do Integrador recusada: o arquivo passa do limite de 10 MB.");
        }
        const std::string texto = DecodeText(bytes);
        TIntegradorResposta r;
        r.LerResposta(texto);
        // LerResposta leaves 0 for an unreadable text and the drawn session number can be 0, so
        // equality alone is not proof; the tag must be present as well.
        if (r.Identificador != numeroSessao || texto.find("<Identificador>") == std::string::npos) continue;
        std::error_code ec;
        fs::remove(arquivo, ec);
        return Trim(texto);
    }
    return "";
}

// Returns the answer or throws EComandoIntegradorException. It returns an empty text in one case
// only: an "EE" answer with an Erro text and nothing else, which is then available in Erro().
std::string TComandoIntegrador::EnviaComando(int numeroSessao, const std::string& Nome, const std::string& Comando,
                                             int TimeOutComando) {
    try {
        Clear();
        const std::string sessao = IntToStr(numeroSessao);
        const std::string base = FPastaInput + LowerCase(Nome) + "-" + sessao;
        std::string atual = CriarArquivo(base, Comando, LowerCase(Nome) + "-" + sessao);
        const TDateTime inicio = Clock::Now();
        TDateTime proximo = inicio + 5000 * kMilissegundo;
        // A value below 1 means the Timeout property. With 0 passed and Timeout 30 the wait is 30
        // s; with 10 passed it is raised to 25 s.
        int espera = TimeOutComando >= 1 ? TimeOutComando : Timeout;
        if (espera <= 25) espera = 25;
        const TDateTime limite = inicio + espera * 1000 * kMilissegundo;

        std::string resposta = AguardaArqResposta(numeroSessao);
        // The limit is checked between looks, so a look already begun is finished and its answer
        // accepted even if the time has run out.
        while (resposta.empty() && Clock::Now().Value < limite.Value) {
            ProcessMessages();
            FOwner.Esperar(100);
            resposta = AguardaArqResposta(numeroSessao);
            const TDateTime agora = Clock::Now();
            if (agora.Value > proximo.Value) {
                proximo = agora + 5000 * kMilissegundo;
                // A file still present has not been taken. It is removed before the copy is
                // written under a name with the time added; the answer is matched by session
                // number, so the new name does not matter. If the file is gone, nothing is sent
                // again.
                if (Existe(atual)) {
                    FOwner.DoLog("Apagando arquivo não processado: " + atual);
                    std::error_code ec;
                    fs::remove(atual, ec);
                    const std::string reenvio = base + "-" + FormatDateTime("hhnnss", agora);
                    atual = CriarArquivo(reenvio, Comando, fs::path(reenvio).filename().string());
                }
            }
        }
        // Reached with or without an answer: a command left in the folder could be carried out
        // later, when nobody waits for it.
        if (Existe(atual)) {
            FOwner.DoLog("Apagando arquivo: " + atual);
            std::error_code ec;
            fs::remove(atual, ec);
        }
        if (resposta.empty()) {
            FErroTimeout = true;
            throw EComandoIntegradorException("Sem Resposta do Integrador");
        }
        Backup(resposta, Nome + "-resposta-" + sessao + ".xml");
        FOwner.DoLog("RespostaIntegrador: " + resposta);
        FResposta = resposta;
        FIntegradorResposta.LerResposta(resposta);
        if (FIntegradorResposta.Codigo != "EE") return resposta;

        TLeitor l;
        std::string texto;
        try {
            l.CarregarXML(resposta);
            // Searches the whole text, since the fields of an "EE" answer are not looked up under
            // a fixed group.
            l.Grupo = l.Arquivo;
            texto = l.rCampo(tcStr, "retorno").AsString();
            if (texto.empty()) texto = l.rCampo(tcStr, "Resposta").AsString();
            FErro = l.rCampo(tcStr, "Erro").AsString();
        } catch (const ELeitorErro&) {
        }
        // With neither a text nor an error found, or when parsing failed, the caller gets the full
        // answer instead of nothing.
        return texto.empty() && FErro.empty() ? resposta : texto;
    } catch (const EComandoIntegradorException& e) {
        FOwner.DoLog("EComandoIntegradorException: " + e.Message());
        throw;
    } catch (const Exception& e) {
        // Other exception types are converted, so callers have a single type to handle; the
        // specific handler must stay first, as it derives from Exception too.
        FOwner.DoLog("EComandoIntegradorException: " + e.Message());
        throw EComandoIntegradorException(e.Message());
    }
}

// ---- TDAZaIntegrador ----------------------------------------------------------------------

TDAZaIntegrador::Ocupado::Ocupado(TDAZaIntegrador& i) : integrador(i) {
    // Throwing from the constructor means the destructor does not run, so a refused call leaves
    // the mark of the running one in place. Re-entry is possible because ProcessMessages runs
    // during the wait; the flag is a plain bool, meant for one thread.
    if (i.FOcupado) throw EIntegradorException("SAT ocupado!");
    i.FOcupado = true;
}

TDAZaIntegrador::TDAZaIntegrador()
    : FComando(std::make_unique<TComandoIntegrador>(*this)),
      FSemente(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())) {
    // Called without a check, so it must not be set to an empty function.
    Esperar = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    Clear();
}

TDAZaIntegrador::~TDAZaIntegrador() = default;

int TDAZaIntegrador::GerarNumeroSessao() {
    // A linear congruential step that wraps at 32 bits. The four lowest bits, which repeat
    // soonest, are dropped; the rest gives 0 to 999998. A state of 16000000 becomes 1000000 and
    // then 1.
    FSemente = FSemente * 1664525u + 1013904223u;
    const int sorteado = int((FSemente >> 4) % 999999u);
    int n = sorteado;
    if (OnGetNumeroSessao) OnGetNumeroSessao(n);
    // The handler may put its own number in place; zero or a negative one falls back to the drawn
    // number.
    numeroSessao_ = n > 0 ? n : sorteado;
    return numeroSessao_;
}

// Uses the current session number, so GerarNumeroSessao must have run. A value holding a CDATA
// section goes in untouched, as escaping would turn its markers into plain text; other values are
// escaped.
std::string TDAZaIntegrador::GerarComando() const {
    std::string x = "<Integrador><Identificador><Valor>" + IntToStr(numeroSessao_) + "</Valor></Identificador>";
    x += "<Componente Nome=\"" + EscaparXml(NomeComponente) + "\"><Metodo Nome=\"" + EscaparXml(nomeMetodo_) +
         "\"><Parametros>";
    for (const auto& [nome, valor] : Parametros.Itens())
        x += "<Parametro><Nome>" + EscaparXml(nome) + "</Nome><Valor>" +
             (valor.find("<![CDATA[") != std::string::npos ? valor : EscaparXml(valor)) + "</Valor></Parametro>";
    x += "</Parametros></Metodo></Componente></Integrador>";
    return x;
}

std::string TDAZaIntegrador::Enviar(bool AdicionarNumeroSessao) {
    // Taken outside the try block, so a busy refusal goes straight to the caller and is not
    // logged. The mark is released on every exit, exceptions included.
    Ocupado ocupado(*this);
    try {
        Respostas.clear();
        FComando->Clear();
        GerarNumeroSessao();
        const std::string sessao = IntToStr(numeroSessao_);
        if (AdicionarNumeroSessao) Parametros.InserirPrimeiro("numeroSessao", sessao);
        const std::string comando = GerarComando();
        if (nomeMetodo_.empty()) throw EIntegradorException("NomeMetodo não definido");
        const std::string nome = nomeMetodo_ + "-" + FormatDateTime("yyyymmddhhnnss", Clock::Now());
        DoLog("Sessão: " + sessao + ", Dados: " + MascararSegredosIntegrador(comando));
        // The 0 selects the Timeout property.
        std::string r = FComando->EnviaComando(numeroSessao_, nome, comando, 0);
        DoLog("Sessão: " + sessao + ", Resposta: " + r);
        if (r.empty()) {
            FErroResposta = FComando->Erro();
            throw EIntegradorException(FErroResposta.empty() ? "Sem resposta do Integrador" : FErroResposta);
        }
        // Drops a leading backslash and quote, two characters, before the answer is stored and
        // split into fields.
        if (r.starts_with("\\\"")) r.erase(0, 2);
        FUltimaResposta = r;
        Respostas = CamposRespostaSAT(r);
        return r;
    } catch (const Exception& e) {
        DoLog("EIntegradorException: " + e.Message());
        if (dynamic_cast<const EIntegradorException*>(&e)) throw;
        throw EIntegradorException(e.Message());
    }
}

// The number asked about goes as a parameter, while Enviar draws a new session for the exchange
// itself. Passing false keeps that new number out of the parameters, where it would share the name
// numeroSessao.
std::string TDAZaIntegrador::ConsultarNumeroSessaoIntegrador(int ANumeroSessao) {
    DoLog("ConsultarNumeroSessaoIntegrador( " + IntToStr(ANumeroSessao) + " )");
    Clear();
    NomeComponente = "ConsultaNumeroSessao";
    nomeMetodo_ = "numeroSessao";
    SetParametro("numeroSessao", IntToStr(ANumeroSessao));
    return Enviar(false);
}

// Dados is inserted unescaped, so it must already be well-formed XML.
std::string TMensagemValidador::XML() const {
    return "<Integrador><Identificador><Valor>" + IntToStr(Identificador) + "</Valor></Identificador><Dados>" + Dados +
           "</Dados></Integrador>";
}

// The common path of the four validator calls. It writes the session number into the caller's
// request, and command exceptions pass through with their own type, unlike in Enviar.
template <class R>
std::unique_ptr<R> TDAZaIntegrador::Validador(const char* operacao, TMensagemValidador& requisicao) {
    Ocupado ocupado(*this);
    auto r = std::make_unique<R>();
    GerarNumeroSessao();
    requisicao.Identificador = numeroSessao_;
    const std::string xml = requisicao.XML();
    DoLog(std::string(operacao) + "( " + xml + " )");
    FComando->EnviaComando(numeroSessao_, operacao, xml, 0);
    // Reads the stored answer and not EnviaComando's return value, which for an "EE" answer is
    // only an extract.
    r->LerResposta(FComando->Resposta());
    return r;
}

// The operation name is also the start of the command's file name, in lower case: session 123
// gives enviarpagamento-123.xml.
std::unique_ptr<TRespostaPagamento> TDAZaIntegrador::EnviarPagamento(TEnviarPagamento& pagamento) {
    return Validador<TRespostaPagamento>("EnviarPagamento", pagamento);
}
std::unique_ptr<TRespostaStatusPagamento> TDAZaIntegrador::EnviarStatusPagamento(TStatusPagamento& status) {
    return Validador<TRespostaStatusPagamento>("EnviarStatusPagamento", status);
}
std::unique_ptr<TRespostaVerificarStatusValidador> TDAZaIntegrador::VerificarStatusValidador(TVerificarStatusValidador& v) {
    return Validador<TRespostaVerificarStatusValidador>("VerificarStatusValidador", v);
}
std::unique_ptr<TRetornoRespostaFiscal> TDAZaIntegrador::RespostaFiscal(TRespostaFiscal& r) {
    return Validador<TRetornoRespostaFiscal>("RespostaFiscal", r);
}

void TDAZaIntegrador::DoLog(const std::string& AString) {
    bool tratado = false;
    // The handler sees the line first and can set `tratado` to keep it out of the file; an empty
    // ArqLOG means no file at all.
    if (OnGravarLog) OnGravarLog(AString, tratado);
    if (tratado || ArqLOG.empty()) return;
    try {
        AcrescentaArquivo(CaminhoSobPastaDoPrograma(ArqLOG),
                          ToCodePage(FormatDateTime("dd/mm/yy hh:nn:ss:zzz", Clock::Now()) + " - " + AString, "CP1252") +
                              "\r\n",
                          0600);
    } catch (const Exception&) {
        // A log that cannot be written never stops a command.
    }
}

}  // namespace vantre
