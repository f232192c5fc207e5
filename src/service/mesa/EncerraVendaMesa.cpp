/*
 * Loads a sale and its advance payments into the two records behind the closing screen, computes
 * the amounts, and supplies the steps of TEncerraVenda that differ for tables, tabs and counter
 * sales. LeOpcoesMesa has to come before CarregaVendaMesa, because the load ends in CalculaMesa,
 * which needs the service rate and the cover prices. During the closing the class works on the
 * screen's own DadosMesa by reference. Inicio has the amounts recomputed and fixes the cover
 * amounts that are later written to the sale, and interest on credit changes a payment line and so
 * forces another recalculation.
 */
#include "service/mesa/EncerraVendaMesa.h"

#include <cmath>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "sales/ParcelasPagamento.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/IdNulo.h"
#include "shell/venda/PagamentoCartao.h"
#include "shell/venda/uMovimentos.h"

namespace vantre {

namespace {

bool Logico(const char* chave) { return LerLogicoXML(chave, ArquivoConfiguracao(), false); }
double Numero(const char* chave) { return LerFloatXML(chave, ArquivoConfiguracao(), 0); }
std::string Texto(const char* chave) { return LerTextoXML(chave, ArquivoConfiguracao(), ""); }

}  // namespace

// Fills the options of both records from the settings file, and two of the company's flags from
// the database. nao_cobrar_taxa is not touched, so a waiver already set survives a new reading of
// the options.
void LeOpcoesMesa(const std::string& tipo, DadosFechamento& d, DadosMesa& m) {
    const bool mesa = tipo == "M", comanda = tipo == "C";
    if (mesa || comanda) {
        m.b_taxa_adicional = Logico(mesa ? "TAXAADICIONAL" : "TAXAADICIONALCOMANDA");
        // The setting is a percentage and vl_Ad a factor: 10 becomes 0.10.
        m.vl_Ad = Numero(mesa ? "EDTXMESA" : "EDTXCOMANDA") / 100;
        m.b_couvert = Logico(mesa ? "CKCOUVERTMESA" : "CKCOUVERTCOMANDA");
        // With the cover switched off both prices become 0, so CalculaMesa can multiply persons by
        // price without testing b_couvert.
        m.couvert_m = m.b_couvert ? Numero(mesa ? "EDVALORCOUVERTMASC" : "EDVALORCOUVERTMASCCOMANDA") : 0;
        m.couvert_f = m.b_couvert ? Numero(mesa ? "EDVALORCOUVERTFEM" : "EDVALORCOUVERTFEMCOMANDA") : 0;
        m.couvert_editavel = Logico(mesa ? "CKHABILITARALTERARVALORUNITARIOCOUVERTMESA"
                                         : "CKHABILITARALTERARVALORUNITARIOCOUVERTCOMANDA");
        m.sMensagemTxServico = Texto(mesa ? "EDMENSAGEMTXSERVICO" : "EDMENSAGEMTXSERVICOCOMANDA");
        m.sMensagemCouvert = Texto(mesa ? "EDMENSAGEMCOUVERTMESA" : "EDMENSAGEMCOUVERTCOMANDA");
        m.b_aguarda_liberacao = Logico(mesa ? "CKLIBERACAOPOSFECHAMENTOMESA" : "CKLIBERACAOPOSFECHAMENTOCOMANDA");
        m.cede_troco_garcom = Logico(mesa ? "CKCEDERTROCOGARCOMMESA" : "CKCEDERTROCOGARCOMCOMANDA");
        d.imprime_varias_vias_cupom = Logico(mesa ? "CKIMPRIMIRVARIASVIASCUPOMMESA" : "CKIMPRIMIRVARIASVIASCUPOMCOMANDA");
        d.emite_fiscal = true;
        m.agrupa_itens_cupom =
            Logico(mesa ? "CKAGRUPARITENSIGUAISIMPRESSAOMESA" : "CKAGRUPARITENSIGUAISIMPRESSAOCOMANDA");
        d.utiliza_painel_senha = false;
        d.permite_desconto = true;
    } else {
        // A counter sale has neither service charge nor cover. The rate and prices are zeroed
        // explicitly so that records used before for a table do not carry its charges into the
        // total.
        m.b_taxa_adicional = false;
        m.vl_Ad = 0;
        m.b_couvert = false;
        m.couvert_m = m.couvert_f = 0;
        m.sMensagemTxServico.clear();
        m.sMensagemCouvert.clear();
        m.b_aguarda_liberacao = false;
        m.cede_troco_garcom = false;
        d.imprime_varias_vias_cupom = Logico("CKIMPRIMIRVARIASVIASCUPOMBALCAO");
        d.emite_fiscal = Logico("CKEMITEFISCALBALCAO");
        m.agrupa_itens_cupom = false;
        d.utiliza_painel_senha = Logico("CKUTILIZAPAINELSENHABALCAO");
        d.permite_desconto = Logico("CKPERMITEDESCONTOFECHAMENTOBALCAO");
    }
    // The fallback comes after both branches, so it serves a blank setting as well as the counter
    // sale, whose caption was just cleared.
    if (Trim(m.sMensagemCouvert).empty()) m.sMensagemCouvert = "Couvert (+):";
    d.imprime_duas_vias_cupom = false;
    m.sCamImpCaixa = Texto("CAMIMPCAIXA");
    d.utiliza_gaveta = Logico("CKUTILIZAGAVETA");
    d.chave_imprimir_cupom = "PRE_FECHAMENTOMESACKIMPCUPOM";
    d.imprimir_cupom = Logico("PRE_FECHAMENTOMESACKIMPCUPOM");
    m.impressora_modo_pos = LerOpcaoXML("CXMODOIMPCAIXA", ArquivoConfiguracao(), 0) == 1;
    d.nfce_contingencia = Logico("CKNFCEEMITIREMCONTINGENCIA");
    const int emp = ProjetoAtual().iEmp;
    BuscaValorBoolean(d.b_utiliza_controle_cliente, "select b_utiliza_controle_cliente from empresas where emp_001=:emp",
                      {emp}, "", false);
    BuscaValorBoolean(d.b_permite_troco_todas_formas,
                      "select b_permite_troco_todas_formas from empresas where emp_001=:emp", {emp}, "", false);
}

// Reads by the aliases of the query, not by plain column names: cpf and nome_cliente are
// expressions in CarregaVendaMesa, where the value stored on the sale wins over the customer's
// record. Another query passed here must supply the same aliases.
void LeCabecalhoVenda(const TQuery& q, int id_venda, int id_caixa, const LeituraVenda& lida, DadosFechamento& d) {
    d.id_venda = id_venda;
    d.id_caixa = id_caixa;
    d.lida = lida;
    d.nro_venda = q.FieldByName("ven_029").AsInteger();
    d.tipo_venda = q.FieldByName("ven_024").AsString();
    d.cli_001 = q.FieldByName("cli_001").AsInteger();
    d.nome_cliente = q.FieldByName("nome_cliente").AsString();
    d.cpf_cliente = q.FieldByName("cpf").AsString();
    d.numero_cupom = q.FieldByName("numero_cupom").AsInteger();
}

// Leaves antecipado false, along with the shift and cash item. A caller that puts the line into a
// closing must set them, since CobraNoTef and MovimentoCaixaLinha decide by antecipado.
PagamentoFechamento LeParcelaAntecipada(const TQuery& a) {
    PagamentoFechamento p;
    p.id_venda_pag_antecipado = a.FieldByName("id_venda_pag_antecipado").AsInteger();
    p.id_formapgto = a.FieldByName("id_formapgto").AsInteger();
    p.valor = a.FieldByName("valor").AsFloat();
    p.autorizacao = a.FieldByName("autorizacao").AsString();
    p.codbandeira = a.FieldByName("codbandeira").AsString();
    p.descbandeira = a.FieldByName("descbandeira").AsString();
    p.sfi_codigo = a.FieldByName("sfi_codigo").AsInteger();
    p.dinheiro = p.sfi_codigo == 1;
    p.fiado = a.FieldByName("b_fiado").AsBoolean();
    p.b_tef = a.FieldByName("b_tef").AsBoolean();
    p.b_pos = a.FieldByName("b_pos").AsBoolean();
    return p;
}

// Works for a first load and for a reload on the same records. On failure it returns before
// writing to either of them, so the screen keeps what it had.
bool CarregaVendaMesa(int id_venda, int id_caixa, DadosFechamento& d, DadosMesa& m) {
    const int emp = ProjetoAtual().iEmp;
    // What the closing compares is read first, with the total charged: whatever changes after it is
    // refused at Confirma.
    const LeituraVenda lida = LeVendaEncerramento(emp, id_venda);
    TQuery q;
    if (!lida.lida ||
        !AbreSQL(q,
                 "select v.ven_029, v.ven_024, coalesce(v.ven_025, 0) as id_mesa, coalesce(ms.mes_003, 0) as nro_mesa,"
                 " coalesce(ms.mes_002, '') as nome_mesa, coalesce(v.ven_026, 0) as nro_comanda,"
                 " coalesce(v.ven_027, '') as obs_mesa, v.tx_servico, v.ven_004,"
                 " coalesce(v.nro_couvert_m, 0) as nro_couvert_m, coalesce(v.nro_couvert_f, 0) as nro_couvert_f,"
                 " coalesce(v.nro_pessoas, 0) as nro_pessoas, coalesce(nullif(v.cpf_cliente, ''), c.cli_004, '') as cpf,"
                 " coalesce(v.cli_001, 0) as cli_001, coalesce(nullif(v.nome_cliente, ''), c.cli_002, '') as nome_cliente,"
                 " coalesce(v.numero_cupom, 0) as numero_cupom"
                 " from venda v left join mesa ms on ms.mes_001 = v.ven_025 and ms.emp_001 = v.emp_001"
                 " left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
                 " where v.emp_001 = :emp and v.ven_001 = :venda",
                 {emp, id_venda}))
        return false;
    LeCabecalhoVenda(q, id_venda, id_caixa, lida, d);
    m.id_mesa = q.FieldByName("id_mesa").AsInteger();
    m.nro_mesa = q.FieldByName("nro_mesa").AsInteger();
    m.nro_comanda = q.FieldByName("nro_comanda").AsInteger();
    m.obs_mesa = q.FieldByName("obs_mesa").AsString();
    const std::string nome = q.FieldByName("nome_mesa").AsString();
    // The table's name is cut to 40 bytes. A tab ignores any name: number 12 gives "COMANDA 12".
    m.descricao_mesa = d.tipo_venda == "M"   ? nome.substr(0, 40)
                       : d.tipo_venda == "C" ? "COMANDA " + IntToStr(m.nro_comanda)
                                             : "BALCÃO";
    // Trim removes the joining blank when the name or the observation is empty.
    m.nro_nome_mesa = Trim(nome + " " + m.obs_mesa);
    m.data_abertura = q.FieldByName("ven_004").AsDateTime();
    m.tx_servico = q.FieldByName("tx_servico").AsBoolean();
    m.valor_venda = lida.ven_009;
    m.nro_couvert_m = q.FieldByName("nro_couvert_m").AsInteger();
    m.nro_couvert_f = q.FieldByName("nro_couvert_f").AsInteger();
    m.nro_pessoas = q.FieldByName("nro_pessoas").AsInteger();
    d.total_itens = m.valor_venda;

    // The advance payments in force come first, fixed; the lines typed so far stay after them.
    std::vector<PagamentoFechamento> lista;
    TQuery a;
    // Only advances in situation 4 count as paid. Ordering by id keeps the fixed lines in the same
    // sequence on each reload.
    AbreSQL(a,
            "select a.id_venda_pag_antecipado, a.id_formapgto, a.valor, coalesce(a.autorizacao, '') as autorizacao,"
            " coalesce(a.codbandeira, '') as codbandeira, coalesce(a.descbandeira, '') as descbandeira,"
            " coalesce(a.id_caixa, 0) as id_caixa, coalesce(a.id_caixaitem, 0) as id_caixaitem, f.for_002,"
            " coalesce(f.sfi_codigo, 0) as sfi_codigo, f.b_fiado, f.b_tef = 'T' as b_tef, f.b_pos"
            " from venda_pag_antecipado a join formapgto f on f.for_001 = a.id_formapgto and f.emp_001 = a.id_empresa"
            " where a.id_empresa = :emp and a.id_venda = :venda and a.id_situacao = 4 order by a.id_venda_pag_antecipado",
            {emp, id_venda});
    for (a.First(); !a.Eof(); a.Next()) {
        PagamentoFechamento p = LeParcelaAntecipada(a);
        // These are the shift and cash item of the moment the advance was taken, which may differ
        // from the shift now open. MovimentoCaixaLinha needs both to find the movement; an
        // id_caixaitem of 0 means there is none to link.
        p.id_caixa = a.FieldByName("id_caixa").AsInteger();
        p.id_caixaitem = a.FieldByName("id_caixaitem").AsInteger();
        // This mark keeps the line from being charged again by CobraNoTef and from getting a
        // second cash movement.
        p.antecipado = true;
        const std::string bandeira = UpperCase(Trim(p.descbandeira));
        // A card line is named by its brand: sfi_codigo 3 with brand " abc " reads "CREDITO ABC
        // (ANTECIPADO)". Without a brand, or with another code, the form's own name is used.
        p.desc_formapag = p.sfi_codigo == 3 && !bandeira.empty()   ? "CREDITO " + bandeira
                          : p.sfi_codigo == 4 && !bandeira.empty() ? "DEBITO " + bandeira
                                                                   : a.FieldByName("for_002").AsString();
        p.desc_formapag += " (ANTECIPADO)";
        lista.push_back(std::move(p));
    }
    // Old advance lines are dropped because the query above has just supplied them afresh; keeping
    // them would count each twice on a reload. Lines not in use are dropped too.
    for (PagamentoFechamento& p : d.pagamentos)
        if (!p.antecipado && p.Usado()) lista.push_back(std::move(p));
    d.pagamentos = std::move(lista);
    CalculaMesa(d, m);
    return true;
}

// Everything derives from valor_venda, the discount, the options and the payment lines, so it can
// be repeated after any change. Example: items 100, discount 10, rate 0.10, one man at 5 and one
// woman at 3 give a charge of 9, a cover of 8 and a total of 100 + 8 + 9 - 10 = 107.
void CalculaMesa(DadosFechamento& d, DadosMesa& m) {
    d.total_itens = m.valor_venda;
    // The charge is taken on the items less the discount, never on the cover. It is not rounded by
    // itself; only the total that includes it is.
    m.valor_tx = m.b_taxa_adicional && !m.nao_cobrar_taxa ? (m.valor_venda - d.desconto) * m.vl_Ad : 0;
    m.total_couvert = RoundHalfEven(m.nro_couvert_m * m.couvert_m + m.nro_couvert_f * m.couvert_f, 2);
    d.acrescimo = m.valor_tx;
    d.total_couvert = m.total_couvert;
    d.valor_total_venda = RoundHalfEven(m.valor_venda + m.total_couvert + m.valor_tx - d.desconto, 2);
    const ValoresPagos v = CalculaValorPago(d.valor_total_venda, d.pagamentos);
    d.total_pago = v.total_pago;
    m.total_pago_antecipado = v.total_pago_antecipado;
    d.valor_restante = v.valor_restante;
    d.valor_troco = v.valor_troco;
    // Here just the advances are deducted, whereas valor_restante also counts the lines typed on
    // the screen. With a total of 107, an advance of 40 and 2 persons, valor_pessoa is 33.50 and
    // valor_pessoa_total 53.50; a further line of 27 leaves 40, so restante_pessoa is 20.
    const double restante = d.valor_total_venda - m.total_pago_antecipado;
    // With no persons given the whole amount stands for one share, which also avoids dividing by
    // zero.
    m.valor_pessoa = m.nro_pessoas > 0 ? RoundHalfEven(restante / m.nro_pessoas, 2) : restante;
    m.valor_pessoa_total = m.nro_pessoas > 0 ? RoundHalfEven(d.valor_total_venda / m.nro_pessoas, 2) : d.valor_total_venda;
    m.restante_pessoa = m.nro_pessoas > 0 ? RoundHalfEven(d.valor_restante / m.nro_pessoas, 2) : d.valor_restante;
}

// mesa_ is a reference to the screen's own record, not a copy: changes made on the screen are seen
// here, and the screen must outlive this object.
TEncerraVendaMesa::TEncerraVendaMesa(TelaEncerramentoMesa& tela)
    : TEncerraVenda(tela), mesa_tela_(tela), mesa_(tela.Mesa()) {}

// Step 0: "Imprimir cupom" as it is now, the computed fields refreshed, the cover charged kept.
void TEncerraVendaMesa::Inicio() {
    TEncerraVenda::Inicio();
    tela_.CalculaValorPago();
    // Taken only after the recalculation and held apart by sex, since DadosMesa keeps just their
    // sum: 3 men at 5.00 give 15.00. AtualizaVendaEncerramento stores these values.
    valor_couvert_m_ = mesa_.nro_couvert_m * mesa_.couvert_m;
    valor_couvert_f_ = mesa_.nro_couvert_f * mesa_.couvert_f;
}

// Step 2: the total and the amount paid as shown.
void TEncerraVendaMesa::CalculaTotais() { Marca(2); }

// Steps 4 to 6: a line exists only with a form and a positive amount; its card data were checked
// when it was added.
void TEncerraVendaMesa::ValidaFormas() { Marca(4); }
void TEncerraVendaMesa::ValidaCartoes() { Marca(5); }
void TEncerraVendaMesa::ValidaFormasRepetidas() { Marca(6); }

// Step 9: the change comes off the first cash line (never an advance payment).
const char* TEncerraVendaMesa::TextoTroco(bool insuficiente) const {
    return insuficiente ? "Não é possivel devolver troco pois o valor recebido em dinheiro é insuficiente!"
                        : "Não é possivel devolver troco em nenhuma forma de pagamento informada!";
}

// Step 10: every credit-sale line counts; the form and account are the last such line's.
void TEncerraVendaMesa::ValidaVendaFiado() {
    Marca(10);
    const auto& p = dados_.pagamentos;
    // Adds onto valor_fiado_ without clearing it, so it relies on the amount starting at zero.
    // Credit lines of 30 and 20 in the first two places give 50, with slot_fiado_ at 2, as slots
    // count from 1.
    for (size_t i = 0; i < p.size(); ++i) {
        if (!p[i].Usado()) continue;
        const auto& f = Forma(p[i].id_formapgto);
        if (!f.b_fiado) continue;
        bFiado = true;
        slot_fiado_ = int(i) + 1;
        id_forma_fiado_ = f.id;
        id_conta_fiado_ = f.id_conta;
        valor_fiado_ += p[i].valor;
    }
    // Without a credit line the customer check, the interest and the instalments are all skipped.
    if (!bFiado) return;
    Marca(11);
    // The customer is checked before any amount is changed, and the instalments come last, once
    // the interest has raised valor_fiado_.
    ValidaClienteFiado();
    AplicaJurosFiado();
    ParcelasFiado();
}

// A code outside 2 to 5 gives nullptr instead of a text.
const char* TEncerraVendaMesa::TextoSituacaoCliente(int spc) const {
    return spc == 2   ? "Não foi possível fazer a venda, cadastro do cliente está em observação!"
           : spc == 3 ? "Não foi possível fazer a venda, cadastro do cliente está inativo!"
           : spc == 4 ? "Não foi possível fazer a venda, cadastro do cliente está no SPC!"
           : spc == 5 ? "Não foi possível fazer a venda, cadastro do cliente está Bloqueado!"
                      : nullptr;
}

// Step 11.5: the interest always applies, on the credit amount and the credit form's first line,
// leaving the surcharge and the total alone.
void TEncerraVendaMesa::AplicaJurosFiado() {
    // The copies must be taken first, because the lines below change both valor_fiado_ and the
    // payment list inside dados_.
    antes_juros_ = dados_;
    valor_fiado_antes_juros_ = valor_fiado_;
    // juros is a percentage: 50 at a rate of 2 becomes 51.
    valor_fiado_ += Forma(id_forma_fiado_).juros * valor_fiado_ / 100;
    for (auto& s : dados_.pagamentos)
        if (s.Usado() && s.id_formapgto == id_forma_fiado_) {
            s.valor = valor_fiado_;
            break;
        }
    // A line's amount has changed, so the paid sum, the remainder and the change have to be
    // computed again.
    tela_.CalculaValorPago();
}

// Step 12: every line of a TEF form that is not an advance payment (charged when it was taken).
bool TEncerraVendaMesa::CobraNoTef(size_t i) {
    const PagamentoFechamento& s = dados_.pagamentos[i];
    return s.Usado() && !s.antecipado && Forma(s.id_formapgto).b_tef;
}

// slot counts from 1, unlike the index of CobraNoTef: slot 3 reads pagamentos[2]. The card code
// comes from the form's sfi_codigo and in turn decides the operation requested.
bool TEncerraVendaMesa::CobraCartao(PagamentoCartao& tef, int slot, RespostaCartao& resposta) {
    const PagamentoFechamento& s = dados_.pagamentos[size_t(slot) - 1];
    const std::string codigo = CodigoPagamentoCartao(Forma(s.id_formapgto).sfi_codigo);
    return tef.AdicionarPagamento(codigo, s.valor, OperacaoPagamentoCartao(codigo), resposta);
}

// Step 13 with the fiscal menu hidden: the lines in order until a form asks for a document.
TDocumentoFiscal TEncerraVendaMesa::DocumentoPelasFormas() {
    // After the loop f is the first form that asks for a document or, failing that, the form of
    // the last line in use; it stays null when no line is in use.
    const FormaPagamentoFechamento* f = nullptr;
    for (const auto& s : dados_.pagamentos) {
        if (!s.Usado()) continue;
        f = &Forma(s.id_formapgto);
        if (f->emite_fiscal && f->tipo_fiscal != 0) break;
    }
    // A last form that issues nothing ends here, and one with tipo_fiscal 0 falls through to
    // dfNenhum at the end. So a cash line without a document followed by a card line of type 2
    // yields dfECF.
    if (!f || !f->emite_fiscal) return TDocumentoFiscal::dfNenhum;
    if (f->tipo_fiscal == 1) return TDocumentoFiscal::dfSAT;
    if (f->tipo_fiscal == 2) return TDocumentoFiscal::dfECF;
    // Type 3 also needs its setting switched on. When it is off the answer is dfNenhum, and later
    // lines are not consulted.
    if (f->tipo_fiscal == 3 && LerLogicoXML("CKATIVARNFCE", ArquivoConfiguracao(), false)) return TDocumentoFiscal::dfNFCe;
    return TDocumentoFiscal::dfNenhum;
}

// 15.3 with the customer's name and the cover charged to women and to men.
void TEncerraVendaMesa::AtualizaVendaEncerramento() {
    // An empty document number or name is stored as null, not as an empty string, which is what
    // the coalesce and nullif of CarregaVendaMesa fall back from. The cover amounts are the ones
    // kept by Inicio, not computed anew.
    ExecutaSQLParametros(" update venda set cpf_cliente=:cpf, cli_001=:id_cliente, nome_cliente = :nome_cliente,  "
                         " valor_couvert_f =:valor_couvert_f, valor_couvert_m=:valor_couvert_m  where ven_001=:id_venda "
                         "and emp_001=:id_empresa",
                         {cpf_.empty() ? Variant(Null) : Variant(cpf_), IdOuNulo(dados_.cli_001),
                          dados_.nome_cliente.empty() ? Variant(Null) : Variant(dados_.nome_cliente), valor_couvert_f_,
                          valor_couvert_m_, id_venda_, id_empresa_});
}

// 15.6: an advance payment took its cash movement when it was paid: that one movement is linked
// to its line (each advance its own); any other line gets its movement, the authorisation as the
// observation.
void TEncerraVendaMesa::MovimentoCaixaLinha(int item, const PagamentoFechamento& p, double valor) {
    // An advance returns from this block whether or not it has a movement to link, because
    // inserting one would book the same money twice.
    if (p.antecipado) {
        // The update looks in the advance's own shift, p.id_caixa, not the one closing the sale.
        // Its null tests mean a movement already tied to a closing is never moved to another.
        if (p.id_caixaitem > 0)
            ExecutaSQLParametros(" update caixaitem set id_encerravenda = :id_encerravenda, item_encerravenda = :item "
                                 " where id_caixa = :id_caixa and id_empresa = :id_empresa and item = :id_caixaitem"
                                 " and id_venda = :id_venda and id_encerravenda is null and item_encerravenda is null",
                                 {id_encerravenda_, item, p.id_caixa, id_empresa_, p.id_caixaitem, id_venda_});
        return;
    }
    // Books the amount passed in, not p.valor, in the shift that closes the sale.
    InsereItemCaixa(dados_.id_caixa, p.id_formapgto, "E", valor, p.autorizacao, id_venda_, id_encerravenda_, item, false,
                    "V", 0, 0, 0);
}

std::string TEncerraVendaMesa::ObservacaoHaver() const {
    if (dados_.tipo_venda == "M") return "MESA: " + IntToStr(mesa_.nro_mesa);
    if (dados_.tipo_venda == "C") return "COMANDA: " + IntToStr(mesa_.nro_comanda);
    // A counter sale has no table or tab number to show, so the sale's id identifies it.
    return "BALCAO: " + IntToStr(id_venda_);
}

// 17: the receipt number after the document, only when the document wrote none (a CF-e's or an
// ECF's number stays: the fiscal printer's cancellation compares it); the sale closed with its
// release flag.
void TEncerraVendaMesa::FechaVenda() {
    // Starting at 0 makes a sale whose number could not be read count as one without a number.
    int numero = 0;
    BuscaValorInteiro(numero, "select coalesce(numero_cupom, 0) from venda where ven_001=:venda and emp_001=:emp",
                      {id_venda_, id_empresa_}, "", false);
    // A number already stored is copied to dados_ so that the receipt printed from it shows the
    // document's number.
    if (numero <= 0)
        AtualizaNumeroCupom(id_venda_);
    else
        dados_.numero_cupom = numero;
    // Sets the status, the final amounts and the release flag in one statement, so the sale is not
    // seen closed without its flag. ven_015 is 1 when the table must wait for its release,
    // otherwise 0.
    ExecutaSQLParametros(" update venda set sit_001=1, ven_009 =:valor_venda, ven_015=:liberacao,  "
                         "ven_008=:valor_acrescimos, ven_007=:valor_descontos  where emp_001=:emp and ven_001=:id_venda",
                         {valor_venda_, mesa_.b_aguarda_liberacao ? 1 : 0, valor_acrescimos_, valor_descontos_,
                          id_empresa_, id_venda_});
}

// The change to the waiter, after the receipt.
void TEncerraVendaMesa::AposCupom() {
    // Each early return leaves the sale closed as it is and merely records no change given to the
    // waiter: no change due, a refusal, or no waiter chosen.
    if (!mesa_.cede_troco_garcom || valor_troco_ <= 0) return;
    if (MessageBox(Format("Deseja ceder o troco de RS %.2f ao garçom?", {valor_troco_}), "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return;
    int garcom = 0;
    if (!tela_.EscolheGarcom(garcom) || garcom <= 0) return;
    // The change is computed with 3 decimals, so it is rounded before it is stored; half-even
    // rounding turns 4.125 into 4.12.
    ExecutaSQLParametros(" insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor)  values (:id_caixa, "
                         ":id_empresa, :id_usuario, :id_venda, :valor) ",
                         {dados_.id_caixa, id_empresa_, garcom, id_venda_, RoundHalfEven(valor_troco_, 2)});
}

// Step 18: only "Confirma" again.
void TEncerraVendaMesa::AposEncerramento() {
    Marca(18);
    tela_.HabilitaConfirma(true);
}

}  // namespace vantre
