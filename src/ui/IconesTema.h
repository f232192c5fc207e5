#pragma once
// The icons of the screens from the system's icon theme, by their freedesktop names
// ("document-print", "system-users" ...): Debian's Adwaita when the platform names no theme of its
// own. Needs a QApplication.

#include <QIcon>

namespace vantre {

// Makes Adwaita the icon theme when the platform gives none (no desktop session, offscreen),
// looking in the system's icon folders too; a theme the desktop chose stays. Runs once.
void DefineTemaIcones();

// The theme's icon of that name; `padrao` when the theme has none.
QIcon IconeTema(const char* nome, const QIcon& padrao);

}  // namespace vantre
