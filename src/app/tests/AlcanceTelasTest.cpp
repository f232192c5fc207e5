// Every registered screen can be reached: some code other than its registration and its own unit
// names it to open it (a ribbon or menu entry of the main window, a button of another screen, a
// named caller such as a closing or a sale screen). A screen that nothing opens is dead weight an
// operator never meets, and the check names it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/TelasPrograma.h"
#include "base/Variant.h"
#include "shell/forms/Telas.h"

namespace vantre::test {
namespace {

namespace fs = std::filesystem;

struct Fonte {
    std::string caminho, texto;
};

// The program's sources and headers (tests aside).
std::vector<Fonte> FontesDoPrograma() {
    const char* raiz = std::getenv("VANTRE_SOURCE_DIR");
    std::vector<Fonte> fontes;
    if (!raiz) return fontes;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(raiz) / "src")) {
        const std::string p = e.path().generic_string();
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h") || p.find("/tests/") != std::string::npos) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        fontes.push_back({p, s.str()});
    }
    return fontes;
}

// The screen's own unit: its class declaration or its constructor.
bool UnidadeDaTela(const Fonte& f, const std::string& classe) {
    return f.texto.find("class " + classe + " ") != std::string::npos ||
           f.texto.find(classe + "::" + classe + "(") != std::string::npos;
}

// Whether `linha` names the screen to open it: the class as a literal on a line that is not its
// registration.
bool ChamaNaLinha(const std::string& linha, const std::string& literal) {
    return linha.find(literal) != std::string::npos && linha.find("RegistraTela") == std::string::npos &&
           linha.find("RemoveTela") == std::string::npos;
}

// Screens their own unit opens through a function of its own: the function is the named caller,
// and another unit calls it.
const std::map<std::string, std::string> kChamadores = {
    {"TfrmChamaFiscal", "PerguntaDocumentoFiscal("},  // the closing's choice of the fiscal document
    {"TfrmVendaTouchInsercao", "LancaPedidoTouch("},  // the touch service's order pad
};

// The registered screens no source opens.
std::vector<std::string> TelasSemChamador(const std::vector<std::string>& registradas,
                                          const std::vector<Fonte>& fontes) {
    std::vector<std::string> sem;
    for (const std::string& classe : registradas) {
        const std::string literal = "\"" + classe + "\"";
        bool chamada = false;
        for (const Fonte& f : fontes) {
            if (f.texto.find(literal) == std::string::npos || UnidadeDaTela(f, classe)) continue;
            std::istringstream in(f.texto);
            std::string linha;
            while (!chamada && std::getline(in, linha)) chamada = ChamaNaLinha(linha, literal);
            if (chamada) break;
        }
        if (const auto c = kChamadores.find(classe); !chamada && c != kChamadores.end())
            for (const Fonte& f : fontes)
                if (f.caminho.size() > 4 && f.caminho.compare(f.caminho.size() - 4, 4, ".cpp") == 0 &&
                    !UnidadeDaTela(f, classe) && f.texto.find(c->second) != std::string::npos)
                    chamada = true;
        if (!chamada) sem.push_back(classe);
    }
    return sem;
}

TEST(AlcanceTelas, EveryRegisteredScreenIsOpenedBySomethingAndOneNothingOpensIsNamed) {
    const std::vector<Fonte> fontes = FontesDoPrograma();
    ASSERT_GT(fontes.size(), 100u) << "VANTRE_SOURCE_DIR";
    RegistraTelasPrograma();
    const std::vector<std::string> registradas = TelasRegistradas();
    ASSERT_GT(registradas.size(), 50u);
    EXPECT_EQ(TelasSemChamador(registradas, fontes), std::vector<std::string>{});

    // A registration nothing opens fails the check with its name; once a screen names it, it passes.
    RegistraTela("TfrmTelaQueNinguemAbre", [](QWidget*, const VariantArray&) { return nullptr; });
    std::vector<Fonte> comTela = fontes;
    comTela.push_back({"fixture/TelasFixture.cpp",
                       "void RegistraTelasFixture() {\n"
                       "    RegistraTela(\"TfrmTelaQueNinguemAbre\", Fabrica);\n}\n"});
    comTela.push_back({"fixture/uTelaQueNinguemAbre.cpp",
                       "TfrmTelaQueNinguemAbre::TfrmTelaQueNinguemAbre(QWidget* o) {\n"
                       "    setObjectName(\"TfrmTelaQueNinguemAbre\");\n}\n"});
    EXPECT_EQ(TelasSemChamador(TelasRegistradas(), comTela), std::vector<std::string>{"TfrmTelaQueNinguemAbre"});
    comTela.push_back({"fixture/OutraTela.cpp", "    AbreTelaModal(\"TfrmTelaQueNinguemAbre\", this);\n"});
    EXPECT_EQ(TelasSemChamador(TelasRegistradas(), comTela), std::vector<std::string>{});
    RemoveTela("TfrmTelaQueNinguemAbre");
}

}  // namespace
}  // namespace vantre::test
