/*
 * Fills the command table and the list of unsupported tags in the constructor and overrides no
 * method, so the inherited code does the rest from these two.
 */
#include "devices/DAZaEscEpsonP2.h"

namespace vantre {

TDAZaEscEpsonP2::TDAZaEscEpsonP2(TDAZaPosPrinter* AOwner) : TDAZaPosPrinterClass(AOwner) {
    ModeloStr = "EscEpsonP2";
    Cmd.Zera = "\x1B@\x0F";
    // The literal is split because a hex escape takes every hex digit that follows: "\x1B2" would
    // be read as one oversized character.
    Cmd.EspacoEntreLinhasPadrao = "\x1B" "2";
    Cmd.EspacoEntreLinhas = "\x1B" "0";
    Cmd.LigaNegrito = "\x1BG";
    Cmd.DesligaNegrito = "\x1BH";
    Cmd.LigaExpandido = "\x1BW1";
    Cmd.DesligaExpandido = "\x1BW0";
    Cmd.LigaSublinhado = std::string("\x1B-\x01", 3);
    // The explicit length keeps the final zero byte, which a plain literal would lose.
    Cmd.DesligaSublinhado = std::string("\x1B-\x00", 3);
    Cmd.LigaItalico = "\x1B" "4";
    Cmd.DesligaItalico = "\x1B" "5";
    Cmd.LigaCondensado = "\x0F";
    Cmd.DesligaCondensado = "\x12";
    Cmd.FonteNormal = "\x0F";
    Cmd.FonteA = "\x12";
    Cmd.FonteB = "\x0F";
    // Barcodes, QR code, logo, cutter, drawer, beep and page mode are listed because the table
    // above has no command for them.
    TagsNaoSuportadas = {"<ean8>",      "<ean13>",    "<std>",        "<inter>",          "<code11>",
                         "<code39>",    "<code93>",   "<code128>",    "<upca>",           "<upce>",
                         "<codabar>",   "<msi>",      "<code128a>",   "<code128b>",       "<code128c>",
                         "<qrcode>",    "<ad>",       "<ae>",         "<ce>",             "<in>",
                         "</in>",       "</corte_parcial>", "</corte_total>", "<logo_imprimir>", "</abre_gaveta>",
                         "<abre_gaveta>", "</beep>",  "<mp>"};
}

}  // namespace vantre
