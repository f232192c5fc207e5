/*
 * Runs card exchanges through request and response files whose layout is not the base class's
 * field-file protocol. An exchange clears old files, publishes the request, waits for a file to
 * appear, then fills the shared response object Resp() with the fields the rest of the component
 * reads. Payment handling backs that response up on disk before it touches the printer, and adds a
 * copy to the component's pending list. Backups left on disk are later settled by one of two
 * routes: the cancelling pass at recovery, or the confirm-and-reprint pass. Cancelling a sale is
 * refused here and sent to the card application.
 */
#include "tef/DAZaTEFDClassArqProprio.h"

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "tef/DAZaTEFD.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace vantre {

namespace {

// Uses the error_code overload, so a path that cannot be examined counts as absent instead of
// raising. An empty name is never looked up.
bool Existe(const std::string& arquivo) {
    std::error_code ec;
    return !arquivo.empty() && std::filesystem::exists(arquivo, ec);
}

// Value of one hex digit in either case, or -1 for any other character; the decoder relies on -1
// to leave malformed escapes alone.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char* const kMsgCancelarNoAplicativo = "Cancele a transação no aplicativo do cartão.";

}  // namespace

// Makes text fit on one field line by writing control bytes, bytes above 127 and the backslash as
// \xHH of their CP1252 code. CR LF becomes \x0D\x0A and "Ç" becomes \xC7. Escaping the backslash
// itself keeps the encoding reversible: a literal \x41 in the text becomes \x5Cx41 and decodes
// back to the same four characters.
std::string EscaparTextoTEF(const std::string& texto) {
    const std::string bytes = ToCodePage(texto, "CP1252");
    std::string saida;
    for (unsigned char c : bytes) {
        if (c < 32 || c > 127 || c == '\\') {
            // Exactly the backslash, the x, two digits and the terminating null.
            char t[5];
            std::snprintf(t, sizeof t, "\\x%02X", c);
            saida += t;
        } else {
            saida += char(c);
        }
    }
    return saida;
}

std::string DesescaparTextoTEF(const std::string& texto) {
    const std::string entrada = ToCodePage(texto, "CP1252");
    std::string bytes;
    for (size_t i = 0; i < entrada.size(); ++i) {
        // The length test needs all four characters of an escape present, so a cut one such as \x4
        // at the end of the text is copied as it stands. For \xC7 the value is 12 * 16 + 7 = 199,
        // and skipping three more characters lands on the last digit before the loop's own
        // increment.
        if (entrada[i] == '\\' && i + 3 < entrada.size() && (entrada[i + 1] == 'x' || entrada[i + 1] == 'X') &&
            Hex(entrada[i + 2]) >= 0 && Hex(entrada[i + 3]) >= 0) {
            bytes += char(Hex(entrada[i + 2]) * 16 + Hex(entrada[i + 3]));
            i += 3;
        } else {
            bytes += entrada[i];
        }
    }
    return FromCodePage(bytes, "CP1252");
}

TDAZaTEFDClassArqProprio::TDAZaTEFDClassArqProprio(TDAZaTEFD* owner) : TDAZaTEFDClass(owner) {}

// Six digits, with nn standing for minutes: 14:05:09 gives 140509.
std::string TDAZaTEFDClassArqProprio::HoraDaTroca() const { return FormatDateTime("hhnnss", Now()); }

void TDAZaTEFDClassArqProprio::Inicializar() {
    // Only the first initialisation discards a leftover response; a repeated call on an active
    // manager leaves the file alone, since it could belong to an exchange in progress. The
    // operator is told because the card may already have been charged.
    if (!Inicializado() && Existe(ArqResp())) {
        GravaLog(Name() + " Inicializar: resposta de uma troca interrompida descartada: " + ArqResp());
        Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK,
                           Name() + ": foi encontrada a resposta de uma transação interrompida.\n"
                                    "Confira a transação no aplicativo do cartão.");
        ApagarArquivoTEF(ArqResp());
    }
    TDAZaTEFDClass::Inicializar();
}

// Settles each backup through ResolverPendente. When that returns false the operator gets the NSU
// and amount needed to cancel in the card application; when true the response joins the list
// handed to the confirmation event after the loop. In both cases the backup is then removed, so it
// is not presented again at the next start-up.
void TDAZaTEFDClassArqProprio::CancelarTransacoesPendentesClass() {
    GravaLog(Name() + " CancelarTransacoesPendentesClass ");
    TDAZaTEFD& c = Owner();
    TDAZaTEFDRespostasPendentes confirmadas, desfeitas;
    for (const std::string& arquivo : ListarBackups()) {
        auto r = CriarResposta(Tipo());
        try {
            LerArquivoDoGerenciador(arquivo, *r);
        } catch (const std::exception& e) {
            // an unreadable backup stays for the next start-up
            GravaLog(Name() + " CancelarTransacoesPendentesClass: " + arquivo + " Erro: " + e.what());
            continue;
        }
        r->TipoGP = Tipo();
        r->SetArqBackup(arquivo);
        if (c.OnAntesCancelarTransacao) {
            // An exception from the application's handler is swallowed so that the remaining
            // backups are still processed.
            try {
                c.OnAntesCancelarTransacao(*r);
            } catch (...) {
            }
        }
        if (!c.ResolverPendente(*r, false))
            c.DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK, std::string(kMsgCancelarNoAplicativo) + "\n" + Name() +
                                                               " - NSU: " + r->NSU +
                                                               " - Valor: " + FormatFloat("0.00", r->ValorTotal));
        else
            confirmadas.Add(std::move(r));
        std::error_code ec;
        std::filesystem::remove(arquivo, ec);
    }
    if (confirmadas.Count() > 0 && c.OnDepoisConfirmarTransacoes) c.OnDepoisConfirmarTransacoes(confirmadas);
    if (c.OnDepoisCancelarTransacoes) c.OnDepoisCancelarTransacoes(desfeitas);
}

// Must run before EntregarRequisicao. A response left from an earlier exchange would otherwise end
// the next wait at once and be taken for the new answer.
void TDAZaTEFDClassArqProprio::IniciarTroca() {
    if (AguardandoResposta()) throw EDAZaTEFDErro("Requisição anterior não concluida");
    ApagarArquivoTEF(ArqTemp());
    ApagarArquivoTEF(ArqReq());
    ApagarArquivoTEF(ArqSTS());
    ApagarArquivoTEF(ArqResp());
}

void TDAZaTEFDClassArqProprio::EntregarRequisicao(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const auto& l : linhas) texto += l + "\r\n";
    const std::string temp = ArqTemp(), req = ArqReq();
    GravaLog(Name() + " EntregarRequisicao: " + temp + " para: " + req);
    if (LogDebug) GravaLog(texto);
    // The request is written whole under the temporary name and then renamed, so the other program
    // never opens a half-written file under the request name. The two names must be on the same
    // file system, because a rename does not copy across volumes.
    try {
        WriteFileAtomically(temp, ToCodePage(texto, "CP1252"));
    } catch (const Exception& e) {
        throw EDAZaTEFArquivo("Erro ao gravar o arquivo:\n" + temp + "\n" + e.Message());
    }
    std::error_code ec;
    std::filesystem::rename(temp, req, ec);
    if (ec) throw EDAZaTEFArquivo("Erro ao Renomear:\n" + temp + "para:\n" + req);
}

// Has no time limit of its own: the wait ends when the file exists, when OnAguardaResp sets its
// interrupt argument, or on an exception. The handler receives the elapsed whole seconds at each
// pass and a final -1 when the wait is over.
bool TDAZaTEFDClassArqProprio::AguardarArquivo(const std::string& arquivo) {
    TDAZaTEFD& c = Owner();
    const int64_t inicio = c.AgoraMs();
    bool interromper = false;
    SetAguardandoResposta(true);
    GravaLog(Name() + " Aguardando: " + arquivo);
    try {
        while (!Existe(arquivo) && !interromper) {
            Dormir(c.EsperaSleep());
            if (c.OnAguardaResp) c.OnAguardaResp(arquivo, int((c.AgoraMs() - inicio) / 1000), interromper);
        }
    } catch (...) {
        // Cleared on the failure path too; a flag left set would make IniciarTroca refuse every
        // later exchange.
        SetAguardandoResposta(false);
        if (c.OnAguardaResp) c.OnAguardaResp(arquivo, -1, interromper);
        throw;
    }
    SetAguardandoResposta(false);
    if (c.OnAguardaResp) c.OnAguardaResp(arquivo, -1, interromper);
    // Looked up again rather than inferred from the interrupt, so a file that arrived in the same
    // pass as the operator's interrupt still counts as received.
    const bool recebido = Existe(arquivo);
    GravaLog(Name() + " Fim da Espera de: " + arquivo + " " + (recebido ? "Recebido" : "Não recebido"));
    return recebido;
}

// Prints the lines as one management report, repeating until it succeeds or the operator declines.
// Only EDAZaTEFDECF leads to the retry question; other exceptions leave through the outer handler,
// which first releases mouse and keyboard.
bool TDAZaTEFDClassArqProprio::ImprimirLinhas(const std::vector<std::string>& linhas, bool bloquearEMostrar,
                                              bool vazioEhFalha) {
    TDAZaTEFD& c = Owner();
    GravaLog(Name() + " ImprimirLinhas: " + IntToStr(int64_t(linhas.size())) + " linhas");
    if (bloquearEMostrar) c.BloquearMouseTeclado(true);
    bool impresso = false;
    try {
        for (int tentativa = 0; !impresso; ++tentativa) {
            bool mensagem = false;
            try {
                if (tentativa > 0) {
                    // the printer is brought back to free before the new attempt
                    const std::string estado = c.EstadoECF();
                    if (estado == "C")
                        c.ComandarECF(TDAZaTEFDOperacaoECF::opeFechaVinculado);
                    else if (estado == "G" || estado == "R")
                        c.ComandarECF(TDAZaTEFDOperacaoECF::opeFechaGerencial);
                    else if (estado == "V" || estado == "P")
                        c.ComandarECF(TDAZaTEFDOperacaoECF::opeCancelaCupom);
                    if (c.EstadoECF() != "L") throw EDAZaTEFDECF("ECF não está LIVRE");
                }
                const int64_t inicio = c.AgoraMs();
                if (bloquearEMostrar) {
                    c.DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmExibirMsgOperador, "IMPRIMINDO...");
                    mensagem = true;
                }
                // Raised as a printer error so that an empty receipt takes the same log and retry
                // path. With vazioEhFalha false, an empty list still opens and closes a report.
                if (linhas.empty() && vazioEhFalha) throw EDAZaTEFDECF("Comprovante vazio");
                c.ComandarECF(TDAZaTEFDOperacaoECF::opeAbreGerencial);
                c.ECFImprimeVia(TDAZaTEFDTipoRelatorio::trGerencial, 1, linhas);
                c.ComandarECF(TDAZaTEFDOperacaoECF::opeFechaGerencial);
                impresso = true;
                AguardarERemoverMensagens(inicio, 5, mensagem, false);
            } catch (const EDAZaTEFDECF& e) {
                GravaLog(Name() + " ImprimirLinhas: " + e.Message());
                if (mensagem) c.DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmRemoverMsgOperador, "");
                if (!c.TentarImpressaoNovamente(tentativa + 1, e.Message(),
                                                "Impressora não responde\r\nDeseja imprimir novamente ?"))
                    break;
            }
        }
    } catch (...) {
        if (bloquearEMostrar) c.BloquearMouseTeclado(false);
        throw;
    }
    if (bloquearEMostrar) c.BloquearMouseTeclado(false);
    return impresso;
}

// Builds the response in memory as if it had been read from a field file. The fields must all be
// stored before ConteudoToProperty, which turns them into properties.
void TDAZaTEFDClassArqProprio::MontarResposta(const std::string& hora, const std::string& header,
                                              const std::vector<std::string>& comprovante,
                                              const std::string& IndiceFPG_ECF, double Valor,
                                              const std::string& textoOperador) {
    TDAZaTEFDResp& r = Resp();
    std::string linhas;
    for (size_t i = 0; i < comprovante.size(); ++i) linhas += (i ? "\r\n" : "") + comprovante[i];
    r.Conteudo.GravaInformacao(134, 0, EscaparTextoTEF(hora));
    r.Conteudo.GravaInformacao(102, 0, EscaparTextoTEF("T.E.F."));
    // Receipt lines are joined with CR LF and escaped, so a receipt of many lines occupies a
    // single field.
    r.Conteudo.GravaInformacao(121, 0, EscaparTextoTEF(linhas));
    r.Conteudo.GravaInformacao(899, 100, header);
    r.Conteudo.GravaInformacao(899, 101, IntToStr(fpIDSeq));
    r.Conteudo.GravaInformacao(899, 102, IndiceFPG_ECF);
    // The amount is stored in whole cents: 10.50 becomes 1050. llround absorbs binary error, as
    // 19.99 * 100 falls just under 1999 and truncation would give 1998.
    r.Conteudo.GravaInformacao(899, 103, IntToStr(std::llround(RoundHalfAwayFromZero(Valor, 2) * 100)));
    r.Conteudo.GravaInformacao(899, 104, header);
    r.Conteudo.GravaInformacao(899, 130, textoOperador);
    r.TipoGP = Tipo();
    r.ConteudoToProperty();
    r.SetIndiceFPG_ECF(IndiceFPG_ECF);
    // Marks the response as needing no confirmation, which makes
    // ConfirmarEReimprimirTransacoesPendentes skip CNF for it.
    r.SetCNFEnviado(true);
}

bool TDAZaTEFDClassArqProprio::ProcessarRespostaPagamento(const std::string& IndiceFPG_ECF, double Valor) {
    TDAZaTEFD& c = Owner();
    TDAZaTEFDResp& r = Resp();
    GravaLog(Name() + " ProcessarRespostaPagamento: " + r.Header + " Indice: " + IndiceFPG_ECF +
             " Valor:" + FormatFloat("0.00", Valor));
    r.SetIndiceFPG_ECF(IndiceFPG_ECF);
    // The backup goes to disk before any printer command, so an interruption during payment leaves
    // a record to recover. An existing backup is rewritten because the payment index has just
    // changed.
    if (r.ArqBackup().empty() || !Existe(r.ArqBackup()))
        CopiarResposta();
    else
        r.Conteudo.GravarArquivo(r.ArqBackup(), true);
    if (fpViaClienteReduzidaDoComponente) r.ViaClienteReduzida = c.ImprimirViaClienteReduzida;
    TDAZaTEFDRespostasPendentes& pendentes = c.RespostasPendentes();
    auto copia = CriarResposta(Tipo());
    copia->Assign(r);
    // The list owns a copy, so reusing Resp() for the next exchange does not alter it. The
    // reference is kept because copia is empty after the move.
    auto& pendente = static_cast<TDAZaTEFDResp&>(pendentes.Add(std::move(copia)));

    if (c.AutoEfetuarPagamento()) {
        for (;;) {
            try {
                c.ECFPagamento(IndiceFPG_ECF, Valor);
                // Rounded to cents after each payment so binary residue cannot build up: 100.00
                // less 30.00 leaves 70.00.
                pendentes.SaldoAPagar = RoundHalfEven(pendentes.SaldoAPagar - Valor, 2);
                pendente.SetOrdemPagamento(pendentes.Count() + 1);
                break;
            } catch (const EDAZaTEFDECF&) {
                if (c.DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmYesNo,
                                 "Impressora não responde\r\nDeseja imprimir novamente ?") == mrYes)
                    continue;
                // A failed coupon cancellation is ignored so that the pending card transactions
                // are still cancelled.
                try {
                    c.ComandarECF(TDAZaTEFDOperacaoECF::opeCancelaCupom);
                } catch (...) {
                }
                c.CancelarTransacoesPendentes();
                return true;
            }
        }
    }
    // With several payments, the coupon closes and the receipts print only after the one that
    // brings the remaining balance to zero or below.
    if (pendentes.SaldoRestante() <= 0 && c.AutoFinalizarCupom()) {
        c.FinalizarCupom();
        c.ImprimirTransacoesPendentes();
    }
    return true;
}

// Cheques are declined without starting an exchange or showing a message.
bool TDAZaTEFDClassArqProprio::CHQ(double, const std::string&, const std::string&, const std::string&, char,
                                   const std::string&, TDateTime, const std::string&, const std::string&,
                                   const std::string&, const std::string&, const std::string&, const std::string&,
                                   const std::string&, const std::string&) {
    return false;
}

// Without arguments, the identifying data comes from the last response held in Resp().
bool TDAZaTEFDClassArqProprio::CNC() { return CNC(Resp().Rede, Resp().NSU, Resp().DataHoraTransacaoComprovante, Resp().ValorTotal); }

bool TDAZaTEFDClassArqProprio::CNC(const std::string& Rede, const std::string& NSU, TDateTime, double Valor,
                                   const std::string&) {
    GravaLog(Name() + " CNC recusado: NSU " + NSU + " Valor " + FormatFloat("0.00", Valor));
    Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK, kMsgCancelarNoAplicativo);
    return false;
}

void TDAZaTEFDClassArqProprio::ConfirmarEReimprimirTransacoesPendentes() {
    std::string nsus;
    for (const std::string& arquivo : ListarBackups()) {
        auto r = CriarResposta(Tipo());
        try {
            r->LeArquivo(arquivo);
        } catch (const EDAZaTEFArquivo& e) {
            GravaLog(Name() + " ConfirmarEReimprimirTransacoesPendentes: " + e.Message());
            continue;
        }
        bool processado = false;
        // The list is a member, so documents handled by an earlier call are skipped as well, and
        // their backup files stay where they are.
        for (const auto& d : FDocumentosProcessados) processado = processado || d == r->DocumentoVinculado;
        if (processado) continue;
        // If CNF raises, the document is not yet recorded and its backup is still on disk, so a
        // later call tries it again.
        if (!r->CNFEnviado()) CNF(r->Rede, r->NSU, r->Finalizacao, r->DocumentoVinculado);
        FDocumentosProcessados.push_back(r->DocumentoVinculado);
        nsus += "NSU: " + r->NSU + "\r\n";
        std::error_code ec;
        std::filesystem::remove(arquivo, ec);
    }
    // One message covers the whole pass, listing the NSU of each transaction handled; nothing is
    // shown when there was none.
    if (!nsus.empty())
        Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK,
                           "Transação TEF efetuada.\r\nFavor Re-Imprimir Ultimo Cupom \r\n" + nsus);
}

}  // namespace vantre
