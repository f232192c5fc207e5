// The CF-e of a sale on the real database with our stand-in SAT library: a seeded sale (lines of
// different tax codes, a gift line and a cancelled one left out, a discount, a surcharge, two
// receivables, cash with change and a card) issued and recorded column by column, with its
// request, its CF-e and its log as goldens; the Part's cases in one table; a sale sent before
// under a stored session, a recording that failed, a retried closing, a program killed at each
// step; cancellation and consultation.

#include <sys/wait.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "base/PasswordHash.h"
#include "base/ProgramFolder.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "fiscal/emission/tests/CFeSATTeste.h"
#include "fiscal/emission/uConsVendaSAT.h"
#include "fiscal/emission/uGeradorSAT.h"
#include "report/ReportScreens.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/uMemo.h"
#include "shell/tools/uEnvioEmail.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/QtDialogs.h"
#include "BancoTeste.h"
#include "shell/db/uProjeto.h"
#include "shell/printing/ImpressoraPOS.h"

namespace vantre {
namespace {

using test::LerArquivo;

// Issues and cancels CF-e documents against a real database and a simulated SAT device, then
// checks the sale's columns, the log, the files and the device's counters. SetUp seeds company 93,
// Venda builds a closed sale, a GerarCFe acts on it, and V, Itens, Texto and PedidoDoLog read back
// what was left. Interruptions come through GerarCFe::PontoTeste, a static hook called with the
// name of the step reached: it throws, ends the process or writes as another workstation would.
// Since the hook, the default connection and the device simulator are shared, a test clears what
// it changed before its next step, and TearDown clears the rest.
class GeradorSATTeste : public test::CFeSATTeste {
protected:
    static constexpr int kEmp = 93;
    TConexao conexao;

    void SetUp() override {
        test::CFeSATTeste::SetUp();
        test::ConectaTeste(conexao);
        // Has to come before the code under test and the helpers that take no connection, such as
        // Texto and AbreSQL. Sql is the exception, as it runs on conexao directly.
        DefineConexaoPadrao(&conexao);
        // Rows here have fixed ids, so what a run that died before its TearDown left behind is
        // removed before seeding.
        Limpa();
        // Each product serves a case. Product 1 has two ibpt rows for its NCM, and the expected
        // 2.34 of taxes on 7.00 comes from the first (13.45, 18 and 2 percent); the 50 percent row
        // would give 10.50. Product 2 has CST 20 with 40 percent off the base, product 3 a CEST,
        // product 4 is the gift, product 5 a 7 percent rate for tiny values, product 6 an ANP code
        // and product 7 an empty NCM.
        Sql("insert into empresas (emp_001, emp_002, emp_004, emp_005, emp_006, crt_codigo, aliqmunicipalpadrao,"
            " aliqestadualpadrao, aliqfednacionalpadrao) values (93, 'RESTAURANTE CFE', '11222333000181', '111111111111',"
            " '', 3, 1, 2, 3);"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 93, 'UNIDADE', 'UN');"
            "insert into ibpt (ibpt_001, ncm, aliqfednacional, aliqestadual, aliqmunicipal) values"
            " (930001, '21069090', 13.45, 18, 2), (930002, '21069090', 50, 50, 50);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 93, 'DINHEIRO', 1),"
            " (2, 93, 'CARTAO CREDITO', 3), (3, 93, 'PIX', 11);"
            "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cest, cfop_consumidor, orm_codigo,"
            " cst_consumidor, cso_codigo, icms, pis_codigo_saida, pis, cof_codigo_saida, cofins, redbasecalcicms,"
            " redbasecalcst, codigo_anp) values"
            " (1, 93, 'X-SALADA', 1, '21069090', '1700100', '5102', 0, 0, 102, 18, 1, 1.65, 1, 7.6, 0, 0, ''),"
            " (2, 93, 'FILE AO MOLHO', 1, '16025000', '', '5102', 0, 20, 102, 18, 1, 1.65, 1, 7.6, 40, 10, ''),"
            " (3, 93, 'REFRIGERANTE LATA', 1, '22021000', '0300700', '5405', 0, 60, 500, 0, 4, 0, 4, 0, 0, 0, ''),"
            " (4, 93, 'BRINDE', 1, '21069090', '', '5102', 0, 0, 102, 0, 1, 0, 1, 0, 0, 0, ''),"
            " (5, 93, 'CAFE', 1, '09012100', '', '5102', 0, 0, 102, 7, 1, 0, 1, 0, 0, 0, '');"
            "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo,"
            " cst_consumidor, cso_codigo, pis_codigo_saida, cof_codigo_saida, codigo_anp) values"
            " (6, 93, 'ETANOL', 1, '22071000', '5656', 0, 60, 500, 4, 4, '810101001'),"
            " (7, 93, 'SEM NCM', 1, '', '5102', 0, 0, 102, 1, 1, '')");
        ProjetoAtual().iEmp = kEmp;
        // The device was activated for a company of the normal regime, as company 93 is.
        test::NucleoSAT().Cenario("regime=3");
        // The receipts print on the cash desk's receipt printer, a file of the program folder.
        GravaNumeroXML("CXMODOIMPCAIXA", 1, cfg);
        // Printing goes to a plain file, caixa.prn, so a test can read the receipt back. The file
        // named by ArquivoConfigImpressoraPOS is created first and the three settings are then
        // written into it.
        const std::string arq = ArquivoConfigImpressoraPOS("CAIXA");
        CriaConfigImpressoraPOS(arq);
        GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
        GravaTextoXML("PORTA", P("caixa.prn"), arq);
        GravaNumeroXML("COLUNAS", 48, arq);
    }
    void TearDown() override {
        // The hook is static and outlives the test. Left set after a failed assertion, it would
        // fire in the next test, where a lambda that captured locals by reference would point at
        // variables already gone.
        GerarCFe::PontoTeste = nullptr;
        if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
        // Runs while the connection is still the default one, and before the base class takes its
        // own set-up down.
        Limpa();
        DefineConexaoPadrao(nullptr);
        test::CFeSATTeste::TearDown();
    }
    // Deletes go from the rows that refer to others up to the company itself, so keep new tables
    // in that order. The ibpt rows carry no company and are removed by their two ids.
    void Limpa() {
        Sql("delete from creceber where id_empresa=93; delete from encerravendaitem where emp_001=93;"
            "delete from encerravenda where emp_001=93; delete from vendaitem where emp_001=93;"
            "delete from venda where emp_001=93; delete from materiais where emp_001=93;"
            "delete from formapgto where emp_001=93; delete from unidades where emp_001=93;"
            "delete from ibpt where ibpt_001 in (930001, 930002); delete from empresas where emp_001=93");
    }
    void Sql(const std::string& sql) { conexao.Executa(sql); }
    std::string Texto(const std::string& sql) {
        std::string v;
        BuscaValorString(v, sql, "", false);
        return v;
    }
    // concat_ws skips nulls, so one null column reads as an empty string, which is how the tests
    // see "not recorded". With several columns a null one disappears together with its separator,
    // shifting the rest to the left rather than leaving an empty slot.
    std::string V(int venda, const std::string& colunas) {
        return Texto("select concat_ws('|', " + colunas + ") from venda where emp_001=93 and ven_001=" +
                     std::to_string(venda));
    }
    std::string Itens(int venda) {
        TQuery q;
        AbreSQL(q,
                "select concat_ws('|', ite_001, orm_codigo, cst_consumidor, cso_codigo, icms_perc, icms_valor,"
                " pis_codigo_saida, pis_perc, pis_valor, cof_codigo_saida, cofins_perc, cofins_valor, mod_codigo,"
                " cfop_consumidor, redbasecalcicms, redbasecalcst) as l from vendaitem where emp_001=93 and ven_001=:v"
                " order by ite_001",
                {venda});
        std::string s;
        for (q.First(); !q.Eof(); q.Next()) s += q.FieldByName("l").AsString() + "\n";
        return s;
    }
    // One item of a sale. The discount is an amount for the whole line, not a percentage: 3 x 2.50
    // with 0.50 off is 7.00. The default situacao of 4 is an active line, and the seeded sale
    // passes 2 for its cancelled one.
    struct Linha {
        int material;
        double quantidade, unitario, desconto = 0;
        int situacao = 4;
    };
    // One payment of the closing. The change is kept apart from valor: in the seeded sale 74.00 in
    // cash with 6.00 of change still counts as 74.00 towards the total of 124.00.
    struct Pagto {
        int forma;
        double valor, troco = 0;
    };
    // A closed sale with its closing; its id.
    int Venda(int venda, const std::vector<Linha>& linhas, double desconto, double acrescimo, double total,
              const std::vector<Pagto>& pagtos, const std::string& cpf = "") {
        // The total is stored as given and not worked out from the lines, so the caller has to
        // make lines, discount, surcharge and payments agree.
        ExecutaSQLParametros("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (:v, 93, 'B', 1, :t)",
                             {venda, total});
        // Items are numbered from 1 in the order given, and the payments restart the count below.
        // The braced list is evaluated left to right, so ++n takes effect once per row.
        int n = 0;
        for (const Linha& l : linhas)
            ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, desconto,"
                                 " sit_001) values (93, :v, :i, :m, :q, :u, :d, :s)",
                                 {venda, ++n, l.material, l.quantidade, l.unitario, l.desconto, l.situacao});
        // The closing's id is the sale's times ten: sale 51 gets closing 510, a number some tests
        // write out. Surcharge and discount go in the opposite order to this method's parameters.
        // An empty cpf is stored as an empty Variant, which leaves Autorizar to ask for the
        // document.
        ExecutaSQLParametros("insert into encerravenda (enc_001, emp_001, ven_001, enc_006, enc_007, ven_cpfconsum)"
                             " values (:e, 93, :v, :a, :d, :c)",
                             {venda * 10, venda, acrescimo, desconto, cpf.empty() ? Variant() : Variant(cpf)});
        n = 0;
        for (const Pagto& p : pagtos)
            ExecutaSQLParametros("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto,"
                                 " troco_dinheiro) values (93, :e, :i, :val, :f, :t)",
                                 {venda * 10, ++n, p.valor, p.forma, p.troco});
        return venda;
    }
    int VendaSemeada() {
        // The lines that count add up to 7.00 + 100.00 + 12.00 = 119.00; less 5.00 of discount and
        // plus 10.00 of surcharge that is 124.00, the same as 74.00 in cash and 50.00 by card. The
        // 0.01 gift and the cancelled 4.00 are outside the sum.
        const int v = Venda(1, {{1, 3, 2.50, 0.50}, {2, 1, 100.00}, {3, 2, 6.00}, {4, 1, 0.01}, {5, 1, 4.00, 0, 2}}, 5.00,
                            10.00, 124.00, {{1, 74.00, 6.00}, {2, 50.00}});
        // The two receivables add up to the 50.00 paid by card and are inserted with the later due
        // date first, so the order of insertion differs from the order of the dates.
        Sql("insert into creceber (id_empresa, id_venda, documento, data_vencimento, valor) values"
            " (93, 1, 'DUP-2', '2024-11-09', 20.00), (93, 1, 'DUP-1', '2024-10-09', 30.00)");
        return v;
    }
    // The simulator's own count of CF-e issued. It grows across the sales of a test, so tests
    // compare it with an earlier value or with the running total they expect.
    int Emitidos() { return std::atoi(test::NucleoSAT().Estado("ncfe").c_str()); }
    // The request of the last issue, as the log keeps it, its session made constant.
    std::string PedidoDoLog() {
        // The log's name carries the test clock's date, 09/09/2024, so a test that moves the
        // program's clock to another day would not find its request here.
        const std::string log = LerArquivo(P("Log/SAT/ServerSAT_09092024.log"));
        // The search runs backwards to get the latest request. The marker is 15 characters up to
        // its brace (12 letters and 3 spaces), so i + 15 keeps the "{" and the text runs to the
        // end of that line. The session number differs between runs and is replaced by N so that
        // the text can be compared with a golden file.
        const size_t i = log.rfind("autorizarSAT   {");
        const std::string linha = log.substr(i + 15, log.find('\n', i) - i - 15);
        return std::regex_replace(linha, std::regex("\"numeroSessao\":[0-9]+"), "\"numeroSessao\":N");
    }
    // Runs Autorizar in a child process that ends itself at `ponto`; true when it got there.
    bool AutorizaAteCorte(const char* ponto, int venda) {
        // A real process is cut short here because an exception would still run destructors and
        // handlers. The exit code tells the outcomes apart: 42 at the chosen step, 2 when the
        // connection failed, 3 when Autorizar came to its end without passing there.
        const pid_t pid = fork();
        if (pid == 0) {
            // The child opens a connection of its own. Sharing the parent's socket would mix the
            // two processes' traffic and spoil the parent's connection.
            TConexao propria;
            try {
                test::ConectaTeste(propria);
            } catch (...) {
                _exit(2);
            }
            DefineConexaoPadrao(&propria);
            // Set in the child's copy of memory, so the parent's hook stays empty. _exit skips
            // destructors and the exit handlers, like a program killed at that point, and keeps
            // the child from going on into the rest of the tests.
            GerarCFe::PontoTeste = [ponto](const char* p) {
                if (std::string(p) == ponto) _exit(42);
            };
            dialogs.Input("");
            GerarCFe().Autorizar(venda, kEmp);
            _exit(3);
        }
        int status = 0;
        // Waiting makes the parent look at the sale after the child has ended. A child killed by a
        // signal fails WIFEXITED and does not count as having reached the step.
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 42;
    }
};

TEST_F(GeradorSATTeste, VendaSemeadaEmitidaEGravadaColunaPorColuna) {
    const int venda = VendaSemeada();
    dialogs.Input("");
    GerarCFe g;
    const bool ok = g.Autorizar(venda, kEmp);
    // Dialogs are reported before the assertion below stops the test, so a failure shows the
    // message the user would have seen.
    for (const auto& d : dialogs.Shown())
        if (d.Kind != "input") ADD_FAILURE() << d.Title << ": " << d.Text;
    ASSERT_TRUE(ok) << g.codigoRet << " " << g.mensagem;
    EXPECT_EQ(g.codigoRet, 6000);
    // The consumer was asked once.
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Title, "CPF/CNPJ");
    EXPECT_EQ(dialogs.Shown()[0].Text, "Digite o CPF/CNPJ");

    const std::string chave = V(venda, "ven_038");
    ASSERT_EQ(chave.size(), 44u);
    const std::string serie = test::NucleoSAT().Estado("serie");
    // A null among these columns would shorten the text and fail the comparison, so this also
    // proves that all six were filled.
    EXPECT_EQ(V(venda, "ven_036, to_char(ven_037, 'DD/MM/YYYY HH24:MI:SS'), numero_cupom, pdv_codigo, crt_codigo, tipofiscal"),
              serie + "|09/09/2024 12:30:00|1|1|1|SAT");
    EXPECT_GT(std::stoi(V(venda, "ven_033")), 0);
    EXPECT_EQ(Texto("select ven_satstatus from encerravenda where emp_001=93 and ven_001=1"), "23");
    // The fiscal payment codes are copied from formapgto to the closing's items: form 1 has code 1
    // and form 2 has code 3.
    EXPECT_EQ(Texto("select string_agg(ite_001 || ':' || sfi_codigo, ',' order by ite_001) from encerravendaitem"
                    " where emp_001=93 and enc_001=10"),
              "1:1,2:3");
    // The gift line and the cancelled line get nothing; the service line has no row.
    // The values as the device computed them (the ICMS of line 2 on its whole value).
    EXPECT_EQ(Itens(venda),
              "1|0|0|18.0000|1.26|1|1.6500|0.12|1|7.6000|0.53|0|5102|0.0000|0.0000\n"
              "2|0|20|18.0000|18.00|1|1.6500|1.65|1|7.6000|7.60|0|5102|40.0000|10.0000\n"
              "3|0|60|0.0000|0.00|4|0.0000|0.00|4|0.0000|0.00|0|5405|0.0000|0.0000\n"
              "4\n"
              "5\n");
    // Read from the log and not from the object, so the test covers the request as it was written
    // down.
    const std::string pedido = PedidoDoLog();
    EXPECT_EQ(pedido, test::GoldenCFe("pedido-venda-semeada.json", pedido));
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(enviados[0], test::GoldenCFe("cfe-venda-semeada.xml", enviados[0]));
    // The 10.00 surcharge travels as an extra service product and not as a surcharge on the
    // subtotal, which is why vAcresSubtot must be absent; sending both would charge it twice. The
    // 5.00 discount does go on the subtotal.
    EXPECT_NE(pedido.find("\"Prod_Descricao\":\"Taxa de Serviços de Garçom\""), std::string::npos);
    EXPECT_NE(enviados[0].find("<vDescSubtot>5.00</vDescSubtot>"), std::string::npos);
    EXPECT_EQ(enviados[0].find("vAcresSubtot"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(P("CFeVenda/2024/09/CFe" + chave + ".xml")));
    // Printed after the recording.
    EXPECT_NE(LerArquivo(P("caixa.prn")).find(chave.substr(0, 4)), std::string::npos);
}

TEST_F(GeradorSATTeste, CasosDaVendaNoPedidoENoCFe) {
    // One row of the table. The number of respostas is also the number of questions expected, so
    // an empty list means that no document is asked for. The fragments are looked for when emite
    // is true, and mensagem is read when it is false, so a refused case has to set it.
    struct Caso {
        const char* nome;
        std::function<int()> venda;                     // seeds the sale, its id
        std::vector<std::string> respostas;             // typed consumer documents ("" none)
        bool emite;
        std::vector<std::string> noPedido, noCFe;       // texts the request and the CF-e sent hold
        const char* mensagem = nullptr;                 // the refusal's message
    };
    // Worked values: 7.00 at 13.45, 18 and 2 percent gives 0.94 + 1.26 + 0.14 = 2.34. With CST 20
    // a 100.00 line loses 40 percent of its base, and 18 percent of 60.00 is 10.80. At 7 percent
    // 0.05 gives 0.0035, which is expected as 0.01 and not as zero.
    const std::vector<Caso> casos = {
        {"documento inválido pedido de novo", [&] { return Venda(11, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}}); },
         {"123.456.789-00", "529.982.247-25"}, true, {"\"Dest_CNPJCPF\":\"52998224725\""}, {"<CPF>52998224725</CPF>"}},
        {"documento do encerramento sem pergunta",
         [&] { return Venda(12, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}}, "11144477735"); }, {}, true,
         {"\"Dest_CNPJCPF\":\"11144477735\""}, {}},
        {"3 x 2,50 - 0,50 dá 7,00 e 2,34 de tributos",
         [&] { return Venda(13, {{1, 3, 2.50, 0.50}}, 0, 0, 7.00, {{1, 7.00}}); }, {""}, true,
         {"\"Prod_Trib12741\":2.34", "\"PIS_vBC\":7,", "\"ICMS_Valor\":1.26", "Total R$ 2,34 ;Federal R$ 0,94 ;Estadual R$ 1,26 ;Municipal R$ 0,14"},
         {}},
        {"CST 20 reduz a base, CST 00 de 0,05 dá 0,01",
         [&] { return Venda(14, {{2, 1, 100.00}, {5, 1, 0.05}}, 0, 0, 100.05, {{1, 100.05}}); }, {""}, true,
         {"\"ICMS_CSTCSOSN\":\"20\",\"ICMS_Perc\":18,\"ICMS_Valor\":10.8", "\"ICMS_Perc\":7,\"ICMS_Valor\":0.01"},
         {}},
        {"regime 1 manda o CSOSN",
         [&] {
             // Company and device have to change together, since the device answers for the regime
             // it was activated with. Under regime 1 the product's CSOSN, 102, goes out in place
             // of its CST.
             Sql("update empresas set crt_codigo = 1 where emp_001 = 93");
             test::NucleoSAT().Cenario("regime=1");
             return Venda(15, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
         },
         {""}, true, {"\"Emit_RegTrib\":1", "\"ICMS_CSTCSOSN\":\"102\""}, {"<CSOSN>102</CSOSN>"}},
        {"regime 0 recusado",
         [&] {
             // A null regime reads as 0, the number shown between brackets in the refusal. The
             // consumer has already been asked by then, hence the one answer queued.
             Sql("update empresas set crt_codigo = null where emp_001 = 93");
             return Venda(16, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
         },
         {""}, false, {}, {}, "Regime Tributário não cadastrado [0]."},
        {"PIX emitido como outros", [&] { return Venda(17, {{1, 1, 10.00}}, 0, 0, 10.00, {{3, 10.00}}); }, {""}, true,
         {"\"formaPagto\":11"}, {"<cMP>99</cMP>"}},
        {"combustível com o código da ANP", [&] { return Venda(18, {{6, 10, 5.00}}, 0, 0, 50.00, {{1, 50.00}}); }, {""}, true,
         {"\"codigo_anp\":\"810101001\""}, {"<indRegra>T</indRegra>", "xCampoDet=\"Cod. Produto ANP\""}},
        {"CEST na observação do item", [&] { return Venda(19, {{3, 1, 6.00}}, 0, 0, 6.00, {{1, 6.00}}); }, {""}, true, {},
         {"xCampoDet=\"Cod. CEST\"><xTextoDet>0300700</xTextoDet>"}},
        {"produto sem NCM recusado antes de tudo", [&] { return Venda(20, {{7, 1, 3.00}}, 0, 0, 3.00, {{1, 3.00}}); }, {},
         false, {}, {}, "Campo Obrigatório com valor em branco [Prod_NCM]."},
        {"SAT em outro dia recusa", [&] {
             // Moves the device's clock to the 10th while the program stays on the 9th. This is
             // the last case of the table, so no other runs after it.
             test::NucleoSAT().Cenario("relogio=20240910093000");
             return Venda(21, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
         },
         {""}, false, {}, {}, "A data do computador (09/09/2024) é diferente da data do SAT (10/09/2024)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A case may change the regime of the company and of the device, so both are put back
        // before each one. The sales are not deleted between cases, which is why each has its own
        // id.
        Sql("update empresas set crt_codigo = 3 where emp_001 = 93");
        test::NucleoSAT().Cenario("regime=3");
        Relogio(2024, 9, 9);
        dialogs.Clear();
        enviados.clear();
        const int emitidosAntes = Emitidos();
        // Runs after the reset above, so what the case changes in its lambda holds for its own
        // issue.
        const int venda = c.venda();
        for (const std::string& r : c.respostas) dialogs.Input(r);
        GerarCFe g;
        const bool ok = g.Autorizar(venda, kEmp);
        EXPECT_EQ(ok, c.emite) << g.codigoRet << " " << g.mensagem;
        int perguntas = 0;
        for (const auto& d : dialogs.Shown()) perguntas += d.Kind == "input";
        // Also pins the order of the checks: the product without NCM is refused with no question
        // asked, while the missing regime and the wrong date are refused after it.
        EXPECT_EQ(perguntas, int(c.respostas.size()));
        // A refusal must leave no key on the sale and no CF-e in the device. The request is not
        // examined, as the last one in the log could belong to an earlier case.
        if (!c.emite) {
            EXPECT_EQ(g.mensagem, c.mensagem);
            EXPECT_EQ(V(venda, "ven_038"), "");
            EXPECT_EQ(Emitidos(), emitidosAntes);
            continue;
        }
        EXPECT_EQ(V(venda, "ven_038").size(), 44u);
        // Two answers mean that the first was invalid: one warning is shown and the question comes
        // back.
        if (c.respostas.size() == 2) { EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"CPF/CNPJ inválido!"}); }
        const std::string pedido = PedidoDoLog();
        for (const std::string& t : c.noPedido) EXPECT_NE(pedido.find(t), std::string::npos) << t << "\n" << pedido;
        ASSERT_EQ(enviados.size(), 1u);
        for (const std::string& t : c.noCFe) EXPECT_NE(enviados[0].find(t), std::string::npos) << t << "\n" << enviados[0];
    }
}

TEST_F(GeradorSATTeste, VendaComSessaoGuardadaConsultaAntesDeEmitir) {
    // Cut after the device authorised, before the sale recorded it.
    int venda = Venda(31, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
    // Throws once the device has issued the CF-e and before the sale has its key. Unlike a failure
    // at "gravando", this exception leaves Autorizar.
    GerarCFe::PontoTeste = [](const char* p) {
        if (std::string(p) == "autorizado") throw Exception("queda simulada");
    };
    dialogs.Input("");
    EXPECT_THROW(GerarCFe().Autorizar(venda, kEmp), Exception);
    GerarCFe::PontoTeste = nullptr;
    // The session was stored before the device was called. It is the one link left between the
    // sale and the CF-e already issued.
    const std::string sessao = V(venda, "ven_033");
    EXPECT_EQ(V(venda, "ven_038"), "");
    EXPECT_EQ(Emitidos(), 1);
    GerarCFe g;
    // The second call asks the device about the stored session and records the CF-e it finds. The
    // count stays at 1 and the session is unchanged, which shows that nothing was issued again.
    ASSERT_TRUE(g.Autorizar(venda, kEmp)) << g.mensagem;
    EXPECT_EQ(Emitidos(), 1);
    EXPECT_EQ(V(venda, "ven_033"), sessao);
    EXPECT_EQ(V(venda, "ven_038").size(), 44u);
    EXPECT_EQ(V(venda, "tipofiscal"), "SAT");
    EXPECT_EQ(Texto("select ven_satstatus from encerravenda where emp_001=93 and ven_001=31"), "23");

    // A session the device does not know: issued under a new one.
    venda = Venda(32, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
    // The simulator has no such session, so there is no earlier CF-e to recover and issuing under
    // a new number cannot duplicate one.
    Sql("update venda set ven_033 = 424242 where emp_001 = 93 and ven_001 = 32");
    dialogs.Input("");
    ASSERT_TRUE(g.Autorizar(venda, kEmp)) << g.mensagem;
    EXPECT_EQ(Emitidos(), 2);
    EXPECT_NE(V(venda, "ven_033"), "424242");

    // Any other answer refuses and issues nothing.
    venda = Venda(33, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
    Sql("update venda set ven_033 = 434343 where emp_001 = 93 and ven_001 = 33");
    test::NucleoSAT().Cenario("relogio=20240910093000");
    // An answer that does not say whether the CF-e exists must not lead to a new one. The stored
    // session stays on the sale, so a later attempt can still ask about it.
    EXPECT_FALSE(g.Autorizar(venda, kEmp));
    EXPECT_EQ(g.mensagem, "A data do computador (09/09/2024) é diferente da data do SAT (10/09/2024)");
    EXPECT_EQ(Emitidos(), 2);
    EXPECT_EQ(V(venda, "ven_033"), "434343");
}

TEST_F(GeradorSATTeste, GravacaoQueFalhaERecuperadaPorOutroAutorizar) {
    const int venda = Venda(41, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
    GerarCFe::PontoTeste = [](const char* p) {
        if (std::string(p) == "gravando") throw Exception("falha simulada");
    };
    dialogs.Input("");
    GerarCFe g;
    // True although the recording failed, because the CF-e exists in the device by then. The
    // failure reaches the user as a message, and the key and the closing's status both stay empty.
    EXPECT_TRUE(g.Autorizar(venda, kEmp));
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"AtualizarSituacaoCFe erro => falha simulada"});
    EXPECT_EQ(V(venda, "ven_038"), "");
    EXPECT_EQ(Texto("select coalesce(ven_satstatus, '') from encerravenda where emp_001=93 and ven_001=41"), "");
    GerarCFe::PontoTeste = nullptr;
    // With the hook gone, the same sale is recovered from the device: the count is still 1 and now
    // the key and the status are in place.
    ASSERT_TRUE(g.Autorizar(venda, kEmp));
    EXPECT_EQ(Emitidos(), 1);
    EXPECT_EQ(V(venda, "ven_038").size(), 44u);
    EXPECT_EQ(Texto("select ven_satstatus from encerravenda where emp_001=93 and ven_001=41"), "23");
}

TEST_F(GeradorSATTeste, EncerramentoRepetidoSobreCFeGravadoNaoEmite) {
    const int venda = Venda(51, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
    dialogs.Input("");
    ASSERT_TRUE(GerarCFe().Autorizar(venda, kEmp));
    // A new closing of the same sale (the first was undone after the CF-e was recorded).
    Sql("delete from encerravendaitem where emp_001=93 and enc_001=510; delete from encerravenda where emp_001=93;"
        "insert into encerravenda (enc_001, emp_001, ven_001) values (511, 93, 51);"
        "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values (93, 511, 1, 10, 2)");
    // Brings the new closing up to date from the CF-e already recorded: status 23, and fiscal code
    // 3 because this closing was paid with form 2, the card.
    TEmissaoFiscalVendas().DocumentoJaEmitido(venda, kEmp);
    EXPECT_EQ(Texto("select ven_satstatus || ':' || (select sfi_codigo from encerravendaitem where emp_001=93 and"
                    " enc_001=511) from encerravenda where emp_001=93 and enc_001=511"),
              "23:3");
    GerarCFe g;
    // A sale that already has its key counts as a success without a new issue, so repeating a
    // closing does no harm.
    EXPECT_TRUE(g.Autorizar(venda, kEmp));
    EXPECT_EQ(Emitidos(), 1);
}

TEST_F(GeradorSATTeste, ProgramaInterrompidoEmCadaPassoEmiteUmaVez) {
    // The cuts follow the order in which Autorizar passes these steps. Whichever one the program
    // dies at, the next run must end with one CF-e in the device and its key on the sale.
    for (const char* ponto : {"sessao", "autorizado", "gravando"}) {
        SCOPED_TRACE(ponto);
        // Empties the simulator so that the count starts from zero in each round; the regime is
        // set after it for that reason. Sale 61 is reused, so its rows are deleted as well.
        test::NucleoSAT().Cenario("limpar=1");
        test::NucleoSAT().Cenario("regime=3");
        Relogio(2024, 9, 9);
        DefineSerieSAT("");
        Sql("delete from encerravendaitem where emp_001=93; delete from encerravenda where emp_001=93;"
            " delete from vendaitem where emp_001=93; delete from venda where emp_001=93");
        const int venda = Venda(61, {{1, 2, 10.00}}, 0, 0, 20.00, {{1, 20.00}});
        ASSERT_TRUE(AutorizaAteCorte(ponto, venda));
        // At all three steps the key is still missing, so the run that follows really has
        // something to complete.
        EXPECT_EQ(V(venda, "ven_038"), "");
        dialogs.Input("");
        GerarCFe g;
        ASSERT_TRUE(g.Autorizar(venda, kEmp)) << g.mensagem;
        EXPECT_EQ(Emitidos(), 1);
        EXPECT_EQ(V(venda, "ven_038").size(), 44u);
        // The sale has a single line, and its taxes must be filled by the recovering run too, not
        // just the key on the sale.
        EXPECT_EQ(Texto("select count(*) from vendaitem where emp_001=93 and ven_001=61 and icms_perc is not null"), "1");
        for (const std::string& m : dialogs.Messages()) ADD_FAILURE() << m;
        dialogs.Clear();
    }
}

TEST_F(GeradorSATTeste, CancelamentoEConsultaDaVenda) {
    const int venda = Venda(71, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
    dialogs.Input("");
    ASSERT_TRUE(GerarCFe().Autorizar(venda, kEmp));
    const std::string sessao = V(venda, "ven_033");
    GerarCFe g;
    dialogs.Clear();
    EXPECT_TRUE(g.Consultar(venda, kEmp));
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"6000\rEmitido com sucesso + conteúdo notas."});
    ASSERT_TRUE(g.Cancelar(venda, kEmp)) << g.mensagem;
    EXPECT_EQ(g.codigoRet, 7000);
    const std::string chaveCanc = V(venda, "ven_034");
    EXPECT_EQ(chaveCanc.size(), 44u);
    EXPECT_NE(chaveCanc, V(venda, "ven_038"));
    // The cancellation runs under a session of its own, which takes the place of the issue's on
    // the sale. The issue's key stays in ven_038 and the cancellation's goes to ven_034.
    EXPECT_NE(V(venda, "ven_033"), sessao);
    EXPECT_TRUE(std::filesystem::exists(P("CFeCanc/2024/09/CANC_CFe" + V(venda, "ven_038") + ".xml")));
    // A second cancellation of a sale whose cancellation is recorded is refused before the device;
    // the sale keeps its cancellation.
    const std::string comandos = test::NucleoSAT().Estado("comandos");
    EXPECT_FALSE(g.Cancelar(venda, kEmp));
    // The same object still held 7000 from the first cancellation, so 0 shows that a refusal made
    // before the device does not carry an old answer.
    EXPECT_EQ(g.codigoRet, 0);
    EXPECT_EQ(g.mensagem, "Este cupom já foi cancelado!");
    EXPECT_EQ(test::NucleoSAT().Estado("comandos"), comandos);
    EXPECT_EQ(V(venda, "ven_034"), chaveCanc);
}

// The printer choice of a report print, recorded and cancelled.
struct EscolhaImpressora : TReportScreens {
    int escolhas = 0;
    // Installs this object as the report screens and keeps the previous ones, which the destructor
    // puts back. The object therefore has to live just as long as the print under test.
    TReportScreens* anteriores = SetReportScreens(this);
    ~EscolhaImpressora() override { SetReportScreens(anteriores); }
    void Preview(const TPreparedReport&, const TReportPrintOptions&) override { ADD_FAILURE() << "pré-visualização"; }
    // Answering false cancels the print, so the test counts the question without needing a
    // printer.
    bool ChoosePrinter(TReportPrintOptions&) override {
        ++escolhas;
        return false;
    }
};

// The console over a sale 81 of 10.00 issued as a CF-e, paid in cash in an open shift, and the
// manager who cancels it (9301, its password and a justification answered whenever asked).
class ConsoleCFe : public GeradorSATTeste {
protected:
    static constexpr int kVenda = 81;
    void SetUp() override {
        GeradorSATTeste::SetUp();
        // The base SetUp comes first because the sale needs its company and products. The CF-e is
        // issued through the same path as in the other tests, so the console finds a key, a
        // session and a file on disk.
        Venda(kVenda, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
        dialogs.Input("");
        ASSERT_TRUE(GerarCFe().Autorizar(kVenda, kEmp));
        ExecutaSQLParametros("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, b_cancelamento_balcao)"
                             " values (9301, 'gerente93', 'gerente93', :h, 4, true)",
                             VariantArray{GeraHashSenha("g3")});
        // The cash entry points at closing 810 (sale 81 times ten) and its item 1, the links that
        // tie the sale to its cash. The shift is open, with situation 4, and belongs to manager
        // 9301.
        Sql("insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, terminal, id_situacao) values"
            " (1, 93, 9301, 0, 'CX1', 4);"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
            " id_encerravenda, item_encerravenda, classificacao) values (1, 93, 1, 'E', 10, 1, 81, 810, 1, 'V')");
    }
    void TearDown() override {
        // Done before the base TearDown, which removes the default connection these deletes run
        // on. The cash rows go first and their user last.
        ExecutaSQL("delete from caixaitem where id_empresa = 93; delete from caixa where id_empresa = 93;"
                   " delete from usuarios where usu_001 = 9301");
        GeradorSATTeste::TearDown();
    }
    // A console listing September 2024.
    std::unique_ptr<TfrmConsVendaSAT> Console() {
        auto t = std::make_unique<TfrmConsVendaSAT>(nullptr);
        t->dtpDataInicial->SetDate(EncodeDate(2024, 9, 1));
        t->dtpDataFinal->SetDate(EncodeDate(2024, 9, 30));
        t->rgTipoFiscal->DefineValor("0");
        // The list is read here, once. What changes in the database afterwards does not show in
        // this console until it reads again.
        t->btPesquisarClick();
        return t;
    }
    void GerenteConfirma() {
        // The handlers stand in for the user while the modal screen is open, driving the real
        // dialog and its own checks. The result is 1 when the dialog accepted the data and 2
        // otherwise, so a wrong password would end as a cancelled screen.
        dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen& s) {
            auto& d = dynamic_cast<TfrmConfirmacaoSenha&>(dynamic_cast<DialogScreen&>(s).Dialog());
            d.edUsuario->setText("gerente93");
            d.edSenha->setText("g3");
            d.Confirma();
            return d.Tag == 1 ? 1 : 2;
        });
        dialogs.OnModal("TfrmMemo", [](ModalScreen& s) {
            auto& m = dynamic_cast<TfrmMemo&>(dynamic_cast<DialogScreen&>(s).Dialog());
            m.Memo1->setPlainText("Cliente desistiu da compra");
            return m.btConfirmaClick() ? 1 : 2;
        });
    }
};

TEST_F(ConsoleCFe, OConsoleReimprimeEnviaOExtratoDoArquivoDoCFeECancelaOCFeEAVenda) {
    const int venda = kVenda;
    const auto console = Console();
    TfrmConsVendaSAT& t = *console;
    ASSERT_EQ(t.qrVendasSAT->RecordCount(), 1);
    EXPECT_EQ(t.cxGrid2->Model().Value(0, "envio_sefaz").AsString(), "AUTORIZADA");
    EXPECT_EQ(t.lbTotalSAT->text().toStdString(), "10,00");

    // Reprint: the CF-e of "CFeVenda/<year>/<month>" on a report, the printer dialog first.
    dialogs.Clear();
    {
        // The inner block ends the replacement of the report screens before the e-mail below,
        // which produces a report of its own.
        EscolhaImpressora escolha;
        t.btImprimirClick();
        EXPECT_EQ(escolha.escolhas, 1);
    }
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    // E-mail: the receipt as "tmp/cupom.pdf", attached, deleted afterwards.
    std::string anexo;
    bool existia = false;
    // The PDF has to be examined from inside the dialog, as it is deleted once the dialog closes.
    // rfind with position 0 tests that the file begins with the PDF signature. Returning 2 leaves
    // the dialog without confirming it.
    dialogs.OnModal("TfrmEnvioEmail", [&](ModalScreen& s) {
        auto& e = dynamic_cast<TfrmEnvioEmail&>(dynamic_cast<DialogScreen&>(s).Dialog());
        e.cdsAnexos.First();
        anexo = e.cdsAnexos.FieldValue("caminho").AsString();
        existia = LerArquivo(anexo).rfind("%PDF-", 0) == 0;
        return 2;
    });
    t.btEnviarEmailClick();
    EXPECT_EQ(anexo, ProgramFolder::File("tmp/cupom.pdf"));
    EXPECT_TRUE(existia);
    EXPECT_FALSE(std::filesystem::exists(anexo));

    // Cancel: the device cancels the CF-e, then the sale is cancelled with its cash.
    GerenteConfirma();
    t.btExcluirClick();
    EXPECT_EQ(V(venda, "sit_001"), "2");
    EXPECT_EQ(V(venda, "ven_034").size(), 44u);
    // The original cash entry is kept and a second row of the opposite type is added after it, so
    // the shift retains both movements.
    EXPECT_EQ(Texto("select string_agg(tipo_movimento || classificacao, ',' order by item) from caixaitem"
                    " where id_empresa = 93 and id_venda = 81"),
              "EV,SE");
    EXPECT_EQ(t.cxGrid2->Model().Value(0, "envio_sefaz").AsString(), "CANCELADA");
}

// Two consoles whose lists were read before either cancelled: the second reads the sale again
// under its hold and cancels nothing; the device is asked once.
TEST_F(ConsoleCFe, DoisConsolesComAListaAntigaCancelamUmaVez) {
    // Both lists must be read before the first cancellation; created later, the second console
    // would already show the sale as cancelled and the stale case would not be tried.
    const auto primeiro = Console();
    const auto segundo = Console();
    ASSERT_EQ(segundo->qrVendasSAT->RecordCount(), 1);
    GerenteConfirma();
    primeiro->btExcluirClick();
    ASSERT_EQ(V(kVenda, "sit_001"), "2");
    const std::string cancelamento = V(kVenda, "ven_034");
    // Taken after the first cancellation, so an equal value at the end means that the second
    // console sent nothing to the device.
    const std::string comandos = test::NucleoSAT().Estado("comandos");
    dialogs.Clear();
    GerenteConfirma();
    segundo->btExcluirClick();
    EXPECT_EQ(test::NucleoSAT().Estado("comandos"), comandos);
    EXPECT_EQ(dialogs.LastMessage(), "Este cupom já foi cancelado!");
    EXPECT_EQ(V(kVenda, "ven_034"), cancelamento);
    EXPECT_EQ(Texto("select string_agg(tipo_movimento || classificacao, ',' order by item) from caixaitem"
                    " where id_empresa = 93 and id_venda = 81"),
              "EV,SE");
}

// Each CF-e write changes the sale only from the state it read: another workstation that got
// ahead keeps what it wrote, and nothing more goes to the device.
TEST_F(GeradorSATTeste, AsGravacoesDoCFeConferemOEstadoDeOndePartem) {
    // A key the test can tell from the one the simulator gives, so it is clear whose record
    // survived.
    const std::string outraChave = "35240911222333000181590000000000000000000000";
    {
        SCOPED_TRACE("CF-e registrado por outra estação enquanto o aparelho emitia");
        const int venda = Venda(91, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
        // The hook is called from inside Autorizar, so the other workstation's write falls exactly
        // between the device's answer and the recording, with no threads or waiting.
        GerarCFe::PontoTeste = [&](const char* p) {
            if (std::string(p) == "autorizado")
                Sql("update venda set ven_038 = '" + outraChave + "' where emp_001 = 93 and ven_001 = 91");
        };
        dialogs.Input("");
        dialogs.Clear();
        GerarCFe g;
        // True because the device did issue. The recording finds a key where it had read none,
        // keeps the other one and reports it in the first message.
        EXPECT_TRUE(g.Autorizar(venda, kEmp));
        GerarCFe::PontoTeste = nullptr;
        EXPECT_EQ(V(venda, "ven_038"), outraChave);
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_EQ(dialogs.Messages().front(),
                  "AtualizarSituacaoCFe erro => O CF-e desta venda já foi registrado por outra estação: o registro "
                  "dela foi mantido.");
    }
    {
        SCOPED_TRACE("sessão tomada por outra estação depois da leitura");
        const int venda = Venda(92, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
        GerarCFe::PontoTeste = [&](const char* p) {
            // Takes the session after Autorizar has read the sale and before it stores its own.
            // Storing it is conditional on the value read, so it fails here and the device is not
            // called: had both gone on, the sale could have been issued twice.
            if (std::string(p) == "lido") Sql("update venda set ven_033 = 777 where emp_001 = 93 and ven_001 = 92");
        };
        const std::string comandos = test::NucleoSAT().Estado("comandos");
        dialogs.Input("");
        GerarCFe g;
        EXPECT_FALSE(g.Autorizar(venda, kEmp));
        GerarCFe::PontoTeste = nullptr;
        EXPECT_EQ(g.codigoRet, 0);
        EXPECT_EQ(g.mensagem, kMsgCFeEmOutraEstacao);
        EXPECT_EQ(test::NucleoSAT().Estado("comandos"), comandos);
        EXPECT_EQ(V(venda, "ven_033"), "777");
        EXPECT_EQ(V(venda, "ven_038"), "");
    }
    {
        SCOPED_TRACE("cancelamento registrado por outra estação enquanto o aparelho cancelava");
        const int venda = Venda(93, {{1, 1, 10.00}}, 0, 0, 10.00, {{1, 10.00}});
        dialogs.Input("");
        // Issued before the hook is set, so that the interference falls on the cancellation alone.
        // The sale's id is 93 here, the same number as the company's.
        ASSERT_TRUE(GerarCFe().Autorizar(venda, kEmp));
        // The other workstation's cancellation lands while the device cancels.
        GerarCFe::PontoTeste = [&](const char* p) {
            if (std::string(p) == "cancelado")
                Sql("update venda set ven_034 = '" + outraChave + "' where emp_001 = 93 and ven_001 = 93");
        };
        GerarCFe g;
        // The device carried out this cancellation, yet the sale already holds the other station's
        // key. That key is kept and the result is the same refusal as for a sale cancelled
        // earlier.
        EXPECT_FALSE(g.Cancelar(venda, kEmp));
        GerarCFe::PontoTeste = nullptr;
        EXPECT_EQ(g.mensagem, "Este cupom já foi cancelado!");
        EXPECT_EQ(V(venda, "ven_034"), outraChave);
    }
}

}  // namespace
}  // namespace vantre
