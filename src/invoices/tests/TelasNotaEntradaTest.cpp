// The incoming invoices' screens under the real windows (offscreen): the import screen with a note
// loaded, the list with its filters, and the tax-burden table's list and register; each saved as
// a test artefact.

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ArtefatoTeste.h"
#include "NotaEntradaTeste.h"
#include "base/Exception.h"
#include "invoices/TelasInvoices.h"
#include "invoices/uControleNotaFiscalEntrada.h"
#include "invoices/uControleNotaFiscalEntradaImportacao.h"
#include "invoices/uDetalheIBPT.h"
#include "invoices/uDetalheNota.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uConsCadastro.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

using Mensagens = std::vector<std::string>;

// Adds to the incoming invoices' ground the registration of the screens and a way to save a
// picture of one. The tests drive the real forms by setting their editors and calling their click
// handlers directly.
class TelasNotaEntrada : public NotaEntradaTeste {
protected:
    // The base goes first, since it creates the company and the user that the screens work with.
    // The registration is what lets a screen be created by its class name, as the NCM test does.
    void SetUp() override {
        NotaEntradaTeste::SetUp();
        RegistraTelasInvoices();
    }
    // The pending events are processed between showing and grabbing so that the picture has the
    // final layout. A picture that cannot be saved fails the test without stopping it.
    static void Salva(QWidget& tela, const char* nome) {
        tela.show();
        QApplication::processEvents();
        EXPECT_TRUE(tela.grab().toImage().save(QString::fromStdString(Artefato(nome)), "PNG"));
        tela.hide();
    }
};

// The supplier, the product and the link between them are stored before the import, so the first
// line of the note finds its product. The second line has no match and shows a line still to be
// registered.
TEST_F(TelasNotaEntrada, ATelaDeImportacaoComUmaNotaCarregada) {
    CriaFornecedor(7);
    CriaProduto(11, "7891000100103", 1, 40);
    // The link says that one CX of the supplier's A-300 holds 24 of the company's units; the
    // converted quantity and the unit cost below depend on it.
    Sql("insert into materiais_fornecedor (id_material, id_empresa, id_fornecedor, codigo_fornecedor, fracao, unidade)"
        " values (11, 1, 7, 'A-300', 24, 'CX')");
    // The first line is 2 boxes at 60, or 120, plus 5 of IPI and 2.5 of ST; the second is 5 * 4 =
    // 20.
    TNFe nfe = NotaFornecedor(4810, {{"A-300", "7891000100103", "MOLHO DE TOMATE CX 24", "CX", 2, 60, 5, 2.5},
                                     {"B-10", "SEM GTIN", "ACUCAR REFINADO 1KG", "UN", 5, 4}});
    // The carrier is emptied before the note is signed, because the signature covers this part of
    // the document. It is why the carrier is expected as not found further down.
    nfe.Transp.Transporta = TTransporta{};
    const std::string arquivo = Arquivo("nota.xml", XmlNotaAssinada(nfe));
    // Only an active user holding the NF-e right opens it.
    CriaUsuario(8, "ESTOQUISTA", "estoque", "segredo3");
    EXPECT_THROW(TfrmControleNotaFiscalEntradaImportacao(nullptr, 8), EAbort);

    TfrmControleNotaFiscalEntradaImportacao t(nullptr, kUsuario);
    EXPECT_EQ(t.windowTitle().toStdString(), "Controle de Nota de Fiscal de Entrada - Importação XML");
    // Takes the place of the file choice, so the click loads the note without opening a dialog.
    t.EscolheArquivo = [&] { return arquivo; };
    t.btAdicionarItemClick();
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    EXPECT_EQ(t.edNumero->text().toStdString(), "4810");
    EXPECT_EQ(t.edFornecedor->text().toStdString(), "DISTRIBUIDORA SABOR INDUSTRIA E COMERCIO LTDA");
    EXPECT_TRUE(t.btFornecedorEncontrado->property("encontrado").toBool());
    EXPECT_FALSE(t.btTransportadorEncontrado->property("encontrado").toBool());
    // Fatal, because celula dereferences the cell and a missing row would give a null item.
    ASSERT_EQ(t.grItens->rowCount(), 2);
    // Finds the column by the field's position in CamposGrade, so a change in the order of the
    // columns does not break the test. The name must be in that list: an unknown one gives an
    // index past its end.
    auto celula = [&](int r, const char* campo) {
        const auto& campos = TfrmControleNotaFiscalEntradaImportacao::CamposGrade();
        const int c = int(std::find(campos.begin(), campos.end(), campo) - campos.begin());
        return t.grItens->item(r, c)->text().toStdString();
    };
    // 2 boxes * 24 units = 48.
    EXPECT_EQ(celula(0, "qtde_frac"), "48");
    EXPECT_EQ(celula(0, "cod_ref_interno"), "7891000100103 …");
    EXPECT_EQ(celula(1, "tipo_item"), "Produto");
    // The margin typed in the grid gives the sale price of the company's unit.
    const auto& campos = TfrmControleNotaFiscalEntradaImportacao::CamposGrade();
    const int margem = int(std::find(campos.begin(), campos.end(), "margem") - campos.begin());
    // Changing the item's text makes the table emit its change signal, just as typing does, and
    // the price is recalculated from there.
    t.grItens->item(0, margem)->setText("50,00");
    // The unit costs 120 / 48 = 2.5, with IPI and ST left out, and a margin of 50% gives 3.75. The
    // product's own margin of 40 is replaced by the typed one.
    EXPECT_DOUBLE_EQ(t.importacao.Item(0, "valor_venda").AsFloat(), 2.5 * 1.5);
    EXPECT_EQ(celula(0, "valor_venda"), "3,75");
    t.pgControle->setCurrentIndex(1);
    Salva(t, "importacao_nfe_entrada.png");
    t.pgControle->setCurrentIndex(0);
    Salva(t, "importacao_nfe_entrada_dados.png");
}

// The clock stands at 16/12/2026, so the default period starts on 1 December. The rows are placed
// around it: 4812 entered one minute before the period, and 4811 was issued before it but entered
// within it.
TEST_F(TelasNotaEntrada, AListaFiltraEOEditorAbre) {
    CriaFornecedor(7);
    Sql("insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, numero, data_emissao, data_entrada, cfop,"
        " valor_total, id_situacao) values (1, 7, 6, 4810, '2026-12-01', '2026-12-16 09:00', '5102', 147.5, 0),"
        " (1, 7, 6, 4811, '2026-11-20', '2026-12-02 09:00', '5405', 80, 1),"
        " (1, 7, 6, 4812, '2026-11-20', '2026-11-30 23:59', '5102', 10, 0)");
    // These are the credentials of the user created in SetUp. They are given before the list is
    // built, as it already holds that user's id after construction.
    Supervisor("comprador", "segredo1");
    TfrmControleNotaFiscalEntrada lista(nullptr);
    EXPECT_EQ(lista.id_usuario_nota, kUsuario);
    // Joins the numbers in the order of the grid, so the order of the rows is checked too.
    auto numeros = [&] {
        std::string s;
        for (int r = 0; r < lista.cxGrid1->Model().rowCount(); ++r)
            s += (s.empty() ? "" : " ") + lista.cxGrid1->Model().Value(r, "numero").AsString();
        return s;
    };
    // The month up to today, by entry date: the last day whole.
    EXPECT_EQ(numeros(), "4811 4810");
    const struct {
        const char* caso;
        // Positions in the combo boxes. tipo_data is 0 for the entry date and 1 for the issue
        // date; situacao is 0 for no filter, otherwise the stored id_situacao plus one, so 2 finds
        // the posted 4811.
        int tipo_data, situacao;
        const char* fornecedor;
        const char* cfop;
        const char* numeros;
    } casos[] = {
        {"lançadas", 0, 2, "", "", "4811"},
        {"em digitação", 0, 1, "", "", "4810"},
        {"por emissão", 1, 0, "", "", "4810"},
        {"CFOP digitado", 0, 0, "", "5405", "4811"},
        {"fornecedor que não existe: todos", 0, 0, "99", "", "4811 4810"},
    };
    // The same screen serves all the cases, so each sets every filter again and inherits nothing
    // from the one before. The Exit handlers are called by hand because setting a text does not
    // move the focus.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        lista.cbTipoData->setCurrentIndex(c.tipo_data);
        lista.cbSituacao->setCurrentIndex(c.situacao);
        lista.edFornecedor->setText(c.fornecedor);
        lista.edFornecedorExit();
        lista.edCFOP->setText(c.cfop);
        lista.edCFOPExit();
        lista.btPesquisarClick();
        EXPECT_EQ(numeros(), c.numeros);
    }
    // Back to the unfiltered list, where row 0 is the posted 4811 and row 1 is 4810, still being
    // typed; the deletions below rely on that order.
    lista.cbSituacao->setCurrentIndex(0);
    lista.edCFOP->clear();
    lista.edCFOPExit();
    lista.btPesquisarClick();
    Salva(lista, "lista_notas_entrada.png");
    // A posted invoice is not deleted.
    lista.cxGrid1->SetCurrentRow(0);
    dialogs.Clear();
    lista.btExcluirClick();
    EXPECT_EQ(dialogs.Messages(), Mensagens{"Esta nota já foi lançada, não será possível sua exclusão!"});
    lista.cxGrid1->SetCurrentRow(1);
    dialogs.Answer(DialogResult::Yes);
    dialogs.Clear();
    lista.btExcluirClick();
    EXPECT_EQ(dialogs.Messages(), (Mensagens{"Confirma a exclusão da nota 4810?", "Nota excluída com sucesso!"}));
    EXPECT_EQ(Inteiro("select count(*) from nota_entrada where numero=4810"), 0);

    // Opened by its key, since 4812 lies outside the period of the list.
    TfrmDetalheNotaFiscalEntrada editor(nullptr, kUsuario, Inteiro("select id_nota_entrada from nota_entrada where"
                                                                   " numero=4812"));
    Salva(editor, "nota_entrada.png");
}

TEST_F(TelasNotaEntrada, ATabelaDeNCM) {
    // Limpa does not cover this table, so the test empties it at both ends. The ids 1 and 2
    // expected below count from an empty table.
    Sql("delete from ibpt");
    ASSERT_TRUE(TelaRegistrada("TfrmConsIBPT"));
    std::unique_ptr<QDialog> lista = CriaTela("TfrmConsIBPT", nullptr);
    int novo = -1;
    // Has to be in place before btNovoClick, which opens the register as a modal screen and runs
    // this in it. The result is 1 when the row was saved and 2 when not.
    dialogs.OnModal("TfrmDetalheIBPT", [&](ModalScreen& s) {
        auto& t = TelaDe<TfrmDetalheIBPT>(s);
        // Read here, while the register is open; if the screen never opened, novo would stay -1
        // and fail the check below.
        novo = t.Campo("ibpt_001").AsInteger();
        t.edNCM->setText("22011000");
        t.edDescricao->setText(QString::fromUtf8("Águas minerais"));
        t.PostaEditores();
        return t.btSalvarClick() ? 1 : 2;
    });
    dynamic_cast<TfrmConsCadastro&>(*lista).btNovoClick();
    EXPECT_EQ(novo, 1);
    EXPECT_EQ(Texto("select ibpt_001 || ' ' || ncm || ' ' || descricao || ' ' || aliqfednacional from ibpt"),
              "1 22011000 Águas minerais 0.0000");

    // Id 0 opens the register on a new row. The checks stop at the first missing field: the first
    // save complains of the NCM only, the second, with the NCM filled in, of the description.
    TfrmDetalheIBPT t(nullptr, 0);
    dialogs.Clear();
    t.btSalvarClick();
    t.edNCM->setText("21069090");
    t.PostaEditores();
    t.btSalvarClick();
    EXPECT_EQ(dialogs.Messages(), (Mensagens{"Preencha o NCM!", "Preencha a Descrição!"}));
    t.edDescricao->setText("Preparações alimentícias");
    t.edFederalNacional->SetValue(13.45);
    t.PostaEditores();
    ASSERT_TRUE(t.btSalvarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select ibpt_001 || ' ' || aliqfednacional from ibpt where ncm='21069090'"), "2 13.4500");

    // A row whose NCM a product carries stays.
    CriaProduto(1, "789");
    // No filter is needed, as the product just created is the only one left after SetUp.
    Sql("update materiais set ncm='22011000'");
    TfrmDetalheIBPT usado(nullptr, 1);
    dialogs.Clear();
    dialogs.Answer(DialogResult::Yes);
    // The exclusion is confirmed and still refused, so both messages are expected and the two rows
    // remain.
    EXPECT_FALSE(usado.btExcluirClick());
    EXPECT_EQ(dialogs.Messages(),
              (Mensagens{"Confirma a exclusão do registro? Esta ação não pode ser desfeita.",
                         "Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no "
                         "sistema!"}));
    EXPECT_EQ(Inteiro("select count(*) from ibpt"), 2);
    // This register is still on row 2, whose NCM 21069090 no product carries, so the same
    // confirmation deletes it.
    dialogs.Answer(DialogResult::Yes);
    EXPECT_TRUE(t.btExcluirClick());
    EXPECT_EQ(Inteiro("select count(*) from ibpt"), 1);
    Salva(usado, "ncm.png");
    Sql("delete from ibpt");
}

}  // namespace
}  // namespace vantre::test
