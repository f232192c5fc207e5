#pragma once
// TGerador: the text-building writer of every fiscal XML document. A document writer calls it
// group by group and field by field in layout order; each value is formatted by its field kind,
// checked for size and presence, and appended as element text. Problems never stop the writer:
// each becomes a line of ListaDeAlertas, and the caller decides from that list whether the
// document is usable. The TXT mirror fills a positional text layout with the same values when
// LayoutArquivoTXT holds one.
//
// Values are passed as Variant in one form per kind, the form every document writer uses:
// text as std::string (UTF-8), tcInt as int, tcInt64 as int64_t, decimals as double, tcBoolStr as
// bool, dates and times as TDateTime. The zero date 30/12/1899 is TDateTime(0) and means "no
// date": an optional date field holding it is not written, a required one is written empty.

#include <string>
#include <string_view>
#include <vector>

#include "base/Variant.h"
#include "fiscal/model/pcnConversao.h"

namespace vantre {

struct TGeradorOpcoes {
    bool SomenteValidar = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    bool IdentarXML = false;
    int TamanhoIdentacao = 3;
    bool SuprimirDecimais = false;
    bool TagVaziaNoFormatoResumido = true;
    std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
    char DecimalChar = '.';
    std::string QuebraLinha;
    int FNivelIdentacao = 0;
};

class TGerador {
public:
    // Alert texts of the writer.
    static constexpr const char* ERR_MSG_VAZIO = "Nenhum valor informado";
    static constexpr const char* ERR_MSG_MENOR = "Tamanho menor que o mínimo permitido";
    static constexpr const char* ERR_MSG_MAIOR = "Tamanho maior que o máximo permitido";
    static constexpr const char* ERR_MSG_INVALIDO = "Conteúdo inválido";

    std::string ArquivoFormatoXML;
    std::string ArquivoFormatoTXT;
    std::vector<std::string> LayoutArquivoTXT;
    std::vector<std::string> ListaDeAlertas;
    std::string IDNivel;
    TGeradorOpcoes Opcoes;
    std::string Prefixo;
    std::string FIgnorarTagNivel;
    std::string FIgnorarTagIdentacao;

    void wGrupo(const std::string& TAG, const std::string& ID = "", bool Identar = true);
    void wCampo(TpcnTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min, int max,
                int ocorrencias, const Variant& valor, std::string_view Descricao = {},
                bool ParseTextoXML = true, std::string_view Atributo = {});
    void wCampoCNPJCPF(const std::string& ID1, const std::string& ID2, const std::string& CNPJCPF,
                       bool obrigatorio = true, bool PreencheZeros = true);
    void wCampoCNPJ(const std::string& ID, const std::string& CNPJ, int cPais, bool obrigatorio);
    void wCampoCPF(const std::string& ID, const std::string& CPF, int cPais, bool obrigatorio);
    void wAlerta(const std::string& ID, const std::string& TAG, const std::string& Descricao,
                 const std::string& Alerta);
    void wTexto(const std::string& Texto) { ArquivoFormatoXML += Texto; }

    void gtNivel(const std::string& ID);
    void gtCampo(const std::string& Tag, const std::string& ConteudoProcessado);
    void gtAjustarRegistros(const std::string& ID);

    // Writes ArquivoFormatoXML (fgXML) or ArquivoFormatoTXT (fgTXT) and CR LF to the file, UTF-8,
    // replacing it. EInOutError when the file cannot be written.
    bool SalvarArquivo(const std::string& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao = fgXML);

    const std::string& TagNivel() const { return FTagNivel; }

private:
    std::string FTagNivel;
    std::string Identacao() const;
    void CampoDocumento(const std::string& ID, const std::string& TAG, const std::string& documento, int cPais,
                        bool obrigatorio, size_t tamanho, const std::string& descricao, bool (*valido)(std::string_view));
};

// One value formatted by its field kind, as the field writers write it: `min` and `max` grow by
// one for a decimal kind's separator (unless SuprimirDecimais), `vazio` says whether the value
// counts as empty, `invalido` whether a tcEsp text holds anything but digits.
std::string FormatarValorCampo(TpcnTipoCampo Tipo, int& min, int& max, int ocorrencias, const Variant& valor,
                               bool SuprimirDecimais, char DecimalChar, bool& vazio, bool& invalido);

// The decimal text of `valor` with exactly `casas` places (half away from zero on the decimal
// value a person sees), `separador` as the mark, no thousands separator.
std::string FormatarDecimalXML(double valor, int casas, char separador = '.');

}  // namespace vantre
