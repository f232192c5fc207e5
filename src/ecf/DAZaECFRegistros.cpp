/*
 * Turns the fiscal printer's table rows into "|"-joined text and back, orders the payment forms
 * and keeps the coupon's consumer. AsString and SetAsString of a row must agree on the order of
 * the parts, since a part is known only by its position. Each SetAsString splits the text with
 * CamposTextoECF, gives up if parts are lacking, converts into locals and only then writes its
 * fields. The tax type goes through ValidaTipoAliquota on reading, with a looser rule for rates
 * than for non-taxed totalizers.
 */
#include "ecf/DAZaECFRegistros.h"

#include <unordered_map>
#include <vector>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

std::vector<std::string> CamposTextoECF(const std::string& texto) {
    std::vector<std::string> partes;
    size_t inicio = 0;
    for (;;) {
        size_t p = texto.find('|', inicio);
        if (p == std::string::npos) {
            // Text left after the last "|" is a part only when not empty, so "A|B" and "A|B|" both
            // give two parts, while "A||B" gives three with an empty middle one. Empty text gives
            // none.
            if (inicio < texto.size()) partes.push_back(texto.substr(inicio));
            break;
        }
        partes.push_back(texto.substr(inicio, p - inicio));
        inicio = p + 1;
    }
    return partes;
}

void ErroIndiceLista(int indice) {
    throw EListaIndiceInvalido(Format("Índice fora dos limites da lista (%d)", {indice}));
}

namespace {

std::string Numero(double v) { return FloatToStr(v); }
// Halves go to the even cent: 0.125 is written as 0.12 and 0.375 as 0.38.
std::string TextoTotal(double v) { return FloatToStr(RoundHalfEven(v, 2)); }

// Numbers are tried first, and any value but zero is true, so the "-1" that AsString writes reads
// back as true. The words "true" and "false" are taken in any letter case; other text raises the
// error, quoting the part untrimmed.
bool LeLogico(const std::string& parte) {
    const std::string t = Trim(parte);
    int64_t n = 0;
    if (TryStrToInt64(t, n)) return n != 0;
    if (SameText(t, "true")) return true;
    if (SameText(t, "false")) return false;
    throw EConvertError("'" + parte + "' não é um valor lógico válido");
}

// An empty part becomes a blank, which ValidaTipoAliquota then turns into "T" for a rate and
// refuses for a non-taxed totalizer.
char PrimeiroCaractere(const std::string& parte) { return parte.empty() ? ' ' : parte[0]; }

}  // namespace

char ValidaTipoAliquota(char tipo, bool aceitaMinuscula) {
    if (aceitaMinuscula) {
        if (tipo >= 'a' && tipo <= 'z') tipo = char(tipo - 'a' + 'A');
        if (tipo == ' ') tipo = 'T';
    }
    // Tested after the upper-casing, so with aceitaMinuscula "s" passes as "S", while "a" becomes
    // "A" and is refused.
    if (tipo != 'S' && tipo != 'T')
        throw EDAZaECFErro("Valores válidos para TDAZaECFAliquota.Tipo: \"T\" - ICMS ou \"S\" - ISS");
    return tipo;
}

// --- tax rate ---

std::string TDAZaECFAliquota::AsString() const {
    // The rate is written unrounded and only the total is cut to cents, so a rate with more than
    // two decimals survives a round trip.
    return IntToStr(Sequencia) + "|" + Indice + "|" + Numero(Aliquota) + "|" + std::string(1, fsTipo) + "|" +
           TextoTotal(Total) + "|";
}

void TDAZaECFAliquota::SetAsString(const std::string& texto) {
    const auto p = CamposTextoECF(texto);
    // Five parts are the least; parts beyond the fifth are ignored.
    if (p.size() < 5) return;
    const int sequencia = StrToInt(Trim(p[0]));
    const double aliquota = StrToFloat(p[2]);
    const char tipo = ValidaTipoAliquota(PrimeiroCaractere(p[3]), true);
    const double total = StrToFloat(p[4]);
    Sequencia = uint8_t(sequencia);
    Indice = p[1];
    Aliquota = aliquota;
    fsTipo = tipo;
    Total = total;
}

// --- non-taxed totalizer ---

std::string TDAZaECFTotalizadorNaoTributado::AsString() const {
    return Indice + "|" + std::string(1, fsTipo) + "|" + TextoTotal(Total) + "|";
}

void TDAZaECFTotalizadorNaoTributado::SetAsString(const std::string& texto) {
    const auto p = CamposTextoECF(texto);
    if (p.size() < 3) return;
    // Strict form: a lower-case letter or a blank type raises the error here, before any field is
    // touched.
    const char tipo = ValidaTipoAliquota(PrimeiroCaractere(p[1]), false);
    const double total = StrToFloat(p[2]);
    Indice = p[0];
    fsTipo = tipo;
    Total = total;
}

// --- payment form ---

std::string TDAZaECFFormaPagamento::AsString() const {
    return Indice + "|" + Descricao + "|" + TextoLogico(PermiteVinculado) + "|" + TextoTotal(Total) + "|" +
           DateTimeToStr(Data) + "|" + TipoDoc + "|";
}

void TDAZaECFFormaPagamento::SetAsString(const std::string& texto) {
    const auto p = CamposTextoECF(texto);
    if (p.size() < 6) return;
    // The three parts that can fail to convert are read before the first assignment; moving one
    // below would leave a half-changed row after an error.
    const bool permite = LeLogico(p[2]);
    const double total = StrToFloat(p[3]);
    const TDateTime data = StrToDateTime(p[4]);
    Indice = p[0];
    Descricao = p[1];
    PermiteVinculado = permite;
    Total = total;
    Data = data;
    TipoDoc = p[5];
}

void TDAZaECFFormasPagamento::Ordenar() {
    // Each row's key is made once, not at every comparison.
    std::unordered_map<const TDAZaECFFormaPagamento*, std::string> chaves;
    chaves.reserve(size_t(Count()));
    // The date digits come first, so the date decides and the description only orders rows of the
    // same day. "Cartão" and "CARTAO" give the same key part.
    for (const TDAZaECFFormaPagamento& f : *this)
        chaves.emplace(&f, AnsiUpperCase(RetirarAcentos(FormatDateTime("yyyymmdd", f.Data) + Trim(f.Descricao))));
    // Keys are found by the row's address, so the rows must stay at the same addresses while
    // Ordena compares them.
    Ordena([&](const TDAZaECFFormaPagamento& a, const TDAZaECFFormaPagamento& b) { return chaves[&a] < chaves[&b]; });
}

// --- management report ---

std::string TDAZaECFRelatorioGerencial::AsString() const {
    // This form ends without a "|"; CamposTextoECF still counts the counter as the third part
    // because it is never empty.
    return Indice + "|" + Descricao + "|" + IntToStr(Contador);
}

void TDAZaECFRelatorioGerencial::SetAsString(const std::string& texto) {
    const auto p = CamposTextoECF(texto);
    if (p.size() < 3) return;
    const int contador = StrToInt(Trim(p[2]));
    Indice = p[0];
    Descricao = p[1];
    Contador = contador;
}

// --- non-fiscal voucher ---

std::string TDAZaECFComprovanteNaoFiscal::AsString() const {
    return Indice + "|" + Descricao + "|" + TextoLogico(PermiteVinculado) + "|" + FormaPagamento + "|" +
           TextoTotal(Total) + "|" + IntToStr(Contador) + "|";
}

void TDAZaECFComprovanteNaoFiscal::SetAsString(const std::string& texto) {
    const auto p = CamposTextoECF(texto);
    if (p.size() < 6) return;
    const bool permite = LeLogico(p[2]);
    const double total = StrToFloat(p[4]);
    const int contador = StrToInt(Trim(p[5]));
    Indice = p[0];
    Descricao = p[1];
    PermiteVinculado = permite;
    FormaPagamento = p[3];
    Total = total;
    Contador = contador;
}

// --- consumer ---

void TDAZaECFConsumidor::AtribuiConsumidor(const std::string& CPF_CNPJ, const std::string& Nome,
                                           const std::string& Endereco) {
    const std::string documento = Trim(CPF_CNPJ), nome = Trim(Nome), endereco = Trim(Endereco);
    if (documento.empty()) throw EDAZaECFErro("CPF/CNPJ Não informado");
    if (!endereco.empty() && nome.empty())
        throw EDAZaECFErro("Para informar o Endereço é necessário informar o Nome");
    // Written only after both checks, so a refused call leaves the former consumer and its sent
    // mark as they were.
    fsDocumento = documento;
    fsNome = nome;
    fsEndereco = endereco;
    fsEnviado = false;
}

// With the three texts empty Atribuido() is false, so Enviado() answers true although the mark
// itself is cleared.
void TDAZaECFConsumidor::Zera() {
    fsNome.clear();
    fsEndereco.clear();
    fsDocumento.clear();
    fsEnviado = false;
}

}  // namespace vantre
