// The production ticket's text against golden files, one table of orders; and one ticket's bytes
// through the Epson command set into a file port.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "devices/DAZaPosPrinter.h"
#include "shell/printing/TicketProducao.h"
#include "support/Golden.h"
#include "support/TempFolder.h"

namespace vantre::test {
namespace {

// A golden file of this folder.
std::string Golden(const std::string& nome, const std::string& atual) {
    // The folder is found from this source file's path, so the working directory does not matter.
    // The test:: prefix is required: without it the name would find this two-parameter wrapper,
    // which does not accept the three arguments.
    return test::Golden(std::filesystem::path(__FILE__).parent_path() / "golden", nome, atual);
}

// Lines with the same non-zero grupo are parts of one split product; 0 marks an ordinary line.
ItemTicketProducao Item(int n, const std::string& produto, double qtde, int grupo = 0) {
    ItemTicketProducao i;
    i.item = n;
    i.ite_013 = 2;
    i.produto = produto;
    i.quantidade_impressao = qtde;
    i.item_fracionado = grupo;
    return i;
}

// A table of the kitchen with a waiter, two plain lines (one with an observation and an option).
TicketProducao Mesa() {
    // The starting point of the cases below. A change here alters the expected text of nearly
    // every golden file.
    TicketProducao t;
    t.mesa_delivery = "MESA 07";
    t.nro_venda = 315;
    t.tipo_venda = "M";
    t.nome_mesa = "aniversário da júlia";
    t.garcom = "GARÇOM: VITOR";
    auto x = Item(1, "X-BURGUER", 2);
    x.observacoes = {"OBS.: SEM CEBOLA", "OPC.: 1 - BACON"};
    // This name has 35 characters against the 32 columns set in Opcoes, so the basic ticket
    // already covers a product that does not fit on one line.
    t.itens = {x, Item(3, "SUCO NATURAL DE LARANJA COM ACEROLA", 1)};
    return t;
}

OpcoesTicketProducao Opcoes() {
    OpcoesTicketProducao o;
    o.colunas = 32;
    // A fixed time instead of the clock, since it is printed on the ticket and the golden files
    // must match on any day.
    o.emissao = "15/12/2026 19:30";
    return o;
}

// Pairs a golden file with the change that turns the basic order into that case, so an entry
// states only its differences. Two entries may name the same file when the change must have no
// effect.
struct Caso {
    const char* golden;
    std::function<void(TicketProducao&, OpcoesTicketProducao&)> ajusta;
};

TEST(TicketProducaoTexto, CadaPedidoComoOTicketOImprime) {
    const Caso casos[] = {
        {"producao_mesa_nomeada.txt", [](TicketProducao&, OpcoesTicketProducao&) {}},
        {"producao_mesa_sem_nome.txt", [](TicketProducao& t, OpcoesTicketProducao&) { t.nome_mesa = "  "; }},
        {"producao_comanda.txt",
         [](TicketProducao& t, OpcoesTicketProducao&) {
             t.tipo_venda = "C";
             t.mesa_delivery = "COMANDA 12";
             t.nome_mesa = "";
             t.garcom = "";
         }},
        {"producao_delivery_retirada.txt",
         [](TicketProducao& t, OpcoesTicketProducao& o) {
             t.tipo_venda = "D";
             t.mesa_delivery = "DELIVERY";
             t.b_taxa_entrega = false;
             t.tem_cliente = true;
             t.cliente_nome = "MARIA DA SILVA";
             t.cliente_endereco = "RUA DAS PALMEIRAS 45";
             t.cliente_bairro = "JARDIM";
             t.agendamento = "16/12/2026 20:15";
             o.endereco_cliente = true;
         }},
        {"producao_delivery_com_taxa.txt",
         [](TicketProducao& t, OpcoesTicketProducao&) {
             t.tipo_venda = "D";
             t.mesa_delivery = "DELIVERY";
             t.b_taxa_entrega = true;
             t.tem_cliente = true;
             t.cliente_nome = "MARIA DA SILVA";
         }},
        {"producao_balcao_destaque.txt",
         [](TicketProducao& t, OpcoesTicketProducao& o) {
             t.tipo_venda = "B";
             t.mesa_delivery = "VENDA";
             o.destaque = true;
         }},
        // The highlight is for counter orders only.
        {"producao_mesa_nomeada.txt", [](TicketProducao&, OpcoesTicketProducao& o) { o.destaque = true; }},
        {"producao_fracionados.txt",
         [](TicketProducao& t, OpcoesTicketProducao&) {
             // Two halves form group 1 and three parts form group 2, with ordinary lines before
             // and after them. The 0.3 is deliberate: it matches no printable fraction, so its
             // quantity text is empty, unlike the 1/3 of the other two parts.
             t.itens = {Item(1, "X-BURGUER", 1),
                        Item(2, "PIZZA CALABRESA (GRANDE)", 0.5, 1),
                        Item(3, "PIZZA MUSSARELA (GRANDE)", 0.5, 1),
                        Item(4, "PIZZA PORTUGUESA (MEDIA)", 1.0 / 3, 2),
                        Item(5, "PIZZA ATUM (MEDIA)", 1.0 / 3, 2),
                        Item(6, "PIZZA VEGANA (MEDIA)", 0.3, 2),
                        Item(7, "REFRIGERANTE", 2)};
             // Indexes start at 0, so this is item 3, the last part of group 1, and index 5 below
             // is item 6, the last part of group 2.
             t.itens[2].observacoes = {"OPC.: BORDA RECHEADA"};
             t.itens[5].observacoes = {"OBS.: BEM PASSADA", "OPC.: OREGANO"};
         }},
        {"producao_ingredientes.txt",
         [](TicketProducao& t, OpcoesTicketProducao&) {
             // The first name has 35 characters, again more than the 32 columns, while the second
             // is short; the quantities cover both a decimal and a whole number.
             t.itens[1].ingredientes = {{"LARANJA PERA SELECIONADA DA ESTACAO", 0.5, "KG"}, {"ACEROLA", 12, "UN"}};
         }},
        {"producao_expandido.txt",
         [](TicketProducao& t, OpcoesTicketProducao& o) {
             o.expandido = true;
             o.colunas = 48;
             // At 46 characters the name nearly fills the 48 columns, which leaves little room for
             // its quantity and unit on the same line.
             t.itens[1].ingredientes = {{"LARANJA PERA SELECIONADA DA ESTACAO E DO POMAR", 0.5, "KG"}};
         }},
        {"producao_quantidades.txt",
         [](TicketProducao& t, OpcoesTicketProducao&) {
             t.itens = {Item(1, "FILE DE TILAPIA", 0.35), Item(2, "PORCAO DE FRITAS", 1.5),
                        Item(3, "CHOPP", 12)};
         }},
        // No printer columns (the role's file is missing): every wrap still ends, one character wide.
        {"producao_sem_colunas.txt",
         [](TicketProducao& t, OpcoesTicketProducao& o) {
             o.colunas = 0;
             t.itens[1].ingredientes = {{"ACEROLA", 1, "UN"}};
         }},
    };
    for (const Caso& c : casos) {
        // Built anew for each case, because ajusta edits both objects in place and its changes
        // must not reach the next case.
        TicketProducao t = Mesa();
        OpcoesTicketProducao o = Opcoes();
        c.ajusta(t, o);
        const std::string texto = TextoTicketProducao(t, o);
        EXPECT_EQ(texto, Golden(c.golden, texto)) << c.golden;
    }
}

// Fractions are matched approximately: 0.333 still gives "1/3", but 0.3 is too far off and gives
// an empty text, as does a whole 1. Ordinary quantities use a decimal comma and keep it with
// nothing behind it, so 2 gives "2,".
TEST(TicketProducaoTexto, QuantidadeDaLinha) {
    struct {
        double q;
        bool fracionado;
        const char* esperado;
    } casos[] = {
        {0.5, true, "1/2"},   {1.0 / 3, true, "1/3"}, {0.333, true, "1/3"}, {0.25, true, "1/4"},
        {0.3, true, ""},      {1, true, ""},          {2, false, "2,"},     {0.35, false, "0,35"},
        {1.5, false, "1,5"},  {0.1234, false, "0,1234"}, {0, false, "0,"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(QuantidadeTicketProducao(c.q, c.fracionado), c.esperado) << c.q << " " << c.fracionado;
}

TEST(TicketProducaoTexto, BytesDeUmTicketNaPortaArquivo) {
    TempFolder pasta;
    // Uses the unmodified basic order, so the text is the one checked by producao_mesa_nomeada.txt
    // and only the conversion to bytes is new here.
    const std::string texto = TextoTicketProducao(Mesa(), Opcoes());
    {
        TDAZaPosPrinter p;
        p.SetModelo(ppEscPosEpson);
        p.SetPorta(pasta.File("cozinha.prn"));
        p.PaginaDeCodigo = pc850;
        // Equal to the columns in Opcoes, so the text was laid out for the width this printer is
        // given.
        p.ColunasFonteNormal = 32;
        p.SetTraduzirTags(true);
        p.Ativar();
        p.Imprimir(texto, false, true, true, 1);
        // Closes the port before the file is read below.
        p.Desativar();
    }
    const std::string bytes = pasta.Read("cozinha.prn");
    EXPECT_EQ(bytes, Golden("producao_mesa_epson.prn", bytes));
    // Checked apart from the golden file, so a wrong code page shows even if that file is
    // regenerated. The escape ends after C7 because O is not a hexadecimal digit; a letter from A
    // to F there would be taken into it.
    EXPECT_NE(bytes.find("EMISS\xC7O: 15/12/2026 19:30"), std::string::npos);  // "Ã" in CP850
}

}  // namespace
}  // namespace vantre::test
