// The search dialog, the history dialog and the captcha dialog.

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "TelasTeste.h"
#include "base/SettingsStore.h"
#include "base/Workstation.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/forms/uCaptcha.h"
#include "shell/forms/uMemo.h"
#include "ui/DataGrid.h"
#include "ui/TouchKeyboard.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Each test starts from a fresh table and configuration file and calls the dialogs' click methods
// directly, so results and message boxes can be checked without running a modal loop.
class Dialogos : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        CriaArquivoConfiguracao(ArquivoConfiguracao(), VersaoArquivo(""));
        // With the company filter 1, the text "ab" finds ABC by its beginning and CAB by a part,
        // while XYZ never matches. ABD also begins with "ab" but belongs to company 2, so it would
        // show up if a search dropped the caller's filter.
        Sql("drop table if exists teste_busca;"
            "create table teste_busca (id integer primary key, nome varchar(30), valor numeric(15,3), id_empresa integer);"
            "insert into teste_busca values (1, 'ABC', 12.5, 1), (2, 'CAB', 3, 1), (3, 'XYZ', 7, 1), (4, 'ABD', 1, 2)");
    }
    // The return column 0 is the id, which is not among the visible columns 1 and 2; the second 0
    // makes "Nome" the preselected search field.
    std::unique_ptr<TfrmBuscaRegistro> Busca(int largura = 0, bool touch = false, const std::string& filtro = "id_empresa=1") {
        return std::make_unique<TfrmBuscaRegistro>(nullptr, "select id, nome, valor from teste_busca", ArrayInt({1, 2}),
                                                   ArrayStr({"Nome", "Valor"}), 0, 0, filtro, largura, 0, touch);
    }
    // Reads the dialog's own query from first to last, so it checks the rows and their order and
    // leaves the query's cursor past the last row.
    static std::vector<std::string> Nomes(TfrmBuscaRegistro& b) {
        std::vector<std::string> n;
        for (b.qrBusca.First(); !b.qrBusca.Eof(); b.qrBusca.Next()) n.push_back(b.qrBusca.FieldByName("nome").AsString());
        return n;
    }
};

class FonteTeste : public FonteCaptcha {
public:
    // The request is counted before the failure is thrown. The picture has to be a real PNG,
    // because the dialog writes the bytes to disk and loads them back.
    std::string NovaImagem() override {
        ++pedidos;
        if (falha) throw Exception("sem rede");
        QImage img(120, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return png.toStdString();
    }
    void DefineResposta(const std::string& r) override { sCaptcha = r; }
    // Keeps its starting text until an answer is handed over, which is how the test tells a cancel
    // from a confirm.
    std::string sCaptcha = "anterior";
    bool falha = false;
    int pedidos = 0;
};

}  // namespace

TEST_F(Dialogos, TheSearchFindsBeginningsOrPartsAndSortsByTheSearchedColumn) {
    auto b = Busca();
    EXPECT_EQ(Nomes(*b), (std::vector<std::string>{"ABC", "CAB", "XYZ"}));  // order by 1, the company's rows
    EXPECT_EQ(b->cbCampoFiltro->count(), 2);
    EXPECT_FALSE(b->ckTermoParcialBusca->isChecked());
    b->edBusca->setText("ab");
    ASSERT_TRUE(b->btPesquisarClick());
    EXPECT_EQ(Nomes(*b), (std::vector<std::string>{"ABC"}));
    b->ckTermoParcialBusca->setChecked(true);
    ASSERT_TRUE(b->btPesquisarClick());
    EXPECT_EQ(Nomes(*b), (std::vector<std::string>{"ABC", "CAB"}));

    // Index 1 is "Valor", a numeric column: "12,5" with a decimal comma has to match the stored
    // 12.5.
    b->cbCampoFiltro->setCurrentIndex(1);
    b->edBusca->setText("12,5");
    ASSERT_TRUE(b->btPesquisarClick());
    EXPECT_EQ(Nomes(*b), (std::vector<std::string>{"ABC"}));
    // A text that is no number is refused without a message, and the rows of the previous search
    // stay, so the confirm below still returns ABC's id.
    b->edBusca->setText("doze");
    EXPECT_FALSE(b->btPesquisarClick());
    EXPECT_TRUE(dialogs.Shown().empty());

    // The return column (0) is not shown; the confirmed row's value comes back and the check box is kept.
    ASSERT_TRUE(b->btConfirmaClick());
    EXPECT_EQ(b->Tag, 1);
    EXPECT_EQ(b->valor_retorno.AsInteger(), 1);
    EXPECT_TRUE(LerLogicoXML("PRE_CKTERMOPARCIALBUSCA", ArquivoConfiguracao(), false));
    // A second dialog reads the saved choice in its constructor, which shows that it went through
    // the configuration file.
    EXPECT_TRUE(Busca()->ckTermoParcialBusca->isChecked());
}

TEST_F(Dialogos, AnEmptyResultCannotBeConfirmed) {
    auto b = Busca(0, false, "id_empresa=99");
    // The button state and the method are checked apart: calling the method directly bypasses the
    // disabled button, so it needs its own check for an empty result.
    EXPECT_FALSE(b->btConfirma->isEnabled());
    EXPECT_FALSE(b->btConfirmaClick());
    EXPECT_EQ(b->Tag, 0);
    EXPECT_TRUE(b->valor_retorno.IsUnassigned());
}

TEST_F(Dialogos, TheWidthGrowsOnlyBeyondTheDesignAndTheTouchKeyboardIsCentred) {
    // A width of 500 is below the designed 660 and is ignored; 800 is above it and is taken.
    EXPECT_EQ(Busca(500)->width(), 660);
    EXPECT_EQ(Busca(800)->width(), 800);
    auto normal = Busca(800);
    EXPECT_TRUE(normal->grTecladoTouch->isHidden());
    auto touch = Busca(1400, true);
    EXPECT_FALSE(touch->grTecladoTouch->isHidden());
    const int teclado = touch->kbTeclado->sizeHint().width();
    // The dialog rounds the margin to whole pixels, so it may differ from the exact half by up to
    // 0.5.
    EXPECT_NEAR(touch->pnAjusteEsquerdo->width(), (1400 - teclado - 14) / 2.0, 0.5);
    EXPECT_GT(1400, teclado);
}

TEST_F(Dialogos, AHistoryIsShownReadOnlyAndConfirmsWithoutAsking) {
    auto t = TfrmMemo::Criar_Historico("Cliente", "Bloqueio", "Cliente 7", "linha 1\nlinha 2");
    EXPECT_EQ(t->lbObs->text().toStdString(), "Histórico");
    EXPECT_TRUE(t->Memo1->isReadOnly());
    EXPECT_TRUE(t->btConfirmaClick());
    EXPECT_TRUE(dialogs.Shown().empty());
    auto j = TfrmMemo::Criar_Justificativa("Cliente", "Bloqueio", "Cliente 7");
    EXPECT_EQ(j->lbObs->text().toStdString(), "Justificativa");
    j->Memo1->setPlainText("  ab  ");
    // The four outer blanks are not counted: six characters typed, two shown.
    EXPECT_EQ(j->lbNumCaracteres->text().toStdString(), "2 Caracter(es)");
}

TEST_F(Dialogos, TheCaptchaHandsTheAnswerBackAndCancelLeavesThePreviousOne) {
    FonteTeste fonte;
    {
        // The dialog is never shown here, so no window activation asks for an image and the direct
        // call is what fetches it.
        TfrmCaptcha t(nullptr, fonte);
        ASSERT_TRUE(t.AtualizaCaptcha());
        EXPECT_TRUE(pasta.Exists("captch.png"));
        EXPECT_FALSE(t.Image1->pixmap().isNull());
        t.btCancelarClick();
    }
    EXPECT_EQ(fonte.sCaptcha, "anterior");
    TfrmCaptcha t(nullptr, fonte);
    // Two blanks count as no answer, so nothing reaches the source before "AB12" is set.
    t.edtCaptcha->setText("  ");
    EXPECT_FALSE(t.btOKClick());
    EXPECT_EQ(dialogs.LastMessage(), "Digite o Captcha!");
    t.edtCaptcha->setText("AB12");
    EXPECT_TRUE(t.btOKClick());
    EXPECT_EQ(fonte.sCaptcha, "AB12");

    fonte.falha = true;
    TfrmCaptcha f(nullptr, fonte);
    EXPECT_FALSE(f.AtualizaCaptcha());
    EXPECT_EQ(dialogs.LastMessage(), "Erro ao carregar o captcha. Tente Novamente!");
    EXPECT_EQ(dialogs.Shown().back().Title, "Erro");
}
