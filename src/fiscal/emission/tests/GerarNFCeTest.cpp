// The NFC-e of a sale against the loopback authority: what each answer leaves in the sale, the
// number ledger and dfe.ini; offline issue and its sending at the shift's closing; runs cut at
// every durable step and retried; cancellation, consultation, printing and number voiding.

#include "fiscal/emission/GerarNFCe.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "VendaNFCeTeste.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "base/Workstation.h"
#include "fiscal/emission/CancelarNFCe.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "fiscal/emission/NumeracaoNFCe.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "support/ScriptedDialogs.h"

namespace vantre {
namespace {

using test::ScriptedDialogs;
using test::SefazFalha;
using test::Tag;

// The data of the QR-code store command (GS ( k, function 80) in ESC/POS bytes; "" when none.
std::string QrDosBytes(const std::string& b) {
    // The explicit length 3 fixes the marker at exactly these bytes. The search resumes one byte
    // further on, so other commands with the same prefix are passed over until the store command
    // turns up.
    const std::string marca = std::string("\x1D\x28\x6B", 3);
    for (size_t i = b.find(marca); i != std::string::npos; i = b.find(marca, i + 1)) {
        // Eight header bytes come before the data: three of marker, two of length and three that
        // select the function. A match too near the end to hold them ends the search with "".
        if (i + 8 > b.size()) break;
        // The length is little-endian and counts the three selector bytes as well as the data. A
        // payload of 300 characters has n = 303, stored as 47 and 1 (47 + 256 * 1). Without the
        // unsigned casts a byte above 127 could turn negative where char is signed.
        const size_t n = size_t(static_cast<unsigned char>(b[i + 3])) + 256 * size_t(static_cast<unsigned char>(b[i + 4]));
        // The test n >= 3 keeps n - 3 from wrapping round to a huge size_t.
        if (b[i + 5] == '\x31' && b[i + 6] == '\x50' && b[i + 7] == '\x30' && n >= 3) return b.substr(i + 8, n - 3);
    }
    return {};
}

// Runs a shell command and returns its standard output without the trailing line ends. Neither the
// exit status nor the error output is looked at: a tool that cannot run gives an empty string, and
// the caller's comparison is what fails.
std::string Comando(const std::string& cmd) {
    std::string saida;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) saida.append(buf, n);
        pclose(f);
    }
    while (!saida.empty() && (saida.back() == '\n' || saida.back() == '\r')) saida.pop_back();
    return saida;
}

// The QR payload's hash as the authority checks it: SHA-1 (python3's hashlib) of the payload's
// fields before the hash, joined by "|", followed by the CSC.
bool HashDoQrConfere(const std::string& url) {
    const size_t p = url.find("?p=");
    if (p == std::string::npos) return false;
    const std::string dados = url.substr(p + 3);
    // The hash is the last field, so the split is at the last separator: "a|b|c|HASH" gives the
    // base "a|b|c" and the hash "HASH". The fields may vary in number, as they do between online
    // and offline payloads.
    const size_t ultimo = dados.rfind('|');
    const std::string base = dados.substr(0, ultimo), hash = dados.substr(ultimo + 1);
    // The payload goes to python in single quotes because the shell would otherwise take each "|"
    // for a pipe. The CSC is a second argument, joined to the first inside the script with no
    // separator.
    const std::string calculado = Comando("python3 -c 'import hashlib,sys; print(hashlib.sha1((sys.argv[1] + sys.argv[2])"
                                          ".encode()).hexdigest().upper())' '" + base + "' '" + test::kCscTeste + "'");
    // The expectation prints both hashes and the URL here, while the returned value lets the
    // caller's own check fail as well.
    EXPECT_EQ(calculado, hash) << url;
    return calculado == hash;
}

// Fixture for the issue tests. It clears the number ledger of company 81 before and after each
// test, which is why the tests can count on the first number issued being 1.
class EmissaoNFCe : public test::VendaNFCeTeste {
protected:
    void SetUp() override {
        VendaNFCeTeste::SetUp();
        Sql("delete from nfce_numeracao where id_empresa=81");
        // Makes the test company the current one. Calls that take no company argument, such as
        // Inutilizar, depend on this.
        ProjetoAtual().iEmp = kEmp;
    }
    void TearDown() override {
        Sql("delete from nfce_numeracao where id_empresa=81");
        VendaNFCeTeste::TearDown();
    }
    // A counter sale of four items.
    void VendaQuatroItens(int venda) { Venda(venda, {{1, 1, 25.00}, {2, 2, 12.00}, {3, 1, 0.50}, {4, 0.355, 10.65}}); }
    // Gives the ledger status of a number, or an empty string when the ledger has no row for it;
    // the voiding test relies on the empty result. The series is not part of the filter, so the
    // tests stay within one series.
    std::string Situacao(int numero) {
        return Texto("select situacao from nfce_numeracao where id_empresa=81 and numero=" + std::to_string(numero));
    }
    // The number this workstation still holds in reserve; 0 means that nothing is held.
    int Reservado() { return LerReservaNFCe().numero; }
    // Holds the answers to dialogs that the tested code opens. A test must queue its answer before
    // the call that raises the question.
    ScriptedDialogs dialogs;
};

TEST_F(EmissaoNFCe, AnAuthorisedSaleIsStoredWithItsLedgerRowAndTheReservationCleared) {
    // The third value of each line is the line's total, not a unit price: the fourth item is 0.355
    // at 30.00, which makes 10.65.
    VendaQuatroItens(1);
    GerarNFCe g(Amb().cfg);
    ASSERT_TRUE(g.Autorizar(1, kEmp, opNfceNormal)) << g.mensagem;
    EXPECT_EQ(g.codigoRet, 100);
    const std::string chave = Texto("select ven_038 from venda where ven_001=1 and emp_001=81");
    EXPECT_EQ(chave.size(), 44u);
    EXPECT_EQ(Inteiro("select ven_041 from venda where ven_001=1 and emp_001=81"), 100);
    EXPECT_EQ(Inteiro("select ven_039 from venda where ven_001=1 and emp_001=81"), 1);
    EXPECT_EQ(Texto("select tipofiscal from venda where ven_001=1 and emp_001=81"), "NFCE");
    EXPECT_EQ(Texto("select ven_satstatus from encerravenda where ven_001=1 and emp_001=81"), "23");
    EXPECT_EQ(Inteiro("select sfi_codigo from encerravendaitem where enc_001=1 and emp_001=81"), 1);
    // 4.50 is 18 % of the first line's total of 25.00.
    EXPECT_EQ(Valor("select icms_valor from vendaitem where ven_001=1 and emp_001=81 and ite_001=1"), 4.5);
    EXPECT_EQ(Inteiro("select cst_consumidor from vendaitem where ven_001=1 and emp_001=81 and ite_001=2"), 40);
    EXPECT_EQ(Inteiro("select numero_nfce from empresas where emp_001=81"), 1);
    EXPECT_EQ(Situacao(1), "autorizado");
    EXPECT_EQ(Texto("select chave from nfce_numeracao where id_empresa=81 and numero=1"), chave);
    EXPECT_NE(Texto("select xml from venda where ven_001=1 and emp_001=81").find("<nfeProc"), std::string::npos);
    // Once the document is stored, the reservation has to be gone, or the next sale would be
    // offered a number already used.
    EXPECT_EQ(Reservado(), 0);
    EXPECT_TRUE(Amb().sefaz.Autorizada(chave));
    EXPECT_NE(Texto("select xml from venda where ven_001=1 and emp_001=81").find("<infNFe versao=\"4.00\""),
              std::string::npos);
    // The same sale again issues nothing: its document stands.
    GerarNFCe de_novo(Amb().cfg);
    EXPECT_TRUE(de_novo.Autorizar(1, kEmp, opNfceNormal));
    EXPECT_EQ(de_novo.Chave, chave);
    EXPECT_EQ(Amb().sefaz.Autorizacoes(), 1);
}

TEST_F(EmissaoNFCe, AWorkstationWithoutCertificateStateOrCscIsToldBeforeAnythingIsReserved) {
    VendaQuatroItens(1);
    const struct {
        const char* chave;
        const char* valor;
    } casos[] = {{"EDNFCECAMINHOCERTIFICADO", "/nao/existe.pfx"}, {"CBNFCEUF", ""}, {"EDNFCETOKEN", ""},
                 {"CBNFCEVERSAODF", nullptr}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave);
        // Restores a full configuration before each case, so that the one setting spoilt below is
        // the only reason for the refusal.
        Amb().Configura();
        if (c.valor) {
            Amb().Texto(c.chave, c.valor);
            EXPECT_FALSE(TEmissaoFiscalVendas(Amb().cfg).Documentos().nfce);
        } else {
            // An older layout kept from an earlier installation: refused, naming the setting.
            Amb().Numero(c.chave, 0);
        }
        GerarNFCe g(Amb().cfg);
        EXPECT_FALSE(g.Autorizar(1, kEmp, opNfceNormal));
        EXPECT_FALSE(g.mensagem.empty());
        if (!c.valor) { EXPECT_NE(g.mensagem.find("\"Versão Documento Fiscal\""), std::string::npos) << g.mensagem; }
        // Three traces have to be missing: a ledger row, a step of the company's counter and a
        // request at the authority. The refusal must therefore come before the number is reserved.
        EXPECT_EQ(Inteiro("select count(*) from nfce_numeracao where id_empresa=81"), 0);
        EXPECT_EQ(Inteiro("select numero_nfce from empresas where emp_001=81"), 0);
        EXPECT_TRUE(Amb().sefaz.Pedidos().empty());
    }
    // The counter-check: with the full configuration back, the NFC-e is offered again, so the
    // refusals above came from the single settings.
    Amb().Configura();
    EXPECT_TRUE(TEmissaoFiscalVendas(Amb().cfg).Documentos().nfce);
}

TEST_F(EmissaoNFCe, TheLinesKeepTheSituationCodeTheirRegimeCarries) {
    const struct {
        int crt;
        bool cst;  // the CST stored (else the CSOSN)
    } casos[] = {{1, false}, {2, true}, {3, true}};
    int venda = 20;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.crt);
        Regime(c.crt);
        Venda(++venda, {{1, 1, 25.00}});
        GerarNFCe g(Amb().cfg);
        ASSERT_TRUE(g.Autorizar(venda, kEmp, opNfceNormal)) << g.mensagem;
        const std::string onde = " from vendaitem where emp_001=81 and ite_001=1 and ven_001=" + std::to_string(venda);
        // A null column reads as "-", so these two checks together require exactly one code per
        // line: regime 1 leaves the CST null and stores CSOSN 102, while regimes 2 and 3 store CST
        // 0 and leave the CSOSN null.
        EXPECT_EQ(Texto("select coalesce(cst_consumidor::text, '-')" + onde), c.cst ? "0" : "-");
        EXPECT_EQ(Texto("select coalesce(cso_codigo::text, '-')" + onde), c.cst ? "-" : "102");
        // The sale stores the regime counted from zero, so regime 3 is kept as 2.
        EXPECT_EQ(Inteiro("select crt_codigo from venda where emp_001=81 and ven_001=" + std::to_string(venda)),
                  c.crt - 1);
    }
}

// Drives one sale through each kind of answer. 150 authorises like 100; 110 and 302 use the number
// up as denied and free the reservation; 225 rejects the document but leaves the number reserved
// for another try.
TEST_F(EmissaoNFCe, EachAnswerLeavesTheSaleTheLedgerAndTheReservationAsItMust) {
    const struct {
        int cStat;
        bool resultado;
        const char* ledger;  // the number's row afterwards
        bool reservaFica;    // dfe.ini still holds the number
        bool vendaComChave;
    } casos[] = {
        {150, true, "autorizado", false, true},
        {110, false, "denegado", false, false},
        {302, false, "denegado", false, false},
        {225, false, "reservado", true, false},
    };
    int venda = 10;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cStat);
        // Drops any number held from before, so a case cannot inherit the reservation of another
        // and its result stands on its own.
        LimparReservaNFCe();
        VendaQuatroItens(++venda);
        Amb().sefaz.StatusDasNotas({c.cStat});
        GerarNFCe g(Amb().cfg);
        bool r = false;
        // An exception is recorded as a failure of this case only; the state checks below and the
        // remaining cases still run.
        try {
            r = g.Autorizar(venda, kEmp, opNfceNormal);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(r, c.resultado);
        if (!r) { EXPECT_FALSE(g.mensagem.empty()); }
        // The row is looked up by the number the issue reports, because the cases do not share one
        // number: a used or denied one is not handed out again.
        EXPECT_EQ(Situacao(g.NumNFCe), c.ledger);
        // Compares two booleans, so the check works both ways: the reservation must hold this very
        // number when it is to stay, and must not hold it otherwise.
        EXPECT_EQ(Reservado() == g.NumNFCe, c.reservaFica);
        EXPECT_EQ(!Texto("select coalesce(ven_038, '') from venda where emp_001=81 and ven_001=" + std::to_string(venda))
                       .empty(),
                  c.vendaComChave);
    }
}

// A number never sent (the issue failed before its send, or the authority refused it without using
// it) holds no sale afterwards: the workstation's next sale takes it, and no gap opens.
TEST_F(EmissaoNFCe, ANumberNotSentGoesBackToTheWorkstationsNextSale) {
    // Puts the whole ledger of the company into one string, as "number:status:sale" with "-" for
    // no sale. An extra row or a sale left attached to the number would show in the comparison.
    const auto linha = [&] {
        return Texto("select string_agg(numero || ':' || situacao || ':' || coalesce(id_venda::text, '-'), ' ')"
                     " from nfce_numeracao where id_empresa=81");
    };
    VendaQuatroItens(1);
    GerarNFCe falha(Amb().cfg);
    // Throwing from the step hook stops the issue once the number is reserved but before anything
    // is sent.
    falha.OnPasso = [](const std::string& p) {
        if (p == "reserva") throw Exception("Certificado digital não encontrado.");
    };
    EXPECT_THROW(falha.Autorizar(1, kEmp, opNfceNormal), Exception);
    EXPECT_EQ(linha(), "1:reservado:-");

    VendaQuatroItens(2);
    Amb().sefaz.StatusDasNotas({225});
    GerarNFCe recusa(Amb().cfg);
    EXPECT_FALSE(recusa.Autorizar(2, kEmp, opNfceNormal));
    // The second sale took over number 1 from the failed one. After the rejection the row is once
    // more reserved without a sale, ready for the third.
    EXPECT_EQ(recusa.NumNFCe, 1);
    EXPECT_EQ(linha(), "1:reservado:-");

    VendaQuatroItens(3);
    GerarNFCe g(Amb().cfg);
    ASSERT_TRUE(g.Autorizar(3, kEmp, opNfceNormal)) << g.mensagem;
    EXPECT_EQ(g.NumNFCe, 1);
    EXPECT_EQ(linha(), "1:autorizado:3");
}

TEST_F(EmissaoNFCe, AConnectionFailureRecordsTheDocumentAsSentAndCanSwitchToOffline) {
    VendaQuatroItens(1);
    Amb().Logico("CKNFCESUGERIRCONTINGENCIA", true);
    Amb().sefaz.Falha("enviNFe", {SefazFalha::Http503, true});
    GerarNFCe g(Amb().cfg);
    // The call succeeds although nothing was authorised: the sale keeps its key with status 103,
    // and the ledger shows "semretorno", since the authority may or may not have received the
    // document.
    ASSERT_TRUE(g.Autorizar(1, kEmp, opNfceNormal)) << g.mensagem;
    EXPECT_EQ(g.codigoRet, 103);
    EXPECT_EQ(Inteiro("select ven_041 from venda where ven_001=1 and emp_001=81"), 103);
    EXPECT_EQ(Texto("select ven_042 from venda where ven_001=1 and emp_001=81"), "Sem Retorno");
    EXPECT_EQ(Texto("select ven_038 from venda where ven_001=1 and emp_001=81").size(), 44u);
    EXPECT_EQ(Situacao(1), "semretorno");
    // Reads the setting back from the configuration, so the switch to offline issue holds for
    // later sales and not just for this object.
    EXPECT_TRUE(LerLogicoXML("CKNFCEEMITIREMCONTINGENCIA", Amb().cfg, false));
    // What the closing tells the cashier.
    EXPECT_EQ(g.falhaConexao.rfind("O serviço da SEFAZ está indisponível no momento (erro HTTP 503)", 0), 0u)
        << g.falhaConexao;
    EXPECT_TRUE(g.contingenciaLigada);
}

TEST_F(EmissaoNFCe, AnOfflineIssueIsSentAtTheShiftClosingOnce) {
    VendaQuatroItens(1);
    GerarNFCe g(Amb().cfg);
    ASSERT_TRUE(g.Autorizar(1, kEmp, opNfceOffLine)) << g.mensagem;
    EXPECT_EQ(g.codigoRet, 107);
    const std::string xml = Texto("select xml from venda where ven_001=1 and emp_001=81");
    EXPECT_EQ(Tag(xml, "tpEmis"), "9");
    EXPECT_TRUE(Texto("select nfce_contingencia::text from venda where ven_001=1") == "true");
    EXPECT_EQ(Situacao(1), "contingencia");
    // Offline issue must not reach the authority; the single authorisation counted at the end of
    // the test therefore comes from the closing.
    EXPECT_EQ(Amb().sefaz.Autorizacoes(), 0);

    TEmissaoFiscalVendas emissao(Amb().cfg);
    const std::string chave = Texto("select ven_038 from venda where ven_001=1 and emp_001=81");
    int qtde = 0;
    EXPECT_TRUE(emissao.EnviaNFCeContingencia({{1, false, chave, 3}}, qtde));
    EXPECT_EQ(qtde, 1);
    EXPECT_EQ(Inteiro("select ven_041 from venda where ven_001=1 and emp_001=81"), 100);
    // The two flags are read as joined text. "truetrue" means the document keeps its mark as
    // issued offline and is also marked as sent.
    EXPECT_EQ(Texto("select nfce_contingencia::text || nfce_contingencia_enviada::text from venda where ven_001=1"),
              "truetrue");
    EXPECT_EQ(Situacao(1), "autorizado");
    EXPECT_EQ(Amb().sefaz.Autorizacoes(), 1);
    ASSERT_FALSE(emissao.ArquivoLog().empty());
    std::string log;
    ReadWholeFile(emissao.ArquivoLog(), log);
    EXPECT_NE(log.find("Venda 1, Chave " + chave + " . OK!"), std::string::npos);
}

TEST_F(EmissaoNFCe, ATimeOutAtTheShiftClosingLeavesTheOfflineDocumentPendingAndTheNextSendingSettlesItOnce) {
    VendaQuatroItens(1);
    GerarNFCe g(Amb().cfg);
    ASSERT_TRUE(g.Autorizar(1, kEmp, opNfceOffLine));
    const std::string chave = Texto("select ven_038 from venda where ven_001=1 and emp_001=81");
    // The authority takes the document and answers after the component stopped waiting (5 s).
    Amb().sefaz.Falha("enviNFe", {SefazFalha::Atraso, false, 6500});
    TEmissaoFiscalVendas emissao(Amb().cfg);
    int qtde = 0;
    dialogs.Answer(DialogResult::No);  // the log is not opened
    EXPECT_FALSE(emissao.EnviaNFCeContingencia({{1, false, chave, 3}}, qtde));
    // The count covers the documents tried, not those that succeeded: it is 1 although the sending
    // failed.
    EXPECT_EQ(qtde, 1);
    // The row is as the offline issue left it: status 107, offline, not sent. A time-out proves
    // nothing about the authority's side, so the document has to stay in line for the next
    // sending.
    EXPECT_EQ(Texto("select ven_041 || ' ' || nfce_contingencia || ' ' || nfce_contingencia_enviada from venda where"
                    " ven_001=1 and emp_001=81"),
              "107 true false");
    EXPECT_EQ(Situacao(1), "contingencia");
    std::string log;
    ReadWholeFile(emissao.ArquivoLog(), log);
    EXPECT_EQ(log.rfind("Venda 1, Chave " + chave + " . Erro : A SEFAZ não respondeu", 0), 0u) << log;
    // The next sending: the authority already holds it (a duplicate, consulted), stored once.
    EXPECT_TRUE(emissao.EnviaNFCeContingencia({{1, false, chave, 3}}, qtde));
    EXPECT_EQ(Texto("select ven_041 || ' ' || nfce_contingencia_enviada from venda where ven_001=1 and emp_001=81"),
              "100 true");
    EXPECT_EQ(Situacao(1), "autorizado");
    // Still one authorisation after two sendings: the second one found the document already held
    // and did not create another.
    EXPECT_EQ(Amb().sefaz.Autorizacoes(), 1);
}

// A send of the offline document cut before its answer is settled at the next send; while the
// authority is out of reach neither is taken for sent.
TEST_F(EmissaoNFCe, AnOfflineDocumentStaysPendingWhileTheAuthorityIsOutOfReach) {
    VendaQuatroItens(1);
    GerarNFCe g(Amb().cfg);
    ASSERT_TRUE(g.Autorizar(1, kEmp, opNfceOffLine));
    GerarNFCe corte(Amb().cfg);
    // Cuts the sending at the "envio" step, which leaves the ledger at "enviando", a state that
    // the next send has to resolve.
    corte.OnPasso = [](const std::string& p) {
        if (p == "envio") throw Exception("corte");
    };
    EXPECT_THROW(corte.Autorizar(1, kEmp, opNfceOffLineEnviar), Exception);
    EXPECT_EQ(Situacao(1), "enviando");

    Amb().sefaz.Parar();
    EXPECT_FALSE(g.Autorizar(1, kEmp, opNfceOffLineEnviar));
    EXPECT_NE(g.falhaConexao.find("conexão foi recusada"), std::string::npos) << g.falhaConexao;
    EXPECT_EQ(Texto("select ven_041 || ' ' || nfce_contingencia || ' ' || nfce_contingencia_enviada from venda where"
                    " ven_001=1 and emp_001=81"),
              "107 true false");
    // The failed connection takes the row from "enviando" back to "contingencia", so the document
    // counts as pending again and not as sent.
    EXPECT_EQ(Situacao(1), "contingencia");

    Amb().sefaz.Retomar();
    ASSERT_TRUE(g.Autorizar(1, kEmp, opNfceOffLineEnviar)) << g.mensagem;
    // The same object was used for the failed send, so this shows that the connection message is
    // reset by a later call that succeeds.
    EXPECT_TRUE(g.falhaConexao.empty());
    EXPECT_EQ(Texto("select ven_041 || ' ' || nfce_contingencia_enviada from venda where ven_001=1 and emp_001=81"),
              "100 true");
    EXPECT_EQ(Situacao(1), "autorizado");
    EXPECT_EQ(Amb().sefaz.Autorizacoes(), 1);
}

TEST_F(EmissaoNFCe, OneSalesFailureAtTheShiftClosingIsItsLineAndTheRunGoesOn) {
    VendaQuatroItens(1);
    VendaQuatroItens(2);
    GerarNFCe g(Amb().cfg);
    ASSERT_TRUE(g.Autorizar(1, kEmp, opNfceOffLine));
    ASSERT_TRUE(g.Autorizar(2, kEmp, opNfceOffLine));
    // Sale 1's stored document is spoilt: its send raises; sale 2 is still sent.
    Sql("update venda set xml='lixo' where ven_001=1 and emp_001=81");
    TEmissaoFiscalVendas emissao(Amb().cfg);
    dialogs.Answer(DialogResult::No);
    int qtde = 0;
    // The keys "x" and "y" are placeholders that turn up unchanged in the log. Sale 2 is
    // authorised all the same, so the sending does not depend on that text.
    EXPECT_FALSE(emissao.EnviaNFCeContingencia({{1, false, "x", 3}, {2, false, "y", 3}}, qtde));
    EXPECT_EQ(qtde, 2);
    EXPECT_EQ(Inteiro("select ven_041 from venda where ven_001=2 and emp_001=81"), 100);
    std::string log;
    ReadWholeFile(emissao.ArquivoLog(), log);
    EXPECT_NE(log.find("Venda 1, Chave x . Erro : "), std::string::npos);
    EXPECT_NE(log.find("Venda 2, Chave y . OK!"), std::string::npos);
}

TEST_F(EmissaoNFCe, TheReceiptAndItsPdfCarryTheSignedQrCodeOnlineAndOffline) {
    // The receipt on the receipt printer of role "NFCE", writing into a file.
    Amb().ImpressoraArquivo("nfce.prn");
    for (const TOpNFCe op : {opNfceNormal, opNfceOffLine}) {
        SCOPED_TRACE(op);
        // Removes the output of the previous pass, so the QR code read below can only come from
        // this issue.
        std::filesystem::remove(Amb().pasta.File("nfce.prn"));
        const int venda = op == opNfceNormal ? 1 : 2;
        VendaQuatroItens(venda);
        GerarNFCe g(Amb().cfg);
        ASSERT_TRUE(g.Autorizar(venda, kEmp, op)) << g.mensagem;
        const std::string xml =
            Texto("select xml from venda where emp_001=81 and ven_001=" + std::to_string(venda));
        std::string url = Tag(xml, "qrCode");
        // Strips a CDATA wrapper if there is one: 9 characters in front and 3 behind, so a wrapped
        // text of 212 characters yields a URL of 200.
        if (url.rfind("<![CDATA[", 0) == 0) url = url.substr(9, url.size() - 12);
        ASSERT_NE(url.find("?p=" + Texto("select ven_038 from venda where emp_001=81 and ven_001=" +
                                         std::to_string(venda)) + "|2|"),
                  std::string::npos);
        EXPECT_TRUE(HashDoQrConfere(url));
        // Offline the payload carries the day, the total and the digest of the document.
        if (op == opNfceOffLine) { EXPECT_EQ(std::count(url.begin(), url.end(), '|'), 7); }
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(Amb().pasta.File("nfce.prn"), bytes));
        // The printed code must equal the URL in the stored XML character for character, since a
        // customer's reader sees only the printed one.
        EXPECT_EQ(QrDosBytes(bytes), url);

        // The 80 mm report's PDF, its QR code read back by zbarimg.
        Amb().Numero("CBNFCETIPODANFE", 0);
        const std::string pdf = Amb().pasta.File("danfe" + std::to_string(venda) + ".pdf");
        EXPECT_TRUE(g.Imprimir(venda, kEmp, true, pdf));
        // pdftoppm adds ".png" to the given prefix, and -singlefile keeps a page number out of the
        // name, so the next line finds danfe.png. The image is overwritten on each pass.
        Comando("pdftoppm -r 300 -png -singlefile '" + pdf + "' '" + Amb().pasta.File("danfe") + "'");
        EXPECT_EQ(Comando("zbarimg -q --raw '" + Amb().pasta.File("danfe.png") + "'"), url);
        // Puts the layout setting back before the next pass, whose issue has to write printer
        // commands into nfce.prn again.
        Amb().Numero("CBNFCETIPODANFE", 2);
    }
}

// Runs an issue in a child that dies right after `passo`; the parent then retries the issue.
class CorteNFCe : public EmissaoNFCe, public ::testing::WithParamInterface<const char*> {};

TEST_P(CorteNFCe, ARunCutAfterAnyStepEndsWithOneDocumentAuthorisedOnce) {
    const std::string passo = GetParam();
    VendaQuatroItens(1);
    const bool perdida = passo == "resposta";
    // Only for "resposta": the authority authorises the document but its answer is lost, so the
    // child never gets that far by itself and has to be ended by a timer.
    if (perdida) Amb().sefaz.Falha("enviNFe", {SefazFalha::AutorizarEPerder, false, 3000});
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child opens a connection of its own and makes it the default. Sharing the parent's
        // socket after the fork would mix the two processes' traffic on one database session.
        TConexao c;
        test::ConectaTeste(c);
        DefineConexaoPadrao(&c);
        GerarNFCe g(Amb().cfg);
        g.OnPasso = [&](const std::string& p) {
            if (perdida && p == "envio") {
                // The timer starts at the send and ends the process 800 ms later, while the main
                // thread is still waiting within the 3000 ms of the scripted fault. By then the
                // authority has had time to authorise.
                std::thread([] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(800));
                    _exit(0);
                }).detach();
            } else if (p == passo) {
                // _exit ends the process without destructors, exit handlers or buffer flushes, so
                // nothing is tidied up and the retry finds only what was already durable.
                _exit(0);
            }
        };
        try {
            g.Autorizar(1, kEmp, opNfceNormal);
        } catch (...) {
        }
        // Reached only when the wanted step never came or the issue threw. Code 3 lets the parent
        // tell that from a cut at the right place, which exits with 0; swallowing the exception
        // also keeps the child out of the test runner.
        _exit(3);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0) << "the child did not reach " << passo;

    GerarNFCe g(Amb().cfg);
    EXPECT_TRUE(g.Autorizar(1, kEmp, opNfceNormal)) << g.mensagem;
    EXPECT_EQ(Amb().sefaz.Autorizacoes(), 1);
    EXPECT_EQ(Inteiro("select ven_041 from venda where ven_001=1 and emp_001=81"), 100);
    EXPECT_EQ(Inteiro("select count(*) from nfce_numeracao where id_empresa=81"), 1);
    EXPECT_EQ(Situacao(1), "autorizado");
    const std::string xml = Texto("select xml from venda where ven_001=1 and emp_001=81");
    // The digest in the document's signature must match the one in the authority's protocol. A
    // retry that built a new document and paired it with the old authorisation would fail here.
    EXPECT_EQ(Tag(xml, "DigestValue"), Tag(xml, "digVal"));
    // The next sale of this workstation gets the next number.
    VendaQuatroItens(2);
    EXPECT_TRUE(g.Autorizar(2, kEmp, opNfceNormal)) << g.mensagem;
    // Number 2 shows that neither the cut nor the retry used up a number.
    EXPECT_EQ(g.NumNFCe, 2);
}

// These are the steps as the hook names them, in the order of an issue. A name the issue never
// reports would make the child exit with 3 and the test fail.
INSTANTIATE_TEST_SUITE_P(Passos, CorteNFCe,
                         ::testing::Values("reserva", "envio", "resposta", "venda", "dados", "dfe"));

TEST_F(EmissaoNFCe, CancellationStoresTheEventProtocolAndARefusalChangesNothing) {
    EXPECT_EQ(CancelarNFCe::IdLote(EncodeDateTime(2024, 9, 13, 14, 25, 37)), 4112537);
    VendaQuatroItens(1);
    VendaQuatroItens(2);
    GerarNFCe g(Amb().cfg);
    ASSERT_TRUE(g.Autorizar(1, kEmp, opNfceNormal));
    ASSERT_TRUE(g.Autorizar(2, kEmp, opNfceNormal));
    // Keeps the stored XML for comparison, as a refused cancellation must leave the document
    // itself untouched, not just its protocol field.
    const std::string antes = Texto("select xml from venda where ven_001=2 and emp_001=81");

    Amb().sefaz.StatusDosEventos({999});
    GerarNFCe recusa(Amb().cfg);
    EXPECT_FALSE(recusa.Cancelar(2, kEmp, "Cliente desistiu da compra"));
    EXPECT_NE(recusa.mensagem.find("Ocorreram erros ao tentar efetuar o cancelamento:"), std::string::npos);
    EXPECT_EQ(Texto("select coalesce(ven_034, '') from venda where ven_001=2 and emp_001=81"), "");
    EXPECT_EQ(Texto("select xml from venda where ven_001=2 and emp_001=81"), antes);

    // Accepted outside the usual period (155): a cancellation as 135.
    VendaQuatroItens(3);
    ASSERT_TRUE(g.Autorizar(3, kEmp, opNfceNormal));
    Amb().sefaz.StatusDosEventos({155});
    GerarNFCe fora_do_prazo(Amb().cfg);
    EXPECT_TRUE(fora_do_prazo.Cancelar(3, kEmp, "Cliente desistiu da compra"));
    EXPECT_EQ(Inteiro("select ven_041 from venda where ven_001=3 and emp_001=81"), 155);
    EXPECT_FALSE(Texto("select coalesce(ven_034, '') from venda where ven_001=3 and emp_001=81").empty());

    GerarNFCe c(Amb().cfg);
    ASSERT_TRUE(c.Cancelar(1, kEmp, "Cliente desistiu da compra")) << c.mensagem;
    EXPECT_EQ(c.codigoRet, 135);
    const std::string prot = Texto("select ven_034 from venda where ven_001=1 and emp_001=81");
    EXPECT_EQ(prot, c.NProtCanc);
    EXPECT_EQ(prot.size(), 15u);
    // Guards against the access key being stored where the event's protocol belongs.
    EXPECT_NE(prot, Texto("select ven_038 from venda where ven_001=1 and emp_001=81"));
    EXPECT_EQ(Inteiro("select ven_041 from venda where ven_001=1 and emp_001=81"), 135);
    EXPECT_FALSE(Texto("select coalesce(xml_evento, '') from venda where ven_001=1").empty());
    // Its answer lost and sent again: 573, consulted, the cancellation recorded.
    Sql("update venda set ven_034=null, ven_041=100 where ven_001=1 and emp_001=81");
    GerarNFCe de_novo(Amb().cfg);
    EXPECT_TRUE(de_novo.Cancelar(1, kEmp, "Cliente desistiu da compra")) << de_novo.mensagem;
    EXPECT_EQ(Texto("select ven_034 from venda where ven_001=1 and emp_001=81"), prot);
}

TEST_F(EmissaoNFCe, ConsultationLeavesTheRowPrintingWritesThePdfAndVoidingUsesTheLoginCompany) {
    VendaQuatroItens(1);
    GerarNFCe g(Amb().cfg);
    ASSERT_TRUE(g.Autorizar(1, kEmp, opNfceNormal));
    // Casting the whole row to text makes a change in any of its columns visible, so the
    // consultation is held to changing nothing at all.
    const std::string linha = Texto("select venda::text from venda where ven_001=1 and emp_001=81");
    GerarNFCe c(Amb().cfg);
    EXPECT_TRUE(c.Consultar(1, kEmp));
    EXPECT_EQ(c.codigoRet, 100);
    EXPECT_EQ(Texto("select venda::text from venda where ven_001=1 and emp_001=81"), linha);

    const std::string pdf = Amb().pasta.File("saida/danfe.pdf");
    std::filesystem::create_directories(Amb().pasta.File("saida"));
    EXPECT_TRUE(c.Imprimir(1, kEmp, true, pdf));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(pdf, bytes));
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");

    // The call names the model, series and number range but no company; the CNPJ checked in the
    // request below is that of the current company set in the fixture.
    EXPECT_TRUE(c.Inutilizar("Numeros pulados por falha de sistema", 26, 65, 1, 5, 7)) << c.mensagem;
    const auto pedidos = Amb().sefaz.Pedidos("inutNFe");
    // Has to be an assertion that stops the test, because the next line reads the first element.
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(Tag(pedidos[0].Mensagem, "CNPJ"), "11222333000181");
}

// Voided numbers are marked in the ledger with the voiding: a number only reserved and one the
// ledger never handed out become "inutilizado"; the document's number next to them keeps its row.
TEST_F(EmissaoNFCe, VoidedNumbersAreMarkedInTheLedger) {
    VendaQuatroItens(1);
    GerarNFCe g(Amb().cfg);
    ASSERT_TRUE(g.Autorizar(1, kEmp, opNfceNormal)) << g.mensagem;
    const int autorizado = Inteiro("select ven_039 from venda where ven_001=1 and emp_001=81");
    ASSERT_EQ(Situacao(autorizado), "autorizado");
    // Gives the number after the authorised one a ledger row under another workstation's name,
    // with no sale and the status left to the column's default. The voiding must mark it whichever
    // workstation took it.
    ExecutaSQLParametros("insert into nfce_numeracao (id_empresa, serie, numero, cnumero, estacao) values"
                         " (81, 1, :n, 1234, 'outra:estacao')",
                         VariantArray{autorizado + 1});
    GerarNFCe c(Amb().cfg);
    // The range covers three numbers. With 1 authorised it runs from 2 to 4: 2 has the row
    // inserted above, while 3 and 4 have none and must get one.
    ASSERT_TRUE(c.Inutilizar("Numeros pulados por falha de sistema", 26, 65, 1, autorizado + 1, autorizado + 3))
        << c.mensagem;
    EXPECT_EQ(Situacao(autorizado), "autorizado");
    for (int n = autorizado + 1; n <= autorizado + 3; ++n) EXPECT_EQ(Situacao(n), "inutilizado") << n;
    EXPECT_EQ(Inteiro("select count(*) from nfce_numeracao where id_empresa=81 and id_venda is null and"
                      " situacao='inutilizado'"),
              3);
    // Another model's voiding leaves the NFC-e ledger alone.
    ASSERT_TRUE(c.Inutilizar("Numeros pulados por falha de sistema", 26, 55, 1, autorizado + 10, autorizado + 10))
        << c.mensagem;
    // The empty string means that no row was created for this number, although the voiding itself
    // succeeded.
    EXPECT_EQ(Situacao(autorizado + 10), "");
}

}  // namespace
}  // namespace vantre
