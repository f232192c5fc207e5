/*
 * Builds the filter row and the grid of an invoice list and reads back the chosen row. Campo,
 * Junto and Filtrar place controls through one shared column counter, so the order of calls is the
 * order on screen. Lista, Data and Codigo only create controls, which the caller then has to
 * place.
 */
#include "invoices/ListaNotas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "shell/db/Query.h"
#include "ui/DataGrid.h"

namespace vantre {

namespace {
QString Q(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TFiltrosListaNota::TFiltrosListaNota(QWidget* dono, QVBoxLayout* v) : dono_(dono), grade_(new QGridLayout) {
    v->addLayout(grade_);
}

// Caption in row 0 and control in row 1 of the same column; the counter moves on only after the
// control.
void TFiltrosListaNota::Campo(const char* rotulo, QWidget* controle) {
    grade_->addWidget(new QLabel(Q(rotulo), dono_), 0, coluna_);
    grade_->addWidget(controle, 1, coluna_++);
}

void TFiltrosListaNota::Junto(QWidget* controle) { grade_->addWidget(controle, 1, coluna_++); }

QComboBox* TFiltrosListaNota::Lista(const char* nome, std::initializer_list<const char*> itens) {
    auto* c = new QComboBox(dono_);
    c->setObjectName(nome);
    for (const char* i : itens) c->addItem(Q(i));
    return c;
}

QDateEdit* TFiltrosListaNota::Data(const char* nome) {
    auto* d = new QDateEdit(dono_);
    d->setObjectName(nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd/MM/yyyy");
    return d;
}

// The button and label come back through the reference parameters, not yet placed. The validator
// also accepts an empty box.
QLineEdit* TFiltrosListaNota::Codigo(const char* nome, int tamanho, QToolButton*& busca, const char* nome_busca,
                                     QLabel*& rotulo, const char* nome_rotulo) {
    auto* e = new QLineEdit(dono_);
    e->setObjectName(nome);
    e->setMaxLength(tamanho);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    busca = new QToolButton(dono_);
    busca->setObjectName(nome_busca);
    busca->setText("...");
    rotulo = new QLabel(dono_);
    rotulo->setObjectName(nome_rotulo);
    return e;
}

QPushButton* TFiltrosListaNota::Filtrar() {
    auto* b = new QPushButton(Q("Filtrar"), dono_);
    b->setObjectName("btFiltrar");
    // Otherwise Enter in a dialog could press this button.
    b->setAutoDefault(false);
    Junto(b);
    return b;
}

void DefineMesAtual(QDateEdit* inicial, QDateEdit* final) {
    // One clock reading serves both dates, so they cannot fall on either side of midnight; on 17
    // March they become 1 and 17 March.
    const DateParts hoje = DecodeDateTime(Clock::Now());
    inicial->setDate(QDate(hoje.Year, hoje.Month, 1));
    final->setDate(QDate(hoje.Year, hoje.Month, hoje.Day));
}

TDataGrid* GradeNotas(QWidget* dono, QVBoxLayout* v, TQuery& q, std::vector<TGridColumn> colunas) {
    auto* g = new TDataGrid(dono);
    g->setObjectName("cxGrid1");
    v->addWidget(g, 1);
    g->SetColumnsFitWidth(true);
    g->SetDataSet(q);
    g->SetColumns(std::move(colunas));
    return g;
}

bool NotaSelecionada(TQuery& q, TDataGrid& grade, const std::string& vazia) {
    if (!q.Active() || q.IsEmpty()) {
        MessageBox(vazia, "Atenção", DialogIcon::Information);
        return false;
    }
    const int linha = grade.CurrentRow();
    // With no current row in the grid the first record is taken; it exists, since an empty query
    // returned above.
    q.SetRecNo(linha >= 0 ? linha : 0);
    return true;
}

}  // namespace vantre
