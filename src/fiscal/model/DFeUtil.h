#pragma once
// The DF-e utility routines: the 44-digit access key (composition, check digit, validation,
// parts, printing), the random numeric code, validators of codes the NF-e fields carry, the
// XML-DSig Signature template, small XML text routines, municipality lookups by IBGE code and
// the hash of the technical-responsible token. The current time in the configured zone
// (DataHoraFusoConfigurado) needs the fiscal component and lives with it.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/DateTime.h"
#include "base/Exception.h"
#include "fiscal/model/DAZaIBGE.h"
#include "fiscal/model/GTIN.h"
#include "fiscal/model/InscricaoEstadual.h"
#include "fiscal/model/pcnConversao.h"

namespace vantre {

// The error of the DF-e routines (URI extraction, municipality lookups).
VANTRE_EXCEPTION(DOVAzIRaRezavodad, Exception);

enum TSSLDgst : uint8_t { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };

// ---- Access key and numeric code ----------------------------------------------------------

// cNF -1 or 0 draws a new code; `extraDigito` -1 writes the code in 8 digits, otherwise the extra
// digit followed by the code in 7 digits.
std::string GerarChaveAcesso(int cUF, TDateTime dataEmissao, std::string_view cnpjCpf, int modelo, int serie,
                             int64_t numero, int tpEmis, int cNF, int extraDigito = -1);
bool CalcularDigitoChave(std::string_view chave43, int& digito);  // true with exactly 43 digits
bool ValidarChave(std::string_view chave);
int GerarCodigoDFe(int64_t numero, int digitos = 8);  // 7 or 8 digits
bool ValidarCodigoDFe(int codigo, int64_t numero, int digitos = 8);

int ExtrairUFChaveAcesso(std::string_view chave);
std::string ExtrairModeloChaveAcesso(std::string_view chave);
int ExtrairSerieChaveAcesso(std::string_view chave);
int ExtrairTipoEmissaoChaveAcesso(std::string_view chave);
int ExtrairCodigoChaveAcesso(std::string_view chave);  // EConvertError on a non-numeric model
int ExtrairDigitoChaveAcesso(std::string_view chave);
std::string ExtrairCNPJCPFChaveAcesso(std::string_view chave);
std::string FormatarChaveAcesso(std::string_view chave);              // groups of four digits
std::string FormatarNumeroDocumentoFiscal(std::string_view numero);  // "000.000.000"

// ---- Validators ---------------------------------------------------------------------------

bool ValidarCodigoUF(int cUF);
bool ValidarUF(std::string_view uf);  // the 27 states and EX
bool ValidarCodigoMunicipio(int cMun);
int ValidarCodigoPais(int cPais);  // 1 in the table, 0 check digit right, -1 wrong
bool ValidarAAMM(std::string_view aamm);
bool ValidarCListServ(int cListServ);
bool ValidarModeloNFReferenciada(int modelo, TpcnVersaoDF versao);
bool ValidarNVE(std::string_view nve);
bool ValidarISUF(std::string_view isuf);  // EConvertError when one of the first nine is not a digit
bool ValidarNumeroRE(std::string_view re);
bool ValidarNumeroDrawback(std::string_view numero);
bool ValidarNumeroRECOPI(std::string_view numero);
bool ValidarCNPJ(std::string_view cnpj);
bool ValidarCPF(std::string_view cpf);
bool ValidarCNPJouCPF(std::string_view documento);

// ---- Signature and XML text ----------------------------------------------------------------

std::string MontarModeloAssinatura(const std::string& URI, bool IncluirX509Data, const std::string& IdSignature = "",
                                   TSSLDgst Digest = dgstSHA1, const std::string& IdSignatureValue = "");
std::string ExtrairURI(const std::string& XML, const std::string& docElement = "", const std::string& IdAttr = "");
bool XmlEstaAssinado(std::string_view XML);
std::string ExtrairDFeComNamespace(const std::string& XML, const std::string& elemento, const std::string& ns);
std::string AjustarNro(bool AjustarTagNro, std::string_view nro);

// ---- Lookups and hash ----------------------------------------------------------------------

// The shared lookup, loaded from `pasta` (the program folder when empty).
TDAZaIBGE& CarregarIBGE(const std::string& pasta = "");
void ObterMunicipioPorCodigo(int codigo, std::string& uf, const std::string& pasta, std::string& municipio,
                             bool gerarErro = false);
int ObterCodigoMunicipio(const std::string& municipio, const std::string& uf, const std::string& pasta = "");
std::string CalcularHashCSRT(const std::string& CSRT, const std::string& chave);

}  // namespace vantre
