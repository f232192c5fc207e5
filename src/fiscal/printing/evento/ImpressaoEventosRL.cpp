/*
 * Decides what the event and voiding prints of the linked component consist of, and leaves layout
 * and output to the form classes. Events are first paired with a note or with none; each pair then
 * gets a form of its own. Paper and file output finish one form before the next starts, while
 * stream output keeps its forms together because they end in one PDF. No state is kept between
 * calls: events, notes and the voiding are read from the component during the call, and file names
 * go back through the caller's string.
 */
#include "fiscal/printing/evento/ImpressaoEventosRL.h"

#include <memory>
#include <ostream>
#include <vector>

#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/messages/InutNFe.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/base/DAZaNFeDANFEClass.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/evento/DANFeEventoRL.h"
#include "fiscal/printing/evento/NFeDAInutRL.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"

namespace vantre {

namespace {

// Turns the link, which may be null, into a reference, so the callers below need no check of their
// own. It raises before a form is made or a file written.
TDAZaNFe& Componente(TDAZaNFeDANFEClass& danfe) {
    TDAZaNFe* c = danfe.DAZaNFe();
    if (!c) throw EDAZaNFeException("Componente DAZaNFe não atribuído");
    return *c;
}

// The first loaded note whose access key is the event's; none when no note has it.
TNFe* NotaDoEvento(TDAZaNFe& c, const TInfEventoCollectionItem& ev) {
    // Both sides are cut down to their digits before comparing, so an ID of "NFe" plus the key
    // still equals the bare key.
    const std::string chave = SomenteNumeros(ev.InfEvento.chNFe);
    for (int i = 0; i < c.NotasFiscais().Count(); ++i) {
        TNFe& n = c.NotasFiscais()[i].NFe();
        if (SomenteNumeros(n.infNFe.ID) == chave) return &n;
    }
    return nullptr;
}

// Owns nothing: the pointers lead into the component's collections or to the caller's note, so a
// pair holds only while those stay unchanged. Nota may be null.
struct EventoComNota {
    TInfEventoCollectionItem* Evento;
    TNFe* Nota;
};

// Every event with the note given, or (no note given, notes loaded) with its own note.
std::vector<EventoComNota> Pares(TDAZaNFe& c, TNFe* ANFe) {
    std::vector<EventoComNota> r;
    TInfEventoCollection& eventos = c.EventoNFe().Evento;
    // A note given by the caller goes to every event without comparing keys. With no note given
    // and none loaded, casar is false too, and the pairs simply receive the null ANFe.
    const bool casar = !ANFe && c.NotasFiscais().Count() > 0;
    for (int i = 0; i < eventos.Count(); ++i)
        r.push_back({&eventos[i], casar ? NotaDoEvento(c, eventos[i]) : ANFe});
    return r;
}

void Acrescentar(std::string& lista, const std::string& nome) {
    if (!lista.empty()) lista += "\r\n";
    lista += nome;
}

}  // namespace

std::string TImpressaoEventosRL::NomeArquivoPDF(TDAZaNFeDANFEClass& ADANFe, const std::string& AId,
                                                const std::string& ASufixo, int AOrdem) {
    const std::string pasta = ADANFe.PathPDF();
    const std::string nome = ADANFe.NomeDocumento();
    // No separator is put between folder and name, so PathPDF has to bring its own. With the name
    // "evento.pdf", order 1 gives "evento.pdf" and order 2 "evento_2.pdf"; a name without a dot
    // gets the mark at its end, "evento_2".
    if (nome.empty()) return pasta + SomenteNumeros(AId) + ASufixo;
    if (AOrdem <= 1) return pasta + nome;
    const size_t ponto = nome.rfind('.');
    const std::string marca = "_" + std::to_string(AOrdem);
    return ponto == std::string::npos ? pasta + nome + marca : pasta + nome.substr(0, ponto) + marca + nome.substr(ponto);
}

void TImpressaoEventosRL::ImprimirEVENTO(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo, TNFe* ANFe) {
    for (const EventoComNota& p : Pares(Componente(ADANFe), ANFe))
        TfrlDANFeEventoRLRetrato::Imprimir(ADANFe, AEstilo, *p.Evento, p.Nota);
}

void TImpressaoEventosRL::ImprimirEVENTOPDF(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo, TNFe* ANFe,
                                            std::string& AArquivoPDF) {
    AArquivoPDF.clear();
    int ordem = 0;
    for (const EventoComNota& p : Pares(Componente(ADANFe), ANFe)) {
        // The counter starts at 1 and keeps files of one run apart when NomeDocumento is fixed;
        // names built from the Id ignore it.
        const std::string arquivo = NomeArquivoPDF(ADANFe, p.Evento->InfEvento.id, "-procEventoNFe.pdf", ++ordem);
        TfrlDANFeEventoRLRetrato::SalvarPDF(ADANFe, AEstilo, *p.Evento, arquivo, p.Nota);
        // Added only after the save has returned, so if an event raises, the list names just the
        // files finished before it.
        Acrescentar(AArquivoPDF, arquivo);
    }
}

void TImpressaoEventosRL::ImprimirEVENTOPDF(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo,
                                            std::ostream& AStream, TNFe* ANFe) {
    TDAZaNFe& c = Componente(ADANFe);
    std::vector<EventoComNota> pares;
    TInfEventoCollection& eventos = c.EventoNFe().Evento;
    if (ANFe) {
        const std::string chave = SomenteNumeros(ANFe->infNFe.ID);
        // Unlike Pares, the key must match here; the test on pares in the loop condition stops the
        // search at the first hit.
        for (int i = 0; i < eventos.Count() && pares.empty(); ++i)
            if (SomenteNumeros(eventos[i].InfEvento.chNFe) == chave) pares.push_back({&eventos[i], ANFe});
        // The fallback event belongs to another key, so it goes without the caller's note.
        if (pares.empty() && eventos.Count() > 0) pares.push_back({&eventos[0], nullptr});
    } else {
        pares = Pares(c, nullptr);
    }
    if (pares.empty()) return;

    // The forms must live until SalvarPDF returns, because job holds plain pointers to their
    // reports. The unique_ptr keeps each form at its address while the vector grows.
    std::vector<std::unique_ptr<TfrlDANFeEventoRLRetrato>> forms;
    TDFeRelatorio job;
    for (const EventoComNota& p : pares) {
        forms.push_back(std::make_unique<TfrlDANFeEventoRLRetrato>(ADANFe, AEstilo, *p.Evento));
        forms.back()->PrepararPDF(p.Nota);
        TReport& rep = forms.back()->RelatorioPDF();
        // The first report leads the job and the later ones are chained behind it in event order.
        if (!job.Report)
            job.Report = &rep;
        else
            job.Encadeados.push_back(&rep);
    }
    TDFeFiltroPDF filtro;
    TDFeReportFortes::AjustarFiltroStream(filtro, ADANFe);
    TDFeReportFortes::SalvarPDF(TDFeReportFortes::Preparar(job), AStream);
}

void TImpressaoEventosRL::ImprimirINUTILIZACAO(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo, TNFe* ANFe) {
    TfrmNFeDAInutRLRetrato::Imprimir(ADANFe, AEstilo, Componente(ADANFe).InutNFe(), ANFe);
}

void TImpressaoEventosRL::ImprimirINUTILIZACAOPDF(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo,
                                                  TNFe* ANFe, std::string& AArquivoPDF) {
    AArquivoPDF.clear();
    TinutNFe& inut = Componente(ADANFe).InutNFe();
    const std::string arquivo = NomeArquivoPDF(ADANFe, inut.ID, "-procInutNFe.pdf");
    TfrmNFeDAInutRLRetrato::SalvarPDF(ADANFe, AEstilo, inut, arquivo, ANFe);
    AArquivoPDF = arquivo;
}

void TImpressaoEventosRL::ImprimirINUTILIZACAOPDF(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo,
                                                  std::ostream& AStream, TNFe* ANFe) {
    TfrmNFeDAInutRLRetrato::SalvarPDF(ADANFe, AEstilo, Componente(ADANFe).InutNFe(), AStream, ANFe);
}

}  // namespace vantre
