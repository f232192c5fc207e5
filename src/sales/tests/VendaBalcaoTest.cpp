// The counter sale: codes with quantities and scale labels, weighing on a pseudo-terminal scale,
// the line bounds, park / recall / cancel, queue numbers, closing the window, the fractional item,
// the size and price pickers, the customer, the closing screen's hand-over and the ribbon entry.

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>
#include <thread>

#include "BalcaoTeste.h"
#include "EncerraVendaTeste.h"
#include "base/Exception.h"
#include "base/Rounding.h"
#include "base/Workstation.h"
#include "devices/DAZaBAL.h"
#include "sales/TelasSales.h"
#include "sales/uPDVCliente.h"
#include "sales/uPesquisavendabalcao1.h"
#include "sales/uVendaBalcao.h"
#include "sales/uVendaItemFracionado.h"
#include "sales/uVendaSelecaoPreco.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "sales/uVendaSelecaoVendedor.h"
#include "shell/db/Transacao.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/forms/uMemo.h"
#include "shell/menu/uMenu.h"
#include "shell/venda/BloqueioVenda.h"
#include "support/PtyPeer.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/Ribbon.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Fixture of the counter-sale tests. They drive the window through its handlers directly, without
// showing it or sending keys, then read the result from the database and from the recorded
// dialogs. Replies to dialogs are queued before the call that opens them.
class VendaBalcao : public BalcaoTeste {
protected:
    void SetUp() override {
        BalcaoTeste::SetUp();
        RegistraTelasSales();
    }
    // A new window takes up the open sale this workstation left in the database, so a test that
    // opens several in a row has to delete or finish the sale in between.
    std::unique_ptr<TfrmVendaBalcao> Tela() { return std::make_unique<TfrmVendaBalcao>(nullptr); }
    // Types a code and, when the product waits in the fields, presses Enter in the observation.
    static void Lanca(TfrmVendaBalcao& t, const std::string& texto) {
        // setText alone does not run the exit handler, so the handler is called by hand with the
        // same text. A refused code leaves nothing prepared and one inserted by the entry itself
        // is already in; in both cases no Enter follows.
        t.edCodProduto->setText(QString::fromStdString(texto));
        t.edCodProdutoExit(texto);
        if (t.ProdutoPreparado()) t.edObservacaoItemKeyDown();
    }
    // Counts lines whatever their status, so a cancelled line still counts here although it no
    // longer shows in the window's grid.
    int Linhas(int id_venda) {
        return Inteiro("select count(*) from vendaitem where ven_001=" + std::to_string(id_venda) + " and emp_001=1");
    }
    // Writes a switch to the workstation's configuration file. The tests set it before they create
    // the window that is to obey it.
    void Chave(const char* nome, bool valor) { GravaLogicoXML(nome, valor, ArquivoConfiguracao()); }
};

// One typed text and the line it must produce; total is quantidade times preco, as no promotion
// applies in these cases.
struct CasoCodigo {
    const char* texto;
    double quantidade, preco, total;
    bool direta;  // inserted by the code entry itself
};

// Each text gets a window and a sale of its own. The line count right after the code entry tells a
// directly inserted line from a product that still waits for Enter; quantity, price and totals are
// then read back from the tables.
TEST_F(VendaBalcao, CodesWithQuantitiesAndScaleLabelsSellTheRightQuantityAndPrice) {
    const CasoCodigo casos[] = {
        {"789", 1, 20, 20, false},
        {"3*789", 3, 20, 60, false},
        {"3,5*789", 3.5, 20, 70, false},
        {" 2 * 12 ", 2, 6, 12, false},
        {"2001200015009", 1.5, 6, 9, true},   // label: product 12, 1,500: 1.5 units, not below 1
        {"2001200000039", 3, 6, 18, true},    // label value 3: 0.003 units of a "UN" product is a count
        {"2006000012349", 1, 50, 50, true},   // a weighed product without the scale: quantity 1
        {"2*60", 1, 50, 50, false},           // the typed 2 is not used either
    };
    for (const CasoCodigo& c : casos) {
        auto t = Tela();
        t->edCodProdutoExit(c.texto);
        const int id = t->IdVenda();
        ASSERT_GT(id, 0) << c.texto;
        // Checked before the Enter: labels must already have written their line here, while typed
        // codes must have written none.
        EXPECT_EQ(Linhas(id), c.direta ? 1 : 0) << c.texto;
        if (!c.direta) t->edObservacaoItemKeyDown();
        const std::string linha = " from vendaitem where ven_001=" + std::to_string(id);
        EXPECT_DOUBLE_EQ(Valor("select ite_002" + linha), c.quantidade) << c.texto;
        EXPECT_DOUBLE_EQ(Valor("select ite_003" + linha), c.preco) << c.texto;
        EXPECT_DOUBLE_EQ(Valor("select ite_005" + linha), c.total) << c.texto;
        // The sale has this single line, so its stored total must equal the line's total.
        EXPECT_DOUBLE_EQ(Valor("select ven_009 from venda where ven_001=" + std::to_string(id)), c.total) << c.texto;
        // Joins four columns into one text. In SQL a null operand makes the whole result null, so
        // a column left unset fails the comparison too. ite_011 is still N here; the closing of a
        // sale is what turns it to S.
        EXPECT_EQ(Texto("select sit_001 || ite_011 || ite_008 || ite_012" + linha), "4NNN") << c.texto;
        EXPECT_TRUE(dialogs.Messages().empty()) << c.texto << ": " << dialogs.LastMessage();
        // Without this the next window would resume this sale, and its line would be added to the
        // one already there.
        Sql("delete from venda");
    }
}

// Covers three kinds of refusal: a quantity that does not parse, a code that finds no product
// offered at the counter, and a quantity or price outside the bounds. In each case the message
// must be the right one and the sale must stay without lines.
TEST_F(VendaBalcao, BadCodesAndOutOfBoundLinesWriteNoLine) {
    // The typed code is mat_004, not the key mat_001: 70 finds product 7, whose price is 0, and 80
    // belongs to product 8, which pro_balcao keeps off the counter.
    Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor)"
        " values (7, 1, 'SEM PRECO', 70, 0, 1, 1, 1), (8, 1, 'SO NO PDV', 80, 5, 1, 1, 1);"
        "update materiais set pro_balcao = false where mat_001 = 8");
    // The text before the asterisk is parsed first and bounded afterwards: -1 is a valid number
    // and so fails as a quantity, while x, 1.5 and an empty text fail as information.
    const std::pair<const char*, const char*> casos[] = {
        {"x*789", "Informações inválidas!"},
        {"1.5*789", "Informações inválidas!"},  // the workstation's decimal separator is the comma
        {"*789", "Informações inválidas!"},
        {"999", "Produto não encontrado!"},
        {"abc", "Produto não encontrado!"},
        {"80", "Produto não encontrado!"},               // not offered at the counter
        {"99999999999", "Produto não encontrado!"},      // no code of that size
        {"0,0005*789", "Quantidade inválida!"},
        {"1000000*789", "Quantidade inválida!"},
        {"-1*789", "Quantidade inválida!"},
        {"70", "Valor unitário inválido!"},
    };
    // One window serves all the codes, so a refused entry must also leave it able to take the next
    // one.
    auto t = Tela();
    for (const auto& [texto, mensagem] : casos) {
        dialogs.Clear();
        // Lanca presses Enter if a product got prepared, so the message is caught whether the code
        // entry or the insertion of the line raises it.
        Lanca(*t, texto);
        EXPECT_EQ(dialogs.LastMessage(), mensagem) << texto;
        EXPECT_EQ(Linhas(t->IdVenda()), 0) << texto;
    }
    // A label whose product field is no number stops the entry with the conversion error.
    EXPECT_THROW(t->edCodProdutoExit("20A1200015009"), EConvertError);
    // With 20 as the label's first digit no text is a label.
    Sql("delete from venda");
    GravaNumeroXML("EDBALANCACODIGOBARRASDIGITOINICIAL", 20, ArquivoConfiguracao());
    // A second window, created after the setting was written, so that it works with the new first
    // digit.
    auto t2 = Tela();
    dialogs.Clear();
    // The same text sold 1.5 units of product 12 in the label cases. Now it is looked up whole, as
    // an ordinary code, and no product has it.
    Lanca(*t2, "2001200015009");
    EXPECT_EQ(dialogs.LastMessage(), "Produto não encontrado!");
    EXPECT_EQ(Linhas(t2->IdVenda()), 0);
}

// Adds a scale on a pseudo-terminal. The peer plays the device, and the workstation is configured
// to use the peer's path as its port.
class VendaBalcaoBalanca : public VendaBalcao {
protected:
    // Has to run before the window is created. Tests that expect no answer pass a shorter timeout
    // so that they do not wait out the default.
    void Balanca(PtyPeer& peer, int timeout = 1500) { BalancaDaEstacao(peer.Path(), timeout); }
};

// Expected quantities show the tare at work: a reading of 0.300 gives 0.250, so 0.050 is taken
// off, while 0.030, which is less than the tare, is kept whole instead of going negative.
TEST_F(VendaBalcaoBalanca, AWeighedProductTakesTheScalesReadingLessTheTare) {
    const std::pair<const char*, double> leituras[] = {{"00300", 0.250}, {"00030", 0.030}};
    for (const auto& [peso, quantidade] : leituras) {
        // Declared before the window, so it is destroyed after it and the port exists for as long
        // as the window may use it.
        PtyPeer scale;
        // The program asks with the ENQ byte (05) and the peer answers each request with the
        // weight between STX (02) and ETX (03).
        scale.RespondForever("\x05", std::string("\x02") + peso + "\x03");
        scale.Start();
        Balanca(scale);
        auto t = Tela();
        // Stops the test here if the window has no scale, because the pointer is dereferenced
        // further down.
        ASSERT_NE(t->Balanca(), nullptr);
        // The typed 2 gives way to the scale; with the quantity and price fields closed the line is
        // inserted at once.
        t->edCodProdutoExit("2*60");
        EXPECT_FALSE(t->edQuantidade->isEnabled());
        EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
        const std::string linha = " from vendaitem where ven_001=" + std::to_string(t->IdVenda());
        EXPECT_NEAR(Valor("select ite_002" + linha), quantidade, 1e-9) << peso;
        // The line total is the weighed quantity at 50.00 rounded to cents: 0.250 gives 12.50 and
        // 0.030 gives 1.50.
        EXPECT_NEAR(Valor("select ite_005" + linha), RoundHalfEven(quantidade * 50, 2), 1e-9) << peso;
        // The scale must not stay active once the reading is over.
        EXPECT_FALSE(t->Balanca()->Ativo());
        EXPECT_TRUE(std::filesystem::exists(pasta.File("Log/Balanca")));
        Sql("delete from venda");
    }
}

// The scale can answer with a frame of letters in place of digits, or not at all. Each case has
// its own reason, shown after a common introduction, and the product must not stay prepared, since
// it has no quantity.
TEST_F(VendaBalcaoBalanca, AFailedReadingShowsItsReasonAndInsertsNothing) {
    const std::pair<std::string, const char*> respostas[] = {
        {"\x02IIIII\x03", "Peso instável. Faça outra leitura"},
        {"\x02NNNNN\x03", "Peso negativo"},
        {"\x02SSSSS\x03", "Sobrepeso"},
        {"", "Time out. A balança não respondeu a tempo ou não foi detectado peso (peso zero)"},
    };
    for (const auto& [resposta, motivo] : respostas) {
        PtyPeer scale;
        // For the empty reply the peer is started but given nothing to say, which makes the
        // reading run into its timeout.
        if (!resposta.empty()) scale.RespondForever("\x05", resposta);
        scale.Start();
        // The 300 replaces the default of 1500 and keeps the silent case short.
        Balanca(scale, 300);
        auto t = Tela();
        dialogs.Clear();
        t->edCodProdutoExit("60");
        EXPECT_FALSE(t->ProdutoPreparado()) << motivo;
        EXPECT_EQ(dialogs.LastMessage(), std::string("Não foi possível obter o peso da balança. Detalhes:\r\n") + motivo);
        EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Warning);
        // Enter with nothing prepared must do nothing; otherwise a line without a weight could get
        // into the sale.
        t->edObservacaoItemKeyDown();
        EXPECT_EQ(Linhas(t->IdVenda()), 0) << motivo;
        Sql("delete from venda");
    }
    // A port that cannot be opened is an error of the reading.
    GravaTextoXML("CBBALANCAPORTASERIAL", "/dev/nao-existe", ArquivoConfiguracao());
    auto t = Tela();
    dialogs.Clear();
    t->edCodProdutoExit("60");
    EXPECT_FALSE(t->ProdutoPreparado());
    // rfind with position 0 tests that the message begins with this text. What follows it is left
    // open.
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao obter o peso da balança!", 0), 0u) << dialogs.LastMessage();
    EXPECT_EQ(Linhas(t->IdVenda()), 0);
}

// Two counters are followed here. The sale id is the next one over all the company's sales, and
// the queue number goes on from the newest counter sale only. Deleted sales leave no trace in
// either, while cancelled ones that had lines still count.
TEST_F(VendaBalcao, QueueNumbersFollowTheNewestCounterSaleAndIdsAreTheCompanysNext) {
    auto t = Tela();
    std::vector<int> numeros, ids;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t->NovoRegistro());
        // Recorded before the cancellation, after which the window no longer has an open sale.
        numeros.push_back(t->VendaAtual().nro_venda);
        ids.push_back(t->IdVenda());
        if (i == 0) {
            t->acCancelarVendaExecute();  // a cancelled (deleted) empty sale still counted nothing
            continue;
        }
        Lanca(*t, "789");
        // The justification and the supervisor's password are queued first because the
        // cancellation opens both dialogs while it runs.
        Justificativa("desistiu");
        Supervisor("gerente", "g2");
        t->acCancelarVendaExecute();
        ASSERT_TRUE(t->b_flag_venda_cancelada);
    }
    // Round one creates sale 1 with number 1 and deletes it, so round two gets 1 and 1 again. That
    // sale had a line and stays in the table as cancelled, so round three gets 2 and 2.
    EXPECT_EQ(numeros, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(ids, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=1"), 2);
    // The checkout's sales do not count; a new sale after a cancelled one goes on from it.
    NovaVenda({}, 1);
    // The checkout sale just created has id 3. Its number 50 would make the next counter sale 51
    // if the numbering did not look at ven_024.
    Sql("update venda set ven_024='P', ven_029=50 where ven_001=3");
    ASSERT_TRUE(t->NovoRegistro());
    // The number goes on from 2, the last counter sale, but the id has to pass over the checkout's
    // 3.
    EXPECT_EQ(t->VendaAtual().nro_venda, 3);
    EXPECT_EQ(t->IdVenda(), 4);
    // The seller is null on a sale without one; coalesce keeps that null from wiping out the whole
    // joined text.
    EXPECT_EQ(Texto("select terminal_abertura || '|' || usu_001_1 || '|' || id_caixa_abertura || '|' || ven_023 || '|'"
                    " || coalesce(id_vendedor::text, 'null') from venda where ven_001=4"),
              NomeComputador() + "|1|1|N|null");
}

// The window's constructor does this work: it looks for an open sale to resume, and it refuses by
// throwing EAbort when the user lacks the right or has no open shift, so no window comes into
// being.
TEST_F(VendaBalcao, TheScreenResumesThisWorkstationsOpenSaleAndRefusesWithoutRightOrShift) {
    const int outra = NovaVenda({{kXBurguer, 1, 20}});  // at "CX1"
    const int nossa = NovaVenda({{kRefri, 2, 6}});
    // terminal_abertura ties an open sale to its workstation. Only this sale gets the local
    // computer's name; the other stays with CX1 and must not be picked up.
    ExecutaSQLParametros("update venda set terminal_abertura=:t where ven_001=:v", VariantArray{NomeComputador(), nossa});
    {
        auto t = Tela();
        EXPECT_EQ(t->IdVenda(), nossa);
        EXPECT_NE(t->IdVenda(), outra);
        EXPECT_EQ(t->cdsGrade.RecordCount(), 1);
        // With a sale open it can be closed but no further one can be opened, and the two actions
        // must show that.
        EXPECT_TRUE(t->acFecharVenda->isEnabled());
        EXPECT_FALSE(t->acAbertura->isEnabled());
    }
    Sql("update usuarios set b_acesso_venda_balcao=false where usu_001=1");
    EXPECT_THROW(Tela(), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Acesso negado para o usuário ANA!");
    // The right is given back so that the next refusal can only come from the missing shift.
    Sql("update usuarios set b_acesso_venda_balcao=true where usu_001=1");
    // A shift id of 0 means that the user has no open shift.
    ProjetoAtual().iIDCaixa = 0;
    EXPECT_THROW(Tela(), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Não existe caixa aberto para o usuário ANA!");
}

// Follows one sale through the states: open (0), parked (21), and open again after the recall.
// acMenuExecute parks the sale on the screen and acPdvExecute opens the parked list to bring one
// back.
TEST_F(VendaBalcao, ParkingRecallingAndTheParkedListOfCounterSalesOnly) {
    auto t = Tela();
    // Parking an empty sale: the message after the confirmation, the sale stays.
    ASSERT_TRUE(t->NovoRegistro());
    const int vazia = t->IdVenda();
    // The confirmation comes before the check for lines, so a Yes must be queued even though the
    // parking is then refused.
    dialogs.Answer(DialogResult::Yes);
    t->acMenuExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Não existe venda para ser fechada!, Por favor inicie uma venda");
    EXPECT_EQ(t->IdVenda(), vazia);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(vazia)), 0);
    // Parking a sale with lines: status 21 and a new sale.
    Lanca(*t, "2*789");
    // A No must leave the sale on the screen, still open.
    dialogs.Answer(DialogResult::No);
    t->acMenuExecute();
    EXPECT_EQ(t->IdVenda(), vazia);
    dialogs.Answer(DialogResult::Yes);
    t->acMenuExecute();
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(vazia)), 21);
    // Parking opens the next sale at once, so the window is never left without one here.
    const int nova = t->IdVenda();
    EXPECT_NE(nova, vazia);
    EXPECT_TRUE(t->cdsGrade.IsEmpty());
    // The parked list shows the counter sales parked, never a parked checkout sale.
    const int pdv = NovaVenda({{kSuco, 1, 8.5}}, 21);
    // ven_024 separates the two kinds of sale. This one is parked with the same status 21, so only
    // its type can keep it off the list.
    Sql("update venda set ven_024='P' where ven_001=" + std::to_string(pdv));
    {
        TfrmPesquisavendabalcao1 lista(nullptr);
        ASSERT_EQ(lista.qrVenda.RecordCount(), 1);
        EXPECT_EQ(lista.IdVendaSelecionada(), vazia);
    }
    // Recalling it: back to status 0 on the screen; the empty sale stays at this workstation.
    dialogs.OnModal("TfrmPesquisavendabalcao1", [](ModalScreen& s) {
        auto& l = TelaDe<TfrmPesquisavendabalcao1>(s);
        l.btFinalizarVendaClick();
        // The list sets Tag to 1 when the sale was taken; the handler turns that into the modal
        // result, 1 for accepted and 2 for cancelled.
        return l.Tag == 1 ? 1 : 2;
    });
    // This Yes is for the confirmation asked inside the list, when the handler presses its button.
    dialogs.Answer(DialogResult::Yes);
    t->acPdvExecute();
    EXPECT_EQ(t->IdVenda(), vazia);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(vazia)), 0);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(nova)), 0);
    EXPECT_EQ(t->cdsGrade.RecordCount(), 1);
    // A sale another workstation took up again in the meantime is not taken twice.
    Sql("update venda set sit_001=21 where ven_001=" + std::to_string(nova));
    {
        // Both lists are read before either one takes the sale, so the second still offers a row
        // that is out of date. It has to find that out when it takes the sale, not from what it
        // displays.
        TfrmPesquisavendabalcao1 a(nullptr), b(nullptr);
        dialogs.Answer(DialogResult::Yes);
        a.btFinalizarVendaClick();
        EXPECT_EQ(a.Tag, 1);
        dialogs.Answer(DialogResult::Yes);
        b.btFinalizarVendaClick();
        EXPECT_EQ(b.Tag, 0);
        EXPECT_EQ(dialogs.LastMessage(), "Esta venda não está mais em espera!");
    }
    // A sale with lines on the screen recalls nothing.
    dialogs.Clear();
    // The screen holds the recalled sale with its line. Not even the list may open, since a recall
    // would replace that sale.
    t->acPdvExecute();
    EXPECT_TRUE(dialogs.Shown().empty());
    // An empty list says so and closes.
    Sql("update venda set sit_001=0");
    // Opening an empty list is allowed; the message comes when the button is pressed, and Tag
    // stays 0 so that the caller recalls nothing.
    TfrmPesquisavendabalcao1 vazio(nullptr);
    vazio.btFinalizarVendaClick();
    EXPECT_EQ(dialogs.LastMessage(), "Não existe vendas a serem fechadas! ");
    EXPECT_EQ(vazio.Tag, 0);
}

// A sale with lines is kept as cancelled (status 2), with the reason and the confirming user, and
// needs the supervisor. An empty sale is deleted without either dialog.
TEST_F(VendaBalcao, CancellingASaleNeedsTheSupervisorWhenTheUserLacksTheRight) {
    auto t = Tela();
    Lanca(*t, "789");
    const int id = t->IdVenda();
    // Refused confirmation: nothing changes.
    dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen&) { return 2; });
    t->acCancelarVendaExecute();
    EXPECT_FALSE(t->b_flag_venda_cancelada);
    EXPECT_EQ(t->IdVenda(), id);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(id)), 0);
    // Confirmed, with the justification asked by the cancellation.
    Supervisor("gerente", "g2");
    Justificativa("cliente desistiu");
    t->acCancelarVendaExecute();
    EXPECT_TRUE(t->b_flag_venda_cancelada);
    EXPECT_FALSE(t->VendaAberta());
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(id)), 2);
    // Searched with find because the column may hold more text than the reason itself.
    EXPECT_NE(Texto("select ven_027 from venda where ven_001=" + std::to_string(id)).find("cliente desistiu"),
              std::string::npos);
    // User 2 is the supervisor who confirmed, not the logged-in user 1.
    EXPECT_EQ(Inteiro("select usu_001_3 from venda where ven_001=" + std::to_string(id)), 2);
    // An empty sale is deleted.
    ASSERT_TRUE(t->NovoRegistro());
    const int vazia = t->IdVenda();
    // No supervisor is queued this time: an empty sale must go without a password.
    t->acCancelarVendaExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Venda cancelada com sucesso!");
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_001=" + std::to_string(vazia)), 0);
}

// FormClose returns whether the window may close. An empty sale is deleted without a question; one
// with lines is asked about, and the window closes only if the cancellation really went through.
TEST_F(VendaBalcao, ClosingTheWindowDeletesAnEmptySaleAndKeepsOneWithLinesUnlessCancelled) {
    {
        auto t = Tela();
        ASSERT_TRUE(t->NovoRegistro());
        EXPECT_TRUE(t->FormClose());
        EXPECT_TRUE(dialogs.Shown().empty());
        EXPECT_EQ(Inteiro("select count(*) from venda"), 0);
    }
    auto t = Tela();
    Lanca(*t, "789");
    const int id = t->IdVenda();
    dialogs.Answer(DialogResult::No);
    EXPECT_FALSE(t->FormClose());
    EXPECT_EQ(dialogs.LastMessage(), "A venda atual está em aberto, gostaria de cancelar?");
    EXPECT_EQ(t->IdVenda(), id);
    // Yes, but the cancellation is refused: the sale is back on the screen.
    dialogs.Answer(DialogResult::Yes);
    // Yes to the question is not enough: the supervisor dialog can still refuse, and then
    // FormClose must return false and keep the sale.
    dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen&) { return 2; });
    EXPECT_FALSE(t->FormClose());
    EXPECT_EQ(t->IdVenda(), id);
    // Cancelled: the window may close.
    dialogs.Answer(DialogResult::Yes);
    // Both replies are needed now, as the closing runs through the same cancellation as the action
    // on the screen.
    Supervisor("gerente", "g2");
    Justificativa("fechando o caixa");
    EXPECT_TRUE(t->FormClose());
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(id)), 2);
}

// One fractional item becomes one line for each product chosen, and the lines share a group number
// in item_fracionado. Line numbers continue after the sale's existing lines, and a second
// fractional item gets the next group.
TEST_F(VendaBalcao, AFractionalItemIsOneGroupOfLinesNumberedAfterTheSalesLines) {
    Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor, mat_021)"
        " values (7, 1, 'PIZZA MUSSARELA', 51, 40, 3, 1, 1, 2), (8, 1, 'PIZZA PORTUGUESA', 52, 50, 3, 1, 1, 2)");
    auto t = Tela();
    Lanca(*t, "789");
    auto meia = [this](std::vector<const char*> codigos) {
        // The list of codes is captured by copy because the handler runs later, after meia has
        // returned and its parameter is gone.
        dialogs.OnModal("TfrmVendaItemFracionado", [codigos](ModalScreen& s) {
            auto& d = TelaDe<TfrmVendaItemFracionado>(s);
            for (const char* c : codigos) {
                d.BuscaProduto(c);
                d.btInserirItemClick();
            }
            d.btConfirmarClick();
            return d.Tag == 1 ? 1 : 2;
        });
    };
    meia({"51", "52"});
    t->acInsereProdutoFracionadoExecute();
    meia({"52", "51"});
    t->acInsereProdutoFracionadoExecute();
    const int id = t->IdVenda();
    TQuery q;
    // Ordinary lines have no group; coalesce shows them as 0.
    AbreSQL(q, "select ite_001, mat_001, ite_002, ite_003, ite_005, coalesce(item_fracionado, 0) as g, ite_013"
               " from vendaitem where ven_001=:v order by ite_001", {id});
    // Two products in an item give each line a quantity of 0.5: 0.5 at 40 is 20 and 0.5 at 50 is
    // 25. The second item was entered in reverse order, so its lines come as 8 and then 7.
    const std::vector<std::tuple<int, int, double, double, double, int>> esperado = {
        {1, kXBurguer, 1, 20, 20, 0}, {2, 7, 0.5, 40, 20, 1}, {3, 8, 0.5, 50, 25, 1},
        {4, 8, 0.5, 50, 25, 2},       {5, 7, 0.5, 40, 20, 2}};
    ASSERT_EQ(q.RecordCount(), int(esperado.size()));
    for (const auto& [ite, mat, qtd, preco, total, grupo] : esperado) {
        EXPECT_EQ(q.FieldByName("ite_001").AsInteger(), ite);
        EXPECT_EQ(q.FieldByName("mat_001").AsInteger(), mat) << ite;
        EXPECT_DOUBLE_EQ(q.FieldByName("ite_002").AsFloat(), qtd) << ite;
        EXPECT_DOUBLE_EQ(q.FieldByName("ite_003").AsFloat(), preco) << ite;
        EXPECT_DOUBLE_EQ(q.FieldByName("ite_005").AsFloat(), total) << ite;
        EXPECT_EQ(q.FieldByName("g").AsInteger(), grupo) << ite;
        q.Next();
    }
    // The burger's 20 plus two items of 20 + 25 each make 110.
    EXPECT_DOUBLE_EQ(Valor("select ven_009 from venda where ven_001=" + std::to_string(id)), 110);
    // A cancelled dialog leaves the sale as it was.
    t->acInsereProdutoFracionadoExecute();
    EXPECT_EQ(Linhas(id), 5);
}

// Runs both pickers through one loop. The choice must show in the prepared product before the line
// is inserted, and the size must then reach the stored line.
TEST_F(VendaBalcao, SizeAndPriceListPickersSetThePreparedPrice) {
    // Gives product 1 more than one price, so that the price list has something to offer; the soft
    // drink keeps a single price.
    Sql("update materiais set valor_tabela2=18, valor_atacado=15 where mat_001=1");
    struct Caso {
        const char* codigo;
        int linha_escolhida;  // -1: the picker is cancelled
        bool happy_hour, lista;
        double preco;
        const char* tamanho;
        const char* descricao;
    } casos[] = {
        {"50", 2, false, false, 50, "G", "PIZZA CALABRESA (GRANDE)"},
        {"50", -1, false, false, 40, "M", "PIZZA CALABRESA"},        // cancelled: default size, normal price
        {"50", 4, true, false, 33, "E", "PIZZA CALABRESA (EXTRA)"},  // the happy hour replaces the size's price
        {"789", 1, false, true, 18, "", "X-BURGUER"},                // "A prazo" from the price list
        {"789", -1, false, true, 20, "", "X-BURGUER"},
        {"12", -1, false, true, 6, "", "REFRIGERANTE LATA"},         // one price: no list shown
    };
    for (const Caso& c : casos) {
        Chave("ckUtilizar_selecao_precos", c.lista);
        // The promotion is open on all seven days and from 00:00 to 23:59, so hh_ativar alone
        // decides whether it applies.
        Sql(std::string("update materiais set hh_ativar=") + (c.happy_hour ? "true" : "false") +
            ", hh_valor=33, hh_inicial='00:00', hh_final='23:59', hh_dia_seg=true, hh_dia_ter=true, hh_dia_qua=true,"
            " hh_dia_qui=true, hh_dia_sex=true, hh_dia_sab=true, hh_dia_dom=true, hh_tipo_balcao=true");
        const char* picker = c.lista ? "TfrmVendaSelecaoPreco" : "TfrmVendaSelecaoTamanho";
        const int linha = c.linha_escolhida;
        dialogs.Clear();
        dialogs.OnModal(picker, [linha](ModalScreen& s) {
            // Both pickers derive from TfrmVendaSelecao, so one handler serves either. A cast to a
            // reference throws if another dialog turns up.
            auto& d = dynamic_cast<TfrmVendaSelecao&>(dynamic_cast<DialogScreen&>(s).Dialog());
            if (linha < 0) {
                d.btCancelarClick();
                return 2;
            }
            d.cxGrid1->SetCurrentRow(linha);
            d.btConfirmarClick();
            return 1;
        });
        auto t = Tela();
        t->edCodProdutoExit(c.codigo);
        ASSERT_TRUE(t->ProdutoPreparado()) << c.codigo;
        EXPECT_DOUBLE_EQ(t->ProdutoAtual().valor_unit, c.preco) << c.codigo << " " << linha;
        EXPECT_EQ(t->ProdutoAtual().descricao, c.descricao);
        // A message box is recorded in the same list, so the kind is checked as well and not just
        // that something was shown.
        const bool mostrado = !dialogs.Shown().empty() && dialogs.Shown().front().Kind == "modal";
        // Only product 12 goes through without a picker, although the selection of prices is
        // switched on for it too.
        EXPECT_EQ(mostrado, std::string(c.codigo) != "12") << c.codigo;
        t->edObservacaoItemKeyDown();
        // Products without sizes may store null, which is compared as an empty text.
        EXPECT_EQ(Texto("select coalesce(tamanho, '') from vendaitem where ven_001=" + std::to_string(t->IdVenda())),
                  c.tamanho);
        // Leaves no sale to resume, and keeps the queries of the next case down to one line.
        Sql("delete from venda");
    }
}

// The seller is asked for before the sale is created, so giving up the picker must leave no row in
// venda.
TEST_F(VendaBalcao, ASellerMustBePickedWhenTheWorkstationAsksForOne) {
    Chave("CKEXIGEVENDEDORBALCAO", true);
    auto t = Tela();
    t->edCodProdutoExit("789");  // the picker is cancelled
    EXPECT_EQ(dialogs.LastMessage(), "Para iniciar uma nova venda, é necessário informar o vendedor!");
    EXPECT_FALSE(t->VendaAberta());
    EXPECT_EQ(Inteiro("select count(*) from venda"), 0);
    dialogs.OnModal("TfrmVendaSelecaoVendedor", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmVendaSelecaoVendedor>(s);
        EXPECT_EQ(d.qrVendedor.FieldByName("id_usuario").AsInteger(), 1);  // the logged-in seller first
        // Row 0 is the logged-in seller; row 1 is the next one, the user with id 3 that the sale
        // must store.
        d.cxGrid1->SetCurrentRow(1);
        d.btConfirmarClick();
        return 1;
    });
    ASSERT_TRUE(t->NovoRegistro());
    EXPECT_EQ(Inteiro("select id_vendedor from venda where ven_001=" + std::to_string(t->IdVenda())), 3);
    // No seller at all: the picker refuses to open.
    Sql("update usuarios set b_funcao_vendedor=false");
    EXPECT_THROW(TfrmVendaSelecaoVendedor(nullptr), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Não foi encontrado nenhum usuário com a função de vendedor!");
}

// The first two parts use the dialog alone, passing it the sale's customer id, CPF and name. The
// last one goes through the window and checks what is written to the sale.
TEST_F(VendaBalcao, TheCustomerDialogKeepsATypedCpfAndTheSaleStoresItsDigits) {
    {
        // A sale's CPF stays when a customer with another CPF is looked up.
        TfrmPDVCliente d(nullptr, 0, "11144477735", "FULANO");
        d.edCodCliente->setText("2");
        // Looking up the customer happens on leaving the code field, so the exit handler is called
        // after the text is set.
        d.edCodClienteExit();
        EXPECT_EQ(d.edCPF->text().toStdString(), "11144477735");
        EXPECT_EQ(d.edNomeCliente->text().toStdString(), "FULANO");
        EXPECT_EQ(d.edEndereco->text().toStdString(), "");
        d.btConfirmaClick();
        // The customer is linked all the same; only the typed CPF and name are kept.
        EXPECT_EQ(d.id_cliente, 2);
        EXPECT_EQ(d.cpf, "11144477735");
    }
    {
        // An empty CPF field takes the customer's; a code that is no number is not found.
        TfrmPDVCliente d(nullptr, 2, "", "");
        EXPECT_EQ(d.edCPF->text().toStdString(), "52998224725");
        EXPECT_EQ(d.edNomeCliente->text().toStdString(), "MARIA DA SILVA");
        d.edCodCliente->setText("abc");
        d.edCodClienteExit();
        EXPECT_EQ(dialogs.LastMessage(), "Cliente não encontrado!");
        EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Warning);
        // An unknown code is cleared from its field, while the CPF taken from the earlier customer
        // stays.
        EXPECT_EQ(d.edCodCliente->text().toStdString(), "");
        EXPECT_EQ(d.edCPF->text().toStdString(), "52998224725");
        // A CPF that does not check is shown as such and still returned.
        d.edCPF->setText("12345678900");
        d.edCPFExit();
        EXPECT_EQ(dialogs.LastMessage(), "CPF/CNPJ inválido");
        d.btConfirmaClick();
        // The failed lookup also drops customer 2, with whom the dialog was opened, so the result
        // carries no customer.
        EXPECT_EQ(d.id_cliente, 0);
        EXPECT_EQ(d.cpf, "12345678900");
        // The dialog is never shown, so isVisible would be false in any case; isVisibleTo tells
        // whether the button would appear with it.
        EXPECT_FALSE(d.btCadastraCliente->isVisibleTo(&d));
    }
    // F4 on the counter sale: the chosen customer and the CPF's digits go into the sale.
    auto t = Tela();
    Lanca(*t, "789");
    dialogs.OnModal("TfrmPDVCliente", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmPDVCliente>(s);
        d.edCodCliente->setText("2");
        d.edCodClienteExit();
        // Replaces the CPF that the lookup has just filled in. The punctuation is there on
        // purpose: the sale must receive the 14 digits only.
        d.edCPF->setText("11.222.333/0001-81");
        d.btConfirmaClick();
        return 1;
    });
    t->acAbreBuscaClienteExecute();
    EXPECT_EQ(Texto("select cli_001 || '|' || cpf_cliente || '|' || nome_cliente from venda where ven_001=" +
                    std::to_string(t->IdVenda())),
              "2|11222333000181|MARIA DA SILVA");
}

// The grid has more rows than the sale has lines: an observation and an option each take an
// indented row below their line. The sale here has 2 lines and shows 4 rows.
TEST_F(VendaBalcao, TheLinesGridShowsObservationsAndOptionsUnderTheirLine) {
    auto t = Tela();
    t->edCodProdutoExit("789");
    t->edObservacaoItem->setText("sem cebola");
    t->edObservacaoItemKeyDown();
    Lanca(*t, "12");
    const int id = t->IdVenda();
    // Written straight to the tables, behind the window's back; the grid knows nothing of it until
    // AtualizaItens reads the lines again.
    Sql("insert into opcional (id_opcional, id_empresa, descricao, valor) values (1, 1, 'BACON', 3.5);"
        "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional, qtde) values (" +
        std::to_string(id) + ", 1, 1, 1, 1); update vendaitem set desconto=2 where ite_001=2");
    t->AtualizaItens();
    std::vector<std::string> textos;
    for (int i = 0; i < t->cdsGrade.RecordCount(); ++i) textos.push_back(t->cxGrid1->Model().DisplayText(i, 1));
    EXPECT_EQ(textos, (std::vector<std::string>{"X-BURGUER", "      Observações: sem cebola", "      Opcional: BACON",
                                                "REFRIGERANTE LATA"}));
    EXPECT_EQ(t->cxGrid1->Model().DisplayText(0, 0), "1");
    // Column 0 holds the line number and not the row: the second line stands in row 3 because two
    // extra rows come before it.
    EXPECT_EQ(t->cxGrid1->Model().DisplayText(3, 0), "2");
    // The discount style belongs to the line with desconto 2 and must not spread to the first
    // line.
    EXPECT_EQ(t->cxGrid1->Model().CellStyle(3, 1), TGridStyle::cxDesconto);
    EXPECT_NE(t->cxGrid1->Model().CellStyle(0, 1), TGridStyle::cxDesconto);
    // The line dialogs need lines; the discount needs the workstation's permission.
    EXPECT_FALSE(t->NovoRegistro());
    EXPECT_EQ(dialogs.LastMessage(), "Venda já encontra-se aberta!");
    // Removes the lines but leaves the sale open, so the message below is about missing lines and
    // not a missing sale.
    Sql("delete from vendaitem");
    t->AtualizaItens();
    for (QAction* a : {t->acCancelarItem, t->acObsItem, t->acOpcionais}) {
        dialogs.Clear();
        a->trigger();
        EXPECT_EQ(dialogs.LastMessage(), "Esta venda não possui itens!") << a->objectName().toStdString();
    }
    Lanca(*t, "789");
    dialogs.Clear();
    // The sale has a line again, so the refusal can only come from the permission
    // ckPermiteDescontoitemBalcao, which this test does not switch on.
    t->acDescontoItemExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Ação não permitida!");
}

// A refused closing must bring the same sale back to the screen. The second part checks that the
// menu offers the window and that its class name is registered.
TEST_F(VendaBalcao, TheClosingScreenRefusalKeepsTheSaleAndTheRibbonOffersTheScreen) {
    auto t = Tela();
    ASSERT_TRUE(t->NovoRegistro());
    const int id = t->IdVenda();
    t->acFecharVendaExecute();  // no active line: the closing screen refuses
    EXPECT_EQ(dialogs.LastMessage(), "Não é possível encerrar esta venda!");
    EXPECT_EQ(t->IdVenda(), id);

    TfrmMenu menu;
    menu.FormCreate();
    GravaLogicoXML("CKPERMITEACESSOBALCAO", true, ArquivoConfiguracao());
    // The permission was written after FormCreate, so the menu has to evaluate its entries again.
    menu.verifica_modulo_sistema();
    EXPECT_TRUE(menu.dxRibbon1->IsEntryVisible("VENDAS/BALCÃO"));
    EXPECT_TRUE(TelaRegistrada("TfrmVendaBalcao"));
}

// Checks the arguments the window passes to the item actions and what it does when they return.
// The first three arguments are the sale, the acting user and the mode.
TEST_F(VendaBalcao, TheLineDialogsOpenTheItemActionsInTheirModeAndRefreshTheTotal) {
    // A stand-in of the item actions: it records its arguments and, in mode 3, cancels the lines.
    static std::vector<std::vector<int>> abertas;
    // The vector is static so that the handler can use it without capturing; it must be emptied in
    // case the test runs more than once in a process.
    abertas.clear();
    RegistraTela("TfrmControleMesaItensAcoes", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        std::vector<int> v;
        for (const Variant& x : a) v.push_back(x.AsInteger());
        abertas.push_back(v);
        // Changes only the lines. The total is left as it was, so the window itself has to bring
        // it up to date afterwards.
        if (v.at(2) == 3) ExecutaSQL("update vendaitem set sit_001=2 where ven_001=" + std::to_string(v.at(0)));
        return std::make_unique<QDialog>(owner);
    });
    // Makes the cancellation of lines ask for a password; the other three actions open without
    // one.
    Chave("CKEXIGIRSENHACANCELAMENTOITENSBALCAO", true);
    Chave("ckPermiteDescontoitemBalcao", true);
    auto t = Tela();
    Lanca(*t, "789");
    const int id = t->IdVenda();
    t->acObsItemExecute();
    t->acDescontoItemExecute();
    t->acOpcionaisExecute();
    dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen&) { return 2; });
    t->acCancelarItemExecute();  // the supervisor refused: nothing opens
    Supervisor("gerente", "g2");
    t->acCancelarItemExecute();
    // Four entries for five calls, as the refused cancellation never opened the screen. The modes
    // are 1, 2, 4 and 3, and the cancellation carries user 2, the supervisor, in place of the
    // logged-in user 1.
    EXPECT_EQ(abertas, (std::vector<std::vector<int>>{
                           {id, 1, 1, 0, 0, 0}, {id, 1, 2, 0, 0, 0}, {id, 1, 4, 0, 0, 0}, {id, 2, 3, 0, 0, 0}}));
    // The cancelled line is still in the table, but the grid leaves it out.
    EXPECT_TRUE(t->cdsGrade.IsEmpty());
    EXPECT_DOUBLE_EQ(Valor("select ven_009 from venda where ven_001=" + std::to_string(id)), 0);
    EXPECT_EQ(t->lbTotalVenda->text().toStdString(), "0,00");
}

// A product found by search must end up in the same prepared state as a typed code, so that the
// same Enter inserts it.
TEST_F(VendaBalcao, TheProductSearchPutsTheChosenCodeThroughTheCodeEntry) {
    auto t = Tela();
    dialogs.OnModal("TfrmBuscaRegistro", [](ModalScreen& s) {
        auto& b = TelaDe<TfrmBuscaRegistro>(s);
        // Finds the row by the product's code, so the test does not depend on the order of the
        // list.
        for (int i = 0; i < b.cxGrid1->Model().rowCount(); ++i)
            if (b.cxGrid1->Model().Value(i, "mat_004").AsInteger() == 13) b.cxGrid1->SetCurrentRow(i);
        return b.btConfirmaClick() ? 1 : 2;
    });
    t->acInserirItemExecute();
    ASSERT_TRUE(t->ProdutoPreparado()) << dialogs.LastMessage();
    EXPECT_EQ(t->ProdutoAtual().descricao, "SUCO NATURAL");
    t->edObservacaoItemKeyDown();
    EXPECT_DOUBLE_EQ(Valor("select ven_009 from venda where ven_001=" + std::to_string(t->IdVenda())), 8.5);
    // Nothing chosen: nothing entered.
    t->acInserirItemExecute();
    EXPECT_FALSE(t->ProdutoPreparado());
}

// Checks the two kinds of promotion, by percentage and by amount per unit, and that the request
// for the customer comes once per sale, not once per line.
TEST_F(VendaBalcao, TheWeekdayPromotionDiscountsTheLineAndTheCustomerIsAskedAfterTheFirstLine) {
    // The weekday chooses the promotion's columns, so the server's time is taken from the test
    // clock instead of the real day.
    DefineFonteDataHoraServidor([] { return Clock::Now(); });  // Tuesday
    // Product 1 gets type 0, ten per cent off; product 3 gets type 1, an amount of 5.00 that holds
    // for size G.
    Sql("insert into promocao (id_material, id_empresa, tipo_desconto, dia_ter, tipo_balcao, desconto_ter_padrao,"
        " desconto_ter_tam_g) values (1, 1, 0, true, true, 10, 0), (3, 1, 1, true, true, 0, 5)");
    Chave("CKSOLICITARCLIENTEVENDABALCAO", true);
    dialogs.OnModal("TfrmVendaSelecaoTamanho", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmVendaSelecaoTamanho>(s);
        d.cxGrid1->SetCurrentRow(2);
        d.btConfirmarClick();
        return 1;
    });
    auto t = Tela();
    Lanca(*t, "3*789");
    Lanca(*t, "2*50");  // "G" at 50.00 less 5.00 a unit
    const int id = t->IdVenda();
    // Three at 20.00 make 60.00, less ten per cent is 54.00. Two at 50.00 make 100.00, less 5.00
    // each is 90.00. Together they give the 144 checked next.
    EXPECT_EQ(Texto("select string_agg(desconto || ' ' || ite_005, '|' order by ite_001) from vendaitem where ven_001=" +
                    std::to_string(id)),
              "6.00 54.00|10.00 90.00");
    EXPECT_DOUBLE_EQ(Valor("select ven_009 from venda where ven_001=" + std::to_string(id)), 144);
    // Screens opened as modal dialogs are recorded with their class name as the text, so this
    // counts how often the customer was asked for.
    int clientes = 0;
    for (const ShownDialog& d : dialogs.Shown()) clientes += d.Text == "TfrmPDVCliente";
    EXPECT_EQ(clientes, 1);
}

// The other sale is uncommitted and so invisible to this connection. Without a lock the window
// would read the same last id and number and use them again; it has to wait for the commit and
// then go on from there.
TEST_F(VendaBalcao, ANewSaleWaitsForAnotherWorkstationsIdAndNumberInsteadOfTakingThemTwice) {
    // Another workstation is inserting its counter sale: id and queue number taken, not committed.
    TConexao outra;
    ConectaTeste(outra);
    int id_outra = 0;
    // Declared outside the block so that it can be joined after the window has created its sale.
    std::thread confirma;
    {
        auto t = std::make_unique<TTransacao>(outra);
        // The id is obtained under a lock that lasts until the transaction ends, which is what
        // holds the window up.
        id_outra = int(ProximoIdBloqueado(outra, "venda", "ven_001", {{"emp_001", 1}}));
        outra.Executa("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, terminal_abertura) values (" +
                      std::to_string(id_outra) + ", 1, 'B', 0, 1, 'CX2')");
        // The transaction moves into the thread and commits after 300 ms, while the main thread is
        // already asking for its new sale.
        confirma = std::thread([t = std::move(t)]() mutable {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            t->Commit();
        });
    }
    auto tela = Tela();
    ASSERT_TRUE(tela->NovoRegistro());
    confirma.join();
    // The other sale took its id and queue number 1, so this one must get the next id and number
    // 2.
    EXPECT_EQ(tela->IdVenda(), id_outra + 1);
    EXPECT_EQ(tela->VendaAtual().nro_venda, 2);
}

}  // namespace

// Two windows of the program on one workstation (each with its connection, as two program
// instances) resume one open sale. While the first one's closing runs, the second one's writes
// are refused at once; once the first one closed the sale, they are refused for good, and so is
// its closing: nothing is written into the closed sale.
TEST_F(VendaBalcao, TwoWindowsResumingOneSaleNeverWriteIntoTheOthersClosing) {
    auto a = Tela();
    // One burger at 20.00 and two soft drinks at 6.00: the sale is worth 32.00, the amount paid
    // further down.
    Lanca(*a, "789");
    Lanca(*a, "2*12");
    const int id = a->IdVenda();
    const std::string v = std::to_string(id);
    TConexao segunda;
    ConectaTeste(segunda);
    // A window works on the default connection, so that is switched to the second one before the
    // window is created. The caller has to switch it back.
    const auto janelaB = [&] {
        DefineConexaoPadrao(&segunda);
        auto b = Tela();
        // Once the sale is closed a new window no longer resumes it; loading it by id puts the
        // window in the state of one opened earlier.
        if (b->IdVenda() != id) b->AbreVenda(id);  // a window opened before the sale closed
        return b;
    };
    // Condenses all that a write could change into one text: status, total, customer, the lines
    // with their sum and statuses, then the counts of cash entries, stock movements and closings.
    // Equal texts before and after mean that nothing was written.
    const auto estado = [&] {
        // Names the first connection explicitly, because the default may be the second one when
        // this runs.
        TQuery q(conexao);
        AbreSQL(q, "select v.sit_001 || '|' || v.ven_009 || '|' || coalesce(v.cli_001::text, '-') || '|' ||"
                   " (select count(*) || '/' || coalesce(sum(ite_005), 0) || '/' || string_agg(sit_001::text, '')"
                   " from vendaitem i where i.ven_001 = v.ven_001) || '|' ||"
                   " (select count(*) from caixaitem c where c.id_venda = v.ven_001) || '|' ||"
                   " (select count(*) from movimentoestoque m where m.id_venda = v.ven_001) || '|' ||"
                   " (select count(*) from encerravenda e where e.ven_001 = v.ven_001) from venda v where v.ven_001 = :v",
               {id});
        return q.Field(0).AsString();
    };
    struct Escrita {
        const char* nome;
        std::function<void(TfrmVendaBalcao&)> faz;
    };
    // The four ways in which a window changes a sale. Each brings the dialog replies it needs, so
    // that a missing reply is not what stops it.
    const std::vector<Escrita> escritas = {
        {"um item", [](TfrmVendaBalcao& b) { Lanca(b, "13"); }},
        {"o cliente",
         [&](TfrmVendaBalcao& b) {
             dialogs.OnModal("TfrmPDVCliente", [](ModalScreen& s) {
                 auto& d = TelaDe<TfrmPDVCliente>(s);
                 d.edCodCliente->setText("2");
                 d.edCodClienteExit();
                 d.btConfirmaClick();
                 return 1;
             });
             b.acAbreBuscaClienteExecute();
         }},
        {"em espera",
         [&](TfrmVendaBalcao& b) {
             dialogs.Answer(DialogResult::Yes);
             b.acMenuExecute();
         }},
        {"cancelar a venda",
         [&](TfrmVendaBalcao& b) {
             Supervisor("gerente", "g2");
             Justificativa("desistiu");
             b.acCancelarVendaExecute();
         }},
    };

    // 1. The first window's closing holds the sale.
    {
        // Takes the same lock as a closing and holds it to the end of the block, while the second
        // connection tries its writes.
        TBloqueioVenda fechamentoA(conexao, 1, id);
        ASSERT_TRUE(fechamentoA.Bloqueia());
        const std::string antes = estado();
        for (const auto& e : escritas) {
            SCOPED_TRACE(e.nome);
            auto b = janelaB();
            ASSERT_EQ(b->IdVenda(), id);
            e.faz(*b);
            EXPECT_EQ(dialogs.LastMessage(), "Esta venda está sendo encerrada em outra estação!");
            EXPECT_EQ(b->IdVenda(), id);  // the window keeps its sale for another try
            EXPECT_EQ(estado(), antes);
            DefineConexaoPadrao(&conexao);
        }
    }

    // 2. The first window closes it.
    DefineConexaoPadrao(&conexao);
    TelaEncerramentoTeste fechamento;
    fechamento.d.id_venda = id;
    fechamento.d.nro_venda = a->VendaAtual().nro_venda;
    fechamento.d.tipo_venda = "B";
    fechamento.d.id_caixa = 1;
    fechamento.d.total_itens = 32;
    fechamento.d.pagamentos[0] = {kDinheiro, 32};
    // The paid amount is derived from the payments, so it is calculated after they are set and
    // before the closing runs.
    fechamento.CalculaValorPago();
    ASSERT_TRUE(TEncerraVenda(fechamento).Executa()) << dialogs.LastMessage();
    const std::string fechada = estado();
    // Status 1, total 32.00, no customer, two lines of status 4 adding up to 32.00, one cash
    // entry, two stock movements and one closing.
    EXPECT_EQ(fechada, "1|32.00|-|2/32.00/44|1|2|1");

    // The same writes again, now after the closing. The refusal is final this time, so the window
    // gives the sale up instead of keeping it for another try.
    for (const auto& e : escritas) {
        SCOPED_TRACE(e.nome);
        auto b = janelaB();
        ASSERT_EQ(b->IdVenda(), id);
        e.faz(*b);
        EXPECT_EQ(dialogs.LastMessage(), "Esta venda já foi encerrada em outra estação!");
        EXPECT_FALSE(b->VendaAberta());  // it left the window
        EXPECT_EQ(estado(), fechada);
        DefineConexaoPadrao(&conexao);
    }
    // The second window's closing, from what its screen read before, is refused too.
    DefineConexaoPadrao(&segunda);
    // Carries the same sale and payments as the first closing, so only the sale's state in the
    // database can stop it.
    TelaEncerramentoTeste outro = fechamento;
    EXPECT_FALSE(TEncerraVenda(outro).Executa());
    EXPECT_EQ(dialogs.LastMessage(), "Esta venda já foi encerrada!");
    // The second connection is local to this test; the default must not go on pointing to it after
    // the end.
    DefineConexaoPadrao(&conexao);
    EXPECT_EQ(estado(), fechada);
}
