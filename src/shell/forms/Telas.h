#pragma once
// The screen registry: screens are opened by class name, so screen folders never include one
// another. Each folder registers its screens once at start (RegistraTelas... of the folder); a
// ribbon entry is offered only when its screen is registered.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/Variant.h"

class QDialog;
class QWidget;

namespace vantre {

// Creates a screen with its owner and arguments (the constructor's own, in order). A constructor
// that refuses (a right, a missing shift) raises EAbort after its box.
using FabricaTela = std::function<std::unique_ptr<QDialog>(QWidget* owner, const VariantArray& argumentos)>;

void RegistraTela(const std::string& classe, FabricaTela fabrica);
bool TelaRegistrada(const std::string& classe);
// Removes the registration of `classe` (nothing when it has none): a stand-in a test registered for
// a while.
void RemoveTela(const std::string& classe);
// The class names of every registered screen, in name order.
std::vector<std::string> TelasRegistradas();
// Registers a screen whose constructor takes (owner, id): the first argument, 0 when none is given
// (the record screens: 0 starts a new row).
template <class T>
void RegistraTelaId(const std::string& classe) {
    RegistraTela(classe, [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<T>(owner, a.empty() ? 0 : a[0].AsInteger());
    });
}
// A new screen of the class (its objectName and the property "classe" set); Exception when the
// class is not registered.
std::unique_ptr<QDialog> CriaTela(const std::string& classe, QWidget* owner, const VariantArray& argumentos = {});

// Shows a screen modally through the program's Dialogs; the modal result (1 confirmed, 2 cancelled).
int ExibeModal(QDialog& tela, const std::string& classe);
// Creates the screen, shows it modally and frees it: what a ribbon command does. The modal result.
int AbreTelaModal(const std::string& classe, QWidget* owner, const VariantArray& argumentos = {});

// The first open screen of the class whose object name is `nome`; nullptr when none.
QWidget* ProcuraForm(const std::string& classe, const std::string& nome);
// Brings the open screen of that class and name to the front, or creates a new one (not modal)
// into `referencia`. Any error: "ERROR: " + class name + " - " + message, then a silent abort.
void AbreForm(const std::string& classe, QWidget*& referencia, const std::string& nome);

// Sets the enabled state of every control of the list, in list order.
void HabilitaControles(std::initializer_list<QWidget*> controles, bool habilitado);

}  // namespace vantre
