#pragma once
// TGerarNFe: the one class that sends outgoing NF-e (model 55) to the authority and records what
// happened in nota_saida: build and send, consult, cancel, void numbers, print, PDF and XML files.
// Callers create one per action, set id_usuario, call one operation, read the results and free it.
// The status write moves stock (authorised: out for a normal invoice, in for an entry; cancelled:
// back when it had moved) in the same transaction as the row, so a failed write moves nothing
// and a later consult never moves it twice.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/DateTime.h"
#include "invoices/MontarNFeSaida.h"
#include "invoices/NFeSaida.h"

namespace vantre {

enum TOpNFe { opNfeNormal, opNfeOffLine, opNfeOffLineEnviar, opNfeConsultar, opNfeCancelar, opNfeLimpar, opNfeImprimir };

// The outcome of an authority status code.
int SituacaoRetornoNFe(int codigoRet);
// The invoice status (id_situacao) an outcome stores; -1 when it is not settled (6, 7, 8).
int StatusDaSituacaoNFe(int situacaoRetorno);
// The cancellation batch id of a moment: of "yymmddhhnnss" the 2nd, 5th and 7th characters and
// the 9th on (2024-06-13 10:07:35 -> 4110735).
int64_t LoteCancelamentoNFe(TDateTime quando);
// The 44 characters after the first "chNFe:" of an answer's reason; empty without it.
std::string ChaveDoMotivo(const std::string& motivo);

class TGerarNFe {
public:
    TGerarNFe();
    // With the settings of another file (tests, tools).
    explicit TGerarNFe(const std::string& arquivoConfiguracao);
    ~TGerarNFe();
    TGerarNFe(const TGerarNFe&) = delete;
    TGerarNFe& operator=(const TGerarNFe&) = delete;

    int numero = 0, serie = 0, cnumero = 0;
    int codigoRet = 0;
    std::string mensagem, xml, xml_evento, Chave, ChaveWs, Motivo, NProt, NProtCanc, Recibo;
    int id_usuario = 0;
    TDateTime DhEmi, DhRecbto;
    bool Cancelado = false;
    bool baixou_estoque = false;
    std::string NomeArqPDF, NomeArqXML;

    bool Autorizar(TOpNFe POpNFe, int id_nota, int id_empresa);
    bool Consultar(int id_nota, int id_empresa);
    bool Cancelar(int id_nota, int id_empresa, const std::string& justificativa);
    bool Inutilizar(const std::string& justificativa, int ano, int modelo, int serie, int numero_inicial,
                    int numero_final);
    bool Imprimir(int id_nota, int id_empresa, bool imprimir_pdf = false, const std::string& caminho_pdf = "");
    bool ImprimirPDF(int id_nota, int id_empresa, const std::string& caminho_pdf);
    bool ExmportaXLM(int id_nota, int id_empresa, const std::string& caminho_xml);
    bool ExmportaXMLPDF(int id_nota, int id_empresa, const std::string& caminho_salvar);
    bool ExportarXMLPDF(const std::string& PXml, const std::string& PPathXML, const std::string& PPathPDF);

    uGeradorNFe::TNFe& Componente() { return *FDAZaNFe; }

    // The access-key code drawn for an invoice number (tests put a fixed one in place of the
    // component's random code; an empty function restores it).
    static void DefineGeradorCodigo(std::function<int(int64_t numero)> gerador);

private:
    void CarregarNota();
    void CarregarXMLNota(bool exigir);
    void ConstruirNota();
    void EnviarNota();
    void ConsultarNota();
    bool EnviarCancelamento(const std::string& justificativa);
    void GravarSituacao(TOpNFe op);
    void MovimentarEstoqueNota(const std::string& tipo);
    bool ImprimirDanfeNota();
    bool GerarPDFNota(const std::string& pasta);
    bool GerarXMLNota(const std::string& pasta);

    std::unique_ptr<uGeradorNFe::TNFe> FDAZaNFe;
    DadosNotaSaida dados_;
    int id_nota = 0, id_empresa = 0, situacao = 0, id_orcamento = 0, finalidade = 0;
    bool NaoBaixarEstoque = true;
};

}  // namespace vantre
