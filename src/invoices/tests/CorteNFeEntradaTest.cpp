// The writes of the incoming invoices cut off midway, as a crash or a power cut would end them at a
// workstation, and run at two workstations at once: the database holds what it held before, or
// what one whole write left, never half of one.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "EstacoesTeste.h"
#include "NotaEntradaTeste.h"
#include "invoices/ImportacaoNFeEntrada.h"
#include "invoices/LancamentoNotaEntrada.h"

namespace vantre::test {
namespace {

class CorteNFeEntrada : public NotaEntradaTeste {
protected:
    void TearDown() override {
        TImportacaoNFeEntrada::PontoTeste = nullptr;
        NotaEntradaTeste::TearDown();
    }
    // Every row a registration, an import, a posting or a reversal writes.
    std::map<std::string, std::string> Estado() {
        std::map<std::string, std::string> e;
        auto linhas = [&](const char* nome, const std::string& sql) { e[nome] = Texto("select coalesce((" + sql + "), '')"); };
        linhas("nota_entrada", "select string_agg(numero || ':' || id_situacao, ' ' order by numero) from nota_entrada");
        linhas("nota_entrada_item", "select string_agg(item || ':' || coalesce(id_material, id_composicao), ' ' order by"
                                    " id_nota_entrada, item) from nota_entrada_item");
        linhas("nota_entrada_duplicata", "select count(*)::text from nota_entrada_duplicata");
        linhas("materiais_fornecedor", "select string_agg(codigo_fornecedor || '/' || unidade, ' ' order by"
                                       " codigo_fornecedor, unidade) from materiais_fornecedor");
        linhas("materiais", "select string_agg(mat_001 || ':' || mat_012 || ':' || mat_008, ' ' order by mat_001)"
                            " from materiais");
        linhas("fornecedor", "select string_agg(id_fornecedor || ':' || cnpj, ' ' order by id_fornecedor) from fornecedor");
        linhas("unidades", "select string_agg(uni_003, ' ' order by uni_001) from unidades");
        linhas("estoque", "select string_agg(id_material || ':' || quantidade, ' ' order by id_material) from"
                          " setor_estoque_material");
        linhas("movimentoestoque", "select count(*)::text from movimentoestoque");
        return e;
    }
    std::string arquivo_;
    void SetUp() override {
        NotaEntradaTeste::SetUp();
        TNFe nfe = NotaFornecedor(4810, {{"G-1", "7891000300300", "OLEO 900ML", "CX", 2, 30},
                                         {"G-2", "", "ARROZ 5KG", "FD", 3, 20}});
        nfe.Cobr.Dup.Clear();
        arquivo_ = Arquivo("nota.xml", XmlNotaAssinada(nfe));
    }
    // The note loaded, its records registered (when asked) and imported, saying yes to each question.
    bool Importa(bool registra) {
        TImportacaoNFeEntrada n(kUsuario);
        if (!n.CarregarArquivo(arquivo_)) return false;
        if (registra) {
            dialogs.Answer(DialogResult::Yes);
            n.btImportarCadastrosClick();
        }
        dialogs.Answer(DialogResult::Yes);
        return n.btnImportarNFeClick();
    }
    static void Instala(std::function<void(int)> passo) { TImportacaoNFeEntrada::PontoTeste = std::move(passo); }
};

TEST_F(CorteNFeEntrada, UmCorteEmQualquerPassoDeixaOBancoComoEstava) {
    const struct {
        const char* caso;
        int ponto;
        bool registra;  // the cut falls in the registration; else the records are registered first
    } casos[] = {
        {"o cadastro, depois do fornecedor", 11, true},
        {"o cadastro, depois dos produtos", 12, true},
        {"a importação, depois do cabeçalho", 1, false},
        {"a importação, depois das linhas", 2, false},
        {"a importação, depois dos vínculos e dos registros", 3, false},
        {"a importação, no fim", 4, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Limpa();
        Sql("insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN')");
        if (!c.registra) {
            TImportacaoNFeEntrada n(kUsuario);
            ASSERT_TRUE(n.CarregarArquivo(arquivo_));
            dialogs.Answer(DialogResult::Yes);
            n.btImportarCadastrosClick();
        }
        const auto antes = Estado();
        ASSERT_TRUE(CortaNoPasso(c.ponto, Instala, [&] { Importa(c.registra); }));
        EXPECT_EQ(Estado(), antes);
        // The workstation that comes next finds nothing in its way.
        ASSERT_TRUE(Importa(c.registra)) << dialogs.LastMessage();
        EXPECT_EQ(Estado()["nota_entrada"], "4810:0");
        EXPECT_EQ(Estado()["nota_entrada_item"].size(), std::string("1:1 2:2").size());
    }
}

TEST_F(CorteNFeEntrada, DuasEstacoesImportandoUmaNotaEscrevemUmaNota) {
    {
        TImportacaoNFeEntrada n(kUsuario);
        ASSERT_TRUE(n.CarregarArquivo(arquivo_));
        dialogs.Answer(DialogResult::Yes);
        n.btImportarCadastrosClick();
    }
    const auto saidas = Barreira::Executa(conexao, pasta.Path(), 2, [this](int) {
        return Importa(false) ? std::string("importou") : dialogs.LastMessage();
    });
    std::multiset<std::string> resultado(saidas.begin(), saidas.end());
    EXPECT_EQ(resultado, (std::multiset<std::string>{"importou", "Esta nota já foi cadastrada!"}));
    EXPECT_EQ(Inteiro("select count(*) from nota_entrada"), 1);
    EXPECT_EQ(Inteiro("select count(*) from nota_entrada_item"), 2);
}

}  // namespace
}  // namespace vantre::test
