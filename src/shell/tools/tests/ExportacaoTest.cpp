/*
 * Tests the files exported for shop scales, the spreadsheet export and the numbering of new tares,
 * against a database. The fixture loads companies 901 and 902, makes 901 the current one and adds
 * rows that an export must skip. The exports write into a temporary folder, and the tests compare
 * what they read back with reference files or literal text. Scripted dialogs record the messages,
 * so results and warnings can be checked without an operator.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BancoTeste.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/tools/ArquivosExportacao.h"
#include "shell/tools/uDetalheTara.h"
#include <QLineEdit>
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace vantre::test {
namespace {

// Reads in binary so that \r\n compares byte for byte. The path comes from __FILE__, so the golden
// folder must still sit beside this source when the test runs; a missing file gives an empty
// string, which the caller has to check.
std::string Golden(const std::string& nome) {
    std::ifstream f(std::filesystem::path(__FILE__).parent_path() / "golden" / nome, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class Exportacao : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        Limpa();
        // Only products 456 and 7 qualify for the scale: 8 is not marked for it, 9 has sit_001 3
        // and 10 belongs to company 902. Of the tares, 12 and 7 qualify, since 8 has sit_001 3 and
        // 9 is of the other company.
        Sql("insert into empresas (emp_001, emp_002, emp_003) values (901, 'LOJA', 'LOJA'), (902, 'OUTRA', 'OUTRA');"
            "insert into categoria (cat_001, emp_001, cat_002, codigo_departamento_balanca) values "
            "  (1, 901, 'AÇOUGUE', 3), (2, 901, 'PADARIA', 12), (1, 902, 'X', 99);"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 901, 'QUILO', 'kg'), "
            "  (2, 901, 'UNIDADE', 'UN'), (2, 902, 'QUILO', 'KG');"
            // Unit 2 of the other company is a kilogram: the join takes the product's own company.
            "insert into materiais (mat_001, emp_001, mat_004, mat_003, mat_008, cat_001, uni_001, dias_validade, "
            "  tar_001, b_exporta_peso_balanca, sit_001) values "
            "  (1, 901, 456, 'LINGUIÇA TOSCANA ARTESANAL FIN', 12.5, 1, 1, 0, 2, true, 4),"
            "  (2, 901, 7, 'PÃO FRANCÊS', 12345.67, 2, 2, 5, null, true, 4),"
            "  (3, 901, 8, 'NÃO EXPORTA', 1, 2, 2, 5, null, false, 4),"
            "  (4, 901, 9, 'INATIVO', 1, 2, 2, 5, null, true, 3),"
            "  (5, 902, 10, 'OUTRA EMPRESA', 1, 1, 2, 5, null, true, 4);"
            "insert into tara (tar_001, emp_001, descricao, peso, sit_001) values "
            "  (12, 901, 'BANDEJA DE ISOPOR MÉ', 1.5, 4), (7, 901, 'POTE', 0.125, 4), (8, 901, 'VELHA', 1, 3),"
            "  (9, 902, 'OUTRA', 1, 4)");
        ProjetoAtual().iEmp = 901;
    }
    void TearDown() override {
        Limpa();
        ProjetoAtual() = Projeto{};
        BancoTeste::TearDown();
    }
    void Limpa() {
        // Dependent rows go before the companies they belong to, so that a foreign key between the
        // tables cannot refuse a delete.
        Sql("delete from tara where emp_001 in (901, 902); delete from materiais where emp_001 in (901, 902);"
            "delete from unidades where emp_001 in (901, 902); delete from categoria where emp_001 in (901, 902);"
            "delete from empresas where emp_001 in (901, 902)");
    }
    TempFolder pasta;
    ScriptedDialogs dialogs;
};

TEST_F(Exportacao, ArquivosDaBalancaIguaisAosDeReferencia) {
    struct Caso {
        const char* fabricante;  // "" the tare file
        const char* arquivo;
    } casos[] = {{"T", "ITENSMGV.txt"}, {"f", "CADTXT.txt"}, {"", "tara.txt"}};
    for (const auto& c : casos) {
        const std::string destino = pasta.File(c.arquivo);
        ASSERT_TRUE(*c.fabricante ? GravaArquivoBalanca(c.fabricante, destino) : GravaArquivoTara(destino))
            << dialogs.LastMessage();
        EXPECT_EQ(dialogs.LastMessage(), "Arquivo gerado com sucesso!");
        const std::string esperado = Golden(c.arquivo);
        // Without this stop a missing reference file would show up as a puzzling difference
        // against empty text.
        ASSERT_FALSE(esperado.empty()) << c.arquivo;
        EXPECT_EQ(pasta.Read(c.arquivo), esperado) << c.arquivo;
    }
    // The Toledo record's fields where the layout puts them.
    const std::string linha = pasta.Read("ITENSMGV.txt").substr(260, 258);  // ordered by code: 7, 456
    // A record is 258 characters plus \r\n, so the second one starts at 260. In it 03 is the
    // department of the category, 000456 the code, 001250 the price 12.50 without its decimal mark
    // and 000 the zero days of validity.
    EXPECT_EQ(linha.substr(0, 18), "030000456001250000");
    EXPECT_EQ(linha.substr(84, 1), "0");
    EXPECT_EQ(linha.substr(118, 4), "0002");
    // Two records end at 520, so this also proves that no third product got in.
    EXPECT_EQ(pasta.Read("ITENSMGV.txt").substr(518), "\r\n");
}

TEST_F(Exportacao, SemRegistrosOuSemArquivoAvisa) {
    Sql("update materiais set b_exporta_peso_balanca = false; update tara set sit_001 = 3");
    EXPECT_FALSE(GravaArquivoBalanca("T", pasta.File("a.txt")));
    EXPECT_EQ(dialogs.LastMessage(), "Nenhum produto marcado para exportação encontrado!");
    EXPECT_FALSE(GravaArquivoTara(pasta.File("b.txt")));
    EXPECT_EQ(dialogs.LastMessage(), "Nenhuma tara encontrada para exportação!");
    Sql("update tara set sit_001 = 4");
    EXPECT_FALSE(GravaArquivoTara(pasta.File("pasta/que/nao/existe/tara.txt")));
    // rfind from position 0 is a prefix test; the details that follow depend on the failure and
    // are not compared.
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao gerar o arquivo! Detalhes:\n", 0), 0u);
    EXPECT_FALSE(pasta.Exists("a.txt"));
}

TEST_F(Exportacao, PlanilhaAbreNoOpenpyxlComAsLinhasDaConsulta) {
    TQuery q;
    ASSERT_TRUE(AbreSQL(q,
                        "select mat_004 as codigo, mat_003 as descricao, mat_008::float8 as preco, "
                        "b_exporta_peso_balanca as balanca, timestamp '2026-12-15 09:05:07' as quando, "
                        "tar_001 from materiais where emp_001 = 901 and mat_001 in (1, 2) order by mat_001"));
    const std::string todas = pasta.File("todas.xlsx"), visiveis = pasta.File("visiveis.xlsx");
    GravaXLSX(q, todas);
    // The second call exports just the two named columns, in that order. Blanks around a caption
    // are trimmed, and the price takes its own number format in place of #0.000.
    GravaXLSX(q, visiveis, {{"descricao", " Descrição "}, {"preco", "Preço", 0, {}, "#,##0.00"}});
    const std::string script = pasta.File("le.py");
    pasta.Write("le.py",
                "import sys, openpyxl\n"
                "for f in sys.argv[1:]:\n"
                "    wb = openpyxl.load_workbook(f)\n"
                "    ws = wb['Planilha 1']\n"
                "    for row in ws.iter_rows():\n"
                "        print('|'.join('' if c.value is None else f'{c.value!r}:{c.number_format}' for c in row))\n"
                "    print('--', ws['A1'].font.name, ws['A1'].font.b, ws['A2'].font.b)\n");
    const std::string cmd = "/usr/bin/python3 " + script + " " + todas + " " + visiveis + " 2>&1";
    std::string saida;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << saida;
    // repr puts quotes around text but not around numbers, so 12.5:#0.000 is a numeric cell. The
    // bar that ends the row of code 7 is followed by its null tar_001, an empty cell.
    EXPECT_EQ(saida,
              "'codigo':General|'descricao':General|'preco':General|'balanca':General|'quando':General|'tar_001':General\n"
              "'456':General|'LINGUIÇA TOSCANA ARTESANAL FIN':General|12.5:#0.000|'VERDADEIRO':General|"
              "'15/12/2026 09:05:07':General|'2':General\n"
              "'7':General|'PÃO FRANCÊS':General|12345.67:#0.000|'VERDADEIRO':General|'15/12/2026 09:05:07':General|\n"
              "-- Tahoma True False\n"
              "'Descrição':General|'Preço':General\n"
              "'LINGUIÇA TOSCANA ARTESANAL FIN':General|12.5:#,##0.00\n"
              "'PÃO FRANCÊS':General|12345.67:#,##0.00\n"
              "-- Tahoma True False\n");
}

TEST_F(Exportacao, TaraNovaTomaOProximoCodigoDaEmpresaEEntraNoArquivo) {
    {
        // Id 0 opens a new tare. Its code is the highest of company 901 plus one, 12 + 1 = 13, and
        // not the first gap.
        TfrmDetalheTara tela(nullptr, 0);
        EXPECT_EQ(tela.edCodigo->text(), "13");
        tela.edDescricao->setText("CUMBUCA");
        tela.edPeso->setText("0,05");
        ASSERT_TRUE(tela.btSalvarClick()) << dialogs.LastMessage();
    }
    std::string linha;
    BuscaValorString(linha, "select tar_001 || '/' || peso || '/' || sit_001 from tara where emp_001 = 901 and "
                     "descricao = 'CUMBUCA'", {}, "", false);
    EXPECT_EQ(linha, "13/0.050/4");
    {
        TfrmDetalheTara tela(nullptr, 0);
        ASSERT_FALSE(tela.btSalvarClick());  // the description is required
        EXPECT_EQ(dialogs.LastMessage(), "Descrição não informada!");
    }
    ASSERT_TRUE(GravaArquivoTara(pasta.File("tara.txt")));
    // Four digits of code, the weight 0.050 as 000050 thousandths, then the description padded
    // with spaces.
    EXPECT_NE(pasta.Read("tara.txt").find("0013000050CUMBUCA             \r\n"), std::string::npos);
}

}  // namespace
}  // namespace vantre::test
