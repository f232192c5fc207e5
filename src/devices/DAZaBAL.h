#pragma once
// Weighing scales: the component TDAZaBAL, which owns one device and one model driver, and the
// driver base TDAZaBALClass. Weights are kilograms when above 0; 0 no weight (nothing in time),
// -1 unstable, -2 negative, -9 the reading failed, -10 overload, -11 and -12 the Toledo status
// letters "C" and "E".

#include <functional>
#include <memory>
#include <string>

#include "devices/DAZaDevice.h"

namespace vantre {

enum TDAZaBALModelo {
    balNenhum, balFilizola, balToledo, balToledo2090, balToledo2180, balUrano, balLucasTec, balMagna, balDigitron,
    balMagellan, balUranoPOP, balLider, balRinnert, balMuller, balSaturno, balAFTS, balGenerica, balLibratek,
    balMicheletti, balAlfa, balToledo9091_8530_8540, balWeightechWT1000, balMarelCG62XL, balWeightechWT3000_ABS,
    balToledo2090N, balToledoBCS21, balPrecision, balDigitron_UL, balLibratekWT3000IR, balToledoTi420,
    balWeightechWT27R_ETH, balCapital, balMarte, balLenkeLK2500, balWeighTRUTest, balUranoUDC, balSiciliano
};

using TDAZaGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
using TDAZaBALLePeso = std::function<void(double Peso, const std::string& Resposta)>;

class TDAZaBAL;

class TDAZaBALClass {
public:
    explicit TDAZaBALClass(TDAZaBAL* owner);
    virtual ~TDAZaBALClass() = default;
    TDAZaBALClass(const TDAZaBALClass&) = delete;
    TDAZaBALClass& operator=(const TDAZaBALClass&) = delete;

    virtual double AguardarRespostaPeso(int millisecTimeOut, bool reenviarSolicitacao);
    virtual void Ativar();
    virtual void Desativar();
    virtual void SolicitarPeso();
    virtual void LeSerial(int millisecTimeOut);
    virtual double LePeso(int millisecTimeOut);
    virtual double InterpretarRepostaPeso(const std::string& aResposta);
    virtual bool EnviarPrecoKg(double aValor, int aMillisecTimeOut);

    bool Ativo() const { return fAtivo; }
    const std::string& ModeloStr() const { return fpModeloStr; }
    double UltimoPesoLido() const { return fpUltimoPesoLido; }
    const std::string& UltimaResposta() const { return fpUltimaResposta; }
    std::string ArqLOG;
    TDAZaGravarLog OnGravarLog;
    int PosIni = 0;
    int PosFim = 0;

    void GravaLog(const std::string& linha);
    static std::string Hora();  // "hh:nn:ss:zzz"

protected:
    // Reads what arrives within the time-out (a time-out gives an empty answer).
    std::string LerResposta(int millisecTimeOut, const std::string& terminador = "");
    void LogTX(const std::string& request);
    void LogRX(const std::string& answer, const std::string& prefix = " - ");
    void LogResultado();
    // The pieces of the read's log lines that some models change.
    virtual std::string PrefixoRX() const { return " - "; }
    virtual std::string SeparadorResposta() const { return " - Resposta: "; }
    virtual std::string SufixoResultado() const { return ""; }
    // The single read of the models that keep the inherited one: request, 200 ms, one read.
    double LeituraSimples(int millisecTimeOut);
    void Pausa(int ms);

    TDAZaDevice* fpDevice;
    bool fAtivo = false;
    std::string fpModeloStr = "Generica";
    std::string fpUltimaResposta;
    double fpUltimoPesoLido = 0;
};

class TDAZaBAL {
public:
    TDAZaBAL();
    virtual ~TDAZaBAL();
    TDAZaBAL(const TDAZaBAL&) = delete;
    TDAZaBAL& operator=(const TDAZaBAL&) = delete;

    TDAZaBALModelo Modelo() const { return fsModelo; }
    void SetModelo(TDAZaBALModelo m);
    std::string Porta() const { return fsDevice->Porta(); }
    void SetPorta(const std::string& p) { fsDevice->SetPorta(p); }
    int Intervalo() const { return fsIntervalo; }
    void SetIntervalo(int ms);
    bool MonitorarBalanca() const { return fsMonitorarBalanca; }
    void SetMonitorarBalanca(bool v);
    std::string ArqLOG() const { return fsBAL->ArqLOG; }
    void SetArqLOG(const std::string& v) { fsBAL->ArqLOG = v; }
    void SetOnGravarLog(TDAZaGravarLog ev) { fsBAL->OnGravarLog = std::move(ev); }
    int PosIni() const { return fsBAL->PosIni; }
    void SetPosIni(int v) { fsBAL->PosIni = v; }
    int PosFim() const { return fsBAL->PosFim; }
    void SetPosFim(int v) { fsBAL->PosFim = v; }
    TDAZaDevice& Device() { return *fsDevice; }
    TDAZaBALLePeso OnLePeso;

    bool Ativo() const { return fsAtivo; }
    void SetAtivo(bool v) { v ? Ativar() : Desativar(); }
    void Ativar();
    void Desativar();
    double LePeso(int millisecTimeOut = 3000);
    bool EnviarPrecoKg(double aValor, int aMillisecTimeOut = 3000);
    void SolicitarPeso() { fsBAL->SolicitarPeso(); }
    double InterpretarRepostaPeso(const std::string& aResposta) { return fsBAL->InterpretarRepostaPeso(aResposta); }

    const std::string& ModeloStr() const { return fsBAL->ModeloStr(); }
    double UltimoPesoLido() const { return fsBAL->UltimoPesoLido(); }
    const std::string& UltimaResposta() const { return fsBAL->UltimaResposta(); }
    TDAZaBALClass& BAL() { return *fsBAL; }

    // The polling timer: the host runs a timer of Intervalo ms while TimerAtivo() and calls
    // MonitorarLeitura on each tick; OnTimerChange tells it when to start or stop.
    bool TimerAtivo() const { return timerAtivo_; }
    std::function<void(bool ativo, int intervalo)> OnTimerChange;
    virtual void MonitorarLeitura();

private:
    void SetTimer(bool on);

    std::unique_ptr<TDAZaDevice> fsDevice;
    std::unique_ptr<TDAZaBALClass> fsBAL;
    TDAZaBALModelo fsModelo = balNenhum;
    int fsIntervalo = 200;
    bool fsMonitorarBalanca = false;
    bool fsAtivo = false;
    bool timerAtivo_ = false;
};

// Creates the driver of a model (the base class for balNenhum, balGenerica and unknown values).
std::unique_ptr<TDAZaBALClass> CriarDriverBalanca(TDAZaBALModelo modelo, TDAZaBAL* owner);

// Number rules shared by the model parsers.
namespace balanca {
// "." and "," are decimal separators; without one the digits are grams divided by `divisor`.
bool RegraNumero(const std::string& texto, int divisor, double& valor);
// A decimal number with "." or "," as the separator.
bool ValorDecimal(const std::string& texto, double& valor);
// I -1, N -2, S -10, else `padrao`, from the first character of the trimmed text.
double RegraLetra(const std::string& texto, double padrao = 0);
std::string Copy(const std::string& s, int pos1, int count);  // 1-based, clamped
int Pos(const std::string& sub, const std::string& s);        // 1-based, 0 when absent
int LastPos(const std::string& sub, const std::string& s);
}  // namespace balanca

}  // namespace vantre
