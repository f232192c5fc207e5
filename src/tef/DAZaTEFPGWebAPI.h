#pragma once
// The PayGo Web library ("PGWebLib.so", loaded at run time) behind one object: finding and
// binding it, initialising it with a working folder, one transaction at a time (open it, add its
// parameters, execute it while answering the captures the library asks for, read its results,
// confirm or undo it), the pending transaction the host reports, the library's idle processing
// and a log line for every call (card numbers, expiry, holder and passwords masked).
//
// Everything runs on the caller's thread, the main one. The only other thread is the idle timer:
// its tick reaches the main thread through the hook the program sets (SetExecutarNaThreadPrincipal).

#include "tef/DAZaTEFComum.h"
#include "tef/DAZaTEFDBiblioteca.h"
#include "tef/DAZaTEFPGWebAPIConsts.h"
#include "tef/DAZaTEFPGWebLib.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantre {

enum class TDAZaTEFPGWebAPIExibicaoQRCode { qreNaoSuportado, qreAuto, qreExibirNoPinPad, qreExibirNoCheckOut };
enum class TDAZaTEFPGWebAPITerminalMensagem { tmTodas, tmOperador, tmCliente };
enum class TDAZaTEFPGWebAPIOperacaoPinPad {
    ppGetCard, ppGetPIN, ppGetData, ppGoOnChip, ppFinishChip, ppConfirmData, ppGenericCMD, ppDataConfirmation,
    ppDisplay, ppGetUserData, ppWaitEvent, ppRemoveCard, ppGetPINBlock, ppTestKey, ppLerQRCode
};
std::string NomeTerminalMensagem(TDAZaTEFPGWebAPITerminalMensagem v);
std::string NomeOperacaoPinPad(TDAZaTEFPGWebAPIOperacaoPinPad v);

// The field handed to OnObtemCampo.
struct TDAZaTEFPGWebAPIDefinicaoCampo {
    std::string Titulo, MascaraDeCaptura;
    uint8_t TiposEntradaPermitidos = 0;
    int TamanhoMinimo = 0, TamanhoMaximo = 0;
    uint32_t ValorMinimo = 0, ValorMaximo = 0;
    bool OcultarDadosDigitados = false;
    uint8_t ValidacaoDado = 0;
    bool AceitaNulo = false;
    std::string ValorInicial;
    bool bTeclasDeAtalho = false;
    std::string MsgValidacao, MsgConfirmacao, MsgDadoMaior, MsgDadoMenor;
    uint8_t TipoEntradaCodigoBarras = 0;
    bool OmiteMsgAlerta = false;
};

// A timer on a thread of its own: it waits on its interval and, while enabled, hands each tick
// to `entregar` (which runs it on the main thread). Enabling, disabling or a new interval wake
// the wait.
class TDAZaTEFPGWebAPITemporizador {
public:
    explicit TDAZaTEFPGWebAPITemporizador(std::function<void()> entregar);
    ~TDAZaTEFPGWebAPITemporizador();
    TDAZaTEFPGWebAPITemporizador(const TDAZaTEFPGWebAPITemporizador&) = delete;
    TDAZaTEFPGWebAPITemporizador& operator=(const TDAZaTEFPGWebAPITemporizador&) = delete;
    void SetEnabled(bool v);
    bool Enabled() const;
    void SetInterval(int ms);
    int Interval() const;

private:
    void Executar();
    std::function<void()> FEntregar;
    mutable std::mutex FMutex;
    std::condition_variable FSinal;
    bool FEnabled = false, FTerminar = false;
    int FInterval = 300000;
    uint64_t FGeracao = 0;
    std::thread FThread;
};

class TDAZaTEFPGWebAPI {
public:
    TDAZaTEFPGWebAPI();
    ~TDAZaTEFPGWebAPI();
    TDAZaTEFPGWebAPI(const TDAZaTEFPGWebAPI&) = delete;
    TDAZaTEFPGWebAPI& operator=(const TDAZaTEFPGWebAPI&) = delete;

    // The hook that runs a task on the main thread (the program posts it to its event loop). Until
    // it is set an idle tick is dropped and logged; tests call ProcessarOcioso themselves.
    using TExecutarNaThreadPrincipal = std::function<void(std::function<void()> tarefa)>;
    static void SetExecutarNaThreadPrincipal(TExecutarNaThreadPrincipal hook);

    // --- events ---
    std::function<void(const std::string& ALogLine, bool& Tratado)> OnGravarLog;
    std::function<void(const std::string& Titulo, const std::vector<std::string>& Opcoes, int& ItemSelecionado,
                       bool& Cancelado)>
        OnExibeMenu;
    std::function<void(const TDAZaTEFPGWebAPIDefinicaoCampo& DefinicaoCampo, std::string& Resposta, bool& Validado,
                       bool& Cancelado)>
        OnObtemCampo;
    std::function<void(const std::string& Mensagem, TDAZaTEFPGWebAPITerminalMensagem Terminal,
                       int MilissegundosExibicao)>
        OnExibeMensagem;
    std::function<void(const std::string& Dados)> OnExibeQRCode;
    std::function<void(TDAZaTEFPGWebAPIOperacaoPinPad OperacaoPinPad, bool& Cancelar)> OnAguardaPinPad;
    std::function<void(uint32_t& Status, const std::string& pszReqNum, const std::string& pszLocRef,
                       const std::string& pszExtRef, const std::string& pszVirtMerch, const std::string& pszAuthSyst)>
        OnAvaliarTransacaoPendente;

    // --- settings ---
    const std::string& PathLib() const { return FPathLib; }
    void SetPathLib(const std::string& v);
    const std::string& DiretorioTrabalho() const { return FDiretorioTrabalho; }
    void SetDiretorioTrabalho(const std::string& v);
    bool IsDebug() const { return FIsDebug; }
    void SetIsDebug(bool v);
    bool AtualizaPGWebLibAutomaticamente = true;
    bool Carregada() const { return FCarregada; }
    bool Inicializada() const { return FInicializada; }
    void SetInicializada(bool v);
    bool EmTransacao() const { return FEmTransacao; }
    const TDAZaTEFParametros& DadosDaTransacao() const { return FDadosDaTransacao; }
    TDAZaTEFParametros& ParametrosAdicionais() { return FParametrosAdicionais; }
    const std::string& SoftwareHouse() const { return FSoftwareHouse; }
    void SetSoftwareHouse(const std::string& v);
    const std::string& NomeAplicacao() const { return FNomeAplicacao; }
    void SetNomeAplicacao(const std::string& v);
    const std::string& VersaoAplicacao() const { return FVersaoAplicacao; }
    void SetVersaoAplicacao(const std::string& v);
    const std::string& NomeEstabelecimento() const { return FNomeEstabelecimento; }
    void SetNomeEstabelecimento(const std::string& v);
    const std::string& CNPJEstabelecimento() const { return FCNPJEstabelecimento; }
    void SetCNPJEstabelecimento(const std::string& v);
    const std::string& PontoCaptura() const { return FPontoCaptura; }
    void SetPontoCaptura(const std::string& v);
    const std::string& EnderecoIP() const { return FEnderecoIP; }
    void SetEnderecoIP(const std::string& v);
    const std::string& PortaTCP() const { return FPortaTCP; }
    void SetPortaTCP(const std::string& v);
    int PortaPinPad = 0;  // negative: no PIN-pad
    bool SuportaSaque = false;
    bool SuportaDesconto = false;
    bool ImprimeViaClienteReduzida = false;
    bool SuportaViasDiferenciadas = true;
    bool UtilizaSaldoTotalVoucher = false;
    bool RemocaoCartaoPinPad = false;
    bool ExibeMensagemCheckout = true;
    TDAZaTEFPGWebAPIExibicaoQRCode ExibicaoQRCode = TDAZaTEFPGWebAPIExibicaoQRCode::qreAuto;
    bool ConfirmarTransacoesPendentesNoHost = true;
    bool PerguntarCartaoDigitadoAposCancelarLeitura = false;

    // --- operations ---
    void Inicializar();
    void DesInicializar();
    std::string ObterInfo(uint16_t iINFO);
    void IniciarTransacao(uint8_t iOPER, const std::vector<std::string>* ParametrosAdicionaisTransacao = nullptr);
    void AdicionarParametro(uint16_t iINFO, const std::string& AValor);
    void AdicionarParametro(const std::string& AKeyValueStr);
    bool ExecutarTransacao();
    int16_t AbortarTransacao();
    void ObterDadosDaTransacao();
    void FinalizarTransacao(uint32_t Status, const std::string& pszReqNum, const std::string& pszLocRef,
                            const std::string& pszExtRef, const std::string& pszVirtMerch,
                            const std::string& pszAuthSyst);
    void EstornarTransacaoEmAndamento();
    void TratarTransacaoPendente();
    uint8_t VerificarPresencaPinPad();
    void ExibirMensagemPinPad(const std::string& MsgPinPad);
    std::string ObterDadoPinPad(uint16_t iMessageId, uint8_t MinLen, uint8_t MaxLen, int16_t TimeOutSec);
    std::string VersaoLib();
    void ObterOperacoes(uint8_t TipoOperacao, pgweb::TArrPW_OperationsEx& Operacoes);
    std::string ValidarRespostaCampo(std::string& AResposta, const TDAZaTEFPGWebAPIDefinicaoCampo& ADefinicaoCampo);
    void GravarLog(const std::string& AString, bool Traduz = false);
    std::string LibFullName();
    int CalcularCapacidadesDaAutomacao() const;

    // --- the environment of the process (which the library, in the same process, reads) ---
    static std::string GetVarPathPGWebLib() { return "PathPGWebLib"; }
    std::string GetPathPGWebLib();
    bool SetPathPGWebLib(const std::string& APathLib);
    bool GetPGWebLibAtualiza();
    bool SetPGWebLibPermiteAtualiza(bool PermiteAtualizacao);

    // --- idle processing ---
    void AgendarProcessamentoOcioso(const std::string& DataHora);
    void AgendarProcessamentoOcioso();
    void ProcessarOcioso();
    const TDAZaTEFPGWebAPITemporizador& TemporizadorOcioso() const { return *FTemporizadorOcioso; }
    TDateTime ProximoProcessamentoOcioso() const { return FProximoProcessamentoOcioso; }

    // The wait between two calls of a library that answered "nothing yet" (tests shorten it).
    std::function<void(int ms)> Dormir;

    // A value fit for the log: card numbers cut to their first six and last four digits, the
    // expiry, the holder and the passwords hidden whole.
    static std::string ValorParaLog(uint16_t iINFO, const std::string& valor);

private:
    // Raises EDAZaTEFPayGoWeb after logging it; an empty or blank message raises nothing.
    void GerarErro(const std::string& msg);
    [[noreturn]] void Recusar(const std::string& msg);
    void ExigirCarregada(const void* f);
    void LoadDLLFunctions();
    void DescarregarFuncoesLib();
    void SetEmTransacao(bool v);
    void AdicionarDadosObrigatorios();
    std::string ObterMensagemResultado() { return ObterInfo(PWINFO_RESULTMSG); }
    void ExibirMensagem(const std::string& Msg, TDAZaTEFPGWebAPITerminalMensagem Terminal, int TempoMs = -1);
    void ExibirQRCode(const std::string& Dados);
    bool AguardarPinPad(TDAZaTEFPGWebAPIOperacaoPinPad op);
    void TickTemporizador();

    // The capture step (one capture at a time, its kind deciding).
    int16_t ObterDados(pgweb::PW_GetData* capturas, int16_t quantidade);
    void RegistrarDadosCaptura(const pgweb::PW_GetData& c, int indice);
    bool ObterDadoAutomatico(const pgweb::PW_GetData& c);
    int16_t CapturarMenu(const pgweb::PW_GetData& c);
    void PreencherDefinicaoCampo(const pgweb::PW_GetData& c, TDAZaTEFPGWebAPIDefinicaoCampo& d);
    bool ObterCampoDigitado(const pgweb::PW_GetData& c, TDAZaTEFPGWebAPIDefinicaoCampo& d, std::string& resposta);
    int16_t CapturarDadoDigitado(const pgweb::PW_GetData& c);
    int16_t CapturarCartao(const pgweb::PW_GetData& c, int indice);
    int16_t CapturarCartaoDigitado(const pgweb::PW_GetData& c);
    int16_t CapturarCodigoBarras(const pgweb::PW_GetData& c);
    int16_t ExecutarOperacaoPinPad(int indice, TDAZaTEFPGWebAPIOperacaoPinPad op);
    int16_t AguardarEventoPinPad(TDAZaTEFPGWebAPIOperacaoPinPad op);
    int16_t CapturarMensagemCheckout(const pgweb::PW_GetData& c);
    int16_t CapturarQRCode(const pgweb::PW_GetData& c);
    static bool DefinirVariavelAmbiente(const std::string& nome, const std::string& valor);

    std::string FPathLib, FDiretorioTrabalho;
    bool FIsDebug = false, FCarregada = false, FInicializada = false, FEmTransacao = false;
    TDAZaTEFParametros FDadosDaTransacao, FParametrosAdicionais;
    std::string FSoftwareHouse, FNomeAplicacao, FVersaoAplicacao, FNomeEstabelecimento, FCNPJEstabelecimento,
        FPontoCaptura, FEnderecoIP, FPortaTCP;
    bool FPinPadUsado = false;
    std::string FQRCodeExibido;
    TDateTime FProximoProcessamentoOcioso;

    TDAZaTEFDBiblioteca FBiblioteca;
    // The library's entry points, bound by name (all cleared when it is released).
    struct Funcoes {
        pgweb::TPW_iInit Init = nullptr;
        pgweb::TPW_iGetResult GetResult = nullptr;
        pgweb::TPW_iNewTransac NewTransac = nullptr;
        pgweb::TPW_iAddParam AddParam = nullptr;
        pgweb::TPW_iExecTransac ExecTransac = nullptr;
        pgweb::TPW_iConfirmation Confirmation = nullptr;
        pgweb::TPW_iSemArgumentos IdleProc = nullptr;
        void* GetOperations = nullptr;
        pgweb::TPW_iPPEventLoop PPEventLoop = nullptr;
        pgweb::TPW_iSemArgumentos PPAbort = nullptr;
        pgweb::TPW_iPPIndice PPGetCard = nullptr, PPGetPIN = nullptr, PPGetData = nullptr, PPGoOnChip = nullptr,
                      PPFinishChip = nullptr, PPConfirmData = nullptr, PPGenericCMD = nullptr;
        pgweb::TPW_iPPDisplay PPDisplay = nullptr;
        pgweb::TPW_iPPGetUserData PPGetUserData = nullptr;
        void* PPWaitEvent = nullptr;
        pgweb::TPW_iSemArgumentos PPRemoveCard = nullptr;
        void* TransactionInquiry = nullptr;
        void* PPGetPINBlock = nullptr;
        pgweb::TPW_iPPCommTest PPCommTest = nullptr;
        pgweb::TPW_iPPIndice PPDataConfirmation = nullptr, PPTestKey = nullptr;
        void* WaitConfirmation = nullptr;
        pgweb::TPW_iGetOperationsEx GetOperationsEx = nullptr;
        pgweb::TPW_iSemArgumentos End = nullptr;
    };
    std::unique_ptr<Funcoes> F;
    std::shared_ptr<TDAZaTEFPGWebAPI*> FVivo;  // the tick's way back to a wrapper that still exists
    std::unique_ptr<TDAZaTEFPGWebAPITemporizador> FTemporizadorOcioso;
};

}  // namespace vantre
