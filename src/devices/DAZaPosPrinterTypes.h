/*
 * Supplies the value types that printer code passes around: plain enums, a small bit-set template
 * built over them, and option objects whose defaults hold until a caller changes them. Font styles
 * and printer status are both instances of that one template, so several styles or conditions can
 * be set at once. The option structs have open fields, while the QR code options go through
 * setters that force a value into range.
 */
#pragma once
// Enumerations, option objects and the error class of the receipt-printer component.

#include <cstdint>
#include <string>

#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(EPosPrinterException, Exception);

// Ordinals 0 to 12 match the protocol numbers listed in the USB identification table of
// DAZaUSB.cpp, for example ppEscGPrinter = 10, so inserting or reordering members would put the
// two out of step.
enum TDAZaPosPrinterModelo {
    ppTexto, ppEscPosEpson, ppEscBematech, ppEscDaruma, ppEscVox, ppEscDiebold, ppEscEpsonP2, ppCustomPos,
    ppEscPosStar, ppEscZJiang, ppEscGPrinter, ppEscDatecs, ppEscSunmi, ppExterno
};
enum TDAZaPosPaginaCodigo { pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };
enum TDAZaPosTipoFonte {
    ftNormal, ftCondensado, ftExpandido, ftNegrito, ftSublinhado, ftInvertido, ftItalico, ftFonteB, ftAlturaDupla
};
enum TDAZaPosTipoAlinhamento { alEsquerda, alCentro, alDireita };
enum TDAZaPosDirecao { dirEsquerdaParaDireita, dirTopoParaBaixo, dirDireitaParaEsquerda, dirBaixoParaTopo };
// An ordinal is a bit position in TDAZaPosPrinterStatus: stSemPapel is 3 and stTampaAberta is 7,
// so both together give Bits = 8 + 128 = 136.
enum TDAZaPosTipoStatus {
    stErro, stApenasEscrita, stPoucoPapel, stSemPapel, stGavetaAberta, stImprimindo, stOffLine, stTampaAberta,
    stErroLeitura, stSlip, stMICR, stAguardandoSlip, stTOF, stBOF
};
enum TDAZaPosTipoCorte { ctTotal, ctParcial };
enum TDAZaPosOperacaoCheque { agcCancelado, agcConcluido, agcSleep, agcImpressao, agcLerCMC7 };

// A set of enumeration members as a 16-bit mask, bit n for ordinal n.
template <typename E>
struct TDAZaSet {
    // Holds ordinals 0 to 15; the bit of a higher one would be lost in the cast back to uint16_t.
    uint16_t Bits = 0;
    bool Has(E e) const { return (Bits >> int(e)) & 1u; }
    void Include(E e) { Bits = uint16_t(Bits | (1u << int(e))); }
    void Exclude(E e) { Bits = uint16_t(Bits & ~(1u << int(e))); }
    void Set(E e, bool on) { on ? Include(e) : Exclude(e); }
    bool Empty() const { return Bits == 0; }
    void Clear() { Bits = 0; }
    bool operator==(const TDAZaSet&) const = default;
};
using TDAZaPosFonte = TDAZaSet<TDAZaPosTipoFonte>;
using TDAZaPosPrinterStatus = TDAZaSet<TDAZaPosTipoStatus>;

const char* ModeloName(TDAZaPosPrinterModelo m);          // "ppEscPosEpson" ...
const char* PaginaCodigoName(TDAZaPosPaginaCodigo p);     // "pc850" ...
const char* TipoStatusName(TDAZaPosTipoStatus s);         // "stSemPapel" ...
// "stSemPapel, stTampaAberta, " (ordinal order, each followed by ", ").
std::string StatusNames(TDAZaPosPrinterStatus s);

struct TDAZaECFConfigBarras {
    bool MostrarCodigo = false;
    int LarguraLinha = 0;
    int Altura = 0;
    int Margem = 0;
};

class TDAZaConfigQRCode {
public:
    int Tipo() const { return tipo_; }
    // Values above 1 become 2; the rest, zero and negatives included, become 1.
    void SetTipo(int v) { tipo_ = v > 1 ? 2 : 1; }
    int LarguraModulo() const { return largura_; }
    // Clamps to 1..16, so 0 gives 1 and 20 gives 16.
    void SetLarguraModulo(int v) { largura_ = v < 1 ? 1 : (v > 16 ? 16 : v); }
    int ErrorLevel() const { return error_; }
    void SetErrorLevel(int v) { error_ = v < 0 ? 0 : (v > 3 ? 3 : v); }

private:
    int tipo_ = 2;
    int largura_ = 4;
    int error_ = 0;
};

struct TDAZaConfigLogo {
    bool IgnorarLogo = false;
    uint8_t KeyCode1 = 32;
    uint8_t KeyCode2 = 32;
    uint8_t FatorX = 1;
    uint8_t FatorY = 1;
};

struct TDAZaConfigGaveta {
    bool SinalInvertido = false;
    uint8_t TempoON = 50;
    uint8_t TempoOFF = 200;
};

struct TDAZaConfigModoPagina {
    int Largura = 0;
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    TDAZaPosDirecao Direcao = dirEsquerdaParaDireita;
    uint8_t EspacoEntreLinhas = 0;
};

}  // namespace vantre
