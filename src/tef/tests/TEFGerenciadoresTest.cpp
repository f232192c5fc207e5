// The file-exchange managers by kind: their default files, and the fields and copies of the ones
// that add their own (Scope/Getcard, Auttar, Elgin).

#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFDDialScopeGetcard.h"
#include "tef/DAZaTEFDElgin.h"

#include "TEFComSimulador.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vantre;
using namespace vantre::test;


// Exercises the file-exchange managers against a simulated manager program that answers in the
// same folder, then checks the requests it received, its ledger and the files left behind.
// TempFolder is not handed to the simulator or the component, yet their files turn up in it, so it
// is constructed before both of them. The usual path is to start the simulator, build the
// component on a simulated printer bridge, initialise one manager kind, send a request and read it
// back with Recebidas or Razao. Requests and responses are also built directly where the field
// rules alone matter, without the simulator.
TEST(TEFGerenciadores, EveryDefaultFileSetCarriesAPayment) {
    struct Caso {
        ConjuntoTEF conjunto;
        TDAZaTEFDTipo tipo;
        const char* nome;
    } casos[] = {
        {ConjuntoTEF::Dial, TDAZaTEFDTipo::gpTefDial, "TEF_DIAL"},
        {ConjuntoTEF::Disc, TDAZaTEFDTipo::gpTefDisc, "TEF_Disc"},
        {ConjuntoTEF::Hiper, TDAZaTEFDTipo::gpHiperTef, "HiperTEF"},
        {ConjuntoTEF::Gpu, TDAZaTEFDTipo::gpTefGpu, "TEF_GPU"},
        {ConjuntoTEF::Auttar, TDAZaTEFDTipo::gpTefAuttar, "TEFAuttar"},
        {ConjuntoTEF::GoodCard, TDAZaTEFDTipo::gpGoodCard, "GoodCard"},
        {ConjuntoTEF::FoxWin, TDAZaTEFDTipo::gpFoxWin, "FwTEF"},
        {ConjuntoTEF::PetroCard, TDAZaTEFDTipo::gpPetrocard, "PetroCard"},
        {ConjuntoTEF::CrediShop, TDAZaTEFDTipo::gpCrediShop, "CrediShop"},
        {ConjuntoTEF::ConvCard, TDAZaTEFDTipo::gpConvCard, "ConvCard"},
        {ConjuntoTEF::CliSiTefModular, TDAZaTEFDTipo::gpCliSiTefModular, "CliSiTefModular"},
        {ConjuntoTEF::Direcao, TDAZaTEFDTipo::gpTefDirecao, "TEF_Direcao"},
        {ConjuntoTEF::DialScopeGetcard, TDAZaTEFDTipo::gpTefDialScopeGetcard, "Dial_ScopeGetcard"},
        {ConjuntoTEF::Elgin, TDAZaTEFDTipo::gpTefElgin, "TEF_Elgin"},
    };
    // Each kind gets its own folder, simulator and component. That is what makes the backup number
    // 001 and the ledger size of 1 hold on every pass.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TempFolder pasta;
        GerenciadorTEFSimulado gp(c.conjunto);
        gp.Iniciar();
        PonteECFSimulada ecf;
        auto t = ComponenteDeTeste(ecf);
        t->SetGPAtual(c.tipo);
        EXPECT_EQ(t->TEF().Name(), c.nome);
        EXPECT_EQ(t->ArqReq(), gp.Arquivos().ArqReq);
        EXPECT_EQ(t->ArqResp(), gp.Arquivos().ArqResp);
        EXPECT_EQ(t->ArqSTS(), gp.Arquivos().ArqSTS);
        EXPECT_EQ(t->ArqTemp(), gp.Arquivos().ArqTemp);
        // Auttar is left out because its program path is built from environment variables, which
        // the next test covers.
        if (c.tipo != TDAZaTEFDTipo::gpTefAuttar) { EXPECT_EQ(t->GPExeName(), gp.Arquivos().GPExeName); }
        t->Inicializar(c.tipo);
        EXPECT_TRUE(t->CRT(10, "01"));
        // The backup of the approved payment is named after the manager, for example
        // DAZa_TEF_DIAL_001.tef.
        EXPECT_TRUE(pasta.Exists(std::string("TEF/DAZa_") + c.nome + "_001.tef"));
        ecf.Estado = "L";
        t->ImprimirTransacoesPendentes();
        // Fatal on purpose, as the next line indexes the first entry. After the pending
        // transactions are printed, that entry has to stand as confirmed.
        ASSERT_EQ(gp.Razao().size(), 1u);
        EXPECT_EQ(gp.Razao()[0].Estado, EstadoLancamentoTEF::Confirmada);
    }
}

TEST(TEFGerenciadores, AuttarProgramComesFromTheEnvironment) {
    TempFolder pasta;
    const char* x86 = std::getenv("ProgramFiles(x86)");
    // The text is copied because the pointer from getenv may stop being valid once setenv changes
    // the variable.
    const std::string antes = x86 ? x86 : "";
    ::setenv("ProgramFiles(x86)", " C:\\Arquivos de Programas ", 1);
    {
        TDAZaTEFD t;
        // The blanks around the variable's value are trimmed before the Auttar part is appended.
        EXPECT_EQ(t.TEFAuttar().GPExeNameConfigurado(), "C:\\Arquivos de Programas\\Auttar\\IntegradorTEF-IP.exe");
    }
    ::unsetenv("ProgramFiles(x86)");
    ::unsetenv("ProgramFiles");
    {
        TDAZaTEFD t;
        // With both variables unset the path falls back to a fixed Program Files (x86) folder.
        EXPECT_EQ(t.TEFAuttar().GPExeNameConfigurado(), "C:\\Program Files (x86)\\Auttar\\IntegradorTEF-IP.exe");
        // The configured Windows path is translated into the test folder: the drive is dropped and
        // backslashes become slashes.
        EXPECT_EQ(t.TEFAuttar().GPExeName(), pasta.File("Program Files (x86)/Auttar/IntegradorTEF-IP.exe"));
    }
    // Here x86 serves only as the flag that the variable existed; the value comes from the copy.
    // If it did not exist, it stays unset.
    if (x86) ::setenv("ProgramFiles(x86)", antes.c_str(), 1);
}

TEST(TEFGerenciadores, AuttarIsToldOfOtherPendingPaymentsAndShowsNoUndoMessage) {
    TempFolder pasta;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Auttar);
    gp.Iniciar();
    PonteECFSimulada ecf;
    auto t = ComponenteDeTeste(ecf);
    t->Inicializar(TDAZaTEFDTipo::gpTefAuttar);
    ASSERT_TRUE(t->CRT(20, "01"));
    // First payment, with no other one pending, so the field is absent and Campo gives an empty
    // text.
    EXPECT_EQ(gp.Recebidas().back().Campo("099-000"), "");
    ASSERT_TRUE(t->CRT(20, "01"));
    // The first payment is still pending when the second is requested, and that is what puts 1 in
    // the field.
    EXPECT_EQ(gp.Recebidas().back().Campo("099-000"), "1");
    // Index 1 is the second payment. Undoing it directly must stay silent for this manager.
    t->NCN("SIMULADA", gp.Razao()[1].NSU, gp.Razao()[1].Finalizacao, 20);
    EXPECT_FALSE(ecf.Mostrou("Última Transação TEF foi cancelada"));
    // Cancelling the pending transactions does show a message, so the silence covers only the
    // usual text of a direct undo.
    t->CancelarTransacoesPendentes();
    EXPECT_TRUE(ecf.Mostrou("Transação TEF não Efetuada Reter o Cupom Fiscal!"));
}

TEST(TEFGerenciadores, ScopeGetcardAnnouncesItsCapabilities) {
    TempFolder pasta;
    TDAZaTEFD t;
    auto& s = t.Gerenciador<TDAZaTEFDDialScopeGetcard>(TDAZaTEFDTipo::gpTefDialScopeGetcard);
    // Without automatic payment the value is a sum: 4 as the base, 1 for saque, 2 for desconto, 8
    // for different copies and 16 for the reduced copy, so everything on gives 31. The 16 counts
    // only together with the 8, which is why the fifth case is 4 and not 20. The last case is 1 +
    // 4 + 8 = 13. With automatic payment the copies do not count: saque alone gives 1, desconto
    // alone 2, and both together 0.
    struct Caso {
        bool autoPagamento, saque, desconto, vias, reduzida;
        const char* capacidades;
    } casos[] = {
        {false, true, true, true, true, "31"}, {true, true, true, true, true, "0"},  {true, true, false, true, true, "1"},
        {true, false, true, true, true, "2"},  {false, false, false, false, true, "4"}, {false, true, false, true, false, "13"},
    };
    for (const Caso& c : casos) {
        t.SetAutoEfetuarPagamento(c.autoPagamento);
        t.SuportaSaque = c.saque;
        t.SuportaDesconto = c.desconto;
        s.SuportaViasDiferenciadas = c.vias;
        t.ImprimirViaClienteReduzida = c.reduzida;
        // The same request object serves every case, so it is emptied first; otherwise fields of
        // the previous case could remain.
        s.Req().Clear();
        s.GravarCamposGerenciador();
        EXPECT_EQ(s.Req().Conteudo.LeInformacao(706).AsString(), c.capacidades) << c.capacidades;
    }
    EXPECT_EQ(s.Req().Conteudo.LeInformacao(733).AsString(), "210");
    EXPECT_EQ(s.Req().Conteudo.AchaLinha(735), -1);  // nothing announced without an identification
    t.Identificacao.SetNomeAplicacao(" Vantre ");
    t.Identificacao.SetSoftwareHouse("Casa");
    s.Req().Clear();
    s.GravarCamposGerenciador();
    EXPECT_EQ(s.Req().Conteudo.LeInformacao(735).AsString(), "Vantre");
    EXPECT_EQ(s.Req().Conteudo.LeInformacao(716).AsString(), "Casa");
    // The company name takes precedence in 716 over the software house, which is still set to Casa
    // at this point.
    t.Identificacao.SetRazaoSocial("Restaurante");
    s.Req().Clear();
    s.GravarCamposGerenciador();
    EXPECT_EQ(s.Req().Conteudo.LeInformacao(716).AsString(), "Restaurante");
}

TEST(TEFGerenciadores, ScopeGetcardStampsTheTransactionTime) {
    TempFolder pasta;
    GerenciadorTEFSimulado gp(ConjuntoTEF::DialScopeGetcard);
    gp.Iniciar();
    PonteECFSimulada ecf;
    auto t = ComponenteDeTeste(ecf);
    t->Inicializar(TDAZaTEFDTipo::gpTefDialScopeGetcard);
    t->CNC("SIMULADA", "999", EncodeDateTime(2026, 12, 16, 9, 30, 15), 10);
    // A copy of the last request, so the payment sent further down does not change it.
    const RequisicaoTEF r = gp.Recebidas().back();
    EXPECT_EQ(r.Header(), "CNC");
    // The time passed to CNC in the form yymmddhhnnss: 16 December 2026, 09:30:15.
    EXPECT_EQ(r.Campo("717-000"), "261216093015");
    // 15 is 1 + 2 + 4 + 8. The 16 is missing, so the reduced copy is off by default.
    EXPECT_EQ(r.Campo("706-000"), "15");  // the defaults: saque, desconto, 4, different copies
    ASSERT_TRUE(t->CRT(10, "01"));
    EXPECT_EQ(gp.Recebidas().back().Campo("717-000"), "");  // no transaction time in a payment request
}

TEST(TEFGerenciadores, ScopeGetcardCopies) {
    // Builds a response that always has the two common lines in 029, adds the fields of the case
    // and returns the customer copy and then the establishment copy. The reduced-copy flag is set
    // before ConteudoToProperty because the copies are chosen during that conversion.
    auto resposta = [](std::vector<std::pair<std::string, std::string>> campos, bool reduzida) {
        TDAZaTEFDRespScopeGetcard r;
        r.Conteudo.GravaInformacao("028-000", "2");
        r.Conteudo.GravaInformacao("029-001", "\"COMUM 1\"");
        r.Conteudo.GravaInformacao("029-002", "\"COMUM 2\"");
        for (auto& [k, v] : campos) r.Conteudo.GravaInformacao(k, v);
        r.ViaClienteReduzida = reduzida;
        r.ConteudoToProperty();
        return std::make_pair(r.ImagemComprovante1aVia, r.ImagemComprovante2aVia);
    };
    using V = std::vector<std::string>;
    // Customer copy only: no establishment copy.
    auto a = resposta({{"737-000", "1"}}, false);
    // No specific customer text was given, so the common lines are used, without their surrounding
    // quotes.
    EXPECT_EQ(a.first, (V{"COMUM 1", "COMUM 2"}));
    EXPECT_TRUE(a.second.empty());
    // 714-000 = 0: the establishment copy repeats the first.
    auto b = resposta({{"714-000", "0"}, {"712-000", "1"}, {"713-001", "\"CLIENTE\""}}, false);
    // What is repeated is the common text of 029, not the customer copy, which is CLIENTE here.
    EXPECT_EQ(b.second, (V{"COMUM 1", "COMUM 2"}));
    EXPECT_EQ(b.first, (V{"CLIENTE"}));
    // Reduced copy wanted but absent: the full one.
    auto c = resposta({{"710-000", "0"}, {"712-000", "1"}, {"713-001", "\"CHEIA\""}, {"714-000", "1"},
                       {"715-001", "\"LOJA\""}},
                      true);
    EXPECT_EQ(c.first, (V{"CHEIA"}));
    EXPECT_EQ(c.second, (V{"LOJA"}));
    // With the reduced copy both wanted and present, its text in 711 wins over the full one in
    // 713.
    auto d = resposta({{"710-000", "1"}, {"711-001", "\"CURTA\""}, {"712-000", "1"}, {"713-001", "\"CHEIA\""}}, true);
    EXPECT_EQ(d.first, (V{"CURTA"}));

    TDAZaTEFDRespScopeGetcard r;
    r.Conteudo.GravaInformacao("012-000", "777");
    r.Conteudo.GravaInformacao("729-000", "2");
    r.Conteudo.GravaInformacao("731-000", "2");
    r.Conteudo.GravaInformacao("732-000", "3");
    r.Conteudo.GravaInformacao("708-000", "1000");
    r.ConteudoToProperty();
    EXPECT_TRUE(r.Confirmar);
    EXPECT_TRUE(r.Debito);
    EXPECT_FALSE(r.Credito);
    EXPECT_EQ(r.TipoOperacao, TDAZaTEFRespTipoOperacao::opParcelado);
    EXPECT_EQ(r.ParceladoPor, TDAZaTEFRespParceladoPor::parcLoja);
    EXPECT_EQ(r.NFCeSAT.Autorizacao, "777");
    // Amounts travel in cents without a separator, so 1000 becomes 10.00.
    EXPECT_DOUBLE_EQ(r.Saque, 10.00);
    // Its pending copies keep the class.
    EXPECT_NE(dynamic_cast<TDAZaTEFDRespScopeGetcard*>(
                  TDAZaTEFDClass::CriarResposta(TDAZaTEFDTipo::gpTefDialScopeGetcard).get()),
              nullptr);
}

TEST(TEFGerenciadores, ElginPixCarriesTheOperationCode) {
    TempFolder pasta;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Elgin);
    gp.Iniciar();
    PonteECFSimulada ecf;
    auto t = ComponenteDeTeste(ecf);
    t->Inicializar(TDAZaTEFDTipo::gpTefElgin);
    auto& elgin = t->Gerenciador<TDAZaTEFDElgin>(TDAZaTEFDTipo::gpTefElgin);
    elgin.OperacaoCRT = 7;
    // A zero amount is refused with an exception, so the request read further down belongs to the
    // valid call.
    EXPECT_EQ(ErroDe([&] { elgin.PIX(0, "05"); }), "Valor inválido");
    ASSERT_TRUE(elgin.PIX(25, "05"));
    const RequisicaoTEF r = gp.Recebidas().back();
    EXPECT_EQ(r.Header(), "PIX");
    // OperacaoCRT set above travels in this field, also for a PIX request.
    EXPECT_EQ(r.Campo("011-000"), "7");
    // 25 is sent in cents, as 2500.
    EXPECT_EQ(r.Campo("003-000"), "2500");
    ASSERT_EQ(t->RespostasPendentes().Count(), 1);  // pending like a card, with its backup
    EXPECT_TRUE(pasta.Exists("TEF/DAZa_TEF_Elgin_001.tef"));
}

TEST(TEFGerenciadores, RequestsNumberOnAndChequeWithoutPersonTypeHasNoField) {
    TempFolder pasta;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Dial);
    gp.Iniciar();
    PonteECFSimulada ecf;
    auto t = ComponenteDeTeste(ecf);
    t->Inicializar(TDAZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(t->CHQ(10, "02", "", "CMC7"));
    const auto r = gp.Recebidas();
    // The check below compares the last two requests, so at least two must exist before they are
    // indexed.
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r.back().Header(), "CHQ");
    EXPECT_EQ(r.back().Campo("006-000"), "");
    // Identifiers grow by one from one request to the next, whatever the kind of request.
    EXPECT_EQ(std::stoi(r.back().Campo("001-000")), std::stoi(r[r.size() - 2].Campo("001-000")) + 1);
    const DateParts p = DecodeDateTime(Now());
    const int segundo = p.Hour * 3600 + p.Minute * 60 + p.Second;
    // The first identifier starts from the seconds since midnight plus one: at 09:30:15 that is
    // 34215 + 1 = 34216. The tolerance of 5 covers the time that passes between the request and
    // this reading.
    EXPECT_NEAR(std::stoi(r[0].Campo("001-000")), segundo + 1, 5);
}

TEST(TEFGerenciadores, InitialisingAllReportsTheOneThatDoesNotAnswer) {
    TempFolder pasta;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Disc);
    gp.Iniciar();
    PonteECFSimulada ecf;
    auto t = ComponenteDeTeste(ecf);
    // The request folder exists although no simulator serves it, so Dial has somewhere to write
    // and simply gets no answer.
    std::filesystem::create_directories(pasta.File("TEF_DIAL/req"));
    t->TEFDial().Habilitado = true;  // its manager program is not running
    t->TEFDisc().Habilitado = true;
    // The text ends in a line break and names only the manager that failed.
    EXPECT_EQ(ErroDe([&] { t->Inicializar(); }), "O gerenciador padrão TEF_DIAL não está ativo !\n");
    EXPECT_FALSE(t->TEFDial().Inicializado());
    // Dial's failure raises the exception but does not cost Disc its initialisation.
    EXPECT_TRUE(t->TEFDisc().Inicializado());
}
