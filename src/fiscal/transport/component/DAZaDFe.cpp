/*
 * Resolves web-service addresses and schema versions, and carries the saving, mailing and error
 * route that goes with them. An address lookup starts in LerServicoDeParams, which loads the
 * endpoint table on first use, reads a section through LerServicoChaveDeParams, follows its USAR
 * links until an address turns up, and then lets an installed schema file decide the version.
 * Versions travel as in/out doubles: the caller gives the highest acceptable one and gets back the
 * one found. Schema folder listings are shared by the whole process behind a mutex, while each
 * component holds its current list and table through shared pointers. Gravar reports failures
 * through GerarException, which logs before it throws; the lookups throw directly, without
 * logging.
 */
#include "fiscal/transport/component/DAZaDFe.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "base/FileUtils.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "base/Workstation.h"
#include "fiscal/model/pcnGerador.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaMail.h"
#include "fiscal/transport/component/IntegradorDFe.h"
#include "fiscal/transport/component/TabelaServicos.h"
#include "fiscal/transport/ssl/XmlTexto.h"

namespace vantre {

namespace {

std::string Aspas(const std::string& s) { return "\"" + s + "\""; }

// A version with two decimals and a point, whatever its sign.
std::string VersaoComPonto(double v) { return FormatarDecimalXML(v, 2, '.'); }

// The number a whole text reads as with a point for decimals; 0 when it is none.
double NumeroDoTexto(std::string_view s) {
    s = std::string_view(s.data(), s.size());
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    if (s.empty()) return 0;
    double v = 0;
    // from_chars ignores the locale, and the end pointer must reach the end of the text: "4.00"
    // gives 4, while "4.00a" and "4,00" give 0.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : 0;
}

bool ComecaSemCaixa(std::string_view texto, std::string_view prefixo) {
    return texto.size() >= prefixo.size() && SameText(texto.substr(0, prefixo.size()), prefixo);
}

// The ".xsd" files of a folder, sorted ignoring case, kept for the process and read again when
// the folder changes (its modification time). An empty folder is never kept.
std::shared_ptr<const std::vector<std::string>> ArquivosDeSchema(const std::string& pasta) {
    // One folder's listing with the modification time it was read under; seconds and nanoseconds
    // must both match for it to be used again.
    struct Entrada {
        std::shared_ptr<const std::vector<std::string>> Lista;
        timespec Modificacao{};
    };
    static std::mutex trava;
    static std::map<std::string, Entrada> cache;
    struct stat st {};
    // The time is taken before the folder is listed, so a change made between the two leaves the
    // older time in the cache and causes another listing, not a stale one.
    const bool existe = ::stat(pasta.c_str(), &st) == 0;
    std::lock_guard<std::mutex> guarda(trava);
    auto it = cache.find(pasta);
    if (existe && it != cache.end() && it->second.Modificacao.tv_sec == st.st_mtim.tv_sec &&
        it->second.Modificacao.tv_nsec == st.st_mtim.tv_nsec)
        return it->second.Lista;
    auto lista = std::make_shared<std::vector<std::string>>(ListaArquivos(IncluiBarra(pasta) + "*.xsd"));
    // LocalizarArqSchema takes the first name that fits, so the sort keeps its choice from
    // depending on the order in which the file system lists the folder.
    std::stable_sort(lista->begin(), lista->end(),
                     [](const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); });
    if (lista->empty()) {
        if (it != cache.end()) cache.erase(it);
    } else if (existe) {
        // Replacing the entry does not disturb components still holding the former list, since
        // their shared pointers keep it alive.
        cache[pasta] = {lista, st.st_mtim};
    }
    return lista;
}

// Whether the file holds exactly these bytes.
bool MesmoConteudo(const std::string& arquivo, const std::string& conteudo) {
    std::error_code ec;
    // The size is compared first, so a file of another length is never read.
    if (!std::filesystem::is_regular_file(arquivo, ec) || std::filesystem::file_size(arquivo, ec) != conteudo.size() || ec)
        return false;
    std::ifstream in(arquivo, std::ios::binary);
    std::string bytes(conteudo.size(), '\0');
    // A short or failed read counts as different, which makes Gravar write the file again.
    return in.read(bytes.data(), std::streamsize(bytes.size())) && bytes == conteudo;
}

// The default settings factory. A derived component hands its own to the protected constructor to
// get its own kind of settings tree.
std::unique_ptr<TConfiguracoes> ConfiguracoesDaBase(TDAZaDFe& dono) { return std::make_unique<TConfiguracoes>(&dono); }

}  // namespace

TDAZaDFe::TDAZaDFe() : TDAZaDFe(&ConfiguracoesDaBase) {}

// The SSL facade is built in the initializer list, before the factory runs, because the settings
// reach it through their owner. The factory gets an object whose derived part is not constructed
// yet.
TDAZaDFe::TDAZaDFe(TCriarConfiguracoes criar) : ssl_(std::make_unique<TDFeSSL>()) {
    configuracoes_ = criar(*this);
    CopiarConfiguracoesParaSSL();
}

TDAZaDFe::~TDAZaDFe() {
    // The linked components are not owned, so the links are undone here; otherwise they would keep
    // a pointer to a destroyed owner.
    if (mail_) mail_->RemoverDono(this);
    if (integrador_) integrador_->RemoverDono(this);
}

void TDAZaDFe::CopiarConfiguracoesParaSSL() {
    TConfiguracoes& c = *configuracoes_;
    TDFeSSL& s = *ssl_;
    s.SetURLPFX(c.Certificados().URLPFX());
    s.SetArquivoPFX(c.Certificados().ArquivoPFX());
    s.SetDadosPFX(c.Certificados().DadosPFX());
    s.NameSpaceURI = GetNameSpaceURI();
    s.SetNumeroSerie(c.Certificados().NumeroSerie());
    s.SetSenha(c.Certificados().Senha());
    s.ProxyHost = c.WebServices().ProxyHost();
    s.ProxyPass = c.WebServices().ProxyPass();
    s.ProxyPort = c.WebServices().ProxyPort();
    s.ProxyUser = c.WebServices().ProxyUser();
    s.TimeOut = c.WebServices().TimeOut();
    s.TimeOutPorThread = c.WebServices().TimeOutPorThread();
    s.SetSSLCryptLib(c.Geral().SSLCryptLib());
    s.SetSSLHttpLib(c.Geral().SSLHttpLib());
    s.SetSSLXmlSignLib(c.Geral().SSLXmlSignLib());
}

void TDAZaDFe::SetMAIL(TDAZaMail* mail) {
    // Setting the same component again must not register this owner twice. A null pointer just
    // undoes the link.
    if (mail == mail_) return;
    if (mail_) mail_->RemoverDono(this);
    mail_ = mail;
    if (mail_) mail_->RegistrarDono(this);
}

void TDAZaDFe::SetIntegrador(IntegradorDFe* integrador) {
    if (integrador == integrador_) return;
    if (integrador_) integrador_->RemoverDono(this);
    integrador_ = integrador;
    if (integrador_) integrador_->RegistrarDono(this);
}

void TDAZaDFe::VinculoLiberado(TDAZaVinculavel& componente) {
    // Both sides are compared as TDAZaVinculavel pointers, since the notice arrives as that base.
    // The link is only cleared: the component is going away, so RemoverDono is not called on it.
    if (mail_ && static_cast<TDAZaVinculavel*>(mail_) == &componente) mail_ = nullptr;
    if (integrador_ && static_cast<TDAZaVinculavel*>(integrador_) == &componente) integrador_ = nullptr;
}

// ---- Files -------------------------------------------------------------------------------------

bool TDAZaDFe::Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath,
                      bool ConteudoEhUTF8) {
    // Two levels are needed because an exception thrown inside a handler is not caught by the
    // handlers beside it. The inner level turns a failure into GerarException; the outer one turns
    // only the handled kind into false and lets the other reach the caller.
    try {
        try {
            const std::filesystem::path caminho(NomeArquivo);
            const std::string nome = caminho.filename().string();
            // A path ending in a separator, such as "notas/", has an empty file name and is
            // refused here too.
            if (nome.empty()) throw DOVAzIRaRezavodad("Nome de arquivo não informado");
            std::string pasta = caminho.parent_path().string();
            if (pasta.empty()) pasta = aPath;
            if (pasta.empty()) pasta = Configuracoes().Arquivos().PathSalvar();
            pasta = IncluiBarra(pasta);
            const std::string conteudo =
                XmlUTF8ComDeclaracao(StringReplaceAll(ConteudoXML, "<-><->", ""), ConteudoEhUTF8);
            CriaDiretorio(pasta);
            // The same bytes already there (the signed note saved again) are not written twice.
            if (!MesmoConteudo(pasta + nome, conteudo)) WriteFileAtomically(pasta + nome, conteudo);
            return true;
        } catch (const EDFeErroTratado&) {
            // Must stay ahead of the general handler, or a failure already taken over would be
            // logged a second time.
            throw;
        } catch (const std::exception& e) {
            GerarException("Erro ao salvar.", &e);
        }
    } catch (const EDFeErroTratado&) {
        return false;
    }
}

// ---- E-mail ------------------------------------------------------------------------------------

void TDAZaDFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                           const std::vector<std::string>& Anexos, const std::string* StreamNFe,
                           const std::string& NomeArq, const std::vector<std::string>& sReplyTo,
                           const std::vector<std::string>& sBCC) {
    // GerarException does not return, so the reference below is bound only when a component is
    // linked.
    if (!mail_) GerarException("Componente DAZaMail não associado");
    TDAZaMail& m = *mail_;
    // The linked component keeps its message between calls; without this, recipients and texts of
    // the previous one would go out again.
    m.Clear();
    m.AddAddress(sPara);
    m.Subject = sAssunto;
    if (!sMensagem.empty()) {
        std::string texto;
        for (const std::string& l : sMensagem) texto += l + "\r\n";
        m.Body = texto;
        // The alternative body: the text without its markup.
        std::string semMarcas;
        // The scan runs over the joined text, so a tag may span lines. "a <b>x</b>" gives "a x",
        // and a '>' outside a tag is kept.
        bool dentro = false;
        for (char c : texto) {
            if (c == '<') dentro = true;
            else if (c == '>' && dentro) dentro = false;
            else if (!dentro) semMarcas += c;
        }
        m.AltBody = semMarcas;
    }
    m.ClearAttachments();
    // With two arguments the first is the content itself; the one-argument call below takes a file
    // path.
    if (StreamNFe) m.AddAttachment(*StreamNFe, NomeArq);
    for (const std::string& a : Anexos)
        if (!Trim(a).empty()) m.AddAttachment(Trim(a));
    for (const std::string& c : sCC)
        if (!Trim(c).empty()) m.AddCC(Trim(c));
    for (const std::string& c : sBCC)
        if (!Trim(c).empty()) m.AddBCC(Trim(c));
    for (const std::string& c : sReplyTo)
        if (!Trim(c).empty()) m.AddReplyTo(Trim(c));
    // A failure to send goes to the caller as raised, without passing through GerarException or
    // the log.
    m.Send();
}

// ---- The error route ---------------------------------------------------------------------------

void TDAZaDFe::FazerLog(const std::string& Msg, bool& Tratado) {
    // Reset first, so that a value left over in the caller's variable cannot pass for handled when
    // no handler runs.
    Tratado = false;
    if (Msg.empty() || !OnGerarLog) return;
    OnGerarLog(Msg, Tratado);
}

void TDAZaDFe::GerarException(const std::string& Msg, const std::exception* E) {
    std::string texto = Msg;
    if (E) texto += "\r\n" + std::string(E->what());
    bool tratado = false;
    // The "ERRO: " prefix goes to the log only; the exception carries the text without it.
    FazerLog("ERRO: " + texto, tratado);
    if (tratado) throw EDFeErroTratado(texto);
    throw DOVAzIRaRezavodad(texto);
}

// ---- Schemas -----------------------------------------------------------------------------------

std::string TDAZaDFe::ExtrairVersaoArqSchema(const std::string& ArqSchema) const {
    const std::string nome = std::filesystem::path(ArqSchema).filename().string();
    // The last separator counts, so "a_v1_v4.00.xsd" gives "4.00". The position found in the
    // upper-cased name is used on the original, so upper-casing must keep the length.
    const size_t p = UpperCase(nome).rfind(UpperCase(separadorVersaoSchema_));
    if (p == std::string::npos) return "";
    std::string v = nome.substr(p + separadorVersaoSchema_.size());
    if (v.size() >= 4 && SameText(v.substr(v.size() - 4), ".xsd")) v.resize(v.size() - 4);
    return v;
}

std::string TDAZaDFe::VersaoSchemaToStr(double Versao) const { return Versao > 0 ? VersaoComPonto(Versao) : ""; }

double TDAZaDFe::StrToVersaoSchema(const std::string& Versao) const { return NumeroDoTexto(Versao); }

void TDAZaDFe::LocalizarArqSchema(const std::string& NomeSchema, double& Versao, std::string& ArqSchema) {
    // Without a name, both output parameters keep what the caller had in them.
    if (NomeSchema.empty()) return;
    ArqSchema.clear();
    const std::string pasta = Configuracoes().Arquivos().PathSchemas();
    // The held list belongs to one folder, so a changed setting drops it.
    if (pasta != pathSchemas_) {
        listaDeSchemas_.reset();
        pathSchemas_ = pasta;
    }
    // An empty list is asked for again on each call, so schemas installed later are found. A
    // filled one stays with this component until the folder setting changes.
    if (!listaDeSchemas_ || listaDeSchemas_->empty()) listaDeSchemas_ = ArquivosDeSchema(pasta);
    if (listaDeSchemas_->empty()) throw DOVAzIRaRezavodad("Nenhum arquivo de Schema encontrado na pasta: \r\n" + pasta);

    // "nfe" with version 4 looks for "nfe_v4.00.xsd", and with version 0 for "nfe.xsd".
    const std::string candidato =
        Versao != 0 ? NomeSchema + separadorVersaoSchema_ + VersaoSchemaToStr(Versao) + ".xsd" : NomeSchema + ".xsd";
    for (const std::string& nome : *listaDeSchemas_) {
        if (SameText(nome, candidato)) {
            ArqSchema = pasta + nome;
            return;
        }
    }
    double melhor = 0;
    const std::string* escolhido = nullptr;
    if (Versao > 0) {
        // Keeping the separator in the prefix stops "nfe" from matching "nfeOutro_v4.00.xsd".
        const std::string prefixo = NomeSchema + separadorVersaoSchema_;
        for (const std::string& nome : *listaDeSchemas_) {
            if (!ComecaSemCaixa(nome, prefixo)) continue;
            const double v = StrToVersaoSchema(ExtrairVersaoArqSchema(nome));
            // With files for 3.10 and 4.00 and 3.50 asked for, 4.00 is too high and 3.10 wins.
            // Unreadable versions read as 0 and drop out.
            if (v > 0 && v > melhor && v <= Versao) {
                melhor = v;
                escolhido = &nome;
            }
        }
    }
    // Stays 0, with ArqSchema empty, when nothing fits; callers test ArqSchema to tell.
    Versao = melhor;
    if (escolhido) ArqSchema = pasta + *escolhido;
}

// ---- The endpoint table ------------------------------------------------------------------------

void TDAZaDFe::CarregarParamsIni(bool SomenteSeNaoCarregado) {
    if (SomenteSeNaoCarregado && tabela_) return;
    TWebServicesConf& ws = Configuracoes().WebServices();
    if (ws.Params.empty()) {
        // A replacement file is parsed once per process while it keeps its modification time.
        if (auto arquivo = TabelaServicosDoArquivo(Configuracoes().Arquivos().IniServicos());
            arquivo && !arquivo->Linhas.empty()) {
            // Params now hold the file's lines, so a later forced load parses these instead of
            // asking for the file again.
            ws.Params = arquivo->Linhas;
            tabela_ = arquivo->Tabela;
            return;
        }
    }
    // The built-in table is parsed once for the whole process; a given table by this component.
    tabela_ = ws.Params.empty() ? TabelaServicosDoRecurso(ws.ResourceName)
                                : std::make_shared<const TTabelaServicos>(ws.Params);
}

const TTabelaServicos& TDAZaDFe::TabelaServicos() {
    CarregarParamsIni(true);
    // The reference points into the table held by tabela_, so it should not be kept across a
    // forced reload.
    return *tabela_;
}

void TDAZaDFe::LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                                       std::string& URL) {
    URL.clear();
    const double pedida = Versao;
    double achada = 0;
    const TTabelaServicos::TSecao* secao = TabelaServicos().Secao(NomeSessao);
    // A missing section leaves the URL empty but Versao as it came, unlike a section without the
    // service, which sets it to 0.
    if (!secao) return;
    const std::string prefixo = UpperCase(NomeServico) + "_";
    const std::string exata = prefixo + VersaoComPonto(pedida);
    const std::string* valor = secao->Valor(exata);
    // An exact key with an empty value counts as absent, and the search goes on to lower versions.
    if (valor && !valor->empty()) {
        achada = pedida;
    } else {
        valor = nullptr;
        for (const TTabelaServicos::TChave& c : secao->Chaves) {
            if (c.NomeMaiusculo.compare(0, prefixo.size(), prefixo) != 0) continue;
            // The whole rest of the key must be a number, so the key of a longer service name
            // sharing the prefix, such as "X_LOTE_4.00" for "X", reads as 0 and is passed over.
            const double v = NumeroDoTexto(std::string_view(c.NomeMaiusculo).substr(prefixo.size()));
            if (v > achada && v <= pedida) {
                achada = v;
                valor = &c.Valor;
            }
        }
    }
    Versao = achada;
    // The key without version is tried only when no versioned key was accepted, and Versao is then
    // 0.
    if (achada > 0) {
        if (valor) URL = *valor;
    } else if (const std::string* semVersao = secao->Valor(UpperCase(NomeServico))) {
        URL = *semVersao;
    }
}

void TDAZaDFe::LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                           std::string& Servico) {
    // The value need not be a service name: the same key rules serve the name spaces and the SOAP
    // actions.
    LerServicoChaveDeParams(NomeSessao, NomeServico, Versao, Servico);
}

void TDAZaDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                                  const std::string& NomeServico, double& Versao, std::string& URL,
                                  std::string& Servico, std::string& SoapAction) {
    if (ModeloDFe.empty()) throw DOVAzIRaRezavodad("ModeloDFe não pode ser vazio");
    if (UF.empty()) throw DOVAzIRaRezavodad("UF não pode ser vazia");
    const TTabelaServicos& tabela = TabelaServicos();
    const std::string& recurso = Configuracoes().WebServices().ResourceName;

    std::string sessao = ModeloDFe + "_" + UF + "_" + (TipoAmbiente == taProducao ? "P" : "H");
    // Lookups change this copy, so each section can start from the version asked for and Versao
    // stays intact if a lookup throws.
    double trabalho = Versao;
    auto buscas = [&](const std::string& nome) {
        LerServicoChaveDeParams(nome, NomeServico, trabalho, URL);
        Servico.clear();
        SoapAction.clear();
        const TTabelaServicos::TSecao* secao = tabela.Secao(nome);
        if (!secao) return;
        // A name space or action the named section does not hold leaves the version of the address.
        auto nomes = [&](const char* chave, std::string& valor) {
            // The WSDL and SOAPACTION keys hold the name of another section, where the real value
            // is looked up under the service and version.
            const std::string* nome = secao->Valor(chave);
            if (!nome || nome->empty()) return;
            double v = trabalho;
            LerDeParams(*nome, NomeServico, v, valor);
            if (!valor.empty()) trabalho = v;
        };
        nomes("WSDL", Servico);
        nomes("SOAPACTION", SoapAction);
    };
    buscas(sessao);

    // Redirections, each section visited once (whole names compared).
    std::vector<std::string> visitadas;
    // The first pass deals with the section just searched: it looks there for USAR only because no
    // address was found.
    while (URL.empty()) {
        const std::string nome = UpperCase(sessao);
        // With A pointing to B and B back to A, the third pass finds A in the list and stops.
        if (std::find(visitadas.begin(), visitadas.end(), nome) != visitadas.end())
            throw DOVAzIRaRezavodad("Redirecionamento circular detectado: Sessão " + Aspas(sessao) + " no arquivo " +
                                    Aspas(recurso));
        visitadas.push_back(nome);
        const TTabelaServicos::TSecao* secao = tabela.Secao(sessao);
        if (!secao)
            throw DOVAzIRaRezavodad("Sessão " + Aspas(sessao) + ", não encontrada no arquivo " + Aspas(recurso));
        const std::string* usar = secao->Valor("USAR");
        if (!usar || usar->empty())
            throw DOVAzIRaRezavodad("URL para o serviço " + Aspas(NomeServico) + " não encontrada na sessão " +
                                    Aspas(sessao) + " no arquivo " + Aspas(recurso));
        sessao = *usar;
        // A failed search leaves 0 here, which would rule out every versioned key of the next
        // section.
        trabalho = Versao;
        buscas(sessao);
    }

    // The version of the installed schema, when there is one.
    const std::string schema = NomeServicoToNomeSchema(NomeServico);
    if (!schema.empty()) {
        double v = Versao;
        std::string arquivo;
        // Starts from the version asked for, not the one of the address. A service with a schema
        // name needs at least one .xsd file in the folder, or this throws.
        LocalizarArqSchema(schema, v, arquivo);
        if (!arquivo.empty()) trabalho = v;
    }
    // A key without version and no fitting schema leave 0, and the caller's version stands: 4.00
    // asked for remains 4.00.
    if (trabalho > 0) Versao = trabalho;
}

void TDAZaDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                                  const std::string& NomeServico, double& Versao, std::string& URL) {
    std::string servico, acao;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, servico, acao);
}

double TDAZaDFe::LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                                   const std::string& NomeServico, double VersaoBase) {
    double versao = VersaoBase;
    std::string url;
    // A service that cannot be found raises; VersaoBase is not returned as a fallback for it.
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, versao, url);
    return versao;
}

std::string TDAZaDFe::LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TpcnTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase) {
    double versao = VersaoBase;
    std::string url;
    // The full lookup runs although only the address is kept, so an empty schema folder can raise
    // here as well.
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, versao, url);
    return url;
}

}  // namespace vantre
