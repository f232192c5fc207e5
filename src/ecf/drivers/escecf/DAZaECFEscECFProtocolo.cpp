// The ESC/ECF driver's serial exchange and the driver object that owns it.
#include "base/Format.h"
#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"

namespace vantre {

namespace {

// Runs the byte exchange of the serial protocol and builds the driver that delegates to it.
// EnviaComando_ECF synchronises if needed, transmits the frame and starts the read. While bytes
// arrive, VerificaFimLeitura judges them by the first one, polls or resends, and returns true only
// when the final answer is in. Both share the failure counter, the block number and the driver's
// command and reply objects, which EnviaComando_ECF resets before each transmission. A lost
// sequence makes it synchronise again and repeat the command.
constexpr char kProtEscSOH = '\x01', kProtEscENQ = '\x05', kProtEscACK = '\x06', kProtEscDC1 = '\x11',
               kProtEscNAK = '\x15', kProtEscSYN = '\x16';

// Dividing by 1000.0 keeps fractions of a second: 50 ms becomes 0.05 and not 0. The deadline comes
// from the same clock that VerificaFimLeitura compares it with.
TDateTime ProtEscDaquiA(int milissegundos) { return SomaSegundos(TempoECF().Agora(), milissegundos / 1000.0); }

}  // namespace

// ---- the driver ----

TDAZaECFEscECF::TDAZaECFEscECF(TDAZaECFDono* AOwner)
    : TDAZaECFClass(AOwner), fsProtocolo(std::make_unique<TDAZaECFEscECFProtocolo>(this)) {
    if (fpDevice) fpDevice->SetHandShake(hsDTR_DSR);
    fpPaginaDeCodigo = 1252;
    fpModeloStr = "EscECF";
    fpColunas = 48;
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
}

TDAZaECFEscECF::~TDAZaECFEscECF() = default;

// Sending and end-of-read detection both go to the protocol object, so replacing that object
// changes the whole exchange.
std::string TDAZaECFEscECF::EnviaComando_ECF(const std::string& cmd) { return fsProtocolo->EnviaComando_ECF(cmd); }

bool TDAZaECFEscECF::VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) {
    return fsProtocolo->VerificaFimLeitura(Retorno, TempoLimite);
}

// ---- the serial protocol ----

void TDAZaECFEscECFProtocolo::Ativar() {
    TDAZaECFEscECF& d = *fsECF;
    // The base activation is called by its qualified name, so it bypasses the driver's own
    // override of Ativar.
    d.ExigePortaSerial();
    d.TDAZaECFClass::Ativar();
    TDAZaDevice* dev = d.Device();
    // Flow control is settled by trial: if the device is not on line, DTR/DSR is set, and if that
    // does not help, handshaking is turned off. No error is raised here when the last attempt
    // fails as well.
    if (!dev->EmLinha(d.TimeOut())) {
        if (dev->HandShake() != hsDTR_DSR) dev->SetHandShake(hsDTR_DSR);
        if (!dev->EmLinha(d.TimeOut()) && dev->HandShake() != hsNenhum) dev->SetHandShake(hsNenhum);
    }
    fsSincronizou = false;
    fsTentativasSincronizacao = 0;
    fsTimeOutStatus = TDateTime();
    d.RespostasComando().Clear();
    Sincroniza();
}

void TDAZaECFEscECFProtocolo::Desativar() { fsECF->Desativar(); }

// Does nothing on the line while fsSincronizou is true, so a caller wanting a new synchronisation
// must clear the flag first. After six failures it returns without raising and leaves the flag
// false, and the next command tries again.
void TDAZaECFEscECFProtocolo::Sincroniza() {
    TDAZaECFEscECF& d = *fsECF;
    TDAZaDevice* dev = d.Device();
    fsFalhas = 0;
    while (dev && !fsSincronizou && fsFalhas < 6) {
        d.GravaLog(std::string("    Sincronismo TX -> ") + kProtEscSYN, true);
        std::string rx;
        try {
            dev->EnviaString(std::string(1, kProtEscSYN));
            rx = dev->LeString(2000, 2);
        } catch (const Exception&) {
            rx.clear();
        }
        d.GravaLog("    Sincronismo RX <- " + rx, true);
        if (rx.size() == 2 && rx[0] == kProtEscSYN) {
            // The printer's answer carries its sequence number and the next frame must use the
            // following one; the cast wraps it, so 255 gives 0.
            d.fsComando.SetSEQ(uint8_t(uint8_t(rx[1]) + 1));
            fsSincronizou = true;
        } else {
            ++fsFalhas;
            d.GravaLog("     Falha SYN: " + std::to_string(fsFalhas));
            dev->Limpar();
            TempoECF().Dorme(100);
        }
    }
}

void TDAZaECFEscECFProtocolo::EnviaPedidoStatus(std::string& Retorno, TDateTime& TempoLimite) {
    TDAZaECFEscECF& d = *fsECF;
    // The braces build a string of exactly two characters, so a block number of 0 is still sent as
    // a byte.
    const std::string pedido{kProtEscENQ, char(fsSPR)};
    d.GravaLog("         Status TX -> " + pedido, true);
    d.Device()->EnviaString(pedido);
    Retorno.clear();
    // Two deadlines start again with each poll: one second for an answer to this poll, and the
    // driver's full time-out, converted from seconds, for the read.
    fsTimeOutStatus = ProtEscDaquiA(1000);
    TempoLimite = ProtEscDaquiA(d.TimeOut() * 1000);
}

void TDAZaECFEscECFProtocolo::Reenvia() {
    TDAZaECFEscECF& d = *fsECF;
    d.GravaLog("        Reenvio TX -> " + d.fpComandoEnviado, true);
    d.Device()->EnviaString(d.fpComandoEnviado);
}

std::string TDAZaECFEscECFProtocolo::EnviaComando_ECF(const std::string& ACmd) {
    TDAZaECFEscECF& d = *fsECF;
    TDAZaECFEscECFComando& cmd = d.fsComando;
    TDAZaECFEscECFResposta& resp = d.fsResposta;
    TDAZaDevice* dev = d.Device();
    // Restores the device time-out and zeroes the retry count on every way out, exceptions
    // included. The time-out is captured here, before a slow command raises it.
    struct AoSair {
        TDAZaDevice* dev;
        int ms;
        int& tentativas;
        ~AoSair() {
            if (dev) dev->SetTimeOutMilissegundos(ms);
            tentativas = 0;
        }
    } aoSair{dev, dev ? dev->TimeOutMilissegundos() : 0, fsTentativasSincronizacao};

    for (;;) {
        fsWAKCounter = 0;
        fsTimeOutStatus = TDateTime();
        if (!fsSincronizou) Sincroniza();
        // An empty ACmd sends the command object as the caller filled it. The frame is built after
        // synchronising, because that may have changed its SEQ.
        if (!ACmd.empty()) cmd.PreparaComando(ACmd);
        resp.Clear(true);
        const std::string quadro = cmd.Comando();
        if (fsTentativasSincronizacao > 0) d.GravaLog("         Status TX -> " + quadro, true);
        fsACK = false;
        fsFalhas = 0;
        fsSPR = 0;
        fsUltimoBloco.clear();
        fsBytesBlocos = 0;
        d.fpComandoEnviado.clear();
        d.fpRespostaComando.clear();
        if (dev && cmd.TimeOut() > d.TimeOut()) dev->SetTimeOut(cmd.TimeOut());
        if (dev) dev->Limpar();
        for (;;) {
            if (dev) dev->Limpar();
            if (d.TransmiteComando(quadro)) break;
        }
        d.fpComandoEnviado = quadro;
        d.LeResposta();
        d.GravaLog("            Resposta: SEQ:" + std::to_string(resp.SEQ()) + " CMD:" + std::to_string(resp.CMD()) +
                       " EXT:" + std::to_string(resp.EXT()) + " CAT:" + std::to_string(resp.CAT()) +
                       " RET:" + resp.RET().RET() + " TBR:" + std::to_string(resp.TBR()) + " BRS:\"" + resp.BRS() +
                       "\" CHK:" + std::to_string(resp.CHK()),
                   true);
        // The number advances before the reply's error is examined, so a refused command uses up
        // its sequence number too.
        cmd.SetSEQ(uint8_t(cmd.SEQ() + 1));

        std::string erro;
        if (resp.CAT() != 0) {
            try {
                erro = resp.DescreveErroResposta(d.fsMarca);
            } catch (const Exception& e) {
                erro = "Resposta do ECF inválida\r\n" + e.Message();
            }
        }
        // Both recoveries share one counter: values 0 to 4 allow a repeat, so a command is sent at
        // most six times before its error is reported.
        if (!erro.empty() && fsTentativasSincronizacao <= 4) {
            if (resp.CAT() == 15 && resp.RET().ECF() == 1) {
                d.GravaLog("    Falha SYN - RX <- " + resp.Resposta(), true);
                fsSincronizou = false;
                ++fsTentativasSincronizacao;
                continue;
            }
            if (d.fsMarca == TDAZaECFEscECFMarca::Daruma && resp.CAT() == 16 && resp.RET().ECF() == 140) {
                d.GravaLog("    Daruma Erro:140 - RX <- " + resp.Resposta(), true);
                TempoECF().Dorme(200);
                fsSincronizou = false;
                ++fsTentativasSincronizacao;
                continue;
            }
        }
        if (!erro.empty())
            d.ErroRetornadoImpressora(erro, resp.CAT() == 12);
        else
            d.PausaAposComando();
        return d.fpRespostaComando;
    }
}

bool TDAZaECFEscECFProtocolo::VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) {
    TDAZaECFEscECF& d = *fsECF;
    TDAZaECFEscECFComando& cmd = d.fsComando;
    TDAZaECFEscECFResposta& resp = d.fsResposta;
    TDAZaDevice* dev = d.Device();
    bool completa = false;
    if (!Retorno.empty()) {
        const char primeiro = Retorno[0];
        if (primeiro == kProtEscSOH) {
            if (Retorno.size() >= 11) {
                // The data length is little-endian: bytes 2C 01 give 44 + 256 = 300. The block is
                // complete at 312 bytes, that is 11 up to the length, the data and one closing
                // byte.
                const size_t tbr = uint8_t(Retorno[9]) + 256u * uint8_t(Retorno[10]);
                completa = Retorno.size() >= tbr + 12;
            }
        } else if (primeiro == kProtEscACK) {
            fsSPR = 0;
            fsACK = true;
            d.GravaLog("                RX <- " + Retorno, true);
            EnviaPedidoStatus(Retorno, TempoLimite);
        } else if (primeiro == kProtEscDC1 && Retorno.size() >= 6) {
            // After an ACK, a busy reply answers a status poll and is handled further down. Before
            // it, the frame itself was not accepted, so it is sent again after a pause.
            if (fsACK) {
                completa = true;
            } else {
                d.GravaLog("                RX <- " + Retorno, true);
                TempoECF().Dorme(100);
                Reenvia();
                Retorno.clear();
                TempoLimite = ProtEscDaquiA(d.TimeOut() * 1000);
            }
        } else if (primeiro == kProtEscNAK && Retorno.size() >= 6) {
            completa = true;
        }
    }
    if (!completa) {
        // fsTimeOutStatus stays zero until the first poll, so silence before the ACK is left to
        // TempoLimite.
        if (!fsTimeOutStatus.IsZero() && TempoECF().Agora() > fsTimeOutStatus && fsFalhas < 5) {
            ++fsFalhas;
            d.GravaLog("         Falha: " + std::to_string(fsFalhas));
            dev->Limpar();
            TempoECF().Dorme(50);
            // Command 21, the Z reduction, is only polled again here, since resending the frame
            // could ask for it twice. Command 26 gets one extra poll before its frame is resent.
            if ((cmd.CMD() == 26 && fsFalhas == 1) || cmd.CMD() == 21) {
                EnviaPedidoStatus(Retorno, TempoLimite);
            } else {
                Reenvia();
                fsTimeOutStatus = ProtEscDaquiA(1000);
            }
        }
        return false;
    }

    // A block of an earlier exchange is dropped before it is parsed, so its data never joins
    // this reply's parameters.
    if (Retorno[0] == kProtEscSOH && uint8_t(Retorno[1]) != cmd.SEQ()) {
        const std::string msg = "Sequencia de Resposta (" + std::to_string(uint8_t(Retorno[1])) + ")" +
                                "diferente da enviada (" + std::to_string(cmd.SEQ()) + "). Bloco Desprezado";
        d.GravaLog("              Erro <- " + msg + " - " + Retorno, true);
        Retorno.clear();
        ++fsFalhas;
        d.GravaLog("         Falha: " + std::to_string(fsFalhas));
        // From the sixth failure on no poll goes out, and the read is left to run into its
        // deadline.
        if (fsFalhas <= 5) {
            dev->Limpar();
            EnviaPedidoStatus(Retorno, TempoLimite);
        }
        return false;
    }
    resp.SetResposta(Retorno);

    if (Retorno[0] == kProtEscDC1) {
        const bool vigia = (cmd.CMD() == 20 || cmd.CMD() == 22 || cmd.CMD() == 26) &&
                           (d.fsMarca == TDAZaECFEscECFMarca::Bematech || d.fsMarca == TDAZaECFEscECFMarca::Daruma);
        // Each busy reply costs a 50 ms pause, so the count approximates the time waited: with a 5
        // s time-out, 100 counted replies trigger the resend. The test for a count above zero
        // stops a zero time-out from resending on the first one.
        if (vigia && fsWAKCounter > 0 && fsWAKCounter * 50 >= d.TimeOut() * 1000) {
            d.GravaLog("*** ECF em possível loop infinito: " + std::to_string(fsWAKCounter) +
                       " respostas de ocupado. Reenviando o último comando");
            Reenvia();
            Retorno.clear();
            fsWAKCounter = 0;
            TempoLimite = ProtEscDaquiA(d.TimeOut() * 1000);
            return false;
        }
        ++fsWAKCounter;
        d.GravaLog("                RX <- " + Retorno + " (" + std::to_string(fsWAKCounter) + ")", true);
        TempoECF().Dorme(50);
        EnviaPedidoStatus(Retorno, TempoLimite);
        return false;
    }
    fsWAKCounter = 0;
    // With category 0, a clear lowest bit in the ECF code means more blocks follow: 2 continues, 1
    // or 3 ends. The next poll asks for the following block number. A reply with another category
    // ends the read at once.
    if (Retorno[0] == kProtEscSOH && resp.CAT() == 0 && !(resp.RET().ECF() & 1)) {
        d.GravaLog("     " + FormatFloat("0000", resp.TBR()) + " bytes RX <- " + Retorno, true);
        // Every poll moves the deadline, so the reply's whole wait counts only a block other than
        // the one before it as progress: busy replies and the same block again and again leave
        // it running out, and the blocks gathered stay within the longest reply.
        if (Retorno != fsUltimoBloco) d.RespostaAvancou();
        fsUltimoBloco = Retorno;
        fsBytesBlocos += Retorno.size();
        if (fsBytesBlocos > TDAZaECFClass::kMaiorResposta) {
            Retorno.clear();
            // A deadline already one second past makes the read end as timed out, with the
            // oversized reply discarded.
            TempoLimite = SomaSegundos(TempoECF().Agora(), -1);
            return false;
        }
        ++fsSPR;
        EnviaPedidoStatus(Retorno, TempoLimite);
        return false;
    }
    return true;
}

}  // namespace vantre
