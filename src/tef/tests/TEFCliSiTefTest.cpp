// The CliSiTef manager against the stand-in CliSiTef library: the loading of its exports, the
// status texts, the PIN-pad inputs, the dialogue's commands answered by scripted handlers, the
// fields of the response, the finalisation once per document, the card data kept out of logs
// and backups, and the recovery of a killed program's approval at start-up.

#include "tef/DAZaTEFDCliSiTef.h"

#include "TEFComponenteTeste.h"
#include "base/FileUtils.h"
#include "support/tef/CliSiTefSimuladoTeste.h"

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vantre::test {
namespace {

using G = TDAZaTEFDTipo;

// Bytes are read unchanged, and a file that cannot be opened gives an empty string. A test that
// looks for the absence of a text must therefore also find something that has to be there.
std::string LerArquivo(const std::string& nome) {
    std::ifstream f(nome, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The library object with the names of the exports it looked up.
class APIObservada : public TDAZaTEFCliSiTefAPI {
public:
    std::vector<std::string> Procuradas;

protected:
    // The name is noted before the real lookup, so exports that are not found appear in the list
    // too.
    void* ProcurarFuncao(void* modulo, const char* nome) override {
        Procuradas.push_back(nome);
        return TDAZaTEFCliSiTefAPI::ProcurarFuncao(modulo, nome);
    }
};

// Kept apart from ::testing::Test so that a plain TEST can build several of these, one after
// another, each with its own component and simulated library. CliSiTefTeste below joins it to a
// fixture for the tests that need just one.
struct CliSiTef : ComponenteTEFTeste {
    // Works in the temporary folder of the base class, which is already built when this member is
    // initialised.
    CliSiTefSimulado sim{pasta.Path()};
    TDAZaTEFDCliSiTef& g = t.Gerenciador<TDAZaTEFDCliSiTef>(G::gpCliSiTef);
    std::deque<int> itensMenu;                // the item chosen at each menu (-1 when none left)
    std::vector<std::string> menus;           // "title: option|option"
    std::deque<std::string> respostasCampo;   // typed at each field prompt (the preset stays when none)
    std::vector<std::string> campos;          // "field type=answer as it arrived"
    std::deque<bool> interromper;             // the operator's interruption at each wait
    std::vector<std::string> esperas;
    std::vector<std::string> log;
    std::vector<std::string> pendentesResolvidos;
    // Empty means that the handler leaves the component's proposal as it came.
    std::optional<bool> decisaoPendentes;  // the application's choice, when it makes one

    // Everything is connected before initialisation, because the manager refuses to start without
    // its events. The handlers capture this, so they work on the queues and lists of the same
    // object.
    CliSiTef() {
        g.SetPathDLL(CliSiTefSimulado::PastaCompleta());
        g.OnExibeMenu = [this](const std::string& titulo, const std::vector<std::string>& opcoes, int& item, bool&) {
            std::string l = titulo + ":";
            for (const auto& o : opcoes) l += " " + o;
            menus.push_back(l);
            // With no item queued the parameter is not touched and keeps the value it arrived
            // with, which the manager takes as no choice.
            if (!itensMenu.empty()) {
                item = itensMenu.front();
                itensMenu.pop_front();
            }
        };
        g.OnObtemCampo = [this](const std::string&, int, int, int tipo, TDAZaTEFDCliSiTefOperacaoCampo,
                                std::string& resposta, bool&, bool&) {
            // Recorded before any typed answer replaces it, so campos shows the preset proposed by
            // the manager and not what was typed.
            campos.push_back(std::to_string(tipo) + "=" + resposta);
            if (!respostasCampo.empty()) {
                resposta = respostasCampo.front();
                respostasCampo.pop_front();
            }
        };
        t.OnAguardaResp = [this](const std::string& arquivo, int, bool& parar) {
            esperas.push_back(arquivo);
            // When the queue is empty the flag is left alone, so the wait goes on without
            // interruption.
            if (!interromper.empty()) {
                parar = interromper.front();
                interromper.pop_front();
            }
        };
        t.OnGravarLog = [this](TDAZaTEFDTipo, const std::string& l, bool&) { log.push_back(l); };
        t.OnResolverPendente = [this](TDAZaTEFDResp& r, bool& confirmar) {
            // Header, document and NSU identify the recovered transaction; they are noted before
            // the decision is applied.
            pendentesResolvidos.push_back(r.Header + " " + r.DocumentoVinculado + " " + r.NSU);
            if (decisaoPendentes) confirmar = *decisaoPendentes;
        };
        t.SetArqLOG(pasta.File("tef.log"));
    }

    // The script has to be written first, because the simulated library reads it when it is
    // configured. One script therefore holds the dialogues of the whole test, each opened by "---"
    // and used up by one transaction.
    void Iniciar(const std::string& roteiro) {
        sim.Roteiro(roteiro);
        t.Inicializar(G::gpCliSiTef);
    }
    // The continue codes and answers the library received ("0|", "-1|", "0|3" ...).
    std::vector<std::string> Continuacoes() const { return sim.Chamadas("CONTINUA "); }
    // The comparison yields 0 or 1, so the sum is the number of lines equal to s as a whole.
    int Contar(const std::vector<std::string>& v, const std::string& s) const {
        int n = 0;
        for (const auto& x : v) n += x == s;
        return n;
    }
};

class CliSiTefTeste : public ::testing::Test, public CliSiTef {};

// --- the library ---

TEST(TEFCliSiTefAPI, BindsTheElevenExportsInOrderAndRetriesOnlyTheMissingOne) {
    APIObservada api;
    EXPECT_EQ(api.ArquivoBiblioteca(), "CliSiTef32I.so");
    api.PathDLL = "/pasta/inexistente";
    EXPECT_EQ(api.ArquivoBiblioteca(), "/pasta/inexistente/CliSiTef32I.so");
    // With no library to open, the error names the first export of the list.
    EXPECT_EQ(ErroDe([&] { api.SetInicializada(true); }),
              "Erro ao carregar a função:ConfiguraIntSiTefInterativoEx de: CliSiTef32I.so");

    // The same object goes on with another folder: a failed load does not prevent a new attempt.
    api.PathDLL = CliSiTefSimulado::PastaSemLeDigito();
    EXPECT_EQ(ErroDe([&] { api.SetInicializada(true); }), "Erro ao carregar a função:LeDigitoPinPad de: CliSiTef32I.so");
    EXPECT_FALSE(api.Inicializada());
    // The list was not cleared after the first failure, so equality with a single run of the table
    // also shows that the missing folder led to no lookup.
    EXPECT_EQ(api.Procuradas, std::vector<std::string>(TDAZaTEFCliSiTefAPI::kFuncoes.begin(),
                                                       TDAZaTEFCliSiTefAPI::kFuncoes.end()));
    api.Procuradas.clear();
    // The missing one gives its empty result; the others try the load again first.
    EXPECT_EQ(api.LeDigitoPinPad("DIGITE"), "");
    EXPECT_EQ(ErroDe([&] { api.VerificaPresencaPinPad(); }),
              "Erro ao carregar a função:LeDigitoPinPad de: CliSiTef32I.so");

    // The library with the missing export added: only that one is asked for.
    api.Procuradas.clear();
    api.PathDLL = CliSiTefSimulado::PastaCompleta();
    api.SetInicializada(true);
    EXPECT_TRUE(api.Inicializada());
    // The exports found in the earlier folder stay bound across the change of PathDLL, so just one
    // lookup remains.
    EXPECT_EQ(api.Procuradas, std::vector<std::string>{"LeDigitoPinPad"});
    api.SetInicializada(false);
    EXPECT_FALSE(api.Inicializada());
}

TEST(TEFCliSiTefAPI, UnboundExportsGiveEmptyResultsWithoutLoading) {
    // A fresh object, never initialised. The two functions that answer with a text return it empty
    // and leave the library unloaded, while the PIN-pad check loads it on demand and so leaves it
    // initialised.
    TDAZaTEFCliSiTefAPI api;
    api.PathDLL = CliSiTefSimulado::PastaCompleta();
    EXPECT_EQ(api.ObtemDadoPinPadDiretoEx(1, "chave", "id"), "");
    EXPECT_EQ(api.LeDigitoPinPad("DIGITE"), "");
    EXPECT_FALSE(api.Inicializada());
    // The others load the library first.
    EXPECT_TRUE(api.VerificaPresencaPinPad());
    EXPECT_TRUE(api.Inicializada());
}

TEST(TEFCliSiTefAPI, StatusTablesAndStatusesOutsideThem) {
    // Each status is put through both tables. For initialisation an empty text stands for a status
    // without a message. For a transaction, positive statuses count as refusals with their number,
    // and negative ones outside the table, such as -7 and -101, as internal errors with theirs.
    struct Caso {
        int status;
        std::string inicializacao, transacao;
    } casos[] = {
        {0, "", ""},
        {1, "Endereço IP inválido ou não resolvido", "Negada pelo autorizador (1)"},
        {4, "", "Negada pelo autorizador (4)"},
        {7, "Falta de memória", "Negada pelo autorizador (7)"},
        {11, "Dados inválidos passados pela automação.", "Negada pelo autorizador (11)"},
        {13, "Caminho da DLL inválido (o caminho completo das bibliotecas está muito grande).",
         "Negada pelo autorizador (13)"},
        {-1, "", "Módulo não inicializado"},
        {-7, "", "Erros detectados internamente pela rotina (-7)"},
        {-12, "",
         "Erro na execução da rotina iterativa. Provavelmente o processo iterativo anterior não foi executado até o "
         "final"},
        {-43, "", "Problema na execução de alguma das rotinas no pinpad"},
        {-100, "", "Result interno do módulo"},
        {-101, "", "Erros detectados internamente pela rotina (-101)"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TDAZaTEFCliSiTefAPI::TraduzirErroInicializacao(c.status), c.inicializacao) << c.status;
        EXPECT_EQ(TDAZaTEFCliSiTefAPI::TraduzirErroTransacao(c.status), c.transacao) << c.status;
    }
    // This text spans three lines joined by CR LF, so the breaks belong to the comparison.
    EXPECT_EQ(TDAZaTEFCliSiTefAPI::TraduzirErroInicializacao(10),
              "Erro de acesso na pasta CliSiTef (possível falta de permissão para escrita) \r\n"
              "ou o PinPad não está devidamente configurado no arquivo CliSiTef.ini \r\n"
              "ou parâmetros IdLoja e IdTerminal inválidos");
}

TEST_F(CliSiTefTeste, LibraryLackingLeDigitoPinPadFailsToStartThenStartsWithTheCompleteOne) {
    // The manager can be started again after a failure: the first attempt leaves it not
    // initialised, and a corrected path is enough for the second. The script written by Iniciar
    // stays in the folder, so the second start calls Inicializar directly.
    g.SetPathDLL(CliSiTefSimulado::PastaSemLeDigito());
    EXPECT_EQ(ErroDe([&] { Iniciar(""); }), "Erro ao carregar a função:LeDigitoPinPad de: CliSiTef32I.so");
    EXPECT_FALSE(t.Inicializado(G::gpCliSiTef));
    g.SetPathDLL(CliSiTefSimulado::PastaCompleta());
    t.Inicializar(G::gpCliSiTef);
    EXPECT_TRUE(t.Inicializado(G::gpCliSiTef));
}

TEST_F(CliSiTefTeste, PinPadInputTextsByteForByte) {
    // The answer is a status, then the text. Its first four characters, 0011, are cut off, which
    // leaves 123.456.789-09.
    sim.Roteiro("PINPAD 0|0011123.456.789-09\n");
    t.Inicializar(G::gpCliSiTef);
    g.PinPadChaveAcesso = "CHAVE";
    g.PinPadIdentificador = "ID";
    std::string r;
    EXPECT_TRUE(t.CDP("F", r));
    EXPECT_EQ(r, "123.456.789-09");
    t.CDP("J", r);
    t.CDP("C", r);
    // The recorded input is key, identifier and prompt text. The texts have fixed columns, so
    // their runs of blanks are part of what is compared: shortening one would shift the masks that
    // follow.
    const auto entradas = sim.Chamadas("PINPAD ");
    ASSERT_EQ(entradas.size(), 3u);
    EXPECT_EQ(entradas[0], "CHAVE|ID|011111DIGITE O CPF                    CONFIRME O CPF  |xxx.xxx.xxx-xx  <");
    // The CNPJ is typed in two parts, eight digits and then six, which is why this input holds two
    // prompts and two masks.
    EXPECT_EQ(entradas[1],
              "CHAVE|ID|020808CNPJ Entre os 8 digitos iniciais Confirma os 8 ?|xx.xxx.xxx/     0606CNPJ Entre os 6 "
              "digitos finais  Confirma os 6 ? |xxxx-xx         <");
    EXPECT_EQ(entradas[2], "CHAVE|ID|011111NUMERO CELULAR                  CONFIRME NUMERO |(xx) xxxxx-xxxx  <");
    // A kind without a text never reaches the library.
    EXPECT_EQ(g.API().ObtemDadoPinPadDiretoEx(4, "CHAVE", "ID"), "");
    EXPECT_EQ(sim.Chamadas("PINPAD ").size(), 3u);
}

TEST(TEFCliSiTefAPI, PinPadAnswersCutToEachDocument) {
    TempFolder pasta;
    // Both answers begin with four characters that are cut. For J, 0019 goes and
    // 12345678AB901234567 loses AB, giving 12345678901234567. For C, 0015 goes and the rest stays
    // whole.
    struct Caso {
        std::string entidade, saida, esperado;
    } casos[] = {
        {"J", "001912345678AB901234567", "12345678901234567"},  // 19 characters, the 9th and 10th removed
        {"C", "0015(11) 98765-4321", "(11) 98765-4321"},        // the whole mobile number
    };
    int n = 0;
    for (const Caso& c : casos) {
        // A folder for each case keeps the script and the records of one from reaching the other.
        const std::string sub = pasta.Path() + "/" + std::to_string(++n);
        std::filesystem::create_directories(sub);
        CliSiTefSimulado s(sub);
        s.Roteiro("PINPAD 0|" + c.saida + "\n");
        TDAZaTEFCliSiTefAPI api;
        api.PathDLL = CliSiTefSimulado::PastaCompleta();
        api.SetInicializada(true);
        api.ConfiguraIntSiTefInterativo("", "", "", 0, "");  // the stand-in reads its script here
        // Kind 2 asks for the CNPJ and 3 for the mobile number.
        EXPECT_EQ(api.ObtemDadoPinPadDiretoEx(c.entidade == "J" ? 2 : 3, "", ""), c.esperado) << c.entidade;
    }
}

// --- initialisation and the start of a transaction ---

TEST(TEFCliSiTef, InitialisationSendsTheAdditionalParametersAndTheClientBlock) {
  {
    CliSiTef f;
    auto& t = f.t;
    auto& g = f.g;
    auto& sim = f.sim;
    // A bare component without any handler: it is refused at the first missing event, before a
    // library is needed.
    TDAZaTEFD sem;
    EXPECT_EQ(ErroDe([&] { sem.Gerenciador<TDAZaTEFDCliSiTef>(G::gpCliSiTef).Inicializar(); }),
              "Evento \"OnExibeMenu\" não programado");
    t.Identificacao.SetSoftwareHouse("Vantre");
    t.OnComandaECFSubtotaliza = [](double, int& r) { r = 1; };
    g.EnderecoIP = "127.0.0.1";
    g.CodigoLoja = "00000000";
    g.NumeroTerminal = "SE000001";
    g.PortaPinPad = 3;
    g.CNPJEstabelecimento = "12345678000199";
    g.CNPJSoftwareHouse = "98765432000155";
    f.Iniciar("");
    // Two bracketed blocks follow the address, shop and terminal: the PIN-pad port with the
    // software house, then the establishment's CNPJ as 1 and the software house's as 2.
    EXPECT_EQ(sim.Chamadas("CONFIGURA "),
              std::vector<std::string>{"127.0.0.1|00000000|SE000001|[PortaPinPad=3;VersaoAutomacaoCielo=Vantre  10];"
                                       "[ParmsClient=1=12345678000199;2=98765432000155]"});
    EXPECT_EQ(ErroDe([&] { g.AtivarGP(); }), "CliSiTef não pode ser ativado localmente");

  }
    // A failing configuration is the library's text.
    CliSiTef outro;
    // Status 3 from the configuration is raised with the text of the initialisation table, and the
    // manager stays not initialised.
    EXPECT_EQ(ErroDe([&] { outro.Iniciar("CONFIGURA 3\n"); }), "Código de terminal inválido");
    EXPECT_FALSE(outro.t.Inicializado(G::gpCliSiTef));
}

TEST(TEFCliSiTef, PaymentRestrictionsWithTratamento4) {
  {
    CliSiTef f;
    auto& t = f.t;
    auto& g = f.g;
    auto& sim = f.sim;
    auto& ponte = f.ponte;
    t.Identificacao.SetSoftwareHouse("Vantre");
    t.OnComandaECFSubtotaliza = [](double, int& r) { r = 1; };
    t.SetAutoFinalizarCupom(false);
    ponte.SubTotal = 2000;
    // Four dialogues that end at once with -2, one for each of the four calls below. The interest
    // lies in what starts a transaction, so no command is exchanged.
    f.Iniciar("---\nFIM -2\n---\nFIM -2\n---\nFIM -2\n---\nFIM -2\n");
    EXPECT_FALSE(t.CRT(1234.5, "01", "77"));
    EXPECT_FALSE(t.CHQ(10, "02", "77"));
    g.Restricoes = "[27]";
    EXPECT_FALSE(t.CRT(10, "01", "77"));
    g.Restricoes = "";
    EXPECT_FALSE(t.ADM());
    const auto inicios = sim.Chamadas("INICIA ");
    ASSERT_EQ(inicios.size(), 4u);
    const std::string dataHora = "|" + FormatDateTime("yyyymmdd", Now()) + "|";
    // Function, amount and document open the record. The amount has a point for thousands and a
    // comma for decimals: 1234.5 becomes 1.234,50.
    EXPECT_EQ(inicios[0].substr(0, 13), "0|1.234,50|77");
    EXPECT_NE(inicios[0].find(dataHora), std::string::npos);
    // The last field carries the restrictions and the treatment. Credit sends [10] by default and
    // a cheque [15;25]; a value in Restricoes takes the place of the default instead of adding to
    // it.
    EXPECT_EQ(inicios[0].substr(inicios[0].rfind('|')), "|[10]{TipoTratamento=4}");
    EXPECT_EQ(inicios[1].substr(0, 2), "1|");
    EXPECT_EQ(inicios[1].substr(inicios[1].rfind('|')), "|[15;25]{TipoTratamento=4}");
    EXPECT_EQ(inicios[2].substr(inicios[2].rfind('|')), "|[27]{TipoTratamento=4}");
    EXPECT_EQ(inicios[3].substr(0, 4), "110|");
    EXPECT_EQ(inicios[3].substr(inicios[3].rfind('|')), "|");  // ADM: no restriction, no treatment 4
    EXPECT_EQ(g.UltimoSTS(), -2);
  }
    // Without the software house there is no treatment 4.
    CliSiTef sem;
    sem.t.SetAutoFinalizarCupom(false);
    sem.Iniciar("---\nFIM -2\n");
    EXPECT_FALSE(sem.t.CRT(10, "01", "77"));
    EXPECT_EQ(sem.sim.Chamadas("INICIA ")[0].substr(sem.sim.Chamadas("INICIA ")[0].rfind('|')), "|[10]");
}

TEST_F(CliSiTefTeste, FailedStatusShownOnlyWhenAsked) {
    Iniciar("---\nFIM -40\n---\nFIM 12345\n");
    EXPECT_FALSE(t.ADM());
    EXPECT_FALSE(ponte.Mostrou("negada"));
    // Turned on between the two failures, so the same path is seen once silent and once with its
    // message.
    g.ExibirErroRetorno = true;
    EXPECT_FALSE(t.ADM());
    EXPECT_TRUE(ponte.Mostrou("Negada pelo autorizador (12345)"));
}

// --- the dialogue ---

TEST_F(CliSiTefTeste, MenuAnswersTheChosenCodeAndNoChoiceStops) {
    // A step holds command, field, shortest and longest length and text. FIM gives the final
    // status, and CANCELA the one for a dialogue that was stopped. Command 4 supplies the title
    // for the menu of command 21.
    Iniciar("---\n4|0|0|0|Escolha@a forma\n21|0|0|0|1:Credito;2:Debito;3:Voucher\nFIM 0\n"
            "---\n21|0|0|0|1:A;2:B\nCANCELA -2\n");
    // Items count from zero while the library wants the code before the colon: item 2 is
    // "3:Voucher" and is answered with 3. The @ in the title becomes a line break.
    itensMenu = {2};
    EXPECT_TRUE(t.ADM());
    EXPECT_EQ(menus[0], "Escolha\na forma: 1:Credito 2:Debito 3:Voucher");
    // The first "0|" opens the dialogue, the second acknowledges the title and the third carries
    // the choice.
    EXPECT_EQ(Continuacoes(), (std::vector<std::string>{"0|", "0|", "0|3"}));

    // Cleared so that the removal of the messages is known to come from the second dialogue.
    mensagens.clear();
    EXPECT_FALSE(t.ADM());  // the item left at -1
    const auto c = Continuacoes();
    EXPECT_EQ(c.back(), "-1|");
    EXPECT_TRUE(Mostrou("opmRemoverMsgOperador: "));
    EXPECT_TRUE(Mostrou("opmRemoverMsgCliente: "));
}

TEST_F(CliSiTefTeste, NoToTheCancellationQuestionWithdrawsTheInterruption) {
    Iniciar("---\n23|0|0|0|\n*20|5013|0|0|Cancelar a operacao?\n3|0|0|0|Aguarde/nprocessando\nFIM 0\n");
    // The operator interrupts the first wait, so command 23 is answered with -1. The library then
    // asks whether to cancel; No goes back as 1 and the dialogue continues to a normal end.
    interromper = {true};
    ponte.Respostas = {mrNo};
    EXPECT_TRUE(t.ADM());
    EXPECT_EQ(esperas.front(), "23");
    EXPECT_EQ(Continuacoes(), (std::vector<std::string>{"0|", "-1|", "0|1", "0|"}));
    // The text "/n" becomes a line break, and command 3 shows its message to operator and customer
    // alike.
    EXPECT_TRUE(Mostrou("opmExibirMsgOperador: Aguarde\nprocessando"));
    EXPECT_TRUE(Mostrou("opmExibirMsgCliente: Aguarde\nprocessando"));
}

// Command 52 differs from the wait of command 23: no question follows, and the transaction is
// undone as soon as the dialogue is over. The third case ends with status 0, which would otherwise
// be success, and must still return false.
TEST(TEFCliSiTef, InterruptedWaitOfCommand52UndoesRightAfterTheDialogue) {
    struct Caso {
        std::string estado;
        bool pagamento;
        std::string mensagem, statusFinal;
    } casos[] = {
        {"V", true, "Transação não efetuada.\r\nFavor reter o Cupom", "-2"},
        {"O", false, "Transação não efetuada.", "-2"},
        {"V", true, "Transação não efetuada.\r\nFavor reter o Cupom", "0"},  // undone: never an approval
    };
    for (const Caso& caso : casos) {
        CliSiTef f;
        f.ponte.Estado = caso.estado;
        f.t.SetAutoFinalizarCupom(false);
        // The NSU arrives before the wait, so there is already a transaction to undo when the
        // operator interrupts.
        f.Iniciar("---\n0|134|0|0|000999\n52|0|0|0|\nCANCELA " + caso.statusFinal + "\n");
        f.interromper = {true};
        const bool ok = caso.pagamento ? f.t.CRT(10, "01", "555") : f.t.ADM();
        EXPECT_FALSE(ok);
        EXPECT_EQ(f.esperas.front(), "52");
        EXPECT_EQ(f.Continuacoes().back(), "-1|");
        const auto fin = f.sim.Chamadas("FINALIZA ");
        ASSERT_EQ(fin.size(), 1u) << caso.estado;
        // The first field of a finalisation is 0 to undo and 1 to confirm. There must be exactly
        // one, as a second would undo the same transaction twice.
        EXPECT_EQ(fin[0].substr(0, 2), "0|");
        if (caso.pagamento) {
            EXPECT_EQ(fin[0].substr(0, 6), "0|555|");
        }
        // Compares the whole message: the shorter text is also the beginning of the longer one, so
        // a partial search could not tell the two cases apart.
        EXPECT_NE(std::find(f.ponte.Mensagens.begin(), f.ponte.Mensagens.end(), caso.mensagem), f.ponte.Mensagens.end())
            << caso.estado;
        EXPECT_EQ(f.t.RespostasPendentes().Count(), 0);
    }
}

TEST_F(CliSiTefTeste, AnEventThatRaisesEndsTheDialogueAndItsClosingStepsStillRun) {
    Iniciar("---\n0|133|0|0|777\n30|500|0|10|Codigo\nFIM 0\n"
            "---\n1|0|0|0|Opera\xE7\xE3o em andamento\nFIM 0\n");
    g.OnObtemCampo = [&](const std::string&, int, int, int, TDAZaTEFDCliSiTefOperacaoCampo, std::string&, bool&,
                         bool&) {
        // The field received before the prompt is already in a backup, so a program that dies
        // while the operator is typing leaves a trace to recover from.
        EXPECT_EQ(ListaArquivos(t.PathBackup() + "/DAZa_CliSiTef_*.tef").size(), 1u);
        // The component still waits for its answer, so this call raises. The exception leaves the
        // handler, passes through the outer dialogue and reaches the first ADM's caller.
        t.ADM();  // a second transaction while the first waits for its answer
    };
    EXPECT_EQ(ErroDe([&] { t.ADM(); }), "Requisição anterior não concluida");
    // The closing steps must run despite the exception: a waiting flag, a blocked keyboard or a
    // backup left behind would hinder the next transaction, which is started below.
    EXPECT_FALSE(t.AguardandoResposta());
    EXPECT_FALSE(t.TecladoBloqueado());
    EXPECT_TRUE(ListaArquivos(t.PathBackup() + "/DAZa_CliSiTef_*.tef").empty());
    EXPECT_EQ(g.Resp().NSU_TEF, "777");  // the response was still read

    // The library's 8-bit texts arrive as the program's own.
    EXPECT_TRUE(t.ADM());
    EXPECT_TRUE(Mostrou("opmExibirMsgOperador: Operação em andamento"));
}

TEST_F(CliSiTefTeste, FieldPromptsGetPresetsAndAmountsComeBackFormatted) {
    ponte.SubTotal = 500;
    t.SetAutoFinalizarCupom(false);
    Iniciar("---\n30|501|1|1|Tipo\n30|502|0|14|Documento\n30|506|8|8|Data\n30|517|0|40|Cheque\n"
            "34|0|0|12|Valor\n0|134|0|0|000321\nFIM 0\n"
            "---\n30|146|0|0|Valor\n30|147|0|0|Valor\n30|515|0|0|Data\n30|516|0|0|NSU\nFIM 0\n");
    // One answer for each of the five prompts in the order of the script. The last is for the
    // amount of command 34, and the empty one replaces the preset of 517.
    respostasCampo = {"1", "12345678000195", "20122026", "", "1234,5"};
    EXPECT_TRUE(t.CHQ(300, "03", "88", "", 'J', " 12.345.678/0001-95 ", EncodeDate(2026, 12, 20), "1", "123", "4",
                      "56789", "0", "321", "7", "1"));
    // The manager fills these in from the arguments of CHQ: J gives 1, the document loses blanks
    // and punctuation, and the date becomes ddmmyyyy.
    EXPECT_EQ(campos[0], "501=1");
    EXPECT_EQ(campos[1], "502=12345678000195");
    EXPECT_EQ(campos[2], "506=20122026");
    // After "0:" the cheque's parts follow in fixed widths, filled with zeros: two values of 1 as
    // 001, 123 as 0123, its digit 4, 56789 as 0000056789, its digit 0, 321 as 000321 and its digit
    // 7.
    EXPECT_EQ(campos[3], "517=0:00100101234000005678900003217");
    const auto c = Continuacoes();
    // Index 5 because the opening call and the four field prompts come first. The typed 1234,5 is
    // sent back with separators and two decimals.
    EXPECT_EQ(c[5], "0|1.234,50");
    EXPECT_EQ(g.Resp().Conteudo.LeInformacao(502, 0).AsString(), "12345678000195");

    campos.clear();
    EXPECT_TRUE(t.CNC("REDE", "000321", EncodeDateTime(2026, 12, 16, 10, 0, 0), 10.5));
    // The typed answers are used up, so the presets go back as they are. The amount answers both
    // 146 and 147, and the date of the original transaction loses its time.
    EXPECT_EQ(campos, (std::vector<std::string>{"146=10,50", "147=10,50", "515=16122026", "516=000321"}));
}

TEST_F(CliSiTefTeste, RepeatingFieldsTakeTheNextSequence) {
    Iniciar("---\n0|141|0|0|10012027\n0|141|0|0|10022027\n0|141|0|0|10032027\n0|134|0|0|111\n0|134|0|0|222\n"
            "0|121|0|0|LINHA 1\\nLINHA 2\nFIM 0\n");
    t.SetAutoFinalizarCupom(false);
    ponte.Estado = "L";
    EXPECT_TRUE(t.ADM());
    TDAZaTEFDResp& r = g.Resp();
    // Field 141 is kept once per instalment, numbered from 1 in order of arrival. Field 134 is a
    // single value at sequence 0, so the later 222 replaces 111.
    EXPECT_EQ(r.Conteudo.LeInformacao(141, 1).AsString(), "10012027");
    EXPECT_EQ(r.Conteudo.LeInformacao(141, 2).AsString(), "10022027");
    EXPECT_EQ(r.Conteudo.LeInformacao(141, 3).AsString(), "10032027");
    EXPECT_EQ(r.Conteudo.AchaLinha(134, 1), -1);
    EXPECT_EQ(r.Conteudo.LeInformacao(134, 0).AsString(), "222");
    // Line breaks are stored escaped, which keeps the field on one line of the content; the
    // receipt image is split again into its two lines.
    EXPECT_EQ(r.Conteudo.LeInformacao(121, 0).AsString(), "LINHA 1\\x0ALINHA 2");
    EXPECT_EQ(r.ImagemComprovante1aVia, (std::vector<std::string>{"LINHA 1", "LINHA 2"}));
}

// --- finalisation ---

TEST_F(CliSiTefTeste, OneFinalisationPerDocumentAndNoneAfterAReprint) {
    // The two payments, 40 and 60, add up to this total, so the second one completes the coupon.
    ponte.SubTotal = 100;
    Iniciar("---\n0|134|0|0|000001\n0|121|0|0|VIA 1\nFIM 0\n"
            "---\n0|134|0|0|000002\n0|121|0|0|VIA 2\nFIM 0\n"
            "---\n0|56|0|0|1\n0|121|0|0|REIMPRESSAO\nFIM 0\n"
            "---\n0|121|0|0|RELATORIO\nFIM 0\n");
    t.SetMultiplosCartoes(true);
    EXPECT_TRUE(t.CRT(40, "01", "123"));
    EXPECT_TRUE(t.CRT(60, "01", "123"));  // pays the rest: the coupon is finished and both confirmed
    EXPECT_EQ(t.RespostasPendentes().Count(), 0);
    // Asks again for a document that is already confirmed. It must add nothing: the library
    // finalises by document, so one call covers both approvals.
    t.CNF("", "000002", "", "123");
    auto fin = sim.Chamadas("FINALIZA ");
    ASSERT_EQ(fin.size(), 1u);
    EXPECT_EQ(fin[0].substr(0, 6), "1|123|");
    EXPECT_EQ(sim.Livro(), (std::vector<std::string>{"APROVADA 123 40,00", "APROVADA 123 60,00", "CONFIRMADA 123"}));


    // Counted before the reprint, since the coupon above has already printed its own copies.
    ponte.Estado = "L";
    const size_t vias = ponte.Vias.size();
    EXPECT_TRUE(t.ADM());  // a reprint: printed, never finalised
    EXPECT_GT(ponte.Vias.size(), vias);
    EXPECT_EQ(sim.Chamadas("FINALIZA ").size(), 1u);
    // Unlike the reprint, whose dialogue carries field 56, this report is finalised, so the total
    // rises to two.
    EXPECT_TRUE(t.ADM());  // a report that needs confirming
    fin = sim.Chamadas("FINALIZA ");
    ASSERT_EQ(fin.size(), 2u);
    EXPECT_EQ(fin[1].substr(0, 2), "1|");
}

TEST(TEFCliSiTef, AutomaticPaymentRegistrationAndItsFailureUndoingTheCard) {
    {
        CliSiTef f;
        // Registering the payment is left to the component, while the coupon is kept open so that
        // the pending transaction can be examined.
        f.t.SetAutoEfetuarPagamento(true);
        f.t.SetAutoFinalizarCupom(false);
        f.Iniciar("---\n0|134|0|0|000123\n0|121|0|0|VIA\nFIM 0\n");
        EXPECT_TRUE(f.t.CRT(30, "04", "901"));
        EXPECT_EQ(f.ponte.Contar("Pagamento 04 30,00"), 1);
        ASSERT_EQ(f.t.RespostasPendentes().Count(), 1);
        EXPECT_EQ(f.Pendente(0).OrdemPagamento(), 2);
        // The 30 just registered has been taken off what the coupon still owes.
        EXPECT_DOUBLE_EQ(f.t.RespostasPendentes().SaldoAPagar, 70);
    }
    CliSiTef f;
    f.t.SetAutoEfetuarPagamento(true);
    f.Iniciar("---\n0|134|0|0|000124\n0|121|0|0|VIA\nFIM 0\n");
    // A result of 0 makes the payment registration fail after the card was approved. The operator
    // declines to retry, and so the coupon is cancelled and the approval undone.
    f.t.OnComandaECFPagamento = [](const std::string&, double, int& r) { r = 0; };
    f.ponte.Respostas = {mrNo};  // no retry
    // True although the approval is undone before the call returns. A caller that needs to know
    // whether the payment stands has to look at the pending responses, which are empty here.
    EXPECT_TRUE(f.t.CRT(30, "04", "902"));
    EXPECT_TRUE(f.ponte.Mostrou("Erro na impressão.\r\nDeseja tentar novamente ?"));
    EXPECT_EQ(f.ponte.Contar("opeCancelaCupom"), 1);
    EXPECT_EQ(f.t.RespostasPendentes().Count(), 0);
    EXPECT_EQ(f.sim.Livro(), (std::vector<std::string>{"APROVADA 902 30,00", "DESFEITA 902"}));
}

TEST_F(CliSiTefTeste, PassThroughsToTheLibrary) {
    Iniciar("");
    // Starts at -1, so the 0 found afterwards shows that the call wrote to it.
    int32_t codigo = -1;
    std::string recebido;
    // The return value counts what the library delivered: the 14 characters of "RESPOSTA DADOS"
    // and the five that are cut make 19.
    EXPECT_EQ(g.EnviaRecebeSiTefDireto(1, 2, 3, "DADOS", codigo, 30, "4567", true, recebido), 19);  // blanks and CR LF received, cut from the text
    EXPECT_EQ(recebido, "RESPOSTA DADOS");
    EXPECT_EQ(codigo, 0);
    const auto direto = sim.Chamadas("DIRETO ");
    ASSERT_EQ(direto.size(), 1u);
    EXPECT_EQ(direto[0], "1|2|3|DADOS|4567|1");
    EXPECT_EQ(Contar(log, "EnviaRecebeSiTefDireto -> Rede:1, Funcao:2, OffSetCartao:3, TimeOut30 Cupom:4567Confirmar"), 1);
    int16_t tipo = 0;
    EXPECT_EQ(g.ValidaCampoCodigoEmBarras("123", tipo), 0);
    EXPECT_EQ(tipo, 1);
    EXPECT_TRUE(g.VerificaPresencaPinPad());
    t.ExibirMensagemPinPad("VANTRE");
    EXPECT_EQ(sim.Chamadas("MENSAGEM "), std::vector<std::string>{"VANTRE"});
    EXPECT_EQ(g.ObtemQuantidadeTransacoesPendentes(EncodeDate(2026, 12, 16), "1"), 0);
    // The date goes to the library as yyyymmdd.
    EXPECT_EQ(sim.Chamadas("PENDENTES "), std::vector<std::string>{"20261216|1"});
}

// --- the response ---

TEST(TEFCliSiTefResposta, InstalmentsFallBackOrTakeTheLibrarysOwn) {
    // Shared start of both responses: 100.00 in cents, the host's date and time, three instalments
    // and the NSU. The content is only stored here; ConteudoToProperty then derives the properties
    // from it.
    auto base = [](TDAZaTEFDRespCliSiTef& r) {
        r.Conteudo.GravaInformacao(899, 103, "10000");
        r.GravaInformacao(105, "20261216103000");
        r.GravaInformacao(505, "3");
        r.GravaInformacao(134, "000777");
    };
    TDAZaTEFDRespCliSiTef sem;
    base(sem);
    sem.ConteudoToProperty();
    ASSERT_EQ(sem.Parcelas.size(), 3u);
    const TDateTime host = EncodeDateTime(2026, 12, 16, 10, 30, 0);
    // 100 divided by three gives 33.33, and the last instalment takes the remaining cent so that
    // the sum is exact.
    const double valores[] = {33.33, 33.33, 33.34};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(sem.Parcelas[size_t(i)].Valor, valores[i]);
        // Without due dates from the library the instalments fall 30, 60 and 90 days after the
        // host's date, with its time of day kept.
        EXPECT_DOUBLE_EQ(sem.Parcelas[size_t(i)].Vencimento.Value, (host + 30.0 * (i + 1)).Value);
        EXPECT_EQ(sem.Parcelas[size_t(i)].NSUParcela, "000777");
    }

    TDAZaTEFDRespCliSiTef com;
    base(com);
    // Three dates and three amounts in field order replace both the division and the 30-day steps.
    // GravaInformacao numbers the repeated fields itself, so the calls must follow the order of
    // the instalments.
    for (const char* d : {"16012027", "16022027", "16032027"}) com.GravaInformacao(140, d);
    com.GravaInformacao(524, "4000");
    for (const char* v : {"4000", "3000", "3000"}) com.GravaInformacao(525, v);
    com.ConteudoToProperty();
    ASSERT_EQ(com.Parcelas.size(), 3u);
    EXPECT_DOUBLE_EQ(com.Parcelas[0].Valor, 40);
    EXPECT_DOUBLE_EQ(com.Parcelas[1].Valor, 30);
    EXPECT_DOUBLE_EQ(com.Parcelas[2].Valor, 30);
    EXPECT_EQ(com.Parcelas[0].Vencimento, EncodeDate(2027, 1, 16));
    EXPECT_EQ(com.Parcelas[1].Vencimento, EncodeDate(2027, 2, 16));
    EXPECT_EQ(com.Parcelas[2].Vencimento, EncodeDate(2027, 3, 16));
    // The first of the due dates also serves as the date of the down payment.
    EXPECT_EQ(com.DataEntradaCDC, EncodeDate(2027, 1, 16));
}

TEST(TEFCliSiTefResposta, FieldsReadIntoTheResponse) {
    TDAZaTEFDRespCliSiTef r;
    const std::pair<int, const char*> campos[] = {
        {29, "x"},      {100, "0203"},      {105, "20261216103000"}, {121, "A\r\nB"}, {130, "1.000"},
        {133, "NSU9"},  {136, "411111"},    {156, "REDE"},           {501, "0"},      {613, "123456789012345678901234567890"},
        {4029, "250"},  {1002, "12/29"},    {1003, "FULANO"},        {607, "1"},      {601, "5000"},
        {624, "DOC1"},  {609, "5000"},      {123, "abc"},
    };
    r.Conteudo.GravaInformacao(899, 103, "10000");
    for (const auto& [id, v] : campos) r.GravaInformacao(id, v);
    // Field 29 was first stored as "x"; the second value takes its place before the response is
    // read.
    r.GravaInformacao(29, "True");
    r.ConteudoToProperty();
    EXPECT_TRUE(r.Digitado);
    EXPECT_TRUE(r.Credito);
    EXPECT_EQ(r.TipoOperacao, TDAZaTEFRespTipoOperacao::opParcelado);
    EXPECT_EQ(r.ParceladoPor, TDAZaTEFRespParceladoPor::parcADM);
    EXPECT_EQ(r.DataHoraTransacaoHost, EncodeDateTime(2026, 12, 16, 10, 30, 0));
    EXPECT_EQ(r.ImagemComprovante1aVia, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(r.QtdLinhasComprovante, 2);
    EXPECT_TRUE(r.Confirmar);
    EXPECT_TRUE(r.Sucesso);
    // Field 130 came as "1.000": the point is ignored and the digits are cents, so it is 10.00.
    EXPECT_DOUBLE_EQ(r.Saque, 10);
    EXPECT_DOUBLE_EQ(r.Desconto, 2.5);
    EXPECT_DOUBLE_EQ(r.ValorTotal, 107.5);  // 100 + withdrawal - discount
    EXPECT_EQ(r.TipoPessoa, 'J');
    EXPECT_EQ(r.Cheque, "123456");
    EXPECT_EQ(r.NFCeSAT.DataExpiracao, "12/29");
    EXPECT_EQ(r.NFCeSAT.DonoCartao, "FULANO");
    ASSERT_EQ(r.CorrespBancarios.Itens.size(), 1u);
    // The bill's amount, 5000 cents, is read as 50, and with one bill the total equals it.
    EXPECT_DOUBLE_EQ(r.CorrespBancarios.Itens[0].ValorPago, 50);
    EXPECT_EQ(r.CorrespBancarios.Itens[0].Documento, "DOC1");
    EXPECT_DOUBLE_EQ(r.CorrespBancarios.TotalTitulos, 50);
    EXPECT_EQ(r.TipoTransacao, 0);
    EXPECT_EQ(r.BIN, "411111");

    // Escaping both ways.
    EXPECT_EQ(TDAZaTEFDRespCliSiTef::Escapar("a\x01\xC3\xA7"), "a\\x01\\xC3\\xA7");
    EXPECT_EQ(TDAZaTEFDRespCliSiTef::DesEscapar("a\\x01\\xC3\\xA7"), "a\x01\xC3\xA7");
}

// --- card data and recovery ---

TEST_F(CliSiTefTeste, CardNumberExpiryAndHolderStayOutOfLogsAndBackups) {
    // Debug logging writes the most, which makes it the strictest setting for this check.
    g.LogDebug = true;
    t.SetAutoFinalizarCupom(false);
    std::string backupDuranteDialogo;
    // The card number comes by three routes: a data field, a message for the operator and the
    // receipt text. Command 23 sits in the middle so that its wait can look at the backup during
    // the dialogue.
    Iniciar("---\n0|1003|0|0|FULANO DE TAL\n0|1002|0|0|12/29\n0|2021|0|0|\t4111111111111111\n0|133|0|0|777\n"
            "1|0|0|0|Cartao 4111111111111111\n23|0|0|0|\n"
            "0|134|0|0|000123\n0|121|0|0|VIA CLIENTE\\nCARTAO 4111111111111111\nFIM 0\n");
    t.OnAguardaResp = [&](const std::string&, int, bool&) {
        // ListaArquivos gives names without their folder, so the path is put in front again.
        for (const std::string& n : ListaArquivos(t.PathBackup() + "/*.tef"))
            backupDuranteDialogo += LerArquivo(t.PathBackup() + "/" + n);
    };
    EXPECT_TRUE(t.CRT(50, "01", "321"));
    ASSERT_EQ(t.RespostasPendentes().Count(), 1);
    EXPECT_EQ(Pendente(0).NFCeSAT.DonoCartao, "FULANO DE TAL");  // kept in memory for the fiscal document
    const std::string backup = LerArquivo(Pendente(0).ArqBackup());
    // These two checks prove that both backups were found and read; on empty texts the searches
    // for absence further down would succeed without meaning anything.
    EXPECT_NE(backup.find("134-000 = 000123"), std::string::npos);
    EXPECT_NE(backupDuranteDialogo.find("133-000 = 777"), std::string::npos);
    // Joins the log file with the lines given to OnGravarLog, since the data could leak through
    // either.
    std::string logs = LerArquivo(pasta.File("tef.log"));
    for (const auto& l : log) logs += l + "\n";
    // The number is masked, not removed: the first six and last four digits remain around six
    // asterisks.
    EXPECT_NE(logs.find("411111******1111"), std::string::npos);
    for (const std::string* texto : std::initializer_list<const std::string*>{&backup, &backupDuranteDialogo, &logs}) {
        EXPECT_EQ(texto->find("4111111111111111"), std::string::npos) << *texto;
        EXPECT_EQ(texto->find("FULANO"), std::string::npos) << *texto;
        EXPECT_EQ(texto->find("12/29"), std::string::npos) << *texto;
    }
}

TEST(TEFCliSiTef, KilledProgramsApprovalIsResolvedAtStartUpThroughOnResolverPendente) {
    // The same approval is recovered twice, once undone and once confirmed, each with the state,
    // ledger entry and message that belong to that choice.
    struct Caso {
        std::string estado;
        bool confirmar;
        std::string livro, mensagem;
    } casos[] = {
        {"V", false, "DESFEITA 321", "Transação não efetuada.\r\nFavor reter o Cupom"},
        {"L", true, "CONFIRMADA 321", "Transação TEF efetuada.\nFavor reimprimir último Cupom.\nNSU: 000123\n"},
    };
    for (const Caso& caso : casos) {
        CliSiTef f;
        f.t.SetAutoFinalizarCupom(false);
        // Written before the fork: the child reads it when it starts, and its records and backup
        // are then left in the folder for the parent.
        f.sim.Roteiro("---\n0|134|0|0|000123\n0|121|0|0|VIA\nFIM 0\n");
        const pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            // The program that approves a payment and is killed before confirming it.
            ::alarm(20);
            // No exception may escape: the child would otherwise carry on into the test framework
            // as a second copy of the whole run.
            try {
                f.t.Inicializar(G::gpCliSiTef);
                f.t.CRT(10, "01", "321");
            } catch (...) {
            }
            ::raise(SIGKILL);
        }
        int st = 0;
        ::waitpid(filho, &st, 0);
        // Makes sure that the child ended by a signal and not by a normal exit, which could have
        // run the clean-up that this test needs to be missing.
        ASSERT_TRUE(WIFSIGNALED(st));
        EXPECT_EQ(f.sim.Livro(), std::vector<std::string>{"APROVADA 321 10,00"});
        ASSERT_EQ(ListaArquivos(f.t.PathBackup() + "/DAZa_CliSiTef_*.tef").size(), 1u);

        f.ponte.Estado = caso.estado;
        // Set in the parent alone, so it governs the recovery. Here the application decides,
        // whatever the component would propose.
        f.decisaoPendentes = caso.confirmar;
        // The parent's component was never initialised, and the child's memory is gone. What it
        // knows of the payment comes from the backup on disk, just as in a program started anew.
        f.t.Inicializar(G::gpCliSiTef);
        EXPECT_EQ(f.pendentesResolvidos, std::vector<std::string>{"CRT 321 000123"}) << caso.estado;
        EXPECT_EQ(f.sim.Livro(), (std::vector<std::string>{"APROVADA 321 10,00", caso.livro}));
        // Once resolved the backup must disappear, or the next start would ask about the same
        // transaction again.
        EXPECT_TRUE(ListaArquivos(f.t.PathBackup() + "/DAZa_CliSiTef_*.tef").empty());
        EXPECT_TRUE(f.ponte.Mostrou(caso.mensagem)) << caso.estado;
    }
}

}  // namespace
}  // namespace vantre::test
