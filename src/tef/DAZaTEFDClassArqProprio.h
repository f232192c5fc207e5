#pragma once
// What the two card clients with files of their own (Banese's and TicketCar's) share: neither is
// reached through the field-file exchange of the common managers, neither answers an is-alive
// request, cheques and undos are not theirs, and both confirm the payment inside their own
// exchange, so an approval is pending only for the fiscal coupon: it is backed up, registered and
// printed like any other, but it is never undone from here (the operator cancels it in the card's
// own program).

#include "tef/DAZaTEFDClass.h"

#include <string>
#include <vector>

namespace vantre {

// A field text as these clients' files hold it: control characters, characters above 127 (as
// bytes of the 8-bit code page) and the backslash become "\x" and two hexadecimal digits.
std::string EscaparTextoTEF(const std::string& texto);
std::string DesescaparTextoTEF(const std::string& texto);

class TDAZaTEFDClassArqProprio : public TDAZaTEFDClass {
public:
    explicit TDAZaTEFDClassArqProprio(TDAZaTEFD* owner);

    // The approval (already confirmed to the client) joins the pending list with its backup and
    // is registered on the coupon.
    bool ProcessarRespostaPagamento(const std::string& IndiceFPG_ECF, double Valor) override;
    // An answer left by an interrupted exchange is not a field response that could be undone: the
    // operator is told to check the card's program and the file is discarded.
    void Inicializar() override;
    // Undoing what the backups hold: nothing can be undone from here. Each backup is one charge
    // that stands: the application may take it as confirmed (OnResolverPendente); otherwise the
    // operator is told which one to cancel in the card's program. None counts as undone.
    void CancelarTransacoesPendentesClass() override;
    void VerificaAtivo() override {}
    bool CHQ(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado = "",
             const std::string& CMC7 = "", char TipoPessoa = ' ', const std::string& DocumentoPessoa = "",
             TDateTime DataCheque = TDateTime(), const std::string& Banco = "", const std::string& Agencia = "",
             const std::string& AgenciaDC = "", const std::string& Conta = "", const std::string& ContaDC = "",
             const std::string& Cheque = "", const std::string& ChequeDC = "",
             const std::string& Compensacao = "") override;
    void NCN() override {}
    void NCN(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao, double Valor = 0,
             const std::string& DocumentoVinculado = "") override {}
    // A confirmed payment can only be cancelled in the card's program: the operator is told so
    // and the answer is false.
    bool CNC() override;
    bool CNC(const std::string& Rede, const std::string& NSU, TDateTime DataHoraTransacao, double Valor,
             const std::string& CodigoAutorizacaoTransacao = "") override;

    // Confirms the transactions of this manager's backups whose linked document was not yet
    // processed, deletes those backups and asks the operator to reprint the last coupon. Not
    // called by the component.
    void ConfirmarEReimprimirTransacoesPendentes();

protected:
    // The start of an exchange: refused while a wait runs; the four exchange files deleted.
    void IniciarTroca();
    // Writes the lines (CR LF after each, 8-bit code page) to ArqTemp and renames it to ArqReq.
    void EntregarRequisicao(const std::vector<std::string>& linhas);
    // Waits for the file, sleeping EsperaSleep and calling OnAguardaResp with the seconds
    // elapsed, without a limit of its own; false when the application interrupted the wait.
    bool AguardarArquivo(const std::string& arquivo);
    // Prints receipt lines as one managerial report. A printer failure (and, with
    // `vazioEhFalha`, an empty receipt) asks "Impressora não responde" / "Deseja imprimir
    // novamente ?": Yes frees the printer and tries again, No gives up (false). With
    // `bloquearEMostrar` keyboard and mouse are blocked and "IMPRIMINDO..." stays at least 5 s.
    bool ImprimirLinhas(const std::vector<std::string>& linhas, bool bloquearEMostrar, bool vazioEhFalha);
    // The response of a confirmed approval: TipoGP, the fields of the exchange, then the internal
    // ones; it carries CNFEnviado (the client confirmed it inside the exchange).
    void MontarResposta(const std::string& hora, const std::string& header, const std::vector<std::string>& comprovante,
                        const std::string& IndiceFPG_ECF, double Valor, const std::string& textoOperador = "");
    std::string HoraDaTroca() const;  // "HHNNSS", the NSU of these clients' approvals

    bool fpViaClienteReduzidaDoComponente = false;  // the pending copy takes ImprimirViaClienteReduzida

private:
    std::vector<std::string> FDocumentosProcessados;
};

}  // namespace vantre
