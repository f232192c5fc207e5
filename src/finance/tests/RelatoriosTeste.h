#pragma once
// The reports' month: company 1 in May 2026 (the clock on 31 May at 18:00), with sales of every
// kind and their closings and cash movements in two shifts (one table's money in both), a
// cancelled line and a cancelled sale, a sale at 23:59:59 on 31 May and one at 00:00 on 1 June,
// advance payments, a waiter's tip, a courier, a seller's commission, withdrawals and supplies,
// received, open and cancelled receivables, paid (one launched in April), open and cancelled
// payables, prepaid-credit and credit-sale movements, authorised
// and cancelled NF-e, CF-e, NFC-e and MF-e documents, posted purchase invoices (and one still being
// typed), products with costs, categories, units, a supplier and stock. Each report's totals are worked out by hand in the tests from these rows.
//
//   sale  kind        time                 customer  lines (active)                     total   money
//   1     B counter   10/05 12:00          MARIA     X-BURGUER 2x20, REFRIGERANTE 1x6   46.00   shift 1 cash 46
//   2     M table 1   15/05 20:00          -         X-BURGUER 1x20, REFRI 2x6 (waiter  40.20   shift 1 cash 20.20 +
//                                                    BETO), SUCO 1x8 cancelled; service         shift 2 card 20.00
//                                                    3.20 + cover 5.00
//   3     D delivery  20/05 19:00          MARIA     SUCO 2x8; fee 5.00, courier CARLA  21.00   shift 2 cash; NFC-e 101
//   4     P checkout  31/05 23:59:59       JOAO      REFRI 3x6, seller DANI             18.00   shift 2 card; SAT 201
//   5     B counter   01/06 00:00          -         X-BURGUER 1x20, seller DANI        20.00   shift 2 cash; MF-e 301
//   6     B counter   12/05 10:00 cancelled -        REFRI 1x6                           6.00   shift 1 cash; MF-e 302
//                                                                                                cancelled
//   7     C tab 7     25/05 21:00          -         X-BURGUER 1x20, AGUA 1x0 (BETO)    20.00   shift 2 cash
//   Sale 1 is also DANI's.

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>

#include "CadastrosTeste.h"
#include "base/Clock.h"
#include "base/DateTime.h"
#include "report/screens/uVisualizaRelatorio.h"
#include "support/CupsTestServer.h"

namespace vantre::test {

class RelatoriosTeste : public CadastrosTeste {
protected:
    void SetUp() override {
        {
            TConexao c;
            ConectaTeste(c);
            c.Executa(LimpezaRelatorios());
        }
        CadastrosTeste::SetUp();
        Clock::SetFixed(EncodeDateTime(2026, 5, 31, 18, 0, 0));
        CriaUsuario(52, "BETO", "beto", "b52");
        CriaUsuario(53, "CARLA", "carla", "c53");
        CriaUsuario(54, "DANI", "dani", "d54");
        Sql(Mes());
    }
    void TearDown() override {
        Sql(LimpezaRelatorios());
        Clock::Reset();
        CadastrosTeste::TearDown();
    }

    static std::string LimpezaRelatorios() {
        return "delete from nota_saida; delete from nota_entrada_item; delete from nota_entrada; delete from mesa;"
               " update empresas set comissao_vendedor = 0;";
    }

    // The month's rows (company 1).
    static std::string Mes() {
        return R"SQL(
update empresas set comissao_vendedor = 5 where emp_001 = 1;
insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'BEBIDAS'), (2, 1, 'LANCHES');
insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');
insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, id_usuario_cadastro) values
    (1, 1, 'DISTRIBUIDORA SUL', 'SUL BEBIDAS LTDA', 1);
insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, mat_006, mat_018, cat_001, uni_001,
    id_fornecedor) values
    (1, 1, 'X-BURGUER', '100', 20, 8, 2, 100, 2, 1, null),
    (2, 1, 'REFRIGERANTE', '200', 6, 3, 0, 100, 1, 1, 1),
    (3, 1, 'SUCO', '300', 8, 2, 0, 300, 1, null, null),
    (4, 1, 'AGUA', '400', 0, 1, 0, 0, 1, 1, null);
insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL'), (2, 1, 'BAR');
insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values
    (1, 1, 1, 10), (2, 1, 1, 24), (2, 2, 1, 6);
insert into clientes (cli_001, emp_001, cli_002, cli_012, cli_013, limite_credito, saldo_atual, em_haver,
    data_nascimento, email, observacao) values
    (1, 1, 'MARIA SILVA', '1133334444', '11999990000', 200, -21, 30, '1990-05-14', 'maria@exemplo.com.br', 'PREFERE MESA'),
    (2, 1, 'JOAO COMPANY', '1144445555', null, 0, 0, 0, null, null, null),
    (3, 1, 'PEDRO SOUZA', '1155556666', null, 0, 0, 0, '1985-05-02', null, null);
insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado) values
    (1, 1, 'DINHEIRO', 1, false), (2, 1, 'CARTAO', 3, false), (3, 1, 'FIADO', 5, true);
insert into mesa (mes_001, emp_001, mes_002, mes_003) values (1, 1, 'MESA 01', 1);
insert into caixa (id_caixa, id_empresa, id_usuario, data_abertura, hora_abertura, id_situacao) values
    (1, 1, 1, '2026-05-10 08:00', '08:00', 1), (2, 1, 1, '2026-05-20 08:00', '08:00', 4);

insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_004, cli_001, ven_025, ven_026, ven_008, ven_009,
    valor_couvert_m, id_vendedor, id_entregador, usu_001_1, tipofiscal, ven_038, ven_037, ven_034, numero_cupom) values
    (1, 1, 1, 'B', 1, '2026-05-10 12:00', 1, null, null, 0, 46, null, 54, null, 1, null, null, null, null, null),
    (2, 1, 2, 'M', 1, '2026-05-15 20:00', null, 1, null, 8.20, 40.20, 5, null, null, 1, null, null, null, null, null),
    (3, 1, 3, 'D', 1, '2026-05-20 19:00', 1, null, null, 5, 21, null, null, 53, 1, 'NFCE', '3526' || repeat('1', 40),
        '2026-05-20 19:05', null, 101),
    (4, 1, 4, 'P', 1, '2026-05-31 23:59:59', 2, null, null, 0, 18, null, 54, null, 1, 'SAT', '3526' || repeat('2', 40),
        '2026-05-31 23:59:59', null, 201),
    (5, 1, 5, 'B', 1, '2026-06-01 00:00', null, null, null, 0, 20, null, 54, null, 1, 'MFE', '3526' || repeat('3', 40),
        '2026-06-01 00:00', null, 301),
    (6, 1, 6, 'B', 2, '2026-05-12 10:00', null, null, null, 0, 6, null, null, null, 1, 'MFE', '3526' || repeat('4', 40),
        '2026-05-12 10:05', '3526' || repeat('5', 40), 302),
    (7, 1, 7, 'C', 1, '2026-05-25 21:00', null, null, 7, 0, 20, null, null, null, 1, null, null, null, null, null);
insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, gar_001) values
    (1, 1, 1, 1, 2, 20, 40, 4, null), (1, 1, 2, 2, 1, 6, 6, 4, null),
    (1, 2, 1, 1, 1, 20, 20, 4, 52), (1, 2, 2, 2, 2, 6, 12, 4, 52), (1, 2, 3, 3, 1, 8, 8, 2, 52),
    (1, 3, 1, 3, 2, 8, 16, 4, null),
    (1, 4, 1, 2, 3, 6, 18, 4, null),
    (1, 5, 1, 1, 1, 20, 20, 4, null),
    (1, 6, 1, 2, 1, 6, 6, 4, null),
    (1, 7, 1, 1, 1, 20, 20, 4, 52), (1, 7, 2, 4, 1, 0, 0, 4, 52);
insert into encerravenda (enc_001, emp_001, ven_001, enc_002, enc_003, sit_001) values
    (1, 1, 1, '2026-05-10 12:00', 46, 1), (2, 1, 2, '2026-05-15 20:00', 40.20, 1), (3, 1, 3, '2026-05-20 19:00', 21, 1),
    (4, 1, 4, '2026-05-31 23:59:59', 18, 1), (5, 1, 5, '2026-06-01 00:00', 20, 1), (7, 1, 7, '2026-05-25 21:00', 20, 1);
insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values
    (1, 1, 1, 46, 1), (1, 2, 1, 20.20, 1), (1, 2, 2, 20, 2), (1, 3, 1, 21, 1), (1, 4, 1, 18, 2), (1, 5, 1, 20, 1),
    (1, 7, 1, 20, 1);
insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, observacao, id_formapgto, id_venda,
    classificacao) values
    (1, 1, 1, 'E', 50, '2026-05-10 08:05', 'SUPRIMENTO INICIAL', 1, null, 'S'),
    (1, 1, 2, 'E', 46, '2026-05-10 12:00', null, 1, 1, 'V'),
    (1, 1, 3, 'E', 6, '2026-05-12 10:00', null, 1, 6, 'V'),
    (1, 1, 4, 'E', 20.20, '2026-05-15 20:00', null, 1, 2, 'V'),
    (1, 1, 5, 'S', 30, '2026-05-10 18:00', 'SANGRIA TROCO', 1, null, 'R'),
    (2, 1, 1, 'E', 20, '2026-05-20 08:30', null, 2, 2, 'V'),
    (2, 1, 2, 'E', 21, '2026-05-20 19:00', null, 1, 3, 'V'),
    (2, 1, 3, 'S', 15, '2026-05-20 10:00', 'PAGTO GAS', 1, null, 'D'),
    (2, 1, 4, 'E', 20, '2026-05-25 21:00', null, 1, 7, 'V'),
    (2, 1, 5, 'E', 18, '2026-05-31 23:59:59', null, 2, 4, 'V'),
    (2, 1, 6, 'E', 20, '2026-06-01 00:00', null, 1, 5, 'V'),
    (2, 1, 7, 'E', 7, '2026-06-01 00:00', 'OUTRO CREDITO', 1, null, 'C');
insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, data_hora, id_usuario, id_situacao,
    observacao) values
    (2, 1, 1, 10, '2026-05-15 19:30', 1, 4, 'ADIANTAMENTO'), (2, 1, 1, 5, '2026-05-15 19:40', 1, 2, 'ERRADO');
insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor) values (1, 1, 52, 2, 4);
insert into movimentocontacliente (id_empresa, id_cliente, id_usuario, valor, tipo_movimento, observacao, data,
    lancamento_manual, tipo, haver_atual) values
    (1, 1, 1, 50, 'E', 'CREDITO ANTECIPADO', '2026-05-05 09:00', true, 'H', 50),
    (1, 1, 1, 20, 'S', 'DEVOLUCAO PARCIAL', '2026-05-18 09:00', true, 'H', 30),
    (1, 1, 1, 21, 'S', 'VENDA FIADO', '2026-06-01 00:00', false, 'C', 0);
insert into creceber (id_empresa, data, data_vencimento, id_cliente, nota, parcela_nota, valor, valor_pago, id_situacao)
    values (1, '2026-05-20 10:00', '2026-05-31', 1, 'A1', 1, 100, 100, 7),
    (1, '2026-05-20 10:00', '2026-06-01', 2, 'B1', 1, 50, 0, 4),
    (1, '2026-05-02 10:00', '2026-05-10', 2, 'C1', 1, 30, 0, 2);
insert into conta (id_conta, id_empresa, descricao) values (1, 1, 'FORNECEDORES');
insert into cpagar (id_empresa, id_fornecedor, id_conta, data, nota, documento, valor, valor_pago, data_vencimento,
    data_pagamento, id_situacao) values
    (1, 1, 1, '2026-05-04 10:00', 501, '1/2', 80, 80, '2026-05-15', '2026-05-15 11:00', 7),
    (1, 1, 1, '2026-05-04 10:00', 501, '2/2', 80, 0, '2026-06-01', null, 4),
    (1, 1, 1, '2026-05-06 10:00', 502, '1/1', 25, 0, '2026-05-20', null, 2),
    (1, 1, 1, '2026-04-28 10:00', 499, '1/1', 40, 40, '2026-05-05', '2026-05-05 09:00', 7);
insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, id_situacao, numero, serie, data_emissao, data_entrada,
    cfop, valor_total) values
    (1, 1, 1, 1, 4321, 1, '2026-05-08', '2026-05-09 10:00', '1102', 350.50),
    (1, 1, 1, 1, 4400, 1, '2026-05-30', '2026-06-01 00:00', '1102', 99.50),
    (1, 1, 1, 0, 4500, 1, '2026-05-20', '2026-05-21 10:00', '1102', 10);
insert into nota_saida (id_empresa, id_cliente, numero, serie, cfop, valor_total, id_situacao, data_emissao, data_saida)
    values (1, 2, 10, 1, '5102', 150, 11, '2026-05-22 10:00', '2026-05-22 10:00'),
    (1, 2, 11, 1, '6102', 80, 11, '2026-05-31 23:59:59', '2026-05-31 23:59:59'),
    (1, 1, 12, 1, '5102', 60, 2, '2026-05-23 09:00', null),
    (1, 2, 13, 1, '5102', 70, 11, '2026-06-01 00:00', '2026-06-01 00:00');
)SQL";
    }

    // The next report the preview shows is saved as a PDF file; its text, with Texto().
    struct Previa {
        std::string pdf, fila;
        bool mostrada = false;
        std::string Texto() const { return mostrada ? PdfText(pdf) : std::string(); }
    };
    std::shared_ptr<Previa> CapturaPreview(const std::string& nome) {
        auto p = std::make_shared<Previa>();
        p->pdf = pasta.File(nome + ".pdf");
        dialogs.OnModal("TfrmVisualizaRelatorio", [p](ModalScreen& s) {
            auto& v = TelaDe<TfrmVisualizaRelatorio>(s);
            v.SalvaPDF(p->pdf);
            p->fila = v.OpcoesImpressao.Queue;
            p->mostrada = true;
            return 0;
        });
        return p;
    }
};

}  // namespace vantre::test
