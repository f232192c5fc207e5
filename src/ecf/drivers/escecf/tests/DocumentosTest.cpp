// The ESC/ECF documents on a scripted printer: each operation's frame as the rules write it and
// what its reply leaves in the reply memory; the consumer's identification before the close; the
// bounded recoveries of the Z reduction; cancelling with the CCD reversals; the payment walk of a
// linked voucher; report chunks and the line layout by brand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EscECFDocumentosTeste.h"
#include "ecf/DAZaECFErros.h"

namespace vantre::test {
namespace {

using std::string;
using std::vector;

const string kCabecalho = "000010|17122026101010|1800|SERIE01|";

TEST(EscECFDocumentos, EachOperationSendsItsFrame) {
    const string nul(1, '\0');
    const struct Caso {
        const char* nome;
        string marca;
        std::function<void(TDAZaECFEscECF&)> executa;
        int cmd;
        vector<string> params;
        string dados;
        vector<std::pair<string, string>> memoria;  // what the reply memory holds afterwards
        bool atualiza = false;                      // saved with the gross sale read again
    } casos[] = {
        {"open with consumer", "EPSON",
         [](TDAZaECFEscECF& d) {
             d.Consumidor().AtribuiConsumidor("123.456.789-01", "JOSE DA SILVA", "RUA A, 1");
             d.AbreCupom();
             EXPECT_TRUE(d.Consumidor().Enviado());
         },
         1, {"12345678901", "JOSE DA SILVA", "RUA A, 1"}, kCabecalho,
         {{"COO", "000010"}, {"VendaBruta", "1800"}, {"NumSerie", "SERIE01"}}},
        {"item code 7, 1.5 with 3 decimals", "EPSON",
         [](TDAZaECFEscECF& d) { d.VendeItem("7", "CAFE", "TT01", 1.5, 2.5, 0, "U.N", "$", "D", -1); }, 2,
         {"007", "CAFE", "TT01", "UN", "1500", "3", "250", "2", "T"}, "1|375|375|",
         {{"NumUltItem", "1"}, {"TotalItem", "375"}, {"SubTotal", "375"}}, true},
        {"long code cut to 14", "OUTRA",
         [](TDAZaECFEscECF& d) { d.VendeItem("12345678901234567890", "X", "F1", 1, 1, 0, "", "$", "D", -1); }, 2,
         {"12345678901234", "X", "F1", "", "1000", "3", "100", "2", "T"}, "1|100|100|", {}, true},
        {"subtotal discount", "EPSON", [](TDAZaECFEscECF& d) { d.SubtotalizaCupom(-1.5, "MSG"); }, 29,
         {"0", "1", "150"}, "220|", {{"SubTotal", "220"}}},
        {"payment, means 0 sent as 7", "EPSON",
         [](TDAZaECFEscECF& d) {
             d.EfetuaPagamento("01", 2.5, "OBS", true, 0);
             EXPECT_DOUBLE_EQ(d.TotalPago(), 2.5);
         },
         4, {"01", "250", "1", "OBS", "7"}, "125|",
         {{"NumPagtos", "1"}, {"Pagto1", "01|2,5|7"}, {"TotalAPagar", "125"}, {"TotalPago", "250"}}},
        {"payment, means 9 sent as 7", "EPSON", [](TDAZaECFEscECF& d) { d.EfetuaPagamento("02", 1, "", false, 9); },
         4, {"02", "100", "1", "", "7"}, "", {{"TotalAPagar", "000"}, {"Pagto1", "02|1|7"}}},
        {"payment, means 3", "EPSON", [](TDAZaECFEscECF& d) { d.EfetuaPagamento("02", 1, "", false, 3); }, 4,
         {"02", "100", "1", "", "3"}, "0|", {}},
        {"report index 0", "EPSON", [](TDAZaECFEscECF& d) { d.AbreRelatorioGerencial(0); }, 12, {"1"}, kCabecalho,
         {{"COO", "000010"}}},
        {"report index 1", "EPSON", [](TDAZaECFEscECF& d) { d.AbreRelatorioGerencial(1); }, 12, {"1"}, kCabecalho, {}},
        {"report index 3", "EPSON", [](TDAZaECFEscECF& d) { d.AbreRelatorioGerencial(3); }, 12, {"3"}, kCabecalho, {}},
        {"withdrawal", "EPSON", [](TDAZaECFEscECF& d) { d.Sangria(10, "TROCO", "", "", 0); }, 23,
         {"2", "1000", "TROCO" + nul}, kCabecalho, {{"COO", "000010"}}},
        {"supply", "EPSON", [](TDAZaECFEscECF& d) { d.Suprimento(5.25, "", "", "", 0); }, 23, {"1", "525", nul},
         kCabecalho, {}},
        {"fiscal memory by dates", "EPSON",
         [](TDAZaECFEscECF& d) { d.LeituraMemoriaFiscal(EncodeDate(2026, 12, 1), EncodeDate(2026, 12, 17), false); },
         22, {"0", "1", "1", "01122026", "17122026"}, "", {}},
        {"fiscal memory by reductions, short", "EPSON", [](TDAZaECFEscECF& d) { d.LeituraMemoriaFiscal(1, 5, true); },
         22, {"0", "2", "2", "1", "5"}, "", {}},
        {"summer time", "EPSON", [](TDAZaECFEscECF& d) { d.MudaHorarioVerao(true); }, 80, {"1"}, "", {}},
        {"drawer", "EPSON", [](TDAZaECFEscECF& d) { d.AbreGaveta(); }, 6, {}, "", {}},
        {"cut", "EPSON", [](TDAZaECFEscECF& d) { d.CortaPapel(true); }, 11, {}, "", {}},
        {"partial item cancel", "EPSON", [](TDAZaECFEscECF& d) { d.CancelaItemVendidoParcial(2, 0.5); }, 151,
         {"2", "500"}, "100|900|", {{"TotalItem", "100"}, {"SubTotal", "900"}}},
        {"item discount cancel", "EPSON", [](TDAZaECFEscECF& d) { d.CancelaDescontoAcrescimoItem(2, "A"); }, 28,
         {"1", "2"}, "", {}},
        {"payment reversal", "EPSON", [](TDAZaECFEscECF& d) { d.EstornaPagamento("01", "02", 3, "X"); }, 19,
         {"01", "02", "300", "1", "X"}, kCabecalho, {{"NumSerie", "SERIE01"}}},
        {"non-fiscal voucher with consumer", "EPSON",
         [](TDAZaECFEscECF& d) {
             d.AbreNaoFiscal("123", "ANA", "");
             EXPECT_FALSE(d.Consumidor().Atribuido());  // cleared: the voucher carries it
         },
         16, {"123", "ANA", ""}, kCabecalho, {{"COO", "000010"}}},
        {"non-fiscal item", "EPSON", [](TDAZaECFEscECF& d) { d.RegistraItemNaoFiscal("01", 5, "nao enviado"); }, 17,
         {"01", "500"}, "1|500|", {{"NumUltItem", "1"}, {"SubTotal", "500"}}, true},
        {"X reading to lines", "EPSON",
         [](TDAZaECFEscECF& d) {
             vector<string> linhas;
             d.LeituraXSerial(linhas);
             EXPECT_EQ(linhas, (vector<string>{"LEITURA X", "TOTAL 10"}));
         },
         20, {"1"}, "LEITURA X\r\nTO|TAL 10\r\n|", {}},
        {"coupon XML", "EPSON", [](TDAZaECFEscECF& d) { EXPECT_EQ(d.CapturaXMLCupom("1", "2", 3), "<a></a>"); }, 150,
         {"3", "1", "2"}, "<a>|</a>|", {}},
        {"item cancel", "EPSON", [](TDAZaECFEscECF& d) { d.CancelaItemVendido(3); }, 3, {"3"}, "100|",
         {{"SubTotal", "100"}}},
        {"subtotal discount cancel", "EPSON", [](TDAZaECFEscECF& d) { d.CancelaDescontoAcrescimoSubTotal('D'); }, 30,
         {"0"}, "300|", {{"SubTotal", "300"}}},
        {"second copy of the CCD", "EPSON", [](TDAZaECFEscECF& d) { d.SegundaViaVinculado(); }, 14, {}, "", {}},
        {"PAF on a Bematech", "BEMATECH",
         [](TDAZaECFEscECF& d) {
             d.IdentificaPAF("PAF 1.0", "ABC");
             EXPECT_EQ(d.PAF(), "ABC" + string(45, ' ') + " PAF 1.0");
         },
         24, {"ABC" + string(45, ' ') + " PAF 1.0"}, "", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EscECFDocumentos r(c.marca);
        r.Comando(c.cmd, c.params, c.dados);
        if (c.atualiza) r.Registro("4|2", "1|000000001900|");
        r.Inicia();
        r.driver.RespostasComando().Define("VendaBruta", "1800");
        EXPECT_NO_THROW(c.executa(r.driver));
        EXPECT_EQ(r.driver.RespostasComando().Valor("VendaBruta"), c.atualiza ? "1900" : "1800") << c.nome;
        for (const auto& [nome, valor] : c.memoria) EXPECT_EQ(r.driver.RespostasComando().Valor(nome), valor) << c.nome;
        EXPECT_TRUE(r.Conclui()) << c.nome;
    }
}

TEST(EscECFDocumentos, AnItemDiscountFollowsTheItem) {
    EscECFDocumentos r("EPSON");
    r.Comando(2, {"001", "CAFE", "TT01", "UN", "1000", "3", "1000", "2", "T"}, "1|1000|1000|");
    r.Registro("4|2", "1|000000001800|");
    r.Comando(27, {"0", "0", "1000", "0"}, "900|900|");
    r.Inicia();
    r.driver.VendeItem("1", "CAFE", "TT01", 1, 10, 10, "UN", "%", "D", -1);
    EXPECT_EQ(r.driver.RespostasComando().Valor("SubTotal"), "900");
    EXPECT_TRUE(r.Conclui());
}

TEST(EscECFDocumentos, SubtotalOfZeroSendsNothingButStartsThePayment) {
    EscECFDocumentos r("EPSON");
    r.Inicia();
    r.driver.SubtotalizaCupom(0, "");
    EXPECT_TRUE(r.driver.EmPagamento());
    EXPECT_TRUE(r.Conclui());
}

// The consumer's identification is sent before the close; when the printer refuses it the
// coupon is not closed without it: the refusal reaches the caller and 5 (or 18) is never sent.
TEST(EscECFDocumentos, TheConsumerIdentificationGoesFirstAndItsRefusalStopsTheClose) {
    for (const bool aceita : {true, false}) {
        for (const int fechamento : {5, 18}) {
            EscECFDocumentos r("EPSON");
            if (aceita) {
                r.Comando(149, {"12345678901", "ANA", ""});
                if (fechamento == 5) r.Comando(5, {"0", "1", "OBRIGADO\r\nVOLTE"}, "000011|17122026101010|2000|");
                else r.Comando(18, {"1", string("OBRIGADO\nVOLTE") + '\0'}, "000011|17122026101010|2000|");
            } else {
                r.Comando(149, {"12345678901", "ANA", ""}, "", 2, 1);
            }
            r.Inicia();
            r.driver.Consumidor().AtribuiConsumidor("12345678901", "ANA", "");
            auto fecha = [&] {
                if (fechamento == 5) r.driver.FechaCupom("OBRIGADO\r\nVOLTE", 0);
                else r.driver.FechaNaoFiscal("OBRIGADO\r\nVOLTE", 0);
            };
            if (aceita) {
                fecha();
                EXPECT_TRUE(r.driver.Consumidor().Enviado());
                EXPECT_EQ(r.driver.RespostasComando().Valor("COO"), "000011");
            } else {
                EXPECT_THROW(fecha(), EDAZaECFSemResposta) << fechamento;
                EXPECT_FALSE(r.driver.Consumidor().Enviado());
            }
            EXPECT_TRUE(r.Conclui()) << aceita << " " << fechamento;
        }
    }
}

// A refused clock is sent again with the printer's clock, an open coupon is cancelled first; each
// recovery once: a second refusal of the same kind reaches the caller.
TEST(EscECFDocumentos, TheZReductionRecoversEachRefusalOnce) {
    const vector<string> comData = {"17122026", "235900", "0"}, semData = {"", "", "0"};
    {
        EscECFDocumentos r("EPSON");
        r.Comando(21, comData, "", 13, 3).Comando(21, semData);
        r.Registro("4|2", "1|000000001800|");  // the memory is saved with the gross sale read again
        r.Inicia();
        r.driver.RespostasComando().Define("COO", "1");
        r.driver.ReducaoZ(EncodeDateTime(2026, 12, 17, 23, 59, 0));
        EXPECT_EQ(r.driver.RespostasComando().Valor("COO"), "");
        EXPECT_EQ(r.driver.RespostasComando().Valor("VendaBruta"), "1800");
        EXPECT_TRUE(r.Conclui());
        EXPECT_GE(r.pausas.Dormido(), 800);
    }
    {
        EscECFDocumentos r("EPSON");
        r.Comando(21, comData, "", 16, 3).Comando(21, semData, "", 16, 3);
        r.Inicia();
        EXPECT_THROW(r.driver.ReducaoZ(EncodeDateTime(2026, 12, 17, 23, 59, 0)), EDAZaECFSemResposta);
        EXPECT_TRUE(r.Conclui());
    }
    {
        EscECFDocumentos r("EPSON");
        r.Comando(21, semData, "", 5, 1).Comando(31, {}).Comando(21, semData, "", 5, 1);
        r.Inicia();
        EXPECT_THROW(r.driver.ReducaoZ(TDateTime()), EDAZaECFSemResposta);
        EXPECT_TRUE(r.Conclui());
    }
}

// Command 9 in chunks of at most 512 bytes ending at a line end: 1,000 characters at 48 columns
// are 21 lines, the last ended by NUL.
TEST(EscECFDocumentos, AReportLineGoesInChunksOfWholeLines) {
    EscECFDocumentos r("DARUMA");
    string texto;
    for (int i = 0; i < 1000; ++i) texto += char('A' + i % 26);
    string ajustado;
    for (size_t i = 0; i < texto.size(); i += 48) ajustado += texto.substr(i, 48) + "\n";
    ajustado.back() = '\0';
    ASSERT_EQ(ajustado.size(), 1021u);
    r.Comando(9, {ajustado.substr(0, 490)}).Comando(9, {ajustado.substr(490, 490)}).Comando(9, {ajustado.substr(980)});
    r.Inicia();
    EXPECT_EQ(r.driver.AjustaColunas(texto), ajustado);
    r.driver.LinhaRelatorioGerencial(texto, 0);
    EXPECT_TRUE(r.Conclui());
}

TEST(EscECFDocumentos, LineLayoutAndTagsByBrand) {
    const string nul(1, '\0');
    const struct {
        string marca, texto;
        int max;
        string colunas, quebras;
    } casos[] = {
        {"EPSON", "AB\r\nCD", 0, "AB\nCD" + nul, "AB\nCD" + nul},
        {"DARUMA", "", 0, nul, nul},
        {"OUTRA", "A\nB\nC", 2, "A\nB" + nul, "A\r\nB" + nul},
        {"BEMATECH", "A", 0, "A" + string(47, ' ') + nul, "A" + string(47, ' ') + nul},
        // a cut right after "<" moves two characters on: the tag stays whole
        {"OUTRA", string(47, 'x') + "<n>B", 0, string(47, 'x') + "<n>\nB" + nul, string(47, 'x') + "<n>\r\nB" + nul},
    };
    for (const auto& c : casos) {
        EscECFDocumentos r(c.marca);
        r.Inicia();
        const string colunas = r.driver.AjustaColunas(c.texto, c.max);
        EXPECT_EQ(colunas, c.colunas) << c.marca;
        EXPECT_EQ(r.driver.AjustaQuebrasDeLinha(colunas), c.quebras) << c.marca;
        EXPECT_TRUE(r.Conclui());
    }
    // Escaped line ends: ESC LF loses its ESC on a Bematech and stays elsewhere.
    for (const auto& [marca, esperado] : {std::pair<string, string>{"BEMATECH", "A\nB\r\n"}, {"OUTRA", "A\x1B\nB\r\n"}}) {
        EscECFDocumentos r(marca);
        r.Inicia();
        EXPECT_EQ(r.driver.AjustaQuebrasDeLinha("A\x1B\nB\n"), esperado) << marca;
        EXPECT_TRUE(r.Conclui());
    }
    // Tags: the brand's translation; blocks with NUL and LF escaped (and CR on an Epson), not on Daruma.
    {
        EscECFDocumentos r("BEMATECH");
        r.Inicia();
        EXPECT_EQ(r.driver.TraduzirTag("<n>"), "\x1B" "E");
        const string bloco = r.driver.TraduzirTagBloco("<code39>", "12");  // no "*" rule on ESC/ECF
        EXPECT_EQ(bloco.substr(bloco.size() - 4), EscBytes({'E', 2, '1', '2'}));
        EXPECT_NE(bloco.find(EscBytes({0x1B, 0x00})), string::npos);  // the margin's NUL bytes escaped
        EXPECT_EQ(r.driver.TraduzirTagBloco("<xyz>", "a\nb"), "a\x1B\nb");
        EXPECT_TRUE(r.Conclui());
    }
    {
        EscECFDocumentos r("DARUMA");
        r.Inicia();
        EXPECT_EQ(r.driver.TraduzirTag("<e>"), EscBytes({0x1B, 'W', 1}));
        EXPECT_EQ(r.driver.TraduzirTagBloco("<xyz>", "a\nb"), "a\nb");
        EXPECT_TRUE(r.Conclui());
    }
    {
        EscECFDocumentos r("EPSON");
        r.Inicia();
        EXPECT_EQ(r.driver.TraduzirTagBloco("<xyz>", "a\r\nb"), "a\x1B\r\x1B\nb");
        EXPECT_EQ(r.driver.TraduzirTag("<i>"), "");
        EXPECT_TRUE(r.Conclui());
    }
}

TEST(EscECFDocumentos, TheOperatorIsSentOnlyWhenItChanges) {
    for (const string atual : {"MARIA", "JOAO"}) {
        EscECFDocumentos r("EPSON");
        r.Registro("99|17", atual + "|");
        if (atual != "MARIA") r.Comando(154, {"MARIA"});
        r.Inicia();
        r.driver.IdentificaOperador("MARIA");
        EXPECT_TRUE(r.Conclui()) << atual;
    }
    EscECFDocumentos r("BEMATECH");
    r.Registro("99|05", "a|b|" + string(20, 'N') + "|");
    r.Inicia();
    r.driver.IdentificaOperador(string(20, 'N') + "XYZ");  // cut to 20: the current one
    EXPECT_TRUE(r.Conclui());
}

// The linked voucher walks the payments of the memory to its payment: the sequence sent counts the
// payments before it (on an Epson only those whose form allows a linked voucher).
TEST(EscECFDocumentos, TheLinkedVoucherFindsItsPayment) {
    const string resposta = "000012|17122026101010|1800|SERIE01|3|1|0|";
    for (const string marca : {"OUTRA", "EPSON"}) {
        EscECFDocumentos r(marca);
        if (marca == "EPSON") r.Registro("14", "01|DINHEIRO|0|02|CARTAO|1|");
        r.Comando(8, {marca == "EPSON" ? "2" : "3", "02", "1", "1", "", "", ""}, resposta);
        r.Inicia();
        auto& m = r.driver.RespostasComando();
        m.Define("NumPagtos", "3");
        m.Define("Pagto1", "01|10|7");
        m.Define("Pagto2", "02|5|7");
        m.Define("Pagto3", "02|7,5|7");
        r.driver.AbreCupomVinculado("", "02", "", 7.5);
        EXPECT_EQ(m.Valor("Pagto3"), "*02|7,5|7") << marca;
        EXPECT_EQ(m.Valor("SeqPagto"), "3");
        EXPECT_EQ(m.Valor("NumParcelaFalta"), "0");
        EXPECT_FALSE(r.driver.EmPagamento());
        EXPECT_TRUE(r.Conclui()) << marca;
    }
}

// Cancelling: an open coupon with 31; after a CCD the vouchers are reversed first (13, each
// closed with 10) and the coupon that opened them is cancelled with 7.
TEST(EscECFDocumentos, CancellingACouponReversesItsCCDsFirst) {
    {
        EscECFDocumentos r("EPSON");
        r.Registro("16|5", "10|");
        r.Comando(31, {});
        r.Registro("4|2", "1|000000001800|");  // the emptied memory is saved with the gross sale
        r.Inicia();
        r.driver.CancelaCupom(0);
        EXPECT_TRUE(r.Conclui());
    }
    {
        EscECFDocumentos r("EPSON");
        r.Registro("16|5", "0|").Registro("16|4", "0|").Registro("8", "17122026|0|15|");
        r.Registro("1|1", "1|000020|");
        r.Registro("99|09", "27|");  // the last document is a CCD
        r.Comando(13, {"20", "", "", ""}, "000020|17122026101010|1800|SERIE01|1|1|");
        r.Comando(10, {"1"}, "000020|17122026101010|1800|");
        r.Comando(13, {"19", "", "", ""}, "", 5, 2);
        r.Comando(7, {"19"});
        r.Inicia();
        r.driver.CancelaCupom(0);
        EXPECT_FALSE(r.driver.EmPagamento());
        EXPECT_TRUE(r.Conclui());
    }
    {
        // Refused with 11 while paying: the coupon is the last one, cancelled as such.
        EscECFDocumentos r("OUTRA");
        r.Registro("16|5", "11|");
        r.Comando(31, {}, "", 11, 1);
        r.Registro("16|5", "0|").Registro("16|4", "0|").Registro("8", "17122026|0|15|");
        r.Registro("1|1", "1|000021|");
        r.Comando(7, {"21"});
        r.Registro("4|2", "1|000000001800|");
        r.Inicia();
        r.driver.SubtotalizaCupom(0, "");
        r.driver.CancelaCupom(0);
        EXPECT_FALSE(r.driver.EmPagamento());
        EXPECT_TRUE(r.Conclui());
    }
    {
        // 7 refused with 5/10 (CCDs still open after the coupon): reversed forwards, then the
        // coupon cancelled by its COO.
        EscECFDocumentos r("EPSON");
        r.Registro("16|5", "0|").Registro("16|4", "0|").Registro("8", "17122026|0|15|");
        r.Registro("1|1", "1|000020|");
        r.Registro("99|09", "1|");
        r.Comando(7, {"20"}, "", 5, 10);
        r.Comando(13, {"21", "", "", ""}, "000022|17122026101010|1800|SERIE01|1|1|");
        r.Comando(10, {"1"}, "000022|17122026101010|1800|");
        r.Comando(13, {"22", "", "", ""}, "", 5, 2);
        r.Registro("16|5", "0|").Registro("16|4", "0|").Registro("8", "17122026|0|15|");
        r.Registro("1|1", "1|000023|");
        r.Comando(7, {"20"});
        r.Registro("4|2", "1|000000001800|");
        r.Inicia();
        r.driver.CancelaCupom(0);
        EXPECT_TRUE(r.Conclui());
    }
    {
        // A Bematech that refuses 7 with 2/2 and has no CCD to reverse.
        EscECFDocumentos r("BEMATECH");
        r.Registro("16|5", "0|").Registro("16|4", "0|").Registro("8", "17122026|0|15|");
        r.Registro("1|1", "1|000022|");
        r.Comando(7, {"22"}, "", 2, 2);
        r.Comando(13, {"22", "", "", ""}, "", 5, 2);
        r.Inicia();
        try {
            r.driver.CancelaCupom(0);
            ADD_FAILURE() << "sem erro";
        } catch (const EDAZaECFErro& e) {
            EXPECT_EQ(e.Message(), "Cancelamento não permitido");
        }
        EXPECT_TRUE(r.Conclui());
    }
}

}  // namespace
}  // namespace vantre::test
