// The DataRegis printer's clock, identification, counters and totals. Each firmware keeps them in
// other replies and places: the 03/04 firmwares in "PS"/"PA" and "gSN", the others in "l", "o"
// and "V"; the clock "d" has the coupon number where each firmware puts it.
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/dataregis/DAZaECFDataRegis.h"

namespace vantre {

namespace {
namespace fn_dataregis_le {

// Answers questions about the printer by sending a query and cutting the value out of fixed
// positions of the reply, counted from 1 with both ends included. The firmware version picks both
// the command and the positions, so a position means something just for the reply it is paired
// with. Valor and Numero turn the cut text into an amount or an integer. The three non-taxed
// totals take another path: they reload the tax-rate table and return the total kept in the
// matching entry.
double Valor(const std::string& dados, int de, int ate) { return LeCampoValor(TrechoResposta(dados, de, ate)); }

int Numero(const std::string& dados, int de, int ate) {
    return StrToIntDef(Trim(TrechoResposta(dados, de, ate)), 0);
}

}  // namespace fn_dataregis_le
}  // namespace

// Date and time come from one "d" reply, so the two cannot straddle midnight. The reply gives no
// seconds here: they are set to 0.
TDateTime TDAZaECFDataRegis::DataHora() {
    const std::string d = EnviaComando("d");
    const TDateTime data = StrToDate(TrechoResposta(d, 1, 8));
    const int hora = fn_dataregis_le::Numero(d, 10, 11), minuto = fn_dataregis_le::Numero(d, 13, 14);
    TDateTime horario;
    // An hour or minute out of range, such as 27, is not encoded and the date is returned without
    // it. Unreadable digits have already become 0 in Numero.
    if (hora < 24 && minuto < 60) horario = EncodeTime(hora, minuto, 0);
    return TDateTime(DateOf(data).Value + horario.Value);
}

std::string TDAZaECFDataRegis::NumCupom() {
    const std::string d = EnviaComando("d");
    return Versao03() || Versao04() ? TrechoResposta(d, 16, 21) : TrechoResposta(d, 15, 20);
}

std::string TDAZaECFDataRegis::NumECF() {
    return FatoECF("NumECF", [this] {
        if (Versao03()) return TrechoResposta(EnviaComando("PS"), 7, 9);
        if (Versao04()) return TrechoResposta(EnviaComando("PA"), 7, 9);
        return TrechoResposta(EnviaComando("l"), 15, 17);
    });
}

// Asks the printer on each call and keeps the answer in fsNumSerie, which NumSerieEstado reuses
// without a new query as long as it is not empty.
std::string TDAZaECFDataRegis::NumSerie() {
    if (Versao03()) fsNumSerie = Trim(TrechoResposta(EnviaComando("PS"), 14, 19));
    else if (Versao04()) fsNumSerie = Trim(TrechoResposta(EnviaComando("PA"), 14, 19));
    else fsNumSerie = Trim(TrechoResposta(EnviaComando("l"), 32, 38));
    return fsNumSerie;
}

std::string TDAZaECFDataRegis::CNPJ() {
    if (Versao03()) return TrechoResposta(EnviaComando("PS"), 141, 160);
    if (Versao04()) return TrechoResposta(EnviaComando("PA"), 141, 160);
    return TrechoResposta(EnviaComando("l"), 195, 214);
}

// The IE follows the CNPJ's 20 bytes in "l" (195..214), so it begins at 215.
std::string TDAZaECFDataRegis::IE() {
    if (Versao03()) return TrechoResposta(EnviaComando("PS"), 161, 180);
    if (Versao04()) return TrechoResposta(EnviaComando("PA"), 161, 180);
    return TrechoResposta(EnviaComando("l"), 215, 234);
}

// The clock reading serves as the movement date, so the result carries a time of day as well.
TDateTime TDAZaECFDataRegis::DataMovimento() { return DataHora(); }

double TDAZaECFDataRegis::GrandeTotal() {
    if (Versao03() || Versao04()) return fn_dataregis_le::Valor(EnviaComando("gSN"), 118, 133);
    return fn_dataregis_le::Valor(EnviaComando("d"), 21, 36);
}

// In the "o" reply the CRO takes 1..3, the CRZ 4..7 and the CCF 8..13. A firmware outside 04, 05
// and 06 gets an empty string and no command is sent, so callers must accept an empty result.
std::string TDAZaECFDataRegis::NumCRO() {
    if (Versao04() || Versao05ou06()) return TrechoResposta(EnviaComando("o"), 1, 3);
    return {};
}

std::string TDAZaECFDataRegis::NumCCF() {
    if (Versao04() || Versao05ou06()) return TrechoResposta(EnviaComando("o"), 8, 13);
    return {};
}

std::string TDAZaECFDataRegis::NumCRZ() {
    if (Versao03() || Versao04()) return TrechoResposta(EnviaComando("gSN"), 88, 93);
    return TrechoResposta(EnviaComando("o"), 4, 7);
}

double TDAZaECFDataRegis::VendaBruta() {
    if (Versao03() || Versao04()) return fn_dataregis_le::Valor(EnviaComando("gSN"), 150, 163);
    return fn_dataregis_le::Valor(EnviaComando("V"), 33, 48);
}

namespace {
namespace fn_dataregis_le {

// A total of the day: one field of "gSN" on the 03/04 firmwares, the sum of its ICMS and ISSQN
// fields of "V" on the others.
double TotalDoDia(TDAZaECFDataRegis& d, int gSN, int icms, int issqn) {
    // Both layouts use fields of 14 characters, hence the +13: gSN = 178 reads 178..191.
    if (d.Versao03() || d.Versao04()) return Valor(d.EnviaComando("gSN"), gSN, gSN + 13);
    const std::string v = d.EnviaComando("V");
    return RoundHalfEven(Valor(v, icms, icms + 13) + Valor(v, issqn, issqn + 13), 2);
}

}  // namespace fn_dataregis_le
}  // namespace

// The positions of these three totals are adjacent. In "gSN" cancellations start at 164,
// surcharges at 178 and discounts at 192; in "V" the ICMS fields start at 49, 63 and 77, and the
// ISSQN ones 42 further on, at 91, 105 and 119.
double TDAZaECFDataRegis::TotalAcrescimos() { return fn_dataregis_le::TotalDoDia(*this, 178, 63, 105); }
double TDAZaECFDataRegis::TotalCancelamentos() { return fn_dataregis_le::TotalDoDia(*this, 164, 49, 91); }
double TDAZaECFDataRegis::TotalDescontos() { return fn_dataregis_le::TotalDoDia(*this, 192, 77, 119); }

double TDAZaECFDataRegis::TotalDoTotalizador(char letra) {
    LerTotaisAliquota();
    const std::string& indice = letra == 'F' ? fsIndFF : letra == 'N' ? fsIndNN : fsIndII;
    TDAZaECFAliquota* a = indice.empty() ? nullptr : AchaICMSIndice(indice);
    return a ? a->Total : 0;
}

double TDAZaECFDataRegis::TotalSubstituicaoTributaria() { return TotalDoTotalizador('F'); }
double TDAZaECFDataRegis::TotalNaoTributado() { return TotalDoTotalizador('N'); }
double TDAZaECFDataRegis::TotalIsencao() { return TotalDoTotalizador('I'); }

std::string TDAZaECFDataRegis::NumCOOInicial() {
    if (Versao03() || Versao04()) return TrechoResposta(EnviaComando("gSN"), 94, 99);
    return TrechoResposta(EnviaComando("o"), 38, 43);
}

// The flag is the character just before the coupon number on the 03/04 firmwares (15) and the one
// between date and hour on the others (9).
bool TDAZaECFDataRegis::HorarioVerao() {
    const std::string d = EnviaComando("d");
    return TrechoResposta(d, Versao03() || Versao04() ? 15 : 9, Versao03() || Versao04() ? 15 : 9) == "V";
}

}  // namespace vantre
