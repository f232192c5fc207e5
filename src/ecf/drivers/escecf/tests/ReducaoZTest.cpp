// The data of the last Z reduction on a scripted ESC/ECF printer: the Z-data register with its
// totalizers (Daruma's name/amount pairs, rates as hundredths or decimals), the Epson extension
// walked with every position checked, and the Bematech fallback through the fiscal-memory reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EscECFDocumentosTeste.h"
#include "ecf/DAZaECFErros.h"

namespace vantre::test {
namespace {

using std::string;
using std::vector;

// The fourteen fields of a "17|" reply before its totalizers.
const string kZ = "5|16122026|16122026235959|2|100|120|x|250000|100|200|300|10|20|30|";

// The reads before the Z register: the header of the record (clock, serial number, store by
// brand), the rate table and the current CRZ.
void RoteiroCabecalhoZ(EscECFDocumentos& r, const string& marca, const string& crz = "5") {
    r.Registro("9", "17122026101010|");
    r.Registro("15|4", "SERIE01|");
    if (marca == "EPSON") r.Registro("99|15", "0|1|2|3|4|5|6|7|8|002|");
    else if (marca == "DARUMA") r.Registro("200|129", "002|");
    else if (marca == "BEMATECH") r.Registro("99|5", "x|002|");
    r.Registro("5", "01|T|1800|000000001000|02|T|0700|0|");
    r.Registro("1|4", "4|" + crz + "|");
}

TEST(EscECFReducaoZ, TheZRegisterWithItsTotalizers) {
    EscECFDocumentos r("OUTRA");
    RoteiroCabecalhoZ(r, "OUTRA");
    r.Registro("17|5", kZ + "T|18,00|5000|T|700|1000|F1|0|1000|F3|0|500|N1|0|300|F2|");
    r.Registro("8", "16122026|0|100|000000123456|");
    r.Inicia();
    const string ini = r.driver.DadosUltimaReducaoZ();
    TDAZaECFDadosRZ& z = r.driver.DadosReducaoZClass();
    EXPECT_EQ(z.CRZ, 5);
    EXPECT_EQ(z.CRO, 2);
    EXPECT_EQ(z.COO, 120);
    EXPECT_EQ(z.NumeroCOOInicial, "100");
    EXPECT_EQ(z.DataDoMovimento(), EncodeDate(2026, 12, 16));
    EXPECT_EQ(z.DataHoraEmissao, EncodeDateTime(2026, 12, 16, 23, 59, 59));
    EXPECT_DOUBLE_EQ(z.ValorVendaBruta, 2500);
    EXPECT_DOUBLE_EQ(z.DescontoICMS, 1);
    EXPECT_DOUBLE_EQ(z.AcrescimoICMS, 2);
    EXPECT_DOUBLE_EQ(z.CancelamentoICMS, 3);
    EXPECT_DOUBLE_EQ(z.CancelamentoISSQN, 0.3);
    EXPECT_DOUBLE_EQ(z.ValorGrandeTotal, 1234.56);
    ASSERT_EQ(z.TodasAliquotas.Count(), 2);
    EXPECT_DOUBLE_EQ(z.TodasAliquotas[0].Total, 50);  // 18 % matched as "18,00"
    EXPECT_DOUBLE_EQ(z.TodasAliquotas[1].Total, 10);  // 7 % matched as 700 hundredths
    EXPECT_DOUBLE_EQ(z.SubstituicaoTributariaICMS, 15);  // F1 10.00 + F3 5.00, F2 absent
    EXPECT_DOUBLE_EQ(z.NaoTributadoICMS, 3);
    EXPECT_DOUBLE_EQ(r.driver.TotalizadorDaRZ("T", 12), -1);
    EXPECT_DOUBLE_EQ(r.driver.TotalizadorDaRZ("F2", 0), -1);  // a name without rate and amount
    EXPECT_NE(ini.find("NumCRZ = 000005"), string::npos) << ini;
    EXPECT_TRUE(r.Conclui());
}

TEST(EscECFReducaoZ, DarumaGivesNameAndAmountPairs) {
    for (const string marca : {"DARUMA", "OUTRA"}) {
        EscECFDocumentos r(marca);
        RoteiroCabecalhoZ(r, marca);
        r.Registro("17|5", kZ + "F1|500|");
        r.Registro("8", "16122026|0|100|0|");
        r.Inicia();
        r.driver.DadosUltimaReducaoZ();
        EXPECT_DOUBLE_EQ(r.driver.TotalizadorDaRZ("F1", 0), marca == "DARUMA" ? 5.0 : -1.0) << marca;
        if (marca == "DARUMA") EXPECT_DOUBLE_EQ(r.driver.DadosReducaoZClass().SubstituicaoTributariaICMS, 5);
        EXPECT_TRUE(r.Conclui()) << marca;
    }
}

TEST(EscECFReducaoZ, ErrorsOfTheZRegister) {
    {
        EscECFDocumentos r("OUTRA");
        RoteiroCabecalhoZ(r, "OUTRA", "x");
        r.Inicia();
        try {
            r.driver.DadosUltimaReducaoZ();
            ADD_FAILURE();
        } catch (const EDAZaECFErro& e) {
            EXPECT_EQ(e.Message(), "Erro ao obter CRZ atual");
        }
        EXPECT_TRUE(r.Conclui());
    }
    {
        // Three empty replies, then the error naming the CRZ.
        EscECFDocumentos r("OUTRA");
        RoteiroCabecalhoZ(r, "OUTRA");
        r.Registro("17|5", "").Registro("17|5", "").Registro("17|5", "");
        r.Inicia();
        try {
            r.driver.DadosUltimaReducaoZ();
            ADD_FAILURE();
        } catch (const EDAZaECFErro& e) {
            EXPECT_EQ(e.Message(), "Erro ao obter Dados da Redução Z: 5");
        }
        EXPECT_TRUE(r.Conclui());
    }
    {
        EscECFDocumentos r("OUTRA");
        RoteiroCabecalhoZ(r, "OUTRA");
        r.Registro("17|5", "Erro: CRZ inexistente|");
        r.Inicia();
        try {
            r.driver.DadosUltimaReducaoZ();
            ADD_FAILURE();
        } catch (const EDAZaECFErro& e) {
            EXPECT_EQ(e.Message(), "Erro: CRZ inexistente");
        }
        EXPECT_TRUE(r.Conclui());
    }
}

// "99|30&" + CRZ: counters and the grand total at positions found by walking the counts; a reply
// shorter than a position names the register.
TEST(EscECFReducaoZ, TheEpsonExtensionIsWalkedWithinItsReply) {
    vector<string> p(49, "0");
    const vector<std::pair<int, string>> valores = {{11, "7"},  {14, "8"},  {15, "9"},   {16, "10"}, {17, "11"},
                                                     {19, "12"}, {22, "123456"}, {41, "2"}, {42, "F1"}, {43, "N1"},
                                                     {44, "300"}, {45, "200"}, {46, "1"}, {47, "IS1"}, {48, "100"}};
    for (const auto& [i, v] : valores) p[size_t(i)] = v;
    auto junta = [](const vector<string>& campos, size_t n) {
        string r;
        for (size_t i = 0; i < n; ++i) r += campos[i] + "|";
        return r;
    };
    for (const size_t tamanho : {size_t(49), size_t(40)}) {
        EscECFDocumentos r("EPSON");
        RoteiroCabecalhoZ(r, "EPSON");
        r.Registro("17|5", kZ);
        r.Registro("99|30&5", junta(p, tamanho));
        r.Inicia();
        if (tamanho == 49) {
            r.driver.DadosUltimaReducaoZ();
            TDAZaECFDadosRZ& z = r.driver.DadosReducaoZClass();
            EXPECT_EQ(z.GNF, 7);
            EXPECT_EQ(z.CCF, 8);
            EXPECT_EQ(z.CFD, 9);
            EXPECT_EQ(z.CCDC, 10);
            EXPECT_EQ(z.GRG, 11);
            EXPECT_EQ(z.CFC, 12);
            EXPECT_DOUBLE_EQ(z.ValorGrandeTotal, 1234.56);
            EXPECT_DOUBLE_EQ(z.SubstituicaoTributariaICMS, 3);
            EXPECT_DOUBLE_EQ(z.NaoTributadoICMS, 2);
            EXPECT_DOUBLE_EQ(z.IsentoISSQN, 1);
        } else {
            try {
                r.driver.DadosUltimaReducaoZ();
                ADD_FAILURE();
            } catch (const EDAZaECFErro& e) {
                EXPECT_NE(e.Message().find("99|30&5"), string::npos) << e.Message();
            }
        }
        EXPECT_TRUE(r.Conclui()) << tamanho;
    }
}

// A Bematech whose Z register reports another reduction: the fields come from the text of the
// fiscal-memory reading of that CRZ; a reading without its line leaves them unknown.
TEST(EscECFReducaoZ, ABematechWithAnotherCRZReadsTheFiscalMemory) {
    auto celulas = [](const string& a, const string& b) { return a + string(24 - a.size(), ' ') + b; };
    string linhaCRZ = "0005" + string(7, ' ') + "002" + string(2, ' ') + "000000120" + string(2, ' ') + "16/12/2026";
    const string leitura = "LEITURA DA MEMORIA FISCAL\r\nCRZ   CRO   COO\r\n" + linhaCRZ + "\r\n----\r\n" +
                           "000012 2.500,00\r\n" + celulas("DT=1,00", "AT=2,00") + "\r\n" +
                           celulas("T18,00%=50,00", "F1=10,00") + "\r\n" + celulas("F1=4,00", "CS=x") + "\r\n" +
                           string(40, '-') + "\r\n" + celulas("N1=9,00", "") + "\r\n";
    for (const bool comLinha : {true, false}) {
        EscECFDocumentos r("BEMATECH");
        RoteiroCabecalhoZ(r, "BEMATECH");
        r.Registro("17|5", "4|16122026|");
        r.Comando(22, {"1", "1", "2", "5", "5"}, comLinha ? leitura + "|" : "NADA|");
        r.Registro("8", "16122026|0|100|000000123456|");
        r.Inicia();
        r.driver.DadosUltimaReducaoZ();
        TDAZaECFDadosRZ& z = r.driver.DadosReducaoZClass();
        EXPECT_DOUBLE_EQ(z.ValorGrandeTotal, 1234.56);
        if (comLinha) {
            EXPECT_EQ(z.CRZ, 5);
            EXPECT_EQ(z.CRO, 2);
            EXPECT_EQ(z.COO, 120);
            EXPECT_EQ(z.CFC, 12);
            EXPECT_EQ(z.DataDoMovimento(), EncodeDate(2026, 12, 16));
            EXPECT_DOUBLE_EQ(z.ValorVendaBruta, 2500);
            EXPECT_DOUBLE_EQ(z.DescontoICMS, 1);
            EXPECT_DOUBLE_EQ(z.AcrescimoICMS, 2);
            ASSERT_EQ(z.TodasAliquotas.Count(), 2);
            EXPECT_DOUBLE_EQ(z.TodasAliquotas[0].Total, 50);
            EXPECT_DOUBLE_EQ(z.SubstituicaoTributariaICMS, 10);  // "F1" once; the second F1 is not F2
            EXPECT_LT(z.CancelamentoISSQN, 0.5);                  // "x" is no number: not taken
        } else {
            EXPECT_EQ(z.CRZ, -1);
            EXPECT_EQ(z.COO, -1);
            EXPECT_EQ(z.CFC, -1);
        }
        EXPECT_TRUE(r.Conclui()) << comLinha;
    }
}

}  // namespace
}  // namespace vantre::test
