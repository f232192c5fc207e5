// The ESC/ECF driver's getters over the information registers, and the printer state.
#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"

namespace vantre {

namespace {

// "ddmmyyyy" or "ddmmyyyyhhnnss" to a date-time; 0 when it is no valid one.
TDateTime RegEscDataHora(const std::string& t, bool comHora) {
    const size_t tamanho = comHora ? 14 : 8;
    // Characters after the digits are ignored, which lets the clock reply through with its
    // daylight-saving letter at the end.
    if (t.size() < tamanho || t.substr(0, tamanho).find_first_not_of("0123456789") != std::string::npos)
        return TDateTime();
    DateParts p;
    p.Day = std::stoi(t.substr(0, 2));
    p.Month = std::stoi(t.substr(2, 2));
    p.Year = std::stoi(t.substr(4, 4));
    if (comHora) {
        p.Hour = std::stoi(t.substr(8, 2));
        p.Minute = std::stoi(t.substr(10, 2));
        p.Second = std::stoi(t.substr(12, 2));
    }
    TDateTime r;
    return TryEncodeDateTime(p, r) ? r : TDateTime();
}

}  // namespace

// Queries the printer on each call and replaces fsResposta, so a reference to earlier parameters
// must not be used afterwards. The index counts from zero, and one past the end raises an error.
std::string TDAZaECFEscECF::ParametroRegistro(const std::string& Registrador, size_t indice) {
    RetornaInfoECF(Registrador);
    const auto& p = fsResposta.Params();
    if (indice >= p.size())
        throw EDAZaECFErro("Resposta do registrador " + Registrador + " do ECF sem o parâmetro " +
                           std::to_string(indice) + " (" + std::to_string(p.size()) + " recebidos)");
    return p[indice];
}

double TDAZaECFEscECF::ValorRegistro(const std::string& Registrador) {
    // The second parameter is in hundredths: "12345" gives 123.45, and text that is no number
    // gives 0.
    return StrToFloatDef(Trim(ParametroRegistro(Registrador, 1)), 0) / 100.0;
}

std::string TDAZaECFEscECF::NumCupom() {
    std::string coo;
    // Up to five attempts. A reply counts when its first parameter repeats the "1" asked for; if
    // none does, the result is empty.
    for (int i = 0; i < 5 && coo.empty(); ++i) {
        RetornaInfoECF("1|1");
        const auto& p = fsResposta.Params();
        if (p.size() > 1 && p[0] == "1") coo = p[1];
    }
    return coo;
}

std::string TDAZaECFEscECF::NumCRO() {
    // Read once and then kept; a blank value makes the next call ask again.
    if (Trim(fsNumCRO).empty()) fsNumCRO = ParametroRegistro("1|3", 1);
    return fsNumCRO;
}

TDateTime TDAZaECFEscECF::DataMovimento() { return RegEscDataHora(ParametroRegistro("8", 0), false); }

TDateTime TDAZaECFEscECF::DataHora() { return RegEscDataHora(RetornaInfoECF("9"), true); }

bool TDAZaECFEscECF::HorarioVerao() {
    const std::string t = RetornaInfoECF("9");
    // The empty test comes first because back() on an empty string is undefined.
    return !t.empty() && (t.back() == 'V' || t.back() == 'v');
}

std::string TDAZaECFEscECF::Cliche() {
    // One read after the other, in order.
    std::string cliche = RetornaInfoECF("15|15");
    cliche += "\r\n" + RetornaInfoECF("15|16");
    cliche += "\r\n" + RetornaInfoECF("15|17");
    return cliche;
}

TDateTime TDAZaECFEscECF::DataHoraSB() {
    if (fsDataHoraSB.IsZero()) fsDataHoraSB = TDAZaECFClass::DataHoraSB();
    return fsDataHoraSB;
}

std::string TDAZaECFEscECF::NumLoja() {
    if (!Trim(fsNumLoja).empty()) return fsNumLoja;
    // Each make keeps it in a different register and position. For other makes nothing is asked
    // and the result stays blank.
    if (IsBematech()) fsNumLoja = ParametroRegistro("99|5", 1);
    else if (IsEpson()) fsNumLoja = ParametroRegistro("99|15", 9);
    else if (IsDaruma()) fsNumLoja = RetornaInfoECF("200|129");
    return fsNumLoja;
}

// Starts from the document situation and refines it with further registers, each read when the
// state so far calls for it. The order matters, since later steps override earlier ones.
TDAZaECFEstado TDAZaECFEscECF::Estado() {
    if (!fpAtivo) return estNaoInicializada;
    TDAZaECFEstado estado = estDesconhecido;
    // A reply that is no number becomes -1, matches no case and leaves the state unknown.
    const int situacao = StrToIntDef(Trim(RetornaInfoECF("16|5")), -1);
    if (situacao == 0) estado = estLivre;
    else if (situacao == 10) estado = estVenda;
    else if ((situacao >= 11 && situacao <= 13) || (situacao >= 21 && situacao <= 23)) estado = estPagamento;
    else if (situacao == 20) estado = estNaoFiscal;
    else if (situacao >= 30 && situacao <= 32) estado = estRelatorio;

    if (IsDaruma() && estado == estLivre) {
        // Taken from the reply to "16|5", so it has to be read before another query replaces
        // fsResposta.
        const uint8_t fab = fsResposta.RET().Fabricante();
        // Tested before 0x20: with both bits set (0x30) the printer is reported as blocked.
        if (fab & 0x10) return estBloqueada;
        if (fab & 0x20) return estRequerZ;
    }
    if (estado == estVenda && fsEmPagamento) estado = estPagamento;
    // The extra query is sent just for an unknown or free state, as the left side is evaluated
    // first.
    if ((estado == estDesconhecido || estado == estLivre) && StrToIntDef(Trim(RetornaInfoECF("16|4")), -1) == 3)
        estado = estBloqueada;
    if (estado == estLivre || estado == estBloqueada) {
        const int z = StrToIntDef(Trim(ParametroRegistro("8", 1)), 0);
        if (z == 2) {
            estado = estRequerZ;
            // Bit test: 12 (binary 1100) contains 0x08 and gives blocked, 4 does not.
            if (IsBematech() && (StrToIntDef(Trim(ParametroRegistro("99|10", 0)), 0) & 0x08)) estado = estBloqueada;
        } else if (estado == estBloqueada && z == 0 && IsEpson()) {
            // An Epson blocked with z = 0 stays blocked unless this register answers "S". The
            // branch has to precede the next one, which would set it free.
            RetornaInfoECF("99|21");
            const auto& p = fsResposta.Params();
            if (p.size() > 11 && p[11] == "S") estado = estRequerZ;
        } else if (estado == estBloqueada && (z == 0 || z == 1)) {
            // With 0 or 1 in register 8 the block found through "16|4" is lifted.
            estado = estLivre;
        }
    }
    return estado;
}

}  // namespace vantre

namespace vantre {

namespace {

// An amount of the reply memory (hundredths); `padrao` when absent or not a number.
double RegEscValorMemoria(const TDAZaInformacoes& memoria, const std::string& nome, double padrao) {
    const std::string t = Trim(memoria.Valor(nome));
    if (t.empty() || t.find_first_not_of("-0123456789") != std::string::npos) return padrao;
    // The default is multiplied by 100 because the division applies to it too: -1 goes in as -100
    // and comes out as -1.
    return StrToFloatDef(t, padrao * 100) / 100.0;
}

}  // namespace

double TDAZaECFEscECF::Subtotal() { return RegEscValorMemoria(RespostasComando(), "SubTotal", 0); }

double TDAZaECFEscECF::TotalPago() {
    // The default of -1 tells an absent total from one that is really zero.
    const double pago = RegEscValorMemoria(RespostasComando(), "TotalPago", -1);
    if (pago >= 0) return pago;
    const double aPagar = RegEscValorMemoria(RespostasComando(), "TotalAPagar", 0);
    // Without a paid total it is derived: a subtotal of 100 with 30 still to pay gives 70. When
    // nothing is left to pay, or that amount is absent, the result is 0.
    return aPagar > 0 ? Subtotal() - aPagar : 0;
}

int TDAZaECFEscECF::NumUltItem() {
    // An Epson is asked directly; for the others the number comes from the remembered command
    // replies.
    if (IsEpson()) return StrToIntDef(Trim(ParametroRegistro("99|03", 0)), 0);
    return StrToIntDef(Trim(RespostasComando().Valor("NumUltItem")), 0);
}

TDAZaECFTipoDocumento TDAZaECFEscECF::TipoUltimoDocumento() {
    if (!IsEpson()) return TDAZaECFClass::TipoUltimoDocumento();
    static const std::pair<int, TDAZaECFTipoDocumento> tabela[] = {
        {1, docCF},  {2, docRZ}, {3, docLX}, {5, docLMF}, {22, docCupomAdicional}, {23, docCFCancelamento},
        {24, docCNF}, {25, docCNFCancelamento}, {26, docEstornoPagto}, {27, docCCD}, {28, docEstornoCCD},
        {29, docRG},
    };
    // A reply that is no number becomes -1, which is not in the table, and ends as docNenhum like
    // any unlisted code.
    const int codigo = StrToIntDef(Trim(ParametroRegistro("99|09", 0)), -1);
    for (const auto& [c, doc] : tabela)
        if (c == codigo) return doc;
    return docNenhum;
}

}  // namespace vantre
