// The outgoing invoice list: who may open it, its filters (as parameters), the refusals of each
// action by status, the customer check before a send, the delete of a typed invoice with its
// rows; and the screenshots of the list, the editor and the line editor.

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/Clock.h"
#include "base/Exception.h"
#include "invoices/EnvioNotaSaida.h"
#include "invoices/uControleNotaFiscalSaida.h"
#include "invoices/uDetalheNota.h"
#include "invoices/uDetalheNotaItem.h"
#include "ArtefatoTeste.h"
#include "TelasTeste.h"
#include "shell/db/uProjeto.h"

namespace vantre::test {
namespace {

class ControleNotaSaida : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        Clock::SetFixed(EncodeDateTime(2026, 12, 16, 10, 0, 0));
        CriaEmpresa(1, "EMPRESA NOTAS");
        CriaUsuario(5, "GERENTE", "gerente", "segredo1", "b_acesso_nfe = true");
        CriaUsuario(6, "CAIXA", "caixa", "segredo2");
        ProjetoAtual().iEmp = 1;
        ProjetoAtual().iUsuario = 6;
        Limpa();
        Sql("insert into clientes (cli_001, emp_001, cli_002, cli_004, cli_005, situacao_ie, cep_004, cli_008, cep_002,"
            " cep_003, cidade_desc, uf, email) values"
            " (1, 1, 'CLIENTE COMPLETO', '12345678909', '', 'N', 'Rua A', '10', '01310-100', 'Centro', 'São Paulo', 'SP',"
            " 'cliente@example.com'),"
            " (2, 1, 'CLIENTE INCOMPLETO', '00000000000', '', 'N', 'Rua B', '20', '01310-100', '', 'São Paulo', 'SP', '')");
        Nota(1, 101, 1, 0, "2026-12-02", "5102", 0);
        Nota(2, 102, 2, 11, "2026-12-05", "5102", 0);
        Nota(3, 103, 1, 2, "2026-11-20", "6102", 3);
        Sql("update nota_saida set data_cancelamento='2026-12-10' where id_nota_saida=3 and id_empresa=1;"
            "insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, cfop, quantidade,"
            " valor_unitario, valor_total, ncm, unidade, csosn, cst_pis, cst_cofins, id_situacao) values"
            " (1, 1, 1, 1, 0, '5102', 2, 10, 20, '21069090', 'UN', 102, 1, 1, 4);"
            "insert into nota_saida_duplicata (id_nota_saida, id_empresa, item, numero_duplicata, data_vencimento, valor,"
            " id_situacao, b_entrada, tipo_pagamento) values (1, 1, 1, '101-1', '2027-01-10', 20, 4, false, '15');"
            "insert into nota_saida_doc_referenciado (id_nota_saida, id_empresa, item, tipo_doc, numero_ecf,"
            " numero_cupom_ecf, id_situacao) values (1, 1, 1, 'ECF', 1, 123, 4);"
            "insert into nota_saida_pagamentos (id_nota_saida, id_empresa, item, valor) values (1, 1, 1, 20)");
    }
    void TearDown() override {
        Limpa();
        Clock::Reset();
        TelasTeste::TearDown();
    }
    void Limpa() {
        Sql("delete from nota_saida_duplicata; delete from nota_saida_item; delete from nota_saida_pagamentos;"
            "delete from nota_saida_doc_referenciado; delete from nota_saida; delete from clientes where emp_001=1;"
            " delete from materiais where emp_001=1");
    }
    void Nota(int id, int numero, int cliente, int situacao, const std::string& emissao, const std::string& cfop,
              int finalidade) {
        Sql("insert into nota_saida (id_nota_saida, id_empresa, id_cliente, id_usuario, numero, serie, modelo_especie,"
            " data_emissao, cfop, id_situacao, finalidade, valor_total, indpres, tipo_consumidor) values (" +
            std::to_string(id) + ", 1, " + std::to_string(cliente) + ", 5, " + std::to_string(numero) + ", 1, 6, '" +
            emissao + "', '" + cfop + "', " + std::to_string(situacao) + ", " + std::to_string(finalidade) +
            ", 20, 1, 'S')");
    }
    int Linhas(TfrmControleNotaFiscalSaida& t) { return t.qrNotaSaida->RecordCount(); }
};

TEST_F(ControleNotaSaida, OUsuarioZeroPrecisaDoDireitoDeNFe) {
    Supervisor("gerente", "segredo1");
    TfrmControleNotaFiscalSaida t(nullptr, 0);
    EXPECT_EQ(t.id_usuario_nota, 5);

    Supervisor("caixa", "segredo2");
    EXPECT_THROW(TfrmControleNotaFiscalSaida(nullptr, 0), EAbort);

    TfrmControleNotaFiscalSaida fechamento(nullptr, 6);
    EXPECT_EQ(fechamento.id_usuario_nota, 6);
}

TEST_F(ControleNotaSaida, FiltrosComoParametros) {
    TfrmControleNotaFiscalSaida t(nullptr, 6);
    // The current month by issue date: invoices 1 and 2.
    EXPECT_EQ(Linhas(t), 2);
    EXPECT_TRUE(t.Filtrar(3));  // an id ignores every other filter
    EXPECT_EQ(Linhas(t), 1);
    EXPECT_FALSE(t.Filtrar(99));

    t.cbTipoData->setCurrentIndex(2);  // "Cancelamento": invoice 3, cancelled this month
    t.Filtrar(0);
    ASSERT_EQ(Linhas(t), 1);
    EXPECT_EQ(t.qrNotaSaida->FieldByName("numero").AsInteger(), 103);

    FiltroNotasSaida f;
    f.tem_data_inicial = f.tem_data_final = false;
    TQuery q;
    f.situacao = 2;  // "Autorizada"
    EXPECT_TRUE(AbreNotasSaida(q, f, 1));
    EXPECT_EQ(q.RecordCount(), 1);
    f.situacao = 0;
    f.finalidade = 3;
    EXPECT_TRUE(AbreNotasSaida(q, f, 1));
    EXPECT_EQ(q.FieldByName("numero").AsInteger(), 103);
    f.finalidade = 99;
    f.cfop = "5102' or '1'='1";
    EXPECT_FALSE(AbreNotasSaida(q, f, 1));
    f.cfop = " 6102 ";
    EXPECT_TRUE(AbreNotasSaida(q, f, 1));
    EXPECT_EQ(q.RecordCount(), 1);
}

TEST_F(ControleNotaSaida, CadaAcaoRecusaAsSituacoesQueNaoAceita) {
    TfrmControleNotaFiscalSaida t(nullptr, 6);
    t.b_config_nfe_ok = true;
    t.Filtrar(1);  // status 0
    dialogs.Clear();
    t.btImprimirClick();
    t.btCancelarClick();
    t.ConsultaClick();
    t.EnviarEmailClick();
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{"Não é possível imprimir esta nota pois a mesma não foi enviada à SEFAZ!",
                                        "Não é possível cancelar esta nota pois a mesma ainda não foi enviada à SEFAZ!",
                                        "Esta nota não foi enviada à SEFAZ, não será possível consultar!",
                                        "Essa nota não foi autorizada, não será possível o envio!"}));
    t.Filtrar(3);  // cancelled
    dialogs.Clear();
    t.btCancelarClick();
    t.CartaCorrecaoClick();
    t.btEnviarNFEClick();
    t.btExcluirClick();
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{"Esta nota já foi cancelada!", "Esta nota já foi cancelada!",
                                        "Esta nota já foi enviada à SEFAZ, não será possível refazer o envio!",
                                        "Esta nota já foi enviada à SEFAZ, não será possível sua exclusão!"}));
    // A justification of 14 characters is refused before anything is sent.
    t.Filtrar(2);
    dialogs.Clear();
    dialogs.OnModal("TfrmMemo", [](ModalScreen&) { return 2; });
    t.btCancelarClick();
    EXPECT_EQ(dialogs.LastMessage(), "É necessário uma justificativa com  mais 15 caracteres!");
    // Without a good set-up the actions that need it say so.
    t.b_config_nfe_ok = false;
    dialogs.Clear();
    t.btEnviarNFEClick();
    EXPECT_EQ(dialogs.LastMessage(), "As configurações da NFE não estão corretas, confira a parametrização nas "
                                     "configurações do sistema antes de continuar!");
    t.Filtrar(99);
    t.b_config_nfe_ok = true;
    dialogs.Clear();
    t.btExcluirClick();
    t.EnviarEmailClick();
    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{"Nenhuma nota selecionada!", "Não existem notas para o envio!"}));
}

TEST_F(ControleNotaSaida, OClienteSemDadosParaOEnvio) {
    dialogs.Clear();
    EXPECT_THROW(VerificaClienteNota(2, 1), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "VERIFIQUE OS DADOS ABAIXO NO CADASTRO DO CLIENTE\rCPF/CNPJ\rBAIRRO\r");
    EXPECT_NO_THROW(VerificaClienteNota(1, 1));
    Sql("update nota_saida set id_cliente=77 where id_nota_saida=1");
    EXPECT_THROW(VerificaClienteNota(1, 1), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Cliente não encontrado!");
}

TEST_F(ControleNotaSaida, ExcluirRemoveANotaDigitadaDeTodasAsTabelas) {
    TfrmControleNotaFiscalSaida t(nullptr, 6);
    t.Filtrar(1);
    dialogs.Answer(DialogResult::Yes);
    t.btExcluirClick();
    EXPECT_EQ(dialogs.LastMessage(), "Nota excluída com sucesso!");
    for (const char* tabela : {"nota_saida", "nota_saida_item", "nota_saida_duplicata", "nota_saida_doc_referenciado",
                               "nota_saida_pagamentos"})
        EXPECT_EQ(Inteiro(std::string("select count(*) from ") + tabela + " where id_nota_saida=1"), 0) << tabela;
    // One sent meanwhile by another workstation is not deleted.
    EXPECT_FALSE(ExcluiNotaSaida(2, 1));
    EXPECT_EQ(Inteiro("select count(*) from nota_saida where id_nota_saida=2"), 1);
}

TEST_F(ControleNotaSaida, Telas) {
    Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008) values (1, 1, 'X-BURGUER', '789', 10)"
        " on conflict do nothing");
    TfrmControleNotaFiscalSaida lista(nullptr, 6);
    lista.cbTipoData->setCurrentIndex(0);
    lista.Filtrar(0);
    lista.show();
    QApplication::processEvents();
    EXPECT_TRUE(lista.grab().toImage().save(QString::fromStdString(Artefato("lista_notas_saida.png")), "PNG"));

    TfrmDetalheNotaSaida editor(nullptr, 6, 1);
    editor.show();
    QApplication::processEvents();
    EXPECT_TRUE(editor.grab().toImage().save(QString::fromStdString(Artefato("nota_saida.png")), "PNG"));

    TfrmDetalheNotaSaidaItem item(&editor, 1, 1);
    item.show();
    QApplication::processEvents();
    EXPECT_TRUE(item.grab().toImage().save(QString::fromStdString(Artefato("nota_saida_item.png")), "PNG"));
    editor.hide();
    lista.hide();
}

}  // namespace
}  // namespace vantre::test
