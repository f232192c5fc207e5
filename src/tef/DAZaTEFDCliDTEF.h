#pragma once
// The D-TEF manager: every operation is one call into the card library "DPOSDRV.so", which drives
// the PIN pad, talks to the card networks and writes its receipts as text files into a folder of
// its own (`ArqResp`). After a payment the receipt file and the library's two fixed-position logs
// of the last transaction become the response's field lines; administrative receipts are printed
// as a managerial report. Confirmation and undoing go back to the library by the card type.

#include "tef/DAZaTEFDBiblioteca.h"
#include "tef/DAZaTEFDClass.h"

#include <functional>
#include <string>
#include <vector>

namespace vantre {

class TDAZaTEFDRespCliDTEF : public TDAZaTEFDResp {
public:
    TDAZaTEFDRespCliDTEF() { TipoGP = TDAZaTEFDTipo::gpCliDTEF; }
    // A field under sequence 0, every byte below 32 or above 127 written as "\x" + two hex digits.
    void GravaInformacaoDTEF(int Identificacao, const std::string& Informacao);
    void ConteudoToProperty() override;
    bool TransacaoAprovada() const override { return true; }
    std::unique_ptr<TDAZaTEFResp> Clone() const override;
};

// The card type of the standard log (positions 11-13): field 100's code and field 101's text.
struct TipoCartaoDTEF {
    const char* Codigo;
    const char* Descricao;
};
TipoCartaoDTEF TipoCartaoDoLogDTEF(const std::string& sigla);
std::string TipoParcelamentoDoLogDTEF(const std::string& sigla);  // "AV" "00" ... other: empty
// The amount in cents as 12 digits and the document as 6.
std::string Valor12DTEF(double valor);
std::string Doc6DTEF(const std::string& documento);
// The receipt's two copies: the first up to and including the first line holding "NSU D-TEF".
void SepararViasDTEF(const std::vector<std::string>& linhas, std::vector<std::string>& via1,
                     std::vector<std::string>& via2);

class TDAZaTEFDCliDTEF : public TDAZaTEFDClass {
public:
    explicit TDAZaTEFDCliDTEF(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDCliDTEF"; }

    static constexpr const char* kBiblioteca = "DPOSDRV.so";

    // The folder of the library's receipt files, used as a prefix (it ends with a separator).
    std::string ArqResp() const;
    void SetArqResp(const std::string& v) { FArqRespDTEF = Trim(v); }
    std::string NumeroTerminal;
    const std::vector<std::string>& Respostas() const { return FRespostas; }
    const std::string& DocumentosProcessados() const { return FDocumentosProcessados; }

    std::function<void(const std::string& Titulo, const std::vector<std::string>& Opcoes, int& ItemSelecionado,
                       bool& VoltarMenu)>
        OnExibeMenu;
    std::function<void(int& ItemSelecionado)> OnObtemInformacao;

    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    void VerificaAtivo() override {}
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
    void NCN(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao, double Valor = 0,
             const std::string& DocumentoVinculado = "") override;
    void CNF(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
             const std::string& DocumentoVinculado = "") override;
    bool CNC(const std::string& Rede, const std::string& NSU, TDateTime DataHoraTransacao, double Valor,
             const std::string& CodigoAutorizacaoTransacao = "") override;
    bool ProcessarRespostaPagamento(const std::string& IndiceFPG_ECF, double Valor) override;
    void ConfirmarEReimprimirTransacoesPendentes();

    // The field lines of a payment from its receipt and the library's two logs.
    std::vector<std::string> MontarRespostaDPOS(const std::string& identificador,
                                                const std::vector<std::string>& comprovante);

private:
    using FnSemArgs = int (*)();
    using Fn1 = int (*)(char*);
    using Fn2 = int (*)(char*, char*);
    using Fn3 = int (*)(char*, char*, char*);
    using Fn4 = int (*)(char*, char*, char*, char*);
    using Fn5 = int (*)(char*, char*, char*, char*, char*);
    using Fn7 = int (*)(char*, char*, char*, char*, char*, char*, char*);
    using FnRecarga = int (*)(char16_t*, char16_t*, char*);

    void CarregarFuncoesDPOS();
    int ExecutarFuncaoDPOS(int Numero, const std::string& Header, std::string Documento, double Valor);
    void FinalizarTransacaoDPOS(const std::string& Rede, bool Confirma, const std::string& NSU,
                                const std::string& Documento);
    void ImprimirComprovanteDPOS(const std::vector<std::string>& linhas);
    std::string ObterLog(bool estendido);
    std::vector<std::string> LerComprovante(const std::string& arquivo) const;
    template <class F> F Ponto(int i) const { return reinterpret_cast<F>(FPontos[size_t(i)]); }

    TDAZaTEFDBiblioteca FBiblioteca;
    std::vector<void*> FPontos;
    std::string FArqRespDTEF, FDocumentosProcessados;
    std::vector<std::string> FRespostas;
};

}  // namespace vantre
