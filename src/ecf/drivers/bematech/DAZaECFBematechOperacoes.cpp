// The Bematech driver's fiscal operations: the coupon and the passenger ticket, the non-fiscal
// receipt (step by step on the FS protocol, in one command at the end on the ESC protocol), the
// management report and the linked voucher with their lines, the readings, and the printer's
// other functions (drawer, cut, cheque, needle impact, tags).
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/drivers/bematech/DAZaECFBematech.h"

namespace vantre {

namespace {

// Built by count, because a literal "\0" would be taken as an empty string. It ends the fields of
// variable length and is also the command byte that opens a coupon.
const std::string BmNUL(1, '\0');

// Pads on the left with zeros but does not cut: "123" at width 6 gives "000123", while a text
// already longer than the width is returned whole.
std::string BmZ(const std::string& texto, size_t largura) {
    std::string t = Trim(texto);
    if (t.size() < largura) t.insert(0, largura - t.size(), '0');
    return t;
}

// Aligns to the right and does cut, keeping the first characters: "Recife" at width 8 gets two
// blanks in front.
std::string BmR(const std::string& texto, size_t largura) {
    std::string t = Trim(texto).substr(0, largura);
    if (t.size() < largura) t.insert(0, largura - t.size(), ' ');
    return t;
}

// Amount as a field of digitos digits with casas decimals. The name in campo identifies the field,
// and an amount that does not fit is refused rather than cut.
std::string BmV(double valor, int casas, int digitos, std::string_view campo) {
    return CampoValor(valor, casas, digitos, campo);
}
std::string BmN(int64_t valor, int digitos) { return CampoNumerico(valor, digitos); }
std::string BmT(const std::string& texto, int largura) { return CampoTexto(texto, largura); }

std::string BmDDMMYY(TDateTime d) { return FormatDateTime("ddmmyy", d); }

// Whole days between two dates, in either order, used to stretch the timeouts. The small addition
// keeps a difference stored just below a whole number from being cut to the day before; equal
// dates give 0.
int BmDias(TDateTime a, TDateTime b) { return int(std::fabs(DateOf(b) - DateOf(a)) + 1e-9); }

// The lines of a serial reading.
void BmComoLinhas(const std::string& texto, std::vector<std::string>& Linhas) {
    Linhas.clear();
    if (texto.empty()) return;
    // The width is the length of the whole text, so no line can be longer than it and need
    // wrapping.
    Linhas = AjustaLinhas(texto, int(std::max<size_t>(texto.size(), 1)));
}

}  // namespace

// ---- coupon ----

void TDAZaECFBematech::AbreCupom() {
    // Builds the optional consumer data by position: document in 29 characters, name in 30,
    // address in 80. Each part depends on the one before it, since a gap would move the later
    // fields. Name and address go only to fs25MFD printers, and without a document nothing is
    // sent.
    TDAZaECFConsumidor& c = Consumidor();
    std::string texto;
    const std::string doc = CodificarPaginaDeCodigoECF(Trim(c.Documento()));
    if (!doc.empty()) {
        texto = BmT(doc, 29);
        const std::string nome = CodificarPaginaDeCodigoECF(Trim(c.Nome()));
        if (fs25MFD && !nome.empty()) {
            texto += BmT(nome, 30);
            const std::string endereco = CodificarPaginaDeCodigoECF(Trim(c.Endereco()));
            if (!endereco.empty()) texto += BmT(endereco, 80);
        }
    }
    fpUltimaMsgPoucoPapel = TDateTime();
    SetAguardaImpressao(true);
    EnviaComando(BmNUL + texto, 10);
    // Tells FechaCupom whether the consumer still has to be printed at the foot of the coupon. It
    // is set after the command, so a coupon that failed to open does not change it.
    c.SetEnviado(!texto.empty());
    fsTotalPago = 0;
}

// Opens a ticket with one long command whose fields are found by position, so each text is brought
// to its exact width and the order may not change.
void TDAZaECFBematech::AbreBilhetePassagem(const std::string& Origem, const std::string& Destino,
                                           const std::string& Linha, const std::string& Agencia, TDateTime DataHora,
                                           const std::string& Poltrona, const std::string& Plataforma,
                                           TDAZaECFTipoBilhete Tipo, const std::string& UFDestino,
                                           const std::string& PassageiroRG, const std::string& PassageiroNome,
                                           const std::string& PassageiroEnd) {
    // Besides refusing unknown kinds, the range keeps the value fit for the single character it
    // becomes in the command.
    const int tipo = int(Tipo);
    if (tipo < int(tbRodIntermun) || tipo > int(tbAquInternac))
        throw EDAZaECFErro("Tipo de Bilhete de passagem desconhecido!");
    // Date and time are joined without separators: 5 March 2024 at 14:30 is sent as
    // "050324143000". In this format nn stands for minutes, since mm is the month.
    const std::string cmd = "%011" + BmT(Origem, 40) + BmT(Destino, 40) + BmT(Linha, 40) + std::string(80, ' ') +
                            BmT(Agencia, 40) + FormatDateTime("ddmmyy", DataHora) + FormatDateTime("hhnnss", DataHora) +
                            BmT(Poltrona, 2) + BmT(Plataforma, 3) + char('0' + tipo) + BmT(UFDestino, 2) +
                            BmT(PassageiroRG, 29) + BmT(PassageiroNome, 30) + BmT(PassageiroEnd, 80);
    fpUltimaMsgPoucoPapel = TDateTime();
    SetAguardaImpressao(true);
    EnviaComando(cmd, 10);
    // The passenger's data in the ticket does not count as the consumer, so FechaCupom still adds
    // the consumer's lines if there is a document.
    Consumidor().SetEnviado(false);
    fsTotalPago = 0;
}

// Sale form that VendeItem tries first on MFD printers with item rounding on. It sends both a
// discount and a surcharge field, with the unused one as zeros.
void TDAZaECFBematech::VendeItemForma1(const std::string& Codigo, const std::string& Descricao,
                                       const std::string& AliquotaECF, double Qtd, double ValorUnitario,
                                       double ValorDescontoAcrescimo, const std::string& Unidade,
                                       const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo) {
    // Each field ends in a zero byte because its length varies: four digits for a percentage,
    // eight for an amount.
    std::string desconto = "0000" + BmNUL, acrescimo = "0000" + BmNUL;
    if (ValorDescontoAcrescimo != 0) {
        const std::string campo =
            (TipoDescontoAcrescimo == "%" ? BmV(ValorDescontoAcrescimo, 2, 4, kCampoDescontoAcrescimoItem)
                                          : BmV(ValorDescontoAcrescimo, 2, 8, kCampoDescontoAcrescimoItem)) +
            BmNUL;
        (DescontoAcrescimo == "A" ? acrescimo : desconto) = campo;
    }
    EnviaComando(">I" + BmT(Codigo, 14) + AliquotaECF + Unidade + BmV(Qtd, 3, 7, kCampoQuantidade) +
                 BmV(ValorUnitario, 3, 8, kCampoValorUnitario) + desconto + acrescimo + Descricao + BmNUL);
}

// Sells an item through one of three commands, chosen by the printer's abilities and by the
// adjustment asked for. Each attempt that falls to a simpler form turns fpArredondaItemMFD off, so
// later items go straight to that form.
void TDAZaECFBematech::VendeItem(const std::string& Codigo, const std::string& Descricao,
                                 const std::string& AliquotaECF, double Qtd, double ValorUnitario,
                                 double ValorDescontoAcrescimo, const std::string& Unidade,
                                 const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                 int CodDepartamento) {
    // Exactly 9999 still passes; the limit is checked before anything is sent.
    if (Qtd > 9999) throw EDAZaECFCMDInvalido("Quantidade deve ser inferior a 9999.");
    const std::string descricao = Trim(Descricao);
    const std::string unidade = BmT(Unidade, 2);
    const bool percentual = TipoDescontoAcrescimo == "%";

    if (fpMFD && fpArredondaItemMFD) {
        try {
            VendeItemForma1(Codigo, descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo, unidade,
                            TipoDescontoAcrescimo, DescontoAcrescimo);
        } catch (const EDAZaECFCMDInvalido&) {
            throw;  // an amount that does not fit is refused here, not the printer's answer
        } catch (const Exception&) {
            // With this status bit clear the error is a real one and goes to the caller. With it
            // set, the sale is tried again in another form.
            if (!(fsST1 & 0x04)) throw;
            // Cleared before the method calls itself, so the second run cannot enter this branch
            // again and the recursion stops after one level.
            fpArredondaItemMFD = false;
            VendeItem(Codigo, Descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo, Unidade,
                      TipoDescontoAcrescimo, DescontoAcrescimo, CodDepartamento);
            // The inner call has already reset the payment total and the partial values.
            return;
        }
    } else if (fs25MFD || (DescontoAcrescimo != "D" && ValorDescontoAcrescimo > 0)) {
        fpArredondaItemMFD = false;
        std::string valor;
        if (!percentual) {
            valor = BmV(ValorDescontoAcrescimo, 2, 10, kCampoDescontoAcrescimoItem);
        } else {
            // The total is rounded to cents and multiplied by the percentage, which gives cents
            // directly: 30.00 at 5% is 150, that is 1.50. For 3.33 at 5% the product is 16.65;
            // without rounding it is cut to 16, with rounding the fraction is handed on to
            // ValorInteiro.
            const bool arredonda = ValorDescontoAcrescimo != 0 && Arredonda();
            double total = ValorUnitario * Qtd;
            total = arredonda ? RoundABNT(total, 2, 0.00001) : RoundHalfEven(total, 2);
            const double centavos = total * ValorDescontoAcrescimo;
            const double inteiro = arredonda ? centavos : Truncate(centavos, 0);
            valor = CampoUnidades(ValorInteiro(inteiro, 0, kCampoDescontoAcrescimoItem), 2, 10,
                                  kCampoDescontoAcrescimoItem);
        }
        const std::string zeros(10, '0');
        const bool desconto = DescontoAcrescimo == "D";
        // Both the discount and the surcharge positions are sent, ten digits each, with zeros in
        // the unused one. Code and description come last, each closed by a zero byte, as their
        // lengths vary.
        EnviaComando("?" + AliquotaECF + BmV(ValorUnitario, 3, 9, kCampoValorUnitario) +
                     BmV(Qtd, 3, 7, kCampoQuantidade) + (desconto ? valor : zeros) + (desconto ? zeros : valor) + "01" +
                     std::string(20, '0') + unidade + Trim(Codigo) + BmNUL + descricao.substr(0, 200) + BmNUL);
    } else {
        fpArredondaItemMFD = false;
        // A whole quantity such as 3 goes in four digits, a fractional one such as 1.5 in seven
        // digits with three decimals.
        const std::string quantidade =
            Qtd == std::floor(Qtd) ? BmV(Qtd, 0, 4, kCampoQuantidade) : BmV(Qtd, 3, 7, kCampoQuantidade);
        // The price decides the command byte: 1.999 differs from its value in cents and needs the
        // three-decimal command '8', while 1.99 goes with \x09. The price field has eight digits
        // in both.
        const bool tresCasas = ValorUnitario != RoundHalfEven(ValorUnitario, 2);
        const std::string preco = BmV(ValorUnitario, tresCasas ? 3 : 2, 8, kCampoValorUnitario);
        const std::string desconto = percentual ? BmV(ValorDescontoAcrescimo, 2, 4, kCampoDescontoAcrescimoItem)
                                                : BmV(ValorDescontoAcrescimo, 2, 8, kCampoDescontoAcrescimoItem);
        // From version 300 on, unit and long description travel in commands of their own, which
        // have to come before the item they belong to.
        if (StrToIntDef(Trim(NumVersao()), 0) >= 300) {
            if (!Trim(Unidade).empty()) EnviaComando(">3" + unidade);
            // The item command holds 29 characters of description, so from 30 on the longer text
            // is sent ahead.
            if (DescricaoGrande() && descricao.size() >= 30) EnviaComando(">4" + descricao.substr(0, 200));
        }
        EnviaComando(std::string(1, tresCasas ? '8' : '\x09') + BmT(Codigo, 13) + BmT(descricao, 29) + AliquotaECF +
                     quantidade + preco + desconto);
    }
    // A new item changes the total of the coupon, so payments added up so far and partial values
    // no longer hold.
    fsTotalPago = 0;
    EsvaziaParciais();
}

// Sells an item with its tax data in one command of fixed positions. A field of the wrong width
// would shift those after it, so the order and the widths below belong together.
void TDAZaECFBematech::VendeItemEx(const TDAZaECFItemEx& i) {
    if (i.Qtd > 9999) throw EDAZaECFCMDInvalido("Quantidade deve ser inferior a 9999.");
    // Takes one character for a one-character position. An empty text gives none and would shift
    // the rest, so the caller has to fill these fields.
    auto primeiro = [](const std::string& s) { return s.substr(0, 1); };
    // Scales a number to units of its last decimal: a quantity of 1.5 with three decimals becomes
    // 1500, which then goes into seven digits.
    auto potencia = [](int casas) { return std::pow(10.0, casas); };
    const std::string cmd =
        std::string("\x0A") + BmT(i.Codigo, 14) + BmT(i.EAN13, 13) + BmT(i.Descricao, 120) + BmT(i.AliquotaICMS, 2) +
        BmT(i.Unidade, 2) +
        CampoUnidades(ValorInteiro(i.Qtd * potencia(i.CasasDecimaisQtde), 0, kCampoQuantidade), i.CasasDecimaisQtde, 7,
                      kCampoQuantidade) +
        CampoUnidades(ValorInteiro(i.ValorUnitario * potencia(i.CasasDecimaisValor), 0, kCampoValorUnitario),
                      i.CasasDecimaisValor, 8, kCampoValorUnitario) +
        std::string(1, i.ArredondaTrunca) + primeiro(i.TipoDescontoAcrescimo) +
        BmV(i.ValorDescontoAcrescimo, 2, 8, kCampoDescontoAcrescimoItem) + BmT(i.NCM, 8) + BmT(i.CFOP, 4) +
        BmT(i.CST_ICMS, 2) + IntToStr(i.OrigemProduto) + BmT(i.CSOSN, 3) +
        BmV(i.ValorBaseCalculoSN, 2, 8, "ValorBaseCalculoSN") + BmV(i.ValorICMSRetidoSN, 2, 8, "ValorICMSRetidoSN") +
        BmT(i.InformacaoAdicional, 80) + primeiro(i.DescontoAcrescimo) + BmZ(i.CodigoIBGE, 7) +
        IntToStr(i.ModalidadeBCICMS) + BmV(i.PercentualReducaoBCICMS, 2, 4, "PercentualReducaoBCICMS") +
        IntToStr(i.ModalidadeBCICMSST) + BmV(i.PercentualMargemICMSST, 2, 4, "PercentualMargemICMSST") +
        BmV(i.PercentualReducaoBCICMSST, 2, 4, "PercentualReducaoBCICMSST") +
        BmV(i.ValorReducaoBCICMSST, 2, 15, "ValorReducaoBCICMSST") + BmV(i.AliquotaICMSST, 2, 4, "AliquotaICMSST") +
        BmV(i.ValorICMSST, 2, 15, "ValorICMSST") + BmV(i.ValorICMSDesonerado, 2, 15, "ValorICMSDesonerado") +
        BmN(i.MotivoDesoneracaoICMS, 2) + BmV(i.AliquotaCalculoCreditoSN, 2, 4, "AliquotaCalculoCreditoSN") +
        BmV(i.ValorCreditoICMSSN, 2, 15, "ValorCreditoICMSSN") + BmV(i.TotalDosTributos, 2, 8, "TotalDosTributos") +
        BmT(i.CST_PIS, 2) + BmV(i.BaseCalculoPIS, 2, 15, "BaseCalculoPIS") + BmV(i.AliquotaPIS, 2, 4, "AliquotaPIS") +
        BmV(i.ValorPIS, 2, 15, "ValorPIS") + BmV(i.QuantidadeVendidaPIS, 2, 15, "QuantidadeVendidaPIS") +
        BmV(i.ValorAliquotaPIS, 2, 15, "ValorAliquotaPIS") + BmT(i.CST_COFINS, 2) +
        BmV(i.BaseCalculoCOFINS, 2, 15, "BaseCalculoCOFINS") + BmV(i.AliquotaCOFINS, 2, 4, "AliquotaCOFINS") +
        BmV(i.ValorCOFINS, 2, 15, "ValorCOFINS") + BmV(i.QuantidadeVendidaCOFINS, 2, 15, "QuantidadeVendidaCOFINS") +
        BmV(i.ValorAliquotaCOFINS, 2, 15, "ValorAliquotaCOFINS");
    EnviaComando(cmd);
    fsTotalPago = 0;
    EsvaziaParciais();
    // Keeps the digits alone, so "17.001.00" becomes "1700100". The code is sent after the sale
    // because its command names the item by the number the printer has just given it.
    std::string cest;
    for (char c : i.CEST)
        if (c >= '0' && c <= '9') cest += c;
    if (!cest.empty()) EnviaComando(">_C" + BmN(NumUltItem(), 3) + BmZ(cest, 7));
}

void TDAZaECFBematech::DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo,
                                                     const std::string& DescontoAcrescimo,
                                                     const std::string& TipoDescontoAcrescimo, int NumItem) {
    // Other printers get no command and the caller no error, here and in
    // CancelaDescontoAcrescimoItem.
    if (!fs25MFD) return;
    // 0 stands for the last item sold.
    if (NumItem == 0) NumItem = NumUltItem();
    // A percentage takes four digits and an amount eight.
    const std::string valor =
        TipoDescontoAcrescimo == "%" ? BmV(ValorDescontoAcrescimo, 2, 4, kCampoDescontoAcrescimoItem)
                                     : BmV(ValorDescontoAcrescimo, 2, 8, kCampoDescontoAcrescimoItem);
    EnviaComando(std::string("]") + (DescontoAcrescimo == "A" ? "A" : "D") + BmN(NumItem, 3) + valor);
}

void TDAZaECFBematech::CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) {
    if (!fs25MFD) return;
    if (NumItem == 0) NumItem = NumUltItem();
    // The letter says which adjustment to remove: "A" for a surcharge, anything else for a
    // discount.
    EnviaComando(std::string("r") + (TipoAcrescimoDesconto == "A" ? "A" : "D") + BmN(NumItem, 3));
}

void TDAZaECFBematech::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    // The sign travels in the letter and the amount goes without it: -5.00 is sent as "d" and 5.00
    // as "a". Zero counts as "a", so a subtotal without adjustment uses the same command.
    EnviaComando(std::string(" ") + (DescontoAcrescimo >= 0 ? "a" : "d") +
                 BmV(std::fabs(DescontoAcrescimo), 2, 14, kCampoDescontoAcrescimoSubtotal));
    fsTotalPago = 0;
    EsvaziaParciais();
}

void TDAZaECFBematech::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                       bool, int) {
    EnviaComando("H" + CodFormaPagto + BmV(Valor, 2, 14, kCampoPagamento) + Observacao.substr(0, 80));
    // Added after the command, so a refused payment is not counted. Selling, subtotalling, closing
    // and cancelling set the sum back to zero.
    fsTotalPago += RoundHalfEven(Valor, 2);
}

// Closes the coupon with a message made of the consumer, the caller's note and the operator, in
// that order. FechaNaoFiscal uses it as well on fs25MFD printers.
void TDAZaECFBematech::FechaCupom(const std::string& Observacao, int) {
    TDAZaECFConsumidor& c = Consumidor();
    std::string texto;
    // Skipped when the consumer already went out at the opening, so the data is not printed twice.
    // Name and address depend on the document here too.
    if (!c.Enviado() && !c.Documento().empty()) {
        texto += "CNPJ/CPF: " + CodificarPaginaDeCodigoECF(c.Documento()) + "\n";
        if (!c.Nome().empty()) {
            texto += "Nome: " + CodificarPaginaDeCodigoECF(c.Nome()) + "\n";
            if (!c.Endereco().empty()) texto += "Endereco: " + CodificarPaginaDeCodigoECF(c.Endereco()) + "\n";
        }
    }
    texto += Observacao;
    if (!Operador().empty()) {
        if (!texto.empty()) texto += "\n";
        texto += "Operador: " + CodificarPaginaDeCodigoECF(Operador());
    }
    // The message has to end in a line break; with nothing to print it is a single line break.
    if (texto.empty() || texto.back() != '\n') texto += "\n";
    SetAguardaImpressao(true);
    // The cut comes after the parts are joined, so a long note costs the end of the message, where
    // the operator stands.
    EnviaComando("\"" + texto.substr(0, 492), 15);
    fsTotalPago = 0;
}

// Cancels the coupon, first bringing the printer to a state where it can be cancelled. Errors in
// that preparation are ignored, because the answer to the cancel command itself decides.
void TDAZaECFBematech::CancelaCupom(int) {
    const std::string r17 = RetornaInfoECF("17");
    // An empty answer counts as no bits set, which leads into the preparation below and not past
    // it.
    const int b = r17.empty() ? 0 : uint8_t(r17[0]);
    if (!(b & 0x20)) {
        if (fs25MFD) {
            int d = 0;
            try {
                const std::string r65 = RetornaInfoECF("65");
                d = r65.empty() ? 0 : uint8_t(r65[0]);
            } catch (const Exception&) {
                d = 0;
            }
            if (d & 0x40) {
                try {
                    SetAguardaImpressao(true);
                    EnviaComando("f", 5);
                } catch (const Exception&) {
                }
            }
        } else if (b & 0x01) {
            // Sells a dummy item of 0.01 on printers without fs25MFD when bit 0x01 is set, so that
            // the cancel command below finds an item in the coupon.
            try {
                VendeItem("00000", "CUPOM SERA CANCELADO", "NN", 1, 0.01, 0, "", "%", "D", -1);
            } catch (const Exception&) {
            }
        }
    }
    SetAguardaImpressao(true);
    EnviaComando("\x0E", 15);
    fsTotalPago = 0;
    EsvaziaParciais();
    // A report or voucher may still be open after the cancel. MFD printers are asked for their
    // state first; the others simply get the close command, and its error is ignored.
    if (!fpMFD || Estado() == estRelatorio) {
        try {
            FechaRelatorio();
        } catch (const Exception&) {
        }
    }
}

// This command takes the item number in four digits, while the item discount commands take three.
void TDAZaECFBematech::CancelaItemVendido(int NumItem) { EnviaComando("\x1F" + BmN(NumItem, 4)); }

// ---- non-fiscal receipt ----

void TDAZaECFBematech::AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome,
                                     const std::string& Endereco) {
    // Only fs25MFD printers open the receipt now. For the others the methods below just collect
    // item, value and payment, and FechaNaoFiscal sends them in one command.
    if (fs25MFD) {
        const std::string doc = Trim(CPF_CNPJ);
        std::string campos;
        if (doc.empty()) {
            campos = doc + Nome + Endereco;
        } else if (Nome.empty()) {
            campos = BmT(doc, 29) + Nome + Endereco;
        } else {
            // Document and name are padded to their widths so that the next field starts in its
            // place; an empty address adds nothing, and the command ends after the name.
            campos = BmT(doc, 29) + BmT(Nome, 30) + (Endereco.empty() ? Endereco : BmT(Endereco, 80));
        }
        SetAguardaImpressao(true);
        EnviaComando("M" + campos, 5);
    }
    fsNFValor = 0;
    fsNFCodCNF.clear();
    EsvaziaParciais();
}

void TDAZaECFBematech::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string&) {
    if (fs25MFD) {
        // "SA" and "SU" are replaced by the numbers this command expects; other codes pass
        // unchanged.
        const std::string codigo = CodCNF == "SA" ? "29" : CodCNF == "SU" ? "30" : CodCNF;
        EnviaComando("N" + codigo + BmV(Valor, 2, 14, kCampoNaoFiscal));
        fsNFValor = 0;
        fsNFCodCNF.clear();
    } else {
        // The single command has room for one item, so a second one is refused instead of
        // replacing the first.
        if (!fsNFCodCNF.empty()) throw EDAZaECFErro("Essa versão de ECF apenas permite o registro de 1 Item não Fiscal");
        fsNFCodCNF = CodCNF;
        fsNFValor = Valor;
    }
    EsvaziaParciais();
}

void TDAZaECFBematech::SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string&) {
    if (fs25MFD) {
        EnviaComando(std::string("O") + (DescontoAcrescimo >= 0 ? "a" : "d") +
                     BmV(std::fabs(DescontoAcrescimo), 2, 14, kCampoDescontoAcrescimoSubtotal));
        EsvaziaParciais();
    } else {
        fsNFValor += DescontoAcrescimo;
        // The saved value does not fall below zero: 10.00 with an adjustment of -12.00 becomes 0,
        // and FechaNaoFiscal then sends nothing.
        if (!(fsNFValor > 0)) fsNFValor = 0;
    }
}

void TDAZaECFBematech::EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor,
                                                const std::string& Observacao, bool ImprimeVinculado) {
    if (fs25MFD) {
        fsNFCodFPG.clear();
        EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, 0);
    } else {
        // Just the payment code is kept, a later one replacing it; the receipt goes out with the
        // value of its item.
        fsNFCodFPG = CodFormaPagto;
    }
    EsvaziaParciais();
}

void TDAZaECFBematech::FechaNaoFiscal(const std::string& Observacao, int) {
    if (fs25MFD) {
        FechaCupom(Observacao, 0);
    } else if (!fsNFCodFPG.empty() && !fsNFCodCNF.empty() && fsNFValor > 0) {
        NaoFiscalCompleto(fsNFCodCNF, fsNFValor, fsNFCodFPG, Observacao, 0);
    }
    EsvaziaParciais();
}

void TDAZaECFBematech::CancelaNaoFiscal() {
    // On the other printers the receipt has not been sent before its close, so there is nothing to
    // cancel there.
    if (fs25MFD) EnviaComando("Q");
}

void TDAZaECFBematech::NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                                         const std::string& Obs, int IndiceBMP) {
    if (fs25MFD) {
        TDAZaECFClass::NaoFiscalCompleto(CodCNF, Valor, CodFormaPagto, Obs, IndiceBMP);
    } else {
        // The command carries the payment's description, not its code, so the code has to be found
        // in the registered list first.
        TDAZaECFFormaPagamento* fpg = AchaFPGIndice(CodFormaPagto);
        if (!fpg) throw EDAZaECFErro("Forma de pagamento: " + CodFormaPagto + " não encontrada");
        SetAguardaImpressao(true);
        EnviaComando("\x19" + CodCNF + BmV(Valor, 2, 14, kCampoNaoFiscal) +
                         BmT(CodificarPaginaDeCodigoECF(fpg->Descricao), 16),
                     13);
    }
    EsvaziaParciais();
}

// ---- management report and linked voucher ----

void TDAZaECFBematech::AbreRelatorioGerencial(int Indice) {
    // A numbered report needs an MFD printer and an index above 0; otherwise the general report is
    // opened. The index is looked up before sending, so an unknown one is refused without reaching
    // the printer.
    if (fpMFD && Indice > 0) {
        const std::string indice = BmN(Indice, 2);
        if (!AchaRGIndice(indice)) throw EDAZaECFErro("Relatório Gerencial: " + indice + " não foi cadastrado.");
        SetAguardaImpressao(true);
        EnviaComando("S" + indice, 10);
    } else {
        SetAguardaImpressao(true);
        EnviaComando("\x14", 30);
    }
}

// Sends text of a report or voucher, with Prefixo as the command in front of each block. Thermal
// printers get blocks of several lines; the others go line by line through ImprimeLinhaALinha.
void TDAZaECFBematech::ImprimeBlocos(const std::string& Linha, const std::string& Prefixo, bool Relatorio) {
    std::string texto;
    for (const std::string& l : AjustaLinhas(Linha, fpColunas)) texto += l + "\n";
    if (!fpTermica) {
        ImprimeLinhaALinha(texto, Prefixo);
        return;
    }
    // At least 1, so that a block cut by columns is not empty and the loop below moves forward.
    const size_t colunas = size_t(std::max(fpColunas, 1));
    size_t pos = 0;
    while (pos < texto.size()) {
        const size_t resta = texto.size() - pos;
        size_t tamanho = resta;
        if (resta > 620) {
            // Looks for the last line break within the next 620 bytes, so that a block ends on a
            // whole line. With lines of 49 bytes including the break, 12 fit, making 588 bytes.
            // Without a break in that range, one row of columns is sent.
            const size_t lf = texto.rfind('\n', pos + 619);
            tamanho = lf != std::string::npos && lf >= pos ? lf - pos + 1 : colunas;
        }
        const std::string bloco = texto.substr(pos, tamanho);
        // One unit of timeout for every four lines: 12 lines give 3. Waiting for the print starts
        // at 16 lines, where the result is 4.
        const int lTimeOut = int(std::count(bloco.begin(), bloco.end(), '\n') / 4);
        if (lTimeOut > 3) SetAguardaImpressao(true);
        EnviaComando(Prefixo + bloco, lTimeOut);
        pos += bloco.size();
        // A block cut at the full width has no break of its own, and the break that follows it in
        // the text would print an empty line in a report, so it is skipped.
        if (Relatorio && bloco.size() == colunas && bloco.back() != '\n' && pos < texto.size() && texto[pos] == '\n')
            ++pos;
    }
}

void TDAZaECFBematech::LinhaRelatorioGerencial(const std::string& Linha, int) { ImprimeBlocos(Linha, "\x14", true); }

void TDAZaECFBematech::AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                          const std::string&, double Valor) {
    TDAZaECFFormaPagamento* fpg = AchaFPGIndice(CodFormaPagto);
    if (!fpg) throw EDAZaECFErro("Forma de Pagamento: " + CodFormaPagto + " não foi cadastrada.");
    const std::string descricao = BmT(CodificarPaginaDeCodigoECF(fpg->Descricao), 16);
    // The form with value and COO needs fs25MFD or a version above 309. If the printer refuses it,
    // the exception is dropped and the short form below, with just the description, is tried.
    if (Valor > 0 && (fs25MFD || StrToIntDef(Trim(NumVersao()), 0) > 309)) {
        // A value that does not fit is refused, not left out by the voucher without value below.
        const std::string valor = BmV(Valor, 2, 14, kCampoVinculado);
        try {
            SetAguardaImpressao(true);
            EnviaComando("B" + descricao + valor + BmZ(COO, 6), 10);
            return;
        } catch (const Exception&) {
        }
    }
    SetAguardaImpressao(true);
    EnviaComando("B" + descricao, 10);
}

void TDAZaECFBematech::LinhaCupomVinculado(const std::string& Linha) { ImprimeBlocos(Linha, "C", false); }

void TDAZaECFBematech::FechaRelatorio() {
    SetAguardaImpressao(true);
    EnviaComando("\x15", 10);
}

// ---- readings ----

std::string TDAZaECFBematech::ComandoLinhas(const std::string& cmd, int lTimeOut, std::vector<std::string>& Linhas) {
    // Has to be set before the command is sent, since it concerns the answer to it.
    fsBytesResp = -1;
    const std::string r = EnviaComando(cmd, lTimeOut);
    BmComoLinhas(r, Linhas);
    return r;
}

void TDAZaECFBematech::LeituraX() {
    SetAguardaImpressao(true);
    // Printers without MFD get twice the time.
    EnviaComando("\x06", fpMFD ? 20 : 40);
}

void TDAZaECFBematech::LeituraXSerial(std::vector<std::string>& Linhas) {
    // Cleared ahead of the command, so a failed reading leaves an empty list and not the lines of
    // an earlier one.
    Linhas.clear();
    ComandoLinhas("E", 10, Linhas);
}

void TDAZaECFBematech::ReducaoZ(TDateTime DataHora) {
    std::string cmd = "\x05";
    // With no date the command goes alone; otherwise twelve digits follow, date and time without
    // separators.
    if (!DataHora.IsZero()) cmd += FormatDateTime("ddmmyyhhnnss", DataHora);
    SetAguardaImpressao(true);
    EnviaComando(cmd, fpMFD ? 30 : 40);
}

void TDAZaECFBematech::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) {
    SetAguardaImpressao(true);
    // The timeout grows with the range: reductions 1 to 50 give 49 + 80 = 129. The letter chooses
    // the output: "I" or "i" prints, "R" or "r" in the serial forms returns the text, with lower
    // case for the simplified reading.
    EnviaComando("\x08" + BmN(ReducaoInicial, 6) + BmN(ReducaoFinal, 6) + (Simplificada ? "i" : "I"),
                 ReducaoFinal - ReducaoInicial + 80);
}

void TDAZaECFBematech::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) {
    SetAguardaImpressao(true);
    // Dates take six digits like the reduction numbers, so both forms share one layout.
    EnviaComando("\x08" + BmDDMMYY(DataInicial) + BmDDMMYY(DataFinal) + (Simplificada ? "i" : "I"),
                 BmDias(DataInicial, DataFinal) + 80);
}

void TDAZaECFBematech::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal,
                                                  std::vector<std::string>& Linhas, bool Simplificada) {
    // Sending over the serial line is given less time than printing: reductions 1 to 100 give 99 /
    // 2 = 49, plus 30, which is 79.
    ComandoLinhas("\x08" + BmN(ReducaoInicial, 6) + BmN(ReducaoFinal, 6) + (Simplificada ? "r" : "R"),
                  (ReducaoFinal - ReducaoInicial) / 2 + 30, Linhas);
}

void TDAZaECFBematech::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                                  std::vector<std::string>& Linhas, bool Simplificada) {
    ComandoLinhas("\x08" + BmDDMMYY(DataInicial) + BmDDMMYY(DataFinal) + (Simplificada ? "r" : "R"),
                  BmDias(DataInicial, DataFinal) / 2 + 30, Linhas);
}

void TDAZaECFBematech::LeituraMFDSerial(int COOInicial, int COOFinal, std::vector<std::string>& Linhas,
                                        TDAZaECFTipoDocumentoSet) {
    const std::string prop = Prop();
    // Two units for each coupon in the range: 100 to 150 gives 100 + 30 = 130.
    ComandoLinhas(">EC" + BmN(COOInicial, 6) + BmN(COOFinal, 6) + prop, 2 * (COOFinal - COOInicial) + 30, Linhas);
}

void TDAZaECFBematech::LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                        TDAZaECFTipoDocumentoSet) {
    ComandoLinhas(">ED" + BmDDMMYY(DataInicial) + BmDDMMYY(DataFinal), BmDias(DataInicial, DataFinal) / 2 + 30, Linhas);
}

// ---- printer functions ----

void TDAZaECFBematech::AbreGaveta() {
    // The literal is split because "d" is a hexadecimal digit and would otherwise be read as part
    // of the escape.
    EnviaComando("\x16" "d");
    Dorme(100);
}

// The command carries no wanted state, it switches over; the form with a parameter compares with
// the current state first and sends nothing when they agree.
void TDAZaECFBematech::MudaHorarioVerao() { EnviaComando("\x12"); }

void TDAZaECFBematech::MudaHorarioVerao(bool EHorarioVerao) {
    if (EHorarioVerao != HorarioVerao()) MudaHorarioVerao();
}

void TDAZaECFBematech::MudaArredondamento(bool Arredondar) {
    // A char is appended, not a string, so that the zero byte really becomes part of the command.
    EnviaComando(std::string("'") + (Arredondar ? '\x01' : '\0'));
}

void TDAZaECFBematech::CortaPapel(bool CorteParcial) {
    if (!fpMFD) {
        TDAZaECFClass::CortaPapel(CorteParcial);
        return;
    }
    // On MFD printers the cut travels as a line of a report, so outside an open report nothing is
    // sent.
    if (Estado() != estRelatorio) return;
    try {
        LinhaRelatorioGerencial(std::string("\x1B") + (CorteParcial ? "m" : "w"), 0);
        Dorme(100);
    } catch (const Exception&) {
        // Same status bit as in VendeItem: when it is set the base class does the cut instead, and
        // when it is clear the error goes to the caller.
        if (!(fsST1 & 0x04)) throw;
        TDAZaECFClass::CortaPapel(CorteParcial);
    }
}

void TDAZaECFBematech::ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                                     const std::string& Cidade, TDateTime Data, const std::string& Observacao) {
    // The bank must be a number, which becomes the three-digit key for finding its cheque model.
    const std::string banco = BmN(StrToInt(Trim(Banco)), 3);
    // The models are read at the first cheque and then kept. A missing file raises no error here;
    // the search below then reports that the bank has no model.
    if (fsModelosCheque.Count() == 0) {
        const std::string arquivo = (PathDLL().empty() ? ProgramFolder::Path() + "/" : PathDLL()) + "DAZaCHQModelos.txt";
        if (std::filesystem::exists(arquivo)) fsModelosCheque.CarregaArquivo(arquivo);
    }
    const TDAZaCHQModelo* modelo = fsModelosCheque.AchaModeloBanco(banco);
    if (!modelo) throw EDAZaECFErro("Modelo de cheque do Banco: " + banco + " não encontrado");
    std::string posicoes;
    // Each position is sent as one raw byte, so it has to lie between 0 and 255.
    for (int p : modelo->Posicoes()) posicoes += char(uint8_t(p));
    EnviaComando("9" + BmV(std::fabs(Valor), 2, 14, kCampoCheque) + BmT(Favorecido, 45) + BmR(Cidade, 27) +
                 FormatDateTime("ddmmyyyy", Data) + posicoes + Observacao.substr(0, 120));
}

void TDAZaECFBematech::CancelaImpressaoCheque() { EnviaComando(">1"); }

void TDAZaECFBematech::ImpactoAgulhas(int NivelForca) {
    if (fs25MFD || StrToIntDef(Trim(NumVersao()), 0) < 310)
        throw EDAZaECFErro("Comando para aumentar o impacto das agulhas não disponível neste modelo de ECF.");
    // The force is brought into the range 1 to 3: 0 is sent as "1" and 7 as "3".
    EnviaComando(std::string("|") + char('0' + std::clamp(NivelForca, 1, 3)));
}

void TDAZaECFBematech::IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) {
    // The MD5 goes first, although it is the second parameter, and both texts take 42 characters.
    fsPAF = BmT(MD5, 42) + BmT(NomeVersao, 42);
    EnviaComando(">@" + fsPAF);
}

// Tries to bring the printer out of an error: the driver's own command, a pause, the general
// recovery of the base class, and last the cancelling of a coupon still open. Failures of the
// driver's own steps are ignored so that the next one still runs.
void TDAZaECFBematech::CorrigeEstadoErro(bool Reducao) {
    try {
        EnviaComando("F");
    } catch (const Exception&) {
    }
    Dorme(200);
    TDAZaECFClass::CorrigeEstadoErro(Reducao);
    const TDAZaECFEstado e = Estado();
    if (e == estVenda || e == estPagamento) {
        // Whether the opening succeeds does not matter; the cancel that follows is attempted in
        // both cases.
        try {
            AbreCupom();
        } catch (const Exception&) {
        }
        try {
            CancelaCupom(0);
        } catch (const Exception&) {
        }
    }
}

// ---- tags ----

std::string TraduzirTagBematech(const std::string& ATag) {
    // The length is stored beside the bytes because "</s>" ends in a zero byte, which a search for
    // the end of the string would leave out. Some literals are split so that a following letter or
    // digit is not read as part of the escape.
    static const struct {
        const char* tag;
        const char* bytes;
        size_t tamanho;
    } tabela[] = {{"<e>", "\x0E", 1},     {"</e>", "\x14", 1},   {"<n>", "\x1B" "E", 2},  {"</n>", "\x1B" "F", 2},
                  {"<s>", "\x1B-\x01", 3}, {"</s>", "\x1B-\0", 3}, {"<c>", "\x1B\x0F", 2}, {"</c>", "\x12", 1},
                  {"<i>", "\x1B" "4", 2},  {"</i>", "\x1B" "5", 2}};
    for (const auto& t : tabela)
        if (ATag == t.tag) return std::string(t.bytes, t.tamanho);
    // An unknown tag gives an empty text.
    return {};
}

// Builds the printer bytes for a bar code: width, height, margin, text option, then type, length
// and content. A tag that is not in the table returns its content unchanged.
std::string TraduzirTagBlocoBematech(const std::string& ATag, const std::string& Conteudo, TDAZaECFClass& ECF,
                                     bool RegrasBematech) {
    static const struct {
        const char* tag;
        char tipo;
        size_t fixo;     // the content as zero-padded to fixo digits; 0: as trimmed
        bool asterisco;  // Code 39 and Codabar
    } tabela[] = {{"<ean8>", 'D', 7, false},     {"<ean13>", 'C', 12, false}, {"<inter>", 'F', 0, false},
                  {"<code39>", 'E', 0, true},   {"<code93>", 'H', 0, false}, {"<code128>", 'I', 0, false},
                  {"<upca>", 'A', 11, false},   {"<codabar>", 'G', 0, true}, {"<msi>", '\x82', 0, false}};
    const auto* it = std::find_if(std::begin(tabela), std::end(tabela), [&](const auto& t) { return ATag == t.tag; });
    if (it == std::end(tabela)) return Conteudo;
    // Short numbers are filled with zeros: "12345" in <ean8> becomes "0012345". Longer ones are
    // not cut.
    std::string conteudo = it->fixo ? BmZ(Conteudo, it->fixo) : Trim(Conteudo);
    // Code 39 and Codabar get an asterisk at each end, added only where missing: "ABC" becomes
    // "*ABC*". Up to version 10000 these two give an empty text, so nothing is printed for them.
    // Callers passing false skip both rules.
    if (it->asterisco && RegrasBematech) {
        if (StrToIntDef(Trim(ECF.NumVersao()), 0) <= 10000) return {};
        if (conteudo.empty() || conteudo.front() != '*') conteudo.insert(0, "*");
        // The size test covers a content that is just "*": that one character cannot serve as both
        // start and end, so the result is "**".
        if (conteudo.size() < 2 || conteudo.back() != '*') conteudo += '*';
    }
    const TDAZaECFConfigBarras& cfg = ECF.ConfigBarras();
    // 0 means not set and gives 2; other values are held between 2 and 4, so 1 becomes 2 and 6
    // becomes 4. The height works alike, with 50 as its default and 255 as the most one byte can
    // hold.
    const int largura = cfg.LarguraLinha == 0 ? 2 : std::clamp(cfg.LarguraLinha, 2, 4);
    const int altura = cfg.Altura == 0 ? 50 : std::clamp(cfg.Altura, 1, 255);
    const int margem = cfg.Margem;
    std::string b;
    b += "\x1Dw";
    b += char(largura);
    b += "\x1Dh";
    b += char(altura);
    b += "\x1Dk\x84";
    // The margin takes two bytes, the low one first: 300 is sent as 0x2C, 0x01.
    b += char(margem & 0xFF);
    b += char((margem >> 8) & 0xFF);
    b += "\x1DH";
    b += char(cfg.MostrarCodigo ? 0x02 : 0x00);
    b += "\x1Dk";
    b += it->tipo;
    // The length goes in one byte, so the content may have up to 255 characters.
    b += char(uint8_t(conteudo.size()));
    b += conteudo;
    return b;
}

std::string TDAZaECFBematech::TraduzirTag(const std::string& ATag) { return TraduzirTagBematech(ATag); }

std::string TDAZaECFBematech::TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) {
    // The driver's own tags use the rules for asterisks and version; the form with three
    // parameters lets a caller leave them out.
    return TraduzirTagBloco(ATag, Conteudo, true);
}

std::string TDAZaECFBematech::TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo,
                                               bool RegrasBematech) {
    return TraduzirTagBlocoBematech(ATag, Conteudo, *this, RegrasBematech);
}

}  // namespace vantre
