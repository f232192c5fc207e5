// The Schalter driver on a pseudo-terminal scripted reply by reply: the error codes and their
// texts, paper near its end, an error byte in place of a data reply, the coupon number's flag and
// the bounded wait after a failed consumer command.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ecf/drivers/mecaf/DAZaECFMecaf.h"
#include "ecf/drivers/schalter/DAZaECFSchalter.h"
#include "ecf/drivers/sweda/DAZaECFQuattro.h"
#include "ecf/drivers/sweda/DAZaECFSweda.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/CodecSchalter.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/PausasInstantaneas.h"

namespace vantre {
namespace {

using test::CodecSchalter;

// These hold only the command byte and its two blanks; Responde adds ESC, "f" and the check byte
// through CodecSchalter::Quadro.
const std::string kStatus("\xDF\x20\x20", 3);
const std::string kGerais("\xE0\x20\x20", 3);
const std::string kIdentificacao("\xE4\x20\x20", 3);

// A data reply: ESC "f" + command + the data at positions 4.. + check byte, `tamanho` bytes.
std::string Dados(char comando, size_t tamanho, std::initializer_list<std::pair<size_t, std::string>> campos) {
    // The four bytes taken off tamanho are ESC, "f", the command and the check byte, so a status
    // reply of 8 bytes has four data bytes, positions 4 to 7. Positions that no field fills stay
    // blank.
    std::string d(tamanho - 4, ' ');
    // Positions count from 1 at ESC, which puts position 4 at index 0. Each field overwrites as
    // many blanks as it has bytes, so the length holds as long as the field fits; one running past
    // the end would lengthen the reply.
    for (const auto& [pos, texto] : campos) d.replace(pos - 4, texto.size(), texto);
    return CodecSchalter::Quadro(std::string(1, comando) + d);
}
std::string Identificacao() { return Dados('\xE4', 53, {{31, "3.10"}, {36, "SC00000001"}}); }
std::string Status(char letra) { return Dados('\xDF', 8, {{4, "\x01"}, {6, std::string(1, letra)}, {7, " "}}); }

// The serial-only drivers of the text protocols refuse another port with lines ended by LF.
TEST(DriversSomenteSerial, TheRefusalOfAPortThatIsNotSerialEndsItsLinesWithLF) {
    struct Caso {
        const char* modelo;
        std::function<TDAZaECFClass&(test::TDonoECFTeste&)> cria;
    } casos[] = {
        {"Schalter", [](test::TDonoECFTeste& d) -> TDAZaECFClass& { return d.Cria<TDAZaECFSchalter>(); }},
        {"Mecaf", [](test::TDonoECFTeste& d) -> TDAZaECFClass& { return d.Cria<TDAZaECFMecaf>(); }},
        {"Sweda", [](test::TDonoECFTeste& d) -> TDAZaECFClass& { return d.Cria<TDAZaECFSweda>(); }},
        {"Quattro", [](test::TDonoECFTeste& d) -> TDAZaECFClass& { return d.Cria<TDAZaECFQuattro>(); }},
    };
    for (const Caso& c : casos) {
        test::TDonoECFTeste dono;
        // A file path is no serial device, so Ativar has to raise and leave the driver inactive.
        // Owner and driver are made anew for each model, so no case inherits the state of the one
        // before.
        dono.Dispositivo.SetPorta("/tmp/ecf_nao_serial.txt");
        TDAZaECFClass& d = c.cria(dono);
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { d.Ativar(); }),
                  std::string("A impressora: ") + c.modelo + " requer\nPorta Serial:  (COM1, COM2, COM3, ...)");
        EXPECT_FALSE(d.Ativo()) << c.modelo;
    }
}

// Declaration order matters here. The driver reference comes from dono.Cria in the initialiser
// list, so dono must be declared before it; peer and linhas come before dono and therefore outlive
// it when the fixture is destroyed.
class SchalterPty : public ::testing::Test {
protected:
    SchalterPty() : driver(dono.Cria<TDAZaECFSchalter>()) {
        linhas->SetCTS(true);
        linhas->SetDSR(true);
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        // No interval, a short timeout and no retry: each scripted failure should reach the test
        // from a single attempt, since a repeated command would use up the reply meant for the
        // next step.
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(1);
        driver.SetRetentar(false);
    }
    // The command is framed here but the reply goes out as given, because a reply may be a whole
    // data frame from Dados or a single bare byte. Equal commands take their replies in the order
    // scripted.
    void Responde(const std::string& cmd, const std::string& resposta) {
        peer.Respond(CodecSchalter::Quadro(cmd), resposta);
    }
    // The replies are scripted before this call, because Ativar already talks to the printer, and
    // the peer must be running by then.
    void Inicia() {
        peer.Start();
        driver.Ativar();
    }

    test::PausasInstantaneas pausas;
    test::PtyPeer peer;
    std::shared_ptr<test::SerialLinesStandIn> linhas = std::make_shared<test::SerialLinesStandIn>();
    test::TDonoECFTeste dono;
    TDAZaECFSchalter& driver;
};

// The same command is sent once per case, so only the order of the script ties a code to its text:
// both loops must walk the same array in the same order.
TEST_F(SchalterPty, EveryErrorCodeGivesItsText) {
    const std::string s = "Somente é permitida a alteração da hora para mais ou menos uma hora, uma vez por dia e após a "
                          "Redução Z. (Horario de verão) Erro: (";
    // Where a text carries a number in parentheses it is the code in decimal, as 49h gives 73. The
    // last two codes have no text of their own and get the general one; FEh must show as 254, so
    // the byte has to be read as unsigned.
    const std::pair<int, std::string> casos[] = {
        {0x02, "Impressora não responde."},
        {0x41, "Comando não permitido com a Impressora EM VENDA."},
        {0x44, "Cabeçalho de Venda já impresso"},
        {0x45, "Cabeçalho de Venda ainda não foi impresso"},
        {0x46, "Valor da venda do Item é inválido"},
        {0x49, "Valor Total de Pagamentos\u201A inferior ao Total da Venda  Erro:(73)"},
        {0x76, "Valor Total de Pagamentos\u201A inferior ao Total da Venda  Erro:(118)"},
        {0x4F, "Checksum errado. Comando inválido"},
        {0x50, "A palavra \"TOTAL\" não pode ser enviada para a Impressora"},
        {0x56, "Nao houve nenhum pagamento. Impossível fechar o cupom."},
        {0x57, "Cupom já totalizado"},
        {0x58, "Não é possível cancelar VENDA, pois ainda não foi iniciada."},
        {0x59, "Comando incompleto"},
        {0x5A, "Cupom ainda está aberto. Termine a venda primeiro, ou cancele-a."},
        {0x5B, "Impossivel cancelar. Ultimo documento não é um Cupom Fiscal."},
        {0x5C, "Aliquota nao programada  Erro:(92)"},
        {0x5E, "Aliquota nao programada  Erro:(94)"},
        {0x70, "Aliquota nao programada  Erro:(112)"},
        {0x63, "Impressora em Intervenção Técnica"},
        {0x64, "Impressora em periodo de Venda. É necessário a impressão de uma REDUÇAO Z"},
        {0x65, "Comando permitido somente sob Intervenção Técnica"},
        {0x66, "Desconto Inválido, Item já possui desconto"},
        {0x67, "Número de linhas comerciais excedido (8)"},
        {0x6B, "Comando inexistente"},
        {0x6C, "Não houve fechamento do dia Efetue uma Redução Z"},
        {0x6E, "Data/Hora Inválida (110)"},
        {0x85, "Data/Hora Inválida (133)"},
        {0x6F, s + "111)"},
        {0x74, s + "116)"},
        {0x93, s + "147)"},
        {0x71, "Fechamento do dia anterior não foi realizado. Efetue uma REDUÇÃO Z para imprimir as Vendas de HOJE."},
        {0x72, "Dia já foi fechado (REDUÇÃO Z). Impossível vender hoje Impressora bloqueada até amanha"},
        {0x73, "Dia já foi fechado REDUÇÃO Z já foi efetuada"},
        {0x7E, "Comando fora da sequencia"},
        {0x84, "Houve uma queda de energia"},
        {0x88, "Parâmetros de Venda de Produtos errados (136)"},
        {0x8D, "Parâmetros de Venda de Produtos errados (141)"},
        {0x89, "Valor da Venda muito alto"},
        {0x8A, "Relógio fora de operação (138). Será necessária uma Intervenção Técnica."},
        {0x94, "Relógio fora de operação (148). Será necessária uma Intervenção Técnica."},
        {0x90, "Cupom Vinculado Pendente. Utilize a rotina CorrigeEstadoErro"},
        {0x92, "Não há Cupom Vinculado pendente"},
        {0x95, "Nenhuma forma de pagamento foi programada"},
        {0x07, "Erro na impressora Schalter (7)"},
        {0xFE, "Erro na impressora Schalter (254)"},
    };
    Responde(kIdentificacao, Identificacao());
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // 107 would become part of the escape.
    for (const auto& [codigo, texto] : casos) Responde("\xEC" "107", std::string(1, char(codigo)));
    Inicia();
    for (const auto& [codigo, texto] : casos)
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.PulaLinhas(0); }),
                  "Erro retornado pela Impressora: Schalter\n\n" + texto)
            << codigo;
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(SchalterPty, PaperNearItsEndRaisesNothingAndAnErrorByteEndsADataReply) {
    int avisos = 0;
    driver.OnErrorSemPapel = [&](TDAZaECFClass&) { ++avisos; };
    Responde(kIdentificacao, Identificacao());
    Responde(kGerais, "\x51");  // in place of 73 bytes: the read ends at once
    Responde(kGerais, "\x6B");
    Inicia();
    // MensagemDoErro gives "sem erro" when nothing is thrown. The byte 51h therefore only calls
    // the event, once, while 6Bh in the same place raises an error.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.GrandeTotal(); }), "sem erro");
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.GrandeTotal(); }),
              "Erro retornado pela Impressora: Schalter\n\nComando inexistente");
    // The reply expected was 73 bytes long; after the error byte the count must stand at 1.
    EXPECT_EQ(driver.BytesResp(), 1);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(SchalterPty, TheCouponNumberOutsideASaleWithTheFlagTwoIsOneLess) {
    Responde(kIdentificacao, Identificacao());
    // The three general replies are identical: flag "2" at position 8 and the number 000458 at
    // positions 9 to 14. Only the status letter can then explain the different results, 000457
    // after L and 000458 after A.
    Responde(kGerais, Dados('\xE0', 73, {{4, "0001"}, {8, "2"}, {9, "000458"}}));
    Responde(kStatus, Status('L'));
    Responde(kGerais, Dados('\xE0', 73, {{4, "0001"}, {8, "2"}, {9, "000458"}}));
    Responde(kStatus, Status('A'));
    Responde(kGerais, Dados('\xE0', 73, {{4, "0001"}, {8, "2"}, {9, "000458"}}));  // not a non-fiscal voucher
    Inicia();
    EXPECT_EQ(driver.NumCupom(), "000457");
    EXPECT_EQ(driver.NumCupom(), "000458");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(SchalterPty, TheWaitAfterAFailedConsumerCommandIsBounded) {
    // Set before the sale, so that AbreCupom has a consumer to send.
    driver.Consumidor().AtribuiConsumidor("12345678909", "", "");
    Responde(kIdentificacao, Identificacao());
    // A single zero byte is the printer's reply to a command it carried out.
    Responde("\x01\x92", std::string(1, '\0'));
    Responde(kStatus, Status('A'));  // printing has ended
    Responde(kIdentificacao, Identificacao());
    // The consumer's command is never answered; the state stays unknown afterwards.
    peer.RespondForever(CodecSchalter::Quadro(kStatus), Status('c'));
    Inicia();
    // Different from the 1 set by the fixture, so the last check shows that the failed opening
    // leaves the caller's latest timeout in place.
    driver.SetTimeOut(2);
    const std::string erro = test::MensagemDoErro<EDAZaECFTimeOut>([&] { driver.AbreCupom(); });
    // Only the kind of error is fixed, not its text. With the status answered by an unknown state
    // for ever, a wait without a limit would never get here.
    EXPECT_NE(erro, "sem erro");
    EXPECT_EQ(driver.TimeOut(), 2);
}

}  // namespace
}  // namespace vantre
