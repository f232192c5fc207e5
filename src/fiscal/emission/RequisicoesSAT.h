#pragma once
// The three CF-e requests of the sale side: AutorizarCFe (issue a sale's CF-e), CancelarCFe
// (cancel the last CF-e) and ConsultarCFe (the device's answer of an earlier session). Each is
// filled through its add operations, writes itself as one JSON object (gerarJson) and hands it,
// in this process and thread, to the SAT executor (Comunicador.h); transmitir reads the reply
// into its out-parameters.
//
// A request never prints in transmitir: the caller records the CF-e first and then asks for the
// receipt (ImprimirExtrato, ImprimirExtratoCancelamento), so a printer failure can never lose
// an issued CF-e. The returned XML is read from the reply's text.

#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "fiscal/sat/CFeComum.h"

namespace vantre {

class TDAZaSAT;
class TDAZaSATExtratoFortes;
class TDAZaSATExtratoESCPOS;

// One product of the sale, as the CF-e item is built from it.
struct TProdutoCFe {
    std::string codigo, EAN, descricao, NCM, CEST, CFOP, unidade;
    TMoeda quantidade, unitario;
    std::string arredTrunc = "A";  // "A" rounding, "T" truncation
    TMoeda descto, outros, vTrib12741;
    std::string infAdic, ICMS_Origem, ICMS_CSTCSOSN;
    TMoeda ICMS_Perc, ICMS_Valor;
    std::string PIS_CST;
    TMoeda PIS_vBC, PIS_Perc, PIS_Valor, PIS_qBC, PIS_vAliqProd;
    TMoeda PISST_vBC, PISST_Perc, PISST_Valor, PISST_qBC, PISST_vAliqProd;
    std::string COFINS_CST;
    TMoeda COFINS_vBC, COFINS_Perc, COFINS_Valor, COFINS_qBC, COFINS_vBCProd, COFINS_vAliqProd;
    TMoeda COFINSST_vBC, COFINSST_Perc, COFINSST_Valor, COFINSST_qBC, COFINSST_vAliqProd;
    std::string codigo_anp;  // fuel product code of the ANP
};

struct TPagamentoCFe {
    int formaPagto = 0;  // the payment form's fiscal code (1 cash ... 13 credit of a return, 14)
    TMoeda valor;
    int admCartao = 0;
};

// Receipts of the requests: the report receipt and the receipt-printer receipt, one chosen by the
// cash desk's print mode (CXMODOIMPCAIXA).
class TExtratosSAT {
public:
    explicit TExtratosSAT(bool cancelamento);
    ~TExtratosSAT();
    // Sets the SAT component's receipt for the print mode; the receipt printer of mode 1 that
    // cannot be started raises.
    void PrepararImpressao(TDAZaSAT& sat);

    std::unique_ptr<TDAZaSATExtratoFortes> FExtrato;
    std::unique_ptr<TDAZaSATExtratoESCPOS> FExtratoPOS;

private:
    bool FCancelamento;
};

class AutorizarCFe {
public:
    AutorizarCFe();
    ~AutorizarCFe();
    AutorizarCFe(const AutorizarCFe&) = delete;
    AutorizarCFe& operator=(const AutorizarCFe&) = delete;

    void clear();
    bool addGeral(int numCaixa, const std::string& ambiente, const std::string& infAdic);
    bool addDestinatario(const std::string& cpfCnpj, const std::string& nome);
    bool addEmitente(const std::string& cpfCnpj, const std::string& inscEstadual, const std::string& inscMunicipal,
                     int regimeTrib);
    // Kept only when street, number, district, city and state are all given; else all cleared.
    bool addLocalEntrega(const std::string& logradouro, const std::string& numero, const std::string& complemento,
                         const std::string& bairro, const std::string& municipio, const std::string& estado);
    bool addProduto(const TProdutoCFe& produto);
    bool addFormasPagto(int formaPagto, double valor, int admCartao);
    bool addTotais(double descSubtotal, double acrescSubtotal, double vLei12741, double totalVenda);
    // The session the sale is sent under (0: the component draws one).
    void setNumeroSessao(int numeroSessao) { FNumeroSessao = numeroSessao; }

    // The request's JSON text, kept as objJson.
    const std::string& gerarJson();
    const std::string& objJson() const { return FJson; }

    // True when the device authorised the CF-e (6000); the authorised CF-e is then loaded in
    // SAT().CFe for the receipt.
    bool transmitir(int& numeroSessao, int& codigoRetorno, std::string& Mensagem, std::string& Chave,
                    std::string& serieSAT, int& numCFe, TDateTime& DataHoraEmissao, std::string& XML,
                    std::string& tipo_fiscal);
    // Prints the receipt of the CF-e last authorised; errors raise.
    void ImprimirExtrato();

    TDAZaSAT& SAT() { return *FDazaSAT; }
    std::string tipo_fiscal;

private:
    std::unique_ptr<TDAZaSAT> FDazaSAT;
    std::unique_ptr<TExtratosSAT> FExtratos;
    std::string FJson;
    int numeroCaixa = 0;
    std::string ambiente;
    std::string infAdicCFe;
    std::string emit_CNPJ, emit_InscMun, emit_InscEst;
    int emit_RegTrib = 1;
    std::string dest_CNPJCPF, dest_Nome;
    std::string logradouro, numero, complemento, bairro, municipio, estado;
    TMoeda descSubtotal, acrescSubtotal, vLei12741, totalVenda;
    std::vector<TProdutoCFe> aProdutos;
    std::vector<TPagamentoCFe> aPagto;
    int FNumeroSessao = 0;
};

class CancelarCFe {
public:
    CancelarCFe();
    ~CancelarCFe();
    CancelarCFe(const CancelarCFe&) = delete;
    CancelarCFe& operator=(const CancelarCFe&) = delete;

    void clear();
    bool addGeral(int numCaixa, const std::string& ambiente, const std::string& Emit_CNPJ, TDateTime DataHoraEmissao,
                  const std::string& ChaveAut, const std::string& Dest_CNPJCPF);
    const std::string& gerarJson();
    // True when the device authorised the cancellation (7000); the cancellation (and the sale's
    // authorised CF-e when the reply carried it) are then loaded for the receipt.
    bool transmitir(int& numeroSessao, int& codigoRetorno, std::string& Mensagem, std::string& Chave,
                    std::string& serieSAT);
    void ImprimirExtratoCancelamento();

    TDAZaSAT& SAT() { return *FDazaSAT; }

private:
    std::unique_ptr<TDAZaSAT> FDazaSAT;
    std::unique_ptr<TExtratosSAT> FExtratos;
    std::string FJson;
    std::string Ambiente;
    int NumeroCaixa = 0;
    std::string Emit_CNPJ;
    std::string DataHoraEmissao;
    std::string ChaveAut;
    std::string Dest_CNPJCPF;
};

class ConsultarCFe {
public:
    ConsultarCFe() { clear(); }
    void clear();
    bool addGeral(const std::string& ambiente, int numSessao);
    const std::string& gerarJson();
    // The reply read; true.
    bool transmitir(int& numeroSessao, int& codigoRetorno, std::string& Mensagem, std::string& Chave,
                    std::string& serieSAT);
    // Of the last reply: the document of the session (the authorised CF-e of a sale, the
    // cancellation) and the kind of device.
    std::string XML;
    std::string tipo_fiscal;

private:
    std::string FJson;
    std::string Ambiente;
    int numSessao = 0;
};

}  // namespace vantre
