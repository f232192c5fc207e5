// The non-fiscal emulator's readings and reports: X reading, Z reduction, management report,
// linked voucher, their lines and closing; the paper cut and the cash drawer.
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/emulacao/DAZaECFEmuladorNaoFiscal.h"

namespace vantre {

namespace {

std::string ValorLeituraNF(double v) { return FormatFloat("###,###,##0.00", v); }

}  // namespace

// Builds the body shared by the X reading and the Z reduction, appended to fsBuffer after the
// title pushed by the caller. It only reads the counters and totals, so callers run it before they
// raise or zero them; moved after the resets in ReducaoZ, it would print a day of zeros.
void TDAZaECFNaoFiscal::MontaRelatorioLeitura() {
    auto regua = [this](const std::string& t) { fsBuffer.push_back(Centraliza(t, fpColunas, '-')); };
    auto linha = [this](const std::string& t) { fsBuffer.push_back(Justifica(t, fpColunas)); };
    double totalAliquotas = 0;
    // Rounding after each addition, not once at the end, keeps binary residue from building up
    // over many rates.
    for (const auto& a : fsAliquotas) totalAliquotas = RoundHalfEven(totalAliquotas + a.TotalDia, 2);
    // A table with fewer than three entries prints zero for the missing fixed positions instead of
    // reading past its end.
    auto totalDia = [this](size_t i) { return i < fsAliquotas.size() ? fsAliquotas[i].TotalDia : 0.0; };

    fsBuffer.push_back(std::string(size_t(fpColunas), '-'));
    regua(" Contadores ");
    linha("Reducoes Z:|" + CampoNumerico(fsReducoesZ, 4));
    linha("Leitura  X:|" + CampoNumerico(fsLeiturasX, 6));
    linha("Cancelamentos de Cupom:|" + CampoNumerico(fsCuponsCancelados, 6));
    linha("COO do Primeiro Cupom:|" + CampoNumerico(fsCOOInicial, 6));
    linha("COO do Ultimo Cupom:|" + CampoNumerico(fsCOOFinal, 6));
    regua(" Totalizadores ");
    linha("Totalizador Geral:|" + ValorLeituraNF(fsGrandeTotal));
    linha("Venda Bruta Diaria:|" + ValorLeituraNF(totalAliquotas));
    regua("Total Vendido por Aliquota");
    // Positions 0, 1 and 2 are fixed as FF, NN and II. The paper shows II before NN, hence the
    // order 0, 2, 1.
    linha("Substituicao Tributaria (FF)|" + ValorLeituraNF(totalDia(0)));
    linha("Isencao (II)|" + ValorLeituraNF(totalDia(2)));
    linha("Nao Incidencia (NN)|" + ValorLeituraNF(totalDia(1)));
    // Ordinary rates start at position 3 and are printed under that position, so the first one
    // appears as 03, with S before the rate for ISS and T otherwise.
    for (size_t i = 3; i < fsAliquotas.size(); ++i)
        linha(CampoNumerico(int(i), 2) + "|" + (fsAliquotas[i].ISS ? "S" : "T") +
              FormatFloat("#0.00", fsAliquotas[i].Aliquota) + "%|" + ValorLeituraNF(fsAliquotas[i].TotalDia));
    linha("Total Cancelado R$|" + ValorLeituraNF(fsCuponsCanceladosTotal));
    linha("T O T A L   R$|" + ValorLeituraNF(totalAliquotas));
    regua(" Relatorio Gerencial ");
    linha(" Relatorio Geral:|" + CampoNumerico(fsNumCER, 6));
    regua("Formas de Pagamento");
    for (const auto& f : fsFormasPagamento)
        linha(f.Indice + "  " + Preenche(f.Descricao, 20) + "|" + ValorLeituraNF(f.TotalDia));
    regua("Comprovantes nao Fiscal");
    for (const auto& c : fsComprovantesNaoFiscais)
        linha(c.Indice + "  " + Preenche(c.Descricao, 20) + "|" + ValorLeituraNF(c.TotalDia));
    MontaRodape();
}

// EstadoResultado is the state the printer is left in once the reading is out. The text is built
// first, then the snapshot is taken, and only then do the members change, so ImprimeOuRestaura can
// go back to the values from before the reading.
void TDAZaECFNaoFiscal::EmiteLeituraX(TDAZaECFEstado EstadoResultado) {
    // A pending X reading is what this call settles, so the test for opening a document is skipped
    // in that state.
    if (Estado() != estRequerX) TestaPodeAbrirCupom();
    ZeraBuffer();
    fsBuffer.push_back(Expandido("LEITURA X", false));
    MontaRelatorioLeitura();
    SalvaEstado();
    // Kept because fpEstado is overwritten before the lambda runs, and the flag given to
    // EmiteDocumento depends on the state before the reading.
    const TDAZaECFEstado anterior = fpEstado;
    fsItensCupom.clear();
    fsPagamentosCupom.clear();
    fsCNFCupom.clear();
    ++fsLeiturasX;
    fsTotalPago = 0;
    fsSubTotal = 0;
    fpEstado = EstadoResultado;
    ImprimeOuRestaura([&] { EmiteDocumento(anterior == estRequerZ || anterior == estRequerX); });
}

void TDAZaECFNaoFiscal::LeituraX() { EmiteLeituraX(estLivre); }

// The date argument is ignored. A reduction is accepted only when the printer is free or a Z is
// pending, and these two cases end in different states.
void TDAZaECFNaoFiscal::ReducaoZ(TDateTime) {
    const TDAZaECFEstado estado = Estado();
    if (estado == estBloqueada) throw EDAZaECFErro("Dia já foi fechado. Redução Z já emitida");
    if (estado != estLivre && estado != estRequerZ)
        throw EDAZaECFErro("O Estado da Impressora não é \"LIVRE\" Cancele o último Documento");
    ZeraBuffer();
    fsBuffer.push_back(Expandido("REDUCAO Z", false));
    MontaRelatorioLeitura();
    SalvaEstado();
    fsItensCupom.clear();
    fsPagamentosCupom.clear();
    fsCNFCupom.clear();
    ++fsReducoesZ;
    // A pending Z closes an earlier day, so the printer becomes free and today starts as the new
    // day. A Z taken while free closes the current day and blocks the printer, which makes a
    // second call fail on the first test above.
    if (estado == estRequerZ) {
        fpEstado = estLivre;
        fsDia = Now();
    } else {
        fpEstado = estBloqueada;
    }
    fsTotalPago = 0;
    fsSubTotal = 0;
    // Only the figures of the day go back to zero. fsGrandeTotal is left alone and runs on across
    // reductions; fsNumCER restarts, while fsNumGNF and fsNumGRG do not.
    fsCuponsCancelados = 0;
    fsCuponsCanceladosTotal = 0;
    fsVendaBruta = 0;
    fsNumCER = 0;
    for (auto& a : fsAliquotas) a.TotalDia = 0;
    for (auto& f : fsFormasPagamento) f.TotalDia = 0;
    for (auto& c : fsComprovantesNaoFiscais) c.TotalDia = 0;
    ImprimeOuRestaura([this] { EmiteDocumento(true); });
}

// ---- reports ----

void TDAZaECFNaoFiscal::AbreRelatorioGerencial(int) {
    const TDAZaECFEstado estado = Estado();
    // Reports are also accepted while a Z or X is pending, unlike the linked voucher, which needs
    // a free printer.
    if (estado != estLivre && estado != estRequerZ && estado != estRequerX)
        throw EDAZaECFErro("O Estado da Impressora não é \"LIVRE\"");
    // The counters move with the snapshot taken: a report that fails is not counted.
    SalvaEstado();
    ++fsNumGNF;
    ++fsNumGRG;
    ++fsNumCER;
    // ZeraBuffer can throw once the counters are already raised, and ImprimeOuRestaura is not yet
    // in charge here, so the snapshot is restored by hand.
    try {
        ZeraBuffer();
    } catch (...) {
        RestauraEstado();
        throw;
    }
    fsBuffer.push_back(Centraliza("GNF:" + CampoNumerico(fsNumGNF, 6) + std::string(9, ' ') + "GRG:" +
                                      CampoNumerico(fsNumGRG, 6),
                                  fpColunas));
    fsBuffer.push_back(std::string(size_t(fpColunas), '-'));
    fsBuffer.push_back(Centraliza("NAO E DOCUMENTO FISCAL", fpColunas));
    fsBuffer.push_back(Expandido("RELATORIO GERENCIAL", false));
    fsBuffer.push_back("");
    fsItensCupom.clear();
    fsPagamentosCupom.clear();
    fsCNFCupom.clear();
    fsTotalPago = 0;
    fsSubTotal = 0;
    // FechaRelatorio acts only in this state, so it must be set for the closing footer to be
    // printed.
    fpEstado = estRelatorio;
    ImprimeOuRestaura([this] { EmiteDocumento(false); });
}

void TDAZaECFNaoFiscal::LinhaRelatorioGerencial(const std::string& Linha, int) {
    // Converted to the single-byte code page before wrapping, so that a width in bytes equals a
    // width in columns; in UTF-8 an accented letter would count twice.
    std::vector<std::string> linhas = AjustaLinhas(ToCodePage(Linha, "CP1252"), fpColunas);
    // An empty text still feeds one blank line.
    if (linhas.empty()) linhas.push_back("");
    std::string bytes;
    for (const auto& l : linhas) bytes += l + "\r\n";
    // Lines go straight to the printer and do not pass through fsBuffer, so nothing is snapshotted
    // or restored here.
    EnviaImpressora(bytes);
}

void TDAZaECFNaoFiscal::LinhaCupomVinculado(const std::string& Linha) { LinhaRelatorioGerencial(Linha, 0); }

// Every check on the receipt comes before the snapshot, so a refused voucher changes nothing. The
// payments of the last receipt must still be in memory, and the voucher clears them once it opens.
void TDAZaECFNaoFiscal::AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                           const std::string&, double Valor) {
    if (Trim(COO).empty()) throw EDAZaECFErro("COO inválido");
    if (Estado() != estLivre) throw EDAZaECFErro("O Estado da Impressora não é \"LIVRE\"");
    if (fsPagamentosCupom.empty()) throw EDAZaECFErro("Ultimo Documento não é Cupom");
    std::string coo = Trim(COO);
    // Pads to six digits, so 123 becomes 000123; a longer number is kept whole.
    if (coo.size() < 6) coo.insert(0, 6 - coo.size(), '0');
    int posicao = -1;
    // The position is needed as well as the pointer, because the payments of the receipt refer to
    // their form by position.
    TDAZaECFNaoFiscalFormaPagamento* forma = FormaPorCodigo(CodFormaPagto, &posicao);
    if (!forma) throw EDAZaECFErro("Posição de Pagamento: " + CodFormaPagto + " inválida");
    bool usada = false;
    for (const auto& p : fsPagamentosCupom) usada = usada || p.PosFPG == posicao;
    if (!usada)
        throw EDAZaECFErro("Forma de Pagamento: " + forma->Descricao + " não foi utilizada no Cupom anterior");
    const std::string descricao = forma->Descricao;
    // fsSubTotal still holds the total of the receipt just paid; it is zeroed further down.
    const double totalCompra = fsSubTotal;

    // The counters move with the snapshot taken: a voucher that fails is not counted.
    SalvaEstado();
    ++fsNumGNF;
    ++fsNumCDC;
    try {
        ZeraBuffer();
    } catch (...) {
        RestauraEstado();
        throw;
    }
    fsBuffer.push_back(Centraliza("GNF:" + CampoNumerico(fsNumGNF, 6) + std::string(9, ' ') + "CDC:" +
                                      CampoNumerico(fsNumCDC, 6),
                                  fpColunas));
    fsBuffer.push_back("");
    fsBuffer.push_back(Centraliza("COMPROVANTE NAO FISCAL VINCULADO", fpColunas));
    fsBuffer.push_back("");
    fsBuffer.push_back(Justifica("COO do documento de compra:|" + coo, fpColunas));
    fsBuffer.push_back(
        Justifica("VALOR TOTAL DA COMPRA   R$:|" + FormatFloat("##,###,##0.00", totalCompra), fpColunas));
    fsBuffer.push_back(
        Justifica(Preenche(descricao, 23) + " R$:|" + FormatFloat("##,###,##0.00", Valor), fpColunas));
    fsBuffer.push_back("");
    fsItensCupom.clear();
    fsPagamentosCupom.clear();
    fsCNFCupom.clear();
    fsTotalPago = 0;
    fsSubTotal = 0;
    fpEstado = estRelatorio;
    ImprimeOuRestaura([this] { EmiteDocumento(false); });
}

// Does nothing when no report or voucher is open. The footer is printed before the state changes,
// so if printing throws, the report stays open and closing can be tried again.
void TDAZaECFNaoFiscal::FechaRelatorio() {
    if (Estado() != estRelatorio) return;
    ZeraBuffer();
    MontaRodape();
    ImprimeBuffer();
    SalvaEstado();
    fpEstado = estLivre;
    GravaOuRestaura();
}

// ---- device commands ----

void TDAZaECFNaoFiscal::CortaPapel(bool CorteParcial) {
    // Both commands are read on first use and then kept, so a later change in the configuration is
    // not picked up by this object.
    if (fsCortaPapelCompletoCmd.empty() || fsCortaPapelParcialCmd.empty()) {
        fsCortaPapelCompletoCmd = LeComando("Comando_Corta_Papel_Completo", kCorteCompletoPadrao);
        fsCortaPapelParcialCmd = LeComando("Comando_Corta_Papel_Parcial", kCorteParcialPadrao);
    }
    EnviaImpressora(CorteParcial ? fsCortaPapelParcialCmd : fsCortaPapelCompletoCmd);
    // Gives the cutter time before the caller can send more bytes.
    Dorme(100);
}

void TDAZaECFNaoFiscal::AbreGaveta() {
    if (fsGavetaCmd.empty()) fsGavetaCmd = LeComando("Comando_Abrir_Gaveta", kGavetaPadrao);
    EnviaImpressora(fsGavetaCmd);
}

}  // namespace vantre
