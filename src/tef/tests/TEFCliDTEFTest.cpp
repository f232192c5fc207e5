// The D-TEF manager against the stand-in card library: the arguments of each call, the receipt
// and log reading into the response, the administrative menu, confirmations by card type, the
// recovery of a killed program's approval and the library's ledger.

#include "tef/DAZaTEFDCliDTEF.h"

#include "TEFComponenteTeste.h"
#include "base/Clock.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

namespace vantre {
namespace {

using test::ComponenteTEFTeste;
using test::ErroDe;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string instead of an error, which lets a test read the ledger before the library has written
// one.
std::string LerArquivo(const std::string& nome) {
    std::ifstream f(nome, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Blank lines are dropped, so back() is the last real record and positions counted from the end
// hold.
std::vector<std::string> LinhasDe(const std::string& texto) {
    std::vector<std::string> l;
    std::istringstream s(texto);
    std::string linha;
    while (std::getline(s, linha))
        if (!linha.empty()) l.push_back(linha);
    return l;
}

// Scripted answers go in through the queues and the script file; results come back through the
// ledger and the log in the temporary folder. Initialisation is left to each test, so that it can
// first alter a handler or the script.
struct CliDTEFTeste : ::testing::Test {
    // Declared first because the initialisers of pasta and dt read it; below them, they would use
    // an object not yet built.
    ComponenteTEFTeste c;
    std::string pasta = c.pasta.File("dpos");
    TDAZaTEFDCliDTEF& dt = c.t.Gerenciador<TDAZaTEFDCliDTEF>(TDAZaTEFDTipo::gpCliDTEF);
    std::deque<int> tipos;               // answers of OnObtemInformacao (then 1)
    std::deque<std::pair<int, bool>> menu;  // answers of OnExibeMenu (then -1)
    int menus = 0;
    int segundos = 0;

    void SetUp() override {
        ::mkdir(pasta.c_str(), 0755);
        ::setenv("VANTRE_DPOS_PASTA", pasta.c_str(), 1);
        // Every reading of the clock a second later: each transaction has an identifier of its own.
        Clock::Set([this] { return EncodeDateTime(2026, 12, 16, 10, 0, 0) + (segundos++) / 86400.0; });
        c.t.Identificacao.SetNomeAplicacao("Vantre");
        c.t.Identificacao.SetVersaoAplicacao("2.4");
        dt.SetArqResp(pasta + "/cupons/");
        dt.NumeroTerminal = "001";
        dt.SetArqLOG(c.pasta.File("dtef.log"));
        // The type is asked for at the payment and again at the confirmation, and one answer
        // leaves the queue per question. Here 1 leads to the credit functions and 2 to the debit
        // ones, so a test fills the queue a second time before it confirms. An empty queue means
        // credit.
        dt.OnObtemInformacao = [this](int& item) {
            item = tipos.empty() ? 1 : tipos.front();
            if (!tipos.empty()) tipos.pop_front();
        };
        // Title and number of options are checked at every display. An empty queue gives -1 with
        // voltar false, which ADM turns into an error, so a menu shown once too often does not
        // pass unnoticed.
        dt.OnExibeMenu = [this](const std::string& titulo, const std::vector<std::string>& o, int& item, bool& voltar) {
            ++menus;
            EXPECT_EQ(titulo, "Selecione a operação desejada");
            EXPECT_EQ(o.size(), 7u);
            item = menu.empty() ? -1 : menu.front().first;
            voltar = !menu.empty() && menu.front().second;
            if (!menu.empty()) menu.pop_front();
        };
        // Keeps an approved card pending after CRT returns, so that a test can inspect its
        // response and backup and then confirm it itself.
        c.t.SetAutoFinalizarCupom(false);
    }
    void TearDown() override {
        // The clock's function holds a pointer to this fixture, so it must be removed before the
        // fixture is destroyed.
        Clock::Reset();
        ::unsetenv("VANTRE_DPOS_PASTA");
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next library call. A new script replaces the former one whole.
    void Roteiro(const std::string& texto) { std::ofstream(pasta + "/roteiro.txt") << texto; }
    std::vector<std::string> Razao() const { return LinhasDe(LerArquivo(pasta + "/razao.txt")); }
    // Cuts the eight characters of the prefix. Outcomes such as APROVADA, DESFEITA and FINALIZADA
    // are left out here and are read through Razao. The file is read anew at each call, so a saved
    // list goes stale after the next operation.
    std::vector<std::string> Chamadas() const {
        std::vector<std::string> l;
        for (const auto& s : Razao())
            if (s.rfind("CHAMADA ", 0) == 0) l.push_back(s.substr(8));
        return l;
    }
    // The log is in CP1252; the conversion lets searches match the accented texts of the program.
    std::string Log() const { return FromCodePage(LerArquivo(c.pasta.File("dtef.log")), "CP1252"); }
    void Iniciar() { c.t.Inicializar(TDAZaTEFDTipo::gpCliDTEF); }
};

TEST_F(CliDTEFTeste, InitialisationBindsTheLibraryAndAnnouncesTheApplication) {
    Iniciar();
    EXPECT_TRUE(dt.Inicializado());
    // Comparing the whole list fixes the order and also excludes any further call at start-up.
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"InicializaDPOS", "IdentificacaoAutomacaoComercial Vantre 2.4 11"}));
    c.t.DesInicializar(TDAZaTEFDTipo::gpCliDTEF);
    EXPECT_EQ(Chamadas().back(), "FinalizaDPOS");
}

TEST_F(CliDTEFTeste, MissingEventsAndOperationsBeforeInitialisationAreRefused) {
    dt.OnExibeMenu = nullptr;
    EXPECT_EQ(ErroDe([&] { Iniciar(); }), "Evento \"OnExibeMenu\" não programado");
    // The empty ledger shows that the handlers are checked before the library is called at all.
    EXPECT_TRUE(Razao().empty());
    EXPECT_EQ(ErroDe([&] { dt.NCN("1", "100001", ""); }), "Gerenciador Padrão: CliDTEF não foi inicializado");
}

TEST_F(CliDTEFTeste, CreditPaymentPassesAmountDocumentAndIdentifierAndReadsReceiptAndLogs) {
    Iniciar();
    tipos = {1};
    // 10.50 travels as cents in twelve digits, 000000001050, and document 987 as six, 000987. The
    // identifier closes the call.
    ASSERT_TRUE(c.t.CRT(10.50, "01", "987"));
    const std::string chamada = Chamadas().back();
    ASSERT_EQ(chamada.rfind("TransacaoCartaoCredito 000000001050 000987 ", 0), 0u) << chamada;
    // The clock advances at each reading, so the identifier depends on how many readings came
    // before. Taking it from the recorded call keeps the test independent of that count.
    const std::string id = chamada.substr(chamada.size() - 6);
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);

    ASSERT_EQ(c.t.RespostasPendentes().Count(), 1);
    TDAZaTEFDResp& r = c.Pendente(0);
    EXPECT_EQ(r.Header, "CRT");
    EXPECT_DOUBLE_EQ(r.ValorTotal, 10.5);
    EXPECT_EQ(r.DocumentoVinculado, "987");
    EXPECT_EQ(r.Rede, "1");
    EXPECT_EQ(r.NSU, id);
    // Two codes joined: 02, which the tables give for CCR, and 01, which they give for PD.
    EXPECT_EQ(r.ModalidadePagto, "0201");
    EXPECT_EQ(r.ModalidadePagtoExtenso, "Cartão de Crédito");
    EXPECT_EQ(r.ModalidadePagtoDescrita, "T.E.F.");
    EXPECT_EQ(r.CodigoAutorizacaoTransacao, "A12345");
    EXPECT_EQ(r.Instituicao, "05");
    EXPECT_EQ(r.CodigoBandeiraPadrao, "0001");
    EXPECT_EQ(r.NFCeSAT.CNPJCredenciadora, "12345678000199");
    // The identifier is also the time as hhmmss: 100007 would read 10:00:07.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", r.DataHoraTransacaoComprovante), "16/12/2026 " +
              id.substr(0, 2) + ":" + id.substr(2, 2) + ":" + id.substr(4, 2));
    // The line with the NSU closes the first copy; what follows it belongs to the second.
    EXPECT_EQ(r.ImagemComprovante1aVia, (std::vector<std::string>{"D-TEF COMPROVANTE", "CARTAO ************1111",
                                                                  "VALOR 000000001050", "NSU D-TEF: " + id}));
    EXPECT_EQ(r.ImagemComprovante2aVia, (std::vector<std::string>{"VIA ESTABELECIMENTO", "ASSINATURA"}));
    EXPECT_EQ(dt.ListarBackups().size(), 1u);

    // The library's own knowledge of the card reaches no log and no backup.
    const std::string backup = LerArquivo(dt.ListarBackups()[0]), log = Log();
    for (const char* segredo : {"4111111111111111", "MARIA SILV", "08/31"}) {
        EXPECT_EQ(backup.find(segredo), std::string::npos) << segredo;
        EXPECT_EQ(log.find(segredo), std::string::npos) << segredo;
    }

    tipos = {1};
    c.t.ConfirmarTransacoesPendentes();
    const auto ch = Chamadas();
    EXPECT_EQ(ch[ch.size() - 2], "ConfirmaCartaoCredito " + id);
    EXPECT_EQ(ch.back(), "FinalizaTransacao");
    EXPECT_EQ(Razao().back(), "FINALIZADA");
    EXPECT_TRUE(dt.ListarBackups().empty());
}

TEST_F(CliDTEFTeste, CardTypesWithoutAFunctionOrNotGivenCallNothing) {
    Iniciar();
    // Counted after initialisation, so the comparison at the end shows that none of the three
    // refusals reached the library.
    const size_t antes = Chamadas().size();
    // Type 4 is an answer without a function and ends as result -1, while -1 and 0 count as no
    // answer and have a text of their own.
    tipos = {4};
    EXPECT_EQ(ErroDe([&] { c.t.CRT(10, "01"); }), "Retorno DTEF -> -1");
    tipos = {-1};
    EXPECT_EQ(ErroDe([&] { c.t.CRT(10, "01"); }), "Tipo de cartão não informado");
    tipos = {0};
    EXPECT_EQ(ErroDe([&] { c.t.CRT(10, "01"); }), "Tipo de cartão não informado");
    EXPECT_EQ(Chamadas().size(), antes);
    EXPECT_EQ(c.t.RespostasPendentes().Count(), 0);
}

TEST_F(CliDTEFTeste, LibraryRefusalRaisesItsResult) {
    Iniciar();
    Roteiro("resultado=5\n");
    EXPECT_EQ(ErroDe([&] { c.t.CRT(10, "01"); }), "Retorno DTEF -> 5");
    EXPECT_EQ(c.t.RespostasPendentes().Count(), 0);
    EXPECT_TRUE(dt.ListarBackups().empty());
}

TEST_F(CliDTEFTeste, AdministrativeMenuReprintsConfirmsAndFinishes) {
    Iniciar();
    menu = {{2, false}};
    EXPECT_TRUE(c.t.ADM(TDAZaTEFDTipo::gpCliDTEF));
    auto ch = Chamadas();
    ASSERT_GE(ch.size(), 3u);
    // Positions are counted from the end because the initialisation calls come first. Even a
    // reprint is confirmed and finished in the library.
    EXPECT_EQ(ch[ch.size() - 3], "TransacaoReimpressaoCupom");
    EXPECT_EQ(ch[ch.size() - 2].rfind("ConfirmaCartaoCredito ", 0), 0u);
    EXPECT_EQ(ch.back(), "FinalizaTransacao");
    ASSERT_EQ(c.ponte.Vias.size(), 1u);
    EXPECT_EQ(c.ponte.Vias[0], (std::vector<std::string>{"REIMPRESSAO D-TEF", "ULTIMO COMPROVANTE"}));
    // The reprint file is gone after printing, so a later reprint that writes none, as in the
    // second half of this test, cannot print the old text again.
    EXPECT_FALSE(std::ifstream(pasta + "/cupons/ULTIMO.PRN").good());
    EXPECT_TRUE(dt.ListarBackups().empty());

    // Without the reprint file nothing is printed, and the library is still confirmed and finished.
    Roteiro("ultimo_prn=0\n");
    menu = {{2, false}};
    EXPECT_TRUE(c.t.ADM(TDAZaTEFDTipo::gpCliDTEF));
    EXPECT_EQ(c.ponte.Vias.size(), 1u);
    ch = Chamadas();
    EXPECT_EQ(ch[ch.size() - 3], "TransacaoReimpressaoCupom");
    EXPECT_EQ(ch.back(), "FinalizaTransacao");
}

TEST_F(CliDTEFTeste, AdministrativeMenuGoesBackOrLeavesByItsAnswers) {
    Iniciar();
    const size_t antes = Chamadas().size();
    menu = {{30, true}};
    EXPECT_FALSE(c.t.ADM(TDAZaTEFDTipo::gpCliDTEF));
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(Chamadas().size(), antes);

    menus = 0;
    // With voltar true the item decides: 3 brings the menu back, 30 leaves it and ADM returns
    // false. Hence two displays here and one above.
    menu = {{3, true}, {30, true}};
    EXPECT_FALSE(c.t.ADM(TDAZaTEFDTipo::gpCliDTEF));
    EXPECT_EQ(menus, 2);

    // With nothing queued the handler answers -1 and voltar false, which is an error rather than a
    // way back.
    menu = {};
    EXPECT_EQ(ErroDe([&] { c.t.ADM(TDAZaTEFDTipo::gpCliDTEF); }), "Retorno DTEF -> -1");
    EXPECT_EQ(Chamadas().size(), antes);
}

TEST_F(CliDTEFTeste, TwoPendingCardsFinishTheLibrarysTransactionOnlyOnTheLast) {
    Iniciar();
    tipos = {1, 2};
    ASSERT_TRUE(c.t.CRT(30, "01", "11"));
    ASSERT_TRUE(c.t.CRT(20, "01", "12"));
    const size_t antes = Chamadas().size();
    // Confirmation runs in the order of payment, so these answers must repeat the order of the two
    // cards: credit for document 11, debit for 12.
    tipos = {1, 2};
    c.t.ConfirmarTransacoesPendentes();
    std::vector<std::string> ch = Chamadas();
    ch.erase(ch.begin(), ch.begin() + long(antes));
    ASSERT_EQ(ch.size(), 3u);
    EXPECT_EQ(ch[0].rfind("ConfirmaCartaoCredito ", 0), 0u);
    EXPECT_EQ(ch[1].rfind("ConfirmaCartaoDebito ", 0), 0u);
    EXPECT_EQ(ch[2], "FinalizaTransacao");
    const std::string log = Log();
    // The first card is confirmed on its own but leaves the library's transaction open (NAO); the
    // last one closes it (SIM). Finishing after the first would show as a fourth call.
    const size_t nao = log.find("*** FinalizaTransacaoDPOS. Confirma: NAO Documento: 11");
    const size_t sim = log.find("*** FinalizaTransacaoDPOS. Confirma: SIM Documento: 12");
    EXPECT_NE(nao, std::string::npos);
    EXPECT_NE(sim, std::string::npos);
    EXPECT_LT(nao, sim);
    EXPECT_EQ(dt.DocumentosProcessados(), "11|12|");
}

TEST_F(CliDTEFTeste, CancellationOfAConfirmedCardIsLeftToTheLibrarysOwnFunction) {
    Iniciar();
    const size_t antes = Chamadas().size();
    EXPECT_FALSE(c.t.CNC("1", "100001", TDateTime(), 10));
    EXPECT_TRUE(c.ponte.Mostrou("Use a função administrativa Cancelamento do D-TEF."));
    EXPECT_EQ(Chamadas().size(), antes);
}

TEST_F(CliDTEFTeste, UnreadableReceiptOrLogIsAClearErrorAndTheApprovalIsUndone) {
    Iniciar();
    struct Caso {
        const char* roteiro;
        const char* erro;
    } casos[] = {
        {"sem_cupom=1\n", "não encontrado"},
        {"tipo=CDB\nsaque=0000AB000000\n", "O log do D-TEF trouxe um valor de saque inválido: \"0000AB000000\""},
    };
    // No card type is queued, so both payments are credit by default. Each script replaces the one
    // before, so the missing receipt does not carry over into the withdrawal case.
    for (const auto& k : casos) {
        SCOPED_TRACE(k.roteiro);
        Roteiro(k.roteiro);
        const std::string erro = ErroDe([&] { c.t.CRT(10, "01"); });
        EXPECT_NE(erro.find(k.erro), std::string::npos) << erro;
        EXPECT_EQ(Razao().back(), "FINALIZADA");
        // The approval had already been given when the reading failed, so it is undone first and
        // the library's transaction finished after that.
        EXPECT_EQ(Razao()[Razao().size() - 2].rfind("DESFEITA ", 0), 0u);
        EXPECT_EQ(c.t.RespostasPendentes().Count(), 0);
    }
}

TEST_F(CliDTEFTeste, DebitWithdrawalAndDiscountComeFromTheLogs) {
    Iniciar();
    Roteiro("tipo=CDB\nparcelamento=AV\nsaque=000000000500\ndesconto=000000000150\n");
    tipos = {2};
    ASSERT_TRUE(c.t.CRT(10, "01"));
    TDAZaTEFDResp& r = c.Pendente(0);
    EXPECT_EQ(r.ModalidadePagto, "0100");
    EXPECT_DOUBLE_EQ(r.Saque, 5);
    EXPECT_DOUBLE_EQ(r.Desconto, 1.5);
    // The withdrawal adds and the discount subtracts: 500 and 150 cents give 10 + 5 - 1.50 =
    // 13.50.
    EXPECT_DOUBLE_EQ(r.ValorTotal, 13.5);
    tipos = {2};
    c.t.ConfirmarTransacoesPendentes();
}

TEST_F(CliDTEFTeste, StartUpUndoesAKilledProgramsApprovalThroughTheApplicationsChoice) {
    const pid_t filho = ::fork();
    // The child works on a copy of the fixture's memory but in the same folder, so its ledger and
    // backup outlive it. SIGKILL runs no destructor, which leaves the approval neither confirmed
    // nor undone.
    if (filho == 0) {
        try {
            Iniciar();
            tipos = {1};
            c.t.CRT(15, "01", "555");
        } catch (...) {
        }
        ::kill(::getpid(), SIGKILL);
    }
    int st = 0;
    ::waitpid(filho, &st, 0);
    ASSERT_EQ(dt.ListarBackups().size(), 1u);
    ASSERT_EQ(Razao().back().rfind("APROVADA ", 0), 0u);
    // Nine characters of "APROVADA " are skipped and the six of the identifier taken.
    const std::string id = Razao().back().substr(9, 6);

    std::vector<std::string> perguntados;
    c.t.OnResolverPendente = [&](TDAZaTEFDResp& r, bool& confirmar) {
        // Notes the choice the component proposes and leaves it unchanged, so the N expected below
        // is the component's own default.
        perguntados.push_back(r.NSU + (confirmar ? " S" : " N"));
    };
    c.ponte.Estado = "O";
    Iniciar();
    EXPECT_EQ(perguntados, (std::vector<std::string>{id + " N"}));
    const auto razao = Razao();
    EXPECT_NE(std::find(razao.begin(), razao.end(), "DESFEITA " + id), razao.end());
    EXPECT_TRUE(dt.ListarBackups().empty());
}

TEST(CliDTEFTabelas, AmountsDocumentsCardCodesAndReceiptCopies) {
    EXPECT_EQ(Valor12DTEF(10.50), "000000001050");
    EXPECT_EQ(Valor12DTEF(0.07), "000000000007");
    // In cents this has thirteen digits, 1234567890199; the first twelve are kept and the last is
    // lost. Longer documents are likewise cut at the right.
    EXPECT_EQ(Valor12DTEF(12345678901.99), "123456789019");
    EXPECT_EQ(Doc6DTEF("987"), "000987");
    EXPECT_EQ(Doc6DTEF("12345678"), "123456");
    const struct {
        const char* sigla;
        const char* codigo;
        const char* descricao;
    } tipos[] = {{"CHQ", "00", "Cheque"},           {"CDB", "01", "Cartão de Débito"},
                 {"CCR", "02", "Cartão de Crédito"}, {"CCV", "03", "Cartão tipo Voucher"},
                 {"CEL", "04", "Recarga Celular"},   {"QRC", "05", "QR Code"},
                 {"CCD", "06", "Crediário"},         {"CPR", "07", "Private Label"},
                 {"XYZ", "99", "Outros Cartões"},    {"", "99", "Outros Cartões"}};
    // An unknown or empty card code falls back to 99, whereas an unknown instalment code gives an
    // empty text.
    for (const auto& t : tipos) {
        EXPECT_STREQ(TipoCartaoDoLogDTEF(t.sigla).Codigo, t.codigo) << t.sigla;
        EXPECT_STREQ(TipoCartaoDoLogDTEF(t.sigla).Descricao, t.descricao) << t.sigla;
    }
    EXPECT_EQ(TipoParcelamentoDoLogDTEF("PD"), "01");
    EXPECT_EQ(TipoParcelamentoDoLogDTEF("PC"), "03");
    EXPECT_EQ(TipoParcelamentoDoLogDTEF("XX"), "");
    std::vector<std::string> v1, v2;
    SepararViasDTEF({"A", "NSU D-TEF: 1", "B"}, v1, v2);
    EXPECT_EQ(v1, (std::vector<std::string>{"A", "NSU D-TEF: 1"}));
    EXPECT_EQ(v2, (std::vector<std::string>{"B"}));
    // Without the separating line everything goes to the first copy. v2 still holds "B" from the
    // call above, so its being empty shows that the outputs are cleared.
    SepararViasDTEF({"A", "B"}, v1, v2);
    EXPECT_EQ(v1.size(), 2u);
    EXPECT_TRUE(v2.empty());
}

}  // namespace
}  // namespace vantre
