#include "invoices/NFeSaida.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/Exception.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "shell/db/uProjeto.h"

namespace vantre {

namespace {

// A folder under NFe, created when missing.
std::string Pasta(const std::string& sub) {
    const std::string pasta = uGeradorNFe::TNFe::PastaNFe(sub);
    std::error_code erro;
    std::filesystem::create_directories(pasta, erro);
    if (!std::filesystem::is_directory(pasta, erro)) throw Exception("Diretório \"" + pasta + "\" não encontrado.");
    return pasta;
}

}  // namespace

int InteiroNFe(const std::string& texto, const std::string& padrao) {
    std::string t = Trim(texto);
    if (t.empty()) t = padrao;
    const size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    bool numero = i < t.size() && t.size() - i <= 9;
    for (size_t j = i; numero && j < t.size(); ++j) numero = std::isdigit(static_cast<unsigned char>(t[j])) != 0;
    if (!numero) throw Exception("'" + t + "' is not a valid integer value");
    return std::stoi(t);
}

unsigned EsperaNFe(const std::string& texto, const std::string& padrao) {
    const int valor = InteiroNFe(texto, padrao);
    return valor < 1000 ? unsigned(std::max(0, valor)) * 1000u : unsigned(valor);
}

namespace uGeradorNFe {

std::string TNFe::PastaNFe(const std::string& sub) { return ProgramFolder::File("NFe/" + sub); }

TNFe::TNFe() : TNFe(ArquivoConfiguracao()) {}

TNFe::TNFe(const std::string& arquivoConfiguracao) {
    Configurar(arquivoConfiguracao.empty() ? ArquivoConfiguracao() : arquivoConfiguracao);
}

TNFe::~TNFe() { danfe_.reset(); }

void TNFe::Configurar(const std::string& arq) {
    TConfiguracoesNFe& c = Configuracoes();
    const Projeto& projeto = ProjetoAtual();

    // Folders first: the files of every exchange go there.
    TArquivosConfNFe& a = c.Arquivos();
    a.Salvar = true;
    a.SetSepararPorMes(true);
    a.AdicionarLiteral = false;
    a.EmissaoPathNFe = true;
    a.SalvarEvento = true;
    a.SepararPorCNPJ = false;
    a.SepararPorModelo = false;
    a.SetPathSchemas(PastaNFe("Schemas"));
    a.SetPathSalvar(Pasta("NFeLogs"));
    a.PathNFe = Pasta("NFeVenda");
    a.PathInu = Pasta("NFeInutilizacao");
    a.PathEvento = Pasta("NFeEvento");
    path_cancelamento = Pasta("NFeCancelamento");
    path_contingencia = Pasta("NFeContingencia");

    // The A4 DANFE.
    danfe_ = std::make_unique<TDAZaNFeDANFeRL>();
    danfe_->Impressora = LerTextoXML("EDIMPNFCE", arq, "");
    danfe_->MostraPreview = true;
    danfe_->Site = projeto.sSiteDevSistema;
    danfe_->Sistema = projeto.sInfoDevSistema1;
    danfe_->SetDAZaNFe(this);

    // Certificate: the file and its password, or the serial number of a store certificate.
    const std::string arquivoCertificado = Trim(LerTextoXML("EDNFCECAMINHOCERTIFICADO", arq, ""));
    c.Certificados().SetSenha(LerTextoXML("EDNFCESENHACERTIFICADO", arq, ""));
    if (!arquivoCertificado.empty())
        c.Certificados().SetArquivoPFX(arquivoCertificado);
    else
        c.Certificados().SetNumeroSerie(LerTextoXML("EDNFCENUMSERIECERTIFICADO", arq, ""));

    c.Geral().ExibirErroSchema = LerLogicoXML("CKNFCEEXIBIRERROSCHEMA", arq, false);
    c.Geral().SetFormatoAlerta(LerTextoXML("EDNFCEFORMATOALERTA", arq, ""));
    c.Geral().FormaEmissao = teNormal;
    c.Geral().SetModeloDF(moNFe);
    switch (LerInteiroXML("CBNFCEVERSAODF", arq, 0)) {
        case 1: c.Geral().VersaoDF = ve300; break;
        case 2: c.Geral().VersaoDF = ve310; break;
        case 3: c.Geral().VersaoDF = ve400; break;
        default: c.Geral().VersaoDF = ve200; break;
    }
    c.Geral().SetIdCSC(LerTextoXML("EDNFCEIDTOKEN", arq, ""));
    c.Geral().SetCSC(LerTextoXML("EDNFCETOKEN", arq, ""));
    c.Geral().Salvar = LerLogicoXML("CKNFCESALVAR", arq, false);
    // Back ends: every signing choice selects the libxml2 signer, the one this platform has (the
    // default ordinal names one it has not); the security layer refuses the Windows-only TLS,
    // crypto and HTTP choices with its own texts.
    const int sslLib = LerInteiroXML("CBNFCETIPOEMISSAOSSLLIB", arq, 1);
    const int cryptLib = LerInteiroXML("CBNFCECRYPTLIB", arq, 1);
    const int httpLib = LerInteiroXML("CBNFCEHTTPLIB", arq, 3);
    LerInteiroXML("CBNFCEXMLSIGNLIB", arq, 1);
    auto dentro = [](int v, int maximo) { return v >= 0 && v <= maximo; };
    if (dentro(sslLib, int(TSSLLib::libCustom))) c.Geral().SetSSLLib(TSSLLib(sslLib));
    if (dentro(cryptLib, int(TSSLCryptLib::cryWinCrypt))) c.Geral().SetSSLCryptLib(TSSLCryptLib(cryptLib));
    if (dentro(httpLib, int(TSSLHttpLib::httpIndy))) c.Geral().SetSSLHttpLib(TSSLHttpLib(httpLib));
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    c.Geral().VersaoQRCode = veqr200;
    c.Geral().AtualizarXMLCancelado = true;
    c.Geral().RetirarAcentos = true;
    const int sslType = LerInteiroXML("CBSSLTYPE", arq, 0);
    if (dentro(sslType, int(TSSLType::LT_SSHv2))) c.WebServices().SetSSLType(TSSLType(sslType));

    // Web services.
    c.WebServices().SetUF(Trim(LerTextoXML("CBNFCEUF", arq, "")));
    Ambiente = LerInteiroXML("RGNFCETIPOAMB", arq, 0);
    c.WebServices().Ambiente = Ambiente == 1 ? taHomologacao : taProducao;
    c.WebServices().Visualizar = LerLogicoXML("CKNFCEVISUALIZAR", arq, false);
    c.WebServices().Salvar = LerLogicoXML("CKNFCESALVARSOAP", arq, false);
    c.WebServices().AjustaAguardaConsultaRet = LerLogicoXML("CKNFCEAJUSTARAUT", arq, false);
    c.WebServices().AguardarConsultaRet = EsperaNFe(LerTextoXML("EDNFCEAGUARDAR", arq, ""), "1000");
    c.WebServices().SetIntervaloTentativas(EsperaNFe(LerTextoXML("EDNFCEINTERVALO", arq, ""), "1000"));
    c.WebServices().SetTentativas(InteiroNFe(LerTextoXML("EDNFCETENTATIVAS", arq, ""), "5"));
    c.WebServices().SetProxyHost(LerTextoXML("EDNFCEPROXYHOST", arq, ""));
    c.WebServices().SetProxyPort(LerTextoXML("EDNFCEPROXYPORTA", arq, ""));
    c.WebServices().SetProxyUser(LerTextoXML("EDNFCEPROXYUSER", arq, ""));
    c.WebServices().SetProxyPass(LerTextoXML("EDNFCEPROXYSENHA", arq, ""));
    c.WebServices().SetArquivoCertificadosCA(Trim(LerTextoXML("EDNFCEARQUIVOCA", arq, "")));
    c.Arquivos().SetIniServicos(Trim(LerTextoXML("EDNFCEARQUIVOSERVICOS", arq, "")));

    FormaEmissao = LerInteiroXML("CBNFCEFORMAEMISSAO", arq, 0);
    justificativa_contingencia = LerTextoXML("EDNFCEJUSTIFICATIVACONTINGENCIA", arq, "");
    if (Utf8Length(justificativa_contingencia) < 15) justificativa_contingencia = "Problemas com a conexão de internet";
    numero_vias_impressao = LerInteiroXML("edNFCENumeroVias", arq, 1);
    if (numero_vias_impressao <= 0) numero_vias_impressao = 1;
}

}  // namespace uGeradorNFe

}  // namespace vantre
