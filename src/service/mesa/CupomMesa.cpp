/*
 * Turns the state of a table closing into what the sale receipt routines take: an options record,
 * one sale row and a list of payment rows. Both print routines build the two datasets afresh in
 * local variables, so no receipt data is kept between calls. The queue ticket goes through the
 * same filling but passes on just the sale row. Amounts are copied as they stand, so CalculaMesa
 * must have run on the same pair of records first.
 */
#include "service/mesa/CupomMesa.h"

#include "base/Clock.h"

namespace vantre {

OpcoesCupom OpcoesCupomMesa(const DadosFechamento& d, const DadosMesa& m) {
    OpcoesCupom o;
    o.impressora_modo_pos = m.impressora_modo_pos;
    o.impressora_caixa = m.sCamImpCaixa;
    o.mensagem_txservico = m.sMensagemTxServico;
    o.utiliza_painel_senha = d.utiliza_painel_senha;
    // The service-charge factor of the lines: 1 when the service applies and is not waived.
    o.bTaxaAdicional = m.b_taxa_adicional && !m.nao_cobrar_taxa;
    o.mesa = true;
    o.agrupa_itens = m.agrupa_itens_cupom;
    o.mensagem_couvert = m.sMensagemCouvert;
    o.modelo_relatorio = "RepFechaMesa";
    return o;
}

// Both datasets are assigned new ones here, so whatever the caller had in them is replaced.
void PreencheCupomMesa(const DadosFechamento& d, const DadosMesa& m, TMemDataSet& cdsVenda, TMemDataSet& cdsParcelas) {
    cdsVenda = CdsVendaCupom();
    cdsVenda.Append();
    // The service charge travels in valor_tx while acrescimo goes as 0, although d.acrescimo holds
    // the same amount after CalculaMesa; the receipt row thus carries the charge once. A sale
    // without a customer gets a null cli_001 instead of 0.
    const std::initializer_list<std::pair<const char*, Variant>> valores = {
        {"id_venda", d.id_venda},
        {"nro_venda", d.nro_venda},
        {"tipo_venda", d.tipo_venda},
        {"cli_001", d.cli_001 > 0 ? Variant(d.cli_001) : Variant(Null)},
        {"nome_cliente", d.nome_cliente},
        {"cpf_cliente", d.cpf_cliente},
        {"id_caixa", d.id_caixa},
        {"total_itens", m.valor_venda},
        {"valor_desconto_itens", 0.0},
        {"nro_itens", d.lida.nro_itens},
        {"desconto", d.desconto},
        {"acrescimo", 0.0},
        {"valor_total_venda", d.valor_total_venda},
        {"total_pago", d.total_pago},
        {"valor_restante", d.valor_restante},
        {"valor_troco", d.valor_troco},
        {"total_couvert", m.total_couvert},
        {"nro_couvert_m", m.nro_couvert_m},
        {"nro_couvert_f", m.nro_couvert_f},
        {"couvert_m", m.couvert_m},
        {"couvert_f", m.couvert_f},
        {"nro_pessoas", m.nro_pessoas},
        {"valor_pessoa", m.valor_pessoa},
        {"valor_pessoa_total", m.valor_pessoa_total},
        {"valor_tx", m.valor_tx},
        {"numero_cupom", d.numero_cupom},
        {"data_atual", Clock::Now()},
        {"data_abertura", m.data_abertura},
        {"obs_mesa", m.obs_mesa},
        {"nro_nome_mesa", m.nro_nome_mesa},
        {"descricao_mesa", m.descricao_mesa},
        {"nro_mesa", m.nro_mesa},
        {"id_mesa", m.id_mesa},
        {"b_taxa_entrega", false},
    };
    for (const auto& [campo, valor] : valores) cdsVenda.SetValue(campo, valor);
    cdsParcelas = CdsParcelasCupom();
    // The rows keep the order of d.pagamentos, so after CarregaVendaMesa the advance payments come
    // first, marked by antecipado.
    for (const PagamentoFechamento& p : d.pagamentos) {
        cdsParcelas.Append();
        cdsParcelas.SetValue("id_formapgto", p.id_formapgto);
        cdsParcelas.SetValue("desc_formapag", p.desc_formapag);
        cdsParcelas.SetValue("valor", p.valor);
        cdsParcelas.SetValue("nro_autorizacao", p.autorizacao);
        cdsParcelas.SetValue("dinheiro", p.dinheiro);
        cdsParcelas.SetValue("antecipado", p.antecipado);
        cdsParcelas.SetValue("fiado", p.fiado);
        cdsParcelas.SetValue("codbandeira", p.codbandeira);
        cdsParcelas.SetValue("descbandeira", p.descbandeira);
    }
}

void ImprimeCupomMesa(const DadosFechamento& d, const DadosMesa& m, int numero_vias) {
    TMemDataSet venda, parcelas;
    PreencheCupomMesa(d, m, venda, parcelas);
    ImprimeCupomVenda(venda, parcelas, OpcoesCupomMesa(d, m), false, numero_vias);
}

void ImprimePainelSenhaMesa(const DadosFechamento& d, const DadosMesa& m) {
    TMemDataSet venda, parcelas;
    PreencheCupomMesa(d, m, venda, parcelas);
    ImprimePainelSenhaVenda(venda, OpcoesCupomMesa(d, m));
}

}  // namespace vantre
