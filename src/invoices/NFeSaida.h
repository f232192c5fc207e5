#pragma once
// The NF-e component of the outgoing invoices (model 55), set up from the workstation settings
// (the keys the settings screen shares with the NFC-e): certificate, layout version, back ends,
// environment and state, waits, proxy, the folders under <program folder>/NFe and the A4 DANFE
// printer. The generator creates one per action, so a change of settings counts at the next one.
// Certificate and proxy passwords are protected values of the store, read plain only here and
// never logged.

#include <memory>
#include <string>

#include "fiscal/transport/component/DAZaNFe.h"

namespace vantre {

class TDAZaNFeDANFeRL;

namespace uGeradorNFe {

class TNFe : public TDAZaNFe {
public:
    // Reads the workstation configuration store (ArquivoConfiguracao()).
    TNFe();
    // The same from another settings file (tests, tools).
    explicit TNFe(const std::string& arquivoConfiguracao);
    ~TNFe() override;

    int Ambiente = 0;      // 0 production, 1 homologation
    int FormaEmissao = 0;  // ordinal of the emission types (0 normal)
    std::string path_cancelamento;
    std::string path_contingencia;
    std::string justificativa_contingencia;
    int numero_vias_impressao = 1;
    int TipoDanfeNFe = 0;

    TDAZaNFeDANFeRL& Danfe() { return *danfe_; }
    // The settings file it was set up from.
    const std::string& ArquivoConfiguracaoLido() const { return arquivo_; }

    // "<program folder>/NFe/<sub>".
    static std::string PastaNFe(const std::string& sub);

private:
    void Configurar(const std::string& arquivo);
    std::string arquivo_;
    std::unique_ptr<TDAZaNFeDANFeRL> danfe_;
};

}  // namespace uGeradorNFe

// The list screen's component: the common settings, TLS 1.2, every folder but the schemas (also
// NFe/NFeCorrecao), the DANFE's layout, logo and texts, schema errors shown, the emission form and
// the waits with the time-out. False, after "Erro ao carregar parâmetros da NFE! Verifique as
// configurações! Detalhes do erro:\r\n" + the error, when a setting is bad. With a certificate
// configured, warns when it expired ("O certificado da empresa expirou!") or expires within 10 days
// ("O certificado expira em %d dia(s)!").
struct ConfiguracaoListaNFe {
    int iAmbiente = 0, iFormaEmissao = 0;
    std::string path_cancelamento, path_correcao;
};
bool ConfiguraDAZANFE(TDAZaNFe& nfe, TDAZaNFeDANFeRL& danfe, ConfiguracaoListaNFe& lista,
                      const std::string& arquivoConfiguracao = "");
// The settings both components share (folders, certificate, version, CSC, TLS back end, signer,
// state, environment, web-service switches, proxy).
void ConfiguraComumNFe(TDAZaNFe& nfe, const std::string& arquivoConfiguracao);

// Why this workstation cannot issue an NF-e (no readable certificate file, no state, a waiting
// setting that is no number), in Portuguese for the operator; empty when it can. Nothing is shown,
// sent or written.
std::string FaltaConfiguracaoNFe(const std::string& arquivoConfiguracao = "");

// A whole-number setting: blank gives `padrao`; a text that is no number raises the conversion
// error "'<text>' is not a valid integer value".
int InteiroNFe(const std::string& texto, const std::string& padrao);
// A waiting-time setting: blank gives `padrao`; a value below 1000 is seconds, else milliseconds.
unsigned EsperaNFe(const std::string& texto, const std::string& padrao);

}  // namespace vantre
