/*
 * Builds the printed DANFE of one NF-e as a tree of report bands and fills it with the note's
 * data, for the portrait layout and, through overridable steps and Paisagem() tests, for the
 * landscape one. RLNFeBeforePrint starts the work and PrepararRelatorio does it in a fixed order:
 * discard the old report, fix W and the column positions in C, build the bands, apply fonts, then
 * write the texts. Builders and fillers meet only through control names registered in Desenho, so
 * a name changed on one side must change on the other. Items are written later, record by record,
 * while the report prints, with FNumItem naming the current one. The bands repeated on later pages
 * have their own build and fill pair so that they can be redone at another width.
 */
#include "fiscal/printing/danfe/DANFeRLRetrato.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "base/DateTime.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "report/TextMeasurer.h"

namespace vantre {

namespace {

// The mask asks for thousands separators and two fixed decimals, so a zero amount prints as a
// number, not as a blank. Callers that want a blank for zero test the value themselves, as
// PreencherTransportador does with weights.
std::string Valor(double v) { return FormatFloatBr(v, ",0.00"); }
std::string Peso(double v) { return FormatFloatBr(v, ",0.000"); }
// An unset date gives an empty text, so an optional date such as the exit date leaves its cell
// blank.
std::string Data(TDateTime d) { return d.IsZero() ? "" : FormatarDataHora(d, "dd/mm/yyyy"); }
std::string DataHora(TDateTime d) { return d.IsZero() ? "" : FormatarDataHora(d); }
// Reduces the input to digits before formatting, so a document number that already carries
// punctuation is not punctuated twice.
std::string Documento(const std::string& s) { return FormatarDocumento(SomenteNumeros(s)); }
// A number that is blank or exactly "0" is left out together with its comma: "Rua A" with "0"
// stays "Rua A", while "Rua A" with "12" becomes "Rua A, 12".
std::string ComNumero(const std::string& lgr, const std::string& nro) {
    return Trim(nro) == "0" || Trim(nro).empty() ? lgr : lgr + ", " + nro;
}
// This set and the one in Denegado share no code and neither holds 100, so the order in which
// PreencherStatus tests them does not affect the result. A code added to both would be treated as
// cancelled, because that test comes first.
bool Cancelado(int cStat) { return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155; }
bool Denegado(int cStat) { return cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302; }

constexpr const char* kPortalNFe = "www.nfe.fazenda.gov.br/portal";

}  // namespace

TfrlDANFeRLRetrato::TfrlDANFeRLRetrato() = default;

// Pads to three digits, so series 1 prints as "SÉRIE 001"; the landscape override prints the bare
// number.
std::string TfrlDANFeRLRetrato::TextoSerie() const {
    return "SÉRIE " + ZerosEsquerda(fpNFe->Ide.serie, 3);
}

// Returns the vertical offset at which the block's contents must start. Here the title is a line
// across the top and costs 12 units; a layout with side titles returns 0. Callers therefore add
// the result to each position and to the band height instead of assuming 12. The last parameter,
// the height of the block, is unused because a title on top does not depend on it.
double TfrlDANFeRLRetrato::TituloBloco(TReportBand& b, const std::string& nome, const std::string& linha1,
                                       const std::string& linha2, double) {
    const std::string texto = linha2.empty() ? linha1 : linha1 + " " + linha2;
    Desenho.Rotulo(b, nome, texto, 0, 1, W, 11, 8, true, THAlign::Left, tagTituloBloco);
    return 12;
}

// ---- Building --------------------------------------------------------------------------------

void TfrlDANFeRLRetrato::MontarCanhoto(TReportBand& b) {
    // Three heights are possible: 50 without the barcode, 65 with it, and 85 with barcode and
    // summary line. The summary also pushes the dividing line down by 10 units so that the receipt
    // sentence and the summary both fit above it.
    const TDAZaNFeDANFeRL& d = *fpDANFe;
    const bool resumo = d.ExibeResumoCanhoto;
    const bool barra = d.PosCanhotoLayout == prlBarra;
    const double h = barra ? (resumo ? 85 : 65) : 50;
    b.Height = h + 2;
    Desenho.Moldura(b, "rlsCanhoto", 0, 0, W, h);
    // Everything left of this position is the receipt text and signature area; the rest identifies
    // the note. The barcode variant moves it from 600 to 447 to make room for the bars.
    const double direita = barra ? 447 : 600;
    // Left empty here because the sentence needs the issuer's name, which PreencherEmitente
    // inserts.
    Desenho.Rotulo(b, "rllRecebemoDe", "", 3, 2, direita - 6, 10, 6, false, THAlign::Left, tagRecebemos);
    auto& res = Desenho.Rotulo(b, "rllResumo", "", 3, 12, direita - 6, 10, 6, false, THAlign::Left, tagNenhuma);
    res.Visible = resumo;
    const double divisor = barra ? (resumo ? 35 : 25) : (resumo ? 25 : 15);
    Desenho.LinhaH(b, "rliCanhoto", 0, divisor, direita);
    Desenho.LinhaV(b, "rliCanhoto2", 150, divisor, h - divisor);
    Desenho.Rotulo(b, "rllDataRecebimento", "DATA DE RECEBIMENTO", 3, divisor + 3, 145, 9, 6, false, THAlign::Left,
                   tagTitulo);
    Desenho.Rotulo(b, "rllIdentificacao", "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR", 153, divisor + 3,
                   direita - 156, 9, 6, false, THAlign::Left, tagTitulo);
    Desenho.LinhaV(b, "rliCanhoto1", direita, 0, h);
    if (!barra) {
        Desenho.Rotulo(b, "rllNFe", "NF-e", direita, 3, W - direita, 16, 12, true, THAlign::Center);
        Desenho.Rotulo(b, "rllNumNF0", "", direita, 20, W - direita, 12, 9, true, THAlign::Center, tagValor);
        Desenho.Rotulo(b, "rllSERIE0", "", direita, 33, W - direita, 12, 9, true, THAlign::Center, tagValor);
    } else {
        // Centres the number line in the space above the divider when that space is taller: with
        // the summary the divider is at 35, giving 12.5, and otherwise the line sits at 1.
        const double linha = resumo ? (divisor / 2 - 5) : 1;
        Desenho.Rotulo(b, "rllNFe", "NF-e", 450, linha, 40, 12, 9, true);
        Desenho.Rotulo(b, "rllNumNF0", "", 490, linha, 108, 12, 9, true, THAlign::Left, tagValor);
        Desenho.Rotulo(b, "rllSERIE0", "", 600, linha, 140, 12, 9, true, THAlign::Left, tagValor);
        auto& bc = b.Add<TReportBarcode>("rlbCodigoBarrasCanhoto");
        bc.Type = TBarcodeKind::Code128C;
        bc.Left = direita + 3;
        bc.Top = divisor + 3;
        bc.Width = W - direita - 6;
        // The cap matters only with the summary: 85 - 35 - 5 is 45 and becomes 40, while without
        // it 65 - 25 - 5 gives 35.
        bc.Height = std::min(40.0, h - divisor - 5);
        // The note's ID has letters before the access key. Code 128 C encodes digits only, in
        // pairs, so just the digits are passed.
        bc.Data = SomenteNumeros(fpNFe->infNFe.ID);
    }
}

// Lays out three boxes side by side, issuer, document and access key, with two rows of cells
// beneath. Horizontal positions derive from one another: the document box starts at 275 and is 156
// or 200 wide, so the key box starts at 433 in portrait and 477 in landscape and takes whatever W
// leaves. The method only places controls; PreencherRepetidas and the methods it calls give them
// their contents.
void TfrlDANFeRLRetrato::MontarEmitente(TReportBand& b) {
    const double A = fpDANFe->AltLinhaComun;
    const double caixa = 117;
    const double meio = 275, larguraMeio = Paisagem() ? 200 : 156;
    const double chave = meio + larguraMeio + 2, larguraChave = W - chave;
    // issuer
    Desenho.Moldura(b, "rlsEmitente", 0, 0, meio - 2, caixa);
    Desenho.Rotulo(b, "rllTituloEmitente", "IDENTIFICAÇAO DO EMITENTE", 0, 2, meio - 2, 9, 6, false, THAlign::Center,
                   tagTitulo);
    auto& logo = b.Add<TReportImage>("rliLogo");
    logo.Left = 8;
    logo.Top = 46;
    logo.Width = 80;
    logo.Height = 66;
    // The image is added straight to the band, so it has to be entered in Tags and Controles by
    // hand. Without the second entry, Achar("rliLogo") would not find it, and PreencherRepetidas
    // uses that result without a null test.
    Desenho.Tags[&logo] = tagNenhuma;
    Desenho.Controles["rliLogo"] = &logo;
    auto& nome = Desenho.Rotulo(b, "rlmEmitente", "", 8, 14, meio - 18, 30, 8, true, THAlign::Center, tagEmitente);
    nome.WordWrap = true;
    auto& end = Desenho.Rotulo(b, "rlmEndereco", "", 92, 46, meio - 102, caixa - 46 - 15, 7, false, THAlign::Center,
                               tagEndereco);
    end.WordWrap = true;
    // document
    Desenho.Moldura(b, "rlsDANFE", meio, 0, larguraMeio, caixa);
    Desenho.Rotulo(b, "rllDANFE", "DANFE", meio, 4, larguraMeio, 18, 14, true, THAlign::Center);
    Desenho.Rotulo(b, "rllDocumento1", "DOCUMENTO AUXILIAR DA", meio, 24, larguraMeio, 9, 7, false, THAlign::Center);
    Desenho.Rotulo(b, "rllDocumento2", "NOTA FISCAL ELETRÔNICA", meio, 33, larguraMeio, 9, 7, false, THAlign::Center);
    Desenho.Rotulo(b, "rllEntrada", "0 - ENTRADA", meio + 8, 46, 70, 9, 7);
    Desenho.Rotulo(b, "rllSaida1", "1 - SAÍDA", meio + 8, 56, 70, 9, 7);
    Desenho.Moldura(b, "rlsTipoNF", meio + larguraMeio - 36, 46, 20, 19);
    Desenho.Rotulo(b, "rllEntradaSaida", "", meio + larguraMeio - 36, 48, 20, 16, 12, true, THAlign::Center, tagValor);
    Desenho.Rotulo(b, "rllNumNF1", "", meio, 70, larguraMeio, 13, 9, true, THAlign::Center, tagValor);
    Desenho.Rotulo(b, "rllSERIE1", "", meio, 84, larguraMeio, 13, 9, true, THAlign::Center, tagValor);
    // With Literal off, the page markers in TextoFolha are replaced by the page numbers instead of
    // being printed as written.
    Desenho.Rotulo(b, "rllPageNumber", TextoFolha(), meio, 98, larguraMeio, 13, 9, true, THAlign::Center, tagValor)
        .Literal = false;
    // key
    Desenho.Moldura(b, "rlsChave", chave, 0, larguraChave, caixa);
    // The status message uses the same area as the access key barcode. It is shrunk down to size 8
    // if needed, since xMotivo can be of any length, and PreencherStatus hides it when cStat is
    // 100.
    auto& status = Desenho.Rotulo(b, "rllXmotivo", "", chave, 2, larguraChave, 40, 19, true, THAlign::Center);
    status.VAlign = TVAlign::Middle;
    status.ShrinkToFit = true;
    status.MinFontSize = 8;
    status.Font.Color = clr::Red;
    Desenho.Tags[&status] = tagNenhuma;
    auto& bc = b.Add<TReportBarcode>("rliBarCode");
    bc.Type = TBarcodeKind::Code128C;
    // Centres the bars in the key box; with W at 740 in portrait the box is 307 wide, so the bars
    // start 4.5 units inside it.
    bc.Left = chave + (larguraChave - 298) / 2;
    bc.Top = 3;
    bc.Width = 298;
    bc.Height = 40;
    bc.ModuleWidth = 1;  // the quiet zones stay clear of the frame
    Desenho.Controles["rliBarCode"] = &bc;
    Desenho.LinhaH(b, "rliChave", chave, 45, larguraChave);
    Desenho.Rotulo(b, "rllTituloChave", "CHAVE DE ACESSO", chave + 3, 46, larguraChave - 6, 9, 6, false, THAlign::Left,
                   tagTitulo);
    Desenho.Rotulo(b, "rllChave", "", chave + 3, 56, larguraChave - 6, 12, 8, true, THAlign::Center, tagValor);
    Desenho.LinhaH(b, "rliChave2", chave, 70, larguraChave);
    Desenho.Rotulo(b, "rllDadosVariaveis1a", "Consulta de autenticidade no portal nacional da NF-e", chave, 74,
                   larguraChave, 11, 8, false, THAlign::Center, tagAutenticidade);
    // The landscape box is wide enough for the address and the rest of the sentence on one line,
    // so the third label is not created there. Code that handles these labels must allow for its
    // absence, as PreencherIdentificacaoNota does by collecting only those it finds.
    if (Paisagem()) {
        Desenho.Rotulo(b, "rllDadosVariaveis1b", std::string(kPortalNFe) + " ou no site da Sefaz autorizadora", chave,
                       86, larguraChave, 11, 8, false, THAlign::Center, tagAutenticidade);
    } else {
        Desenho.Rotulo(b, "rllDadosVariaveis1b", kPortalNFe, chave, 86, larguraChave, 11, 8, false, THAlign::Center,
                       tagAutenticidade);
        Desenho.Rotulo(b, "rllDadosVariaveis1c", "ou no site da Sefaz Autorizadora", chave, 98, larguraChave, 11, 8,
                       false, THAlign::Center, tagAutenticidade);
    }
    // Occupies the same space as the authenticity lines above, from 76 to 109. It starts hidden,
    // and PreencherIdentificacaoNota shows either the bars or the lines, never both.
    auto& cont = b.Add<TReportBarcode>("rliBarCodeContingencia");
    cont.Type = TBarcodeKind::Code128C;
    cont.Left = chave + (larguraChave - 144) / 2;
    cont.Top = 76;
    cont.Width = 144;
    cont.Height = 33;
    cont.Visible = false;
    Desenho.Controles["rliBarCodeContingencia"] = &cont;
    // the two rows beneath
    Desenho.Celula(b, "rllNatOperacao", "NATUREZA DE OPERAÇÃO", 0, caixa, chave, A);
    // Celula also creates the caption as a control of its own, found under this name plus
    // "_Titulo". PreencherStatus and PreencherIdentificacaoNota rely on that name to hide or
    // reword the caption.
    auto& prot = Desenho.Celula(b, "rllDadosVariaveis3", "PROTOCOLO DE AUTORIZAÇÃO DE USO", chave, caixa, larguraChave,
                                A, THAlign::Center);
    (void)prot;
    // The first two cells take a third each and the last one takes the remainder, so the row ends
    // exactly at W.
    const double t = W / 3;
    Desenho.Celula(b, "rllInscricaoEstadual", "INSCRIÇÃO ESTADUAL", 0, caixa + A, t, A);
    Desenho.Celula(b, "rllInscrEstSubst", "INSCRIÇÃO ESTADUAL DO SUBST. TRIB.", t, caixa + A, t, A);
    Desenho.Celula(b, "rllCNPJ", Paisagem() ? "CNPJ" : "CNPJ / CPF", 2 * t, caixa + A, W - 2 * t, A);
    b.Height = caixa + 2 * A + 2;
}

// Places three rows of cells by fractions of the width right of fEsquerda. The fractions of each
// row must add up to 1, for example 0.60 + 0.23 + 0.17 in the first, or the row would fall short
// of the edge or pass it. The rows share a last column of 0.17 starting at 0.83, which lines up
// emission date, exit date and exit time.
void TfrlDANFeRLRetrato::MontarDestinatario(TReportBand& b) {
    const double A = fpDANFe->AltLinhaComun;
    // The block height of three rows is passed for layouts that draw the title along the side; it
    // has to match the rows placed below.
    const double y = TituloBloco(b, "rllTituloDestinatario", "DESTINATÁRIO", "/ REMETENTE", 3 * A);
    const double x0 = fEsquerda, L = W - x0;
    auto col = [&](double f) { return x0 + L * f; };
    Desenho.Celula(b, "rllDestNome", "NOME / RAZÃO SOCIAL", col(0), y, L * 0.60, A);
    Desenho.Celula(b, "rllDestCNPJ", "CNPJ / CPF", col(0.60), y, L * 0.23, A, THAlign::Center);
    Desenho.Celula(b, "rllEmissao", "DATA DA EMISSÃO", col(0.83), y, L * 0.17, A, THAlign::Center);
    Desenho.Celula(b, "rllDestEndereco", "ENDEREÇO", col(0), y + A, L * 0.46, A);
    Desenho.Celula(b, "rllDestBairro", "BAIRRO / DISTRITO", col(0.46), y + A, L * 0.24, A);
    Desenho.Celula(b, "rllDestCEP", "CEP", col(0.70), y + A, L * 0.13, A, THAlign::Center);
    Desenho.Celula(b, "rllSaida", "DATA SAÍDA / ENTRADA", col(0.83), y + A, L * 0.17, A, THAlign::Center);
    Desenho.Celula(b, "rllDestCidade", "MUNICÍPIO", col(0), y + 2 * A, L * 0.39, A);
    Desenho.Celula(b, "rllDestFone", "FONE / FAX", col(0.39), y + 2 * A, L * 0.19, A, THAlign::Center);
    Desenho.Celula(b, "rllDestUF", "UF", col(0.58), y + 2 * A, L * 0.05, A, THAlign::Center);
    Desenho.Celula(b, "rllDestIE", "INSCRIÇÃO ESTADUAL", col(0.63), y + 2 * A, L * 0.20, A, THAlign::Center);
    Desenho.Celula(b, "rllHoraSaida", "HORA DA SAÍDA", col(0.83), y + 2 * A, L * 0.17, A, THAlign::Center);
    b.Height = y + 3 * A + 2;
}

// Serves both the pickup and the delivery block. The prefix p becomes part of each control name,
// so "Retirada" gives "rllRetiradaNome", and PreencherLocal must be called with the same prefix to
// find the cells. The same nine fields take two rows in landscape and three in portrait, so either
// branch has to create all of them.
void TfrlDANFeRLRetrato::MontarLocal(TReportBand& b, const std::string& p, const std::string& titulo) {
    const double A = fpDANFe->AltLinhaComun;
    // Feeds both the title height and the band height, so it must follow the number of rows used
    // in the branches below.
    const int linhas = Paisagem() ? 2 : 3;
    const double y = TituloBloco(b, "rllTitulo" + p, "INFORMAÇÕES", titulo, linhas * A);
    const double x0 = fEsquerda, L = W - x0;
    auto col = [&](double f) { return x0 + L * f; };
    auto celula = [&](const std::string& campo, const char* titulo, double ini, double larg, double top,
                      THAlign al = THAlign::Left) {
        Desenho.Celula(b, "rll" + p + campo, titulo, col(ini), top, L * larg, A, al);
    };
    if (Paisagem()) {
        celula("Nome", "NOME / RAZÃO SOCIAL", 0, 0.50, y);
        celula("CNPJ", "CNPJ / CPF", 0.50, 0.18, y, THAlign::Center);
        celula("IE", "INSCRIÇÃO ESTADUAL", 0.68, 0.16, y, THAlign::Center);
        celula("Fone", "TELEFONE / FAX", 0.84, 0.16, y, THAlign::Center);
        celula("Endereco", "ENDEREÇO", 0, 0.40, y + A);
        celula("Bairro", "BAIRRO / DISTRITO", 0.40, 0.20, y + A);
        celula("CEP", "CEP", 0.60, 0.10, y + A, THAlign::Center);
        celula("Cidade", "MUNICÍPIO", 0.70, 0.25, y + A);
        celula("UF", "UF", 0.95, 0.05, y + A, THAlign::Center);
    } else {
        celula("Nome", "NOME / RAZÃO SOCIAL", 0, 0.60, y);
        celula("CNPJ", "CNPJ / CPF", 0.60, 0.23, y, THAlign::Center);
        celula("IE", "INSCRIÇÃO ESTADUAL", 0.83, 0.17, y, THAlign::Center);
        celula("Endereco", "ENDEREÇO", 0, 0.54, y + A);
        celula("Bairro", "BAIRRO / DISTRITO", 0.54, 0.29, y + A);
        celula("CEP", "CEP", 0.83, 0.17, y + A, THAlign::Center);
        celula("Cidade", "MUNICÍPIO", 0, 0.60, y + 2 * A);
        celula("UF", "UF", 0.60, 0.08, y + 2 * A, THAlign::Center);
        celula("Fone", "TELEFONE / FAX", 0.68, 0.32, y + 2 * A, THAlign::Center);
    }
    b.Height = y + linhas * A + 2;
}

// Draws a caption strip of 12 units over one line of values. Captions are controls of their own
// because PreencherFatura blanks them when the note has no invoice number.
void TfrlDANFeRLRetrato::MontarFatura(TReportBand& b) {
    const double A = fpDANFe->AltLinhaComun;
    const double y = TituloBloco(b, "rllTituloFatura", "FATURA", "", Paisagem() ? A + 4 : A);
    const double x0 = fEsquerda, L = W - x0;
    // Positions were drawn for a width of 742 and are stretched to the width available. With L at
    // 964, f is about 1.299 and the offset 264 lands at 343. Caption and value of a column use the
    // same offset, so the two must be changed together.
    const double f = L / 742.0;
    Desenho.Moldura(b, "rlsFatura", x0, y, L, 26);
    Desenho.Moldura(b, "rlsFaturaTitulos", x0, y, L, 12, kCinzaDANFe);
    Desenho.Rotulo(b, "rllFaturaTitPagamento", "PAGAMENTO", x0 + 3, y + 1, 250 * f, 10, 6, false, THAlign::Left, tagTitulo);
    Desenho.Rotulo(b, "rllFaturaTitNumero", "NÚMERO", x0 + 264 * f, y + 1, 170 * f, 10, 6, false, THAlign::Left, tagTitulo);
    Desenho.Rotulo(b, "rllFaturaTitOriginal", "VALOR ORIGINAL", x0 + 439 * f, y + 1, 100 * f, 10, 6, false,
                   THAlign::Left, tagTitulo);
    Desenho.Rotulo(b, "rllFaturaTitDesconto", "VALOR DESCONTO", x0 + 541 * f, y + 1, 108 * f, 10, 6, false,
                   THAlign::Left, tagTitulo);
    Desenho.Rotulo(b, "rllFaturaTitLiquido", "VALOR LÍQUIDO", x0 + 652 * f, y + 1, 88 * f, 10, 6, false,
                   THAlign::Left, tagTitulo);
    Desenho.Rotulo(b, "rllFaturaPagamento", "", x0 + 3, y + 13, 250 * f, 12, 8, false, THAlign::Left, tagValor);
    Desenho.Rotulo(b, "rllFaturaNumero", "", x0 + 264 * f, y + 13, 170 * f, 12, 8, false, THAlign::Left, tagValor);
    Desenho.Rotulo(b, "rllFaturaOriginal", "", x0 + 439 * f, y + 13, 100 * f, 12, 8, false, THAlign::Left, tagValor);
    Desenho.Rotulo(b, "rllFaturaDesconto", "", x0 + 541 * f, y + 13, 108 * f, 12, 8, false, THAlign::Left, tagValor);
    Desenho.Rotulo(b, "rllFaturaLiquido", "", x0 + 652 * f, y + 13, 88 * f, 12, 8, false, THAlign::Left, tagValor);
    b.Height = y + 28;
}

// Unlike most blocks, this one writes its values while it builds, so there is no matching fill
// method. It therefore reads the totals at build time, and a later change to the note would not
// show until the report is prepared again.
void TfrlDANFeRLRetrato::MontarImposto(TReportBand& b) {
    const double A = fpDANFe->AltLinhaComun;
    const double y = TituloBloco(b, "rllTituloImposto", "CÁLCULO", "DO IMPOSTO", 2 * A);
    const TICMSTot& t = fpNFe->Total.ICMSTot;
    // The approximate tax cell appears only with a positive total and the normal print option. It
    // turns the first row from five cells into six.
    const bool tributos = t.vTotTrib > 0 && fpDANFe->ImprimeTributos == trbNormal;
    const double x0 = fEsquerda, L = W - x0;
    const bool p = Paisagem();
    struct Campo { const char* nome; const char* titulo; double valor; };
    // Order in these lists is the order on paper. The product total is added after the optional
    // tax cell so that it remains the last cell of the row.
    std::vector<Campo> linha1 = {
        {"rllBaseICMS", "BASE DE CÁLCULO DO ICMS", t.vBC},
        {"rllValorICMS", "VALOR DO ICMS", t.vICMS},
        {"rllBaseICMSST", p ? "BASE CÁLC. ICMS SUBSTITUIÇÃO" : "BASE CÁLC. ICMS SUBST.", t.vBCST},
        {"rllValorICMSST", p ? "VALOR DO ICMS SUBSTITUIÇÃO" : "VALOR DO ICMS SUBST.", t.vST},
    };
    if (tributos) linha1.push_back({"rllTotalTributos", p ? "VALOR APROXIMADO DOS TRIBUTOS" : "VALOR APROX. DOS TRIBUTOS", t.vTotTrib});
    linha1.push_back({"rllTotalProdutos", "VALOR TOTAL DOS PRODUTOS", t.vProd});
    const std::vector<Campo> linha2 = {
        {"rllValorFrete", "VALOR DO FRETE", t.vFrete},
        {"rllValorSeguro", "VALOR DO SEGURO", t.vSeg},
        {"rllDescontos", "DESCONTO", t.vDesc},
        {"rllAcessorias", p ? "OUTRAS DESPESAS ACESSÓRIAS" : "OUTRAS DESP. ACESS.", t.vOutro},
        {"rllValorIPI", "VALOR DO IPI", t.vIPI},
        {"rllTotalNF", "VALOR TOTAL DA NOTA", t.vNF},
    };
    auto linha = [&](const std::vector<Campo>& campos, double top) {
        // Cells share the width equally: with L at 742, five cells are 148.4 wide and six are
        // about 123.7. The list must not be empty, as its size is the divisor.
        const double w = L / double(campos.size());
        for (size_t i = 0; i < campos.size(); ++i) {
            const double x = x0 + w * double(i);
            // The shaded frame is drawn before the cell so that the caption and value are added
            // after it and are not covered by the fill.
            if (std::string(campos[i].nome) == "rllTotalNF") Desenho.Moldura(b, "rlsTotalNF", x, top, w, A, kCinzaDANFe);
            // The last cell takes what remains of L, so rounding in w cannot leave a gap at the
            // right edge.
            Desenho.Celula(b, campos[i].nome, campos[i].titulo, x, top, i + 1 == campos.size() ? L - w * double(i) : w,
                           A, THAlign::Right)
                .Text = Valor(campos[i].valor);
        }
    };
    linha(linha1, y);
    linha(linha2, y + A);
    b.Height = y + 2 * A + 2;
}

// Grows with the number of transported volumes: the first one fits in a normal row and each
// further one adds 11 units. The extra height enters the title, the column frames and the band
// height alike, and leaving it out of one would make the block overlap the next or lose its frame.
void TfrlDANFeRLRetrato::MontarTransportador(TReportBand& b) {
    const double A = fpDANFe->AltLinhaComun;
    // At least one line is created, so a note without volumes still shows the empty captioned row.
    const int volumes = std::max(1, fpNFe->Transp.Vol.Count());
    const double alturaVol = 11;
    const double y = TituloBloco(b, "rllTituloTransp", "TRANSPORTADOR", Paisagem() ? "VOL. TRANSP." : "/ VOLUMES TRANSPORTADOS",
                                 3 * A + alturaVol * (volumes - 1));
    if (!Paisagem()) Desenho.Texto("rllTituloTransp").Text = "TRANSPORTADOR / VOLUMES TRANSPORTADOS";
    const double x0 = fEsquerda, L = W - x0;
    auto col = [&](double f) { return x0 + L * f; };
    Desenho.Celula(b, "rllTransNome", "RAZÃO SOCIAL", col(0), y, L * 0.34, A);
    Desenho.Celula(b, "rllTransModFrete", "FRETE POR CONTA", col(0.34), y, L * 0.16, A, THAlign::Center);
    Desenho.Celula(b, "rllTransCodigoANTT", "CÓDIGO ANTT", col(0.50), y, L * 0.12, A, THAlign::Center);
    Desenho.Celula(b, "rllTransPlaca", "PLACA DO VEÍCULO", col(0.62), y, L * 0.12, A, THAlign::Center);
    Desenho.Celula(b, "rllTransUFPlaca", "UF", col(0.74), y, L * 0.04, A, THAlign::Center);
    Desenho.Celula(b, "rllTransCNPJ", "CNPJ / CPF", col(0.78), y, L * 0.22, A, THAlign::Center);
    Desenho.Celula(b, "rllTransEndereco", "ENDEREÇO", col(0), y + A, L * 0.46, A);
    Desenho.Celula(b, "rllTransCidade", "MUNICÍPIO", col(0.46), y + A, L * 0.28, A);
    Desenho.Celula(b, "rllTransUF", "UF", col(0.74), y + A, L * 0.04, A, THAlign::Center);
    Desenho.Celula(b, "rllTransIE", "INSCRIÇÃO ESTADUAL", col(0.78), y + A, L * 0.22, A, THAlign::Center);
    // volumes: one row of labels per volume
    const double yv = y + 2 * A;
    // One tall frame per column holds all the volumes; with three volumes it is A + 22 high.
    const double hv = A + alturaVol * (volumes - 1);
    struct Col { const char* nome; const char* titulo; double ini, larg; THAlign al; };
    const Col cols[] = {{"rllTransQTDE", "QUANTIDADE", 0, 0.11, THAlign::Right},
                        {"rllTransEspecie", "ESPÉCIE", 0.11, 0.19, THAlign::Center},
                        {"rllTransMarca", "MARCA", 0.30, 0.19, THAlign::Center},
                        {"rllTransNumeracao", "NUMERAÇÃO", 0.49, 0.19, THAlign::Center},
                        {"rllTransPesoBruto", "PESO BRUTO", 0.68, 0.16, THAlign::Right},
                        {"rllTransPesoLiq", "PESO LÍQUIDO", 0.84, 0.16, THAlign::Right}};
    for (const Col& c : cols) {
        Desenho.Moldura(b, std::string(c.nome) + "_Moldura", col(c.ini), yv, L * c.larg, hv);
        Desenho.Rotulo(b, std::string(c.nome) + "_Titulo", c.titulo, col(c.ini) + 3, yv + 1, L * c.larg - 5, 9, 6, false,
                       THAlign::Left, tagTitulo);
        for (int k = 0; k < volumes; ++k) {
            // The first volume uses the plain name and later ones add their index, so the second
            // quantity is "rllTransQTDE1". PreencherTransportador builds names by the same rule.
            const std::string nome = k == 0 ? std::string(c.nome) : std::string(c.nome) + std::to_string(k);
            auto& v = Desenho.Rotulo(b, nome, "", col(c.ini) + 3, yv + 11 + alturaVol * k, L * c.larg - 6, alturaVol, 8,
                                     false, c.al, tagValor);
            (void)v;
        }
    }
    b.Height = yv + hv + 2;
}

// Draws the headings and dividers from the boundaries in C, which AjustarColunaDesconto must
// already have set for the present W. MontarLinhaItem reads the same boundaries for the item
// cells, so a column added here needs its cell and divider there. Several headings choose a
// shorter wording or a line break when their column is narrow.
void TfrlDANFeRLRetrato::MontarCabecalhoItens(TReportBand& b) {
    b.Height = 40;
    Desenho.Rotulo(b, "rllTituloItens", "DADOS DO PRODUTO / SERVIÇOS", 0, 1, W, 11, 8, true, THAlign::Left,
                   tagTituloBloco);
    const double y = 12, h = 26;
    Desenho.Moldura(b, "rlsCabecalhoItens", 0, y, W, h, kCinzaDANFe);
    auto titulo = [&](const std::string& nome, const std::string& texto, double x0, double x1) {
        auto& t = Desenho.Rotulo(b, nome, texto, x0, y + 2, x1 - x0, h - 3, 5, false, THAlign::Center, tagTitulo);
        t.WordWrap = true;
        t.VAlign = TVAlign::Middle;
    };
    auto div = [&](const std::string& nome, double x) { Desenho.LinhaV(b, nome, x, y, h); };
    const double L = fpDANFe->LarguraCodProd;
    // The long wording is used only from a code width of 114 upwards; both smaller ranges give the
    // abbreviated one.
    titulo("rllCodProd", L > 90 ? (L < 114 ? "CÓDIGO DO PROD. / SERV." : "CÓDIGO DO PRODUTO / SERVIÇO")
                                : "CÓDIGO DO PROD. / SERV.",
           0, C.Cod);
    div("rliDiv1", C.Cod);
    if (C.ComEan) {
        titulo("rllEAN", "EAN", C.Cod + 2, C.Ean - 2);
        div("rliDivEAN", C.Ean);
    }
    // The description starts after the EAN column when there is one and otherwise right after the
    // code column.
    const double descIni = (C.ComEan ? C.Ean : C.Cod) + 2, descFim = C.Desc - 3;
    titulo("rllDescricao", descFim - descIni < 73 ? "DESCR. PROD. / SERV." : "DESCRIÇÃO DO PRODUTO / SERVIÇO", descIni,
           descFim);
    div("rliDiv2", C.Desc);
    titulo("rllNCM", "NCM / SH", C.Desc, C.Ncm);
    div("rliDiv3", C.Ncm);
    titulo("rllCST", "CST", C.Ncm, C.Cst);
    div("rliDiv4", C.Cst);
    titulo("rllCFOP", "CFOP", C.Cst, C.Cfop);
    div("rliDiv5", C.Cfop);
    titulo("rllUnidade", "UNID.", C.Cfop, C.Un);
    div("rliDiv6", C.Un);
    // In portrait with a discount column the quantity is 404 - 359 = 45 units wide and gets
    // "QUANT."; without it the column grows to 62 and the full word is used.
    titulo("rllQuantidade", C.Qt - C.Un < 48 ? "QUANT." : "QUANTIDADE", C.Un, C.Qt);
    div("rliDiv7", C.Qt);
    titulo("rllValorUnitario", C.VUn - C.Qt < 62 ? "VALOR\nUNITÁRIO" : "VALOR UNITÁRIO", C.Qt, C.VUn);
    div("rliDiv8", C.VUn);
    // In portrait the total is 52 wide beside a discount column, which breaks the heading in two
    // lines, and 66 without one, which keeps it on a single line. The landscape
    // AjustarCabecalhoItens replaces this text later.
    titulo("rllValorTotal", C.VTot - C.VUn < 53 ? "VALOR\nTOTAL" : "VALOR TOTAL", C.VUn, C.VTot);
    div("rliDiv9", C.VTot);
    // The discount heading exists only when the column does, so later code has to look it up with
    // Achar and test for null.
    if (C.ComDesconto) {
        titulo("rllDesconto", "DESCONTO", C.VTot, C.VDesc);
        div("rliDiv10", C.VDesc);
    }
    // Starts at VDesc in both cases: without a discount column VTot has the same value, so no gap
    // opens between the total and the tax base.
    titulo("rllItemBaseICMS", "BASE\nCÁLC. ICMS", C.VDesc, C.BcIcms);
    div("rliDiv11", C.BcIcms);
    titulo("rllItemValorICMS", "VALOR\nI.C.M.S.", C.BcIcms, C.VIcms);
    div("rliDiv12", C.VIcms);
    // Remembers where the last ICMS column ended, so the IPI column follows the ICMS ST pair when
    // it is shown and the plain ICMS value when it is not.
    double ultimo = C.VIcms;
    if (C.ComSt) {
        titulo("rllItemBaseICMSST", "BASE CALC\nICMS S.T.", C.VIcms, C.BcSt);
        div("rliDiv12a", C.BcSt);
        titulo("rllItemValorICMSST", "VALOR\nICMS S.T.", C.BcSt, C.VSt);
        div("rliDiv12b", C.VSt);
        ultimo = C.VSt;
    }
    titulo("rllItemValorIPI", "VALOR\nI.P.I.", ultimo, C.VIpi);
    div("rliDiv13", C.VIpi);
    // The two rate columns share a heading over a horizontal line, with their own captions below
    // it. Their inner divider therefore starts at that line instead of at the top.
    Desenho.Rotulo(b, "rllAliquotas", "ALÍQUOTAS", C.VIpi, y + 1, W - C.VIpi, 9, 6, false, THAlign::Center, tagTitulo);
    Desenho.LinhaH(b, "rliAliquotas", C.VIpi, y + 11, W - C.VIpi);
    Desenho.Rotulo(b, "rllAliqICMS", "ICMS", C.VIpi, y + 13, C.AIcms - C.VIpi, 9, 6, false, THAlign::Center, tagTitulo);
    Desenho.LinhaV(b, "rliDiv14", C.AIcms, y + 11, h - 11);
    Desenho.Rotulo(b, "rllAliqIPI", "IPI", C.AIcms, y + 13, W - C.AIcms, 9, 6, false, THAlign::Center, tagTitulo);
}

// Hangs a sub-report on the given band and gives it two detail bands per item: the item row and
// its additional information. The bands are created empty here. MontarLinhaItem supplies their
// controls and may do so again later, because the handlers belong to the band and survive when its
// objects are cleared.
void TfrlDANFeRLRetrato::MontarItens(TReportBand& holder) {
    TSubReport& sub = holder.AddSubReport();
    // Asked for record recNo, counted from 1, the source moves FNumItem to the zero-based item and
    // answers whether it exists. Both band handlers read FNumItem, so it must be set before they
    // run. After the last item the answer is false and FNumItem equals Det.Count(), which is no
    // valid index.
    subItensDataRecord = std::make_unique<TCallbackRecordSource>([this](int recNo) {
        FNumItem = recNo - 1;
        fpItemAtual = FNumItem;
        return recNo <= fpNFe->Det.Count();
    });
    // The sub-report gets a plain pointer, so the member has to keep the source alive for as long
    // as the report may print.
    sub.Source = subItensDataRecord.get();
    rlbItens = &sub.AddBand(TBandKind::Detail, fAlturaLinhaItem, "rlbItens");
    // PreencherItem measures the texts and sets the height itself, so automatic sizing is switched
    // off.
    rlbItens->AutoSize = false;
    RLBandInfAd = &sub.AddBand(TBandKind::Detail, 12, "RLBandInfAd");
    RLBandInfAd->Top = 1;
    rlbItens->BeforeBandPrint = [this](TReportBand& self, const TPrintContext&, bool&) { PreencherItem(self); };
    RLBandInfAd->BeforeBandPrint = [this](TReportBand& self, const TPrintContext&, bool& print) {
        // Semicolons mark line breaks in the item's additional text: "Lote 1;Val. 2" prints on two
        // lines.
        const std::string texto = StringReplaceAll(Trim(fpNFe->Det[FNumItem].infAdProd), ";", "\n");
        // The band is dropped for an item without such text, and also when the setting is not the
        // one for printing it separately. The early return then leaves the controls as they were,
        // which does no harm since they are not printed.
        print = !texto.empty() && fpDANFe->ExibeInforAdicProduto == infSeparadamente;
        if (!print) return;
        auto& memo = Desenho.Texto("rlmdadosAdicionaisItem");
        memo.Text = texto;
        // The height comes from the measured text, rounded up, plus one unit for the base line.
        // The side lines are stretched to the same height and the base line is moved to its end,
        // since the band is reused for items with texts of other lengths.
        const double h = std::ceil(DefaultTextMeasurer().TextHeight(texto, memo.Font, memo.Width)) + 1;
        self.Height = h;
        for (const char* n : {"rliInfAdEsq", "rliInfAdDir"}) Desenho.Achar(n)->Height = h;
        Desenho.Achar("rliInfAdBase")->Top = h - 1;
    };
}

// Creates the cells and lines of the item row and of the additional information band from the
// boundaries in C. It clears both bands first, so it can be run again after W changes. MontarItens
// must have run before, because it creates the bands used here, and the cells remain empty until
// PreencherItem fills them for each record.
void TfrlDANFeRLRetrato::MontarLinhaItem() {
    TReportBand& b = *rlbItens;
    b.Objects.clear();
    // Background for alternate rows: a fill without an outline, hidden until PreencherItem
    // decides. It is added first so that texts and lines come after it.
    auto& fundo = Desenho.Moldura(b, "rlsFundoItem", 0, 0, W, fAlturaLinhaItem, fpCorDestaqueProdutos);
    fundo.Color = TReportColor::None();
    fundo.Visible = false;
    auto cel = [&](const std::string& nome, double x0, double x1, THAlign al) {
        // Insets each cell by 2 units on both sides and leaves one unit at the bottom for the base
        // line; a column from 276 to 300 gives a text 20 units wide.
        auto& t = Desenho.Rotulo(b, nome, "", x0 + 2, 1, x1 - x0 - 4, fAlturaLinhaItem - 1, 7, false, al, tagItem);
        t.WordWrap = true;
        return &t;
    };
    cel("txtCodigo", 0, C.Cod, THAlign::Left);
    if (C.ComEan) cel("txtEAN", C.Cod, C.Ean, THAlign::Left);
    const double descIni = (C.ComEan ? C.Ean : C.Cod) + 2;
    // Ends 22 units before the column boundary, which leaves a margin beside the NCM column and
    // makes long descriptions wrap earlier.
    cel("txtDescricao", descIni - 2, C.Desc - 22, THAlign::Left);
    cel("txtNCM", C.Desc, C.Ncm, THAlign::Center);
    cel("txtCST", C.Ncm, C.Cst, THAlign::Center);
    cel("txtCFOP", C.Cst, C.Cfop, THAlign::Center);
    cel("txtUnidade", C.Cfop, C.Un, THAlign::Center);
    cel("txtQuantidade", C.Un, C.Qt, THAlign::Right);
    cel("txtValorUnitario", C.Qt, C.VUn, THAlign::Right);
    cel("txtValorTotal", C.VUn, C.VTot, THAlign::Right);
    if (C.ComDesconto) cel("txtValorDesconto", C.VTot, C.VDesc, THAlign::Right);
    cel("txtBaseICMS", C.VDesc, C.BcIcms, THAlign::Right);
    cel("txtValorICMS", C.BcIcms, C.VIcms, THAlign::Right);
    double ultimo = C.VIcms;
    if (C.ComSt) {
        cel("txtBaseICMSST", C.VIcms, C.BcSt, THAlign::Right);
        cel("txtValorICMSST", C.BcSt, C.VSt, THAlign::Right);
        ultimo = C.VSt;
    }
    cel("txtValorIPI", ultimo, C.VIpi, THAlign::Right);
    cel("txtAliqICMS", C.VIpi, C.AIcms, THAlign::Right);
    cel("txtAliqIPI", C.AIcms, W, THAlign::Right);
    // The dividers must follow the same optional columns as the cells. VDesc is added only with
    // the discount column, because without it VTot has the same value and the line would be drawn
    // twice.
    std::vector<double> divs = {0, C.Cod};
    if (C.ComEan) divs.push_back(C.Ean);
    for (double x : {C.Desc, C.Ncm, C.Cst, C.Cfop, C.Un, C.Qt, C.VUn, C.VTot}) divs.push_back(x);
    if (C.ComDesconto) divs.push_back(C.VDesc);
    divs.push_back(C.BcIcms);
    divs.push_back(C.VIcms);
    if (C.ComSt) {
        divs.push_back(C.BcSt);
        divs.push_back(C.VSt);
    }
    for (double x : {C.VIpi, C.AIcms, W}) divs.push_back(x);
    // The last boundary is W itself; the limit of W - 1 keeps that line inside the printable
    // width.
    for (size_t i = 0; i < divs.size(); ++i)
        Desenho.LinhaV(b, "rliItemDiv" + std::to_string(i), std::min(divs[i], W - 1), 0, fAlturaLinhaItem);
    Desenho.LinhaH(b, "rliItemBase", 0, fAlturaLinhaItem - 1, W);
    b.Height = fAlturaLinhaItem;

    TReportBand& inf = *RLBandInfAd;
    inf.Objects.clear();
    auto& memo = Desenho.Rotulo(inf, "rlmdadosAdicionaisItem", "", 3, 0, W - 6, 11, 7, false, THAlign::Left, tagItem);
    // The height given here is provisional. The handler installed in MontarItens measures the text
    // of each item and resizes memo and lines.
    memo.WordWrap = true;
    memo.AutoGrow = true;
    Desenho.LinhaV(inf, "rliInfAdEsq", 0, 0, 12);
    Desenho.LinhaV(inf, "rliInfAdDir", W - 1, 0, 12);
    Desenho.LinhaH(inf, "rliInfAdBase", 0, 11, W);
}

// Runs for each item just before its row prints. It writes the item selected by FNumItem into the
// shared row controls, measures the wrapped texts and then stretches the row to fit. Since the
// same controls serve every item, each field has to be written on each call, or it would show the
// previous item's value.
void TfrlDANFeRLRetrato::PreencherItem(TReportBand& b) {
    const TDetCollectionItem& det = fpNFe->Det[FNumItem];
    const TProd& p = det.Prod;
    const TDAZaNFeDANFeRL& d = *fpDANFe;
    auto set = [&](const char* nome, const std::string& v) {
        // Optional columns such as EAN, ICMS ST and discount may not exist in this layout, so a
        // name that is not found is skipped. Values can then be set without repeating the column
        // conditions.
        if (auto* o = Desenho.Achar(nome)) static_cast<TReportText*>(o)->Text = v;
    };
    set("txtCodigo", d.ManterCodigo(p.cEAN, p.cProd));
    set("txtEAN", p.cEAN);
    set("txtDescricao", d.ManterXProd(*fpNFe, FNumItem));
    set("txtNCM", p.NCM);
    // In portrait an item with a service list code leaves the tax situation blank; landscape
    // prints it regardless. Otherwise the merchandise origin is written directly before the tax
    // code.
    if (!Paisagem() && !Trim(det.Imposto.ISSQN.cListServ).empty())
        set("txtCST", "");
    else
        set("txtCST", OrigemMercadoriaToStr(det.Imposto.ICMS.orig) +
                          d.ManterCst(fpNFe->Emit.CRT, det.Imposto.ICMS.CSOSN, det.Imposto.ICMS.CST));
    set("txtCFOP", p.CFOP);
    switch (d.ImprimeValor) {
        case iuTributavel:
            set("txtUnidade", p.uTrib);
            set("txtQuantidade", d.FormatarQuantidade(p.qTrib));
            set("txtValorUnitario", d.FormatarValorUnitario(p.vUnTrib));
            break;
        case iuComercialETributavel:
            // Both units are shown only when they differ. With equal units the case falls through
            // to the commercial values, so the row does not repeat the same figures.
            if (p.uCom != p.uTrib) {
                set("txtUnidade", d.ManterUnidades(p.uCom, p.uTrib));
                set("txtQuantidade", d.ManterQuantidades(p.qCom, p.qTrib));
                set("txtValorUnitario", d.ManterValoresUnitarios(p.vUnCom, p.vUnTrib));
                break;
            }
            [[fallthrough]];
        default:
            set("txtUnidade", p.uCom);
            set("txtQuantidade", d.FormatarQuantidade(p.qCom));
            set("txtValorUnitario", d.FormatarValorUnitario(p.vUnCom));
    }
    // With net totals on, the two columns change meaning: for a product value of 100.00 and a
    // discount of 10.00, the total column shows 10.00 and the discount column 90.00. The landscape
    // AjustarCabecalhoItens words the headings to match, so the two must be kept in step.
    if (Paisagem() && fImprimeTotalLiquido) {
        const double desconto = d.ManterVDesc(p.vDesc, p.vUnCom, p.qCom);
        set("txtValorTotal", Valor(desconto));
        set("txtValorDesconto", Valor(p.vProd - desconto));
    } else {
        set("txtValorTotal", Valor(p.vProd));
        set("txtValorDesconto", Paisagem() ? Valor(d.ManterVDesc(p.vDesc, p.vUnCom, p.qCom)) : Valor(p.vDesc));
    }
    set("txtBaseICMS", Valor(det.Imposto.ICMS.vBC));
    set("txtValorICMS", Valor(det.Imposto.ICMS.vICMS));
    set("txtBaseICMSST", Valor(det.Imposto.ICMS.vBCST));
    set("txtValorICMSST", Valor(det.Imposto.ICMS.vICMSST));
    set("txtValorIPI", Valor(det.Imposto.IPI.vIPI));
    set("txtAliqICMS", Valor(det.Imposto.ICMS.pICMS));
    set("txtAliqIPI", Valor(det.Imposto.IPI.pIPI));
    // the line grows with its tallest cell
    double h = fAlturaLinhaItem;
    // Only these cells can make the row taller; the other columns are not measured. Starting from
    // fAlturaLinhaItem sets the minimum and also undoes the growth caused by an earlier item.
    for (const char* nome : {"txtCodigo", "txtDescricao", "txtUnidade", "txtQuantidade", "txtValorUnitario"}) {
        auto* t = static_cast<TReportText*>(Desenho.Achar(nome));
        if (!t) continue;
        // Rounding up and adding one keeps the text clear of the base line: a description measured
        // at 24.3 gives a row of 26.
        h = std::max(h, std::ceil(DefaultTextMeasurer().TextHeight(t->Text, t->Font, t->Width)) + 1);
    }
    b.Height = h;
    // Stretches what was built for the minimum height. At 26 units the texts become 25 high,
    // vertical dividers 26, and the horizontal line moves to 25, the last unit of the row.
    for (auto& o : b.Objects) {
        if (dynamic_cast<TReportText*>(o.get())) o->Height = h - 1;
        if (auto* l = dynamic_cast<TReportLine*>(o.get())) {
            if (l->Vertical) l->Height = h;
            else l->Top = h - 1;
        }
    }
    // The background is neither a text nor a line, so the loop above passes it by and its height
    // is set here.
    auto* fundo = Desenho.Achar("rlsFundoItem");
    fundo->Height = h;
    // FNumItem counts from zero, so the odd values shade the second, fourth and following even
    // rows.
    fundo->Visible = d.AlternaCoresProdutos && FNumItem % 2 == 1;
}

// Places two boxes of 140 units, one for complementary information and one reserved for the tax
// authority, with a line for user and system beneath. The information memo has a fixed size here;
// DividirDadosAdicionais later decides whether its text fits, grows or continues on another band.
void TfrlDANFeRLRetrato::MontarDadosAdicionais(TReportBand& b) {
    const double x0 = fEsquerda;
    const double y = TituloBloco(b, "rllTituloDadosAdicionais", "DADOS", "ADICIONAIS", 140);
    if (!Paisagem()) Desenho.Texto("rllTituloDadosAdicionais").Text = "DADOS ADICIONAIS";
    const double L = W - x0;
    // The left box takes 62 percent, rounded to a whole unit; an L of 708 gives 439, and the right
    // box takes the rest less a gap of 2.
    const double esquerda = std::round(L * 0.62);
    Desenho.Moldura(b, "rlsInfComplementares", x0, y, esquerda, 140);
    Desenho.Rotulo(b, "rllInfComplementares", "INFORMAÇÕES COMPLEMENTARES", x0 + 3, y + 1, esquerda - 6, 9, 6, false,
                   THAlign::Left, tagTitulo);
    // The height of 120 and this width are the limits DividirDadosAdicionais measures against, so
    // a change here moves the point where the text is split.
    auto& memo = Desenho.Rotulo(b, "rmlInformacoesComplementares", "", x0 + 3, y + 11, esquerda - 6, 120, 8, false,
                                THAlign::Left, tagMemoInf);
    memo.WordWrap = true;
    memo.Font.Name = "Times New Roman";
    // Laid over the information box and hidden at first. PreencherStatus shows it for the
    // homologation environment and, in portrait, for a note that has not been sent.
    auto& homolog = Desenho.Rotulo(b, "rllHomologacao", "", x0, y + 40, esquerda, 60, 19, true, THAlign::Center);
    homolog.ShrinkToFit = true;
    homolog.MinFontSize = 8;
    homolog.VAlign = TVAlign::Middle;
    homolog.Font.Color = clr::Gray;
    homolog.Visible = false;
    Desenho.Moldura(b, "rlsFisco", x0 + esquerda + 2, y, L - esquerda - 2, 140);
    Desenho.Rotulo(b, "rllReservadoFisco", "RESERVADO AO FISCO", x0 + esquerda + 5, y + 1, L - esquerda - 8, 9, 6,
                   false, THAlign::Left, tagTitulo);
    auto& fisco = Desenho.Rotulo(b, "rmlReservadoFisco", "", x0 + esquerda + 5, y + 11, L - esquerda - 8, 120, 8, false,
                                 THAlign::Left, tagMemoInf);
    fisco.WordWrap = true;
    fisco.Font.Name = "Times New Roman";
    // This label and the system one stay hidden until PrepararRelatorio finds a user or a system
    // name to print.
    auto& usuario = Desenho.Rotulo(b, "rllUsuario", "", x0, y + 142, esquerda, 10, 6, false, THAlign::Left, tagTitulo);
    usuario.Visible = false;
    auto& sistema = Desenho.Rotulo(b, "rllSistema", "", x0 + esquerda, y + 142, L - esquerda, 10, 6, false,
                                   THAlign::Right, tagTitulo);
    sistema.Visible = false;
    b.Height = y + 154;
}

// Four equal cells, the last taking the remainder. The band is always built; PreencherISSQN
// decides whether it is shown.
void TfrlDANFeRLRetrato::MontarISSQN(TReportBand& b) {
    const double A = fpDANFe->AltLinhaComun;
    const double y = TituloBloco(b, "rllTituloISSQN", "CÁLCULO DO ISSQN", "", A);
    // The title runs along a block only one row high in landscape, so it is cut down to a single
    // short word.
    if (Paisagem()) Desenho.Texto("rllTituloISSQN").Text = "ISSQN";
    const double x0 = fEsquerda, w = (W - x0) / 4;
    Desenho.Celula(b, "rllISSQNInscricao", "INSCRIÇÃO MUNICIPAL", x0, y, w, A);
    Desenho.Celula(b, "rllISSQNValorServicos", "VALOR TOTAL DOS SERVIÇOS", x0 + w, y, w, A, THAlign::Right);
    Desenho.Celula(b, "rllISSQNBaseCalculo", "BASE DE CÁLCULO DO ISSQN", x0 + 2 * w, y, w, A, THAlign::Right);
    Desenho.Celula(b, "rllISSQNValorISSQN", "VALOR DO ISSQN", x0 + 3 * w, y, W - x0 - 3 * w, A, THAlign::Right);
    b.Height = y + A + 2;
}

// ---- The column rule -------------------------------------------------------------------------

void TfrlDANFeRLRetrato::AjustarColunaDesconto() {
    // Sets the boundaries in C used by both the heading and the item rows. Portrait positions are
    // fixed numbers, apart from the product code column, whose width comes from the settings and
    // eats into the description. It has to run before MontarRepetidas, which draws from these
    // values.
    const double L = fpDANFe->LarguraCodProd;
    C.Cod = L + 2;
    C.ComEan = false;
    // With the EAN column off, its boundary repeats that of the code column, so nothing is left
    // between them.
    C.Ean = C.Cod;
    C.ComSt = false;
    // The decision is taken from the discount total of the whole note, so the columns are the same
    // for all its items.
    C.ComDesconto = fpDANFe->ManterColunaDesconto(fpNFe->Total.ICMSTot.vDesc);
    C.Desc = 230;
    C.Ncm = 276;
    C.Cst = 300;
    C.Cfop = 330;
    C.Un = 359;
    C.VIpi = 678;
    C.AIcms = 710;
    C.BcIcms = 595;
    C.VIcms = 637;
    C.VDesc = 549;
    if (C.ComDesconto) {
        C.Qt = 404;
        C.VUn = 455;
        C.VTot = 507;
    } else {
        // the discount's room shared by quantity, unit value and total
        const double fim = C.VDesc, ini = C.Un + 2;
        // Between 361 and 549 w is 58, which gives Qt 421, VUn 483 and VTot 549. The three columns
        // become 62, 62 and 66 wide, compared with 45, 51 and 52 when the discount column is
        // present.
        const double w = std::trunc((fim - ini - 12) / 3);
        C.Qt = ini + w + 2;
        C.VUn = C.Qt + w + 4;
        C.VTot = fim;
    }
}

// ---- Fonts -----------------------------------------------------------------------------------

void TfrlDANFeRLRetrato::AplicarFontes(const std::vector<TReportBand*>& bandas) {
    // Applies the font settings to the texts of the given bands, choosing by tag. Some changes are
    // relative to the current value, such as the narrower width and the smaller Courier size, so
    // running it twice on the same controls would apply them twice. For that reason
    // PrepararRelatorio passes the fixed bands once, and the repeated ones are passed only after
    // MontarRepetidas has created fresh controls. The item bands of the sub-report are in neither
    // list and keep the fonts set when they are built.
    const TFonte& f = fpDANFe->Fonte();
    const char* nome = f.Nome == nfCourierNew ? "Courier New" : f.Nome == nfArial ? "Arial" : "Times New Roman";
    // The name and address adjustments at the end belong to the issuer band, so they are skipped
    // when the list does not contain it.
    const bool temEmitente = std::find(bandas.begin(), bandas.end(), rlbEmitente) != bandas.end();
    for (TReportBand* band : bandas) {
        for (auto& o : band->Objects) {
            auto* t = dynamic_cast<TReportText*>(o.get());
            if (!t) continue;
            // A text without an entry counts as tag 0, which is still reduced for Courier New
            // below.
            const auto it = Desenho.Tags.find(t);
            const int tag = it == Desenho.Tags.end() ? 0 : it->second;
            if (tag == tagValor) {
                // The listed identification fields stay bold whatever the setting; other values
                // are bold only when the option asks for it.
                t->Font.Bold = f.Negrito || t->Name == "rllNumNF1" || t->Name == "rllSERIE1" ||
                               t->Name == "rllPageNumber" || t->Name == "rllEntradaSaida" || t->Name == "rllChave" ||
                               t->Name == "rllNumNF0" || t->Name == "rllSERIE0";
                // The configured size replaces only sizes up to 8, so larger fields such as the
                // entry or exit digit at 12 keep theirs. It must come before the Courier
                // reduction, which starts from the size set here.
                if (t->Name.rfind("rll", 0) == 0 && t->Font.Size <= 8) t->Font.Size = f.TamanhoFonteDemaisCampos;
                // Narrows only left-aligned values by the PDF allowance, and never below one unit,
                // which keeps the width positive in narrow cells.
                if (t->HAlign == THAlign::Left) t->Width = std::max(1.0, t->Width - fpAuxDiferencaPDF);
            }
            if (tag == tagMemoInf) t->Font.Size = f.TamanhoFonteInformacoesComplementares;
            if (f.Nome == nfCourierNew) {
                t->Font.Name = "Courier New";
                // Courier New has wide fixed-width characters, so these texts lose one point to
                // stay in their cells, with 4 as the lower limit.
                if (tag == 0 || tag == tagValor || tag == tagAutenticidade) t->Font.Size = std::max(4.0, t->Font.Size - 1);
            } else if (tag != tagMemoInf) {
                t->Font.Name = nome;
            }
        }
    }
    if (!temEmitente) return;
    Desenho.Texto("rlmEmitente").Font.Size = f.TamanhoFonteRazaoSocial;
    // A size of zero or less in the settings means the default of 7.
    Desenho.Texto("rlmEndereco").Font.Size = f.TamanhoFonteEndereco > 0 ? f.TamanhoFonteEndereco : 7;
    // In Courier New these two fields need more than the general reduction. The note number goes
    // from 9 to 8 in the loop and to 5 here, moving down one unit; the access key ends two points
    // below the configured size.
    if (f.Nome == nfCourierNew) {
        auto& numero = Desenho.Texto("rllNumNF1");
        numero.Font.Size -= 3;
        numero.Top += 1;
        Desenho.Texto("rllChave").Font.Size -= 1;
    }
}

// ---- Filling ---------------------------------------------------------------------------------

void TfrlDANFeRLRetrato::PreencherStatus() {
    // Translates the state of the note into the red message, the stamp band, the homologation
    // notice and the visibility of the protocol cell. It needs both the issuer band and the
    // additional data band to exist, because it writes to controls in each. Since it runs again
    // after a rebuild, it first resets everything it may change.
    const TNFe& n = *fpNFe;
    auto& status = Desenho.Texto("rllXmotivo");
    auto& protTitulo = Desenho.Texto("rllDadosVariaveis3_Titulo");
    auto& prot = Desenho.Texto("rllDadosVariaveis3");
    auto& homolog = Desenho.Texto("rllHomologacao");
    auto& carimbo = Desenho.Texto("rllCanceladaDenegada");
    rlbCanceladaDenegada->Visible = false;
    homolog.Visible = n.Ide.tpAmb == taHomologacao;
    homolog.Text = "AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL";
    status.Visible = protTitulo.Visible = prot.Visible = true;
    // Message and stamp are set together so that the key box and the band above the items agree.
    auto cancelar = [&] {
        rlbCanceladaDenegada->Visible = true;
        status.Text = carimbo.Text = "NF-e CANCELADA";
    };
    const int cStat = n.procNFe.cStat;
    // The Cancelada setting wins over the status stored in the note, so a note with cStat 100 is
    // still stamped as cancelled when it is set.
    if (fpDANFe->Cancelada) {
        cancelar();
    } else if (cStat <= 0) {
        // Without a status the note has no answer yet. In these two emission modes that is
        // reported as not sent and the protocol is hidden; in the other modes the message stays
        // empty, and the protocol cell remains for the data that PreencherIdentificacaoNota puts
        // there.
        if (n.Ide.tpEmis == teNormal || n.Ide.tpEmis == teSCAN) {
            status.Text = "NF-E NÃO ENVIADA PARA SEFAZ";
            protTitulo.Visible = prot.Visible = false;
            if (!Paisagem()) {
                // Takes over the homologation label, even in production, to state that the note
                // has no protocol; this replaces the text set above.
                homolog.Visible = true;
                homolog.Text = "NF-e NÃO PROTOCOLADA NA SEFAZ - SEM VALOR FISCAL";
            }
        } else {
            status.Text = "";
        }
    } else if (cStat == 100) {
        status.Visible = false;
    } else if (Cancelado(cStat)) {
        cancelar();
    } else if (Denegado(cStat)) {
        rlbCanceladaDenegada->Visible = true;
        status.Text = carimbo.Text = "NF-e DENEGADA";
    } else {
        // Any other status is treated as not authorised: the reason received is shown and the
        // protocol cell is hidden.
        status.Text = n.procNFe.xMotivo;
        protTitulo.Visible = prot.Visible = false;
    }
}

void TfrlDANFeRLRetrato::PreencherIdentificacaoNota() {
    // Writes what identifies the note: key and barcode, number, series, dates and the protocol
    // area, whose contents depend on the emission mode. It writes both into the repeated bands and
    // into the recipient band, so the latter must already be built when it runs.
    const TNFe& n = *fpNFe;
    const TDAZaNFeDANFeRL& d = *fpDANFe;
    const std::string digitos = SomenteNumeros(n.infNFe.ID);
    auto& chave = Desenho.Texto("rllChave");
    chave.Text = FormatarChaveAcesso(digitos);
    // The formatted key is one long line, so it may shrink down to size 5 instead of being cut off
    // at the edge of its box.
    chave.ShrinkToFit = true;
    chave.MinFontSize = 5;
    auto* bc = static_cast<TReportBarcode*>(Desenho.Achar("rliBarCode"));
    bc->Visible = true;
    bc->Data = digitos;
    const std::string numero = "Nº " + NumeroFormatado(n, d.FormatarNumeroDocumento);
    // The number appears on the stub and in the document box. The stub copy may sit in a band or
    // in the side panel, depending on the layout, and the lookup by name covers either place.
    for (const char* nome : {"rllNumNF0", "rllNumNF1"})
        if (auto* t = Desenho.Achar(nome)) static_cast<TReportText*>(t)->Text = numero;
    for (const char* nome : {"rllSERIE0", "rllSERIE1"})
        if (auto* t = Desenho.Achar(nome)) static_cast<TReportText*>(t)->Text = TextoSerie();
    Desenho.Texto("rllNatOperacao").Text = n.Ide.natOp;
    Desenho.Texto("rllEntradaSaida").Text = TipoNFeToStr(n.Ide.tpNF);
    Desenho.Texto("rllEmissao").Text = Data(n.Ide.dEmi);
    Desenho.Texto("rllSaida").Text = Data(n.Ide.dSaiEnt);
    std::string hora;
    // The range is a tolerant test for version 2.00, avoiding an exact comparison of
    // floating-point values. That version has a separate exit time field; in the others the time
    // is the fraction of the exit date, so .5 prints as 12:00:00 and a date without a fraction
    // leaves the cell blank.
    if (n.infNFe.Versao > 1.99 && n.infNFe.Versao < 2.01) {
        if (!n.Ide.hSaiEnt.IsZero()) hora = FormatarDataHora(n.Ide.hSaiEnt, "hh:nn:ss");
    } else if (n.Ide.dSaiEnt.Value - std::floor(n.Ide.dSaiEnt.Value) > 1e-9) {
        hora = FormatarDataHora(n.Ide.dSaiEnt, "hh:nn:ss");
    }
    Desenho.Texto("rllHoraSaida").Text = hora;
    auto& protTitulo = Desenho.Texto("rllDadosVariaveis3_Titulo");
    auto& prot = Desenho.Texto("rllDadosVariaveis3");
    protTitulo.Text = "PROTOCOLO DE AUTORIZAÇÃO DE USO";
    auto* cont = static_cast<TReportBarcode*>(Desenho.Achar("rliBarCodeContingencia"));
    // The second barcode is for these two modes only; they are also the ones that leave the
    // authenticity lines hidden, which share its space.
    cont->Visible = n.Ide.tpEmis == teContingencia || n.Ide.tpEmis == teFSDA;
    // The notice shows for each mode other than the normal one; the DPEC case below can still turn
    // it off.
    rlbAvisoContingencia->Visible = n.Ide.tpEmis != teNormal;
    auto& aviso = Desenho.Texto("rllContingencia");
    aviso.Text = "DANFE em Contingência - Impresso em decorrência de problemas técnicos";
    // Collects the lines that exist, two in landscape and three in portrait, and hides them all;
    // the switch then shows those that suit the emission mode.
    std::vector<TReportObject*> autenticidade;
    for (const char* nome : {"rllDadosVariaveis1a", "rllDadosVariaveis1b", "rllDadosVariaveis1c"})
        if (auto* o = Desenho.Achar(nome)) autenticidade.push_back(o);
    for (auto* o : autenticidade) o->Visible = false;
    // Trimming removes the joining space when the number or the date is missing, and gives an
    // empty text when both are.
    const std::string protocoloNota = Trim(n.procNFe.nProt + " " + DataHora(n.procNFe.dhRecbto));
    switch (n.Ide.tpEmis) {
        case teContingencia:
        case teFSDA: {
            protTitulo.Text = "DADOS DA NF-E";
            // The contingency key is generated by the component. Without one the barcode data and
            // the printed key are empty.
            const std::string chaveCont = d.DAZaNFe() ? d.DAZaNFe()->GerarChaveContingencia(n) : "";
            cont->Data = chaveCont;
            prot.Text = FormatarChaveAcesso(chaveCont);
            break;
        }
        // Two states: until the note has a protocol, the notice and the registration number are
        // shown; once it has one, the notice is hidden and the protocol is printed as usual. Only
        // the first two authenticity lines are shown here.
        case teDPEC:
            for (size_t i = 0; i < autenticidade.size() && i < 2; ++i) autenticidade[i]->Visible = true;
            rlbAvisoContingencia->Visible = Trim(n.procNFe.nProt).empty();
            if (rlbAvisoContingencia->Visible) {
                aviso.Text = "DANFE impresso em contingência - DPEC regularmente recebida pela Receita Federal do Brasil";
                protTitulo.Text = "NÚMERO DE REGISTRO DO EPEC";
                // A blank setting leaves the cell as it is instead of clearing it.
                if (!Trim(d.Protocolo).empty()) prot.Text = d.Protocolo;
            } else {
                prot.Text = protocoloNota;
            }
            break;
        case teNormal:
        case teSCAN:
        case teSVCAN:
        case teSVCRS:
        case teSVCSP:
            // Authenticity can be looked up only after an answer has come, so the lines stay
            // hidden while cStat is zero or less.
            for (auto* o : autenticidade) o->Visible = n.procNFe.cStat > 0;
            // A protocol given in the settings takes the place of the one stored in the note.
            prot.Text = !Trim(d.Protocolo).empty() ? d.Protocolo : protocoloNota;
            break;
        default:
            break;
    }
    auto& linha = Desenho.Texto("rllDadosContingencia");
    linha.Text = "";
    // Both the start of the contingency and its reason are needed; with one of them missing the
    // line stays empty.
    if (n.Ide.dhCont.Value > 0 && !n.Ide.xJust.empty())
        linha.Text = "Data / Hora da entrada em contingência: " + DataHora(n.Ide.dhCont) +
                     " Motivo contingência: " + n.Ide.xJust;
}

void TfrlDANFeRLRetrato::PreencherEmitente() {
    const TNFe& n = *fpNFe;
    const TenderEmit& e = n.Emit.EnderEmit;
    // The issuer's name replaces the first "%s" of the receipt sentence. A sentence set by the
    // caller without that marker prints unchanged, and the stored text keeps its marker, so the
    // replacement works again for the next note.
    if (auto* o = Desenho.Achar("rllRecebemoDe")) {
        std::string texto = FRecebemoDe;
        const size_t at = texto.find("%s");
        if (at != std::string::npos) texto.replace(at, 2, n.Emit.xNome);
        static_cast<TReportText*>(o)->Text = texto;
    }
    Desenho.Texto("rllInscricaoEstadual").Text = n.Emit.IE;
    Desenho.Texto("rllInscrEstSubst").Text = n.Emit.IEST;
    Desenho.Texto("rllCNPJ").Text = Documento(n.Emit.CNPJCPF);
    Desenho.Texto("rlmEmitente").Text = fpDANFe->ManterNomeImpresso(n.Emit.xNome, n.Emit.xFant);
    // Joins the address on one line and the contacts on lines below: street, number and
    // complement, then district, postal code, city and state. Site and e-mail add a line only when
    // set, which matters because the label has a fixed height.
    std::string l1 = ComNumero(Trim(e.xLgr), e.nro);
    if (!Trim(e.xCpl).empty()) l1 += " " + Trim(e.xCpl);
    l1 += " - " + Trim(e.xBairro) + (Paisagem() ? " CEP:" : " - CEP:") + FormatarCEP(e.CEP) + " - " + e.xMun + " - " +
          e.UF;
    std::string texto = l1 + "\nTEL: " + FormatarFone(e.fone);
    if (!fpDANFe->Site.empty()) texto += "\n" + fpDANFe->Site;
    if (!fpDANFe->Email.empty()) texto += "\n" + fpDANFe->Email;
    Desenho.Texto("rlmEndereco").Text = texto;
}

// Fills the recipient cells, which are built once and not redone for later pages.
void TfrlDANFeRLRetrato::PreencherDestinatario() {
    const TDest& d = fpNFe->Dest;
    // A foreign recipient's identifier takes precedence and is printed as it stands, since it does
    // not follow the CNPJ or CPF format.
    Desenho.Texto("rllDestCNPJ").Text = !d.idEstrangeiro.empty() ? d.idEstrangeiro : Documento(d.CNPJCPF);
    Desenho.Texto("rllDestIE").Text = d.IE;
    Desenho.Texto("rllDestNome").Text = d.xNome;
    std::string end = ComNumero(d.EnderDest.xLgr, d.EnderDest.nro);
    if (!d.EnderDest.xCpl.empty()) end += " " + d.EnderDest.xCpl;
    Desenho.Texto("rllDestEndereco").Text = end;
    Desenho.Texto("rllDestBairro").Text = d.EnderDest.xBairro;
    Desenho.Texto("rllDestCidade").Text = d.EnderDest.xMun;
    Desenho.Texto("rllDestUF").Text = d.EnderDest.UF;
    // Zero means no postal code and leaves the cell blank instead of printing formatted zeros.
    Desenho.Texto("rllDestCEP").Text = d.EnderDest.CEP > 0 ? FormatarCEP(d.EnderDest.CEP) : "";
    Desenho.Texto("rllDestFone").Text = FormatarFone(d.EnderDest.fone);
}

// The prefix chooses the controls and the flag chooses the data, so the two arguments must name
// the same place. PrepararRelatorio calls it only for a visible block.
void TfrlDANFeRLRetrato::PreencherLocal(const std::string& p, bool retirada) {
    // The casts give both operands the type TLocal, which lets one reference bind to either
    // address without copying it.
    const TLocal& l = retirada ? static_cast<const TLocal&>(fpNFe->Retirada) : static_cast<const TLocal&>(fpNFe->Entrega);
    Desenho.Texto("rll" + p + "Nome").Text = l.xNome;
    Desenho.Texto("rll" + p + "CNPJ").Text = Documento(l.CNPJCPF);
    Desenho.Texto("rll" + p + "IE").Text = l.IE;
    std::string end = ComNumero(l.xLgr, l.nro);
    if (!l.xCpl.empty()) end += " - " + l.xCpl;
    Desenho.Texto("rll" + p + "Endereco").Text = end;
    Desenho.Texto("rll" + p + "Bairro").Text = l.xBairro;
    Desenho.Texto("rll" + p + "CEP").Text = l.CEP > 0 ? FormatarCEP(l.CEP) : "";
    Desenho.Texto("rll" + p + "Cidade").Text = l.xMun;
    Desenho.Texto("rll" + p + "UF").Text = l.UF;
    Desenho.Texto("rll" + p + "Fone").Text = FormatarFone(l.fone);
}

// The block shows when the setting forces it, or when the note has service totals above zero and
// the issuer has a municipal registration. The cells are filled in any case, and the handler on
// the issuer band hides the block from page 2 on.
void TfrlDANFeRLRetrato::PreencherISSQN() {
    const TISSQNtot& t = fpNFe->Total.ISSQNtot;
    rlbISSQN->Visible = fpDANFe->ExibeDadosISSQN ||
                        (t.vServ + t.vBC + t.vISS > 0 && !Trim(fpNFe->Emit.IM).empty());
    Desenho.Texto("rllISSQNInscricao").Text = fpNFe->Emit.IM;
    Desenho.Texto("rllISSQNValorServicos").Text = Valor(t.vServ);
    Desenho.Texto("rllISSQNBaseCalculo").Text = Valor(t.vBC);
    Desenho.Texto("rllISSQNValorISSQN").Text = Valor(t.vISS);
}

// Fills the carrier cells and one line per volume. It counts on MontarTransportador having run for
// the same note, since that created the numbered labels.
void TfrlDANFeRLRetrato::PreencherTransportador() {
    const TTransp& t = fpNFe->Transp;
    bool ok = false;
    // The wording of the freight mode depends on the layout version of the note, hence the
    // conversion of the version number.
    Desenho.Texto("rllTransModFrete").Text = ModalidadeFreteToDescricao(t.modFrete, DblToVersaoDF(ok, fpNFe->infNFe.Versao));
    Desenho.Texto("rllTransCNPJ").Text =
        Paisagem() && Trim(t.Transporta.CNPJCPF).empty() ? "" : Documento(t.Transporta.CNPJCPF);
    Desenho.Texto("rllTransNome").Text = t.Transporta.xNome;
    Desenho.Texto("rllTransIE").Text = t.Transporta.IE;
    Desenho.Texto("rllTransEndereco").Text = t.Transporta.xEnder;
    Desenho.Texto("rllTransCidade").Text = t.Transporta.xMun;
    Desenho.Texto("rllTransUF").Text = t.Transporta.UF;
    Desenho.Texto("rllTransCodigoANTT").Text = t.veicTransp.RNTC;
    Desenho.Texto("rllTransPlaca").Text = t.veicTransp.placa;
    Desenho.Texto("rllTransUFPlaca").Text = t.veicTransp.UF;
    // With no volumes the loop does nothing and the single empty row remains. Zero quantities and
    // weights are left blank so that they are not read as declared values.
    for (int k = 0; k < t.Vol.Count(); ++k) {
        const auto& v = t.Vol[k];
        const std::string s = k == 0 ? "" : std::to_string(k);
        Desenho.Texto("rllTransQTDE" + s).Text = v.qVol > 0 ? std::to_string(v.qVol) : "";
        Desenho.Texto("rllTransEspecie" + s).Text = v.esp;
        Desenho.Texto("rllTransMarca" + s).Text = v.marca;
        Desenho.Texto("rllTransNumeracao" + s).Text = v.nVol;
        Desenho.Texto("rllTransPesoLiq" + s).Text = v.pesoL > 0 ? Peso(v.pesoL) : "";
        Desenho.Texto("rllTransPesoBruto" + s).Text = v.pesoB > 0 ? Peso(v.pesoB) : "";
    }
}

// Decides what the invoice block says and whether it shows. Before version 4.00 the text comes
// from the payment indicator; from 4.00 on the block describes only the invoice, so it needs an
// invoice number to appear.
void TfrlDANFeRLRetrato::PreencherFatura() {
    const TNFe& n = *fpNFe;
    // The band's name differs in case between the layouts and must match the one given in
    // PrepararRelatorio, since the result is used without a null test.
    TReportBand* banda = RLNFe.FindBand(Paisagem() ? "RLBFaturaReal" : "rlbFaturaReal");
    bool visivel = fpDANFe->ExibeCampoFatura;
    const bool temFatura = !Trim(n.Cobr.Fat.nFat).empty();
    auto& pag = Desenho.Texto("rllFaturaPagamento");
    bool ok = false;
    if (DblToVersaoDF(ok, n.infNFe.Versao) < ve400) {
        // Cash and term payments show the block even without an invoice number, as long as the
        // setting allows it. Other indicators have nothing to add, so the number becomes a
        // condition.
        switch (n.Ide.indPag) {
            case ipVista: pag.Text = Paisagem() ? "PAGAMENTO À VISTA" : "PAGAMENTO A VISTA"; break;
            case ipPrazo: pag.Text = "PAGAMENTO A PRAZO"; break;
            default:
                pag.Text = "OUTROS";
                visivel = temFatura && fpDANFe->ExibeCampoFatura;
        }
    } else {
        Desenho.Texto("rllFaturaTitPagamento").Text = "";
        pag.Text = "DADOS DA FATURA";
        visivel = temFatura && fpDANFe->ExibeCampoFatura;
    }
    banda->Visible = visivel;
    if (temFatura) {
        Desenho.Texto("rllFaturaNumero").Text = n.Cobr.Fat.nFat;
        Desenho.Texto("rllFaturaOriginal").Text = Valor(n.Cobr.Fat.vOrig);
        Desenho.Texto("rllFaturaDesconto").Text = Valor(n.Cobr.Fat.vDesc);
        Desenho.Texto("rllFaturaLiquido").Text = Valor(n.Cobr.Fat.vLiq);
    } else {
        // The block can be visible for the payment text alone, so captions and values of the
        // invoice are blanked together to avoid headings over empty cells.
        for (const char* nome : {"rllFaturaTitNumero", "rllFaturaTitOriginal", "rllFaturaTitDesconto",
                                 "rllFaturaTitLiquido", "rllFaturaNumero", "rllFaturaOriginal", "rllFaturaDesconto",
                                 "rllFaturaLiquido"})
            Desenho.Texto(nome).Text = "";
    }
}

// Builds and fills the grid of instalments, five per row in landscape and four in portrait.
// Entries beyond the limit are left out here, and DividirDadosAdicionais passes the same limit on
// when it collects the excess for the additional information.
void TfrlDANFeRLRetrato::MontarQuadroDuplicatas(TReportBand& b) {
    const TDupCollection& dups = fpNFe->Cobr.Dup;
    b.Visible = dups.Count() > 0;
    const int porLinha = Paisagem() ? 5 : 4;
    const int n = std::min(dups.Count(), LimiteDuplicatas());
    // Rounds up to whole rows, with one as the minimum: nine entries in portrait give (9 + 3) / 4
    // = 3 rows, and the frame is 27 + 2 * 13 = 53 high.
    const int linhas = std::max(1, (n + porLinha - 1) / porLinha);
    const double passo = Paisagem() ? 12 : 13;
    const double quadro = 27 + passo * (linhas - 1);
    // The landscape title runs along the side, so the full word is used only when there is more
    // than one row to give it room.
    const std::string titulo = Paisagem() ? (n <= 5 ? "DUPL" : "DUPLICATA") : "DUPLICATAS";
    const double y = TituloBloco(b, "rllTituloDuplicatas", titulo, "", quadro);
    const double x0 = fEsquerda, L = W - x0, w = L / porLinha;
    Desenho.Moldura(b, "rlsDuplicatas", x0, y, L, quadro);
    Desenho.Moldura(b, "rlsDuplicatasTitulos", x0, y, L, 12, kCinzaDANFe);
    for (int c = 0; c < porLinha; ++c) {
        const double x = x0 + w * c;
        if (c > 0) Desenho.LinhaV(b, "rliDup" + std::to_string(c), x, y, quadro);
        // The captions have no name because no later step looks them up.
        Desenho.Rotulo(b, "", "Nº DUPLICATA", x + 3, y + 1, w * 0.4, 10, 6, false, THAlign::Left, tagTitulo);
        Desenho.Rotulo(b, "", "VENC.", x + w * 0.4, y + 1, w * 0.3, 10, 6, false, THAlign::Center, tagTitulo);
        Desenho.Rotulo(b, "", "VALOR", x + w * 0.7, y + 1, w * 0.3 - 3, 10, 6, false, THAlign::Right, tagTitulo);
    }
    for (int i = 0; i < n; ++i) {
        const auto& d = dups[i];
        // The remainder picks the column and the integer quotient the row. In landscape i = 6
        // lands in the second column of the second row, 12 units below the first.
        const double x = x0 + w * (i % porLinha), yy = y + 13 + passo * (i / porLinha);
        // Names count from 1 here, so the first entry is "rllFatNum1"; the payment grid counts
        // from 0.
        const std::string k = std::to_string(i + 1);
        Desenho.Rotulo(b, "rllFatNum" + k, d.nDup, x + 3, yy, w * 0.4, 12, 7, false, THAlign::Left, tagValor);
        Desenho.Rotulo(b, "rllFatData" + k, Data(d.dVenc), x + w * 0.4, yy, w * 0.3, 12, 7, false, THAlign::Center,
                       tagValor);
        Desenho.Rotulo(b, "rllFatValor" + k, Valor(d.vDup), x + w * 0.7, yy, w * 0.3 - 3, 12, 7, false, THAlign::Right,
                       tagValor);
    }
    b.Height = y + quadro + (Paisagem() ? 1 : 5);
}

// Same grid as the instalments, with two columns per entry and a different limit. Title choice,
// row count and heights follow the same arithmetic, so a layout change usually belongs in both
// methods.
void TfrlDANFeRLRetrato::MontarQuadroPagamentos(TReportBand& b) {
    const TpagCollection& pags = fpNFe->pag;
    // The grid needs both the setting for this form of display and at least one payment. A hidden
    // band is still built, with one empty row.
    b.Visible = fpDANFe->ExibeCampoDePagamento == eipQuadro && pags.Count() > 0;
    const int porLinha = Paisagem() ? 5 : 4;
    const int n = std::min(pags.Count(), LimitePagamentos());
    const int linhas = std::max(1, (n + porLinha - 1) / porLinha);
    const double passo = Paisagem() ? 12 : 13;
    const double quadro = 27 + passo * (linhas - 1);
    const std::string titulo = Paisagem() ? (n <= 5 ? "PAGT" : "PAGAMENTO") : "PAGAMENTO";
    const double y = TituloBloco(b, "rllTituloPagamentos", titulo, "", quadro);
    const double x0 = fEsquerda, L = W - x0, w = L / porLinha;
    Desenho.Moldura(b, "rlsPagamentos", x0, y, L, quadro);
    Desenho.Moldura(b, "rlsPagamentosTitulos", x0, y, L, 12, kCinzaDANFe);
    for (int c = 0; c < porLinha; ++c) {
        const double x = x0 + w * c;
        if (c > 0) Desenho.LinhaV(b, "rliPag" + std::to_string(c), x, y, quadro);
        Desenho.Rotulo(b, "", "DESCRIÇÃO", x + 3, y + 1, w * 0.6, 10, 6, false, THAlign::Left, tagTitulo);
        Desenho.Rotulo(b, "", "VALOR", x + w * 0.6, y + 1, w * 0.4 - 3, 10, 6, false, THAlign::Right, tagTitulo);
    }
    for (int i = 0; i < n; ++i) {
        const auto& p = pags[i];
        const double x = x0 + w * (i % porLinha), yy = y + 13 + passo * (i / porLinha);
        const std::string k = std::to_string(i);
        Desenho.Rotulo(b, "RLPagDescricao" + k, FormaPagamentoToDescricao(p.tPag, p.xPag), x + 3, yy, w * 0.6, 12, 7,
                       false, THAlign::Left, tagValor);
        Desenho.Rotulo(b, "RLPagValor" + k, Valor(p.vPag), x + w * 0.6, yy, w * 0.4 - 3, 12, 7, false, THAlign::Right,
                       tagValor);
    }
    b.Height = y + quadro + (Paisagem() ? 1 : 5);
}

// Puts the additional information in its memo and sends what does not fit to the continuation
// band. Measuring uses the memo's font and width, so AplicarFontes must already have run on the
// additional data band. The continuation is also kept in fContinuacao, from which MontarRepetidas
// restores it after a rebuild.
void TfrlDANFeRLRetrato::DividirDadosAdicionais() {
    const std::string excedentes =
        DuplicatasEPagamentosExcedentes(*fpNFe, LimiteDuplicatas(), LimitePagamentos(),
                                        fpDANFe->ExibeCampoDePagamento == eipQuadro);
    std::string texto = fpDANFe->ManterInformacoesDadosAdicionais(*fpNFe);
    // Excess instalments and payments go before the note's own text, so they are the last to be
    // pushed to the continuation.
    if (!excedentes.empty()) texto = excedentes + (texto.empty() ? "" : "\r\n" + texto);
    // Leaves one character per line break, so a cut at a break removes it whole.
    texto = StringReplaceAll(texto, "\r\n", "\n");
    auto& memo = Desenho.Texto("rmlInformacoesComplementares");
    Desenho.Texto("rmlReservadoFisco").Text = fpNFe->procNFe.xMsg;
    TTextMeasurer& m = DefaultTextMeasurer();
    // Half a unit of tolerance keeps small measuring differences from starting a continuation.
    auto cabe = [&](const std::string& t) { return m.TextHeight(t, memo.Font, memo.Width) <= memo.Height + 0.5; };
    rlbContinuacao->Visible = false;
    // With automatic expansion the memo grows and nothing is split. PrepararRelatorio lets the
    // band grow as well; without that the taller memo would not have room.
    if (fpDANFe->ExpandirDadosAdicionaisAuto) {
        memo.AutoGrow = true;
        memo.Text = texto;
        return;
    }
    if (cabe(texto)) {
        memo.Text = texto;
        return;
    }
    // the longest text cut before a blank or line break that fits the memo
    std::vector<size_t> cortes;
    // Blanks and line breaks are the only places where the text may be cut, so words stay whole.
    for (size_t i = 0; i < texto.size(); ++i)
        if (texto[i] == ' ' || texto[i] == '\n' || texto[i] == '\r') cortes.push_back(i);
    size_t lo = 0, hi = cortes.size(), melhor = 0;
    bool achou = false;
    // Binary search for the last cut whose prefix still fits, relying on a longer prefix never
    // being lower than a shorter one. It measures only about log2 of the number of cuts, which
    // matters for long texts.
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (cabe(texto.substr(0, cortes[mid]))) {
            // For "AAA BBB CCC" the cuts are 3 and 7; if the prefix up to 7 fits, the memo gets
            // "AAA BBB" and the continuation "CCC", with the blank between them dropped.
            melhor = mid;
            achou = true;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    const size_t corte = achou ? cortes[melhor] : 0;
    memo.Text = texto.substr(0, corte);
    fContinuacao = corte < texto.size() ? texto.substr(corte + 1) : "";
    rlbContinuacao->Visible = !fContinuacao.empty();
    Desenho.Texto("rlmContinuacaoDadosAdicionais").Text = fContinuacao;
}

// ---- The preparation pass ---------------------------------------------------------------------

void TfrlDANFeRLRetrato::RLNFeBeforePrint() {
    // Everything else here works on the finished report, so the preparation comes first: the logo
    // arrangement overrides positions set while building, and the scale is adjusted last, once all
    // positions are known.
    PrepararRelatorio();
    RLNFe.Name = SomenteNumeros(fpNFe->infNFe.ID);
    // Stacks logo, name and address over the whole issuer box instead of placing the logo beside
    // the address. It applies to portrait only, where the repeated bands are not rebuilt during
    // printing and the new positions last.
    if (fpDANFe->LogoemCima && !Paisagem()) {
        auto* logo = Desenho.Achar("rliLogo");
        logo->Left = 8;
        logo->Top = 16;
        logo->Width = 258;
        logo->Height = 42;
        auto& nome = Desenho.Texto("rlmEmitente");
        nome.Top = 58;
        nome.Width = 255;
        nome.Height = 28;
        auto& end = Desenho.Texto("rlmEndereco");
        end.Left = 8;
        end.Top = 80;
        end.Width = 255;
        end.Height = 25;
    }
    AjustarEscala(*fpDANFe);
}

void TfrlDANFeRLRetrato::MontarRepetidas() {
    // Rebuilds the contents of the bands that appear again on later pages, using the current W and
    // C. Only the objects are cleared, so the bands, their handlers and the pointers to them stay
    // valid. PreencherRepetidas has to follow, because the new labels have neither fonts nor texts
    // from the note.
    for (TReportBand* b : {rlbEmitente, rlbCanceladaDenegada, rlbAvisoContingencia, rlbCabecalhoItens, rlbContinuacao})
        b->Objects.clear();
    MontarEmitente(*rlbEmitente);
    Desenho.Moldura(*rlbCanceladaDenegada, "rlsCanceladaDenegada", 0, 2, W, 30, kCinzaDANFe);
    auto& carimbo = Desenho.Rotulo(*rlbCanceladaDenegada, "rllCanceladaDenegada", "", 0, 4, W, 26, 18, true,
                                   THAlign::Center);
    carimbo.VAlign = TVAlign::Middle;
    Desenho.Moldura(*rlbAvisoContingencia, "rlsAvisoContingencia", 0, 2, W, 22, kCinzaDANFe);
    Desenho.Rotulo(*rlbAvisoContingencia, "rllContingencia", "", 0, 3, W, 20, 12, true, THAlign::Center);
    Desenho.Rotulo(*rlbAvisoContingencia, "rllDadosContingencia", "", 0, 25, W, 10, 7, false, THAlign::Center);
    MontarCabecalhoItens(*rlbCabecalhoItens);
    MontarLinhaItem();
    Desenho.Rotulo(*rlbContinuacao, "rllContinuacao", "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES", 0, 3, W, 11, 8,
                   true, THAlign::Left, tagTituloBloco);
    // Receives the stored continuation, which is empty on the first build and holds the overflow
    // when the bands are rebuilt during printing.
    auto& cont = Desenho.Rotulo(*rlbContinuacao, "rlmContinuacaoDadosAdicionais", fContinuacao, 3, 15, W - 6, 12, 8,
                                false, THAlign::Left, tagMemoInf);
    cont.WordWrap = true;
    cont.AutoGrow = true;
    cont.Font.Name = "Times New Roman";
}

// Second half of the pair with MontarRepetidas. It arranges the issuer box, adjusts the headings,
// applies fonts and writes the texts. It must run once per rebuild, since part of the font work is
// relative to the sizes just created.
void TfrlDANFeRLRetrato::PreencherRepetidas() {
    const TDAZaNFeDANFeRL& d = *fpDANFe;
    const bool logo = TDFeReportFortes::CarregarLogo(*static_cast<TReportImage*>(Desenho.Achar("rliLogo")), d.Logo);
    // Without a logo the address takes over its space, moving from 92 to the name's left edge at 8
    // and widening to 257.
    if (!logo) {
        auto& end = Desenho.Texto("rlmEndereco");
        auto& nome = Desenho.Texto("rlmEmitente");
        end.Left = nome.Left;
        end.Width = nome.Width;
    }
    // For continuous forms, hides frames, captions and the issuer's details and leaves the
    // variable values. The list covers both layouts, so names that exist in only one of them are
    // skipped.
    if (d.FormularioContinuo) {
        for (const char* nome : {"rlsCanhoto", "rllRecebemoDe", "rllResumo", "rliCanhoto", "rliCanhoto1", "rliCanhoto2",
                                 "rllDataRecebimento", "rllIdentificacao", "rllNFe", "rliDivisao", "rlsTipoNF",
                                 "rllDANFE", "rllDocumento1", "rllDocumento2", "rllEntrada", "rllSaida1",
                                 "rllTituloEmitente", "rliLogo", "rlmEmitente", "rlmEndereco", "rlsEmitente",
                                 "rllTituloChave", "rlsChave", "rliChave", "rliChave2"})
            if (auto* o = Desenho.Achar(nome)) o->Visible = false;
    }
    // The enlarged logo replaces the issuer's name and address, so both are hidden before it takes
    // their space.
    if (d.ExpandeLogoMarca) {
        Desenho.Texto("rlmEmitente").Visible = false;
        Desenho.Texto("rlmEndereco").Visible = false;
        auto* img = static_cast<TReportImage*>(Desenho.Achar("rliLogo"));
        img->Left = 2;
        img->Top = 14;
        img->Width = Paisagem() ? 450 : 268;
        img->Height = 101;
        TDFeReportFortes::AjustarLogo(*img, d.ExpandeLogoMarcaConfig());
    }
    // Headings are settled after each rebuild because MontarCabecalhoItens writes the default
    // wording again.
    AjustarCabecalhoItens();
    AplicarFontes({rlbEmitente, rlbCanceladaDenegada, rlbAvisoContingencia, rlbCabecalhoItens, rlbContinuacao});
    PreencherStatus();
    PreencherIdentificacaoNota();
    PreencherEmitente();
}

void TfrlDANFeRLRetrato::AjustarCabecalhoItens() {
    const TNFe& n = *fpNFe;
    // Issuers under these two regimes classify items by CSOSN, so the heading names both codes.
    const bool sn = n.Emit.CRT == crtSimplesNacional || n.Emit.CRT == crtMEI;
    Desenho.Texto("rllCST").Text = sn ? "CSOSN\n/ CST" : "CST";
    if (auto* desc = Desenho.Achar("rllDesconto")) static_cast<TReportText*>(desc)->Text = "DESCONTO";
}

// Builds and fills the whole report for the current note. Order matters throughout: width before
// columns, columns before item bands, bands before the side stub and the fonts, fonts before the
// text that has to be measured. Bands are added in print order within their kind, so moving a
// block means moving its AddBand call.
void TfrlDANFeRLRetrato::PrepararRelatorio() {
    const TDAZaNFeDANFeRL& d = *fpDANFe;
    const TNFe& n = *fpNFe;
    // Bands, watermark and side panel go together with the registry in Desenho, which holds
    // pointers to their controls. Clearing only one side would leave names leading to destroyed
    // objects when a second note is prepared.
    RLNFe.Bands.clear();
    RLNFe.Watermark.reset();
    RLNFe.SidePanel.reset();
    Desenho.Limpar();
    fContinuacao.clear();
    TDFeReportFortes::AjustarMargem(RLNFe, d);
    // Sets W, from which the landscape column positions are computed, so it must precede
    // AjustarColunaDesconto.
    LarguraPagina1();
    if (FRecebemoDe.empty())
        FRecebemoDe = "RECEBEMOS DE %s OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO";
    // Minimum row height. A configured spacing of 5 gives 12 in portrait and 11 in landscape, or
    // 10 there with Courier New; a spacing of 20 is used as it is in both.
    fAlturaLinhaItem = Paisagem() ? std::max<double>(d.EspacoEntreProdutos,
                                                     d.Fonte().Nome == nfCourierNew ? 10 : 11)
                                  : (d.EspacoEntreProdutos >= 13 ? d.EspacoEntreProdutos : 12);
    // Landscape gives up net totals when discounts print as percentages, because PreencherItem
    // subtracts the discount column's value from the product value and needs an amount for that.
    fImprimeTotalLiquido = d.ImprimeTotalLiquido && !(Paisagem() && d.ImprimeDescPorPercentual);
    AjustarColunaDesconto();

    // stub (header, or footer with prRodape) and cut line, page 1 only
    const bool stubRodape = d.PosCanhoto == prRodape;
    auto paginaUm = [](TReportBand&, const TPrintContext& ctx, bool& print) { print = ctx.Page == 1; };
    TReportBand* canhoto = nullptr;
    TReportBand* divisao = nullptr;
    auto montarCanhoto = [&](TBandKind kind) {
        canhoto = &RLNFe.AddBand(kind, 52, d.PosCanhotoLayout == prlBarra ? "rlbReciboHeaderBarra" : "rlbReciboHeader");
        MontarCanhoto(*canhoto);
        canhoto->BeforeBandPrint = paginaUm;
    };
    auto montarDivisao = [&](TBandKind kind) {
        divisao = &RLNFe.AddBand(kind, 12, "rlbDivisaoRecibo");
        Desenho.LinhaH(*divisao, "rliDivisao", 0, 6, W).Color = clr::Gray;
        divisao->BeforeBandPrint = paginaUm;
    };
    // As a header the stub is added before the issuer band, with the cut line after it. The footer
    // version further down reverses the two, so the line always lies between the stub and the
    // note.
    if (!Paisagem() && !stubRodape) {
        montarCanhoto(TBandKind::PageHeader);
        montarDivisao(TBandKind::PageHeader);
    }
    rlbEmitente = &RLNFe.AddBand(TBandKind::PageHeader, 180, "rlbEmitente");
    auto& dest = RLNFe.AddBand(TBandKind::Title, 100, "rlbDestinatario");
    MontarDestinatario(dest);
    auto& ret = RLNFe.AddBand(TBandKind::Title, 100, Paisagem() ? "rlbQuandoRetirada" : "rlbRetirada");
    MontarLocal(ret, "Retirada", "DE RETIRADA");
    // The street alone decides whether the block is shown; a place with other fields but no street
    // is omitted.
    ret.Visible = !Trim(n.Retirada.xLgr).empty();
    auto& ent = RLNFe.AddBand(TBandKind::Title, 100, Paisagem() ? "rlbQuandoEntrega" : "rlbEntrega");
    MontarLocal(ent, "Entrega", "DE ENTREGA");
    ent.Visible = !Trim(n.Entrega.xLgr).empty();
    if (!Paisagem()) {
        Desenho.Texto("rllTituloRetirada").Text = "INFORMAÇÕES DO LOCAL DE RETIRADA";
        Desenho.Texto("rllTituloEntrega").Text = "INFORMAÇÕES DO LOCAL DE ENTREGA";
    }
    // The two names differ only in case, and PreencherFatura searches for the same pair.
    auto& fat = RLNFe.AddBand(TBandKind::Title, 40, Paisagem() ? "RLBFaturaReal" : "rlbFaturaReal");
    MontarFatura(fat);
    auto& dup = RLNFe.AddBand(TBandKind::Title, 40, "rlbFatura");
    MontarQuadroDuplicatas(dup);
    auto& pag = RLNFe.AddBand(TBandKind::Title, 40, "rlbPagamentoReal");
    MontarQuadroPagamentos(pag);
    auto& imp = RLNFe.AddBand(TBandKind::Title, 70, "rlbImposto");
    MontarImposto(imp);
    auto& transp = RLNFe.AddBand(TBandKind::Title, 100, "rlbTransp");
    MontarTransportador(transp);

    rlbCanceladaDenegada = &RLNFe.AddBand(TBandKind::ColumnHeader, 34, "rlbCanceladaDenegada");
    rlbAvisoContingencia = &RLNFe.AddBand(TBandKind::ColumnHeader, 36, "rlbAvisoContingencia");
    rlbCabecalhoItens = &RLNFe.AddBand(TBandKind::ColumnHeader, 40, "rlbCabecalhoItens");
    // A detail band without height that only carries the sub-report with the items.
    auto& registro = RLNFe.AddBand(TBandKind::Detail, 0, "RLNFeDataRecord");
    MontarItens(registro);
    rlbContinuacao = &RLNFe.AddBand(TBandKind::Summary, 30, "rlbContinuacaoInformacoesComplementares");
    rlbContinuacao->BeforeBandPrint = [this](TReportBand& self, const TPrintContext& ctx, bool&) {
        // With the option off, a continuation starting on page 1 is moved to the next page; from
        // page 2 on it follows the items directly.
        self.PageBreakBefore = !fpDANFe->ImprimeContinuacaoDadosAdicionaisPrimeiraPagina && ctx.Page == 1;
    };
    // Needs all the bands it fills, including the two item bands from MontarItens and the
    // continuation band, so it cannot run earlier.
    MontarRepetidas();

    rlbISSQN = &RLNFe.AddBand(TBandKind::PageFooter, 45, "rlbISSQN");
    MontarISSQN(*rlbISSQN);
    rlbDadosAdicionais = &RLNFe.AddBand(TBandKind::PageFooter, 169, "rlbDadosAdicionais");
    MontarDadosAdicionais(*rlbDadosAdicionais);
    if (!Paisagem() && stubRodape) {
        montarDivisao(TBandKind::PageFooter);
        montarCanhoto(TBandKind::PageFooter);
    }

    // every later page: no footers, the items header only with items
    rlbEmitente->BeforeBandPrint = [this, canhoto, divisao](TReportBand&, const TPrintContext& ctx, bool&) {
        // Page 1 keeps the settings made while building. On later pages the footers are switched
        // off, which gives their height to the items; a stub in the header needs no action here
        // because its own handler limits it to page 1.
        if (ctx.Page < 2) return;
        rlbISSQN->Visible = false;
        rlbDadosAdicionais->Visible = false;
        // The pointers are copied into the handler because it runs after this method has returned;
        // they are null when the layout has no stub band.
        if (canhoto && fpDANFe->PosCanhoto == prRodape) canhoto->Visible = false;
        if (divisao && fpDANFe->PosCanhoto == prRodape) divisao->Visible = false;
        rlbCabecalhoItens->Visible = fpNFe->Det.Count() > 0;
        // Looked up by name each time, so it also reaches the label that the landscape layout
        // recreates for the later pages.
        Desenho.Texto("rllTituloItens").Text = "CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS";
    };

    // watermark behind the items
    RLNFe.Watermark = std::make_unique<TReportPanel>();
    auto& img = RLNFe.Watermark->Add<TReportImage>("rliMarcaDagua1");
    // Kept for the page handler below and for the landscape layout, which shifts and recentres the
    // image.
    rliMarcaDagua1 = &img;
    const double largura = Paisagem() ? 336 : 327;
    img.Width = largura;
    img.Height = 234;
    img.Left = (W - largura) / 2;
    img.Top = Paisagem() ? 427 : 480;
    img.Opacity = 0.3;
    img.Visible = false;
    // The image is shown only if the configured file can be opened, so a missing file leaves the
    // page without a watermark.
    if (!d.MarcadAgua.empty() && std::ifstream(d.MarcadAgua).good()) {
        img.FileName = d.MarcadAgua;
        img.Visible = true;
    }
    RLNFe.Watermark->BeforePrint = [this](TReportObject&, const TPrintContext& ctx, bool&) {
        // Later pages have no recipient and tax blocks above the items, so the image moves up to
        // 300.
        rliMarcaDagua1->Top = ctx.Page > 1 ? 300 : (Paisagem() ? 427 : 480);
    };
    // Comes after the bands and the watermark exist, since the landscape version moves their
    // controls and adds its panels to the watermark. It precedes the filling, so the stub texts
    // are found by name.
    MontarCanhotoLateral();

    // the fill steps
    if (auto* res = Desenho.Achar("rllResumo")) {
        auto& r = *static_cast<TReportText*>(res);
        r.Visible = d.ExibeResumoCanhoto;
        // A summary from the settings is used as given; otherwise one is composed from emission
        // date, recipient and note total.
        r.Text = !d.TextoResumoCanhoto.empty()
                     ? d.TextoResumoCanhoto
                     : "EMISSÃO: " + Data(n.Ide.dEmi) + "  -  " + "DEST. / REM.: " + n.Dest.xNome + "  -  " +
                           "VALOR TOTAL: R$ " + Valor(n.Total.ICMSTot.vNF);
    }
    auto& sistema = Desenho.Texto("rllSistema");
    sistema.Visible = !d.Sistema.empty();
    sistema.Text = d.Sistema;
    auto& usuario = Desenho.Texto("rllUsuario");
    usuario.Visible = !d.Usuario.empty();
    usuario.Text = "DATA / HORA DA IMPRESSÃO: " + FormatarDataHora(Now()) + " - " + d.Usuario;
    // The bands left out here get their fonts in PreencherRepetidas. Including them would apply
    // the relative adjustments twice.
    std::vector<TReportBand*> fixas;
    for (auto& b : RLNFe.Bands)
        if (b.get() != rlbEmitente && b.get() != rlbCanceladaDenegada && b.get() != rlbAvisoContingencia &&
            b.get() != rlbCabecalhoItens && b.get() != rlbContinuacao)
            fixas.push_back(b.get());
    AplicarFontes(fixas);
    PreencherRepetidas();
    PreencherDestinatario();
    // The cells of a hidden block exist but stay empty, so they are filled only when the block is
    // shown.
    if (ret.Visible) PreencherLocal("Retirada", true);
    if (ent.Visible) PreencherLocal("Entrega", false);
    PreencherISSQN();
    PreencherTransportador();
    PreencherFatura();
    // Runs after the fonts have been applied, because the point where the text is split depends on
    // the final size of the memo's font.
    DividirDadosAdicionais();
    if (d.ExpandirDadosAdicionaisAuto) rlbDadosAdicionais->AutoSize = true;
    fpQuantItens = n.Det.Count();
}

}  // namespace vantre
