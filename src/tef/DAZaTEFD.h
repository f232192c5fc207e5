#pragma once
// The card-payment (TEF) component the application talks to: one manager object per kind of TEF
// manager, one of them current; every transaction goes to the current one. It keeps the pending
// transactions of all managers and the backup folder, and reaches the application only through
// its events (messages, waits, keyboard and mouse, the log and the fiscal-printer bridge).
//
// Runs on the caller's thread. The waits sleep `EsperaSleep` between checks through `Dormir` and
// measure time through `RelogioMs`; tests replace both.

#include "tef/DAZaTEFDClass.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantre {

enum class TDAZaTEFDOperacaoECF {
    opeAbreGerencial, opeFechaGerencial, opePulaLinhas, opeSubTotalizaCupom, opeFechaCupom, opeFechaVinculado,
    opeCancelaCupom, opeImprimePagamentos
};
enum class TDAZaTEFDOperacaoMensagem {
    opmOK, opmYesNo, opmExibirMsgOperador, opmRemoverMsgOperador, opmExibirMsgCliente, opmRemoverMsgCliente,
    opmDestaqueVia
};
enum class TDAZaTEFDTipoRelatorio { trGerencial, trVinculado };
enum class TDAZaTEFDInfoECF { ineSubTotal, ineEstadoECF, ineTotalAPagar };
enum class TDAZaTEFDReqEstado { reqNenhum, reqIniciando, reqCriandoArquivo, reqAguardandoResposta,
                                reqConferindoResposta, reqFinalizada };
enum class TDAZaTEFDRespEstado { respNenhum, respAguardandoResposta, respProcessando, respConcluida };

std::string NomeOperacaoECF(TDAZaTEFDOperacaoECF v);
std::string NomeOperacaoMensagem(TDAZaTEFDOperacaoMensagem v);
std::string NomeTipoRelatorio(TDAZaTEFDTipoRelatorio v);
std::string NomeInfoECF(TDAZaTEFDInfoECF v);

// The modal results the component reads from OnExibeMsg.
inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7;

// The automation's identification that some managers write into their requests.
class TDAZaTEFDIdentificacao {
public:
    const std::string& NomeAplicacao() const { return FNomeAplicacao; }
    void SetNomeAplicacao(const std::string& v) { FNomeAplicacao = Trim(v); }
    const std::string& VersaoAplicacao() const { return FVersaoAplicacao; }
    void SetVersaoAplicacao(const std::string& v) { FVersaoAplicacao = Trim(v); }
    const std::string& SoftwareHouse() const { return FSoftwareHouse; }
    void SetSoftwareHouse(const std::string& v) { FSoftwareHouse = Trim(v); }
    const std::string& RazaoSocial() const { return FRazaoSocial; }
    void SetRazaoSocial(const std::string& v) { FRazaoSocial = Trim(v); }
    const std::string& RegistroCertificacao() const { return FRegistroCertificacao; }
    void SetRegistroCertificacao(const std::string& v) { FRegistroCertificacao = Trim(v); }

private:
    std::string FNomeAplicacao, FVersaoAplicacao, FSoftwareHouse, FRazaoSocial, FRegistroCertificacao;
};

// One payment group of the pending list: a payment-form index and its registration order.
struct GrupoRespostaPendente {
    std::string IndiceFPG_ECF;
    int OrdemPagamento = 0;
    double Total = 0;
};
using TDAZaTEFDArrayGrupoRespostasPendentes = std::vector<GrupoRespostaPendente>;

class TDAZaTEFD {
public:
    TDAZaTEFD();
    virtual ~TDAZaTEFD();
    TDAZaTEFD(const TDAZaTEFD&) = delete;
    TDAZaTEFD& operator=(const TDAZaTEFD&) = delete;

    // --- events (the application's handlers) ---
    std::function<void(const std::string& Arquivo, int SegundosTimeOut, bool& Interromper)> OnAguardaResp;
    std::function<void(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem, int& AModalResult)> OnExibeMsg;
    std::function<void(const std::string& Dados)> OnExibeQRCode;
    std::function<void(bool Bloqueia, bool& Tratado)> OnBloqueiaMouseTeclado;
    std::function<void(bool& Tratado)> OnRestauraFocoAplicacao;
    std::function<void(bool& Tratado)> OnLimpaTeclado;
    std::function<void(TDAZaTEFDOperacaoECF Operacao, TDAZaTEFDResp& Resp, int& RetornoECF)> OnComandaECF;
    std::function<void(double DescAcre, int& RetornoECF)> OnComandaECFSubtotaliza;
    std::function<void(const std::string& IndiceECF, double Valor, int& RetornoECF)> OnComandaECFPagamento;
    std::function<void(const std::string& COO, const std::string& IndiceECF, double Valor, int& RetornoECF)>
        OnComandaECFAbreVinculado;
    std::function<void(TDAZaTEFDTipoRelatorio TipoRelatorio, int Via, const std::vector<std::string>& ImagemComprovante,
                       int& RetornoECF)>
        OnComandaECFImprimeVia;
    std::function<void(TDAZaTEFDInfoECF Operacao, std::string& RetornoECF)> OnInfoECF;
    std::function<void(TDAZaTEFDReq& Req)> OnAntesFinalizarRequisicao;
    std::function<void(TDAZaTEFDRespostasPendentes& RespostasPendentes)> OnDepoisConfirmarTransacoes;
    std::function<void(TDAZaTEFDResp& RespostaPendente)> OnAntesCancelarTransacao;
    std::function<void(TDAZaTEFDRespostasPendentes& RespostasPendentes)> OnDepoisCancelarTransacoes;
    std::function<void(TDAZaTEFDReqEstado EstadoReq)> OnMudaEstadoReq;
    std::function<void(TDAZaTEFDRespEstado EstadoResp)> OnMudaEstadoResp;
    std::function<void(TDAZaTEFDTipo GP, const std::string& ALogLine, bool& Tratado)> OnGravarLog;
    // Before a pending transaction is undone or confirmed at start-up, and before each
    // confirmation of the pending list: the application may choose (Confirmar arrives with the
    // component's own choice). Without a handler the component's choice holds.
    std::function<void(TDAZaTEFDResp& Resposta, bool& Confirmar)> OnResolverPendente;

    // --- clock and sleep (tests replace them) ---
    std::function<int64_t()> RelogioMs;   // a monotonic clock in milliseconds
    std::function<void(int ms)> Dormir;   // sleeps the given milliseconds

    // --- settings ---
    TDAZaTEFDIdentificacao Identificacao;
    bool MultiplosCartoes() const { return FMultiplosCartoes; }
    void SetMultiplosCartoes(bool v);
    int NumeroMaximoCartoes() const { return FNumeroMaximoCartoes; }
    void SetNumeroMaximoCartoes(int v) { FNumeroMaximoCartoes = v < 0 ? 0 : v; }
    bool AutoAtivarGP() const { return FAutoAtivarGP; }
    void SetAutoAtivarGP(bool v);
    bool ExibirMsgAutenticacao = true;
    bool AutoEfetuarPagamento() const { return FAutoEfetuarPagamento; }
    void SetAutoEfetuarPagamento(bool v);
    bool AutoFinalizarCupom() const { return FAutoFinalizarCupom; }
    void SetAutoFinalizarCupom(bool v);
    int NumVias() const { return FNumVias; }
    void SetNumVias(int v);
    bool ImprimirViaClienteReduzida = false;
    int EsperaSTS() const { return FEsperaSTS; }
    void SetEsperaSTS(int v);
    int EsperaSleep() const { return FEsperaSleep; }
    void SetEsperaSleep(int v);  // 10 to 500 milliseconds
    int EsperaMinimaMensagemFinal = 5;  // seconds
    std::string PathBackup() const;      // empty is the program folder's "TEF"
    void SetPathBackup(const std::string& v);
    const std::string& ArqLOG() const { return FArqLOG; }
    void SetArqLOG(const std::string& v);
    bool CHQEmGerencial = false;
    double TrocoMaximo = 0;
    bool SuportaSaque = true;
    bool SuportaDesconto = true;
    bool ConfirmarAntesDosComprovantes = false;

    // --- managers ---
    // The 22 manager objects in the component's order (PayGo first, Elgin last).
    const std::vector<std::unique_ptr<TDAZaTEFDClass>>& TEFList() const { return FTEFList; }
    TDAZaTEFDClass* Gerenciador(TDAZaTEFDTipo tipo) const;  // null for gpNenhum
    template <class T> T& Gerenciador(TDAZaTEFDTipo tipo) const { return dynamic_cast<T&>(*Gerenciador(tipo)); }
    TDAZaTEFDClass& TEFPayGo() const { return *Gerenciador(TDAZaTEFDTipo::gpPayGo); }
    TDAZaTEFDClass& TEFPayGoWeb() const { return *Gerenciador(TDAZaTEFDTipo::gpPayGoWeb); }
    TDAZaTEFDClass& TEFDial() const { return *Gerenciador(TDAZaTEFDTipo::gpTefDial); }
    TDAZaTEFDClass& TEFDisc() const { return *Gerenciador(TDAZaTEFDTipo::gpTefDisc); }
    TDAZaTEFDClass& TEFHiper() const { return *Gerenciador(TDAZaTEFDTipo::gpHiperTef); }
    TDAZaTEFDClass& TEFCliSiTef() const { return *Gerenciador(TDAZaTEFDTipo::gpCliSiTef); }
    TDAZaTEFDClass& TEFVeSPague() const { return *Gerenciador(TDAZaTEFDTipo::gpVeSPague); }
    TDAZaTEFDClass& TEFGPU() const { return *Gerenciador(TDAZaTEFDTipo::gpTefGpu); }
    TDAZaTEFDClass& TEFBanese() const { return *Gerenciador(TDAZaTEFDTipo::gpBanese); }
    TDAZaTEFDClass& TEFAuttar() const { return *Gerenciador(TDAZaTEFDTipo::gpTefAuttar); }
    TDAZaTEFDClass& TEFGood() const { return *Gerenciador(TDAZaTEFDTipo::gpGoodCard); }
    TDAZaTEFDClass& TEFFoxWin() const { return *Gerenciador(TDAZaTEFDTipo::gpFoxWin); }
    TDAZaTEFDClass& TEFCliDTEF() const { return *Gerenciador(TDAZaTEFDTipo::gpCliDTEF); }
    TDAZaTEFDClass& TEFPetrocard() const { return *Gerenciador(TDAZaTEFDTipo::gpPetrocard); }
    TDAZaTEFDClass& TEFCrediShop() const { return *Gerenciador(TDAZaTEFDTipo::gpCrediShop); }
    TDAZaTEFDClass& TEFTicketCar() const { return *Gerenciador(TDAZaTEFDTipo::gpTicketCar); }
    TDAZaTEFDClass& TEFConvCard() const { return *Gerenciador(TDAZaTEFDTipo::gpConvCard); }
    TDAZaTEFDClass& TEFCappta() const { return *Gerenciador(TDAZaTEFDTipo::gpCappta); }
    TDAZaTEFDClass& TEFCliSiTefModular() const { return *Gerenciador(TDAZaTEFDTipo::gpCliSiTefModular); }
    TDAZaTEFDClass& TEFDirecao() const { return *Gerenciador(TDAZaTEFDTipo::gpTefDirecao); }
    TDAZaTEFDClass& TEFElgin() const { return *Gerenciador(TDAZaTEFDTipo::gpTefElgin); }

    TDAZaTEFDTipo GPAtual() const { return FGPAtual; }
    void SetGPAtual(TDAZaTEFDTipo v);
    TDAZaTEFDClass& TEF() const { return *FTEF; }
    TDAZaTEFDReq& Req() const { return FTEF->Req(); }
    TDAZaTEFDResp& Resp() const { return FTEF->Resp(); }
    TDAZaTEFDRespostasPendentes& RespostasPendentes() { return FRespostasPendentes; }
    bool TecladoBloqueado() const { return FTecladoBloqueado; }
    bool AguardandoResposta() const { return FTEF->AguardandoResposta(); }
    std::string ArqTemp() const { return FTEF->EhArquivoTXT() ? FTEF->ArqTemp() : std::string(); }
    std::string ArqReq() const { return FTEF->EhArquivoTXT() ? FTEF->ArqReq() : std::string(); }
    std::string ArqSTS() const { return FTEF->EhArquivoTXT() ? FTEF->ArqSTS() : std::string(); }
    std::string ArqResp() const { return FTEF->EhArquivoTXT() ? FTEF->ArqResp() : std::string(); }
    std::string GPExeName() const { return FTEF->EhArquivoTXT() ? FTEF->GPExeName() : std::string(); }
    TDAZaTEFDReqEstado EstadoReq() const { return FEstadoReq; }
    void SetEstadoReq(TDAZaTEFDReqEstado v);
    TDAZaTEFDRespEstado EstadoResp() const { return FEstadoResp; }
    void SetEstadoResp(TDAZaTEFDRespEstado v);

    // --- life of the managers (gpNenhum: every enabled manager where said) ---
    void Inicializar(TDAZaTEFDTipo GP = TDAZaTEFDTipo::gpNenhum);
    void DesInicializar(TDAZaTEFDTipo GP = TDAZaTEFDTipo::gpNenhum);
    bool Inicializado(TDAZaTEFDTipo GP = TDAZaTEFDTipo::gpNenhum);
    void AtivarGP(TDAZaTEFDTipo GP = TDAZaTEFDTipo::gpNenhum);

    // --- transactions, on the current manager ---
    void ATV(TDAZaTEFDTipo GP = TDAZaTEFDTipo::gpNenhum);
    bool ADM(TDAZaTEFDTipo GP = TDAZaTEFDTipo::gpNenhum);
    bool CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado = "", int Moeda = 0);
    bool CHQ(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado = "",
             const std::string& CMC7 = "", char TipoPessoa = ' ', const std::string& DocumentoPessoa = "",
             TDateTime DataCheque = TDateTime(), const std::string& Banco = "", const std::string& Agencia = "",
             const std::string& AgenciaDC = "", const std::string& Conta = "", const std::string& ContaDC = "",
             const std::string& Cheque = "", const std::string& ChequeDC = "", const std::string& Compensacao = "");
    bool CNC(const std::string& Rede, const std::string& NSU, TDateTime DataHoraTransacao, double Valor,
             const std::string& CodigoAutorizacaoTransacao = "");
    void CNF(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
             const std::string& DocumentoVinculado = "");
    void NCN(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao, double Valor = 0,
             const std::string& DocumentoVinculado = "");
    bool PRE(double Valor, const std::string& DocumentoVinculado = "", int Moeda = 0);
    bool CDP(const std::string& EntidadeCliente, std::string& Resposta);
    void ExibirMensagemPinPad(const std::string& MsgPinPad);

    // --- the pending list and the fiscal-printer bridge ---
    void ConfirmarTransacoesPendentes(bool ApagarRespostasPendentes = true);
    void CancelarTransacoesPendentes();
    void ImprimirTransacoesPendentes();
    void ApagarRespostasPendentes();
    void FinalizarCupom(bool DesbloquearMouseTecladoNoTermino = true);
    void AgruparRespostasPendentes(TDAZaTEFDArrayGrupoRespostasPendentes& Grupo);
    std::string EstadoECF();
    std::string InfoECFAsString(TDAZaTEFDInfoECF Operacao);
    double InfoECFAsDouble(TDAZaTEFDInfoECF Operacao, double DefaultValue = -98787158);
    int ComandarECF(TDAZaTEFDOperacaoECF Operacao);
    int ECFSubtotaliza(double DescAcres);
    int ECFPagamento(const std::string& Indice, double Valor);
    int ECFAbreVinculado(const std::string& COO, const std::string& Indice, double Valor);
    int ECFImprimeVia(TDAZaTEFDTipoRelatorio TipoRelatorio, int Via, const std::vector<std::string>& ImagemComprovante);

    // --- services the managers use ---
    int DoExibeMsg(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem, bool IniciarTempo = false);
    void DoExibeQRCode(const std::string& Dados);
    void BloquearMouseTeclado(bool Bloqueia);
    void LimparTeclado();
    void RestaurarFocoAplicacao();
    int64_t AgoraMs() const { return RelogioMs(); }
    void Espera(int ms) { Dormir(ms); }
    // Waits until `segundos` whole seconds have passed since `inicioMs` (the minimum display time).
    void AguardarTempoMinimoDeExibicao(int64_t inicioMs, int segundos);
    // The application's choice for one pending transaction (OnResolverPendente), starting from `confirmar`.
    bool ResolverPendente(TDAZaTEFDResp& resp, bool confirmar);
    // The attempts made at a pending transaction that keeps failing before the operator is told.
    static constexpr int kTentativasPendente = 3;
    // A print that keeps failing (a printer that never gets free) is tried at most this many
    // times, whatever the operator answers.
    static constexpr int kTentativasImpressao = 5;
    // After a failed print (`erro`, the `falhas`-th in a row): true when it is tried again, on the
    // operator's "yes" to `pergunta` while the bound allows; past the bound the operator is told
    // and the print is given up.
    bool TentarImpressaoNovamente(int falhas, const std::string& erro, const std::string& pergunta);

private:
    void ExigirEvento(bool atribuido, const char* nome) const;
    void AbrirGerencialOuVinculado(bool gerencial, const TDAZaTEFDResp& resp, const GrupoRespostaPendente& g);
    bool ImprimirComprovantes(bool gerencialTudo, std::string& msgAutenticacao);
    void LiberarECF(bool tentativaPosterior);

    std::vector<std::unique_ptr<TDAZaTEFDClass>> FTEFList;
    TDAZaTEFDClass* FTEF = nullptr;
    TDAZaTEFDTipo FGPAtual = TDAZaTEFDTipo::gpPayGo;
    TDAZaTEFDRespostasPendentes FRespostasPendentes;
    bool FMultiplosCartoes = false, FAutoAtivarGP = true, FAutoEfetuarPagamento = false, FAutoFinalizarCupom = true;
    bool FTecladoBloqueado = false;
    int FNumeroMaximoCartoes = 0, FNumVias = 2, FEsperaSTS = 7, FEsperaSleep = 250;
    std::string FPathBackup, FArqLOG;
    TDAZaTEFDReqEstado FEstadoReq = TDAZaTEFDReqEstado::reqNenhum;
    TDAZaTEFDRespEstado FEstadoResp = TDAZaTEFDRespEstado::respNenhum;
    int64_t FTempoInicialMensagemOperador = -1, FTempoInicialMensagemCliente = -1;  // -1: none
};

}  // namespace vantre
