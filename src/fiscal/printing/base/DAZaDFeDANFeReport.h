#pragma once
// TDAZaDFeDANFeReport: the base of every print of an NF-e or NFC-e (the A4 DANFE with its event
// and voiding prints, the NFC-e receipts). It is the NF-e component's print (its DANFE, linked
// both ways through ImpressaoDANFE), fixes the calling contract of the print operations (one
// note, or every note loaded in the component), names the per-document PDF sub-folder after the
// component's file settings and offers the texts and values the layouts print for an item or a
// note. Each concrete print overrides the operations it offers; the others raise
// EDAZaNFeException "<operation> não implementado em: <class>".

#include <cstdint>
#include <string>

#include "fiscal/model/pcnConversao.h"
#include "fiscal/printing/base/DAZaDFeReport.h"
#include "fiscal/transport/component/ImpressaoDANFE.h"

namespace vantre {

class TNFe;

enum TpcnTributos : uint8_t { trbNenhum, trbNormal, trbSeparadamente };
enum TinfAdcProd : uint8_t { infNenhum, infDescricao, infSeparadamente };

// What an item's net value takes into account (a set of bits).
enum TValorLiquido : uint8_t { TVLFrete = 1, TVLDesconto = 2, TVLOutros = 4, TVLSeguros = 8 };
using TValorLiquidoFlag = uint8_t;
inline constexpr TValorLiquidoFlag kValorLiquidoTodos = TVLFrete | TVLDesconto | TVLOutros | TVLSeguros;

class TDAZaDFeDANFeReport : public TDAZaDFeReport, public ImpressaoDANFE {
public:
    TDAZaDFeDANFeReport() = default;
    ~TDAZaDFeDANFeReport() override = default;

    // The linked NF-e component is ImpressaoDANFE's DAZaNFe()/SetDAZaNFe(); its TipoDANFE is the
    // page layout of the A4 DANFE.
    virtual void SetTipoDANFE(TpcnTipoImpressao valor) {
        if (valor != TipoDANFE) TipoDANFE = valor;
    }
    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = false;
    TpcnTributos ImprimeTributos = trbNormal;
    bool ExibeICMSDesoneradoComoDesconto = false;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeInfContr = true;
    bool ImprimeNomeFantasia = false;
    bool ImprimeXPedNItemPed = false;

    // Set by the caller before printing.
    std::string Protocolo;
    bool Cancelada = false;
    double vTribFed = 0;
    double vTribEst = 0;
    double vTribMun = 0;
    std::string FonteTributos;
    std::string ChaveTributos;

    std::string ArquivoPDF() const override { return TDAZaDFeReport::ArquivoPDF(); }

    // The print operations: one note, or none for every note of the linked component.
    void ImprimirDANFE(TNFe* ANFe = nullptr) override;
    // Cancelada set around ImprimirDANFE, cleared again also when the print fails.
    void ImprimirDANFECancelado(TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumido(TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(std::ostream& AStream, TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(std::ostream& AStream, TNFe* ANFe = nullptr) override;
    void ImprimirEVENTO(TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(std::ostream& AStream, TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAO(TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(std::ostream& AStream, TNFe* ANFe = nullptr) override;

    // ---- Item and note texts (an item position outside the list gives an empty text) ----------

    // CR LF when QuebraLinhaEmDetalhamentos, else " - ".
    virtual std::string SeparadorDetalhamentos() const;
    virtual std::string ManterCodigo(const std::string& scEAN, const std::string& scProd) const;
    virtual std::string ManterNomeImpresso(const std::string& sXNome, const std::string& sXFant) const;
    virtual std::string ManterUnidades(const std::string& sUCom, const std::string& sUTrib) const;
    virtual std::string ManterQuantidades(double dQCom, double dQTrib) const;
    virtual std::string ManterValoresUnitarios(double dVCom, double dVTrib) const;
    virtual std::string ManterInfAdFisco(const TNFe& ANFe) const;
    virtual std::string TrataDocumento(const std::string& sCNPJCPF) const;
    virtual std::string ManterinfAdProd(const TNFe& aNFE, int inItem) const;
    virtual std::string ManterXPedNItemPed(const TNFe& aNFE, int inItem) const;
    virtual std::string ManterInfCompl(const TNFe& ANFe) const;
    virtual std::string ManterInfContr(const TNFe& ANFe) const;
    virtual std::string ManterObsFisco(const TNFe& ANFe) const;
    virtual std::string ManterProcreferenciado(const TNFe& ANFe) const;
    virtual std::string ManterVprod(double dVProd, double dvDesc) const;
    virtual std::string ManterCst(TpcnCRT dCRT, TpcnCSOSNIcms dCSOSN, TpcnCSTIcms dCST) const;
    virtual std::string ManterdvTotTrib(double dvTotTrib) const;

    // xProd + ManterinfAdProd + ManterXPedNItemPed.
    std::string ManterXProd(const TNFe& aNFE, int inItem) const;

    // ---- Item and note values (exact on the four decimals of the amounts; 0 outside the list) ---

    double CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem, TValorLiquidoFlag ATipoCalculo) const;
    double CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem) const {
        return CalcularValorLiquidoItem(ANFE, ANItem, kValorLiquidoTodos);
    }
    double CalcularValorDescontoItem(const TNFe& ANFE, int ANItem) const;
    double CalcularValorDescontoTotal(const TNFe& ANFE) const;

protected:
    // The folder rule of the component's file settings for the note being printed; unchanged
    // without a linked component or notes.
    std::string GetSeparadorPathPDF(const std::string& aFolderArquivo) override;
    [[noreturn]] void ErroNaoImplementado(const std::string& operacao) const;
    // The class name the messages show.
    virtual std::string NomeClasse() const { return "TDAZaDFeDANFeReport"; }
};

}  // namespace vantre
