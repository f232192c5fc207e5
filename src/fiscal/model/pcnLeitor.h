#pragma once
// TLeitor: reads fiscal XML by cutting groups out of the document's text by their start and end
// tags (rExtrai, by level) and reading fields of the current group by tag name, converted by the
// field kinds of the writer (rCampo). Tolerant: a missing group or tag gives an empty or zero
// value; only a kind that has no reading form raises, and malformed dates and times raise
// EConvertError.
//
// The text it scans is the document parsed once (XmlSeguro.h): CarregarArquivo and CarregarXML
// parse what they are given, refusing what is unsafe or not well-formed (ELeitorErro), and put the
// document's normal form in Arquivo, where no comment, CDATA section or prefix can make the scan
// read something else than an XML reader reads. A text assigned to Arquivo or Grupo directly (a
// group cut from the normal form, a reader's own item text) is read as it stands; NormalizarArquivo
// parses an Arquivo a caller assigned, unless it is the normal form this reader made last.
//
// Values come back as Variant: text as a string, tcInt/tcInt64 as an integer, decimals as a
// double, dates and times as TDateTime (the zero date TDateTime(0) when the tag is absent).
//
// Read strictly (Estrito, the NF-e's reader), rExtrai and rCampo take elements, not tags: those of
// the namespace NamespaceLido (empty: none) that the text's element index (IndiceXml.h) finds in
// the current group, an element of another namespace and everything inside it passed over, and a
// field whose name occurs twice among the children of one element refused (ELeitorErro). A text
// whose tags do not pair up is read as above.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Variant.h"
#include "fiscal/model/IndiceXml.h"
#include "fiscal/model/XmlSeguro.h"
#include "fiscal/model/pcnConversao.h"

namespace vantre {

// The text of a file as the readers load it: decoded by its byte-order mark (UTF-8, UTF-16), or
// else by the program's decoder (UTF-8, CP1252 for bytes that are not UTF-8). EInOutError when the
// file cannot be read.
std::string TextoDoArquivo(const std::string& CaminhoArquivo);

// A field's trimmed text converted by its kind as rCampo converts it (tcStr decodes the XML
// references once). ELeitorErro "Tag <tag> com conteúdo inválido. ..." for a kind with no reading.
Variant ConverterCampoLido(TpcnTipoCampo Tipo, std::string_view conteudo, bool FloatIsIntString,
                           std::string_view tag);
// The same conversions one reading at a time: as text (tcStr, tcEsp), as an integer (tcInt,
// tcInt64), as a decimal (tcDe2 ... tcDe10), as a date or time (tcDat ... tcDatBol).
std::string CampoComoTexto(TpcnTipoCampo Tipo, std::string_view conteudo);
int64_t CampoComoInteiro(TpcnTipoCampo Tipo, std::string_view conteudo);
double CampoComoDecimal(TpcnTipoCampo Tipo, std::string_view conteudo, bool FloatIsIntString);
TDateTime CampoComoData(TpcnTipoCampo Tipo, std::string_view conteudo);

class TLeitor {
public:
    static constexpr int kNiveis = 11;  // level 0 is Arquivo, levels 1 to 10 hold extracted groups

    std::string Arquivo;
    std::string Grupo;
    bool FloatIsIntString = false;
    bool Estrito = false;
    std::string NamespaceLido;
    bool SemQuebrasDeLinha = false;  // a strict field's line breaks dropped

    TLeitor();
    ~TLeitor();

    // Loads a document: a file (TextoDoArquivo), a stream's bytes (decoded the same way) or a
    // UTF-8 text; Arquivo becomes its normal form. ELeitorErro when the text is refused.
    bool CarregarArquivo(const std::string& CaminhoArquivo);
    bool CarregarArquivo(std::istream& Stream);
    void CarregarXML(std::string_view XML);
    // Parses Arquivo in its place when it is not the normal form this reader made last.
    void NormalizarArquivo();
    // The frame of the document parsed last (root, children and grandchildren, with namespaces).
    const TElementoXml& Raiz() const { return FRaiz; }

    std::string rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim = {}, int item = 1);
    Variant rCampo(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada = {});
    std::string rCampoCNPJCPF(const std::string& TAGparada = "");
    Variant rAtributo(const std::string& Atributo, const std::string& Tag = "");
    static int PosLast(const std::string& SubStr, const std::string& S);

    // Strict reads by place, for a reader of the whole document that copies no text. LerTrecho
    // takes [De, Ate) of Arquivo (its normal form, indexed once for the namespace read then) as
    // level 0 and as the current group; ExtraiGrupo finds a group as rExtrai does (the end tag its start's name), and the
    // fields, attributes and text read next with ConteudoDoGrupo (a field's trimmed text, for
    // the conversions above; valid until the next read), CampoCNPJCPFDoGrupo, AtributoDoGrupo
    // and TextoDoGrupo come from it, or from nothing when it was not found (the values rCampo
    // gives for an empty group). Grupo and the levels' texts stay as they were.
    void LerTrecho(size_t De, size_t Ate);
    bool ExtraiGrupo(int nivel, const TNomeLido& TagInicio, int item = 1);
    std::string_view ConteudoDoGrupo(const TNomeLido& TAG) {
        // A name the group's signature lacks is not in it: told without a call.
        if (FMapaDoGrupo && (FMapa.Assinatura & TAG.Bit) == 0) return {};
        return ConteudoDoGrupoLido(TAG);
    }
    std::string CampoCNPJCPFDoGrupo();
    Variant AtributoDoGrupo(const std::string& Atributo, const std::string& Tag = "");
    std::string_view TextoDoGrupo() const;

    void GroupStore() { FPilha.push_back(Grupo); }
    void GroupRestore(bool ARemoveLast = true);

    const std::string& Nivel(int n) const;

private:
    // Where the search for item k + 1 of a level resumes after item k was read from the same
    // text: repeated groups are read item by item, and this keeps that linear.
    struct Continuacao {
        uint64_t GeracaoFonte = 0;
        std::string TagFim;
        int Item = 0;
        size_t Posicao = 0;
    };

    // Where a level's text (or Grupo) lies in an indexed text, for the strict reads: taken when
    // the text is still the same.
    struct Faixa {
        std::shared_ptr<const TIndiceXml> Indice;
        uint32_t De = 0, Ate = 0;
        int32_t Elemento = -1;  // the element at De when known
    };

    // The first element of each name in the current group, and whether a sibling of it bears
    // the same name, found in one walk of the group's elements when its first field is read.
    struct MapaDoGrupo {
        std::shared_ptr<const TIndiceXml> Indice;
        uint32_t De = 0, Ate = 0;
        bool Grande = false;  // too many elements for the walk to pay off: read field by field
        uint64_t VistoSerie = 0;  // the group whose first field was read last, by its name
        uint32_t VistoDe = 0, VistoAte = 0;
        uint32_t Geracao = 0;
        uint64_t Assinatura = 0;  // a bit for each name's length and first letter (BitDoNome)
        std::vector<uint32_t> Marca, Primeiro;  // per name list: Geracao when present, its element
        std::vector<int32_t> Repetido;          // a sibling of the same name, -1 for none
    };

    // The same for the strict reads: where in its name's list item k of a level was found.
    struct ContinuacaoEstrita {
        std::shared_ptr<const TIndiceXml> Indice;
        uint32_t De = 0, Ate = 0;
        std::string Inicio;
        int Item = 0;
        size_t Posicao = 0;
    };

    std::vector<std::string> FNivel;
    std::vector<ContinuacaoEstrita> FContinuaEstrita;
    MapaDoGrupo FMapa;
    std::vector<Faixa> FFaixa;
    Faixa FFaixaGrupo;
    std::shared_ptr<const TIndiceXml> FIndiceArquivo, FIndiceAvulso;
    std::vector<uint64_t> FGeracao;  // bumped whenever a level's text changes
    std::vector<Continuacao> FContinua;
    std::string FArquivoVisto;       // the Arquivo the generation of level 0 stands for
    std::string FGrupoVisto, FGrupoMaiusculo;
    std::vector<std::string> FPilha;
    std::string FNormal;         // the normal form made last, unless its index holds it:
    uint64_t FSerieDoNormal = 0;  // the index made with it
    TElementoXml FRaiz;
    std::string& NivelRef(int n);
    const std::string& GrupoMaiusculo();
    std::string rExtraiTexto(int nivel, std::string_view TagInicio, std::string_view TagFim, int item);
    Variant rCampoTexto(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada);
    std::string rExtraiEstrito(int nivel, std::string_view TagInicio, std::string_view TagFim, int item);
    Variant rCampoEstrito(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada);
    bool FGrupoEmTexto = false;  // the current group of the reads by place is Grupo's text
    bool FMapaDoGrupo = false;   // FMapa is the map of the current group
    std::string_view ConteudoDoGrupoLido(const TNomeLido& TAG);
    // The group named `nome` (its list `n` in the source's index) found as rExtrai finds it.
    bool ExtraiEm(const Faixa& fonte, int nivel, std::string_view inicio, const TNomeLido& nome, int item, int32_t n);
    // The first of list `n` at or after `de`, looked for from where that list was found last.
    std::vector<uint32_t> FDicas;
    uint64_t FSerieDasDicas = 0;
    size_t PrimeiroDaLista(const TIndiceXml& indice, int32_t n, uint32_t de);
    std::string_view ConteudoEm(const Faixa& grupo, const TNomeLido& nome, std::string_view TAGparada);
    // The list of a name in an index, kept for the names asked for by literals.
    struct NomeEmCache {
        const char* Dados = nullptr;
        uint64_t Serie = 0;
        uint32_t Tamanho = 0;  // a literal's name is short
        int32_t Lista = -1;
    };
    std::vector<NomeEmCache> FNomes;
    int32_t ListaDe(const TIndiceXml& indice, const TNomeLido& nome) {
        if (nome.Literal && !FNomes.empty()) {
            const NomeEmCache* par = &FNomes[(size_t(nome.Hash) & (FNomes.size() / 2 - 1)) * 2];
            for (int i = 0; i < 2; ++i)
                if (par[i].Dados == nome.Nome.data() && par[i].Tamanho == nome.Nome.size() && par[i].Serie == indice.Serie())
                    return par[i].Lista;
        }
        return ListaProcurada(indice, nome);
    }
    int32_t ListaProcurada(const TIndiceXml& indice, const TNomeLido& nome);
    std::string FSemQuebras, FConteudo;  // a field's text made by the read
    Faixa FaixaDe(const std::string& texto, const Faixa& registrada);
    bool MapaServe(const Faixa& grupo);
    bool FaixaServe(const Faixa& registrada, const std::string& texto) const;
    bool IndiceServe(const std::shared_ptr<const TIndiceXml>& indice, const std::string& texto) const;
};

}  // namespace vantre
