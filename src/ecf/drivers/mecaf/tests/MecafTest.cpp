// The Mecaf driver: its frames and the codec's on their own, the golden sale against the simulated
// printer (ECFPeer with the Mecaf codec), the item and payment fields, the state, the cancel
// recovery, and on a scripted line the error codes, paper and little-paper replies.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/drivers/mecaf/DAZaECFMecaf.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/CaminhosTeste.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/CodecMecaf.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/PausasInstantaneas.h"

namespace vantre {
namespace {

using test::CodecMecaf;

// Puts STX and ETX around a reply text. The text opens with a sign and four more characters, so
// "position 6" is the first character after "+0000" or "-0000": the A of "+0000AB", or the 22 of
// "-000022".
std::string Resposta(const std::string& texto) { return "\x02" + texto + "\x03"; }

TEST(MecafQuadro, FramesOnBothSides) {
    // STX, ESC, "$", the command "32", ETX. The digits are written as escapes because a hex escape
    // swallows the hex digits after it: "\x24" followed by a plain 32 would be read as one
    // character too large to fit.
    EXPECT_EQ(TDAZaECFMecaf::PreparaCmd("32"), std::string("\x02\x1B\x24\x33\x32\x03"));
    EXPECT_EQ(CodecMecaf::Quadro("32"), std::string("\x02\x1B\x24\x33\x32\x03"));
    CodecMecaf codec;
    const std::string status("\x02\x1B\x24\x33\x32\x03");
    EXPECT_EQ(codec.FimDoQuadro(status.substr(0, 5)), 0u);  // no ETX yet
    // The extra STX already belongs to the next frame, so the end found must be 6 and not 7.
    ASSERT_EQ(codec.FimDoQuadro(status + "\x02"), status.size());
    test::ECFPeerPedido p;
    ASSERT_TRUE(codec.Decodifica(status, p));
    EXPECT_EQ(p.Comando, "32");
    test::ECFPeerPedido r;
    // A register query splits after its letter: "34M" is the command and "47" its only field.
    ASSERT_TRUE(codec.Decodifica(CodecMecaf::Quadro("34M47"), r));
    EXPECT_EQ(r.Comando, "34M");
    EXPECT_EQ(r.Campos, std::vector<std::string>{"47"});
    // A byte that cannot open a frame gives Lixo, which is kept apart from the 0 that asks for
    // more bytes.
    EXPECT_EQ(codec.FimDoQuadro("x"), test::ECFPeerCodec::Lixo);
    // Replies: a query's data from position 6, a command's status there, a refusal's code.
    test::ECFPeer peer(std::make_unique<CodecMecaf>());
    test::ECFPeerResultado dados, erro;
    dados.Dados = "AB";
    erro.Ok = false;
    erro.Erro = "22";
    // r is the "34M" query, so the data AB comes back as it is. The same result given to command
    // "10" below yields only the status 00.
    EXPECT_EQ(peer.Codec().Responde(r, dados, peer), Resposta("+0000AB"));
    EXPECT_EQ(peer.Codec().Responde(p, erro, peer), Resposta("-000022"));
    test::ECFPeerPedido abre;
    abre.Comando = "10";
    EXPECT_EQ(peer.Codec().Responde(abre, dados, peer), Resposta("+000000"));
}

// Runs the driver against the simulated printer. The constructor makes no driver: a test calls
// ConectaDriver first, or wires its own component to the same peer as the last test of this group
// does.
class MecafSimulador : public ::testing::Test {
protected:
    MecafSimulador() : peer(std::make_unique<CodecMecaf>()) {}
    // The port and its lines are set before the driver is created, and the peer runs before Ativar
    // because activation already queries the printer. Retries are off so that a failure reaches
    // the test as an error.
    void ConectaDriver() {
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(peer.Linhas());
        driver = &dono.Cria<TDAZaECFMecaf>();
        driver->SetIntervaloAposComando(0);
        driver->SetTimeOut(2);
        driver->SetRetentar(false);
        peer.Start();
        driver->Ativar();
    }
    // Finds the last frame the host sent whose command starts with chave and returns it without
    // STX, ESC, "$" and ETX, or an empty string if there was none. "H> 02 1B 24 33 32 03" comes
    // back as "32".
    std::string Ultimo(const std::string& chave) const {
        std::string r;
        for (const std::string& l : peer.Transcricao()) {
            if (l.rfind("H> ", 0) != 0) continue;
            std::string bytes;
            // A byte takes two hex digits and a separator, so the pairs start at 3, 6, 9 and so
            // on; the condition i + 1 keeps a lone trailing digit out of stoi.
            for (size_t i = 3; i + 1 < l.size(); i += 3) bytes += char(std::stoi(l.substr(i, 2), nullptr, 16));
            // The size check comes first because compare and substr throw when position 3 lies
            // beyond the end. A later match overwrites an earlier one, which is what makes the
            // result the last frame.
            if (bytes.size() > 4 && bytes.compare(3, chave.size(), chave) == 0) r = bytes.substr(3, bytes.size() - 4);
        }
        return r;
    }

    test::PausasInstantaneas pausas;
    test::LinhaModeloECF linha{ecfMecaf, nullptr};
    // Declared before dono and so destroyed after it: the device in dono still has its peer while
    // it is being torn down.
    test::ECFPeer peer;
    test::TDonoECFTeste dono;
    // Null until ConectaDriver runs; the object itself is created through dono.
    TDAZaECFMecaf* driver = nullptr;
};

// Compares the whole conversation line by line, so an extra, absent or reordered frame fails the
// test even when the totals come out right.
TEST_F(MecafSimulador, TheGoldenSaleTranscript) {
    ConectaDriver();
    EXPECT_EQ(driver->Colunas(), 40);
    driver->AbreCupom();
    driver->VendeItem("1", "CAFE", "F00", 1, 2.5, 0, "UN", "%", "D", -1);
    driver->SubtotalizaCupom(0, "");
    driver->EfetuaPagamento("00", 2.5, "", false, 0);
    driver->FechaCupom("", 0);
    // Looked at between the receipt and the reports, so the figures are those of this sale alone:
    // 1 x 2.50 gives 2.50 in the grand total, and the same 2.50 counts as tax substitution because
    // the item was sold under F00.
    peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(memoria.Estado(), estLivre);
        EXPECT_EQ(v.Cupom().Itens().Count(), 1);
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 2.5);
        EXPECT_DOUBLE_EQ(v.TotalSubstituicaoTributaria(), 2.5);
    });
    driver->LeituraX();
    driver->ReducaoZ(TDateTime());
    std::vector<std::string> esperado;
    // Blank lines and those starting with "#" are left out of the comparison, so the golden file
    // can carry notes.
    std::ifstream f(test::NasFontes("src/ecf/drivers/mecaf/tests/golden/venda_mecaf.txt"));
    for (std::string l; std::getline(f, l);)
        if (!l.empty() && l[0] != '#') esperado.push_back(l);
    // A file that could not be opened also leaves the list empty; stopping here shows that cause
    // instead of a long transcript mismatch.
    ASSERT_FALSE(esperado.empty());
    EXPECT_EQ(peer.Transcricao(), esperado) << peer.TranscricaoTexto();
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(MecafSimulador, ItemAndPaymentFields) {
    ConectaDriver();
    driver->AbreCupom();
    EXPECT_EQ(driver->Estado(), estVenda);
    struct Caso {
        double preco;
        std::string inicio;
    };
    // The letter follows the decimals the price needs. 1.50 fits in two, so it goes as "11G" with
    // 150; 1.005 needs three and goes as "11H" with 1005. Between them stands the quantity 1 as
    // 0001000, with three decimals.
    for (const Caso& c : {Caso{1.5, "11G000100000000000150"}, Caso{1.005, "11H000100000000001005"}}) {
        driver->VendeItem("1", "PAO", "F00", 1, c.preco, 0, "UN", "%", "D", -1);
        EXPECT_EQ(Ultimo("11").substr(0, c.inicio.size()), c.inicio);
    }
    driver->SetDescricaoGrande(true);
    const std::string descricao(45, 'D');
    driver->VendeItem("1", descricao, "F00", 1, 1, 0, "UN", "%", "D", -1);
    const std::string item = Ultimo("11");
    // The large description fills 76 characters after a leading "2": 45 letters and 31 spaces, 77
    // in total, at the very end of the frame.
    EXPECT_EQ(item.substr(item.size() - 77), "2" + descricao + std::string(31, ' '));
    // Two items from the loop and the long one; the peer has to have accepted them, not just
    // received them.
    EXPECT_EQ(peer.Itens(), 3);
    driver->SubtotalizaCupom(0, "");
    EXPECT_EQ(driver->Estado(), estPagamento);
    // A one-character observation goes without a mark.
    driver->EfetuaPagamento("00", 1, "X", false, 0);
    // The amount travels in cents, so 1.00 ends in 100, and the X follows it directly.
    EXPECT_EQ(Ultimo("07"), "0700000000000000100X");
    // Only one payment may ask for a linked voucher.
    driver->EfetuaPagamento("00", 1, "", true, 0);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver->EfetuaPagamento("00", 1, "", true, 0); }),
              "Já existe Forma de Pagamento com \ncomprovante NAO fiscal vinculado pendente. \nImpressora: Mecaf "
              "aceita apenas um \nComprovante não Fiscal Viculado por Cupom.");
    // The three items come to about 3.50 and the two accepted payments to 2.00, so this one covers
    // the rest and lets the receipt close. It also shows that the refusal above left the payment
    // phase usable.
    driver->EfetuaPagamento("00", 10, "", false, 0);
    driver->FechaCupom("Volte sempre", 0);
    EXPECT_EQ(peer.Estado(), estLivre);
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(MecafSimulador, BadArgumentsAreRefusedBeforeAnythingIsSent) {
    ConectaDriver();
    // Taken after activation, whose own frames would otherwise count. The same size at the end
    // proves that the refused calls put nothing on the line.
    const size_t antes = peer.Transcricao().size();
    // 10000 needs five whole digits, while the quantity in the item frame has four and three
    // decimals.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>(
                  [&] { driver->VendeItem("1", "X", "F00", 10000, 1, 0, "UN", "%", "D", -1); }),
              "Quantidade deve ser inferior a 9999.");
    // The "A" is what gets refused here: an item accepts a discount ("D") but no surcharge.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>(
                  [&] { driver->VendeItem("1", "X", "F00", 1, 1, 1, "UN", "$", "A", -1); }),
              "ECF Mecaf não permite Acréscimo por Item");
    // One billion is the first whole amount over the limit: in cents it has twelve digits, and
    // 999,999,999.99 has eleven.
    EXPECT_EQ(peer.RecusaSemEnvio([&] { driver->VendeItem("1", "X", "F00", 1, 1e9, 0, "UN", "%", "D", -1); }),
              "Valor Unitário: 1.000.000.000,00 excede o limite da impressora (999.999.999,99)");
    EXPECT_EQ(peer.Transcricao().size(), antes);
}

TEST_F(MecafSimulador, StateOfAClosedDayASaleAPaymentAndAReport) {
    ConectaDriver();
    EXPECT_EQ(driver->Estado(), estLivre);
    driver->AbreRelatorioGerencial(0);
    EXPECT_EQ(driver->Estado(), estRelatorio);
    driver->LinhaRelatorioGerencial("LINHA", 0);
    // The report has to be closed before the receipt is opened; the state must be back to free in
    // between.
    driver->FechaRelatorio();
    EXPECT_EQ(driver->Estado(), estLivre);
    driver->AbreCupom();
    driver->VendeItem("1", "PAO", "F00", 1, 1, 0, "UN", "%", "D", -1);
    EXPECT_EQ(driver->Estado(), estVenda);
    driver->SubtotalizaCupom(0, "");
    EXPECT_EQ(driver->Estado(), estPagamento);
    driver->EfetuaPagamento("00", 1, "", false, 0);
    driver->FechaCupom("", 0);
    driver->ReducaoZ(TDateTime());
    // The day is closed: the fiscal day's date (register 83, "dd/mm/yy") is today's.
    EXPECT_EQ(peer.Estado(), estBloqueada);
    EXPECT_EQ(driver->Estado(), estBloqueada);
    EXPECT_EQ(peer.Falha(), "");
}

// The receipt is cancelled while still empty. The first "14" is refused with code 51, the driver
// then sells an item of one cent, and the second "14" succeeds.
TEST_F(MecafSimulador, ACancelRefusedWithCode51SellsTheCentAndCancelsAgain) {
    ConectaDriver();
    driver->AbreCupom();
    driver->CancelaCupom(0);
    EXPECT_EQ(peer.Executados("14"), 2);
    // Quantity 0001000 is 1.000 and price 00000000001 is 0.01.
    EXPECT_EQ(Ultimo("11").substr(0, 21), "11G000100000000000001");
    EXPECT_NE(Ultimo("11").find("CUPOM SERA CANCELADO"), std::string::npos);
    EXPECT_EQ(peer.Estado(), estLivre);
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(MecafSimulador, TheComponentSellsThroughTheModelRow) {
    // Has to come before SetModelo: registering the drivers is what gives the model a constructor.
    RegistraDriversECF();
    ASSERT_NE(ConstrutorECF(ecfMecaf), nullptr);
    TDAZaECF ecf;
    ecf.SetModelo(ecfMecaf);
    ecf.SetPorta(peer.Path());
    ecf.Device()->Serial().SetLines(peer.Linhas());
    ecf.SetIntervaloAposComando(0);
    ecf.SetTimeOut(2);
    ecf.SetReTentar(false);
    ecf.SetExibeMensagem(false);
    peer.Start();
    ecf.Ativar();
    ecf.AbreCupom();
    ecf.VendeItem("7891", "PAO", "FF", 2, 1.25);
    // 2 x 1.25 = 2.50. The payment of 10 below leaves change, yet the grand total must grow by the
    // 2.50 sold and not by the 10 received.
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 2.5);
    ecf.EfetuaPagamento("00", 10);
    ecf.FechaCupom("");
    EXPECT_EQ(peer.Estado(), estLivre);
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 2.5);
    EXPECT_EQ(peer.Falha(), "");
}

// ---- a scripted line ----

class MecafPty : public ::testing::Test {
protected:
    MecafPty() : driver(dono.Cria<TDAZaECFMecaf>()) {
        linhas->SetCTS(true);
        linhas->SetDSR(true);
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(1);
        driver.SetRetentar(false);
        // Activation asks for register 47, so this reply is queued here, ahead of those a test
        // adds.
        peer.Respond(CodecMecaf::Quadro("34M47"), Resposta("+00001.00   "));
    }
    // Called once the test has queued its replies, since activation starts the conversation at
    // once.
    void Inicia() {
        peer.Start();
        driver.Ativar();
    }
    test::PausasInstantaneas pausas;
    test::PtyPeer peer;
    std::shared_ptr<test::SerialLinesStandIn> linhas = std::make_shared<test::SerialLinesStandIn>();
    // Must stay above driver: members are initialised in this order, and the reference is bound to
    // an object that dono creates.
    test::TDonoECFTeste dono;
    TDAZaECFMecaf& driver;
};

TEST_F(MecafPty, EveryErrorCodeGivesItsText) {
    const std::pair<std::string, std::string> casos[] = {
        {"01", "Cabeçalho contém caracteres inválidos"},
        {"02", "Comando inexistente"},
        {"03", "Valor não numérico em campo numérico"},
        {"04", "Caracteres inválidos no Comando"},
        {"05", "Campo deve iniciar com `@´, `&´ ou `%´"},
        {"06", "Campo deve iniciar com `$´, `#´ ou `?´"},
        {"07", "O intervalo é inconsistente"},
        {"09", "A palavra TOTAL não é aceita"},
        {"10", "A sintaxe do comando está errada"},
        {"11", "Excedeu o nº máximo de linhas permitidas pelo comando"},
        {"12", "O terminador enviado não está obedecendo o protocolo de comunicação"},
        {"13", "O checksum enviado está incorreto"},
        {"14", "A situação tributária deve iniciar com `T´, `F´,`I´ ou ´N´"},
        {"16", "Data Inválida"},
        {"17", "Hora Inválida"},
        {"18", "Aliquota não programada ou fora do Intervalo"},
        {"20", "Comando só aceito em Intervenção Fiscal"},
        {"21", "Comando só aceito em Modo Normal"},
        {"22", "Necessário abrir cupom"},
        {"23", "Comando não aceito durante Cupom Fiscal"},
        {"26", "O relógio já está em horário de verão"},
        {"27", "O relógio não está em horário de verão"},
        {"28", "Necessário realizar Redução Z"},
        {"29", "Fechamento diário (Redução Z) já realizada"},
        {"31", "Item inexistente ou já cancelado"},
        {"32", "Cupom anterior não pode ser cancelado"},
        {"37", "Necessário realizar intervenção fiscal"},
        {"38", "Memória fiscal não permite mais realizar vendas. Só é possível efetuar Leitura X ou da Mem.Fiscal."},
        {"39", "OCORREU ALGUM PROBLEMA NA MEMORIA FISCAL. Será necessário realizar uma Intervenção Técnica Só é "
               "possível efetuar Leitura X ou da Mem.Fiscal."},
        {"40", "Necessário programar a Data do Relógio"},
        {"41", "Número máximo de itens por cupom ultrapassado"},
        {"44", "Impressora em Estado de impressão de cheque"},
        {"46", "Necessário inserir o cheque"},
        {"47", "Necessário inserir nova bobina"},
        {"48", "Necessário executar uma Leitura X"},
        {"49", "Detectado algum problema na Impressora. Papel encravado, sobretensão, etc..."},
        {"50", "Cupom já foi totalizado"},
        {"53", "Ocorreu erro de gravação na memória fiscal"},
        {"58", "Falta completar valor do pagamento"},
        {"61", "Troco não realizado"},
        {"63", "Impressora não está respondendo"},
        {"51", "Erro retornado pelo ECF: 51"},
        {"00", "Erro retornado pelo ECF: 0"},
    };
    // One reply is queued per row, all for the same "150" frame. The second loop takes them in the
    // same order, so a row's code meets its own text. The last two rows have no text of their own
    // and show the code as a number, "00" as 0.
    for (const auto& c : casos) peer.Respond(CodecMecaf::Quadro("150"), Resposta("-0000" + c.first));
    Inicia();
    for (const auto& c : casos)
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.LeituraX(); }),
                  "Erro retornado pela Impressora: Mecaf\n\n" + c.second)
            << c.first;
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(MecafPty, PaperOutLittlePaperAndRepliesWithoutETX) {
    int semPapel = 0, poucoPapel = 0;
    driver.OnErrorSemPapel = [&](TDAZaECFClass&) { ++semPapel; };
    driver.OnMsgPoucoPapel = [&](TDAZaECFClass&) { ++poucoPapel; };
    // Code 33 means no paper. With the event set, LeituraX ends without an exception and the event
    // fires instead.
    peer.Respond(CodecMecaf::Quadro("150"), Resposta("-000033"));
    // A register whose data begins with "01" is data, not a little-paper warning.
    peer.Respond(CodecMecaf::Quadro("34M41"), Resposta("+0000012345"));
    // Here the same "01" is the status of a command that succeeded, so it does count as the
    // little-paper warning.
    peer.Respond(CodecMecaf::Quadro("150"), Resposta("+000001"));
    peer.Respond(CodecMecaf::Quadro("34M41"), "\x02+0000012345");  // never ends
    Inicia();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.LeituraX(); }), "sem erro");
    EXPECT_EQ(semPapel, 1);
    EXPECT_EQ(driver.NumCupom(), "012345");
    EXPECT_EQ(poucoPapel, 0);
    // Comes after the register read, so the count going from 0 to 1 belongs to this command alone.
    driver.LeituraX();
    EXPECT_EQ(poucoPapel, 1);
    // Without ETX the read runs into its time limit. Only the type of the exception matters here,
    // not its wording.
    EXPECT_NE(test::MensagemDoErro<EDAZaECFTimeOut>([&] { driver.NumCupom(); }), "sem erro");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

}  // namespace
}  // namespace vantre
