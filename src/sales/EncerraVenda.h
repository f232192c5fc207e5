#pragma once
// The closing of a sale: the procedure that turns an open sale into a closed, paid and, where
// asked, fiscally documented sale when the operator presses "Confirma" on a closing screen. It
// runs as numbered steps, 0 to 19, each a method of TEncerraVenda; the table and delivery closings
// derive from it and replace the steps they do differently.
//
// The procedure reads and changes the closing screen's state (DadosFechamento) and asks the
// screen, through TelaEncerramento, for what only a screen can do: recompute its totals, move the
// focus, ask the operator, print. A headless caller (a test, a benchmark) gives its own
// TelaEncerramento.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "shell/venda/PagamentoCartao.h"

namespace vantre {

// The fiscal document of a closing.
enum class TDocumentoFiscal { dfNenhum, dfSAT, dfNFCe, dfNFe, dfECF };

// One payment of a closing: a payment slot of the counter's closing screen, or a line of the
// payment list of the table and delivery closings (which fill the fields below the first three;
// the counter's slots leave them empty).
struct PagamentoFechamento {
    int id_formapgto = 0;     // the slot's payment form (cod_pagN); 0 none
    double valor = 0;         // the slot's amount (valor_pagN)
    std::string autorizacao;  // the slot's authorisation box
    std::string desc_formapag;            // the line's name ("Dinheiro", "CREDITO VISA (ANTECIPADO)" ...)
    bool dinheiro = false;                // a cash line
    bool antecipado = false;              // an advance payment taken before the closing
    bool fiado = false;                   // a credit-sale line
    std::string codbandeira, descbandeira;  // the card brand (two digits) and its name
    int sfi_codigo = 0;
    bool b_tef = false, b_pos = false;
    int id_conta = 0;  // the receivables account of a credit-sale line
    // An advance line: its row of venda_pag_antecipado and the cash movement it took.
    int id_venda_pag_antecipado = 0, id_caixa = 0, id_caixaitem = 0;
    // A slot is used when its amount is above 0.
    bool Usado() const { return valor > 0; }
};

// What a closing screen read of its sale when it opened: its active lines, its valid advance
// payments and its stored total, each as text that changes whenever one of them changes, read in
// one statement with the totals. The amount a screen charges comes from this same read, never from
// a statement of its own: the closing reads it again under the sale's hold and refuses when it
// differs, or when the amount charged is not the one it holds (TEncerraVenda::TotalConferido).
struct LeituraVenda {
    bool lida = false;
    std::string itens;        // "line:total:quantity", by line
    std::string antecipados;  // "row:amount", by row
    double total_itens = 0;   // the active lines' total
    int nro_itens = 0;
    double total_antecipado = 0;
    double ven_009 = 0;
    bool operator==(const LeituraVenda& o) const {
        return itens == o.itens && antecipados == o.antecipados && ven_009 == o.ven_009;
    }
};
// One statement (current company).
LeituraVenda LeVendaEncerramento(int id_empresa, int id_venda);

// Step 0's refusal when another closing holds the sale.
extern const char* const kMsgEncerramentoEmOutroTerminal;  // "Esta venda está sendo encerrada em outro terminal."

// The closing screen's state as the procedure sees it.
struct DadosFechamento {
    int id_venda = 0;
    int nro_venda = 0;
    std::string tipo_venda;  // "B" counter, "P" checkout ...
    int cli_001 = 0;         // 0: no customer
    std::string nome_cliente;
    std::string cpf_cliente;
    int id_caixa = 0;  // the user's open cash register shift

    double total_itens = 0;
    double acrescimo = 0;
    double desconto = 0;
    double total_couvert = 0;
    double valor_total_venda = 0;  // total_itens + acrescimo - desconto, rounded
    double total_pago = 0;
    double valor_restante = 0;
    double valor_troco = 0;
    int numero_cupom = 0;

    // Slots 1, 2 and 3 are pagamentos[0], [1] and [2]; a payment list has one entry per line.
    std::vector<PagamentoFechamento> pagamentos = std::vector<PagamentoFechamento>(3);
    // What the screen read of the sale (not read: only the amount charged is compared).
    LeituraVenda lida;

    // Options of the screen.
    bool permite_desconto = false;
    bool emite_fiscal = false;  // the fiscal step is enabled
    bool utiliza_gaveta = false;
    bool utiliza_painel_senha = false;
    bool imprime_duas_vias_cupom = false;
    bool imprime_varias_vias_cupom = false;
    bool nfce_contingencia = false;
    bool b_utiliza_controle_cliente = false;
    bool b_permite_troco_todas_formas = false;
    bool imprimir_cupom = false;  // the "Imprimir cupom" check box
    // The workstation key that remembers "Imprimir cupom".
    std::string chave_imprimir_cupom = "PRE_FECHAMENTOPDVCKIMPCUPOM";
};

// The arithmetic of the closing screen's CalculaValorPago on its state: valor_total_venda =
// total_itens + acrescimo - desconto (half-even to 2 decimals), total_pago = the slots' amounts,
// and the remainder or the change of their difference (rounded the same way).
void CalculaTotaisFechamento(DadosFechamento& d);

// Why a closing on this workstation, which uses a fiscal printer ("Utiliza ECF"), issues no coupon
// on it: the sale screen's fiscal step is off (`etapa_fiscal` false), the payment forms do not
// choose the document ("Ocultar menu fiscal" off), or no active payment form of the company asks
// for the fiscal printer. Empty when the workstation uses no fiscal printer or nothing is missing.
std::string AvisoSemCupomECF(int id_empresa, bool etapa_fiscal);

// One instalment of a credit sale as its dialog hands it back.
struct ParcelaFiado {
    std::string documento;
    TDateTime vencimento;
    double valor = 0;
    bool parcela_saldo_cliente = false;  // paid from the customer's prepaid credit: no receivable
};

// The answer of the credit-sale instalments dialog (confirmed).
struct ResultadoFiado {
    int id_cliente = 0;
    double valor_parcela_saldo = 0;  // the part of the credit amount the prepaid credit pays
    std::vector<ParcelaFiado> parcelas;
};

// The credit-sale instalments dialog every closing opens (the finance folder installs it): the sale,
// the customer given by the closing (above 0: it cannot be changed in the dialog) and the amount on
// credit; true when confirmed, with its answer. An empty function: none installed.
using DialogoFiado = std::function<bool(int id_venda, int id_cliente, double valor_fiado, ResultadoFiado& resultado)>;
void DefineDialogoFiado(DialogoFiado dialogo);

// What the closing procedure asks of the screen that runs it. Everything but Dados and
// CalculaValorPago has a default that does nothing (or refuses, where a dialog is asked).
class TelaEncerramento {
public:
    virtual ~TelaEncerramento() = default;

    virtual DadosFechamento& Dados() = 0;
    // Recomputes the totals, the amount paid, the remainder and the change into Dados().
    virtual void CalculaValorPago() = 0;

    // Step 0: posts the value of an edit box being typed in.
    virtual void PostaEdicao() {}
    virtual void HabilitaConfirma(bool habilitado) {}
    // Focus on a slot's (1 to 3) form box, amount box or authorisation box, when it can take it.
    virtual void FocaFormaPagamento(int slot) {}
    virtual void FocaValorPagamento(int slot) {}
    virtual void FocaAutorizacao(int slot) {}
    // The customer picker ("Alterar"); a chosen customer goes into Dados().cli_001.
    virtual void Alterar1Click() {}
    // Stops (false) or allows (true) the screen's automatic recalculation.
    virtual void PermiteCalculo(bool permite) {}
    // The discount selector on "Acréscimo - R$" showing Dados().acrescimo (a credit sale's interest).
    virtual void SelecionaAcrescimoReais() {}
    // The discount selector and box back as they were before the interest (Dados() restored).
    virtual void RestauraDescontoAcrescimo() {}
    // The credit-sale instalments dialog; true when confirmed. The default opens the installed one
    // (DefineDialogoFiado) and refuses while none is installed.
    virtual bool VendaFiadoCrediario(int id_venda, int id_cliente, double valor_fiado, ResultadoFiado& resultado);
    // The "Menu fiscal" dialog: true when the operator chose ("SAT", "NFCE", "NFE" or "IMP").
    virtual bool ChamaFiscal(std::string& forma_selecionada);
    // The "Imprimir cupom" check box shows Dados().imprimir_cupom again.
    virtual void AtualizaImprimirCupom() {}
    // "Por favor aguarde..." while a card transaction runs.
    virtual void MostraAguarde(bool mostra) {}
    // Empties the receipt's payment list (a closing that failed may have filled it).
    virtual void LimpaParcelas() {}
    // A row of the receipt's payment list.
    virtual void insereParcela(int id_formapgto, const std::string& desc_formapgto, double valor,
                               const std::string& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado,
                               bool flag_fiado) {}
    // Receipt, queue-number ticket, product tickets, card vouchers.
    virtual void ImprimeCupom(bool relatorio2, int numero_vias) {}
    virtual void ImprimePainelSenha() {}
    virtual void ImprimeProdutos() {}
    virtual void ImprimeComprovantesTef() {}
    // After the card charges of a run: the vouchers' text saved to Tef.txt and printed.
    virtual void GravaComprovantesTef() {}
    // Success: Tag 1 and the screen closes.
    virtual void Fecha() {}
    // The sale changed elsewhere (lines, advance payments, total): the screen reads it again into
    // Dados() (its lida too) and shows it. The default takes the lines' total of `lida`.
    virtual void RecarregaVenda(const LeituraVenda& lida);
    // The waiter who receives the change (the search over the waiters); false when none was chosen.
    virtual bool EscolheGarcom(int& id_usuario) { return false; }
};

// What a closing reads of a payment form.
struct FormaPagamentoFechamento {
    int id = 0;
    std::string nome;           // for_002
    int sfi_codigo = 0;         // 1 cash, 3 credit card, 4 debit card, 5 store credit ...
    int tipo_integracao = 2;    // 1 integrated card payment
    std::string cnpjcred;
    bool b_tef = false;
    std::string bandeira_cartao;
    bool b_fiado = false;
    int id_conta = 0;
    double juros = 0;
    bool emite_fiscal = false;
    int tipo_fiscal = 0;        // 1 SAT, 2 fiscal printer, 3 NFC-e
    bool Cartao() const { return sfi_codigo == 3 || sfi_codigo == 4; }
};

// A card approval a closing took or took over, as recorded in venda_transacao_tef.
struct AprovacaoTef {
    int id_transacao = 0;
    int slot = 0;  // 1 to 3
    int id_formapgto = 0;
    double valor = 0;
    RespostaCartao resposta;
};

class TBloqueioVenda;
class TTransacao;

// What runs after a sale was closed (or an order saved): a print, a question. Its error is shown
// ("Error: " and the message, in a box titled "Vantre") and undoes nothing; an EAbort is silent.
void DepoisDeEncerrada(const std::function<void()>& f);

// btConfirmaClick of a closing screen: one object per press of "Confirma".
class TEncerraVenda {
public:
    explicit TEncerraVenda(TelaEncerramento& tela);
    virtual ~TEncerraVenda();

    // Runs the steps in order, the final block always. True when the sale was closed. Refusals
    // show their message and return false; a database or device error is shown as "Error: " +
    // message and returns false; whatever the closing wrote that is not final is removed.
    //
    // Several workstations: from step 1 to the end of the final block the closing holds its sale
    // exclusively (TBloqueioVenda, waiting at most 2 s for writes under way: "Esta venda está sendo
    // encerrada em outro terminal."), so no line or sale write of another workstation or window
    // lands meanwhile and no second closing runs; under it step 1 reads the sale again (closed,
    // cancelled, or lines, valid advance payments or total that changed since the screen read them,
    // or an amount to charge that is not the lines' as they stand, are refused, and the screen reads
    // the sale again) and step 19 removes only what this run wrote.
    // The cash movements are written with the shift's row locked while it is open ("O caixa foi
    // fechado. Abra o caixa e confirme novamente."), so the shift's closing waits for them.
    //
    // Transactions: nothing durable is written before the card step but each card approval (its
    // own statement, the moment the manager approves). Without a fiscal document the closing rows
    // (step 15) and the sale's close with its stock exits (step 17) are one transaction; with one,
    // step 15 commits before the emission, the emission records its own result, and step 17 is one
    // transaction after it. A transaction the server undoes for a conflict with another session (a
    // deadlock over stock balances ...) runs again, a bounded few times. Runs on ConexaoPadrao()
    // with no transaction open.
    //
    // A run cut off (crash, power) leaves the sale as before, closed whole, or with what an
    // external step recorded: card approvals ("A" in venda_transacao_tef, taken over by the next
    // run when slot, form and amount match, undone through the manager otherwise) and, with a
    // fiscal document, step 15's rows and the document's result on the sale; the next run removes
    // those rows, does not issue an authorised document again and ends with one closing. A sale
    // already closed or cancelled is refused.
    //
    // With a fiscal document, step 15's commit also puts on the sale what its document will hold
    // (its lines, total and payments: venda.conteudo_documento): from then on no window or
    // workstation changes the sale's lines or advance payments (the database refuses them) until
    // the closing ends: closed in step 17, or undone (step 19, or a retry's step 1) while the sale
    // has no document and may have none. A retry over a document of an earlier run is refused
    // before anything is charged unless it closes the sale as that document holds it; and while a
    // fiscal-printer coupon of an earlier run is still to be settled at the printer, the sale closes
    // only through that printer.
    bool Executa();

    // Tests only: called with the step number at the start of every step, and at the cuts of the
    // card protocol: 120 a card approved (not yet recorded), 122 its row "A" written, 123 marked
    // to be confirmed (cnf_enviado), 121 confirmed at the manager; 124 an undo asked ("U"), 125
    // the manager undid it (the row not yet "D"); then 155 inside step 15 (its rows written, not
    // committed), 165 after the emission answered and 175 after step 17 committed.
    static std::function<void(int passo)> PontoTeste;

protected:
    TelaEncerramento& tela_;
    DadosFechamento& dados_;

    // The steps; each refuses by showing its message (Recusa) and raising EAbort. Derived closings
    // replace the steps they do differently.
    virtual void Inicio();                   // 0
    virtual void DesfazEncerramentoVenda();  // 1
    virtual void CalculaTotais();            // 2
    virtual void ValidaDesconto();           // 3
    virtual void ValidaPagamentos();         // 4 to 9
    virtual void ValidaFormas();             // 4
    virtual void ValidaCartoes();            // 5
    virtual void ValidaFormasRepetidas();    // 6
    virtual void ValidaValorRecebido();      // 7
    virtual void ControleCheckout();         // 8: the checkout's bookkeeping
    virtual void CalculaTroco();             // 9
    virtual void ValidaVendaFiado();         // 10, 11
    virtual void ValidaClienteFiado();       // 11.1 to 11.4
    virtual void AplicaJurosFiado();         // 11.5
    virtual void ParcelasFiado();            // 11.6
    virtual void chamaTef();                 // 12
    virtual void EscolheDocumentoFiscal();   // 13
    virtual void Vias();                     // 14
    virtual void GravaEncerramento();        // 15, of the named pieces below
    virtual void AtualizaNumeroCupom(int id_venda);
    virtual void GravaReceberFiado();        // 15.7
    virtual void EmiteDocumentoFiscal();     // 16
    virtual void BaixaEstoqueVenda();        // 17.1 to 17.3, committed
    virtual void ExcluiVendasImportadas();   // 17: the checkout's merged sales, inside the transaction
    virtual void ImprimeEncerramento();      // 17.4 to 17.7, after the commit
    virtual void AposEncerramento();         // 18
    virtual void Final();                    // 19

    // The pieces of step 15 a closing does its own way.
    // 15.2: the receipt number (the counter's: now, unless a document of an earlier run set it).
    virtual void NumeroCupomGravacao();
    // 15.3: the sale's customer and CPF.
    virtual void AtualizaVendaEncerramento();
    // 15.6: the cash movement of the payment line `item` (amount kept `valor`).
    virtual void MovimentoCaixaLinha(int item, const PagamentoFechamento& p, double valor);
    // 15.6: the line in the receipt's payment list.
    virtual void ParcelaRecibo(const PagamentoFechamento& p);
    // 15.7: the observation of the "H" customer-account movement.
    virtual std::string ObservacaoHaver() const;
    // The one writer of a payment line (brand columns included).
    void GravaLinhaPagamento(int item, const PagamentoFechamento& p, double valor, double troco);
    // 15.6: the amount payment `i` keeps (its own, less the change on the line step 9 chose).
    double ValorGravado(size_t i) const;
    // What the fiscal document of this closing holds: the lines `itens` (LeituraVenda::itens), the
    // total and the payments kept, as the text the sale carries from step 15 (conteudo_documento).
    std::string ConteudoDocumento(const std::string& itens) const;
    // Before step 12: a sale whose document an earlier run left is closed as that document holds it.
    void ConfereDocumentoEmitido();
    // 17.3: the sale closed (inside step 17's transaction).
    virtual void FechaVenda();
    // 17.5: after the queue ticket, before the drawer (the table's change to the waiter).
    virtual void AposCupom() {}
    // 9: the change comes off the first cash line (else the last); the refusals when the cash is
    // short (`insuficiente`) or no line can give it.
    virtual bool TrocoNaPrimeiraLinhaDinheiro() const { return false; }
    virtual const char* TextoTroco(bool insuficiente) const;
    // 11.2: the refusal of a customer's register status (2 observation, 3 inactive, 4 listed,
    // 5 blocked); nullptr for any other.
    virtual const char* TextoSituacaoCliente(int id_situacao_spc) const;
    // 12: the line `i` is charged through the manager.
    virtual bool CobraNoTef(size_t i);
    // 12: the manager's charge of line `slot` (1 on); true when approved, with its answer.
    virtual bool CobraCartao(PagamentoCartao& tef, int slot, RespostaCartao& resposta);
    // 13: "Imprimir cupom" is checked when the payment forms choose the document.
    virtual bool MarcaImprimirCupomFiscal() const;
    // 1: the sale as the screen read it compared with the database under the hold.
    virtual void ConfereVenda();
    // 1: the amount the screen charges (Dados().total_itens) as the sale stands in `l`: the active
    // lines' total (the table closing charges the stored total the database keeps of them).
    virtual double TotalConferido(const LeituraVenda& l) const { return l.total_itens; }

    // A refusal: the message in an "Atenção" box, "Confirma" enabled again, EAbort.
    [[noreturn]] void Recusa(const std::string& mensagem);
    // The payment form (read once per closing); an empty one for 0 or an unknown id.
    const FormaPagamentoFechamento& Forma(int id_formapgto);
    // The document the payment forms ask for when the workstation hides the fiscal menu.
    virtual TDocumentoFiscal DocumentoPelasFormas();
    bool DocumentoDisponivel(TDocumentoFiscal documento) const;
    // The sale carries an authorised document that is not cancelled (an earlier run issued it).
    bool DocumentoJaAutorizado();
    // One card sale for slot `slot` (1 to 3), recorded at once and confirmed; false when not
    // approved (or not confirmed, and then undone).
    virtual bool TransacaoTef(int slot);
    // Brings the workstation's manager (TEF_TIPO) up; false, with its message, when it cannot.
    bool InicializaTef(PagamentoCartao& tef);
    // Undoes one recorded approval through the manager: "U", the undo, "D" (see the .cpp); false
    // when the manager refused a first undo (the row is "A" again). `repetida`: the row was "U".
    bool DesfazTransacaoTef(AprovacaoTef& a, bool repetida);
    // Undoes through the manager the approvals of this run that no closing kept ("D").
    void DesfazAprovacoesTef();
    void Marca(int passo);
    // Takes the sale's hold (between steps 0 and 1, not a step a derived closing replaces).
    void BloqueiaVenda();
    // Runs `passos` (steps that write in transacao_) again while the server undoes them for a
    // conflict with another session, a bounded few times; the receipt's payment list starts again.
    void RepeteGravacao(const std::function<void()>& passos);

    // State of one run.
    int id_venda_ = 0, nro_venda_ = 0, id_empresa_ = 0;
    bool bSucesso = false;
    bool bSAT = false, bNFCe = false, bNFe = false, bECF = false;
    bool bFiado = false;
    int slot_fiado_ = 0, id_forma_fiado_ = 0, id_conta_fiado_ = 0;
    double valor_fiado_ = 0;
    double valor_parcela_saldo_ = 0;
    ResultadoFiado fiado_;
    DadosFechamento antes_juros_;  // the screen's state before the interest of step 11.5
    double valor_fiado_antes_juros_ = 0;
    int slot_troco_ = 0;  // 0 none, else 1 to 3
    double valor_troco_ = 0;
    int numero_vias_ = 1;
    bool transacao_com_tef_ = false;
    // The sale's document is the fiscal printer's coupon: its cards are charged inside the coupon.
    bool cartoes_no_cupom_ = false;
    std::vector<AprovacaoTef> aprovacoes_;  // this run's, new or taken over
    // Kept by step 15 for step 17.
    double valor_venda_ = 0, valor_acrescimos_ = 0, valor_descontos_ = 0;
    std::string cpf_;
    int id_encerravenda_ = 0;
    // Step 1 found the sale open: the final block may remove what a failed run wrote.
    bool pode_desfazer_ = false;
    // The sale as step 1 read it under the hold, and what the document of an earlier run holds
    // ("" when the sale has no such document).
    LeituraVenda lida_;
    std::string conteudo_documento_;
    // Step 17 committed: the sale is closed, nothing after it undoes the closing.
    bool encerrada_ = false;
    std::unique_ptr<TTransacao> transacao_;
    // The sale held from step 1 to the end of the final block.
    std::unique_ptr<TBloqueioVenda> bloqueio_;
    // The tables and tabs imported into the sale, held from step 8 to the end.
    std::vector<std::unique_ptr<TBloqueioVenda>> bloqueios_importadas_;

private:
    std::map<int, FormaPagamentoFechamento> formas_;
};

}  // namespace vantre
