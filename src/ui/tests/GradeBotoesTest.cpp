// The pictures of the touch tiles come from files the operator names in the database: a file that
// decodes as an image is shown (at most 64 pixels), anything else shows no picture and breaks nothing.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include "ui/GradeBotoes.h"

using namespace vantre;

namespace {

TEST(GradeBotoes, ATileShowsThePictureOnlyOfAFileThatDecodesAsAnImage) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString grande = pasta.filePath("pizza.png"), pequena = pasta.filePath("suco.bmp"),
                  texto = pasta.filePath("lanche.png"), vazio = pasta.filePath("vazio.png");
    QImage(200, 100, QImage::Format_RGB32).save(grande, "PNG");
    QImage(32, 32, QImage::Format_RGB32).save(pequena, "BMP");
    for (const auto& [nome, conteudo] : {std::pair{texto, QByteArray("isto nao e uma figura")}, {vazio, QByteArray()}}) {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    struct Caso {
        QString arquivo;
        QSize tamanho;  // empty: no picture
    } casos[] = {{grande, {64, 32}},          {pequena, {32, 32}},  {texto, {}}, {vazio, {}},
                 {pasta.filePath("nao_existe.png"), {}}, {pasta.path(), {}}, {QString(), {}}};
    std::vector<TGradeBotoes::Item> itens;
    for (const Caso& c : casos) {
        const QPixmap figura = FiguraArquivo(c.arquivo);
        EXPECT_EQ(figura.isNull(), c.tamanho.isEmpty()) << c.arquivo.toStdString();
        if (!figura.isNull()) { EXPECT_EQ(figura.size(), c.tamanho) << c.arquivo.toStdString(); }
        itens.push_back({QFileInfo(c.arquivo).fileName(), c.arquivo});
    }
    // On the grid: the picture beside its name, or none (a 1-pixel icon) and the name alone.
    TGradeBotoes grade(2, 4, true);
    grade.SetItems(itens);
    for (size_t i = 0; i < std::size(casos); ++i) {
        QToolButton* b = grade.Botao(int(i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->icon().isNull(), casos[i].tamanho.isEmpty()) << i;
        EXPECT_EQ(b->iconSize(), casos[i].tamanho.isEmpty() ? QSize(1, 1) : QSize(64, 64)) << i;
    }
}

}  // namespace
