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

#include "base/Vinculo.h"
#include "ecf/componente/DAZaECFMemo.h"

namespace vantre {

// What a screen attaches to show the memo: it receives each echo as one added entry. The
// component forgets it when it goes.
class TDAZaECFMemoBobina : public TDAZaVinculavel {
public:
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

// The memo's layout and renderer, and the blocks the echoes share. `ValorECF` answers the
// printer's counters named by the code tags ("numcupom", "numserie", "numseriemfd", "numecf");
// it is asked only when a text holds one of them. `Entrega` receives each rendered echo. The
// document's running figures are the component's, which the blocks read and move.
class TDAZaECFBobina {
public:
    using TValorECF = std::function<std::string(const std::string& Nome)>;
    using TEntrega = std::function<void(const std::string& Texto)>;
    TDAZaECFBobina(TValorECF ValorECF, TEntrega Entrega, int& Itens, double& SubTotalPagto, double& TotalPago);
    TDAZaECFBobina(const TDAZaECFBobina&) = delete;
    TDAZaECFBobina& operator=(const TDAZaECFBobina&) = delete;

    // The parameter text set at creation.
    static std::vector<std::string> ParamsPadrao();

    std::vector<std::string> Params;  // the parameter text, in INI layout
    TDAZaECFMemoFormato Formato;
    int& Itens;                       // items or payments of the current document
    double& SubTotalPagto;
    double& TotalPago;

    // Reads Params into Formato: "Formato" Colunas, HTML, HTML_Title_Size, HTML_Font and
    // "Cabecalho_Item" MascaraItem (a missing key keeps the value), and the header, item header
    // and footer lines "LIN000", "LIN001" ... up to the first missing number. Never written.
    // Parameters the memo cannot lay out are refused (ConfereParams) and Formato kept as it was.
    void LeParams();
    // Refuses with EDAZaECFErro a parameter text whose Colunas lies outside 1 .. 1000.
    static void ConfereParams(const std::vector<std::string>& Params);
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
    void EscreveItem(const TDAZaECFEcoMemo& Item, bool Arredonda);
    // The text cut to the width in at most `MaxLinhas` lines (0: all), joined by CR LF.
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
    TEntrega entrega_;
};

// The text with "&", "<", ">" and the double quote written as HTML entities.
std::string EscapaHTML(std::string_view Texto);

}  // namespace vantre
