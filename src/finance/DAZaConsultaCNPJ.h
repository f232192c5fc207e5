#pragma once
// The company-register (CNPJ) lookup of the customer register: a captcha picture, then the query
// of a CNPJ with the captcha's answer, after which the company's data are in the nine text
// properties.
//
// The program's form is an HTTPS client of a lookup service whose address each workstation sets
// (key EDURLCONSULTACNPJ; the authorities trusted for its certificate in EDCERTIFICADOSCONSULTACNPJ,
// the system's when empty). The server's certificate and name are verified, TLS 1.2 or newer, every
// request bounded in time. The service speaks:
//
//   GET  <address>/captcha   -> 200, the picture (PNG) as the body; an optional header
//                               "X-Sessao: <token>" that the query then sends back.
//   POST <address>/consulta  <- {"cnpj": "<the CNPJ's 14 characters>", "captcha": "<answer>",
//                                "sessao": "<token>"} (application/json)
//                            -> 200 and {"razao_social", "fantasia", "endereco", "numero", "cep",
//                               "uf", "telefone", "bairro", "cidade"} (texts; "telefone" holds up
//                               to two numbers, at characters 1 to 14 and 18 to 31); any other
//                               status, or an answer with "erro" or without "razao_social", is a
//                               failed query.
// A picture over 1 MiB or an answer over 256 KiB is refused.

#include <memory>
#include <string>

namespace vantre {

class TDAZaConsultaCNPJ {
public:
    virtual ~TDAZaConsultaCNPJ() = default;
    // The current captcha picture (PNG bytes) into `imagem`; Exception when it cannot be had.
    virtual void Captcha(std::string& imagem) = 0;
    // Queries the register; true with the properties filled (runs of blanks made one with
    // `remover_espacos_duplos`), false when the register gave no company. Exception when the
    // service cannot be reached.
    virtual bool Consulta(const std::string& cnpj, const std::string& captcha, bool remover_espacos_duplos) = 0;

    std::string RazaoSocial, Fantasia, Endereco, Numero, CEP, UF, Telefone, Bairro, Cidade;
};

// The workstation keys of the lookup service.
inline constexpr const char* kChaveURLConsultaCNPJ = "EDURLCONSULTACNPJ";
inline constexpr const char* kChaveCertificadosConsultaCNPJ = "EDCERTIFICADOSCONSULTACNPJ";

// "A consulta de CNPJ não está configurada nesta estação. ..."
extern const char* const kMsgConsultaCNPJNaoConfigurada;

// The HTTPS form over the service at `endereco`; `arquivo_ca` the authorities trusted for its
// certificate (the system's when empty); `tempo_limite` milliseconds for each request.
std::unique_ptr<TDAZaConsultaCNPJ> CriaConsultaCNPJHttps(const std::string& endereco, const std::string& arquivo_ca,
                                                         int tempo_limite = 15000);

// The lookup of this workstation (its keys); nullptr when no address is set.
std::unique_ptr<TDAZaConsultaCNPJ> CriaConsultaCNPJ();

}  // namespace vantre
