#pragma once
// The paper-roll memo: the fiscal printer component mirrors on screen what the printer prints.
// Each fiscal step renders a short text of itself (an echo) laid out by an INI-style parameter
// text (header, footer, item header, item mask, width, HTML or plain text) and hands it, as one
// entry, to the screen's memo adapter and to the caller's event. The component never links a
// widget: a screen that shows the memo passes an adapter of TDAZaECFMemoBobina.
//
// Rendering (AdicionaTexto): "<code>name</code>" tags give the date, the time or a printer
// counter; in HTML mode each line ends in "<br>" unless it ends in a closing tag, blanks become
// "&nbsp;" and the whole is wrapped in the font tag; in plain mode "<hr>" is a row of "-", a
// table row is spread over the width (its cells joined by runs of blanks), a centred line is
// centred and every other tag is dropped. In HTML mode the texts that come from the sale (the
// values laid into the item mask, observations, the consumer) are escaped, so a "<" or "&" in a
// product name stays text.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantre {

// What a screen attaches to show the memo: it receives each echo as one added entry. A screen
// that goes away first detaches it (TDAZaECF::SetMemoBobina(nullptr)).
class TDAZaECFMemoBobina {
public:
    virtual ~TDAZaECFMemoBobina() = default;
    virtual void AdicionaEntrada(const std::string& Texto) = 0;
};

// Called with each echo and the name of the operation echoed ("vendeitem", "fechacupom" ...).
using TDAZaECFOnBobinaAdicionaLinhas = std::function<void(const std::string& Linhas, const std::string& Operacao)>;

// The layout read from the parameter text.
struct TDAZaECFMemoFormato {
    int Colunas = 48;
    bool HTML = true;
    int HTMLTitleSise = 2;  // the N of the <hN> titles
    std::string HTMLFont = "<font size=\"2\" face=\"Lucida Console\">";
    std::string Cabecalho, Rodape, CabItens;  // each line followed by CR LF
    std::string MascItens = "III CCCCCCCCCCCCCC DDDDDDDDDDDDDDDDDDDDDDDDDDDDDQQQQQQQQ UU x VVVVVVVVVVVVV AAAAAA "
                            "TTTTTTTTTTTTT";
};

// An item sold, with the arguments the component normalised.
struct TDAZaECFMemoItem {
    std::string Codigo, Descricao, AliquotaICMS, Unidade;
    double Qtd = 0, ValorUnitario = 0, ValorDescontoAcrescimo = 0;
    std::string TipoDescontoAcrescimo = "%", DescontoAcrescimo = "D";
};

// The memo's state and its renderer. `ValorECF` answers the printer's counters named by the code
// tags ("numcupom", "numcoo", "numserie", "numseriemfd", "numecf"); it is asked only when a text
// holds one of them.
class TDAZaECFBobina {
public:
    using TValorECF = std::function<std::string(const std::string& Nome)>;
    explicit TDAZaECFBobina(TValorECF ValorECF);

    // The parameter text set at creation.
    static std::vector<std::string> ParamsPadrao();

    TDAZaECFMemoBobina* Bobina = nullptr;
    TDAZaECFOnBobinaAdicionaLinhas OnBobinaAdicionaLinhas;
    std::vector<std::string> Params;  // the parameter text, in INI layout
    TDAZaECFMemoFormato Formato;
    std::string Operacao;             // the operation being echoed
    int Itens = 0;                    // items or payments of the current document
    double SubTotalPagto = 0, TotalPago = 0;

    // A memo control attached or the event assigned: only then is anything echoed.
    bool EmUso() const { return Bobina != nullptr || bool(OnBobinaAdicionaLinhas); }

    // Reads Params into Formato: "Formato" Colunas, HTML, HTML_Title_Size, HTML_Font and
    // "Cabecalho_Item" MascaraItem (a missing key keeps the value), and the header, item header
    // and footer lines "LIN000", "LIN001" ... up to the first missing number. Never written.
    void LeParams();
    // Renders the text and delivers it; an empty text adds nothing.
    void AdicionaTexto(const std::string& Texto);
    std::string Renderiza(const std::string& Texto) const;
    // LeParams, the header, and the counters back to 0.
    void IniciaDocumento();
    void EscreveTitulo(const std::string& Texto);
    void EscreveSubtotal(double DescontoAcrescimo);
    void EscrevePagamento(const std::string& Descricao, const std::string& Observacao, double Valor);
    // The item line laid into the mask (cut into pieces of the width) and, with a discount or
    // surcharge, its line. `Arredonda`: the printer rounds item totals (else it truncates).
    void EscreveItem(const TDAZaECFMemoItem& Item, bool Arredonda);
    // The text wrapped to the width in at most `MaxLinhas` lines (0: all), each followed by
    // CR LF; an empty text gives one empty line.
    std::string Quebra(const std::string& Texto, int MaxLinhas = 0) const;
    // A text of the sale as it goes into the echo: escaped in HTML mode.
    std::string Texto(const std::string& Valor) const;

    // The cancellation block of a closed document: COO and value.
    static std::string TextoCancelado(const std::string& Rotulo, const std::string& COO, double Valor);
    // The "<table>" row of two cells, left and right, as the echoes write them.
    static std::string Linha(const std::string& Esquerda, const std::string& Direita);

private:
    std::string ValorCodigo(const std::string& nome) const;
    TValorECF valorECF_;
};

// The text with "&", "<", ">" and the double quote written as HTML entities.
std::string EscapaHTML(std::string_view Texto);

}  // namespace vantre
