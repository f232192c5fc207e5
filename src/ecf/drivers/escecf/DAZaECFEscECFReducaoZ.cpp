// The ESC/ECF driver's data of the last Z reduction: the Z-data register ("17|" + CRZ), the
// Epson extension ("99|30&" + CRZ) and, for a Bematech that reports another reduction, the text
// of the fiscal-memory reading.
#include <cmath>
#include <functional>
#include <memory>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"

namespace vantre {

namespace {

// Collects the figures of the last Z reduction into one record and returns it as text.
// DadosUltimaReducaoZ asks for the current CRZ, reads that reduction's register and keeps the
// reply in fsParamsRZ, which TotalizadorDaRZ then searches for the totals. When a Bematech answers
// with another reduction, DadosRZPelaLeituraMF takes the figures from the printed fiscal-memory
// text instead. Both ways share RzEscNaoTributados, each passing its own look-up. Look-ups give -1
// for an absent total, so that it is not mistaken for a real zero.
bool RzEscInteiro(const std::string& t, int64_t& v) {
    const std::string s = Trim(t);
    return !s.empty() && TryStrToInt64(s, v);
}

// A counter of the reply; 0 when it is no number.
int RzEscContador(const std::string& t) {
    int64_t v = 0;
    return RzEscInteiro(t, v) ? int(v) : 0;
}

// An amount in hundredths; 0 when it is no number.
double RzEscValor(const std::string& t) {
    int64_t v = 0;
    // The reply carries no decimal separator: "123456" is 1234.56.
    return RzEscInteiro(t, v) ? RoundHalfEven(double(v) / 100.0, 2) : 0;
}

// "ddmmyyyy" or "ddmmyyyyhhnnss"; another form raises EConvertError.
TDateTime RzEscData(const std::string& t, bool comHora) {
    const std::string s = Trim(t);
    const size_t tamanho = comHora ? 14 : 8;
    // Just the leading 8 or 14 characters are checked, so a suffix after the digits is accepted.
    if (s.size() < tamanho || s.substr(0, tamanho).find_first_not_of("0123456789") != std::string::npos)
        throw EConvertError("'" + s + "' não é uma data válida");
    // Start and length within the text: in "05032024" the year is n(4, 4) = 2024, the month n(2,
    // 2) = 3 and the day n(0, 2) = 5.
    auto n = [&](size_t i, size_t c) { return std::stoi(s.substr(i, c)); };
    if (!comHora) return EncodeDate(n(4, 4), n(2, 2), n(0, 2));
    return EncodeDateTime(n(4, 4), n(2, 2), n(0, 2), n(8, 2), n(10, 2), n(12, 2));
}

// A decimal amount of the fiscal-memory text ("1.234,56"); -1 when it is no number.
double RzEscValorTexto(const std::string& t) {
    // Thousands dots go first, so "1.234,56" is converted as "1234,56".
    const std::string s = StringReplaceAll(Trim(t), ".", "");
    double v = 0;
    return TryStrToFloat(s, v) ? RoundHalfEven(v, 2) : -1;
}

// A field added to: unknown (negative) counts as 0.
void RzEscSoma(double& campo, double valor) { campo = (campo < 0 ? 0 : campo) + valor; }

// The non-taxed totalizers F1..IS3 into the record, from a look-up giving -1 for what is absent.
void RzEscNaoTributados(TDAZaECFDadosRZ& z, const std::function<double(const std::string&)>& acha) {
    const struct {
        const char* prefixo;
        double TDAZaECFDadosRZ::*campo;
    } grupos[] = {{"F", &TDAZaECFDadosRZ::SubstituicaoTributariaICMS}, {"N", &TDAZaECFDadosRZ::NaoTributadoICMS},
                  {"I", &TDAZaECFDadosRZ::IsentoICMS},
                  {"FS", &TDAZaECFDadosRZ::SubstituicaoTributariaISSQN},
                  {"NS", &TDAZaECFDadosRZ::NaoTributadoISSQN},
                  {"IS", &TDAZaECFDadosRZ::IsentoISSQN}};
    for (const auto& g : grupos) {
        double& campo = z.*g.campo;
        // The first totalizer replaces the field, while the second and third add to it. With F1
        // absent and F2 = 5, a field still at -1 ends as 5. With all three absent it keeps its
        // value.
        const double primeiro = acha(std::string(g.prefixo) + "1");
        if (primeiro >= 0) campo = primeiro;
        for (const char* n : {"2", "3"}) {
            const double v = acha(std::string(g.prefixo) + n);
            if (v >= 0) RzEscSoma(campo, v);
        }
    }
}

}  // namespace

// Searches fsParamsRZ, which must already hold the reply, for a name followed by rate and value:
// "T", "1800", "12345" answers ("T", 18) with 123.45. For a Daruma at rate 0 the value follows the
// name directly. Gives -1 when nothing matches or the value is no number.
double TDAZaECFEscECF::TotalizadorDaRZ(const std::string& Nome, double Aliquota) {
    const auto& p = fsParamsRZ;
    const bool pares = Aliquota == 0 && IsDaruma();
    // Moves one parameter at a time, so it needs no knowledge of where the totals begin. Writing i
    // + 1 on the left also keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        if (p[i] != Nome) continue;
        std::string valor;
        if (pares) {
            valor = p[i + 1];
        } else {
            if (i + 2 >= p.size()) continue;
            const std::string taxa = Trim(p[i + 1]);
            double t = 0;
            // Without a separator the rate is in hundredths ("1800" is 18.00); with one it is
            // taken as written.
            if (taxa.find_first_of(".,") == std::string::npos) {
                int64_t centesimos = 0;
                if (!RzEscInteiro(taxa, centesimos)) continue;
                t = double(centesimos) / 100.0;
            } else if (!TryStrToFloat(taxa, t)) {
                continue;
            }
            // Compared as whole hundredths, because two doubles for the same rate may differ in
            // their last bits.
            if (std::llround(t * 100) != std::llround(Aliquota * 100)) continue;
            valor = p[i + 2];
        }
        int64_t v = 0;
        return RzEscInteiro(valor, v) ? RoundHalfEven(double(v) / 100.0, 2) : -1;
    }
    return -1;
}

std::string TDAZaECFEscECF::DadosUltimaReducaoZ() {
    IniciaDadosReducaoZ();
    // The rates must be loaded before the register is read, as loading may query the printer, and
    // the list is dereferenced further down.
    if (!fpAliquotas) CarregaAliquotas();
    TDAZaECFDadosRZ& z = fpDadosReducaoZClass;

    int64_t crz = 0;
    if (!RzEscInteiro(Componente().NumCRZ(), crz)) throw EDAZaECFErro("Erro ao obter CRZ atual");
    const std::string registro = "17|" + std::to_string(crz);
    fsParamsRZ.clear();
    int tbr = 0;
    // Asks up to three times while the reply brings no data; an "ERRO:" text ends the attempts at
    // once.
    for (int tentativa = 0; tentativa < 3 && tbr < 1; ++tentativa) {
        RetornaInfoECF(registro);
        tbr = fsResposta.TBR();
        // Kept as a copy, because later register reads replace fsResposta.
        fsParamsRZ = fsResposta.Params();
        std::string texto;
        for (const auto& p : fsParamsRZ) texto += (texto.empty() ? "" : "\r\n") + p;
        if (StartsText("ERRO:", texto)) throw EDAZaECFErro(texto);
    }
    if (tbr < 1) throw EDAZaECFErro("Erro ao obter Dados da Redução Z: " + std::to_string(crz));
    const std::vector<std::string> p = fsParamsRZ;
    // A short reply raises an error naming the register and the position instead of reading past
    // the end.
    auto P = [&](size_t i) -> const std::string& {
        if (i >= p.size())
            throw EDAZaECFErro("Resposta do registrador " + registro + " do ECF sem o parâmetro " + std::to_string(i) +
                               " (" + std::to_string(p.size()) + " recebidos)");
        return p[i];
    };

    // The first parameter is the CRZ the reply belongs to; if it differs from the one asked for,
    // its figures are not used.
    if (IsBematech() && RzEscContador(P(0)) != crz) {
        DadosRZPelaLeituraMF(int(crz));
        z.ValorGrandeTotal = RzEscValor(ParametroRegistro("8", 3));
    } else {
        z.CRZ = RzEscContador(P(0));
        z.SetDataDoMovimento(RzEscData(P(1), false));
        z.DataHoraEmissao = RzEscData(P(2), true);
        z.CRO = RzEscContador(P(3));
        z.NumeroCOOInicial = P(4);
        z.COO = RzEscContador(P(5));
        z.ValorVendaBruta = RzEscValor(P(7));
        z.DescontoICMS = RzEscValor(P(8));
        z.AcrescimoICMS = RzEscValor(P(9));
        z.CancelamentoICMS = RzEscValor(P(10));
        z.DescontoISSQN = RzEscValor(P(11));
        z.AcrescimoISSQN = RzEscValor(P(12));
        z.CancelamentoISSQN = RzEscValor(P(13));

        for (const auto& a : *fpAliquotas) {
            // Works on a copy, so the totals of this reduction do not end up in the driver's own
            // rate table. A rate absent from the reply keeps the total it was copied with.
            auto copia = std::make_unique<TDAZaECFAliquota>();
            copia->Assign(a);
            const double total = TotalizadorDaRZ(std::string(1, a.Tipo()), a.Aliquota);
            if (total >= 0) copia->Total = total;
            z.AdicionaAliquota(std::move(copia));
        }
        RzEscNaoTributados(z, [this](const std::string& nome) { return TotalizadorDaRZ(nome, 0); });

        if (IsEpson()) {
            const std::string reg30 = "99|30&" + std::to_string(crz);
            RetornaInfoECF(reg30);
            const std::vector<std::string> e = fsResposta.Params();
            // Every position is checked: a short reply names the register instead of reading past it.
            auto E = [&](int64_t i) -> int64_t {
                if (i < 0 || size_t(i) >= e.size())
                    throw EDAZaECFErro("Resposta do registrador " + reg30 + " do ECF sem o parâmetro " +
                                       std::to_string(i) + " (" + std::to_string(e.size()) + " recebidos)");
                int64_t v = 0;
                // Text that is no number counts as 0, while a position outside the reply raises an
                // error.
                return RzEscInteiro(e[size_t(i)], v) ? v : 0;
            };
            auto ETexto = [&](int64_t i) -> const std::string& {
                // Called for its range check; the number it returns is dropped.
                E(i);
                return e[size_t(i)];
            };
            // The register has blocks of variable length, each led by its count, so k must land
            // exactly on every count. With E(4) = 2, two groups of three follow from position 5
            // and k becomes 11; if E(11) is 1, the next count is at 11 + 3 + 2 = 16.
            int64_t k = 3 * E(4) + 5;
            k += 3 * E(k) + 2;
            k += 3 * E(k) + 2;
            k += 2 * E(k) + 2;
            // From here the fields sit at fixed distances from k, until the next counted block 25
            // positions on.
            z.GNF = int(E(k));
            z.CCF = int(E(k + 3));
            z.CFD = int(E(k + 4));
            z.CCDC = int(E(k + 5));
            z.GRG = int(E(k + 6));
            z.CFC = int(E(k + 8));
            z.ValorGrandeTotal = RoundHalfEven(double(E(k + 11)) / 100.0, 2);
            k += 25;
            k += 3 * E(k) + 2;
            k += 3 * E(k) + 3;
            // L names come first, then L values in the same order. With k = 100 and L = 3 the
            // names are at 101 to 103 and their values at 104 to 106.
            const int64_t L = E(k);
            for (int64_t n = 1; n <= L; ++n) {
                const std::string nome = ETexto(k + n).substr(0, 1);
                const double valor = RoundHalfEven(double(E(k + n + L)) / 100.0, 2);
                // Adds to what the first register already put in the field, so this has to run
                // after RzEscNaoTributados, which overwrites.
                if (nome == "F") RzEscSoma(z.SubstituicaoTributariaICMS, valor);
                else if (nome == "N") RzEscSoma(z.NaoTributadoICMS, valor);
                else if (nome == "I") RzEscSoma(z.IsentoICMS, valor);
            }
            // Past the count, the names and the values: 100 + 2 * 3 + 1 = 107 in the example
            // above.
            k += 2 * L + 1;
            const int64_t M = E(k);
            for (int64_t n = 1; n <= M; ++n) {
                // Two letters are compared here, so numbered names such as "FS1" and "FS2" add up
                // in one field.
                const std::string nome = ETexto(k + n).substr(0, 2);
                const double valor = RoundHalfEven(double(E(k + n + M)) / 100.0, 2);
                if (nome == "FS") RzEscSoma(z.SubstituicaoTributariaISSQN, valor);
                else if (nome == "NS") RzEscSoma(z.NaoTributadoISSQN, valor);
                else if (nome == "IS") RzEscSoma(z.IsentoISSQN, valor);
            }
        } else {
            z.ValorGrandeTotal = RzEscValor(ParametroRegistro("8", 3));
        }
    }
    // Runs after either branch has filled the record, and before the text is put together from it.
    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}

// Reads the fiscal memory for this one reduction and picks the values out by column. The record
// must have been initialised by the caller, since whatever the text lacks is left as it was.
void TDAZaECFEscECF::DadosRZPelaLeituraMF(int CRZ) {
    std::vector<std::string> linhas;
    LeituraMemoriaFiscalSerial(CRZ, CRZ, linhas, false);
    TDAZaECFDadosRZ& z = fpDadosReducaoZClass;
    size_t i = 0;
    while (i < linhas.size() && linhas[i].compare(0, 3, "CRZ") != 0) ++i;
    // The listing is searched for the number padded to four digits: 7 is looked for as "0007". The
    // search starts at the "CRZ" heading, so earlier lines cannot match.
    std::string crz4 = std::to_string(CRZ);
    if (crz4.size() < 4) crz4.insert(0, 4 - crz4.size(), '0');
    while (i < linhas.size() && linhas[i].compare(0, crz4.size(), crz4) != 0) ++i;
    // Without a line for this reduction the record stays as it is and no error is raised.
    if (i >= linhas.size()) return;

    auto numero = [](const std::string& t) {
        int64_t v = 0;
        return RzEscInteiro(t, v) ? int(v) : -1;
    };
    const std::string& l = linhas[i];
    z.CRZ = numero(TrechoResposta(l, 1, 4));
    z.CRO = numero(TrechoResposta(l, 12, 14));
    z.COO = numero(TrechoResposta(l, 17, 25));
    const std::string data = TrechoResposta(l, 28, 46);
    // Day, month and year are at columns 1, 4 and 7, as in "05/03/2024". An impossible date
    // becomes a zero date here, whereas RzEscData raises an error.
    TDateTime movimento;
    const int dia = StrToIntDef(TrechoResposta(data, 1, 2), 0), mes = StrToIntDef(TrechoResposta(data, 4, 5), 0),
              ano = StrToIntDef(TrechoResposta(data, 7, 10), 0);
    if (!TryEncodeDate(ano, mes, dia, movimento)) movimento = TDateTime();
    z.SetDataDoMovimento(movimento);

    // The gross sale is two lines below the reduction's own line, from the eighth character on.
    // The length test keeps substr from throwing on a short line.
    if (i + 2 < linhas.size()) {
        const std::string& v = linhas[i + 2];
        z.CFC = numero(TrechoResposta(v, 1, 6));
        z.ValorVendaBruta = RzEscValorTexto(v.size() >= 8 ? v.substr(7) : std::string());
    }

    // A list rather than a map, because the same name may occur more than once and the order
    // counts.
    std::vector<std::pair<std::string, double>> pares;
    // Each line up to the dashed rule holds two cells of 24 columns; "DT = 1.234,56" is kept as
    // ("DT", 1234.56), and a cell without "=" is passed over.
    for (size_t j = i + 3; j < linhas.size() && linhas[j].find(std::string(40, '-')) == std::string::npos; ++j) {
        for (const std::string& celula : {TrechoResposta(linhas[j], 1, 24), TrechoResposta(linhas[j], 25, 48)}) {
            const size_t igual = celula.find('=');
            if (igual == std::string::npos) continue;
            pares.emplace_back(Trim(celula.substr(0, igual)), RzEscValorTexto(celula.substr(igual + 1)));
        }
    }
    // Every look-up takes its entry out, so a repeated name gives its values in order.
    auto acha = [&pares](const std::string& nome) {
        for (auto it = pares.begin(); it != pares.end(); ++it)
            if (it->first == nome) {
                // Saved before the erase, which invalidates the iterator; the return straight
                // after it ends the loop.
                const double v = it->second;
                pares.erase(it);
                return v;
            }
        return -1.0;
    };
    const struct {
        const char* nome;
        double TDAZaECFDadosRZ::*campo;
    } campos[] = {{"DT", &TDAZaECFDadosRZ::DescontoICMS},     {"DS", &TDAZaECFDadosRZ::DescontoISSQN},
                  {"AT", &TDAZaECFDadosRZ::AcrescimoICMS},    {"AS", &TDAZaECFDadosRZ::AcrescimoISSQN},
                  {"CT", &TDAZaECFDadosRZ::CancelamentoICMS}, {"CS", &TDAZaECFDadosRZ::CancelamentoISSQN}};
    for (const auto& c : campos) {
        const double v = acha(c.nome);
        if (v >= 0) z.*c.campo = v;
    }
    if (fpAliquotas)
        for (const auto& a : *fpAliquotas) {
            auto copia = std::make_unique<TDAZaECFAliquota>();
            copia->Assign(a);
            // The name is built as the listing prints it: type letter, rate with two integer
            // digits and two decimals, then "%". Two equal rates in the table take successive
            // entries.
            const double v = acha(std::string(1, a.Tipo()) + FormatFloat("00.00", a.Aliquota) + "%");
            if (v >= 0) copia->Total = v;
            z.AdicionaAliquota(std::move(copia));
        }
    // The look-up holds a reference to the list, so entries already taken above are not found
    // again.
    RzEscNaoTributados(z, acha);
}

}  // namespace vantre
