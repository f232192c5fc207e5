/*
 * Builds the settings screen from the list returned by ChavesConfiguracao, fills it from the
 * workstation's configuration file and the company's database row, and writes changes back to
 * both. The constructor asks for the password, creates the controls and fills the combo lists;
 * FormShow then loads the values on the first show, so the lists must exist before it runs.
 * Controls are found by key through controles_, and Gravacoes turns their state into an ordered
 * list of writes. FormShow keeps such a list in gravacoesAoAbrir_ as its last step; cancelling
 * compares a new list with it, and confirming hands both to the store so that it can tell what
 * changed. Confirma alternates checks and saves, and its order matters.
 */
#include "shell/configuracao/uConfiguracao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SecretKeys.h"
#include "base/Text.h"
#include "devices/PortMap.h"
#include "devices/PrinterQueue.h"
#include "shell/access/uPermissoes.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/EmpresaConfiguracao.h"
#include "shell/configuracao/ServicosConfiguracao.h"
#include "shell/configuracao/ValoresConfiguracao.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/RadioGroup.h"
#include "ui/DAZaEnterTab.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// Held in a function-local static, so the callback exists from its first use, whatever order the
// program's other static objects are built in.
std::function<void()>& Recarga() {
    static std::function<void()> f;
    return f;
}
std::function<ConfiguracaoSATTela()>& RecargaSAT() {
    static std::function<ConfiguracaoSATTela()> f;
    return f;
}

// Both conversions use UTF-8, which the accented labels and messages depend on.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The objectName of a key's control: its upper case is the key.
QString NomeControle(const std::string& chave, TipoControle tipo) {
    // Only the case of a known prefix changes, so upper-casing the name still gives the key:
    // CBECFPORTA becomes cbECFPORTA. Longer prefixes come before the shorter ones they contain,
    // and the first match ends the search, so CBBALANCAPARITY matches CBB and becomes
    // cbbALANCAPARITY.
    std::string prefixo;
    std::string resto = chave;
    for (const char* p : {"CHECKBOX", "CKB", "CK", "EDT", "ED", "CBB", "CBX", "CB", "RG", "CX", "SE", "CAM"}) {
        if (StartsText(p, chave)) {
            prefixo = LowerCase(p);
            resto = chave.substr(std::string(p).size());
            break;
        }
    }
    if (prefixo.empty()) {
        prefixo = tipo == TipoControle::Marca ? "ck" : "ed";
        return Q(prefixo + "_" + chave).toUpper() == Q(chave) ? Q(prefixo + "_" + chave) : Q(chave);
    }
    return Q(prefixo + resto);
}

// Places a control in the next free cell of a page. The grid has four columns, used as two label
// and control pairs: coluna 0 fills grid columns 0 and 1, coluna 1 fills 2 and 3, and after the
// second pair the position moves to the next row. A control without a label, or one marked largo,
// takes both columns of its pair.
void Adiciona(PaginaTela& p, const QString& rotulo, QWidget* w, bool largo = false) {
    const int base = p.coluna * 2;
    if (rotulo.isEmpty() || largo) {
        p.grade->addWidget(w, p.linha, base, 1, 2);
    } else {
        auto* l = new QLabel(rotulo, p.aba);
        l->setBuddy(w);
        p.grade->addWidget(l, p.linha, base);
        p.grade->addWidget(w, p.linha, base + 1);
    }
    if (++p.coluna == 2) {
        p.coluna = 0;
        ++p.linha;
    }
}

// A widget on a row of its own across the page's grid.
void LinhaInteira(PaginaTela& p, QWidget* w) {
    // A half-filled row is closed first, otherwise the wide widget would overlap the pair already
    // there. With linha 3 and coluna 1 the widget goes to row 4 and the next free row is 5; with
    // coluna 0 it goes to row 3.
    if (p.coluna != 0) {
        p.coluna = 0;
        ++p.linha;
    }
    p.grade->addWidget(w, p.linha++, 0, 1, 4);
}

// Keys that the confirmation writes from another control than their own.
bool SemControleProprio(const std::string& chave) {
    return chave == "ATIVASATCARTAO" || chave == "IMPRIMIRITENSCOMANDA" || chave == "TEF_TIPO" || chave == "TEF_REQ" ||
           chave == "TEF_REP" || chave == "TEF_VIAS";
}

}  // namespace

void DefineRecargaConfiguracoes(std::function<void()> recarga) { Recarga() = std::move(recarga); }
// Does nothing when no reload was registered, so the screen can be confirmed in a program that has
// nothing to refresh.
void RecarregaConfiguracoes() {
    if (Recarga()) Recarga()();
}
void DefineRecargaConfiguracaoSAT(std::function<ConfiguracaoSATTela()> recarga) { RecargaSAT() = std::move(recarga); }
// Unlike the general reload, this one has a result to return, so a missing callback raises an
// exception instead of being ignored.
ConfiguracaoSATTela RecarregaConfiguracaoSAT() {
    if (!RecargaSAT()) throw Exception("As configurações do SAT não estão disponíveis neste programa.");
    return RecargaSAT()();
}

// Returns a reference to one byte shared by the whole process; it starts at 0, and a caller that
// assigns through the reference changes it for everyone.
unsigned char& EstadoECFSimulado() {
    static unsigned char estado = 0;
    return estado;
}

// The password comes before anything is built: a refusal throws EAbort out of the constructor, so
// no form exists afterwards. The pages and company fields must be mounted before PreencheListas,
// which looks up their combos. No stored setting is read here; that waits for FormShow.
TfrmConfiguracao::TfrmConfiguracao(QWidget* sender, int tab_visivel) : TfrmPadrao(sender) {
    int id_usuario = 0;
    if (!ConfirmacaoSenha("b_acesso_configuracao", id_usuario)) throw EAbort();
    setWindowTitle("Configurações ");
    setObjectName("frmConfiguracao");
    SetSufix("CONFIGURACAO");
    Empresa = std::make_unique<TRegistroEmpresa>(ConexaoPadrao());
    Componentes = std::make_unique<ComponentesConfiguracao>();

    auto* corpo = new QVBoxLayout(Corpo());
    corpo->setContentsMargins(0, 0, 0, 0);
    pcPrincipal = new QTabWidget(Corpo());
    pcPrincipal->setObjectName("pcPrincipal");
    corpo->addWidget(pcPrincipal);
    btConfirmar = act_confirmar;
    btConfirmar->setObjectName("btConfirmar");
    btCancelar = act_cancelar;
    btCancelar->setObjectName("btCancelar");
    btAlterar = new QPushButton("Alterar", this);
    btAlterar->setObjectName("btAlterar");
    btAlterar->hide();

    MontaPaginas();
    MontaEmpresa();
    MontaBotoes();
    PreencheListas();

    // A valid tab_visivel leaves a single page; any other value, such as -1, keeps them all. Tabs
    // go from last to first so that the remaining indexes stay valid. QTabWidget does not delete a
    // removed page, so its controls still load and still take part in the confirmation.
    if (tab_visivel >= 0 && tab_visivel < pcPrincipal->count()) {
        QWidget* fica = pcPrincipal->widget(tab_visivel);
        for (int i = pcPrincipal->count() - 1; i >= 0; --i)
            if (pcPrincipal->widget(i) != fica) pcPrincipal->removeTab(i);
        pcPrincipal->setCurrentIndex(0);
    }

    // Confirma can throw more than EAbort, for instance from the database, and an exception must
    // not escape into Qt's event loop, so the click goes through RunGuarded.
    connect(btConfirmar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    resize(1100, 720);
}

// Only the layout records are deleted here. The widgets they point to belong to their Qt parents
// and are destroyed with the window.
TfrmConfiguracao::~TfrmConfiguracao() {
    for (PaginaTela* p : paginas_) delete p;
    for (auto& [nome, g] : gruposNFe_) delete g;
}

void TfrmConfiguracao::MontaPaginas() {
    // Pages are created in the order of the Pagina enumeration, so an enumerator serves both as
    // tab index and as position in paginas_. Hiding a tab keeps that correspondence, while leaving
    // a page out of the loop would shift the ones after it.
    for (int i = 0; i < QuantidadePaginas; ++i) {
        auto* p = new PaginaTela;
        auto* rolagem = new QScrollArea(pcPrincipal);
        rolagem->setWidgetResizable(true);
        p->aba = new QWidget;
        p->aba->setObjectName(Q(std::string("ts") + TituloPagina(vantre::Pagina(i))));
        auto* v = new QVBoxLayout(p->aba);
        // The page stacks a free area, topo, over the grid of controls; the stretch below them
        // keeps both at the top when the window is taller than the content.
        p->topo = new QVBoxLayout;
        v->addLayout(p->topo);
        p->grade = new QGridLayout;
        v->addLayout(p->grade);
        v->addStretch(1);
        rolagem->setWidget(p->aba);
        pcPrincipal->addTab(rolagem, TituloPagina(vantre::Pagina(i)));
        paginas_.push_back(p);
    }
    // The night-club page has no tab.
    pcPrincipal->setTabVisible(int(vantre::Pagina::CasaNoturna), false);
    MontaPaginaNFe();
    for (const auto& c : ChavesConfiguracao())
        if (!SemControleProprio(c.chave)) MontaControle(c);

    // These three boxes are members and are not entered in controles_, so Controle("TEF_REQ")
    // finds nothing. FormShow and Gravacoes therefore read and write them directly, and a change
    // to one of these keys has to be made in both.
    PaginaTela& tef = *paginas_[size_t(vantre::Pagina::TEF)];
    TEFTransmissao = new QLineEdit(tef.aba);
    TEFTransmissao->setObjectName("TEFTransmissao");
    TEFRecepcao = new QLineEdit(tef.aba);
    TEFRecepcao->setObjectName("TEFRecepcao");
    TEfVias = new QLineEdit(tef.aba);
    TEfVias->setObjectName("TEfVias");
    Adiciona(tef, "Pasta de envio (req)", TEFTransmissao);
    Adiciona(tef, "Pasta de resposta (resp)", TEFRecepcao);
    Adiciona(tef, "Vias do comprovante", TEfVias);
}

// Creates the control for one key according to its type and places it on its page. The switch
// leaves the control in w, and the lines after it register it, so a new type must set w and must
// not return early.
void TfrmConfiguracao::MontaControle(const ChaveConfiguracao& c) {
    const std::string chave = c.chave;
    PaginaTela& p = Destino(c.pagina, chave);
    QWidget* pagina = p.aba;
    TipoControle tipo = c.tipo;
    // These keys are stored as logical values but shown as a choice: the two charges as a
    // "Sim"/"Não" combo, SUPORTEESCPOS as a radio group whose first option means true. Gravacoes
    // and FormShow do the conversion. The control's name is still derived from the declared type.
    if (chave == "TAXAADICIONAL" || chave == "TAXAADICIONALCOMANDA") tipo = TipoControle::ComboTexto;
    if (chave == "SUPORTEESCPOS") tipo = TipoControle::Opcoes;
    const QString nome = NomeControle(chave, c.tipo);
    const QString rotulo = Q(c.titulo[0] ? c.titulo : chave);
    QWidget* w = nullptr;
    switch (tipo) {
        case TipoControle::Marca: {
            auto* ck = new QCheckBox(rotulo, pagina);
            w = ck;
            Adiciona(p, {}, ck);
            if (chave == "CKUTILIZAECF") {
                // "Utiliza ECF" alone issues no coupon: what else the closing needs for one.
                lbECFRequisitos = new QLabel(
                    Q("Para a venda emitir o cupom no ECF, além de \"Utiliza ECF\": marque \"Ocultar menu fiscal no "
                      "fechamento do cupom (Configure as opções em formas de pagamento)\" na página Geral (e, na "
                      "venda balcão, \"Emite Fiscal\" na página Balcão); em cada "
                      "forma de pagamento do cupom, marque \"Emite cupom fiscal\", escolha ECF e informe o \"Código "
                      "ECF\" da forma no ECF; e marque \"Índice de forma de pagamento com duas casas\" nesta página "
                      "quando o ECF numera as formas com dois dígitos (01, 02...)."),
                    pagina);
                lbECFRequisitos->setObjectName("lbECFRequisitos");
                lbECFRequisitos->setWordWrap(true);
                LinhaInteira(p, lbECFRequisitos);
            }
            break;
        }
        case TipoControle::Texto: {
            auto* e = new QLineEdit(pagina);
            // Keys that hold secrets are masked on screen only; Texto still returns the real
            // content, so saving is not affected.
            if (EhChaveSecreta(chave)) e->setEchoMode(QLineEdit::Password);
            e->setMaxLength(500);
            w = e;
            if (chave == "EDECFCHAVEEAD") {
                // The key's file, typed or chosen with a file box; what the page says of it below.
                auto* linha = new QWidget(pagina);
                auto* h = new QHBoxLayout(linha);
                h->setContentsMargins(0, 0, 0, 0);
                e->setParent(linha);
                h->addWidget(e, 1);
                auto* escolhe = new QPushButton("...", linha);
                escolhe->setObjectName("btECFChaveEAD");
                escolhe->setToolTip(Q("Escolher o arquivo PEM da chave privada da assinatura dos arquivos fiscais"));
                h->addWidget(escolhe);
                // The label, box and button need a row of their own, so a half-filled row is
                // closed first. The label takes grid column 0 and the container columns 1 to 3.
                if (p.coluna != 0) {
                    p.coluna = 0;
                    ++p.linha;
                }
                auto* l = new QLabel(rotulo, pagina);
                l->setBuddy(e);
                p.grade->addWidget(l, p.linha, 0);
                p.grade->addWidget(linha, p.linha++, 1, 1, 3);
                lbECFChaveEAD = new QLabel(pagina);
                lbECFChaveEAD->setObjectName("lbECFChaveEAD");
                lbECFChaveEAD->setWordWrap(true);
                LinhaInteira(p, lbECFChaveEAD);
                // Leaves before the common Adiciona, which would take the box out of its container
                // and place it a second time. w is already the line edit and not the container, so
                // Texto and DefineTexto work for this key as for the others.
                break;
            }
            Adiciona(p, rotulo, e);
            break;
        }
        case TipoControle::Inteiro: {
            auto* s = new QSpinBox(pagina);
            // Qt clamps a value outside this range when it is set, so a stored number above 999999
            // is shown as 999999.
            s->setRange(0, 999999);
            w = s;
            Adiciona(p, rotulo, s);
            break;
        }
        case TipoControle::Real: {
            auto* s = new QDoubleSpinBox(pagina);
            s->setDecimals(2);
            s->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));  // the decimal comma
            s->setRange(0, 99999999.99);
            w = s;
            Adiciona(p, rotulo, s);
            break;
        }
        case TipoControle::ComboIndice:
        case TipoControle::ComboTexto: {
            auto* cb = new QComboBox(pagina);
            for (const auto& item : ItensChave(chave)) cb->addItem(Q(item));
            const bool porTexto = tipo == TipoControle::ComboTexto;
            // Typing is allowed only in text combos that ComboEditavel names, and not in the two
            // service charge combos: their text is compared with "Sim" and "Não" when saving, so
            // nothing else may be entered.
            cb->setEditable(porTexto && ComboEditavel(chave) && chave.rfind("TAXAADICIONAL", 0) != 0);
            if (chave.rfind("TAXAADICIONAL", 0) == 0) cb->setCurrentIndex(1);  // design value "Não"
            w = cb;
            Adiciona(p, rotulo, cb);
            break;
        }
        case TipoControle::Opcoes: {
            std::vector<std::pair<std::string, std::string>> itens;
            int i = 0;
            // The options get the values "0", "1", "2" and so on, in list order, so the number
            // stored for the key is the position. Reordering the items of a key would change the
            // meaning of files already saved.
            for (const auto& item : ItensChave(chave)) itens.emplace_back(item, std::to_string(i++));
            auto* rg = new TRadioGroup(rotulo, itens, int(std::min<size_t>(itens.size(), 3)), pagina);
            w = rg;
            Adiciona(p, {}, rg, true);
            break;
        }
    }
    // The map entry is what makes the key reachable through Controle and everything built on it;
    // the object name serves lookups through findChild.
    w->setObjectName(nome);
    w->setProperty("chave", Q(chave));
    controles_[chave] = w;
}

// Returns null for a key without a control. The accessors below pass that through qobject_cast,
// which also gives null, so a wrong key or a control of another type raises no error: it reads as
// false, empty text, -1 or 0, and setting it does nothing.
QWidget* TfrmConfiguracao::Controle(const std::string& chave) const {
    auto it = controles_.find(chave);
    return it == controles_.end() ? nullptr : it->second;
}

QWidget* TfrmConfiguracao::ControleEmpresa(const std::string& coluna) const {
    auto it = camposEmpresa_.find(coluna);
    return it == camposEmpresa_.end() ? nullptr : it->second;
}

QWidget* TfrmConfiguracao::PaginaDe(vantre::Pagina p) const { return paginas_[size_t(p)]->aba; }

bool TfrmConfiguracao::Marcado(const std::string& chave) const {
    auto* ck = qobject_cast<QCheckBox*>(Controle(chave));
    return ck && ck->isChecked();
}
void TfrmConfiguracao::Marca(const std::string& chave, bool valor) {
    if (auto* ck = qobject_cast<QCheckBox*>(Controle(chave))) ck->setChecked(valor);
}

// Reads line edits, combos and whole-number boxes only. A check box, radio group or decimal box
// gives an empty text, which a caller cannot tell from an empty field.
std::string TfrmConfiguracao::Texto(const std::string& chave) const {
    QWidget* w = Controle(chave);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return S(e->text());
    if (auto* cb = qobject_cast<QComboBox*>(w)) return S(cb->currentText());
    if (auto* s = qobject_cast<QSpinBox*>(w)) return std::to_string(s->value());
    return {};
}
void TfrmConfiguracao::DefineTexto(const std::string& chave, const std::string& texto) {
    QWidget* w = Controle(chave);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(Q(texto));
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // An editable combo takes any text. A list-only one selects nothing when the text is not
        // among its items, leaving index -1, and RecuperaValoresXML relies on that to detect a
        // stored value the list does not know.
        if (cb->isEditable())
            cb->setCurrentText(Q(texto));
        else
            cb->setCurrentIndex(cb->findText(Q(texto)));  // a list-only combo selects the item of that text
    }
}

// Gives -1 when nothing is selected, as well as when the key has no combo or radio group.
int TfrmConfiguracao::Indice(const std::string& chave) const {
    QWidget* w = Controle(chave);
    if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->currentIndex();
    if (auto* rg = qobject_cast<TRadioGroup*>(w)) return rg->Indice();
    return -1;
}
void TfrmConfiguracao::DefineIndice(const std::string& chave, int indice) {
    QWidget* w = Controle(chave);
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // An index past the end clears the selection instead of keeping the previous one, which
        // would show a value that was not asked for.
        cb->setCurrentIndex(indice < cb->count() ? indice : -1);
    } else if (auto* rg = qobject_cast<TRadioGroup*>(w)) {
        // For an index outside the options the group receives the empty value, which matches none
        // of the "0", "1", ... given to it in MontaControle.
        if (indice >= 0 && indice < rg->Quantidade())
            rg->Botao(indice)->setChecked(true);
        else
            rg->DefineValor("");
    }
}

double TfrmConfiguracao::Numero(const std::string& chave) const {
    QWidget* w = Controle(chave);
    if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
    if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) return d->value();
    return 0;
}
void TfrmConfiguracao::DefineNumero(const std::string& chave, double valor) {
    QWidget* w = Controle(chave);
    // A whole-number box drops the decimals, so 2.9 is set as 2.
    if (auto* s = qobject_cast<QSpinBox*>(w)) s->setValue(int(valor));
    if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) d->setValue(valor);
}

// Appends the keys whose screen value is stored as it is. Keys marked explicita are left to
// Gravacoes, which converts them or takes them from another control, and keys without a control
// are skipped so that no empty value is written for them.
void TfrmConfiguracao::SalvaValoresXML(std::vector<GravacaoConfiguracao>& g) const {
    for (const auto& c : ChavesConfiguracao()) {
        if (c.explicita || !Controle(c.chave)) continue;
        const std::string k = c.chave;
        switch (c.tipo) {
            case TipoControle::Marca: g.push_back(GravacaoLogico(k, Marcado(k))); break;
            case TipoControle::Texto:
            case TipoControle::ComboTexto: g.push_back(GravacaoTexto(k, Texto(k))); break;
            case TipoControle::Inteiro: g.push_back(GravacaoInteiro(k, int(Numero(k)))); break;
            case TipoControle::Real: g.push_back(GravacaoReal(k, Numero(k))); break;
            case TipoControle::ComboIndice:
            case TipoControle::Opcoes: g.push_back(GravacaoInteiro(k, Indice(k))); break;
        }
    }
}

// The loading counterpart of SalvaValoresXML: both skip the same keys and must treat each type
// alike, or a value would come back different from what was saved.
void TfrmConfiguracao::RecuperaValoresXML(const TValoresConfiguracao& cfg) {
    for (const auto& c : ChavesConfiguracao()) {
        if (c.explicita || !Controle(c.chave)) continue;
        const std::string k = c.chave;
        switch (c.tipo) {
            case TipoControle::Marca: Marca(k, cfg.LerBoolean(k, false)); break;
            case TipoControle::Texto: DefineTexto(k, cfg.LerString(k, "")); break;
            case TipoControle::ComboTexto: {
                const std::string t = cfg.LerString(k, "");
                DefineTexto(k, t);
                auto* cb = qobject_cast<QComboBox*>(Controle(k));
                // The stored text is not in a list-only combo. It is shown as an extra item, so
                // that the operator sees it instead of a blank combo.
                if (cb && !cb->isEditable() && !t.empty() && cb->currentIndex() < 0) MostraValorDesconhecido(k, t);
                break;
            }
            case TipoControle::Inteiro:
            case TipoControle::Real: DefineNumero(k, cfg.LerFloat(k, 0)); break;
            case TipoControle::ComboIndice:
            case TipoControle::Opcoes: DefineIndiceGravado(k, cfg.LerNumeroGravado(k), StrToIntDef(c.padrao, 0)); break;
        }
    }
}

// Separates a missing number from an unusable one. For a list of three items, a missing key
// selects padrao, a stored 1 selects the second item, and a stored 5 or a text that is not a
// number is shown as unknown with what the file holds.
void TfrmConfiguracao::DefineIndiceGravado(const std::string& chave, const NumeroGravado& n, int padrao) {
    QWidget* w = Controle(chave);
    const int itens = qobject_cast<QComboBox*>(w)      ? qobject_cast<QComboBox*>(w)->count()
                      : qobject_cast<TRadioGroup*>(w) ? qobject_cast<TRadioGroup*>(w)->Quantidade()
                                                      : 0;
    if (n.estado == NumeroGravado::Ausente)
        DefineIndice(chave, padrao);
    else if (n.estado == NumeroGravado::Valido && n.valor >= 0 && n.valor < itens)
        DefineIndice(chave, n.valor);
    else
        MostraValorDesconhecido(chave, n.gravado);
}

void TfrmConfiguracao::MostraValorDesconhecido(const std::string& chave, const std::string& gravado) {
    const QString aviso = Q("valor desconhecido (" + gravado + ")");
    QWidget* w = Controle(chave);
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // The notice becomes the last item and is selected, so a list of three gives index 3.
        // Gravacoes reports that same 3 in the opening list and at confirmation, so it does not
        // count as a change until the operator picks another item.
        cb->addItem(aviso);
        cb->setCurrentIndex(cb->count() - 1);
    } else if (auto* rg = qobject_cast<TRadioGroup*>(w)) {
        rg->DefineValor("");
        const QString titulo = rg->title();
        rg->setTitle(titulo + " - " + aviso);
        // The first choice in the group puts the original title back, and the connection then
        // removes itself. The group is also the context object, so the handler cannot outlive it.
        connect(rg, &TRadioGroup::Escolhido, rg, [rg, titulo] { rg->setTitle(titulo); }, Qt::SingleShotConnection);
    }
    w->setToolTip(Q("O arquivo de configuração guarda \"" + gravado +
                    "\", que esta versão não conhece: o valor é mantido enquanto nenhuma opção for escolhida."));
}

// Lists what the screen would store now, without touching the file. The order is part of the
// contract: ATIVASATCARTAO must stay first, because Confirma saves the first entry separately, and
// the sequence must be the same on every call, because AlteracoesPendentes compares two lists
// entry by entry.
std::vector<GravacaoConfiguracao> TfrmConfiguracao::Gravacoes() const {
    std::vector<GravacaoConfiguracao> g = {GravacaoLogico("ATIVASATCARTAO", Marcado("CKSAT"))};
    const auto ordem = ChavesExplicitasEmOrdem(false);
    // The explicit keys are expected to begin with one key per printer role, so the number of
    // roles tells how many to take. A key inserted before them in that order would be written in
    // place of a printer.
    for (size_t i = 0; i < PapeisImpressora().size(); ++i) g.push_back(GravacaoTexto(ordem[i], Texto(ordem[i])));
    g.push_back(GravacaoLogico("TAXAADICIONAL", Texto("TAXAADICIONAL") == "Sim"));
    g.push_back(GravacaoLogico("TAXAADICIONALCOMANDA", Texto("TAXAADICIONALCOMANDA") == "Sim"));
    g.push_back(GravacaoInteiro("CBMODELOIMPGAVETA", Indice("CBMODELOIMPGAVETA")));
    // A charge that is switched off is stored as 0 whatever its box shows: with "Não" and 10,00 on
    // screen, 0 is written. The box itself is not changed.
    g.push_back(GravacaoReal("EDTXCOMANDA", Texto("TAXAADICIONALCOMANDA") == "Não" ? 0.0 : Numero("EDTXCOMANDA")));
    g.push_back(GravacaoReal("EDTXMESA", Texto("TAXAADICIONAL") == "Não" ? 0.0 : Numero("EDTXMESA")));
    for (const char* k : {"CBBALANCAPARITY", "CBBALANCASTOPBITS", "CBBALANCAMODELO", "CBBALANCAHANDSHAKING"})
        g.push_back(GravacaoInteiro(k, Indice(k)));
    // The first option, index 0, is ESC/POS. FormShow makes the reverse conversion, true to 0 and
    // false to 1, and the two must agree.
    const bool escpos = Indice("SUPORTEESCPOS") == 0;
    g.push_back(GravacaoLogico("SUPORTEESCPOS", escpos));
    g.push_back(GravacaoLogico("IMPRIMIRITENSCOMANDA", Marcado("CBITENS")));
    // Only the settings of the chosen kind of printing enter the list, so those of the other kind
    // are not written. Switching the option also changes which keys are present, which by itself
    // makes the list differ from the opening one.
    if (escpos) {
        g.push_back(GravacaoInteiro("MODELONAOFISCAL", Indice("MODELONAOFISCAL")));
        for (const char* k : {"LINHASENTREEXTRATOS", "COLUNAS", "ESPACOENTRELINHAS", "LARGURACODIGOBARRA"})
            g.push_back(GravacaoInteiro(k, int(Numero(k))));
    } else {
        g.push_back(GravacaoLogico("EXIBIRPREVIEWEXTRATO", Marcado("EXIBIRPREVIEWEXTRATO")));
        for (const char* k : {"LARGURA", "MARGEMTOPO", "MARGEMRODAPE", "MARGEMESQUERDA", "MARGEMDIREITA"})
            g.push_back(GravacaoInteiro(k, int(Numero(k))));
    }
    g.push_back(GravacaoTexto("TEF_REQ", S(TEFTransmissao->text())));
    g.push_back(GravacaoTexto("TEF_REP", S(TEFRecepcao->text())));
    g.push_back(GravacaoTexto("TEF_VIAS", S(TEfVias->text())));
    g.push_back(GravacaoInteiro("TEF_TIPO", Indice("CBXGP")));
    g.push_back(GravacaoLogico("CKCAIXA_GARCOM", Marcado("CKCAIXA_GARCOM")));
    g.push_back(GravacaoLogico("CKFECHAMENTOCAIXAEMAIL", Marcado("CKFECHAMENTOCAIXAEMAIL")));
    SalvaValoresXML(g);
    return g;
}

void TfrmConfiguracao::PreencheListas() {
    // The printer combos list the queues of the system's printing service.
    std::vector<std::string> filas;
    // A failure of the printing service must not keep the settings from opening: the queue list
    // stays empty and the combos keep their other items.
    try {
        filas = CupsPrinterQueue()->Printers();
    } catch (const std::exception&) {
    }
    for (const auto& papel : PapeisImpressora())
        if (auto* cb = qobject_cast<QComboBox*>(Controle(papel.chaveImpressora)))
            for (const auto& f : filas) cb->addItem(Q(f));
    if (auto* cb = qobject_cast<QComboBox*>(Controle("CBPORTAIMPGAVETA")))
        for (const auto& f : filas) cb->addItem(Q(f));
    // The fiscal printer's port: the serial devices, then the queues as the device layer names
    // them; any other port the device layer opens may be typed.
    if (auto* cb = qobject_cast<QComboBox*>(Controle("CBECFPORTA"))) {
        // Serial devices already among the combo's fixed items are not added twice.
        for (const auto& serial : PortasSeriaisLinux())
            if (cb->findText(Q(serial)) < 0) cb->addItem(Q(serial));
        for (const auto& f : filas) cb->addItem(Q("RAW:" + f));
        cb->setToolTip(Q("Uma porta serial (/dev/ttyS0, /dev/ttyUSB0, COM1), uma fila de impressão (RAW:nome_da_fila), "
                         "TCP:endereço:porta, o caminho de um arquivo ou \"Procurar\"."));
    }

    const int emp = ProjetoAtual().iEmp;
    // Fills the combo of a company column from a query whose first field is the number and second
    // the text shown. The number goes in as item data, so it can be read without depending on
    // position or description. A column without a combo is skipped before the query runs.
    auto preenche = [&](const char* coluna, const std::string& sql, const VariantArray& parametros) {
        auto* cb = qobject_cast<QComboBox*>(ControleEmpresa(coluna));
        if (!cb) return;
        cb->clear();
        // The blank first item carries a null value, so the operator can leave the column without
        // a choice.
        cb->addItem("", QVariant());
        TQuery q;
        AbreSQL(q, sql, parametros);
        for (q.First(); !q.Eof(); q.Next())
            cb->addItem(Q(q.Field(1).AsString()), QVariant(q.Field(0).AsInteger()));
    };
    preenche("crt_codigo", "select distinct crt_codigo, crt_descricao from regime_tributario order by crt_codigo", {});
    // Only the login company's accounts and bank accounts.
    preenche("id_conta_padrao_cpagar_nfe",
             "select distinct id_conta, descricao from conta where id_empresa = :emp order by id_conta", {emp});
    preenche("id_contacorrente_caixa",
             "select id_contacorrente, coalesce(titular, descricao, '') from contacorrente where id_empresa = :emp "
             "order by id_contacorrente",
             {emp});
}

void TfrmConfiguracao::showEvent(QShowEvent* event) {
    TfrmPadrao::showEvent(event);
    // Qt sends a show event whenever the window appears again, so the flag keeps a later show from
    // reloading the values over what the operator has typed.
    if (!mostrado_) {
        mostrado_ = true;
        RunGuarded([this] { FormShow(); });
    }
}

// Loads the screen in layers: the file's values, fallbacks for what came out empty, then the
// company row and what depends on it. The opening list is taken at the end, so a new step that
// alters a control belongs before it.
void TfrmConfiguracao::FormShow() {
    // Also set here because FormShow can be called without a show event; a later show then does
    // not load again, and AlteracoesPendentes takes the screen as loaded.
    mostrado_ = true;
    carregando_ = true;
    // The destructor clears carregando_ on every way out, including an exception, so the form
    // cannot remain marked as loading.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{carregando_};
    pcPrincipal->setCurrentIndex(0);
    DefineTexto("EDNFCEFORMATOALERTA", "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");

    TValoresConfiguracao cfg(ArquivoCFG());
    if (cfg.Ilegivel())
        MessageBox("O arquivo de configuração desta estação (" + cfg.Arquivo() + ") não pôde ser lido:\n" +
                       cfg.MotivoIlegivel() +
                       "\n\nA tela mostra as configurações padrão; ao confirmar, um novo arquivo será gravado no lugar.",
                   "Atenção", DialogIcon::Warning);
    if (!cfg.SegredosIlegiveis().empty()) {
        std::string lista;
        for (const auto& k : cfg.SegredosIlegiveis()) lista += "\n  " + k;
        MessageBox("As senhas e códigos abaixo não puderam ser lidos com a chave desta instalação "
                   "(CONF/INSTALACAO.INI) e aparecem vazios:" +
                       lista +
                       "\n\nCopie o arquivo da primeira estação de trabalho ou informe-os novamente; enquanto não "
                       "forem informados, os gravados não são alterados.",
                   "Atenção", DialogIcon::Warning);
    }

    // Printer roles, service-charge percentages and flags, the copied check boxes.
    for (const auto& papel : PapeisImpressora()) DefineTexto(papel.chaveImpressora, cfg.LerString(papel.chaveImpressora, ""));
    DefineNumero("EDTXCOMANDA", cfg.LerFloat("EDTXCOMANDA", 0));
    DefineNumero("EDTXMESA", cfg.LerFloat("EDTXMESA", 0));
    // Only true is applied; otherwise the combo keeps the "Não" selected when it was built.
    if (cfg.LerBoolean("TAXAADICIONAL", false)) DefineTexto("TAXAADICIONAL", "Sim");
    if (cfg.LerBoolean("TAXAADICIONALCOMANDA", false)) DefineTexto("TAXAADICIONALCOMANDA", "Sim");
    Marca("CBITENS", cfg.LerBoolean("IMPRIMIRITENSCOMANDA", false));
    Marca("CKSAT", cfg.LerBoolean("ATIVASATCARTAO", false));
    Marca("CKCAIXA_GARCOM", cfg.LerBoolean("CKCAIXA_GARCOM", false));
    Marca("CKFECHAMENTOCAIXAEMAIL", cfg.LerBoolean("CKFECHAMENTOCAIXAEMAIL", false));
    for (const char* k : {"CBMODELOIMPGAVETA", "CBBALANCAPARITY", "CBBALANCASTOPBITS", "CBBALANCAMODELO",
                          "CBBALANCAHANDSHAKING"})
        DefineIndiceGravado(k, cfg.LerNumeroGravado(k), 0);

    RecuperaValoresXML(cfg);

    // Fallbacks for the scale, applied after the file is read so that they fill only what it left
    // empty or unselected. The timeout cannot tell a missing key from a stored 0, so both become
    // 2000.
    if (Texto("CBBALANCAPORTASERIAL").empty()) DefineTexto("CBBALANCAPORTASERIAL", "COM1");
    if (Indice("CBBALANCABAUD") < 0) DefineTexto("CBBALANCABAUD", "9600");
    if (Indice("CBBALANCADATABITS") < 0) DefineTexto("CBBALANCADATABITS", "8");
    if (Numero("EDBALANCATIMEOUT") == 0) DefineNumero("EDBALANCATIMEOUT", 2000);

    // The card-payment folders and copies as saved (their design values when missing).
    TEFTransmissao->setText(Q(cfg.LerString("TEF_REQ", "")));
    TEFRecepcao->setText(Q(cfg.LerString("TEF_REP", "")));
    TEfVias->setText(Q(cfg.LerString("TEF_VIAS", "02")));

    // A missing company row only gives a warning: the workstation's settings can still be edited,
    // which is why later steps test Aberto() before using the row.
    if (!Empresa->Abre(ProjetoAtual().iEmp))
        MessageBox("Empresa " + std::to_string(ProjetoAtual().iEmp) + " não encontrada(o)!", "Atenção",
                   DialogIcon::Warning);
    MostraEmpresa();
    btAlterarClick();
    // The web services of a fresh workstation are the company's state's.
    if (Trim(Texto("CBNFCEUF")).empty() && Empresa->Aberto()) DefineTexto("CBNFCEUF", Trim(Empresa->Texto("est_003")));

    // A file without this key is treated as ESC/POS.
    DefineIndice("SUPORTEESCPOS", cfg.LerBoolean("SUPORTEESCPOS", true) ? 0 : 1);
    DefineIndiceGravado("MODELONAOFISCAL", cfg.LerNumeroGravado("MODELONAOFISCAL"), 1);
    DefineNumero("LINHASENTREEXTRATOS", cfg.LerInteger("LINHASENTREEXTRATOS", 3));
    DefineNumero("COLUNAS", cfg.LerInteger("COLUNAS", 48));
    for (const char* k : {"ESPACOENTRELINHAS", "LARGURACODIGOBARRA", "LARGURA", "MARGEMTOPO", "MARGEMRODAPE",
                          "MARGEMESQUERDA", "MARGEMDIREITA"})
        DefineNumero(k, cfg.LerInteger(k, 0));
    Marca("EXIBIRPREVIEWEXTRATO", cfg.LerBoolean("EXIBIRPREVIEWEXTRATO", false));

    // Trim makes a value of spaces count as empty, so it receives the default too.
    if (Trim(Texto("EDNFCEAGUARDAR")).empty()) DefineTexto("EDNFCEAGUARDAR", "1");
    if (Trim(Texto("EDNFCETENTATIVAS")).empty()) DefineTexto("EDNFCETENTATIVAS", "5");
    if (Trim(Texto("EDNFCEINTERVALO")).empty()) DefineTexto("EDNFCEINTERVALO", "1");
    if (Trim(Texto("EDNFCETIMEOUT")).empty()) DefineTexto("EDNFCETIMEOUT", "20");
    if (Trim(Texto("EDSATVERSAOLAYOUT")).empty()) DefineTexto("EDSATVERSAOLAYOUT", "00.07");

    // With the single delivery fee off the company's fee is 0.
    if (!Marcado("CKTAXADELIVERYPADRAO") && Empresa->Aberto()) {
        Empresa->DefineValor("taxadeliverypadrao", 0.0);
        MostraEmpresa();
    }
    // Remembered so that Confirma can recognise the option going from on to off during this
    // session, which is different from its simply being off.
    ocultarMenuFiscalAoAbrir_ = Marcado("CKOCULTAR_MENU_FISCAL");
    HabilitaCampos();
    pcNFe->setCurrentIndex(0);
    MostraDadosCertificado();
    MostraSituacaoChaveEAD();
    // The exception is shown and not passed on, because the lines after it must still run: without
    // the opening list, every setting would look changed.
    try {
        ConfiguraComponenteNFe();
    } catch (const std::exception& e) {
        ShowException(e);  // the screen is loaded already
    }
    // Taken last, so the defaults filled in above belong to the starting point. A timeout that was
    // empty and became "20" is therefore no pending change, and closing the screen right away asks
    // nothing.
    gravacoesAoAbrir_ = Gravacoes();
}

void TfrmConfiguracao::btAlterarClick() {
    if (pcPrincipal->currentIndex() == int(vantre::Pagina::Empresa))
        if (QWidget* w = ControleEmpresa("emp_002")) w->setFocus();
}

void TfrmConfiguracao::btCancelarClick() { reject(); }

// Compares values and does not track edits: ticking a box makes one entry differ, and clearing it
// again makes the lists equal, so no question is asked. It is false before loading, when there is
// no opening list yet, and after a confirmation, which sets Tag to 1.
bool TfrmConfiguracao::AlteracoesPendentes() const {
    return mostrado_ && Tag != 1 && ((Empresa->Aberto() && Empresa->Alterado()) || Gravacoes() != gravacoesAoAbrir_);
}

// Qt also calls this for the Esc key and the window's close button, so the question covers every
// way of leaving without confirming. "No" is the default answer and keeps the form open.
void TfrmConfiguracao::reject() {
    if (AlteracoesPendentes() &&
        MessageBox("Existem alterações que não foram salvas. Deseja sair sem salvá-las?", "Atenção",
                   DialogIcon::Question, DialogButtons::YesNo, DialogResult::No) != DialogResult::Yes)
        return;
    QDialog::reject();
}

// Returns true only when everything was saved. A refusal in Confirma arrives as EAbort with its
// message already shown, so the form just stays open; other exceptions go on to the caller. The
// reload runs last, when the file and the database already hold the new values.
bool TfrmConfiguracao::btConfirmarClick() {
    if (MessageBox("Confirma as alterações?", "ATENÇÃO", DialogIcon::Question, DialogButtons::YesNo,
                   DialogResult::No) != DialogResult::Yes)
        return false;
    try {
        Confirma();
    } catch (const EAbort&) {
        return false;
    }
    Tag = 1;
    accept();
    RecarregaConfiguracoes();
    return true;
}

// Runs in stages: checks on the screen, a first save with one key, printer and SAT checks, a
// second save with the other keys, the backup check, and finally the database. A refusal stops at
// its stage, and what earlier stages saved remains in the file, so moving a check changes what is
// stored when it fails.
void TfrmConfiguracao::Confirma() {
    // Shows the message, moves the focus to the field concerned and throws, so a call to recusa
    // never returns and the lines after it can assume the condition holds.
    auto recusa = [](const std::string& texto, const std::string& titulo, QWidget* foco) {
        MessageBox(texto, titulo, DialogIcon::Warning);
        if (foco) foco->setFocus();
        throw EAbort();
    };
    TRegistroEmpresa& e = *Empresa;
    // Equal numbers are refused as well: 1 to 100 passes, 100 to 100 does not. The check needs the
    // company row and is skipped without it.
    if (e.Aberto() && e.Valor("numero_comanda_inicio").AsInteger() >= e.Valor("numero_comanda_fim").AsInteger())
        recusa("O número final das comandas deve ser maior que o número inicial!", "Atenção",
               ControleEmpresa("numero_comanda_fim"));
    if (Marcado("CKCOUVERTCOMANDA") && Trim(Texto("EDMENSAGEMCOUVERTCOMANDA")).empty())
        recusa("É necessário informar a mensagem do couvert!", "Atenção", Controle("EDMENSAGEMCOUVERTCOMANDA"));
    if (Marcado("CKCOUVERTMESA") && Trim(Texto("EDMENSAGEMCOUVERTMESA")).empty())
        recusa("É necessário informar a mensagem do couvert!", "Atenção", Controle("EDMENSAGEMCOUVERTMESA"));

    const bool coletivo = e.Valor("b_pdv_coletivo").AsBoolean();
    const bool individual = e.Valor("b_pdv_nao_coletivo").AsBoolean();
    const bool garcom = Marcado("CKCAIXA_GARCOM");
    // The three-way conflict is tested first, because the tests for two options would also match
    // it and show the less complete message. The individual register excludes the other two
    // options, while the collective one and the waiter's computer may be on together.
    if (coletivo && garcom && individual)
        recusa("NÃO É POSSIVEL DEIXAR O PDV COLETIVO SELECIONADO E O MICRO DO GARCOM SELECIONADO E CAIXA INDIVIDUAL, "
               "POR FAVOR SELECIONE APENAS UMA OPÇÃO",
               "ALERTA", nullptr);
    if (coletivo && individual)
        recusa("NÃO É POSSIVEL DEIXAR O PDV COLETIVO SELECIONADO E O CAIXA INDIVIDUAL, POR FAVOR SELECIONE APENAS UMA "
               "OPÇÃO",
               "ALERTA", nullptr);
    if (garcom && individual)
        recusa("NÃO É POSSIVEL DEIXAR MICRO DO GARCOM E O CAIXA INDIVIDUAL, POR FAVOR SELECIONE APENAS UMA OPÇÃO",
               "ALERTA", nullptr);
    // With none of the three chosen the collective register becomes the default. The record is
    // changed directly, so the fields are shown again to match it.
    if (e.Aberto() && !coletivo && !garcom && !individual) {
        e.DefineValor("b_pdv_coletivo", true);
        MostraEmpresa();
    }

    if (e.Aberto() && e.Valor("utiliza_ifood").AsBoolean()) {
        const std::pair<const char*, const char*> campos[] = {{"cliente_id_ifood", "client_id"},
                                                              {"cliente_secret_ifood", "client_secret"},
                                                              {"username_ifood", "username"},
                                                              {"password_ifood", "password"}};
        // Stops at the first blank credential, in this order, and puts the focus on its field; the
        // second name in each pair is the one used in the message.
        for (const auto& [coluna, nome] : campos)
            if (Trim(e.Texto(coluna)).empty())
                recusa(std::string("É necessário informar o ") + nome + " do IFood!", "Alerta", ControleEmpresa(coluna));
    }

    // Each step below rewrites the file once; the store is read again now, so a key another
    // program wrote since the screen opened is kept.
    // Only the values the operator changed are written (and the keys the file lacks), into the
    // store as it is now: a key another program wrote since the screen opened is kept.
    TValoresConfiguracao cfg(ArquivoCFG());
    const std::vector<GravacaoConfiguracao> agora = Gravacoes();
    // The first entry is ATIVASATCARTAO, saved on its own before the printer and SAT checks, so it
    // is kept even if one of them refuses.
    cfg.AplicaAlteradas({agora.front()}, gravacoesAoAbrir_);
    cfg.Salva();

    for (const auto& papel : PapeisImpressora()) {
        const std::string p = papel.papel;
        // These three roles are not required to have a settings file of their own.
        if (p == "SALAO" || p == "AMBIENTE" || p == "NFCE") continue;
        // Index 1 of the mode is ESC/POS. Such a printer needs the file CONF/IMP_ followed by the
        // role's name and .xml; only its existence is tested, not its content.
        if (Indice(papel.chaveModo) != 1) continue;
        if (std::filesystem::exists(ProgramFolder::File("CONF/IMP_" + p + ".xml"))) continue;
        recusa(std::string("A impressora ") + papel.rotulo +
                   " foi definida como ESC/POS porém esta não foi configurada! Faça a configuração antes de continuar",
               "Atenção", Controle(papel.chaveModo));
    }
    // The second SAT type, index 1, works through two folders and needs both. The page is brought
    // forward first, since focus on a field of a hidden page would not be seen.
    if (Marcado("CKUTILIZASAT") && Indice("RGTIPOSISSAT") == 1 &&
        (Trim(Texto("EDMFEINPUT")).empty() || Trim(Texto("EDMFEOUTPUT")).empty())) {
        pcPrincipal->setCurrentIndex(int(vantre::Pagina::SAT));
        recusa("Dados do integrador MFE não informados!", "Atenção", Controle("EDMFEINPUT"));
    }

    // Everything after the first entry, which was applied above. The same opening list is used for
    // comparison, so values the operator did not touch are not written over newer ones in the
    // file.
    cfg.AplicaAlteradas({agora.begin() + 1, agora.end()}, gravacoesAoAbrir_);
    cfg.Salva();

    if (Trim(Texto("EDREPOSITORIOBKP")).empty() && Marcado("CKBACKUPAUTOMATICO"))
        recusa("O diretório do backup não pode ser vazio, se tiver marcado a opção executar Backup Automaticamente "
               "nesse computador, Por favor define um local para o backup ser executado",
               "alerta", Controle("EDREPOSITORIOBKP"));

    // The payment forms lose their fiscal choice only when this confirmation switches "Ocultar
    // menu fiscal" off, once every check has passed, together with the company row.
    TTransacao t;
    if (ocultarMenuFiscalAoAbrir_ && !Marcado("CKOCULTAR_MENU_FISCAL"))
        ExecutaSQLParametros("update formapgto set emite_fiscal = false, tipo_fiscal = 0 where emp_001 = :emp",
                             VariantArray{ProjetoAtual().iEmp});
    // The company row and the change to the payment forms are committed together, so an exception
    // before Commit leaves neither confirmed. The configuration file is already saved by then and
    // is not part of the transaction.
    Empresa->Post();
    t.Commit();
    // The saved state becomes the new reference, so another confirmation on this form does not
    // clear the payment forms again.
    ocultarMenuFiscalAoAbrir_ = Marcado("CKOCULTAR_MENU_FISCAL");
}

}  // namespace vantre
