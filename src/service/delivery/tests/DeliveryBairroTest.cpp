// The neighbourhoods register on the real database: a company's first code is 1 and the next 2,
// the code taken inside the insert (another workstation's row written meanwhile leaves the
// screen the next one), the checks before the save (no name, no fee, a negative fee) with nothing
// written, the change's audit, a delete, and a neighbourhood in use by a customer inactivated
// instead; another company's rows of the same codes are never touched. The list shows the
// company's neighbourhoods and opens the record; the customer register's way in (by class name,
// "Editar" pressed) works. The record and the list are saved as artefacts.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DeliveryTeste.h"
#include "service/delivery/uConsBairro.h"
#include "service/delivery/uDetalheBairro.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

class DeliveryBairro : public DeliveryTeste {
protected:
    void SetUp() override {
        DeliveryTeste::SetUp();
        Sql("insert into bairro (bai_001, emp_001, bai_002, bai_003) values (1, 2, 'DA OUTRA', 3), (2, 2, 'DA OUTRA 2', 4)");
    }
    std::string Bairro(int id, const std::string& colunas, int emp = 1) {
        return Texto("select concat_ws('|', " + colunas + ") from bairro where emp_001 = " + std::to_string(emp) +
                     " and bai_001 = " + std::to_string(id));
    }
    static void Preenche(TfrmDetalheBairro& t, const char* nome, const char* taxa) {
        t.edBairro->setText(QString::fromUtf8(nome));
        t.edTaxa->setText(QString::fromUtf8(taxa));
    }
};

TEST_F(DeliveryBairro, NewNeighbourhoodsTheirCodesAndTheChecks) {
    TfrmDetalheBairro t(nullptr, 0);
    EXPECT_EQ(t.windowTitle().toStdString(), "Cadastro de Bairros");
    EXPECT_EQ(t.Estado(), TRegistroCadastro::TEstado::Inserindo);
    EXPECT_EQ(t.edCodigo->text().toStdString(), "1");
    EXPECT_TRUE(t.edCodigo->isReadOnly());

    struct Caso {
        const char* nome;
        const char* taxa;
        const char* mensagem;
    } const recusas[] = {
        {"", "5,00", "Descrição não informada!"},
        {"   ", "5,00", "Descrição não informada!"},
        {"CENTRO", "", "Taxa não informada!"},
        {"CENTRO", "-5,00", "A taxa de entrega não pode ser negativa!"},
    };
    for (const Caso& c : recusas) {
        Preenche(t, c.nome, c.taxa);
        EXPECT_FALSE(t.btSalvarClick()) << c.mensagem;
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        EXPECT_EQ(Inteiro("select count(*) from bairro where emp_001 = 1"), 0);
    }
    // The fee box refuses the minus key.
    t.edTaxa->clear();
    t.edTaxa->setFocus();
    QTest::keyClicks(t.edTaxa, "-7");
    EXPECT_EQ(t.edTaxa->text().toStdString(), "7");

    // Another workstation writes code 1 meanwhile: this save takes 2, once, inside its insert.
    Sql("insert into bairro (bai_001, emp_001, bai_002, bai_003, sit_001) values (1, 1, 'OUTRA ESTACAO', 1, 4)");
    Preenche(t, "CENTRO", "6,50");
    ASSERT_TRUE(t.btSalvarClick());
    EXPECT_EQ(t.edCodigo->text().toStdString(), "2");
    EXPECT_EQ(Bairro(2, "bai_002, bai_003, sit_001, usu_001_1, dat_001_1 is not null"), "CENTRO|6.50|4|1|t");
    EXPECT_EQ(t.Estado(), TRegistroCadastro::TEstado::Navegando);

    ASSERT_TRUE(t.btNovoClick());
    Preenche(t, "VILA NOVA", "0");
    ASSERT_TRUE(t.btSalvarClick());
    EXPECT_EQ(Bairro(3, "bai_002, bai_003"), "VILA NOVA|0.00");
    // The other company's rows of the same codes are untouched.
    EXPECT_EQ(Texto("select string_agg(bai_001 || ' ' || bai_002, ',' order by bai_001) from bairro where emp_001 = 2"),
              "1 DA OUTRA,2 DA OUTRA 2");
}

TEST_F(DeliveryBairro, ChangeDeleteAndTheInactivationOfOneInUse) {
    Sql("insert into bairro (bai_001, emp_001, bai_002, bai_003, sit_001, usu_001_1) values (1, 1, 'CENTRO', 5, 4, 1),"
        " (2, 1, 'JARDIM', 8, 4, 1)");
    Sql("update clientes set bai_001 = 1 where cli_001 = 10");
    ProjetoAtual().iUsuario = 2;
    {
        TfrmDetalheBairro t(nullptr, 1);
        EXPECT_EQ(t.edBairro->text().toStdString(), "CENTRO");
        ASSERT_TRUE(t.btEditarClick());
        t.edTaxa->setText("5,50");
        ASSERT_TRUE(t.btSalvarClick());
        EXPECT_EQ(Bairro(1, "bai_003, usu_001_1, usu_001_2, dat_001_2 is not null"), "5.50|1|2|t");
        // In use by a customer: the delete is refused and the inactivation offered.
        dialogs.Answer(DialogResult::Yes);
        dialogs.Answer(DialogResult::Yes);
        t.btExcluirClick();
        EXPECT_EQ(dialogs.LastMessage(), "Erro ao excluir o registro. A exclusão não é possível caso o item já tenha "
                                         "sido usado no sistema. Gostaria de inativar o item?");
        EXPECT_EQ(Bairro(1, "sit_001"), "3");
    }
    TfrmDetalheBairro t(nullptr, 2);
    dialogs.Answer(DialogResult::Yes);
    t.btExcluirClick();
    EXPECT_EQ(dialogs.LastMessage(), "Confirma a exclusão do registro? Esta ação não pode ser desfeita");
    EXPECT_EQ(Inteiro("select count(*) from bairro where emp_001 = 1 and bai_001 = 2"), 0);
    EXPECT_EQ(Inteiro("select count(*) from bairro where emp_001 = 2 and bai_001 = 2"), 1);
}

TEST_F(DeliveryBairro, TheListAndTheCustomerRegistersWayIn) {
    Sql("insert into bairro (bai_001, emp_001, bai_002, bai_003, sit_001) values (1, 1, 'CENTRO', 5, 4),"
        " (2, 1, 'ANTIGO', 9, 3)");
    ASSERT_TRUE(TelaRegistrada("TfrmConsBairro"));
    std::unique_ptr<QDialog> tela = CriaTela("TfrmConsBairro", nullptr);
    auto& lista = dynamic_cast<TfrmConsBairro&>(*tela);
    EXPECT_EQ(lista.windowTitle().toStdString(), "Bairro");
    lista.MontaConsulta();
    std::vector<std::string> linhas;
    const TDataGridModel& g = lista.cxGrid1->Model();
    for (int i = 0; i < g.rowCount(); ++i)
        linhas.push_back(g.DisplayText(i, 1) + "|" + g.DisplayText(i, 3));
    std::sort(linhas.begin(), linhas.end());
    EXPECT_EQ(linhas, (std::vector<std::string>{"ANTIGO|" + Texto("select fn_situacoes(3)"),
                                                "CENTRO|" + Texto("select fn_situacoes(4)")}));

    // "Novo": a new record, shown modally; the list read again with it.
    dialogs.OnModal("TfrmDetalheBairro", [this](ModalScreen& s) {
        auto& t = TelaDe<TfrmDetalheBairro>(s);
        EXPECT_EQ(t.edCodigo->text().toStdString(), "3");
        Preenche(t, "NOVO", "4");
        return t.btSalvarClick() ? 1 : 2;
    });
    lista.btNovoClick();
    EXPECT_EQ(lista.cxGrid1->Model().rowCount(), 3);

    // "Abrir": the chosen row.
    lista.cxGrid1->SetCurrentRow(0);
    const int escolhido = lista.cxGrid1->CurrentValue("bai_001").AsInteger();
    int aberto = -1;
    dialogs.OnModal("TfrmDetalheBairro", [&](ModalScreen& s) {
        aberto = TelaDe<TfrmDetalheBairro>(s).Campo("bai_001").AsInteger();
        return 2;
    });
    lista.btAbrirRegistroClick();
    EXPECT_EQ(aberto, escolhido);

    // The customer register opens the record by class name and presses its "Editar".
    ASSERT_TRUE(TelaRegistrada("TfrmDetalheBairro"));
    std::unique_ptr<QDialog> registro = CriaTela("TfrmDetalheBairro", nullptr, {1});
    ASSERT_TRUE(QMetaObject::invokeMethod(registro.get(), "btEditarClick", Qt::DirectConnection));
    auto& r = dynamic_cast<TfrmDetalheBairro&>(*registro);
    EXPECT_EQ(r.Estado(), TRegistroCadastro::TEstado::Editando);
    r.show();
    SalvaTela(r, "delivery_bairro.png");
    r.btCancelarClick();
    lista.resize(760, 480);
    lista.show();
    SalvaTela(lista, "delivery_bairros.png");
}

}  // namespace
}  // namespace vantre::test
