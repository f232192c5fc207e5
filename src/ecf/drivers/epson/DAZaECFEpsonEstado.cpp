// The Epson driver's readings: state, identification, dates, counters and totals, the tables of
// rates, payment forms, non-fiscal vouchers and reports with their programming, and the data of
// the last Z reduction.
#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "ecf/drivers/epson/DAZaECFEpsonInterno.h"

namespace vantre {

namespace {

// The highest payment-form index the driver programs; the scan of the forms stops there.
constexpr int kMaiorIndiceFPGEpson = 20;

double DinheiroEpson(const std::string& campo) { return LeCampoValor(Trim(campo), 2, 2); }
// Blank or non-numeric text reads as 0, so a missing counter does not raise.
int InteiroEpson(const std::string& campo) { return StrToIntDef(Trim(campo), 0); }

}  // namespace

// Reads the current answer, so the right command must have been sent just before. The date is day,
// month, four-digit year and the time hours, minutes, seconds: "31122024" with "235959" gives 31
// December 2024, 23:59:59.
TDateTime TDAZaECFEpson::DataHoraCampos(size_t data, size_t hora) const {
    const std::string d = Campo(data), h = Campo(hora);
    // Clamping the start keeps substr from throwing on a short field; the conversion then receives
    // an empty text.
    auto parte = [](const std::string& t, size_t p, size_t n) { return StrToInt(t.substr(std::min(p, t.size()), n)); };
    return EncodeDateTime(parte(d, 4, 4), parte(d, 2, 2), parte(d, 0, 2), parte(h, 0, 2), parte(h, 2, 2),
                          parte(h, 4, 2));
}

// The totals below are fields of one 0906 answer held in fsRet0906. The index is the position in
// that answer, so a wrong one yields another total and no error.
double TDAZaECFEpson::CampoValorCache(size_t n) { return DinheiroEpson(CampoCache(fsRet0906, "0906", n)); }

// ---- dates and counters ----

TDateTime TDAZaECFEpson::DataHora() {
    // The clock is asked for on each call and not cached, which the date limits of the Z reduction
    // rely on.
    Comando("0502");
    Envia();
    return DataHoraCampos(0, 1);
}

// These counters share the 0907 answer in fsRet0907. Field 10 is not read, so the last one takes
// 11.
std::string TDAZaECFEpson::NumCupom() { return CampoCache(fsRet0907, "0907", 0); }
std::string TDAZaECFEpson::NumCRZ() { return CampoCache(fsRet0907, "0907", 1); }
std::string TDAZaECFEpson::NumCRO() { return CampoCache(fsRet0907, "0907", 2); }
std::string TDAZaECFEpson::NumGNF() { return CampoCache(fsRet0907, "0907", 3); }
std::string TDAZaECFEpson::NumCDC() { return CampoCache(fsRet0907, "0907", 4); }
std::string TDAZaECFEpson::NumGNFC() { return CampoCache(fsRet0907, "0907", 5); }
std::string TDAZaECFEpson::NumGRG() { return CampoCache(fsRet0907, "0907", 6); }
std::string TDAZaECFEpson::NumCCF() { return CampoCache(fsRet0907, "0907", 7); }
std::string TDAZaECFEpson::NumCFC() { return CampoCache(fsRet0907, "0907", 8); }
std::string TDAZaECFEpson::NumCFD() { return CampoCache(fsRet0907, "0907", 9); }
std::string TDAZaECFEpson::NumNCN() { return CampoCache(fsRet0907, "0907", 11); }

TDateTime TDAZaECFEpson::DataMovimento() {
    // The result is discarded: the call is made for its effect, before DataHoraCampos reads fields
    // 0 and 1. It asks for the higher of the two.
    CampoCache(fsRet080A, "080A", 1);
    return DataHoraCampos(0, 1);
}
TDateTime TDAZaECFEpson::DataHoraUltimaReducaoZ() {
    // As in DataMovimento, the higher field is requested and the pair 2 and 3 is then decoded.
    CampoCache(fsRet080A, "080A", 3);
    return DataHoraCampos(2, 3);
}
std::string TDAZaECFEpson::NumCOOInicial() { return CampoCache(fsRet080A, "080A", 4); }
std::string TDAZaECFEpson::NumReducoesZRestantes() { return CampoCache(fsRet080A, "080A", 7); }

double TDAZaECFEpson::GrandeTotal() { return CampoValorCache(0); }
double TDAZaECFEpson::VendaBruta() { return CampoValorCache(1); }
double TDAZaECFEpson::TotalCancelamentos() { return CampoValorCache(2); }
double TDAZaECFEpson::TotalDescontos() { return CampoValorCache(3); }
double TDAZaECFEpson::TotalCancelamentosISSQN() { return CampoValorCache(5); }
double TDAZaECFEpson::TotalDescontosISSQN() { return CampoValorCache(6); }
double TDAZaECFEpson::TotalAcrescimos() { return CampoValorCache(8); }
double TDAZaECFEpson::TotalAcrescimosISSQN() { return CampoValorCache(9); }
double TDAZaECFEpson::TotalCancelamentosOPNF() { return CampoValorCache(11); }
double TDAZaECFEpson::TotalDescontosOPNF() { return CampoValorCache(12); }
double TDAZaECFEpson::TotalAcrescimosOPNF() { return CampoValorCache(13); }
double TDAZaECFEpson::TotalTroco() { return CampoValorCache(14); }
double TDAZaECFEpson::TotalSubstituicaoTributaria() { return CampoValorCache(15); }
double TDAZaECFEpson::TotalIsencao() { return CampoValorCache(16); }
double TDAZaECFEpson::TotalNaoTributado() { return CampoValorCache(17); }
double TDAZaECFEpson::TotalSubstituicaoTributariaISSQN() { return CampoValorCache(18); }
double TDAZaECFEpson::TotalIsencaoISSQN() { return CampoValorCache(19); }
double TDAZaECFEpson::TotalNaoTributadoISSQN() { return CampoValorCache(20); }

// ---- identification ----

void TDAZaECFEpson::LeNumSerie() {
    // Callers read further fields of this answer right after it returns, so no other command may
    // be sent in between. The submodel and version are kept along the way.
    Comando("0402");
    Envia();
    fsSubModeloECF = Campo(3);
    fsNumVersao = Campo(5);
}

std::string TDAZaECFEpson::NumSerie() {
    // Both serial numbers query the printer on each call, whereas the submodel and version are
    // asked for only while their stored text is empty.
    LeNumSerie();
    return Campo(0);
}

std::string TDAZaECFEpson::NumSerieMFD() {
    LeNumSerie();
    return Campo(1);
}

std::string TDAZaECFEpson::SubModeloECF() {
    if (fsSubModeloECF.empty()) LeNumSerie();
    return fsSubModeloECF;
}

std::string TDAZaECFEpson::NumVersao() {
    if (fsNumVersao.empty()) NumSerie();
    return fsNumVersao;
}

// One answer fills seven stored values, so the first getter that needs any of them spares the
// others a command.
void TDAZaECFEpson::LeIdentificacao() {
    Comando("0507");
    Envia();
    fsCliche = Trim(Campo(0));
    fsCNPJ = Trim(Campo(5));
    fsIE = Trim(Campo(6));
    fsIM = Trim(Campo(7));
    fsNumECF = Campo(8);
    fsNumLoja = SomenteNumeros(Campo(9));
    fsUsuarioAtual = Trim(Campo(11));
}

std::string TDAZaECFEpson::NumLoja() {
    if (fsNumLoja.empty()) LeIdentificacao();
    return fsNumLoja;
}

std::string TDAZaECFEpson::NumECF() {
    // Loading goes through NumLoja(), which queries only while the store number is empty. Once
    // that is filled, a field the printer left blank is returned blank with no new command; the
    // getters below behave the same way.
    if (fsNumECF.empty()) NumLoja();
    return fsNumECF;
}
std::string TDAZaECFEpson::CNPJ() {
    if (fsCNPJ.empty()) NumLoja();
    return fsCNPJ;
}
std::string TDAZaECFEpson::IE() {
    if (fsIE.empty()) NumLoja();
    return fsIE;
}
std::string TDAZaECFEpson::IM() {
    if (fsIM.empty()) NumLoja();
    return fsIM;
}
std::string TDAZaECFEpson::Cliche() {
    if (fsCliche.empty()) NumLoja();
    return fsCliche;
}
std::string TDAZaECFEpson::UsuarioAtual() {
    if (fsUsuarioAtual.empty()) NumLoja();
    return fsUsuarioAtual;
}

TDateTime TDAZaECFEpson::DataHoraSB() {
    try {
        return TDAZaECFClass::DataHoraSB();
    } catch (const Exception&) {
        // Used only when the base class cannot supply the date. Field 8 carries day, month and
        // year, so "05032019" is 5 March 2019; the clamped starts keep a short field from throwing
        // in substr.
        Comando("0402");
        Envia();
        const std::string d = Campo(8);
        return EncodeDate(StrToInt(d.substr(std::min<size_t>(4, d.size()), 4)),
                          StrToInt(d.substr(std::min<size_t>(2, d.size()), 2)), StrToInt(d.substr(0, 2)));
    }
}

// ---- flags ----

namespace {
// Only an exact "S" is true; an empty field or a lower-case letter reads as false.
bool EhSimEpson(const std::string& campo) { return campo == "S"; }
}  // namespace

bool TDAZaECFEpson::GavetaAberta() {
    Comando("0708");
    Envia();
    return EhSimEpson(Campo(0));
}

bool TDAZaECFEpson::HorarioVerao() {
    Comando("0511");
    Envia();
    return EhSimEpson(Campo(0));
}

bool TDAZaECFEpson::ParamDescontoISSQN() {
    Comando("0513");
    Envia();
    return EhSimEpson(Campo(0));
}

bool TDAZaECFEpson::PoucoPapel() {
    // The command serves only to get a fresh answer: the result comes from its printer status
    // word, where either bit 0 or bit 2 is enough.
    Comando("0001");
    Envia();
    const int s = fsEpsonResposta->StatusPrinter();
    return StatusBit(s, 0) || StatusBit(s, 2);
}

TDAZaECFTipoDocumento TDAZaECFEpson::TipoUltimoDocumento() {
    Comando("0908");
    Envia();
    // Codes 14 and 29 both count as a management report. A code not listed, or a field that is not
    // a number, gives docNenhum. EstornaCCD acts only on docCCD, so code 27 decides whether it
    // does anything.
    switch (InteiroEpson(Campo(0))) {
        case 1: return docCF;
        case 2: return docRZ;
        case 3: return docLX;
        case 5: return docLMF;
        case 14:
        case 29: return docRG;
        case 22: return docCupomAdicional;
        case 23: return docCFCancelamento;
        case 24: return docCNF;
        case 25: return docCNFCancelamento;
        case 26: return docEstornoPagto;
        case 27: return docCCD;
        case 28: return docEstornoCCD;
        default: return docNenhum;
    }
}

// ---- state and running totals ----

TDAZaECFEstado TDAZaECFEpson::Estado() {
    // An inactive driver answers without sending anything. In all other cases this method sends
    // one or two commands and replaces the current answer, so callers must take the fields they
    // need before calling it.
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    // The state is set to unknown first, so that the early returns below, and a refusal with 0106,
    // report that instead of the previous state. Other refusals go to the caller.
    fpEstado = estDesconhecido;
    try {
        Comando("0810");
        Envia();
    } catch (const EDAZaECFErro& e) {
        if (e.Message().find("0106") != std::string::npos) return fpEstado;
        throw;
    }
    const int fiscal = fsEpsonResposta->StatusFiscal();
    // Bits 15 and 14 must both be set before the rest of the word is used. For 0xC001 they are,
    // and the low four bits give 1, an open coupon; 0x4001 gives the unknown state.
    if (!StatusBit(fiscal, 15) || !StatusBit(fiscal, 14)) return fpEstado;
    const int documento = fiscal & 0x0F;
    if (documento == 0x1) {
        // Only an open coupon needs this second query, which tells selling from paying.
        Comando("0A0A");
        Envia();
        // The driver's own flag wins, because after SubtotalizaCupom with no discount the printer
        // has received nothing that would show the change. Without the flag, field 10 is compared
        // as text: "0", "1" or an empty field mean selling, "2" or "3" payment.
        if (fsEmPagamento)
            fpEstado = estPagamento;
        else
            fpEstado = Campo(10) < "2" ? estVenda : estPagamento;
    } else if (documento == 0x8) {
        fpEstado = estNaoFiscal;
    } else if (documento == 0x2 || documento == 0x3 || documento == 0x4) {
        fpEstado = estRelatorio;
    } else {
        // Still the answer to 0810, since no second query was sent on this path. The mode counts
        // only when the low bits name no known document. With another mode, the printer is free
        // only if those bits are 0; a value such as 5 stays unknown.
        const std::string modo = Campo(0);
        if (modo == "2")
            fpEstado = estBloqueada;
        else if (modo == "4")
            fpEstado = estRequerZ;
        else if (modo == "3")
            fpEstado = estRequerX;
        else
            fpEstado = documento == 0 ? estLivre : estDesconhecido;
    }
    return fpEstado;
}

double TDAZaECFEpson::Subtotal() {
    // A value left by the last sale step or query is used without a command.
    if (fpRespostasComando.Existe("SubTotal")) return LeCampoValor(fpRespostasComando.Valor("SubTotal"), 2, 2);
    try {
        // Estado() runs to completion before Comando starts, then selects the voucher or the
        // coupon query.
        Comando(Estado() == estNaoFiscal ? "0E03" : "0A03");
        Envia();
        fpRespostasComando.Define("SubTotal", Campo(0));
        return DinheiroEpson(Campo(0));
    } catch (const EDAZaECFErro&) {
        const std::string r = fsEpsonResposta->Retorno();
        // These two refusals are read as nothing to total and give 0; others go on to the caller.
        if (r == "0102" || r == "0A13") return 0;
        throw;
    }
}

double TDAZaECFEpson::TotalPago() {
    try {
        Comando(Estado() == estNaoFiscal ? "0E0B" : "0A0A");
        Envia();
        // The voucher and coupon queries both carry the amount paid in field 2.
        return DinheiroEpson(Campo(2));
    } catch (const EDAZaECFErro&) {
        const std::string r = fsEpsonResposta->Retorno();
        // On these refusals the sum kept by EnviaPagamento stands in for the printer's figure,
        // which is why each opening, sale, subtotal and closing of a coupon resets it.
        if (r == "0102" || r == "0202") return fsTotalPago;
        throw;
    }
}

int TDAZaECFEpson::NumUltItem() {
    try {
        Comando("0903");
        Envia();
        fpRespostasComando.Define("NumUltItem", Campo(0));
        return InteiroEpson(Campo(0));
    } catch (const EDAZaECFErro& e) {
        // A refusal with 0102 counts as no items.
        if (e.Message().find("0102") != std::string::npos) return 0;
        throw;
    }
}

// ---- tax rates ----

void TDAZaECFEpson::CarregaAliquotas() {
    TDAZaECFClass::CarregaAliquotas();
    CarregaTabela(fpAliquotas, [this](TDAZaECFAliquotas& lista) {
        Comando("0542");
        Envia();
        const auto& p = fsEpsonResposta->Params();
        // Fields come in threes: index, rate, total. The bound leaves out an incomplete last
        // group, so seven fields give two rates.
        for (size_t i = 0; i + 2 < p.size(); i += 3) {
            auto a = std::make_unique<TDAZaECFAliquota>();
            a->Indice = p[i];
            // The type is the first letter of the index; an empty index counts as 'T'.
            a->SetTipo(p[i].empty() ? 'T' : p[i][0]);
            a->Aliquota = DinheiroEpson(p[i + 1]);
            a->Total = DinheiroEpson(p[i + 2]);
            lista.Add(std::move(a));
        }
    });
}

// The totals arrive in the same answer as the rates, so refreshing them means reloading the table.
void TDAZaECFEpson::LerTotaisAliquota() { CarregaAliquotas(); }

// Rewrites the caller's text to the printer's spelling before the lookup and shortens it
// afterwards. "SF1" is searched as "FS1", "SN" as "NS", and a text such as "T01" as "TT01".
TDAZaECFAliquota* TDAZaECFEpson::AchaICMSAliquota(std::string& AliquotaICMS) {
    const std::string dois = UpperCase(AliquotaICMS.substr(0, 2));
    // The three pairs must be tested before the general case, which would otherwise take them as
    // plain codes starting with S and put a T in front.
    if (dois == "SF")
        AliquotaICMS = "FS" + AliquotaICMS.substr(2);
    else if (dois == "SN")
        AliquotaICMS = "NS" + AliquotaICMS.substr(2);
    else if (dois == "SI")
        AliquotaICMS = "IS" + AliquotaICMS.substr(2);
    else if (!AliquotaICMS.empty() && std::string("SsTt").find(AliquotaICMS[0]) != std::string::npos)
        AliquotaICMS = "T" + AliquotaICMS.substr(0, 3);
    TDAZaECFAliquota* r = TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
    // For exempt-type codes only the letters are returned: "FS1" ends as "FS" and "F1" as "F".
    // This must follow the lookup, which needs the full text.
    if (!AliquotaICMS.empty() && std::string("FIN").find(AliquotaICMS[0]) != std::string::npos)
        AliquotaICMS = AliquotaICMS.size() > 1 && AliquotaICMS[1] == 'S' ? AliquotaICMS.substr(0, 2)
                                                                         : AliquotaICMS.substr(0, 1);
    return r;
}

void TDAZaECFEpson::ProgramaAliquota(double Aliquota, char Tipo, const std::string&) {
    // Either case of 'S' selects the service-tax extension, any other letter none. The cast is
    // there because toupper is undefined for negative values.
    Comando("0540", std::toupper(static_cast<unsigned char>(Tipo)) == 'S' ? "0001" : "");
    fsEpsonComando->AddParamDouble(Aliquota, 2, kCampoAliquota);
    Envia();
    CarregaAliquotas();
    LimpaCache(true);
}

// ---- payment forms ----

void TDAZaECFEpson::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    CarregaTabela(fpFormasPagamentos, [this](TDAZaECFFormasPagamento& lista) {
        // The printer is first asked how many forms it has; if it refuses, or the answer is not a
        // number, the scan assumes the maximum.
        int quantas = kMaiorIndiceFPGEpson;
        try {
            Comando("0901", "0000");
            Envia();
            quantas = StrToIntDef(Trim(Campo(0)), kMaiorIndiceFPGEpson);
        } catch (const EDAZaECFErro&) {
            quantas = kMaiorIndiceFPGEpson;
        }
        // A printer that answers 090C past its last form would keep the scan going: it stops at
        // the highest index the driver programs.
        for (int i = 1; int(lista.Count()) < quantas && i <= kMaiorIndiceFPGEpson; ++i) {
            try {
                Comando("050D");
                fsEpsonComando->AddParamInteger(i);
                Envia();
            } catch (const EDAZaECFErro& e) {
                // 090C marks an index without a form, so the scan goes on; any other refusal
                // abandons the load.
                if (e.Message().find("090C") != std::string::npos) continue;
                throw;
            }
            auto f = std::make_unique<TDAZaECFFormaPagamento>();
            f->Indice = IntToStr(i);
            f->Descricao = Campo(0);
            f->PermiteVinculado = Campo(1) == "S";
            lista.Add(std::move(f));
        }
    });
}

void TDAZaECFEpson::LerTotaisFormaPagamento() {
    if (!fpFormasPagamentos) CarregaFormasPagamento();
    for (auto& f : *fpFormasPagamentos) {
        // One command per form, using the index already in the table. Without an extension 0902
        // answers for payment forms; "0001" is for vouchers and "0002" for reports.
        Comando("0902");
        fsEpsonComando->AddParamString(f.Indice);
        Envia();
        f.Total = DinheiroEpson(Campo(1));
    }
}

void TDAZaECFEpson::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) {
    int n = StrToIntDef(Trim(Posicao), 0);
    // A position from 1 to 20 is used as given, without consulting the table. Anything else,
    // including blank or non-numeric text, starts a search for the first free index from 2: with 2
    // and 3 taken, the form goes to 4. Index 1 is never chosen by the search.
    if (n < 1 || n > kMaiorIndiceFPGEpson) {
        n = 0;
        for (int i = 2; i <= kMaiorIndiceFPGEpson && n == 0; ++i)
            if (!AchaFPGIndice(IntToStr(i))) n = i;
        if (n == 0) throw EDAZaECFErro("Não há espaço para programar novas Formas de Pagamento");
    }
    const std::string descricao = Descricao.substr(0, 15);
    Comando("050C", PermiteVinculado ? "0001" : "");
    fsEpsonComando->AddParamInteger(n);
    fsEpsonComando->AddParamString(descricao);
    Envia();
    // A loaded table gets the new form directly, with the same shortened description the printer
    // received. If none is loaded, a later load will bring it.
    if (fpFormasPagamentos) {
        auto f = std::make_unique<TDAZaECFFormaPagamento>();
        f->Indice = IntToStr(n);
        f->Descricao = descricao;
        f->PermiteVinculado = PermiteVinculado;
        fpFormasPagamentos->Add(std::move(f));
    }
    LimpaCache(true);
}

// ---- non-fiscal vouchers ----

void TDAZaECFEpson::CarregaComprovantesNaoFiscais() {
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    CarregaTabela(fpComprovantesNaoFiscais, [this](TDAZaECFComprovantesNaoFiscais& lista) {
        // No count is asked for here: all 20 positions are queried, and an answer with fewer than
        // three fields marks an unused one. A refusal ends the load.
        for (int i = 1; i <= 20; ++i) {
            Comando("0902", "0001");
            fsEpsonComando->AddParamInteger(i);
            Envia();
            const auto& p = fsEpsonResposta->Params();
            if (p.size() < 3) continue;
            auto c = std::make_unique<TDAZaECFComprovanteNaoFiscal>();
            c->Indice = IntToStr(i);
            c->Descricao = p[0];
            c->Total = DinheiroEpson(p[1]);
            c->Contador = InteiroEpson(p[2]);
            lista.Add(std::move(c));
        }
    });
}

void TDAZaECFEpson::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

TDAZaECFComprovanteNaoFiscal* TDAZaECFEpson::AchaCNFDescricao(const std::string& Descricao, bool BuscaExata,
                                                              bool IgnorarCase) {
    // Lets callers search by the generic name while the printer's table holds "FUNDO DE TROCO";
    // Suprimento relies on the same pairing.
    const std::string d = UpperCase(Trim(Descricao)) == "SUPRIMENTO" ? std::string("FUNDO DE TROCO") : Descricao;
    return TDAZaECFClass::AchaCNFDescricao(d, BuscaExata, IgnorarCase);
}

void TDAZaECFEpson::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string&, const std::string&) {
    Comando("0572");
    fsEpsonComando->AddParamString(Descricao);
    Envia();
    // The command carries no index, so the table is reloaded to learn where the voucher was
    // placed.
    CarregaComprovantesNaoFiscais();
    LimpaCache(true);
}

// ---- management reports ----

void TDAZaECFEpson::CarregaRelatoriosGerenciais() {
    TDAZaECFClass::CarregaRelatoriosGerenciais();
    CarregaTabela(fpRelatoriosGerenciais, [this](TDAZaECFRelatoriosGerenciais& lista) {
        Comando("0901", "0002");
        Envia();
        // A count that is not a number becomes 0 and gives an empty table.
        const int n = InteiroEpson(Campo(0));
        for (int i = 1; i <= n; ++i) {
            Comando("0902", "0002");
            fsEpsonComando->AddParamInteger(i);
            Envia();
            auto r = std::make_unique<TDAZaECFRelatorioGerencial>();
            r->Indice = IntToStr(i);
            r->Descricao = Campo(0);
            r->Contador = InteiroEpson(Campo(1));
            lista.Add(std::move(r));
        }
    });
}

void TDAZaECFEpson::LerTotaisRelatoriosGerenciais() { CarregaRelatoriosGerenciais(); }

void TDAZaECFEpson::ProgramaRelatorioGerencial(std::string& Descricao, const std::string&) {
    // Reloaded first so that the duplicate check runs against what the printer holds now.
    CarregaRelatoriosGerenciais();
    // The caller's text is changed too. Cutting before the check matters: "Fechamento Caixa Manha"
    // and "Fechamento Caixa Tarde" both become "Fechamento Caix", and the second is rejected.
    Descricao = Trim(Descricao).substr(0, 15);
    if (AchaRGDescricao(Descricao, true, true))
        throw EDAZaECFErro("Relatório Gerencial (" + Descricao + ") já existe.");
    Comando("0570", "0000");
    fsEpsonComando->AddParamString(CampoTexto(Descricao, 15));
    Envia();
    CarregaRelatoriosGerenciais();
}

// ---- the last Z reduction ----

std::string TDAZaECFEpson::DadosUltimaReducaoZ() {
    // Gathers the last Z reduction in an order that matters: whatever sends its own command comes
    // first, then 090D is sent and its fields are copied, then it is sent again for the second
    // list of rates.
    IniciaDadosReducaoZ();
    // Loading the rates after 090D would replace the answer being read, and without the table the
    // rate pairs below would have nothing to match.
    if (!fpAliquotas) CarregaAliquotas();
    TDAZaECFComponente& c = Componente();
    TDateTime movimento = c.DataMovimento();
    const TDAZaECFEstado estado = c.Estado();
    const std::string crz = c.NumCRZ();

    Comando("090D");
    fsEpsonComando->AddParamString(crz);
    Envia();
    const TDateTime emissao = DataHoraCampos(22, 23);
    // A movement date later than the emission belongs to the day that followed the reduction, so
    // it is corrected, except when the printer is blocked or awaiting an X reading. Emission 10
    // March 23:50 with movement 11 March 08:00 gives 10 March 23:50. Emission 10 March 02:00 with
    // movement 08:00 that day gives 9 March 23:59:59.999, one millisecond before midnight.
    if (estado != estBloqueada && estado != estRequerX && movimento > emissao) {
        if (DateOf(movimento) != DateOf(emissao))
            movimento = emissao;
        else
            movimento = DateOf(emissao) - 1.0 / 86400000.0;
    }
    TDAZaECFDadosRZ& z = fpDadosReducaoZClass;
    z.SetDataDoMovimento(movimento);
    z.DataHoraEmissao = emissao;
    // Positions are those of the first 090D answer; they must all be copied before the second one
    // is sent. Fields 19 and 20 are not used, and 22 and 23 were the emission date and time.
    z.CRZ = InteiroEpson(Campo(0));
    z.COO = InteiroEpson(Campo(1));
    z.CRO = InteiroEpson(Campo(2));
    z.ValorVendaBruta = DinheiroEpson(Campo(3));
    z.SubstituicaoTributariaICMS = DinheiroEpson(Campo(4));
    z.IsentoICMS = DinheiroEpson(Campo(5));
    z.NaoTributadoICMS = DinheiroEpson(Campo(6));
    z.SubstituicaoTributariaISSQN = DinheiroEpson(Campo(7));
    z.IsentoISSQN = DinheiroEpson(Campo(8));
    z.NaoTributadoISSQN = DinheiroEpson(Campo(9));
    z.CancelamentoICMS = DinheiroEpson(Campo(10));
    z.CancelamentoISSQN = DinheiroEpson(Campo(11));
    z.CancelamentoOPNF = DinheiroEpson(Campo(12));
    z.DescontoICMS = DinheiroEpson(Campo(13));
    z.DescontoISSQN = DinheiroEpson(Campo(14));
    z.DescontoOPNF = DinheiroEpson(Campo(15));
    z.AcrescimoICMS = DinheiroEpson(Campo(16));
    z.AcrescimoISSQN = DinheiroEpson(Campo(17));
    z.AcrescimoOPNF = DinheiroEpson(Campo(18));
    z.TotalOperacaoNaoFiscal = DinheiroEpson(Campo(21));
    z.ValorGrandeTotal = DinheiroEpson(Campo(24));

    // From field 25 on, the answer holds pairs of rate and total. Each rate is matched by value
    // and type in the loaded table, and one that is not found is left out.
    auto pares = [&](char tipo) {
        const auto& p = fsEpsonResposta->Params();
        for (size_t i = 25; i + 1 < p.size(); i += 2) {
            TDAZaECFAliquota* a = TDAZaECFClass::AchaICMSAliquota(DinheiroEpson(p[i]), tipo);
            if (!a) continue;
            // A copy receives the total of the reduction, so the rate in the driver's table keeps
            // its own current total.
            auto copia = std::make_unique<TDAZaECFAliquota>();
            copia->Assign(*a);
            copia->Total = DinheiroEpson(p[i + 1]);
            z.AdicionaAliquota(std::move(copia));
        }
    };
    // Each call reads whatever answer is current, so it has to directly follow its own command:
    // 'T' after the plain 090D, 'S' after the one with "0001".
    pares('T');
    Comando("090D", "0001");
    fsEpsonComando->AddParamString(crz);
    Envia();
    pares('S');
    // Runs only after both lists of rates have been added.
    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}

}  // namespace vantre
