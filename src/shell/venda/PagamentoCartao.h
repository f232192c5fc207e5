#pragma once
// The card-payment manager as the sale closings and the sale cancellation see it. The TEF module
// installs its implementation at start; with none installed no card transaction can be run or
// cancelled.

#include <string>
#include <vector>

namespace vantre {

// One card transaction of a sale: a payment line of its closing paid with a TEF payment form.
struct TransacaoCartao {
    int id_encerravenda = 0;
    int item_encerravenda = 0;
    int id_formapgto = 0;
    double valor = 0;
    std::string autorizacao;
    bool cancelada = false;  // set by CancelaTransacoesVenda
    std::string mensagem;    // the manager's word when it was not cancelled
};

// The answer of an approved card payment, with the transaction's identity at its manager.
struct RespostaCartao {
    std::string autorizacao;   // RespCAut
    std::string codbandeira;   // RespCodbandeira
    std::string descbandeira;  // RespBandeira
    std::string estacao;       // the workstation whose manager ran it
    int tipo_gp = 0;           // the manager kind
    std::string rede;          // RespRede
    std::string nsu;           // RespNsu
    std::string finalizacao;
    std::string data_hora_transacao;  // the manager's, "yyyy-mm-dd hh:nn:ss"; empty when unknown
    std::string documento;     // the linked document
    // The manager has it confirmed already (some managers confirm on their own at approval);
    // otherwise ConfirmaTransacao confirms it.
    bool cnf_enviado = false;
};

// The payment code a card payment form asks of the manager: "03" credit (payment form kind 3),
// "05" instant payment (PIX, kinds 11 and 12), "04" debit otherwise.
std::string CodigoPagamentoCartao(int sfi_codigo);
// The operation of a payment code: 10 credit ("03"), 20 otherwise.
int OperacaoPagamentoCartao(const std::string& codigo);

class PagamentoCartao {
public:
    virtual ~PagamentoCartao() = default;
    // Runs one card transaction for the amount (operation 10 credit, 20 debit); true when it was
    // approved, with its answer.
    virtual bool AdicionarPagamento(const std::string& indice, double valor, int operacao, RespostaCartao& resposta) = 0;
    // Opens the manager ("Gerenciador TEF") so that the operator cancels the sale's card
    // transactions, and returns them with `cancelada` set for each one the manager cancelled.
    virtual std::vector<TransacaoCartao> CancelaTransacoesVenda(int id_venda, std::vector<TransacaoCartao> transacoes) = 0;

    // The counter and checkout closing. Brings the manager of kind `tipo_gp` (the workstation key
    // TEF_TIPO) up when it is not yet; false or an exception: the manager is not installed.
    virtual bool Inicializa(int tipo_gp) { return true; }
    // The kind of the manager brought up (as RespostaCartao::tipo_gp numbers it); 0 unknown.
    virtual int TipoGerenciador() const { return 0; }
    // One card sale (the manager's CRT) of `valor` with the payment index (`indice`, "02"), the
    // document it belongs to (the sale number) and the closing's payment slot (`campo`, "1" to
    // "3"); true when approved, with its answer. The manager prints its own vouchers.
    virtual bool CRT(double valor, const std::string& indice, const std::string& documento, const std::string& campo,
                     RespostaCartao& resposta) {
        return false;
    }
    // Confirms the approval just recorded (its voucher text collected, the CNF sent); true when
    // the manager has it confirmed. Managers that confirm on their own have nothing to do.
    virtual bool ConfirmaTransacao(const RespostaCartao& resposta) { return true; }
    // Undoes an approved card sale that no closing keeps (the closing failed or changed): not yet
    // confirmed (`resposta.cnf_enviado` false) it is dropped (NCN), confirmed it is cancelled
    // (CNC); true when the manager undid it.
    virtual bool DesfazTransacao(double valor, const std::string& documento, const RespostaCartao& resposta) {
        return false;
    }
};

// The installed manager (nullptr when none); the caller keeps it alive while installed.
PagamentoCartao* PagamentoCartaoAtual();
void DefinePagamentoCartao(PagamentoCartao* pagamento);

}  // namespace vantre
