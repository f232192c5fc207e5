/*
 * Builds the text of a sale receipt, printer tags included, for 48 or 42 columns and sends it to
 * the POS printer or to a preview screen. ImprimeCupomPOS packs the datasets, ContextoCupomAtual
 * adds the company, operator and version, and TextoCupomPOS picks a layout and runs Cupom::Monta,
 * which appends section after section to one string. The sale type and the pre-closing flag decide
 * which sections and captions appear. Rows are walked on the caller's own datasets, which are put
 * back on their row afterwards. Amounts are printed as the datasets give them; nothing is added up
 * here.
 */
#include "shell/printing/CupomPOS.h"

#include <functional>

#include "base/DataSet.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/printing/PortaImpressora.h"
#include "shell/printing/TextoTicket.h"

namespace vantre {

namespace {

const char* const kCrLf = "\r\n";
// Carries its own line break, so it is appended straight to the text; passing it through Linha
// would add an empty line.
const char* const kLinha = "</linha_simples>\r\n";
const char* const kBanner =
    "</ce><n>*** CUPOM PARA SIMPLES CONFERENCIA ***\r\n</ce>*** NAO É DOCUMENTO FISCAL *** </n>\r\n";

std::string Pad(const std::string& texto, int largura, const char* preenchimento = " ") {
    return AlinhaTexto(texto, "E", largura, preenchimento);
}
std::string RPad(const std::string& texto, int largura, const char* preenchimento = " ") {
    return AlinhaTexto(texto, "D", largura, preenchimento);
}
std::string Valor(double v) { return Format("%.2f", {v}); }
// Three decimals: 999.999 is the largest quantity that fits the 7 columns LinhaItem gives it.
std::string Quantidade(double v) { return Format("%.3f", {v}); }

std::string Texto(const TDataSet& ds, const char* campo) { return ds.FieldByName(campo).AsString(); }
double Numero(const TDataSet& ds, const char* campo) { return ds.FieldByName(campo).AsFloat(); }
// A null date prints as nothing instead of being formatted. In the mask "nn" stands for minutes,
// since "mm" is the month.
std::string Data(const TDataSet& ds, const char* campo, const char* mascara = "dd/mm/yyyy hh:nn") {
    const TFieldRef f = ds.FieldByName(campo);
    return f.IsNull() ? std::string() : FormatDateTime(mascara, f.AsDateTime());
}
// A null pointer and a dataset without rows count the same, which lets callers leave out a block
// by passing either.
bool TemLinha(const TDataSet* ds) { return ds && !ds->IsEmpty(); }

// Calls `linha` for every row from the first, then puts the dataset back on its row.
void Percorre(TDataSet* ds, const std::function<void(TDataSet&)>& linha) {
    // Null means no rows, so the optional datasets need no check by the caller. `linha` must not
    // move `ds` itself, or rows would be skipped.
    if (!ds) return;
    const int atual = ds->RecNo();
    for (ds->First(); !ds->Eof(); ds->Next()) linha(*ds);
    ds->SetRecNo(atual);
}

// The widths and captions that tell the two layouts apart.
struct Layout {
    // Also the switch between the two wordings: Largo compares it with 48.
    int colunas;
    int descricao;       // wrap width of a line's description
    int opcional;        // wrap width of a line's options (fraction options: always 44)
    int legenda;         // cover and fee captions
    int pagamento;       // payment caption
    int troco;           // change caption
    int valor_parcela;   // instalment value
    // Heading for variacao_relatorio 1, with the quantity after the price; cabecalho_v2 serves any
    // other value and has the quantity first.
    const char* cabecalho_v1;
    const char* cabecalho_v2;
    const char* fracionado;
    const char* sub_total;
    const char* desconto;
    std::string regua;
    // Opens tags that total_fecha has to close, so the two change together: the wide layout uses
    // <n><e>, the narrow one only <n>.
    const char* total_abre;
    const char* total_fecha;
    const char* titulo_parcelas;
};

Layout Layout48() {
    return {48, 23, 44, 38, 39, 16, 20,
            "Descrição do item          Valor  Qtde.    Total",
            "Qtde.  Descrição do item          Valor    Total",
            "</ce><n>---------------- Item Fracionado ---------------</n></ae>",
            "Sub total.............................:",
            "Desconto (-)..........................:",
            RPad("_______________", 48),
            "<n><e>TOTAL PEDIDO",
            "</e></n>",
            "Documento         Vencimento               Valor"};
}

Layout Layout42() {
    return {42, 17, 40, 32, 31, 12, 14,
            "Descrição do item   Valor   Qtde.  Total",
            "Qtde.  Descrição do item   Valor   Total",
            "</ce><n>------------- Item Fracionado ------------</n></ae>",
            "Sub total.....................:",
            "Desconto (-)...................:",
            RPad("_______", 32),
            "<n>TOTAL PEDIDO",
            "</n>",
            "Documento         Vencimento         Valor"};
}

// Keeps references to the data, the context and the layout, so it must not outlive them.
// TextoCupomPOS hands it a temporary Layout, which is valid only because Monta runs within the
// same expression.
class Cupom {
public:
    // Dereferences dsVenda at once, so a null sale has to be ruled out before construction. The
    // type is trimmed and upper-cased, so " d" counts as "D".
    Cupom(const DadosCupomPOS& d, const ContextoCupomPOS& c, const Layout& l)
        : d_(d), c_(c), l_(l), venda_(*d.dsVenda), tipo_(UpperCase(Trim(Texto(venda_, "tipo_venda")))) {}

    // The order of the calls is the order on paper. BlocoDelivery restarts the text, so it has to
    // come after the headings and before Itens; moved further down it would wipe the items.
    std::string Monta() {
        s_ = std::string("</zera>") + kCrLf + kBanner;
        if (!d_.suprimir_cabecalho_rodape_cupom) Empresa();
        CabecalhoVenda();
        // A delivery without a customer row keeps the ordinary headings, because BlocoDelivery
        // needs that row.
        if (TemLinha(d_.dsDadosCliente)) {
            if (Delivery()) BlocoDelivery();
            else Cliente();
        }
        Itens();
        Fracionados();
        Totais();
        Pagamentos();
        // A pre-closing slip leaves out change, instalments and the courier here, and the sale
        // discount in Totais. Payments do not depend on the flag: they appear whenever their
        // dataset has rows.
        if (!d_.Pre_Fechamento) Troco();
        if (!d_.Pre_Fechamento && TemLinha(d_.dsCreceberFiado)) Parcelas();
        // Trim is only for the test; the message itself is printed as given. A message of blanks
        // drops its separator too.
        if (!Trim(d_.mensagem_final).empty()) s_ += kLinha + ("</ce><n>" + d_.mensagem_final + "</n>") + kCrLf;
        if (!d_.Pre_Fechamento && !Trim(d_.entregador_delivery).empty())
            s_ += kLinha + ("Entregador: " + d_.entregador_delivery) + kCrLf;
        s_ += kLinha;
        if (!d_.suprimir_cabecalho_rodape_cupom)
            s_ += "</ce>" + c_.rodape + kCrLf + "Versão " + c_.versao + kCrLf + kLinha;
        if (!Trim(d_.mensagem_comanda).empty()) s_ += kCrLf + ("<ce><e><n>" + d_.mensagem_comanda) + kCrLf;
        // The cut comes last, so that no line of this receipt ends up on the next one. The
        // std::string is needed because + cannot join two C strings.
        s_ += std::string(kCrLf) + "</corte_total>";
        return s_;
    }

private:
    // Types M and C share the table heading, the cover charge and the per-person total.
    bool Mesa() const { return tipo_ == "M" || tipo_ == "C"; }
    bool Delivery() const { return tipo_ == "D"; }
    bool Largo() const { return l_.colunas == 48; }

    void Linha(const std::string& texto) { s_ += texto + kCrLf; }

    // Fields are padded to fill whole rows: 40 + 8 = 48 on wide paper. The narrow form puts two
    // rows' worth into one line, 42 for emp_003 and then 34 + 8 = 42.
    void Empresa() {
        if (Largo()) {
            Linha("</ae>" + c_.emp_003);
            Linha(Pad(c_.cep_004, 40) + Pad(c_.emp_007, 8));
            Linha(Pad(c_.cep_003, 48));
        } else {
            Linha("</ae>" + Pad(c_.emp_003, 42) + Pad(c_.cep_004, 34) + Pad(c_.emp_007, 8));
            Linha(Pad(c_.cep_003, 40));
        }
        Linha("FONE: " + Pad(c_.emp_013, 40));
        s_ += kLinha;
    }

    // Picks one of four headings: table (M, C), delivery (D), type P, and one for any other value,
    // an empty type included.
    void CabecalhoVenda() {
        const std::string abertura = Data(venda_, "data_abertura");
        if (Mesa()) {
            Linha("<n>" + Texto(venda_, "descricao_mesa") + "</n>");
            // On narrow paper the pre-closing slip and the final receipt share the same two dates.
            // The wide one adds coupon number and operator only on the final receipt.
            if (!Largo()) {
                Linha("Abertura: " + abertura);
                Linha("Fechamento: " + Data(venda_, "data_atual"));
            } else if (d_.Pre_Fechamento) {
                Linha("Cliente:    ");
                Linha("Abertura:   " + abertura);
                Linha("Fechamento: " + Data(venda_, "data_atual"));
                s_ += kLinha;
            } else {
                Linha("Abertura: " + abertura);
                Linha("Fechamento: " + Data(venda_, "data_atual"));
                Linha("Cupom: " + Texto(venda_, "numero_cupom"));
                Linha("Operador: " + c_.operador);
                s_ += kLinha;
            }
        } else if (Delivery()) {
            // The suppress flag is looked at only for deliveries here; the other types print their
            // heading regardless. What follows reaches the paper only when the delivery has no
            // customer row.
            if (d_.suprimir_cabecalho_rodape_cupom) return;
            Linha("Venda: " + Texto(venda_, "nro_venda"));
            Linha("Data: " + abertura);
            Linha("Cupom: " + Texto(venda_, "numero_cupom"));
            if (Largo()) {
                Linha("Operador: " + c_.operador);
                s_ += kLinha;
            }
        } else if (tipo_ == "P") {
            Linha("Venda:" + Texto(venda_, "nro_venda"));
            Linha("Cupom: " + Texto(venda_, "numero_cupom"));
            Linha("Data: " + abertura);
            Linha("Operador: " + c_.operador);
            Linha("Vendedor: " + Texto(venda_, "nome_vendedor"));
            s_ += kLinha;
        } else {
            if (Largo()) {
                Linha("Venda: " + Texto(venda_, "nro_venda") + " Cupom: " + Texto(venda_, "numero_cupom"));
                Linha("Data: " + abertura);
            } else {
                Linha("Cupom: " + Texto(venda_, "numero_cupom"));
            }
            Linha("Operador: " + c_.operador);
            s_ += kLinha;
        }
    }

    // Monta has already checked that there is a row. All fields come from the customer dataset,
    // while BlocoDelivery takes name and street from the sale.
    void Cliente() {
        const TDataSet& cli = *d_.dsDadosCliente;
        Linha("Cliente:  " + Texto(cli, "nome"));
        Linha("Endereço: " + Texto(cli, "endereco"));
        Linha("Bairro:   " + Texto(cli, "bairro"));
        Linha("Cidade:   " + Texto(cli, "cidade_desc"));
        Linha("Telefone: " + Texto(cli, "telefone1"));
        Linha("CPF:      " + Texto(cli, "cpf"));
        s_ += kLinha;
    }

    // A delivery order with its customer: this block replaces everything written so far.
    void BlocoDelivery() {
        const TDataSet& cli = *d_.dsDadosCliente;
        // No delivery fee flag means the customer collects the order. The notice brings its own
        // line break and is used twice, above the order number and in the remarks; otherwise it is
        // empty and adds nothing.
        const std::string retirada = venda_.FieldByName("b_taxa_entrega").AsBoolean()
                                         ? std::string()
                                         : std::string("RETIRADA NO BALCÃO") + kCrLf;
        // The company lines from Empresa are dropped with the rest, so the branches below write
        // them again, this time with the mobile number.
        s_ = kBanner;
        if (d_.suprimir_cabecalho_rodape_cupom) {
            s_ += kLinha;
        } else if (Largo()) {
            s_ += Pad(c_.emp_003, 48);
            Linha(Pad(c_.cep_004, 40) + Pad(c_.emp_007, 8));
            Linha(Pad(c_.cep_003, 48));
            // Phone and mobile share one row: 21 + 27 = 48 here and 19 + 23 = 42 in the narrow
            // branch.
            Linha(Pad("FONE: " + c_.emp_013, 21) + Pad("CELULAR: " + c_.celular, 27));
            s_ += kLinha;
        } else {
            s_ += "</ae>";
            Linha(Pad(c_.emp_003, 42));
            Linha(Pad(c_.cep_004, 34) + Pad(c_.emp_007, 8));
            Linha(Pad(c_.cep_003, 42));
            Linha(Pad("FONE:" + c_.emp_013, 19) + Pad("CELULAR: " + c_.celular, 23));
            s_ += kLinha;
        }
        const std::string pedido = retirada + "</ae>" + "<n>PEDIDO:</n>" + Texto(venda_, "nro_venda");
        if (Largo())
            Linha(pedido + "<n>   HORÁRIO:</n>" + Data(venda_, "data_abertura", "hh:nn") + "<n>    Data: " +
                  Data(venda_, "data_abertura", "dd/mm/yyyy"));
        else
            Linha(pedido + "<n>    HORÁRIO DO PEDIDO:</n>" + Data(venda_, "data_abertura", "hh:nn"));
        s_ += kLinha;
        const int largura_bairro = Largo() ? 40 : 38;
        // Name and street are read from the sale; number, complement, district and city from the
        // customer's record. A change to either source alters only part of the address.
        Linha("<n>CLIENTE: </n>" + Texto(venda_, "nome_cliente"));
        Linha("<n>END.: </n>" + Texto(venda_, "endereco"));
        Linha("<n>NRO.: </n>" + Pad(Texto(cli, "endereco_numero"), 10) +
              (Largo() ? "<n>COMPL.:</n>" + Pad(Texto(cli, "endereco_complemento"), 63)
                       : "<n>COMPL.: </n>" + Pad(Texto(cli, "endereco_complemento"), 10)));
        Linha("<n>BAIRRO: </n>" + Pad(Texto(cli, "bairro"), largura_bairro));
        Linha("<n>CIDADE: </n>" + Pad(Texto(cli, "cidade_desc"), largura_bairro));
        Linha("<n>PONTO DE REFERÊNCIA: </n>" + Texto(cli, "endereco_referencia"));
        Linha("<n>TELEFONES.: </n>");
        Linha(Pad(Texto(cli, "telefone1"), 14) + " | " + Pad(Texto(cli, "telefone2"), 14) + " | " +
              Texto(cli, "celular1"));
        // The <n> opened here is closed on the next statement, after the remarks, so it covers
        // them and the collection notice.
        Linha("<n>OBS.: " + retirada + Texto(venda_, "observacoes"));
        s_ += std::string("</n>") + kLinha;
    }

    // One line: the description wrapped, with the quantity (or fraction) and the values.
    void LinhaItem(const TDataSet& item, const std::string& quantidade) {
        const std::string descricao = Texto(item, "descricao_item");
        const std::string preco = RPad(Valor(Numero(item, "vlrvenda")), 9);
        const std::string total = RPad(Valor(Numero(item, "valor_total")), 9);
        // The columns must follow the heading that Itens chose with the same test. For 2 units at
        // 5.00 with variation 1, the values are 5.00 in 9 columns, 2.000 in 7 and 10.00 in 9: 25
        // columns, which with the 23 of the description make 48.
        if (d_.variacao_relatorio == 1)
            s_ += QuebraTexto(descricao, l_.descricao, "", preco + RPad(quantidade, 7) + total);
        else
            s_ += QuebraTexto(descricao, l_.descricao, Pad(quantidade, 7), preco + total);
        s_ += kCrLf;
    }

    // Goes through the whole options dataset for each item and keeps the rows whose id_vendaitem
    // equals the item's nro_item, compared as text. Ten items with 20 options therefore mean 200
    // row visits, but the options need no particular order.
    void Opcionais(TDataSet* opcionais, const TDataSet& item, int largura) {
        const std::string nro_item = Texto(item, "nro_item");
        Percorre(opcionais, [&](TDataSet& op) {
            if (Texto(op, "id_vendaitem") != nro_item) return;
            Linha("<n>" + QuebraTexto(Texto(op, "descricao"), largura, "    ", "") + "</n>");
        });
    }

    void Itens() {
        Linha(d_.variacao_relatorio == 1 ? l_.cabecalho_v1 : l_.cabecalho_v2);
        s_ += kLinha;
        Percorre(d_.dsVendaItem, [&](TDataSet& item) {
            LinhaItem(item, Quantidade(Numero(item, "qtdevenda")));
            Opcionais(d_.dsVendaItemOpcional, item, l_.opcional);
        });
    }

    // Prints fraction lines grouped by item_fracionado. A group is noticed only when the value
    // changes from one row to the next, so the rows must arrive sorted by it. Groups 1, 1, 2 give
    // a title, two lines, a separator, a title and one line.
    void Fracionados() {
        TDataSet* fr = d_.dsVendaItemFracionadoRep;
        if (!TemLinha(fr)) return;
        s_ += kLinha;
        // The loop is written out instead of using Percorre because it has to look at the
        // following row before deciding on the separator.
        const int atual = fr->RecNo();
        std::string ultimo = "0";
        for (fr->First(); !fr->Eof();) {
            const std::string grupo = Texto(*fr, "item_fracionado");
            if (grupo != ultimo) {
                Linha(l_.fracionado);
                ultimo = grupo;
            }
            // The fraction is taken as text, so it is printed as stored, without the three
            // decimals of Quantidade.
            LinhaItem(*fr, Texto(*fr, "qtd_fracao"));
            Opcionais(d_.dsVendaItemFracionadoOpcional, *fr, 44);
            fr->Next();
            // Separates groups only, with nothing after the last one. Eof is tested first so that
            // no field is read past the end.
            if (!fr->Eof() && Texto(*fr, "item_fracionado") != grupo) s_ += kLinha;
        }
        fr->SetRecNo(atual);
    }

    void Totais() {
        // The caption depends on the sale type alone, while the field further down also depends on
        // usa_touch. A type B sale on a touch workstation is captioned "Acréscimos (+)" but shows
        // valor_tx.
        const std::string taxa = Mesa() ? "Taxa de serviço (+)" : Delivery() ? "Taxa de Entrega (+)" : "Acréscimos (+)";
        // These stay empty unless the sale is a table, so they can be appended unconditionally
        // below. They are kept apart because the cover charge goes above the total and the
        // per-person lines below it.
        std::string couvert, pessoas, por_pessoa;
        if (Mesa()) {
            couvert = Pad(d_.mensagem_couvert, l_.legenda, ".") + ":" + RPad(Valor(Numero(venda_, "total_couvert")), 9) + kCrLf;
            pessoas = "Qtde. de pessoas: " + Texto(venda_, "nro_pessoas") + kCrLf;
            por_pessoa = "Total por pessoa: " + Format("R$%.2f", {Numero(venda_, "valor_pessoa")}) + kCrLf;
        }
        s_ += kLinha;
        Linha(l_.sub_total + RPad(Valor(Numero(venda_, "total_itens")), 9));
        Linha("    Desconto nos itens: " + Valor(Numero(venda_, "valor_desconto_itens")));
        if (!d_.Pre_Fechamento) Linha(l_.desconto + RPad(Valor(Numero(venda_, "desconto")), 9));
        // Null means no fee line at all, which is the case for types outside M, C, D, B and P when
        // touch is off.
        const char* campo_taxa = nullptr;
        if (Mesa() || Delivery() || c_.usa_touch) campo_taxa = "valor_tx";
        else if (tipo_ == "B" || tipo_ == "P") campo_taxa = "acrescimo";
        if (campo_taxa) Linha(Pad(taxa, l_.legenda, ".") + ":" + RPad(Valor(Numero(venda_, campo_taxa)), 9));
        s_ += couvert;
        Linha(l_.regua);
        Linha(l_.total_abre + RPad(Format("R$ %.2f", {Numero(venda_, "valor_total_venda")}), 12) + l_.total_fecha);
        s_ += kLinha;
        Linha("Qtde. de itens: " + Texto(venda_, "nro_itens"));
        s_ += pessoas + por_pessoa + kLinha;
    }

    // Prints one line per payment row; a null or empty dataset prints none.
    void Pagamentos() {
        const std::string prefixo = Delivery() ? "" : "TOTAL EM ";
        Percorre(d_.dsParcelasPagamentos, [&](TDataSet& p) {
            Linha(Pad(prefixo + Texto(p, "desc_formapag"), l_.pagamento) + RPad(Valor(Numero(p, "valor")), 9));
        });
    }

    // The line is printed on every final receipt, even when the change is zero.
    void Troco() {
        Linha("<n><e>" + Pad(Delivery() ? "TROCO" : "TROCO SOLICITADO", l_.troco) +
              RPad(Valor(Numero(venda_, "valor_troco")), 8) + "</e></n>");
    }

    // Lists the instalments and ends with a line for the customer's signature. The columns fill
    // the row: 18 document + 10 date + 20 value = 48, or 18 + 10 + 14 = 42.
    void Parcelas() {
        s_ += kLinha;
        Linha(l_.titulo_parcelas);
        Percorre(d_.dsCreceberFiado, [&](TDataSet& p) {
            Linha(Pad(Texto(p, "documento"), 18, ".") + Data(p, "data_vencimento", "dd/mm/yyyy") +
                  RPad(Valor(Numero(p, "valor")), l_.valor_parcela, "."));
        });
        s_ += std::string(kLinha) + kCrLf + kCrLf + "</ce>" + RepeteCaractere("_", 40) + kCrLf +
              "Assinatura do Cliente" + kCrLf + "</zera>";
    }

    const DadosCupomPOS& d_;
    const ContextoCupomPOS& c_;
    const Layout& l_;
    const TDataSet& venda_;
    // Must stay declared after venda_: members are initialised in declaration order and this one
    // reads the sale.
    const std::string tipo_;
    // The receipt so far. Monta and BlocoDelivery assign it; the other sections only append.
    std::string s_;
};

// A local static, created on first use, so setting the hooks does not depend on the initialisation
// order of other globals.
JanelaCupomPOS& Janela() {
    static JanelaCupomPOS janela;
    return janela;
}

}  // namespace

// Replaces all the hooks together; one left empty in the new value is no longer called.
void DefineJanelaCupomPOS(JanelaCupomPOS janela) { Janela() = std::move(janela); }

// Gathers what does not come from the sale. If the current company has no row, its fields stay
// empty and the receipt is still built with operator, footer and version.
ContextoCupomPOS ContextoCupomAtual() {
    ContextoCupomPOS c;
    auto q = CriaQuery();
    if (AbreSQL(*q,
                "select emp_003, cep_004, emp_007, cep_003, emp_013, celular from empresas where emp_001 = :emp",
                VariantArray{ProjetoAtual().iEmp})) {
        c.emp_003 = Texto(*q, "emp_003");
        c.cep_004 = Texto(*q, "cep_004");
        c.emp_007 = Texto(*q, "emp_007");
        c.cep_003 = Texto(*q, "cep_003");
        c.emp_013 = Texto(*q, "emp_013");
        c.celular = Texto(*q, "celular");
    }
    c.operador = ProjetoAtual().sUsuario;
    c.rodape = ProjetoAtual().sInfoDevSistema1;
    c.versao = VersaoArquivo("");
    // The hook is tested before the call, so a receipt can be built when none was set; touch then
    // counts as off.
    c.usa_touch = Janela().usa_touch && Janela().usa_touch();
    return c;
}

// Only 48 and 42 columns have a layout. Any other width, such as 40, and a null sale give an empty
// text.
std::string TextoCupomPOS(const DadosCupomPOS& dados, const ContextoCupomPOS& contexto, int colunas) {
    if (!dados.dsVenda) return {};
    if (colunas == 48) return Cupom(dados, contexto, Layout48()).Monta();
    if (colunas == 42) return Cupom(dados, contexto, Layout42()).Monta();
    return {};
}

// The width comes from the printer's own configuration file, looked up by its upper-cased name,
// with 48 as the default.
int ColunasImpressoraPOS(const std::string& impressora) {
    return LerInteiroXML("COLUNAS", ArquivoConfigImpressoraPOS(UpperCase(impressora)), 48);
}

void ImprimeCupomPOS(const TDataSet* dsVenda, const TDataSet* dsDadosCliente, TDataSet* dsVendaItem,
                     TDataSet* dsVendaItemOpcional, TDataSet* dsVendaItemFracionadoRep,
                     TDataSet* dsVendaItemFracionadoOpcional, TDataSet* dsParcelasPagamentos,
                     TDataSet* dsCreceberFiado, int variacao_relatorio, const std::string& mensagem_couvert,
                     const std::string& mensagem_final, const std::string& mensagem_comanda,
                     bool suprimir_cabecalho_rodape_cupom, const std::string& entregador_delivery,
                     const std::string& impressora, int numero_vias, bool Pre_Fechamento,
                     bool pre_visualizar_relatorio) {
    DadosCupomPOS d;
    d.dsVenda = dsVenda;
    d.dsDadosCliente = dsDadosCliente;
    d.dsVendaItem = dsVendaItem;
    d.dsVendaItemOpcional = dsVendaItemOpcional;
    d.dsVendaItemFracionadoRep = dsVendaItemFracionadoRep;
    d.dsVendaItemFracionadoOpcional = dsVendaItemFracionadoOpcional;
    d.dsParcelasPagamentos = dsParcelasPagamentos;
    d.dsCreceberFiado = dsCreceberFiado;
    d.variacao_relatorio = variacao_relatorio;
    d.mensagem_couvert = mensagem_couvert;
    d.mensagem_final = mensagem_final;
    d.mensagem_comanda = mensagem_comanda;
    d.suprimir_cabecalho_rodape_cupom = suprimir_cabecalho_rodape_cupom;
    d.entregador_delivery = entregador_delivery;
    d.Pre_Fechamento = Pre_Fechamento;
    // The text is built before the choice between preview and paper, so both show the same
    // receipt.
    const std::string texto = TextoCupomPOS(d, ContextoCupomAtual(), ColunasImpressoraPOS(impressora));

    // The preview returns before the printer is configured or its port taken, and numero_vias
    // plays no part in it.
    if (pre_visualizar_relatorio) {
        AbreTelaModal("TfrmVisualizaRelatorioTexto", Janela().dono ? Janela().dono() : nullptr, {impressora, texto});
        return;
    }
    // Has to come before Porta(), which is read from the shared printer object set up here. On
    // failure the function ends without printing or throwing.
    if (!ConfiguraImpressoraPOS(impressora)) return;
    // Lives until the end of the function, so the port is held across all the copies and not taken
    // again for each.
    TTravaPortaImpressora porta(DAZaPosPrinter1().Porta());
    // Zero or a negative number of copies prints nothing.
    for (int i = 0; i < numero_vias; ++i) DAZaPosPrinter1().Imprimir(texto, false, true, true, 1);
}

}  // namespace vantre
