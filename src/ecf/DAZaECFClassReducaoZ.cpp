// The driver base's Z-reduction data: the figures gathered through the component, each step on
// its own so that what one printer does not report leaves only that figure unknown.
#include <memory>
#include <type_traits>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFClass.h"

namespace vantre {

namespace {

// Runs a step; an error only leaves its figures as they were.
template <class F>
void Passo(F&& passo) {
    // Whatever the step assigned before it threw stays assigned. Only std::exception and its
    // descendants are absorbed, so anything else thrown leaves the caller as well.
    try {
        passo();
    } catch (const std::exception&) {
    }
}

// Blanks around the number are tolerated, and text that is not an integer counts as 0: " 000123 "
// gives 123, "" gives 0.
int Contador(const std::string& texto) { return StrToIntDef(Trim(texto), 0); }

// Tells numbered rates from lettered codes: "05" passes, while "F1" and an empty index do not.
bool SoDigitos(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Appends an independent copy of each row, so the Z data keeps its rows when the driver's table is
// later replaced. The destination is not emptied here; the Clear in IniciaDadosReducaoZ does that.
template <class Lista, class Destino>
void Copia(const Lista& origem, Destino& destino) {
    for (const auto& item : origem) {
        auto copia = std::make_unique<std::remove_cvref_t<decltype(item)>>();
        copia->Assign(item);
        destino.Add(std::move(copia));
    }
}

}  // namespace

// Clearing comes first, so that a figure whose step fails shows as cleared and not as a leftover
// from the previous reading.
void TDAZaECFClass::IniciaDadosReducaoZ() {
    TDAZaECFDadosRZ& z = fpDadosReducaoZClass;
    z.Clear();
    TDAZaECFComponente& c = Componente();
    Passo([&] { z.DataDaImpressora = c.DataHora(); });
    Passo([&] { z.NumeroDeSerie = c.NumSerie(); });
    Passo([&] { z.NumeroDeSerieMFD = c.NumSerieMFD(); });
    Passo([&] { z.NumeroDoECF = c.NumECF(); });
    Passo([&] { z.NumeroDaLoja = c.NumLoja(); });
}

std::string TDAZaECFClass::DadosReducaoZ() {
    IniciaDadosReducaoZ();
    TDAZaECFDadosRZ& z = fpDadosReducaoZClass;
    TDAZaECFComponente& c = Componente();
    Passo([&] { z.SetDataDoMovimento(c.DataMovimento()); });
    Passo([&] { z.NumeroCOOInicial = c.NumCOOInicial(); });
    // The counters share one step: if NumCRO throws, COO and GNF keep what was read, and CRO and
    // those after it keep their cleared values.
    Passo([&] {
        z.COO = Contador(c.NumCupom());
        z.GNF = Contador(c.NumGNF());
        z.CRO = Contador(c.NumCRO());
        z.CRZ = Contador(c.NumCRZ());
        z.CCF = Contador(c.NumCCF());
        z.CDC = Contador(c.NumCDC());
        z.CFC = Contador(c.NumCFC());
        z.GRG = Contador(c.NumGRG());
        z.GNFC = Contador(c.NumGNFC());
        z.CFD = Contador(c.NumCFD());
        z.NCN = Contador(c.NumNCN());
        z.CCDC = Contador(c.NumCCDC());
    });
    // The totals also stop together at the first reading that throws, so their order decides which
    // ones survive a failure.
    Passo([&] {
        z.ValorGrandeTotal = c.GrandeTotal();
        z.ValorVendaBruta = c.VendaBruta();
        z.CancelamentoICMS = c.TotalCancelamentos() + c.TotalCancelamentosEmAberto();
        z.DescontoICMS = c.TotalDescontos();
        z.AcrescimoICMS = c.TotalAcrescimos();
        z.CancelamentoISSQN = c.TotalCancelamentosISSQN() + TotalCancelamentosEmAbertoISSQN();
        z.DescontoISSQN = c.TotalDescontosISSQN();
        z.AcrescimoISSQN = c.TotalAcrescimosISSQN();
        z.CancelamentoOPNF = c.TotalCancelamentosOPNF();
        z.DescontoOPNF = c.TotalDescontosOPNF();
        z.AcrescimoOPNF = c.TotalAcrescimosOPNF();
    });
    // The table is reloaded even if cached, then its totals are read into it, and only then are
    // rows copied. A failure in either call leaves the Z data without rates.
    Passo([&] {
        c.CarregaAliquotas();
        c.LerTotaisAliquota();
        for (const auto& a : Aliquotas()) {
            // A rate of 0 is kept only when its index is numeric: 0% at "05" goes in, 0% at "F1"
            // is skipped.
            if (!(a.Aliquota > 0) && !SoDigitos(a.Indice)) continue;
            auto copia = std::make_unique<TDAZaECFAliquota>();
            copia->Assign(a);
            z.AdicionaAliquota(std::move(copia));
        }
    });
    Passo([&] {
        z.SubstituicaoTributariaICMS = c.TotalSubstituicaoTributaria();
        z.IsentoICMS = c.TotalIsencao();
        z.NaoTributadoICMS = c.TotalNaoTributado();
        z.SubstituicaoTributariaISSQN = c.TotalSubstituicaoTributariaISSQN();
        z.IsentoISSQN = c.TotalIsencaoISSQN();
        z.NaoTributadoISSQN = c.TotalNaoTributadoISSQN();
    });
    // The rows are copied after their totals are read, because the copies do not follow later
    // changes to the driver's table.
    Passo([&] {
        c.CarregaComprovantesNaoFiscais();
        c.LerTotaisComprovanteNaoFiscal();
        Copia(ComprovantesNaoFiscais(), z.TotalizadoresNaoFiscais);
        z.TotalOperacaoNaoFiscal = c.TotalNaoFiscal();
    });
    Passo([&] {
        c.CarregaRelatoriosGerenciais();
        Copia(RelatoriosGerenciais(), z.RelatorioGerencial);
    });
    Passo([&] {
        c.CarregaFormasPagamento();
        c.LerTotaisFormaPagamento();
        Copia(FormasPagamento(), z.MeiosDePagamento);
        z.TotalTroco = TotalTroco();
    });
    // Runs last, once the steps have filled what they could. This call and the next are outside
    // Passo, so their errors reach the caller.
    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}

}  // namespace vantre
