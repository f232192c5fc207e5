#pragma once
// "Cadastro de Fornecedor": a supplier of the company, a company (CNPJ) or a person (CPF), with
// registrations, address, phones, contacts, bank data and tax codes. A CNPJ or CPF whose check
// digits fail, or that another supplier (or this one) already has, stays only when the operator
// says so; a postal code found fills the address fields still empty; a city code fills the city
// and the state.

#include "shell/forms/uModeloCadastroSimples.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

class TMaskEdit;
class TRadioGroup;

class TfrmDetalheFornecedor : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheFornecedor(QWidget* owner, int id_fornecedor);

    QLineEdit *edCodigo, *edNomeFantasia, *edRazaoSocial;
    TRadioGroup* cxDBRadioGroup1;  // "Tipo": "J" "Jurídica", "F" "Física"
    TMaskEdit *edCNPJ, *edCPF;
    QLineEdit *edIE, *edIM;
    TMaskEdit* edCEP;
    QPushButton* btBuscaCEP;
    QLineEdit *edLogradouro, *edNumero, *edComplemento, *edBairro;
    QLineEdit* edCodCidade;
    QPushButton* btBuscaCidade;
    QLineEdit *edCidade, *edUF;
    QLineEdit *edTelefone1, *edTelefone2, *edCelular1, *edCelular2, *edContato1, *edContato2, *edEmail, *edSite;
    QLineEdit *edBanco, *edAgencia, *edConta, *edCodigoMunicipio, *edCodigoIBGE, *edCNAE;
    QPlainTextEdit* mmObservacoes;
    QLineEdit* edDataCadastro;

    // The searches: the chosen postal code or city into its field (its rule runs).
    void acBuscaCEP();
    void acBuscaCidade();

protected:
    void NovoRegistro() override;

private:
    // The CNPJ and CPF rules: check digits, then a supplier of the company holding the same digits.
    void RegraDocumento(const std::string& campo, const std::string& nome, bool cnpj);
};

}  // namespace vantre
