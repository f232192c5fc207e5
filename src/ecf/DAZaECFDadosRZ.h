#pragma once
// The figures of a Z reduction (the fiscal printer's end-of-day closing) and the INI-like text in
// which the program shows and stores them. -1 in a counter or an amount means that the printer
// did not report it; such figures stay out of the text.

#include <string>

#include "base/DateTime.h"
#include "ecf/DAZaECFRegistros.h"

namespace vantre {

class TDAZaECFDadosRZ {
public:
    TDAZaECFDadosRZ();
    TDAZaECFDadosRZ(const TDAZaECFDadosRZ&) = delete;
    TDAZaECFDadosRZ& operator=(const TDAZaECFDadosRZ&) = delete;

    int COO = -1, CFD = -1;
    double CancelamentoISSQN = -1;
    int GNFC = -1, CRO = -1;
    double ValorVendaBruta = -1;
    TDAZaECFComprovantesNaoFiscais TotalizadoresNaoFiscais;  // owns its rows
    TDAZaECFAliquotas ICMS{false};                           // the ICMS rates of TodasAliquotas
    TDAZaECFAliquotas TodasAliquotas;                        // every rate of the day (owns them)
    double AcrescimoICMS = -1, DescontoICMS = -1, NaoTributadoICMS = -1;
    TDAZaECFRelatoriosGerenciais RelatorioGerencial;
    int CRZ = -1;
    TDAZaECFAliquotas ISSQN{false};                          // the ISS rates of TodasAliquotas
    int GRG = -1;
    double ValorGrandeTotal = -1, AcrescimoISSQN = -1, NaoTributadoISSQN = -1, IsentoICMS = -1,
           SubstituicaoTributariaICMS = -1;
    TDateTime DataDaImpressora, DataHoraEmissao;
    double TotalOperacaoNaoFiscal = -1, DescontoISSQN = -1, CancelamentoOPNF = -1, AcrescimoOPNF = -1,
           DescontoOPNF = -1, CancelamentoICMS = -1;
    int GNF = -1;
    double IsentoISSQN = -1, SubstituicaoTributariaISSQN = -1, VendaLiquida = -1;
    int CFC = -1, CCF = -1;
    double TotalISSQN = -1, TotalICMS = -1;
    int CDC = -1, CCDC = -1, NCN = -1;
    TDAZaECFFormasPagamento MeiosDePagamento;
    std::string NumeroCOOInicial, NumeroDoECF, NumeroDeSerie, NumeroDeSerieMFD, NumeroDaLoja;  // bytes
    double TotalTroco = -1;

    // The business day of the reduction: the date part only.
    TDateTime DataDoMovimento() const { return fsDataDoMovimento; }
    void SetDataDoMovimento(TDateTime data);

    // Empties the lists, sets every counter and amount to -1, the dates to 0 and the texts empty.
    void Clear();
    // Takes the rate over into TodasAliquotas and lists it under ISSQN ("S") or ICMS.
    void AdicionaAliquota(std::unique_ptr<TDAZaECFAliquota> AliqZ);
    // Fills the totals the printer left unknown from the lists and the other figures.
    void CalculaValoresVirtuais();
    // The record as text, lines ended by CR LF.
    std::string MontaDadosReducaoZ() const;

private:
    TDateTime fsDataDoMovimento;
};

}  // namespace vantre
