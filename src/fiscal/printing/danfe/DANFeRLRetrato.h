#pragma once
// TfrlDANFeRLRetrato: the DANFE on A4 portrait. The bands are built and filled when the report
// prepares (RLNFeBeforePrint): the receipt stub and cut line (page 1), the issuer and document
// block (every page), the recipient, pick-up, delivery, invoice, duplicates, payments, taxes and
// transport blocks (page 1), the cancelled stamp, the contingency notice and the items header
// (every page), the items, the continuation of the complementary information, and the ISSQN and
// additional-data footers at the bottom of page 1. The landscape layout builds on it.

#include <memory>
#include <string>
#include <vector>

#include "fiscal/printing/danfe/DANFeDesenho.h"
#include "fiscal/printing/danfe/DANFeRL.h"
#include "report/RecordSource.h"

namespace vantre {

class TfrlDANFeRLRetrato : public TfrlDANFeRL {
public:
    TfrlDANFeRLRetrato();
    ~TfrlDANFeRLRetrato() override = default;

    int FNumItem = 0;
    std::string FRecebemoDe;
    TDANFeDesenho Desenho;  // the controls by name

    // Duplicates and payments the grids hold.
    virtual int LimiteDuplicatas() const { return 60; }
    virtual int LimitePagamentos() const { return 16; }

protected:
    void RLNFeBeforePrint() override;
    virtual bool Paisagem() const { return false; }

    // The widths of the bands and the places of the item columns.
    double W = 742;
    struct Colunas {
        double Cod, Ean, Desc, Ncm, Cst, Cfop, Un, Qt, VUn, VTot, VDesc, BcIcms, VIcms, BcSt, VSt, VIpi, AIcms, AIpi, Fim;
        bool ComEan = false, ComDesconto = true, ComSt = false;
    } C{};

    // The preparation pass, in the order of its steps.
    void PrepararRelatorio();
    void MontarCanhoto(TReportBand& b);
    void MontarEmitente(TReportBand& b);
    void MontarDestinatario(TReportBand& b);
    void MontarLocal(TReportBand& b, const std::string& prefixo, const std::string& titulo);
    void MontarFatura(TReportBand& b);
    void MontarImposto(TReportBand& b);
    void MontarTransportador(TReportBand& b);
    void MontarCabecalhoItens(TReportBand& b);
    void MontarItens(TReportBand& b);
    void MontarDadosAdicionais(TReportBand& b);
    void MontarISSQN(TReportBand& b);
    virtual void AjustarColunaDesconto();
    void AplicarFontes(const std::vector<TReportBand*>& bandas);
    // The bands every page repeats (issuer, stamp, notice, items header and lines, continuation),
    // built for the width W, and their filling.
    void MontarRepetidas();
    void PreencherRepetidas();
    void MontarLinhaItem();
    virtual void AjustarCabecalhoItens();
    // The band width of page 1 (landscape: beside the stub).
    virtual void LarguraPagina1() {}
    void PreencherStatus();
    void PreencherIdentificacaoNota();
    void PreencherEmitente();
    void PreencherDestinatario();
    void PreencherLocal(const std::string& prefixo, bool retirada);
    void PreencherCalculoImposto();
    void PreencherISSQN();
    void PreencherTransportador();
    void PreencherFatura();
    void MontarQuadroDuplicatas(TReportBand& b);
    void MontarQuadroPagamentos(TReportBand& b);
    void DividirDadosAdicionais();
    void PreencherItem(TReportBand& b);
    // The block title over a band: a plain label in portrait, rotated at the left in landscape.
    virtual double TituloBloco(TReportBand& b, const std::string& nome, const std::string& linha1,
                               const std::string& linha2, double altura);
    virtual std::string TextoFolha() const { return "fl. [Page]/[PageCount]"; }
    virtual std::string TextoSerie() const;
    virtual void MontarCanhotoLateral() {}

    TReportBand* rlbEmitente = nullptr;
    TReportBand* rlbCabecalhoItens = nullptr;
    TReportBand* rlbCanceladaDenegada = nullptr;
    TReportBand* rlbAvisoContingencia = nullptr;
    TReportBand* rlbDadosAdicionais = nullptr;
    TReportBand* rlbISSQN = nullptr;
    TReportBand* rlbContinuacao = nullptr;
    TReportBand* rlbItens = nullptr;
    TReportBand* RLBandInfAd = nullptr;
    TReportImage* rliMarcaDagua1 = nullptr;
    std::unique_ptr<TCallbackRecordSource> subItensDataRecord;
    double fAlturaLinhaItem = 12;
    double fEsquerda = 0;  // where the blocks start (after a landscape block title)
    std::string fContinuacao;
    bool fImprimeTotalLiquido = false;  // this print's own: the component's value stays
};

}  // namespace vantre
