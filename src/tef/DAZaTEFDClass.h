#pragma once
// The TEF manager: the operations every manager offers the component (ATV, ADM, CRT, CHQ, CNC,
// CNF, NCN, PRE, CDP), and their complete form for a manager program reached through four field
// files: the request written under a temporary name and renamed, the status file that says the
// program took it, the response file. After a response is read the manager keeps approvals
// pending with a backup on disk, prints report receipts, and at start-up undoes or confirms what
// an interrupted run left behind.
//
// A file manager derives from TDAZaTEFDClassTXT and sets its kind, name and files in its
// constructor; managers with files of their own derive from this class and override the steps
// they change (see the virtual operations below, in their order).

#include "base/Text.h"
#include "tef/DAZaTEFComum.h"

#include <memory>
#include <string>
#include <vector>

namespace vantre {

VANTRE_EXCEPTION(EDAZaTEFDErro, EDAZaTEFErro);
VANTRE_EXCEPTION(EDAZaTEFDGPNaoResponde, EDAZaTEFDErro);      // no status file in time
VANTRE_EXCEPTION(EDAZaTEFDGPNaoInicializado, EDAZaTEFDErro);  // an operation before Inicializar
VANTRE_EXCEPTION(EDAZaTEFDSTSInvalido, EDAZaTEFDErro);        // a status of another request
VANTRE_EXCEPTION(EDAZaTEFDECF, EDAZaTEFDErro);                // the fiscal-printer bridge failed

class TDAZaTEFD;

// Deletes an exchange file: nothing for an empty name or a file already gone; "Erro ao apagar o
// arquivo:" when it could not be deleted. The deletion's own result decides, never a look at the
// name afterwards: the manager may already have written its next file there.
void ApagarArquivoTEF(const std::string& nome);

// A log line with the card holder's data hidden: the expiry and the holder's name of the field
// lines that carry them, and every full card number (13 to 19 digits that pass the card check
// digit) cut to its first six and last four digits.
std::string MascararDadosCartao(const std::string& texto);

class TDAZaTEFDClass {
public:
    // `owner` must be the component: a null owner raises "TDAZaTEFDClass deve ser criado por TDAZaTEFD".
    explicit TDAZaTEFDClass(TDAZaTEFD* owner);
    virtual ~TDAZaTEFDClass();
    TDAZaTEFDClass(const TDAZaTEFDClass&) = delete;
    TDAZaTEFDClass& operator=(const TDAZaTEFDClass&) = delete;

    TDAZaTEFD& Owner() const { return *FOwner; }
    const std::string& Name() const { return FName; }  // in log lines and backup names
    virtual std::string ClassName() const { return "TDAZaTEFDClass"; }
    TDAZaTEFDTipo Tipo() const { return FTipo; }

    // Settings. File names are trimmed; a Windows drive path ("C:\TEF_DIAL\req\intpos.001")
    // stands for the same path under the program folder, an absolute POSIX path for itself.
    const std::string& ArqLOG() const { return FArqLOG; }
    void SetArqLOG(const std::string& v) { FArqLOG = Trim(v); }
    std::string ArqReq() const;
    void SetArqReq(const std::string& v) { FArqReq = Trim(v); }
    std::string ArqTemp() const;
    void SetArqTemp(const std::string& v) { FArqTemp = Trim(v); }
    std::string ArqResp() const;
    void SetArqResp(const std::string& v) { FArqResp = Trim(v); }
    std::string ArqSTS() const;
    void SetArqSTS(const std::string& v) { FArqSTS = Trim(v); }
    std::string GPExeName() const;
    void SetGPExeName(const std::string& v) { FGPExeName = Trim(v); }
    // The settings as stored (before the program-folder rule).
    const std::string& ArqReqConfigurado() const { return FArqReq; }
    const std::string& GPExeNameConfigurado() const { return FGPExeName; }
    bool AutoAtivarGP = true;
    int EsperaSTS = 7;  // seconds
    bool Habilitado = false;
    bool LogDebug = false;
    bool Inicializado() const { return FInicializado; }
    int NumVias() const { return FNumVias; }
    virtual void SetNumVias(int v) { FNumVias = v; }
    bool AguardandoResposta() const { return FAguardandoResposta; }
    TDAZaTEFDReq& Req() { return FReq; }
    TDAZaTEFDResp& Resp() { return *FResp; }
    // True for the managers that speak the field-file protocol of TDAZaTEFDClassTXT.
    virtual bool EhArquivoTXT() const { return false; }

    // The virtual operations, in their order.
    virtual void IniciarRequisicao(const std::string& AHeader, int AID = 0);
    virtual void GravarCamposGerenciador() {}
    virtual void FinalizarRequisicao();
    virtual bool RespostaPertenceRequisicao();
    virtual void LerRespostaRequisicao();
    virtual void FinalizarResposta(bool ApagarArquivo);
    virtual std::string CopiarResposta();
    virtual void ProcessarResposta();
    virtual bool ProcessarRespostaPagamento(const std::string& IndiceFPG_ECF, double Valor);
    virtual void ExigirRequisicaoIniciada();
    virtual void ImprimirRelatorio();
    virtual void ConfirmarBackupsPendentes();
    virtual void ValidarValorPagamento(double Valor);
    virtual bool EhCabecalhoPagamento(const std::string& AHeader) const;
    virtual void Inicializar();
    virtual void DesInicializar();
    virtual void AtivarGP();
    virtual void VerificaAtivo();
    virtual void VerificarTransacoesPendentesClass(bool aVerificarCupom);
    virtual void CancelarTransacoesPendentesClass();
    virtual void ConfirmarTransacoesAnteriores();
    virtual void ATV();
    virtual bool ADM();
    virtual bool CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado = "",
                     int Moeda = 0);
    virtual bool CDP(const std::string& EntidadeCliente, std::string& Resposta);
    virtual bool CHQ(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado = "",
                     const std::string& CMC7 = "", char TipoPessoa = ' ', const std::string& DocumentoPessoa = "",
                     TDateTime DataCheque = TDateTime(), const std::string& Banco = "",
                     const std::string& Agencia = "", const std::string& AgenciaDC = "",
                     const std::string& Conta = "", const std::string& ContaDC = "",
                     const std::string& Cheque = "", const std::string& ChequeDC = "",
                     const std::string& Compensacao = "");
    virtual void NCN();
    virtual void NCN(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
                     double Valor = 0, const std::string& DocumentoVinculado = "");
    virtual void CNF();
    virtual void CNF(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
                     const std::string& DocumentoVinculado = "");
    virtual bool CNC();
    virtual bool CNC(const std::string& Rede, const std::string& NSU, TDateTime DataHoraTransacao, double Valor,
                     const std::string& CodigoAutorizacaoTransacao = "");
    virtual bool PRE(double Valor, const std::string& DocumentoVinculado = "", int Moeda = 0);
    virtual void ExibirMensagemPinPad(const std::string& MsgPinPad);

    // Non-virtual services.
    void GravaLog(const std::string& linha, bool Traduz = false);
    void VerificaInicializado();
    // A new response object for a manager kind (the kinds with a response class of their own
    // get it; every other kind a TDAZaTEFDRespTXT).
    static std::unique_ptr<TDAZaTEFDResp> CriarResposta(TDAZaTEFDTipo tipo);
    // The backups of this manager in the backup folder ("DAZa_" + name + "_*.tef"), full names.
    std::vector<std::string> ListarBackups() const;

protected:
    void SetName(const std::string& v) { FName = v; }
    void SetTipo(TDAZaTEFDTipo v) { FTipo = v; }
    void SetResp(std::unique_ptr<TDAZaTEFDResp> r) { FResp = std::move(r); }
    void SetInicializado(bool v) { FInicializado = v; }
    void SetAguardandoResposta(bool v) { FAguardandoResposta = v; }
    // Starts `exe` with `args` (no shell, not waited for); EDAZaTEFDErro when it cannot be started.
    static void ExecutarPrograma(const std::string& exe, const std::vector<std::string>& args = {});
    // Sleeps `ms` through the component (tests make it instant).
    void Dormir(int ms);
    // Waits for `arquivo`, sleeping EsperaSleep between looks and telling the application at each
    // pass, until it exists, the operator interrupts, or (when `limiteMs` >= 0) the clock passes
    // `limiteMs`. True when the file came.
    bool EsperarArquivo(const std::string& arquivo, int64_t limiteMs, const std::string& rotulo);
    // Keeps messages shown for the minimum time from `inicioMs`, then removes them.
    void AguardarERemoverMensagens(int64_t inicioMs, int segundos, bool operador, bool cliente);
    // The reading of a field file that came from outside: garbage, no field lines or too big a
    // file is a failure of the exchange ("Falha na comunicação com o Gereciador Padrão: ").
    void LerArquivoDoGerenciador(const std::string& arquivo, TDAZaTEFResp& resp);
    // Network, NSU and amount of a pending transaction's file, for the operator.
    static std::string DescreverArquivoPendente(const std::string& arquivo);

    int fpIDSeq = 0;
    bool fpSalvarArquivoBackup = true;

private:
    TDAZaTEFD* FOwner;
    std::string FName;
    TDAZaTEFDTipo FTipo = TDAZaTEFDTipo::gpNenhum;
    std::string FArqLOG, FArqReq, FArqTemp, FArqResp, FArqSTS, FGPExeName;
    bool FInicializado = false;
    int FNumVias = 2;
    bool FAguardandoResposta = false;
    // An interrupt asked in the pass that found the manager's receipt (STS): the response wait of
    // the same request ends at once instead of losing it.
    bool FInterrupcaoPendente = false;
    bool FEsperaInterrompida = false;  // the last EsperarArquivo was asked to stop
    TDAZaTEFDReq FReq;
    std::unique_ptr<TDAZaTEFDResp> FResp;
};

}  // namespace vantre
