/*
 * Passes the component's print requests on to the report classes: DANFEs to TfrlDANFeRL, events
 * and voidings to TImpressaoEventosRL with a style taken from the font settings. A DANFE request
 * covers the note given or, without one, the notes loaded in the component. The versions that
 * write PDF files leave the resulting names in ArquivoPDF for the caller, while the stream
 * versions check the stream first and leave that property alone.
 */
#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"

#include "base/TextUtils.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/danfe/DANFeRL.h"
#include "fiscal/printing/evento/ImpressaoEventosRL.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"

namespace vantre {

namespace {

// The separator goes before every name but the first, so the list has no trailing break: "a.pdf"
// and "b.pdf" give "a.pdf", CR LF, "b.pdf".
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

// Depends on the type in force at the time of the call: in portrait a true is dropped, so the type
// has to be set before this.
void TDAZaNFeDANFeRL::SetExibeEAN(bool valor) { exibeEAN_ = TipoDANFE == tiRetrato ? false : valor; }

void TDAZaNFeDANFeRL::SetTipoDANFE(TpcnTipoImpressao valor) {
    TipoDANFE = valor;
    // Leaving portrait later does not bring the earlier value back; it has to be set again.
    if (valor == tiRetrato) exibeEAN_ = false;
}

// A given note is returned alone and needs no component. Otherwise the pointers lead into the
// component's own list, which must not change while they are in use. The result may be empty, and
// without a component an exception is raised.
std::vector<TNFe*> TDAZaNFeDANFeRL::NotasParaImprimir(TNFe* ANFe) const {
    if (ANFe) return {ANFe};
    TDAZaNFe* componente = DAZaNFe();
    if (!componente) throw EDAZaNFeException("Componente DAZaNFe não atribuído");
    std::vector<TNFe*> notas;
    for (int i = 0; i < componente->NotasFiscais().Count(); ++i) notas.push_back(&componente->NotasFiscais()[i].NFe());
    return notas;
}

std::string TDAZaNFeDANFeRL::NomeArquivoPDF(const std::string& AId, const std::string& ASufixo, int AOrdem) {
    return TImpressaoEventosRL::NomeArquivoPDF(*this, AId, ASufixo, AOrdem);
}

void TDAZaNFeDANFeRL::ImprimirDANFE(TNFe* ANFe) {
    const std::vector<TNFe*> notas = NotasParaImprimir(ANFe);
    if (notas.empty()) return;
    // All the notes go to the report in one call, unlike the PDF files below, which are made one
    // per note.
    TfrlDANFeRL::Imprimir(*this, notas);
}

void TDAZaNFeDANFeRL::ImprimirDANFEPDF(TNFe* ANFe) {
    // Cleared first, so that a failure doesn't leave the name from an earlier print.
    SetArquivoPDF("");
    if (ANFe) {
        const std::string nome = NomeArquivoPDF(ANFe->infNFe.ID, "-nfe.pdf");
        TfrlDANFeRL::SalvarPDF(*this, *ANFe, nome);
        SetArquivoPDF(nome);
        return;
    }
    const std::vector<TNFe*> notas = NotasParaImprimir(nullptr);
    // Saving may throw, and the guard then still puts the index back to 0.
    IndiceIndividual volta{FIndexImpressaoIndividual};
    std::string lista;
    for (size_t i = 0; i < notas.size(); ++i) {
        // The index counts from 0 while the order given to the file name counts from 1: the first
        // note has index 0 and order 1.
        FIndexImpressaoIndividual = int(i);
        const std::string nome = NomeArquivoPDF(notas[i]->infNFe.ID, "-nfe.pdf", int(i) + 1);
        TfrlDANFeRL::SalvarPDF(*this, *notas[i], nome);
        Acrescentar(lista, nome);
        // Updated after each saved file, so if the third note fails the first two names are still
        // there.
        SetArquivoPDF(lista);
    }
}

// Here the notes share one document in the stream. With no notes nothing is written.
void TDAZaNFeDANFeRL::ImprimirDANFEPDF(std::ostream& AStream, TNFe* ANFe) {
    if (!AStream.good()) throw EDAZaNFeException("AStream precisa estar definido");
    const std::vector<TNFe*> notas = NotasParaImprimir(ANFe);
    if (notas.empty()) return;
    TfrlDANFeRL::SalvarPDF(*this, notas, AStream);
}

// ---- Events and voidings ----------------------------------------------------------------------

TEstiloDANFeRL TDAZaNFeDANFeRL::EstiloEventos() const {
    TEstiloDANFeRL e;
    // Any font other than Courier New and Arial is printed as Times New Roman.
    e.Nome = fonte_.Nome == nfCourierNew ? TEstiloDANFeRL::CourierNew
             : fonte_.Nome == nfArial    ? TEstiloDANFeRL::Arial
                                         : TEstiloDANFeRL::TimesNewRoman;
    e.Negrito = fonte_.Negrito;
    e.MarcadAgua = MarcadAgua;
    return e;
}

void TDAZaNFeDANFeRL::ImprimirEVENTO(TNFe* ANFe) { TImpressaoEventosRL::ImprimirEVENTO(*this, EstiloEventos(), ANFe); }

void TDAZaNFeDANFeRL::ImprimirEVENTOPDF(TNFe* ANFe) {
    std::string nomes;
    try {
        TImpressaoEventosRL::ImprimirEVENTOPDF(*this, EstiloEventos(), ANFe, nomes);
    } catch (...) {
        // The names gathered before the failure are recorded, then the same exception goes on to
        // the caller.
        SetArquivoPDF(nomes);
        throw;
    }
    SetArquivoPDF(nomes);
}

void TDAZaNFeDANFeRL::ImprimirEVENTOPDF(std::ostream& AStream, TNFe* ANFe) {
    if (!AStream.good()) throw EDAZaNFeException("AStream precisa estar definido");
    TImpressaoEventosRL::ImprimirEVENTOPDF(*this, EstiloEventos(), AStream, ANFe);
}

void TDAZaNFeDANFeRL::ImprimirINUTILIZACAO(TNFe* ANFe) {
    TImpressaoEventosRL::ImprimirINUTILIZACAO(*this, EstiloEventos(), ANFe);
}

void TDAZaNFeDANFeRL::ImprimirINUTILIZACAOPDF(TNFe* ANFe) {
    std::string nome;
    try {
        TImpressaoEventosRL::ImprimirINUTILIZACAOPDF(*this, EstiloEventos(), ANFe, nome);
    } catch (...) {
        // As with events, a name already set when the failure comes is kept before the exception
        // goes on.
        SetArquivoPDF(nome);
        throw;
    }
    SetArquivoPDF(nome);
}

void TDAZaNFeDANFeRL::ImprimirINUTILIZACAOPDF(std::ostream& AStream, TNFe* ANFe) {
    // Checked before the report is started, so a stream already in a failed state gets an
    // exception instead of an attempt to write.
    if (!AStream.good()) throw EDAZaNFeException("AStream precisa estar definido");
    TImpressaoEventosRL::ImprimirINUTILIZACAOPDF(*this, EstiloEventos(), AStream, ANFe);
}

}  // namespace vantre
