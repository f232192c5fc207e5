#pragma once
// The payables and bank ledger's business: company 1 with the supplier DISTRIBUIDORA (1), the
// payable account FORNECEDORES (1), the bank accounts BANCO X (20, 1,000.00) and BANCO Y (21,
// 500.00), the payment forms DINHEIRO (1), a card credited to BANCO X at 3 % after 30 days (2) and
// a card with the bank account but no card control (3); BETO holds b_acesso_cpagar_creceber and
// confirms every screen; the clocks are fixed (workstation and server). After every test the money
// rules must hold (InvariantesFinanceiros), refusals and failures included.

#include <QDir>
#include <QString>

#include <string>
#include <vector>

#include "CadastrosTeste.h"
#include "InvariantesFinanceiros.h"
#include "base/Clock.h"
#include "base/Format.h"
#include "finance/ContasPagar.h"
#include "finance/TelasFinance.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre::test {

class PagarTeste : public CadastrosTeste {
protected:
    static constexpr int kFornecedor = 1, kConta = 1, kBancoX = 20, kBancoY = 21;
    static constexpr int kDinheiro = 1, kCartao = 2, kCartaoSemControle = 3;

    void SetUp() override {
        CadastrosTeste::SetUp();
        Sql(LimpezaPagar());
        RegistraTelasFinance();
        CriaUsuario(2, "BETO", "beto", "b2", "b_acesso_cpagar_creceber = true");
        Sql("insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, id_usuario_cadastro)"
            " values (1, 1, 'DISTRIBUIDORA', 'DISTRIBUIDORA LTDA', 1), (2, 1, 'PADARIA', 'PADARIA LTDA', 1);"
            "insert into conta (id_conta, id_empresa, descricao, b_pagar) values (1, 1, 'FORNECEDORES', true),"
            " (2, 1, 'ALUGUEL', true), (3, 1, 'VENDAS', false);"
            "insert into contacorrente (id_contacorrente, id_empresa, banco, agencia, conta, titular, saldo) values"
            " (20, 1, 'BANCO X', '1234', '99-1', 'RESTAURANTE UM', 1000), (21, 1, 'BANCO Y', '4321', '77-2',"
            " 'RESTAURANTE UM', 500);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, utiliza_controle_cartao, id_contacorrente,"
            " taxa_cartao, prazo_cartao, bandeira_cartao) values (1, 1, 'DINHEIRO', 1, false, null, null, null, null),"
            " (2, 1, 'CARTAO VISA', 3, true, 20, 3, 30, 'V'), (3, 1, 'CARTAO SEM CONTROLE', 3, false, 20, 3, 30, 'M')");
        DefineHoje(EncodeDateTime(2027, 3, 15, 10, 0, 0));
        ProjetoAtual().iIDCaixa = 0;
        MarcaAberturaContasCorrentes();
    }
    void TearDown() override {
        PontoTestePagar = nullptr;
        // Every scenario, refused, failed or cut off, leaves the money rules standing.
        ConfereInvariantesFinanceiros();
        Sql("drop trigger if exists falha_teste on cpagar; drop trigger if exists falha_teste on caixaitem;"
            " drop trigger if exists falha_teste on movimentocontacorrente; drop trigger if exists falha_teste on"
            " tipo_movimento; drop function if exists falha_teste()");
        Sql(LimpezaPagar());
        DefineFonteDataHoraServidor(nullptr);
        Clock::Reset();
        CadastrosTeste::TearDown();
    }
    static std::string LimpezaPagar() { return "delete from cpagar; delete from tipo_movimento"; }

    // The workstation's and the server's clock.
    void DefineHoje(TDateTime agora) {
        Clock::SetFixed(agora);
        DefineFonteDataHoraServidor([agora] { return agora; });
    }
    // An open shift of the logged-in user, in the login record.
    void AbreCaixa(int id_caixa) {
        Sql("insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, terminal) values (" +
            std::to_string(id_caixa) + ", 1, 1, 0, 'CX1')");
        ProjetoAtual().iIDCaixa = id_caixa;
    }
    void FechaCaixa(int id_caixa) {
        Sql("update caixa set id_situacao = 1 where id_caixa = " + std::to_string(id_caixa));
        if (ProjetoAtual().iIDCaixa == id_caixa) ProjetoAtual().iIDCaixa = 0;
    }
    // An open payable of DISTRIBUIDORA on FORNECEDORES; its id.
    int NovaConta(double valor, const std::string& documento = "NF10/1", TDateTime vencimento = {}) {
        ContaPagarNova c;
        c.id_fornecedor = kFornecedor;
        c.id_conta = kConta;
        c.nota = 10;
        c.valor_nota = valor;
        c.data = EncodeDateTime(2027, 3, 1, 9, 0, 0);
        c.id_usuario = 2;
        ParcelaPagar p;
        p.data_vencimento = vencimento.IsZero() ? EncodeDate(2027, 3, 20) : vencimento;
        p.documento = documento;
        p.valor = valor;
        p.descricao = "COMPRA DE INSUMOS";
        p.nro_parcela = 1;
        return InsereContasPagar(c, {p}).front();
    }
    // BANCO X paying, in BETO's name.
    static MeioPagamentoPagar Banco() {
        MeioPagamentoPagar m;
        m.caixa = false;
        m.id_contacorrente = kBancoX;
        m.id_usuario = 2;
        return m;
    }
    // Payables (id, amount) paid in full on 15/03/2027, as the payment screen settles them.
    static std::vector<PagamentoContaPagar> Contas(const std::vector<std::pair<int, double>>& contas) {
        std::vector<PagamentoContaPagar> r;
        for (auto [id, valor] : contas) r.push_back({id, valor, kConta, "COMPRA", 0, 0, valor, EncodeDate(2027, 3, 15)});
        return r;
    }
    // Statements on `tabela` fail when `condicao` (over NEW) holds: a database failure in the middle
    // of a write.
    void Falha(const std::string& tabela, const std::string& condicao) {
        Sql("create or replace function falha_teste() returns trigger language plpgsql as $$ begin if " + condicao +
            " then raise exception 'falha injetada'; end if; return new; end $$;"
            "create trigger falha_teste before insert or update on " +
            tabela + " for each row execute function falha_teste()");
    }
    void SemFalha(const std::string& tabela) {
        Sql("drop trigger if exists falha_teste on " + tabela);
    }
    double Saldo(int conta) {
        return Valor("select saldo from contacorrente where id_contacorrente = " + std::to_string(conta));
    }
    // One line per row of `sql`'s first column.
    std::vector<std::string> Linhas(const std::string& sql) {
        std::vector<std::string> r;
        TQuery q;
        AbreSQL(q, sql);
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.Field(0).AsString());
        return r;
    }
    static QString PastaArtefatos() {
        const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/finance";
        QDir().mkpath(pasta);
        return pasta;
    }
};

}  // namespace vantre::test
