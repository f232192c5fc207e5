// The V&SPague manager against the loopback client stand-in: the frames byte for byte, the
// transaction dialogue with its questions, confirmations and undos in the stand-in's ledger,
// the sequence and error returns, silences, the start of the client program and the recovery
// of a killed program's approval.

#include "tef/DAZaTEFDVeSPague.h"

#include "TEFComponenteTeste.h"
#include "support/tef/PeerVeSPague.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace vantre {
namespace {

using test::ComponenteTEFTeste;
using test::ErroDe;
using test::PeerVeSPague;

// The 16 bytes that close a frame: four CR LF pairs and eight tabs, grouped 2, 3, 2 and 1.
const std::string kTerm = "\r\n\t\t\r\n\t\t\t\r\n\t\t\r\n\t";

// Binary mode keeps each CR LF as written, which the byte comparisons need. A file that can't be
// opened reads as an empty string.
std::string LerArquivo(const std::string& nome) {
    std::ifstream f(nome, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Finds the golden folder beside this source through __FILE__, so the tests need the source tree
// in place when they run.
std::string Golden(const std::string& nome) {
    std::string pasta = __FILE__;
    pasta = pasta.substr(0, pasta.rfind('/'));
    return LerArquivo(pasta + "/golden/" + nome);
}

bool Contem(const std::vector<std::string>& l, const std::string& trecho) {
    for (const auto& s : l)
        if (s.find(trecho) != std::string::npos) return true;
    return false;
}

// Member order matters: c owns the folder the peer works in and the manager that vs refers to, so
// it has to be built first and destroyed last.
struct VeSPagueTeste : ::testing::Test {
    ComponenteTEFTeste c;
    PeerVeSPague peer{c.pasta.File("vespague")};
    TDAZaTEFDVeSPague& vs = c.t.Gerenciador<TDAZaTEFDVeSPague>(TDAZaTEFDTipo::gpVeSPague);
    std::vector<std::string> menus;
    int itemMenu = -1;
    std::string campo;

    // Only settings are made here. No connection opens, so a test can still pick the peer's mode,
    // the port or the client program before it calls Inicializar.
    void SetUp() override {
        vs.Aplicacao = "Vantre";
        vs.AplicacaoVersao = "2.4";
        vs.AplicacaoTela = "Caixa 1";
        vs.Terminal = "PDV01";
        vs.SetArqLOG(c.pasta.File("vespague.log"));
        vs.OnExibeMenu = [this](const std::string& t, const std::vector<std::string>& o, const std::vector<std::string>&,
                                int& item) {
            std::string linha = t + ":";
            for (const auto& s : o) linha += " " + s;
            menus.push_back(linha);
            item = itemMenu;
        };
        // Gives the same answer to each question; a test that needs different answers replaces
        // this handler.
        vs.OnObtemCampo = [this](const std::string&, const std::string&, char, std::string& r, bool&) { r = campo; };
        c.t.SetAutoFinalizarCupom(false);
    }
    void Iniciar() {
        peer.Iniciar();
        vs.Porta = std::to_string(peer.Porta());
        c.t.Inicializar(TDAZaTEFDTipo::gpVeSPague);
    }
    // The log file holds CP1252; converting it lets the tests search with the accented text of
    // this source.
    std::string Log() const { return FromCodePage(LerArquivo(c.pasta.File("vespague.log")), "CP1252"); }
    // The text of every backup left in the backup folder.
    std::string Backups() const {
        std::string t;
        for (const std::string& b : vs.ListarBackups()) t += LerArquivo(b);
        return t;
    }
};

TEST_F(VeSPagueTeste, OpensTheConversationWithTheIniciarFrameByteForByte) {
    Iniciar();
    const auto frames = peer.Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0], Golden("VeSPagueIniciar.frame"));
    // The distance from the last terminator to the end equals the terminator's own length, so no
    // byte follows it.
    EXPECT_EQ(frames[0].size() - frames[0].rfind(kTerm), 16u);
    EXPECT_TRUE(vs.Inicializado());
}

TEST_F(VeSPagueTeste, CardPaymentIsApprovedPendingThenConfirmedWithItsSequence) {
    Iniciar();
    ASSERT_TRUE(c.t.CRT(10.5, "01", "987"));
    ASSERT_EQ(c.t.RespostasPendentes().Count(), 1);
    TDAZaTEFDResp& r = c.Pendente(0);
    EXPECT_EQ(r.Header, "CRT");
    EXPECT_DOUBLE_EQ(r.ValorTotal, 10.5);
    EXPECT_EQ(r.Rede, "REDE TESTE");
    EXPECT_EQ(r.CodigoAutorizacaoTransacao, "654321");
    EXPECT_TRUE(r.Credito);
    EXPECT_EQ(r.ImagemComprovante1aVia.size(), 4u);  // the line break after the opening quote counts
    EXPECT_EQ(r.ImagemComprovante1aVia[1], "COMPROVANTE REDE TESTE");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", r.DataHoraTransacaoComprovante), "16/12/2026 10:30:15.250");
    // The sequence is whatever follows the bar. With no bar, npos + 1 wraps to 0 and seq becomes
    // the whole text, which the next comparison then rejects.
    const std::string seq = r.Finalizacao.substr(r.Finalizacao.find('|') + 1);
    EXPECT_EQ(r.Finalizacao, "Cartao Vender|" + seq);

    const auto frames = peer.Frames();
    const std::string executar = frames.back();
    EXPECT_NE(executar.find("servico=\"executar\"\r\ntransacao=\"Cartao Vender\"\r\ntransacao_valor=\"10.5\"\r\n"
                            "transacao_valor_ajuste=\"0\"\r\n"),
              std::string::npos);
    EXPECT_EQ(peer.Razao().size(), 1u);
    EXPECT_EQ(peer.Razao()[0].rfind("APROVADA " + seq + " ", 0), 0u);
    EXPECT_EQ(vs.ListarBackups().size(), 1u);

    c.t.ConfirmarTransacoesPendentes();
    EXPECT_EQ(peer.Razao().back(), "CONFIRMADA " + seq);
    // kTerm directly after the transaction proves that the confirmation carries no further
    // parameter.
    EXPECT_TRUE(Contem(peer.Frames(), "sequencial=\"" + seq + "\"\r\nretorno=\"0\"\r\nservico=\"executar\"\r\n"
                                                              "transacao=\"Cartao Vender\"\r\n" + kTerm));
    EXPECT_TRUE(vs.ListarBackups().empty());
}

TEST_F(VeSPagueTeste, CardHolderDataReachesNoLogAndNoBackup) {
    Iniciar();
    ASSERT_TRUE(c.t.CRT(20, "01"));
    // Both texts are read before the confirmation, which removes the backup. The check for an
    // empty one is needed because a search in nothing would pass without proving anything.
    const std::string backups = Backups(), log = Log();
    ASSERT_FALSE(backups.empty());
    EXPECT_NE(log.find("411111******1111"), std::string::npos);
    for (const char* segredo : {"4111111111111111", "MARIA DA SILVA", "1229"}) {
        EXPECT_EQ(log.find(segredo), std::string::npos) << segredo;
        EXPECT_EQ(backups.find(segredo), std::string::npos) << segredo;
    }
    EXPECT_EQ(c.Pendente(0).NFCeSAT.UltimosQuatroDigitos, "411111******1111");
    c.t.ConfirmarTransacoesPendentes();
}

TEST_F(VeSPagueTeste, ConfirmationSplitsTheFinalisationIntoTransactionAndSequence) {
    Iniciar();
    vs.CNF("", "", "Cartao Vender|12");
    EXPECT_TRUE(Contem(peer.Frames(), "sequencial=\"12\"\r\nretorno=\"0\"\r\nservico=\"executar\"\r\n"
                                      "transacao=\"Cartao Vender\"\r\n" + kTerm));
    EXPECT_EQ(peer.Razao().back(), "CONFIRMADA 12");
}

TEST_F(VeSPagueTeste, InvalidSequenceIsResentUnderTheClientsSequence) {
    peer.SetModo("retorno2");
    Iniciar();
    ASSERT_TRUE(c.t.CRT(10, "01"));
    const auto frames = peer.Frames();
    ASSERT_GE(frames.size(), 3u);
    // The last two frames are the first attempt and its repeat. From retorno= onwards they must be
    // equal; only the sequence line before it may differ.
    const std::string ultimo = frames.back(), penultimo = frames[frames.size() - 2];
    EXPECT_EQ(ultimo.rfind("sequencial=\"40\"\r\n", 0), 0u);
    EXPECT_EQ(ultimo.substr(ultimo.find("retorno=")), penultimo.substr(penultimo.find("retorno=")));
    // The response keeps the client's 40, since the later confirmation is sent under the sequence
    // held in Finalizacao.
    EXPECT_EQ(c.Pendente(0).Finalizacao, "Cartao Vender|40");
    c.t.ConfirmarTransacoesPendentes();
    EXPECT_EQ(peer.Razao().back(), "CONFIRMADA 40");
}

TEST_F(VeSPagueTeste, InvalidDataSendsTheCollectionUndoAndClosesTheConversation) {
    peer.SetModo("retorno9");
    Iniciar();
    const auto antes = peer.Frames().size();
    const std::string erro = ErroDe([&] { c.t.CRT(10, "01"); });
    EXPECT_EQ(erro, "Dados invalidos");
    const auto frames = peer.Frames();
    ASSERT_EQ(frames.size(), antes + 3);
    const std::string executar = frames[antes];
    // The text sequencial=" is 12 characters long, so the digits start at 12: in sequencial="7"
    // the next quote is at 13 and one character is taken. The undo must then carry 8.
    const std::string seq = executar.substr(12, executar.find('"', 12) - 12);
    EXPECT_EQ(frames[antes + 1], "automacao_coleta_sequencial=\"" + std::to_string(std::stoi(seq) + 1) +
                                     "\"\r\nautomacao_coleta_retorno=\"9\"\r\n" + kTerm);
    EXPECT_NE(frames[antes + 2].find("servico=\"finalizar\""), std::string::npos);
    EXPECT_TRUE(c.t.RespostasPendentes().Count() == 0);
}

TEST_F(VeSPagueTeste, CollectionAsksYesNoThenMenuThenTypedNumber) {
    peer.SetModo("coleta");
    Iniciar();
    // One answer for each kind of question: No for the yes/no one, index 1 for the menu, which
    // counts from 0 and so picks Parcelado Loja, and a typed 3.
    c.ponte.Respostas = {mrNo};
    itemMenu = 1;
    campo = "3";
    ASSERT_TRUE(c.t.CRT(30, "01"));
    EXPECT_TRUE(c.ponte.Mostrou("Confirma o valor?"));
    ASSERT_EQ(menus.size(), 1u);  // the yes/no question is no menu
    EXPECT_EQ(menus[0], "Forma de pagamento: A vista Parcelado Loja Parcelado Adm");
    // E3 is the CP1252 byte of the letter a with tilde: answers travel in the client's code page,
    // not in UTF-8.
    EXPECT_EQ(peer.Respostas(), (std::vector<std::string>{"1 N\xE3o", "2 Parcelado Loja", "3 3"}));
    c.t.ConfirmarTransacoesPendentes();
}

TEST_F(VeSPagueTeste, CancellationAsksTheOperatorToConfirmWithTheCollectedAnswers) {
    Iniciar();
    // Looked up with at(), which throws for a title not listed, so an unexpected question can't
    // get a made-up answer.
    const std::map<std::string, std::string> campos = {
        {"Data da venda", "16/12/2026"}, {"Docto", "123"}, {"Valor da venda", "25"}, {"VALOR CANCELAMENTO", "25"}};
    vs.OnObtemCampo = [&](const std::string& t, const std::string&, char, std::string& r, bool&) { r = campos.at(t); };
    c.ponte.Estado = "L";
    // Two answers because the question comes twice: first with date, value and document, then
    // again once the amount to cancel is known.
    c.ponte.Respostas = {mrYes, mrYes};
    ASSERT_TRUE(c.t.CNC("REDE TESTE", "555", EncodeDate(2026, 12, 16), 25));
    EXPECT_TRUE(c.ponte.Mostrou("Data da Venda: 16/12/2026\nValor da Venda: 25\nDocto: 123\n\n"
                                "Confirma o cancelamento desta transação?"));
    EXPECT_TRUE(c.ponte.Mostrou("Data da Venda: 16/12/2026\nValor da Venda: 25\nValor a Cancelar: 25\nDocto: 123\n\n"
                                "Confirma o cancelamento desta transação?"));
    EXPECT_TRUE(c.Mostrou("opmExibirMsgOperador: SOLICITANDO AUTORIZACAO"));
    EXPECT_TRUE(Contem(peer.Frames(), "transacao=\"Administracao Cancelar\"\r\ntransacao_valor=\"25\"\r\n"
                                      "transacao_data = \"16/12/2026\"\r\ntransacao_nsu = \"555\"\r\n"));
    // The confirmation is the last ledger line, so the approval is the one before it. "APROVADA "
    // takes 9 characters: in "APROVADA 12 " the next space is at 11, which leaves 2 characters,
    // 12.
    const std::string aprovada = peer.Razao()[peer.Razao().size() - 2];
    const std::string seq = aprovada.substr(9, aprovada.find(' ', 9) - 9);
    EXPECT_EQ(peer.Razao().back(), "CONFIRMADA " + seq);  // confirmed at once, before its receipt
    ASSERT_FALSE(c.ponte.Vias.empty());
    EXPECT_EQ(c.ponte.Vias[0], (std::vector<std::string>{"CANCELAMENTO", "NSU 888"}));
    EXPECT_TRUE(vs.ListarBackups().empty());  // the operator confirmed: no backup of a cancellation
    EXPECT_EQ(c.t.RespostasPendentes().Count(), 0);
}

TEST_F(VeSPagueTeste, ReceiptWithReturnCodeOneNeedsNoConfirmation) {
    peer.SetModo("comprovante");
    Iniciar();
    ASSERT_TRUE(c.t.CRT(5, "01"));
    EXPECT_EQ(c.Pendente(0).Finalizacao, "");
    const auto antes = peer.Frames().size();
    c.t.ConfirmarTransacoesPendentes();
    for (size_t i = antes; i < peer.Frames().size(); ++i)
        EXPECT_EQ(peer.Frames()[i].find("servico=\"executar\""), std::string::npos);
    EXPECT_FALSE(Contem(peer.Razao(), "CONFIRMADA"));
}

TEST_F(VeSPagueTeste, ThreeItemInstalmentListsGiveTwoInstalments) {
    peer.SetModo("parcelas");
    Iniciar();
    ASSERT_TRUE(c.t.CRT(100, "01"));
    const auto& p = c.Pendente(0).Parcelas;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_DOUBLE_EQ(p[0].Valor, 50);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", p[0].Vencimento), "16/01/2027");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", p[1].Vencimento), "16/02/2027");
    EXPECT_EQ(c.Pendente(0).QtdParcelas, 2);
    c.t.ConfirmarTransacoesPendentes();
}

TEST_F(VeSPagueTeste, SilenceOffersTheInterruptionAndUndoesTheCollection) {
    for (const char* modo : {"silencio", "gigante"}) {
        SCOPED_TRACE(modo);
        peer.SetModo(modo);
        // Opens the conversation for the first mode; the second reuses it unless the interruption
        // closed it.
        if (!vs.Inicializado()) Iniciar();
        vs.SetTimeOut(100);
        int perguntas = 0;
        // The first question lets the wait go on and the second one breaks it off, so exactly two
        // are asked. The handler is set anew for each mode because it refers to that pass's
        // counter.
        c.t.OnAguardaResp = [&](const std::string& arq, int, bool& interromper) {
            EXPECT_EQ(arq, "23");
            interromper = ++perguntas == 2;
        };
        EXPECT_EQ(ErroDe([&] { c.t.CRT(10, "01"); }), "Operacao cancelada pelo operador");
        EXPECT_EQ(perguntas, 2);
        EXPECT_TRUE(Contem(peer.Razao(), "DESFAZIMENTO_COLETA"));
        EXPECT_EQ(c.t.RespostasPendentes().Count(), 0);
    }
    EXPECT_NE(Log().find("<- ERRO, (10040)"), std::string::npos);
    EXPECT_NE(Log().find("<- ERRO, (10060)"), std::string::npos);
}

TEST_F(VeSPagueTeste, ConversationThatTheClientNeverOpensEndsAfterFiveExchanges) {
    peer.SetModo("nao_inicia");
    peer.Iniciar();
    vs.Porta = std::to_string(peer.Porta());
    EXPECT_EQ(ErroDe([&] { c.t.Inicializar(TDAZaTEFDTipo::gpVeSPague); }), "Aguarde liberacao do caixa");
    EXPECT_EQ(peer.Frames().size(), 5u);
    EXPECT_FALSE(vs.Inicializado());
}

TEST_F(VeSPagueTeste, UndoRefusedAsNotFoundIsResolvedAsAPendingTransaction) {
    Iniciar();
    ASSERT_TRUE(c.t.CRT(12, "01"));
    // "Cartao Vender|" is 14 characters, so the sequence starts at 14. It and the NSU are copied
    // now because the undo empties the pending list.
    const std::string seq = c.Pendente(0).Finalizacao.substr(14);
    const std::string nsu = c.Pendente(0).NSU;
    // Set after the approval, so that the refusal meets the undo and not the sale.
    peer.SetModo("pendente5");
    c.t.CancelarTransacoesPendentes();
    EXPECT_TRUE(Contem(peer.Frames(), "transacao=\"Administracao Pendente\"\r\ntransacao_valor=\"12\"\r\n"
                                      "transacao_nsu=\"" + nsu + "\"\r\n"));
    EXPECT_EQ(peer.Razao().back(), "DESFEITA " + seq);
    EXPECT_EQ(c.t.RespostasPendentes().Count(), 0);
}

TEST_F(VeSPagueTeste, TimeOutBelowOneHundredIsRefused) {
    EXPECT_EQ(ErroDe([&] { vs.SetTimeOut(99); }), "Valor mínimo deve ser 100");
    // Moving to 1000 first shows that 100 is really stored, and not just left over from an earlier
    // setting.
    EXPECT_EQ(ErroDe([&] { vs.SetTimeOut(1000); }), "");
    EXPECT_EQ(ErroDe([&] { vs.SetTimeOut(100); }), "");
    EXPECT_EQ(vs.TimeOut(), 100);
}

TEST_F(VeSPagueTeste, RefusedConnectionStartsTheClientThenRetriesTenTimes) {
    // Real pauses, short: the client program needs a moment to listen.
    c.t.Dormir = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms > 100 ? 100 : ms)); };
    const int porta = PeerVeSPague::PortaLivre();
    vs.Porta = std::to_string(porta);

    // /bin/true ends at once and never listens, so with a free port each attempt is refused.
    vs.SetGPExeName("/bin/true");
    vs.GPExeParams = "127.0.0.1 " + vs.Porta;
    const std::string erro = ErroDe([&] { c.t.Inicializar(TDAZaTEFDTipo::gpVeSPague); });
    EXPECT_EQ(erro, "Erro ao conectar no V&SPague\nEndereço: 127.0.0.1\nPorta: " + vs.Porta +
                        "\nErro: 10061-Conexão recusada");
    EXPECT_NE(Log().find("Ativando V&SPague Client: /bin/true 127.0.0.1 " + vs.Porta), std::string::npos);
    EXPECT_NE(Log().find("Tentativa de conexão 9"), std::string::npos);
    EXPECT_EQ(Log().find("Tentativa de conexão 10"), std::string::npos);

    // Now the manager starts the peer program itself; peer.Iniciar isn't called. The program gets
    // the peer's folder, through which peer.Frames sees what it received. The quotes keep a folder
    // with spaces in one argument.
    vs.SetGPExeName(PeerVeSPague::Executavel());
    vs.GPExeParams = vs.Porta + " \"" + peer.Pasta() + "\"";
    c.t.Inicializar(TDAZaTEFDTipo::gpVeSPague);
    EXPECT_TRUE(vs.Inicializado());
    EXPECT_EQ(peer.Frames()[0], Golden("VeSPagueIniciar.frame"));
}

TEST_F(VeSPagueTeste, StartUpUndoesAKilledProgramsApprovalThroughTheApplicationsChoice) {
    peer.Iniciar();
    vs.Porta = std::to_string(peer.Porta());
    // The child works on its own copy of the fixture, so the parent learns of the sale only from
    // what lies outside its memory: the ledger and the backup.
    const pid_t filho = ::fork();
    if (filho == 0) {
        // Exceptions are swallowed so that the child always reaches the SIGKILL, which skips
        // destructors and test teardown as a crash would; nothing gets confirmed on the way out.
        try {
            c.t.Inicializar(TDAZaTEFDTipo::gpVeSPague);
            c.t.CRT(15, "01", "555");
        } catch (...) {
        }
        ::kill(::getpid(), SIGKILL);
    }
    int st = 0;
    ::waitpid(filho, &st, 0);
    ASSERT_EQ(peer.Razao().size(), 1u);
    ASSERT_EQ(vs.ListarBackups().size(), 1u);
    const std::string seq = peer.Razao()[0].substr(9, peer.Razao()[0].find(' ', 9) - 9);

    std::vector<std::string> perguntados;
    // Records the proposed choice and leaves confirmar alone, so the proposal stands: N here, and
    // the sale is undone.
    c.t.OnResolverPendente = [&](TDAZaTEFDResp& r, bool& confirmar) {
        perguntados.push_back(r.Finalizacao + " " + (confirmar ? "S" : "N"));
    };
    c.ponte.Estado = "O";
    c.t.Inicializar(TDAZaTEFDTipo::gpVeSPague);
    EXPECT_TRUE(c.ponte.Mostrou("Favor realizar o DESFAZIMENTO no menu Administrativo -> pedende."));
    EXPECT_EQ(perguntados, (std::vector<std::string>{"Cartao Vender|" + seq + " N"}));
    EXPECT_EQ(peer.Razao().back(), "DESFEITA " + seq);
    EXPECT_TRUE(vs.ListarBackups().empty());
}

TEST_F(VeSPagueTeste, StartUpWithAFreePrinterConfirmsWhatTheApplicationKeeps) {
    Iniciar();
    ASSERT_TRUE(c.t.CRT(15, "01", "556"));
    const std::string seq = c.Pendente(0).Finalizacao.substr(14);
    // Ends the conversation and empties memory without confirming, so the backup on disk is all
    // that the next start has to go on.
    c.t.DesInicializar(TDAZaTEFDTipo::gpVeSPague);
    c.t.RespostasPendentes().Clear();

    int perguntas = 0;
    c.t.OnResolverPendente = [&](TDAZaTEFDResp&, bool& confirmar) {
        ++perguntas;
        // With the state "L" the proposal is to confirm, the opposite of the start with "O"; left
        // unchanged, it confirms the sale.
        EXPECT_TRUE(confirmar);
    };
    c.ponte.Estado = "L";
    c.t.Inicializar(TDAZaTEFDTipo::gpVeSPague);
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(peer.Razao().back(), "CONFIRMADA " + seq);
    EXPECT_TRUE(vs.ListarBackups().empty());
}

TEST(VeSPagueValores, DateTimesOfTheClientAndListValues) {
    struct Caso {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"2026-12-16", "16/12/2026 00:00:00.000"},
        {"16/12/2026 10:05", "16/12/2026 10:05:00.000"},
        {"2026-12-16 10:05:07.123", "16/12/2026 10:05:07.123"},
        {"banana", "30/12/1899 00:00:00.000"},
        {"2026-13-01", "30/12/1899 00:00:00.000"},
    };
    // Unreadable text and an impossible month both give 30/12/1899, which is the zero of a
    // TDateTime, rather than an error.
    for (const auto& k : casos)
        EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", LerDataHoraVeSPague(k.texto)), k.esperado) << k.texto;
    // An escape is \x and two hex digits, so in \x0Ac the c is text again and the item reads b,
    // line break, c.
    EXPECT_EQ(LerListaParamVeSPague("\"a\";\"b\\x0Ac\";\"d\""), (std::vector<std::string>{"a", "b\nc", "d"}));
    TDAZaTEFDVeSPagueCmd cmd;
    // The quoted value spans a line. Its CR LF is kept raw as the single escape \x0A and byte C9
    // as \xC9, and GetParamString turns them back into a line break and É.
    cmd.SetFrameEnvio("sequencial=\"3\"\r\nmensagem=\"\r\nLINHA \xC9\"\r\nretorno=\"1\"\r\n");
    EXPECT_EQ(cmd.GetParamBruto("mensagem"), "\"\\x0ALINHA \\xC9\"");
    EXPECT_EQ(cmd.GetParamString("mensagem"), "\nLINHA É");
    EXPECT_EQ(cmd.Retorno(), 1);
    EXPECT_FALSE(cmd.IsColeta);
    cmd.AddParamDouble("valor", 10);
    cmd.AddParamDouble("valor2", 12.5);
    EXPECT_EQ(cmd.GetParamBruto("valor"), "\"10\"");
    EXPECT_EQ(cmd.GetParamBruto("valor2"), "\"12.5\"");
}

}  // namespace
}  // namespace vantre
