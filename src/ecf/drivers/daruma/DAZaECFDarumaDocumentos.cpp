// The Daruma driver's documents: the fiscal coupon, the non-fiscal voucher with cash withdrawal and
// supply, the management report and the linked voucher.
#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFMarcasKit.h"
#include "ecf/drivers/daruma/DAZaECFDaruma.h"
#include "ecf/drivers/daruma/DAZaECFDarumaComandos.h"

namespace vantre {

namespace {

// Turns each document operation into the frame that the printer's family understands and keeps the
// driver's state in step with it. The MFD family answers with numbers and totals, which go into
// fpRespostasComando and into fields such as fsNumCupom, fsSubTotal and fsTotalAPagar; for the
// older families the amount to pay is worked out here. A coupon runs through opening, items,
// subtotal, payments and closing, and a cancellation also closes a report left open. Report lines
// rely on fsTipoRel, set when a report or linked voucher is opened, to choose their command.
constexpr int kBlocoRelatorio = 619;

// Anything but exactly "D" counts as a surcharge, and in the next function anything but "%" counts
// as an amount.
bool EhDesconto(const std::string& DescontoAcrescimo) { return DescontoAcrescimo == "D"; }
bool EhPercentual(const std::string& TipoDescontoAcrescimo) { return TipoDescontoAcrescimo == "%"; }

// The first `n` bytes of a description without trailing blanks and control characters.
std::string DescricaoAte(const std::string& descricao, size_t n) { return TrimRight(descricao.substr(0, n)); }

// Expects lines ended by a bare LF, as a CR is put before every LF found.
std::string ComCRLF(const std::string& texto) { return StringReplaceAll(texto, "\n", "\r\n"); }

// A quantity field of the older families: the shortest decimal text, rounded to the decimals that
// fit, its separator replaced, padded on the left with "0". A quantity whose whole part does not
// fit is refused, never cut.
std::string CampoQuantidade(double qtd, int largura, const std::string& separador) {
    ValorConferido(qtd, kCampoQuantidade);
    // FloatToStr may write a decimal comma; the point makes the search below independent of that.
    auto texto = [](double v) { return StringReplaceAll(FloatToStr(v), ",", "."); };
    std::string t = texto(qtd);
    const size_t ponto = t.find('.');
    if (t.size() > size_t(largura) && ponto != std::string::npos) {
        // The whole part and the point are taken off the width: 12.34567 in 6 positions leaves 6 -
        // 3 = 3 decimals and becomes 12.346, or "12,346" with a comma as separator.
        const int decimais = std::max(0, largura - int(ponto + 1));
        t = texto(RoundHalfEven(qtd, decimais));
    }
    // Called for its check, not its result: a whole part still wider than the field is refused
    // here rather than cut by the substr below.
    if (t.size() > size_t(largura)) CampoValor(qtd, 0, largura, kCampoQuantidade);
    t = StringReplaceAll(t, ".", separador);
    if (t.size() < size_t(largura)) t.insert(0, size_t(largura) - t.size(), '0');
    return t.substr(0, size_t(largura));
}

// The consumer as the MFD commands carry it: document, name and address, each ended by FFh.
std::string BlocoConsumidor(TDAZaECFConsumidor& c, TDAZaECFClass& ecf) {
    // The texts are cut while still in UTF-8 and converted to the printer's code page afterwards.
    // The fields vary in length, so their FFh ends must be sent even when a field is empty.
    return ecf.CodificarPaginaDeCodigoECF(Utf8Left(c.Documento(), 20)) + TDAZaECFDarumaKit::FFh +
           ecf.CodificarPaginaDeCodigoECF(Utf8Left(c.Nome(), 30)) + TDAZaECFDarumaKit::FFh +
           ecf.CodificarPaginaDeCodigoECF(Utf8Left(c.Endereco(), 79)) + TDAZaECFDarumaKit::FFh;
}

}  // namespace

// Corrects the caller's index in place, leaving a value from 0 to 5. A negative index, or a text
// with a barcode tag, becomes 0, no bitmap. The frames that add '0' + IndiceBMP rely on this to
// get a single digit.
void TDAZaECFDaruma::VerificaIndiceBMP(int& IndiceBMP, const std::string& Texto) {
    if (IndiceBMP > 5) throw EDAZaECFErro("Indice do bitmap deve ser um valor entre 1 e 5, ou 0 para nenhum.");
    if (IndiceBMP < 0 || PossuiTagCodBarra(Texto)) IndiceBMP = 0;
}

// ---- coupon ----

void TDAZaECFDaruma::AbreCupom() {
    // What is known of the previous coupon is dropped before the command goes out, so a failed
    // opening does not leave the old numbers behind.
    fsSubTotal = 0;
    fsNumCupom.clear();
    fsNumCCF.clear();
    fsNumUltimoItem = 0;
    fpUltimaMsgPoucoPapel = TDateTime();
    SetAguardaImpressao(true);
    if (Familia() == famMFD) {
        // The consumer travels in the opening frame and is then marked as sent. The reply holds
        // the COO in positions 10 to 15 and the CCF in 16 to 21.
        const std::string r = EnviaComando(ComandoDaruma(opAbreCupom, famMFD) + BlocoConsumidor(Consumidor(), *this));
        Consumidor().SetEnviado(true);
        fpRespostasComando.Clear();
        fpRespostasComando.Define("COO", Trim(Copia(r, 10, 6)));
        fpRespostasComando.Define("CCF", Trim(Copia(r, 16, 6)));
        fsNumCupom = fpRespostasComando.Valor("COO");
        fsNumCCF = fpRespostasComando.Valor("CCF");
        // Sent after the coupon is open, and only in pre-sale mode on models above fs700M.
        if (ModoPreVenda() && fsModeloDaruma > fs700M) EnviaComando(CmdFS('C', 0xE2) + "1");
    } else {
        // No number is read from this reply, so fsNumCupom and fsNumCCF stay empty as cleared
        // above.
        EnviaComando(ComandoDaruma(opAbreCupom, Familia()), 8);
    }
    ZeraCupom();
}

// Builds one of five item frames by family, model, firmware version and quantity. The fields are
// made before the item command is sent, so a value that does not fit stops the sale before the
// item is registered. The last parameter is not used.
void TDAZaECFDaruma::VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF,
                               double Qtd, double ValorUnitario, double ValorDescontoAcrescimo,
                               const std::string& Unidade, const std::string& TipoDescontoAcrescimo,
                               const std::string& DescontoAcrescimo, int) {
    if (Qtd > 99999) throw EDAZaECFCMDInvalido("Quantidade deve ser inferior a 99999.");
    const bool desconto = EhDesconto(DescontoAcrescimo);
    const bool percentual = EhPercentual(TipoDescontoAcrescimo);
    switch (Familia()) {
        case famMFD: {
            const std::string codigo = CampoTexto(Codigo, 14), unidade = CampoTexto(Unidade, 3);
            const std::string descricao = DescricaoAte(Descricao, 233) + FFh;
            const std::string tamanho = DescricaoGrande() ? "00" : "18";
            // Quantity and price follow the configured decimals, but their widths of 7 and 8 stay
            // fixed, so more decimals leave room for fewer whole digits.
            const std::string qtd = CampoValor(Qtd, fpDecimaisQtd, 7, kCampoQuantidade);
            const std::string preco = CampoValor(ValorUnitario, fpDecimaisPreco, 8, kCampoValorUnitario);
            // The discount that follows the item is made with it, so that one that does not fit stops both.
            const std::string descontoAcrescimo =
                ValorDescontoAcrescimo > 0 ? CampoDescontoItemMFD(ValorDescontoAcrescimo, desconto, percentual)
                                           : std::string();
            // Twelve zeros mean no discount inside the item frame; the real one goes in a command
            // of its own below.
            const std::string descontoItem(12, '0');
            std::string cmd;
            // These models take the rounding choice as a letter inside the item frame: "A" to
            // round, "T" otherwise. The others need it set by a separate command before the item.
            if (fsModeloDaruma > fs700L || (fsModeloDaruma == fs700L && VersaoNumero() > 10000)) {
                cmd = CmdFS('F', 0xCF) + AliquotaECF + qtd + preco + descontoItem + tamanho + codigo + unidade +
                      (ArredondaItemMFD() ? "A" : "T") + descricao;
            } else {
                if (ArredondaItemMFD()) {
                    try {
                        EnviaComando(CmdFS('C', 0xDB) + "A");
                    } catch (const Exception&) {
                        // A printer that refuses the rounding command still sells the item; the
                        // flag is switched off so that the driver does not go on assuming
                        // rounding.
                        SetArredondaItemMFD(false);
                    }
                }
                cmd = CmdFS('F', 0xC9) + AliquotaECF + qtd + preco + descontoItem + tamanho + codigo + unidade +
                      descricao;
            }
            const std::string r = EnviaComando(cmd);
            fpRespostasComando.Clear();
            fpRespostasComando.Define("NumeroItem", Copia(r, 10, 3));
            fpRespostasComando.Define("ValorLiquido", Copia(r, 14, 11));
            // The printer numbers the item, and the discount below needs that number. If the
            // discount command fails, the item is already registered and fsNumUltimoItem points to
            // it.
            fsNumUltimoItem = NumeroDe(Copia(r, 10, 3));
            if (!descontoAcrescimo.empty())
                EnviaComando(CmdFS('F', 0xCA) + CampoNumerico(NumeroDe(Copia(r, 10, 3)), 3) + descontoAcrescimo);
            break;
        }
        case famFS2000: {
            SetArredondaItemMFD(false);
            std::string descontoItem(10, '0');
            // Ten characters in both forms. A 5% discount is "0" + "00000" + "0500"; a discount of
            // 1.50 is "1" + "000000150". Surcharges use "2" and "3" instead.
            if (ValorDescontoAcrescimo > 0)
                descontoItem =
                    percentual
                        ? std::string(desconto ? "0" : "2") + "00000" +
                              CampoValor(ValorDescontoAcrescimo, 2, 4, kCampoDescontoAcrescimoItem)
                        : std::string(desconto ? "1" : "3") +
                              CampoValor(ValorDescontoAcrescimo, 2, 9, kCampoDescontoAcrescimoItem);
            EnviaComando(CmdESC(0xCA) + AliquotaECF + CampoTexto(Codigo, 18) + descontoItem +
                         CampoValor(ValorUnitario, 3, 10, kCampoValorUnitario) +
                         CampoValor(Qtd, 3, 8, kCampoQuantidade) + CampoTexto(Unidade, 2) +
                         DescricaoAte(Descricao, 200) + FFh);
            break;
        }
        case famFS345: {
            SetArredondaItemMFD(false);
            const std::string codigo = CampoTexto(Codigo, 13), unidade = CampoTexto(Unidade, 2);
            // The discount goes as a percentage; an item of value 0 has none to give.
            double pct = 0;
            // An amount is turned into a share of the item's total: 1.00 off 2 units at 10.00 is 1
            // / 20 * 100 = 5%. The field holds two decimals, so 1.00 off a total of 3.00 goes as
            // 33.33%.
            if (percentual) {
                pct = ValorDescontoAcrescimo;
            } else if (ValorUnitario * Qtd != 0) {
                pct = ValorDescontoAcrescimo / (ValorUnitario * Qtd) * 100;
            } else if (ValorDescontoAcrescimo > 0) {
                // Without this an amount on an item of value zero would be lost silently, since no
                // percentage can express it.
                throw EDAZaECFCMDInvalido("Desconto em item de valor zero");
            }
            const std::string descontoItem =
                std::string(desconto ? "0" : "1") + CampoValor(pct, 2, 4, kCampoDescontoAcrescimoItem);
            const std::string descricao = DescricaoAte(Descricao, 174) + FFh;
            std::string cmd;
            // Versions below 345 take a price with 2 decimals and a fixed 30-character description
            // without FFh. Later ones choose by the third decimal of the quantity: 1.25 gives
            // 1250, divisible by 10, and goes as "001,25"; 1.255 gives 1255 and needs the frame
            // with 3 decimals.
            if (VersaoNumero() < 345)
                cmd = CmdESC(0xD7) + AliquotaECF + codigo + "000" + descontoItem +
                      CampoValor(ValorUnitario, 2, 9, kCampoValorUnitario) + CampoQuantidade(Qtd, 5, "") + unidade +
                      CampoTexto(Descricao, 30);
            else if (ValorInteiro(Qtd, 3, kCampoQuantidade) % 10 == 0)
                cmd = CmdESC(0xE1) + AliquotaECF + codigo + "000" + descontoItem +
                      CampoValor(ValorUnitario, 3, 9, kCampoValorUnitario) + CampoQuantidade(Qtd, 6, ",") + unidade +
                      descricao;
            else
                cmd = CmdESC(0xDF) + AliquotaECF + codigo + descontoItem +
                      CampoValor(ValorUnitario, 3, 10, kCampoValorUnitario) + CampoValor(Qtd, 3, 8, kCampoQuantidade) +
                      unidade + descricao;
            EnviaComando(cmd);
            break;
        }
    }
    ZeraCupom();
}

void TDAZaECFDaruma::DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                                   const std::string& TipoDescontoAcrescimo, int NumItem) {
    // Other families return silently: they take a discount inside the item frame and not
    // afterwards.
    if (Familia() != famMFD) return;
    EnviaComando(CmdFS('F', 0xCA) + CampoNumerico(NumItem, 3) +
                 CampoDescontoItemMFD(ValorDescontoAcrescimo, EhDesconto(DescontoAcrescimo),
                                      EhPercentual(TipoDescontoAcrescimo)));
}

// The item discount or surcharge of the MFD family: its kind, then a percentage or an amount.
std::string TDAZaECFDaruma::CampoDescontoItemMFD(double Valor, bool Desconto, bool Percentual) {
    // Twelve characters in both forms: 5% off is "0" + "0500" + seven zeros, and 1.50 off is "1" +
    // "00000000150". "0" and "1" are discounts, "2" and "3" surcharges; the even kinds are
    // percentages.
    return Percentual ? std::string(Desconto ? "0" : "2") + CampoValor(Valor, 2, 4, kCampoDescontoAcrescimoItem) +
                            "0000000"
                      : std::string(Desconto ? "1" : "3") + CampoValor(Valor, 2, 11, kCampoDescontoAcrescimoItem);
}

void TDAZaECFDaruma::CancelaItemVendido(int NumItem) {
    const std::string r = EnviaComando(ComandoDaruma(opCancelaItem, Familia()) + CampoNumerico(NumItem, 3));
    if (Familia() == famMFD) {
        fpRespostasComando.Clear();
        // The cancelled value starts at position 13 of this reply, but at position 10 in that of
        // the partial cancellation.
        fpRespostasComando.Define("ValorCancelado", Copia(r, 13, 11));
    }
}

void TDAZaECFDaruma::CancelaItemVendidoParcial(int NumItem, double Quantidade) {
    // Only the MFD family has the partial cancellation; on the others the call does nothing and
    // the item stays whole.
    if (Familia() != famMFD) return;
    const std::string r =
        EnviaComando(CmdFS('F', 0xCC) + CampoNumerico(NumItem, 3) +
                     CampoValor(Quantidade, fpDecimaisQtd, 7, kCampoQuantidade));
    fpRespostasComando.Clear();
    fpRespostasComando.Define("ValorCancelado", Copia(r, 10, 11));
}

void TDAZaECFDaruma::CancelaDescontoAcrescimoItem(int NumItem, const std::string&) {
    if (Familia() == famMFD) EnviaComando(CmdFS('F', 0xCD) + CampoNumerico(NumItem, 3));
}

void TDAZaECFDaruma::LegendaInmetroProximoItem() {
    if (Familia() == famMFD) EnviaComando(CmdFS('C', 0xD7) + "1");
}

void TDAZaECFDaruma::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    // The sign becomes a character and the amount goes positive: -2.50 is "1" with 000000000250.
    // Zero also goes as "1", a discount of nothing.
    const std::string campo =
        std::string(DescontoAcrescimo > 0 ? "3" : "1") +
        CampoValor(std::fabs(DescontoAcrescimo), 2, 12, kCampoDescontoAcrescimoSubtotal);
    const std::string r = EnviaComando(ComandoDaruma(opSubtotaliza, Familia()) + campo, 5);
    if (Familia() == famMFD) {
        fpRespostasComando.Clear();
        fpRespostasComando.Define("SubTotal", Copia(r, 10, 12));
        fsSubTotal = ValorDe(Copia(r, 10, 12));
    }
    fsEmPagamento = true;
    // The starting amount for the payments: on the older families EfetuaPagamento subtracts each
    // payment from it.
    fsTotalAPagar = Subtotal();
}

void TDAZaECFDaruma::CancelaDescontoAcrescimoSubTotal(char TipoAcrescimoDesconto) {
    if (Familia() != famMFD) return;
    // 'D' and 'A' become '0' and '1'; any other character is passed on as it came, so the
    // printer's own codes work too.
    const char c = TipoAcrescimoDesconto == 'D' ? '0' : TipoAcrescimoDesconto == 'A' ? '1' : TipoAcrescimoDesconto;
    EnviaComando(CmdFS('F', 0xD0) + c);
}

void TDAZaECFDaruma::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                     bool, int) {
    const std::string valor = CampoValor(Valor, 2, 12, kCampoPagamento);
    if (Familia() == famMFD) {
        const std::string r = EnviaComando(
            ComandoDaruma(opPagamento, famMFD) + CodFormaPagto + valor + Observacao.substr(0, 84) + FFh, 2);
        // Thirteen characters are read, the sign at position 10 and twelve digits after it, so the
        // amount still to pay comes from the printer and is not calculated.
        fsTotalAPagar = ValorDe(Copia(r, 10, 13));
        fpRespostasComando.Clear();
        // With '+' the twelve digits are kept with their leading zeros; otherwise they become a
        // plain negative number, so "-000000000500" is stored as "-500".
        fpRespostasComando.Define("Saldo", Caractere(r, 10) == '+'
                                               ? Copia(r, 11, 12)
                                               : IntToStr(-int64_t(LeCampoInteiro(Copia(r, 11, 12)))));
    } else {
        EnviaComando(ComandoDaruma(opPagamento, Familia()) + CodFormaPagto + valor + Observacao.substr(0, 48) + FFh, 2);
        // The printer's reply is not read here, so the amount is worked out. Rounding to 2
        // decimals keeps the tiny errors of repeated subtraction from building up.
        fsTotalAPagar = RoundHalfEven(fsTotalAPagar - Valor, 2);
    }
    fsEmPagamento = true;
    fsRet244.clear();
}

void TDAZaECFDaruma::EstornaPagamento(const std::string& CodFormaPagtoEstornar,
                                      const std::string& CodFormaPagtoEfetivar, double Valor,
                                      const std::string& Observacao) {
    if (Familia() != famMFD) return;
    // The method to reverse comes before the one that takes its place. The observation is cut at
    // the report block size, not at the 84 bytes of a payment.
    EnviaComando(CmdFS('F', 0xE4) + CodFormaPagtoEstornar + CodFormaPagtoEfetivar +
                 CampoValor(Valor, 2, 12, kCampoEstorno) +
                 Observacao.substr(0, kBlocoRelatorio) + FFh);
}

void TDAZaECFDaruma::FechaCupom(const std::string& Observacao, int IndiceBMP) {
    // Checked before the first command, so a bad index does not leave the coupon half closed.
    // Older families print no bitmap here and skip the check.
    if (Familia() == famMFD) VerificaIndiceBMP(IndiceBMP, Observacao);
    TDAZaECFConsumidor& c = Consumidor();
    // A printer that has the consumer already (or takes none now) refuses it: the coupon closes.
    IdentificaConsumidorNoFechamento(*this, [this, &c] {
        SetAguardaImpressao(true);
        // The conversion comes before the width is applied, so the field is measured in the bytes
        // that the printer receives.
        auto texto = [this](const std::string& t, int largura) {
            return CampoTexto(CodificarPaginaDeCodigoECF(t), largura);
        };
        // Version 010400 of the MFD family is excepted and falls to the last branch, which sends
        // the FS345 command with three fields of 84 characters.
        if (Familia() == famMFD && fsNumVersao != "010400")
            EnviaComando(ComandoDaruma(opConsumidor, famMFD) + BlocoConsumidor(c, *this));
        else if (Familia() == famFS2000)
            EnviaComando(ComandoDaruma(opConsumidor, famFS2000) +
                         CampoTexto(texto(c.Documento(), 27) + texto(c.Nome(), 42) + texto(c.Endereco(), 42), 153));
        else
            EnviaComando(ComandoDaruma(opConsumidor, famFS345) + texto(c.Nome(), 84) + texto(c.Endereco(), 84) +
                         texto(c.Documento(), 84));
    });
    std::string rodape = ComCRLF(Observacao) + FFh;
    SetAguardaImpressao(true);
    if (Familia() == famMFD) {
        // The bitmap escape goes ahead of the text: index 3 gives ESC 'B' '3'. FFh stays at the
        // very end to finish the frame.
        if (IndiceBMP > 0) rodape = std::string{ESC, 'B', char('0' + IndiceBMP)} + rodape;
        const std::string r = EnviaComando(ComandoDaruma(opFechaCupom, famMFD) + rodape, 5);
        fpRespostasComando.Clear();
        fpRespostasComando.Define("COO", Copia(r, 10, 6));
        fpRespostasComando.Define("TotalLiquido", Copia(r, 16, 12));
        fsNumCupom = Copia(r, 10, 6);
        // The final number and net total of the closing reply replace what was known during the
        // sale.
        fsSubTotal = ValorDe(Copia(r, 16, 12));
    } else {
        EnviaComando(ComandoDaruma(opFechaCupom, Familia()) + rodape, 10);
    }
    ZeraCupom();
}

void TDAZaECFDaruma::CancelaCupom(int) {
    // The end of printing is awaited after the printing commands, not after the register readings.
    if (Familia() == famMFD) {
        const std::string aberto = EnviaComando(CmdFS('R', 0xC8) + "046");
        // Position 6 of this register tells whether something can be cancelled; '0' stops here,
        // before any cancelling command is sent.
        if (Caractere(aberto, 6) == '0') throw EDAZaECFCMDInvalido("Não existe documento para cancelar.");
        try {
            const int ultimo = NumeroDe(Copia(EnviaComando(CmdFS('R', 0xC8) + "050"), 6, 6));
            // Walks down from the current number to the one after register 050: with 125 and 123
            // it handles 125 and then 124. Each round sends FS F D6h, the close that
            // FechaRelatorio uses for a document of kind 3, around the command that names the
            // number.
            for (int n = NumeroDe(NumCupom()); n > ultimo; --n) {
                EnviaComando(CmdFS('F', 0xD6), 15);
                EnviaComando(CmdFS('F', 0xDA) + CampoNumerico(n, 6) + std::string(3, FFh), 15);
                EnviaComando(CmdFS('F', 0xD6), 15);
            }
        } catch (const Exception&) {
        }
        // Reached even when the loop above failed, as its errors are ignored; whether the coupon
        // is cancelled is decided by the command that follows.
        SetAguardaImpressao(true);
        const std::string r = EnviaComando(ComandoDaruma(opCancelaCupom, famMFD), 15);
        fpRespostasComando.Clear();
        fpRespostasComando.Define("COO", Copia(r, 10, 6));
        fpRespostasComando.Define("CCF", Copia(r, 16, 6));
        fpRespostasComando.Define("ValorCancelado", Copia(r, 22, 12));
    } else {
        EnviaImprimindo(ComandoDaruma(opCancelaCupom, Familia()), 15);
    }
    ZeraCupom();
    // Closes a report or voucher still open after the cancellation. FechaRelatorio asks the
    // printer first, so it sends no closing when none is open.
    FechaRelatorio();
}

// ---- non-fiscal voucher ----

void TDAZaECFDaruma::AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome,
                                   const std::string& Endereco) {
    fsSubTotal = 0;
    // Older families get no opening frame; the first command sent to them is the one for the item.
    if (Familia() == famMFD)
        EnviaComando(CmdFS('F', 0xDB) + CodificarPaginaDeCodigoECF(Trim(CPF_CNPJ)) + FFh +
                     CodificarPaginaDeCodigoECF(Trim(Nome)) + FFh + CodificarPaginaDeCodigoECF(Trim(Endereco)) + FFh);
    fsRet244.clear();
}

void TDAZaECFDaruma::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) {
    // The MFD frame has no place for Obs; the older families take up to 40 bytes of it, ended by
    // FFh.
    if (Familia() == famMFD)
        EnviaComando(CmdFS('F', 0xDC) + CodCNF + CampoValor(Valor, 2, 11, kCampoNaoFiscal) + std::string(12, '0'));
    else
        EnviaComando(CmdESC(0xD9) + CodCNF + std::string(13, '0') + CampoValor(Valor, 2, 12, kCampoNaoFiscal) +
                     Obs.substr(0, 40) + FFh);
    fsRet244.clear();
}

void TDAZaECFDaruma::SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string&) {
    // On the older families nothing is sent, so a discount or surcharge given here has no effect
    // on them.
    if (Familia() == famMFD)
        EnviaComando(CmdFS('F', 0xDF) + (DescontoAcrescimo > 0 ? "3" : "1") +
                     CampoValor(std::fabs(DescontoAcrescimo), 2, 12, kCampoDescontoAcrescimoSubtotal));
    fsRet244.clear();
}

void TDAZaECFDaruma::EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor,
                                              const std::string& Observacao, bool ImprimeVinculado) {
    // The MFD family has a payment command of its own for this voucher. The others share the
    // coupon's payment, which also updates fsTotalAPagar.
    if (Familia() == famMFD)
        EnviaComando(CmdFS('F', 0xE1) + CodFormaPagto + CampoValor(Valor, 2, 12, kCampoPagamento) +
                     Observacao.substr(0, 84) + FFh);
    else
        EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, 0);
    fsRet244.clear();
}

void TDAZaECFDaruma::FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) {
    if (Familia() == famMFD) {
        VerificaIndiceBMP(IndiceBMP, Observacao);
        // The text is cut to 619 bytes before the bitmap prefix is added, so the prefix does not
        // take room from the text.
        std::string texto = ComCRLF(Observacao).substr(0, kBlocoRelatorio);
        if (IndiceBMP > 0) texto = std::string{ESC, 'B', char('0' + IndiceBMP)} + texto;
        EnviaComando(CmdFS('F', 0xE2) + texto + FFh);
    }
    // Cleared on every family, including those for which no closing command is sent here.
    fsEmPagamento = false;
    fsRet244.clear();
}

void TDAZaECFDaruma::CancelaNaoFiscal() {
    if (Familia() == famMFD)
        EnviaComando(CmdFS('F', 0xE5));
    else
        CancelaCupom(0);
    fsRet244.clear();
}

void TDAZaECFDaruma::CancelaItemNaoFiscal(int AItem) { EnviaComando(CmdFS('F', 0xDD) + CampoNumerico(AItem, 3)); }

// Runs a whole voucher through the component's methods instead of sending frames itself. Opening
// stands outside the try, so a voucher that did not open is not cancelled.
void TDAZaECFDaruma::NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                                       const std::string& Obs, int IndiceBMP) {
    VerificaIndiceBMP(IndiceBMP, Obs);
    TDAZaECFComponente& c = Componente();
    c.AbreNaoFiscal("", "", "");
    try {
        c.RegistraItemNaoFiscal(CodCNF, Valor, "");
        // A refused subtotal or payment does not stop the voucher; whether it succeeds is decided
        // by the closing, whose error does count.
        try {
            c.SubtotalizaNaoFiscal(0, "");
        } catch (const Exception&) {
        }
        try {
            c.EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, "", false);
        } catch (const Exception&) {
        }
        // Obs is decoded from the printer's code page here because it goes back in through the
        // component.
        c.FechaNaoFiscal(DecodificarPaginaDeCodigoECF(Obs), IndiceBMP);
    } catch (...) {
        // An error while cancelling is swallowed so that the caller receives the one that broke
        // the voucher.
        try {
            c.CancelaNaoFiscal();
        } catch (...) {
        }
        throw;
    }
}

void TDAZaECFDaruma::Sangria(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                             const std::string& DescricaoFPG, int IndiceBMP) {
    VerificaIndiceBMP(IndiceBMP, Obs);
    // The MFD family does the withdrawal in one command. The others go through the base class, the
    // only user of the two descriptions.
    if (Familia() != famMFD) {
        TDAZaECFClass::Sangria(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
        return;
    }
    const std::string prefixo = IndiceBMP > 0 ? std::string{ESC, 'B'} + IntToStr(IndiceBMP) : std::string();
    // Here the bitmap prefix counts towards the 619 bytes, so with a bitmap three bytes less of
    // Obs fit.
    EnviaComando(CmdFS('F', 0xE3) + CampoValor(Valor, 2, 11, kCampoNaoFiscal) +
                 (prefixo + Obs).substr(0, kBlocoRelatorio) + FFh);
}

void TDAZaECFDaruma::Suprimento(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                                const std::string& DescricaoFPG, int IndiceBMP) {
    VerificaIndiceBMP(IndiceBMP, Obs);
    // Follows the same split as Sangria; on the MFD family the command byte is ECh instead of E3h.
    if (Familia() != famMFD) {
        TDAZaECFClass::Suprimento(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
        return;
    }
    const std::string prefixo = IndiceBMP > 0 ? std::string{ESC, 'B'} + IntToStr(IndiceBMP) : std::string();
    EnviaComando(CmdFS('F', 0xEC) + CampoValor(Valor, 2, 11, kCampoNaoFiscal) +
                 (prefixo + Obs).substr(0, kBlocoRelatorio) + FFh);
}

// ---- management report and linked voucher ----

void TDAZaECFDaruma::AbreRelatorioGerencial(int Indice) {
    SetAguardaImpressao(true);
    if (Familia() != famMFD) {
        EnviaComando(ComandoDaruma(opAbreRelatorio, Familia()), 30);
        return;
    }
    // An index of 0 or less means the first report and is not looked up; a positive one must be
    // registered or the report does not open.
    std::string indice = "01";
    if (Indice > 0) {
        indice = CampoNumerico(Indice, 2);
        if (!AchaRGIndice(indice)) throw EDAZaECFErro("Relatório Gerencial: " + indice + " não foi cadastrado.");
    }
    EnviaComando(ComandoDaruma(opAbreRelatorio, famMFD) + indice, 5);
    // Set after the command, so a refused opening does not mark a report as open.
    fsTipoRel = 'G';
}

void TDAZaECFDaruma::LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) {
    std::string texto;
    // Lines are fitted to the paper width and joined with LF so that the MFD family can take
    // several of them in one frame.
    for (const std::string& l : AjustaLinhas(Linha, fpColunas)) texto += l + LF;
    if (Familia() != famMFD) {
        for (const std::string& l : AjustaLinhas(Linha, fpColunas))
            EnviaComando(ComandoDaruma(opLinhaRelatorio, Familia()) + l + LF);
        return;
    }
    VerificaIndiceBMP(IndiceBMP, Linha);
    // Asks the printer when the driver does not know which report is open, as after
    // FechaRelatorio. A reply other than "3" leads to the management report's command further
    // down.
    if (fsTipoRel != 'G' && fsTipoRel != 'V') {
        const std::string documento = Registro(56);
        fsTipoRel = documento == "4" ? 'G' : documento == "3" ? 'V' : ' ';
    }
    size_t inicio = 0;
    while (inicio < texto.size()) {
        const std::string resto = texto.substr(inicio);
        size_t tamanho = resto.size();
        // The block is cut just after the last LF within 619 bytes, so no line is split. With
        // lines of 48 characters plus LF, twelve fit: 12 * 49 = 588 bytes.
        if (tamanho > size_t(kBlocoRelatorio)) {
            const size_t lf = resto.substr(0, kBlocoRelatorio).rfind(LF);
            // With no LF to cut at, one paper width is taken; the minimum of 1 keeps the loop
            // advancing if fpColunas is 0.
            tamanho = lf == std::string::npos ? size_t(std::max(fpColunas, 1)) : lf + 1;
        }
        std::string bloco = resto.substr(0, tamanho);
        const int linhas = int(std::count(bloco.begin(), bloco.end(), LF));
        // One second for four lines, rounded down: the twelve lines above give 3. From sixteen
        // lines on, the end of printing is awaited as well.
        const int segundos = linhas / 4;
        if (segundos > 3) SetAguardaImpressao(true);
        // A block cut exactly at the paper width has already filled the line, so the LF that
        // follows is skipped; sending it would print an empty line.
        const bool pulaLF = tamanho == size_t(fpColunas) && bloco.back() != LF && tamanho < resto.size() &&
                            resto[tamanho] == LF;
        // Added after the size was fixed, so `inicio` advances by the text alone and no character
        // is lost.
        if (IndiceBMP > 0) bloco = std::string{ESC, 'B', char('0' + IndiceBMP)} + bloco;
        EnviaComando((fsTipoRel == 'V' ? CmdFS('F', 0xD5) : CmdFS('F', 0xE7)) + bloco + FFh, segundos);
        inicio += tamanho + (pulaLF ? 1 : 0);
    }
}

void TDAZaECFDaruma::AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                        const std::string& CodComprovanteNaoFiscal, double Valor) {
    std::string coo = Trim(COO);
    // Short numbers are padded to six digits, "123" to "000123"; a longer one is passed on whole.
    if (coo.size() < 6) coo.insert(0, 6 - coo.size(), '0');
    const std::string valor = CampoValor(Valor, 2, 12, kCampoVinculado);
    switch (Familia()) {
        case famMFD: {
            std::string codigo = Trim(CodFormaPagto);
            const bool letras = !codigo.empty() && std::all_of(codigo.begin(), codigo.end(), [](char ch) {
                return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
            });
            // A payment code made of letters becomes its place in the alphabet, judged by the
            // first letter in either case: "A" gives "01" and "c" gives "03". Other codes go as
            // they came.
            if (letras) codigo = CampoNumerico(std::toupper(static_cast<unsigned char>(codigo[0])) - 'A' + 1, 2);
            else codigo = CodFormaPagto;
            SetAguardaImpressao(true);
            EnviaComando(ComandoDaruma(opAbreVinculado, famMFD) + codigo + "01" + coo + valor +
                         BlocoConsumidor(Consumidor(), *this));
            Consumidor().SetEnviado(true);
            // Makes LinhaRelatorioGerencial use the linked voucher's command, as
            // LinhaCupomVinculado goes through that method.
            fsTipoRel = 'V';
            break;
        }
        case famFS345: {
            TDAZaECFFormaPagamento* fpg = AchaFPGIndice(CodFormaPagto);
            if (!fpg) throw EDAZaECFErro("Forma de Pagamento: " + CodFormaPagto + " não foi cadastrada.");
            TDAZaECFComprovanteNaoFiscal* vinculado = nullptr;
            // A voucher code that is given must exist. Without one, the linked voucher is found by
            // the payment method's description, so the two must be registered under matching
            // descriptions.
            if (!CodComprovanteNaoFiscal.empty()) {
                vinculado = AchaCNFVincIndice(CodComprovanteNaoFiscal);
                if (!vinculado)
                    throw EDAZaECFErro("Comprovante NÃO Fiscal Vinculado: " + CodComprovanteNaoFiscal +
                                       " não cadastrado.");
            } else {
                vinculado = AchaCNFVincDescricao(fpg->Descricao);
                if (!vinculado)
                    throw EDAZaECFErro("Não existe nenhum Comprovante NÃO Fiscal Vinculado com a Descrição: " +
                                       fpg->Descricao);
            }
            SetAguardaImpressao(true);
            // The order matters: the voucher's index comes before that of the payment method.
            EnviaComando(ComandoDaruma(opAbreVinculado, famFS345) + vinculado->Indice + fpg->Indice + coo + valor, 8);
            break;
        }
        case famFS2000:
            SetAguardaImpressao(true);
            EnviaComando(ComandoDaruma(opAbreVinculado, famFS2000) + CodFormaPagto + coo + valor, 8);
            break;
    }
}

void TDAZaECFDaruma::LinhaCupomVinculado(const std::string& Linha) { LinhaRelatorioGerencial(Linha, 0); }

// Asks the printer what is open instead of trusting the driver's own state, and sends nothing if
// there is nothing to close. It can therefore be called at any time, as CancelaCupom does.
void TDAZaECFDaruma::FechaRelatorio() {
    switch (Familia()) {
        case famMFD: {
            const std::string documento = Trim(Registro(56));
            // Each kind has its own closing: "2" gets the command that FechaNaoFiscal sends, "3"
            // is the linked voucher and "4" the management report.
            if (documento == "2") EnviaComando(CmdFS('F', 0xE2), 8);
            else if (documento == "3") EnviaComando(CmdFS('F', 0xD6), 8);
            else if (documento == "4") EnviaComando(CmdFS('F', 0xE8), 8);
            // Forgotten even when nothing was closed, so the next report line asks the printer
            // again.
            fsTipoRel = ' ';
            break;
        }
        case famFS2000: {
            // The state stands at position 7 here and at position 8 on the FS345 family, with
            // different codes: '2' to '5' here, '0' or '3' there. The two tests cannot be shared.
            const char c = Caractere(EnviaComando(ComandoDaruma(opEstado, famFS2000)), 7);
            if (c >= '2' && c <= '5') EnviaImprimindo(ComandoDaruma(opFechaRelatorio, famFS2000), 8);
            break;
        }
        case famFS345: {
            const char c = Caractere(EnviaComando(ComandoDaruma(opEstado, famFS345)), 8);
            if (c == '0' || c == '3') EnviaImprimindo(ComandoDaruma(opFechaRelatorio, famFS345), 8);
            break;
        }
    }
}

void TDAZaECFDaruma::SegundaViaVinculado() { EnviaComando(CmdFS('F', 0xD8)); }
void TDAZaECFDaruma::ReimpressaoVinculado() { EnviaComando(CmdFS('F', 0xD9)); }

}  // namespace vantre
