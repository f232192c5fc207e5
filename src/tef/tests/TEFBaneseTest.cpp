// The Banese card client against the simulated client (one-line files), and what Banese and
// TicketCar share: an approval confirmed inside the exchange is never undone from here.

#include "tef/DAZaTEFDBanese.h"
#include "tef/DAZaTEFDTicketCar.h"

#include "TEFComponenteTeste.h"
#include "base/FileUtils.h"
#include "support/tef/GerenciadorTEFSimulado.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

using namespace vantre;
using namespace vantre::test;
namespace fs = std::filesystem;

namespace {

// Runs the component against a simulated card client that answers through files and keeps a ledger
// of what it was asked. The tests compare three records of one exchange: the lines the client
// received, the backups on disk and the messages shown to the operator. The client works on its
// own while the test goes on, so a check on its state first waits for it, and a check that nothing
// was sent first allows time for a late message. Handlers are bound before the operation that
// fires them.
bool Contem(const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Pads by bytes, not characters, so it fits plain ASCII lines. An accented UTF-8 line would come
// out short and has to be padded by hand.
std::string Coluna(const std::string& s) {
    std::string r = s;
    r.resize(40, ' ');
    return r;
}

// The ledger as the simulator writes it after taking a request.
EstadoLancamentoTEF EsperaEstado(const GerenciadorTEFSimulado& gp, size_t i, EstadoLancamentoTEF estado) {
    // Polls up to 3000 times with a pause of 1 ms, so a state that does not come costs a few
    // seconds instead of hanging the test.
    for (int n = 0; n < 3000; ++n) {
        const auto r = gp.Razao();
        if (r.size() > i && r[i].Estado == estado) return estado;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // After the wait runs out, the state actually found is returned, so the failed comparison
    // shows it. An entry that was not written counts as Desfeita, which also fails a comparison
    // with Confirmada.
    const auto r = gp.Razao();
    return r.size() > i ? r[i].Estado : EstadoLancamentoTEF::Desfeita;
}

std::vector<std::string> Backups(ComponenteTEFTeste& c, const std::string& nome) {
    return ListaArquivos(IncluiBarra(c.t.PathBackup()) + "DAZa_" + nome + "_*.tef");
}

}  // namespace

TEST(TEFBanese, AnApprovalIsBackedUpBeforeItsConfirmationFile) {
    ComponenteTEFTeste c;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Banese);
    // The literal is split before BITO because a hex escape takes in as many hex digits as follow,
    // and the B would be read as part of it.
    gp.Config().LinhasComprovante = {"BANESE CARD", "VALOR R$ 10,50", "CART\xC3\x83O D\xC3\x89" "BITO"};
    // The simulator counts the files matching this pattern as each message arrives. That makes the
    // order visible: 0 backups at the sale, 1 at the confirmation.
    gp.Config().Observar = c.t.PathBackup() + "/DAZa_Banese_*.tef";
    gp.Aplicar();
    gp.Iniciar();
    c.t.Inicializar(TDAZaTEFDTipo::gpBanese);
    ASSERT_TRUE(c.t.CRT(10.50, "03", "456"));

    ASSERT_TRUE(gp.EsperaRecebidas(2));
    const auto r = gp.Recebidas();
    // The amount goes in cents, padded with zeros to twelve digits: 10.50 is 000000001050.
    EXPECT_EQ(r[0].Linha, "SP0001TTTTC000000001050");
    EXPECT_EQ(r[1].Linha, "CF0000TTTT00");
    EXPECT_EQ(r[0].Observados, 0);
    EXPECT_EQ(r[1].Observados, 1) << "the backup is on disk when the client is told to confirm";
    EXPECT_EQ(EsperaEstado(gp, 0, EstadoLancamentoTEF::Confirmada), EstadoLancamentoTEF::Confirmada);

    ASSERT_EQ(c.t.RespostasPendentes().Count(), 1);
    // The pointer borrows the entry owned by the pending list, so it is used before the closing
    // and not after it.
    auto* p = dynamic_cast<TDAZaTEFDRespBanese*>(&c.Pendente(0));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->TransacaoAprovada());
    EXPECT_TRUE(p->CNFEnviado());
    EXPECT_EQ(p->TipoGP, TDAZaTEFDTipo::gpBanese);
    EXPECT_EQ(p->NSU.size(), 6u) << "the time of the exchange stands for the NSU";
    EXPECT_EQ(p->ModalidadePagtoDescrita, "T.E.F.");
    EXPECT_EQ(p->TextoEspecialOperador, "IMPRIMINDO...");
    EXPECT_DOUBLE_EQ(p->ValorTotal, 10.50);
    EXPECT_EQ(p->IndiceFPG_ECF(), "03");
    // CARTÃO DÉBITO has 13 characters but 15 bytes in UTF-8; 27 blanks bring it to 40 characters,
    // where Coluna would add 25.
    const std::vector<std::string> via = {Coluna("BANESE CARD"), Coluna("VALOR R$ 10,50"), std::string("CARTÃO DÉBITO") + std::string(27, ' ')};
    EXPECT_EQ(p->ImagemComprovante1aVia, via);
    EXPECT_EQ(p->ImagemComprovante2aVia, via);
    EXPECT_EQ(p->QtdLinhasComprovante, 3);

    // the backup: escaped receipt, the confirmation already sent; it reads back as the same answer
    const auto backups = Backups(c, "Banese");
    ASSERT_EQ(backups.size(), 1u);
    const std::string texto = c.pasta.Read("TEF/" + backups[0]);
    EXPECT_NE(texto.find("899-001 = S\r\n"), std::string::npos);
    // The receipt is stored in one field, so its line breaks are escaped; a raw CRLF would end the
    // field. The first line has 11 characters and 29 blanks, padded to the 40 columns.
    EXPECT_NE(texto.find("121-000 = BANESE CARD" + std::string(29, ' ') + "\\x0D\\x0AVALOR"), std::string::npos);
    EXPECT_NE(texto.find("CART\\xC3O D\\xC9BITO"), std::string::npos);
    // A fresh object reads the file, so the values compared come from the disk and not from
    // memory.
    TDAZaTEFDRespBanese lida;
    lida.LeArquivo(c.t.PathBackup() + "/" + backups[0]);
    EXPECT_EQ(lida.ImagemComprovante1aVia, via);
    EXPECT_EQ(lida.NSU, p->NSU);
    EXPECT_TRUE(lida.CNFEnviado());
    EXPECT_TRUE(fs::exists(c.pasta.File("bcard/resposta.txt"))) << "the client's answer is kept for a reprint";

    // the closing confirms nothing more: the client already has it
    c.t.ConfirmarTransacoesPendentes();
    // Gives an unwanted second confirmation time to arrive; counting at once would pass even if
    // one were on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(gp.Recebidas().size(), 2u);
    EXPECT_TRUE(Backups(c, "Banese").empty());
}

TEST(TEFBanese, ARefusalShowsTheClientsTextAndLeavesNoBackup) {
    ComponenteTEFTeste c;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Banese);
    gp.Config().Recusar = true;
    gp.Config().TextoRecusa = "SALDO INSUFICIENTE";
    gp.Aplicar();
    gp.Iniciar();
    c.t.Inicializar(TDAZaTEFDTipo::gpBanese);
    // A refusal is an ordinary outcome: CRT returns false and throws nothing, and the request and
    // answer files of the exchange are gone afterwards.
    EXPECT_FALSE(c.t.CRT(7.00, "01"));
    EXPECT_TRUE(c.Mostrou("opmOK: SALDO INSUFICIENTE"));
    EXPECT_EQ(c.t.RespostasPendentes().Count(), 0);
    EXPECT_TRUE(Backups(c, "Banese").empty());
    EXPECT_FALSE(fs::exists(c.pasta.File("bcard/resposta.txt")));
    EXPECT_FALSE(fs::exists(c.pasta.File("bcard/resp/resposta.txt")));
    EXPECT_FALSE(fs::exists(c.pasta.File("bcard/req/pergunta.txt")));
    EXPECT_EQ(gp.Recebidas().size(), 1u) << "no confirmation for a refusal";

    // A cheque query returns false without reaching the client: the count stays at the one message
    // of the refused sale.
    EXPECT_FALSE(c.t.CHQ(7.00, "01"));
    EXPECT_EQ(gp.Recebidas().size(), 1u);
    try {
        c.t.AtivarGP(TDAZaTEFDTipo::gpBanese);
        ADD_FAILURE();
    } catch (const EDAZaTEFDErro& e) {
        EXPECT_EQ(e.Message(), "CliBanese não pode ser ativado localmente");
    }
}

TEST(TEFBanese, AdministrativeOptions) {
    ComponenteTEFTeste c;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Banese);
    gp.Iniciar();
    c.t.Inicializar(TDAZaTEFDTipo::gpBanese);
    auto& banese = c.t.Gerenciador<TDAZaTEFDBanese>(TDAZaTEFDTipo::gpBanese);
    int opcao = 1;
    // The handler reads opcao each time it is called, so assigning the variable later in the test
    // is enough to choose another administrative option.
    banese.OnObtemInformacao = [&](int& o) { o = opcao; };
    std::vector<bool> bloqueios;
    // Setting tratado reports the lock as handled by the application. The calls are recorded to
    // show that the first one locks and the last one unlocks, even though a print fails in
    // between.
    c.t.OnBloqueiaMouseTeclado = [&](bool b, bool& tratado) {
        bloqueios.push_back(b);
        tratado = true;
    };

    // 1, nothing to reprint yet
    EXPECT_THROW(c.t.ADM(TDAZaTEFDTipo::gpBanese), EDAZaTEFArquivo);
    // The missing answer is both told to the operator and raised as an exception, so a caller of
    // ADM has to expect the throw.
    EXPECT_TRUE(c.Mostrou("opmOK: Não existe arquivo de resposta para imprimir"));

    // 1, the last answer reprinted: its receipt in 40-column pieces, the last one shorter
    c.pasta.Write("bcard/resposta.txt", "RP0001TTTTC0000001" "00" "    " + std::string(40, 'A') + std::string(40, 'B') +
                                            "CCCCC\r\n");
    // Earlier messages are dropped so that the checks below see just what this reprint shows.
    c.mensagens.clear();
    c.ponte.FalharImprimeVia = 1;
    c.ponte.Respostas = {mrYes};
    EXPECT_TRUE(c.t.ADM(TDAZaTEFDTipo::gpBanese));
    // The first open and close belong to the failed attempt, whose print leaves no entry. The
    // second attempt opens a new report, prints and closes it.
    const std::vector<std::string> ecf = {"opeAbreGerencial", "opeFechaGerencial", "opeAbreGerencial",
                                          "Via trGerencial 1", "opeFechaGerencial"};
    EXPECT_EQ(c.ponte.Comandos, ecf) << "a failed print closes the open report and tries again";
    // The kept receipt has 85 characters and is cut into 40, 40 and 5. The last piece is not
    // padded.
    const std::vector<std::string> linhas = {std::string(40, 'A'), std::string(40, 'B'), "CCCCC"};
    ASSERT_EQ(c.ponte.Vias.size(), 1u);
    EXPECT_EQ(c.ponte.Vias[0], linhas);
    EXPECT_TRUE(c.Mostrou("opmYesNo: Impressora não responde\r\nDeseja imprimir novamente ?"));
    EXPECT_TRUE(c.Mostrou("opmExibirMsgOperador: IMPRIMINDO..."));
    EXPECT_TRUE(c.Mostrou("opmRemoverMsgOperador: "));
    ASSERT_FALSE(bloqueios.empty());
    EXPECT_TRUE(bloqueios.front());
    EXPECT_FALSE(bloqueios.back());
    EXPECT_TRUE(gp.Recebidas().empty()) << "a reprint of the kept answer asks the client nothing";

    // A printer that keeps failing: tried again only a bounded number of times, then given up.
    c.mensagens.clear();
    c.ponte.FalharImprimeVia = 1000;
    // There are plenty of yes answers, so the operator's replies are not what ends the loop. With
    // n attempts the question appears n - 1 times, since the last failure gives up without asking.
    c.ponte.Respostas.assign(20, mrYes);
    c.t.ADM(TDAZaTEFDTipo::gpBanese);
    EXPECT_EQ(std::count(c.mensagens.begin(), c.mensagens.end(),
                         "opmYesNo: Impressora não responde\r\nDeseja imprimir novamente ?"),
              TDAZaTEFD::kTentativasImpressao - 1);
    EXPECT_TRUE(c.Mostrou("O comprovante não foi impresso após " + std::to_string(TDAZaTEFD::kTentativasImpressao) +
                          " tentativas."));
    // The printer works again from here; otherwise the reports below would fail as well.
    c.ponte.FalharImprimeVia = 0;
    c.ponte.Respostas.clear();

    // 3, the movement report, kept apart, no confirmation; 2, the client's reprint, confirmed
    opcao = 3;
    EXPECT_TRUE(c.t.ADM(TDAZaTEFDTipo::gpBanese));
    // The simulator's count runs through the whole test. The movement request is its first message
    // because the reprints above came from the kept file.
    ASSERT_TRUE(gp.EsperaRecebidas(1));
    EXPECT_EQ(gp.Recebidas()[0].Linha, "SP0001TTTTM");
    // The first printed copy is the successful reprint; the run with the failing printer added
    // none.
    ASSERT_EQ(c.ponte.Vias.size(), 2u);
    EXPECT_EQ(c.ponte.Vias[1].at(0).rfind("BANESE CARD - MOVIMENTO", 0), 0u);
    EXPECT_TRUE(fs::exists(c.pasta.File("bcard/copiamovimento.txt")));
    opcao = 2;
    EXPECT_TRUE(c.t.ADM(TDAZaTEFDTipo::gpBanese));
    // Three messages in all: the movement request, then the reprint request and its confirmation.
    ASSERT_TRUE(gp.EsperaRecebidas(3));
    EXPECT_EQ(gp.Recebidas()[1].Linha, "SP0001TTTTL");
    EXPECT_EQ(gp.Recebidas()[2].Linha, "CF0000TTTT00");
    // The client's reprint is confirmed to it but adds no pending transaction, so the closing has
    // nothing to settle for it.
    EXPECT_EQ(c.t.RespostasPendentes().Count(), 0);
}

// Banese's client confirms inside its exchange and TicketCar's needs no confirmation: neither can
// be undone from the point of sale. A closing's undo or a start-up after a stop must not count
// such a charge as undone.
TEST(TEFClientesDoCartao, ConfirmedApprovalsAreNeverUndoneFromHere) {
    for (const auto kind : {TDAZaTEFDTipo::gpBanese, TDAZaTEFDTipo::gpTicketCar}) {
        const bool banese = kind == TDAZaTEFDTipo::gpBanese;
        ComponenteTEFTeste c;
        GerenciadorTEFSimulado gp(banese ? ConjuntoTEF::Banese : ConjuntoTEF::TicketCar);
        if (banese) gp.Iniciar();
        // -1 tells an event that did not fire from one that fired with an empty list, which is the
        // result expected here.
        int desfeitas = -1;
        c.t.OnDepoisCancelarTransacoes = [&](TDAZaTEFDRespostasPendentes& l) { desfeitas = l.Count(); };
        c.t.Inicializar(kind);
        const std::string nome = c.t.Gerenciador(kind)->Name();

        // the closing gives up: the pending approval is not undone, the operator is sent to the card's program
        ASSERT_TRUE(c.t.CRT(12.00, "01")) << nome;
        EXPECT_EQ(EsperaEstado(gp, 0, EstadoLancamentoTEF::Confirmada), EstadoLancamentoTEF::Confirmada) << nome;
        // Taken after the ledger shows the confirmation, so that message is already counted and a
        // later difference can come just from the cancelling.
        const size_t pedidos = gp.Recebidas().size();
        c.t.CancelarTransacoesPendentes();
        EXPECT_TRUE(c.Mostrou("opmOK: Cancele a transação no aplicativo do cartão.\n" + nome + " - NSU: ")) << nome;
        EXPECT_TRUE(c.Mostrou(" - Valor: 12,00")) << nome;
        EXPECT_FALSE(c.Mostrou("opmYesNo")) << nome << ": trying again cannot help";
        EXPECT_EQ(desfeitas, 0) << nome << ": nothing counts as undone";
        EXPECT_EQ(gp.Recebidas().size(), pedidos) << nome << ": nothing is sent to the client";
        EXPECT_EQ(gp.Razao()[0].Estado, EstadoLancamentoTEF::Confirmada) << nome;
        // The backup goes once the operator has been told; a leftover would be taken up again at
        // the next start-up.
        EXPECT_TRUE(Backups(c, nome).empty()) << nome;

        // stopped after two approvals of one sale: the next start-up finds both backups and does the same
        // for each (they are not taken for copies of one another)
        ASSERT_TRUE(c.t.CRT(8.00, "01")) << nome;
        ASSERT_TRUE(c.t.CRT(9.00, "01")) << nome;
        ASSERT_EQ(Backups(c, nome).size(), 2u) << nome;
        // A second component plays the program after its restart. It shares the clock, the waits
        // and the handlers of the first, so its messages land in the same list.
        TDAZaTEFD depois;
        depois.RelogioMs = c.t.RelogioMs;
        depois.Dormir = c.t.Dormir;
        depois.OnExibeMsg = c.t.OnExibeMsg;
        depois.OnComandaECF = c.t.OnComandaECF;
        depois.OnComandaECFAbreVinculado = c.t.OnComandaECFAbreVinculado;
        depois.OnComandaECFImprimeVia = c.t.OnComandaECFImprimeVia;
        depois.OnInfoECF = c.t.OnInfoECF;
        depois.OnDepoisCancelarTransacoes = c.t.OnDepoisCancelarTransacoes;
        c.mensagens.clear();
        desfeitas = -1;
        int confirmadas = 0;
        bool primeira = true;
        // The first backup, of 8,00, is kept and the second, of 9,00, is not. Hence the message
        // about 9,00 and none about 8,00, with one transaction reported as confirmed and none as
        // undone.
        depois.OnResolverPendente = [&](TDAZaTEFDResp&, bool& confirmar) {
            confirmar = primeira;  // the application knows the first one belongs to a sale it keeps
            primeira = false;
        };
        depois.OnDepoisConfirmarTransacoes = [&](TDAZaTEFDRespostasPendentes& l) { confirmadas = l.Count(); };
        const size_t antes = gp.Recebidas().size();
        depois.Inicializar(kind);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(gp.Recebidas().size(), antes) << nome << ": each backup was confirmed inside its exchange, once";
        EXPECT_TRUE(c.Mostrou(" - Valor: 9,00")) << nome;
        EXPECT_FALSE(c.Mostrou(" - Valor: 8,00")) << nome;
        EXPECT_EQ(confirmadas, 1) << nome;
        EXPECT_EQ(desfeitas, 0) << nome;
        // Ledger entries follow the order of the sales: 0 is 12,00, 1 is 8,00 and 2 is 9,00. The
        // one the application gave up stays confirmed at the client.
        EXPECT_EQ(EsperaEstado(gp, 2, EstadoLancamentoTEF::Confirmada), EstadoLancamentoTEF::Confirmada) << nome;
        EXPECT_EQ(gp.Razao()[1].Estado, EstadoLancamentoTEF::Confirmada) << nome;
        EXPECT_TRUE(Backups(c, nome).empty()) << nome << ": told once, not taken up again";
    }
}

TEST(TEFBanese, EscapedFieldTexts) {
    // The backslash is itself escaped, as 5C; otherwise a text that happened to hold \x0D would
    // come back as a line break. Accented letters use their CP1252 byte, so Ç is C7, while plain
    // ASCII such as ~ stays.
    EXPECT_EQ(EscaparTextoTEF("A\\B\r\nÇ~"), "A\\x5CB\\x0D\\x0A\\xC7~");
    EXPECT_EQ(DesescaparTextoTEF("A\\x5CB\\x0D\\x0A\\xC7~"), "A\\B\r\nÇ~");
    EXPECT_EQ(DesescaparTextoTEF("\\xZZ \\x4"), "\\xZZ \\x4") << "what is not an escape stays";

    // TicketCar's answer is read with every field unescaped; Banese's only in its receipt
    const char* texto = "121-000 = L1\\x0D\\x0AL\\xC72\r\n131-000 = INSTITUI\\xC7\\xC3O\r\n505-000 = 3\r\n"
                        "899-130 = MSG\r\n";
    // Both kinds of answer load the same text, so a difference below comes from how each class
    // reads its fields.
    TDAZaTEFDRespBanese b;
    b.Conteudo.CarregaTexto(texto);
    b.ConteudoToProperty();
    TDAZaTEFDRespTicketCar t;
    t.Conteudo.CarregaTexto(texto);
    t.ConteudoToProperty();
    const std::vector<std::string> via = {"L1", "LÇ2"};
    EXPECT_EQ(b.ImagemComprovante1aVia, via);
    EXPECT_EQ(t.ImagemComprovante1aVia, via);
    EXPECT_EQ(b.Instituicao, "INSTITUI\\xC7\\xC3O");
    EXPECT_EQ(t.Instituicao, "INSTITUIÇÃO");
    EXPECT_EQ(b.QtdParcelas, 3);
    EXPECT_EQ(t.QtdParcelas, 0) << "505 is left to the common handling";
    EXPECT_EQ(b.TextoEspecialOperador, "MSG");
    EXPECT_EQ(t.TextoEspecialOperador, "");
}

TEST(TEFBanese, ConfirmingAndReprintingWhatTheBackupsHold) {
    ComponenteTEFTeste c;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Banese);
    gp.Iniciar();
    c.t.Inicializar(TDAZaTEFDTipo::gpBanese);
    c.pasta.Write("TEF/DAZa_Banese_001.tef", "134-000 = 101010\r\n899-001 = N\r\n899-102 = 77\r\n");
    c.pasta.Write("TEF/DAZa_Banese_002.tef", "134-000 = 111111\r\n899-001 = N\r\n899-102 = 77\r\n");
    c.pasta.Write("TEF/DAZa_Banese_003.tef", "134-000 = 121212\r\n899-001 = S\r\n899-102 = 78\r\n");
    // Backups 001 and 002 share the value 77 in 899-102, so the second is passed over and its file
    // stays. 001 is marked N and gets the one confirmation; 003 is marked S and is listed for
    // reprinting without another. The files of both listed ones are removed.
    c.t.Gerenciador<TDAZaTEFDBanese>(TDAZaTEFDTipo::gpBanese).ConfirmarEReimprimirTransacoesPendentes();
    EXPECT_TRUE(c.Mostrou("opmOK: Transação TEF efetuada.\r\nFavor Re-Imprimir Ultimo Cupom \r\nNSU: 101010\r\nNSU: 121212\r\n"));
    ASSERT_TRUE(gp.EsperaRecebidas(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(gp.Recebidas().size(), 1u) << "one confirmation: the third was confirmed already";
    EXPECT_EQ(gp.Recebidas()[0].Linha, "CF0000TTTT00");
    EXPECT_EQ(Backups(c, "Banese"), std::vector<std::string>{"DAZa_Banese_002.tef"})
        << "a second transaction of a document already processed stays";
}
