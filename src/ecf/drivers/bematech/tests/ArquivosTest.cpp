// The Bematech driver's files through the maker's library, with the stand-in "Bemafi32.so" copied
// into a folder of the test's own: loading and its version check, the port handed over and taken
// back on every path, the settings file, the calls and their arguments, the result codes, and the
// refusals made before anything is deleted.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BematechTeste.h"
#include "base/FileUtils.h"
#include "base/IniFile.h"
#include "support/ecf/Bemafi32Teste.h"
#include "support/ecf/ChaveRSATeste.h"
#include "support/TempFolder.h"
#include "support/ecf/TempoECFManual.h"

namespace vantre::test {
namespace {

namespace fs = std::filesystem;

// Runs the driver's file operations against the test library, which records each call with its
// arguments as one text such as "name(a|b|c)". The driver finds the library through SetPathDLL, so
// both share one folder, and the results, version and omitted files set before an operation decide
// how it goes. Tests that call Inicia first have an active printer to hand over; the others start
// with the driver inactive and script no frames. Afterwards a test compares the calls, the log and
// what is left in the folder.
class BematechArquivos : public ImpressoraBematech {
protected:
    BematechArquivos() {
        // EXPECT and not ASSERT: a fatal assertion returns from the function it stands in, which a
        // constructor does not allow.
        EXPECT_TRUE(lib.Carregada()) << lib.Erro();
        d.SetPathDLL(tmp.Path());
        // Each key is one letter repeated 256 times, so that Chamadas can find it by content and
        // put a short name in its place.
        d.SetChavesMFD(std::string(256, 'A'), std::string(256, 'B'));
        // Keeps the lines indented by at least three spaces, except those with the frame traffic
        // or VerificaFim. A deeper line such as "      Erro = -4" also starts with three spaces,
        // so it stays in the log the tests compare.
        d.OnGravarLog = [this](const std::string& l, bool&) {
            if (l.rfind("   ", 0) == 0 && l.find("VerificaFim") == std::string::npos && l.find(" RX <- ") == std::string::npos &&
                l.find("TX -> ") == std::string::npos)
                log.push_back(l);
        };
        // Only these five fields are filled; the others show up as empty arguments, the adjacent
        // bars in the Sintegra call.
        TDAZaECFBematechEstabelecimento e;
        e.RazaoSocial = "Bar do Ze Ltda";
        e.Endereco = "Rua A";
        e.Numero = "10";
        e.Cidade = "Marilia";
        e.CodigoMunicipio = "3529005";
        d.SetEstabelecimento(e);
    }

    void Resultados(const char* funcao, const char* lista) { lib.Resultados(funcao, lista); }
    void Versao(const char* v) { lib.Versao(v); }
    void OmiteArquivos() { lib.OmiteArquivos(); }
    // The calls, without the long keys.
    std::vector<std::string> Chamadas() {
        std::vector<std::string> r;
        // Taken by value, because the text is edited below.
        for (std::string c : lib.Chamadas()) {
            for (char k : {'A', 'B'}) {
                const size_t p = c.find(std::string(256, k));
                if (p != std::string::npos) c.replace(p, 256, std::string("chave") + k);
            }
            r.push_back(c);
        }
        return r;
    }
    // The calls' names only.
    std::vector<std::string> Nomes() {
        std::vector<std::string> r;
        for (const auto& c : Chamadas()) r.push_back(c.substr(0, c.find('(')));
        return r;
    }

    // The order of declaration matters: lib is built from tmp's path, so the folder must exist
    // first, and on the way out lib is destroyed before the folder.
    TempFolder tmp;
    Bemafi32Teste lib{tmp.Path()};
    std::vector<std::string> log;
};

// The calls that begin an operation, in their order. As there are three, the operation's own call
// is at index 3 when the opening needs no retry.
const std::vector<std::string> kAbre = {"Bematech_FI_VersaoDll", "Bematech_FI_ReloadINIFile",
                                        "Bematech_FI_AbrePortaSerial"};

// The first list comes by value, so kAbre itself is not changed by the appending.
std::vector<std::string> Com(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The activation is scripted twice: once for Inicia and once for the driver's return after the
// library closes the port. peer.Finish fails if the second one does not take place.
TEST_F(BematechArquivos, TheMirrorByDatesHandsThePortOverAndTakesItBack) {
    AtivacaoFS();
    AtivacaoFS();
    Inicia();
    const std::string arquivo = tmp.File("espelho.txt");
    d.EspelhoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), arquivo, {});
    EXPECT_TRUE(d.Ativo());
    EXPECT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(Chamadas(), Com({"Bematech_FI_VersaoDll()", "Bematech_FI_ReloadINIFile()", "Bematech_FI_AbrePortaSerial()"},
                              {"Bematech_FI_EspelhoMFD(" + arquivo + "|01/03/2024|02/03/2024|D|1|chaveA|chaveB)",
                               "Bematech_FI_FechaPortaSerial()"}));
    // The driver leaves the port before the library opens it and returns after the library closes
    // it. SIM at the end reflects that it was active before; an operation begun inactive ends with
    // NAO.
    EXPECT_EQ(log, (std::vector<std::string>{"   Desativando DAZaECF", "   xBematech_FI_AbrePortaSerial",
                                             "   xBematech_FI_FechaPortaSerial", "   Ativar DAZa: SIM"}));
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// The period is only three days long, 28 and 29 February and 1 March, but it touches two calendar
// months. The limit is therefore on the month and not on the number of days: 1 to 31 March passes
// in the next test.
TEST_F(BematechArquivos, ASintegraFileOfMoreThanOneMonthIsRefusedAndThePortComesBack) {
    AtivacaoFS();
    AtivacaoFS();
    Inicia();
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] {
                  d.ArquivoMFD_DLL(EncodeDate(2024, 2, 28), EncodeDate(2024, 3, 1), tmp.File("s.txt"), {}, finSintegra);
              }),
              "Permitido somente o período de um mês.");
    EXPECT_TRUE(d.Ativo());
    // The refusal comes when the library already has the port, so the closing call must still be
    // made although no file was asked for.
    EXPECT_EQ(Nomes(), Com(kAbre, {"Bematech_FI_FechaPortaSerial"}));
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// Neither operation is preceded by Inicia, so the driver must be left inactive at the end, not
// activated by the return of the port.
TEST_F(BematechArquivos, SintegraAndSpedCarryTheBusinessData) {
    const std::string arquivo = tmp.File("sintegra.txt");
    d.ArquivoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), arquivo, {}, finSintegra);
    d.ArquivoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), tmp.File("sped.txt"), {}, finSPED);
    const std::vector<std::string> c = Chamadas();
    // Five calls for each operation: three to open, its own, one to close. The two operations' own
    // calls are then at indexes 3 and 8.
    ASSERT_EQ(c.size(), 10u);
    EXPECT_EQ(c[3], "Bematech_FI_RelatorioSintegraMFD(63|" + arquivo + "|03|2024|Bar do Ze Ltda|Rua A|10|||Marilia||||)");
    EXPECT_EQ(c[8], "Bematech_FI_GeraRegistrosSpedCompleto(0|" + tmp.File("sped.txt") +
                        "|01/03/2024|31/03/2024|T|5102| |00,00|00,00|Bar do Ze Ltda|3529005)");
    EXPECT_FALSE(d.Ativo());
}

// Without keys of its own the driver takes them from the program's signature key, the one the
// component's OnPAFGetKeyRSA gives: its modulus and private exponent, 256 digits each; without a
// key, or with one the library cannot take, nothing is deleted nor called.
TEST_F(BematechArquivos, TheKeysAreThoseOfTheProgramsSignatureKey) {
    d.SetChavesMFD("", "");
    const std::string arquivo = tmp.File("anterior.txt");
    // A file from before the operation shows whether a refusal came in time: it would be gone if
    // the old file were deleted before the checks.
    std::ofstream(arquivo) << "dados de ontem";
    std::string saida;
    // A valid RSA key of the wrong size: 2048 bits make a modulus of 512 hexadecimal digits, twice
    // the 256 that the library's arguments hold.
    ExecutaComando("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out '" + tmp.File("k2048.pem") + "'",
                   saida);
    for (const auto& [chave, erro] : std::vector<std::pair<std::string, std::string>>{
             {"", "As chaves da MFD não foram informadas: a Bemafi32 assina o arquivo com a chave privada da "
                  "assinatura dos arquivos (EAD), que o programa não forneceu (OnPAFGetKeyRSA)"},
             {LerBytesArquivo(tmp.File("k2048.pem")),
              "A chave privada da assinatura dos arquivos (EAD) tem 2048 bits; a biblioteca do fabricante pede uma "
              "chave RSA de 1024 bits"}}) {
        dono.ChaveEAD = chave;
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>(
                      [&] { d.EspelhoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), arquivo, {}); }),
                  erro);
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.ArquivoMFD_DLL(1, 2, arquivo, {}, finMFD, tpcCOO); }), erro);
    }
    EXPECT_TRUE(fs::exists(arquivo));
    // Not even the version check was made, so the keys are examined before the library is used.
    EXPECT_TRUE(Chamadas().empty());

    dono.ChaveEAD = LerBytesArquivo(ChaveRSA1024());
    const auto [modulo, expoente] = NumerosRSA(ChaveRSA1024());
    // 1024 bits at four bits a digit give 256 hexadecimal digits.
    ASSERT_EQ(modulo.size(), 256u);
    d.EspelhoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), arquivo, {});
    d.ArquivoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), arquivo, {}, finMFD);
    const std::vector<std::string> c = Chamadas();
    ASSERT_EQ(c.size(), 10u);
    EXPECT_EQ(c[3], "Bematech_FI_EspelhoMFD(" + arquivo + "|01/03/2024|02/03/2024|D|1|" + modulo + "|" + expoente + ")");
    EXPECT_EQ(c[8], "Bematech_FI_ArquivoMFDPath((null)|" + arquivo + "|01/03/2024|02/03/2024|D|1|1|" + modulo + "|" +
                        expoente + "|1)");
}

TEST_F(BematechArquivos, WithoutBusinessDataNothingIsDeletedNorCalled) {
    d.SetEstabelecimento({});
    const std::string arquivo = tmp.File("anterior.txt");
    std::ofstream(arquivo) << "dados de ontem";
    // These are the two purposes whose calls carry the business data.
    for (auto f : {finSintegra, finSPED})
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>(
                      [&] { d.ArquivoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), arquivo, {}, f); }),
                  "Dados do estabelecimento não informados");
    EXPECT_TRUE(fs::exists(arquivo));
    EXPECT_TRUE(Chamadas().empty());
}

TEST_F(BematechArquivos, ByDatesTheNFPPurposesAndAFileNameThatIsNoFileAreRefused) {
    const std::string arquivo = tmp.File("anterior.txt");
    std::ofstream(arquivo) << "dados de ontem";
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>(
                  [&] { d.ArquivoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), arquivo, {}, finNFP); }),
              "Arquivo da finalidade finNFP não pode ser gerado por datas nesta impressora");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>(
                  [&] { d.ArquivoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), arquivo, {}, finNFPTDM); }),
              "Arquivo da finalidade finNFPTDM não pode ser gerado por datas nesta impressora");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.ArquivoMF_Binario_DLL(""); }), "Nome de arquivo inválido: \"\"");
    // An existing folder is refused as a file name, before anything is asked of the library.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.ArquivoMF_Binario_DLL(tmp.Path()); }),
              "Nome de arquivo inválido: \"" + tmp.Path() + "\"");
    EXPECT_TRUE(fs::exists(arquivo));
    EXPECT_TRUE(Chamadas().empty());
    // By counters every purpose reaches the library.
    d.ArquivoMFD_DLL(5, 7, arquivo, {}, finNFP, tpcCRZ);
    // Counters go out with four digits, 5 as 0005, and Z takes the place of the D used for dates.
    // The number before the keys follows the purpose: 2 here, 1 for finMFD and 3 for finRZ.
    EXPECT_EQ(Chamadas()[3], "Bematech_FI_ArquivoMFDPath((null)|" + arquivo + "|0005|0007|Z|1|2|chaveA|chaveB|1)");
}

// One download covers the whole period and is saved in the target folder; each day's file is then
// generated from that download, so a period of three days takes one download and three generating
// calls.
TEST_F(BematechArquivos, CAT52FilesDayByDayStoppingAtTheFirstFailure) {
    d.PafMF_GerarCAT52(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 3), tmp.Path(), "");
    const std::string download = tmp.Path() + "/download.mfd";
    EXPECT_EQ(Chamadas(), Com({"Bematech_FI_VersaoDll()", "Bematech_FI_ReloadINIFile()", "Bematech_FI_AbrePortaSerial()"},
                              {"Bematech_FI_DownloadMFD(" + download + "|1|01/03/2024|03/03/2024|1)",
                               "Bematech_FI_GeraRegistrosCAT52MFD(" + download + "|01/03/2024)",
                               "Bematech_FI_GeraRegistrosCAT52MFD(" + download + "|02/03/2024)",
                               "Bematech_FI_GeraRegistrosCAT52MFD(" + download + "|03/03/2024)",
                               "Bematech_FI_FechaPortaSerial()"}));
    // Clears the recorded calls, so that the lists below hold the second operation only.
    lib.Reinicia();
    // The results are handed out call by call: the first day gets 1, a success, and the second -1.
    // The error names 02/03/2024, the third day is not tried and the port is still closed.
    Resultados("Bematech_FI_GeraRegistrosCAT52MFD", "1,-1");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>(
                  [&] { d.PafMF_GerarCAT52(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 3), tmp.Path() + "/", ""); }),
              "Erro ao executar xBematech_FI_GeraRegistrosCAT52MFD.\r\nCod.: -1 - Erro de Execução na Função. "
              "Verifique!\r\nPara a data de: \"02/03/2024\"");
    EXPECT_EQ(Nomes(), Com(kAbre, {"Bematech_FI_DownloadMFD", "Bematech_FI_GeraRegistrosCAT52MFD",
                                   "Bematech_FI_GeraRegistrosCAT52MFD", "Bematech_FI_FechaPortaSerial"}));
}

TEST_F(BematechArquivos, AMissingSettingsFileIsWrittenOnceAndTheOpeningRetriedOnce) {
    // The first opening answers -4, settings file not found, and the second 1. The driver writes
    // the file in between, so the opening appears twice in the calls but the operation goes on.
    Resultados("Bematech_FI_AbrePortaSerial", "-4,1");
    d.ArquivoMF_Binario_DLL(tmp.File("mf.bin"));
    EXPECT_EQ(Nomes(), Com(kAbre, {"Bematech_FI_AbrePortaSerial", "Bematech_FI_DownloadMF",
                                   "Bematech_FI_FechaPortaSerial"}));
    TMemIniFile ini(tmp.File("BemaFi32.INI"));
    EXPECT_EQ(ini.ReadString("Sistema", "Porta", ""), peer.Path());
    EXPECT_EQ(ini.ReadString("Sistema", "ControlePorta", ""), "1");
    EXPECT_EQ(ini.ReadString("Sistema", "Path", ""), tmp.Path() + "/");
    EXPECT_EQ(ini.ReadString("Sistema", "ProtocoloUnico", ""), "0");
    EXPECT_EQ(log, (std::vector<std::string>{"   Desativando DAZaECF", "   xBematech_FI_AbrePortaSerial", "      Erro = -4",
                                             "   Verificando arquivo: " + tmp.File("BemaFi32.INI") + ", Porta:" +
                                                 peer.Path() + ", Path:" + tmp.Path() + "/",
                                             "   xBematech_FI_AbrePortaSerial", "   xBematech_FI_DownloadMF",
                                             "   xBematech_FI_FechaPortaSerial", "   Ativar DAZa: NAO"}));
    lib.Reinicia();
    // With -4 again after the file was written the error is raised: there is no third opening, and
    // the closing call is made all the same.
    Resultados("Bematech_FI_AbrePortaSerial", "-4,-4");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.ArquivoMF_Binario_DLL(tmp.File("mf.bin")); }),
              "Erro em Bematech_FI_AbrePortaSerial\r\nCod.: -4 - Arquivo BemaFI32.INI não encontrado. Verifique!");
    EXPECT_EQ(Nomes(), Com(kAbre, {"Bematech_FI_AbrePortaSerial", "Bematech_FI_FechaPortaSerial"}));
}

TEST_F(BematechArquivos, UnderTheESCECFModelTheLibrarySpeaksTheSingleProtocol) {
    dono.ModeloAtual = ecfEscECF;
    // The file already exists with a line the driver does not know. Its own settings are updated
    // in place and the other line must survive, since the file is not written anew.
    std::ofstream(tmp.File("BemaFi32.INI")) << "[Sistema]\nPorta=COM9\nOutra=mantida\n";
    d.ArquivoMFD_Binario_DLL(tdmfdCOO, tmp.File("mfd.bin"), "10", "20");
    TMemIniFile ini(tmp.File("BemaFi32.INI"));
    EXPECT_EQ(ini.ReadString("Sistema", "ProtocoloUnico", ""), "1");
    EXPECT_EQ(ini.ReadString("Sistema", "Outra", ""), "mantida");
    // The counters are passed as given, after a 2 where the download by dates sends 1.
    EXPECT_EQ(Chamadas()[3], "Bematech_FI_DownloadMFD(" + tmp.File("mfd.bin") + "|2|10|20|1)");
}

TEST_F(BematechArquivos, ResultCodesAndMissingFiles) {
    // For a code without a text of its own the message ends at the number.
    Resultados("Bematech_FI_EspelhoMFD", "-27");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.EspelhoMFD_DLL(1, 2, tmp.File("e.txt"), {}); }),
              "Erro ao executar Bematech_FI_EspelhoMFD.\r\nCod.: -27");
    // The library now reports success but writes no file, so the driver has to look for the file
    // itself and not rely on the result code.
    OmiteArquivos();
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>(
                  [&] { d.ArquivoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), tmp.File("r.txt"), {}, finRZ); }),
              "Erro na execução de xBematech_FI_ArquivoMFDPath.\r\nArquivo: \"" + tmp.File("r.txt") + "\" não gerado");
    // Two operations: each loads, checks and unloads the library.
    EXPECT_EQ(Nomes(), Com(Com(kAbre, {"Bematech_FI_EspelhoMFD", "Bematech_FI_FechaPortaSerial"}),
                           Com(kAbre, {"Bematech_FI_ArquivoMFDPath", "Bematech_FI_FechaPortaSerial"})));
    EXPECT_NE(Chamadas()[8].find("|D|1|3|chaveA|chaveB|1)"), std::string::npos) << Chamadas()[8];
}

TEST_F(BematechArquivos, TheLibraryGetsThePortAfterAPauseOfThreeTenthsOfASecond) {
    // The manual clock must exist before the operation, as it adds up the pauses asked for; 300 is
    // in milliseconds.
    TempoECFManual tempo;
    d.ArquivoMF_Binario_DLL(tmp.File("mf.bin"));
    EXPECT_EQ(tempo.Dormido(), 300);
}

TEST_F(BematechArquivos, AnOldLibraryIsRefused) {
    Versao("6.1.1.5");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.ArquivoMF_Binario_DLL(tmp.File("mf.bin")); }),
              "A versão de Bemafi32.dll é: 6.1.1.5\r\nVocê deve atualizar para no mímimo: 6.1.1.6");
    lib.Reinicia();
    Versao("6,1,2");
    EXPECT_NO_THROW(d.ArquivoMF_Binario_DLL(tmp.File("mf.bin")));
}

TEST_F(BematechArquivos, NoLibraryOrAMissingFunctionGivesTheLoadText) {
    // With no library in the folder the error names the first function asked for, the version one.
    TempFolder vazia;
    d.SetPathDLL(vazia.Path());
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.ArquivoMF_Binario_DLL(tmp.File("mf.bin")); }),
              "Erro ao carregar a função:Bematech_FI_VersaoDll de: " + vazia.Path() + "/Bemafi32.so");
    // This library loads and has the functions needed up to the file call itself, so the error
    // names Bematech_FI_DownloadMF instead.
    d.SetPathDLL(std::string(VANTRE_BEMAFI32_DIR) + "/bemafi32_incompleta");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.ArquivoMF_Binario_DLL(tmp.File("mf.bin")); }),
              "Erro ao carregar a função:Bematech_FI_DownloadMF de: " + std::string(VANTRE_BEMAFI32_DIR) +
                  "/bemafi32_incompleta/Bemafi32.so");
}

}  // namespace
}  // namespace vantre::test
