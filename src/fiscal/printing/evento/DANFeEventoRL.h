#pragma once
// The A4 print of an NF-e event (cancellation, correction letter, the recipient's manifestations,
// EPEC, extension requests, delivery proofs and failures, interested party ...): no fiscal value,
// a plain representation of what the tax authority registered. TfrlDANFeEventoRL holds the
// event, the note (when given) and the report; TfrlDANFeEventoRLRetrato lays the portrait form
// out and fills it before it prints:
//
//   rlbCabecalho     page header: logo, title (the event's name), "not a fiscal document" lines
//   rlbNFe           the note's model, series, number, month/year and access key with its barcode
//   rlbEvento        the event's name, authority, environment, time, code, description, sequence,
//                    version, status, protocol and registration time
//   rlbJustificativa the justification (cancellations, manifestations, delivery failures)
//   rlbEmitente      the issuer (only with a note)
//   rlbDestinatario  the recipient (only with a note)
//   rlbCondUso       the correction letter's conditions of use, or the event's own description
//   rlbCorrecao      the correction text (summary)
//   rlbUsuario       page footer: print time and operator, system text
//
// Without a note the issuer and recipient bands do not print.

#include <iosfwd>
#include <string>
#include <vector>

#include "fiscal/printing/evento/DANFeFormRL.h"

namespace vantre {

struct TInfEventoCollectionItem;

class TfrlDANFeEventoRL : public TDANFeFormRL {
public:
    TfrlDANFeEventoRL(TDAZaNFeDANFEClass& ADANFe, TEstiloDANFeRL AEstilo, TInfEventoCollectionItem& AEvento);
    ~TfrlDANFeEventoRL() override;

    TReport& RLEvento() { return Relatorio(); }
    TInfEventoCollectionItem* fpEventoNFe;

    // The common steps: scaled, the printer settings applied, the note set; then previewed or
    // printed (the preview titled with the note's key digits when there is a note).
    void Imprimir(TNFe* ANFe);
    // The same to a PDF file or stream; with a note, the PDF's title and keywords name it.
    void SalvarPDF(const std::string& AFile, TNFe* ANFe);
    void SalvarPDF(std::ostream& AStream, TNFe* ANFe);
    // Scaled, the note set and the PDF's information named, for a PDF of several events.
    void PrepararPDF(TNFe* ANFe);

protected:
    void Preparar(TNFe* ANFe);
    void AjustarInformacoesPDF();
};

class TfrlDANFeEventoRLRetrato : public TfrlDANFeEventoRL {
public:
    TfrlDANFeEventoRLRetrato(TDAZaNFeDANFEClass& ADANFe, TEstiloDANFeRL AEstilo, TInfEventoCollectionItem& AEvento);

    // One event, on a form made for it and freed also on failure.
    static void Imprimir(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo, TInfEventoCollectionItem& FEventoNFe,
                         TNFe* ANFe = nullptr);
    static void SalvarPDF(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo, TInfEventoCollectionItem& FEventoNFe,
                          const std::string& AFile, TNFe* ANFe = nullptr);
    static void SalvarPDF(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo, TInfEventoCollectionItem& FEventoNFe,
                          std::ostream& AStream, TNFe* ANFe = nullptr);

private:
    struct Campo {
        TReportPanel* Caixa = nullptr;
        TReportText* Valor = nullptr;
    };
    Campo NovoCampo(TReportPanel& banda, const std::string& rotulo, double l, double t, double w, double h = 30);
    void Montar();
    void MontarParte(TReportBand& banda, const std::string& titulo, Campo* campos);
    // Margins, fonts, bold values and the bands shown by the event type.
    void AjustarLayout();
    // The texts of the event, the note and the footer.
    void PreencherDados();
    void PosicionarMarcaDagua(TReportBand& referencia);

    TReportBand *rlbCabecalho, *rlbNFe, *rlbEvento, *rlbJustificativa, *rlbEmitente, *rlbDestinatario, *rlbCondUso,
        *rlbCorrecao, *rlbUsuario;
    TReportImage *rliLogo, *rliMarcaDagua1;
    TReportText *rllTitulo, *rllMsg1, *rllMsg2;
    Campo rllModelo, rllSerie, rllNumNF, rllEmissao, rllChave;
    TReportBarcode* rlbCodigoBarras;
    Campo rllDescricaoEvento, rllOrgao, rllTipoAmbiente, rllEmissaoEvento, rllTipoEvento, rllDescricao, rllSequencia,
        rllVersao, rllStatus, rllProtocolo, rllDataHoraRegistro;
    TReportText* rlmJustificativa;
    // issuer and recipient: name, document, address, district, CEP, city, phone, state, IE
    Campo emitente_[9], destinatario_[9];
    TReportText *RLLabel21, *rlmCondUso, *RLLabel6, *rlmCorrecao;
    TReportLine *rldCondUso, *rldCorrecao;
    TReportText *rllUsuario, *rllSistema;
    std::vector<TReportText*> valores_;  // the value fields the bold setting affects
};

}  // namespace vantre
