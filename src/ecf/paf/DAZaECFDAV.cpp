/*
 * Builds a sale document as lines of text and prints it through a management report of the
 * component. The free functions only turn values into lines and keep nothing between calls; the
 * TDAZaECF methods join those lines with TextoDAV and print them. DAV_Abrir comes first, then the
 * items through DAV_RegistrarItem, then DAV_Fechar, with FDAVItemCount and FDAVTotal carrying the
 * count and the sum between them. Each method builds its text before printing it, so values
 * refused by the checks leave no half-printed block.
 */
#include "ecf/paf/DAZaECFDAV.h"

#include <cmath>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFColunas.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"

namespace vantre {

namespace {

// The first 38 characters: what fits after a label on the report.
std::string CortaDAV(const std::string& texto) { return Utf8Left(texto, 38); }

}  // namespace

// Builds the heading from top to bottom. An empty optional field leaves out its line or its whole
// block, but the title, the issue date and the recipient's lines are printed even when empty.
std::vector<std::string> LinhasDAVAbertura(const TDAZaECFDAVCabecalho& d) {
    std::vector<std::string> l{
        "</linha_simples>",
        "<ce>DOCUMENTO AUXILIAR DE VENDA</ce>",
        "</linha_simples>",
        "<ce>" + d.DescrDocumento + " N." + d.Numero + "</ce>",
        "</linha_simples>",
        "<ce>NÃO É DOCUMENTO FISCAL</ce>",
        "<ce>NÃO COMPROVA PAGAMENTO</ce>",
        "<ce>NÃO É VÁLIDO COMO RECIBO E COMO</ce>",
        "<ce>GARANTIA DE MERCADORIA</ce>",
        "</linha_simples>",
        "Emissao.: " + FormatDateTime("dd/mm/yyyy hh:mm", d.Emissao),
    };
    // The label takes 10 characters and the cut text up to 38, which fills a 48-column line.
    if (!d.Vendedor.empty()) l.push_back("Vendedor: " + CortaDAV(d.Vendedor));
    if (!d.Situacao.empty()) l.push_back("Situacao: " + CortaDAV(d.Situacao));
    if (!d.Observacao.empty()) l.push_back(d.Observacao);
    l.insert(l.end(), {"", "IDENTIFICACAO DO DESTINATÁRIO", "</linha_simples>", "CNPJ/CPF: " + d.CNPJCPF,
                       "Nome: " + d.NomeCliente, "Endereço: " + d.Endereco});
    if (!d.NumFabricacao.empty())
        l.insert(l.end(), {"", "OBJETO DE CONSERTO", "</linha_simples>", "Núm. Fabricação:", d.NumFabricacao});
    // Pointers into d avoid copying the fields; a new vehicle field needs just one more entry
    // here.
    const std::pair<const char*, const std::string*> veiculo[] = {
        {"Marca: ", &d.Marca}, {"Modelo: ", &d.Modelo}, {"Ano: ", &d.Ano}, {"Placa: ", &d.Placa},
        {"Renavam: ", &d.Renavam}};
    bool temVeiculo = false;
    // One filled field is enough for the block: with only Placa given, the heading and the Placa
    // line are printed and the other four are left out.
    for (const auto& [rotulo, valor] : veiculo) temVeiculo = temVeiculo || !valor->empty();
    if (temVeiculo) {
        l.insert(l.end(), {"", "VEÍCULO", "</linha_simples>"});
        for (const auto& [rotulo, valor] : veiculo)
            if (!valor->empty()) l.push_back(rotulo + CortaDAV(*valor));
    }
    l.insert(l.end(), {"", "</linha_simples>", "CODIGO DESCRICAO QTD UN VL.UNIT VL.DESC VL.TOTAL", "</linha_simples>"});
    return l;
}

// Checks the values first, then gives two to four lines, as a discount or a surcharge gets its
// line only when above zero. Total is printed as received, not worked out here.
std::vector<std::string> LinhasDAVItem(int Item, const std::string& Codigo, const std::string& Descricao,
                                       const std::string& Unid, double Quantidade, double VlrUnitario,
                                       double VlrDesconto, double VlrAcrescimo, bool Cancelado, double Total) {
    // Amounts that are numbers, and a quantity whose whole part an integer holds.
    ValorInteiro(Quantidade, 3, kCampoQuantidade);
    ValorConferido(VlrUnitario, kCampoValorUnitario, true);
    ValorConferido(Total, kCampoTotalItem, true);
    ValorConferido(VlrDesconto, kCampoDescontoAcrescimoItem, true);
    ValorConferido(VlrAcrescimo, kCampoDescontoAcrescimoItem, true);
    std::vector<std::string> l;
    l.push_back(Format("%3.3d", {Item}) + " " + PadDireita(Codigo, 14) + " " + Descricao);
    // A whole quantity is printed without decimals and any other with three, both in 11 columns,
    // so 2 stays a plain 2 while 2.5 shows three decimals. The cast to int64_t relies on the
    // quantity check above.
    const std::string qtd = Quantidade == std::trunc(Quantidade)
                                ? PadEsquerda(IntToStr(int64_t(Quantidade)), 11)
                                : Format("%11.3f", {Quantidade});
    // 11 + 1 + 3 + 13 + 14 gives 42 columns before the cancelled mark. A cancelled item still
    // shows its amounts.
    l.push_back(qtd + " " + PadDireita(Unid, 3) + Format("R$ %10.2f", {VlrUnitario}) + Format("R$ %11.2f", {Total}) +
                (Cancelado ? " Cancelado" : ""));
    if (VlrDesconto > 0) l.push_back(Format("desconto item %3.3d: R$ %.2f", {Item, VlrDesconto}));
    if (VlrAcrescimo > 0) l.push_back(Format("acréscimo item %3.3d: R$ %.2f", {Item, VlrAcrescimo}));
    return l;
}

std::vector<std::string> LinhasDAVFechamento(int Itens, double Total, const std::string& Observacao,
                                             double VlrDesconto, double VlrAcrescimo) {
    ValorConferido(Total, kCampoSubtotal, true);
    ValorConferido(VlrDesconto, kCampoDescontoAcrescimoSubtotal, true);
    ValorConferido(VlrAcrescimo, kCampoDescontoAcrescimoSubtotal, true);
    std::vector<std::string> l;
    // Trim only decides whether there is something to print; the text itself goes in untrimmed.
    if (!Trim(Observacao).empty()) l.insert(l.end(), {"", Observacao});
    // The count takes 12 columns and the total 36, together the 48 of the lines below. Zero takes
    // the singular form too: "0 item".
    const std::string itens = PadDireita(IntToStr(Itens) + (Itens < 2 ? " item" : " itens"), 12);
    l.push_back("</linha_simples>");
    l.push_back(itens + PadEsquerda("Valor Total: " + Format("R$ %11.2f", {Total}), 36));
    if (VlrDesconto > 0) l.push_back(PadEsquerda("Total Desc.: " + Format("R$ %11.2f", {VlrDesconto}), 48));
    if (VlrAcrescimo > 0) l.push_back(PadEsquerda("Total Acre.: " + Format("R$ %11.2f", {VlrAcrescimo}), 48));
    l.insert(l.end(), {"", "", "</linha_dupla>", "<ce>É VEDADA A AUTENTICAÇÃO DESTE DOCUMENTO</ce>", "</linha_dupla>",
                       "", ""});
    return l;
}

std::string TextoDAV(const std::vector<std::string>& Linhas) {
    std::string texto;
    for (const std::string& linha : Linhas) texto.append(linha).append("\r\n");
    return texto;
}

// ---- the component's DAV ----

void TDAZaECF::DAV_Abrir(TDateTime AEmissao, const std::string& ADescrDocumento, const std::string& ANumero,
                         const std::string& ASituacao, const std::string& AVendedor, const std::string& AObservacao,
                         const std::string& ACNPJCPF, const std::string& ANomeCliente, const std::string& AEndereco,
                         const std::string& ANumFabricacao, const std::string& AMarca, const std::string& AModelo,
                         const std::string& AAno, const std::string& APlaca, const std::string& ARenavam, int AIndice) {
    // The sums restart here as well as in DAV_Fechar, so a document that was never closed leaves
    // nothing in the next one.
    FDAVItemCount = 0;
    FDAVTotal = 0;
    TDAZaECFDAVCabecalho d;
    d.Emissao = AEmissao;
    d.DescrDocumento = ADescrDocumento;
    d.Numero = ANumero;
    d.Situacao = ASituacao;
    d.Vendedor = AVendedor;
    d.Observacao = AObservacao;
    d.CNPJCPF = ACNPJCPF;
    d.NomeCliente = ANomeCliente;
    d.Endereco = AEndereco;
    d.NumFabricacao = ANumFabricacao;
    d.Marca = AMarca;
    d.Modelo = AModelo;
    d.Ano = AAno;
    d.Placa = APlaca;
    d.Renavam = ARenavam;
    const std::string texto = TextoDAV(LinhasDAVAbertura(d));
    AbreRelatorioGerencial(AIndice);
    LinhaRelatorioGerencial(texto, 0);
}

void TDAZaECF::DAV_VerificaAberto() {
    if (Estado() != estRelatorio) throw EDAZaECFErro("Efetue a abertura do DAV antes de continuar.");
}

void TDAZaECF::DAV_RegistrarItem(const std::string& ACodigo, const std::string& ADescricao, const std::string& AUnid,
                                 double AQuantidade, double AVlrUnitario, double AVlrDesconto, double AVlrAcrescimo,
                                 bool ACancelado) {
    DAV_VerificaAberto();
    // For 2 units at 10.00 with a surcharge of 1.00 and a discount of 3.00 this gives 18.00.
    const double total = AVlrUnitario * AQuantidade + AVlrAcrescimo - AVlrDesconto;
    // The lines first: amounts that cannot be printed are refused before the item counts.
    const std::string texto = TextoDAV(LinhasDAVItem(FDAVItemCount + 1, ACodigo, ADescricao, AUnid, AQuantidade,
                                                     AVlrUnitario, AVlrDesconto, AVlrAcrescimo, ACancelado, total));
    ++FDAVItemCount;
    // A cancelled item keeps its number in the sequence but adds nothing to the sum.
    if (!ACancelado) FDAVTotal += total;
    LinhaRelatorioGerencial(texto, 0);
}

void TDAZaECF::DAV_Fechar(const std::string& AObservacao, double AVlrDesconto, double AVlrAcrescimo) {
    DAV_VerificaAberto();
    LinhaRelatorioGerencial(
        TextoDAV(LinhasDAVFechamento(FDAVItemCount, FDAVTotal, AObservacao, AVlrDesconto, AVlrAcrescimo)), 0);
    FechaRelatorio();
    // Cleared only after the report is closed: if printing or closing throws, the count and the
    // sum are still there.
    FDAVItemCount = 0;
    FDAVTotal = 0;
}

}  // namespace vantre
