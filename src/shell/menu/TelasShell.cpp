/*
 * Ties screen class names to factories, so a dialog can be opened by its name with an array of
 * variant arguments. A factory builds its dialog with the given owner as parent widget and hands
 * it back in a unique_ptr. The factories that read arguments check the array's size first, so a
 * short or empty array leads to default values. The gerador and configuração screens are added by
 * their own functions, and a reload hook links configuration changes to the main window.
 */
#include <QDialog>

#include "shell/access/uConsUsuarios.h"
#include "shell/access/uDetalheUsuario.h"
#include "shell/configuracao/ServicosConfiguracao.h"
#include "shell/forms/Telas.h"
#include "shell/gerador/uGerador.h"
#include "shell/menu/uMenu.h"
#include "shell/printing/uImpressaoCupom.h"
#include "shell/printing/uVisualizaRelatorioTexto.h"
#include "shell/tools/uConsCidade.h"
#include "shell/tools/uDetalheTara.h"
#include "shell/tools/uEnvioEmail.h"

namespace vantre {

void RegistraTelasShell() {
    RegistraTela("TfrmConsCidade", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmConsCidade>(owner);
    });
    // Called without arguments the dialog receives 0; called with {7} it receives 7. The size
    // check must come first, because a[0] on an empty array is undefined.
    RegistraTela("TfrmDetalheCidade", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmDetalheCidade>(owner, a.empty() ? 0 : a[0].AsInteger());
    });
    RegistraTela("TfrmConsUsuarios", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmConsUsuarios>(owner);
    });
    RegistraTela("TfrmDetalheUsuario", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmDetalheUsuario>(owner, a.empty() ? 0 : a[0].AsInteger());
    });
    // Arguments: recipient, subject, text, one attachment path, attachments editable, then any
    // further attachment paths.
    RegistraTela("TfrmEnvioEmail", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        // Gives an empty string for a position beyond the end of the array, so callers may leave
        // out trailing arguments.
        auto texto = [&](size_t i) { return a.size() > i ? a[i].AsString() : std::string(); };
        const bool editavel = a.size() > 4 && a[4].AsBoolean();
        // Up to five arguments go to the constructor with a single attachment path, which may be
        // empty; from six on, the list constructor is used.
        if (a.size() <= 5) return std::make_unique<TfrmEnvioEmail>(owner, texto(0), texto(1), texto(2), texto(3), editavel);
        std::vector<std::string> anexos;
        // Empty paths are dropped and the order is kept: "a.pdf" at 3, "" at 5 and "b.pdf" at 6
        // give the list a.pdf, b.pdf.
        if (!texto(3).empty()) anexos.push_back(texto(3));
        for (size_t i = 5; i < a.size(); ++i)
            if (!texto(i).empty()) anexos.push_back(texto(i));
        return std::make_unique<TfrmEnvioEmail>(owner, texto(0), texto(1), texto(2), anexos, editavel);
    });
    RegistraTela("TfrmVisualizaRelatorioTexto", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmVisualizaRelatorioTexto>(owner, a.size() > 0 ? a[0].AsString() : std::string(),
                                                             a.size() > 1 ? a[1].AsString() : std::string());
    });
    RegistraTela("TfrmConsTara", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmConsTara>(owner);
    });
    RegistraTela("TfrmDetalheTara", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmDetalheTara>(owner, a.empty() ? 0 : a[0].AsInteger());
    });
    RegistraTela("TFImpressaoCupom", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        auto tela = std::make_unique<TFImpressaoCupom>(owner);
        // Set after construction, so the constructor of the dialog cannot depend on it.
        if (!a.empty()) tela->quemChamou = a[0].AsString();
        return tela;
    });
    RegistraTelasGerador();
    RegistraTelasConfiguracao();
    // The window is looked up at each call instead of being captured, so the hook can be set
    // before a main window exists and does nothing while there is none.
    DefineRecargaConfiguracoes([] {
        if (frmMenu()) frmMenu()->LoadConfiguracoes();
    });
}

}  // namespace vantre
