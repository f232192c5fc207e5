#pragma once
// GerarNFCe: the NFC-e of one sale. The closings and the fiscal documents console create one, call
// one operation with the sale and the company, read its public results and free it.
//
// Nothing an issue does is lost to a crash: the number comes from the ledger (NumeracaoNFCe.h);
// before each send the ledger row gets the key and the signed XML ("enviando"); after the answer
// the sale's NFC-e columns and the ledger row commit together, the lines' taxes and the payments'
// fiscal codes in one more transaction; then dfe.ini is cleared and the receipt printed. A row left
// "enviando" by a run that was cut is resolved by consulting its key before its sale or its number
// is used again.

#include <functional>
#include <string>

#include "base/DateTime.h"
#include "base/Variant.h"
#include "fiscal/emission/SituacaoNFCe.h"
#include "shell/venda/EmissaoFiscal.h"

namespace vantre {

class AutorizarNFCe;
struct LinhaNumeracaoNFCe;

class GerarNFCe {
public:
    // Create: reads "CKNFCEEMITIREMCONTINGENCIA" and "CKNFCESUGERIRCONTINGENCIA" (default false)
    // from the workstation configuration store, or from the given settings file.
    GerarNFCe();
    explicit GerarNFCe(std::string arquivoConfiguracao);

    int codigoRet = 0;  // the answer code of this operation
    int codigoAnt = 0;  // the code the sale held before it
    std::string mensagem, xml, xml_evento, Chave, Motivo, NProt, NProtCanc, NumCumpom, Recibo;
    int NumNFCe = 0, CNumNFCe = 0, SerieNFCe = 0;
    TDateTime DhEmi;
    bool Cancelado = false;
    // Set when this operation could not reach the authority: the operator's text of the failure,
    // and whether it switched "CKNFCEEMITIREMCONTINGENCIA" on for the next sales. A new document
    // is then recorded as sent, its answer to be consulted (the result is true); a document issued
    // offline stays offline and pending, not sent (the result is false).
    std::string falhaConexao;
    bool contingenciaLigada = false;

    // The whole issue of an operation. True only when the document is authorised (100, 150),
    // sent and waiting for its answer (103 to 105) or issued offline (107); any other answer is
    // false with its reason in `mensagem`, and so is an offline document the authority could not
    // be reached for. Other failures before the authority answered raise.
    bool Autorizar(int id_venda, int id_empresa, TOpNFCe POpNFCe);
    TStNFCe SituacaoAnt() const { return CStatParaSituacaoNFCe(codigoAnt); }

    // The cancellation event of the sale's NFC-e; on 135/155 the sale's cancellation columns.
    bool Cancelar(int id_venda, int id_empresa, const std::string& justificativa);
    // The state of the sale's NFC-e at the authority; nothing is written.
    bool Consultar(int id_venda, int id_empresa);
    // Reprints the receipt, or writes it as a PDF file at `caminho_pdf`.
    bool Imprimir(int id_venda, int id_empresa, bool imprimir_pdf, const std::string& caminho_pdf);
    // Voids numbers under the login company's CNPJ; false (codigoRet -1) on any failure.
    bool Inutilizar(const std::string& justificativa, int ano, int modelo, int serie, int numero_inicial,
                    int numero_final);

    // Called after each durable step of an issue: "reserva" (the number committed and in dfe.ini),
    // "envio" (the write-ahead, right before the send), "venda" (the answer and the sale's
    // columns), "dados" (lines and payments), "dfe" (dfe.ini cleared), "impressao".
    std::function<void(const std::string& passo)> OnPasso;

    // The closing of a sale whose document was stored before: VEN_SATSTATUS and SFI_CODIGO of
    // the new closing, from the stored document.
    void MarcarEncerramento(int id_venda, int id_empresa);

private:
    bool AutorizarOperacao(TOpNFCe op);
    void CarregarXmlVenda(bool raise);
    // The rows the ledger holds "enviando" for this sale or workstation, each consulted and
    // recorded. True when the sale's own document came out authorised (its results copied).
    bool ResolverEnviosPendentes();
    bool ResolverEnvio(const LinhaNumeracaoNFCe& linha);
    // Stores the answer of `pedido` by its situation (the sale's columns and the ledger row in one
    // transaction, then the lines and payments); returns the result of the operation.
    bool RegistrarResposta(AutorizarNFCe& pedido, TOpNFCe op, const std::string& situacaoAnterior);
    void CopiarResultados(AutorizarNFCe& pedido);
    // The ledger row this run set "enviando" back to `anterior` (with the answer's code and
    // reason when there was one).
    void DevolveEnvio(const std::string& anterior, const Variant& cstat = Variant(Null), const std::string& motivo = "");
    void AtualizarSituacaoNFCe(TOpNFCe op);
    void AtualizarDadosVendaNFCe();
    void ImprimirVenda();
    void LimparNumeroReservado();
    void Passo(const char* passo) {
        if (OnPasso) OnPasso(passo);
    }

    std::string arquivo_;
    int id_venda = 0, id_empresa = 0;
    bool contingencia = false, sugerir_contingencia = false;
    bool imprimir_ = true;
};

}  // namespace vantre
