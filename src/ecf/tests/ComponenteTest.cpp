// The component itself: its parts at creation, the model table and its refusals, what a change of
// model carries to the new driver, the settings' ranges, the state change event, the readers'
// labels and rounding, the operator's identification, the formatting tags and their fallbacks,
// the readings and the printer's own operations, and the test dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Dialogs.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/ecf/ComponenteECFTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::Linhas;
using test::ComponenteECFTeste;
using test::LinhaModeloECF;
using test::TDAZaECFGravador;

// A bare component is used, without the fixture of the other tests, so no model row and no driver
// setting stands between the constructor and the values checked.
TEST(ECFComponente, ItsPartsAtCreation) {
    TDAZaECF ecf;
    EXPECT_EQ(ecf.Modelo(), ecfNenhum);
    EXPECT_EQ(ecf.Device()->Name, "DAZaDevice");
    EXPECT_EQ(ecf.Porta(), "COM1");
    EXPECT_EQ(ecf.ModeloStr(), "Não Definido");
    EXPECT_EQ(ecf.ConfigBarras().LarguraLinha, 0);
    EXPECT_EQ(ecf.ConfigBarras().Altura, 0);
    EXPECT_TRUE(ecf.ConfigBarras().MostrarCodigo);
    // The lookup from driver to component must hold even with no model chosen: a component without
    // a model still owns a driver object that ECF() can return.
    EXPECT_EQ(ComponenteECFDoDriver(&ecf.ECF()), &ecf);

    // The formatting tags in their order, with their help texts, routed to the component.
    const TDAZaTags& tags = ecf.TagProcessor().Tags;
    // The count is asserted, not just expected, because the lines below index up to 34; a shorter
    // table ends the test here instead of reading past its end.
    ASSERT_EQ(tags.Count(), 35);
    EXPECT_EQ(tags[0].Nome(), "<e>");
    EXPECT_EQ(tags[0].Ajuda, "Liga Expandido");
    // A tag that isn't a block acts by itself where it stands, while a block such as <ad> takes
    // the text up to its closing tag. The fallbacks depend on this, as only enclosed text can be
    // padded.
    EXPECT_FALSE(tags[0].EhBloco);
    EXPECT_EQ(tags[15].Nome(), "</pular_linhas>");
    EXPECT_EQ(tags[15].Ajuda, "Pula N Linhas de acordo com propriedade do componente");
    EXPECT_EQ(tags[16].Nome(), "<ad>");
    EXPECT_TRUE(tags[16].EhBloco);
    EXPECT_EQ(tags[22].Ajuda, "Cod.Barras \"Interleaved 2 of 5\" - apenas números, tamanho PAR");
    EXPECT_EQ(tags[34].Nome(), "<qrcode>");
    EXPECT_EQ(tags[34].Ajuda, "Cod.Barras QrCode");
}

TEST(ECFComponente, TheModelTableAndItsRefusals) {
    TDAZaECF ecf;
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.Ativar(); }), "Modelo não definido");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.AcharPorta(); }), "Modelo não definido");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.SetModelo(ecfSweda); }),
              "Modelo ecfSweda ainda não disponível nesta versão");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.SetModelo(ecfECFVirtual); }),
              "DAZaECF.ECFVirtual não foi atribuido");
    // Both refused changes must leave the component on the model it had, not halfway to the new
    // one.
    EXPECT_EQ(ecf.Modelo(), ecfNenhum);

    // A brand's row gives its driver.
    LinhaModeloECF linha(ecfSweda, &CriaDriverECF<TDAZaECFGravador>);
    // The same call was refused above; the only difference is the row registered for ecfSweda, so
    // availability is decided by the table and not by the enumeration value.
    ecf.SetModelo(ecfSweda);
    EXPECT_EQ(ecf.ModeloStr(), "Gravador");
    ecf.SetPorta("NULL");
    ecf.Ativar();
    // Even going back to ecfNenhum is refused while active, since a change of model replaces the
    // driver in use. The order is therefore Desativar, then SetModelo.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.SetModelo(ecfNenhum); }),
              "Não é possível mudar o Modelo com o ECF Ativo");
    ecf.Desativar();
    ecf.SetModelo(ecfNenhum);
    EXPECT_EQ(ecf.ModeloStr(), "Não Definido");
}

// Both models use the same recording driver class, so a value that differs after the change shows
// what the component carried over and not a difference between two drivers. Every setting is given
// before the change, and the list is then split into what survives and what falls back.
TEST(ECFComponente, AChangeOfModelCarriesTheUsersSettings) {
    ComponenteECFTeste t;
    TDAZaECF& ecf = t.ecf;
    LinhaModeloECF outra(ecfDaruma, &CriaDriverECF<TDAZaECFGravador>);
    // The width is written straight into the old driver. It belongs to that driver and not to the
    // user's settings, so the new one answers 48 below, not 40.
    t.Driver().fpColunas = 40;
    ecf.SetMsgAguarde("Espere %d s");
    ecf.SetMsgPausaRelatorio("Corte a via");
    ecf.SetTimeOut(7);
    ecf.SetTempoInicioMsg(4);
    ecf.SetPaginaDeCodigo(850);
    ecf.SetOperador("Ana");
    ecf.SetArqLOG("/tmp/ecf.log");
    ecf.SetDecimaisQtd(2);
    ecf.SetMaxLinhasBuffer(5);
    ecf.SetIgnorarErroSemPapel(true);
    ecf.SetOnGravarLog([](const std::string&, bool&) {});
    ecf.SetOnErrorSemPapel([](TDAZaECFClass&) {});
    ecf.InfoRodapeCupom().SetMD5("MD-5:abc");
    ecf.InfoRodapeCupom().CupomMania = true;
    ecf.InfoRodapeCupom().PreVenda = "12";
    ecf.InfoRodapeCupom().Restaurante.Mesa = "7";

    ecf.SetModelo(ecfDaruma);
    EXPECT_EQ(ecf.MsgAguarde(), "Espere %d s");
    EXPECT_EQ(ecf.TimeOut(), 7);
    EXPECT_EQ(ecf.TempoInicioMsg(), 4);
    EXPECT_EQ(ecf.Operador(), "Ana");
    EXPECT_EQ(ecf.ArqLOG(), "/tmp/ecf.log");
    EXPECT_EQ(ecf.DecimaisQtd(), 2);
    EXPECT_EQ(ecf.MaxLinhasBuffer(), 5);
    EXPECT_TRUE(ecf.OnGravarLog());
    // The setter was given "MD-5:abc" and the value reads back without its prefix, also after the
    // move to the new driver.
    EXPECT_EQ(ecf.InfoRodapeCupom().MD5(), "abc");
    EXPECT_TRUE(ecf.InfoRodapeCupom().CupomMania);
    // The rest starts from the new driver's defaults.
    EXPECT_EQ(ecf.MsgPausaRelatorio(), "Destaque a %dª via, <ENTER> proxima, %d seg.");
    EXPECT_EQ(ecf.PaginaDeCodigo(), 0);
    EXPECT_FALSE(ecf.IgnorarErroSemPapel());
    EXPECT_FALSE(ecf.OnErrorSemPapel());
    EXPECT_EQ(ecf.Colunas(), 48);
    EXPECT_EQ(ecf.InfoRodapeCupom().PreVenda, "");
    EXPECT_EQ(ecf.InfoRodapeCupom().Restaurante.Mesa, "");

    // The wait text never starts after the time-out.
    ecf.SetTimeOut(2);
    // The time-out is lowered to 2 first, so the 5 asked for here exceeds it and reads back as 2.
    ecf.SetTempoInicioMsg(5);
    EXPECT_EQ(ecf.TempoInicioMsg(), 2);
}

TEST(ECFComponente, SettingsOutOfRangeAreRefused) {
    TDAZaECF ecf;
    // The two values are the nearest ones outside the range, one on each side.
    for (int v : {-1, 4}) {
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.SetDecimaisPreco(v); }),
                  "Valor de DecimaisPreco deve estar entre 0-3");
    }
    for (int v : {-1, 5}) {
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.SetDecimaisQtd(v); }),
                  "Valor de DecimaisQtd deve estar entre 0-4");
    }
    // The limits themselves are accepted: 0 is the lowest price setting and 4 the highest for
    // quantities, one decimal more than prices allow.
    ecf.SetDecimaisPreco(0);
    ecf.SetDecimaisQtd(4);
    EXPECT_EQ(ecf.DecimaisPreco(), 0);
    EXPECT_EQ(ecf.DecimaisQtd(), 4);
}

TEST(ECFComponente, TheStateChangeEventFiresOncePerChange) {
    ComponenteECFTeste t;
    TDAZaECF& ecf = t.ecf;
    t.Driver().Estados = {estLivre, estLivre, estVenda, estVenda, estLivre};
    Linhas mudancas, log;
    ecf.OnChangeEstado = [&](TDAZaECFEstado de, TDAZaECFEstado para) {
        mudancas.push_back(std::string(NomeEstadoECF(de)) + ">" + NomeEstadoECF(para));
    };
    ecf.SetOnGravarLog([&](const std::string& l, bool& tratado) {
        log.push_back(l);
        tratado = true;
    });
    // Each call takes the next scripted state. Five reads give three events, because the two
    // repeats change nothing and the first read is compared with estNaoInicializada, the state
    // before any read. The log still gets five lines, one per read, whether the state changed or
    // not.
    for (int i = 0; i < 5; ++i) ecf.Estado();
    EXPECT_EQ(mudancas, (Linhas{"estNaoInicializada>estLivre", "estLivre>estVenda", "estVenda>estLivre"}));
    EXPECT_EQ(log, (Linhas{"  estLivre", "  estLivre", "  estVenda", "  estVenda", "  estLivre"}));
}

// A driver that notes whether the paper errors were ignored while the grand total was read.
class TDriverGT : public TDAZaECFGravador {
public:
    using TDAZaECFGravador::TDAZaECFGravador;
    // The flag has to be noted during the read, because the component puts it back afterwards and
    // a check made later would see only false.
    double GrandeTotal() override {
        semPapelIgnorado = IgnorarErroSemPapel();
        return 1234.565;
    }
    bool semPapelIgnorado = false;
};

TEST(ECFComponente, ReadersLabelRoundAndClean) {
    // The cast to TDriverGT below is valid only because this factory makes the fixture's driver
    // that class.
    ComponenteECFTeste t(ecfEpson, &CriaDriverECF<TDriverGT>);
    TDAZaECF& ecf = t.ecf;
    auto& d = static_cast<TDriverGT&>(t.Driver());
    d.Valores = {{"TotalDescontos", 10.125}, {"Subtotal", 10.135}, {"TotalPago", 2.675}, {"GavetaAberta", 1}};
    d.Textos = {{"Cliche", std::string("LOJA\0 A\xC7\xC3O\0", 11)},
                {"CNPJ", " 12345678000195 "},
                {"NumSerie", "BE0509SC5654101016A"},
                {"NumCupom", "000123"}};
    // The page must be set before Cliche is read: bytes C7 and C3 are Ç and Ã in 1252. The two
    // NULs in the scripted text are dropped, which is why that string is built with an explicit
    // length of 11; otherwise it would end at the first NUL.
    ecf.SetPaginaDeCodigo(1252);
    EXPECT_DOUBLE_EQ(ecf.TotalDescontos(), 10.12);  // halves to even
    // The half goes to the even neighbour: 10.135 lies between 10.13 and 10.14 and gives 10.14,
    // while 10.125 above goes down to 10.12.
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 10.14);
    // As a double 2.675 is stored slightly below its decimal value, so rounding the raw binary
    // would give 2.67. Expecting 2.68 requires the rounding to treat it as the decimal half it was
    // written as.
    EXPECT_DOUBLE_EQ(ecf.TotalPago(), 2.68);
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 1234.56);
    EXPECT_TRUE(d.semPapelIgnorado);
    // Ignoring paper errors lasts only for the grand total read; the user's own setting is back
    // afterwards.
    EXPECT_FALSE(ecf.IgnorarErroSemPapel());
    EXPECT_EQ(ecf.Cliche(), "LOJA AÇÃO");
    EXPECT_EQ(ecf.CNPJ(), "12345678000195");
    // No text is scripted for this reader; the A is the letter that ends the scripted serial
    // number.
    EXPECT_EQ(ecf.MFAdicional(), "A");
    EXPECT_TRUE(ecf.GavetaAberta());
    ecf.SetGavetaSinalInvertido(true);
    // The driver still answers 1; only the component's reading of the signal is turned round.
    EXPECT_FALSE(ecf.GavetaAberta());

    // Some readers keep a label already set (a read inside an operation), the others set theirs.
    ecf.SetComandoLOG("VendeItem");
    ecf.NumCupom();
    EXPECT_EQ(ecf.ComandoLOG(), "VendeItem");
    ecf.Subtotal();
    EXPECT_EQ(ecf.ComandoLOG(), "Subtotal");
    ecf.SetComandoLOG("");
    ecf.NumCupom();
    EXPECT_EQ(ecf.ComandoLOG(), "NumCupom");
}

TEST(ECFComponente, TheOperatorIsIdentifiedOnceUntilTheNameChanges) {
    ComponenteECFTeste t;
    TDAZaECF& ecf = t.ecf;
    auto& d = t.Driver();
    auto identificacoes = [&] {
        int n = 0;
        // rfind with position 0 is a starts-with test, and its true or false adds 1 or 0. The list
        // is captured by reference, so each call counts what has been recorded so far.
        for (const std::string& c : d.Chamadas) n += c.rfind("IdentificaOperador", 0) == 0;
        return n;
    };
    ecf.SetOperador("Ana");
    ecf.Ativar();
    EXPECT_EQ(d.Chamadas.back(), "IdentificaOperador(Ana)");
    ecf.AbreCupom();
    EXPECT_EQ(identificacoes(), 1);
    // Setting the name already in use must not count as a change, so the next coupon sends no
    // second identification.
    ecf.SetOperador("Ana");
    ecf.AbreCupom();
    EXPECT_EQ(identificacoes(), 1);
    ecf.SetOperador("Bia");
    ecf.AbreCupom();
    ecf.AbreCupom();
    EXPECT_EQ(identificacoes(), 2);
    // The last three entries fix the order as well as the count: the new name goes out just before
    // the first coupon, and the second coupon follows without it.
    EXPECT_EQ(Linhas(d.Chamadas.end() - 3, d.Chamadas.end()),
              (Linhas{"IdentificaOperador(Bia)", "AbreCupom", "AbreCupom"}));

    // A printer that refuses it still opens the coupon.
    ecf.SetOperador("Caio");
    // The scripted failure makes the driver refuse the identification. The error must stay inside
    // AbreCupom, or the coupon call checked below would never be reached.
    d.Falhas["IdentificaOperador"] = "Comando inválido";
    ecf.AbreCupom("", "", "", true);
    EXPECT_EQ(d.Chamadas.back(), "AbreCupom(pré-venda)");
}

TEST(ECFComponente, FormattingTagsAndTheirFallbacks) {
    ComponenteECFTeste t;
    TDAZaECF& ecf = t.ecf;
    auto& d = t.Driver();
    ecf.SetLinhasEntreCupons(3);
    // The fallback rules fill the whole width, 48 columns on this driver.
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("</linha_dupla>"), std::string(48, '='));
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("</linha_simples>"), std::string(48, '-'));
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("a</pular_linhas>b"), "a\n\n\nb");
    // TOTAL leaves 48 - 5 = 43 spaces; the odd one goes to the right, giving 21 and 22.
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("<ce>TOTAL</ce>"), std::string(21, ' ') + "TOTAL" + std::string(22, ' '));
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("<ad>R$ 5,00</ad>"), std::string(41, ' ') + "R$ 5,00");
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("<ae>x</ae>"), "x" + std::string(47, ' '));
    // Text wider than the line is cut to 48 characters, so the padding is never negative.
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("<ce>" + std::string(50, 'y') + "</ce>"), std::string(48, 'y'));
    // Accented text goes in the printer's code page.
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("Pão"), "Pao");
    ecf.SetPaginaDeCodigo(1252);
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("Pão"), "P\xE3o");
    // With false as second argument the byte E3 passes through as given, without a second
    // conversion.
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("P\xE3o", false), "P\xE3o");

    // The printer's own commands win; ignored tags give nothing but the fallbacks.
    d.Tags = {{"<n>", "\x1b" "E"}, {"</linha_dupla>", "=="}, {"<ce>", "C"}};
    // The literal is split after \x1b because a hex escape takes every hex digit that follows, and
    // E is one.
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("<n>x"), "\x1b" "Ex");
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("</linha_dupla>"), "==");
    // With a command of its own for <ce>, the printer does the centring, so no padding spaces are
    // added.
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("<ce>T</ce>"), "<C>T</C>");
    ecf.SetIgnorarTagsFormatacao(true);
    // The scripted command for <n> is still there but is skipped, and since bold has no equivalent
    // in plain characters the tag simply vanishes. The two tags below do have one and return to
    // it.
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("<n>x"), "x");
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("</linha_dupla>"), std::string(48, '='));
    EXPECT_EQ(ecf.DecodificarTagsFormatacao("<ce>T</ce>"), std::string(23, ' ') + "T" + std::string(24, ' '));
}

TEST(ECFComponente, ThePrintersOwnOperations) {
    ComponenteECFTeste t;
    TDAZaECF& ecf = t.ecf;
    auto& d = t.Driver();
    ecf.Ativar();
    // The driver and the log get different texts from one call: accents are stripped for the
    // printer but kept in the log. Both get the amount rounded to cents, 10.005 becoming 10, and
    // the note with its line break and trailing spaces removed.
    ecf.ImprimeCheque("001", 10.005, "Zé", "Belém", EncodeDateTime(2024, 3, 1, 0, 0, 0), "linha 1\r\nlinha 2  ");
    EXPECT_EQ(d.Chamadas.back(), "ImprimeCheque(001, 10, Ze, Belem, 01/03/2024, linha 1linha 2)");
    EXPECT_EQ(ecf.ComandoLOG(), "ImprimeCheque( 001 , 10 , Zé , Belém , 01/03/2024 , linha 1linha 2 )");
    ecf.AbreGaveta();
    EXPECT_EQ(d.Chamadas.back(), "AbreGaveta");
    ecf.ProgramarBitmapPromocional(1, "/tmp/logo.bmp", alDireita);
    EXPECT_EQ(d.Chamadas.back(), "ProgramarBitmapPromocional(1, /tmp/logo.bmp)");
    EXPECT_EQ(ecf.ComandoLOG(), "ProgramarBitmapPromocional(1,/tmp/logo.bmp,Direita)");
    ecf.MudaArredondamento(true);
    // True is logged as -1, while the driver receives an ordinary bool.
    EXPECT_EQ(ecf.ComandoLOG(), "MudaArredondamento( -1 )");
    EXPECT_EQ(d.Chamadas.back(), "MudaArredondamento(true)");
    d.Estados = {estLivre};
    EXPECT_TRUE(ecf.TestaPodeAbrirCupom());
    EXPECT_EQ(d.Chamadas.back(), "TestaPodeAbrirCupom");
}

TEST(ECFComponente, TapeMemoryOperationsNeedATapeMemory) {
    ComponenteECFTeste t;
    TDAZaECF& ecf = t.ecf;
    auto& d = t.Driver();
    ecf.Ativar();
    // Activation may leave entries in the list, so it is emptied here; the check for no calls then
    // shows that each refusal came before the driver was reached.
    d.Chamadas.clear();
    const std::string erro = "ECF Gravador não é MFD";
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.ArquivoMFD_Binario_DLL("/tmp/mfd.bin"); }), erro);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.ArquivoMF_Binario_DLL("/tmp/mf.bin"); }), erro);
    std::vector<std::string> linhas;
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.LeituraMFDSerial(1, 2, linhas); }), erro);
    EXPECT_TRUE(d.Chamadas.empty());

    d.fpMFD = true;
    // The overloads share one driver call and differ in its first argument: 2 for a number range
    // padded to six digits, 1 for dates as ddmmyyyy, 0 for no range, with both limits empty. The
    // log line leaves that argument out.
    ecf.ArquivoMFD_Binario_DLL("/tmp/mfd.bin", 15, 230);
    EXPECT_EQ(d.Chamadas.back(), "ArquivoMFD_Binario_DLL(2, /tmp/mfd.bin, 000015, 000230)");
    EXPECT_EQ(ecf.ComandoLOG(), "ArquivoMFD_Binario_DLL( /tmp/mfd.bin, 000015, 000230 ) ");
    ecf.ArquivoMFD_Binario_DLL("/tmp/mfd.bin", EncodeDateTime(2024, 3, 1, 0, 0, 0), EncodeDateTime(2024, 3, 9, 0, 0, 0));
    EXPECT_EQ(d.Chamadas.back(), "ArquivoMFD_Binario_DLL(1, /tmp/mfd.bin, 01032024, 09032024)");
    ecf.ArquivoMFD_Binario_DLL("/tmp/mfd.bin");
    EXPECT_EQ(d.Chamadas.back(), "ArquivoMFD_Binario_DLL(0, /tmp/mfd.bin, , )");
}

TEST(ECFComponente, ReadingsIntoLinesAndFilesAreDecoded) {
    test::TempFolder tmp;
    ComponenteECFTeste t;
    TDAZaECF& ecf = t.ecf;
    auto& d = t.Driver();
    ecf.SetPaginaDeCodigo(850);
    d.LinhasMemoriaFiscal = {"REDU\x80\xC7O Z", "TOTAL 1,00"};  // "REDUÇÃO Z" in CP850
    std::vector<std::string> linhas;
    ecf.LeituraMemoriaFiscalSerial(1, 5, linhas);
    EXPECT_EQ(linhas, (Linhas{"REDUÇÃO Z", "TOTAL 1,00"}));
    // The log holds the word Linhas in place of the lines read, and the omitted last argument
    // appears as 0.
    EXPECT_EQ(ecf.ComandoLOG(), "LeituraMemoriaFiscalSerial( 1 , 5 , Linhas ,0 )");
    // The old content is longer than the new, so a write that failed to truncate the file would
    // leave its tail behind and break the comparison.
    tmp.Write("mf.txt", "o que havia antes, mais longo que o novo\r\n");
    ecf.LeituraMemoriaFiscalSerial(1, 5, tmp.File("mf.txt"), true);
    EXPECT_EQ(tmp.Read("mf.txt"), "REDU\xC7\xC3O Z\r\nTOTAL 1,00\r\n");  // CP1252, CR LF
    EXPECT_EQ(d.Chamadas.back(), "LeituraMemoriaFiscalSerial(1, 5, true)");
    // Only the start of the message is compared, leaving the rest free to vary; rfind returns 0
    // when the text begins with it.
    EXPECT_EQ(test::MensagemDoErro<EInOutError>([&] { ecf.LeituraXSerial(tmp.File("nao/existe/lx.txt")); }).rfind(
                  "Não foi possível gravar o arquivo", 0),
              0u);
}

TEST(ECFComponente, TheTestDialogShowsThePrinterAndLeavesItAsItWas) {
    test::ScriptedDialogs dialogs;
    ComponenteECFTeste t;
    TDAZaECF& ecf = t.ecf;
    auto& d = t.Driver();
    d.Textos = {{"NumSerie", "SN123"}, {"NumECF", "001"}};
    d.Valores = {{"DataHora", EncodeDateTime(2024, 3, 1, 10, 20, 30).Value}};
    // The component is inactive when the dialog is called and must be inactive again after it. No
    // version is scripted, so its line stays empty in the message, while the date arrives as a
    // number and is formatted there.
    EXPECT_TRUE(ecf.TestarDialog());
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_EQ(dialogs.LastMessage(), "Impressora: Gravador\nVersão: \nColunas: 48\n\nNumero de Serie: SN123\n"
                                     "Numero do ECF: 001\nData / Hora: 01/03/2024 10:20:30 ");
}

}  // namespace
}  // namespace vantre
