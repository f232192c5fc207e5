/*
 * Sets up the generic record search for suppliers and adds a button that opens the supplier form,
 * leaving the searching itself to TfrmBuscaRegistro.
 */
#include "catalog/uBuscafornecedores.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "ui/EventBoundary.h"

namespace vantre {

// Positions refer to the select list: 1 to 4 are the columns shown, and 0, id_fornecedor, is
// passed as indice_retorno. The filter carries no "where" of its own and fixes the company current
// when the window is built.
TfrmBuscafornecedores::TfrmBuscafornecedores(QWidget* owner)
    : TfrmBuscafornecedores(owner,
                            "select id_fornecedor, nome_fantasia, razao_social, cnpj, cpf from fornecedor",
                            {1, 2, 3, 4}, {"Fornecedor", "Razão Social", "CNPJ", "CPF"}, 0, 0,
                            " id_situacao=4 and id_empresa=" + std::to_string(ProjetoAtual().iEmp)) {}

TfrmBuscafornecedores::TfrmBuscafornecedores(QWidget* owner, const std::string& sql,
                                             const std::vector<int>& campos_visiveis,
                                             const std::vector<std::string>& captions, int indice_retorno,
                                             int indice_padrao_filtro, const std::string& filtro)
    : TfrmBuscaRegistro(owner, sql, campos_visiveis, captions, indice_retorno, indice_padrao_filtro, filtro, 0, 0,
                        false) {
    setObjectName("frmBuscafornecedores");
    setWindowTitle("Pesquisa fornecedor");
    btCadastraCliente = new QPushButton("Cadastra Fornecedor", this);
    btCadastraCliente->setObjectName("btCadastraCliente");
    btCadastraCliente->setAutoDefault(false);
    LayoutBotoes()->insertWidget(1, btCadastraCliente);
    // The button shows only when the supplier form is registered under this name, the same one
    // btCadastraClienteClick opens, so both must change together.
    btCadastraCliente->setVisible(TelaRegistrada("TfrmDetalheFornecedor"));
    connect(btCadastraCliente, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCadastraClienteClick(); }); });
}

void TfrmBuscafornecedores::btCadastraClienteClick() { AbreTelaModal("TfrmDetalheFornecedor", this, {0}); }

}  // namespace vantre
