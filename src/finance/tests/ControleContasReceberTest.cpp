// The receivables control: its list and filters (typed text as values, a failing query shown),
// the interest of each row, and the actions from ticked rows: reversing receipts into the shift
// and the bank, cancelling, reopening and deleting receivables typed by hand with the customer's
// debit following, the editor, the report and the spreadsheet.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ReceberTeste.h"
#include "base/ProgramFolder.h"
#include "finance/MovimentosReceber.h"
#include "finance/uContasReceberFiadoPagamento.h"
#include "finance/uControleContasReceber.h"
#include "finance/uControleContasReceberEditar.h"
#include "shell/forms/AbrePasta.h"
#include "support/CupsTestServer.h"
#include "support/TelasGravadas.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

class ControleContasReceber : public ReceberTeste {
protected:
    std::unique_ptr<TfrmControleContasReceber> Tela() { return std::make_unique<TfrmControleContasReceber>(nullptr); }
    // The listed rows: "documento status juros atual", joined by " ".
    static std::string Lista(TfrmControleContasReceber& t) {
        std::string s;
        auto& d = t.qrCReceber;
        for (int i = 0; i < d.RecordCount(); ++i) {
            d.SetRecNo(i);
            s += std::string(i ? " | " : "") + d.FieldByName("documento").AsString() + " " +
                 d.FieldByName("status_desc").AsString() + " " +
                 FormatFloat("0.00", d.FieldByName("valor_juros_calc").AsFloat()) + " " +
                 FormatFloat("0.00", d.FieldByName("valor_restante_calc").AsFloat());
        }
        return s;
    }
    static void Marca(TfrmControleContasReceber& t, int id) {
        t.qrCReceber.Locate("id_creceber", id);
        t.MarcaLinha(t.qrCReceber.RecNo(), true);
    }
    // Receives `valor` of the receivable through the payment screen, into the shift or the bank.
    void Recebe(int id, double valor, bool banco) {
        TfrmContasReceberFiadoPagamento p(nullptr, 1, {id});
        if (banco) {
            p.rbContaCorrente->setChecked(true);
            p.cbConta->setCurrentIndex(p.cbConta->findData(kBanco));
        }
        p.edValorPagamentoCaixa->SetValue(valor);
        p.edValorPagamentoCaixaExit();
        ASSERT_TRUE(p.btConfirmaClick()) << dialogs.LastMessage();
    }
    std::string Conta(int id) {
        return Texto("select id_situacao || ' ' || valor_pago || ' ' || coalesce(data_pagamento::text, '-') from creceber"
                     " where id_creceber = " + std::to_string(id));
    }
};

TEST_F(ControleContasReceber, AReversalAfterCashAndBankReceiptsWritesEveryOppositeMovement) {
    const int id = NovoReceber(kMaria, 100, "2026-12-20");
    Recebe(id, 40, false);
    Recebe(id, 30, true);
    ASSERT_EQ(Conta(id).substr(0, 8), "13 70.00");
    auto t = Tela();
    t->rbTodasDatas->setChecked(true);
    t->btPesquisarClick();
    Marca(*t, id);
    dialogs.Answer(DialogResult::Yes);
    t->btEstornoClick();

    EXPECT_EQ(Conta(id), "4 0.00 -");
    EXPECT_EQ(Texto("select string_agg(parcela || ':' || id_situacao, ' ' order by parcela) from creceber_parcela"),
              "1:2 2:2");
    // The shift gives back the cash, the bank the transfer, the customer owes the principal again.
    EXPECT_EQ(Texto("select string_agg(tipo_movimento || ' ' || valor || ' ' || classificacao || ' ' ||"
                    " coalesce(id_creceber::text, '-'), ', ' order by item) from caixaitem"),
              "E 40.00 C -, S 40.00 D " + std::to_string(id));
    EXPECT_EQ(Texto("select string_agg(tipo_movimento || ' ' || valor || ' ' || coalesce(id_creceber::text, '-'), ', '"
                    " order by id_movimentocc) from movimentocontacorrente"),
              "E 30.00 -, S 30.00 " + std::to_string(id));
    EXPECT_EQ(Valor("select saldo from contacorrente where id_contacorrente = 20"), 0.0);
    EXPECT_EQ(Saldos(kMaria), "-100.00/0.00");
    EXPECT_EQ(Inteiro("select count(*) from movimentocontacliente where tipo = 'C' and tipo_movimento = 'S'"
                      " and id_creceber_acerto is not null"),
              2);

    // A receipt in cash is not reversed without an open shift.
    Recebe(id, 10, false);
    ProjetoAtual().iIDCaixa = 0;
    const std::string antes = Conta(id) + Saldos(kMaria);
    EXPECT_THROW(EstornaRecebimentos(id, 1, 0), EReceberRecusado);
    EXPECT_EQ(Conta(id) + Saldos(kMaria), antes);
    ProjetoAtual().iIDCaixa = 1;
}

TEST_F(ControleContasReceber, CancelReopenAndDeleteOfHandReceivablesMoveTheDebit) {
    const int a = NovoReceber(kMaria, 100, "2026-12-20"), b = NovoReceber(kMaria, 50, "2026-12-21");
    const int venda = NovoReceber(kMaria, 30, "2026-12-22", 7);
    auto t = Tela();
    t->rbTodasDatas->setChecked(true);
    t->cbFiltroSituacao->setCurrentIndex(4);  // "Todas"
    t->btPesquisarClick();
    ASSERT_EQ(t->qrCReceber.RecordCount(), 3);
    EXPECT_EQ(Saldos(kMaria), "-180.00/0.00");

    struct Passo {
        const char* nome;
        std::vector<int> marcados;
        void (TfrmControleContasReceber::*acao)();
        std::string mensagem;  // the box; empty: the question answered Yes, done
        std::string saldos;
    };
    const std::vector<Passo> passos = {
        {"cancel a sale's receivable", {venda}, &TfrmControleContasReceber::btExcluirClick,
         "Não é possivel cancelar contas(s) vinda(s) de uma venda!", "-180.00/0.00"},
        {"cancel by hand", {a}, &TfrmControleContasReceber::btExcluirClick, "", "-80.00/0.00"},
        {"cancel it again", {a}, &TfrmControleContasReceber::btExcluirClick,
         "Não é possivel excluir a(s) conta(s) pois uma conta já cancelada foi selecionada!", "-80.00/0.00"},
        {"reopen an open one", {b}, &TfrmControleContasReceber::btAbrirRegistroClick,
         "Só é possivel reabrir a(s) conta(s) que teve cancelamento!", "-80.00/0.00"},
        {"reopen", {a}, &TfrmControleContasReceber::btAbrirRegistroClick, "", "-180.00/0.00"},
        {"delete a sale's receivable", {venda}, &TfrmControleContasReceber::btExcluirNFClick,
         "Não é possivel excluir contas(s) vinda(s) de uma venda!", "-180.00/0.00"},
        {"delete by hand", {b}, &TfrmControleContasReceber::btExcluirNFClick, "", "-130.00/0.00"},
        {"edit nothing ticked", {}, &TfrmControleContasReceber::btEditarClick,
         "É necessário selecionar apenas um registro para editar!", "-130.00/0.00"},
        {"receive nothing ticked", {}, &TfrmControleContasReceber::btPagamentoClick, "Nenhum item selecionado!",
         "-130.00/0.00"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        dialogs.Clear();
        t->btPesquisarClick();
        for (int id : p.marcados) Marca(*t, id);
        if (p.mensagem.empty()) dialogs.Answer(DialogResult::Yes);
        (t.get()->*p.acao)();
        EXPECT_EQ(dialogs.LastMessage().rfind("Confirma", 0) == 0 ? std::string() : dialogs.LastMessage(), p.mensagem);
        EXPECT_EQ(Saldos(kMaria), p.saldos);
        ConfereInvariantesFinanceiros();
    }
    EXPECT_EQ(Inteiro("select count(*) from creceber where id_creceber = " + std::to_string(b)), 0);

    // One with a partial payment is not deleted; its cancellation gives back only what is open.
    Recebe(a, 40, false);
    t->btPesquisarClick();
    Marca(*t, a);
    t->btExcluirNFClick();
    EXPECT_EQ(dialogs.LastMessage(), "Não é possivel excluir contas(s) com parcelas recebidas!");
    dialogs.Answer(DialogResult::Yes);
    t->btPesquisarClick();
    Marca(*t, a);
    t->btExcluirClick();
    EXPECT_EQ(Conta(a).substr(0, 7), "2 40.00");
    EXPECT_EQ(Saldos(kMaria), "-30.00/0.00");
}

TEST_F(ControleContasReceber, TheListItsFiltersAndInterest) {
    Juros(1, 2);
    const int hoje = NovoReceber(kMaria, 100, "2026-12-15", 0, "HOJE");
    NovoReceber(kMaria, 10, "2026-12-16", 0, "AMANHA");
    NovoReceber(kMaria, 10, "2026-12-17", 0, "DEPOIS");
    const int atrasada = NovoReceber(kMaria, 100, "2026-12-01", 0, "12'3");
    NovoReceber(kMaria, 10, "2027-04-01", 0, "ABRIL");
    Recebe(atrasada, 52, false);  // 2.00 of interest and 50.00 of principal
    Sql("update creceber set data_pagamento = '2026-12-05' where id_creceber = " + std::to_string(atrasada));
    // The screen opens with the filter it shows: due today, not received; not tomorrow's.
    auto t = Tela();
    EXPECT_TRUE(t->rbIntervaloDatas->isChecked());
    EXPECT_EQ(t->qrCReceber.RecordCount(), 0);
    t->show();
    EXPECT_EQ(Lista(*t), "HOJE VENCE HOJE 0,00 100,00");
    t->hide();
    EXPECT_EQ(t->lbTotalSelecionado->text().toStdString(), "Total selecionado: R$0,00");
    Marca(*t, hoje);
    EXPECT_EQ(t->lbTotalSelecionado->text().toStdString(), "Total selecionado: R$ 100,00");

    // Overdue, partly paid: interest on the whole value here (2.00), on the open 50.00 at payment.
    t->rbTodasDatas->setChecked(true);
    t->cbFiltroSituacao->setCurrentIndex(1);  // "Vencidas"
    t->btPesquisarClick();
    EXPECT_EQ(Lista(*t), "12'3 VENCIDO 2,00 52,00 | HOJE VENCE HOJE 0,00 100,00");
    TfrmContasReceberFiadoPagamento p(nullptr, 1, {atrasada});
    EXPECT_DOUBLE_EQ(p.cdsCReceberFiado.FieldByName("valor_juros_calc").AsFloat(), 1.00);

    // Typed text goes as a value: a quote is a character like any other.
    t->cbFiltroSituacao->setCurrentIndex(4);  // "Todas"
    t->cbFiltroCampo->setCurrentIndex(1);  // "Documento"
    t->edFiltroCampo->setText("12'");
    t->btPesquisarClick();
    EXPECT_EQ(Lista(*t), "12'3 VENCIDO 2,00 52,00");
    t->edFiltroCampo->setText("x' or '1'='1");
    t->btPesquisarClick();
    EXPECT_EQ(t->qrCReceber.RecordCount(), 0);
    EXPECT_TRUE(t->lbSemDados->isVisibleTo(t.get()));

    // The interval holds the chosen days whole: due on the end day's evening listed, at the next
    // day's midnight not; the start day's midnight listed.
    const int marco = NovoReceber(kMaria, 20, "2027-03-31", 0, "MARCO");
    Sql("update creceber set data_vencimento = '2027-03-31 18:30' where id_creceber = " + std::to_string(marco));
    NovoReceber(kMaria, 5, "2027-03-01", 0, "PRIMEIRO");
    t->edFiltroCampo->clear();
    t->rbIntervaloDatas->setChecked(true);
    t->cbFiltroData->setCurrentIndex(1);
    t->dtInicio->SetDate(EncodeDate(2027, 3, 1));
    t->dtFim->SetDate(EncodeDate(2027, 3, 31));
    t->btPesquisarClick();
    EXPECT_EQ(Lista(*t), "PRIMEIRO PENDENTE 0,00 5,00 | MARCO PENDENTE 0,00 20,00");
    EXPECT_DOUBLE_EQ(t->soma_valor, 25.00);
    t->dtInicio->SetDate(EncodeDate(2027, 4, 1));
    t->dtFim->SetDate(EncodeDate(2027, 4, 1));
    t->btPesquisarClick();
    EXPECT_EQ(Lista(*t), "ABRIL PENDENTE 0,00 10,00");

    // A failing list query is told, and the list and its sums are empty.
    t->FSql = "select * from creceber_inexistente where id_empresa = :hoje and :id_empresa = 1";
    dialogs.Clear();
    t->btPesquisarClick();
    EXPECT_FALSE(dialogs.Messages().empty());
    EXPECT_EQ(t->qrCReceber.RecordCount(), 0);
    EXPECT_DOUBLE_EQ(t->soma_valor, 0.0);
    EXPECT_DOUBLE_EQ(t->soma_atual, 0.0);
}

TEST_F(ControleContasReceber, TheEditorKeepsWhatAReceiptFixedAndMovesAHandDebit) {
    const int mao = NovoReceber(kMaria, 100, "2026-12-20");
    const int venda = NovoReceber(kMaria, 30, "2026-12-22", 7);
    Sql("insert into clientes (cli_001, emp_001, cli_002, limite_credito, saldo_atual, em_haver) values"
        " (9, 1, 'PEDRO', 100, 0, 0)");
    {
        TfrmControleContasReceberEditar e(nullptr, venda);
        e.EditaRegistro();
        EXPECT_FALSE(e.edValor->isEnabled());
        EXPECT_FALSE(e.edCodCliente->isEnabled());
        EXPECT_TRUE(e.edDataVencimento->isEnabled());
        e.DefineCampo("data_vencimento", EncodeDate(2027, 1, 5));
        EXPECT_TRUE(e.btSalvarClick()) << dialogs.LastMessage();
    }
    EXPECT_EQ(Texto("select to_char(data_vencimento, 'DD/MM/YYYY') from creceber where id_creceber = " +
                    std::to_string(venda)),
              "05/01/2027");
    {
        // A hand receivable moved to another customer for 80.00: the debit follows.
        TfrmControleContasReceberEditar e(nullptr, mao);
        e.EditaRegistro();
        e.DefineCampo("id_cliente", 9);
        EXPECT_EQ(e.lbNomeCli->text().toStdString(), "PEDRO");
        e.DefineCampo("valor", 80.0);
        EXPECT_TRUE(e.btSalvarClick()) << dialogs.LastMessage();
    }
    EXPECT_EQ(Saldos(kMaria), "-30.00/0.00");
    EXPECT_EQ(Saldos(9), "-80.00/0.00");
    {
        // Received at another workstation while the editor was open: the save is refused.
        TfrmControleContasReceberEditar e(nullptr, mao);
        e.EditaRegistro();
        e.DefineCampo("documento", std::string("NOVO"));
        Recebe(mao, 10, false);
        EXPECT_FALSE(e.btSalvarClick());
        EXPECT_EQ(dialogs.LastMessage(), kMsgReceberAlterado);
        EXPECT_EQ(Texto("select documento from creceber where id_creceber = " + std::to_string(mao)), "DOC");
        // Bad values are refused at the save.
        e.EditaRegistro();
        e.DefineCampo("valor", 0.0);
        EXPECT_FALSE(e.btSalvarClick());
    }
}

TEST_F(ControleContasReceber, TheReportTheSpreadsheetAndTheScreen) {
    TelasGravadas previas;
    std::string aberto;
    DefineAbrePasta([&aberto](const std::string& a) {
        aberto = a;
        return true;
    });
    ProgramFolder::Set(pasta.Path());
    NovoReceber(kMaria, 100, "2026-12-15", 0, "R1");
    NovoReceber(kMaria, 20.5, "2026-12-16", 0, "R2");
    auto t = Tela();
    t->show();
    t->SpeedButton1Click();
    t->SpeedButton2Click();
    EXPECT_EQ(aberto, pasta.File("planilha.xlsx"));
    EXPECT_GT(std::filesystem::file_size(aberto), 1000u);
    t->btRelatorioClick();
    ASSERT_EQ(previas.Previas.size(), 1u);
    const std::string texto = PdfText(previas.PDF(0, pasta.File("contas.pdf")));
    EXPECT_NE(texto.find("RELATÓRIO - CONTAS À RECEBER"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Situação: Não Recebidas | Período de Vencimento: 15/12/2026 a 15/12/2026"), std::string::npos);
    EXPECT_NE(texto.find("VALOR>>> 100,00"), std::string::npos) << texto;  // R2 falls due tomorrow
    const QString artefatos = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/finance";
    QDir().mkpath(artefatos);
    EXPECT_TRUE(t->grab().toImage().save(artefatos + "/controle_contas_receber.png", "PNG"));
    DefineAbrePasta(nullptr);
    ProgramFolder::Reset();
}

}  // namespace
}  // namespace vantre::test
