/*
 * Drives windows from Qt tests as a person at the keyboard would, and measures whether a grid's
 * texts fit their columns. Key helpers that take no widget ask Foco again at each call, so a
 * sequence follows the focus wherever the screen moves it. The two measuring functions share one
 * walk over the shown columns. Assertions inside the void helpers are fatal to that helper only:
 * its caller goes on. A global test environment builds the QApplication before the first test.
 */
#include "UiTestSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace vantre::test {

namespace {

// What a cell's text needs with the margins the item views' style paints around it and the grid
// line drawn inside the cell; -1 for a cell that shows a widget or no text.
int LarguraCelula(const QTableView& g, const QModelIndex& i) {
    if (g.indexWidget(i)) return -1;
    const QString texto = i.data(Qt::DisplayRole).toString();
    if (texto.isEmpty()) return -1;
    const QVariant fonte = i.data(Qt::FontRole);
    const QFontMetrics fm(fonte.isValid() ? fonte.value<QFont>() : g.font());
    // With a style margin of 2, a text 40 wide needs 40 + 2 * 3 + 1 = 47 when the grid is shown.
    const int margem = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    return fm.horizontalAdvance(texto) + 2 * margem + (g.showGrid() ? 1 : 0);
}

template <class F>
void CadaColunaMostrada(const QTableView& g, F&& f) {
    const QAbstractItemModel* m = g.model();
    if (!m) return;
    // rowAt gives -1 where no row lies. When the rows end above the viewport's bottom, the last
    // row is taken; an empty model makes ultima -1, so no cell is visited but the headers still
    // are.
    int primeira = g.rowAt(0), ultima = g.rowAt(g.viewport()->height() - 1);
    if (primeira < 0) primeira = 0;
    if (ultima < 0) ultima = m->rowCount() - 1;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (g.isColumnHidden(c)) continue;
        const QString titulo = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const int cabecalho = g.horizontalHeader()->isHidden() ? 0 : g.horizontalHeader()->sectionSizeHint(c);
        std::vector<std::pair<QString, int>> celulas;
        for (int r = primeira; r <= ultima && r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, c);
            const int l = LarguraCelula(g, i);
            if (l > 0) celulas.emplace_back(i.data(Qt::DisplayRole).toString(), l);
        }
        f(c, titulo, cabecalho, celulas);
    }
}

}  // namespace

// A text exactly as wide as its column counts as whole: at width 60, 60 passes and 61 is listed.
std::vector<std::string> TextosCortados(const QTableView& grade) {
    std::vector<std::string> cortados;
    CadaColunaMostrada(grade, [&](int c, const QString& titulo, int cabecalho, const auto& celulas) {
        const int largura = grade.columnWidth(c);
        if (cabecalho > largura) cortados.push_back(titulo.toStdString());
        for (const auto& [texto, l] : celulas)
            if (l > largura) cortados.push_back(titulo.toStdString() + ": " + texto.toStdString());
    });
    return cortados;
}

int LarguraDosTextos(const QTableView& grade) {
    int total = 0;
    CadaColunaMostrada(grade, [&](int, const QString&, int cabecalho, const auto& celulas) {
        int l = cabecalho;
        for (const auto& c : celulas) l = std::max(l, c.second);
        total += l;
    });
    return total;
}

bool ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    w.raise();
    return QTest::qWaitForWindowActive(&w, 2000);
}

bool TrazAFrente(QWidget* controle) {
    // A tab widget keeps its pages in an inner QStackedWidget, so this one test covers both;
    // climbing to the top window brings up nested pages too.
    for (QWidget* w = controle; w; w = w->parentWidget())
        if (auto* pilha = qobject_cast<QStackedWidget*>(w->parentWidget())) pilha->setCurrentWidget(w);
    QApplication::processEvents();
    return controle->isVisible();
}

void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        // Qt's key codes for letters are those of the capitals: 'a' is sent as key 0x41, while the
        // event's text stays "a", which is what an editor inserts.
        const int key = c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode());
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &up);
    }
}

QWidget* Foco() {
    QWidget* janela = QApplication::activeModalWidget();
    if (!janela) janela = QApplication::activeWindow();
    if (!janela) return nullptr;
    return janela->focusWidget() ? janela->focusWidget() : janela;
}

void Tecla(Qt::Key k, Qt::KeyboardModifiers m) {
    QWidget* w = Foco();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, k, m);
}

void Digita(const QString& texto) {
    QWidget* w = Foco();
    ASSERT_NE(w, nullptr);
    DigitaEm(w, texto);
}

void DigitaEm(QWidget* controle, const QString& texto) {
    // Has to come first: a QDateTimeEdit is also a QAbstractSpinBox, and that branch would type
    // the separators too. "08:30" goes in as 0830 from section 0.
    if (auto* d = qobject_cast<QDateTimeEdit*>(controle)) {
        d->setSelectedSection(d->sectionAt(0));
        TypeText(controle, QString(texto).remove(QRegularExpression("[^0-9]")));
        return;
    }
    if (auto* s = qobject_cast<QAbstractSpinBox*>(controle))
        s->selectAll();
    else if (auto* cb = qobject_cast<QComboBox*>(controle); cb && cb->lineEdit())
        cb->lineEdit()->selectAll();
    else if (auto* e = qobject_cast<QLineEdit*>(controle))
        e->selectAll();
    TypeText(controle, texto);
}

bool LancaPorTeclas(const std::string& codigo, const std::vector<std::string>& campos, const QWidget* observacao,
                    const std::function<int()>& itens) {
    const int antes = itens();
    auto digita = [](const std::string& t) {
        if (!t.empty()) QTest::keyClicks(Foco(), QString::fromStdString(t));
    };
    digita(codigo);
    // Two fields mean three Enters: after the code, after the first field and after the second. An
    // empty entry types nothing, so the next Enter accepts what the field holds.
    for (const std::string& t : campos) {
        QTest::keyClick(Foco(), Qt::Key_Return);
        if (itens() != antes) {
            ADD_FAILURE() << codigo << ": launched before \"" << t << "\" was typed";
            return false;
        }
        if (Foco() == observacao) {
            ADD_FAILURE() << codigo << ": the Enter went to the observation";
            return false;
        }
        digita(t);
    }
    QTest::keyClick(Foco(), Qt::Key_Return);
    return itens() == antes + 1;
}

namespace {

bool ECancelar(QWidget* w) {
    auto* b = qobject_cast<QAbstractButton*>(w);
    return b && (b->text() == "Cancelar" || b->text() == "Fechar" || b->text() == "Sair");
}

}  // namespace

void EnterAte(const char* nome, int maximo) {
    // The focus is looked at before each Enter, and the cancel check comes first because Enter
    // there would press the button. With maximo 12 the control may be at most 12 Enters away.
    for (int i = 0; i <= maximo; ++i) {
        QWidget* f = Foco();
        ASSERT_NE(f, nullptr);
        ASSERT_FALSE(ECancelar(f)) << "Enter reached " << f->objectName().toStdString();
        if (f->objectName() == nome) return;
        Tecla(Qt::Key_Return);
    }
    FAIL() << "Enter never reached " << nome << " (focus on " << Foco()->objectName().toStdString() << ")";
}

int Real(ModalScreen& s, std::function<void(QWidget*)> age) {
    // Queued before Exec, which returns only once the screen closes; the timer fires while it
    // runs. `age` has to close the screen itself unless a fatal check fails: failed EXPECTs alone
    // leave it open.
    WhenModal([age = std::move(age)](QWidget* w) {
        // At most 200 waits of 10 ms, about 2 s; `age` runs even if the focus never came.
        for (int i = 0; i < 200 && (!w->focusWidget() || QApplication::activeWindow() != w); ++i) QTest::qWait(10);
        age(w);
        if (::testing::Test::HasFatalFailure() && w->isVisible())
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    return s.Exec();
}

namespace {

// The one QApplication of the test program (offscreen platform, set by the test runner).
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv, so they have to outlive this call.
        static int argc = 1;
        static char name[] = "vantre_ui_tests";
        static char* argv[] = {name, nullptr};
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

// GoogleTest owns and deletes the environment. Registering it in a static initialiser puts it
// ahead of the test run with no call from main.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
}  // namespace vantre::test
