// The paper-roll memo's renderer: the parameter text, the code tags, the plain layout (titles,
// table rows spread over the width, the item mask) and the HTML layout with the sale's texts
// escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "ecf/componente/DAZaECFBobina.h"

namespace vantre {
namespace {

// Ties the renderer to plain memory. The lookup knows only "numcupom"; another name comes back
// with "?" in front, so an expected text shows which name was asked for. M shares the two totals
// and the item counter with the struct: tests set the totals before a call and read the counter
// after it. M stays the last member because its initialiser uses the others.
struct Memo {
    std::vector<std::string> Entradas;
    std::string COO = "000123";
    int itens = 0;
    double subtotal = 0, pago = 0;
    TDAZaECFBobina M{[this](const std::string& nome) { return nome == "numcupom" ? COO : "?" + nome; },
                     [this](const std::string& texto) { Entradas.push_back(texto); }, itens, subtotal, pago};
    explicit Memo(bool html) {
        M.LeParams();
        // Set after LeParams, so the layout the test asked for wins over the parameter text.
        M.Formato.HTML = html;
    }
};

// Two units at 10,50, total 21,00. The discount has a type but no value, so no discount line
// follows unless a test sets ValorDescontoAcrescimo.
TDAZaECFEcoMemo Item(const std::string& descricao) {
    TDAZaECFEcoMemo i(pmVendeItem);
    i.Codigo = "7891000100103";
    i.Descricao = descricao;
    i.AliquotaICMS = "18";
    i.Unidade = "UN";
    i.TipoDescontoAcrescimo = "%";
    i.DescontoAcrescimo = "D";
    i.Qtd = 2;
    i.ValorUnitario = 10.5;
    return i;
}

TEST(ECFBobina, TheParameterText) {
    Memo m(false);
    EXPECT_EQ(m.M.Formato.Colunas, 48);
    // Two printed lines of 48 columns each.
    EXPECT_EQ(m.M.Formato.MascItens.size(), 96u);
    EXPECT_EQ(m.M.Formato.CabItens,
              "ITEM   CODIGO      DESCRICAO\r\nQTD         x UNITARIO       Aliq     VALOR (R$)\r\n<hr>\r\n");
    EXPECT_EQ(m.M.Formato.HTMLFont, "<font size=\"2\" face=\"Lucida Console\">");

    // A gap in the numbering ends the lines; a missing key keeps what the field holds.
    m.M.Params = {"[Formato]", "Colunas=40", "[Cabecalho]", "LIN000=Primeira", "LIN002=Terceira"};
    m.M.Formato.HTML = true;
    m.M.LeParams();
    EXPECT_EQ(m.M.Formato.Cabecalho, "Primeira\r\n");
    EXPECT_EQ(m.M.Formato.Colunas, 40);
    EXPECT_TRUE(m.M.Formato.HTML);
    // A text without footer lines empties Rodape, whereas the missing HTML key above left its
    // field true.
    EXPECT_EQ(m.M.Formato.Rodape, "");
    EXPECT_EQ(m.M.Params.size(), 5u);  // never written back
}

TEST(ECFBobina, PlainLayoutAtFortyEightColumns) {
    // The header prints the date and time, so the clock must stand still.
    Clock::SetFixed(EncodeDateTime(2024, 3, 1, 10, 20, 30));
    Memo m(false);
    m.M.EscreveTitulo("CUPOM FISCAL");
    m.subtotal = 12.5;
    m.M.EscreveSubtotal(0);
    m.M.AdicionaTexto(m.M.Formato.Cabecalho);
    m.M.AdicionaTexto("");  // adds nothing
    Clock::Reset();

    ASSERT_EQ(m.Entradas.size(), 3u);
    // 48 columns less 12 characters leave 36 blanks, 18 on each side.
    EXPECT_EQ(m.Entradas[0], std::string(18, ' ') + "CUPOM FISCAL" + std::string(18, ' '));
    EXPECT_EQ(m.Entradas[1], "TOTAL  R$" + std::string(34, ' ') + "12,50");
    const std::string cabecalho =
        "                Nome da Empresa                 \r\n"
        "         Nome da Rua , 1234  -  Bairro          \r\n"
        "          Cidade  -  UF  -  99999-999           \r\n"
        " CNPJ: 01.234.567/0001-22    IE: 012.345.678.90 \r\n"
        "01/03/2024 10:20:30                  COO: 000123\r\n"
        "------------------------------------------------";
    EXPECT_EQ(m.Entradas[2], cabecalho);
}

TEST(ECFBobina, TheItemMask) {
    Memo m(false);
    m.M.EscreveItem(Item("ARROZ TIPO 1 5KG PCT"), true);                 // 20 characters
    m.M.EscreveItem(Item("FEIJAO CARIOCA TIPO 1 PACOTE 1KG XY"), true);  // 35 characters
    TDAZaECFEcoMemo comDesconto = Item("CAFE");
    comDesconto.ValorDescontoAcrescimo = 1;
    comDesconto.TipoDescontoAcrescimo = "$";
    m.M.EscreveItem(comDesconto, true);
    TDAZaECFEcoMemo fracionado = Item("QUEIJO");
    fracionado.Qtd = 1.255;
    fracionado.ValorUnitario = 3.999;
    fracionado.Unidade = "KG";
    m.M.EscreveItem(fracionado, false);

    ASSERT_EQ(m.Entradas.size(), 5u);
    EXPECT_EQ(m.Entradas[0],
              "001 7891000100103  ARROZ TIPO 1 5KG PCT         \r\n"
              "       2 UN x 10,50         18             21,00");
    // Number, code and blanks take 19 of the 48 columns, so 29 characters of the description fit
    // on the first line.
    EXPECT_EQ(m.Entradas[1].substr(0, 48), "002 7891000100103  FEIJAO CARIOCA TIPO 1 PACOTE ");
    EXPECT_EQ(m.Entradas[2].substr(0, 4), "003 ");
    // The discount is an entry of its own, hence five entries for four items. 1,00 off 21,00 is
    // 4,76 %, leaving 20,00.
    EXPECT_EQ(m.Entradas[3], "DESCONTO -4,76%" + std::string(11, ' ') + "-1,00" + std::string(12, ' ') + "20,00");
    // Position 50 skips the first line's 48 columns and its line break.
    EXPECT_EQ(m.Entradas[4].substr(50), "   1,255 KG x 3,999         18              5,01");  // 5.018 truncated
    EXPECT_EQ(m.itens, 4);
}

TEST(ECFBobina, PaymentsOverTheSubtotal) {
    Memo m(false);
    m.subtotal = 30;
    m.pago = 20;
    m.M.EscrevePagamento("DINHEIRO", "", 20);
    // The caller adds up what was paid before each call. At 20 of 30 only the payment and its
    // observation are written; at 50 the sum and the change, 50 - 30 = 20, follow.
    m.pago = 50;
    m.M.EscrevePagamento("CARTAO", "Autorizacao 123456", 30);
    ASSERT_EQ(m.Entradas.size(), 6u);
    EXPECT_EQ(m.Entradas[0], "DINHEIRO" + std::string(35, ' ') + "20,00");
    EXPECT_EQ(m.Entradas[1], "");  // the empty observation is an empty line
    EXPECT_EQ(m.Entradas[3], "Autorizacao 123456");
    EXPECT_EQ(m.Entradas[4], "S O M A  R$" + std::string(32, ' ') + "50,00");
    EXPECT_EQ(m.Entradas[5], "TROCO  R$" + std::string(34, ' ') + "20,00");
}

TEST(ECFBobina, HtmlLayout) {
    Memo m(true);
    m.M.AdicionaTexto("A  B\r\n C\n<hr>\n<code>NumCOO</code> <CODE>numecf</CODE> <code>Outro</code>");
    m.M.EscreveItem(Item("PAO <B>&</B> LEITE"), true);
    m.subtotal = 100;
    m.M.EscrevePagamento("DINHEIRO", "<script>", 1);
    const std::string fonte = "<font size=\"2\" face=\"Lucida Console\">";
    ASSERT_EQ(m.Entradas.size(), 4u);
    // Both kinds of line break become "<br>", but the one right after "<hr>" disappears. Code
    // names match in either case: numcoo is looked up as "numcupom", while an unknown code stays
    // as its lower-case name.
    EXPECT_EQ(m.Entradas[0], fonte + "A&nbsp;&nbsp;B<br>&nbsp;C<br><hr>000123 ?numecf outro<br></font>");
    // The product's markup stays text; the mask's blanks become &nbsp; two by two; one "<br>"
    // after each piece of the width.
    const std::string item = m.Entradas[1];
    EXPECT_EQ(item.rfind(fonte + "001 7891000100103&nbsp;&nbsp;PAO &lt;B&gt;&amp;&lt;/B&gt; LEITE", 0), 0u);
    EXPECT_NE(item.find("LEITE&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <br>&nbsp;"), std::string::npos);
    EXPECT_EQ(item.substr(item.size() - 29), "&nbsp;&nbsp; 21,00<br></font>");
    // Paid is still 0 against a subtotal of 100, so no sum or change follows and the observation
    // is the last entry.
    EXPECT_EQ(m.Entradas[3], fonte + "&lt;script&gt;<br></font>");
}

}  // namespace
}  // namespace vantre
