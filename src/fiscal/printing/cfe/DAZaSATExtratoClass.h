#pragma once
// TDAZaSATExtratoClass: the base of every CF-e receipt (the "extrato" of a sale issued through a
// SAT device, its summary and the receipt of its cancellation). It is the SAT component's receipt
// (fiscal/sat's TDAZaSATExtrato): linked both ways to one TDAZaSAT, whichever side goes first
// unlinks the other. It takes the CF-e (and cancellation) to print, or the SAT component's
// current ones when given none, carries the options every CF-e receipt shares and computes the
// content of the receipt's QR code. TDAZaSATExtratoReportClass adds the settings of the receipts
// made with the report engine.

#include "fiscal/printing/base/DAZaFiltroRelatorio.h"
#include <iosfwd>
#include <string>

#include "fiscal/printing/base/DAZaDFeReport.h"
#include "fiscal/sat/DAZaSATExtrato.h"

namespace vantre {

class TCFe;
class TCFeCanc;
class TDAZaVinculavel;
struct TDateTime;

using TDAZaSATExtratoFiltro = TDAZaFiltroRelatorio;
enum TDAZaSATExtratoLayOut { lCompleto, lResumido, lCancelamento };

class TDAZaSATExtratoClass : public TDAZaDFeReport, public TDAZaSATExtrato {
public:
    TDAZaSATExtratoClass();
    ~TDAZaSATExtratoClass() override;

    // The linked SAT component (none when unlinked).
    TDAZaSAT* DAZaSAT() const { return SAT(); }
    // Links this receipt to the component, and the component to this receipt; the component
    // linked before is unlinked. None unlinks only. Anything but a TDAZaSAT raises
    // "DAZaSATExtrato.SAT deve ser do tipo TDAZaSAT".
    void SetDAZaSAT(TDAZaVinculavel* componente);

    bool ImprimeQRCode = true;
    bool ImprimeMsgOlhoNoImposto = true;
    bool ImprimeCPFNaoInformado = true;
    bool ImprimeQRCodeLateral = true;
    bool ImprimeLogoLateral = true;
    // The logo of the report receipts: the picture's bytes.
    std::string PictureLogo;
    TDAZaSATExtratoFiltro Filtro = fiNenhum;
    // The message printed with the QR code; set by the state of the first CF-e printed when empty.
    std::string MsgAppQRCode;
    bool ImprimeDescAcrescItem = true;
    bool ImprimeEmUmaLinha = true;
    bool ImprimeCodigoEan = false;

    // What the last print printed: its layout and documents (not owned).
    TDAZaSATExtratoLayOut LayOut() const { return FLayOut; }
    TCFe* CFe() const { return FCFe; }
    TCFeCanc* CFeCanc() const { return FCFeCanc; }

    // ID|yyyymmddhhnnss|value with "." and two decimals|trimmed CNPJCPF|assinaturaQRCODE.
    static std::string CalcularConteudoQRCode(const std::string& ID, TDateTime dEmi_hEmi, double Valor,
                                              const std::string& CNPJCPF, const std::string& assinaturaQRCODE);

    // The SAT component's calls: its current CF-e (and cancellation).
    void ImprimirExtrato() override;
    void ImprimirExtratoResumido() override;
    void ImprimirExtratoCancelamento() override;

    // Each takes the documents given (none: the linked SAT component's) and its layout; the
    // receipts print after calling it.
    virtual void ImprimirExtrato(TCFe* ACFe);
    virtual void ImprimirExtratoResumido(TCFe* ACFe);
    virtual void ImprimirExtratoCancelamento(TCFe* ACFe, TCFeCanc* ACFeCanc);
    // The same into a stream, kept as the print's stream.
    virtual void ImprimirExtrato(std::ostream& AStream, TCFe* ACFe);
    virtual void ImprimirExtratoResumido(std::ostream& AStream, TCFe* ACFe);
    virtual void ImprimirExtratoCancelamento(std::ostream& AStream, TCFe* ACFe, TCFeCanc* ACFeCanc);

protected:
    // The trimmed folder with a trailing "/" and "SAT": the PDF folder of the CF-e receipts.
    std::string GetSeparadorPathPDF(const std::string& aFolderArquivo) override;
    void AtribuirCFe(TCFe* ACFe);
    void AtribuirCFeCanc(TCFeCanc* ACFeCanc);
    // "Componente DAZaSAT não atribuído" without a linked SAT component.
    void VerificarDAZaSAT() const;
    void SetLayOut(TDAZaSATExtratoLayOut valor) { FLayOut = valor; }
    std::ostream* Stream() const { return FStream; }

private:
    TDAZaSATExtratoLayOut FLayOut = lCompleto;
    TCFe* FCFe = nullptr;
    TCFeCanc* FCFeCanc = nullptr;
    std::ostream* FStream = nullptr;
};

// The settings of the CF-e receipts made with the report engine.
class TDAZaSATExtratoReportClass : public TDAZaSATExtratoClass {
public:
    TDAZaSATExtratoReportClass();

    int LarguraBobina = 302;
    int EspacoFinal = 0;
    int LogoWidth = 77;
    int LogoHeigth = 50;
    bool LogoStretch = false;
    bool LogoAutoSize = true;
    bool LogoCenter = true;
    bool LogoVisible = true;
};

}  // namespace vantre
