/*
 * Prints a CF-e receipt, or the receipt of its cancellation, through the report engine. The plain
 * overloads let the base class take the document and then run ExecutarImpressao, which builds a
 * form, picks its sale or cancellation report from LayOut() and sends it to the printer or
 * preview, to a stream or to a file. The stream overloads do the same inside NoStream, which
 * forces the PDF filter and lends the stream for the length of the call. The base call has to come
 * first, because ExecutarImpressao reads the layout and the documents from the object's state.
 */
#include "fiscal/printing/cfe/DAZaSATExtratoFortes.h"

#include <memory>

#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/cfe/DAZaSATExtratoFortesFr.h"
#include "fiscal/sat/DAZaSATConfig.h"
#include "fiscal/sat/pcnCFe.h"
#include "fiscal/sat/pcnCFeCanc.h"

namespace vantre {

namespace {

// The name with its extension replaced (or added).
std::string TrocarExtensao(const std::string& nome, const std::string& extensao) {
    // A dot counts as an extension only after the last slash: "out.v1/recibo" becomes
    // "out.v1/recibo.pdf", while "recibo.txt" becomes "recibo.pdf".
    const size_t barra = nome.rfind('/');
    const size_t ponto = nome.rfind('.');
    if (ponto != std::string::npos && (barra == std::string::npos || ponto > barra)) return nome.substr(0, ponto) + extensao;
    return nome + extensao;
}

}  // namespace

std::string TDAZaSATExtratoFortes::FormatarTituloExtrato(const std::string& APrefixo, const std::string& AChave) {
    return APrefixo + "-" + StringReplaceAll(FormatarChaveAcesso(AChave), " ", "_");
}

void TDAZaSATExtratoFortes::ImprimirExtrato(TCFe* ACFe) {
    TDAZaSATExtratoClass::ImprimirExtrato(ACFe);
    ExecutarImpressao();
}

void TDAZaSATExtratoFortes::ImprimirExtratoResumido(TCFe* ACFe) {
    TDAZaSATExtratoClass::ImprimirExtratoResumido(ACFe);
    ExecutarImpressao();
}

void TDAZaSATExtratoFortes::ImprimirExtratoCancelamento(TCFe* ACFe, TCFeCanc* ACFeCanc) {
    TDAZaSATExtratoClass::ImprimirExtratoCancelamento(ACFe, ACFeCanc);
    ExecutarImpressao();
}

void TDAZaSATExtratoFortes::NoStream(std::ostream& AStream, const std::function<void()>& imprimir) {
    const TDAZaSATExtratoFiltro filtro = Filtro;
    // The old filter comes back and the stream pointer is cleared on both ways out; a pointer left
    // behind would send a later file print into a stream that may be gone.
    Filtro = fiPDF;
    saida_ = &AStream;
    try {
        imprimir();
    } catch (...) {
        Filtro = filtro;
        saida_ = nullptr;
        throw;
    }
    Filtro = filtro;
    saida_ = nullptr;
}

void TDAZaSATExtratoFortes::ImprimirExtrato(std::ostream& AStream, TCFe* ACFe) {
    NoStream(AStream, [&] {
        TDAZaSATExtratoClass::ImprimirExtrato(AStream, ACFe);
        ExecutarImpressao();
    });
}

void TDAZaSATExtratoFortes::ImprimirExtratoResumido(std::ostream& AStream, TCFe* ACFe) {
    NoStream(AStream, [&] {
        TDAZaSATExtratoClass::ImprimirExtratoResumido(AStream, ACFe);
        ExecutarImpressao();
    });
}

void TDAZaSATExtratoFortes::ImprimirExtratoCancelamento(std::ostream& AStream, TCFe* ACFe, TCFeCanc* ACFeCanc) {
    NoStream(AStream, [&] {
        TDAZaSATExtratoClass::ImprimirExtratoCancelamento(AStream, ACFe, ACFeCanc);
        ExecutarImpressao();
    });
}

void TDAZaSATExtratoFortes::ExecutarImpressao() {
    // Refused before the form is built, and with ArquivoPDF emptied so that it does not keep the
    // name of an earlier file.
    if (Filtro == fiSVG || Filtro == fiPNG) {
        SetArquivoPDF("");
        throw EDAZaSATErro(std::string("O extrato do CF-e não pode ser gerado em ") + (Filtro == fiSVG ? "SVG" : "PNG") +
                           ": use o filtro PDF ou HTML");
    }
    auto form = std::make_unique<TDAZaSATExtratoFortesFr>(*this);
    TReport* relatorio = nullptr;
    std::string titulo;
    if (LayOut() == lCancelamento) {
        relatorio = &form->rlCancelamento;
        titulo = FormatarTituloExtrato("CFeCan", CFeCanc()->infCFe.ID);
    } else {
        relatorio = &form->rlVenda;
        titulo = FormatarTituloExtrato("CFe", CFe()->infCFe.ID);
        // Set after construction, because the form's constructor resets it to false; the bands
        // read it when they print.
        form->fResumido = LayOut() == lResumido;
    }
    relatorio->Title = titulo;

    TDFeRelatorio job;
    job.Report = relatorio;
    job.MostrarProgresso = MostraStatus;
    // Zero copies leaves the defaults of the job and of the report in place.
    if (NumCopias() > 0) {
        job.Impressao.Copies = NumCopias();
        relatorio->Copies = NumCopias();
    }
    job.Impressao.Title = titulo;

    if (Filtro == fiNenhum) {
        job.MostrarDialogoImpressao = MostraSetup;
        if (!Impressora.empty()) job.Impressao.Queue = Impressora;
        TDFeReportFortes::Imprimir(job, TDFeReportFortes::Preparar(job), MostraPreview);
        return;
    }

    // A file or the stream: nothing named until it is written.
    SetArquivoPDF("");
    const TPreparedReport paginas = TDFeReportFortes::Preparar(job);
    if (saida_) {
        TDFeReportFortes::SalvarPDF(paginas, *saida_);
        return;
    }
    const std::string nome = NomeDocumento().empty() ? titulo : NomeDocumento();
    const std::string extensao = Filtro == fiHTML ? ".html" : ".pdf";
    TDFeFiltroPDF filtro;
    TDFeReportFortes::AjustarFiltroPDF(filtro, *this, TrocarExtensao(PathPDF() + nome, extensao));
    if (Filtro == fiHTML)
        TDFeReportFortes::SalvarHTML(paginas, filtro.NomeArquivo);
    else
        TDFeReportFortes::SalvarPDF(paginas, filtro);
    // Named last, so a failure in the layout or in the write leaves the name empty.
    SetArquivoPDF(filtro.NomeArquivo);
}

}  // namespace vantre
