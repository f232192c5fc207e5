/*
 * Prepares one repeatable starting state for cash register tests and captures what they would
 * print. Set-up clears old rows, seeds company 1, logs in user 1 through the shared project
 * record, then builds a main window with a second database connection. Tickets go to an in-memory
 * hook instead of a printer, so a test can compare them with golden text and check bank movements
 * by query. Tear-down undoes the hook, window, rows and clock in that order.
 */
#pragma once
// The cash register tests' company: company 1 with its cash bank account 10 (balance 1,000.00),
// an operator, a supervisor and a clerk without rights, payment forms of every type, the main
// window's shift lookup on a connection of its own, and scripted supervisor confirmations.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "TelasTeste.h"
#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Workstation.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/menu/uMenu.h"
#include "shell/printing/ServicosCaixa.h"

namespace vantre::test {

class CaixaTeste : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        Limpa();
        // Only the program's clock is frozen; times the database server generates itself still
        // move on.
        Clock::SetFixed(EncodeDateTime(2026, 12, 15, 19, 30, 0));
        CriaEmpresa(1, "RESTAURANTE UM");
        CriaUsuario(1, "ANA", "ana", "a1", "b_acesso_abertura_caixa = true, b_acesso_mov_caixa = true, b_acesso_caixa = true");
        // BRUNO lacks b_acesso_caixa, the one right that separates him from ANA.
        CriaUsuario(2, "BRUNO", "bruno", "b2", "b_acesso_abertura_caixa = true, b_acesso_mov_caixa = true");
        CriaUsuario(3, "CAIO", "caio", "c3");
        Sql("insert into contacorrente (id_contacorrente, id_empresa, descricao, banco, agencia, conta, saldo) values"
            " (10, 1, 'CAIXA', 'CAIXA LOJA', '000000', '0', 1000), (11, 1, 'BANCO', 'BANCO X', '1234', '99-1', 0);"
            "update empresas set id_contacorrente_caixa = 10 where emp_001 = 1;"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado) values"
            " (1, 1, 'DINHEIRO', 1, false), (2, 1, 'CARTAO CREDITO', 3, false), (3, 1, 'FIADO', 5, true),"
            " (4, 1, 'CHEQUE', 2, false), (5, 1, 'CARTAO DEBITO', 4, false), (6, 1, 'VALE', 6, false)");
        ProjetoAtual().iEmp = 1;
        ProjetoAtual().sEmp = "RESTAURANTE UM";
        ProjetoAtual().iUsuario = 1;
        ProjetoAtual().sUsuario = "ANA";
        menu = std::make_unique<TfrmMenu>();
        ConectaTeste(menu->conexao);
        menu->qrAux1 = std::make_unique<TQuery>(menu->conexao);
        // Data functions that take no connection must run on the fixture's own, whatever building
        // and connecting the menu left as the shared one.
        DefineConexaoPadrao(&conexao);
        CriaArquivoConfiguracao(ArquivoConfiguracao(), VersaoArquivo(""));
        GravaTextoXML("CAMIMPCAIXA", "CAIXA01", ArquivoConfiguracao());
        GravaNumeroXML("CXMODOIMPCAIXA", 1, ArquivoConfiguracao());
        // The hook captures this fixture, so it must be removed before the fixture dies. Returning
        // true reports each ticket as printed.
        DefineImpressaoTicket([this](const std::string& papel, const std::string& texto) {
            papeis.push_back(papel);
            impressos.push_back(texto);
            return true;
        });
    }
    void TearDown() override {
        DefineImpressaoTicket(nullptr);
        menu.reset();
        DefineConexaoPadrao(&conexao);
        Limpa();
        Clock::Reset();
        TelasTeste::TearDown();
    }
    // Rows go before the rows they refer to, such as caixaitem before caixa. The last three
    // deletes touch company 1 only; the others empty the table for every company.
    void Limpa() {
        Sql("delete from devolucaoitem; delete from caixaitem; delete from venda_pag_antecipado; delete from encerravendaitem;"
            " delete from encerravenda; delete from vendaitem; delete from venda; delete from caixa;"
            " delete from movimentocontacorrente; delete from contacorrente; delete from formapgto;"
            " delete from clientes where emp_001 = 1; delete from materiais where emp_001 = 1;"
            " delete from categoria where emp_001 = 1");
    }

    // A screen built as the main window builds it; nullptr when its constructor refused.
    template <class T>
    std::unique_ptr<T> Cria(const std::string& modo) {
        try {
            // Only EAbort becomes nullptr; another exception escapes and fails the test.
            return std::make_unique<T>(nullptr, modo);
        } catch (const EAbort&) {
            return nullptr;
        }
    }

    // The bank movements in order: "<type> <value> <note>".
    std::string MovimentosBanco() {
        auto q = CriaQuery();
        // The format gives two decimals without padding, so 1000 reads 1000.00. A null in any part
        // makes the whole line null.
        AbreSQL(*q, "select tipo_movimento || ' ' || to_char(valor, 'FM9999990.00') || ' ' || observacao as m"
                    " from movimentocontacorrente order by id_movimentocc");
        std::string s;
        for (q->First(); !q->Eof(); q->Next()) s += q->FieldByName("m").AsString() + "\n";
        return s;
    }
    // The golden file of the cash register's tests, with the workstation's name in place of {TERMINAL}.
    static std::string Golden(const std::string& nome) {
        const auto path = std::filesystem::path(std::getenv("VANTRE_SOURCE_DIR")) / "src/sales/caixa/tests/data" / nome;
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        std::string t = s.str();
        // The marker is 10 characters long, and the search repeats until no occurrence is left.
        for (size_t p; (p = t.find("{TERMINAL}")) != std::string::npos;) t.replace(p, 10, NomeComputador());
        return t;
    }

    std::unique_ptr<TfrmMenu> menu;
    // Filled in step: the same index in both is one ticket's paper and its text.
    std::vector<std::string> papeis, impressos;
};

}  // namespace vantre::test
