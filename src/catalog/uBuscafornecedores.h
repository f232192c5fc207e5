#pragma once
// "Pesquisa fornecedor": the search dialog of the company's active suppliers, with "Cadastra
// Fornecedor" to register a new one without leaving it (the list is not read again).

#include "shell/forms/uBuscaRegistro.h"

class QPushButton;

namespace vantre {

class TfrmBuscafornecedores : public TfrmBuscaRegistro {
    Q_OBJECT
public:
    // The company's active suppliers (code, trade name, legal name, CNPJ, CPF); returns the code.
    explicit TfrmBuscafornecedores(QWidget* owner);
    // A statement of the caller's own, as the search dialog takes it.
    TfrmBuscafornecedores(QWidget* owner, const std::string& sql, const std::vector<int>& campos_visiveis,
                          const std::vector<std::string>& captions, int indice_retorno, int indice_padrao_filtro,
                          const std::string& filtro);

    QPushButton* btCadastraCliente;  // "Cadastra Fornecedor"

    // The supplier record screen for a new supplier, shown modally and freed.
    void btCadastraClienteClick();
};

}  // namespace vantre
