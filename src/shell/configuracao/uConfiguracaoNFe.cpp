// The "NFE / NFCe" page of the settings screen: its inner pages and their groups, the certificate's
// data read from its file, and the library combos that follow the page's NF-e component.

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

#include "base/Dialogs.h"
#include "base/Text.h"
#include "fiscal/transport/component/Configuracoes.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/ssl/SSLTypes.h"
#include "shell/configuracao/ChavesConfiguracao.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/FiscalConfiguracao.h"
#include "shell/configuracao/uConfiguracao.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// Builds the inner tabs and group boxes of the NF-e page, and tells the rest of the screen which
// grid a control belongs in. One table drives both: MontaPaginaNFe turns each entry into a box
// with its own grid, and Destino looks a control's name up in it. MontaPaginaNFe must therefore
// run before Destino or LinhaBotoesNFe reaches a group. The library combos work in a loop with the
// component: a choice is checked, handed to the component, and the combos are then reloaded from
// what the component holds.
const char* const kAbasNFe[] = {"Dados NFCe", "Dados NFe", "Certificado", "Geral",
                                "WebService", "Arquivos",  "Email",       "DANFe"};
// The values double as tab indexes and as positions in the layout list, so they must keep the
// order of kAbasNFe: Certificado is 2, and the third title is "Certificado".
enum AbaNFe { DadosNFCe, DadosNFe, Certificado, Geral, WebService, Arquivos, Email, DANFe };

// The name is both the box's object name and its key in gruposNFe_, so two groups must not share
// one: the second would replace the first in the map.
struct GrupoNFe {
    const char* nome;
    const char* titulo;
    AbaNFe aba;
    std::vector<const char*> controles;  // keys and company columns, shown in the key table's order
};

// Every key and company column of the page stands in one group; only "Utiliza NFe / NFCe" stands
// above the inner pages. The NFC-e group is headed by its own switch.
const std::vector<GrupoNFe>& GruposNFe() {
    // Built once, on the first call. A new control of the page has to be listed here, or Destino
    // puts it in the page's own grid above the tabs.
    static const std::vector<GrupoNFe> g = {
        {"gbNFCe", "", DadosNFCe,
         {"CKATIVARNFCE", "CKNFCEEMITIREMCONTINGENCIA", "CKNFCESUGERIRCONTINGENCIA", "EDNFCEJUSTIFICATIVACONTINGENCIA",
          "EDNFCENUMEROVIAS", "numero_nfce", "serie_nfce"}},
        {"gbCSC", "CSC (QR Code)", DadosNFCe, {"EDNFCEIDTOKEN", "EDNFCETOKEN"}},
        {"gbNFe", "NFe", DadosNFe,
         {"EDNFECFOPSAIDAPADRAO", "EDNFEINFOCOMPLEMENTARPADRAO", "EDSITE", "CKNAOBAIXARESTOQUENFE", "EDLOGOTIPO",
          "numero_nfe", "serie_nfe", "id_conta_padrao_cpagar_nfe", "inserir_custos_impostos_importacao_nfe"}},
        {"gbCertificado", "Certificado", Certificado,
         {"EDNFCECAMINHOCERTIFICADO", "EDNFCESENHACERTIFICADO", "EDNFCENUMSERIECERTIFICADO"}},
        {"gbBibliotecas", "Bibliotecas", Certificado,
         {"CBNFCETIPOEMISSAOSSLLIB", "CBNFCECRYPTLIB", "CBNFCEHTTPLIB", "CBNFCEXMLSIGNLIB"}},
        {"gbSha256", "SHA256+RSA", Certificado, {"EDNFCESHA256", "CKNFCEASSINAR"}},
        {"gbGeralNFe", "Geral", Geral,
         {"CKNFCESALVAR", "CKNFCEEXIBIRERROSCHEMA", "EDNFCEFORMATOALERTA", "CKNFCERETIRARACENTOS", "CBNFCEVERSAODF",
          "CKNFCEATUALIZARXML", "CBNFCEMODELODF"}},
        {"gbWebService", "WebService", WebService,
         {"CBNFCEUF", "RGNFCETIPOAMB", "CKNFCEVISUALIZAR", "CKNFCESALVARSOAP", "CBSSLTYPE"}},
        {"gbRetorno", "Retorno", WebService,
         {"CKNFCEAJUSTARAUT", "EDNFCEAGUARDAR", "EDNFCETENTATIVAS", "EDNFCEINTERVALO", "EDNFCETIMEOUT"}},
        {"gbProxy", "Proxy", WebService, {"EDNFCEPROXYHOST", "EDNFCEPROXYPORTA", "EDNFCEPROXYUSER", "EDNFCEPROXYSENHA"}},
        {"gbArquivos", "Arquivos", Arquivos, {"EDNFCEPATHLOGS", "EDNFCEPATHSCHEMAS"}},
        {"gbDANFe", "DANFe", DANFe, {"CAMIMPNFCE", "EDIMPNFCE", "CBNFCETIPODANFE", "CBNFETIPODANFE"}},
    };
    return g;
}

// Exact, case-sensitive search where the first match wins: "serie_nfe" gives "gbNFe" and
// "serie_nfce" gives "gbNFCe". Null means that the name stands in no group.
const char* GrupoDe(const std::string& nome) {
    for (const GrupoNFe& g : GruposNFe())
        for (const char* c : g.controles)
            if (nome == c) return g.nome;
    return nullptr;
}

constexpr const char* kLibsDisponiveis =
    "Nesta estação use \"libOpenSSL\" (CryptLib \"cryOpenSSL\", HttpLib \"httpOpenSSL\", XMLSignLib \"xsLibXml2\").";

}  // namespace

// Creates the tabs first, then the boxes inside them, then the certificate labels inside one of
// those boxes; each step uses what the one before it made.
void TfrmConfiguracao::MontaPaginaNFe() {
    PaginaTela& nfe = *paginas_[size_t(vantre::Pagina::NFe)];
    pcNFe = new QTabWidget(nfe.aba);
    pcNFe->setObjectName("pcNFe");
    // Below the page's own grid ("Utiliza NFe / NFCe"), above its stretch.
    if (auto* v = qobject_cast<QVBoxLayout*>(nfe.aba->layout())) v->insertWidget(2, pcNFe);
    std::vector<QVBoxLayout*> abas;
    for (const char* titulo : kAbasNFe) {
        auto* aba = new QWidget(pcNFe);
        // The object name drops the spaces of the title: "Dados NFCe" becomes "tsDadosNFCe".
        aba->setObjectName(QString::fromStdString("ts" + StringReplaceAll(titulo, " ", "")));
        auto* v = new QVBoxLayout(aba);
        abas.push_back(v);
        pcNFe->addTab(aba, titulo);
    }
    // Boxes stack within a tab in table order, so moving an entry moves its box on screen.
    for (const GrupoNFe& g : GruposNFe()) {
        auto* caixa = new QGroupBox(g.titulo, pcNFe->widget(g.aba));
        caixa->setObjectName(g.nome);
        auto* p = new PaginaTela;
        p->aba = caixa;
        p->grade = new QGridLayout(caixa);
        abas[size_t(g.aba)]->addWidget(caixa);
        gruposNFe_[g.nome] = p;
    }
    // The stretch comes after the boxes, so spare height gathers below them instead of spreading
    // them apart.
    for (QVBoxLayout* v : abas) v->addStretch(1);
    // Hiding keeps the tabs' indexes, so AbaNFe still holds. The "gbArquivos" box exists all the
    // same, and its two path keys still find their grid.
    pcNFe->setTabVisible(Arquivos, false);
    pcNFe->setTabVisible(Email, false);

    // The certificate's data, read from its file, below its keys and buttons.
    PaginaTela& cert = *gruposNFe_["gbCertificado"];
    auto* dados = new QWidget(cert.aba);
    dados->setObjectName("pnDadosCertificado");
    auto* form = new QFormLayout(dados);
    form->setContentsMargins(0, 0, 0, 0);
    // The object names are the ones MostraDadosCertificado searches for; a label renamed on one
    // side only would silently stay blank.
    for (const auto& [nome, rotulo] : {std::pair<const char*, const char*>{"lbCertificadoCNPJ", "CNPJ:"},
                                       {"lbCertificadoValidade", "Validade:"},
                                       {"lbCertificadoSerie", "Num.Série:"},
                                       {"lbCertificadoSubject", "Subject Name:"}}) {
        auto* l = new QLabel(dados);
        l->setObjectName(nome);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        form->addRow(rotulo, l);
    }
    auto* erro = new QLabel(dados);
    erro->setObjectName("lbCertificadoErro");
    erro->setStyleSheet("color: #b00000;");
    erro->setWordWrap(true);
    form->addRow(erro);
    // The group's linha and coluna are left alone, so later keys and buttons go on filling from
    // the top; they must stay below row 100.
    cert.grade->addWidget(dados, 100, 0, 1, 4);  // after every row the keys and the buttons take

    // Cancelling the dialog gives an empty string, which the caller has to tell from a chosen
    // path.
    EscolheArquivoCertificado = [this] {
        return QFileDialog::getOpenFileName(this, "Certificado digital (A1)", {},
                                            "Arquivos PFX (*.pfx);;Todos os Arquivos (*)")
            .toStdString();
    };
}

// Only the NF-e page is split into groups; on any other page, and for a name no group lists, the
// page's own grid is returned. The map's at() throws if the groups have not been built.
PaginaTela& TfrmConfiguracao::Destino(vantre::Pagina pagina, const std::string& nome) {
    if (pagina == vantre::Pagina::NFe)
        if (const char* g = GrupoDe(nome)) return *gruposNFe_.at(g);
    return *paginas_[size_t(pagina)];
}

QWidget* TfrmConfiguracao::LinhaBotoesNFe(const char* grupo) {
    PaginaTela& g = *gruposNFe_.at(grupo);
    // A row already begun is closed first, so the buttons never share it with a control: from
    // linha 2 with coluna 1 they go to row 3, and linha ends at 4.
    if (g.coluna) {
        g.coluna = 0;
        ++g.linha;
    }
    auto* linha = new QWidget(g.aba);
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    g.grade->addWidget(linha, g.linha++, 0, 1, 4);
    return linha;
}

// Reads the path and the password through Texto and opens the file again on each call. All five
// labels are rewritten each time, so an empty field or error wipes what an earlier certificate
// left there.
void TfrmConfiguracao::MostraDadosCertificado() {
    const DadosCertificadoPFX d = LerCertificadoPFX(Texto("EDNFCECAMINHOCERTIFICADO"), Texto("EDNFCESENHACERTIFICADO"));
    auto define = [this](const char* nome, const std::string& texto) {
        if (auto* l = findChild<QLabel*>(nome)) l->setText(QString::fromStdString(texto));
    };
    define("lbCertificadoCNPJ", d.cnpj);
    define("lbCertificadoValidade", d.validade);
    define("lbCertificadoSerie", d.serie);
    define("lbCertificadoSubject", d.subject);
    define("lbCertificadoErro", d.erro);
}

// The enum values are used directly as combo indexes, so the items of each combo must follow the
// order of its enum.
void TfrmConfiguracao::AtualizaCombosSSL() {
    const TGeralConfNFe& g = TfrmConfiguracao_NFe(*Componentes).Configuracoes().Geral();
    DefineIndice("CBNFCETIPOEMISSAOSSLLIB", int(g.SSLLib()));
    DefineIndice("CBNFCECRYPTLIB", int(g.SSLCryptLib()));
    DefineIndice("CBNFCEHTTPLIB", int(g.SSLHttpLib()));
    DefineIndice("CBNFCEXMLSIGNLIB", int(g.SSLXmlSignLib()));
}

// Handles the four library combos, told apart by key. Whatever happens after a valid index, the
// combos end up showing the component's values and not the click itself.
void TfrmConfiguracao::cbBibliotecaSSLChange(const std::string& chave) {
    const int i = Indice(chave);
    // A negative index means that nothing is selected, so there is nothing to apply.
    if (i < 0) return;
    TGeralConfNFe& g = TfrmConfiguracao_NFe(*Componentes).Configuracoes().Geral();
    // Starts false, so an unknown key is refused as well. In each test the upper bound is checked
    // before the cast, so DisponivelNestaPlataforma is not asked about a value beyond the enum's
    // last one.
    bool disponivel = false;
    if (chave == "CBNFCETIPOEMISSAOSSLLIB")
        disponivel = i <= int(TSSLLib::libCustom) && DisponivelNestaPlataforma(TSSLLib(i));
    else if (chave == "CBNFCECRYPTLIB")
        disponivel = i <= int(TSSLCryptLib::cryWinCrypt) && DisponivelNestaPlataforma(TSSLCryptLib(i));
    else if (chave == "CBNFCEHTTPLIB")
        disponivel = i <= int(TSSLHttpLib::httpIndy) && DisponivelNestaPlataforma(TSSLHttpLib(i));
    else if (chave == "CBNFCEXMLSIGNLIB")
        disponivel = i <= int(TSSLXmlSignLib::xsLibXml2) && DisponivelNestaPlataforma(TSSLXmlSignLib(i));
    if (!disponivel) {
        // The message takes the refused item's text from the combo, so it has to come before
        // AtualizaCombosSSL, which puts the former choice back.
        MessageBox("A biblioteca \"" + Texto(chave) + "\" não existe nesta plataforma: a escolha foi desfeita. " +
                       kLibsDisponiveis,
                   "Atenção", DialogIcon::Warning);
        AtualizaCombosSSL();
        return;
    }
    try {
        // The last else can only be the XML signing combo, because other keys were refused above.
        if (chave == "CBNFCETIPOEMISSAOSSLLIB") g.SetSSLLib(TSSLLib(i));
        else if (chave == "CBNFCECRYPTLIB") g.SetSSLCryptLib(TSSLCryptLib(i));
        else if (chave == "CBNFCEHTTPLIB") g.SetSSLHttpLib(TSSLHttpLib(i));
        else g.SetSSLXmlSignLib(TSSLXmlSignLib(i));
    } catch (const std::exception& e) {
        MessageBox(std::string("A biblioteca não pôde ser usada: ") + e.what(), "Atenção", DialogIcon::Warning);
    }
    // Runs after a failed setter too, and reloads all four combos, so a change that one setter
    // makes to the other libraries also shows.
    AtualizaCombosSSL();
}

}  // namespace vantre
