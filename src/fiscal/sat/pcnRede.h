#pragma once
// TRede: the network settings of a SAT device (wired or wireless interface, wireless security,
// DHCP, PPPoE or a fixed address, proxy), written as the device's "config" XML by TRedeW and
// read back by TRedeR. The passphrase and the passwords are sent to the device in the XML as
// they are; they never appear in an alert line of the writer.

#include <cstdint>
#include <string>
#include <string_view>

#include "fiscal/model/pcnGerador.h"
#include "fiscal/model/pcnLeitor.h"

namespace vantre {

enum TTipoInterface : uint8_t { infETHE, infWIFI };
enum TSegSemFio : uint8_t { segNONE, segWEP, segWPA, segWPA2, segWPA_PERSONAL, segWPA_ENTERPRISE };
enum TTipoLan : uint8_t { lanDHCP, lanPPPoE, lanIPFIX };

// The texts of the XML, compared without regard to case; an unknown text gives the first value.
std::string TipoInterfaceToStr(TTipoInterface v);
TTipoInterface StrToTipoInterface(std::string_view s);
std::string SegSemFioToStr(TSegSemFio v);  // segNONE gives an empty text
TSegSemFio StrToSegSemFio(std::string_view s);
std::string TipoLanToStr(TTipoLan v);
TTipoLan StrToTipoLan(std::string_view s);

class TRede {
public:
    TTipoInterface tipoInter = infETHE;
    std::string SSID;
    TSegSemFio seg = segNONE;
    std::string codigo;  // wireless passphrase or key
    TTipoLan tipoLan = lanDHCP;
    std::string lanIP;
    std::string lanMask;
    std::string lanGW;
    std::string lanDNS1;
    std::string lanDNS2;
    std::string usuario;  // PPPoE
    std::string senha;
    int proxy = 0;  // 0 none, 1 with configuration, 2 transparent
    std::string proxy_ip;
    int proxy_porta = 0;
    std::string proxy_user;
    std::string proxy_senha;

    void Clear() { *this = TRede(); }

    // The XML, indented by three blanks per level.
    std::string AsXMLString() const;
    // Reads the XML into the settings (cleared first).
    void SetXMLString(const std::string& AValue);

    bool LoadFromFile(const std::string& AFileName);
    // Writes AsXMLString as text lines; ApenasTagsAplicacao has no effect.
    bool SaveToFile(const std::string& AFileName, bool ApenasTagsAplicacao = false) const;
};

class TRedeW {
public:
    explicit TRedeW(const TRede& AOwner) : Rede(AOwner) {}
    TRedeW(const TRedeW&) = delete;
    TRedeW& operator=(const TRedeW&) = delete;

    TGerador Gerador;
    const TRede& Rede;
    TGeradorOpcoes& Opcoes() { return Gerador.Opcoes; }

    // Writes the XML, with its declaration, into Gerador.ArquivoFormatoXML; true when the field
    // writer collected no alert.
    bool GerarXml();

private:
    void CampoSecreto(const std::string& ID, const std::string& TAG, const std::string& valor,
                      const std::string& Descricao);
};

class TRedeR {
public:
    explicit TRedeR(TRede& AOwner) : Rede(AOwner) {}
    TRedeR(const TRedeR&) = delete;
    TRedeR& operator=(const TRedeR&) = delete;

    TLeitor Leitor;
    TRede& Rede;

    // Reads Leitor.Arquivo into the cleared settings; true. A tag missing keeps its cleared value.
    bool LerXml();
};

}  // namespace vantre
