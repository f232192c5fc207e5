#pragma once
// The delivery orders of the tests' snack bar: customers with neighbourhoods and the company's
// standard fee, the courier PEDRO (user 5), orders made directly in the database, and the receipt
// printer of role "DELIVERY" writing its text into a file of the program folder.

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/Workstation.h"
#include "service/delivery/uControleDeliveryFechamento.h"
#include "service/mesa/tests/MesaTeste.h"
#include "shell/printing/ImpressoraPOS.h"

namespace vantre::test {

class PedidoDeliveryTeste : public MesaTeste {
protected:
    static constexpr int kEntregador = 5, kDebitoPos = 9;
    static constexpr int kCentro = 1, kJardim = 2;  // neighbourhoods

    void SetUp() override {
        MesaTeste::SetUp();
        Sql("delete from bairro;"
            "insert into bairro (bai_001, emp_001, bai_002, bai_003) values (1, 1, 'CENTRO', 5.00), (2, 1, 'JARDIM', 8.00);"
            "update empresas set taxadeliverypadrao = 3.00 where emp_001 = 1;"
            "update clientes set cep_004 = 'RUA DAS PALMEIRAS', cli_008 = '45', cli_009 = 'APTO 12', bai_001 = 2,"
            " cep_003 = 'JARDIM', cidade_desc = 'SAO PAULO', cli_007 = 'PERTO DA PADARIA', cli_013 = '(11) 2222-1111',"
            " celular1 = '(11) 98888-7777' where cli_001 = 2;"
            "insert into clientes (cli_001, emp_001, cli_002, cli_012, limite_credito, saldo_atual, em_haver,"
            " b_limite_fiado) values (7, 1, 'CARLA SEM BAIRRO', '(11) 3000-0000', 0, 0, 0, false);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_tef, b_pos, b_fiado, b_devolucao,"
            " tipo_integracao, cnpjcred, sit_001) values (9, 1, 'DEBITO POS', 4, 'F', true, false, false, 1,"
            " '12345678000195', 4)");
        CriaUsuario(kEntregador, "PEDRO", "pedro", "", "b_funcao_entregador = true");
        // The receipt printer of role "DELIVERY": its text, tags as written.
        const std::string arq = ArquivoConfigImpressoraPOS("DELIVERY");
        CriaConfigImpressoraPOS(arq);
        GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
        GravaTextoXML("PORTA", pasta.File("delivery.prn"), arq);
        GravaNumeroXML("COLUNAS", 48, arq);
        GravaNumeroXML("PAGINADECODIGO", int(pc850), arq);
        GravaLogicoXML("TRADUZIRTAGS", false, arq);
        GravaNumeroXML("CXMODOIMPDELIVERY", 1, ArquivoConfiguracao());
        Chave("CKOCULTAR_MENU_FISCAL", true);
    }
    void TearDown() override {
        Sql("delete from bairro");
        MesaTeste::TearDown();
    }

    // A delivery order of customer `cliente` in status `situacao` with its fee and lines (product,
    // quantity, unit price), opened at 19:05 of the test's day on the open shift. The sale id.
    int Pedido(int cliente, int situacao, double taxa, const std::vector<std::tuple<int, double, double>>& linhas) {
        const int id = Conta("M", 1, situacao, linhas);
        ExecutaSQLParametros("update venda set ven_024 = 'D', ven_025 = null, cli_001 = :cli, ven_008 = :taxa,"
                             " b_taxa_entrega = true, dat_001_1 = '2026-12-15 19:05:00', ven_009 = (select"
                             " coalesce(sum(ite_005), 0) from vendaitem where ven_001 = :id2 and emp_001 = 1) + :taxa2"
                             " where ven_001 = :id and emp_001 = 1",
                             VariantArray{cliente, taxa, id, taxa, id});
        return id;
    }
    // A stored payment of the order, as the save of its closing writes it.
    void Anuncia(int venda, int forma, double valor, const std::string& autorizacao = {}) {
        ExecutaSQLParametros("insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_formapgto, autorizacao)"
                             " values (:v, 1, :valor, :f, nullif(:a, ''))",
                             VariantArray{venda, valor, forma, autorizacao});
    }
    std::string Antecipados(int venda) {
        return Texto("select coalesce(string_agg(id_formapgto || ':' || valor || ':' || id_situacao || ':' ||"
                     " (id_caixaitem is null), ' ' order by id_venda_pag_antecipado), '') from venda_pag_antecipado"
                     " where id_venda = " + std::to_string(venda));
    }
    std::string LinhasPagamento(int venda) {
        return Texto("select coalesce(string_agg(i.ite_001 || ':' || i.id_formapgto || ':' || i.ite_003 || ':' ||"
                     " i.troco_dinheiro, ' ' order by i.ite_001), '') from encerravendaitem i join encerravenda e on"
                     " e.enc_001 = i.enc_001 and e.emp_001 = i.emp_001 where e.ven_001 = " + std::to_string(venda));
    }
    std::string Caixa(int venda) {
        return Texto("select coalesce(string_agg(id_formapgto || ':' || valor || ':' || coalesce(observacao, ''), ' '"
                     " order by item), '') from caixaitem where id_venda = " + std::to_string(venda));
    }
    // What the receipt printer of role "DELIVERY" wrote, its text in the code page read back.
    std::string TextoDelivery() {
        if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
        std::ifstream f(pasta.File("delivery.prn"), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        std::string t = FromCodePage(s.str(), "CP850");
        const std::string inicio = "\x1b" "2\x1bt\x02";
        if (t.rfind(inicio, 0) == 0) t.erase(0, inicio.size());
        return t;
    }
};

}  // namespace vantre::test
