/*
 * Gives a dialog its own settings file and its keyboard behaviour. Each write loads the whole file
 * into a memory table, changes the row of one key and saves the file again; each read loads it
 * anew, so nothing is cached between calls. A value lives in the column of its type (TEXTO,
 * NUMERO, LOGICO or DATA) in the row whose NOME is the key. The path in arquivo_ follows the
 * suffix, so SetSufix has to run before the first read or write.
 */
#include "shell/forms/uPadrao.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/DataSet.h"
#include "base/Exception.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "ui/DAZaEnterTab.h"
#include "ui/GridStyles.h"

namespace vantre {

namespace {

// The settings file as a table; an empty table of the store's columns when the file is missing.
TMemDataSet Abre(const std::string& arquivo) {
    TMemDataSet ds;
    if (!CarregaArquivoDados(arquivo, ds)) ds = TMemDataSet(CamposConfiguracao());
    return ds;
}

bool Localiza(TMemDataSet& ds, const std::string& nome) {
    // On success the table stays positioned on the row found; Le and Grava rely on that to read,
    // change or delete it.
    const int f = ds.FieldIndex("NOME");
    if (f < 0) return false;
    for (int i = 0; i < ds.RecordCount(); ++i) {
        ds.SetRecNo(i);
        if (ds.Value(f).AsString() == nome) return true;
    }
    return false;
}

// Two kinds of nothing come back: Unassigned when the file, key or column is missing, which makes
// the readers use their default, and Null when the key exists but this column is empty, which they
// convert instead. A key written just by GravaInteger and read with LerString therefore doesn't
// give the default.
Variant Le(const std::string& arquivo, const std::string& nome, const char* campo) {
    if (!std::filesystem::exists(arquivo)) return Variant();
    TMemDataSet ds = Abre(arquivo);
    if (!Localiza(ds, nome) || ds.FieldIndex(campo) < 0) return Variant();
    Variant v = ds.FieldValue(campo);
    return v.IsEmpty() ? Variant(Null) : v;  // a null column reads as the empty value
}

void Grava(const std::string& arquivo, const std::string& nome, const char* campo, const Variant& valor, bool apaga,
           bool recriaSeIlegivel = false) {
    TMemDataSet ds;
    try {
        ds = Abre(arquivo);
    } catch (const Exception&) {
        // With recriaSeIlegivel an unreadable file is replaced by a new table, and its other keys
        // go with it. Without it the exception reaches the caller and the file stays as it was.
        if (!recriaSeIlegivel) throw;
        ds = TMemDataSet(CamposConfiguracao());
    }
    const bool existe = Localiza(ds, nome);
    if (apaga) {
        // Deletes the whole row of the key, including values kept in its other typed columns.
        if (existe) ds.Delete();
    } else {
        if (!existe) {
            ds.Append();
            ds.SetValue("NOME", nome);
        }
        ds.SetValue(campo, valor);
    }
    SalvaArquivoDados(arquivo, ds);
}

// The editor inside a spin box, a date edit or an editable combo is borderless too, but it is the
// box's own: the operator types into it.
bool EditorDeOutroControle(const QLineEdit& e) {
    QWidget* dono = e.parentWidget();
    return qobject_cast<QAbstractSpinBox*>(dono) || qobject_cast<QComboBox*>(dono) || e.focusProxy();
}

}  // namespace

TfrmPadrao::TfrmPadrao(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(TahomaFont(13));
    auto* v = new QVBoxLayout(this);
    corpo_ = new QWidget(this);
    corpo_->setObjectName("pnPadrao");
    v->addWidget(corpo_, 1);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    act_confirmar = new QPushButton("Confirmar", this);
    act_confirmar->setObjectName("act_confirmar");
    act_cancelar = new QPushButton("Cancelar", this);
    act_cancelar->setObjectName("act_cancelar");
    for (QPushButton* b : {act_confirmar, act_cancelar}) {
        // A QDialog presses an auto-default button on Enter, which would compete with Enter moving
        // to the next control.
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    v->addLayout(h);
    EnterTab = new TDAZaEnterTab(this, true);
    AbreXMLCFG();
}

void TfrmPadrao::SetSufix(const std::string& sufix) {
    if (sufix == fSufix) return;
    fSufix = sufix;
    AbreXMLCFG();
}

std::string TfrmPadrao::ArquivoCFG() const { return arquivo_; }

void TfrmPadrao::AbreXMLCFG() {
    // Makes sure the folder exists and works out the path; the settings file is not opened here.
    // create_directories does nothing when the folder is already there.
    std::filesystem::create_directories(ProgramFolder::File("CONF"));
    arquivo_ = ProgramFolder::File("CONF/" + fSufix + ".XML");
}

const QStringList& TfrmPadrao::IgnoraEnter2Tab() const { return EnterTab->Ignored(); }
void TfrmPadrao::SetIgnoraEnter2Tab(QStringList nomes) { EnterTab->SetIgnored(std::move(nomes)); }

void TfrmPadrao::GravaString(const std::string& sNome, const std::string& sValor) {
    Grava(arquivo_, sNome, "TEXTO", sValor, sValor.empty(), true);
}
void TfrmPadrao::GravaInteger(const std::string& sNome, int iValor) {
    // Since 0 removes the key, a later LerInteger(nome, 5) returns 5, not 0. Callers whose default
    // isn't 0 need to allow for that.
    Grava(arquivo_, sNome, "NUMERO", double(iValor), iValor == 0);
}
void TfrmPadrao::GravaFloat(const std::string& sNome, double eValor) {
    Grava(arquivo_, sNome, "NUMERO", eValor, eValor == 0);
}
void TfrmPadrao::GravaBoolean(const std::string& sNome, bool bValor) {
    // False is stored rather than deleted, so it stays distinct from a key never written.
    Grava(arquivo_, sNome, "LOGICO", bValor, false);
}
void TfrmPadrao::GravaDateTime(const std::string& sNome, TDateTime dtValor) {
    Grava(arquivo_, sNome, "DATA", dtValor, false);
}

std::string TfrmPadrao::LerString(const std::string& sNome, const std::string& Default) {
    Variant v = Le(arquivo_, sNome, "TEXTO");
    return v.IsUnassigned() ? Default : v.AsString();
}
int TfrmPadrao::LerInteger(const std::string& sNome, int Default) {
    Variant v = Le(arquivo_, sNome, "NUMERO");
    // Integers share the NUMERO column with floats and are kept as double; the cast drops a
    // fraction, so 2.9 reads as 2.
    return v.IsUnassigned() ? Default : int(v.AsFloat());
}
double TfrmPadrao::LerFloat(const std::string& sNome, double Default) {
    Variant v = Le(arquivo_, sNome, "NUMERO");
    return v.IsUnassigned() ? Default : v.AsFloat();
}
bool TfrmPadrao::LerBoolean(const std::string& sNome, bool Default) {
    Variant v = Le(arquivo_, sNome, "LOGICO");
    return v.IsUnassigned() ? Default : v.AsBoolean();
}
TDateTime TfrmPadrao::LerDateTime(const std::string& sNome, bool DefaultNow) {
    Variant v = Le(arquivo_, sNome, "DATA");
    if (v.IsUnassigned()) return DefaultNow ? Now() : TDateTime();
    return v.AsDateTime();
}

void TfrmPadrao::Campo_Obrigatorio(std::initializer_list<QLabel*> Titulos_Campo) {
    for (QLabel* l : Titulos_Campo) {
        if (!l || !l->parentWidget()) continue;
        auto* marca = new QLabel(" *", l->parentWidget());
        marca->setObjectName(l->objectName() + "_obrigatorio");
        marca->setStyleSheet("color: red;");
        // The place is taken from the label's geometry at this moment, so call this once the label
        // has its final position and size; the mark doesn't follow later moves.
        marca->move(l->x() + l->width(), l->y());
        marca->show();
    }
}

void TfrmPadrao::Ajusta_Componentes() {
    const QList<QWidget*> filhos = findChildren<QWidget*>();
    for (int idx = 0; idx < filhos.size(); ++idx) {
        QWidget* w = filhos[idx];
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            g->setStyleSheet("QGroupBox { color: #0000FF; }");
        } else if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->hasFrame() && !EditorDeOutroControle(*e)) {
            // A borderless editor of the screen's own shows a value: read-only, out of the tab order.
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            e->setStyleSheet("QLineEdit { color: maroon; font-weight: bold; background: #E8E8E8; }");
        }
        // Called for every child widget, styled above or not. idx is the position in this
        // findChildren list, so an override has to walk the same list to find its widget.
        Implementa_Ajusta_Componentes(idx);
    }
}

void TfrmPadrao::showEvent(QShowEvent* event) {
    // Runs at each showing, not just the first, so the adjustments and a child's override must
    // bear being repeated.
    Ajusta_Componentes();
    QDialog::showEvent(event);
}

void TfrmPadrao::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        // The key is swallowed here, and the flag tells closeEvent to refuse the close request
        // that the window system may still send for it.
        bCloseF4 = true;
        return;
    }
    if (event->key() == Qt::Key_Escape) {  // no control keeps the focus; the screen stays
        if (QWidget* f = focusWidget()) f->clearFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPadrao::closeEvent(QCloseEvent* event) {
    if (bCloseF4) {
        // The flag serves for one refusal; a later close by the title bar button goes through.
        bCloseF4 = false;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace vantre
