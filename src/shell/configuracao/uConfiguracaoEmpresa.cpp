// The settings screen's company fields: their controls, the row's handlers, the lookups and the
// e-mail test.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Text.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/EmpresaConfiguracao.h"
#include "shell/configuracao/ServicosConfiguracao.h"
#include "shell/configuracao/uConfiguracao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/tools/Email.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {
// Qt reads and writes std::string as UTF-8, so accented titles and values survive the trip through
// Q and S.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Gives the label and stored value of each choice of a list column. The value's type matters: the
// combo keeps numbers as integers and "C" or "R" as text, and the change handler writes back the
// same type. A column not named here gets an empty list.
std::vector<std::pair<std::string, Variant>> ItensFixos(const std::string& coluna) {
    if (coluna == "emp_012") return {{"CNPJ", 1}, {"CPF", 2}, {"Outros", 3}};
    if (coluna == "ramo_atividade") return {{"RESTAURANTES", 0}, {"LOJAS", 1}};
    if (coluna == "tipo_calculo_juros")
        return {{"Juros simples", 1},
                {"Juros composto", 2},
                {"Juros com mora (valor fixo)", 3},
                {"Juros com mora (percentual)", 4}};
    if (coluna == "campo_doc_cliente_cnoturna") return {{"CPF", "C"}, {"RG", "R"}};
    return {};
}
}  // namespace

// Builds one control per entry of CamposEmpresa and connects it to the company record. An edit
// goes through DefineValor and, except for decimals, EmpresaAlterada, which redraws the page. The
// workstation keys' controls must already exist, because the switches below are looked up with
// Controle and a missing one is silently left unconnected.
void TfrmConfiguracao::MontaEmpresa() {
    // One grid per page, made when its first field turns up, and the next free row of each.
    // std::map keeps its elements in place, so the row pointer taken below stays valid while other
    // pages are added.
    std::map<vantre::Pagina, QGridLayout*> grades;
    std::map<vantre::Pagina, int> linhas;
    // A field of a group of an inner page goes on a row of its own below the group's keys.
    auto linhaNova = [](PaginaTela& g) -> int& {
        // A non-zero column means the row is already started. At row 4, column 2, the field goes
        // to row 5, column 0. The row is returned by reference so that the caller's increment
        // moves the group's own counter.
        if (g.coluna) {
            g.coluna = 0;
            ++g.linha;
        }
        return g.linha;
    };
    for (const auto& c : CamposEmpresa()) {
        const std::string coluna = c.coluna;
        QWidget* pagina = PaginaDe(c.pagina);
        PaginaTela& destino = Destino(c.pagina, coluna);
        QGridLayout* grade = nullptr;
        int* linhaDestino = nullptr;
        // Destino answers either the page itself or one of its inner groups. Comparing addresses
        // tells them apart: a group brings its own grid and row counter, while the page itself
        // uses the grid built here.
        if (&destino != paginas_[size_t(c.pagina)]) {
            pagina = destino.aba;
            grade = destino.grade;
            linhaDestino = &linhaNova(destino);
        } else {
            auto& g = grades[c.pagina];
            if (!g) {
                auto* grupo = new QWidget(pagina);
                grupo->setObjectName(Q(std::string("gbEmpresa") + TituloPagina(c.pagina)));
                g = new QGridLayout(grupo);
                paginas_[size_t(c.pagina)]->topo->addWidget(grupo);
            }
            grade = g;
            linhaDestino = &linhas[c.pagina];
        }
        QWidget* w = nullptr;
        switch (c.tipo) {
            case TipoCampoEmpresa::Texto:
            case TipoCampoEmpresa::Senha: {
                auto* e = new QLineEdit(pagina);
                // A size of zero sets no limit of its own and leaves Qt's default.
                if (c.tamanho) e->setMaxLength(c.tamanho);
                if (c.tipo == TipoCampoEmpresa::Senha) e->setEchoMode(QLineEdit::Password);
                // Upper-cases while the operator types. setText emits textChanged but not
                // textEdited, so this does not call itself; it also moves the cursor to the end,
                // hence the saved position.
                if (coluna == "identificador") connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                        const int pos = e->cursorPosition();
                        e->setText(t.toUpper());
                        e->setCursorPosition(pos);
                    });
                connect(e, &QLineEdit::editingFinished, this, [this, coluna, e] {
                    // editingFinished comes on Enter or when the focus leaves, even with the text
                    // unchanged. The flag is up while MostraEmpresa fills the controls, and
                    // nothing may be written back then.
                    if (mostrandoEmpresa_) return;
                    Empresa->DefineValor(coluna, S(e->text()));
                    EmpresaAlterada(coluna);
                });
                w = e;
                break;
            }
            case TipoCampoEmpresa::Inteiro: {
                auto* e = new QLineEdit(pagina);
                // With a validator, Qt holds editingFinished back while the text is not
                // acceptable. Without one, the handler below always runs and can explain the error
                // itself.
                e->setValidator(nullptr);
                if (coluna == "emp_001") e->setReadOnly(true);
                connect(e, &QLineEdit::editingFinished, this, [this, coluna, e] {
                    if (mostrandoEmpresa_) return;
                    const std::string t = Trim(S(e->text()));
                    // A cleared field is stored as Null, not as zero.
                    Variant v = Variant(Null);
                    if (!t.empty()) {
                        try {
                            v = std::stoi(t);
                        } catch (const std::exception&) {
                            MessageBox("'" + t + "' não é um número inteiro válido.", "Atenção", DialogIcon::Warning);
                            // Nothing was stored, so redrawing from the record puts the last good
                            // value back in the field.
                            MostraEmpresa();
                            return;
                        }
                    }
                    Empresa->DefineValor(coluna, v);
                    EmpresaAlterada(coluna);
                });
                w = e;
                break;
            }
            case TipoCampoEmpresa::Real: {
                auto* s = new QDoubleSpinBox(pagina);
                s->setDecimals(2);
            s->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));  // the decimal comma
                s->setRange(0, 99999999.99);  // no minus key
                // Runs at each change of value, also while typing. It does not call
                // EmpresaAlterada, so the page is not redrawn under the operator's cursor.
                connect(s, &QDoubleSpinBox::valueChanged, this, [this, coluna](double v) {
                    if (mostrandoEmpresa_) return;
                    Empresa->DefineValor(coluna, v);
                });
                w = s;
                break;
            }
            case TipoCampoEmpresa::Marca:
            case TipoCampoEmpresa::MarcaSN: {
                auto* ck = new QCheckBox(Q(c.titulo), pagina);
                // The two kinds of check box look alike but store differently: MarcaSN writes the
                // text "S" or "N", Marca a boolean. MostraEmpresa makes the same distinction when
                // reading.
                const bool sn = c.tipo == TipoCampoEmpresa::MarcaSN;
                connect(ck, &QCheckBox::toggled, this, [this, coluna, sn](bool v) {
                    if (mostrandoEmpresa_) return;
                    Empresa->DefineValor(coluna, sn ? Variant(v ? "S" : "N") : Variant(v));
                    EmpresaAlterada(coluna);
                });
                w = ck;
                break;
            }
            case TipoCampoEmpresa::Lista: {
                auto* cb = new QComboBox(pagina);
                // The items go in before the signal is connected. Adding the first one moves the
                // index from -1 to 0, which would otherwise store a value nobody chose.
                for (const auto& [texto, valor] : ItensFixos(coluna))
                    cb->addItem(Q(texto), valor.GetKind() == Variant::Kind::Text ? QVariant(Q(valor.AsString()))
                                                                                  : QVariant(valor.AsInteger()));
                connect(cb, &QComboBox::currentIndexChanged, this, [this, coluna, cb](int) {
                    if (mostrandoEmpresa_) return;
                    const QVariant d = cb->currentData();
                    // With nothing selected, currentData is invalid and the column becomes Null.
                    // Otherwise the type of the item's data decides between text and integer.
                    Variant v = !d.isValid() || d.isNull() ? Variant(Null)
                                : d.typeId() == QMetaType::QString ? Variant(S(d.toString()))
                                                                   : Variant(d.toInt());
                    Empresa->DefineValor(coluna, v);
                    EmpresaAlterada(coluna);
                });
                w = cb;
                break;
            }
        }
        // The object name and the map entry both use the column name, which ties the control to
        // its column.
        w->setObjectName(Q(coluna));
        camposEmpresa_[coluna] = w;
        int& linha = *linhaDestino;
        // A check box carries its own title and spans all three columns. Other fields put a label
        // in column 0 and the control in column 1, leaving column 2 for a lookup button.
        if (qobject_cast<QCheckBox*>(w)) {
            grade->addWidget(w, linha++, 0, 1, 3);
        } else {
            grade->addWidget(new QLabel(Q(c.titulo), pagina), linha, 0);
            grade->addWidget(w, linha++, 1);
        }
        // Adds a button beside the field just placed. The row counter has already moved on, so the
        // button goes one row back: for a field in row 6 the counter is 7 and the button lands in
        // row 6, column 2.
        auto botao = [&](const char* nome, const char* texto, void (TfrmConfiguracao::*acao)()) {
            auto* b = new QPushButton(texto, pagina);
            b->setObjectName(nome);
            connect(b, &QPushButton::clicked, this, [this, acao] { RunGuarded([this, acao] { (this->*acao)(); }); });
            grade->addWidget(b, linha - 1, 2);
        };
        if (coluna == "cep_002") botao("btPesquisaCep", "...", &TfrmConfiguracao::PesquisaCep);
        if (coluna == "cid_001") botao("btPesquisaCidade", "...", &TfrmConfiguracao::PesquisaCidade);
        if (coluna == "id_conta_padrao_cpagar_nfe")
            botao("btPesquisaContaPagar", "...", &TfrmConfiguracao::PesquisaContaPagar);
        if (coluna == "senhasmtp") botao("btTestarEnvio", "Testar envio", &TfrmConfiguracao::btTestarEnvioClick);
    }
    // The default CFOP of an outgoing NF-e is a workstation key with a lookup of its own.
    {
        PaginaTela& g = Destino(vantre::Pagina::NFe, "EDNFECFOPSAIDAPADRAO");
        auto* b = new QPushButton("Pesquisar CFOP", g.aba);
        b->setObjectName("btPesquisaCFOP");
        connect(b, &QPushButton::clicked, this, [this] { RunGuarded([this] { PesquisaCFOP(); }); });
        // linhaNova leaves any row already started and the increment takes the row for the button,
        // so the label below lands on the next one. That label is filled later by MostraEmpresa
        // and EmpresaAlterada, which find it by its object name.
        g.grade->addWidget(b, linhaNova(g)++, 1);
        auto* lbConta = new QLabel(g.aba);
        lbConta->setObjectName("lbContaPagarNFe");
        g.grade->addWidget(lbConta, g.linha++, 1);
    }

    // The interest type enables its late-fee field; the single delivery fee, the platform's fields
    // and the check boxes of the page follow their switches.
    auto segue = [this](const std::string& chave) {
        // Each switch calls the same HabilitaCampos, which works out every dependent control
        // again, so it does not matter which switch changed.
        if (auto* ck = qobject_cast<QCheckBox*>(Controle(chave)))
            connect(ck, &QCheckBox::toggled, this, [this] { HabilitaCampos(); });
    };
    for (const char* k : {"CKTAXADELIVERYPADRAO", "CKUTILIZASAT", "CKUTILIZANFE", "CKUTILIZAECF", "CKATIVARNFCE",
                          "CKUTILIZAGAVETA", "CKUTILIZABALANCA", "CKIGNORADDDIDCHAMADA"})
        segue(k);
    // The two copy rules of the counter sale exclude each other.
    auto* varias = qobject_cast<QCheckBox*>(Controle("CKIMPRIMIRVARIASVIASCUPOMBALCAO"));
    auto* duas = qobject_cast<QCheckBox*>(Controle("CKIMPRIMIRDUASVIASCUPOMBALCAO"));
    if (varias && duas) {
        // Checking one clears the other. The clearing emits toggled with false, which the other
        // handler ignores, so the pair cannot loop. Both may be off at once.
        connect(varias, &QCheckBox::toggled, this, [duas](bool v) {
            if (v) duas->setChecked(false);
        });
        connect(duas, &QCheckBox::toggled, this, [varias](bool v) {
            if (v) varias->setChecked(false);
        });
    }
    // Leaving the table's couvert message or service-charge label cuts it to 40 characters.
    for (const char* k : {"EDMENSAGEMCOUVERTMESA", "EDMENSAGEMTXSERVICO"})
        if (auto* e = qobject_cast<QLineEdit*>(Controle(k)))
            connect(e, &QLineEdit::editingFinished, this, [e] {
                // Qt counts UTF-16 units here: a text of 45 keeps its first 40. A shorter text is
                // not touched.
                if (e->text().size() > 40) e->setText(e->text().left(40));
            });
    if (auto* ck = qobject_cast<QCheckBox*>(Controle("CKBACKUPAUTOMATICO")))
        connect(ck, &QCheckBox::toggled, this, [this, ck](bool v) {
            if (!v || !mostrado_ || carregando_) return;  // the operator's click, not the load
            const std::string caminho = Texto("EDCAMINHOPGDUMP");
            std::error_code ec;
            // With the error code overload, a path that cannot be examined counts as missing
            // instead of throwing.
            if (!std::filesystem::exists(caminho, ec)) {
                char texto[1024];
                std::snprintf(texto, sizeof texto, "Não foi possível acessar o aplicativo pg_dump no caminho:\r\n%s!",
                              caminho.c_str());
                MessageBox(texto, "Atenção", DialogIcon::Warning);
                // This enters the handler again with false, which returns at its first test, so
                // the warning shows once.
                ck->setChecked(false);
            }
        });
}

// Copies the company record into every control, choosing the way by the control's class, and then
// refreshes what is enabled. It also serves to undo a rejected entry, since the record is the
// source and the controls only mirror it.
void TfrmConfiguracao::MostraEmpresa() {
    // Filling the controls emits their change signals. Without this flag the handlers would write
    // back values and call EmpresaAlterada, which calls this method again.
    mostrandoEmpresa_ = true;
    for (const auto& c : CamposEmpresa()) {
        QWidget* w = ControleEmpresa(c.coluna);
        const Variant v = Empresa->Valor(c.coluna);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(Q(v.AsString()));
        } else if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) {
            s->setValue(v.AsFloat());
        } else if (auto* ck = qobject_cast<QCheckBox*>(w)) {
            // For an S/N column only "S" checks the box; "N" or any other text leaves it clear.
            ck->setChecked(c.tipo == TipoCampoEmpresa::MarcaSN ? v.AsString() == "S" : v.AsBoolean());
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            // Finds the item whose data, compared as text, equals the stored value: an emp_012 of
            // 2 matches "2" and stops at index 1, CPF. An empty value looks for an item without
            // data.
            int i = 0;
            for (; i < cb->count(); ++i) {
                const QVariant d = cb->itemData(i);
                if (v.IsEmpty() ? (!d.isValid() || d.isNull())
                                : (d.isValid() && !d.isNull() && S(d.toString()) == v.AsString()))
                    break;
            }
            // A value that is not in the list clears the selection instead of showing a wrong
            // choice.
            cb->setCurrentIndex(i < cb->count() ? i : -1);
        }
    }
    if (auto* l = findChild<QLabel*>("lbContaPagarNFe"); l && Empresa->Aberto())
        l->setText(Q(Empresa->DescricaoContaPagar(false)));
    // Lowered before HabilitaCampos, which raises the flag itself around its own change to a
    // control.
    mostrandoEmpresa_ = false;
    HabilitaCampos();
}

// To be called after DefineValor. Columns that others depend on run their follow-up in the record
// first, and the redraw comes last so that it also shows what those follow-ups changed.
void TfrmConfiguracao::EmpresaAlterada(const std::string& coluna) {
    if (coluna == "cep_002") Empresa->CepAlterado();
    if (coluna == "cid_001") Empresa->CidadeAlterada();
    if (coluna == "emp_012") Empresa->TipoDocumentoAlterado();
    if (coluna == "id_conta_padrao_cpagar_nfe") {
        const std::string d = Empresa->DescricaoContaPagar(true);
        if (auto* l = findChild<QLabel*>("lbContaPagarNFe")) l->setText(Q(d));
    }
    MostraEmpresa();
}

// The way in for values picked in a lookup. It takes the same two steps as the typed fields, so a
// chosen CEP or city starts the same follow-ups as one entered by hand.
void TfrmConfiguracao::DefineCampoEmpresa(const std::string& coluna, const Variant& valor) {
    Empresa->DefineValor(coluna, valor);
    EmpresaAlterada(coluna);
}

// Works out the enabled and visible state from the record and the switches, not from what changed,
// so it can be called at any time. MostraEmpresa calls it after each redraw, and the switches when
// toggled. A control that is not found is skipped.
void TfrmConfiguracao::HabilitaCampos() {
    bool valor = false, percentual = false;
    // The call receives both flags by reference and sets them from the interest type, so the
    // fixed-value and percentage fields follow a single rule kept in TRegistroEmpresa.
    TRegistroEmpresa::MoraHabilitada(Empresa->Valor("tipo_calculo_juros").AsInteger(), valor, percentual);
    if (QWidget* w = ControleEmpresa("juros_mora_valor")) w->setEnabled(valor);
    if (QWidget* w = ControleEmpresa("juros_mora_percent")) w->setEnabled(percentual);
    const bool ifood = Empresa->Valor("utiliza_ifood").AsBoolean();
    for (const char* c : {"cliente_id_ifood", "cliente_secret_ifood", "username_ifood", "password_ifood"})
        if (QWidget* w = ControleEmpresa(c)) w->setEnabled(ifood);
    if (QWidget* w = ControleEmpresa("taxadeliverypadrao")) w->setEnabled(Marcado("CKTAXADELIVERYPADRAO"));
    // Turning the single delivery fee off also clears the stored amount, since a disabled field
    // could no longer be corrected. This waits until the screen has been shown, so a switch still
    // off during loading does not erase a saved fee. A fee already at zero is not written again.
    if (mostrado_ && !Marcado("CKTAXADELIVERYPADRAO") && Empresa->Aberto() &&
        Empresa->Valor("taxadeliverypadrao").AsFloat() != 0) {
        Empresa->DefineValor("taxadeliverypadrao", 0.0);
        if (auto* s = qobject_cast<QDoubleSpinBox*>(ControleEmpresa("taxadeliverypadrao"))) {
            // The spin box must not write the zero back a second time. The earlier value of the
            // flag is restored, not simply false, so that a caller already holding it up keeps its
            // protection.
            const bool antes = mostrandoEmpresa_;
            mostrandoEmpresa_ = true;
            s->setValue(0);
            mostrandoEmpresa_ = antes;
        }
    }
    // The NFC-e switch governs two kinds of control: company columns, found with ControleEmpresa,
    // and workstation keys, found with Controle.
    const bool nfce = Marcado("CKATIVARNFCE");
    for (const char* c : {"numero_nfce", "serie_nfce"})
        if (QWidget* w = ControleEmpresa(c)) w->setEnabled(nfce);
    for (const char* k : {"CKNFCEEMITIREMCONTINGENCIA", "CKNFCESUGERIRCONTINGENCIA", "EDNFCEJUSTIFICATIVACONTINGENCIA",
                          "EDNFCENUMEROVIAS"})
        if (QWidget* w = Controle(k)) w->setEnabled(nfce);
    const bool gaveta = Marcado("CKUTILIZAGAVETA");
    for (const char* k : {"CBMODELOIMPGAVETA", "CBPORTAIMPGAVETA"})
        if (QWidget* w = Controle(k)) w->setEnabled(gaveta);
    // These groups are hidden, not merely disabled. The ECF switch governs two of them, so it
    // appears twice.
    for (const auto& [chave, grupo] : {std::pair<const char*, const char*>{"CKUTILIZAECF", "gbECF"},
                                       {"CKUTILIZAECF", "gbECFMenuFiscal"},
                                       {"CKUTILIZASAT", "gbControlesSAT"}})
        if (QWidget* g = findChild<QWidget*>(grupo)) g->setVisible(Marcado(chave));
    // The caller-identification option runs the same handler as the scale switch.
    const bool balanca = Marcado("CKUTILIZABALANCA");
    // Goes through the table of keys, so a key added to this page follows the switch without a
    // change here. The switch itself is left out, because once disabled it could not be turned on
    // again.
    for (const auto& c : ChavesConfiguracao())
        if (c.pagina == vantre::Pagina::Balanca && std::string(c.chave) != "CKUTILIZABALANCA")
            if (QWidget* w = Controle(c.chave)) w->setEnabled(balanca);
}

void TfrmConfiguracao::PesquisaCep() {
    if (QWidget* w = ControleEmpresa("cep_002")) w->setFocus();
    // Without an open record there is nowhere to store the choice, so the search is not offered.
    if (!Empresa->Aberto()) return;
    Variant v;
    if (!PesquisaRegistro(this,
                          "select cep.cep_001, cep.cep_002, cep.cep_004, cep.cep_003, cid.cid_002, est.est_003, "
                          "pai.pai_002 from ceps cep left join cidades cid on cid.cid_001 = cep.cid_001 "
                          "left join estados est on est.est_001 = cid.est_001 "
                          "left join paises pai on pai.pai_001 = est.pai_001",
                          {1, 2, 3, 4, 5, 6}, {"CEP", "Endereço", "Bairro", "Cidade", "Estado", "Pais"}, 1, 1, "", v))
        return;
    // Taken as text because a CEP may begin with zero, which an integer would lose.
    DefineCampoEmpresa("cep_002", v.AsString());
}

void TfrmConfiguracao::PesquisaCidade() {
    if (QWidget* w = ControleEmpresa("cep_002")) w->setFocus();
    if (!Empresa->Aberto()) return;
    Variant v;
    if (!PesquisaRegistro(this,
                          "select cid.cid_001, cid.cid_002, est.est_003, pai.pai_002 from cidades cid "
                          "left join estados est on est.est_001 = cid.est_001 "
                          "left join paises pai on pai.pai_001 = est.pai_001",
                          {1, 2, 3}, {"Cidade", "Estado", "Pais"}, 0, 1, "", v))
        return;
    // The record keeps the city's key, not its name. Going through DefineCampoEmpresa makes
    // CidadeAlterada run before the page is redrawn.
    DefineCampoEmpresa("cid_001", v.AsInteger());
}

// The result is a workstation key, so it goes to its control with DefineTexto and does not pass
// through the company record or EmpresaAlterada. Leaving the search without a choice keeps the
// current CFOP.
void TfrmConfiguracao::PesquisaCFOP() {
    Variant v;
    if (!PesquisaRegistro(this, "select cfop_codigo, cfop_descricao from cfop", {0, 1}, {"CFOP", "Descrição"}, 0, 1, "",
                          v))
        return;
    DefineTexto("EDNFECFOPSAIDAPADRAO", v.AsString());
}

// Offers only payable accounts of the current company, through the filter passed to the search.
// The chosen key goes through DefineCampoEmpresa, which also refreshes the description label on
// the NF-e page.
void TfrmConfiguracao::PesquisaContaPagar() {
    Variant v;
    if (!PesquisaRegistro(this,
                          " select id_conta, descricao,  cast(fn_situacoes(id_situacao) as varchar(100)) as situacao "
                          "from conta ",
                          {0, 1, 2}, {"Código", "Conta", "Status"}, 0, 1,
                          " id_situacao=4 and b_pagar and id_empresa=" + std::to_string(ProjetoAtual().iEmp), v))
        return;
    DefineCampoEmpresa("id_conta_padrao_cpagar_nfe", v.AsInteger());
}

void TfrmConfiguracao::btTestarEnvioClick() {
    try {
        // The record is posted before the settings are reloaded, and both come before the test, so
        // the reload can pick up values just typed. A failure in either step means no message is
        // sent.
        Empresa->Post();
        RecarregaConfiguracoes();
        TestaEmail();
    } catch (const EAbort&) {
        // A cancellation passes unchanged. Caught further down, it could gain the "Erro: " prefix
        // and look like a failure.
        throw;
    } catch (const std::exception& e) {
        throw Exception(std::string("Erro: ") + e.what());
    }
}

}  // namespace vantre
