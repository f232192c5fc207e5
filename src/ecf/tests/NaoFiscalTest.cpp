// The non-fiscal emulator through the component, printing to a file port and to a serial port
// (a pseudo-terminal): the first activation and its warning, a whole coupon's print and memory,
// the item's layout and checks, a restart with a coupon open and the pending lines, the X and Z
// as the days turn, linked vouchers, reports and cancellations, and a memory that cannot be
// written or a printer that does not answer.
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Text.h"
#include "base/TravaArquivo.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/emulacao/DAZaECFEmuladorNaoFiscal.h"
#include "support/CaminhosTeste.h"
#include "support/Golden.h"
#include "support/PtyPeer.h"
#include "support/ScriptedDialogs.h"
#include "support/SerialLinesStandIn.h"
#include "support/TempFolder.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::MensagemDoErro;

struct RelogioNF {
    RelogioNF() { Clock::SetFixed(EncodeDateTime(2024, 3, 1, 10, 0, 0)); }
    ~RelogioNF() { Clock::Reset(); }
    void Avanca(double dias) { Clock::SetFixed(Clock::Now() + dias); }
};

std::string GoldenNF(const std::string& nome, const std::string& atual) {
    return test::Golden(test::NasFontes("src/ecf/tests/golden"), nome, atual);
}

// The emulator on a file port or on a pseudo-terminal whose far end only listens.
class EmuladorNF : public ::testing::Test {
protected:
    ~EmuladorNF() override { ecf.Desativar(); }

    void Liga(bool serial) {
        serial_ = serial;
        ecf.SetModelo(ecfNaoFiscal);
        if (serial) {
            pty.Serve([](std::string& pendente, test::PtyPeer::Line&) { pendente.clear(); });
            pty.Start();
            ecf.SetPorta(pty.Path());
            linhas->SetCTS(true);
            ecf.Device()->Serial().SetLines(linhas);
        } else {
            ecf.SetPorta(pasta.File("impressora.txt"));
        }
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
    }
    void Ativa() {
        dialogos.Answer(DialogResult::Yes);
        ecf.Ativar();
    }
    // What reached the printer since the last call.
    std::string Impresso() {
        std::string tudo;
        if (serial_) {
            // The far end reads on its own thread: wait for the first new byte, then for a pause.
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            tudo = pty.Received();
            while (tudo.size() <= lido_ && std::chrono::steady_clock::now() < limite) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                tudo = pty.Received();
            }
            for (int i = 0; i < 40; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const std::string agora = pty.Received();
                if (agora == tudo) break;
                tudo = agora;
            }
        } else if (pasta.Exists("impressora.txt")) {
            tudo = pasta.Read("impressora.txt");
        }
        if (tudo.size() < lido_) lido_ = 0;  // the file port starts the file again
        std::string novo = tudo.substr(lido_);
        lido_ = tudo.size();
        return novo;
    }
    std::string Memoria() const { return pasta.Read("DAZaECF001.INI"); }
    std::string ValorMemoria(const std::string& secao, const std::string& chave) const {
        return TMemIniFile(pasta.File("DAZaECF001.INI")).ReadString(secao, chave, "?");
    }
    TDAZaECFNaoFiscal& nf() { return dynamic_cast<TDAZaECFNaoFiscal&>(ecf.ECF()); }
    // A line justified in 48 columns: the left text, spaces, the right text.
    static std::string Justa(const std::string& esquerda, const std::string& direita) {
        return esquerda + std::string(48 - esquerda.size() - direita.size(), ' ') + direita;
    }

    RelogioNF relogio;
    test::TempFolder pasta;
    test::ScriptedDialogs dialogos;
    test::PtyPeer pty;
    std::shared_ptr<test::SerialLinesStandIn> linhas = std::make_shared<test::SerialLinesStandIn>();
    TDAZaECF ecf;

private:
    bool serial_ = false;
    size_t lido_ = 0;
};

class EmuladorNFPortas : public EmuladorNF, public ::testing::WithParamInterface<bool> {
protected:
    EmuladorNFPortas() { Liga(GetParam()); }
};

class EmuladorNFArquivo : public EmuladorNF {
protected:
    EmuladorNFArquivo() { Liga(false); }
};

TEST_P(EmuladorNFPortas, TheFirstActivationAsksAndWritesTheInitialMemory) {
    dialogos.Answer(DialogResult::No);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.Ativar(); }), "Uso indevido do emulador");
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_FALSE(pasta.Exists("DAZaECF001.INI"));
    ASSERT_EQ(dialogos.Shown().size(), 1u);
    EXPECT_EQ(dialogos.Shown()[0].Title, "Atenção");
    EXPECT_EQ(dialogos.Shown()[0].Buttons, DialogButtons::YesNoCancel);

    Ativa();  // the device's Tag is 0: machine 001
    EXPECT_TRUE(ecf.Ativo());
    EXPECT_EQ(Memoria(), GoldenNF("naofiscal_memoria_inicial.ini", Memoria()));
    EXPECT_EQ(ecf.NumSerie(), "DAZA01NF010324100000 ");
    EXPECT_EQ(ecf.NumECF(), "001");
    EXPECT_EQ(Impresso(), "\x1B@\x0F");
    EXPECT_EQ(ecf.Estado(), estLivre);

    // The warning again while the memory says so; not once it says otherwise.
    ecf.Desativar();
    Ativa();
    EXPECT_EQ(dialogos.Shown().size(), 3u);
    ecf.Desativar();
    pasta.Write("DAZaECF001.INI", StringReplaceAll(Memoria(), "Aviso_Legal=SIM", "Aviso_Legal=NAO"));
    ecf.Ativar();
    EXPECT_EQ(dialogos.Shown().size(), 3u);

    // Another machine number, another memory.
    ecf.Desativar();
    ecf.Device()->Tag = 7;
    Ativa();
    EXPECT_TRUE(pasta.Exists("DAZaECF007.INI"));
    EXPECT_EQ(ecf.NumECF(), "007");
}

TEST_P(EmuladorNFPortas, ACouponWithAdjustmentsAndChange) {
    Ativa();
    Impresso();
    ecf.AbreCupom();
    ecf.VendeItem("7891000100103", "REFRIGERANTE LATA 350ML", "FF", 2, 4.5);
    ecf.VendeItem("12", "PAO DE QUEIJO", "NN", 1.5, 3.99, 10, "KG");
    ecf.VendeItem("3", "CAFE EXPRESSO", "II", 1, 5);
    ecf.SubtotalizaCupom(-1);
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 18.38);
    TDAZaECFFormaPagamento* cartao = ecf.AchaFPGDescricao("CARTAO");
    ASSERT_NE(cartao, nullptr);
    EXPECT_EQ(cartao->Indice, "02");
    EXPECT_EQ(cartao->Descricao, "CARTAO              ");
    ecf.EfetuaPagamento("01", 10);
    ecf.EfetuaPagamento("02", 20);
    ecf.FechaCupom("Volte sempre");
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(ecf.NumCupom(), "000001");
    EXPECT_DOUBLE_EQ(ecf.TotalPago(), 0);

    const std::string impresso = Impresso();
    EXPECT_EQ(impresso, GoldenNF("naofiscal_cupom.txt", impresso));
    EXPECT_NE(impresso.find("\x0E" "TOTAL  R$          18,38\x14"), std::string::npos);
    EXPECT_NE(impresso.find("SOMA  R$"), std::string::npos);
    EXPECT_NE(impresso.find("\x0E" "TROCO  R$          11,62\x14"), std::string::npos);
    EXPECT_NE(impresso.find("   ** N A O   E   C U P O M   F I S C A L **    \r\n"), std::string::npos);
    EXPECT_EQ(Memoria(), GoldenNF("naofiscal_memoria_cupom.ini", Memoria()));
}

// A coupon of one item, for the cases of the item.
struct CasoItemNF {
    const char* Nome;
    double Qtd, Valor, Ajuste;
    const char* Tipo;
    const char* DescontoAcrescimo;
    const char* Aliquota;
    const char* Descricao;
    const char* Impresso;  // a piece of the print, or the error
};

class EmuladorNFItem : public EmuladorNF, public ::testing::WithParamInterface<CasoItemNF> {
protected:
    EmuladorNFItem() { Liga(false); }
};

TEST_P(EmuladorNFItem, TheItemLineAndItsChecks) {
    const CasoItemNF& c = GetParam();
    Ativa();
    ecf.AbreCupom();
    Impresso();
    try {
        nf().VendeItem("1", c.Descricao, c.Aliquota, c.Qtd, c.Valor, c.Ajuste, "UN", c.Tipo, c.DescontoAcrescimo, 0);
    } catch (const EDAZaECFErro& e) {
        EXPECT_EQ(e.Message(), c.Impresso);
        EXPECT_EQ(Impresso(), "");
        EXPECT_EQ(nf().NumUltItem(), 0);
        return;
    }
    const std::string impresso = Impresso();
    EXPECT_NE(impresso.find(c.Impresso), std::string::npos) << impresso;
    EXPECT_EQ(nf().NumUltItem(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EmuladorNFItem,
    ::testing::Values(
        CasoItemNF{"QuantityWithDecimals", 1.5, 2, 0, "%", "D", "01", "SUCO", "1,500    UNx2,00 "},
        CasoItemNF{"WholeQuantity", 2, 2, 0, "%", "D", "01", "SUCO", " 2        UNx2,00 "},
        CasoItemNF{"PriceWithThreeDecimals", 1, 1.999, 0, "%", "D", "01", "SUCO", "UNx1,999  "},
        CasoItemNF{"RateTotalizerCentred", 1, 2.5, 0, "%", "D", "01", "SUCO", "UNx2,50        FF           2,50\r\n"},
        CasoItemNF{"TenPercentOff", 1, 9.99, 10, "%", "D", "02", "SUCO",
                   "     DESCONTO     -10,00%     R$ -1,00      8,99\r\n"},
        CasoItemNF{"ValueOff", 1, 10, 2.5, "$", "D", "03", "SUCO",
                   "     DESCONTO     -25,00%     R$ -2,50      7,50\r\n"},
        CasoItemNF{"AlmostAllOff", 1, 10, 99.99, "%", "D", "01", "SUCO", "DESCONTO"},
        CasoItemNF{"WholeSurcharge", 1, 10, 100, "%", "A", "01", "SUCO", "ACRESCIMO maior do que 99,99%"},
        CasoItemNF{"RateZero", 1, 10, 0, "%", "D", "00", "SUCO", "Aliquota 00 Inválida"},
        CasoItemNF{"RatePastTheLast", 1, 10, 0, "%", "D", "04", "SUCO", "Aliquota 04 Inválida"},
        CasoItemNF{"NoQuantity", 0, 10, 0, "%", "D", "01", "SUCO", "Erro. Parâmetros inválidos."},
        CasoItemNF{"NoDescription", 1, 10, 0, "%", "D", "01", "", "Erro. Parâmetros inválidos."},
        CasoItemNF{"LongDescription", 1, 10, 0, "%", "D", "01", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789XYZ",
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\r\n45678 1 "}),
    [](const ::testing::TestParamInfo<CasoItemNF>& i) { return std::string(i.param.Nome); });

TEST_F(EmuladorNFArquivo, TheItemsAdjustmentsAndCancellationsInTheMemory) {
    Ativa();
    ecf.AbreCupom();
    nf().VendeItem("1", "SUCO", "01", 1, 9.99, 10, "UN", "%", "D", 0);
    EXPECT_EQ(ValorMemoria("Item_Cupom000", "Desconto"), "-0,999");
    EXPECT_EQ(ValorMemoria("Item_Cupom000", "BaseICMS"), "8,99");
    nf().VendeItem("2", "AGUA", "02", 2, 2.5, 0, "UN", "%", "D", 0);
    nf().VendeItem("3", "BOLO", "02", 1, 4, 0, "UN", "%", "D", 0);
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 17.99);
    nf().CancelaItemVendido(3);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf().CancelaItemVendido(3); }), "Item (003) já foi cancelado.");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf().CancelaItemVendido(4); }), "Item (004) fora da Faixa.");
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 13.99);
    EXPECT_EQ(ValorMemoria("Item_Cupom002", "Qtd"), "0");
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 18.99);  // a cancelled item stays in the grand total
    EXPECT_DOUBLE_EQ(ecf.TotalNaoTributado(), 5);

    // A subtotal discount spread by quantity times price; the cancelled item takes none.
    nf().SubtotalizaCupom(-1.5, "");
    EXPECT_EQ(ValorMemoria("Item_Cupom000", "BaseICMS"), "7,92");
    EXPECT_EQ(ValorMemoria("Item_Cupom001", "BaseICMS"), "4,46");
    EXPECT_EQ(ValorMemoria("Item_Cupom002", "BaseICMS"), "0");
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 12.49);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf().EfetuaPagamento("09", 5, "", false, 0); }),
              "Forma de Pagamento 09 Inválida");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf().FechaCupom("", 0); }), "Total Pago é inferior ao Total do Cupom");
    Impresso();
    nf().EfetuaPagamento("01", 12.49, "", false, 0);
    EXPECT_EQ(Impresso(), Justa("DINHEIRO", "12,49") + "\r\n");  // exact: no sum, no change
    nf().FechaCupom("", 0);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf().VendeItem("1", "X", "01", 1, 1, 0, "UN", "%", "D", 0); }),
              "O Estado da Impressora nao é \"VENDA\" Cupom não Aberto");
}

TEST_P(EmuladorNFPortas, ARestartCarriesOnTheOpenCouponAndPrintsThePendingLinesOnce) {
    Ativa();
    ecf.AbreCupom();
    ecf.VendeItem("1", "SUCO", "FF", 1, 6);
    ecf.Desativar();
    // The program stopped between composing a document and printing it.
    pasta.Write("DAZaECF001.BUF", "LINHA PENDENTE 1\r\nLINHA PENDENTE 2\r\n");
    Impresso();
    Ativa();
    EXPECT_EQ(Impresso(), "\x1B@\x0F" "LINHA PENDENTE 1\r\nLINHA PENDENTE 2\r\n");
    EXPECT_EQ(pasta.Read("DAZaECF001.BUF"), "");
    EXPECT_EQ(ecf.Estado(), estVenda);
    ecf.VendeItem("2", "BOLO", "FF", 1, 4);
    EXPECT_EQ(ecf.ECF().NumUltItem(), 2);
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento("01", 10);
    ecf.FechaCupom();
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 10);
    ecf.Desativar();
    Impresso();
    Ativa();
    EXPECT_EQ(Impresso(), "\x1B@\x0F");
}

TEST_F(EmuladorNFArquivo, TheReadingsAsTheDaysTurn) {
    Ativa();
    ecf.AbreCupom();
    ecf.VendeItem("1", "SUCO", "FF", 1, 6);
    EXPECT_EQ(MensagemDoErro<EDAZaECFCMDInvalido>([&] { ecf.LeituraX(); }), "Cupom Fiscal aberto");
    ecf.CancelaCupom();
    Impresso();
    ecf.LeituraX();
    const std::string x = Impresso();
    EXPECT_NE(x.find("\x0E" "       LEITURA X        \x14"), std::string::npos);
    EXPECT_NE(x.find(Justa("Leitura  X:", "000000")), std::string::npos);  // counted after
    EXPECT_NE(x.find(Justa("Cancelamentos de Cupom:", "000001")), std::string::npos);

    ecf.ReducaoZ();
    EXPECT_EQ(ecf.Estado(), estBloqueada);
    EXPECT_EQ(MensagemDoErro<EDAZaECFCMDInvalido>([&] { ecf.AbreCupom(); }),
              "Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf().ReducaoZ(TDateTime()); }),
              "Dia já foi fechado. Redução Z já emitida");

    relogio.Avanca(1);
    EXPECT_EQ(ecf.Estado(), estRequerX);
    ecf.LeituraX();
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(DateOf(ecf.DataMovimento()), EncodeDate(2024, 3, 2));
    ecf.AbreCupom();
    ecf.VendeItem("1", "SUCO", "FF", 2, 6);
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento("01", 12);
    ecf.FechaCupom();
    const std::string coo = ecf.NumCupom();

    // Not closed that day: the next day requires the Z, which prints that day and frees at once.
    relogio.Avanca(1);
    EXPECT_EQ(ecf.Estado(), estRequerZ);
    Impresso();
    ecf.ReducaoZ();
    const std::string z = Impresso();
    EXPECT_NE(z.find(Justa("Venda Bruta Diaria:", "12,00")), std::string::npos);
    EXPECT_NE(z.find(Justa("COO do Primeiro Cupom:", "000004")), std::string::npos);
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(ValorMemoria("Aliquota00", "TotalDia"), "0");
    EXPECT_EQ(ValorMemoria("Variaveis", "COOInicial"), ValorMemoria("Variaveis", "NumCupom"));
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 18);
    EXPECT_GT(ecf.NumCupom(), coo);

    // A clock behind the movement day.
    relogio.Avanca(-2);
    const std::string antes = Memoria();
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.AbreCupom(); }),
              "Erro ! A Data da Impressora: 03/03/2024\u201A maior do que a Data atual: 01/03/2024");
    EXPECT_EQ(Memoria(), antes);
}

TEST_F(EmuladorNFArquivo, LinkedVouchersReportsAndCancellations) {
    Ativa();
    ecf.AchaFPGDescricao("CARTAO");
    ecf.AbreCupom();
    ecf.VendeItem("1", "SUCO", "FF", 1, 30);
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento("01", 10);
    ecf.EfetuaPagamento("02", 20);
    ecf.FechaCupom();
    const std::string coo = ecf.NumCupom();
    nf().FechaRelatorio();  // outside a report: nothing
    EXPECT_EQ(ecf.Estado(), estLivre);
    Impresso();
    nf().AbreCupomVinculado(coo, "02", "", 20);
    nf().LinhaCupomVinculado("Via do cliente\nAutorizado");
    nf().LinhaCupomVinculado("");
    nf().FechaRelatorio();
    const std::string vinculado = Impresso();
    EXPECT_NE(vinculado.find("GNF:000001         CDC:000001"), std::string::npos);
    EXPECT_NE(vinculado.find(Justa("VALOR TOTAL DA COMPRA   R$:", "30,00")), std::string::npos);
    EXPECT_NE(vinculado.find(Justa("CARTAO                  R$:", "20,00")), std::string::npos);
    EXPECT_NE(vinculado.find("\r\nVia do cliente\r\nAutorizado\r\n\r\n"), std::string::npos);
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf().AbreCupomVinculado(coo, "01", "", 10); }),
              "Ultimo Documento não é Cupom");

    ecf.AbreCupom();
    ecf.VendeItem("1", "SUCO", "FF", 1, 5);
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento("01", 5);
    ecf.FechaCupom();
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf().AbreCupomVinculado("", "02", "", 5); }), "COO inválido");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf().AbreCupomVinculado("9", "07", "", 5); }),
              "Posição de Pagamento: 07 inválida");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf().AbreCupomVinculado("9", "02", "", 5); }),
              "Forma de Pagamento: CARTAO               não foi utilizada no Cupom anterior");

    // The closed coupon cancelled by a document of its own.
    Impresso();
    const int cancelados = StrToInt(ValorMemoria("Variaveis", "CuponsCancelados"));
    ecf.CancelaCupom();
    const std::string cancelamento = Impresso();
    const int proprio = StrToInt(ecf.NumCupom());
    EXPECT_NE(cancelamento.find("COO:" + CampoNumerico(proprio, 6)), std::string::npos);
    EXPECT_NE(cancelamento.find(Justa("COO do Cupom Cancelado:", CampoNumerico(proprio - 1, 6))), std::string::npos);
    EXPECT_NE(cancelamento.find(Justa("Valor da Operacao  R$:", "5,00")), std::string::npos);
    EXPECT_EQ(StrToInt(ValorMemoria("Variaveis", "CuponsCancelados")), cancelados + 1);
    EXPECT_DOUBLE_EQ(ecf.ECF().TotalSubstituicaoTributaria(), 30);

    // A management report; afterwards nothing is left to cancel.
    nf().AbreRelatorioGerencial(0);
    nf().LinhaRelatorioGerencial("Caixa 1", 0);
    nf().FechaRelatorio();
    EXPECT_NE(Impresso().find("GNF:000002         GRG:000001"), std::string::npos);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf().CancelaCupom(0); }), "Último Documento não é Cupom");

    // A report opened on a day not closed returns to the Z at the next evaluation.
    relogio.Avanca(1);
    nf().AbreRelatorioGerencial(0);
    nf().FechaRelatorio();
    EXPECT_EQ(ecf.Estado(), estRequerZ);
}

// Two windows emulate one printer (one memory file, each window on a port of its own): while one
// holds it the other is told, after a moment, that it is in use; once it is free the other starts
// from the counters the first left. A memory file written meanwhile by a writer that does not take
// the hold is read again before the next document.
TEST_F(EmuladorNFArquivo, OneWindowAtATimeOnTheMemoryFile) {
    TravaArquivo::EsperaPadraoMs = 50;
    Ativa();
    ecf.AbreCupom();
    ecf.VendeItem("1", "SUCO", "FF", 1, 6);
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento("01", 6);
    ecf.FechaCupom();
    TDAZaECF outra;
    outra.SetModelo(ecfNaoFiscal);
    outra.SetPorta(pasta.File("outra.txt"));
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { outra.Ativar(); }),
              "O ECF NaoFiscal (" + pasta.File("DAZaECF001.INI") + ") está em uso por outra janela do programa nesta "
              "estação (processo " + IntToStr(getpid()) + "). Aguarde o fim do documento dela e tente novamente.");
    EXPECT_FALSE(outra.Ativo());

    ecf.Desativar();
    dialogos.Answer(DialogResult::Yes);
    outra.Ativar();
    EXPECT_EQ(outra.NumCupom(), "000001");
    outra.LeituraX();
    EXPECT_NE(pasta.Read("outra.txt").find("COO:000002"), std::string::npos);

    TMemIniFile memoria(pasta.File("DAZaECF001.INI"));
    memoria.WriteInteger("Variaveis", "NumCupom", 41);
    memoria.UpdateFile();
    outra.LeituraX();
    EXPECT_NE(pasta.Read("outra.txt").find("COO:000042"), std::string::npos);
    EXPECT_EQ(ValorMemoria("Variaveis", "NumCupom"), "42");
    outra.Desativar();
    TravaArquivo::EsperaPadraoMs = 3000;
}

TEST_F(EmuladorNFArquivo, TheNonFiscalVoucherAndTheDeviceCommands) {
    Ativa();
    std::string recarga = "RECARGA";
    nf().ProgramaComprovanteNaoFiscal(recarga, "V", "");
    EXPECT_EQ(recarga, "RECARGA             ");
    nf().AbreNaoFiscal(" 123.456.789-09 ", "JOSE", "");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf().RegistraItemNaoFiscal("05", 10, ""); }),
              "Comprovante Não Fiscal 05 Inválido");
    nf().RegistraItemNaoFiscal("01", 15, "");
    nf().SubtotalizaCupom(0, "");
    nf().EfetuaPagamento("01", 15, "", false, 0);
    nf().FechaCupom("", 0);
    EXPECT_EQ(ecf.NumCupom(), "000001");
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 0);  // vouchers are not sales
    EXPECT_EQ(ValorMemoria("Comprovante_nao_Fiscal00", "TotalDia"), "15");
    const std::string voucher = Impresso();
    EXPECT_NE(voucher.find("CPF/CNPJ Consumidor: 123.456.789-09"), std::string::npos);
    EXPECT_NE(voucher.find("001          RECARGA                       15,00\r\n"), std::string::npos);

    // The drawer and the cut take their commands from the memory file.
    ecf.Desativar();
    // An empty key is an empty command; a missing one the default.
    pasta.Write("DAZaECF001.INI",
                StringReplaceAll(StringReplaceAll(Memoria(), "Comando_Abrir_Gaveta=", "Comando_Abrir_Gaveta=#27,p,#0"),
                                 "Comando_Corta_Papel_Parcial=\n", ""));
    nf().SetNomeArqINI(pasta.File("DAZaECF001.INI"));
    Ativa();
    Impresso();
    nf().AbreGaveta();
    nf().CortaPapel(true);
    nf().CortaPapel(false);
    EXPECT_EQ(Impresso(), std::string("\x1Bp\0\x1Bm", 5));

}

TEST_F(EmuladorNFArquivo, AMemoryThatCannotBeWrittenIsAnErrorAndStaysAsItWas) {
    Ativa();
    ecf.AbreCupom();
    ecf.VendeItem("1", "SUCO", "FF", 1, 6);
    const std::string antes = Memoria();
    // The folder closed to the program, the printer still open: the files of the folder are
    // written beside themselves and put in their place, the pending-print file first, so the
    // document's first write fails and the memory is not touched.
    chmod(pasta.File("impressora.txt").c_str(), 0666);
    chmod(pasta.File("DAZaECF001.BUF").c_str(), 0666);
    chmod(pasta.File("DAZaECF001.INI").c_str(), 0644);
    chmod(pasta.Path().c_str(), 0555);
    const int anterior = setfsuid(65534);
    const std::string erro = MensagemDoErro<EDAZaECFErro>([&] { ecf.VendeItem("2", "BOLO", "FF", 1, 4); });
    // A write of the memory alone (a new rate) meets the closed folder at the memory file.
    const std::string erroMemoria = MensagemDoErro<EDAZaECFErro>([&] { nf().ProgramaAliquota(7, 'T', ""); });
    setfsuid(anterior);
    chmod(pasta.Path().c_str(), 0755);
    EXPECT_EQ(erroMemoria.rfind("Não foi possível gravar o arquivo de memória: " + pasta.File("DAZaECF001.INI"), 0),
              0u)
        << erroMemoria;
    const std::string pendenteRecusado = "Não foi possível gravar o arquivo de impressão pendente: " +
                                         pasta.File("DAZaECF001.BUF") + "\r\nNão foi possível gravar o arquivo \"" +
                                         pasta.File("DAZaECF001.BUF") + "\": permissão negada.";
    EXPECT_EQ(erro, pendenteRecusado);
    EXPECT_EQ(Memoria(), antes);
    EXPECT_EQ(ecf.ECF().NumUltItem(), 1);
    EXPECT_DOUBLE_EQ(ecf.ECF().Subtotal(), 6);

    // The same for a document: the snapshot comes back.
    ecf.CancelaCupom();
    const std::string cupom = ecf.NumCupom();
    chmod(pasta.Path().c_str(), 0555);
    setfsuid(65534);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.LeituraX(); }), pendenteRecusado);
    setfsuid(anterior);
    chmod(pasta.Path().c_str(), 0755);
    EXPECT_EQ(ecf.NumCupom(), cupom);
    EXPECT_EQ(ValorMemoria("Variaveis", "LeiturasX"), "0");

    // A memory file that cannot be read is never replaced.
    ecf.Desativar();
    chmod(pasta.File("DAZaECF001.INI").c_str(), 0);
    setfsuid(65534);
    const std::string leitura = MensagemDoErro<EDAZaECFErro>([&] { Ativa(); });
    setfsuid(anterior);
    EXPECT_NE(leitura.find(pasta.File("DAZaECF001.INI")), std::string::npos) << leitura;
    chmod(pasta.File("DAZaECF001.INI").c_str(), 0644);
    EXPECT_EQ(ValorMemoria("Variaveis", "NumCupom"), cupom.substr(5));
}

// A damaged memory file (a state no state is, columns below one) is refused naming the file,
// before anything is printed, and is left as it is.
TEST_F(EmuladorNFArquivo, ADamagedMemoryFileIsRefusedAndLeftAsItIs) {
    Ativa();
    ecf.Desativar();
    Impresso();
    const std::string boa = Memoria();
    const struct {
        const char *de, *para, *erro;
    } casos[] = {{"Estado=2", "Estado=42", "Estado inválido: 42"}, {"Estado=2", "Estado=-1", "Estado inválido: -1"},
                 {"Colunas=48", "Colunas=-5", "Colunas inválidas: -5"}};
    for (const auto& c : casos) {
        ASSERT_NE(boa.find(c.de), std::string::npos) << c.de;
        const std::string danificada = StringReplaceAll(boa, c.de, c.para);
        pasta.Write("DAZaECF001.INI", danificada);
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { Ativa(); }),
                  "Arquivo de memória danificado: " + pasta.File("DAZaECF001.INI") + "\r\n" + c.erro);
        EXPECT_FALSE(ecf.Ativo());
        EXPECT_EQ(Memoria(), danificada);
        EXPECT_EQ(Impresso(), "");
    }
    pasta.Write("DAZaECF001.INI", boa);
    Ativa();
    EXPECT_EQ(ecf.Estado(), estLivre);
}

TEST(EmuladorNFSerial, AFailedPrintLeavesNoLineForTheNextItem) {
    RelogioNF relogio;
    test::TempFolder pasta;
    test::ScriptedDialogs dialogos;
    dialogos.Answer(DialogResult::Yes);
    test::PtyPeer pty;
    pty.Serve([](std::string& pendente, test::PtyPeer::Line&) { pendente.clear(); });
    pty.Start();
    auto linhas = std::make_shared<test::SerialLinesStandIn>();
    linhas->SetCTS(true);
    TDAZaECF ecf;
    ecf.SetModelo(ecfNaoFiscal);
    ecf.SetPorta(pty.Path());
    ecf.Device()->Serial().SetLines(linhas);
    ecf.SetTimeOut(1);
    ecf.SetIntervaloAposComando(0);
    ecf.Ativar();
    ecf.AbreCupom();
    auto& nf = dynamic_cast<TDAZaECFNaoFiscal&>(ecf.ECF());
    linhas->SetCTS(false);  // the printer goes off line
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { nf.VendeItem("1", "SUCO", "01", 1, 6, 0, "UN", "%", "D", 0); }),
              "Impressora: NaoFiscal não está pronta.");
    EXPECT_EQ(nf.NumUltItem(), 0);
    linhas->SetCTS(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pty.ClearReceived();
    nf.VendeItem("2", "BOLO", "01", 1, 4, 0, "UN", "%", "D", 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string impresso = pty.Received();
    EXPECT_EQ(impresso.find("SUCO"), std::string::npos) << impresso;
    EXPECT_EQ(impresso.rfind("001 2 ", 0), 0u) << impresso;
    EXPECT_EQ(nf.NumUltItem(), 1);
    ecf.Desativar();
}

INSTANTIATE_TEST_SUITE_P(Portas, EmuladorNFPortas, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Serial" : "Arquivo"; });

}  // namespace
}  // namespace vantre

namespace vantre {
namespace {

// A port the device layer cannot open: the activation names the port, what it tried and why; the
// emulator stays inactive and writes no memory.
TEST(EmuladorNFPorta, APortThatDoesNotOpenIsNamedWithWhatWasTried) {
    test::TempFolder pasta;
    test::ScriptedDialogs dialogos;
    struct Caso {
        std::string porta, tentou, motivo;
    };
    for (const Caso& c : {
             Caso{"/dev/ttyS_nao_existe", "porta serial /dev/ttyS_nao_existe", "não encontrada"},
             Caso{"RAW:fila_que_nao_existe", "fila de impressão \"fila_que_nao_existe\"",
                  "Impressora não encontrada [fila_que_nao_existe]"},
             Caso{pasta.File("sem-pasta/ecf.txt"), "arquivo \"" + pasta.File("sem-pasta/ecf.txt") + "\"", ""},
             Caso{"ttyS0", "nenhum tipo de porta reconhecido; informe uma porta serial (/dev/ttyS0, /dev/ttyUSB0, "
                           "COM1), uma fila de impressão (RAW:nome_da_fila), TCP:endereço:porta ou o caminho de um "
                           "arquivo",
                  "Porta não definida"},
         }) {
        SCOPED_TRACE(c.porta);
        TDAZaECF ecf;
        ecf.SetModelo(ecfNaoFiscal);
        ecf.SetPorta(c.porta);
        dynamic_cast<TDAZaECFNaoFiscal&>(ecf.ECF()).SetNomeArqINI(pasta.File("memoria.ini"));
        const std::string erro = MensagemDoErro<EDAZaECFErro>([&] { ecf.Ativar(); });
        EXPECT_EQ(erro.rfind("Não foi possível abrir a porta \"" + c.porta + "\" do ECF (" + c.tentou + "): ", 0), 0u)
            << erro;
        EXPECT_NE(erro.find(c.motivo), std::string::npos) << erro;
        EXPECT_FALSE(ecf.Ativo());
        EXPECT_FALSE(pasta.Exists("memoria.ini"));
    }
    EXPECT_TRUE(dialogos.Shown().empty());
}

}  // namespace
}  // namespace vantre
