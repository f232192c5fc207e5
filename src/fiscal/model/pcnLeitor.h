#pragma once
// TLeitor: reads fiscal XML as text, without a document tree. Groups are cut out of the text by
// their start and end tags (rExtrai, by level), and fields of the current group are read by tag
// name and converted by the field kinds of the writer (rCampo). Tolerant: a missing group or
// tag gives an empty or zero value; only a kind that has no reading form raises, and malformed
// dates and times raise EConvertError.
//
// Values come back as Variant: text as a string, tcInt/tcInt64 as an integer, decimals as a
// double, dates and times as TDateTime (the zero date TDateTime(0) when the tag is absent).

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/Variant.h"
#include "fiscal/model/pcnConversao.h"

namespace vantre {

VANTRE_EXCEPTION(ELeitorErro, Exception);

class TLeitor {
public:
    static constexpr int kNiveis = 11;  // level 0 is Arquivo, levels 1 to 10 hold extracted groups

    std::string Arquivo;
    std::string Grupo;
    bool FloatIsIntString = false;

    TLeitor() : FNivel(kNiveis), FGeracao(kNiveis, 0), FContinua(kNiveis) {}

    // Loads a file: a UTF-8 or UTF-16 byte-order mark decides the encoding, otherwise the bytes
    // go through the program's decoder (UTF-8, CP1252 for bytes that are not UTF-8). Every line
    // ends with CR LF in Arquivo. EInOutError when the file cannot be read.
    bool CarregarArquivo(const std::string& CaminhoArquivo);
    bool CarregarArquivo(std::istream& Stream);

    std::string rExtrai(int nivel, const std::string& TagInicio, const std::string& TagFim = "", int item = 1);
    Variant rCampo(TpcnTipoCampo Tipo, const std::string& TAG, const std::string& TAGparada = "");
    std::string rCampoCNPJCPF(const std::string& TAGparada = "");
    Variant rAtributo(const std::string& Atributo, const std::string& Tag = "");
    static int PosLast(const std::string& SubStr, const std::string& S);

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

    std::vector<std::string> FNivel;
    std::vector<uint64_t> FGeracao;  // bumped whenever a level's text changes
    std::vector<Continuacao> FContinua;
    std::string FArquivoVisto;       // the Arquivo the generation of level 0 stands for
    std::string FGrupoVisto, FGrupoMaiusculo;
    std::vector<std::string> FPilha;
    std::string& NivelRef(int n);
    const std::string& GrupoMaiusculo();
};

}  // namespace vantre
