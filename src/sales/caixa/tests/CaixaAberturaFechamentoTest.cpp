// Opening and closing the cash register shift: the checks of both modes, the float and its bank
// mirror, the expected cash and the closing's bank movements written once, whatever is retried.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <chrono>
#include <thread>

#include "CaixaTeste.h"
#include "EmailTeste.h"
#include "base/ProgramFolder.h"
#include "sales/caixa/uCaixaAberturaFechamento.h"
#include "sales/caixa/uCaixaLancaMovimento.h"
#include "sales/caixa/uCaixaStatus.h"
#include "shell/tools/Email.h"
#include "shell/tools/EnvioEmailFechamento.h"
#include "shell/venda/EmissaoFiscal.h"
#include "support/CupsTestServer.h"
#include "support/SmtpTestServer.h"
#include "support/TestPki.h"

using namespace vantre;
using namespace vantre::test;

namespace {

class CaixaAberturaFechamento : public CaixaTeste {
protected:
    // Opens a shift confirmed by BRUNO with the float.
    void AbreCaixa(const char* inicial, const char* obs = "") {
        // The login has to be in place before the screen is created, because the user's right is
        // checked during creation: a refused user gets no screen at all.
        Supervisor("bruno", "b2");
        auto t = Cria<TfrmCaixaAberturaFechamento>("a");
        // An ASSERT in a helper leaves only the helper. The calling test goes on, so after a
        // failure here expect follow-up errors from the test itself.
        ASSERT_TRUE(t);
        t->edValorDinheiro->setText(inicial);
        t->mmObservacao->setPlainText(obs);
        ASSERT_TRUE(t->btnConfirmaClick());
        EXPECT_EQ(t->Tag, 1);
    }
    // Returns null when the closing is refused on entry, which the refusal tests rely on. A screen
    // that is returned has booked nothing yet; that happens only on confirmation.
    std::unique_ptr<TfrmCaixaAberturaFechamento> Fechamento(const char* login = "bruno", const char* senha = "b2") {
        Supervisor(login, senha);
        return Cria<TfrmCaixaAberturaFechamento>("F");
    }
    // The table name is pasted into the statement, so pass only fixed names.
    int Linhas(const std::string& tabela) { return int(Valor("select count(*) from " + tabela)); }
};

}  // namespace

TEST_F(CaixaAberturaFechamento, OpeningWritesTheShiftItsFloatAndTheFloatLeavingTheCashAccount) {
    AbreCaixa("150,00", "TROCO DO DIA");
    const Projeto& p = ProjetoAtual();
    EXPECT_EQ(p.iIDCaixa, 1);
    EXPECT_EQ(p.sUsuarioCaixa, "BRUNO");  // the confirming user opened it, not the logged-in one
    auto q = CriaQuery();
    // The join gives one row per item of the shift, so the count of 1 also proves that the opening
    // wrote a single item for it.
    ASSERT_TRUE(AbreSQL(*q, "select c.*, ci.tipo_movimento, ci.valor, ci.observacao as obs, ci.classificacao"
                            " from caixa c join caixaitem ci using (id_empresa, id_caixa)"));
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("id_usuario").AsInteger(), 2);
    // Status 4 is the open shift; the closing tests expect it to become 1.
    EXPECT_EQ(q->FieldByName("id_situacao").AsInteger(), 4);
    EXPECT_EQ(q->FieldByName("periodo_abertura").AsInteger(), 2);  // 19:30 is "Noite"
    EXPECT_EQ(q->FieldByName("terminal").AsString(), NomeComputador());
    EXPECT_DOUBLE_EQ(q->FieldByName("valor_inicial").AsFloat(), 150);
    // Type and note are checked together: "E" for money entering the register, followed by the
    // note typed at the opening.
    EXPECT_EQ(q->FieldByName("tipo_movimento").AsString() + q->FieldByName("obs").AsString(), "ETROCO DO DIA");
    // The float has no classification, while the sale items that other tests insert carry 'V'.
    EXPECT_TRUE(q->FieldByName("classificacao").IsNull());
    // The same 150 is an entry (E) in the register and an exit (S) in the bank account, whose
    // balance drops from 1000 to 850.
    EXPECT_EQ(MovimentosBanco(), "S 150.00 Abertura de caixa: 1 Usuário: 2-BRUNO Período: Noite\n");
    EXPECT_DOUBLE_EQ(Valor("select saldo from contacorrente where id_contacorrente=10"), 850);

    ASSERT_EQ(impressos.size(), 1u);
    EXPECT_EQ(papeis, std::vector<std::string>{"CAIXA"});
    std::string ticket = impressos[0];
    const std::string abertura =
        FormatDateTime("dd/mm/yyyy", p.dCaixaDataAbertura) + " " + FormatDateTime("hh:mm", p.dCaixaHoraAbertura);
    // The opening date and time give way to a placeholder so that the golden file does not depend
    // on them. If the ticket lacked them, find would return npos and replace would throw, which
    // fails the test as well.
    ticket.replace(ticket.find(abertura), abertura.size(), "{ABERTURA}");
    EXPECT_EQ(ticket, Golden("abertura_caixa.txt"));

    // A second opening on this workstation is refused.
    Supervisor("bruno", "b2");
    EXPECT_FALSE(Cria<TfrmCaixaAberturaFechamento>("A"));
    EXPECT_EQ(dialogs.LastMessage(), "O caixa já encontra-se aberto!");
    EXPECT_EQ(Linhas("caixa"), 1);
}

// The screen is created while no shift exists, so the check on entry passes. The row inserted
// behind its back can only be noticed if the confirmation looks at the database again.
TEST_F(CaixaAberturaFechamento, AShiftOpenedElsewhereWhileTheScreenWasOpenStopsTheConfirmation) {
    Supervisor("bruno", "b2");
    auto t = Cria<TfrmCaixaAberturaFechamento>("A");
    ASSERT_TRUE(t);
    Sql("insert into caixa (id_caixa, id_empresa, id_usuario, terminal) values (1, 1, 1, 'OUTRO-PC')");
    t->edValorDinheiro->setText("80,00");
    // Called directly rather than through the button, to test the opening's own check.
    EXPECT_FALSE(t->ConfirmaAbertura());
    EXPECT_EQ(dialogs.LastMessage(), "O caixa já encontra-se aberto!");
    EXPECT_EQ(Linhas("caixa"), 1);
    // Counts cannot be negative, so a sum of 0 proves that both tables are empty: the refusal came
    // before the float and its bank movement were written.
    EXPECT_EQ(Linhas("caixaitem") + Linhas("movimentocontacorrente"), 0);
}

TEST_F(CaixaAberturaFechamento, AZeroFloatMovesNoBankAndAUserWithAShiftElsewhereIsRefused) {
    AbreCaixa("0,00");
    // A float of zero still gets its item in the shift; only the bank movement is left out.
    EXPECT_EQ(Linhas("caixaitem"), 1);
    EXPECT_EQ(MovimentosBanco(), "");
    // Moving the shift to another terminal and clearing the current id lets the screen get past
    // the "already open" check, so that the check on the user's own shifts is the one that
    // answers.
    Sql("update caixa set terminal = 'OUTRO-PC'");
    ProjetoAtual().iIDCaixa = 0;
    Sql("update empresas set b_pdv_nao_coletivo = true");  // this workstation finds no shift of its own
    Supervisor("bruno", "b2");
    EXPECT_FALSE(Cria<TfrmCaixaAberturaFechamento>("A"));
    EXPECT_EQ(dialogs.LastMessage(), "O usuário já possui um caixa aberto no terminal OUTRO-PC !");
    // Without the right, nothing opens and nothing else is said.
    dialogs.Clear();
    Supervisor("caio", "c3");
    EXPECT_FALSE(Cria<TfrmCaixaAberturaFechamento>("A"));
    EXPECT_EQ(dialogs.LastMessage(), "Usuário CAIO não permitido!");
    EXPECT_EQ(Linhas("caixa"), 1);
}

// Each case opens with a float of 150 and closes without sales, so the expected cash is 150 where
// the company has it looked up and 0 where it does not. The counted cash enters the bank account,
// and a second movement brings the total back to the expected value.
TEST_F(CaixaAberturaFechamento, TheClosingBooksTheCountedCashAndItsDifferenceOnce) {
    struct Caso {
        bool buscar;
        const char* contado;
        const char* banco;  // the closing's bank movements
        double saldo;       // the cash account after opening (float 150 out) and closing
    };
    // From 850 after the opening: 850 + 120 + 30 = 1000 when 30 is short, 850 + 170 - 20 = 1000
    // when 20 is over, and 850 + 150 = 1000 with no difference to book. Without expected values
    // the count stands alone: 850 + 100 = 950, and a count of zero writes no movement.
    const Caso casos[] = {
        {true, "120,00",
         "E 120.00 Fechamento de caixa: 1 Usuário: 2-BRUNO Período: Noite\n"
         "E 30.00 Diferença de caixa: 1 Usuário: 2-BRUNO Período: Noite\n",
         1000},
        {true, "170,00",
         "E 170.00 Fechamento de caixa: 1 Usuário: 2-BRUNO Período: Noite\n"
         "S 20.00 Diferença de caixa: 1 Usuário: 2-BRUNO Período: Noite\n",
         1000},
        {true, "150,00", "E 150.00 Fechamento de caixa: 1 Usuário: 2-BRUNO Período: Noite\n", 1000},
        // Without expected values the counted cash enters and stays: no difference takes it back.
        {false, "100,00", "E 100.00 Fechamento de caixa: 1 Usuário: 2-BRUNO Período: Noite\n", 950},
        {false, "0,00", "", 850},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.contado);
        // The cases share one test, so each starts from cleared data and inserts again the cash
        // account and the payment form it depends on.
        Limpa();
        Sql("insert into contacorrente (id_contacorrente, id_empresa, descricao, saldo) values (10, 1, 'CAIXA', 1000)");
        Sql("insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1)");
        Sql(std::string("update empresas set b_buscar_valores_fechamento_caixa = ") + (c.buscar ? "true" : "false"));
        ProjetoAtual().iIDCaixa = 0;
        AbreCaixa("150,00");
        // Kept so that the comparisons below show exactly what the closing added after the
        // opening's movement.
        const std::string abertura = MovimentosBanco();
        auto t = Fechamento();
        ASSERT_TRUE(t);
        EXPECT_DOUBLE_EQ(t->valor_dinheiro, c.buscar ? 150 : 0);
        t->edValorDinheiro->setText(c.contado);
        // The card value is only recorded with the shift. It appears in no expected bank movement
        // and does not change the balance.
        t->edValorCartao->setText("12,50");
        ASSERT_TRUE(t->btnConfirmaClick());
        EXPECT_EQ(MovimentosBanco(), abertura + c.banco);
        EXPECT_DOUBLE_EQ(Valor("select saldo from contacorrente where id_contacorrente=10"), c.saldo);
        // Two fields in one number: status 1 (closed) times 1000 plus closing user 2 gives 1002.
        EXPECT_EQ(Valor("select id_situacao * 1000 + id_usuario_fechamento from caixa"), 1002);
        EXPECT_DOUBLE_EQ(Valor("select valor_informado_cartao from caixa"), 12.5);
        EXPECT_EQ(Valor("select count(*) from caixa where observacao is null"), 1);  // no note typed
        EXPECT_EQ(ProjetoAtual().iIDCaixa, 0);
        // Confirmed a second time (a double click, a retry after a failed ticket): nothing more.
        EXPECT_FALSE(t->btnConfirmaClick());
        EXPECT_EQ(dialogs.LastMessage(), "O caixa já encontra-se fechado!");
        EXPECT_EQ(MovimentosBanco(), abertura + c.banco);
    }
}

// The closing has to be all or nothing. Whichever bank movement fails, the shift must still be
// open and none of the closing's movements may remain, or the retry would book them twice.
TEST_F(CaixaAberturaFechamento, AClosingStoppedAtAnyStepLeavesTheShiftOpenAndItsRetryBooksOnce) {
    AbreCaixa("150,00");
    // The database refuses the n-th bank movement of the closing: the program stops right there.
    for (int falha = 1; falha <= 2; ++falha) {
        SCOPED_TRACE(falha);
        // The trigger counts the closing's movements already in the table, leaving out the
        // opening's by its text. With falha = 1 the condition 0 >= 0 refuses the first insert;
        // with falha = 2 the first passes (0 >= 1 is false) and the second is refused (1 >= 1).
        Sql("create or replace function pg_temp.x() returns trigger language plpgsql as $$ begin"
            " if (select count(*) from movimentocontacorrente where observacao not like 'Abertura%') >= " +
            std::to_string(falha - 1) + " then raise exception 'queda'; end if; return new; end $$");
        Sql("drop trigger if exists queda on movimentocontacorrente;"
            "create trigger queda before insert on movimentocontacorrente for each row execute function pg_temp.x()");
        auto t = Fechamento();
        ASSERT_TRUE(t);
        // The count must differ from the expected 150: only then does the closing write two
        // movements, and the second round needs a second one to refuse.
        t->edValorDinheiro->setText("120,00");
        EXPECT_THROW(t->btnConfirmaClick(), Exception);
        Sql("drop trigger queda on movimentocontacorrente");
        EXPECT_EQ(Valor("select id_situacao from caixa"), 4);
        // In the second round the first movement had already been inserted when the second failed,
        // so its absence here proves that it was rolled back.
        EXPECT_EQ(MovimentosBanco(), "S 150.00 Abertura de caixa: 1 Usuário: 2-BRUNO Período: Noite\n");
    }
    auto t = Fechamento();
    ASSERT_TRUE(t);
    t->edValorDinheiro->setText("120,00");
    ASSERT_TRUE(t->btnConfirmaClick());
    // The opening took 150 out; the retry puts back 120 counted and 30 difference. The three
    // movements are the opening, the closing and the difference, each once.
    EXPECT_DOUBLE_EQ(Valor("select saldo from contacorrente where id_contacorrente=10"), 1000);
    EXPECT_EQ(Valor("select count(*) from movimentocontacorrente"), 3);
}

TEST_F(CaixaAberturaFechamento, ClosingIsRefusedForOpenSalesAdvancePaymentsAndAnotherUsersShift) {
    AbreCaixa("100,00");
    // Sales 7 and 8 are open, with statuses 8 and 21. Sale 9 has status 1 and must not appear in
    // the list.
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009, usu_001_1) values"
        " (7, 1, 'M', 8, 45.5, 3), (8, 1, 'D', 21, 20, 1), (9, 1, 'P', 1, 10, 1)");
    // The list has one line per open sale, with the responsible user's name and the sale type
    // spelled out (M as Mesa, D as Delivery). The trailing space and the \r\n are part of the text
    // compared.
    const std::string lista = "Venda: 7 | Resp.: CAIO | Tipo: Mesa | Valor: R$ 45,50 \r\n"
                              "Venda: 8 | Resp.: ANA | Tipo: Delivery | Valor: R$ 20,00 ";
    EXPECT_FALSE(Fechamento());
    EXPECT_EQ(dialogs.LastMessage(), "Não é possivel fechar este caixa pois existem vendas em aberto :\r\n" + lista);
    // The company's setting lifts the refusal for open sales in general, but a sale that has
    // already received money still blocks the closing.
    Sql("update empresas set b_permite_fechamento_caixa_venda_aberta = true");
    Sql("insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor) values (7, 1, 1, 5)");
    EXPECT_FALSE(Fechamento());
    EXPECT_EQ(dialogs.LastMessage(), "Não é possivel fechar este caixa pois existem vendas em aberto que já "
                                     "receberam pagamento (pagamento parcial):\r\n" + lista);
    Sql("update venda_pag_antecipado set id_situacao = 2");  // reversed: no longer counts
    dialogs.Clear();
    // Another user than the opener, without the company's leave.
    EXPECT_FALSE(Fechamento("ana", "a1"));
    EXPECT_EQ(dialogs.LastMessage(), "Não é possível fechar o caixa, somente o usuário de abertura tem permissão para "
                                     "fechar!\r\nUsuário de abertura: BRUNO");
    Sql("update empresas set b_permite_fechamento_caixa_outro_usuario = true");
    EXPECT_TRUE(Fechamento("ana", "a1"));
    // Getting the screen is not yet a closing: the shift is still open and the only bank movement
    // is the opening's.
    EXPECT_EQ(Valor("select id_situacao from caixa"), 4);
    EXPECT_EQ(Linhas("movimentocontacorrente"), 1);
}

namespace {
// Stands in for the fiscal emission: it records the sales and statuses it is handed, then answers
// false, so the closing has to ask the operator whether to go on.
struct EmissaoRecusa : EmissaoFiscal {
    std::vector<int> enviadas;
    std::vector<int> status;
    bool EnviaNFCeContingencia(const std::vector<NFCePendente>& v, int& qtde) override {
        for (const auto& n : v) {
            enviadas.push_back(n.id_venda);
            status.push_back(n.status_envio_sefaz);
        }
        qtde = int(v.size());
        return false;
    }
};
}  // namespace

TEST_F(CaixaAberturaFechamento, PendingContingencyNfceAreSentFirstAndAFailureCanStopTheClosing) {
    AbreCaixa("100,00");
    // Offline and pending (5); offline and sent (6); authorised (4); sent without an answer (7);
    // unknown to the authority (8); an offline one whose number was used elsewhere (9: for the console).
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, tipofiscal, nfce_contingencia, ven_038, ven_041) values"
        " (5, 1, 'P', 1, 'NFCE', true, '3526', 107), (6, 1, 'P', 1, 'NFCE', true, null, 100),"
        " (4, 1, 'P', 1, 'NFCE', false, null, 100), (7, 1, 'P', 1, 'NFCE', false, '3527', 103),"
        " (8, 1, 'P', 1, 'NFCE', false, '3528', 217), (9, 1, 'P', 1, 'NFCE', true, '3529', 539)");
    Sql("update venda set nfce_contingencia_enviada = true where ven_001 = 6");
    // The items tie the sales to shift 1. Each item takes its sale's number, 4 to 9, which keeps
    // clear of item 1, the float written by the opening.
    for (int v : {4, 5, 6, 7, 8, 9})
        Sql("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
            " classificacao) values (1, 1, " + std::to_string(v) + ", 'E', 1, 1, " + std::to_string(v) + ", 'V')");
    EmissaoRecusa emissao;
    // The closing now holds a pointer to this local object, so it is withdrawn with nullptr
    // further down, before the object goes away.
    DefineEmissaoFiscal(&emissao);
    auto t = Fechamento();
    ASSERT_TRUE(t);
    // The answer is queued before the click, because the question comes up and is answered inside
    // the call.
    dialogs.Answer(DialogResult::No);
    EXPECT_FALSE(t->btnConfirmaClick());
    EXPECT_EQ(emissao.enviadas, (std::vector<int>{5, 7, 8}));
    // The statuses match the sales by position: 5 goes with 3, 7 with 6 and 8 with 7. Sales 4, 6
    // and 9 are not handed over.
    EXPECT_EQ(emissao.status, (std::vector<int>{3, 6, 7}));
    // Notes sent without an answer or unknown to the authority are not called contingency notes.
    EXPECT_EQ(dialogs.LastMessage(), "Houve problemas ao enviar ou consultar as NFC-e pendentes deste caixa (em "
                                     "contingência, enviadas sem retorno da SEFAZ ou não recebidas por ela)! Gostaria "
                                     "de continuar com o fechamento do caixa mesmo assim?");
    EXPECT_EQ(Valor("select id_situacao from caixa"), 4);
    // With 7 and 8 authorised, only the contingency note of sale 5 is pending, so the question
    // changes to the wording that speaks of contingency alone.
    Sql("update venda set ven_041 = 100 where ven_001 in (7, 8)");
    dialogs.Answer(DialogResult::No);
    EXPECT_FALSE(t->btnConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Houve problemas ao enviar as NFCe's  em contingência! Gostaria de continuar "
                                     "com  o fechamento do caixa mesmo assim?");
    EXPECT_EQ(Valor("select id_situacao from caixa"), 4);
    DefineEmissaoFiscal(nullptr);
    // Without the fiscal emission nothing was sent: the operator is asked, never told it went.
    dialogs.Answer(DialogResult::Yes);
    // Yes closes the shift although the note of sale 5 is still pending: the failure is a question
    // to the operator, not a block.
    EXPECT_TRUE(t->btnConfirmaClick());
    EXPECT_EQ(dialogs.Shown().back().Kind, "message");
    EXPECT_EQ(Valor("select id_situacao from caixa"), 1);
}

TEST_F(CaixaAberturaFechamento, TheClosingTicketListsTheCountedValuesAndThePaymentFormTotals) {
    AbreCaixa("100,00");
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001) values (1, 1, 'M', 1), (2, 1, 'B', 1), (3, 1, 'B', 2)");
    // The items start at 2 because the opening wrote the float as item 1. They cover two payment
    // forms and one sale, number 3, whose status 2 keeps it out of the expected cash.
    Sql("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda, classificacao)"
        " values (1, 1, 2, 'E', 40, 1, 1, 'V'), (1, 1, 3, 'E', 25.5, 2, 1, 'V'), (1, 1, 4, 'E', 10, 1, 2, 'V'),"
        " (1, 1, 5, 'E', 99, 1, 3, 'V')");
    // Drops the opening's ticket, so the single ticket counted below is the closing's.
    impressos.clear();
    auto t = Fechamento();
    ASSERT_TRUE(t);
    // Float 100 + 40 + 10 = 150. The 25.50 was paid in form 2 and the 99 belongs to sale 3, so
    // neither counts.
    EXPECT_DOUBLE_EQ(t->valor_dinheiro, 150);  // float + cash of the sales not cancelled
    t->edValorDinheiro->setText("150,00");
    t->edValorCartao->setText("25,50");
    t->mmObservacao->setPlainText("SEM OCORRENCIAS");
    ASSERT_TRUE(t->btnConfirmaClick());
    // The note is kept with the shift, where the status screen shows it.
    EXPECT_EQ(Texto("select observacao from caixa where id_caixa = 1"), "SEM OCORRENCIAS");
    ASSERT_EQ(impressos.size(), 1u);
    std::string ticket = impressos[0];
    // The label is 20 characters long and the date and time after it, dd/mm/yyyy hh:mm, take 16;
    // those 16 are replaced before the comparison with the golden file.
    const auto at = ticket.find("DATA/HORA ABERTURA: ") + 20;
    ticket.replace(at, 16, "{ABERTURA}");
    EXPECT_EQ(ticket, Golden("fechamento_caixa.txt"));
}

TEST(CaixaPeriodo, TheHourPresetsThePeriod) {
    // The pairs sit on both sides of each change of period: 5 and 6, 11 and 12, 12 and 13, 18 and
    // 19. Period 2 is the one printed as Noite in the bank movements.
    const std::pair<int, int> casos[] = {{5, 2}, {6, 0}, {11, 0}, {12, 2}, {13, 1}, {18, 1}, {19, 2}, {0, 2}};
    for (auto [hora, periodo] : casos) EXPECT_EQ(TfrmCaixaAberturaFechamento::PeriodoDaHora(hora), periodo) << hora;
}

TEST_F(CaixaAberturaFechamento, TheClosingHandsTheShiftReportAsPdfToTheEmailSender) {
    // The report is sent because the workstation has both the option switched on and an address to
    // send it to.
    GravaLogicoXML("CKFECHAMENTOCAIXAEMAIL", true, ArquivoConfiguracao());
    GravaTextoXML("EDEMAILFECHAMENTOCAIXA", "gerente@example.com", ArquivoConfiguracao());
    std::vector<EmailFechamentoCaixa> enviados;
    std::string texto;
    // Takes the place of the real sender, so nothing leaves the machine. The PDF's text is
    // extracted inside the callback, with its layout kept so that the labels and amounts can be
    // searched.
    DefineEnvioEmailFechamento([&](const EmailFechamentoCaixa& e) {
        enviados.push_back(e);
        texto += PdfText(e.anexo, "-layout");
    });
    AbreCaixa("100,00");
    // Read while the shift is open, since the attachment is named after the opening date and the
    // closing resets the current shift.
    const TDateTime abertura = ProjetoAtual().dCaixaDataAbertura;
    auto t = Fechamento();
    ASSERT_TRUE(t);
    t->edValorDinheiro->setText("90,00");
    ASSERT_TRUE(t->btnConfirmaClick());
    // The callback refers to local variables of this test, so it must be removed before they go
    // out of scope.
    DefineEnvioEmailFechamento(nullptr);
    ASSERT_EQ(enviados.size(), 1u);
    const EmailFechamentoCaixa& e = enviados[0];
    // The four fields are joined so that one comparison covers the sender, the recipient, the
    // subject and the message.
    EXPECT_EQ(e.remetente + "|" + e.para + "|" + e.assunto + "|" + e.mensagem,
              "vantre|gerente@example.com|Fechamento de caixa|RESTAURANTE UM - Fechamento de caixa (mensagem automática)");
    const std::string hoje = FormatDateTime("dd-mm-yyyy", abertura);
    // The name carries the opening date and the shift's number, here 1.
    EXPECT_EQ(e.anexo, ProgramFolder::File("tmp") + "/Caixa" + hoje + "(cod-1).pdf");
    EXPECT_NE(texto.find("SALDO INFORMADO"), std::string::npos) << texto;
    EXPECT_NE(texto.find("R$ -10,00"), std::string::npos) << texto;  // counted 90 of a balance of 100
}

TEST_F(CaixaAberturaFechamento, TheInstalledSenderDeliversTheShiftReportPdfInTheBackground) {
    SmtpTestServer smtp(SmtpTestServer::Modo::Smtps, "caixa@vantre.test", "segredo");
    ContaEmailTeste(smtp);
    Projeto& p = ProjetoAtual();
    GravaLogicoXML("CKFECHAMENTOCAIXAEMAIL", true, ArquivoConfiguracao());
    GravaTextoXML("EDEMAILFECHAMENTOCAIXA", "gerente@example.com", ArquivoConfiguracao());
    // Uses the program's own sender this time, against a local SMTP server, so the delivery itself
    // is tested.
    InstalaEnvioEmailFechamento();
    AbreCaixa("100,00");
    const std::string anexo =
        ProgramFolder::File("tmp") + "/Caixa" + FormatDateTime("dd-mm-yyyy", p.dCaixaDataAbertura) + "(cod-1).pdf";
    {
        auto t = Fechamento();
        ASSERT_TRUE(t);
        t->edValorDinheiro->setText("90,00");
        ASSERT_TRUE(t->btnConfirmaClick());
    }  // the screen is gone; its send goes on
    // The send runs in the background. Without this wait the checks on the messages and on the
    // deleted attachment could run before it has finished.
    AguardaEnviosEmailFechamento();
    DefineEnvioEmailFechamento(nullptr);
    const auto msgs = smtp.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].To, std::vector<std::string>{"gerente@example.com"});
    EXPECT_NE(msgs[0].Data.find("Fechamento de caixa"), std::string::npos);
    EXPECT_NE(msgs[0].Data.find(std::filesystem::path(anexo).filename().string()), std::string::npos) << msgs[0].Data;
    EXPECT_NE(msgs[0].Data.find("JVBERi0"), std::string::npos);  // "%PDF-" in base64
    EXPECT_FALSE(std::filesystem::exists(anexo));  // deleted once the server took it
}

TEST_F(CaixaAberturaFechamento, WithoutAReceiptPrinterTheOpeningTicketPrintsAsAReportOnTheCashQueue) {
    CupsTestServer& cups = CupsTestServer::Instance();
    // Print mode 0 is not the receipt printer, so the ticket takes the report path and goes to the
    // queue named in CAMIMPCAIXA.
    GravaNumeroXML("CXMODOIMPCAIXA", 0, ArquivoConfiguracao());
    GravaTextoXML("CAMIMPCAIXA", cups.Queue(), ArquivoConfiguracao());
    // The test server is shared, and its output may already hold earlier documents. Its size now
    // marks where this ticket's bytes begin.
    const size_t antes = cups.Output().size();
    AbreCaixa("100,00", "FUNDO");
    EXPECT_TRUE(impressos.empty());  // nothing went to the receipt printer
    // Printing goes through the queue, so the document may arrive after the confirmation has
    // returned; the test waits for output beyond the mark.
    const std::string saida = cups.WaitDocument(antes);
    ASSERT_GT(saida.size(), antes);
    pasta.Write("ticket.pdf", saida.substr(antes));
    const std::string texto = PdfText(pasta.File("ticket.pdf"));
    for (const char* esperado : {"ABERTURA DE CAIXA", "USUÁRIO ABERTURA: BRUNO", "DINHEIRO: 100,00", "FUNDO"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    // The payment-form totals belong to the closing ticket, so their heading must not show at the
    // opening.
    EXPECT_EQ(texto.find("TOTALIZADOR"), std::string::npos);

    // A queue that does not exist is told; the closing still goes through.
    GravaTextoXML("CAMIMPCAIXA", "VANTRE_SEM_FILA", ArquivoConfiguracao());
    auto t = Fechamento();
    ASSERT_TRUE(t);
    t->edValorDinheiro->setText("100,00");
    ASSERT_TRUE(t->btnConfirmaClick());
    EXPECT_NE(dialogs.LastMessage().find("Não foi possível imprimir o comprovante do caixa"), std::string::npos)
        << dialogs.LastMessage();
}
