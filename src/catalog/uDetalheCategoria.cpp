/*
 * Sets up the category form: it lists the pictures of a folder, binds the editors to the columns
 * of the record and leaves reading and saving to the base form. The folder is read once, in the
 * constructor, and the same list feeds the picture grid and cdsCat, so a clicked row leads to its
 * file by position. A click while editing changes the preview and the record's field together, and
 * each reading of the record sets the preview again.
 */
#include "catalog/uDetalheCategoria.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/ProgramFolder.h"
#include "catalog/ImagensPasta.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/AbrePasta.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {
// Side of a grid picture in pixels; the preview is twice that, 132 by 132.
constexpr int kLado = 66;
}  // namespace

// pasta_ is set in the initializer list because the body already needs it for the information text
// and the picture list.
TfrmDetalheCategoria::TfrmDetalheCategoria(QWidget* owner, int id_categoria)
    : TfrmModeloCadastroSimples(owner, "cat_001", "sit_001", id_categoria, true, true, true),
      pasta_(ProgramFolder::File("Imagens/categoria/")) {
    setObjectName("frmDetalheCategoria");
    setWindowTitle("Cadastro de Categoria");
    auto* h = new QHBoxLayout(pnPrincipal);
    auto* esquerda = new QVBoxLayout;
    auto* f = new QFormLayout;
    edCodigo = AdicionaCampoTexto(*f, "edCodigo", "Código");
    edDescricao = AdicionaCampoTexto(*f, "edDescricao", "Descrição", 40);
    edDepartamento = AdicionaCampoTexto(*f, "edDepartamento", "Departamento (balança)", 2);
    ckExibirIcone = new QCheckBox("Exibir Imagem", pnPrincipal);
    ckExibirIcone->setObjectName("ckExibirIcone");
    f->addRow(QString(), ckExibirIcone);
    esquerda->addLayout(f);
    imgPreview = new QLabel(pnPrincipal);
    imgPreview->setObjectName("imgPreview");
    imgPreview->setFixedSize(kLado * 2, kLado * 2);
    imgPreview->setAlignment(Qt::AlignCenter);
    imgPreview->setFrameShape(QFrame::Box);
    esquerda->addWidget(imgPreview);
    mmInformacao = new QPlainTextEdit(pnPrincipal);
    mmInformacao->setObjectName("mmInformacao");
    mmInformacao->setReadOnly(true);
    mmInformacao->setPlainText(QString::fromStdString(InformacaoImagens(pasta_)));
    esquerda->addWidget(mmInformacao);
    btAbrirPasta = new QPushButton("Abrir pasta de imagens", pnPrincipal);
    btAbrirPasta->setObjectName("btAbrirPasta");
    btAbrirPasta->setAutoDefault(false);
    esquerda->addWidget(btAbrirPasta);
    h->addLayout(esquerda);

    // Read once for both the grid and cdsCat: two separate readings could differ if the folder
    // changed in between, and the rows would no longer match.
    const std::vector<std::string> arquivos = ImagensDaPasta(pasta_);
    grdImagens = CriaGradeImagens(pnPrincipal, "grdImagens", arquivos, kLado, kLado);
    h->addWidget(grdImagens);

    cdsCat.AddField("arquivo", TFieldType::String);
    // Appended in the grid's order, so grid row 0 is record 0; sorting either one alone would
    // store the wrong picture.
    for (const std::string& arquivo : arquivos) {
        cdsCat.Append();
        cdsCat.SetValue(0, arquivo);
    }
    connect(grdImagens, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { RunGuarded([this, item] { SelecionaImagem(grdImagens->row(item)); }); });
    connect(btAbrirPasta, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAbrirPastaClick(); }); });

    Tabela = "categoria";
    // The key is the code together with the company, so the same code can exist in several
    // companies.
    SqlSelect = "select cat_001, emp_001, cat_002, cat_003, b_exibir_icone, arquivo_img, codigo_departamento_balanca,"
                " sit_001, usu_001_1, dat_001_1, usu_001_2, dat_001_2, dat_001_3 from categoria"
                " where cat_001 = :cat_001 and emp_001 = :id_empresa";
    Vincula(edCodigo, "cat_001", "Código").Exibe();
    Vincula(edDescricao, "cat_002", "Descrição", true);
    Vincula(ckExibirIcone, "b_exibir_icone", "Exibir Imagem");
    Vincula(edDepartamento, "codigo_departamento_balanca", "Departamento (balança)");
    Referencia("materiais", "cat_001", "emp_001");
    // The scales need a department: an emptied one is 0.
    RegraCampo("codigo_departamento_balanca", [this] {
        if (Campo("codigo_departamento_balanca").IsEmpty()) DefineCampo("codigo_departamento_balanca", 0);
    });
    resize(760, 420);
    // Comes last, when the statement, bindings and rules are in place. Being called from this
    // constructor's body, it reaches the overrides of this class.
    Abre();
}

// Fills in a new category: the next code within the current company, no picture shown on sale,
// department 0, and situation 4, with the user and time of creation.
void TfrmDetalheCategoria::NovoRegistro() {
    DefineCampo("cat_001", ProximoCodigo("categoria", "cat_001", ProjetoAtual().iEmp, "emp_001", ""));
    DefineCampo("emp_001", ProjetoAtual().iEmp);
    DefineCampo("cat_003", 1);
    DefineCampo("b_exibir_icone", false);
    DefineCampo("codigo_departamento_balanca", 0);
    DefineCampo("sit_001", 4);
    DefineCampo("usu_001_1", ProjetoAtual().iUsuario);
    DefineCampo("dat_001_1", Clock::Now());
}

void TfrmDetalheCategoria::AposLeitura() {
    // Without a record an empty name goes to the preview, so the picture of the previous category
    // is not taken for this one.
    MostraPreview(TemRegistro() ? Campo("arquivo_img").AsString() : std::string());
}

void TfrmDetalheCategoria::MostraPreview(const std::string& arquivo) { MostraImagem(imgPreview, arquivo, true); }

void TfrmDetalheCategoria::SelecionaImagem(int indice) {
    // Browsing the record must not change it, so clicks outside editing do nothing. With 5
    // pictures the accepted rows are 0 to 4; -1, which Qt gives for an item not in the list, is
    // refused as well.
    if (!EmEdicao() || indice < 0 || indice >= cdsCat.RecordCount()) return;
    cdsCat.SetRecNo(indice);
    const std::string arquivo = cdsCat.Field(0).AsString();
    MostraPreview(arquivo);
    // What is stored is the listed path itself, not the picture, so the record depends on the file
    // staying where it is.
    DefineCampo("arquivo_img", arquivo);
}

bool TfrmDetalheCategoria::btAbrirPastaClick() { return AbrePastaArquivos(pasta_); }

}  // namespace vantre
