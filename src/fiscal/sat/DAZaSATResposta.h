#pragma once
// The parsed answer of a SAT command (TDAZaSATResposta) and the device's status
// (TDAZaSATStatus) with the texts of its enumerations.

#include <cstdint>
#include <string>
#include <vector>

#include "base/DateTime.h"

namespace vantre {

// An answer: fields separated by "|" (empty fields kept). Field 0 the session, 1 the return
// code; a field 2 of exactly four digits is the error code and moves the message fields by one;
// then the message, the SEFAZ code and the SEFAZ message (with fewer fields the message is the
// whole text).
class TDAZaSATResposta {
public:
    void Clear();

    int numeroSessao() const { return FnumeroSessao; }
    int codigoDeRetorno() const { return FcodigoDeRetorno; }
    int codigoDeErro() const { return FcodigoDeErro; }
    const std::string& mensagemRetorno() const { return FmensagemRetorno; }
    int codigoSEFAZ() const { return FcodigoSEFAZ; }
    const std::string& mensagemSEFAZ() const { return FmensagemSEFAZ; }
    const std::vector<std::string>& RetornoLst() const { return FRetornoLst; }
    const std::string& RetornoStr() const { return FRetornoStr; }
    void SetRetornoStr(const std::string& valor);

    // Field `i`, or empty when the answer has fewer fields.
    std::string Campo(size_t i) const { return i < FRetornoLst.size() ? FRetornoLst[i] : std::string(); }

private:
    int FnumeroSessao = 0, FcodigoDeRetorno = 0, FcodigoDeErro = 0, FcodigoSEFAZ = 0;
    std::string FmensagemRetorno, FmensagemSEFAZ, FRetornoStr;
    std::vector<std::string> FRetornoLst;
};

enum TDAZaSATStatusLan : uint8_t { lanCONECTADO, lanNAO_CONECTADO };
enum TDAZaSATNivelBateria : uint8_t { batALTO, batMEDIO, batBAIXO };
enum TDAZaSATEstadoOperacao : uint8_t {
    opDESBLOQUEADO,
    opBLOQUEIO_SEFAZ,
    opBLOQUEIO_CONTRIBUINTE,
    opBLOQUEIO_AUTONOMO,
    opBLOQUEIO_DESATIVACAO
};

class TDAZaSATStatus {
public:
    std::string NSERIE;
    std::string LAN_MAC;
    TDAZaSATStatusLan STATUS_LAN = lanCONECTADO;
    TDAZaSATNivelBateria NIVEL_BATERIA = batALTO;
    std::string MT_TOTAL;
    std::string MT_USADA;
    TDateTime DH_ATUAL;
    std::string VER_SB;
    std::string VER_LAYOUT;
    std::string ULTIMO_CFe;
    std::string LISTA_INICIAL;
    std::string LISTA_FINAL;
    TDateTime DH_CFe;
    TDateTime DH_ULTIMA;
    TDateTime CERT_EMISSAO;
    TDateTime CERT_VENCIMENTO;
    TDAZaSATEstadoOperacao ESTADO_OPERACAO = opDESBLOQUEADO;

    void Clear() { *this = TDAZaSATStatus(); }

    static std::string StatusLanToStr(TDAZaSATStatusLan t);
    // "CONECTADO" in any case, else lanNAO_CONECTADO; ok is left as it is.
    static TDAZaSATStatusLan StrToStatusLan(bool& ok, const std::string& s);
    static std::string NivelBateriaToStr(TDAZaSATNivelBateria t);
    static TDAZaSATNivelBateria StrToNivelBateria(bool& ok, const std::string& s);
    static std::string EstadoOperacaoToStr(TDAZaSATEstadoOperacao t);
    static TDAZaSATEstadoOperacao StrToEstadoOperacao(bool& ok, const std::string& s);
};

// The fields of an answer: every "|" separates, empty fields stay.
std::vector<std::string> CamposRespostaSAT(const std::string& texto);

// A date-time of the status answer: "YYYYMMDDhhnnss" (trimmed); 0 when it forms no date-time.
TDateTime DataHoraStatusSAT(const std::string& texto);

}  // namespace vantre
