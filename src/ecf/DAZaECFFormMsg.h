#pragma once
// The window behind the fiscal printers' wait form. The driver base keeps the form's state, its
// keys and its steps (DAZaECFClass.h); the program installs the windows (ecf/screens). With no
// window host installed there is no main window, so the waits run without one and the long
// steps run directly.

#include <functional>
#include <memory>
#include <string>

#include "ecf/DAZaECFComponente.h"

namespace vantre {

// One wait form: borderless, on top of the program, sized to its text.
class TDAZaECFJanelaMsg {
public:
    virtual ~TDAZaECFJanelaMsg() = default;
    // Shows the window modally and, from inside its event loop, runs `execucao` once; returns
    // when the window has closed.
    virtual void ExecutaModal(const std::function<void()>& execucao) = 0;
    virtual void Mostra() = 0;  // without blocking the rest of the program
    virtual void Fecha() = 0;   // closes it when its close test allows
    virtual bool Visivel() const = 0;
    // Brings the window to the front, fits it to the text (one line) and paints it.
    virtual void Pinta(const std::string& texto) = 0;
    virtual void Encolhe() = 0;  // to no size, so a question can be seen
    virtual void TrazProgramaParaFrente() = 0;
};

// The program's windows for the wait forms.
class TDAZaECFHostFormMsg {
public:
    virtual ~TDAZaECFHostFormMsg() = default;
    virtual bool ExibeJanelaPrincipal() = 0;  // the program shows its main window
    // A new wait form: every key pressed goes to `aoTeclar` (Enter as 13, letters upper-cased),
    // and it closes only while `podeFechar` answers true.
    virtual std::unique_ptr<TDAZaECFJanelaMsg> CriaJanela(const TDAZaECFAparenciaFormMsg& aparencia,
                                                          std::function<void(int tecla)> aoTeclar,
                                                          std::function<bool()> podeFechar) = 0;
};

TDAZaECFHostFormMsg* HostFormMsgECF();
// Installs the program's windows; null takes them away. Returns the previous host.
TDAZaECFHostFormMsg* DefineHostFormMsgECF(TDAZaECFHostFormMsg* host);

}  // namespace vantre
