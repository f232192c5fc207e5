/*
 * Passes each transaction to the current manager, FTEF, and gives the managers the services they
 * call back for: messages, timed waits, the keyboard lock and the choice on a pending transaction,
 * which reach the application through its event handlers. Settings are kept here and copied into
 * the managers, some of them only where a manager still holds the shared value. The required
 * handlers must be assigned before Inicializar, which also makes sure the backup folder exists
 * before a manager starts. Naming a kind in a call makes its manager current, and later calls that
 * name none go to that same manager.
 */
#include "tef/DAZaTEFD.h"

#include "base/Dialogs.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/PastaExterna.h"
#include "base/ProgramFolder.h"
#include "tef/DAZaTEFDGerenciadores.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace vantre {

// The enum value indexes the table directly, so the names must stay in the enum's order. An
// enumerator added without a name here would read past the end. The same holds for the two tables
// below.
std::string NomeOperacaoECF(TDAZaTEFDOperacaoECF v) {
    static const char* n[] = {"opeAbreGerencial", "opeFechaGerencial", "opePulaLinhas",     "opeSubTotalizaCupom",
                              "opeFechaCupom",    "opeFechaVinculado", "opeCancelaCupom",   "opeImprimePagamentos"};
    return n[int(v)];
}

std::string NomeOperacaoMensagem(TDAZaTEFDOperacaoMensagem v) {
    static const char* n[] = {"opmOK",           "opmYesNo",           "opmExibirMsgOperador", "opmRemoverMsgOperador",
                              "opmExibirMsgCliente", "opmRemoverMsgCliente", "opmDestaqueVia"};
    return n[int(v)];
}

std::string NomeTipoRelatorio(TDAZaTEFDTipoRelatorio v) {
    return v == TDAZaTEFDTipoRelatorio::trGerencial ? "trGerencial" : "trVinculado";
}

std::string NomeInfoECF(TDAZaTEFDInfoECF v) {
    static const char* n[] = {"ineSubTotal", "ineEstadoECF", "ineTotalAPagar"};
    return n[int(v)];
}

namespace {

// False for a missing path and also for a plain file of that name, so a true result means a folder
// that can be reached.
bool ExistePasta(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The clock and the sleep are set before the managers are created, because each manager receives
// this object and may use them. The steady clock keeps the waits independent of changes to the
// system time. FTEF must find PayGo in the list: the rest of the class uses it without a null
// check.
TDAZaTEFD::TDAZaTEFD() {
    RelogioMs = [] {
        return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
    Dormir = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    FTEFList = CriarGerenciadoresTEF(*this);
    FTEF = Gerenciador(TDAZaTEFDTipo::gpPayGo);
}

// Members are destroyed in reverse order of declaration: the pending list and the path strings are
// gone before the managers, while the event handlers and the clock still exist. FTEF only points
// into FTEFList and owns nothing.
TDAZaTEFD::~TDAZaTEFD() = default;

// The TEF...() accessors in the header dereference this result directly, so each kind they name
// must be in the list.
TDAZaTEFDClass* TDAZaTEFD::Gerenciador(TDAZaTEFDTipo tipo) const {
    for (const auto& g : FTEFList)
        if (g->Tipo() == tipo) return g.get();
    return nullptr;
}

// --- settings ---

namespace {

[[noreturn]] void RecusarPendentes(const char* propriedade) {
    throw EDAZaTEFDErro(std::string("Existem Respostas Pendentes. Não é possível alterar \"") + propriedade + "\"");
}

}  // namespace

void TDAZaTEFD::SetMultiplosCartoes(bool v) {
    // Setting the value already in force is accepted even with responses pending; only a real
    // change is refused. The next two setters work the same way.
    if (v == FMultiplosCartoes) return;
    if (FRespostasPendentes.Count() > 0) RecusarPendentes("MultiplosCartoes");
    FMultiplosCartoes = v;
}

void TDAZaTEFD::SetAutoEfetuarPagamento(bool v) {
    if (v == FAutoEfetuarPagamento) return;
    if (FRespostasPendentes.Count() > 0) RecusarPendentes("AutoEfetuarPagamento");
    FAutoEfetuarPagamento = v;
}

void TDAZaTEFD::SetAutoFinalizarCupom(bool v) {
    if (v == FAutoFinalizarCupom) return;
    if (FRespostasPendentes.Count() > 0) RecusarPendentes("AutoFinalizarCupom");
    FAutoFinalizarCupom = v;
}

void TDAZaTEFD::SetAutoAtivarGP(bool v) {
    FAutoAtivarGP = v;
    // Overwrites the flag in each manager, even one that was set individually, unlike SetNumVias
    // below.
    for (auto& g : FTEFList) g->AutoAtivarGP = v;
}

void TDAZaTEFD::SetNumVias(int v) {
    if (v == FNumVias) return;
    // Only managers still on the shared value follow the change. Going from 2 to 3, a manager
    // holding 2 moves to 3 and one set to 1 stays at 1. FNumVias is updated after the loop because
    // the comparison needs the old value.
    for (auto& g : FTEFList)
        if (g->NumVias() == FNumVias) g->SetNumVias(v);
    FNumVias = v;
}

void TDAZaTEFD::SetEsperaSTS(int v) {
    if (v == FEsperaSTS) return;
    // Same rule as SetNumVias, limited to the managers that exchange files.
    for (auto& g : FTEFList)
        if (g->EhArquivoTXT() && g->EsperaSTS == FEsperaSTS) g->EsperaSTS = v;
    FEsperaSTS = v;
}

void TDAZaTEFD::SetEsperaSleep(int v) {
    if (v == FEsperaSleep) return;
    if (v < 10) throw EDAZaTEFDErro("Valor mínimo de EsperaSleep deve ser: 10");
    if (v > 500) throw EDAZaTEFDErro("Valor máximo de EsperaSleep deve ser: 500");
    FEsperaSleep = v;
}

std::string TDAZaTEFD::PathBackup() const {
    if (FPathBackup.empty()) return ProgramFolder::File("TEF");
    return CaminhoSobPastaDoPrograma(FPathBackup);
}

void TDAZaTEFD::SetPathBackup(const std::string& v) {
    if (v == FPathBackup) return;
    if (FTEF->Inicializado()) throw EDAZaTEFDErro("PathBackup não pode ser modificado com o DAZaTEFD Inicializado");
    std::string p = Trim(v);
    // Drops one trailing separator, so "TEF/" is kept as "TEF". The size test leaves a lone "/"
    // intact, since removing it would give an empty path, which means the default folder.
    if (p.size() > 1 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    FPathBackup = p;
}

void TDAZaTEFD::SetArqLOG(const std::string& v) {
    if (v == FArqLOG) return;
    for (auto& g : FTEFList)
        if (g->ArqLOG() == FArqLOG) g->SetArqLOG(v);
    FArqLOG = v;
}

void TDAZaTEFD::SetGPAtual(TDAZaTEFDTipo v) {
    // FTEF changes only when a manager is found. After gpNenhum, GPAtual() reports gpNenhum while
    // TEF() still returns the previous manager, so FTEF stays usable.
    if (v != TDAZaTEFDTipo::gpNenhum)
        if (TDAZaTEFDClass* g = Gerenciador(v)) FTEF = g;
    FGPAtual = v;
}

void TDAZaTEFD::SetEstadoReq(TDAZaTEFDReqEstado v) {
    if (v == FEstadoReq) return;
    // Stored before the event fires, so a handler that reads EstadoReq() sees the new state.
    // SetEstadoResp does the same.
    FEstadoReq = v;
    if (OnMudaEstadoReq) OnMudaEstadoReq(v);
}

void TDAZaTEFD::SetEstadoResp(TDAZaTEFDRespEstado v) {
    if (v == FEstadoResp) return;
    FEstadoResp = v;
    if (OnMudaEstadoResp) OnMudaEstadoResp(v);
}

// --- life of the managers ---

void TDAZaTEFD::ExigirEvento(bool atribuido, const char* nome) const {
    if (!atribuido) throw EDAZaTEFDErro(std::string("Evento \"") + nome + "\" não programado");
}

void TDAZaTEFD::Inicializar(TDAZaTEFDTipo GP) {
    ExigirEvento(bool(OnExibeMsg), "OnExibeMsg");
    ExigirEvento(bool(OnComandaECF), "OnComandaECF");
    if (GP == TDAZaTEFDTipo::gpCliSiTef) ExigirEvento(bool(OnAguardaResp), "OnAguardaResp");
    ExigirEvento(bool(OnComandaECFAbreVinculado), "OnComandaECFAbreVinculado");
    ExigirEvento(bool(OnComandaECFImprimeVia), "OnComandaECFImprimeVia");
    ExigirEvento(bool(OnInfoECF), "OnInfoECF");

    const std::string pasta = PathBackup();
    if (!ExistePasta(pasta)) {
        // A failure to create the folder is swallowed because the second check decides: what
        // matters is that the folder exists, whoever created it.
        try {
            CriaDiretorio(pasta);
        } catch (const Exception&) {
        }
        if (!ExistePasta(pasta)) throw EDAZaTEFDErro("Diretório de Backup não existente:\n" + pasta);
    }

    if (GP != TDAZaTEFDTipo::gpNenhum) {
        SetGPAtual(GP);
        TDAZaTEFDClass& g = *FTEF;
        // Habilitado is set only after a successful start, and from then on the calls without a
        // kind include this manager. On failure the manager is shut down and the same exception
        // goes on to the caller.
        try {
            g.Inicializar();
            g.Habilitado = true;
        } catch (...) {
            g.DesInicializar();
            throw;
        }
        return;
    }
    // One manager's failure does not stop the others. The messages are gathered one per line and
    // thrown after the loop, so the managers that did start are still initialized when the caller
    // gets the exception.
    std::string erros;
    for (auto& g : FTEFList) {
        if (!g->Habilitado) continue;
        try {
            g->Inicializar();
        } catch (const std::exception& e) {
            g->DesInicializar();
            erros += std::string(e.what()) + "\n";
        }
    }
    if (!erros.empty()) throw EDAZaTEFDErro(erros);
}

// Habilitado is left as it was, so a later Inicializar without a kind starts an enabled manager
// again.
void TDAZaTEFD::DesInicializar(TDAZaTEFDTipo GP) {
    if (GP != TDAZaTEFDTipo::gpNenhum) {
        SetGPAtual(GP);
        FTEF->DesInicializar();
        return;
    }
    for (auto& g : FTEFList)
        if (g->Habilitado) g->DesInicializar();
}

bool TDAZaTEFD::Inicializado(TDAZaTEFDTipo GP) {
    // Even this query switches the current manager: after Inicializado(gpPayGoWeb), a CRT goes to
    // PayGoWeb.
    if (GP != TDAZaTEFDTipo::gpNenhum) SetGPAtual(GP);
    return FTEF->Inicializado();
}

void TDAZaTEFD::AtivarGP(TDAZaTEFDTipo GP) {
    if (GP != TDAZaTEFDTipo::gpNenhum) {
        SetGPAtual(GP);
        FTEF->AtivarGP();
        return;
    }
    for (auto& g : FTEFList)
        if (g->Habilitado) g->AtivarGP();
}

// --- transactions ---

void TDAZaTEFD::ATV(TDAZaTEFDTipo GP) {
    if (GP != TDAZaTEFDTipo::gpNenhum) SetGPAtual(GP);
    FTEF->ATV();
}

bool TDAZaTEFD::ADM(TDAZaTEFDTipo GP) {
    if (GP != TDAZaTEFDTipo::gpNenhum) SetGPAtual(GP);
    return FTEF->ADM();
}

// Takes no kind, like the transactions below, so the right manager must already be current.
bool TDAZaTEFD::CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado, int Moeda) {
    return FTEF->CRT(Valor, IndiceFPG_ECF, DocumentoVinculado, Moeda);
}

bool TDAZaTEFD::CHQ(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado,
                    const std::string& CMC7, char TipoPessoa, const std::string& DocumentoPessoa, TDateTime DataCheque,
                    const std::string& Banco, const std::string& Agencia, const std::string& AgenciaDC,
                    const std::string& Conta, const std::string& ContaDC, const std::string& Cheque,
                    const std::string& ChequeDC, const std::string& Compensacao) {
    return FTEF->CHQ(Valor, IndiceFPG_ECF, DocumentoVinculado, CMC7, TipoPessoa, DocumentoPessoa, DataCheque, Banco,
                     Agencia, AgenciaDC, Conta, ContaDC, Cheque, ChequeDC, Compensacao);
}

bool TDAZaTEFD::CNC(const std::string& Rede, const std::string& NSU, TDateTime DataHoraTransacao, double Valor,
                    const std::string& CodigoAutorizacaoTransacao) {
    return FTEF->CNC(Rede, NSU, DataHoraTransacao, Valor, CodigoAutorizacaoTransacao);
}

void TDAZaTEFD::CNF(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
                    const std::string& DocumentoVinculado) {
    FTEF->CNF(Rede, NSU, Finalizacao, DocumentoVinculado);
}

void TDAZaTEFD::NCN(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao, double Valor,
                    const std::string& DocumentoVinculado) {
    FTEF->NCN(Rede, NSU, Finalizacao, Valor, DocumentoVinculado);
}

bool TDAZaTEFD::PRE(double Valor, const std::string& DocumentoVinculado, int Moeda) {
    return FTEF->PRE(Valor, DocumentoVinculado, Moeda);
}

bool TDAZaTEFD::CDP(const std::string& EntidadeCliente, std::string& Resposta) {
    return FTEF->CDP(EntidadeCliente, Resposta);
}

void TDAZaTEFD::ExibirMensagemPinPad(const std::string& MsgPinPad) { FTEF->ExibirMensagemPinPad(MsgPinPad); }

// --- services ---

int TDAZaTEFD::DoExibeMsg(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem, bool IniciarTempo) {
    using M = TDAZaTEFDOperacaoMensagem;
    FTEF->GravaLog(FTEF->Name() + " DoExibeMsg: Oper: " + NomeOperacaoMensagem(Operacao) + " Mensagem: " + Mensagem);
    // A reference, so the assignment at the end updates the chosen member. The client display has
    // its own start time, and -1 means no minimum display time is running.
    int64_t& inicio = Operacao == M::opmExibirMsgCliente ? FTempoInicialMensagemCliente : FTempoInicialMensagemOperador;
    // Holds the new message back until the earlier one on this timer has been up for
    // EsperaMinimaMensagemFinal seconds.
    if (inicio >= 0) AguardarTempoMinimoDeExibicao(inicio, EsperaMinimaMensagemFinal);
    if (Operacao == M::opmOK || Operacao == M::opmYesNo || Operacao == M::opmDestaqueVia) RestaurarFocoAplicacao();
    // The operator needs the keyboard to answer these two messages. The result is saved first
    // because unlocking clears FTecladoBloqueado; the lock is then restored only if it was held,
    // also when the handler throws.
    const bool liberar = (Operacao == M::opmOK || Operacao == M::opmYesNo) && FTecladoBloqueado;
    if (liberar) BloquearMouseTeclado(false);
    int resultado = mrNone;
    try {
        if (OnExibeMsg) OnExibeMsg(Operacao, Mensagem, resultado);
    } catch (...) {
        if (liberar) BloquearMouseTeclado(true);
        throw;
    }
    if (liberar) BloquearMouseTeclado(true);
    // Counted from the handler's return, so time spent inside a blocking handler does not shorten
    // the display.
    inicio = IniciarTempo ? AgoraMs() : -1;
    return resultado;
}

void TDAZaTEFD::AguardarTempoMinimoDeExibicao(int64_t inicioMs, int segundos) {
    for (;;) {
        const int64_t passados = AgoraMs() - inicioMs;
        // Integer division counts whole seconds: for a minimum of 5, 4999 ms gives 4 and waits on,
        // while 5000 ms gives 5 and ends. With the default 250 ms sleep that is about 20 rounds.
        if (passados / 1000 >= segundos) break;
        FTEF->GravaLog(FTEF->Name() + " AguardarTempoMinimoDeExibicao: " + FormatFloat("###.##", double(passados) / 1000) +
                       " segundos");
        if (OnAguardaResp) {
            // The handler is told of the wait, but its answer is not read, so it cannot cut the
            // minimum time short.
            bool interromper = false;
            OnAguardaResp("TempoMinimoMensagemFinal", int(passados / 1000), interromper);
        }
        Dormir(FEsperaSleep);
        ProcessMessages();
    }
}

void TDAZaTEFD::DoExibeQRCode(const std::string& Dados) {
    // Without a handler the data travels as a client message: "abc" is shown as "QRCODE=abc" and
    // follows the client timer.
    if (OnExibeQRCode)
        OnExibeQRCode(Dados);
    else
        DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmExibirMsgCliente, "QRCODE=" + Dados);
}

void TDAZaTEFD::BloquearMouseTeclado(bool Bloqueia) {
    // Records what was requested, whether or not a handler acts on it; DoExibeMsg relies on this
    // flag to know if it must unlock.
    FTecladoBloqueado = Bloqueia;
    FTEF->GravaLog(std::string("BloquearMouseTeclado: ") + (Bloqueia ? "SIM" : "NAO"));
    bool tratado = false;
    if (OnBloqueiaMouseTeclado) OnBloqueiaMouseTeclado(Bloqueia, tratado);
    // Runs after the handler has released the input, so that keys typed during the lock can be
    // discarded before they answer the next prompt.
    if (!Bloqueia) LimparTeclado();
    // Without a handler there is nothing to block on this platform: the application's handler
    // is the only way to hold the input.
}

void TDAZaTEFD::LimparTeclado() {
    bool tratado = false;
    if (OnLimpaTeclado) OnLimpaTeclado(tratado);
}

void TDAZaTEFD::RestaurarFocoAplicacao() {
    bool tratado = false;
    if (OnRestauraFocoAplicacao) OnRestauraFocoAplicacao(tratado);
}

bool TDAZaTEFD::ResolverPendente(TDAZaTEFDResp& resp, bool confirmar) {
    // Starts from the component's own choice, which stands unless the handler changes it. Only the
    // decision is returned; carrying it out is left to the caller.
    bool c = confirmar;
    if (OnResolverPendente) OnResolverPendente(resp, c);
    return c;
}

}  // namespace vantre
