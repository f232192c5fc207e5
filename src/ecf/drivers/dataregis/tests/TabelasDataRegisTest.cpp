// The DataRegis tables against the simulated printer: tax rates with the substitution,
// exemption and non-incidence indexes, payment forms, non-fiscal totalizers and units, per
// firmware, with the commands that program them and their refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataRegisSimulado.h"
#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::DataRegisSimulado;

// Pads the fixed replies to their fixed positions: Zeros(14) is a total of 0.00, Zeros(229) what
// comes before the first rate in "G".
std::string Zeros(size_t n) { return std::string(n, '0'); }

// One "index letter rate total;" per rate, so that a single comparison checks order, contents and
// count. Asking the driver for its table loads it when it is not loaded.
std::string Aliquotas(TDAZaECFDataRegis& d) {
    std::string s;
    TDAZaECFAliquotas& a = d.Aliquotas();
    for (int i = 0; i < a.Count(); ++i)
        s += a[i].Indice + " " + a[i].Tipo() + " " + FormatFloat("0.00", a[i].Aliquota) + " " +
             FormatFloat("0.00", a[i].Total) + ";";
    return s;
}

TEST(DataRegisAliquotas, TheRateTableOfThe0304FirmwaresAndItsTotalizerIndexes) {
    DataRegisSimulado s("01.03");
    // Two digits of count, then five bytes per rate: the letter and the rate in hundredths, so
    // "S0500" is 5,00. The "F" record comes out as a "T" of rate zero; what it was is kept only in
    // IndFF, "02" being its position.
    s.Fixa('Q', "03T1800S0500F0000");
    EXPECT_EQ(Aliquotas(s.driver), "00 T 18,00 0,00;01 S 5,00 0,00;02 T 0,00 0,00;");
    EXPECT_EQ(s.driver.IndFF(), "02");
    EXPECT_EQ(s.driver.IndII(), "");
    EXPECT_EQ(s.driver.IndNN(), "");
    // The totals come from "GSN": 229 bytes, then 33 bytes per rate with the total at 6..19.
    s.Fixa('G', Zeros(229) + "T1800" + "00000000001000" + Zeros(14) + "S0500" + "00000000000250" + Zeros(14) +
                    "F0000" + "00000000000734" + Zeros(14));
    EXPECT_DOUBLE_EQ(s.driver.TotalSubstituicaoTributaria(), 7.34);
    EXPECT_DOUBLE_EQ(s.driver.TotalIsencao(), 0);  // no rate has the letter I
    // The totals read above are now in the table as well: "00000000001000" is 1000 hundredths,
    // 10,00, where the load from "Q" had left 0,00.
    EXPECT_EQ(Aliquotas(s.driver), "00 T 18,00 10,00;01 S 5,00 2,50;02 T 0,00 7,34;");
    // A count that is no number is no rate; a short record is not read past the data.
    s.Fixa('Q', "xxT1800");
    s.driver.CarregaAliquotas();
    EXPECT_EQ(s.driver.Aliquotas().Count(), 0);
    EXPECT_EQ(s.peer.Falha(), "");
}

TEST(DataRegisAliquotas, OlderFirmwaresPadEachRecordAndReadTheTotals) {
    DataRegisSimulado s;
    // "T1800" is followed by the next letter at once: padded with "0" to 33 bytes, its total is 0.
    s.Fixa('p', std::string("T1800") + "s0500" + "00000000001234" + "N0000" + "00000000000500" + "I0000" + Zeros(14));
    EXPECT_EQ(Aliquotas(s.driver), "00 T 18,00 0,00;01 S 5,00 12,34;02 T 0,00 5,00;03 T 0,00 0,00;");
    EXPECT_EQ(s.driver.IndNN(), "02");
    EXPECT_EQ(s.driver.IndII(), "03");
    EXPECT_EQ(s.driver.IndFF(), "");
    EXPECT_DOUBLE_EQ(s.driver.TotalNaoTributado(), 5.00);
    EXPECT_DOUBLE_EQ(s.driver.TotalSubstituicaoTributaria(), 0);
    // These firmwares send the totals along with the rates in "p", so no total above needed a
    // second command.
    EXPECT_EQ(s.peer.Executados("G"), 0);
    // Rate digits that are no number: the load fails and leaves the table unloaded.
    s.Fixa('p', "T18x0" + Zeros(14));
    EXPECT_NE(test::MensagemDoErro<Exception>([&] { s.driver.CarregaAliquotas(); }), "sem erro");
    // A whole record of 33 bytes, 5 + 14 + 14. No load is called here: the listing has to find the
    // table unloaded after the failure and ask "p" again.
    s.Fixa('p', "T0700" + Zeros(14) + Zeros(14));
    EXPECT_EQ(Aliquotas(s.driver), "00 T 7,00 0,00;");  // loaded again on use
}

TEST(DataRegisAliquotas, ProgrammingARateAndFindingRatesByTheirCodes) {
    DataRegisSimulado s;
    // The small letter is accepted, and the "7" does not choose the place: the rate comes back at
    // index 00 below.
    s.driver.ProgramaAliquota(12.005, 't', "7");
    EXPECT_EQ(s.peer.Comandos().back().substr(0, 1), "p");  // reloaded after programming
    double programada = 0;
    s.peer.Memoria([&](TDAZaECF& e, TDAZaECFVirtualClass&) {
        for (const TDAZaECFAliquota* a : test::CodecDataRegis::AliquotasDataRegis(e))
            if (a->Tipo() == 'T' && a->Aliquota > 0) programada = a->Aliquota;
    });
    EXPECT_DOUBLE_EQ(programada, 12.0);  // 1200.5 hundredths, ties to even
    // The printer's order: the taxed rate, then F, I and N.
    EXPECT_EQ(Aliquotas(s.driver), "00 T 12,00 0,00;01 T 0,00 0,00;02 T 0,00 0,00;03 T 0,00 0,00;");
    EXPECT_EQ(s.driver.IndFF(), "01");
    struct Caso {
        std::string codigo, indice;
    };
    for (const Caso& c : {Caso{"F", "01"}, Caso{"I1", "02"}, Caso{"N", "03"}, Caso{"T0", "00"}, Caso{"S00", "00"},
                          Caso{"12", "00"}}) {
        // AchaICMSAliquota writes the index found over the code it is given, so it needs a
        // variable of its own and not the constant case.
        std::string codigo = c.codigo;
        TDAZaECFAliquota* a = s.driver.AchaICMSAliquota(codigo);
        ASSERT_NE(a, nullptr) << c.codigo;
        EXPECT_EQ(a->Indice, c.indice) << c.codigo;
        EXPECT_EQ(codigo, c.indice) << c.codigo;
    }
    std::string ausente = "T09";
    EXPECT_EQ(s.driver.AchaICMSAliquota(ausente), nullptr);
    EXPECT_EQ(s.peer.Falha(), "");
}

// The descriptions are trimmed here because the driver keeps them padded with spaces to 14 bytes.
std::string Formas(TDAZaECFDataRegis& d) {
    std::string s;
    TDAZaECFFormasPagamento& f = d.FormasPagamento();
    for (int i = 0; i < f.Count(); ++i)
        s += f[i].Indice + " " + Trim(f[i].Descricao) + " " + (f[i].PermiteVinculado ? "V" : "-") + " " +
             FormatFloat("0.00", f[i].Total) + ";";
    return s;
}

struct CasoFirmware {
    std::string versao, leitura, programa;  // the firmware, its read command, the programming frame's data
};

class DataRegisFormas : public ::testing::TestWithParam<CasoFirmware> {};

TEST_P(DataRegisFormas, LoadProgramAndRefuseADescriptionAlreadyThere) {
    DataRegisSimulado s(GetParam().versao);
    // Position 1 of the printer's own table is what the driver lists as index 00.
    s.peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) { e.FormasPagamento()[1].Total = 12.5; });
    const bool vinculado0304 = GetParam().versao != "01.05";
    EXPECT_EQ(Formas(s.driver), std::string("00 DINHEIRO ") + (vinculado0304 ? "V" : "-") + " 12,50;");
    std::string descricao = "  Cartão Crédito Visa ";
    s.driver.ProgramaFormaPagamento(descricao, true, "5");
    // The caller's string is rewritten with the text actually registered. As with the rates, the
    // "5" is not used as the index: the form becomes 01.
    EXPECT_EQ(descricao, "Cartao Credito");  // trimmed, accents dropped by the code page, cut to 14
    EXPECT_EQ(s.peer.Executados("t"), 1);
    EXPECT_EQ(Formas(s.driver), std::string("00 DINHEIRO ") + (vinculado0304 ? "V" : "-") +
                                    " 12,50;01 Cartao Credito V 0,00;");
    // Compared without regard to letter case, and against the text as it was cut, not as first
    // given.
    std::string outra = "cartao credito";
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { s.driver.ProgramaFormaPagamento(outra, false, ""); }),
              "Forma de Pagamento já cadastrada");
    EXPECT_EQ(s.peer.Executados("t"), 1);  // nothing sent
    s.driver.LerTotaisFormaPagamento();
    EXPECT_EQ(Formas(s.driver), std::string("00 DINHEIRO ") + (vinculado0304 ? "V" : "-") +
                                    " 12,50;01 Cartao Credito V 0,00;");
    EXPECT_TRUE(s.Recebeu("t" + GetParam().programa));
    EXPECT_EQ(s.peer.Falha(), "");
}

INSTANTIATE_TEST_SUITE_P(Firmwares, DataRegisFormas,
                         ::testing::Values(CasoFirmware{"01.05", "L", "01TCartao Credito01"},
                                           CasoFirmware{"01.03", "f", "01Cartao Credito/"},
                                           CasoFirmware{"01.04", "f", "01Cartao Credito/"}));

TEST(DataRegisFormasPagamento, AFullTableOfThe0304FirmwaresIsRefusedBeforeSending) {
    DataRegisSimulado s("01.04");
    std::string tabela;
    // Each line has 31 bytes: index, description padded to 14, a space, 13 digits of total and the
    // line feed. Indexes 00 to 31 fill the table.
    for (int i = 0; i < 32; ++i) tabela += CampoNumerico(i, 2) + CampoTexto("FORMA " + std::to_string(i), 14) + " " +
                                          Zeros(13) + "\n";
    s.Fixa('f', tabela);
    EXPECT_EQ(s.driver.FormasPagamento().Count(), 32);
    EXPECT_EQ(s.driver.FormasPagamento()[31].Descricao, "FORMA 31      ");
    std::string nova = "PIX";
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { s.driver.ProgramaFormaPagamento(nova, true, ""); }),
              "Não há espaço para programar novas Formas de Pagamento");
    EXPECT_EQ(s.peer.Executados("t"), 0);
}

std::string Comprovantes(TDAZaECFDataRegis& d) {
    std::string s;
    TDAZaECFComprovantesNaoFiscais& c = d.ComprovantesNaoFiscais();
    for (int i = 0; i < c.Count(); ++i) s += c[i].Indice + " " + c[i].Descricao + " " + FormatFloat("0.00", c[i].Total) + ";";
    return s;
}

TEST(DataRegisComprovantes, TotalizersFromQAndWAndProgrammingOne) {
    DataRegisSimulado s;
    s.peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) { e.ComprovantesNaoFiscais()[1].Total = 30; });
    // Two lists in one table: 01 onwards come from "q" without totals, 90 onwards from "W" with
    // them. The same totalizer is therefore there twice, and the 30,00 shows only at 91.
    EXPECT_EQ(Comprovantes(s.driver), "01 SANGRIA 0,00;02 SUPRIMENTO 0,00;90 SANGRIA 0,00;91 SUPRIMENTO 30,00;");
    std::string descricao = "Taxa de serviço";
    s.driver.ProgramaComprovanteNaoFiscal(descricao, "V", "5");
    // The description fills 20 bytes, here 15 and five spaces, before the closing "01".
    EXPECT_TRUE(s.Recebeu("e01Taxa de servico     01"));
    EXPECT_EQ(Comprovantes(s.driver), "01 SANGRIA 0,00;02 SUPRIMENTO 0,00;03 Taxa de servico 0,00;90 SANGRIA 0,00;"
                                      "91 SUPRIMENTO 30,00;92 Taxa de serv 0,00;");  // "W" keeps 12 bytes
    EXPECT_EQ(s.peer.Falha(), "");
}

TEST(DataRegisComprovantes, The0304FirmwaresLoadNone) {
    DataRegisSimulado s("01.03");
    EXPECT_EQ(s.driver.ComprovantesNaoFiscais().Count(), 0);
    // Counts cannot be negative, so a sum of zero proves that neither command was sent.
    EXPECT_EQ(s.peer.Executados("q") + s.peer.Executados("W"), 0);
}

std::string Unidades(TDAZaECFDataRegis& d) {
    std::string s;
    TDAZaECFUnidadesMedida& u = d.UnidadesMedida();
    for (int i = 0; i < u.Count(); ++i) s += u[i].Indice + " " + u[i].Descricao + ";";
    return s;
}

TEST(DataRegisUnidades, UnitsOfThe0506FirmwaresOnly) {
    DataRegisSimulado s;
    EXPECT_EQ(Unidades(s.driver), "01 UN;02 KG;");
    std::string kg = "kg", lt = "LTR";
    // The description is taken by reference and cut to two bytes, so "LTR" goes out, and comes
    // back to the caller, as "LT".
    s.driver.ProgramaUnidadeMedida(kg);  // already there (letter case aside): nothing sent
    EXPECT_EQ(s.peer.Executados("s"), 0);
    s.driver.ProgramaUnidadeMedida(lt);
    EXPECT_EQ(lt, "LT");
    EXPECT_TRUE(s.Recebeu("s01LT"));
    EXPECT_EQ(Unidades(s.driver), "01 UN;02 KG;03 LT;");
    // An index that is no number: the load fails and leaves the table unloaded.
    s.Fixa('m', "01UNxxKG");
    EXPECT_NE(test::MensagemDoErro<Exception>([&] { s.driver.CarregaUnidadesMedida(); }), "sem erro");
    s.Fixa('m', "5 CX");
    EXPECT_EQ(Unidades(s.driver), "05 CX;");

    DataRegisSimulado f04("01.04");
    std::string un = "UN";
    // On this firmware programming a unit does nothing and raises no error.
    f04.driver.ProgramaUnidadeMedida(un);
    EXPECT_EQ(Unidades(f04.driver), "");
    EXPECT_EQ(f04.peer.Executados("m") + f04.peer.Executados("s"), 0);
}

TEST(DataRegisCodecTabelas, TheRateFramesOnTheirOwn) {
    test::CodecDataRegis codec("01.03");
    test::ECFPeer peer(std::make_unique<test::CodecDataRegis>());
    // The check byte is the low byte of the sum from the letter on: 5Ah + 07h + the seven data
    // bytes = 1DFh, so DFh. FEh and the sequence number stay out of it.
    const std::string programa = test::BytesDoHex("FE 03 5A 07 30 31 54 31 38 30 30 DF");  // "Z01T1800"
    ASSERT_EQ(codec.FimDoQuadro(programa), programa.size());
    test::ECFPeerPedido p;
    ASSERT_TRUE(codec.Decodifica(programa, p));
    EXPECT_EQ(p.Comando, "Z");
    EXPECT_EQ(p.Campos, std::vector<std::string>{"01T1800"});
    // A programming command gets just the acknowledgement; the data of a query comes in blocks
    // instead.
    EXPECT_EQ(test::HexDosBytes(codec.Responde(p, test::ECFPeerResultado{}, peer)), "06 0D");
    // "Q": BS CR, then one block (the data is shorter than 32 bytes) ending SUB CR.
    ASSERT_TRUE(codec.Decodifica(test::BytesDoHex("FE 04 51 00 51"), p));
    test::ECFPeerResultado r;
    r.Dados = "03T1800S0500F0000";
    // The block repeats the request's sequence number, 04, and its length 11h is 17 bytes. The sum
    // is exactly 400h, so the check byte is 00, which must be sent like any other and not end the
    // string.
    EXPECT_EQ(test::HexDosBytes(codec.Responde(p, r, peer)),
              "08 0D FE 04 51 11 30 33 54 31 38 30 30 53 30 35 30 30 46 30 30 30 30 00 1A 0D");
}

}  // namespace
}  // namespace vantre
