// The NFC-e printed on an A4 page, read back: the receipt stub on page 1 for a named consumer,
// the issuer, the item table, totals, payments, taxes, the message areas, the consumer, the QR
// code decoded and checked, and the protocol; the names of its PDF and its failures.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "fiscal/printing/nfce/DAZaNFeDANFCeFortesA4.h"
#include "fiscal/printing/tests/NFCeRelatorioTeste.h"

namespace vantre {
namespace {

using A4 = test::NFCeRelatorioTeste<TDAZaNFeDANFCeFortesA4>;

// The digits of the note's ID alone; the PDF names and the printed access key are both checked
// against them.
std::string Chave(const TNFe& n) { return SomenteNumeros(n.infNFe.ID); }

// The figures tie together: items of 37,00 and 6,00 make the subtotal 43,00; less 3,00 discount,
// plus 1,00 surcharge and 1,50 freight, the total is 42,50. Payments of 30,00 and 20,00 exceed it
// by 7,50, the change. The second item's last column, 2,50, is its surcharge and freight added up.
TEST(NFCeA4, ReceiptReadsBackInBandOrder) {
    A4 t;
    TNFe& n = t.Assinada(test::ComAjustesNosItens);
    t.danfe.ImprimirDANFEPDF(&n);
    const std::string pdf = t.danfe.ArquivoPDF();
    EXPECT_EQ(pdf, t.PastaPDF() + Chave(n) + "-nfe.pdf");
    EXPECT_EQ(test::PaginasPDF(pdf), 1);
    EXPECT_NE(test::InfoPDF(pdf, "Page size").find("(A4)"), std::string::npos) << test::InfoPDF(pdf, "Page size");
    // The texts stand in the order in which the page prints them, stub first and protocol last, so
    // the text of a new band belongs at its own place in the list.
    EXPECT_TRUE(test::TemEmOrdem(pdf, {
        "RECEBEMOS DE RESTAURANTE E LANCHONETE SABOR LTDA OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO",
        "DATA DE RECEBIMENTO", "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR", "NFC-e", "Nº 000001001", "Série 001",
        "EMISSÃO: 15/12/2026 - DEST. / REM.: MARIA DA SILVA - VALOR TOTAL: R$ 42,50",
        "RESTAURANTE E LANCHONETE SABOR LTDA", "CNPJ: 11.222.333/0001-81", "Inscrição Estadual: 110.042.490.114",
        "RUA DAS FLORES, 100 - LOJA 2 - CENTRO - SAO PAULO - SP - 01001-000 - TEL: (11)3333-4444",
        "DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica",
        "Não permite aproveitamento de crédito de ICMS",
        "Produto Descrição do Produto Quantidade Vlr.Unitário Valor Total Desconto Acrésc/Frete",
        "101 X-BURGUER ESPECIAL 2,00 UN R$ 18,50 R$ 37,00 3,00 0,00",
        "205 REFRIGERANTE LATA 350ML - GELADA 1,00 UN R$ 6,00 R$ 6,00 0,00 2,50",
        "Quantidade Total de Itens: 2", "Subtotal : R$ 43,00", "Valor Desconto : R$ 3,00",
        "Valor Acréscimo : R$ 1,00", "Valor Frete : R$ 1,50", "VALOR TOTAL : R$ 42,50",
        "Forma de Pagamento Valor Pago", "Cartão de Crédito R$ 30,00", "Dinheiro R$ 20,00", "Troco : R$ 7,50",
        "Informação dos Tributos Totais (Lei Federal 12.741/2012 ) R$ 7,07",
        "ÁREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE", "Mesa 12 atendente: Joana",
        "ÁREA DE MENSAGEM FISCAL", "Número 000001001 Série 001 Emissão 15/12/2026 12:30:45",
        "Consulte pela Chave de Acesso em https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica",
        "CHAVE DE ACESSO", FormatarChaveAcesso(Chave(n)),
        "CONSUMIDOR", "CNPJ/CPF/ID Estrangeiro -123.456.789-09 MARIA DA SILVA", "RUA B 20 VILA NOVA SAO PAULO",
        "Consulta via leitor de QR Code", "Vantre - vantre.com.br",
        "Protocolo de Autorização: 135260000123456 15/12/2026 12:30:50"}));
    EXPECT_TRUE(test::NaoTem(pdf, {"NF-e CANCELADA", "Inscrição Municipal", "Tributos aproxidamente"}));
    const std::string qr = test::QRCodeLido(pdf);
    // The code is decoded from the rendered page, so a symbol drawn too small or cut off fails
    // here even when the note holds the right content.
    EXPECT_EQ(qr, n.infNFeSupl.qrCode);
    test::ConfereQRCodeNFCe(qr, n);
    // Nothing is asserted on this image; it is kept for a person to look at.
    test::SalvarArtefato("nfce_a4_pagina1.png", test::LerArquivoBinario(test::PaginaPNG(pdf, 1, 100)));
}

TEST(NFCeA4, SettingsAndDocumentStatesPrintTheirLines) {
    // One row of the table: montar shapes the note, configurar then changes the report's settings,
    // and the PDF must hold the texts of presentes and none of ausentes. A null configurar leaves
    // the settings at their defaults.
    struct Caso {
        const char* nome;
        std::function<void(TNFe&)> montar;
        std::function<void(TDAZaNFeDANFCeFortesA4&)> configurar;
        std::vector<std::string> presentes, ausentes;
    };
    const Caso casos[] = {
        {"an unnamed consumer: no stub", test::Autorizada, nullptr,
         {"RESTAURANTE E LANCHONETE SABOR LTDA", "CONSUMIDOR", "CONSUMIDOR NÃO IDENTIFICADO"},
         {"RECEBEMOS DE", "DATA DE RECEBIMENTO", "Troco : R$ 0,00"}},
        {"freight only: surcharge of 0,00 and the freight",
         [](TNFe& n) {
             // Autorizada gives a note of 43,00. The freight and the total are both set by hand so
             // that they agree: 43,00 + 2,00 = 45,00. The surcharge line still prints, at 0,00,
             // while the discount line is left out.
             test::Autorizada(n);
             n.Total.ICMSTot.vFrete = 2;
             n.Total.ICMSTot.vNF = 45;
         },
         nullptr, {"Valor Acréscimo : R$ 0,00", "Valor Frete : R$ 2,00", "VALOR TOTAL : R$ 45,00"},
         {"Valor Desconto"}},
        {"federal and state taxes in one sentence", test::Autorizada,
         [](auto& d) {
             // The municipal value is not set, so the sentence joins two levels with "e" and does
             // not mention the third.
             d.vTribFed = 3;
             d.vTribEst = 2;
         },
         {"Tributos aproxidamente R$: 3,00 Federal e 2,00 Estadual"}, {"municipal", "Tributos Federais"}},
        {"the three levels in one sentence", test::Autorizada,
         [](auto& d) {
             // With three levels the first two are parted by a comma and "e" moves before the
             // last.
             d.vTribFed = 3;
             d.vTribEst = 2;
             d.vTribMun = 1;
         },
         {"Tributos aproxidamente R$: 3,00 Federal, 2,00 Estadual e 1,00 municipal"}, {}},
        {"taxes per level for products", test::Autorizada,
         [](auto& d) {
             // In this mode each level has its own line, a zero one included. The amount for the
             // products is the total less the taxes: 43,00 - (3,00 + 2,00) = 38,00.
             d.ImprimeTributos = trbSeparadamente;
             d.vTribFed = 3;
             d.vTribEst = 2;
             d.FonteTributos = "IBPT";
             d.ChaveTributos = "A1B2";
         },
         {"Você pagou aproximadamente :", "Tributos Federais : R$ 3,00", "Tributos Estaduais : R$ 2,00",
          "Tributos Municipais : R$ 0,00", "pelos produtos : R$ 38,00",
          "Informação dos Tributos Totais (Lei Federal 12.741/2012 ) R$ 7,07", "Fonte : IBPT A1B2"},
         {"Tributos aproxidamente"}},
        {"taxes per level for services", test::Autorizada,
         [](auto& d) {
             // Municipal tax in place of state tax turns the label from products to services; the
             // amount is 43,00 - (3,00 + 1,00) = 39,00.
             d.ImprimeTributos = trbSeparadamente;
             d.vTribFed = 3;
             d.vTribMun = 1;
         },
         {"pelos serviços : R$ 39,00"}, {"pelos produtos :"}},
        {"no taxes", test::Autorizada, [](auto& d) { d.ImprimeTributos = trbNenhum; }, {"VALOR TOTAL : R$ 43,00"},
         {"Tributos aproxidamente", "Você pagou"}},
        {"normal emission never sent: the key in red words", [](TNFe&) {}, nullptr,
         {"CHAVE DE ACESSO", "NFC-E NÃO ENVIADA PARA SEFAZ"}, {"3526 1211"}},
        {"homologation", test::Homologacao, nullptr, {"EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"},
         {"ÁREA DE MENSAGEM FISCAL"}},
        {"homologation in contingency",
         [](TNFe& n) {
             // ContingenciaOffline by itself gives a production note, as the next row expects, so
             // the environment is changed after it.
             test::ContingenciaOffline(n);
             n.Ide.tpAmb = taHomologacao;
         },
         nullptr, {"EMITIDA EM CONTINGÊNCIA - AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", "3526"},
         {"NFC-E NÃO ENVIADA"}},
        {"production in contingency", test::ContingenciaOffline, nullptr, {"EMITIDA EM CONTINGÊNCIA"},
         {"HOMOLOGAÇÃO"}},
        {"printed as cancelled", test::Autorizada, [](auto& d) { d.Cancelada = true; },
         {"NF-e CANCELADA", "Número 000001001"}, {}},
        {"no adjustment columns", test::ComAjustesNosItens, [](auto& d) { d.ImprimeDescAcrescItem = false; },
         {"Quantidade Vlr.Unitário Valor Total", "101 X-BURGUER ESPECIAL 2,00 UN R$ 18,50 R$ 37,00"},
         {"Acrésc/Frete", "R$ 37,00 3,00"}},
        {"a foreign consumer", [](TNFe& n) {
             // Giving the consumer a name brings back the stub that the unnamed consumer does not
             // get, and the foreign ID prints as stored, without the punctuation of a CPF.
             test::Autorizada(n);
             n.Dest.idEstrangeiro = "AB123456";
             n.Dest.xNome = "JOHN SMITH";
         },
         nullptr, {"RECEBEMOS DE", "CNPJ/CPF/ID Estrangeiro -AB123456 JOHN SMITH"}, {}},
        {"the trade name, the municipal registration, numbers as stored",
         [](TNFe& n) {
             // The municipal registration prints just when the issuer has one; the first test,
             // with the same items and no number set, expects no such line.
             test::ComAjustesNosItens(n);
             n.Emit.IM = "998877";
         },
         [](auto& d) {
             // The trade name comes before the legal name, which is still printed.
             d.ImprimeNomeFantasia = true;
             // Turns off the zero padding of the note number, 1001 instead of 000001001; the
             // series keeps its three digits.
             d.FormatarNumeroDocumento = false;
         },
         {"Nº 1001", "SABOR", "RESTAURANTE E LANCHONETE SABOR LTDA", "Inscrição Municipal: 998877",
          "Número 1001 Série 001"},
         {"000001001"}},
        {"a missing logo file is skipped", test::Autorizada, [](auto& d) { d.Logo = "/nao/existe/logo.png"; },
         {"RESTAURANTE E LANCHONETE SABOR LTDA"}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new fixture for each row, so that no setting or note of one row reaches the next.
        A4 t;
        TNFe& n = t.Assinada(c.montar);
        // Calling an empty std::function would throw, hence the test for rows without settings.
        if (c.configurar) c.configurar(t.danfe);
        t.danfe.ImprimirDANFEPDF(&n);
        const std::string pdf = t.danfe.ArquivoPDF();
        // An ASSERT leaves the whole test, not just this row: the rows after it are not run.
        ASSERT_FALSE(pdf.empty());
        EXPECT_TRUE(test::TemEmOrdem(pdf, c.presentes));
        EXPECT_TRUE(test::NaoTem(pdf, c.ausentes));
    }
}

TEST(NFCeA4, StubOnlyOnTheFirstPageAndQRCodeOffline) {
    A4 t;
    TNFe& n = t.Assinada([](TNFe& nota) {
        test::ComAjustesNosItens(nota);
        test::ContingenciaOffline(nota);
        // Drops the protocol data, leaving the note as one issued offline and not yet authorised.
        nota.procNFe = TProcNFe();
        // New has already raised the count when the source is picked: the third item copies item
        // 0, the fourth item 1, and so on in turn up to 70, enough rows to pass the end of the
        // first page.
        while (nota.Det.Count() < 70) {
            TDetCollectionItem& det = nota.Det.New();
            det.Assign(nota.Det[nota.Det.Count() % 2 ? 0 : 1]);
            // Assign also brings the source's item number, so the item's own number must be set
            // after it.
            det.Prod.nItem = nota.Det.Count();
        }
    });
    t.danfe.ImprimirDANFEPDF(&n);
    const std::string pdf = t.danfe.ArquivoPDF();
    ASSERT_GE(test::PaginasPDF(pdf), 2);
    EXPECT_NE(test::PdfPageText(pdf, 1).find("RECEBEMOS DE"), std::string::npos);
    EXPECT_EQ(test::PdfPageText(pdf, 2).find("RECEBEMOS DE"), std::string::npos);
    EXPECT_NE(test::PdfPageText(pdf, 2).find("Produto"), std::string::npos);  // the column titles again
    const int ultima = test::PaginasPDF(pdf);
    // The QR code follows the items, so it is looked for on the last page, passing over other
    // kinds of code. Finding none gives an empty string, which the comparison below reports.
    const std::string qr = [&] {
        for (const auto& c : test::CodigosDaPagina(pdf, ultima))
            if (c.Tipo == "QR-Code") return c.Dados;
        return std::string();
    }();
    EXPECT_EQ(qr, n.infNFeSupl.qrCode);
    test::ConfereQRCodeNFCe(qr, n);
}

TEST(NFCeA4, NamesStreamsFirstNoteAndFailures) {
    A4 t;
    // This reference is used to the end of the test, so it must stay valid when the second note is
    // added.
    TNFe& primeira = t.Assinada(test::Autorizada);
    t.Assinada([](TNFe& n) {
        n.Ide.nNF = 1002;
        test::Autorizada(n);
    });
    // With two notes loaded and none passed, the first one gives both the file name and the
    // content. The summarised print still lists the items.
    t.danfe.ImprimirDANFEResumidoPDF();
    EXPECT_EQ(t.danfe.ArquivoPDF(), t.PastaPDF() + Chave(primeira) + "-nfe.pdf");
    EXPECT_TRUE(test::TemEmOrdem(t.danfe.ArquivoPDF(), {"101 X-BURGUER ESPECIAL", "Número 000001001"}));

    t.danfe.Cancelada = true;
    t.danfe.ImprimirDANFEPDF(&primeira);
    EXPECT_EQ(t.danfe.ArquivoPDF(), t.PastaPDF() + Chave(primeira) + "-cancelado-nfe.pdf");
    // The flag set by hand outlasts the print and would put "-cancelado" into the names that
    // follow.
    t.danfe.Cancelada = false;

    std::ostringstream fluxo;
    t.danfe.ImprimirDANFEPDF(fluxo, &primeira);
    // Printing to a stream makes no file, so the name left by the print before it is cleared.
    EXPECT_EQ(t.danfe.ArquivoPDF(), "");
    // The tools that read a PDF take a path, so the stream's bytes go to a file first.
    t.saida.Write("a4.pdf", fluxo.str());
    EXPECT_TRUE(test::TemEmOrdem(t.saida.File("a4.pdf"), {"DANFE NFC-e", FormatarChaveAcesso(Chave(primeira))}));

    // A report that cannot be laid out raises and leaves no name.
    t.danfe.ImprimirDANFEPDF(&primeira);
    // The name must be filled before the failing print; the stream had left it empty, and the
    // check after the failure would then prove nothing.
    ASSERT_FALSE(t.danfe.ArquivoPDF().empty());
    // The side margins add up to 220, more than the 210 mm width of an A4 page, which leaves no
    // room for the bands.
    t.danfe.MargemEsquerda = 120;
    t.danfe.MargemDireita = 100;
    EXPECT_THROW(t.danfe.ImprimirDANFEPDF(&primeira), EReportError);
    EXPECT_EQ(t.danfe.ArquivoPDF(), "");

    // A report linked to no component and given no note, so it has nothing to print.
    TDAZaNFeDANFCeFortesA4 solta;
    struct Caso {
        std::function<void()> imprimir;
        // The first message holds a soft hyphen, the UTF-8 bytes C2 AD. Its literal is split there
        // because the "d" that follows is a hexadecimal digit and would be read as part of the
        // escape.
        std::string mensagem;
    } casos[] = {
        {[&] { solta.ImprimirDANFE(); }, "Componente DAZaNFe não atribuí\xC2\xAD" "do"},
        {[&] { solta.ImprimirEVENTO(); }, "ImprimirEVENTO não implementado em: TDAZaNFeDANFCeFortesA4"},
        {[&] { solta.ImprimirINUTILIZACAOPDF(); }, "ImprimirINUTILIZACAOPDF não implementado em: TDAZaNFeDANFCeFortesA4"},
    };
    for (const Caso& c : casos) {
        try {
            c.imprimir();
            // Reached when the call raises nothing; ADD_FAILURE records the failure and the loop
            // goes on to the next case.
            ADD_FAILURE() << c.mensagem;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
    }
}

TEST(NFCeA4, PreviewOfTheCancelledPrint) {
    A4 t;
    TNFe& n = t.Assinada(test::ComAjustesNosItens);
    // Must exist before the print: it records previews only while it lives.
    test::TelasGravadas telas;
    t.danfe.MostraPreview = true;
    t.danfe.ImprimirDANFECancelado(&n);
    // The cancelled print marks just itself; a flag left on would mark the next ordinary print as
    // cancelled.
    EXPECT_FALSE(t.danfe.Cancelada);
    ASSERT_EQ(telas.Previas.size(), 1u);
    // The preview's title carries the "-cancelado" mark like the PDF names do, but ends in .xml.
    EXPECT_EQ(telas.Previas[0].Paginas.Title, Chave(n) + "-cancelado-nfe.xml");
    EXPECT_TRUE(test::TemEmOrdem(telas.PDF(0, t.saida.File("previa.pdf")), {"RECEBEMOS DE", "NF-e CANCELADA"}));
}

}  // namespace
}  // namespace vantre
