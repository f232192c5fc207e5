#pragma once
// The PayGo Web manager of the TEF component: no exchange files; each operation (activation test,
// administrative menu, card and PIX payment, cheque, cancellation, pre-authorisation,
// confirmation, non-confirmation, customer document) is one transaction of the PayGo Web library
// through TDAZaTEFPGWebAPI, whose results become the numbered lines of the manager's response.
// From there the component treats the response as any other (receipts, the pending list, the
// backups that let an interrupted sale be confirmed or undone at the next start).
//
// The card number is kept only masked (first six and last four digits) in the response lines
// and so in every backup; the expiry and the holder stay out of the lines.

#include "tef/DAZaTEFDClass.h"
#include "tef/DAZaTEFPGWebAPI.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantre {

class TDAZaTEFDRespPayGoWeb : public TDAZaTEFDResp {
public:
    TDAZaTEFDRespPayGoWeb() { TipoGP = TDAZaTEFDTipo::gpPayGoWeb; }
    void ConteudoToProperty() override;
    std::unique_ptr<TDAZaTEFResp> Clone() const override;
};

// A result value as the response lines keep it, with "\x" and two hexadecimal digits turned back
// into that byte (the library's 8-bit text read as the program's text).
std::string DecodificarValorPayGoWeb(const std::string& valor);

using TDAZaTEFDAvaliarTransacaoPendente =
    std::function<void(uint32_t& Status, const std::string& Mensagem, TDAZaTEFDResp& Resp)>;

class TDAZaTEFDPayGoWeb : public TDAZaTEFDClass {
public:
    explicit TDAZaTEFDPayGoWeb(TDAZaTEFD* owner);
    ~TDAZaTEFDPayGoWeb() override;
    std::string ClassName() const override { return "TDAZaTEFDPayGoWeb"; }

    TDAZaTEFPGWebAPI& PGWebAPI() { return *FPGWebAPI; }

    // Settings kept in the wrapper.
    const std::string& CNPJEstabelecimento() const { return FPGWebAPI->CNPJEstabelecimento(); }
    void SetCNPJEstabelecimento(const std::string& v) { FPGWebAPI->SetCNPJEstabelecimento(v); }
    const std::string& PontoCaptura() const { return FPGWebAPI->PontoCaptura(); }
    void SetPontoCaptura(const std::string& v) { FPGWebAPI->SetPontoCaptura(v); }
    int PortaPinPad() const { return FPGWebAPI->PortaPinPad; }
    void SetPortaPinPad(int v) { FPGWebAPI->PortaPinPad = v; }
    bool SuportaViasDiferenciadas() const { return FPGWebAPI->SuportaViasDiferenciadas; }
    void SetSuportaViasDiferenciadas(bool v) { FPGWebAPI->SuportaViasDiferenciadas = v; }
    bool UtilizaSaldoTotalVoucher() const { return FPGWebAPI->UtilizaSaldoTotalVoucher; }
    void SetUtilizaSaldoTotalVoucher(bool v) { FPGWebAPI->UtilizaSaldoTotalVoucher = v; }
    bool ConfirmarTransacoesPendentes() const { return FPGWebAPI->ConfirmarTransacoesPendentesNoHost; }
    void SetConfirmarTransacoesPendentes(bool v) { FPGWebAPI->ConfirmarTransacoesPendentesNoHost = v; }
    bool PerguntarCartaoDigitadoAposCancelarLeitura() const { return FPGWebAPI->PerguntarCartaoDigitadoAposCancelarLeitura; }
    void SetPerguntarCartaoDigitadoAposCancelarLeitura(bool v) { FPGWebAPI->PerguntarCartaoDigitadoAposCancelarLeitura = v; }
    TDAZaTEFPGWebAPIExibicaoQRCode ExibicaoQRCode() const { return FPGWebAPI->ExibicaoQRCode; }
    void SetExibicaoQRCode(TDAZaTEFPGWebAPIExibicaoQRCode v) { FPGWebAPI->ExibicaoQRCode = v; }
    const std::string& PathDLL() const { return FPGWebAPI->PathLib(); }
    void SetPathDLL(const std::string& v) { FPGWebAPI->SetPathLib(v); }
    const std::string& DiretorioTrabalho() const { return FPGWebAPI->DiretorioTrabalho(); }
    void SetDiretorioTrabalho(const std::string& v) { FPGWebAPI->SetDiretorioTrabalho(v); }
    TDAZaTEFParametros& ParametrosAdicionais() { return FPGWebAPI->ParametrosAdicionais(); }

    // The library operation of each component operation.
    uint16_t OperacaoATV = PWOPER_NULL;
    uint16_t OperacaoADM = PWOPER_ADMIN;
    uint16_t OperacaoCRT = PWOPER_SALE;
    uint16_t OperacaoCHQ = PWOPER_CHECKINQ;
    uint16_t OperacaoCNC = PWOPER_SALEVOID;
    uint16_t OperacaoPRE = PWOPER_PREPAID;

    // The application's decision on a pending transaction (the host's or a backup's), after the
    // component's OnResolverPendente.
    TDAZaTEFDAvaliarTransacaoPendente OnAvaliarTransacaoPendente;

    // The manager interface.
    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    void VerificaAtivo() override {}
    void LerRespostaRequisicao() override {}
    void FinalizarResposta(bool) override {}
    void ATV() override;
    bool ADM() override;
    bool CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado = "",
             int Moeda = 0) override;
    bool CHQ(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado = "",
             const std::string& CMC7 = "", char TipoPessoa = ' ', const std::string& DocumentoPessoa = "",
             TDateTime DataCheque = TDateTime(), const std::string& Banco = "", const std::string& Agencia = "",
             const std::string& AgenciaDC = "", const std::string& Conta = "", const std::string& ContaDC = "",
             const std::string& Cheque = "", const std::string& ChequeDC = "",
             const std::string& Compensacao = "") override;
    bool PRE(double Valor, const std::string& DocumentoVinculado = "", int Moeda = 0) override;
    bool CNC() override;
    bool CNC(const std::string& Rede, const std::string& NSU, TDateTime DataHoraTransacao, double Valor,
             const std::string& CodigoAutorizacaoTransacao = "") override;
    void CNF() override;
    void CNF(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
             const std::string& DocumentoVinculado = "") override;
    void NCN() override;
    void NCN(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao, double Valor = 0,
             const std::string& DocumentoVinculado = "") override;
    bool CDP(const std::string& EntidadeCliente, std::string& Resposta) override;
    void ExibirMensagemPinPad(const std::string& MsgPinPad) override;
    void VerificarTransacoesPendentesClass(bool aVerificarCupom) override;

    // One library transaction: opened with the amount, currency and document, executed, its
    // results copied into the response and decoded.
    void FazerRequisicao(uint16_t AOperacao, const std::string& AHeader,
                         const std::vector<std::string>* AParametros = nullptr, int AMoeda = 0,
                         const std::string& ADocumentoVinculado = "", double AValor = 0);
    bool ExecutarRequisicao();

private:
    void CarregarResposta();
    void FinalizarTransacaoPGWeb(uint32_t Status, const TDAZaTEFDResp& r);
    // The response a confirmation or non-confirmation is for: the pending one of this manager with
    // the same network, NSU and finalisation, else the current response.
    const TDAZaTEFDResp& RespostaDaTransacao(const std::string& Rede, const std::string& NSU,
                                             const std::string& Finalizacao);
    void AvaliarTransacaoPendenteLib(uint32_t& Status, const std::string& ReqNum, const std::string& LocRef,
                                     const std::string& ExtRef, const std::string& VirtMerch,
                                     const std::string& AuthSyst);

    std::unique_ptr<TDAZaTEFPGWebAPI> FPGWebAPI;
};

}  // namespace vantre
