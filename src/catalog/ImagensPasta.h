#pragma once
// The pictures a register offers from a folder of the program (Imagens/produto, Imagens/categoria):
// the PNG files the user places there, shown as a grid to pick from, and the box that tells where
// the folder is. The screens copy nothing into the folder.

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QWidget;

namespace vantre {

// The full paths of the folder's PNG files, in name order; none when the folder is missing.
std::vector<std::string> ImagensDaPasta(const std::string& pasta);

// A grid of `colunas` by `linhas` cells of largura x altura pixels, one picture per cell, in order.
QListWidget* CriaGradeImagens(QWidget* pai, const char* nome, const std::vector<std::string>& arquivos, int largura,
                              int altura, int colunas = 6, int linhas = 5);

// "Formato obrigatório: PNG", "Dimensões ideais: 64 x 64", "Pasta de imagens:" and the folder.
std::string InformacaoImagens(const std::string& pasta);

// The file in the label (scaled down to it when `ajusta`, else centred as it is); an empty label
// when the file is missing or no picture.
void MostraImagem(QLabel* rotulo, const std::string& arquivo, bool ajusta);

}  // namespace vantre
