// The simulated TEF manager on its own: request files in, status and response files out, its
// ledger by the pending protocol, its scripts, and the one-line (Banese) and started-per-request
// (TicketCar) dialects. The requests are written here by hand, the way a manager writes them.

#include "support/TempFolder.h"
#include "support/tef/GerenciadorTEFSimulado.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the started
// simulator inherits the environment of the test.
extern char** environ;

using namespace vantre::test;
namespace fs = std::filesystem;
using Campos = std::map<std::string, std::string>;

namespace {

bool Existe(const std::string& a) { return fs::exists(a); }

// Looks once per millisecond, by the steady clock so that a change of the system time cannot
// stretch or cut the wait. The tests also use a false result as proof that nothing came; such a
// check costs its full time, hence the short limits given there.
bool EsperaArquivo(const std::string& arquivo, int ms = 3000) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Existe(arquivo)) {
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Writes the request under the temporary name and renames it into place, as a manager does.
void Envia(const ArquivosTEF& a, const std::string& bytes) {
    // A rename within one file system is atomic, so the simulator, which watches for the final
    // name, cannot pick up a half-written request.
    GravaArquivoAtomico(a.ArqTemp, bytes);
    fs::rename(a.ArqTemp, a.ArqReq);
}

std::string Requisicao(const std::string& header, int id, Campos extras = {}) {
    extras["000-000"] = header;
    extras["001-000"] = std::to_string(id);
    extras["999-999"] = "0";
    std::string texto;
    for (const auto& [k, v] : extras) texto += k + " = " + v + "\r\n";
    return texto;
}

// Takes the status (and, for an operation with an answer, the response) the way a manager does.
Campos Troca(const ArquivosTEF& a, const std::string& header, int id, Campos extras = {}, bool comResposta = true) {
    Envia(a, Requisicao(header, id, std::move(extras)));
    EXPECT_TRUE(EsperaArquivo(a.ArqSTS)) << header;
    const Campos sts = LeCamposTEF(LeArquivoInteiro(a.ArqSTS));
    // The status must repeat the request's identification; this is how an answer is told from one
    // meant for another request.
    EXPECT_EQ(sts.at("001-000"), std::to_string(id));
    // Removed at once, or the wait of the next exchange would be satisfied by this old file.
    fs::remove(a.ArqSTS);
    // ATV, CNF and NCN are answered by the status alone. Waiting for a response to them would use
    // up the whole limit and fail.
    if (!comResposta) return sts;
    EXPECT_TRUE(EsperaArquivo(a.ArqResp)) << header;
    const Campos resp = LeCamposTEF(LeArquivoInteiro(a.ArqResp));
    fs::remove(a.ArqResp);
    return resp;
}

}  // namespace

TEST(TEFGerenciadorSimulado, PaymentsFollowThePendingProtocol) {
    TempFolder pasta;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Dial);
    gp.Iniciar();
    const auto& a = gp.Arquivos();
    EXPECT_EQ(a.ArqReq, pasta.File("TEF_DIAL/req/intpos.001"));

    Troca(a, "ATV", 10, {}, false);
    // Amounts travel in cents without a separator: 1050 is 10.50, and the ledger keeps the same
    // number.
    const Campos r1 = Troca(a, "CRT", 11, {{"002-000", "123"}, {"003-000", "1050"}});
    EXPECT_EQ(r1.at("000-000"), "CRT");
    EXPECT_EQ(r1.at("009-000"), "0");
    EXPECT_EQ(r1.at("003-000"), "1050");
    EXPECT_EQ(r1.at("002-000"), "123");
    // The count covers one copy only. The numbering of the lines runs on, so the second copy takes
    // 029-005 to 029-008.
    EXPECT_EQ(r1.at("028-000"), "4");
    EXPECT_EQ(r1.at("029-003"), "\"NSU: " + r1.at("012-000") + "\"");
    EXPECT_TRUE(r1.count("029-008"));  // the second copy follows the first
    EXPECT_TRUE(r1.count("999-999"));
    const std::string nsu1 = r1.at("012-000");
    EXPECT_EQ(gp.Lancamento(nsu1).Estado, EstadoLancamentoTEF::Pendente);
    EXPECT_EQ(gp.Lancamento(nsu1).ValorCentavos, 1050);

    // CNF confirms, and a second CNF changes nothing
    for (int i = 0; i < 2; ++i)
        Troca(a, "CNF", 12 + i, {{"010-000", r1.at("010-000")}, {"012-000", nsu1}, {"027-000", r1.at("027-000")}}, false);
    EXPECT_EQ(gp.Lancamento(nsu1).Estado, EstadoLancamentoTEF::Confirmada);
    // The counter grows with each CNF received, even one that finds the payment already confirmed.
    EXPECT_EQ(gp.Lancamento(nsu1).CNFs, 2);
    Troca(a, "NCN", 14, {{"012-000", nsu1}}, false);
    EXPECT_EQ(gp.Lancamento(nsu1).Estado, EstadoLancamentoTEF::Confirmada) << "NCN does not undo a confirmed one";

    // NCN undoes a pending one, which can then not be cancelled
    const Campos r2 = Troca(a, "CRT", 15, {{"003-000", "500"}});
    const std::string nsu2 = r2.at("012-000");
    EXPECT_NE(nsu2, nsu1);
    Troca(a, "NCN", 16, {{"012-000", nsu2}, {"010-000", r2.at("010-000")}}, false);
    EXPECT_EQ(gp.Lancamento(nsu2).Estado, EstadoLancamentoTEF::Desfeita);
    // A refused cancellation still brings a response, so the exchange waits for it as usual and
    // the refusal is read from 009-000.
    EXPECT_EQ(Troca(a, "CNC", 17, {{"012-000", nsu2}, {"003-000", "500"}}).at("009-000"), "5");

    // CNC cancels a confirmed one: its own response is pending until confirmed; undoing it gives
    // the payment back
    const Campos c = Troca(a, "CNC", 18, {{"012-000", nsu1}, {"010-000", "SIMULADA"}, {"003-000", "1050"}});
    EXPECT_EQ(c.at("009-000"), "0");
    // The payment turns to cancelled with the approval of the CNC, before that one is confirmed.
    // The cancellation has its own NSU and ledger line, tied to the payment by NSUOriginal, and it
    // is this NSU that the NCN must name.
    EXPECT_EQ(gp.Lancamento(nsu1).Estado, EstadoLancamentoTEF::Cancelada);
    EXPECT_EQ(gp.Lancamento(c.at("012-000")).NSUOriginal, nsu1);
    Troca(a, "NCN", 19, {{"012-000", c.at("012-000")}}, false);
    EXPECT_EQ(gp.Lancamento(nsu1).Estado, EstadoLancamentoTEF::Confirmada);

    // ADM answers with a report; a refusal carries no receipt and leaves no ledger line
    EXPECT_EQ(Troca(a, "ADM", 20).at("029-001"), "\"RELATORIO ADMINISTRATIVO\"");
    // Taken after the ADM, so that the comparison below measures the refused payment alone.
    const size_t lancamentos = gp.Razao().size();
    gp.SetRecusar(true);
    const Campos recusa = Troca(a, "CRT", 21, {{"003-000", "100"}});
    EXPECT_EQ(recusa.at("009-000"), "5");
    EXPECT_EQ(recusa.at("030-000"), "TRANSACAO NEGADA");
    EXPECT_FALSE(recusa.count("028-000"));
    EXPECT_EQ(gp.Razao().size(), lancamentos);

    const auto recebidas = gp.Recebidas();
    // One entry for each exchange, identifications 10 to 21, including the repeated CNF and the
    // two refusals.
    ASSERT_EQ(recebidas.size(), 12u);
    EXPECT_EQ(recebidas[0].Header(), "ATV");
    EXPECT_EQ(recebidas[1].Campo("003-000"), "1050");
    EXPECT_FALSE(Existe(a.ArqReq)) << "the request is taken under its final name";
}

TEST(TEFGerenciadorSimulado, TheLedgerOutlivesAKillAndNSUsStayUnique) {
    TempFolder pasta;
    GerenciadorTEFSimulado gp(ConjuntoTEF::PayGo);
    gp.SetCampoExtra("739-000", "052");
    gp.SetCampoExtra("741-000", "JOÃO DA SILVA");
    gp.Iniciar();
    const Campos r1 = Troca(gp.Arquivos(), "CRT", 1, {{"003-000", "2000"}});
    EXPECT_EQ(r1.at("739-000"), "052");
    // The letter Ã is the two bytes C3 83 in UTF-8 and the single byte C3 in CP1252, so text left
    // unconverted would fail here.
    EXPECT_EQ(r1.at("741-000"), "JO\xC3" "O DA SILVA") << "written in CP1252";
    gp.Matar();
    EXPECT_FALSE(gp.Ativo());
    // The ledger is read while no simulator runs, so it cannot live only in the memory of the
    // killed process.
    ASSERT_EQ(gp.Razao().size(), 1u);
    EXPECT_EQ(gp.Razao()[0].Estado, EstadoLancamentoTEF::Pendente);

    gp.Iniciar();
    EXPECT_EQ(gp.Partidas(), 2);
    const Campos r2 = Troca(gp.Arquivos(), "CRT", 2, {{"003-000", "2000"}});
    // Same amount, new process: a repeated NSU would make a later CNF or NCN ambiguous between the
    // two payments.
    EXPECT_NE(r2.at("012-000"), r1.at("012-000"));
    EXPECT_EQ(gp.Razao().size(), 2u);
}

TEST(TEFGerenciadorSimulado, Scripts) {
    TempFolder pasta;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Hiper);
    const auto& a = gp.Arquivos();
    const auto sts = [&] { return LeCamposTEF(LeArquivoInteiro(a.ArqSTS)); };

    // no status: the request is taken, nothing comes back
    gp.SetRoteiro(RoteiroSimuladorTEF::SemStatus);
    gp.Iniciar();
    Envia(a, Requisicao("ATV", 1));
    // Proves that the request was taken. Without this the missing status below could just mean
    // that the simulator had not looked yet.
    ASSERT_TRUE(gp.EsperaRecebidas(1));
    EXPECT_FALSE(EsperaArquivo(a.ArqSTS, 200));

    gp.SetRoteiro(RoteiroSimuladorTEF::OutroID);
    Envia(a, Requisicao("CRT", 2, {{"003-000", "100"}}));
    ASSERT_TRUE(EsperaArquivo(a.ArqSTS));
    // The wrong identification is the request's plus one: 3 for request 2.
    EXPECT_EQ(sts().at("001-000"), "3");
    EXPECT_FALSE(EsperaArquivo(a.ArqResp, 100));
    // Each leftover is deleted before the next script, whose waits look only at whether a file
    // exists.
    fs::remove(a.ArqSTS);

    gp.SetRoteiro(RoteiroSimuladorTEF::SemTrailer);
    Envia(a, Requisicao("ATV", 4));
    ASSERT_TRUE(EsperaArquivo(a.ArqSTS));
    EXPECT_EQ(sts().at("001-000"), "4");
    EXPECT_FALSE(sts().count("999-999"));
    fs::remove(a.ArqSTS);

    // a late response
    gp.SetRoteiro(RoteiroSimuladorTEF::RespostaTardia);
    gp.Config().AtrasoTardioMs = 400;
    // A value set through Config reaches the running simulator with this call; the script alone
    // was switched without it.
    gp.Aplicar();
    Envia(a, Requisicao("CRT", 5, {{"003-000", "100"}}));
    ASSERT_TRUE(EsperaArquivo(a.ArqSTS));
    fs::remove(a.ArqSTS);
    // With the delay of 400 ms nothing may be there during the first 200, and the second wait
    // leaves ample time for the arrival.
    EXPECT_FALSE(EsperaArquivo(a.ArqResp, 200));
    EXPECT_TRUE(EsperaArquivo(a.ArqResp, 2000));
    fs::remove(a.ArqResp);

    // a response of another ID first; once it is deleted, the right one
    gp.SetRoteiro(RoteiroSimuladorTEF::RespostaOutroID);
    Envia(a, Requisicao("CRT", 6, {{"003-000", "100"}}));
    ASSERT_TRUE(EsperaArquivo(a.ArqResp));
    EXPECT_EQ(LeCamposTEF(LeArquivoInteiro(a.ArqResp)).at("001-000"), "7");
    // This deletion is what releases the second response. A manager that stopped at the foreign
    // file without deleting it would never see its own.
    fs::remove(a.ArqResp);
    ASSERT_TRUE(EsperaArquivo(a.ArqResp));
    EXPECT_EQ(LeCamposTEF(LeArquivoInteiro(a.ArqResp)).at("001-000"), "6");
    fs::remove(a.ArqResp);
    fs::remove(a.ArqSTS);

    // exits right after an approval, which stays pending in the ledger
    gp.SetRoteiro(RoteiroSimuladorTEF::SairAposAprovar);
    const Campos r = Troca(a, "CRT", 8, {{"003-000", "100"}});
    // The process ends on its own some time after the response is written, so its end is awaited
    // for about two seconds at least before it is checked.
    for (int i = 0; i < 2000 && gp.Ativo(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(gp.Ativo());
    EXPECT_EQ(gp.Lancamento(r.at("012-000")).Estado, EstadoLancamentoTEF::Pendente);

    // an "FF" leftover is there before anything is taken
    gp.SetRoteiro(RoteiroSimuladorTEF::SobraFF);
    gp.Iniciar();
    // No wait here: the leftover must already exist when Iniciar returns.
    ASSERT_TRUE(Existe(a.ArqResp));
    EXPECT_EQ(LeCamposTEF(LeArquivoInteiro(a.ArqResp)).at("009-000"), "FF");
}

TEST(TEFGerenciadorSimulado, ServesEveryDefaultFileSet) {
    for (const auto& c : ConjuntosTEFPadrao()) {
        // These two do not speak the exchange used by Troca: one uses single-line files, the other
        // runs once per request. Each has its own test below.
        if (c.Conjunto == ConjuntoTEF::Banese || c.Conjunto == ConjuntoTEF::TicketCar) continue;
        TempFolder pasta;
        GerenciadorTEFSimulado gp(c.Conjunto);
        gp.Iniciar();
        Troca(gp.Arquivos(), "ATV", 1, {}, false);
        EXPECT_EQ(gp.Recebidas().size(), 1u) << c.Nome;
        // An empty program name marks a set with nothing to start. The others must offer a link at
        // the path where the component expects the manager's program.
        if (*c.Exe) {
            EXPECT_TRUE(fs::is_symlink(gp.Arquivos().GPExeName)) << c.Nome;
        }
    }
}

TEST(TEFGerenciadorSimulado, BaneseOneLineFiles) {
    TempFolder pasta;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Banese);
    // Receipt lines are forced to 40 columns: the 11 characters of the first get 29 blanks, and
    // the 45 of the second are cut to 40.
    gp.Config().LinhasComprovante = {"BANESE CARD", std::string(45, 'X')};
    gp.Config().Observar = pasta.File("TEF/DAZa_Banese_*.tef");
    gp.Aplicar();
    gp.Iniciar();
    const auto& a = gp.Arquivos();
    EXPECT_EQ(a.ArqReq, pasta.File("bcard/req/pergunta.txt"));

    // The last twelve digits are the amount in cents, 000000001050 for 1050.
    Envia(a, "SP0001TTTTC000000001050\r\n");
    ASSERT_TRUE(EsperaArquivo(a.ArqSTS));
    ASSERT_TRUE(EsperaArquivo(a.ArqResp));
    std::string resposta = LeArquivoInteiro(a.ArqResp);
    resposta = resposta.substr(0, resposta.find("\r\n"));
    // The result stands at offset 18, 00 for approved and 05 for refused, and the text begins at
    // offset 24.
    EXPECT_EQ(resposta.substr(18, 2), "00");
    EXPECT_EQ(resposta.substr(24), "BANESE CARD" + std::string(29, ' ') + std::string(40, 'X'));
    ASSERT_EQ(gp.Razao().size(), 1u);
    EXPECT_EQ(gp.Razao()[0].ValorCentavos, 1050);
    EXPECT_EQ(gp.Razao()[0].Estado, EstadoLancamentoTEF::Pendente);
    fs::remove(a.ArqResp);
    fs::remove(a.ArqSTS);

    // Matches the observed pattern and is written before the confirmation, so the count goes from
    // 0 for the first request to 1 for the second. In this way a test can prove that a backup
    // existed at the moment of confirming.
    pasta.Write("TEF/DAZa_Banese_001.tef", "000-000 = CRT\r\n");
    Envia(a, "CF0000TTTT00\r\n");
    ASSERT_TRUE(EsperaArquivo(a.ArqSTS));
    EXPECT_EQ(gp.Razao()[0].Estado, EstadoLancamentoTEF::Confirmada);
    ASSERT_EQ(gp.Recebidas().size(), 2u);
    EXPECT_EQ(gp.Recebidas()[0].Observados, 0);
    EXPECT_EQ(gp.Recebidas()[1].Linha, "CF0000TTTT00");
    EXPECT_EQ(gp.Recebidas()[1].Observados, 1) << "what was on disk when the confirmation came";
    fs::remove(a.ArqSTS);

    gp.SetRecusar(true);
    gp.Config().TextoRecusa = "CARTAO BLOQUEADO";
    gp.Aplicar();
    Envia(a, "SP0001TTTTC000000000500\r\n");
    ASSERT_TRUE(EsperaArquivo(a.ArqResp));
    resposta = LeArquivoInteiro(a.ArqResp);
    EXPECT_EQ(resposta.substr(18, 2), "05");
    // Unlike a receipt line, the refusal text is not padded to 40 columns; the line end follows it
    // directly.
    EXPECT_EQ(resposta.substr(24), "CARTAO BLOQUEADO\r\n");
    EXPECT_EQ(gp.Razao().size(), 1u);
}

TEST(TEFGerenciadorSimulado, TicketCarIsTheProgramStartedPerRequest) {
    TempFolder pasta;
    GerenciadorTEFSimulado gp(ConjuntoTEF::TicketCar);
    const auto& a = gp.Arquivos();
    EXPECT_EQ(a.GPExeName, pasta.File("TCS/tcs.exe"));
    // Plays the component's part: puts the request in place, starts the program and waits for its
    // end. Because of that wait, the checks after each call need no polling. The arguments are
    // taken by value since posix_spawn wants pointers to writable text that stay valid during the
    // call.
    const auto roda = [&](const std::string& requisicao, std::vector<std::string> args) {
        Envia(a, requisicao);
        std::vector<char*> argv{const_cast<char*>(a.GPExeName.c_str())};
        for (auto& x : args) argv.push_back(x.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // Inside the lambda a failed assertion returns only from the lambda, and the test itself
        // goes on.
        ASSERT_EQ(posix_spawn(&pid, a.GPExeName.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    };

    roda("500-000 = CRT\r\n501-000 = 100\r\n510-000 = 2500\r\n999-999 = 0\r\n", {});
    ASSERT_TRUE(Existe(a.ArqSTS));
    EXPECT_EQ(LeCamposTEF(LeArquivoInteiro(a.ArqSTS)).at("517-000"), "0");
    const Campos resp = LeCamposTEF(LeArquivoInteiro(a.ArqResp));
    EXPECT_EQ(resp.at("514-000"), "4");
    EXPECT_EQ(resp.at("515-004"), "\"VALOR: R$ 25,00\"");
    ASSERT_EQ(gp.Razao().size(), 1u);
    // There is no pending stage in this dialect: an approved payment is confirmed within the same
    // run.
    EXPECT_EQ(gp.Razao()[0].Estado, EstadoLancamentoTEF::Confirmada);
    fs::remove(a.ArqSTS);
    fs::remove(a.ArqResp);

    roda("000-000 = linha de produto\r\n", {"/A"});
    EXPECT_EQ(LeCamposTEF(LeArquivoInteiro(a.ArqResp)).at("515-001"), "\"PRECOS ATUALIZADOS\"");
    EXPECT_EQ(gp.Recebidas().back().Args, "/A");
    fs::remove(a.ArqSTS);
    fs::remove(a.ArqResp);

    gp.SetRecusar(true);
    roda("500-000 = CRT\r\n510-000 = 100\r\n999-999 = 0\r\n", {});
    const Campos ret = LeCamposTEF(LeArquivoInteiro(a.ArqSTS));
    // A refusal is told in the status file, code and text, and no response is written. The check
    // for its absence holds only because the earlier response was deleted.
    EXPECT_EQ(ret.at("517-000"), "1");
    EXPECT_EQ(ret.at("517-001"), "TRANSACAO NEGADA");
    EXPECT_FALSE(Existe(a.ArqResp));
    // Each run counts as a start, although Iniciar is never called here.
    EXPECT_EQ(gp.Partidas(), 3);
    EXPECT_EQ(gp.ArgsPartidas()[1], "/A");
}
