/*
 * Holds what the CF-e documents share: rounding of amounts, the emission date-time, loading and
 * saving, and the pieces of XML that several documents write or read. Loading turns a file into
 * decoded text with CRLF line ends and passes it to the document; parsing then goes through
 * CarregarTextoCFe, which prepares the text before the reader gets it. Writing begins with
 * IniciarXMLCFe, which empties the generator, so it has to run before any field or signature block
 * is added. Files that cannot be opened raise an exception, while text the reader rejects gives a
 * false result.
 */
#include "fiscal/sat/CFeComum.h"

#include <fstream>
#include <sstream>

#include "base/FileUtils.h"
#include "base/Exception.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

double TMoeda::Arredondar(double valor) {
    if (!std::isfinite(valor)) return 0;
    // Most amounts are already four-decimal values: when value * 10^4 lies well inside an integer's
    // half-interval, no reading of its decimal form can put it on a half, and that integer divided
    // back is the nearest double to the four-decimal value, as the decimal rounding would give.
    if (std::fabs(valor) < 1e9) {
        // For example, 2.34567 scales to 23456.7, which is 0.3 from 23457, and gives 2.3457. A
        // value of 1.00005 scales to about 10000.5, too near a half, and is left to the decimal
        // rounding below. Under the 1e9 limit the scaled value stays below 1e13, where a double
        // still holds every integer exactly.
        const double escalado = valor * 10000;
        const double inteiro = std::nearbyint(escalado);
        if (std::fabs(escalado - inteiro) < 0.4) return inteiro / 10000;
    }
    return RoundHalfEven(valor, 4);
}

namespace {

// The time of day of a date-time, as EncodeTime gives it (to the millisecond).
TDateTime HoraDoDia(TDateTime dataHora) {
    const DateParts p = DecodeDateTime(dataHora);
    return EncodeTime(p.Hour, p.Minute, p.Second, p.Millisecond);
}

}  // namespace

TDateTime TEmissaoCFe::dEmi() const { return DateOf(FDataHora); }

TDateTime TEmissaoCFe::hEmi() const { return HoraDoDia(FDataHora); }

// The given day loses its time and the stored time is added back, read before FDataHora is
// replaced. SethEmi does the reverse, so the two can be called in either order.
void TEmissaoCFe::SetdEmi(TDateTime dia) { FDataHora = TDateTime(DateOf(dia).Value + hEmi().Value); }

void TEmissaoCFe::SethEmi(TDateTime hora) { FDataHora = TDateTime(dEmi().Value + HoraDoDia(hora).Value); }

void TDocumentoCFe::CopiarOpcoesTexto(TGerador& gerador) const {
    gerador.Opcoes.RetirarAcentos = RetirarAcentos;
    gerador.Opcoes.RetirarEspacos = RetirarEspacos;
    gerador.Opcoes.IdentarXML = IdentarXML;
    gerador.Opcoes.TamanhoIdentacao = TamanhoIdentacao;
}

bool TDocumentoCFe::LoadFromFile(const std::string& AFileName) {
    SetXMLString(LerArquivoTexto(AFileName));
    // Set only once the text has been read and taken over; an exception before this leaves the
    // previous name in place.
    NomeArquivo = AFileName;
    return true;
}

bool TDocumentoCFe::SaveToFile(const std::string& AFileName) {
    GravarArquivoTexto(AFileName, AsXMLString());
    NomeArquivo = AFileName;
    return true;
}

void IniciarXMLCFe(TGerador& gerador, bool comDeclaracao) {
    // The buffers are emptied even when no declaration is wanted, so a generator can be used again
    // without repeating its earlier text.
    gerador.ArquivoFormatoXML.clear();
    gerador.ArquivoFormatoTXT.clear();
    gerador.LayoutArquivoTXT.clear();
    if (!comDeclaracao) return;
    gerador.wTexto(kDeclaracaoXML);
    if (gerador.Opcoes.IdentarXML) gerador.wTexto("\r\n");
}

bool DeveGerarAssinatura(TpcnTagAssinatura regra, const TSignature& assinatura) {
    // A signature with only some of its three parts counts as neither signed nor unsigned, so both
    // conditional rules below refuse it.
    const bool digest = !assinatura.DigestValue.empty(), valor = !assinatura.SignatureValue.empty(),
               certificado = !assinatura.X509Certificate.empty();
    switch (regra) {
        case taNunca: return false;
        case taSempre: return true;
        case taSomenteSeAssinada: return digest && valor && certificado;
        case taSomenteParaNaoAssinada: return !digest && !valor && !certificado;
    }
    return false;
}

void GerarAssinaturaCFe(TGerador& gerador, TSignature& assinatura, const std::string& Id) {
    // Set on the document's own signature before the copy is taken, so the document and the
    // written block refer to the same Id.
    assinatura.URI = "#" + Id;
    // The block is written by a writer of its own each time: the document's signature lives as
    // long as the document, and its writer would keep the groups of every earlier block.
    TSignature bloco;
    bloco.Assign(assinatura);
    // The block has a generator of its own, so the indentation setting must be carried over for it
    // to match the text around it.
    bloco.Gerador.Opcoes.IdentarXML = gerador.Opcoes.IdentarXML;
    bloco.GerarXML();
    gerador.wTexto(bloco.Gerador.ArquivoFormatoXML);
}

std::string IdComPrefixoCFe(const std::string& chave) {
    // An empty key stays empty instead of becoming a bare "CFe", and a prefix already there, in
    // either case, is not doubled.
    if (chave.empty() || StartsText("CFe", chave)) return chave;
    return "CFe" + chave;
}

// Upper case comes first so that a prefix such as "cfe" is removed too.
std::string ChaveDoIdCFe(const std::string& Id) { return StringReplaceAll(UpperCase(Id), "CFE", ""); }

// Punctuation is dropped and short values are filled with blanks on the right: "1234" becomes four
// digits and eight blanks. Longer values are cut to 12 only when the caller asks for it.
std::string IECFe(const std::string& IE, bool cortarEm12) {
    std::string r = Trim(SomenteDigitos(IE));
    if (r.size() < 12) r.append(12 - r.size(), ' ');
    if (cortarEm12 && r.size() > 12) r.resize(12);
    return r;
}

void GerarObsFiscoCFe(TGerador& gerador, const pcnCFe::TobsFiscoCollection& lista, const IdsObsFisco& ids) {
    // Going over the limit only raises an alert; the loop still writes all the items.
    if (lista.Count() > 10)
        gerador.wAlerta(ids.Maximo, "obsFisco", "Observações de interesse do Fisco",
                        std::string(kMsgMaximoOcorrencias) + "10");
    for (const pcnCFe::TobsFiscoCollectionItem& obs : lista) {
        const std::string xCampo = Trim(obs.xCampo);
        // The limit is counted in characters and not bytes, so accented letters do not use it up
        // twice.
        if (Utf8Length(xCampo) > 20)
            gerador.wAlerta(ids.Campo, "xCampo", "Identificação do Campo", TGerador::ERR_MSG_MAIOR);
        else if (xCampo.empty())
            gerador.wAlerta(ids.Campo, "xCampo", "Identificação do Campo", TGerador::ERR_MSG_VAZIO);
        // The field name travels as an attribute inside the opening tag, which is why the closing
        // tag is written separately without it.
        gerador.wGrupo("obsFisco xCampo=\"" + xCampo + "\"", ids.Grupo);
        gerador.wCampo(tcStr, ids.Texto, "xTexto", 1, 60, 1, obs.xTexto, "Conteúdo do Campo");
        gerador.wGrupo("/obsFisco");
    }
}

void LerEnderEmitCFe(TCamposCFe& c, pcnCFe::TenderEmit& e) {
    e.xLgr = c.Texto("xLgr");
    e.nro = c.Texto("nro");
    e.xCpl = c.Texto("xCpl");
    e.xBairro = c.Texto("xBairro");
    e.xMun = c.Texto("xMun");
    // Read as a number, so leading zeros are not kept: 01001000 becomes 1001000.
    e.CEP = c.Inteiro("CEP");
}

void LerAssinaturaCFe(TLeitor& leitor, TSignature& assinatura) {
    TCamposCFe c{leitor};
    // Widens the search to the whole text, because the caller may have left the reader on another
    // group. The reader stays there afterwards.
    leitor.Grupo = leitor.Arquivo;
    assinatura.URI = c.Atributo("Reference URI=");
    assinatura.DigestValue = c.Texto("DigestValue");
    assinatura.SignatureValue = c.Texto("SignatureValue");
    assinatura.X509Certificate = c.Texto("X509Certificate");
}

bool CarregarTextoCFe(TLeitor& leitor, const std::string& bytes) {
    try {
        leitor.CarregarXML(TextoParaLeitura(bytes));
        return true;
    } catch (const ELeitorErro&) {
        // A rejected text is cleared from the reader, so nothing can go on reading from it. Other
        // kinds of exception are passed on.
        leitor.Arquivo.clear();
        return false;
    }
}

std::string TextoParaLeitura(const std::string& bytes) {
    std::string texto = DecodeText(bytes);
    // The first 50 characters announce the encoding when the text has a declaration.
    const std::string inicio = LowerCase(std::string_view(texto).substr(0, 50));
    const size_t encoding = inicio.find("encoding");
    // The text is already decoded here, so a declaration that announces UTF-8 is removed. One with
    // another encoding, or with none, stays in the text.
    if (encoding != std::string::npos && inicio.find("utf-8", encoding) != std::string::npos) {
        const size_t abre = texto.find("<?");
        const size_t fecha = abre == std::string::npos ? std::string::npos : texto.find("?>", abre);
        // The two extra characters take the closing "?>" along: with "<?" at 0 and "?>" at 36, 38
        // characters go. A declaration that is never closed is left alone.
        if (fecha != std::string::npos) texto.erase(abre, fecha + 2 - abre);
    }
    return texto;
}

std::string LerArquivoTexto(const std::string& arquivo) {
    // Binary mode keeps the bytes as stored; decoding and line ends are dealt with at the end, in
    // that order.
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw EInOutError("Não foi possível abrir o arquivo \"" + arquivo + "\".");
    std::ostringstream bytes;
    bytes << f.rdbuf();
    if (f.bad()) throw EInOutError("Não foi possível ler o arquivo \"" + arquivo + "\".");
    return LinhasComCRLF(DecodeText(bytes.str()));
}

void GravarArquivoTexto(const std::string& arquivo, const std::string& bytes) {
    // Empty content never replaces a file that can be opened, so what it holds is kept. If there
    // is no such file, the write below still takes place.
    if (bytes.empty() && std::ifstream(arquivo).good()) return;
    WriteFileAtomically(arquivo, bytes);
}

}  // namespace vantre
