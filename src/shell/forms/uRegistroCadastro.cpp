/*
 * Holds one database row in memory (qrCadastro), ties screen controls to its fields and writes it
 * back. Carrega reads the row and keeps a copy in original_; Mostra puts a field in its control,
 * and Posta or PostaEditores brings typed input back through DefineCampo, which also runs the
 * field's rules. GravaRegistroCadastro posts pending editors, runs the checks, writes in one
 * transaction and reloads the row. estado_ decides what may be typed, and mostrando_ keeps the
 * code's own changes to controls from passing for typing. Table, SELECT and key columns must be
 * set before AbreRegistro.
 */
#include "shell/forms/uRegistroCadastro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

#include <cctype>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "shell/db/Conexao.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/SqlParametros.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/RadioGroup.h"
#include "ui/EventBoundary.h"
#include "ui/Edits.h"

namespace vantre {

namespace {

std::string Minusculas(const std::string& s) {
    std::string r = s;
    // tolower is undefined for negative values, which bytes of accented letters can be where char
    // is signed; hence the cast to unsigned char.
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

bool Vazio(const Variant& v) {
    if (v.IsEmpty()) return true;
    // A text of blanks counts as empty too, so "   " doesn't satisfy a required field.
    const std::string* t = v.Get<std::string>();
    return t && Trim(*t).empty();
}

// Equal for the write: both without a value, or the same value whatever the numeric kind.
bool Iguais(const Variant& a, const Variant& b) {
    // Handles missing values before comparing texts, so an empty value never equals a filled one
    // whatever text it would give.
    if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
    return a.ToSqlText() == b.ToSqlText();
}

// Writes a failing write's own text to the SQL error log, for whoever supports the business.
void RegistraErro(const std::string& onde, const Exception& e) {
    // Failing to log must not replace the error being reported, so everything thrown in here is
    // dropped.
    try {
        TQuery q;
        q.SQL.Add("-- " + onde);
        q.SQL.Add(e.Message());
        GravaLogErroSql(q);
    } catch (...) {
    }
}

}  // namespace

void PreencheLista(QComboBox* lista, const ItensLista& itens) {
    lista->clear();
    for (const auto& [caption, valor] : itens) lista->addItem(Q(caption), Q(valor.ToSqlText()));
    // A combo box selects its first item when one is added to an empty list; going back to -1
    // leaves nothing chosen until a field value or the operator picks an item.
    lista->setCurrentIndex(-1);
}

void PreencheListaSQL(QComboBox* lista, const std::string& sql, const VariantArray& parametros) {
    TQuery q;
    AbreSQL(q, sql, parametros);
    ItensLista itens;
    // The first column is the stored value and the second the caption. With a single column it
    // serves as both.
    for (q.First(); !q.Eof(); q.Next()) itens.emplace_back(q.Field(q.FieldCount() > 1 ? 1 : 0).AsString(), q.Field(0).Value());
    PreencheLista(lista, itens);
}

void SemNegativo(TMoneyEdit* edit) {
    const int d = edit->Decimals();
    // With 2 decimals the pattern becomes ^[0-9.]*(,[0-9]{0,2})?$, which takes "1.234,5" and
    // refuses "-1" and "1,234". With 0 decimals the comma is refused as well.
    const QString padrao = d > 0 ? QStringLiteral("^[0-9.]*(,[0-9]{0,%1})?$").arg(d) : QStringLiteral("^[0-9.]*$");
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), edit));
}

std::string MensagemErroGravacao(const Exception& e) {
    std::string motivo;
    // The reason is chosen by SQLSTATE, so it doesn't depend on the language or wording of the
    // server's message. An unlisted code, or an exception that isn't an EPgError, gives just the
    // general sentence.
    if (const auto* pg = dynamic_cast<const EPgError*>(&e)) {
        const std::string& s = pg->SqlState();
        if (s == "23505") motivo = "Já existe um registro com este código ou com estes dados.";
        else if (s == "23503") motivo = "O registro depende de outro que não existe mais ou está em uso.";
        else if (s == "23502") motivo = "Um campo obrigatório não foi preenchido.";
        else if (s == "23514") motivo = "Um dos valores informados não é aceito.";
        else if (s == "22001") motivo = "Um dos campos tem mais caracteres do que o permitido.";
        else if (s == "22003") motivo = "Um dos valores está fora do limite permitido.";
        else if (s == "55P03" || s == "40001" || s == "40P01")
            motivo = "O registro está em uso em outra estação. Tente novamente.";
        else if (s.rfind("08", 0) == 0) motivo = "A conexão com o banco de dados falhou. Tente novamente.";
    }
    return "Não foi possível gravar o registro." + (motivo.empty() ? std::string() : " " + motivo);
}

// ---- bindings ----

TRegistroCadastro::TVinculo& TRegistroCadastro::NovoVinculo(QWidget* controle, const std::string& campo,
                                                           const std::string& rotulo, bool obrigatorio) {
    // The signal handlers keep a reference to this entry, so entries of vinculos_ must stay at
    // their address for as long as the connections exist. The same reference is returned for the
    // caller to set further options; the handlers read those when a signal arrives, so setting
    // them after connecting is fine.
    TVinculo& v = vinculos_.emplace_back();
    v.Controle = controle;
    v.Campo = campo;
    v.Rotulo = rotulo;
    v.Obrigatorio = obrigatorio;
    ConectaSinal(v);
    return v;
}

TRegistroCadastro::TVinculo& TRegistroCadastro::Vincula(QLineEdit* editor, const std::string& campo,
                                                        const std::string& rotulo, bool obrigatorio) {
    return NovoVinculo(editor, campo, rotulo, obrigatorio);
}

TRegistroCadastro::TVinculo& TRegistroCadastro::Vincula(QPlainTextEdit* editor, const std::string& campo,
                                                        const std::string& rotulo, bool obrigatorio) {
    return NovoVinculo(editor, campo, rotulo, obrigatorio);
}

TRegistroCadastro::TVinculo& TRegistroCadastro::Vincula(QComboBox* lista, const std::string& campo,
                                                        const std::string& rotulo, bool obrigatorio) {
    return NovoVinculo(lista, campo, rotulo, obrigatorio);
}

TRegistroCadastro::TVinculo& TRegistroCadastro::Vincula(QCheckBox* caixa, const std::string& campo,
                                                        const std::string& rotulo, bool obrigatorio) {
    return NovoVinculo(caixa, campo, rotulo, obrigatorio);
}

TRegistroCadastro::TVinculo& TRegistroCadastro::Vincula(TRadioGroup* grupo, const std::string& campo,
                                                        const std::string& rotulo, bool obrigatorio) {
    return NovoVinculo(grupo, campo, rotulo, obrigatorio);
}

TRegistroCadastro::TVinculo& TRegistroCadastro::Vincula(QLabel* rotuloTela, const std::string& campo) {
    return NovoVinculo(rotuloTela, campo, {}, false).Exibe();
}

TRegistroCadastro::~TRegistroCadastro() {
    // The controls outlive this part of the screen (the window deletes them later): no signal of
    // theirs may reach it any more.
    for (const auto& c : conexoes_) QObject::disconnect(c);
}

void TRegistroCadastro::ConectaSinal(TVinculo& v) {
    auto posta = [this, &v] {
        // An editor left without a change is not posted. This protects values shown in shortened
        // form: 1.2345 displayed as 1,23 would otherwise be written back as 1.23 just by passing
        // through the control.
        if (mostrando_ || !EmEdicao() || v.SoExibe || Representacao(v) == v.Mostrado) return;
        RunGuarded([this, &v] { Posta(v); });
    };
    if (auto* e = qobject_cast<QLineEdit*>(v.Controle)) {
        // The control is the context object, so Qt drops the connection when the control dies
        // first; the destructor above covers the opposite order. A QPlainTextEdit gets no
        // connection in this chain, and its text is collected by PostaEditores.
        conexoes_.push_back(QObject::connect(e, &QLineEdit::editingFinished, e, posta));
    } else if (auto* l = qobject_cast<QComboBox*>(v.Controle)) {
        conexoes_.push_back(QObject::connect(l, &QComboBox::currentIndexChanged, l, posta));
    } else if (auto* c = qobject_cast<QCheckBox*>(v.Controle)) {
        conexoes_.push_back(QObject::connect(c, &QCheckBox::clicked, c, [this, &v, c] {
            if (mostrando_) return;
            // The click has already changed the box, so outside editing the field's value is shown
            // again to undo it.
            if (!EmEdicao() || v.SoExibe) {
                Mostra(v);
                return;
            }
            RunGuarded([this, &v, c] {
                // A click that lands on the partial state counts as checked. DefineCampo then
                // shows the value again, and Mostra takes the third state away once the field has
                // a value.
                DefineCampo(v.Campo, c->checkState() == Qt::Unchecked ? v.Desmarcado : v.Marcado);
            });
        }));
    } else if (auto* g = qobject_cast<TRadioGroup*>(v.Controle)) {
        conexoes_.push_back(QObject::connect(g, &TRadioGroup::Escolhido, g, posta));
    }
}

void TRegistroCadastro::RegraCampo(const std::string& campo, std::function<void()> regra) {
    // Names are lowercased here and in the lookups, so the case used by a screen doesn't matter. A
    // field may have several rules, which run in the order they were added.
    regras_[Minusculas(campo)].push_back(std::move(regra));
}

void TRegistroCadastro::Verificacao(std::function<bool()> verificacao) {
    // Runs at save time, in the order added and after the required fields; the first to return
    // false stops the save. It has to tell the operator the reason itself.
    verificacoes_.push_back(std::move(verificacao));
}

// These three lists are consulted by GravaRegistro: an incremental column is updated by its
// difference, a NaoGrava column is left out of inserts and updates, and a SoInclusao column is
// left out of updates.
void TRegistroCadastro::Incremental(const std::string& campo) { incrementais_.insert(Minusculas(campo)); }
void TRegistroCadastro::NaoGrava(const std::string& campo) { naoGrava_.insert(Minusculas(campo)); }
void TRegistroCadastro::SoInclusao(const std::string& campo) { soInclusao_.insert(Minusculas(campo)); }

// ---- fields ----

int TRegistroCadastro::FieldIndex(const std::string& campo) const { return qrCadastro.FieldIndex(campo); }

Variant TRegistroCadastro::Campo(const std::string& campo) const {
    const int f = FieldIndex(campo);
    // An unknown field name is treated as a programming error and throws, while a missing row just
    // gives Null.
    if (f < 0) throw EDatabaseError("O registro não tem o campo " + campo);
    return qrCadastro.IsEmpty() ? Variant(Null) : qrCadastro.Value(f);
}

Variant TRegistroCadastro::CampoOriginal(const std::string& campo) const {
    const int f = FieldIndex(campo);
    if (f < 0) throw EDatabaseError("O registro não tem o campo " + campo);
    // The value as last read from the database, untouched by edits. It is Null for a new row, and
    // also after original_ has been cleared.
    return size_t(f) < original_.size() ? original_[size_t(f)] : Variant(Null);
}

Variant TRegistroCadastro::CampoAnterior(const std::string& campo) const {
    // Gives what the field held before its latest change from outside its own rules, which is what
    // a rule needs to undo that change.
    auto it = anteriores_.find(Minusculas(campo));
    return it == anteriores_.end() ? Variant(Null) : it->second;
}

void TRegistroCadastro::Faixa(const std::string& campo, const std::string& rotulo, double minimo, double maximo) {
    RegraCampo(campo, [this, campo, rotulo, minimo, maximo] {
        const Variant v = Campo(campo);
        // An empty value passes, and both limits are included. Whether the field must be filled is
        // a separate check.
        if (v.IsEmpty() || (v.AsFloat() >= minimo && v.AsFloat() <= maximo)) return;
        MessageBox("O valor de " + rotulo + " deve estar entre " + FormatFloat("#,##0.##", minimo) + " e " +
                       FormatFloat("#,##0.##", maximo) + "!",
                   "Atenção", DialogIcon::Warning);
        // Say the field goes from 5 to 500 with limits 0 and 100. DefineCampo saved 5 as the
        // previous value, so 5 is restored here; as the rule is still running, that inner call
        // neither replaces the saved 5 nor starts the rules again.
        DefineCampo(campo, CampoAnterior(campo));
    });
}

void TRegistroCadastro::DefineCampo(const std::string& campo, const Variant& valor) {
    const int f = FieldIndex(campo);
    if (f < 0) throw EDatabaseError("O registro não tem o campo " + campo);
    if (qrCadastro.IsEmpty()) return;
    const std::string chave = Minusculas(campo);
    // Saved before the new value goes in, and skipped while the field's own rules run, so a
    // correction made by a rule doesn't overwrite the value it may want to restore.
    if (!emRegra_.count(chave)) anteriores_[chave] = qrCadastro.Value(f);
    qrCadastro.SetValue(f, valor.IsUnassigned() ? Variant(Null) : valor);
    // A field may be bound to several controls, so each one is refreshed, including the one the
    // value came from; that also brings its text to the normal format.
    for (TVinculo& v : vinculos_)
        if (Minusculas(v.Campo) == chave) Mostra(v);
    ExecutaRegras(chave);
    // Enabling conditions may depend on the value just changed, by this call or by a rule.
    AtualizaControles();
}

void TRegistroCadastro::ExecutaRegras(const std::string& campo) {
    auto it = regras_.find(campo);
    // A field whose rules are already running is skipped, which ends loops such as A changing B
    // and B changing A back.
    if (it == regras_.end() || emRegra_.count(campo)) return;
    emRegra_.insert(campo);
    struct Sai {
        std::set<std::string>& s;
        const std::string& c;
        ~Sai() { s.erase(c); }
    } sai{emRegra_, campo};
    // The sai object removes the mark on leaving, even when a rule throws; otherwise the field's
    // rules would stay off for good.
    for (auto& regra : it->second) regra();
}

Variant TRegistroCadastro::DoTexto(const std::string& campo, const std::string& texto) const {
    if (texto.empty()) return Null;
    // Combo boxes and radio groups carry their values as text, so it is turned back into the
    // field's type here. Text that doesn't parse as the number expected becomes Null.
    const int f = FieldIndex(campo);
    switch (f < 0 ? TFieldType::String : qrCadastro.FieldDef(f).Type) {
        case TFieldType::Integer: {
            int64_t n = 0;
            return TryStrToInt64(texto, n) ? Variant(n) : Variant(Null);
        }
        case TFieldType::Float: {
            double d = 0;
            return TryStrToFloat(texto, d) ? Variant(d) : Variant(Null);
        }
        case TFieldType::Boolean: return Variant(texto == "true");
        default: return Variant(texto);
    }
}

// ---- editors ----

std::string TRegistroCadastro::Representacao(const TVinculo& v) const {
    // A text picture of the control, used to notice changes against Mostrado, not to be stored.
    // Each kind bound here needs a branch; an unlisted one yields empty text and never looks
    // changed.
    if (auto* e = qobject_cast<QLineEdit*>(v.Controle)) return e->text().toStdString();
    if (auto* m = qobject_cast<QPlainTextEdit*>(v.Controle)) return m->toPlainText().toStdString();
    if (auto* l = qobject_cast<QComboBox*>(v.Controle))
        return l->currentIndex() < 0 ? std::string() : l->currentData().toString().toStdString();
    if (auto* c = qobject_cast<QCheckBox*>(v.Controle)) return std::to_string(int(c->checkState()));
    if (auto* g = qobject_cast<TRadioGroup*>(v.Controle)) return g->Valor();
    if (auto* r = qobject_cast<QLabel*>(v.Controle)) return r->text().toStdString();
    return {};
}

bool TRegistroCadastro::LeEditor(const TVinculo& v, Variant& valor) const {
    const int f = FieldIndex(v.Campo);
    const TFieldType tipo = f < 0 ? TFieldType::String : qrCadastro.FieldDef(f).Type;
    // The special editors are tested before the plain QLineEdit, because a class derived from it
    // would match that cast as well and lose its own reading. Mostra keeps the same order.
    if (auto* m = qobject_cast<TMaskEdit*>(v.Controle)) {
        // As the mask lays it out (capitals where it takes letters), whatever was pasted or set.
        const std::string formatado = m->Unmasked().empty() ? std::string() : AplicaMascara(m->EditMask(), m->Unmasked());
        const std::string caracteres = CNPJCPFSemMascara(formatado);
        valor = caracteres.empty() ? Variant(Null) : Variant(v.SoDigitos ? caracteres : formatado);
        return true;
    }
    if (auto* d = qobject_cast<TDateEdit*>(v.Controle)) {
        if (d->IsEmpty()) valor = Null;
        else if (!d->IsValid()) return false;
        else valor = d->Date();
        return true;
    }
    if (auto* r = qobject_cast<TMoneyEdit*>(v.Controle)) {
        if (r->text().trimmed().isEmpty()) valor = Null;
        else if (tipo == TFieldType::Integer) valor = int64_t(r->Value());
        else valor = r->Value();
        return true;
    }
    if (auto* e = qobject_cast<QLineEdit*>(v.Controle)) {
        std::string t = e->text().toStdString();
        if (v.Maiusculas) t = AnsiUpperCase(t);
        if (Trim(t).empty()) {
            valor = Null;
            return true;
        }
        if (tipo == TFieldType::Integer) {
            int64_t n = 0;
            if (!TryStrToInt64(Trim(t), n)) return false;
            valor = n;
        } else if (tipo == TFieldType::Float) {
            double n = 0;
            if (!TryStrToFloat(Trim(t), n)) return false;
            valor = n;
        } else if (tipo == TFieldType::DateTime) {
            TDateTime dt;
            if (!TryStrToDateTime(Trim(t), dt)) return false;
            valor = dt;
        } else {
            valor = t;
        }
        return true;
    }
    if (auto* m = qobject_cast<QPlainTextEdit*>(v.Controle)) {
        const std::string t = m->toPlainText().toStdString();
        valor = Trim(t).empty() ? Variant(Null) : Variant(t);
        return true;
    }
    if (auto* l = qobject_cast<QComboBox*>(v.Controle)) {
        valor = l->currentIndex() < 0 ? Variant(Null) : DoTexto(v.Campo, l->currentData().toString().toStdString());
        return true;
    }
    if (auto* c = qobject_cast<QCheckBox*>(v.Controle)) {
        // The partial state stands for a field without a value, as Mostra displays it, so an
        // untouched Null stays Null.
        valor = c->checkState() == Qt::PartiallyChecked ? Variant(Null)
                : c->isChecked()                         ? v.Marcado
                                                         : v.Desmarcado;
        return true;
    }
    if (auto* g = qobject_cast<TRadioGroup*>(v.Controle)) {
        valor = DoTexto(v.Campo, g->Valor());
        return true;
    }
    return false;
}

void TRegistroCadastro::Mostra(TVinculo& v) {
    // The old flag is put back at the end instead of false, so a nested call doesn't reopen the
    // signals while an outer one is still filling controls.
    const bool antes = mostrando_;
    mostrando_ = true;
    const int f = FieldIndex(v.Campo);
    const Variant valor = f < 0 || qrCadastro.IsEmpty() ? Variant(Null) : qrCadastro.Value(f);
    const TFieldType tipo = f < 0 ? TFieldType::String : qrCadastro.FieldDef(f).Type;
    auto texto = [&]() -> std::string {
        if (valor.IsEmpty()) return {};
        if (!v.Formato.empty() && (tipo == TFieldType::Float || tipo == TFieldType::Integer))
            return FormatFloat(v.Formato, valor.AsFloat());
        if (tipo == TFieldType::DateTime) return FormatDateTime(v.Formato.empty() ? "dd/mm/yyyy" : v.Formato, valor.AsDateTime());
        return valor.AsString();
    };
    if (auto* m = qobject_cast<TMaskEdit*>(v.Controle)) {
        if (valor.IsEmpty()) m->clear();
        else m->SetValue(valor.AsString());
    } else if (auto* d = qobject_cast<TDateEdit*>(v.Controle)) {
        if (valor.IsEmpty()) d->Clear();
        else d->SetDate(DateOf(valor.AsDateTime()));
    } else if (auto* r = qobject_cast<TMoneyEdit*>(v.Controle)) {
        if (valor.IsEmpty()) r->clear();
        else r->SetValue(valor.AsFloat());
    } else if (auto* e = qobject_cast<QLineEdit*>(v.Controle)) {
        // The validator is set here rather than at binding because the field's type is unknown
        // until the query has run. A validator the screen set itself is kept.
        if (!e->validator() && !v.SoExibe && (tipo == TFieldType::Integer || tipo == TFieldType::Float)) {
            // Numbers: letters and the minus sign are refused at the key.
            const char* padrao = tipo == TFieldType::Integer ? "^[0-9]*$" : "^[0-9]*([,.][0-9]*)?$";
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), e));
        }
        e->setText(Q(texto()));
        e->setCursorPosition(0);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(v.Controle)) {
        m->setPlainText(Q(valor.AsString()));
    } else if (auto* l = qobject_cast<QComboBox*>(v.Controle)) {
        // A value missing from the list gives -1, so nothing is selected. That blank is recorded
        // as what was shown, so saving without touching the list keeps the stored value.
        l->setCurrentIndex(valor.IsEmpty() ? -1 : l->findData(Q(valor.ToSqlText())));
    } else if (auto* c = qobject_cast<QCheckBox*>(v.Controle)) {
        if (valor.IsEmpty()) {
            c->setTristate(true);
            c->setCheckState(Qt::PartiallyChecked);
        } else {
            c->setTristate(false);
            c->setChecked(valor.ToSqlText() == v.Marcado.ToSqlText());
        }
    } else if (auto* g = qobject_cast<TRadioGroup*>(v.Controle)) {
        g->DefineValor(valor.IsEmpty() ? std::string() : valor.ToSqlText());
    } else if (auto* rt = qobject_cast<QLabel*>(v.Controle)) {
        rt->setText(Q(texto()));
    }
    // Read back from the control, not taken from the field, so formatting and rounding become part
    // of the baseline and don't look like typing.
    v.Mostrado = Representacao(v);
    mostrando_ = antes;
}

void TRegistroCadastro::Posta(TVinculo& v) {
    Variant valor;
    if (!LeEditor(v, valor)) {
        // The field and Mostrado stay unchanged, so the bad text still counts as pending and a
        // save will refuse it again.
        Recusa(v.Rotulo + " inválido(a)!", v.Controle);
        return;
    }
    DefineCampo(v.Campo, valor);
}

bool TRegistroCadastro::PostaEditores() {
    // Needed at save because an editor still holding the focus may not have signalled, and
    // multi-line text has no signal of its own. The first invalid editor stops the save.
    if (!EmEdicao() || qrCadastro.IsEmpty()) return true;
    for (TVinculo& v : vinculos_) {
        if (v.SoExibe || Representacao(v) == v.Mostrado) continue;
        Variant valor;
        if (!LeEditor(v, valor)) return Recusa(v.Rotulo + " inválido(a)!", v.Controle);
        DefineCampo(v.Campo, valor);
    }
    return true;
}

void TRegistroCadastro::MostraRegistro() {
    for (TVinculo& v : vinculos_) Mostra(v);
    AtualizaControles();
}

void TRegistroCadastro::AtualizaControles() {
    const bool edicao = EmEdicao();
    for (const TVinculo& v : vinculos_) {
        const bool digitavel = edicao && !v.SoExibe;
        const bool condicao = !v.Condicao || v.Condicao();
        if (auto* e = qobject_cast<QLineEdit*>(v.Controle)) {
            // Text editors turn read-only instead of disabled, so their text can still be selected
            // and copied. Their enabled flag is touched only when a condition was given, leaving
            // the screen's own setting alone otherwise.
            e->setReadOnly(!digitavel);
            if (v.Condicao) e->setEnabled(condicao);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(v.Controle)) {
            m->setReadOnly(!digitavel);
            if (v.Condicao) m->setEnabled(condicao);
        } else if (!qobject_cast<QLabel*>(v.Controle)) {
            v.Controle->setEnabled(digitavel && condicao);
        }
    }
}

bool TRegistroCadastro::Obrigatorio(const std::string& campo, const std::string& rotulo, QWidget* controle) {
    if (!Vazio(Campo(campo))) return true;
    return Recusa("O campo obrigatório " + rotulo + " não foi preenchido!", controle);
}

bool TRegistroCadastro::Recusa(const std::string& mensagem, QWidget* foco, const std::string& titulo, DialogIcon icone) {
    MessageBox(mensagem, titulo, icone);
    // A control that is disabled or sits on a hidden page can't usefully take the focus, so it
    // stays where it was. The false returned lets callers refuse and leave in one statement.
    if (foco && foco->isEnabled() && foco->isVisibleTo(foco->window())) foco->setFocus();
    return false;
}

// ---- the row ----

void TRegistroCadastro::Carrega(int id, int id2) {
    TQuery q;
    q.SQL.SetText(SqlSelect);
    // Parameters are filled when the SELECT names them, so a screen may leave out the second key
    // or the company.
    if (TParam* p = q.FindParam(CampoChave)) *p = id;
    if (!CampoChave2.empty())
        if (TParam* p = q.FindParam(CampoChave2)) *p = id2;
    if (TParam* p = q.FindParam("id_empresa")) *p = ProjetoAtual().iEmp;
    q.Open();
    std::vector<TFieldDef> campos;
    for (int i = 0; i < q.FieldCount(); ++i) campos.push_back(q.FieldDef(i));
    // The table gets its columns even when no row comes back, which is what lets a new row be
    // started from a query that finds nothing. An exception in Open leaves the row held before
    // intact.
    qrCadastro = TMemDataSet(campos);
    original_.assign(campos.size(), Variant(Null));
    if (!q.IsEmpty()) {
        qrCadastro.Append();
        for (int i = 0; i < q.FieldCount(); ++i) {
            qrCadastro.SetValue(i, q.Value(i));
            original_[size_t(i)] = q.Value(i);
        }
    }
    id_ = id;
    id2_ = id2;
}

void TRegistroCadastro::MudaEstado(TEstado e) {
    // The state is set first because both calls below read it.
    estado_ = e;
    AtualizaControles();
    ValidaBotoes();
}

void TRegistroCadastro::GuardaInicial() {
    // The baseline for Alterado. Callers take it after defaults and hooks have filled the row, so
    // those values don't count as the operator's changes.
    inicial_.clear();
    if (qrCadastro.IsEmpty()) return;
    for (int i = 0; i < qrCadastro.FieldCount(); ++i) inicial_.push_back(qrCadastro.Value(i));
}

bool TRegistroCadastro::Alterado() const {
    if (!EmEdicao() || qrCadastro.IsEmpty()) return false;
    for (int i = 0; i < qrCadastro.FieldCount(); ++i)
        if (size_t(i) >= inicial_.size() || !(qrCadastro.Value(i) == inicial_[size_t(i)])) return true;
    // Text typed but not yet posted counts too, so leaving with the cursor still in a changed
    // editor is noticed.
    for (const TVinculo& v : vinculos_)
        if (!v.SoExibe && Representacao(v) != v.Mostrado) return true;
    return false;
}

void TRegistroCadastro::AbreRegistro(int id, int id2) {
    Carrega(id, id2);
    MudaEstado(TEstado::Navegando);
    // Key 0 still goes through Carrega, for the field list, before the new row is started.
    if (id == 0) {
        NovoRegistroCadastro();
        return;
    }
    MostraRegistro();
    AposLeitura();
    GuardaInicial();
}

void TRegistroCadastro::NovoRegistroCadastro() {
    // id_ isn't cleared when another row was open; CancelaRegistro uses it to return to that row.
    if (qrCadastro.FieldCount() == 0) Carrega(0, 0);
    qrCadastro.EmptyDataSet();
    qrCadastro.Append();
    original_.assign(size_t(qrCadastro.FieldCount()), Variant(Null));
    MudaEstado(TEstado::Inserindo);
    // Shown once to blank the editors before NovoRegistro runs, and again to display what it put
    // in the row.
    MostraRegistro();
    NovoRegistro();
    MostraRegistro();
    AposLeitura();
    GuardaInicial();
}

void TRegistroCadastro::EditaRegistro() {
    if (qrCadastro.IsEmpty()) return;
    MudaEstado(TEstado::Editando);
}

bool TRegistroCadastro::GravaRegistroCadastro() {
    if (!EmEdicao() || qrCadastro.IsEmpty()) return false;
    if (!PostaEditores()) return false;
    // Runs after the editors are posted, since it tests the fields and not the controls.
    // Display-only bindings and fields absent from the SELECT are passed over.
    for (const TVinculo& v : vinculos_)
        if (v.Obrigatorio && !v.SoExibe && FieldIndex(v.Campo) >= 0 && !Obrigatorio(v.Campo, v.Rotulo, v.Controle))
            return false;
    for (const auto& verifica : verificacoes_)
        if (!verifica()) return false;

    const bool inserindo = estado_ == TEstado::Inserindo;
    const int fChave = FieldIndex(CampoChave);
    // GravaRegistro puts a generated key in the row before GravaDependentes runs. If a later step
    // fails, that key was never committed, so the handlers restore this value and the operator can
    // try again.
    const Variant chaveAntes = fChave >= 0 ? qrCadastro.Value(fChave) : Variant(Null);
    try {
        TTransacao t(ConexaoPadrao());
        GravaRegistro(inserindo);
        GravaDependentes(inserindo);
        t.Commit();
    } catch (const EAbort&) {
        if (fChave >= 0) qrCadastro.SetValue(fChave, chaveAntes);
        return false;
    } catch (const Exception& e) {
        if (fChave >= 0) qrCadastro.SetValue(fChave, chaveAntes);
        RegistraErro("Gravação em " + Tabela, e);
        MessageBox(MensagemErroGravacao(e), "Atenção", DialogIcon::Error);
        return false;
    }
    const int id = fChave >= 0 ? qrCadastro.Value(fChave).AsInteger() : id_;
    const int id2 = CampoChave2.empty() ? id2_ : qrCadastro.FieldByName(CampoChave2).AsInteger();
    // Reading again picks up what the database filled in or changed, and makes original_ the
    // baseline for the next update.
    Carrega(id, id2);
    MudaEstado(TEstado::Navegando);
    MostraRegistro();
    AposLeitura();
    AposGravacao(inserindo);
    GuardaInicial();
    return true;
}

const std::set<std::string>& TRegistroCadastro::ColunasTabela() {
    // Read once and kept, so Tabela must be final before the first save. The SELECT may bring
    // joined or computed columns; GravaRegistro uses this set to write just those the table has.
    if (colunas_.empty()) {
        TQuery q;
        q.SQL.SetText("select * from " + ValidaIdentificador(Tabela) + " where false");
        q.Open();
        for (int i = 0; i < q.FieldCount(); ++i) colunas_.insert(Minusculas(q.FieldDef(i).Name));
    }
    return colunas_;
}

std::string TRegistroCadastro::Empresa() const {
    if (!CampoEmpresa.empty()) return Minusculas(CampoEmpresa);
    for (const char* c : {"emp_001", "id_empresa"})
        if (FieldIndex(c) >= 0) return c;
    return {};
}

std::string TRegistroCadastro::CondicaoChave(std::vector<Variant>& valores) const {
    auto parametro = [&](const Variant& v) {
        // The number is the list's size after adding: with two SET values already there, the key
        // becomes :k3 and the second key :k4. Since binding goes by position, the values before
        // the WHERE must be in the list before this is called.
        valores.push_back(v);
        return ":k" + std::to_string(valores.size());
    };
    std::string where = " where " + ValidaIdentificador(CampoChave) + " = " + parametro(id_);
    if (!CampoChave2.empty()) where += " and " + ValidaIdentificador(CampoChave2) + " = " + parametro(id2_);
    const std::string empresa = Empresa();
    // When the company column is itself one of the keys it has been tested above. Otherwise the
    // value as read is used, so changing the field on screen can't point the statement at another
    // company's row.
    if (!empresa.empty() && empresa != Minusculas(CampoChave) && empresa != Minusculas(CampoChave2)) {
        const Variant lida = CampoOriginal(empresa);
        where += " and " + ValidaIdentificador(empresa) + " = " +
                 parametro(lida.IsEmpty() ? Variant(ProjetoAtual().iEmp) : lida);
    }
    return where;
}

void TRegistroCadastro::GravaRegistro(bool inserindo) {
    const std::set<std::string>& colunas = ColunasTabela();
    const std::string chave = Minusculas(CampoChave), chave2 = Minusculas(CampoChave2), empresa = Empresa();
    auto gravavel = [&](const std::string& nome) { return colunas.count(nome) && !naoGrava_.count(nome); };
    if (inserindo) {
        // A key the operator types is written as typed; a proposed one is computed in the insert.
        bool digitada = ChaveDefinidaPelaTela;
        for (const TVinculo& v : vinculos_) digitada = digitada || (Minusculas(v.Campo) == chave && !v.SoExibe);
        ValoresColunas grupo, valores;
        // With a generated key the company goes in grupo, apart from the other values; the loop
        // below skips it so the column isn't named twice.
        if (!digitada && !empresa.empty() && colunas.count(empresa)) {
            const int f = FieldIndex(empresa);
            grupo.emplace_back(empresa, f >= 0 && !qrCadastro.Value(f).IsEmpty() ? qrCadastro.Value(f)
                                                                                  : Variant(ProjetoAtual().iEmp));
        }
        for (int i = 0; i < qrCadastro.FieldCount(); ++i) {
            const std::string nome = Minusculas(qrCadastro.FieldDef(i).Name);
            const Variant v = qrCadastro.Value(i);
            // Empty fields are left out of the insert, so the column defaults of the database
            // apply.
            if (!gravavel(nome) || v.IsEmpty()) continue;
            if (!digitada && (nome == chave || (!grupo.empty() && nome == empresa))) continue;
            valores.emplace_back(nome, v);
        }
        if (!digitada) {
            const int64_t id = InsereComProximoId(ConexaoPadrao(), ValidaIdentificador(Tabela),
                                                  ValidaIdentificador(chave), grupo, valores);
            // Lets GravaDependentes and the reload after the commit find the new key in the row.
            qrCadastro.SetValue(chave, Variant(id));
            return;
        }
        std::string nomes, parametros;
        for (size_t i = 0; i < valores.size(); ++i) {
            nomes += (i ? ", " : "") + ValidaIdentificador(valores[i].first);
            // Names and parameters grow together in the order of valores: for nome and preco the
            // result is (nome, preco) values (:p0, :p1), bound by position.
            parametros += (i ? ", :p" : ":p") + std::to_string(i);
        }
        VariantArray v;
        for (const auto& [nome, valor] : valores) v.push_back(valor);
        ExecutaGravacao("insert into " + ValidaIdentificador(Tabela) + " (" + nomes + ") values (" + parametros + ")", v);
        return;
    }
    std::string sets;
    std::vector<Variant> valores;
    for (int i = 0; i < qrCadastro.FieldCount(); ++i) {
        const std::string nome = Minusculas(qrCadastro.FieldDef(i).Name);
        // Keys and company identify the row in the WHERE, so an update never changes them.
        if (!gravavel(nome) || soInclusao_.count(nome) || nome == chave || nome == chave2 || nome == empresa) continue;
        const Variant atual = qrCadastro.Value(i), antes = size_t(i) < original_.size() ? original_[size_t(i)] : Variant();
        // Unchanged columns stay out, so what another station saved meanwhile in those columns
        // isn't overwritten.
        if (Iguais(atual, antes)) continue;
        const std::string p = ":p" + std::to_string(valores.size());
        const std::string coluna = ValidaIdentificador(nome);
        if (incrementais_.count(nome)) {
            // Writes the difference, not the total. Read as 10 and changed to 7 gives -3; if
            // another station has since stored 8, the column ends at 5 and both changes count.
            const double delta = atual.AsFloat() - antes.AsFloat();
            valores.push_back(qrCadastro.FieldDef(i).Type == TFieldType::Integer ? Variant(int64_t(delta)) : Variant(delta));
            sets += (sets.empty() ? "" : ", ") + coluna + " = coalesce(" + coluna + ", 0) + " + p;
        } else {
            valores.push_back(atual.IsEmpty() ? Variant(Null) : atual);
            sets += (sets.empty() ? "" : ", ") + coluna + " = " + p;
        }
    }
    if (sets.empty()) return;
    const std::string where = CondicaoChave(valores);
    // No row matched the key, so the message is given and Abort leaves GravaRegistroCadastro
    // without committing the dependents.
    if (ExecutaGravacao("update " + ValidaIdentificador(Tabela) + " set " + sets + where, valores) == 0) {
        MessageBox("O registro não foi encontrado. Ele pode ter sido excluído em outra estação.", "Atenção",
                   DialogIcon::Warning);
        Abort();
    }
}

int TRegistroCadastro::ExecutaGravacao(const std::string& sql, const VariantArray& valores) {
    TQuery q;
    q.SQL.SetText(sql);
    // Values are matched to parameters by position, not by name, so the list must follow the order
    // in which the parameters appear in the SQL.
    for (size_t i = 0; i < valores.size(); ++i) q.Params(int(i)) = valores[i];
    return q.ExecSQL();
}

void TRegistroCadastro::CancelaRegistro() {
    // A new row started with no earlier one leaves the screen empty. Otherwise id_ still names the
    // row shown before, and it is read again, which throws away the edits or the unfinished new
    // row.
    if (estado_ == TEstado::Inserindo && id_ == 0) {
        qrCadastro.EmptyDataSet();
        original_.clear();
    } else {
        Carrega(id_, id2_);
    }
    MudaEstado(TEstado::Navegando);
    MostraRegistro();
    AposLeitura();
    GuardaInicial();
}

void TRegistroCadastro::Referencia(const std::string& tabela, const std::string& coluna,
                                   const std::string& colunaEmpresa, const std::string& campo) {
    // The names later go into SQL text, where they can't be bound as parameters, so they are
    // validated once here. An empty campo means the row's key is the value looked for.
    referencias_.push_back({ValidaIdentificador(tabela), ValidaIdentificador(coluna),
                            colunaEmpresa.empty() ? std::string() : ValidaIdentificador(colunaEmpresa), campo});
}

bool TRegistroCadastro::EmUso() {
    // The company comes from the row as read, falling back to the current one. References without
    // a company column are searched by value alone.
    const Variant empresa = Empresa().empty() || CampoOriginal(Empresa()).IsEmpty() ? Variant(ProjetoAtual().iEmp)
                                                                                   : CampoOriginal(Empresa());
    for (const TReferencia& r : referencias_) {
        std::vector<std::string> campos{r.Coluna};
        VariantArray valores{r.Campo.empty() ? Variant(id_) : CampoOriginal(r.Campo)};
        if (!r.ColunaEmpresa.empty()) {
            campos.push_back(r.ColunaEmpresa);
            valores.push_back(empresa);
        }
        if (ExisteRegistro(ConexaoPadrao(), r.Tabela, campos, valores, "")) return true;
    }
    return false;
}

bool TRegistroCadastro::ExcluiRegistro() {
    bool excluido = false;
    try {
        // The test and the delete in one transaction: a row in use stays whole.
        TTransacao t(ConexaoPadrao());
        if (!EmUso()) {
            std::vector<Variant> chave;
            const std::string where = CondicaoChave(chave);
            ExecutaGravacao("delete from " + ValidaIdentificador(Tabela) + where, chave);
            t.Commit();
            excluido = true;
        }
    } catch (const EAbort&) {
        throw;
    } catch (const Exception&) {
        excluido = false;
    }
    if (!excluido) {
        // Asked outside the try block, after the transaction object is gone, so it isn't held
        // while the question waits for an answer.
        ExclusaoRecusada();
        return false;
    }
    FechaRegistro();
    return true;
}

void TRegistroCadastro::ExclusaoRecusada() {
    if (MessageBox("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no "
                   "sistema. Gostaria de inativar o item?",
                   "Atenção", DialogIcon::Error, DialogButtons::YesNo) != DialogResult::Yes ||
        CampoStatus.empty())
        return;
    InativaRegistro();
}

void TRegistroCadastro::InativaRegistro() {
    // The status value takes the first place and matches :k1 in the SET, so CondicaoChave carries
    // on from :k2 for the key.
    std::vector<Variant> valores{3};
    const std::string where = CondicaoChave(valores);
    ExecutaGravacao("update " + ValidaIdentificador(Tabela) + " set " + ValidaIdentificador(CampoStatus) + " = :k1" +
                        where,
                    valores);
    Carrega(id_, id2_);
    MudaEstado(TEstado::Navegando);
    MostraRegistro();
    AposLeitura();
}

void TRegistroCadastro::FechaRegistro() {
    // With no row left, MostraRegistro blanks the bound controls; the columns remain, so a new row
    // can be started without another query.
    qrCadastro.EmptyDataSet();
    original_.clear();
    MudaEstado(TEstado::Fechado);
    MostraRegistro();
    AposLeitura();
}

}  // namespace vantre
