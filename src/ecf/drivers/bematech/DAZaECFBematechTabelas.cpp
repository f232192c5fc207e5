// The Bematech driver's tables (tax rates, payment forms, management reports, non-fiscal
// vouchers), its identification data, counters, dates and totals, and the data of the last Z
// reduction: almost all read from the information registers.
#include <algorithm>
#include <cmath>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/drivers/bematech/DAZaECFBematech.h"

namespace vantre {

namespace {

// Characters a..b (1-based, both ends) of a text; what is missing reads as empty.
std::string BmTrecho(const std::string& t, size_t a, size_t b) {
    // An end past the text is clipped, so 7..12 of a 10-character text gives its last four; a
    // start past the text gives empty. Callers can therefore read fixed positions from a short
    // reply without an exception.
    if (a < 1 || a > t.size() || b < a) return {};
    return t.substr(a - 1, std::min(b, t.size()) - a + 1);
}

// Digits a..b divided by 10^casas, rounded to `decimais`.
double BmValor(const std::string& digitos, size_t a, size_t b, int casas = 2, int decimais = 2) {
    return LeCampoValor(BmTrecho(digitos, a, b), casas, decimais);
}

int BmInteiro(const std::string& digitos, size_t a, size_t b) { return int(LeCampoInteiro(BmTrecho(digitos, a, b))); }

// "ddmmyy" and an optional "hhnnss" read as a date-time; 0 when they do not make one.
TDateTime BmLeDataHora(const std::string& d) {
    // Each field is two digits starting at p; text that is not a number becomes -1, which no month
    // or day check accepts.
    auto n = [&](size_t p) { return StrToIntDef(BmTrecho(d, p, p + 1), -1); };
    TDateTime data;
    if (d.size() < 6 || !TryEncodeDate(2000 + n(5), n(3), n(1), data)) return TDateTime();
    // The time is added only when all three of its fields are readable, as a fraction of a day:
    // "150324143000" is 15/03/2024 plus 52200 / 86400, that is 14:30. Otherwise the date alone is
    // returned.
    if (d.size() >= 12 && n(7) >= 0 && n(9) >= 0 && n(11) >= 0) data = data + (n(7) * 3600 + n(9) * 60 + n(11)) / 86400.0;
    return data;
}

}  // namespace

// ---- identification and counters ----

std::string TDAZaECFBematech::NumSerie() {
    // With fs25MFD, register 40 is tried first; if that read throws, the exception is dropped and
    // register 00 answers, as it does for the other printers.
    if (fs25MFD) {
        try {
            return Trim(SemRetentar([this] { return RetornaInfoECF("40"); }));
        } catch (const Exception&) {
        }
    }
    return Trim(RetornaInfoECF("00"));
}

std::string TDAZaECFBematech::NumSerieMFD() { return fpMFD ? RetornaInfoECF("58") : std::string(); }

std::string TDAZaECFBematech::NumECF() {
    // The register is read until it yields a non-empty value, which then stays in the field and
    // spares later calls a command. NumLoja and NumCRO work the same way.
    if (fsNumECF.empty()) fsNumECF = RetornaInfoECF("14");
    return fsNumECF;
}

std::string TDAZaECFBematech::NumLoja() {
    if (fsNumLoja.empty()) fsNumLoja = RetornaInfoECF("15");
    return fsNumLoja;
}

std::string TDAZaECFBematech::NumCRO() {
    if (fsNumCRO.empty()) fsNumCRO = RetornaInfoECF("10");
    return fsNumCRO;
}

std::string TDAZaECFBematech::NumCupom() {
    // fsBytesResp is the reply size expected by the next EnviaComando, so it is set right before
    // it. Three BCD bytes unpack to six digits.
    fsBytesResp = 3;
    return Trim(BCDParaDigitos(EnviaComando("\x1E")));
}

std::string TDAZaECFBematech::NumCRZ() { return RetornaInfoECF("09"); }
std::string TDAZaECFBematech::NumGNF() { return RetornaInfoECF("07"); }
std::string TDAZaECFBematech::NumGNFC() { return RetornaInfoECF("53"); }
std::string TDAZaECFBematech::NumCFC() { return RetornaInfoECF("08"); }
std::string TDAZaECFBematech::NumCFD() { return RetornaInfoECF("56"); }
std::string TDAZaECFBematech::NumNCN() { return RetornaInfoECF("57"); }

// A counter that only printers with a detail memory keep; a failed read gives empty.
std::string TDAZaECFBematech::ContadorMFD(const char* Registrador) {
    if (!fpMFD) return {};
    try {
        return RetornaInfoECF(Registrador);
    } catch (const Exception&) {
        return {};
    }
}

std::string TDAZaECFBematech::NumCCF() { return ContadorMFD("55"); }
std::string TDAZaECFBematech::NumCDC() { return ContadorMFD("52"); }
std::string TDAZaECFBematech::NumGRG() { return ContadorMFD("54"); }
std::string TDAZaECFBematech::NumCCDC() { return "0000"; }

int TDAZaECFBematech::NumUltItem() { return StrToIntDef(Trim(RetornaInfoECF("12")), 0); }

std::string TDAZaECFBematech::NumReducoesZRestantes() { return fpMFD ? RetornaInfoECF("59") : std::string(); }

// Gives the first COO after the last reduction. Printers with fpMFD derive it from register 72;
// the fallback is VendaBruta, called only because it fills fsNumCOOInicial on the way.
std::string TDAZaECFBematech::NumCOOInicial() {
    bool falhou = false;
    if (fpMFD) {
        try {
            const std::string r = RetornaInfoECF("72");
            int a = BmInteiro(r, 7, 12);
            // The result is capped at the current COO: 100 becomes 102, but only 101 when NumCupom
            // gives 101. An unreadable current number makes it 0, and the next test then leaves
            // the field as it was.
            if (a > 0) a = std::min(a + 2, StrToIntDef(Trim(NumCupom()), 0));
            if (a > 0) fsNumCOOInicial = CampoNumerico(a, 6);
        } catch (const Exception&) {
            falhou = true;
        }
    }
    // Reached after a failed read, or when the field is still empty, as on printers without fpMFD.
    // If the read inside VendaBruta fails too, the field keeps its former content.
    if (falhou || fsNumCOOInicial.empty()) VendaBruta();
    return fsNumCOOInicial;
}

std::string TDAZaECFBematech::CNPJ() {
    // With fs25MFD each of the three identifiers has its own register. Otherwise register 02 holds
    // them side by side in 18-character columns: 1-18 here, 19-36 for IE and 37-54 for IM.
    return fs25MFD ? RetornaInfoECF("42") : BmTrecho(Trim(RetornaInfoECF("02")), 1, 18);
}
std::string TDAZaECFBematech::IE() {
    return fs25MFD ? RetornaInfoECF("43") : BmTrecho(Trim(RetornaInfoECF("02")), 19, 36);
}
std::string TDAZaECFBematech::IM() {
    return fs25MFD ? RetornaInfoECF("44") : BmTrecho(Trim(RetornaInfoECF("02")), 37, 54);
}

std::string TDAZaECFBematech::Cliche() { return RetornaInfoECF("13"); }
std::string TDAZaECFBematech::UsuarioAtual() { return RetornaInfoECF("11"); }

TDateTime TDAZaECFBematech::DataHora() { return BmLeDataHora(RetornaInfoECF("23")); }

TDateTime TDAZaECFBematech::DataMovimento() {
    const std::string r = RetornaInfoECF("27");
    // An all-zero date stands for no date and returns the empty date-time. Only six digits are
    // passed on, so the result carries no time of day.
    if (r.substr(0, 6) == "000000") return TDateTime();
    return BmLeDataHora(r.substr(0, 6));
}

TDateTime TDAZaECFBematech::DataHoraUltimaReducaoZ() {
    const std::string r = RetornaInfoECF("26");
    if (r.substr(0, 6) == "000000") return TDateTime();
    return BmLeDataHora(r);
}

TDateTime TDAZaECFBematech::DataHoraSB() {
    // The base class is asked only while the state is estLivre; in other states the result is an
    // empty date-time.
    return Estado() == estLivre ? TDAZaECFClass::DataHoraSB() : TDateTime();
}

bool TDAZaECFBematech::ParamDescontoISSQN() {
    if (!fpMFD) return false;
    const std::string r = RetornaInfoECF("76");
    // The register answers with raw bytes, not digits: the setting is bit 4 of the first one, and
    // an empty reply counts as off.
    return !r.empty() && (uint8_t(r[0]) & 0x10);
}

// ---- totals ----

double TDAZaECFBematech::GrandeTotal() { return LeCampoValor(RetornaInfoECF("03")); }
double TDAZaECFBematech::TotalCancelamentos() { return LeCampoValor(RetornaInfoECF("04")); }
double TDAZaECFBematech::TotalDescontos() { return LeCampoValor(RetornaInfoECF("05")); }
double TDAZaECFBematech::TotalAcrescimos() { return LeCampoValor(RetornaInfoECF("30")); }

double TDAZaECFBematech::TotalTroco() {
    const std::string r = LeRegistrador(32, 8);
    // Ten BCD bytes give 20 digits, the last four of them decimals. Byte 1344 is where the 10 * i
    // + 824 rule of CarregaFormasPagamento puts slot 52, two past the last slot read there.
    return LeCampoValor(BCDParaDigitos(BmTrecho(r, 1344, 1353)), 4, 4);
}

double TDAZaECFBematech::TotalPago() {
    const std::string r = RetornaInfoECF("22");
    int64_t centavos = 0;
    // A reply that is not a number, or is negative, is not used; the total kept in fsTotalPago is
    // returned instead. A valid reply is in cents: 12345 gives 123.45.
    if (!TryStrToInt64(Trim(r), centavos) || centavos < 0) return fsTotalPago;
    return RoundHalfEven(double(centavos) / 100.0, 2);
}

// When bit 0 of the first byte of register 65 is set, the value comes from register 66. In the
// other cases the printer is asked with a command answered in 7 BCD bytes, 14 digits.
double TDAZaECFBematech::Subtotal() {
    if (fpMFD) {
        const std::string r65 = RetornaInfoECF("65");
        if (!r65.empty() && (uint8_t(r65[0]) & 0x01)) return LeCampoValor(RetornaInfoECF("66"));
    }
    fsBytesResp = 7;
    return LeCampoValor(BCDParaDigitos(EnviaComando("\x1D")));
}

// One reply holds all the partial totals, so it is kept as digits and shared by the getters that
// go through Parcial. The long reply of 436 bytes gives 872 digits, the short one of 219 bytes
// gives 438. LerTotaisAliquota calls EsvaziaParciais first to get current figures.
std::string TDAZaECFBematech::TotalizadoresParciais() {
    if (fsTotalizadoresParciais.empty()) {
        std::string r;
        if (fpMFD || fs25MFD) {
            fsBytesResp = 436;
            r = EnviaComando("W", 5);
        } else {
            fsBytesResp = 219;
            r = EnviaComando("\x1B\x1B", 15);
        }
        fsTotalizadoresParciais = BCDParaDigitos(r);
    }
    return fsTotalizadoresParciais;
}

// The partial total whose 7 bytes begin at byte `posicao`.
double TDAZaECFBematech::Parcial(int posicao) {
    // Each byte is two digits, so byte 113 starts at digit 225 and its total runs to digit 238.
    // Bytes 1 to 112 hold the sixteen tax rate totals, which is why the fixed totals start at 113.
    const size_t d = size_t(posicao - 1) * 2 + 1;
    return BmValor(TotalizadoresParciais(), d, d + 13, 2, 2);
}

double TDAZaECFBematech::TotalIsencao() { return Parcial(113); }
double TDAZaECFBematech::TotalNaoTributado() { return Parcial(120); }
double TDAZaECFBematech::TotalSubstituicaoTributaria() { return Parcial(127); }
double TDAZaECFBematech::TotalIsencaoISSQN() { return Parcial(134); }
double TDAZaECFBematech::TotalNaoTributadoISSQN() { return Parcial(141); }
double TDAZaECFBematech::TotalSubstituicaoTributariaISSQN() { return Parcial(148); }
double TDAZaECFBematech::TotalDescontosISSQN() { return Parcial(176); }
double TDAZaECFBematech::TotalAcrescimosISSQN() { return Parcial(183); }
double TDAZaECFBematech::TotalCancelamentosISSQN() { return Parcial(190); }
// Bytes 407 and up exist only in the 436-byte reply; in the short one these positions lie past the
// end and the field reads as empty text.
double TDAZaECFBematech::TotalDescontosOPNF() { return Parcial(407); }
double TDAZaECFBematech::TotalAcrescimosOPNF() { return Parcial(414); }
double TDAZaECFBematech::TotalCancelamentosOPNF() { return Parcial(421); }

// Gross sales are the grand total now minus the grand total at the last reduction: 1500.00 less
// 1200.00 gives 300.00. As a side effect it stores the COO of that reduction plus one in
// fsNumCOOInicial, which NumCOOInicial relies on.
double TDAZaECFBematech::VendaBruta() {
    double gtReducao = 0;
    try {
        fsBytesResp = 308;
        const std::string d = BCDParaDigitos(EnviaComando(">7", 5));
        gtReducao = BmValor(d, 3, 20);
        fsNumCOOInicial = IntToStr(BmInteiro(d, 569, 574) + 1);
    } catch (const Exception&) {
        // Without the reduction data nothing is subtracted, so the result is the whole grand
        // total, and fsNumCOOInicial is not changed.
        gtReducao = 0;
    }
    return RoundHalfEven(GrandeTotal() - gtReducao, 2);
}

// ---- tax rates ----

void TDAZaECFBematech::CarregaAliquotas() {
    const std::string mapa = RetornaInfoECF("29");
    // Two bytes mark which rates are ISS, highest bit first: rate 1 is bit 7 of the first byte,
    // rate 8 its bit 0, rate 9 bit 7 of the second. A missing byte counts as 0, making its rates
    // type T.
    const int b1 = mapa.size() > 0 ? uint8_t(mapa[0]) : 0;
    const int b2 = mapa.size() > 1 ? uint8_t(mapa[1]) : 0;
    fsBytesResp = 33;
    const std::string r = EnviaComando("\x1A");
    // The first of the 33 bytes is not part of the rates. The other 32 give 64 digits, four per
    // rate: rate 3 is digits 9 to 12, and "1800" there reads as 18.00.
    const std::string d = BCDParaDigitos(r.substr(std::min<size_t>(1, r.size())));
    double taxas[16] = {};
    int ultima = 0;
    for (int j = 1; j <= 16; ++j) {
        taxas[j - 1] = BmValor(d, size_t(4 * j - 3), size_t(4 * j));
        if (taxas[j - 1] > 0) ultima = j;
    }
    // Both replies are already read here, so a communication error is raised before the table is
    // touched. The call must precede New, which needs fpAliquotas to exist.
    TDAZaECFClass::CarregaAliquotas();
    // Zero rates before the last used one stay in the list. Position k must match the printer's
    // slot, because LerTotaisAliquota and DadosUltimaReducaoZ find the totals by position.
    for (int j = 1; j <= ultima; ++j) {
        TDAZaECFAliquota& a = fpAliquotas->New();
        a.Indice = CampoNumerico(j, 2);
        a.Aliquota = taxas[j - 1];
        const bool iss = j <= 8 ? (b1 >> (8 - j)) & 1 : (b2 >> (16 - j)) & 1;
        a.SetTipo(iss ? 'S' : 'T');
    }
}

void TDAZaECFBematech::LerTotaisAliquota() {
    TDAZaECFAliquotas& lista = Aliquotas();
    EsvaziaParciais();
    // Totals are 7 bytes each in slot order: k = 2 starts at byte 15. The cached digits were
    // dropped just before, so the first Parcial asks the printer again.
    for (int k = 0; k < lista.Count(); ++k) lista[k].Total = Parcial(1 + 7 * k);
}

void TDAZaECFBematech::ProgramaAliquota(double Aliquota, char Tipo, const std::string&) {
    EnviaComando("\x07" + CampoValor(Aliquota, 2, 4, kCampoAliquota) +
                 (std::toupper(static_cast<unsigned char>(Tipo)) == 'S' ? "1" : "0"));
    // The table is read back instead of adding an entry here, since the slot given to the rate is
    // known only by the printer.
    CarregaAliquotas();
}

// Brings the code to a standard form in the caller's string as well as finding the rate. A T code
// is cut to two characters after the letter and zero-padded: "t5" becomes "T05", and "T" alone
// becomes "T00".
TDAZaECFAliquota* TDAZaECFBematech::AchaICMSAliquota(std::string& AliquotaICMS) {
    if (!AliquotaICMS.empty() && (AliquotaICMS[0] == 'T' || AliquotaICMS[0] == 't')) {
        std::string digitos = AliquotaICMS.substr(1, 2);
        digitos = Trim(digitos);
        if (digitos.size() < 2) digitos.insert(0, 2 - digitos.size(), '0');
        AliquotaICMS = "T" + digitos;
    }
    TDAZaECFAliquota* a = TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
    if (!AliquotaICMS.empty()) {
        const char p = AliquotaICMS[0];
        // Exemption-like codes have no slot number and are sent as two letters: "F1" becomes "FF",
        // while the service form "NS1" becomes "SN". This runs after the base search, which gets
        // the longer form.
        if (p == 'F' || p == 'I' || p == 'N') {
            if (AliquotaICMS.size() > 1 && AliquotaICMS[1] == 'S')
                AliquotaICMS = std::string("S") + p;
            else
                AliquotaICMS = std::string(2, p);
        }
    }
    return a;
}

// ---- payment forms ----

void TDAZaECFBematech::CarregaFormasPagamento() {
    CarregaTabela(fpFormasPagamentos, [this](TDAZaECFFormasPagamento& lista) {
        if (fs25MFD) {
            const std::string r = RetornaInfoECF("49");
            // Register 49 has 20 descriptions of 16 bytes (1-320), then 7-byte BCD totals from
            // byte 321 and one flag byte per form from 601. Form 3 is at 33-48, 335-341 and 603.
            // Blank slots are skipped, so Indice carries the slot number and the list position may
            // differ.
            for (size_t i = 1; i <= 20; ++i) {
                const std::string descricao = Trim(BmTrecho(r, 16 * i - 15, 16 * i));
                if (descricao.empty()) continue;
                TDAZaECFFormaPagamento& f = lista.New();
                f.Indice = CampoNumerico(int64_t(i), 2);
                f.Descricao = DecodificarPaginaDeCodigoECF(descricao);
                f.PermiteVinculado = i >= 2 && BmTrecho(r, 600 + i, 600 + i) == "U";
                f.Total = LeCampoValor(BCDParaDigitos(BmTrecho(r, 7 * i + 314, 7 * i + 320)), 2, 4);
            }
        } else {
            const std::string r = RetornaInfoECF("32");
            // Register 32 starts with one extra byte, so form 1 is at 2-17 and form 50 ends at
            // 801. Totals are 10 BCD bytes with four decimals, from byte 834. With no flags here,
            // every form but the first is taken to allow linked vouchers.
            for (size_t i = 1; i <= 50; ++i) {
                const std::string descricao = Trim(BmTrecho(r, 16 * i - 14, 16 * i + 1));
                if (descricao.empty()) continue;
                TDAZaECFFormaPagamento& f = lista.New();
                f.Indice = CampoNumerico(int64_t(i), 2);
                f.Descricao = DecodificarPaginaDeCodigoECF(descricao);
                f.PermiteVinculado = i > 1;
                f.Total = LeCampoValor(BCDParaDigitos(BmTrecho(r, 10 * i + 824, 10 * i + 833)), 4, 4);
            }
        }
    });
}

// The totals come in the same register as the descriptions, so refreshing them means loading the
// whole table.
void TDAZaECFBematech::LerTotaisFormaPagamento() { CarregaFormasPagamento(); }

TDAZaECFFormaPagamento* TDAZaECFBematech::AchaFPGDescricao(const std::string& Descricao, bool BuscaExata,
                                                           bool IgnorarCase, bool IgnorarAcentos) {
    // Without fs25MFD the search first sends the programming command, which returns the form's
    // slot and adds it to the loaded list if it was absent. So a lookup here talks to the printer.
    // The local copy keeps the caller's text unchanged.
    if (!fs25MFD) {
        std::string d = Descricao;
        ProgramaFormaPagamento(d, true, "");
    }
    return TDAZaECFClass::AchaFPGDescricao(Descricao, BuscaExata, IgnorarCase, IgnorarAcentos);
}

// Sends the description, and the printer answers with its slot. The linked-voucher flag is sent
// only with fs25MFD; otherwise PermiteVinculado has no effect and a new entry is marked as
// allowing it.
void TDAZaECFBematech::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string&) {
    const std::string descricao = CampoTexto(CodificarPaginaDeCodigoECF(Descricao), 16);
    std::string flag;
    bool vinculado = true;
    if (fs25MFD) {
        flag = PermiteVinculado ? "1" : "2";
        vinculado = PermiteVinculado;
    }
    fsBytesResp = 2;
    const std::string d = BCDParaDigitos(EnviaComando("G" + descricao + flag));
    // The two reply bytes are text digits, so after unpacking only the second half of each counts:
    // bytes 0x30 0x37 become "3037", and digits 2 and 4 give 0 and 7, slot 7.
    const int indice = StrToIntDef(BmTrecho(d, 2, 2), 0) * 10 + StrToIntDef(BmTrecho(d, 4, 4), 0);
    // With no slot in the reply, or no table loaded yet, Descricao is left as given. Otherwise the
    // caller gets back the spelling held in the table, which may differ from what was passed.
    if (indice > 0 && fpFormasPagamentos) {
        const std::string codigo = CampoNumerico(indice, 2);
        TDAZaECFFormaPagamento* f = AchaFPGIndice(codigo);
        if (!f) {
            f = &fpFormasPagamentos->New();
            f->Indice = codigo;
            f->Descricao = DecodificarPaginaDeCodigoECF(Trim(descricao));
            f->PermiteVinculado = vinculado;
        }
        Descricao = f->Descricao;
    }
}

// ---- management reports ----

void TDAZaECFBematech::CarregaRelatoriosGerenciais() {
    if (!fpMFD) {
        TDAZaECFClass::CarregaRelatoriosGerenciais();
        return;
    }
    CarregaTabela(fpRelatoriosGerenciais, [this](TDAZaECFRelatoriosGerenciais& lista) {
        const std::string r = RetornaInfoECF("51");
        for (size_t i = 1; i <= 30; ++i) {
            // Each entry is 19 bytes, a 2-byte BCD counter and a 17-byte name: report 2 is at
            // 20-38.
            const std::string entrada = BmTrecho(r, 19 * i - 18, 19 * i);
            const std::string descricao = BmTrecho(entrada, 3, 19);
            // A slot is unused when its name is blank or has 0xFF as its second character.
            if (Trim(descricao).empty() || BmTrecho(descricao, 2, 2) == "\xFF") continue;
            TDAZaECFRelatorioGerencial& g = lista.New();
            g.Indice = CampoNumerico(int64_t(i), 2);
            g.Descricao = DecodificarPaginaDeCodigoECF(Trim(descricao));
            g.Contador = int(LeCampoInteiro(BCDParaDigitos(BmTrecho(entrada, 1, 2))));
        }
    });
}

void TDAZaECFBematech::LerTotaisRelatoriosGerenciais() { CarregaRelatoriosGerenciais(); }

void TDAZaECFBematech::ProgramaRelatorioGerencial(std::string& Descricao, const std::string& Posicao) {
    CarregaRelatoriosGerenciais();
    Descricao = Trim(Descricao);
    int n = StrToIntDef(Trim(Posicao), -1);
    if (!fpMFD) throw EDAZaECFErro("Impressoras sem MFD não suportam Programação de Relatórios Gerenciais");
    TDAZaECFRelatoriosGerenciais& lista = RelatoriosGerenciais();
    // Names are compared without regard to case or outer blanks, before anything is sent, so a
    // duplicate raises an error and leaves the printer as it was.
    for (auto& g : lista)
        if (AnsiUpperCase(Trim(g.Descricao)) == AnsiUpperCase(Descricao))
            throw EDAZaECFErro("Relatório Gerencial (" + Descricao + ") já existe.");
    // A position from 2 to 30 is taken as given. Anything else, including empty text, starts a
    // search for the first free slot from 2 up; slot 1 is never chosen.
    if (n < 2 || n > 30) {
        n = -1;
        for (int i = 2; i <= 30 && n < 0; ++i)
            if (!AchaRGIndice(CampoNumerico(i, 2))) n = i;
        if (n < 0) throw EDAZaECFErro("Não há espaço para programar novos RGs");
    }
    EnviaComando("R" + CampoNumerico(n, 2) + CampoTexto(CodificarPaginaDeCodigoECF(Descricao), 17));
    CarregaRelatoriosGerenciais();
}

// ---- non-fiscal vouchers ----

void TDAZaECFBematech::CarregaComprovantesNaoFiscais() {
    CarregaTabela(fpComprovantesNaoFiscais, [this](TDAZaECFComprovantesNaoFiscais& lista) {
        const std::string r = RetornaInfoECF("33");
        // The number of records follows from the reply length, 31 bytes each: counter in 1-2,
        // total in 3-12 with four decimals, name in 13-31. A reply of 62 bytes gives two passes.
        for (size_t a = 1; 31 * (a - 1) < r.size(); ++a) {
            const std::string reg = BmTrecho(r, 31 * a - 30, 31 * a);
            const std::string descricao = Trim(BmTrecho(reg, 13, 31));
            if (descricao.empty()) continue;
            TDAZaECFComprovanteNaoFiscal& c = lista.New();
            c.Indice = CampoNumerico(int64_t(a), 2);
            c.Descricao = DecodificarPaginaDeCodigoECF(descricao);
            c.Contador = int(LeCampoInteiro(BCDParaDigitos(BmTrecho(reg, 1, 2))));
            c.Total = LeCampoValor(BCDParaDigitos(BmTrecho(reg, 3, 12)), 4, 4);
        }
        // The counters for SA and SU are read only with fs25MFD; for other printers they stay 0.
        int contSA = 0, contSU = 0;
        if (fs25MFD) {
            const std::string d = RetornaInfoECF("47");
            contSA = BmInteiro(d, 113, 116);
            contSU = BmInteiro(d, 117, 120);
        }
        const bool fs = fs25MFD;
        auto virtual_ = [&](const char* indice, const char* descricao, double total, int contador) {
            auto c = std::make_unique<TDAZaECFComprovanteNaoFiscal>();
            c->Indice = indice;
            c->Descricao = descricao;
            c->Total = total;
            c->Contador = contador;
            return c;
        };
        const double totalSA = Parcial(fs ? 393 : 197);
        const double totalSU = Parcial(fs ? 400 : 204);
        // These two are not printer slots and carry letters as Indice. They must stand at
        // positions 0 and 1, because DadosUltimaReducaoZ takes their figures by position.
        lista.Insert(0, virtual_("SA", "Sangria", totalSA, contSA));
        lista.Insert(1, virtual_("SU", "Suprimento", totalSU, contSU));
    });
}

void TDAZaECFBematech::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

void TDAZaECFBematech::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string&,
                                                    const std::string& Posicao) {
    Descricao = CampoTexto(Descricao, 19);
    CarregaComprovantesNaoFiscais();
    TDAZaECFComprovantesNaoFiscais& lista = ComprovantesNaoFiscais();
    int a = StrToIntDef(Trim(Posicao), 0);
    if (a < 1 || a > 50) a = lista.Count() + 1;
    // The check comes before the command, so a full table raises an error without changing the
    // printer.
    if (a > 50) throw EDAZaECFErro("Não há espaço para programar novos Comprovantes não Fiscais");
    EnviaComando("(" + CampoNumerico(a, 2) + CodificarPaginaDeCodigoECF(Descricao));
    // The entry is added locally without a new read, so its total and counter are not filled in
    // here.
    TDAZaECFComprovanteNaoFiscal& c = lista.New();
    c.Indice = CampoNumerico(a, 2);
    c.Descricao = Descricao;
}

// ---- the last Z reduction ----

std::string TDAZaECFBematech::DadosUltimaReducaoZ() {
    // The lists in z are only appended to below, so a repeated call depends on this one to start
    // afresh.
    IniciaDadosReducaoZ();
    TDAZaECFDadosRZ& z = fpDadosReducaoZClass;
    // The tables are obtained before the reduction command because loading them may send commands
    // of their own and overwrite fsBytesResp.
    TDAZaECFAliquotas& aliquotas = Aliquotas();
    TDAZaECFComprovantesNaoFiscais& cnfs = ComprovantesNaoFiscais();
    auto dinheiro = [](const std::string& d, size_t inicio) { return BmValor(d, inicio, inicio + 13); };
    auto copiaAliquotas = [&](const std::string& d, size_t inicio) {
        for (int k = 0; k < aliquotas.Count(); ++k) {
            auto a = std::make_unique<TDAZaECFAliquota>();
            // Copies are used so that the live table keeps its current totals. The reply has room
            // for 16 rates of 14 digits; later ones get 0.
            a->Assign(aliquotas[k]);
            a->Total = k < 16 ? dinheiro(d, inicio + size_t(14 * k)) : 0;
            z.AdicionaAliquota(std::move(a));
        }
    };
    if (fpMFD) {
        TDAZaECFRelatoriosGerenciais& rgs = RelatoriosGerenciais();
        z.DataHoraEmissao = Componente().DataHoraUltimaReducaoZ();
        fpComandoLOG = "GetDadosUltimaReducaoZ_MFD";
        // 621 bytes unpack to 1242 digits, and the year of the movement date is the last two of
        // them.
        fsBytesResp = 621;
        const std::string d = BCDParaDigitos(EnviaComando("X", 5));
        TDateTime movimento;
        // Day, month and year follow one another from digit 1237. If they make no valid date, the
        // movement date is not set here.
        if (TryEncodeDate(2000 + BmInteiro(d, 1241, 1242), BmInteiro(d, 1239, 1240), BmInteiro(d, 1237, 1238), movimento))
            z.SetDataDoMovimento(movimento);
        z.CRO = BmInteiro(d, 3, 6);
        z.CRZ = BmInteiro(d, 7, 10);
        z.COO = BmInteiro(d, 11, 16);
        z.GNF = BmInteiro(d, 17, 22);
        z.CCF = BmInteiro(d, 23, 28);
        z.GRG = BmInteiro(d, 29, 34);
        z.CFD = BmInteiro(d, 35, 40);
        z.GNFC = BmInteiro(d, 41, 44);
        z.CFC = BmInteiro(d, 45, 48);
        z.CDC = BmInteiro(d, 289, 292);
        z.NCN = BmInteiro(d, 293, 296);
        z.CCDC = BmInteiro(d, 297, 300);
        z.ValorGrandeTotal = BmValor(d, 301, 318);
        copiaAliquotas(d, 319);
        z.IsentoICMS = dinheiro(d, 543);
        z.NaoTributadoICMS = dinheiro(d, 557);
        z.SubstituicaoTributariaICMS = dinheiro(d, 571);
        z.IsentoISSQN = dinheiro(d, 585);
        z.NaoTributadoISSQN = dinheiro(d, 599);
        z.SubstituicaoTributariaISSQN = dinheiro(d, 613);
        z.DescontoICMS = dinheiro(d, 627);
        z.DescontoISSQN = dinheiro(d, 641);
        z.AcrescimoICMS = dinheiro(d, 655);
        z.AcrescimoISSQN = dinheiro(d, 669);
        z.CancelamentoICMS = dinheiro(d, 683);
        z.CancelamentoISSQN = dinheiro(d, 697);
        z.DescontoOPNF = dinheiro(d, 1131);
        z.AcrescimoOPNF = dinheiro(d, 1145);
        z.CancelamentoOPNF = dinheiro(d, 1159);
        // "SA", "SU", then the 28 vouchers "01" onward.
        std::vector<double> totais;
        std::vector<int> contadores;
        totais.push_back(dinheiro(d, 1103));
        totais.push_back(dinheiro(d, 1117));
        contadores.push_back(BmInteiro(d, 161, 164));
        contadores.push_back(BmInteiro(d, 165, 168));
        // The 28 totals fill digits 711 to 1102, directly before SA at 1103 and SU at 1117; their
        // counters fill 49 to 160, directly before 161 and 165. SA and SU are pushed first to
        // match the order of the loaded table.
        for (size_t i = 0; i < 28; ++i) {
            totais.push_back(dinheiro(d, 711 + 14 * i));
            contadores.push_back(BmInteiro(d, 49 + 4 * i, 52 + 4 * i));
        }
        for (int k = 0; k < cnfs.Count(); ++k) {
            const TDAZaECFComprovanteNaoFiscal& c = cnfs[k];
            int i = k;
            // Numbered vouchers are matched by Indice, not by position, since blank slots are
            // missing from the table. "05" gives element 6, whose total was read at digit 767. An
            // index past "28" falls outside the vectors and gets 0.
            if (c.Indice != "SA" && c.Indice != "SU") i = StrToIntDef(c.Indice, -1) + 1;
            auto copia = std::make_unique<TDAZaECFComprovanteNaoFiscal>();
            copia->Assign(c);
            copia->Total = i >= 0 && size_t(i) < totais.size() ? totais[size_t(i)] : 0;
            copia->Contador = i >= 0 && size_t(i) < contadores.size() ? contadores[size_t(i)] : 0;
            z.TotalizadoresNaoFiscais.Add(std::move(copia));
        }
        for (int k = 0; k < rgs.Count(); ++k) {
            auto copia = std::make_unique<TDAZaECFRelatorioGerencial>();
            copia->Assign(rgs[k]);
            copia->Contador = k < 30 ? BmInteiro(d, 169 + 4 * size_t(k), 172 + 4 * size_t(k)) : 0;
            z.RelatorioGerencial.Add(std::move(copia));
        }
    } else {
        TDAZaECFComponente& c = Componente();
        // These two counters are read through their own registers, ahead of the reduction command,
        // and not from its reply.
        z.CRZ = int(LeCampoInteiro(c.NumCRZ()));
        z.CRO = int(LeCampoInteiro(c.NumCRO()));
        fpComandoLOG = "GetDadosUltimaReducaoZ";
        fsBytesResp = 308;
        // The same command and layout as in VendaBruta: the grand total is at digits 3-20 and the
        // COO at 569-574.
        const std::string d = BCDParaDigitos(EnviaComando(">7", 5));
        TDateTime movimento;
        if (TryEncodeDate(2000 + BmInteiro(d, 587, 588), BmInteiro(d, 585, 586), BmInteiro(d, 583, 584), movimento))
            z.SetDataDoMovimento(movimento);
        z.COO = BmInteiro(d, 569, 574);
        z.ValorGrandeTotal = BmValor(d, 3, 20);
        z.CancelamentoICMS = dinheiro(d, 21);
        z.DescontoICMS = dinheiro(d, 35);
        z.IsentoICMS = dinheiro(d, 337);
        z.NaoTributadoICMS = dinheiro(d, 351);
        z.SubstituicaoTributariaICMS = dinheiro(d, 365);
        z.AcrescimoICMS = dinheiro(d, 589);
        copiaAliquotas(d, 113);
        for (int k = 0; k < cnfs.Count(); ++k) {
            auto copia = std::make_unique<TDAZaECFComprovanteNaoFiscal>();
            copia->Assign(cnfs[k]);
            // Eleven totals of 14 digits are read by list position, from digit 379 to 532; entries
            // after the eleventh get 0.
            copia->Total = k < 11 ? dinheiro(d, 379 + 14 * size_t(k)) : 0;
            z.TotalizadoresNaoFiscais.Add(std::move(copia));
        }
    }
    // Runs after both branches, so it and the text built next work on the filled fields.
    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}

}  // namespace vantre
