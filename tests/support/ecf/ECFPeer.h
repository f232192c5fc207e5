#pragma once
// The simulated fiscal printer: a pseudo-terminal whose far end keeps a real fiscal memory (a
// fiscal-printer component TDAZaECF on the virtual printer) and answers in a brand's frames
// through that brand's codec (ECFPeerCodec.h). The driver under test opens Path() as its serial
// port and puts Linhas() on it (DSR and CTS up, every DTR/RTS change recorded).
//
// The memory lives in the peer (the test reads it through Memoria/ECF) or, with a file name, in
// that file, so a peer started again in another process finds it as it was left.
//
// Scripted faults apply to the next frames: the printer busy n times, a NAK, a reply with a bad
// check, silence, a late or split reply, a status sent on its own, garbage ahead of a reply; and
// what it sends may be changed as it goes, or kept coming (a printer that keeps answering). A
// frame the host sends again (same bytes, same sequence number) after its reply was lost gets
// that reply again and does not run twice. Everything on the line is kept as a hex transcript.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ecf/DAZaECFTipos.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/ECFPeerCodec.h"

namespace vantre {
class TDAZaECF;
class TDAZaECFVirtual;
class TDAZaECFVirtualClass;
}  // namespace vantre

namespace vantre::test {

class ECFPeer {
public:
    // `arquivoMemoria`: the memory's file (created with the initial memory when missing); empty
    // keeps it in the peer.
    explicit ECFPeer(std::unique_ptr<ECFPeerCodec> codec, const std::string& arquivoMemoria = "");
    ~ECFPeer();
    ECFPeer(const ECFPeer&) = delete;
    ECFPeer& operator=(const ECFPeer&) = delete;

    const std::string& Path() const { return pty_.Path(); }
    const std::shared_ptr<SerialLinesStandIn>& Linhas() const { return linhas_; }
    ECFPeerCodec& Codec() { return *codec_; }

    // Starts answering (the memory is active from construction).
    void Start();

    // ---- the fiscal memory (under the peer's lock) ----
    // Runs `f` on the memory; the peer answers nothing meanwhile.
    void Memoria(const std::function<void(TDAZaECF& ecf, TDAZaECFVirtualClass& memoria)>& f);
    // For command rows and codecs, which already run under the lock.
    TDAZaECF& ECF() { return *ecf_; }
    TDAZaECFVirtualClass& Virtual();
    // Shortcuts.
    TDAZaECFEstado Estado();
    int COO();
    double GrandeTotal();
    double Subtotal();
    double TotalPago();
    int Itens();  // items of the current or last coupon, cancelled ones included
    // The consumer of the document being printed, as printers take it: once per document (at
    // its opening or later); another identification in the same document is refused with
    // EDAZaECFErro "Dados do consumidor já impresso." (each codec's error table gives its code).
    void IdentificaConsumidor(const std::string& documento, const std::string& nome, const std::string& endereco);

    // ---- scripted faults, for the next frames ----
    void Ocupado(int vezes);                   // answered with the codec's busy reply, not run
    void Nak(int vezes = 1);                   // answered with the codec's NAK, not run
    void VerificacaoErrada(int vezes = 1);     // replies whose last byte is corrupted
    void Silencio(int vezes = 1);              // frames not answered, not run
    void Atraso(int ms);                       // each reply waits this long first (0: none)
    void Divide(int pedacos, int intervaloMs);  // each reply in pieces with a gap (1: whole)
    void StatusEspontaneo();                   // the codec's own status, sent at once
    void Lixo(const std::string& bytes);       // sent ahead of the next reply

    // ---- what the printer sends, changed or kept coming ----
    // What goes out: the acknowledgement of a frame (or its refusal), a reply, or the answer to
    // the host's control bytes (ACK, NAK, ENQ, EOT, a poll).
    enum class Envio { Recebido, Resposta, Controle };
    // Everything the printer sends passes through `altera` first, with what it answers (the
    // command's key of a frame, the control bytes themselves) and the bytes as the codec made
    // them; it returns what goes (empty: nothing). The scripted faults above apply after it.
    // Null: everything goes as made.
    using Alteracao = std::function<std::string(Envio envio, const std::string& comando, const std::string& bytes)>;
    void Altera(Alteracao altera);
    // A printer that keeps answering: `bytes` again every `intervaloMs` from now (the same answer
    // again and again, a line that keeps feeding), for `duranteMs` (0: without end) and until the
    // host's next frame, or with `aposQuadros` past the host's frames too. Alimenta("") stops it.
    void Alimenta(const std::string& bytes, int intervaloMs, int duranteMs = 0, bool aposQuadros = false);

    // ---- what happened ----
    // One line per burst: "H> 02 4E 53 03 A1" from the host, "P< ..." from the printer.
    std::vector<std::string> Transcricao() const;
    std::string TranscricaoTexto() const;  // the lines joined by "\n"
    std::vector<int> Velocidades() const;  // each line speed seen, in order
    std::vector<std::string> Comandos() const;  // the commands run, in order
    int Executados(const std::string& comando) const;
    // The last reply sent to a frame (for a codec that sends it again when the host asks).
    std::string UltimaResposta() const;
    // What went wrong inside the peer itself (an exception other than EDAZaECFErro), else empty.
    std::string Falha() const;
    // Runs an operation the driver must refuse before it sends anything (an amount that does not
    // fit): the refusal's message (EDAZaECFCMDInvalido); "sem erro" when it went through, and
    // "enviado: " + the first line the printer got when anything reached it.
    std::string RecusaSemEnvio(const std::function<void()>& operacao);

private:
    void Serve(std::string& pendente, PtyPeer::Line& linha);
    void Trata(const std::string& quadro, PtyPeer::Line& linha);
    ECFPeerResultado Executa(const ECFPeerPedido& pedido);
    void Envia(std::string bytes, PtyPeer::Line& linha, Envio envio, const std::string& comando);
    void Alimentando(PtyPeer::Line& linha);
    void Anota(char lado, const std::string& bytes);

    std::unique_ptr<ECFPeerCodec> codec_;
    std::shared_ptr<SerialLinesStandIn> linhas_ = std::make_shared<SerialLinesStandIn>();
    std::string arquivo_;
    std::vector<std::string> memoria_;  // the memory text when it is kept here
    std::unique_ptr<TDAZaECFVirtual> virtual_;
    std::unique_ptr<TDAZaECF> ecf_;

    mutable std::recursive_mutex mutex_;
    int ocupado_ = 0, nak_ = 0, verificacao_ = 0, silencio_ = 0, atraso_ = 0, pedacos_ = 1, intervalo_ = 0;
    bool status_ = false;
    std::string lixo_;
    Alteracao altera_;
    std::string alimenta_;
    int alimentaMs_ = 0;
    bool alimentaAposQuadros_ = false;
    std::chrono::steady_clock::time_point proximaAlimentacao_, fimAlimentacao_;
    std::string ultimoQuadro_, ultimaResposta_;
    int ultimaSequencia_ = -1;
    int velocidade_ = -1;
    size_t vistos_ = 0;  // bytes of the pending input already in the transcript
    std::vector<std::string> transcricao_;
    std::vector<int> velocidades_;
    std::vector<std::string> comandos_;
    std::string falha_;

    PtyPeer pty_;  // last: its thread stops first
};

}  // namespace vantre::test
