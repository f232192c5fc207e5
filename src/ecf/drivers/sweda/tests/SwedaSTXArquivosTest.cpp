// The Sweda STX fiscal files through the stand-in of the maker's library: the calls and their
// arguments in order, SWC.INI as the library reads it, the images and their stale copies, the
// return codes' texts, the loading error, and the driver active again after every outcome.
#include <filesystem>

#include "ControleCONVECF.h"
#include "SwedaSTXTeste.h"
#include "base/DateTime.h"
#include "support/TempFolder.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/TempoECFManual.h"

namespace vantre {
namespace {

using test::ControleCONVECF;
using test::MensagemDoErro;

class SwedaSTXArquivos : public test::SwedaSTXNoPty {
protected:
    SwedaSTXArquivos() {
        driver.SetPathDLL(ControleCONVECF::Pasta());
        pasta = tmp.Path() + "/";
        saida = tmp.File("saida/arquivo.txt");
        std::filesystem::create_directories(tmp.File("saida"));
    }
    // Activation, the operation's own queries, and activation again after the library.
    void Prepara(const std::vector<std::pair<std::string, std::string>>& registros = {}) {
        roteiro.Ativacao();
        for (const auto& [secao, dados] : registros) roteiro.Registro(secao, dados);
        // Queued last, so the operation's own queries have to be made while the driver still holds
        // the port.
        roteiro.Ativacao();
        Ativa();
    }
    std::string Porta() const {
        std::string d;
        for (char c : peer.Path())
            if (std::isdigit(static_cast<unsigned char>(c))) d += c;
        // The digits of the terminal's path are the port number, so /dev/pts/3 gives 3. The trip
        // through an integer drops leading zeros; a path without digits would make stoi throw.
        return std::to_string(std::stoi(d));
    }
    std::vector<std::string> Esperado(const std::vector<std::string>& meio) const {
        std::vector<std::string> r{"ECF_AbreConnectC(0, " + pasta + ")",
                                   "SWC.INI: [COMUNICAÇÃO]|PORTA=" + Porta() + "|VELOCIDADE=" +
                                       std::to_string(dono.Dispositivo.Baud()) + "|LOG=" + pasta +
                                       "LogDLLSweda.txt|[SWEDA]|DIRETORIO=" + pasta};
        r.insert(r.end(), meio.begin(), meio.end());
        r.push_back("ECF_FechaPortaSerial()");
        return r;
    }

    test::TempoECFManual tempo;
    test::TempFolder tmp;
    ControleCONVECF convecf;
    // pasta ends in a slash because file names are appended to it directly, here and in the text
    // of SWC.INI.
    std::string pasta, saida;
};

TEST_F(SwedaSTXArquivos, TheMfdMirrorByCooPassesSixDigitsAndTheDriverIsActiveAgain) {
    ASSERT_TRUE(convecf.Carregada()) << dlerror();
    Prepara();
    driver.EspelhoMFD_DLL(1, 25, saida, {docTodos});
    Termina();
    // Kind 2 marks a range by COO, with both limits padded to six digits.
    EXPECT_EQ(convecf.Chamadas(), Esperado({"ECF_DownloadMFD(" + saida + ", 2, 000001, 000025, 0)"}));
    EXPECT_TRUE(driver.Ativo());
    EXPECT_TRUE(tmp.Exists("saida/arquivo.txt"));
}

TEST_F(SwedaSTXArquivos, FilesByCountersAndDatesNameTheirKindDigitsAndImage) {
    roteiro.Ativacao();
    // One more activation for each of the five operations below.
    for (int i = 0; i < 5; ++i) roteiro.Ativacao();
    Ativa();
    driver.ArquivoMFD_DLL(5, 9, saida, {docTodos}, finMFD, tpcCRZ);
    driver.ArquivoMFD_DLL(5, 9, saida, {docTodos}, finMF, tpcCOO);
    driver.ArquivoMFD_DLL(5, 9, saida, {docTodos}, finTDM, tpcCRZ);
    driver.ArquivoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 5), saida, {docTodos}, finTDM);
    driver.EspelhoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 5), saida, {docTodos});
    Termina();
    const std::string img = tmp.File("saida/");
    std::vector<std::string> esperado;
    auto junta = [&](const std::vector<std::string>& v) {
        auto e = Esperado(v);
        esperado.insert(esperado.end(), e.begin(), e.end());
    };
    // By CRZ the limits take four digits and the image argument stays empty, with no download
    // before it. By COO they take seven, and MF.BIN is downloaded first. The leading number is 3
    // for finTDM and 2 for the other two kinds.
    junta({"ECF_ReproduzirMemoriaFiscalMFD(2, 0005, 0009, " + saida + ", )"});
    junta({"ECF_DownloadMF(" + img + "MF.BIN)", "ECF_ReproduzirMemoriaFiscalMFD(2, 0000005, 0000009, " + saida + ", " +
                                                    img + "MF.BIN)"});
    junta({"ECF_ReproduzirMemoriaFiscalMFD(3, 0005, 0009, " + saida + ", )"});
    // The TDM by dates reproduces from the very image it downloaded.
    junta({"ECF_DownloadMF(" + img + "DAZa.MF)",
           "ECF_ReproduzirMemoriaFiscalMFD(3, 01/03/24, 05/03/24, " + saida + ", " + img + "DAZa.MF)"});
    junta({"ECF_DownloadMFD(" + saida + ", 1, 01/03/24, 05/03/24, 0)"});
    EXPECT_EQ(convecf.Chamadas(), esperado);
}

TEST_F(SwedaSTXArquivos, TheBinaryImageIsCopiedFromTheLibrarysFolderAndAStaleOneNeverCounts) {
    const std::string serie = "SW031300000000000001";
    const std::string imagem = pasta + "SWEDA/" + serie + "/" + serie + ".MF";
    convecf.DefineSerie(serie.c_str(), "MFD01");
    // Old copies are planted both in the library's folder and at the destination. With the library
    // writing nothing, a driver that left either in place would take it for the new image.
    tmp.Write("SWEDA/" + serie + "/" + serie + ".MF", "velha");
    tmp.Write("saida/arquivo.txt", "velho");
    roteiro.Ativacao();
    roteiro.Ativacao();
    roteiro.Ativacao();
    Ativa();
    convecf.OmiteArquivos(1);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver.ArquivoMF_Binario_DLL(saida); }),
              "Erro na execução de ECF_DownloadMF.\r\nArquivo: \"" + saida + "\" não gerado");
    EXPECT_TRUE(driver.Ativo());
    // The library writes its file again, so the second attempt has to replace the old content with
    // "imagem MF".
    convecf.OmiteArquivos(0);
    driver.ArquivoMF_Binario_DLL(saida);
    Termina();
    EXPECT_EQ(tmp.Read("saida/arquivo.txt"), "imagem MF");
    EXPECT_TRUE(NoLog("  Arquivo Binario deve estar em: " + imagem));
    // Entries 0 and 1 are the opening and SWC.INI. The library gets the bare file name, writes
    // into its own folder by serial number, and the driver copies the image to the full path.
    EXPECT_EQ(convecf.Chamadas().at(2), "ECF_DownloadMF(arquivo.txt)");
}

TEST_F(SwedaSTXArquivos, TheMfdImageAsksItsSerialAndKind) {
    convecf.DefineSerie("SW031300000000000001", "MFD01");
    // The driver asks I32 before it hands over the port.
    Prepara({{"I32", "01MFD01"}});
    driver.ArquivoMFD_Binario_DLL(tdmfdCOO, saida, "10", "20");
    Termina();
    // Limits given as text are passed on unchanged: 10 and 20 stay as they are, without padding to
    // six digits.
    EXPECT_EQ(convecf.Chamadas(), Esperado({"ECF_DownloadMFD(arquivo.txt, 2, 10, 20, 0)"}));
    EXPECT_EQ(tmp.Read("saida/arquivo.txt"), "imagem MFD");
}

TEST_F(SwedaSTXArquivos, Cat52RecordsAreMadeDayByDay) {
    roteiro.Ativacao();
    roteiro.Ativacao();
    roteiro.Ativacao();
    Ativa();
    driver.PafMF_GerarCAT52(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 3), tmp.Path(), "");
    // With the end before the start, the first day is still made: only 03/03/2024 is expected
    // below.
    driver.PafMF_GerarCAT52(EncodeDate(2024, 3, 3), EncodeDate(2024, 3, 1), tmp.Path(), "");
    Termina();
    // The memory image is downloaded once for each call, then one call to the library follows for
    // each day, both limits included and with a four-digit year.
    auto e1 = Esperado({"ECF_DownloadMF(DAZa.MF)", "ECF_GeraRegistrosCAT52MFD(DAZa.MF, 01/03/2024)",
                        "ECF_GeraRegistrosCAT52MFD(DAZa.MF, 02/03/2024)", "ECF_GeraRegistrosCAT52MFD(DAZa.MF, 03/03/2024)"});
    auto e2 = Esperado({"ECF_DownloadMF(DAZa.MF)", "ECF_GeraRegistrosCAT52MFD(DAZa.MF, 03/03/2024)"});
    e1.insert(e1.end(), e2.begin(), e2.end());
    EXPECT_EQ(convecf.Chamadas(), e1);
}

TEST_F(SwedaSTXArquivos, FailuresGiveTheirTextsAndTheDriverIsActiveAgain) {
    roteiro.Ativacao();
    // Four operations fail below, and each is followed by a new activation.
    for (int i = 0; i < 4; ++i) roteiro.Ativacao();
    Ativa();
    convecf.DefineResultado("ECF_DownloadMFD", -27);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver.EspelhoMFD_DLL(1, 2, saida, {docTodos}); }),
              "Erro ao executar ECF_DownloadMFD.\r\nCod.: -27 - Status do ECF diferente de 6,0,0,0 (Ack,St1,St2,St3).");
    EXPECT_TRUE(driver.Ativo());
    // Back to a good return code, so that the missing file is the only cause of the next error.
    convecf.DefineResultado("ECF_DownloadMFD", 1);
    convecf.OmiteArquivos(1);
    // Nothing may be left at the output path, or the check for the file could succeed. Removing a
    // file that does not exist is no error here.
    std::filesystem::remove(saida);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver.EspelhoMFD_DLL(1, 2, saida, {docTodos}); }),
              "Erro na execução de ECF_DownloadMFD.\r\nArquivo: \"" + saida + "\" não gerado");
    convecf.DefineResultado("ECF_GeraRegistrosCAT52MFD", -3);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>(
                  [&] { driver.PafMF_GerarCAT52(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1), "", ""); }),
              "Erro ao executar ECF_DownloadMF.\r\nCod.: -3 - Não existe movimento\r\nPara a data de: \"01/03/2024\"");
    convecf.DefineResultado("ECF_AbreConnectC", 0);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver.EspelhoMFD_DLL(1, 2, saida, {docTodos}); }),
              "Erro: 0 ao abrir a Porta com:\r\nECF_AbrePortaSerial");
    EXPECT_TRUE(driver.Ativo());
    Termina();
    const auto c = convecf.Chamadas();
    // The record is not cleared between the four operations, so this counts one close for each,
    // the one whose opening was refused included.
    EXPECT_EQ(std::count(c.begin(), c.end(), "ECF_FechaPortaSerial()"), 4);
}

TEST_F(SwedaSTXArquivos, WithoutTheLibraryTheLoadingErrorNamesTheFunctionAndTheFile) {
    driver.SetPathDLL("");
    Prepara();
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver.EspelhoMFD_DLL(1, 2, saida, {docTodos}); }),
              "Erro ao carregar a função:ECF_AbreConnectC de: CONVECF.DLL");
    // A function that cannot be loaded must leave the driver as usable as a failure inside the
    // library does.
    EXPECT_TRUE(driver.Ativo());
    driver.Desativar();
}

}  // namespace
}  // namespace vantre
