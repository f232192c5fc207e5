/*
 * Carries out file-based exchanges with a payment manager. IniciarRequisicao clears the previous
 * exchange and sets header and id, the operation fills FReq, and FinalizarRequisicao publishes the
 * file and waits for the status file. LerRespostaRequisicao then waits for the matching response,
 * which is printed, confirmed (CNF) or undone (NCN, CNC). FReq, FResp and the four exchange files
 * are shared by all operations, so a nested request wipes both objects and values needed later
 * must be copied first. Approved payments stay in the owner's pending list and in numbered backup
 * files, from which start-up confirms or undoes what was left open.
 */
#include "tef/DAZaTEFDClass.h"

#include "base/Clock.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/PastaExterna.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFDGerenciadores.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantre {

namespace {

// Answers true only for a regular file. A folder, an empty name or a failing stat counts as no
// file, so a path that cannot be examined looks the same as an absent one.
bool ExisteArquivo(const std::string& nome) {
    struct stat st {};
    return !nome.empty() && ::stat(nome.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Compares the item with the whole text between separators. For "CHQ" in "CRT|CHQ" the first piece
// spans 0 to 3 and differs, the second spans 4 to 7 and matches; "CR" matches neither.
bool Contido(const std::string& item, const std::string& lista) {
    // "CRT|CHQ" style lists: whole items only.
    size_t inicio = 0;
    while (inicio <= lista.size()) {
        size_t fim = lista.find_first_of("|,", inicio);
        if (fim == std::string::npos) fim = lista.size();
        if (lista.compare(inicio, fim - inicio, item) == 0) return true;
        inicio = fim + 1;
    }
    return false;
}

// Returns nullptr for bytes that are not controls, including those above 127, so accented letters
// pass through the log translation unchanged.
const char* NomeControle(unsigned char c) {
    static const char* nomes[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (c < 32) return nomes[c];
    if (c == 127) return "DEL";
    return nullptr;
}

// Luhn check from the right, doubling every second digit. For "59" the 9 counts as is and the 5
// becomes 10, then 1, so the sum is 10 and it passes. The input must hold digits only; an empty
// string passes, so the caller checks the length first.
bool LuhnOk(const std::string& digitos) {
    int soma = 0;
    bool dobra = false;
    for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
        int d = *it - '0';
        if (dobra) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        soma += d;
        dobra = !dobra;
    }
    return soma % 10 == 0;
}

// Field lines whose value is the card holder's own data: expiry and holder of the common
// layout and of Scope/Getcard, and PayGo's holder and expiry.
bool CampoSigiloso(const std::string& chave) {
    return chave == "300-001" || chave == "300-002" || chave == "715-017" || chave == "741-000" ||
           chave == "747-000";
}

// Process ids of the started managers, shared by all manager objects in the process, hence the
// mutex around both uses of the list.
std::mutex gMutexFilhos;
std::vector<pid_t> gFilhos;

// Collects children that have ended, so they do not stay as zombies. With WNOHANG, waitpid returns
// 0 while the child still runs, and that id is kept; the id itself (ended) or -1 (no longer our
// child) removes it from the list.
void ColherFilhos() {
    std::lock_guard<std::mutex> l(gMutexFilhos);
    gFilhos.erase(std::remove_if(gFilhos.begin(), gFilhos.end(),
                                 [](pid_t p) {
                                     int st = 0;
                                     return ::waitpid(p, &st, WNOHANG) != 0;
                                 }),
                  gFilhos.end());
}

}  // namespace

// A file that is already gone counts as deleted and an empty name is ignored, so callers can clean
// up without checking first. Other failures throw, because a stale exchange file left behind could
// be taken for part of the next exchange.
void ApagarArquivoTEF(const std::string& nome) {
    if (nome.empty()) return;
    if (::unlink(nome.c_str()) != 0 && errno != ENOENT) throw EDAZaTEFArquivo("Erro ao apagar o arquivo:\n" + nome);
}

// Works line by line and keeps the line breaks as they were. Two rules apply to a line: the value
// of a sensitive field is replaced whole, and card numbers are masked wherever they stand, even in
// free text or receipt lines.
std::string MascararDadosCartao(const std::string& texto) {
    std::string saida;
    saida.reserve(texto.size());
    size_t inicio = 0;
    // The test uses <= so that the piece after the last line break is handled too. For "a\n" the
    // second round starts at 2, equal to the size, yields an empty line and adds no extra break.
    while (inicio <= texto.size()) {
        size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos) fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        // The holder's data in a field line.
        const size_t igual = linha.find(" = ");
        if (igual != std::string::npos && CampoSigiloso(Trim(linha.substr(0, igual)))) {
            const size_t valor = igual + 3;
            size_t fimValor = linha.size();
            // A trailing carriage return is left outside the replaced range, so the CR LF line
            // ends survive the masking.
            if (fimValor > valor && linha[fimValor - 1] == '\r') --fimValor;
            if (fimValor > valor) linha.replace(valor, fimValor - valor, "****");
        }
        // Full card numbers anywhere.
        for (size_t i = 0; i < linha.size();) {
            if (linha[i] < '0' || linha[i] > '9') {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < linha.size() && linha[j] >= '0' && linha[j] <= '9') ++j;
            const size_t n = j - i;
            // Digit runs of 13 to 19 that pass the Luhn check are treated as card numbers. The
            // first six and last four digits stay: in a run of 16 starting at 0, indexes 6 to 11
            // become asterisks. Other runs, such as short NSU numbers, remain readable.
            if (n >= 13 && n <= 19 && LuhnOk(linha.substr(i, n)))
                for (size_t k = i + 6; k < j - 4; ++k) linha[k] = '*';
            i = j;
        }
        saida += linha;
        if (fim < texto.size()) saida += '\n';
        inicio = fim + 1;
    }
    return saida;
}

// --- TDAZaTEFDClass ---

TDAZaTEFDClass::TDAZaTEFDClass(TDAZaTEFD* owner) : FOwner(owner) {
    if (!owner) throw EDAZaTEFDErro("TDAZaTEFDClass deve ser criado por TDAZaTEFD");
    const DateParts p = DecodeDateTime(Clock::Now());
    // Request ids start from the second of the day, so 10:30:05 gives 36000 + 1800 + 5 = 37805 and
    // the first request uses 37806. A response left by an earlier run is therefore unlikely to
    // carry the id of a new request.
    fpIDSeq = p.Hour * 3600 + p.Minute * 60 + p.Second;
    FResp = std::make_unique<TDAZaTEFDResp>();
    FName = "TDAZaTEFDClass";
}

TDAZaTEFDClass::~TDAZaTEFDClass() = default;

// The configured names are resolved at the time of the call, so a changed setting takes effect on
// the next call. A method that must use one path throughout takes a copy at its start.
std::string TDAZaTEFDClass::ArqReq() const { return CaminhoSobPastaDoPrograma(FArqReq); }
std::string TDAZaTEFDClass::ArqTemp() const { return CaminhoSobPastaDoPrograma(FArqTemp); }
std::string TDAZaTEFDClass::ArqResp() const { return CaminhoSobPastaDoPrograma(FArqResp); }
std::string TDAZaTEFDClass::ArqSTS() const { return CaminhoSobPastaDoPrograma(FArqSTS); }
std::string TDAZaTEFDClass::GPExeName() const { return CaminhoSobPastaDoPrograma(FGPExeName); }

void TDAZaTEFDClass::Dormir(int ms) { Owner().Espera(ms); }

// The text is translated first, then masked, and only then given to the event handler or the file,
// so neither receives the unmasked card data found by MascararDadosCartao. A handler that sets
// tratado suppresses the file entry. Exceptions from the handler do reach the caller; those from
// writing the file do not.
void TDAZaTEFDClass::GravaLog(const std::string& linha, bool Traduz) {
    std::string texto;
    if (Traduz) {
        for (unsigned char c : linha) {
            if (const char* n = NomeControle(c))
                texto += std::string("[") + n + "]";
            else
                texto += char(c);
        }
    } else {
        texto = linha;
    }
    texto = MascararDadosCartao(texto);
    bool tratado = false;
    if (Owner().OnGravarLog) Owner().OnGravarLog(Owner().GPAtual(), texto, tratado);
    if (tratado || FArqLOG.empty()) return;
    try {
        const std::string nome = CaminhoSobPastaDoPrograma(FArqLOG);
        const std::string registro =
            ToCodePage("-- " + FormatDateTime("dd/mm hh:nn:ss:zzz", Clock::Now()) + " - " + texto + "\r\n", "CP1252");
        AcrescentaArquivo(nome, registro, 0640);
    } catch (...) {
        // A log that cannot be written never stops a transaction.
    }
}

void TDAZaTEFDClass::VerificaInicializado() {
    if (!FInicializado) throw EDAZaTEFDGPNaoInicializado("Gerenciador Padrão: " + FName + " não foi inicializado");
}

std::unique_ptr<TDAZaTEFDResp> TDAZaTEFDClass::CriarResposta(TDAZaTEFDTipo tipo) { return CriarRespostaTEF(tipo); }

// FName is part of the search pattern and of the names made by CopiarResposta. Changing it would
// leave existing backups unseen, and their transactions would not be settled at start-up.
std::vector<std::string> TDAZaTEFDClass::ListarBackups() const {
    const std::string pasta = IncluiBarra(Owner().PathBackup());
    std::vector<std::string> nomes = ListaArquivos(pasta + "DAZa_" + FName + "_*.tef");
    for (std::string& n : nomes) n = pasta + n;
    return nomes;
}

// Starts the program and returns without waiting for it. The id is kept and the child is collected
// on a later call, once it has ended.
void TDAZaTEFDClass::ExecutarPrograma(const std::string& exe, const std::vector<std::string>& args) {
    ColherFilhos();
    std::vector<std::string> partes;
    partes.push_back(exe);
    partes.insert(partes.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The argv pointers refer to the strings inside partes, so partes must be complete before this
    // loop and must not change until the spawn returns. The list has to end in a null pointer.
    for (std::string& p : partes) argv.push_back(p.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno. It takes exe as a path,
    // without a PATH search, and environ passes on this program's environment.
    const int erro = ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
    if (erro != 0)
        throw EDAZaTEFDErro("Não foi possível executar o Gerenciador Padrão:\n" + exe + "\n" + MotivoErroSistema(erro));
    std::lock_guard<std::mutex> l(gMutexFilhos);
    gFilhos.push_back(pid);
}

// Loads a file into resp and accepts it only if it has lines and all of them look like fields. A
// missing file throws EDAZaTEFArquivo; an unreadable, empty or malformed one clears resp and
// throws EDAZaTEFDSTSInvalido, so no half-read content is left for the caller.
void TDAZaTEFDClass::LerArquivoDoGerenciador(const std::string& arquivo, TDAZaTEFResp& resp) {
    if (!ExisteArquivo(arquivo)) throw EDAZaTEFArquivo("Arquivo: " + arquivo + " não encontrado");
    bool valido = true;
    try {
        resp.LeArquivo(arquivo);
    } catch (const EDAZaTEFArquivo& e) {
        GravaLog(FName + " Arquivo recusado: " + arquivo + " - " + e.Message());
        valido = false;
    }
    if (valido) {
        const auto& linhas = resp.Conteudo.Conteudo();
        valido = !linhas.empty();
        for (const std::string& l : linhas) {
            const size_t igual = l.find(" = ");
            // V&SPague keeps the client's parameters under their names.
            const bool nome = FTipo == TDAZaTEFDTipo::gpVeSPague && igual != std::string::npos && l[0] >= 'a' && l[0] <= 'z';
            // A field line starts with a digit and has " = " at position 3 or later. "000-000 =
            // CRT" passes with a leading 0 and the separator at 7; one line that does not fit
            // rejects the whole file.
            if (!nome && (igual == std::string::npos || igual < 3 || l[0] < '0' || l[0] > '9')) {
                valido = false;
                break;
            }
        }
    }
    if (!valido) {
        resp.Clear();
        throw EDAZaTEFDSTSInvalido("Falha na comunicação com o Gereciador Padrão: " + FName);
    }
}

// Reads into a local object so that FResp keeps its content. If the file cannot be read, the
// operator at least gets its path.
std::string TDAZaTEFDClass::DescreverArquivoPendente(const std::string& arquivo) {
    try {
        TDAZaTEFDRespTXT r;
        r.LeArquivo(arquivo);
        return "Rede: " + r.Rede + "\nNSU: " + r.NSU + "\nValor: " + FormatFloat("0.00", r.ValorTotal);
    } catch (const EDAZaTEFArquivo&) {
        return "Arquivo: " + arquivo;
    }
}

// The minimum display time counts from inicioMs, so time already spent printing is part of it.
// With no message on screen there is no wait.
void TDAZaTEFDClass::AguardarERemoverMensagens(int64_t inicioMs, int segundos, bool operador, bool cliente) {
    if (!operador && !cliente) return;
    Owner().AguardarTempoMinimoDeExibicao(inicioMs, segundos);
    if (operador) Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmRemoverMsgOperador, "");
    if (cliente) Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmRemoverMsgCliente, "");
}

// Polls until the file exists, the limit passes or the event handler interrupts. limiteMs is a
// point in time on the AgoraMs clock, not a duration, and a negative value waits without limit.
// The result tells whether the file came; FEsperaInterrompida tells whether an interruption was
// asked for, and both can be true.
bool TDAZaTEFDClass::EsperarArquivo(const std::string& arquivo, int64_t limiteMs, const std::string& rotulo) {
    TDAZaTEFD& c = Owner();
    const int64_t inicio = c.AgoraMs();
    FAguardandoResposta = true;
    // Takes over an interruption asked for during the previous wait and clears it, so that it acts
    // on one wait only.
    bool interromper = FInterrupcaoPendente, recebido = false;
    FInterrupcaoPendente = false;
    // Runs on the normal and the failing path alike. It lowers the busy flag, without which
    // IniciarRequisicao would refuse further requests, and calls the handler a last time with -1
    // to announce the end.
    auto terminar = [&] {
        FAguardandoResposta = false;
        if (c.OnAguardaResp) c.OnAguardaResp(arquivo, -1, interromper);
        GravaLog(", Fim da Espera de: " + rotulo + " " + (recebido ? "Recebido" : "Não recebido"));
    };
    try {
        do {
            Dormir(c.EsperaSleep());
            if (c.OnAguardaResp) {
                const int64_t agora = c.AgoraMs();
                // With a limit the handler gets the seconds left, otherwise the seconds elapsed. A
                // limit of 7000 at time 4500 gives 2; past the limit it gives 0 and not a negative
                // number, since -1 means the end.
                const int64_t segundos = limiteMs >= 0 ? (limiteMs > agora ? (limiteMs - agora) / 1000 : 0)
                                                       : (agora - inicio) / 1000;
                c.OnAguardaResp(arquivo, int(segundos), interromper);
            }
            // The file is checked after the handler has run, so a file that arrives together with
            // an interruption still counts as received.
            recebido = ExisteArquivo(arquivo);
        } while (!recebido && !interromper && (limiteMs < 0 || c.AgoraMs() <= limiteMs));
    } catch (...) {
        terminar();
        throw;
    }
    terminar();
    FEsperaInterrompida = interromper;
    return recebido;
}

// --- the exchange ---

void TDAZaTEFDClass::IniciarRequisicao(const std::string& AHeader, int AID) {
    // The wait calls event handlers, and a handler may try to start another operation. It is
    // refused here, before FReq and the files of the running exchange are touched.
    if (FAguardandoResposta) throw EDAZaTEFDErro("Requisição anterior não concluida");
    GravaLog(FName + " IniciarRequisicao: " + AHeader);
    VerificaInicializado();
    // Each confirmation is a complete exchange of its own that overwrites FReq and the files, so
    // it has to run before the new request is set up. It does not recurse, because CNF is not a
    // payment header.
    if (EhCabecalhoPagamento(AHeader) && Owner().MultiplosCartoes()) ConfirmarTransacoesAnteriores();
    // VerificaAtivo sends an ATV through this same method; without the exception for ATV the two
    // would call each other endlessly. Like the confirmations, it must precede the filling of
    // FReq.
    if (AHeader != "ATV") VerificaAtivo();

    Owner().SetEstadoReq(TDAZaTEFDReqEstado::reqIniciando);
    FReq.Clear();
    FResp->Clear();
    // Leftovers of an earlier exchange go first. An old status file would otherwise end the coming
    // wait at once, and an old response could be read before the manager has written the new one.
    ApagarArquivoTEF(ArqTemp());
    ApagarArquivoTEF(ArqReq());
    ApagarArquivoTEF(ArqResp());
    ApagarArquivoTEF(ArqSTS());

    // A positive AID sets the id and later requests count on from it; zero or less takes the next
    // number.
    if (AID > 0)
        fpIDSeq = AID;
    else
        ++fpIDSeq;
    FReq.SetHeader(AHeader);
    FReq.SetID(fpIDSeq);
    // The temporary file is written now, with header and id alone, although FinalizarRequisicao
    // writes it again in full. A missing or unwritable folder thus shows before the operation
    // fills in its fields.
    try {
        FReq.Conteudo.GravarArquivo(ArqTemp());
    } catch (const EDAZaTEFArquivo&) {
        // No exchange folder: the manager is not installed (or not set up) on this workstation.
        const std::string temp = ArqTemp();
        const size_t barra = temp.find_last_of('/');
        const std::string pasta = barra == std::string::npos ? std::string(".") : temp.substr(0, barra);
        // A missing folder is reported as a manager that does not respond, the error type on which
        // VerificaAtivo may start the program. Any other write error keeps its own type.
        if (!pasta.empty() && !std::filesystem::is_directory(pasta))
            throw EDAZaTEFDGPNaoResponde(Format("O gerenciador padrão %s não está instalado ou não está ativo nesta "
                                                "estação: a pasta de troca %s não existe.",
                                                {FName, pasta}));
        throw;
    }
}

// An empty header is the sign that no request is open. FReq.Clear() closes it, both after a failed
// status check and in FinalizarResposta.
void TDAZaTEFDClass::ExigirRequisicaoIniciada() {
    if (FReq.Header().empty()) throw EDAZaTEFDErro("Nenhuma Requisição Iniciada");
}

// Publishes the request and waits for the manager's acknowledgement in the status file. On success
// FReq keeps its header and id, which LerRespostaRequisicao needs to recognise the response; the
// response itself is not awaited here.
void TDAZaTEFDClass::FinalizarRequisicao() {
    ExigirRequisicaoIniciada();
    Owner().SetEstadoReq(TDAZaTEFDReqEstado::reqCriandoArquivo);
    // The handler's last chance to change the request. It runs before the closing 999-999 field is
    // added, so fields it appends still come ahead of the trailer.
    if (Owner().OnAntesFinalizarRequisicao) Owner().OnAntesFinalizarRequisicao(FReq);

    const std::string temp = ArqTemp(), req = ArqReq(), sts = ArqSTS();
    GravaLog(FName + " FinalizarRequisicao: " + FReq.Header() + ", Fechando arquivo: " + temp);
    FReq.GravaInformacao(999, 999, "0");
    // Written in place and synced, then renamed and the folder synced: the manager sees the whole
    // request under its name or nothing.
    FReq.Conteudo.GravarArquivo(temp);
    SincronizarArquivoTEF(temp);
    if (LogDebug) GravaLog(FReq.Conteudo.Texto());

    GravaLog(", Renomeando: " + temp + " para: " + req);
    if (::rename(temp.c_str(), req.c_str()) != 0)
        throw EDAZaTEFArquivo("Erro ao Renomear:\n" + temp + "para:\n" + req);
    SincronizarPastaTEF(req);

    Owner().SetEstadoReq(TDAZaTEFDReqEstado::reqAguardandoResposta);
    GravaLog(", Aguardando: " + sts);
    FInterrupcaoPendente = false;
    // EsperaSTS is in seconds and is turned into a deadline: a value of 7 means now plus 7000 ms.
    // An interruption left from an earlier exchange was dropped just before, so it cannot cut this
    // wait short.
    const bool recebido = EsperarArquivo(sts, Owner().AgoraMs() + int64_t(EsperaSTS) * 1000, sts);
    // If the interruption and the acknowledgement came together, the request is already with the
    // manager. The interruption is then handed on to the wait for the response.
    FInterrupcaoPendente = recebido && FEsperaInterrompida;

    if (!recebido) {
        // Nobody took the request: a manager started later must not run it with nobody waiting.
        try {
            ApagarArquivoTEF(req);
        } catch (const EDAZaTEFArquivo&) {
        }
        throw EDAZaTEFDGPNaoResponde(Format("O gerenciador padrão %s não está ativo !", {FName}));
    }

    Owner().SetEstadoReq(TDAZaTEFDReqEstado::reqConferindoResposta);
    GravaLog(", Verificando conteudo de: " + sts);
    try {
        // A malformed status file closes the request: temporary and status files go, FReq is
        // cleared, and the error moves on to the caller.
        LerArquivoDoGerenciador(sts, *FResp);
    } catch (...) {
        ApagarArquivoTEF(temp);
        ApagarArquivoTEF(sts);
        FReq.Clear();
        throw;
    }
    ApagarArquivoTEF(temp);
    ApagarArquivoTEF(sts);

    // The acknowledgement must name this very request. Otherwise the response file is removed as
    // well, since it may belong to another exchange, and both objects are emptied.
    if (!RespostaPertenceRequisicao()) {
        ApagarArquivoTEF(ArqResp());
        FReq.Clear();
        FResp->Clear();
        throw EDAZaTEFDSTSInvalido("Falha na comunicação com o Gereciador Padrão: " + FName);
    }
    Owner().SetEstadoReq(TDAZaTEFDReqEstado::reqFinalizada);
}

// Text responses must repeat the header and id of the request and have a valid trailer. Other
// response types are accepted without this comparison.
bool TDAZaTEFDClass::RespostaPertenceRequisicao() {
    auto* txt = dynamic_cast<TDAZaTEFDRespTXT*>(FResp.get());
    if (!txt) return true;
    return txt->Header == FReq.Header() && txt->ID == FReq.ID() && txt->TrailerOk();
}

// Waits without limit for the response and leaves it in FResp. The response file stays on disk
// until FinalizarResposta or the later confirmation removes it, so it can still be found after a
// crash.
void TDAZaTEFDClass::LerRespostaRequisicao() {
    ExigirRequisicaoIniciada();
    FResp->Clear();
    const std::string resp = ArqResp();
    // A locked keyboard is released for the wait, except for CNF and ATV, and locked again
    // afterwards. The earlier state is remembered so that a keyboard that was free is not locked.
    const bool desbloquear = !Contido(FReq.Header(), "CNF|ATV") && Owner().TecladoBloqueado();
    if (desbloquear) Owner().BloquearMouseTeclado(false);
    Owner().SetEstadoResp(TDAZaTEFDRespEstado::respAguardandoResposta);

    auto terminar = [&] {
        FResp->TipoGP = FTipo;
        Owner().SetEstadoResp(TDAZaTEFDRespEstado::respNenhum);
        if (desbloquear) Owner().BloquearMouseTeclado(true);
    };
    try {
        for (;;) {
            GravaLog(FName + " LerRespostaRequisicao: " + FReq.Header() + ", Aguardando: " + resp);
            // The result is not needed. If the wait was interrupted without a file, the read below
            // throws EDAZaTEFArquivo for the missing file, and that is how an interruption reaches
            // the caller.
            EsperarArquivo(resp, -1, FName);

            GravaLog(", Verificando conteudo de: " + resp);
            LerArquivoDoGerenciador(resp, *FResp);
            if (RespostaPertenceRequisicao()) break;
            // A well-formed response to some other request is logged and deleted, and the wait
            // starts again. Without the deletion the next round would read the same file at once.
            GravaLog(", Arquivo inválido desprezado: \"" + resp + "\"\n" + FResp->Conteudo.Texto());
            FResp->Clear();
            ApagarArquivoTEF(resp);
        }
        if (LogDebug) GravaLog(FResp->Conteudo.Texto());
    } catch (...) {
        terminar();
        try {
            // Deletion errors are ignored on this path so that the original exception is the one
            // that leaves the method.
            ApagarArquivoTEF(ArqReq());
        } catch (...) {
        }
        throw;
    }
    terminar();
    ApagarArquivoTEF(ArqReq());
}

// Closes the exchange. An approved payment passes false, because its response file is to stay
// until the payment is confirmed; the other callers pass true. FResp is empty afterwards, so
// results must be taken before this call.
void TDAZaTEFDClass::FinalizarResposta(bool ApagarArquivo) {
    Owner().SetEstadoResp(TDAZaTEFDRespEstado::respConcluida);
    GravaLog(FName + " FinalizarResposta: " + FReq.Header());
    if (ApagarArquivo) ApagarArquivoTEF(ArqResp());
    FReq.Clear();
    FResp->Clear();
}

// --- responses, backups and the pending list ---

std::string TDAZaTEFDClass::CopiarResposta() {
    const std::string pasta = IncluiBarra(Owner().PathBackup());
    std::string nome;
    // Takes the lowest free number from 001 to 999: with 001 and 003 present the new backup
    // becomes 002.
    for (int n = 1; n <= 999; ++n) {
        char numero[8];
        std::snprintf(numero, sizeof numero, "%03d", n);
        nome = pasta + "DAZa_" + FName + "_" + numero + ".tef";
        if (!ExisteArquivo(nome)) break;
    }
    GravaLog(FName + " CopiarResposta: " + FResp->Header + " - " + IntToStr(FResp->ID) + " Arq: " + nome);
    FResp->Conteudo.GravarArquivo(nome, true);
    // The object remembers its backup, which lets ConfirmarTransacoesAnteriores rewrite that same
    // file once the payment is confirmed.
    FResp->SetArqBackup(nome);
    return nome;
}

// Reads the response and settles it. An approved payment is backed up, added to the pending list
// and, if configured, registered on the fiscal printer; a refused one is shown or printed and
// closed. The result is the manager's approval, even where the payment was then undone because it
// could not be registered.
bool TDAZaTEFDClass::ProcessarRespostaPagamento(const std::string& IndiceFPG_ECF, double Valor) {
    LerRespostaRequisicao();
    GravaLog(FName + " ProcessarRespostaPagamento: " + FResp->Header + " - " + IntToStr(FResp->ID) +
             " Indice: " + IndiceFPG_ECF + " Valor:" + FormatFloat("0.00", Valor));
    TDAZaTEFDRespostasPendentes& pendentes = Owner().RespostasPendentes();
    const bool aprovada = FResp->TransacaoAprovada();
    // Taken before the new payment joins the list, since the question after a refusal concerns the
    // balance as it stood before this attempt.
    const double saldoRestante = pendentes.SaldoRestante();

    if (aprovada) {
        // The payment index is set before the backup and the copy are made, and the backup is
        // written before any printing. From then on a crash leaves a file that the next start-up
        // can settle.
        FResp->SetIndiceFPG_ECF(IndiceFPG_ECF);
        CopiarResposta();
        // Remembers the response file to be deleted on confirmation. Managers without text files
        // get an empty name, which ApagarArquivoTEF ignores.
        FResp->ArqRespPendente = EhArquivoTXT() ? ArqResp() : std::string();
        FResp->ViaClienteReduzida = Owner().ImprimirViaClienteReduzida;
        auto copia = CriarResposta(FTipo);
        copia->Assign(*FResp);
        // The list takes ownership of the copy; this reference is used below to set its payment
        // order. FResp can therefore be cleared without touching the pending payment.
        auto& pendente = static_cast<TDAZaTEFDResp&>(pendentes.Add(std::move(copia)));

        if (Owner().AutoEfetuarPagamento()) {
            bool registrado = false;
            try {
                // Repeats as long as the printer fails and the operator wants another try.
                // Declining cancels the coupon and leaves registrado false, so the pending
                // transactions are undone below; an error of another kind undoes them too and is
                // passed on.
                while (!registrado) {
                    // The lock state is read on each attempt, so a lock set by the caller is not
                    // released here.
                    const bool jaBloqueado = Owner().TecladoBloqueado();
                    try {
                        Owner().BloquearMouseTeclado(true);
                        Owner().ECFPagamento(IndiceFPG_ECF, Valor);
                        // The balance goes down only after the printer has accepted the payment,
                        // so a failed attempt does not count. Rounding keeps whole cents: 100.00
                        // less 30.00 leaves 70.00.
                        pendentes.SaldoAPagar = RoundHalfEven(pendentes.SaldoAPagar - Valor, 2);
                        // This payment is already in the list, so the first one has a count of 1
                        // and gets order 2. A cheque printed in a management report gets 999
                        // instead.
                        pendente.SetOrdemPagamento(FResp->Header == "CHQ" && Owner().CHQEmGerencial
                                                       ? 999
                                                       : pendentes.Count() + 1);
                        registrado = true;
                        if (!jaBloqueado) Owner().BloquearMouseTeclado(false);
                    } catch (const EDAZaTEFDECF&) {
                        if (!jaBloqueado) Owner().BloquearMouseTeclado(false);
                        if (Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmYesNo,
                                               "Erro na impressão.\nDeseja tentar novamente ?") != mrYes) {
                            try {
                                Owner().ComandarECF(TDAZaTEFDOperacaoECF::opeCancelaCupom);
                            } catch (...) {
                            }
                            break;
                        }
                    } catch (...) {
                        if (!jaBloqueado) Owner().BloquearMouseTeclado(false);
                        throw;
                    }
                }
            } catch (...) {
                Owner().CancelarTransacoesPendentes();
                throw;
            }
            if (!registrado) {
                Owner().CancelarTransacoesPendentes();
                return aprovada;
            }
        }
        FinalizarResposta(false);
        if (Owner().AutoFinalizarCupom() && pendentes.SaldoRestante() <= 0) {
            Owner().FinalizarCupom(false);
            Owner().ImprimirTransacoesPendentes();
        }
    } else {
        try {
            ProcessarResposta();
        } catch (...) {
            FinalizarResposta(true);
            throw;
        }
        FinalizarResposta(true);
        // The question comes up when the refused amount would have covered the rest and other
        // payments are already approved. With 60.00 of 100.00 approved and 40.00 refused, a no
        // cancels the coupon and undoes the 60.00.
        if (Valor >= saldoRestante && pendentes.Count() > 0) {
            if (Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmYesNo,
                                   "Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?") != mrYes) {
                try {
                    Owner().ComandarECF(TDAZaTEFDOperacaoECF::opeCancelaCupom);
                } catch (...) {
                }
                Owner().CancelarTransacoesPendentes();
            }
        }
    }
    return aprovada;
}

// A response with a receipt is printed; without one, the operator's text is shown, if there is
// any. The caller closes the exchange afterwards.
void TDAZaTEFDClass::ProcessarResposta() {
    ExigirRequisicaoIniciada();
    GravaLog(FName + " ProcessarResposta: " + FReq.Header());
    Owner().SetEstadoResp(TDAZaTEFDRespEstado::respProcessando);
    if (FResp->QtdLinhasComprovante > 0) {
        // The report's copy joins the pending list only while it is printed; the list keeps the
        // payments that were pending before it.
        TDAZaTEFDRespostasPendentes& pendentes = Owner().RespostasPendentes();
        auto copia = CriarResposta(FTipo);
        copia->Assign(*FResp);
        TDAZaTEFResp* adicionada = &pendentes.Add(std::move(copia));
        // Finds the copy by its address, not by a remembered index, because handlers that run
        // during printing have access to the list and may change it.
        auto retirar = [&] {
            for (int i = pendentes.Count() - 1; i >= 0; --i)
                if (&pendentes.Objects(i) == adicionada) {
                    pendentes.Delete(i);
                    break;
                }
        };
        try {
            ImprimirRelatorio();
            if (Owner().OnDepoisConfirmarTransacoes) Owner().OnDepoisConfirmarTransacoes(pendentes);
        } catch (...) {
            retirar();
            throw;
        }
        retirar();
    } else if (!FResp->TextoEspecialOperador.empty()) {
        Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK, FResp->TextoEspecialOperador);
    }
}

// Prints the receipt of a non-payment response and then settles the transaction: confirmed if
// printed, undone if not. The backup covers the time in between, so that a crash while printing is
// dealt with at the next start-up.
void TDAZaTEFDClass::ImprimirRelatorio() {
    if (FResp->QtdLinhasComprovante <= 0) return;
    GravaLog(FName + " ImprimirRelatorio: " + FReq.Header());
    std::string backup;
    if (fpSalvarArquivoBackup) backup = CopiarResposta();
    // Copied up front because the CNF or NCN in concluir starts a new request, which empties
    // FResp.
    const std::string rede = FResp->Rede, nsu = FResp->NSU, finalizacao = FResp->Finalizacao,
                      documento = FResp->DocumentoVinculado;
    const double valor = FResp->ValorTotal;
    const bool confirmar = FResp->Confirmar;

    Owner().BloquearMouseTeclado(true);
    bool impresso = false;
    // Runs once on every way out after the keyboard is locked. It confirms or undoes only where a
    // backup exists and the response asked for confirmation. Errors of that exchange are
    // swallowed, the backup is removed and the keyboard is released.
    auto concluir = [&] {
        if (!backup.empty() && ExisteArquivo(backup)) {
            if (confirmar) {
                try {
                    if (impresso)
                        CNF(rede, nsu, finalizacao, documento);
                    else
                        NCN(rede, nsu, finalizacao, valor, documento);
                } catch (...) {
                }
            }
            ::unlink(backup.c_str());
        }
        Owner().BloquearMouseTeclado(false);
    };
    try {
        const std::vector<std::string> via1 = FResp->ImagemComprovante1aVia, via2 = FResp->ImagemComprovante2aVia;
        const std::string textoOperador = FResp->TextoEspecialOperador, textoCliente = FResp->TextoEspecialCliente;
        for (int falhas = 1; !impresso; ++falhas) {
            bool msgOperador = false, msgCliente = false;
            try {
                // Printing needs the printer in state "L". An open report or linked document is
                // closed and an open sale, payment or non-fiscal coupon is cancelled; then the
                // state is read again, since a command that was accepted need not have freed the
                // printer.
                std::string estado = Owner().EstadoECF();
                if (estado != "L") {
                    if (estado == "C")
                        Owner().ComandarECF(TDAZaTEFDOperacaoECF::opeFechaVinculado);
                    else if (estado == "G" || estado == "R")
                        Owner().ComandarECF(TDAZaTEFDOperacaoECF::opeFechaGerencial);
                    else if (estado == "N" || estado == "P" || estado == "V")
                        Owner().ComandarECF(TDAZaTEFDOperacaoECF::opeCancelaCupom);
                    if (Owner().EstadoECF() != "L") throw EDAZaTEFDECF("ECF não está LIVRE");
                }
                const int64_t inicio = Owner().AgoraMs();
                // The flags record which messages are on screen, so that both the normal end and a
                // printer error remove just those.
                if (!textoOperador.empty()) {
                    Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmExibirMsgOperador, textoOperador);
                    msgOperador = true;
                }
                if (!textoCliente.empty()) {
                    Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmExibirMsgCliente, textoCliente);
                    msgCliente = true;
                }
                bool aberto = false;
                // Copies without lines are skipped, and the report is opened at the first copy
                // that has some, so an empty report is not printed. Before a further copy the
                // paper is advanced and the operator is asked to tear off the slip.
                for (int v = 1; v <= NumVias(); ++v) {
                    const std::vector<std::string>& linhas = v == 1 ? via1 : via2;
                    if (linhas.empty()) continue;
                    if (!aberto) {
                        Owner().ComandarECF(TDAZaTEFDOperacaoECF::opeAbreGerencial);
                        aberto = true;
                    } else {
                        Owner().ComandarECF(TDAZaTEFDOperacaoECF::opePulaLinhas);
                        Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmDestaqueVia,
                                           Format("Destaque a %dª Via", {v}));
                    }
                    Owner().ECFImprimeVia(TDAZaTEFDTipoRelatorio::trGerencial, v, linhas);
                }
                if (aberto) Owner().ComandarECF(TDAZaTEFDOperacaoECF::opeFechaGerencial);
                // Set before the messages are taken down. If that step fails, the receipt is
                // already on paper, and concluir must confirm the transaction instead of undoing
                // it.
                impresso = true;
                AguardarERemoverMensagens(inicio, 5, msgOperador, msgCliente);
            } catch (const EDAZaTEFDECF& e) {
                if (msgOperador) Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmRemoverMsgOperador, "");
                if (msgCliente) Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmRemoverMsgCliente, "");
                // The running number of failures goes to the owner, which decides on another try.
                // A no leaves impresso false, so the transaction is undone and the method ends in
                // an exception.
                if (!Owner().TentarImpressaoNovamente(falhas, e.what(), "Erro na impressão.\nDeseja tentar novamente ?"))
                    break;
            }
        }
    } catch (...) {
        concluir();
        throw;
    }
    concluir();
    if (!impresso) throw EDAZaTEFDECF("Impressão de Relatório Falhou");
}

// Confirms the approved payments of the current manager before a further card is used. Those
// already confirmed, of another manager or with another header are skipped.
void TDAZaTEFDClass::ConfirmarTransacoesAnteriores() {
    GravaLog("ConfirmarTransacoesAnteriores");
    TDAZaTEFDRespostasPendentes& pendentes = Owner().RespostasPendentes();
    for (int i = 0; i < pendentes.Count(); ++i) {
        auto* r = dynamic_cast<TDAZaTEFDResp*>(&pendentes.Objects(i));
        if (!r || r->CNFEnviado() || r->TipoGP != Owner().GPAtual() || !EhCabecalhoPagamento(r->Header)) continue;
        CNF(r->Rede, r->NSU, r->Finalizacao, r->DocumentoVinculado);
        // Marked and saved to the backup only after CNF has succeeded. After a restart the mark
        // decides how to undo the payment: a confirmed one needs a cancellation (CNC), an
        // unconfirmed one just an NCN. The response file goes last, when the backup is up to date.
        r->SetCNFEnviado(true);
        if (!r->ArqBackup().empty()) r->Conteudo.GravarArquivo(r->ArqBackup(), true);
        ApagarArquivoTEF(r->ArqRespPendente);
    }
}

// Settles the backups found at start-up when the coupon was completed. ResolverPendente decides on
// each: true confirms it, false undoes it. A backup is deleted only after its exchange has
// succeeded, so a failure leaves it for another attempt.
void TDAZaTEFDClass::ConfirmarBackupsPendentes() {
    TDAZaTEFDRespostasPendentes& pendentes = Owner().RespostasPendentes();
    pendentes.Clear();
    std::deque<std::string> lista;
    for (const std::string& b : ListarBackups()) lista.push_back(b);
    const size_t total = lista.size();
    std::string nsus;
    std::map<std::string, int> tentativas;
    TDAZaTEFDRespostasPendentes desfeitas;

    while (!lista.empty()) {
        const std::string arq = lista.front();
        if (!ExisteArquivo(arq)) {
            lista.pop_front();
            continue;
        }
        try {
            // The file is loaded into FResp because CNF, NCN and CNC without arguments take their
            // data from there. They also empty it, so everything after them uses copia.
            FResp->LeArquivo(arq);
            FResp->TipoGP = FTipo;
            auto copia = CriarResposta(FTipo);
            copia->Assign(*FResp);
            copia->SetArqBackup(arq);
            if (Owner().ResolverPendente(*copia, true)) {
                // Once per backup: a client that confirmed inside its own exchange is not asked again.
                if (!copia->CNFEnviado()) CNF();
                if (!Trim(copia->NSU).empty()) nsus += "NSU: " + copia->NSU + "\n";
                pendentes.Add(std::move(copia));
            } else {
                // A confirmed payment must be cancelled by a new transaction, and a refusal counts
                // as a failed attempt. Unconfirmed ones, and cheques in either case, are undone
                // with NCN.
                if (copia->CNFEnviado() && copia->Header != "CHQ") {
                    if (!CNC()) throw EDAZaTEFDErro("Cancelamento recusado pelo Gerenciador Padrão");
                } else {
                    NCN();
                }
                desfeitas.Add(std::move(copia));
            }
            ::unlink(arq.c_str());
            lista.pop_front();
        } catch (const std::exception& e) {
            GravaLog(FName + " ConfirmarBackupsPendentes: " + arq + " Erro: " + e.what());
            // The file stays at the front of the queue, so the next round tries it again at once.
            // When the attempts are used up it leaves the queue but not the disk.
            if (++tentativas[arq] >= TDAZaTEFD::kTentativasPendente) {
                Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK,
                                   "Não foi possível confirmar a transação TEF pendente.\n" + DescreverArquivoPendente(arq) +
                                       "\nEla será tratada na próxima inicialização.");
                lista.pop_front();
            }
        }
    }
    if (pendentes.Count() > 0 && Owner().OnDepoisConfirmarTransacoes) Owner().OnDepoisConfirmarTransacoes(pendentes);
    pendentes.Clear();
    if (desfeitas.Count() > 0 && Owner().OnDepoisCancelarTransacoes) Owner().OnDepoisCancelarTransacoes(desfeitas);
    if (total > 0)
        Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK, "Transação TEF efetuada.\nFavor reimprimir último Cupom.\n" +
                                                                 nsus + "\n(Para Cielo utilizar os 6 últimos dígitos.)");
}

// Checks the amount before a request is started, so a refusal leaves no exchange behind. It also
// has an effect callers depend on: SaldoAPagar is refreshed from the printer's totals, and
// ProcessarRespostaPagamento subtracts from that.
void TDAZaTEFDClass::ValidarValorPagamento(double Valor) {
    const double v = RoundHalfEven(Valor, 2);
    // Tested after rounding, so an amount such as 0.004 becomes 0.00 and is refused.
    if (v <= 0) throw EDAZaTEFDErro("Valor inválido");
    const std::string estado = Owner().EstadoECF();
    if (estado != "V" && estado != "P" && estado != "N")
        throw EDAZaTEFDErro("ECF deve estar em Estado de \"Venda\", \"Pagamento\" ou \"Não Fiscal\"");
    TDAZaTEFDRespostasPendentes& pendentes = Owner().RespostasPendentes();
    pendentes.SaldoAPagar = RoundHalfEven(Owner().InfoECFAsDouble(TDAZaTEFDInfoECF::ineSubTotal) -
                                              Owner().InfoECFAsDouble(TDAZaTEFDInfoECF::ineTotalAPagar, 0),
                                          2);
    const double saldo = pendentes.SaldoRestante();
    if (Owner().TrocoMaximo > 0) {
        // With change allowed, the payment may exceed the balance by the maximum plus one cent of
        // tolerance. For a balance of 50.00 and a maximum of 20.00, 70.01 passes and 70.02 is
        // refused. Without change allowed, the balance is the exact limit.
        if (RoundHalfEven(v - (saldo + Owner().TrocoMaximo), 2) > 0.01)
            throw EDAZaTEFDErro("Operação TEF permite Troco Máximo de R$ " + FormatFloat("0.00", Owner().TrocoMaximo));
    } else if (RoundHalfEven(v - saldo, 2) > 0) {
        throw EDAZaTEFDErro("Operação TEF deve ser limitada ao Saldo restante a Pagar");
    }
    const int maximo = Owner().NumeroMaximoCartoes();
    if (Owner().MultiplosCartoes() && maximo > 0) {
        const std::string limite = "Multiplos Cartões Limitado a " + IntToStr(maximo) + " operações.";
        if (pendentes.Count() >= maximo) throw EDAZaTEFDErro(limite);
        // The last card slot must close the sale. With a maximum of 3 and 2 payments pending, 3 -
        // 2 = 1 is below 2, so the amount must equal the balance; otherwise a remainder would be
        // left that no card could pay.
        if (EhArquivoTXT() && RoundHalfEven(v - saldo, 2) != 0 && maximo - pendentes.Count() < 2)
            throw EDAZaTEFDErro(limite + "\nEsta Operação TEF deve ser igual ao Saldo a Pagar");
    }
}

// Payments under these two headers are the ones that first confirm earlier transactions and that
// are later confirmed as earlier transactions themselves.
bool TDAZaTEFDClass::EhCabecalhoPagamento(const std::string& AHeader) const { return Contido(AHeader, "CRT|CHQ"); }

// Does nothing when already initialised. The old request files are deleted but the response file
// is not, because it may hold an approved payment that still has to be settled.
void TDAZaTEFDClass::Inicializar() {
    if (FInicializado) return;
    ApagarArquivoTEF(ArqTemp());
    ApagarArquivoTEF(ArqReq());
    ApagarArquivoTEF(ArqSTS());
    // Raised before the pending transactions are handled: settling them sends requests, and
    // IniciarRequisicao would refuse those on an uninitialised manager.
    FInicializado = true;
    GravaLog(FName + " Inicializado");

    const std::string resp = ArqResp();
    if (ExisteArquivo(resp)) {
        try {
            FResp->LeArquivo(resp);
            // A response with status FF or 101 in field 9 is deleted here, so the handling of
            // pending transactions does not try to undo it. An unreadable file is logged and left
            // in place.
            const std::string status = UpperCase(Trim(FResp->LeInformacao(9).AsString()));
            if (status == "FF" || status == "101") ApagarArquivoTEF(resp);
        } catch (const EDAZaTEFArquivo& e) {
            GravaLog(FName + " Inicializar: " + e.Message());
        }
        FResp->Clear();
    }
    VerificarTransacoesPendentesClass(Owner().ConfirmarAntesDosComprovantes);
    VerificaAtivo();
}

// Lowers the flag and nothing more. Further requests are refused until Inicializar runs again,
// while pending files remain on disk.
void TDAZaTEFDClass::DesInicializar() {
    FInicializado = false;
    GravaLog(FName + " DesInicializado");
}

// A failed start is only logged. The two-second pause gives the program time to come up, and the
// focus is then brought back to the application.
void TDAZaTEFDClass::AtivarGP() {
    const std::string exe = GPExeName();
    if (exe.empty()) throw EDAZaTEFDErro("Nome do executável do Gerenciador Padrão não definido");
    VerificaInicializado();
    try {
        ExecutarPrograma(exe);
    } catch (const EDAZaTEFDErro& e) {
        // A program that is not there is found out by the next is-alive exchange.
        GravaLog(FName + " AtivarGP: " + e.Message());
    }
    Dormir(2000);
    Owner().RestaurarFocoAplicacao();
}

// Only a manager that does not respond leads to an automatic start; an invalid status is passed
// on. The second ATV stands outside the try, so there is one start attempt and its failure reaches
// the caller.
void TDAZaTEFDClass::VerificaAtivo() {
    try {
        ATV();
    } catch (const EDAZaTEFDGPNaoResponde&) {
        if (!AutoAtivarGP) throw;
        Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK,
                           "O Gerenciador Padrão não está ativo e será ativado automaticamente!");
        AtivarGP();
        ATV();
    }
}

// Chooses between confirming and undoing by the state of the last coupon. Without the coupon check
// everything goes to the undoing path.
void TDAZaTEFDClass::VerificarTransacoesPendentesClass(bool aVerificarCupom) {
    if (!aVerificarCupom) {
        CancelarTransacoesPendentesClass();
        return;
    }
    std::string estado;
    try {
        estado = Owner().EstadoECF();
    } catch (...) {
        // A printer that cannot be asked counts as "O", which leads to undoing: without proof that
        // the coupon was finished, the payments are not confirmed.
        estado = "O";
    }
    Owner().SetGPAtual(FTipo);
    if (estado == "N" || estado == "O" || estado == "P" || estado == "V")
        CancelarTransacoesPendentesClass();
    else
        ConfirmarBackupsPendentes();
}

// Goes through the backups and the manager's response file and undoes each transaction, unless
// ResolverPendente says it is to be confirmed. Files are deleted after the exchange has succeeded,
// and those that keep failing stay for the next start-up.
void TDAZaTEFDClass::CancelarTransacoesPendentesClass() {
    GravaLog(FName + " CancelarTransacoesPendentesClass ");
    const std::vector<std::string> backups = ListarBackups();
    // The unconfirmed ones and the reports first (the last listed first), the confirmed payments last.
    std::deque<std::string> lista, confirmados;
    // Reverse order with push_back turns the unconfirmed ones round, while push_front restores the
    // listed order of the confirmed ones. With 001 to 004, where 002 and 004 are confirmed, the
    // queue becomes 003, 001, 002, 004. An unreadable file counts as unconfirmed.
    for (auto it = backups.rbegin(); it != backups.rend(); ++it) {
        bool confirmado = false;
        try {
            FResp->LeArquivo(*it);
            confirmado = FResp->Header != "CNC" && FResp->Header != "ADM" && FResp->CNFEnviado();
        } catch (const EDAZaTEFArquivo&) {
        }
        if (confirmado)
            confirmados.push_front(*it);
        else
            lista.push_back(*it);
    }
    lista.insert(lista.end(), confirmados.begin(), confirmados.end());
    // The response file goes last because it often repeats a backup. By then that backup has been
    // handled, and the comparison below recognises the repetition.
    if (ExisteArquivo(ArqResp())) lista.push_back(ArqResp());

    // `abandonadas`: given up after the attempts; their copies (the manager's response file) are
    // left for the next start-up as well.
    TDAZaTEFDRespostasPendentes desfeitas, confirmadas, abandonadas;
    std::map<std::string, int> tentativas;
    while (!lista.empty()) {
        const std::string arq = lista.front();
        if (!ExisteArquivo(arq)) {
            lista.pop_front();
            continue;
        }
        try {
            // Read again on each attempt, since a failed exchange has emptied FResp and the calls
            // without arguments need its data.
            LerArquivoDoGerenciador(arq, *FResp);
            FResp->TipoGP = FTipo;
            // Decides whether two files describe the same transaction. Text managers and V&SPague
            // compare network, NSU, finalisation and value; for the others the linked document is
            // enough.
            auto mesma = [&](const TDAZaTEFResp& d) {
                if (EhArquivoTXT() || FTipo == TDAZaTEFDTipo::gpVeSPague)
                    return d.Rede == FResp->Rede && d.NSU == FResp->NSU && d.Finalizacao == FResp->Finalizacao &&
                           RoundHalfEven(d.ValorTotal - FResp->ValorTotal, 2) == 0;
                return d.DocumentoVinculado == FResp->DocumentoVinculado;
            };
            bool duplicada = false, deAbandonada = false;
            for (int i = 0; i < desfeitas.Count() && !duplicada; ++i) duplicada = mesma(desfeitas.Objects(i));
            // A match with a transaction that was given up sets both flags. Its file is then kept,
            // so that the next start-up finds this copy as well.
            for (int i = 0; i < abandonadas.Count() && !duplicada; ++i) duplicada = deAbandonada = mesma(abandonadas.Objects(i));
            if (deAbandonada) {
                lista.pop_front();
                continue;
            }
            if (duplicada) {
                // For managers compared by document, one undo covers all transactions of that
                // document. The further ones need no exchange but are still listed for the event
                // that reports the undone transactions.
                if (!EhArquivoTXT() && FTipo != TDAZaTEFDTipo::gpVeSPague) {
                    auto c = CriarResposta(FTipo);
                    c->Assign(*FResp);
                    desfeitas.Add(std::move(c));
                }
                ::unlink(arq.c_str());
                lista.pop_front();
                continue;
            }
            auto copia = CriarResposta(FTipo);
            copia->Assign(*FResp);
            copia->SetArqBackup(arq);
            // The handler may look at the transaction before it is undone; an error in it must not
            // stop the undoing.
            if (Owner().OnAntesCancelarTransacao) {
                try {
                    Owner().OnAntesCancelarTransacao(*copia);
                } catch (...) {
                }
            }
            if (Owner().ResolverPendente(*copia, false)) {
                // The file may already be marked as confirmed; then no second CNF is sent and only
                // the file is removed.
                if (!copia->CNFEnviado()) CNF();
                ::unlink(arq.c_str());
                lista.pop_front();
                confirmadas.Add(std::move(copia));
                continue;
            }
            if (copia->CNFEnviado() && copia->Header != "CHQ") {
                if (!CNC()) {
                    if (Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmYesNo,
                                           "Não foi possível Cancelar a Transação TEF.\nDeseja tentar novamente ?") !=
                        mrYes) {
                        ::unlink(arq.c_str());
                        lista.pop_front();
                        continue;
                    }
                    // Tried again only a few times: then it is told and left for the next start.
                    if (++tentativas[arq] < TDAZaTEFD::kTentativasPendente) continue;
                    // The catch below counts once more, finds the limit reached, tells the
                    // operator and leaves the file on disk.
                    throw EDAZaTEFDErro("Cancelamento recusado pelo Gerenciador Padrão");
                }
            } else {
                NCN();
            }
            ::unlink(arq.c_str());
            lista.pop_front();
            desfeitas.Add(std::move(copia));
        } catch (const std::exception& e) {
            GravaLog(FName + " CancelarTransacoesPendentesClass: " + arq + " Erro: " + e.what());
            if (++tentativas[arq] >= TDAZaTEFD::kTentativasPendente) {
                // Left on disk for the next start-up; the operator knows which one it is.
                Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK,
                                   "Não foi possível desfazer a transação TEF pendente.\n" + DescreverArquivoPendente(arq) +
                                       "\nEla será tratada na próxima inicialização.");
                try {
                    // Read from disk because the failed exchange may have emptied FResp. The entry
                    // lets a later duplicate, such as the response file, be recognised and kept.
                    auto r = CriarResposta(FTipo);
                    r->LeArquivo(arq);
                    abandonadas.Add(std::move(r));
                } catch (const EDAZaTEFArquivo&) {
                }
                lista.pop_front();
            }
        }
    }
    if (confirmadas.Count() > 0 && Owner().OnDepoisConfirmarTransacoes) Owner().OnDepoisConfirmarTransacoes(confirmadas);
    // This event also fires with an empty list, unlike the one for confirmed transactions above.
    if (Owner().OnDepoisCancelarTransacoes) Owner().OnDepoisCancelarTransacoes(desfeitas);
    if (FTipo == TDAZaTEFDTipo::gpTefAuttar && desfeitas.Count() > 0)
        Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK, "Transação TEF não Efetuada Reter o Cupom Fiscal!");
}

// --- the operations ---

void TDAZaTEFDClass::ATV() {
    // The exchange ends with the status file; ATV has no response to read.
    IniciarRequisicao("ATV");
    FinalizarRequisicao();
}

namespace {

// Reads the response of an exchange that ends as the administrative function does.
template <class F>
bool TerminarComoADM(TDAZaTEFDClass& g, F processar) {
    g.LerRespostaRequisicao();
    // Read before processar runs, because printing a receipt may send a CNF or NCN that empties
    // FResp.
    const bool aprovada = g.Resp().TransacaoAprovada();
    try {
        processar();
    } catch (...) {
        g.FinalizarResposta(true);
        throw;
    }
    g.FinalizarResposta(true);
    return aprovada;
}

}  // namespace

bool TDAZaTEFDClass::ADM() {
    IniciarRequisicao("ADM");
    // Fields specific to the manager go in after the common ones and before FinalizarRequisicao
    // closes the request with its trailer.
    GravarCamposGerenciador();
    FinalizarRequisicao();
    return TerminarComoADM(*this, [this] { ProcessarResposta(); });
}

bool TDAZaTEFDClass::CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado,
                         int Moeda) {
    // Comes before IniciarRequisicao, so a refused amount neither confirms earlier payments nor
    // writes a file.
    ValidarValorPagamento(Valor);
    IniciarRequisicao("CRT");
    FReq.SetDocumentoVinculado(DocumentoVinculado);
    FReq.SetValorTotal(Valor);
    FReq.SetMoeda(Moeda);
    GravarCamposGerenciador();
    FinalizarRequisicao();
    return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
}

bool TDAZaTEFDClass::CDP(const std::string& EntidadeCliente, std::string& Resposta) {
    IniciarRequisicao("CDP");
    FReq.GravaInformacao(6, 0, EntidadeCliente);
    GravarCamposGerenciador();
    FinalizarRequisicao();
    // The answer is copied out before TerminarComoADM clears FResp. If the exchange fails earlier,
    // Resposta keeps the value it came with.
    return TerminarComoADM(*this, [&] { Resposta = FResp->DocumentoPessoa; });
}

bool TDAZaTEFDClass::CHQ(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado,
                         const std::string& CMC7, char TipoPessoa, const std::string& DocumentoPessoa,
                         TDateTime DataCheque, const std::string& Banco, const std::string& Agencia,
                         const std::string& AgenciaDC, const std::string& Conta, const std::string& ContaDC,
                         const std::string& Cheque, const std::string& ChequeDC, const std::string& /*Compensacao*/) {
    ValidarValorPagamento(Valor);
    IniciarRequisicao("CHQ");
    FReq.SetDocumentoVinculado(DocumentoVinculado);
    FReq.SetValorTotal(Valor);
    FReq.SetCMC7(CMC7);
    // A space means that no person type was given, and the field is then left out.
    if (TipoPessoa != ' ') FReq.SetTipoPessoa(TipoPessoa);
    FReq.SetDocumentoPessoa(DocumentoPessoa);
    FReq.SetDataCheque(DataCheque);
    FReq.SetBanco(Banco);
    FReq.SetAgencia(Agencia);
    FReq.SetAgenciaDC(AgenciaDC);
    FReq.SetConta(Conta);
    FReq.SetContaDC(ContaDC);
    FReq.SetCheque(Cheque);
    FReq.SetChequeDC(ChequeDC);
    FReq.SetMoeda(0);
    GravarCamposGerenciador();
    FinalizarRequisicao();
    // The response is read here and again in ProcessarRespostaPagamento. That works because the
    // file stays on disk: nothing in between calls FinalizarResposta, so the second wait finds it
    // on its first check.
    LerRespostaRequisicao();
    // A cheque accepted without a receipt has nothing to print, so the operator's text is shown
    // here; the approved path of ProcessarRespostaPagamento does not show it.
    if (FResp->QtdLinhasComprovante <= 0 && Trim(FResp->StatusTransacao) == "0") ProcessarResposta();
    return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
}

void TDAZaTEFDClass::NCN() {
    // Undoes the transaction that is in FResp. The values are copied because the request about to
    // start clears their source.
    const std::string rede = FResp->Rede, nsu = FResp->NSU, finalizacao = FResp->Finalizacao,
                      documento = FResp->DocumentoVinculado;
    NCN(rede, nsu, finalizacao, FResp->ValorTotal, documento);
}

void TDAZaTEFDClass::NCN(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao, double Valor,
                         const std::string& DocumentoVinculado) {
    // The arguments may be references to fields of FResp, which IniciarRequisicao empties, so they
    // are copied before it is called.
    const std::string rede = Rede, nsu = NSU, finalizacao = Finalizacao, documento = DocumentoVinculado;
    IniciarRequisicao("NCN");
    FReq.SetDocumentoVinculado(documento);
    FReq.SetRede(rede);
    FReq.SetNSU(nsu);
    FReq.SetFinalizacao(finalizacao);
    FinalizarRequisicao();
    // For this manager no message is shown per transaction; CancelarTransacoesPendentesClass shows
    // a single one at the end.
    if (FTipo == TDAZaTEFDTipo::gpTefAuttar) return;
    std::string detalhe;
    if (!rede.empty()) detalhe += "Rede: " + rede + "\n";
    if (!nsu.empty()) detalhe += "NSU: " + nsu + "\n";
    if (Valor != 0) detalhe += "Valor: " + FormatFloat("0.00", Valor);
    Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK,
                       "Última Transação TEF foi cancelada" + (detalhe.empty() ? std::string() : "\n\n" + detalhe));
}

void TDAZaTEFDClass::CNF() {
    const std::string rede = FResp->Rede, nsu = FResp->NSU, finalizacao = FResp->Finalizacao,
                      documento = FResp->DocumentoVinculado;
    CNF(rede, nsu, finalizacao, documento);
}

void TDAZaTEFDClass::CNF(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
                         const std::string& DocumentoVinculado) {
    // Copied for the same reason as in NCN. The confirmation is complete with the status file; no
    // response is read and no message appears.
    const std::string rede = Rede, nsu = NSU, finalizacao = Finalizacao, documento = DocumentoVinculado;
    IniciarRequisicao("CNF");
    FReq.SetDocumentoVinculado(documento);
    FReq.SetRede(rede);
    FReq.SetNSU(nsu);
    FReq.SetFinalizacao(finalizacao);
    FinalizarRequisicao();
}

bool TDAZaTEFDClass::CNC() {
    // The whole response is kept, because the cancellation repeats many of its fields and
    // IniciarRequisicao empties FResp.
    auto copia = CriarResposta(FTipo);
    copia->Assign(*FResp);
    IniciarRequisicao("CNC");
    FReq.SetDocumentoVinculado(copia->DocumentoVinculado);
    FReq.SetValorTotal(copia->ValorTotal);
    FReq.SetCMC7(copia->CMC7);
    if (copia->TipoPessoa != ' ') FReq.SetTipoPessoa(copia->TipoPessoa);
    FReq.SetDocumentoPessoa(copia->DocumentoPessoa);
    FReq.SetDataCheque(copia->DataCheque);
    FReq.SetRede(copia->Rede);
    FReq.SetNSU(copia->NSU);
    FReq.SetDataHoraTransacaoComprovante(copia->DataHoraTransacaoComprovante);
    FReq.SetCodigoAutorizacaoTransacao(copia->CodigoAutorizacaoTransacao);
    FReq.SetBanco(copia->Banco);
    FReq.SetAgencia(copia->Agencia);
    FReq.SetAgenciaDC(copia->AgenciaDC);
    FReq.SetConta(copia->Conta);
    FReq.SetContaDC(copia->ContaDC);
    FReq.SetCheque(copia->Cheque);
    FReq.SetChequeDC(copia->ChequeDC);
    FReq.SetMoeda(copia->Moeda);
    GravarCamposGerenciador();
    FinalizarRequisicao();
    return TerminarComoADM(*this, [this] { ProcessarResposta(); });
}

bool TDAZaTEFDClass::CNC(const std::string& Rede, const std::string& NSU, TDateTime DataHoraTransacao, double Valor,
                         const std::string& CodigoAutorizacaoTransacao) {
    // Only the text arguments need copies, as they may refer to FResp; date and value are passed
    // by value.
    const std::string rede = Rede, nsu = NSU, autorizacao = CodigoAutorizacaoTransacao;
    IniciarRequisicao("CNC");
    FReq.SetValorTotal(Valor);
    FReq.SetRede(rede);
    FReq.SetNSU(nsu);
    FReq.SetDataHoraTransacaoComprovante(DataHoraTransacao);
    if (!autorizacao.empty()) FReq.SetCodigoAutorizacaoTransacao(autorizacao);
    GravarCamposGerenciador();
    FinalizarRequisicao();
    return TerminarComoADM(*this, [this] { ProcessarResposta(); });
}

// Ends as the administrative function does: the amount is not checked against the coupon balance,
// and the transaction does not remain in the pending list as a payment would.
bool TDAZaTEFDClass::PRE(double Valor, const std::string& DocumentoVinculado, int Moeda) {
    IniciarRequisicao("PRE");
    FReq.SetDocumentoVinculado(DocumentoVinculado);
    FReq.SetValorTotal(Valor);
    FReq.SetMoeda(Moeda);
    GravarCamposGerenciador();
    FinalizarRequisicao();
    return TerminarComoADM(*this, [this] { ProcessarResposta(); });
}

void TDAZaTEFDClass::ExibirMensagemPinPad(const std::string& /*MsgPinPad*/) {
    throw EDAZaTEFDErro("ExibirMensagemPinPad não disponível para: " + ClassName());
}

}  // namespace vantre
