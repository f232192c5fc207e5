// The FiscNET driver's fiscal-memory files through the makers' libraries (stand-ins of our own):
// the library chosen by the maker, the arguments of each call, the results and files checked,
// the driver lending its port and active again after every way out.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FiscNETTeste.h"
#include "base/DateTime.h"
#include "base/IniFile.h"
#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFCAT52.h"
#include "support/CaminhosTeste.h"
#include "support/TempFolder.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

class FiscNETBibliotecas : public test::FiscNETPty {
protected:
    FiscNETBibliotecas() {
        setenv("FISCNET_LOG", tmp.File("chamadas.log").c_str(), 1);
        driver.SetPathDLL(test::NaPastaBuild("src/ecf/drivers/fiscnet/tests/bibliotecas"));
    }
    ~FiscNETBibliotecas() override {
        // Environment variables outlive the fixture. A test that scripts another function must add
        // its variable here, or the script would still be in force for the next test in the same
        // process.
        for (const char* v : {"FISCNET_LOG", "FISCNET_SEM_ARQUIVO", "FISCNET_Gera_AtoCotepe1704_Periodo_MFD",
                              "FISCNET_Elgin_AbrePortaSerial", "FISCNET_Elgin_LeMemoriasBinario"})
            unsetenv(v);
    }
    // A log that was never created reads as an empty list, which is how a test can show that no
    // library function ran.
    std::vector<std::string> Chamadas() const {
        std::vector<std::string> r;
        std::ifstream f(tmp.File("chamadas.log"));
        for (std::string l; std::getline(f, l);) r.push_back(l);
        return r;
    }
    // What the driver reads before it lends the port: serial number and user.
    void LeituraAntes() {
        LeTexto("NumeroSerieECF", "EL0123456789");
        LeInteiro("ContadorProprietarios", "2");
    }
    std::string Porta() const { return peer.Path(); }

    test::TempFolder tmp;
    const TDateTime inicio = EncodeDate(2024, 3, 1), fim = EncodeDate(2024, 3, 9);
};

// One script serves two makers: the second activation of the test answers "data" as the maker and
// must still lead to the generator. The purpose picks the function, finMFD the MFD one and finMF
// the MF one, and the dates travel as dd/mm/yyyy.
TEST_F(FiscNETBibliotecas, DataRegisAndAnyPieceOfItsNameUseTheGenerator) {
    for (const char* marca : {"DataRegis", "data"}) {
        Ativacao(marca, "DR700");
        LeituraAntes();
        Ativacao(marca, "DR700");
    }
    peer.Start();
    const std::string arquivo = tmp.File("ato.txt");
    driver.Ativar();
    driver.ArquivoMFD_DLL(inicio, fim, arquivo, {docTodos}, finMFD);
    EXPECT_TRUE(driver.Ativo());
    driver.Desativar();
    driver.Ativar();
    driver.ArquivoMFD_DLL(inicio, fim, arquivo, {docTodos}, finMF);
    EXPECT_TRUE(driver.Ativo());
    const std::string args = "|" + Porta() + "|DR700|" + arquivo + "|01/03/2024|09/03/2024";
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"Gera_AtoCotepe1704_Periodo_MFD" + args,
                                                    "Gera_AtoCotepe1704_Periodo_MF" + args}));
    Conclui();
}

// Two failures in a row on one activation. The first call takes -8 and gives the message for that
// code; the second takes 0, but the suppressed file makes the driver report it as not generated.
// Each failure is followed by a scripted activation, since the port must come back in both cases.
TEST_F(FiscNETBibliotecas, TheGeneratorsErrorsAndAMissingFile) {
    Ativacao("DataRegis", "DR700");
    LeituraAntes();
    Ativacao("DataRegis", "DR700");
    LeituraAntes();
    Ativacao("DataRegis", "DR700");
    Inicia();
    const std::string arquivo = tmp.File("ato.txt");
    setenv("FISCNET_Gera_AtoCotepe1704_Periodo_MFD", "-8,0", 1);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.ArquivoMFD_DLL(inicio, fim, arquivo, {}, finMFD); }),
              "Erro ao executar Gera_AtoCotepe1704_Periodo_MFD.\r\nCod.: -8 - Não existe redução executada na data "
              "informada.");
    EXPECT_TRUE(driver.Ativo());
    setenv("FISCNET_SEM_ARQUIVO", "Gera_AtoCotepe1704_Periodo_MFD", 1);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.ArquivoMFD_DLL(inicio, fim, arquivo, {}, finMFD); }),
              "Erro na execução de Gera_AtoCotepe1704_Periodo_MFD.\r\nArquivo: \"" + arquivo + "\" não gerado");
    EXPECT_TRUE(driver.Ativo());
    Conclui();
}

// The single result -5 is repeated, so both attempts to open fail. The log shows exactly two
// openings and no closing, because no port was ever opened.
TEST_F(FiscNETBibliotecas, ElginWritesItsSettingsWhenThePortWillNotOpenAndLeavesThemWritten) {
    Ativacao("Elgin", "ELGIN FIT");
    LeituraAntes();
    Ativacao("Elgin", "ELGIN FIT");
    Inicia();
    setenv("FISCNET_Elgin_AbrePortaSerial", "-5", 1);
    const std::string pasta = tmp.Path() + "/";
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>(
                  [&] { driver.ArquivoMFD_DLL(inicio, fim, pasta + "ato.txt", {}, finMFD); }),
              "Erro: -5 ao abrir a Porta com:\r\nElgin_AbrePortaSerial()");
    EXPECT_TRUE(driver.Ativo());
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"Elgin_AbrePortaSerial", "Elgin_AbrePortaSerial"}));
    TMemIniFile ini(tmp.File("ELGIN.ini"));
    EXPECT_EQ(ini.ReadString("Sistema", "Porta", ""), Porta());
    // The folder is stored with its final slash, as it stood in the output path.
    EXPECT_EQ(ini.ReadString("Sistema", "Path", ""), pasta);
    EXPECT_EQ(ini.ReadString("Sistema", "PathRFD", ""), pasta);
    EXPECT_EQ(ini.ReadString("Sistema", "Gera_RFD_REDZ", ""), "1");
    Conclui();
}

// For this library 0 is the failure and 1 the success, so "0,1" fails the first reading of the
// memories and lets the second pass. The first run must log a close straight after the failed
// reading and must not reach the generation.
TEST_F(FiscNETBibliotecas, AFailingElginCallClosesThePortItOpened) {
    Ativacao("Elgin", "ELGIN FIT");
    LeituraAntes();
    Ativacao("Elgin", "ELGIN FIT");
    LeituraAntes();
    Ativacao("Elgin", "ELGIN FIT");
    Inicia();
    const std::string pasta = tmp.Path() + "/";
    setenv("FISCNET_Elgin_LeMemoriasBinario", "0,1", 1);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>(
                  [&] { driver.ArquivoMFD_DLL(inicio, fim, pasta + "ato.txt", {}, finMFD); }),
              "Erro ao executar Elgin_LeMemoriasBinario.\r\nCod.: 0");
    EXPECT_TRUE(driver.Ativo());
    // A range by COO travels as six digits with period "C": 12 and 40 become 000012 and 000040.
    driver.ArquivoMFD_DLL(12, 40, pasta + "ato.txt", {}, finTDM, tpcCOO);
    EXPECT_TRUE(driver.Ativo());
    const std::string m = pasta + "Memoria.tdm";
    EXPECT_EQ(Chamadas(),
              (std::vector<std::string>{"Elgin_AbrePortaSerial", "Elgin_LeMemoriasBinario|" + m + "|EL0123456789|1",
                                        "Elgin_FechaPortaSerial", "Elgin_AbrePortaSerial",
                                        "Elgin_LeMemoriasBinario|" + m + "|EL0123456789|1",
                                        "Elgin_GeraArquivoATO17Binario|" + m + "|" + pasta + "ato.txt|000012|000040|C|2|TDM",
                                        "Elgin_FechaPortaSerial"}));
    Conclui();
}

// The mirror asks the printer for neither serial number nor user, so the script holds only the two
// activations. The journal is downloaded to a temporary file, formatted into the destination, and
// then deleted. Here the dates travel as ddmmyy and the user as a null pointer.
TEST_F(FiscNETBibliotecas, ElginsMirrorOfTheJournal) {
    Ativacao("Elgin", "ELGIN FIT");
    Ativacao("Elgin", "ELGIN FIT");
    Inicia();
    const std::string pasta = tmp.Path() + "/";
    driver.EspelhoMFD_DLL(inicio, fim, pasta + "espelho.txt", {docTodos});
    EXPECT_TRUE(driver.Ativo());
    EXPECT_TRUE(tmp.Exists("espelho.txt"));
    EXPECT_FALSE(tmp.Exists(".mfd"));  // the journal's temporary file is gone
    const std::string j = pasta + ".mfd";
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{
                              "Elgin_AbrePortaSerial", "Elgin_DownloadMFD|" + j + "|1|010324|090324|(null)",
                              "Elgin_FormatoDadosMFD|" + j + "|" + pasta + "espelho.txt|0|1|010324|090324|(null)",
                              "Elgin_FechaPortaSerial"}));
    Conclui();
}

// The generic route takes two libraries: one reads the memories into DAZa.TDM beside the output,
// the other turns that file into the result. A date range travels as yyyymmdd with period "M", and
// the user is "1" although the printer answered 2.
TEST_F(FiscNETBibliotecas, OtherMakersReadTheMemoriesAndGenerateTheFile) {
    Ativacao("Bematech", "MP-4000");
    LeituraAntes();
    Ativacao("Bematech", "MP-4000");
    LeituraAntes();
    Ativacao("Bematech", "MP-4000");
    Inicia();
    const std::string pasta = tmp.Path() + "/";
    driver.ArquivoMFD_DLL(inicio, fim, pasta + "ato.txt", {}, finMFD);
    EXPECT_TRUE(driver.Ativo());
    // A folder for the tax authority's file: the file takes the CAT52 name.
    driver.ArquivoMFD_DLL(inicio, fim, pasta, {}, finNFPTDM);
    EXPECT_TRUE(driver.Ativo());
    const std::string m = pasta + "DAZa.TDM";
    const std::string cat52 = pasta + NomeArquivoCAT52("", "EL0123456789", inicio);
    EXPECT_EQ(Chamadas(),
              (std::vector<std::string>{"DLLReadLeMemorias|" + Porta() + "|" + m + "|EL0123456789|1",
                                        "DLLATO17GeraArquivo|" + m + "|" + pasta + "ato.txt|20240301|20240309|M|1|MFD",
                                        "DLLReadLeMemorias|" + Porta() + "|" + m + "|EL0123456789|1",
                                        "DLLATO17GeraArquivo|" + m + "|" + cat52 + "|20240301|20240309|M|1|TDM"}));
    Conclui();
}

// An empty text is found inside any string, so a bare search for the maker within the known names
// would match the first of them. The two generic calls in the log show that it does not. The CRZ
// range also travels as six digits with period "C".
TEST_F(FiscNETBibliotecas, AnEmptyMakerIsInNoMakersListAndTakesTheGenericLibraries) {
    Ativacao("", "X");
    LeituraAntes();
    Ativacao("", "X");
    Inicia();
    const std::string pasta = tmp.Path() + "/";
    driver.ArquivoMFD_DLL(5, 9, pasta + "ato.txt", {}, finMF, tpcCRZ);
    const std::string m = pasta + "DAZa.TDM";
    EXPECT_EQ(Chamadas(),
              (std::vector<std::string>{"DLLReadLeMemorias|" + Porta() + "|" + m + "|EL0123456789|1",
                                        "DLLATO17GeraArquivo|" + m + "|" + pasta + "ato.txt|000005|000009|C|1|MF"}));
    Conclui();
}

// Only one activation is scripted, because this reading goes over the driver's own port and never
// lends it. The text is fetched until an empty piece arrives, and its single line feeds reach the
// file as CR LF.
TEST_F(FiscNETBibliotecas, AMirrorOnAnotherMakerIsTheSerialReadingAndLoadsNoLibrary) {
    Ativacao("Bematech", "MP-4000");
    Ok("EmiteLeituraFitaDetalhe", "COOFinal=9 COOInicial=3 Destino=\"S\"");
    Ok("LeImpressao", "", "TextoImpressao=\"linha 1\\x0Alinha 2\"");
    Ok("LeImpressao", "", "TextoImpressao=\"\"");
    Inicia();
    // With no library to find here, an attempt to load one would fail instead of passing
    // unnoticed.
    driver.SetPathDLL(tmp.Path());  // no library there
    driver.EspelhoMFD_DLL(3, 9, tmp.File("espelho.txt"), {docTodos});
    EXPECT_EQ(tmp.Read("espelho.txt"), "linha 1\r\nlinha 2\r\n");
    EXPECT_TRUE(Chamadas().empty());
    EXPECT_EQ(dono.Chamadas, std::vector<std::string>{"LeituraMFDSerial"});
    Conclui();
}

// The load fails after the readings but before the port is lent, so no second activation is
// scripted.
TEST_F(FiscNETBibliotecas, AMissingLibraryGivesTheLoadTextAndTheDriverStaysActive) {
    Ativacao("DataRegis", "DR700");
    LeituraAntes();
    Inicia();
    driver.SetPathDLL(tmp.Path());
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.ArquivoMFD_DLL(inicio, fim, tmp.File("a"), {}, finMFD); }),
              "Erro ao carregar a função:Gera_AtoCotepe1704_Periodo_MFD de: " + tmp.Path() + "/DLLG2_Gerador.so");
    EXPECT_TRUE(driver.Ativo());
    Conclui();
}

// Only the serial number is read beforehand, not the user, so LeituraAntes does not fit here. The
// whole range 000001 to 999999 is asked for, and the library's DAZaMF.MF is then copied to the
// name the caller gave.
TEST_F(FiscNETBibliotecas, TheBinaryImageOfTheFiscalMemoryIsCopiedToItsFile) {
    Ativacao("DataRegis", "DR700");
    LeTexto("NumeroSerieECF", "EL0123456789");
    Ativacao("DataRegis", "DR700");
    Inicia();
    const std::string pasta = tmp.Path() + "/";
    driver.ArquivoMF_Binario_DLL(pasta + "mf.bin");
    EXPECT_TRUE(driver.Ativo());
    EXPECT_EQ(tmp.Read("mf.bin"), tmp.Read("DAZaMF.MF"));
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"Gera_PAF|" + Porta() + "|DR700|" + pasta + "DAZaMF.MF|000001|999999"}));
    Conclui();
}

}  // namespace
}  // namespace vantre
