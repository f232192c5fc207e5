#pragma once
// An exclusive hold on a device or a file shared by the program's processes of one workstation
// (two windows of the program on one printer): an flock on a lock file of its own, created when
// missing and never removed (removing it would let a third process lock a new file beside a
// holder of the old one). One holder at a time, also within one process (each hold opens the
// file itself); the hold ends with Solta, the destructor or the end of the process, so a program
// cut off holds nothing. The holder's process number is written into the file, so a refusal can
// name it. The descriptor is closed on exec: a program the holder starts holds nothing. The file
// is open to every user of the workstation (within the umask).

#include <string>

namespace vantre {

class TravaArquivo {
public:
    TravaArquivo() = default;
    ~TravaArquivo();
    TravaArquivo(const TravaArquivo&) = delete;
    TravaArquivo& operator=(const TravaArquivo&) = delete;

    // How long a hold waits for another holder by default (milliseconds; tests shorten it).
    static inline int EsperaPadraoMs = 3000;

    // Holds `arquivo`, waiting at most `esperaMs` for another holder (the screen processes its
    // messages meanwhile). False when the other holder kept it all that time; EInOutError when
    // the file cannot be opened (a link is not followed). Holding again what is held is true.
    bool Trava(const std::string& arquivo, int esperaMs = EsperaPadraoMs);
    void Solta();
    bool Travada() const { return fd_ >= 0; }
    // The process that wrote itself into `arquivo` as its holder (0: none known).
    static int Detentor(const std::string& arquivo);

private:
    int fd_ = -1;
    std::string arquivo_;
};

// The lock file of a port or a file: <program folder>/LCK/ + the path as resolved (links and ".."
// followed, so two names of one device share it), in safe characters, + ".lck". The folder is
// created when missing (EInOutError when it cannot be).
std::string ArquivoTrava(const std::string& caminho);

}  // namespace vantre
