/*
 * Lists the PNG files of a folder and shows them, as a grid of icons or as one picture in a label.
 * ImagensDaPasta gives full paths, which CriaGradeImagens takes in the same order. Missing folders
 * and unreadable pictures end in an empty result, not in an error.
 */
#include "catalog/ImagensPasta.h"

#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>

#include <algorithm>
#include <filesystem>

namespace vantre {

std::vector<std::string> ImagensDaPasta(const std::string& pasta) {
    std::vector<std::string> arquivos;
    std::error_code erro;
    // With the error code given, a folder that cannot be opened yields no entries and the list
    // stays empty.
    for (const auto& e : std::filesystem::directory_iterator(pasta, erro)) {
        if (!e.is_regular_file(erro)) continue;
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".png") arquivos.push_back(e.path().string());
    }
    // Directory order is unspecified, hence the sort; it compares characters, so 10.png comes
    // before 2.png.
    std::sort(arquivos.begin(), arquivos.end());
    return arquivos;
}

QListWidget* CriaGradeImagens(QWidget* pai, const char* nome, const std::vector<std::string>& arquivos, int largura,
                              int altura, int colunas, int linhas) {
    auto* grade = new QListWidget(pai);
    grade->setObjectName(nome);
    grade->setViewMode(QListView::IconMode);
    grade->setIconSize(QSize(largura - 8, altura - 8));
    grade->setGridSize(QSize(largura, altura));
    grade->setMovement(QListView::Static);
    grade->setResizeMode(QListView::Adjust);
    grade->setFixedSize(largura * colunas + 24, altura * linhas + 6);
    for (const std::string& arquivo : arquivos) {
        // Given the grid as parent, the item is added to it and owned by it.
        auto* item = new QListWidgetItem(QIcon(QString::fromStdString(arquivo)), QString(), grade);
        item->setToolTip(QString::fromStdString(std::filesystem::path(arquivo).filename().string()));
    }
    return grade;
}

std::string InformacaoImagens(const std::string& pasta) {
    return "Formato obrigatório: PNG\nDimensões ideais: 64 x 64\nPasta de imagens:\n" + pasta;
}

void MostraImagem(QLabel* rotulo, const std::string& arquivo, bool ajusta) {
    std::error_code erro;
    QPixmap imagem;
    if (!arquivo.empty() && std::filesystem::is_regular_file(arquivo, erro)) imagem.load(QString::fromStdString(arquivo));
    // One test covers an empty path, a missing file and a file that is no picture.
    if (imagem.isNull()) {
        rotulo->clear();
        return;
    }
    // Scaling uses the label's size at this moment and keeps the proportions: 128 x 64 in a 64 x
    // 64 label becomes 64 x 32. A smaller picture is enlarged.
    rotulo->setPixmap(ajusta ? imagem.scaled(rotulo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation) : imagem);
}

}  // namespace vantre
