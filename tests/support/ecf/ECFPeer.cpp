/*
 * Plays the printer's side of a serial line on top of a live fiscal memory. PtyPeer hands the
 * pending bytes to Serve, which cuts them into control bytes and frames with the codec; Trata
 * applies the scripted faults, Executa runs the command's table row, and Envia changes, spoils,
 * splits and writes the answer. Tests and the serving code share the fault settings, the memory
 * and the records under one mutex, recursive because table rows call the peer's locking methods
 * while Serve already holds it. The constructor leaves the memory active, and Start comes after
 * it.
 */
#include "support/ecf/ECFPeer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFVirtual.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"

namespace vantre::test {

namespace {

// The unsigned char matters: a signed 0x95 would print as FFFFFF95. The buffer fits a space, two
// digits and the terminator; bytes 02 4E give "02 4E".
std::string Hex(const std::string& bytes) {
    std::string r;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, r.empty() ? "%02X" : " %02X", c);
        r += b;
    }
    return r;
}

}  // namespace

// Compares the transcript before and after the operation. Call it without the peer's lock, or
// Serve could not note what arrives during the waits. Exceptions other than EDAZaECFCMDInvalido
// pass through to the caller.
std::string ECFPeer::RecusaSemEnvio(const std::function<void()>& operacao) {
    // The line quiet first (the acknowledgement of the last reply may still be on its way) and
    // again afterwards, so that what is counted is the operation's own.
    auto quieto = [this] {
        size_t visto = Transcricao().size();
        // Quiet means no new line within 50 ms. After 40 rounds, about 2 s, it goes on even if the
        // line is still busy, so endless feeding cannot hang a test.
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const size_t agora = Transcricao().size();
            if (agora == visto) return;
            visto = agora;
        }
    };
    quieto();
    const size_t antes = Transcricao().size();
    std::string r = "sem erro";
    try {
        operacao();
    } catch (const EDAZaECFCMDInvalido& e) {
        r = e.Message();
    }
    quieto();
    const std::vector<std::string> depois = Transcricao();
    // Traffic outranks the refusal message. With 4 lines before and 5 after, depois[4] is the
    // first new one.
    return depois.size() > antes ? "enviado: " + depois[antes] : r;
}

std::string CampoResposta(double valor, int casas, int digitos) {
    return CampoValor(valor, casas, digitos, "Resposta do simulador", true);
}

ECFPeer::ECFPeer(std::unique_ptr<ECFPeerCodec> codec, const std::string& arquivoMemoria)
    : codec_(std::move(codec)), arquivo_(arquivoMemoria) {
    linhas_->SetDSR(true);
    linhas_->SetCTS(true);
    virtual_ = std::make_unique<TDAZaECFVirtual>();
    TDAZaECFVirtualClass& memoria = Virtual();
    if (arquivo_.empty()) {
        // Both handlers must be in place before Ativar. memoria_ is filled by the write handler
        // alone, so a first read relies on CriarMemoriaInicial ending in a write.
        memoria.QuandoLerArqINI = [this](std::vector<std::string>& conteudo, bool& tratado) {
            if (memoria_.empty()) Virtual().CriarMemoriaInicial();
            conteudo = memoria_;
            tratado = true;
        };
        memoria.QuandoGravarArqINI = [this](std::vector<std::string>& conteudo, bool& tratado) {
            memoria_ = conteudo;
            tratado = true;
        };
    } else {
        memoria.SetNomeArqINI(arquivo_);
    }
    ecf_ = std::make_unique<TDAZaECF>();
    virtual_->SetECF(ecf_.get());
    ecf_->SetModelo(ecfECFVirtual);
    ecf_->SetArredondaItemMFD(true);
    ecf_->Ativar();
    // Registered last, once the memory is active, so no frame can meet a half-built peer.
    pty_.Serve([this](std::string& pendente, PtyPeer::Line& linha) { Serve(pendente, linha); });
}

// Defaulted here because the header only forward-declares the component types, and unique_ptr
// needs them complete to delete them.
ECFPeer::~ECFPeer() = default;

void ECFPeer::Start() { pty_.Start(); }

TDAZaECFVirtualClass& ECFPeer::Virtual() { return virtual_->VirtualClass(); }

void ECFPeer::Memoria(const std::function<void(TDAZaECF& ecf, TDAZaECFVirtualClass& memoria)>& f) {
    // Holding the lock stops Serve, so f must not wait for a driver's exchange with this peer.
    // Calls such as Estado() inside f are fine, as the mutex is recursive.
    std::lock_guard<std::recursive_mutex> l(mutex_);
    f(*ecf_, Virtual());
}

void ECFPeer::IdentificaConsumidor(const std::string& documento, const std::string& nome, const std::string& endereco) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // The document number alone decides whether a consumer is already there. Thrown from a table
    // row, this becomes a coded refusal in Executa.
    if (!ecf_->Consumidor().Documento().empty()) throw EDAZaECFErro("Dados do consumidor já impresso.");
    ecf_->IdentificaConsumidor(documento, nome, endereco);
}

TDAZaECFEstado ECFPeer::Estado() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return ecf_->Estado();
}
int ECFPeer::COO() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // Leading zeros are dropped: "000123" gives 123. Text that does not start with a number makes
    // stoi throw.
    return std::stoi(Virtual().NumCupom());
}
double ECFPeer::GrandeTotal() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return Virtual().GrandeTotal();
}
double ECFPeer::Subtotal() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return Virtual().Subtotal();
}
double ECFPeer::TotalPago() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return Virtual().TotalPago();
}
int ECFPeer::Itens() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return Virtual().Cupom().Itens().Count();
}

// ---- scripted faults ----

void ECFPeer::Ocupado(int vezes) {
    // Sets the count, does not add to it: Ocupado(2) followed by Ocupado(1) leaves one busy reply.
    // The other counted faults work the same way.
    std::lock_guard<std::recursive_mutex> l(mutex_);
    ocupado_ = vezes;
}
void ECFPeer::Nak(int vezes) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    nak_ = vezes;
}
void ECFPeer::VerificacaoErrada(int vezes) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    verificacao_ = vezes;
}
void ECFPeer::Silencio(int vezes) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    silencio_ = vezes;
}
void ECFPeer::Atraso(int ms) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // Stays in force until set again, unlike the counted faults.
    atraso_ = ms;
}
void ECFPeer::Divide(int pedacos, int intervaloMs) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // At least 1, since Envia divides by it.
    pedacos_ = std::max(pedacos, 1);
    intervalo_ = intervaloMs;
}
void ECFPeer::StatusEspontaneo() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // A flag, not a count: several calls before the next pass of Serve send one status.
    status_ = true;
}
void ECFPeer::Lixo(const std::string& bytes) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    lixo_ = bytes;
}
void ECFPeer::Altera(Alteracao altera) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    altera_ = std::move(altera);
}
void ECFPeer::Alimenta(const std::string& bytes, int intervaloMs, int duranteMs, bool aposQuadros) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    alimenta_ = bytes;
    alimentaMs_ = std::max(intervaloMs, 1);
    alimentaAposQuadros_ = aposQuadros;
    proximaAlimentacao_ = std::chrono::steady_clock::now();
    // Without a duration the end is the clock's last instant, which the expiry test in Alimentando
    // does not reach.
    fimAlimentacao_ = duranteMs > 0 ? proximaAlimentacao_ + std::chrono::milliseconds(duranteMs)
                                    : std::chrono::steady_clock::time_point::max();
}

// ---- what happened ----

std::vector<std::string> ECFPeer::Transcricao() const {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // A copy made under the lock, so a test can walk it while the peer keeps adding lines.
    return transcricao_;
}
std::string ECFPeer::TranscricaoTexto() const {
    std::string r;
    for (const auto& linha : Transcricao()) r += linha + "\n";
    return r;
}
std::vector<int> ECFPeer::Velocidades() const {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return velocidades_;
}
std::vector<std::string> ECFPeer::Comandos() const {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return comandos_;
}
int ECFPeer::Executados(const std::string& comando) const {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // Refused commands count too, as Executa notes the key before running the row. Unknown
    // commands, busy answers and repeated frames do not.
    return int(std::count(comandos_.begin(), comandos_.end(), comando));
}
std::string ECFPeer::UltimaResposta() const {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return ultimaResposta_;
}
std::string ECFPeer::Falha() const {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return falha_;
}

void ECFPeer::Anota(char lado, const std::string& bytes) {
    // Callers hold the lock. An empty burst leaves no line; the single byte 06 from the printer
    // becomes "P< 06".
    if (bytes.empty()) return;
    transcricao_.push_back(std::string(1, lado) + (lado == 'H' ? "> " : "< ") + Hex(bytes));
}

// ---- serving ----

void ECFPeer::Serve(std::string& pendente, PtyPeer::Line& linha) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    const int velocidade = linha.Speed();
    // velocidade_ starts at -1, so the first pass records the opening speed as well.
    if (velocidade != velocidade_) {
        velocidade_ = velocidade;
        velocidades_.push_back(velocidade);
        codec_->VelocidadeMudou(velocidade, *this);
    }
    if (status_) {
        status_ = false;
        const std::string status = codec_->StatusEspontaneo(*this);
        Anota('P', status);
        linha.Write(status);
    }
    // Notes just the bytes that are new. If a 10-byte frame comes as 4 and then 6, the first pass
    // notes 4 and keeps them pending, and the second starts at offset 4.
    if (pendente.size() > vistos_) Anota('H', pendente.substr(vistos_));
    while (!pendente.empty() && !linha.Stopping()) {
        std::string resposta;
        // Control bytes are tried before frames. The count is capped to what is pending, so a
        // codec that claims more than arrived cannot make controle and the erase disagree.
        if (const size_t n = codec_->Controle(pendente, *this, resposta); n > 0) {
            const std::string controle = pendente.substr(0, std::min(n, pendente.size()));
            pendente.erase(0, controle.size());
            Envia(resposta, linha, Envio::Controle, controle);
            continue;
        }
        const size_t fim = codec_->FimDoQuadro(pendente);
        // Dropping one byte and trying again finds the next frame start. This test must come
        // before the substr, because Lixo is the largest size_t; 0 means wait for more bytes.
        if (fim == ECFPeerCodec::Lixo) {
            pendente.erase(0, 1);
            continue;
        }
        if (fim == 0) break;
        const std::string quadro = pendente.substr(0, fim);
        pendente.erase(0, fim);
        Trata(quadro, linha);
    }
    vistos_ = pendente.size();
    Alimentando(linha);
}

void ECFPeer::Alimentando(PtyPeer::Line& linha) {
    const auto agora = std::chrono::steady_clock::now();
    if (!alimenta_.empty() && agora > fimAlimentacao_) alimenta_.clear();
    if (alimenta_.empty() || agora < proximaAlimentacao_) return;
    // Counted from now, not from the missed due time, so a late pass sends one burst and not
    // several. Feeding skips Envia, so neither altera_ nor the reply faults touch it.
    proximaAlimentacao_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(alimentaMs_);
    Anota('P', alimenta_);
    linha.Write(alimenta_);
}

ECFPeerResultado ECFPeer::Executa(const ECFPeerPedido& pedido) {
    ECFPeerResultado r;
    const ECFPeerTabela& tabela = codec_->Tabela();
    const auto it = std::find_if(tabela.Comandos.begin(), tabela.Comandos.end(),
                                 [&](const ECFPeerComando& c) { return c.Codigo == pedido.Comando; });
    if (it == tabela.Comandos.end()) {
        r.Ok = false;
        r.Erro = tabela.ComandoDesconhecido;
        r.Mensagem = "Comando desconhecido: " + pedido.Comando;
        return r;
    }
    comandos_.push_back(pedido.Comando);
    auto recusa = [&](const std::string& mensagem) {
        r.Ok = false;
        r.Mensagem = mensagem;
        // The first match wins, so specific pieces go ahead of an empty catch-all. With no match
        // Erro stays empty.
        for (const ECFPeerErro& e : tabela.Erros) {
            if (e.Trecho.empty() || mensagem.find(e.Trecho) != std::string::npos) {
                r.Erro = e.Codigo;
                break;
            }
        }
    };
    try {
        r.Dados = it->Executa(*this, pedido);
    } catch (const EDAZaECFErro& e) {
        recusa(e.Message());
    } catch (const std::exception& e) {
        // An unexpected exception is kept for Falha and still answered as a refusal, so the host
        // gets a reply and serving goes on.
        falha_ += pedido.Comando + ": " + e.what() + "\n";
        recusa(e.what());
    }
    return r;
}

void ECFPeer::Trata(const std::string& quadro, PtyPeer::Line& linha) {
    if (!alimentaAposQuadros_) alimenta_.clear();  // the host's next frame: the feeding stops
    ECFPeerPedido pedido;
    pedido.Quadro = quadro;
    if (!codec_->Decodifica(quadro, pedido)) {
        Envia(codec_->Rejeita(quadro), linha, Envio::Recebido, "");
        return;
    }
    // The order of the checks sets how faults combine: with Silencio(1) and Nak(1), the first
    // valid frame gets nothing, the second a NAK and the third its normal answer. Undecodable
    // frames use up neither.
    if (silencio_ > 0) {
        --silencio_;
        return;
    }
    if (nak_ > 0) {
        --nak_;
        Envia(codec_->Nak(), linha, Envio::Recebido, pedido.Comando);
        return;
    }
    Envia(codec_->Recebido(pedido), linha, Envio::Recebido, pedido.Comando);
    // A protocol without sequence numbers leaves -1 here, and then two equal frames are two
    // commands and both run.
    if (pedido.Sequencia >= 0 && pedido.Sequencia == ultimaSequencia_ && quadro == ultimoQuadro_) {
        Envia(ultimaResposta_, linha, Envio::Resposta, pedido.Comando);
        return;
    }
    // A busy frame is not remembered as the last one, so the host's retry of it runs normally.
    if (ocupado_ > 0) {
        --ocupado_;
        Envia(codec_->Ocupado(pedido, *this), linha, Envio::Resposta, pedido.Comando);
        return;
    }
    const ECFPeerResultado resultado = Executa(pedido);
    const std::string resposta = codec_->Responde(pedido, resultado, *this);
    // Remembered before sending and as the codec made it, so a retry recovers a reply that altera_
    // dropped or a fault spoiled.
    ultimoQuadro_ = quadro;
    ultimaSequencia_ = pedido.Sequencia;
    ultimaResposta_ = resposta;
    Envia(resposta, linha, Envio::Resposta, pedido.Comando);
}

void ECFPeer::Envia(std::string bytes, PtyPeer::Line& linha, Envio envio, const std::string& comando) {
    if (altera_) bytes = altera_(envio, comando, bytes);
    // Nothing to send uses up no fault: garbage and bad checks wait for the next reply that has
    // bytes.
    if (bytes.empty()) return;
    if (envio == Envio::Resposta) {
        if (!lixo_.empty()) {
            Anota('P', lixo_);
            linha.Write(std::exchange(lixo_, std::string()));
        }
        if (verificacao_ > 0) {
            --verificacao_;
            bytes = codec_->ComVerificacaoErrada(bytes);
        }
        // Serve still holds the lock during these pauses, so a test reading the peer waits for
        // them.
        if (atraso_ > 0) linha.Pause(atraso_);
        if (pedacos_ > 1) {
            // Rounded up so that no bytes are left over: 10 bytes in 3 pieces go as 4, 4 and 2.
            // Short replies may make fewer pieces, as 5 bytes in 4 go as 2, 2 and 1.
            const size_t tamanho = (bytes.size() + size_t(pedacos_) - 1) / size_t(pedacos_);
            for (size_t i = 0; i < bytes.size(); i += tamanho) {
                if (i > 0) linha.Pause(intervalo_);
                const std::string pedaco = bytes.substr(i, tamanho);
                Anota('P', pedaco);
                linha.Write(pedaco);
            }
            return;
        }
    }
    Anota('P', bytes);
    linha.Write(bytes);
}

}  // namespace vantre::test
