/*
 * Carries the station's settings file into the NF-e component, its DANFE printer and the few
 * values their users keep. There are two ways in, ConfiguraDAZANFE for the list screen and the
 * constructor of uGeradorNFe::TNFe for the generator, and both apply ConfiguraComumNFe before
 * their own settings. They differ on failure: the first shows a warning and returns false, while
 * the second lets the exception leave the constructor. FaltaConfiguracaoNFe examines the same file
 * without touching a component and returns the first problem as text.
 */
#include "invoices/NFeSaida.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "shell/configuracao/VersaoDocumentoFiscal.h"
#include "shell/db/uProjeto.h"

namespace vantre {

namespace {

// A folder under NFe, created when missing.
std::string Pasta(const std::string& sub) {
    const std::string pasta = uGeradorNFe::TNFe::PastaNFe(sub);
    std::error_code erro;
    // The error code is not examined because the test that follows decides: what matters is that
    // the folder exists, whoever created it. A folder that cannot be created raises here and
    // interrupts the configuration under way.
    std::filesystem::create_directories(pasta, erro);
    if (!std::filesystem::is_directory(pasta, erro)) throw Exception("Diretório \"" + pasta + "\" não encontrado.");
    return pasta;
}

}  // namespace

int InteiroNFe(const std::string& texto, const std::string& padrao) {
    std::string t = Trim(texto);
    if (t.empty()) t = padrao;
    // An optional sign may precede one to nine digits, a limit that keeps stoi within an int. Thus
    // " -5 " gives -5, a blank text gives the default, and "+", "12a" or a ten digit number
    // raises.
    const size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    bool numero = i < t.size() && t.size() - i <= 9;
    // The cast is needed because isdigit is undefined for negative values, which the bytes of
    // accented letters can be when char is signed.
    for (size_t j = i; numero && j < t.size(); ++j) numero = std::isdigit(static_cast<unsigned char>(t[j])) != 0;
    if (!numero) throw Exception("'" + t + "' is not a valid integer value");
    return std::stoi(t);
}

unsigned EsperaNFe(const std::string& texto, const std::string& padrao) {
    const int valor = InteiroNFe(texto, padrao);
    // Values below 1000 are taken as seconds and the rest as milliseconds: 5 gives 5000, 999 gives
    // 999000 and 1000 stays 1000. Negatives become 0 before the conversion to unsigned, which
    // would otherwise wrap them into huge waits.
    return valor < 1000 ? unsigned(std::max(0, valor)) * 1000u : unsigned(valor);
}

// What the generator's component and the list screen's share: folders, certificate, layout
// version, CSC, saving, the TLS back end and the signer, state, environment, the switches of the
// web services, proxy and the files.
void ConfiguraComumNFe(TDAZaNFe& nfe, const std::string& arq) {
    TConfiguracoesNFe& c = nfe.Configuracoes();
    TArquivosConfNFe& a = c.Arquivos();
    a.Salvar = true;
    a.SetSepararPorMes(true);
    a.AdicionarLiteral = false;
    a.EmissaoPathNFe = true;
    a.SalvarEvento = true;
    a.SepararPorCNPJ = false;
    a.SepararPorModelo = false;
    a.SetPathSchemas(PastaSchemasNFe());
    // Pasta raises when a folder cannot be created, so a failure here leaves the component with
    // the settings above applied and those below not.
    a.SetPathSalvar(Pasta("NFeLogs"));
    a.PathNFe = Pasta("NFeVenda");
    a.PathInu = Pasta("NFeInutilizacao");
    a.PathEvento = Pasta("NFeEvento");

    // Certificate: the file and its password, or the serial number of a store certificate.
    const std::string arquivoCertificado = Trim(LerTextoXML("EDNFCECAMINHOCERTIFICADO", arq, ""));
    c.Certificados().SetSenha(LerTextoXML("EDNFCESENHACERTIFICADO", arq, ""));
    // A certificate file takes precedence; the serial number is read just when no file is given.
    if (!arquivoCertificado.empty())
        c.Certificados().SetArquivoPFX(arquivoCertificado);
    else
        c.Certificados().SetNumeroSerie(LerTextoXML("EDNFCENUMSERIECERTIFICADO", arq, ""));

    c.Geral().SetFormatoAlerta(LerTextoXML("EDNFCEFORMATOALERTA", arq, ""));
    c.Geral().SetModeloDF(moNFe);
    c.Geral().VersaoDF = VersaoDFConfigurada(arq);
    c.Geral().SetIdCSC(LerTextoXML("EDNFCEIDTOKEN", arq, ""));
    c.Geral().SetCSC(LerTextoXML("EDNFCETOKEN", arq, ""));
    c.Geral().Salvar = LerLogicoXML("CKNFCESALVAR", arq, false);
    // Every signing choice selects the libxml2 signer, the one this platform has (the default
    // ordinal names one it has not); the security layer refuses the Windows-only TLS choices with
    // its own texts.
    const int sslLib = LerInteiroXML("CBNFCETIPOEMISSAOSSLLIB", arq, 1);
    // A number outside the enum is ignored and the component keeps its current back end, so a bad
    // setting never reaches the cast.
    if (sslLib >= 0 && sslLib <= int(TSSLLib::libCustom)) c.Geral().SetSSLLib(TSSLLib(sslLib));
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);

    c.WebServices().SetUF(Trim(LerTextoXML("CBNFCEUF", arq, "")));
    c.WebServices().Ambiente = LerInteiroXML("RGNFCETIPOAMB", arq, 0) == 1 ? taHomologacao : taProducao;
    c.WebServices().Visualizar = LerLogicoXML("CKNFCEVISUALIZAR", arq, false);
    c.WebServices().Salvar = LerLogicoXML("CKNFCESALVARSOAP", arq, false);
    c.WebServices().AjustaAguardaConsultaRet = LerLogicoXML("CKNFCEAJUSTARAUT", arq, false);
    c.WebServices().SetProxyHost(LerTextoXML("EDNFCEPROXYHOST", arq, ""));
    c.WebServices().SetProxyPort(LerTextoXML("EDNFCEPROXYPORTA", arq, ""));
    c.WebServices().SetProxyUser(LerTextoXML("EDNFCEPROXYUSER", arq, ""));
    c.WebServices().SetProxyPass(LerTextoXML("EDNFCEPROXYSENHA", arq, ""));
    c.WebServices().SetArquivoCertificadosCA(Trim(LerTextoXML("EDNFCEARQUIVOCA", arq, "")));
    c.Arquivos().SetIniServicos(Trim(LerTextoXML("EDNFCEARQUIVOSERVICOS", arq, "")));
}

bool ConfiguraDAZANFE(TDAZaNFe& nfe, TDAZaNFeDANFeRL& danfe, ConfiguracaoListaNFe& lista, const std::string& arquivo) {
    const std::string arq = arquivo.empty() ? ArquivoConfiguracao() : arquivo;
    TConfiguracoesNFe& c = nfe.Configuracoes();
    try {
        // The list screen is fixed at TLS 1.2, while TNFe::Configurar takes the protocol from
        // CBSSLTYPE.
        c.WebServices().SetSSLType(TSSLType::LT_TLSv1_2);
        ConfiguraComumNFe(nfe, arq);
        lista.path_cancelamento = Pasta("NFeCancelamento");
        lista.path_correcao = Pasta("NFeCorrecao");
        // Called for its effect alone: the contingency folder has to exist, but the list does not
        // keep its path.
        Pasta("NFeContingencia");
        const int layout = LerInteiroXML("CBNFETIPODANFE", arq, 0);
        danfe.TipoDANFE = TpcnTipoImpressao(std::clamp(layout, 0, int(tiMsgEletronica)));
        danfe.MostraPreview = true;
        danfe.Site = ProjetoAtual().sSiteDevSistema;
        danfe.Sistema = ProjetoAtual().sInfoDevSistema1;
        const std::string logo = LerTextoXML("EDLOGOTIPO", arq, "");
        std::error_code erro;
        // A logo path that is blank or does not lead to a regular file becomes empty. The error
        // code form of the test keeps an unreadable path from raising and turning the whole
        // configuration into a failure.
        danfe.Logo = !Trim(logo).empty() && std::filesystem::is_regular_file(logo, erro) ? logo : "";
        danfe.SetDAZaNFe(&nfe);
        c.Geral().CamposFatObrigatorios = false;
        c.Geral().ExibirErroSchema = true;
        c.Geral().RetirarAcentos = LerLogicoXML("CKNFCERETIRARACENTOS", arq, false);
        // The component receives the emission type limited to the enum's range, while
        // lista.iFormaEmissao receives the number as it was read.
        const int forma = LerInteiroXML("CBNFCEFORMAEMISSAO", arq, 0);
        c.Geral().FormaEmissao = TpcnTipoEmissao(std::clamp(forma, 0, int(teOffLine)));
        c.WebServices().AguardarConsultaRet = EsperaNFe(LerTextoXML("EDNFCEAGUARDAR", arq, ""), "1000");
        c.WebServices().SetIntervaloTentativas(EsperaNFe(LerTextoXML("EDNFCEINTERVALO", arq, ""), "1000"));
        c.WebServices().SetTentativas(InteiroNFe(LerTextoXML("EDNFCETENTATIVAS", arq, ""), "5"));
        c.WebServices().SetTimeOut(int(EsperaNFe(LerTextoXML("EDNFCETIMEOUT", arq, ""), "20000")));
        lista.iAmbiente = LerInteiroXML("RGNFCETIPOAMB", arq, 0);
        lista.iFormaEmissao = forma;
        c.WebServices().SetSSLType(TSSLType::LT_TLSv1_2);
    } catch (const std::exception& e) {
        MessageBox(std::string("Erro ao carregar parâmetros da NFE! Verifique as configurações! Detalhes do erro:\r\n") +
                       e.what(),
                   "Atenção", DialogIcon::Warning);
        return false;
    }
    // The certificate's expiry, when one is configured; a certificate that cannot be read says nothing.
    const bool comArquivo = !Trim(LerTextoXML("EDNFCECAMINHOCERTIFICADO", arq, "")).empty() &&
                            !Trim(LerTextoXML("EDNFCESENHACERTIFICADO", arq, "")).empty();
    if (comArquivo || !Trim(LerTextoXML("EDNFCENUMSERIECERTIFICADO", arq, "")).empty()) {
        try {
            // The values count days, and floor removes the time so that whole dates are compared.
            // A certificate that ends today gives 0 days and the second message, one that ended
            // yesterday gives the first, and 11 days ahead gives none. The outcome does not change
            // the function's result.
            const double vence = std::floor(nfe.SSL().CertDataVenc().Value);
            const double hoje = std::floor(Clock::Now().Value);
            if (vence < hoje)
                MessageBox("O certificado da empresa expirou!", "Atenção", DialogIcon::Warning);
            else if (vence - hoje <= 10)
                MessageBox(Format("O certificado expira em %d dia(s)!", {int(vence - hoje)}), "Atenção",
                           DialogIcon::Warning);
        } catch (const std::exception&) {
        }
    }
    return true;
}

// An empty return means nothing was found missing. The checks stop at the first problem, so a user
// with several will meet them one at a time.
std::string FaltaConfiguracaoNFe(const std::string& arquivo) {
    const std::string arq = arquivo.empty() ? ArquivoConfiguracao() : arquivo;
    const std::string certificado = Trim(LerTextoXML("EDNFCECAMINHOCERTIFICADO", arq, ""));
    std::error_code erro;
    if (certificado.empty() && Trim(LerTextoXML("EDNFCENUMSERIECERTIFICADO", arq, "")).empty())
        return "Certificado digital da NF-e não configurado: informe o arquivo do certificado (A1) nas "
               "configurações da estação.";
    if (!certificado.empty() && !std::filesystem::is_regular_file(certificado, erro))
        return "Não foi possível ler o arquivo do certificado digital da NF-e: " + certificado;
    if (UFToCUF(Trim(LerTextoXML("CBNFCEUF", arq, ""))) <= 0)
        return "UF da NF-e não configurada nas configurações da estação.";
    // The numbers are parsed for their exceptions and the results are dropped. Fields and defaults
    // have to stay the same as in ConfiguraDAZANFE and Configurar, or this check would accept what
    // they reject.
    try {
        EsperaNFe(LerTextoXML("EDNFCEAGUARDAR", arq, ""), "1000");
        EsperaNFe(LerTextoXML("EDNFCEINTERVALO", arq, ""), "1000");
        InteiroNFe(LerTextoXML("EDNFCETENTATIVAS", arq, ""), "5");
    } catch (const std::exception& e) {
        return std::string("Erro ao carregar parâmetros da NFE! Verifique as configurações! Detalhes do erro:\r\n") +
               e.what();
    }
    return "";
}

namespace uGeradorNFe {

std::string TNFe::PastaNFe(const std::string& sub) { return ProgramFolder::File("NFe/" + sub); }

TNFe::TNFe() : TNFe(ArquivoConfiguracao()) {}

TNFe::TNFe(const std::string& arquivoConfiguracao) {
    Configurar(arquivoConfiguracao.empty() ? ArquivoConfiguracao() : arquivoConfiguracao);
}

// Releases the DANFE while the component it was linked to by SetDAZaNFe still exists in full.
TNFe::~TNFe() { danfe_.reset(); }

void TNFe::Configurar(const std::string& arq) {
    arquivo_ = arq;
    TConfiguracoesNFe& c = Configuracoes();
    const Projeto& projeto = ProjetoAtual();
    path_cancelamento = Pasta("NFeCancelamento");
    path_contingencia = Pasta("NFeContingencia");

    // The A4 DANFE.
    danfe_ = std::make_unique<TDAZaNFeDANFeRL>();
    danfe_->Impressora = LerTextoXML("EDIMPNFCE", arq, "");
    danfe_->MostraPreview = true;
    danfe_->Site = projeto.sSiteDevSistema;
    danfe_->Sistema = projeto.sInfoDevSistema1;
    danfe_->SetDAZaNFe(this);

    ConfiguraComumNFe(*this, arq);
    c.Geral().ExibirErroSchema = LerLogicoXML("CKNFCEEXIBIRERROSCHEMA", arq, false);
    // The component starts in normal emission whatever the station says; the configured type is
    // kept apart in the FormaEmissao member, read further down.
    c.Geral().FormaEmissao = teNormal;
    const int cryptLib = LerInteiroXML("CBNFCECRYPTLIB", arq, 1);
    const int httpLib = LerInteiroXML("CBNFCEHTTPLIB", arq, 3);
    LerInteiroXML("CBNFCEXMLSIGNLIB", arq, 1);
    // These finer choices come after ConfiguraComumNFe, which selects the general TLS back end, so
    // they are applied on top of it. Numbers outside each enum are skipped.
    if (cryptLib >= 0 && cryptLib <= int(TSSLCryptLib::cryWinCrypt)) c.Geral().SetSSLCryptLib(TSSLCryptLib(cryptLib));
    if (httpLib >= 0 && httpLib <= int(TSSLHttpLib::httpIndy)) c.Geral().SetSSLHttpLib(TSSLHttpLib(httpLib));
    c.Geral().VersaoQRCode = veqr200;
    c.Geral().AtualizarXMLCancelado = true;
    c.Geral().RetirarAcentos = true;
    const int sslType = LerInteiroXML("CBSSLTYPE", arq, 0);
    if (sslType >= 0 && sslType <= int(TSSLType::LT_SSHv2)) c.WebServices().SetSSLType(TSSLType(sslType));
    c.WebServices().AguardarConsultaRet = EsperaNFe(LerTextoXML("EDNFCEAGUARDAR", arq, ""), "1000");
    c.WebServices().SetIntervaloTentativas(EsperaNFe(LerTextoXML("EDNFCEINTERVALO", arq, ""), "1000"));
    c.WebServices().SetTentativas(InteiroNFe(LerTextoXML("EDNFCETENTATIVAS", arq, ""), "5"));

    Ambiente = LerInteiroXML("RGNFCETIPOAMB", arq, 0);
    FormaEmissao = LerInteiroXML("CBNFCEFORMAEMISSAO", arq, 0);
    justificativa_contingencia = LerTextoXML("EDNFCEJUSTIFICATIVACONTINGENCIA", arq, "");
    // The layout requires at least 15 characters for the contingency reason, so a shorter one is
    // replaced by a standard sentence. The length is counted in characters and not bytes: "Sem
    // conexão" has 11 and is replaced.
    if (Utf8Length(justificativa_contingencia) < 15) justificativa_contingencia = "Problemas com a conexão de internet";
    numero_vias_impressao = LerInteiroXML("edNFCENumeroVias", arq, 1);
    // Zero or a negative number of copies becomes 1, so a bad setting still prints the document.
    if (numero_vias_impressao <= 0) numero_vias_impressao = 1;
}

}  // namespace uGeradorNFe

}  // namespace vantre
