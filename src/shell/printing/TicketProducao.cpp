/*
 * Turns the rows of one production ticket into a single string of printer tags, built from top to
 * bottom by TextoTicketProducao. It takes the heading from TituloTicketProducao and the left
 * column of a line from QuantidadeTicketProducao, then wraps the product name to the width that
 * column leaves free. Besides the growing string, the loop carries just the last fraction group it
 * headed, so the order of the lines is part of the result.
 */
#include "shell/printing/TicketProducao.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/Text.h"
#include "shell/printing/TextoTicket.h"

namespace vantre {

namespace {

constexpr const char* kFimLinha = "\r\n";
constexpr int kLarguraExpandida = 24;
constexpr int kColunaQuantidade = 7;
// Five leading spaces plus the seven of kColunaQuantidade; a change to either has to be made here
// too.
constexpr int kRecuoIngrediente = 12;

// Makes == usable on fractions: a stored 0.333 and 1.0 / 3 both come out as 0.333, while unrounded
// they would differ.
double Arredonda3(double v) { return std::round(v * 1000.0) / 1000.0; }

// A wrapping width that always ends the wrap.
int AoMenosUm(int largura) { return std::max(largura, 1); }

}  // namespace

std::string QuantidadeTicketProducao(double quantidade, bool fracionado) {
    if (fracionado) {
        const double q = Arredonda3(quantidade);
        for (int n : {2, 3, 4})
            if (q == Arredonda3(1.0 / n)) return "1/" + std::to_string(n);
        return {};
    }
    std::string texto = FormatFloat("0.####", quantidade);
    // The format drops the separator from a whole number, so 2 arrives as "2" and gets it back
    // here; 2.5 already has one.
    if (texto.find(DecimalSeparator) == std::string::npos) texto += DecimalSeparator;
    return texto;
}

std::string TituloTicketProducao(const TicketProducao& t) {
    std::string titulo = t.mesa_delivery;
    if (t.tipo_venda == "M" || t.tipo_venda == "C") {
        const std::string nome = AnsiUpperCase(t.nome_mesa);
        // Trim decides just whether the name is blank; a name that is not keeps its outer spaces.
        titulo += " NOME : " + (Trim(nome).empty() ? std::string("CONSUMIDOR") : nome);
    } else if (t.tipo_venda == "D" && !t.b_taxa_entrega) {
        titulo += " - RETIRADA NO BALCÃO";
    }
    return titulo;
}

std::string TextoTicketProducao(const TicketProducao& t, const OpcoesTicketProducao& o) {
    const std::string E = o.expandido ? "<e>" : "";
    const std::string FE = o.expandido ? "</e>" : "";
    const int largura = o.expandido ? kLarguraExpandida : o.colunas;
    const std::string numero = std::to_string(t.nro_venda);

    std::string s = std::string("</zera>") + kFimLinha;
    if (t.tipo_venda == "B" && o.destaque) s += "<n><e><ce>P E D I D O: " + numero + "</ce></e></n>" + kFimLinha;

    s += std::string("</linha_dupla>") + kFimLinha + E + "<n>" + TituloTicketProducao(t) + "</n>" + FE + kFimLinha;

    const std::string prefixo = "PEDIDO: " + numero + " ";
    s += "</linha_dupla>" + E + kFimLinha + "EMISSÃO: " + o.emissao + kFimLinha;
    // The waiter shares the line with the sale number, so the wrap gives up the prefix: for sale
    // 301 that is 12 characters, leaving 12 of the expanded 24.
    s += QuebraTexto(t.garcom, AoMenosUm(largura - int(Utf8Length(prefixo))), prefixo, "") + FE + kFimLinha;

    if (t.tem_cliente) {
        s += E + "CLIENTE: " + t.cliente_nome + FE + kFimLinha;
        if (o.endereco_cliente) s += E + t.cliente_endereco + kFimLinha + t.cliente_bairro + FE + kFimLinha;
        if (t.tipo_venda == "D" && !t.agendamento.empty()) s += E + "DATA AGENDAMENTO: " + t.agendamento + FE + kFimLinha;
    }

    s += "</linha_dupla>" + E + kFimLinha + "QTDE   DESCRIÇÃO" + FE + kFimLinha + "</linha_dupla>" + kFimLinha;

    // Zero can stand for "no group yet" because fraction groups are above zero, so the first one
    // met gets its heading.
    int ultimoGrupo = 0;
    for (size_t i = 0; i < t.itens.size(); ++i) {
        const ItemTicketProducao& it = t.itens[i];
        const bool fracionado = it.item_fracionado > 0;
        const bool detalhes = !it.ingredientes.empty() || !it.observacoes.empty();
        if (fracionado && it.item_fracionado != ultimoGrupo) {
            s += E + "</ce><n>" + AlinhaTexto("ITEM FRACIONADO", "C", largura, "-") + "</n>" + FE + kFimLinha + "</ae>";
            ultimoGrupo = it.item_fracionado;
        } else if (!fracionado && detalhes) {
            s += std::string("</linha_simples>") + kFimLinha;
        }

        const std::string qtde =
            AlinhaTexto(QuantidadeTicketProducao(it.quantidade_impressao, fracionado), "E", kColunaQuantidade, " ");
        s += E + QuebraTexto(it.produto, AoMenosUm(largura - kColunaQuantidade), qtde, "") + FE + kFimLinha;

        if (!it.ingredientes.empty()) {
            s += std::string("<n>") + "     INGREDIENTES" + kFimLinha;
            for (const auto& ing : it.ingredientes) {
                const std::string pre =
                    "     " + AlinhaTexto(Format("%.3f", {ing.quantidade}), "E", kColunaQuantidade, " ");
                // Ingredients are printed outside the expanded tag, so they wrap by the printer's
                // own columns: 32 - 12 leaves 20.
                s += QuebraTexto(ing.unidade + " " + ing.descricao, AoMenosUm(o.colunas - kRecuoIngrediente), pre, "") +
                     kFimLinha;
            }
            s += "</n>";
        }
        for (const std::string& obs : it.observacoes) s += E + "<n>    " + obs + "</n>" + FE + kFimLinha;

        if (!fracionado && detalhes) {
            s += std::string("</linha_simples>") + kFimLinha;
        } else if (fracionado && i + 1 < t.itens.size() && t.itens[i + 1].item_fracionado != it.item_fracionado) {
            // The rule closes a group when the next line belongs elsewhere; the ticket's last line
            // needs none, as the double rule follows it.
            s += std::string("</linha_simples>") + kFimLinha;
        }
    }
    s += std::string("</linha_dupla>") + kFimLinha + "</corte_total>";
    return s;
}

}  // namespace vantre
