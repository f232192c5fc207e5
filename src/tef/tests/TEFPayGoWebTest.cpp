// The PayGo Web manager in the TEF component against the stand-in library: what a payment sends,
// its backup and confirmation, PIX, the decoding of the results into the response, the customer
// document, the pending transaction at the host and the backups an interrupted run leaves, and
// a card holder's data kept out of every log and backup.

#include "tef/DAZaTEFDPayGoWeb.h"

#include "TEFComponenteTeste.h"
#include "TEFPGWebTeste.h"
#include "base/FileUtils.h"
#include "base/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantre;
using namespace vantre::test;

namespace {

// Fixture for one PayGo Web workstation in a temporary folder. Member order matters: ambiente is
// built first and destroyed last, and sim takes its path from c.pasta, so c has to be declared
// before it. A test writes the script with Roteiro, calls Inicializar, runs operations on c.t and
// then reads what arrived through sim.
struct PayGoWebTeste {
    AmbientePGWebLimpo ambiente;
    ComponenteTEFTeste c;
    DialogosPGWeb d;
    PGWebSimulada sim{c.pasta.File("TEF/PGWeb")};
    std::vector<std::string> qrcodes;

    PayGoWebTeste() {
        d.Ligar(PW().PGWebAPI(), false);
        PW().SetPathDLL(PastaPGWebLibSimulada());
        // An empty function in place of the wait, so no test spends real time where the API would
        // pause.
        PW().PGWebAPI().Dormir = [](int) {};
        // Empty strings are recorded too; the PIX test relies on seeing one after the code. The
        // handler captures this, so the fixture must stay where it was built.
        c.t.OnExibeQRCode = [this](const std::string& q) { qrcodes.push_back(q); };
        c.t.SetArqLOG(c.pasta.File("tef.log"));
    }
    TDAZaTEFDPayGoWeb& PW() { return c.t.Gerenciador<TDAZaTEFDPayGoWeb>(TDAZaTEFDTipo::gpPayGoWeb); }
    void Roteiro(const std::string& texto) { sim.Roteiro(texto); }
    // Clears the recorded calls after initialising, so that Recebidos and ChamadasDe report only
    // what the operation under test sent. A test that checks what initialisation itself does has
    // to call c.t.Inicializar directly.
    void Inicializar() {
        c.t.Identificacao.SetNomeAplicacao("Vantre");
        c.t.Inicializar(TDAZaTEFDTipo::gpPayGoWeb);
        sim.LimparChamadas();
    }
    // Gives file names without their folder; callers put "TEF/" in front before reading one.
    std::vector<std::string> Backups() const { return ListaArquivos(c.pasta.File("TEF/DAZa_PayGoWeb_*.tef")); }
    // Reads the bytes as they are, without newline translation. A file that cannot be opened gives
    // an empty string, so a search for absent text proves something only after the content is
    // known not to be empty.
    std::string Ler(const std::string& arquivo) const {
        std::ifstream f(arquivo, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

// Wraps a script body for one operation: Secao(33, "final -2573") gives "transacao 33", the body
// and "fim_transacao", each on its own line. The body needs no newline at its end.
std::string Secao(int operacao, const std::string& corpo) {
    return "transacao " + std::to_string(operacao) + "\n" + corpo + "\nfim_transacao\n";
}

}  // namespace

// Follows one approved sale from request to confirmation. The amount travels in cents, 10.50 as
// "1050", and the backup has to exist between the approval and the confirmation and be gone
// afterwards.
TEST(TEFPayGoWeb, CardPaymentSendsItsAmountIsBackedUpAndConfirmed) {
    PayGoWebTeste p;
    p.Roteiro(Secao(33, "resultado 193 4111111111111111"));
    p.Inicializar();
    ASSERT_TRUE(p.c.t.CRT(10.50, "01", "123"));
    EXPECT_EQ(p.sim.Recebidos(37), std::vector<std::string>{"1050"});
    EXPECT_EQ(p.sim.Recebidos(38), std::vector<std::string>{"986"});
    EXPECT_EQ(p.sim.Recebidos(39), std::vector<std::string>{"2"});
    EXPECT_EQ(p.sim.Recebidos(40), std::vector<std::string>{"123"});
    EXPECT_EQ(p.sim.Recebidos(36), std::vector<std::string>{"399"}) << "the component's withdrawal and discount";

    ASSERT_EQ(p.c.t.RespostasPendentes().Count(), 1);
    TDAZaTEFDResp& r = p.c.Pendente(0);
    EXPECT_EQ(r.TipoGP, TDAZaTEFDTipo::gpPayGoWeb);
    EXPECT_EQ(r.Header, "CRT");
    EXPECT_DOUBLE_EQ(r.ValorTotal, 10.50);
    EXPECT_EQ(r.NSU, "001001");
    EXPECT_EQ(r.Rede, "CIELO");
    // Both card fragments derive from the scripted 4111111111111111: the first six digits become
    // the BIN and the last four go to the NFC-e/SAT data.
    EXPECT_EQ(r.BIN, "411111");
    EXPECT_EQ(r.NFCeSAT.UltimosQuatroDigitos, "1111");
    EXPECT_EQ(r.NFCeSAT.CNPJCredenciadora, "01.027.058/0001-91");
    EXPECT_EQ(r.NFCeSAT.CodCredenciadora, "012");
    EXPECT_TRUE(r.Confirmar);
    EXPECT_TRUE(r.Credito);
    EXPECT_EQ(r.ImagemComprovante1aVia, (std::vector<std::string>{"VIA DO CLIENTE", "NSU 001001"}));
    EXPECT_EQ(r.ImagemComprovante2aVia, (std::vector<std::string>{"VIA DO ESTABELECIMENTO", "NSU 001001"}));

    const auto backups = p.Backups();
    ASSERT_EQ(backups.size(), 1u);
    const std::string backup = p.Ler(p.c.pasta.File("TEF/" + backups[0]));
    // The backup holds the card number masked, six digits, four asterisks and four digits; the
    // next check makes sure that the full number is not written elsewhere in the same file.
    EXPECT_NE(backup.find("193-000 = 411111****1111"), std::string::npos);
    EXPECT_EQ(backup.find("4111111111111111"), std::string::npos);

    p.c.t.ConfirmarTransacoesPendentes();
    EXPECT_EQ(p.sim.ChamadasDe("Confirmation"),
              std::vector<std::string>{"Confirmation 289 501 LR501 001001 000123456 CIELO"});
    EXPECT_EQ(p.sim.ContarNaRazao("CONFIRMADA 501 289"), 1);
    EXPECT_TRUE(p.Backups().empty());
}

// A zero amount is not sent as "0": field 37 is left out altogether, and 38 and 39, which
// accompany it in a normal sale, are left out with it.
TEST(TEFPayGoWeb, PaymentOfZeroSendsNoAmount) {
    PayGoWebTeste p;
    p.c.t.SetAutoFinalizarCupom(false);
    p.Inicializar();
    ASSERT_TRUE(p.c.t.CRT(0, "01"));
    EXPECT_TRUE(p.sim.Recebidos(37).empty());
    EXPECT_TRUE(p.sim.Recebidos(38).empty());
    EXPECT_TRUE(p.sim.Recebidos(39).empty());
    EXPECT_EQ(p.sim.Recebidos(40), std::vector<std::string>{}) << "no document given";
}

// The script shows the same QR code in two successive captures. The application must get it once,
// followed by an empty string, so a repeated capture does not trigger a second display.
TEST(TEFPayGoWeb, PixHandsItsQrCodeOnceAndIsConfirmed) {
    PayGoWebTeste p;
    const std::string qr = "captura\nid 0\ntipo 20\nprompt PAGUE COM PIX\nqrcode 000201PIXCOPIAECOLA\nfim\n";
    p.Roteiro(Secao(33, qr + qr + "semconfirmacao\nresultado 8055 000201PIXCOPIAECOLA"));
    p.Inicializar();
    // An additional parameter set on the manager is passed on to the library under its own number,
    // as the check on 7969 below shows.
    p.PW().ParametrosAdicionais().SetValueInfo(7969, "8");
    ASSERT_TRUE(p.c.t.CRT(25, "05"));
    EXPECT_EQ(p.qrcodes, (std::vector<std::string>{"000201PIXCOPIAECOLA", ""}));
    EXPECT_EQ(p.sim.Recebidos(7969), std::vector<std::string>{"8"});
    TDAZaTEFDResp& r = p.c.Pendente(0);
    EXPECT_EQ(r.QRCode, "000201PIXCOPIAECOLA");
    EXPECT_TRUE(r.Confirmar) << "a PIX payment is confirmed though the library does not ask";
    p.c.t.ConfirmarTransacoesPendentes();
    EXPECT_EQ(p.sim.ContarNaRazao("CONFIRMADA"), 1);
}

// A refusal is not an exception: CRT returns false and nothing joins the pending list or the
// backups. The manager's own Resp() still holds the outcome, so the application can read the
// message after the call.
TEST(TEFPayGoWeb, ADeclinedPaymentReturnsFalseWithTheLibrarysMessage) {
    PayGoWebTeste p;
    p.Roteiro(Secao(33, "final -2573\nresultado 66 NEGADA PELO EMISSOR"));
    p.Inicializar();
    EXPECT_FALSE(p.c.t.CRT(10, "01"));
    EXPECT_TRUE(p.d.Mostrou("tmOperador 5000: NEGADA PELO EMISSOR"));
    EXPECT_EQ(p.c.t.RespostasPendentes().Count(), 0);
    EXPECT_FALSE(p.PW().Resp().Sucesso);
    EXPECT_EQ(p.PW().Resp().TextoEspecialOperador, "NEGADA PELO EMISSOR");
    EXPECT_TRUE(p.Backups().empty());
}

TEST(TEFPayGoWeb, DecodingOfTheResults) {
    // Builds a response straight from numbered fields, with no library involved.
    // ViaClienteReduzida is set before ConteudoToProperty because the conversion is what chooses
    // the receipt copies; setting it later would come too late.
    auto resposta = [](std::initializer_list<std::pair<int, const char*>> linhas, bool reduzida = false) {
        auto r = std::make_unique<TDAZaTEFDRespPayGoWeb>();
        for (const auto& [id, v] : linhas) r->Conteudo.GravaInformacao(id, 0, v);
        r->ViaClienteReduzida = reduzida;
        r->ConteudoToProperty();
        return r;
    };
    // Receipt copies by PWINFO_RCPTPRN.
    auto r1 = resposta({{244, "1"}, {83, "LOJA"}, {84, "CLIENTE"}, {82, "COMPLETO"}});
    EXPECT_EQ(r1->ImagemComprovante1aVia, std::vector<std::string>{"CLIENTE"});
    EXPECT_EQ(r1->ImagemComprovante2aVia, std::vector<std::string>{"LOJA"}) << "a merchant receipt is always made";
    // With "2" the customer gets no copy. There is no field 83 here, so the merchant copy falls
    // back to the complete receipt in 82, and the escaped text \x0D\x0A splits it into two lines.
    auto r2 = resposta({{244, "2"}, {84, "CLIENTE"}, {82, "COMPLETO\\x0D\\x0ASEGUNDA"}});
    EXPECT_TRUE(r2->ImagemComprovante1aVia.empty());
    EXPECT_EQ(r2->ImagemComprovante2aVia, (std::vector<std::string>{"COMPLETO", "SEGUNDA"}));
    EXPECT_EQ(r2->QtdLinhasComprovante, 2);
    // The reduced copy replaces the full customer copy when the flag is on; r4 below shows it also
    // being used with the flag off, when it is the only one there.
    auto r3 = resposta({{84, "CLIENTE"}, {85, "REDUZIDA"}}, true);
    EXPECT_EQ(r3->ImagemComprovante1aVia, std::vector<std::string>{"REDUZIDA"});
    auto r4 = resposta({{85, "REDUZIDA"}});
    EXPECT_EQ(r4->ImagemComprovante1aVia, std::vector<std::string>{"REDUZIDA"}) << "the other copy when one is blank";

    // Three instalments of 100.00 with no amounts from the library.
    auto p = resposta({{37, "10000"}, {60, "3"}, {49, "20261216093000"}, {69, "000123"}, {59, "4"}});
    ASSERT_EQ(p->Parcelas.size(), 3u);
    // 100.00 / 3 is cut to 33.33, and the last instalment takes the remaining cent: 100.00 - 2 x
    // 33.33 = 33.34, so the parts add up to the total.
    const double valores[] = {33.33, 33.33, 33.34};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(p->Parcelas[size_t(i)].Valor, valores[i]);
        // With no first due date given, instalments fall 30, 60 and 90 days after the transaction
        // date. The time 09:30:00 in field 49 is dropped, so the first is due on 15 January 2027.
        EXPECT_EQ(p->Parcelas[size_t(i)].Vencimento, EncodeDate(2026, 12, 16) + 30.0 * (i + 1));
        EXPECT_EQ(p->Parcelas[size_t(i)].NSUParcela, "000123");
    }
    EXPECT_EQ(p->TipoOperacao, TDAZaTEFRespTipoOperacao::opParcelado);
    EXPECT_EQ(p->ParceladoPor, TDAZaTEFRespParceladoPor::parcLoja);
    // Here the library does give amounts: 79 is the first instalment and 80 each of the others, 40
    // + 30 + 30 = 100. Field 61 is read as day, month and year and becomes the first due date.
    auto q = resposta({{37, "10000"}, {60, "3"}, {79, "4000"}, {80, "3000"}, {61, "15012027"}});
    ASSERT_EQ(q->Parcelas.size(), 3u);
    EXPECT_DOUBLE_EQ(q->Parcelas[0].Valor, 40);
    EXPECT_DOUBLE_EQ(q->Parcelas[1].Valor, 30);
    EXPECT_DOUBLE_EQ(q->Parcelas[2].Valor, 30);
    EXPECT_EQ(q->Parcelas[0].Vencimento, EncodeDate(2027, 1, 15));
    EXPECT_TRUE(q->DataPreDatado.IsZero()) << "only a post-dated payment keeps its date";

    // The operator's text.
    EXPECT_EQ(resposta({{0, "-2491"}})->TextoEspecialOperador, "TRANSACAO FINALIZADA");
    // The source of the text depends on the result in field 0. On failure 116 wins over 66; on
    // success 66 is used even though 116 is present, and its leading escaped carriage return is
    // removed.
    EXPECT_EQ(resposta({{0, "-2491"}, {116, "CANCELADA"}, {66, "OUTRA"}})->TextoEspecialOperador, "CANCELADA");
    EXPECT_EQ(resposta({{0, "0"}, {116, "CANCELADA"}, {66, "\\x0DAPROVADA"}})->TextoEspecialOperador, "APROVADA");
    EXPECT_FALSE(resposta({{0, "-2491"}})->Sucesso);
    EXPECT_TRUE(resposta({{0, "0"}})->Sucesso);
    // Banricompras at Vero gets its NSU as the authorisation code.
    EXPECT_EQ(resposta({{42, "Banricompras"}, {53, "VERO"}, {69, "777"}})->CodigoAutorizacaoTransacao, "777");
    // A mixed set of fields for the remaining conversions. The service charge is the sum of two
    // fields, 1.50 + 0.50 = 2.00. The card number arrives already masked with only four leading
    // digits, so the BIN is "5555" and must not take in asterisks.
    auto e = resposta({{41, "2"}, {192, "256"}, {38, "840"}, {74, "500"}, {78, "150"}, {77, "50"}, {8002, "5555****4444"}});
    EXPECT_TRUE(e->Debito);
    EXPECT_TRUE(e->Digitado);
    EXPECT_EQ(e->Moeda, 1);
    EXPECT_DOUBLE_EQ(e->Saque, 5);
    EXPECT_DOUBLE_EQ(e->TaxaServico, 2);
    EXPECT_EQ(e->BIN, "5555");
    EXPECT_EQ(e->NFCeSAT.UltimosQuatroDigitos, "4444");
}

// The type letter selects the prompt and the length asked for on the PIN pad: 11 digits for "F"
// and 14 for "J". A letter the manager does not support raises an error that names the manager's
// class.
TEST(TEFPayGoWeb, CustomerDocumentOnThePinPad) {
    PayGoWebTeste p;
    p.Roteiro("dadopinpad 52998224725\n");
    p.Inicializar();
    std::string doc;
    EXPECT_TRUE(p.c.t.CDP("F", doc));
    EXPECT_EQ(doc, "52998224725");
    EXPECT_EQ(p.sim.ChamadasDe("GetUserData"), std::vector<std::string>{"GetUserData 7 11 11 30"});
    EXPECT_TRUE(p.c.t.CDP("J", doc));
    EXPECT_EQ(p.sim.ChamadasDe("GetUserData").back(), "GetUserData 13 14 14 30");
    EXPECT_EQ(ErroDe([&] { p.c.t.CDP("Z", doc); }), "Captura Tipo: Z não suportada por: TDAZaTEFDPayGoWeb");
    EXPECT_EQ(ErroDe([&] { p.c.t.AtivarGP(TDAZaTEFDTipo::gpPayGoWeb); }), "AtivarGP não se aplica a PayGoWeb");
}

// The sale meets a transaction still pending at the host. CRT returns false whatever the
// application decides, and the confirmation call must carry the references of the pending
// transaction (900, LR900), not those of the new sale.
TEST(TEFPayGoWeb, PendingTransactionAtTheHostGoesThroughTheApplication) {
    for (bool confirmar : {true, false}) {
        PayGoWebTeste p;
        p.Roteiro(Secao(33, "pendente 900 009900"));
        p.Inicializar();
        std::string visto;
        // The application's decision goes back through the bool reference; this c is that flag and
        // hides nothing of p.c, the component.
        p.c.t.OnResolverPendente = [&](TDAZaTEFDResp& r, bool& c) {
            visto = r.Rede + " " + r.NSU;
            c = confirmar;
        };
        std::string mensagem;
        p.PW().OnAvaliarTransacaoPendente = [&](uint32_t&, const std::string& m, TDAZaTEFDResp&) { mensagem = m; };
        EXPECT_FALSE(p.c.t.CRT(10, "01"));
        EXPECT_EQ(visto, "CIELO 009900");
        EXPECT_EQ(mensagem, "Transação Pendente.\r\nCIELO\r\nNSU: 009900");
        // The decision selects the status sent to the library: 12833 to confirm and 12849 to undo
        // a transaction reported by the host.
        const uint32_t status = confirmar ? 12833 : 12849;
        EXPECT_EQ(p.sim.ChamadasDe("Confirmation"),
                  std::vector<std::string>{"Confirmation " + std::to_string(status) + " 900 LR900 009900 000123456 CIELO"});
    }
}

TEST(TEFPayGoWeb, AProgramKilledAfterAnApprovalIsResolvedAtTheNextStart) {
    for (bool confirmar : {true, false}) {
        AmbientePGWebLimpo ambiente;
        TempFolder pasta;
        const std::string trabalho = pasta.File("TEF/PGWeb");
        PGWebSimulada sim(trabalho);
        sim.Roteiro(Secao(33, "resultado 193 4111111111111111"));
        // Flushes the C streams before the fork; otherwise the child would inherit a copy of
        // unwritten output, which could then appear twice.
        std::fflush(nullptr);
        const pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            // The cashier's program: the payment is approved and backed up, then the program dies.
            try {
                PonteECFSimulada ponte;
                ponte.SubTotal = 100;
                TDAZaTEFD t;
                ponte.Ligar(t);
                t.SetPathBackup(pasta.File("TEF"));
                DialogosPGWeb d;
                auto& pw = t.Gerenciador<TDAZaTEFDPayGoWeb>(TDAZaTEFDTipo::gpPayGoWeb);
                d.Ligar(pw.PGWebAPI(), false);
                pw.SetPathDLL(PastaPGWebLibSimulada());
                pw.SetDiretorioTrabalho(trabalho);
                t.Inicializar(TDAZaTEFDTipo::gpPayGoWeb);
                // SIGKILL runs no destructors and no handlers, so nothing can confirm, undo or
                // delete the backup on the way out. A refused payment or an exception reaches
                // _exit instead, and the parent sees a normal exit and stops the test.
                if (t.CRT(10.50, "01", "55")) ::kill(::getpid(), SIGKILL);
            } catch (...) {
            }
            ::_exit(3);
        }
        int estado = 0;
        ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
        ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << "the payment was not approved";
        // The starting point for recovery: the ledger holds the approval still waiting for an
        // answer, and exactly one backup is left.
        ASSERT_EQ(sim.ContarNaRazao("APROVADA 501 001001 1050 AGUARDA"), 1);
        ASSERT_EQ(ListaArquivos(pasta.File("TEF/DAZa_PayGoWeb_*.tef")).size(), 1u);

        // The next start on the same workstation.
        ComponenteTEFTeste c;
        // The backup path and, below, the working folder must be the ones the child used, or this
        // start would find nothing to resolve.
        c.t.SetPathBackup(pasta.File("TEF"));
        DialogosPGWeb d;
        auto& pw = c.t.Gerenciador<TDAZaTEFDPayGoWeb>(TDAZaTEFDTipo::gpPayGoWeb);
        d.Ligar(pw.PGWebAPI(), false);
        pw.SetPathDLL(PastaPGWebLibSimulada());
        pw.SetDiretorioTrabalho(trabalho);
        std::vector<std::string> vistas;
        // The parameter c is the decision and shadows the component c inside this handler. The
        // recorded text shows that NSU, amount and linked document all came back from the backup,
        // since this process never made the sale.
        c.t.OnResolverPendente = [&](TDAZaTEFDResp& r, bool& c) {
            vistas.push_back(r.NSU + " " + FormatFloat("0.00", r.ValorTotal) + " " + r.DocumentoVinculado);
            c = confirmar;
        };
        uint32_t statusVisto = 0;
        pw.OnAvaliarTransacaoPendente = [&](uint32_t& s, const std::string& m, TDAZaTEFDResp&) {
            statusVisto = s;
            // Only the beginning and the end of the message are compared; what stands between them
            // is left open.
            EXPECT_EQ(m.rfind("Transação Pendente.\r\n", 0), 0u);
            EXPECT_NE(m.find("R$ 10,50\r\nCIELO\r\nNSU: 001001 - Autorização: A501"), std::string::npos) << m;
        };
        // Recovery happens inside this call, so both handlers have to be attached before it.
        c.t.Inicializar(TDAZaTEFDTipo::gpPayGoWeb);
        EXPECT_EQ(vistas, std::vector<std::string>{"001001 10,50 55"});
        // Undoing a transaction found in a backup uses 536881, unlike the 12849 used for one
        // reported by the host.
        EXPECT_EQ(statusVisto, confirmar ? 12833u : 536881u);
        EXPECT_EQ(sim.ContarNaRazao("CONFIRMADA 501"), confirmar ? 1 : 0);
        EXPECT_EQ(sim.ContarNaRazao("DESFEITA 501 536881"), confirmar ? 0 : 1);
        EXPECT_TRUE(ListaArquivos(pasta.File("TEF/DAZa_PayGoWeb_*.tef")).empty());
        EXPECT_TRUE(c.Mostrou(confirmar ? "Transação TEF Confirmada.\r\nFavor reimprimir último Comprovante.\r\n001001"
                                        : "Transação TEF Cancelada.\r\n001001"));
    }
}

// A transaction already confirmed can no longer be undone with a status, so recovery has to run a
// cancellation for it. Fixture p produces the confirmed backup, and q plays the next start on
// copies of its files.
TEST(TEFPayGoWeb, ABackupAlreadyConfirmedThatIsToBeUndoneIsCancelled) {
    PayGoWebTeste p;
    p.Inicializar();
    ASSERT_TRUE(p.c.t.CRT(20, "01"));
    // The confirmation went out and the backup says so (as with several cards in one sale).
    p.c.t.ConfirmarTransacoesPendentes(false);
    // Passing false above kept the response in the list. r refers into that list and is used again
    // after q is built, so p has to stay alive until the copies are made.
    TDAZaTEFDResp& r = p.c.Pendente(0);
    ASSERT_TRUE(r.CNFEnviado());
    r.Conteudo.GravarArquivo(r.ArqBackup(), true);
    p.c.t.DesInicializar(TDAZaTEFDTipo::gpPayGoWeb);

    PayGoWebTeste q;
    // The parent folder must exist first, because copy creates only the last level of its
    // destination. Without the recursive option it takes just the files directly inside PGWeb.
    std::filesystem::create_directories(q.c.pasta.File("TEF"));
    std::filesystem::copy(p.c.pasta.File("TEF/PGWeb"), q.c.pasta.File("TEF/PGWeb"));
    std::filesystem::copy(r.ArqBackup(), q.c.pasta.File("TEF/DAZa_PayGoWeb_001.tef"));
    q.c.t.OnResolverPendente = [](TDAZaTEFDResp&, bool& c) { c = false; };
    // The calls are cleared before initialising, and the fixture's Inicializar is avoided, because
    // the cancellation is sent during initialisation and would be wiped from the record.
    q.sim.LimparChamadas();
    q.c.t.Inicializar(TDAZaTEFDTipo::gpPayGoWeb);
    EXPECT_EQ(q.sim.ContarNaRazao("CANCELADA 001001 2000"), 1);
    const auto cancelamento = q.sim.Recebidos(120);
    EXPECT_EQ(cancelamento, std::vector<std::string>{"LR501"}) << "the cancelled transaction's own references";
    EXPECT_TRUE(q.Backups().empty());
    EXPECT_TRUE(q.c.Mostrou("Transação TEF Cancelada.\r\n001001"));
}

// Sensitive values enter by two routes, typed answers and results from the library. Both must
// reach the response or the library without leaving a trace on disk.
TEST(TEFPayGoWeb, CardHolderDataAndPasswordsReachNoLogAndNoBackup) {
    PayGoWebTeste p;
    // Answers for the captures scripted below, in the same sequence: the two of type 17 first,
    // then the card data.
    p.d.respostas = {"s3nh4G3r", "t3cn1c0", "4012888888881881", "1230"};
    p.Roteiro(Secao(33, "captura\nid 245\ntipo 17\nfim\ncaptura\nid 246\ntipo 17\nfim\n"
                        "captura\nid 193\ntipo 3\ncartao 1\nfim\n"
                        "resultado 193 4111111111111111\nresultado 194 0830\nresultado 7992 MARIA DA SILVA\n"
                        "resultado 3 998877"));
    p.Inicializar();
    ASSERT_TRUE(p.c.t.CRT(10, "01"));
    TDAZaTEFDResp& r = p.c.Pendente(0);
    EXPECT_EQ(r.NFCeSAT.DataExpiracao, "0830") << "kept in the response in memory";
    EXPECT_EQ(r.NFCeSAT.DonoCartao, "MARIA DA SILVA");
    // The log and the backups must be shown to have content before the search, or the absence
    // checks would pass on empty text. The backups are read before the confirmation, which deletes
    // them.
    const std::string log = p.Ler(p.c.pasta.File("tef.log"));
    ASSERT_FALSE(log.empty());
    std::string backups;
    for (const auto& b : p.Backups()) backups += p.Ler(p.c.pasta.File("TEF/" + b));
    ASSERT_FALSE(backups.empty());
    // The list mixes values typed at the prompts with values returned by the script, and each is
    // looked for in both the log and the backups.
    for (const char* segredo : {"4111111111111111", "4012888888881881", "0830", "1230", "MARIA DA SILVA", "s3nh4G3r",
                                "t3cn1c0", "998877"}) {
        EXPECT_EQ(log.find(segredo), std::string::npos) << "log: " << segredo;
        EXPECT_EQ(backups.find(segredo), std::string::npos) << "backup: " << segredo;
    }
    p.c.t.ConfirmarTransacoesPendentes();
}
