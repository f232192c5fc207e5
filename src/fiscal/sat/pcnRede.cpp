/*
 * Turns the network settings into the "config" XML and back, as a text or through a file. Writer
 * and reader share the three text tables below, so a changed text acts on both directions. The
 * writer leaves out the groups of fields that the chosen interface, address type or proxy does not
 * use; the reader asks for the fields whatever those choices are. Files go through AsXMLString and
 * SetXMLString, which drop the result of GerarXml and LerXml, so a caller who needs the alerts
 * must run TRedeW itself.
 */
#include "fiscal/sat/pcnRede.h"

#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/sat/CFeComum.h"

namespace vantre {

namespace {

constexpr LinhaCodigo kTipoInterface[] = {{"ETHE", infETHE}, {"WIFI", infWIFI}};
// The empty row makes "no security" survive a round trip: segNONE is written as an empty optional
// field, and a missing "seg" tag reads as an empty text, which is segNONE again.
constexpr LinhaCodigo kSegSemFio[] = {{"", segNONE},
                                      {"WEP", segWEP},
                                      {"WPA", segWPA},
                                      {"WPA2", segWPA2},
                                      {"WPAPERSONAL", segWPA_PERSONAL},
                                      {"WPAENTERPRISE", segWPA_ENTERPRISE}};
constexpr LinhaCodigo kTipoLan[] = {{"DHCP", lanDHCP}, {"PPPoE", lanPPPoE}, {"IPFIX", lanIPFIX}};

// The success flag is dropped, so a caller cannot tell an unknown text from the fallback:
// StrToTipoLan("XYZ") and StrToTipoLan("DHCP") both give lanDHCP.
template <class Enum, size_t N>
Enum Ler(std::string_view s, const LinhaCodigo (&tabela)[N]) {
    bool ok = false;
    return Enum(TextoParaEnumerado(ok, s, tabela));
}

}  // namespace

std::string TipoInterfaceToStr(TTipoInterface v) { return EnumeradoParaTexto(v, kTipoInterface); }
TTipoInterface StrToTipoInterface(std::string_view s) { return Ler<TTipoInterface>(s, kTipoInterface); }
std::string SegSemFioToStr(TSegSemFio v) { return EnumeradoParaTexto(v, kSegSemFio); }
TSegSemFio StrToSegSemFio(std::string_view s) { return Ler<TSegSemFio>(s, kSegSemFio); }
std::string TipoLanToStr(TTipoLan v) { return EnumeradoParaTexto(v, kTipoLan); }
TTipoLan StrToTipoLan(std::string_view s) { return Ler<TTipoLan>(s, kTipoLan); }

// ---- The settings ---------------------------------------------------------------------------

std::string TRede::AsXMLString() const {
    TRedeW escritor(*this);
    escritor.Opcoes().IdentarXML = true;
    escritor.Opcoes().TamanhoIdentacao = 3;
    escritor.GerarXml();
    return escritor.Gerador.ArquivoFormatoXML;
}

void TRede::SetXMLString(const std::string& AValue) {
    TRedeR leitor(*this);
    // The text must be loaded before LerXml, which parses what the reader holds and fills this
    // object through the reference given to leitor.
    CarregarTextoCFe(leitor.Leitor, AValue);
    leitor.LerXml();
}

// The result says nothing about the content: a text without a "config" group leaves the settings
// cleared and still gives true.
bool TRede::LoadFromFile(const std::string& AFileName) {
    SetXMLString(LerArquivoTexto(AFileName));
    return true;
}

// True even when the writer collected alerts, since AsXMLString does not pass them on.
bool TRede::SaveToFile(const std::string& AFileName, bool) const {
    GravarArquivoTexto(AFileName, LinhasComCRLF(AsXMLString()));
    return true;
}

// ---- The writer -----------------------------------------------------------------------------

// A passphrase or password: written as it was typed (escaped, but with its accents and runs of
// blanks kept), and an alert line never shows it.
void TRedeW::CampoSecreto(const std::string& ID, const std::string& TAG, const std::string& valor,
                          const std::string& Descricao) {
    // Marks where this field's alerts begin, so the masking below leaves the lines of earlier
    // fields alone.
    const size_t antes = Gerador.ListaDeAlertas.size();
    const TGeradorOpcoes opcoes = Gerador.Opcoes;
    Gerador.Opcoes.RetirarAcentos = false;
    Gerador.Opcoes.RetirarEspacos = false;
    Gerador.wCampo(tcStr, ID, TAG, 1, 64, 0, valor, Descricao);
    // The two switches go back to the caller's values, because the ordinary fields that follow use
    // the same options.
    Gerador.Opcoes.RetirarAcentos = opcoes.RetirarAcentos;
    Gerador.Opcoes.RetirarEspacos = opcoes.RetirarEspacos;
    // The blank and brackets are part of the search: " [abc]" becomes " [******]", while a short
    // secret such as "a" does not also replace letters in the tag or description.
    for (size_t i = antes; i < Gerador.ListaDeAlertas.size(); ++i)
        Gerador.ListaDeAlertas[i] = StringReplaceAll(Gerador.ListaDeAlertas[i], " [" + valor + "]", " [******]");
}

bool TRedeW::GerarXml() {
    IniciarXMLCFe(Gerador, true);
    Gerador.wGrupo("config");
    Gerador.wCampo(tcStr, "C01", "tipoInter", 1, 4, 1, TipoInterfaceToStr(Rede.tipoInter),
                   "Tipo de interface de rede utilizada pelo Equipamento");
    // With a wired interface, an SSID or passphrase still held in the settings stays out of the
    // XML.
    if (Rede.tipoInter == infWIFI) {
        Gerador.wCampo(tcStr, "C02", "SSID", 1, 32, 0, Rede.SSID, "Nome da rede sem fio do estabelecimento");
        Gerador.wCampo(tcStr, "C03", "seg", 1, 25, 0, SegSemFioToStr(Rede.seg),
                       "Se a rede sem fio possui algum tipo de segurança");
        CampoSecreto("C04", "codigo", Rede.codigo, "Frase ou chave de acesso à rede sem fio");
    }
    Gerador.wCampo(tcStr, "C05", "tipoLan", 1, 8, 1, TipoLanToStr(Rede.tipoLan), "Tipo de Rede LAN utilizada");
    // The IDs run C11, C12 and then C06, but PPPoE and a fixed address exclude each other, so one
    // document never holds both groups. DHCP writes neither.
    if (Rede.tipoLan == lanPPPoE) {
        Gerador.wCampo(tcStr, "C11", "usuario", 1, 64, 0, Rede.usuario,
                       "Se a rede necessitar de usuário para obtenção do endereço IP");
        CampoSecreto("C12", "senha", Rede.senha, "Se a rede necessitar de senha para obtenção do endereço IP");
    }
    if (Rede.tipoLan == lanIPFIX) {
        Gerador.wCampo(tcStr, "C06", "lanIP", 1, 15, 0, Rede.lanIP, "Endereço IP");
        Gerador.wCampo(tcStr, "C07", "lanMask", 1, 15, 0, Rede.lanMask, "Máscara de sub-rede");
        Gerador.wCampo(tcStr, "C08", "lanGW", 1, 15, 0, Rede.lanGW, "Gateway Padrão");
        Gerador.wCampo(tcStr, "C09", "lanDNS1", 1, 15, 0, Rede.lanDNS1, "DNS preferencial");
        Gerador.wCampo(tcStr, "C10", "lanDNS2", 1, 15, 0, Rede.lanDNS2, "DNS alternativo");
    }
    Gerador.wCampo(tcInt, "C13", "proxy", 1, 1, 1, Rede.proxy,
                   "0= Não usa proxy, 1= Proxy com configuração, 2= Proxy transparente");
    // Both 1 and 2 pass here; the proxy fields are optional, so a transparent proxy may leave them
    // empty.
    if (Rede.proxy > 0) {
        Gerador.wCampo(tcStr, "C14", "proxy_ip", 1, 15, 0, Rede.proxy_ip, "Endereço IP do Servidor Proxy");
        Gerador.wCampo(tcInt, "C15", "proxy_porta", 1, 5, 0, Rede.proxy_porta, "Porta TCP do Servidor Proxy");
        Gerador.wCampo(tcStr, "C16", "proxy_user", 1, 64, 0, Rede.proxy_user,
                       "Se o proxy necessitar de usuário para navegação");
        CampoSecreto("C17", "proxy_senha", Rede.proxy_senha, "Se o proxy necessitar de senha para navegação");
    }
    Gerador.wGrupo("/config");
    return Gerador.ListaDeAlertas.empty();
}

// ---- The reader -----------------------------------------------------------------------------

bool TRedeR::LerXml() {
    // Clearing comes before the search for the group, so a text without "config" leaves wired,
    // DHCP and no proxy instead of the earlier settings.
    Rede.Clear();
    TCamposCFe c{Leitor};
    if (!c.Grupo(1, "config")) return true;
    Rede.tipoInter = StrToTipoInterface(c.Texto("tipoInter"));
    Rede.SSID = c.Texto("SSID");
    Rede.seg = StrToSegSemFio(c.Texto("seg"));
    Rede.codigo = c.Texto("codigo");
    Rede.tipoLan = StrToTipoLan(c.Texto("tipoLan"));
    // Read without looking at tipoLan: a lanIP found beside DHCP is kept in the settings, though
    // GerarXml would not write it again.
    Rede.lanIP = c.Texto("lanIP");
    Rede.lanMask = c.Texto("lanMask");
    Rede.lanGW = c.Texto("lanGW");
    Rede.lanDNS1 = c.Texto("lanDNS1");
    Rede.lanDNS2 = c.Texto("lanDNS2");
    Rede.usuario = c.Texto("usuario");
    Rede.senha = c.Texto("senha");
    Rede.proxy = c.Inteiro("proxy");
    Rede.proxy_ip = c.Texto("proxy_ip");
    Rede.proxy_porta = c.Inteiro("proxy_porta");
    Rede.proxy_user = c.Texto("proxy_user");
    Rede.proxy_senha = c.Texto("proxy_senha");
    return true;
}

}  // namespace vantre
