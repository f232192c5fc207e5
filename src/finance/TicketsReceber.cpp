/*
 * Builds the receivables' tickets in two separate stages. The Le functions read the company's and
 * the customer's heading data from the database into plain structs; the Texto functions turn
 * already filled structs into one string and never touch the database. Every ticket line goes
 * through the small helpers at the top, which keep the line ends, column cuts and number formats
 * the same in both tickets. The order of the Linha calls is the order on paper.
 */
#include "finance/TicketsReceber.h"

#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/printing/TextoTicket.h"

namespace vantre {

namespace {

const char* const kFim = "\r\n";

std::string Esq(const std::string& t, int n) { return AlinhaTexto(t, "E", n, " "); }
std::string Dir(const std::string& t, int n) { return AlinhaTexto(t, "D", n, " "); }
std::string Dois(double v) { return Format("%.2f", {v}); }
std::string Data(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

void Linha(std::string& s, const std::string& l) { s += l + kFim; }

// The labels are padded to ten characters so that the values start in one column. Values are
// neither cut nor padded here, and an empty field still prints its label.
void LinhasCliente(std::string& s, const ClienteTicket& c) {
    Linha(s, "Cliente:  " + c.nome);
    Linha(s, "Endereço: " + c.endereco);
    Linha(s, "Bairro:   " + c.bairro);
    Linha(s, "Cidade:   " + c.cidade);
    Linha(s, "Telefone: " + c.telefone);
    Linha(s, "CPF:      " + c.cpf);
}

}  // namespace

EmpresaTicket LeEmpresaTicket(int id_empresa) {
    EmpresaTicket e;
    TQuery q;
    // When AbreSQL returns false the struct goes back with its default empty strings, so the
    // ticket still gets its heading lines, just blank, and the caller receives no error.
    if (AbreSQL(q,
                "select coalesce(emp_003, '') as fantasia, coalesce(cep_004, '') as rua, coalesce(emp_007, '') as numero,"
                " coalesce(cep_003, '') as bairro, coalesce(emp_013, '') as fone from empresas where emp_001 = :emp",
                {id_empresa})) {
        e.fantasia = q.FieldByName("fantasia").AsString();
        e.rua = q.FieldByName("rua").AsString();
        e.numero = q.FieldByName("numero").AsString();
        e.bairro = q.FieldByName("bairro").AsString();
        e.fone = q.FieldByName("fone").AsString();
    }
    return e;
}

ClienteTicket LeClienteTicket(int id_empresa, int id_cliente) {
    ClienteTicket c;
    TQuery q;
    // The values follow the order of the placeholders in the SQL, customer before company, which
    // is the reverse of this function's parameters. Both keys are needed because customer numbers
    // repeat between companies. The trim removes the joining blank when one side is missing: no
    // street and number "100" gives "100", not " 100".
    if (AbreSQL(q,
                "select cli_002 as nome, trim(coalesce(cep_004, '') || ' ' || coalesce(cli_008, '')) as endereco,"
                " coalesce(cep_003, '') as bairro, coalesce(cidade_desc, '') as cidade, coalesce(cli_012, '') as telefone,"
                " coalesce(cli_004, '') as cpf from clientes where cli_001 = :cli and emp_001 = :emp",
                {id_cliente, id_empresa})) {
        c.nome = q.FieldByName("nome").AsString();
        c.endereco = q.FieldByName("endereco").AsString();
        c.bairro = q.FieldByName("bairro").AsString();
        c.cidade = q.FieldByName("cidade").AsString();
        c.telefone = q.FieldByName("telefone").AsString();
        c.cpf = q.FieldByName("cpf").AsString();
    }
    return c;
}

// Prints the amounts exactly as they stand in r: nothing is summed, and r.valor is not compared
// with the lines.
std::string TextoReciboPagamento(const ReciboPagamento& r) {
    std::string s;
    Linha(s, "</zera>");
    Linha(s, "<e>**RECIBO DE PAGAMENTO**</e>");
    Linha(s, "</linha_dupla>");
    Linha(s, "</ae>" + r.empresa.fantasia);
    // 40 + 8 fills the ticket's 48 columns, the same width the instalment lines below add up to.
    Linha(s, Esq(r.empresa.rua, 40) + Esq(r.empresa.numero, 8));
    Linha(s, Esq(r.empresa.bairro, 48));
    Linha(s, "FONE: " + Esq(r.empresa.fone, 40));
    Linha(s, "</linha_simples>");
    LinhasCliente(s, r.cliente);
    Linha(s, "</ae></linha_dupla>");
    Linha(s, "<n>Data do pagamento: " + FormatDateTime("dd/mm/yyyy hh:nn", r.data) + "</n>");
    Linha(s, "</linha_simples>");
    Linha(s, "Documento Vencimento       Vl Pago      Restante");
    // The widths 10 + 10 + 14 + 14 make 48 and match the caption above, so changing one means
    // changing both. A dd/mm/yyyy date fills its ten columns completely, without a blank after it.
    for (const LinhaReciboPagamento& l : r.linhas)
        Linha(s, "</ae>" + Esq(l.documento, 10) + Esq(Data(l.vencimento), 10) + Dir("R$ " + Dois(l.pago), 14) +
                     Dir("R$ " + Dois(l.restante), 14));
    Linha(s, "</linha_simples>");
    Linha(s, "Forma Pgto: " + r.forma + " R$ " + Dois(r.valor));
    // Change of zero leaves the line out altogether; troco_credito alters just the label, not the
    // amount.
    if (r.troco > 0) Linha(s, std::string(r.troco_credito ? "Troco (Credito): " : "Troco: ") + "R$ " + Dois(r.troco));
    Linha(s, "</linha_simples>");
    Linha(s, "</ce>" + r.rodape);
    Linha(s, "Versão " + r.versao);
    Linha(s, "</linha_simples>");
    Linha(s, "");
    Linha(s, "");
    Linha(s, "</corte_total>");
    return s;
}

// Works as a control break over the instalments: whenever nota changes, the products of the sale
// just finished are printed before the next group starts. It relies on equal notas standing
// together; a nota that came back later in the list would print its products twice.
std::string TextoPagamentosPendentes(const PagamentosPendentes& p) {
    const std::string cabecalho = "Documento Vencimento       Vl Parc      Restante";
    const std::string produtos = "Produto                  QTD   Vl Unit     Total";
    std::string s;
    Linha(s, "</zera>");
    Linha(s, "<e>**PAGAMENTOS PENDENTES**</e>");
    Linha(s, AnsiUpperCase(p.tipo_data) + ": DE " + Data(p.inicio) + " A " + Data(p.fim));
    Linha(s, "</linha_simples>");
    // Added without Linha, so the tag shares a line with the customer's name instead of taking a
    // line of its own.
    s += "</ae>";
    LinhasCliente(s, p.cliente);
    Linha(s, "</ae></linha_simples>");
    Linha(s, cabecalho);
    Linha(s, "</linha_simples>");
    // Scans the whole product list for each sale, so p.produtos needs no particular order. Its
    // widths 20 + 8 + 10 + 10 again make 48.
    auto produtos_da = [&](const std::string& nota) {
        for (const ProdutoPendente& pr : p.produtos)
            if (pr.nota == nota)
                Linha(s, "</ae>" + Esq(pr.nome, 20) + Dir(Dois(pr.quantidade), 8) + Dir(Dois(pr.unitario), 10) +
                             Dir(Dois(pr.total), 10));
    };
    double total = 0;
    for (size_t i = 0; i < p.parcelas.size(); ++i) {
        const ParcelaPendente& pa = p.parcelas[i];
        // The test on i comes first so that the first instalment never looks at an element before
        // it. With notas 9, 10, 10 the break happens once, at i = 1, and prints the products of 9.
        if (i > 0 && pa.nota != p.parcelas[i - 1].nota) {
            Linha(s, "");
            Linha(s, produtos);
            Linha(s, "</linha_simples>");
            produtos_da(p.parcelas[i - 1].nota);
            Linha(s, "");
            Linha(s, "</linha_dupla>");
            Linha(s, "");
            Linha(s, cabecalho);
            Linha(s, "</linha_simples>");
        }
        Linha(s, "</ae>" + Esq(pa.documento, 10) + Esq(Data(pa.vencimento), 10) + Dir(Dois(pa.valor), 14) +
                     Dir(Dois(pa.valor - pa.valor_pago), 14));
        // Adds the unrounded remainders: 50 with 20 paid and 50 with nothing paid give 30 + 50 =
        // 80.
        total += pa.valor - pa.valor_pago;
    }
    // The last sale has no following nota to trigger its products, so they are printed here. The
    // check also protects back(), which is undefined on an empty vector; without instalments the
    // ticket goes straight to a total of zero.
    if (!p.parcelas.empty()) {
        Linha(s, "");
        Linha(s, produtos);
        Linha(s, "</linha_simples>");
        produtos_da(p.parcelas.back().nota);
    }
    Linha(s, "</linha_simples>");
    Linha(s, "");
    Linha(s, "TOTAL PENDENTE: " + Dois(total));
    Linha(s, "");
    Linha(s, "</corte_total>");
    return s;
}

}  // namespace vantre
