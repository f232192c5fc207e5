// The older Sweda printers' fiscal files through the stand-in of the maker's library: the helper
// library required beside it, SWC.INI deleted first, the calls and their arguments in order, the
// port's result, the missing output, and the driver active again after every outcome.
#include <filesystem>
#include <fstream>

#include "ControleCONVECF.h"
#include "SwedaTeste.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "ecf/drivers/sweda/DAZaECFSweda.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

using test::ControleCONVECF;
using test::RegistroC;

class SwedaArquivosTexto : public test::TextoNoPty<TDAZaECFSweda> {
protected:
    SwedaArquivosTexto() {
        driver.SetPathDLL(ControleCONVECF::Pasta());
        saida = tmp.File("saida/arquivo.txt");
        std::filesystem::create_directories(tmp.File("saida"));
    }
    // One activation for each of `vezes` (the first, then once after each library call).
    void Ativacoes(int vezes) {
        // Letter G at position 125 makes this an ST printer, which is asked for 27H after 271 and
        // 27G. With a letter such as C the 27H reply would stay unused.
        for (int i = 0; i < vezes; ++i)
            roteiro.Ok("271", RegistroC('1', 130, {{125, "G"}}))
                .Ok("27G", RegistroC('G', 40, {{28, "1.0"}}))
                .Ok("27H", RegistroC('H', 40, {}));
        Ativa();
    }
    static std::vector<std::string> ComPorta(const std::vector<std::string>& meio) {
        // The library's port is opened before an operation's own calls and closed after them, so a
        // test lists only the calls in between.
        std::vector<std::string> r{"ECF_AbrePortaSerial()"};
        r.insert(r.end(), meio.begin(), meio.end());
        r.push_back("ECF_FechaPortaSerial()");
        return r;
    }
    static std::string Mensagem(const std::function<void()>& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        // A call that raises nothing yields this text, so the comparison with the expected message
        // fails.
        return "nenhum erro";
    }

    test::TempFolder tmp;
    ControleCONVECF convecf;
    std::string saida;
};

TEST_F(SwedaArquivosTexto, WithoutTheHelperLibraryNothingIsCalled) {
    ASSERT_TRUE(convecf.Carregada()) << dlerror();
    // One activation is enough: the helper is looked for before the port is released, so no second
    // one follows.
    Ativacoes(1);
    driver.SetPathDLL(tmp.Path());
    EXPECT_EQ(Mensagem([&] { driver.EspelhoMFD_DLL(1, 25, saida, {docTodos}); }),
              "Não foi encontrada a dll auxiliar Swmfd.dll.");
    Termina();
    EXPECT_TRUE(driver.Ativo());
    EXPECT_EQ(convecf.Chamadas(), std::vector<std::string>{});
}

TEST_F(SwedaArquivosTexto, TheMirrorByCooDeletesSwcIniAndRestoresThePort) {
    ASSERT_TRUE(convecf.Carregada()) << dlerror();
    const std::string ini = ControleCONVECF::Pasta() + "/SWC.INI";
    // The file has to exist beforehand, or its absence afterwards would prove nothing. The
    // temporary stream closes it at the end of this statement.
    std::ofstream(ini) << "[SWEDA]\n";
    Ativacoes(2);
    driver.EspelhoMFD_DLL(1, 25, saida, {docTodos});
    Termina();
    EXPECT_FALSE(std::filesystem::exists(ini));
    // Integer limits select the range by COO: kind 2 and six digits, so 1 and 25 become 000001 and
    // 000025.
    EXPECT_EQ(convecf.Chamadas(), ComPorta({"ECF_DownloadMFD(" + saida + ", 2, 000001, 000025, 0)"}));
    EXPECT_TRUE(driver.Ativo());
}

TEST_F(SwedaArquivosTexto, DatesAndCountersAreWrittenAsTheLibraryExpects) {
    ASSERT_TRUE(convecf.Carregada()) << dlerror();
    Ativacoes(5);
    const TDateTime de = EncodeDate(2024, 3, 1), ate = EncodeDate(2024, 3, 5);
    driver.EspelhoMFD_DLL(de, ate, saida, {docTodos});
    driver.ArquivoMFD_DLL(de, ate, saida, {docTodos}, finMFD);
    driver.ArquivoMFD_DLL(5, 9, saida, {docTodos}, finMFD, tpcCRZ);
    driver.ArquivoMFD_DLL(5, 9, saida, {docTodos}, finMFD, tpcCOO);
    Termina();
    const std::string mf = tmp.File("saida/MF.BIN");
    std::vector<std::string> esperado;
    // Dates go as dd/mm/yy. The counter's width depends on its kind: 5 becomes 0005 for CRZ and
    // 0000005 for COO. The three ArquivoMFD_DLL calls first download MF.BIN into the output's
    // folder and then reproduce the text from it.
    for (const auto& meio : std::vector<std::vector<std::string>>{
             {"ECF_DownloadMFD(" + saida + ", 1, 01/03/24, 05/03/24, 0)"},
             {"ECF_DownloadMF(" + mf + ")",
              "ECF_ReproduzirMemoriaFiscalMFD(2, 01/03/24, 05/03/24, " + saida + ", " + mf + ")"},
             {"ECF_DownloadMF(" + mf + ")", "ECF_ReproduzirMemoriaFiscalMFD(2, 0005, 0009, " + saida + ", " + mf + ")"},
             {"ECF_DownloadMF(" + mf + ")",
              "ECF_ReproduzirMemoriaFiscalMFD(2, 0000005, 0000009, " + saida + ", " + mf + ")"}}) {
        const auto v = ComPorta(meio);
        esperado.insert(esperado.end(), v.begin(), v.end());
    }
    EXPECT_EQ(convecf.Chamadas(), esperado);
}

TEST_F(SwedaArquivosTexto, FailuresNameTheirCallAndThePortIsRestored) {
    ASSERT_TRUE(convecf.Carregada()) << dlerror();
    // One activation at the start and one after each of the four failures below.
    Ativacoes(5);
    convecf.DefineResultado("ECF_AbrePortaSerial", 0);
    EXPECT_EQ(Mensagem([&] { driver.EspelhoMFD_DLL(1, 2, saida, {docTodos}); }),
              "Erro: 0 ao abrir a Porta com:\r\nECF_AbrePortaSerial");
    EXPECT_TRUE(driver.Ativo());
    // Clears the recorded calls and the forced result, so the port opens again and the next
    // failure comes from ECF_DownloadMFD alone.
    convecf.Reinicia();
    convecf.DefineResultado("ECF_DownloadMFD", -2);
    EXPECT_EQ(Mensagem([&] { driver.EspelhoMFD_DLL(1, 2, saida, {docTodos}); }),
              "Erro ao executar ECF_DownloadMFD.\r\nCod.: -2");
    convecf.Reinicia();
    // The library call now succeeds but leaves no file, which the driver reports with a different
    // text from that of a bad return code.
    convecf.OmiteArquivos(1);
    EXPECT_EQ(Mensagem([&] { driver.EspelhoMFD_DLL(1, 2, saida, {docTodos}); }),
              "Erro na execução de ECF_DownloadMFD.\r\nArquivo: \"" + saida + "\" não gerado");
    convecf.Reinicia();
    EXPECT_EQ(Mensagem([&] { driver.ArquivoMFD_DLL(1, 2, saida, {docTodos}, finMFD, TDAZaECFTipoContador(7)); }),
              "Tipo de contador desconhecido, tipos válidos: CRZ, COO");
    Termina();
    EXPECT_EQ(convecf.Chamadas(), ComPorta({}));  // the unknown kind still opens and closes the port
    EXPECT_TRUE(driver.Ativo());
}

// A stale image at the path cannot pass for the new one: it is deleted first, the library gets the
// full path, and the component's port is released while the library works.
TEST_F(SwedaArquivosTexto, TheBinaryImageIsWrittenAtTheFullPathAndAStaleOneDoesNotCount) {
    ASSERT_TRUE(convecf.Carregada()) << dlerror();
    Ativacoes(3);
    const std::string imagem = tmp.File("saida/MF.BIN");
    driver.ArquivoMF_Binario_DLL(imagem);
    EXPECT_EQ(convecf.Chamadas(), ComPorta({"ECF_DownloadMF(" + imagem + ")"}));
    convecf.Reinicia();
    // The first call left an image at this path. The error below can appear only if the driver
    // removed that image before asking for the new one.
    convecf.OmiteArquivos(1);
    EXPECT_EQ(Mensagem([&] { driver.ArquivoMF_Binario_DLL(imagem); }),
              "Erro na execução de ECF_DownloadMF.\r\nArquivo: \"" + imagem + "\" não gerado");
    Termina();
    EXPECT_TRUE(driver.Ativo());
}

}  // namespace
}  // namespace vantre
