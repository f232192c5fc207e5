#pragma once
// TNFCe: the NF-e component set up for the NFC-e (model 65) from the workstation configuration
// store: certificate, environment, state, security code (CSC), schema and document folders,
// web-service waits and proxy, and the receipt component that prints the NFC-e (80 mm report, A4
// report or receipt-printer text). Every NFC-e operation creates its own TNFCe, uses it for that
// operation and frees it, so a change of settings takes effect at the next operation; what is
// costly to read (the certificate, the endpoint table, the parsed schemas) is kept for the process
// by file and modification time.
//
// Certificate password, proxy password and CSC are protected keys of the store; they are read
// plain here and never written to a log.

#include <memory>
#include <string>

#include "fiscal/transport/component/DAZaNFe.h"

namespace vantre {

class TDAZaNFeDANFCEClass;
class TDAZaPosPrinter;

// Settings of our own beside the NFC-e ones: the file of the certificate authorities trusted for
// the authority's servers (empty: the system's) and a replacement endpoint table (empty: the
// built-in one).
inline constexpr const char* kChaveNFCeArquivoCA = "EDNFCEARQUIVOCA";
inline constexpr const char* kChaveNFCeArquivoServicos = "EDNFCEARQUIVOSERVICOS";

class TNFCe : public TDAZaNFe {
public:
    // Reads the workstation configuration store (ArquivoConfiguracao()) at every creation.
    TNFCe();
    // The same from another settings file (tests, tools).
    explicit TNFCe(const std::string& arquivoConfiguracao);
    ~TNFCe() override;

    int iAmbiente = 0;  // 0 production, 1 homologation
    std::string path_cancelamento;
    std::string path_contingencia;
    std::string justificativa_contingencia;
    int numero_vias_impressao = 1;
    int TipoDanfeNfce = 0;  // 0 80 mm report, 1 A4 report, 2 receipt-printer text

    // The settings file this component was set up from.
    const std::string& ArquivoConfiguracaoLido() const { return arquivo_; }

    // The receipt component linked as DANFE (owned).
    TDAZaNFeDANFCEClass& Danfe() { return *danfe_; }

    // Loads the text into the document list. With PRaise an empty text raises "XML Não
    // encontrado" and a text that loads no document "Não foi possível carregar o XML da Nota
    // Eletrônica informada!"; without it a failed load leaves the list as the loader left it.
    void CarregarXml(const std::string& PXml, bool PRaise);

    // The folders under the program folder.
    static std::string PastaNFCe(const std::string& sub);  // "<program>/NFCe/<sub>"

private:
    void Configurar(const std::string& arquivo);

    std::string arquivo_;
    std::unique_ptr<TDAZaPosPrinter> posPrinter_;
    std::unique_ptr<TDAZaNFeDANFCEClass> danfe_;
};

// Why the workstation cannot issue an NFC-e (no readable certificate file, no state, no CSC), in
// Portuguese for the operator; empty when it can. Read from the given store (default: the
// workstation's), nothing is sent or reserved.
std::string FaltaConfiguracaoNFCe(const std::string& arquivoConfiguracao = "");

}  // namespace vantre
