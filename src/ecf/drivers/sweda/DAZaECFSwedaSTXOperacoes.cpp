// The Sweda STX driver's fiscal operations: each one command (or a few) of the printer's command
// table, numbers with a decimal comma, texts cut to the printer's widths.
#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/drivers/sweda/DAZaECFSwedaSTX.h"
#include "ecf/drivers/sweda/DAZaECFSwedaTexto.h"

namespace vantre {

namespace {

// Turns each fiscal operation into a command number and fields joined by "|", and sends it through
// EnviaComando. Amounts pass ValorConferido before they are formatted, so a refused value stops
// the command before it is sent. Non-fiscal vouchers and linked coupons reuse the coupon and
// report methods, and FechaCupom also closes reports. Serial readings take their reply through
// RespostaBlocos and ParaLinhasSTX to become lines. Shared state steers later calls: the
// consumer's sent flag, the cached tables dropped after programming, and SetAguardaImpressao, set
// just before the command it applies to.
std::string PrimeirosSTX(const std::string& s, size_t n) { return s.substr(0, std::min(n, s.size())); }
std::string DataSTX(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }
// In this format "nn" stands for minutes, since "mm" is the month.
std::string HoraSTX(TDateTime d) { return FormatDateTime("hh:nn:ss", d); }
// An amount as "#0.00" (any length); one that is not a finite number, or negative, is refused.
std::string Valor2STX(double v, std::string_view campo) { return FormatFloat("0.00", ValorConferido(v, campo)); }
std::string SimplificadaOuCompletaSTX(bool s) { return s ? "S" : "C"; }
// Whole calendar days in either direction: 23:00 to 01:00 of the next day counts as 1. The
// readings derive their timeouts from it.
int DiasEntreSTX(TDateTime a, TDateTime b) { return int(std::abs(DateOf(b) - DateOf(a))); }

}  // namespace

// ---- programming ----

void TDAZaECFSwedaSTX::ProgramaAliquota(double Aliquota, char Tipo, const std::string&) {
    // A blank or NUL type counts as 'T', and lower case is raised, so 't' and ' ' program the same
    // kind of rate.
    const char tipo = char(std::toupper(static_cast<unsigned char>(Tipo == ' ' || Tipo == '\0' ? 'T' : Tipo)));
    EnviaComando("32|" + std::string(1, tipo) + FormatFloat("00.00", ValorConferido(Aliquota, kCampoAliquota)));
    // The cached rates no longer match the printer. The line is reached only if the command did
    // not throw, so a refused rate leaves the cache alone.
    fpAliquotas.reset();
}

void TDAZaECFSwedaSTX::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string&) {
    EnviaComando(std::string("36|") + (PermiteVinculado ? "2" : "0") + "|" + CodificarPaginaDeCodigoECF(Descricao));
    fpFormasPagamentos.reset();
}

void TDAZaECFSwedaSTX::ProgramaRelatorioGerencial(std::string& Descricao, const std::string&) {
    EnviaComando("42|" + CodificarPaginaDeCodigoECF(Descricao));
    fpRelatoriosGerenciais.reset();
}

void TDAZaECFSwedaSTX::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                                    const std::string&) {
    // Tipo goes directly before the description, with no "|" between them.
    EnviaComando("37|" + Tipo + CodificarPaginaDeCodigoECF(Descricao));
    fpComprovantesNaoFiscais.reset();
}

// ---- coupon ----

std::string TDAZaECFSwedaSTX::IdentificaConsumidor(const std::string& fim) {
    // Without a document nothing is sent and the flag stays as it is, even if a name or address
    // was given.
    if (Trim(fpConsumidor.Documento()).empty()) return {};
    // The cuts to 20, 30 and 79 come after the encoding, so they count the characters that are
    // really sent. The last field is the caller's: "|0" before the coupon opens, "|1" at its
    // closing.
    const std::string cmd = "12|" + PrimeirosSTX(CodificarPaginaDeCodigoECF(fpConsumidor.Documento()), 20) + "|" +
                            PrimeirosSTX(CodificarPaginaDeCodigoECF(fpConsumidor.Nome()), 30) + "|" +
                            PrimeirosSTX(CodificarPaginaDeCodigoECF(fpConsumidor.Endereco()), 79) + fim;
    const std::string r = EnviaComando(cmd);
    // Set only after the command went through; if it throws, FechaCupom will still see the
    // consumer as not sent.
    fpConsumidor.SetEnviado(true);
    return r;
}

void TDAZaECFSwedaSTX::AbreCupom() {
    // The consumer goes ahead of the opening command; with no document set, the coupon simply
    // opens.
    IdentificaConsumidor("|0");
    fpUltimaMsgPoucoPapel = TDateTime();
    SetAguardaImpressao(true);
    EnviaComando("01");
}

void TDAZaECFSwedaSTX::VendeItem(const std::string& Codigo, const std::string& Descricao,
                                 const std::string& AliquotaECF, double Qtd, double ValorUnitario,
                                 double ValorDescontoAcrescimo, const std::string& Unidade,
                                 const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                 int) {
    // Exactly 9999 still passes; only larger quantities are refused here, before any command is
    // sent.
    if (Qtd > 9999) throw EDAZaECFCMDInvalido("Quantidade deve ser inferior a 9999.");
    std::string arredonda;
    // A text comparison: "E" is above "D", and so is "D1". Older protocols get no rounding field,
    // and the rounding flag is switched off for them.
    if (fsVerProtocolo > "D")
        arredonda = fpArredondaItemMFD ? "|A" : "|T";
    else
        fpArredondaItemMFD = false;
    std::string aliquota = AliquotaECF;
    const char l = aliquota.empty() ? '\0' : char(std::toupper(static_cast<unsigned char>(aliquota[0])));
    if (l != 'F' && l != 'I' && l != 'N') {
        TDAZaECFAliquota* a = AchaICMSIndice(AliquotaECF);
        if (!a) throw EDAZaECFCMDInvalido("Aliquota não encontrada: " + AliquotaECF);
        aliquota = std::string(1, a->Tipo()) + FormatFloat("00.00", a->Aliquota) + "%";
    }
    // The description is cut to 233 or 33 characters first and trimmed afterwards, so a cut that
    // ends on a blank leaves none behind.
    const std::string descricao = Trim(PrimeirosSTX(Descricao, DescricaoGrande() ? 233 : 33));
    // The discount that follows the item is checked with it, so that one that is refused stops both.
    if (ValorDescontoAcrescimo > 0) ValorConferido(ValorDescontoAcrescimo, kCampoDescontoAcrescimoItem);
    EnviaComando("02|" + FormataNumeroSTX(fpDecimaisQtd, ValorConferido(Qtd, kCampoQuantidade)) + "|" +
                 Trim(PrimeirosSTX(Codigo, 14)) + "|" +
                 FormataNumeroSTX(fpDecimaisPreco, ValorConferido(ValorUnitario, kCampoValorUnitario)) + "|" +
                 Trim(PrimeirosSTX(Unidade, 2)) + "|" + aliquota + "|" + descricao + arredonda);
    // Sent as a second command after the sale, with item 0 so that no item number is included.
    // Zero or negative values send nothing.
    if (ValorDescontoAcrescimo > 0)
        DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo, 0);
}

void TDAZaECFSwedaSTX::DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                                     const std::string& TipoDescontoAcrescimo, int NumItem) {
    // "A" selects the surcharge command 03, and any other value the discount command 04. A
    // discount of "%" type on item 3 ends in "%|3"; with item 0 the number is left out.
    EnviaComando(std::string(DescontoAcrescimo == "A" ? "03" : "04") + "|" +
                 FormataNumeroSTX(2, ValorConferido(ValorDescontoAcrescimo, kCampoDescontoAcrescimoItem)) +
                 (TipoDescontoAcrescimo == "%" ? "%" : "") +
                 (NumItem > 0 ? "|" + IntToStr(NumItem) : std::string()));
}

void TDAZaECFSwedaSTX::CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) {
    // Without an item number the command goes alone and the kind is ignored; with one, "D" becomes
    // "2" and anything else "1".
    if (NumItem <= 0)
        EnviaComando("69");
    else
        EnviaComando("69|" + IntToStr(NumItem) + "|" + (TipoAcrescimoDesconto == "D" ? "2" : "1"));
}

void TDAZaECFSwedaSTX::CancelaItemVendido(int NumItem) { EnviaComando("05|" + IntToStr(NumItem)); }

void TDAZaECFSwedaSTX::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    // The sign only picks the command, so the amount is checked and sent without it: -5 sends 55
    // and then 64, +5 sends 54 and then 64, and 0 sends just 64.
    const double valor = ValorConferido(std::fabs(DescontoAcrescimo), kCampoDescontoAcrescimoSubtotal);
    if (DescontoAcrescimo < 0)
        EnviaComando("55|" + FormataNumeroSTX(2, valor));
    else if (DescontoAcrescimo > 0)
        EnviaComando("54|" + FormataNumeroSTX(2, valor));
    EnviaComando("64");
}

void TDAZaECFSwedaSTX::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                       bool, int) {
    EnviaComando("06|" + CodFormaPagto + "|" + FormataNumeroSTX(2, ValorConferido(Valor, kCampoPagamento)) + "|" +
                 PrimeirosSTX(Observacao, 84));
}

void TDAZaECFSwedaSTX::FechaCupom(const std::string& Observacao, int) {
    // A consumer filled in after the opening, or whose first sending failed, still gets printed;
    // it must go before the closing command.
    if (!fpConsumidor.Enviado()) IdentificaConsumidor("|1");
    SetAguardaImpressao(true);
    EnviaComando("07|" + PrimeirosSTX(Observacao, 800));
}

void TDAZaECFSwedaSTX::CancelaCupom(int) {
    // A report still open is closed first. Failures are ignored, because this is only preparation
    // for the cancelling below.
    try {
        FechaRelatorio();
    } catch (const Exception&) {
    }
    const std::string l8 = RetornaInfoECF("L8");
    // The count is read from the third and fourth characters of the reply: "L802" gives 2. A
    // shorter reply passes an empty field.
    const int n = int(LeCampoInteiro(l8.size() > 2 ? l8.substr(2, 2) : std::string()));
    // Each round closes what may be open, sends 52 with a timeout of 30 and closes again. Only the
    // first closing may fail; an error in the other two steps ends the method before 08 is sent.
    for (int i = 0; i < n; ++i) {
        try {
            FechaCupom("", 0);
        } catch (const Exception&) {
        }
        EnviaComando("52", 30);
        FechaCupom("", 0);
    }
    EnviaComando("08");
}

// ---- non-fiscal vouchers ----

void TDAZaECFSwedaSTX::NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                                         const std::string& Obs, int IndiceBMP) {
    NaoFiscalCompletoSweda(Componente(), CodCNF, Valor, CodFormaPagto, DecodificarPaginaDeCodigoECF(Obs), IndiceBMP);
}

void TDAZaECFSwedaSTX::AbreNaoFiscal(const std::string&, const std::string&, const std::string&) { EnviaComando("20"); }

void TDAZaECFSwedaSTX::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string&) {
    // The code is normalised to a two-digit index, so "3" and " 03 " look up the same voucher.
    // Text that is not a number makes StrToInt throw before the lookup.
    TDAZaECFComprovanteNaoFiscal* cnf = AchaCNFIndice(CampoNumerico(StrToInt(Trim(CodCNF)), 2));
    if (!cnf) throw EDAZaECFErro("Indice não encontrado!");
    // The printer is told the voucher's description, not its index, which is why the table lookup
    // is needed.
    EnviaComando("21|" + Trim(CodificarPaginaDeCodigoECF(cnf->Descricao)) + "|" + Valor2STX(Valor, kCampoNaoFiscal));
}

void TDAZaECFSwedaSTX::SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) {
    SubtotalizaCupom(DescontoAcrescimo, MensagemRodape);
}

void TDAZaECFSwedaSTX::EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor,
                                                const std::string& Observacao, bool ImprimeVinculado) {
    EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, 0);
}

void TDAZaECFSwedaSTX::FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) { FechaCupom(Observacao, IndiceBMP); }
void TDAZaECFSwedaSTX::CancelaNaoFiscal() { CancelaCupom(0); }

// ---- printer functions ----

void TDAZaECFSwedaSTX::AbreGaveta() {
    EnviaComando("11");
    Dorme(200);
}

void TDAZaECFSwedaSTX::LeituraX() {
    SetAguardaImpressao(true);
    EnviaComando("15");
}

// The text blocks of a reading's reply, as lines of program text.
std::string TDAZaECFSwedaSTX::RespostaBlocos(const std::string& cmd, int lTimeOut) {
    // A timeout of zero or less means the plain EnviaComando, with its own default.
    return DecodificarPaginaDeCodigoECF(ExtraiTextoBlocos(lTimeOut > 0 ? EnviaComando(cmd, lTimeOut) : EnviaComando(cmd)));
}

namespace {
// Splits at line feeds and drops a carriage return before them: "a\r\n\r\nb" gives "a", an empty
// line and "b". A final line feed adds no extra line, and empty text leaves the list empty.
void ParaLinhasSTX(const std::string& texto, std::vector<std::string>& Linhas) {
    Linhas.clear();
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find('\n', inicio);
        std::string linha = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        Linhas.push_back(linha);
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
}
}  // namespace

void TDAZaECFSwedaSTX::LeituraXSerial(std::vector<std::string>& Linhas) {
    ParaLinhasSTX(RespostaBlocos("15|TXT|CPWIN", 0), Linhas);
}

void TDAZaECFSwedaSTX::ReducaoZ(TDateTime DataHora) { ReducaoZ(DataHora, 1); }

// A printer that refuses the Z with "0058" (a document still open) gets the coupon cancelled and
// the Z once more; a second refusal is the caller's.
void TDAZaECFSwedaSTX::ReducaoZ(TDateTime DataHora, int repeticoes) {
    std::string cmd = "16";
    TDateTime limitada = DataHora;
    // With a zero date the command goes without date and time, and the printer's clock is not
    // read.
    if (!DataHora.IsZero()) {
        // "this->" is needed because the parameter hides the method of the same name, which reads
        // the printer's clock.
        const TDateTime relogio = this->DataHora();
        const double cinco = 300.0 / 86400.0;
        // The requested moment may differ from the printer's clock by at most 300 of the day's
        // 86400 seconds: with the clock at 18:00, a request for 18:20 is sent as 18:05.
        limitada = std::clamp(DataHora, relogio - cinco, relogio + cinco);
        cmd = "16|" + DataSTX(limitada) + "|" + HoraSTX(limitada);
    }
    SetAguardaImpressao(true);
    try {
        EnviaComando(cmd, 30);
    } catch (const Exception& e) {
        if (repeticoes <= 0 || e.Message().find("0058") == std::string::npos) throw;
        CancelaCupom(0);
        // The second attempt reads the clock and limits the moment again, since cancelling took
        // time. With the counter at 0, another "0058" is rethrown.
        ReducaoZ(limitada, repeticoes - 1);
    }
}

void TDAZaECFSwedaSTX::AbreRelatorioGerencial(int Indice) {
    // Indexes below 2 are raised to 2, so 0 and 1 both open report 2.
    const int indice = std::max(Indice, 2);
    TDAZaECFRelatorioGerencial* rg = AchaRGIndice(CampoNumerico(indice, 2));
    if (!rg) throw EDAZaECFErro("Relatório Gerencial: " + IntToStr(indice) + " não foi cadastrado.");
    SetAguardaImpressao(true);
    EnviaComando("43|" + PrimeirosSTX(CodificarPaginaDeCodigoECF(rg->Descricao), 15));
}

void TDAZaECFSwedaSTX::LinhaRelatorioGerencial(const std::string& Linha, int) {
    std::string texto;
    // The text is wrapped to the printer's columns and each line ends in a line feed, which the
    // splitting and counting below depend on.
    for (const std::string& l : AjustaLinhas(Linha, fpColunas)) texto += l + "\n";
    if (!fpTermica) {
        ImprimeLinhaALinha(texto, "25|");
        return;
    }
    // At least 1, or a cut by columns could yield an empty piece that removes nothing and the loop
    // would not end.
    const size_t colunas = size_t(std::max(fpColunas, 1));
    while (!texto.empty()) {
        std::string peca;
        // A block between STX and ETX, such as MontaCodigoBarras builds, becomes a piece of its
        // own and is not mixed with ordinary text.
        if (texto[0] == kSTX) {
            const size_t etx = texto.find(kETX);
            peca = etx == std::string::npos ? texto : texto.substr(0, etx + 1);
        } else {
            peca = texto.substr(0, texto.find(kSTX));
            if (peca.size() > 1190) {
                // Text over 1190 characters is cut after the last line feed among the first 1190.
                // If there is none, only one line's width is taken.
                const size_t lf = peca.rfind('\n', 1189);
                peca = lf == std::string::npos ? peca.substr(0, colunas) : peca.substr(0, lf + 1);
            }
        }
        // One unit of timeout for every four lines, rounded down. Printing is waited for from 16
        // lines on: 15 give 3, 16 give 4.
        const int t = int(std::count(peca.begin(), peca.end(), '\n') / 4);
        SetAguardaImpressao(t > 3);
        if (peca[0] == kSTX)
            EnviaComando(peca.size() > 2 ? peca.substr(1, peca.size() - 2) : std::string(), t);
        else
            EnviaComando("25|" + peca, t);
        size_t retira = peca.size();
        // When a piece fills the line exactly and the next character is a line feed, that feed is
        // removed with it, so it does not start the next piece.
        if (peca.size() == colunas && peca.back() != '\n' && retira < texto.size() && texto[retira] == '\n') ++retira;
        texto.erase(0, retira);
    }
}

void TDAZaECFSwedaSTX::AbreCupomVinculado(const std::string&, const std::string& CodFormaPagto, const std::string&,
                                          double Valor) {
    EnviaComando("50|" + CodFormaPagto + "|" + Valor2STX(Valor, kCampoVinculado));
}

void TDAZaECFSwedaSTX::LinhaCupomVinculado(const std::string& Linha) { LinhaRelatorioGerencial(Linha, 0); }

void TDAZaECFSwedaSTX::FechaRelatorio() {
    // Does nothing in any other state, which lets CancelaCupom call it without knowing whether a
    // report is open.
    if (Estado() == estRelatorio) FechaCupom("", 0);
}

void TDAZaECFSwedaSTX::CortaPapel(bool CorteParcial) {
    // Only protocols above "D" receive the kind of cut; for the others CorteParcial has no effect.
    if (fsVerProtocolo > "D")
        EnviaComando(CorteParcial ? "62|1" : "62|2");
    else
        EnviaComando("62");
}

void TDAZaECFSwedaSTX::ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                                     const std::string& Cidade, TDateTime Data_, const std::string& Observacao) {
    // A bank that is not a number becomes 1 instead of raising an error.
    const int banco = StrToIntDef(Trim(Banco), 1);
    EnviaComando("14|" + CampoNumerico(banco, 3) + "|" + Valor2STX(Valor, kCampoCheque) + "|" +
                 CampoTexto("Real", 20) + "|" +
                 CampoTexto("Reais", 20) + "|" + CampoTexto(Favorecido, 80) + "|" + CampoTexto(Cidade, 30) + "|" +
                 DataSTX(Data_) + "|N|N|" + Observacao);
}

void TDAZaECFSwedaSTX::CancelaImpressaoCheque() { EnviaComando("47"); }

std::string TDAZaECFSwedaSTX::LeituraCMC7() {
    EnviaComando("24|1|0|1000");
    const int timeOut = TimeOut();
    // The wait is raised to at least 10 for the separate reply read below, and the earlier value
    // is put back on success and on failure alike.
    if (timeOut < 10) SetTimeOut(10);
    try {
        GravaLog("         Aguardando Resposta CMC7");
        LeResposta();
    } catch (...) {
        SetTimeOut(timeOut);
        throw;
    }
    SetTimeOut(timeOut);
    fpRespostaComando = RemoveBlocosStatus(fsRespostasComando);
    const size_t p = fpRespostaComando.find("!0110");
    if (p == std::string::npos) return {};
    const size_t etx = fpRespostaComando.find(kETX, p);
    // Ensures that the length computed below cannot go negative; a shorter reply, like one without
    // the marker, returns empty text.
    if (etx == std::string::npos || etx < p + 13) return {};
    // The data starts 12 characters after the marker's beginning and leaves out the one just
    // before ETX. With the marker at 0 and ETX at 43, it is the 30 characters from 12 to 41.
    return fpRespostaComando.substr(p + 12, etx - 1 - (p + 12));
}

void TDAZaECFSwedaSTX::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }
void TDAZaECFSwedaSTX::MudaHorarioVerao(bool EHorarioVerao) { EnviaComando(EHorarioVerao ? "35|S" : "35|N"); }

void TDAZaECFSwedaSTX::CorrigeEstadoErro(bool Reducao) {
    TDAZaECFClass::CorrigeEstadoErro(Reducao);
    // The reading is tried only if the base class's correction left the state unknown.
    if (Estado() != estDesconhecido) return;
    try {
        LeituraX();
    } catch (const EDAZaECFErro& e) {
        // Only an error containing "216" leads on to setting the clock; other errors of this type
        // are dropped and the state stays as it was.
        if (e.Message().find("216") == std::string::npos) return;
        const TDateTime agora = Now();
        // The printer's clock is set from the computer's, and then the base correction is run once
        // more.
        EnviaComando("23|" + DataSTX(agora) + "|" + HoraSTX(agora));
        TDAZaECFClass::CorrigeEstadoErro(Reducao);
    }
}

// ---- readings ----

void TDAZaECFSwedaSTX::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) {
    SetAguardaImpressao(true);
    EnviaComando("18|" + DataSTX(DataInicial) + "|" + DataSTX(DataFinal) + "|" + SimplificadaOuCompletaSTX(Simplificada));
}

void TDAZaECFSwedaSTX::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) {
    EnviaComando("17|" + IntToStr(ReducaoInicial) + "|" + IntToStr(ReducaoFinal) + "|" +
                 SimplificadaOuCompletaSTX(Simplificada));
}

void TDAZaECFSwedaSTX::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                                  std::vector<std::string>& Linhas, bool Simplificada) {
    // Half a unit of timeout per day plus 30: a span of 60 days waits 60, a single day 30. Linhas
    // is cleared only once the reply has arrived, so a failed reading leaves it unchanged.
    ParaLinhasSTX(RespostaBlocos("18|" + DataSTX(DataInicial) + "|" + DataSTX(DataFinal) + "|" +
                                  SimplificadaOuCompletaSTX(Simplificada) + "|TXT||CPWIN",
                              DiasEntreSTX(DataInicial, DataFinal) / 2 + 30),
               Linhas);
}

void TDAZaECFSwedaSTX::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal,
                                                  std::vector<std::string>& Linhas, bool Simplificada) {
    // Reductions 1 to 101 give a timeout of 80. The difference is signed here: a range reversed by
    // 60 or more falls to zero or below, and RespostaBlocos then uses the default timeout.
    ParaLinhasSTX(RespostaBlocos("17|" + IntToStr(ReducaoInicial) + "|" + IntToStr(ReducaoFinal) + "|" +
                                  SimplificadaOuCompletaSTX(Simplificada) + "|TXT|CPWIN",
                              (ReducaoFinal - ReducaoInicial) / 2 + 30),
               Linhas);
}

void TDAZaECFSwedaSTX::LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                        TDAZaECFTipoDocumentoSet) {
    ParaLinhasSTX(RespostaBlocos("45|" + DataSTX(DataInicial) + "|" + DataSTX(DataFinal) + "|TXT|CPWIN",
                              DiasEntreSTX(DataInicial, DataFinal) / 2 + 30),
               Linhas);
}

void TDAZaECFSwedaSTX::LeituraMFDSerial(int COOInicial, int COOFinal, std::vector<std::string>& Linhas,
                                        TDAZaECFTipoDocumentoSet) {
    // The timeout grows with the number of COOs, half a unit each plus 30. The document type set
    // does not narrow the reading.
    ParaLinhasSTX(RespostaBlocos("44|" + IntToStr(COOInicial) + "|" + IntToStr(COOFinal) + "||TXT|CPWIN",
                              (COOFinal - COOInicial) / 2 + 30),
               Linhas);
}

// ---- identification ----

// Through the base's command, so the busy check, the on-line wait and the log apply to it too.
void TDAZaECFSwedaSTX::IdentificaOperador(const std::string& Nome) {
    EnviaComando("56|" + PrimeirosSTX(CodificarPaginaDeCodigoECF(Nome), 20));
}

void TDAZaECFSwedaSTX::IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) {
    // Both texts are fitted to the column width and joined without a separator, so the MD5 fills
    // the first line and the name starts the second.
    EnviaComando("39|D|" + CampoTexto(MD5, fpColunas) + CampoTexto(CodificarPaginaDeCodigoECF(NomeVersao), fpColunas));
}

// ---- tags and barcodes ----

std::string TDAZaECFSwedaSTX::TraduzirTag(const std::string& ATag) {
    // Tags are compared in lower case, so "<E>" and "<e>" are the same.
    const std::string t = LowerCase(ATag);
    if (t == "<e>") return "\x16\xAB";
    if (t == "<n>") return "\x16\xA7";
    if (t == "<s>") return "\x16\xA3";
    if (t == "<c>") return "\x16\x41";
    // The four closing tags share one sequence, so closing any of them sends the same thing
    // whichever style was opened.
    if (t == "</e>" || t == "</n>" || t == "</s>" || t == "</c>") return "\x16\xAF";
    return {};
}

std::string TDAZaECFSwedaSTX::TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) {
    const std::string t = LowerCase(ATag);
    // The fixed lengths 7, 12 and 11 are those of EAN-8, EAN-13 and UPC-A without the check digit;
    // 0 leaves the content's length free.
    if (t == "<ean8>") return MontaCodigoBarras("D", Conteudo, 7);
    if (t == "<ean13>") return MontaCodigoBarras("C", Conteudo, 12);
    if (t == "<upca>") return MontaCodigoBarras("A", Conteudo, 11);
    if (t == "<inter>") return MontaCodigoBarras("F", Conteudo, 0);
    if (t == "<code39>") return MontaCodigoBarras("E", Conteudo, 0);
    if (t == "<codabar>") return MontaCodigoBarras("G", Conteudo, 0);
    // On protocols up to "E" this code and the next give empty text, so neither the barcode nor
    // its digits are printed. An unknown tag returns its content unchanged.
    if (t == "<code93>") return fsVerProtocolo > "E" ? MontaCodigoBarras("I", Conteudo, 0) : std::string();
    if (t == "<code128>") return fsVerProtocolo > "E" ? MontaCodigoBarras("J", Conteudo, 0) : std::string();
    return Conteudo;
}

std::string TDAZaECFSwedaSTX::MontaCodigoBarras(const std::string& Tipo, const std::string& Conteudo, int Digitos) {
    std::string codigo = Trim(Conteudo);
    if (Digitos > 0) {
        // Short codes get zeros on the left, long ones lose their end: "123" with 7 digits becomes
        // "0000123", and a full 13-digit EAN keeps its first 12.
        if (codigo.size() < size_t(Digitos)) codigo.insert(0, size_t(Digitos) - codigo.size(), '0');
        codigo = codigo.substr(0, size_t(Digitos));
    }
    const TDAZaECFConfigBarras& b = ConfigBarras();
    // A setting of 0 means the default, 2 for the width and 16 for the height. Other values are
    // forced into 1 to 5 and 3 to 32, so a width of 9 becomes 5.
    const int largura = b.LarguraLinha == 0 ? 2 : std::clamp(b.LarguraLinha, 1, 5);
    const int altura = b.Altura == 0 ? 16 : std::clamp(b.Altura, 3, 32);
    // The STX and ETX around the command are what LinhaRelatorioGerencial looks for to send it by
    // itself instead of printing it as text.
    return std::string(1, kSTX) + "10|" + Tipo + "|" + codigo + "|1|" + IntToStr(altura) + "|" + IntToStr(largura) + "|" +
           (b.MostrarCodigo ? "2" : "0") + "|A|0" + std::string(1, kETX);
}

}  // namespace vantre
