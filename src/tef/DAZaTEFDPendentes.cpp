// The component's fiscal-printer bridge (everything it needs of the coupon is asked of the
// application through the bridge events) and its operations on the whole pending list:
// finishing the coupon, printing every pending receipt and then confirming, undoing, deleting.

#include "tef/DAZaTEFD.h"

#include "base/Format.h"
#include "base/Rounding.h"

#include <cctype>
#include <cstdlib>

namespace vantre {

namespace {

using M = TDAZaTEFDOperacaoMensagem;
using O = TDAZaTEFDOperacaoECF;

// The cast is unchecked, so whatever is added to the pending list has to be a TDAZaTEFDResp.
TDAZaTEFDResp& Pendente(TDAZaTEFDRespostasPendentes& l, int i) { return static_cast<TDAZaTEFDResp&>(l.Objects(i)); }

// Identifies a transaction to the operator in the messages shown once retries on its confirmation
// or its files have run out.
std::string Descrever(const TDAZaTEFResp& r) {
    return "Rede: " + r.Rede + "\nNSU: " + r.NSU + "\nValor: " + FormatFloat("0.00", r.ValorTotal);
}

}  // namespace

// --- the bridge ---

std::string TDAZaTEFD::InfoECFAsString(TDAZaTEFDInfoECF Operacao) {
    // Logged before the handler runs, so a query that hangs or throws still leaves its name in the
    // log.
    FTEF->GravaLog("InfoECF: " + NomeInfoECF(Operacao));
    // A missing handler raises EDAZaTEFDErro rather than EDAZaTEFDECF. The retry loops here catch
    // the latter, so this setup error is not offered to the operator as a printer fault to try
    // again.
    if (!OnInfoECF) throw EDAZaTEFDErro("Evento \"OnInfoECF\" não programado");
    std::string retorno;
    // Counts empty replies alone. Exceptions from the handler have no limit here, because the
    // operator is asked after each one.
    int vazias = 0;
    while (retorno.empty()) {
        try {
            OnInfoECF(Operacao, retorno);
        } catch (const std::exception& e) {
            FTEF->GravaLog(FTEF->Name() + "   Erro: " + e.what());
            // Anything but a yes turns the handler's exception into EDAZaTEFDECF with the same
            // text, which the printing loops know how to retry.
            if (DoExibeMsg(M::opmYesNo, "Impressora não responde.\nDeseja continuar ?") != mrYes)
                throw EDAZaTEFDECF(e.what());
            // The handler may have filled the reply before it threw. A leftover text would end the
            // loop and be taken as the answer.
            retorno.clear();
            continue;
        }
        // The empty reply that brings the count to kTentativasPendente raises the error; earlier
        // ones simply ask again.
        if (retorno.empty() && ++vazias >= kTentativasPendente)
            throw EDAZaTEFDECF("A impressora não respondeu à consulta " + NomeInfoECF(Operacao) + ".");
    }
    FTEF->GravaLog("    Ret: " + retorno);
    // The reply is never empty at this point, which EstadoECF relies on when it reads the first
    // character.
    return retorno;
}

// Reduces the application's reply to one upper-case state letter. Only the first character counts,
// so "livre" gives "L" and "Venda" gives "V".
std::string TDAZaTEFD::EstadoECF() {
    const std::string r = InfoECFAsString(TDAZaTEFDInfoECF::ineEstadoECF);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // accented bytes have where char is signed.
    const char c = char(std::toupper(static_cast<unsigned char>(r[0])));
    // A letter outside the set is raised as a printer error, so FinalizarCupom and the printing
    // loop treat it like any other failure they can retry.
    if (std::string("LVPCGRNO").find(c) == std::string::npos)
        throw EDAZaTEFDECF("Retorno de \"OnInfoEcf( ineEstadoECF, Retorno )\" deve ser:\n\"L\" = Livre\n"
                           "\"V\" = Venda de Itens\n\"P\" - Pagamento (ou SubTotal efetuado)\n"
                           "\"C\" ou \"R\" - CDC ou Cupom Vinculado\n\"G\" ou \"R\" - Relatório Gerencial\n"
                           "\"N\" - Recebimento Não Fiscal\n\"O\" - Outro");
    return std::string(1, c);
}

// Reads an amount with either a comma or a point as decimal sign: "12,50" gives 12.5. With both,
// as in "1.234,56", the text becomes "1.234.56", fails the single-point test and yields
// DefaultValue.
double TDAZaTEFD::InfoECFAsDouble(TDAZaTEFDInfoECF Operacao, double DefaultValue) {
    std::string t = Trim(InfoECFAsString(Operacao));
    for (char& c : t)
        if (c == ',') c = '.';
    double v = DefaultValue;
    // Restricting the characters keeps out forms that strtod would accept, such as "1e5", "0x10"
    // or "inf". With no point at all, both searches return npos and compare equal, so whole
    // numbers pass.
    if (!t.empty() && t.find_first_not_of("+-0123456789.") == std::string::npos &&
        t.find('.') == t.rfind('.')) {
        char* fim = nullptr;
        const double lido = std::strtod(t.c_str(), &fim);
        // The whole text must have been consumed: "1-2" passes the character test, but strtod
        // stops at the minus sign and the default stays.
        if (fim && *fim == '\0') v = lido;
    }
    v = RoundHalfEven(v, 2);
    // A caller that passes this number as DefaultValue gets an exception for an unreadable reply;
    // with another default the method returns that default, rounded to cents. The value is whole,
    // so the rounding leaves it intact for this comparison.
    if (v == -98787158)
        throw EDAZaTEFDErro("Erro na conversão do Valor Retornado de: OnInfoECF( " + NomeInfoECF(Operacao) + ")");
    return v;
}

// Sends one command to the application and insists on success. The handler reports through ret:
// below zero means not handled, zero means failed, above zero means done. The first two raise
// EDAZaTEFDECF, so a caller that gets a result back can go on.
int TDAZaTEFD::ComandarECF(TDAZaTEFDOperacaoECF Operacao) {
    const std::string nome = NomeOperacaoECF(Operacao);
    FTEF->GravaLog(FTEF->Name() + " ComandarECF: Oper: " + nome);
    // Starting at -1 makes a missing handler, or one that ignores the operation, come out as "not
    // handled" instead of as success.
    int ret = -1;
    if (OnComandaECF) OnComandaECF(Operacao, Resp(), ret);
    std::string erro;
    if (ret < 0)
        erro = "Operação [" + nome + "] não tratada em \"OnComandaECF\"";
    else if (ret == 0)
        erro = "Erro ao executar Operação: [" + nome + "]";
    if (!erro.empty()) {
        FTEF->GravaLog(erro);
        throw EDAZaTEFDECF(erro);
    }
    return ret;
}

namespace {

// Applies the result convention of ComandarECF to the events that have their own arguments:
// negative is not handled, zero is failed, and both are logged and raised as EDAZaTEFDECF.
void ConferirRetorno(TDAZaTEFDClass& tef, int ret, const char* evento, const char* naoTratado) {
    std::string erro;
    if (ret < 0)
        erro = std::string("\"") + evento + "\" " + naoTratado;
    else if (ret == 0)
        erro = std::string("Erro ao executar \"") + evento + "\"";
    if (!erro.empty()) {
        tef.GravaLog(erro);
        throw EDAZaTEFDECF(erro);
    }
}

}  // namespace

int TDAZaTEFD::ECFSubtotaliza(double DescAcres) {
    FTEF->GravaLog(FTEF->Name() + " ECFSubtotaliza: DescAcres: " + FormatFloat("0.00", DescAcres));
    // Without the specific event the general command is used, and ComandarECF has no parameter to
    // carry DescAcres.
    if (!OnComandaECFSubtotaliza) return ComandarECF(O::opeSubTotalizaCupom);
    int ret = -1;
    OnComandaECFSubtotaliza(DescAcres, ret);
    ConferirRetorno(*FTEF, ret, "OnComandaECFSubtotaliza", "não tratada");
    // Runs only when the specific event has done the subtotal. The returned value is still that of
    // the subtotal, while a failure here leaves as an exception.
    ComandarECF(O::opeImprimePagamentos);
    return ret;
}

int TDAZaTEFD::ECFPagamento(const std::string& Indice, double Valor) {
    FTEF->GravaLog(FTEF->Name() + " ECFPagamento: Indice: " + Indice + " Valor: " + FormatFloat("0.00", Valor));
    int ret = -1;
    // There is no general command to fall back on, so an unassigned event leaves ret at -1 and is
    // reported as not handled.
    if (OnComandaECFPagamento) OnComandaECFPagamento(Indice, Valor, ret);
    ConferirRetorno(*FTEF, ret, "OnComandaECFPagamento", "não tratada");
    return ret;
}

int TDAZaTEFD::ECFAbreVinculado(const std::string& COO, const std::string& Indice, double Valor) {
    FTEF->GravaLog(FTEF->Name() + " ECFAbreVinculado: COO: " + COO + " Indice: " + Indice +
                   " Valor: " + FormatFloat("0.00", Valor));
    int ret = -1;
    if (OnComandaECFAbreVinculado) OnComandaECFAbreVinculado(COO, Indice, Valor, ret);
    ConferirRetorno(*FTEF, ret, "OnComandaECFAbreVinculado", "não tratado");
    return ret;
}

int TDAZaTEFD::ECFImprimeVia(TDAZaTEFDTipoRelatorio TipoRelatorio, int Via,
                             const std::vector<std::string>& ImagemComprovante) {
    FTEF->GravaLog(FTEF->Name() + " ECFImprimeVia: " + NomeTipoRelatorio(TipoRelatorio) + " Via: " + IntToStr(Via));
    int ret = -1;
    if (OnComandaECFImprimeVia) OnComandaECFImprimeVia(TipoRelatorio, Via, ImagemComprovante, ret);
    ConferirRetorno(*FTEF, ret, "OnComandaECFImprimeVia", "não tratado");
    return ret;
}

// --- the pending list ---

void TDAZaTEFD::AgruparRespostasPendentes(TDAZaTEFDArrayGrupoRespostasPendentes& Grupo) {
    // Builds one group for each pair of payment index and registration order, in order of first
    // appearance, and then sorts by order. Two responses of 10.00 and 5.50 with the same index and
    // order 0 become one group of 15.50.
    Grupo.clear();
    for (int i = 0; i < FRespostasPendentes.Count(); ++i) {
        const TDAZaTEFDResp& r = Pendente(FRespostasPendentes, i);
        bool achou = false;
        for (GrupoRespostaPendente& g : Grupo)
            if (g.IndiceFPG_ECF == r.IndiceFPG_ECF() && g.OrdemPagamento == r.OrdemPagamento()) {
                // Rounding after each addition keeps binary fractions from building up into a cent
                // of difference against the printer's total.
                g.Total = RoundHalfEven(g.Total + r.ValorTotal, 2);
                achou = true;
                break;
            }
        if (!achou) Grupo.push_back({r.IndiceFPG_ECF(), r.OrdemPagamento(), r.ValorTotal});
    }
    // A stable exchange sort by the registration order.
    for (size_t i = 0; i + 1 < Grupo.size(); ++i)
        for (size_t j = 0; j + 1 < Grupo.size() - i; ++j)
            if (Grupo[j].OrdemPagamento > Grupo[j + 1].OrdemPagamento) std::swap(Grupo[j], Grupo[j + 1]);
}

// Drives the open coupon to the free state "L", reading the state again after each step: sale is
// subtotalled, payment is paid and closed. A printer error asks the operator for another try,
// which starts over from the current state. A refusal cancels the coupon and the pending
// transactions and returns normally, so a caller that needs a free printer must read the state
// itself.
void TDAZaTEFD::FinalizarCupom(bool DesbloquearMouseTecladoNoTermino) {
    FTEF->GravaLog(std::string("FinalizarCupom") +
                   (DesbloquearMouseTecladoNoTermino ? ", DesbloquearMouseTecladoNoTermino" : ""));
    bool feito = false, desistiu = false;
    while (!feito && !desistiu) {
        try {
            BloquearMouseTeclado(true);
            std::string estado = EstadoECF();
            const bool naoFiscal = estado == "N";
            // For a non-fiscal receipt the state "N" does not tell which step is due, so steps are
            // tried in turn. Starting from "N", the first pass acts as "V", the second as "P" and
            // the third as "N".
            std::string simulado = "N";
            // Set when the coupon cannot be closed yet. It ends the inner loop without an error
            // and leaves the coupon open.
            bool parar = false;
            while (estado != "L" && !parar) {
                if (estado == "O") throw EDAZaTEFDECF("Erro ao obter Estado do ECF");
                if (naoFiscal) {
                    simulado = simulado == "N" ? "V" : simulado == "V" ? "P" : "N";
                    estado = simulado;
                }
                try {
                    // Closes the coupon if nothing is left to pay. With a subtotal above zero it
                    // has the payments printed first, provided there is a total to pay, and closes
                    // only if the subtotal has then dropped to zero.
                    auto fechar = [&] {
                        if (InfoECFAsDouble(TDAZaTEFDInfoECF::ineSubTotal) > 0) {
                            if (InfoECFAsDouble(TDAZaTEFDInfoECF::ineTotalAPagar, 0) <= 0) {
                                parar = true;
                                return;
                            }
                            ComandarECF(O::opeImprimePagamentos);
                            if (InfoECFAsDouble(TDAZaTEFDInfoECF::ineSubTotal) > 0) {
                                parar = true;
                                return;
                            }
                        }
                        ComandarECF(O::opeFechaCupom);
                    };
                    if (estado == "N") {
                        fechar();
                    } else if (estado == "P") {
                        // With FAutoEfetuarPagamento set, no payment is registered here and the
                        // coupon goes straight to closing.
                        if (!FAutoEfetuarPagamento) {
                            TDAZaTEFDArrayGrupoRespostasPendentes grupos;
                            AgruparRespostasPendentes(grupos);
                            int ordem = 0;
                            for (const GrupoRespostaPendente& g : grupos) {
                                // An order other than 0 was given on an earlier pass, so a retry
                                // does not pay the same group twice.
                                if (g.OrdemPagamento != 0) {
                                    ordem = g.OrdemPagamento;
                                    continue;
                                }
                                ++ordem;
                                // The group's total is paid in one go, and only while the printer
                                // still shows an amount due.
                                if (InfoECFAsDouble(TDAZaTEFDInfoECF::ineSubTotal) > 0 && g.Total > 0)
                                    ECFPagamento(g.IndiceFPG_ECF, g.Total);
                                for (int i = 0; i < FRespostasPendentes.Count(); ++i) {
                                    TDAZaTEFDResp& r = Pendente(FRespostasPendentes, i);
                                    // The group is a copy and keeps order 0 while its responses
                                    // are being numbered, so the test reads the response's own
                                    // current order.
                                    if (r.IndiceFPG_ECF() != g.IndiceFPG_ECF || r.OrdemPagamento() != 0) continue;
                                    if (r.Header == "CHQ" && CHQEmGerencial) {
                                        // 999 sorts after the ordinary orders and passes the ">
                                        // 998" test in ImprimirComprovantes, which sends the
                                        // cheque's receipt to the management report.
                                        r.SetOrdemPagamento(999);
                                        --ordem;
                                    } else {
                                        r.SetOrdemPagamento(ordem);
                                    }
                                }
                            }
                        }
                        fechar();
                    } else if (estado == "V") {
                        // After the subtotal the state is read again, and the payment branch takes
                        // over once the printer reports "P".
                        ECFSubtotaliza(FRespostasPendentes.TotalDesconto());
                    } else {
                        // Linked coupons and management reports end up here. The error is not an
                        // EDAZaTEFDECF, so no retry is offered: the pending transactions are
                        // cancelled and it goes on to the caller.
                        throw EDAZaTEFDErro("ECF deve estar em Venda ou Pagamento");
                    }
                } catch (...) {
                    // In a non-fiscal receipt the tries as "V" and "P" may fail because the step
                    // does not apply. Only a failure of the last try, as "N", is a real error.
                    if (!naoFiscal || simulado == "N") throw;
                }
                if (!parar) estado = EstadoECF();
            }
            feito = true;
            if (DesbloquearMouseTecladoNoTermino) BloquearMouseTeclado(false);
        } catch (const EDAZaTEFDECF&) {
            if (DesbloquearMouseTecladoNoTermino) BloquearMouseTeclado(false);
            // A yes leaves both flags false, so the outer loop reads the printer's state again and
            // resumes from there.
            if (DoExibeMsg(M::opmYesNo, "Erro na impressão.\nDeseja tentar novamente ?") != mrYes) {
                try {
                    // The printer has just failed, so this may fail too. The error is dropped
                    // because the transactions must be cancelled in any case.
                    ComandarECF(O::opeCancelaCupom);
                } catch (...) {
                }
                desistiu = true;
            }
        } catch (...) {
            if (DesbloquearMouseTecladoNoTermino) BloquearMouseTeclado(false);
            CancelarTransacoesPendentes();
            throw;
        }
    }
    // Done outside the try block, so an error in the cancellation reaches the caller instead of
    // starting the cancellation again.
    if (desistiu) CancelarTransacoesPendentes();
}

// Decides whether a failed printing is tried again. Here falhas includes the failure just caught:
// once it reaches kTentativasImpressao the operator is told and no longer asked, which bounds the
// loop of the caller.
bool TDAZaTEFD::TentarImpressaoNovamente(int falhas, const std::string& erro, const std::string& pergunta) {
    if (falhas >= kTentativasImpressao) {
        FTEF->GravaLog("Impressão desistida após " + IntToStr(falhas) + " tentativas: " + erro);
        DoExibeMsg(M::opmOK, "Erro na impressão: " + erro + "\nO comprovante não foi impresso após " + IntToStr(falhas) +
                                 " tentativas.");
        return false;
    }
    return DoExibeMsg(M::opmYesNo, pergunta) == mrYes;
}

// Closes whatever document the printer has open, choosing the command by the state, and then
// insists on "L". On a later attempt an open coupon is not finished again; it fails the final
// check and counts as another failed attempt.
void TDAZaTEFD::LiberarECF(bool tentativaPosterior) {
    const std::string estado = EstadoECF();
    if (estado == "L") return;
    if (estado == "C")
        ComandarECF(O::opeFechaVinculado);
    else if (estado == "G" || estado == "R")
        ComandarECF(O::opeFechaGerencial);
    else if (!tentativaPosterior && (estado == "N" || estado == "P" || estado == "V"))
        FinalizarCupom(false);
    // The state is read afresh, because FinalizarCupom can return with the coupon still open.
    if (EstadoECF() != "L") throw EDAZaTEFDECF("ECF não está LIVRE");
}

// Prints the receipts of all pending responses. The first attempt uses one linked coupon for each
// payment group; with gerencialTudo all go into a single management report. Failure is reported by
// exception, so a return means that everything was printed. An authentication text of the last
// response is left in msgAutenticacao for the caller to show.
bool TDAZaTEFD::ImprimirComprovantes(bool gerencialTudo, std::string& msgAutenticacao) {
    const int total = FRespostasPendentes.Count();
    int impressos = 0;  // responses done, to know whether another one follows
    bool msgOperador = false, msgCliente = false;
    bool aberto = false, gerencialAberto = false;

    // Clearing the flags makes a second call harmless, as when an error follows a normal removal.
    auto removerMensagens = [&] {
        if (msgOperador) DoExibeMsg(M::opmRemoverMsgOperador, "");
        if (msgCliente) DoExibeMsg(M::opmRemoverMsgCliente, "");
        msgOperador = msgCliente = false;
    };
    // Prints one response, opening the document if needed. The group g supplies the linked
    // coupon's data and may be null only when gerencial is true.
    auto imprimir = [&](TDAZaTEFDResp& r, bool gerencial, const GrupoRespostaPendente* g) {
        SetGPAtual(r.TipoGP);
        const int64_t inicio = AgoraMs();
        // Without a first copy nothing is printed, even if a second exists. With only the first,
        // one copy is printed; with both, FTEF->NumVias() decides.
        const int vias = r.ImagemComprovante1aVia.empty() ? 0 : r.ImagemComprovante2aVia.empty() ? 1 : FTEF->NumVias();
        if (vias == 0) {
            if (!r.TextoEspecialOperador.empty() || !r.TextoEspecialCliente.empty()) {
                std::string texto = r.TextoEspecialOperador;
                if (!texto.empty()) texto += "\n\n";
                // With nothing to print there is no printing time during which to show the texts,
                // so both go into one box that the operator has to close.
                DoExibeMsg(M::opmOK, texto + r.TextoEspecialCliente);
            }
        } else {
            if (!r.TextoEspecialOperador.empty()) {
                DoExibeMsg(M::opmExibirMsgOperador, r.TextoEspecialOperador);
                msgOperador = true;
            }
            if (!r.TextoEspecialCliente.empty()) {
                DoExibeMsg(M::opmExibirMsgCliente, r.TextoEspecialCliente);
                msgCliente = true;
            }
        }
        // The document is opened by the first response that has something to print, so a group
        // without receipts opens none. The linked coupon takes the group's total, not the single
        // response's value, because it serves the whole group.
        if (vias > 0 && !aberto) {
            if (gerencial)
                ComandarECF(O::opeAbreGerencial);
            else
                ECFAbreVinculado(r.DocumentoVinculado, g->IndiceFPG_ECF, g->Total);
            aberto = true;
            gerencialAberto = gerencial;
        }
        // Counted before printing, so "impressos < total" already means that another response
        // follows this one.
        ++impressos;
        for (int v = 1; v <= vias; ++v) {
            ECFImprimeVia(gerencial ? TDAZaTEFDTipoRelatorio::trGerencial : TDAZaTEFDTipoRelatorio::trVinculado, v,
                          v == 1 ? r.ImagemComprovante1aVia : r.ImagemComprovante2aVia);
            // The tear-off pause is left out after the very last copy. With two responses of two
            // copies each, it comes after the first three.
            if (v < vias || impressos < total) {
                ComandarECF(O::opePulaLinhas);
                DoExibeMsg(M::opmDestaqueVia, Format("Destaque a %dª Via", {v}));
            }
        }
        if (msgOperador || msgCliente) {
            // Printing may finish before the operator has read the text, so the message is held
            // for the minimum time counted from the start of this response.
            AguardarTempoMinimoDeExibicao(inicio, EsperaMinimaMensagemFinal);
            removerMensagens();
        }
        if (ExibirMsgAutenticacao && !r.Autenticacao.empty())
            msgAutenticacao = "Favor anotar no verso do Cheque:\n" + r.Autenticacao;
        // The next response could overwrite the text, so it is shown at once unless this is the
        // last response.
        if (!msgAutenticacao.empty() && impressos < total) {
            DoExibeMsg(M::opmOK, msgAutenticacao);
            msgAutenticacao.clear();
        }
    };
    auto fechar = [&] {
        if (!aberto) return;
        // Each kind of document has its own closing command, hence the kind remembered at opening.
        ComandarECF(gerencialAberto ? O::opeFechaGerencial : O::opeFechaVinculado);
        aberto = false;
    };

    try {
        if (gerencialTudo) {
            for (int i = 0; i < total; ++i) imprimir(Pendente(FRespostasPendentes, i), true, nullptr);
            fechar();
            return true;
        }
        TDAZaTEFDArrayGrupoRespostasPendentes grupos;
        AgruparRespostasPendentes(grupos);
        bool gerencial = false;
        for (const GrupoRespostaPendente& g : grupos) {
            // The groups come sorted by order, so once a group above 998 appears the remaining
            // ones belong in the management report too.
            if (g.OrdemPagamento > 998) gerencial = true;
            for (int i = 0; i < total; ++i) {
                TDAZaTEFDResp& r = Pendente(FRespostasPendentes, i);
                if (r.OrdemPagamento() == g.OrdemPagamento && r.IndiceFPG_ECF() == g.IndiceFPG_ECF)
                    imprimir(r, gerencial, &g);
            }
            fechar();
        }
    } catch (...) {
        // Takes the messages off the screen but leaves the document open: on the next attempt
        // LiberarECF closes it.
        removerMensagens();
        throw;
    }
    return true;
}

// Frees the printer, prints all pending receipts with retries, and then settles the transactions:
// printed ones are confirmed, and unprinted ones are undone along with the coupon. With
// ConfirmarAntesDosComprovantes the confirmation comes first, and a printing failure no longer
// undoes anything.
void TDAZaTEFD::ImprimirTransacoesPendentes() {
    if (FRespostasPendentes.Count() == 0) return;
    FTEF->GravaLog("ImprimirTransacoesPendentes");
    // If the operator gives up on the coupon in here, the pending list has been emptied and the
    // steps below have nothing to print.
    LiberarECF(false);
    // Passing false keeps the list and the backup files, since the receipts still have to be
    // printed from them.
    if (ConfirmarAntesDosComprovantes) ConfirmarTransacoesPendentes(false);

    BloquearMouseTeclado(true);
    std::string msgAutenticacao;
    bool impresso = false, desistiu = false;
    int tentativa = 0;
    // Settles the transactions according to how the printing ended. It must run once, on the
    // normal path or after an unexpected error.
    auto concluir = [&] {
        // Transactions confirmed beforehand cannot be undone here, so only their files and list
        // entries go, printed or not.
        if (impresso || ConfirmarAntesDosComprovantes) {
            if (ConfirmarAntesDosComprovantes)
                ApagarRespostasPendentes();
            else
                ConfirmarTransacoesPendentes(true);
        } else {
            try {
                // A failure to cancel the coupon is ignored so that the transactions are undone
                // all the same.
                ComandarECF(O::opeCancelaCupom);
            } catch (...) {
            }
            CancelarTransacoesPendentes();
        }
        BloquearMouseTeclado(false);
    };
    try {
        while (!impresso && !desistiu) {
            try {
                if (tentativa > 0) LiberarECF(true);
                // Every retry prints all receipts again from the first one, in a management report
                // instead of linked coupons.
                impresso = ImprimirComprovantes(tentativa > 0, msgAutenticacao);
            } catch (const EDAZaTEFDECF& e) {
                // Raising tentativa both counts the failure and switches the next round to the
                // management report.
                if (TentarImpressaoNovamente(tentativa + 1, e.what(), "Erro na impressão.\nDeseja tentar novamente ?"))
                    ++tentativa;
                else
                    desistiu = true;
            }
        }
    } catch (...) {
        // Errors while settling are dropped here, so the caller sees the error that stopped the
        // printing.
        try {
            concluir();
        } catch (...) {
        }
        throw;
    }
    concluir();
    if (!msgAutenticacao.empty()) DoExibeMsg(M::opmOK, msgAutenticacao);
    FRespostasPendentes.Clear();
}

// Confirms each pending response, or undoes it where ResolverPendente says so, and moves the
// undone ones out of the list. The bool parameter hides the method of the same name: true also
// deletes the files and empties the list.
void TDAZaTEFD::ConfirmarTransacoesPendentes(bool ApagarRespostasPendentes) {
    FTEF->GravaLog("ConfirmarTransacoesPendentes");
    TDAZaTEFDRespostasPendentes desfeitas;
    // The index moves on only when the entry stays, because Delete(i) brings the next entry to the
    // same place.
    for (int i = 0; i < FRespostasPendentes.Count();) {
        TDAZaTEFDResp& r = Pendente(FRespostasPendentes, i);
        SetGPAtual(r.TipoGP);
        bool desfeita = false;
        for (int tentativa = 1;; ++tentativa) {
            try {
                // A retry caused by a failed file deletion does not send the confirmation twice,
                // nor does a second call after an early confirmation.
                if (!r.CNFEnviado()) {
                    if (ResolverPendente(r, true)) {
                        FTEF->CNF(r.Rede, r.NSU, r.Finalizacao, r.DocumentoVinculado);
                        // Set only after CNF has returned, so a confirmation that throws is sent
                        // again on the next try.
                        r.SetCNFEnviado(true);
                    } else {
                        FTEF->NCN(r.Rede, r.NSU, r.Finalizacao, r.ValorTotal, r.DocumentoVinculado);
                        desfeita = true;
                    }
                }
                // An undone transaction loses its files even when the caller keeps the others,
                // since it is about to leave the list.
                if (ApagarRespostasPendentes || desfeita) {
                    ApagarArquivoTEF(r.ArqRespPendente);
                    ApagarArquivoTEF(r.ArqBackup());
                }
                break;
            } catch (const std::exception& e) {
                FTEF->GravaLog("ConfirmarTransacoesPendentes: " + std::string(e.what()));
                if (tentativa >= kTentativasPendente) {
                    // Its backup stays: the next start-up takes it up again.
                    DoExibeMsg(M::opmOK, "Não foi possível confirmar a transação TEF.\n" + Descrever(r) +
                                             "\nEla será tratada na próxima inicialização.");
                    break;
                }
            }
        }
        if (desfeita) {
            // The copy has to be taken before Delete, because r refers to the entry being removed.
            // The clones then feed the event for undone transactions.
            desfeitas.Add(r.Clone());
            FRespostasPendentes.Delete(i);
        } else {
            ++i;
        }
    }
    if (FRespostasPendentes.Count() > 0 && OnDepoisConfirmarTransacoes) OnDepoisConfirmarTransacoes(FRespostasPendentes);
    if (desfeitas.Count() > 0 && OnDepoisCancelarTransacoes) OnDepoisCancelarTransacoes(desfeitas);
    // Comes after the events, because the first of them receives this very list.
    if (ApagarRespostasPendentes) FRespostasPendentes.Clear();
}

// Asks every enabled and initialised manager to undo what it has pending, not just those with an
// entry in the list. The list is emptied even if one of them throws, and that exception ends the
// loop.
void TDAZaTEFD::CancelarTransacoesPendentes() {
    try {
        for (auto& g : FTEFList)
            if (g->Habilitado && g->Inicializado()) {
                SetGPAtual(g->Tipo());
                g->CancelarTransacoesPendentesClass();
            }
    } catch (...) {
        FRespostasPendentes.Clear();
        throw;
    }
    FRespostasPendentes.Clear();
}

// Deletes the response file and the backup of each pending response, with a limited number of
// tries. A file that cannot be deleted is reported and the next response is taken up, so the list
// ends empty in any case.
void TDAZaTEFD::ApagarRespostasPendentes() {
    FTEF->GravaLog("ApagarRespostasPendentes");
    for (int i = 0; i < FRespostasPendentes.Count(); ++i) {
        TDAZaTEFDResp& r = Pendente(FRespostasPendentes, i);
        SetGPAtual(r.TipoGP);
        for (int tentativa = 1;; ++tentativa) {
            try {
                ApagarArquivoTEF(r.ArqRespPendente);
                ApagarArquivoTEF(r.ArqBackup());
                break;
            } catch (const std::exception& e) {
                if (tentativa >= kTentativasPendente) {
                    DoExibeMsg(M::opmOK, "Não foi possível apagar os arquivos da transação TEF.\n" + Descrever(r) +
                                             "\n" + e.what());
                    break;
                }
            }
        }
    }
    FRespostasPendentes.Clear();
}

}  // namespace vantre
