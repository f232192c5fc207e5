// The driver base's tables: loaded through the component on first use, and the look-ups that
// turn a code, a description or a rate into a row.
#include <cctype>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFClass.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

namespace {

// The description as compared: trimmed, cut to `comprimento` characters (unless negative),
// accents dropped and letter case folded when asked.
std::string ComoComparado(const std::string& descricao, long comprimento, bool ignorarCase, bool ignorarAcentos) {
    // The cut counts characters, not bytes, and comes before folding: "Cartão Crédito" cut to 6
    // gives "Cartão", then "Cartao", then "CARTAO".
    std::string d = Trim(descricao);
    if (comprimento >= 0) d = Utf8Left(d, size_t(comprimento));
    if (ignorarAcentos) d = RetirarAcentos(d);
    if (ignorarCase) d = AnsiUpperCase(d);
    return d;
}

// Returns the first matching row in table order, or null. The pointer aims into the table itself,
// so it stops being valid when the table is loaded again. `&lista[0]` appears only inside decltype
// and is not evaluated, so an empty table is fine.
template <class Lista>
auto PorDescricao(Lista& lista, const std::string& Descricao, bool BuscaExata, bool IgnorarCase, bool IgnorarAcentos)
    -> decltype(&lista[0]) {
    // The searched text is folded with the same options as each row, otherwise the two sides could
    // not be equal.
    std::string procurado = Trim(Descricao);
    if (IgnorarAcentos) procurado = RetirarAcentos(procurado);
    if (IgnorarCase) procurado = AnsiUpperCase(procurado);
    // An inexact search compares only as many characters as were typed, so "Car" finds "Cartão".
    // An empty text gives length 0 and matches the first row.
    const long comprimento = BuscaExata ? -1 : long(Utf8Length(procurado));
    for (auto& item : lista)
        if (ComoComparado(item.Descricao, comprimento, IgnorarCase, IgnorarAcentos) == procurado) return &item;
    return nullptr;
}

// The index is compared without trimming, so "1" and "01" are different rows. Returns the first
// match, or null.
template <class Lista>
auto PorIndice(Lista& lista, const std::string& Indice, bool ignorarCase) -> decltype(&lista[0]) {
    for (auto& item : lista)
        if (ignorarCase ? SameText(item.Indice, Indice) : item.Indice == Indice) return &item;
    return nullptr;
}

// The digit after a non-taxed totalizer's letters: 1 when missing or not a digit, at most 3.
char DigitoTotalizador(const std::string& texto, size_t posicao) {
    // The digit is brought into 1 to 3: "F" and "F0" give '1', "F2" gives '2', "F7" gives '3'.
    int d = posicao < texto.size() && std::isdigit(static_cast<unsigned char>(texto[posicao])) ? texto[posicao] - '0' : 1;
    if (d < 1) d = 1;
    if (d > 3) d = 3;
    return char('0' + d);
}

// A rate typed with "." or ","; with several separators only the last one counts.
bool LeValorAliquota(const std::string& texto, double& valor) {
    // "1.234,5" becomes "1234.5" and "18,00" becomes "18.00". A lone separator is taken as the
    // decimal one, so "1.800" reads as 1.8.
    const size_t ultimo = texto.find_last_of(".,");
    std::string normal;
    for (size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '.' || texto[i] == ',') {
            if (i == ultimo) normal += '.';
            continue;
        }
        normal += texto[i];
    }
    return TryStrToFloat(normal, valor);
}

}  // namespace

// Gives back a table that exists, whatever the load did. The load is called through the component
// and is expected to fill `tabela`; if it returns with the pointer still null, an empty table is
// put there. That empty table then counts as loaded, so later calls do not ask the printer again.
// An exception from the load passes through to the caller.
template <class Lista>
Lista& TDAZaECFClass::Tabela(std::unique_ptr<Lista>& tabela, void (TDAZaECFComponente::*carrega)()) {
    if (!tabela) (Componente().*carrega)();
    if (!tabela) tabela = std::make_unique<Lista>();
    return *tabela;
}

// This and the accessors below return the cached table. Rows programmed or changed in the printer
// afterwards appear only after the matching Carrega call.
TDAZaECFAliquotas& TDAZaECFClass::Aliquotas() { return Tabela(fpAliquotas, &TDAZaECFComponente::CarregaAliquotas); }
TDAZaECFTotalizadoresNaoTributados& TDAZaECFClass::TotalizadoresNaoTributados() {
    return Tabela(fpTotalizadoresNaoTributados, &TDAZaECFComponente::CarregaTotalizadoresNaoTributados);
}
TDAZaECFFormasPagamento& TDAZaECFClass::FormasPagamento() {
    return Tabela(fpFormasPagamentos, &TDAZaECFComponente::CarregaFormasPagamento);
}
TDAZaECFRelatoriosGerenciais& TDAZaECFClass::RelatoriosGerenciais() {
    return Tabela(fpRelatoriosGerenciais, &TDAZaECFComponente::CarregaRelatoriosGerenciais);
}
TDAZaECFComprovantesNaoFiscais& TDAZaECFClass::ComprovantesNaoFiscais() {
    return Tabela(fpComprovantesNaoFiscais, &TDAZaECFComponente::CarregaComprovantesNaoFiscais);
}
TDAZaECFUnidadesMedida& TDAZaECFClass::UnidadesMedida() {
    return Tabela(fpUnidadesMedida, &TDAZaECFComponente::CarregaUnidadesMedida);
}

// ---- tax rates ----

void TDAZaECFClass::CarregaAliquotas() { fpAliquotas = std::make_unique<TDAZaECFAliquotas>(); }
void TDAZaECFClass::LerTotaisAliquota() { ErroNaoImplementado("LerTotaisAliquota"); }

// Both sides are rounded to 2 decimals before the equality test, so tiny floating-point
// differences do not hide a rate. A `Tipo` other than 'S' or 'T', such as a blank, accepts a row
// of either type, and the first one in the table wins.
TDAZaECFAliquota* TDAZaECFClass::AchaICMSAliquota(double Aliquota, char Tipo) {
    const bool qualquerTipo = Tipo != 'S' && Tipo != 'T';
    const double procurada = RoundHalfAwayFromZero(Aliquota, 2);
    for (auto& a : Aliquotas())
        if (RoundHalfAwayFromZero(a.Aliquota, 2) == procurada && (qualquerTipo || a.Tipo() == Tipo)) return &a;
    return nullptr;
}

// Resolves what the program typed and writes the resulting code back into `AliquotaICMS`. A null
// return is not in itself an error: a non-taxed totalizer has no rate row, and an unknown index
// after "T" or "S" also returns null. Callers must therefore look at the text as well as the
// pointer.
TDAZaECFAliquota* TDAZaECFClass::AchaICMSAliquota(std::string& AliquotaICMS) {
    // Works on a copy, because the lambdas below overwrite the caller's string.
    const std::string texto = AliquotaICMS;
    // Past this point texto[0] and valor.back() have a character to read.
    if (texto.empty()) throw EDAZaECFCMDInvalido("Aliquota inválida: ");
    // The code is looked up before the caller's text is changed, so an unknown totalizer throws
    // with `AliquotaICMS` as it was.
    auto totalizador = [&](const std::string& codigo) -> TDAZaECFAliquota* {
        if (!AchaTotalizadorNaoTributadoIndice(codigo)) throw EDAZaECFCMDInvalido("Aliquota inválida: " + codigo);
        AliquotaICMS = codigo;
        return nullptr;
    };
    // The text receives the index even when no row has it. When one does, the row's own spelling
    // replaces it, since the search ignores case.
    auto porIndice = [&](const std::string& indice) {
        AliquotaICMS = indice;
        TDAZaECFAliquota* a = AchaICMSIndice(indice);
        if (a) AliquotaICMS = a->Indice;
        return a;
    };
    const char primeiro = texto[0];
    const char segundo = texto.size() > 1 ? texto[1] : '\0';
    // A second 'S' selects the service totalizers: "FS2" stays "FS2", while "F2" stays "F2". A
    // repeated letter is not a digit, so "II" becomes "I1".
    if (primeiro == 'F' || primeiro == 'I' || primeiro == 'N') {
        if (segundo == 'S') return totalizador(texto.substr(0, 2) + DigitoTotalizador(texto, 2));
        return totalizador(texto.substr(0, 1) + DigitoTotalizador(texto, 1));
    }
    // "T01" means index "01", not a rate of 1%.
    if (primeiro == 'T') return porIndice(texto.substr(1));
    if (primeiro == 'S') {
        // The letters are swapped into the table's order, so "SI2" becomes "IS2" and "SF" becomes
        // "FS1". Other texts starting with 'S' are an index, as in "S03".
        if (segundo == 'I' || segundo == 'N' || segundo == 'F')
            return totalizador(std::string(1, segundo) + "S" + DigitoTotalizador(texto, 2));
        return porIndice(texto.substr(1));
    }
    std::string valor = texto;
    char tipo = ' ';
    // A trailing letter narrows the search by type: "18,00T" looks for 18.00 among rows of type T,
    // and plain "18,00" accepts either type.
    if (valor.back() == 'S' || valor.back() == 'T') {
        tipo = valor.back();
        valor.pop_back();
    }
    double aliquota = 0;
    if (!LeValorAliquota(valor, aliquota)) throw EDAZaECFCMDInvalido("Aliquota inválida: " + texto);
    TDAZaECFAliquota* a = AchaICMSAliquota(aliquota, tipo);
    if (!a) throw EDAZaECFCMDInvalido("Aliquota não encontrada: " + texto);
    AliquotaICMS = a->Indice;
    return a;
}

TDAZaECFAliquota* TDAZaECFClass::AchaICMSIndice(const std::string& Indice) { return PorIndice(Aliquotas(), Indice, true); }

void TDAZaECFClass::ProgramaAliquota(double, char, const std::string&) { ErroNaoImplementado("ProgramaAliquota"); }

// ---- non-taxed totalizers ----

void TDAZaECFClass::CarregaTotalizadoresNaoTributados() {
    fpTotalizadoresNaoTributados = std::make_unique<TDAZaECFTotalizadoresNaoTributados>();
    auto novo = [this](const char* indice, char tipo) {
        TDAZaECFTotalizadorNaoTributado& t = fpTotalizadoresNaoTributados->New();
        t.Indice = indice;
        t.SetTipo(tipo);
    };
    for (const char* i : {"F1", "I1", "N1"}) novo(i, 'T');
    if (fpMFD)
        for (const char* i : {"FS1", "IS1", "NS1"}) novo(i, 'S');
}

// Only the six default indexes are recognised, and exactly as spelled here; a row such as "F2"
// keeps the total it already has.
void TDAZaECFClass::LerTotaisTotalizadoresNaoTributados() {
    for (auto& t : TotalizadoresNaoTributados()) {
        if (t.Indice == "F1") t.Total = TotalSubstituicaoTributaria();
        else if (t.Indice == "I1") t.Total = TotalIsencao();
        else if (t.Indice == "N1") t.Total = TotalNaoTributado();
        else if (t.Indice == "FS1") t.Total = TotalSubstituicaoTributariaISSQN();
        else if (t.Indice == "IS1") t.Total = TotalIsencaoISSQN();
        else if (t.Indice == "NS1") t.Total = TotalNaoTributadoISSQN();
    }
}

TDAZaECFTotalizadorNaoTributado* TDAZaECFClass::AchaTotalizadorNaoTributadoIndice(const std::string& Indice) {
    return PorIndice(TotalizadoresNaoTributados(), Indice, true);
}

// Adds up the numbered totalizers of one kind: "F" takes in "F1" and "F2" but not "FS1", because
// the character after the prefix must be a digit from 1 to 9. The service ones are summed by
// asking for "FS".
double TDAZaECFClass::SomaTotalizadorNaoTributadoIndice(const std::string& Indice) {
    const std::string prefixo = UpperCase(Indice);
    double soma = 0;
    for (const auto& t : TotalizadoresNaoTributados()) {
        const std::string i = UpperCase(t.Indice);
        // The size test comes first, so the character after the prefix exists when it is read. An
        // index equal to the prefix does not count.
        if (i.size() > prefixo.size() && i.compare(0, prefixo.size(), prefixo) == 0 && i[prefixo.size()] >= '1' &&
            i[prefixo.size()] <= '9')
            soma += t.Total;
    }
    return RoundHalfEven(soma, 2);
}

// ---- payment forms ----

void TDAZaECFClass::CarregaFormasPagamento() { fpFormasPagamentos = std::make_unique<TDAZaECFFormasPagamento>(); }
void TDAZaECFClass::LerTotaisFormaPagamento() { ErroNaoImplementado("LerTotaisFormaPagamento"); }

TDAZaECFFormaPagamento* TDAZaECFClass::AchaFPGDescricao(const std::string& Descricao, bool BuscaExata,
                                                        bool IgnorarCase, bool IgnorarAcentos) {
    return PorDescricao(FormasPagamento(), Descricao, BuscaExata, IgnorarCase, IgnorarAcentos);
}

// Letter case matters here, unlike in the rate and totalizer look-ups: "a" and "A" are two payment
// forms. Reports, vouchers and units follow the same rule.
TDAZaECFFormaPagamento* TDAZaECFClass::AchaFPGIndice(const std::string& Indice) {
    return PorIndice(FormasPagamento(), Indice, false);
}

void TDAZaECFClass::ProgramaFormaPagamento(std::string&, bool, const std::string&) {
    ErroNaoImplementado("ProgramaFormaPagamento");
}

// ---- management reports ----

void TDAZaECFClass::CarregaRelatoriosGerenciais() {
    // Starts an empty table and destroys the previous one, so row pointers obtained earlier from
    // the Acha methods must not be used after it.
    fpRelatoriosGerenciais = std::make_unique<TDAZaECFRelatoriosGerenciais>();
}
void TDAZaECFClass::LerTotaisRelatoriosGerenciais() { ErroNaoImplementado("LerTotaisRelatoriosGerenciais"); }

// Accents count in this search, so "Credito" does not find "Crédito". The same goes for the
// voucher descriptions.
TDAZaECFRelatorioGerencial* TDAZaECFClass::AchaRGDescricao(const std::string& Descricao, bool BuscaExata,
                                                           bool IgnorarCase) {
    return PorDescricao(RelatoriosGerenciais(), Descricao, BuscaExata, IgnorarCase, false);
}

TDAZaECFRelatorioGerencial* TDAZaECFClass::AchaRGIndice(const std::string& Indice) {
    return PorIndice(RelatoriosGerenciais(), Indice, false);
}

void TDAZaECFClass::ProgramaRelatorioGerencial(std::string&, const std::string&) {
    ErroNaoImplementado("ProgramaRelatóriosGerenciais");
}

// ---- non-fiscal vouchers ----

void TDAZaECFClass::CarregaComprovantesNaoFiscais() {
    fpComprovantesNaoFiscais = std::make_unique<TDAZaECFComprovantesNaoFiscais>();
}
void TDAZaECFClass::LerTotaisComprovanteNaoFiscal() { ErroNaoImplementado("LerTotaisComprovanteNaoFiscal"); }

TDAZaECFComprovanteNaoFiscal* TDAZaECFClass::AchaCNFDescricao(const std::string& Descricao, bool BuscaExata,
                                                              bool IgnorarCase) {
    return PorDescricao(ComprovantesNaoFiscais(), Descricao, BuscaExata, IgnorarCase, false);
}

TDAZaECFComprovanteNaoFiscal* TDAZaECFClass::AchaCNFIndice(const std::string& Indice) {
    return PorIndice(ComprovantesNaoFiscais(), Indice, false);
}

// Finds the voucher tied to a payment form. The codes must be identical, including case and
// blanks, and the first of several wins.
TDAZaECFComprovanteNaoFiscal* TDAZaECFClass::AchaCNFFormaPagamento(const std::string& CodFPG) {
    for (auto& c : ComprovantesNaoFiscais())
        if (c.FormaPagamento == CodFPG) return &c;
    return nullptr;
}

void TDAZaECFClass::ProgramaComprovanteNaoFiscal(std::string&, const std::string&, const std::string&) {
    ErroNaoImplementado("ProgramaComprovanteNaoFiscal");
}

// ---- units of measure ----

void TDAZaECFClass::CarregaUnidadesMedida() { fpUnidadesMedida = std::make_unique<TDAZaECFUnidadesMedida>(); }

// The whole description must match, ignoring case and outer blanks: "kg " finds "KG", but "k" does
// not.
TDAZaECFUnidadeMedida* TDAZaECFClass::AchaUMDDescricao(const std::string& Descricao) {
    const std::string procurada = AnsiUpperCase(Trim(Descricao));
    for (auto& u : UnidadesMedida())
        if (AnsiUpperCase(Trim(u.Descricao)) == procurada) return &u;
    return nullptr;
}

TDAZaECFUnidadeMedida* TDAZaECFClass::AchaUMDIndice(const std::string& Indice) {
    return PorIndice(UnidadesMedida(), Indice, false);
}

void TDAZaECFClass::ProgramaUnidadeMedida(std::string&) { ErroNaoImplementado("ProgramaUnidadeMedida"); }

}  // namespace vantre
