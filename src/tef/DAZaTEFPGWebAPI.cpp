/*
 * Drives the PGWebLib.so card-payment library through function pointers looked up at run time, and
 * turns its result codes into exceptions and log lines. Inicializar prepares the folder and
 * environment variables, loads the library and checks its version; DesInicializar undoes this. A
 * transaction runs through IniciarTransacao, which opens it and sends its parameters, then
 * ExecutarTransacao, which loops on the library until it ends and collects the results in
 * FDadosDaTransacao. FEmTransacao allows one transaction at a time, and closing one also plans the
 * library's idle call. That call comes from a timer thread, which hands its tick to a hook meant
 * for the main thread instead of touching the library itself.
 */
#include "tef/DAZaTEFPGWebAPI.h"

#include "base/Clock.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/TextUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace vantre {

using namespace pgweb;

namespace {

const char* const kNomeBiblioteca = "PGWebLib.so";
const char* const kVersaoMinima = "0004.0000.0082.0003";
// The size told to the library. The buffers are created one byte larger, so a value that fills the
// whole size still has a zero after it.
constexpr uint32_t kTamanhoBuffer = 10240;

// True for regular files only: an empty name, a missing path or a directory gives false. stat
// follows symbolic links, so a link to a file counts as a file.
bool ExisteArquivo(const std::string& nome) {
    struct stat st {};
    return !nome.empty() && ::stat(nome.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Besides the log, this text is the value written to the PGWebLibPermiteAtualiza environment
// variable, so its spelling is part of what the library reads.
std::string SimNao(bool v) { return v ? "True" : "False"; }

// Control characters by name, as the log shows them.
std::string TraduzirControles(const std::string& s) {
    // Indexed by the byte value itself, so the 32 names must stay in code order.
    static const char* nomes[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    std::string r;
    r.reserve(s.size());
    for (unsigned char c : s) {
        if (c < 32)
            r += std::string("[") + nomes[c] + "]";
        else if (c == 127)
            r += "[DEL]";
        else
            r += char(c);
    }
    return r;
}

// Plain ASCII reads the same in the library's code page and in the program's text, so both
// conversions below use this test to skip the recoding.
bool SoAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 128) return false;
    return true;
}

// The library's 8-bit text of a buffer that may lack its terminator, as the program's text.
std::string TextoDoBuffer(const char* buf, size_t tamanho) {
    std::string s(buf, strnlen(buf, tamanho));
    return SoAscii(s) ? s : DecodeText(s);
}

// The program's text in the library's code page.
std::string ParaBiblioteca(const std::string& s) { return SoAscii(s) ? s : ToCodePage(s, "CP1252"); }

// Every byte outside 32..127 as "\x" and two upper-case hexadecimal digits.
void Escapar(const char* valor, std::string& saida) {
    static const char hex[] = "0123456789ABCDEF";
    for (const char* p = valor; *p; ++p) {
        // The unsigned copy matters: where char is signed, a byte such as 0xE7 would be negative,
        // pass the test for c < 32 and give a wrong table index. As unsigned it is 231, so 231 >>
        // 4 = 14 gives "E" and 231 & 15 = 7 gives "7", written as "\xE7".
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 32 || c > 127) {
            saida += "\\x";
            saida += hex[c >> 4];
            saida += hex[c & 15];
        } else {
            saida += char(c);
        }
    }
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part, so
// the result has at least one element.
std::vector<std::string> SepararPor(const std::string& s, char sep) {
    std::vector<std::string> r;
    size_t inicio = 0;
    for (;;) {
        const size_t fim = s.find(sep, inicio);
        r.push_back(s.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    return r;
}

// -1, 0 or 1 as versão `a` is lower, equal or higher than `b`, part by part.
int CompararVersoes(const std::string& a, const std::string& b) {
    // Missing or non-numeric parts count as 0. "4.0.82" against "0004.0000.0082.0003" is equal for
    // three parts, then 0 against 3 gives -1. An empty version therefore ranks below any version
    // with a part above zero.
    const auto pa = SepararPor(Trim(a), '.'), pb = SepararPor(Trim(b), '.');
    const size_t n = std::max(pa.size(), pb.size());
    for (size_t i = 0; i < n; ++i) {
        const int64_t va = i < pa.size() ? StrToInt64Def(Trim(pa[i]), 0) : 0;
        const int64_t vb = i < pb.size() ? StrToInt64Def(Trim(pb[i]), 0) : 0;
        if (va != vb) return va < vb ? -1 : 1;
    }
    return 0;
}

// Guards the hook below, which is shared by every wrapper in the process and read from their timer
// threads.
std::mutex gMutexHook;
TDAZaTEFPGWebAPI::TExecutarNaThreadPrincipal gExecutarNaThreadPrincipal;

}  // namespace

std::string NomeTerminalMensagem(TDAZaTEFPGWebAPITerminalMensagem v) {
    // Indexed by the enumeration's number without a range check, so the order here must follow the
    // enumeration and a new value needs its name added.
    static const char* n[] = {"tmTodas", "tmOperador", "tmCliente"};
    return n[int(v)];
}

std::string NomeOperacaoPinPad(TDAZaTEFPGWebAPIOperacaoPinPad v) {
    // The same rule as above: one name per enumeration value, in the enumeration's order.
    static const char* n[] = {"ppGetCard",    "ppGetPIN",         "ppGetData",   "ppGoOnChip",    "ppFinishChip",
                              "ppConfirmData", "ppGenericCMD",    "ppDataConfirmation", "ppDisplay", "ppGetUserData",
                              "ppWaitEvent",  "ppRemoveCard",     "ppGetPINBlock", "ppTestKey",   "ppLerQRCode"};
    return n[int(v)];
}

// --- the idle timer ---

TDAZaTEFPGWebAPITemporizador::TDAZaTEFPGWebAPITemporizador(std::function<void()> entregar)
    : FEntregar(std::move(entregar)) {}

// The flag is set under the mutex so that the thread can't miss it between testing its condition
// and going to sleep. The join happens after the lock is released because the thread needs the
// mutex to leave its wait. A delivery in progress is waited for, so the timer must not be
// destroyed from its own thread.
TDAZaTEFPGWebAPITemporizador::~TDAZaTEFPGWebAPITemporizador() {
    {
        std::lock_guard<std::mutex> l(FMutex);
        FTerminar = true;
        ++FGeracao;
    }
    FSinal.notify_all();
    if (FThread.joinable()) FThread.join();
}

// Each change of state raises FGeracao, which makes a running wait start over. Enabling an already
// enabled timer therefore restarts its full interval.
void TDAZaTEFPGWebAPITemporizador::SetEnabled(bool v) {
    {
        std::lock_guard<std::mutex> l(FMutex);
        FEnabled = v;
        ++FGeracao;
        // The thread starts with the first enabling: a wrapper that never schedules costs none.
        if (v && !FThread.joinable()) FThread = std::thread([this] { Executar(); });
    }
    FSinal.notify_all();
}

bool TDAZaTEFPGWebAPITemporizador::Enabled() const {
    std::lock_guard<std::mutex> l(FMutex);
    return FEnabled;
}

void TDAZaTEFPGWebAPITemporizador::SetInterval(int ms) {
    {
        std::lock_guard<std::mutex> l(FMutex);
        // At least 1 ms, since a zero or negative interval would make the loop in Executar deliver
        // without a pause.
        FInterval = ms < 1 ? 1 : ms;
        ++FGeracao;
    }
    FSinal.notify_all();
}

int TDAZaTEFPGWebAPITemporizador::Interval() const {
    std::lock_guard<std::mutex> l(FMutex);
    return FInterval;
}

// The thread's loop: it sleeps while disabled, otherwise waits one interval and delivers. While
// the timer stays enabled it delivers again after each interval; a single shot needs the receiver
// to disable it, as ProcessarOcioso does.
void TDAZaTEFPGWebAPITemporizador::Executar() {
    std::unique_lock<std::mutex> l(FMutex);
    while (!FTerminar) {
        if (!FEnabled) {
            FSinal.wait(l, [this] { return FTerminar || FEnabled; });
            continue;
        }
        // The generation is noted under the lock. If SetEnabled, SetInterval or the destructor
        // changes it during the wait, wait_for returns true and the loop re-reads the settings;
        // only an undisturbed time-out reaches the delivery.
        const uint64_t geracao = FGeracao;
        if (FSinal.wait_for(l, std::chrono::milliseconds(FInterval),
                            [&] { return FTerminar || FGeracao != geracao; }))
            continue;
        // Delivered without the lock, because the receiver may call SetEnabled or Enabled, which
        // take this same non-recursive mutex.
        l.unlock();
        FEntregar();
        l.lock();
    }
}

// --- the wrapper ---


void TDAZaTEFPGWebAPI::SetExecutarNaThreadPrincipal(TExecutarNaThreadPrincipal hook) {
    // Replaces the hook for all wrappers at once. An empty function takes it away, and later ticks
    // are then dropped.
    std::lock_guard<std::mutex> l(gMutexHook);
    gExecutarNaThreadPrincipal = std::move(hook);
}

TDAZaTEFPGWebAPI::TDAZaTEFPGWebAPI() : F(std::make_unique<Funcoes>()) {
    Dormir = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    FVivo = std::make_shared<TDAZaTEFPGWebAPI*>(this);
    // The timer holds only a weak reference, so a tick still queued when the wrapper is destroyed
    // finds nothing and does nothing. This relies on the hook running its argument on the thread
    // that destroys the wrapper; on another thread the wrapper could go away between the lock()
    // and the call.
    std::weak_ptr<TDAZaTEFPGWebAPI*> vivo = FVivo;
    FTemporizadorOcioso = std::make_unique<TDAZaTEFPGWebAPITemporizador>([vivo] {
        TExecutarNaThreadPrincipal hook;
        {
            // The hook is copied under the mutex and called after its release, so a slow hook
            // doesn't hold up SetExecutarNaThreadPrincipal or the timers of other wrappers.
            std::lock_guard<std::mutex> l(gMutexHook);
            hook = gExecutarNaThreadPrincipal;
        }
        // Without the hook the tick is dropped: the next transaction's end catches up (the time
        // asked for has come by then, so the idle call runs at once).
        if (hook)
            hook([vivo] {
                if (auto p = vivo.lock()) (*p)->TickTemporizador();
            });
    });
}

// Exceptions from DesInicializar, for instance from a log handler, are swallowed because one
// leaving a destructor would end the program. The functions are unloaded once more because
// LoadDLLFunctions can have run without an initialization, in which case DesInicializar returns at
// once. The timer goes after DesInicializar, which still uses it.
TDAZaTEFPGWebAPI::~TDAZaTEFPGWebAPI() {
    try {
        DesInicializar();
    } catch (...) {
    }
    DescarregarFuncoesLib();
    FTemporizadorOcioso.reset();
    FVivo.reset();
}

void TDAZaTEFPGWebAPI::TickTemporizador() {
    // A tick may wait in the main thread's queue while DesInicializar or a new schedule turns the
    // timer off, so the state is looked at again on arrival.
    if (FTemporizadorOcioso->Enabled()) ProcessarOcioso();
}

// --- log and refusals ---

void TDAZaTEFPGWebAPI::GravarLog(const std::string& AString, bool Traduz) {
    // Without a handler nothing is logged. Traduz is for texts that come from the library or go to
    // the PIN-pad and may hold control characters; the handler's answer in `tratado` has no effect
    // here.
    if (!OnGravarLog) return;
    bool tratado = false;
    OnGravarLog(Traduz ? TraduzirControles(AString) : AString, tratado);
}

void TDAZaTEFPGWebAPI::GerarErro(const std::string& msg) {
    // A blank message returns without throwing. Callers that must not continue use Recusar; those
    // that call GerarErro with the library's own message need code after it that copes with a
    // return.
    if (Trim(msg).empty()) return;
    GravarLog("EDAZaTEFPayGoWeb: " + msg);
    throw EDAZaTEFPayGoWeb(msg);
}

// Never returns. The switches over result codes depend on this: their Recusar cases have no break
// and would otherwise fall into the next case.
void TDAZaTEFPGWebAPI::Recusar(const std::string& msg) {
    GerarErro(msg);
    throw EDAZaTEFPayGoWeb(msg);  // a blank text: still a refusal
}

void TDAZaTEFPGWebAPI::ExigirCarregada(const void* f) {
    // Takes the pointer of the function about to be called, so it catches both an unloaded library
    // and an optional function that this library doesn't export.
    if (!f) Recusar("Biblioteca PGWebLib não foi inicializada");
}

std::string TDAZaTEFPGWebAPI::ValorParaLog(uint16_t iINFO, const std::string& valor) {
    if (valor.empty()) return valor;
    switch (iINFO) {
        case PWINFO_CARDFULLPAN: {
            // Up to 10 digits are hidden completely, since the first six and last four would show
            // them all. For longer numbers "1234567890123456" becomes "123456****3456".
            const std::string d = SomenteNumeros(valor);
            if (d.size() <= 10) return "****";
            return d.substr(0, 6) + "****" + d.substr(d.size() - 4);
        }
        case PWINFO_CARDEXPDATE:
        case PWINFO_CHOLDERNAME:
        case PWINFO_PPPPWD:
        case PWINFO_AUTHMNGTUSER:
        case PWINFO_AUTHTECHUSER: return "****";
        // Values of the other ids go to the log unchanged, so a new id that carries personal or
        // secret data needs its own case above.
        default: return valor;
    }
}

// --- settings ---

void TDAZaTEFPGWebAPI::SetPathLib(const std::string& v) {
    if (v == FPathLib) return;
    GravarLog("TDAZaTEFPGWebAPI.SetPathLib( " + v + " )");
    // The path only counts when the library is loaded, so a change after initialization is refused
    // instead of being silently ignored.
    if (FInicializada) Recusar("Biblioteca PGWebLib já foi inicializada");
    // Whatever follows the last separator is taken as a file name and dropped:
    // "/opt/tef/PGWebLib.so" and "/opt/tef/" both give "/opt/tef/", but "/opt/tef" gives "/opt/".
    // A folder must therefore end in a separator. A name without one clears the path, and
    // LibFullName turns to the environment.
    const size_t barra = v.find_last_of("/\\");
    FPathLib = barra == std::string::npos ? std::string() : v.substr(0, barra) + "/";
}

void TDAZaTEFPGWebAPI::SetDiretorioTrabalho(const std::string& v) {
    if (v == FDiretorioTrabalho) return;
    GravarLog("TDAZaTEFPGWebAPI.SetDiretorioTrabalho( " + v + " )");
    if (FInicializada) Recusar("Biblioteca PGWebLib já foi inicializada");
    FDiretorioTrabalho = v;
}

// Switches between the normal and the DEBUG folder by rewriting the environment variable that
// LibFullName reads: ".../PGWebLib/x.so" becomes ".../PGWebLib/DEBUG/x.so" and back. A library
// already loaded stays as it is, and a path set through SetPathLib takes precedence over the
// variable.
void TDAZaTEFPGWebAPI::SetIsDebug(bool v) {
    if (v == FIsDebug) return;
    std::string caminho = GetPathPGWebLib();
    if (!ExisteArquivo(caminho)) return;  // no library of the environment: nothing changes
    const bool temDebug = UpperCase(caminho).find("DEBUG") != std::string::npos;
    if (v && !temDebug)
        caminho = StringReplaceAll(caminho, "PGWebLib/", "PGWebLib/DEBUG/");
    else if (!v && temDebug)
        caminho = StringReplaceAll(caminho, "PGWebLib/DEBUG/", "PGWebLib/");
    // Checked before the variable is written, so a missing target file leaves both the variable
    // and FIsDebug as they were.
    if (!ExisteArquivo(caminho)) throw EDAZaTEFPayGoWeb("Biblioteca não encontrada: " + caminho);
    if (!SetPathPGWebLib(caminho))
        throw EDAZaTEFPayGoWeb(Format("Erro Definindo a valor: %s para variável %s ", {caminho, GetVarPathPGWebLib()}));
    FIsDebug = v;
}

// Doesn't set FInicializada itself: Inicializar and DesInicializar do so at the right point of
// their own sequence.
void TDAZaTEFPGWebAPI::SetInicializada(bool v) {
    if (v == FInicializada) return;
    GravarLog("TDAZaTEFPGWebAPI.SetInicializada( " + SimNao(v) + " )");
    if (v)
        Inicializar();
    else
        DesInicializar();
}

namespace {
// Trims first and then cuts, so leading blanks don't use up the limit, which counts bytes.
std::string Cortar(const std::string& v, size_t n) {
    std::string t = Trim(v);
    if (t.size() > n) t.resize(n);
    return t;
}
}  // namespace

void TDAZaTEFPGWebAPI::SetSoftwareHouse(const std::string& v) { FSoftwareHouse = Cortar(v, 50); }
void TDAZaTEFPGWebAPI::SetNomeAplicacao(const std::string& v) { FNomeAplicacao = Cortar(v, 128); }
void TDAZaTEFPGWebAPI::SetVersaoAplicacao(const std::string& v) { FVersaoAplicacao = Cortar(v, 128); }
void TDAZaTEFPGWebAPI::SetNomeEstabelecimento(const std::string& v) { FNomeEstabelecimento = Cortar(v, 100); }
void TDAZaTEFPGWebAPI::SetEnderecoIP(const std::string& v) { FEnderecoIP = Trim(v); }
void TDAZaTEFPGWebAPI::SetPortaTCP(const std::string& v) { FPortaTCP = Trim(v); }

void TDAZaTEFPGWebAPI::SetCNPJEstabelecimento(const std::string& v) {
    const std::string d = SomenteNumeros(v);
    if (d == FCNPJEstabelecimento) return;
    // An empty value is accepted and clears the number. An invalid one throws here, before the
    // assignment, so the previous number stays in force.
    if (!d.empty() && !ValidaCNPJ(d)) GerarErro("SetCNPJEstabelecimento: CNPJ " + d + " inválido");
    FCNPJEstabelecimento = d;
}

void TDAZaTEFPGWebAPI::SetPontoCaptura(const std::string& v) {
    std::string d = SomenteNumeros(v);
    // Only the first 11 digits are kept; what follows them is dropped without an error.
    if (d.size() > 11) d.resize(11);
    FPontoCaptura = d;
}

int TDAZaTEFPGWebAPI::CalcularCapacidadesDaAutomacao() const {
    // Each option adds its own power of two, so the sum works as a set of flags that can't
    // collide. With only SuportaDesconto and UtilizaSaldoTotalVoucher on and no QR code support
    // the result is 4 + 2 + 32 = 38. AdicionarDadosObrigatorios sends it with every transaction,
    // so changed options count from the next one.
    int n = 4;
    if (SuportaSaque) n += 1;
    if (SuportaDesconto) n += 2;
    if (SuportaViasDiferenciadas) n += 8;
    if (ImprimeViaClienteReduzida) n += 16;
    if (UtilizaSaldoTotalVoucher) n += 32;
    if (RemocaoCartaoPinPad) n += 64;
    if (ExibeMensagemCheckout) n += 128;
    if (ExibicaoQRCode != TDAZaTEFPGWebAPIExibicaoQRCode::qreNaoSuportado) n += 256;
    return n;
}

// --- the environment ---

bool TDAZaTEFPGWebAPI::DefinirVariavelAmbiente(const std::string& nome, const std::string& valor) {
    // The last argument makes setenv replace an existing value. It changes the environment of the
    // whole process, so wrappers in the same process share these variables.
    return ::setenv(nome.c_str(), valor.c_str(), 1) == 0;
}

std::string TDAZaTEFPGWebAPI::GetPathPGWebLib() {
    const char* v = std::getenv(GetVarPathPGWebLib().c_str());
    return v ? Trim(v) : std::string();
}

bool TDAZaTEFPGWebAPI::SetPathPGWebLib(const std::string& APathLib) {
    return DefinirVariavelAmbiente(GetVarPathPGWebLib(), APathLib);
}

bool TDAZaTEFPGWebAPI::GetPGWebLibAtualiza() {
    const char* v = std::getenv("PGWebLibAtualiza");
    return v && LowerCase(Trim(v)) == "true";
}

bool TDAZaTEFPGWebAPI::SetPGWebLibPermiteAtualiza(bool PermiteAtualizacao) {
    return DefinirVariavelAmbiente("PGWebLibPermiteAtualiza", SimNao(PermiteAtualizacao));
}

// --- loading ---

std::string TDAZaTEFPGWebAPI::LibFullName() {
    // Order of choice: the application's folder, the file named by the environment variable, then
    // the bare library name. The first is taken without checking that the file exists, so a wrong
    // folder shows up only when the functions are looked up.
    if (!FPathLib.empty()) {
        GravarLog("LibFullName: Usando \"PathLib\" informado pela aplicação: " + FPathLib);
        return FPathLib + kNomeBiblioteca;
    }
    const std::string doAmbiente = GetPathPGWebLib();
    if (ExisteArquivo(doAmbiente)) {
        GravarLog("LibFullName: Usando Path da Váriável de Ambiente \"" + GetVarPathPGWebLib() + "\": " + doAmbiente);
        return doAmbiente;
    }
    return kNomeBiblioteca;
}

void TDAZaTEFPGWebAPI::LoadDLLFunctions() {
    if (FCarregada) return;
    const std::string arquivo = LibFullName();
    GravarLog("TDAZaTEFPGWebAPI.LoadDLLFunctions - " + arquivo);
    // Looks up one function. A missing required one unloads everything before refusing, so F is
    // not left half filled, and FCarregada stays false so that the next call tries again. A
    // missing optional one is logged and stays null.
    auto buscar = [&](const char* nome, bool requerida) -> void* {
        GravarLog(std::string("   ") + nome);
        void* f = FBiblioteca.Procurar(arquivo, nome);
        if (!f) {
            if (requerida) {
                DescarregarFuncoesLib();
                Recusar(Format("Erro ao carregar a função: %s de: %s", {nome, arquivo}));
            }
            GravarLog(Format("     Função não requerida: %s não encontrada em: %s", {nome, arquivo}));
        }
        return f;
    };
    auto ligar = [&](auto& destino, const char* nome, bool requerida) {
        // `destino` is a reference to one of the pointers in Funcoes; the reference is stripped to
        // get the pointer type for the cast. The compiler can't check the looked-up function
        // against that type, so name and field must match in the list below.
        destino = reinterpret_cast<std::remove_reference_t<decltype(destino)>>(buscar(nome, requerida));
    };
    Funcoes& f = *F;
    ligar(f.Init, "PW_iInit", true);
    ligar(f.GetResult, "PW_iGetResult", true);
    ligar(f.NewTransac, "PW_iNewTransac", true);
    ligar(f.AddParam, "PW_iAddParam", true);
    ligar(f.ExecTransac, "PW_iExecTransac", true);
    ligar(f.Confirmation, "PW_iConfirmation", true);
    ligar(f.IdleProc, "PW_iIdleProc", true);
    ligar(f.GetOperations, "PW_iGetOperations", true);
    ligar(f.PPEventLoop, "PW_iPPEventLoop", true);
    ligar(f.PPAbort, "PW_iPPAbort", true);
    ligar(f.PPGetCard, "PW_iPPGetCard", true);
    ligar(f.PPGetPIN, "PW_iPPGetPIN", true);
    ligar(f.PPGetData, "PW_iPPGetData", true);
    ligar(f.PPGoOnChip, "PW_iPPGoOnChip", true);
    ligar(f.PPFinishChip, "PW_iPPFinishChip", true);
    ligar(f.PPConfirmData, "PW_iPPConfirmData", true);
    ligar(f.PPGenericCMD, "PW_iPPGenericCMD", true);
    ligar(f.PPDisplay, "PW_iPPDisplay", true);
    ligar(f.PPGetUserData, "PW_iPPGetUserData", true);
    ligar(f.PPWaitEvent, "PW_iPPWaitEvent", true);
    ligar(f.PPRemoveCard, "PW_iPPRemoveCard", true);
    ligar(f.TransactionInquiry, "PW_iTransactionInquiry", true);
    // From here on the functions are optional and may be null after a successful load. Code that
    // uses them must test first, as DesInicializar does for End, or go through ExigirCarregada.
    ligar(f.PPGetPINBlock, "PW_iPPGetPINBlock", false);
    ligar(f.PPCommTest, "PW_iPPCommTest", false);
    ligar(f.PPDataConfirmation, "PW_iPPDataConfirmation", false);
    ligar(f.PPTestKey, "PW_iPPTestKey", false);
    ligar(f.WaitConfirmation, "PW_iWaitConfirmation", false);
    ligar(f.GetOperationsEx, "PW_iGetOperationsEx", false);
    ligar(f.End, "PW_End", false);
    FCarregada = true;
}

// The pointers are reset along with the library, so a later call is stopped by ExigirCarregada
// instead of jumping into unloaded code.
void TDAZaTEFPGWebAPI::DescarregarFuncoesLib() {
    FBiblioteca.Liberar();
    *F = Funcoes();
    FCarregada = false;
}

// --- life ---

void TDAZaTEFPGWebAPI::Inicializar() {
    // VersaoLib calls back into this method during the version check below, and this line ends
    // that inner call.
    if (FInicializada) return;
    GravarLog("TDAZaTEFPGWebAPI.Inicializar");
    // The events are required up front, so that a missing one is reported here and not in the
    // middle of a payment.
    if (!OnObtemCampo) Recusar(Format("Evento %s não atribuido", {"OnObtemCampo"}));
    if (!OnExibeMenu) Recusar(Format("Evento %s não atribuido", {"OnExibeMenu"}));
    if (!OnExibeMensagem) Recusar(Format("Evento %s não atribuido", {"OnExibeMensagem"}));
    if (!OnAguardaPinPad) Recusar(Format("Evento %s não atribuido", {"OnAguardaPinPad"}));
    // Without a handler to draw the QR code on the checkout screen it goes to the PIN-pad. The
    // changed setting remains, and AdicionarDadosObrigatorios then sends "1" instead of "2" as the
    // preference.
    if (!OnExibeQRCode && ExibicaoQRCode == TDAZaTEFPGWebAPIExibicaoQRCode::qreExibirNoCheckOut)
        ExibicaoQRCode = TDAZaTEFPGWebAPIExibicaoQRCode::qreExibirNoPinPad;

    if (FDiretorioTrabalho.empty()) FDiretorioTrabalho = ProgramFolder::File("TEF/PGWeb");
    try {
        CriaDiretorio(FDiretorioTrabalho);
    } catch (const Exception& e) {
        Recusar(Format("Falha de gravação no diretório %s", {FDiretorioTrabalho}));
    }

    // The variables are written before the library is loaded and started, so they are in place for
    // whatever it reads at that point. Updating is forbidden while the library is in use;
    // DesInicializar sets the permission again from AtualizaPGWebLibAutomaticamente.
    SetPGWebLibPermiteAtualiza(false);
    if (!FPontoCaptura.empty()) DefinirVariavelAmbiente("PontoDeCaptura", FPontoCaptura);
    if (!FCNPJEstabelecimento.empty()) DefinirVariavelAmbiente("CPFCNPJ", FCNPJEstabelecimento);

    LoadDLLFunctions();
    GravarLog(GetPGWebLibAtualiza() ? "Atualização disponível para PGWebLib" : "PGWebLib sem atualização");

    GravarLog("PW_iInit( " + FDiretorioTrabalho + " )");
    const int16_t r = F->Init(FDiretorioTrabalho.c_str());
    GravarLog("  " + PWRETToString(r));
    if (r == PWRET_WRITERR) Recusar(Format("Falha de gravação no diretório %s", {FDiretorioTrabalho}));
    // PWRET_INVCALL is accepted like PWRET_OK; any other result stops the initialization with the
    // library's message.
    if (r != PWRET_OK && r != PWRET_INVCALL) Recusar(ObterMensagemResultado());

    // Must be set before VersaoLib. That method calls Inicializar, which would otherwise start all
    // over again, and it runs a transaction, which SetEmTransacao doesn't open while this flag is
    // false.
    FInicializada = true;
    const std::string versao = VersaoLib();
    if (CompararVersoes(versao, kVersaoMinima) < 0)
        Recusar(Format("Biblioteca %s tem versão %s, inferior a %s", {FBiblioteca.Arquivo(), versao, kVersaoMinima}));
}

void TDAZaTEFPGWebAPI::DesInicializar() {
    if (!FInicializada) return;
    GravarLog("TDAZaTEFPGWebAPI.DesInicializar");
    // The timer stops first, so that no new tick is produced for a library about to be unloaded;
    // one already queued is dropped by TickTemporizador.
    FTemporizadorOcioso->SetEnabled(false);
    if (F->End) {
        GravarLog("PW_End");
        GravarLog("  " + PWRETToString(F->End()));
    }
    DescarregarFuncoesLib();
    SetPGWebLibPermiteAtualiza(AtualizaPGWebLibAutomaticamente);
    // Cleared directly and not through SetEmTransacao(false), which would ask the library for its
    // idle time after it has been unloaded.
    FEmTransacao = false;
    FInicializada = false;
}

// --- results ---

std::string TDAZaTEFPGWebAPI::ObterInfo(uint16_t iINFO) {
    // Loads the library if needed, so a result can be asked for before Inicializar; the library's
    // own answer then decides whether that is refused.
    LoadDLLFunctions();
    ExigirCarregada(reinterpret_cast<const void*>(F->GetResult));
    GravarLog("PW_iGetResult( " + PWINFOToString(iINFO) + " )");
    std::string buf(kTamanhoBuffer + 1, '\0');
    const int16_t r = F->GetResult(iINFO, buf.data(), kTamanhoBuffer);
    if (r == PWRET_OK) {
        const std::string valor = TextoDoBuffer(buf.data(), kTamanhoBuffer);
        GravarLog("  " + ValorParaLog(iINFO, valor), true);
        return valor;
    }
    GravarLog("  " + PWRETToString(r));
    switch (r) {
        // No data is a normal answer. Callers get an empty text and can't tell it from a value
        // that is present but empty.
        case PWRET_NODATA: return std::string();
        case PWRET_NOTINST: Recusar("É necessário efetuar uma transação de Instalação");
        case PWRET_BUFOVFLW: Recusar("O valor da informação solicitada não cabe no Buffer alocado");
        case PWRET_TRNNOTINIT: Recusar("Não foi iniciada uma Transação");
        case PWRET_DLLNOTINIT: Recusar("Biblioteca PGWebLib não foi inicializada");
        default: Recusar(PWRETToString(r));
    }
}

void TDAZaTEFPGWebAPI::ObterDadosDaTransacao() {
    GravarLog("TDAZaTEFPGWebAPI.ObterDadosDaTransacao");
    FDadosDaTransacao.Clear();
    ExigirCarregada(reinterpret_cast<const void*>(F->GetResult));
    std::string buf(kTamanhoBuffer + 1, '\0');
    std::string ocioso;
    bool temOcioso = false;
    std::string valor;
    // Every id from 2 to PWINFO_UNIQUEID that the information table names, PWINFO_PPINFO aside.
    for (const uint16_t info : PWINFOIdsConhecidos()) {
        if (info < 2 || info > PWINFO_UNIQUEID || info == PWINFO_PPINFO) continue;
        // Cleared before each call so that a value of the previous id can't be taken for this one
        // if the library writes nothing.
        buf[0] = '\0';
        // Called directly and not through ObterInfo: most failures there throw, while here an id
        // without a value is just left out.
        if (F->GetResult(info, buf.data(), kTamanhoBuffer) != PWRET_OK) continue;
        buf[kTamanhoBuffer] = '\0';
        valor.clear();
        // The stored values are the escaped form of the library's bytes. Unlike the text ObterInfo
        // returns, they are not converted from the code page, so an accented letter reads as
        // "\xHH".
        Escapar(buf.data(), valor);
        GravarLog("  " + PWINFOToString(info) + "=" + ValorParaLog(info, valor));
        if (info == PWINFO_IDLEPROCTIME) {
            temOcioso = true;
            ocioso = Trim(buf.data());
        }
        FDadosDaTransacao.SetValueInfo(info, valor);
    }
    // Put off until every value has been read, because a time already reached runs the library's
    // idle call at once, which would fall between two reads. The text used is the unescaped one.
    if (temOcioso) AgendarProcessamentoOcioso(ocioso);
}

// --- the transaction ---

void TDAZaTEFPGWebAPI::SetEmTransacao(bool v) {
    // Without a change, or before initialization, nothing happens, so a second close doesn't
    // repeat the steps below.
    if (v == FEmTransacao || !FInicializada) return;
    FEmTransacao = v;
    if (v) {
        FDadosDaTransacao.Clear();
        FPinPadUsado = false;
    } else {
        // FDadosDaTransacao is left filled on closing, since callers read the results afterwards;
        // the next opening clears it. The empty message takes the last text off both displays.
        AgendarProcessamentoOcioso();
        ExibirMensagem("", TDAZaTEFPGWebAPITerminalMensagem::tmTodas, -1);
    }
}

void TDAZaTEFPGWebAPI::IniciarTransacao(uint8_t iOPER, const std::vector<std::string>* ParametrosAdicionaisTransacao) {
    if (FEmTransacao) Recusar("Já foi iniciada uma Transação");
    ExigirCarregada(reinterpret_cast<const void*>(F->NewTransac));
    GravarLog("PW_iNewTransac( " + PWOPERToString(iOPER) + " )");
    const int16_t r = F->NewTransac(iOPER);
    GravarLog("  " + PWRETToString(r));
    if (r != PWRET_OK) {
        if (r == PWRET_NOTINST) Recusar("É necessário efetuar uma transação de Instalação");
        if (r == PWRET_DLLNOTINIT) Recusar("Biblioteca PGWebLib não foi inicializada");
        Recusar(ObterMensagemResultado());
    }
    // Marked as open before the parameters go out, because EstornarTransacaoEmAndamento, used when
    // one of them is refused, does nothing while FEmTransacao is false.
    SetEmTransacao(true);
    try {
        AdicionarDadosObrigatorios();
        std::vector<std::string> linhas;
        // The queued parameters are copied and the queue emptied before any is sent. They serve
        // one transaction only, and a refused one doesn't return with the next.
        for (const auto& [id, valor] : FParametrosAdicionais.Itens()) linhas.push_back(IntToStr(id) + "=" + valor);
        FParametrosAdicionais.Clear();
        for (const std::string& l : linhas) AdicionarParametro(l);
        // The caller's parameters go last, after the mandatory and the queued ones.
        if (ParametrosAdicionaisTransacao)
            for (const std::string& l : *ParametrosAdicionaisTransacao) AdicionarParametro(l);
    } catch (const std::exception& e) {
        // The first error is what the caller must see, so its text is kept and any failure of the
        // undo is swallowed.
        const std::string msg = e.what();
        try {
            EstornarTransacaoEmAndamento();
        } catch (...) {
        }
        // The library's transaction is undone where it waited for a confirmation; ours closes.
        FEmTransacao = false;
        throw EDAZaTEFPayGoWeb(msg);
    }
}

void TDAZaTEFPGWebAPI::AdicionarDadosObrigatorios() {
    GravarLog("TDAZaTEFPGWebAPI.AdicionarDadosObrigatorios");
    AdicionarParametro(PWINFO_AUTNAME, FNomeAplicacao);
    AdicionarParametro(PWINFO_AUTVER, FVersaoAplicacao);
    AdicionarParametro(PWINFO_AUTDEV, FSoftwareHouse);
    AdicionarParametro(PWINFO_AUTCAP, IntToStr(CalcularCapacidadesDaAutomacao()));
    AdicionarParametro(PWINFO_MERCHADDDATA4, "DAZaTEFPGWebAPI 1.0.1");
    if (ExibicaoQRCode == TDAZaTEFPGWebAPIExibicaoQRCode::qreExibirNoPinPad)
        AdicionarParametro(PWINFO_DSPQRPREF, "1");
    else if (ExibicaoQRCode == TDAZaTEFPGWebAPIExibicaoQRCode::qreExibirNoCheckOut)
        AdicionarParametro(PWINFO_DSPQRPREF, "2");
}

void TDAZaTEFPGWebAPI::AdicionarParametro(uint16_t iINFO, const std::string& AValor) {
    // The log and the refusal text use ValorParaLog, while the library receives the value itself,
    // converted to its code page.
    ExigirCarregada(reinterpret_cast<const void*>(F->AddParam));
    GravarLog("PW_iAddParam( " + PWINFOToString(iINFO) + ", " + ValorParaLog(iINFO, AValor) + " )");
    const int16_t r = F->AddParam(iINFO, ParaBiblioteca(AValor).c_str());
    GravarLog("  " + PWRETToString(r));
    if (r == PWRET_OK) return;
    switch (r) {
        case PWRET_INVPARAM:
            Recusar(Format("Valor %s Inválido para parâmetro %s", {ValorParaLog(iINFO, AValor), PWINFOToString(iINFO)}));
        case PWRET_NOTINST: Recusar("É necessário efetuar uma transação de Instalação");
        case PWRET_DLLNOTINIT: Recusar("Biblioteca PGWebLib não foi inicializada");
        case PWRET_TRNNOTINIT: Recusar("Não foi iniciada uma Transação");
        default: GerarErro(ObterMensagemResultado());
    }
}

void TDAZaTEFPGWebAPI::AdicionarParametro(const std::string& AKeyValueStr) {
    // Only the first "=" separates, so "29=a=b" sends "a=b" for id 29, with the value's blanks
    // kept. Lines without "=", with a key that isn't all digits or with an id above 65535 are
    // skipped without an error; 65536 would otherwise wrap to id 0 in the cast below.
    const size_t igual = AKeyValueStr.find('=');
    if (igual == std::string::npos) return;
    const std::string chave = Trim(AKeyValueStr.substr(0, igual));
    if (chave.empty() || SomenteNumeros(chave) != chave) return;
    const int64_t id = StrToInt64Def(chave, -1);
    if (id < 0 || id > 65535) return;
    AdicionarParametro(uint16_t(id), AKeyValueStr.substr(igual + 1));
}

bool TDAZaTEFPGWebAPI::ExecutarTransacao() {
    using TM = TDAZaTEFPGWebAPITerminalMensagem;
    GravarLog("TDAZaTEFPGWebAPI.ExecutarTransacao");
    FQRCodeExibido.clear();
    FPinPadUsado = false;
    // Stands until the library gives a result, so a failure before the loop, such as a refused
    // ObterInfo, is recorded as a cancelled transaction.
    int16_t iRet = PWRET_CANCEL;

    // Run once on each way out. The results are read while the transaction is still open, and
    // PWINFO_RET is stored after them because ObterDadosDaTransacao starts by clearing the list.
    // If reading fails, the result code is still stored and the transaction closed before the
    // error goes on.
    auto terminar = [&] {
        // The QR code never stays on the screen after the transaction, whatever ended it.
        if (!FQRCodeExibido.empty()) {
            FQRCodeExibido.clear();
            ExibirQRCode("");
        }
        try {
            ObterDadosDaTransacao();
            FDadosDaTransacao.SetValueInfo(PWINFO_RET, IntToStr(iRet));
        } catch (...) {
            FDadosDaTransacao.SetValueInfo(PWINFO_RET, IntToStr(iRet));
            SetEmTransacao(false);
            throw;
        }
        SetEmTransacao(false);
    };

    try {
        std::string msgErro;
        try {
            ExigirCarregada(reinterpret_cast<const void*>(F->ExecTransac));
            const std::string processMsg = Trim(ObterInfo(PWINFO_PROCESSMSG));
            if (!processMsg.empty()) ExibirMensagem(processMsg, TM::tmCliente, -1);
            // Only lets the loop start. Inside it a PWRET_OK from PW_iExecTransac means the
            // transaction is finished, while the same code from ObterDados means the captured data
            // is ready and the library must be called again.
            iRet = PWRET_OK;
            std::vector<PW_GetData> capturas(kMaxCapturas);
            while (iRet == PWRET_OK || iRet == PWRET_NOTHING || iRet == PWRET_MOREDATA) {
                // Set anew on each turn because the library overwrites it with the number of
                // captures it asks for.
                int16_t n = 10;
                GravarLog("PW_iExecTransac()");
                iRet = F->ExecTransac(capturas.data(), &n);
                GravarLog("  " + PWRETToString(iRet) + ", NumParams: " + IntToStr(n));
                if (iRet == PWRET_OK) break;
                if (iRet == PWRET_MOREDATA) {
                    // The count comes from the library, so it is held between 0 and kMaxCapturas,
                    // the size of `capturas`, before ObterDados walks the array.
                    if (n < 0) n = 0;
                    if (n > kMaxCapturas) n = kMaxCapturas;
                    // The outcome of the capture takes the place of the library's code: OK or
                    // NOTHING goes round again, while a cancellation or an error ends the loop and
                    // reaches the switch below.
                    iRet = ObterDados(capturas.data(), n);
                } else if (iRet == PWRET_NOTHING) {
                    // The library has nothing to do yet; the pause keeps the loop from using a
                    // full processor core. Dormir is a replaceable function, set to a plain thread
                    // sleep by the constructor.
                    Dormir(300);
                }
            }
            if (!FQRCodeExibido.empty()) {
                FQRCodeExibido.clear();
                ExibirQRCode("");
            }
            switch (iRet) {
                case PWRET_OK: break;
                case PWRET_NOMANDATORY: msgErro = "Parâmetros obrigatórios não informados"; break;
                case PWRET_DLLNOTINIT: msgErro = "Biblioteca PGWebLib não foi inicializada"; break;
                case PWRET_NOTINST: msgErro = "É necessário efetuar uma transação de Instalação"; break;
                case PWRET_TRNNOTINIT: msgErro = "Não foi iniciada uma Transação"; break;
                case PWRET_CANCEL: msgErro = ObterInfo(PWINFO_CNCDSPMSG); break;
                default: msgErro = ObterMensagemResultado(); break;
            }
        } catch (const std::exception& e) {
            // An exception becomes an ordinary error message, so that the steps below still show
            // it and undo the transaction.
            msgErro = e.what();
        }
        if (!Trim(msgErro).empty()) {
            ExibirMensagem(msgErro, TM::tmOperador, 5000);
            const std::string msgPinPad = Trim(ObterInfo(PWINFO_CNCPPMSG));
            if (!msgPinPad.empty() && F->PPDisplay) {
                GravarLog("xPW_iPPDisplay( " + msgPinPad + " )", true);
                GravarLog("  " + PWRETToString(F->PPDisplay(ParaBiblioteca(msgPinPad).c_str())));
            }
            // Must come before the transaction is closed: it does nothing once FEmTransacao is
            // false, and it reads the identifiers of the current transaction from the library.
            EstornarTransacaoEmAndamento();
            // An exception can arrive after the library has already answered OK, for instance
            // while the QR code is being removed. The code is changed so that a transaction sent
            // for undoing isn't returned as approved.
            if (iRet == PWRET_OK) iRet = PWRET_INVCALL;
        }
    } catch (...) {
        terminar();
        throw;
    }
    terminar();
    // Handled after the close because the data of the pending transaction is taken from the
    // results that the close has just collected.
    if (iRet == PWRET_FROMHOSTPENDTRN) TratarTransacaoPendente();
    return iRet == PWRET_OK;
}

int16_t TDAZaTEFPGWebAPI::AbortarTransacao() {
    ExigirCarregada(reinterpret_cast<const void*>(F->PPAbort));
    GravarLog("PW_iPPAbort");
    const int16_t r = F->PPAbort();
    GravarLog("  " + PWRETToString(r));
    switch (r) {
        // A successful abort is returned as a cancellation, so the caller can pass it on as the
        // outcome of the operation it interrupted.
        case PWRET_OK: return PWRET_CANCEL;
        case PWRET_DLLNOTINIT: Recusar("Biblioteca PGWebLib não foi inicializada");
        case PWRET_PPCOMERR: Recusar("Falha na comunicação com o PIN-pad.");
        default: GerarErro(ObterMensagemResultado()); return r;
    }
}

void TDAZaTEFPGWebAPI::FinalizarTransacao(uint32_t Status, const std::string& pszReqNum, const std::string& pszLocRef,
                                          const std::string& pszExtRef, const std::string& pszVirtMerch,
                                          const std::string& pszAuthSyst) {
    // The five references identify the transaction and must belong together; Status says whether
    // it is confirmed or undone. Callers pass them either from the current transaction or from a
    // pending one.
    ExigirCarregada(reinterpret_cast<const void*>(F->Confirmation));
    GravarLog("PW_iConfirmation( " + PWCNFToString(Status) + ", " + pszReqNum + ", " + pszLocRef + ", " + pszExtRef +
              ", " + pszVirtMerch + ", " + pszAuthSyst + " ) ");
    const int16_t r = F->Confirmation(Status, ParaBiblioteca(pszReqNum).c_str(), ParaBiblioteca(pszLocRef).c_str(),
                                      ParaBiblioteca(pszExtRef).c_str(), ParaBiblioteca(pszVirtMerch).c_str(),
                                      ParaBiblioteca(pszAuthSyst).c_str());
    GravarLog("  " + PWRETToString(r));
    if (r == PWRET_OK) return;
    switch (r) {
        case PWRET_NOTINST: Recusar("É necessário efetuar uma transação de Instalação");
        case PWRET_DLLNOTINIT: Recusar("Biblioteca PGWebLib não foi inicializada");
        case PWRET_INVALIDTRN:
            Recusar("A transação informada para confirmação não existe ou já foi confirmada anteriormente");
        default: GerarErro(ObterMensagemResultado());
    }
}

void TDAZaTEFPGWebAPI::EstornarTransacaoEmAndamento() {
    GravarLog("TDAZaTEFPGWebAPI.EstornarTransacaoEmAndamento");
    // Only a transaction that waits for a confirmation, shown by PWINFO_CNFREQ being "1", has
    // something to undo; for others this returns without calling the library.
    if (!FEmTransacao || Trim(ObterInfo(PWINFO_CNFREQ)) != "1") return;
    const std::string reqNum = Trim(ObterInfo(PWINFO_REQNUM)), locRef = Trim(ObterInfo(PWINFO_AUTLOCREF)),
                      extRef = Trim(ObterInfo(PWINFO_AUTEXTREF)), virtMerch = Trim(ObterInfo(PWINFO_VIRTMERCH)),
                      authSyst = Trim(ObterInfo(PWINFO_AUTHSYST));
    FinalizarTransacao(PWCNF_REV_ABORT, reqNum, locRef, extRef, virtMerch, authSyst);
}

void TDAZaTEFPGWebAPI::TratarTransacaoPendente() {
    // Prefers the value collected at the end of the transaction and asks the library only for ids
    // that were not in the list.
    auto valor = [&](uint16_t id) {
        const auto& itens = FDadosDaTransacao.Itens();
        auto it = itens.find(id);
        return it != itens.end() ? it->second : Trim(ObterInfo(id));
    };
    const std::string authSyst = valor(PWINFO_PNDAUTHSYST), virtMerch = valor(PWINFO_PNDVIRTMERCH),
                      reqNum = valor(PWINFO_PNDREQNUM), locRef = valor(PWINFO_PNDAUTLOCREF),
                      extRef = valor(PWINFO_PNDAUTEXTREF);
    // Confirming is the starting choice. A handler, when assigned, takes the decision and
    // ConfirmarTransacoesPendentesNoHost is then not consulted; without one, that setting chooses
    // between confirming and undoing. A status of 0 sends nothing, so the transaction stays
    // pending.
    uint32_t status = PWCNF_CNF_MANU_AUT;
    if (OnAvaliarTransacaoPendente)
        OnAvaliarTransacaoPendente(status, reqNum, locRef, extRef, virtMerch, authSyst);
    else if (!ConfirmarTransacoesPendentesNoHost)
        status = PWCNF_REV_MANU_AUT;
    if (status != 0) FinalizarTransacao(status, reqNum, locRef, extRef, virtMerch, authSyst);
}

// --- PIN-pad services ---

uint8_t TDAZaTEFPGWebAPI::VerificarPresencaPinPad() {
    // This function is optional in the library, so an installation without it ends in a refusal
    // here.
    ExigirCarregada(reinterpret_cast<const void*>(F->PPCommTest));
    // Repeats while the library answers PWRET_NOTHING, showing its progress text each time. Every
    // other code leaves the loop, by returning the presence flag or by throwing.
    for (;;) {
        // One byte more than the 512 told to the library, and zeroed on each turn, so the text is
        // terminated and nothing remains of the previous message.
        char buf[513] = {};
        uint8_t presente = 0;
        GravarLog("PW_iPPCommTest");
        const int16_t r = F->PPCommTest(buf, 512, &presente);
        const std::string texto = TextoDoBuffer(buf, 512);
        GravarLog("  " + PWRETToString(r) + ", " + texto + ", " + IntToStr(presente), true);
        switch (r) {
            case PWRET_NOTHING: ExibirMensagem(texto, TDAZaTEFPGWebAPITerminalMensagem::tmOperador, -1); break;
            case PWRET_OK: return presente;
            case PWRET_INVPARAM:
                Recusar("O valor de uiIndex informado não corresponde a uma captura de dados deste tipo.");
            case PWRET_DLLNOTINIT: Recusar("Biblioteca PGWebLib não foi inicializada");
            default: Recusar(ObterMensagemResultado());
        }
    }
}

void TDAZaTEFPGWebAPI::ExibirMensagemPinPad(const std::string& MsgPinPad) {
    ExigirCarregada(reinterpret_cast<const void*>(F->PPDisplay));
    // Callers separate display lines with "|", which the PIN-pad receives as a carriage return:
    // "VALOR|10,00" becomes two lines.
    const std::string msg = StringReplaceAll(MsgPinPad, "|", "\r");
    GravarLog("PW_iPPDisplay( " + msg + " )", true);
    const int16_t r = F->PPDisplay(ParaBiblioteca(msg).c_str());
    GravarLog("  " + PWRETToString(r));
    if (r != PWRET_OK) GerarErro(ObterMensagemResultado());
}

std::string TDAZaTEFPGWebAPI::ObterDadoPinPad(uint16_t iMessageId, uint8_t MinLen, uint8_t MaxLen,
                                              int16_t TimeOutSec) {
    ExigirCarregada(reinterpret_cast<const void*>(F->PPGetUserData));
    // Room for at least 50 characters and a terminator, whatever MaxLen says: 8 gives 51 bytes, 60
    // gives 61. The size_t maximum keeps the + 1 from being computed in the 8-bit type.
    std::string buf(std::max<size_t>(MaxLen, 50) + 1, '\0');
    GravarLog("PW_iPPGetUserData( " + PWDPINToString(iMessageId) + ", " + IntToStr(MinLen) + ", " + IntToStr(MaxLen) +
              ", " + IntToStr(TimeOutSec) + " )");
    const int16_t r = F->PPGetUserData(iMessageId, MinLen, MaxLen, TimeOutSec, buf.data());
    GravarLog("  " + PWRETToString(r));
    switch (r) {
        case PWRET_OK: {
            const std::string texto = TextoDoBuffer(buf.data(), buf.size() - 1);
            GravarLog("  " + texto, true);
            return texto;
        }
        case PWRET_CANCEL:
        case PWRET_TIMEOUT:
        case PWRET_PPS_CANCEL:
        case PWRET_PPS_TIMEOUT:
        case PWRET_PPS_CANCEL2:
        // Cancelling and running out of time are not errors here. They return an empty text, which
        // the caller must treat as no answer.
        case PWRET_PPS_TIMEOUT2: return std::string();
        case PWRET_NOTINST: Recusar("É necessário efetuar uma transação de Instalação");
        case PWRET_INVCALL: Recusar("Não é possível capturar dados em um PIN-pad não ABECS");
        case PWRET_DLLNOTINIT: Recusar("Biblioteca PGWebLib não foi inicializada");
        case PWRET_PPCOMERR: Recusar("Falha na comunicação com o PIN-pad.");
        default: GerarErro(ObterMensagemResultado()); return std::string();
    }
}

std::string TDAZaTEFPGWebAPI::VersaoLib() {
    // Does nothing when called from Inicializar itself, which has already set its flag.
    Inicializar();
    // The version is obtained by running a whole transaction, so this can't be used while another
    // one is open, and it replaces the contents of FDadosDaTransacao. The answer is the result
    // message, or an empty text if the library gave none.
    IniciarTransacao(PWOPER_VERSION);
    ExecutarTransacao();
    const auto& itens = FDadosDaTransacao.Itens();
    auto it = itens.find(PWINFO_RESULTMSG);
    return it != itens.end() ? it->second : std::string();
}

void TDAZaTEFPGWebAPI::ObterOperacoes(uint8_t TipoOperacao, TArrPW_OperationsEx& Operacoes) {
    // The function is optional; without it the caller's array is left untouched and no error is
    // raised.
    if (!F->GetOperationsEx) return;
    // The library fills a zeroed local array, so an exception leaves the caller's array as it was.
    // After a success the whole array is copied, including entries that the library didn't fill.
    TArrPW_OperationsEx copia{};
    int16_t n = 11;
    GravarLog("PW_iGetOperationsEx( " + IntToStr(TipoOperacao) + ", 11, 65 )");
    const int16_t r = F->GetOperationsEx(TipoOperacao, copia, &n, int16_t(sizeof(TPW_OperationsEx)));
    GravarLog("  " + PWRETToString(r) + ", " + IntToStr(n));
    if (r == PWRET_NOTINST) Recusar("É necessário efetuar uma transação de Instalação");
    if (r == PWRET_DLLNOTINIT) Recusar("Biblioteca PGWebLib não foi inicializada");
    if (r != PWRET_OK) GerarErro(ObterMensagemResultado());
    // The caller receives the operations the library listed.
    std::memcpy(Operacoes, copia, sizeof copia);
}

// --- idle processing ---

void TDAZaTEFPGWebAPI::AgendarProcessamentoOcioso() {
    // While the planned time lies ahead the library isn't asked again. Before the first plan
    // FProximoProcessamentoOcioso doesn't hold a future time, so the question is asked.
    if (!FInicializada || Clock::Now() < FProximoProcessamentoOcioso) return;
    AgendarProcessamentoOcioso(Trim(ObterInfo(PWINFO_IDLEPROCTIME)));
}

void TDAZaTEFPGWebAPI::AgendarProcessamentoOcioso(const std::string& DataHora) {
    const std::string t = Trim(DataHora);
    if (t.empty()) return;
    TDateTime quando;
    // Twelve digits are read as two each for year, month, day, hour, minute and second. The
    // century comes from the current clock: in a year of the 2000s, "31" gives 2000 + 31 = 2031. A
    // text of another form, or an impossible date such as month 13, leaves `quando` at zero and
    // plans nothing.
    if (t.size() == 12 && SomenteNumeros(t) == t) {
        const int seculo = DecodeDateTime(Clock::Now()).Year / 100 * 100;
        DateParts p;
        p.Year = seculo + StrToInt(t.substr(0, 2));
        p.Month = StrToInt(t.substr(2, 2));
        p.Day = StrToInt(t.substr(4, 2));
        p.Hour = StrToInt(t.substr(6, 2));
        p.Minute = StrToInt(t.substr(8, 2));
        p.Second = StrToInt(t.substr(10, 2));
        if (!TryEncodeDateTime(p, quando)) quando = TDateTime();
    }
    if (quando.IsZero()) return;
    const TDateTime agora = Clock::Now();
    if (quando <= agora) {
        ProcessarOcioso();
    } else if (quando != FProximoProcessamentoOcioso) {
        // Times count in days, and a day has 86,400,000 ms. Two minutes ahead gives 120,000 ms;
        // ten minutes would give 600,000 and is cut to 300,000, so the first tick comes after five
        // minutes at the latest.
        const int64_t ms = std::llround((quando - agora) * 86400000.0);
        // Disabled while the interval changes, then enabled to start a full wait with the new
        // value. A time equal to the one already planned skips this block, so the running wait
        // isn't restarted.
        FTemporizadorOcioso->SetEnabled(false);
        FTemporizadorOcioso->SetInterval(ms >= 300000 ? 300000 : int(ms));
        FTemporizadorOcioso->SetEnabled(true);
    }
    FProximoProcessamentoOcioso = quando;
}

void TDAZaTEFPGWebAPI::ProcessarOcioso() {
    // Disabling first makes the timer a single shot, since its thread would otherwise deliver
    // again after each interval. It also cancels a pending tick when the idle call is run directly
    // because its time has come.
    FTemporizadorOcioso->SetEnabled(false);
    // The library may have been closed since the tick was planned, so the call is skipped without
    // an error.
    if (!FInicializada || !F->IdleProc) return;
    GravarLog("PW_iIdleProc");
    GravarLog("  " + PWRETToString(F->IdleProc()));
}

}  // namespace vantre
