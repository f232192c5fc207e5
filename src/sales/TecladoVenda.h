#pragma once
// The on-screen keyboards of the touch sale screens (the touch counter sale and its item dialogs),
// on the toolkit's touch keyboard: each key types into the focused field as its key would.

#include "ui/TouchKeyboard.h"

namespace vantre {

// The letter keyboard: with `digitos` the row "0" ... "9", "⬅ BACKSPACE" first; the rows "Q" ...
// "P"; "A" ... "L", "Ç"; "Z" ... "M", "," (the keypad's decimal comma), ".", ";"; then "LIMPAR"
// (reported, not typed), the space bar and, with `enter`, "ENTER". Without the digit row the last
// row ends in "⬅ BACKSPACE".
TTouchKeyRows TecladoLetrasVenda(bool digitos, bool enter);

// The weight's keypad: "7" "8" "9" "Delete" (backspace); "4" "5" "6"; "1" "2" "3"; "0" "." (the
// keypad's decimal key, which types the decimal comma).
TTouchKeyRows TecladoPesoVenda();

// "LIMPAR" on a plain or multi-line text field that has the focus: its text is cleared. False when
// the focused control is no text field.
bool LimpaCampoComFoco();

}  // namespace vantre
