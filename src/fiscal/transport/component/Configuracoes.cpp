/*
 * Holds the settings of the fiscal component as a tree: a root object creates five groups, for
 * general, web service, certificate, folder and technical-responsible settings, and forwards
 * GravarIni, LerIni and Assign to each. Setters for values the SSL facade also needs store them
 * and pass them on through the root, which answers null when it has no owner. Reading uses the
 * current value as the default, so a key absent from the INI changes nothing. Some keys live in
 * sections shared by components and the rest in the component's own section, which is skipped when
 * its name is empty. Secrets pass through GravaSegredo and LeSegredo on their way to and from the
 * file.
 */
#include "fiscal/transport/component/Configuracoes.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "base/FileUtils.h"
#include "base/ProgramFolder.h"
#include "base/ProtectedValue.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/TabelaServicos.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/transport/util/StrCrypt.h"

namespace vantre {

namespace {

// Used by FormatoAlerta when the configured format is empty or holds none of the known
// placeholders.
const char* const kFormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
const char* const kDFe = "DFe";

// Enums are stored as their integer values, so reordering an enum's members changes the meaning of
// INI files already written.
template <typename E>
E LerEnum(const TMemIniFile& ini, std::string_view secao, std::string_view chave, E atual) {
    return static_cast<E>(ini.ReadInteger(secao, chave, int(atual)));
}

template <typename E>
void GravarEnum(TMemIniFile& ini, std::string_view secao, std::string_view chave, E valor) {
    ini.WriteInteger(secao, chave, int(valor));
}

// Pads to two digits for folder names and time offsets: 3 gives "03", 12 gives "12".
std::string Dois(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

bool TerminaCom(const std::string& s, const std::string& fim) {
    // The size test comes first because the unsigned subtraction would wrap around when fim is
    // longer than s.
    return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
}

// Stops at one character so that the root folder "/" does not become an empty path.
std::string SemBarraFinal(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string LetrasEDigitos(const std::string& s) {
    std::string out;
    // The unsigned char matters: isalnum is undefined for negative values, which the bytes of
    // accented UTF-8 letters can be. In the C locale those bytes are dropped, so "São Paulo" gives
    // "SoPaulo".
    for (unsigned char c : s)
        if (std::isalnum(c)) out += char(c);
    return out;
}

}  // namespace

// --- time zone ------------------------------------------------------------------------------------

std::string DeslocamentoDoComputador() {
    // Asks for the offset in force at this moment, so daylight saving time is included where it
    // applies.
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const long minutos = tm.tm_gmtoff / 60;
    // The sign is taken off before dividing, since the remainder of a negative number is negative
    // too. An offset of -210 minutes gives a = 210, then 3 and 30, hence "-03:30".
    const long a = minutos < 0 ? -minutos : minutos;
    return std::string(minutos < 0 ? "-" : "+") + Dois(int(a / 60)) + ":" + Dois(int(a % 60));
}

// Keeps the rule that an offset text is stored just for the manual mode. Entering manual mode with
// no text starts from the computer's offset; leaving it discards the text.
void TTimeZoneConf::SetModoDeteccao(TTimeZoneModoDeteccao modo) {
    modo_ = modo;
    if (modo_ != tzManual)
        str_.clear();
    else if (str_.empty())
        str_ = DeslocamentoDoComputador();
}

// Ignored outside manual mode, so SetModoDeteccao must come first. In manual mode an empty value
// means the computer's offset, and a malformed one throws and leaves the old text in place.
void TTimeZoneConf::SetTimeZoneStr(const std::string& valor) {
    if (modo_ != tzManual) return;
    const std::string v = Trim(valor);
    if (v.empty()) {
        str_ = DeslocamentoDoComputador();
        return;
    }
    const bool formato = v.size() == 6 && (v[0] == '+' || v[0] == '-') && std::isdigit((unsigned char)v[1]) &&
                         std::isdigit((unsigned char)v[2]) && v[3] == ':' && std::isdigit((unsigned char)v[4]) &&
                         std::isdigit((unsigned char)v[5]);
    // The format test short-circuits, so stoi sees two digits each time. "-03:00" passes; "+15:00"
    // fails on the hours and "-03:60" on the minutes.
    if (!formato || std::stoi(v.substr(1, 2)) > 14 || std::stoi(v.substr(4, 2)) > 59)
        throw DOVAzIRaRezavodad("Fuso horário \"" + v + "\" inválido: use o formato -03:00");
    str_ = v;
}

void TTimeZoneConf::Assign(const TTimeZoneConf& outro) {
    modo_ = outro.modo_;
    str_ = outro.str_;
}

// --- Geral ----------------------------------------------------------------------------------------

TGeralConf::TGeralConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}

namespace {

// One row ties a preset to its three back ends. SetSSLLib reads the table from preset to back
// ends, CalcularSSLLib from back ends to preset, so the combinations must stay distinct.
struct PresetSSL {
    TSSLLib lib;
    TSSLCryptLib crypt;
    TSSLHttpLib http;
    TSSLXmlSignLib xmlSign;
};

// The back ends of each preset; libCustom leaves them as they are.
constexpr PresetSSL kPresetsSSL[] = {
    {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
    {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
    {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libCapicomSoap, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
};

}  // namespace

// Applies a preset by way of the three individual setters, with their recalculation of the preset
// switched off meanwhile. The flag is restored on failure too, otherwise later changes to a back
// end would leave sslLib_ outdated. libCustom matches no row, so the back ends stay as they were.
void TGeralConf::SetSSLLib(TSSLLib v) {
    calcSSLLib_ = false;
    try {
        for (const PresetSSL& p : kPresetsSSL) {
            if (p.lib != v) continue;
            SetSSLCryptLib(p.crypt);
            SetSSLHttpLib(p.http);
            SetSSLXmlSignLib(p.xmlSign);
        }
    } catch (...) {
        calcSSLLib_ = true;
        throw;
    }
    calcSSLLib_ = true;
    // Reached after the three setters have succeeded; when one throws, the previous preset value
    // remains.
    sslLib_ = v;
}

// The facade is told first: if it throws, the stored choice stays unchanged. Called on its own,
// the setter also derives the preset again; the HTTP and signature setters below follow the same
// pattern.
void TGeralConf::SetSSLCryptLib(TSSLCryptLib v) {
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSL() : nullptr) ssl->SetSSLCryptLib(v);
    sslCryptLib_ = v;
    if (calcSSLLib_) CalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib v) {
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSL() : nullptr) ssl->SetSSLHttpLib(v);
    sslHttpLib_ = v;
    if (calcSSLLib_) CalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib v) {
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSL() : nullptr) ssl->SetSSLXmlSignLib(v);
    sslXmlSignLib_ = v;
    if (calcSSLLib_) CalcularSSLLib();
}

// Works out which preset the current back ends amount to. OpenSSL for cryptography and HTTP with
// xsLibXml2 gives libOpenSSL; changing just the HTTP part to httpWinHttp matches no row and leaves
// libCustom.
void TGeralConf::CalcularSSLLib() {
    sslLib_ = TSSLLib::libCustom;
    for (const PresetSSL& p : kPresetsSSL)
        if (p.crypt == sslCryptLib_ && p.http == sslHttpLib_ && p.xmlSign == sslXmlSignLib_) sslLib_ = p.lib;
}

// Turns the textual code of the emission type into a number; atoi gives 0 for text that does not
// start with one.
int TGeralConf::FormaEmissaoCodigo() const { return std::atoi(TipoEmissaoToStr(FormaEmissao).c_str()); }

std::string TGeralConf::FormatoAlerta() const {
    if (formatoAlerta_.empty()) return kFormatoAlertaPadrao;
    // One known placeholder is enough to accept the configured format. A text with none would show
    // the same words for each alert, so the default replaces it.
    for (const char* p : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
        if (formatoAlerta_.find(p) != std::string::npos) return formatoAlerta_;
    return kFormatoAlertaPadrao;
}

// The three back ends go to the shared section and the rest to the component's own. The preset
// itself is not written, because reading the back ends derives it again.
void TGeralConf::GravarIni(TMemIniFile& ini) const {
    GravarEnum(ini, kDFe, "SSLCryptLib", sslCryptLib_);
    GravarEnum(ini, kDFe, "SSLHttpLib", sslHttpLib_);
    GravarEnum(ini, kDFe, "SSLXmlSignLib", sslXmlSignLib_);
    const std::string& s = fpConfiguracoes->SessaoIni();
    if (s.empty()) return;
    GravarEnum(ini, s, "FormaEmissao", FormaEmissao);
    ini.WriteBool(s, "SalvarGer", Salvar);
    ini.WriteBool(s, "ExibirErroSchema", ExibirErroSchema);
    // Writes the format in effect, so a blank or rejected setting is saved as the default text.
    ini.WriteString(s, "FormatoAlerta", FormatoAlerta());
    ini.WriteBool(s, "RetirarAcentos", RetirarAcentos);
    ini.WriteBool(s, "RetirarEspacos", RetirarEspacos);
    ini.WriteBool(s, "IdentarXML", IdentarXML);
    ini.WriteBool(s, "ValidarDigest", ValidarDigest);
}

void TGeralConf::LerIni(const TMemIniFile& ini) {
    // Goes through the setters so that the facade and the derived preset follow what was read.
    SetSSLCryptLib(LerEnum(ini, kDFe, "SSLCryptLib", sslCryptLib_));
    SetSSLHttpLib(LerEnum(ini, kDFe, "SSLHttpLib", sslHttpLib_));
    SetSSLXmlSignLib(LerEnum(ini, kDFe, "SSLXmlSignLib", sslXmlSignLib_));
    const std::string& s = fpConfiguracoes->SessaoIni();
    if (s.empty()) return;
    FormaEmissao = LerEnum(ini, s, "FormaEmissao", FormaEmissao);
    Salvar = ini.ReadBool(s, "SalvarGer", Salvar);
    ExibirErroSchema = ini.ReadBool(s, "ExibirErroSchema", ExibirErroSchema);
    SetFormatoAlerta(ini.ReadString(s, "FormatoAlerta", FormatoAlerta()));
    RetirarAcentos = ini.ReadBool(s, "RetirarAcentos", RetirarAcentos);
    RetirarEspacos = ini.ReadBool(s, "RetirarEspacos", RetirarEspacos);
    IdentarXML = ini.ReadBool(s, "IdentarXML", IdentarXML);
    ValidarDigest = ini.ReadBool(s, "ValidarDigest", ValidarDigest);
}

void TGeralConf::Assign(const TGeralConf& o) {
    // A preset is applied first, then each back end by itself. For libCustom the first call
    // changes no back end, and the next three bring over the actual combination.
    SetSSLLib(o.sslLib_);
    SetSSLCryptLib(o.sslCryptLib_);
    SetSSLHttpLib(o.sslHttpLib_);
    SetSSLXmlSignLib(o.sslXmlSignLib_);
    FormaEmissao = o.FormaEmissao;
    Salvar = o.Salvar;
    ExibirErroSchema = o.ExibirErroSchema;
    // Copies the raw text, not the result of FormatoAlerta(), so an unset format stays unset in
    // the copy.
    formatoAlerta_ = o.formatoAlerta_;
    RetirarAcentos = o.RetirarAcentos;
    RetirarEspacos = o.RetirarEspacos;
    IdentarXML = o.IdentarXML;
    ValidarDigest = o.ValidarDigest;
}

std::string TGeralConfNFe::Trim(const std::string& s) { return vantre::Trim(s); }

// Keeps the numeric code in step with the enum: 65 for moNFCe and 55 for any other value.
// Assigning modeloDF_ directly would let the two drift apart.
void TGeralConfNFe::SetModeloDF(TpcnModeloDF v) {
    modeloDF_ = v;
    modeloDFCodigo_ = v == moNFCe ? 65 : 55;
}

// Normalises the identifier to at least six digits: " 42 " gives "000042", and text that is not a
// number gives "000000".
void TGeralConfNFe::SetIdCSC(const std::string& v) {
    // Passing the current value back changes nothing. This keeps an unset identifier empty when
    // LerIni falls back to it, where formatting would give "000000".
    if (v == idCSC_) return;
    long long n = 0;
    const std::string t = vantre::Trim(v);
    bool numero = !t.empty();
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) numero = false;
    // Limiting the length to 17 digits keeps stoll from overflowing; a longer number is treated
    // like invalid text and gives zero.
    if (numero && t.size() < 18) n = std::stoll(t);
    char b[32];
    std::snprintf(b, sizeof b, "%06lld", n);
    idCSC_ = b;
}

void TGeralConfNFe::GravarIni(TMemIniFile& ini) const {
    TGeralConf::GravarIni(ini);
    const std::string& s = fpConfiguracoes->SessaoIni();
    if (s.empty()) return;
    ini.WriteString(s, "IdCSC", idCSC_);
    ini.WriteString(s, "CSC", fpConfiguracoes->GravaSegredo(csc_));
    GravarEnum(ini, s, "ModeloDF", modeloDF_);
    GravarEnum(ini, s, "VersaoDF", VersaoDF);
    ini.WriteBool(s, "AtualizarXMLCancelado", AtualizarXMLCancelado);
    GravarEnum(ini, s, "VersaoQRCode", VersaoQRCode);
    ini.WriteBool(s, "CamposFatObrigatorios", CamposFatObrigatorios);
    // The key differs from the field's name. LerIni reads the same key, so changing one side alone
    // would lose the saved setting.
    GravarEnum(ini, s, "TagNT2018005", ForcarGerarTagRejeicao938);
    GravarEnum(ini, s, "ForcarGerarTagRejeicao906", ForcarGerarTagRejeicao906);
}

void TGeralConfNFe::LerIni(const TMemIniFile& ini) {
    TGeralConf::LerIni(ini);
    const std::string& s = fpConfiguracoes->SessaoIni();
    if (s.empty()) return;
    SetIdCSC(ini.ReadString(s, "IdCSC", idCSC_));
    // The default is the current secret in its stored form, because LeSegredo is applied to
    // whatever ReadString returns, whether it came from the file or from the default.
    SetCSC(fpConfiguracoes->LeSegredo(ini.ReadString(s, "CSC", fpConfiguracoes->GravaSegredo(csc_))));
    SetModeloDF(LerEnum(ini, s, "ModeloDF", modeloDF_));
    VersaoDF = LerEnum(ini, s, "VersaoDF", VersaoDF);
    AtualizarXMLCancelado = ini.ReadBool(s, "AtualizarXMLCancelado", AtualizarXMLCancelado);
    VersaoQRCode = LerEnum(ini, s, "VersaoQRCode", VersaoQRCode);
    CamposFatObrigatorios = ini.ReadBool(s, "CamposFatObrigatorios", CamposFatObrigatorios);
    ForcarGerarTagRejeicao938 = LerEnum(ini, s, "TagNT2018005", ForcarGerarTagRejeicao938);
    ForcarGerarTagRejeicao906 = LerEnum(ini, s, "ForcarGerarTagRejeicao906", ForcarGerarTagRejeicao906);
}

void TGeralConfNFe::Assign(const TGeralConf& outro) {
    TGeralConf::Assign(outro);
    // The source may be a plain general group; then just the common settings are copied and the
    // ones below keep their values.
    if (const auto* o = dynamic_cast<const TGeralConfNFe*>(&outro)) {
        SetModeloDF(o->modeloDF_);
        VersaoDF = o->VersaoDF;
        AtualizarXMLCancelado = o->AtualizarXMLCancelado;
        // Copied directly, since the source's setter has already normalised it.
        idCSC_ = o->idCSC_;
        csc_ = o->csc_;
        VersaoQRCode = o->VersaoQRCode;
        CamposFatObrigatorios = o->CamposFatObrigatorios;
        ForcarGerarTagRejeicao938 = o->ForcarGerarTagRejeicao938;
        ForcarGerarTagRejeicao906 = o->ForcarGerarTagRejeicao906;
    }
}

// --- WebServices ----------------------------------------------------------------------------------

TWebServicesConf::TWebServicesConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}

// A state that UFToCUF does not recognise is ignored, so the abbreviation and its numeric code
// change together or not at all. An empty value from the INI therefore keeps the present state.
void TWebServicesConf::SetUF(const std::string& v) {
    const int codigo = UFToCUF(v);
    if (codigo <= 0) return;
    uf_ = v;
    ufCodigo_ = codigo;
}

// Passes a value on to the facade when there is one. Without a root or an owner the setter just
// stores it.
#define VANTRE_COPIA_FACHADA(campo, valor)                                              \
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSL() : nullptr) ssl->campo = valor

void TWebServicesConf::SetProxyHost(const std::string& v) {
    proxyHost_ = v;
    VANTRE_COPIA_FACHADA(ProxyHost, v);
}
void TWebServicesConf::SetProxyPort(const std::string& v) {
    proxyPort_ = v;
    VANTRE_COPIA_FACHADA(ProxyPort, v);
}
void TWebServicesConf::SetProxyUser(const std::string& v) {
    proxyUser_ = v;
    VANTRE_COPIA_FACHADA(ProxyUser, v);
}
void TWebServicesConf::SetProxyPass(const std::string& v) {
    proxyPass_ = v;
    VANTRE_COPIA_FACHADA(ProxyPass, v);
}
void TWebServicesConf::SetTimeOut(int v) {
    timeOut_ = v;
    VANTRE_COPIA_FACHADA(TimeOut, v);
}
void TWebServicesConf::SetTimeOutPorThread(bool v) {
    timeOutPorThread_ = v;
    VANTRE_COPIA_FACHADA(TimeOutPorThread, v);
}
void TWebServicesConf::SetSSLType(TSSLType v) {
    sslType_ = v;
    VANTRE_COPIA_FACHADA(SSLType, v);
}
void TWebServicesConf::SetArquivoCertificadosCA(const std::string& v) {
    arquivoCA_ = v;
    VANTRE_COPIA_FACHADA(ArquivoCertificadosCA, v);
}

#undef VANTRE_COPIA_FACHADA

// Loads the service table from the INI file named by IniServicos(), falling back to the program's
// embedded resource when that text is empty. ResourceName names the resource and also the default
// file, so it must be set beforehand.
void TWebServicesConf::LerParams() {
    std::string texto = LerTextoArquivoServicos(fpConfiguracoes->Arquivos().IniServicos());
    if (texto.empty()) texto = std::string(LerRecursoDoPrograma(ResourceName));
    Params = LinhasDoTexto(texto);
}

void TWebServicesConf::GravarIni(TMemIniFile& ini) const {
    ini.WriteString(kDFe, "UF", uf_);
    GravarEnum(ini, kDFe, "TimeZone.Modo", TimeZoneConf.ModoDeteccao());
    ini.WriteString(kDFe, "TimeZone.Str", TimeZoneConf.TimeZoneStr());
    ini.WriteString(kDFe, "ArquivoCertificadosCA", arquivoCA_);
    // The proxy has a section of its own, shared like the one above; from the empty-section test
    // on, the keys belong to the component.
    ini.WriteString("Proxy", "Servidor", proxyHost_);
    ini.WriteString("Proxy", "Porta", proxyPort_);
    ini.WriteString("Proxy", "Usuario", proxyUser_);
    ini.WriteString("Proxy", "Senha", fpConfiguracoes->GravaSegredo(proxyPass_));
    const std::string& s = fpConfiguracoes->SessaoIni();
    if (s.empty()) return;
    GravarEnum(ini, s, "Ambiente", Ambiente);
    ini.WriteBool(s, "SalvarWS", Salvar);
    ini.WriteInteger(s, "Timeout", timeOut_);
    ini.WriteBool(s, "TimeoutPorThread", timeOutPorThread_);
    ini.WriteBool(s, "Visualizar", Visualizar);
    ini.WriteBool(s, "AjustaAguardaConsultaRet", AjustaAguardaConsultaRet);
    ini.WriteInteger(s, "AguardarConsultaRet", int(AguardarConsultaRet));
    ini.WriteInteger(s, "IntervaloTentativas", int(intervaloTentativas_));
    ini.WriteInteger(s, "Tentativas", tentativas_);
    GravarEnum(ini, s, "SSLType", sslType_);
    ini.WriteString(s, "QuebradeLinha", QuebradeLinha);
}

void TWebServicesConf::LerIni(const TMemIniFile& ini) {
    SetUF(ini.ReadString(kDFe, "UF", uf_));
    // The mode is read before the text, because SetTimeZoneStr ignores its argument unless the
    // mode is already manual. A malformed offset in the file makes the whole read throw here.
    TimeZoneConf.SetModoDeteccao(LerEnum(ini, kDFe, "TimeZone.Modo", TimeZoneConf.ModoDeteccao()));
    TimeZoneConf.SetTimeZoneStr(ini.ReadString(kDFe, "TimeZone.Str", TimeZoneConf.TimeZoneStr()));
    SetArquivoCertificadosCA(ini.ReadString(kDFe, "ArquivoCertificadosCA", arquivoCA_));
    SetProxyHost(ini.ReadString("Proxy", "Servidor", proxyHost_));
    SetProxyPort(ini.ReadString("Proxy", "Porta", proxyPort_));
    SetProxyUser(ini.ReadString("Proxy", "Usuario", proxyUser_));
    // Same scheme as for the other secrets: the default is encoded first so that decoding suits
    // both sources.
    SetProxyPass(fpConfiguracoes->LeSegredo(ini.ReadString("Proxy", "Senha", fpConfiguracoes->GravaSegredo(proxyPass_))));
    const std::string& s = fpConfiguracoes->SessaoIni();
    if (s.empty()) return;
    Ambiente = LerEnum(ini, s, "Ambiente", Ambiente);
    Salvar = ini.ReadBool(s, "SalvarWS", Salvar);
    SetTimeOut(ini.ReadInteger(s, "Timeout", timeOut_));
    SetTimeOutPorThread(ini.ReadBool(s, "TimeoutPorThread", timeOutPorThread_));
    Visualizar = ini.ReadBool(s, "Visualizar", Visualizar);
    AjustaAguardaConsultaRet = ini.ReadBool(s, "AjustaAguardaConsultaRet", AjustaAguardaConsultaRet);
    // The INI holds signed integers, so the unsigned waiting time is converted in both directions.
    AguardarConsultaRet = unsigned(ini.ReadInteger(s, "AguardarConsultaRet", int(AguardarConsultaRet)));
    SetIntervaloTentativas(unsigned(ini.ReadInteger(s, "IntervaloTentativas", int(intervaloTentativas_))));
    SetTentativas(ini.ReadInteger(s, "Tentativas", tentativas_));
    SetSSLType(LerEnum(ini, s, "SSLType", sslType_));
    QuebradeLinha = ini.ReadString(s, "QuebradeLinha", QuebradeLinha);
}

// Uses the setters for values the facade mirrors, so this tree's own facade is updated and not
// just the fields.
void TWebServicesConf::Assign(const TWebServicesConf& o) {
    Visualizar = o.Visualizar;
    SetUF(o.uf_);
    Ambiente = o.Ambiente;
    SetProxyHost(o.proxyHost_);
    SetProxyPort(o.proxyPort_);
    SetProxyUser(o.proxyUser_);
    SetProxyPass(o.proxyPass_);
    AguardarConsultaRet = o.AguardarConsultaRet;
    SetTentativas(o.tentativas_);
    SetIntervaloTentativas(o.intervaloTentativas_);
    AjustaAguardaConsultaRet = o.AjustaAguardaConsultaRet;
    Salvar = o.Salvar;
    // The loaded service table is copied as it stands; LerParams is not run again.
    Params = o.Params;
    SetTimeOut(o.timeOut_);
    SetTimeOutPorThread(o.timeOutPorThread_);
    QuebradeLinha = o.QuebradeLinha;
    // Copies mode and text together, which avoids the mode check and the default that the
    // individual setters apply.
    TimeZoneConf.Assign(o.TimeZoneConf);
    SetSSLType(o.sslType_);
    SetArquivoCertificadosCA(o.arquivoCA_);
    ResourceName = o.ResourceName;
}

// --- Certificados ---------------------------------------------------------------------------------

TCertificadosConf::TCertificadosConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}

// The certificate setters need a root object; just the facade behind it may be absent.
void TCertificadosConf::SetURLPFX(const std::string& v) {
    urlPFX_ = v;
    if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetURLPFX(v);
}
void TCertificadosConf::SetArquivoPFX(const std::string& v) {
    arquivoPFX_ = v;
    if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetArquivoPFX(v);
}
void TCertificadosConf::SetDadosPFX(const std::string& v) {
    dadosPFX_ = v;
    if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetDadosPFX(v);
}
void TCertificadosConf::SetNumeroSerie(const std::string& v) {
    // Both the field and the facade receive the normalised number, so they can be compared without
    // regard to how it was typed.
    numeroSerie_ = NormalizarNumeroSerie(v);
    if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetNumeroSerie(numeroSerie_);
}

std::string TCertificadosConf::Senha() const { return senha_.Get(); }

void TCertificadosConf::SetSenha(const std::string& v) {
    // The facade is told about the password when senha_.Set reports true, and left alone
    // otherwise.
    if (!senha_.Set(v)) return;
    if (TDFeSSL* ssl = fpConfiguracoes->SSL()) ssl->SetSenha(v);
}

void TCertificadosConf::GravarIni(TMemIniFile& ini) const {
    ini.WriteString(kDFe, "URLPFX", urlPFX_);
    ini.WriteString(kDFe, "ArquivoPFX", arquivoPFX_);
    // The certificate is binary data, so it is written as Base64 to fit on one INI line.
    ini.WriteString(kDFe, "DadosPFX", EncodeBase64(dadosPFX_));
    ini.WriteString(kDFe, "Senha", fpConfiguracoes->GravaSegredo(Senha()));
    ini.WriteString(kDFe, "NumeroSerie", numeroSerie_);
    ini.WriteBool(kDFe, "VerificarValidade", VerificarValidade);
}

void TCertificadosConf::LerIni(const TMemIniFile& ini) {
    SetURLPFX(ini.ReadString(kDFe, "URLPFX", urlPFX_));
    SetArquivoPFX(ini.ReadString(kDFe, "ArquivoPFX", arquivoPFX_));
    std::string dados;
    // Text that does not decode as Base64 leaves the current certificate data untouched.
    if (DecodeBase64(ini.ReadString(kDFe, "DadosPFX", EncodeBase64(dadosPFX_)), dados)) SetDadosPFX(dados);
    SetSenha(fpConfiguracoes->LeSegredo(ini.ReadString(kDFe, "Senha", fpConfiguracoes->GravaSegredo(Senha()))));
    SetNumeroSerie(ini.ReadString(kDFe, "NumeroSerie", numeroSerie_));
    VerificarValidade = ini.ReadBool(kDFe, "VerificarValidade", VerificarValidade);
}

void TCertificadosConf::Assign(const TCertificadosConf& o) {
    SetURLPFX(o.urlPFX_);
    SetArquivoPFX(o.arquivoPFX_);
    SetDadosPFX(o.dadosPFX_);
    SetNumeroSerie(o.numeroSerie_);
    // The password is read in clear through Senha() and stored again by this object's own setter,
    // which also informs its facade.
    SetSenha(o.Senha());
    VerificarValidade = o.VerificarValidade;
}

// --- Arquivos -------------------------------------------------------------------------------------

std::string TOrdenacaoPathItem::GetDisplayName() const {
    switch (Item) {
        case opNenhum: return "(nenhum)";
        case opCNPJ: return "CNPJ";
        case opModelo: return "Modelo";
        case opData: return "Data";
        case opLiteral: return "Literal";
        case opIE: return "";
    }
    return "";
}

TArquivosConf::TArquivosConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}

// A getter that also settles the setting: a blank path becomes the Docs folder of the program, and
// the trimmed path with its final separator is stored back. This is why GravarIni of this group is
// not const.
std::string TArquivosConf::PathSalvar() {
    if (Trim(pathSalvar_).empty()) pathSalvar_ = ProgramFolder::File("Docs");
    pathSalvar_ = IncluiBarra(Trim(pathSalvar_));
    return pathSalvar_;
}

std::string PastaSchemasNFe() { return IncluiBarra(ProgramFolder::File("Schemas")); }

// Settles the schema folder in the same way as PathSalvar, with the Schemas folder as its default.
std::string TArquivosConf::PathSchemas() {
    if (Trim(pathSchemas_).empty()) pathSchemas_ = PastaSchemasNFe();
    pathSchemas_ = IncluiBarra(Trim(pathSchemas_));
    return pathSchemas_;
}

std::string TArquivosConf::IniServicos() {
    // The default takes ResourceName as it is on the first call and is then kept. With
    // "DAZaNFeServicos" it is DAZaNFeServicos.ini in the program's folder.
    if (Trim(iniServicos_).empty()) iniServicos_ = ProgramFolder::File(fpConfiguracoes->WebServices().ResourceName + ".ini");
    return iniServicos_;
}

// Day folders sit inside month folders, so switching months off switches days off as well.
void TArquivosConf::SetSepararPorMes(bool v) {
    separarPorMes_ = v;
    if (!v) separarPorDia_ = false;
}

// The other half of the rule: asking for day folders turns month folders on. Switching days off
// leaves the months alone.
void TArquivosConf::SetSepararPorDia(bool v) {
    separarPorDia_ = v;
    if (v) separarPorMes_ = true;
}

std::string TArquivosConf::GetPath(const std::string& aPath, const std::string& aLiteral, const std::string& cnpj,
                                   const std::string& ie, TDateTime data, const std::string& modeloDescr) {
    // A blank path means the general output folder.
    const std::string base = Trim(aPath).empty() ? PathSalvar() : Trim(aPath);
    // Fills an empty list from the flags, in the order CNPJ, IE, model, date, literal. A list
    // already filled, by an earlier call or by Assign, is used as it stands.
    if (OrdenacaoPath.empty()) {
        if (SepararPorCNPJ) OrdenacaoPath.push_back({opCNPJ});
        if (SepararPorIE) OrdenacaoPath.push_back({opIE});
        if (SepararPorModelo) OrdenacaoPath.push_back({opModelo});
        if (SepararPorAno || separarPorMes_ || separarPorDia_) OrdenacaoPath.push_back({opData});
        if (AdicionarLiteral) OrdenacaoPath.push_back({opLiteral});
    }
    std::string pasta = base;
    bool nivel = false;
    // Adds one folder level. Empty names are skipped, so a missing value yields no level instead
    // of a doubled separator.
    auto acrescenta = [&](const std::string& n) {
        if (n.empty()) return;
        pasta = IncluiBarra(SemBarraFinal(pasta)) + n;
        nivel = true;
    };
    for (const TOrdenacaoPathItem& item : OrdenacaoPath) {
        switch (item.Item) {
            case opCNPJ: {
                std::string digitos = SomenteNumeros(cnpj);
                // Without a CNPJ from the caller, the one in the configured certificate is used.
                if (digitos.empty())
                    if (TDFeSSL* ssl = fpConfiguracoes->SSL()) {
                        try {
                            digitos = SomenteNumeros(ssl->CertCNPJ());
                        } catch (const Exception&) {
                            // no certificate configured: no CNPJ level
                        }
                    }
                acrescenta(digitos);
                break;
            }
            case opModelo:
                // An empty description falls back to the owner's model name; without an owner the
                // level stays empty and is skipped.
                acrescenta(!modeloDescr.empty() || !fpConfiguracoes->Dono() ? modeloDescr
                                                                           : fpConfiguracoes->Dono()->GetNomeModeloDFe());
                break;
            case opData: {
                // A zero date stands for the current moment.
                const DateParts d = DecodeDateTime(data.IsZero() ? Now() : data);
                if (SepararPorAno) acrescenta(std::to_string(d.Year));
                // The month carries the year unless a year level precedes it. March 2024 gives
                // "2024/03" with year folders and "202403" without them.
                if (separarPorMes_) acrescenta(SepararPorAno ? Dois(d.Month) : std::to_string(d.Year) + Dois(d.Month));
                if (separarPorMes_ && separarPorDia_) acrescenta(Dois(d.Day));
                break;
            }
            case opLiteral:
                // The literal is left out when the path already ends with it. A base folder ending
                // in "NFe" with the literal "NFe" does not become "NFe/NFe", and the same holds
                // right after a model level of that name.
                if (!aLiteral.empty() && !TerminaCom(SemBarraFinal(pasta), aLiteral)) acrescenta(aLiteral);
                break;
            case opIE: acrescenta(SomenteNumeros(ie)); break;
            case opNenhum: break;
        }
    }
    // The final separator is removed once a level was added; with no level the base is returned as
    // configured.
    if (nivel) pasta = SemBarraFinal(pasta);
    // The folder is created on the way out, so asking for a path has an effect on the disk.
    CriaDiretorio(pasta);
    return pasta;
}

// Adds a folder named after the event type, when literals are on and the type has a name.
// Otherwise the path comes back unchanged.
std::string TArquivosConf::ComNivelEvento(const std::string& pasta, TpcnTpEvento tipoEvento) {
    if (!AdicionarLiteral) return pasta;
    const std::string nome = TpEventoToNome(tipoEvento);
    if (nome.empty()) return pasta;
    const std::string out = IncluiBarra(pasta) + nome;
    CriaDiretorio(out);
    return out;
}

std::string TArquivosConf::GetPathDownload(const std::string& xNome, const std::string& cnpj, const std::string& ie,
                                           TDateTime data) {
    // A blank download folder is replaced by the general one, and the result is kept in the
    // setting.
    if (Trim(DownloadDFe.PathDownload).empty()) DownloadDFe.PathDownload = PathSalvar();
    std::string base = DownloadDFe.PathDownload;
    // Reducing the name to letters and digits makes it one folder level: "A/B Ltda." gives
    // "ABLtda", with no separator left. A name with no such characters adds no level.
    if (DownloadDFe.SepararPorNome && !LetrasEDigitos(xNome).empty()) base = IncluiBarra(base) + LetrasEDigitos(xNome);
    return GetPath(base, "Down", cnpj, ie, data, "");
}

std::string TArquivosConf::GetPathDownloadEvento(TpcnTpEvento tipoEvento, const std::string& xNome,
                                                 const std::string& cnpj, const std::string& ie, TDateTime data) {
    if (Trim(DownloadDFe.PathDownload).empty()) DownloadDFe.PathDownload = PathSalvar();
    std::string base = DownloadDFe.PathDownload;
    if (DownloadDFe.SepararPorNome && !LetrasEDigitos(xNome).empty()) base = IncluiBarra(base) + LetrasEDigitos(xNome);
    // The event type becomes the innermost level, below the date and literal levels that GetPath
    // produced.
    return ComNivelEvento(GetPath(base, "Evento", cnpj, ie, data, ""), tipoEvento);
}

void TArquivosConf::GravarIni(TMemIniFile& ini) {
    const std::string& s = fpConfiguracoes->SessaoIni();
    if (s.empty()) return;
    // The getters are called here, so blank settings are saved as their resolved defaults, while
    // the download folder below is saved as it is.
    ini.WriteString(s, "PathSalvar", PathSalvar());
    ini.WriteString(s, "PathSchemas", PathSchemas());
    ini.WriteString(s, "IniServicos", IniServicos());
    ini.WriteBool(s, "SalvarArq", Salvar);
    ini.WriteBool(s, "AdicionarLiteral", AdicionarLiteral);
    ini.WriteBool(s, "SepararPorCNPJ", SepararPorCNPJ);
    ini.WriteBool(s, "SepararPorIE", SepararPorIE);
    ini.WriteBool(s, "SepararPorModelo", SepararPorModelo);
    ini.WriteBool(s, "SepararPorAno", SepararPorAno);
    ini.WriteBool(s, "SepararPorMes", separarPorMes_);
    ini.WriteBool(s, "SepararPorDia", separarPorDia_);
    ini.WriteString(s, "Download.PathDownload", DownloadDFe.PathDownload);
    ini.WriteBool(s, "Download.SepararPorNome", DownloadDFe.SepararPorNome);
}

void TArquivosConf::LerIni(const TMemIniFile& ini) {
    const std::string& s = fpConfiguracoes->SessaoIni();
    if (s.empty()) return;
    // The defaults are the raw fields, so an absent key leaves a blank path blank until its getter
    // resolves it.
    SetPathSalvar(ini.ReadString(s, "PathSalvar", pathSalvar_));
    SetPathSchemas(ini.ReadString(s, "PathSchemas", pathSchemas_));
    SetIniServicos(ini.ReadString(s, "IniServicos", iniServicos_));
    Salvar = ini.ReadBool(s, "SalvarArq", Salvar);
    AdicionarLiteral = ini.ReadBool(s, "AdicionarLiteral", AdicionarLiteral);
    SepararPorCNPJ = ini.ReadBool(s, "SepararPorCNPJ", SepararPorCNPJ);
    SepararPorIE = ini.ReadBool(s, "SepararPorIE", SepararPorIE);
    SepararPorModelo = ini.ReadBool(s, "SepararPorModelo", SepararPorModelo);
    SepararPorAno = ini.ReadBool(s, "SepararPorAno", SepararPorAno);
    // Months are read before days. If a file says no months but yes days, the second call turns
    // months on again, so the pair stays consistent.
    SetSepararPorMes(ini.ReadBool(s, "SepararPorMes", separarPorMes_));
    SetSepararPorDia(ini.ReadBool(s, "SepararPorDia", separarPorDia_));
    DownloadDFe.PathDownload = ini.ReadString(s, "Download.PathDownload", DownloadDFe.PathDownload);
    DownloadDFe.SepararPorNome = ini.ReadBool(s, "Download.SepararPorNome", DownloadDFe.SepararPorNome);
}

void TArquivosConf::Assign(TArquivosConf& o) {
    SetPathSalvar(o.pathSalvar_);
    SetPathSchemas(o.pathSchemas_);
    SetIniServicos(o.iniServicos_);
    Salvar = o.Salvar;
    AdicionarLiteral = o.AdicionarLiteral;
    SepararPorCNPJ = o.SepararPorCNPJ;
    SepararPorIE = o.SepararPorIE;
    SepararPorModelo = o.SepararPorModelo;
    // The level order is copied with the flags, so a list the source has already built governs the
    // copy too.
    OrdenacaoPath = o.OrdenacaoPath;
    SepararPorAno = o.SepararPorAno;
    SetSepararPorMes(o.separarPorMes_);
    SetSepararPorDia(o.separarPorDia_);
    DownloadDFe = o.DownloadDFe;
}

// Model 0 takes the owner's model name, or "NFe" without an owner; 55 and 65 have fixed names.
// Another number leaves the text empty, so no literal level is added and GetPath falls back to the
// owner's name for the model level.
std::string TArquivosConfNFe::GetPathNFe(TDateTime data, const std::string& cnpj, const std::string& ie, int modelo) {
    std::string texto;
    if (modelo == 0)
        texto = fpConfiguracoes->Dono() ? fpConfiguracoes->Dono()->GetNomeModeloDFe() : "NFe";
    else if (modelo == 55)
        texto = "NFe";
    else if (modelo == 65)
        texto = "NFCe";
    // The same text serves as literal and as model description, so with both levels next to each
    // other it appears once.
    return GetPath(PathNFe, texto, cnpj, ie, data, texto);
}

std::string TArquivosConfNFe::GetPathInu(const std::string& cnpj, const std::string& ie) {
    // There is no date parameter, so date levels follow the day of the call.
    return GetPath(PathInu, "Inu", cnpj, ie, Now(), "");
}

std::string TArquivosConfNFe::GetPathEvento(TpcnTpEvento tipoEvento, const std::string& cnpj, const std::string& ie,
                                            TDateTime data) {
    // The model description is left empty, so a model level takes the owner's model name.
    return ComNivelEvento(GetPath(PathEvento, "Evento", cnpj, ie, data, ""), tipoEvento);
}

void TArquivosConfNFe::GravarIni(TMemIniFile& ini) {
    // The common folder settings are written first, to the same section.
    TArquivosConf::GravarIni(ini);
    const std::string& s = fpConfiguracoes->SessaoIni();
    if (s.empty()) return;
    ini.WriteBool(s, "SalvarEvento", SalvarEvento);
    ini.WriteBool(s, "SalvarApenasNFeProcessadas", SalvarApenasNFeProcessadas);
    ini.WriteBool(s, "EmissaoPathNFe", EmissaoPathNFe);
    ini.WriteBool(s, "NormatizarMunicipios", NormatizarMunicipios);
    ini.WriteString(s, "PathNFe", PathNFe);
    ini.WriteString(s, "PathInu", PathInu);
    ini.WriteString(s, "PathEvento", PathEvento);
    ini.WriteString(s, "PathArquivoMunicipios", PathArquivoMunicipios);
}

void TArquivosConfNFe::LerIni(const TMemIniFile& ini) {
    TArquivosConf::LerIni(ini);
    const std::string& s = fpConfiguracoes->SessaoIni();
    if (s.empty()) return;
    SalvarEvento = ini.ReadBool(s, "SalvarEvento", SalvarEvento);
    SalvarApenasNFeProcessadas = ini.ReadBool(s, "SalvarApenasNFeProcessadas", SalvarApenasNFeProcessadas);
    EmissaoPathNFe = ini.ReadBool(s, "EmissaoPathNFe", EmissaoPathNFe);
    NormatizarMunicipios = ini.ReadBool(s, "NormatizarMunicipios", NormatizarMunicipios);
    PathNFe = ini.ReadString(s, "PathNFe", PathNFe);
    PathInu = ini.ReadString(s, "PathInu", PathInu);
    PathEvento = ini.ReadString(s, "PathEvento", PathEvento);
    PathArquivoMunicipios = ini.ReadString(s, "PathArquivoMunicipios", PathArquivoMunicipios);
}

void TArquivosConfNFe::Assign(TArquivosConf& outro) {
    TArquivosConf::Assign(outro);
    // A source of the common type provides no NFe folders, and the present ones remain.
    if (auto* o = dynamic_cast<TArquivosConfNFe*>(&outro)) {
        EmissaoPathNFe = o->EmissaoPathNFe;
        SalvarEvento = o->SalvarEvento;
        SalvarApenasNFeProcessadas = o->SalvarApenasNFeProcessadas;
        NormatizarMunicipios = o->NormatizarMunicipios;
        PathNFe = o->PathNFe;
        PathInu = o->PathInu;
        PathEvento = o->PathEvento;
        PathArquivoMunicipios = o->PathArquivoMunicipios;
    }
}

// --- RespTec --------------------------------------------------------------------------------------

void TRespTecConf::GravarIni(TMemIniFile& ini) const {
    const std::string& s = fpConfiguracoes->SessaoIni();
    if (s.empty()) return;
    ini.WriteInteger(s, "IdCSRT", IdCSRT);
    // The CSRT is a secret and is stored encoded; its number above is written in clear.
    ini.WriteString(s, "CSRT", fpConfiguracoes->GravaSegredo(CSRT));
}

void TRespTecConf::LerIni(const TMemIniFile& ini) {
    const std::string& s = fpConfiguracoes->SessaoIni();
    if (s.empty()) return;
    IdCSRT = ini.ReadInteger(s, "IdCSRT", IdCSRT);
    CSRT = fpConfiguracoes->LeSegredo(ini.ReadString(s, "CSRT", fpConfiguracoes->GravaSegredo(CSRT)));
}

void TRespTecConf::Assign(const TRespTecConf& o) {
    IdCSRT = o.IdCSRT;
    CSRT = o.CSRT;
}

// --- the tree -------------------------------------------------------------------------------------

TConfiguracoes::TConfiguracoes(TDFeDonoConfiguracoes* dono, std::string sessaoIni)
    : dono_(dono), sessaoIni_(std::move(sessaoIni)) {
    // Creates the groups before the body of a derived constructor runs, so the accessors are
    // usable there.
    CriarGrupos();
}

void TConfiguracoes::CriarGrupos() {
    geral_ = CriarGeral();
    webServices_ = CriarWebServices();
    certificados_ = CriarCertificados();
    arquivos_ = CriarArquivos();
    respTec_ = CriarRespTec();
}

// Null means there is no owner; callers test for it and then just keep the value in the settings.
TDFeSSL* TConfiguracoes::SSL() const { return dono_ ? &dono_->SSL() : nullptr; }

void TConfiguracoes::GravarIni(TMemIniFile& ini) {
    geral_->GravarIni(ini);
    webServices_->GravarIni(ini);
    certificados_->GravarIni(ini);
    arquivos_->GravarIni(ini);
    respTec_->GravarIni(ini);
}

void TConfiguracoes::LerIni(const TMemIniFile& ini) {
    // The general group goes first, so the facade has its back ends chosen before it receives the
    // connection and certificate settings.
    geral_->LerIni(ini);
    webServices_->LerIni(ini);
    certificados_->LerIni(ini);
    arquivos_->LerIni(ini);
    respTec_->LerIni(ini);
}

// Copies the key for old secrets and the five groups. The owner and the INI section name stay
// those of this tree, so its setters go on addressing its own facade.
void TConfiguracoes::Assign(TConfiguracoes& o) {
    ChaveCryptINI = o.ChaveCryptINI;
    geral_->Assign(*o.geral_);
    webServices_->Assign(*o.webServices_);
    certificados_->Assign(*o.certificados_);
    arquivos_->Assign(*o.arquivos_);
    respTec_->Assign(*o.respTec_);
}

std::string TConfiguracoes::GravaSegredo(const std::string& valor) const {
    // An empty secret stays empty, so an unset password can be told from a set one in the file.
    return valor.empty() ? std::string() : ProtegeValor(valor);
}

// Accepts each stored form in turn: empty, the current protected form, the older cipher, and text
// that is not Base64. As GravaSegredo writes the protected form, an old value is converted at the
// next save.
std::string TConfiguracoes::LeSegredo(const std::string& armazenado) const {
    if (armazenado.empty()) return "";
    if (EhValorProtegido(armazenado)) return DesprotegeValor(armazenado);
    // An older file: the byte cipher with ChaveCryptINI, in Base64.
    std::string bytes;
    // Text that does not decode is taken as a plain value and returned as it is.
    if (!DecodeBase64(armazenado, bytes)) return armazenado;
    // ChaveCryptINI must be set before LerIni, since the result depends on it.
    return StrCrypt(bytes, ChaveCryptINI);
}

TConfiguracoesNFe::TConfiguracoesNFe(TDFeDonoConfiguracoes* dono) : TConfiguracoes(dono, "NFe") {
    // While the base constructor runs, a virtual call cannot reach this class, so the groups are
    // built again here and replace the first ones.
    CriarGrupos();
    // Set after CriarGrupos, because a name given earlier would be lost with the replaced group.
    WebServices().ResourceName = "DAZaNFeServicos";
}

}  // namespace vantre
