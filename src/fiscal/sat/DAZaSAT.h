#pragma once
// TDAZaSAT: the one component through which the program talks to a SAT device (CF-e, model 59)
// or to an MF-e through the integrator program. It owns the settings, the network settings, the
// CF-e of the current sale and its cancellation, the parsed answer and the device's status, and
// one driver chosen by Modelo (DAZaSATClass.h). Every device command runs in one frame: a fresh
// session number, the driver call (or a hook that supplies the answer), the answer decoded and
// parsed, its session compared with the one sent (recovered through ConsultarNumeroSessao when
// asked to), the returned CF-e or cancellation decoded from Base64 into memory and kept on disk,
// log lines written.
//
// No log line carries the activation code or the network passwords: the activation code and the
// application's signature are asked of the events on each use and never kept.
//
// A document returned by the device is read up to 10 MB; an answer whose document is larger or
// no Base64 is refused (EDAZaSATErro) after the command ended, and nothing is saved.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Vinculo.h"
#include "fiscal/sat/DAZaSATClass.h"
#include "fiscal/sat/DAZaSATConfig.h"
#include "fiscal/sat/DAZaSATResposta.h"
#include "fiscal/sat/pcnCFe.h"
#include "fiscal/sat/pcnCFeCanc.h"
#include "fiscal/sat/pcnRede.h"

namespace vantre {

class TDAZaIntegrador;
class TDAZaMail;
class TDAZaSATExtrato;
class TDFeSSL;

class TDAZaSAT : public TDAZaVinculavel, private TDAZaDonoDeVinculos {
public:
    using TGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
    using TGetChave = std::function<void(std::string& Chave)>;
    using TGetNumeroSessao = std::function<void(int& NumeroSessao)>;
    using TComandoComDados = std::function<void(const std::string& ADados, std::string& ARetorno)>;
    using TComandoSemDados = std::function<void(std::string& ARetorno)>;
    using TMensagemSEFAZ = std::function<void(int ACod, const std::string& AMensagem)>;
    using TCalcPath = std::function<void(std::string& APath, const std::string& ACNPJ, TDateTime AData)>;

    TDAZaSAT();
    ~TDAZaSAT() override;

    // ---- Settings -------------------------------------------------------------------------
    TDAZaSATModelo Modelo() const { return FModelo; }
    void SetModelo(TDAZaSATModelo valor);
    const std::string& NomeDLL() const { return FNomeDLL; }
    // Trimmed; a value that names no file (empty, or ending in "/") gets "SAT.so".
    void SetNomeDLL(const std::string& valor);
    bool ValidarNumeroSessaoResposta = false;
    int NumeroTentativasValidarSessao = 1;
    std::string ArqLOG;

    TDAZaSATConfig Config;
    TDAZaSATConfigArquivos ConfigArquivos;
    TRede Rede;

    // Links, not owned; each becomes empty when the linked component goes.
    TDAZaMail* MAIL() const { return FMail; }
    void SetMAIL(TDAZaMail* mail);
    TDAZaIntegrador* Integrador() const { return FIntegrador; }
    void SetIntegrador(TDAZaIntegrador* integrador);
    TDAZaSATExtrato* Extrato() const { return FExtrato; }
    void SetExtrato(TDAZaSATExtrato* extrato);

    // ---- Events ---------------------------------------------------------------------------
    TGravarLog OnGravarLog;
    TGetChave OnGetcodigoDeAtivacao;
    TGetChave OnGetsignAC;
    TGetNumeroSessao OnGetNumeroSessao;
    std::function<void()> OnAguardandoRespostaChange;
    // Hooks: a non-empty ARetorno is the device's answer and the driver is not called.
    TComandoComDados OnEnviarDadosVenda, OnCancelarUltimaVenda, OnConsultarNumeroSessao;
    TComandoSemDados OnConsultaStatusOperacional, OnConsultarSAT, OnExtrairLogs, OnConsultarUltimaSessaoFiscal;
    TMensagemSEFAZ OnMensagemSEFAZ;
    TCalcPath OnCalcPath;

    // ---- State ----------------------------------------------------------------------------
    TDAZaSATClass& SAT() { return *FSAT; }
    TDFeSSL& SSL();
    bool Inicializado() const { return FInicializado; }
    void SetInicializado(bool valor) { valor ? Inicializar() : DesInicializar(); }
    const std::string& ModeloStr() const { return FSAT->ModeloStr(); }
    int numeroSessao() const { return FnumeroSessao; }
    // Each read asks its event; empty without one.
    std::string codigoDeAtivacao() const;
    std::string signAC() const;
    const std::string& RespostaComando() const { return FRespostaComando; }
    bool AguardandoResposta() const { return FAguardandoResposta; }
    TCFe CFe;
    TCFeCanc CFeCanc;
    TLoteCFeCollection LoteCFe;
    TLoteCFeCancCollection LoteCFeCanc;
    TDAZaSATStatus Status;
    TDAZaSATResposta Resposta;
    std::string PrefixoCFe = "CFe";

    // ---- Life and set-up ------------------------------------------------------------------
    void Inicializar();
    void DesInicializar();
    void InicializaCFe(TCFe* ACFe = nullptr);
    int GerarnumeroSessao();
    double VerificarVersaoSAT(double VersaoLayout);
    const std::string& GetNomeModeloCFe() const { return PrefixoCFe; }
    void DoLog(const std::string& AString);
    // True when a log line goes somewhere (an OnGravarLog handler or ArqLOG): the lines that copy
    // whole documents are only put together then.
    bool Registrando() const { return bool(OnGravarLog) || !ArqLOG.empty(); }

    // ---- Commands (each returns the decoded answer, RespostaComando) ----------------------
    std::string AssociarAssinatura(const std::string& CNPJvalue, const std::string& assinaturaCNPJs);
    std::string AtivarSAT(int subComando, const std::string& CNPJ, int cUF);
    std::string AtualizarSoftwareSAT();
    std::string BloquearSAT();
    std::string CancelarUltimaVenda();
    std::string CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento);
    std::string ComunicarCertificadoICPBRASIL(const std::string& certificado);
    std::string ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao = "");
    std::string ConsultarNumeroSessao(int cNumeroDeSessao);
    std::string ConsultarSAT();
    std::string ConsultarStatusOperacional();
    std::string ConsultarUltimaSessaoFiscal();
    std::string DesbloquearSAT();
    std::string EnviarDadosVenda();
    std::string EnviarDadosVenda(const std::string& dadosVenda);
    std::string ExtrairLogs(std::ostream& AStream);
    std::string ExtrairLogs(std::vector<std::string>& AStringList);
    std::string ExtrairLogs(const std::string& NomeArquivo);
    std::string TesteFimAFim(const std::string& dadosVenda);
    std::string TrocarCodigoDeAtivacao(const std::string& codigoDeAtivacaoOuEmergencia, int opcao,
                                       const std::string& novoCodigo);

    // ---- Other operations -----------------------------------------------------------------
    bool ValidarDadosVenda(const std::string& dadosVenda, std::string& msgErro);
    void CFe2CFeCanc();
    std::string CalcCFeNomeArq(const std::string& Pasta, std::string NomeArquivo, const std::string& Sufixo,
                               const std::string& Extensao);
    std::string CalcCFeCancNomeArq(const std::string& Pasta, std::string NomeArquivo, const std::string& Sufixo,
                                   const std::string& Extensao);
    void ImprimirExtrato();
    void ImprimirExtratoResumido();
    void ImprimirExtratoCancelamento();
    void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& NomeArq,
                     const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                     const std::vector<std::string>* Anexos, const std::string* StreamCFe);
    void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::vector<std::string>* sMensagem,
                     const std::vector<std::string>* sCC, const std::vector<std::string>* Anexos);

    // Batch files and the INI text of the CF-e (DAZaSATLote.cpp).
    bool LerLoteCFe(const std::string& AFileName, bool AGravarXml);
    std::string GerarCFeIni();

    // The frame, public for the MF-e driver's payment commands.
    void IniciaComando();
    std::string FinalizaComando(const std::string& AResult);
    void DecodificaRetorno6000();
    void DecodificaRetorno7000();

private:
    void VinculoLiberado(TDAZaVinculavel& componente) override;
    void SetAguardandoResposta(bool valor);
    // Runs the driver (or hook) inside the frame: FinalizaComando also when it raises.
    std::string Executar(const std::function<std::string()>& chamada);
    void VerificarSessao();
    void DecodificaRetorno9000();
    void DecodificaRetorno10000();
    void DecodificaRetorno15000(std::ostream& AStream);
    // Field `campo` of the answer, Base64-decoded, up to 10 MB; EDAZaSATErro otherwise.
    std::string DocumentoDaResposta(size_t campo) const;
    // The device's CF-e into CFe; EDAZaSATErro when the text is no CF-e (or was refused).
    void LerCFeDaResposta(const std::string& xml);
    void GravarEnvio(const std::string& nomeArquivo, const std::string& dados, const char* rotulo);
    std::string NomeEnvioVenda(const char* sufixo);
    // A key as a file name: its 44 digits, else the session number in 6 digits.
    std::string NomePorChave(const std::string& chave) const;

    TDAZaSATModelo FModelo = satNenhum;
    std::string FNomeDLL;
    std::unique_ptr<TDAZaSATClass> FSAT;
    std::unique_ptr<TDFeSSL> FSSL;
    TDAZaMail* FMail = nullptr;
    TDAZaIntegrador* FIntegrador = nullptr;
    TDAZaSATExtrato* FExtrato = nullptr;
    bool FInicializado = false;
    bool FAguardandoResposta = false;
    int FnumeroSessao = 0;
    std::string FRespostaComando;
    std::string fsComandoLog;
    int fsErrosSessaoCount = 0;
    int fsSessaoAVerificar = 0;
    uint32_t FSemente = 1;
};

// The UTF-8 form in which sale and cancellation data go to the device: unchanged when the first
// 50 characters declare encoding="UTF-8", else the text with that declaration in front.
std::string DadosEmUTF8(const std::string& dados);

}  // namespace vantre
