/*
 * Prepares a database in which a test can write a sale and see the NFC-e request made from it.
 * SetUp inserts the company and its tables, Venda writes a closed sale with items and payments,
 * and Preenche reads that sale back and fills the request with a fixed number instead of a
 * reserved one. Tag and Grupo then pick single values or whole groups out of an XML text. The rows
 * belong to company 81, apart from shared states, cities and tax-burden rows, so Limpa can delete
 * them before and after a test.
 */
#pragma once
// The NFC-e tests with a database: the workstation of AmbienteNFCe and company 81 (the test
// certificate's CNPJ, São Paulo), its products with their fiscal columns, payment forms, a
// consumer, and counter sales written by the tests, closed with their payments.

#include <optional>
#include <string>
#include <vector>

#include "AmbienteNFCe.h"
#include "BancoTeste.h"
#include "fiscal/emission/AutorizarNFCe.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre::test {

class VendaNFCeTeste : public BancoTeste {
protected:
    // The SQL texts below write 81 as a literal, so changing this constant alone would make
    // Preenche look for sales of another company.
    static constexpr int kEmp = 81;

    // The line is given by its total; Venda derives the unit price by dividing by the quantity, so
    // the quantity must not be zero.
    struct Linha {
        int produto;
        double quantidade;
        double total;
    };
    // The field forma is the id of a payment form that SetUp inserts: 1 cash, 2 credit card, 3
    // voucher.
    struct Pagamento {
        int forma;
        double valor;
    };

    // The base class goes first because the statements need its connection. Limpa runs before the
    // inserts as well as in TearDown, since a run that was cut short leaves rows whose keys would
    // collide with these.
    void SetUp() override {
        BancoTeste::SetUp();
        amb_.emplace();
        Limpa();
        // Parents come before the rows that refer to them. States and cities may be shared with
        // other tests, so an existing row is kept and Limpa does not delete them. Products 1 to 4
        // differ in taxation and unit; 5 to 8 copy product 1 with a single column changed (origin
        // 12, CST 77, PIS code 88, COFINS code 88), so a refusal can be traced to that column. The
        // customers cover a full address, one without a number, another state and a foreigner
        // without CPF or city.
        Sql("insert into estados (est_001, est_002, est_003) values (8135, 'São Paulo', 'SP'),"
            " (8133, 'Rio de Janeiro', 'RJ') on conflict do nothing;"
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (81001, 'São Paulo', '3550308', 8135),"
            " (81002, 'Rio de Janeiro', '3304557', 8133) on conflict do nothing;"
            "insert into empresas (emp_001, emp_002, emp_003, emp_004, emp_005, emp_006, emp_007, emp_013, cep_002,"
            " cep_003, cep_004, cid_001, crt_codigo, serie_nfce, numero_nfce)"
            " values (81, 'RESTAURANTE NFCE LTDA', 'RESTAURANTE NFCE', '11222333000181', '110042490114', '', '100',"
            " '1133334444', '01310-100', 'Bela Vista', 'Avenida Paulista', 81001, 3, 1, 0);"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 81, 'UNIDADE', 'UN'),"
            " (2, 81, 'QUILO', 'KG');"
            "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cest, cfop_consumidor, orm_codigo,"
            " cst_consumidor, cso_codigo, icms, redbasecalcicms, pis_codigo_saida, pis, cof_codigo_saida, cofins) values"
            " (1, 81, 'PRATO FEITO', 1, '21069090', '', '5102', 0, 0, 102, 18, 0, 1, 1.65, 1, 7.6),"
            " (2, 81, 'REFRIGERANTE LATA', 1, '22021000', '0300700', '5102', 0, 40, 102, 0, 0, 4, 0, 4, 0),"
            " (3, 81, 'BALA', 1, '17049020', '', '5102', 0, 0, 102, 1, 0, 1, 0.65, 1, 3),"
            " (4, 81, 'QUEIJO MINAS', 2, '04069090', '', '5102', 0, 20, 102, 18, 33.33, 1, 1.65, 1, 7.6),"
            " (5, 81, 'ORIGEM ERRADA', 1, '21069090', '', '5102', 12, 0, 102, 18, 0, 1, 1.65, 1, 7.6),"
            " (6, 81, 'CST ERRADO', 1, '21069090', '', '5102', 0, 77, 102, 18, 0, 1, 1.65, 1, 7.6),"
            " (7, 81, 'PIS ERRADO', 1, '21069090', '', '5102', 0, 0, 102, 18, 0, 88, 1.65, 1, 7.6),"
            " (8, 81, 'COFINS ERRADO', 1, '21069090', '', '5102', 0, 0, 102, 18, 0, 1, 1.65, 88, 7.6);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, tipo_integracao, cnpjcred) values"
            " (1, 81, 'DINHEIRO', 1, 2, null), (2, 81, 'CARTAO CREDITO', 3, 1, '01027058000191'),"
            " (3, 81, 'VALE', 10, 2, null);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_004, cep_004, cli_008, cli_009, cep_003,"
            " cidade_desc, uf, cid_001) values"
            " (1, 81, 'MARIA DA SILVA', '12345678909', 'Rua Augusta', '500', 'ap 3', 'Consolação', 'São Paulo',"
            " 'SP', 81001),"
            " (2, 81, 'JOAO SEM NUMERO', '12345678909', 'Rua Augusta', '', '', 'Consolação', 'São Paulo', 'SP', 81001),"
            " (3, 81, 'CARIOCA', '12345678909', 'Rua do Ouvidor', '10', '', 'Centro', 'Rio de Janeiro', 'RJ', 81002),"
            " (4, 81, 'TURISTA', '', 'Main Street', '1', '', 'Downtown', 'Lisboa', 'EX', null);");
    }
    // The reverse of SetUp: the rows go while the connection is still open, then the workstation,
    // then the base.
    void TearDown() override {
        Limpa();
        amb_.reset();
        BancoTeste::TearDown();
    }

    // Replaces the tax regime 3 that SetUp gives the company. The next test is back at 3, because
    // SetUp inserts the company anew.
    void Regime(int crt) {
        ExecutaSQLParametros("update empresas set crt_codigo = :c where emp_001 = 81", VariantArray{crt});
    }

    // A closed counter sale with its lines and payments (paid exactly when none are given).
    void Venda(int venda, const std::vector<Linha>& linhas, double desconto = 0, double acrescimo = 0,
               int cliente = 0, std::vector<Pagamento> pagamentos = {}) {
        // The sale number also serves as coupon number and, further down, as the id of the
        // closing, so one argument identifies the whole sale. Customer 0 is stored as null, a sale
        // without an identified consumer.
        ExecutaSQLParametros("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, cli_001, numero_cupom)"
                             " values (:v, 81, :v, 'B', 1, :c, :v)",
                             VariantArray{venda, cliente == 0 ? Variant(Null) : Variant(cliente)});
        double total = 0;
        int n = 0;
        for (const Linha& l : linhas) {
            // Items are numbered from 1 in the order given. The unit price is total over quantity:
            // 0.5 kg for 20.00 is stored at 40.00.
            ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005)"
                                 " values (81, :v, :i, :m, :q, :u, :t)",
                                 VariantArray{venda, ++n, l.produto, l.quantidade, l.total / l.quantidade, l.total});
            total += l.total;
        }
        // The closing amount is the items plus the surcharge less the discount: items of 40, a
        // discount of 5 and a surcharge of 2 give 37.
        ExecutaSQLParametros("insert into encerravenda (enc_001, emp_001, ven_001, enc_003, enc_006, enc_007)"
                             " values (:v, 81, :v, :t, :a, :d)",
                             VariantArray{venda, total + acrescimo - desconto, acrescimo, desconto});
        // Without payments the whole amount is paid in cash. Payments that are given are written
        // as they are and not matched to the total, so a test can pay more or less than the sale.
        if (pagamentos.empty()) pagamentos.push_back({1, total + acrescimo - desconto});
        int p = 0;
        for (const Pagamento& pg : pagamentos)
            ExecutaSQLParametros("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto)"
                                 " values (81, :v, :i, :valor, :f)",
                                 VariantArray{venda, ++p, pg.valor, pg.forma});
    }

    // The request of the sale read and filled, the number 101 (code 40319627, series 1) reserved.
    PreenchimentoNFCe Preenche(AutorizarNFCe& pedido, int venda, int* reservas = nullptr) {
        DadosVendaNFCe dados(conexao);
        AbrirDadosVenda(dados, venda, kEmp);
        // The callback takes the place of the real reservation and counts its calls, so a test can
        // check whether, and how often, a number was drawn.
        return PreencherNFCe(dados, pedido, [reservas] {
            if (reservas) ++*reservas;
            return NumeroNFCe{101, 40319627, 1};
        });
    }

    AmbienteNFCe& Amb() { return *amb_; }

private:
    void Limpa() {
        // Children are deleted before their parents: payments before the closing, items before the
        // sale, products before units, and the company last.
        Sql("delete from encerravendaitem where emp_001=81; delete from encerravenda where emp_001=81;"
            "delete from vendaitem where emp_001=81; delete from venda where emp_001=81;"
            "delete from creceber where id_empresa=81; delete from clientes where emp_001=81;"
            "delete from formapgto where emp_001=81; delete from materiais where emp_001=81;"
            "delete from unidades where emp_001=81; delete from empresas where emp_001=81;"
            // the tax-burden rows the tests add (ids 81xx): the table is shared by every company
            "delete from ibpt where ibpt_001 between 8100 and 8199;");
    }

    // Optional so that its life follows SetUp and TearDown rather than the fixture's constructor:
    // it is made after the base is ready and dropped before the base is taken down.
    std::optional<AmbienteNFCe> amb_;
};

// The text of the n-th element of that name (from 0), "" when there is none.
inline std::string Tag(const std::string& xml, const std::string& nome, int n = 0) {
    size_t pos = 0;
    // The full opening tag is searched for, ">" included, so an element with attributes is not
    // matched here; Grupo is the one for those.
    const std::string abre = "<" + nome + ">";
    // After each turn the position is just past an opening tag, so the next search finds the
    // following element. With n = 1 the second one is returned.
    for (int i = 0; i <= n; ++i) {
        pos = xml.find(abre, pos);
        if (pos == std::string::npos) return "";
        pos += abre.size();
    }
    return xml.substr(pos, xml.find("</" + nome + ">", pos) - pos);
}

// The text of the n-th group of that name (from 0), "" when there is none.
inline std::string Grupo(const std::string& xml, const std::string& nome, int n = 0) {
    size_t pos = 0;
    for (int i = 0; i <= n; ++i) {
        // Searched without the closing ">" so that groups with attributes, such as a det with its
        // nItem, are found.
        pos = xml.find("<" + nome, pos);
        if (pos == std::string::npos) return "";
        // Steps past a match that is not the wanted one, or the next search would find it again.
        // The last match keeps its position at "<", so the returned text includes the opening tag.
        if (i < n) pos += 1;
    }
    const std::string fecha = "</" + nome + ">";
    const size_t fim = xml.find(fecha, pos);
    // The closing tag is part of the result; if it is missing, the rest of the text is returned.
    return xml.substr(pos, fim == std::string::npos ? std::string::npos : fim + fecha.size() - pos);
}

}  // namespace vantre::test
