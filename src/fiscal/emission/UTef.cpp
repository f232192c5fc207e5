/*
 * Runs card, cheque and PIX charges through one TEF component on closing screens without a fiscal
 * printer, and answers the component's printer commands from a simulated printer state. A charge
 * sets the amount, voucher line and state, waits for the manager, then copies the last pending
 * response into the caller's RespostaCartao. While the manager works, the component calls back
 * into the handlers below, which read those same fields, so they have to be set before the request
 * is sent. The charge then stays pending until ConfirmaTransacao prints it or DesfazTransacao
 * undoes it. Charges left over from an earlier run are settled through LigaRecuperacao, which is
 * bound before a manager starts.
 */
#include "fiscal/emission/UTef.h"

#include "fiscal/emission/UGerenciaTef.h"

#include <chrono>

#include "base/Dialogs.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "fiscal/model/pcnConversao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/TelaTef.h"
#include "tef/DAZaTEFDCliSiTef.h"
#include "tef/DAZaTEFDElgin.h"
#include "tef/DAZaTEFDPayGoWeb.h"
#include "tef/DAZaTEFPGWebAPIConsts.h"
#include "tef/screens/DialogosTEF.h"

namespace vantre {

TFTef* FTef = nullptr;

namespace {

// A zero date becomes an empty string, which LeDataHora turns back into a zero date, so an unknown
// time survives the round trip through RespostaCartao.
std::string DataHora(TDateTime d) { return d.IsZero() ? std::string() : FormatDateTime("yyyy-mm-dd hh:nn:ss", d); }

// Reads the layout DataHora writes, by fixed positions: in "2024-03-05 14:07:09" the year starts
// at 0, month at 5, day at 8, hour at 11, minute at 14 and second at 17. The separators are not
// checked. Text shorter than 19 characters, or numbers that form no valid date, give a zero date.
TDateTime LeDataHora(const std::string& s) {
    DateParts p;
    if (s.size() < 19) return TDateTime();
    p.Year = std::atoi(s.substr(0, 4).c_str());
    p.Month = std::atoi(s.substr(5, 2).c_str());
    p.Day = std::atoi(s.substr(8, 2).c_str());
    p.Hour = std::atoi(s.substr(11, 2).c_str());
    p.Minute = std::atoi(s.substr(14, 2).c_str());
    p.Second = std::atoi(s.substr(17, 2).c_str());
    TDateTime d;
    return TryEncodeDateTime(p, d) ? d : TDateTime();
}

// Classes a response by its header, which decides how the recovery looks it up. A response without
// a header counts as a sale, so it is settled like a charge and not set aside as Outra.
PendenteTef TipoPendente(const TDAZaTEFDResp& r) {
    if (r.Header == "CNC") return PendenteTef::Cancelamento;
    if (r.Header == "CRT" || r.Header == "CHQ" || r.Header == "PIX" || r.Header == "PRE" || r.Header.empty())
        return PendenteTef::Venda;
    return PendenteTef::Outra;
}

// The voucher lines go to the open closing screen; an error is the command's failure (0).
int Escreve(TFTef& t, const std::vector<std::string>& linhas, bool na_linha) {
    TelaTef* tela = TelaTefAberta();
    // With no closing screen open the lines are dropped and the command still succeeds; a 0 here
    // would tell the component that the printer failed.
    if (!tela) return 1;
    // Lines that belong to a payment go to the number held in campo ("1" gives 1, empty text gives
    // 0); general lines such as the paper cut go to 0.
    const int linha = na_linha ? std::atoi(t.campo.c_str()) : 0;
    tela->AdicionaComprovante(linha, linhas);
    return 1;
}

// The open closing screen's wait panel, shown while the manager is awaited (Esc on it stops the
// wait) and hidden again however the call ends.
class PainelAguarde {
public:
    PainelAguarde() : tela_(TelaTefAberta()) {
        if (tela_) tela_->MostraAguardeTef(true);
    }
    ~PainelAguarde() {
        // The wait handles window messages, so the screen may have closed or been replaced
        // meanwhile. The stored pointer is only compared with the open screen and is used just
        // when they are the same.
        if (tela_ && tela_ == TelaTefAberta()) tela_->MostraAguardeTef(false);
    }
    PainelAguarde(const PainelAguarde&) = delete;
    PainelAguarde& operator=(const PainelAguarde&) = delete;

private:
    TelaTef* tela_;
};

}  // namespace

// Read afresh from the project settings on each call. The texts are trimmed, so a setting of
// blanks counts as not set in AplicaPastas.
ConfiguracaoTef LeConfiguracaoTef() {
    const Projeto& p = ProjetoAtual();
    ConfiguracaoTef c;
    c.tipo = p.dTEF_TIPO;
    c.vias = Trim(p.dTEF_VIAS);
    c.pasta_req = Trim(p.dTEF_REQ);
    c.pasta_rep = Trim(p.dTEF_REP);
    return c;
}

TDAZaTEFDTipo TipoGPConfiguracao(int tipo) {
    // The setting is the ordinal of the enum, so the range is checked before the cast. It runs
    // from 1 to gpTefElgin; 0, negative or larger values become gpTefDial.
    if (tipo <= 0 || tipo > int(TDAZaTEFDTipo::gpTefElgin)) return TDAZaTEFDTipo::gpTefDial;
    return TDAZaTEFDTipo(tipo);
}

IdentidadeTef IdentidadeResposta(const TDAZaTEFDResp& r, bool cancelamento) {
    IdentidadeTef i;
    i.estacao = NomeComputador();
    i.tipo_gp = int(r.TipoGP);
    i.rede = r.Rede;
    // A cancellation has an NSU of its own, but the row to find is that of the cancelled charge,
    // so the cancelled NSU is preferred and the response's own is used only when that one is
    // blank. The finalization is left empty for the same reason.
    i.nsu = cancelamento && !Trim(r.NSUTransacaoCancelada).empty() ? r.NSUTransacaoCancelada : r.NSU;
    i.finalizacao = cancelamento ? std::string() : r.Finalizacao;
    i.documento = r.DocumentoVinculado;
    return i;
}

TFTef::TFTef() {
    TDAZaTEFD& c = DAZaTEFDNfce;
    // Several cards may pay one sale, up to five, and the component does not finish the coupon by
    // itself. Approved charges therefore gather in its pending list, on which ConfirmaTransacao
    // and DesfazTransacao work.
    c.SetMultiplosCartoes(true);
    c.SetNumeroMaximoCartoes(5);
    c.SetAutoFinalizarCupom(false);
    c.SetEsperaSTS(7);
    // The handlers capture this. That holds because the component is a member and the class cannot
    // be copied, so the pointer stays valid as long as the component does.
    c.OnAguardaResp = [this](const std::string& a, int s, bool& i) { DAZaTEFDNfceAguardaResp(a, s, i); };
    c.OnExibeMsg = [this](TDAZaTEFDOperacaoMensagem o, const std::string& m, int& r) { DAZaTEFDNfceExibeMsg(o, m, r); };
    c.OnBloqueiaMouseTeclado = [this](bool b, bool& t) { DAZaTEFDNfceBloqueiaMouseTeclado(b, t); };
    c.OnComandaECF = [this](TDAZaTEFDOperacaoECF o, TDAZaTEFDResp& r, int& ret) { DAZaTEFDNfceComandaECF(o, r, ret); };
    c.OnComandaECFSubtotaliza = [this](double d, int& r) { DAZaTEFDNfceComandaECFSubtotaliza(d, r); };
    c.OnComandaECFAbreVinculado = [this](const std::string& coo, const std::string& i, double v, int& r) {
        DAZaTEFDNfceComandaECFAbreVinculado(coo, i, v, r);
    };
    c.OnComandaECFImprimeVia = [this](TDAZaTEFDTipoRelatorio t, int v, const std::vector<std::string>& img, int& r) {
        DAZaTEFDNfceComandaECFImprimeVia(t, v, img, r);
    };
    c.OnInfoECF = [this](TDAZaTEFDInfoECF o, std::string& r) { DAZaTEFDNfceInfoECF(o, r); };
    c.OnAntesFinalizarRequisicao = [this](TDAZaTEFDReq& r) { DAZaTEFDNfceAntesFinalizarRequisicao(r); };
    c.OnAntesCancelarTransacao = [this](TDAZaTEFDResp& r) { DAZaTEFDNfceAntesCancelarTransacao(r); };
    auto& web = c.Gerenciador<TDAZaTEFDPayGoWeb>(TDAZaTEFDTipo::gpPayGoWeb);
    web.SetSuportaViasDiferenciadas(true);
    web.SetUtilizaSaldoTotalVoucher(false);
    web.SetConfirmarTransacoesPendentes(true);
    web.SetPerguntarCartaoDigitadoAposCancelarLeitura(false);
    // The operator's dialogs of the managers that ask through events of their own, then the
    // recovery's decision: both before any manager starts.
    VinculaDialogosTEF(c);
    LigaRecuperacao(c);
}

TFTef::~TFTef() {
    // Clears the global only when it points to this object, so destroying another instance leaves
    // the program's own in place.
    if (FTef == this) FTef = nullptr;
}

void TFTef::LigaRecuperacao(TDAZaTEFD& c) {
    // The component's own proposal arrives in confirmar and is passed on as the last argument; the
    // answer of ResolvePendenteTef then replaces it.
    c.OnResolverPendente = [](TDAZaTEFDResp& r, bool& confirmar) {
        const PendenteTef tipo = TipoPendente(r);
        confirmar = ResolvePendenteTef(IdentidadeResposta(r, tipo == PendenteTef::Cancelamento), tipo, confirmar);
    };
    // Shared by the confirmed and the undone lists, which differ only in the flag recorded.
    // Entries that are not a TDAZaTEFDResp are skipped, since the identity needs the fields of
    // that type.
    auto registra = [](TDAZaTEFDRespostasPendentes& lista, bool confirmadas) {
        for (int i = 0; i < lista.Count(); ++i) {
            auto* r = dynamic_cast<TDAZaTEFDResp*>(&lista.Objects(i));
            if (!r) continue;
            const PendenteTef tipo = TipoPendente(*r);
            RegistraPendenteTef(IdentidadeResposta(*r, tipo == PendenteTef::Cancelamento), tipo, confirmadas);
        }
    };
    c.OnDepoisConfirmarTransacoes = [registra](TDAZaTEFDRespostasPendentes& l) { registra(l, true); };
    c.OnDepoisCancelarTransacoes = [registra](TDAZaTEFDRespostasPendentes& l) { registra(l, false); };
    // PayGo Web asks again after the component's choice: the same decision.
    auto& web = c.Gerenciador<TDAZaTEFDPayGoWeb>(TDAZaTEFDTipo::gpPayGoWeb);
    web.OnAvaliarTransacaoPendente = [](uint32_t& status, const std::string&, TDAZaTEFDResp& r) {
        const PendenteTef tipo = TipoPendente(r);
        // The status is reduced to a yes or no for the shared decision: the two confirming codes
        // count as a proposal to confirm, and the rest as a proposal to undo. The result is
        // written back as one of the two MANU_AUT codes, whichever code came in.
        const bool confirmar =
            ResolvePendenteTef(IdentidadeResposta(r, tipo == PendenteTef::Cancelamento), tipo,
                               status == PWCNF_CNF_AUTO || status == PWCNF_CNF_MANU_AUT);
        status = confirmar ? PWCNF_CNF_MANU_AUT : PWCNF_REV_MANU_AUT;
    };
}

// Has to run before the manager starts, so that it starts with the configured folders. The copy
// count applies to whatever manager kind is given, while the folders concern only those that
// exchange text files.
void TFTef::AplicaPastas(TDAZaTEFDTipo tipo) {
    const ConfiguracaoTef cfg = LeConfiguracaoTef();
    TDAZaTEFDClass* g = DAZaTEFDNfce.Gerenciador(tipo);
    if (!g) return;
    if (!cfg.vias.empty()) {
        // Text that is not a number reads as 0, and 0 or less leaves the component's own count:
        // "2" sets two copies, "0" and "abc" change nothing.
        const int vias = std::atoi(cfg.vias.c_str());
        if (vias > 0) DAZaTEFDNfce.SetNumVias(vias);
    }
    if (!g->EhArquivoTXT()) return;
    // Only the folder is replaced and the manager's file name is kept: "a/b/x.001" gives "x.001",
    // which is then put after the configured folder. Both slash kinds are accepted as separators.
    auto nome = [](const std::string& caminho) {
        const size_t p = caminho.find_last_of("/\\");
        return p == std::string::npos ? caminho : caminho.substr(p + 1);
    };
    if (!cfg.pasta_req.empty()) {
        // The temporary file moves together with the request file, as both belong to the outgoing
        // side; the status and response files below follow the response folder.
        g->SetArqTemp(IncluiBarra(cfg.pasta_req) + nome(g->ArqTemp()));
        g->SetArqReq(IncluiBarra(cfg.pasta_req) + nome(g->ArqReq()));
    }
    if (!cfg.pasta_rep.empty()) {
        g->SetArqSTS(IncluiBarra(cfg.pasta_rep) + nome(g->ArqSTS()));
        g->SetArqResp(IncluiBarra(cfg.pasta_rep) + nome(g->ArqResp()));
    }
}

bool TFTef::Inicializa(int tipo_gp) {
    // A second call changes nothing: once the component reports itself started, the kind asked for
    // and the current folders are not looked at again.
    if (DAZaTEFDNfce.Inicializado(TDAZaTEFDTipo::gpNenhum)) return true;
    // Its start would undo an approval a fiscal-printer coupon still waits to settle.
    VerificaCartaoDeCupomPendente();
    const TDAZaTEFDTipo tipo = TipoGPConfiguracao(tipo_gp);
    AplicaPastas(tipo);
    DAZaTEFDNfce.Inicializar(tipo);
    return true;
}

// Translates the payment code into what the current manager kind expects, sends the request, then
// fills the Resp fields from the newest pending response. The code and the operation are stored
// first because DAZaTEFDNfceAntesFinalizarRequisicao reads them while the request is being built.
bool TFTef::AdicionarPagamento(const std::string& Indice, double AValor, int AOperacaoCRT) {
    FIndicePagto = Indice;
    FOperacaoCRT = AOperacaoCRT;
    TDAZaTEFD& c = DAZaTEFDNfce;
    const TDAZaTEFDTipo gp = c.GPAtual();
    auto* web = gp == TDAZaTEFDTipo::gpPayGoWeb ? &c.Gerenciador<TDAZaTEFDPayGoWeb>(gp) : nullptr;
    auto* clisitef = gp == TDAZaTEFDTipo::gpCliSiTef ? &c.Gerenciador<TDAZaTEFDCliSiTef>(gp) : nullptr;
    auto* elgin = gp == TDAZaTEFDTipo::gpTefElgin ? &c.Gerenciador<TDAZaTEFDElgin>(gp) : nullptr;
    // The manager objects outlive a payment, so the options left by the previous one are cleared;
    // otherwise a PIX payment type could go along with the next card.
    if (web) web->ParametrosAdicionais().Clear();
    if (clisitef) clisitef->OperacaoCRT = 0;
    // A payment begins: the simulated coupon is in payment whatever the last voucher left it in
    // (a closed report after a card or an undo would refuse the next card).
    estadoSimuladoEcf = tEstadoEcfSimulado::tpsPagamento;

    bool ok = false;
    if (Indice == "02") {
        ok = c.CHQ(AValor, "01", "", "", 'F');
    } else if (Indice == "03" || Indice == "04" || Indice == "06") {
        if (web) {
            if (Indice == "06") {
                web->ParametrosAdicionais().SetValueInfo(PWINFO_PAYMNTTYPE, "1");
                web->ParametrosAdicionais().SetValueInfo(PWINFO_CARDTYPE, "04");
            } else {
                web->ParametrosAdicionais().SetValueInfo(PWINFO_CARDTYPE, Indice == "03" ? "01" : "02");
                web->ParametrosAdicionais().SetValueInfo(PWINFO_FINTYPE, "01");
            }
        }
        // A voucher ("06") sets nothing here and goes out with the 0 assigned above; credit sends
        // 3 and debit 2.
        if (clisitef && Indice != "06") clisitef->OperacaoCRT = Indice == "03" ? 3 : 2;
        if (elgin) elgin->OperacaoCRT = AOperacaoCRT;
        ok = c.CRT(AValor, "01", "", 0);
    } else if (Indice == "05") {
        // Elgin has a PIX operation of its own. For the other managers PIX is a CRT request,
        // marked as PIX by the options set here or, for PayGo, by the fields that FTestePayGo
        // makes the request handler add.
        if (elgin) {
            ok = elgin->PIX(AValor, "01", "", 0);
        } else {
            FTestePayGo = 27;
            if (web) web->ParametrosAdicionais().SetValueInfo(PWINFO_PAYMNTTYPE, "8");
            if (clisitef) {
                clisitef->Restricoes = "{DevolveStringQRCode=0}";
                clisitef->OperacaoCRT = 122;
            }
            ok = c.CRT(AValor, "01", "", 0);
        }
    } else {
        // Any other code needs no manager, so it succeeds without a request.
        return true;
    }
    if (!ok) return false;

    TDAZaTEFDRespostasPendentes& p = c.RespostasPendentes();
    if (p.Count() == 0) return true;
    // With several cards the earlier approvals are still in the list, so the charge just made is
    // the last entry.
    const TDAZaTEFResp& r = p.Objects(p.Count() - 1);
    RespNsu = r.NSU;
    RespRede = r.Rede;
    RespRedeCNPJ = r.NFCeSAT.CNPJCredenciadora;
    RespBin = r.BIN;
    RespDonoCartao = r.NFCeSAT.DonoCartao;
    RespCAut = r.CodigoAutorizacaoTransacao;
    RespDataExp = r.NFCeSAT.DataExpiracao;
    std::string bandeira;
    bool decide = false;
    if (gp == TDAZaTEFDTipo::gpTefDialScopeGetcard) {
        auto& rr = const_cast<TDAZaTEFResp&>(r);
        bandeira = r.NFCeSAT.Bandeira;
        std::string d;
        // Keeps the digits only, so a masked "****1234" becomes "1234".
        for (char ch : rr.LeInformacao(29, 11).AsString())
            if (ch >= '0' && ch <= '9') d += ch;
        RespUltQuatrodigitos = d;
        RespTxidPix = rr.LeInformacao(521, 1).AsString();
        RespE2ePix = rr.LeInformacao(521, 2).AsString();
        decide = true;
    } else if (gp == TDAZaTEFDTipo::gpTefElgin) {
        if (RespRedeCNPJ == "00000000000000") RespRedeCNPJ = "01027058000191";
        bandeira = r.CodigoBandeiraPadrao;
        RespUltQuatrodigitos = r.NFCeSAT.UltimosQuatroDigitos;
        decide = true;
    }
    if (decide) {
        // The brand tables are looked up with two characters, so a longer code is cut to its end:
        // "00003" becomes "03".
        if (bandeira.size() > 2) bandeira = bandeira.substr(bandeira.size() - 2);
        RespCodbandeira = bandeira;
        RespBandeira.clear();
        if (!bandeira.empty()) {
            bool valido = false;
            const TpcnBandeiraCartao b = StrToBandeiraCartao(valido, bandeira);
            // An unknown code gets the description of code "99", while RespCodbandeira keeps the
            // code as received. An empty code leaves the description empty.
            RespBandeira = valido ? BandeiraCartaoToDescricao(b) : BandeiraCartaoToDescricao(StrToBandeiraCartao(valido, "99"));
        }
    }
    return true;
}

// Joins the Resp fields with details read from the newest pending entry, so it must run while the
// charge is still in the list, before it is confirmed or undone. The const_cast is there only to
// reach the list, which is read and not changed.
void TFTef::CopiaResposta(RespostaCartao& resposta) const {
    resposta.autorizacao = RespCAut;
    resposta.codbandeira = RespCodbandeira;
    resposta.descbandeira = RespBandeira;
    resposta.rede = RespRede;
    resposta.nsu = RespNsu;
    resposta.estacao = NomeComputador();
    resposta.tipo_gp = TipoGerenciador();
    TDAZaTEFDRespostasPendentes& p = const_cast<TDAZaTEFD&>(DAZaTEFDNfce).RespostasPendentes();
    if (p.Count() > 0) {
        const TDAZaTEFResp& r = p.Objects(p.Count() - 1);
        resposta.finalizacao = r.Finalizacao;
        resposta.documento = r.DocumentoVinculado;
        // The host's time is preferred and the workstation's is the fallback; if both are zero the
        // text is empty. DesfazTransacao later sends this time back to identify the charge.
        resposta.data_hora_transacao =
            DataHora(!r.DataHoraTransacaoHost.IsZero() ? r.DataHoraTransacaoHost : r.DataHoraTransacaoLocal);
        // Decides how the charge can be undone later: DesfazTransacao sends NCN while no
        // confirmation has gone out and CNC once one has.
        if (auto* d = dynamic_cast<const TDAZaTEFDResp*>(&r)) resposta.cnf_enviado = d->CNFEnviado();
    }
    // When the response names no linked document, the one given to CRT is used.
    if (resposta.documento.empty()) resposta.documento = documento_;
}

bool TFTef::AdicionarPagamento(const std::string& indice, double valor, int operacao, RespostaCartao& resposta) {
    // valorInformado answers the component's subtotal question and campo places the voucher lines,
    // so both are set before the request. documento_ is emptied so that the document of an earlier
    // CRT does not end up in this response.
    valorInformado = valor;
    campo = "1";
    documento_.clear();
    // Lives until the method returns, so the panel is hidden on refusal, on success and on an
    // exception alike.
    PainelAguarde aguarde;
    if (!AdicionarPagamento(indice, valor, operacao)) return false;
    CopiaResposta(resposta);
    return true;
}

// Charge for a caller that chooses its own payment index, linked document and voucher line; no
// payment code is translated into manager options here.
bool TFTef::CRT(double valor, const std::string& indice, const std::string& documento, const std::string& campo_,
                RespostaCartao& resposta) {
    valorInformado = valor;
    campo = campo_;
    documento_ = documento;
    TomaInterrupcaoTef();  // a request left from an earlier wait does not stop this one
    estadoSimuladoEcf = tEstadoEcfSimulado::tpsPagamento;  // as in AdicionarPagamento
    PainelAguarde aguarde;
    if (!DAZaTEFDNfce.CRT(valor, indice, documento, 0)) return false;
    TDAZaTEFDRespostasPendentes& p = DAZaTEFDNfce.RespostasPendentes();
    if (p.Count() > 0) {
        const TDAZaTEFResp& r = p.Objects(p.Count() - 1);
        RespNsu = r.NSU;
        RespRede = r.Rede;
        RespCAut = r.CodigoAutorizacaoTransacao;
    }
    CopiaResposta(resposta);
    return true;
}

// Confirmation is the result of printing: the pending vouchers go through the print handlers into
// the closing screen, and a list that is not empty afterwards means that something is still
// unsettled.
bool TFTef::ConfirmaTransacao(const RespostaCartao& resposta) {
    estadoSimuladoEcf = tEstadoEcfSimulado::tpsLivre;
    DAZaTEFDNfce.ImprimirTransacoesPendentes();
    if (DAZaTEFDNfce.RespostasPendentes().Count() != 0) return false;
    // A voucher the operator gave up printing makes the component undo the charge instead (its
    // row is then "D"): that is no confirmation.
    IdentidadeTef id;
    id.estacao = resposta.estacao;
    id.tipo_gp = resposta.tipo_gp;
    id.rede = resposta.rede;
    id.nsu = resposta.nsu;
    id.finalizacao = resposta.finalizacao;
    const auto linha = LocalizaTransacaoTef(id);
    // Only a row marked "D" turns the result to false; when no row is found the charge counts as
    // confirmed, because the list was already empty.
    return !(linha && linha->situacao == 'D');
}

// Picks one of three ways by how far the charge got: still pending, NCN and removal from the list;
// no longer listed but not confirmed, NCN from the saved data; confirmed, a CNC cancellation. Only
// the CNC reports the manager's answer, the other two return true once the request was made.
bool TFTef::DesfazTransacao(double valor, const std::string& documento, const RespostaCartao& resposta) {
    TDAZaTEFD& c = DAZaTEFDNfce;
    // The cancellation prints its report on the simulated printer, which must be free, and stay
    // free while the manager is awaited (the wait marks a payment otherwise, which no command of
    // the simulated printer clears).
    estadoSimuladoEcf = tEstadoEcfSimulado::tpsLivre;
    // Sets the flag that DAZaTEFDNfceAguardaResp checks and puts the earlier value back on each
    // way out, exceptions included. Left on, it would stop later payments from being marked as in
    // payment.
    struct Cancelando {
        bool& f;
        const bool antes;
        explicit Cancelando(bool& flag) : f(flag), antes(flag) { f = true; }
        ~Cancelando() { f = antes; }
    } cancelando(cancelarTransacaoTef);
    PainelAguarde aguarde;
    // Still in the component's pending list (approved, not confirmed): dropped there.
    TDAZaTEFDRespostasPendentes& p = c.RespostasPendentes();
    for (int i = 0; i < p.Count(); ++i) {
        const TDAZaTEFResp& r = p.Objects(i);
        // Network and NSU must both agree, since two networks may give out the same NSU.
        if (r.NSU == resposta.nsu && r.Rede == resposta.rede) {
            c.NCN(r.Rede, r.NSU, r.Finalizacao, valor, documento);
            // Deleted only after the NCN, because r refers to an entry of the list. The method
            // returns at once, so the loop does not go on over the shortened list.
            p.Delete(i);
            return true;
        }
    }
    if (!resposta.cnf_enviado) {
        c.NCN(resposta.rede, resposta.nsu, resposta.finalizacao, valor, documento);
        return true;
    }
    // The original time and authorization identify the confirmed charge to the manager. A saved
    // time that is missing or unreadable is passed as a zero date.
    return c.CNC(resposta.rede, resposta.nsu, LeDataHora(resposta.data_hora_transacao), valor, resposta.autorizacao);
}

std::vector<TransacaoCartao> TFTef::CancelaTransacoesVenda(int id_venda, std::vector<TransacaoCartao> transacoes) {
    return CancelaTransacoesVendaTEF(id_venda, std::move(transacoes), valorInformado);
}

// ---- the component's handlers ----

void TFTef::DAZaTEFDNfceAguardaResp(const std::string&, int, bool& Interromper) {
    // Runs again and again during a wait, so a cancellation has to be told apart here; otherwise
    // the free state set by DesfazTransacao would be overwritten.
    if (!cancelarTransacaoTef) estadoSimuladoEcf = tEstadoEcfSimulado::tpsPagamento;
    const TDAZaTEFDTipo gp = DAZaTEFDNfce.GPAtual();
    // These managers talk to the operator during the wait, so input is released for the answers.
    if ((gp == TDAZaTEFDTipo::gpCliSiTef || gp == TDAZaTEFDTipo::gpVeSPague) && DAZaTEFDNfce.TecladoBloqueado())
        DAZaTEFDNfce.BloquearMouseTeclado(false);
    // Pending input is handled first, so that an Esc pressed since the last call is already seen
    // by the check below.
    ProcessMessages();
    // Esc on the wait panel, confirmed: the wait ends; a late approval is undone at the next start.
    if (TomaInterrupcaoTef()) Interromper = true;
}

void TFTef::DAZaTEFDNfceExibeMsg(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem, int& AModalResult) {
    using O = TDAZaTEFDOperacaoMensagem;
    switch (Operacao) {
        case O::opmOK:
            MessageBox(Mensagem, "Informação", DialogIcon::Information);
            AModalResult = mrOk;
            break;
        case O::opmYesNo:
            AModalResult = MessageBox(Mensagem, "Confirmação", DialogIcon::Question, DialogButtons::YesNo) ==
                                   DialogResult::Yes
                               ? mrYes
                               : mrNo;
            break;
        case O::opmExibirMsgOperador:
        case O::opmRemoverMsgOperador:
        case O::opmExibirMsgCliente:
        case O::opmRemoverMsgCliente:
            // Showing and removing take the same path, with Mensagem as the new text; the flag
            // only chooses between the operator's and the customer's message.
            if (TelaTef* t = TelaTefAberta(true))
                t->MostraMensagem(Operacao == O::opmExibirMsgOperador || Operacao == O::opmRemoverMsgOperador, Mensagem);
            break;
        case O::opmDestaqueVia:
            if (TelaTef* t = TelaTefAberta(true)) {
                // The countdown borrows the operator's message line, so the text found there is
                // kept and put back afterwards.
                const std::string antes = t->MensagemOperador();
                const int64_t inicio = DAZaTEFDNfce.AgoraMs();
                for (int64_t agora = inicio; agora - inicio < 3000; agora = DAZaTEFDNfce.AgoraMs()) {
                    // Whole seconds, rounded down: at 0 ms it shows 3, at 200 ms (2800 / 1000) it
                    // shows 2, and from just after 2000 ms until the end it shows 0.
                    const int restam = int((3000 - (agora - inicio)) / 1000);
                    t->MostraMensagem(true, Mensagem + " " + std::to_string(restam));
                    // Without this the screen would not repaint during the three seconds and the
                    // countdown would not be seen.
                    ProcessMessages();
                    DAZaTEFDNfce.Dormir(200);
                }
                t->MostraMensagem(true, antes);
            }
            break;
    }
    ProcessMessages();
}

void TFTef::DAZaTEFDNfceBloqueiaMouseTeclado(bool Bloqueia, bool& Tratado) {
    if (TelaTef* t = TelaTefAberta()) t->HabilitaTelaTef(!Bloqueia);
    // Leaves the event marked as not handled, so the component still applies its own blocking
    // besides the closing screen's.
    Tratado = false;
}

// Plays the fiscal printer: commands that would print add lines to the closing screen, and some
// also move the simulated state. RetornoECF is 1 for success and 0 for failure.
void TFTef::DAZaTEFDNfceComandaECF(TDAZaTEFDOperacaoECF Operacao, TDAZaTEFDResp&, int& RetornoECF) {
    using O = TDAZaTEFDOperacaoECF;
    try {
        // Set first for the commands that write nothing, such as closing or cancelling the coupon.
        RetornoECF = 1;
        switch (Operacao) {
            case O::opeAbreGerencial: RetornoECF = Escreve(*this, {"Abre Gerencial"}, true); break;
            case O::opeFechaGerencial:
            case O::opeFechaVinculado:
                RetornoECF = Escreve(*this, {"</pular_linhas>", "</corte>"}, false);
                // Closing either kind of report leaves the printer in the report state, which the
                // next payment or confirmation replaces before its request.
                estadoSimuladoEcf = tEstadoEcfSimulado::tpsRelatorio;
                break;
            case O::opePulaLinhas: RetornoECF = Escreve(*this, {"</pular_linhas>", "</corte>"}, false); break;
            case O::opeSubTotalizaCupom: RetornoECF = Escreve(*this, {"Sub Totaliza"}, true); break;
            case O::opeFechaCupom: estadoSimuladoEcf = tEstadoEcfSimulado::tpsLivre; break;
            case O::opeCancelaCupom: break;
            case O::opeImprimePagamentos: RetornoECF = Escreve(*this, {"ImprimePagamentos"}, true); break;
        }
    } catch (const std::exception&) {
        // An error of the screen becomes a printer failure the component can deal with, and does
        // not pass through it as an exception.
        RetornoECF = 0;
    }
}

void TFTef::DAZaTEFDNfceComandaECFSubtotaliza(double, int& RetornoECF) {
    // Nothing is printed for a subtotal; only the state moves to payment, which the component then
    // reads through DAZaTEFDNfceInfoECF.
    estadoSimuladoEcf = tEstadoEcfSimulado::tpsPagamento;
    RetornoECF = 1;
}

void TFTef::DAZaTEFDNfceComandaECFAbreVinculado(const std::string&, const std::string&, double, int& RetornoECF) {
    try {
        RetornoECF = Escreve(*this, {"</zera>", "</linha_dupla>"}, false);
    } catch (const std::exception&) {
        RetornoECF = 0;
    }
}

void TFTef::DAZaTEFDNfceComandaECFImprimeVia(TDAZaTEFDTipoRelatorio, int, const std::vector<std::string>& Imagem,
                                             int& RetornoECF) {
    try {
        // The copy is stored as received under the line in campo, whatever its report type or copy
        // number.
        RetornoECF = Escreve(*this, Imagem, true);
    } catch (const std::exception&) {
        RetornoECF = 0;
    }
}

void TFTef::DAZaTEFDNfceInfoECF(TDAZaTEFDInfoECF Operacao, std::string& RetornoECF) {
    switch (Operacao) {
        // The subtotal is the amount of the current charge with two decimals, so the public charge
        // methods store valorInformado before they call the manager.
        case TDAZaTEFDInfoECF::ineSubTotal: RetornoECF = FormatFloat("0.00", valorInformado); break;
        case TDAZaTEFDInfoECF::ineEstadoECF: RetornoECF = LetraEstado(estadoSimuladoEcf); break;
        case TDAZaTEFDInfoECF::ineTotalAPagar: RetornoECF = "0"; break;
    }
}

// Last chance to add fields to a request before it is sent. The fields depend on the manager kind
// and on the payment code stored by AdicionarPagamento, and apart from the log line they are
// written for CRT requests only.
void TFTef::DAZaTEFDNfceAntesFinalizarRequisicao(TDAZaTEFDReq& Req) {
    const std::string h = Req.Header();
    const TDAZaTEFDTipo gp = DAZaTEFDNfce.GPAtual();
    if (h == "CRT") Req.GravaInformacao(777, 777, "REDECARD");
    AdicionarLinhaLog("Enviando: " + h + " ID: " + std::to_string(Req.ID()));
    const bool cartao = FIndicePagto == "03" || FIndicePagto == "04" || FIndicePagto == "06";
    if (gp == TDAZaTEFDTipo::gpTefElgin && h == "CRT" && cartao)
        Req.GravaInformacao(11, 0, std::to_string(FOperacaoCRT));
    // Credit and debit pass on the caller's operation, while PIX and voucher have fixed values:
    // "05" writes 51 and "06" writes 60.
    if (gp == TDAZaTEFDTipo::gpTefDialScopeGetcard && h == "CRT") {
        if (FIndicePagto == "03" || FIndicePagto == "04") Req.GravaInformacao(11, 0, std::to_string(FOperacaoCRT));
        else if (FIndicePagto == "05") Req.GravaInformacao(11, 0, "51");
        else if (FIndicePagto == "06") Req.GravaInformacao(11, 0, "60");
    }
    if (gp == TDAZaTEFDTipo::gpPayGo && h == "CRT") {
        if (FIndicePagto == "03" || FIndicePagto == "04") {
            Req.GravaInformacao(730, 0, "1");
            Req.GravaInformacao(731, 0, FIndicePagto == "03" ? "1" : "2");
            Req.GravaInformacao(732, 0, "1");
        }
        // Cleared only after the tests above have used it, so the code is not applied again to a
        // later request.
        FIndicePagto.clear();
        // The PIX path: with code "05" the block above writes nothing and these three fields are
        // added instead.
        if (FTestePayGo == 27) {
            Req.GravaInformacao(10, 0, "CERTIF");
            Req.GravaInformacao(749, 0, "8");
            Req.GravaInformacao(750, 0, "1");
        }
    }
    // The PIX mark serves a single request, so a card charged afterwards does not carry it.
    if (FTestePayGo > 0) FTestePayGo = 0;
}

void TFTef::DAZaTEFDNfceAntesCancelarTransacao(TDAZaTEFDResp&) {
    // The module's fiscal-printer component is never active on these screens.
    efetuou = 2;
}

std::string TFTef::LetraEstado(tEstadoEcfSimulado e) {
    switch (e) {
        case tEstadoEcfSimulado::tpsLivre: return "L";
        case tEstadoEcfSimulado::tpsVenda: return "V";
        case tEstadoEcfSimulado::tpsPagamento: return "P";
        case tEstadoEcfSimulado::tpsRelatorio: return "R";
        // Covers tpsSubTotal and tpsTotalPagar, which have no letter of their own.
        default: return "O";
    }
}

}  // namespace vantre
