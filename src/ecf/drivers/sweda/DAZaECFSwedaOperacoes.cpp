// The older Sweda printers' operations: the coupon, non-fiscal vouchers, reports and linked
// vouchers, readings, cheques, the drawer, the clock, feed and cut.
#include <algorithm>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFComponente.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/drivers/sweda/DAZaECFSweda.h"

namespace vantre {

namespace {

// Six digits with a two-digit year: 5 March 2024 gives 050324.
std::string DataCmdSweda(TDateTime d) { return FormatDateTime("ddmmyy", d); }

// The whole days between two dates.
int DiasEntre(TDateTime a, TDateTime b) { return int(std::abs(DateOf(b).Value - DateOf(a).Value)); }

}  // namespace

// Reads the stored version and compares the whole trimmed text, so "1.10" would not match.
bool TDAZaECFSweda::Firmware11() { return Trim(fsNumVersao) == "1.1"; }

// Generation A, D and B with firmware 1.1 take no suffix, the rest of B and C take "NN", and ST
// takes "N". A plain close is thus sent as "12", "12NN" or "12N".
std::string TDAZaECFSweda::SufixoFechamento() {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    if (g == swdA || g == swdD || (g == swdB && Firmware11())) return "";
    if (g == swdB || g == swdC) return "NN";
    return "N";
}

// ---- coupon ----

void TDAZaECFSweda::AbreCupom() {
    fpUltimaMsgPoucoPapel = TDateTime();
    const std::string doc = fpConsumidor.Documento();
    // Generation A has no place for the document in the opening command, so there it goes out as a
    // bare "17" even when a document was given.
    const bool comDoc = VersaoSweda() > swdA && !Trim(doc).empty();
    SetAguardaImpressao(true);
    EnviaComando(comDoc ? "17" + CampoTexto(doc, 20) : std::string("17"), fsVersaoSweda == swdST ? 5 : 10);
    fsTotalPago = -1;
    // The consumer counts as sent only when the document went with the opening and there is
    // neither name nor address. Otherwise the flag stays false, since this command carries no name
    // or address.
    fpConsumidor.SetEnviado(comDoc && Trim(fpConsumidor.Nome()).empty() && Trim(fpConsumidor.Endereco()).empty());
    AguardaEstado({estVenda}, 2000);
}

// Sells the item with one command and sends its discount, if any, as a second one. Both texts are
// complete before the first send, and a refused item raises an exception that skips the discount.
void TDAZaECFSweda::VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF,
                              double Qtd, double ValorUnitario, double ValorDescontoAcrescimo,
                              const std::string& Unidade, const std::string& TipoDescontoAcrescimo,
                              const std::string&, int) {
    ValidaItem(Qtd, ValorDescontoAcrescimo, TipoDescontoAcrescimo);
    const TDAZaECFSwedaVersao g = VersaoSweda();
    std::string desc = Descricao;
    // The unit takes part of the description's room: a blank and two characters are appended
    // before the text is split at 23.
    if (!Unidade.empty()) desc += " " + CampoTexto(Unidade, 2);
    std::string extra;
    if (DescricaoGrande() && desc.size() > 23) {
        // The first 23 characters go in the fixed field and the rest goes after the tax code. A
        // 70-character text leaves 47: ST gets all of them, other generations get 40 and the last
        // 7 are dropped.
        extra = desc.substr(23, g == swdST ? 209 : 40);
        // A remainder made only of blanks is dropped, so the command does not carry an empty extra
        // description.
        if (Trim(extra).empty())
            extra.clear();
        else
            extra = g == swdST ? TrimRight(extra) : CampoTexto(extra, 40);
    }
    // The command carries the total, so it is worked out here with the rounding that Arredonda
    // reports for this printer. A percentage discount is taken on this same rounded total.
    const double total = TotalItem(Qtd, ValorUnitario, Arredonda());
    // The discount's command is made with the item's, so that a value that does not fit stops both.
    std::string desconto;
    if (ValorDescontoAcrescimo > 0) {
        // A percentage becomes money here: 10% on an item total of 25.00 gives 2.50. Any other
        // type is already an amount and is used as it is.
        const double valor = TipoDescontoAcrescimo == "%" ? RoundABNT(ValorDescontoAcrescimo / 100 * total, 2)
                                                          : ValorDescontoAcrescimo;
        desconto = ComandoDescontoItem(ValorDescontoAcrescimo, valor);
    }
    // Field order and widths are fixed: the quantity has 3 decimals in 7 places, so 1.5 goes as
    // 1500 thousandths; the unit price has 3 decimals in 9 places and the total 2 decimals in 12.
    // CampoTexto must keep the code at 13 characters, or each later field would shift.
    const std::string cmd = "01" + CampoTexto(Codigo, 13) + CampoValor(Qtd, 3, 7, kCampoQuantidade) +
                            CampoValor(ValorUnitario, 3, 9, kCampoValorUnitario) +
                            CampoValor(total, 2, 12, kCampoTotalItem) + "~" + CampoTexto(desc, 23) + AliquotaECF +
                            extra;
    const int intervalo = IntervaloAposComando();
    // Printers without fpMFD get a pause of at least 200 after the item; a longer configured one
    // is kept by the max.
    if (!fpMFD) SetIntervaloAposComando(std::max(intervalo, 200));
    // Puts the configured interval back when the method ends, also when one of the two sends
    // raises an exception.
    struct Restaura {
        TDAZaECFSweda& d;
        int v;
        ~Restaura() { d.SetIntervaloAposComando(v); }
    } restaura{*this, intervalo};
    EnviaComando(cmd, 5, 5);
    fsTotalPago = -1;
    if (!desconto.empty()) EnviaComando(desconto);
}

// The item discount: its value as the percent text ("00.00" in 10 places, before the D
// generation) and in cents.
std::string TDAZaECFSweda::ComandoDescontoItem(double percentual, double valor) {
    const std::string centavos = CampoValor(valor, 2, 12, kCampoDescontoAcrescimoItem);
    // D and ST take only the amount: the percentage place is filled with zeros, and 2.50 goes as
    // 250 cents in 12 places.
    if (VersaoSweda() >= swdD) return "020000" + centavos;
    CampoValor(percentual, 2, 9, kCampoDescontoAcrescimoItem);  // "00.00" of it fits the 10 places
    // Older generations get both the percentage as text and the amount: 5% worth 2.50 sends 05.00
    // in 10 places, then 250 cents in 12.
    return "02" + CampoTexto(FormatFloat("00.00", percentual), 10) + centavos;
}

void TDAZaECFSweda::DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string&,
                                                  const std::string&, int) {
    EnviaComando(ComandoDescontoItem(ValorDescontoAcrescimo, ValorDescontoAcrescimo));
}

void TDAZaECFSweda::CancelaDescontoAcrescimoSubTotal(char) { EnviaComando("630"); }

// The sign chooses the command: a positive value is a surcharge ("11"), a negative one a discount
// ("03"), and zero sends neither. The adjustment goes before the subtotal command, and the payment
// state is then reset for EfetuaPagamento.
void TDAZaECFSweda::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    if (DescontoAcrescimo > 0) {
        const std::string v = CampoValor(DescontoAcrescimo, 2, 11, kCampoDescontoAcrescimoSubtotal);
        // The amount has 11 places here, one fewer than in the discount. A surcharge of 5.00 is
        // 500 cents after "11510000" and ends in "S", except on D, which takes no ending;
        // generation A has its own prefix and ending.
        EnviaComando(g == swdA ? "11530000" + v + "   N" : "11510000" + v + (g == swdD ? "" : "S"), 3);
    } else if (DescontoAcrescimo < 0) {
        // The field has no sign, so the value is negated first: -5.00 goes as 500 cents.
        const std::string v = CampoValor(-DescontoAcrescimo, 2, 12, kCampoDescontoAcrescimoSubtotal);
        std::string cmd;
        switch (g) {
            case swdA: cmd = "03        R$" + v; break;
            // Firmware 1.1 takes the same zero-filled form as generation D, while the rest of B
            // writes "R$" in those places.
            case swdB: cmd = (Firmware11() ? "030000" : "03        R$") + v + "S"; break;
            case swdC: cmd = "03        R$" + v + "S"; break;
            case swdD: cmd = "030000" + v + "S"; break;
            default: cmd = "030000" + v; break;
        }
        EnviaComando(cmd, 10);
    }
    // "10" without a payment code is the subtotal alone; with a code and an amount the same
    // command is a payment. Generation A skips this step.
    if (g > swdA) EnviaComando("10");
    fsVinculado = 0;
    fsTotalPago = 0;
}

// Sends one payment and keeps the running total. The linked voucher limit is checked before
// anything is sent, so a refused second voucher leaves the printer's coupon as it was.
void TDAZaECFSweda::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                    bool ImprimeVinculado, int) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    if (ImprimeVinculado) {
        // The limit applies to generations A to C; D and ST may count several vouchers in one
        // coupon.
        if (g < swdD && fsVinculado > 0)
            throw EDAZaECFErro("Já existe Forma de Pagamento com \r\ncomprovante NAO fiscal vinculado pendente. \r\n"
                               "Impressora: " +
                               ModeloStr() + " Modelo: " + std::string(1, fsModeloSweda) +
                               "\r\n aceita apenas 1 Compr.NAO Fiscal Viculado por Cupom.");
        ++fsVinculado;
    }
    // The brace separates the note from the amount, and the note is cut at 80 characters.
    // Generation A never receives it, and a blank note leaves out the brace as well.
    const std::string obs = g == swdA || Trim(Observacao).empty() ? "" : "{" + Observacao.substr(0, 80);
    SetAguardaImpressao(fsModeloSweda == 'B' || fsModeloSweda == 'C');
    EnviaComando("10" + CodFormaPagto + CampoValor(Valor, 2, 12, kCampoPagamento) + obs);
    // True for the first payment, whether the total is 0 after the subtotal or -1 without one.
    if (!(fsTotalPago > 0)) {
        if (g < swdST) {
            // After the first payment the older printers are asked for the amount paid up to 10
            // times, until it is no longer zero. The answer serves only as a sign that the payment
            // was registered: the running total starts from 0 and adds Valor, not the figure read.
            for (int i = 0; i < 10; ++i) {
                double pago = 0;
                try {
                    pago = TotalPago();
                } catch (const Exception&) {
                    // A failed query ends the wait and not the payment, which the printer has
                    // already accepted.
                    break;
                }
                if (pago != 0) break;
                Dorme(200);
            }
        }
        fsTotalPago = 0;
    }
    fsTotalPago += Valor;
}

// Appends to "12" the letters this generation expects, then the footer. Generation C with a linked
// payment sends "12SN", without one "12NN"; D sends "12N" and A just "12".
void TDAZaECFSweda::FechaCupom(const std::string& Observacao, int) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    std::string cmd = "12";
    if (g > swdA) {
        // The voucher letter is left out on firmware 1.1 and on D; elsewhere "S" tells the printer
        // that a linked voucher will follow.
        if (Trim(NumVersao()) != "1.1" && g != swdD) cmd += fsVinculado > 0 ? "S" : "N";
        cmd += "N";
    }
    cmd += LinhasRodape(Observacao);
    if (g < swdST) Dorme(1000);
    SetAguardaImpressao(true);
    EnviaComando(cmd, g == swdST ? 5 : 20);
    // Reset only after the close was accepted: if EnviaComando raises an exception, the voucher
    // count and the paid total stay as they were for another attempt.
    fsVinculado = 0;
    fsTotalPago = -1;
    AguardaEstado({estLivre}, 5000);
}

// Tries a direct cancel and keeps the refusal in M instead of raising it at once. Each recovery
// clears M on success or replaces it with the newer refusal, and whatever remains is raised at the
// end.
void TDAZaECFSweda::CancelaCupom(int) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    fsTotalPago = -1;
    std::string M;
    try {
        SetAguardaImpressao(true);
        EnviaComando("05", g == swdST ? 10 : 25);
    } catch (const Exception& e) {
        M = e.Message();
    }
    if (!M.empty() && g < swdST) {
        // A coupon in its payment cannot be cancelled: it is paid, closed and the last coupon
        // cancelled. When that works the cancel is done and returns normally: raising the first
        // refusal after the printer cancelled the coupon would make the caller keep as issued a
        // sale whose coupon is cancelled (it records the cancel only when CancelaCupom returns).
        GravaLog("   CancelaCupom: " + M);
        try {
            const double sub = Subtotal();
            // Pays the whole subtotal with payment code 01, so that nothing is left owing and the
            // close can be accepted.
            EnviaComando("1001" + CampoValor(sub, 2, 12, kCampoSubtotal));
            const std::string sufixo = g == swdB || g == swdC ? "NN" : g == swdD ? "N" : "";
            // The flag is set again before each of these printing commands and not assumed to last
            // beyond the previous one.
            SetAguardaImpressao(true);
            EnviaComando("12" + sufixo, 10);
            SetAguardaImpressao(true);
            EnviaComando("05", 25);
            // Reached only if payment, close and cancel were all accepted; a failure in any of
            // them leaves a message in M and the method raises it.
            M.clear();
        } catch (const Exception& e) {
            M = e.Message();
        }
    } else if (!M.empty()) {
        // The printer asks for the linked vouchers to be reversed first: one at a time, as many
        // as a coupon can hold, never for ever.
        for (int i = 0; i < 10 && M.find("ESTORNAR CCD") != std::string::npos; ++i) {
            M.clear();
            try {
                EnviaComando("53");
                EnviaComando("12");
                EnviaComando("05");
            } catch (const Exception& e) {
                M = e.Message();
            }
        }
    }
    if (!M.empty()) throw EDAZaECFErro(M);
    // Runs after a successful cancel to close a report or voucher still open; it sends nothing
    // more than the status query when there is none.
    FechaRelatorio();
}

// The item number goes in 3 digits, so item 7 is 007.
void TDAZaECFSweda::CancelaItemVendido(int NumItem) { EnviaComando("04" + CampoNumerico(NumItem, 3)); }

// ---- non-fiscal ----

void TDAZaECFSweda::NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                                      const std::string& Obs, int IndiceBMP) {
    NaoFiscalCompletoSweda(Componente(), CodCNF, Valor, CodFormaPagto, Obs, IndiceBMP);
}

// Sends nothing: the printer's opening command needs a group, which is known only when the first
// item arrives, so RegistraItemNaoFiscal opens the voucher. The consumer's data is ignored.
void TDAZaECFSweda::AbreNaoFiscal(const std::string&, const std::string&, const std::string&) {}

void TDAZaECFSweda::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string&) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    // Formatted before the voucher is opened, so a value that does not fit cannot leave an empty
    // voucher open on the printer.
    const std::string valor = CampoValor(Valor, 2, 12, kCampoNaoFiscal);
    // The first item opens the voucher; later ones find the printer already in the non-fiscal
    // state and go straight to "07".
    if (Estado() != estNaoFiscal) {
        std::string grupo;
        int n = 0;
        if (TryStrToInt(Trim(CodCNF), n)) {
            // Looks back through the table for the heading the item belongs to, marked by "&" in
            // the first three characters of its description. For code 05 it tries 04, 03 and so
            // on, and takes 03 if that is the first one marked. A missing index ends the search.
            for (int i = n - 1; i >= 1; --i) {
                TDAZaECFComprovanteNaoFiscal* c = AchaCNFIndice(CampoNumerico(i, 2));
                if (!c) break;
                if (c->Descricao.substr(0, 3).find('&') != std::string::npos) {
                    grupo = c->Indice;
                    break;
                }
            }
        }
        // Without a heading, or with a code that is not a number, the item's own code opens the
        // voucher.
        if (grupo.empty()) grupo = CodCNF;
        SetAguardaImpressao(true);
        EnviaComando("19" + grupo, g == swdST ? 5 : 15);
        fsTotalPago = -1;
    }
    EnviaComando("07" + CodCNF + valor + (g == swdA ? "" : std::string(40, ' ')));
}

// ---- reports and linked vouchers ----

void TDAZaECFSweda::AbreRelatorioGerencial(int Indice) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    std::string cmd = "13S";
    if (Indice > 0) {
        // Index 0 or below opens a report without a name; above that, the report must be in the
        // table, and its description, not its index, goes to the printer in 15 characters.
        TDAZaECFRelatorioGerencial* rg = AchaRGIndice(CampoNumerico(Indice, 2));
        if (!rg) throw EDAZaECFErro("Relatório Gerencial: " + IntToStr(Indice) + " não foi cadastrado.");
        cmd += CampoTexto(rg->Descricao, 15);
    }
    SetAguardaImpressao(true);
    // Must come right before the send, because AposComando clears the deadline once a command is
    // done.
    if (g <= swdD) fsEsperaMinima = SomaSegundos(Agora(), 30);
    EnviaComando(cmd, g == swdST ? 10 : 50);
}

void TDAZaECFSweda::AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                       const std::string&, double) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    int coo = 0;
    // The coupon number goes in 4 places, or as 4 blanks when it is not a number: coupon 123 with
    // payment code 02 gives 012302. The text is stored without the "1900" prefix, which is added
    // again for each further copy.
    fsCMDVinculado = (TryStrToInt(Trim(COO), coo) ? CampoNumerico(coo, 4) : std::string(4, ' ')) + CodFormaPagto;
    std::string cmd = "1900" + fsCMDVinculado;
    // B, D and ST expect 20 blanks and "01" at the end; A and C take the command without them.
    if (g == swdB || g == swdD || g == swdST) cmd += std::string(20, ' ') + "01";
    SetAguardaImpressao(true);
    EnviaComando(cmd, g == swdST ? 5 : 10);
    AguardaEstado({estNaoFiscal}, 2000);
    // Marked only after the command was accepted and the wait for the non-fiscal state has
    // returned, so a failed opening does not trigger the extra step in FechaRelatorio.
    fsEmVinculado = true;
}

void TDAZaECFSweda::EnviaFechamento(const std::string& cmd, int timeOut) {
    SetAguardaImpressao(true);
    EnviaComando(cmd, timeOut);
}

// Asks the printer which document is open and sends the matching close, so it can be called when
// nothing is open. CancelaCupom relies on this.
void TDAZaECFSweda::FechaRelatorio() {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    const std::string r = EnviaComando("28");
    // Without "!" in the status reply there is nothing to close, and the method ends here.
    if (r.find('!') == std::string::npos) return;
    const int pl = PosicaoLetraStatus();
    // The other fields are placed relative to the status letter. With the letter at 10, the
    // document name is read from 11 to 18 and the two-character code from 19 to 20; on generation
    // A, with the letter at 7, they are at 8 to 15 and 16 to 17.
    const char L = char(std::toupper(uint8_t(LetraSweda(r, pl))));
    const std::string O = UpperCase(Trim(PosSweda(r, pl + 1, pl + 8)));
    const std::string C = PosSweda(r, pl + 9, pl + 10);
    bool espera = false;
    if ((L != 'C' && O == "N.FISCAL") || (C == "08" && O == "VENDAS")) {
        EnviaFechamento("12" + SufixoFechamento(), 10);
        // Generation D needs a second close, "12N", after the plain "12", and then a wait for the
        // free state.
        if (g == swdD) {
            EnviaFechamento("12N", 10);
            espera = true;
        }
    } else if (L != 'C' && O == "LEIT. X") {
        EnviaFechamento("08", 10);
        espera = true;
    }
    // After a linked voucher, B with firmware 1.1 gets the X reading command and a clock query.
    // The flag is cleared first, so this happens once per voucher, and a failure is ignored
    // because the close itself is already done.
    if (g == swdB && Firmware11() && fsEmVinculado) {
        fsEmVinculado = false;
        try {
            EnviaComando("13N");
            DataHora();
        } catch (const Exception&) {
        }
    }
    if (espera) AguardaEstado({estLivre}, 2000);
}

// Prints the copies one after another inside a single open report, with a feed and a cut between
// them, and closes it once at the end. Lines are cut to fpColunas characters.
void TDAZaECFSweda::ImprimeViasRelatorioGerencial(const std::vector<std::string>& Relatorio, int Vias, int) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    TDAZaECFComponente& c = Componente();
    for (int i = 1; i <= Vias; ++i) {
        FormMsgPinta(g < swdC ? FormataMensagem("Enviando %s  %dª Via ", {std::string("Relatório Gerencial"), i})
                              : FormataMensagem(MsgRelatorio(), {std::string("Relatório Gerencial"), i}));
        for (const std::string& l : Relatorio) c.LinhaRelatorioGerencial(l.substr(0, size_t(fpColunas)), 0);
        if (i < Vias) {
            c.PulaLinhas(0);
            c.CortaPapel(false);
            // The pause between copies applies from generation C on; older ones get the copies
            // without a stop.
            if (g >= swdC) PausaEntreVias(i);
        }
    }
    FormMsgPinta(g < swdC ? "Imprimindo Relatório Gerencial" : "Fechando Relatório Gerencial");
    c.FechaRelatorio();
}

// From C on the base class does the work. Older printers need a separate voucher for each copy, so
// the lines of all copies are sent first and the vouchers are closed afterwards, one by one.
void TDAZaECFSweda::ImprimeViasCupomVinculado(const std::vector<std::string>& Relatorio, int Vias) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    if (g >= swdC) {
        TDAZaECFClass::ImprimeViasCupomVinculado(Relatorio, Vias);
        return;
    }
    TDAZaECFComponente& c = Componente();
    for (int i = 1; i <= Vias; ++i) {
        FormMsgPinta(FormataMensagem("Enviando %s  %dª Via ", {std::string("Cupom Vinculado"), i}));
        for (const std::string& l : Relatorio) c.LinhaCupomVinculado(l.substr(0, size_t(fpColunas)));
        if (i < Vias) {
            c.PulaLinhas(0);
            // Opens the voucher for the next copy; the first copy uses the one AbreCupomVinculado
            // opened. Three copies therefore send this twice.
            EnviaFechamento("1900" + fsCMDVinculado, 10);
        }
    }
    for (int i = 1; i <= Vias; ++i) {
        // The pause comes before each close but the first, so the operator can take away one copy
        // before the next.
        if (i > 1) PausaEntreVias(i - 1);
        c.FechaRelatorio();
    }
}

// ---- readings ----

void TDAZaECFSweda::LeituraX() {
    SetAguardaImpressao(true);
    EnviaComando("13N", VersaoSweda() == swdST ? 20 : 120);
}

void TDAZaECFSweda::LeituraXSerial(std::vector<std::string>& Linhas) {
    Linhas.clear();
    // Only ST can send the reading over the line; other generations return an empty list without
    // an error.
    if (VersaoSweda() == swdST) LeRelatorioSerial("13|", Linhas);
}

void TDAZaECFSweda::ReducaoZ(TDateTime DataHora) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    std::string cmd = "14";
    if (g > swdA) cmd += "N";
    // A zero date is left out of the command, so the printer receives no movement date at all.
    if (!DataHora.IsZero()) cmd += DataCmdSweda(DataHora);
    SetAguardaImpressao(true);
    if (g < swdST) fsEsperaMinima = SomaSegundos(Agora(), 30);
    EnviaComando(cmd, 180);
    // Either state ends the wait, since after the reduction the printer may be free or may first
    // ask for an X reading.
    AguardaEstado({estLivre, estRequerX}, 5000);
}

namespace {
// Base time-out of a fiscal memory reading, to which the callers add one unit for each reduction
// or day in the range. Reductions 100 to 120 on generation B give 400 + 20 = 420.
int BaseLeituraMF(TDAZaECFSwedaVersao g) { return g == swdB ? 400 : g == swdST ? 40 : 180; }
}  // namespace

void TDAZaECFSweda::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    SetAguardaImpressao(true);
    // For reductions 10 to 25 the command is 1500100025, followed by "NS" for a simplified
    // reading. That option exists here only on ST; older printers get the full reading whatever
    // was asked.
    EnviaComando("15" + CampoNumerico(ReducaoInicial, 4) + CampoNumerico(ReducaoFinal, 4) +
                     (g == swdST && Simplificada ? "NS" : ""),
                 BaseLeituraMF(g) + std::abs(ReducaoFinal - ReducaoInicial));
}

void TDAZaECFSweda::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    SetAguardaImpressao(true);
    // The range adds its days to the time-out: 1 to 31 January is 30 days, so generation C waits
    // up to 210.
    EnviaComando("16" + DataCmdSweda(DataInicial) + DataCmdSweda(DataFinal) + (g == swdST && Simplificada ? "NS" : ""),
                 BaseLeituraMF(g) + DiasEntre(DataInicial, DataFinal));
}

void TDAZaECFSweda::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                               bool Simplificada) {
    // The bar turns the printed reading into one sent over the line, and the "S" for the
    // simplified form follows it. The rest of the command is the same as in the printed version.
    LeRelatorioSerial("15" + CampoNumerico(ReducaoInicial, 4) + CampoNumerico(ReducaoFinal, 4) + "|" +
                          (VersaoSweda() == swdST && Simplificada ? "S" : ""),
                      Linhas);
}

void TDAZaECFSweda::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                               std::vector<std::string>& Linhas, bool Simplificada) {
    LeRelatorioSerial("16" + DataCmdSweda(DataInicial) + DataCmdSweda(DataFinal) + "|" +
                          (VersaoSweda() == swdST && Simplificada ? "S" : ""),
                      Linhas);
}

void TDAZaECFSweda::LeituraMFDSerial(int COOInicial, int COOFinal, std::vector<std::string>& Linhas,
                                     TDAZaECFTipoDocumentoSet) {
    // On other generations nothing is read and no error is raised; Linhas stays as the caller
    // passed it, unlike in LeituraXSerial, which empties it.
    if (VersaoSweda() == swdST)
        LeRelatorioSerial("55" + CampoNumerico(COOInicial, 6) + CampoNumerico(COOFinal, 6) + "#", Linhas);
    Dorme(300);
}

void TDAZaECFSweda::LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                     TDAZaECFTipoDocumentoSet) {
    if (VersaoSweda() == swdST)
        LeRelatorioSerial("56" + DataCmdSweda(DataInicial) + DataCmdSweda(DataFinal) + "#", Linhas);
    Dorme(300);
}

// ---- the rest ----

void TDAZaECFSweda::PulaLinhas(int NumLinhas) {
    // Zero means the configured number of lines between coupons, and not "no feed"; the report
    // copies above rely on this with PulaLinhas(0).
    int n = NumLinhas == 0 ? LinhasEntreCupons() : NumLinhas;
    // The command has one digit for the lines, so larger requests become 9 and negative ones 0: a
    // request for 12 feeds 9.
    if (n > 8) n = 9;
    if (n < 0) n = 0;
    EnviaComando((VersaoSweda() == swdA ? "089D" : "089") + IntToStr(n));
}

void TDAZaECFSweda::CortaPapel(bool CorteParcial) {
    if (fpMFD)
        EnviaComando("087");
    else
        TDAZaECFClass::CortaPapel(CorteParcial);
}

void TDAZaECFSweda::AbreGaveta() {
    // The drawer command depends on the stored letter: B, C, E and H take "21", the others "42".
    const char l = fsModeloSweda;
    try {
        EnviaComando(l == 'B' || l == 'C' || l == 'E' || l == 'H' ? "21" : "42");
    } catch (const Exception&) {
        // A refusal is not passed on, so the caller cannot learn from this method whether the
        // drawer opened.
        Dorme(300);
    }
}

void TDAZaECFSweda::CorrigeEstadoErro(bool Reducao) {
    TDAZaECFClass::CorrigeEstadoErro(Reducao);
    try {
        // After the base correction the printer's clock is set to the computer's, time before
        // date: 14:05:09 on 3 February 2024 goes as 140509030224. A refusal is ignored, so the
        // correction does not fail over the clock.
        EnviaComando("35" + FormatDateTime("hhnnssddmmyy", Agora()));
    } catch (const Exception&) {
    }
}

// Sends the payee, city and currency names first, then the amount with the rest, and finally waits
// for the cheque to be taken out. The cheque must already be in place, otherwise an exception is
// raised before anything is sent.
void TDAZaECFSweda::ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                                  const std::string& Cidade, TDateTime Data, const std::string& Observacao) {
    if (!ChequePronto()) throw EDAZaECFErro("Cheque não está posicionado");
    const std::string valor = CampoValor(Valor, 2, 12, kCampoCheque);
    EnviaComando("44" + CampoTexto(Favorecido, 80) + CampoTexto(Cidade, 30) + CampoTexto("Real", 20) +
                 CampoTexto("Reais", 20));
    Dorme(300);
    const bool retentar = Retentar();
    // Retries are off while the cheque is printed and the wait runs; the destructor below restores
    // the setting on every way out.
    SetRetentar(false);
    struct Restaura {
        TDAZaECFSweda& d;
        bool r;
        ~Restaura() { d.SetRetentar(r); }
    } restaura{*this, retentar};
    int banco = 0;
    // A bank that is not a number falls back to 1, so the command always has its 3 digits for the
    // layout.
    if (!TryStrToInt(Trim(Banco), banco)) banco = 1;
    const std::string cmd = "24" + CampoNumerico(banco, 3) + valor + " " +
                            CampoTexto(Observacao, 120) + "4" + FormatDateTime("ddmmyyyy", Data);
    SetAguardaImpressao(true);
    EnviaComando(cmd, 25);
    // Generation B gets the same print command twice.
    if (VersaoSweda() == swdB) {
        SetAguardaImpressao(true);
        EnviaComando(cmd, 25);
    }
    TDateTime limite = SomaSegundos(Agora(), 25);
    for (;;) {
        // A failed query counts as the cheque still being there, so the wait does not end because
        // of a communication error.
        bool presente = true;
        try {
            presente = ChequePronto();
        } catch (const Exception&) {
            Dorme(100);
        }
        if (!presente) break;
        if (Agora() > limite) {
            // After 25 seconds the operator is asked to remove the cheque. OK gives another 5
            // seconds before the question returns; any other answer ends the wait with the cheque
            // perhaps still in place.
            if (MessageBox("Favor remover o cheque e pressionar OK", "Atenção", DialogIcon::Warning,
                           DialogButtons::OkCancel) != DialogResult::Ok)
                break;
            limite = SomaSegundos(Agora(), 5);
        }
    }
}

void TDAZaECFSweda::CancelaImpressaoCheque() { EnviaComando("25"); }

std::string TDAZaECFSweda::LeituraCMC7() {
    std::string r;
    if (fpMFD && VersaoSweda() == swdST) {
        const std::string resp = EnviaComando("492", 13);
        // The reply has ".{" before the code and one closing character after it, and both are cut:
        // ".{123}" gives 123. A reply of another form, or a printer that is not ST with fpMFD,
        // gives an empty string.
        if (resp.compare(0, 2, ".{") == 0 && resp.size() >= 3) r = resp.substr(2, resp.size() - 3);
    }
    Dorme(100);
    return r;
}

void TDAZaECFSweda::IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) {
    // The MD5 goes first although it is the second parameter; both fields are 42 characters wide,
    // so swapping them would not change the length.
    EnviaComando("57" + CampoTexto(MD5, 42) + CampoTexto(NomeVersao, 42));
}

}  // namespace vantre
