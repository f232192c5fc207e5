/*
 * Declares one driver class per scale model, all sharing a weighing sequence inherited from
 * TDAZaBALClass. Most models derive from TDAZaBALModeloBase, whose constructor takes the request
 * text, a clear-first flag and a read mode, so a typical model supplies only a constructor and its
 * own InterpretarRepostaPeso. Models that need a different request or read also override
 * SolicitarPeso, LeSerial or LePeso. TDAZaBALSelfCheckout branches off directly from TDAZaBALClass
 * to add tare, zero and display commands, and TDAZaBALToledo builds on it. Some drivers keep a
 * protocol name or a decimals value between calls, exposed through read-only accessors.
 */
#pragma once
// The scale model drivers. Each overrides only what its protocol changes of TDAZaBALClass.

#include "devices/DAZaBAL.h"

namespace vantre {

// A model whose request is a fixed text and whose read is single, repeated or listen-only.
class TDAZaBALModeloBase : public TDAZaBALClass {
public:
    enum Leitura { Simples, Repetida, Escuta };
    // These settings are passed by each model's constructor and there is no public setter, so one
    // driver object serves one model setup.
    TDAZaBALModeloBase(TDAZaBAL* owner, std::string modelo, std::string pedido, bool limparAntes, Leitura leitura);
    void SolicitarPeso() override;
    double LePeso(int millisecTimeOut) override;

protected:
    // Reads `leituras` answers ending in CR; the weight is the last one when the last three agree,
    // else -1; a failed read gives -9 (and, with `erroNaResposta`, the error text as the answer).
    void LeiturasIguais(int millisecTimeOut, int leituras, bool erroNaResposta);

    std::string fpPedido;
    bool fpLimparAntes;
    Leitura fpLeitura;
};

// Declares a model that differs only in its constructor settings and its answer parser. The
// closing semicolon is left out so that each use below supplies it, and the name is undefined
// after the list so the macro does not leak into files that include this header.
#define VANTRE_BAL_MODEL(Name)                                              \
    class Name : public TDAZaBALModeloBase {                                \
    public:                                                                 \
        explicit Name(TDAZaBAL* owner);                                     \
        double InterpretarRepostaPeso(const std::string& aResposta) override; \
    }

VANTRE_BAL_MODEL(TDAZaBALFilizola);
VANTRE_BAL_MODEL(TDAZaBALToledo2090);
VANTRE_BAL_MODEL(TDAZaBALMagna);
VANTRE_BAL_MODEL(TDAZaBALDigitron);
VANTRE_BAL_MODEL(TDAZaBALRinnert);
VANTRE_BAL_MODEL(TDAZaBALMuller);
VANTRE_BAL_MODEL(TDAZaBALSaturno);
VANTRE_BAL_MODEL(TDAZaBALAFTS);
VANTRE_BAL_MODEL(TDAZaBALMicheletti);
VANTRE_BAL_MODEL(TDAZaBALAlfa);
VANTRE_BAL_MODEL(TDAZaBALToledo9091_8530_8540);
VANTRE_BAL_MODEL(TDAZaBALWeightechWT1000);
VANTRE_BAL_MODEL(TDAZaBALMarelCG62XL);
VANTRE_BAL_MODEL(TDAZaBALWeightechWT3000_ABS);
VANTRE_BAL_MODEL(TDAZaBALToledo2090N);
VANTRE_BAL_MODEL(TDAZaBALToledoBCS21);
VANTRE_BAL_MODEL(TDAZaBALPrecision);
VANTRE_BAL_MODEL(TDAZaBALDigitron_UL);
VANTRE_BAL_MODEL(TDAZaBALLibratekWT3000IR);
VANTRE_BAL_MODEL(TDAZabalWeightechWT27R_ETH);
VANTRE_BAL_MODEL(TDAZaBALCapital);
VANTRE_BAL_MODEL(TDAZaBALLenkeLK2500);
#undef VANTRE_BAL_MODEL

// Reads through its own LeSerial as well as parsing its own answers. A model derived from it
// inherits both.
class TDAZaBALToledo2180 : public TDAZaBALModeloBase {
public:
    // The name is a parameter so that a derived model can reuse this setup under another name, as
    // the Ti420 does just below. It becomes a std::string on its way to the base, so it must not
    // be null.
    explicit TDAZaBALToledo2180(TDAZaBAL* owner, const char* modelo = "Toledo 2180");
    void LeSerial(int millisecTimeOut) override;
    double InterpretarRepostaPeso(const std::string& aResposta) override;
};
class TDAZaBALToledoTi420 : public TDAZaBALToledo2180 {
public:
    explicit TDAZaBALToledoTi420(TDAZaBAL* owner) : TDAZaBALToledo2180(owner, "Toledo Ti420") {}
};

class TDAZaBALLucasTec : public TDAZaBALModeloBase {
public:
    explicit TDAZaBALLucasTec(TDAZaBAL* owner);
    void LeSerial(int millisecTimeOut) override;
    double InterpretarRepostaPeso(const std::string& aResposta) override;
};

class TDAZaBALUrano : public TDAZaBALModeloBase {
public:
    explicit TDAZaBALUrano(TDAZaBAL* owner);
    double InterpretarRepostaPeso(const std::string& aResposta) override;
};
// Differs from its parent in construction only; a change to the Urano parser therefore changes
// this model too.
class TDAZaBALUranoUDC : public TDAZaBALUrano {
public:
    explicit TDAZaBALUranoUDC(TDAZaBAL* owner);
};

// Derives from the common base and not from TDAZaBALUrano, so changes to the Urano parser do not
// reach it.
class TDAZaBALUranoPOP : public TDAZaBALModeloBase {
public:
    explicit TDAZaBALUranoPOP(TDAZaBAL* owner);
    double LePeso(int millisecTimeOut) override;
    double InterpretarRepostaPeso(const std::string& aResposta) override;
};

class TDAZaBALMagellan : public TDAZaBALModeloBase {
public:
    explicit TDAZaBALMagellan(TDAZaBAL* owner);
    double InterpretarRepostaPeso(const std::string& aResposta) override;
    int Decimais() const { return fpDecimais; }

private:
    // Reads as 1000 until code of this class stores another value; callers have only the accessor.
    int fpDecimais = 1000;
};

class TDAZaBALLider : public TDAZaBALModeloBase {
public:
    explicit TDAZaBALLider(TDAZaBAL* owner);
    std::string SeparadorResposta() const override { return " , Resposta: "; }
    double InterpretarRepostaPeso(const std::string& aResposta) override;
};

class TDAZaBALLibratek : public TDAZaBALModeloBase {
public:
    explicit TDAZaBALLibratek(TDAZaBAL* owner);
    double LePeso(int millisecTimeOut) override;
    double InterpretarRepostaPeso(const std::string& aResposta) override;
    std::string PrefixoRX() const override { return "- "; }
    std::string SeparadorResposta() const override { return " , Resposta: "; }
};

class TDAZaBALMarte : public TDAZaBALModeloBase {
public:
    explicit TDAZaBALMarte(TDAZaBAL* owner);
    void SolicitarPeso() override;
    // Names the root class explicitly. An unqualified call here would dispatch back to this same
    // method and recurse without end.
    double InterpretarRepostaPeso(const std::string& aResposta) override {
        return TDAZaBALClass::InterpretarRepostaPeso(aResposta);
    }
};

class TDAZaBALWeighTRUTest : public TDAZaBALModeloBase {
public:
    explicit TDAZaBALWeighTRUTest(TDAZaBAL* owner);
    void SolicitarPeso() override;
    void LeSerial(int millisecTimeOut) override;
    double InterpretarRepostaPeso(const std::string& aResposta) override;
};

class TDAZaBALSiciliano : public TDAZaBALModeloBase {
public:
    explicit TDAZaBALSiciliano(TDAZaBAL* owner);
    // Built afresh at each call, so the text follows the current protocol value. While the initial
    // value stands it is " - Protocolo: Não Definido".
    std::string SufixoResultado() const override { return " - Protocolo: " + fpProtocolo; }
    double InterpretarRepostaPeso(const std::string& aResposta) override;
    const std::string& Protocolo() const { return fpProtocolo; }

private:
    std::string fpProtocolo = "Não Definido";
};

// Self-checkout scales: tare, zero and display commands.
class TDAZaBALSelfCheckout : public TDAZaBALClass {
public:
    using TDAZaBALClass::TDAZaBALClass;
    // Turning the tare on and off passes the same "T"; only the caption differs, so the command
    // itself does not say which state is wanted. The display pair below does the same with "L".
    void AtivarTara() { Comando("T", " Ativar Tara"); }
    void DesativarTara() { Comando("T", " Desativar Tara"); }
    void ZerarDispositivo() { Comando("Z", " Zerar Dispositivo"); }
    void LigarDisplay() { Comando("L", " LigarDisplay"); }
    void DesligarDisplay() { Comando("L", " DesligarDisplay"); }

private:
    void Comando(const std::string& c, const std::string& legenda);
};

// Takes no fixed request text or read mode, because it does not pass through TDAZaBALModeloBase.
// It is also the one class in this header that overrides EnviarPrecoKg.
class TDAZaBALToledo : public TDAZaBALSelfCheckout {
public:
    explicit TDAZaBALToledo(TDAZaBAL* owner);
    std::string SufixoResultado() const override { return " - Protocolo: " + fpProtocolo; }
    double InterpretarRepostaPeso(const std::string& aResposta) override;
    bool EnviarPrecoKg(double aValor, int aMillisecTimeOut) override;
    const std::string& Protocolo() const { return fpProtocolo; }
    int Decimais() const { return fpDecimais; }

private:
    std::string fpProtocolo = "Não Definido";
    int fpDecimais = 1000;
};

}  // namespace vantre
