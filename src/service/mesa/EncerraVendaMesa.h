#pragma once
// The closing of a table, a tab or a touch-counter sale: the closing procedure of the sales
// (TEncerraVenda) on a list of payment lines, with the cover charge, the service charge, the split
// by persons and the advance payments already taken shown as fixed lines. Its screen is
// TfrmControleMesaFechamento; a headless caller gives its own TelaEncerramentoMesa.

#include <string>

#include "base/DateTime.h"
#include "sales/EncerraVenda.h"

namespace vantre {

class TQuery;

// What the table closing's screen knows besides DadosFechamento: the sale's table or tab, the
// cover and service charge with their options, the persons. In DadosFechamento, total_itens is
// the sale's stored total (valor_venda), acrescimo the service charge and pagamentos the list.
struct DadosMesa {
    int id_mesa = 0, nro_mesa = 0, nro_comanda = 0;
    std::string descricao_mesa;  // the table's name, "COMANDA <n>", or "BALCÃO"
    std::string nro_nome_mesa;   // the table's name and the sale's observation
    std::string obs_mesa;
    TDateTime data_abertura;
    bool tx_servico = true;      // the sale's own flag: the service charge is charged
    double valor_venda = 0;      // ven_009
    double valor_tx = 0;
    double couvert_m = 0, couvert_f = 0;  // cover prices (0 when the cover does not apply)
    int nro_couvert_m = 0, nro_couvert_f = 0, nro_pessoas = 0;
    double total_couvert = 0;
    double desconto_percent = 0;
    double total_pago_antecipado = 0;
    double valor_pessoa = 0, valor_pessoa_total = 0;
    // What remains to pay on the screen (after every payment line) split by the persons: the
    // screen's "Restante por pessoa:".
    double restante_pessoa = 0;

    // Options of the kind, read when the screen is created.
    bool b_taxa_adicional = false;  // the service charge applies
    double vl_Ad = 0;               // its rate (0.10 for 10 %)
    bool nao_cobrar_taxa = false;   // "Não cobrar taxa do garçom"
    bool b_couvert = false;
    bool couvert_editavel = false;
    std::string sMensagemTxServico, sMensagemCouvert;
    bool b_aguarda_liberacao = false;  // the table waits for its release after the closing (ven_015 = 1)
    bool cede_troco_garcom = false;
    bool agrupa_itens_cupom = false;
    bool impressora_modo_pos = false;  // CXMODOIMPCAIXA = 1
    std::string sCamImpCaixa;
};

// Reads the options of the sale's kind ("M" table, "C" tab, other counter) into both.
void LeOpcoesMesa(const std::string& tipo_venda, DadosFechamento& d, DadosMesa& m);

// Reads the sale (what the screen shows, with the open shift `id_caixa`) into both, its valid
// advance payments as the first payment lines (each "(ANTECIPADO)"), and what it read
// (d.lida, whose stored total is the valor_venda charged); keeps the payment lines that are no
// advance payments. False when the sale is missing.
bool CarregaVendaMesa(int id_venda, int id_caixa, DadosFechamento& d, DadosMesa& m);

// The sale's header from the current row of a query of venda (ven_029, ven_024, cli_001,
// nome_cliente, cpf, numero_cupom), with the shift and what the closing read (`lida`).
void LeCabecalhoVenda(const TQuery& q, int id_venda, int id_caixa, const LeituraVenda& lida, DadosFechamento& d);

// The current row of a query of valid advance payments (venda_pag_antecipado joined to its form)
// as a payment line: its id, form, amount, authorisation, brand, sfi_codigo (1: cash), and the
// form's b_fiado, b_tef and b_pos. The caller adds the description and what else it reads.
PagamentoFechamento LeParcelaAntecipada(const TQuery& a);

// The computed fields and CalculaValorPago: the service charge, the cover, the total, what the
// list pays, the remainder or the change (3 decimals) and the amount per person.
void CalculaMesa(DadosFechamento& d, DadosMesa& m);

// The screen as the table closing sees it.
class TelaEncerramentoMesa : public TelaEncerramento {
public:
    virtual DadosMesa& Mesa() = 0;
};

class TEncerraVendaMesa : public TEncerraVenda {
public:
    explicit TEncerraVendaMesa(TelaEncerramentoMesa& tela);

protected:
    void Inicio() override;
    void CalculaTotais() override;
    void ValidaFormas() override;
    void ValidaCartoes() override;
    void ValidaFormasRepetidas() override;
    // The stored total of the lines (ven_009), as the screen shows it.
    double TotalConferido(const LeituraVenda& l) const override { return l.ven_009; }
    bool TrocoNaPrimeiraLinhaDinheiro() const override { return true; }
    const char* TextoTroco(bool insuficiente) const override;
    void ValidaVendaFiado() override;
    void AplicaJurosFiado() override;
    const char* TextoSituacaoCliente(int id_situacao_spc) const override;
    bool CobraNoTef(size_t i) override;
    bool CobraCartao(PagamentoCartao& tef, int slot, RespostaCartao& resposta) override;
    TDocumentoFiscal DocumentoPelasFormas() override;
    bool MarcaImprimirCupomFiscal() const override { return false; }
    void NumeroCupomGravacao() override {}
    void AtualizaVendaEncerramento() override;
    void MovimentoCaixaLinha(int item, const PagamentoFechamento& p, double valor) override;
    void ParcelaRecibo(const PagamentoFechamento&) override {}
    std::string ObservacaoHaver() const override;
    void FechaVenda() override;
    void AposCupom() override;
    void AposEncerramento() override;

private:
    TelaEncerramentoMesa& mesa_tela_;
    DadosMesa& mesa_;
    double valor_couvert_m_ = 0, valor_couvert_f_ = 0;  // the cover charged, kept at step 0
};

}  // namespace vantre
