// The NFC-e receipt on the 80 mm report roll (the workstation's default NFC-e print), read back
// as the consumer and the authority would: the printed lines in band order, the QR code decoded
// and its hash recomputed, the whole roll on one page, the PDF names, the cancelled receipt, the
// preview and the printer queue, and the failures a cashier must see.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "fiscal/printing/nfce/DAZaNFeDANFCeFortes.h"
#include "fiscal/printing/tests/NFCeRelatorioTeste.h"
#include "report/ReportEngine.h"
#include "report/ReportRender.h"

namespace vantre {
namespace {

using Rolo = test::NFCeRelatorioTeste<TDAZaNFeDANFCeFortes>;

// The access key as bare digits, without the letters of the stored ID; the PDF names are built
// from it and the printed key is this value formatted.
std::string Chave(const TNFe& n) { return SomenteNumeros(n.infNFe.ID); }

// The amounts can be followed by hand. Items of 37,00 and 6,00 give 43,00. The first loses 3,00
// and leaves 34,00; the second gains 1,50 and 1,00 and reaches 8,50. Together they make 42,50 to
// pay, and 30,00 by card plus 20,00 in cash leave 7,50 of change.
TEST(NFCeRolo, SaleReceiptReadsBackInBandOrderOnOnePage) {
    Rolo t;
    TNFe& n = t.Assinada(test::ComAjustesNosItens);
    t.danfe.ImprimirDANFEPDF(&n);
    const std::string pdf = t.danfe.ArquivoPDF();
    // ArquivoPDF gives the path of the last PDF written, so it has to be read after the print.
    EXPECT_EQ(pdf, t.PastaPDF() + Chave(n) + "-nfe.pdf");
    // The roll's page must grow with the content; a second page would mean the receipt was broken
    // like a sheet.
    EXPECT_EQ(test::PaginasPDF(pdf), 1);
    // The document title keeps the name of the note's XML, while the file itself ends in .pdf.
    EXPECT_EQ(test::InfoPDF(pdf, "Title"), Chave(n) + "-nfe.xml");
    // Blanks and line breaks are collapsed on both sides before the search, so one entry may span
    // several printed lines. The order of the entries is part of the check: moving a band on the
    // receipt means moving its texts here.
    EXPECT_TRUE(test::TemEmOrdem(pdf, {
        "CNPJ: 11.222.333/0001-81 RESTAURANTE E LANCHONETE SABOR LTDA",
        "RUA DAS FLORES, 100 LOJA 2 CENTRO - SAO PAULO - SP 01001-000 Fone: (11)3333-4444 I.E.: 110.042.490.114",
        "DOCUMENTO AUXILIAR DA NOTA FISCAL DE CONSUMIDOR ELETRÔNICA",
        "# Cód Descrição Qtd Un Vl Unit. Vl Total",
        "001 101 X-BURGUER ESPECIAL", "2 UN X 18,50 37,00", "Desconto -3,00", "Valor Líquido 34,00",
        "002 205 REFRIGERANTE LATA 350ML GELADA", "1 UN X 6,00 6,00", "Frete +1,50", "Acréscimo +1,00",
        "Valor Líquido 8,50",
        "QTD. TOTAL DE ITENS 002", "VALOR TOTAL R$ 43,00", "Descontos R$ -3,00", "Frete R$ +1,50",
        "Acréscimos R$ +1,00", "VALOR A PAGAR R$ 42,50", "FORMA DE PAGAMENTO Valor Pago",
        "Cartão de Crédito Visa 30,00", "Dinheiro 20,00", "Troco R$ 7,50",
        "Consulte pela Chave de Acesso em", "https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica",
        FormatarChaveAcesso(Chave(n)),
        "CONSUMIDOR CPF: 123.456.789-09", "MARIA DA SILVA", "RUA B 20 VILA NOVA SAO PAULO",
        "NFC-e nº 000001001 Série 001 15/12/2026 12:30:45",
        "Protocolo de Autorização: 135260000123456", "Data de Autorização 15/12/2026 12:30:50",
        "Mesa 12 atendente: Joana", "Tributos Totais Incidentes(Lei Federal 12.741/12): R$ 7,07",
        "Vantre - vantre.com.br"}));
    // An authorised receipt names no copy; the discount line shows the net value only without freight.
    EXPECT_TRUE(test::NaoTem(pdf, {"Via Consumidor", "Via Empresa", "NFC-E NÃO ENVIADA", "HOMOLOGAÇÃO"}));

    const std::string qr = test::QRCodeLido(pdf);
    // Equality shows that the stored code was printed unchanged. The next check is separate: it
    // recomputes the fields and the hash from the note, so a stored code that is wrong for this
    // note fails too.
    EXPECT_EQ(qr, n.infNFeSupl.qrCode);
    test::ConfereQRCodeNFCe(qr, n);
    test::SalvarArtefato("nfce_80mm_pagina1.png", test::LerArquivoBinario(test::PaginaPNG(pdf, 1, 150)));
}

// What each setting or document state prints, and what it must not.
TEST(NFCeRolo, SettingsAndDocumentStatesPrintTheirLines) {
    // Tells which of the two PDF methods the loop calls for a row.
    enum Operacao { Completo, Resumido };
    // One document state or setting. presentes must appear in the given order, while the texts in
    // ausentes may not appear at all. configurar may be null, which leaves the print's defaults.
    struct Caso {
        const char* nome;
        std::function<void(TNFe&)> montar;
        std::function<void(TDAZaNFeDANFCeFortes&)> configurar;
        Operacao operacao;
        std::vector<std::string> presentes, ausentes;
    };
    // Some rows depend on details of their texts. The homologation notice is listed on both sides
    // of the items because it prints twice. One line per item cuts the description, so "X-BURGUER
    // ESPECIAL" must vanish and "X-BURGUER ESP" remain. Numbers are padded to nine digits by
    // default, 1001 to 000001001; switching that off leaves the series as 001.
    const Caso casos[] = {
        {"homologação: the environment twice", test::Homologacao, nullptr, Completo,
         {"DOCUMENTO AUXILIAR", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO SEM VALOR FISCAL", "# Cód",
          "Consulte pela Chave", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO SEM VALOR FISCAL"},
         {"EMITIDA EM CONTINGÊNCIA"}},
        {"offline contingency before authorisation", test::ContingenciaOffline, nullptr, Completo,
         {"EMITIDA EM CONTINGÊNCIA Pendente de Autorização", "# Cód", "3526",
          "NFC-e nº 000001001 Série 001 15/12/2026 12:30:45 Via Empresa",
          "EMITIDA EM CONTINGÊNCIA Pendente de Autorização"},
         {"Protocolo de Autorização", "NFC-E NÃO ENVIADA"}},
        {"the consumer's copy", test::ContingenciaOffline, [](auto& d) { d.ViaConsumidor = true; }, Completo,
         {"Via Consumidor"}, {"Via Empresa"}},
        {"normal emission never sent", [](TNFe&) {}, nullptr, Completo,
         {"Consulte pela Chave de Acesso em", "NFC-E NÃO ENVIADA PARA SEFAZ", "CONSUMIDOR NÃO IDENTIFICADO"},
         {"3526 1211", "MARIA DA SILVA"}},
        {"summary: no legend, items or adjustments", test::ComAjustesNosItens, nullptr, Resumido,
         {"DOCUMENTO AUXILIAR", "QTD. TOTAL DE ITENS 002", "VALOR A PAGAR R$ 42,50"},
         {"# Cód", "X-BURGUER", "Valor Líquido"}},
        {"ImprimeItens off prints the summary", test::ComAjustesNosItens,
         [](auto& d) { d.ImprimeItens = false; }, Completo, {"QTD. TOTAL DE ITENS 002"}, {"# Cód", "X-BURGUER"}},
        {"no adjustments: no net values nor amount to pay", test::Autorizada, nullptr, Completo,
         {"VALOR TOTAL R$ 43,00", "FORMA DE PAGAMENTO"}, {"VALOR A PAGAR", "Valor Líquido", "Descontos R$"}},
        {"adjustments per item switched off", test::ComAjustesNosItens,
         [](auto& d) { d.ImprimeDescAcrescItem = false; }, Completo,
         {"001 101 X-BURGUER ESPECIAL", "VALOR A PAGAR R$ 42,50"}, {"Valor Líquido", "Desconto -3,00"}},
        {"one line per item", test::Autorizada, [](auto& d) { d.SetImprimeEmUmaLinha(true); }, Completo,
         {"001 101 X-BURGUER ESP 2 UN X 18,50 37,00", "002 205 REFRIGERANTE LA 1 UN X 6,00 6,00"}, {"X-BURGUER ESPECIAL"}},
        {"two lines per item", test::Autorizada, [](auto& d) { d.SetImprimeEmDuasLinhas(true); }, Completo,
         {"001 101 X-BURGUER ESPECIAL", "2 UN X 18,50 37,00"}, {}},
        {"QR code beside the consumer", test::ComAjustesNosItens,
         [](auto& d) { d.ImprimeQRCodeLateral = true; }, Completo,
         {"3526 1211", "CONSUMIDOR CPF: 123.456.789-09", "MARIA DA SILVA", "NFC-e nº 000001001 Série 001",
          "Protocolo de Autorização: 135260000123456"},
         {}},
        {"taxes per government level", test::Autorizada,
         [](auto& d) {
             // The three values are set on the print itself, and the printed total is their sum: 3
             // + 2 + 1 gives 6,00. The single line for the total taxes must then be gone.
             d.ImprimeTributos = trbSeparadamente;
             d.vTribFed = 3;
             d.vTribEst = 2;
             d.vTribMun = 1;
         },
         Completo,
         {"Tributos Incidentes Lei Federal 12.741/12 - Total R$ 6,00 Federal R$ 3,00 Estadual R$ 2,00 Municipal R$ 1,00"},
         {"Tributos Totais Incidentes"}},
        {"no taxes", test::Autorizada, [](auto& d) { d.ImprimeTributos = trbNenhum; }, Completo, {"Mesa 12"},
         {"Tributos"}},
        {"printed as cancelled", test::Autorizada, [](auto& d) { d.Cancelada = true; }, Completo,
         {"CONSUMIDOR NÃO IDENTIFICADO", "NFC-e CANCELADA"}, {}},
        {"the trade name and the system text", test::Autorizada,
         [](auto& d) {
             d.ImprimeNomeFantasia = true;
             // The text given here takes the place of the default system line, which is why that
             // line's address is among the absent texts.
             d.Sistema = "Caixa 2";
         },
         Completo, {"SABOR", "CNPJ: 11.222.333/0001-81", "Caixa 2"}, {"vantre.com.br"}},
        {"a missing logo file is skipped", test::Autorizada, [](auto& d) { d.Logo = "/nao/existe/logo.png"; },
         Completo, {"CNPJ: 11.222.333/0001-81"}, {}},
        {"numbers as stored", test::Autorizada, [](auto& d) { d.FormatarNumeroDocumento = false; }, Completo,
         {"NFC-e nº 1001 Série 001"}, {"000001001"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new fixture for each row, because settings such as Cancelada or ImprimeItens would
        // otherwise carry over to the rows after it.
        Rolo t;
        TNFe& n = t.Assinada(c.montar);
        // Applied after signing and before printing. A null std::function would throw if called,
        // hence the test.
        if (c.configurar) c.configurar(t.danfe);
        if (c.operacao == Resumido)
            t.danfe.ImprimirDANFEResumidoPDF(&n);
        else
            t.danfe.ImprimirDANFEPDF(&n);
        const std::string pdf = t.danfe.ArquivoPDF();
        // Stops here when no file was named, since the checks below all read the PDF from this
        // path.
        ASSERT_FALSE(pdf.empty());
        EXPECT_EQ(test::PaginasPDF(pdf), 1);
        EXPECT_TRUE(test::TemEmOrdem(pdf, c.presentes));
        EXPECT_TRUE(test::NaoTem(pdf, c.ausentes));
        // Moving the code beside the consumer must not make it unreadable, so the rows with that
        // setting decode it from the page.
        if (t.danfe.ImprimeQRCodeLateral) test::ConfereQRCodeNFCe(test::QRCodeLido(pdf), n);
    }
}

// The QR code as the note carries it, or built by the print when the note has none: online and
// offline forms, the hash recomputed with the CSC.
TEST(NFCeRolo, QRCodeDecodesToItsUrlOnlineAndOffline) {
    // Both builders have the same function type, so the list holds plain pointers. That is also
    // what allows the comparison with ContingenciaOffline used to name the case.
    for (auto montar : {test::ComAjustesNosItens, test::ContingenciaOffline})
        for (bool guardado : {true, false}) {
            SCOPED_TRACE(std::string(montar == test::ContingenciaOffline ? "offline" : "online") +
                         (guardado ? ", stored" : ", built by the print"));
            Rolo t;
            TNFe& n = t.Assinada(montar);
            // A copy taken before the clear below; a reference would be emptied along with the
            // note.
            const std::string esperado = n.infNFeSupl.qrCode;
            if (!guardado) n.infNFeSupl.qrCode.clear();
            t.danfe.ImprimirDANFEPDF(&n);
            const std::string qr = test::QRCodeLido(t.danfe.ArquivoPDF());
            // The code built by the print must match the one made for the note character by
            // character, not merely be valid.
            EXPECT_EQ(qr, esperado);
            test::ConfereQRCodeNFCe(qr, n);
        }
}

// Follows the cancelled receipt through three routes: the event PDF, the preview through
// ImprimirDANFECancelado, and a note still in offline contingency. The layout differs from the
// sale's, so the expected texts are its own.
TEST(NFCeRolo, CancelledReceiptIsNamedCanceladoAndShowsTheDocument) {
    Rolo t;
    TNFe& n = t.Assinada(test::ComAjustesNosItens);
    test::EventoCancelamento(t.nfe, n);
    t.danfe.ImprimirEVENTOPDF(&n);
    const std::string pdf = t.danfe.ArquivoPDF();
    // The different suffix keeps the cancelled receipt from overwriting the sale's PDF, which has
    // the same key in its name.
    EXPECT_EQ(pdf, t.PastaPDF() + Chave(n) + "-cancelado-nfe.pdf");
    EXPECT_EQ(test::PaginasPDF(pdf), 1);
    EXPECT_TRUE(test::TemEmOrdem(pdf, {
        "SABOR", "RESTAURANTE E LANCHONETE SABOR LTDA", "CNPJ:11222333000181 IE:110.042.490.114",
        "DANFE NFC-e - Documento Auxiliar", "da Nota Fiscal Eletrônica para Consumidor Final", "DOCUMENTO CANCELADO",
        "AREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE", "Mesa 12 atendente: Joana",
        "CONSUMIDOR", "CONSUMIDOR CPF: 123.456.789-09 MARIA DA SILVA", "RUA B 20 VILA NOVA SAO PAULO",
        "Número 000001001 - Série 001", "Emissão 15/12/2026 12:30:45 - Via Estabelecimento",
        "Consulte pela Chave de Acesso em https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica",
        "CHAVE DE ACESSO", FormatarChaveAcesso(Chave(n)), "Consulta via leitor de QR Code",
        "Protocolo de Autorização: 135260000123456 15/12/2026 12:30:50", "Vantre - vantre.com.br"}));
    // This layout lists no items. The last text is absent here because the event print does not
    // add it; ImprimirDANFECancelado below does.
    EXPECT_TRUE(test::NaoTem(pdf, {"X-BURGUER", "# Cód", "NFC-e CANCELADA"}));
    test::ConfereQRCodeNFCe(test::QRCodeLido(pdf), n);
    test::SalvarArtefato("nfce_80mm_cancelada_pagina1.png", test::LerArquivoBinario(test::PaginaPNG(pdf, 1, 150)));

    // Through ImprimirDANFECancelado (the preview) the receipt says so, and Cancelada is cleared after.
    test::TelasGravadas telas;
    // With the preview on, the pages go to the recorder telas instead of a file, so the PDF
    // checked below is made from the recorded pages.
    t.danfe.MostraPreview = true;
    t.danfe.ImprimirDANFECancelado(&n);
    // The flag may be on only during that print. Left on, it would mark the next ordinary receipt
    // as cancelled too.
    EXPECT_FALSE(t.danfe.Cancelada);
    ASSERT_EQ(telas.Previas.size(), 1u);
    EXPECT_TRUE(test::TemEmOrdem(telas.PDF(0, t.saida.File("cancelada.pdf")), {"DOCUMENTO CANCELADO", "NFC-e CANCELADA"}));

    // A cancelled receipt never sent keeps its text: the key is replaced whatever the emission type.
    Rolo u;
    // No event is loaded for this note and the receipt still prints. An ordinary receipt of the
    // same offline note shows its key; in this layout the not-sent text stands in its place.
    TNFe& nao = u.Assinada(test::ContingenciaOffline);
    u.danfe.ImprimirEVENTOPDF(&nao);
    EXPECT_TRUE(test::TemEmOrdem(u.danfe.ArquivoPDF(), {"EMITIDA EM CONTINGÊNCIA", "CHAVE DE ACESSO",
                                                         "NFC-E NÃO ENVIADA PARA SEFAZ"}));
}

// Settles which note and which file name are used when the caller leaves one of them out, and what
// the stream forms leave behind.
TEST(NFCeRolo, NamesStreamsAndTheFirstLoadedNote) {
    Rolo t;
    TNFe& primeira = t.Assinada(test::Autorizada);
    TNFe& segunda = t.Assinada([](TNFe& n) {
        // The number is the only difference from the first note, so 000001002 in a PDF tells which
        // of the two was printed.
        n.Ide.nNF = 1002;
        test::Autorizada(n);
    });
    // Without a note: the first loaded one.
    t.danfe.ImprimirDANFEPDF();
    // Two notes are loaded and none is passed: the first one must give both the name and the
    // content.
    EXPECT_EQ(t.danfe.ArquivoPDF(), t.PastaPDF() + Chave(primeira) + "-nfe.pdf");
    EXPECT_TRUE(test::NaoTem(t.danfe.ArquivoPDF(), {"000001002"}));

    // NomeDocumento names the file whatever the key; its extension becomes ".pdf".
    t.danfe.SetNomeDocumento("recibo.txt");
    t.danfe.ImprimirDANFEPDF(&segunda);
    // The name loses its .txt and stays in the configured PDF folder. It carries no key, so the
    // next check looks inside the file to see that the second note was used.
    EXPECT_EQ(t.danfe.ArquivoPDF(), t.PastaPDF() + "recibo.pdf");
    EXPECT_TRUE(test::TemEmOrdem(t.danfe.ArquivoPDF(), {"NFC-e nº 000001002"}));

    // The stream forms write one PDF into the stream and name no file.
    for (auto imprimir : {+[](TDAZaNFeDANFCeFortes& d, std::ostream& s, TNFe* n) { d.ImprimirDANFEPDF(s, n); },
                          +[](TDAZaNFeDANFCeFortes& d, std::ostream& s, TNFe* n) { d.ImprimirDANFEResumidoPDF(s, n); },
                          +[](TDAZaNFeDANFCeFortes& d, std::ostream& s, TNFe* n) { d.ImprimirEVENTOPDF(s, n); }}) {
        std::ostringstream fluxo;
        // The unary plus above turns each lambda into a function pointer, which gives the list one
        // common type. Each lambda picks the stream overload of its method.
        imprimir(t.danfe, fluxo, &segunda);
        // A file was named just before and NomeDocumento is still set, so the empty result shows
        // that a stream print clears the last name.
        EXPECT_EQ(t.danfe.ArquivoPDF(), "");
        // The PDF readers work on paths, so the stream's bytes are saved under a name of the
        // test's own.
        t.saida.Write("fluxo.pdf", fluxo.str());
        EXPECT_EQ(test::PaginasPDF(t.saida.File("fluxo.pdf")), 1);
        EXPECT_TRUE(test::TemEmOrdem(t.saida.File("fluxo.pdf"), {"000001002"}));
    }
}

// After a failure the caller must get the exception and find no name, since the path of an earlier
// success would pass for the new receipt.
TEST(NFCeRolo, FailuresReachTheCallerAndLeaveNoName) {
    Rolo t;
    TNFe& n = t.Assinada(test::Autorizada);
    // A good print comes first, so that there is a name to be cleared by the failures.
    t.danfe.ImprimirDANFEPDF(&n);
    const std::string anterior = t.danfe.ArquivoPDF();
    ASSERT_FALSE(anterior.empty());

    // A report that cannot be laid out (margins wider than the roll) raises; the last name goes.
    std::filesystem::remove(anterior);
    // Together the margins take 85 mm of an 80 mm roll, leaving no width for the bands.
    t.danfe.MargemEsquerda = 45;
    t.danfe.MargemDireita = 40;
    EXPECT_THROW(t.danfe.ImprimirDANFEPDF(&n), EReportError);
    EXPECT_EQ(t.danfe.ArquivoPDF(), "");
    // The good file was deleted before this print, so its absence now shows that the failed one
    // wrote nothing under the same name.
    EXPECT_FALSE(std::filesystem::exists(anterior));
    // Usable margins again, so that the next failure can only come from the folder.
    t.danfe.MargemEsquerda = 6;
    t.danfe.MargemDireita = 5.1;

    // A PDF folder that cannot be created: the base's text.
    t.danfe.SetPathPDF("/proc/vantre_sem_permissao/");
    // On Linux no folder can be created directly under /proc, even by root, so this case fails
    // whatever user runs the tests.
    try {
        t.danfe.ImprimirDANFEPDF(&n);
        ADD_FAILURE() << "wrote into a folder that cannot exist";
    } catch (const Exception& e) {
        // The message carries the folder exactly as configured, with its final slash.
        EXPECT_EQ(e.Message(), "Erro ao gerar PDF. Diretório: /proc/vantre_sem_permissao/ não pode ser criado");
    }
    EXPECT_EQ(t.danfe.ArquivoPDF(), "");

    // Calls on a print with no component. The first two are operations this class does not offer,
    // and they say so rather than complain of the missing component; the third is offered, so the
    // component is what it misses.
    struct Caso {
        std::function<void(TDAZaNFeDANFCeFortes&)> imprimir;
        std::string mensagem;
    } casos[] = {
        {[](auto& d) { d.ImprimirINUTILIZACAO(); }, "ImprimirINUTILIZACAO não implementado em: TDAZaNFeDANFCeFortes"},
        {[](auto& d) { d.ImprimirINUTILIZACAOPDF(); },
         "ImprimirINUTILIZACAOPDF não implementado em: TDAZaNFeDANFCeFortes"},
        {[](auto& d) { d.ImprimirDANFE(); }, "Componente DAZaNFe não atribuído"},
    };
    // Not linked to a component and shared by the rows, so a call that failed must not change the
    // message of the next one.
    TDAZaNFeDANFCeFortes solta;
    for (const Caso& c : casos) {
        try {
            c.imprimir(solta);
            ADD_FAILURE() << c.mensagem;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
    }
    // Linked to a component with no note loaded.
    test::NFCeRelatorioTeste<TDAZaNFeDANFCeFortes> vazio;
    // Here the component is linked but holds no note, so there is no first note to fall back to.
    // Raising must leave the name empty too.
    EXPECT_THROW(vazio.danfe.ImprimirDANFEPDF(), Exception);
    EXPECT_EQ(vazio.danfe.ArquivoPDF(), "");
}

// Examines the prepared pages where the PDF text cannot tell, such as colour and size, then sends
// a receipt through a real print queue.
TEST(NFCeRolo, PreviewAndPrinterQueue) {
    Rolo t;
    TNFe& n = t.Assinada(test::ComAjustesNosItens);
    {
        // The recorder lives only in this block, so it is gone before the receipt goes to the
        // queue below.
        test::TelasGravadas telas;
        t.danfe.MostraPreview = true;
        t.danfe.Impressora = "CAIXA01";
        t.danfe.ImprimirDANFE(&n);
        ASSERT_EQ(telas.Previas.size(), 1u);
        ASSERT_EQ(telas.Previas[0].Paginas.Pages.size(), 1u);
        // A copy on purpose: later prints add to telas.Previas, and the growing vector would leave
        // a reference to this page dangling when the scaled page is compared with it.
        const TPreparedPage pagina = telas.Previas[0].Paginas.Pages[0];
        EXPECT_NEAR(pagina.Width, MMToUnits(80), 0.01);
        EXPECT_EQ(telas.Previas[0].Opcoes.Queue, "CAIXA01");
        bool vermelho = false;
        // The key line of a note never sent is red.
        Rolo u;
        // Nothing is filled in, so the note is neither authorised nor in contingency, and the
        // not-sent text replaces its key.
        TNFe& naoEnviada = u.Assinada([](TNFe&) {});
        u.danfe.MostraPreview = true;
        u.danfe.ImprimirDANFE(&naoEnviada);
        ASSERT_EQ(telas.Previas.size(), 2u);
        for (const TDrawItem& d : telas.Previas[1].Paginas.Pages[0].Items)
            if (d.Text == "NFC-E NÃO ENVIADA PARA SEFAZ") vermelho = d.Font.Color == clr::Red;
        // It stays false when the text is missing as well as when the colour is wrong, so one
        // check covers both.
        EXPECT_TRUE(vermelho);
        // A new scale makes the form larger on the same roll.
        t.danfe.AlterarEscalaPadrao = true;
        t.danfe.NovaEscala = 120;
        t.danfe.ImprimirDANFE(&n);
        ASSERT_EQ(telas.Previas.size(), 3u);
        // A scale of 120 aims at 1.2 times the height, and more than 1.15 is required: a page of
        // 700 units must pass 805. The width must not follow, because the paper is still the same
        // roll.
        EXPECT_GT(telas.Previas[2].Paginas.Pages[0].Height, pagina.Height * 1.15);
        EXPECT_NEAR(telas.Previas[2].Paginas.Pages[0].Width, pagina.Width, 0.01);
        // Put back so that the queue receives the receipt at its normal scale.
        t.danfe.AlterarEscalaPadrao = false;
    }
    test::CupsTestServer& cups = test::CupsTestServer::Instance();
    // With the preview off, ImprimirDANFE sends the document straight to the queue named in
    // Impressora.
    t.danfe.MostraPreview = false;
    t.danfe.Impressora = cups.Queue();
    // The server object is shared and its output accumulates, so the size before the print marks
    // where this document begins.
    const size_t antes = cups.Output().size();
    t.danfe.ImprimirDANFE(&n);
    const std::string saida = cups.WaitDocument(antes);
    // Nothing new would make the substr below empty, and a shorter output would make it throw; the
    // assertion ends the test first with a clear reason.
    ASSERT_GT(saida.size(), antes);
    t.saida.Write("impresso.pdf", saida.substr(antes));
    EXPECT_TRUE(test::TemEmOrdem(t.saida.File("impresso.pdf"), {"DOCUMENTO AUXILIAR", FormatarChaveAcesso(Chave(n))}));
}

// The logo above the company block, or beside it with the texts left-justified next to it; from a
// file or from the picture's own bytes.
TEST(NFCeRolo, LogoAboveOrBesideTheCompany) {
    // The four combinations of place and source must give the same picture box, with the company
    // text placed to suit.
    Rolo t;
    TNFe& n = t.Assinada(test::Autorizada);
    TReport desenho;
    // The test draws its own logo, a red band on a 60 mm roll rendered to PNG, so it depends on no
    // picture file.
    desenho.Page = TReportPage::Roll(60);
    desenho.AddBand(TBandKind::Detail, 30).Fill = clr::Red;
    const std::string png = ReportPagePNG(TReportEngine().Prepare(desenho), 0);
    t.saida.Write("logo.png", png);
    test::TelasGravadas telas;
    t.danfe.MostraPreview = true;
    for (bool lateral : {false, true})
        for (bool bytes : {false, true}) {
            SCOPED_TRACE(std::string(lateral ? "beside" : "above") + (bytes ? ", bytes" : ", file"));
            t.danfe.ImprimeLogoLateral = lateral;
            // Logo takes either a path or the picture's bytes. Both come from the same PNG, so a
            // difference between the two can only come from how it is loaded.
            t.danfe.Logo = bytes ? png : t.saida.File("logo.png");
            // Emptied before each print so that index 0 is the current one.
            telas.Previas.clear();
            t.danfe.ImprimirDANFE(&n);
            ASSERT_EQ(telas.Previas.size(), 1u);
            // Both point into the recorded page and stay valid because nothing is printed or
            // cleared before their last use in this round.
            const TDrawItem *imagem = nullptr, *nome = nullptr;
            for (const TDrawItem& d : telas.Previas[0].Paginas.Pages[0].Items) {
                if (d.Kind == TDrawItem::Type::Image) imagem = &d;
                // rfind with position 0 can match only at the start, so this asks whether the text
                // begins with the company's CNPJ.
                if (d.Kind == TDrawItem::Type::Text && d.Text.rfind("CNPJ: 11.222.333", 0) == 0) nome = &d;
            }
            // Checked before the pointers are read: a logo that failed to load would leave imagem
            // null.
            ASSERT_TRUE(imagem && nome);
            EXPECT_DOUBLE_EQ(imagem->W, 77);
            EXPECT_DOUBLE_EQ(imagem->H, 50);
            if (lateral) {
                // The text must start at or after the picture's right edge: with the picture at
                // 10, at 87 or more. Left justification keeps it next to the logo.
                EXPECT_GE(nome->X, imagem->X + 77);
                EXPECT_EQ(nome->HAlign, THAlign::Left);
            } else {
                // Above the block, the same rule applies downwards: the text starts no higher than
                // the bottom of the 50-unit picture and is centred on the roll.
                EXPECT_GE(nome->Y, imagem->Y + 50);
                EXPECT_EQ(nome->HAlign, THAlign::Center);
            }
        }
}

}  // namespace
}  // namespace vantre
