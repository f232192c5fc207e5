// The driver base's wait form: a long step run inside a small modal window that says what is
// happening, and the printing of a report or a linked voucher in copies with a pause between
// them that Enter cuts short.
#include <algorithm>
#include <atomic>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "ecf/DAZaECFClass.h"
#include "ecf/DAZaECFFormMsg.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFTempo.h"

namespace vantre {

namespace {

// Holds a plain pointer and never deletes the host, so a registered host must outlive its
// registration. The atomic covers the pointer swap, not calls made on the host.
std::atomic<TDAZaECFHostFormMsg*> g_host{nullptr};

}  // namespace

TDAZaECFHostFormMsg* HostFormMsgECF() { return g_host.load(); }
// Returns the host that was set before, so a caller can put it back later. Passing null makes
// later steps run without a window.
TDAZaECFHostFormMsg* DefineHostFormMsgECF(TDAZaECFHostFormMsg* host) { return g_host.exchange(host); }

// Runs AProcedure to its end before returning. The catch blocks store the error text rather than
// let it cross the host's modal loop, and it is thrown again as EDAZaECFErro afterwards.
bool TDAZaECFClass::FormMsgDoProcedure(const TDAZaFormMsgProcedure& AProcedure, uint16_t TeclaParaFechar) {
    // The flag is tested rather than fsFormMsg, which stays null when no host is set. This throw
    // must come before aoFim exists, or a nested call would tear down the outer call's window.
    if (fsFormMsgExiste) throw EDAZaECFErro("Erro. Chamada recurssiva de FormMsgDoProcedure");
    fsFormMsgExiste = true;
    struct AoFim {
        TDAZaECFClass& d;
        ~AoFim() {
            d.fsFormMsg.reset();
            d.fsFormMsgExiste = false;
        }
    } aoFim{*this};

    if (TDAZaECFHostFormMsg* host = HostFormMsgECF()) {
        TDAZaECFAparenciaFormMsg aparencia;
        if (TDAZaECFComponente* c = ComponenteECFDoDriver(this)) aparencia = c->AparenciaFormMsg();
        fsFormMsg = host->CriaJanela(
            aparencia, [this](int tecla) { FormMsgTecla(tecla); }, [this] { return FormMsgPodeFechar(); });
    }
    fsFormMsgProcedureAExecutar = AProcedure;
    fsFormMsgTeclaParaFechar = TeclaParaFechar;
    fsFormMsgEstado = fmsProcessando;
    fsFormMsgException.clear();
    bool falhou = false;

    auto execucao = [&] {
        try {
            fsFormMsgProcedureAExecutar();
        } catch (const Exception& e) {
            falhou = true;
            fsFormMsgException = e.Message();
        } catch (const std::exception& e) {
            falhou = true;
            fsFormMsgException = e.what();
        }
        try {
            if (OnMsgAguarde) OnMsgAguarde("");
        } catch (...) {
        }
        // A failed step also ends as fmsConcluido unless a key aborted it; failure is carried by
        // falhou alone.
        fsFormMsgEstado = fsFormMsgEstado == fmsProcessando ? fmsConcluido : fmsAbortado;
        if (fsFormMsg) {
            fsFormMsg->Fecha();
            fsFormMsg->TrazProgramaParaFrente();
        }
    };
    if (!fsFormMsg) {
        execucao();
    } else if (fsBloqueiaMouseTeclado) {
        // The modal route hands execucao to the window, while the other branch shows the window
        // and runs the step directly.
        fsFormMsg->ExecutaModal(execucao);
    } else {
        fsFormMsg->Mostra();
        execucao();
    }
    fsFormMsgProcedureAExecutar = nullptr;
    // An error of the step reaches the caller once the form is gone, even one without a text.
    if (falhou) {
        fsFormMsg.reset();
        throw EDAZaECFErro(fsFormMsgException);
    }
    return true;
}

// Only marks the state and does not interrupt the running step; code such as the loop in
// PausaEntreVias has to look at it.
void TDAZaECFClass::FormMsgTecla(int tecla) {
    if (fsFormMsgTeclaParaFechar == 0) return;
    // Letters are compared in upper case, so 'a' (97) becomes 65 and the closing key must be given
    // as an upper case code. Enter (13) is unchanged.
    if (tecla >= 'a' && tecla <= 'z') tecla -= 'a' - 'A';
    if (tecla == fsFormMsgTeclaParaFechar && fsFormMsgEstado != fmsAbortado) fsFormMsgEstado = fmsAbortado;
}

// OnMsgAguarde gets the text with its line breaks, even when there is no window; the window gets
// it as a single line.
void TDAZaECFClass::FormMsgPinta(const std::string& Texto) {
    if (OnMsgAguarde) OnMsgAguarde(Texto);
    if (!fsFormMsg || !fsFormMsg->Visivel() || !fsExibeMensagem) return;
    std::string linha = Texto;
    for (char& c : linha)
        if (c == '\n') c = ' ';
    fsFormMsg->Pinta(linha);
    if (ProcessaMensagens()) ProcessMessages();
}

// Waits up to fsPausaRelatorio seconds. Enter is accepted only here, because ImprimeVias opens the
// form with closing key 0.
void TDAZaECFClass::PausaEntreVias(int Via) {
    const TDateTime limite = SomaSegundos(Agora(), fsPausaRelatorio);
    fsFormMsgTeclaParaFechar = 13;
    struct AoFim {
        TDAZaECFClass& d;
        ~AoFim() {
            d.fsFormMsgTeclaParaFechar = 0;
            // Enter leaves the state at fmsAbortado. Without this reset the next pause would end
            // at once and the whole print would count as aborted.
            d.fsFormMsgEstado = fmsProcessando;
        }
    } aoFim{*this};
    int pintado = -1;
    while (Agora() < limite && fsFormMsgEstado == fmsProcessando) {
        const int restam = SegundosAte(limite, Agora());
        // The loop turns about every 10 ms, but the text is painted only when the number of
        // seconds changes. Starting pintado at -1 lets the first count through.
        if (restam != pintado) {
            FormMsgPinta(FormataMensagem(fsMsgPausaRelatorio, {Via, restam}));
            pintado = restam;
        }
        if (ProcessaMensagens()) ProcessMessages();
        Dorme(10);
    }
}

void TDAZaECFClass::ImprimeVias(const std::vector<std::string>& Relatorio, int Vias,
                                const std::function<void()>& imprime) {
    bool retentar = fsRetentar;
    fsRetentar = false;
    // Points at the caller's vector, so aoFim must clear it before that reference can expire.
    fsRelatorio = &Relatorio;
    // A negative count is stored as 0; ImprimeCopias then prints no copy but still closes the
    // report.
    fsVias = uint16_t(std::max(Vias, 0));
    struct AoFim {
        TDAZaECFClass& d;
        bool retentar;
        ~AoFim() {
            d.fsFormMsgControla = true;
            d.fsRetentar = retentar;
            d.fsRelatorio = nullptr;
        }
    } aoFim{*this, retentar};
    if (fsExibeMensagem) {
        fsFormMsgControla = false;
        FormMsgDoProcedure(imprime, 0);
    } else {
        imprime();
    }
}

void TDAZaECFClass::RelatorioGerencial(const std::vector<std::string>& Relatorio, int Vias, int Indice) {
    TDAZaECFComponente& c = Componente();
    // An error while printing skips the closing call in ImprimeCopias, so an earlier report may
    // still be open. Failure to close it does not stop the new one.
    try {
        c.FechaRelatorio();
    } catch (...) {
    }
    {
        // The waiting text is replaced only while the report opens, and is restored on both
        // success and error.
        const std::string msgAguarde = fsMsgAguarde;
        fsMsgAguarde = "Abrindo Relatório Gerencial, aguarde %d seg";
        try {
            c.AbreRelatorioGerencial(Indice);
        } catch (...) {
            fsMsgAguarde = msgAguarde;
            throw;
        }
        fsMsgAguarde = msgAguarde;
    }
    fsIndiceRG = Indice;
    ImprimeVias(Relatorio, Vias, [&] { ImprimeViasRelatorioGerencial(Relatorio, Vias, Indice); });
}

void TDAZaECFClass::CupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                   const std::string& CodComprovanteNaoFiscal, double Valor,
                                   const std::vector<std::string>& Relatorio, int Vias) {
    Componente().AbreCupomVinculado(COO, CodFormaPagto, CodComprovanteNaoFiscal, Valor);
    ImprimeVias(Relatorio, Vias, [&] { ImprimeViasCupomVinculado(Relatorio, Vias); });
}

void TDAZaECFClass::ImprimeCopias(const std::vector<std::string>& Relatorio, int Vias, const std::string& tipo,
                                  const std::function<void(const std::string&)>& imprimeTexto) {
    TDAZaECFComponente& c = Componente();
    const std::string texto = TextoDasLinhas(Relatorio);
    for (int i = 1; i <= Vias; ++i) {
        FormMsgPinta(FormataMensagem(fsMsgRelatorio, {tipo, i}));
        imprimeTexto(texto);
        // Feed, cut and pause come between copies only: with Vias = 3 they follow copies 1 and 2,
        // and copy 3 goes straight to closing.
        if (i < Vias) {
            c.PulaLinhas(0);
            c.CortaPapel(false);
            PausaEntreVias(i);
        }
    }
    FormMsgPinta("Fechando " + tipo);
    c.FechaRelatorio();
}

void TDAZaECFClass::ImprimeViasRelatorioGerencial(const std::vector<std::string>& Relatorio, int Vias, int) {
    ImprimeCopias(Relatorio, Vias, "Relatório Gerencial",
                  [this](const std::string& texto) { Componente().LinhaRelatorioGerencial(texto, 0); });
}

void TDAZaECFClass::ImprimeViasCupomVinculado(const std::vector<std::string>& Relatorio, int Vias) {
    ImprimeCopias(Relatorio, Vias, "Cupom Vinculado",
                  [this](const std::string& texto) { Componente().LinhaCupomVinculado(texto); });
}

}  // namespace vantre
