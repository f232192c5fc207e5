// The non-fiscal sale coupon: its two layouts against golden files, and its preview and printing
// through the role's receipt printer.

#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TelasTeste.h"
#include "base/DataSet.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/SettingsStore.h"
#include "base/Workstation.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterClass.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "shell/db/uProjeto.h"
#include "shell/menu/uMenu.h"
#include "shell/printing/CupomPOS.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/printing/uVisualizaRelatorioTexto.h"
#include "support/Golden.h"

namespace vantre::test {
namespace {

using Linha = std::vector<Variant>;

// Builds an in-memory dataset from field definitions and rows. Cells are matched to fields by
// position, so a row must list its values in the order of `campos`; a shorter row leaves its last
// fields unset.
TMemDataSet Tabela(std::vector<TFieldDef> campos, const std::vector<Linha>& linhas) {
    TMemDataSet ds(std::move(campos));
    for (const Linha& l : linhas) {
        ds.Append();
        for (size_t i = 0; i < l.size(); ++i) ds.SetValue(int(i), l[i]);
    }
    // Appending leaves the cursor on the last row; the coupon's code gets the dataset on its first
    // one, as from a freshly opened query.
    ds.First();
    return ds;
}

// A golden file of this folder.
std::string Golden(const std::string& nome, const std::string& atual) {
    // The folder is found from this source file's path, not from the working directory of the test
    // run.
    return test::Golden(std::filesystem::path(__FILE__).parent_path() / "golden", nome, atual);
}

// One sale of each kind the coupon tells apart, with everything a coupon can show.
struct Venda {
    // The datasets are owned here and Dados() hands out their addresses, so a Venda has to outlive
    // the DadosCupomPOS taken from it and must not be moved meanwhile.
    TMemDataSet venda, cliente, itens, opcionais, fracionados, opcionais_fracionados, pagamentos, parcelas;

    explicit Venda(const std::string& tipo) {
        // The totals agree with one another: 81.50 of items - 5.00 discount + 2.00 surcharge =
        // 78.50, the two payments of 50.00 leave 21.50 change, and the two instalments of 39.25
        // add up to 78.50 again. Changing one of them means changing the others and the golden
        // files.
        venda = Tabela({{"tipo_venda"}, {"nro_venda", TFieldType::Integer}, {"numero_cupom", TFieldType::Integer},
                        {"data_abertura", TFieldType::DateTime}, {"data_atual", TFieldType::DateTime},
                        {"nome_vendedor"}, {"descricao_mesa"}, {"b_taxa_entrega", TFieldType::Boolean},
                        {"nome_cliente"}, {"endereco"}, {"observacoes"}, {"total_couvert", TFieldType::Float},
                        {"nro_pessoas", TFieldType::Integer}, {"valor_pessoa", TFieldType::Float},
                        {"total_itens", TFieldType::Float}, {"valor_desconto_itens", TFieldType::Float},
                        {"desconto", TFieldType::Float}, {"acrescimo", TFieldType::Float},
                        {"valor_tx", TFieldType::Float}, {"valor_total_venda", TFieldType::Float},
                        {"nro_itens", TFieldType::Integer}, {"valor_troco", TFieldType::Float}},
                       {{tipo, 57, 812, EncodeDateTime(2026, 12, 15, 19, 5, 0), EncodeDateTime(2026, 12, 15, 19, 42, 0),
                         "VITOR", "MESA 07", false, "PEDRO ALVES", "RUA DO PORTO 12", "SEM CEBOLA", 12.0, 3, 31.17,
                         81.50, 1.50, 5.00, 2.00, 8.15, 78.50, 5, 21.50}});
        cliente = Tabela({{"nome"}, {"endereco"}, {"bairro"}, {"cidade_desc"}, {"telefone1"}, {"cpf"},
                          {"endereco_numero"}, {"endereco_complemento"}, {"endereco_referencia"}, {"telefone2"},
                          {"celular1"}},
                         {{"MARIA DA SILVA", "RUA DAS PALMEIRAS 45", "JARDIM", "CAMPINAS", "(19) 3232-1111",
                           "52998224725", "45", "APTO 3", "PERTO DA PADARIA", "(19) 3232-2222", "(19) 99999-0000"}});
        // The numbers 1, 2 and 4 have a gap on purpose of the data: options are tied to a line by
        // nro_item, not by its position. The second name is long and the third has a weighed
        // quantity, 50.00 x 0.255 = 12.75.
        itens = Tabela({{"nro_item", TFieldType::Integer}, {"descricao_item"}, {"vlrvenda", TFieldType::Float},
                        {"qtdevenda", TFieldType::Float}, {"valor_total", TFieldType::Float}},
                       {{1, "X-BURGUER", 20.0, 2.0, 40.0},
                        {2, "REFRIGERANTE LATA 350ML SABOR GUARANA", 6.0, 1.0, 6.0},
                        {4, "QUEIJO PRATO", 50.0, 0.255, 12.75}});
        opcionais = Tabela({{"id_vendaitem", TFieldType::Integer}, {"descricao"}},
                           {{1, "Obs: SEM CEBOLA"},
                            {1, "Opcional: BACON (Valor:         6.00)"},
                            {2, "Obs: GELADO, COM GELO E LIMAO, SEM CANUDO, COPO DE VIDRO"}});
        fracionados = Tabela({{"nro_item", TFieldType::Integer}, {"item_fracionado", TFieldType::Integer},
                              {"descricao_item"}, {"vlrvenda", TFieldType::Float}, {"qtd_fracao"},
                              {"valor_total", TFieldType::Float}},
                             {{5, 1, "PIZZA CALABRESA (GRANDE)", 25.0, "1/2", 12.5},
                              {6, 1, "PIZZA MUSSARELA (GRANDE)", 22.5, "1/2", 11.25},
                              {7, 2, "PIZZA PORTUGUESA (MEDIA)", 13.33, "1/3", 4.44}});
        opcionais_fracionados = Tabela({{"id_vendaitem", TFieldType::Integer}, {"descricao"}},
                                       {{5, "Obs: BEM PASSADA"}, {6, "Opcional: BORDA RECHEADA (Valor:         4.00)"}});
        pagamentos = Tabela({{"desc_formapag"}, {"valor", TFieldType::Float}},
                            {{"DINHEIRO", 50.0}, {"CARTAO POS", 50.0}});
        parcelas = Tabela({{"documento"}, {"data_vencimento", TFieldType::DateTime}, {"valor", TFieldType::Float}},
                          {{"57-1", EncodeDate(2027, 1, 15), 39.25}, {"57-2", EncodeDate(2027, 2, 15), 39.25}});
    }

    // Connects every dataset; a test then sets to null the ones its kind of sale goes without.
    // Nothing is copied, so later changes to the Venda's rows show through these pointers.
    DadosCupomPOS Dados() {
        DadosCupomPOS d;
        d.dsVenda = &venda;
        d.dsDadosCliente = &cliente;
        d.dsVendaItem = &itens;
        d.dsVendaItemOpcional = &opcionais;
        d.dsVendaItemFracionadoRep = &fracionados;
        d.dsVendaItemFracionadoOpcional = &opcionais_fracionados;
        d.dsParcelasPagamentos = &pagamentos;
        d.dsCreceberFiado = &parcelas;
        return d;
    }
};

// Fixed company, operator and version, so that the golden texts depend on neither the database nor
// the build.
ContextoCupomPOS Contexto() {
    ContextoCupomPOS c;
    c.emp_003 = "LANCHONETE TESTE";
    c.cep_004 = "RUA DAS FLORES";
    c.emp_007 = "100";
    c.cep_003 = "CENTRO";
    c.emp_013 = "(11) 3333-4444";
    c.celular = "(11) 98888-7777";
    c.operador = "ANA";
    c.rodape = "Vantre Sistemas - www.vantre.com.br";
    c.versao = "0.1.0";
    return c;
}

// One golden file with the sale type and paper width that produce it. `ajusta` runs after Dados(),
// and may change both the rows and the pointers or options.
struct CasoCupom {
    const char* golden;
    const char* tipo;
    int colunas;
    std::function<void(Venda&, DadosCupomPOS&)> ajusta;
};

// Runs the sale kinds through the 48 and 42 column layouts and compares the complete text, so a
// moved space or line break is enough to fail.
TEST(CupomPOSTexto, CadaTipoDeVendaNasDuasLarguras) {
    const auto balcao = [](Venda& v, DadosCupomPOS& d) {
        d.dsDadosCliente = nullptr;
        d.dsCreceberFiado = nullptr;
        d.mensagem_final = "OBRIGADO PELA PREFERENCIA";
        d.mensagem_comanda = "COMANDA: 57";
    };
    // A sale on credit keeps the customer and the instalments. Assigning to v.pagamentos replaces
    // the rows inside the same object, which keeps d.dsParcelasPagamentos valid; the payment
    // equals the total of 78.50, hence no change.
    const auto fiado = [](Venda& v, DadosCupomPOS& d) {
        d.variacao_relatorio = 2;
        v.pagamentos = Tabela({{"desc_formapag"}, {"valor", TFieldType::Float}}, {{"FIADO", 78.50}});
        v.venda.SetValue("valor_troco", 0.0);
    };
    const auto pdv = [](Venda& v, DadosCupomPOS& d) {
        d.dsDadosCliente = nullptr;
        d.dsCreceberFiado = nullptr;
        d.dsVendaItemFracionadoRep = nullptr;
    };
    const auto prefechamento = [](Venda& v, DadosCupomPOS& d) {
        d.dsDadosCliente = nullptr;
        d.dsCreceberFiado = nullptr;
        d.Pre_Fechamento = true;
        d.mensagem_couvert = "Couvert artistico";
        d.mensagem_final = "TAXA DE SERVICO OPCIONAL";
    };
    const auto delivery = [](Venda& v, DadosCupomPOS& d) {
        d.dsCreceberFiado = nullptr;
        d.dsVendaItemFracionadoRep = nullptr;
        d.entregador_delivery = "CARLOS";
    };
    // Builds on the plain delivery and switches one thing, so its golden file differs from that
    // one by the suppressed header and footer alone.
    const auto delivery_suprimido = [&](Venda& v, DadosCupomPOS& d) {
        delivery(v, d);
        d.suprimir_cabecalho_rodape_cupom = true;
    };
    const auto delivery_sem_cliente = [&](Venda& v, DadosCupomPOS& d) {
        delivery(v, d);
        d.dsDadosCliente = nullptr;
    };
    // The second entry gives the type as a lower-case "b", so the letter's case is covered along
    // with the narrow layout.
    const CasoCupom casos[] = {
        {"cupom_balcao_48.txt", "B", 48, balcao},
        {"cupom_balcao_42.txt", "b", 42, balcao},
        {"cupom_fiado_48.txt", "B", 48, fiado},
        {"cupom_fiado_42.txt", "B", 42, fiado},
        {"cupom_pdv_48.txt", "P", 48, pdv},
        {"cupom_pdv_42.txt", "P", 42, pdv},
        {"cupom_mesa_prefechamento_48.txt", "M", 48, prefechamento},
        {"cupom_comanda_fechada_48.txt", "C", 48, [](Venda&, DadosCupomPOS& d) { d.dsDadosCliente = nullptr; }},
        {"cupom_mesa_42.txt", "M", 42, prefechamento},
        {"cupom_delivery_48.txt", "D", 48, delivery},
        {"cupom_delivery_42.txt", "D", 42, delivery},
        {"cupom_delivery_suprimido_48.txt", "D", 48, delivery_suprimido},
        {"cupom_delivery_sem_cliente_42.txt", "D", 42, delivery_sem_cliente},
    };
    for (const CasoCupom& c : casos) {
        // A new sale for each case, because an adjustment may overwrite rows and would otherwise
        // leak into the next coupon.
        Venda v(c.tipo);
        DadosCupomPOS d = v.Dados();
        c.ajusta(v, d);
        const std::string texto = TextoCupomPOS(d, Contexto(), c.colunas);
        EXPECT_EQ(texto, Golden(c.golden, texto)) << c.golden;
    }
}

// The steps share one sale and one context: once usa_touch is set it stays on for the checks after
// it.
TEST(CupomPOSTexto, TaxaToqueLarguraInvalidaECamposAusentes) {
    // A checkout sale shows its surcharge under "Acréscimos (+)"; while the touch screens are on,
    // the service or delivery fee takes its place.
    Venda v("P");
    DadosCupomPOS d = v.Dados();
    ContextoCupomPOS c = Contexto();
    // 2,00 is the row's acrescimo; the 8,15 expected further down is its valor_tx.
    EXPECT_NE(TextoCupomPOS(d, c, 48).find("Acréscimos (+)........................:     2,00\r\n"), std::string::npos);
    c.usa_touch = true;
    EXPECT_NE(TextoCupomPOS(d, c, 48).find("Acréscimos (+)........................:     8,15\r\n"), std::string::npos);

    // The datasets are left on the rows they were on.
    v.itens.SetRecNo(2);
    v.pagamentos.SetRecNo(1);
    TextoCupomPOS(d, c, 42);
    EXPECT_EQ(v.itens.RecNo(), 2);
    EXPECT_EQ(v.pagamentos.RecNo(), 1);

    // Widths other than 42 and 48 give an empty text, not an exception and not the nearest layout.
    for (int colunas : {40, 0, 80}) EXPECT_EQ(TextoCupomPOS(d, c, colunas), "") << colunas;

    // A caller's dataset without a field the coupon reads.
    TMemDataSet sem_total = Tabela({{"desc_formapag"}}, {{"DINHEIRO"}});
    d.dsParcelasPagamentos = &sem_total;
    // The missing "valor" field has to surface as an error; read as zero it would print a coupon
    // with a wrong payment.
    EXPECT_THROW(TextoCupomPOS(d, c, 48), EDatabaseError);
}

// Prints through the shared receipt printer with a file as its port, which lets a test compare the
// bytes a role's printer would receive.
class CupomPOSImpressao : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        RegistraTelasShell();
        CriaEmpresa(1, "LANCHONETE TESTE LTDA");
        Sql("update empresas set emp_003='LANCHONETE TESTE', cep_004='RUA DAS FLORES', emp_007='100',"
            " cep_003='CENTRO', emp_013='(11) 3333-4444', celular='(11) 98888-7777' where emp_001=1");
        ProjetoAtual().iEmp = 1;
        ProjetoAtual().sUsuario = "ANA";
        ProjetoAtual().sInfoDevSistema1 = "Vantre Sistemas - www.vantre.com.br";
        CriaArquivoConfiguracao(ArquivoConfiguracao(), "1");
        // The role CAIXA gets its own settings file; the file has to be created before the values
        // below are written into it.
        const std::string arq = ArquivoConfigImpressoraPOS("CAIXA");
        CriaConfigImpressoraPOS(arq);
        GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
        GravaTextoXML("PORTA", pasta.File("caixa.prn"), arq);
        GravaNumeroXML("COLUNAS", 42, arq);
        GravaNumeroXML("PAGINADECODIGO", int(pc850), arq);
        GravaLogicoXML("TRADUZIRTAGS", true, arq);
    }
    void TearDown() override {
        // The printer is shared by the process, so it is closed before the base class tears down
        // and does not stay active for the next test.
        if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
        TelasTeste::TearDown();
    }
    // Closes the printer before reading, so no job is open on the file. A file that does not exist
    // reads as empty, which lets "nothing printed" be compared with "".
    std::string Saida() {
        if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
        return pasta.Exists("caixa.prn") ? pasta.Read("caixa.prn") : std::string();
    }
    // Passes null for the customer and for the instalments; an expected text built with
    // TextoCupomPOS needs the same two set to null.
    void Imprime(Venda& v, const std::string& papel, int vias, bool previa) {
        ImprimeCupomPOS(&v.venda, nullptr, &v.itens, &v.opcionais, &v.fracionados, &v.opcionais_fracionados,
                        &v.pagamentos, nullptr, 1, "", "", "", false, "", papel, vias, false, previa);
    }
};

// Follows one counter sale through the context read from the company's row, the preview, the
// number of copies and a role without settings.
TEST_F(CupomPOSImpressao, ContextoDaEmpresaPreviaViasEPapelSemArquivo) {
    const ContextoCupomPOS c = ContextoCupomAtual();
    EXPECT_EQ(c.emp_003, "LANCHONETE TESTE");
    EXPECT_EQ(c.cep_004 + "|" + c.emp_007 + "|" + c.cep_003 + "|" + c.emp_013 + "|" + c.celular,
              "RUA DAS FLORES|100|CENTRO|(11) 3333-4444|(11) 98888-7777");
    EXPECT_EQ(c.operador, "ANA");
    EXPECT_EQ(c.versao, VersaoArquivo(""));
    EXPECT_FALSE(c.usa_touch);

    Venda v("B");
    DadosCupomPOS d = v.Dados();
    d.dsDadosCliente = nullptr;
    d.dsCreceberFiado = nullptr;
    const std::string esperado = TextoCupomPOS(d, c, 42);  // the role's printer has 42 columns

    // The preview shows the role's coupon and prints nothing by itself, whatever the copies.
    std::string mostrado = "nada";
    // Registers the answer to the preview screen, and is called again before each preview.
    // `mostrado` starts as "nada" so that a preview that did not open cannot pass for an empty
    // one.
    const auto previa = [&] {
        dialogs.OnModal("TfrmVisualizaRelatorioTexto", [&](ModalScreen& s) {
            auto& t = TelaDe<TfrmVisualizaRelatorioTexto>(s);
            mostrado = t.str_impressao;
            EXPECT_EQ(t.impressora, "CAIXA");
            return 2;
        });
    };
    previa();
    // The role goes in as "caixa" while the screen is expected to name "CAIXA"; the zero copies
    // must not hold back the preview.
    Imprime(v, "caixa", 0, true);
    EXPECT_EQ(mostrado, esperado);
    EXPECT_EQ(Saida(), "");
    // A printer of 40 columns has no layout: the coupon is empty.
    GravaNumeroXML("COLUNAS", 40, ArquivoConfigImpressoraPOS("CAIXA"));
    previa();
    Imprime(v, "CAIXA", 1, true);
    EXPECT_EQ(mostrado, "");
    GravaNumeroXML("COLUNAS", 42, ArquivoConfigImpressoraPOS("CAIXA"));

    // No copies: nothing printed; two copies: the coupon twice.
    Imprime(v, "CAIXA", 0, false);
    EXPECT_EQ(Saida(), "");
    Imprime(v, "CAIXA", 1, false);
    const std::string uma = Saida();
    ASSERT_FALSE(uma.empty());
    // Empties the port's file, so that what is read next comes from the two-copy call alone.
    pasta.Write("caixa.prn", "");
    Imprime(v, "CAIXA", 2, false);
    EXPECT_EQ(Saida(), uma + uma);

    // A role without its settings file: the 48-column text would be built, the printer's message
    // is shown and nothing is printed.
    EXPECT_EQ(ColunasImpressoraPOS("DELIVERY"), 48);
    // Counting the messages beforehand shows that this call added exactly one, whatever was shown
    // earlier in the test.
    const size_t antes = dialogs.Shown().size();
    Imprime(v, "DELIVERY", 1, false);
    ASSERT_EQ(dialogs.Shown().size(), antes + 1);
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao iniciar a impressora! Detalhes:", 0), 0u);
}

}  // namespace
}  // namespace vantre::test
