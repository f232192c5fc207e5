#pragma once
// The virtual fiscal printer's coupon: its items, payments, non-fiscal voucher items and the
// totals per tax rate, with the arithmetic of a real printer's memory (currency in ten-thousandths,
// a subtotal discount or surcharge spread over the rates so that the shares add up exactly), and
// its INI form inside the printer's memory text.
//
// Text forms (AsString): the fields, each followed by "|", numbers with the decimal comma. A "|"
// inside a description or an observation is written as "/", so a record always reads back whole.
// Reading a text with too few fields leaves the record as it was.

#include <cstdint>
#include <string>

#include "ecf/DAZaECFLista.h"

namespace vantre {

class TMemIniFile;
class TDAZaECFAliquota;
class TDAZaECFVirtualClass;
class TDAZaECFVirtualClassCupom;

// Money as the printer keeps it: a count of ten-thousandths.
using TDAZaECFMoeda = int64_t;
// A value in ten-thousandths, rounded to the nearest (on the decimal value a person sees).
TDAZaECFMoeda MoedaDe(double valor);
inline double ValorDe(TDAZaECFMoeda moeda) { return double(moeda) / 10000.0; }

class TDAZaECFVirtualClassItemCupom {
public:
    explicit TDAZaECFVirtualClassItemCupom(TDAZaECFVirtualClassCupom* cupom = nullptr) : fsECFVirtualClassCupom(cupom) {}

    int AliqPos = 0;          // position of the item's rate in the driver's table, from 0
    int CodDepartamento = 0;
    std::string Descricao;
    int Sequencia = 0;        // item number, from 1
    std::string Unidade;
    double ValorUnit = 0;
    double Qtd = 0;           // 0: cancelled
    std::string Codigo;
    double DescAcres = 0;     // negative discount, positive surcharge

    double TotalBruto() const;
    double TotalLiquido() const;
    std::string AsString() const;
    void SetAsString(const std::string& texto);
    TDAZaECFVirtualClassCupom* Cupom() const { return fsECFVirtualClassCupom; }
    void SetCupom(TDAZaECFVirtualClassCupom* cupom) { fsECFVirtualClassCupom = cupom; }

private:
    TDAZaECFVirtualClassCupom* fsECFVirtualClassCupom;
};

class TDAZaECFVirtualClassPagamentoCupom {
public:
    std::string Observacao;
    double ValorPago = 0;  // always positive
    int PosFPG = 0;        // the form's code as a number; 0 is the change

    std::string AsString() const;
    void SetAsString(const std::string& texto);
};

class TDAZaECFVirtualClassCNFCupom {
public:
    std::string Observacao;
    int Sequencia = 0;  // from 1
    double Valor = 0;   // 0 once cancelled
    int PosCNF = 0;     // position of the voucher kind in the driver's table, from 0

    std::string AsString() const;
    void SetAsString(const std::string& texto);
};

class TDAZaECFVirtualClassAliquotaCupom {
public:
    int AliqPos = 0;
    double AliqValor = 0;  // percent
    double Rateio = 0;     // this rate's share of the subtotal adjustment
    char Tipo = 'T';       // "T" ICMS or "S" ISSQN
    double Total = 0;      // the items' net values

    double TotalLiquido() const { return Total + Rateio; }
    std::string AsString() const;
    void SetAsString(const std::string& texto);
};

class TDAZaECFVirtualClassItensCupom : public TDAZaECFLista<TDAZaECFVirtualClassItemCupom> {
public:
    using TDAZaECFLista::TDAZaECFLista;
    TDAZaECFVirtualClassItemCupom& New(TDAZaECFVirtualClassCupom* cupom);
};
class TDAZaECFVirtualClassPagamentosCupom : public TDAZaECFLista<TDAZaECFVirtualClassPagamentoCupom> {
public:
    using TDAZaECFLista::TDAZaECFLista;
};
class TDAZaECFVirtualClassCNFsCupom : public TDAZaECFLista<TDAZaECFVirtualClassCNFCupom> {
public:
    using TDAZaECFLista::TDAZaECFLista;
    TDAZaECFVirtualClassCNFCupom& New();
};
class TDAZaECFVirtualClassAliquotasCupom : public TDAZaECFLista<TDAZaECFVirtualClassAliquotaCupom> {
public:
    using TDAZaECFLista::TDAZaECFLista;
    TDAZaECFVirtualClassAliquotaCupom* Find(int APos) const;
};

class TDAZaECFVirtualClassCupom {
public:
    explicit TDAZaECFVirtualClassCupom(TDAZaECFVirtualClass* AECFVirtualClasse);
    TDAZaECFVirtualClassCupom(const TDAZaECFVirtualClassCupom&) = delete;
    TDAZaECFVirtualClassCupom& operator=(const TDAZaECFVirtualClassCupom&) = delete;

    void Clear();

    TDAZaECFVirtualClassItemCupom& VendeItem(const std::string& ACodigo, const std::string& ADescricao, double AQtd,
                                             double AValorUnitario, double ADescAcres, const TDAZaECFAliquota& AAliq,
                                             const std::string& AUnidade, int ACodDepartamento);
    void DescAcresItem(int NumItem, double ADescAcres);
    void CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto);
    void CancelaItem(int NumItem);
    TDAZaECFVirtualClassPagamentoCupom& EfetuaPagamento(double AValor, const std::string& AObservacao, int APosFPG);
    TDAZaECFVirtualClassCNFCupom& RegistraCNF(TDAZaECFMoeda AValor, const std::string& AObservacao, int APosCNF);
    void CancelaCNF(int NumItem);

    void LoadFromINI(const TMemIniFile& AIni);
    void SaveToINI(TMemIniFile& AIni) const;

    const std::string& ChaveDFe() const { return fpChaveDFe; }
    void SetChaveDFe(const std::string& chave) { fpChaveDFe = chave; }
    TDAZaECFVirtualClassAliquotasCupom& Aliquotas() { return fpAliquotasCupom; }
    TDAZaECFVirtualClassItensCupom& Itens() { return fpItensCupom; }
    TDAZaECFVirtualClassPagamentosCupom& Pagamentos() { return fpPagamentosCupom; }
    TDAZaECFVirtualClassCNFsCupom& CNF() { return fpCNFsCupom; }
    const TDAZaECFVirtualClassAliquotasCupom& Aliquotas() const { return fpAliquotasCupom; }
    const TDAZaECFVirtualClassItensCupom& Itens() const { return fpItensCupom; }
    const TDAZaECFVirtualClassPagamentosCupom& Pagamentos() const { return fpPagamentosCupom; }
    const TDAZaECFVirtualClassCNFsCupom& CNF() const { return fpCNFsCupom; }

    TDAZaECFMoeda TotalPago() const { return fpTotalPago; }
    TDAZaECFMoeda SubtotalICMS() const { return fpSubtotalICMS; }
    TDAZaECFMoeda SubtotalISSQN() const { return fpSubtotalISSQN; }
    TDAZaECFMoeda DescAcresSubtotalICMS() const { return fpDescAcresSubtotalICMS; }
    TDAZaECFMoeda DescAcresSubtotalISSQN() const { return fpDescAcresSubtotalISSQN; }
    TDAZaECFMoeda SubTotal() const { return fpSubtotalICMS + fpSubtotalISSQN; }
    TDAZaECFMoeda DescAcresSubtotal() const { return fpDescAcresSubtotalICMS + fpDescAcresSubtotalISSQN; }
    // Spreads the subtotal's discount (negative) or surcharge over the rates.
    void SetDescAcresSubtotal(TDAZaECFMoeda D);

    TDAZaECFVirtualClass* ECFVirtualClasse() const { return fpECFVirtualClasse; }
    double RoundECF(double valor) const;

private:
    TDAZaECFVirtualClassItemCupom& ItemNaFaixa(int NumItem);
    void SomaSubtotal(char tipo, TDAZaECFMoeda valor);
    void SomaAjuste(char tipo, TDAZaECFMoeda valor);

    TDAZaECFVirtualClass* fpECFVirtualClasse;
    std::string fpChaveDFe;
    TDAZaECFVirtualClassAliquotasCupom fpAliquotasCupom;
    TDAZaECFVirtualClassItensCupom fpItensCupom;
    TDAZaECFVirtualClassPagamentosCupom fpPagamentosCupom;
    TDAZaECFVirtualClassCNFsCupom fpCNFsCupom;
    TDAZaECFMoeda fpTotalPago = 0;
    TDAZaECFMoeda fpSubtotalICMS = 0;
    TDAZaECFMoeda fpSubtotalISSQN = 0;
    TDAZaECFMoeda fpDescAcresSubtotalICMS = 0;
    TDAZaECFMoeda fpDescAcresSubtotalISSQN = 0;
};

}  // namespace vantre
