#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"

#include "base/TextUtils.h"
#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/messages/InutNFe.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/danfe/DANFeRL.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"

namespace vantre {

namespace {

// "_n" before the extension of the file name from the second file of a run on.
std::string ComOrdem(const std::string& nome, int ordem) {
    if (ordem <= 1) return nome;
    const size_t ponto = nome.rfind('.');
    const std::string sufixo = "_" + std::to_string(ordem);
    return ponto == std::string::npos ? nome + sufixo : nome.substr(0, ponto) + sufixo + nome.substr(ponto);
}

void Acrescentar(std::string& lista, const std::string& nome) {
    if (!lista.empty()) lista += "\r\n";
    lista += nome;
}

// Resets the walk position however the walk ends.
struct IndiceIndividual {
    int& indice;
    ~IndiceIndividual() { indice = 0; }
};

}  // namespace

TDANFeFormulariosEvento& TDAZaNFeDANFeRL::FormulariosEvento() {
    static TDANFeFormulariosEvento formularios;
    return formularios;
}

void TDAZaNFeDANFeRL::SetExibeEAN(bool valor) { exibeEAN_ = TipoDANFE == tiRetrato ? false : valor; }

void TDAZaNFeDANFeRL::SetTipoDANFE(TpcnTipoImpressao valor) {
    TipoDANFE = valor;
    if (valor == tiRetrato) exibeEAN_ = false;
}

std::vector<TNFe*> TDAZaNFeDANFeRL::NotasParaImprimir(TNFe* ANFe) const {
    if (ANFe) return {ANFe};
    TDAZaNFe* componente = DAZaNFe();
    if (!componente) throw EDAZaNFeException("Componente DAZaNFe não atribuído");
    std::vector<TNFe*> notas;
    for (int i = 0; i < componente->NotasFiscais().Count(); ++i) notas.push_back(&componente->NotasFiscais()[i].NFe());
    return notas;
}

std::string TDAZaNFeDANFeRL::NomeArquivoPDF(const std::string& AId, const std::string& ASufixo, int AOrdem) {
    const std::string pasta = PathPDF();
    if (!NomeDocumento().empty()) return pasta + ComOrdem(NomeDocumento(), AOrdem);
    return pasta + SomenteNumeros(AId) + ASufixo;
}

void TDAZaNFeDANFeRL::ImprimirDANFE(TNFe* ANFe) {
    const std::vector<TNFe*> notas = NotasParaImprimir(ANFe);
    if (notas.empty()) return;
    TfrlDANFeRL::Imprimir(*this, notas);
}

void TDAZaNFeDANFeRL::ImprimirDANFEPDF(TNFe* ANFe) {
    SetArquivoPDF("");
    if (ANFe) {
        const std::string nome = NomeArquivoPDF(ANFe->infNFe.ID, "-nfe.pdf");
        TfrlDANFeRL::SalvarPDF(*this, *ANFe, nome);
        SetArquivoPDF(nome);
        return;
    }
    const std::vector<TNFe*> notas = NotasParaImprimir(nullptr);
    IndiceIndividual volta{FIndexImpressaoIndividual};
    std::string lista;
    for (size_t i = 0; i < notas.size(); ++i) {
        FIndexImpressaoIndividual = int(i);
        const std::string nome = NomeArquivoPDF(notas[i]->infNFe.ID, "-nfe.pdf", int(i) + 1);
        TfrlDANFeRL::SalvarPDF(*this, *notas[i], nome);
        Acrescentar(lista, nome);
        SetArquivoPDF(lista);
    }
}

void TDAZaNFeDANFeRL::ImprimirDANFEPDF(std::ostream& AStream, TNFe* ANFe) {
    if (!AStream.good()) throw EDAZaNFeException("AStream precisa estar definido");
    const std::vector<TNFe*> notas = NotasParaImprimir(ANFe);
    if (notas.empty()) return;
    TfrlDANFeRL::SalvarPDF(*this, notas, AStream);
}

// ---- Events and voidings ----------------------------------------------------------------------

std::vector<std::pair<TInfEventoCollectionItem*, TNFe*>> TDAZaNFeDANFeRL::EventosParaImprimir(TNFe* ANFe) const {
    TDAZaNFe* componente = DAZaNFe();
    if (!componente) throw EDAZaNFeException("Componente DAZaNFe não atribuído");
    std::vector<std::pair<TInfEventoCollectionItem*, TNFe*>> r;
    auto& eventos = componente->EventoNFe().Evento;
    auto& notas = componente->NotasFiscais();
    for (int i = 0; i < eventos.Count(); ++i) {
        TInfEventoCollectionItem& ev = eventos[i];
        TNFe* nota = ANFe;
        if (!ANFe && notas.Count() > 0) {
            const std::string chave = SomenteNumeros(ev.InfEvento.chNFe);
            for (int n = 0; n < notas.Count() && !nota; ++n)
                if (SomenteNumeros(notas[n].NFe().infNFe.ID) == chave) nota = &notas[n].NFe();
        }
        r.emplace_back(&ev, nota);
    }
    return r;
}

TinutNFe& TDAZaNFeDANFeRL::InutilizacaoCarregada() const {
    TDAZaNFe* componente = DAZaNFe();
    if (!componente) throw EDAZaNFeException("Componente DAZaNFe não atribuído");
    return componente->InutNFe();
}

namespace {

const TDANFeFormulariosEvento& Formularios(bool evento) {
    const auto& f = TDAZaNFeDANFeRL::FormulariosEvento();
    if (evento ? !f.Evento : !f.Inutilizacao)
        throw EDAZaNFeException(evento ? "Impressão de eventos não disponível" : "Impressão de inutilização não disponível");
    return f;
}

}  // namespace

void TDAZaNFeDANFeRL::ImprimirEVENTO(TNFe* ANFe) {
    const auto pares = EventosParaImprimir(ANFe);
    if (pares.empty()) return;
    const auto& fabrica = Formularios(true);
    std::vector<std::unique_ptr<TDANFeFormulario>> forms;
    std::vector<TDANFeFormulario*> job;
    for (auto& [ev, nota] : pares) {
        forms.push_back(fabrica.Evento(*this, *ev, nota));
        job.push_back(forms.back().get());
    }
    ImprimirFormularios(job, *this, SomenteNumeros(pares.front().first->InfEvento.id));
}

void TDAZaNFeDANFeRL::ImprimirEVENTOPDF(TNFe* ANFe) {
    SetArquivoPDF("");
    const auto pares = EventosParaImprimir(ANFe);
    if (pares.empty()) return;
    const auto& fabrica = Formularios(true);
    std::string lista;
    int ordem = 0;
    for (auto& [ev, nota] : pares) {
        const std::string nome = NomeArquivoPDF(ev->InfEvento.id, "-procEventoNFe.pdf", ++ordem);
        auto form = fabrica.Evento(*this, *ev, nota);
        SalvarFormularioPDF(*form, *this, nome);
        Acrescentar(lista, nome);
        SetArquivoPDF(lista);
    }
}

void TDAZaNFeDANFeRL::ImprimirEVENTOPDF(std::ostream& AStream, TNFe* ANFe) {
    if (!AStream.good()) throw EDAZaNFeException("AStream precisa estar definido");
    auto pares = EventosParaImprimir(ANFe);
    if (pares.empty()) return;
    if (ANFe) {
        // Only the note's own event, else the first one without a note.
        const std::string chave = SomenteNumeros(ANFe->infNFe.ID);
        std::pair<TInfEventoCollectionItem*, TNFe*> escolhido{pares.front().first, nullptr};
        for (auto& p : pares)
            if (SomenteNumeros(p.first->InfEvento.chNFe) == chave) {
                escolhido = {p.first, ANFe};
                break;
            }
        pares = {escolhido};
    }
    const auto& fabrica = Formularios(true);
    std::vector<std::unique_ptr<TDANFeFormulario>> forms;
    std::vector<TDANFeFormulario*> job;
    for (auto& [ev, nota] : pares) {
        forms.push_back(fabrica.Evento(*this, *ev, nota));
        job.push_back(forms.back().get());
    }
    SalvarFormulariosPDF(job, *this, AStream);
}

void TDAZaNFeDANFeRL::ImprimirINUTILIZACAO(TNFe* ANFe) {
    TinutNFe& inut = InutilizacaoCarregada();
    auto form = Formularios(false).Inutilizacao(*this, inut, ANFe);
    ImprimirFormularios({form.get()}, *this, SomenteNumeros(inut.ID));
}

void TDAZaNFeDANFeRL::ImprimirINUTILIZACAOPDF(TNFe* ANFe) {
    SetArquivoPDF("");
    TinutNFe& inut = InutilizacaoCarregada();
    const std::string nome = NomeArquivoPDF(inut.ID, "-procInutNFe.pdf");
    auto form = Formularios(false).Inutilizacao(*this, inut, ANFe);
    SetArquivoPDF(nome);
    SalvarFormularioPDF(*form, *this, nome);
}

void TDAZaNFeDANFeRL::ImprimirINUTILIZACAOPDF(std::ostream& AStream, TNFe* ANFe) {
    if (!AStream.good()) throw EDAZaNFeException("AStream precisa estar definido");
    TinutNFe& inut = InutilizacaoCarregada();
    auto form = Formularios(false).Inutilizacao(*this, inut, ANFe);
    SalvarFormulariosPDF({form.get()}, *this, AStream);
}

}  // namespace vantre
