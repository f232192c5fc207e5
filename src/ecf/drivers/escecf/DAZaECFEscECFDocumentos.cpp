// The ESC/ECF driver's documents: the fiscal coupon with its payments and cancellations, the
// non-fiscal voucher, withdrawals and supplies, the credit/debit vouchers (CCD).
#include <cmath>
#include <exception>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"

namespace vantre {

namespace {

// Cuts by bytes, not by characters.
std::string DocEscPrimeiros(const std::string& t, size_t n) { return t.size() > n ? t.substr(0, n) : t; }

// Strips the punctuation of a document number: "123.456.789-09" becomes "12345678909".
std::string DocEscDigitos(const std::string& t) {
    std::string r;
    for (char c : t)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

// Only ASCII letters and digits stay, so accents and symbols vanish from a unit: "m²" becomes "m".
std::string DocEscLetrasEDigitos(const std::string& t) {
    std::string r;
    for (char c : t)
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) r += c;
    return r;
}

// An amount of the reply memory in hundredths (0 when absent or not a number).
int64_t DocEscCentavos(const TDAZaInformacoes& memoria, const std::string& nome) {
    return StrToInt64Def(Trim(memoria.Valor(nome)), 0);
}

}  // namespace

// ---- shared steps ----

void TDAZaECFEscECF::EnviaEscECF(int TimeOutMinimo) {
    // Sends whatever fsComando holds at this point. Callers set CMD first, which empties the
    // parameters left by the command before.
    if (TimeOutMinimo > 0) EnviaComando("", TimeOutMinimo);
    else EnviaComando("");
}

void TDAZaECFEscECF::AddParamConsumidor() {
    TDAZaECFConsumidor& c = Consumidor();
    // All three parameters are added even when blank, because the printer reads them by position.
    // Name and address are converted to the printer's code page before the cut, so the limits of
    // 30 and 79 count the bytes really sent. Marking the consumer as sent is left to the callers,
    // once the reply has come.
    fsComando.AddParamString(DocEscPrimeiros(DocEscDigitos(c.Documento()), 14));
    fsComando.AddParamString(DocEscPrimeiros(CodificarPaginaDeCodigoECF(c.Nome()), 30));
    fsComando.AddParamString(DocEscPrimeiros(CodificarPaginaDeCodigoECF(c.Endereco()), 79));
}

// The reply's first parameters under these names, when it has them all.
void TDAZaECFEscECF::GuardaResposta(std::initializer_list<const char*> nomes) {
    const auto& p = fsResposta.Params();
    // All or nothing: a reply with fewer parameters than names leaves the earlier values
    // untouched, and parameters beyond the names are ignored.
    if (p.size() < nomes.size()) return;
    size_t i = 0;
    for (const char* nome : nomes) RespostasComando().Define(nome, p[i++]);
}

void TDAZaECFEscECF::EnviaIdentificacaoConsumidor() {
    fsComando.SetCMD(149);
    AddParamConsumidor();
    EnviaEscECF();
    // Reached only when the command succeeded; after a failure the consumer still counts as not
    // sent, and closing the document tries again.
    Consumidor().SetEnviado(true);
}

// ---- the fiscal coupon ----

void TDAZaECFEscECF::AbreCupom() {
    fsComando.SetCMD(1);
    AddParamConsumidor();
    EnviaEscECF();
    // The memory of the previous document is cleared only after the printer accepted the opening,
    // so a refused one loses nothing. It must also come before GuardaResposta, which fills it
    // anew.
    RespostasComando().Clear();
    GuardaResposta({"COO", "DataHora", "VendaBruta", "NumSerie"});
    Consumidor().SetEnviado(true);
    fsEmPagamento = false;
    // No new total is needed, since the reply brings VendaBruta; if it was too short for that, the
    // cleared memory has none and GravaMemoriaRespostas asks for it.
    GravaMemoriaRespostas(false);
}

void TDAZaECFEscECF::VendeItem(const std::string& Codigo, const std::string& Descricao,
                               const std::string& AliquotaECF, double Qtd, double ValorUnitario,
                               double ValorDescontoAcrescimo, const std::string& Unidade,
                               const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                               int /*CodDepartamento*/) {
    std::string codigo = DocEscPrimeiros(Codigo, 14);
    // Short codes are filled with zeros to three characters: "7" goes as "007".
    if (codigo.size() < 3) codigo.insert(0, 3 - codigo.size(), '0');
    // The discount that follows the item is checked with it, so that one that is refused stops both.
    if (ValorDescontoAcrescimo > 0) ValorInteiro(ValorDescontoAcrescimo, 2, kCampoDescontoAcrescimoItem);
    fsComando.SetCMD(2);
    fsComando.AddParamString(codigo);
    fsComando.AddParamString(DocEscPrimeiros(Descricao, 233));
    fsComando.AddParamString(AliquotaECF);
    fsComando.AddParamString(Trim(DocEscPrimeiros(DocEscLetrasEDigitos(Unidade), 3)));
    // Quantity and unit price travel as integers, each followed by its number of decimals so that
    // the printer can scale them back: 1.5 with three decimals goes as 1500 and 3.
    fsComando.AddParamDouble(Qtd, fpDecimaisQtd, kCampoQuantidade);
    fsComando.AddParamInteger(fpDecimaisQtd);
    fsComando.AddParamDouble(ValorUnitario, fpDecimaisPreco, kCampoValorUnitario);
    fsComando.AddParamInteger(fpDecimaisPreco);
    fsComando.AddParamString(fpArredondaItemMFD ? "A" : "T");
    EnviaEscECF();
    GuardaResposta({"NumUltItem", "TotalItem", "SubTotal"});
    fsEmPagamento = false;
    // A sale changes the printer's gross total but this reply does not bring it, so it is asked
    // for again. With the old total in the file, LeMemoriaRespostas would discard the memory at
    // the next activation.
    GravaMemoriaRespostas(true);
    // The discount is a second command, sent with item number 0 after the item is registered and
    // saved. If the printer refuses it, the item stays sold without it.
    if (ValorDescontoAcrescimo > 0)
        DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo, 0);
}

void TDAZaECFEscECF::DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                                   const std::string& TipoDescontoAcrescimo, int NumItem) {
    fsComando.SetCMD(27);
    // Anything other than "D" counts as a surcharge, and anything other than "%" as an amount in
    // money. A 10% discount goes as 0, 0, 1000 and the item number.
    fsComando.AddParamInteger(DescontoAcrescimo == "D" ? 0 : 1);
    fsComando.AddParamInteger(TipoDescontoAcrescimo == "%" ? 0 : 1);
    fsComando.AddParamDouble(ValorDescontoAcrescimo, 2, kCampoDescontoAcrescimoItem);
    fsComando.AddParamInteger(NumItem);
    EnviaEscECF();
    GuardaResposta({"TotalItem", "SubTotal"});
    GravaMemoriaRespostas(false);
}

void TDAZaECFEscECF::SubtotalizaCupom(double DescontoAcrescimo, const std::string& /*MensagemRodape*/) {
    // Without a discount or surcharge nothing is sent and only the payment phase is noted. The
    // sign chooses the kind and the amount goes without it: -5.50 is sent as 0, 1, 550.
    if (DescontoAcrescimo != 0) {
        fsComando.SetCMD(29);
        fsComando.AddParamInteger(DescontoAcrescimo >= 0 ? 1 : 0);
        fsComando.AddParamInteger(1);
        fsComando.AddParamDouble(std::fabs(DescontoAcrescimo), 2, kCampoDescontoAcrescimoSubtotal);
        EnviaEscECF();
        GuardaResposta({"SubTotal"});
        GravaMemoriaRespostas(false);
    }
    // CancelaCupom reads this flag to tell a coupon already being paid. A refused discount raises
    // before this line and leaves the flag as it was.
    fsEmPagamento = true;
}

void TDAZaECFEscECF::CancelaDescontoAcrescimoSubTotal(char TipoAcrescimoDesconto) {
    fsComando.SetCMD(30);
    fsComando.AddParamInteger(TipoAcrescimoDesconto == 'D' ? 0 : 1);
    EnviaEscECF();
    GuardaResposta({"SubTotal"});
    GravaMemoriaRespostas(false);
}

void TDAZaECFEscECF::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                     bool /*ImprimeVinculado*/, int CodMeioPagamento) {
    // A means of payment outside 1 to 7 is sent as 7.
    const int meio = CodMeioPagamento >= 1 && CodMeioPagamento <= 7 ? CodMeioPagamento : 7;
    fsComando.SetCMD(4);
    fsComando.AddParamString(CodFormaPagto);
    fsComando.AddParamDouble(Valor, 2, kCampoPagamento);
    fsComando.AddParamInteger(1);
    fsComando.AddParamString(DocEscPrimeiros(Observacao, 84));
    fsComando.AddParamInteger(meio);
    EnviaEscECF();

    // The payment is noted only after the printer took it, so refused ones never count.
    // AbreCupomVinculado later searches these entries, kept as code, amount and means: a second
    // payment of 50 in form "02" with means 3 becomes Pagto2 = "02|50|3".
    TDAZaInformacoes& m = RespostasComando();
    const int n = StrToIntDef(Trim(m.Valor("NumPagtos")), 0) + 1;
    m.Define("NumPagtos", std::to_string(n));
    m.Define("Pagto" + std::to_string(n), CodFormaPagto + "|" + FloatToStr(Valor) + "|" + std::to_string(meio));
    const auto& p = fsResposta.Params();
    m.Define("TotalAPagar", p.empty() ? "000" : p[0]);
    // Kept in hundredths: "1000" plus a payment of 25.50 gives "3550".
    m.Define("TotalPago", std::to_string(DocEscCentavos(m, "TotalPago") + std::llround(Valor * 100)));
    GravaMemoriaRespostas(false);
}

void TDAZaECFEscECF::EstornaPagamento(const std::string& CodFormaPagtoEstornar,
                                      const std::string& CodFormaPagtoEfetivar, double Valor,
                                      const std::string& Observacao) {
    fsComando.SetCMD(19);
    fsComando.AddParamString(CodFormaPagtoEstornar);
    fsComando.AddParamString(CodFormaPagtoEfetivar);
    fsComando.AddParamDouble(Valor, 2, kCampoEstorno);
    fsComando.AddParamInteger(1);
    fsComando.AddParamString(DocEscPrimeiros(Observacao, 84));
    EnviaEscECF();
    GuardaResposta({"COO", "DataHora", "VendaBruta", "NumSerie"});
    GravaMemoriaRespostas(false);
}

void TDAZaECFEscECF::FechaCupom(const std::string& Observacao, int /*IndiceBMP*/) {
    // Must precede SetCMD(5): the identification is a command of its own built in the same
    // fsComando, and would wipe the closing parameters if they were already there.
    if (!Consumidor().Enviado()) EnviaIdentificacaoConsumidor();
    const std::string obs = AjustaQuebrasDeLinha(Observacao);
    fsComando.SetCMD(5);
    fsComando.AddParamInteger(0);
    fsComando.AddParamInteger(1);
    fsComando.AddParamString(obs);
    EnviaEscECF();
    GuardaResposta({"COO", "DataHora", "VendaBruta"});
    fsEmPagamento = false;
    GravaMemoriaRespostas(false);
}

void TDAZaECFEscECF::CancelaItemVendido(int NumItem) {
    fsComando.SetCMD(3);
    fsComando.AddParamInteger(NumItem);
    EnviaEscECF();
    GuardaResposta({"SubTotal"});
    GravaMemoriaRespostas(false);
}

void TDAZaECFEscECF::CancelaItemVendidoParcial(int NumItem, double Quantidade) {
    fsComando.SetCMD(151);
    fsComando.AddParamInteger(NumItem);
    // Here the scale is fixed at three decimals, whatever fpDecimaisQtd is: 0.5 goes as 500.
    fsComando.AddParamDouble(Quantidade, 3, kCampoQuantidade);
    EnviaEscECF();
    GuardaResposta({"TotalItem", "SubTotal"});
    GravaMemoriaRespostas(false);
}

void TDAZaECFEscECF::CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) {
    fsComando.SetCMD(28);
    fsComando.AddParamInteger(TipoAcrescimoDesconto == "D" ? 0 : 1);
    fsComando.AddParamInteger(NumItem);
    EnviaEscECF();
    GuardaResposta({"TotalItem", "SubTotal"});
    GravaMemoriaRespostas(false);
}

// ---- cancelling a coupon ----

void TDAZaECFEscECF::CancelaCupom(int NumCOOCancelar) {
    RespostasComando().Clear();
    // The printer's state decides the way. An open sale, payment or non-fiscal document is
    // cancelled by command 31; an open report is merely closed; otherwise a finished coupon is
    // cancelled by its COO with command 7, after reversing credit/debit vouchers that stand in the
    // way.
    const TDAZaECFEstado estado = Componente().Estado();
    if (estado == estVenda || estado == estPagamento || estado == estNaoFiscal) {
        fsComando.SetCMD(31);
        try {
            EnviaEscECF();
        } catch (const EDAZaECFSemResposta&) {
            // Refused while paying: the printer has already closed the payment; the coupon is
            // then the last one, cancelled by its COO.
            if (!fsEmPagamento || fsResposta.CAT() != 11) throw;
            // Cleared before calling itself, so that the same refusal a second time is raised to
            // the caller instead of repeating without end.
            fsEmPagamento = false;
            CancelaCupom(0);
            return;
        }
    } else if (estado == estRelatorio) {
        FechaRelatorio();
    } else {
        const int ultimo = StrToIntDef(Trim(Componente().NumCupom()), 0);
        int alvo = NumCOOCancelar;
        // Zero or the last COO both mean the last document. If that is a voucher, the vouchers are
        // reversed backwards and the target steps back by their count: with vouchers 104 and 105,
        // EstornaCCD(105) reverses two, is refused at 103 and leaves 103 as the coupon to cancel.
        if (NumCOOCancelar == 0 || NumCOOCancelar == ultimo) {
            alvo = ultimo;
            if (Componente().TipoUltimoDocumento() == docCCD) alvo = ultimo - EstornaCCD(ultimo, false);
        }
        fsComando.SetCMD(7);
        fsComando.AddParamInteger(alvo);
        try {
            EnviaEscECF();
        } catch (const EDAZaECFSemResposta&) {
            // Copied now, because the reversals below overwrite fsResposta.
            const int cat = fsResposta.CAT(), motivo = fsResposta.RET().ECF();
            // Two groups of refusals can be cured by reversing vouchers. In `a` they are sought
            // forwards, from the number after the target; in `c` backwards, starting at the target
            // itself. `b` is the Bematech case of `c`, kept apart because it has its own message.
            const bool a = (cat == 5 && motivo == 10) || (IsEpson() && cat == 16 && motivo == 21);
            const bool b = IsBematech() && cat == 2 && motivo == 2;
            const bool c = !a && (b || (IsEpson() && cat == 16 && motivo == 18) ||
                                  (IsDaruma() && cat == 16 && motivo == 146));
            if (!a && !c) throw;
            // The printer's refusal is kept so that the caller gets it, and not the error of a
            // failed reversal, when no voucher could be reversed.
            const std::exception_ptr recusa = std::current_exception();
            int estornados = 0;
            try {
                estornados = c ? EstornaCCD(alvo, false) : EstornaCCD(alvo + 1, true);
            } catch (const Exception&) {
                estornados = 0;
            }
            if (estornados == 0) {
                if (b) throw EDAZaECFErro("Cancelamento não permitido");
                std::rethrow_exception(recusa);
            }
            // Going backwards, the target was itself a voucher, so it moves to the coupon before
            // them: 102 with two reversed becomes 100. Going forwards, the target was right and
            // stays.
            if (c) alvo -= estornados;
            // Each new attempt follows at least one reversal, and one that reverses nothing raises
            // above, so the repetition ends. The inner call also clears the flag and saves the
            // memory, hence the return.
            CancelaCupom(alvo);
            return;
        }
    }
    fsEmPagamento = false;
    GravaMemoriaRespostas(false);
}

int TDAZaECFEscECF::EstornaCCD(int NumCupomFiscal, bool ADiante) {
    // The number of vouchers is not known beforehand, so consecutive COOs are tried until one is
    // refused. A refusal at the first raises, as nothing was reversed; a later failure of whatever
    // kind is taken as the end, and the count so far is returned.
    int estornados = 0;
    int coo = NumCupomFiscal;
    for (;;) {
        fsComando.SetCMD(13);
        fsComando.AddParamInteger(coo);
        AddParamConsumidor();
        try {
            EnviaEscECF();
        } catch (const Exception&) {
            if (estornados == 0) throw;
            return estornados;
        }
        RespostasComando().Clear();
        GuardaResposta({"COO", "DataHora", "VendaBruta", "NumSerie", "SeqPagto", "NumParcela"});
        // The document left open by the reversal is closed before the next COO is tried.
        FechaRelatorio();
        ++estornados;
        coo += ADiante ? 1 : -1;
        // Stops a backward walk before it reaches a COO that cannot exist.
        if (coo <= 0) return estornados;
    }
}

int TDAZaECFEscECF::EstornaCCD(bool /*Todos*/) {
    // Walks back from the last document whatever the argument says. It raises when not even the
    // first voucher can be reversed, and the count is not passed on: the result is always 0.
    EstornaCCD(StrToIntDef(Trim(Componente().NumCupom()), 0), false);
    Consumidor().SetEnviado(true);
    fsEmPagamento = false;
    return 0;
}

// ---- non-fiscal voucher, withdrawal and supply ----

void TDAZaECFEscECF::AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome,
                                   const std::string& Endereco) {
    // Without a CPF or CNPJ the consumer already set is used, and the name and address given are
    // ignored. They are decoded here because AddParamConsumidor encodes them again when sending.
    if (!Trim(CPF_CNPJ).empty())
        Consumidor().AtribuiConsumidor(CPF_CNPJ, DecodificarPaginaDeCodigoECF(Nome),
                                       DecodificarPaginaDeCodigoECF(Endereco));
    fsComando.SetCMD(16);
    AddParamConsumidor();
    // Comes after the parameters were copied into the command and before sending, so that this
    // consumer is not carried into the next document even if the opening fails.
    Consumidor().Zera();
    EnviaEscECF();
    RespostasComando().Clear();
    GuardaResposta({"COO", "DataHora", "VendaBruta", "NumSerie"});
    fsEmPagamento = false;
    GravaMemoriaRespostas(false);
}

void TDAZaECFEscECF::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& /*Obs*/) {
    fsComando.SetCMD(17);
    fsComando.AddParamString(CodCNF);
    fsComando.AddParamDouble(Valor, 2, kCampoNaoFiscal);
    EnviaEscECF();
    GuardaResposta({"NumUltItem", "SubTotal"});
    fsEmPagamento = false;
    // As in VendeItem, the reply lacks the gross total, so it is asked for again.
    GravaMemoriaRespostas(true);
}

void TDAZaECFEscECF::FechaNaoFiscal(const std::string& Observacao, int /*IndiceBMP*/) {
    const std::string obs = AjustaColunas(Observacao, 8);
    // Sent before SetCMD(18) because both commands are built in the same fsComando.
    if (!Consumidor().Enviado()) EnviaIdentificacaoConsumidor();
    fsComando.SetCMD(18);
    fsComando.AddParamInteger(1);
    fsComando.AddParamString(obs);
    EnviaEscECF();
    GuardaResposta({"COO", "DataHora", "VendaBruta"});
    fsEmPagamento = false;
    GravaMemoriaRespostas(false);
}

void TDAZaECFEscECF::SangriaSuprimento(int Tipo, double Valor, const std::string& Obs) {
    const std::string obs = AjustaColunas(Obs, 8);
    fsComando.SetCMD(23);
    // Sangria passes 2 and Suprimento 1; the rest of the command is the same for both.
    fsComando.AddParamInteger(Tipo);
    fsComando.AddParamDouble(Valor, 2, kCampoNaoFiscal);
    fsComando.AddParamString(obs);
    EnviaEscECF();
    RespostasComando().Clear();
    GuardaResposta({"COO", "DataHora", "VendaBruta", "NumSerie"});
    GravaMemoriaRespostas(false);
}

void TDAZaECFEscECF::Sangria(double Valor, const std::string& Obs, const std::string&, const std::string&, int) {
    SangriaSuprimento(2, Valor, Obs);
}

void TDAZaECFEscECF::Suprimento(double Valor, const std::string& Obs, const std::string&, const std::string&, int) {
    SangriaSuprimento(1, Valor, Obs);
}

// ---- linked voucher (CCD) ----

void TDAZaECFEscECF::AbreCupomVinculado(const std::string& /*COO*/, const std::string& CodFormaPagto,
                                        const std::string& /*CodComprovanteNaoFiscal*/, double Valor) {
    TDAZaInformacoes& m = RespostasComando();
    // With one payment or none the search is skipped and sequence 1 is sent.
    int sequencia = 1, i = 1;
    std::string pagamento;
    bool percorreu = false;
    try {
        const int n = StrToIntDef(Trim(m.Valor("NumPagtos")), 0);
        if (n > 1) {
            percorreu = true;
            for (i = 1; i <= n; ++i) {
                const std::string texto = m.Valor("Pagto" + std::to_string(i));
                const size_t barra1 = texto.find('|');
                std::string codigo = texto.substr(0, barra1);
                if (codigo == CodFormaPagto) {
                    double valor = 0;
                    // With no amount given, `valor` stays 0 and equals `Valor`, so the first
                    // payment with this code is taken. Otherwise the amounts must agree to the
                    // hundredth, which tells two payments in the same form apart.
                    if (Valor > 0 && barra1 != std::string::npos) {
                        const size_t barra2 = texto.find('|', barra1 + 1);
                        valor = StrToFloatDef(
                            texto.substr(barra1 + 1, barra2 == std::string::npos ? std::string::npos : barra2 - barra1 - 1),
                            0);
                    }
                    if (std::llround(valor * 100) == std::llround(Valor * 100)) {
                        // The star marks the payment as already having its voucher: "*02" no
                        // longer equals "02", so the next search passes on to another payment in
                        // that form.
                        pagamento = "*" + texto;
                        break;
                    }
                }
                // Each payment passed over raises the sequence, but on Epson only those whose form
                // allows a voucher. With "01" of 50, "02" of 30 and "02" of 20, asking for "02" of
                // 20 gives 3; on Epson, if "01" allows none, it gives 2.
                if (!IsEpson()) {
                    ++sequencia;
                } else {
                    // The star of a used payment is removed, or its form would not be found and
                    // the payment would drop out of the Epson count.
                    if (!codigo.empty() && codigo[0] == '*') codigo.erase(0, 1);
                    const TDAZaECFFormaPagamento* f = AchaFPGIndice(codigo);
                    if (f && f->PermiteVinculado) ++sequencia;
                }
            }
            if (i > n) pagamento = m.Valor("Pagto" + std::to_string(i));
        }
    } catch (const Exception&) {
        // what the memory could not say leaves the first payment
    }
    fsComando.SetCMD(8);
    fsComando.AddParamInteger(sequencia);
    fsComando.AddParamString(CodFormaPagto);
    fsComando.AddParamInteger(1);
    fsComando.AddParamInteger(1);
    AddParamConsumidor();
    EnviaEscECF();
    // Seven parameters are needed to fill the seven names below; with fewer, neither they nor the
    // payment's mark are written.
    if (fsResposta.Params().size() > 6) {
        // After a search the entry found is written back with its star; without one, Pagto1 is
        // left blank.
        m.Define("Pagto" + std::to_string(i), percorreu ? pagamento : std::string());
        GuardaResposta({"COO", "DataHora", "VendaBruta", "NumSerie", "SeqPagto", "NumParcela", "NumParcelaFalta"});
    }
    Consumidor().SetEnviado(true);
    fsEmPagamento = false;
    GravaMemoriaRespostas(false);
}

}  // namespace vantre
