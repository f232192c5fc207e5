#pragma once
// What the settings screen's fiscal pages do besides their controls: the NF-e component set up
// from the page's values, the web-service wait rule, and the reading and writing of the
// tax-burden (IBPT) table.

#include <functional>
#include <string>
#include <vector>

namespace vantre {

class TConexao;
class TDAZaNFe;

// A wait of the web-service fields: "Aguardar", "Intervalo" and "Timeout" are seconds up to 999
// and milliseconds above; blank takes `padrao`. A text that is not an integer raises Exception
// naming the field.
unsigned EsperaWebService(const std::string& texto, const char* padrao, const char* campo);

struct ValoresNFe {
    std::string Aguardar, Tentativas, Intervalo, Timeout;
    int SSLLib = 1, CryptLib = 1, HttpLib = 3, XmlSignLib = 4, SSLType = 0;
    bool AjustarAguardar = false, Visualizar = false, SalvarSoap = false, Producao = false;
    std::string UF, NumeroSerie, ArquivoPFX, Senha;
    std::string ProxyHost, ProxyPorta, ProxyUsuario, ProxySenha;
    std::string IdCSC, CSC;
    std::string ArquivoServicos, ArquivoCA;  // the installation's own endpoint table and authorities
};

// The component for the status tests and certificate tools: folders (DOCUMENTOS/PDF, ARQUIVOS,
// TMP created), files, general settings, web services and certificate. The numbers are checked
// before anything is set.
void ConfiguraComponenteNFe(TDAZaNFe& nfe, const ValoresNFe& valores);

// What the page shows of a certificate file: its holder's CNPJ, validity, serial number and
// subject, or why it could not be read (`erro`: no such file, not a PFX, wrong password), in
// Portuguese; never an exception.
struct DadosCertificadoPFX {
    std::string erro, cnpj, validade, serie, subject, razaoSocial;
};
DadosCertificadoPFX LerCertificadoPFX(const std::string& arquivo, const std::string& senha);

struct LinhaIBPT {
    int linha = 0;  // in the file, the header being line 1
    std::string ncm, ex, descricao;
    int tabela = 0;
    double aliqfednacional = 0, aliqfedimportado = 0, aliqestadual = 0, aliqmunicipal = 0;
};
// The published CSV: ";"-separated, quoted texts, decimal point, the header skipped; code,
// exception, table kind, description, then the federal national, federal imported, state and
// municipal rates (later columns ignored). The description trimmed, cut to 255 characters and
// upper-cased. Every line is checked: the first that lacks a field, or whose kind or a rate is no
// number, raises Exception("Linha <n>: <motivo>").
std::vector<LinhaIBPT> LeTabelaIBPT(const std::string& conteudo);

struct ResultadoIBPT {
    int inseridos = 0, atualizados = 0;
};
// One transaction: each line updates the rows of its code, or inserts one with the next
// ibpt_001 under the table's lock. `passo` after each line.
ResultadoIBPT GravaTabelaIBPT(TConexao& conexao, const std::vector<LinhaIBPT>& linhas,
                              const std::function<void()>& passo = {});

}  // namespace vantre
