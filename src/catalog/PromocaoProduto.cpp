/*
 * Checks and tidies a product's happy hour and weekday promotion. Column names are built from
 * shared weekday, sale-kind and size tables, so short loops cover the ticks, the discounts and the
 * clearing. A failed check fills the refusal and returns false at once, leaving columns already
 * zeroed as they are. The happy hour check reads the promotion row to keep the two exclusive,
 * while LimpaDescontosPromocao and VerificaDadosPromocao read the product and write to the
 * promotion.
 */
#include "catalog/PromocaoProduto.h"

#include "base/DateTime.h"

namespace vantre {

const std::array<TDiaPromocao, 7>& DiasPromocao() {
    static const std::array<TDiaPromocao, 7> d{{{"seg", "segunda", "Segunda"},
                                                 {"ter", "terça", "Terça"},
                                                 {"qua", "quarta", "Quarta"},
                                                 {"qui", "quinta", "Quinta"},
                                                 {"sex", "sexta", "Sexta"},
                                                 {"sab", "sábado", "Sábado"},
                                                 {"dom", "domingo", "Domingo"}}};
    return d;
}

const std::array<const char*, 5>& TiposVendaPromocao() {
    static const std::array<const char*, 5> t{"mesa", "delivery", "comanda", "balcao", "pdv"};
    return t;
}

std::string ColunaDesconto(const TDiaPromocao& dia, const std::string& tamanho) {
    std::string c = std::string("desconto_") + dia.Sufixo;
    if (tamanho.empty()) return c + "_padrao";
    // The prefix "valor_tam_" has ten characters, so "valor_tam_gg" leaves "gg" and Monday gives
    // "desconto_seg_tam_gg". The two column families must keep the same endings. A code not in the
    // table falls through to the default column.
    for (const TTamanho& t : Tamanhos())
        if (tamanho == t.Codigo) return c + "_tam_" + std::string(t.Preco).substr(10);  // valor_tam_<size>
    return c + "_padrao";
}

namespace {

bool Algum(const TLinhaProduto& linha, const std::string& prefixo, bool dias) {
    if (dias) {
        for (const TDiaPromocao& d : DiasPromocao())
            if (linha.Campo(prefixo + d.Sufixo).AsBoolean()) return true;
    } else {
        for (const char* t : TiposVendaPromocao())
            if (linha.Campo(prefixo + t).AsBoolean()) return true;
    }
    return false;
}

// Returns false so that a check can fill the refusal and leave in one statement.
bool Recusa(TRecusaProduto& r, std::string mensagem, int aba, std::string campo = {}) {
    r.Mensagem = std::move(mensagem);
    r.Aba = aba;
    r.Campo = std::move(campo);
    return false;
}

}  // namespace

bool RegrasHappyHour(TLinhaProduto& produto, const TLinhaProduto& promocao, TRecusaProduto& recusa) {
    if (!produto.Campo("hh_ativar").AsBoolean()) {
        for (const TDiaPromocao& d : DiasPromocao()) produto.DefineCampo(std::string("hh_dia_") + d.Sufixo, false);
        for (const char* t : TiposVendaPromocao()) produto.DefineCampo(std::string("hh_tipo_") + t, false);
        produto.DefineCampo("hh_inicial", EncodeTime(0, 0, 0));
        produto.DefineCampo("hh_final", EncodeTime(0, 0, 0));
        produto.DefineCampo("hh_valor", 0.0);
        return true;
    }
    if (Algum(promocao, "dia_", true) || Algum(promocao, "tipo_", false))
        return Recusa(recusa, "Não é permitido ativar o Happy Hour e promoção simultaneamente!", kAbaDadosCadastrais);
    if (!Algum(produto, "hh_dia_", true))
        return Recusa(recusa, "Informe o(s) dia(s) ativo(s) no Happy Hour!", kAbaDadosCadastrais);
    if (!Algum(produto, "hh_tipo_", false))
        return Recusa(recusa, "Informe o tipo de venda no Happy Hour!", kAbaDadosCadastrais);
    // Times of day: the fraction of the day each holds.
    auto hora = [&](const char* c) {
        const Variant v = produto.Campo(c);
        return v.IsEmpty() ? 0.0 : TimeOf(v.AsDateTime()).Value;
    };
    // The times are fractions of a day, so 1e-9 is less than a tenth of a millisecond and only
    // absorbs rounding; equal times pass. A span over midnight is refused: 22:00 to 02:00 compares
    // 0.917 with 0.083.
    if (hora("hh_inicial") > hora("hh_final") + 1e-9)
        return Recusa(recusa, "Happy Hour - A hora final não pode ser menor que a hora inicial!", kAbaDadosCadastrais,
                      "hh_final");
    const double valor = produto.Campo("hh_valor").AsFloat();
    // A value equal to the cash price still passes. With a cash price of 0 no value can.
    if (!(valor > 0) || valor > produto.Campo("mat_008").AsFloat())
        return Recusa(recusa, "Verifique o valor do Happy Hour!", kAbaDadosCadastrais, "hh_valor");
    return true;
}

void LimpaDescontosPromocao(const TLinhaProduto& produto, TLinhaProduto& promocao) {
    const bool porTamanho = produto.Campo("b_venda_tamanho").AsBoolean();
    for (const TDiaPromocao& d : DiasPromocao()) {
        if (porTamanho) promocao.DefineCampo(ColunaDesconto(d), 0.0);
        else
            for (const TTamanho& t : Tamanhos()) promocao.DefineCampo(ColunaDesconto(d, t.Codigo), 0.0);
    }
    // Applies to both kinds of product, after the loop above has cleared the columns of the other
    // kind. It touches the default column alone.
    for (const TDiaPromocao& d : DiasPromocao())
        if (!promocao.Campo(std::string("dia_") + d.Sufixo).AsBoolean()) promocao.DefineCampo(ColunaDesconto(d), 0.0);
}

bool VerificaDadosPromocao(const TLinhaProduto& produto, TLinhaProduto& promocao, TRecusaProduto& recusa) {
    // With no day and no kind ticked both refusals are passed over and the loop below skips each
    // weekday, so a product without a promotion is accepted.
    const bool dias = Algum(promocao, "dia_", true), tipos = Algum(promocao, "tipo_", false);
    if (dias && !tipos) return Recusa(recusa, "Informe o tipo de venda na promoção!", kAbaPromocao);
    if (tipos && !dias) return Recusa(recusa, "Informe o(s) dia(s) ativo(s) na promoção!", kAbaPromocao);
    const int tipo = promocao.Campo("tipo_desconto").AsInteger();
    if (tipo != 0 && tipo != 1) return true;
    const bool porTamanho = produto.Campo("b_venda_tamanho").AsBoolean();
    for (const TDiaPromocao& d : DiasPromocao()) {
        if (!promocao.Campo(std::string("dia_") + d.Sufixo).AsBoolean()) continue;
        const std::string mensagem = std::string(tipo == 0 ? "Promoção - Percentual de desconto (" : "Promoção - Valor de desconto (") +
                                     d.Nome + ") inválido!";
        // The upper limit depends on the discount type: with a price of 30, type 0 accepts up to
        // 100 as a percentage, while type 1 accepts 30 and refuses 31. Zero is refused for both,
        // since a ticked day must carry a discount.
        auto valido = [&](double desconto, double preco) {
            return desconto > 0 && desconto <= (tipo == 0 ? 100.0 : preco);
        };
        if (porTamanho) {
            for (const TTamanho& t : Tamanhos()) {
                const std::string coluna = ColunaDesconto(d, t.Codigo);
                const double preco = produto.Campo(t.Preco).AsFloat();
                // Comes before the validity check, because a size without a price could never
                // satisfy an amount limited by that price and would block the save.
                if (!(preco > 0)) {
                    promocao.DefineCampo(coluna, 0.0);
                    continue;
                }
                if (!valido(promocao.Campo(coluna).AsFloat(), preco)) return Recusa(recusa, mensagem, kAbaPromocao, coluna);
            }
        } else {
            const std::string coluna = ColunaDesconto(d);
            if (!valido(promocao.Campo(coluna).AsFloat(), produto.Campo("mat_008").AsFloat()))
                return Recusa(recusa, mensagem, kAbaPromocao, coluna);
        }
    }
    return true;
}

}  // namespace vantre
