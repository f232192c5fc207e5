#pragma once
// "Venda - Cliente": the customer and the consumer's CPF or CNPJ of a sale. A registered
// customer is looked up by code (or searched); the CPF and the name are free text, filled from the
// customer only when the CPF field is empty.

#include <string>

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QLineEdit;
class QPushButton;

namespace vantre {

class TfrmPDVCliente : public TfrmModelo {
    Q_OBJECT
public:
    TfrmPDVCliente(QWidget* owner, int idcliente, const std::string& cpfcliente, const std::string& nomecliente);
    ~TfrmPDVCliente() override;

    // Results (Tag 1): 0 = no registered customer.
    int id_cliente = 0;
    std::string cpf;
    std::string nome_cliente;

    TQuery qrCliente;

    QLineEdit* edCodCliente;
    QPushButton* btBuscaCliente;
    QLineEdit* edCPF;
    QLineEdit* edNomeCliente;
    QLineEdit* edEndereco;
    QLineEdit* edNumero;
    QLineEdit* edComplemento;
    QLineEdit* edBairro;
    QLineEdit* edCidade;
    QLineEdit* edCEP;
    QLineEdit* edReferencia;
    QPushButton* btConfirma;
    QPushButton* btCancelar;
    QPushButton* btCadastraCliente;

    // Leaving the code field: looks the typed code up.
    void edCodClienteExit();
    // Leaving the CPF or the name field: warns about a CPF/CNPJ that does not check.
    void edCPFExit();
    void btBuscaClienteClick();
    void btCadastraClienteClick();
    void btConfirmaClick();
    void btCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool AbreCliente(int id);
    void MostraEndereco();
};

}  // namespace vantre
