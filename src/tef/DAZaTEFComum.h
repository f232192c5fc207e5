#pragma once
// The field records every TEF manager exchanges with the point of sale: the typed value of a
// field, the field line ("003-000 = 1050"), the sorted record of lines and its file form
// (CP1252, CR LF, no BOM), the numbered extra parameters, the request being built and the
// response with its decoded properties, and the lists of responses (the pending ones among them).

#include "base/DateTime.h"
#include "base/Exception.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vantre {

VANTRE_EXCEPTION(EDAZaTEFErro, Exception);
VANTRE_EXCEPTION(EDAZaTEFArquivo, EDAZaTEFErro);

// Makes the folder of `arquivo` reach the disk (after a file in it was created or renamed).
void SincronizarPastaTEF(const std::string& arquivo);
// Makes the content of `arquivo` reach the disk.
void SincronizarArquivoTEF(const std::string& arquivo);

// A field value as text, with the typed readers and writers of the field-file format.
class TDAZaInformacao {
public:
    const std::string& AsString() const { return FValor; }
    void SetAsString(std::string v) { FValor = std::move(v); }

    int AsInteger() const;              // trimmed; not an integer gives 0
    void SetAsInteger(int v);           // 0 is written as empty
    int64_t AsInt64() const;
    void SetAsInt64(int64_t v);
    double AsFloat() const;             // "," and "." dropped, then / 100; not a number gives 0
    void SetAsFloat(double v);          // x100 half away from zero, at least 3 digits; 0 empty
    TDateTime AsDate() const;           // DDMMYYYY (DDMMYY takes the current century)
    void SetAsDate(TDateTime v);
    TDateTime AsTime() const;           // HHNNSS
    void SetAsTime(TDateTime v);
    TDateTime AsTimeStamp() const;      // DDMMHHNNSS of the current year
    void SetAsTimeStamp(TDateTime v);
    TDateTime AsTimeStampSQL() const;   // YYYYMMDDHHNNSS
    void SetAsTimeStampSQL(TDateTime v);
    bool AsBoolean() const { return FValor == "1"; }
    void SetAsBoolean(bool v) { FValor = v ? "1" : "0"; }

private:
    std::string FValor;
};

// One field line: key "NNN-SSS", " = ", value.
class TDAZaTEFLinha {
public:
    virtual ~TDAZaTEFLinha() = default;
    virtual std::string GetLinha() const;
    virtual void SetLinha(const std::string& linha);

    int Identificacao = 0;
    int16_t Sequencia = 0;
    TDAZaInformacao Informacao;

    std::string Chave() const;
    static std::string MontaChave(int identificacao, int sequencia);

private:
    std::string FLinha;
};

// A record: its lines kept in ordinal order without duplicates.
class TDAZaTEFArquivo {
public:
    virtual ~TDAZaTEFArquivo() = default;

    void Clear() { FConteudo.clear(); }
    int Count() const { return int(FConteudo.size()); }
    const std::vector<std::string>& Conteudo() const { return FConteudo; }
    void AdicionaLinha(const std::string& linha);  // a raw line, as read from a file

    virtual void GravaInformacao(const std::string& chave, const std::string& informacao);
    virtual void GravaInformacao(const std::string& chave, const TDAZaInformacao& informacao);
    virtual void GravaInformacao(int identificacao, int sequencia, const std::string& informacao);
    virtual void GravaInformacao(int identificacao, int sequencia, const TDAZaInformacao& informacao);
    virtual const TDAZaInformacao& LeInformacao(int identificacao, int sequencia = 0);
    virtual const TDAZaTEFLinha& LeLinha(int identificacao, int sequencia = 0);

    int AchaLinha(int identificacao, int sequencia = 0) const;
    const TDAZaTEFLinha& Linha(int index);  // index outside the record: std::out_of_range

    // The file: lines joined and ended by CR LF, CP1252, no BOM. With `doFlushToDisk` it replaces
    // the file through a temporary in the same folder and the data and the folder reach the disk
    // first; without, it is written in place (a file nobody reads yet).
    void GravarArquivo(const std::string& nomeArquivo, bool doFlushToDisk = false) const;
    std::string Texto() const;  // the lines joined by CR LF (UTF-8)
    // Empties the record and loads the file (CP1252 unless it starts with a BOM; CR LF or LF).
    // A missing file: "Arquivo: %s não encontrado"; a file over `tamanhoMaximo` bytes is refused.
    void LeArquivo(const std::string& nomeArquivo, size_t tamanhoMaximo = kTamanhoMaximo);
    void CarregaTexto(const std::string& texto);

    static constexpr size_t kTamanhoMaximo = 1024 * 1024;

private:
    std::vector<std::string> FConteudo;
    TDAZaTEFLinha FLinha;
};

// Numbered extra parameters (name=value lines whose names are numbers).
class TDAZaTEFParametros {
public:
    std::string ValueInfo(uint16_t info) const;
    void SetValueInfo(uint16_t info, const std::string& valor);  // empty removes
    const std::map<uint16_t, std::string>& Itens() const { return FItens; }
    void Clear() { FItens.clear(); }

private:
    std::map<uint16_t, std::string> FItens;
};

// The request being built: every setter writes its field into Conteudo at once.
class TDAZaTEFDReq {
public:
    TDAZaTEFDReq() { Clear(); }
    void Clear();

    TDAZaTEFArquivo Conteudo;
    void GravaInformacao(int identificacao, int sequencia, const std::string& informacao);

    const std::string& Header() const { return FHeader; }
    void SetHeader(const std::string& v);
    int ID() const { return FID; }
    void SetID(int v);
    const std::string& DocumentoVinculado() const { return FDocumentoVinculado; }
    void SetDocumentoVinculado(const std::string& v);
    double ValorTotal() const { return FValorTotal; }
    void SetValorTotal(double v);
    int Moeda() const { return FMoeda; }
    void SetMoeda(int v);
    const std::string& CMC7() const { return FCMC7; }
    void SetCMC7(const std::string& v);
    char TipoPessoa() const { return FTipoPessoa; }
    void SetTipoPessoa(char v);
    const std::string& DocumentoPessoa() const { return FDocumentoPessoa; }
    void SetDocumentoPessoa(const std::string& v);
    TDateTime DataCheque() const { return FDataCheque; }
    void SetDataCheque(TDateTime v);
    const std::string& Rede() const { return FRede; }
    void SetRede(const std::string& v);
    const std::string& NSU() const { return FNSU; }
    void SetNSU(const std::string& v);
    const std::string& CodigoAutorizacaoTransacao() const { return FCodigoAutorizacaoTransacao; }
    void SetCodigoAutorizacaoTransacao(const std::string& v);
    TDateTime DataHoraTransacaoComprovante() const { return FDataHoraTransacaoComprovante; }
    void SetDataHoraTransacaoComprovante(TDateTime v);
    const std::string& Finalizacao() const { return FFinalizacao; }
    void SetFinalizacao(const std::string& v);
    const std::string& Banco() const { return FBanco; }
    void SetBanco(const std::string& v);
    const std::string& Agencia() const { return FAgencia; }
    void SetAgencia(const std::string& v);
    const std::string& AgenciaDC() const { return FAgenciaDC; }
    void SetAgenciaDC(const std::string& v);
    const std::string& Conta() const { return FConta; }
    void SetConta(const std::string& v);
    const std::string& ContaDC() const { return FContaDC; }
    void SetContaDC(const std::string& v);
    const std::string& Cheque() const { return FCheque; }
    void SetCheque(const std::string& v);
    const std::string& ChequeDC() const { return FChequeDC; }
    void SetChequeDC(const std::string& v);

private:
    void GravaTexto(int id, std::string& campo, const std::string& v);
    TDAZaInformacao FInformacao;
    std::string FHeader, FDocumentoVinculado, FCMC7, FDocumentoPessoa, FRede, FNSU, FCodigoAutorizacaoTransacao,
        FFinalizacao, FBanco, FAgencia, FAgenciaDC, FConta, FContaDC, FCheque, FChequeDC;
    int FID = 0, FMoeda = 0;
    double FValorTotal = 0;
    char FTipoPessoa = 'F';
    TDateTime FDataCheque, FDataHoraTransacaoComprovante;
};

enum class TDAZaTEFRespParceladoPor { parcNenhum, parcADM, parcLoja };
enum class TDAZaTEFRespTipoOperacao { opOutras, opAvista, opParcelado, opPreDatado };

struct TDAZaTEFRespParcela {
    TDateTime Vencimento;
    double Valor = 0;
    std::string NSUParcela;
};

struct TDAZaTEFRespNFCeSAT {
    std::string CodCredenciadora, Autorizacao, Bandeira, CNPJCredenciadora, DonoCartao, DataExpiracao,
        UltimosQuatroDigitos;
};

struct TDAZaTEFRespCB {
    double Acrescimo = 0;
    TDateTime DataPagamento, DataVencimento;
    double Desconto = 0;
    std::string Documento, NSUCancelamento, NSUTransacaoCB;
    int TipoDocumento = 0;
    double ValorOriginal = 0, ValorPago = 0;
};

struct TDAZaTEFRespListaCB {
    std::vector<TDAZaTEFRespCB> Itens;
    double TotalTitulos = 0, TotalTitulosNaoPago = 0;
};

// A response with all its decoded properties.
class TDAZaTEFResp {
public:
    TDAZaTEFResp() = default;
    virtual ~TDAZaTEFResp() = default;
    TDAZaTEFResp(const TDAZaTEFResp&) = delete;
    TDAZaTEFResp& operator=(const TDAZaTEFResp&) = delete;

    virtual bool TransacaoAprovada() const { return Sucesso; }
    virtual void Assign(const TDAZaTEFResp& source);
    virtual void ConteudoToProperty() {}
    virtual void ProcessarTipoInterno(const TDAZaTEFLinha& linha);
    virtual void Clear();
    virtual std::unique_ptr<TDAZaTEFResp> Clone() const;

    void LeArquivo(const std::string& nomeArquivo);
    const TDAZaInformacao& LeInformacao(int identificacao, int sequencia = 0) { return Conteudo.LeInformacao(identificacao, sequencia); }

    TDAZaTEFArquivo Conteudo;
    std::vector<TDAZaTEFRespParcela> Parcelas;
    TDAZaTEFRespListaCB CorrespBancarios;
    std::vector<std::string> ImagemComprovante1aVia, ImagemComprovante2aVia;
    TDAZaTEFRespNFCeSAT NFCeSAT;

    const std::string& ArqBackup() const { return FArqBackup; }
    void SetArqBackup(const std::string& v);
    bool CNFEnviado() const { return FCNFEnviado; }
    void SetCNFEnviado(bool v);

    std::string Agencia, AgenciaDC, Autenticacao, ArqRespPendente;
    bool ViaClienteReduzida = false;
    std::string Banco, Cheque, ChequeDC, CMC7, CodigoAutorizacaoTransacao, CodigoOperadoraCelular, Conta, ContaDC;
    TDateTime DataCheque, DataHoraTransacaoCancelada, DataHoraTransacaoComprovante, DataHoraTransacaoHost,
        DataHoraTransacaoLocal, DataPreDatado;
    std::string DocumentoPessoa, Finalizacao, Header;
    int ID = 0, Moeda = 0;
    std::string NomeAdministradora, NomeOperadoraCelular, NSU, NSUTransacaoCancelada;
    int64_t NumeroLoteTransacao = 0;
    std::string NumeroRecargaCelular;
    int QtdLinhasComprovante = 0, QtdParcelas = 0;
    std::string Rede, StatusTransacao, TextoEspecialCliente, TextoEspecialOperador;
    char TipoPessoa = ' ';
    int TipoTransacao = 0;
    std::string Trailer, BIN;
    double ValorTotal = 0, ValorOriginal = 0, ValorRecargaCelular = 0, Saque = 0, Desconto = 0, TaxaServico = 0;
    std::string DocumentoVinculado;
    int TipoParcelamento = 0;
    TDateTime DataVencimento;
    std::string Instituicao, ModalidadePagto, ModalidadePagtoDescrita, ModalidadePagtoExtenso, CodigoRedeAutorizada;
    bool Debito = false, Credito = false, Voucher = false, Digitado = false;
    TDAZaTEFRespParceladoPor ParceladoPor = TDAZaTEFRespParceladoPor::parcNenhum;
    double ValorEntradaCDC = 0;
    TDateTime DataEntradaCDC;
    TDAZaTEFRespTipoOperacao TipoOperacao = TDAZaTEFRespTipoOperacao::opOutras;
    int IdPagamento = 0, IdRespostaFiscal = 0;
    std::string SerialPOS, Estabelecimento, CodigoBandeiraPadrao;
    bool Confirmar = false;
    std::string QRCode, IdCarteiraDigital, NomeCarteiraDigital, CodigoPSP, NSU_TEF;
    bool Sucesso = false;

protected:
    virtual void CopiaPropriedades(const TDAZaTEFResp& source);

private:
    std::string FArqBackup;
    bool FCNFEnviado = false;
};

// The kinds of manager, by the value stored in the workstation's settings (0 to 22).
enum class TDAZaTEFDTipo {
    gpNenhum, gpTefDial, gpTefDisc, gpHiperTef, gpCliSiTef, gpTefGpu, gpVeSPague, gpBanese, gpTefAuttar,
    gpGoodCard, gpFoxWin, gpCliDTEF, gpPetrocard, gpCrediShop, gpTicketCar, gpConvCard, gpCappta, gpPayGo,
    gpPayGoWeb, gpCliSiTefModular, gpTefDirecao, gpTefDialScopeGetcard, gpTefElgin
};

// A manager's response: the kind that produced it and where it stands at the fiscal printer.
class TDAZaTEFDResp : public TDAZaTEFResp {
public:
    void Assign(const TDAZaTEFResp& source) override;
    void ProcessarTipoInterno(const TDAZaTEFLinha& linha) override;
    void Clear() override;
    std::unique_ptr<TDAZaTEFResp> Clone() const override;

    TDAZaTEFDTipo TipoGP = TDAZaTEFDTipo::gpNenhum;
    const std::string& IndiceFPG_ECF() const { return FIndiceFPG_ECF; }
    void SetIndiceFPG_ECF(const std::string& v);
    int OrdemPagamento() const { return FOrdemPagamento; }
    void SetOrdemPagamento(int v);  // 0 not registered, 999 printed in a managerial report

private:
    std::string FIndiceFPG_ECF;
    int FOrdemPagamento = 0;
};

// The response of every file-exchange manager.
class TDAZaTEFDRespTXT : public TDAZaTEFDResp {
public:
    void ConteudoToProperty() override;
    bool TransacaoAprovada() const override;
    std::unique_ptr<TDAZaTEFResp> Clone() const override;
    bool TrailerOk() const { return !Trailer.empty(); }
};

// An owning list of responses.
class TDAZaTEFRespostas {
public:
    virtual ~TDAZaTEFRespostas() = default;
    int Count() const { return int(FItens.size()); }
    TDAZaTEFResp& Objects(int index) const;  // out of the list: std::out_of_range
    TDAZaTEFResp& Add(std::unique_ptr<TDAZaTEFResp> item);
    TDAZaTEFResp& Insert(int index, std::unique_ptr<TDAZaTEFResp> item);
    void Delete(int index);
    void Clear() { FItens.clear(); }
    void Assign(const TDAZaTEFRespostas& source);

private:
    std::vector<std::unique_ptr<TDAZaTEFResp>> FItens;
};

class TDAZaTEFRespostasPendentes : public TDAZaTEFRespostas {
public:
    double TotalPago() const;      // sum of ValorTotal - Saque, 2 decimals half-even
    double TotalDesconto() const;  // sum of Desconto, sign inverted
};

class TDAZaTEFDRespostasPendentes : public TDAZaTEFRespostasPendentes {
public:
    double SaldoAPagar = 0;
    double SaldoRestante() const;
};

}  // namespace vantre
