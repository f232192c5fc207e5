/*
 * Composes receipts as tagged text and hands the finished buffer over in a single print call per
 * operation. The print methods work inside NoBuffer, settle which note pNFe points to, then call
 * the Montar methods in the order the sections appear on paper. Some sections add to the buffer
 * directly; others return text, so that the caller can count its lines, place it beside the QR
 * code or drop it when blank. Line widths and font tag both follow SuportaCondensado. The note's
 * sections dereference pNFe unchecked, so it has to be set before they run.
 */
#include "fiscal/printing/nfce/DAZaNFeDANFeESCPOS.h"

#include <algorithm>
#include <utility>

#include "base/Exception.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "devices/DAZaPosPrinter.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/messages/InutNFe.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/base/ReciboNoBuffer.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"

namespace vantre {

namespace {

// Line break of the text built here; MontarItens also searches descriptions for this exact pair.
const std::string CRLF = "\r\n";

// The lines of a text (CR LF, LF or CR), a final line break starting no empty line.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> r;
    std::string atual;
    // Tells an unfinished last line from a text that ended in a break: "a\r\nb" gives a and b,
    // "a\r\n" gives just a. Empty lines between breaks are kept, because they take up height on
    // paper.
    bool pendente = false;
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r' || c == '\n') {
            r.push_back(atual);
            atual.clear();
            pendente = false;
            // CR LF is one break. Without this skip the LF would push an extra empty line and
            // inflate the heights computed from the line count.
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else {
            atual += c;
            pendente = true;
        }
    }
    if (pendente) r.push_back(atual);
    return r;
}

// The last line gets a break too; an empty list gives an empty string.
std::string Juntar(const std::vector<std::string>& linhas) {
    std::string r;
    for (const std::string& l : linhas) r += l + CRLF;
    return r;
}

std::string DataHora(TDateTime d) { return FormatarDataHora(d); }

}  // namespace

// ---- Printer and buffer ------------------------------------------------------------------------

int TDAZaNFeDANFeESCPOS::ColunasUteis() const {
    // Must agree with TagCondensado: text wrapped for the condensed column count but printed in
    // the normal font would overrun the paper width.
    const TDAZaPosPrinter& p = Impressora();
    return SuportaCondensado ? p.ColunasFonteCondensada() : p.ColunasFonteNormal;
}

std::string TDAZaNFeDANFeESCPOS::TagCondensado() const { return SuportaCondensado ? "<c>" : ""; }

// Page mode needs the condensed font, at least 48 normal columns and a printer that does not list
// <mp> as unsupported. Callers combine this with their own setting for the logo or the QR code,
// and fall back to the stacked layout otherwise.
bool TDAZaNFeDANFeESCPOS::SuportaModoPagina() const {
    const TDAZaPosPrinter& p = Impressora();
    const auto& nao = p.TagsNaoSuportadas();
    // The normal font's count: what Colunas reads before a print starts, whatever font the last
    // print left set.
    return SuportaCondensado && p.ColunasFonteNormal >= 48 && std::find(nao.begin(), nao.end(), "<mp>") == nao.end();
}

// Throws instead of returning null, so any method that asks for the column count or adds text
// fails with this message when no printer was set.
TDAZaPosPrinter& TDAZaNFeDANFeESCPOS::Impressora() const {
    if (!posPrinter_) throw Exception("Componente PosPrinter não associado");
    return *posPrinter_;
}

void TDAZaNFeDANFeESCPOS::AtivarPosPrinter() { Impressora().Ativar(); }

void TDAZaNFeDANFeESCPOS::Add(const std::string& entrada) { Impressora().Buffer.Add(entrada); }

// Defined in this source file, so its uses have to stay here: another translation unit could not
// instantiate it.
template <class Impressao>
void TDAZaNFeDANFeESCPOS::NoBuffer(Impressao&& impressao) {
    MontarReciboNoBuffer(Impressora(), std::forward<Impressao>(impressao));
}

void TDAZaNFeDANFeESCPOS::ResolverNFe(TNFe* NFE) {
    // Assigned before the checks, so when no note can be found pNFe is left null rather than still
    // pointing to the note of an earlier print.
    pNFe = NFE;
    if (pNFe) return;
    TDAZaNFe* componente = DAZaNFe();
    if (!componente) throw Exception("Componente DAZaNFe não atribuído");
    if (componente->NotasFiscais().Count() == 0)
        throw Exception("XML da NFe não informado, obrigatório para o modelo ESCPOS");
    // Points into the component's list without owning the note, which therefore has to stay loaded
    // for as long as pNFe is used.
    pNFe = &componente->NotasFiscais()[0].NFe();
}

// ---- Print operations --------------------------------------------------------------------------

void TDAZaNFeDANFeESCPOS::ImprimirDANFE(TNFe* NFE) {
    // Diverted before NoBuffer is entered, because ImprimirDANFECancelado opens its own.
    if (Cancelada) {
        ImprimirDANFECancelado(NFE);
        return;
    }
    NoBuffer([&] {
        AtivarPosPrinter();
        ImprimirCupomNFCe(NFE, false);
    });
}

void TDAZaNFeDANFeESCPOS::ImprimirDANFEResumido(TNFe* NFE) {
    // The setting belongs to the object and outlives this print, so it is put back on both the
    // normal and the exception path; otherwise later full receipts would lose their items.
    const bool itens = ImprimeItens;
    ImprimeItens = false;
    try {
        NoBuffer([&] {
            AtivarPosPrinter();
            ImprimirCupomNFCe(NFE, true);
        });
    } catch (...) {
        ImprimeItens = itens;
        throw;
    }
    ImprimeItens = itens;
}

void TDAZaNFeDANFeESCPOS::ImprimirCupomNFCe(TNFe* NFE, bool resumido) {
    // Comes first because the sections below read pNFe without testing it.
    ResolverNFe(NFE);
    MontarCabecalho();
    MontarTituloDocumento();
    if (!resumido) MontarItens();
    MontarTotais();
    MontarPagamentos();
    MontarConsultaChave();
    // Built once and used both to measure the code and to print it, so the reserved height matches
    // what is printed.
    const std::string qrcode = ConteudoQRCode();

    TDAZaPosPrinter& p = Impressora();
    // Side-by-side layout: QR code on the left, consumer, identification and messages on the
    // right. The stacked branch prints the same sections one below the other at full width.
    if (SuportaModoPagina() && ImprimeQRCodeLateral) {
        Add(" ");
        std::vector<std::string> linhas;
        // The parts are cut into single lines because the region's height depends on their number.
        // Consumer and identification are wrapped to half the columns to fit the right-hand
        // region.
        for (const std::string& parte : {MontarConsumidor(true), MontarIdentificacao(true), MontarMensagemFiscal(),
                                         MontarMensagensAmbiente(kSemPreenchimento)})
            for (std::string& l : Linhas(parte)) linhas.push_back(std::move(l));
        const int alturaQR = TDAZaPosPrinter::CalcularAlturaQRCodeAlfaNumM(qrcode);
        const int alturaTexto = p.CalcularAlturaTexto(int(linhas.size()));
        // Both regions share the height of the taller side, so neither the code nor the text is
        // cut off.
        const int altura = std::max(alturaQR, alturaTexto);
        // Shifts the code towards the middle of the left area, which ends at 270. With alturaQR
        // 300: 270 - 150 = 120, halved to 60, so the region starts at 60 and is 210 wide. From 540
        // upwards the offset is 0, never negative.
        const int esquerda = std::max(0, 270 - alturaQR / 2) / 2;
        // Opens the page mode block that the next Add closes with </mp>; nothing may be added
        // between the two.
        Add("<mp>" + p.ConfigurarRegiaoModoPagina(esquerda, 0, altura, 270 - esquerda, dirEsquerdaParaDireita) +
            MontarQRCode(qrcode, false));
        Add(p.ConfigurarRegiaoModoPagina(270, 0, altura, 325, dirEsquerdaParaDireita) + Juntar(linhas) + "</mp>");
    } else {
        Add(MontarConsumidor(false));
        Add(MontarIdentificacao(false));
        // These two sections can come back empty. Testing them first avoids adding a blank entry
        // to the receipt.
        const std::string fiscal = MontarMensagemFiscal();
        if (!Trim(fiscal).empty()) Add(fiscal);
        const std::string ambiente = MontarMensagensAmbiente(U' ');
        if (!Trim(ambiente).empty()) Add(ambiente);
        Add(MontarQRCode(qrcode, false));
    }
    MontarInfContribuinte();
    MontarTributos();
    MontarRodape();
    // Comes after MontarRodape, whose cut or feed tag has to be the last thing in the buffer.
    p.Imprimir("", false, true, true, NumCopias());
}

void TDAZaNFeDANFeESCPOS::ImprimirDANFECancelado(TNFe* NFE) {
    NoBuffer([&] {
        // Resolves the note inside NoBuffer, so a missing note or event component fails under the
        // same buffer handling as the sections.
        ResolverNFe(NFE);
        TDAZaNFe* componente = DAZaNFe();
        // The component is required even when the caller passes a note, since the event is read
        // from it.
        if (!componente) throw Exception("Arquivo de Evento não informado!");
        // Set before MontarEvento and MontarJustificativaEvento, which print nothing when it is
        // null or holds no event.
        pEvento = &componente->EventoNFe();
        AtivarPosPrinter();
        MontarCabecalho();
        MontarEvento();
        Add(MontarConsumidor(false));
        MontarJustificativaEvento();
        // Asks for the framed code, which carries the protocol, because this receipt does not call
        // MontarIdentificacao.
        Add(MontarQRCode(ConteudoQRCode(), true));
        MontarRodape();
        Impressora().Imprimir("", false, true, true, NumCopias());
    });
}

void TDAZaNFeDANFeESCPOS::ImprimirEVENTO(TNFe* NFE) { ImprimirDANFECancelado(NFE); }

void TDAZaNFeDANFeESCPOS::ImprimirINUTILIZACAO(TNFe* ANFe) {
    TDAZaNFe* componente = DAZaNFe();
    // The note is optional here, so ResolverNFe, which throws without one, is not used. With no
    // note the issuer's header is left out; the title, the range data and the footer do not read
    // pNFe.
    pNFe = ANFe;
    if (!pNFe) {
        if (!componente) throw Exception("Componente DAZaNFe não atribuído");
        if (componente->NotasFiscais().Count() > 0) pNFe = &componente->NotasFiscais()[0].NFe();
    }
    // MontarInutilizacao dereferences the component unchecked and relies on this test.
    if (!componente) throw Exception("Objeto de inutilização não atribuído.");
    NoBuffer([&] {
        MontarTituloInutilizacao();
        if (pNFe) {
            MontarCabecalho();
            Add("</linha_simples>");
        }
        MontarInutilizacao();
        MontarRodape();
        Impressora().Imprimir("", false, true, true, NumCopias());
    });
}

void TDAZaNFeDANFeESCPOS::ImprimirRelatorio(const std::vector<std::string>& ATexto, int AVias, bool ACortaPapel,
                                            bool ALogo) {
    NoBuffer([&] {
        // Needs no note. The reset comes first so that settings left by earlier text do not carry
        // over, and the alignment tag comes last so that it applies to the lines that follow.
        Add("</zera>" + std::string(ALogo ? "</ce></logo>" : "") + "</ae>");
        for (const std::string& l : ATexto) Add(l);
        // The caller decides about the cut here, unlike MontarRodape, which follows the printer's
        // CortaPapel.
        Add(ACortaPapel ? "</corte>" : "</pular_linhas>");
        Impressora().Imprimir("", true, true, true, AVias);
    });
}

// ---- Sections ----------------------------------------------------------------------------------

std::string TDAZaNFeDANFeESCPOS::TagLogo() const {
    // A Logo the printer does not accept as a bitmap falls back to the printer's own logo tag, so
    // a bad path does not stop the receipt.
    return Impressora().ValidaLogoBmp(Logo) ? "<bmp>" + Logo + "</bmp>" : "</lf></logo>";
}

void TDAZaNFeDANFeESCPOS::MontarCabecalho() {
    const TEmit& e = pNFe->Emit;
    const TenderEmit& end = e.EnderEmit;
    const int W = ColunasUteis(), metade = W / 2;
    const std::string P = TagCondensado();
    const std::string fantasia = Trim(e.xFant);
    TDAZaPosPrinter& p = Impressora();

    // The issuer's data go to the right of the logo, wrapped to half the columns. This branch
    // writes the complete header and returns.
    if (SuportaModoPagina() && ImprimeLogoLateral) {
        std::string T = P;
        if (!fantasia.empty() && ImprimeNomeFantasia) T += DividirEmLinhas("<n>" + e.xFant + " </n>", metade);
        T += DividirEmLinhas("<n>" + e.xNome + "</n>" + " CNPJ:" + FormatarCNPJ(e.CNPJCPF) + " IE:" +
                                 FormatarIE(e.IE, end.UF),
                             metade) +
             CRLF;
        // Empty parts are skipped together with their separators. Street "Rua A", number "10", no
        // complement, district "Centro", city "Recife" and state "PE" give "Rua A, 10 Centro
        // Recife-PE".
        std::string A = Trim(end.xLgr);
        if (!Trim(end.nro).empty()) A += ", " + Trim(end.nro);
        A += " ";
        if (!Trim(end.xCpl).empty()) A += Trim(end.xCpl) + " ";
        if (!Trim(end.xBairro).empty()) A += Trim(end.xBairro) + " ";
        A += Trim(end.xMun) + "-" + Trim(end.UF) + " ";
        if (!Trim(end.fone).empty()) A += "<n>" + FormatarFone(end.fone) + "</n>";
        T += DividirEmLinhas(Trim(A), metade);
        // At least 250 high for the logo, and taller when the text needs it. The lines are counted
        // after wrapping, since that is what takes up the height.
        const int altura = std::max(250, p.CalcularAlturaTexto(int(Linhas(T).size())));
        // The three entries belong together: open page mode with the logo's region, place the
        // logo, then switch to the text region and close the block.
        Add("</zera><mp>" + p.ConfigurarRegiaoModoPagina(0, 0, altura, 270, dirEsquerdaParaDireita));
        Add(TagLogo());
        Add(p.ConfigurarRegiaoModoPagina(270, 0, altura, 325, dirEsquerdaParaDireita) + T + "</mp>");
        return;
    }

    Add("</zera></ce>" + TagLogo());
    if (!fantasia.empty() && ImprimeNomeFantasia) Add("</ce>" + P + "<n>" + e.xFant + "</n>");
    Add("</ce>" + P + DividirEmLinhas("CNPJ: " + FormatarCNPJ(e.CNPJCPF) + " <n>" + e.xNome + "</n>", W));
    Add(P + DividirEmLinhas(Trim(end.xLgr) + ", " + Trim(end.nro) + " " + Trim(end.xCpl) + " " + Trim(end.xBairro) +
                                " " + Trim(end.xMun) + "-" + Trim(end.UF) + " " + FormatarCEP(end.CEP),
                            W));
    if (end.fone.empty())
        Add("</ce></fn>" + P + "I.E.: " + FormatarIE(e.IE, end.UF));
    else
        Add("</ce></fn>" + P +
            DividirEmLinhas("Fone:<n>" + FormatarFone(end.fone) + "</n> I.E.:" + FormatarIE(e.IE, end.UF), W));
}

void TDAZaNFeDANFeESCPOS::MontarTituloDocumento() {
    const int W = ColunasUteis();
    Add("</ce>" + TagCondensado() + "<n>" +
        DividirEmLinhas("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica", W) + "</n>");
    // The same messages appear again near the QR code; here they are filled with '=', there with
    // blanks or with no fill.
    const std::string ambiente = MontarMensagensAmbiente(U'=');
    if (!Trim(ambiente).empty()) Add(ambiente);
}

void TDAZaNFeDANFeESCPOS::MontarItens() {
    // The full receipt also passes through here, so turning the setting off removes the items from
    // it as well.
    if (!ImprimeItens) return;
    const int W = ColunasUteis();
    const std::string P = TagCondensado();
    Add("</ae>" + P + AlinharColunas("#|Código|Descrição|Qtde|Un|Valor unit.|Valor total", W, "|"));
    // Holds the description's place while the rest of the line is measured, so the description can
    // take exactly the columns left over.
    const std::string marcador = "[DesProd]";
    for (int i = 0; i < pNFe->Det.Count(); ++i) {
        const TProd& prod = pNFe->Det[i].Prod;
        const std::string num = ZerosEsquerda(prod.nItem, 3);
        const std::string codigo = ManterCodigo(prod.cEAN, prod.cProd);
        std::string desc = ManterXProd(*pNFe, i);
        const std::string qtd = FormatarQuantidade(prod.qCom, false);
        const std::string un = Trim(prod.uCom);
        const std::string unit = FormatarValorUnitario(prod.vUnCom);
        const std::string total = FormatFloatBr(prod.vProd);

        if (ImprimeEmUmaLinha()) {
            std::string L = num + " " + codigo + " " + marcador + " " + qtd + " " + un + " X " + unit + " " + total;
            std::string resto;
            // The description may hold several lines. Just the first can be padded into the
            // columns; the remainder goes below, or it would push quantity and values out of
            // place.
            const size_t quebra = desc.find(CRLF);
            if (quebra != std::string::npos) {
                resto = desc.substr(quebra + CRLF.size());
                desc.resize(quebra);
            }
            // Free width for the description, counted in characters because accented letters take
            // more than one byte. With W = 64 and a 36-character line that includes the
            // 9-character marker, n = 64 - 36 + 9 = 37, and the finished line is 64 wide again.
            const int n = W - int(Utf8Length(L)) + int(marcador.size());
            const size_t pos = L.find(marcador);
            // Column where the description starts, used to indent its continuation. Code "789"
            // after item "001" gives 8.
            const size_t coluna = Utf8Length(std::string_view(L).substr(0, pos));
            L.replace(pos, marcador.size(), CompletarDireita(desc, n));
            if (!resto.empty()) L += CRLF + std::string(coluna, ' ') + resto;
            Add("</ae>" + P + L);
        } else {
            // Two-line layout: the description gets the first line to itself and the amounts go
            // below.
            Add("</ae>" + P + num + " " + codigo + " " + desc);
            // From 48 columns on, the padded fields take 15 + 1 + 6 + 3 + 13 = 38 characters,
            // which keeps them aligned from item to item and leaves 10 for the total at 48.
            // Narrower paper drops the padding.
            const std::string L = W < 48 ? qtd + "|" + un + " X " + unit + "|" + total
                                         : CompletarDireita(qtd, 15) + " " + CompletarDireita(un, 6) + " X " +
                                               CompletarDireita(unit, 13) + "|" + total;
            Add("</ae>" + P + AlinharColunas(L, W, "|"));
        }

        if (ImprimeDescAcrescItem) {
            // Insurance and other charges are shown as one surcharge.
            const double outros = prod.vSeg + prod.vOutro;
            // The item's net value is printed once, on the last adjustment line. With a discount
            // and freight but no surcharge, the discount line omits it and the freight line
            // carries it.
            const std::string liquido = FormatFloatBr(CalcularValorLiquidoItem(*pNFe, i));
            const double desconto = CalcularValorDescontoItem(*pNFe, i);
            if (desconto > 0) {
                std::string t = "Desconto " + CompletarEsquerda(FormatFloatBr(desconto, "-,0.00"), 15);
                if (!(outros + prod.vFrete > 0)) t += "|" + liquido;
                Add("</ae>" + P + AlinharColunas(t, W, "|"));
            }
            if (prod.vFrete > 0) {
                std::string t = "Frete " + CompletarEsquerda(FormatFloatBr(prod.vFrete, "+,0.00"), 15);
                if (!(outros > 0)) t += "|" + liquido;
                Add("</ae>" + P + AlinharColunas(t, W, "|"));
            }
            if (outros > 0)
                Add("</ae>" + P +
                    AlinharColunas("Acréscimo " + CompletarEsquerda(FormatFloatBr(outros, "+,0.00"), 15) + "|" + liquido,
                                   W, "|"));
        }
        if (ExibeInforAdicProduto == infSeparadamente && !Trim(pNFe->Det[i].infAdProd).empty())
            Add(P + Trim(pNFe->Det[i].infAdProd));
    }
}

void TDAZaNFeDANFeESCPOS::MontarTotais() {
    const TICMSTot& t = pNFe->Total.ICMSTot;
    const int W = ColunasUteis();
    const std::string P = TagCondensado();
    // Wide paper prints the final amount in the expanded font, whose characters take two columns,
    // so that line is laid out in W / 2: 32 columns fill a 64-column line. Below 46 columns the
    // normal width is kept.
    const bool largo = W >= 46;
    const std::string E1 = largo ? "<e>" : "", E2 = largo ? "</e>" : "";
    const int divisor = largo ? 2 : 1;
    // Tells the receipt's totals from the item lines of the same name, which appear under the same
    // setting.
    const std::string S = ImprimeDescAcrescItem ? " total" : "";
    // Decides which line is emphasised. Without adjustments the gross value is the final amount
    // and stands out; with them it prints plainly and "Valor a Pagar" stands out at the end.
    const bool ajuste = t.vDesc > 0 || t.vOutro + t.vFrete + t.vSeg > 0;

    Add(P + AlinharColunas("Qtde. total de itens|" + ZerosEsquerda(pNFe->Det.Count(), 3), W, "|"));
    const std::string bruto = FormatFloatBr(t.vProd + pNFe->Total.ISSQNtot.vServ);
    if (ajuste)
        Add(P + AlinharColunas("Valor total R$|" + bruto, W, "|"));
    else
        Add("</ae>" + P + E1 + AlinharColunas("Valor total R$|" + bruto, W / divisor, "|") + E2);
    const double desconto = CalcularValorDescontoTotal(*pNFe);
    if (desconto > 0) Add(P + AlinharColunas("Desconto" + S + "|" + FormatFloatBr(desconto, "-,0.00"), W, "|"));
    if (t.vOutro + t.vSeg > 0)
        Add(P + AlinharColunas("Acréscimo" + S + "|" + FormatFloatBr(t.vOutro + t.vSeg, "+,0.00"), W, "|"));
    if (t.vFrete > 0) Add(P + AlinharColunas("Frete" + S + "|" + FormatFloatBr(t.vFrete, "+,0.00"), W, "|"));
    if (ajuste)
        Add("</ae>" + P + E1 + AlinharColunas("Valor a Pagar R$|" + FormatFloatBr(t.vNF), W / divisor, "|") + E2);
}

void TDAZaNFeDANFeESCPOS::MontarPagamentos() {
    const int W = ColunasUteis();
    const std::string P = TagCondensado();
    Add(P + AlinharColunas("FORMA DE PAGAMENTO | VALOR PAGO R$", W, "|"));
    for (int i = 0; i < pNFe->pag.Count(); ++i) {
        const TpagCollectionItem& pag = pNFe->pag[i];
        Add(P + AlinharColunas(ManterDescricaoPagamentos(pag) + "|" + FormatFloatBr(pag.vPag), W, "|"));
    }
    // The note's own change wins; the component's vTroco is used when the note has none. If
    // neither is above zero, no change line is printed.
    const double troco = pNFe->pag.vTroco > 0 ? pNFe->pag.vTroco : vTroco;
    if (troco > 0) Add(P + AlinharColunas("Troco R$|" + FormatFloatBr(troco), W, "|"));
}

void TDAZaNFeDANFeESCPOS::MontarConsultaChave() {
    const int W = ColunasUteis();
    const std::string P = TagCondensado();
    Add("</ce>" + P + "<n>Consulte pela Chave de Acesso em</n>");
    const std::string url = URLConsultaNFCe(*pNFe);
    Add("</ce>" + P + DividirEmLinhas(url, W));
    // The note's ID has letters before the key's digits; they are removed before the key is
    // grouped for reading.
    Add("</ce>" + P + DividirEmLinhas(FormatarChaveAcesso(SomenteNumeros(pNFe->infNFe.ID)), W));
}

std::string TDAZaNFeDANFeESCPOS::ConteudoQRCode() {
    // A foreign document takes precedence over CNPJ or CPF, in line with MontarConsumidor. With
    // neither, an empty consumer is passed on.
    const std::string consumidor =
        !pNFe->Dest.idEstrangeiro.empty() ? pNFe->Dest.idEstrangeiro : pNFe->Dest.CNPJCPF;
    return ConteudoQRCodeNFCe(*pNFe, pNFe->infNFe.ID, consumidor);
}

std::string TDAZaNFeDANFeESCPOS::MontarConsumidor(bool metade) const {
    const TDest& d = pNFe->Dest;
    // Half width serves the column beside the QR code. The text is returned rather than added
    // because that layout has to count its lines first.
    const int W = ColunasUteis(), N = metade ? W / 2 : W;
    const std::string P = TagCondensado();
    if (d.idEstrangeiro.empty() && d.CNPJCPF.empty()) return P + "CONSUMIDOR NÃO IDENTIFICADO" + CRLF;

    // A CPF has 11 digits and a CNPJ 14, so fewer than 12 characters means CPF.
    std::string D;
    if (!d.idEstrangeiro.empty())
        D = "CONSUMIDOR - Id. Estrangeiro " + d.idEstrangeiro;
    else if (Trim(d.CNPJCPF).size() < 12)
        D = "CONSUMIDOR - CPF " + FormatarCPF(d.CNPJCPF);
    else
        D = "CONSUMIDOR - CNPJ " + FormatarCNPJ(d.CNPJCPF);
    std::string r = "</ce>" + P + "<n>" + DividirEmLinhas(D, N) + "</n> " + CRLF;
    r += DividirEmLinhas(Trim(d.xNome), N) + CRLF;
    const TenderDest& e = d.EnderDest;
    const std::string lgr = Trim(e.xLgr);
    // The number is dropped when there is no street, as it would mean nothing alone. The outer
    // Trim makes an address of empty fields come out empty, and its line is then skipped.
    const std::string endereco = Trim(lgr + " " + (lgr.empty() ? std::string() : Trim(e.nro)) + " " + Trim(e.xCpl) +
                                      " " + Trim(e.xBairro) + " " + Trim(e.xMun) + " " + Trim(e.UF));
    if (!endereco.empty()) r += P + DividirEmLinhas(endereco, N) + CRLF;
    return r;
}

std::string TDAZaNFeDANFeESCPOS::NumeroDocumento() const {
    // With the setting on, number 123 prints as 000000123.
    return FormatarNumeroDocumento ? ZerosEsquerda(pNFe->Ide.nNF, 9) : std::to_string(pNFe->Ide.nNF);
}

std::string TDAZaNFeDANFeESCPOS::MontarIdentificacao(bool metade) const {
    const int W = ColunasUteis(), N = metade ? W / 2 : W;
    const std::string P = TagCondensado();
    // The parts are written with "|" between them: a line break in the narrow column, a blank at
    // full width. partes has to run before the wrapping so that the breaks count.
    const std::string barra = metade ? CRLF : " ";
    const TProcNFe& proc = pNFe->procNFe;
    const bool semProtocolo = Trim(proc.nProt).empty();
    auto partes = [&](std::string s) { return StringReplaceAll(std::move(s), "|", barra); };

    // The closing </n> here matches the <n> that r opens below; change them together.
    std::string X = "NFC-e nº " + NumeroDocumento() + " Série " + ZerosEsquerda(pNFe->Ide.serie, 3) + "|" +
                    DataHora(pNFe->Ide.dEmi) + "</n>";
    // The copy label appears while the note has no protocol.
    if (semProtocolo) X += ViaConsumidor ? "|Via Consumidor" : "|Via Empresa";
    std::string r = "</ce>" + P + "<n>" + DividirEmLinhas(partes(X), N) + CRLF;
    // An offline note not yet authorised has no protocol to show, so both authorisation lines are
    // left out.
    if (!(pNFe->Ide.tpEmis == teOffLine && semProtocolo)) {
        r += DividirEmLinhas(partes(P + "<n>" + "Protocolo de Autorização:" + "</n>|" + Trim(proc.nProt)), N) + CRLF;
        if (!proc.dhRecbto.IsZero())
            r += DividirEmLinhas(partes(P + "<n>" + "Data de Autorização" + "</n>|" + DataHora(proc.dhRecbto)), N) +
                 CRLF;
    }
    return r + "</fn>";
}

std::string TDAZaNFeDANFeESCPOS::MontarMensagemFiscal() const {
    const std::string P = TagCondensado();
    std::string r;
    // Semicolons in the tax authority's text stand for line breaks.
    if (!Trim(pNFe->InfAdic.infAdFisco).empty()) r += P + StringReplaceAll(pNFe->InfAdic.infAdFisco, ";", CRLF) + CRLF;
    if (!Trim(pNFe->procNFe.xMsg).empty()) r += P + pNFe->procNFe.xMsg + CRLF;
    return r;
}

std::string TDAZaNFeDANFeESCPOS::MontarMensagensAmbiente(char32_t preenchimento) const {
    const TDAZaPosPrinter& p = Impressora();
    const int W = ColunasUteis();
    const std::string P = TagCondensado();
    // No fill marks the narrow column beside the QR code: text wraps at half width and is not
    // padded to the full line.
    const bool semFill = preenchimento == kSemPreenchimento;
    std::string r;
    if (pNFe->Ide.tpAmb == taHomologacao)
        r += "</ce>" + P + "<n>" +
             DividirEmLinhas("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", W / (semFill ? 2 : 1)) + "</n>" +
             CRLF;
    // The warning lasts until a protocol arrives; a contingency note authorised later prints
    // without it.
    if (pNFe->Ide.tpEmis != teNormal && Trim(pNFe->procNFe.nProt).empty()) {
        // Each layout wraps at the column count of its font: half the normal columns beside the QR
        // code, the normal columns on paper under 46, otherwise the expanded font's columns.
        const std::string texto = "EMITIDA EM CONTINGÊNCIA";
        if (semFill)
            r += "</ce></fn><n>" + DividirEmLinhas(texto, p.ColunasFonteNormal / 2) + "</n>" + CRLF;
        else if (p.ColunasFonteNormal < 46)
            r += "</ce></fn><n>" + DividirEmLinhas(texto, p.ColunasFonteNormal) + "</n>" + CRLF;
        else
            r += "</ce></fn><e><n>" + DividirEmLinhas(texto, p.ColunasFonteExpandida()) + "</n></e>" + CRLF;
        if (semFill)
            r += "</ce>" + P + "<n>Pendente de autorização</n>" + CRLF;
        else
            r += P + "<n>" + Centralizar(" Pendente de autorização ", W, preenchimento) + "</n>" + CRLF;
    }
    return r;
}

std::string TDAZaNFeDANFeESCPOS::MontarQRCode(const std::string& conteudo, bool moldura) const {
    const std::string P = TagCondensado();
    std::string r;
    // The frame is for the cancelled receipt. The ordinary receipt already shows the protocol in
    // its identification section and asks for the bare code.
    if (moldura) r += "</fn></linha_simples>" + CRLF + "</ce>Consulta via leitor de QR Code" + CRLF;
    // The settings tags come before the content because they apply to the code that follows them.
    r += "<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode_largura>" +
         std::to_string(Impressora().ConfigQRCode.LarguraModulo()) + "</qrcode_largura>" + "<qrcode>" + conteudo +
         "</qrcode>" + CRLF;
    if (moldura) {
        const TProcNFe& proc = pNFe->procNFe;
        r += P + "Protocolo de Autorização" + CRLF;
        r += P + Trim(proc.nProt) + " " + (proc.dhRecbto.IsZero() ? std::string() : DataHora(proc.dhRecbto)) +
             "</fn>" + CRLF;
        r += "</linha_simples>" + CRLF;
    }
    return r;
}

void TDAZaNFeDANFeESCPOS::MontarInfContribuinte() {
    const std::string P = TagCondensado();
    const TInfAdic& inf = pNFe->InfAdic;
    // The setting governs the named observations; the complementary text below prints regardless
    // of it.
    if (ImprimeInfContr)
        for (int i = 0; i < inf.obsCont.Count(); ++i)
            Add(P + StringReplaceAll(Trim(inf.obsCont[i].xCampo) + ": " + Trim(inf.obsCont[i].xTexto), ";", CRLF));
    if (!Trim(inf.infCpl).empty()) Add(P + StringReplaceAll(inf.infCpl, ";", CRLF));
}

void TDAZaNFeDANFeESCPOS::MontarTributos() {
    if (ImprimeTributos == trbNenhum) return;
    const int W = ColunasUteis();
    const std::string P = TagCondensado();
    // Split values of 3, 2 and 1 print a total of 6,00 and the three shares. When the split is
    // chosen but adds up to zero, the note's single total is tried instead.
    if (ImprimeTributos == trbSeparadamente && vTribFed + vTribEst + vTribMun > 0) {
        Add(P + DividirEmLinhas("Tributos Incidentes Lei Federal 12.741/12 - Total R$ " +
                                    FormatFloatBr(vTribFed + vTribEst + vTribMun) + " Federal R$ " +
                                    FormatFloatBr(vTribFed) + " Estadual R$ " + FormatFloatBr(vTribEst) +
                                    " Municipal R$ " + FormatFloatBr(vTribMun),
                                W));
    } else if (pNFe->Total.ICMSTot.vTotTrib > 0) {
        Add(P + DividirEmLinhas("Tributos Totais Incidentes(Lei Federal 12.741/12): R$ " +
                                    FormatFloatBr(pNFe->Total.ICMSTot.vTotTrib),
                                W));
    }
}

void TDAZaNFeDANFeESCPOS::MontarRodape() {
    const int W = ColunasUteis();
    const std::string P = TagCondensado();
    if (!Sistema.empty()) Add("</ce>" + P + DividirEmLinhas(Sistema, W));
    if (!Site.empty()) Add("</ce>" + P + DividirEmLinhas(Site, W));
    // Must stay the last entry of the receipt: anything added later would print after the cut.
    Add(Impressora().CortaPapel ? "</corte>" : "</pular_linhas>");
}

void TDAZaNFeDANFeESCPOS::MontarEvento() {
    // Without an event the section is left out and the receipt still prints. With several, the
    // first is shown.
    if (!pEvento || pEvento->Evento.Count() == 0) return;
    const TInfEventoCollectionItem& ev = pEvento->Evento[0];
    const std::string P = TagCondensado();
    // Pads labels to 11 so the values line up; the longest ones, such as "Protocolo:", have 10
    // characters and keep one blank.
    auto rotulo = [](const char* r) { return CompletarDireita(r, 11); };

    Add("</fn></ce><n>Nota Fiscal para Consumidor Final</n>");
    Add("Número: " + NumeroDocumento() + " Série: " + ZerosEsquerda(pNFe->Ide.serie, 3));
    Add("Emissão: " + DataHora(pNFe->Ide.dEmi) + "</n>");
    if (pNFe->Total.ICMSTot.vNF > 0) Add("Valor Documento: R$ " + FormatFloatBr(pNFe->Total.ICMSTot.vNF) + "</n>");
    Add(" ");
    Add(P + "CHAVE ACESSO");
    Add(FormatarChaveAcesso(SomenteNumeros(pNFe->infNFe.ID)));
    Add("</linha_simples>");
    Add("</fn><n>EVENTO</n>");
    Add("</fn></ae>" + rotulo("Evento:") + ev.InfEvento.TipoEvento());
    Add(rotulo("Descrição:") + ev.InfEvento.DescEvento());
    Add(rotulo("Orgão:") + std::to_string(ev.InfEvento.cOrgao()));
    // Environment, status, protocol and registration date come from the authority's answer; type,
    // description and sequence come from the event that was sent.
    Add(rotulo("Ambiente:") +
        (ev.RetInfEvento.tpAmb != taProducao ? "HOMOLOGAÇÃO - SEM VALOR FISCAL" : "PRODUCAO"));
    Add(rotulo("Emissão:") + DataHora(ev.InfEvento.dhEvento));
    Add(rotulo("Sequencia:") + std::to_string(ev.InfEvento.nSeqEvento));
    Add(rotulo("Versão:") + ev.InfEvento.versaoEvento);
    Add(rotulo("Status:") + ev.RetInfEvento.xMotivo);
    Add(rotulo("Protocolo:") + ev.RetInfEvento.nProt);
    Add(rotulo("Registro:") + DataHora(ev.RetInfEvento.dhRegEvento));
    Add("</linha_simples>");
}

void TDAZaNFeDANFeESCPOS::MontarJustificativaEvento() {
    if (!pEvento || pEvento->Evento.Count() == 0) return;
    // A cancellation carries a justification and a correction letter a correction text. The
    // justification wins if both are filled, and with neither nothing is added.
    const TDetEvento& det = pEvento->Evento[0].InfEvento.detEvento;
    if (!det.xJust.empty()) {
        Add("</linha_simples>");
        Add("</fn></ce><n>JUSTIFICATIVA</n>");
        Add("</fn></ae>" + det.xJust);
    } else if (!det.xCorrecao.empty()) {
        Add("</linha_simples>");
        Add("</fn></ce><n>CORREÇÃO</n>");
        Add("</fn></ae>" + det.xCorrecao);
    }
}

void TDAZaNFeDANFeESCPOS::MontarTituloInutilizacao() {
    const int W = ColunasUteis();
    Add("</ce>" + TagCondensado() + "<n>" + DividirEmLinhas("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E", W) + "</n>");
    Add("</ae> Não possui valor fiscal, simples representação do fato indicado abaixo.");
    Add("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA");
    Add("</linha_simples>");
}

void TDAZaNFeDANFeESCPOS::MontarInutilizacao() {
    // Reads the authority's answer to the voiding request. ImprimirINUTILIZACAO has already
    // checked that the component exists.
    const TRetInutNFe& ret = DAZaNFe()->InutNFe().RetInutNFe();
    // The longest label, "NUM. INUTILIZADA:", has 17 characters, so 18 leaves one blank before the
    // value.
    auto rotulo = [](const char* r) { return CompletarDireita(r, 18); };
    Add("</fn></ce><n>INUTILIZAÇÃO</n>");
    Add("</fn></ae>" + rotulo("ÓRGÃO:") + std::to_string(ret.cUF));
    Add(rotulo("AMBIENTE:") + (ret.tpAmb == taProducao ? "PRODUÇÃO" : "HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    Add(rotulo("ANO:") + std::to_string(ret.ano));
    Add(rotulo("MODELO:") + std::to_string(ret.Modelo));
    Add(rotulo("SERIE:") + std::to_string(ret.Serie));
    // A single voided number prints as a range with equal ends, such as "10 a 10".
    Add(rotulo("NUM. INUTILIZADA:") + std::to_string(ret.nNFIni) + " a " + std::to_string(ret.nNFFin));
    Add(rotulo("STATUS:") + std::to_string(ret.cStat) + " - " + ret.xMotivo);
    Add(rotulo("NÚM. PROTOCOLO:") + ret.nProt + " " + FormatarDataHora(ret.dhRecbto));
    Add("</linha_simples>");
    // The closing rule belongs to the justification; without one, the rule above already ends the
    // section.
    if (!ret.xJust.empty()) {
        Add("</fn></ce><n>JUSTIFICATIVA</n>");
        Add("</fn></ae>" + ret.xJust);
        Add("</linha_simples>");
    }
}

}  // namespace vantre
