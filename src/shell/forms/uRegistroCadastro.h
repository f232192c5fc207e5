#pragma once
// One register row as its record screen edits it: read by its key and the company, shown in the
// editors bound to its fields, changed through field rules, checked, written back, deleted or
// inactivated. The state machine (closed, browsing, editing, inserting) calls the screen's
// ValidaBotoes on every change; the simple register form and the customer register build on it.
//
// A screen gives, before it opens a row: the table, the SELECT of the row (":<key>" parameters,
// ":id_empresa" when the table belongs to a company), the key and status columns, its bindings,
// the defaults of a new row (NovoRegistro), its field rules and its checks before the write.
//
// Editors and fields. An editor the operator changed posts its value into its field when he leaves
// it (a list, check box or radio group at once) and at the save; assigning a field (DefineCampo)
// shows it in its editors and runs its rules, which may assign other fields (their rules run in
// turn) or put the field back (a rule never runs again inside itself). Editors can be typed in only
// while a row is being edited or inserted, and only while their condition (Habilita) holds.
//
// Writes. A new row gets its key inside the INSERT, the company's highest plus one under a lock
// (the shown code is a proposal), unless the screen lets the operator type the key; the row is then
// read back by the key its insert returned. An update writes only the columns changed since the row
// was read (an incremental column as its stored value plus the change made here), so what other
// workstations wrote meanwhile into the other columns stays. Update, delete and inactivation are
// addressed by the key columns and the company. Columns that are not the table's own (computed
// texts, names of joined rows) are never written. The row, and what the screen writes with it
// (GravaDependentes), is one transaction. No row lock is held while a row is edited.

#include <QObject>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/DataSet.h"
#include "base/Dialogs.h"
#include "base/Variant.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace vantre {

class Exception;
class TRadioGroup;

// A list's items as (caption, value); the value is kept as its SQL text.
using ItensLista = std::vector<std::pair<std::string, Variant>>;
// Fills a list with items whose data are the values (ToSqlText).
void PreencheLista(QComboBox* lista, const ItensLista& itens);
// Fills a list from a query: the first column the value, the second the caption.
void PreencheListaSQL(QComboBox* lista, const std::string& sql, const VariantArray& parametros = {});

class TMoneyEdit;
// Amounts that cannot be negative: the minus key is refused.
void SemNegativo(TMoneyEdit* edit);

// The Portuguese text of a database error of a write, for the operator (never the server's own).
std::string MensagemErroGravacao(const Exception& e);

class TRegistroCadastro {
public:
    enum class TEstado { Fechado, Navegando, Editando, Inserindo };

    // A binding of an editor to a field; its setters chain.
    struct TVinculo {
        QWidget* Controle = nullptr;
        std::string Campo, Rotulo;
        bool Obrigatorio = false;
        // Shown only: never typed in, never posted.
        bool SoExibe = false;
        // A mask edit's characters (its digits, the letters of an alphanumeric CNPJ) are the field's
        // value, not its masked text.
        bool SoDigitos = false;
        bool Maiusculas = false;
        // The FormatFloat mask of a number, or the FormatDateTime pattern of a date.
        std::string Formato;
        // Check box: the values of checked and unchecked.
        Variant Marcado = true, Desmarcado = false;
        std::function<bool()> Condicao;
        std::string Mostrado;  // what the editor showed when the row was last shown in it

        TVinculo& Exibe() { SoExibe = true; return *this; }
        TVinculo& Digitos() { SoDigitos = true; return *this; }
        TVinculo& CaixaAlta() { Maiusculas = true; return *this; }
        TVinculo& Mascara(std::string formato) { Formato = std::move(formato); return *this; }
        TVinculo& Valores(Variant marcado, Variant desmarcado) {
            Marcado = std::move(marcado);
            Desmarcado = std::move(desmarcado);
            return *this;
        }
        TVinculo& Habilita(std::function<bool()> condicao) { Condicao = std::move(condicao); return *this; }
    };

    TRegistroCadastro() = default;
    virtual ~TRegistroCadastro();
    TRegistroCadastro(const TRegistroCadastro&) = delete;
    TRegistroCadastro& operator=(const TRegistroCadastro&) = delete;

    // The row shown (one at most).
    TMemDataSet qrCadastro;
    TEstado Estado() const { return estado_; }
    bool EmEdicao() const { return estado_ == TEstado::Editando || estado_ == TEstado::Inserindo; }
    bool TemRegistro() const { return !qrCadastro.IsEmpty(); }

    // A field of the row (Null without a row).
    Variant Campo(const std::string& campo) const;
    // Assigns a field: its editors show it, its rules run.
    void DefineCampo(const std::string& campo, const Variant& valor);
    // The value as read from the database (Null for a new row).
    Variant CampoOriginal(const std::string& campo) const;
    // While editing or inserting: a field differs from the row as it was read, started (with its
    // defaults) or last saved, or an editor holds what the operator typed and has not posted yet.
    bool Alterado() const;
    // Inside a field's rules: the value the field had before the assignment that runs them.
    Variant CampoAnterior(const std::string& campo) const;

    // Reads the row of the key (and second key); a 0 key starts a new row (NovoRegistro).
    void AbreRegistro(int id, int id2 = 0);
    // A new row: browsing state first when closed, then its defaults, inserting.
    void NovoRegistroCadastro();
    void EditaRegistro();
    // Posts the editors, checks the required fields, runs the checks in order, writes, reads the row
    // again and browses. False when refused (the row stays in editing; the operator was told why).
    bool GravaRegistroCadastro();
    // Drops the changes: a new row is dropped, an existing one read again.
    void CancelaRegistro();
    // Deletes the row (no question) and closes it; when the row is in use (Referencia) or the
    // database refuses, nothing is deleted and ExclusaoRecusada follows.
    bool ExcluiRegistro();
    // The status column := 3 (addressed by key and company), the row read again.
    void InativaRegistro();
    // No row shown.
    void FechaRegistro();

    // Posts the editors the operator changed (their rules run); false when one holds a value that
    // is not one (a half-typed date, letters in a number), told and focused.
    bool PostaEditores();
    // Shows the row in every editor; enables them for the state and their conditions.
    void MostraRegistro();
    void AtualizaControles();

    // The required-field refusal ("O campo obrigatório " + rotulo + " não foi preenchido!") when the
    // field has no value; true when it has one.
    bool Obrigatorio(const std::string& campo, const std::string& rotulo, QWidget* controle);
    // A refusal of a check: the box, the focus on the control when it can take it; false.
    static bool Recusa(const std::string& mensagem, QWidget* foco = nullptr, const std::string& titulo = "Atenção",
                       DialogIcon icone = DialogIcon::Warning);

protected:
    // Set by the screen before it opens a row.
    std::string Tabela;        // an identifier of our own
    std::string SqlSelect;     // the row by its key parameters
    std::string CampoChave, CampoChave2, CampoStatus;
    // The company column; empty: "emp_001" or "id_empresa", the one the row has (none for shared tables).
    std::string CampoEmpresa;

    TVinculo& Vincula(QLineEdit* editor, const std::string& campo, const std::string& rotulo, bool obrigatorio = false);
    TVinculo& Vincula(QPlainTextEdit* editor, const std::string& campo, const std::string& rotulo,
                      bool obrigatorio = false);
    // A list whose items carry the field's values (PreencheLista); no item chosen is an empty field.
    TVinculo& Vincula(QComboBox* lista, const std::string& campo, const std::string& rotulo, bool obrigatorio = false);
    // Checked, unchecked: the binding's values (true and false unless Valores says); a field
    // without a value shows the box grayed, and a click then checks it.
    TVinculo& Vincula(QCheckBox* caixa, const std::string& campo, const std::string& rotulo, bool obrigatorio = false);
    TVinculo& Vincula(TRadioGroup* grupo, const std::string& campo, const std::string& rotulo, bool obrigatorio = false);
    // A label showing the field (never typed in).
    TVinculo& Vincula(QLabel* rotuloTela, const std::string& campo);

    // A rule run whenever the field is assigned (by its editor or DefineCampo).
    void RegraCampo(const std::string& campo, std::function<void()> regra);
    // A number outside [minimo, maximo] is refused when assigned ("O valor de <rotulo> deve estar
    // entre <minimo> e <maximo>!"): the field keeps its previous value.
    void Faixa(const std::string& campo, const std::string& rotulo, double minimo, double maximo);
    // A check run at the save, after the required fields, in the order added; false refuses the save.
    void Verificacao(std::function<bool()> verificacao);
    // An update writes the column as its stored value plus the change made on the screen.
    void Incremental(const std::string& campo);
    // A row of `tabela` whose `coluna` holds the key (of the same company, by `colunaEmpresa`)
    // uses the register row: the delete is refused as the database refuses one a foreign key holds.
    // With `campo`, the other rows hold that field of the row (as stored) instead of the key.
    void Referencia(const std::string& tabela, const std::string& coluna, const std::string& colunaEmpresa = {},
                    const std::string& campo = {});
    // Never written by this screen (balances other procedures keep; a default the database fills).
    void NaoGrava(const std::string& campo);
    // Written by the insert only, never by an update.
    void SoInclusao(const std::string& campo);

    // The buttons of the screen for the state (run on every state change).
    virtual void ValidaBotoes() = 0;
    // The defaults of a new row (the row is empty and appended).
    virtual void NovoRegistro() {}
    // A row was read, started or closed (the screen's lists and labels that follow it).
    virtual void AposLeitura() {}
    // Writes the row (inside the save's transaction); the default is the write described above.
    virtual void GravaRegistro(bool inserindo);
    // What the screen writes with the row, in the same transaction (the row's key is set).
    virtual void GravaDependentes(bool inserindo) {}
    // After the save committed and the row was read again.
    virtual void AposGravacao(bool inserindo) {}
    // The database refused the delete: the default offers to inactivate the row.
    virtual void ExclusaoRecusada();

    // Runs a statement of the save (":name" parameters filled in order) on the shared connection;
    // a database error keeps its SQLSTATE, so the operator is told what went wrong. Rows affected.
    static int ExecutaGravacao(const std::string& sql, const VariantArray& valores);

    // The key of the shown row (0 while none has been written).
    int IdRegistro() const { return id_; }

    // A screen that gives a new row its key itself, inside the save's transaction (under the lock
    // of ProximoIdBloqueado, when other columns follow the key), sets this: the insert writes the
    // key the row holds.
    bool ChaveDefinidaPelaTela = false;

private:
    TVinculo& NovoVinculo(QWidget* controle, const std::string& campo, const std::string& rotulo, bool obrigatorio);
    void Carrega(int id, int id2);
    void MudaEstado(TEstado e);
    const std::set<std::string>& ColunasTabela();
    std::string Empresa() const;
    // " where k1 = $n [and k2 = $n+1] [and empresa = $n+2]", the values appended.
    std::string CondicaoChave(std::vector<Variant>& valores) const;
    int FieldIndex(const std::string& campo) const;
    void Mostra(TVinculo& v);
    bool LeEditor(const TVinculo& v, Variant& valor) const;
    std::string Representacao(const TVinculo& v) const;
    void Posta(TVinculo& v);
    void ConectaSinal(TVinculo& v);
    // The field's value from a text (lists, radio groups): converted by the field's type.
    Variant DoTexto(const std::string& campo, const std::string& texto) const;
    void ExecutaRegras(const std::string& campo);

    std::deque<TVinculo> vinculos_;
    std::vector<QMetaObject::Connection> conexoes_;
    std::map<std::string, std::vector<std::function<void()>>> regras_;
    std::vector<std::function<bool()>> verificacoes_;
    std::set<std::string> incrementais_, naoGrava_, soInclusao_;
    struct TReferencia {
        std::string Tabela, Coluna, ColunaEmpresa, Campo;
    };
    std::vector<TReferencia> referencias_;
    bool EmUso();
    std::set<std::string> emRegra_;
    std::map<std::string, Variant> anteriores_;
    std::vector<Variant> original_;
    std::vector<Variant> inicial_;  // the row as Alterado compares it
    void GuardaInicial();
    std::set<std::string> colunas_;
    bool mostrando_ = false;
    TEstado estado_ = TEstado::Fechado;
    int id_ = 0, id2_ = 0;
};

}  // namespace vantre
