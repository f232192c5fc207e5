#include "sales/uPDVFechamento.h"

namespace vantre {

TfrmPDVFechamento::TfrmPDVFechamento(QWidget* owner, int id_venda, bool, double) : QDialog(owner) {
    dados_.id_venda = id_venda;
}

TfrmPDVFechamento::~TfrmPDVFechamento() = default;

void TfrmPDVFechamento::ReimpressaoCupom() {}

void TfrmPDVFechamento::CalculaValorPago() {}

}  // namespace vantre
