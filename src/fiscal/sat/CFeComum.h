#pragma once
// What the SAT documents (the CF-e of a sale, its cancellation, the network settings) share: the
// four-decimal money amount, the issue date-time with its two views, the options of their
// writers, the signature rule, the fiscal observation lists and the text files they are kept in.

#include <cmath>
#include <cstdint>
#include <string>

#include "base/DateTime.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnGerador.h"
#include "fiscal/model/pcnLeitor.h"
#include "fiscal/model/pcnNFeColecao.h"
#include "fiscal/model/pcnSignature.h"

namespace vantre {

// A money amount of the SAT documents: a double that always holds its value rounded to four
// decimals (half to even, on the decimal value a person sees), whatever was assigned to it.
// Arithmetic is the double's; the result is rounded again when it is stored.
class TMoeda {
public:
    constexpr TMoeda() = default;
    TMoeda(double valor) : valor_(Arredondar(valor)) {}
    TMoeda& operator=(double valor) {
        valor_ = Arredondar(valor);
        return *this;
    }
    TMoeda& operator+=(double valor) { return *this = valor_ + valor; }
    TMoeda& operator-=(double valor) { return *this = valor_ - valor; }
    operator double() const { return valor_; }

    static double Arredondar(double valor);

private:
    double valor_ = 0;
};

// A layout version (0.07, 0.08 ...) in ten-thousandths, for comparisons free of binary noise:
// VersaoCFe(versao) >= VersaoCFe(0.08).
inline int64_t VersaoCFe(double versao) { return std::llround(versao * 10000); }

// The issue date-time of a document, kept once and seen as its day (dEmi) and its time of day
// (hEmi). Writing the day keeps the stored time; writing the time keeps the stored day (only the
// fraction of the value written counts).
class TEmissaoCFe {
public:
    TDateTime dEmi() const;
    TDateTime hEmi() const;
    void SetdEmi(TDateTime dia);
    void SethEmi(TDateTime hora);
    TDateTime DataHoraEmissao() const { return FDataHora; }
    void SetDataHoraEmissao(TDateTime dataHora) { FDataHora = dataHora; }

private:
    TDateTime FDataHora;
};

namespace pcnCFe {

// A fiscal observation (a field name and its text) and their lists, in the sale and in the
// cancellation.
struct TobsFiscoCollectionItem : TNFeObjeto<TobsFiscoCollectionItem> {
    std::string xCampo;
    std::string xTexto;
};
using TobsFiscoCollection = TColecaoNFe<TobsFiscoCollectionItem>;

// The issuer's address, in the sale and in the cancellation.
struct TenderEmit : TNFeObjeto<TenderEmit> {
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    std::string xMun;
    int CEP = 0;
    void Clear() { *this = TenderEmit(); }
};

}  // namespace pcnCFe

// What the CF-e and its cancellation share as documents: the text options of their writers, the
// file last loaded or saved, the text last generated or read, and the files they are kept in.
class TDocumentoCFe {
public:
    virtual ~TDocumentoCFe() = default;

    std::string NomeArquivo;
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    int TamanhoIdentacao = 3;

    // The text last generated, loaded or assigned.
    const std::string& XMLOriginal() const { return FXMLOriginal; }
    // XMLOriginal when there is one, else the full form generated now (and kept).
    std::string AsXMLString() { return FXMLOriginal.empty() ? GerarXML(false) : FXMLOriginal; }
    // The XML with its declaration: the application's form for the device, or the full form.
    // The writer's alerts do not stop it and are not returned. Kept as XMLOriginal.
    virtual std::string GerarXML(bool ApenasTagsAplicacao) = 0;
    // Reads the text (UTF-8, or CP1252 bytes) into the document and keeps it as XMLOriginal. The
    // text goes through the safe parse of the readers: a text over 10 MB, with a DTD or not
    // well-formed is not read at all (the document stays as it was).
    virtual void SetXMLString(const std::string& AValue) = 0;

    // The file's text (UTF-8, else CP1252, its lines ended by CR LF) read as the document;
    // NomeArquivo is set. The errors of the file and of the reader reach the caller.
    bool LoadFromFile(const std::string& AFileName);
    // AsXMLString written byte for byte, replacing the file; NomeArquivo is set.
    bool SaveToFile(const std::string& AFileName);

protected:
    // The text options into the field writer of the document's writer.
    void CopiarOpcoesTexto(TGerador& gerador) const;
    std::string FXMLOriginal;
};

namespace pcnCFeW {

// The options of the CF-e and cancellation writers (the text options sit in the field writer).
struct TGeradorOpcoes {
    bool AjustarTagNro = true;
    bool GerarTagIPIparaNaoTributado = true;
    bool GerarTXTSimultaneamente = false;
    bool NormatizarMunicipios = false;
    TpcnTagAssinatura GerarTagAssinatura = taSomenteSeAssinada;
    std::string PathArquivoMunicipios;
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
};

}  // namespace pcnCFeW

// Empties the field writer's text, its text mirror and layout (not its alerts) and, when asked,
// starts the text with the XML declaration (and a line break when indenting).
void IniciarXMLCFe(TGerador& gerador, bool comDeclaracao);
// The groups the SAT documents keep out of the alert path of their field writer.
inline constexpr const char* kIgnorarTagNivelCFe = "|?xml version|CFe xmlns|infCFe versao|obsCont|obsFisco|";
inline constexpr const char* kDeclaracaoXML = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Whether the Signature block is written: never, always, only for a signed document (the three
// values filled) or only for an unsigned one (the three empty).
bool DeveGerarAssinatura(TpcnTagAssinatura regra, const TSignature& assinatura);
// Sets the signature's URI to "#" + Id, writes its block with the indentation of `gerador`
// and appends it to `gerador`'s text.
void GerarAssinaturaCFe(TGerador& gerador, TSignature& assinatura, const std::string& Id);
// The Id attribute a document writes for its key: the key's own text when it carries the "CFe"
// prefix, else "CFe" before it; empty when the key is.
std::string IdComPrefixoCFe(const std::string& chave);
// The key of an Id attribute as the readers keep it: upper-cased, every "CFE" removed.
std::string ChaveDoIdCFe(const std::string& Id);
// The fiscal observations of a writer: an alert (id `ids.Maximo`) when there are more than ten,
// then one group "obsFisco" per entry with its xCampo attribute (trimmed; an alert with id
// `ids.Campo` when it is empty or longer than 20 characters) and its xTexto.
struct IdsObsFisco {
    const char* Maximo;
    const char* Grupo;
    const char* Campo;
    const char* Texto;
};
void GerarObsFiscoCFe(TGerador& gerador, const pcnCFe::TobsFiscoCollection& lista, const IdsObsFisco& ids);
inline constexpr const char* kMsgMaximoOcorrencias = "Número de ocorrências maior que o máximo permitido - Máximo ";
// The IE as the SAT layout carries it: its digits, blank-filled on the right to 12 characters
// and, when `cortarEm12`, cut to 12.
std::string IECFe(const std::string& IE, bool cortarEm12);

// The field reads of the SAT readers over the current group of their field reader.
struct TCamposCFe {
    TLeitor& l;

    std::string Texto(const char* tag) { return l.rCampo(tcStr, tag).AsString(); }
    std::string Bruto(const char* tag) { return l.rCampo(tcEsp, tag).AsString(); }
    int Inteiro(const char* tag) { return l.rCampo(tcInt, tag).AsInteger(); }
    int64_t Inteiro64(const char* tag) { return l.rCampo(tcInt64, tag).AsInt64(); }
    double Decimal(const char* tag, TpcnTipoCampo tipo = tcDe2) { return l.rCampo(tipo, tag).AsFloat(); }
    TDateTime Data(const char* tag, const char* parada = "") { return l.rCampo(tcDatCFe, tag, parada).AsDateTime(); }
    TDateTime Hora(const char* tag, const char* parada = "") { return l.rCampo(tcHorCFe, tag, parada).AsDateTime(); }
    std::string Atributo(const char* nome) { return l.rAtributo(nome).AsString(); }
    bool Grupo(int nivel, const char* tag, int item = 1) { return !l.rExtrai(nivel, tag, "", item).empty(); }
    // A text through its code table; no match gives the table's first value.
    template <class F>
    auto Codigo(F conversao, const std::string& texto) {
        bool ok = false;
        return conversao(ok, texto);
    }
};

// The issuer's address from a reader's current group (enderEmit).
void LerEnderEmitCFe(TCamposCFe& campos, pcnCFe::TenderEmit& endereco);
// The signature values, searched in the whole text of the reader.
void LerAssinaturaCFe(TLeitor& leitor, TSignature& assinatura);

// The text a reader is given: UTF-8 as it stands, other bytes read as CP1252; a leading XML
// declaration that announces UTF-8 is removed.
std::string TextoParaLeitura(const std::string& bytes);
// Loads `bytes` (TextoParaLeitura) into the reader through the safe parse; false, and the
// reader left empty (so its LerXml reads nothing), when the text is refused (not well-formed, a
// DTD, over 10 MB).
bool CarregarTextoCFe(TLeitor& leitor, const std::string& bytes);
// A text file read as lines (UTF-8, else CP1252) joined with CR LF after each line;
// EInOutError when it cannot be read.
std::string LerArquivoTexto(const std::string& arquivo);
// Writes `bytes` to the file, replacing it; an existing file is left alone when `bytes` is
// empty. EInOutError when it cannot be written.
void GravarArquivoTexto(const std::string& arquivo, const std::string& bytes);

}  // namespace vantre
