#include "sales/CupomVenda.h"

namespace vantre {

void ImprimeCupomVenda(const TDataSet&, TDataSet&, const OpcoesCupom&, bool, int) {}

void ImprimePainelSenhaVenda(const TDataSet&, const OpcoesCupom&) {}

std::vector<ParcelaReimpressao> ParcelasReimpressao(int) { return {}; }

void ImprimeProdutosVenda(int) {}

}  // namespace vantre
