#pragma once
// The installation settings: CONF/INSTALACAO.INI under the program folder (mode 0600), created
// once at the first workstation of a business and copied to every other one with SERVER.XML:
// the scrambler key of the server file's password, the default database password (the password
// of the program's own database role, never a superuser's), the business key that protects
// stored secrets (ProtectedValue.h), and the login of the database role with SELECT only on
// which the user-designed reports read their data, with its password.

#include <string>

#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(EInstalacao, Exception);

struct InstallationSettings {
    std::string ChaveEmbaralhamento;  // 94 characters: capital letters, digits and blanks
    std::string SenhaPadraoBanco;     // the default database password
    std::string ChaveNegocio;         // 32 bytes (Base64 in the file)
    // The reports' database role (a plain lower-case name) and its password; both empty in a file
    // written before they existed (AcrescentaUsuarioRelatorios adds them).
    std::string UsuarioRelatorios;
    std::string SenhaRelatorios;
};

class Installation {
public:
    static std::string FilePath();  // <program folder>/CONF/INSTALACAO.INI
    // True also when something stands at the path that cannot be looked at (Load says what).
    static bool Exists();
    // The settings, read again only when the file changes. EInstalacao when the file is missing
    // (it is never created here: a second business key would orphan every protected value), cannot
    // be read (a folder in its place, no permission, larger than 64 KB) or is damaged; its
    // message names the file and what is wrong.
    static InstallationSettings Load();
    // Writes a new file with random values; EInstalacao when one exists already.
    static InstallationSettings Create();
    // Writes a new file with the values given (checked); EInstalacao when one exists already.
    static void Create(const InstallationSettings& values);
    static InstallationSettings RandomSettings();
    // Adds the reports' role ("vantre_relatorios") with a random password to a file that has none,
    // keeping every other value as it is; true when the file was changed.
    static bool AcrescentaUsuarioRelatorios();
    // Makes a file that others may read private again (0600); true when its mode was changed.
    // EInstalacao when the mode cannot be changed.
    static bool CorrigePermissoes();

    static std::string ChaveEmbaralhamento() { return Load().ChaveEmbaralhamento; }
    static std::string SenhaPadraoBanco() { return Load().SenhaPadraoBanco; }
    static std::string ChaveNegocio() { return Load().ChaveNegocio; }
    static std::string UsuarioRelatorios() { return Load().UsuarioRelatorios; }
    static std::string SenhaRelatorios() { return Load().SenhaRelatorios; }
};

}  // namespace vantre
