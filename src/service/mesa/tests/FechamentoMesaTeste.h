#pragma once
// The table closing's tests: the snack bar's tables (MesaTeste) with the closing's settings, an
// advance payment taken as the advance-payment screen takes it (its incoming cash movement flagged
// as an advance, then its row pointing at it), and the closing screen without widgets for the
// closings run in processes of their own.

#include <string>

#include "MesaTeste.h"
#include "sales/ParcelasPagamento.h"
#include "service/mesa/EncerraVendaMesa.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/uMovimentos.h"

namespace vantre::test {

// The table closing's screen state, loaded and computed as the screen does, without widgets.
class TelaMesaTeste : public TelaEncerramentoMesa {
public:
    DadosFechamento d;
    DadosMesa m;
    DadosFechamento& Dados() override { return d; }
    DadosMesa& Mesa() override { return m; }
    void CalculaValorPago() override { CalculaMesa(d, m); }
    void RecarregaVenda(const LeituraVenda&) override { CarregaVendaMesa(d.id_venda, d.id_caixa, d, m); }
    int garcom = 0;
    bool EscolheGarcom(int& id) override {
        id = garcom;
        return garcom > 0;
    }
    int vias_impressas = 0, fechada = 0;
    void ImprimeCupom(bool, int numero_vias) override { vias_impressas += numero_vias; }
    void Fecha() override { ++fechada; }

    // The sale as the screen opens it (false when it could not).
    bool Abre(int id_venda) {
        if (!CarregaVendaMesa(id_venda, ProjetoAtual().iIDCaixa, d, m)) return false;
        LeOpcoesMesa(d.tipo_venda, d, m);
        m.nao_cobrar_taxa = !m.tx_servico;
        CalculaMesa(d, m);
        return true;
    }
    // A line added as a payment button adds it.
    bool Paga(int forma, double valor, const std::string& nome = "Dinheiro", bool dinheiro = true, bool fiado = false) {
        PagamentoFechamento p;
        p.id_formapgto = forma;
        p.valor = valor;
        p.desc_formapag = nome;
        p.dinheiro = dinheiro;
        p.fiado = fiado;
        const bool ok = InsereParcela(d.pagamentos, p, 1);
        CalculaMesa(d, m);
        return ok;
    }
};

class FechamentoMesaTeste : public MesaTeste {
protected:
    void SetUp() override {
        MesaTeste::SetUp();
        // No fiscal menu: the forms of the snack bar ask for no document.
        Chave("CKOCULTAR_MENU_FISCAL", true);
    }
    // An advance payment of the sale in force: its cash movement (the shift's item) and its row.
    // The row's id.
    int Antecipado(int id_venda, int forma, double valor, const std::string& autorizacao = {},
                   const std::string& descbandeira = {}) {
        const int item = InsereItemCaixa(1, forma, "E", valor, "", id_venda, 0, 0, true, "V", 0, 0, 0);
        int id = 0;
        BuscaValorInteiro(id,
                          "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, autorizacao,"
                          " codbandeira, descbandeira, id_usuario, id_caixa, id_caixaitem, id_situacao) values"
                          " (:v, 1, :f, :valor, nullif(:a, ''), nullif(:cb, ''), nullif(:db, ''), 1, 1, :item, 4)"
                          " returning id_venda_pag_antecipado",
                          {id_venda, forma, valor, autorizacao, descbandeira.empty() ? "" : "01", descbandeira, item},
                          "", false);
        return id;
    }
    void Numero(const char* chave, int valor) { GravaNumeroXML(chave, valor, ArquivoConfiguracao()); }
};

}  // namespace vantre::test
