#pragma once
// The V&SPague manager: the card-payment client program on a TCP port (default 60906 on this
// machine), spoken to in frames of name="value" lines closed by a fixed 16-byte terminator. An
// operation opens a conversation ("iniciar"), asks for a transaction ("executar"), answers the
// client's questions through the component's events and closes the conversation ("finalizar").
// A payment stays pending until it is confirmed ("executar" with retorno 0) or undone (retorno 9).
//
// The socket is a blocking POSIX TCP client; the connection and every receive wait at most
// `TimeOut` milliseconds. Socket errors carry the client's (Windows) numbers: 10054 reset,
// 10057 not connected, 10060 time-out, 10061 refused.

#include "tef/DAZaTEFDClass.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vantre {

// The 16 bytes that close every frame.
extern const char* const kTerminadorVeSPague;

// One frame: its parameter lines (name="value", "\x" escapes held as text) in the order added.
class TDAZaTEFDVeSPagueCmd {
public:
    void Clear();
    bool IsColeta = false;
    const std::vector<std::string>& Params() const { return FParams; }

    std::string Servico() const { return GetParamString("servico"); }
    void SetServico(const std::string& nome);
    int Sequencial() const;
    void SetSequencial(int v);
    int SequencialServico() const { return FSequencialServico; }
    void SetSequencialServico(int v) { FSequencialServico = v; }
    int Retorno() const;
    void SetRetorno(int v);
    // The parameter lines, each ended by CR LF (without the terminator).
    std::string FrameEnvio() const;
    // Parses a received frame (the bytes before the terminator).
    void SetFrameEnvio(const std::string& bytes);

    void AddParamString(const std::string& nome, const std::string& valor);
    void AddParamInteger(const std::string& nome, int64_t valor);
    void AddParamDouble(const std::string& nome, double valor);
    void AddParamDateTime(const std::string& nome, TDateTime valor, char tipo = ' ');
    void AddParamStrings(const std::string& nome, const std::vector<std::string>& valores);
    void AddLinha(const std::string& linha) { FParams.push_back(linha); }

    bool TemParam(const std::string& nome) const { return AchaParam(nome) >= 0; }
    // The raw value as it stands in the line (quotes and escapes kept).
    std::string GetParamBruto(const std::string& nome) const;
    std::string GetParamString(const std::string& nome) const;
    int64_t GetParamInteger(const std::string& nome) const;
    double GetParamDouble(const std::string& nome) const;
    TDateTime GetParamDateTime(const std::string& nome) const;
    std::vector<std::string> GetParamStrings(const std::string& nome) const;

private:
    int AchaParam(const std::string& nome) const;
    std::vector<std::string> FParams;
    int FSequencial = -1;  // -1: read from the parameters
    int FSequencialServico = 0;
};

// Value helpers of the frames.
std::string LerValorParamVeSPague(const std::string& bruto);   // unquoted, escapes decoded, UTF-8
std::vector<std::string> LerListaParamVeSPague(const std::string& bruto);
TDateTime LerDataHoraVeSPague(const std::string& texto);        // 0 when unreadable
std::string EscaparBytesVeSPague(const std::string& bytes);     // bytes < 32 or > 127 as "\xHH"
std::string DecodificarEscapesVeSPague(const std::string& texto);  // "\xHH" to the byte
// A frame for the log: card numbers cut to their first six and last four digits, expiry and
// holder as "****".
std::string MascararFrameVeSPague(const std::string& frame);

class TDAZaTEFDRespVeSPague : public TDAZaTEFDResp {
public:
    TDAZaTEFDRespVeSPague() { TipoGP = TDAZaTEFDTipo::gpVeSPague; }
    using TDAZaTEFResp::Conteudo;
    // Stores a reply parameter as the line "name = value" (the card holder's data masked).
    void GravaInformacaoVS(const std::string& PalavraChave, const std::string& Informacao);
    void ConteudoToProperty() override;
    bool TransacaoAprovada() const override { return true; }
    std::unique_ptr<TDAZaTEFResp> Clone() const override;
};

// The socket of the manager: a blocking TCP client whose errors are the client's numbers.
class TSocketVeSPague {
public:
    ~TSocketVeSPague() { Fechar(); }
    int Conectar(const std::string& endereco, const std::string& porta, int timeoutMs);
    void Fechar();
    bool Conectado() const { return FFd >= 0; }
    int Enviar(const std::string& bytes);
    // Reads up to the terminator; 0 with the frame (without the terminator), 10060 when nothing
    // came within `timeoutMs`, 10040 for a frame above the limit (dropped), another error number.
    int Receber(std::string& frame, int timeoutMs, size_t limite);
    static std::string Descricao(int erro);
    static std::string MotivoSocket(int erro);

private:
    int FFd = -1;
    std::string FPendente;  // bytes read after the last terminator
    bool FDescartando = false;
};

class TDAZaTEFDVeSPague : public TDAZaTEFDClass {
public:
    explicit TDAZaTEFDVeSPague(TDAZaTEFD* owner);
    ~TDAZaTEFDVeSPague() override;
    std::string ClassName() const override { return "TDAZaTEFDVeSPague"; }

    std::string EnderecoIP = "127.0.0.1";
    std::string Porta = "60906";
    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int v);
    std::string Aplicacao, AplicacaoVersao, AplicacaoTela, Terminal;
    std::string GPExeParams;
    std::string TransacaoCRT = "Cartao Vender";
    std::string TransacaoCHQ = "Cheque Consultar";
    std::string TransacaoCNC = "Administracao Cancelar";
    std::string TransacaoPendente = "Administracao Pendente";
    std::string TransacaoReImpressao = "Administracao Reimprimir";
    std::string TransacaoADM, TransacaoPix, TransacaoOpcao;
    std::string Estabelecimento, Loja, ComputadorNome, ComputadorEndereco;
    bool TemPendencias = false;
    // The largest frame taken from the client; a bigger one is dropped.
    static constexpr size_t kTamanhoMaximoFrame = 64 * 1024;
    // How many times opening or closing a conversation is asked before giving up.
    static constexpr int kTentativasSessao = 5;

    std::function<void(const std::string& Titulo, const std::vector<std::string>& Opcoes,
                       const std::vector<std::string>& Memo, int& ItemSelecionado)>
        OnExibeMenu;
    std::function<void(const std::string& Titulo, const std::string& Mascara, char Tipo, std::string& Resposta,
                       bool& Digitado)>
        OnObtemCampo;

    TDAZaTEFDVeSPagueCmd& ReqVS() { return FReqVS; }
    TDAZaTEFDVeSPagueCmd& RespVS() { return FRespVS; }
    TSocketVeSPague* Socket() { return FSocket.get(); }
    TDAZaTEFDRespVeSPague& RespVeSPague() { return static_cast<TDAZaTEFDRespVeSPague&>(Resp()); }

    void SetNumVias(int) override { TDAZaTEFDClass::SetNumVias(2); }
    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    void VerificaAtivo() override;
    void VerificarTransacoesPendentesClass(bool aVerificarCupom) override;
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
    using TDAZaTEFDClass::CNC;
    using TDAZaTEFDClass::CNF;
    using TDAZaTEFDClass::NCN;
    bool CNC(const std::string& Rede, const std::string& NSU, TDateTime DataHoraTransacao, double Valor,
             const std::string& CodigoAutorizacaoTransacao = "") override;
    void CNF(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
             const std::string& DocumentoVinculado = "") override;
    void NCN(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao, double Valor = 0,
             const std::string& DocumentoVinculado = "") override;
    void FinalizarRequisicao() override;
    void ProcessarResposta() override;
    bool ProcessarRespostaPagamento(const std::string& IndiceFPG_ECF, double Valor) override;
    std::string ObtemDadosPinPad(const std::string& pTipoDocumento);

private:
    int AbrirConexao();
    void FecharConexao();
    std::string TextoErroSocket(const std::string& titulo, int erro) const;
    void TransmitirComando();
    void EnviarComando();
    void EnviarDesfazimentoColeta();
    void VerificarRetorno();
    void IniciarSessao();
    void FinalizarSessao();
    int SolicitarTransacao(const std::string& nome, const std::string& header, const std::vector<std::string>& extras,
                           const std::string& documento, double valor);
    int ConcluirTransacao();
    void ColetarDados();
    void FinalizarDesfazimento();
    void FecharConversaAteConfirmar();
    void ResolverPendencia(const std::string& NSU, double Valor);
    std::vector<std::string> LinhasRequisicao();

    int FTimeOut = 1000;
    std::unique_ptr<TSocketVeSPague> FSocket;
    TDAZaTEFDVeSPagueCmd FReqVS, FRespVS;
    bool FFinalizado = true;
    bool FCancelandoTransacao = false;
};

}  // namespace vantre
