// The CF-e receipt: the tag text the receipt printer's buffer receives for the sale, its summary,
// the cancellation, a homologation sale and the MF-e plain text, over printers of 48 and 42
// columns, with and without a condensed font, with the QR code and the logo beside the text or
// not; one receipt through the Epson command set to a file port (bytes, access-key barcode, QR
// data); a failing print that leaves nothing for the next one; the bad inputs; the two-way link
// with the SAT component; the QR content and its app message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "base/Exception.h"
#include "base/Text.h"
#include "devices/DAZaPosPrinter.h"
#include "fiscal/printing/cfe/DAZaSATExtratoESCPOS.h"
#include "fiscal/sat/DAZaSAT.h"
#include "fiscal/sat/DAZaSATConfig.h"
#include "fiscal/sat/pcnCFe.h"
#include "fiscal/sat/pcnCFeCanc.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

constexpr const char* kChave = "35261211222333000181599000040190001231234565";

std::string Fonte(const std::string& relativo) { return std::string(std::getenv("VANTRE_SOURCE_DIR")) + "/" + relativo; }

std::string Ler(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The SAT documents of the SAT folder's tests, as the device authorised them.
std::string DocumentoSAT(const std::string& nome) { return Ler(Fonte("src/fiscal/sat/tests/data/" + nome)); }

// A golden file of the CF-e receipts; with VANTRE_GRAVA_GOLDEN set, `atual` is written in its place.
void ConferirGolden(const std::string& nome, const std::string& atual) {
    const std::string caminho = Fonte("src/fiscal/printing/tests/data/cfe/" + nome);
    if (std::getenv("VANTRE_GRAVA_GOLDEN")) std::ofstream(caminho, std::ios::binary) << atual;
    EXPECT_EQ(atual, Ler(caminho)) << nome;
}

// The normal-regime sale in production, with a consumer, a delivery address, item discounts, a
// shared subtotal discount, an ISSQN deduction on its service item, two card payments and change.
void CarregarVenda(TCFe& cfe) {
    cfe.SetXMLString(DocumentoSAT("cfe-completo-regime-normal-008.xml"));
    cfe.ide.tpAmb = taProducao;
    cfe.Det[2].Imposto.ISSQN.vDeducISSQN = 0.5;
}

// The Simples Nacional sale of a homologation device: no consumer, cash with change.
void CarregarHomologacao(TCFe& cfe) { cfe.SetXMLString(DocumentoSAT("cfe-dispositivo-autorizado.xml")); }

void CarregarCancelamento(TCFeCanc& canc) { canc.SetXMLString(DocumentoSAT("cfecanc-completo.xml")); }

// A receipt printer on a file port, keeping what its buffer held before it was sent.
struct Impressora {
    test::TempFolder pasta;
    TDAZaPosPrinter pp;
    std::vector<std::string> recebido;

    explicit Impressora(int colunas = 48, bool condensado = true, TDAZaPosPrinterModelo modelo = ppEscPosEpson) {
        TDAZaPosPrinter::SetPausaMs(0);
        pp.SetModelo(modelo);
        pp.SetPorta(pasta.File("impressora.prn"));
        pp.ColunasFonteNormal = colunas;
        if (!condensado) pp.PosPrinter().RazaoColunaFonte.Condensada = 1.0;
        std::function<void()> anterior = pp.Buffer.OnChange;
        pp.Buffer.OnChange = [this, anterior] {
            if (pp.Buffer.Count() > 0) recebido = pp.Buffer.Lines();
            if (anterior) anterior();
        };
    }
    // The buffer's entries one a line; a line break inside an entry shows as "¶".
    std::string Recebido() const {
        std::string r;
        for (const std::string& e : recebido) r += StringReplaceAll(e, "\r\n", "¶\n") + "\n";
        return r;
    }
    std::string Saida() {
        pp.Desativar();
        return Ler(pasta.File("impressora.prn"));
    }
};

void Configurar(TDAZaSATExtratoESCPOS& extrato, Impressora& imp) {
    extrato.SetPosPrinter(&imp.pp);
    extrato.Sistema = "Vantre";
    extrato.Site = "www.vantre.com.br";
}

enum TipoExtrato { teVenda, teResumo, teCancelamento, teHomologacao, teMFe };

struct CasoExtrato {
    const char* golden;
    TipoExtrato tipo;
    int colunas;
    bool condensado;
    bool aoLado;  // QR code and logo beside the text
    bool umaLinha;
    bool ajusteLogo;
    TDAZaPosPrinterModelo modelo = ppEscPosEpson;
};

TEST(ExtratoCFe, TagTextOfEachReceiptOverPrintersAndLayouts) {
    const CasoExtrato casos[] = {
        {"venda-48-condensada-ao-lado.txt", teVenda, 48, true, true, true, false},
        {"venda-48-condensada-duas-linhas.txt", teVenda, 48, true, false, false, false},
        {"venda-42-normal-duas-linhas.txt", teVenda, 42, false, false, false, false},
        {"venda-42-condensada.txt", teVenda, 42, true, false, true, false},
        {"resumo-48-condensada-ao-lado.txt", teResumo, 48, true, true, true, false},
        {"resumo-42-normal.txt", teResumo, 42, false, false, true, false},
        {"cancelamento-48-condensada-ao-lado.txt", teCancelamento, 48, true, true, true, false},
        {"cancelamento-42-normal.txt", teCancelamento, 42, false, false, true, false},
        {"homologacao-48-condensada.txt", teHomologacao, 48, true, false, true, false},
        {"homologacao-42-ao-lado-logo-ajustado.txt", teHomologacao, 42, true, true, false, true},
        {"mfe-48-condensada.txt", teMFe, 48, true, true, true, false},
        {"mfe-42-normal.txt", teMFe, 42, false, false, false, false},
        // No page mode and no Code 128 C: nothing beside the text, the key in two default-subset halves.
        {"venda-48-sem-modo-pagina-nem-code128c.txt", teVenda, 48, true, true, true, false, ppEscBematech},
    };
    for (const CasoExtrato& c : casos) {
        SCOPED_TRACE(c.golden);
        Impressora imp(c.colunas, c.condensado, c.modelo);
        TDAZaSATExtratoESCPOS extrato;
        Configurar(extrato, imp);
        extrato.ImprimeQRCodeLateral = extrato.ImprimeLogoLateral = c.aoLado;
        extrato.ImprimeEmUmaLinha = c.umaLinha;
        extrato.AjusteDeAlturaLogoLateral = c.ajusteLogo;
        TCFe cfe;
        TCFeCanc canc;
        c.tipo == teHomologacao ? CarregarHomologacao(cfe) : CarregarVenda(cfe);
        switch (c.tipo) {
            case teVenda:
            case teHomologacao: extrato.ImprimirExtrato(&cfe); break;
            case teResumo: extrato.ImprimirExtratoResumido(&cfe); break;
            case teCancelamento:
                CarregarCancelamento(canc);
                extrato.ImprimirExtratoCancelamento(&cfe, &canc);
                break;
            case teMFe: {
                const std::string texto = extrato.GerarImpressaoFiscalMFe(&cfe);
                EXPECT_EQ(imp.pp.Buffer.Count(), 0);
                EXPECT_EQ(extrato.ImprimeQRCode, true);
                EXPECT_EQ(extrato.ImprimeLogoLateral, c.aoLado);
                EXPECT_EQ(imp.Saida(), "");  // nothing printed
                ConferirGolden(c.golden, StringReplaceAll(texto, "\r\n", "¶\n"));
                continue;
            }
        }
        EXPECT_EQ(imp.pp.Buffer.Count(), 0);
        ConferirGolden(c.golden, imp.Recebido());
    }
}

// The 44 digits of the Code 128 C commands (GS k 73 n "{C" pairs) in Epson bytes, one entry each.
std::vector<std::string> CodigosDeBarras(const std::string& bytes) {
    std::vector<std::string> r;
    for (size_t p = bytes.find("\x1Dk\x49"); p != std::string::npos; p = bytes.find("\x1Dk\x49", p + 1)) {
        const size_t n = uint8_t(bytes[p + 3]);
        const std::string dados = bytes.substr(p + 4, n);
        EXPECT_EQ(dados.substr(0, 2), "{C");
        std::string digitos;
        for (size_t i = 2; i < dados.size(); ++i) {
            const int par = uint8_t(dados[i]);
            digitos += char('0' + par / 10);
            digitos += char('0' + par % 10);
        }
        r.push_back(digitos);
    }
    return r;
}

// The data of the QR store commands (GS ( k pL pH 49 80 48 d...).
std::vector<std::string> DadosQRCode(const std::string& bytes) {
    std::vector<std::string> r;
    for (size_t p = bytes.find("\x1D(k"); p != std::string::npos; p = bytes.find("\x1D(k", p + 1)) {
        const size_t n = uint8_t(bytes[p + 3]) + 256 * uint8_t(bytes[p + 4]);
        if (bytes.compare(p + 5, 3, "1P0") == 0) r.push_back(bytes.substr(p + 8, n - 3));
    }
    return r;
}

TEST(ExtratoCFe, EpsonBytesKeyBarcodeAndQRData) {
    TCFe cfe;
    CarregarVenda(cfe);
    // The QR content, computed here from the document's own values.
    const std::string qrVenda = std::string(kChave) + "|20261215123045|17.50|12345678909|" + cfe.ide.assinaturaQRCODE;
    {
        Impressora imp;
        TDAZaSATExtratoESCPOS extrato;
        Configurar(extrato, imp);
        extrato.ImprimirExtrato(&cfe);
        const std::string bytes = imp.Saida();
        ConferirGolden("venda-epson-48.prn", bytes);
        EXPECT_EQ(CodigosDeBarras(bytes), std::vector<std::string>{kChave});
        EXPECT_EQ(DadosQRCode(bytes), std::vector<std::string>{qrVenda});
    }
    // 45 columns leave no room for the 44 digits in one barcode on the sale; the cancellation's
    // own barcode has no width test.
    TCFeCanc canc;
    CarregarCancelamento(canc);
    const std::string chaveCanc = "35261211222333000181599000040190001246543216";
    const std::string qrCanc = chaveCanc + "|20261215123045|17.50|12345678909|" + canc.ide.assinaturaQRCODE;
    Impressora imp(45);
    TDAZaSATExtratoESCPOS extrato;
    Configurar(extrato, imp);
    extrato.ImprimirExtrato(&cfe);
    extrato.ImprimirExtratoCancelamento(&cfe, &canc);
    const std::string bytes = imp.Saida();
    EXPECT_EQ(CodigosDeBarras(bytes), (std::vector<std::string>{std::string(kChave, 22), std::string(kChave + 22),
                                                                std::string(kChave, 22), std::string(kChave + 22),
                                                                chaveCanc}));
    EXPECT_EQ(DadosQRCode(bytes), (std::vector<std::string>{qrVenda, qrVenda, qrCanc}));
}

TEST(ExtratoCFe, AFailedPrintLeavesNothingForTheNextReceipt) {
    TCFe boa, grande;
    CarregarVenda(boa);
    CarregarVenda(grande);
    grande.ide.assinaturaQRCODE = std::string(600, 'A');  // too big for the QR code beside the text

    Impressora sozinha;
    {
        TDAZaSATExtratoESCPOS extrato;
        Configurar(extrato, sozinha);
        extrato.ImprimirExtrato(&boa);
    }
    Impressora imp;
    TDAZaSATExtratoESCPOS extrato;
    Configurar(extrato, imp);
    try {
        extrato.ImprimirExtrato(&grande);
        ADD_FAILURE() << "printed a QR code of 600 characters";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Message(), "QRCode muito grande");
    }
    EXPECT_EQ(imp.pp.Buffer.Count(), 0);
    // Something left in the buffer by another print goes too.
    imp.pp.Buffer.Add("RESTO DE OUTRA IMPRESSAO");
    extrato.ImprimirExtrato(&boa);
    EXPECT_EQ(imp.Saida(), sozinha.Saida());

    // The MF-e text leaves the buffer empty and its option as it was, and never prints.
    Impressora mfe;
    mfe.pp.LinhasBuffer = 3;
    TDAZaSATExtratoESCPOS texto;
    Configurar(texto, mfe);
    mfe.pp.Buffer.Add("RESTO");
    EXPECT_EQ(texto.GerarImpressaoFiscalMFe(&boa).find("RESTO"), std::string::npos);
    EXPECT_EQ(mfe.pp.Buffer.Count(), 0);
    EXPECT_EQ(mfe.pp.LinhasBuffer, 3);
    EXPECT_EQ(mfe.Saida(), "");
}

std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.ClassName() + ": " + e.Message();
    }
    return "";
}

TEST(ExtratoCFe, BadInputsRaiseTheirErrorsAndPrintNothing) {
    TCFe cfe;
    CarregarVenda(cfe);
    TCFeCanc canc;
    TCFe semChave;
    std::ostringstream stream;
    Impressora imp;
    TDAZaSATExtratoESCPOS extrato;
    Configurar(extrato, imp);
    TDAZaSATExtratoESCPOS semImpressora;
    const std::string semStream =
        "EDAZaSATErro: Este componente de impressão não da suporte a impressão em Stream";
    const struct {
        const char* nome;
        std::function<void()> chamada;
        std::string erro;
    } casos[] = {
        {"stream", [&] { extrato.ImprimirExtrato(stream, &cfe); }, semStream},
        {"stream resumido", [&] { extrato.ImprimirExtratoResumido(stream, &cfe); }, semStream},
        {"stream cancelamento", [&] { extrato.ImprimirExtratoCancelamento(stream, &cfe, &canc); }, semStream},
        {"MF-e sem chave", [&] { extrato.GerarImpressaoFiscalMFe(&semChave); },
         "EDAZaSATErro: Nenhum CFe carregado na memória"},
        {"sem SAT", [&] { extrato.ImprimirExtrato(nullptr); }, "Exception: Componente DAZaSAT não atribuído"},
        {"MF-e sem SAT", [&] { extrato.GerarImpressaoFiscalMFe(); }, "Exception: Componente DAZaSAT não atribuído"},
        {"cancelamento sem SAT", [&] { extrato.ImprimirExtratoCancelamento(&cfe, nullptr); },
         "Exception: Componente DAZaSAT não atribuído"},
        {"sem impressora", [&] { semImpressora.ImprimirExtrato(&cfe); },
         "Exception: Componente PosPrinter não associado"},
        {"MF-e sem impressora", [&] { semImpressora.GerarImpressaoFiscalMFe(&cfe); },
         "Exception: Componente PosPrinter não associado"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Erro(c.chamada), c.erro) << c.nome;
        EXPECT_EQ(imp.pp.Buffer.Count(), 0) << c.nome;
    }
    EXPECT_EQ(imp.Saida(), "");
}

TEST(ExtratoCFe, DocumentsWithoutItemsPaymentsOrCancellationStillPrint) {
    TCFe vazia;
    vazia.infCFe.ID = kChave;
    TCFeCanc semCancelamento;
    Impressora imp;
    TDAZaSATExtratoESCPOS extrato;
    Configurar(extrato, imp);
    extrato.ImprimirExtrato(&vazia);
    extrato.ImprimirExtratoResumido(&vazia);
    extrato.ImprimirExtratoCancelamento(&vazia, &semCancelamento);
    EXPECT_NE(extrato.GerarImpressaoFiscalMFe(&vazia).find("CONSUMIDOR NÃO IDENTIFICADO"), std::string::npos);
    EXPECT_EQ(imp.pp.Buffer.Count(), 0);
    const std::string saida = imp.Saida();
    EXPECT_NE(saida.find("DADOS DO CUPOM FISCAL ELETR"), std::string::npos);
}

TEST(ExtratoCFe, PdfFolderAndReportSettings) {
    test::TempFolder programa;
    TDAZaSATExtratoReportClass relatorio;
    EXPECT_EQ(relatorio.PathPDF(), programa.Path() + "/pdf/");
    relatorio.UsaSeparadorPathPDF = true;
    EXPECT_EQ(relatorio.PathPDF(), programa.Path() + "/pdf/SAT/");
    relatorio.SetPathPDF(" /srv/extratos ");
    EXPECT_EQ(relatorio.PathPDF(), "/srv/extratos/SAT/");
    EXPECT_TRUE(relatorio.FormularioContinuo);
    EXPECT_EQ((std::vector<double>{relatorio.MargemInferior, relatorio.MargemSuperior, relatorio.MargemEsquerda,
                                   relatorio.MargemDireita}),
              (std::vector<double>{4, 2, 2, 2}));
}

TEST(ExtratoCFe, LinkWithTheSATComponentBothWays) {
    auto sat = std::make_unique<TDAZaSAT>();
    Impressora imp;
    auto extrato = std::make_unique<TDAZaSATExtratoESCPOS>();
    Configurar(*extrato, imp);

    extrato->SetDAZaSAT(sat.get());
    EXPECT_EQ(sat->Extrato(), extrato.get());
    extrato->SetDAZaSAT(sat.get());  // the same again changes nothing
    EXPECT_EQ(extrato->DAZaSAT(), sat.get());
    TDAZaSATExtratoESCPOS outro;
    EXPECT_EQ(Erro([&] { extrato->SetDAZaSAT(&outro); }), "Exception: DAZaSATExtrato.SAT deve ser do tipo TDAZaSAT");
    EXPECT_EQ(extrato->DAZaSAT(), sat.get());

    // The component prints its current documents through the link.
    CarregarVenda(sat->CFe);
    sat->ImprimirExtratoResumido();
    EXPECT_EQ(extrato->CFe(), &sat->CFe);
    EXPECT_EQ(extrato->LayOut(), lResumido);
    CarregarCancelamento(sat->CFeCanc);
    sat->ImprimirExtratoCancelamento();
    EXPECT_EQ(extrato->CFeCanc(), &sat->CFeCanc);
    EXPECT_EQ(extrato->LayOut(), lCancelamento);
    EXPECT_NE(imp.Saida().find("DADOS DO CUPOM FISCAL ELETR"), std::string::npos);

    extrato->SetDAZaSAT(nullptr);
    EXPECT_EQ(sat->Extrato(), nullptr);
    sat->SetExtrato(extrato.get());  // from the other side
    EXPECT_EQ(extrato->DAZaSAT(), sat.get());
    TDAZaSAT segundo;
    extrato->SetDAZaSAT(&segundo);
    EXPECT_EQ(sat->Extrato(), nullptr);
    EXPECT_EQ(segundo.Extrato(), extrato.get());
    extrato->SetDAZaSAT(sat.get());

    sat.reset();  // the component goes: the receipt forgets it
    EXPECT_EQ(extrato->DAZaSAT(), nullptr);
    EXPECT_EQ(segundo.Extrato(), nullptr);
    segundo.SetExtrato(extrato.get());
    extrato.reset();  // the receipt goes: the component forgets it
    EXPECT_EQ(segundo.Extrato(), nullptr);
}

TEST(ExtratoCFe, QRContentAndAppMessage) {
    const TDateTime emissao = EncodeDateTime(2026, 12, 15, 8, 5, 9);
    const struct {
        double valor;
        const char* doc;
        const char* esperado;
    } casos[] = {
        {10.5, " 12345678909 ", "K|20261215080509|10.50|12345678909|SIG"},
        {1234.565, "", "K|20261215080509|1234.57||SIG"},
        {0, "11222333000181", "K|20261215080509|0.00|11222333000181|SIG"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TDAZaSATExtratoClass::CalcularConteudoQRCode("K", emissao, c.valor, c.doc, "SIG"), c.esperado);

    const std::string sp = "Consulte o QR Code pelo aplicativo  \"De olho na nota\", disponível na AppStore (Apple) e "
                           "PlayStore (Android)";
    const std::string outros = "Consulte o QR Code pelo aplicativo  \"Sua Nota Tem Valor\", disponível na AppStore "
                               "(Apple) e PlayStore (Android)";
    Impressora imp;
    TCFe paulista, mineira;
    CarregarVenda(paulista);
    CarregarVenda(mineira);
    mineira.ide.cUF = 31;
    TDAZaSATExtratoESCPOS extrato;
    Configurar(extrato, imp);
    extrato.GerarImpressaoFiscalMFe(&paulista);
    EXPECT_EQ(extrato.MsgAppQRCode, sp);
    extrato.GerarImpressaoFiscalMFe(&mineira);
    EXPECT_EQ(extrato.MsgAppQRCode, sp);  // the first one stays
    TDAZaSATExtratoESCPOS outro;
    Configurar(outro, imp);
    outro.GerarImpressaoFiscalMFe(&mineira);
    EXPECT_EQ(outro.MsgAppQRCode, outros);
    outro.MsgAppQRCode = "Consulte pelo site";
    outro.GerarImpressaoFiscalMFe(&paulista);
    EXPECT_EQ(outro.MsgAppQRCode, "Consulte pelo site");
}

}  // namespace
}  // namespace vantre
