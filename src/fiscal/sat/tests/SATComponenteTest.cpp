// The SAT component against our stand-in device library (tests/support/sat): a sale sent and
// its authorised CF-e kept, cancellation, end-to-end test, logs, schema validation, receipts and
// e-mail; the session check and its recovery; answer parsing; the drivers' load rules; no secret
// in a log line; refused answers; the folders of the kept files.

#include <gtest/gtest.h>
#include "support/CaminhosTeste.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "base/Clock.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/ProtectedValue.h"
#include "fiscal/sat/DAZaSAT.h"
#include "fiscal/sat/DAZaSATExtrato.h"
#include "fiscal/sat/tests/CFeExemplos.h"
#include "fiscal/transport/component/DAZaMail.h"
#include "sat/NucleoSAT.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

using test::kCodigoAtivacaoTeste;

// Runs TDAZaSAT from sale to kept files against device libraries loaded by name. SATTeste connects
// the handlers for log, activation code, signature and session number, fixes the clock and leaves
// the model chosen but not initialised. A test sets its options, calls Inicializar, runs commands
// and reads the results from Resposta, CFe and the log. Where a special answer is needed, a
// handler such as OnConsultarSAT writes it in place of the device. Device behaviour is set through
// the shared NucleoSAT, so a test must set the scenario it depends on.
std::string Biblioteca(const char* nome) { return std::string(VANTRE_SAT_STANDIN_DIR) + "/" + nome; }

// Reads in binary so that contents compare byte for byte. A file that cannot be opened gives an
// empty text, not an error.
std::string Ler(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

class SATTeste : public ::testing::Test {
protected:
    test::TempFolder pasta;
    TDAZaSAT sat;
    std::vector<std::string> log;
    // Session numbers count up from 100, one for each request, so a test knows the number of its
    // first command in advance.
    int proximaSessao = 100;
    // Counts requests for the activation code, to show which commands work without one.
    int pedidosDeCodigo = 0;
    // What the handler hands out. A test that changes the code on the device must change this as
    // well, or later commands are refused.
    std::string codigo = kCodigoAtivacaoTeste;

    void SetUp() override {
        setenv("VANTRE_SAT_ESTADO", pasta.File("dispositivo").c_str(), 1);
        test::NucleoSAT().Cenario("relogio=20240909123000");
        // The clock stands still here, so stamps in names and log lines are exact.
        Clock::SetFixed(EncodeDateTime(2024, 9, 9, 12, 30, 0));
        sat.ArqLOG = pasta.File("sat.log");
        // The flag is left as it came, so this handler does not claim the line. The test for
        // secrets reads ArqLOG as well as this list.
        sat.OnGravarLog = [this](const std::string& l, bool&) { log.push_back(l); };
        sat.OnGetcodigoDeAtivacao = [this](std::string& c) {
            ++pedidosDeCodigo;
            c = codigo;
        };
        sat.OnGetsignAC = [](std::string& c) { c = test::Base64Exemplo(344); };
        sat.OnGetNumeroSessao = [this](int& n) { n = proximaSessao++; };
        sat.SetNomeDLL(Biblioteca("SAT.so"));
        // The model can be changed only while the component is not initialised, so it is chosen
        // here and Inicializar is left to the tests.
        sat.SetModelo(satDinamico_cdecl);
        sat.Config.infCFe_versaoDadosEnt = 0.08;
    }
    void TearDown() override { Clock::Reset(); }

    // The log lines with the processing time made constant.
    std::string Log() const {
        std::string r;
        for (const std::string& l : log)
            r += std::regex_replace(l, std::regex("Processamento: [0-9,.]+"), "Processamento: #") + "\n";
        return r;
    }
    // Leaves the answer in sat.Resposta and the sale in sat.CFe without checking either; a test
    // that depends on success checks the return code itself.
    void Venda() {
        test::MontarCFeAplicacao(sat.CFe);
        sat.EnviarDadosVenda();
    }
};

TEST_F(SATTeste, VendaAutorizadaGuardadaComEnvioELog) {
    sat.ConfigArquivos.SalvarCFe = true;
    sat.ConfigArquivos.SalvarEnvio = true;
    sat.Inicializar();
    test::MontarCFeAplicacao(sat.CFe);
    // Taken before sending, because the authorised document replaces the contents of sat.CFe. It
    // is compared below with the kept copy of what was sent.
    const std::string enviado = DadosEmUTF8(sat.CFe.GerarXML(true));
    sat.EnviarDadosVenda();

    ASSERT_EQ(sat.Resposta.codigoDeRetorno(), 6000) << sat.RespostaComando();
    std::string texto;
    ASSERT_TRUE(DecodeBase64(sat.Resposta.Campo(6), texto));
    // The kept XML is the declaration plus the device's own bytes. Generating it again from the
    // fields could alter the signed text.
    EXPECT_EQ(sat.CFe.XMLOriginal(), std::string(kDeclaracaoXML) + texto);
    ASSERT_EQ(sat.CFe.infCFe.ID.size(), 44u);
    EXPECT_EQ(sat.CFe.ide.nserieSAT, 900004019);
    EXPECT_EQ(sat.CFe.ide.nCFe, 1);
    EXPECT_DOUBLE_EQ(sat.CFe.Total.vCFe, 10.0);
    EXPECT_DOUBLE_EQ(sat.CFe.Det[0].Prod.vItem, 10.0);
    EXPECT_FALSE(sat.CFe.ide.assinaturaQRCODE.empty());
    EXPECT_EQ(Ler(pasta.File("Vendas/AD" + sat.CFe.infCFe.ID + ".xml")), sat.CFe.XMLOriginal());
    // The copy of what was sent is named by stamp and session, padded to six digits (100 gives
    // 000100), since the key is not known until the device answers.
    EXPECT_EQ(Ler(pasta.File("Enviado/AD20240909123000-000100-env.xml")), enviado);
    EXPECT_FALSE(sat.AguardandoResposta());

    // Folder, key and document are replaced by fixed marks, and Log() has already done so for the
    // processing time, so the golden holds on any machine.
    std::string golden = Log();
    golden = StringReplaceAll(golden, pasta.Path(), "<pasta>");
    golden = StringReplaceAll(golden, sat.CFe.infCFe.ID, "<chave>");
    golden = StringReplaceAll(golden, sat.Resposta.Campo(6), "<base64>");
    EXPECT_EQ(golden, test::DadosTeste("sat-log-venda.txt", &golden));
}

TEST_F(SATTeste, CancelamentoTesteFimAFimELogsDoDispositivo) {
    sat.ConfigArquivos.SalvarCFeCanc = true;
    sat.Inicializar();
    Venda();
    // Kept now because sat.CFe is built anew further down.
    const std::string chave = sat.CFe.infCFe.ID;
    sat.CancelarUltimaVenda();
    ASSERT_EQ(sat.Resposta.codigoDeRetorno(), 7000) << sat.RespostaComando();
    // The cancelled key carries the "CFe" prefix, while the ID fields hold the bare 44 digits.
    EXPECT_EQ(sat.CFeCanc.infCFe.chCanc, "CFe" + chave);
    ASSERT_EQ(sat.CFeCanc.infCFe.ID.size(), 44u);
    EXPECT_TRUE(std::filesystem::exists(pasta.File("Cancelamentos/ADC" + sat.CFeCanc.infCFe.ID + ".xml")));
    // A second cancellation of the same sale is the device's error, not a failure.
    sat.CancelarUltimaVenda();
    EXPECT_EQ(sat.Resposta.codigoDeRetorno(), 7001);

    // A new sale is needed: sat.CFe still holds the authorised one.
    test::MontarCFeAplicacao(sat.CFe);
    sat.TesteFimAFim(sat.CFe.GerarXML(true));
    EXPECT_EQ(sat.Resposta.codigoDeRetorno(), 9000);
    // The end-to-end test leaves the document number at 0, where a real first sale gets 1.
    EXPECT_EQ(sat.CFe.ide.nCFe, 0);

    std::vector<std::string> linhas;
    sat.ExtrairLogs(linhas);
    EXPECT_EQ(sat.Resposta.codigoDeRetorno(), 15000);
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas[0], "Log do SAT de teste");
    EXPECT_THROW(
        try { sat.ExtrairLogs(std::string(" ")); } catch (const EDAZaSATErro& e) {
            EXPECT_STREQ(e.what(), "Nome para Arquivo de Log não especificado");
            // Thrown again so that EXPECT_THROW still sees the type after the text has been
            // checked.
            throw;
        },
        EDAZaSATErro);
}

TEST_F(SATTeste, DadosVendaValidadosContraUmSchema) {
    test::MontarCFeAplicacao(sat.CFe);
    const std::string dados = sat.CFe.GerarXML(true);
    std::string erro;
    // Returns the text of a thrown EDAZaSATErro. The true or false of the validation is dropped,
    // so an empty result says only that no such exception came.
    auto mensagem = [&](const std::string& d) {
        try {
            sat.ValidarDadosVenda(d, erro);
        } catch (const EDAZaSATErro& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // The sale is valid here, so the missing schema path alone causes the error.
    EXPECT_EQ(mensagem(dados), "Config.ArqSchema não informado");
    sat.Config.ArqSchema = test::CaminhoDados("cfe-aplicacao-minimo.xsd");
    sat.Config.SetXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(mensagem("  "), "Parâmetro: \"dadosVenda\" não informado");
    EXPECT_TRUE(sat.ValidarDadosVenda(dados, erro)) << erro;
    // The text "pgto>" occurs in the opening and the closing tag, so both change: the XML stays
    // well formed but no longer fits the schema. That gives false and a text in erro, not an
    // exception.
    EXPECT_FALSE(sat.ValidarDadosVenda(StringReplaceAll(dados, "pgto>", "pagamento>"), erro));
    EXPECT_FALSE(erro.empty());
}

// Notes which receipt was asked for instead of printing. The sale's key is read through SAT(),
// which shows that the link back to the component works.
struct ExtratoGravador : TDAZaSATExtrato {
    std::vector<std::string> impressos;
    void ImprimirExtrato() override { impressos.push_back("extrato " + SAT()->CFe.infCFe.ID); }
    void ImprimirExtratoResumido() override { impressos.push_back("resumido"); }
    void ImprimirExtratoCancelamento() override { impressos.push_back("cancelamento"); }
};

// Replaces the sending alone, so recipients, text and attachments stay in the object to be
// examined.
struct EmailGravador : TDAZaMail {
    int enviados = 0;
    void Send() override { ++enviados; }
};

// Gives the message of a thrown Exception, or an empty text when f ends normally, so failure and
// success fit the same comparison.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

TEST_F(SATTeste, ExtratoEEmailPelosComponentesLigados) {
    EXPECT_EQ(Erro([&] { sat.ImprimirExtrato(); }), "Nenhum componente \"DAZaSATExtrato\" associado");
    EXPECT_EQ(Erro([&] { sat.EnviarEmail("a@b.com", "CF-e", nullptr, nullptr, nullptr); }), "Componente DAZaMail não associado");
    {
        ExtratoGravador extrato;
        // One call links both ways: the receipt also learns its component, as the next line
        // checks.
        sat.SetExtrato(&extrato);
        EXPECT_EQ(extrato.SAT(), &sat);
        // A linked receipt is not enough; a sale must be loaded before printing.
        EXPECT_EQ(Erro([&] { sat.ImprimirExtrato(); }), "Nenhum CFe carregado na memória");
        EXPECT_EQ(Erro([&] { sat.ImprimirExtratoCancelamento(); }), "Nenhum CFeCanc ou CFe carregado na memória");
        sat.Inicializar();
        Venda();
        sat.ImprimirExtrato();
        sat.ImprimirExtratoResumido();
        sat.ImprimirExtratoCancelamento();  // only the sale loaded: it proceeds
        EXPECT_EQ(extrato.impressos, (std::vector<std::string>{"extrato " + sat.CFe.infCFe.ID, "resumido", "cancelamento"}));
    }
    EXPECT_EQ(sat.Extrato(), nullptr);  // the receipt went: the link is gone

    EmailGravador mail;
    sat.SetMAIL(&mail);
    const std::vector<std::string> corpo{"<b>Seu cupom</b>", "Obrigado"};
    const std::vector<std::string> cc{"copia@b.com"};
    sat.EnviarEmail("a@b.com", "CF-e", &corpo, &cc, nullptr);
    EXPECT_EQ(mail.enviados, 1);
    EXPECT_EQ(mail.Destinatarios, std::vector<std::string>{"a@b.com"});
    EXPECT_EQ(mail.Copias, cc);
    // The plain text is made from the same lines, with the tags removed and a line break after
    // each, the last included.
    EXPECT_EQ(mail.AltBody, "Seu cupom\nObrigado\n");
    // The sale's XML is attached by the component itself; the call above passes no attachment.
    ASSERT_EQ(mail.Anexos.size(), 1u);
    EXPECT_EQ(mail.Anexos[0].Nome, "AD" + sat.CFe.infCFe.ID + ".xml");
    EXPECT_EQ(mail.Anexos[0].Conteudo, sat.CFe.XMLOriginal());
}

// ---- Sessions ------------------------------------------------------------------------------

TEST_F(SATTeste, SessaoDiferenteAceitaRecuperadaOuRecusada) {
    struct Caso {
        const char* nome;
        bool validar;
        std::vector<std::string> cenarios;
        std::string erro;              // empty: accepted
        std::vector<std::string> linhas;  // expected among the log lines
    };
    // The device answers with the session plus 1000: 100 comes back as 1100. With the check on,
    // the component asks for session 100 again, and that query uses number 101, so a second swap
    // is reported as 1101 against 101. With the check off the difference is just logged. When the
    // device has not kept the sale, there is nothing to recover and the command fails.
    const std::vector<Caso> casos = {
        {"desligado", false, {"trocar_sessao=1"}, "",
         {"   ERRO: Sessao retornada pelo SAT [1100], diferente da enviada [100]."}},
        {"recuperada", true, {"trocar_sessao=1"}, "",
         {"   Consultando Sessao [100], tentativa: 1", "   Sessao [100] recuperada com sucesso"}},
        {"segunda diferenca", true, {"trocar_sessao=2"},
         "ERRO: Sessao retornada pelo SAT [1101], diferente da enviada [101].", {"   Consultando Sessao [100], tentativa: 1"}},
        {"sessao perdida", true, {"trocar_sessao=1", "nao_guardar=1"}, "ERRO: SAT nao respondeu a sessao [100]", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Swaps and other settings live in the shared device, so each case clears them and then
        // gives the clock again.
        test::NucleoSAT().Cenario("limpar=1");
        test::NucleoSAT().Cenario("relogio=20240909123000");
        // A component of its own for each case: numbering restarts at 100 and no state comes from
        // the case before.
        TDAZaSAT s;
        std::vector<std::string> linhas;
        int sessao = 100;
        s.OnGravarLog = [&](const std::string& l, bool&) { linhas.push_back(l); };
        s.OnGetcodigoDeAtivacao = [](std::string& k) { k = kCodigoAtivacaoTeste; };
        s.OnGetNumeroSessao = [&](int& n) { n = sessao++; };
        s.SetNomeDLL(Biblioteca("SAT.so"));
        // Takes the stdcall model, where the fixture uses the cdecl one.
        s.SetModelo(satDinamico_stdcall);
        s.ValidarNumeroSessaoResposta = c.validar;
        s.Inicializar();
        // Set after Inicializar and right before the sale, so that the sale is the command that
        // meets the swap.
        for (const std::string& cen : c.cenarios) test::NucleoSAT().Cenario(cen);
        test::MontarCFeAplicacao(s.CFe);
        const std::string erro = Erro([&] { s.EnviarDadosVenda(); });
        EXPECT_EQ(erro, c.erro);
        for (const std::string& l : c.linhas) EXPECT_NE(std::find(linhas.begin(), linhas.end(), l), linhas.end()) << l;
        // The busy state must be released on failure too, or later commands would be refused.
        EXPECT_FALSE(s.AguardandoResposta());
        if (erro.empty()) {
            EXPECT_EQ(s.Resposta.codigoDeRetorno(), 6000);
            EXPECT_EQ(s.CFe.ide.nCFe, 1);
        }
        // After a recovery the answer has the sale's number 100, not the 101 of the query. With
        // the check off the swapped number is accepted, so nothing is asserted there.
        if (c.validar && erro.empty()) {
            EXPECT_EQ(s.Resposta.numeroSessao(), 100);
        }
        // After a failure the next command runs with a count of its own.
        test::NucleoSAT().Cenario("trocar_sessao=0");
        EXPECT_EQ(Erro([&] { s.ConsultarSAT(); }), "");
    }
}

// ---- Answers -------------------------------------------------------------------------------

TEST(SATResposta, CamposDaResposta) {
    struct Caso {
        std::string texto;
        int sessao, codigo, erro;
        std::string mensagem;
        int sefaz;
        std::string msgSefaz;
    };
    // The third field counts as an error code when it has four digits, such as 1999. "SAT em
    // operação" and the five digits of 12345 are taken as the message, and the fields after it
    // move up by one. With "msg" in the SEFAZ code's place the code is 0. Without the last bar,
    // "123|06001|1999|Erro|" gives the whole answer as message, and a text without bars gives
    // zeros and itself.
    const std::vector<Caso> casos = {
        {"123|06000|0000|Emitido com sucesso|7|Aviso|QUJD", 123, 6000, 0, "Emitido com sucesso", 7, "Aviso"},
        {"123|06001|1999|Erro||", 123, 6001, 1999, "Erro", 0, ""},
        {"123|06001|1999|Erro|", 123, 6001, 1999, "123|06001|1999|Erro|", 0, ""},
        {"5|08000|SAT em operação|0|| ", 5, 8000, 0, "SAT em operação", 0, ""},
        {"5|08000|12345|msg|1|x", 5, 8000, 0, "12345", 0, "1"},
        {"texto solto", 0, 0, 0, "texto solto", 0, ""},
        {"9|10000|Resposta||", 9, 10000, 0, "Resposta", 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        TDAZaSATResposta r;
        r.SetRetornoStr(c.texto);
        EXPECT_EQ(r.numeroSessao(), c.sessao);
        EXPECT_EQ(r.codigoDeRetorno(), c.codigo);
        EXPECT_EQ(r.codigoDeErro(), c.erro);
        EXPECT_EQ(r.mensagemRetorno(), c.mensagem);
        EXPECT_EQ(r.codigoSEFAZ(), c.sefaz);
        EXPECT_EQ(r.mensagemSEFAZ(), c.msgSefaz);
    }
}

TEST_F(SATTeste, StatusDe27E28CamposEEstadoEmDigitosOuTexto) {
    const std::string comum = "|10000|Resposta com Sucesso.|||900004019|ipfix|10.0.0.2|00:AA|255.0.0.0|10.0.0.1|1.1.1.1|"
                              "8.8.8.8|conectado|medio|2 GB|1 GB|20240909123000|01.00|00.08|ULT|INI|";
    struct Caso {
        std::string final_;
        bool lista;
        TDAZaSATEstadoOperacao estado;
    };
    // With the session in front, the common part makes 22 fields. The first row adds six, starting
    // with the list's end mark (28 in total), the others add five (27), so the dates sit one place
    // further in the first. The state may be a digit, a text in lower case, or an unknown text,
    // which counts as unblocked.
    const std::vector<Caso> casos = {
        {"FIM|20240909120000|20240909110000|20240101000000|20290101000000|2", true, opBLOQUEIO_CONTRIBUINTE},
        {"20240909120000|20240909110000|20240101000000|20290101000000|bloqueio_sefaz", false, opBLOQUEIO_SEFAZ},
        {"20240909120000|20240909110000|20240101000000|20290101000000|OUTRO", false, opDESBLOQUEADO},
    };
    sat.Inicializar();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.final_);
        // The answer must carry the number of the current command, so it is built when the handler
        // runs, not when it is assigned.
        sat.OnConsultaStatusOperacional = [&](std::string& r) { r = IntToStr(sat.numeroSessao()) + comum + c.final_; };
        sat.ConsultarStatusOperacional();
        EXPECT_EQ(sat.Status.NSERIE, "900004019");
        EXPECT_EQ(sat.Rede.tipoLan, lanIPFIX);
        EXPECT_EQ(sat.Rede.lanIP, "10.0.0.2");
        EXPECT_EQ(sat.Status.STATUS_LAN, lanCONECTADO);
        EXPECT_EQ(sat.Status.NIVEL_BATERIA, batMEDIO);
        EXPECT_EQ(sat.Status.LISTA_FINAL, c.lista ? "FIM" : "");
        // The first date after the optional field: it would be wrong if the shift were missed.
        EXPECT_EQ(sat.Status.DH_CFe.Value, EncodeDateTime(2024, 9, 9, 12, 0, 0).Value);
        EXPECT_EQ(sat.Status.CERT_VENCIMENTO.Value, EncodeDate(2029, 1, 1).Value);
        EXPECT_EQ(sat.Status.ESTADO_OPERACAO, c.estado);
    }
    // The device reports layout 00.08. Asking for 0.07 gives 0.08, while 0.09 is above it and is
    // refused, with a decimal comma in the message.
    EXPECT_DOUBLE_EQ(sat.VerificarVersaoSAT(0.07), 0.08);
    EXPECT_EQ(Erro([&] { sat.VerificarVersaoSAT(0.09); }), "VerificarVersaoSAT: SAT não suporta a versão [0,09]");
}

TEST_F(SATTeste, RespostaRecusadaNaoGuardaNada) {
    // Saving is switched on so that a document wrongly accepted would leave a file to find.
    sat.ConfigArquivos.SalvarCFe = true;
    sat.Inicializar();
    // The second document is valid Base64 and fails by size alone: four letters make three bytes,
    // so the 400 extra letters put it about 300 bytes over the limit.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"@@@ não é base64", "Resposta do SAT recusada: o documento não está em Base64."},
        {std::string(kTamanhoMaximoXml / 3 * 4 + 400, 'A'), "Resposta do SAT recusada: o documento passa do limite de 10 MB."},
    };
    for (const auto& [documento, mensagem] : casos) {
        sat.OnEnviarDadosVenda = [&](const std::string&, std::string& r) {
            // The return code says success, so the refusal can come only from the document.
            r = IntToStr(sat.numeroSessao()) + "|06000|0000|Emitido|||" + documento;
        };
        test::MontarCFeAplicacao(sat.CFe);
        EXPECT_EQ(Erro([&] { sat.EnviarDadosVenda(); }), mensagem);
        EXPECT_FALSE(sat.AguardandoResposta());
    }
    // A missing folder and an empty one both pass; what matters is that no file was kept.
    EXPECT_FALSE(std::filesystem::exists(pasta.File("Vendas")) && !std::filesystem::is_empty(pasta.File("Vendas")));
}

TEST_F(SATTeste, MensagemDaSEFAZAoFimDoComando) {
    std::vector<std::pair<int, std::string>> mensagens;
    sat.OnMensagemSEFAZ = [&](int c, const std::string& m) { mensagens.emplace_back(c, m); };
    sat.Inicializar();
    sat.OnConsultarSAT = [&](std::string& r) { r = IntToStr(sat.numeroSessao()) + "|08000|SAT em operação|0|"; };
    sat.ConsultarSAT();
    // A SEFAZ code of 0 with no text does not call the handler.
    EXPECT_TRUE(mensagens.empty());
    sat.OnConsultarSAT = [&](std::string& r) { r = IntToStr(sat.numeroSessao()) + "|08000|SAT em operação|7|Aviso da SEFAZ"; };
    sat.ConsultarSAT();
    // The list spans both commands, so it also shows that the handler ran just once.
    EXPECT_EQ(mensagens, (std::vector<std::pair<int, std::string>>{{7, "Aviso da SEFAZ"}}));
}

// The device answers in its code page: what is not ASCII is read through it, field by field or
// whole, and the ASCII fields stay as they are.
TEST_F(SATTeste, RespostaLidaNaPaginaDoDispositivo) {
    struct Caso {
        int pagina;
        std::string mensagem, sefaz, mensagemLida, sefazLida;
    };
    // Page 0 reads 0x80 as the euro sign and 0x96 as a dash, as Windows-1252 does. In page 850 the
    // bytes 0x87 0xC6 are the same two letters that 0xE7 0xE3 give in the row above. Page 932
    // joins two bytes into one character, and 65001 is UTF-8, which comes through unchanged.
    const Caso casos[] = {
        {0, "SAT em operacao", "Aviso", "SAT em operacao", "Aviso"},
        {0, "SAT em opera\xE7\xE3o", "\x80 1,00 \x96 ok", "SAT em operação", "€ 1,00 – ok"},
        {850, "SAT em opera\x87\xC6o", "Aviso", "SAT em operação", "Aviso"},
        {932, "SAT \x82\xa0", "Aviso", "SAT あ", "Aviso"},
        {65001, "SAT em operação", "Aviso", "SAT em operação", "Aviso"},
    };
    std::vector<std::pair<int, std::string>> mensagens;
    sat.OnMensagemSEFAZ = [&](int codigo, const std::string& m) { mensagens.emplace_back(codigo, m); };
    sat.Inicializar();
    for (const Caso& c : casos) {
        // Changed after Inicializar: the page takes effect on the next command without loading the
        // library again.
        sat.Config.PaginaDeCodigo = c.pagina;
        sat.OnConsultarSAT = [&](std::string& r) {
            r = IntToStr(sat.numeroSessao()) + "|08000|" + c.mensagem + "|7|" + c.sefaz;
        };
        sat.ConsultarSAT();
        EXPECT_EQ(sat.Resposta.mensagemRetorno(), c.mensagemLida) << c.pagina;
        EXPECT_EQ(sat.Resposta.mensagemSEFAZ(), c.sefazLida) << c.pagina;
        EXPECT_EQ(sat.RespostaComando(), IntToStr(sat.numeroSessao()) + "|08000|" + c.mensagemLida + "|7|" + c.sefazLida)
            << c.pagina;
    }
    // The SEFAZ code is 7 in each row, so one message per row is due.
    EXPECT_EQ(mensagens.size(), std::size(casos));
}

// ---- Drivers -------------------------------------------------------------------------------

TEST_F(SATTeste, RegrasDeCargaDosDrivers) {
    sat.SetModelo(satNenhum);
    EXPECT_EQ(sat.ModeloStr(), "Não Definido");
    EXPECT_EQ(Erro([&] { sat.Inicializar(); }), "Modelo de SAT não definido");
    // Calling the driver directly gets past the check in Inicializar; the driver of "no model"
    // refuses the command itself.
    EXPECT_EQ(Erro([&] { sat.SAT().ConsultarSAT(); }), "Procedure: ConsultarSAT \n não implementada para o SAT: Não Definido");

    sat.SetModelo(satDinamico_cdecl);
    EXPECT_EQ(sat.ModeloStr(), "Emulador_SAT_Dinamico_cdecl");
    sat.SetNomeDLL(pasta.File("nao-existe/SAT.so"));
    EXPECT_EQ(Erro([&] { sat.Inicializar(); }), "Arquivo não encontrado: " + pasta.File("nao-existe/SAT.so"));
    // The file exists but is no library, so the error names the first function looked up instead
    // of a missing file.
    pasta.Write("texto.so", "isto não é uma biblioteca");
    sat.SetNomeDLL(pasta.File("texto.so"));
    EXPECT_EQ(Erro([&] { sat.Inicializar(); }),
              "Erro ao carregar a função: AssociarAssinatura na Biblioteca: " + pasta.File("texto.so"));
    sat.SetNomeDLL(Biblioteca("SATIncompleta.so"));
    EXPECT_EQ(Erro([&] { sat.Inicializar(); }),
              "Erro ao carregar a função: BloquearSAT na Biblioteca: " + Biblioteca("SATIncompleta.so"));
    // A failed load leaves the component uninitialised, so another library can be named and tried.
    EXPECT_FALSE(sat.Inicializado());
    // A path that ends in a slash is taken as a folder and gets the default file name SAT.so.
    sat.SetNomeDLL(pasta.Path() + "/");
    EXPECT_EQ(sat.NomeDLL(), pasta.Path() + "/SAT.so");

    // This library lacks ConsultarUltimaSessaoFiscal and still loads: that function is looked up
    // when called, unlike BloquearSAT, whose absence stops Inicializar.
    sat.SetNomeDLL(Biblioteca("SATSemUltimaSessao.so"));
    sat.Inicializar();
    EXPECT_EQ(Erro([&] { sat.SetModelo(satDinamico_stdcall); }), "Não é possível mudar o Modelo com o SAT Inicializado");
    EXPECT_EQ(Erro([&] { sat.ConsultarUltimaSessaoFiscal(); }),
              "Erro ao carregar a função: ConsultarUltimaSessaoFiscal na Biblioteca: " + Biblioteca("SATSemUltimaSessao.so"));
    EXPECT_FALSE(sat.AguardandoResposta());
    pedidosDeCodigo = 0;
    sat.ConsultarSAT();  // not refused as busy; no activation code asked
    EXPECT_EQ(sat.Resposta.codigoDeRetorno(), 8000);
    EXPECT_EQ(pedidosDeCodigo, 0);
    sat.DesInicializar();

    sat.SetNomeDLL(Biblioteca("SAT.so"));
    sat.Inicializar();
    Venda();
    // Saved before the query, which takes a session number of its own.
    const int sessaoDaVenda = sat.numeroSessao();
    sat.ConsultarUltimaSessaoFiscal();
    EXPECT_EQ(sat.Resposta.codigoDeRetorno(), 6000);
    // The answer brought back is the sale's, so it holds the sale's session and not the query's.
    EXPECT_EQ(sat.Resposta.numeroSessao(), sessaoDaVenda);
}

TEST_F(SATTeste, NenhumSegredoNoLog) {
    sat.Inicializar();
    // Run first because its answer fills sat.Rede; the settings below then replace those values.
    sat.ConsultarStatusOperacional();
    sat.Rede.tipoInter = infWIFI;
    sat.Rede.seg = segWPA2;
    sat.Rede.SSID = "Salao";
    sat.Rede.codigo = "FraseWifi#77";
    sat.Rede.tipoLan = lanPPPoE;
    sat.Rede.usuario = "loja";
    sat.Rede.senha = "SenhaPPP#55";
    sat.Rede.proxy = 1;
    sat.Rede.proxy_senha = "SenhaProxy#33";
    sat.ConfigurarInterfaceDeRede();
    EXPECT_EQ(sat.Resposta.codigoDeRetorno(), 12000);
    // The new code goes out twice (code and confirmation): the device takes it.
    sat.TrocarCodigoDeAtivacao("", 1, "Novo#Codigo9");
    EXPECT_EQ(sat.Resposta.codigoDeRetorno(), 18000) << sat.RespostaComando();
    EXPECT_EQ(test::NucleoSAT().Estado("codigo"), "Novo#Codigo9");
    // The handler still gives the old code here. The refusal arrives as a return code, not as an
    // exception.
    sat.ConsultarStatusOperacional();
    EXPECT_EQ(sat.Resposta.codigoDeRetorno(), 10001);  // the old code no longer opens it
    codigo = "Novo#Codigo9";
    // The punctuation of the CNPJ is removed before sending; the log check below expects the
    // digits alone.
    sat.AtivarSAT(1, "11.222.333/0001-81", 35);
    EXPECT_EQ(sat.Resposta.codigoDeRetorno(), 4000);

    const std::string tudo = Log() + Ler(sat.ArqLOG);
    // Without these two checks an empty log would pass the search for secrets.
    ASSERT_NE(tudo.find("ConfigurarInterfaceDeRede"), std::string::npos);
    ASSERT_NE(tudo.find("AtivarSAT( 1, 11222333000181, 35 )"), std::string::npos);
    for (const char* segredo : {kCodigoAtivacaoTeste, "Novo#Codigo9", "FraseWifi#77", "SenhaPPP#55", "SenhaProxy#33"})
        EXPECT_EQ(tudo.find(segredo), std::string::npos) << segredo;
}

// ---- Files ---------------------------------------------------------------------------------

TEST_F(SATTeste, PastasDosArquivosGuardados) {
    struct Caso {
        bool ano, mes, dia, cnpj;
        std::string cnpjDoc, esperado;
    };
    // Month alone gives one folder, 202409; with the year it becomes 2024/09, and the day adds one
    // more level. The CNPJ folder takes the document's number, or the configured issuer's when
    // that is empty, with the punctuation removed. With no option set, a given CNPJ has no effect.
    const std::vector<Caso> casos = {
        {false, true, false, false, "", "/Vendas/202409/"},
        {true, true, false, false, "", "/Vendas/2024/09/"},
        {true, true, true, false, "", "/Vendas/2024/09/09/"},
        {false, false, false, true, "11.222.333/0001-81", "/Vendas/11222333000181/"},
        {false, false, false, true, "", "/Vendas/99888777000166/"},
        {false, false, false, false, "11.222.333/0001-81", "/Vendas/"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        // Clears the options of the case before; the switches must be set after it.
        sat.ConfigArquivos.Clear();
        sat.ConfigArquivos.SepararPorAno = c.ano;
        sat.ConfigArquivos.SetSepararPorMes(c.mes);
        sat.ConfigArquivos.SetSepararPorDia(c.dia);
        sat.ConfigArquivos.SepararPorCNPJ = c.cnpj;
        // The issuer's CNPJ is filled only when the document's is empty, so a row cannot pass with
        // the number from the wrong source.
        sat.Config.emit_CNPJ = c.cnpjDoc.empty() ? "99.888.777/0001-66" : "";
        EXPECT_EQ(sat.ConfigArquivos.CalcPath("", c.cnpjDoc, EncodeDate(2024, 9, 9)), pasta.Path() + c.esperado);
    }
    sat.ConfigArquivos.SetPastaCFeVenda(pasta.File("outra//"));
    // The doubled slash at the end is removed here, and CalcPath adds a single one back.
    EXPECT_EQ(sat.ConfigArquivos.PastaCFeVenda(), pasta.File("outra"));
    EXPECT_EQ(sat.ConfigArquivos.CalcPath("", "", TDateTime()), pasta.File("outra/"));

    // Only a key's digits name a file; anything else is named by the session number.
    sat.CFe.infCFe.ID = "../../fora";
    // The ID has no usable key, so its "../" does not reach the path. No command has run yet,
    // hence session 0, written as 000000.
    EXPECT_EQ(sat.CalcCFeNomeArq("", "", "", ".xml"), pasta.File("outra/AD000000.xml"));
    sat.CFe.infCFe.ID = test::kChaveVenda;
    // The suffix goes between the key and the extension.
    EXPECT_EQ(sat.CalcCFeNomeArq("", "", "-teste", ".xml"), pasta.File(std::string("outra/AD") + test::kChaveVenda + "-teste.xml"));
}

}  // namespace
}  // namespace vantre
