// The component against the simulated manager program (a real process on temporary folders):
// payments, confirmations, undoing, the manager's faults, and the recovery at the next start.

#include "tef/DAZaTEFD.h"

#include "TEFComSimulador.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

using namespace vantre;
using namespace vantre::test;
namespace fs = std::filesystem;

// Follows one payment in two halves: after CRT the approval sits in the backup file, the manager's
// response file and the pending list, and the ledger calls it pending; all three must be empty
// again once the vouchers are printed.
TEST_F(TEFContraSimulador, ApprovedCardIsBackedUpThenPrintedAndConfirmed) {
    gp.Iniciar();
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(50, "01", "123"));

    // Field 899-002 carries the payment index given to CRT, so the backup holds that index besides
    // the manager's own fields such as 009-000.
    const std::string backup = pasta.Read("TEF/DAZa_TEF_DIAL_001.tef");
    EXPECT_NE(backup.find("009-000 = 0\r\n"), std::string::npos);
    EXPECT_NE(backup.find("899-002 = 01\r\n"), std::string::npos);
    EXPECT_TRUE(Existe(gp.Arquivos().ArqResp));  // kept until the confirmation
    ASSERT_EQ(t->RespostasPendentes().Count(), 1);
    ASSERT_EQ(gp.Razao().size(), 1u);
    EXPECT_EQ(gp.Razao()[0].Estado, EstadoLancamentoTEF::Pendente);
    // The ledger keeps whole cents: 50 becomes 5000.
    EXPECT_EQ(gp.Razao()[0].ValorCentavos, 5000);
    // Every operation starts with an is-alive exchange.
    EXPECT_EQ(Cabecalhos(), (std::vector<std::string>{"ATV", "ATV", "CRT"}));

    // CRT sent the printer no command, so the bridge would still say "V". The test sets "L" by
    // hand, in the place of an application that has closed its coupon, before the vouchers are
    // asked for.
    ecf.Estado = "L";
    t->ImprimirTransacoesPendentes();
    EXPECT_EQ(gp.Razao()[0].Estado, EstadoLancamentoTEF::Confirmada);
    EXPECT_FALSE(Existe(Backup(1)));
    EXPECT_FALSE(Existe(gp.Arquivos().ArqResp));
    EXPECT_EQ(t->RespostasPendentes().Count(), 0);
    // The whole list is compared, so this also proves that CRT itself sent nothing to the printer.
    // Line feeds separate the two copies, and the linked receipt is closed after the second.
    EXPECT_EQ(ecf.Comandos, (std::vector<std::string>{"Vinculado 01 50,00", "Via trVinculado 1", "opePulaLinhas",
                                                      "Via trVinculado 2", "opeFechaVinculado"}));
    EXPECT_TRUE(ecf.Mostrou("Destaque a 1ª Via"));
    EXPECT_EQ(ecf.Vias[0].size(), 4u);
}

// The cards of 30 and 20 add up to the bridge's default subtotal of 50. With multiple cards on,
// asking for the second one confirms the first, while the second stays pending until its own
// voucher is printed.
TEST_F(TEFContraSimulador, SecondCardConfirmsTheFirst) {
    gp.Iniciar();
    t->SetMultiplosCartoes(true);
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(30, "01"));
    ASSERT_TRUE(t->CRT(20, "02"));
    const auto razao = gp.Razao();
    ASSERT_EQ(razao.size(), 2u);
    EXPECT_EQ(razao[0].Estado, EstadoLancamentoTEF::Confirmada);
    EXPECT_EQ(razao[1].Estado, EstadoLancamentoTEF::Pendente);
    // The backup of a confirmed card is not deleted here but marked with 899-001 = S. The next
    // start can then tell it from a card that is still pending, and cancel it instead of undoing
    // it.
    EXPECT_NE(pasta.Read("TEF/DAZa_TEF_DIAL_001.tef").find("899-001 = S\r\n"), std::string::npos);
    EXPECT_TRUE(Existe(Backup(2)));
    // The confirmation went out before the second card was asked for.
    const auto h = Cabecalhos();
    const auto cnf = std::find(h.begin(), h.end(), "CNF");
    ASSERT_NE(cnf, h.end());
    // The second card's CRT has to be searched from the end, since a forward search would stop at
    // the first card's. The base() of a reverse iterator points one past the element: for a last
    // CRT at index 6 it gives 7, hence the -1.
    EXPECT_LT(cnf - h.begin(), std::find(h.rbegin(), h.rend(), "CRT").base() - 1 - h.begin());
}

// The first card leaves 50 - 30 = 20 to pay, and the refused one was to cover exactly that.
// Answering no to other forms of payment gives up the sale: the pending card is undone and the
// coupon cancelled inside the same CRT call.
TEST_F(TEFContraSimulador, RefusedWholeBalanceAsksAndNoUndoesThePendingCard) {
    gp.Iniciar();
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(30, "01"));
    gp.SetRecusar(true);
    // The answer is queued before the call because the question is asked within CRT. An empty
    // queue would answer mrNo too; the line makes the choice visible.
    ecf.Respostas.push_back(mrNo);
    EXPECT_FALSE(t->CRT(20, "02"));
    EXPECT_TRUE(ecf.Mostrou("Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?"));
    EXPECT_EQ(gp.Razao()[0].Estado, EstadoLancamentoTEF::Desfeita);
    EXPECT_EQ(ecf.Contar("opeCancelaCupom"), 1);
    EXPECT_EQ(t->RespostasPendentes().Count(), 0);
    EXPECT_FALSE(Existe(Backup(1)));
    EXPECT_TRUE(ecf.Mostrou("Última Transação TEF foi cancelada"));
}

TEST_F(TEFContraSimulador, ManagerThatDoesNotAnswerIsReportedOrStartedOnce) {
    // Not running: the status never comes.
    EXPECT_EQ(ErroDe([&] { t->Inicializar(TDAZaTEFDTipo::gpTefDial); }), "O gerenciador padrão TEF_DIAL não está ativo !");
    EXPECT_FALSE(t->Inicializado(TDAZaTEFDTipo::gpTefDial));
    EXPECT_FALSE(Existe(gp.Arquivos().ArqReq));  // a manager started later finds no stale request
    // With AutoAtivarGP the program is started (without a shell) and asked again.
    t->SetAutoAtivarGP(true);
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    EXPECT_TRUE(t->Inicializado());
    // One start is enough for the second Inicializar to succeed: the component starts the program,
    // asks again and does not start it a second time.
    EXPECT_EQ(gp.Partidas(), 1);
    EXPECT_TRUE(ecf.Mostrou("O Gerenciador Padrão não está ativo e será ativado automaticamente!"));
}

TEST_F(TEFContraSimulador, StatusOfAnotherRequestIsACommunicationFailure) {
    // Both scripts must end in the same error: a status with another request's id and a status
    // without its trailer.
    for (RoteiroSimuladorTEF r : {RoteiroSimuladorTEF::OutroID, RoteiroSimuladorTEF::SemTrailer}) {
        gp.SetRoteiro(r);
        gp.Iniciar();
        // ErroDe would give the message but lose the type. The catch takes just
        // EDAZaTEFDSTSInvalido, so another exception fails the test, and ADD_FAILURE names the
        // script that raised nothing.
        try {
            t->Inicializar(TDAZaTEFDTipo::gpTefDial);
            ADD_FAILURE() << NomeRoteiro(r);
        } catch (const EDAZaTEFDSTSInvalido& e) {
            EXPECT_EQ(e.Message(), "Falha na comunicação com o Gereciador Padrão: TEF_DIAL");
        }
        // The manager is stopped at the end of each round, so that the next script is set before a
        // fresh start.
        gp.Matar();
    }
}

TEST_F(TEFContraSimulador, ResponseOfAnotherRequestIsDroppedAndWaitedFor) {
    gp.SetRoteiro(RoteiroSimuladorTEF::RespostaOutroID);
    gp.Iniciar();
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(50, "01"));
    // One entry, not two: the dropped response leaves no trace in the pending list.
    EXPECT_EQ(t->RespostasPendentes().Count(), 1);
}

// A response dropped for another request's id is deleted while the manager waits to write the
// right one in its place: a file that reappears at once is the manager's next answer, not a
// failed deletion; only a deletion that itself fails is one.
TEST(ApagarArquivoTEF, OnlyADeletionThatFailsIsAnError) {
    // The process id in the folder's name keeps test runs at the same time from deleting each
    // other's files.
    const fs::path pasta = fs::temp_directory_path() / ("vantre-apagar-" + std::to_string(::getpid()));
    fs::create_directories(pasta / "pasta");
    { std::ofstream(pasta / "resp.001") << "000-000 = CRT\r\n"; }
    EXPECT_NO_THROW(ApagarArquivoTEF((pasta / "resp.001").string()));
    EXPECT_FALSE(fs::exists(pasta / "resp.001"));
    EXPECT_NO_THROW(ApagarArquivoTEF((pasta / "resp.001").string()));  // already gone
    EXPECT_NO_THROW(ApagarArquivoTEF(""));
    // The folder is empty on purpose: std::filesystem::remove deletes an empty folder without an
    // error, so a bare call to it would not raise what is expected here.
    EXPECT_THROW(ApagarArquivoTEF((pasta / "pasta").string()), EDAZaTEFArquivo);  // a folder is no file
    fs::remove_all(pasta);
}

TEST_F(TEFContraSimulador, AmountsAreCheckedBeforeAnyFileIsWritten) {
    gp.Iniciar();
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    // Counted after Inicializar, whose is-alive request has already reached the manager; what is
    // compared at the end is just what the refused calls sent.
    const size_t antes = gp.Recebidas().size();
    EXPECT_EQ(ErroDe([&] { t->CRT(0, "01"); }), "Valor inválido");
    EXPECT_EQ(ErroDe([&] { t->CRT(-5, "01"); }), "Valor inválido");
    // The balance is 50, so one cent more is already too much while no change has been allowed.
    EXPECT_EQ(ErroDe([&] { t->CRT(50.01, "01"); }), "Operação TEF deve ser limitada ao Saldo restante a Pagar");
    // Allowing change moves the limit to 50 + 10 = 60: 60.02 is refused with the message about
    // change, and 60.00, exactly on the limit, is accepted at the end of the test.
    t->TrocoMaximo = 10;
    EXPECT_EQ(ErroDe([&] { t->CRT(60.02, "01"); }), "Operação TEF permite Troco Máximo de R$ 10,00");
    ecf.Estado = "L";
    EXPECT_EQ(ErroDe([&] { t->CRT(10, "01"); }),
              "ECF deve estar em Estado de \"Venda\", \"Pagamento\" ou \"Não Fiscal\"");
    // The count is unchanged, so the refused calls did not even send the is-alive request that
    // comes before an operation.
    EXPECT_EQ(gp.Recebidas().size(), antes);
    ecf.Estado = "V";
    EXPECT_TRUE(t->CRT(60.00, "01"));
}

TEST_F(TEFContraSimulador, LastCardMustPayTheWholeBalance) {
    gp.Iniciar();
    t->SetMultiplosCartoes(true);
    t->SetNumeroMaximoCartoes(2);
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(30, "01"));
    // This is the second card of two and 50 - 30 = 20 is still owed. Paying 10 would leave 10 for
    // a third card that is not allowed, so only the full 20 passes.
    EXPECT_EQ(ErroDe([&] { t->CRT(10, "01"); }),
              "Multiplos Cartões Limitado a 2 operações.\nEsta Operação TEF deve ser igual ao Saldo a Pagar");
    EXPECT_TRUE(t->CRT(20, "01"));
    // Nothing is owed any more. With change of up to 5 allowed, an amount of 1 is within the
    // limit, so it is the number of cards that refuses this call.
    t->TrocoMaximo = 5;
    EXPECT_EQ(ErroDe([&] { t->CRT(1, "01"); }), "Multiplos Cartões Limitado a 2 operações.");
}

TEST_F(TEFContraSimulador, LogWithDebugKeepsNoCardHolderData) {
    // The extra fields go into the manager's answers, so the log would show them if the debug
    // output copied the response as it came.
    gp.SetCampoExtra("300-001", "12/29");
    gp.SetCampoExtra("300-002", "JOSE DA SILVA");
    gp.SetCampoExtra("740-000", "4111111111111111");
    gp.Iniciar();
    t->SetArqLOG(pasta.File("tef.log"));
    t->TEF().LogDebug = true;
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(50, "01"));
    ecf.Estado = "L";
    t->ImprimirTransacoesPendentes();
    const std::string log = pasta.Read("tef.log");
    // Shows that the debug output was really written. Without this line the searches for absent
    // text would also pass on an empty log.
    EXPECT_NE(log.find("LerRespostaRequisicao"), std::string::npos);
    for (const char* segredo : {"12/29", "JOSE", "4111111111111111"}) EXPECT_EQ(log.find(segredo), std::string::npos);
    // The card number stays recognisable but unusable: of its 16 digits the first 6 and the last 4
    // are kept and the 6 between become asterisks.
    EXPECT_NE(log.find("740-000 = 411111******1111"), std::string::npos);
}

// --- recovery at the next start ---

TEST_F(TEFContraSimulador, ApprovalLeftByAStoppedProgramIsUndoneAtTheNextStart) {
    gp.Iniciar();
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(50, "01"));
    Queda();
    // Starts at -1, so that a handler that did not run can be told from one that ran with an empty
    // list.
    int desfeitas = -1;
    // The recovery runs inside Inicializar, so handlers and options that should affect it have to
    // be set after Queda and before that call.
    t->OnDepoisCancelarTransacoes = [&](TDAZaTEFDRespostasPendentes& l) { desfeitas = l.Count(); };
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    EXPECT_EQ(gp.Razao()[0].Estado, EstadoLancamentoTEF::Desfeita);
    EXPECT_EQ(gp.Razao()[0].NCNs, 1);  // the manager's own response file is the same transaction
    EXPECT_EQ(desfeitas, 1);
    EXPECT_FALSE(Existe(Backup(1)));
    EXPECT_FALSE(Existe(gp.Arquivos().ArqResp));
}

TEST_F(TEFContraSimulador, CardConfirmedForAFollowingCardIsCancelledAtTheNextStart) {
    gp.Iniciar();
    t->SetMultiplosCartoes(true);
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(30, "01"));
    ASSERT_TRUE(t->CRT(20, "02"));
    // The transaction numbers are noted before the stop, because the recovery adds requests of its
    // own and the ledger is then looked up by number and not by position.
    const std::string nsu1 = gp.Razao()[0].NSU, nsu2 = gp.Razao()[1].NSU;
    Queda();
    ecf.Estado = "L";
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    // The two leftovers need different ways back: the card already confirmed can no longer be
    // undone and takes a cancellation request (CNC), while the pending one is simply undone. That
    // is why exactly one CNC is expected below.
    EXPECT_EQ(gp.Lancamento(nsu1).Estado, EstadoLancamentoTEF::Cancelada);
    EXPECT_EQ(gp.Lancamento(nsu2).Estado, EstadoLancamentoTEF::Desfeita);
    const auto h = Cabecalhos();
    EXPECT_EQ(std::count(h.begin(), h.end(), "CNC"), 1);
    EXPECT_FALSE(Existe(Backup(1)));
    EXPECT_FALSE(Existe(Backup(2)));
}

TEST_F(TEFContraSimulador, ApplicationMayChooseToConfirmAPendingTransaction) {
    gp.Iniciar();
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(50, "01"));
    const std::string nsu = gp.Razao()[0].NSU;
    Queda();
    std::string perguntado;
    // The handler gets the component's choice in confirmar and may overwrite it. The number is
    // copied out, so that the test can also prove that the question was about this transaction.
    t->OnResolverPendente = [&](TDAZaTEFDResp& r, bool& confirmar) {
        perguntado = r.NSU;
        EXPECT_FALSE(confirmar);  // the component's own choice: undo
        confirmar = true;
    };
    int confirmadas = 0;
    t->OnDepoisConfirmarTransacoes = [&](TDAZaTEFDRespostasPendentes& l) { confirmadas = l.Count(); };
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    EXPECT_EQ(perguntado, nsu);
    EXPECT_EQ(gp.Lancamento(nsu).Estado, EstadoLancamentoTEF::Confirmada);
    // No undo was sent before the confirmation: the application is asked first, and then a single
    // outcome goes to the manager.
    EXPECT_EQ(gp.Lancamento(nsu).NCNs, 0);
    EXPECT_EQ(confirmadas, 1);
    EXPECT_FALSE(Existe(Backup(1)));
}

TEST_F(TEFContraSimulador, UndoThatKeepsFailingIsToldAndKeptForTheNextStart) {
    gp.Iniciar();
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(50, "01"));
    const std::string nsu = gp.Razao()[0].NSU;
    Queda();
    gp.Matar();
    // With the manager stopped the start itself fails, but not before the leftover has been
    // reported to the operator; the messages are therefore read after the exception.
    EXPECT_THROW(t->Inicializar(TDAZaTEFDTipo::gpTefDial), EDAZaTEFDGPNaoResponde);
    int avisos = 0;
    for (const std::string& m : ecf.Mensagens)
        if (m.find("Não foi possível desfazer a transação TEF pendente.") != std::string::npos) {
            ++avisos;
            // The notice must carry what the operator needs to find the transaction by hand:
            // network, number and amount.
            EXPECT_NE(m.find("Rede: SIMULADA"), std::string::npos) << m;
            EXPECT_NE(m.find("NSU: " + nsu), std::string::npos) << m;
            EXPECT_NE(m.find("Valor: 50,00"), std::string::npos) << m;
        }
    // One notice for one transaction, however many attempts were made before giving up.
    EXPECT_EQ(avisos, 1);
    EXPECT_TRUE(Existe(Backup(1)));
    // The next start, with the manager back, undoes it.
    gp.Iniciar();
    Queda();
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    EXPECT_EQ(gp.Lancamento(nsu).Estado, EstadoLancamentoTEF::Desfeita);
    EXPECT_FALSE(Existe(Backup(1)));
}

TEST_F(TEFContraSimulador, FFLeftoverIsDiscardedWithoutUndoing) {
    gp.SetRoteiro(RoteiroSimuladorTEF::SobraFF);
    gp.Iniciar();
    // The manager is another process and writes the leftover in its own time. The wait lasts at
    // most 300 x 10 ms, about 3 seconds; starting the component earlier could find no file and
    // prove nothing.
    for (int i = 0; i < 300 && !Existe(gp.Arquivos().ArqResp); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(Existe(gp.Arquivos().ArqResp));
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    EXPECT_FALSE(Existe(gp.Arquivos().ArqResp));
    // The is-alive request is the only one received, so the leftover was thrown away without an
    // undo or a confirmation.
    EXPECT_EQ(Cabecalhos(), (std::vector<std::string>{"ATV"}));
    EXPECT_FALSE(ecf.Mostrou("cancelada"));
}

TEST_F(TEFContraSimulador, BackupNumbersAreTheFirstFree) {
    gp.Iniciar();
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(20, "01"));
    ASSERT_TRUE(t->CRT(10, "01"));
    EXPECT_TRUE(Existe(Backup(1)));
    EXPECT_TRUE(Existe(Backup(2)));
    // Frees number 1 while 2 is still taken. The next card must get 1 and not 3: the number comes
    // from the files present, not from how many cards are pending.
    fs::remove(Backup(1));
    ASSERT_TRUE(t->CRT(10, "01"));
    // The list counts from zero, so Objects(2) is the third card, the one that took the freed
    // number.
    EXPECT_EQ(static_cast<TDAZaTEFDResp&>(t->RespostasPendentes().Objects(2)).ArqBackup(), Backup(1));
}

TEST_F(TEFContraSimulador, AutomaticRegistrationNumbersThePayment) {
    gp.Iniciar();
    t->SetAutoEfetuarPagamento(true);
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(20, "03"));
    // With automatic registration CRT itself sends the payment to the printer, with the index and
    // amount it was given. Without it, the first test's command list holds no payment.
    EXPECT_EQ(ecf.Comandos, (std::vector<std::string>{"Pagamento 03 20,00"}));
    const auto& r = static_cast<TDAZaTEFDResp&>(t->RespostasPendentes().Objects(0));
    EXPECT_EQ(r.OrdemPagamento(), 2);  // the pending ones, this one included, plus one
    // What is left to pay after the card: 50 - 20 = 30.
    EXPECT_DOUBLE_EQ(t->RespostasPendentes().SaldoAPagar, 30);
    EXPECT_FALSE(t->TecladoBloqueado());
}

TEST_F(TEFContraSimulador, ConfirmedBeforePrintingAreConfirmedAtTheNextStartWhenThePrinterIsFree) {
    gp.Iniciar();
    t->ConfirmarAntesDosComprovantes = true;
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(20, "01"));
    ASSERT_TRUE(t->CRT(30, "01"));
    Queda();
    t->ConfirmarAntesDosComprovantes = true;
    ecf.Estado = "L";
    // The printer is free, as in the test that cancels the first card, but here the option turns
    // the result round: both transactions stand, and the operator is asked to reprint the coupon.
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    const auto razao = gp.Razao();
    ASSERT_EQ(razao.size(), 2u);
    EXPECT_EQ(razao[0].Estado, EstadoLancamentoTEF::Confirmada);
    EXPECT_EQ(razao[1].Estado, EstadoLancamentoTEF::Confirmada);
    // One message lists both transactions, in the order in which they were paid.
    EXPECT_TRUE(ecf.Mostrou("Transação TEF efetuada.\nFavor reimprimir último Cupom.\nNSU: " + razao[0].NSU + "\nNSU: " +
                            razao[1].NSU + "\n\n(Para Cielo utilizar os 6 últimos dígitos.)"));
    EXPECT_FALSE(Existe(Backup(1)));
    EXPECT_FALSE(Existe(Backup(2)));
}

TEST_F(TEFContraSimulador, AdministrativeReceiptIsPrintedConfirmedAndLeavesThePendingCards) {
    gp.Iniciar();
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(20, "01"));
    ecf.Estado = "L";
    EXPECT_TRUE(t->ADM());
    EXPECT_EQ(ecf.Contar("opeAbreGerencial"), 1);
    EXPECT_EQ(ecf.Contar("opeFechaGerencial"), 1);
    ASSERT_EQ(gp.Razao().size(), 2u);
    EXPECT_EQ(gp.Razao()[1].Header, "ADM");
    EXPECT_EQ(gp.Razao()[1].Estado, EstadoLancamentoTEF::Confirmada);
    EXPECT_EQ(t->RespostasPendentes().Count(), 1);  // the card paid before is still pending
    // The pending card holds number 1, so the administrative operation's own backup would be
    // number 2; it must be gone once its receipt is printed and confirmed.
    EXPECT_FALSE(Existe(Backup(2)));
}

TEST_F(TEFContraSimulador, OperatorEndsTheWaitForALateResponse) {
    gp.SetRoteiro(RoteiroSimuladorTEF::RespostaTardia);
    gp.Iniciar();
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    std::vector<int> segundos;
    t->OnAguardaResp = [&](const std::string& arquivo, int s, bool& interromper) {
        // The same event also reports the wait for the status file. Without this filter those
        // passes would be counted and the stop could fall in the wrong wait.
        if (arquivo != gp.Arquivos().ArqResp) return;
        segundos.push_back(s);
        // Asks to stop at the fifth pass. The closing call with -1 comes after it and is stored
        // too, which is why it is the last element checked below.
        interromper = segundos.size() >= 5;
    };
    std::vector<TDAZaTEFDRespEstado> estados;
    // Set after Inicializar, so the list holds just the state changes of the card payment.
    t->OnMudaEstadoResp = [&](TDAZaTEFDRespEstado e) { estados.push_back(e); };
    EXPECT_EQ(ErroDe([&] { t->CRT(10, "01"); }), "Arquivo: " + gp.Arquivos().ArqResp + " não encontrado");
    EXPECT_EQ(segundos.back(), -1);  // the application is told the wait is over
    EXPECT_FALSE(t->AguardandoResposta());
    EXPECT_EQ(estados, (std::vector<TDAZaTEFDRespEstado>{TDAZaTEFDRespEstado::respAguardandoResposta,
                                                         TDAZaTEFDRespEstado::respNenhum}));
    EXPECT_FALSE(Existe(gp.Arquivos().ArqReq));
}

// Esc asked in the very pass that finds the manager's receipt of the request is not lost: the
// response wait that follows ends at once instead of waiting for the late answer.
TEST_F(TEFContraSimulador, AStopAskedAsTheManagerTakesTheRequestEndsTheResponseWait) {
    gp.SetRoteiro(RoteiroSimuladorTEF::RespostaTardia);
    gp.Iniciar();
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    bool pediu = false;
    int passos_resposta = 0;
    t->OnAguardaResp = [&](const std::string& arquivo, int s, bool& interromper) {
        // Seconds of 0 or more mean a wait in progress; the closing call passes -1. Once the stop
        // has been asked, pediu keeps this branch from running again.
        if (arquivo == gp.Arquivos().ArqSTS && s >= 0 && !pediu) {
            // The card request's wait: until the manager wrote its receipt, then ask to stop in
            // this same pass.
            const auto r = gp.Recebidas();
            // The is-alive exchange before the card waits for the same status file, so the last
            // request received has to be the CRT; stopping earlier would end the wrong wait.
            if (r.empty() || r.back().Header() != "CRT") return;
            // Holds the component inside its own callback until the receipt exists, for at most
            // 2000 x 5 ms = 10 seconds. The stop and the receipt then meet in one pass, which
            // chance would seldom bring about.
            for (int i = 0; i < 2000 && !Existe(gp.Arquivos().ArqSTS); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pediu = interromper = true;
        }
        if (arquivo == gp.Arquivos().ArqResp && s >= 0) ++passos_resposta;
    };
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(ErroDe([&] { t->CRT(10, "01"); }), "Arquivo: " + gp.Arquivos().ArqResp + " não encontrado");
    EXPECT_TRUE(pediu);
    // A lost stop would show here as many passes of the response wait; one is accepted, because
    // the wait may report once before it ends.
    EXPECT_LE(passos_resposta, 1);
    // The limit leaves room for the 10 seconds that the callback above may spend.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(20));
    EXPECT_FALSE(t->AguardandoResposta());
}

// A printer that keeps failing is tried again only while the operator says so and at most a fixed
// number of times: then the print is given up with a clear message, and what it printed for is
// undone (a cancellation's own report: the cancellation; a payment's voucher: the payment).
TEST_F(TEFContraSimulador, APrintThatKeepsFailingIsGivenUpAfterABoundedNumberOfAttempts) {
    gp.Iniciar();
    for (const bool cancelamento : {true, false}) {
        SCOPED_TRACE(cancelamento ? "relatório do cancelamento" : "comprovante da venda");
        // Assigning a new bridge clears messages, commands and answers but keeps the object's
        // address, which the handlers set by Ligar hold through this.
        ecf = PonteECFSimulada{};
        t = NovoComponente();
        t->Inicializar(TDAZaTEFDTipo::gpTefDial);
        // The manager keeps its ledger from one round to the next, so this round's payment is at
        // index antes and a cancellation would be at antes + 1.
        const size_t antes = gp.Razao().size();
        ASSERT_TRUE(t->CRT(20, "01"));
        if (cancelamento) {
            ecf.Estado = "L";
            t->ImprimirTransacoesPendentes();
            ecf.Estado = "P";  // a coupon the printer never closes
            // The bridge still accepts each command with 1 but leaves its state at "P", so the
            // cancellation's report fails without any copy reporting an error.
            ecf.Preso = true;
        } else {
            ecf.Estado = "L";
            ecf.FalharImprimeVia = 1000;
        }
        // Many more answers than questions expected: the operator does not end the loop, the
        // component's own limit must.
        ecf.Respostas.assign(50, mrYes);  // an operator who always tries again
        const auto nsu = gp.Razao()[antes].NSU;
        const std::string erro = ErroDe([&] {
            if (cancelamento)
                t->CNC("SIMULADA", nsu, TDateTime(), 20);
            else
                t->ImprimirTransacoesPendentes();
        });
        int perguntas = 0;
        for (const auto& m : ecf.Mensagens) perguntas += m == "Erro na impressão.\nDeseja tentar novamente ?";
        // The question comes between two attempts, so n attempts ask n - 1 times; after the last
        // one the component gives up without asking.
        EXPECT_EQ(perguntas, TDAZaTEFD::kTentativasImpressao - 1);
        EXPECT_TRUE(ecf.Mostrou("O comprovante não foi impresso após " + std::to_string(TDAZaTEFD::kTentativasImpressao) +
                                " tentativas."));
        const auto razao = gp.Razao();
        if (cancelamento) {
            // CNC ends with an exception when its report is not printed, while printing the
            // pending vouchers returns normally and leaves the news to the messages.
            EXPECT_EQ(erro, "Impressão de Relatório Falhou");
            ASSERT_EQ(razao.size(), antes + 2);
            EXPECT_EQ(razao[antes + 1].Estado, EstadoLancamentoTEF::Desfeita);  // the cancellation
            EXPECT_EQ(razao[antes].Estado, EstadoLancamentoTEF::Confirmada);    // the payment stands
        } else {
            EXPECT_EQ(erro, "");
            ASSERT_EQ(razao.size(), antes + 1);
            EXPECT_EQ(razao[antes].Estado, EstadoLancamentoTEF::Desfeita);
            EXPECT_EQ(t->RespostasPendentes().Count(), 0);
        }
    }
}

// A confirmed card the manager refuses to cancel at the next start: the operator may try again,
// a few times at most; then it is told and kept for the start after.
TEST_F(TEFContraSimulador, ACancellationRefusedAtTheNextStartIsTriedAFewTimesAndKept) {
    gp.Iniciar();
    t->SetMultiplosCartoes(true);
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CRT(30, "01"));
    ASSERT_TRUE(t->CRT(20, "02"));  // confirms the first
    const std::string nsu1 = gp.Razao()[0].NSU;
    Queda();
    // Already cancelled at the manager (by hand, say): its cancellation is refused from now on.
    {
        // The second component has its own bridge, so its messages do not enter the counts below,
        // and its own backup folder, so its start does not find and undo the leftovers this test
        // is about.
        PonteECFSimulada outra;
        outra.Estado = "L";
        auto c = ComponenteDeTeste(outra);
        c->SetGPAtual(TDAZaTEFDTipo::gpTefDial);
        c->SetPathBackup(pasta.File("OUTRA"));
        c->Inicializar(TDAZaTEFDTipo::gpTefDial);
        ASSERT_TRUE(c->CNC("SIMULADA", nsu1, TDateTime(), 30));
        ASSERT_EQ(gp.Lancamento(nsu1).Estado, EstadoLancamentoTEF::Cancelada);
    }
    ecf.Estado = "V";  // a coupon open: the leftovers are undone
    ecf.Respostas.assign(20, mrYes);
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    int perguntas = 0, avisos = 0;
    for (const auto& m : ecf.Mensagens) {
        perguntas += m == "Não foi possível Cancelar a Transação TEF.\nDeseja tentar novamente ?";
        avisos += m.find("Não foi possível desfazer a transação TEF pendente.") != std::string::npos;
    }
    // Here the question follows each refusal, the last included, unlike the printing loop, which
    // asks one time less than it tries.
    EXPECT_EQ(perguntas, TDAZaTEFD::kTentativasPendente);
    EXPECT_EQ(avisos, 1);
    const auto h = Cabecalhos();
    // The extra 1 is the cancellation that the second component sent successfully; the others are
    // the refused attempts of the recovery.
    EXPECT_EQ(std::count(h.begin(), h.end(), "CNC"), 1 + TDAZaTEFD::kTentativasPendente);
    EXPECT_TRUE(Existe(Backup(1)));  // left for the next start
}

// A manager whose exchange folder does not exist on this workstation is named as not installed,
// not as a file error.
TEST(TEFSemGerenciador, AMissingExchangeFolderSaysTheManagerIsNotInstalled) {
    // Uses no fixture and no simulated manager, so nothing creates the exchange folder.
    TempFolder pasta;
    PonteECFSimulada ecf;
    auto t = ComponenteDeTeste(ecf);
    try {
        t->Inicializar(TDAZaTEFDTipo::gpTefDial);
        FAIL() << "started without a manager";
    } catch (const EDAZaTEFDGPNaoResponde& e) {
        const std::string m = e.what();
        // Searching backwards from position 0 can match at the very start alone, so this is a test
        // of the message's beginning; the text after it is left out of the comparison.
        EXPECT_EQ(m.rfind("O gerenciador padrão TEF_DIAL não está instalado ou não está ativo nesta estação: a pasta de troca ",
                          0),
                  0u)
            << m;
        EXPECT_EQ(m.find("Não foi possível gravar"), std::string::npos) << m;
    }
}
