/*
 * Builds and takes apart the 44-character access key of Brazilian fiscal documents, draws its
 * numeric code, checks field values, prepares signature XML and looks up municipalities.
 * GerarChaveAcesso joins fixed-width fields to 43 characters and adds the check digit; the Extrair
 * functions cut the key at the same positions, so the widths on both sides must change together. A
 * code drawn by GerarCodigoDFe has to pass ValidarCodigoDFe before it is returned. The RE and
 * drawback checks depend on the current date as well as on their argument. The two municipality
 * lookups share one table and hold a mutex while they read it.
 */
#include "fiscal/model/DFeUtil.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>

#include "base/Format.h"
#include "base/Modulo11.h"
#include "base/ProgramFolder.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

namespace {

// The codes stand in no sorted order, so ValidarCodigoPais searches them one by one; a binary
// search would miss entries.
constexpr int kCodigosPais[] = {
    9946, 132, 7560, 175, 230, 370, 400, 418, 434, 477, 531, 590, 639, 647, 655, 698,
    728, 736, 779, 809, 9950, 817, 833, 850, 876, 884, 2291, 906, 973, 990, 981, 1015,
    1058, 1082, 1112, 310, 1155, 1198, 1279, 1457, 1414, 1490, 1511, 1546, 1376, 1538, 7889, 1589,
    1600, 1635, 5118, 7412, 1651, 1694, 1732, 1775, 8885, 1830, 1872, 1902, 1937, 1961, 1988, 1953,
    1996, 2003, 2321, 7838, 2356, 2402, 6874, 2445, 2399, 2437, 2470, 2461, 2453, 2496, 2518, 7544,
    2534, 2550, 2593, 8702, 2674, 2712, 1619, 2755, 2810, 2852, 2895, 2917, 2933, 2976, 3018, 3050,
    3093, 3131, 3174, 1504, 3379, 3255, 3298, 3344, 3310, 3417, 3450, 3514, 3557, 3573, 3611, 3654,
    3727, 3697, 3751, 3794, 3832, 3867, 3913, 3999, 1508, 3964, 4030, 4111, 4200, 4235, 4260, 4278,
    4316, 4340, 4383, 4405, 4421, 4456, 4472, 4499, 4502, 4525, 4553, 4588, 4618, 4642, 4677, 3595,
    4723, 4740, 4766, 4774, 4855, 4880, 4885, 4936, 930, 4995, 4901, 5053, 4944, 4952, 4979, 4985,
    5010, 5070, 5088, 5177, 5215, 5258, 5282, 5312, 5355, 5380, 5428, 5487, 5568, 9970, 5665, 5738,
    5754, 5780, 5800, 5452, 5762, 5860, 5894, 5932, 5991, 6033, 6114, 6076, 9903, 6238, 6254, 6289,
    6408, 6475, 6602, 6700, 6750, 6769, 6858, 6781, 6777, 6904, 6912, 6971, 7102, 7153, 6955, 6980,
    6998, 699, 7005, 7200, 7056, 7285, 7358, 7370, 7315, 7447, 7480, 7501, 7595, 7600, 7641, 7676,
    7706, 7722, 7765, 7803, 7919, 7820, 7951, 8001, 8109, 8052, 8150, 8206, 8230, 8249, 8273, 8281,
    8311, 8338, 8451, 8478, 5517, 8486, 8508, 8583, 8630, 8664, 8737, 8907, 6653, 8958
};
// Stops the build when an edit drops or adds a code without the count being changed with it.
static_assert(std::size(kCodigosPais) == 254);

// Closed range: both ends are accepted, so a single code is written with the same number twice, as
// in {201, 201}.
struct Faixa {
    int De, Ate;
};
// Codes in the gaps between ranges are refused: 713 and 716 pass, 714 and 715 do not.
constexpr Faixa kListaServicos[] = {
    {101, 108},   {201, 201},   {302, 305},   {401, 423},   {501, 509},   {601, 605},   {701, 713},
    {716, 722},   {801, 802},   {901, 903},   {1001, 1010}, {1101, 1104}, {1201, 1217}, {1302, 1305},
    {1401, 1413}, {1501, 1518}, {1601, 1601}, {1701, 1706}, {1708, 1724}, {1801, 1801}, {1901, 1901},
    {2001, 2003}, {2101, 2101}, {2201, 2201}, {2301, 2301}, {2401, 2401}, {2501, 2504}, {2601, 2601},
    {2701, 2701}, {2801, 2801}, {2901, 2901}, {3001, 3001}, {3101, 3101}, {3201, 3201}, {3301, 3301},
    {3401, 3401}, {3501, 3501}, {3601, 3601}, {3701, 3701}, {3801, 3801}, {3901, 3901}, {4001, 4001}};

// The bars around each entry, the first and last included, let ValidarUF search for a whole entry.
constexpr std::string_view kUFs = "|AC|AL|AP|AM|BA|CE|DF|ES|GO|MA|MT|MS|MG|PA|PB|PR|PE|PI|RJ|RN|RS|RO|RR|SC|SP|SE|TO|EX|";

// An int has no leading zeros, so 123456 at the end stands for the sequence 0123456 in seven
// digits; 1234567 in the next list is 01234567 in eight.
constexpr int kProibidos7[] = {0,       1111111, 2222222, 3333333, 4444444, 5555555, 6666666,
                               7777777, 8888888, 9999999, 1234567, 2345678, 3456789, 4567890,
                               5678901, 6789012, 7890123, 8901234, 9012345, 123456};
constexpr int kProibidos8[] = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                               77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                               56789012, 67890123, 78901234, 89012345, 90123456, 1234567};

int NumeroOuZero(const std::string& s) { return StrToIntDef(s, 0); }

// The field padded with zeros on the left to `largura`; a longer value keeps its leftmost digits.
std::string Campo(std::string_view digitos, size_t largura) {
    std::string s(digitos);
    if (s.size() < largura) s.insert(0, largura - s.size(), '0');
    return s.substr(0, largura);
}

int AnoCorrente2() { return DecodeDateTime(Date()).Year % 100; }

// Distance between two-digit years, taken the shorter way round: with 99 against a current year of
// 01 the difference is 98, and min(98, 2) gives 2 years.
bool DentroDeAnos(int yy, int tolerancia) {
    const int atual = AnoCorrente2();
    int diferenca = std::abs(yy - atual);
    diferenca = std::min(diferenca, 100 - diferenca);  // across the turn of a century
    return diferenca <= tolerancia;
}

}  // namespace

// ---- Access key and numeric code ----------------------------------------------------------

std::string GerarChaveAcesso(int cUF, TDateTime dataEmissao, std::string_view cnpjCpf, int modelo, int serie,
                             int64_t numero, int tpEmis, int cNF, int extraDigito) {
    // The other negative values become 0 and are written as zeros, because a minus sign would
    // otherwise land inside the key.
    if (cNF == -1 || cNF == 0) cNF = GerarCodigoDFe(numero, 8);
    else if (cNF < -1) cNF = 0;
    const DateParts p = DecodeDateTime(dataEmissao);
    std::string chave = Campo(IntToStr(cUF), 2) + InteiroComZeros(p.Year % 100, 2) + InteiroComZeros(p.Month, 2);
    std::string doc = CNPJCPFSemMascara(cnpjCpf);  // an alphanumeric CNPJ keeps its letters
    // A CPF has 11 digits and gets three zeros in front; the field must fill 14 places or every
    // later part of the key would shift.
    if (doc.size() < 14) doc.insert(0, 14 - doc.size(), '0');
    chave += doc.substr(0, 14);
    chave += Campo(IntToStr(modelo), 2) + Campo(IntToStr(serie), 3) + Campo(IntToStr(numero), 9) +
             Campo(IntToStr(tpEmis), 1);
    // Both forms fill 8 places (8, or 1 + 7). With the 20 characters up to the CNPJ and the 15 of
    // model, series, number and emission type, that makes the 43 the check digit is computed over.
    if (extraDigito == -1)
        chave += Campo(IntToStr(cNF), 8);
    else
        chave += Campo(IntToStr(extraDigito), 1) + Campo(IntToStr(cNF), 7);
    int digito = 0;
    CalcularDigitoChave(chave, digito);
    return chave + char('0' + digito);
}

bool CalcularDigitoChave(std::string_view chave43, int& digito) {
    // The same rule as DigitoChaveCalculado, which also answers false for more than 43 digits.
    return DigitoChaveCalculado(chave43, digito);
}

bool ValidarChave(std::string_view chave) { return ChaveAcessoValida(chave); }

// Refuses a code equal to the document number or found in the list of repeated and running digits.
// Any `digitos` other than 7 uses the eight-digit list, in step with GerarCodigoDFe.
bool ValidarCodigoDFe(int codigo, int64_t numero, int digitos) {
    if (codigo == numero) return false;
    const int* ini = digitos == 7 ? std::begin(kProibidos7) : std::begin(kProibidos8);
    const int* fim = digitos == 7 ? std::end(kProibidos7) : std::end(kProibidos8);
    return std::find(ini, fim, codigo) == fim;
}

int GerarCodigoDFe(int64_t numero, int digitos) {
    if (digitos != 7) digitos = 8;
    // The code is part of the access key: drawn from the cryptographic generator, never from a
    // sequence that one seed determines.
    const uint32_t faixa = digitos == 7 ? 9999999u : 99999999u;  // 0 .. the number of nines, exclusive
    // A plain remainder would favour low codes, as 2^32 is no multiple of the range. For 8 digits
    // teto is 42 * 99999999 = 4199999958, so each remainder comes from exactly 42 draws.
    const uint32_t teto = UINT32_MAX - UINT32_MAX % faixa;          // uniform: draws above it are redrawn
    for (int tentativa = 0; tentativa < 1000; ++tentativa) {
        uint32_t sorteio = 0;
        // A failing generator leaves the loop and ends in the exception below, as do 1000 draws
        // without an acceptable code; no weaker source takes its place.
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&sorteio), sizeof sorteio) != 1) break;
        if (sorteio >= teto) continue;
        const int codigo = int(sorteio % faixa);
        if (ValidarCodigoDFe(codigo, numero, digitos)) return codigo;
    }
    throw Exception("Não foi possível sortear um código numérico para o documento.");
}

int ExtrairUFChaveAcesso(std::string_view chave) { return NumeroOuZero(Trecho(ChaveDoTexto(chave), 1, 2)); }
std::string ExtrairModeloChaveAcesso(std::string_view chave) { return ModeloDaChave(chave); }
int ExtrairSerieChaveAcesso(std::string_view chave) { return SerieDaChave(chave); }
int ExtrairTipoEmissaoChaveAcesso(std::string_view chave) { return TipoEmissaoDaChave(chave); }

// The three slices all end at position 43, just before the check digit, and differ in where the
// code starts: 38, 37 or 36, counted from 1. Starting at 37 skips the extra digit that
// GerarChaveAcesso can write at 36.
int ExtrairCodigoChaveAcesso(std::string_view chave) {
    const std::string d = ChaveDoTexto(chave);
    const int modelo = StrToInt(ModeloDaChave(d));
    if (modelo == 59) return NumeroOuZero(Trecho(d, 38, 6));
    if (modelo == 62 || modelo == 66 || modelo == 99) return NumeroOuZero(Trecho(d, 37, 7));
    return NumeroOuZero(Trecho(d, 36, 8));
}

// An empty key or a last character that is no digit also gives 0, so a 0 alone does not prove that
// the check digit is 0.
int ExtrairDigitoChaveAcesso(std::string_view chave) {
    const std::string d = ChaveDoTexto(chave);
    return d.empty() || d.back() < '0' || d.back() > '9' ? 0 : d.back() - '0';
}

std::string ExtrairCNPJCPFChaveAcesso(std::string_view chave) { return CNPJCPFDaChave(ChaveDoTexto(chave)); }

std::string FormatarChaveAcesso(std::string_view chave) {
    const std::string d = ChaveDoTexto(chave);
    std::string r;
    // The blank goes before each group but the first, so 44 characters become 11 groups and 54
    // characters with no blank at the end.
    for (size_t i = 0; i < d.size(); i += 4) r += (i ? " " : "") + d.substr(i, 4);
    return r;
}

// Brings the text to exactly nine characters before cutting it in threes: "1234" becomes
// "000.001.234", and characters past the ninth are dropped.
std::string FormatarNumeroDocumentoFiscal(std::string_view numero) {
    std::string n = Trim(numero);
    if (n.size() < 9) n.insert(0, 9 - n.size(), '0');
    n.resize(9);
    return n.substr(0, 3) + "." + n.substr(3, 3) + "." + n.substr(6, 3);
}

// ---- Validators ---------------------------------------------------------------------------

bool ValidarCodigoUF(int cUF) { return CodigoUFValido(cUF); }

bool ValidarUF(std::string_view uf) {
    // The length test is needed because "AC|AL" would also be found in the list. Lower case
    // letters do not match.
    return uf.size() == 2 && kUFs.find("|" + std::string(uf) + "|") != std::string_view::npos;
}

bool ValidarCodigoMunicipio(int cMun) { return CodigoMunicipioValido(cMun); }

int ValidarCodigoPais(int cPais) {
    // The table comes first, so a listed code counts even where the formula disagrees: 4885 gives
    // 4*4 + 8*3 + 8*2 = 56, remainder 1, which asks for a final 0.
    if (std::find(std::begin(kCodigosPais), std::end(kCodigosPais), cPais) != std::end(kCodigosPais)) return 1;
    const std::string d = InteiroComZeros(cPais, 4);
    if (!TextoSoDigitos(d)) return -1;
    // For 1058 the sum is 1*4 + 0*3 + 5*2 = 14, remainder 3, and 11 - 3 = 8 is the fourth digit.
    const int resto = Modulo11Sum(std::string_view(d).substr(0, 3), 2, 4) % 11;  // weights 4, 3, 2
    const int quarto = d[3] - '0';
    // Remainders 0 and 1 would ask for 11 or 10, which no single digit can show, so 0 stands for
    // both.
    if (resto < 2 && quarto == 0) return 0;
    if (11 - resto == quarto) return 0;
    return -1;
}

bool ValidarAAMM(std::string_view aamm) { return AAMMValido(aamm); }

bool ValidarCListServ(int cListServ) {
    return std::any_of(std::begin(kListaServicos), std::end(kListaServicos),
                       [&](const Faixa& f) { return cListServ >= f.De && cListServ <= f.Ate; });
}

bool ValidarModeloNFReferenciada(int modelo, TpcnVersaoDF versao) {
    // The comparison relies on TpcnVersaoDF listing its versions in ascending order; model 2 is
    // accepted from ve400 on.
    return versao < ve400 ? modelo == 1 : (modelo == 1 || modelo == 2);
}

bool ValidarNVE(std::string_view nve) {
    if (nve.size() != 6) return false;
    auto letra = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return letra(nve[0]) && letra(nve[1]) && TextoSoDigitos(nve.substr(2));
}

bool ValidarISUF(std::string_view isuf) {
    // Digits are counted anywhere in the text, but the next step takes the first nine characters
    // as they stand. Too few digits therefore give false, while "12.345.678-9" has enough and
    // raises the error.
    if (SomenteDigitos(isuf).size() < 9) return false;
    const std::string nove(isuf.substr(0, 9));
    if (!TextoSoDigitos(nove)) throw EConvertError("\"" + nove + "\" não é um número SUFRAMA válido");
    const int resto = Modulo11Sum(nove, 1, 9) % 11;  // weights 9, 8, ..., 1 from the left
    return (resto < 2 ? 0 : 11 - resto) == nove[8] - '0';
}

bool ValidarNumeroRE(std::string_view re) {
    // An empty text and twelve zeros both pass, before the length and year tests that would refuse
    // them.
    if (re.empty() || re == "000000000000") return true;
    if (re.size() != 12 || !TextoSoDigitos(re)) return false;
    // The answer depends on the day of the call: a number starting with 24 passes from 2023 to
    // 2025 and fails afterwards.
    if (!DentroDeAnos(NumeroOuZero(std::string(re.substr(0, 2))), 1)) return false;
    const int fim = NumeroOuZero(std::string(re.substr(9, 3)));
    return fim >= 1 && fim <= 999;
}

bool ValidarNumeroDrawback(std::string_view numero) {
    std::string d = SomenteDigitos(numero);
    // Eleven digits are taken as the form with a four-digit year; dropping the first two turns
    // 2024... into 24..., so the rest works on one nine-digit form.
    if (d.size() == 11) d.erase(0, 2);
    if (d.size() != 9) return false;
    if (!DentroDeAnos(NumeroOuZero(d.substr(0, 2)), 2)) return false;
    return Modulo11Digit(std::string_view(d).substr(0, 8), 2, 9) == d[8] - '0';
}

bool ValidarNumeroRECOPI(std::string_view numero) {
    const std::string d = SomenteDigitos(numero);
    if (d.size() != 20) return false;
    // The second check digit also covers the first, hence 18 digits and then 19. The weight range
    // is as long as the digits it covers, so no weight is used twice.
    return Modulo11Digit(std::string_view(d).substr(0, 18), 1, 18) == d[18] - '0' &&
           Modulo11Digit(std::string_view(d).substr(0, 19), 1, 19) == d[19] - '0';
}

bool ValidarCNPJ(std::string_view cnpj) { return CNPJValido(cnpj); }
bool ValidarCPF(std::string_view cpf) { return CPFValido(cpf); }

bool ValidarCNPJouCPF(std::string_view documento) {
    // A letter makes it a CNPJ (the alphanumeric one): a CPF has only digits.
    const std::string d = CNPJCPFSemMascara(documento);
    const bool letras = std::any_of(d.begin(), d.end(), [](char c) { return c < '0' || c > '9'; });
    // Up to 11 digits go to the CPF check, so an incomplete CNPJ made of digits is judged as a
    // CPF.
    return d.size() > 11 || letras ? CNPJValido(documento) : CPFValido(documento);
}

// ---- Signature and XML text ----------------------------------------------------------------

std::string MontarModeloAssinatura(const std::string& URI, bool IncluirX509Data, const std::string& IdSignature,
                                   TSSLDgst Digest, const std::string& IdSignatureValue) {
    // SHA-1 is the starting choice and stays for each digest value other than the two tested
    // below. Signature method and digest method must change as a pair.
    std::string metodo = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
    std::string resumo = "http://www.w3.org/2000/09/xmldsig#sha1";
    if (Digest == dgstSHA256) {
        metodo = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
        resumo = "http://www.w3.org/2001/04/xmlenc#sha256";
    } else if (Digest == dgstSHA512) {
        metodo = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
        resumo = "http://www.w3.org/2001/04/xmlenc#sha512";
    }
    const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
    // IdSignature and IdSignatureValue go straight behind the tag name as given, so a caller's
    // text needs its own leading blank and the full attribute, such as Id="x" with a blank before
    // it.
    std::string r = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"" + IdSignature + ">";
    r += "<SignedInfo>";
    r += "<CanonicalizationMethod Algorithm=\"" + c14n + "\" />";
    r += "<SignatureMethod Algorithm=\"" + metodo + "\" />";
    // An empty URI attribute refers to the whole document; otherwise "#" points to the element
    // carrying that Id.
    r += "<Reference URI=\"" + (URI.empty() ? std::string() : "#" + URI) + "\">";
    r += "<Transforms>";
    // The enveloped transform takes the Signature element out of the digested content. Without it
    // the digest would cover the very element that has to hold it.
    r += "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />";
    r += "<Transform Algorithm=\"" + c14n + "\" />";
    r += "</Transforms>";
    r += "<DigestMethod Algorithm=\"" + resumo + "\" />";
    r += "<DigestValue></DigestValue>";
    r += "</Reference>";
    r += "</SignedInfo>";
    r += "<SignatureValue" + IdSignatureValue + "></SignatureValue>";
    r += "<KeyInfo>";
    if (IncluirX509Data) r += "<X509Data><X509Certificate></X509Certificate></X509Data>";
    r += "</KeyInfo>";
    r += "</Signature>";
    return r;
}

std::string ExtrairURI(const std::string& XML, const std::string& docElement, const std::string& IdAttr) {
    const std::string atributo = (IdAttr.empty() ? std::string("Id") : IdAttr) + "=";
    size_t inicio = 0;
    // Starting at the element skips attributes of the same name that come earlier in the text. A
    // missing element or attribute gives an empty text, while an attribute without its double
    // quotes raises an error.
    if (!docElement.empty()) {
        inicio = XML.find("<" + docElement);
        if (inicio == std::string::npos) return "";
    }
    const size_t p = XML.find(atributo, inicio);
    if (p == std::string::npos) return "";
    const size_t a1 = XML.find('"', p + atributo.size());
    if (a1 == std::string::npos) throw DOVAzIRaRezavodad("Não encontrei inicio do URI: aspas inicial");
    const size_t a2 = XML.find('"', a1 + 1);
    if (a2 == std::string::npos) throw DOVAzIRaRezavodad("Não encontrei inicio do URI: aspas final");
    // From Id="NFe35" this returns NFe35: the text between the two quotes, without them.
    return XML.substr(a1 + 1, a2 - a1 - 1);
}

// Looks for the start of the tag in any letter case; it tells that a signature is present, not
// that it is valid.
bool XmlEstaAssinado(std::string_view XML) { return LowerCase(XML).find("<signature") != std::string::npos; }

// Tries the exact text first and falls back to a search that ignores case and prefix. Without a
// match the result is empty, even when the XML has a declaration.
std::string ExtrairDFeComNamespace(const std::string& XML, const std::string& elemento, const std::string& ns) {
    std::string declaracao;
    if (XML.starts_with("<?xml")) {
        const size_t fim = XML.find("?>");
        if (fim != std::string::npos) declaracao = XML.substr(0, fim + 2);
    }
    std::string resultado;
    // The element as written when its first attribute is xmlns.
    const size_t pComNs = XML.find("<" + elemento + " xmlns");
    const std::string fecha = "</" + elemento + ">";
    // The closing tag is searched from the opening one on, so an earlier closing tag cannot end
    // the cut.
    if (pComNs != std::string::npos && XML.find(fecha, pComNs) != std::string::npos) {
        resultado = XML.substr(pComNs, XML.find(fecha, pComNs) + fecha.size() - pComNs);
    } else {
        // The inner text (case-insensitive, also under a prefix) in a new element with only xmlns.
        const std::string baixo = LowerCase(XML);
        const std::string nome = LowerCase(elemento);
        size_t ini = std::string::npos, fimTag = std::string::npos;
        for (size_t p = baixo.find('<'); p != std::string::npos; p = baixo.find('<', p + 1)) {
            size_t n = p + 1;
            // Steps over a prefix: in "<nfe:NFe>" the name starts after the colon. The colon must
            // come before a blank, ">" or "/", or it belongs to something later, such as an
            // address in an attribute.
            if (const size_t dois = baixo.find(':', n);
                dois != std::string::npos && dois < baixo.find_first_of(" >/", n))
                n = dois + 1;
            // The character after the name must end it, otherwise searching for "nfe" would stop
            // at "<nfeProc".
            if (baixo.compare(n, nome.size(), nome) == 0 && n + nome.size() < baixo.size() &&
                (baixo[n + nome.size()] == '>' || baixo[n + nome.size()] == ' ')) {
                ini = baixo.find('>', n);
                break;
            }
        }
        if (ini != std::string::npos) {
            for (size_t p = baixo.find("</", ini); p != std::string::npos; p = baixo.find("</", p + 2)) {
                size_t n = p + 2;
                if (const size_t dois = baixo.find(':', n); dois != std::string::npos && dois < baixo.find('>', n))
                    n = dois + 1;
                if (baixo.compare(n, nome.size() + 1, nome + ">") == 0) {
                    fimTag = p;
                    break;
                }
            }
        }
        // ini is the ">" of the opening tag and fimTag the "<" of the closing one, so the cut lies
        // strictly between them and attributes of the old opening tag are left behind.
        if (ini != std::string::npos && fimTag != std::string::npos)
            resultado = "<" + elemento + " xmlns=\"" + ns + "\">" + XML.substr(ini + 1, fimTag - ini - 1) + fecha;
    }
    return resultado.empty() ? resultado : declaracao + resultado;
}

std::string AjustarNro(bool AjustarTagNro, std::string_view nro) {
    std::string n = Trim(nro);
    // With the flag set, "7" becomes "007" and "12" becomes "012"; three or more digits, or text
    // such as "12A", are only trimmed.
    if (AjustarTagNro && TextoSoDigitos(n)) {
        if (n.size() == 1) n = "00" + n;
        else if (n.size() == 2) n = "0" + n;
    }
    return n;
}

// ---- Lookups and hash ----------------------------------------------------------------------

namespace {

// A static inside the function is built on first use, and C++ guarantees this happens once even
// with several threads.
std::mutex& TravaIBGE() {
    static std::mutex m;
    return m;
}

// Call it with TravaIBGE held, because every call goes through Carregar on the one shared object.
// Code already holding the lock must use this function and not CarregarIBGE: std::mutex is not
// recursive, and locking it again could block forever.
TDAZaIBGE& IBGECarregado(const std::string& pasta) {
    static TDAZaIBGE ibge;
    std::string folder = pasta.empty() ? ProgramFolder::Path() : pasta;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // The folder has its closing "/" by now: "/dados" gives "/dados/DAZaIBGE.txt" unless
    // CacheArquivo names another file.
    ibge.Carregar(folder + (ibge.CacheArquivo.empty() ? std::string("DAZaIBGE.txt") : ibge.CacheArquivo));
    return ibge;
}

}  // namespace

TDAZaIBGE& CarregarIBGE(const std::string& pasta) {
    std::lock_guard trava(TravaIBGE());
    return IBGECarregado(pasta);
}

void ObterMunicipioPorCodigo(int codigo, std::string& uf, const std::string& pasta, std::string& municipio,
                             bool gerarErro) {
    // Cleared first, so the early return and a swallowed lookup error leave both texts empty
    // instead of holding values from a previous call.
    uf.clear();
    municipio.clear();
    // The first two of seven digits are the state: 3550308 / 100000 = 35. An unknown state returns
    // quietly even with gerarErro set.
    if (!CodigoUFValido(codigo / 100000)) return;
    try {
        std::lock_guard trava(TravaIBGE());
        const auto cidades = IBGECarregado(pasta).BuscarPorCodigo(codigo);
        uf = cidades.front().UF;
        municipio = cidades.front().Municipio;
    } catch (const EDAZaIBGEErro& e) {
        // Callers see the error type of these routines, with the message kept. Other exception
        // types pass through untouched, whatever gerarErro says.
        if (gerarErro) throw DOVAzIRaRezavodad(e.Message());
    }
}

int ObterCodigoMunicipio(const std::string& municipio, const std::string& uf, const std::string& pasta) {
    std::lock_guard trava(TravaIBGE());
    const auto cidades = IBGECarregado(pasta).BuscarPorNome(municipio, uf);
    // 0 means no match; with several matches the first one wins. Errors of the lookup are not
    // caught here, unlike in ObterMunicipioPorCodigo.
    return cidades.empty() ? 0 : cidades.front().CodMunicipio;
}

std::string CalcularHashCSRT(const std::string& CSRT, const std::string& chave) {
    // The order counts: token first, then key. Swapping them gives another hash.
    const std::string dados = CSRT + chave;
    unsigned char resumo[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(dados.data()), dados.size(), resumo);
    // Base64 turns the 20 bytes of the digest into 4 * 7 = 28 characters; the extra byte is for
    // the terminating zero that EVP_EncodeBlock writes but leaves out of its count.
    unsigned char base64[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(base64, resumo, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(base64), size_t(n));
}

}  // namespace vantre
