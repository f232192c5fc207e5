// The outgoing invoice screen's "Inutilização", hidden until the fiscal emission registers the
// voiding dialog, opens it through the screen registry for the NF-e: model 55 and the company's
// NF-e series.

#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

#include "AmbienteNFe.h"
#include "EncerraVendaTeste.h"
#include "fiscal/emission/TelasEmissao.h"
#include "fiscal/emission/uInutilizacaoNFCe.h"
#include "invoices/TelasInvoices.h"
#include "invoices/uControleNotaFiscalSaida.h"
#include "shell/forms/Telas.h"
#include "shell/venda/EmissaoNFe.h"
#include "ui/QtDialogs.h"

namespace vantre::test {
namespace {

class NotaSaidaInutilizacao : public EncerraVendaTeste {
protected:
    void SetUp() override {
        EncerraVendaTeste::SetUp();
        amb.emplace();
        Sql("update empresas set serie_nfe = 4, serie_nfce = 9 where emp_001 = 1");
    }
    void TearDown() override {
        RemoveTela("TfrmInutilizacaoNFCe");
        RegistraEmissorNFe(nullptr);
        EncerraVendaTeste::TearDown();
        amb.reset();
    }
    static QAction* Inutilizacao(TfrmControleNotaFiscalSaida& t) {
        for (QAction* a : t.btOpcoes->menu()->actions())
            if (a->text() == QString::fromUtf8("Inutilização")) return a;
        return nullptr;
    }
    std::optional<AmbienteNFe> amb;
};

TEST_F(NotaSaidaInutilizacao, TheInvoiceScreenOpensTheVoidingDialogForTheNfeOnceItIsRegistered) {
    RegistraTelasInvoices();
    RemoveTela("TfrmInutilizacaoNFCe");
    {
        TfrmControleNotaFiscalSaida sem(nullptr, 1);
        ASSERT_TRUE(Inutilizacao(sem));
        EXPECT_FALSE(Inutilizacao(sem)->isVisible());
    }
    RegistraTelasEmissao();
    TfrmControleNotaFiscalSaida t(nullptr, 1);
    QAction* acao = Inutilizacao(t);
    ASSERT_TRUE(acao);
    EXPECT_TRUE(acao->isVisible());
    std::string modelo, serie;
    dialogs.OnModal("TfrmInutilizacaoNFCe", [&](ModalScreen& s) {
        auto& d = dynamic_cast<TfrmInutilizacaoNFCe&>(dynamic_cast<DialogScreen&>(s).Dialog());
        modelo = d.edModelo->text().toStdString();
        serie = d.edSerie->text().toStdString();
        return 2;
    });
    acao->trigger();
    EXPECT_EQ(modelo, "55");
    EXPECT_EQ(serie, "4");
}

}  // namespace
}  // namespace vantre::test
