/*
 * Shifts the computer's clock to the configured zone by the difference between two offsets from
 * UTC, both in minutes and negative west of Greenwich. System mode returns before either offset is
 * worked out.
 */
#include "fiscal/transport/util/DataHoraFuso.h"

#include <ctime>
#include <string>

#include "fiscal/model/FusoHorario.h"
#include "fiscal/transport/component/Configuracoes.h"

namespace vantre {

namespace {

// The computer's offset from UTC, in minutes, at the local moment `quando`.
int DeslocamentoLocalMinutos(TDateTime quando) {
    const DateParts p = DecodeDateTime(quando);
    std::tm tm{};
    tm.tm_year = p.Year - 1900;
    tm.tm_mon = p.Month - 1;
    tm.tm_mday = p.Day;
    tm.tm_hour = p.Hour;
    tm.tm_min = p.Minute;
    tm.tm_sec = p.Second;
    // Minus one makes mktime decide whether daylight saving applies at that moment; mktime also
    // fills tm_gmtoff, in seconds.
    tm.tm_isdst = -1;
    std::mktime(&tm);
    return int(tm.tm_gmtoff / 60);
}

int MinutosDoTexto(const std::string& s) {  // "-03:00", already checked by the settings
    if (s.size() != 6) return 0;
    const int m = std::stoi(s.substr(1, 2)) * 60 + std::stoi(s.substr(4, 2));
    return s[0] == '-' ? -m : m;
}

}  // namespace

TDateTime DataHoraFusoConfigurado(TConfiguracoes& configuracoes) {
    const TDateTime agora = Now();
    const TTimeZoneConf& fuso = configuracoes.WebServices().TimeZoneConf;
    if (fuso.ModoDeteccao() == tzSistema) return agora;
    const int configurado = fuso.ModoDeteccao() == tzPCN
                                ? DeslocamentoMinutosUF(configuracoes.WebServices().UF(), agora)
                                : MinutosDoTexto(fuso.TimeZoneStr());
    // With "-04:00" configured on a computer at -180, (-240 + 180) / 1440 takes one hour off.
    return agora + double(configurado - DeslocamentoLocalMinutos(agora)) / 1440.0;
}

}  // namespace vantre
