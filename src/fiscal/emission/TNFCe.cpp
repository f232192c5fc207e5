/*
 * Configures an NFC-e component from the station's settings file, loads documents into it and
 * tells which required setting is missing. Constructing a TNFCe runs Configurar, which picks the
 * receipt, then sets certificate, back ends, web services and fixed options, and finally creates
 * the working folders; any exception on the way means no object. The receipt and its printer
 * belong to the object and are released in a fixed order. FaltaConfiguracaoNFCe reads the same
 * file without building a component, so it can be asked beforehand.
 */
#include "fiscal/emission/TNFCe.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "base/Exception.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "fiscal/printing/nfce/DAZaNFeDANFCeFortes.h"
#include "fiscal/printing/nfce/DAZaNFeDANFCeFortesA4.h"
#include "fiscal/printing/nfce/DAZaNFeDANFeESCPOS.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "shell/configuracao/VersaoDocumentoFiscal.h"
#include "shell/db/uProjeto.h"

namespace vantre {

namespace {

// A whole number of a text setting, the default when it is blank or no number.
int Numero(const std::string& texto, int padrao) {
    const std::string t = Trim(texto);
    if (t.empty()) return padrao;
    // i skips a leading sign, and a sign alone gives the default. The digits are checked first
    // because std::stoi accepts trailing text: "12a" would give 12, here it gives the default.
    size_t i = 0;
    if (t[0] == '-' || t[0] == '+') i = 1;
    if (i == t.size()) return padrao;
    for (size_t j = i; j < t.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(t[j]))) return padrao;
    // Only digits are left, but a number too large for int, such as 99999999999, still makes stoi
    // throw; it gives the default as well.
    try {
        return std::stoi(t);
    } catch (const std::exception&) {
        return padrao;
    }
}

// Values below 1000 are seconds.
unsigned Milissegundos(int valor) { return valor < 1000 ? unsigned(std::max(0, valor)) * 1000u : unsigned(valor); }

std::string Pasta(const std::string& sub) {
    const std::string pasta = TNFCe::PastaNFCe(sub);
    std::error_code erro;
    // The error code only keeps this call from throwing. Whether the folder is there is decided by
    // the test that follows, so one that already existed is accepted.
    std::filesystem::create_directories(pasta, erro);
    if (!std::filesystem::is_directory(pasta, erro))
        throw Exception("Diretório \"" + pasta + "\" não encontrado.");
    return pasta;
}

std::string ArquivoDe(const std::string& arquivoConfiguracao) {
    return arquivoConfiguracao.empty() ? ArquivoConfiguracao() : arquivoConfiguracao;
}

}  // namespace

std::string TNFCe::PastaNFCe(const std::string& sub) { return ProgramFolder::File("NFCe/" + sub); }

TNFCe::TNFCe() : TNFCe(ArquivoConfiguracao()) {}

TNFCe::TNFCe(const std::string& arquivoConfiguracao) { Configurar(ArquivoDe(arquivoConfiguracao)); }

TNFCe::~TNFCe() {
    // The receipt unlinks itself before the component goes.
    danfe_.reset();
    // After danfe_, because the ESC/POS receipt holds a plain pointer to this printer.
    posPrinter_.reset();
}

void TNFCe::Configurar(const std::string& arq) {
    arquivo_ = arq;
    TConfiguracoesNFe& c = Configuracoes();
    const Projeto& projeto = ProjetoAtual();

    // The receipt component.
    TipoDanfeNfce = LerInteiroXML("CBNFCETIPODANFE", arq, 0);
    if (TipoDanfeNfce == 1) {
        danfe_ = std::make_unique<TDAZaNFeDANFCeFortesA4>();
    } else if (TipoDanfeNfce == 2) {
        auto escpos = std::make_unique<TDAZaNFeDANFeESCPOS>();
        posPrinter_ = std::make_unique<TDAZaPosPrinter>();
        // The port is opened by the first print: a printer switched off does not keep the
        // document from being issued, and two operations alive at once do not fight for it.
        LerConfigImpressoraPOS(*posPrinter_, "NFCE");
        // The receipt does not take ownership here: posPrinter_ keeps the object and must outlive
        // the receipt.
        escpos->SetPosPrinter(posPrinter_.get());
        danfe_ = std::move(escpos);
    } else {
        auto fortes = std::make_unique<TDAZaNFeDANFCeFortes>();
        fortes->MargemInferior = 0.8;
        fortes->MargemSuperior = 0.8;
        fortes->MargemEsquerda = 0.6;
        fortes->MargemDireita = 0.51;
        danfe_ = std::move(fortes);
    }
    danfe_->Impressora = LerTextoXML("EDIMPNFCE", arq, "");
    // With no printer named there is nowhere to print directly, so the preview is shown.
    danfe_->MostraPreview = Trim(danfe_->Impressora).empty();
    danfe_->Site = projeto.sSiteDevSistema;
    danfe_->Sistema = projeto.sInfoDevSistema1;
    danfe_->SetDAZaNFe(this);

    // Certificate: the file, else the serial number of a store certificate (which this platform
    // has no store for: its load fails with the security layer's own text).
    const std::string arquivoCertificado = Trim(LerTextoXML("EDNFCECAMINHOCERTIFICADO", arq, ""));
    const std::string numeroSerie = LerTextoXML("EDNFCENUMSERIECERTIFICADO", arq, "");
    c.Certificados().SetSenha(LerTextoXML("EDNFCESENHACERTIFICADO", arq, ""));
    if (!arquivoCertificado.empty())
        c.Certificados().SetArquivoPFX(arquivoCertificado);
    else
        c.Certificados().SetNumeroSerie(numeroSerie);

    c.Geral().ExibirErroSchema = LerLogicoXML("CKNFCEEXIBIRERROSCHEMA", arq, false);
    c.Geral().RetirarAcentos = LerLogicoXML("CKNFCERETIRARACENTOS", arq, false);
    c.Geral().RetirarAcentos = true;
    c.Geral().SetFormatoAlerta(LerTextoXML("EDNFCEFORMATOALERTA", arq, ""));
    c.Geral().VersaoDF = VersaoDFConfigurada(arq);
    c.Geral().SetIdCSC(LerTextoXML("EDNFCEIDTOKEN", arq, ""));
    c.Geral().SetCSC(LerTextoXML("EDNFCETOKEN", arq, ""));
    c.Geral().Salvar = LerLogicoXML("CKNFCESALVAR", arq, false);

    // Back ends. The signer is always the libxml2 one, the only one this platform has: every
    // stored choice (the default names one absent here) selects it. The other choices go to the
    // security layer, which refuses the Windows-only ones with its own texts.
    const int sslLib = LerInteiroXML("CBNFCETIPOEMISSAOSSLLIB", arq, 1);
    const int cryptLib = LerInteiroXML("CBNFCECRYPTLIB", arq, 1);
    const int httpLib = LerInteiroXML("CBNFCEHTTPLIB", arq, 3);
    LerInteiroXML("CBNFCEXMLSIGNLIB", arq, 1);
    // Guards the casts below: a stored number outside the enumeration, such as -1, is skipped and
    // the component keeps its own default. The upper bound is the enumerator named in each call,
    // so one added after it needs that call changed too.
    auto dentro = [](int v, int maximo) { return v >= 0 && v <= maximo; };
    if (dentro(sslLib, int(TSSLLib::libCustom))) c.Geral().SetSSLLib(TSSLLib(sslLib));
    if (dentro(cryptLib, int(TSSLCryptLib::cryWinCrypt))) c.Geral().SetSSLCryptLib(TSSLCryptLib(cryptLib));
    if (dentro(httpLib, int(TSSLHttpLib::httpIndy))) c.Geral().SetSSLHttpLib(TSSLHttpLib(httpLib));
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    const int sslType = LerInteiroXML("CBSSLTYPE", arq, 0);
    if (dentro(sslType, int(TSSLType::LT_SSHv2))) c.WebServices().SetSSLType(TSSLType(sslType));

    // Web services.
    c.WebServices().SetUF(Trim(LerTextoXML("CBNFCEUF", arq, "")));
    iAmbiente = LerInteiroXML("RGNFCETIPOAMB", arq, 0);
    // Only 1 selects the test environment; an absent setting, read as 0, and any other number mean
    // production.
    c.WebServices().Ambiente = iAmbiente == 1 ? taHomologacao : taProducao;
    c.WebServices().Visualizar = LerLogicoXML("CKNFCEVISUALIZAR", arq, false);
    c.WebServices().Salvar = LerLogicoXML("CKNFCESALVARSOAP", arq, false);
    c.WebServices().AjustaAguardaConsultaRet = LerLogicoXML("CKNFCEAJUSTARAUT", arq, false);
    std::string texto = Trim(LerTextoXML("EDNFCEAGUARDAR", arq, ""));
    // Blank or unreadable text means 1000, one second. By the rule of Milissegundos "2" becomes
    // 2000 and "1500" stays 1500, but "999" is taken as seconds and becomes 999000; negative
    // numbers become 0.
    c.WebServices().AguardarConsultaRet = Milissegundos(Numero(texto.empty() ? "1000" : texto, 1000));
    texto = Trim(LerTextoXML("EDNFCETENTATIVAS", arq, ""));
    c.WebServices().SetTentativas(Numero(texto.empty() ? "5" : texto, 5));
    texto = Trim(LerTextoXML("EDNFCEINTERVALO", arq, ""));
    c.WebServices().SetIntervaloTentativas(Milissegundos(Numero(texto.empty() ? "1000" : texto, 1000)));
    c.WebServices().SetProxyHost(LerTextoXML("EDNFCEPROXYHOST", arq, ""));
    c.WebServices().SetProxyPort(LerTextoXML("EDNFCEPROXYPORTA", arq, ""));
    c.WebServices().SetProxyUser(LerTextoXML("EDNFCEPROXYUSER", arq, ""));
    c.WebServices().SetProxyPass(LerTextoXML("EDNFCEPROXYSENHA", arq, ""));
    c.WebServices().SetArquivoCertificadosCA(Trim(LerTextoXML(kChaveNFCeArquivoCA, arq, "")));
    c.Arquivos().SetIniServicos(Trim(LerTextoXML(kChaveNFCeArquivoServicos, arq, "")));

    justificativa_contingencia = LerTextoXML("EDNFCEJUSTIFICATIVACONTINGENCIA", arq, "");
    // The NF-e layout asks for at least 15 characters in a justification, so a shorter one is
    // replaced whole: "Sem internet" has 12. The length is taken by Utf8Length so that an accented
    // letter does not count as two.
    if (Utf8Length(justificativa_contingencia) < 15)
        justificativa_contingencia = "Problemas com a conexão de internet";
    numero_vias_impressao = LerInteiroXML("EDNFCENUMEROVIAS", arq, 1);
    // Zero or a negative number of copies is raised to one.
    if (numero_vias_impressao <= 0) numero_vias_impressao = 1;

    // Fixed settings.
    c.Geral().FormaEmissao = teNormal;
    c.Geral().SetModeloDF(moNFCe);
    c.Geral().VersaoQRCode = veqr200;
    c.Geral().AtualizarXMLCancelado = true;
    c.Geral().ValidarDigest = true;
    TArquivosConfNFe& a = c.Arquivos();
    a.Salvar = true;
    a.SetSepararPorMes(true);
    a.AdicionarLiteral = false;
    a.EmissaoPathNFe = true;
    a.SalvarEvento = true;
    a.SepararPorCNPJ = false;
    a.SepararPorModelo = false;
    a.SetPathSchemas(PastaSchemasNFe());
    // Each Pasta call creates its folder or raises, so a folder that cannot be made stops the
    // construction here, before a document is issued. The schema folder above is not created, only
    // pointed to.
    a.SetPathSalvar(Pasta("NFCeLogs"));
    a.PathNFe = Pasta("NFCeVenda");
    a.PathInu = Pasta("NFCeInutilizacao");
    a.PathEvento = Pasta("NFCeEvento");
    path_cancelamento = Pasta("NFCeCancelamento");
    path_contingencia = Pasta("NFCeContingencia");
}

// With PRaise false every failure is silent, empty text included, and the method returns nothing:
// such a caller has to look at NotasFiscais to learn whether a document was loaded.
void TNFCe::CarregarXml(const std::string& PXml, bool PRaise) {
    if (PXml.empty() && PRaise) throw Exception("XML Não encontrado");
    bool carregou = false;
    try {
        carregou = NotasFiscais().LoadFromString(PXml);
    } catch (const std::exception&) {
        // The cause's own text is replaced, so a parse error and a load that returned false look
        // the same to the caller.
        if (PRaise) throw Exception("Não foi possível carregar o XML da Nota Eletrônica informada!");
        return;
    }
    if (!carregou && PRaise) throw Exception("Não foi possível carregar o XML da Nota Eletrônica informada!");
}

// Returns the message for the first setting found missing, in the order certificate, state, CSC,
// or an empty text when none is. A certificate given only by serial number counts as missing. The
// password and the certificate's content are not tested.
std::string FaltaConfiguracaoNFCe(const std::string& arquivoConfiguracao) {
    const std::string arq = ArquivoDe(arquivoConfiguracao);
    const std::string certificado = Trim(LerTextoXML("EDNFCECAMINHOCERTIFICADO", arq, ""));
    if (certificado.empty())
        return "Certificado digital da NFC-e não configurado: informe o arquivo do certificado (A1) nas "
               "configurações da estação.";
    {
        std::ifstream in(certificado, std::ios::binary);
        // Opening alone is not enough: on some systems a directory can be opened as a stream, so
        // the path must also be a regular file.
        std::error_code erro;
        if (!in || !std::filesystem::is_regular_file(certificado, erro))
            return "Não foi possível ler o arquivo do certificado digital da NFC-e: " + certificado;
    }
    // Catches a blank state and also a text that UFToCUF gives no positive code for.
    if (UFToCUF(Trim(LerTextoXML("CBNFCEUF", arq, ""))) <= 0)
        return "UF da NFC-e não configurada nas configurações da estação.";
    // Both the CSC and its identifier are required; either one blank gives the same message.
    if (Trim(LerTextoXML("EDNFCETOKEN", arq, "")).empty() || Trim(LerTextoXML("EDNFCEIDTOKEN", arq, "")).empty())
        return "CSC (token) da NFC-e não configurado nas configurações da estação.";
    return "";
}

}  // namespace vantre
