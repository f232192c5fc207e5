#pragma once
// The workstation's fiscal-printer keys (the "ECF" page of the settings) and the one routine that
// sets a fiscal-printer component from them: the sale's coupon, the fiscal menu and the settings
// page's tests all reach the printer the same way, line settings included.
//
// The signature of the fiscal files (EAD) takes the private key from a PEM file of the
// workstation: its path is a key of the page (EDECFCHAVEEAD); the key itself is read from the file
// each time a file is signed, wiped after use, and never stored, logged or shown.

#include <functional>
#include <optional>
#include <string>

namespace vantre {

class TDAZaECF;

struct ChavesECF {
    std::string porta;              // CBECFPORTA
    int modelo = 0;                 // CBECFMODELO
    std::string baud = "9600";      // CBECFBAUD (text)
    std::string databits = "8";     // CBECFDATABITS (text)
    int parity = 0, stopbits = 0, handshaking = 0;  // CBECFPARITY, CBECFSTOPBITS, CBECFHANDSHAKING
    bool tentarNovamente = false;   // CKECFTENTARNOVAMENTE
    bool bloqueiaMouseTeclado = false;  // CKECFBLOQUEIAMOUSETECLADO
    bool exibeMsg = false;          // CKECFEXIBEMSG
    bool arredondaPorQtd = false;   // CKECFARREDONDAPORQTD
    bool arredondaItemMFD = false;  // CKECFARREDONDAMENTOITEMMFD
    int timeOut = 0, intervaloAposComando = 0, linBuf = 0, paginaCodigo = 0;  // EDECF...
    std::string msgTrabalhando, msgAguarde;  // EDECFMSGTRABALHANDO, EDECFMSGAGUARDE
    bool indiceFormaPagDuasCasas = false;    // CKECFINDICEFORMAPAGDUASCASAS
    std::string chaveEAD;                    // EDECFCHAVEEAD: the PEM file of the signature key
};

// The caption of the key file's setting, as the messages name it.
extern const char* const kRotuloChaveEAD;  // "Chave privada EAD (arquivo PEM)"

// What is wrong with the key file `arquivo` for signing the fiscal files, naming the setting
// (empty: it holds an RSA private key the signature can use).
std::string SituacaoChaveEAD(const std::string& arquivo);
// The key of `arquivo` into `chave` (the caller wipes it); EDAZaECFErro with the text of
// SituacaoChaveEAD when it cannot be used.
void LeChaveEAD(const std::string& arquivo, std::string& chave);
// The component's OnPAFGetKeyRSA for the key file `arquivo` (LeChaveEAD at each signature).
std::function<void(std::string& Chave)> LeitorChaveEAD(const std::string& arquivo);

// The keys as the workstation's settings file holds them (defaults for the missing ones).
ChavesECF LeChavesECF(const std::string& arquivo);

// Sets `ecf` from the keys: model first (a model this build has no driver for is refused by the
// component), then port, line, behaviour and texts, and the signature key's handler
// (OnPAFGetKeyRSA, reading the key file at each signature). `bloqueiaFixo` replaces the blocking
// key when given. A speed or data-bit count that is no whole number raises with a clear text and
// sets nothing of the line.
void AplicaChavesECF(TDAZaECF& ecf, const ChavesECF& chaves, std::optional<bool> bloqueiaFixo = std::nullopt);

// True when the workstation uses a fiscal printer (CKUTILIZAECF) of a model this build drives.
bool ECFDisponivel(const std::string& arquivo);

}  // namespace vantre
