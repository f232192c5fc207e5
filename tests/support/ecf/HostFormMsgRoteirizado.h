/*
 * Stands in for the wait form's host so that a wait can run in a test without a screen. The
 * windows it creates write into the host's own lists in the order the calls come, so one list
 * tells the whole course of a wait. Two callbacks lead back to the code that asked for the window:
 * one receives its keys, the other is asked before it closes. A window keeps a reference to the
 * host, which must outlive it.
 */
#pragma once
// The wait form's windows for tests: a main window that is there (or not), windows that note
// what is done with them ("Cria", "ExecutaModal", "Mostra", "Pinta:<text>", "Encolhe", "Fecha"),
// and a hook called at each painting that may press keys on the window. Installed for the life of
// the object.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ecf/DAZaECFFormMsg.h"

namespace vantre::test {

class HostFormMsgRoteirizado : public TDAZaECFHostFormMsg {
public:
    class Janela : public TDAZaECFJanelaMsg {
    public:
        Janela(HostFormMsgRoteirizado& host, std::function<void(int)> aoTeclar, std::function<bool()> podeFechar)
            : host_(host), aoTeclar_(std::move(aoTeclar)), podeFechar_(std::move(podeFechar)) {}
        // Runs `execucao` to its end before returning. The window counts as visible beforehand, so
        // a Fecha made from inside can clear the flag; if the only one is refused, the list ends
        // with the extra line below.
        void ExecutaModal(const std::function<void()>& execucao) override {
            host_.Eventos.push_back("ExecutaModal");
            visivel_ = true;
            execucao();
            if (visivel_) host_.Eventos.push_back("aberta depois da execução");
        }
        void Mostra() override {
            host_.Eventos.push_back("Mostra");
            visivel_ = true;
        }
        void Fecha() override {
            if (!podeFechar_()) {
                host_.Eventos.push_back("Fecha recusado");
                return;
            }
            host_.Eventos.push_back("Fecha");
            visivel_ = false;
        }
        bool Visivel() const override { return visivel_; }
        void Pinta(const std::string& texto) override {
            host_.Eventos.push_back("Pinta:" + texto);
            host_.Pintados.push_back(texto);
            // The text is already in both lists when the hook runs, and a Tecla made there reaches
            // `aoTeclar_` before Pinta returns.
            if (host_.AoPintar) host_.AoPintar(texto, *this);
        }
        void Encolhe() override { host_.Eventos.push_back("Encolhe"); }
        void TrazProgramaParaFrente() override {}
        void Tecla(int tecla) { aoTeclar_(tecla); }

    private:
        HostFormMsgRoteirizado& host_;
        std::function<void(int)> aoTeclar_;
        std::function<bool()> podeFechar_;
        bool visivel_ = false;
    };

    // `anterior_` is declared last, so the lists and the hook exist before `this` is handed out.
    // Objects that overlap must end in reverse order, or an ended host would be put back.
    HostFormMsgRoteirizado() : anterior_(DefineHostFormMsgECF(this)) {}
    ~HostFormMsgRoteirizado() override { DefineHostFormMsgECF(anterior_); }
    HostFormMsgRoteirizado(const HostFormMsgRoteirizado&) = delete;
    HostFormMsgRoteirizado& operator=(const HostFormMsgRoteirizado&) = delete;

    bool ComJanelaPrincipal = true;
    std::vector<std::string> Eventos;
    std::vector<std::string> Pintados;
    std::function<void(const std::string& texto, Janela& janela)> AoPintar;

    bool ExibeJanelaPrincipal() override { return ComJanelaPrincipal; }
    std::unique_ptr<TDAZaECFJanelaMsg> CriaJanela(const TDAZaECFAparenciaFormMsg&, std::function<void(int)> aoTeclar,
                                                  std::function<bool()> podeFechar) override {
        Eventos.push_back("Cria");
        return std::make_unique<Janela>(*this, std::move(aoTeclar), std::move(podeFechar));
    }

private:
    TDAZaECFHostFormMsg* anterior_;
};

}  // namespace vantre::test
