// The driver base's command transport: a command sent, its reply collected in 100 ms slices while
// the screen stays alive, the retry question, and the log of every byte.
#include <algorithm>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/DeviceLog.h"
#include "ecf/DAZaECFClass.h"
#include "ecf/DAZaECFFormMsg.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFTempo.h"

namespace vantre {

namespace {

// Put in front of the collected bytes when the wait fails. AguardaResposta ends normally with it
// in place, and LeResposta turns it into an exception after the wait form is gone.
const char kMarcaErro[] = "DAZaErro: ";

// Log lines are kept in CP1252 so that program text and raw printer bytes can share them; GravaLog
// converts back for the event.
std::string NoSistema(const std::string& texto) { return ToCodePage(texto, "CP1252"); }

}  // namespace

// ---- the log ----

void TDAZaECFClass::GravaLog(const std::string& AString, bool Traduz) {
    // With neither a handler nor a log file, the formatting work is skipped.
    if (!OnGravarLog && fpArqLOG.empty()) return;
    const std::string linha = Traduz ? LogForm(AString) : AString;
    if (OnGravarLog) {
        // A handler that sets this to true keeps the line out of the file.
        bool tratado = false;
        OnGravarLog(FromCodePage(linha, "CP1252"), tratado);
        if (tratado) return;
    }
    if (!fpArqLOG.empty()) AppendLogLine(fpArqLOG, " ", linha);
}

void TDAZaECFClass::LogaErro(const std::string& mensagem) {
    GravaLog("\r\n----------------- ERRO -----------------\r\n" + NoSistema(mensagem) + "\r\n" + std::string(40, '-') +
             "\r\n");
}

// ---- the port ----

void TDAZaECFClass::AtivaPorta() {
    // Does nothing without a device or with the port already open, so both EnviaComando and
    // TransmiteComando can call it freely.
    if (!fpDevice || fpDevice->Ativo()) return;
    GravaLog(NoSistema("   Ativando a porta: " + fpDevice->Porta()));
    fpDevice->Ativar();
}

void TDAZaECFClass::DesativaPorta() {
    if (!fpDevice || !fpDevice->Ativo()) return;
    GravaLog(NoSistema("   Desativando a porta: " + fpDevice->Porta()));
    fpDevice->Desativar();
}

bool TDAZaECFClass::ProcessaMensagens() const { return !fpDevice || fpDevice->ProcessMessages(); }

// ---- a command ----

std::string TDAZaECFClass::EnviaComando(const std::string& cmd) {
    std::string resposta;
    try {
        AtivaPorta();
        GravaLog(NoSistema(fpComandoLOG), true);
        if (fpDevice && !fpDevice->Ativo()) throw EDAZaECFNaoInicializado("Componente DAZaECF não está Ativo");
        // AguardaResposta can process window messages while it waits, so the program may try to
        // send a second command in the middle of the first. That one is refused here.
        if (fsAguardandoResposta)
            throw EDAZaECFOcupado("Componente DAZaECF ocupado\r\nAguardando resposta do comando anterior");
        // The printer is checked before the busy flag is raised, so a printer that is off line
        // does not leave the driver marked as waiting.
        VerificaEmLinha(3);
        fsBytesRec = 0;
        SetAguardandoResposta(true);
        // Shared by success and failure. The flag goes down first, so even an error in the log or
        // the port does not leave the driver busy. fpIgnorarErroSemPapel lasts for one command
        // only.
        auto conclui = [this] {
            SetAguardandoResposta(false);
            fpIgnorarErroSemPapel = false;
            GravaLog("    RX <- " + fpRespostaComando, true);
            if (fsControlePorta) DesativaPorta();
        };
        try {
            resposta = EnviaComando_ECF(cmd);
        } catch (...) {
            conclui();
            throw;
        }
        conclui();
    } catch (const Exception& e) {
        LogaErro(e.Message());
        // A port opened for a command that never ran closes too; never under another's command.
        if (fsControlePorta && !fsAguardandoResposta) {
            // A failure to close the port is dropped so that the caller gets the original error.
            try {
                DesativaPorta();
            } catch (...) {
            }
        }
        fpComandoLOG.clear();
        throw;
    } catch (...) {
        fpComandoLOG.clear();
        throw;
    }
    fpComandoLOG.clear();
    return resposta;
}

std::string TDAZaECFClass::EnviaComando(const std::string& cmd, int lTimeOut) { return EnviaComando(cmd, lTimeOut, 0); }

// Raises the two times for this command only, and never lowers them: with a time-out of 3, asking
// for 6 uses 6, while asking for 2 keeps 3.
std::string TDAZaECFClass::EnviaComando(const std::string& cmd, int lTimeOut, int lTempoInicioMsg) {
    const int tempoInicioMsg = fsTempoInicioMsg;
    // Saved in milliseconds, so that a time-out which is not a whole number of seconds comes back
    // exactly.
    const int timeOutMs = fpDevice ? fpDevice->TimeOutMilissegundos() : 0;
    if (fpDevice && lTimeOut > TimeOut()) fpDevice->SetTimeOut(lTimeOut);
    if (lTempoInicioMsg > fsTempoInicioMsg) fsTempoInicioMsg = lTempoInicioMsg;
    auto restaura = [&] {
        fsTempoInicioMsg = tempoInicioMsg;
        if (fpDevice) fpDevice->SetTimeOutMilissegundos(timeOutMs);
    };
    std::string resposta;
    try {
        resposta = EnviaComando(cmd);
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
    return resposta;
}

// True means the bytes were handed over, or there is no device. False means the user chose to try
// again, and the caller has to send the command once more. A refusal throws.
bool TDAZaECFClass::TransmiteComando(const std::string& cmd) {
    if (!fpDevice) return true;
    AtivaPorta();
    GravaLog("                TX -> " + cmd, true);
    try {
        fpDevice->EnviaString(cmd);
        return true;
    } catch (const Exception&) {
        if (PerguntaRetentar(Format("Comandos não estão sendo enviados para Impressora %s ", {ModeloStr()}),
                             "TransmitirComando"))
            return false;
        throw EDAZaECFSemResposta(Format("Erro ao enviar comandos para a Impressora %s ", {ModeloStr()}));
    }
}

// Each "yes" tests the printer again, with no limit on the number of tries. With fsRetentar off,
// the first failure throws without a question.
void TDAZaECFClass::VerificaEmLinha(int TimeOut) {
    for (;;) {
        if (EmLinha(TimeOut)) return;
        if (!fsRetentar) break;
        if (!PerguntaRetentar(Format("A impressora %s não está pronta.", {ModeloStr()}), "VerEmLinha")) break;
    }
    throw EDAZaECFSemResposta(Format("Impressora %s não está em linha", {ModeloStr()}));
}

// ---- the reply ----

void TDAZaECFClass::LeResposta() {
    // With no system-wide input block here, the wait runs inside the modal wait form, which holds
    // the program's own keyboard and mouse while the printer works.
    TDAZaECFHostFormMsg* host = HostFormMsgECF();
    // The form is used only if it would have at least 2 seconds to show, or if printing is
    // awaited. With a time-out of 6 and the message starting at 3 it opens; with 4 and 3 it does
    // not. The null test precedes the call on `host`.
    const bool comForm = (fsExibeMensagem || fsBloqueiaMouseTeclado) &&
                         (fsAguardaImpressao || TimeOut() - fsTempoInicioMsg >= 2) && fsFormMsgControla && host &&
                         host->ExibeJanelaPrincipal();
    if (comForm)
        FormMsgDoProcedure([this] { AguardaResposta(); }, 0);
    else
        AguardaResposta();
    if (fpRespostaComando.rfind("DAZaErro:", 0) == 0) {
        // Removes the mark without its terminating zero, so the log shows just the bytes that did
        // arrive.
        fpRespostaComando.erase(0, sizeof kMarcaErro - 1);
        GravaLog("RespostaComando: " + fpRespostaComando, true);
        throw EDAZaECFTimeOut(Format("Impressora %s não está respondendo", {ModeloStr()}));
    }
}

void TDAZaECFClass::RespostaAvancou() { fsPrazoResposta = SomaSegundos(Agora(), kTemposResposta * TimeOut()); }

// A zero deadline means that no wait is running, so nothing can have expired.
bool TDAZaECFClass::PrazoRespostaEsgotado() const { return !fsPrazoResposta.IsZero() && Agora() > fsPrazoResposta; }

// Collects the reply into fpRespostaComando until VerificaFimLeitura accepts it, then, if asked,
// waits for printing to end. A time-out does not throw here; it leaves the error mark for
// LeResposta.
void TDAZaECFClass::AguardaResposta() {
    if (!fpDevice) return;
    struct AoFim {
        TDAZaECFClass& d;
        // Runs on a break and on an exception alike. The handler's errors are swallowed, since one
        // escaping a destructor would end the program.
        ~AoFim() {
            d.fsAguardaImpressao = false;
            d.fsPrazoResposta = TDateTime();
            try {
                if (d.OnMsgAguarde) d.OnMsgAguarde("");
            } catch (...) {
            }
        }
    } aoFim{*this};

    fpRespostaComando.clear();
    const bool pinta = fsFormMsgExiste && fsFormMsgControla;
    // `limite` is the printer's silence, moved by every byte; the whole wait (fsPrazoResposta)
    // bounds a printer that never stops answering.
    TDateTime limite = SomaSegundos(Agora(), TimeOut());
    RespostaAvancou();
    // Whichever deadline comes first applies, so steady bytes extend the silence limit but not the
    // whole wait.
    auto prazo = [&] { return fsPrazoResposta < limite ? fsPrazoResposta : limite; };
    const TDateTime inicioMsg = SomaSegundos(Agora(), fsTempoInicioMsg);
    bool completa = false, fim = false, imprimindo = false;
    do {
        if (pinta && !(Agora() < inicioMsg)) {
            const int restam = SegundosAte(prazo(), Agora());
            // The countdown shows only after about 2 seconds of silence: with a time-out of 10 and
            // 9 seconds left the working message stays, and with 8 left the countdown shows 8.
            FormMsgPinta(TimeOut() - restam < 2 ? fsMsgTrabalhando : FormataMensagem(fsMsgAguarde, {restam}));
        }
        if (Agora() > prazo()) {
            if (fsRetentar) {
                if (pinta && fsFormMsg) fsFormMsg->Encolhe();
                if (PerguntaRetentar(Format("A impressora %s não está repondendo.", {ModeloStr()}), "LerResposta")) {
                    // Both deadlines are renewed, otherwise the one already past would fail the
                    // test just below.
                    limite = SomaSegundos(Agora(), TimeOut());
                    RespostaAvancou();
                }
            }
            // Tested again because a "yes" moves the deadlines. Without one, the wait ends with
            // the mark in front of any partial reply.
            if (Agora() > prazo()) {
                fpRespostaComando.insert(0, kMarcaErro);
                break;
            }
        }
        if (completa) {
            if (fsAguardaImpressao) {
                // Printing is a wait of its own: its whole wait starts when the reply came.
                if (!imprimindo) RespostaAvancou();
                imprimindo = true;
                fim = VerificaFimImpressao(limite);
                // Pauses between status checks so that the printer is not queried without a break.
                if (!fim) Dorme(200);
            } else {
                fim = true;
            }
        } else {
            try {
                // Reads for up to 100 ms. An exception is treated as no data in this slice, and
                // the loop tries again until a deadline passes.
                fpRespostaComando += fpDevice->LeString(100, 0, "");
            } catch (const Exception&) {
                Dorme(10);
            }
            if (fpRespostaComando.size() != fsBytesRec) {
                limite = SomaSegundos(Agora(), TimeOut());
                fsBytesRec = fpRespostaComando.size();
            }
            // Stops a device that keeps sending without ever completing a reply, which would
            // otherwise grow the string until the whole wait ran out. It is reported like a
            // time-out.
            if (fpRespostaComando.size() > kMaiorResposta) {
                fpRespostaComando.insert(0, kMarcaErro);
                break;
            }
            completa = VerificaFimLeitura(fpRespostaComando, limite);
        }
        if (fpDevice->ProcessMessages()) ProcessMessages();
    } while (!fim);
}

// ---- questions ----

bool TDAZaECFClass::PerguntaRetentar(const std::string& Texto, const std::string& Situacao) {
    bool resposta = false;
    // Remembered because BloqueiaEntrada changes the flag. Input is released first so that the
    // user can answer, and the block is asked for again afterwards, also when the handler throws.
    const bool bloqueado = fsUsandoBlockInput;
    if (bloqueado) BloqueiaEntrada(false, true);
    try {
        if (OnMsgRetentar)
            OnMsgRetentar(Texto, Situacao, resposta);
        else if (fsRetentar)
            resposta = MessageBox(Texto + "\r\n\r\n" + "Deseja tentar novamente ?", "Atenção", DialogIcon::Question,
                                  DialogButtons::YesNo) == DialogResult::Yes;
    } catch (...) {
        if (bloqueado) BloqueiaEntrada(true, false);
        throw;
    }
    if (bloqueado) BloqueiaEntrada(true, false);
    return resposta;
}

// Neither argument has an effect here; the flag just ends up off.
void TDAZaECFClass::BloqueiaEntrada(bool, bool) { fsUsandoBlockInput = false; }

// ---- line by line ----

void TDAZaECFClass::ImprimeLinhaALinha(const std::string& Texto, const std::string& Cmd) {
    // An empty text becomes one line of blanks, so there is still a line to print.
    const std::string texto = Texto.empty() ? std::string(size_t(std::max(fpColunas, 1)), ' ') : Texto;
    for (const std::string& linha : AjustaLinhas(texto, fpColunas)) {
        // Each line is a full command of its own, with at least 6 seconds of time-out. An error in
        // one stops the rest, and the lines before it are already printed.
        EnviaComando(Cmd + CampoTexto(linha, fpColunas), 6);
        if (!fpTermica) Dorme(100);
        // The result and any error of this check are ignored; the next EnviaComando does its own
        // check with VerificaEmLinha.
        try {
            EmLinha(1);
        } catch (...) {
        }
    }
}

}  // namespace vantre
