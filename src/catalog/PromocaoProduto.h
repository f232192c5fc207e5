#pragma once
// The two time-bound price rules of a product, as its register checks them at the save: the
// weekday promotion (its promocao row: days, sale kinds, a discount per weekday, per size when the
// product is sold by size) and the happy hour (the hh_ columns of the product). The two are never
// active together. These run over the two rows alone (TLinhaProduto), without a screen.

#include <array>
#include <string>

#include "catalog/PrecosProduto.h"

namespace vantre {

// A weekday of the promotion: the column part ("seg"), the message's name ("segunda") and the
// grid's caption ("Segunda"), Monday to Sunday.
struct TDiaPromocao {
    const char* Sufixo;
    const char* Nome;
    const char* Caption;
};
const std::array<TDiaPromocao, 7>& DiasPromocao();
// The sale kinds of the promotion's and the happy hour's columns: mesa, delivery, comanda, balcao, pdv.
const std::array<const char*, 5>& TiposVendaPromocao();

// The column of a weekday's discount: the default one ("desconto_seg_padrao") or a size's
// ("desconto_seg_tam_p" ... "desconto_seg_tam_extra"; size code "P" ... "E").
std::string ColunaDesconto(const TDiaPromocao& dia, const std::string& tamanho = {});

// Why the save stopped: the message (titled "Atenção"), the register's tab that shows it and the
// field whose editor takes the focus (empty: none).
struct TRecusaProduto {
    std::string Mensagem;
    int Aba = 0;
    std::string Campo;
};

constexpr int kAbaDadosCadastrais = 0;
constexpr int kAbaPromocao = 6;

// The happy hour at the save: its checks when it is on (false with the refusal); when it is off,
// its days, kinds, times and price cleared.
bool RegrasHappyHour(TLinhaProduto& produto, const TLinhaProduto& promocao, TRecusaProduto& recusa);
// The discounts that do not apply cleared: the default ones of a product sold by size, the size
// ones of a product that is not, and the default one of every weekday not ticked.
void LimpaDescontosPromocao(const TLinhaProduto& produto, TLinhaProduto& promocao);
// The promotion's checks (a size without a price gets no discount); false with the refusal.
bool VerificaDadosPromocao(const TLinhaProduto& produto, TLinhaProduto& promocao, TRecusaProduto& recusa);

}  // namespace vantre
