#include "devices/DAZaDeviceLPT.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/PortMap.h"

namespace vantre {

namespace {

bool RegularFileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool PathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The send thread: cuts the text in 256-byte pieces and sends each through the driver.
class TDAZaThreadEnviaLPT {
public:
    TDAZaThreadEnviaLPT(TDAZaDeviceClass* owner, std::string texto) : fsTextoAEnviar(std::move(texto)) {
        fsOwner = dynamic_cast<TDAZaDeviceLPT*>(owner);
        if (!fsOwner) throw Exception("Uso Inválido da TDAZaThreadEnviaLPT");
        thread_ = std::thread([this] { Execute(); });
    }
    ~TDAZaThreadEnviaLPT() {
        if (thread_.joinable()) thread_.join();
    }
    int BytesSent() const { return fsBytesSent.load(); }
    bool Finished() const { return finished_.load(); }
    void Terminate() { terminated_ = true; }
    const std::string& Erro() const { return erro_; }  // read after Finished()

private:
    void Execute() {
        try {
            for (size_t i = 0; i < fsTextoAEnviar.size() && !terminated_; i += 256) {
                fsOwner->EnviarStringNormal(fsTextoAEnviar.substr(i, 256));
                fsBytesSent += 256;
            }
        } catch (const Exception& e) {
            erro_ = e.Message();
        }
        finished_ = true;
    }

    std::string fsTextoAEnviar;
    std::atomic<int> fsBytesSent{0};
    TDAZaDeviceLPT* fsOwner = nullptr;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::string erro_;
    std::thread thread_;
};

}  // namespace

TDAZaDeviceLPT::~TDAZaDeviceLPT() { FecharSaida(); }

std::string TDAZaDeviceLPT::NomeArquivo() const {
    std::string nome = fpPorta;
    if (StartsText("FILE:", nome)) nome = nome.substr(5);
    if (fpOwner->DeviceType() == dtParallel) nome = DispositivoParalelo(nome);
    return nome;
}

void TDAZaDeviceLPT::AbrirSaida() {
    std::string nome = NomeArquivo();
    bool arquivo = fpOwner->DeviceType() == dtFile;
    if (UsarStream) {
        int flags = O_WRONLY | O_CLOEXEC | ((arquivo && PathExists(nome)) ? 0 : O_CREAT | O_TRUNC);
        int fd = ::open(nome.c_str(), flags, 0644);
        if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
            std::string sys = std::strerror(errno);
            if (fd >= 0) ::close(fd);
            throw EStreamError(arquivo ? sys : Format("Porta %s não acessível", {fpPorta}));
        }
        ::lseek(fd, 0, SEEK_END);
        streamFd_ = fd;
        return;
    }
    saida_ = std::fopen(nome.c_str(), (arquivo && PathExists(nome)) ? "ab" : "wb");
    if (!saida_) {
        EInOutError e(std::strerror(errno));
        DoException(EInOutError(e.ClassName() + ": " + e.Message()));
    }
}

void TDAZaDeviceLPT::FecharSaida() {
    if (saida_) {
        std::fflush(saida_);
        std::fclose(saida_);
        saida_ = nullptr;
    }
    if (streamFd_ >= 0) {
        ::close(streamFd_);
        streamFd_ = -1;
    }
}

void TDAZaDeviceLPT::Conectar(const std::string& porta, int timeOutMilissegundos) {
    TDAZaDeviceClass::Conectar(porta, timeOutMilissegundos);
    std::string nome = NomeArquivo();
    GravaLog("  NomeArq: " + nome);
    // Only a regular file is deleted: a FILE: port naming a device or a folder is never removed.
    if (fpOwner->DeviceType() == dtFile && RegularFileExists(nome)) {
        GravaLog("  DeleteFile(" + nome + ")");
        ::unlink(nome.c_str());
    }
    EnviarStringNormal("");
}

void TDAZaDeviceLPT::Desconectar(bool ignorarErros) {
    TDAZaDeviceClass::Desconectar(ignorarErros);
    FecharSaida();
}

void TDAZaDeviceLPT::EnviarStringNormal(const std::string& bytes) {
    AbrirSaida();
    try {
        EnviarEmBlocos(bytes, [this](const std::string& block) {
            if (streamFd_ >= 0) {
                size_t done = 0;
                while (done < block.size()) {
                    ssize_t n = ::write(streamFd_, block.data() + done, block.size() - done);
                    if (n <= 0) throw EStreamError(Format("Erro gravando em: %s ", {fpPorta}));
                    done += size_t(n);
                }
                ::fsync(streamFd_);
            } else if (std::fwrite(block.data(), 1, block.size(), saida_) != block.size() || std::fflush(saida_) != 0) {
                throw EInOutError(std::strerror(errno));
            }
        });
    } catch (...) {
        FecharSaida();
        throw;
    }
    FecharSaida();
}

void TDAZaDeviceLPT::EnviarComThread(const std::string& bytes) {
    auto thread = std::make_unique<TDAZaThreadEnviaLPT>(this, bytes);
    int ultimo = -1;
    auto deadline = std::chrono::steady_clock::now();
    bool falhou = false;
    while (!thread->Finished()) {
        if (thread->BytesSent() != ultimo) {
            ultimo = thread->BytesSent();
            deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeOutMilissegundos());
        }
        if (fpOwner->ProcessMessages()) vantre::ProcessMessages();
        if (std::chrono::steady_clock::now() > deadline) {
            falhou = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    thread->Terminate();
    if (falhou) {
        // The thread may stay blocked in the system write; it is left to finish on its own and
        // its object is freed when it does.
        std::thread([t = thread.release()] { delete t; }).detach();
        DoException(Exception(Format("Erro gravando em: %s ", {fpPorta})));
    }
    if (!thread->Erro().empty()) DoException(Exception(thread->Erro()));
}

void TDAZaDeviceLPT::EnviaString(const std::string& bytes) {
    GravaLog(std::string("  TDAZaDeviceLPT.EnviaString ") + (UsarThread ? " - UsarThread" : ""));
    if (UsarThread)
        EnviarComThread(bytes);
    else
        EnviarStringNormal(bytes);
}

}  // namespace vantre
