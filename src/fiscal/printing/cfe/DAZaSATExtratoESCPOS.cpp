/*
 * Builds CF-e receipts as tagged text in the receipt printer's buffer and has the printer send
 * them, or returns the same content as plain text. A print call first lets the base class settle
 * the documents, then activates the printer, then runs the Montar methods inside ImprimirMontado,
 * which sends the finished buffer. Those methods share the buffer, the chosen documents and the
 * layout options, and they append in paper order, so the order of the calls is the order on the
 * receipt. QRCodeAoLado ties distant blocks together: when it holds, the header leaves the
 * consumer out and MontarChaveQRCodeSAT prints it beside the QR code.
 */
#include "fiscal/printing/cfe/DAZaSATExtratoESCPOS.h"

#include <algorithm>
#include <cmath>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "devices/DAZaPosPrinter.h"
#include "fiscal/printing/base/ReciboNoBuffer.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/sat/DAZaSATConfig.h"
#include "fiscal/sat/pcnCFe.h"
#include "fiscal/sat/pcnCFeCanc.h"

namespace vantre {

namespace {

// ContarLinhas steps over this by its length, 2, so the two must change together.
constexpr const char* kCRLF = "\r\n";
constexpr const char* kMascaraSerieSAT = "000,000,000";
constexpr const char* kMascaraDataHora = "DD/MM/YYYY - hh:nn:ss";

// Counts breaks plus one: "a\r\nb" gives 2, an empty text gives 1, and a break at the very end
// counts as one more line. The page-mode heights are worked out from this number.
int ContarLinhas(const std::string& texto) {
    int n = 1;
    for (size_t p = texto.find(kCRLF); p != std::string::npos; p = texto.find(kCRLF, p + 2)) ++n;
    return n;
}

// The text with every run from "<" to the next ">" removed.
std::string RemoverTags(const std::string& texto) {
    std::string r;
    r.reserve(texto.size());
    size_t i = 0;
    while (i < texto.size()) {
        const size_t abre = texto.find('<', i);
        if (abre == std::string::npos) break;
        const size_t fecha = texto.find('>', abre + 1);
        // A "<" that is never closed is no tag: the loop stops and the rest of the text is kept as
        // it is.
        if (fecha == std::string::npos) break;
        r.append(texto, i, abre - i);
        i = fecha + 1;
    }
    r.append(texto, i, std::string::npos);
    return r;
}

bool TemFracao(double v) { return v != std::trunc(v); }

}  // namespace

TDAZaSATExtratoESCPOS::TDAZaSATExtratoESCPOS() = default;

// The checked way to the printer. The Montar methods and the small helpers dereference FPosPrinter
// directly, so a public entry point has to pass through here before any of them runs.
TDAZaPosPrinter& TDAZaSATExtratoESCPOS::Impressora() const {
    if (!FPosPrinter) throw Exception("Componente PosPrinter não associado");
    return *FPosPrinter;
}

void TDAZaSATExtratoESCPOS::AtivarPosPrinterSAT() { Impressora().Ativar(); }

template <typename F>
void TDAZaSATExtratoESCPOS::ImprimirMontado(F montar) {
    TDAZaPosPrinter& pp = Impressora();
    // Sending happens inside the guarded call too, so an exception from Imprimir also empties the
    // buffer, just as one raised while building does.
    MontarReciboNoBuffer(pp, [&] {
        montar();
        pp.Imprimir("", false, true, true, NumCopias());
    });
}

void TDAZaSATExtratoESCPOS::Adicionar(const std::string& linha) { FPosPrinter->Buffer.Add(linha); }

// Compares the whole tag, angle brackets included, with the printer's list of unsupported ones. A
// tag missing from that list counts as supported.
bool TDAZaSATExtratoESCPOS::TagSuportada(const char* tag) const {
    const auto& nao = FPosPrinter->TagsNaoSuportadas();
    return std::find(nao.begin(), nao.end(), tag) == nao.end();
}

bool TDAZaSATExtratoESCPOS::LogoAoLado() const {
    return !FPosPrinter->ConfigLogo.IgnorarLogo && ImprimeLogoLateral && TagSuportada("<mp>");
}

bool TDAZaSATExtratoESCPOS::QRCodeAoLado() const {
    return ImprimeQRCode && ImprimeQRCodeLateral && TagSuportada("<mp>");
}

// Blank parts are left out together with their separators. Street "Rua A", number "10", no
// complement, district "Centro" and city "Campinas" give "Rua A, 10 Centro Campinas-", followed by
// the state and the formatted CEP.
std::string TDAZaSATExtratoESCPOS::EnderecoEmitenteSAT() const {
    const auto& e = CFe()->Emit.EnderEmit;
    std::string a = Trim(e.xLgr);
    if (!Trim(e.nro).empty()) a += ", " + Trim(e.nro);
    a += " ";
    if (!Trim(e.xCpl).empty()) a += Trim(e.xCpl) + " ";
    if (!Trim(e.xBairro).empty()) a += Trim(e.xBairro) + " ";
    a += Trim(e.xMun) + "-" + CUFToUF(CFe()->ide.cUF) + " " + FormatarCEP(e.CEP);
    return a;
}

std::string TDAZaSATExtratoESCPOS::TagQRCode(const std::string& conteudo) const {
    return "<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode>" + conteudo + "</qrcode>";
}

// Puts the QR code in a left page-mode region and the text in a right one. The first line opens
// <mp> and the second closes it, so nothing may be added between them.
void TDAZaSATExtratoESCPOS::AdicionarQRCodeAoLado(const std::string& conteudo, const std::string& texto) {
    TDAZaPosPrinter& pp = *FPosPrinter;
    const int alturaQR = TDAZaPosPrinter::CalcularAlturaQRCodeAlfaNumM(conteudo);
    const int alturaTexto = pp.CalcularAlturaTexto(ContarLinhas(texto));
    // Both regions take the height of the taller side, so neither the code nor a long text is
    // given less than it needs.
    const int altura = std::max(alturaQR, alturaTexto);
    // Moves a small code towards the middle of the left region. A height of 300 gives (290 - 150)
    // / 2 = 70, and from 580 upwards the offset is 0. The offset is taken off the region's last
    // measure as well, so the two still add up to 290, where the text region starts.
    const int esquerda = std::max(0, 290 - alturaQR / 2) / 2;
    Adicionar("<mp>" + pp.ConfigurarRegiaoModoPagina(esquerda, 0, altura, 290 - esquerda, dirEsquerdaParaDireita) +
              TagQRCode(conteudo));
    Adicionar(pp.ConfigurarRegiaoModoPagina(290, 0, altura, 325, dirEsquerdaParaDireita) + "</ce><c>" + texto +
              "</mp>");
}

// Writes the ID as one barcode or as two of up to 22 characters each, which splits a 44-digit key
// into equal halves. Code 128 set C is preferred where the printer supports its tag.
void TDAZaSATExtratoESCPOS::AdicionarCodigoBarras(const std::string& ID, bool umaPeca) {
    const std::string b = TagSuportada("<code128c>") ? "code128c" : "code128";
    const std::string abre = "<" + b + ">", fecha = "</" + b + ">";
    if (umaPeca) {
        Adicionar(abre + ID + fecha);
    } else {
        Adicionar(abre + ID.substr(0, std::min<size_t>(22, ID.size())) + fecha);
        // The size test is needed because substr throws when its start lies beyond the end of the
        // string.
        Adicionar(abre + (ID.size() > 22 ? ID.substr(22, 22) : std::string()) + fecha);
    }
}

void TDAZaSATExtratoESCPOS::MontarCabecalhoSAT(bool cancelamento) {
    TDAZaPosPrinter& pp = *FPosPrinter;
    const TCFe& cfe = *CFe();
    const int wc = pp.ColunasFonteCondensada();
    const int wn = pp.ColunasFonteNormal;
    const bool temFantasia = !Trim(cfe.Emit.xFant).empty();

    if (LogoAoLado()) {
        std::string t = (temFantasia ? cfe.Emit.xFant + kCRLF : std::string()) + cfe.Emit.xNome + kCRLF +
                        EnderecoEmitenteSAT();
        // The text has half the condensed columns less 2: with 56 columns it wraps at 26. Bold is
        // applied after wrapping so that the tag's characters do not count towards the width.
        t = DividirEmLinhas(t, wc / 2 - 2);
        t = AplicarTag(t, temFantasia ? cfe.Emit.xFant : cfe.Emit.xNome, "<n>");
        const int linhas = ContarLinhas(t);
        // The height never falls below 230, even when the company text takes only a few lines.
        const int altura = std::max(230, pp.CalcularAlturaTexto(linhas));
        std::string avanco;
        // One line feed goes before the logo for each text line after the first: four lines give
        // three feeds.
        if (AjusteDeAlturaLogoLateral)
            for (int i = 1; i < linhas; ++i) avanco += "</lf>";
        Adicionar("</zera><mp>" + pp.ConfigurarRegiaoModoPagina(0, 0, altura, 290, dirEsquerdaParaDireita) + avanco +
                  "</logo>");
        Adicionar(pp.ConfigurarRegiaoModoPagina(290, 0, altura, 325, dirEsquerdaParaDireita) + "</ae><c>" + t +
                  "</mp>");
    } else {
        Adicionar("</zera></ce></logo>");
        Adicionar("<n>" + cfe.Emit.xFant + "</n>");
        Adicionar("<c>" + cfe.Emit.xNome);
        Adicionar(DividirEmLinhas(EnderecoEmitenteSAT(), wc));
    }

    std::string docs = "</ce><c>CNPJ:" + FormatarCNPJ(cfe.Emit.CNPJ) + " IE:" + Trim(cfe.Emit.IE);
    // A municipal registration of "0" is treated like a blank one and is not printed.
    const std::string im = Trim(cfe.Emit.IM);
    if (!im.empty() && im != "0") docs += " IM:" + im;
    Adicionar(docs);

    // A test document keeps 000000 whatever its number. Otherwise a cancellation shows the number
    // of the cancelling document rather than that of the sale, padded to six digits: 123 becomes
    // 000123.
    std::string numero = "000000";
    if (cfe.ide.tpAmb != taHomologacao)
        numero = ZerosEsquerda(cancelamento ? CFeCanc()->ide.nCFe : cfe.ide.nCFe, 6);
    Adicionar("</ce><c><n>EXTRATO No. <e>" + numero + "</e> do CUPOM FISCAL ELETRÔNICO - SAT</n>");

    if (cancelamento) {
        Adicionar("</ce></fn><n>CANCELAMENTO</n>");
        Adicionar("<c><n>DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO</n>");
    }
    if (cfe.ide.tpAmb == taHomologacao) {
        Adicionar("</ce></fn>");
        Adicionar(" = T E S T E =");
        Adicionar(" ");
        // The lower bound of 0 matters because a negative column count converted to size_t would
        // ask for an enormous string.
        for (int i = 0; i < 3; ++i) Adicionar(std::string(size_t(std::max(0, wn)), '>'));
        Adicionar(" ");
    }
    if (QRCodeAoLado()) return;  // the consumer goes beside the QR code

    const std::string doc = Trim(cfe.Dest.CNPJCPF);
    // Remembers whether a consumer line was printed, so that the closing rule appears only under
    // an actual consumer block. A cancellation gets no closing rule.
    bool consumidor = false;
    if (ImprimeCPFNaoInformado || !doc.empty()) {
        Adicionar("</ae><c></linha_simples>");
        Adicionar("CPF/CNPJ do Consumidor: " +
                  (doc.empty() ? std::string("CONSUMIDOR NÃO IDENTIFICADO") : FormatarDocumento(cfe.Dest.CNPJCPF)));
        consumidor = true;
    }
    if (!Trim(cfe.Dest.xNome).empty()) {
        Adicionar("Razão Social/Nome: " + cfe.Dest.xNome);
        consumidor = true;
    }
    if (consumidor && !cancelamento) Adicionar("</linha_simples>");
}

void TDAZaSATExtratoESCPOS::MontarItensSAT() {
    const int wc = FPosPrinter->ColunasFonteCondensada();
    const TCasasDecimais& casas = CasasDecimais();
    Adicionar("</ae><c>" + AlinharColunas("#|COD|DESC|QTD|UN|VL UN R$|(VL TR R$)*|VL ITEM R$", wc, "|"));
    Adicionar("</linha_simples>");

    const auto& itens = CFe()->Det;
    for (int i = 0; i < itens.Count(); ++i) {
        const auto& det = itens[i];
        const auto& p = det.Prod;
        const std::string num = ZerosEsquerda(det.nItem, 3);
        // The EAN replaces the product code only when the option is on and the item has one;
        // otherwise the line falls back to the product's own code.
        const std::string cod = ImprimeCodigoEan && !Trim(p.cEAN).empty() ? Trim(p.cEAN) : Trim(p.cProd);
        std::string desc = Trim(p.xProd);
        // Whole quantities print without decimals, so 2.0 becomes "2", while 1.5 goes through the
        // configured quantity mask.
        const std::string qtd =
            TemFracao(p.qCom) ? FormatFloatBr(p.qCom, casas.MaskqCom) : IntToStr(int64_t(std::trunc(p.qCom)));
        const std::string un = Trim(p.uCom);
        // Fuel prices use a fixed mask with three decimals, whatever is configured for the other
        // items.
        const std::string unit = FormatFloatBr(p.vUnCom, p.EhCombustivel ? ",0.000" : casas.MaskvUnCom);
        const double vTrib = det.Imposto.vItem12741;
        // Without a tax value a single space remains, which keeps the unit price and the total
        // apart.
        const std::string trib = vTrib > 0 ? " (" + FormatFloatBr(vTrib) + ") " : " ";
        const std::string total = FormatFloatBr(p.vProd);

        if (ImprimeEmUmaLinha) {
            std::string l = num + " " + cod + " " + "[DesProd] " + qtd + " " + un + " X " + unit + trib + total;
            // The room for the description is what the rest of the line leaves, and the 9 gives
            // back the length of the "[DesProd]" placeholder. With 56 columns and a line of 50
            // characters, n is 56 - 50 + 9 = 15, and 50 - 9 + 15 fills the 56 columns. Utf8Length
            // is used so that accented letters do not distort the count. With no room left the
            // description is dropped and the figures stay.
            const int n = wc - int(Utf8Length(l)) + 9;
            desc = n > 0 ? CompletarDireita(desc, n) : std::string();
            l = StringReplaceAll(l, "[DesProd]", desc);
            Adicionar("</ae><c>" + l);
        } else {
            Adicionar("</ae><c>" + num + " " + cod + " " + desc);
            // From 48 columns up, the quantity, unit and price are padded to 15, 6 and 13 so that
            // they line up from item to item. Narrower paper has no room for that, and the
            // quantity becomes a separate "|" column instead.
            const std::string l = wc < 48 ? qtd + "|" + un + " X " + unit + "|" + trib + total
                                          : CompletarDireita(qtd, 15) + " " + CompletarDireita(un, 6) + " X " +
                                                CompletarDireita(unit, 13) + "|" + trib + total;
            Adicionar("</ae><c>" + AlinharColunas(l, wc, "|"));
        }

        bool ajustes = false;
        // Adds an adjustment line and notes that there was one, which decides the blank line at
        // the end of the item.
        auto ajuste = [&](const std::string& texto) {
            Adicionar("</ae><c>" + AlinharColunas(texto, wc, "|"));
            ajustes = true;
        };
        if (ImprimeDescAcrescItem) {
            if (p.vDesc > 0) ajuste("desconto sobre item|" + FormatFloatBr(p.vDesc, "-,0.00"));
            if (p.vOutro > 0) ajuste("acréscimo sobre item|" + FormatFloatBr(p.vOutro, "+,0.00"));
            if (p.vRatDesc > 0) ajuste("rateio de desconto sobre subtotal|" + FormatFloatBr(p.vRatDesc, "-,0.00"));
            if (p.vRatAcr > 0) ajuste("rateio de acréscimo sobre subtotal|" + FormatFloatBr(p.vRatAcr, "+,0.00"));
        }
        // The ISSQN lines do not depend on ImprimeDescAcrescItem, which governs only the discounts
        // and surcharges above.
        if (det.Imposto.ISSQN.vDeducISSQN > 0) {
            ajuste("dedução para ISSQN|" + FormatFloatBr(det.Imposto.ISSQN.vDeducISSQN, "-,0.00"));
            ajuste("base de cálculo ISSQN|" + FormatFloatBr(det.Imposto.ISSQN.vBC));
        }
        // The blank line separates an adjusted item from the next one, so the last item gets none.
        if (ajustes && i < itens.Count() - 1) Adicionar(" ");
    }
}

void TDAZaSATExtratoESCPOS::MontarTotaisSAT(bool cancelamento) {
    TDAZaPosPrinter& pp = *FPosPrinter;
    const TCFe& cfe = *CFe();
    // A cancellation needs only the total of the cancelled sale; payments and adjustments are not
    // repeated.
    if (cancelamento) {
        Adicionar("</ae></fn><n>TOTAL R$</n> " + FormatFloatBr(cfe.Total.vCFe));
        return;
    }
    const int wc = pp.ColunasFonteCondensada();
    const auto& t = cfe.Total;
    // The net of item surcharges and discounts. A surcharge of 2 and a discount of 5 give -3,
    // printed as the absolute value 3 under the minus mask. Equal amounts cancel out and the line
    // is omitted.
    const double d = double(t.ICMSTot.vOutro) - double(t.ICMSTot.vDesc);
    Adicionar("</ae><c> ");
    // The gross total appears only when an adjustment stands between it and the final total.
    if (d != 0 || t.DescAcrEntr.vDescSubtot != 0 || t.DescAcrEntr.vAcresSubtot != 0)
        Adicionar(AlinharColunas("Total Bruto de Itens|" + FormatFloatBr(t.ICMSTot.vProd), wc, "|"));
    if (d != 0)
        Adicionar(AlinharColunas(
            "Total de descontos/acréscimos sobre item|" + FormatFloatBr(std::fabs(d), d >= 0 ? "+,0.00" : "-,0.00"),
            wc, "|"));
    if (t.DescAcrEntr.vDescSubtot > 0)
        Adicionar(AlinharColunas("Desconto sobre subtotal|" + FormatFloatBr(t.DescAcrEntr.vDescSubtot, "-,0.00"), wc,
                                 "|"));
    if (t.DescAcrEntr.vAcresSubtot > 0)
        Adicionar(AlinharColunas("Acréscimo sobre subtotal|" + FormatFloatBr(t.DescAcrEntr.vAcresSubtot, "+,0.00"),
                                 wc, "|"));
    // The total is set in the expanded font, so it is aligned to that font's column count and not
    // to the condensed one used above.
    Adicionar("</ae></fn><e>" + AlinharColunas("TOTAL R$|" + FormatFloatBr(t.vCFe), pp.ColunasFonteExpandida(), "|") +
              "</e>");
}

void TDAZaSATExtratoESCPOS::MontarPagamentosSAT() {
    const int wn = FPosPrinter->ColunasFonteNormal;
    const auto& pagto = CFe()->Pagto;
    Adicionar("</ae></fn> ");
    for (int i = 0; i < pagto.Count(); ++i)
        Adicionar(AlinharColunas(CodigoMPToDescricao(pagto[i].cMP) + "|" + FormatFloatBr(pagto[i].vMP), wn, "|"));
    if (pagto.vTroco > 0) Adicionar(AlinharColunas("Troco R$|" + FormatFloatBr(pagto.vTroco), wn, "|"));
}

void TDAZaSATExtratoESCPOS::MontarObsFiscoSAT() {
    const TCFe& cfe = *CFe();
    const bool simples = cfe.Emit.cRegTrib == RTSimplesNacional;
    if (cfe.InfAdic.obsFisco.Count() > 0 || simples) Adicionar("</ae><c> ");
    if (simples) Adicionar("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional");
    for (int i = 0; i < cfe.obsFisco.Count(); ++i) Adicionar(cfe.obsFisco[i].xCampo + "-" + cfe.obsFisco[i].xTexto);
}

void TDAZaSATExtratoESCPOS::MontarEntregaSAT() {
    const auto& e = CFe()->Entrega;
    // The state is not among the fields tested, so an address holding nothing but a state prints
    // no delivery block.
    if (Trim(e.xLgr).empty() && Trim(e.nro).empty() && Trim(e.xCpl).empty() && Trim(e.xBairro).empty() &&
        Trim(e.xMun).empty())
        return;
    std::string t = "ENDEREÇO DE ENTREGA: " + Trim(e.xLgr) + " ";
    if (!Trim(e.nro).empty()) t += ", " + Trim(e.nro);
    t += " ";
    if (!Trim(e.xCpl).empty()) t += Trim(e.xCpl) + " ";
    if (!Trim(e.xBairro).empty()) t += Trim(e.xBairro) + " ";
    t += Trim(e.xMun) + "-" + e.UF;
    // The label is made bold after wrapping, so that its tag does not use up columns.
    t = AplicarTag(DividirEmLinhas(t, FPosPrinter->ColunasFonteCondensada()), "ENDEREÇO DE ENTREGA:", "<n>");
    Adicionar("</ae><c> ");
    Adicionar(t);
}

void TDAZaSATExtratoESCPOS::MontarObservacoesSAT(bool resumido) {
    const TCFe& cfe = *CFe();
    const int wc = FPosPrinter->ColunasFonteCondensada();
    const std::string infCpl = Trim(cfe.InfAdic.infCpl);
    const bool tributos = ImprimeMsgOlhoNoImposto && cfe.Total.vCFeLei12741 > 0;
    if (infCpl.empty() && !tributos) return;
    Adicionar("</ae></fn> ");
    Adicionar("OBSERVAÇÕES DO CONTRIBUINTE");
    // A semicolon in the taxpayer's text stands for a line break: "A;B" prints on two lines.
    if (!infCpl.empty()) Adicionar("<c>" + DividirEmLinhas(StringReplaceAll(infCpl, ";", kCRLF), wc));
    // The summary lists no items, so the note about item taxes is left out there. With the QR code
    // at the side, MontarChaveQRCodeSAT can put the note in the side text.
    if (!resumido && !QRCodeAoLado()) Adicionar("<c>*Valor aproximado dos tributos do item");
    if (tributos) {
        Adicionar("<c>" + AlinharColunas("Valor aproximado dos tributos deste cupom R$|<n>" +
                                             FormatFloatBr(cfe.Total.vCFeLei12741) + "</n>",
                                         wc, "|"));
        Adicionar("(conforme Lei Fed. 12.741/2012)");
    }
}

// Prints the key, barcode and QR code of the sale. On a cancellation receipt that is the cancelled
// sale, and MontarCancelamentoSAT then does the same for the cancelling document.
void TDAZaSATExtratoESCPOS::MontarChaveQRCodeSAT(bool cancelamento) {
    TDAZaPosPrinter& pp = *FPosPrinter;
    const TCFe& cfe = *CFe();
    const int wc = pp.ColunasFonteCondensada();
    const int wn = pp.ColunasFonteNormal;
    const bool aoLado = QRCodeAoLado();
    const std::string serie = FormatFloatBr(cfe.ide.nserieSAT, kMascaraSerieSAT);
    const std::string dataHora = FormatarDataHora(cfe.ide.DataHoraEmissao(), kMascaraDataHora);
    const std::string& id = cfe.infCFe.ID;

    // With the QR code at the side, the serial number and the date move into the text next to it,
    // so they are not printed here.
    if (aoLado) {
        Adicionar(" ");
    } else {
        if (!cancelamento) Adicionar("</fn></linha_simples>");
        Adicionar("</ce></fn>SAT No. <n>" + serie + "</n>");
        Adicionar(dataHora);
    }

    // Takes the fullest form of the key that fits: formatted, then digits only, then two pieces of
    // the ID. On 42 columns even 44 bare digits are too long, so they print as 22 and 22.
    std::string k = FormatarChaveAcesso(id);
    if (wc < int(k.size())) k = SomenteNumeros(id);
    if (wc < int(k.size())) {
        Adicionar(id.substr(0, std::min<size_t>(22, id.size())));
        Adicionar(id.size() > 22 ? id.substr(22, 22) : std::string());
    } else {
        Adicionar("</ce><c>" + k);
    }

    // rSim forces a single barcode. rAuto allows it only with code128c and an ID at least 2
    // characters shorter than the normal line: 44 digits fit 48 columns but not 42. In the other
    // cases the barcode is split.
    const bool umaPeca = ImprimeChaveEmUmaLinha == rSim ||
                         (ImprimeChaveEmUmaLinha == rAuto && TagSuportada("<code128c>") && int(id.size()) <= wn - 2);
    AdicionarCodigoBarras(id, umaPeca);

    if (!ImprimeQRCode) return;
    const std::string q = CalcularConteudoQRCode(id, cfe.ide.DataHoraEmissao(), cfe.Total.vCFe,
                                                 Trim(cfe.Dest.CNPJCPF), cfe.ide.assinaturaQRCODE);
    if (aoLado) {
        const std::string doc = Trim(cfe.Dest.CNPJCPF);
        std::string nome = Trim(cfe.Dest.xNome);
        if (nome.empty() && ImprimeCPFNaoInformado && cfe.Dest.CNPJCPF.empty()) nome = "NÃO IDENTIFICADO";
        std::string t;
        // MontarCabecalhoSAT returned before its consumer lines in this layout, so the consumer
        // has to be printed here. The dash appears only when both a document and a name are
        // present.
        if (!doc.empty() || !nome.empty())
            t = "Consumidor: " + FormatarDocumento(cfe.Dest.CNPJCPF) + (!doc.empty() && !nome.empty() ? " - " : "") +
                nome + kCRLF;
        t += "No.Série do SAT:" + serie + kCRLF + dataHora + kCRLF;
        if (!MsgAppQRCode.empty()) t += kCRLF + MsgAppQRCode + kCRLF;
        if (!cancelamento && ImprimeMsgOlhoNoImposto) t += std::string(kCRLF) + "*Valor aproximado dos tributos do item";
        // Wrapped first and tagged afterwards, so that the bold tags around the labels do not
        // shorten the lines.
        t = DividirEmLinhas(t, wc / 2 - 2);
        t = AplicarTag(AplicarTag(t, "Consumidor:", "<n>"), "No.Série do SAT:", "<n>");
        AdicionarQRCodeAoLado(q, t);
    } else {
        Adicionar(TagQRCode(q));
        // On a cancellation the app message is left to MontarCancelamentoSAT, which prints it
        // under the second QR code. In the side layout it is the other way round: the message goes
        // with the first code and the second has none.
        if (!cancelamento && !MsgAppQRCode.empty()) Adicionar("</ce><c>" + DividirEmLinhas(MsgAppQRCode, wc));
    }
}

// Covers the cancelling document with its own serial number, date, key and QR signature, all read
// from CFeCanc(). It runs after the cancelled sale's blocks, and its heading sets the two apart.
void TDAZaSATExtratoESCPOS::MontarCancelamentoSAT() {
    TDAZaPosPrinter& pp = *FPosPrinter;
    const TCFeCanc& canc = *CFeCanc();
    const int wc = pp.ColunasFonteCondensada();
    const bool aoLado = QRCodeAoLado();
    const std::string serie = FormatFloatBr(canc.ide.nserieSAT, kMascaraSerieSAT);
    const std::string dataHora = FormatarDataHora(canc.ide.DataHoraEmissao(), kMascaraDataHora);
    const std::string& id = canc.infCFe.ID;

    Adicionar("</fn></linha_simples>");
    Adicionar("</ce><n>DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO</n>");
    if (!aoLado) {
        Adicionar("SAT No. <n>" + serie + "</n>");
        Adicionar(dataHora);
    }
    std::string k = FormatarChaveAcesso(id);
    if (wc < int(k.size())) k = SomenteNumeros(id);
    Adicionar("<c>" + k);

    AdicionarCodigoBarras(id, ImprimeChaveEmUmaLinha == rSim ||
                                  (ImprimeChaveEmUmaLinha == rAuto && TagSuportada("<code128c>")));

    if (!ImprimeQRCode) return;
    const std::string q = CalcularConteudoQRCode(id, canc.ide.DataHoraEmissao(), canc.Total.vCFe,
                                                 Trim(canc.Dest.CNPJCPF), canc.ide.assinaturaQRCODE);
    if (aoLado) {
        std::string t = DividirEmLinhas("No.Série do SAT:" + serie + kCRLF + dataHora, wc / 2 - 2);
        AdicionarQRCodeAoLado(q, AplicarTag(t, "No.Série do SAT:", "<n>"));
    } else {
        Adicionar(TagQRCode(q));
        if (!MsgAppQRCode.empty()) Adicionar("</ce><c>" + DividirEmLinhas(MsgAppQRCode, wc));
    }
}

void TDAZaSATExtratoESCPOS::MontarRodapeSAT() {
    TDAZaPosPrinter& pp = *FPosPrinter;
    if (!Sistema.empty() || !Site.empty()) {
        Adicionar("</linha_simples>");
        std::string s = Trim(Sistema);
        // The dash needs both parts: "ABC" and "abc" give "ABC - abc", and a blank Sistema leaves
        // the site alone.
        if (!Site.empty()) s += (s.empty() ? "" : " - ") + Site;
        Adicionar("</ce><c>" + DividirEmLinhas(s, pp.ColunasFonteCondensada()));
    }
    // Without a paper cutter the receipt ends with line feeds in place of the cut.
    Adicionar(pp.CortaPapel ? "</corte>" : "</pular_linhas>");
    Adicionar("</reset>");
}

// Full and summary receipts share this sequence; the summary skips the items and the note that
// refers to them. MontarCabecalhoSAT must come first because it opens with the </zera> tag, and
// MontarRodapeSAT last because it cuts the paper or feeds it.
void TDAZaSATExtratoESCPOS::MontarExtrato(bool resumido) {
    MontarCabecalhoSAT(false);
    if (!resumido) MontarItensSAT();
    MontarTotaisSAT(false);
    MontarPagamentosSAT();
    MontarObsFiscoSAT();
    MontarEntregaSAT();
    MontarObservacoesSAT(resumido);
    MontarChaveQRCodeSAT(false);
    MontarRodapeSAT();
}

void TDAZaSATExtratoESCPOS::ImprimirExtrato(TCFe* ACFe) {
    // The base call must come first: it chooses the CF-e that the Montar methods read through
    // CFe(). It is qualified because an unqualified call would come straight back to this
    // override.
    TDAZaSATExtratoClass::ImprimirExtrato(ACFe);
    AtivarPosPrinterSAT();
    ImprimirMontado([this] { MontarExtrato(false); });
}

void TDAZaSATExtratoESCPOS::ImprimirExtratoResumido(TCFe* ACFe) {
    TDAZaSATExtratoClass::ImprimirExtratoResumido(ACFe);
    AtivarPosPrinterSAT();
    ImprimirMontado([this] { MontarExtrato(true); });
}

void TDAZaSATExtratoESCPOS::ImprimirExtratoCancelamento(TCFe* ACFe, TCFeCanc* ACFeCanc) {
    TDAZaSATExtratoClass::ImprimirExtratoCancelamento(ACFe, ACFeCanc);
    AtivarPosPrinterSAT();
    // One receipt carries both documents, the cancelled sale first and the cancellation after it,
    // under a single header and footer.
    ImprimirMontado([this] {
        MontarCabecalhoSAT(true);
        MontarTotaisSAT(true);
        MontarChaveQRCodeSAT(true);
        MontarCancelamentoSAT();
        MontarRodapeSAT();
    });
}

namespace {
// The stream overloads raise at once, before the documents, the layout or the printer are touched.
[[noreturn]] void SemStream() {
    throw EDAZaSATErro("Este componente de impressão não da suporte a impressão em Stream");
}
}  // namespace

void TDAZaSATExtratoESCPOS::ImprimirExtrato(std::ostream&, TCFe*) { SemStream(); }
void TDAZaSATExtratoESCPOS::ImprimirExtratoResumido(std::ostream&, TCFe*) { SemStream(); }
void TDAZaSATExtratoESCPOS::ImprimirExtratoCancelamento(std::ostream&, TCFe*, TCFeCanc*) { SemStream(); }

// Returns the full receipt as text. A printer must still be assigned, since the lines are laid out
// with its column counts and built in its buffer, but it is neither activated nor told to print.
std::string TDAZaSATExtratoESCPOS::GerarImpressaoFiscalMFe(TCFe* ACFe) {
    AtribuirCFe(ACFe);
    SetLayOut(lCompleto);
    // Checked before the buffer is cleared, so a missing CF-e leaves the printer's pending lines
    // alone.
    if (!CFe() || CFe()->infCFe.ID.empty()) throw EDAZaSATErro("Nenhum CFe carregado na memória");
    TDAZaPosPrinter& pp = Impressora();
    // Plain text has no QR code and no logo: the page-mode regions of a logo beside the header
    // would stay in it as bare numbers.
    const bool qrCode = ImprimeQRCode, logoLateral = ImprimeLogoLateral;
    // This also makes QRCodeAoLado false, so the consumer lines return to the header and are not
    // lost from the text.
    ImprimeQRCode = false;
    ImprimeLogoLateral = false;
    std::string texto;
    try {
        MontarReciboNoBuffer(pp, [&] {
            MontarExtrato(false);
            for (const std::string& linha : pp.Buffer.Lines()) texto += linha + kCRLF;
            // MontarReciboNoBuffer empties the buffer only on failure, so after a success it is
            // cleared here; otherwise the copied lines would wait in it for the next print.
            pp.Buffer.Clear();
        });
    } catch (...) {
        // The options are public settings of the receipt, so they are put back on failure as well
        // as on success.
        ImprimeQRCode = qrCode;
        ImprimeLogoLateral = logoLateral;
        throw;
    }
    ImprimeQRCode = qrCode;
    ImprimeLogoLateral = logoLateral;
    // Tags are removed from the joined text, so a line made up only of tags remains as an empty
    // line.
    return RemoverTags(texto);
}

}  // namespace vantre
