// The PayGo file manager against the simulated manager: its request fields (733, the automation,
// the capability number, 717 and 725 on the right operations), the fall-back to an older
// installation's folders, and its answer: the copies, the card data and the network table.

#include "tef/DAZaTEFDPayGo.h"

#include "TEFComponenteTeste.h"
#include "base/FileUtils.h"
#include "support/tef/GerenciadorTEFSimulado.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace vantre;
using namespace vantre::test;

namespace {

// Drives the PayGo manager through the TEF component and a simulated counterpart, then checks the
// requests that arrived and the answers that were decoded. This helper gives the component's own
// manager object, so a setting changed through it applies to the operations the component runs
// next. Most tests start the simulated manager before Inicializar, because that call already
// exchanges a request with it and settles which folders are used. The decoding test needs neither:
// it loads answer texts straight into response objects.
TDAZaTEFDPayGo& PayGo(TDAZaTEFD& t) { return t.Gerenciador<TDAZaTEFDPayGo>(TDAZaTEFDTipo::gpPayGo); }

}  // namespace

TEST(TEFPayGo, CapabilityNumberFollowsTheSettings) {
    ComponenteTEFTeste c;
    GerenciadorTEFSimulado gp(ConjuntoTEF::PayGo);
    gp.Config().SemComprovante = true;  // administrative answers without a report to print
    gp.Aplicar();
    gp.Iniciar();
    c.t.Identificacao.SetNomeAplicacao("Vantre");
    c.t.Identificacao.SetVersaoAplicacao("1.0");
    c.t.Identificacao.SetSoftwareHouse("Casa do Software");
    c.t.Inicializar(TDAZaTEFDTipo::gpPayGo);

    // Without autoEfetuar the base is 4 + 8 + 128 = 140; saque adds 1 and desconto 2, which makes
    // 143. With autoEfetuar 8 and 128 are left out, and so are the reduced copy and the adjustment
    // even when set. There saque alone gives 5 and desconto alone 6, but both together give plain
    // 4, not 7.
    struct Caso {
        bool autoEfetuar, saque, desconto, reduzida, reajuste;
        const char* numero;
    } casos[] = {
        {false, true, true, false, false, "143"},  // 4 + 1 + 2 + 8 + 128
        {false, true, true, true, false, "159"},   // and 16 for the reduced customer copy
        {false, true, true, false, true, "239"},   // and 96 for the amount adjustment
        {false, false, false, false, false, "140"},
        {true, true, true, false, false, "4"},
        {true, true, false, false, false, "5"},
        {true, false, true, true, true, "6"},
    };
    for (const auto& k : casos) {
        // The settings change after Inicializar and a new ADM follows each time, so the number has
        // to be worked out for every request, not once at the start.
        c.t.SetAutoEfetuarPagamento(k.autoEfetuar);
        c.t.SuportaSaque = k.saque;
        c.t.SuportaDesconto = k.desconto;
        c.t.ImprimirViaClienteReduzida = k.reduzida;
        PayGo(c.t).SuportaReajusteValor = k.reajuste;
        EXPECT_TRUE(c.t.ADM());
        // With no report to print, no CNF follows and the last request is the ADM itself.
        const RequisicaoTEF adm = gp.Recebidas().back();
        ASSERT_EQ(adm.Header(), "ADM");
        EXPECT_EQ(adm.Campo("706-000"), k.numero) << k.autoEfetuar << k.saque << k.desconto << k.reduzida;
        EXPECT_EQ(adm.Campo("733-000"), "225");
        EXPECT_EQ(adm.Campo("735-000"), "Vantre");
        EXPECT_EQ(adm.Campo("736-000"), "1.0");
        EXPECT_EQ(adm.Campo("716-000"), "Casa do Software");
        EXPECT_EQ(adm.Campo("738-000"), "");
    }
}

TEST(TEFPayGo, ManagerFieldsGoOnTheirOperationsOnly) {
    ComponenteTEFTeste c;
    GerenciadorTEFSimulado gp(ConjuntoTEF::PayGo);
    gp.SetCampoExtra("739-000", "052");
    gp.Iniciar();
    c.t.Inicializar(TDAZaTEFDTipo::gpPayGo);
    ASSERT_TRUE(c.t.CRT(10.50, "01", "123"));
    // Copied before the confirmation, because the cancellation needs both values and Pendente
    // reads from the list of pending answers.
    const std::string nsu = c.Pendente(0).NSU, rede = c.Pendente(0).Rede;
    c.t.ConfirmarTransacoesPendentes();
    EXPECT_EQ(gp.Lancamento(nsu).Estado, EstadoLancamentoTEF::Confirmada);
    // Goes in field 717 as year, month, day, hour, minute and second with two digits each:
    // 261216093015.
    const TDateTime quando = EncodeDateTime(2026, 12, 16, 9, 30, 15);
    EXPECT_TRUE(c.t.CNC(rede, nsu, quando, 10.50));
    EXPECT_EQ(gp.Lancamento(nsu).Estado, EstadoLancamentoTEF::Cancelada);
    c.t.NCN("SIMULADA", "999999", "X", 1.00);

    std::vector<std::string> ordem;
    for (const auto& r : gp.Recebidas()) {
        const std::string h = r.Header();
        ordem.push_back(h);
        const bool com725 = h == "CRT" || h == "ADM" || h == "CNC";
        EXPECT_EQ(r.Campo("725-000"), com725 ? "DAZaTEFDPayGo 1.0.2" : "") << h;
        // Compares two conditions, so it fails both when 733 is missing where it is due and when
        // it turns up on ATV, CNF or NCN.
        EXPECT_EQ(r.Campo("733-000").empty(), h == "ATV" || h == "CNF" || h == "NCN") << h;
        EXPECT_EQ(r.Campo("717-000"), h == "CNC" ? "261216093015" : "") << h;
    }
    // The first ATV comes from Inicializar and each later request has one of its own before it.
    // The CNC is followed by a CNF that the test never asks for.
    const std::vector<std::string> esperada = {"ATV", "ATV", "CRT", "ATV", "CNF", "ATV", "CNC", "ATV", "CNF", "ATV", "NCN"};
    EXPECT_EQ(ordem, esperada);
}

TEST(TEFPayGo, AnApprovalCarriesTheNetworkOfTheTable) {
    ComponenteTEFTeste c;
    GerenciadorTEFSimulado gp(ConjuntoTEF::PayGo);
    // 052 is the code the answer is looked up by: it leads to the REDECARD row, with its CNPJ and
    // its SAT code 25.
    gp.SetCampoExtra("739-000", "052");
    gp.SetCampoExtra("740-000", "411111******1111");
    gp.SetCampoExtra("741-000", "MARIA SOUZA");
    gp.SetCampoExtra("747-000", "1228");
    gp.SetCampoExtra("731-000", "1");
    gp.SetCampoExtra("732-000", "2");
    gp.Iniciar();
    // The log has to be set up before Inicializar and the sale, so that the answer's fields are
    // written to it and can be checked for masking.
    c.t.SetArqLOG(c.pasta.File("tef.log"));
    PayGo(c.t).LogDebug = true;
    c.t.Inicializar(TDAZaTEFDTipo::gpPayGo);
    ASSERT_TRUE(c.t.CRT(20.00, "02"));
    ASSERT_EQ(c.t.RespostasPendentes().Count(), 1);
    // the holder and the expiry reach the answer, never the log
    const std::string log = c.pasta.Read("tef.log");
    EXPECT_EQ(log.find("MARIA SOUZA"), std::string::npos);
    EXPECT_EQ(log.find("747-000 = 1228"), std::string::npos);
    EXPECT_NE(log.find("747-000 = ****"), std::string::npos);
    auto* r = dynamic_cast<TDAZaTEFDRespPayGo*>(&c.Pendente(0));
    ASSERT_NE(r, nullptr) << "the pending copy is PayGo's own answer";
    EXPECT_EQ(r->CodigoRedeAutorizada, "052");
    EXPECT_EQ(r->NFCeSAT.Bandeira, "REDECARD");
    EXPECT_EQ(r->NFCeSAT.CNPJCredenciadora, "01.425.787/0001-04");
    // The table holds the number 25; the answer carries it padded to three digits.
    EXPECT_EQ(r->NFCeSAT.CodCredenciadora, "025");
    EXPECT_EQ(r->BIN, "411111******1111");
    EXPECT_EQ(r->NFCeSAT.UltimosQuatroDigitos, "1111");
    EXPECT_EQ(r->NFCeSAT.DonoCartao, "MARIA SOUZA");
    EXPECT_EQ(r->NFCeSAT.DataExpiracao, "1228");
    EXPECT_TRUE(r->Credito);
    // 732 with 2 gives both the instalment operation and parcADM, while 731 with 1 gives the
    // credit flag.
    EXPECT_EQ(r->TipoOperacao, TDAZaTEFRespTipoOperacao::opParcelado);
    EXPECT_EQ(r->ParceladoPor, TDAZaTEFRespParceladoPor::parcADM);
    EXPECT_EQ(r->NFCeSAT.Autorizacao, r->NSU);
    EXPECT_EQ(r->TipoGP, TDAZaTEFDTipo::gpPayGo);
    // its backup reads back as the same answer
    TDAZaTEFDRespPayGo lida;
    // A new object reads the file alone. The 02 is the payment index passed to CRT, so the backup
    // has to hold it beside the manager's own fields.
    lida.LeArquivo(r->ArqBackup());
    EXPECT_EQ(lida.NFCeSAT.CodCredenciadora, "025");
    EXPECT_EQ(lida.IndiceFPG_ECF(), "02");
}

TEST(TEFPayGo, AnswerDecoding) {
    // via1 is the customer's copy and via2 the merchant's. 737 picks them: 1 the customer's, 2 the
    // merchant's, 3 both. The customer's text comes from 711 when the reduced copy is asked for
    // and present, else from 713, else from 029; the merchant's comes from 715, else from 029.
    struct Caso {
        const char* nome;
        std::vector<std::string> linhas;
        bool reduzida;
        std::vector<std::string> via1, via2;
    } casos[] = {
        {"only the customer copy", {"028-000 = 1", "029-001 = \"CLIENTE\"", "737-000 = 1", "714-000 = 1", "715-001 = \"LOJA\""},
         false, {"CLIENTE"}, {}},
        {"only the merchant copy", {"028-000 = 1", "029-001 = \"CLIENTE\"", "737-000 = 2", "714-000 = 1", "715-001 = \"LOJA\""},
         false, {}, {"LOJA"}},
        {"no 714: the merchant copy repeats 029", {"028-000 = 1", "029-001 = \"CLIENTE\"", "737-000 = 3"}, false,
         {"CLIENTE"}, {"CLIENTE"}},
        {"reduced asked, none there: the full copy",
         {"028-000 = 1", "029-001 = \"X\"", "710-000 = 0", "712-000 = 3", "713-001 = \"A\"", "713-002 = \"B\"",
          "713-003 = \"C\""},
         true, {"A", "B", "C"}, {"X"}},
        {"reduced copy", {"710-000 = 1", "711-001 = \"R\"", "712-000 = 2", "713-001 = \"A\"", "713-002 = \"B\""}, true,
         {"R"}, {}},
    };
    for (const auto& k : casos) {
        TDAZaTEFDRespPayGo r;
        // Must be set before ConteudoToProperty, which chooses the copy while it decodes.
        r.ViaClienteReduzida = k.reduzida;
        std::string texto = "000-000 = CRT\r\n009-000 = 0\r\n";
        for (const auto& l : k.linhas) texto += l + "\r\n";
        r.Conteudo.CarregaTexto(texto + "999-999 = 0\r\n");
        r.ConteudoToProperty();
        EXPECT_EQ(r.ImagemComprovante1aVia, k.via1) << k.nome;
        EXPECT_EQ(r.ImagemComprovante2aVia, k.via2) << k.nome;
        // The count is that of the longer copy: three lines against one gives 3.
        EXPECT_EQ(r.QtdLinhasComprovante, int(std::max(k.via1.size(), k.via2.size()))) << k.nome;
    }

    // networks: not in the table, without a SAT code, not a number; 748 names the administrator
    struct Rede {
        // 999 and abc find no row, so the name stays the one of field 601 and the code goes on as
        // received. 004 has a row with its own CNPJ, but its SAT code there is 999. 044 gives 12,
        // padded to 012.
        const char* codigo;
        const char *bandeira, *cnpj, *credenciadora;
    } redes[] = {
        {"999", "DA RESPOSTA", "", "999"},
        {"004", "BANRISUL", "92.702.067/0001-96", "999"},
        {"abc", "DA RESPOSTA", "", "abc"},
        {"044", "VISANET", "01.027.058/0001-91", "012"},
    };
    for (const auto& k : redes) {
        TDAZaTEFDRespPayGo r;
        r.Conteudo.CarregaTexto(std::string("000-000 = CRT\r\n601-000 = DA RESPOSTA\r\n739-000 = ") + k.codigo +
                                "\r\n999-999 = 0\r\n");
        r.ConteudoToProperty();
        EXPECT_EQ(r.NFCeSAT.Bandeira, k.bandeira) << k.codigo;
        EXPECT_EQ(r.NFCeSAT.CNPJCredenciadora, k.cnpj) << k.codigo;
        EXPECT_EQ(r.NFCeSAT.CodCredenciadora, k.credenciadora) << k.codigo;
    }
    TDAZaTEFDRespPayGo r;
    // 748 takes the place of REDECARD as the name, while the CNPJ still comes from row 52 of the
    // table.
    r.Conteudo.CarregaTexto("739-000 = 052\r\n748-000 = MASTERCARD\r\n729-000 = 1\r\n028-000 = 1\r\n029-001 = X\r\n");
    r.ConteudoToProperty();
    EXPECT_EQ(r.NomeAdministradora, "MASTERCARD");
    EXPECT_EQ(r.NFCeSAT.Bandeira, "MASTERCARD");
    EXPECT_EQ(r.NFCeSAT.CNPJCredenciadora, "01.425.787/0001-04");
    EXPECT_FALSE(r.Confirmar) << "729-000 other than 2 asks for no confirmation";
}

TEST(TEFPayGo, OnlyAnswersThatWaitForAConfirmationAreBackedUp) {
    ComponenteTEFTeste c;
    GerenciadorTEFSimulado gp(ConjuntoTEF::PayGo);
    gp.Iniciar();
    c.t.Inicializar(TDAZaTEFDTipo::gpPayGo);
    // Lists the folder anew at each call, so the result is the number of backups at that moment.
    const auto backups = [&] {
        return ListaArquivos(IncluiBarra(c.t.PathBackup()) + "DAZa_PagGo_*.tef").size();
    };
    // The simulated manager counts the files that match this pattern as a request arrives, which
    // gives Observados. It shows the state during the CNF, which the test could not see once ADM
    // has returned.
    gp.Config().Observar = c.t.PathBackup() + "/DAZa_PagGo_*.tef";
    gp.SetCampoExtra("729-000", "1");
    EXPECT_TRUE(c.t.ADM());
    EXPECT_EQ(gp.Recebidas().back().Header(), "ADM") << "no CNF for an answer that needs none";
    // The entry stays pending in the simulated ledger because no CNF was sent, though the report
    // is still printed.
    EXPECT_EQ(gp.Razao().back().Estado, EstadoLancamentoTEF::Pendente);
    const std::vector<std::string> relatorio = {"RELATORIO ADMINISTRATIVO", "REDE: SIMULADA",
                                                "NSU: " + gp.Razao().back().NSU, "VALOR: R$ 0,00"};
    ASSERT_FALSE(c.ponte.Vias.empty());
    EXPECT_EQ(c.ponte.Vias.front(), relatorio);

    // With 2 the answer waits for a confirmation: its backup is written before the CNF goes out
    // and deleted afterwards, so one file is seen during it and none at the end.
    gp.SetCampoExtra("729-000", "2");
    EXPECT_TRUE(c.t.ADM());
    const auto r = gp.Recebidas();
    ASSERT_EQ(r.back().Header(), "CNF");
    EXPECT_EQ(r.back().Observados, 1) << "the report's backup is on disk while it is confirmed";
    EXPECT_EQ(gp.Razao().back().Estado, EstadoLancamentoTEF::Confirmada);
    EXPECT_EQ(backups(), 0u);
}

TEST(TEFPayGo, AnOlderInstallationIsServedInTheTefDialFolders) {
    ComponenteTEFTeste c;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Dial);  // no PAYGO folders, only TEF_DIAL's
    gp.Iniciar();
    EXPECT_FALSE(std::filesystem::exists(c.pasta.File("PAYGO")));
    c.t.Inicializar(TDAZaTEFDTipo::gpPayGo);
    EXPECT_EQ(PayGo(c.t).ArqReq(), c.pasta.File("TEF_DIAL/req/intpos.001"));
    EXPECT_EQ(PayGo(c.t).ArqResp(), c.pasta.File("TEF_DIAL/resp/intpos.001"));
    EXPECT_EQ(PayGo(c.t).GPExeName(), c.pasta.File("TEF_DIAL/tef_dial.exe"));
    // The single request is the one Inicializar sends, so the exchange already ran through the
    // TEF_DIAL folders.
    EXPECT_EQ(gp.Recebidas().size(), 1u);

    // the PAYGO folders present: the defaults stay
    ComponenteTEFTeste d;
    GerenciadorTEFSimulado novo(ConjuntoTEF::PayGo);
    // Both sets of folders now exist, which shows that TEF_DIAL is used only when PAYGO is absent.
    std::filesystem::create_directories(d.pasta.File("TEF_DIAL/req"));
    novo.Iniciar();
    d.t.Inicializar(TDAZaTEFDTipo::gpPayGo);
    EXPECT_EQ(PayGo(d.t).ArqReq(), d.pasta.File("PAYGO/REQ/intpos.001"));
    EXPECT_EQ(PayGo(d.t).GPExeName(), "");
}
