// Every page of the settings screen shown offscreen, saved as a test artefact
// (artifacts/configuracao under the build folder); and the certificate chooser of this platform.

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cstdlib>
#include <filesystem>

#include "ConfiguracaoTeste.h"
#include "shell/forms/Telas.h"

using namespace vantre;
using namespace vantre::test;

namespace {

std::string Artefato(const std::string& nome) {
    const char* bin = std::getenv("VANTRE_BINARY_DIR");
    const std::filesystem::path pasta = std::filesystem::path(bin ? bin : ".") / "artifacts" / "configuracao";
    std::filesystem::create_directories(pasta);
    return (pasta / nome).string();
}

class Telas : public ConfiguracaoTeste {
protected:
    void TearDown() override {
        RemoveTela("TfrmNFeSelecionarCertificado");
        ConfiguracaoTeste::TearDown();
    }
};

TEST_F(Telas, EveryPageIsShownAndSaved) {
    auto tela = Abre();
    tela->show();
    for (int i = 0; i < tela->pcPrincipal->count(); ++i) {
        tela->pcPrincipal->setCurrentIndex(i);
        QApplication::processEvents();
        const QImage imagem = tela->grab().toImage();
        ASSERT_FALSE(imagem.isNull());
        EXPECT_GE(imagem.width(), 800);
        char nome[64];
        std::snprintf(nome, sizeof nome, "configuracao_%02d.png", i + 1);
        EXPECT_TRUE(imagem.save(QString::fromStdString(Artefato(nome)))) << nome;
    }
    tela->hide();
}

// Without the system's certificate stores (this platform) the chooser is the PFX file, even with the
// store's chooser registered: the operator is told so and picks the file; a cancelled pick changes
// nothing.
TEST_F(Telas, WithoutTheCertificateStoresTheChooserIsThePfxFile) {
    RegistraTela("TfrmNFeSelecionarCertificado", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        auto d = std::make_unique<QDialog>(owner);
        new QTableWidget(2, 2, d.get());
        return d;
    });
    auto tela = Abre();
    EXPECT_FALSE(tela->findChild<QPushButton*>("btNFCeSelecionarCertificado")->isHidden());
    tela->EscolheArquivoCertificado = [] { return std::string(); };
    dialogs.Clear();
    tela->btNFCeSelecionarCertificadoClick();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Kind, "message");
    EXPECT_EQ(tela->Texto("EDNFCECAMINHOCERTIFICADO"), "");
    EXPECT_FALSE(tela->findChild<QPushButton*>("btCertificadoInfo0")->isEnabled());
    tela->EscolheArquivoCertificado = [this] { return pasta.File("empresa.pfx"); };
    tela->btNFCeSelecionarCertificadoClick();
    EXPECT_EQ(tela->Texto("EDNFCECAMINHOCERTIFICADO"), pasta.File("empresa.pfx"));
    EXPECT_TRUE(tela->findChild<QPushButton*>("btCertificadoInfo0")->isEnabled());
    for (const auto& d : dialogs.Shown()) EXPECT_NE(d.Kind, "modal");
}

}  // namespace

namespace {

TEST_F(Telas, CancelClosesAndAsksFirstWhenSomethingChanged) {
    auto tela = Abre();
    tela->Marca("CKUTILIZABALANCA", true);
    dialogs.Clear();
    dialogs.Answer(DialogResult::No);
    tela->reject();
    EXPECT_EQ(dialogs.LastMessage(), "Existem alterações que não foram salvas. Deseja sair sem salvá-las?");
    EXPECT_EQ(tela->result(), 0);  // still open
    tela->Marca("CKUTILIZABALANCA", false);
    dialogs.Clear();
    tela->reject();
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_FALSE(LerLogicoXML("CKUTILIZABALANCA", Cfg(), false));  // nothing written
}

}  // namespace
