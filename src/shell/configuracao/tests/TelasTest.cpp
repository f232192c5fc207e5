// Every page of the settings screen shown offscreen, saved as a test artefact
// (artifacts/configuracao under the build folder); and the certificate chooser reached by its
// class name.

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

TEST_F(Telas, TheCertificateChooserIsOpenedByItsClassNameOnlyWhenRegistered) {
    {
        auto tela = Abre();
        EXPECT_TRUE(tela->findChild<QPushButton*>("btNFCeSelecionarCertificado")->isHidden());
        tela->btNFCeSelecionarCertificadoClick();  // nothing to open
        EXPECT_EQ(tela->Texto("EDNFCENUMSERIECERTIFICADO"), "");
        EXPECT_FALSE(tela->findChild<QPushButton*>("btCertificadoInfo0")->isEnabled());
    }
    RegistraTela("TfrmNFeSelecionarCertificado", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        auto d = std::make_unique<QDialog>(owner);
        auto* grade = new QTableWidget(2, 2, d.get());
        grade->setItem(0, 0, new QTableWidgetItem("0A1B2C"));
        grade->setItem(1, 0, new QTableWidgetItem("7F8E9D"));
        return d;
    });
    dialogs.OnModal("TfrmNFeSelecionarCertificado", [](ModalScreen& s) {
        auto& d = TelaDe<QDialog>(s);
        d.findChild<QTableWidget*>()->setCurrentCell(1, 0);
        return 1;
    });
    auto tela = Abre();
    EXPECT_FALSE(tela->findChild<QPushButton*>("btNFCeSelecionarCertificado")->isHidden());
    tela->btNFCeSelecionarCertificadoClick();
    EXPECT_EQ(tela->Texto("EDNFCENUMSERIECERTIFICADO"), "7F8E9D");
    EXPECT_TRUE(tela->findChild<QPushButton*>("btCertificadoInfo0")->isEnabled());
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
