#pragma once
// The prices of a product while its register edits it: the cost, the recipe cost and the three
// price tables (TPVVenda) each with its margin, kept consistent as the operator types; the five
// sizes with the copies between the cash price and the default size's price; the company's size
// names in the default-size list. Runs over the product row alone (TLinhaProduto), so it works
// with or without the screen; nothing is written to the database here.
//
// The reactions of the row: assigning a field runs CampoAlterado for it (the register through its
// field rules, TLinhaMemoria itself). A calculation that assigns a price or margin sets
// bDescCalculado, so that the reaction of the field it assigned does not calculate again;
// bAtualizarPreco is false while the cash price is copied into the default size, so that the copy
// does not come back into the cash price.

#include <array>
#include <functional>
#include <map>
#include <string>

#include "base/Variant.h"
#include "shell/forms/uRegistroCadastro.h"

namespace vantre {

class TDataSet;

// The product's price tables.
enum class TPVVenda { tpvAvista = 0, tpvAPrazo = 1, tpvAtacado = 2 };

struct TColunasPreco {
    const char* Preco;
    const char* Margem;
};
TColunasPreco ColunasPreco(TPVVenda tabela);

// A size: its code, the product's price column and the company's name column.
struct TTamanho {
    const char* Codigo;
    const char* Preco;
    const char* Nome;
};
// "P", "M", "G", "GG", "E", in this order.
const std::array<TTamanho, 5>& Tamanhos();

// A row of fields as the product's calculations and checks see it (the product, its promotion).
class TLinhaProduto {
public:
    virtual ~TLinhaProduto() = default;
    virtual Variant Campo(const std::string& campo) const = 0;
    // Assigns the field; its reactions run.
    virtual void DefineCampo(const std::string& campo, const Variant& valor) = 0;
    virtual bool EmEdicao() const = 0;
};

// The register's row (or any TRegistroCadastro) as a TLinhaProduto.
class TLinhaRegistro final : public TLinhaProduto {
public:
    explicit TLinhaRegistro(TRegistroCadastro& registro) : r_(registro) {}
    Variant Campo(const std::string& campo) const override { return r_.Campo(campo); }
    void DefineCampo(const std::string& campo, const Variant& valor) override { r_.DefineCampo(campo, valor); }
    bool EmEdicao() const override { return r_.EmEdicao(); }

private:
    TRegistroCadastro& r_;
};

class TPrecosProduto {
public:
    // `custoComposicao` gives the recipe cost of a product id (CustoComposicaoProduto by default).
    explicit TPrecosProduto(TLinhaProduto& linha, std::function<double(int)> custoComposicao = {});

    bool bDescCalculado = false;
    bool bAtualizarPreco = false;

    // `tipo` "P": the price of the table from its margin; "V": the margin from the price; any
    // other: the recipe cost again, then the cash price from it. Only while editing or inserting.
    void CalculaMargem(const std::string& tipo, TPVVenda ATipo);
    // The reaction to a change of `campo`; false when the field has none.
    bool CampoAlterado(const std::string& campo);
    // The default size chosen (its code already in tamanho_padrao): a size price above 0 becomes
    // the cash price.
    void TamanhoPadraoEscolhido();
    // A combo's prices from the sums of its lines, in the order their reactions need: cost, cash
    // price, recipe cost 0, term and wholesale prices 0.
    void PrecosCombo(double custo, double venda);
    // At the save, a product not sold by size keeps no size prices.
    void ZeraPrecosTamanho();

private:
    void CopiaParaTamanhoPadrao();
    void CopiaTamanhoParaAvista(const TTamanho& tamanho);

    TLinhaProduto& linha_;
    std::function<double(int)> custoComposicao_;
};

// The default-size list: the five names of the company's size-names row (the current row of
// `nomes`) with the values "P", "M", "G", "GG", "E"; the five codes themselves when the company
// has no row.
ItensLista ItensTamanhoPadrao(const TDataSet* nomes);

// A product row in memory with the reactions of its prices: the calculations without a screen.
class TLinhaMemoria final : public TLinhaProduto {
public:
    TLinhaMemoria() : precos(*this) {}
    TPrecosProduto precos;
    bool edicao = true;

    Variant Campo(const std::string& campo) const override;
    void DefineCampo(const std::string& campo, const Variant& valor) override;
    bool EmEdicao() const override { return edicao; }
    // Sets the field without reactions (a row as it was read).
    void Carrega(const std::string& campo, const Variant& valor);

private:
    std::map<std::string, Variant> campos_;
};

}  // namespace vantre
