#pragma once
// The receivables tests' business: the snack bar of the sale tests (company 1, cashier ANA on her
// open shift 1, supervisor GERENTE, the credit-sale form FIADO, customer MARIA DA SILVA (2) with a
// limit of 300.00, the cash box account 10) with the finance screens registered, the server's clock
// on the workstation's fixed one, the receivables account 1 and the bank account 20. Receivables,
// prepaid credit and balances are written as the program writes them (the customer's account
// follows), and every test ends with the money rules checked (InvariantesFinanceiros).

#include <filesystem>
#include <string>
#include <vector>

#include "InvariantesFinanceiros.h"
#include "base/Clock.h"
#include "finance/TelasFinance.h"
#include "sales/EncerraVenda.h"
#include "sales/tests/EncerraVendaTeste.h"
#include "shell/db/Funcao_DB.h"
#include "shell/venda/uMovimentos.h"
#include "support/Golden.h"

namespace vantre::test {

class ReceberTeste : public EncerraVendaTeste {
public:
    static constexpr int kMaria = 2, kContaReceber = 1, kBanco = 20, kCaixaLocal = 10;

protected:
    void SetUp() override {
        EncerraVendaTeste::SetUp();
        LimpaReceber();
        RegistraTelasFinance();
        DefineFonteDataHoraServidor([] { return Clock::Now(); });
        Sql("insert into conta (id_conta, id_empresa, descricao, b_pagar, b_receber) values"
            " (1, 1, 'VENDAS A PRAZO', false, true), (2, 1, 'ALUGUEL', true, false);"
            "update contacorrente set banco = 'CAIXA', agencia = '000000', conta = 'CAIXA LOCAL' where id_contacorrente = 10;"
            "insert into contacorrente (id_contacorrente, id_empresa, descricao, banco, agencia, conta, saldo)"
            " values (20, 1, 'BANCO', 'BANCO DO BRASIL', '1234', '56789-0', 0);"
            "update clientes set cli_003 = cli_002, cep_004 = 'RUA DAS PALMEIRAS', cli_008 = '45', cep_003 = 'JARDIM',"
            " cidade_desc = 'SÃO PAULO' where cli_001 = 2");
    }
    void TearDown() override {
        ConfereInvariantesFinanceiros();
        DefineDialogoFiado(nullptr);
        LimpaReceber();
        EncerraVendaTeste::TearDown();
    }
public:
    // What the case tables' steps use of the fixture.
    using BancoTeste::Inteiro;
    using BancoTeste::Sql;
    using BancoTeste::Texto;
    using BancoTeste::Valor;
    ScriptedDialogs& Dialogos() { return dialogs; }

    void LimpaReceber() {
        Sql("delete from creceber_parcela; delete from creceber; delete from condicaopagamentoparcela;"
            " delete from condicaopagamento; delete from conta;"
            " update empresas set b_utiliza_controle_cliente = false, tipo_calculo_juros = 1, taxa_juros = 0");
    }

    // A payment condition with its plan (the days of each instalment, in order) and due day.
    void Condicao(int id, const std::string& descricao, int dia, const std::vector<int>& dias) {
        ExecutaSQLParametros("insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao, numero_parcelas,"
                             " periodicidade_inicio) values (:id, 1, :d, :n, :dia)",
                             VariantArray{id, descricao, int(dias.size()), dia});
        for (size_t i = 0; i < dias.size(); ++i)
            ExecutaSQLParametros("insert into condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela,"
                                 " dias_prazo) values (:id, 1, :n, :dias)",
                                 VariantArray{id, int(i) + 1, dias[i]});
    }
    // Prepaid credit for a customer, as a movement of the account.
    void Haver(int cliente, double valor) {
        MovimentaContaCliente("H", 1, cliente, 1, valor, "E", "", Clock::Now(), Variant(Null), false, 0, false, 0);
    }
    // An open receivable of `valor` due on `vencimento` ("2026-12-10"), the customer debited as a
    // closing or an entry does; of sale `venda` when above 0, else typed by hand. Its id.
    int NovoReceber(int cliente, double valor, const std::string& vencimento, int venda = 0,
                    const std::string& documento = "DOC") {
        MovimentaContaCliente("C", 1, cliente, 1, valor, "S", "", Clock::Now(), venda > 0 ? Variant(venda) : Variant(Null),
                              false, 0, false, 0);
        int id = 0;
        BuscaValorInteiro(id,
                          "insert into creceber (id_empresa, data, id_cliente, id_conta, id_usuario, id_venda, nota,"
                          " descricao, valor_nota, valor, valor_pago, data_vencimento, id_situacao, documento,"
                          " conta_avulsa) values (1, :data, :cli, 1, 1, :venda, :nota, :desc, :valor, :valor2, 0, :venc,"
                          " 4, :doc, :avulsa) returning id_creceber",
                          {Clock::Now(), cliente, venda > 0 ? Variant(venda) : Variant(Null),
                           venda > 0 ? std::to_string(venda) : std::string("77"),
                           venda > 0 ? "Venda " + std::to_string(venda) : std::string("PROMISSORIA"), valor, valor,
                           StrToDateTime(vencimento.substr(8, 2) + "/" + vencimento.substr(5, 2) + "/" + vencimento.substr(0, 4)),
                           documento, venda > 0 ? 0 : 1},
                          "", false);
        return id;
    }
    // The company's interest: kind, rate, and whether it uses customer control.
    void Juros(int tipo, double taxa, bool controle = true) {
        ExecutaSQLParametros("update empresas set tipo_calculo_juros = :t, taxa_juros = :x, b_utiliza_controle_cliente = :c"
                             " where emp_001 = 1",
                             VariantArray{tipo, taxa, controle});
    }
    // A golden file of the finance tests (src/finance/tests/golden).
    static std::string GoldenReceber(const std::string& nome, const std::string& atual) {
        return ::vantre::test::Golden(std::filesystem::path(__FILE__).parent_path() / "golden", nome, atual);
    }
    // A customer's balances, "saldo/haver".
    std::string Saldos(int cliente) {
        return Texto("select coalesce(saldo_atual, 0) || '/' || coalesce(em_haver, 0) from clientes where cli_001 = " +
                     std::to_string(cliente));
    }
};

}  // namespace vantre::test
