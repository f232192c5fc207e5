// Every screen of the program on a 1366x768 screen: each registered screen (through the screen
// registry, so screens that folders register later are covered as they come) and the dialogs that
// are opened by the screens themselves is shown offscreen and must keep every button within the
// screen, less a window's title bar; Escape closes every one of them, asking first where there are
// changes not yet saved (those on TfrmPadrao keep its rule: Escape only takes the focus off).
//
// A screen that needs arguments or a state to open gets a line in kTelas; one without a line opens
// with no arguments in the snack bar as it stands (an open shift, a sale with its lines).

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BalcaoTeste.h"
#include "app/TelasPrograma.h"
#include "base/Exception.h"
#include "report/ReportEngine.h"
#include "report/screens/uVisualizaRelatorio.h"
#include "sales/uPDVFechamento.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/access/uLogin.h"
#include "shell/configuracao/ChavesConfiguracao.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uPadrao.h"
#include "shell/gerador/uGerador.h"
#include "shell/gerador/uGeradorDesigner.h"
#include "shell/gerador/udtmGerador.h"
#include "shell/menu/uMenu.h"
#include "shell/menu/uServidor.h"
#include "ui/Edits.h"
#include "ui/IconesTema.h"
#include "ui/Ribbon.h"
#include "ui/StatusBar.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

// What a screen needs to open: its arguments (given the sale of the snack bar's standing state)
// and the state set up before (empty: none).
struct TelaTeste {
    std::string classe;
    std::function<VariantArray(int id_venda)> argumentos;
    std::function<void(TConexao&)> prepara;
};

// One line per screen that needs more than the snack bar as it stands. A class may have several
// lines (its modes).
std::vector<TelaTeste> LinhasTelas() {
    auto args = [](VariantArray a) { return [a](int) { return a; }; };
    // The snack bar's sale as the open sale of table 1, table 2 free beside it ...
    auto duasMesas = [](TConexao& c) {
        c.Executa("insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) values (101, 1, 'MESA 1', 1, 4),"
                  " (102, 1, 'MESA 2', 2, 4); update venda set ven_024 = 'M', sit_001 = 8, ven_025 = 101"
                  " where emp_001 = 1");
    };
    // ... or open too, with a sale of its own.
    auto duasMesasAbertas = [duasMesas](TConexao& c) {
        duasMesas(c);
        c.Executa("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_025, cli_001, usu_001_1, ven_023,"
                  " id_caixa_abertura) select max(ven_001) + 1, 1, max(ven_001) + 1, 'M', 8, 102, 1, 1, 'N', 1 from venda");
    };
    auto comVenda = [](VariantArray resto) {
        return [resto](int id_venda) {
            VariantArray a{id_venda};
            a.insert(a.end(), resto.begin(), resto.end());
            return a;
        };
    };
    std::vector<TelaTeste> telas = {
        {"TfrmDetalheCidade", args({0}), {}},
        {"TfrmDetalheTara", args({0}), {}},
        {"TfrmDetalheUsuario", args({1}), {}},
        {"TfrmEnvioEmail", args({"cliente@exemplo.com.br", "Fechamento de caixa", "Segue o fechamento.", "", true}), {}},
        {"TfrmVisualizaRelatorioTexto", args({"CAIXA", "</zera>FECHAMENTO</linha_simples>\r\nDINHEIRO   R$ 10,00"}), {}},
        {"TFImpressaoCupom", args({"TfrmVendaBalcao"}), {}},
        {"TfrmPDVFechamento", comVenda({false, 0.0}), {}},
        {"TfrmControleMesaFechamento", comVenda({false}), {}},
        {"TfrmCaixaAberturaFechamento", args({"A"}),
         [](TConexao& c) {
             c.Executa("update caixa set id_situacao = 1 where id_empresa = 1");
             ProjetoAtual().iIDCaixa = 0;
         }},
        {"TfrmCaixaAberturaFechamento", args({"F"}),
         [](TConexao& c) { c.Executa("update empresas set b_permite_fechamento_caixa_outro_usuario = true"); }},
        {"TfrmCaixaLancaMovimento", args({"S"}), {}},
        {"TfrmCaixaLancaMovimento", args({"E"}), {}},
        {"TfrmProdutoDuplicar", args({1}), {}},  // the snack bar's X-BURGUER
        {"TfrmControleNotaFiscalEntradaImportacao", args({1}), {}},  // the cashier, holding the NF-e right
        {"TfrmControleMesaJuntarTransferir", [](int id_venda) { return VariantArray{0, 1, 1, id_venda}; },
         duasMesas},
        {"TfrmTransferenciaitem", comVenda({}), duasMesasAbertas},
        {"TfrmControleMesaJuntar", [](int id_venda) { return VariantArray{id_venda, "M", "MESA 1", 10.0}; },
         duasMesasAbertas},
        {"TfrmControleMesaRenomear", comVenda({}), {}},
        // The touch screens: the waiter's map, the opening dialog, the order pad, the tab desk.
        {"TfrmVendaTouch", args({}),
         [](TConexao& c) {
             c.Executa("update usuarios set b_acesso_venda_touch = true, b_acesso_venda_mesa = true,"
                       " b_acesso_venda_comanda = true where usu_001 = 1");
         }},
        {"TfrmVendaTouchAbertura", args({true, true, 1, ""}),
         [](TConexao& c) { c.Executa("update usuarios set b_funcao_garcom = true where usu_001 = 1"); }},
        {"TfrmVendaTouchInsercao", comVenda({1}), {}},
        {"TfrmJuncaoefechamentocomanda", args({}),
         [](TConexao& c) { c.Executa("update usuarios set b_acesso_venda_comanda = true where usu_001 = 1"); }},
        {"TfrmControleMesaPessoas", [](int id_venda) { return VariantArray{1, id_venda}; }, {}},
        // The snack bar's sale as the open sale of table 1, closed on the table closing screen.
        {"TfrmControleMesaFechamento", comVenda({false}),
         [](TConexao& c) {
             c.Executa("insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) values (101, 1, 'MESA 1', 1, 4);"
                       "update venda set ven_024 = 'M', sit_001 = 8, ven_025 = 101 where emp_001 = 1");
         }},
        // The snack bar's sale as the open sale of table 1.
        {"TfrmFechamentoMesaComanda", args({"M", 1}),
         [](TConexao& c) {
             c.Executa("insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) values (101, 1, 'MESA 1', 1, 4);"
                       "update venda set ven_024 = 'M', sit_001 = 8, ven_025 = 101 where emp_001 = 1");
         }},
    };
    // The snack bar's sale as a delivery order of MARIA, out with its courier; the order screen in
    // view-only mode (while it edits, Esc asks its own question: save, discard or stay).
    auto pedidoDelivery = [](TConexao& c) {
        c.Executa("update venda set ven_024 = 'D', sit_001 = 6, cli_001 = 2, b_taxa_entrega = false where emp_001 = 1");
    };
    for (TelaTeste t : std::vector<TelaTeste>{{"TfrmControleDeliveryDetalheVenda", comVenda({0, "D", true}), {}},
                                              {"TfrmControleDeliveryFechamento", comVenda({false}), {}},
                                              {"TfrmControleDeliveryFinaliza", comVenda({}), {}},
                                              {"TfrmControleDeliveryVendaAnterior", args({2, 0}), {}}}) {
        t.prepara = pedidoDelivery;
        telas.push_back(t);
    }
    for (int modo = 1; modo <= 5; ++modo)
        telas.push_back({"TfrmControleMesaItensAcoes", comVenda({1, modo, false, false, 1}), {}});
    return telas;
}

void PrintTo(const TelaTeste& t, std::ostream* os) { *os << t.classe; }

// The lines above and, for every other registered screen, one with no arguments.
std::vector<TelaTeste> TodasAsTelas() {
    static const bool registradas = (RegistraTelasPrograma(), true);
    (void)registradas;
    std::vector<TelaTeste> telas = LinhasTelas();
    std::set<std::string> comLinha;
    for (const auto& t : telas) comLinha.insert(t.classe);
    for (const std::string& classe : TelasRegistradas())
        if (!comLinha.count(classe)) telas.push_back({classe, [](int) { return VariantArray{}; }, {}});
    return telas;
}

class TelasTest : public BalcaoTeste {
protected:
    void SetUp() override {
        BalcaoTeste::SetUp();
        TodasAsTelas();  // the screens registered
        // The cashier ANA and the supervisor GERENTE hold every right a screen asks for when it opens
        // (every Boolean column of the users table, those of screens to come included).
        std::string direitos;
        BuscaValorString(direitos,
                         "select string_agg(column_name || ' = true', ', ') from information_schema.columns"
                         " where table_schema = 'public' and table_name = 'usuarios' and data_type = 'boolean'"
                         " and column_name like 'b\\_%'",
                         "", false);
        Sql("update usuarios set " + direitos + " where usu_001 in (1, 2)");
        id_venda = NovaVenda({{kXBurguer, 2, 20.0}, {kRefri, 1, 6.0}});
    }
    // Every supervisor box of the screen's opening answered by GERENTE.
    void Supervisores(int n = 3) {
        for (int i = 0; i < n; ++i) Supervisor("gerente", "g2");
    }

    int id_venda = 0;
};

// The screen that holds the laptop at a point of sale: 1366x768, a window's title bar taken off.
constexpr int kLargura = 1366, kAltura = 768 - 40;

// The buttons of a shown window that a person cannot reach: outside the window or the screen, or
// clipped away by the widgets around them (a scroll area's content is reached by scrolling). A
// maximized window takes the screen as it is, its title bar within it.
std::vector<std::string> BotoesForaDaTela(QWidget& janela) {
    std::vector<std::string> fora;
    const int altura = janela.isMaximized() ? 768 : kAltura;
    const QRect tela(0, 0, kLargura, altura);
    if (janela.width() > kLargura || janela.height() > altura)
        fora.push_back("a janela mede " + std::to_string(janela.width()) + "x" + std::to_string(janela.height()));
    for (QAbstractButton* b : janela.findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->window() != &janela) continue;
        QRect r(b->mapTo(&janela, QPoint(0, 0)), b->size());
        bool rola = false;
        for (QWidget* w = b->parentWidget(); w && w != &janela; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w->parentWidget()); area && area->viewport() == w) {
                // Reached by scrolling: the scroll area itself must be within reach.
                r = QRect(area->mapTo(&janela, QPoint(0, 0)), area->size());
                rola = true;
                continue;
            }
            if (rola) continue;
            const QRect a(w->mapTo(&janela, QPoint(0, 0)), w->size());
            if (!a.contains(r)) r = QRect();
        }
        const std::string nome =
            (b->objectName().isEmpty() ? b->text() : b->objectName()).toStdString() + " (" + b->text().toStdString() + ")";
        if (r.isNull() || !QRect(0, 0, janela.width(), janela.height()).contains(r) || !tela.contains(r))
            fora.push_back(nome);
    }
    return fora;
}

// The texts of a window that read as a key name instead of words: a settings key or the control's
// own name (the TEF managers' names, "TEF_DIAL", are words here). Controls of pages not in front
// count.
std::vector<std::string> TextosQueSaoChaves(QWidget& janela) {
    static const std::set<std::string> chaves = [] {
        std::set<std::string> s;
        for (const auto& c : ChavesConfiguracao()) s.insert(c.chave);
        return s;
    }();
    std::vector<std::string> achados;
    auto confere = [&](QWidget* w, QString texto) {
        texto = texto.remove('&').trimmed();
        if (texto.endsWith(':')) texto.chop(1);
        if (texto.isEmpty()) return;
        if (chaves.count(texto.toStdString()) || texto.compare(w->objectName(), Qt::CaseInsensitive) == 0)
            achados.push_back(w->objectName().toStdString() + " (" + texto.toStdString() + ")");
    };
    for (QWidget* w : janela.findChildren<QWidget*>()) {
        if (w->window() != &janela) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            confere(w, b->text());
        else if (auto* l = qobject_cast<QLabel*>(w))
            confere(w, l->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            confere(w, g->title());
        else if (auto* abas = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < abas->count(); ++i) confere(w, abas->tabText(i));
    }
    return achados;
}

// The boxes of a shown window that do not take what the operator types: every number box (spin
// box, date edit) and editable list not read-only by design, on every page of the window, and on
// the screens on TfrmPadrao also the first plain field of each kind of line edit. Each box gets
// its value back.
std::vector<std::string> NaoAceitamDigitacao(QWidget& janela) {
    std::vector<std::string> recusam;
    const bool padrao = qobject_cast<TfrmPadrao*>(&janela) != nullptr;
    std::set<std::string> tiposDeLinha;
    for (QWidget* w : janela.findChildren<QWidget*>()) {
        const bool caixa = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                           (padrao && qobject_cast<QLineEdit*>(w));
        if (!caixa || !w->isEnabled() || w->window() != &janela || !TrazAFrente(w)) continue;
        QString digitado;
        std::function<QString()> le;
        std::function<void()> devolve;
        if (auto* s = qobject_cast<QSpinBox*>(w); s && !s->isReadOnly()) {
            const int v = s->value() < s->maximum() && s->value() < 900 ? s->value() + 1 : s->minimum();
            const int antes = s->value();
            digitado = QString::number(v);
            le = [s] { return s->cleanText(); };
            devolve = [s, antes] { s->setValue(antes); };
        } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w); d && !d->isReadOnly()) {
            const double v = d->value() < d->maximum() && d->value() < 900 ? d->value() + 1 : d->minimum();
            const double antes = d->value();
            digitado = d->locale().toString(v, 'f', d->decimals());
            le = [d] { return d->cleanText(); };
            devolve = [d, antes] { d->setValue(antes); };
        } else if (auto* de = qobject_cast<QDateTimeEdit*>(w); de && !de->isReadOnly()) {
            const QDateTime antes = de->dateTime();
            digitado = antes.addDays(antes.date() < de->maximumDate() ? 1 : -1).toString(de->displayFormat());
            le = [de] { return de->text(); };
            devolve = [de, antes] { de->setDateTime(antes); };
        } else if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->isEditable()) {
            const QString antes = cb->currentText();
            digitado = "9876";  // no item starts so: nothing completes it
            le = [cb] { return cb->currentText(); };
            devolve = [cb, antes] { cb->setEditText(antes); };
        } else if (auto* e = qobject_cast<QLineEdit*>(w); padrao && e && !e->isReadOnly() &&
                                                           !qobject_cast<QAbstractSpinBox*>(e->parentWidget()) &&
                                                           !qobject_cast<QComboBox*>(e->parentWidget())) {
            if (!tiposDeLinha.insert(e->metaObject()->className()).second) continue;
            const QString antes = e->text();
            auto* data = qobject_cast<TDateEdit*>(e);
            digitado = data ? QString("15/03/2026") : QString("123");
            le = [e] { return e->text(); };
            devolve = [e, antes] { e->setText(antes); };
        } else {
            continue;
        }
        w->setFocus();
        DigitaEm(w, digitado);
        QApplication::processEvents();
        if (le() != digitado)
            recusam.push_back(w->objectName().toStdString() + " (" + w->metaObject()->className() + ": \"" +
                              digitado.toStdString() + "\" typed, \"" + le().toStdString() + "\" held)");
        devolve();
    }
    return recusam;
}

std::string Junta(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& t : v) s += (s.empty() ? "" : ", ") + t;
    return s;
}

// Shows the window as the program does (a dialog at the screen's centre), waits for its layout.
void Mostra(QWidget& w) {
    w.show();
    QApplication::processEvents();
    QTest::qWait(20);
}

// Escape closes the window; where it has changes not yet saved it asks first, and a "Sim" closes.
void EscFecha(QWidget& w, ScriptedDialogs& dialogs, const std::string& nome) {
    const size_t antes = dialogs.Shown().size();
    QWidget* alvo = w.focusWidget() ? w.focusWidget() : &w;
    QTest::keyClick(alvo, Qt::Key_Escape);
    QApplication::processEvents();
    // The screens on TfrmPadrao keep their own rule: Escape only takes the focus off the control.
    if (auto* padrao = qobject_cast<TfrmPadrao*>(&w)) {
        EXPECT_TRUE(w.isVisible()) << nome << ": Escape closed a screen on TfrmPadrao";
        EXPECT_FALSE(QApplication::focusWidget() && w.isAncestorOf(QApplication::focusWidget()))
            << nome << ": Escape left the focus on " << QApplication::focusWidget()->objectName().toStdString();
        padrao->reject();
        return;
    }
    if (!w.isVisible()) return;
    ASSERT_GT(dialogs.Shown().size(), antes) << nome << ": Escape did nothing";
    EXPECT_EQ(dialogs.LastMessage(), "Existem alterações que não foram salvas. Deseja sair sem salvá-las?") << nome;
    dialogs.Answer(DialogResult::Yes);
    QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(w.isVisible()) << nome << ": Escape and \"Sim\" did not close it";
}

class CadaTela : public TelasTest, public ::testing::WithParamInterface<TelaTeste> {};

TEST_P(CadaTela, CabeEm1366x768EFechaComEsc) {
    const TelaTeste& t = GetParam();
    if (t.prepara) t.prepara(conexao);
    Supervisores();
    std::unique_ptr<QDialog> tela;
    try {
        tela = CriaTela(t.classe, nullptr, t.argumentos(id_venda));
    } catch (const std::exception& e) {
        FAIL() << t.classe << " did not open (" << e.what() << ", last message: " << dialogs.LastMessage()
               << "): give it its arguments and state in LinhasTelas() of this test";
    }
    ASSERT_TRUE(tela);
    Mostra(*tela);
    const auto fora = BotoesForaDaTela(*tela);
    EXPECT_TRUE(fora.empty()) << t.classe << ": " << Junta(fora);
    const auto chaves = TextosQueSaoChaves(*tela);
    EXPECT_TRUE(chaves.empty()) << t.classe << " shows key names: " << Junta(chaves);
    // Enter in a field moves on as Tab does: it never confirms or closes the screen from there.
    for (QLineEdit* e : tela->findChildren<QLineEdit*>()) {
        if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || e->window() != tela.get()) continue;
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
        if (!tela->isVisible()) {
            ADD_FAILURE() << t.classe << ": Enter in " << e->objectName().toStdString() << " closed the screen";
            Mostra(*tela);
        }
    }
    const auto recusam = NaoAceitamDigitacao(*tela);
    EXPECT_TRUE(recusam.empty()) << t.classe << " refuses typing in: " << Junta(recusam);
    EscFecha(*tela, dialogs, t.classe);
}

INSTANTIATE_TEST_SUITE_P(TelasRegistradas, CadaTela, ::testing::ValuesIn(TodasAsTelas()),
                         [](const ::testing::TestParamInfo<TelaTeste>& i) {
                             return i.param.classe + "_" + std::to_string(i.index);
                         });

// A card form that asks for its authorisation puts the box beside the amount, which keeps its width.
// The key-name check itself, on a window made for it: a settings key and a control showing its own
// name are found; words, with a colon or an accelerator, are not.
TEST(TextosDeChave, AchaNomesDeChaveENaoPalavras) {
    QDialog janela;
    auto* ck = new QCheckBox("CKALTERARVALORUNITARIOBALCAO", &janela);
    ck->setObjectName("ck1");
    auto* l = new QLabel("lbTotal", &janela);
    l->setObjectName("lbTotal");
    new QLabel("Colunas:", &janela);  // the words of the key COLUNAS
    auto* palavras = new QCheckBox("&Permitir alterar o valor unitário", &janela);
    palavras->setObjectName("CKALTERARVALORUNITARIOBALCAO");
    new QLabel("Restante por pessoa:", &janela);
    EXPECT_EQ(Junta(TextosQueSaoChaves(janela)), "ck1 (CKALTERARVALORUNITARIOBALCAO), lbTotal (lbTotal)");
}

TEST_F(TelasTest, OFechamentoDeUmaVendaComCartaoMantemOValorLegivel) {
    TfrmPDVFechamento tela(nullptr, id_venda, false, 0);
    Mostra(tela);
    const int largura = tela.edValorPag[0]->width();
    const int cartao = tela.cbFormaPag[0]->findText("CARTAO POS");
    ASSERT_GT(cartao, 0);
    tela.cbFormaPag[0]->setCurrentIndex(cartao);
    QApplication::processEvents();
    ASSERT_TRUE(tela.edAutorizacao[0]->isVisible());
    EXPECT_GE(tela.edValorPag[0]->width(), 120);
    EXPECT_GE(tela.edValorPag[0]->width(), largura * 3 / 4);
    EXPECT_TRUE(BotoesForaDaTela(tela).empty()) << Junta(BotoesForaDaTela(tela));
}

// The dialogs the screens open themselves, and the main window with its ribbon.
TEST_F(TelasTest, DialogosEJanelaPrincipalCabemEm1366x768) {
    TfrmMenu menu;
    ConectaTeste(menu.conexao);
    menu.qrAux1 = std::make_unique<TQuery>(menu.conexao);
    DefineConexaoPadrao(&conexao);
    menu.verifica_modulo_sistema();
    menu.showMaximized();
    QApplication::processEvents();
    QTest::qWait(20);
    EXPECT_TRUE(BotoesForaDaTela(menu).empty()) << "TfrmMenu: " << Junta(BotoesForaDaTela(menu));
    EXPECT_TRUE(TextosQueSaoChaves(menu).empty()) << "TfrmMenu: " << Junta(TextosQueSaoChaves(menu));
    // Every entry of every tab of the ribbon comes whole into the screen (scrolled to, where the
    // tab is wider than the screen), and so does each panel of the status bar.
    const QRect tela(0, 0, kLargura, 768);
    TRibbon& ribbon = *menu.dxRibbon1;
    for (int t = 0; t < ribbon.TabCount(); ++t) {
        if (!ribbon.SetActiveTab(t)) continue;
        QApplication::processEvents();
        auto* area = ribbon.findChild<QScrollArea*>(ribbon.TabName(t) + "_rolagem");
        ASSERT_NE(area, nullptr) << ribbon.TabName(t).toStdString();
        for (QToolButton* b : area->widget()->findChildren<QToolButton*>()) {
            if (!b->isVisibleTo(area->widget())) continue;
            area->ensureWidgetVisible(b, 0, 0);
            QApplication::processEvents();
            const QRect r(b->mapTo(&menu, QPoint(0, 0)), b->size());
            const QRect vista(area->viewport()->mapTo(&menu, QPoint(0, 0)), area->viewport()->size());
            EXPECT_TRUE(tela.contains(r) && vista.contains(r))
                << ribbon.TabName(t).toStdString() << "/" << b->text().toStdString();
        }
    }
    ribbon.SetActiveTab(0);
    {  // a dialog of the window opens at the centre of the screen that holds it
        TfrmConfirmacaoSenha d(&menu, "b_acesso_caixa");
        Mostra(d);
        EXPECT_TRUE(tela.contains(d.frameGeometry()));
        EXPECT_NEAR(d.frameGeometry().center().x(), kLargura / 2, 40);
        d.reject();
    }
    for (int i = 0; i < menu.StatusBar1->PanelCount(); ++i) {
        QLabel* p = menu.StatusBar1->Panel(i);
        EXPECT_TRUE(tela.contains(QRect(p->mapTo(&menu, QPoint(0, 0)), p->size()))) << "status panel " << i;
    }
    QTest::qWait(20);
    const QString artefatos = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/app";
    ASSERT_TRUE(QDir().mkpath(artefatos));
    EXPECT_TRUE(menu.grab().save(artefatos + "/janela_principal_1366x768.png"));
    // The ribbon's entries show the icon theme's icons; a name the theme lacks falls back.
    QAction* abertura = menu.dxRibbon1->Entry("CAIXA ATUAL/ABERTURA DE CAIXA");
    ASSERT_NE(abertura, nullptr);
    EXPECT_EQ(abertura->icon().name(), "changes-allow");
    const QIcon padrao = menu.style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    EXPECT_TRUE(IconeTema("nao-existe-no-tema", padrao).name().isEmpty());

    const std::string modelo = pasta.File("modelo.fr3");
    pasta.Write("modelo.fr3", TemplatePadraoRelatorio());
    dtmGerador().NovoRelatorio();
    std::vector<std::pair<std::string, std::function<std::unique_ptr<QDialog>()>>> dialogos = {
        {"TfrmLogin", [] { return std::make_unique<TfrmLogin>(); }},
        {"TfrmNovaSenha", [] { return std::make_unique<TfrmNovaSenha>(); }},
        {"TfrmConfirmacaoSenha", [] { return std::make_unique<TfrmConfirmacaoSenha>(nullptr, "b_acesso_caixa"); }},
        {"TfrmServidor", [this] { return std::make_unique<TfrmServidor>(nullptr, conexao); }},
        {"TfrmGeradorDesigner", [&] { return std::make_unique<TfrmGeradorDesigner>(modelo, conexao); }},
        {"TfrmGeradorDetalhe", [] { return std::make_unique<TfrmGeradorDetalhe>(nullptr, "Novo relatório"); }},
        {"TfrmGeradorPermissoes", [] { return std::make_unique<TfrmGeradorPermissoes>(); }},
        {"TfrmVisualizaRelatorio", [] {
             TReport r;
             r.AddText(r.AddBand(TBandKind::Title, 20), "Relatório", 0, 0, 200, 20);
             return std::make_unique<TfrmVisualizaRelatorio>(TReportEngine().Prepare(r));
         }},
    };
    for (auto& [nome, cria] : dialogos) {
        SCOPED_TRACE(nome);
        std::unique_ptr<QDialog> d = cria();
        Mostra(*d);
        const auto fora = BotoesForaDaTela(*d);
        EXPECT_TRUE(fora.empty()) << nome << ": " << Junta(fora);
        const auto recusam = NaoAceitamDigitacao(*d);
        EXPECT_TRUE(recusam.empty()) << nome << " refuses typing in: " << Junta(recusam);
    }
    dtmGerador().CancelaRelatorio();
}

}  // namespace
}  // namespace vantre::test
