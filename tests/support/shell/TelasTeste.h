#pragma once
// The fixture of the shell's screen tests: the test database as the shared connection, a
// temporary program folder with its installation file, scripted Dialogs, a clean login record,
// and the shell's tables emptied.

#include <QDialog>
#include <gtest/gtest.h>

#include <string>

#include "BancoTeste.h"
#include "base/Dialogs.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "ui/QtDialogs.h"

namespace vantre::test {

// The screen behind a scripted modal call.
template <class T>
T& TelaDe(ModalScreen& s) {
    return dynamic_cast<T&>(dynamic_cast<DialogScreen&>(s).Dialog());
}

class TelasTeste : public BancoTeste {
protected:
    void SetUp() override;
    void TearDown() override;

    // A user with the password's hash and the rights given ("b_adm = true, b_acesso_caixa = true").
    void CriaUsuario(int id, const std::string& nome, const std::string& login, const std::string& senha,
                     const std::string& direitos = {}, int situacao = 4);
    void CriaEmpresa(int id, const std::string& nome);
    // The next supervisor confirmation is answered with `login` and `senha`.
    void Supervisor(const char* login, const char* senha);

    TempFolder pasta;
    ScriptedDialogs dialogs;
};

}  // namespace vantre::test
