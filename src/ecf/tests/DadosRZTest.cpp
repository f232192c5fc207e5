// The Z-reduction record and its text, its gathering through the component, the coupon footer and
// the names of the daily files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "ecf/DAZaECFCAT52.h"
#include "ecf/DAZaECFDadosRZ.h"
#include "ecf/DAZaECFRodape.h"
#include "support/CaminhosTeste.h"
#include "support/Golden.h"
#include "support/ecf/DAZaECFGravador.h"
#include "support/ecf/DonoECFTeste.h"

namespace vantre {
namespace {

std::string GoldenECF(const std::string& nome, const std::string& atual) {
    return test::Golden(test::NasFontes("src/ecf/tests/golden"), nome, atual);
}

// Returns an owning pointer because AdicionaAliquota takes the rate over. The type letter decides
// the list it joins: T goes to ICMS and S to ISSQN.
std::unique_ptr<TDAZaECFAliquota> AliquotaDoDia(const char* indice, double valor, char tipo, double total) {
    auto a = std::make_unique<TDAZaECFAliquota>();
    a->Indice = indice;
    a->Aliquota = valor;
    a->SetTipo(tipo);
    a->Total = total;
    return a;
}

// Sets a counter, a rate, a total, a payment form, a serial number and a date first, so the bare
// section names prove that Clear leaves none of them to be written.
TEST(ECFDadosRZ, AClearedRecordWritesOnlyItsSections) {
    TDAZaECFDadosRZ z;
    z.COO = 12;
    z.AdicionaAliquota(AliquotaDoDia("01", 18, 'T', 1));
    z.TotalizadoresNaoFiscais.New();
    z.MeiosDePagamento.New();
    z.NumeroDeSerie = "X";
    z.DataHoraEmissao = EncodeDateTime(2024, 3, 1, 0, 0, 0);
    z.Clear();
    EXPECT_EQ(z.MontaDadosReducaoZ(), "[ECF]\r\n\r\n[Totalizadores]\r\n\r\n[OutrasICMS]\r\n\r\n");
    EXPECT_TRUE(z.ICMS.Vazia());
    EXPECT_TRUE(z.TodasAliquotas.Vazia());
    // -1 means the figure is not known. It has to differ from 0, which is a valid amount for a day
    // without sales.
    EXPECT_EQ(z.VendaLiquida, -1);
    EXPECT_TRUE(z.DataHoraEmissao.IsZero());
}

TEST(ECFDadosRZ, TheWholeText) {
    TDAZaECFDadosRZ z;
    z.DataDaImpressora = EncodeDateTime(2024, 3, 2, 0, 5, 0);
    // The movement is dated the day before the printer's date: the day was closed shortly after
    // midnight.
    z.SetDataDoMovimento(EncodeDateTime(2024, 3, 1, 23, 59, 0));
    z.DataHoraEmissao = EncodeDateTime(2024, 3, 2, 0, 5, 7);
    z.NumeroDeSerie = "BE0509SC56541010164";
    z.NumeroDoECF = "001";
    z.NumeroDaLoja = "001";
    z.NumeroCOOInicial = "004500";
    z.COO = 4567;
    z.CRZ = 321;
    z.CRO = 0;
    // One counter is written twice, as NumNFC and as NumGNFC, both padded to six digits.
    z.GNFC = 7;
    z.CCF = 1234567;
    z.ValorGrandeTotal = 123456.785;
    z.DescontoICMS = 5;
    z.CancelamentoICMS = 0;
    z.TotalTroco = 0.5;
    z.IsentoICMS = 10.25;
    z.AdicionaAliquota(AliquotaDoDia("01", 18, 'T', 100));
    // Written as "02S0700 = 10,00": the index, the type letter, the rate in hundredths with four
    // digits, then the total.
    z.AdicionaAliquota(AliquotaDoDia("02", 7, 'S', 10));
    z.AdicionaAliquota(AliquotaDoDia("03", 12.5, 'T', 0));
    auto& cnf = z.TotalizadoresNaoFiscais.New();
    cnf.Indice = "1";
    cnf.Descricao = "SANGRIA";
    cnf.Total = 50;
    cnf.Contador = 3;
    auto& cnf2 = z.TotalizadoresNaoFiscais.New();
    // An index and a counter wider than the fields used for them: "1" is filled to two characters
    // and 3 to four digits in the lines checked below.
    cnf2.Indice = "123";
    cnf2.Descricao = "SUPRIMENTO";
    cnf2.Total = 25;
    cnf2.Contador = 12345;
    auto& rg = z.RelatorioGerencial.New();
    rg.Indice = "01";
    rg.Descricao = "TEF";
    rg.Contador = 2;
    auto& fpg = z.MeiosDePagamento.New();
    fpg.Indice = "01";
    fpg.Descricao = "DINHEIRO";
    fpg.Total = 60.5;
    // The 12.5 rate sold nothing that day and is counted all the same.
    EXPECT_EQ(z.ICMS.Count(), 2);
    EXPECT_EQ(z.ISSQN.Count(), 1);
    // Comparing addresses shows that the lists by type refer to the same objects as
    // TodasAliquotas, so a change made through one is seen through the other.
    EXPECT_EQ(&z.ISSQN[0], &z.TodasAliquotas[1]);
    z.CalculaValoresVirtuais();
    const std::string texto = z.MontaDadosReducaoZ();
    // These few lines are spelled out here so that the padding and number formats are checked
    // apart from the stored text.
    EXPECT_NE(texto.find("\r\nNumCOO = 004567\r\n"), std::string::npos);
    EXPECT_NE(texto.find("\r\nNumNFC = 000007\r\nNumGNFC = 000007\r\n"), std::string::npos);
    EXPECT_NE(texto.find("\r\n02S0700 = 10,00\r\n"), std::string::npos);
    EXPECT_NE(texto.find("\r\n1 _SANGRIA = 50,00\r\n"), std::string::npos);
    EXPECT_NE(texto.find("\r\nCON_SANGRIA = 0003\r\n"), std::string::npos);
    EXPECT_EQ(texto, GoldenECF("dados_reducao_z.txt", texto));
}

TEST(ECFDadosRZ, DerivedValues) {
    TDAZaECFDadosRZ z;
    z.CalculaValoresVirtuais();  // nothing known
    EXPECT_EQ(z.ValorVendaBruta, -1);
    EXPECT_EQ(z.VendaLiquida, -1);
    EXPECT_EQ(z.TotalICMS, -1);
    EXPECT_EQ(z.TotalOperacaoNaoFiscal, -1);

    z.AdicionaAliquota(AliquotaDoDia("01", 18, 'T', 60));
    z.AdicionaAliquota(AliquotaDoDia("02", 12, 'T', 40));
    z.DescontoICMS = 5;
    z.CalculaValoresVirtuais();
    // Gross is the rates plus the discount, 60 + 40 + 5, and net takes the discount off again.
    // TotalISSQN is still -1 at this point, and an unknown figure must not enter the sum, or the
    // gross would come out as 104.
    EXPECT_DOUBLE_EQ(z.ValorVendaBruta, 105);
    EXPECT_DOUBLE_EQ(z.VendaLiquida, 100);
    EXPECT_DOUBLE_EQ(z.TotalICMS, 100);
    EXPECT_EQ(z.TotalISSQN, -1);  // no ISS rate

    TDAZaECFDadosRZ w;  // figures the printer reported stay
    w.ValorVendaBruta = 200;
    w.VendaLiquida = 150;
    w.AdicionaAliquota(AliquotaDoDia("01", 18, 'T', 60));
    w.CalculaValoresVirtuais();
    // The single rate would give 60 for both figures, so 200 and 150 show that a known value is
    // never recalculated.
    EXPECT_DOUBLE_EQ(w.ValorVendaBruta, 200);
    EXPECT_DOUBLE_EQ(w.VendaLiquida, 150);
}

TEST(ECFDadosRZ, GatheredThroughTheComponent) {
    test::TDonoECFTeste dono(false);
    auto& d = dono.Cria<test::TDAZaECFGravador>();
    // Answers keyed by the name of the reader. All are texts, so the counters have to be
    // converted: "004567" becomes 4567 and "x" becomes 0.
    d.Textos = {{"NumCupom", "004567"}, {"NumSerie", "ABC123"}, {"NumCRZ", "x"}, {"NumCOOInicial", "004500"}};
    d.Valores = {{"GrandeTotal", 1000}, {"VendaBruta", 150}, {"TotalDescontos", 5}, {"TotalTroco", 2},
                 {"DataHora", EncodeDateTime(2024, 3, 2, 0, 5, 0).Value},
                 {"DataMovimento", EncodeDateTime(2024, 3, 1, 12, 0, 0).Value}};
    // Three cases for the filter: no rate and letters as code, no rate but a numeric code, and a
    // full ISS rate. Only the first is dropped, which gives the count of 2 below.
    TDAZaECFAliquota zero, indice, iss;
    zero.Indice = "TT";  // no rate and a code with letters: left out
    indice.Indice = "04";
    iss.Indice = "05";
    iss.Aliquota = 5;
    iss.SetTipo('S');
    iss.Total = 30;
    d.TabelaAliquotas = {zero, indice, iss};
    TDAZaECFComprovanteNaoFiscal cnf;
    cnf.Indice = "01";
    cnf.Descricao = "SANGRIA";
    cnf.Total = 20;
    d.TabelaCNF = {cnf};
    const std::string texto = d.DadosReducaoZ();
    EXPECT_EQ(d.DadosReducaoZClass().TodasAliquotas.Count(), 2);
    EXPECT_EQ(d.DadosReducaoZClass().CRZ, 0);  // a counter that is not a number reads 0
    EXPECT_DOUBLE_EQ(d.DadosReducaoZClass().TotalOperacaoNaoFiscal, 20);
    EXPECT_DOUBLE_EQ(d.DadosReducaoZClass().TotalTroco, 2);
    // The driver was given no value for cancellations. After gathering, the figure is 0 and no
    // longer the -1 of an unknown one.
    EXPECT_DOUBLE_EQ(d.DadosReducaoZClass().CancelamentoICMS, 0);
    EXPECT_EQ(texto, GoldenECF("dados_reducao_z_base.txt", texto));
    // Through the component: the readers are the component's, the tables loaded there.
    for (const char* chamada : {"DataHora", "NumSerie", "NumCupom", "CarregaAliquotas", "LerTotaisAliquota",
                                "CarregaComprovantesNaoFiscais", "CarregaFormasPagamento"})
        EXPECT_NE(std::find(dono.Chamadas.begin(), dono.Chamadas.end(), chamada), dono.Chamadas.end()) << chamada;

    // A driver without the rates' totals adds no rate at all; the other figures stay.
    d.LeTotais = false;
    // Runs on the same record as before. The empty lists show that nothing from the first
    // gathering is carried over.
    d.DadosReducaoZ();
    EXPECT_TRUE(d.DadosReducaoZClass().TodasAliquotas.Vazia());
    EXPECT_EQ(d.DadosReducaoZClass().COO, 4567);
    EXPECT_TRUE(d.DadosReducaoZClass().TotalizadoresNaoFiscais.Vazia());  // its totals failed too
    EXPECT_DOUBLE_EQ(d.DadosReducaoZClass().ValorGrandeTotal, 1000);
}

// The prefix is dropped in any case, with or without the hyphen and the colon. Only the prefix
// goes: the space after "md5:" stays, and a bare "MD5" leaves an empty text.
TEST(ECFRodape, MD5AndClear) {
    TDAZaECFRodape r;
    struct Caso {
        const char *escrito, *guardado;
    };
    for (const Caso& c : {Caso{"md5: abc", " abc"}, Caso{"MD-5:abc", "abc"}, Caso{"Md5abc", "abc"},
                          Caso{"abc", "abc"}, Caso{"MD5", ""}}) {
        r.SetMD5(c.escrito);
        EXPECT_EQ(r.MD5(), c.guardado) << c.escrito;
    }
    r.SetMD5("md5:1234");
    r.PreVenda = "1";
    r.Dav = "2";
    r.DavFarm = "3";
    r.DavOs = "4";
    r.NF = "5";
    r.Placa = "ABC1D23";
    r.MinasLegal = r.CupomMania = r.ParaibaLegal = true;
    r.Restaurante.Imprimir = true;
    r.Restaurante.COO = 9;
    r.Restaurante.Mesa = "12";
    r.NotaLegalDF.Imprimir = true;
    r.NotaLegalDF.ValorICMS = 3;
    r.Imposto.ValorAproximado = 1.5;
    r.Imposto.Fonte = "IBPT";
    r.Imposto.Texto = "Trib aprox";
    r.Imposto.ModoCompacto = true;
    r.PostoCombustivel.New().Bico = 3;
    // Clears only part of the record. The document numbers and the amounts go; the MD5, the plate,
    // the three programme flags, the table, the tax text and the fuel entries stay for the next
    // coupon.
    r.Clear();
    EXPECT_EQ(r.MD5(), "1234");
    EXPECT_EQ(r.PreVenda + r.Dav + r.DavFarm + r.DavOs + r.NF, "");
    EXPECT_EQ(r.Placa, "ABC1D23");
    EXPECT_TRUE(r.MinasLegal && r.CupomMania && r.ParaibaLegal);
    EXPECT_FALSE(r.Restaurante.Imprimir);
    EXPECT_EQ(r.Restaurante.COO, 0);
    EXPECT_EQ(r.Restaurante.Mesa, "12");
    // Unlike the restaurant block, this one keeps its print flag and loses only its value.
    EXPECT_TRUE(r.NotaLegalDF.Imprimir);
    EXPECT_EQ(r.NotaLegalDF.ValorICMS, 0);
    EXPECT_EQ(r.Imposto.ValorAproximado, 0);
    EXPECT_EQ(r.Imposto.Fonte, "");
    EXPECT_FALSE(r.Imposto.ModoCompacto);
    EXPECT_EQ(r.Imposto.Texto, "Trib aprox");
    EXPECT_EQ(r.PostoCombustivel.Count(), 1);
}

TEST(ECFCAT52, FileNames) {
    struct Caso {
        const char *codigo, *serie;
        int ano, mes, dia;
        const char* nome;
    };
    // The name is the code cut or filled with "1" to three characters, then the last five
    // characters of the trimmed serial number, filled with zeros. The extension holds day, month
    // and year since 2000 as one base 36 character each: 31/12/2024 gives V, C and O, and "  123 "
    // gives 00123.
    const Caso casos[] = {
        {"BE", "BE0509SC56541010164", 2024, 12, 31, "BE110164.VCO"},
        {"X", "BE0509SC56541010164", 2024, 1, 1, "X1110164.11O"},
        {"EP", "  123 ", 2009, 10, 9, "EP100123.9A9"},
        {"DRUM", "ABCDEF", 2035, 2, 28, "DRUBCDEF.S2Z"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(NomeArquivoCAT52(c.codigo, c.serie, EncodeDateTime(c.ano, c.mes, c.dia, 10, 0, 0)), c.nome);
    EXPECT_EQ(CaractereBase36(0), '0');
    EXPECT_EQ(CaractereBase36(10), 'A');
    EXPECT_EQ(CaractereBase36(34), 'Y');
    EXPECT_EQ(CaractereBase36(35), 'Z');
    // Values above 35 are held at Z, the last character there is.
    EXPECT_EQ(CaractereBase36(99), 'Z');
}

}  // namespace
}  // namespace vantre
