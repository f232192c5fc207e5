#pragma once
// What the Daruma units build frames and read replies with: the frame bytes, the commands of every
// operation on each family (MFD family, FS2000, FS345 family; an empty cell: the family has no such
// command) and the readers of a reply's fields. Positions count from 1, position 1 being the
// reply's colon; a position past the end reads as empty. The driver derives from it, so its
// operations name these plainly.

#include <string>

namespace vantre {

// The three command sets.
enum TDAZaFamiliaDaruma { famMFD, famFS2000, famFS345 };

struct TDAZaECFDarumaKit {
    static constexpr char ESC = 0x1B, FS = 0x1C, GS = 0x1D, CR = 0x0D, LF = 0x0A;
    static constexpr char FFh = char(0xFF);

    enum TOperacaoDaruma {
        opStatus,           // the status read while printing, and the status flags
        opEstado,           // the document state
        opRelogio,          // the printer's clock
        opDataHoraSB,       // the software house date
        opAbreCupom,
        opCancelaItem,
        opSubtotaliza,
        opPagamento,
        opConsumidor,       // the consumer at closing
        opFechaCupom,
        opCancelaCupom,
        opAbreRelatorio,
        opLinhaRelatorio,
        opFechaRelatorio,
        opAbreVinculado,
        opLeituraX,
        opReducaoZ,
        opLeituraMF,        // printed reading of the fiscal memory
        opLeituraMFSerial,  // the same as text
        opOperador,
        opConfiguracao,     // printer settings (ESC E4h: 40 setting characters)
        opLeituraF4         // the day's counters and totals of the older families
    };

    // The command of `op` on `familia`.
    static const std::string& ComandoDaruma(TOperacaoDaruma op, TDAZaFamiliaDaruma familia);
    // An FS command: FS, its letter and its code byte; an ESC or GS command: the byte and its code.
    static std::string CmdFS(char letra, unsigned char codigo) { return std::string{FS, letra, char(codigo)}; }
    static std::string CmdESC(unsigned char codigo) { return std::string{ESC, char(codigo)}; }
    static std::string CmdGS(unsigned char codigo) { return std::string{GS, char(codigo)}; }

    static std::string Copia(const std::string& s, int inicio, int tamanho);
    static char Caractere(const std::string& s, int posicao);  // NUL past the end
    static int DigitoHexa(const std::string& s, int posicao);  // -1 when not a hexadecimal digit
    static bool BitStatus(const std::string& s, int posicao, int bit);
    static int NumeroDe(const std::string& texto);     // 0 when not a number
    static double ValorDe(const std::string& texto);   // the digits / 100, 2 decimals; 0 when not a number
    static std::string TrocaNulos(std::string s);      // every NUL a blank
};

}  // namespace vantre
