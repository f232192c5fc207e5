/*
 * Collects the figures of one Z reduction, derives the totals the printer left out and renders the
 * whole as INI-like text. The caller fills the fields and lists, handing each rate to
 * AdicionaAliquota, then runs CalculaValoresVirtuais and finally MontaDadosReducaoZ. That last
 * step computes no missing total, so derived figures appear only when the calculation ran first.
 * All steps share the -1 mark for an unreported figure, which keeps a reported zero distinct from
 * an unknown one.
 */
#include "ecf/DAZaECFDadosRZ.h"

#include <cmath>

#include "base/Format.h"
#include "base/Rounding.h"

namespace vantre {

TDAZaECFDadosRZ::TDAZaECFDadosRZ() { Clear(); }

void TDAZaECFDadosRZ::SetDataDoMovimento(TDateTime data) {
    // The time is dropped before the comparison, so the same day with another hour changes
    // nothing.
    data = DateOf(data);
    if (data == fsDataDoMovimento) return;
    fsDataDoMovimento = data;
}

void TDAZaECFDadosRZ::Clear() {
    // ICMS and ISSQN only point at rows owned by TodasAliquotas, so they are emptied before the
    // owner frees those rows.
    ICMS.Clear();
    ISSQN.Clear();
    TodasAliquotas.Clear();
    TotalizadoresNaoFiscais.Clear();
    RelatorioGerencial.Clear();
    MeiosDePagamento.Clear();
    for (int* c : {&COO, &CFD, &GNFC, &CRO, &CRZ, &GRG, &GNF, &CFC, &CCF, &CDC, &CCDC, &NCN}) *c = -1;
    for (double* v : {&CancelamentoISSQN, &ValorVendaBruta, &AcrescimoICMS, &DescontoICMS, &NaoTributadoICMS,
                      &ValorGrandeTotal, &AcrescimoISSQN, &NaoTributadoISSQN, &IsentoICMS,
                      &SubstituicaoTributariaICMS, &TotalOperacaoNaoFiscal, &DescontoISSQN, &CancelamentoOPNF,
                      &AcrescimoOPNF, &DescontoOPNF, &CancelamentoICMS, &IsentoISSQN,
                      &SubstituicaoTributariaISSQN, &VendaLiquida, &TotalISSQN, &TotalICMS, &TotalTroco})
        *v = -1;
    DataDaImpressora = DataHoraEmissao = fsDataDoMovimento = TDateTime();
    NumeroCOOInicial.clear();
    NumeroDoECF.clear();
    NumeroDeSerie.clear();
    NumeroDeSerieMFD.clear();
    NumeroDaLoja.clear();
}

void TDAZaECFDadosRZ::AdicionaAliquota(std::unique_ptr<TDAZaECFAliquota> AliqZ) {
    // The plain pointer is taken before the move, which leaves AliqZ empty; the row itself lives
    // on in TodasAliquotas. AliqZ must not be null, since its type is read below.
    TDAZaECFAliquota* a = AliqZ.get();
    TodasAliquotas.Add(std::move(AliqZ));
    // Every type other than 'S' is listed under ICMS.
    if (a->Tipo() == 'S')
        ISSQN.Add(a);
    else
        ICMS.Add(a);
}

namespace {

// Zero counts as reported; -1 and anything lower does not.
bool Conhecido(double v) { return v > -1; }

template <class Lista>
double SomaTotais(const Lista& lista) {
    double s = 0;
    for (const auto& item : lista) s += item.Total;
    return s;
}

}  // namespace

void TDAZaECFDadosRZ::CalculaValoresVirtuais() {
    auto soma = [](double& campo, const auto& lista) {
        // A total the printer gave, zero included, is kept. An empty list leaves -1 instead of 0,
        // so the total stays out of the text; rows of 10.00 and 5.50 give 15.50.
        if (campo < 0) campo = lista.Vazia() ? -1 : SomaTotais(lista);
    };
    soma(TotalOperacaoNaoFiscal, TotalizadoresNaoFiscais);
    soma(TotalICMS, ICMS);
    soma(TotalISSQN, ISSQN);

    // Gross sales are rebuilt by adding back what was exempt, untaxed, under substitution,
    // discounted or cancelled to the totals of the rates. TodasAliquotas is summed, not its two
    // sublists, so each rate enters once.
    if (ValorVendaBruta < 0) {
        double s = 0;
        for (double v : {IsentoICMS, NaoTributadoICMS, SubstituicaoTributariaICMS, DescontoICMS, CancelamentoICMS,
                         IsentoISSQN, NaoTributadoISSQN, SubstituicaoTributariaISSQN, DescontoISSQN,
                         CancelamentoISSQN})
            if (Conhecido(v)) s += v;
        s += SomaTotais(TodasAliquotas);
        // A zero sum leaves the gross unknown, and the net below is then not derived either.
        if (s > 0) ValorVendaBruta = s;
    }

    // Runs last because it needs the gross and TotalISSQN settled above. A gross of 1000 with 50
    // cancelled, 30 discounted and 200 of ISSQN, the rest unknown, gives 720.
    if (VendaLiquida < 0 && Conhecido(ValorVendaBruta)) {
        double v = ValorVendaBruta;
        for (double d : {CancelamentoICMS, DescontoICMS, TotalISSQN, CancelamentoISSQN, DescontoISSQN,
                         SubstituicaoTributariaISSQN, NaoTributadoISSQN, IsentoISSQN})
            if (Conhecido(d)) v -= d;
        VendaLiquida = v;
    }
}

namespace {

// Fixes the index at two characters: "1" becomes "1 " and "123" becomes "12".
std::string Indice2(const std::string& indice) {
    std::string s = indice.substr(0, 2);
    s.resize(2, ' ');
    return s;
}

class Texto {
public:
    void Linha(const std::string& s) { t_ += s + "\r\n"; }
    void Data(const char* nome, TDateTime d, const char* mascara) {
        // A zero date means not set, and its line is left out.
        if (d.Value > 0) Linha(std::string(nome) + " = " + FormatDateTime(mascara, d));
    }
    void Bytes(const char* nome, const std::string& v) {
        if (!v.empty()) Linha(std::string(nome) + " = " + v);
    }
    void Contador(const char* nome, int v) {
        // Zero is a valid count and is written; 42 comes out as "000042".
        if (v >= 0) Linha(std::string(nome) + " = " + FormatFloat("000000", v));
    }
    void Valor(const std::string& nome, double v) {
        if (Conhecido(v)) Linha(nome + " = " + FormatFloat("0.00", v));
    }
    // A section of one line per row, "<Indice in 2>_<Descricao> = <valor>", when the list has rows.
    template <class Lista, class F>
    void Secao(const char* titulo, const Lista& lista, F&& valor) {
        // With no rows, neither the blank line nor the title is written.
        if (lista.Vazia()) return;
        Linha("");
        Linha(titulo);
        for (const auto& item : lista) Linha(Indice2(item.Indice) + "_" + item.Descricao + " = " + valor(item));
    }
    const std::string& Resultado() const { return t_; }

private:
    std::string t_;
};


}  // namespace

std::string TDAZaECFDadosRZ::MontaDadosReducaoZ() const {
    Texto t;
    t.Linha("[ECF]");
    t.Data("DataECF", DataDaImpressora, "dd/mm/yy");
    t.Data("DataMovimento", fsDataDoMovimento, "dd/mm/yy");
    t.Data("DataHoraEmissao", DataHoraEmissao, "dd/mm/yy hh:nn:ss");
    t.Bytes("NumSerie", NumeroDeSerie);
    t.Bytes("NumSerieMFD", NumeroDeSerieMFD);
    t.Bytes("NumECF", NumeroDoECF);
    t.Bytes("NumLoja", NumeroDaLoja);
    t.Bytes("NumCOOInicial", NumeroCOOInicial);
    t.Contador("NumCOO", COO);
    t.Contador("NumCRZ", CRZ);
    t.Contador("NumCRO", CRO);
    t.Contador("NumGNF", GNF);
    t.Contador("NumCCF", CCF);
    t.Contador("NumCFD", CFD);
    t.Contador("NumCDC", CDC);
    t.Contador("NumGRG", GRG);
    t.Contador("NumNFC", GNFC);
    t.Contador("NumGNFC", GNFC);
    t.Contador("NumCFC", CFC);
    t.Contador("NumNCN", NCN);
    t.Contador("NumCCDC", CCDC);

    t.Linha("");
    t.Linha("[Totalizadores]");
    t.Valor("VendaBruta", ValorVendaBruta);
    t.Valor("VendaLiquida", VendaLiquida);
    t.Valor("GrandeTotal", ValorGrandeTotal);
    t.Valor("TotalDescontos", DescontoICMS);
    t.Valor("TotalCancelamentos", CancelamentoICMS);
    t.Valor("TotalAcrescimos", AcrescimoICMS);
    t.Valor("TotalDescontosISSQN", DescontoISSQN);
    t.Valor("TotalCancelamentosISSQN", CancelamentoISSQN);
    t.Valor("TotalAcrescimosISSQN", AcrescimoISSQN);
    t.Valor("TotalNaoFiscal", TotalOperacaoNaoFiscal);
    t.Valor("TotalDescontosOPNF", DescontoOPNF);
    t.Valor("TotalCancelamentosOPNF", CancelamentoOPNF);
    t.Valor("TotalAcrescimosOPNF", AcrescimoOPNF);
    t.Valor("TotalTroco", TotalTroco);

    if (!TodasAliquotas.Vazia()) {
        t.Linha("");
        t.Linha("[Aliquotas]");
        int posicao = 0;
        for (const auto& a : TodasAliquotas) {
            // Rounding removes the binary residue of the product, such as 1.1 * 100 giving
            // slightly more than 110.
            const double centesimos = RoundHalfEven(a.Aliquota * 100, 0);
            // The key joins position, type and rate in hundredths: a third rate of type T at 18%
            // is "03T1800". The position advances even when the total is unknown and the line is
            // skipped.
            t.Valor(FormatFloat("00", ++posicao) + a.Tipo() + FormatFloat("0000", centesimos), a.Total);
        }
    }

    t.Linha("");
    t.Linha("[OutrasICMS]");
    t.Valor("TotalICMS", TotalICMS);
    t.Valor("TotalISSQN", TotalISSQN);
    t.Valor("TotalSubstituicaoTributaria", SubstituicaoTributariaICMS);
    t.Valor("TotalNaoTributado", NaoTributadoICMS);
    t.Valor("TotalIsencao", IsentoICMS);
    t.Valor("TotalSubstituicaoTributariaISSQN", SubstituicaoTributariaISSQN);
    t.Valor("TotalNaoTributadoISSQN", NaoTributadoISSQN);
    t.Valor("TotalIsencaoISSQN", IsentoISSQN);

    t.Secao("[NaoFiscais]", TotalizadoresNaoFiscais, [](const auto& c) { return FormatFloat("0.00", c.Total); });
    // The counters continue the section just written, set apart from its totals by the CON_
    // prefix. With no vouchers the loop adds nothing, though the blank line after it is still
    // written.
    for (const auto& c : TotalizadoresNaoFiscais) t.Linha("CON_" + c.Descricao + " = " + FormatFloat("0000", c.Contador));
    t.Linha("");

    t.Secao("[RelatoriosGerenciais]", RelatorioGerencial, [](const auto& r) { return FormatFloat("0000", r.Contador); });
    t.Secao("[MeiosDePagamento]", MeiosDePagamento, [](const auto& f) { return FormatFloat("0.00", f.Total); });
    return t.Resultado();
}

}  // namespace vantre
