/*
 * Settles what a CF-e receipt is to print, without printing: which sale and cancellation documents
 * to use, which layout, and which stream if one is given. It also keeps the link with the SAT
 * component consistent on both sides. The calls without arguments hand null to the virtual
 * overloads, so a derived receipt runs its own override, and null then means the linked
 * component's current documents. A derived class calls these base methods first and then reads the
 * result through CFe() and CFeCanc().
 */
#include "fiscal/printing/cfe/DAZaSATExtratoClass.h"

#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/sat/DAZaSAT.h"
#include "fiscal/sat/pcnCFe.h"
#include "fiscal/sat/pcnCFeCanc.h"

namespace vantre {

namespace {
// The app named by the QR message: the state of São Paulo has its own.
std::string MensagemAppPorUF(int cUF) {
    const char* app = cUF == 35 ? "De olho na nota" : "Sua Nota Tem Valor";
    return std::string("Consulte o QR Code pelo aplicativo  \"") + app +
           "\", disponível na AppStore (Apple) e PlayStore (Android)";
}
}  // namespace

TDAZaSATExtratoClass::TDAZaSATExtratoClass() { FormularioContinuo = true; }

TDAZaSATExtratoClass::~TDAZaSATExtratoClass() = default;

void TDAZaSATExtratoClass::SetDAZaSAT(TDAZaVinculavel* componente) {
    TDAZaSAT* novo = nullptr;
    if (componente) {
        // The type is checked before the old link is touched, so a refused component leaves the
        // present link as it was.
        novo = dynamic_cast<TDAZaSAT*>(componente);
        if (!novo) throw Exception("DAZaSATExtrato.SAT deve ser do tipo TDAZaSAT");
    }
    TDAZaSAT* antigo = SAT();
    if (novo == antigo) return;
    if (antigo) {
        // The old component is told to let go only while it still points here. Otherwise just this
        // side is cleared, and a different receipt linked to that component keeps its link.
        if (antigo->Extrato() == this)
            antigo->SetExtrato(nullptr);  // clears this side too
        else
            SetSAT(nullptr);
    }
    if (novo) novo->SetExtrato(this);  // links back
}

std::string TDAZaSATExtratoClass::GetSeparadorPathPDF(const std::string& aFolderArquivo) {
    std::string pasta = Trim(aFolderArquivo);
    // "/pdf" and "/pdf/" both give "/pdf/SAT".
    if (pasta.empty() || pasta.back() != '/') pasta += '/';
    return pasta + "SAT";
}

std::string TDAZaSATExtratoClass::CalcularConteudoQRCode(const std::string& ID, TDateTime dEmi_hEmi, double Valor,
                                                         const std::string& CNPJCPF,
                                                         const std::string& assinaturaQRCODE) {
    // The replacement gives the value a decimal point even where FormatFloat writes a comma: 10,50
    // becomes 10.50.
    return ID + "|" + FormatDateTime("yyyymmddhhnnss", dEmi_hEmi) + "|" +
           StringReplaceAll(FormatFloat("0.00", Valor), ",", ".") + "|" + Trim(CNPJCPF) + "|" + assinaturaQRCODE;
}

void TDAZaSATExtratoClass::VerificarDAZaSAT() const {
    if (!SAT()) throw Exception("Componente DAZaSAT não atribuído");
}

void TDAZaSATExtratoClass::AtribuirCFe(TCFe* ACFe) {
    if (!ACFe) {
        VerificarDAZaSAT();
        ACFe = &SAT()->CFe;
    }
    FCFe = ACFe;
    if (MsgAppQRCode.empty()) MsgAppQRCode = MensagemAppPorUF(FCFe->ide.cUF);
}

void TDAZaSATExtratoClass::AtribuirCFeCanc(TCFeCanc* ACFeCanc) {
    if (!ACFeCanc) {
        VerificarDAZaSAT();
        ACFeCanc = &SAT()->CFeCanc;
    }
    FCFeCanc = ACFeCanc;
}

void TDAZaSATExtratoClass::ImprimirExtrato() { ImprimirExtrato(static_cast<TCFe*>(nullptr)); }
void TDAZaSATExtratoClass::ImprimirExtratoResumido() { ImprimirExtratoResumido(static_cast<TCFe*>(nullptr)); }
void TDAZaSATExtratoClass::ImprimirExtratoCancelamento() { ImprimirExtratoCancelamento(nullptr, nullptr); }

void TDAZaSATExtratoClass::ImprimirExtrato(TCFe* ACFe) {
    AtribuirCFe(ACFe);
    FLayOut = lCompleto;
}

void TDAZaSATExtratoClass::ImprimirExtratoResumido(TCFe* ACFe) {
    AtribuirCFe(ACFe);
    FLayOut = lResumido;
}

void TDAZaSATExtratoClass::ImprimirExtratoCancelamento(TCFe* ACFe, TCFeCanc* ACFeCanc) {
    AtribuirCFe(ACFe);
    AtribuirCFeCanc(ACFeCanc);
    FLayOut = lCancelamento;
}

void TDAZaSATExtratoClass::ImprimirExtrato(std::ostream& AStream, TCFe* ACFe) {
    // The qualified call skips virtual dispatch, so a derived override that prints is not run from
    // here. Only the address of the stream is kept, so the stream must outlive its use.
    TDAZaSATExtratoClass::ImprimirExtrato(ACFe);
    FStream = &AStream;
}

void TDAZaSATExtratoClass::ImprimirExtratoResumido(std::ostream& AStream, TCFe* ACFe) {
    TDAZaSATExtratoClass::ImprimirExtratoResumido(ACFe);
    FStream = &AStream;
}

void TDAZaSATExtratoClass::ImprimirExtratoCancelamento(std::ostream& AStream, TCFe* ACFe, TCFeCanc* ACFeCanc) {
    TDAZaSATExtratoClass::ImprimirExtratoCancelamento(ACFe, ACFeCanc);
    FStream = &AStream;
}

TDAZaSATExtratoReportClass::TDAZaSATExtratoReportClass() {
    MargemInferior = 4;
    MargemSuperior = 2;
    MargemEsquerda = 2;
    MargemDireita = 2;
}

}  // namespace vantre
