#pragma once
// The receivables' tickets for the cash register's receipt printer (role "CAIXA"), as tag text:
// the receipt of a settlement and a customer's pending instalments with the products of their
// sales. Lines end with CR LF; fields are cut or filled with blanks to their width (AlinhaTexto),
// texts to the left, numbers to the right; amounts "%.2f" (decimal comma).

#include <string>
#include <vector>

#include "base/DateTime.h"

namespace vantre {

// The company's lines of a receipt: trade name (emp_003), street (cep_004), number (emp_007),
// district (cep_003), phone (emp_013).
struct EmpresaTicket {
    std::string fantasia, rua, numero, bairro, fone;
};
// The customer's lines: name, street and number, district, city, first phone, CPF.
struct ClienteTicket {
    std::string nome, endereco, bairro, cidade, telefone, cpf;
};
EmpresaTicket LeEmpresaTicket(int id_empresa);
ClienteTicket LeClienteTicket(int id_empresa, int id_cliente);

struct LinhaReciboPagamento {
    std::string documento;
    TDateTime vencimento;
    double pago = 0, restante = 0;  // received in this settlement; principal left
};
struct ReciboPagamento {
    EmpresaTicket empresa;
    ClienteTicket cliente;
    TDateTime data;  // the payment's date and time
    std::vector<LinhaReciboPagamento> linhas;
    std::string forma;   // the payment form's (or bank account's) text
    double valor = 0;    // the money handed over
    double troco = 0;
    bool troco_credito = false;
    std::string rodape, versao;  // the developer's footer, the program's version
};
// "**RECIBO DE PAGAMENTO**".
std::string TextoReciboPagamento(const ReciboPagamento& r);

struct ParcelaPendente {
    std::string documento, nota;
    TDateTime vencimento;
    double valor = 0, valor_pago = 0;
};
struct ProdutoPendente {
    std::string nota, nome;
    double quantidade = 0, unitario = 0, total = 0;
};
struct PagamentosPendentes {
    std::string tipo_data;  // the date kind's caption ("Vencimento")
    TDateTime inicio, fim;
    ClienteTicket cliente;
    std::vector<ParcelaPendente> parcelas;  // by nota, then due date
    std::vector<ProdutoPendente> produtos;  // of those notas
};
// "**PAGAMENTOS PENDENTES**": the instalments of each sale, then that sale's products; the total of
// the open remainders.
std::string TextoPagamentosPendentes(const PagamentosPendentes& p);

}  // namespace vantre
