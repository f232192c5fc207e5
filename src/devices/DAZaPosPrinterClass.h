/*
 * Sets the contract between the printer component and a command set. Cmd holds the fixed byte
 * sequences, the virtual methods build those that need arguments or an exchange with the printer,
 * and TagsNaoSuportadas and Info carry what the set reports about itself. A brand set fills the
 * table and overrides only what differs, since the virtual methods here all have a base version.
 * The image methods for files and streams are not virtual: they convert and then call the virtual
 * raster methods, which are the place for brand differences.
 */
#pragma once
// TDAZaPosPrinterClass: the command set of a family of receipt printers (the plain-text set
// itself); the brand sets derive from it and change tables and operations.

#include <string>
#include <vector>

#include "devices/DAZaDevice.h"
#include "devices/DAZaPosPrinterTypes.h"

namespace vantre {

// Declared only, because the printer's header includes this one; including it back would make a
// cycle.
class TDAZaPosPrinter;

// An empty entry means the set has no such command. Only the line feed and the page feed have a
// value from the start.
struct TDAZaPosComandos {
    std::string Zera, EspacoEntreLinhas, EspacoEntreLinhasPadrao, LigaNegrito, DesligaNegrito, LigaExpandido,
        DesligaExpandido, LigaAlturaDupla, DesligaAlturaDupla, LigaSublinhado, DesligaSublinhado, LigaItalico,
        DesligaItalico, LigaCondensado, DesligaCondensado, LigaInvertido, DesligaInvertido, FonteNormal, FonteA,
        FonteB, AlinhadoEsquerda, AlinhadoDireita, AlinhadoCentro, Beep, CorteTotal, CorteParcial,
        PuloDeLinha = "\n", PuloDePagina = "\f", LigaModoPagina, DesligaModoPagina, ImprimePagina;
    // Assigns a fresh table rather than emptying the strings, so PuloDeLinha returns to "\n" and
    // PuloDePagina to "\f". ComandoPuloLinhas relies on that: with an empty feed it would return
    // only blanks.
    void Clear() { *this = TDAZaPosComandos(); }
};

// Kept as doubles because the condensed ratio lies below 1 and would become 0 in an int.
struct TDAZaPosRazaoColunaFonte {
    double Condensada = 0.75;
    double Expandida = 2.0;
};

// n as a little-endian number of `bytes` bytes.
std::string IntToLEStr(int64_t n, int bytes = 2);

class TDAZaPosPrinterClass {
public:
    explicit TDAZaPosPrinterClass(TDAZaPosPrinter* AOwner);
    // Virtual because the printer owns its set through a pointer to this base class; deleting a
    // brand set that way needs it.
    virtual ~TDAZaPosPrinterClass() = default;
    TDAZaPosPrinterClass(const TDAZaPosPrinterClass&) = delete;
    TDAZaPosPrinterClass& operator=(const TDAZaPosPrinterClass&) = delete;

    TDAZaPosPrinter* PosPrinter() const { return fpPosPrinter; }
    // Binds the set to another printer. The pointer is not owned, and from then on
    // ComandoInicializa reads the settings of the new printer.
    void SetPosPrinter(TDAZaPosPrinter* p) { fpPosPrinter = p; }
    std::string ModeloStr = "Texto";
    TDAZaPosComandos Cmd;
    TDAZaPosRazaoColunaFonte RazaoColunaFonte;
    std::vector<std::string> TagsNaoSuportadas;
    std::vector<std::string> Info;
    bool TagNaoSuportada(const std::string& tag) const;
    std::string InfoText() const;  // the lines of Info joined by LF

    virtual void AntesDecodificar(std::string& ABinaryString);
    virtual void AdicionarBlocoResposta(const std::string& ConteudoBloco);
    virtual void DepoisDecodificar(std::string& ABinaryString);
    virtual bool TraduzirTag(const std::string& ATag, std::string& TagTraduzida);
    virtual bool TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco, std::string& BlocoTraduzido);
    virtual std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo);
    virtual std::string ComandoQrCode(const std::string& ACodigo);
    virtual std::string ComandoEspacoEntreLinhas(uint8_t Espacos);
    virtual std::string ComandoPaginaCodigo(TDAZaPosPaginaCodigo APagCodigo);
    // Default arguments follow the static type of the call, not the override. A brand set that
    // states another default would act differently when called through a base pointer.
    virtual std::string ComandoGaveta(int NumGaveta = 1);
    virtual std::string ComandoInicializa();
    virtual std::string ComandoPuloLinhas(int NLinhas);
    virtual std::string ComandoFonte(TDAZaPosTipoFonte TipoFonte, bool Ligar);
    virtual std::string ComandoConfiguraModoPagina();
    virtual std::string ComandoPosicionaModoPagina(TPoint APoint);
    virtual std::string ComandoCarregaCheque(bool LerCMC7, int SegundosEspera);
    virtual std::string ComandoEjetarCheque();
    virtual void Configurar();
    virtual void LerStatus(TDAZaPosPrinterStatus& AStatus);
    virtual std::string LerInfo();
    virtual std::string ComandoLerCMC7(int SegundosEspera);
    virtual std::string LeituraCheque();
    virtual std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight);
    virtual std::string ComandoLogo();
    virtual std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight);
    virtual std::string ComandoApagarLogo();

    std::string ComandoImprimirImagemArquivo(const std::string& ArquivoImagem);
    std::string ComandoGravarLogoArquivo(const std::string& ArquivoImagem);
    std::string ComandoImprimirImagemStream(const std::string& ABMPStream);
    std::string ComandoGravarLogoStream(const std::string& ABMPStream);
    void ArquivoImagemToRasterStr(const std::string& ArquivoImagem, int& AWidth, int& AHeight, std::string& ARasterStr);

protected:
    // Adds "name=value" to Info: the value trimmed, a leading ":" or "_" removed, nothing when empty.
    void AddInfo(const std::string& AName, const std::string& AValue);
    // A string literal as the second argument lands in this overload and stores "1", so pass text
    // as std::string.
    void AddInfo(const std::string& AName, bool AValue);

    // Not owned. It must point to a live printer before ComandoInicializa is called.
    TDAZaPosPrinter* fpPosPrinter;
};

}  // namespace vantre
