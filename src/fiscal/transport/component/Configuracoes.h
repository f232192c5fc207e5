#pragma once
// The settings tree of a fiscal-document component: general switches and back ends, web services
// (state, environment, proxy, time-outs, polling), the certificate, folders and file saving, and
// the technical-responsible code. Values the SSL facade needs are copied into it as they change.
// The tree is saved to and read from an INI file; its secrets (certificate and proxy passwords,
// CSC, CSRT) are stored there as protected values (base/ProtectedValue.h).

#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/IniFile.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnConversaoNFe.h"
#include "fiscal/transport/ssl/SSLTypes.h"
#include "fiscal/transport/util/StrCrypt.h"

namespace vantre {

class TDFeSSL;
class TConfiguracoes;

// What the tree needs of the component that owns it.
class TDFeDonoConfiguracoes {
public:
    virtual ~TDFeDonoConfiguracoes() = default;
    virtual TDFeSSL& SSL() = 0;
    virtual std::string GetNomeModeloDFe() const = 0;  // "NFe", "NFCe"
};

enum TTimeZoneModoDeteccao : uint8_t { tzSistema, tzPCN, tzManual };

// The time zone of the documents: the computer's, the state's, or a fixed "-03:00".
class TTimeZoneConf {
public:
    TTimeZoneModoDeteccao ModoDeteccao() const { return modo_; }
    void SetModoDeteccao(TTimeZoneModoDeteccao modo);
    const std::string& TimeZoneStr() const { return str_; }
    // Kept only in tzManual mode; empty there becomes the computer's current offset; a malformed
    // text raises DOVAzIRaRezavodad.
    void SetTimeZoneStr(const std::string& valor);
    void Assign(const TTimeZoneConf& outro);

private:
    TTimeZoneModoDeteccao modo_ = tzSistema;
    std::string str_;
};

// The computer's current offset from UTC as "-03:00".
std::string DeslocamentoDoComputador();

class TGeralConf {
public:
    explicit TGeralConf(TConfiguracoes* configuracoes);
    virtual ~TGeralConf() = default;

    TSSLLib SSLLib() const { return sslLib_; }
    void SetSSLLib(TSSLLib v);
    TSSLCryptLib SSLCryptLib() const { return sslCryptLib_; }
    void SetSSLCryptLib(TSSLCryptLib v);
    TSSLHttpLib SSLHttpLib() const { return sslHttpLib_; }
    void SetSSLHttpLib(TSSLHttpLib v);
    TSSLXmlSignLib SSLXmlSignLib() const { return sslXmlSignLib_; }
    void SetSSLXmlSignLib(TSSLXmlSignLib v);
    TpcnTipoEmissao FormaEmissao = teNormal;
    int FormaEmissaoCodigo() const;
    bool Salvar = true;
    bool ExibirErroSchema = true;
    std::string FormatoAlerta() const;  // the default template when unusable
    void SetFormatoAlerta(const std::string& v) { formatoAlerta_ = v; }
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;

    virtual void GravarIni(TMemIniFile& ini) const;
    virtual void LerIni(const TMemIniFile& ini);
    virtual void Assign(const TGeralConf& outro);

protected:
    void CalcularSSLLib();
    TConfiguracoes* fpConfiguracoes;

private:
    TSSLLib sslLib_ = TSSLLib::libNone;
    TSSLCryptLib sslCryptLib_ = TSSLCryptLib::cryNone;
    TSSLHttpLib sslHttpLib_ = TSSLHttpLib::httpNone;
    TSSLXmlSignLib sslXmlSignLib_ = TSSLXmlSignLib::xsNone;
    std::string formatoAlerta_ = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
    bool calcSSLLib_ = true;
};

class TGeralConfNFe : public TGeralConf {
public:
    using TGeralConf::TGeralConf;

    TpcnModeloDF ModeloDF() const { return modeloDF_; }
    void SetModeloDF(TpcnModeloDF v);
    int ModeloDFCodigo() const { return modeloDFCodigo_; }
    TpcnVersaoDF VersaoDF = ve400;
    bool AtualizarXMLCancelado = false;
    const std::string& IdCSC() const { return idCSC_; }
    void SetIdCSC(const std::string& v);  // the number it reads as, six digits
    const std::string& CSC() const { return csc_; }
    void SetCSC(const std::string& v) { csc_ = Trim(v); }
    TpcnVersaoQrCode VersaoQRCode = veqr200;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = fgtNunca;

    void GravarIni(TMemIniFile& ini) const override;
    void LerIni(const TMemIniFile& ini) override;
    void Assign(const TGeralConf& outro) override;

private:
    static std::string Trim(const std::string& s);
    TpcnModeloDF modeloDF_ = moNFe;
    int modeloDFCodigo_ = 55;
    std::string idCSC_;
    std::string csc_;
};

class TWebServicesConf {
public:
    explicit TWebServicesConf(TConfiguracoes* configuracoes);

    bool Visualizar = false;
    const std::string& UF() const { return uf_; }
    void SetUF(const std::string& v);  // one of the 27 abbreviations exactly, else ignored
    int UFCodigo() const { return ufCodigo_; }
    TpcnTipoAmbiente Ambiente = taHomologacao;
    int AmbienteCodigo() const { return Ambiente == taProducao ? 1 : 2; }
    const std::string& ProxyHost() const { return proxyHost_; }
    void SetProxyHost(const std::string& v);
    const std::string& ProxyPort() const { return proxyPort_; }
    void SetProxyPort(const std::string& v);
    const std::string& ProxyUser() const { return proxyUser_; }
    void SetProxyUser(const std::string& v);
    const std::string& ProxyPass() const { return proxyPass_; }
    void SetProxyPass(const std::string& v);
    unsigned AguardarConsultaRet = 0;
    int Tentativas() const { return tentativas_; }
    void SetTentativas(int v) { tentativas_ = v <= 0 ? 5 : v; }
    unsigned IntervaloTentativas() const { return intervaloTentativas_; }
    void SetIntervaloTentativas(unsigned v) { intervaloTentativas_ = v <= 1000 ? 1000 : v; }
    bool AjustaAguardaConsultaRet = false;
    bool Salvar = false;
    std::vector<std::string> Params;
    int TimeOut() const { return timeOut_; }
    void SetTimeOut(int v);
    bool TimeOutPorThread() const { return timeOutPorThread_; }
    void SetTimeOutPorThread(bool v);
    std::string QuebradeLinha = "|";
    TTimeZoneConf TimeZoneConf;
    TSSLType SSLType() const { return sslType_; }
    void SetSSLType(TSSLType v);
    // File of the certificate authorities trusted for the authority's servers; empty: the system's.
    const std::string& ArquivoCertificadosCA() const { return arquivoCA_; }
    void SetArquivoCertificadosCA(const std::string& v);
    std::string ResourceName = "DAZaServicos";

    // Params := the lines of the services INI file (IniServicos) or, when it is missing or empty,
    // of the program's resource ResourceName.
    void LerParams();
    void GravarIni(TMemIniFile& ini) const;
    void LerIni(const TMemIniFile& ini);
    void Assign(const TWebServicesConf& outro);

private:
    TConfiguracoes* fpConfiguracoes;
    std::string uf_ = "SP";
    int ufCodigo_ = 35;
    std::string proxyHost_, proxyPort_, proxyUser_, proxyPass_;
    int tentativas_ = 5;
    unsigned intervaloTentativas_ = 1000;
    int timeOut_ = 5000;
    bool timeOutPorThread_ = false;
    TSSLType sslType_ = TSSLType::LT_TLSv1_2;
    std::string arquivoCA_;
};

class TCertificadosConf {
public:
    explicit TCertificadosConf(TConfiguracoes* configuracoes);

    const std::string& URLPFX() const { return urlPFX_; }
    void SetURLPFX(const std::string& v);
    const std::string& ArquivoPFX() const { return arquivoPFX_; }
    void SetArquivoPFX(const std::string& v);
    const std::string& DadosPFX() const { return dadosPFX_; }
    void SetDadosPFX(const std::string& v);
    const std::string& NumeroSerie() const { return numeroSerie_; }
    void SetNumeroSerie(const std::string& v);  // blanks removed, upper-cased, trimmed
    std::string Senha() const;                  // held scrambled in memory
    void SetSenha(const std::string& v);
    bool VerificarValidade = true;

    void GravarIni(TMemIniFile& ini) const;
    void LerIni(const TMemIniFile& ini);
    void Assign(const TCertificadosConf& outro);

private:
    TConfiguracoes* fpConfiguracoes;
    std::string urlPFX_, arquivoPFX_, dadosPFX_, numeroSerie_;
    TSegredoEmMemoria senha_;
};

enum TTagOrdenacaoPath : uint8_t { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

struct TOrdenacaoPathItem {
    TTagOrdenacaoPath Item = opNenhum;
    std::string GetDisplayName() const;
};

struct TDownloadConf {
    std::string PathDownload;
    bool SepararPorNome = false;
};

// "<program folder>/Schemas/": the one folder of the NF-e/NFC-e schemas, where the build installs the
// layout package in force; the default of PathSchemas, and the folder the settings screen, the
// NFC-e and the NF-e components validate against.
std::string PastaSchemasNFe();

class TArquivosConf {
public:
    explicit TArquivosConf(TConfiguracoes* configuracoes);
    virtual ~TArquivosConf() = default;

    // Read with their defaults resolved (and kept), trimmed, with a trailing "/".
    std::string PathSalvar();
    void SetPathSalvar(const std::string& v) { pathSalvar_ = v; }
    std::string PathSchemas();
    void SetPathSchemas(const std::string& v) { pathSchemas_ = v; }
    std::string IniServicos();
    void SetIniServicos(const std::string& v) { iniServicos_ = v; }
    bool Salvar = true;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorIE = false;
    bool SepararPorModelo = false;
    std::vector<TOrdenacaoPathItem> OrdenacaoPath;
    bool SepararPorAno = false;
    bool SepararPorMes() const { return separarPorMes_; }
    void SetSepararPorMes(bool v);
    bool SepararPorDia() const { return separarPorDia_; }
    void SetSepararPorDia(bool v);
    TDownloadConf DownloadDFe;

    // The folder of a document (created with its parents when missing).
    std::string GetPath(const std::string& aPath, const std::string& aLiteral, const std::string& cnpj = "",
                        const std::string& ie = "", TDateTime data = TDateTime(), const std::string& modeloDescr = "");
    std::string GetPathDownload(const std::string& xNome = "", const std::string& cnpj = "", const std::string& ie = "",
                                TDateTime data = TDateTime());
    std::string GetPathDownloadEvento(TpcnTpEvento tipoEvento, const std::string& xNome = "",
                                      const std::string& cnpj = "", const std::string& ie = "",
                                      TDateTime data = TDateTime());

    virtual void GravarIni(TMemIniFile& ini);
    virtual void LerIni(const TMemIniFile& ini);
    virtual void Assign(TArquivosConf& outro);

protected:
    std::string ComNivelEvento(const std::string& pasta, TpcnTpEvento tipoEvento);
    TConfiguracoes* fpConfiguracoes;

private:
    std::string pathSalvar_, pathSchemas_, iniServicos_;
    bool separarPorMes_ = false;
    bool separarPorDia_ = false;
};

class TArquivosConfNFe : public TArquivosConf {
public:
    using TArquivosConf::TArquivosConf;

    bool EmissaoPathNFe = false;
    bool SalvarEvento = false;
    bool SalvarApenasNFeProcessadas = false;
    bool NormatizarMunicipios = false;
    std::string PathNFe;
    std::string PathInu;
    std::string PathEvento;
    std::string PathArquivoMunicipios;

    std::string GetPathNFe(TDateTime data = TDateTime(), const std::string& cnpj = "", const std::string& ie = "",
                           int modelo = 0);
    std::string GetPathInu(const std::string& cnpj = "", const std::string& ie = "");
    std::string GetPathEvento(TpcnTpEvento tipoEvento, const std::string& cnpj = "", const std::string& ie = "",
                              TDateTime data = TDateTime());

    void GravarIni(TMemIniFile& ini) override;
    void LerIni(const TMemIniFile& ini) override;
    void Assign(TArquivosConf& outro) override;
};

class TRespTecConf {
public:
    explicit TRespTecConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}
    int IdCSRT = 0;
    std::string CSRT;

    void GravarIni(TMemIniFile& ini) const;
    void LerIni(const TMemIniFile& ini);
    void Assign(const TRespTecConf& outro);

private:
    TConfiguracoes* fpConfiguracoes;
};

class TConfiguracoes {
public:
    // `dono` may be none (a tree on its own: nothing is copied to a facade).
    explicit TConfiguracoes(TDFeDonoConfiguracoes* dono = nullptr, std::string sessaoIni = "");
    virtual ~TConfiguracoes() = default;
    TConfiguracoes(const TConfiguracoes&) = delete;
    TConfiguracoes& operator=(const TConfiguracoes&) = delete;

    TGeralConf& Geral() { return *geral_; }
    TWebServicesConf& WebServices() { return *webServices_; }
    TCertificadosConf& Certificados() { return *certificados_; }
    TArquivosConf& Arquivos() { return *arquivos_; }
    TRespTecConf& RespTec() { return *respTec_; }
    const std::string& SessaoIni() const { return sessaoIni_; }
    // The key of the older settings files, whose secrets were enciphered with it; new files hold
    // protected values and do not need it.
    std::string ChaveCryptINI;

    TDFeDonoConfiguracoes* Dono() const { return dono_; }
    TDFeSSL* SSL() const;  // the owner's facade, or none

    void GravarIni(TMemIniFile& ini);
    void LerIni(const TMemIniFile& ini);
    void Assign(TConfiguracoes& outro);

    // Secrets in the INI file: written protected; read from a protected value, or from the older
    // Base64 of the byte cipher with ChaveCryptINI.
    std::string GravaSegredo(const std::string& valor) const;
    std::string LeSegredo(const std::string& armazenado) const;

protected:
    void CriarGrupos();
    virtual std::unique_ptr<TGeralConf> CriarGeral() { return std::make_unique<TGeralConf>(this); }
    virtual std::unique_ptr<TWebServicesConf> CriarWebServices() { return std::make_unique<TWebServicesConf>(this); }
    virtual std::unique_ptr<TCertificadosConf> CriarCertificados() { return std::make_unique<TCertificadosConf>(this); }
    virtual std::unique_ptr<TArquivosConf> CriarArquivos() { return std::make_unique<TArquivosConf>(this); }
    virtual std::unique_ptr<TRespTecConf> CriarRespTec() { return std::make_unique<TRespTecConf>(this); }

private:
    TDFeDonoConfiguracoes* dono_;
    std::string sessaoIni_;
    std::unique_ptr<TGeralConf> geral_;
    std::unique_ptr<TWebServicesConf> webServices_;
    std::unique_ptr<TCertificadosConf> certificados_;
    std::unique_ptr<TArquivosConf> arquivos_;
    std::unique_ptr<TRespTecConf> respTec_;
};

class TConfiguracoesNFe : public TConfiguracoes {
public:
    explicit TConfiguracoesNFe(TDFeDonoConfiguracoes* dono = nullptr);

    TGeralConfNFe& Geral() { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
    TArquivosConfNFe& Arquivos() { return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos()); }

protected:
    std::unique_ptr<TGeralConf> CriarGeral() override { return std::make_unique<TGeralConfNFe>(this); }
    std::unique_ptr<TArquivosConf> CriarArquivos() override { return std::make_unique<TArquivosConfNFe>(this); }
};

}  // namespace vantre
