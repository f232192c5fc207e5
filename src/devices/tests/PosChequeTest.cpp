// Cheques: layouts with their default bank, the amount in figures and in words, positions, the
// CMC-7 reading and the bounded wait for the cheque.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/DateTime.h"
#include "devices/DAZaPosCheque.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/tests/PosPrinterTestSupport.h"
#include "support/TcpPeer.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

TEST(PosCheque, AmountInWordsAndMonths) {
    struct Caso {
        double valor;
        const char* extenso;
    } casos[] = {
        {1234.5, "mil duzentos e trinta e quatro reais e cinquenta centavos"},
        {1, "um real"},
        {0.01, "um centavo"},
        {100, "cem reais"},
        {101.1, "cento e um reais e dez centavos"},
        {1500, "mil e quinhentos reais"},
        {2016, "dois mil e dezesseis reais"},
        {1000000, "um milhão de reais"},
        {2300417.99, "dois milhões trezentos mil quatrocentos e dezessete reais e noventa e nove centavos"},
    };
    for (const auto& c : casos) EXPECT_EQ(ValorPorExtenso(c.valor), c.extenso) << c.valor;
    EXPECT_STREQ(NomeMes(3), "Março");
    EXPECT_EQ(BancoDoCMC7("<34112345<0180000015>800000000010:"), 341);
    EXPECT_THROW(BancoDoCMC7("<12>"), EConvertError);
}

TEST(PosCheque, LayoutsFromTheBuiltInTextAndFromAFile) {
    test::TempFolder tmp;
    TDAZaPosCheques c;
    const TDAZaPosCheque* itau = c.FindPosCheque(999, true);
    ASSERT_NE(itau, nullptr);
    EXPECT_EQ(itau->CodBanco, 341);
    EXPECT_EQ(c.Dimensao.X, 154);  // a bank's own Dimensao is not read
    EXPECT_EQ(c.FindPosCheque(1)->Extenso.X, 145);
    EXPECT_EQ(c.FindPosCheque(999, false), nullptr);

    tmp.Write("cheques.ini", "[Cheque]\nBancoPadrao=5\n[077]\nNome=X\nValor=10\n[abc]\nValor=1,1\n");
    c.SetFileName(tmp.File("cheques.ini"));
    const TDAZaPosCheque* x = c.FindPosCheque(1, true);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->CodBanco, 77);  // no layout of bank 5: the first one becomes the default
    EXPECT_EQ(x->Valor.X, 10);
    EXPECT_EQ(x->Valor.Y, 0);
    try {
        c.SetFileName(tmp.File("nada.ini"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Arquivo: " + tmp.File("nada.ini") + " não encontrado");
    }
}

// An ESC/POS printer with a cheque station and a magnetic reader on a loopback port.
struct ImpressoraCheque {
    test::TcpPeer peer;
    TDAZaPosPrinter pp;
    std::vector<std::string> log;
    ImpressoraCheque(bool comTOF) {
        TDAZaPosPrinter::SetPausaMs(0);
        pp.SetModelo(ppEscPosEpson);
        pp.SetPorta("TCP:127.0.0.1:" + std::to_string(peer.Port()));
        pp.OnGravarLog = [this](const std::string& l, bool&) { log.push_back(l); };
        peer.Answer("\x1DIB", std::string("VANTRE\0", 7));
        peer.Answer("\x1DIA", std::string("1\0", 2));
        peer.Answer("\x1DIC", std::string("TM-H6000\0", 9));
        peer.Answer("\x1DID", std::string("S\0", 2));
        peer.Answer("\x1DI2", "\x0A");            // cutter, cheque station and reader
        peer.Answer("\x10\x04\x01", "\x16");
        peer.Answer("\x10\x04\x02", "\x12");
        peer.Answer("\x10\x04\x04", "\x12");
        peer.Answer("\x10\x04\x05", comTOF ? "\x08" : "\x28");  // waiting for the cheque; TOF or not
        peer.Answer(std::string("\x10\x04\x08\x01", 4), comTOF ? "\x48" : "\x68");
        peer.Answer("\x1C" "b", std::string("=34112345<0180000015>800000000010:\0", 36));
        pp.Ativar();
    }
    // What the printer received, once the page of the cheque (print, leave page mode, form feed) came.
    std::string Recebido(const std::string& marca = "\x1B\x0C\x1BS\x0C") {
        for (int i = 0; i < 300; ++i) {
            std::string r = peer.Received();
            if (r.find(marca) != std::string::npos) return r;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return peer.Received();
    }
    bool Logou(const std::string& l) { return std::find(log.begin(), log.end(), l) != log.end(); }
};

TEST(PosCheque, BankWithoutLayoutFallsBackToTheDefault) {
    ImpressoraCheque imp(true);
    imp.pp.ImprimirCheque(999, 1234.5, EncodeDate(2026, 12, 15), "Fornecedor", "Curitiba", "", false, 1);
    std::string r = imp.Recebido();
    imp.pp.Desativar();
    EXPECT_TRUE(imp.Logou("   Banco 999 nao encontrado, usando Banco: 341"));
    // Bank 341's amount at (45, 67) of a 154 x 93 cheque: (trunc(109 x 5.65), trunc(26 x 6.2)).
    EXPECT_NE(r.find(std::string("\x1B$\x67\x02\x1D$\xA1\x00", 8) + "#1.234,50#\n"), std::string::npos) << test::Hex(r);
    EXPECT_NE(r.find("#mil duzentos e trinta e quatro reais e cinquenta centavos#\n"), std::string::npos);
    for (const char* t : {"Fornecedor\n", "Curitiba\n", "15\n", "Dezembro\n", "2026\n"})
        EXPECT_NE(r.find(t), std::string::npos) << t;
    EXPECT_NE(r.find(std::string("\x1BT\x01", 3)), std::string::npos);  // page mode bottom to top
    EXPECT_EQ(imp.pp.ConfigModoPagina.Altura, 858);
}

TEST(PosCheque, ReadsTheBankFromTheCMC7Line) {
    ImpressoraCheque imp(true);
    imp.pp.ImprimirCheque(1, 10, EncodeDate(2026, 1, 2), "A", "B", "C", true, 1);
    imp.pp.Desativar();
    EXPECT_TRUE(imp.Logou("   Usando CodBanco 341, lido do CMC7"));
    EXPECT_EQ(imp.pp.LeituraCheque, "=34112345<0180000015>800000000010:");
}

TEST(PosCheque, TheWaitForTheChequeIsBounded) {
    ImpressoraCheque imp(false);  // the printer never reports the cheque at the top of form
    std::vector<TDAZaPosOperacaoCheque> ops;
    imp.pp.OnAguardarCheque = [&](TDAZaPosPrinterStatus, TDAZaPosOperacaoCheque o, bool&) {
        if (o != agcSleep) ops.push_back(o);
    };
    auto inicio = std::chrono::steady_clock::now();
    try {
        imp.pp.ImprimirCheque(341, 10, EncodeDate(2026, 1, 2), "A", "B", "C", true, 1);
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Message(),
                  "Tempo esgotado aguardando o cheque. Verifique se o cheque foi inserido na impressora");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.front(), agcImpressao);
    EXPECT_EQ(ops.back(), agcCancelado);  // the cheque is ejected
    EXPECT_NE(imp.Recebido("\x10\x05\x03\x18").find("\x10\x05\x03\x18"), std::string::npos);
    imp.pp.Desativar();
}

}  // namespace
}  // namespace vantre
