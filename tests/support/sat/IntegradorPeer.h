#pragma once
// Our stand-in of the MF-e integrator program: a thread that watches the input folder, takes
// each command file (".xml"), runs it on the stand-in device's core (NucleoSAT) and leaves the
// answer in the output folder (written as ".tmp", then renamed). Its behaviour is one of:
// prompt; a late take (every file left untaken for a while); taking a command only once it was
// sent again (the first file of a session is left where it is, so the integrator re-sends it,
// whatever the machine's load); never taking anything; answering "EE"; answering, before the
// right answer, one for another session. It keeps every command it took, for the tests to read.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sat/NucleoSAT.h"

namespace vantre::test {

class IntegradorPeer {
public:
    enum class Modo { Pronto, Tardio, Reenviado, Nunca, ErroEE, OutraSessao };

    IntegradorPeer(std::string pastaInput, std::string pastaOutput, Modo modo = Modo::Pronto, int atrasoMs = 0);
    ~IntegradorPeer();
    IntegradorPeer(const IntegradorPeer&) = delete;
    IntegradorPeer& operator=(const IntegradorPeer&) = delete;

    struct Comando {
        std::string Arquivo;  // the name taken (without folder)
        std::string Texto;    // its content
    };
    std::vector<Comando> Recebidos();
    void SetModo(Modo modo) { FModo = modo; }

private:
    void Rodar();
    void Atender(const std::string& arquivo, const std::string& texto);

    std::string FInput, FOutput;
    std::atomic<Modo> FModo;
    int FAtraso;
    std::atomic<bool> FParar{false};
    std::mutex FMutex;
    std::vector<Comando> FRecebidos;
    NucleoSAT FNucleo;
    std::thread FThread;
};

}  // namespace vantre::test
