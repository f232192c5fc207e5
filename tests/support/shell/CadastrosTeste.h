#pragma once
// The register tests' businesses: company 1 (logged in, user ANA with the customer right) and
// company 2 beside it in the same database, the states SP and RJ with two cities, the
// workstation's settings file, and every register table emptied before and after each test.

#include <QDialog>

#include <memory>
#include <string>

#include "TelasTeste.h"
#include "base/Exception.h"
#include "base/SettingsStore.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"

namespace vantre::test {

class CadastrosTeste : public TelasTeste {
protected:
    static constexpr int kEmp = 1, kOutra = 2;

    void SetUp() override {
        {
            // Rows of an earlier test would keep the shell's fixture from removing its companies.
            TConexao c;
            ConectaTeste(c);
            c.Executa(Limpeza());
        }
        TelasTeste::SetUp();
        CriaEmpresa(kEmp, "RESTAURANTE UM");
        CriaEmpresa(kOutra, "RESTAURANTE DOIS");
        CriaUsuario(1, "ANA", "ana", "a1", "b_acesso_clientes = true, b_acesso_caixa = true");
        Sql("insert into estados (est_001, est_002, est_003, pai_001) values (26, 'São Paulo', 'SP', 1),"
            " (19, 'Rio de Janeiro', 'RJ', 1);"
            "insert into paises (pai_001, pai_002) values (1, 'Brasil');"
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'São Paulo', '3550308', 26),"
            " (2, 'Niterói', '3303302', 19)");
        CriaArquivoConfiguracao(ArquivoConfiguracao(), "1");
        ProjetoAtual().iEmp = kEmp;
        ProjetoAtual().sEmp = "RESTAURANTE UM";
        ProjetoAtual().iUsuario = 1;
        ProjetoAtual().sUsuario = "ANA";
    }
    void TearDown() override {
        Sql(Limpeza());
        TelasTeste::TearDown();
    }

    // A screen of the registry as the lists open it; nullptr when its constructor refused.
    template <class T>
    std::unique_ptr<T> Abre(const std::string& classe, int id) {
        try {
            std::unique_ptr<QDialog> tela = CriaTela(classe, nullptr, {id});
            auto* t = dynamic_cast<T*>(tela.get());
            if (!t) return nullptr;
            tela.release();
            return std::unique_ptr<T>(t);
        } catch (const EAbort&) {
            return nullptr;
        }
    }

    static std::string Limpeza() {
        return "delete from cpagar; delete from tipo_movimento;"
               " delete from devolucaoitem; delete from venda_transacao_tef; delete from caixaitem;"
               " delete from venda_pag_antecipado; delete from trocogarcom; delete from encerravenda;"
               " delete from vendaitemopcional; delete from vendaitem; delete from venda; delete from caixa;"
               " delete from creceber; delete from movimentocontacliente; delete from movimentocontacorrente;"
               " delete from movimentoestoque; delete from movimento_estoque_composicao;"
               " delete from setor_estoque_material; delete from setor_estoque_composicao;"
               " delete from materiais_combo; delete from materiais_composicao; delete from materiais_opcional;"
               " delete from promocao; delete from materiais; delete from composicao; delete from setor_estoque;"
               " delete from unidades; delete from categoria; delete from opcional; delete from tara;"
               " delete from condicaopagamentoparcela; delete from condicaopagamento; delete from fornecedor;"
               " delete from formapgto; delete from conta; update empresas set id_contacorrente_caixa = null;"
               " delete from contacorrente; delete from clientes; delete from bairro; delete from ceps;"
               " delete from paises";
    }
};

}  // namespace vantre::test
