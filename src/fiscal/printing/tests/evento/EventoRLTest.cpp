// The A4 event and voiding prints read back as a person reads them: the texts of a cancellation
// printed without its note, of a correction letter of two phrases and of an EPEC (pdftotext), the
// key's barcode (zbarimg), the PDF's properties (pdfinfo), the fonts; the runs of the A4
// component over the loaded events (file names, matching events to notes, one stream of several
// events, the preview) and the voiding with its footer; page 1 of each layout saved as PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/messages/InutNFe.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/printing/base/DAZaNFeDANFEClass.h"
#include "fiscal/printing/evento/DANFeEventoRL.h"
#include "fiscal/printing/evento/ImpressaoEventosRL.h"
#include "fiscal/printing/evento/NFeDAInutRL.h"
#include "fiscal/printing/tests/LeituraImpressao.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "report/ReportRender.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// Read in its fixed positions, the key gives state 35, year and month 2612, the CNPJ, model 55,
// series 001 and number 000005230. The cases printed without a note expect model 55, 001,
// 000.005.230 and 12/26, which then have only these digits to come from.
constexpr const char* kChave = "35261211222333000181550010000052301123456789";
// Differs from kChave in the note number, 5231 instead of 5230, and in the last digit, so that two
// loaded notes can be told apart by key.
constexpr const char* kChaveOutra = "35261211222333000181550010000052311123456780";

// The A4 DANFE component as far as its events and voidings go: its event operations hand the
// work over with its font and watermark settings.
class DANFeA4 : public TDAZaNFeDANFEClass {
public:
    // Handed over with each call below, so a test sets the font or the watermark here before it
    // prints.
    TEstiloDANFeRL Estilo;
    void ImprimirEVENTO(TNFe* n = nullptr) override { TImpressaoEventosRL::ImprimirEVENTO(*this, Estilo, n); }
    void ImprimirEVENTOPDF(TNFe* n = nullptr) override {
        std::string nomes;
        try {
            TImpressaoEventosRL::ImprimirEVENTOPDF(*this, Estilo, n, nomes);
        } catch (...) {
            // The names gathered before a failure are handed over as well, then the error goes on
            // to the caller. ArquivoPDF therefore describes this run even when it stops halfway.
            SetArquivoPDF(nomes);
            throw;
        }
        SetArquivoPDF(nomes);
    }
    // The stream overload has no file to name, so it does not touch ArquivoPDF itself.
    void ImprimirEVENTOPDF(std::ostream& s, TNFe* n = nullptr) override {
        TImpressaoEventosRL::ImprimirEVENTOPDF(*this, Estilo, s, n);
    }
    void ImprimirINUTILIZACAO(TNFe* n = nullptr) override { TImpressaoEventosRL::ImprimirINUTILIZACAO(*this, Estilo, n); }
    void ImprimirINUTILIZACAOPDF(TNFe* n = nullptr) override {
        std::string nome;
        TImpressaoEventosRL::ImprimirINUTILIZACAOPDF(*this, Estilo, n, nome);
        // Reached only when the print succeeded; there is a single file here, so a failed run has
        // no partial list to hand over.
        SetArquivoPDF(nome);
    }
    void ImprimirINUTILIZACAOPDF(std::ostream& s, TNFe* n = nullptr) override {
        TImpressaoEventosRL::ImprimirINUTILIZACAOPDF(*this, Estilo, s, n);
    }
};

// The ID is set from the given key and not from the note's fields, because the key is what ties a
// note to its events. The other fields stay those of the model note, whichever key is passed.
void Nota(TNFe& n, const std::string& chave) {
    test::MontarNFeNormal(n);
    n.infNFe.ID = "NFe" + chave;
}

// Adds an event that the tax authority has already registered (status 135). The reference returned
// points into the component's own collection, so the tests fill in the details of each event type
// through it.
TInfEventoCollectionItem& Evento(TDAZaNFe& nfe, TpcnTpEvento tipo, const std::string& chave, int seq = 1) {
    TInfEventoCollectionItem& ev = nfe.EventoNFe().Evento.New();
    TInfEvento& i = ev.InfEvento;
    i.chNFe = chave;
    i.CNPJ = test::kCNPJEmitente;
    i.tpAmb = taProducao;
    i.tpEvento = tipo;
    i.nSeqEvento = seq;
    i.versaoEvento = "1.00";
    i.dhEvento = EncodeDateTime(2026, 12, 15, 16, 20, 0);
    // Built after tpEvento is set, because TipoEvento() supplies the code in the middle. A
    // cancellation with sequence 1 gives "ID110111", the key and "01"; the zero is added only
    // below 10.
    i.id = "ID" + i.TipoEvento() + chave + (seq < 10 ? "0" : "") + std::to_string(seq);
    ev.RetInfEvento.tpAmb = taProducao;
    ev.RetInfEvento.cStat = 135;
    ev.RetInfEvento.xMotivo = "Evento registrado e vinculado a NF-e";
    ev.RetInfEvento.nProt = "135260000999001";
    // Seven seconds after the event itself, so a print that mixed up the two times would show
    // 16:20:00 where 16:20:07 is expected.
    ev.RetInfEvento.dhRegEvento = EncodeDateTime(2026, 12, 15, 16, 20, 7);
    return ev;
}

// The texts as drawn, in print order, one a line (the exact bytes, blanks included).
std::string TextosDesenhados(const TPreparedReport& r) {
    std::string t;
    // Pages and items are walked in stored order, which is what lets the callers check the order
    // of the print and not just the presence of a text.
    for (const TPreparedPage& p : r.Pages)
        for (const TDrawItem& d : p.Items)
            if (d.Kind == TDrawItem::Type::Text && !d.Text.empty()) t += d.Text + "\n";
    return t;
}

// pdftotext joins or splits words by their spacing: the PDF's text is compared without blanks.
std::string SemBrancos(std::string s) {
    // Only the blank character is removed. Line breaks stay, so the two phrases of the correction
    // letter must still be found on separate lines.
    std::erase(s, ' ');
    return s;
}

bool EmOrdemNoPDF(const std::string& texto, const std::vector<std::string>& esperadas, std::string* falta) {
    std::vector<std::string> e;
    // The expected texts lose their blanks just as the PDF's text does; stripping one side only
    // would make every text of several words fail.
    for (const std::string& x : esperadas) e.push_back(SemBrancos(x));
    return test::EmOrdem(SemBrancos(texto), e, falta);
}

// The members are destroyed in reverse order: the print component goes before the NF-e component
// it points to, and the folder goes last, after everything that writes into it.
struct Ambiente {
    test::TempFolder pasta;
    TDAZaNFe nfe;
    DANFeA4 danfe;
    Ambiente() {
        danfe.SetDAZaNFe(&nfe);
        danfe.MostraPreview = false;
        danfe.Sistema = "Vantre - vantre.com.br";
        danfe.SetPathPDF(pasta.File("pdf"));
        // The fixed clock is the source of the "16/12/2026 09:00:00" expected in the printed
        // footers. It lies a day after the events, so the print time cannot be confused with
        // theirs.
        Clock::SetFixed(EncodeDateTime(2026, 12, 16, 9, 0, 0));
    }
    // The clock is shared by the whole process. Resetting it in the destructor also covers a test
    // that an ASSERT ends early.
    ~Ambiente() { Clock::Reset(); }
};

struct CasoEvento {
    // Names the case in failure messages and is part of the file name of its PNG, so it has to be
    // unique among the cases.
    const char* nome;
    TpcnTpEvento tipo;
    // When true, a note with the event's key is loaded and passed to the print, which is then
    // expected to show the issuer and recipient blocks.
    bool comNota;
    std::vector<std::string> textos;   // in this order
    // Looked for in the drawn texts only; the PDF is checked just for what must be present.
    std::vector<std::string> ausentes;
};

TEST(EventoRL, EachEventPrintsItsTextsInBandOrderWithTheKeyAsBarcode) {
    // Each text is searched for after the previous one, so short values such as "35" or "1" count
    // only in their place behind their label. A title listed twice must be drawn twice, once as
    // heading and once as the event's name.
    const CasoEvento casos[] = {
        {"cancelamento-sem-nota", teCancelamento, false,
         {"CANCELAMENTO DE NF-E", "Não possui valor fiscal. Simples representação do evento indicado abaixo.",
          "CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA.", "NOTA FISCAL ELETRÔNICA", "MODELO", "55",
          "SÉRIE", "001", "NÚMERO", "000.005.230", "MÊS / ANO DA EMISSÃO", "12/26", "CHAVE DE ACESSO",
          "3526 1211 2223 3300 0181 5500 1000 0052 3011 2345 6789", "NOME DO EVENTO", "CANCELAMENTO DE NF-E", "ORGAO",
          "35", "AMBIENTE", "PRODUÇÃO", "DATA / HORA DO EVENTO", "15/12/2026 16:20:00", "EVENTO", "110111",
          "DESCRIÇÃO DO EVENTO", "Cancelamento", "SEQUÊNCIA DO EVENTO", "1", "VERSÃO DO EVENTO", "1.00", "STATUS",
          "135 - Evento registrado e vinculado a NF-e", "PROTOCOLO", "135260000999001", "DATA / HORA DO REGISTRO",
          "15/12/2026 16:20:07", "JUSTIFICATIVA", "CLIENTE DESISTIU DA COMPRA", "CORREÇÃO",
          "DATA / HORA DA IMPRESSÃO: 16/12/2026 09:00:00 - MARIA", "Vantre - vantre.com.br"},
         {"EMITENTE", "DESTINATÁRIO / REMETENTE", "CONDIÇÕES DE USO"}},
        {"carta-de-correcao", teCCe, true,
         {"CARTA DE CORREÇÃO ELETRÔNICA", "CHAVE DE ACESSO", "NOME DO EVENTO", "CARTA DE CORREÇÃO ELETRÔNICA",
          "Carta de Correcao", "EMITENTE", "NOME / RAZÃO SOCIAL", "DISTRIBUIDORA SABOR INDUSTRIA E COMERCIO LTDA",
          "CNPJ / CPF", "11.222.333/0001-81", "ENDEREÇO", "RUA DAS FLORES, 100 LOJA 2", "BAIRRO / DISTRITO", "CENTRO",
          "CEP", "01001-000", "MUNICÍPIO", "SAO PAULO", "FONE / FAX", "(11)3333-4444", "UF", "SP",
          "INSCRIÇÃO ESTADUAL", "110.042.490.114", "DESTINATÁRIO / REMETENTE", "MERCADO BOM PRECO LTDA",
          "11.444.777/0001-61", "AVENIDA BRASIL, 2500", "13015-000", "CAMPINAS", "(19)3232-1000", "CONDIÇÕES DE USO",
          "A Carta de Correcao e disciplinada", "CORREÇÃO", "O PESO BRUTO CORRETO E 85,25 KG\nA TRANSPORTADORA E A DO PEDIDO"},
         {"JUSTIFICATIVA"}},
        {"epec", teEPECNFe, false,
         {"EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC", "HOMOLOGAÇÃO - SEM VALOR FISCAL", "DESCRIÇÃO",
          "Destinatário    : 11.444.777/0001-61", "Valor da Nota   : 1.234,56", "Valor do ICMS   : 222,22",
          "Valor do ICMS ST: 0,00", "CORREÇÃO"},
         {"JUSTIFICATIVA", "STATUS", "30/12/1899", "EMITENTE", "CONDIÇÕES DE USO", "DATA / HORA DA IMPRESSÃO"}},
    };
    for (const CasoEvento& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new environment for each case keeps the events, notes and files of one case out of the
        // next; a leftover event would be printed too.
        Ambiente a;
        // The EPEC case runs without an operator and expects no print-time line, while the others
        // expect the line to end in "- MARIA".
        a.danfe.Usuario = c.tipo == teEPECNFe ? "" : "MARIA";
        TNFe* nota = nullptr;
        if (c.comNota) {
            nota = &a.nfe.NotasFiscais().Add().NFe();
            Nota(*nota, kChave);
        }
        TInfEventoCollectionItem& ev = Evento(a.nfe, c.tipo, kChave);
        TDetEvento& det = ev.InfEvento.detEvento;
        if (c.tipo == teCancelamento) det.xJust = "CLIENTE DESISTIU DA COMPRA";
        if (c.tipo == teCCe) {
            det.SetxCondUso("");
            // The semicolon separates the phrases in the event; the expected text has a line break
            // in its place.
            det.xCorrecao = "O PESO BRUTO CORRETO E 85,25 KG;A TRANSPORTADORA E A DO PEDIDO";
        }
        if (c.tipo == teEPECNFe) {
            ev.InfEvento.tpAmb = taHomologacao;
            // Given as bare digits, while the print is expected to punctuate it as
            // 11.444.777/0001-61.
            det.dest.CNPJCPF = "11444777000161";
            det.vNF = 1234.56;
            det.vICMS = 222.22;
            // An EPEC without a reply yet: with status 0 the "STATUS" label must not appear at
            // all.
            ev.RetInfEvento.cStat = 0;
            // This is the zero date. The case lists "30/12/1899" among its absent texts, so an
            // unset registration time must not be printed as if it were a real one.
            ev.RetInfEvento.dhRegEvento = EncodeDate(1899, 12, 30);
        }
        {
            // The preview gives the prepared pages directly, with blanks and line breaks exactly
            // as drawn. The block limits the recorder to this part, before the PDF is made.
            test::TelasGravadas telas;
            a.danfe.MostraPreview = true;
            a.danfe.ImprimirEVENTO(nota);
            a.danfe.MostraPreview = false;
            // An ASSERT and not an EXPECT, since the next line indexes the first preview and must
            // not run without one.
            ASSERT_EQ(telas.Previas.size(), 1u);
            const std::string desenhados = TextosDesenhados(telas.Previas[0].Paginas);
            std::string falta;
            EXPECT_TRUE(test::EmOrdem(desenhados, c.textos, &falta)) << "missing or out of order: " << falta << "\n"
                                                                       << desenhados;
            for (const std::string& ausente : c.ausentes)
                EXPECT_EQ(desenhados.find(ausente), std::string::npos) << ausente;
        }
        a.danfe.ImprimirEVENTOPDF(nota);
        const std::string arquivo = a.danfe.ArquivoPDF();
        // The name is made of the event's code, the key and the two-digit sequence, for example
        // 110111, the key, 01 and then the suffix.
        EXPECT_EQ(arquivo, a.pasta.File("pdf/") + ev.InfEvento.TipoEvento() + kChave + "01-procEventoNFe.pdf");
        const std::string texto = test::TextoPDF(arquivo);
        std::string falta;
        EXPECT_TRUE(EmOrdemNoPDF(texto, c.textos, &falta)) << "missing or out of order: " << falta << "\n" << texto;
        EXPECT_EQ(test::PaginasPDF(arquivo), 1);
        EXPECT_TRUE(test::TemCodigo(test::CodigosDaPagina(arquivo), "CODE-128", kChave)) << "the key's barcode";
        const std::string png = test::PaginaPNG(arquivo, 1, 96);
        ASSERT_FALSE(png.empty());
        // Overwriting is needed for repeated runs: copy_file reports an error when the PNG of an
        // earlier run is still there.
        std::filesystem::copy_file(png, test::PastaArtefatos() + "/evento-" + c.nome + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
        // The PDF's properties describe the note and not the event, so without a note the title
        // has to be empty.
        if (c.comNota) {
            EXPECT_EQ(test::InfoPDF(arquivo, "Title"), "Evento - Nota fiscal nº 000.005.230");
            EXPECT_EQ(test::InfoPDF(arquivo, "Keywords"),
                      "Número:000.005.230; Data de emissão: 15/12/2026; Destinatário: MERCADO BOM PRECO LTDA; CNPJ: "
                      "11.444.777/0001-61; Valor total: 1.050,00");
        } else {
            EXPECT_EQ(test::InfoPDF(arquivo, "Title"), "");
        }
    }
}

// Prepared through the preview, the pages show every text in the chosen font family.
TEST(EventoRL, FontSettingsReachEveryTextAndBoldOnlyTheValues) {
    Ambiente a;
    a.danfe.MostraPreview = true;
    a.danfe.Estilo.Nome = TEstiloDANFeRL::CourierNew;
    a.danfe.Estilo.Negrito = true;
    TInfEventoCollectionItem& ev = Evento(a.nfe, teCancelamento, kChave);
    ev.InfEvento.detEvento.xJust = "ERRO DE DIGITACAO NO PEDIDO";
    test::TelasGravadas telas;
    a.danfe.ImprimirEVENTO();
    ASSERT_EQ(telas.Previas.size(), 1u);
    // These record that both texts were met. Without them the loop would pass even if neither the
    // value nor the label had been drawn.
    bool justificativa = false, rotulo = false;
    for (const TDrawItem& d : telas.Previas[0].Paginas.Pages.at(0).Items) {
        if (d.Kind != TDrawItem::Type::Text || d.Text.empty()) continue;
        EXPECT_EQ(d.Font.Name, "Courier New") << d.Text;
        if (d.Text == "ERRO DE DIGITACAO NO PEDIDO") {
            justificativa = true;
            EXPECT_TRUE(d.Font.Bold);
            EXPECT_DOUBLE_EQ(d.Font.Size, 7);  // designed 8, one point smaller
        }
        if (d.Text == "PROTOCOLO") {
            rotulo = true;
            // Negrito is on, yet a label has to stay regular; only the value next to it turns
            // bold.
            EXPECT_FALSE(d.Font.Bold);
        }
    }
    EXPECT_TRUE(justificativa);
    EXPECT_TRUE(rotulo);
}

// Two notes loaded, three events: each event prints with the note of its key, one matches none.
TEST(EventoRL, EventsMatchTheirNotesAndEachRunNamesItsFiles) {
    Ambiente a;
    Nota(a.nfe.NotasFiscais().Add().NFe(), kChave);
    TNFe& outra = a.nfe.NotasFiscais().Add().NFe();
    Nota(outra, kChaveOutra);
    // Changed after Nota, which fills in the whole model note. The name then shows which of the
    // two notes an event was printed with.
    outra.Dest.xNome = "PADARIA PAO QUENTE LTDA";
    // The first event belongs to the second note, so pairing events with notes by position instead
    // of by key would print the wrong recipient.
    Evento(a.nfe, teCancelamento, kChaveOutra);
    Evento(a.nfe, teCCe, kChave).InfEvento.detEvento.xCorrecao = "CFOP CORRETO 5102";
    // Carries the number 9999, which neither loaded note has, so this event must print without
    // issuer data.
    Evento(a.nfe, teCancelamento, "35261211222333000181550010000099991123456781");

    a.danfe.ImprimirEVENTOPDF();
    std::vector<std::string> nomes;
    std::istringstream in(a.danfe.ArquivoPDF());
    // The names are separated by CRLF. getline cuts at the line feed and leaves a carriage return
    // on each name but the last, which is removed here so that the names work as paths.
    for (std::string l; std::getline(in, l);) nomes.push_back(l.back() == '\r' ? l.substr(0, l.size() - 1) : l);
    ASSERT_EQ(nomes.size(), 3u) << a.danfe.ArquivoPDF();
    // The loop above accepts a bare line feed as well, so the exact separator is checked here.
    EXPECT_NE(a.danfe.ArquivoPDF().find("-procEventoNFe.pdf\r\n"), std::string::npos);
    EXPECT_NE(test::TextoPDF(nomes[0]).find("PADARIA PAO QUENTE LTDA"), std::string::npos);
    EXPECT_NE(test::TextoPDF(nomes[1]).find("MERCADO BOM PRECO LTDA"), std::string::npos);
    EXPECT_EQ(test::TextoPDF(nomes[2]).find("EMITENTE"), std::string::npos);

    // With NomeDocumento the files of one run no longer overwrite each other.
    a.danfe.SetNomeDocumento("eventos");
    a.danfe.ImprimirEVENTOPDF();
    const std::string pasta = a.pasta.File("pdf/");
    EXPECT_EQ(a.danfe.ArquivoPDF(), pasta + "eventos.pdf\r\n" + pasta + "eventos_2.pdf\r\n" + pasta + "eventos_3.pdf");
    for (const char* f : {"eventos.pdf", "eventos_2.pdf", "eventos_3.pdf"})
        EXPECT_TRUE(std::filesystem::exists(pasta + f)) << f;

    // A stream with no note given: one PDF with the three events, each on its own page.
    std::ostringstream fluxo;
    a.danfe.ImprimirEVENTOPDF(fluxo);
    const std::string todos = a.pasta.File("todos.pdf");
    // The read-back tools take a file, so the stream's bytes are written to one first.
    test::WriteFile(todos, fluxo.str());
    EXPECT_EQ(test::PaginasPDF(todos), 3);
    // With a note given: its event only.
    std::ostringstream umFluxo;
    a.danfe.ImprimirEVENTOPDF(umFluxo, &outra);
    const std::string um = a.pasta.File("um.pdf");
    test::WriteFile(um, umFluxo.str());
    EXPECT_EQ(test::PaginasPDF(um), 1);
    EXPECT_NE(test::TextoPDF(um).find("PADARIA PAO QUENTE LTDA"), std::string::npos);

    // The preview: one per event, titled with the key of the event's note.
    test::TelasGravadas telas;
    a.danfe.MostraPreview = true;
    a.danfe.ImprimirEVENTO();
    ASSERT_EQ(telas.Previas.size(), 3u);
    // The first event carries the second note's key as its title. The third matches no note and
    // falls back to "DANFe".
    EXPECT_EQ(telas.Previas[0].Opcoes.Title, kChaveOutra);
    EXPECT_EQ(telas.Previas[2].Opcoes.Title, "DANFe");
}

// Printed without a preview on the component's queue; scaled by NovaEscala when asked.
TEST(EventoRL, PrintsOnTheQueueAndScalesByNovaEscala) {
    Ambiente a;
    Evento(a.nfe, teCancelamento, kChave).InfEvento.detEvento.xJust = "VENDA EM DUPLICIDADE NO SISTEMA";
    test::CupsTestServer& cups = test::CupsTestServer::Instance();
    a.danfe.Impressora = cups.Queue();
    // The test server is shared and its output accumulates, so the size before printing marks
    // where this test's document starts.
    const size_t antes = cups.Output().size();
    a.danfe.ImprimirEVENTO();
    const std::string saida = cups.WaitDocument(antes);
    // Guards the substr below, which throws when its start lies beyond the end and yields nothing
    // when the output has not grown.
    ASSERT_GT(saida.size(), antes);
    test::WriteFile(a.pasta.File("impresso.pdf"), saida.substr(antes));
    EXPECT_NE(SemBrancos(test::TextoPDF(a.pasta.File("impresso.pdf"))).find("VENDAEMDUPLICIDADENOSISTEMA"),
              std::string::npos);

    test::TelasGravadas telas;
    a.danfe.MostraPreview = true;
    a.danfe.AlterarEscalaPadrao = true;
    a.danfe.NovaEscala = 120;
    a.danfe.ImprimirEVENTO();
    ASSERT_EQ(telas.Previas.size(), 1u);
    bool titulo = false;
    // The same words are drawn twice, as heading and as the event's name, so the size picks out
    // the heading. If the scale had no effect, no item would exceed 14 and titulo would stay
    // false.
    for (const TDrawItem& d : telas.Previas[0].Paginas.Pages.at(0).Items)
        if (d.Kind == TDrawItem::Type::Text && d.Text == "CANCELAMENTO DE NF-E" && d.Font.Size > 14) {
            titulo = true;
            // The scale is taken against 96: the 14-point heading at 120 becomes 14 * 120 / 96 =
            // 17.5 points.
            EXPECT_DOUBLE_EQ(d.Font.Size, 14 * 120.0 / 96.0);
        }
    EXPECT_TRUE(titulo);
}

TEST(EventoRL, BadInputGivesClearErrors) {
    Ambiente a;
    Evento(a.nfe, teCancelamento, kChave);
    // a folder that cannot be made
    test::WriteFile(a.pasta.File("arquivo"), "x");
    // "arquivo" was just written as a regular file, so no folder can be created below it.
    a.danfe.SetPathPDF(a.pasta.File("arquivo/sub"));
    try {
        a.danfe.ImprimirEVENTOPDF();
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The path was set without a final slash, while the message shows the folder with one.
        EXPECT_EQ(std::string(e.what()), "Erro ao gerar PDF. Diretório: " + a.pasta.File("arquivo/sub/") + " não pode ser criado");
    }
    // The run failed before its first file, so the list of names handed over by the catch in
    // DANFeA4 is empty.
    EXPECT_EQ(a.danfe.ArquivoPDF(), "");
    // no component linked
    DANFeA4 solto;
    // EXPECT_THROW checks only the type. The inner catch compares the message and rethrows, so
    // that both are verified.
    EXPECT_THROW(
        {
            try {
                solto.ImprimirINUTILIZACAOPDF();
            } catch (const EDAZaNFeException& e) {
                EXPECT_STREQ(e.what(), "Componente DAZaNFe não atribuído");
                throw;
            }
        },
        EDAZaNFeException);
    // a missing watermark or logo file is skipped
    a.danfe.SetPathPDF(a.pasta.File("pdf"));
    a.danfe.Estilo.MarcadAgua = a.pasta.File("nao-existe.png");
    a.danfe.Logo = a.pasta.File("nao-existe.png");
    a.danfe.ImprimirEVENTOPDF();
    EXPECT_NE(test::TextoPDF(a.danfe.ArquivoPDF()).find("CANCELAMENTO DE NF-E"), std::string::npos);
}

TEST(InutilizacaoRL, VoidingPrintsItsRangeStatusAndFooter) {
    Ambiente a;
    a.danfe.Usuario = "JOAO";
    TinutNFe& inut = a.nfe.InutNFe();
    // After "ID" come state 35, year 26, the CNPJ, model 55, series 001 and the range 000001002 to
    // 000001010. The file name expected below is this text without its "ID".
    inut.ID = "ID35261122233300018155001000001002000001010";
    // Apart from the ID, only the reply is filled, so the printed range, status, protocol and
    // reason come from it. Its values repeat those of the ID by hand and must be changed together
    // with them.
    TRetInutNFe& r = inut.RetInutNFe();
    r.tpAmb = taProducao;
    r.cUF = 35;
    r.ano = 26;
    r.Modelo = 55;
    r.Serie = 1;
    r.nNFIni = 1002;
    r.nNFFin = 1010;
    r.cStat = 102;
    r.xMotivo = "Inutilizacao de numero homologado";
    r.nProt = "135260000777777";
    r.dhRecbto = EncodeDateTime(2026, 12, 15, 18, 0, 0);
    r.xJust = "NUMERACAO PULADA POR FALHA DO SISTEMA";

    a.danfe.ImprimirINUTILIZACAOPDF();
    const std::string arquivo = a.danfe.ArquivoPDF();
    EXPECT_EQ(arquivo, a.pasta.File("pdf/") + "35261122233300018155001000001002000001010-procInutNFe.pdf");
    const std::string texto = test::TextoPDF(arquivo);
    std::string falta;
    // The footer is expected to join the system text and the operator with a dash, in that order.
    EXPECT_TRUE(EmOrdemNoPDF(texto,
                              {"INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E",
                               "Não possui valor fiscal, simples representação do fato indicado abaixo.",
                               "CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA.", "INUTILIZAÇÃO DE NUMERAÇÃO",
                               "ORGÃO", "35", "MODELO", "55", "Nº PROTOCOLO", "135260000777777 15/12/2026 18:00:00",
                               "AMBIENTE", "PRODUÇÃO", "SÉRIE", "1", "ANO", "26", "NÚMERAÇÃO INUTILIZADA",
                               "1002 a 1010", "STATUS", "102 - Inutilizacao de numero homologado", "JUSTIFICATIVA",
                               "NUMERACAO PULADA POR FALHA DO SISTEMA",
                               "DATA E HORA DA IMPRESSÃO: 16/12/2026 09:00:00", "Vantre - vantre.com.br - JOAO"},
                              &falta))
        << falta << "\n" << texto;
    EXPECT_EQ(test::InfoPDF(arquivo, "Title"), "");
    EXPECT_EQ(test::InfoPDF(arquivo, "Keywords"), "");
    const std::string png = test::PaginaPNG(arquivo, 1, 96);
    ASSERT_FALSE(png.empty());
    std::filesystem::copy_file(png, test::PastaArtefatos() + "/inutilizacao.png",
                               std::filesystem::copy_options::overwrite_existing);

    // with a note the PDF names it; without system text the operator alone
    TNFe nota;
    // This note is never added to the component; it reaches the print only through the pointer.
    Nota(nota, kChave);
    // A single blank has to count as no system text, leaving the operator alone in the footer.
    a.danfe.Sistema = " ";
    a.danfe.ImprimirINUTILIZACAOPDF(&nota);
    EXPECT_EQ(test::InfoPDF(a.danfe.ArquivoPDF(), "Title"), "Inutilização - Nota fiscal nº 000.005.230");
    // Unlike the keywords of an event's PDF, those of a voiding end at the CNPJ and give no total
    // value.
    EXPECT_EQ(test::InfoPDF(a.danfe.ArquivoPDF(), "Keywords"),
              "Número:000.005.230; Data de emissão: 15/12/2026; Destinatário: MERCADO BOM PRECO LTDA; CNPJ: "
              "11.444.777/0001-61");
    const std::string rodape = test::TextoPDF(a.danfe.ArquivoPDF());
    EXPECT_NE(rodape.find("JOAO"), std::string::npos);
    EXPECT_EQ(rodape.find("Vantre - vantre.com.br"), std::string::npos);

    // neither: the credit text
    a.danfe.Usuario.clear();
    std::ostringstream fluxo;
    a.danfe.ImprimirINUTILIZACAOPDF(fluxo);
    test::WriteFile(a.pasta.File("inut.pdf"), fluxo.str());
    EXPECT_NE(test::TextoPDF(a.pasta.File("inut.pdf")).find("Vantre - vantre.com.br"), std::string::npos);
}

}  // namespace
}  // namespace vantre
