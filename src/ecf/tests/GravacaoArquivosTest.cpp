// The files the fiscal printer's component writes in a folder the operator chose, with links
// planted there by someone else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/FileUtils.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/emulacao/DAZaECFEmuladorNaoFiscal.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"
#include "support/ecf/ComponenteECFTeste.h"
#include "support/ecf/EmuladorNaoFiscalTeste.h"

namespace vantre {
namespace {

// Each writer (a reading written to a file, a signed mirror, the signature file of a memory image,
// the emulator's pending-print file) with links planted under its file's name and under the names
// a temporary file of it once had (<name>.tmp, <name>.tmp<pid>): the files the links point to are
// left as they were, and the write goes into a plain file of its own under the name.
TEST(ECFGravacaoArquivos, ALinkPlantedInTheFolderNeverTakesTheWriteElsewhere) {
    test::TempFolder tmp;
    test::ScriptedDialogs dialogos;
    test::ComponenteECFTeste t;
    TDAZaECF& ecf = t.ecf;
    auto& d = t.Driver();
    ecf.SetPaginaDeCodigo(1252);
    ecf.SetEAD(nullptr);
    const std::string chave = LerBytesArquivo(test::TestPki::Instance().ServerKeyPemFile());
    ecf.OnPAFGetKeyRSA = [&](std::string& k) { k = chave; };
    ecf.Ativar();
    d.fpMFD = true;
    d.LinhasMemoriaFiscal = {"LEITURA DA MEMORIA FISCAL", "TOTAL 1,00"};
    d.ConteudoArquivo = std::string("\x00\x01 imagem da memoria", 20);

    test::NoEmuladorNaoFiscal(dialogos, tmp.File("impressora.txt"), [&](TDAZaECF& emulador) {
        std::string pendente = dynamic_cast<TDAZaECFNaoFiscal&>(emulador.ECF()).NomeArqINI();
        pendente.replace(pendente.rfind('.'), std::string::npos, ".BUF");

        struct Escritor {
            const char* nome;
            std::string arquivo;
            std::function<void()> grava;
            std::string inicio;  // what the file written begins with
        };
        const std::string leitura = tmp.File("leituras/MF.TXT"), espelho = tmp.File("leituras/LMFC.TXT");
        const Escritor escritores[] = {
            {"leitura", leitura, [&] { ecf.LeituraMemoriaFiscalSerial(1, 5, leitura); },
             "LEITURA DA MEMORIA FISCAL\r\nTOTAL 1,00\r\n"},
            {"espelho assinado", espelho, [&] { ecf.PafMF_LMFC_Espelho(3, 9, espelho); },
             "LEITURA DA MEMORIA FISCAL\r\nTOTAL 1,00\r\nEAD"},
            {"assinatura da imagem", tmp.File("leituras/IMAGEM.TXT"),
             [&] { ecf.PafMF_ArqMF_Binario(tmp.File("leituras/IMAGEM.BIN"), true); }, "EAD"},
            {"impressão pendente", pendente,
             [&] {
                 emulador.AbreCupom();
                 emulador.VendeItem("1", "SUCO", "FF", 1, 6);
             },
             ""},
        };
        tmp.Write("alheio/vitima.txt", "32 bytes que não são do programa");
        ::chmod(tmp.File("alheio/vitima.txt").c_str(), 0604);
        tmp.Write("alheio/outra.txt", "outra");
        for (const Escritor& e : escritores) {
            SCOPED_TRACE(e.nome);
            std::filesystem::create_directories(std::filesystem::path(e.arquivo).parent_path());
            std::filesystem::remove(e.arquivo);
            std::filesystem::create_symlink(tmp.File("alheio/vitima.txt"), e.arquivo);
            for (const std::string& temporario :
                 {e.arquivo + ".tmp", e.arquivo + ".tmp" + std::to_string(::getpid())}) {
                std::filesystem::remove(temporario);
                std::filesystem::create_symlink(tmp.File("alheio/outra.txt"), temporario);
            }

            e.grava();

            EXPECT_EQ(tmp.Read("alheio/vitima.txt"), "32 bytes que não são do programa");
            EXPECT_EQ(tmp.Read("alheio/outra.txt"), "outra");
            EXPECT_FALSE(std::filesystem::is_symlink(e.arquivo));
            EXPECT_TRUE(std::filesystem::is_regular_file(e.arquivo));
            EXPECT_EQ(LerBytesArquivo(e.arquivo).substr(0, e.inicio.size()), e.inicio);
        }
    });
}

}  // namespace
}  // namespace vantre
