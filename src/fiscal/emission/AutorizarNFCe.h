#pragma once
// AutorizarNFCe: the NFC-e request of one sale. It is filled with products, payments, totals,
// consumer and issuer (PreencherNFCe from the sale read by AbrirDadosVenda), builds the document
// in the NF-e model, generates, signs and saves its XML and sends it synchronously through its own
// TNFCe, holds it unsent when it is issued offline, or consults a stored document. The answer is
// left in the public result fields, also when the send raised.
//
// Amounts are doubles holding values of at most four decimals; the rounding is done where the
// filling says, through base/Rounding.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "fiscal/emission/SituacaoNFCe.h"
#include "shell/venda/EmissaoFiscal.h"

namespace vantre {

class TConexao;
class TNFCe;
class TQuery;

struct TProdutoNFCe {
    std::string codigo, EAN, descricao, NCM, CFOP, CEST, unidade;
    double quantidade = 0, unitario = 0;
    std::string arredTrunc;
    double descto = 0, outros = 0, total_item = 0, vTrib12741 = 0;
    std::string infAdic, ICMS_Origem, ICMS_CSTCSOSN;
    double ICMS_vBC = 0, ICMS_Perc = 0, ICMS_Valor = 0, ICMS_pRedBC = 0;
    std::string PIS_CST;
    double PIS_vBC = 0, PIS_Perc = 0, PIS_Valor = 0, PIS_qBC = 0, PIS_vAliqProd = 0;
    double PISST_vBC = 0, PISST_Perc = 0, PISST_Valor = 0, PISST_qBC = 0, PISST_vAliqProd = 0;
    std::string COFINS_CST;
    double COFINS_vBC = 0, COFINS_Perc = 0, COFINS_Valor = 0, COFINS_qBC = 0, COFINS_vBCProd = 0,
           COFINS_vAliqProd = 0;
    double COFINSST_vBC = 0, COFINSST_Perc = 0, COFINSST_Valor = 0, COFINSST_qBC = 0, COFINSST_vAliqProd = 0;
};

struct TPagtoNFCe {
    int formaPagto = 0;  // the payment form's fiscal code, 1 to 14
    std::string xformaPagto;
    double valor = 0;
    int admCartao = 0;
    std::string cnpjcred, bandeira_cartao, autorizacao;
    int tipo_integracao = 0;  // 1: integrated with TEF
    std::string codbandeira;
};

// Called right before each send, after the XML was generated, signed and checked: the access key
// and the signed XML (with its QR-code supplement) exactly as they go to the authority; for the
// offline issue once the document is signed and saved. A failure raised there stops the issue
// (nothing is sent) and reaches the caller.
using AntesDeEnviarNFCe = std::function<void(const std::string& chave, const std::string& xmlAssinado)>;

class AutorizarNFCe {
public:
    // Its TNFCe from the workstation configuration store, or from the given settings file.
    AutorizarNFCe();
    explicit AutorizarNFCe(const std::string& arquivoConfiguracao);
    ~AutorizarNFCe();
    AutorizarNFCe(const AutorizarNFCe&) = delete;
    AutorizarNFCe& operator=(const AutorizarNFCe&) = delete;

    TNFCe& FDAZaNFe() { return *nfce_; }

    std::vector<TProdutoNFCe> aProdutos;
    std::vector<TPagtoNFCe> aPagto;
    double descSubtotal = 0, acrescSubtotal = 0, vLei12741 = 0, vTribEst = 0, vTribFed = 0, vTribMun = 0;
    double totalVenda = 0, totalNota = 0, totalTroco = 0;
    double totalBCIcms = 0, totalBCPis = 0, totalBCCofins = 0, totalpis = 0, totalcofins = 0, totalIcms = 0;
    std::string emit_CNPJ, emit_uf, emit_cod_municip, emit_InscMun, emit_InscEst, emit_razao_social,
        emit_fantasia, emit_fone, emit_cep, emit_logradouro, emit_numero, emit_complemento, emit_bairro,
        emit_cidade;
    int emit_RegTrib = 0;  // the company's CRT code 1..3
    int numero_nfce = 0, cnumero_nfce = 0, serie_nfce = 0;
    std::string dest_CNPJCPF, dest_Nome;
    std::string logradouro, numero, complemento, bairro, municipio, cod_municipio, estado;
    int numeroCaixa = 1;
    std::string ambiente;
    std::string infAdicCFe;

    // Results.
    int codigoRet = 0;
    std::string mensagem, xml, Chave, Motivo, NProt, Recibo;
    TDateTime DhEmi;

    AntesDeEnviarNFCe OnAntesDeEnviar;

    bool addProduto(const TProdutoNFCe& produto);
    bool addFormasPagto(int formaPagto, const std::string& xformaPagto, double valor, int admCartao,
                        const std::string& cnpjcred, const std::string& bandeira_cartao,
                        const std::string& autorizacao, int tipo_integracao, const std::string& codbandeira);
    // totalNota := totalVenda + acrescSubtotal - descSubtotal.
    bool addTotais(double descSubtotal, double acrescSubtotal, double vLei12741, double totalVenda,
                   double TotalEstadual, double TotalFederal, double TotalMunicipal);
    // Keeps the consumer's address only when street, number, district, city and state are all
    // filled; a blank state becomes emit_uf.
    bool addLocalEntrega(const std::string& logradouro, const std::string& numero, const std::string& complemento,
                         const std::string& bairro, const std::string& municipio, const std::string& estado,
                         const std::string& cod_municipio);
    double TotalProdutos() const;

    // opNfceNormal, opNfceOffLine: builds, generates, signs, saves (and for the normal issue
    // sends) the document of the request; opNfceOffLineEnviar sends the stored `xml`;
    // opNfceEnviada records the stored `xml` as sent without an answer (103). The results are
    // filled also when the send raised, before the exception goes on.
    bool transmitir(TOpNFCe POpNFCe);
    // Consults the stored `xml` at the authority; the results as after a send (217: the key of
    // the document, no protocol).
    bool consultar();
    TStNFCe SituacaoNFCe() const { return CStatParaSituacaoNFCe(codigoRet); }

private:
    void Resultados(TOpNFCe op, bool consulta);
    std::unique_ptr<TNFCe> nfce_;
};

// ---- Reading the sale and filling the request ----------------------------------------------

// The four queries of a sale on a connection (every value a parameter), positioned on their
// first rows: header, items, payments, receivables.
struct DadosVendaNFCe {
    explicit DadosVendaNFCe(TConexao& conexao);
    ~DadosVendaNFCe();
    std::unique_ptr<TQuery> Cabecalho, Itens, Pagamentos, Receber;
};
void AbrirDadosVenda(DadosVendaNFCe& dados, int id_venda, int id_empresa);

// The number the document gets when the sale has none stored: number, 8-digit numeric code and
// series, reserved by the caller (called at most once, only after every check of the sale passed).
struct NumeroNFCe {
    int numero = 0;
    int cnumero = 0;
    int serie = 0;
};
using ReservaNumeroNFCe = std::function<NumeroNFCe()>;

// What the filling took from the sale besides the request.
struct PreenchimentoNFCe {
    int codigoAnt = 0;          // the sale's stored answer code (ven_041)
    std::string NumCumpom;      // the sale's coupon number
    int NumNFCe = 0, CNumNFCe = 0, SerieNFCe = 0;
    bool NumeroReservado = false;  // the number came from the reservation
};

// Fills the request from the opened sale. Before anything is reserved it refuses, with a
// Portuguese message, a workstation without certificate, state or CSC, a sale without items or
// whose items total 0, and a product code outside the code tables.
PreenchimentoNFCe PreencherNFCe(DadosVendaNFCe& dados, AutorizarNFCe& pedido, const ReservaNumeroNFCe& reservar);

}  // namespace vantre
