// The driver base's own behaviour: its owner, the state test and the error repair on a scripted
// state, the whole non-fiscal voucher and the cash operations through the component, the readings
// it derives from other readings, the daily files, the not-implemented message, the paper notice,
// the tags and the code pages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "ecf/DAZaECFClass.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/ecf/DAZaECFGravador.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::TDAZaECFGravador;
using test::TDonoECFTeste;
using Chamadas = std::vector<std::string>;

// A driver that answers every command itself, as a virtual printer does.
class TDriverEco : public TDAZaECFClass {
public:
    using TDAZaECFClass::TDAZaECFClass;
    // The empty loop is the retry: the command is sent again until TransmiteComando accepts it.
    // The answer is then the command itself with "eco:" in front, whatever LeResposta read.
    std::string EnviaComando_ECF(const std::string& cmd) override {
        while (!TransmiteComando(cmd)) {
        }
        LeResposta();
        return "eco:" + cmd;
    }
};

TEST(ECFClass, TheOwner) {
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([] { TDAZaECFClass d(nullptr); }), "Essa Classe deve ser instanciada por TDAZaECF");
    EXPECT_EQ(ComponenteECFDoDriver(nullptr), nullptr);

    // A virtual printer not linked: no device, no component, commands answered at once.
    test::TDonoVirtualTeste solto;
    // This owner has no component behind it, which is the case of a driver working alone.
    TDriverEco eco(&solto);
    EXPECT_EQ(eco.Device(), nullptr);
    EXPECT_EQ(ComponenteECFDoDriver(&eco), nullptr);
    std::vector<std::string> log;
    eco.OnGravarLog = [&](const std::string& linha, bool& tratado) {
        log.push_back(linha);
        tratado = true;
    };
    eco.Ativar();
    EXPECT_TRUE(eco.Ativo());
    // Activation alone does not make the state known; after Desativar below it reads as not
    // initialised.
    EXPECT_EQ(eco.Estado(), estDesconhecido);
    eco.SetComandoLOG("Teste");
    EXPECT_EQ(eco.EnviaComando("A\x02"), "eco:A\x02");
    EXPECT_EQ(log, (std::vector<std::string>{"Teste", "    RX <- "}));  // no frame to write
    // A whole voucher runs its steps through the component, so without one it stops with this
    // message.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { eco.NaoFiscalCompleto("01", 1, "01", "", 0); }),
              "O driver da impressora fiscal não está ligado a um componente DAZaECF");
    eco.Desativar();
    EXPECT_EQ(eco.Estado(), estNaoInicializada);

    // Linked to a component: the driver's calls go there.
    TDonoECFTeste componente(false);
    test::TDonoVirtualTeste ligado(&componente);
    TDAZaECFGravador g(&ligado);
    componente.Liga(g);
    EXPECT_EQ(ComponenteECFDoDriver(&g), &componente);
    // The rate table has not been loaded yet, so asking for it makes the driver call the
    // component's loader instead of reading the printer directly.
    g.Aliquotas();
    EXPECT_EQ(componente.Chamadas, Chamadas{"CarregaAliquotas"});
}

TEST(ECFClass, StateTestBeforeACoupon) {
    struct Caso {
        TDAZaECFEstado estado;
        const char* mensagem;
    };
    // The first five states have a message of their own; the others share one that names the
    // state. The two line breaks and the double blank belong to the expected text, which is
    // compared character by character.
    const Caso casos[] = {
        {estNaoInicializada, "Impressora nao foi Inicializada (Ativo = false)"},
        {estVenda, "Cupom Fiscal aberto"},
        {estBloqueada, "Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00"},
        {estRequerZ, "Redução Z de dia anterior não emitida.\n Imprima uma Redução Z para poder vender"},
        {estRequerX, "A impressora Não Definido requer Leitura X todo inicio de dia.\n Imprima uma Leitura X para poder vender"},
        {estDesconhecido, "Estado da impressora Não Definido  é \r\n estDesconhecido (não é Livre) "},
        {estPagamento, "Estado da impressora Não Definido  é \r\n estPagamento (não é Livre) "},
        {estRelatorio, "Estado da impressora Não Definido  é \r\n estRelatorio (não é Livre) "},
        {estNaoFiscal, "Estado da impressora Não Definido  é \r\n estNaoFiscal (não é Livre) "},
    };
    // The base model name: a driver that keeps the base's ModeloStr.
    class SemNome : public TDAZaECFGravador {
    public:
        // The recorder carries another model name; the messages expected above need the base's
        // one.
        explicit SemNome(TDAZaECFDono* d) : TDAZaECFGravador(d) { fpModeloStr = "Não Definido"; }
    };
    TDonoECFTeste dono(false);
    for (const Caso& c : casos) {
        // A new driver for each case, so no scripted state or recorded call is left from the one
        // before.
        auto& d = dono.Cria<SemNome>();
        d.Estados = {c.estado};
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([&] { d.TestaPodeAbrirCupom(); }), c.mensagem) << NomeEstadoECF(c.estado);
    }
    auto& d = dono.Cria<SemNome>();
    d.Estados = {estLivre};
    // Of the states tried here, only the free one lets a coupon open.
    EXPECT_TRUE(d.TestaPodeAbrirCupom());
}

// The repair works in two stages. First comes the remedy for the state read: cancel the coupon,
// close the report, print the Z or X reading, or cancel the voucher. Then, as long as the state is
// not free, it goes through FechaNaoFiscal, CancelaNaoFiscal and FechaRelatorio, reading the state
// again before each.
TEST(ECFClass, ErrorRepairByState) {
    struct Caso {
        const char* nome;
        std::vector<TDAZaECFEstado> estados;  // the first read, then one before each clean-up step
        // Whether the repair may print a Z reduction. With false, a printer that requires one gets
        // just the clean-up steps.
        bool reducao;
        // Commands that raise "falhou" when they are called.
        std::vector<std::string> falhas;
        Chamadas chamadas;
        const char* erro;  // empty: none
    };
    // "limpeza até livre" shows the reads: estVenda cancels the coupon, estNaoFiscal tries
    // FechaNaoFiscal, which fails, estNaoFiscal again leads to CancelaNaoFiscal, and estLivre
    // stops before FechaRelatorio. Errors of clean-up steps are swallowed, but the failure of
    // FechaRelatorio as the remedy for an open report reaches the caller. A failed ReducaoZ is
    // followed by a coupon cancellation and a second ReducaoZ. A blocked printer raises its
    // message with no command sent.
    const std::vector<Caso> casos = {
        {"venda", {estVenda, estLivre}, true, {}, {"CancelaCupom(0)"}, ""},
        {"pagamento", {estPagamento, estLivre}, true, {}, {"CancelaCupom(0)"}, ""},
        {"relatório", {estRelatorio, estLivre}, true, {}, {"FechaRelatorio"}, ""},
        {"relatório que falha", {estRelatorio, estLivre}, true, {"FechaRelatorio"}, {"FechaRelatorio"}, "falhou"},
        {"bloqueada", {estBloqueada}, true, {}, {}, "Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00"},
        {"requer Z", {estRequerZ, estLivre}, true, {}, {"ReducaoZ"}, ""},
        {"requer Z que falha", {estRequerZ, estLivre}, true, {"ReducaoZ"}, {"ReducaoZ", "CancelaCupom(0)", "ReducaoZ"}, ""},
        {"requer Z sem redução",
         {estRequerZ, estRequerZ},
         false,
         {},
         {"FechaNaoFiscal()", "CancelaNaoFiscal", "FechaRelatorio"},
         ""},
        {"requer X", {estRequerX, estLivre}, true, {}, {"LeituraX"}, ""},
        {"não fiscal", {estNaoFiscal, estLivre}, true, {}, {"CancelaNaoFiscal"}, ""},
        {"livre", {estLivre}, true, {}, {}, ""},
        {"desconhecido", {estDesconhecido, estLivre}, true, {}, {}, ""},
        {"limpeza até livre",
         {estVenda, estNaoFiscal, estNaoFiscal, estLivre},
         true,
         {"FechaNaoFiscal"},
         {"CancelaCupom(0)", "FechaNaoFiscal()", "CancelaNaoFiscal"},
         ""},
        {"limpeza com falhas",
         {estVenda, estVenda},
         true,
         {"FechaNaoFiscal", "CancelaNaoFiscal", "FechaRelatorio"},
         {"CancelaCupom(0)", "FechaNaoFiscal()", "CancelaNaoFiscal", "FechaRelatorio"},
         ""},
    };
    TDonoECFTeste dono(false);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto& d = dono.Cria<TDAZaECFGravador>();
        d.Estados = c.estados;
        for (const auto& f : c.falhas) d.Falhas[f] = "falhou";
        const std::string erro = test::MensagemDoErro<EDAZaECFErro>([&] { d.CorrigeEstadoErro(c.reducao); });
        // MensagemDoErro answers "sem erro" when nothing was raised, which stands for the empty
        // text in the table.
        EXPECT_EQ(erro, *c.erro ? c.erro : "sem erro");
        // The order of the commands counts as well as their presence.
        EXPECT_EQ(d.Chamadas, c.chamadas);
    }
}

class ECFNaoFiscal : public ::testing::Test {
protected:
    // Fills the driver's tables beforehand, so that looking up an index or a description needs no
    // loading: voucher 05 is SANGRIA, payment 01 is Dinheiro and 02 is Cartão.
    ECFNaoFiscal() : d(dono.Cria<TDAZaECFGravador>()) {
        TDAZaECFComprovanteNaoFiscal cnf;
        cnf.Indice = "05";
        cnf.Descricao = "SANGRIA";
        d.TabelaCNF = {cnf};
        TDAZaECFFormaPagamento f;
        f.Indice = "01";
        f.Descricao = "Dinheiro";
        TDAZaECFFormaPagamento c;
        c.Indice = "02";
        c.Descricao = "Cartão";
        d.TabelaFormas = {f, c};
    }
    // Declared before d, which is a reference to a driver this owner creates; the order of the
    // members is the order of their construction.
    TDonoECFTeste dono{false};
    TDAZaECFGravador& d;
};

TEST_F(ECFNaoFiscal, AWholeVoucherGoesThroughTheComponent) {
    // The component must get program text: the byte E7 goes in and "ç" comes out in the closing
    // call.
    d.NaoFiscalCompleto("05", 10.5, "01", "Obs\xe7", 0);  // the observation in the printer's bytes
    EXPECT_EQ(dono.Chamadas, (Chamadas{"AbreNaoFiscal", "RegistraItemNaoFiscal(05, 10,5)", "SubtotalizaNaoFiscal",
                                       "EfetuaPagamentoNaoFiscal(01, 10,5)", "FechaNaoFiscal(Obsç)"}));
}

// Once the voucher is open, an error in a later step cancels it. The cancellation fails here too,
// with "nada aberto", yet the caller has to see the first error, "papel preso", since that one
// tells what went wrong.
TEST_F(ECFNaoFiscal, AFailedStepCancelsOnceAndRaisesItsError) {
    for (const char* passo : {"RegistraItemNaoFiscal", "EfetuaPagamentoNaoFiscal", "FechaNaoFiscal"}) {
        SCOPED_TRACE(passo);
        dono.Chamadas.clear();
        d.Falhas = {{passo, "papel preso"}, {"CancelaNaoFiscal", "nada aberto"}};
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { d.NaoFiscalCompleto("05", 1, "01", "", 0); }), "papel preso");
        EXPECT_EQ(std::count(dono.Chamadas.begin(), dono.Chamadas.end(), "CancelaNaoFiscal"), 1);
        EXPECT_EQ(dono.Chamadas.back(), "CancelaNaoFiscal");
    }
    dono.Chamadas.clear();
    // When the opening itself fails there is no voucher to cancel, so CancelaNaoFiscal must not
    // appear.
    d.Falhas = {{"AbreNaoFiscal", "ocupada"}};
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { d.NaoFiscalCompleto("05", 1, "01", "", 0); }), "ocupada");
    EXPECT_EQ(dono.Chamadas, Chamadas{"AbreNaoFiscal"});
}

TEST_F(ECFNaoFiscal, WithdrawalAndSupplyByDescription) {
    // With empty index arguments the descriptions decide. Upper and lower case are equal, so
    // "sangria" finds 05 and "DINHEIRO" finds 01.
    d.Sangria(20, "", "sangria", "DINHEIRO", 0);
    EXPECT_NE(std::find(dono.Chamadas.begin(), dono.Chamadas.end(), "RegistraItemNaoFiscal(05, 20)"),
              dono.Chamadas.end());
    EXPECT_NE(std::find(dono.Chamadas.begin(), dono.Chamadas.end(), "EfetuaPagamentoNaoFiscal(01, 20)"),
              dono.Chamadas.end());
    dono.Chamadas.clear();
    d.Suprimento(30, "", "SANGRIA", "cartão", 0);
    EXPECT_NE(std::find(dono.Chamadas.begin(), dono.Chamadas.end(), "EfetuaPagamentoNaoFiscal(02, 30)"),
              dono.Chamadas.end());
    // Accents count and the whole description must match: "Cartao" does not find "Cartão", nor
    // "SANG" the voucher SANGRIA. Both end in an error that quotes the text searched for.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { d.Sangria(1, "", "SANGRIA", "Cartao", 0); }),
              "Não existe nenhuma Forma de Pagamento cadastrada como: \"Cartao\" ");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { d.Suprimento(1, "", "SANG", "Dinheiro", 0); }),
              "Não existe nenhum Comprovante Não Fiscal cadastrado como: \"SANG\" ");
}

TEST(ECFClass, ReadingsDerivedFromOtherReadings) {
    TDonoECFTeste dono(false);
    auto& d = dono.Cria<TDAZaECFGravador>();
    // The length matters because the number is read by position. 19 characters and 10 more put it
    // at the 30th; in the third line below, 5 blanks and "99 x " make up those 10.
    const std::string rotulo = "REDUÇÕES RESTANTES:";  // 19 characters
    d.LinhasLeituraX = {"Reduções restantes:" + std::string(10, ' ') + "0001",
                        "LEITURA X",
                        rotulo + std::string(5, ' ') + "99 x 1.234  ",
                        "FIM"};
    // The thousands dot and the blanks at the end are dropped, turning "1.234  " into "1234".
    EXPECT_EQ(d.NumReducoesZRestantes(), "1234");  // the last matching line, from its 30th character
    d.LinhasLeituraX.erase(d.LinhasLeituraX.begin() + 2);
    // With that line gone the first one is the last match. Its label is in mixed case and still
    // counts, and the leading zeros stay.
    EXPECT_EQ(d.NumReducoesZRestantes(), "0001");
    d.LinhasLeituraX = {"LEITURA X"};
    // No matching line gives an empty text, not an error.
    EXPECT_EQ(d.NumReducoesZRestantes(), "");

    struct Caso {
        const char* nome;
        std::vector<std::string> linhas;
        const char* data;  // empty: none
    };
    // The search starts at the title "SOFTWARE BÁSICO" and passes over blank lines right after it.
    // It then keeps the date of each line made of an eight-digit number, a date and a time, until
    // a blank line or one of another form ends it. So the 2012 line, after a blank, and the second
    // line of 06/06/2013, after the version line, are not reached. A version with dots in place of
    // the number does not match either.
    const Caso casos[] = {
        {"última data antes da linha em branco",
         {"MEMORIA FISCAL", "SOFTWARE BÁSICO:", "", "  12345678  01/02/2010 10:20:30", "87654321  02/03/2011 11:22:33",
          "", "99999999  04/05/2012 12:00:00"},
         "02/03/2011 11:22:33"},
        {"parada numa linha que não confere",
         {"SOFTWARE BÁSICO", "12345678 05/06/2013 08:09:10", "VERSÃO 01.00.00", "12345678 06/06/2013 08:09:10"},
         "05/06/2013 08:09:10"},
        {"versão com pontos", {"SOFTWARE BÁSICO", "01.00.01  01/02/2010 10:20:30"}, ""},
        {"sem o título", {"12345678 05/06/2013 08:09:10"}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        d.LinhasMemoriaFiscal = c.linhas;
        const TDateTime sb = d.DataHoraSB();
        // A zero date means that none was found, and is compared as an empty text.
        EXPECT_EQ(sb.IsZero() ? "" : FormatDateTime("dd/mm/yyyy hh:nn:ss", sb), c.data);
    }
    EXPECT_EQ(d.Chamadas.back(), "LeituraMemoriaFiscalSerial(0, 0, false)");  // the base NumCRZ "00000"
    // The reduction counter chooses which reduction is read, as both ends of the range: "0012"
    // asks for 12 to 12.
    d.Textos["NumCRZ"] = "0012";
    d.DataHoraSB();
    EXPECT_EQ(d.Chamadas.back(), "LeituraMemoriaFiscalSerial(12, 12, false)");
    // A counter that is not a number falls back to 1.
    d.Textos["NumCRZ"] = "x";
    d.DataHoraSB();
    EXPECT_EQ(d.Chamadas.back(), "LeituraMemoriaFiscalSerial(1, 1, false)");
}

TEST(ECFClass, DailyFilesOnePerDay) {
    TDonoECFTeste dono(false);
    auto& d = dono.Cria<TDAZaECFGravador>();
    // Its last five characters, 10164, go into the file names below.
    d.Textos["NumSerie"] = "BE0509SC56541010164";
    d.PafMF_GerarCAT52(EncodeDateTime(2024, 3, 1, 10, 0, 0), EncodeDateTime(2024, 3, 3, 23, 0, 0), "/tmp/cat52", "");
    const std::string docs = std::to_string(1u << 18);  // { docTodos }
    // One call per day, with that day as both start and end. The extension opens with the day and
    // the month, so 1 March gives "13" and 2 March "23". A separator is added after the folder
    // because it has none.
    EXPECT_EQ(d.Chamadas, (Chamadas{"ArquivoMFD_DLL(01/03/2024, 01/03/2024, /tmp/cat52/GR110164.13O, " + docs + ", 6)",
                                    "ArquivoMFD_DLL(02/03/2024, 02/03/2024, /tmp/cat52/GR110164.23O, " + docs + ", 6)",
                                    "ArquivoMFD_DLL(03/03/2024, 03/03/2024, /tmp/cat52/GR110164.33O, " + docs + ", 6)"}));
    // The time of day of the first date is kept: a last day that ends before it has no file.
    d.Chamadas.clear();
    // The last argument replaces the serial number and is filled with zeros to five characters:
    // "XYZ" becomes "00XYZ". The folder already ends in a separator and gets no second one.
    // Stepping from 10:00, the third day would start at 10:00, after the 9:00 end.
    d.PafMF_GerarCAT52(EncodeDateTime(2024, 3, 1, 10, 0, 0), EncodeDateTime(2024, 3, 3, 9, 0, 0), "dir/", "XYZ");
    EXPECT_EQ(d.Chamadas, (Chamadas{"ArquivoMFD_DLL(01/03/2024, 01/03/2024, dir/GR100XYZ.13O, " + docs + ", 6)",
                                    "ArquivoMFD_DLL(02/03/2024, 02/03/2024, dir/GR100XYZ.23O, " + docs + ", 6)"}));
}

TEST(ECFClass, BaseAnswersOfOperationsThePrinterLacks) {
    TDonoECFTeste dono(false);
    auto& d = dono.Cria<TDAZaECFClass>();
    // Builds the common message; only the operation's name varies.
    auto falta = [](const std::string& nome) {
        return "Procedure: " + nome + " \r\n não implementada para a Impressora: Não Definido";
    };
    std::string s;
    struct Caso {
        // The name the message carries, which is not the called method's in some rows:
        // CancelaNaoFiscal reports "CancelaCupom" and EfetuaPagamentoNaoFiscal reports
        // "EfetuaPagamento".
        const char* nome;
        std::function<void()> chama;
    };
    const Caso casos[] = {
        {"AbreCupom", [&] { d.AbreCupom(); }},
        {"MudaHorarioVerao", [&] { d.MudaHorarioVerao(); }},
        {"MudaHorarioVerao(EHorarioVerao: Boolean)", [&] { d.MudaHorarioVerao(true); }},
        {"ProgramaRelatóriosGerenciais", [&] { d.ProgramaRelatorioGerencial(s, ""); }},
        {"ReimpressãoVinculado", [&] { d.ReimpressaoVinculado(); }},
        {"CancelaCupom", [&] { d.CancelaNaoFiscal(); }},
        {"CancelaItemNaoFiscal", [&] { d.CancelaItemNaoFiscal(1); }},
        {"EfetuaPagamento", [&] { d.EfetuaPagamentoNaoFiscal("01", 1, "", false); }},
        {"LerTotaisAliquota", [&] { d.LerTotaisAliquota(); }},
        {"EnviaComando_ECF", [&] { d.EnviaComando_ECF("x"); }},
        {"LeituraMemoriaFiscal", [&] { d.LeituraMemoriaFiscal(1, 2, true); }},
        {"DadosUltimaReducaoZ", [&] { d.DadosUltimaReducaoZ(); }},
    };
    for (const Caso& c : casos) EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>(c.chama), falta(c.nome));

    // The invitation to help is a setting, left out while it is empty.
    d.SetEnderecoForum(" https://forum.vantre.local/ecf ");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([&] { d.AbreCupom(); }),
              falta("AbreCupom") +
                  "\r\n\r\nAjude no desenvolvimento do DAZaECF. \r\nAcesse nosso Forum em: https://forum.vantre.local/ecf");

    // The drawer and the needle impact have texts of their own, without the invitation set above.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([&] { d.AbreGaveta(); }), "A Impressora Não Definido não manipula Gavetas");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([&] { d.ImpactoAgulhas(2); }),
              "A Impressora Não Definido não permite ajustar o Impacto das Agulhas");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] {
                  std::string r;
                  TDateTime t;
                  d.VerificaFimLeitura(r, t);
              }),
              "Erro Function VerificaFimLeitura não implementada em Não Definido ");
    EXPECT_DOUBLE_EQ(d.TotalNaoFiscal(), 0);  // never raises
    d.IdentificaOperador("Ana");             // nothing to do
    EXPECT_FALSE(d.ParamDescontoISSQN());
}

TEST(ECFClass, LineFeedsAndCutAsReportLines) {
    TDonoECFTeste dono(false);
    auto& d = dono.Cria<TDAZaECFGravador>();
    // Zero asks for the configured number of lines, 7 until it is set.
    d.PulaLinhas(0);
    d.PulaLinhas(3);
    // From here on zero means 2 lines, as the third recorded call shows.
    d.SetLinhasEntreCupons(2);
    d.PulaLinhas(0);
    // The cut is also sent as line feeds: three of them, with the setting at 2.
    d.CortaPapel(true);
    EXPECT_EQ(d.Chamadas, (Chamadas{"LinhaRelatorioGerencial:" + std::string(7, '\n'), "LinhaRelatorioGerencial:\n\n\n",
                                    "LinhaRelatorioGerencial:\n\n", "LinhaRelatorioGerencial:\n\n\n"}));
}

TEST(ECFClass, PaperNotices) {
    // Takes the place of the message boxes, which would otherwise wait for a user, and keeps their
    // texts.
    test::ScriptedDialogs dialogos;
    Clock::SetFixed(EncodeDateTime(2024, 3, 1, 10, 0, 0));
    TDonoECFTeste dono(false);
    auto& d = dono.Cria<TDAZaECFGravador>();
    // Without an argument the default text is shown, and the 30 seconds start to count.
    d.AvisaPoucoPapel();
    Clock::SetFixed(EncodeDateTime(2024, 3, 1, 10, 0, 29));
    d.AvisaPoucoPapel("Papel acabando");  // within 30 seconds: none
    Clock::SetFixed(EncodeDateTime(2024, 3, 1, 10, 0, 31));
    // The notice held back at 29 seconds did not restart the count; otherwise this one, 2 seconds
    // later, would be held back too.
    d.AvisaPoucoPapel("Papel acabando");
    EXPECT_EQ(dialogos.Messages(), (std::vector<std::string>{"Detectado pouco papel", "Papel acabando"}));
    int avisos = 0;
    d.OnMsgPoucoPapel = [&](TDAZaECFClass&) { ++avisos; };
    // Five minutes on, so the interval cannot hide the call to the event.
    Clock::SetFixed(EncodeDateTime(2024, 3, 1, 10, 5, 0));
    d.AvisaPoucoPapel();
    EXPECT_EQ(avisos, 1);
    // A negative interval turns the notices off: an hour later the event is still not called.
    d.SetMsgPoucoPapel(-1);
    Clock::SetFixed(EncodeDateTime(2024, 3, 1, 11, 0, 0));
    d.AvisaPoucoPapel();
    EXPECT_EQ(avisos, 1);
    // The fixed time is global and would reach the tests that run afterwards.
    Clock::Reset();

    // The end of paper is an error by default. It is silent when the driver is told to ignore it,
    // and an assigned event takes the error's place.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemPapel>([&] { d.TrataFimDePapel(); }), "FIM DE PAPEL");
    d.SetIgnorarErroSemPapel(true);
    d.TrataFimDePapel();
    // Switched back off, so that in the next call only the event can keep the error from being
    // raised.
    d.SetIgnorarErroSemPapel(false);
    int semPapel = 0;
    d.OnErrorSemPapel = [&](TDAZaECFClass&) { ++semPapel; };
    d.TrataFimDePapel();
    EXPECT_EQ(semPapel, 1);
}

TEST(ECFClass, TagsAndCodePages) {
    TDonoECFTeste dono(false);
    auto& d = dono.Cria<TDAZaECFClass>();
    // The base knows no printer commands, so the tag goes and its content stays as it was.
    EXPECT_EQ(d.TraduzirTagBloco("<CE>", "abc"), "abc");
    EXPECT_TRUE(d.PossuiTagCodBarra("x <ean13>789</ean13>"));
    // Barcode tags are recognised in lower case only.
    EXPECT_FALSE(d.PossuiTagCodBarra("x <EAN13>789</EAN13>"));
    EXPECT_TRUE(d.PossuiTagCodBarra("<qrcode>https://x</qrcode>"));

    struct Caso {
        uint16_t pagina;
        const char* bytes;  // "Ação é ½" in the page
        const char* volta;
    };
    // Page 0 stands for no code page: accented letters lose their accents and "½", which has no
    // plain form, becomes a blank. That cannot be undone, so the way back gives the same plain
    // text, while the other three pages restore the original.
    const Caso casos[] = {
        {0, "Acao e  ", "Acao e  "},
        {850, "A\x87\xc6o \x82 \xab", "Ação é ½"},
        {1252, "A\xe7\xe3o \xe9 \xbd", "Ação é ½"},
        {28591, "A\xe7\xe3o \xe9 \xbd", "Ação é ½"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagina);
        d.SetPaginaDeCodigo(c.pagina);
        const std::string bytes = d.CodificarPaginaDeCodigoECF("Ação é ½");
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(d.DecodificarPaginaDeCodigoECF(bytes), c.volta);
    }
    d.SetPaginaDeCodigo(1252);
    EXPECT_EQ(d.CodificarPaginaDeCodigoECF("€ ☺"), "\x80 ?");  // what the system page lacks becomes "?"
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { d.SetPaginaDeCodigo(437); }),
              "Página de código 437 não suportada pela impressora fiscal");
    // The refused page leaves the one set before in force.
    EXPECT_EQ(d.PaginaDeCodigo(), 1252);
}

TEST(ECFClass, PreparingForACardPaymentReloadsTheTablesThroughTheComponent) {
    TDonoECFTeste dono(false);
    auto& d = dono.Cria<TDAZaECFGravador>();
    // Closing a report is a precaution and there may be none open, so its error must not stop the
    // preparation.
    d.Falhas["FechaRelatorio"] = "nenhum relatório aberto";
    d.PreparaTEF();
    EXPECT_EQ(dono.Chamadas,
              (Chamadas{"FechaRelatorio", "CarregaAliquotas", "CarregaFormasPagamento", "CarregaComprovantesNaoFiscais"}));
    // This assignment replaces the whole list, so FechaRelatorio works again. A table that cannot
    // be loaded does stop the preparation, unlike the report above.
    d.Falhas = {{"CarregaFormasPagamento", "sem resposta"}};
    EXPECT_THROW(d.PreparaTEF(), EDAZaECFSemResposta);
}

TEST(ECFClass, TheLogLine) {
    test::TempFolder tmp;
    TDonoECFTeste dono(false);
    auto& d = dono.Cria<TDAZaECFClass>();
    std::vector<std::string> linhas;
    d.OnGravarLog = [&](const std::string& l, bool&) { linhas.push_back(l); };
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end. The second argument asks for control bytes to be written by name; those without
    // one, such as 4, 127 and 200, appear as their number.
    d.GravaLog(std::string("\x00\x01\x02\x03\x04\x05\x06\x08\x09\x0a\x0c\x0d\x11\x15\x1b\x1c\x1d ~\x7f\xc8", 21), true);
    // Without the second argument the line break stays as it is.
    d.GravaLog("sem tradu\xe7\xe3o\r\n");  // the system's 8-bit text; the event gets it as program text
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "[NUL][SOH][STX][ETX][4][ENQ][ACK][BS][TAB][LF][FF][CR][WAK][NAK][ESC][FS][GS] ~[127][200]",
                          "sem tradução\r\n"}));
    // A file in a folder that does not exist: nothing written, nothing raised, no folder made.
    d.OnGravarLog = nullptr;
    d.SetArqLOG(tmp.File("nao-ha/ecf.log"));
    EXPECT_NO_THROW(d.GravaLog("linha"));
    EXPECT_FALSE(tmp.Exists("nao-ha"));
    d.SetArqLOG(tmp.File("ecf.log"));
    Clock::SetFixed(EncodeDateTime(2024, 3, 1, 9, 8, 7, 6));
    d.GravaLog("A\xe7\xe3o");
    Clock::Reset();
    // The line opens with day, month and the time down to three digits of milliseconds, 6 being
    // written as 006, and a line break is added at its end.
    EXPECT_EQ(tmp.Read("ecf.log"), "-- 01/03 09:08:07:006 A\xe7\xe3o\r\n");  // the file keeps the 8-bit text
}

}  // namespace
}  // namespace vantre
