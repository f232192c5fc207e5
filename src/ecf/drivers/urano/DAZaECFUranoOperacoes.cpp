// The Urano driver's operations: the tables read from registers, the coupon with the consumer
// identified at its close, non-fiscal items, reports in 480-byte blocks and the readings.
#include <cmath>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFMarcasKit.h"
#include "ecf/drivers/urano/DAZaECFUrano.h"

namespace vantre {

// ---- tables ----

void TDAZaECFUrano::CarregaAliquotas() {
    TDAZaECFClass::CarregaAliquotas();
    // Registers 34 to 40 hold the rates. An unused one is skipped but still uses up its number: if
    // register 35 is blank, the rate in 36 keeps Indice "02".
    for (int i = 0; i <= 6; ++i) {
        const std::string r = RetornaInfoECF(CampoNumerico(34 + i, 2));
        // The untrimmed reply carries "S" at position 4 for an ISS rate; the trimmed one the rate.
        std::string t = Trim(r);
        // Rates come with a decimal comma, unlike the point that RetornaValor handles.
        const size_t virgula = t.find(',');
        if (virgula != std::string::npos) t[virgula] = DecimalSeparator;
        double aliquota = 0;
        // Blank, non-numeric and zero rates are not added to the list.
        if (!TryStrToFloat(t, aliquota) || aliquota <= 0) continue;
        TDAZaECFAliquota& a = fpAliquotas->New();
        a.Indice = CampoNumerico(i, 2);
        a.Aliquota = aliquota;
        // Looked up in fpRespostaComando because trimming has shifted the positions in r. It must
        // happen before the next register is read, since each command clears that buffer; the size
        // test covers a short reply.
        if (fpRespostaComando.size() >= 5 && fpRespostaComando[4] == 'S') a.SetTipo('S');
    }
}

void TDAZaECFUrano::LerTotaisAliquota() {
    TDAZaECFAliquotas& lista = Aliquotas();
    for (int k = 0; k < lista.Count(); ++k) lista[k].Total = RetornaValor(6 + k);
}

TDAZaECFAliquota* TDAZaECFUrano::AchaICMSAliquota(std::string& AliquotaICMS) {
    const std::string t = UpperCase(Trim(AliquotaICMS));
    if (!t.empty() && (t[0] == 'F' || t[0] == 'I' || t[0] == 'N')) {
        AliquotaICMS = t[0] == 'F' ? "16" : t[0] == 'I' ? "17" : "18";
        return nullptr;
    }
    if (!t.empty() && t[0] == 'T') {
        // Pads the index to two places, so "T5" is searched as "T05".
        std::string n = t.substr(1, 2);
        while (n.size() < 2) n.insert(0, "0");
        AliquotaICMS = "T" + n;
    }
    // Other text reaches the base search as the caller wrote it; the trimmed upper-case copy
    // serves the tests above.
    return TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TDAZaECFUrano::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    CarregaTabela(fpFormasPagamentos, [this](TDAZaECFFormasPagamento& lista) {
        // Ten registers, 42 to 51, hold the descriptions. Blank ones are skipped while Indice
        // keeps the register's offset, so register 45 gives "03" whatever came before it.
        for (int j = 0; j <= 9; ++j) {
            const std::string descricao = Trim(DecodificarPaginaDeCodigoECF(Registro(42 + j).substr(0, 22)));
            if (descricao.empty()) continue;
            TDAZaECFFormaPagamento& f = lista.New();
            f.Indice = CampoNumerico(j, 2);
            f.Descricao = descricao;
        }
    });
}

void TDAZaECFUrano::LerTotaisFormaPagamento() {
    TDAZaECFFormasPagamento& lista = FormasPagamento();
    for (int k = 0; k < lista.Count(); ++k) lista[k].Total = RetornaValor(52 + k);
}

void TDAZaECFUrano::ProgramaFormaPagamento(std::string&, bool, const std::string&) {}

void TDAZaECFUrano::CarregaComprovantesNaoFiscais() {
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    CarregaTabela(fpComprovantesNaoFiscais, [this](TDAZaECFComprovantesNaoFiscais& lista) {
        // Fifteen registers, 62 to 76, are read in the same way as the payment forms, with Indice
        // from "00" to "14".
        for (int i = 0; i <= 14; ++i) {
            const std::string descricao = Trim(DecodificarPaginaDeCodigoECF(Registro(62 + i).substr(0, 22)));
            if (descricao.empty()) continue;
            TDAZaECFComprovanteNaoFiscal& c = lista.New();
            c.Indice = CampoNumerico(i, 2);
            c.Descricao = descricao;
        }
    });
}

void TDAZaECFUrano::ProgramaComprovanteNaoFiscal(std::string&, const std::string&, const std::string&) {}

// ---- coupon ----

void TDAZaECFUrano::AbreCupom() {
    try {
        EnviaComando("00XXXXX");
    } catch (const EDAZaECFErro& e) {
        // A header already printed (status 'I') is accepted as an open coupon; another refusal
        // goes on to the caller. The match is on the message text, so it depends on the wording in
        // the status table.
        if (e.Message().find("já impresso") == std::string::npos) throw;
    }
    fsTotalPago = 0;
}

void TDAZaECFUrano::CancelaCupom(int) {
    // The state chooses the command: 081 when the printer is free, 07 while a coupon is being sold
    // or paid. In other states no cancellation is sent, but an open report is still closed below.
    switch (Estado()) {
        case estLivre: EnviaComando("081" + CampoOperador() + "XXXXX", 20); break;
        case estVenda:
        case estPagamento: EnviaComando("07" + CampoOperador() + "XXXXX", 20); break;
        default: break;
    }
    FechaRelatorio();
    fsTotalPago = 0;
}

void TDAZaECFUrano::CancelaItemVendido(int NumItem) {
    EnviaComando("02" + CampoTexto("Item Cancelado", 22) + CampoNumerico(NumItem, 3) + "XXXXX");
}

// Builds and checks the item's fields, sends the item, then sends its discount as a second
// command. The limits are tested first, so a refused value leaves the coupon untouched.
void TDAZaECFUrano::VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF,
                              double Qtd, double ValorUnitario, double ValorDescontoAcrescimo,
                              const std::string& Unidade, const std::string& TipoDescontoAcrescimo,
                              const std::string& DescontoAcrescimo, int) {
    if (Qtd > 9999) throw EDAZaECFCMDInvalido("Quantidade deve ser inferior a 9999.");
    if (ValorDescontoAcrescimo > 0 && UpperCase(DescontoAcrescimo) == "A")
        throw EDAZaECFCMDInvalido("ECF " + ModeloStr() + " não permite Acréscimo por Item");
    // Compared with a tolerance because a quantity computed in floating point may miss its whole
    // number by a tiny amount.
    const bool fracionaria = std::fabs(Qtd - std::round(Qtd)) > 1e-9;
    std::string qtd, preco;
    if (fracionaria) {
        // Three places before the comma and three after it.
        const std::string q = CampoValor(Qtd, 3, 6, kCampoQuantidade);
        // For 0.25 CampoValor gives "000250", sent as "000,250"; the price then has three
        // decimals, 6 becoming "000006000". This form holds at most 999,999.
        qtd = q.substr(0, 3) + "," + q.substr(3, 3);
        preco = CampoValor(ValorUnitario, 3, 9, kCampoValorUnitario);
    } else {
        // A whole quantity goes without decimals and its price in cents: 2 at 1.50 gives "0000002"
        // and "000000150".
        qtd = CampoValor(Qtd, 0, 7, kCampoQuantidade);
        preco = CampoValor(ValorUnitario, 2, 9, kCampoValorUnitario);
    }
    // The discount's field is made with the item's, so that one that does not fit stops both.
    std::string desconto;
    if (ValorDescontoAcrescimo > 0) {
        const bool percentual = TipoDescontoAcrescimo == "%";
        // A percentage takes 11 positions and an amount 9.
        desconto = CampoDescontoItemCentavos(ValorUnitario, Qtd, ValorDescontoAcrescimo, percentual, percentual ? 11 : 9);
    }
    // The field widths fix each position in the frame. The digit before the final "XXXXX" must
    // agree with the number format chosen above: "2" for a fractional quantity, "0" for a whole
    // one.
    EnviaComando("01" + CampoTexto(CodificarPaginaDeCodigoECF(Codigo), 13) +
                     CampoTexto(CodificarPaginaDeCodigoECF(Descricao), 66) + qtd + preco + AliquotaECF +
                     CampoTexto(CodificarPaginaDeCodigoECF(Unidade), 2) + (fracionaria ? "2" : "0") + "XXXXX",
                 20);
    // Follows the item it belongs to; if the item's command throws, the discount is not sent.
    if (!desconto.empty()) EnviaComando("030" + CampoTexto("Desconto Aplicado", 26) + desconto + "XXXXX");
    fsTotalPago = 0;
}

// The sign picks the command, 090 for a surcharge and 100 for a discount, and the field carries
// the absolute value in cents: -1.5 goes as "0000000150". Zero sends nothing.
void TDAZaECFUrano::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    const std::string valor = CampoValor(std::fabs(DescontoAcrescimo), 2, 10, kCampoDescontoAcrescimoSubtotal);
    if (DescontoAcrescimo > 0)
        EnviaComando("090" + std::string(10, ' ') + valor + "XXXXX");
    else if (DescontoAcrescimo < 0)
        EnviaComando("100" + std::string(10, ' ') + valor + "XXXXX");
    fsTotalPago = 0;
}

void TDAZaECFUrano::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                    bool ImprimeVinculado, int) {
    EnviaComando("04" + CodFormaPagto + CampoTexto(CodificarPaginaDeCodigoECF(Observacao), 17) +
                 CampoValor(Valor, 2, 11, kCampoPagamento) + (ImprimeVinculado ? "1" : "0") + "XXXXX");
    // Added after the command, so a payment that throws is not counted. Rounding both the value
    // and the sum keeps binary fractions from building up over several payments.
    fsTotalPago = RoundHalfEven(fsTotalPago + RoundHalfEven(Valor, 2), 2);
}

// The consumer and the message must go before 050, which closes the coupon. Each of the two is
// left out when blank.
void TDAZaECFUrano::FechaCupom(const std::string& Observacao, int) {
    const std::string documento = Trim(Consumidor().Documento());
    if (!documento.empty()) {
        const std::string campo = CampoTexto(documento, 18);
        // The flag follows from the length of the document: 11 characters give "0", any other
        // length "1", as with a CNPJ of 14 digits.
        EnviaComando("34" + CampoTexto("IDENTIFICACAO DO CONSUMIDOR", 42) + (Trim(campo).size() == 11 ? "0" : "1") +
                     campo + std::string(42, ' ') + std::string(42, ' ') + "XXXXX");
    }
    const std::string obs = Trim(Observacao);
    if (!obs.empty()) EnviaComando("170" + CampoTexto(CodificarPaginaDeCodigoECF(Observacao), 192) + "XXXXX", 10);
    EnviaComando("050" + CampoOperador() + "XXXXX", 10);
    fsTotalPago = 0;
}

// ---- non-fiscal vouchers ----

void TDAZaECFUrano::AbreNaoFiscal(const std::string&, const std::string&, const std::string&) {}

void TDAZaECFUrano::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string&) {
    EnviaComando("41" + CodCNF + std::string(20, ' ') + CampoValor(Valor, 2, 9, kCampoNaoFiscal) + "XXXXX");
}

// ---- reports and readings ----

void TDAZaECFUrano::AbreRelatorioGerencial(int) {}

// Wraps the text to the column width and sends it ten lines at a time. With 25 lines the blocks
// hold 10, 10 and 5.
void TDAZaECFUrano::LinhaRelatorioGerencial(const std::string& Linha, int) {
    const std::vector<std::string> linhas = AjustaLinhas(CodificarPaginaDeCodigoECF(Linha), fpColunas);
    for (size_t i = 0; i < linhas.size(); i += 10) {
        std::string bloco;
        for (size_t j = i; j < linhas.size() && j < i + 10; ++j) bloco += CampoTexto(linhas[j], fpColunas);
        // The printer's block has a fixed size, so a short one is filled with zero bytes: five
        // lines of 48 columns leave 240 bytes to fill.
        bloco.resize(480, '\0');
        EnviaComando("06" + bloco + "XXXXX", 35);
    }
}

void TDAZaECFUrano::LinhaCupomVinculado(const std::string& Linha) { LinhaRelatorioGerencial(Linha, 0); }

void TDAZaECFUrano::AbreCupomVinculado(const std::string&, const std::string& CodFormaPagto, const std::string&,
                                       double) {
    // The lookup serves as a check only; the form's code does not enter the command.
    if (!AchaFPGIndice(CodFormaPagto))
        throw EDAZaECFErro("Forma de Pagamento: " + CodFormaPagto + " não foi cadastrada.");
    EnviaComando("4400000001XXXXX");
}

void TDAZaECFUrano::FechaRelatorio() {
    // Asks the printer first, so calling this with no report open costs one status query and sends
    // no close. CancelaCupom relies on that.
    if (Estado() == estRelatorio) EnviaComando("12" + CampoOperador() + "XXXXX", 5);
}

void TDAZaECFUrano::PulaLinhas(int NumLinhas) {
    // Zero stands for the configured gap between coupons.
    if (NumLinhas == 0) NumLinhas = LinhasEntreCupons();
    EnviaComando("200" + CampoNumerico(NumLinhas, 2) + "XXXXX");
}

void TDAZaECFUrano::LeituraX() { EnviaComando("110XXXXX", 35); }
void TDAZaECFUrano::ReducaoZ(TDateTime) { EnviaComando("111XXXXX", 35); }
void TDAZaECFUrano::AbreGaveta() { EnviaComando("19XXXXX", 5); }
void TDAZaECFUrano::MudaHorarioVerao() {}
void TDAZaECFUrano::MudaHorarioVerao(bool) {}
void TDAZaECFUrano::MudaArredondamento(bool) {}

void TDAZaECFUrano::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool) {
    // The twelve spaces fill the place that the two dates take in the 160 command, and the eight
    // digits the place it leaves blank. The time allowed grows with the range: reductions 5 to 7
    // get 3 * 30.
    EnviaComando("161" + std::string(12, ' ') + CampoNumerico(ReducaoInicial, 4) + CampoNumerico(ReducaoFinal, 4) +
                     "XXXXX",
                 (ReducaoFinal - ReducaoInicial + 1) * 30);
}

void TDAZaECFUrano::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool) {
    const int dias = int(std::floor(DateOf(DataFinal).Value - DateOf(DataInicial).Value));
    // The allowance here comes from the difference between the dates: 1 to 31 January is 30 days
    // and gives 900.
    EnviaComando("160" + FormatDateTime("ddmmyy", DataInicial) + FormatDateTime("ddmmyy", DataFinal) +
                     std::string(8, ' ') + "XXXXX",
                 dias * 30);
}

void TDAZaECFUrano::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                               std::vector<std::string>& Linhas, bool) {
    const int dias = int(std::floor(DateOf(DataFinal).Value - DateOf(DataInicial).Value));
    // Must be set immediately before the command. The length of this reading is not known
    // beforehand, so VerificaFimLeitura ends it by silence, and EnviaComando_ECF then restores 0.
    fsBytesResp = -1;
    const std::string r = EnviaComando("16" + FormatDateTime("ddmmyy", DataInicial) +
                                           FormatDateTime("ddmmyy", DataFinal) + "00000000XXXXX",
                                       int(dias / 5.0 + TimeOut()));
    // The very large width makes AjustaLinhas split at the line breaks without wrapping long
    // lines.
    Linhas = AjustaLinhas(DecodificarPaginaDeCodigoECF(r), 1 << 20);
}

void TDAZaECFUrano::LeituraMemoriaFiscalSerial(int, int, std::vector<std::string>&, bool) {}

}  // namespace vantre
