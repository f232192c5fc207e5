// The fiscal block of a coupon's footer, byte for byte (documents, fuel, restaurant, the state
// programmes, the approximate taxes, the plate), the caller's tax text as a pattern of the
// program's Format (never printf), and the program's identification to the printer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/ComponenteECFTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

// Fills a component's footer data over a recording driver with fixed printer readings and compares
// the text that comes out. Some tests read the fiscal block directly through GetRodapePaf; others
// send it through FechaCupom and look at the last call the driver recorded. Building the block
// uses up part of the footer data, so the order of reads and closes matters. The last test follows
// the MD-5, which goes either to the printer or into the footer.
class ECFRodapePaf : public ::testing::Test {
protected:
    ECFRodapePaf() {
        d.Textos = {{"IE", "12.345.678-901"}, {"CNPJ", "12.345.678/0001-95"}, {"NumCupom", "123"}, {"NumECF", "5"}};
        d.Valores = {{"DataHora", EncodeDateTime(2024, 3, 1, 10, 20, 30).Value}, {"Subtotal", 100}};
    }

    // Declared first because the three references below are bound through it, in declaration
    // order; the constructor body runs after that, so d is already usable there.
    test::ComponenteECFTeste t;
    TDAZaECF& ecf = t.ecf;
    test::TDAZaECFGravador& d = t.Driver();
    TDAZaECFRodape& info = ecf.InfoRodapeCupom();
};

TEST_F(ECFRodapePaf, EachPartOfTheFiscalBlock) {
    struct Caso {
        const char* nome;
        std::function<void(TDAZaECF&, TDAZaECFRodape&, test::TDAZaECFGravador&)> prepara;
        std::string esperado;
    };
    using R = TDAZaECFRodape;
    using G = test::TDAZaECFGravador;
    const Caso casos[] = {
        {"nada", [](TDAZaECF&, R&, G&) {}, ""},
        {"md5 e pré-venda",
         [](TDAZaECF&, R& i, G&) {
             i.SetMD5("abc");
             i.PreVenda = " 12 ";
         },
         "MD-5:abcPV12"},
        {"com quebra",
         [](TDAZaECF& e, R& i, G&) {
             i.SetMD5("abc");
             i.PreVenda = "12";
             // This setting is what separates the MD-5 from PV12, with a CR LF rather than the
             // bare line feed used between the larger parts of the block.
             e.SetQuebraLinhaRodape(true);
         },
         "MD-5:abc\r\nPV12"},
        {"documentos",
         [](TDAZaECF&, R& i, G&) {
             i.Dav = "456";
             i.DavFarm = "7";
             i.DavOs = "8";
             i.NF = "9";
         },
         "DAV456Fórmula manipulada conf. DAV nº : 7DAV-OS8NF:9"},
        {"mesa sem conferência",
         [](TDAZaECF&, R& i, G&) {
             i.Restaurante.Imprimir = true;
             i.Restaurante.Mesa = "7";
         },
         "Mesa 7 – SEM EMISSÃO DE CONFERÊNCIA DE MESA"},
        {"conta sem conferência",
         [](TDAZaECF&, R& i, G&) {
             i.Restaurante.Imprimir = true;
             i.Restaurante.ContaCliente = true;
             i.Restaurante.Mesa = "12";
         },
         "Conta de Cliente 12 – SEM EMISSÃO DE CONFERÊNCIA DE CONTA DE CLIENTE"},
        {"mesa conferida",
         [](TDAZaECF&, R& i, G&) {
             // Positional values: 1, 45 and 123 come out padded to 001, 0045 and 000123, and once
             // they are present the table number 7 is no longer printed.
             i.Restaurante = {1, 45, 123, "7", true, false};
         },
         "ECF:001 - Conf. de Mesa - CER:0045 – COO:000123"},
        {"cupom mania antes de minas legal",
         [](TDAZaECF&, R& i, G&) { i.CupomMania = i.MinasLegal = true; },
         "CUPOM MANIA, CONCORRA A PRÊMIOS\nENVIE SMS P/ 6789: 12345678010324000123005\n"
         "PROCON: Av. Rio Branco, 25 - Centro–RJ. Tel: 151\nALERJ - Rua da Alfandega, 8 - Tel. 0800 2827060"},
        {"minas legal",
         [](TDAZaECF&, R& i, G& g) {
             i.MinasLegal = true;
             g.Valores["Subtotal"] = 12.34;
         },
         "MINAS LEGAL: 12345678000195 01032024 1234"},
        {"paraíba legal", [](TDAZaECF&, R& i, G&) { i.ParaibaLegal = true; },
         "PARAÍBA LEGAL – RECEITA CIDADÃ\nTORPEDO PREMIADO:\n12345678901 01032024 123 10000"},
        {"nota legal",
         [](TDAZaECF& e, R& i, G&) {
             i.SetMD5("abc");
             i.NotaLegalDF = {true, 1234.5, 0, true};
             e.IdentificaConsumidor("52998224725");
             e.Consumidor().SetEnviado(true);
         },
         "MD-5:abc\"NL\"\nESTABELECIMENTO INCLUÍDO NO PROGRAMA DE\nCONCESSÃO DE CRÉDITOS - LEI Nº 4.159/2008.\n"
         "<n>NOTA LEGAL:</n> ICMS = 1.234,50 ISS = 0,00"},
        {"tributos num valor",
         [](TDAZaECF&, R& i, G&) {
             i.Imposto.ValorAproximado = 12.34;
             i.Imposto.Fonte = "IBPT";
         },
         "Val.Aprox.Impostos R$12,34(12,34%) Fonte:IBPT"},
        {"tributos federais compactos",
         [](TDAZaECF&, R& i, G&) {
             // With one sphere filled in, compact mode spells out Federal; the next case fills all
             // three and gets Fed, Est and Mun instead. The key loses its outer blanks.
             i.Imposto.ValorAproximadoFederal = 1;
             i.Imposto.ModoCompacto = true;
             i.Imposto.Fonte = "IBPT";
             i.Imposto.Chave = " 7A1B ";
         },
         "Trib aprox R$:1,00 Federal\nFonte:IBPT 7A1B"},
        {"tributos compactos nas três esferas",
         [](TDAZaECF&, R& i, G&) { i.Imposto = {0, 1, 2, 3, "", "", true, "K"}; },
         "Trib aprox R$:1,00 Fed, 2,00 Est e 3,00 Mun K"},
        {"tributos por extenso",
         [](TDAZaECF&, R& i, G&) { i.Imposto = {0, 1, 2, 0, "IBPT", "", false, ""}; },
         "Você pagou aproximadamente:\nR$ 1,00 de tributos federais\nR$ 2,00 de tributos estaduais\n"
         "R$ 97,00 pelos produtos/serviços\nFonte:IBPT"},
        {"texto dos tributos do usuário",
         [](TDAZaECF&, R& i, G&) {
             i.Imposto.ValorAproximado = 12.34;
             // The pattern takes the tax value first and its percentage second: 12.34 on a
             // subtotal of 100 gives 12,34 with %.2f and 12,3 with %.1f, while %% is a literal
             // sign.
             i.Imposto.Texto = "Tributos: R$ %.2f (%.1f%%)";
         },
         "Tributos: R$ 12,34 (12,3%)"},
        {"tributos de um cupom sem valor",
         [](TDAZaECF&, R& i, G& g) {
             i.Imposto.ValorAproximado = 1;
             // A zero subtotal cannot be a divisor, so the percentage has to come out as 0,00.
             g.Valores["Subtotal"] = 0;
         },
         "Val.Aprox.Impostos R$1,00(0,00%)"},
        {"placa", [](TDAZaECF&, R& i, G&) { i.Placa = " ABC1D23 "; }, "Placa: ABC1D23"},
        {"tudo junto",
         [](TDAZaECF&, R& i, G&) {
             i.SetMD5("abc");
             i.Restaurante.Imprimir = true;
             i.Restaurante.Mesa = "7";
             i.Imposto.ValorAproximadoFederal = 1;
             i.Imposto.ModoCompacto = true;
             i.Placa = "ABC1D23";
         },
         "MD-5:abc\nMesa 7 – SEM EMISSÃO DE CONFERÊNCIA DE MESA\nTrib aprox R$:1,00 Federal\nPlaca: ABC1D23"},
    };
    for (const Caso& c : casos) {
        // A fresh component for each row keeps flags and documents set by one case out of the next
        // one's text.
        test::ComponenteECFTeste outro;
        auto& g = outro.Driver();
        g.Textos = d.Textos;
        g.Valores = d.Valores;
        c.prepara(outro.ecf, outro.ecf.InfoRodapeCupom(), g);
        EXPECT_EQ(outro.ecf.GetRodapePaf(), c.esperado) << c.nome;
    }
}

TEST_F(ECFRodapePaf, FuelIsPrintedOnce) {
    info.PostoCombustivel.Imprimir = true;
    TDAZARodapeAbastecimento& a = info.PostoCombustivel.New();
    a.Bico = 3;
    // Meter readings are padded to seven whole digits and three decimals, 4567.5 becoming
    // 0004567,500, while the volume has three decimals and no padding.
    a.EI = 4567.5;
    a.EF = 4577.7;
    a.Volume = 10.2;
    a.Manual = true;
    TDAZARodapeAbastecimento& b = info.PostoCombustivel.New();
    b.Bico = 12;
    b.Volume = 1;
    // With both flags set the automatic one wins and the line ends in A.
    b.Automatico = b.Manual = true;
    EXPECT_EQ(ecf.GetRodapePaf(), "#CF:B03 EI0004567,500 EF0004577,700 V10,200M\n#CF:B12 EI0000000,000 EF0000000,000 V1,000A");
    // The first read used the fuelling rows up and switched Imprimir off, so calling GetRodapePaf
    // just to look at the text would lose them for the coupon.
    EXPECT_EQ(ecf.GetRodapePaf(), "");
    EXPECT_FALSE(info.PostoCombustivel.Imprimir);
}

TEST_F(ECFRodapePaf, TheFiscalBlockGoesInFrontOfTheFooter) {
    ecf.Ativar();
    info.SetMD5("abc");
    info.PreVenda = "12";
    ecf.FechaCupom("Obrigado");
    EXPECT_EQ(d.Chamadas.back(), "FechaCupom(0):MD-5:abcPV12\nObrigado");
    // The programme's flags and the MD-5 stay for the next coupon; the documents go.
    ecf.FechaCupom("Obrigado");
    EXPECT_EQ(d.Chamadas.back(), "FechaCupom(0):MD-5:abc\nObrigado");
}

TEST_F(ECFRodapePaf, ATaxTextThatDoesNotFitItsFiguresIsRefusedBeforeTheCloseIsSent) {
    ecf.Ativar();
    // Drops whatever activation recorded, so the empty list checked after the loop proves that no
    // close reached the driver.
    d.Chamadas.clear();
    info.Imposto.ValorAproximado = 12.34;
    info.PostoCombustivel.Imprimir = true;
    info.PostoCombustivel.New().Bico = 1;
    // %d and %x ask for integers where the figures are decimals, three %s want more values than
    // are supplied, and the last pattern ends in a lone percent sign.
    const char* textos[] = {"R$ %d", "%s %s %s", "%x", "R$ %.2f %"};
    for (const char* texto : textos) {
        info.Imposto.Texto = texto;
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.FechaCupom("Obrigado"); }),
                  std::string("O texto dos tributos aproximados (InfoRodapeCupom.Imposto.Texto) não é um formato "
                              "válido para os valores: \"") +
                      texto + "\"")
            << texto;
    }
    EXPECT_TRUE(d.Chamadas.empty());
    // Nothing of the coupon was lost: corrected, it closes with the fuel lines.
    info.Imposto.Texto = "Tributos R$ %0:s";
    // %0:s picks the first value by position and yields 12,34; the fuel row comes through because
    // the four failed attempts did not consume it.
    ecf.FechaCupom("Obrigado");
    EXPECT_EQ(d.Chamadas.back(), "FechaCupom(0):#CF:B01 EI0000000,000 EF0000000,000 V0,000\nTributos R$ 12,34\nObrigado");
}

TEST_F(ECFRodapePaf, TheProgramsIdentification) {
    struct Caso {
        const char* md5;
        bool notaLegal;
        const char* enviado;
        const char* noRodape;
    };
    // The prefix is recognised in lower case too and written back as MD-5:, a blank MD-5 sends
    // nothing in its place, and with the Nota Legal flag the printer gets two empty values while
    // the bare abc goes to the footer.
    const Caso casos[] = {
        {"abc", false, "IdentificaPAF(Vantre 1.0, MD-5:abc)", ""},
        {"md-5:abc", false, "IdentificaPAF(Vantre 1.0, MD-5:abc)", ""},
        {"  ", false, "IdentificaPAF(Vantre 1.0, )", ""},
        {"abc", true, "IdentificaPAF(, )", "abc"},
    };
    for (const Caso& c : casos) {
        test::ComponenteECFTeste outro;
        outro.ecf.InfoRodapeCupom().NotaLegalDF.Imprimir = c.notaLegal;
        outro.ecf.IdentificaPAF("Vantre 1.0", c.md5);
        EXPECT_EQ(outro.Driver().Chamadas.back(), c.enviado) << c.md5;
        EXPECT_EQ(outro.ecf.InfoRodapeCupom().MD5(), c.noRodape) << c.md5;
        EXPECT_EQ(outro.ecf.ComandoLOG(), std::string("IdentificaPAF(Vantre 1.0 , ") + c.md5 + ")");
    }
    // A printer that refuses it: the MD-5 goes to the footer instead.
    d.Falhas["IdentificaPAF"] = "Comando inválido";
    ecf.IdentificaPAF("Vantre 1.0", "MD-5:abc");
    // Stored without its prefix, since the footer adds MD-5: itself when it is built.
    EXPECT_EQ(info.MD5(), "abc");
}

}  // namespace
}  // namespace vantre
