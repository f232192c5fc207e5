// The fiscal menu through the component, on the recording driver: the four reports and the sale
// auxiliary document as the lines the printer gets (their formats, with the tags kept, and as
// printed by a printer without tags at 48 and 40 columns), the grand-total guard, the AAC's
// identification and its refusals; the outputs as the calls they make, the signed mirror and
// memory image checked with openssl, a stale image and an inactive component refused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Text.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFLigacoes.h"
#include "support/CaminhosTeste.h"
#include "support/Golden.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"
#include "support/ecf/AssinaturaEADTeste.h"
#include "support/ecf/ComponenteECFTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::Linhas;

// Callers pass the fresh text twice, here and as the other side of the comparison, so a mismatch
// shows up in their EXPECT_EQ and not in this helper. The name is looked up in the golden folder
// of these tests.
std::string GoldenPaf(const std::string& nome, const std::string& atual) {
    return test::Golden(test::NasFontes("src/ecf/tests/golden"), nome, atual);
}

TDAZaECFFormaPagamento Pagamento(TDateTime dia, const char* descricao, const char* tipo, double total) {
    TDAZaECFFormaPagamento f;
    f.Data = dia;
    f.Descricao = descricao;
    f.TipoDoc = tipo;
    f.Total = total;
    return f;
}

// Two days: equal rows summed, a description written in other letters merged, two document types
// kept apart in the day and together in the general block.
void PreenchePagamentos(TDAZaECFFormasPagamento& l) {
    // The later day comes first in the data, so a report that starts with 01/03 has put the days
    // in order itself.
    const TDateTime d1 = EncodeDate(2024, 3, 2), d2 = EncodeDate(2024, 3, 1);
    // By hand: on 1 March cash under Cupom Fiscal is 10 + 5.50 = 15.50, and with 7.00 and 1,234.56
    // the day makes 1,257.06. Over both days cash is 15.50 + 7.00 + 3.00 = 25.50, the card is
    // 1,334.56 and the total is 1,360.06. PaymentMeansByDayAndInGeneral and the golden files
    // depend on these amounts.
    for (const auto& f : {Pagamento(d1, "dinheiro", "Cupom Fiscal", 3), Pagamento(d1, "CARTÃO CRÉDITO", "Cupom Fiscal", 100),
                          Pagamento(d2, "DINHEIRO", "Cupom Fiscal", 10), Pagamento(d2, "CARTÃO CRÉDITO", "Cupom Fiscal", 1234.56),
                          Pagamento(d2, "DINHEIRO", "Comprov.Não Fiscal", 7), Pagamento(d2, "DINHEIRO", "Cupom Fiscal", 5.5)})
        l.New().Assign(f);
}

void PreencheDAVs(TDAZaECFDAVs& l) {
    TDAZaECFDAV a;
    a.Numero = "10";
    a.Titulo = "ORÇAMENTO";
    a.DtEmissao = EncodeDateTime(2024, 3, 1, 9, 30, 0);
    a.Valor = 1530.4;
    a.COO_Dav = 120;
    a.COO_Cupom = 125;
    // The second record starts as a copy, so both share the emission time and COO_Dav 120. The
    // fields set below are the ones that differ, among them a COO_Cupom of 0 beside the first
    // one's 125.
    TDAZaECFDAV b = a;
    b.Numero = "9";
    b.Titulo = "PEDIDO";
    b.Valor = 12;
    b.COO_Cupom = 0;
    l.New() = a;
    l.New() = b;
}

// These values are printed into the golden files and quoted in assertions, so a change here has to
// be matched there. The grand-total test overrides the version, profile and state to prove where
// the printed values came from.
TDAZaECFIdentificacaoPAF Identificacao() {
    TDAZaECFIdentificacaoPAF id;
    id.NumeroLaudo = "ABC1234567";
    id.DataLaudo = EncodeDate(2023, 11, 20);
    id.VersaoER = "01.10";
    // The fields are filled by position, so reordering the members of the struct would silently
    // put these texts under other labels.
    id.Empresa = {"01.234.567/0001-22", "Vantre Sistemas Ltda", "Rua das Flores, 100", "Porto Alegre", "RS",
                  "90000-000", "(51) 3333-4444", "Maria"};
    id.Paf.Nome = "Vantre";
    id.Paf.Versao = "1.0";
    id.Paf.PrincipalExe = {"/opt/vantre/vantre", "0123456789ABCDEF0123456789ABCDEF"};
    id.Paf.PerfilRequisitos = "V";
    id.Paf.UFContribuinte = "RS";
    id.OutrosArquivos = {{"/opt/vantre/vantre-setup", "FEDCBA9876543210FEDCBA9876543210"}};
    id.ArquivoListaAutenticados = {"C:\\PAF\\lista.txt", "11111111111111111111111111111111"};
    id.ECFsAutorizados = {{"BE0123456789"}, {"EP9876543210"}};
    return id;
}

// Builds on the Paf part of Identificacao, so name, version, profile V and state RS agree between
// the two reports. Flags not set here keep the value they have there.
TDAZaECFInfoPaf Parametros() {
    TDAZaECFInfoPaf p = Identificacao().Paf;
    p.Linguagem = "C++";
    p.SistemaOperacional = "Linux";
    p.BancoDados = "PostgreSQL";
    p.TipoFuncionamento = tpfEmRede;
    p.TipoDesenvolvimento = tpdExclusivoProprio;
    p.IntegracaoPAFECF = tpiAmbos;
    p.RealizaDAVECF = true;
    p.BarSimilarECFRestaurante = true;
    p.TrocoEmCartao = true;
    return p;
}

class ECFPaf : public ::testing::Test {
protected:
    // Activation makes driver calls of its own. They are cleared so that a test sees just the
    // calls it causes. The code page is 1252 because Impresso decodes the recorded bytes as
    // CP1252.
    ECFPaf() {
        ecf.SetPaginaDeCodigo(1252);
        ecf.Ativar();
        d.Chamadas.clear();
    }

    // The text the printer got in its management-report lines, read back from its code page, as
    // lines.
    Linhas Impresso() {
        // The pieces are joined before being split, so a line is whole even if it was sent in
        // several calls, and a call that carries several lines is taken apart.
        std::string texto;
        // The prefix "LinhaRelatorioGerencial:" is 24 characters long, so substr(24) keeps just
        // the text. Other driver calls are skipped.
        for (const std::string& c : d.Chamadas)
            if (c.rfind("LinhaRelatorioGerencial:", 0) == 0) texto += c.substr(24);
        Linhas r;
        for (size_t inicio = 0; inicio < texto.size();) {
            // Two line ends in a row give an empty line, while a line end at the very end adds
            // none: "a\r\n\r\nb\r\n" becomes "a", "", "b". A tail without a line end still counts
            // as a line.
            const size_t fim = texto.find("\r\n", inicio);
            if (fim == std::string::npos) {
                r.push_back(FromCodePage(texto.substr(inicio), "CP1252"));
                break;
            }
            r.push_back(FromCodePage(texto.substr(inicio, fim - inicio), "CP1252"));
            inicio = fim + 2;
        }
        // Reading empties the whole call log, not just the report lines. A second call returns
        // only what was printed since, and a test that wants to look at other calls must do so
        // before this one.
        d.Chamadas.clear();
        return r;
    }
    // A printer that answers each formatting tag with the tag itself: the lines arrive as given.
    void TagsComoDadas() {
        // Replaces the whole tag table, and it stays in force for the rest of the test. Output
        // meant for a printer without tags has to be produced before this is called.
        d.Tags = {{"</linha_simples>", "</linha_simples>"}, {"</linha_dupla>", "</linha_dupla>"},
                  {"<n>", "<n>"},
                  {"</n>", "</n>"},
                  {"<ce>", "ce"}};
    }
    // Every report and a DAV, as the printer got them.
    std::string ImprimeTudo() {
        // Each section ends with a read that empties the log, so the next heading is followed by
        // its own lines alone. The result is one text to compare with a golden file.
        std::string r;
        auto junta = [&](const char* nome) {
            r += std::string("==== ") + nome + "\n";
            for (const std::string& l : Impresso()) r += l + "\n";
        };
        TDAZaECFFormasPagamento formas;
        PreenchePagamentos(formas);
        ecf.PafMF_RelMeiosPagamento(formas, "Março de 2024", 0);
        junta("PafMF_RelMeiosPagamento");
        TDAZaECFDAVs davs;
        PreencheDAVs(davs);
        ecf.PafMF_RelDAVEmitidos(davs, "Emitidos hoje", 0);
        junta("PafMF_RelDAVEmitidos");
        const TDAZaECFIdentificacaoPAF id = Identificacao();
        ecf.PafMF_RelIdentificacaoPafECF(&id, 0);
        junta("PafMF_RelIdentificacaoPafECF");
        const TDAZaECFInfoPaf p = Parametros();
        ecf.PafMF_RelParametrosConfiguracao(&p, 0);
        junta("PafMF_RelParametrosConfiguracao");
        ecf.PafMF_RelParametrosConfiguracao("V", 0);
        junta("PafMF_RelParametrosConfiguracao (perfil)");
        // The driver must report an open management report for the document's items:
        // TheSaleAuxiliaryDocument shows them refused while the state is estLivre. The state is
        // left like this afterwards, also for a second run in the same test.
        d.Estados = {estRelatorio};
        ecf.DAV_Abrir(EncodeDateTime(2024, 3, 1, 14, 5, 0), "ORÇAMENTO", "000010", "ABERTO",
                      "JOSÉ DA SILVA XAVIER DE ALBUQUERQUE E MELLO FONSECA", "Entrega amanhã", "123.456.789-09",
                      "Ana Souza", "Rua A, 1", "", "FIAT", "UNO", "2010", "ABC1D23", "", 0);
        // Three kinds of item: a plain one, one with a fractional quantity and two further
        // amounts, and one whose last argument marks it as cancelled.
        ecf.DAV_RegistrarItem("7891000100103", "ARROZ TIPO 1", "UN", 2, 10.5);
        ecf.DAV_RegistrarItem("42", "QUEIJO", "KG", 1.5, 30, 1, 0.5);
        ecf.DAV_RegistrarItem("43", "PRESUNTO", "KG", 1, 20, 0, 0, true);
        ecf.DAV_Fechar("Validade 10 dias", 5, 2);
        junta("DAV");
        return r;
    }

    // The two references below bind into t, and members are initialised in order of declaration,
    // so t has to stay first.
    test::ComponenteECFTeste t;
    test::TDAZaECFComMemo& ecf = t.ecf;
    test::TDAZaECFGravador& d = t.Driver();
};

TEST_F(ECFPaf, TheReportsLinesAsGiven) {
    TagsComoDadas();
    const std::string texto = ImprimeTudo();
    EXPECT_EQ(texto, GoldenPaf("paf_linhas.txt", texto));
}

TEST_F(ECFPaf, TheReportsOnAPrinterWithoutTagsAt48And40Columns) {
    // Runs at the width the driver starts with, before TagsComoDadas, so the tags have no
    // translation in this text or in the 40-column one.
    const std::string a48 = ImprimeTudo();
    EXPECT_EQ(a48, GoldenPaf("paf_impresso_48.txt", a48));
    d.fpColunas = 40;
    const std::string a40 = ImprimeTudo();
    EXPECT_EQ(a40, GoldenPaf("paf_impresso_40.txt", a40));

    // The requirement lines fill the width exactly.
    for (int colunas : {48, 40}) {
        d.fpColunas = colunas;
        const TDAZaECFInfoPaf p = Parametros();
        TagsComoDadas();
        ecf.PafMF_RelParametrosConfiguracao(&p, 0);
        int requisitos = 0;
        for (const std::string& l : Impresso()) {
            // Requirement lines are recognised by their answer, ": S" or ": N". The length test
            // comes first because size() is unsigned: for a shorter line size() - 3 would wrap
            // round and substr would throw.
            if (l.size() < 3 || (l.substr(l.size() - 3) != ": S" && l.substr(l.size() - 3) != ": N")) continue;
            ++requisitos;
            // Columns are characters, not bytes. The lines are UTF-8 by now, where a letter such
            // as Ç takes two bytes, so size() would be too large.
            EXPECT_EQ(Utf8Length(l), size_t(colunas)) << l;
        }
        // Without the count the width check would pass even if the filter matched no line.
        EXPECT_EQ(requisitos, 29);
    }
}

TEST_F(ECFPaf, PaymentMeansByDayAndInGeneral) {
    TagsComoDadas();
    TDAZaECFFormasPagamento formas;
    PreenchePagamentos(formas);
    ecf.PafMF_RelMeiosPagamento(formas, "", 3);
    const Linhas l = Impresso();
    // No title block for a report of its own (index 3); the days in order, each with its total.
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l[2], "<n>DATA DE ACUMULAÇÃO: 01/03/2024</n>");
    // Rows 5 to 7 are the six-row sample reduced to three for 1 March: the two cash receipts of
    // 10.00 and 5.50 are one row, while the other document type keeps its own.
    const Linhas dia1(l.begin() + 5, l.begin() + 8);
    EXPECT_EQ(dia1, (Linhas{"CARTÃO CRÉDITO  Cupom Fiscal            1.234,56",
                            "DINHEIRO        Cupom Fiscal               15,50",
                            "DINHEIRO        Comprov.Não Fiscal          7,00"}));
    EXPECT_EQ(l[9], "Sub-Total                               1.257,06");
    EXPECT_EQ(l[13], "<n>DATA DE ACUMULAÇÃO: 02/03/2024</n>");
    // Taken from the end, so the position does not depend on how many lines the days use. Here the
    // document type no longer separates rows, and the "dinheiro" of 2 March is counted under
    // DINHEIRO: 15.50 + 7.00 + 3.00 = 25.50.
    const Linhas geral(l.end() - 5, l.end());
    EXPECT_EQ(geral, (Linhas{"CARTÃO CRÉDITO                          1.334,56",
                             "DINHEIRO                                   25,50", "</linha_simples>",
                             "TOTAL                                   1.360,06", ""}));
    // The general report (index 0) opens with its title block.
    ecf.PafMF_RelMeiosPagamento(formas, "", 0);
    const Linhas comTitulo = Impresso();
    EXPECT_EQ(Linhas(comTitulo.begin(), comTitulo.begin() + 5),
              (Linhas{"", "</linha_dupla>", "<ce>MEIOS DE PAGAMENTO</ce>", "</linha_dupla>", ""}));
}

TEST_F(ECFPaf, TheGrandTotalGuardAndTheAuxiliaryFile) {
    TagsComoDadas();
    test::TDAZaAACTeste aac;
    aac.Verificacao = -2;
    // The auxiliary file is attached while the component is inactive. Activating again records new
    // driver calls, which are cleared before the checks begin.
    ecf.Desativar();
    ecf.SetAAC(&aac);
    ecf.Ativar();
    d.Chamadas.clear();
    TDAZaECFFormasPagamento formas;
    TDAZaECFDAVs davs;
    const TDAZaECFIdentificacaoPAF id = Identificacao();
    // A diverging grand total stops every report before its lines reach the printer.
    const std::string divergencia = "Divergência no Valor do Grande Total.";
    EXPECT_EQ(test::MensagemDoErro<EDAZaAAC_ValorGTInvalido>([&] { ecf.PafMF_RelMeiosPagamento(formas); }), divergencia);
    EXPECT_EQ(test::MensagemDoErro<EDAZaAAC_ValorGTInvalido>([&] { ecf.PafMF_RelIdentificacaoPafECF(&id); }),
              divergencia);
    EXPECT_EQ(test::MensagemDoErro<EDAZaAAC_ValorGTInvalido>([&] { ecf.PafMF_RelParametrosConfiguracao("V"); }),
              divergencia);
    EXPECT_EQ(test::MensagemDoErro<EDAZaAAC_ValorGTInvalido>([&] { ecf.PafMF_RelDAVEmitidos(davs); }), divergencia);
    EXPECT_TRUE(Impresso().empty());
    // The DAV list leaves the guard to the report's opening; the others check before, too.
    aac.Verificacao = 0;
    // Runs one report and counts the recorded calls that begin with VerificarGTECF. The log is
    // cleared first so that earlier reports do not add to the count.
    auto verificacoes = [&](const std::function<void()>& relatorio) {
        aac.Chamadas.clear();
        relatorio();
        int n = 0;
        for (const std::string& c : aac.Chamadas) n += c.rfind("VerificarGTECF", 0) == 0;
        return n;
    };
    EXPECT_EQ(verificacoes([&] { ecf.PafMF_RelDAVEmitidos(davs); }), 1);
    EXPECT_EQ(verificacoes([&] { ecf.PafMF_RelMeiosPagamento(formas); }), 2);
    EXPECT_EQ(verificacoes([&] { ecf.PafMF_RelIdentificacaoPafECF(&id); }), 2);
    EXPECT_EQ(verificacoes([&] { ecf.PafMF_RelParametrosConfiguracao("V"); }), 2);
    // Discards what the four counted reports printed, or the next read would return it ahead of
    // the lines under test.
    Impresso();

    // The identification and the parameters the file keeps.
    aac.Identificacao = Identificacao();
    // Version, profile and state differ from those of Identificacao, so W and SC on paper can only
    // have come from the auxiliary file.
    aac.Identificacao.VersaoER = "02.01";
    aac.Identificacao.Paf.PerfilRequisitos = "W";
    aac.Identificacao.Paf.UFContribuinte = "SC";
    // A null pointer makes the report fall back on the identification held by the AAC. With a null
    // pointer and no AAC the same call is refused, as checked at the end.
    ecf.PafMF_RelParametrosConfiguracao(nullptr, 1);
    EXPECT_EQ(Impresso(), (Linhas{"</linha_dupla>", "<ce>PARÂMETROS DE CONFIGURAÇÃO</ce>", "</linha_dupla>", "",
                                  "Perfil de Requisitos Configurado: W - UF: SC"}));
    ecf.PafMF_RelIdentificacaoPafECF(nullptr, 1);
    EXPECT_EQ(Impresso()[2], "LAUDO NUMERO: <n>ABC1234567</n>");
    aac.Identificacao.VersaoER = "ER";
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.PafMF_RelParametrosConfiguracao(nullptr, 1); }),
              "Versão do ER-PAF-ECF inválida no Arquivo Auxiliar Criptografado: \"ER\" (esperados números, como 02.01)");

    // Without the file nothing is printed.
    ecf.Desativar();
    // The component held the address of aac, a local that is destroyed before the fixture.
    // Detaching it sets up the case without a file and also drops that pointer.
    ecf.SetAAC(nullptr);
    ecf.Ativar();
    d.Chamadas.clear();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.PafMF_RelIdentificacaoPafECF(nullptr); }),
              "IdentificacaoPaf não informado");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.PafMF_RelParametrosConfiguracao(nullptr); }),
              "Parâmetros de configuração do Paf-ECF não informados");
    // Looks at the whole log and not just at printed lines: both refusals come before the driver
    // is called at all.
    EXPECT_TRUE(d.Chamadas.empty());
}

TEST_F(ECFPaf, TheSaleAuxiliaryDocument) {
    TagsComoDadas();
    d.Estados = {estLivre};
    const std::string fora = "Efetue a abertura do DAV antes de continuar.";
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.DAV_RegistrarItem("1", "X", "UN", 1, 1); }), fora);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.DAV_Fechar(); }), fora);
    EXPECT_TRUE(Impresso().empty());

    d.Estados = {estRelatorio};
    ecf.DAV_Abrir(EncodeDateTime(2024, 3, 1, 14, 5, 0), "PEDIDO", "7", "", std::string(50, 'V'), "", "", "", "");
    // The opening lines are saved now and checked after the loop, because the reads inside the
    // loop empty the log.
    Linhas l = Impresso();
    // Amounts that cannot be printed are refused before the item is printed or counted.
    const double inf = std::numeric_limits<double>::infinity();
    // 9.2e18 still fits a signed 64-bit integer, but the limit in the message has 15 whole digits
    // and 3 decimals. Infinity gets a message of its own, and the last row shows that the unit
    // price is checked as well as the quantity.
    const struct {
        double qtd, preco;
        const char* erro;
    } recusados[] = {{9.2e18, 1, "Quantidade: 9,2E18 excede o limite da impressora (999.999.999.999.999,999)"},
                     {-9.2e18, 1, "Quantidade: -9,2E18 excede o limite da impressora (-999.999.999.999.999,999)"},
                     {inf, 1, "Quantidade: valor inválido (INF)"},
                     {1, -inf, "Valor Unitário: valor inválido (-INF)"}};
    for (const auto& r : recusados) {
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([&] { ecf.DAV_RegistrarItem("1", "X", "UN", r.qtd, r.preco); }),
                  r.erro);
        EXPECT_TRUE(Impresso().empty());
    }
    EXPECT_EQ(l[10], "Emissao.: 01/03/2024 14:05");
    // "Vendedor: " takes 10 of the 48 columns, so 38 of the 50 letters remain and the rest is cut
    // instead of wrapped.
    EXPECT_EQ(l[11], "Vendedor: " + std::string(38, 'V'));
    ecf.DAV_RegistrarItem("7891000100103", "ARROZ", "UN", 2, 10.5, 0, 0, true);
    // The number 001 proves that the four refused items were not counted. The cancelled item still
    // prints its amount, 2 x 10.50 = 21.00.
    EXPECT_EQ(Impresso(), (Linhas{"001 7891000100103  ARROZ", "          2 UN R$      10,50R$       21,00 Cancelado"}));
    ecf.DAV_Fechar();
    l = Impresso();
    EXPECT_EQ(l[1], "1 item" + std::string(15, ' ') + "Valor Total: R$        0,00");  // cancelled: counted, not totalled
}

// ---- the outputs ----

class ECFPafSaidas : public ECFPaf {
protected:
    // The base constructor has already activated the component. The tape memory flag is set
    // because the MFD outputs refuse a printer without it, and the recording signer turns signing
    // into a call that can be compared.
    ECFPafSaidas() {
        d.fpMFD = true;
        ecf.SetEAD(&ead);
    }
    test::TDAZaEADGravador ead;
    test::TempFolder tmp;
};

TEST_F(ECFPafSaidas, EachOutputMakesItsCall) {
    const TDateTime ini = EncodeDate(2024, 3, 1), fim = EncodeDate(2024, 3, 31);
    const std::string a = tmp.File("saida.txt");
    const std::string assina = "AssinarArquivoComEAD(" + a + ", true)";
    // This is what the driver writes when asked for a file. Empty content stands for a library
    // that answers without writing one.
    d.ConteudoArquivo = "ARQUIVO DA BIBLIOTECA\r\n";
    // One row per output: what to run, the single driver call it must make, and whether the
    // resulting file must then be handed to the signer.
    struct Caso {
        const char* nome;
        std::function<void()> chama;
        std::string chamada;
        bool assinado;
    };
    // Integer and date arguments select different overloads, so both forms are listed wherever
    // they exist. In the fiscal memory calls the last flag separates LMFC (false) from LMFS
    // (true).
    const std::vector<Caso> casos = {
        {"LX", [&] { ecf.PafMF_LX_Impressao(); }, "LeituraX", false},
        {"LMFC CRZ", [&] { ecf.PafMF_LMFC_Impressao(3, 9); }, "LeituraMemoriaFiscal(3, 9, false)", false},
        {"LMFC datas", [&] { ecf.PafMF_LMFC_Impressao(ini, fim); }, "LeituraMemoriaFiscal(01/03/2024, 31/03/2024, false)", false},
        {"LMFS CRZ", [&] { ecf.PafMF_LMFS_Impressao(3, 9); }, "LeituraMemoriaFiscal(3, 9, true)", false},
        {"LMFS datas", [&] { ecf.PafMF_LMFS_Impressao(ini, fim); }, "LeituraMemoriaFiscal(01/03/2024, 31/03/2024, true)", false},
        {"LMFC espelho CRZ", [&] { ecf.PafMF_LMFC_Espelho(3, 9, a); }, "LeituraMemoriaFiscalSerial(3, 9, false)", true},
        {"LMFC espelho datas", [&] { ecf.PafMF_LMFC_Espelho(ini, fim, a); },
         "LeituraMemoriaFiscalSerial(01/03/2024, 31/03/2024, false)", true},
        {"LMFS espelho CRZ", [&] { ecf.PafMF_LMFS_Espelho(3, 9, a); }, "LeituraMemoriaFiscalSerial(3, 9, true)", true},
        {"LMFS espelho datas", [&] { ecf.PafMF_LMFS_Espelho(ini, fim, a); },
         "LeituraMemoriaFiscalSerial(01/03/2024, 31/03/2024, true)", true},
        // docTodos is bit 18; finMF 0, finMFD 1, finTDM 2; tpcCOO 0, tpcCRZ 1.
        {"LMFC Cotepe CRZ", [&] { ecf.PafMF_LMFC_Cotepe1704(3, 9, a); }, "ArquivoMFD_DLL(3, 9, " + a + ", 262144, 0, 1)", true},
        {"LMFC Cotepe datas", [&] { ecf.PafMF_LMFC_Cotepe1704(ini, fim, a); },
         "ArquivoMFD_DLL(01/03/2024, 31/03/2024, " + a + ", 262144, 0)", true},
        {"MFD espelho COO", [&] { ecf.PafMF_MFD_Espelho(15, 230, a); }, "EspelhoMFD_DLL(15, 230, " + a + ", 262144)", true},
        {"MFD espelho datas", [&] { ecf.PafMF_MFD_Espelho(ini, fim, a); },
         "EspelhoMFD_DLL(01/03/2024, 31/03/2024, " + a + ", 262144)", true},
        {"MFD Cotepe COO", [&] { ecf.PafMF_MFD_Cotepe1704(15, 230, a); }, "ArquivoMFD_DLL(15, 230, " + a + ", 262144, 1, 0)", true},
        {"MFD Cotepe datas", [&] { ecf.PafMF_MFD_Cotepe1704(ini, fim, a); },
         "ArquivoMFD_DLL(01/03/2024, 31/03/2024, " + a + ", 262144, 1)", true},
        {"Nota Gaúcha", [&] { ecf.GerarNotaGaucha(ini, fim, a); }, "ArquivoMFD_DLL(01/03/2024, 31/03/2024, " + a + ", 262144, 2)", true},
    };
    for (const Caso& c : casos) {
        d.Chamadas.clear();
        ead.Chamadas.clear();
        c.chama();
        // The entire log is compared, so an additional driver call fails the row just as a wrong
        // one does.
        EXPECT_EQ(d.Chamadas, Linhas{c.chamada}) << c.nome;
        EXPECT_EQ(ead.Chamadas, c.assinado ? Linhas{assina} : Linhas{}) << c.nome;
    }

    // A library that answers without writing the file: the file left from the run before is
    // neither signed nor reported as written.
    d.ConteudoArquivo.clear();
    ead.Chamadas.clear();
    // One case goes by number range and one by dates, each through a different driver call. The
    // file named by a still exists from the table above, so checking for its existence would not
    // be enough.
    for (const auto& gera : std::vector<std::function<void()>>{[&] { ecf.PafMF_LMFC_Cotepe1704(3, 9, a); },
                                                               [&] { ecf.PafMF_MFD_Espelho(ini, fim, a); }})
        EXPECT_EQ(test::MensagemDoErro<EDAZaEADException>(gera), "Arquivo: \"" + a + "\" não foi gerado");
    EXPECT_TRUE(ead.Chamadas.empty());

    // CAT52: the folder gets its separator (a file per day, named by the driver base).
    d.Chamadas.clear();
    d.Textos["NumSerie"] = "BE0509SC56541010164";
    ecf.PafMF_GerarCAT52(ini, ini, tmp.File("cat52"));
    EXPECT_EQ(d.Chamadas, Linhas{"ArquivoMFD_DLL(01/03/2024, 01/03/2024, " + tmp.File("cat52") + "/GR110164.13O, 262144, 6)"});

    // The tape memory's image: the whole memory unless both dates are given.
    d.ConteudoArquivo = "MFD";
    // The end date is given in both rows. In the first the start date is empty, so the end date is
    // dropped too and the type is 0; in the second both are passed as ddmmyyyy with type 1.
    for (auto [inicial, chamada] : {std::pair{TDateTime(), std::string("ArquivoMFD_Binario_DLL(0, ") + tmp.File("MFD.BIN") + ", , )"},
                                    std::pair{ini, std::string("ArquivoMFD_Binario_DLL(1, ") + tmp.File("MFD.BIN") + ", 01032024, 31032024)"}}) {
        d.Chamadas.clear();
        ecf.PafMF_ArqMFD_Binario(tmp.File("MFD.BIN"), inicial, fim, false);
        EXPECT_EQ(d.Chamadas, Linhas{chamada});
    }
}

TEST_F(ECFPafSaidas, TheSignedMirrorVerifies) {
    // With the recording signer removed, the component signs for real with the private key that
    // the event below supplies.
    ecf.SetEAD(nullptr);
    const std::string chave = LerBytesArquivo(test::TestPki::Instance().ServerKeyPemFile());
    // The handler captures chave by reference, so the key must stay in scope for as long as
    // outputs are signed.
    ecf.OnPAFGetKeyRSA = [&](std::string& k) { k = chave; };
    // The printer's lines are in code page 850 while the file is read back below as CP1252, so
    // accented letters match the golden text only if the component converts them.
    d.fpPaginaDeCodigo = 850;
    d.LinhasMemoriaFiscal = {ToCodePage("LEITURA DA MEMÓRIA FISCAL", "CP850"), ToCodePage("CRZ 0003 ... 0009", "CP850"),
                             ToCodePage("VENDA BRUTA: R$ 1.234,56 AÇÃO", "CP850")};
    ecf.PafMF_LMFC_Espelho(3, 9, tmp.File("LMFC.TXT"));
    const std::string arquivo = LerBytesArquivo(tmp.File("LMFC.TXT"));
    // The signature line is the last one: its hex digits may themselves hold "EAD".
    const size_t fimDados = arquivo.rfind("\r\nEAD", arquivo.size() - 3);
    ASSERT_NE(fimDados, std::string::npos);
    // Skips the line end but not the letters EAD: the final line end of the text belongs to the
    // signed data, and leaving it out would make verification fail.
    const size_t pos = fimDados + 2;
    const std::string dados = arquivo.substr(0, pos);
    // The golden comparison uses decoded text, whereas the signature is verified over the raw
    // bytes of the file.
    EXPECT_EQ(FromCodePage(dados, "CP1252"), GoldenPaf("espelho_lmfc.txt", FromCodePage(dados, "CP1252")));
    const std::string linha = arquivo.substr(pos);
    ASSERT_EQ(linha.substr(linha.size() - 2), "\r\n");
    // The line is "EAD", the hex digits and a line end. Dropping 3 characters in front and 2
    // behind leaves size() - 5 digits.
    EXPECT_EQ(test::VerificaEADComOpenssl(dados, linha.substr(3, linha.size() - 5)), "Verified OK\n");
}

TEST_F(ECFPafSaidas, TheMemoryImageAndItsSignatureFile) {
    ecf.SetEAD(nullptr);
    const std::string chave = LerBytesArquivo(test::TestPki::Instance().ServerKeyPemFile());
    ecf.OnPAFGetKeyRSA = [&](std::string& k) { k = chave; };
    // The explicit length is needed because the first byte is NUL and would end an ordinary C
    // string. The 22 bytes also take in the literal's closing NUL. Zero bytes, 0xFF and a line end
    // show that the image is handled as binary.
    const std::string imagem = std::string("\x00\x01\xFF memória fiscal\r\n", 22);
    d.ConteudoArquivo = imagem;
    ecf.PafMF_ArqMF_Binario(tmp.File("MF.BIN"), true);
    EXPECT_EQ(d.Chamadas, Linhas{"ArquivoMF_Binario_DLL(" + tmp.File("MF.BIN") + ")"});
    // The signature goes to a file with the same base name and the extension TXT, unlike the
    // mirror, where it is appended to the text.
    const std::string assinatura = tmp.Read("MF.TXT");
    ASSERT_EQ(assinatura.substr(0, 3), "EAD");
    ASSERT_EQ(assinatura.substr(assinatura.size() - 2), "\r\n");
    EXPECT_EQ(assinatura.find('\n'), assinatura.size() - 1);  // one line
    EXPECT_EQ(test::VerificaEADComOpenssl(imagem, assinatura.substr(3, assinatura.size() - 5)), "Verified OK\n");
    // The image must stay byte for byte as the printer delivered it, since the signature covers
    // exactly those bytes.
    EXPECT_EQ(tmp.Read("MF.BIN"), imagem);

    // A file left from the run before, which the printer did not write again, is no image.
    d.ConteudoArquivo.clear();
    EXPECT_EQ(test::MensagemDoErro<EDAZaEADException>([&] { ecf.PafMF_ArqMF_Binario(tmp.File("MF.BIN"), true); }),
              "Arquivo MF: \"" + tmp.File("MF.BIN") + "\" não foi gerado");
    // Here the file never existed, while MF.BIN above was left over. Both cases end in the same
    // kind of error.
    EXPECT_EQ(test::MensagemDoErro<EDAZaEADException>([&] { ecf.PafMF_ArqMFD_Binario(tmp.File("NADA.BIN")); }),
              "Arquivo MFD: \"" + tmp.File("NADA.BIN") + "\" não foi gerado");
    // The failed run must not have touched the signature of the earlier image.
    EXPECT_EQ(tmp.Read("MF.TXT"), assinatura);

    // Refused before the printer is asked: an inactive component, a printer without tape memory.
    d.Chamadas.clear();
    ecf.Desativar();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFNaoInicializado>([&] { ecf.PafMF_ArqMF_Binario(tmp.File("MF.BIN")); }),
              "Componente DAZaECF não está Ativo");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFNaoInicializado>([&] { ecf.PafMF_ArqMFD_Binario(tmp.File("MF.BIN")); }),
              "Componente DAZaECF não está Ativo");
    ecf.Ativar();
    d.fpMFD = false;
    // Ativar has just recorded calls of its own. They are cleared so that the final check speaks
    // for the two refusals below.
    d.Chamadas.clear();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.PafMF_MFD_Espelho(1, 2, tmp.File("x")); }),
              "ECF Gravador não é MFD");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.PafMF_ArqMFD_Binario(tmp.File("x")); }),
              "ECF Gravador não é MFD");
    EXPECT_TRUE(d.Chamadas.empty());
}

}  // namespace
}  // namespace vantre
