#pragma once
// TDAZaIntegrador: the exchange with the MF-e integrator program, one command at a time. A method
// name and named parameters become a command XML with a session number, written into the input
// folder as ".tmp" (flushed to disk) and renamed to ".xml", so the integrator never sees half a
// file; the answer is the ".xml" file of the output folder that carries the same session number
// (files of other sessions stay). A command still untaken after 5 s is written again; the wait
// lasts at least 25 s, looking every 100 ms, and lets the screen breathe (ProcessMessages)
// between looks; a second command while one waits is refused ("SAT ocupado!").
//
// The activation code and the network passwords go to the integrator in the command file only:
// the log line and the backup copy carry them masked. An answer file is read up to 10 MB.
//
// TComandoIntegrador does the file exchange; TIntegradorResposta reads an answer's identifier,
// code and value.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Exception.h"
#include "fiscal/model/pcnLeitor.h"
#include "fiscal/transport/component/IntegradorDFe.h"

namespace vantre {

VANTRE_EXCEPTION(EIntegradorException, Exception);
VANTRE_EXCEPTION(EComandoIntegradorException, Exception);

class TDAZaIntegrador;

class TIntegradorResposta {
public:
    int Identificador = 0;
    std::string Codigo;
    std::string Valor;
    void Clear() { Identificador = 0, Codigo.clear(), Valor.clear(); }
    void LerResposta(const std::string& XML);
};

class TComandoIntegrador {
public:
    explicit TComandoIntegrador(TDAZaIntegrador& AOwner);

    void Clear();
    // Writes the command, waits for its answer (re-sending an untaken command every 5 s) and
    // returns the answer (an "EE" answer: its "retorno" or "Resposta" text).
    std::string EnviaComando(int numeroSessao, const std::string& Nome, const std::string& Comando,
                             int TimeOutComando);

    const std::string& PastaInput() const { return FPastaInput; }
    void SetPastaInput(const std::string& valor);
    const std::string& PastaOutput() const { return FPastaOutput; }
    void SetPastaOutput(const std::string& valor);
    int Timeout = 30;
    std::string PastaBackup;
    const std::string& Erro() const { return FErro; }
    bool ErroTimeout() const { return FErroTimeout; }
    const std::string& Resposta() const { return FResposta; }
    const TIntegradorResposta& IntegradorResposta() const { return FIntegradorResposta; }

private:
    std::string AguardaArqResposta(int numeroSessao);
    // Writes base + ".tmp" (fsync), keeps its backup, renames it to base + ".xml"; the final name.
    std::string CriarArquivo(const std::string& base, const std::string& comando, const std::string& nomeBackup);
    void Backup(const std::string& texto, const std::string& nomeArquivo);

    TDAZaIntegrador& FOwner;
    std::string FPastaInput, FPastaOutput;
    std::string FErro;
    bool FErroTimeout = false;
    std::string FResposta;
    std::string FComandoMascarado;
    TIntegradorResposta FIntegradorResposta;
};

// The payment validator's documents, minimal forms of our own: an identifier (the session
// number, set when the request is sent) and the document's XML text.
struct TMensagemValidador {
    int Identificador = 0;
    std::string Dados;  // the request's content, as XML
    // <Integrador><Identificador><Valor>n</Valor></Identificador><Dados>...</Dados></Integrador>
    std::string XML() const;
};
struct TRespostaValidador {
    std::string XML;  // the integrator's answer text
    TIntegradorResposta Resposta;
    void LerResposta(const std::string& texto) {
        XML = texto;
        Resposta.LerResposta(texto);
    }
};
struct TEnviarPagamento : TMensagemValidador {};
struct TStatusPagamento : TMensagemValidador {};
struct TVerificarStatusValidador : TMensagemValidador {};
struct TRespostaFiscal : TMensagemValidador {};
struct TRespostaPagamento : TRespostaValidador {};
struct TRespostaStatusPagamento : TRespostaValidador {};
struct TRespostaVerificarStatusValidador : TRespostaValidador {};
struct TRetornoRespostaFiscal : TRespostaValidador {};

// The integrator the NF-e web services reach through IntegradorDFe (Clear, the names, the
// parameters, Enviar) is this one.
class TDAZaIntegrador : public IntegradorDFe {
public:
    using TGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
    using TGetNumeroSessao = std::function<void(int& NumeroSessao)>;
    using TEspera = std::function<void(int milissegundos)>;

    TDAZaIntegrador();
    ~TDAZaIntegrador() override;

    std::string ArqLOG;
    TGravarLog OnGravarLog;
    TGetNumeroSessao OnGetNumeroSessao;
    // How the waits sleep (tests make it advance the clock instead); the real sleep by default.
    TEspera Esperar;

    // Default "C:\Integrador\Input\" and "...\Output\", under the program folder here.
    const std::string& PastaInput() const { return FComando->PastaInput(); }
    void SetPastaInput(const std::string& v) { FComando->SetPastaInput(v); }
    const std::string& PastaOutput() const { return FComando->PastaOutput(); }
    void SetPastaOutput(const std::string& v) { FComando->SetPastaOutput(v); }
    const std::string& PastaBackup() const { return FComando->PastaBackup; }
    void SetPastaBackup(const std::string& v) { FComando->PastaBackup = v; }
    int Timeout() const { return FComando->Timeout; }
    void SetTimeout(int v) { FComando->Timeout = v; }
    bool ErroTimeout() const { return FComando->ErroTimeout(); }
    TComandoIntegrador& ComandoIntegrador() { return *FComando; }

    // NomeComponente, NomeMetodo, Parametros and Respostas are IntegradorDFe's.
    using IntegradorDFe::SetNomeMetodo;
    void SetNomeMetodo(const std::string& valor) { nomeMetodo_ = valor; }
    // A name set to an empty value is left out of the command.
    void SetParametro(const std::string& nome, const std::string& valor) {
        if (!valor.empty()) Parametros.SetValor(nome, valor);
    }
    int NumeroSessao() const { return numeroSessao_; }
    const std::string& UltimaResposta() const { return FUltimaResposta; }
    const std::string& ErroResposta() const { return FErroResposta; }

    void Clear() override { IntegradorDFe::Clear(); }
    int GerarNumeroSessao();
    std::string Enviar(bool AdicionarNumeroSessao) override;
    std::string ConsultarNumeroSessaoIntegrador(int ANumeroSessao);
    std::unique_ptr<TRespostaPagamento> EnviarPagamento(TEnviarPagamento& pagamento);
    std::unique_ptr<TRespostaStatusPagamento> EnviarStatusPagamento(TStatusPagamento& status);
    std::unique_ptr<TRespostaVerificarStatusValidador> VerificarStatusValidador(TVerificarStatusValidador& v);
    std::unique_ptr<TRetornoRespostaFiscal> RespostaFiscal(TRespostaFiscal& r);
    void DoLog(const std::string& AString);

    // The command XML of the prepared command (the real values).
    std::string GerarComando() const;

private:
    friend class TComandoIntegrador;
    template <class R>
    std::unique_ptr<R> Validador(const char* operacao, TMensagemValidador& requisicao);
    // Marks the command in progress; "SAT ocupado!" when one already is.
    struct Ocupado {
        explicit Ocupado(TDAZaIntegrador& i);
        ~Ocupado() { integrador.FOcupado = false; }
        TDAZaIntegrador& integrador;
    };

    std::unique_ptr<TComandoIntegrador> FComando;
    std::string FUltimaResposta, FErroResposta;
    bool FOcupado = false;
    uint32_t FSemente;
};

// Cleans an XML payload for the integrator: line breaks removed, runs of blanks made one, "> <"
// made "><".
std::string LimparXMLIntegrador(const std::string& xml);
// A text with the values of the secret elements (codigoDeAtivacao, and codigo, senha and
// proxy_senha inside a network configuration) replaced by asterisks.
std::string MascararSegredosIntegrador(const std::string& texto);

}  // namespace vantre
