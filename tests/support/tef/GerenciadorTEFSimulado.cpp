/*
 * Drives the simulated TEF manager as a separate process and talks to it through files alone. The
 * constructor chooses the file set and work folder, then writes the settings and links the
 * manager's program name to the simulator. Iniciar spawns the process and waits for its pid file.
 * The queries reread the work folder at every call, so they hold no cached state and also work
 * after the process has died. Matar gathers pids from FPid and from partidas.txt, which also
 * covers processes that a manager started through the link.
 */
#include "support/tef/GerenciadorTEFSimulado.h"
#include "support/CaminhosTeste.h"

#include "base/PastaExterna.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>


extern char** environ;

namespace fs = std::filesystem;

namespace vantre::test {

namespace {

using C = ConjuntoTEF;

// Dial, Direcao and DialScopeGetcard name the same request, response, status and temporary files,
// so two of them under one program folder would serve the same requests. An empty Exe means that
// Prepara makes no program link for that set.
const std::vector<ConjuntoTEFPadrao> kConjuntos = {
    {C::Dial, "TEF_DIAL", R"(C:\TEF_DIAL\req\intpos.001)", R"(C:\TEF_DIAL\resp\intpos.001)", R"(C:\TEF_DIAL\resp\intpos.sts)",
     R"(C:\TEF_DIAL\req\intpos.tmp)", R"(C:\TEF_DIAL\tef_dial.exe)"},
    {C::Disc, "TEF_Disc", R"(C:\TEF_Disc\req\intpos.001)", R"(C:\TEF_Disc\resp\intpos.001)", R"(C:\TEF_Disc\resp\intpos.sts)",
     R"(C:\TEF_Disc\req\intpos.tmp)", R"(C:\TEF_Disc\tef_Disc.exe)"},
    {C::Hiper, "HiperTEF", R"(C:\HiperTEF\req\IntPos.001)", R"(C:\HiperTEF\resp\IntPos.001)", R"(C:\HiperTEF\resp\IntPos.sts)",
     R"(c:\HiperTEF\req\IntPos.tmp)", R"(C:\HiperTEF\HiperTEF.exe)"},
    {C::Gpu, "TEF_GPU", R"(C:\TEF_GPU\req\intpos.001)", R"(C:\TEF_GPU\resp\intpos.001)", R"(C:\TEF_GPU\resp\intpos.sts)",
     R"(C:\TEF_GPU\req\intpos.tmp)", R"(C:\TEF_GPU\GPU.exe)"},
    {C::Auttar, "TEFAuttar", R"(C:\Auttar_TefIP\req\intpos.001)", R"(C:\Auttar_TefIP\resp\intpos.001)",
     R"(C:\Auttar_TefIP\resp\intpos.sts)", R"(C:\Auttar_TefIP\req\intpos.tmp)",
     R"(C:\Program Files (x86)\Auttar\IntegradorTEF-IP.exe)"},
    {C::GoodCard, "GoodCard", R"(C:\good\getreq.dat)", R"(C:\good\getresp.dat)", R"(C:\good\getstat.dat)",
     R"(C:\good\gettemp.dat)", R"(C:\good\GETGoodMed.exe)"},
    {C::FoxWin, "FwTEF", R"(C:\FwTEF\req\intpos.001)", R"(C:\FwTEF\rsp\intpos.001)", R"(C:\FwTEF\rsp\intpos.sts)",
     R"(C:\FwTEF\req\intpos.tmp)", R"(C:\FwTEF\bin\FwTEF.exe)"},
    {C::PetroCard, "PetroCard", R"(C:\CardTech\req\intpos.001)", R"(C:\CardTech\resp\intpos.001)",
     R"(C:\CardTech\resp\intpos.sts)", R"(C:\CardTech\req\intpos.tmp)", R"(C:\CardTech\sac.exe)"},
    {C::CrediShop, "CrediShop", R"(C:\tef_cshp\req\intpos.001)", R"(C:\tef_cshp\resp\intpos.001)",
     R"(C:\tef_cshp\resp\intpos.sts)", R"(C:\tef_cshp\req\intpos.tmp)", R"(C:\tef_cshp\vpos_tef.exe)"},
    {C::ConvCard, "ConvCard", R"(C:\ger_convenio\tx\crtsol.001)", R"(C:\ger_convenio\rx\crtsol.001)",
     R"(C:\ger_convenio\rx\crtsol.ok)", R"(C:\ger_convenio\tx\crtsol.tmp)", R"(C:\ger_convcard\convcard.exe)"},
    {C::CliSiTefModular, "CliSiTefModular", R"(C:\Client\req\intpos.001)", R"(C:\Client\resp\intpos.001)",
     R"(C:\Client\resp\intpos.sts)", R"(C:\Client\req\intpos.tmp)", R"(C:\Client\ClientSiTef.exe)"},
    {C::Direcao, "TEF_Direcao", R"(C:\TEF_DIAL\req\intpos.001)", R"(C:\TEF_DIAL\resp\intpos.001)",
     R"(C:\TEF_DIAL\resp\intpos.sts)", R"(C:\TEF_DIAL\req\intpos.tmp)", R"(C:\DPOS8\Bin\GPDirecao.exe)"},
    {C::DialScopeGetcard, "Dial_ScopeGetcard", R"(C:\TEF_DIAL\req\intpos.001)", R"(C:\TEF_DIAL\resp\intpos.001)",
     R"(C:\TEF_DIAL\resp\intpos.sts)", R"(C:\TEF_DIAL\req\intpos.tmp)", R"(C:\TEF_DIAL\tef_dial.exe)"},
    {C::Elgin, "TEF_Elgin", R"(C:\Cliente\req\intpos.001)", R"(C:\Cliente\resp\intpos.001)",
     R"(C:\Cliente\resp\intpos.sts)", R"(C:\Cliente\req\intpos.tmp)", R"(C:\ELGIN\TEFPassivo\E1_TEFPay_Passivo.exe)"},
    {C::PayGo, "PagGo", R"(C:\PAYGO\REQ\intpos.001)", R"(C:\PAYGO\RESP\intpos.001)", R"(C:\PAYGO\RESP\intpos.sts)",
     R"(C:\PAYGO\REQ\intpos.tmp)", ""},
    {C::Banese, "Banese", R"(C:\bcard\req\pergunta.txt)", R"(C:\bcard\resp\resposta.txt)", R"(C:\bcard\resp\status.txt)",
     R"(C:\bcard\req\pergunta.tmp)", ""},
    {C::TicketCar, "TicketCar", R"(C:\TCS\TX\INTTCS.001)", R"(C:\TCS\RX\INTTCS.001)", R"(C:\TCS\RX\INTTCS.RET)",
     R"(C:\TCS\TX\INTTCS.tmp)", R"(C:\TCS\tcs.exe)"},
};

// An empty default stays empty instead of becoming a path in the program folder; Prepara relies on
// this to tell that a set has no program.
std::string Mapeia(const char* caminho) { return *caminho ? CaminhoSobPastaDoPrograma(caminho) : std::string(); }

// Makes the parent folder only, not the file itself, since the existence of a request or response
// file is a signal in this exchange. Errors are dropped here and show up at the first write.
void Cria(const std::string& arquivo) {
    if (arquivo.empty()) return;
    std::error_code ec;
    fs::create_directories(fs::path(arquivo).parent_path(), ec);
}

// Resolves links so that the result can be compared with a /proc exe link, which holds a resolved
// path. If the path cannot be resolved, it comes back unchanged.
std::string Canonico(const std::string& p) {
    std::error_code ec;
    const auto c = fs::canonical(p, ec);
    return ec ? p : c.string();
}

}  // namespace

const std::vector<ConjuntoTEFPadrao>& ConjuntosTEFPadrao() { return kConjuntos; }

// The paths are mapped again at each call, so the result follows the program folder in force at
// that moment, which has to be set beforehand.
ArquivosTEF ArquivosPadrao(ConjuntoTEF conjunto) {
    for (const auto& c : kConjuntos)
        if (c.Conjunto == conjunto) return {Mapeia(c.Req), Mapeia(c.Resp), Mapeia(c.Sts), Mapeia(c.Temp), Mapeia(c.Exe)};
    throw std::invalid_argument("conjunto TEF desconhecido");
}

// Uses find because operator[] would insert an absent key and cannot be called on a const map. An
// absent field and an empty one look the same to the caller.
std::string RequisicaoTEF::Campo(const std::string& chave) const {
    const auto it = Campos.find(chave);
    return it == Campos.end() ? std::string() : it->second;
}

// An empty 000-000 counts as absent, and then 500-000 is tried.
std::string RequisicaoTEF::Header() const {
    const std::string h = Campo("000-000");
    return h.empty() ? Campo("500-000") : h;
}

std::string GerenciadorTEFSimulado::Executavel() { return VANTRE_TEFSIM_EXE; }

// Only Banese and TicketCar need a dialect of their own; the other sets go through the field file
// mode.
GerenciadorTEFSimulado::GerenciadorTEFSimulado(ConjuntoTEF conjunto)
    : GerenciadorTEFSimulado(ArquivosPadrao(conjunto),
                             conjunto == ConjuntoTEF::Banese      ? ModoSimuladorTEF::Banese
                             : conjunto == ConjuntoTEF::TicketCar ? ModoSimuladorTEF::TicketCar
                                                                  : ModoSimuladorTEF::Campos) {}

// FCfg and FArquivoConfig must be filled before Prepara runs, because it writes the settings file
// and links to it.
GerenciadorTEFSimulado::GerenciadorTEFSimulado(ArquivosTEF arquivos, ModoSimuladorTEF modo, std::string trabalho)
    : FArquivos(std::move(arquivos)) {
    FCfg.Modo = modo;
    FCfg.ArqReq = FArquivos.ArqReq;
    FCfg.ArqResp = FArquivos.ArqResp;
    FCfg.ArqSTS = FArquivos.ArqSTS;
    FCfg.ArqTemp = FArquivos.ArqTemp;
    if (trabalho.empty()) {
        // mkdtemp replaces the six X characters in place, hence the writable local string, which
        // afterwards holds the name of the folder created. Each handle thus gets a ledger and
        // copies of its own.
        std::string modelo = ProgramFolder::File("tefsim-XXXXXX");
        if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp failed");
        trabalho = modelo;
    }
    FCfg.Trabalho = trabalho;
    FArquivoConfig = trabalho + "/config.ini";
    Prepara();
}

GerenciadorTEFSimulado::~GerenciadorTEFSimulado() {
    // An exception leaving a destructor would end the whole test program, so a failure while
    // killing is swallowed.
    try {
        Matar();
    } catch (...) {
    }
}

// Settings are written before the links, so a manager that starts its program finds them. For a
// program tef_dial.exe the result is two links: tef_dial.exe to the simulator and
// tef_dial.exe.tefsim to config.ini. Link targets are stored as given, and a relative one would be
// resolved from the link's own folder, so a caller's work folder should be absolute.
void GerenciadorTEFSimulado::Prepara() {
    fs::create_directories(FCfg.Trabalho + "/recebidas");
    for (const auto* a : {&FArquivos.ArqReq, &FArquivos.ArqResp, &FArquivos.ArqSTS, &FArquivos.ArqTemp}) Cria(*a);
    Aplicar();
    if (!FArquivos.GPExeName.empty()) {
        Cria(FArquivos.GPExeName);
        std::error_code ec;
        // create_symlink fails when the name already exists, as it does when a second handle uses
        // the same program folder. Removing an absent name is no error.
        fs::remove(FArquivos.GPExeName, ec);
        fs::create_symlink(Executavel(), FArquivos.GPExeName);
        fs::remove(FArquivos.GPExeName + ".tefsim", ec);
        fs::create_symlink(FArquivoConfig, FArquivos.GPExeName + ".tefsim");
    }
}

void GerenciadorTEFSimulado::Aplicar() { FCfg.Grava(FArquivoConfig); }

// Drops the earlier entry before appending, so a key occurs once and a repeated call replaces its
// value. The replaced key moves to the end of the list.
void GerenciadorTEFSimulado::SetCampoExtra(const std::string& chave, const std::string& valor) {
    auto& extras = FCfg.CamposExtras;
    extras.erase(std::remove_if(extras.begin(), extras.end(), [&](const auto& c) { return c.first == chave; }), extras.end());
    extras.emplace_back(chave, valor);
    Aplicar();
}

void GerenciadorTEFSimulado::Iniciar() {
    if (FCfg.Modo == ModoSimuladorTEF::TicketCar) throw std::logic_error("TicketCar's simulator is started by its manager");
    if (Ativo()) return;
    // The old pid file goes first, so that the wait below sees only what the new process writes.
    const std::string pidArquivo = FCfg.Trabalho + "/pid";
    std::error_code ec;
    fs::remove(pidArquivo, ec);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    const std::string log = FCfg.Trabalho + "/sim.log";
    // Descriptor 1 is opened on the log and then copied to 2, so both streams land in sim.log;
    // this order matters, as the copy takes whatever 1 is at that moment. Appending keeps the
    // output of earlier starts.
    posix_spawn_file_actions_addopen(&acoes, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&acoes, 1, 2);
    const std::string exe = Executavel();
    std::vector<char*> argv = {const_cast<char*>("vantre_tefsim"), const_cast<char*>("--config"),
                               const_cast<char*>(FArquivoConfig.c_str()), nullptr};
    const int r = posix_spawn(&FPid, exe.c_str(), &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    // posix_spawn returns the error number instead of setting errno. FPid is cleared because its
    // content is unspecified after a failure.
    if (r != 0) {
        FPid = 0;
        throw std::runtime_error("cannot start " + exe);
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limite) {
        // The text must match to the final newline, so a half-written file (say 47 of 4711) is not
        // taken as ready.
        if (LeArquivoInteiro(pidArquivo) == std::to_string(FPid) + "\n") return;
        // A child that ended early is noticed here, instead of waiting out the ten seconds.
        if (!Ativo()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    throw std::runtime_error("the simulated TEF manager did not start (see " + log + ")");
}

// waitpid gives 0 while the child runs. Any other answer means that it ended, and has now been
// reaped, or is no child of ours; FPid is cleared so that a reused number is never taken for it.
bool GerenciadorTEFSimulado::Ativo() {
    if (FPid <= 0) return false;
    if (waitpid(FPid, nullptr, WNOHANG) == 0) return true;
    FPid = 0;
    return false;
}

std::vector<pid_t> GerenciadorTEFSimulado::PidsConhecidos() const {
    std::vector<pid_t> pids;
    if (FPid > 0) pids.push_back(FPid);
    std::istringstream s(LeArquivoInteiro(FCfg.Trabalho + "/partidas.txt"));
    std::string linha;
    while (std::getline(s, linha)) {
        // atoi stops at the bar: from 4711|--config x it reads 4711. Lines without a leading
        // number give 0 and are skipped, and so is a pid already listed.
        const pid_t p = std::atoi(linha.c_str());
        if (p > 0 && std::find(pids.begin(), pids.end(), p) == pids.end()) pids.push_back(p);
    }
    return pids;
}

// Kills first and waits afterwards, so that all the processes die together. The pids are read
// once, before the first kill.
void GerenciadorTEFSimulado::Matar() {
    const std::string exe = Canonico(Executavel());
    const auto pids = PidsConhecidos();
    for (pid_t p : pids) {
        // only a process that still is the simulator (a number may have been given to another)
        std::error_code ec;
        const auto atual = fs::read_symlink("/proc/" + std::to_string(p) + "/exe", ec);
        if (!ec && atual.string() == exe) kill(p, SIGKILL);
    }
    for (pid_t p : pids) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // For a process that is not our child waitpid answers -1 and the loop ends at once; only
        // our own children are waited for, up to two seconds each.
        while (waitpid(p, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FPid = 0;
}

int GerenciadorTEFSimulado::Partidas() const { return int(ArgsPartidas().size()); }

// Takes what follows the first bar of each line. A line without a bar is left out, and therefore
// is not counted by Partidas either.
std::vector<std::string> GerenciadorTEFSimulado::ArgsPartidas() const {
    std::vector<std::string> args;
    std::istringstream s(LeArquivoInteiro(FCfg.Trabalho + "/partidas.txt"));
    std::string linha;
    while (std::getline(s, linha)) {
        const auto barra = linha.find('|');
        if (barra != std::string::npos) args.push_back(linha.substr(barra + 1));
    }
    return args;
}

std::vector<RequisicaoTEF> GerenciadorTEFSimulado::Recebidas() const {
    std::vector<std::string> nomes;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(FCfg.Trabalho + "/recebidas", ec))
        if (e.path().extension() == ".txt") nomes.push_back(e.path().string());
    // Directory order is unspecified, so the paths are sorted as text; by that rule 10.txt would
    // come before 2.txt, and names must have equal width to come out in numeric order.
    std::sort(nomes.begin(), nomes.end());
    std::vector<RequisicaoTEF> lista;
    for (const auto& nome : nomes) {
        RequisicaoTEF r;
        r.Texto = LeArquivoInteiro(nome);
        for (const auto& [chave, valor] : LeCamposTEF(r.Texto)) r.Campos[chave] = FromCodePage(valor, "CP1252");
        // Without a line break find_first_of gives npos, and the whole text becomes the line.
        r.Linha = r.Texto.substr(0, r.Texto.find_first_of("\r\n"));
        // Each request has a companion of the same name, with the four characters of .txt replaced
        // by .meta. If it holds no such lines, Args stays empty and Observados 0.
        std::istringstream meta(LeArquivoInteiro(nome.substr(0, nome.size() - 4) + ".meta"));
        std::string linha;
        while (std::getline(meta, linha)) {
            if (linha.rfind("args=", 0) == 0) r.Args = Trim(linha.substr(5));
            if (linha.rfind("observados=", 0) == 0) r.Observados = std::atoi(linha.c_str() + 11);
        }
        lista.push_back(std::move(r));
    }
    return lista;
}

// Counts all the requests in the folder, not those that arrive after the call: to wait for one
// more after three, pass 4. The folder is looked at before the clock, so a timeout of 0 still
// makes one check.
bool GerenciadorTEFSimulado::EsperaRecebidas(size_t n, int timeoutMs) const {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::error_code ec;
        size_t k = 0;
        for (const auto& e : fs::directory_iterator(FCfg.Trabalho + "/recebidas", ec))
            if (e.path().extension() == ".txt") ++k;
        if (k >= n) return true;
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::vector<LancamentoTEF> GerenciadorTEFSimulado::Razao() const { return LeRazaoTEF(FCfg.Trabalho + "/razao.txt"); }

// Returns the first entry with that number; callers tell a miss by the empty NSU of the default
// entry.
LancamentoTEF GerenciadorTEFSimulado::Lancamento(const std::string& nsu) const {
    for (const auto& l : Razao())
        if (l.NSU == nsu) return l;
    return {};
}

}  // namespace vantre::test
