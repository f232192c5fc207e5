// The receipt of a closing: the sale's datasets read from the database and printed as the coupon
// on the receipt printer or as a report on the cash printer queue; the queue ticket; the payments of
// a reprint; the product tickets.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "BalcaoTeste.h"
#include "base/Text.h"
#include "sales/CupomVenda.h"
#include "support/CupsTestServer.h"

namespace vantre::test {
namespace {

// Prints sales through the receipt functions and checks what comes out at two ends: what the
// receipt printer writes to caixa.prn, and the PDF jobs that reach a test CUPS server. The sale's
// lines, options and receivables go into the database, while the header totals and the payments
// come from datasets built in memory with matching figures. Receipt printer output is compared
// whole, with golden files or literal text; a queue report is turned back into text and searched
// for fragments. The CUPS server is one shared instance, so a test notes the size of its output
// before printing and reads from there on.
class CupomVenda : public BalcaoTeste {
protected:
    void SetUp() override {
        BalcaoTeste::SetUp();
        ProjetoAtual().sEmpFantasia = "LANCHONETE TESTE";
        ProjetoAtual().sInfoDevSistema1 = "Vantre Sistemas";
        // The program folder holds the templates the build installs.
        const auto origem = std::filesystem::path(__FILE__).parent_path().parent_path() / "Relatorios";
        // Copied anew for each test, so a test can delete a template from its program folder and
        // leave the source folder untouched.
        for (const auto& f : std::filesystem::directory_iterator(origem)) {
            std::ifstream in(f.path(), std::ios::binary);
            pasta.Write("Relatorios/" + f.path().filename().string(),
                        std::string(std::istreambuf_iterator<char>(in), {}));
        }
        // VendaCompleta hangs these options on its lines. Their prices are not part of the 91.01
        // that CdsVenda gives as the items' total.
        Sql("insert into opcional (id_opcional, id_empresa, descricao, valor, tipo) values"
            " (1, 1, 'BACON', 3.00, 3), (2, 1, 'BORDA RECHEADA', 8.00, 0), (3, 1, 'CHEDDAR', 2.50, 3)");
    }

    // A counter sale with options, an observation, a two-part pizza, a gift of 0.01 and a cancelled
    // line, a discount of 5.00, paid 50.00 cash and 40.00 by card.
    int VendaCompleta() {
        // Without the cancelled juice the lines add up to the total_itens of CdsVenda: 2 x 20.00 +
        // 6.00 + 0.5 x 50.00 + 0.5 x 40.00 + 0.01 = 91.01. A change of price or quantity here has
        // to be carried over there.
        const int id = NovaVenda({{kXBurguer, 2, 20.0},
                                  {kRefri, 1, 6.0},
                                  {kPizza, 0.5, 50.0},
                                  {kPizza, 0.5, 40.0},
                                  {kBrinde, 1, 0.01},
                                  {kSuco, 1, 8.5}});
        const std::string v = std::to_string(id);
        Sql("update vendaitem set ite_006 = 'SEM CEBOLA' where ven_001 = " + v + " and ite_001 = 1;"
            "update vendaitem set item_fracionado = 1, b_venda_tamanho = true, tamanho = 'G' where ven_001 = " + v +
            " and ite_001 = 3;"
            "update vendaitem set item_fracionado = 1, b_venda_tamanho = true, tamanho = 'M',"
            " ite_006 = 'METADE SEM AZEITONA' where ven_001 = " + v + " and ite_001 = 4;"
            "update vendaitem set sit_001 = 2 where ven_001 = " + v + " and ite_001 = 6;"
            "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values"
            " (" + v + ", 1, 1, 3), (" + v + ", 1, 1, 1), (" + v + ", 1, 3, 2), (" + v + ", 1, 4, 2),"
            " (" + v + ", 1, 6, 1)");
        return id;
    }

    // The header of the sale VendaCompleta makes; the figures are fixed, whatever sale `id` names.
    // 91.01 less the discount of 5.00 plus the surcharge of 1.50 gives 87.51 to pay, and 90.00
    // paid leaves 2.49 change. nro_itens is 5 because the cancelled line is not counted. With
    // `cliente` 0 the customer is null.
    TMemDataSet CdsVenda(int id, const std::string& tipo = "B", int cliente = 0) {
        TMemDataSet ds({{"id_venda", TFieldType::Integer}, {"nro_venda", TFieldType::Integer},
                        {"numero_cupom", TFieldType::Integer}, {"tipo_venda"}, {"data_atual", TFieldType::DateTime},
                        {"nome_vendedor"}, {"total_itens", TFieldType::Float},
                        {"valor_desconto_itens", TFieldType::Float}, {"desconto", TFieldType::Float},
                        {"acrescimo", TFieldType::Float}, {"valor_tx", TFieldType::Float},
                        {"valor_total_venda", TFieldType::Float}, {"total_pago", TFieldType::Float},
                        {"valor_troco", TFieldType::Float}, {"cpf_cliente"}, {"cli_001", TFieldType::Integer},
                        {"data_abertura", TFieldType::DateTime}, {"descricao_mesa"},
                        {"total_couvert", TFieldType::Float}, {"nro_pessoas", TFieldType::Integer},
                        {"valor_pessoa", TFieldType::Float}, {"nro_itens", TFieldType::Integer},
                        {"b_taxa_entrega", TFieldType::Boolean}});
        ds.Append();
        const VariantArray valores{id, id, 31, tipo, EncodeDateTime(2026, 12, 15, 19, 42, 0), "VITOR", 91.01, 0.0,
                                   5.00, 1.50, 0.0, 87.51, 90.0, 2.49, "", cliente > 0 ? Variant(cliente) : Variant(Null),
                                   EncodeDateTime(2026, 12, 15, 19, 30, 0), "", 0.0, 0, 0.0, 5, false};
        // Values are set by position, so a field added to the list above needs its value at the
        // same place in `valores`.
        for (size_t i = 0; i < valores.size(); ++i) ds.SetValue(int(i), valores[i]);
        return ds;
    }

    // Sets the name and the amount of each payment; the other columns stay as Append leaves them.
    static TMemDataSet Pagamentos(const std::vector<std::pair<std::string, double>>& linhas) {
        TMemDataSet ds({{"id_formapgto", TFieldType::Integer}, {"desc_formapag"}, {"valor", TFieldType::Float},
                        {"nro_autorizacao"}, {"dinheiro", TFieldType::Boolean}, {"antecipado", TFieldType::Boolean},
                        {"fiado", TFieldType::Boolean}, {"codbandeira"}, {"descbandeira"}});
        for (const auto& [forma, valor] : linhas) {
            ds.Append();
            ds.SetValue("desc_formapag", forma);
            ds.SetValue("valor", valor);
        }
        return ds;
    }

    static std::string GoldenTexto(const std::string& nome, const std::string& atual) {
        // With VANTRE_GRAVA_GOLDEN set, even to an empty text, the current output is written as
        // the golden file before it is read. The stream is a temporary that closes at the end of
        // its statement, so the file is complete by then.
        if (std::getenv("VANTRE_GRAVA_GOLDEN"))
            std::ofstream(std::filesystem::path(__FILE__).parent_path() / "golden" / nome, std::ios::binary) << atual;
        return Golden(nome);
    }

    // The text of the PDF jobs the queue received after `antes` bytes, once `jobs` are complete.
    std::string JobsDaFila(size_t antes, int jobs, int& recebidos) {
        CupsTestServer& cups = CupsTestServer::Instance();
        std::string saida;
        // Waits up to 100 x 50 ms, about 5 s, and stops early once enough end markers are there.
        // On a timeout it goes on with what has arrived, and the shortfall shows in `recebidos`.
        // The count takes one %%EOF per job, so a PDF with several markers would count as several
        // jobs.
        for (int i = 0; i < 100; ++i) {
            saida = cups.Output();
            recebidos = 0;
            for (size_t p = saida.find("%%EOF", antes); p != std::string::npos; p = saida.find("%%EOF", p + 1))
                ++recebidos;
            if (recebidos >= jobs) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // nothing more arrives
        saida = cups.Output();
        // Counted again after the pause, so a job too many is seen as well; the loop above stops
        // as soon as the expected number is reached.
        recebidos = 0;
        for (size_t p = saida.find("%%EOF", antes); p != std::string::npos; p = saida.find("%%EOF", p + 1))
            ++recebidos;
        std::string texto;
        size_t inicio = antes;
        // Cuts the output right behind each marker, 5 characters long, and extracts the text piece
        // by piece. A job still without its marker is left out.
        for (size_t fim = saida.find("%%EOF", inicio); fim != std::string::npos; fim = saida.find("%%EOF", inicio)) {
            const std::string arquivo = pasta.File("job.pdf");
            std::ofstream(arquivo, std::ios::binary) << saida.substr(inicio, fim + 5 - inicio);
            texto += PdfText(arquivo);
            // The form feed and this label let a caller cut out the text of a single job.
            texto += "\f<fim do job>\n";
            inicio = fim + 5;
        }
        return texto;
    }

    // Moves on by one character after a match, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    static size_t Ocorrencias(const std::string& texto, const std::string& parte) {
        size_t n = 0;
        for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
        return n;
    }
};

// One coupon to print and its golden file. `colunas` is the printer's width, `tipo` the sale kind
// put in the header and `painel` the queue panel option. `fiado` switches the customer, the
// payment, the change and the receivables together.
struct CasoCupom {
    const char* golden;
    int colunas;
    const char* tipo;
    bool painel;
    bool fiado;
};

// Each case makes a sale of its own, so the sale number differs from case to case, and a golden
// text that contains it depends on the order of the array.
TEST_F(CupomVenda, CupomDaVendaNaImpressoraDeCupons) {
    Sql("update clientes set cep_004 = 'RUA DAS PALMEIRAS', cli_008 = '45', cep_003 = 'JARDIM',"
        " cidade_desc = 'CAMPINAS' where cli_001 = 2");
    const CasoCupom casos[] = {
        {"cupom_venda_48.txt", 48, "B", true, false},
        {"cupom_venda_42.txt", 42, "B", true, false},
        {"cupom_fiado_48.txt", 48, "B", false, true},
        {"cupom_pdv_48.txt", 48, "P", true, false},  // the queue panel's message is for counter sales only
    };
    for (const CasoCupom& c : casos) {
        const int id = VendaCompleta();
        TMemDataSet venda = CdsVenda(id, c.tipo, c.fiado ? 2 : 0);
        TMemDataSet pagamentos =
            c.fiado ? Pagamentos({{"FIADO", 87.51}}) : Pagamentos({{"DINHEIRO", 50.00}, {"CARTAO POS", 40.00}});
        if (c.fiado) {
            venda.SetValue("valor_troco", 0.0);
            // The second instalment is inserted before the first, so insertion order and due date
            // order differ. Together they give the sale's total: 43.75 + 43.76 = 87.51.
            Sql("insert into creceber (id_empresa, id_cliente, id_venda, documento, data_vencimento, valor) values"
                " (1, 2, " + std::to_string(id) + ", '" + std::to_string(id) + "-2', '2027-02-15', 43.75),"
                " (1, 2, " + std::to_string(id) + ", '" + std::to_string(id) + "-1', '2027-01-15', 43.76)");
        }
        ImpressoraTexto(c.colunas);
        // Empties the printer's file, so that TextoImpressora returns this case's coupon alone and
        // not the earlier ones too.
        pasta.Write("caixa.prn", "");
        OpcoesCupom opcoes;
        opcoes.impressora_modo_pos = true;
        opcoes.utiliza_painel_senha = c.painel;
        opcoes.mensagem_txservico = "VOLTE SEMPRE";
        ImprimeCupomVenda(venda, pagamentos, opcoes, c.fiado, 1);
        const std::string texto = TextoImpressora();
        EXPECT_EQ(texto, GoldenTexto(c.golden, texto)) << c.golden;
    }
}

// ImpressoraTexto is not called here, so the file receives the printer's real bytes, with the
// layout tags already turned into control codes.
TEST_F(CupomVenda, BytesImpressosComAsTagsTraduzidasEmCP850EViasPedidas) {
    const int id = VendaCompleta();
    TMemDataSet venda = CdsVenda(id);
    TMemDataSet pagamentos = Pagamentos({{"DINHEIRO", 50.00}, {"CARTAO POS", 40.00}});
    OpcoesCupom opcoes;
    opcoes.impressora_modo_pos = true;

    ImprimeCupomVenda(venda, pagamentos, opcoes, false, 0);
    EXPECT_EQ(SaidaImpressora(), "");  // no copies asked: nothing printed

    ImprimeCupomVenda(venda, pagamentos, opcoes, false, 1);
    const std::string bytes = SaidaImpressora();
    EXPECT_EQ(bytes, GoldenTexto("cupom_venda_48.prn", bytes));
    // The accented letters in CP850, the bold and the full cut of ESC/POS, no tag left.
    EXPECT_NE(bytes.find("NAO \x90 DOCUMENTO FISCAL"), std::string::npos);
    // In CP850 0x87 is "ç" and 0xC6 is "ã". Below, ESC ! with 0x08 selects bold and GS V is the
    // paper cut.
    EXPECT_NE(bytes.find("Descri\x87\xc6o do item"), std::string::npos);
    EXPECT_NE(bytes.find("\x1b!\x08    Obs: SEM CEBOLA"), std::string::npos);
    EXPECT_NE(bytes.find("\x1d" "V"), std::string::npos);
    EXPECT_EQ(bytes.find("</"), std::string::npos);

    pasta.Write("caixa.prn", "");
    ImprimeCupomVenda(venda, pagamentos, opcoes, false, 3);
    // Three copies are the same bytes three times over, so nothing on the coupon may differ
    // between copies, such as a copy number.
    EXPECT_EQ(SaidaImpressora(), bytes + bytes + bytes);
}

// With impressora_modo_pos left unset and a queue named in impressora_caixa, the receipt goes out
// as a PDF report. The standard one is sent once per copy asked; the alternative, chosen by the
// fifth argument, is sent once even when three copies are asked.
TEST_F(CupomVenda, RelatorioNaFilaDoCaixaPadraoEmViasAlternativoUmaVez) {
    CupsTestServer& cups = CupsTestServer::Instance();
    const int id = VendaCompleta();
    TMemDataSet venda = CdsVenda(id);
    TMemDataSet pagamentos = Pagamentos({{"DINHEIRO", 50.00}, {"CARTAO POS", 40.00}});
    OpcoesCupom opcoes;
    opcoes.impressora_caixa = cups.Queue();
    opcoes.mensagem_txservico = "VOLTE SEMPRE";
    opcoes.utiliza_painel_senha = true;

    // Taken just before printing, since the shared server may still hold the jobs of earlier
    // tests.
    size_t antes = cups.Output().size();
    ImprimeCupomVenda(venda, pagamentos, opcoes, false, 3);
    int jobs = 0;
    std::string texto = JobsDaFila(antes, 3, jobs);
    EXPECT_EQ(jobs, 3);
    EXPECT_EQ(SaidaImpressora(), "");  // nothing on the receipt printer
    // The fragments are looked for in the first job alone; joined text would hide one that is
    // missing from a single copy and would triple the counts below.
    const std::string primeiro = texto.substr(0, texto.find("\f<fim do job>"));
    for (const std::string& esperado : std::vector<std::string>
         {"*** CUPOM PARA SIMPLES CONFERENCIA ***", "*** NAO É DOCUMENTO FISCAL ***", "LANCHONETE TESTE",
          "RUA DAS FLORES, 100", "Fone.: (11) 3333-4444", "Venda: " , "Cupom: 31", "Operador: ANA",
          "Data: 15/12/2026 19:42", "Vendedor: VITOR", "Descrição", "X-BURGUER", "Obs: SEM CEBOLA",
          "Opcional: CHEDDAR", "REFRIGERANTE LATA", "Item Fracionado", "PIZZA CALABRESA\n(GRANDE)", "1/2",
          "PIZZA CALABRESA\n(MEDIA)", "Obs: METADE SEM AZEITONA", "Opcional: BORDA RECHEADA", "Sub Total:",
          "91,01", "Desconto nos itens:", "Desconto (-): 5,00", "Acréscimo (+): 1,50", "Total: 87,51",
          "DINHEIRO 50,00", "CARTAO POS 40,00", "Troco 2,49", "Documento", "Vencimento",
          "Assinatura do Cliente", "VOLTE SEMPRE", "COMANDA: " + std::to_string(id)})
        EXPECT_NE(primeiro.find(esperado), std::string::npos) << esperado << "\n" << primeiro;
    // The gift of 0.01 and the cancelled line are not on the receipt; the sum of a group's option
    // is under its last part only.
    for (const char* ausente : {"BRINDE", "SUCO"}) EXPECT_EQ(primeiro.find(ausente), std::string::npos) << ausente;
    EXPECT_EQ(Ocorrencias(primeiro, "BORDA RECHEADA"), 1u) << primeiro;
    EXPECT_EQ(Ocorrencias(primeiro, "Opcional: BACON"), 1u) << primeiro;

    antes = cups.Output().size();
    ImprimeCupomVenda(venda, pagamentos, opcoes, true, 3);
    // Waits for one job, and the pause inside JobsDaFila would still reveal a second or third.
    texto = JobsDaFila(antes, 1, jobs);
    EXPECT_EQ(jobs, 1);
    EXPECT_NE(texto.find("Qtde."), std::string::npos);
    EXPECT_NE(texto.find("Assinatura do Cliente"), std::string::npos);
    for (const char* ausente : {"Vendedor:", "VOLTE SEMPRE"}) EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente;

    // A template missing from the program folder is told; nothing is printed.
    std::filesystem::remove(pasta.File("Relatorios/RepFechaConta.fr3"));
    // Measured again because the alternative report has made the output longer.
    antes = cups.Output().size();
    ImprimeCupomVenda(venda, pagamentos, opcoes, false, 1);
    EXPECT_NE(dialogs.LastMessage().find("RepFechaConta.fr3\" não foi encontrado"), std::string::npos)
        << dialogs.LastMessage();
    EXPECT_EQ(cups.Output().size(), antes);
}

// Prints the same ticket both ways. The first part fixes the exact tagged text for the receipt
// printer, the second looks for the same name and number in the queue's report.
TEST_F(CupomVenda, SenhaDoPainelNaImpressoraDeCuponsOuNaFila) {
    const int id = NovaVenda({{kXBurguer, 1, 20.0}});
    TMemDataSet venda = CdsVenda(id);
    OpcoesCupom opcoes;
    opcoes.impressora_modo_pos = true;
    ImpressoraTexto(48);
    ImprimePainelSenhaVenda(venda, opcoes);
    EXPECT_EQ(TextoImpressora(), "</zera>\r\n</linha_dupla>\r\n</fn></ce><n>LANCHONETE TESTE\r\n\r\n<e>COMANDA: " +
                                   std::to_string(id) + "\r\n\r\n</n></e></ae></linha_dupla>\r\n</corte_total>");

    // With the SAT card option, or a cash printer that is no receipt printer: the report on the queue.
    CupsTestServer& cups = CupsTestServer::Instance();
    opcoes.impressora_caixa = cups.Queue();
    // impressora_modo_pos stays true, so it is this setting that moves the ticket from the receipt
    // printer to the queue.
    GravaLogicoXML("ATIVASATCARTAO", true, ArquivoConfiguracao());
    // Clears the first ticket, without which the last check could not show that the receipt
    // printer stayed silent.
    pasta.Write("caixa.prn", "");
    const size_t antes = cups.Output().size();
    ImprimePainelSenhaVenda(venda, opcoes);
    int jobs = 0;
    const std::string texto = JobsDaFila(antes, 1, jobs);
    EXPECT_EQ(jobs, 1);
    EXPECT_NE(texto.find("LANCHONETE TESTE"), std::string::npos) << texto;
    EXPECT_NE(texto.find("COMANDA: " + std::to_string(id)), std::string::npos) << texto;
    EXPECT_EQ(SaidaImpressora(), "");
}

TEST_F(CupomVenda, PagamentosDaReimpressaoComTrocoSemCentavosEDeOutraEmpresa) {
    CriaEmpresa(2, "OUTRA EMPRESA");
    const int id = NovaVenda({{kXBurguer, 2, 20.0}, {kSuco, 1, 2.10}}, 1);
    const std::string v = std::to_string(id);
    // Sale, closing and payment form get the same ids in company 2, but another form name and
    // amount, so a query that joins by id alone would bring extra or wrong rows. The payment of
    // 0.01 in company 1 must also be missing from the result.
    Sql("insert into formapgto (for_001, emp_001, for_002) values (1, 2, 'DINHEIRO OUTRA');"
        "insert into venda (ven_001, emp_001, ven_024) values (" + v + ", 2, 'B');"
        "insert into encerravenda (enc_001, emp_001, ven_001) values (7, 1, " + v + "), (7, 2, " + v + ");"
        "insert into encerravendaitem (emp_001, enc_001, ite_001, id_formapgto, ite_003, troco_dinheiro) values"
        " (1, 7, 1, 1, 42.10, 7.90), (1, 7, 2, 3, 0.01, 0), (1, 7, 3, 5, 10.00, 0), (2, 7, 1, 1, 99.00, 0)");
    const std::vector<ParcelaReimpressao> p = ParcelasReimpressao(id);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].id_formapgto, 1);
    EXPECT_EQ(p[0].desc_fpag, "DINHEIRO");
    EXPECT_DOUBLE_EQ(p[0].valor, 50.00);
    EXPECT_DOUBLE_EQ(p[0].troco_dinheiro, 7.90);
    EXPECT_EQ(p[1].desc_fpag, "PIX");
    EXPECT_DOUBLE_EQ(p[1].valor, 10.00);
    // A sale number without a closing gives an empty list, not an error.
    EXPECT_TRUE(ParcelasReimpressao(id + 1).empty());
}

// The queue is read from the configuration file here, under CAMIMPCAIXA, as ImprimeProdutosVenda
// takes nothing but the sale.
TEST_F(CupomVenda, TicketsDeProdutoUmPorUnidadeSoDaEmpresaESoDeLinhasAtivas) {
    CupsTestServer& cups = CupsTestServer::Instance();
    GravaTextoXML("CAMIMPCAIXA", cups.Queue(), ArquivoConfiguracao());
    CriaEmpresa(2, "OUTRA EMPRESA");
    const int id = NovaVenda({{kXBurguer, 2, 20.0}, {kRefri, 1, 6.0}, {kQueijo, 0.35, 50.0}, {kSuco, 1, 8.5}}, 1);
    const std::string v = std::to_string(id);
    // The same sale and product ids in another company, and a cancelled line.
    Sql("update vendaitem set sit_001 = 2 where ven_001 = " + v + " and ite_001 = 2;"
        "update vendaitem set ite_006 = 'BEM GELADO' where ven_001 = " + v + " and ite_001 = 4;"
        "insert into materiais (mat_001, emp_001, mat_003, mat_004) values (1, 2, 'PRODUTO DA OUTRA', 1);"
        "insert into venda (ven_001, emp_001, ven_024) values (" + v + ", 2, 'B');"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002) values (2, " + v + ", 1, 1, 3)");
    const size_t antes = cups.Output().size();
    ImprimeProdutosVenda(id);
    int jobs = 0;
    const std::string texto = JobsDaFila(antes, 3, jobs);
    EXPECT_EQ(jobs, 3) << texto;  // 2 x X-BURGUER, 1 x SUCO; 0.35 kg of cheese prints none
    EXPECT_EQ(Ocorrencias(texto, "1 x X-BURGUER"), 2u) << texto;
    EXPECT_EQ(Ocorrencias(texto, "1 x SUCO NATURAL"), 1u) << texto;
    EXPECT_NE(texto.find("BEM GELADO"), std::string::npos) << texto;
    EXPECT_NE(texto.find("PEDIDO " + v), std::string::npos) << texto;
    for (const char* ausente : {"REFRIGERANTE", "QUEIJO", "PRODUTO DA OUTRA"})
        EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente;
}

}  // namespace
}  // namespace vantre::test
