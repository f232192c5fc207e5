/*
 * Base behaviour of the crypt back end: it turns the certificate source set in the facade into
 * loaded certificate data. CarregarCertificado picks one source; the URL and file paths both end
 * by storing the PFX bytes in the facade and calling the virtual CarregarCertificadoDeDadosPFX, so
 * a back end that implements that step gets both paths. DadosCertificado is the shared result,
 * which the Cert getters read and load on demand. Operations the base cannot do throw an error
 * with the name of the concrete class.
 */
#include "fiscal/transport/ssl/DFeSSLCrypt.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "base/DateTime.h"
#include "base/FileUtils.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/ssl/DFeSSL.h"

namespace vantre {

namespace {

// Binary mode keeps the PFX bytes unchanged; an empty file gives an empty string, and only a
// failed open throws.
std::string LerArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw DOVAzIRaRezavodad("Não foi possível ler o arquivo: " + caminho);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the first "%s" only, so a percent sign inside the URL is left as it is. The format must
// contain "%s": without it, replace would get npos and throw std::out_of_range.
std::string Preenche(const char* formato, const std::string& a) {
    std::string out = formato;
    out.replace(out.find("%s"), 2, a);
    return out;
}

}  // namespace

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL& ssl) : FpDFeSSL(ssl) {}

void TDFeSSLCryptClass::NaoSuportado(const std::string& operacao) const {
    throw DOVAzIRaRezavodad("\"" + operacao + "\" não suportado em: " + ClassName());
}

std::string TDFeSSLCryptClass::CertPFXData() const { return FpDFeSSL.DadosPFX(); }

// The path is copied first because setting DadosPFX can clear the competing sources in the facade.
void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX() {
    const std::string arquivo = FpDFeSSL.ArquivoPFX();
    if (!std::filesystem::is_regular_file(arquivo)) throw DOVAzIRaRezavodad("Arquivo: " + arquivo + " não encontrado");
    FpDFeSSL.SetDadosPFX(LerArquivo(arquivo));
    CarregarCertificadoDeDadosPFX();
}

// Uses ArquivoPFX as a cache of the download when both are set. Both settings are copied up front,
// since loading from the file goes through SetDadosPFX, which can clear them.
void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX() {
    const std::string arquivo = FpDFeSSL.ArquivoPFX();
    const std::string url = FpDFeSSL.URLPFX();
    std::string cnpjCache;

    if (!arquivo.empty() && std::filesystem::is_regular_file(arquivo)) {
        CarregarCertificadoDeArquivoPFX();
        // Filled here already, because the expiry date and the CNPJ are needed before
        // CarregarCertificado does its own filling.
        PreencherDadosCertificado();
        cnpjCache = DadosCertificado.CNPJ;
        const double hoje = DateOf(Now()).Value;
        struct stat st {};
        double diaArquivo = 0;
        if (::stat(arquivo.c_str(), &st) == 0) diaArquivo = DateOf(FromLocalTimeT(int64_t(st.st_mtime))).Value;
        // Whole days are compared: with 16 days left the cached file is kept, with 15 it is
        // downloaded again unless the file was written today. If stat fails, diaArquivo stays 0
        // and the file counts as old.
        if (DateOf(DadosCertificado.DataVenc).Value - hoje > 15 || diaArquivo >= hoje) return;
        // The cached certificate is about to expire: download it again into the same file.
        FpDFeSSL.SetURLPFX(url);
        FpDFeSSL.SetArquivoPFX(arquivo);
    }

    std::string corpo;
    {
        // The request goes out without a client certificate, as that certificate is what is being
        // fetched. The caller's setting is restored on both the normal and the exception path.
        const bool usaCertificado = FpDFeSSL.UseCertificateHTTP;
        FpDFeSSL.UseCertificateHTTP = false;
        try {
            corpo = FpDFeSSL.HTTPGet(url);
        } catch (...) {
            FpDFeSSL.UseCertificateHTTP = usaCertificado;
            throw;
        }
        FpDFeSSL.UseCertificateHTTP = usaCertificado;
    }
    const int status = FpDFeSSL.HTTPResultCode();
    if (status < 200 || status > 202) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Http erro %d, baixando Certificado de ", status);
        throw DOVAzIRaRezavodad(buf + url);
    }
    if (corpo.empty()) throw DOVAzIRaRezavodad(Preenche("Certificado obtido de %s é inválido", url));

    FpDFeSSL.SetDadosPFX(corpo);
    // Drops the data of the cached certificate, so the CNPJ compared below comes from the
    // download; the old one survives in cnpjCache.
    DescarregarCertificado();
    try {
        CarregarCertificadoDeDadosPFX();
        PreencherDadosCertificado();
    } catch (const Exception&) {
        throw DOVAzIRaRezavodad(Preenche("Certificado obtido de %s é inválido", url));
    }
    // Runs before the cache file is touched, so a certificate of another company never replaces
    // it. Without a cached certificate cnpjCache is empty and the check is skipped.
    if (!cnpjCache.empty() && DadosCertificado.CNPJ != cnpjCache)
        throw DOVAzIRaRezavodad(Preenche("CNPJ do Certificado obtido de %s é diferente do CNPJ atual", url));

    if (!arquivo.empty()) {
        std::error_code ec;
        std::filesystem::remove(arquivo, ec);
        const std::string pasta = std::filesystem::path(arquivo).parent_path().string();
        if (!pasta.empty()) CriaDiretorio(pasta);
        try {
            WriteFileAtomically(arquivo, corpo, 0600);  // the certificate's private key, under its password
        } catch (const EInOutError&) {
            throw DOVAzIRaRezavodad("Não foi possível gravar o certificado em: " + arquivo);
        }
    }
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX() {
    throw DOVAzIRaRezavodad("\"CarregarCertificadoDeDadosPFX\" não implementado em: " + ClassName());
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie() { NaoSuportado("CarregarCertificadoDeNumeroSerie"); }

void TDFeSSLCryptClass::Clear() {
    DadosCertificado.Clear();
    ListaCertificados.Clear();
}

std::string TDFeSSLCryptClass::CalcHash(const std::string&, TSSLDgst, bool) { NaoSuportado("CalcHash"); }

bool TDFeSSLCryptClass::ValidarHash(const std::string&, TSSLDgst, const std::string&, bool) {
    NaoSuportado("ValidarHash");
}

// Clear is virtual, so a back end that overrides it also drops its own state here.
void TDFeSSLCryptClass::DescarregarCertificado() {
    Clear();
    CertificadoLido = false;
}

std::string TDFeSSLCryptClass::SelecionarCertificado() { NaoSuportado("SelecionarCertificado"); }

void TDFeSSLCryptClass::LerCertificadosStore() { NaoSuportado("LerCertificadosStore"); }

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const std::string&) { NaoSuportado("CarregarCertificadoPublico"); }

// Precedence when several sources are set: URL, PFX data, file, serial number. The URL comes first
// because its path also uses ArquivoPFX, as its cache.
void TDFeSSLCryptClass::CarregarCertificado() {
    DescarregarCertificado();
    Clear();
    if (!FpDFeSSL.URLPFX().empty())
        CarregarCertificadoDeURLPFX();
    else if (!FpDFeSSL.DadosPFX().empty())
        CarregarCertificadoDeDadosPFX();
    else if (!FpDFeSSL.ArquivoPFX().empty())
        CarregarCertificadoDeArquivoPFX();
    else if (!FpDFeSSL.NumeroSerie().empty())
        CarregarCertificadoDeNumeroSerie();
    else
        throw DOVAzIRaRezavodad("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
    PreencherDadosCertificado();
    // Set last, so a load that throws leaves it false and the next CarregarCertificadoSeNecessario
    // tries again.
    CertificadoLido = true;
}

void TDFeSSLCryptClass::CarregarCertificadoSeNecessario() {
    if (!CertificadoLido) CarregarCertificado();
}

// Tests the serial number and not CertificadoLido, so data already filled in are used even when no
// certificate was loaded through CarregarCertificado.
void TDFeSSLCryptClass::GarantirDadosCertificado() {
    if (DadosCertificado.NumeroSerie.empty()) CarregarCertificadoSeNecessario();
}

// Each of these getters may trigger a full load, and so can throw any loading error or, with a URL
// source, reach the network.
std::string TDFeSSLCryptClass::CertNumeroSerie() { GarantirDadosCertificado(); return DadosCertificado.NumeroSerie; }
std::string TDFeSSLCryptClass::CertIssuerName() { GarantirDadosCertificado(); return DadosCertificado.IssuerName(); }
std::string TDFeSSLCryptClass::CertCertificadora() { GarantirDadosCertificado(); return DadosCertificado.Certificadora; }
TDateTime TDFeSSLCryptClass::CertDataVenc() { GarantirDadosCertificado(); return DadosCertificado.DataVenc; }
std::string TDFeSSLCryptClass::CertSubjectName() { GarantirDadosCertificado(); return DadosCertificado.SubjectName(); }
std::string TDFeSSLCryptClass::CertRazaoSocial() { GarantirDadosCertificado(); return DadosCertificado.RazaoSocial; }
std::string TDFeSSLCryptClass::CertCNPJ() { GarantirDadosCertificado(); return DadosCertificado.CNPJ; }
TSSLTipoCertificado TDFeSSLCryptClass::CertTipo() { GarantirDadosCertificado(); return DadosCertificado.Tipo; }

}  // namespace vantre
