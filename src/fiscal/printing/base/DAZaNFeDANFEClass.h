#pragma once
// TDAZaNFeDANFEClass: the base of the A4 DANFE. It adds the DANFE's settings (receipt stub,
// invoice and ISSQN boxes, referenced documents, which item details to print, how the approximate
// taxes are shown) and the texts a DANFE prints for an item's specific details (vehicles,
// medicines, traceability, weapons, fuel) and for the additional-data box. The texts never raise
// for missing data: an absent group or an item position outside the list gives "" or 0.

#include <cstdint>
#include <set>
#include <string>

#include "fiscal/printing/base/DAZaDFeDANFeReport.h"

namespace vantre {

struct TpagCollectionItem;

enum TDetVeiculo : uint8_t {
    dv_tpOp, dv_chassi, dv_cCor, dv_xCor, dv_pot, dv_cilin, dv_pesoL, dv_pesoB, dv_nSerie, dv_tpComb, dv_nMotor,
    dv_CMT, dv_dist, dv_anoMod, dv_anoFab, dv_tpPint, dv_tpVeic, dv_espVeic, dv_VIN, dv_condVeic, dv_cMod,
    dv_cCorDENATRAN, dv_lota, dv_tpRest
};
enum TDetMedicamento : uint8_t { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };
enum TDetArmamento : uint8_t { da_tpArma, da_nSerie, da_nCano, da_descr };
enum TDetCombustivel : uint8_t {
    dc_cProdANP, dc_CODIF, dc_qTemp, dc_UFCons, dc_CIDE, dc_qBCProd, dc_vAliqProd, dc_vCIDE
};
enum TDetRastro : uint8_t { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };
using TDetVeiculos = std::set<TDetVeiculo>;
using TDetMedicamentos = std::set<TDetMedicamento>;
using TDetArmamentos = std::set<TDetArmamento>;
using TDetCombustiveis = std::set<TDetCombustivel>;
using TDetRastros = std::set<TDetRastro>;

class TDAZaNFeDANFEClass : public TDAZaDFeDANFeReport {
public:
    TImprimirUnidQtdeValor ImprimeValor = iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true;
    TpcnImprimeDescAcrescItem ImprimeDescAcrescItem = idaiSempre;
    TPosRecibo PosCanhoto = prCabecalho;
    TPosReciboLayout PosCanhotoLayout = prlPadrao;
    bool ExibeResumoCanhoto = true;
    std::string TextoResumoCanhoto;
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    bool ExibeDadosInscricaoSuframa = true;
    TDetVeiculos DetVeiculos{dv_chassi, dv_xCor, dv_nSerie, dv_tpComb, dv_nMotor, dv_anoMod, dv_anoFab};
    TDetMedicamentos DetMedicamentos{dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC};
    TDetArmamentos DetArmamentos{da_tpArma, da_nSerie, da_nCano, da_descr};
    TDetCombustiveis DetCombustiveis{dc_cProdANP, dc_CODIF, dc_qTemp, dc_UFCons,
                                     dc_CIDE,     dc_qBCProd, dc_vAliqProd, dc_vCIDE};
    TDetRastros DetRastros{dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg};
    // Any value but ptPersonalizado also sets the custom percentage to 0.
    TpcnPercentualTributos TributosPercentual() const { return tributosPercentual_; }
    void SetTributosPercentual(TpcnPercentualTributos valor);
    // Stored only while TributosPercentual is ptPersonalizado, else 0.
    double TributosPercentualPersonalizado() const { return tributosPercentualPersonalizado_; }
    void SetTributosPercentualPersonalizado(double valor);
    bool ExpandirDadosAdicionaisAuto = false;
    TpcnInformacoesDePagamento ExibeCampoDePagamento = eipNunca;
    bool Etiqueta = false;
    bool FormatarNumeroDocumento = true;

    // The base text followed by ManterValAprox and, with ImprimeDetalhamentoEspecifico, the
    // vehicle, medicine, traceability, weapon and fuel texts.
    std::string ManterinfAdProd(const TNFe& aNFE, int inItem) const override;
    virtual std::string ManterVeiculos(const TNFe& aNFE, int inItem) const;
    virtual std::string ManterMedicamentos(const TNFe& aNFE, int inItem) const;
    virtual std::string ManterArma(const TNFe& aNFE, int inItem) const;
    virtual std::string ManterCombustivel(const TNFe& aNFE, int inItem) const;
    virtual std::string ManterRastro(const TNFe& aNFE, int inItem) const;
    virtual double ManterVDesc(double dvDesc, double dVUnCom, double dQCom) const;
    virtual std::string ManterDocreferenciados(const TNFe& aNFE) const;
    virtual std::string ManterContingencia(const TNFe& aNFE) const;
    virtual double ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const;
    virtual std::string ManterValAprox(const TNFe& aNFE, int inItem) const;

    bool ManterColunaDesconto(double Value) const;
    std::string ManterProtocolo(const TNFe& aNFE) const;
    std::string ManterSuframa(const TNFe& aNFE) const;
    std::string ManterPagamentos(const TNFe& aNFE) const;
    // The text of the DANFE's additional-data box, every ";" turned into CR LF.
    std::string ManterInformacoesDadosAdicionais(const TNFe& aNFE) const;

protected:
    std::string NomeClasse() const override { return "TDAZaNFeDANFEClass"; }

private:
    TpcnPercentualTributos tributosPercentual_ = ptValorProdutos;
    double tributosPercentualPersonalizado_ = 0;
};

}  // namespace vantre
