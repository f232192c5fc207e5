#pragma once
// The CliSiTef manager: every operation is an interactive dialogue with the CliSiTef library.
// The library says, step by step, what to show, ask or choose; each step becomes one of the
// component's events (messages, questions, menus, field prompts, QR code, interruptible waits)
// and the answer goes back. The fields handed over on the way are kept in a response
// (TDAZaTEFDRespCliSiTef) read into the common response properties at the end. A finished
// transaction is confirmed or undone later, once per fiscal document (FinalizarTransacao).

#include "tef/DAZaTEFCliSiTefAPI.h"
#include "tef/DAZaTEFDClass.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantre {

enum class TDAZaTEFDCliSiTefOperacaoCampo { tcString, tcDouble, tcCMC7, tcBarCode, tcStringMask };

using TDAZaTEFDCliSiTefExibeMenu = std::function<void(const std::string& Titulo, const std::vector<std::string>& Opcoes,
                                                      int& ItemSelecionado, bool& VoltarMenu)>;
using TDAZaTEFDCliSiTefObtemCampo =
    std::function<void(const std::string& Titulo, int TamanhoMinimo, int TamanhoMaximo, int TipoCampo,
                       TDAZaTEFDCliSiTefOperacaoCampo Operacao, std::string& Resposta, bool& Digitado,
                       bool& VoltarMenu)>;

// The response of the CliSiTef dialogue: the library's fields as field lines (values escaped).
class TDAZaTEFDRespCliSiTef : public TDAZaTEFDResp {
public:
    TDAZaTEFDRespCliSiTef() { TipoGP = TDAZaTEFDTipo::gpCliSiTef; }
    // Stores one field the library handed over. Repeating fields (the instalment dates and
    // values, the bank-correspondent bills) take the first free sequence from 1; the others
    // sequence 0. Bytes below 32 or above 127 are written as "\x" and two hex digits; an empty
    // value removes the line.
    void GravaInformacao(int Identificacao, const std::string& Informacao);
    void ConteudoToProperty() override;
    std::unique_ptr<TDAZaTEFResp> Clone() const override;

    static bool CampoRepetido(int Identificacao);
    static std::string Escapar(const std::string& valor);
    static std::string DesEscapar(const std::string& valor);
};

// A list of name=value lines.
class TDAZaTEFDListaValores {
public:
    std::vector<std::string> Linhas;
    std::string Valor(const std::string& nome) const;
    void DefinirValor(const std::string& nome, const std::string& valor);  // replaces or adds
    bool Vazia() const { return Linhas.empty(); }
};

class TDAZaTEFDCliSiTef : public TDAZaTEFDClass {
public:
    explicit TDAZaTEFDCliSiTef(TDAZaTEFD* owner);
    ~TDAZaTEFDCliSiTef() override;
    std::string ClassName() const override { return "TDAZaTEFDCliSiTef"; }

    // --- settings ---
    std::string EnderecoIP, CodigoLoja, NumeroTerminal, CNPJEstabelecimento, CNPJSoftwareHouse, Operador;
    int PortaPinPad = 0;
    TDAZaTEFDListaValores ParametrosAdicionais;
    std::string Restricoes;
    std::string DocumentoFiscal() const;  // the stored value, else the time "hhmmss"
    void SetDocumentoFiscal(const std::string& v) { FDocumentoFiscal = v; }
    TDateTime DataHoraFiscal() const;     // the stored value, else now
    void SetDataHoraFiscal(TDateTime v) { FDataHoraFiscal = v; }
    int OperacaoATV = 111, OperacaoADM = 110, OperacaoCRT = 0, OperacaoCHQ = 1, OperacaoCNC = 200, OperacaoPRE = 115;
    bool ExibirErroRetorno = false;
    bool UsaUTF8 = false;  // the library's texts are read in CP1252 either way
    TDAZaTEFDCliSiTefExibeMenu OnExibeMenu;
    TDAZaTEFDCliSiTefObtemCampo OnObtemCampo;

    std::string PathDLL() const { return FAPI->PathDLL; }
    void SetPathDLL(const std::string& v) { FAPI->PathDLL = v; }
    std::string PinPadChaveAcesso, PinPadIdentificador;
    TDAZaTEFDListaValores Respostas;  // preset answers: field id=value
    int UltimoSTS() const { return FUltimoSTS; }
    TDAZaTEFCliSiTefAPI& API() { return *FAPI; }
    const std::string& DocumentosProcessados() const { return FDocumentosProcessados; }
    bool SuportaTratamento4() const;

    // --- the manager's operations ---
    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    void VerificaAtivo() override {}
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
    bool CNC() override;
    bool CNC(const std::string& Rede, const std::string& NSU, TDateTime DataHoraTransacao, double Valor,
             const std::string& CodigoAutorizacaoTransacao = "") override;
    void CNF(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
             const std::string& DocumentoVinculado = "") override;
    void NCN(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao, double Valor = 0,
             const std::string& DocumentoVinculado = "") override;
    bool PRE(double Valor, const std::string& DocumentoVinculado = "", int Moeda = 0) override;
    bool CDP(const std::string& EntidadeCliente, std::string& Resposta) override;
    void ExibirMensagemPinPad(const std::string& MsgPinPad) override;
    std::string CopiarResposta() override;
    bool ProcessarRespostaPagamento(const std::string& IndiceFPG_ECF, double Valor) override;
    void ExigirRequisicaoIniciada() override;

    // Confirms or undoes the dialogue's transaction (once per document, never after a reprint).
    void FinalizarTransacao(bool Confirma, const std::string& DocumentoVinculado, const std::string& ParamAdic = "");

    // Pass-throughs to the library.
    int DefineMensagemPermanentePinPad(const std::string& Mensagem);
    int ObtemQuantidadeTransacoesPendentes(TDateTime DataFiscal, const std::string& Documento);
    int EnviaRecebeSiTefDireto(int16_t RedeDestino, int16_t FuncaoSiTef, int16_t OffsetCartao,
                               const std::string& DadosTx, int32_t& CodigoResposta, int16_t TempoEsperaRx,
                               const std::string& Documento, bool Confirmar, std::string& Recebido);
    int ValidaCampoCodigoEmBarras(const std::string& Dados, int16_t& Tipo);
    bool VerificaPresencaPinPad();
    std::string ObtemDadoPinPadDiretoEx(int TipoDocumento, const std::string& ChaveAcesso,
                                        const std::string& Identificador);

    // A field line as it may be logged or backed up: full card numbers cut to the first six and
    // last four digits, the card's expiry and holder as "****".
    static std::string LinhaSemDadosCartao(const std::string& linha);

private:
    int IniciarFuncaoInterativa(int Funcao, const std::string& Header, double Valor, std::string Documento,
                                std::string Restricoes);
    int ContinuarFuncaoInterativa();
    bool Transacao(int Funcao, const std::string& Header, double Valor, const std::string& Documento,
                   const std::string& Restricoes, bool Pagamento, const std::string& IndiceFPG_ECF = "");
    void ExibirErroRetornoTransacao(int Status);

    std::unique_ptr<TDAZaTEFCliSiTefAPI> FAPI;
    std::string FDocumentoFiscal;
    TDateTime FDataHoraFiscal;
    int FUltimoSTS = 0;
    bool FIniciouRequisicao = false, FReimpressao = false, FCancelamento = false, FDesfeitaAposDialogo = false;
    std::string FArqBackUp, FDocumentosProcessados;
};

}  // namespace vantre
