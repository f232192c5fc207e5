// The Daruma driver's counters, totals, identity, clocks and the data of the last Z reduction,
// each read from its register (MFD family) or from its position in a reply (older families).
#include <memory>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/daruma/DAZaECFDaruma.h"
#include "ecf/drivers/daruma/DAZaECFDarumaComandos.h"

namespace vantre {

namespace {

// The ESC command with its own code byte after the colon: ":" ESC xxh.
std::string Eco(const std::string& cmd) { return ":" + cmd.substr(0, 2); }

// These are kept as constants because the same bytes serve twice: they are sent as the command
// and, for the FS345 ones, compared through Eco with the start of the reply.
const std::string kEstadoFS345 = TDAZaECFDarumaKit::CmdESC(0xEF);
const std::string kEstadoFS2000 = TDAZaECFDarumaKit::CmdESC(0xEB);
const std::string kContadoresFS2000 = TDAZaECFDarumaKit::CmdESC(0xED);
const std::string kTotaisFS345 = TDAZaECFDarumaKit::CmdESC(0xF0);
const std::string kIdentidadeFS2000 = TDAZaECFDarumaKit::CmdESC(0xE9);

// day, month, year, hour, minute, second as written by the printer; a part that is not a number
// or a date that does not exist raises the conversion error.
TDateTime DataHoraDe(const std::string& dia, const std::string& mes, int ano, const std::string& hora,
                     const std::string& minuto, const std::string& segundo) {
    return EncodeDateTime(ano, StrToInt(mes), StrToInt(dia), StrToInt(hora), StrToInt(minuto), StrToInt(segundo));
}

// A two-digit year: 00 to 49 in the 2000s, 50 to 99 in the 1900s.
int AnoDeDoisDigitos(const std::string& aa) {
    const int a = StrToInt(aa);
    return a < 50 ? 2000 + a : 1900 + a;
}

}  // namespace

// This looks at the firmware number alone, and 345 is the first that passes. It says nothing of
// the family, so callers check Familia() as well.
bool TDAZaECFDaruma::EhFS345() { return VersaoNumero() > 344; }

// ---- counters and identity ----

std::string TDAZaECFDaruma::NumCupom() {
    switch (Familia()) {
        // A stored number wins over the register and saves a command; the readings and the Z
        // reduction clear it so that the next call reads afresh.
        case famMFD: return !fsNumCupom.empty() ? Trim(fsNumCupom) : Registro(26);
        case famFS2000: {
            if (!fsNumCupom.empty()) return fsNumCupom;
            const std::string r = EnviaComando(kEstadoFS2000);
            // rfind with position 0 tests just the start of the reply. A reply without the colon
            // gives an empty number instead of a wrong one cut from other data.
            if (r.rfind(":", 0) != 0) return {};
            return CampoNumerico(NumeroDe(Copia(r, 8, 6)), 6);
        }
        default: {
            const std::string r = EnviaComando(kEstadoFS345);
            if (r.rfind(Eco(kEstadoFS345), 0) != 0) return {};
            int n = NumeroDe(Copia(r, 9, 6));
            // With "2" at position 8 the counter is taken back by one, so a reply holding 000124
            // gives 123, and 123 is then written in six digits.
            if (Caractere(r, 8) == '2') --n;
            return CampoNumerico(n, 6);
        }
    }
}

std::string TDAZaECFDaruma::NumCCF() {
    // The older families have no separate counter here and answer with the coupon number.
    if (Familia() == famMFD) return !fsNumCCF.empty() ? fsNumCCF : Registro(30);
    return NumCupom();
}

std::string TDAZaECFDaruma::NumReducoesZRestantes() { return Familia() == famMFD ? Registro(25) : std::string(); }

std::string TDAZaECFDaruma::NumGNF() {
    switch (Familia()) {
        case famMFD: return Registro(28);
        case famFS2000: return TrechoComando(kContadoresFS2000, 19, 6);
        // Positions given to Copia count from 1, so this is characters 16 to 21 of the reply.
        default: return Copia(LeRet244(), 16, 6);
    }
}

// For the older families this counter and the next two answer "0", not an empty text, so a caller
// can still convert them to a number.
std::string TDAZaECFDaruma::NumGRG() { return Familia() == famMFD ? Registro(33) : "0"; }
std::string TDAZaECFDaruma::NumCDC() { return Familia() == famMFD ? Registro(45) : "0"; }
std::string TDAZaECFDaruma::NumCFC() { return Familia() == famMFD ? Registro(39) : "0"; }

std::string TDAZaECFDaruma::NumECF() {
    // The number is read once and then kept. A blank reply does not count as known, so the next
    // call asks the printer again.
    if (Trim(fsNumECF).empty()) {
        switch (Familia()) {
            case famMFD: fsNumECF = Registro(107); break;
            case famFS2000: fsNumECF = Copia(EnviaComando(kIdentidadeFS2000), 29, 4); break;
            default: fsNumECF = TrechoComando(kEstadoFS345, 4, 4, Eco(kEstadoFS345)); break;
        }
    }
    return fsNumECF;
}

std::string TDAZaECFDaruma::NumLoja() {
    if (Trim(fsNumLoja).empty()) fsNumLoja = Familia() == famMFD ? Registro(129) : TDAZaECFClass::NumLoja();
    return fsNumLoja;
}

std::string TDAZaECFDaruma::NumCRO() {
    switch (Familia()) {
        // The MFD family reads this counter on each call and refreshes fsNumCRO; the FS2000 keeps
        // the first reading that is not blank.
        case famMFD: fsNumCRO = Registro(23); return fsNumCRO;
        case famFS2000:
            if (Trim(fsNumCRO).empty()) fsNumCRO = TrechoComando(kContadoresFS2000, 49, 6);
            return fsNumCRO;
        default: return Copia(LeRet244(), 38, 4);
    }
}

std::string TDAZaECFDaruma::NumCRZ() {
    switch (Familia()) {
        case famMFD: return Registro(24);
        case famFS2000: return TrechoComando(kContadoresFS2000, 55, 6);
        default: return Copia(LeRet244(), 42, 4);
    }
}

std::string TDAZaECFDaruma::NumCOOInicial() {
    switch (Familia()) {
        // Register 27 holds the number before the first one, hence the plus one. The conversion
        // drops leading zeros, so "000123" gives "124", and it raises if the register is not a
        // number.
        case famMFD: return IntToStr(StrToInt(Registro(27)) + 1);
        case famFS2000: return TrechoComando(kContadoresFS2000, 7, 6);
        default: return Copia(LeRet244(), 4, 6);
    }
}

std::string TDAZaECFDaruma::NumSerie() {
    switch (Familia()) {
        case famMFD: return Registro(78);
        case famFS2000: return Copia(EnviaComando(kIdentidadeFS2000), 17, 8);
        // From version 345 on the serial number has 8 characters, before that 6.
        default: return TrechoComando(CmdESC(0xEC), 3, VersaoNumero() > 344 ? 8 : 6, ":V");
    }
}

std::string TDAZaECFDaruma::NumSerieMFD() { return Familia() == famMFD ? Registro(77) : std::string(); }

std::string TDAZaECFDaruma::SubModeloECF() {
    // Only the MFD family fills this from the printer; for the others the field is returned as it
    // stands.
    if (Familia() == famMFD && Trim(fsSubModeloECF).empty()) fsSubModeloECF = Trim(Registro(81));
    return fsSubModeloECF;
}

std::string TDAZaECFDaruma::PAF() { return Familia() == famMFD ? Registro(131) : std::string(); }

std::string TDAZaECFDaruma::CNPJ() {
    if (Familia() == famMFD) return Trim(Registro(90));
    // CNPJ, IE and IM are cut from the same reply, at characters 7 to 24, 30 to 44 and 56 to 70.
    // Each method sends the command again, as the reply is not kept.
    if (Familia() == famFS345 && EhFS345()) return TrechoComando(CmdESC(0xFB) + "00", 7, 18);
    return {};
}

std::string TDAZaECFDaruma::IE() {
    if (Familia() == famMFD) return Trim(Registro(91));
    if (Familia() == famFS345 && EhFS345()) return TrechoComando(CmdESC(0xFB) + "00", 30, 15);
    return {};
}

std::string TDAZaECFDaruma::IM() {
    // The first five characters of register 92 are skipped.
    if (Familia() == famMFD) return Copia(Registro(92), 6, 20);
    if (Familia() == famFS345 && EhFS345()) return TrechoComando(CmdESC(0xFB) + "00", 56, 15);
    return {};
}

std::string TDAZaECFDaruma::Cliche() {
    if (Familia() == famMFD) return Trim(Registro(132));
    if (Familia() == famFS345 && EhFS345()) return TrechoComando(CmdESC(0xE8), 2, 144);
    return {};
}

std::string TDAZaECFDaruma::UsuarioAtual() {
    switch (Familia()) {
        case famMFD: fsUsuarioAtual = Trim(Registro(94)); return fsUsuarioAtual;
        case famFS2000: return fsUsuarioAtual;
        default:
            if (EhFS345() && fsUsuarioAtual.empty()) {
                for (int i = 1; i <= 50; ++i) {
                    const std::string r = EnviaComando(CmdESC(0xFB) + CampoNumerico(i, 2));
                    if (r.rfind(":", 0) == 0 && Copia(r, 2, 2) == "??") {
                        fsUsuarioAtual = CampoNumerico(i - 1, 2);
                        break;
                    }
                }
            }
            return fsUsuarioAtual;
    }
}

int TDAZaECFDaruma::NumUltItem() {
    switch (Familia()) {
        // An item count kept by the driver is used when it is above zero; otherwise register 58 is
        // read.
        case famMFD: return fsNumUltimoItem > 0 ? fsNumUltimoItem : NumeroDe(Registro(58));
        case famFS2000: {
            const std::string r = EnviaComando(kEstadoFS2000);
            return r.rfind(":", 0) == 0 ? NumeroDe(Copia(r, 14, 3)) : 0;
        }
        default: return 0;
    }
}

// ---- amounts ----

double TDAZaECFDaruma::Subtotal() {
    switch (Familia()) {
        // A running subtotal kept by the driver comes first; at zero or below, register 47
        // decides.
        case famMFD: return fsSubTotal > 0 ? RoundHalfEven(fsSubTotal, 2) : ValorRegistro(47);
        case famFS2000: return ValorDe(TrechoComando(kEstadoFS2000, 29, 12));
        default: {
            const std::string r = EnviaComando(kEstadoFS345);
            if (r.rfind(Eco(kEstadoFS345), 0) != 0) return 0;
            // The layout depends on the firmware: from version 345 the amount is in characters 29
            // to 42, before that in characters 31 to 51.
            return VersaoNumero() >= 345 ? ValorDe(Copia(r, 29, 14)) : ValorDe(Copia(r, 31, 21));
        }
    }
}

double TDAZaECFDaruma::TotalPago() {
    if (Familia() == famMFD) return ValorRegistro(48);
    // The value -987654 marks that there is no amount left to pay on record, so nothing counts as
    // paid. Otherwise the paid part is the subtotal less what is still due: 50.00 with 20.00 due
    // gives 30.00.
    if (fsTotalAPagar == -987654) return 0;
    return RoundHalfEven(Subtotal() - fsTotalAPagar, 2);
}

double TDAZaECFDaruma::GrandeTotal() {
    switch (Familia()) {
        case famMFD: return ValorRegistro(1);
        case famFS2000: return ValorDe(TrechoComando(kEstadoFS2000, 41, 18));
        default: return ValorDe(TrechoComando(kEstadoFS345, 43, 18, Eco(kEstadoFS345)));
    }
}

double TDAZaECFDaruma::VendaBruta() {
    switch (Familia()) {
        // The gross sale is the growth of the grand total since the value held in register 2:
        // 150000.00 less 148500.00 gives 1500.00. The older families take the earlier value from a
        // reply instead.
        case famMFD: return RoundHalfEven(GrandeTotal() - ValorRegistro(2), 2);
        case famFS2000: return RoundHalfEven(GrandeTotal() - ValorDe(TrechoComando(CmdESC(0xEC), 7, 18)), 2);
        default: return RoundHalfEven(GrandeTotal() - ValorDe(TrechoComando(kTotaisFS345, 4, 18, Eco(kTotaisFS345))), 2);
    }
}

// `registro` serves the MFD family and `inicio` the FS345 from version 345 on. Other printers give
// 0, so a zero can also mean that the printer does not report this total.
double TDAZaECFDaruma::TotalRegistroOuFS345(int registro, int inicio) {
    if (Familia() == famMFD) return ValorRegistro(registro);
    if (Familia() == famFS345 && EhFS345()) return ValorDe(TrechoComando(kTotaisFS345, inicio, 14));
    return 0;
}

// In the F0h reply the 14-character fields follow one another: discounts at 22, cancellations at
// 36, exempt at 50, not taxed at 64 and tax substitution at 78. The surcharges stand apart, at
// 316.
double TDAZaECFDaruma::TotalDescontos() { return TotalRegistroOuFS345(11, 22); }
double TDAZaECFDaruma::TotalCancelamentos() { return TotalRegistroOuFS345(13, 36); }
double TDAZaECFDaruma::TotalAcrescimos() { return TotalRegistroOuFS345(12, 316); }

double TDAZaECFDaruma::TotalIsencao() {
    if (Familia() == famMFD) return SomaFamilia("I");
    if (Familia() == famFS345 && EhFS345()) return ValorDe(TrechoComando(kTotaisFS345, 50, 14));
    return 0;
}

double TDAZaECFDaruma::TotalNaoTributado() {
    if (Familia() == famMFD) return SomaFamilia("N");
    if (Familia() == famFS345 && EhFS345()) return ValorDe(TrechoComando(kTotaisFS345, 64, 14));
    return 0;
}

double TDAZaECFDaruma::TotalSubstituicaoTributaria() {
    if (Familia() == famMFD) return SomaFamilia("F");
    if (Familia() == famFS345 && EhFS345()) return ValorDe(TrechoComando(kTotaisFS345, 78, 14));
    return 0;
}

double TDAZaECFDaruma::TotalTroco() {
    if (Familia() == famMFD) return ValorRegistro(7);
    return ValorDe(Copia(LeRet244(), 274, 14));
}

double TDAZaECFDaruma::TotalDescontosISSQN() { return Familia() == famMFD ? ValorRegistro(14) : 0; }
double TDAZaECFDaruma::TotalAcrescimosISSQN() { return Familia() == famMFD ? ValorRegistro(15) : 0; }
double TDAZaECFDaruma::TotalCancelamentosISSQN() { return Familia() == famMFD ? ValorRegistro(16) : 0; }
double TDAZaECFDaruma::TotalDescontosOPNF() { return Familia() == famMFD ? ValorRegistro(17) : 0; }
double TDAZaECFDaruma::TotalAcrescimosOPNF() { return Familia() == famMFD ? ValorRegistro(18) : 0; }
double TDAZaECFDaruma::TotalCancelamentosOPNF() { return Familia() == famMFD ? ValorRegistro(19) : 0; }
double TDAZaECFDaruma::TotalSubstituicaoTributariaISSQN() { return Familia() == famMFD ? SomaFamilia("FS") : 0; }
double TDAZaECFDaruma::TotalIsencaoISSQN() { return Familia() == famMFD ? SomaFamilia("IS") : 0; }
double TDAZaECFDaruma::TotalNaoTributadoISSQN() { return Familia() == famMFD ? SomaFamilia("NS") : 0; }

double TDAZaECFDaruma::SomaFamilia(const std::string& familia) {
    // The totals are loaded on each call, before the sum is taken, so the result does not rest on
    // an earlier reading.
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice(familia);
}

// ---- clocks ----

TDateTime TDAZaECFDaruma::LeDataHoraAntiga(const std::string& resposta, bool seculoDoComputador) {
    // The last 13 characters hold ddmmyyhhnnss and one closing character, which is left out. A
    // shorter reply becomes 12 blanks, so it ends in the conversion error and not in a substr
    // beyond the text.
    const std::string t = resposta.size() >= 13 ? resposta.substr(resposta.size() - 13, 12) : std::string(12, ' ');
    // The integer division keeps the century: a computer in 2024 gives 2000, and "24" makes it
    // 2024. Without the computer's century the fixed split at 50 applies.
    const int ano = seculoDoComputador ? DecodeDateTime(Now()).Year / 100 * 100 + StrToInt(t.substr(4, 2))
                                       : AnoDeDoisDigitos(t.substr(4, 2));
    return DataHoraDe(t.substr(0, 2), t.substr(2, 2), ano, t.substr(6, 2), t.substr(8, 2), t.substr(10, 2));
}

TDateTime TDAZaECFDaruma::DataHora() {
    if (Familia() == famMFD) {
        // The register is ddmmyyyyhhnnss with a four-digit year, so no century has to be worked
        // out: "05032024140709" is 5 March 2024, 14:07:09.
        const std::string r = Registro(66);
        return DataHoraDe(Copia(r, 1, 2), Copia(r, 3, 2), StrToInt(Copia(r, 5, 4)), Copia(r, 9, 2), Copia(r, 11, 2),
                          Copia(r, 13, 2));
    }
    return LeDataHoraAntiga(EnviaComando(ComandoDaruma(opRelogio, Familia())), true);
}

TDateTime TDAZaECFDaruma::DataHoraSB() {
    if (Familia() == famMFD) {
        const std::string r = Registro(85);
        return DataHoraDe(Copia(r, 1, 2), Copia(r, 3, 2), StrToInt(Copia(r, 5, 4)), Copia(r, 9, 2), Copia(r, 11, 2),
                          Copia(r, 13, 2));
    }
    return LeDataHoraAntiga(EnviaComando(ComandoDaruma(opDataHoraSB, Familia())), false);
}

TDateTime TDAZaECFDaruma::DataMovimento() {
    switch (Familia()) {
        case famMFD: {
            const std::string r = Registro(70);
            // The register value "01012000" is taken as no movement and gives the zero date, not 1
            // January 2000.
            if (r == "01012000") return TDateTime();
            return EncodeDate(StrToInt(Copia(r, 5, 4)), StrToInt(Copia(r, 3, 2)), StrToInt(Copia(r, 1, 2)));
        }
        case famFS2000: return TDateTime();
        default: {
            if (!EhFS345()) return TDateTime();
            const std::string r = EnviaComando(CmdESC(0xFA));
            if (r.rfind(":", 0) != 0) return TDateTime();
            TDateTime d;
            int dia = 0, mes = 0, ano = 0;
            // Unlike the MFD branch, which raises on bad digits, this one turns a part that is not
            // a number or an impossible date into the zero date.
            if (!TryStrToInt(Copia(r, 2, 2), dia) || !TryStrToInt(Copia(r, 4, 2), mes) ||
                !TryStrToInt(Copia(r, 6, 2), ano) || !TryEncodeDate(ano < 50 ? 2000 + ano : 1900 + ano, mes, dia, d))
                return TDateTime();
            return d;
        }
    }
}

TDateTime TDAZaECFDaruma::DataHoraUltimaReducaoZ() {
    if (Familia() != famMFD) return TDateTime();
    const std::string r = Registro(154);
    // The digits are put into day/month/year order with separators for StrToDateTime:
    // "05032024140709" becomes "05/03/2024 14:07:09".
    return StrToDateTime(Copia(r, 1, 2) + "/" + Copia(r, 3, 2) + "/" + Copia(r, 5, 4) + " " + Copia(r, 9, 2) + ":" +
                         Copia(r, 11, 2) + ":" + Copia(r, 13, 2));
}

// ---- the data of the last Z reduction ----

std::string TDAZaECFDaruma::DadosReducaoZ() {
    if (Familia() != famMFD) return {};
    // This comes before any field is written, because the record is a member used by each call and
    // the rows below are appended to it.
    IniciaDadosReducaoZ();
    TDAZaECFDadosRZ& z = fpDadosReducaoZClass;
    TDAZaECFComponente& c = Componente();
    // The three lists give the rows their names and codes, so they are loaded if they are not
    // there yet. The counts below still allow for a list that stays null.
    if (!fpAliquotas) c.CarregaAliquotas();
    if (!fpComprovantesNaoFiscais) c.CarregaComprovantesNaoFiscais();
    if (!fpRelatoriosGerenciais) c.CarregaRelatoriosGerenciais();
    z.DataHoraEmissao = c.DataHoraUltimaReducaoZ();

    // Register 140 is read once and the amounts and counters below are cut from that one text, so
    // they belong to the same reduction.
    const std::string r = Registro(140);
    auto valor = [&](int inicio, int tamanho = 14) { return ValorDe(Copia(r, inicio, tamanho)); };
    auto inteiro = [&](int inicio, int tamanho) { return NumeroDe(Copia(r, inicio, tamanho)); };
    {
        TDateTime d;
        int dia = 0, mes = 0, ano = 0;
        // The year is taken from position 7, the last two digits of a four-digit year at 5 to 8. A
        // date that cannot be read is stored as the zero date and the rest of the record is still
        // filled.
        if (TryStrToInt(Copia(r, 1, 2), dia) && TryStrToInt(Copia(r, 3, 2), mes) &&
            TryStrToInt(Copia(r, 7, 2), ano) && TryEncodeDate(ano < 50 ? 2000 + ano : 1900 + ano, mes, dia, d))
            z.SetDataDoMovimento(d);
        else
            z.SetDataDoMovimento(TDateTime());
    }
    z.ValorGrandeTotal = valor(9, 18);
    // Characters 9 to 26 hold the grand total and 27 to 44 the earlier one; the difference is the
    // day's gross sale.
    z.ValorVendaBruta = RoundHalfEven(z.ValorGrandeTotal - valor(27, 18), 2);
    z.DescontoICMS = valor(45);
    z.DescontoISSQN = valor(59);
    z.CancelamentoICMS = valor(73);
    z.CancelamentoISSQN = valor(87);
    z.AcrescimoICMS = valor(101);
    z.AcrescimoISSQN = valor(115);
    // Each of these six totals adds two neighbouring 14-character fields, here 353 to 366 and 367
    // to 380.
    z.SubstituicaoTributariaICMS = RoundHalfEven(valor(353) + valor(367), 2);
    z.IsentoICMS = RoundHalfEven(valor(381) + valor(395), 2);
    z.NaoTributadoICMS = RoundHalfEven(valor(409) + valor(423), 2);
    z.SubstituicaoTributariaISSQN = RoundHalfEven(valor(437) + valor(451), 2);
    z.IsentoISSQN = RoundHalfEven(valor(465) + valor(479), 2);
    z.NaoTributadoISSQN = RoundHalfEven(valor(493) + valor(507), 2);
    z.DescontoOPNF = valor(801);
    z.CancelamentoOPNF = valor(815);
    z.AcrescimoOPNF = valor(829);
    z.CRO = inteiro(923, 4);
    z.CRZ = inteiro(927, 4);
    z.COO = inteiro(935, 6);
    z.GNF = inteiro(941, 6);
    z.CCF = inteiro(947, 6);
    z.GRG = inteiro(959, 6);
    z.CFD = inteiro(965, 6);
    z.CFC = inteiro(985, 4);
    z.NCN = inteiro(997, 4);
    z.CDC = inteiro(1001, 4);

    // Rows beyond an area's 16 or 20 fields read empty (0).
    const int aliquotas = fpAliquotas ? fpAliquotas->Count() : 0;
    for (int i = 0; i < aliquotas; ++i) {
        auto a = std::make_unique<TDAZaECFAliquota>();
        a->Assign((*fpAliquotas)[i]);
        // The sixteenth rate (i = 15) starts at 129 + 210 = 339 and ends at 352, right before the
        // totals at 353. Without the limit, the next row would read one of those as its own.
        a->Total = i < 16 ? valor(129 + 14 * i) : 0;
        z.AdicionaAliquota(std::move(a));
    }
    const int cnfs = fpComprovantesNaoFiscais ? fpComprovantesNaoFiscais->Count() : 0;
    for (int i = 0; i < cnfs; ++i) {
        auto n = std::make_unique<TDAZaECFComprovanteNaoFiscal>();
        // The row is copied and the total set on the copy, so the list held by the driver keeps
        // its own values. The copy then passes to the record.
        n->Assign((*fpComprovantesNaoFiscais)[i]);
        // The twentieth total (i = 19) starts at 521 + 266 = 787 and ends at 800, where the OPNF
        // discounts follow at 801.
        n->Total = i < 20 ? valor(521 + 14 * i) : 0;
        n->Contador = i < 20 ? inteiro(1005 + 4 * i, 4) : 0;
        z.TotalizadoresNaoFiscais.Add(std::move(n));
    }
    const int rgs = fpRelatoriosGerenciais ? fpRelatoriosGerenciais->Count() : 0;
    for (int i = 0; i < rgs; ++i) {
        auto g = std::make_unique<TDAZaECFRelatorioGerencial>();
        g->Assign((*fpRelatoriosGerenciais)[i]);
        // These counters begin at 1085, where the 20 four-digit counters from 1005 end.
        g->Contador = i < 20 ? inteiro(1085 + 4 * i, 4) : 0;
        z.RelatorioGerencial.Add(std::move(g));
    }
    // The derived values need the complete rows and totals, and the text returned is built after
    // them, so these two calls stay last and in this order.
    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}

}  // namespace vantre
