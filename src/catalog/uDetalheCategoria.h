#pragma once
// "Cadastro de Categoria": a product category with the picture the touch sale screens show and the
// department code sent to label scales. The pictures are the PNG files of the program's folder
// Imagens/categoria, shown as a grid to pick from.

#include <string>

#include "base/DataSet.h"
#include "shell/forms/uModeloCadastroSimples.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

class TfrmDetalheCategoria : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheCategoria(QWidget* owner, int id_categoria);

    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    QCheckBox* ckExibirIcone;      // "Exibir Imagem"
    QLineEdit* edDepartamento;     // "Departamento (balança)", 0 to 99
    QListWidget* grdImagens;       // the pictures of the folder, 6 by 5
    QLabel* imgPreview;
    QPlainTextEdit* mmInformacao;
    QPushButton* btAbrirPasta;     // "Abrir pasta de imagens"

    // The folder's pictures (full paths), as listed when the screen was created.
    TMemDataSet cdsCat;
    std::string PastaImagens() const { return pasta_; }

    // A picture of the grid chosen while editing: shown and stored as the category's picture.
    void SelecionaImagem(int indice);
    bool btAbrirPastaClick();

protected:
    void NovoRegistro() override;
    void AposLeitura() override;

private:
    void MostraPreview(const std::string& arquivo);
    std::string pasta_;
};

}  // namespace vantre
