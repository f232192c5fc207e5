// The suppliers register: the CNPJ and CPF questions, the missing document, the postal code that
// fills only empty fields, the city code, and the supplier search with its "Cadastra Fornecedor".

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "CadastrosTeste.h"
#include "catalog/TelasCatalog.h"
#include "catalog/uBuscafornecedores.h"
#include "catalog/uDetalheFornecedor.h"
#include "shell/forms/RadioGroup.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// The tests type into the edits through Digita, queue the answers to the questions that typing
// raises, and compare the fields, the dialogs and the stored rows. The screens work for company 1,
// and rows of company 2 are seeded where a test needs to show that they are ignored.
class Fornecedor : public CadastrosTeste {
protected:
    void SetUp() override {
        CadastrosTeste::SetUp();
        RegistraTelasCatalog();
    }
    std::unique_ptr<TfrmDetalheFornecedor> Tela(int id) { return Abre<TfrmDetalheFornecedor>("TfrmDetalheFornecedor", id); }
    // Setting the text alone does not emit editingFinished, so the helper emits it. Without that
    // the field and its rules, such as the CNPJ questions, would not see the new text.
    static void Digita(QLineEdit* e, const std::string& texto) {
        e->setText(QString::fromStdString(texto));
        Q_EMIT e->editingFinished();
    }
};

TEST_F(Fornecedor, AnInvalidCnpjStaysAfterYesAndTheDuplicateQuestionFollows) {
    // Supplier 4 already holds the same invalid number, so typing it can raise both questions,
    // first the invalid number and then the duplicate.
    Sql("insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, cnpj, id_usuario_cadastro)"
        " values (4, 1, 'ATACADO X', 'ATACADO X LTDA', '11222333000199', 1)");
    auto tela = Tela(0);
    ASSERT_TRUE(tela);
    // Answers are queued before the typing that raises the question. No to the first question
    // empties both the field and the edit, so the duplicate is not asked about.
    dialogs.Answer(DialogResult::No);
    Digita(tela->edCNPJ, "11.222.333/0001-99");
    EXPECT_EQ(dialogs.LastMessage(), "O CNPJ informado é inválido! Deseja continuar com o registro mesmo assim?");
    EXPECT_TRUE(tela->Campo("cnpj").IsEmpty());
    EXPECT_TRUE(tela->edCNPJ->text().isEmpty());

    // Clearing the record lets the count below start from zero, so the two messages expected are
    // those of the second entry.
    dialogs.Clear();
    dialogs.Answer(DialogResult::Yes);  // keeps the invalid number
    dialogs.Answer(DialogResult::Yes);  // and the duplicate
    Digita(tela->edCNPJ, "11.222.333/0001-99");
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[1], "O CNPJ informado já está cadastrado para o fornecedor: \r\n4 - ATACADO X\r\n"
                                     "Deseja continuar com o registro mesmo assim?");
    EXPECT_EQ(tela->Campo("cnpj").AsString(), "11222333000199");  // its digits
    tela->edNomeFantasia->setText("OUTRO");
    tela->edRazaoSocial->setText("OUTRO LTDA");
    ASSERT_TRUE(tela->btSalvarClick()) << dialogs.LastMessage();
    // Two rows with the same number are the expected result: after both answers are Yes, the save
    // does not refuse the duplicate.
    EXPECT_EQ(Inteiro("select count(*) from fornecedor where cnpj = '11222333000199'"), 2);
}

TEST_F(Fornecedor, AnAlphanumericCnpjIsKeptAsItsCharacters) {
    // The number contains letters. Typed with its punctuation, it must match this stored row and
    // raise no question about validity.
    Sql("insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, cnpj, id_usuario_cadastro)"
        " values (3, 1, 'NOVA EMPRESA', 'NOVA', '12abc34501de35', 1)");
    auto tela = Tela(0);
    dialogs.Answer(DialogResult::No);
    Digita(tela->edCNPJ, "12.abc.345/01de-35");
    ASSERT_EQ(dialogs.Messages().size(), 1u);  // a valid number: only the duplicate question
    EXPECT_EQ(dialogs.LastMessage(), "O CNPJ informado já está cadastrado para o fornecedor: \r\n3 - NOVA EMPRESA\r\n"
                                     "Deseja continuar com o registro mesmo assim?");
    dialogs.Clear();
    // With the other supplier gone, the number must raise no dialog at all, and the field must
    // hold its 14 characters without dots, slash or hyphen.
    Sql("delete from fornecedor");
    Digita(tela->edCNPJ, "12.ABC.345/01DE-35");
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_EQ(tela->Campo("cnpj").AsString(), "12ABC34501DE35");
}

TEST_F(Fornecedor, TheDuplicateQuestionNamesTheSupplierItself) {
    // Code 2 exists in both companies, so a supplier is identified by company and code together.
    // Opening 2 must bring the row of company 1.
    Sql("insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, cnpj, id_usuario_cadastro)"
        " values (2, 1, 'DISTRIBUIDORA', 'DISTRIBUIDORA LTDA', '11444777000161', 1),"
        " (2, 2, 'OUTRA EMPRESA', 'OUTRA', '11222333000181', 1)");
    auto tela = Tela(2);
    ASSERT_TRUE(tela && tela->btEditarClick());
    dialogs.Answer(DialogResult::No);
    // The duplicate search does not leave out the row being edited, so entering the supplier's own
    // number names that same supplier.
    tela->DefineCampo("cnpj", "11444777000161");  // the operator enters its own number again
    EXPECT_EQ(dialogs.LastMessage(), "O CNPJ informado já está cadastrado para o fornecedor: \r\n2 - DISTRIBUIDORA\r\n"
                                     "Deseja continuar com o registro mesmo assim?");
    // No empties the field even though the number was already this supplier's own.
    EXPECT_TRUE(tela->Campo("cnpj").IsEmpty());
    dialogs.Clear();
    // This valid number belongs to a supplier of company 2. The duplicate search stays within the
    // company, so nothing is asked.
    Digita(tela->edCNPJ, "11.222.333/0001-81");  // another company's supplier: no question
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(Fornecedor, TheMissingCnpjOrCpf) {
    auto tela = Tela(0);
    ASSERT_TRUE(tela);
    // A new supplier starts as "J", with the CNPJ open and the CPF closed.
    EXPECT_EQ(tela->cxDBRadioGroup1->Valor(), "J");
    EXPECT_TRUE(tela->edCNPJ->isEnabled());
    EXPECT_FALSE(tela->edCPF->isEnabled());
    // The required names are checked before the document, so the missing CNPJ is reported only
    // once both names are filled.
    EXPECT_FALSE(tela->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "O campo obrigatório Fornecedor não foi preenchido!");
    tela->edNomeFantasia->setText("HORTIFRUTI");
    tela->edRazaoSocial->setText("HORTIFRUTI DO JOAO");
    EXPECT_FALSE(tela->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "O CNPJ não foi informado!");
    // The missing document is put as a question, unlike the required fields. No Yes was queued, so
    // the save does not go through.
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Question);

    // Buttons count from 0, so this is the second one. Choosing it stores F and swaps which of the
    // two document edits is enabled, and the next save asks for the CPF instead.
    tela->cxDBRadioGroup1->Botao(1)->click();  // "Física"
    EXPECT_EQ(tela->Campo("tipo_pessoa").AsString(), "F");
    EXPECT_FALSE(tela->edCNPJ->isEnabled());
    EXPECT_TRUE(tela->edCPF->isEnabled());
    EXPECT_FALSE(tela->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "O CPF não foi informado!");
    // A valid CPF raises no question and is stored as its 11 digits, 52998224725.
    Digita(tela->edCPF, "529.982.247-25");
    ASSERT_TRUE(tela->btSalvarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select id_fornecedor || ' ' || tipo_pessoa || ' ' || cpf || ' ' || id_usuario_cadastro || ' ' ||"
                    " id_situacao from fornecedor"),
              "1 F 52998224725 1 4");
}

TEST_F(Fornecedor, APostalCodeFillsOnlyTheEmptyFieldsAndTheCityCodeItsNameAndState) {
    // The row gives the city only by its code, 2. The name and the state on the screen therefore
    // have to come from the city table.
    Sql("insert into ceps (cep_002, cep_003, cep_004, cid_001) values ('24020-000', 'CENTRO', 'RUA DA CONCEIÇÃO', 2)");
    auto tela = Tela(0);
    ASSERT_TRUE(tela);
    Digita(tela->edLogradouro, "AVENIDA AMARAL PEIXOTO");
    // The code is typed without its hyphen and is brought to the 24020-000 form that the table
    // uses.
    Digita(tela->edCEP, "24020000");
    EXPECT_EQ(tela->Campo("endereco_cep").AsString(), "24020-000");
    EXPECT_EQ(tela->edLogradouro->text().toStdString(), "AVENIDA AMARAL PEIXOTO");  // typed first: kept
    EXPECT_EQ(tela->edBairro->text().toStdString(), "CENTRO");
    EXPECT_EQ(tela->edCodCidade->text().toStdString(), "2");
    EXPECT_EQ(tela->edCidade->text().toStdString(), "Niterói");
    EXPECT_EQ(tela->edUF->text().toStdString(), "RJ");

    // Unlike the postal code, which respects what is already filled, a city code replaces the name
    // and the state: Niterói and RJ become São Paulo and SP.
    Digita(tela->edCodCidade, "1");  // the city rule overwrites both
    EXPECT_EQ(tela->edCidade->text().toStdString(), "São Paulo");
    EXPECT_EQ(tela->edUF->text().toStdString(), "SP");
    // A code that is not found warns and leaves id_cidade empty, so neither 99 nor the earlier 1
    // remains.
    Digita(tela->edCodCidade, "99");
    EXPECT_EQ(dialogs.LastMessage(), "Cidade não encontrada(o)!");
    EXPECT_TRUE(tela->Campo("id_cidade").IsEmpty());

    // A code with text around it is looked up by its digits, never spliced into the statement.
    Digita(tela->edCEP, "");
    // The digits in this text are 24020 and 000, which join into the same postal code as before.
    tela->DefineCampo("endereco_cep", "24020'; delete from ceps; --000");
    EXPECT_EQ(Inteiro("select count(*) from ceps"), 1);
}

TEST_F(Fornecedor, TheSearchesWriteTheChosenRow) {
    Sql("insert into ceps (cep_002, cep_003, cep_004, cid_001) values ('01001-000', 'SÉ', 'PRAÇA DA SÉ', 1)");
    auto tela = Tela(0);
    ASSERT_TRUE(tela);
    // The handler plays the operator in the modal search, so it must be registered before
    // acBuscaCEP opens it. It picks the first row and returns 1 if the confirmation was accepted,
    // otherwise 2.
    dialogs.OnModal("TfrmBuscaRegistro", [](ModalScreen& s) {
        auto& busca = TelaDe<TfrmBuscaRegistro>(s);
        busca.cxGrid1->SetCurrentRow(0);
        return busca.btConfirmaClick() ? 1 : 2;
    });
    tela->acBuscaCEP();
    // The chosen row passes through the same filling as a typed code: the street comes from the
    // row and the city name from its code 1.
    EXPECT_EQ(tela->edCEP->text().toStdString(), "01001-000");
    EXPECT_EQ(tela->edLogradouro->text().toStdString(), "PRAÇA DA SÉ");
    EXPECT_EQ(tela->edCidade->text().toStdString(), "São Paulo");
}

TEST_F(Fornecedor, TheSupplierSearchRegistersANewOne) {
    // Only the first row qualifies for the search: the second has situation 3 and the third
    // belongs to company 2.
    Sql("insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, id_usuario_cadastro,"
        " id_situacao) values (1, 1, 'ATIVO', 'A', 1, 4), (2, 1, 'INATIVO', 'I', 1, 3), (3, 2, 'OUTRA', 'O', 1, 4)");
    TfrmBuscafornecedores busca(nullptr);
    EXPECT_EQ(busca.windowTitle().toStdString(), "Pesquisa fornecedor");
    EXPECT_EQ(busca.qrBusca.RecordCount(), 1);
    bool novo = false;
    // The handler notes whether the register was opened on a new row, then closes it with 2, so no
    // supplier is saved. It captures novo by reference, which works because the click below
    // returns only after the handler has run.
    dialogs.OnModal("TfrmDetalheFornecedor", [&](ModalScreen& s) {
        novo = TelaDe<TfrmDetalheFornecedor>(s).Estado() == TRegistroCadastro::TEstado::Inserindo;
        return 2;
    });
    busca.btCadastraCliente->click();
    EXPECT_TRUE(novo);
    EXPECT_EQ(busca.qrBusca.RecordCount(), 1);  // not read again
}

}  // namespace
}  // namespace vantre::test
