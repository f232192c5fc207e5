// The Daruma driver's files through the maker's library, with its stand-in "DarumaFrameWork.so":
// the settings written in order, the texts of a failing call, the files the library makes (on
// line and off line), the binary dumps, the promotional bitmap and the software identification;
// the library loaded for one operation at a time and the driver's state restored afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DarumaPty.h"
#include "base/DateTime.h"
#include "base/ProgramFolder.h"
#include "ecf/DAZaECFErros.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/TempoECFManual.h"

namespace vantre::test {
namespace {

using std::string;
namespace fs = std::filesystem;

// Reads the file whole, in binary, so that "\r\n" and "\n" stay distinct. A file that can't be
// opened gives an empty string, so a comparison with expected text fails on a missing file as it
// does on an empty one.
string Le(const string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A missing file gives no lines, and the "\n" that ends the last line adds no empty entry. Call
// logs can thus be compared entry by entry.
std::vector<string> Linhas(const string& arquivo) {
    std::vector<string> v;
    std::istringstream in(Le(arquivo));
    string l;
    while (std::getline(in, l)) v.push_back(l);
    return v;
}

// Each test gets its own temporary folder and call log. The environment variables steer the
// library: where it records its calls, which call fails and whether it leaves out its files.
class DarumaBiblioteca : public DarumaPty {
protected:
    DarumaBiblioteca() {
        // An array and not a literal, because mkdtemp writes the chosen name over the X's in
        // place.
        char modelo[] = "/tmp/vantre_daruma_XXXXXX";
        // The slash at the end lets the tests join a file name with a plain +, and it's also part
        // of the folder text the driver hands to the library.
        pasta = string(mkdtemp(modelo)) + "/";
        registro = pasta + "chamadas.log";
        ::setenv("VANTRE_DARUMA_REGISTRO", registro.c_str(), 1);
        ::unsetenv("VANTRE_DARUMA_FALHA");
        ::unsetenv("VANTRE_DARUMA_SEM_ARQUIVOS");
        ecf.SetPathDLL(NaPastaBuild("ecf_standin/daruma"));
    }
    // The variables belong to the whole process, so they're cleared here to keep one test's
    // failure out of the next.
    ~DarumaBiblioteca() override {
        ::unsetenv("VANTRE_DARUMA_REGISTRO");
        ::unsetenv("VANTRE_DARUMA_FALHA");
        ::unsetenv("VANTRE_DARUMA_SEM_ARQUIVOS");
        // With the error code remove_all reports trouble without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(pasta, ec);
    }
    // The log grows over all the operations of a test. Where one operation's calls are to be
    // compared alone, the test removes the file first.
    std::vector<string> Chamadas() const { return Linhas(registro); }
    // The loading and the configuration for the folder `destino`, as the stand-in records them.
    std::vector<string> Configuracao(const string& destino) const {
        // Port and speed are read back from the device, since the pseudo-terminal's path changes
        // from run to run.
        const string porta = dono.Dispositivo.Porta();
        return {"carregada",
                "eDefinirModoRegistro_Daruma(2)",
                "regAlterarValor_Daruma(START\\Produto|ECF)",
                "regAlterarValor_Daruma(ECF\\ControleAutomatico|1)",
                "regAlterarValor_Daruma(ECF\\PortaSerial|" + porta + ")",
                "regAlterarValor_Daruma(ECF\\Velocidade|" + std::to_string(dono.Dispositivo.Baud()) + ")",
                "regAlterarValor_Daruma(START\\LocalArquivos|" + destino + ")",
                "regAlterarValor_Daruma(START\\LocalArquivosRelatorios|" + destino + ")"};
    }
    // Takes the list by value and returns the longer copy, so the configuration can be written
    // once and followed by the calls of the operation under test.
    std::vector<string> Com(std::vector<string> v, std::initializer_list<string> mais) const {
        v.insert(v.end(), mais);
        return v;
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the driver looks for it.
    void Cria(const string& nome) { std::ofstream(pasta + nome) << "imagem"; }

    TempoECFManual tempo;
    string pasta, registro;
};

// ---- off line: the driver inactive ----

TEST_F(DarumaBiblioteca, TheSettingsGoInOrderAndTheMirrorLandsOnTheWantedName) {
    // No exchange is scripted: the driver is inactive and the work is done by the library, not by
    // the driver's own frames.
    peer.Start();
    // Whole numbers choose the range by counter: type 2, with 100 padded to "000100".
    ecf.EspelhoMFD_DLL(100, 200, pasta + "espelho.txt", {docTodos});
    EXPECT_EQ(Chamadas(), Com(Configuracao(pasta), {"rGerarEspelhoMFD_ECF_Daruma(2|000100|000200)"}));
    EXPECT_EQ(Le(pasta + "espelho.txt"), "Espelho(2|000100|000200)\n");
    EXPECT_FALSE(fs::exists(pasta + "Espelho_MFD.txt"));  // the library's own file is gone
    EXPECT_GE(tempo.Dormido(), 300);                       // the pause after unloading
    // The driver was inactive before the operation and has to be so again after it.
    EXPECT_FALSE(ecf.Ativo());

    // By dates, on the library's own name: nothing copied, nothing deleted.
    fs::remove(registro);
    // Dates choose type 1 and go with a two-digit year: 1 December 2023 becomes "011223". The
    // wanted name equals the library's own here, so deleting the source after a copy would destroy
    // the result.
    ecf.EspelhoMFD_DLL(EncodeDate(2023, 12, 1), EncodeDate(2023, 12, 31), pasta + "Espelho_MFD.txt", {docTodos});
    EXPECT_EQ(Chamadas().back(), "rGerarEspelhoMFD_ECF_Daruma(1|011223|311223)");
    EXPECT_EQ(Chamadas().front(), "carregada");  // loaded again for the second operation
    EXPECT_TRUE(fs::exists(pasta + "Espelho_MFD.txt"));
    Conclui();
}

// The cases fail one call after another in the order of the configuration, and the last lets all
// calls succeed but produces no file. The texts are compared to the letter, including line breaks
// and blanks that differ between similar messages.
TEST_F(DarumaBiblioteca, AFailingCallSaysWhichCallAndWhy) {
    struct Caso {
        string Falha, SemArquivos, Texto;
    };
    // Falha is "function=code", or "function:key=code" to fail one setting among several calls of
    // the same function. A setting that returns 0 has failed, since success is 1.
    const std::vector<Caso> casos = {
        {"eDefinirModoRegistro_Daruma=-2", "",
         "Erro: -2 Parâmetro incorreto.\r\nao chamar: \r\nxeDefinirModoRegistro_Daruma( \"2\" )"},
        {"regAlterarValor_Daruma:START\\Produto=0", "",
         "Erro: 0 Erro durante a execução.\r\nao chamar: \r\nxregAlterarValor_Daruma( \"START\\Produto\", \"ECF\" ) "},
        {"regAlterarValor_Daruma:START\\LocalArquivos=-101", "",
         "Erro: -101 Erro ao LER ou ESCREVER arquivo.\r\nao chamar:\r\nxregAlterarValor_Daruma( "
         "\"START\\LocalArquivos\",  \"" + pasta + "\" ) "},
        {"regAlterarValor_Daruma:START\\LocalArquivosRelatorios=-102", "",
         "Erro: -102 Erro ao LER ou ESCREVER arquivo.\r\nao chamar:\r\nxregAlterarValor_Daruma( "
         "\"START\\LocalArquivosRelatorios\", \"" + pasta + "\" ) "},
        {"rGerarEspelhoMFD_ECF_Daruma=-116", "",
         "Erro ao executar rGerarEspelhoMFD_ECF_Daruma.\r\nCod.: -116 Intervalo solicitado não é válido"},
        {"", "1", "Erro na execução de rGerarEspelhoMFD_ECF_Daruma.\r\nArquivo: \"Espelho_MFD.txt\" não gerado"},
    };
    peer.Start();
    // Both variables are set in each round, also to an empty text, so that a case doesn't inherit
    // the failure of the one before.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Falha + c.SemArquivos);
        ::setenv("VANTRE_DARUMA_FALHA", c.Falha.c_str(), 1);
        ::setenv("VANTRE_DARUMA_SEM_ARQUIVOS", c.SemArquivos.c_str(), 1);
        fs::remove(registro);
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.EspelhoMFD_DLL(100, 200, pasta + "e.txt", {docTodos}); }),
                  c.Texto);
        // A failing operation leaves neither a file under the wanted name nor an active driver.
        EXPECT_FALSE(fs::exists(pasta + "e.txt"));
        EXPECT_FALSE(ecf.Ativo());
    }
    Conclui();
}

TEST_F(DarumaBiblioteca, OffLineTheFilesComeFromTheMemoryImages) {
    peer.Start();
    const TDateTime de = EncodeDate(2023, 12, 1), ate = EncodeDate(2023, 12, 31);
    // Without the images the library refuses.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.ArquivoMFD_DLL(de, ate, pasta + "s.txt", {docTodos}, finSintegra); }),
              "Erro ao executar rGerarRelatorioOffline_ECF_Daruma.\r\nCod.: -1 Erro do Método.");
    // The images are created after the refusal above, under the names the driver passes to the
    // library from the output folder.
    Cria("Daruma.mf");
    Cria("Daruma.mfd");
    Cria("Daruma.inf");
    struct Caso {
        TDAZaECFFinalizaArqMFD Finalidade;
        string Chamada, Conteudo;
    };
    // The text ends with the closing parenthesis, so a case's arguments followed by it complete
    // the recorded call.
    const string imagens = "|" + pasta + "Daruma.mf|" + pasta + "Daruma.mfd|" + pasta + "Daruma.inf)";
    // The dates have four-digit years here, "01122023", unlike the six digits of the mirror.
    for (const Caso& c : std::vector<Caso>{
             {finSintegra, "SINTEGRA|DATAM|01122023|31122023", "Offline(SINTEGRA|DATAM|01122023|31122023)\n"},
             {finSPED, "SPED|DATAM|01122023|31122023", "Offline(SPED|DATAM|01122023|31122023)\n"},
             {finTDM, "TDM|DATAM|01122023|31122023", "Offline(TDM|DATAM|01122023|31122023)\n"},
         }) {
        SCOPED_TRACE(c.Chamada);
        // With the log removed, the full configuration must appear again in each round, which
        // shows that no load is carried over from the purpose before.
        fs::remove(registro);
        ecf.ArquivoMFD_DLL(de, ate, pasta + "saida.txt", {docTodos}, c.Finalidade);
        EXPECT_EQ(Chamadas(), Com(Configuracao(pasta), {"rGerarRelatorioOffline_ECF_Daruma(" + c.Chamada + imagens}));
        EXPECT_EQ(Le(pasta + "saida.txt"), c.Conteudo);
        // All three of the library's own names are looked for in each round; the result must
        // remain under the wanted name alone.
        EXPECT_FALSE(fs::exists(pasta + "SINTEGRA.TXT") || fs::exists(pasta + "SPED_DRM.TXT") ||
                     fs::exists(pasta + "ATO_TDM_DATA.TXT"));
    }
    // A file the library did not write; for the NFP purposes by dates nothing is expected.
    ::setenv("VANTRE_DARUMA_SEM_ARQUIVOS", "1", 1);
    // The library answers 1, its success code, and still no file appears. The driver therefore has
    // to check for the file as well as the code, and its message carries both.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>(
                  [&] { ecf.ArquivoMFD_DLL(3, 9, pasta + "mf.txt", {docTodos}, finMF, tpcCRZ); }),
              "Erro na execução de xrGerarRelatorio_ECF_Daruma.\r\nCod: 1 Operação realizada com sucesso.\r\n"
              "Modo: Off-Line\r\nArquivo: \"ATO_MF_CRZ.TXT\" não gerado");
    EXPECT_NO_THROW(ecf.ArquivoMFD_DLL(de, ate, pasta + "nfp.txt", {docTodos}, finNFP));
    EXPECT_NO_THROW(ecf.PafMF_GerarCAT52(de, ate, pasta + "cat52.txt", "DR0001"));
    // The last entry belongs to the CAT52 call, which asks for NFPTDM by movement date. Earlier
    // operations are still in the log, hence back().
    EXPECT_EQ(Chamadas().back(), "rGerarRelatorioOffline_ECF_Daruma(NFPTDM|DATAM|01122023|31122023" + imagens);
    Conclui();
}

// The purpose is checked against the kind of range: SINTEGRA and SPED are accepted by date but not
// by counter.
TEST_F(DarumaBiblioteca, PurposesAndCountersAreRefusedBeforeTheLibraryLoads) {
    peer.Start();
    const TDateTime de = EncodeDate(2023, 12, 1);
    for (TDAZaECFFinalizaArqMFD f : {finSintegra, finSPED})
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.ArquivoMFD_DLL(1, 5, pasta + "x.txt", {docTodos}, f, tpcCOO); }),
                  "Finalidades SINTEGRA e SPED somente podem ser utilizadas por DATA DE MOVIMENTO");
    const auto desconhecida = TDAZaECFFinalizaArqMFD(99);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>(
                  [&] { ecf.ArquivoMFD_DLL(1, 5, pasta + "x.txt", {docTodos}, desconhecida, tpcCOO); }),
              "Finalidade não reconhecida, finalidades válidas: MF, MFD, TDM, NFP, NFPTDM");
    // The list of valid purposes is longer by date, as SINTEGRA and SPED join it there.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>(
                  [&] { ecf.ArquivoMFD_DLL(de, de, pasta + "x.txt", {docTodos}, desconhecida); }),
              "Finalidade não reconhecida, finalidades válidas: MF, MFD, TDM, NFP, NFPTDM, SINTEGRA, SPED");
    // Loading alone would write "carregada", so a log that doesn't exist proves that the checks
    // come first.
    EXPECT_FALSE(fs::exists(registro));  // the library was never loaded
    Conclui();
}

TEST_F(DarumaBiblioteca, EachDumpLoadsTheLibraryAfresh) {
    peer.Start();
    // Old content under the wanted name, to show that it doesn't survive the dump.
    std::ofstream(pasta + "mf.bin") << "antigo";
    ecf.ArquivoMF_Binario_DLL(pasta + "mf.bin");
    ecf.ArquivoMF_Binario_DLL(pasta + "mf.bin");
    // For the total dump the limits "5" and "9" are not used: the call asks for the counters
    // 000001 to 999999. By date, in the next call, the given texts go through unchanged.
    ecf.ArquivoMFD_Binario_DLL(tdmfdTotal, pasta + "mfd.bin", "5", "9");
    ecf.ArquivoMFD_Binario_DLL(tdmfdData, pasta + "dia.bin", "01122023", "31122023");
    // The log isn't removed between the four dumps, so the expected list repeats the whole
    // configuration before each call. The calls name the file without its folder, which the
    // library already has from the START\LocalArquivos setting.
    std::vector<string> esperado;
    for (const string& chamada : {string("rEfetuarDownloadMF_ECF_Daruma(mf.bin)"),
                                  string("rEfetuarDownloadMF_ECF_Daruma(mf.bin)"),
                                  string("rEfetuarDownloadMFD_ECF_Daruma(COO|000001|999999|mfd.bin)"),
                                  string("rEfetuarDownloadMFD_ECF_Daruma(DATAM|01122023|31122023|dia.bin)")}) {
        const std::vector<string> uma = Com(Configuracao(pasta), {chamada});
        esperado.insert(esperado.end(), uma.begin(), uma.end());
    }
    EXPECT_EQ(Chamadas(), esperado);
    EXPECT_EQ(Le(pasta + "mf.bin"), "MF\n");  // the old file deleted first, the new one written
    EXPECT_EQ(Le(pasta + "mfd.bin"), "MFD(COO|000001|999999)\n");
    // One pause of at least 300 for each of the four unloadings, 1200 in total.
    EXPECT_GE(tempo.Dormido(), 4 * 300);
    Conclui();
}

TEST_F(DarumaBiblioteca, WithoutTheLibraryTheFunctionIsNamed) {
    peer.Start();
    // The temporary folder exists but holds no library, so loading fails before any dump call. The
    // error names the bitmap function although a dump was asked for.
    ecf.SetPathDLL(pasta);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.ArquivoMF_Binario_DLL(pasta + "mf.bin"); }),
              "Erro ao carregar a função: eCarregarBitmapPromocional_ECF_Daruma de: DarumaFrameWork.dll");
    EXPECT_FALSE(ecf.Ativo());
    Conclui();
}

// ---- on line: the driver lets go of the port and takes it back ----

TEST_F(DarumaBiblioteca, OnLineTheReportGoesThroughThePrinterAndTheDriverComesBack) {
    // This one answers Ativa(). The three activations are scripted in advance because Ativa() also
    // starts the peer.
    AtivacaoMFD();
    AtivacaoMFD();  // after the file
    AtivacaoMFD();  // after the failing call
    Ativa();
    ecf.ArquivoMFD_DLL(100, 200, pasta + "ato.txt", {docTodos}, finMFD, tpcCOO);
    // With the driver active the call carries purpose, range type and limits but no image paths,
    // since the printer supplies the data.
    EXPECT_EQ(Chamadas(), Com(Configuracao(pasta), {"rGerarRelatorio_ECF_Daruma(MFD|COO|000100|000200)"}));
    EXPECT_EQ(Le(pasta + "ato.txt"), "Relatorio(MFD|COO|000100|000200)\n");
    EXPECT_FALSE(fs::exists(pasta + "ATO_MFD_COO.TXT"));
    EXPECT_TRUE(ecf.Ativo());

    ::setenv("VANTRE_DARUMA_FALHA", "rGerarRelatorio_ECF_Daruma=-106", 1);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>(
                  [&] { ecf.ArquivoMFD_DLL(100, 200, pasta + "ato.txt", {docTodos}, finMFD, tpcCOO); }),
              "Erro ao executar xrGerarRelatorio_ECF_Daruma.\r\nCod.: -106 Nao possui movimento fiscal");
    // After an error the driver must be active again too; the third scripted activation is used up
    // by this return.
    EXPECT_TRUE(ecf.Ativo());
    Conclui();
}

TEST_F(DarumaBiblioteca, TheBitmapIsCheckedThenLoadedThroughTheLibrary) {
    AtivacaoMFD();
    AtivacaoMFD();  // after the bitmap
    Ativa();
    // Neither file holds a real picture. "logo.bmp" is accepted all the same, so the driver
    // doesn't depend on its content being a valid image.
    std::ofstream(pasta + "logo.png") << "png";
    std::ofstream(pasta + "logo.bmp") << "bmp";
    struct Caso {
        int Indice;
        string Arquivo, Texto;
    };
    // Each case breaks one condition, in the order position, path given, file present, file type.
    // The first uses a good file, so position 6 alone causes its refusal.
    for (const Caso& c : std::vector<Caso>{
             {6, pasta + "logo.bmp", "Posição do Bitmap dever ser um número entre 1 e 5."},
             {1, "  ", "Caminho para o arquivo de imagem não foi informado."},
             {1, pasta + "nada.bmp", "Arquivo \"" + pasta + "nada.bmp\", não foi encontrado."},
             {1, pasta + "logo.png", "Arquivo \"" + pasta + "logo.png\", deve ser um arquivo do tipo bitmap."},
         })
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.ProgramarBitmapPromocional(c.Indice, c.Arquivo, alCentro); }),
                  c.Texto);
    // The four refusals neither load the library nor use up an activation, which leaves the second
    // one for the successful call.
    EXPECT_FALSE(fs::exists(registro));
    ecf.ProgramarBitmapPromocional(3, pasta + "logo.bmp", alCentro);
    // No output file is involved, so the configuration points to the program's folder. Position 3
    // goes as "03".
    EXPECT_EQ(Chamadas(), Com(Configuracao(ProgramFolder::Path() + "/"),
                              {"eCarregarBitmapPromocional_ECF_Daruma(" + pasta + "logo.bmp|03|000)"}));
    EXPECT_TRUE(ecf.Ativo());
    Conclui();
}

TEST_F(DarumaBiblioteca, TheSoftwareIdentificationAlsoGoesToTheLibraryWhichMayFail) {
    // One activation is enough: the driver doesn't activate again around these library calls,
    // unlike the bitmap's.
    AtivacaoMFD();
    const string md5(32, 'a');
    // Two fields of 42 characters: the 32 of the MD5 with 10 blanks, then the 10 of the name with
    // 32 blanks. The same frame is scripted twice because IdentificaPAF is called twice.
    Troca(Quadro(FS('C', 0xD6, md5 + string(10, ' ') + "VANTRE 1.0" + string(32, ' '))), OkMFD());
    Troca(Quadro(FS('C', 0xD6, md5 + string(10, ' ') + "VANTRE 1.0" + string(32, ' '))), OkMFD());
    Ativa();
    ecf.IdentificaPAF("VANTRE 1.0", md5);
    // The library gets the same two texts as separate settings and without the padding.
    EXPECT_EQ(Chamadas(), Com(Configuracao(ProgramFolder::Path() + "/"),
                              {"regAlterarValor_Daruma(ECF\\MensagemApl1|" + md5 + ")",
                               "regAlterarValor_Daruma(ECF\\MensagemApl2|VANTRE 1.0)"}));
    ::setenv("VANTRE_DARUMA_FALHA", "regAlterarValor_Daruma:ECF\\MensagemApl1=0", 1);
    // The printer accepts the identification and the library's setting returns 0. The operation
    // still counts as done, so this failure must not reach the caller.
    EXPECT_NO_THROW(ecf.IdentificaPAF("VANTRE 1.0", md5));
    EXPECT_TRUE(ecf.Ativo());
    Conclui();
}

}  // namespace
}  // namespace vantre::test
