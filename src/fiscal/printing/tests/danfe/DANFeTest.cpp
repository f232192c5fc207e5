// The A4 DANFE read back as a person would: its PDF's text in band order, its properties, its bar
// codes, the stamps and marks of each status, the grids and their overflow, and the runs of
// several notes (one preview job numbered per note, one file per note, one chained stream).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/messages/InutNFe.h"
#include "fiscal/printing/tests/danfe/DANFeTeste.h"
#include "fiscal/transport/DFeExceptions.h"

namespace vantre::test {
namespace {

// Prints one authorised note and reads the file back: its name, the text in band order, the page
// count, the words that must be missing and the document properties.
TEST(DANFeRetrato, MostraOsBlocosNaOrdemDasBandasComOsValoresDaNota) {
    DANFeTeste t;
    TNFe& n = t.Nota();
    const std::string pdf = t.PDF(n);
    ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
    // The folder and the name are joined without a separator, so PathPDF() has to end with one.
    EXPECT_EQ(pdf, t.danfe.PathPDF() + Chave(n) + "-nfe.pdf");
    const std::string texto = TextoPDF(pdf);
    // Some values are listed twice on purpose: number and series are expected in the receipt stub
    // and again in the header after the issuer's data.
    NaOrdem(texto, {"RECEBEMOS DE DISTRIBUIDORA SABOR INDUSTRIA E COMERCIO LTDA OS PRODUTOS",
                    "VALOR TOTAL: R$ 1.050,00", "Nº 000.000.045", "SÉRIE 001", "IDENTIFICAÇAO DO EMITENTE",
                    "DISTRIBUIDORA SABOR INDUSTRIA E", "RUA DAS FLORES, 100 LOJA 2 - CENTRO - CEP:01001-000",
                    "TEL: (11)3333-4444", "DANFE", "Nº 000.000.045", "SÉRIE 001", "fl. 1/1",
                    FormatarChaveAcesso(Chave(n)), "VENDA DE MERCADORIA", "135260000654321 15/12/2026 12:31:10",
                    "DESTINATÁRIO / REMETENTE", "MERCADO BOM PRECO LTDA", "11.444.777/0001-61", "15/12/2026",
                    "AVENIDA BRASIL, 2500", "13015-000", "CAMPINAS", "(19)3232-1000", "244.040.910.115", "14:00:00",
                    "DUPLICATAS", "001", "14/01/2027", "525,00", "002", "13/02/2027", "CÁLCULO DO IMPOSTO",
                    "1.000,00", "180,00", "312,40", "50,00", "1.050,00", "TRANSPORTADOR / VOLUMES TRANSPORTADOS",
                    "TRANSPORTES RAPIDOS LTDA", "0 - REMETENTE", "ABC1D23", "04.252.011/0001-10", "OSASCO", "ISENTO",
                    "QUANTIDADE", "10", "4", "1", "CAIXA", "FARDO", "PALETE", "SABOR", "SABOR", "F-01", "85,250",
                    "21,500", "310,750", "81,600", "20,000", "DADOS DO PRODUTO / SERVIÇOS", "A-300", "MOLHO DE TOMATE TRADICIONAL CX 24X340G",
                    "21032010", "000", "5.102", "UN", "10,00", "100,00", "1.000,00", "DADOS ADICIONAIS",
                    "INFORMAÇÕES COMPLEMENTARES", "Pedido PC-7781", "RESERVADO AO FISCO", "Vantre - vantre.com.br"});
    EXPECT_EQ(PaginasPDF(pdf), 1);
    // no stamp, no status text, no homologation mark for an authorised note in production
    for (const char* ausente : {"CANCELADA", "DENEGADA", "HOMOLOGAÇÃO", "NÃO ENVIADA", "CONTINUAÇÃO DAS"})
        EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente;

    EXPECT_EQ(InfoPDF(pdf, "Title"), "DANFE - Nota fiscal nº 000.000.045");
    EXPECT_EQ(InfoPDF(pdf, "Keywords"), "Número:000.000.045; Data de emissão: 15/12/2026; Destinatário: MERCADO BOM "
                                        "PRECO LTDA; CNPJ: 11.444.777/0001-61; Valor total: 1.050,00");
    EXPECT_EQ(InfoPDF(pdf, "Author"), "Vantre - vantre.com.br");
    SalvarPrimeiraPagina(pdf, "danfe-retrato");
}

// Decodes the bar codes from the PDF itself instead of trusting the printed digits. A normal note
// carries its access key; an FS-DA note carries that key and a second code of 36 digits.
TEST(DANFeRetrato, OCodigoDeBarrasLeAChaveEAContingenciaFSDALeOs36Digitos) {
    DANFeTeste t;
    TNFe& normal = t.Nota();
    EXPECT_TRUE(LeCodigo(t.PDF(normal), Chave(normal)));

    // Clearing procNFe takes the authorisation off the note, so the contingency block is what the
    // page has to show. Number 46 keeps this note apart from the normal one in the same fixture.
    TNFe& fsda = t.Nota([](TNFe& n) {
        n.Ide.tpEmis = teFSDA;
        n.Ide.dhCont = EncodeDateTime(2026, 12, 15, 11, 0, 0);
        n.Ide.xJust = "SEFAZ FORA DO AR POR MAIS DE DUAS HORAS";
        n.procNFe = TProcNFe();
    }, 46);
    // Generated after the note is complete, so that the key under test comes from the same data
    // that is printed.
    const std::string contingencia = t.nfe.GerarChaveContingencia(fsda);
    ASSERT_EQ(contingencia.size(), 36u);
    const std::string pdf = t.PDF(fsda);
    // Both codes have to be readable in the same file; finding one of them is not enough.
    EXPECT_TRUE(LeCodigo(pdf, Chave(fsda)));
    EXPECT_TRUE(LeCodigo(pdf, contingencia));
    const std::string texto = TextoPDF(pdf);
    NaOrdem(texto, {"DADOS DA NF-E", FormatarChaveAcesso(contingencia),
                    "DANFE em Contingência - Impresso em decorrência de problemas técnicos",
                    "Data / Hora da entrada em contingência: 15/12/2026 11:00:00 Motivo contingência: SEFAZ FORA"});
}

// Seventy items run from A-300 to A-369, enough to need a second page. The sheet numbers must
// count 1/2 and 2/2, and the item grid must go on under its continuation title.
TEST(DANFeRetrato, UmaNotaDeDuasPaginasNumeraAsFolhasEContinuaOsItens) {
    DANFeTeste t;
    TNFe& n = t.Nota([](TNFe& nota) { ComItens(nota, 70); });
    const std::string pdf = t.PDF(n);
    ASSERT_EQ(PaginasPDF(pdf), 2);
    // The pages are read apart because the checks below depend on which page a band appears on.
    const std::string p1 = TextoPagina(pdf, 1), p2 = TextoPagina(pdf, 2);
    EXPECT_NE(p1.find("fl. 1/2"), std::string::npos);
    EXPECT_NE(p2.find("fl. 2/2"), std::string::npos);
    NaOrdem(p1, {"RECEBEMOS DE", "DESTINATÁRIO / REMETENTE", "DADOS DO PRODUTO / SERVIÇOS", "A-300", "DADOS ADICIONAIS"});
    NaOrdem(p2, {FormatarChaveAcesso(Chave(n)), "CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS", "A-369"});
    // These bands belong to the first sheet alone; finding one on page 2 would mean it is repeated
    // there.
    for (const char* soPrimeira : {"RECEBEMOS DE", "DESTINATÁRIO / REMETENTE", "DADOS ADICIONAIS", "CÁLCULO DO IMPOSTO"})
        EXPECT_EQ(p2.find(soPrimeira), std::string::npos) << soPrimeira;
    // every item once, in order
    std::vector<std::string> codigos;
    for (int i = 0; i < 70; ++i) codigos.push_back(i == 0 ? "A-300" : "A-" + std::to_string(300 + i));
    // Joining the two texts lets the sequence run across the page break, so an item lost between
    // the sheets breaks the order.
    NaOrdem(p1 + p2, codigos);
    SalvarPrimeiraPagina(pdf, "danfe-retrato-duas-paginas");
}

// ---- The statuses, marks and grids -------------------------------------------------------------

struct Caso {
    // Becomes the suffix of the generated test name, so it must be unique and made of letters and
    // digits, as googletest requires.
    const char* nome;
    TpcnTipoImpressao layout;
    // Changes the note before it is printed; null leaves the fixture's standard note as it is.
    std::function<void(TNFe&)> montar;
    // Changes the component's settings, after the layout is chosen; null keeps the defaults.
    std::function<void(TDAZaNFeDANFeRL&)> ajustar;
    std::vector<std::string> pagina1;   // in order
    std::vector<std::string> ausentes;  // on every page
    // Empty means that page 2 is not read at all, and then ausentesPagina2 is not checked either.
    std::vector<std::string> pagina2 = {};
    std::vector<std::string> ausentesPagina2 = {};
    // Prints with the component's Cancelada switch on, as opposed to a cancelled status in the
    // note itself.
    bool cancelado = false;
};

// Replaces the instalments with predictable ones: number i in three digits, due i days after
// 01/01/2027, worth 10 + i. The 61st is therefore 061, due 03/03/2027, 71,00, which is the text
// the overflow case looks for.
void Duplicatas(TNFe& n, int quantas) {
    n.Cobr.Dup.Clear();
    for (int i = 1; i <= quantas; ++i) {
        auto& d = n.Cobr.Dup.New();
        d.nDup = ZerosEsquerda(i, 3);
        d.dVenc = EncodeDate(2027, 1, 1) + double(i);
        d.vDup = 10 + i;
    }
}

// Odd payments are cash and even ones cheques, worth 100 + i. With 17 of them, the 16th is a
// cheque of 116,00 and the 17th is cash of 117,00.
void Pagamentos(TNFe& n, int quantos) {
    n.pag.Clear();
    for (int i = 1; i <= quantos; ++i) {
        auto& p = n.pag.New();
        p.tPag = i % 2 ? fpDinheiro : fpCheque;
        p.vPag = 100 + i;
    }
}

// Builds the numbers 001 up to ate in the same format Duplicatas uses, for the part of the list
// that has to fit in the grid.
std::vector<std::string> NumerosDuplicatas(int ate) {
    std::vector<std::string> r;
    for (int i = 1; i <= ate; ++i) r.push_back(ZerosEsquerda(i, 3));
    return r;
}

// googletest finds this by argument lookup, so it must stay in the same namespace as Caso. Without
// it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class DANFeCasos : public ::testing::TestWithParam<Caso> {};

// Runs one row of the table: choose the layout, adjust the component, build the note, print it,
// then check page 1 in order, the forbidden texts over the whole document and, when the row asks
// for it, page 2.
TEST_P(DANFeCasos, ImprimeOQueOCasoPede) {
    const Caso& c = GetParam();
    DANFeTeste t;
    // The layout comes before ajustar because portrait refuses the EAN column, and a later switch
    // to landscape does not restore a refused request.
    t.danfe.SetTipoDANFE(c.layout);
    if (c.ajustar) c.ajustar(t.danfe);
    TNFe& n = t.Nota([&](TNFe& nota) {
        if (c.montar) c.montar(nota);
    });
    // This path leaves the note's status authorised, so the stamp has to come from the component
    // alone.
    if (c.cancelado) {
        t.danfe.Cancelada = true;
    }
    const std::string pdf = t.PDF(n);
    t.danfe.Cancelada = false;
    const std::string p1 = TextoPagina(pdf, 1);
    NaOrdem(p1, c.pagina1);
    const std::string todo = TextoPDF(pdf);
    // Checked over every page, so a text that moved from page 1 to a later one still counts as
    // present.
    for (const std::string& a : c.ausentes) EXPECT_EQ(Espacos(todo).find(a), std::string::npos) << a;
    if (!c.pagina2.empty()) {
        const std::string p2 = TextoPagina(pdf, 2);
        NaOrdem(p2, c.pagina2);
        for (const std::string& a : c.ausentesPagina2) EXPECT_EQ(Espacos(p2).find(a), std::string::npos) << a;
    }
}

// The two places differ on purpose. The pick-up has a number and a complement and prints as "RUA
// DO DEPOSITO, 5 - GALPAO 3"; the delivery has number "0" and no complement, and must not print as
// "RUA DIREITA, 0".
void LocaisDeRetiradaEEntrega(TNFe& n) {
    n.Retirada.CNPJCPF = "11222333000181";
    n.Retirada.xNome = "DEPOSITO SABOR";
    n.Retirada.xLgr = "RUA DO DEPOSITO";
    n.Retirada.nro = "5";
    n.Retirada.xCpl = "GALPAO 3";
    n.Retirada.xMun = "GUARULHOS";
    n.Retirada.UF = "SP";
    n.Entrega.xNome = "LOJA CENTRO";
    n.Entrega.xLgr = "RUA DIREITA";
    n.Entrega.nro = "0";
    n.Entrega.xMun = "CAMPINAS";
    n.Entrega.UF = "SP";
}

// The first list is taken by value and extended, so the caller's list is untouched. Nested calls
// put fixed texts before and after a generated run of numbers.
std::vector<std::string> Junta(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The overflow rows go one past what a grid holds: 60 instalments in portrait, 15 in landscape and
// in the simplified layout, and 16 payments. The extra entry is not dropped but moves to a
// "(CONTINUAÇÃO)" text with the additional information. The lambda at the end turns nome into the
// test's name.
INSTANTIATE_TEST_SUITE_P(
    Status, DANFeCasos,
    ::testing::Values(
        Caso{"Cancelada101", tiRetrato, [](TNFe& n) { n.procNFe.cStat = 101; }, nullptr,
             {"NF-e CANCELADA", "NF-e CANCELADA", "DADOS DO PRODUTO"}, {"DENEGADA"}},
        Caso{"ImpressaComoCancelada", tiRetrato, nullptr, nullptr, {"NF-e CANCELADA", "NF-e CANCELADA"}, {}, {}, {}, true},
        Caso{"Denegada110", tiRetrato, [](TNFe& n) { n.procNFe.cStat = 110; }, nullptr,
             {"NF-e DENEGADA", "NF-e DENEGADA", "DADOS DO PRODUTO"}, {"CANCELADA"}},
        Caso{"NaoEnviada", tiRetrato, [](TNFe& n) { n.procNFe = TProcNFe(); }, nullptr,
             {"NF-E NÃO ENVIADA PARA SEFAZ", "NF-e NÃO PROTOCOLADA NA SEFAZ - SEM VALOR FISCAL"},
             {"PROTOCOLO DE AUTORIZAÇÃO DE USO", "Consulta de autenticidade"}},
        Caso{"Homologacao", tiRetrato, [](TNFe& n) { n.Ide.tpAmb = taHomologacao; }, nullptr,
             {"INFORMAÇÕES COMPLEMENTARES", "AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"}, {"NÃO ENVIADA"}},
        Caso{"SessentaEUmaDuplicatas", tiRetrato, [](TNFe& n) { Duplicatas(n, 61); }, nullptr,
             Junta(Junta({"DUPLICATAS"}, NumerosDuplicatas(60)),
                   {"DADOS ADICIONAIS", "DUPLICATAS (CONTINUAÇÃO): 061 03/03/2027 71,00", "Pedido PC-7781"}),
             {"062"}},
        Caso{"DezessetePagamentos", tiRetrato, [](TNFe& n) { Pagamentos(n, 17); },
             [](TDAZaNFeDANFeRL& d) { d.ExibeCampoDePagamento = eipQuadro; },
             {"PAGAMENTO", "Dinheiro", "101,00", "Cheque", "116,00", "DADOS ADICIONAIS",
              "PAGAMENTOS (CONTINUAÇÃO): Dinheiro 117,00"},
             {}},
        Caso{"SemDestinatarioTransportadorNemProtocolo", tiRetrato,
             [](TNFe& n) {
                 // Whole groups are replaced by default ones, so the recipient block has to keep
                 // its captions with empty values while the instalment block disappears.
                 n.Dest = TDest();
                 n.Transp = TTransp();
                 // Set after Transp is replaced, since the assignment above would wipe it; it is
                 // the source of "9 - SEM FRETE".
                 n.Transp.modFrete = mfSemFrete;
                 n.Cobr = TCobr();
             },
             nullptr, {"DESTINATÁRIO / REMETENTE", "NOME / RAZÃO SOCIAL", "9 - SEM FRETE", "DADOS DO PRODUTO"},
             {"DUPLICATAS", "MERCADO BOM PRECO"}},
        Caso{"InformacoesLongasContinuamNumaNovaFolha", tiRetrato,
             [](TNFe& n) {
                 // Numbered words between two markers show where the text was cut. Page 1 must
                 // begin with INICIO and palavra0; page 2 must end with palavra399 and FIM, and
                 // must not start the text over.
                 n.InfAdic.infCpl = "INICIO DAS INFORMACOES";
                 for (int i = 0; i < 400; ++i) n.InfAdic.infCpl += " palavra" + std::to_string(i);
                 n.InfAdic.infCpl += " FIM DAS INFORMACOES";
             },
             nullptr, {"INFORMAÇÕES COMPLEMENTARES", "INICIO DAS INFORMACOES palavra0 palavra1"}, {},
             {"fl. 2/2", "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES", "palavra399 FIM DAS INFORMACOES"},
             {"DADOS ADICIONAIS", "INICIO DAS INFORMACOES"}},
        Caso{"DestinatarioEstrangeiroENumeroZero", tiRetrato,
             [](TNFe& n) {
                 // With no CNPJ or CPF, the foreign identification has to take its place. Number
                 // "0" counts as no number, so the street is followed directly by the next caption
                 // instead of ", 0".
                 n.Dest.CNPJCPF.clear();
                 n.Dest.idEstrangeiro = "PASS-778899";
                 n.Dest.EnderDest.nro = "0";
             },
             nullptr, {"MERCADO BOM PRECO LTDA", "PASS-778899", "AVENIDA BRASIL BAIRRO / DISTRITO JARDIM AMERICA"}, {"AVENIDA BRASIL, 0"}},
        Caso{"RetiradaEEntrega", tiRetrato, LocaisDeRetiradaEEntrega, nullptr,
             {"DESTINATÁRIO / REMETENTE", "INFORMAÇÕES DO LOCAL DE RETIRADA", "DEPOSITO SABOR", "11.222.333/0001-81",
              "RUA DO DEPOSITO, 5 - GALPAO 3", "GUARULHOS", "INFORMAÇÕES DO LOCAL DE ENTREGA", "LOJA CENTRO",
              "RUA DIREITA", "DADOS DO PRODUTO"},
             {"RUA DIREITA, 0"}},
        Caso{"PaisagemRetiradaEEntrega", tiPaisagem, LocaisDeRetiradaEEntrega, nullptr,
             {"INFORMAÇÕES DE RETIRADA", "DEPOSITO SABOR", "TELEFONE / FAX", "RUA DO DEPOSITO, 5 - GALPAO 3",
              "INFORMAÇÕES DE ENTREGA", "LOJA CENTRO", "DADOS DO PRODUTO"},
             {}},
        Caso{"PaisagemComEAN", tiPaisagem,
             [](TNFe& n) {
                 n.Det[0].Prod.cEAN = "7894900011517";
                 n.Transp.Vol.Clear();  // room for the item on page 1
             },
             [](TDAZaNFeDANFeRL& d) { d.SetExibeEAN(true); },
             {"CÓDIGO DO PROD. / SERV.", "EAN", "DESCRIÇÃO", "A-300", "7894900011517", "MOLHO DE TOMATE"}, {}},
        Caso{"RetratoNuncaMostraEAN", tiRetrato, [](TNFe& n) { n.Det[0].Prod.cEAN = "7894900011517"; },
             [](TDAZaNFeDANFeRL& d) { d.SetExibeEAN(true); }, {"A-300", "MOLHO DE TOMATE"}, {"7894900011517"}},
        Caso{"PaisagemComCanhotoSoNaPrimeira", tiPaisagem, [](TNFe& n) { ComItens(n, 40); }, nullptr,
             {"RECEBEMOS DE DISTRIBUIDORA SABOR", "DADOS DO PRODUTO / SERVIÇOS", "A-300"},
             {},
             {"FL. 2/2", "CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"},
             {"RECEBEMOS DE", "DATA DE RECEBIMENTO"}},
        Caso{"PaisagemDezesseisDuplicatas", tiPaisagem, [](TNFe& n) { Duplicatas(n, 16); }, nullptr,
             Junta(Junta({"DUPLICATA"}, NumerosDuplicatas(15)), {"DUPLICATAS (CONTINUAÇÃO): 016"}), {}},
        Caso{"SimplificadaSessentaEUmaDuplicatas", tiSimplificado, [](TNFe& n) { Duplicatas(n, 61); }, nullptr,
             Junta(Junta({"DUPLICATAS"}, NumerosDuplicatas(15)), {"Informações Adicionais:", "DUPLICATAS (CONTINUAÇÃO): 016"}),
             {}}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// Percentage and net total are both asked for in landscape. The percentage wins for that printing,
// but the component's own setting must survive it and apply again in the second run.
TEST(DANFePaisagem, DescontoPorPercentualNaoDesligaOTotalLiquidoDoComponente) {
    DANFeTeste t;
    t.danfe.SetTipoDANFE(tiPaisagem);
    t.danfe.ImprimeTotalLiquido = true;
    t.danfe.ImprimeDescPorPercentual = true;
    // The figures agree with each other: 100 off a product of 1.000 is 10%, and the note's total
    // drops from 1.050 to 950.
    TNFe& n = t.Nota([](TNFe& nota) {
        nota.Det[0].Prod.vDesc = 100;
        nota.Total.ICMSTot.vDesc = 100;
        nota.Total.ICMSTot.vNF = 950;
    });
    const std::string texto = TextoPDF(t.PDF(n));
    // the discount column as a percentage, the total column with the product value
    NaOrdem(texto, {"PERC.(%) DESCONTO", "A-300", "1.000,00", "10,00"});
    EXPECT_EQ(Espacos(texto).find("PERC.(%) LÍQUIDO"), std::string::npos);
    // Guards against the report switching the property off on the component while it works out its
    // columns.
    EXPECT_TRUE(t.danfe.ImprimeTotalLiquido);
    // without the percentage the component's net total applies again
    t.danfe.ImprimeDescPorPercentual = false;
    // Same note, second printing: the discount now shows as a value, 100,00, and the net column as
    // 1.000 - 100 = 900,00.
    NaOrdem(TextoPDF(t.PDF(n)), {"VALOR DESCONTO", "VALOR LÍQUIDO", "A-300", "100,00", "900,00"});
}

// Prints the same note twice, first as the full simplified layout and then as a label, which keeps
// the header, recipient, total and additional information but drops items, instalments and invoice
// data.
TEST(DANFeSimplificado, VinteItensNumaSoFolhaEAEtiquetaSoComCabecalhoETotal) {
    DANFeTeste t;
    t.danfe.SetTipoDANFE(tiSimplificado);
    TNFe& n = t.Nota([](TNFe& nota) {
        ComItens(nota, 20);
        // Number "0" must vanish from the issuer's address, which is expected as "RUA DAS FLORES,
        // LOJA 2" with nothing in between.
        nota.Emit.EnderEmit.nro = "0";
    });
    std::string pdf = t.PDF(n);
    ASSERT_EQ(PaginasPDF(pdf), 1);
    std::vector<std::string> ordem = {"DANFE Simplificado da NF-e", "CHAVE DE ACESSO", FormatarChaveAcesso(Chave(n)),
                                      "Protocolo de Autorização", "135260000654321 15/12/2026 12:31:10",
                                      "RUA DAS FLORES, LOJA 2, CENTRO, SAO PAULO/ SP", "EMISSÃO NORMAL",
                                      "Número: 000.000.045 - Série: 001", "Emissão: 15/12/2026 12:30:45",
                                      "DESTINATÁRIO", "MERCADO BOM PRECO LTDA", "Cst"};
    // The items are followed by their sequence numbers, 001 to 020, placed between the column
    // heading and the totals, so the whole page is checked in one pass.
    for (int i = 1; i <= 20; ++i) ordem.push_back(ZerosEsquerda(i, 3));
    for (const char* s : {"Qtde Total de Itens", "FATURA", "DUPLICATAS", "Valor aprox. dos tributos: 312,40",
                          "Informações Adicionais:"})
        ordem.push_back(s);
    NaOrdem(TextoPDF(pdf), ordem);

    // Only this switch changes; the layout stays simplified and the note is the same, so every
    // difference in the text comes from it.
    t.danfe.Etiqueta = true;
    pdf = t.PDF(n);
    const std::string etiqueta = TextoPDF(pdf);
    NaOrdem(etiqueta, {"DANFE Simplificado - Etiqueta", FormatarChaveAcesso(Chave(n)), "MERCADO BOM PRECO LTDA",
                       "VALOR TOTAL DA NOTA FISCAL: 1.050,00", "Informações Adicionais:"});
    for (const char* ausente : {"MOLHO", "DUPLICATAS", "FATURA", "Valor aprox.", "Qtde Total"})
        EXPECT_EQ(etiqueta.find(ausente), std::string::npos) << ausente;
    SalvarPrimeiraPagina(pdf, "danfe-etiqueta");
}

// ---- Several notes in one run ------------------------------------------------------------------

TEST(DANFeComponente, TresNotasVaoAUmaVisualizacaoNumeradaPorNota) {
    DANFeTeste t;
    // The references are used after more notes have been added, so they have to stay valid while
    // the component's list grows.
    TNFe& a = t.Nota(45);
    TNFe& b = t.Nota([](TNFe& n) { ComItens(n, 70); }, 46);
    TNFe& c = t.Nota(47);
    t.danfe.MostraPreview = true;
    TelasGravadas telas;
    // Called without a note, it prints every note that is loaded, here as a single preview.
    t.danfe.ImprimirDANFE();
    ASSERT_EQ(telas.Previas.size(), 1u);
    // The job takes its title from the first note, although it holds three.
    EXPECT_EQ(telas.Previas[0].Opcoes.Title, Chave(a));
    const std::string arquivo = telas.PDF(0, t.pasta.File("job.pdf"));
    // One page for note 45, two for note 46 and one for note 47. Sheet numbers start again with
    // each note, so page 3 of the job reads "fl. 2/2" and not "fl. 3/4".
    ASSERT_EQ(PaginasPDF(arquivo), 4);
    const std::string p[] = {TextoPagina(arquivo, 1), TextoPagina(arquivo, 2), TextoPagina(arquivo, 3),
                             TextoPagina(arquivo, 4)};
    NaOrdem(p[0], {"Nº 000.000.045", "fl. 1/1", FormatarChaveAcesso(Chave(a))});
    NaOrdem(p[1], {"Nº 000.000.046", "fl. 1/2", FormatarChaveAcesso(Chave(b))});
    NaOrdem(p[2], {"Nº 000.000.046", "fl. 2/2"});
    NaOrdem(p[3], {"Nº 000.000.047", "fl. 1/1", FormatarChaveAcesso(Chave(c))});
}

// MostraPreview is left alone here, so the run goes to the named queue. What the test server
// received is then saved and read back as a PDF.
TEST(DANFeComponente, SemVisualizacaoAsNotasVaoAFilaDaImpressora) {
    CupsTestServer& cups = CupsTestServer::Instance();
    DANFeTeste t;
    t.Nota(45);
    t.Nota(46);
    t.danfe.Impressora = cups.Queue();
    // The server is a shared instance whose output may already hold earlier jobs, so the size
    // before printing marks where this one starts.
    const size_t antes = cups.Output().size();
    t.danfe.ImprimirDANFE();
    const std::string saida = cups.WaitDocument(antes);
    ASSERT_GT(saida.size(), antes);
    // Keeps only what arrived after the mark: with 5000 bytes there before, the document starts at
    // offset 5000. Earlier jobs would otherwise spoil the page count.
    WriteFile(t.pasta.File("impresso.pdf"), saida.substr(antes));
    EXPECT_EQ(PaginasPDF(t.pasta.File("impresso.pdf")), 2);
    NaOrdem(TextoPDF(t.pasta.File("impresso.pdf")), {"Nº 000.000.045", "fl. 1/1", "Nº 000.000.046", "fl. 1/1"});
}

// Saving several notes produces one file per note, and ArquivoPDF() then lists all the paths.
TEST(DANFeComponente, DuasNotasEmPDFDaoDoisNomesEmArquivoPDF) {
    DANFeTeste t;
    TNFe& a = t.Nota(45);
    TNFe& b = t.Nota(46);
    t.danfe.ImprimirDANFEPDF();
    // The paths are joined by CR LF in the order of the notes, with no line break after the last;
    // code that splits the list depends on this form.
    const std::string esperado = t.danfe.PathPDF() + Chave(a) + "-nfe.pdf\r\n" + t.danfe.PathPDF() + Chave(b) + "-nfe.pdf";
    EXPECT_EQ(t.danfe.ArquivoPDF(), esperado);
    EXPECT_NE(TextoPDF(t.danfe.PathPDF() + Chave(b) + "-nfe.pdf").find("Nº 000.000.046"), std::string::npos);

    // with NomeDocumento each note keeps its own file: nota.pdf, nota_2.pdf
    t.danfe.SetNomeDocumento("nota.pdf");
    t.danfe.ImprimirDANFEPDF();
    // The first note takes the given name unchanged and the second gets "_2" before the extension.
    // Without the suffix the second file would overwrite the first.
    EXPECT_EQ(t.danfe.ArquivoPDF(), t.danfe.PathPDF() + "nota.pdf\r\n" + t.danfe.PathPDF() + "nota_2.pdf");
    EXPECT_NE(TextoPDF(t.danfe.PathPDF() + "nota.pdf").find("Nº 000.000.045"), std::string::npos);
    EXPECT_NE(TextoPDF(t.danfe.PathPDF() + "nota_2.pdf").find("Nº 000.000.046"), std::string::npos);
    // one note alone: the name as given
    t.danfe.ImprimirDANFEPDF(&b);
    EXPECT_EQ(t.danfe.ArquivoPDF(), t.danfe.PathPDF() + "nota.pdf");
}

// A stream has no file names to keep notes apart, so all of them go into one document: one page
// for note 45 and two for note 46, three in all.
TEST(DANFeComponente, OStreamRecebeAsNotasNumPDFSoNumeradoPorNota) {
    DANFeTeste t;
    t.Nota(45);
    t.Nota([](TNFe& n) { ComItens(n, 70); }, 46);
    std::ostringstream stream;
    t.danfe.ImprimirDANFEPDF(stream);
    const std::string arquivo = t.pasta.File("stream.pdf");
    // The helpers that count and read pages work on a path, so the stream's bytes are written to a
    // file first.
    WriteFile(arquivo, stream.str());
    ASSERT_EQ(PaginasPDF(arquivo), 3);
    EXPECT_NE(TextoPagina(arquivo, 1).find("fl. 1/1"), std::string::npos);
    EXPECT_NE(TextoPagina(arquivo, 2).find("fl. 1/2"), std::string::npos);
    EXPECT_NE(TextoPagina(arquivo, 3).find("fl. 2/2"), std::string::npos);
}

// Uses a bare component, without the fixture, to check the default values, the EAN rule tied to
// the layout and the exact messages of the refused calls.
TEST(DANFeComponente, PropriedadesERegrasDoComponente) {
    TDAZaNFeDANFeRL d;
    EXPECT_EQ(d.LarguraCodProd, 54);
    EXPECT_EQ(d.AltLinhaComun, 30);
    EXPECT_EQ(d.EspacoEntreProdutos, 7);
    EXPECT_EQ(d.Fonte().Nome, nfTimesNewRoman);
    EXPECT_EQ(d.Fonte().TamanhoFonteRazaoSocial, 8);
    EXPECT_EQ(d.Fonte().TamanhoFonteEndereco, 0);
    // portrait never shows the EAN column; switching to landscape does not bring it back
    d.SetTipoDANFE(tiRetrato);
    d.SetExibeEAN(true);
    EXPECT_FALSE(d.ExibeEAN());
    d.SetTipoDANFE(tiPaisagem);
    EXPECT_FALSE(d.ExibeEAN());
    d.SetExibeEAN(true);
    EXPECT_TRUE(d.ExibeEAN());
    // Going back to portrait drops a setting that landscape had accepted.
    d.SetTipoDANFE(tiRetrato);
    EXPECT_FALSE(d.ExibeEAN());

    // the summary is not offered; no note and no component; a bad stream
    try {
        // ADD_FAILURE is reached only if no exception is thrown; the message is compared in full
        // because it names the class.
        d.ImprimirDANFEResumido();
        ADD_FAILURE();
    } catch (const EDAZaNFeException& e) {
        EXPECT_STREQ(e.what(), "ImprimirDANFEResumido não implementado em: TDAZaNFeDANFeRL");
    }
    // No note is passed and the component is attached to nothing that could supply one, so there
    // is nothing to print.
    EXPECT_THROW(d.ImprimirDANFE(), EDAZaNFeException);
    std::ostringstream ruim;
    // The stream is broken before the call and a note is supplied, so the stream is the only
    // reason left for the refusal.
    ruim.setstate(std::ios::badbit);
    TNFe n;
    try {
        d.ImprimirDANFEPDF(ruim, &n);
        ADD_FAILURE();
    } catch (const EDAZaNFeException& e) {
        EXPECT_STREQ(e.what(), "AStream precisa estar definido");
    }
}

TEST(DANFeComponente, UmaPastaQueNaoPodeSerCriadaDaOErroDoFiltroPDF) {
    DANFeTeste t;
    TNFe& n = t.Nota();
    // A plain file takes the name that the path needs as a folder, so "arquivo/sub" cannot be
    // created whatever the user's permissions are.
    WriteFile(t.pasta.File("arquivo"), "x");
    t.danfe.SetPathPDF(t.pasta.File("arquivo/sub"));
    try {
        t.danfe.ImprimirDANFEPDF(&n);
        ADD_FAILURE();
    } catch (const Exception& e) {
        // The path was set without a final slash, but the message shows one: the component adds it
        // when it stores the folder.
        EXPECT_EQ(std::string(e.what()), "Erro ao gerar PDF. Diretório: " + t.pasta.File("arquivo/sub/") +
                                             " não pode ser criado");
    }
}

// The NFC-e type has no drawing of its own in this component: it has to give the portrait page
// with its "fl. 1/1". All three layouts must also carry a bar code that decodes to the access key.
TEST(DANFeComponente, TipoNFCeImprimeORetratoECadaLayoutSalvaSuaPrimeiraPagina) {
    const std::pair<TpcnTipoImpressao, const char*> layouts[] = {
        {tiNFCe, "danfe-tipo-nfce"}, {tiPaisagem, "danfe-paisagem"}, {tiSimplificado, "danfe-simplificado"}};
    for (auto [tipo, nome] : layouts) {
        // A new fixture for each layout keeps settings and notes from one round out of the next.
        DANFeTeste t;
        t.danfe.SetTipoDANFE(tipo);
        TNFe& n = t.Nota();
        const std::string pdf = t.PDF(n);
        const std::string texto = TextoPDF(pdf);
        EXPECT_NE(texto.find(tipo == tiSimplificado ? "DANFE Simplificado da NF-e" : "DANFE"), std::string::npos) << nome;
        // The braces keep the EXPECT macro, which contains an if/else of its own, from causing a
        // dangling-else warning.
        if (tipo == tiNFCe) { EXPECT_NE(texto.find("fl. 1/1"), std::string::npos); }
        EXPECT_TRUE(LeCodigo(pdf, Chave(n))) << nome;
        SalvarPrimeiraPagina(pdf, nome);
    }
}

// ---- Events and voidings print through their forms ---------------------------------------------

TEST(DANFeComponente, EventosImprimemComSuasNotasPelosFormulariosDeEvento) {
    DANFeTeste t;
    TNFe& a = t.Nota(45);
    TNFe& b = t.Nota(46);
    // Adds a cancellation event to the component's list. The key says which note it belongs to,
    // and the id is what the file name is built from.
    auto evento = [&](const std::string& chave, const std::string& id) {
        auto& ev = t.nfe.EventoNFe().Evento.New();
        ev.InfEvento.chNFe = chave;
        ev.InfEvento.id = id;
        ev.InfEvento.tpEvento = teCancelamento;
        ev.InfEvento.detEvento.xJust = "CLIENTE DESISTIU DA COMPRA";
    };
    // The event refers to the second note loaded, so pairing events with notes by position instead
    // of by key would choose the wrong one.
    evento(Chave(b), "ID110111" + Chave(b) + "01");
    // No loaded note has this key, so the event has to print without one instead of failing.
    evento("35261211222333000181550010000009991000000009", "ID110111350000000000000000000000000000000000000001");
    t.danfe.ImprimirEVENTOPDF();
    const std::string pasta = t.danfe.PathPDF();
    const std::string primeiro = pasta + "110111" + Chave(b) + "01-procEventoNFe.pdf";
    // The file name is the event id without its "ID" prefix, plus "-procEventoNFe.pdf"; the two
    // paths are joined by CR LF as they are for notes.
    EXPECT_EQ(t.danfe.ArquivoPDF(),
              primeiro + "\r\n" + pasta + "110111350000000000000000000000000000000000000001-procEventoNFe.pdf");
    // the first event prints with its note, the second alone
    const std::string texto = TextoPDF(primeiro);
    EXPECT_NE(texto.find("CLIENTE DESISTIU DA COMPRA"), std::string::npos);
    std::ostringstream s;
    // The stream overload is called with a note given explicitly; the check is only that a PDF
    // comes out.
    t.danfe.ImprimirEVENTOPDF(s, &a);
    // rfind with position 0 tests for a prefix: a PDF file begins with "%PDF".
    EXPECT_EQ(s.str().rfind("%PDF", 0), 0u);
}

}  // namespace
}  // namespace vantre::test
