/*
 * Fills the screen registry with a factory per class name, so a screen can be opened from its name
 * and an argument array alone. RegistraTelasCatalog is the entry point: it calls the stock and
 * product tool registrations itself, so one call covers both groups. Each factory makes a new
 * dialog, passes it the owner widget and hands it back as a unique_ptr. The factories written out
 * here that read arguments test the array's size first and use a default for what is absent.
 */
#include "catalog/TelasCatalog.h"

#include <QDialog>

#include "catalog/TelasEstoque.h"
#include "catalog/uBuscafornecedores.h"
#include "catalog/uAjusteproduto.h"
#include "catalog/uConsProduto.h"
#include "catalog/uDetalheCategoria.h"
#include "catalog/uDetalheComposicao.h"
#include "catalog/uDetalheCondicaoPagamento.h"
#include "catalog/uDetalheFormaPgto.h"
#include "catalog/uDetalheFornecedor.h"
#include "catalog/uDetalheOpcional.h"
#include "catalog/uDetalheProduto.h"
#include "catalog/uDetalheSetor.h"
#include "catalog/uDetalheUnidade.h"
#include "catalog/uEtiquetaProduto.h"
#include "catalog/uExpotarTxt.h"
#include "catalog/uMovimentoEstoque.h"
#include "catalog/uProdutoDuplicar.h"
#include "catalog/uProdutoReajustePreco.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uConsCadastro.h"

namespace vantre {

namespace {

// A screen opened with its owner only.
template <class T>
void RegistraTelaSemArgumentos(const std::string& classe) {
    // The argument array is left unnamed because it is ignored; T must derive from QDialog and
    // have a constructor that accepts the owner alone, or the instantiation does not compile.
    RegistraTela(classe, [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<T>(owner);
    });
}

}  // namespace

void RegistraTelasCatalog() {
    RegistraTelasEstoque();
    // These lists have no class of their own included here: the name is all that
    // RegistraConsultaCadastro receives to tell one from another.
    for (const char* lista : {"TfrmConsComposicao", "TfrmConsSetor", "TfrmConsFornecedor", "TfrmConsFormaPgto",
                              "TfrmConsCondicaoPagamento", "TfrmConsUnidade", "TfrmConsCategoria", "TfrmConsOpcionais"})
        RegistraConsultaCadastro(lista);
    RegistraTelaId<TfrmDetalheComposicao>("TfrmDetalheComposicao");
    RegistraTelaId<TfrmDetalheSetor>("TfrmDetalheSetor");
    RegistraTelaId<TfrmDetalheFornecedor>("TfrmDetalheFornecedor");
    RegistraTelaId<TfrmDetalheFormaPgto>("TfrmDetalheFormaPgto");
    RegistraTelaId<TfrmDetalheCondicaoPagamento>("TfrmDetalheCondicaoPagamento");
    RegistraTelaId<TfrmDetalheUnidade>("TfrmDetalheUnidade");
    RegistraTelaId<TfrmDetalheCategoria>("TfrmDetalheCategoria");
    RegistraTelaId<TfrmDetalheOpcional>("TfrmDetalheOpcional");
    RegistraTela("TfrmBuscafornecedores", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmBuscafornecedores>(owner);
    });
    // The product list: the argument `tela` (0 products, 1 combos).
    RegistraTela("TfrmConsProduto", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        auto lista = std::make_unique<TfrmConsProduto>(owner);
        // Set after construction because the constructor gets only the owner, so `tela` is not yet
        // chosen while the constructor runs.
        lista->tela = a.empty() ? 0 : a[0].AsInteger();
        return lista;
    });
    RegistraTelaId<TfrmDetalheProduto>("TfrmDetalheProduto");
    // The stock movement: the item (0 several movements) and its kind ("M" product, "C" ingredient).
    RegistraTela("TfrmMovimentoEstoque", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        // Each argument has its own size test: an empty array gives item 0 and "M", [15] gives
        // item 15 and "M", [15, "C"] gives ingredient 15.
        return std::make_unique<TfrmMovimentoEstoque>(owner, a.empty() ? 0 : a[0].AsInteger(),
                                                      a.size() > 1 ? a[1].AsString() : std::string("M"));
    });
    RegistraTelasFerramentasProduto();
}

// The product tools: duplication (the product's id), price readjustment, the bulk editor, labels
// and the price-checker files.
void RegistraTelasFerramentasProduto() {
    RegistraTelaId<TfrmProdutoDuplicar>("TfrmProdutoDuplicar");
    RegistraTelaSemArgumentos<TfrmProdutoReajustePreco>("TfrmProdutoReajustePreco");
    RegistraTelaSemArgumentos<TfrmAjusteproduto>("TfrmAjusteproduto");
    RegistraTelaSemArgumentos<TfrmEtiquetaProduto>("TfrmEtiquetaProduto");
    RegistraTelaSemArgumentos<TfrmExpotarTxt>("TfrmExpotarTxt");
}

}  // namespace vantre
