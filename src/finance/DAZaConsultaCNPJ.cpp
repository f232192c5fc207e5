/*
 * Fetches a captcha picture and then asks a web service for a company's data, both over one TLS
 * client. Captcha has to run before Consulta, which sends back the session token stored by it
 * together with the answer to the picture. Both go through Pedido, which turns a failed connection
 * into an exception, so a false from Consulta means that the service answered without a usable
 * company. The two factories build the client, from given values or from the workstation's
 * settings.
 */
#include "finance/DAZaConsultaCNPJ.h"

#include <nlohmann/json.hpp>

#include "base/Exception.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/transport/ssl/DFeSSLHttp.h"

namespace vantre {

const char* const kMsgConsultaCNPJNaoConfigurada =
    "A consulta de CNPJ não está configurada nesta estação. Informe o endereço do serviço de consulta nas"
    " configurações (EDURLCONSULTACNPJ).";

namespace {

constexpr size_t kMaxCaptcha = 1 << 20;
// 262,144 bytes. A larger answer makes Consulta return false, while a picture over its own limit
// makes Captcha throw.
constexpr size_t kMaxResposta = 256 << 10;

// Compares with the last character kept, so that spaces alone are joined, and Trim then cuts the
// ends: "RUA   A " becomes "RUA A".
std::string SemEspacosDuplos(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == ' ' && !r.empty() && r.back() == ' ') continue;
        r += c;
    }
    return Trim(r);
}

class TConsultaCNPJHttps : public TDAZaConsultaCNPJ {
public:
    // Trailing slashes are cut so that the paths join with a single one: an address ending in
    // "/api//" becomes "/api" and then "/api/captcha".
    TConsultaCNPJHttps(std::string endereco, const std::string& arquivo_ca, int tempo_limite)
        : endereco_(std::move(endereco)) {
        while (!endereco_.empty() && endereco_.back() == '/') endereco_.pop_back();
        ssl_.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        ssl_.UseCertificateHTTP = false;
        ssl_.SSLType = TSSLType::LT_TLSv1_2;
        ssl_.TimeOut = tempo_limite;
        ssl_.ArquivoCertificadosCA = arquivo_ca;
    }

    void Captcha(std::string& imagem) override {
        TDFeSSLHttpClass& http = Pedido("GET", endereco_ + "/captcha", {});
        if (http.DataResp.size() > kMaxCaptcha) throw Exception("O captcha recebido do serviço de consulta é grande demais");
        // Dropped before the headers are read, so that an answer without X-Sessao does not leave
        // the token of an earlier picture to be sent with this one.
        sessao_.clear();
        for (const std::string& h : http.HeaderResp) {
            const size_t p = h.find(':');
            if (p != std::string::npos && LowerCase(Trim(h.substr(0, p))) == "x-sessao") sessao_ = Trim(h.substr(p + 1));
        }
        imagem = http.DataResp;
    }

    bool Consulta(const std::string& cnpj, const std::string& captcha, bool remover_espacos_duplos) override {
        nlohmann::json pedido = {{"cnpj", cnpj}, {"captcha", captcha}, {"sessao", sessao_}};
        TDFeSSLHttpClass& http = Pedido("POST", endereco_ + "/consulta", pedido.dump());
        if (http.HTTPResultCode != 200 || http.DataResp.size() > kMaxResposta) return false;
        // With exceptions turned off, malformed JSON parses to a discarded value, which is not an
        // object and so ends as false below.
        const nlohmann::json r = nlohmann::json::parse(http.DataResp, nullptr, false);
        // A false up to here leaves the properties as an earlier query filled them.
        if (!r.is_object() || r.contains("erro") || !r.contains("razao_social")) return false;
        auto texto = [&](const char* nome) {
            const auto it = r.find(nome);
            std::string s = it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
            return remover_espacos_duplos ? SemEspacosDuplos(s) : s;
        };
        RazaoSocial = texto("razao_social");
        Fantasia = texto("fantasia");
        Endereco = texto("endereco");
        Numero = texto("numero");
        CEP = texto("cep");
        UF = texto("uf");
        // The phones keep their places (characters 1 to 14 and 18 to 31): no blanks removed.
        const auto fone = r.find("telefone");
        Telefone = fone != r.end() && fone->is_string() ? fone->get<std::string>() : std::string();
        Bairro = texto("bairro");
        Cidade = texto("cidade");
        return !RazaoSocial.empty();
    }

private:
    // One request; Exception when the service cannot be reached or, for the captcha, does not answer 200.
    TDFeSSLHttpClass& Pedido(const std::string& metodo, const std::string& url, const std::string& corpo) {
        TDFeSSLHttpClass& http = ssl_.SSLHttpClass();
        http.Clear();
        http.DataReq = corpo;
        http.MimeType = corpo.empty() ? "" : "application/json";
        http.HTTPMethod(metodo, url);
        if (http.InternalErrorCode != 0)
            throw Exception("Não foi possível falar com o serviço de consulta de CNPJ (" + url + "): " +
                            http.LastErrorDesc());
        // A POST answered with another status is returned as it is, and Consulta makes false of
        // it.
        if (metodo == "GET" && http.HTTPResultCode != 200)
            throw Exception("O serviço de consulta de CNPJ respondeu " + std::to_string(http.HTTPResultCode));
        return http;
    }

    std::string endereco_;
    std::string sessao_;
    TDFeSSL ssl_;
};

}  // namespace

std::unique_ptr<TDAZaConsultaCNPJ> CriaConsultaCNPJHttps(const std::string& endereco, const std::string& arquivo_ca,
                                                         int tempo_limite) {
    return std::make_unique<TConsultaCNPJHttps>(endereco, arquivo_ca, tempo_limite);
}

std::unique_ptr<TDAZaConsultaCNPJ> CriaConsultaCNPJ() {
    const std::string endereco = Trim(LerTextoExato(kChaveURLConsultaCNPJ, ArquivoConfiguracao(), ""));
    // A setting of blanks counts as no address; the caller has to test for nullptr.
    if (endereco.empty()) return nullptr;
    return CriaConsultaCNPJHttps(endereco, Trim(LerTextoExato(kChaveCertificadosConsultaCNPJ, ArquivoConfiguracao(), "")));
}

}  // namespace vantre
