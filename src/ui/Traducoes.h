#pragma once
// Qt's own texts in Portuguese: the file, print and message dialogs of the toolkit ("Examinar",
// "Nome do arquivo", "Cancelar" ...) through Qt's pt_BR translations, and pt-BR as the default
// locale of the widgets (month and day names, decimal comma). Needs a QApplication.

namespace vantre {

// Loads Qt's pt_BR catalogue (the "qt_pt_BR" of Qt's translations folder, Debian's
// qt6-translations-l10n) into the application; false when it is not installed (the texts then
// stay Qt's own). Installs it once, however often it is called.
bool InstalaTraducoesQt();

}  // namespace vantre
