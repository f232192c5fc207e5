/*
 * Keeps the cost, margins, prices and size prices of a product row consistent. A changed field
 * comes to CampoAlterado, which picks the calculation or copy for it; what that assigns through
 * linha_ brings the reactions back in while the first one is still running. Two shared flags end
 * this recursion: bDescCalculado absorbs the reaction to a price or margin that a calculation has
 * just assigned, and bAtualizarPreco decides whether a size price may go into the cash price.
 * TLinhaMemoria runs the same cycle over a map, which Carrega fills without reactions.
 */
#include "catalog/PrecosProduto.h"

#include "base/DataSet.h"
#include "base/Text.h"
#include "shell/venda/uEstoque.h"

namespace vantre {

TColunasPreco ColunasPreco(TPVVenda tabela) {
    switch (tabela) {
        case TPVVenda::tpvAPrazo: return {"valor_tabela2", "margem_tabela2"};
        case TPVVenda::tpvAtacado: return {"valor_atacado", "margem_atacado"};
        case TPVVenda::tpvAvista: break;
    }
    return {"mat_008", "mat_018"};
}

const std::array<TTamanho, 5>& Tamanhos() {
    static const std::array<TTamanho, 5> t{{{"P", "valor_tam_p", "tamanho_p"},
                                             {"M", "valor_tam_m", "tamanho_m"},
                                             {"G", "valor_tam_g", "tamanho_g"},
                                             {"GG", "valor_tam_gg", "tamanho_gg"},
                                             {"E", "valor_tam_extra", "tamanho_extra"}}};
    return t;
}

TPrecosProduto::TPrecosProduto(TLinhaProduto& linha, std::function<double(int)> custoComposicao)
    : linha_(linha), custoComposicao_(std::move(custoComposicao)) {
    if (!custoComposicao_) custoComposicao_ = [](int id) { return CustoComposicaoProduto(id); };
}

// With cost 10, recipe cost 2 and margin 50, "P" gives 2 + 10 + 12 * 50 / 100 = 18, and "V" takes
// 18 back to (18 / 12 - 1) * 100 = 50. Both use cost plus recipe cost as the base, so they must
// change together. When that base is not above zero, "V" leaves the margin as it was.
void TPrecosProduto::CalculaMargem(const std::string& tipo, TPVVenda ATipo) {
    if (!linha_.EmEdicao()) return;
    if (bDescCalculado) {
        // This change was made by a calculation.
        bDescCalculado = false;
        return;
    }
    const TColunasPreco c = ColunasPreco(ATipo);
    bDescCalculado = true;
    const std::string t = UpperCase(tipo);
    const double custo = linha_.Campo("mat_012").AsFloat();
    const double receita = linha_.Campo("mat_006").AsFloat();
    if (t == "P") {
        const double margem = linha_.Campo(c.Margem).AsFloat();
        if (!(custo > 0) || !(margem > 0)) linha_.DefineCampo(c.Preco, custo);
        else linha_.DefineCampo(c.Preco, receita + custo + (custo + receita) * margem / 100);
        bDescCalculado = false;
    } else if (t == "V") {
        const double preco = linha_.Campo(c.Preco).AsFloat();
        if (receita + custo > 0) linha_.DefineCampo(c.Margem, (preco / (receita + custo) - 1) * 100);
        bDescCalculado = false;
    } else {
        linha_.DefineCampo("mat_006", custoComposicao_(linha_.Campo("mat_001").AsInteger()));
        // CampoAlterado has no reaction for mat_006, so nothing has consumed the flag yet. Left
        // set, it would make the nested call take itself for a reaction and return without a
        // price.
        bDescCalculado = false;
        CalculaMargem("P", TPVVenda::tpvAvista);
    }
}

void TPrecosProduto::CopiaParaTamanhoPadrao() {
    bDescCalculado = false;
    // Assigning the size price leads to CopiaTamanhoParaAvista, which with this flag down cannot
    // assign mat_008 again. The former value is put back afterwards, so the setting chosen outside
    // survives the copy.
    const bool antes = bAtualizarPreco;
    bAtualizarPreco = false;
    const std::string padrao = linha_.Campo("tamanho_padrao").AsString();
    for (const TTamanho& t : Tamanhos())
        if (padrao == t.Codigo) linha_.DefineCampo(t.Preco, linha_.Campo("mat_008"));
    bAtualizarPreco = antes;
}

void TPrecosProduto::CopiaTamanhoParaAvista(const TTamanho& tamanho) {
    const Variant preco = linha_.Campo(tamanho.Preco);
    if (linha_.Campo("b_venda_tamanho").AsBoolean() && preco.AsFloat() > 0 &&
        linha_.Campo("tamanho_padrao").AsString() == tamanho.Codigo && bAtualizarPreco)
        linha_.DefineCampo("mat_008", preco);
}

bool TPrecosProduto::CampoAlterado(const std::string& campo) {
    const std::string c = LowerCase(campo);
    if (c == "mat_012" || c == "mat_018") CalculaMargem("P", TPVVenda::tpvAvista);
    else if (c == "margem_tabela2") CalculaMargem("P", TPVVenda::tpvAPrazo);
    else if (c == "margem_atacado") CalculaMargem("P", TPVVenda::tpvAtacado);
    else if (c == "mat_008") {
        CalculaMargem("V", TPVVenda::tpvAvista);
        CopiaParaTamanhoPadrao();
    } else if (c == "valor_tabela2") CalculaMargem("V", TPVVenda::tpvAPrazo);
    else if (c == "valor_atacado") CalculaMargem("V", TPVVenda::tpvAtacado);
    else if (c == "tamanho_padrao") TamanhoPadraoEscolhido();
    else {
        for (const TTamanho& t : Tamanhos())
            if (c == t.Preco) {
                CopiaTamanhoParaAvista(t);
                return true;
            }
        return false;
    }
    return true;
}

void TPrecosProduto::TamanhoPadraoEscolhido() {
    if (!linha_.EmEdicao()) return;
    const std::string padrao = linha_.Campo("tamanho_padrao").AsString();
    for (const TTamanho& t : Tamanhos()) {
        const Variant preco = linha_.Campo(t.Preco);
        if (padrao == t.Codigo && preco.AsFloat() > 0) {
            linha_.DefineCampo("mat_008", preco);
            return;
        }
    }
}

void TPrecosProduto::PrecosCombo(double custo, double venda) {
    // The cost goes first because its reaction recalculates the cash price from the margin; the
    // next assignment then replaces that result with the given sale price and derives the margin
    // from it.
    linha_.DefineCampo("mat_012", custo);
    linha_.DefineCampo("mat_008", venda);
    linha_.DefineCampo("mat_006", 0.0);
    linha_.DefineCampo("valor_tabela2", 0.0);
    linha_.DefineCampo("valor_atacado", 0.0);
}

void TPrecosProduto::ZeraPrecosTamanho() {
    if (linha_.Campo("b_venda_tamanho").AsBoolean()) return;
    // These zeros react too, but CopiaTamanhoParaAvista requires b_venda_tamanho and a price above
    // 0, so they cannot wipe the cash price.
    for (const TTamanho& t : Tamanhos()) linha_.DefineCampo(t.Preco, 0.0);
}

ItensLista ItensTamanhoPadrao(const TDataSet* nomes) {
    ItensLista itens;
    const bool comNomes = nomes && !nomes->IsEmpty();
    for (const TTamanho& t : Tamanhos())
        itens.emplace_back(comNomes ? nomes->FieldByName(t.Nome).AsString() : std::string(t.Codigo), Variant(t.Codigo));
    return itens;
}

Variant TLinhaMemoria::Campo(const std::string& campo) const {
    auto it = campos_.find(LowerCase(campo));
    return it == campos_.end() ? Variant(Null) : it->second;
}

void TLinhaMemoria::Carrega(const std::string& campo, const Variant& valor) { campos_[LowerCase(campo)] = valor; }

void TLinhaMemoria::DefineCampo(const std::string& campo, const Variant& valor) {
    // Stored before the reaction runs, because the calculations read the new value back through
    // Campo.
    campos_[LowerCase(campo)] = valor;
    precos.CampoAlterado(campo);
}

}  // namespace vantre
