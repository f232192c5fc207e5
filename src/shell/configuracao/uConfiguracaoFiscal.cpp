// The fiscal pages of the settings screen: the NF-e component configured from the page, the
// status tests, the certificate tools, and the import of the tax-burden table.

#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <charconv>
#include <filesystem>

#include "base/Dialogs.h"
#include "base/FileUtils.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/services/NFeWebService.h"
#include "fiscal/transport/services/WebServices.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/FiscalConfiguracao.h"
#include "shell/configuracao/uConfiguracao.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/forms/Telas.h"

namespace vantre {

namespace {

// An integer typed in a web-service field; a clear message names the field otherwise.
unsigned NumeroCampo(const std::string& texto, const char* campo) {
    int v = 0;
    // Negative numbers are refused along with text, because the result is unsigned and -1 would
    // turn into a huge value. Spaces around the number are accepted, so " 5 " gives 5.
    if (!TryStrToInt(Trim(texto), v) || v < 0)
        throw Exception(std::string("O campo \"") + campo + "\" deve ser um número inteiro (\"" + texto + "\").");
    return unsigned(v);
}

}  // namespace

// Turns a waiting time into milliseconds. Values up to 999 are taken as seconds and larger ones as
// milliseconds already: "5" gives 5000, "999" gives 999000 and "1500" stays 1500. A blank field
// uses the default, which goes through the same rule.
unsigned EsperaWebService(const std::string& texto, const char* padrao, const char* campo) {
    const std::string t = Trim(texto).empty() ? padrao : Trim(texto);
    const unsigned n = NumeroCampo(t, campo);
    return n > 999 ? n : n * 1000;
}

// Fills the component's whole configuration from plain values, so it needs no screen. It always
// leaves the model at NF-e and the version at 4.00; a caller wanting another document must change
// them afterwards, as Status does.
void ConfiguraComponenteNFe(TDAZaNFe& nfe, const ValoresNFe& v) {
    TConfiguracoesNFe& c = nfe.Configuracoes();
    const std::string documentos = ProgramFolder::File("DOCUMENTOS/");
    std::error_code ec;
    // A folder that cannot be created does not throw here, and the configuration goes on.
    for (const char* sub : {"PDF", "ARQUIVOS", "TMP"}) std::filesystem::create_directories(documentos + sub, ec);

    // Every number first: a field that is not one leaves the component as it was.
    const unsigned aguardar = EsperaWebService(v.Aguardar, "1000", "Aguardar (segundos)");
    // A count, not a time, so it is not scaled: blank means 5 attempts. The text is passed
    // untrimmed, and an error message therefore quotes it as typed.
    const unsigned tentativas = NumeroCampo(Trim(v.Tentativas).empty() ? "5" : v.Tentativas, "Tentativas");
    const unsigned intervalo = EsperaWebService(v.Intervalo, "1000", "Intervalo (segundos)");
    const unsigned timeout = EsperaWebService(v.Timeout, "5000", "Timeout (segundos)");

    TArquivosConfNFe& a = c.Arquivos();
    a.AdicionarLiteral = true;
    a.EmissaoPathNFe = true;
    a.SetSepararPorMes(true);
    a.SepararPorCNPJ = true;
    a.SepararPorModelo = true;
    a.Salvar = true;
    a.PathNFe = a.PathInu = a.PathEvento = documentos + "ARQUIVOS/";
    a.SetPathSalvar(documentos + "TMP/");
    a.SetPathSchemas(PastaSchemasNFe());
    // A blank path leaves the component's setting for the service table untouched; the authorities
    // file further down follows the same rule.
    if (!v.ArquivoServicos.empty()) a.SetIniServicos(v.ArquivoServicos);

    TGeralConfNFe& g = c.Geral();
    g.FormaEmissao = teNormal;
    g.Salvar = true;
    g.SetModeloDF(moNFe);
    g.VersaoDF = ve400;
    g.AtualizarXMLCancelado = true;
    // Combo indexes are cast straight to the enumerations, so the order of the combo's items must
    // match the order of the enumeration's values. A negative index, for no selection, becomes 0.
    g.SetSSLLib(TSSLLib(std::max(0, v.SSLLib)));
    g.SetSSLCryptLib(TSSLCryptLib(std::max(0, v.CryptLib)));
    g.SetSSLHttpLib(TSSLHttpLib(std::max(0, v.HttpLib)));
    // The signer this platform lacks is the libxml2 one, as in the emission.
    const TSSLXmlSignLib assinatura = TSSLXmlSignLib(std::clamp(v.XmlSignLib, 0, int(TSSLXmlSignLib::xsLibXml2)));
    // The index was held within the enumeration, and a signer the platform check refuses is
    // replaced by the libxml2 one, so a saved choice from elsewhere does not reach the component.
    g.SetSSLXmlSignLib(DisponivelNestaPlataforma(assinatura) ? assinatura : TSSLXmlSignLib::xsLibXml2);
    g.ExibirErroSchema = true;
    g.RetirarAcentos = true;
    g.SetFormatoAlerta("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    g.SetIdCSC(v.IdCSC);
    g.SetCSC(v.CSC);

    TWebServicesConf& w = c.WebServices();
    w.SetSSLType(TSSLType(std::max(0, v.SSLType)));
    // These figures were checked and converted at the top; the waits and the timeout are already
    // in milliseconds here.
    w.AguardarConsultaRet = aguardar;
    w.SetTentativas(int(tentativas));
    w.SetIntervaloTentativas(intervalo);
    w.SetTimeOut(int(timeout));
    w.AjustaAguardaConsultaRet = v.AjustarAguardar;
    w.SetUF(v.UF);
    w.Visualizar = v.Visualizar;
    w.Salvar = v.SalvarSoap;
    w.Ambiente = v.Producao ? taProducao : taHomologacao;
    w.SetProxyHost(v.ProxyHost);
    w.SetProxyPort(v.ProxyPorta);
    w.SetProxyUser(v.ProxyUsuario);
    w.SetProxyPass(v.ProxySenha);
    if (!v.ArquivoCA.empty()) w.SetArquivoCertificadosCA(v.ArquivoCA);

    TCertificadosConf& cert = c.Certificados();
    cert.SetNumeroSerie(v.NumeroSerie);
    cert.SetArquivoPFX(v.ArquivoPFX);
    cert.SetSenha(v.Senha);
    w.LerParams();
    nfe.CarregarParamsIni(false);
}

// Takes a snapshot of the page as it stands, so a test uses what is typed even before it is saved.
// Numbers are carried as text because ConfiguraComponenteNFe does the checking and can name the
// field at fault.
ValoresNFe TfrmConfiguracaoValoresNFe(const TfrmConfiguracao& t) {
    ValoresNFe v;
    v.Aguardar = t.Texto("EDNFCEAGUARDAR");
    v.Tentativas = t.Texto("EDNFCETENTATIVAS");
    v.Intervalo = t.Texto("EDNFCEINTERVALO");
    v.Timeout = t.Texto("EDNFCETIMEOUT");
    v.SSLLib = t.Indice("CBNFCETIPOEMISSAOSSLLIB");
    v.CryptLib = t.Indice("CBNFCECRYPTLIB");
    v.HttpLib = t.Indice("CBNFCEHTTPLIB");
    v.XmlSignLib = t.Indice("CBNFCEXMLSIGNLIB");
    v.SSLType = t.Indice("CBSSLTYPE");
    v.AjustarAguardar = t.Marcado("CKNFCEAJUSTARAUT");
    v.UF = t.Texto("CBNFCEUF");
    v.Visualizar = t.Marcado("CKNFCEVISUALIZAR");
    v.SalvarSoap = t.Marcado("CKNFCESALVARSOAP");
    // Only index 0 means production. Any other index, including -1 for no selection, gives the
    // homologation environment.
    v.Producao = t.Indice("RGNFCETIPOAMB") == 0;
    v.NumeroSerie = t.Texto("EDNFCENUMSERIECERTIFICADO");
    v.ArquivoPFX = t.Texto("EDNFCECAMINHOCERTIFICADO");
    v.Senha = t.Texto("EDNFCESENHACERTIFICADO");
    v.ProxyHost = t.Texto("EDNFCEPROXYHOST");
    v.ProxyPorta = t.Texto("EDNFCEPROXYPORTA");
    v.ProxyUsuario = t.Texto("EDNFCEPROXYUSER");
    v.ProxySenha = t.Texto("EDNFCEPROXYSENHA");
    v.IdCSC = t.Texto("EDNFCEIDTOKEN");
    v.CSC = t.Texto("EDNFCETOKEN");
    // The installation's endpoint table and authorities, when it has its own.
    v.ArquivoServicos = Trim(LerTextoXML("EDNFCEARQUIVOSERVICOS", ArquivoConfiguracao(), ""));
    v.ArquivoCA = Trim(LerTextoXML("EDNFCEARQUIVOCA", ArquivoConfiguracao(), ""));
    return v;
}

// The component is created at first use and then kept in ComponentesConfiguracao, so the status
// tests, certificate tools and hash share one instance. The reference lasts as long as that owner
// keeps it.
TDAZaNFe& TfrmConfiguracao_NFe(ComponentesConfiguracao& c) {
    if (!c.DAZaNFe1) c.DAZaNFe1 = std::make_unique<TDAZaNFe>();
    return *c.DAZaNFe1;
}

void TfrmConfiguracao::ConfiguraComponenteNFe() {
    // The namespace must be written out: inside the class the plain name finds this method, which
    // hides the free function.
    vantre::ConfiguraComponenteNFe(TfrmConfiguracao_NFe(*Componentes), TfrmConfiguracaoValoresNFe(*this));
}

namespace {
// Configures the component from the page and queries the service status for one model and version.
// Any failure, including a bad number on the page, leaves as a single exception with the text
// prepared for the operator.
void Status(TfrmConfiguracao& tela, ComponentesConfiguracao& comp, TpcnModeloDF modelo, TpcnVersaoDF versao) {
    try {
        tela.ConfiguraComponenteNFe();
        TDAZaNFe& nfe = TfrmConfiguracao_NFe(comp);
        // Model and version come after the configuration, which resets them to NF-e 4.00. In the
        // opposite order the NFC-e button would query the NF-e service.
        nfe.Configuracoes().Geral().SetModeloDF(modelo);
        nfe.Configuracoes().Geral().VersaoDF = versao;
        nfe.Configuracoes().WebServices().Visualizar = true;  // the component shows the authority's answer
        nfe.WebServices().StatusServico().Executar();
    } catch (const std::exception& e) {
        throw Exception("Error: " + MensagemParaOperador(e.what()));
    }
}
}  // namespace

void TfrmConfiguracao::btStatusNFeClick() { Status(*this, *Componentes, moNFe, ve400); }

void TfrmConfiguracao::btStatusNFCeClick() {
    // The combo's index is held between 0 and ve400, so no selection takes the first version.
    Status(*this, *Componentes, moNFCe, TpcnVersaoDF(std::clamp(Indice("CBNFCEVERSAODF"), 0, int(ve400))));
}

// Opens a PFX file with the given password and reads its details. Faults are returned in erro and
// not thrown, so callers must look at erro first: a failure midway can leave some fields filled.
// It works on a TDFeSSL of its own and leaves the page's component alone.
DadosCertificadoPFX LerCertificadoPFX(const std::string& arquivo, const std::string& senha) {
    DadosCertificadoPFX d;
    std::error_code e;
    // A blank path gives back an empty result without an error, so an empty erro alone does not
    // prove that a certificate was read.
    if (Trim(arquivo).empty()) return d;
    if (!std::filesystem::is_regular_file(arquivo, e)) {
        d.erro = "O arquivo do certificado não foi encontrado: " + arquivo;
        return d;
    }
    try {
        TDFeSSL ssl;
        // The file is read with OpenSSL whatever library is chosen on the page.
        ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl.SetDadosPFX(LerBytesArquivo(arquivo));
        ssl.SetSenha(senha);
        ssl.CarregarCertificado();
        d.cnpj = ssl.CertCNPJ();
        d.validade = FormatDateTime("dd/mm/yyyy hh:nn:ss", ssl.CertDataVenc());
        d.serie = ssl.CertNumeroSerie();
        d.subject = ssl.CertSubjectName();
        d.razaoSocial = ssl.CertRazaoSocial();
    } catch (const std::exception& x) {
        // The security layer's own texts tell the two faults apart.
        const std::string m = x.what();
        // The kind of fault is recognised by words in the message. If the security layer's wording
        // changes, the case falls through to the general message with the original text.
        if (m.find("não são um arquivo PKCS#12") != std::string::npos)
            d.erro = "O arquivo escolhido não é um certificado digital A1 (arquivo PFX): " + arquivo;
        else if (m.find("senha incorreta") != std::string::npos)
            d.erro = "A senha do certificado está incorreta: o arquivo PFX não pôde ser aberto com ela.";
        else
            d.erro = "O certificado não pôde ser lido: " + m;
    }
    return d;
}

void TfrmConfiguracao::btNFCeSelecionarCertificadoClick() {
    ConfiguraComponenteNFe();
    // The certificate stores of the operating system are not on this platform: the certificate is
    // the A1 file itself.
    bool loja = true;
    try {
        // Only a probe: an exception means there is no store to read, and the operator is led to
        // the PFX file instead. The same happens when the selection screen is not registered.
        TfrmConfiguracao_NFe(*Componentes).SSL().LerCertificadosStore();
    } catch (const std::exception&) {
        loja = false;
    }
    if (!loja || !TelaRegistrada("TfrmNFeSelecionarCertificado")) {
        ShowMessage("Nesta estação o certificado digital é o arquivo do certificado A1 (arquivo PFX) com a sua "
                    "senha: escolha o arquivo a seguir e informe a senha em \"Senha do certificado\".");
        // The chooser is a replaceable callable. If none is set, the result is an empty name,
        // treated like a cancelled choice, and the field keeps its value.
        const std::string arquivo = EscolheArquivoCertificado ? EscolheArquivoCertificado() : std::string();
        if (arquivo.empty()) return;
        DefineTexto("EDNFCECAMINHOCERTIFICADO", arquivo);
        // Runs after the path is in its field, so the details shown belong to the new file.
        MostraDadosCertificado();
        return;
    }
    auto tela = CriaTela("TfrmNFeSelecionarCertificado", this, {});
    // 1 is the value of QDialog::Accepted; any other result leaves the serial number as it was.
    if (ExibeModal(*tela, "TfrmNFeSelecionarCertificado") != 1) return;
    // currentRow is -1 when no row is selected. The serial number is taken from the first column,
    // whose cell may also be absent.
    if (auto* grade = tela->findChild<QTableWidget*>(); grade && grade->currentRow() >= 0)
        if (QTableWidgetItem* item = grade->item(grade->currentRow(), 0))
            DefineTexto("EDNFCENUMSERIECERTIFICADO", item->text().toStdString());
}

// Shows one detail of the certificate: 0 the expiry, 1 the serial number, 2 the subject and
// company name, any other value the CNPJ. A serial number on the page takes precedence over the
// PFX file.
void TfrmConfiguracao::btCertificadoInfoClick(int qual) {
    TDAZaNFe& nfe = TfrmConfiguracao_NFe(*Componentes);
    ConfiguraComponenteNFe();
    TDFeSSL& ssl = nfe.SSL();
    if (!Trim(Texto("EDNFCENUMSERIECERTIFICADO")).empty()) {
        ssl.SetNumeroSerie(Trim(Texto("EDNFCENUMSERIECERTIFICADO")));
    } else {
        // A PFX file: its faults in the operator's words.
        const DadosCertificadoPFX d = LerCertificadoPFX(Texto("EDNFCECAMINHOCERTIFICADO"), Texto("EDNFCESENHACERTIFICADO"));
        // The file was opened separately just to get a precise message. When that works its result
        // is dropped, and the details shown below come from the component itself.
        if (!d.erro.empty()) {
            MessageBox(d.erro, "Atenção", DialogIcon::Warning);
            return;
        }
    }
    ssl.CarregarCertificadoSeNecessario();
    switch (qual) {
        case 0: ShowMessage(FormatDateTime("dd/mm/yyyy hh:nn:ss", ssl.CertDataVenc())); break;
        case 1: ShowMessage(ssl.CertNumeroSerie()); break;
        case 2: ShowMessage(ssl.CertSubjectName() + "\r\n\r\nRazão Social: " + ssl.CertRazaoSocial()); break;
        default: ShowMessage(ssl.CertCNPJ()); break;
    }
}

void TfrmConfiguracao::btSha256Click() {
    TDAZaNFe& nfe = TfrmConfiguracao_NFe(*Componentes);
    ConfiguraComponenteNFe();
    const bool assina = Marcado("CKNFCEASSINAR");
    // Only a signed hash needs the certificate, so a plain SHA-256 works on a station without one.
    // The same flag tells CalcHash which to produce.
    if (assina) nfe.SSL().CarregarCertificadoSeNecessario();
    ShowMessage(nfe.SSL().CalcHash(Texto("EDNFCESHA256"), TSSLDgst::dgstSHA256, TSSLHashOutput::outBase64, assina));
}

// ---- The tax-burden table ----

namespace {

// One line's fields: ";"-separated, a text between quotes may hold ";" and doubled quotes.
std::vector<std::string> CamposCSV(const std::string& linha) {
    // Starts with one empty field, so a line always has one field more than its separators: "a;;b"
    // gives "a", an empty text and "b".
    std::vector<std::string> campos(1);
    // True while inside quotes, where ";" is ordinary text. The lines are split before they get
    // here, so a quoted text cannot run on to the next line; an unclosed quote takes everything to
    // the end of this one.
    bool aspas = false;
    for (size_t i = 0; i < linha.size(); ++i) {
        const char ch = linha[i];
        if (aspas) {
            if (ch == '"') {
                // Two quotes in a row inside a quoted text stand for one. The second is skipped,
                // or it would be read as the closing quote.
                if (i + 1 < linha.size() && linha[i + 1] == '"') {
                    campos.back() += '"';
                    ++i;
                } else {
                    aspas = false;
                }
            } else {
                campos.back() += ch;
            }
        } else if (ch == '"') {
            aspas = true;
        } else if (ch == ';') {
            campos.emplace_back();
        } else {
            campos.back() += ch;
        }
    }
    return campos;
}

// from_chars ignores the locale and accepts only a decimal point. "13.45" is read whole; "13,45"
// stops at the comma, short of the end, and is refused instead of becoming 13.
bool NumeroComPonto(const std::string& texto, double& valor) {
    const std::string t = Trim(texto);
    if (t.empty()) return false;
    const char* fim = t.data() + t.size();
    auto [p, erro] = std::from_chars(t.data(), fim, valor);
    return erro == std::errc() && p == fim;
}

}  // namespace

// Turns the file's contents into checked rows without touching the database. The first bad line
// throws, so the caller gets either the whole table or nothing. Empty contents, or a header alone,
// give an empty list.
std::vector<LinhaIBPT> LeTabelaIBPT(const std::string& conteudo) {
    const std::string texto = DecodeText(conteudo);
    std::vector<LinhaIBPT> linhas;
    size_t inicio = 0;
    int numero = 0;
    static const char* const nomes[] = {"a alíquota federal nacional", "a alíquota federal de importados",
                                        "a alíquota estadual", "a alíquota municipal"};
    while (inicio <= texto.size()) {
        size_t fim = texto.find('\n', inicio);
        // A last line without a line break ends where the text ends.
        if (fim == std::string::npos) fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        inicio = fim + 1;
        ++numero;
        // Files with CRLF endings leave a carriage return here, which would otherwise stick to the
        // last field.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (numero == 1 || Trim(linha).empty()) {  // the header, blank lines
            if (fim == texto.size()) break;
            continue;
        }
        const auto campos = CamposCSV(linha);
        // Always throws, so the code after each check can rely on the value. The number counts the
        // header and blank lines, so it matches what a text editor shows.
        auto erro = [&](const std::string& motivo) {
            throw Exception("Linha " + std::to_string(numero) + ": " + motivo);
        };
        // Fields 0 to 7 are read below, so eight must exist. Further ones are ignored.
        if (campos.size() < 8) erro("faltam campos (" + std::to_string(campos.size()) + " de 8).");
        LinhaIBPT l;
        l.linha = numero;
        l.ncm = Trim(campos[0]);
        if (l.ncm.empty()) erro("o código (NCM) está vazio.");
        l.ex = Trim(campos[1]);
        if (!TryStrToInt(Trim(campos[2]), l.tabela)) erro("o tipo da tabela \"" + campos[2] + "\" não é um número inteiro.");
        l.descricao = UpperCase(Utf8Left(Trim(campos[3]), 255));
        // The targets follow the same order as the names above and the file's fields 4 to 7: i = 2
        // reads field 6 into the state rate and reports it by that name.
        double* aliquotas[] = {&l.aliqfednacional, &l.aliqfedimportado, &l.aliqestadual, &l.aliqmunicipal};
        for (int i = 0; i < 4; ++i)
            if (!NumeroComPonto(campos[size_t(4 + i)], *aliquotas[i]))
                erro(std::string(nomes[i]) + " \"" + campos[size_t(4 + i)] + "\" não é um número.");
        linhas.push_back(std::move(l));
        if (fim == texto.size()) break;
    }
    return linhas;
}

// Updates each code that exists and inserts the others, under one transaction. Commit comes only
// after the last row, so an error on the way leaves before anything is committed.
ResultadoIBPT GravaTabelaIBPT(TConexao& conexao, const std::vector<LinhaIBPT>& linhas,
                              const std::function<void()>& passo) {
    ResultadoIBPT r;
    TTransacao t(conexao);
    for (const LinhaIBPT& l : linhas) {
        // The values follow the order of the parameters in the statement, with the code last for
        // the where clause. An empty exception code is stored as Null.
        const VariantArray valores{l.descricao, l.ex.empty() ? Variant(Null) : Variant(l.ex), l.tabela,
                                   l.aliqfednacional, l.aliqfedimportado, l.aliqestadual, l.aliqmunicipal, l.ncm};
        const int n = ExecutaSQLParametros(
            "update ibpt set descricao = :d, ex = :ex, tabela = :t, aliqfednacional = :fn, aliqfedimportado = :fi, "
            "aliqestadual = :e, aliqmunicipal = :m where ncm = :ncm",
            valores, conexao);
        // The count is of database rows, not of file lines: a code held by two rows adds 2. Zero
        // means the code is not there yet and leads to the insert.
        if (n > 0) {
            r.atualizados += n;
        } else {
            InsereComProximoId(conexao, "ibpt", "ibpt_001", {},
                               {{"ncm", l.ncm}, {"descricao", l.descricao}, {"ex", valores[1]}, {"tabela", l.tabela},
                                {"aliqfednacional", l.aliqfednacional}, {"aliqfedimportado", l.aliqfedimportado},
                                {"aliqestadual", l.aliqestadual}, {"aliqmunicipal", l.aliqmunicipal}});
            ++r.inseridos;
        }
        // The progress callback may be empty. It runs once per line, after that line is written.
        if (passo) passo();
    }
    t.Commit();
    return r;
}

// Reads, checks and stores the table, and turns every standard exception into a message, so the
// caller can always tidy up its progress controls. The file is parsed completely before the
// database is touched.
void TfrmConfiguracao::ImportaIBPT(const std::string& arquivo) {
    std::string conteudo;
    if (!ReadWholeFile(arquivo, conteudo)) {
        MessageBox("Erro ao importar a tabela!\r\nNão foi possível ler o arquivo \"" + arquivo + "\".", "Atenção",
                   DialogIcon::Warning);
        return;
    }
    try {
        const std::vector<LinhaIBPT> linhas = LeTabelaIBPT(conteudo);
        // The range can only be set after parsing, when the number of rows is known; each stored
        // row then moves the bar by one.
        pbIBPT->setRange(0, int(linhas.size()));
        pbIBPT->setValue(0);
        const ResultadoIBPT r = GravaTabelaIBPT(ConexaoPadrao(), linhas, [this] { pbIBPT->setValue(pbIBPT->value() + 1); });
        char texto[256];
        std::snprintf(texto, sizeof texto, "Tabela IBPT atualizada!\r\nItens inseridos: %d\r\nItens atualizados: %d",
                      r.inseridos, r.atualizados);
        MessageBox(texto, "Atenção", DialogIcon::Information);
    } catch (const std::exception& e) {
        MessageBox(std::string("Erro ao importar a tabela!\r\n") + e.what(), "Atenção", DialogIcon::Warning);
    }
}

void TfrmConfiguracao::btImportarIBPTClick() {
    lbIBPT->show();
    pbIBPT->show();
    const QString arquivo = QFileDialog::getOpenFileName(this, "Importar tabela IBPT", {}, "CSV (*.csv)");
    // A cancelled dialog returns an empty name. Either way the label and the bar are hidden again
    // below.
    if (!arquivo.isEmpty() && std::filesystem::exists(arquivo.toStdString())) ImportaIBPT(arquivo.toStdString());
    lbIBPT->hide();
    pbIBPT->hide();
}

}  // namespace vantre
