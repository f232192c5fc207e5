/*
 * Checks the template loader, the report engine and the saver on text held in memory, with no
 * files or database. The first test takes one template through its whole life: load, inspect, bind
 * rows, prepare the pages, save and load again. The second feeds the loader texts it has to refuse
 * and compares a fragment of each error message, so a refusal for the wrong reason fails too.
 */
#include "report/ReportTemplate.h"

#include <gtest/gtest.h>

#include "report/ReportEngine.h"

namespace vantre {
namespace {

// The header text mixes a variable with a parameter, the detail band holds a field, a barcode and
// a nested band on a second dataset, and the footer ends in two blanks that the first test looks
// for after loading.
const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<vantre-report version="1" name="Clientes" title="Clientes por cidade" keywords="clientes">
  <page width="816" height="1056" left="37.8" top="37.8" right="37.8" bottom="37.8"/>
  <font name="Arial" size="9"/>
  <parameter name="pCidade" caption="Cidade" type="string" ask="1" value=""/>
  <variable name="sTituloRep" value="CLIENTES"/>
  <dataset name="qryClientes" params="pCidade"><sql>select cli_002, cidade from clientes where cidade = :pCidade</sql></dataset>
  <dataset name="qryEmpresa"><sql>select * from empresas</sql></dataset>
  <band kind="page-header" height="20"><text left="0" top="0" width="300" height="18" bold="1">[sTituloRep] - [pCidade]</text></band>
  <band kind="detail" height="14" dataset="qryClientes">
    <text left="0" top="0" width="300" height="14" field="cli_002"/>
    <barcode left="310" top="0" width="100" height="14" type="code128" data="123"/>
    <subreport dataset="qryEmpresa"><band kind="detail" height="10"><text width="100" height="10">[fantasia]</text></band></subreport>
  </band>
  <band kind="page-footer" height="14"><text left="0" top="0" width="100" height="14" halign="right" color="#FF0000">fl. [Page]/[PageCount]  </text></band>
</vantre-report>)";

TEST(ReportTemplate, LoadsRunsAndSavesTheSameTemplate) {
    auto r = LoadReportTemplate(kTemplate);
    EXPECT_EQ(r->Title, "Clientes por cidade");
    ASSERT_EQ(r->DataSets.size(), 2u);
    EXPECT_EQ(r->DataSets[0].Parameters, (std::vector<std::string>{"pCidade"}));
    ASSERT_NE(r->FindParameter("pCidade"), nullptr);
    EXPECT_TRUE(r->FindParameter("pCidade")->Asked);
    // The root element names no dataset; the expected name is the one on the top-level detail
    // band, not that of the subreport inside it.
    EXPECT_EQ(r->DataSetName, "qryClientes");
    // at() throws when the band or the object is absent, which fails the test instead of reading
    // past the end.
    auto* footer = r->BandsOf(TBandKind::PageFooter).at(0);
    auto* sheet = dynamic_cast<TReportText*>(footer->Objects.at(0).get());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Text, "fl. [Page]/[PageCount]  ");  // trailing blanks kept
    EXPECT_EQ(sheet->Font.Color, clr::Red);
    EXPECT_EQ(sheet->HAlign, THAlign::Right);

    // The report is given the addresses of these two sources, so they have to stay alive until
    // Prepare has run.
    TMemRecordSource clients({"cli_002"}), company({"fantasia"});
    clients.AddRow({"Maria"});
    clients.AddRow({"José"});
    company.AddRow({"Bar do Zé"});
    r->BindSource("qryClientes", &clients);
    r->BindSource("qryEmpresa", &company);
    r->SetParameter("pCidade", "Santos");
    auto prepared = TReportEngine().Prepare(*r);
    std::vector<std::string> texts;
    // Only text items are collected, so the barcode of the detail band needs no entry in the
    // expected list.
    for (auto& d : prepared.Pages.at(0).Items)
        if (d.Kind == TDrawItem::Type::Text) texts.push_back(d.Text);
    // The order is the header, then each client followed by the subreport's company row, then the
    // footer. The single company row comes out under both clients, so the nested band has to read
    // its source from the start for each client.
    EXPECT_EQ(texts, (std::vector<std::string>{"CLIENTES - Santos", "Maria", "Bar do Zé", "José", "Bar do Zé",
                                               "fl. 1/1  "}));

    // The saved text is compared with a second save of its own reload, not with kTemplate, whose
    // spacing and attribute order need not survive.
    const std::string saved = SaveReportTemplate(*r);
    EXPECT_EQ(SaveReportTemplate(*LoadReportTemplate(saved)), saved);
}

TEST(ReportTemplate, RefusesForeignFilesScriptsAndConnectionValues) {
    // `message` is a fragment that tells the kinds of refusal apart: not a template at all,
    // connection values, scripts, or a damaged value such as an unknown band kind or a size out of
    // range.
    struct Case { const char* xml; const char* message; };
    const std::string conn = "dados de conexão";
    for (Case c : {
             Case{"<TfrxReport Version=\"6\"><TfrxDataPage/></TfrxReport>", "não é um modelo"},
             Case{"isto não é XML", "não é um modelo"},
             Case{"<vantre-report><dataset name=\"a\" password=\"123\"><sql>x</sql></dataset></vantre-report>", "conexão"},
             Case{"<vantre-report><connection host=\"srv\"/></vantre-report>", "conexão"},
             Case{"<vantre-report><band kind=\"detail\"><text User=\"postgres\"/></band></vantre-report>", "conexão"},
             Case{"<vantre-report><script>begin end.</script></vantre-report>", "scripts"},
             Case{"<vantre-report><band kind=\"detail\" OnBeforePrint=\"x\"/></vantre-report>", "scripts"},
             Case{"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><vantre-report title=\"&x;\"/>", "não é um modelo"},
             Case{"<vantre-report><band kind=\"lateral\"/></vantre-report>", "danificado"},
             Case{"<vantre-report><page width=\"abc\"/></vantre-report>", "danificado"},
             Case{"<vantre-report><page width=\"1e9\"/></vantre-report>", "danificado"},
             Case{"<vantre-report><font size=\"100000\"/></vantre-report>", "danificado"},
         }) {
        try {
            // A refusal has to be an EReportTemplateError; an exception of another type leaves the
            // loop and fails the whole test.
            LoadReportTemplate(c.xml);
            // ADD_FAILURE does not stop the test, so the remaining cases still run after one text
            // is wrongly accepted.
            ADD_FAILURE() << "accepted: " << c.xml;
        } catch (const EReportTemplateError& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.xml << " -> " << e.Message();
        }
    }
}

}  // namespace
}  // namespace vantre
