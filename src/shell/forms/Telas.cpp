/*
 * Keeps a map from class names to factories and opens screens through it, modally or not. CriaTela
 * is the common path: it runs the factory and tags the dialog with its class, the tag by which
 * ProcuraForm later finds an open screen. AbreTelaModal owns its dialog until it returns, while
 * AbreForm hands its dialog over to Qt.
 */
#include "shell/forms/Telas.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <map>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "ui/QtDialogs.h"

namespace vantre {

namespace {
// The map is created on first use, so a registration made during program start cannot come before
// it.
std::map<std::string, FabricaTela>& Registro() {
    static std::map<std::string, FabricaTela> registro;
    return registro;
}
}  // namespace

// Registering a class again replaces its factory without an error.
void RegistraTela(const std::string& classe, FabricaTela fabrica) { Registro()[classe] = std::move(fabrica); }

bool TelaRegistrada(const std::string& classe) { return Registro().count(classe) > 0; }

void RemoveTela(const std::string& classe) { Registro().erase(classe); }

std::vector<std::string> TelasRegistradas() {
    std::vector<std::string> classes;
    for (const auto& [classe, fabrica] : Registro()) classes.push_back(classe);
    return classes;
}

std::unique_ptr<QDialog> CriaTela(const std::string& classe, QWidget* owner, const VariantArray& argumentos) {
    auto it = Registro().find(classe);
    if (it == Registro().end()) throw Exception("Tela não disponível: " + classe);
    std::unique_ptr<QDialog> tela = it->second(owner, argumentos);
    // A factory may return null; the null is passed on, and AbreTelaModal turns it into the result
    // 0.
    if (tela) {
        tela->setProperty("classe", QString::fromStdString(classe));
        // A name set by the screen's own constructor is kept; otherwise the class name is used.
        if (tela->objectName().isEmpty()) tela->setObjectName(QString::fromStdString(classe));
    }
    return tela;
}

int ExibeModal(QDialog& tela, const std::string& classe) {
    DialogScreen screen(tela, classe);
    return GetDialogs().ExecuteModal(screen);
}

int AbreTelaModal(const std::string& classe, QWidget* owner, const VariantArray& argumentos) {
    std::unique_ptr<QDialog> tela = CriaTela(classe, owner, argumentos);
    return tela ? ExibeModal(*tela, classe) : 0;
}

QWidget* ProcuraForm(const std::string& classe, const std::string& nome) {
    const QString c = QString::fromStdString(classe), n = QString::fromStdString(nome);
    for (QWidget* w : QApplication::allWidgets())
        if (w->isWindow() && w->property("classe").toString() == c && w->objectName() == n) return w;
    return nullptr;
}

void AbreForm(const std::string& classe, QWidget*& referencia, const std::string& nome) {
    try {
        if (QWidget* aberta = ProcuraForm(classe, nome)) {
            referencia = aberta;
            aberta->show();
            aberta->raise();
            aberta->activateWindow();
            return;
        }
        std::unique_ptr<QDialog> tela = CriaTela(classe, nullptr);
        if (!nome.empty()) tela->setObjectName(QString::fromStdString(nome));
        tela->setAttribute(Qt::WA_DeleteOnClose);
        // With WA_DeleteOnClose Qt deletes the dialog when it closes, so the unique_ptr must give
        // it up here. Until this line, an exception still frees it.
        referencia = tela.release();
        referencia->show();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        MessageBox("ERROR: " + e.ClassName() + " - " + e.Message(), "Atenção", DialogIcon::Warning);
        Abort();
    } catch (const std::exception& e) {
        MessageBox(std::string("ERROR: Exception - ") + e.what(), "Atenção", DialogIcon::Warning);
        Abort();
    }
}

// Null entries are skipped, so a list may include controls a screen did not create.
void HabilitaControles(std::initializer_list<QWidget*> controles, bool habilitado) {
    for (QWidget* c : controles)
        if (c) c->setEnabled(habilitado);
}

}  // namespace vantre
