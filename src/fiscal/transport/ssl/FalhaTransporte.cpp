/*
 * Turns the raw text of a failed HTTPS exchange into a classified failure, and that into one
 * sentence for the operator. MensagemParaOperador chains the two steps: LerFalhaTransporte looks
 * for the time-out text or the numbered lines, tries the libcurl code in kCodigos and then the
 * HTTP status, and TextoFalhaTransporte picks the words for the kind found. A text with none of
 * these marks keeps the kind Nenhuma and goes back as it came. No state is kept between calls; the
 * FalhaTransporte record carries everything from one step to the next.
 */
#include "fiscal/transport/ssl/FalhaTransporte.h"

#include <cstdlib>
#include <sstream>

#include "base/Format.h"
#include "base/LogPrograma.h"

namespace vantre {

namespace {

// Searched for as a substring, so it must stay equal byte for byte, accents included, to the text
// raised on a time-out.
constexpr const char* kTempoEnvio = "Timeout - Não foi possível obter a resposta do servidor";

struct CodigoInterno {
    int codigo;
    TipoFalhaTransporte tipo;
    bool semContato;
};

// libcurl's codes the transport reports.
constexpr CodigoInterno kCodigos[] = {
    {5, TipoFalhaTransporte::NomeNaoEncontrado, true},     // proxy name not resolved
    {6, TipoFalhaTransporte::NomeNaoEncontrado, true},     // host name not resolved
    {7, TipoFalhaTransporte::SemResposta, true},           // connection refused or unreachable
    {18, TipoFalhaTransporte::SemResposta, true},          // answer cut before its end
    {28, TipoFalhaTransporte::TempoEsgotado, true},        // time-out
    {35, TipoFalhaTransporte::CertificadoRecusado, true},  // TLS hand-shake failed
    {52, TipoFalhaTransporte::SemResposta, true},          // nothing came back
    {55, TipoFalhaTransporte::SemResposta, true},          // send failed
    {56, TipoFalhaTransporte::SemResposta, true},          // receive failed (connection reset)
    {60, TipoFalhaTransporte::CertificadoRecusado, true},  // the server's certificate not verified
    // Our own certificate, key or CA file could not be used: nothing left the workstation.
    {58, TipoFalhaTransporte::CertificadoRecusado, false},
    {59, TipoFalhaTransporte::CertificadoRecusado, false},
    {77, TipoFalhaTransporte::CertificadoRecusado, false},
    {83, TipoFalhaTransporte::CertificadoRecusado, false},
    {90, TipoFalhaTransporte::CertificadoRecusado, false},
    {91, TipoFalhaTransporte::CertificadoRecusado, false},
};

// The number after `rotulo` in `linha` (the send thread puts its own words before the line).
bool ValorDepois(const std::string& linha, const std::string& rotulo, int& valor) {
    // The label may stand anywhere in the line. strtol then skips blanks and stops at the first
    // character that is no digit, so "x Erro HTTP: 503 y" gives 503.
    const size_t pos = linha.find(rotulo);
    if (pos == std::string::npos) return false;
    const char* p = linha.c_str() + pos + rotulo.size();
    char* fim = nullptr;
    const long v = std::strtol(p, &fim, 10);
    // A label without a number counts as not found, and valor keeps what it had.
    if (fim == p) return false;
    valor = int(v);
    return true;
}

}  // namespace

FalhaTransporte LerFalhaTransporte(const std::string& mensagem) {
    FalhaTransporte f;
    // The time-out text comes without code lines, so it is tested before the scan. Both codes stay
    // 0 in this result.
    if (mensagem.find(kTempoEnvio) != std::string::npos) {
        f.tipo = TipoFalhaTransporte::TempoEsgotado;
        f.semContato = true;
        return f;
    }
    std::istringstream in(mensagem);
    std::string linha;
    // Needed because 0 is both the default of the two codes and a value a line may carry: only
    // this flag tells "Erro Interno: 0" from a text without such lines.
    bool cabecalho = false;
    while (std::getline(in, linha)) {
        // Every line is tried for both labels. If a label occurs twice, the number of the later
        // line stays.
        if (ValorDepois(linha, "Erro Interno:", f.codigoInterno)) cabecalho = true;
        if (ValorDepois(linha, "Erro HTTP:", f.codigoHttp)) cabecalho = true;
    }
    if (!cabecalho) return f;
    f.tipo = TipoFalhaTransporte::Outra;
    // The libcurl code decides before the HTTP status: 28 together with HTTP 200 is TempoEsgotado.
    // A code outside the table leaves Outra.
    for (const CodigoInterno& c : kCodigos)
        if (c.codigo == f.codigoInterno) {
            f.tipo = c.tipo;
            f.semContato = c.semContato;
            return f;
        }
    // The status counts only when libcurl itself reported no failure. With code 0, 503 becomes
    // ServicoIndisponivel, while 404 stays Outra with semContato false.
    if (f.codigoInterno == 0 && f.codigoHttp >= 500 && f.codigoHttp <= 599) {
        f.tipo = TipoFalhaTransporte::ServicoIndisponivel;
        f.semContato = true;
    } else if (f.codigoInterno == 0 && f.codigoHttp == 403) {
        // The authorities answer a client certificate they do not accept with 403.
        f.tipo = TipoFalhaTransporte::CertificadoRecusado;
    }
    return f;
}

std::string TextoFalhaTransporte(const FalhaTransporte& f) {
    switch (f.tipo) {
        case TipoFalhaTransporte::Nenhuma: return {};
        case TipoFalhaTransporte::SemResposta:
            return "O serviço da SEFAZ não respondeu: a conexão foi recusada ou interrompida. Verifique a conexão "
                   "desta estação com a internet.";
        case TipoFalhaTransporte::NomeNaoEncontrado:
            return "O endereço do serviço da SEFAZ não foi encontrado (o nome não pôde ser resolvido). Verifique a "
                   "conexão desta estação com a internet e o servidor de nomes (DNS).";
        case TipoFalhaTransporte::CertificadoRecusado:
            return "A conexão segura com a SEFAZ recusou o certificado. Verifique o certificado digital, sua senha e "
                   "o arquivo de autoridades certificadoras em Configurações, página \"NFE / NFCe\".";
        case TipoFalhaTransporte::TempoEsgotado:
            return "A SEFAZ não respondeu dentro do tempo de espera. Tente de novo em alguns instantes.";
        case TipoFalhaTransporte::ServicoIndisponivel:
            return Format("O serviço da SEFAZ está indisponível no momento (erro HTTP %d). Tente de novo mais tarde.",
                          {f.codigoHttp});
        case TipoFalhaTransporte::Outra:
            // Code 0 with status 404 names the HTTP status and points to the settings. A non-zero
            // code outside the table is named instead, whatever the status was.
            if (f.codigoInterno == 0 && f.codigoHttp != 0)
                return Format("O serviço da SEFAZ recusou o pedido (erro HTTP %d). Verifique o endereço do serviço e a "
                              "UF em Configurações, página \"NFE / NFCe\".",
                              {f.codigoHttp});
            return Format("A comunicação com a SEFAZ falhou (código %d). Os detalhes estão no log do programa.",
                          {f.codigoInterno});
    }
    // Reached only with a value outside the enumeration, since each named kind returns inside the
    // switch.
    return {};
}

std::string MensagemParaOperador(const std::string& mensagem) {
    const FalhaTransporte f = LerFalhaTransporte(mensagem);
    if (f.tipo == TipoFalhaTransporte::Nenhuma) return mensagem;
    // The raw text is logged before it is replaced, because the operator's sentence drops the URL
    // and the library's words.
    GravaLogPrograma("SEFAZ", mensagem);
    return TextoFalhaTransporte(f);
}

}  // namespace vantre
