// The frame every operation of the fiscal-printer component runs in, and the grand-total guard
// and update it calls.
#include "ecf/componente/DAZaECFOperacao.h"

#include "base/Format.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFLigacoes.h"

namespace vantre {

void TDAZaECF::Executa(const TDAZaECFOperacao& op) {
    if (op.VerificaRFD == TDAZaECFVerificaRFD::AntesDoRotulo) VerificaParametrosRFD();
    if (!op.Rotulo.empty()) Rotula(op.Rotulo, !op.RotuloSeVazio);
    if (op.RecarregaAAC) VerificaReCarregarAAC();
    if (op.VerificaRFD == TDAZaECFVerificaRFD::DepoisDoRotulo) VerificaParametrosRFD();
    // Emptied before the guard below, so NumSerieGT() asks NumSerie() again for each document that
    // opens and then reuses that answer.
    if (op.NovoDocumento) fsNumSerieCache.clear();
    if (op.VerificaGT) DoVerificaValorGT();
    if (op.Checa) op.Checa();

    // Sempre covers only Antes and the printer step: an error from the guard or from Checa above
    // leaves without running it.
    try {
        if (op.Antes) op.Antes();
        if (!op.Rotulo.empty() && !op.RotuloSeVazio && fsECF->ComandoLOG() != op.Rotulo) SetComandoLOG(op.Rotulo);
        if (op.Driver) {
            if (!op.Erro) {
                op.Driver();
            } else {
                try {
                    op.Driver();
                } catch (...) {
                    // An event that leaves tratado alone lets the error go on with its own type;
                    // one that sets it lets the memo, RFD and after-steps run as after a success.
                    bool tratado = false;
                    op.Erro(tratado);
                    if (!tratado) throw;
                }
            }
        }
    } catch (...) {
        // The step that runs whatever happened; the first error is the one the caller gets.
        if (op.Sempre) {
            try {
                op.Sempre();
            } catch (...) {
            }
        }
        // The inner handler has ended by now, so this rethrows the error of Antes or Driver, not
        // one raised by Sempre.
        throw;
    }
    // Kept outside the try, so an error raised here reaches the caller without Sempre running a
    // second time; the after-steps are then skipped.
    if (op.Sempre) op.Sempre();

    auto memo = [&] {
        if (op.Memo && MemoEmUso()) op.Memo();
    };
    auto rfd = [&] {
        if (op.RFD && RFDEmUso()) op.RFD(*fsRFD);
    };
    auto depois = [&] {
        if (op.Depois) op.Depois();
    };
    auto conclui = [&] {
        if (op.Conclui) op.Conclui();
    };
    // Comes first whatever Ordem says. From here on an error reaches the caller although the
    // printer step is already done.
    if (op.AtualizaGT) DoAtualizarValorGT();
    switch (op.Ordem) {
        case TDAZaECFOrdemApos::Padrao:
            memo();
            rfd();
            depois();
            conclui();
            break;
        case TDAZaECFOrdemApos::ConcluiAntesDoEco:
            rfd();
            conclui();
            memo();
            depois();
            break;
        case TDAZaECFOrdemApos::RFDPorUltimo:
            memo();
            depois();
            rfd();
            conclui();
            break;
    }
}

// ---- the linked files ----

bool TDAZaECF::RFDEmUso() const { return fsRFD && fsRFD->Ativo(); }

void TDAZaECF::VerificaParametrosRFD() {
    if (RFDEmUso()) fsRFD->VerificaParametros();
}

void TDAZaECF::VerificaReCarregarAAC() {
    if (fsAAC) fsAAC->VerificaReCarregarArquivo();
}

std::string TDAZaECF::NumSerieGT() {
    // An empty answer is not remembered: the next call asks again.
    if (fsNumSerieCache.empty()) fsNumSerieCache = NumSerie();
    return fsNumSerieCache;
}

void TDAZaECF::DoVerificaValorGT() {
    if (!fsAAC) return;
    const std::string serie = NumSerieGT();
    // When only the serial number is checked, GrandeTotal() is not called. A result of -1 or -2
    // raises an error below; any other lets the operation go on.
    const int resultado =
        FVerificarApenasNumeroSerieNoAAC ? fsAAC->AchaIndiceECF(serie) : fsAAC->VerificarGTECF(serie, GrandeTotal());
    if (resultado == -1)
        throw EDAZaAAC_NumSerieNaoEncontrado(
            Format("ECF de Número de série %s não encontrado no Arquivo Auxiliar Criptografado.", {serie}));
    if (resultado == -2) throw EDAZaAAC_ValorGTInvalido("Divergência no Valor do Grande Total.");
}

void TDAZaECF::DoAtualizarValorGT() {
    if (!fsAAC || FVerificarApenasNumeroSerieNoAAC) return;
    try {
        const std::string serie = NumSerieGT();
        fsAAC->AtualizarValorGT(serie, GrandeTotal());
    } catch (const EDAZaECFSemPapel&) {
        // Out of paper: the sale goes on, the total is stored at the next step.
    }
}

}  // namespace vantre
