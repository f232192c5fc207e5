/*
 * Takes the payments of a delivery order and either saves them on the still open order or
 * concludes the sale; venda_concluida picks the mode. The dialog loads the order into dados_ and
 * delivery_, lets the operator change discount, tip, tax number and payment lines, and
 * recalculates the totals after each change to discount or payments. Confirming creates a closing
 * run that works on those same two structures through the screen and overrides steps of the table
 * closing, several of which do less in save mode. An advisory lock on the database server tells
 * terminals that an order is being edited. The order must be loaded before totals, buttons or the
 * receipt are asked for.
 */
#include "service/delivery/uControleDeliveryFechamento.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "sales/CupomVenda.h"
#include "sales/uChamaFiscal.h"
#include "service/mesa/TelaParcelasFechamento.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/menu/uMenu.h"
#include "shell/printing/CupomPOS.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/venda/BandeiraCartao.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/IdNulo.h"
#include "shell/venda/PagamentoCartao.h"
#include "shell/venda/uMovimentos.h"
#include "ui/DAZaEnterTab.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

const char* const kMsgPedidoEmEdicao = "Este pedido está sendo alterado em outro terminal.";

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Dinheiro(double v) { return FormatFloat("#,##0.00", v); }
void Atencao(const std::string& m) { MessageBox(m, "Atenção", DialogIcon::Information); }
bool Logico(const char* chave) { return LerLogicoXML(chave, ArquivoConfiguracao(), false); }
std::string Texto(const char* chave) { return LerTextoXML(chave, ArquivoConfiguracao(), ""); }

// The edit locks of orders in the 64-bit key space of the server's advisory locks: kind 2 in the
// two highest bits (the closings' holds are kind 1), the company and the order below.
int64_t ChaveEdicao(int id_empresa, int id_venda) {
    // The casts to unsigned keep a negative id from spreading its sign into the higher bits, and
    // the mask keeps the company out of the two kind bits. Company 1 with order 5 gives
    // 0x8000000100000005. The highest bit is set, so the signed value is negative, which an
    // advisory lock key may be.
    const uint64_t chave = (uint64_t(2) << 62) | (uint64_t(uint32_t(id_empresa) & 0x3FFFFFFFu) << 32) | uint32_t(id_venda);
    return int64_t(chave);
}

// Runs a one-parameter query on the given connection and reads its first field as the answer; no
// row counts as false. The connection matters because the server keeps advisory locks per session:
// lock and unlock have to go through the same one.
bool Verdade(TConexao& c, const std::string& sql, int64_t chave) {
    TQuery q(c);
    q.SQL.Add(sql);
    q.Params(0) = Variant(chave);
    q.Open();
    return !q.IsEmpty() && q.Field(0).AsBoolean();
}

}  // namespace

// ---- The edit lock ----

TBloqueioEdicaoPedido::TBloqueioEdicaoPedido(int id_empresa, int id_venda, TConexao& conexao)
    : conexao_(conexao), chave_(ChaveEdicao(id_empresa, id_venda)) {}

// A destructor must not let an exception out, since that would end the program, so a failing
// unlock is swallowed here. Callers who need to see the failure call Libera themselves.
TBloqueioEdicaoPedido::~TBloqueioEdicaoPedido() {
    try {
        Libera();
    } catch (...) {
        // A connection lost meanwhile took the lock with it.
    }
}

bool TBloqueioEdicaoPedido::Bloqueia() {
    // The server counts repeated locks of one session and wants as many unlocks. Asking only while
    // bloqueado_ is false keeps that count at one, so the single unlock in Libera is enough. The
    // try variant returns at once instead of waiting for the other terminal.
    if (!bloqueado_) bloqueado_ = Verdade(conexao_, "select pg_try_advisory_lock(:chave)", chave_);
    return bloqueado_;
}

void TBloqueioEdicaoPedido::Libera() {
    if (!bloqueado_) return;
    // Cleared before the query, so that a failing unlock is not tried a second time by the
    // destructor.
    bloqueado_ = false;
    if (conexao_.Connected()) Verdade(conexao_, "select pg_advisory_unlock(:chave)", chave_);
}

// Tells whether no other session holds the order's edit lock at this moment. Nothing stays
// reserved after the call; a terminal that wants to keep the order needs an object of this class
// and Bloqueia.
bool TBloqueioEdicaoPedido::Livre(int id_empresa, int id_venda) {
    // Taken and given back at once; a lock of this same session is taken again and stays.
    const int64_t chave = ChaveEdicao(id_empresa, id_venda);
    // When another session holds the lock nothing was taken here, so there is nothing to give back
    // and the unlock is skipped.
    if (!Verdade(ConexaoPadrao(), "select pg_try_advisory_lock(:chave)", chave)) return false;
    Verdade(ConexaoPadrao(), "select pg_advisory_unlock(:chave)", chave);
    return true;
}

// ---- The order's state ----

void LeOpcoesDelivery(DadosFechamento& d, DadosDelivery& e) {
    // Value 1 sends the receipt to ImprimeCupomPOS in ImprimirRelatorio; any other value takes the
    // report route.
    e.modo_pos_delivery = LerOpcaoXML("CXMODOIMPDELIVERY", ArquivoConfiguracao(), 0) == 1;
    e.mensagem_cupom = Texto("EDMENSAGEMCUPOMDELIVERY");
    e.cam_imp_delivery = Texto("CAMIMPDELIVERY");
    e.taxa_adicional = Logico("TAXAADICIONAL");
    e.imprime_fechamento = Logico("CKIMPRIMIRCUPOMFECHAMENTODELIVERY");
    e.cede_troco_entregador = Logico("CKCEDERTROCOENTREGADORDELIVERY");
    e.suprime_cabecalho = Logico("CKSUPRIMIRCABECALHORODAPEDELIVERY");
    e.nao_imprime_cozinha = Logico("CKNAOIMPRIMIRCOZINHADELIVERY");
    e.caixinha = Logico("CKCAIXINHAENTREGADOR");
    // The key's name is kept beside its value because ImprimeEncerramento writes the operator's
    // last choice back under it, which makes that choice the preset of the next order.
    d.chave_imprimir_cupom = "PRE_FECHAMENTODELIVERYCKIMPCUPOM";
    d.imprimir_cupom = Logico("PRE_FECHAMENTODELIVERYCKIMPCUPOM");
    d.utiliza_gaveta = Logico("CKUTILIZAGAVETA");
    d.nfce_contingencia = Logico("CKNFCEEMITIREMCONTINGENCIA");
    // No discount right, one copy at most, change only from cash; the document only when concluding.
    d.permite_desconto = true;
    d.imprime_duas_vias_cupom = false;
    d.imprime_varias_vias_cupom = false;
    d.utiliza_painel_senha = false;
    d.b_permite_troco_todas_formas = false;
    // Read from venda_concluida, so the mode has to be set in e before this function is called;
    // the dialog's constructor keeps that order.
    d.emite_fiscal = e.venda_concluida;
    BuscaValorBoolean(d.b_utiliza_controle_cliente, "select b_utiliza_controle_cliente from empresas where emp_001=:emp",
                      {ProjetoAtual().iEmp}, "", false);
}

// Fills d and e from the stored order and its customer. It returns false, with d and e untouched,
// when the order can't be read, has no items, or has no customer row, because the customer is an
// inner join. It serves the first load as well as later reloads, so what it fills must not pile up
// from one call to the next.
bool CarregaVendaDelivery(int id_venda, int id_caixa, DadosFechamento& d, DadosDelivery& e) {
    const int emp = ProjetoAtual().iEmp;
    const LeituraVenda lida = LeVendaEncerramento(emp, id_venda);
    TQuery q;
    if (!lida.lida || lida.nro_itens <= 0 ||
        !AbreSQL(q,
                 "select v.ven_029, v.ven_024, v.sit_001, coalesce(v.ven_008, 0) as valor_tx,"
                 " coalesce(v.ven_007, 0) as desconto, coalesce(v.ven_009, 0) as ven_009,"
                 " coalesce(v.caixinha_entregador, 0) as caixinha, coalesce(nullif(c.cli_004, ''), v.cpf_cliente, '') as cpf,"
                 " coalesce(v.ven_027, '') as observacoes, v.dat_001_1, c.cli_001, c.cli_002 as nome_cliente,"
                 " coalesce(c.cli_012, '') as telefone1, coalesce(c.cli_013, '') as telefone2,"
                 " coalesce(c.celular1, '') as celular1, coalesce(c.cep_004, '') as endereco,"
                 " coalesce(c.cli_008, '') as endereco_numero, coalesce(c.cli_009, '') as endereco_complemento,"
                 " coalesce(b.bai_002, c.cep_003, '') as bairro, coalesce(c.cidade_desc, cd.cid_002, '') as cidade,"
                 " coalesce(c.cli_007, '') as endereco_referencia, coalesce(v.id_entregador, 0) as id_entregador,"
                 " coalesce(u.usu_002, '') as nome_entregador, v.b_taxa_entrega, coalesce(v.numero_cupom, 0) as numero_cupom,"
                 " (select coalesce(sum(i.desconto), 0) from vendaitem i where i.emp_001 = v.emp_001"
                 "  and i.ven_001 = v.ven_001 and i.sit_001 = 4) as valor_desconto_itens"
                 " from venda v join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
                 " left join cidades cd on cd.cid_001 = c.cid_001"
                 " left join bairro b on b.emp_001 = c.emp_001 and b.bai_001 = c.bai_001"
                 " left join usuarios u on u.usu_001 = v.id_entregador"
                 " where v.emp_001 = :emp and v.ven_001 = :venda",
                 {emp, id_venda}))
        return false;
    LeCabecalhoVenda(q, id_venda, id_caixa, lida, d);
    d.total_itens = lida.total_itens;
    d.desconto = q.FieldByName("desconto").AsFloat();
    e.valor_tx = q.FieldByName("valor_tx").AsFloat();
    // The fee is kept twice on purpose. acrescimo enters the total and grows by the interest of a
    // credit sale, while valor_tx stays the plain fee and is the base for the discount limits.
    d.acrescimo = e.valor_tx;
    const double ven_009 = q.FieldByName("ven_009").AsFloat();
    e.desconto_percent = ven_009 != 0 ? d.desconto / ven_009 / 0.01 : 0;
    e.caixinha_entregador = q.FieldByName("caixinha").AsFloat();
    e.sit_001 = q.FieldByName("sit_001").AsInteger();
    e.b_taxa_entrega = q.FieldByName("b_taxa_entrega").AsBoolean();
    e.observacoes = q.FieldByName("observacoes").AsString();
    e.data_abertura = q.FieldByName("dat_001_1").AsDateTime();
    e.telefone1 = q.FieldByName("telefone1").AsString();
    e.telefone2 = q.FieldByName("telefone2").AsString();
    e.celular1 = q.FieldByName("celular1").AsString();
    e.endereco = q.FieldByName("endereco").AsString();
    e.endereco_numero = q.FieldByName("endereco_numero").AsString();
    e.endereco_complemento = q.FieldByName("endereco_complemento").AsString();
    e.bairro = q.FieldByName("bairro").AsString();
    e.cidade = q.FieldByName("cidade").AsString();
    e.endereco_referencia = q.FieldByName("endereco_referencia").AsString();
    e.valor_desconto_itens = q.FieldByName("valor_desconto_itens").AsFloat();
    e.nro_itens = lida.nro_itens;
    // A courier already present in e wins over the stored one, so a reload doesn't replace a
    // courier chosen for this closing.
    if (e.id_entregador == 0) {
        e.id_entregador = q.FieldByName("id_entregador").AsInteger();
        e.nome_entregador = q.FieldByName("nome_entregador").AsString();
    }

    // The stored payments are the list: ordinary lines that the operator may change or delete and
    // that the conclusion pays (and gives change from) like any other.
    d.pagamentos.clear();
    TQuery a;
    AbreSQL(a,
            "select a.id_venda_pag_antecipado, a.id_formapgto, a.valor, coalesce(a.autorizacao, '') as autorizacao,"
            " coalesce(a.codbandeira, '') as codbandeira, coalesce(a.descbandeira, '') as descbandeira, f.for_002,"
            " coalesce(f.sfi_codigo, 0) as sfi_codigo, f.b_fiado, f.b_tef = 'T' as b_tef, f.b_pos,"
            " coalesce(f.id_conta, 0) as id_conta"
            " from venda_pag_antecipado a join formapgto f on f.for_001 = a.id_formapgto and f.emp_001 = a.id_empresa"
            " where a.id_empresa = :emp and a.id_venda = :venda and a.id_situacao = 4 order by a.id_venda_pag_antecipado",
            {emp, id_venda});
    for (a.First(); !a.Eof(); a.Next()) {
        PagamentoFechamento p = LeParcelaAntecipada(a);
        p.id_conta = a.FieldByName("id_conta").AsInteger();
        // Only the codes 3 and 4 get a prefix. A line of code 3 with the brand ABC reads "Crédito
        // -ABC"; without a brand the name of the payment form follows the prefix instead.
        const std::string inicio = p.sfi_codigo == 3 ? "Crédito " : p.sfi_codigo == 4 ? "Débito " : "";
        p.desc_formapag = !Trim(p.descbandeira).empty() ? inicio + "-" + p.descbandeira
                                                        : inicio + a.FieldByName("for_002").AsString();
        d.pagamentos.push_back(std::move(p));
    }
    // Comes last because the totals need the items, the fee, the discount and the payment list,
    // all filled above.
    CalculaDelivery(d);
    return true;
}

// Derives the total from its parts and then the paid, remaining and change amounts from the
// payment list. It overwrites these results on each call and depends on nothing but d, so it can
// be repeated after any change.
void CalculaDelivery(DadosFechamento& d) {
    d.total_couvert = 0;
    // Items of 50.00 with a fee of 5.00 and a discount of 3.00 give 52.00. The discounts of single
    // items are not subtracted here; they are carried apart in valor_desconto_itens for the
    // receipt.
    d.valor_total_venda = RoundHalfEven(d.total_itens + d.acrescimo - d.desconto, 2);
    const ValoresPagos v = CalculaValorPago(d.valor_total_venda, d.pagamentos);
    d.total_pago = v.total_pago;
    d.valor_restante = v.valor_restante;
    d.valor_troco = v.valor_troco;
}

// ---- The run ----

TEncerraVendaDelivery::TEncerraVendaDelivery(TelaEncerramentoDelivery& tela)
    : TEncerraVendaMesa(tela), delivery_tela_(tela), delivery_(tela.Delivery()) {}

void TEncerraVendaDelivery::Inicio() {
    // Set again at the start of each run, so that the fiscal choice follows the mode in force now
    // and not the one at loading time.
    dados_.emite_fiscal = delivery_.venda_concluida;
    TEncerraVendaMesa::Inicio();
    // A copy of the payment lines before the run changes them. CobraNoTef and Final compare it
    // with dados_ by position, so the steps between must not reorder the lines or insert one in
    // the middle.
    antes_ = dados_.pagamentos;
}

// Step 1, also refused while another workstation has the order open for changes.
void TEncerraVendaDelivery::DesfazEncerramentoVenda() {
    if (!TBloqueioEdicaoPedido::Livre(id_empresa_, id_venda_)) Recusa(kMsgPedidoEmEdicao);
    TEncerraVendaMesa::DesfazEncerramentoVenda();
}

// Step 11.5, concluding only: the interest raises the fee and the credit form's first line.
void TEncerraVendaDelivery::AplicaJurosFiado() {
    if (!delivery_.venda_concluida) return;
    // The state without interest is copied before the lines below change it.
    antes_juros_ = dados_;
    valor_fiado_antes_juros_ = valor_fiado_;
    // With a rate of 2 and 100.00 on credit the interest is 2.00: a fee of 5.00 becomes 7.00 and
    // the credit amount 102.00.
    const double juros = Forma(id_forma_fiado_).juros * valor_fiado_ / 100;
    dados_.acrescimo += juros;
    valor_fiado_ += juros;
    for (auto& s : dados_.pagamentos)
        if (s.Usado() && s.id_formapgto == id_forma_fiado_) {
            s.valor = valor_fiado_;
            break;
        }
    // The total and the credit line have both changed, so the paid and remaining amounts must be
    // worked out again before the following steps use them.
    tela_.CalculaValorPago();
}

void TEncerraVendaDelivery::ParcelasFiado() {
    // Saving leaves the order open and creates no credit instalments, so the step does nothing in
    // that mode.
    if (delivery_.venda_concluida) TEncerraVendaMesa::ParcelasFiado();
}

// Step 12, concluding only: a card-machine line without its authorisation takes the brand (and
// the number) from the question, then the TEF lines are charged.
void TEncerraVendaDelivery::chamaTef() {
    if (!delivery_.venda_concluida) {
        // The step is still marked as reached, although saving charges no card.
        Marca(12);
        return;
    }
    for (auto& p : dados_.pagamentos) {
        // A line that already carries an authorisation, typed by the operator or stored earlier,
        // is not asked about again.
        if (!p.Usado() || !p.b_pos || !Trim(p.autorizacao).empty()) continue;
        BandeiraCartaoPOS b;
        if (!PerguntaBandeiraCartao(true, b)) {
            // A cancelled question stops the run before the sale is written. The confirm button
            // has to be usable again first, or the operator could not retry.
            tela_.HabilitaConfirma(true);
            throw EAbort();
        }
        p.autorizacao = b.autorizacao;
        p.codbandeira = b.codbandeira;
        p.descbandeira = b.descbandeira;
    }
    TEncerraVendaMesa::chamaTef();
}

// A TEF line is charged unless it was stored with its authorisation.
bool TEncerraVendaDelivery::CobraNoTef(size_t i) {
    const PagamentoFechamento& s = dados_.pagamentos[i];
    // Looks at the authorisation from before the run, not the present one, because the run itself
    // writes authorisations into dados_. A line beyond the end of antes_ has no earlier state and
    // counts as not authorised.
    const bool autorizada = i < antes_.size() && !Trim(antes_[i].autorizacao).empty();
    return s.Usado() && !autorizada && Forma(s.id_formapgto).b_tef;
}

// Saving and concluding part here: one writes a real closing through the base class, the other
// only updates the open order.
void TEncerraVendaDelivery::GravaEncerramento() {
    if (delivery_.venda_concluida)
        TEncerraVendaMesa::GravaEncerramento();
    else
        GravaPagamentosAntecipados();
}

// Save mode, in one transaction: the order's amounts, its payments replacing the stored ones, its
// lines waiting for production.
void TEncerraVendaDelivery::GravaPagamentosAntecipados() {
    Marca(15);
    // Held in a member because the transaction outlives this method: in save mode
    // BaixaEstoqueVenda commits it, and until then none of these writes is visible to other
    // sessions.
    transacao_ = std::make_unique<TTransacao>(ConexaoPadrao());
    // Checked inside the transaction and before the first write, since another terminal may have
    // closed the order while this screen was open.
    ConfereSituacaoVenda(ConexaoPadrao(), id_empresa_, id_venda_, kVendaAberta);
    // Empty texts are stored as NULL. The loading query relies on coalesce for these columns, so
    // they come back as empty strings.
    auto texto = [](const std::string& t) { return t.empty() ? Variant(Null) : Variant(t); };
    ExecutaSQLParametros("update venda set ven_007=:desconto , ven_009=:valor_venda , cpf_cliente = :cpf, "
                         "caixinha_entregador = :caixinha where ven_001=:id_venda and emp_001=:emp",
                         {dados_.desconto, dados_.valor_total_venda, texto(dados_.cpf_cliente),
                          delivery_.caixinha_entregador, id_venda_, id_empresa_});
    // The whole list is replaced instead of compared line by line. A line the operator deleted
    // disappears this way, and saving twice doesn't double the payments.
    ExecutaSQLParametros("delete from venda_pag_antecipado where id_venda=:id_venda and id_empresa=:id_empresa",
                         {id_venda_, id_empresa_});
    for (const auto& p : dados_.pagamentos) {
        if (!p.Usado()) continue;
        // The authorisation fills observacao as well. The insert gives no id_situacao, while the
        // load reads only rows with the value 4, so that value has to come from the database side.
        ExecutaSQLParametros("insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_formapgto, observacao,"
                             " autorizacao, codbandeira, descbandeira) values (:id_venda, :id_empresa, :valor,"
                             " :id_formapgto, :observacao, :autorizacao, :codbandeira, :descbandeira)",
                             {id_venda_, id_empresa_, p.valor, p.id_formapgto, texto(p.autorizacao), texto(p.autorizacao),
                              texto(p.codbandeira), texto(p.descbandeira)});
    }
    // Touches only lines whose ite_008 is still 'N', so a second save doesn't mark the others
    // again. With the kitchen option switched off no line is marked at all.
    if (!delivery_.nao_imprime_cozinha)
        ExecutaSQLParametros(" UPDATE VENDAITEM SET ITE_011 = 'S' where  VEN_001=:venda and emp_001=:emp and ite_008= 'N' ",
                             {id_venda_, id_empresa_});
    Marca(155);
}

// Names TEncerraVenda explicitly to pass over the table closing's own version of this step.
void TEncerraVendaDelivery::NumeroCupomGravacao() { TEncerraVenda::NumeroCupomGravacao(); }

// 15.6: every line its own cash movement (the stored payments took none); the closing's header
// carries the order's customer.
void TEncerraVendaDelivery::MovimentoCaixaLinha(int item, const PagamentoFechamento& p, double valor) {
    // The header belongs to the whole closing, so it is updated with the first payment line only
    // and not once per line.
    if (item == 1)
        ExecutaSQLParametros("update encerravenda set cli_001=:cli where enc_001=:enc and emp_001=:emp",
                             {dados_.cli_001, id_encerravenda_, id_empresa_});
    TEncerraVendaMesa::MovimentoCaixaLinha(item, p, valor);
}

std::string TEncerraVendaDelivery::ObservacaoHaver() const { return "DELIVERY: " + IntToStr(id_venda_); }

// Concluding hands over to the base step. Saving moves no stock; this is where its transaction
// ends.
void TEncerraVendaDelivery::BaixaEstoqueVenda() {
    if (delivery_.venda_concluida) {
        TEncerraVendaMesa::BaixaEstoqueVenda();
        return;
    }
    // Commit comes before encerrada_ is set, so a failing commit never leaves the run marked as
    // done. Receipt and settings follow only after this point.
    transacao_->Commit();
    transacao_.reset();
    encerrada_ = true;  // saved: the order stays open
    Marca(175);
}

// 17.3: the sale closed, with its courier and the delivery time in the same transaction (the
// finishing writes them again with the observation), so a run cut off after it loses neither.
void TEncerraVendaDelivery::FechaVenda() {
    // Goes straight to TEncerraVenda, past the table closing's version, and runs first so that the
    // update below works on a sale already closed in the same transaction.
    TEncerraVenda::FechaVenda();
    const TDateTime agora = Clock::Now();
    // One clock reading serves both columns. A departure time already recorded is kept by the
    // coalesce; an order that never got one leaves and arrives at the same moment.
    ExecutaSQLParametros("update venda set id_entregador=:entregador, data_entrega=:agora, data_saida=coalesce(data_saida,"
                         " :saida) where emp_001=:emp and ven_001=:id_venda",
                         {IdOuNulo(delivery_.id_entregador), agora, agora, id_empresa_, id_venda_});
}

// Holds what happens after the data is stored: receipt, change for the courier, cash drawer and
// the remembered print choice. Each action is passed to DepoisDeEncerrada on its own, so they stay
// separate from one another.
void TEncerraVendaDelivery::ImprimeEncerramento() {
    if (!delivery_.venda_concluida) {
        // Saving prints only if the operator ticked the box; the copy carries no courier name,
        // since the first argument is false.
        if (dados_.imprimir_cupom) DepoisDeEncerrada([&] { delivery_tela_.ImprimirRelatorio(false, 1); });
        DepoisDeEncerrada([&] { GravaLogicoXML(dados_.chave_imprimir_cupom, dados_.imprimir_cupom, ArquivoConfiguracao()); });
        return;
    }
    // Concluding ignores the tick box here. The delivery receipt is printed when none of the three
    // fiscal routes is in use, and also for a credit sale even if one is.
    if (delivery_.imprime_fechamento && (!(bSAT || bNFCe || bECF) || bFiado))
        DepoisDeEncerrada([&] { delivery_tela_.ImprimirRelatorio(false, 1); });
    // The question makes sense only when there is change to hand over and a courier to receive it.
    if (delivery_.cede_troco_entregador && valor_troco_ > 0 && delivery_.id_entregador > 0)
        DepoisDeEncerrada([&] {
            if (MessageBox(Format("Deseja ceder o troco de RS %.2f ao entregador %s?",
                                  {valor_troco_, delivery_.nome_entregador}),
                           "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
                return;
            // Rounded to two decimals, so that the stored amount agrees with the one shown in the
            // question.
            ExecutaSQLParametros(" insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor)  values "
                                 "(:id_caixa, :id_empresa, :id_usuario, :id_venda, :valor) ",
                                 {dados_.id_caixa, id_empresa_, delivery_.id_entregador, id_venda_,
                                  RoundHalfEven(valor_troco_, 2)});
        });
    if (dados_.utiliza_gaveta) DepoisDeEncerrada([] { AbrirGaveta(false); });
    DepoisDeEncerrada([&] { GravaLogicoXML(dados_.chave_imprimir_cupom, dados_.imprimir_cupom, ArquivoConfiguracao()); });
}

// Puts the payment lines back after a failed run, before the base class finishes. After a success
// the lines stay as charged.
void TEncerraVendaDelivery::Final() {
    if (!bSucesso) {
        // The card data a failed run took are not kept: the next run charges again.
        for (size_t i = 0; i < dados_.pagamentos.size() && i < antes_.size(); ++i)
            if (Trim(antes_[i].autorizacao).empty() && dados_.pagamentos[i].b_tef) {
                // Only TEF lines that had no authorisation before the run are reset. The answers
                // given for other card-machine lines stay in dados_, and lines authorised earlier
                // are left alone, so CobraNoTef still skips them.
                dados_.pagamentos[i].autorizacao.clear();
                dados_.pagamentos[i].codbandeira = antes_[i].codbandeira;
                dados_.pagamentos[i].descbandeira = antes_[i].descbandeira;
            }
    }
    TEncerraVendaMesa::Final();
}

// ---- The screen ----

TfrmControleDeliveryFechamento::TfrmControleDeliveryFechamento(QWidget* owner, int id_venda, bool concluir_venda)
    : QDialog(owner) {
    // The constructor's order matters: widgets first, then the cash register, the mode, the order,
    // the options, the button setup and finally the totals, which need all of these.
    setObjectName("frmControleDeliveryFechamento");
    setProperty("classe", "TfrmControleDeliveryFechamento");
    setWindowTitle("Delivery - Fechamento");
    MontaTela();
    // Refreshes the user's cash register before iIDCaixa is read just below; otherwise a register
    // opened or closed meanwhile would go unnoticed.
    if (TfrmMenu* m = frmMenu()) m->carregaCaixaUsuario();
    const Projeto& p = ProjetoAtual();
    if (p.iIDCaixa == 0) {
        Atencao("Não existe caixa aberto para o usuário " + p.sUsuario + "!");
        Abort();
    }
    // Set before LeOpcoesDelivery, which derives emite_fiscal from it.
    delivery_.venda_concluida = concluir_venda;
    if (!CarregaVendaDelivery(id_venda, p.iIDCaixa, dados_, delivery_)) {
        Atencao("Não é possível encerrar esta venda!");
        Abort();
    }
    LeOpcoesDelivery(dados_, delivery_);
    // Loaded before CalculaValorPago, which builds the payment buttons from it as soon as an
    // amount remains.
    botoes_ = LeBotoesPagamento(p.iEmp);
    ckImprimirCupom->setChecked(dados_.imprimir_cupom);
    // The box is offered only when saving, because the print step of a conclusion decides by the
    // configuration instead.
    ckImprimirCupom->setVisible(!concluir_venda);
    CalculaValorPago(true);
}

TfrmControleDeliveryFechamento::~TfrmControleDeliveryFechamento() = default;

// Builds the widgets and connects them. It reads no order data, so it can run before anything is
// loaded; the object names are set for lookup from outside. Widgets get the dialog as parent, and
// Qt deletes them with it.
void TfrmControleDeliveryFechamento::MontaTela() {
    auto* v = new QVBoxLayout(this);
    auto rotulo = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(nome);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto titulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    lblNroVenda = rotulo("lblNroVenda");
    lblCliente = rotulo("lblCliente");
    lblCliente->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* topo = new QHBoxLayout;
    topo->addWidget(lblNroVenda);
    topo->addWidget(lblCliente, 1);
    v->addLayout(topo);

    auto* grade = new QGridLayout;
    lblValorVenda = rotulo("lblValorVenda");
    lblTaxaEntrega = rotulo("lblTaxaEntrega");
    lblDesconto = rotulo("lblDesconto");
    lblValorTotal = rotulo("lblValorTotal");
    lblTotalPago = rotulo("lblTotalPago");
    lblValorRestante = rotulo("lblValorRestante");
    lblTroco = rotulo("lblTroco");
    // Running row number of the grid, raised after the second cell of each pair. A new field goes
    // in where it should appear, and the rows below move down by themselves.
    int linha = 0;
    for (auto [t, l] : {std::pair<const char*, QLabel*>{"Sub Total:", lblValorVenda}, {"Taxa de Entrega (+):", lblTaxaEntrega},
                        {"Desconto (-):", lblDesconto}, {"Total:", lblValorTotal}, {"Total pago:", lblTotalPago},
                        {"Restante:", lblValorRestante}, {"Troco:", lblTroco}}) {
        grade->addWidget(titulo(t), linha, 0);
        grade->addWidget(l, linha++, 1);
    }
    edDesconto = new TMoneyEdit(this);
    edDesconto->setObjectName("edDesconto");
    edDescontoPercent = new TMoneyEdit(this);
    edDescontoPercent->setObjectName("edDescontoPercent");
    grade->addWidget(titulo("Desconto R$:"), linha, 0);
    grade->addWidget(edDesconto, linha++, 1);
    grade->addWidget(titulo("Desconto %:"), linha, 0);
    grade->addWidget(edDescontoPercent, linha++, 1);
    lblCaixinha = titulo("Caixinha entregador:");
    edCaixinha = new TMoneyEdit(this);
    edCaixinha->setObjectName("edCaixinha");
    grade->addWidget(lblCaixinha, linha, 0);
    grade->addWidget(edCaixinha, linha++, 1);
    edCPF = new QLineEdit(this);
    edCPF->setObjectName("edCPF");
    // Room for a CNPJ with its punctuation, 18 characters; a punctuated CPF needs 14.
    edCPF->setMaxLength(18);
    grade->addWidget(titulo("CPF Cliente"), linha, 0);
    grade->addWidget(edCPF, linha++, 1);
    edValor = new TMoneyEdit(this);
    edValor->setObjectName("edValor");
    edAutorizacao = new QLineEdit(this);
    edAutorizacao->setObjectName("edAutorizacao");
    edAutorizacao->setMaxLength(20);
    grade->addWidget(titulo("Valor do pagamento"), linha, 0);
    grade->addWidget(edValor, linha++, 1);
    grade->addWidget(titulo("Nro. autorização"), linha, 0);
    grade->addWidget(edAutorizacao, linha++, 1);
    v->addLayout(grade);

    auto* botoes = new QHBoxLayout;
    auto botao = [this](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(nome);
        // In a dialog, push buttons are automatic defaults, and Enter would then press one of
        // them, possibly adding a payment. Enter is handled in keyPressEvent instead.
        b->setAutoDefault(false);
        return b;
    };
    btDinheiro = botao("btDinheiro", "Dinheiro");
    btDebito = botao("btDebito", "Débito");
    btCredito = botao("btCredito", "Crédito");
    btCheque = botao("btCheque", "Cheque");
    btOutra = botao("btOutra", "Outra");
    btFiado = botao("btFiado", "Fiado");
    pmCredito = new QMenu(this);
    pmDebito = new QMenu(this);
    pmOutra = new QMenu(this);
    // With a menu attached, a press opens the menu, so these three buttons have no clicked
    // handler; their choices arrive through PopupItemClick.
    btCredito->setMenu(pmCredito);
    btDebito->setMenu(pmDebito);
    btOutra->setMenu(pmOutra);
    for (QPushButton* b : {btDinheiro, btDebito, btCredito, btCheque, btOutra, btFiado}) botoes->addWidget(b);
    v->addLayout(botoes);

    gridPagamentos = new QTableWidget(0, 4, this);
    gridPagamentos->setObjectName("gridPagamentos");
    gridPagamentos->setHorizontalHeaderLabels({"Forma", "Valor", QString::fromUtf8("Autorização"), ""});
    gridPagamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPagamentos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gridPagamentos->verticalHeader()->hide();
    v->addWidget(gridPagamentos, 1);

    auto* rodape = new QHBoxLayout;
    ckImprimirCupom = new QCheckBox("Imprimir cupom", this);
    ckImprimirCupom->setObjectName("ckImprimirCupom");
    btConfirma = botao("btConfirma", "Confirma");
    btCancelar = botao("btCancelar", "Cancelar");
    rodape->addWidget(ckImprimirCupom);
    rodape->addStretch(1);
    rodape->addWidget(btConfirma);
    rodape->addWidget(btCancelar);
    v->addLayout(rodape);
    new TDAZaEnterTab(this);

    // Qt doesn't support exceptions leaving a slot, so handlers that query the database or
    // recalculate run inside RunGuarded.
    connect(edDescontoPercent, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edDescontoPercentExit(); }); });
    connect(edDesconto, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edDescontoExit(); }); });
    // A negative tip counts as zero. No recalculation follows, because the tip is not part of the
    // order's total.
    connect(edCaixinha, &QLineEdit::editingFinished, this,
            [this] { delivery_.caixinha_entregador = std::max(0.0, edCaixinha->Value()); });
    connect(edCPF, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            const std::string texto = Trim(edCPF->text().toStdString());
            const std::string cpf = CNPJCPFSemMascara(texto);
            // An empty field is valid and clears the number. On a wrong number the last accepted
            // one stays in dados_, and the operator is sent back to the field.
            if (!texto.empty() && !ValidaCPF(cpf) && !ValidaCNPJ(cpf)) {
                Atencao("CPF/CNPJ inválido");
                if (isVisible()) edCPF->setFocus();
                return;
            }
            // Without punctuation a CPF has 11 digits and a CNPJ 14, so the cut leaves both whole.
            dados_.cpf_cliente = cpf.substr(0, 14);
        });
    });
    connect(ckImprimirCupom, &QCheckBox::toggled, this, [this](bool b) { dados_.imprimir_cupom = b; });
    connect(btDinheiro, &QPushButton::clicked, this, [this] { RunGuarded([this] { btDinheiroClick(); }); });
    connect(btCheque, &QPushButton::clicked, this, [this] { RunGuarded([this] { btChequeClick(); }); });
    connect(btFiado, &QPushButton::clicked, this, [this] { RunGuarded([this] { btFiadoClick(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

// The one place that brings totals, buttons and fields back in line after a change. flag_outros
// true leaves the focus where it is, which suits changes made in other fields; false moves on to
// the amount for the next payment.
void TfrmControleDeliveryFechamento::CalculaValorPago(bool flag_outros) {
    CalculaDelivery(dados_);
    // Payment buttons work only while something remains to be paid. At zero all six are disabled,
    // which leaves confirming or deleting a line.
    if (dados_.valor_restante > 0)
        MontaBotoes();
    else
        HabilitaControles({btOutra, btDinheiro, btDebito, btCredito, btCheque, btFiado}, false);
    // An authorisation belongs to one payment; left in the field, it would be attached to the next
    // one too.
    edAutorizacao->clear();
    MostraValores();
    // MostraValores has just reset the flag, so it is raised again for this field. The proposed
    // amount is what remains: with 52.00 due and 20.00 paid it shows 32.00.
    mostrando_ = true;
    edValor->SetValue(dados_.valor_restante);
    mostrando_ = false;
    if (!flag_outros && isVisible()) edValor->setFocus();
}

void TfrmControleDeliveryFechamento::MontaBotoes() {
    // The callback stays with the menu entries and runs on a later click, so it captures only the
    // dialog, which owns those menus.
    MontaBotoesPagamento(this, {btDinheiro, btCheque, btFiado, btCredito, btDebito, btOutra, pmCredito, pmDebito, pmOutra},
                         botoes_, true, [this](int id, const char* inicio, const std::string& legenda) {
                             RunGuarded([&] { PopupItemClick(id, inicio, legenda); });
                         });
}

void TfrmControleDeliveryFechamento::MostraValores() {
    // While this flag is set the discount handlers return at once. Without it, filling the fields
    // could be taken for typing and start another recalculation from inside this one.
    mostrando_ = true;
    const DadosFechamento& d = dados_;
    lblNroVenda->setText(Q("Pedido: " + IntToStr(d.nro_venda)));
    lblCliente->setText(Q(d.nome_cliente));
    lblValorVenda->setText(Q(Dinheiro(d.total_itens)));
    lblTaxaEntrega->setText(Q(Dinheiro(d.acrescimo)));
    lblDesconto->setText(Q(Dinheiro(d.desconto)));
    lblValorTotal->setText(Q(Dinheiro(d.valor_total_venda)));
    lblTotalPago->setText(Q(Dinheiro(d.total_pago)));
    // Remaining and change may show a third decimal when it isn't zero, so a leftover fraction of
    // a cent is visible to the operator.
    lblValorRestante->setText(Q(FormatFloat("#,##0.00#", d.valor_restante)));
    lblTroco->setText(Q(FormatFloat("#,##0.00#", d.valor_troco)));
    edDesconto->SetValue(d.desconto);
    edDescontoPercent->SetValue(delivery_.desconto_percent);
    edCaixinha->SetValue(delivery_.caixinha_entregador);
    lblCaixinha->setVisible(delivery_.caixinha);
    edCaixinha->setVisible(delivery_.caixinha);
    // Not refilled while the cursor is in it, or a half-typed number would be lost.
    if (!edCPF->hasFocus()) edCPF->setText(Q(d.cpf_cliente));
    MostraGradeParcelas(this, gridPagamentos, d.pagamentos, false,
                        [this](int r) { RunGuarded([this, r] { ExcluiParcela(r); }); });
    mostrando_ = false;
}

void TfrmControleDeliveryFechamento::edDescontoPercentExit() {
    if (mostrando_) return;
    const double base = dados_.total_itens + delivery_.valor_tx;
    delivery_.desconto_percent = std::max(0.0, edDescontoPercent->Value());
    // The base is items plus plain fee, without credit interest. On 55.00, 10 percent gives 5.50;
    // 150 percent would give 82.50 and is capped at 55.00, so the total can't fall below zero.
    dados_.desconto = std::min(RoundHalfEven(base * delivery_.desconto_percent / 100, 2), base);
    // Worked back from the rounded and capped amount so that both fields agree: 10 percent of
    // 33.33 is stored as 3.33, and the percentage becomes about 9.99. A zero base gives 0 instead
    // of a division by zero.
    delivery_.desconto_percent = base > 0 ? dados_.desconto / base * 100 : 0;
    CalculaValorPago(true);
}

void TfrmControleDeliveryFechamento::edDescontoExit() {
    if (mostrando_) return;
    const double base = dados_.total_itens + delivery_.valor_tx;
    // The same limits for a typed amount: below zero becomes 0, and 60.00 on a base of 55.00
    // becomes 55.00 with 100 percent.
    dados_.desconto = std::min(std::max(0.0, edDesconto->Value()), base);
    delivery_.desconto_percent = base > 0 ? dados_.desconto / base * 100 : 0;
    CalculaValorPago(true);
}

bool TfrmControleDeliveryFechamento::insereParcela(int id_formapgto, const std::string& desc_formapgto, double valor,
                                                   const std::string& nro_autorizacao, bool flag_dinheiro,
                                                   bool flag_antecipado, bool flag_fiado, const std::string& cod_bandeira,
                                                   const std::string& desc_bandeira, int sfi_codigo, bool flag_tef,
                                                   bool flag_pos) {
    // When the line is refused the method returns before recalculating, so the typed amount and
    // authorisation remain on screen for correction.
    if (!InsereParcela(dados_.pagamentos,
                       NovaParcela(id_formapgto, desc_formapgto, valor, nro_autorizacao, flag_dinheiro, flag_antecipado,
                                   flag_fiado, cod_bandeira, desc_bandeira, sfi_codigo, flag_tef, flag_pos),
                       ProjetoAtual().iEmp))
        return false;
    CalculaValorPago(false);
    return true;
}

bool TfrmControleDeliveryFechamento::AdicionaPagamento(int id_formapgto, const std::string& nome, bool dinheiro,
                                                       bool fiado) {
    // Must come before the insertion: the recalculation after it refills the fields from the data,
    // and a tip typed but not yet taken over would be lost.
    PostaEdicao();
    const int sfi = SfiCodigoForma(id_formapgto, ProjetoAtual().iEmp);
    return insereParcela(id_formapgto, nome, edValor->Value(), Trim(edAutorizacao->text().toStdString()), dinheiro, false,
                         fiado, "", "", sfi, false, false);
}

// An id of zero means no such payment form is set up, and the click does nothing. The same holds
// for the cheque and credit buttons.
void TfrmControleDeliveryFechamento::btDinheiroClick() {
    if (botoes_.dinheiro) AdicionaPagamento(botoes_.dinheiro, "DINHEIRO", true, false);
}
void TfrmControleDeliveryFechamento::btChequeClick() {
    if (botoes_.cheque) AdicionaPagamento(botoes_.cheque, "Cheque", false, false);
}
void TfrmControleDeliveryFechamento::btFiadoClick() {
    if (botoes_.fiado) AdicionaPagamento(botoes_.fiado, "FIADO", false, true);
}

// Handles a choice from the credit, debit or other menu. It reads the payment form again, checks
// what card integration requires, builds the line's name and hands over to insereParcela. Each
// early return leaves the payment list unchanged.
void TfrmControleDeliveryFechamento::PopupItemClick(int id, const std::string& inicio, const std::string& legenda) {
    PostaEdicao();
    TQuery q;
    if (id <= 0 ||
        !AbreSQL(q,
                 "select for_001, for_002, emp_001, b_fiado, b_devolucao, coalesce(sfi_codigo, 0) as sfi_codigo,"
                 " bandeira_cartao, coalesce(tipo_integracao, 2) as tipo_integracao, coalesce(trim(cnpjcred), '') as"
                 " cnpjcred, b_tef = 'T' as b_tef, b_pos from formapgto where emp_001=:emp and for_001 = :codigo and"
                 " sit_001=4",
                 {ProjetoAtual().iEmp, id}))
        return;
    const bool tef = q.FieldByName("b_tef").AsBoolean(), pos = q.FieldByName("b_pos").AsBoolean();
    const std::string autorizacao = Trim(edAutorizacao->text().toStdString());
    std::string nome = inicio;
    BandeiraCartaoPOS bandeira;
    // A form without an integration type reads as 2 and takes the plain branch, where neither an
    // authorisation nor a CNPJ is demanded.
    if (q.FieldByName("tipo_integracao").AsInteger() == 1) {
        // Demanded only when concluding. When saving, the line may go in without a number, and
        // chamaTef asks for it once the sale is concluded.
        if (pos && delivery_.venda_concluida && autorizacao.empty()) {
            Atencao("Informe a Autorização de Operação!");
            if (isVisible()) edAutorizacao->setFocus();
            return;
        }
        if (q.FieldByName("cnpjcred").AsString().empty()) {
            Atencao("CNPJ Credenciadora Cartão não cadastrado.\rVerifique o cadastro da forma de pagamento!");
            return;
        }
        if (pos && delivery_.venda_concluida) {
            // Asked last, after the checks that could still refuse the payment, so the operator
            // doesn't answer for nothing. Cancelling adds no line.
            if (!PerguntaBandeiraCartao(false, bandeira)) return;
            nome += " " + bandeira.descbandeira;
        }
    } else {
        std::string item = legenda;
        // The ampersand marks the shortcut letter in a menu caption and must not reach the
        // receipt: "&Vale" becomes "Vale".
        if (const size_t e = item.find('&'); e != std::string::npos) item.erase(e, 1);
        nome = Trim(nome + item);
    }
    insereParcela(id, nome, edValor->Value(), autorizacao, false, false, q.FieldByName("b_fiado").AsBoolean(),
                  bandeira.codbandeira, bandeira.descbandeira, q.FieldByName("sfi_codigo").AsInteger(), tef, pos);
}

void TfrmControleDeliveryFechamento::ExcluiParcela(int linha) {
    // The row comes from the grid, so it is checked against the list before it is used as an
    // index.
    if (linha < 0 || size_t(linha) >= dados_.pagamentos.size()) return;
    if (MessageBox("Deseja excluir o registro?", "Atenção", DialogIcon::Question, DialogButtons::YesNo) !=
        DialogResult::Yes)
        return;
    // Removes the line from memory only. The stored payment stays in the database until a
    // confirmed run writes the list.
    dados_.pagamentos.erase(dados_.pagamentos.begin() + linha);
    CalculaValorPago(false);
}

void TfrmControleDeliveryFechamento::btConfirmaClick() {
    if (!btConfirma->isEnabled()) return;
    // A fresh object per confirmation, so its copies and flags start clean each time. What has to
    // survive the run lives in the dialog's dados_ and delivery_.
    TEncerraVendaDelivery(*this).Executa();
}

// Reads the stored order back into the dialog. Discount, tip and payments not yet stored give way
// to the stored ones. If the order can't be loaded, the present data stays and only the totals are
// recalculated.
void TfrmControleDeliveryFechamento::RecarregaPedido() {
    const std::string cpf = dados_.cpf_cliente;
    CarregaVendaDelivery(dados_.id_venda, dados_.id_caixa, dados_, delivery_);
    // The load puts the customer's registered number first, so a number already entered here is
    // restored over it.
    if (!cpf.empty()) dados_.cpf_cliente = cpf;
    CalculaValorPago(true);
}

void TfrmControleDeliveryFechamento::PostaEdicao() {
    dados_.imprimir_cupom = ckImprimirCupom->isChecked();
    // A hidden tip field is not read, so a stored tip keeps its value when the option is off.
    if (edCaixinha->isVisible()) delivery_.caixinha_entregador = std::max(0.0, edCaixinha->Value());
}

void TfrmControleDeliveryFechamento::HabilitaConfirma(bool habilitado) {
    btConfirma->setEnabled(habilitado);
    // A run may have changed amounts or payment lines before it gave control back, so the fields
    // are refreshed along with the button.
    if (habilitado) MostraValores();
}

// The line number is ignored: this screen has a single amount field for all payments.
void TfrmControleDeliveryFechamento::FocaValorPagamento(int) {
    if (isVisible()) edValor->setFocus();
}

bool TfrmControleDeliveryFechamento::ChamaFiscal(std::string& forma_selecionada) {
    return PerguntaDocumentoFiscal(this, forma_selecionada);
}

void TfrmControleDeliveryFechamento::MostraAguarde(bool mostra) {
    if (mostra_aguarde) mostra_aguarde(mostra);
    // Lets the window system draw the notice before the caller goes on with work that blocks the
    // event loop.
    ProcessMessages();
}

void TfrmControleDeliveryFechamento::GravaComprovantesTef() {
    // Without a memo there is no receipt text, and an empty string is passed on.
    GravaComprovantesTefFechamento(memo_tef ? memo_tef->toPlainText().toStdString() : std::string(),
                                   delivery_.modo_pos_delivery, delivery_.cam_imp_delivery);
}

void TfrmControleDeliveryFechamento::Fecha() {
    // Tells the caller that the run finished. showEvent and reject set it to 0, so a 1 comes only
    // from here.
    Tag = 1;
    // What was stored is what the next confirmation compares (the finishing concludes next).
    RecarregaPedido();
    // accept applies only to a dialog on screen; a run started without showing it ends with Tag
    // alone.
    if (isVisible()) accept();
}

void TfrmControleDeliveryFechamento::RecarregaVenda(const LeituraVenda&) { RecarregaPedido(); }

void TfrmControleDeliveryFechamento::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Tag = 0;
    // Repeated although the constructor has already calculated: only a visible dialog can give the
    // focus to the amount field.
    RunGuarded([this] { CalculaValorPago(false); });
}

void TfrmControleDeliveryFechamento::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && event->key() == Qt::Key_G) {
        RunGuarded([this] {
            if (dados_.utiliza_gaveta) AbrirGaveta(false);
        });
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Outside the amount field, Enter leads to the next useful button: cash while something
        // remains, confirm once all is paid. It only moves the focus, and returning here keeps the
        // dialog from handling the key as well.
        if (!edValor->hasFocus()) {
            (dados_.valor_restante > 0 ? static_cast<QWidget*>(btDinheiro) : btConfirma)->setFocus();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TfrmControleDeliveryFechamento::reject() {
    // Both the cancel button and Esc end up here, so a Tag left by an earlier run can't be
    // mistaken for success.
    Tag = 0;
    QDialog::reject();
}

// ---- The delivery receipt ----

void TfrmControleDeliveryFechamento::ImprimirRelatorio(bool com_entregador, int numero_vias) {
    // Collects order, customer and payments into memory tables and prints them either through the
    // POS route or as a report. The amounts come from the dialog's present state, while the item
    // lines are opened from the database by order number.
    RunGuarded([&] {
        const DadosFechamento& d = dados_;
        const DadosDelivery& e = delivery_;
        TMemDataSet venda = CdsVendaCupom();
        // The delivery fields are added before the first record is appended, so that the record
        // has them.
        venda.AddField("endereco", TFieldType::String, 200);
        venda.AddField("observacoes", TFieldType::String, 200);
        venda.Append();
        venda.SetValue("id_venda", d.id_venda);
        venda.SetValue("nro_venda", d.nro_venda);
        venda.SetValue("tipo_venda", d.tipo_venda);
        venda.SetValue("cli_001", d.cli_001);
        venda.SetValue("nome_cliente", d.nome_cliente);
        venda.SetValue("cpf_cliente", d.cpf_cliente);
        venda.SetValue("id_caixa", d.id_caixa);
        venda.SetValue("total_itens", d.total_itens);
        venda.SetValue("valor_desconto_itens", e.valor_desconto_itens);
        venda.SetValue("nro_itens", e.nro_itens);
        venda.SetValue("desconto", d.desconto);
        venda.SetValue("acrescimo", d.acrescimo);
        // The same amount as acrescimo, so interest on a credit sale appears within the fee on
        // paper.
        venda.SetValue("valor_tx", d.acrescimo);
        venda.SetValue("valor_total_venda", d.valor_total_venda);
        venda.SetValue("total_pago", d.total_pago);
        venda.SetValue("valor_restante", d.valor_restante);
        venda.SetValue("valor_troco", d.valor_troco);
        // A delivery has no cover charge and no people at a table; these fields are zero so that
        // the shared layout finds them filled.
        venda.SetValue("total_couvert", 0.0);
        venda.SetValue("nro_pessoas", 0);
        venda.SetValue("valor_pessoa", 0.0);
        venda.SetValue("numero_cupom", d.numero_cupom);
        venda.SetValue("data_atual", Clock::Now());
        venda.SetValue("data_abertura", e.data_abertura);
        venda.SetValue("descricao_mesa", std::string("DELIVERY"));
        venda.SetValue("b_taxa_entrega", e.b_taxa_entrega);
        venda.SetValue("endereco", e.endereco);
        venda.SetValue("observacoes", e.observacoes);

        TMemDataSet cliente({{"nome", TFieldType::String, 100},
                             {"endereco", TFieldType::String, 200},
                             {"endereco_numero", TFieldType::String, 20},
                             {"endereco_complemento", TFieldType::String, 100},
                             {"bairro", TFieldType::String, 100},
                             {"cidade_desc", TFieldType::String, 100},
                             {"endereco_referencia", TFieldType::String, 100},
                             {"telefone1", TFieldType::String, 20},
                             {"telefone2", TFieldType::String, 20},
                             {"celular1", TFieldType::String, 20},
                             {"celular", TFieldType::String, 20},
                             {"cpf", TFieldType::String, 20}});
        cliente.Append();
        cliente.SetValue("nome", d.nome_cliente);
        cliente.SetValue("endereco", e.endereco);
        cliente.SetValue("endereco_numero", e.endereco_numero);
        cliente.SetValue("endereco_complemento", e.endereco_complemento);
        cliente.SetValue("bairro", e.bairro);
        cliente.SetValue("cidade_desc", e.cidade);
        cliente.SetValue("endereco_referencia", e.endereco_referencia);
        cliente.SetValue("telefone1", e.telefone1);
        cliente.SetValue("telefone2", e.telefone2);
        cliente.SetValue("celular1", e.celular1);
        cliente.SetValue("celular", e.celular1);
        cliente.SetValue("cpf", d.cpf_cliente);

        TMemDataSet parcelas = CdsParcelasCupom();
        for (const auto& p : d.pagamentos) {
            parcelas.Append();
            parcelas.SetValue("id_formapgto", p.id_formapgto);
            parcelas.SetValue("desc_formapag", p.desc_formapag);
            parcelas.SetValue("valor", p.valor);
            parcelas.SetValue("nro_autorizacao", p.autorizacao);
            parcelas.SetValue("dinheiro", p.dinheiro);
            parcelas.SetValue("antecipado", true);
            parcelas.SetValue("fiado", p.fiado);
            parcelas.SetValue("codbandeira", p.codbandeira);
            parcelas.SetValue("descbandeira", p.descbandeira);
        }
        const std::string entregador = com_entregador ? e.nome_entregador : std::string();
        // linhas owns the item tables, and the POS call receives only raw pointers to them, so it
        // must stay alive until printing has returned.
        LinhasCupomVenda linhas = AbreLinhasCupomVenda(d.id_venda, e.taxa_adicional);
        if (e.modo_pos_delivery) {
            ImprimeCupomPOS(&venda, &cliente, linhas.itens.get(), linhas.opcionais.get(), linhas.fracionados.get(),
                            linhas.opcionais_fracionados.get(), &parcelas, linhas.receber.get(), 1, "",
                            e.mensagem_cupom, "", e.suprime_cabecalho, entregador, "DELIVERY", numero_vias, false,
                            false);
            // Leaves only the lambda, after the POS receipt, so the report below isn't printed as
            // well.
            return;
        }
        RelatorioCupomVenda relatorio;
        relatorio.modelo = "RepDelivery";
        relatorio.impressora = e.cam_imp_delivery;
        relatorio.titulo = "Pedido " + IntToStr(d.nro_venda);
        // The counter pick-up text appears only when no courier is named and the order has no
        // delivery fee; either of them marks it as a real delivery.
        relatorio.variaveis = {{"sMensagemTxServico", e.mensagem_cupom},
                               {"sEntregador", com_entregador ? "Entregador: " + e.nome_entregador : std::string()},
                               {"sMensagemRetBalcao", com_entregador || e.b_taxa_entrega ? std::string()
                                                                                         : std::string("RETIRADA NO BALCÃO")},
                               {"sFone", "Fone.: " + ContextoCupomAtual().emp_013}};
        // The report takes these customer fields as variables, so they are copied by name from the
        // customer table filled above. A name added here must exist there too.
        for (const char* campo : {"endereco_numero", "endereco_complemento", "bairro", "cidade_desc", "endereco_referencia",
                                  "telefone1", "telefone2", "celular1"})
            relatorio.variaveis.push_back({campo, cliente.FieldByName(campo).AsString()});
        // Without the header the company's lines stay empty.
        if (e.suprime_cabecalho)
            for (const char* v : {"emp_003", "cep_004", "emp_007", "cep_003", "sFone"}) relatorio.variaveis.push_back({v, ""});
        ImprimeRelatorioCupomVenda(relatorio, venda, cliente, linhas, parcelas, numero_vias);
    });
}

}  // namespace vantre
