/*
 * Cuts a SAT answer into fields and typed values, and converts the device's status texts.
 * SetRetornoStr resets the object, splits the text with CamposRespostaSAT and places the message
 * fields according to whether an error code is present. Numbers that cannot be read become 0, so a
 * 0 does not prove that the device sent one.
 */
#include "fiscal/sat/DAZaSATResposta.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"

namespace vantre {

namespace {
int InteiroOuZero(const std::string& s) { return StrToIntDef(Trim(s), 0); }

// Both tables follow the order of their enumerations, because the index is cast to the enumeration
// and back.
constexpr std::array<const char*, 3> kNiveis = {"ALTO", "MEDIO", "BAIXO"};
constexpr std::array<const char*, 5> kEstados = {"DESBLOQUEADO", "BLOQUEIO_SEFAZ", "BLOQUEIO_CONTRIBUINTE",
                                                 "BLOQUEIO_AUTONOMO", "BLOQUEIO_DESATIVACAO"};

// Compares without regard to case or outer blanks. With no match ok is false and the result is 0,
// which casts to batALTO or opDESBLOQUEADO, so callers must look at ok first.
template <size_t N>
int Procurar(const std::array<const char*, N>& tabela, const std::string& s, bool& ok) {
    for (size_t i = 0; i < N; ++i)
        if (SameText(Trim(s), tabela[i])) {
            ok = true;
            return int(i);
        }
    ok = false;
    return 0;
}
}  // namespace

// Gives at least one field: an empty text yields one empty field, and "a||" yields three.
std::vector<std::string> CamposRespostaSAT(const std::string& texto) {
    std::vector<std::string> campos;
    size_t inicio = 0;
    for (;;) {
        const size_t bar = texto.find('|', inicio);
        campos.push_back(texto.substr(inicio, bar == std::string::npos ? std::string::npos : bar - inicio));
        if (bar == std::string::npos) return campos;
        inicio = bar + 1;
    }
}

void TDAZaSATResposta::Clear() { *this = TDAZaSATResposta(); }

void TDAZaSATResposta::SetRetornoStr(const std::string& valor) {
    Clear();
    FRetornoStr = valor;
    FRetornoLst = CamposRespostaSAT(valor);
    const size_t n = FRetornoLst.size();
    if (n >= 2) {
        FnumeroSessao = InteiroOuZero(FRetornoLst[0]);
        FcodigoDeRetorno = InteiroOuZero(FRetornoLst[1]);
    }
    size_t p = 2;
    if (n >= 3) {
        const std::string campo = Trim(FRetornoLst[2]);
        if (campo.size() == 4 && std::all_of(campo.begin(), campo.end(), [](unsigned char c) { return std::isdigit(c); })) {
            FcodigoDeErro = StrToInt(campo);
            p = 3;
        }
    }
    // Needs three fields from p on. "12|06000|1234|Msg|0|" has six fields; 1234 sets p to 3, 6 > 5
    // holds, and the message is "Msg" with SEFAZ code 0.
    if (n > p + 2) {
        FmensagemRetorno = Trim(FRetornoLst[p]);
        FcodigoSEFAZ = InteiroOuZero(FRetornoLst[p + 1]);
        FmensagemSEFAZ = Trim(FRetornoLst[p + 2]);
    } else {
        FmensagemRetorno = valor;
    }
}

std::string TDAZaSATStatus::StatusLanToStr(TDAZaSATStatusLan t) { return t == lanCONECTADO ? "CONECTADO" : "NAO_CONECTADO"; }

TDAZaSATStatusLan TDAZaSATStatus::StrToStatusLan(bool&, const std::string& s) {
    return UpperCase(Trim(s)) == "CONECTADO" ? lanCONECTADO : lanNAO_CONECTADO;
}

std::string TDAZaSATStatus::NivelBateriaToStr(TDAZaSATNivelBateria t) { return kNiveis[size_t(t)]; }

TDAZaSATNivelBateria TDAZaSATStatus::StrToNivelBateria(bool& ok, const std::string& s) {
    return TDAZaSATNivelBateria(Procurar(kNiveis, s, ok));
}

std::string TDAZaSATStatus::EstadoOperacaoToStr(TDAZaSATEstadoOperacao t) { return kEstados[size_t(t)]; }

TDAZaSATEstadoOperacao TDAZaSATStatus::StrToEstadoOperacao(bool& ok, const std::string& s) {
    return TDAZaSATEstadoOperacao(Procurar(kEstados, s, ok));
}

TDateTime DataHoraStatusSAT(const std::string& texto) {
    const std::string t = Trim(texto);
    // Exactly fourteen digits, so the conversions below cannot meet other characters; a month 13
    // is refused by TryEncodeDateTime.
    if (t.size() != 14 || SomenteNumeros(t) != t) return TDateTime();
    DateParts d{};
    d.Year = StrToInt(t.substr(0, 4));
    d.Month = StrToInt(t.substr(4, 2));
    d.Day = StrToInt(t.substr(6, 2));
    d.Hour = StrToInt(t.substr(8, 2));
    d.Minute = StrToInt(t.substr(10, 2));
    d.Second = StrToInt(t.substr(12, 2));
    TDateTime r;
    return TryEncodeDateTime(d, r) ? r : TDateTime();
}

}  // namespace vantre
