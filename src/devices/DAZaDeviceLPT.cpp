/*
 * Writes to a parallel port or a file, opening the output anew for each send. The driver copies
 * its settings into a TDAZaSaidaLPT, and EnviarParaSaida opens a Saida from it, writes the blocks
 * and lets the destructor close it. EnviaString does this either in the calling thread or in a
 * detached one that the caller watches for progress. Conectar takes the exclusive lock first when
 * one is wanted, then removes an old file and tries an empty send.
 */
#include "devices/DAZaDeviceLPT.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/DeviceLog.h"
#include "devices/PortMap.h"

namespace vantre {

namespace {

bool RegularFileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The open output of one send: a stream (exclusive descriptor) or a file handle.
class Saida {
public:
    // When this constructor throws, the destructor does not run, so each failing path must close
    // its own descriptor. Afterwards exactly one of file_ and fd_ is in use. Only a reference to
    // the settings is kept, so they must outlive this object.
    explicit Saida(const TDAZaSaidaLPT& s) : s_(s) {
        // A file port is appended to, or created, never through a link planted under its name (a
        // link to a printer's device is followed); a parallel port is the system's device.
        if (s.Arquivo) {
            int fd = -1;
            try {
                fd = AbreParaAcrescentar(s.NomeArquivo, s.UsarStream ? 0644 : 0666, true);
            } catch (const EInOutError& e) {
                // Stream mode reports EStreamError and handle mode EInOutError, whatever the
                // opening function raised.
                if (s.UsarStream) throw EStreamError(e.Message());
                throw EInOutError("EInOutError: " + e.Message());
            }
            if (!s.UsarStream) {
                file_ = ::fdopen(fd, "ab");
                if (!file_) {
                    // The error number is saved first because close may change errno.
                    const int erro = errno;
                    ::close(fd);
                    throw EInOutError(std::string("EInOutError: ") + std::strerror(erro));
                }
                return;
            }
            // LOCK_NB makes a file locked elsewhere fail at once instead of waiting; closing the
            // descriptor at the end of the send releases the lock.
            if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const std::string sys = std::strerror(errno);
                ::close(fd);
                throw EStreamError(sys);
            }
            fd_ = fd;
            return;
        }
        if (s.UsarStream) {
            int fd = ::open(s.NomeArquivo.c_str(), O_WRONLY | O_CLOEXEC | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
                if (fd >= 0) ::close(fd);
                throw EStreamError(Format("Porta %s não acessível", {s.Porta}));
            }
            fd_ = fd;
            return;
        }
        file_ = std::fopen(s.NomeArquivo.c_str(), "wb");
        if (!file_) throw EInOutError(std::string("EInOutError: ") + std::strerror(errno));
    }
    ~Saida() {
        if (file_) {
            std::fflush(file_);
            std::fclose(file_);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    void Write(const std::string& block) {
        if (fd_ >= 0) {
            size_t done = 0;
            // write may accept fewer bytes than it was given, so the loop goes on from the first
            // unwritten one: if 100 of 256 are taken, the next call offers 156.
            while (done < block.size()) {
                ssize_t n = ::write(fd_, block.data() + done, block.size() - done);
                if (n <= 0) throw EStreamError(Format("Erro gravando em: %s ", {s_.Porta}));
                done += size_t(n);
            }
            ::fsync(fd_);
        } else if (std::fwrite(block.data(), 1, block.size(), file_) != block.size() || std::fflush(file_) != 0) {
            throw EInOutError(std::strerror(errno));
        }
    }

private:
    const TDAZaSaidaLPT& s_;
    FILE* file_ = nullptr;
    int fd_ = -1;
};

// The send thread: cuts the text in 256-byte pieces and sends each. It holds its own copy of the
// output settings and a shared state that the waiting side and the thread both keep alive.
struct EstadoEnvio {
    // A progress mark rather than an exact count: it grows by 256 even for a short last piece, so
    // 300 bytes end at 512.
    std::atomic<int> BytesSent{0};
    std::atomic<bool> Terminated{false};
    std::atomic<bool> Finished{false};
    // Written by the thread before it sets Finished, so the waiting side may read it only once
    // Finished is true.
    std::string Erro;  // read after Finished
};

}  // namespace

void EnviarParaSaida(const TDAZaSaidaLPT& s, const std::string& bytes) {
    Saida saida(s);
    // A BlockSize of 0 sends everything as one block. Empty text then gives a step of 0, but the
    // loop is not entered: the output is just opened and closed.
    size_t block = s.BlockSize > 0 ? size_t(s.BlockSize) : bytes.size();
    for (size_t i = 0; i < bytes.size(); i += block) {
        std::string piece = bytes.substr(i, block);
        AppendLogLine(s.ArqLOG, " ", "  BytesToSend:" + std::to_string(piece.size()));
        saida.Write(piece);
        if (s.Interval > 0) {
            AppendLogLine(s.ArqLOG, " ", "  Sleep(" + std::to_string(s.Interval) + ")");
            std::this_thread::sleep_for(std::chrono::milliseconds(s.Interval));
        }
    }
}

// "FILE:/tmp/a.txt" becomes "/tmp/a.txt"; the name is worked out from fpPorta, so the base
// Conectar must have run first.
std::string TDAZaDeviceLPT::NomeArquivo() const {
    std::string nome = fpPorta;
    if (StartsText("FILE:", nome)) nome = nome.substr(5);
    if (fpOwner->DeviceType() == dtParallel) nome = DispositivoParalelo(nome);
    return nome;
}

TDAZaSaidaLPT TDAZaDeviceLPT::Saida() const {
    TDAZaSaidaLPT s;
    s.Porta = fpPorta;
    s.NomeArquivo = NomeArquivo();
    s.Arquivo = fpOwner->DeviceType() == dtFile;
    s.UsarStream = UsarStream;
    s.BlockSize = fpOwner->SendBytesCount();
    s.Interval = fpOwner->SendBytesInterval();
    s.ArqLOG = fpOwner->ArqLOG();
    return s;
}

void TDAZaDeviceLPT::Conectar(const std::string& porta, int timeOutMilissegundos) {
    TDAZaDeviceClass::Conectar(porta, timeOutMilissegundos);
    std::string nome = NomeArquivo();
    GravaLog("  NomeArq: " + nome);
    if (fpOwner->Exclusivo()) Reserva(nome);
    try {
        // Only a regular file is deleted: a FILE: port naming a device or a folder is never removed.
        if (fpOwner->DeviceType() == dtFile && RegularFileExists(nome)) {
            GravaLog("  DeleteFile(" + nome + ")");
            ::unlink(nome.c_str());
        }
        // An empty send proves that the output can be opened, so a bad port fails here and not at
        // the first document. For a file port it also creates the file again after the deletion.
        EnviarStringNormal("");
    } catch (...) {
        // A failed opening must not leave the port reserved for a device that is not connected.
        fsTrava.Solta();
        throw;
    }
}

void TDAZaDeviceLPT::Reserva(const std::string& nome) {
    std::string trava;
    try {
        trava = ArquivoTrava(nome);
        if (fsTrava.Trava(trava)) {
            GravaLog("  Trava: " + trava);
            return;
        }
    } catch (const Exception& e) {
        // DoException does not return, so the code below is reached only when Trava answered
        // false, that is, when another holder has the lock.
        DoException(EInOutError(Format("Não foi possível reservar a porta %s: %s", {fpPorta, e.Message()})));
    }
    // The process number is added to the message only when it is above 0.
    const int pid = TravaArquivo::Detentor(trava);
    DoException(EInOutError(Format("A porta %s está em uso por outra janela do programa nesta estação%s. Aguarde o "
                                   "fim do documento dela e tente novamente.",
                                   {fpPorta, pid > 0 ? Format(" (processo %d)", {pid}) : std::string()})));
}

void TDAZaDeviceLPT::Desconectar(bool ignorarErros) {
    TDAZaDeviceClass::Desconectar(ignorarErros);
    fsTrava.Solta();
}

void TDAZaDeviceLPT::EnviarStringNormal(const std::string& bytes) {
    try {
        // Inside this class Saida() is the member that copies the settings, not the output class
        // of the same name above. The temporary lives until the call ends, as the output's
        // reference needs.
        EnviarParaSaida(Saida(), bytes);
    } catch (const Exception& e) {
        DoException(e);
    }
}

void TDAZaDeviceLPT::EnviarComThread(const std::string& bytes) {
    auto estado = std::make_shared<EstadoEnvio>();
    // The thread captures copies and the shared state, never this driver, because after a timeout
    // it may still be running when the driver is destroyed. Each 256-byte piece is a complete send
    // with its own opening and closing, and Terminated is looked at only between pieces.
    std::thread([estado, saida = Saida(), texto = bytes] {
        try {
            for (size_t i = 0; i < texto.size() && !estado->Terminated; i += 256) {
                EnviarParaSaida(saida, texto.substr(i, 256));
                estado->BytesSent += 256;
            }
        } catch (const Exception& e) {
            estado->Erro = e.Message();
        }
        estado->Finished = true;
    }).detach();  // a thread blocked in the system write ends on its own when the write returns
    // Starting at -1 makes the first pass differ from the initial count of 0, so the real deadline
    // is set before it is tested.
    int ultimo = -1;
    auto deadline = std::chrono::steady_clock::now();
    bool falhou = false;
    while (!estado->Finished) {
        if (estado->BytesSent != ultimo) {
            ultimo = estado->BytesSent;
            // The timeout covers one piece and not the whole text: each advance of BytesSent
            // starts it again, so a long text may take far longer in total.
            deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeOutMilissegundos());
        }
        if (fpOwner->ProcessMessages()) vantre::ProcessMessages();
        if (std::chrono::steady_clock::now() > deadline) {
            falhou = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // After a timeout this stops the thread before its next piece; a write already under way is
    // not interrupted.
    estado->Terminated = true;
    // This check must precede the reading of Erro, which the thread may still be writing after a
    // timeout.
    if (falhou) DoException(Exception(Format("Erro gravando em: %s ", {fpPorta})));
    if (!estado->Erro.empty()) DoException(Exception(estado->Erro));
}

void TDAZaDeviceLPT::EnviaString(const std::string& bytes) {
    GravaLog(std::string("  TDAZaDeviceLPT.EnviaString ") + (UsarThread ? " - UsarThread" : ""));
    if (UsarThread)
        EnviarComThread(bytes);
    else
        EnviarStringNormal(bytes);
}

}  // namespace vantre
