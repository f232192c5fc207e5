#include "shell/forms/uModeloCadastroSimples.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmModeloCadastroSimples::TfrmModeloCadastroSimples(QWidget* sender, const std::string& nome_campo_chave,
                                                     const std::string& nome_campo_status, int id_tabela,
                                                     bool permite_novo_, bool permite_editar_, bool permite_excluir_,
                                                     const std::string& nome_campo_chave2, int id_tabela2)
    : TfrmModelo(sender),
      permite_novo(permite_novo_),
      permite_editar(permite_editar_),
      permite_excluir(permite_excluir_),
      campo_chave(nome_campo_chave),
      campo_chave2(nome_campo_chave2),
      campo_status(nome_campo_status),
      id_(id_tabela),
      id2_(id_tabela2) {
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btSalvar = AdicionaBotao("btSalvar", "Salvar");
    btExcluir = AdicionaBotao("btExcluir", "Excluir");
    btEditar = AdicionaBotao("btEditar", "Editar");
    btNovo = AdicionaBotao("btNovo", "Novo");
    btNovo->setVisible(permite_novo);
    btExcluir->setVisible(permite_excluir);
    btEditar->setVisible(permite_editar);
    connect(btNovo, &QPushButton::clicked, this, [this] { RunGuarded([this] { btNovoClick(); }); });
    connect(btEditar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btEditarClick(); }); });
    connect(btSalvar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCancelarClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirClick(); }); });
    ValidaBotoes();
}

void TfrmModeloCadastroSimples::Vincula(QLineEdit* editor, const std::string& campo, const std::string& rotulo,
                                        bool obrigatorio) {
    vinculos_.push_back({editor, nullptr, campo, rotulo, obrigatorio});
}

void TfrmModeloCadastroSimples::Vincula(QComboBox* lista, const std::string& campo, const std::string& rotulo,
                                        bool obrigatorio) {
    vinculos_.push_back({nullptr, lista, campo, rotulo, obrigatorio});
}

QWidget* TfrmModeloCadastroSimples::Vinculo::Controle() const {
    return Editor ? static_cast<QWidget*>(Editor) : static_cast<QWidget*>(Lista);
}

std::string TfrmModeloCadastroSimples::Vinculo::Texto() const {
    if (Editor) return Editor->text().toStdString();
    return Lista->currentIndex() < 0 ? std::string() : Lista->currentData().toString().toStdString();
}

void TfrmModeloCadastroSimples::Carrega(int id, int id2) {
    TQuery q;
    q.SQL.SetText(SqlSelect);
    q.ParamByName(campo_chave) = id;
    if (!campo_chave2.empty()) q.ParamByName(campo_chave2) = id2;
    if (TParam* p = q.FindParam("id_empresa")) *p = ProjetoAtual().iEmp;
    q.Open();
    std::vector<TFieldDef> campos;
    for (int i = 0; i < q.FieldCount(); ++i) campos.push_back(q.FieldDef(i));
    qrCadastro = TMemDataSet(campos);
    if (!q.IsEmpty()) {
        qrCadastro.Append();
        for (int i = 0; i < q.FieldCount(); ++i) qrCadastro.SetValue(i, q.Value(i));
    }
}

void TfrmModeloCadastroSimples::Abre() {
    Carrega(id_, id2_);
    MudaEstado(TEstado::Navegando);
    if (id_ == 0) {
        qrCadastro.EmptyDataSet();
        qrCadastro.Append();
        NovoRegistro();
        MudaEstado(TEstado::Inserindo);
    }
    MostraRegistro();
}

void TfrmModeloCadastroSimples::MostraRegistro() {
    for (const Vinculo& v : vinculos_) {
        const int f = qrCadastro.FieldIndex(v.Campo);
        const QString texto =
            qrCadastro.IsEmpty() || f < 0 ? QString() : QString::fromStdString(qrCadastro.Value(f).AsString());
        if (v.Editor) v.Editor->setText(texto);
        else v.Lista->setCurrentIndex(texto.isEmpty() ? -1 : v.Lista->findData(texto));
    }
}

void TfrmModeloCadastroSimples::MudaEstado(TEstado e) {
    estado_ = e;
    ValidaBotoes();
}

void TfrmModeloCadastroSimples::ValidaBotoes() {
    const bool editando = estado_ == TEstado::Editando || estado_ == TEstado::Inserindo;
    switch (estado_) {
        case TEstado::Fechado:
            btNovo->setEnabled(permite_novo);
            for (QPushButton* b : {btEditar, btExcluir, btSalvar, btCancelar}) b->setEnabled(false);
            break;
        case TEstado::Navegando: {
            const bool temLinha = !qrCadastro.IsEmpty();
            btNovo->setEnabled(permite_novo);
            btEditar->setEnabled(permite_editar && temLinha);
            btExcluir->setEnabled(permite_excluir && temLinha);
            btSalvar->setEnabled(false);
            btCancelar->setEnabled(false);
            break;
        }
        default:
            for (QPushButton* b : {btNovo, btEditar, btExcluir}) b->setEnabled(false);
            btSalvar->setEnabled(true);
            btCancelar->setEnabled(true);
    }
    for (const Vinculo& v : vinculos_) {
        if (v.Editor) v.Editor->setReadOnly(!editando);
        else v.Lista->setEnabled(editando);
    }
}

bool TfrmModeloCadastroSimples::btNovoClick() {
    if (!btNovo->isEnabled()) return false;
    if (estado_ == TEstado::Fechado) Carrega(0, 0);
    qrCadastro.EmptyDataSet();
    qrCadastro.Append();
    NovoRegistro();
    MudaEstado(TEstado::Inserindo);
    MostraRegistro();
    return true;
}

bool TfrmModeloCadastroSimples::btEditarClick() {
    if (!btEditar->isEnabled()) return false;
    MudaEstado(TEstado::Editando);
    return true;
}

bool TfrmModeloCadastroSimples::btSalvarClick() {
    btSalvar->setFocus();
    if (estado_ != TEstado::Editando && estado_ != TEstado::Inserindo) return false;
    for (const Vinculo& v : vinculos_) {
        const std::string texto = v.Texto();
        const int f = qrCadastro.FieldIndex(v.Campo);
        if (f < 0) continue;
        const TFieldDef& def = qrCadastro.FieldDef(f);
        if (Trim(texto).empty()) {
            if (v.Obrigatorio) {
                MessageBox("O campo obrigatório " + v.Rotulo + " não foi preenchido!", "Atenção", DialogIcon::Warning);
                v.Controle()->setFocus();
                return false;
            }
            qrCadastro.SetValue(f, Null);
        } else if (def.Type == TFieldType::Integer) {
            qrCadastro.SetValue(f, StrToInt(Trim(texto)));
        } else if (def.Type == TFieldType::Float) {
            qrCadastro.SetValue(f, StrToFloat(Trim(texto)));
        } else {
            qrCadastro.SetValue(f, texto);
        }
    }
    const bool inserindo = estado_ == TEstado::Inserindo;
    GravaRegistro(inserindo);
    id_ = qrCadastro.FieldByName(campo_chave).AsInteger();
    if (!campo_chave2.empty()) id2_ = qrCadastro.FieldByName(campo_chave2).AsInteger();
    Carrega(id_, id2_);
    MudaEstado(TEstado::Navegando);
    MostraRegistro();
    return true;
}

void TfrmModeloCadastroSimples::GravaRegistro(bool inserindo) {
    std::string colunas, valores, sets;
    VariantArray parametros;
    for (int i = 0; i < qrCadastro.FieldCount(); ++i) {
        const std::string& nome = qrCadastro.FieldDef(i).Name;
        const Variant v = qrCadastro.Value(i);
        if (inserindo && v.IsEmpty()) continue;
        const std::string param = ":p" + std::to_string(parametros.size());
        parametros.push_back(v);
        if (inserindo) {
            colunas += (colunas.empty() ? "" : ", ") + nome;
            valores += (valores.empty() ? "" : ", ") + param;
        } else {
            sets += (sets.empty() ? "" : ", ") + nome + " = " + param;
        }
    }
    if (inserindo) {
        ExecutaSQLParametros("insert into " + Tabela + " (" + colunas + ") values (" + valores + ")", parametros);
        return;
    }
    const std::string where = CondicaoChave(parametros);
    ExecutaSQLParametros("update " + Tabela + " set " + sets + where, parametros);
}

std::string TfrmModeloCadastroSimples::CondicaoChave(VariantArray& parametros) const {
    std::string where = " where " + campo_chave + " = :k1";
    parametros.push_back(id_);
    if (!campo_chave2.empty()) {
        where += " and " + campo_chave2 + " = :k2";
        parametros.push_back(id2_);
    }
    return where;
}

void TfrmModeloCadastroSimples::ExclusaoRecusada() {
    if (MessageBox("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no "
                   "sistema. Gostaria de inativar o item?",
                   "Atenção", DialogIcon::Error, DialogButtons::YesNo) != DialogResult::Yes ||
        campo_status.empty())
        return;
    VariantArray p{3};
    ExecutaSQLParametros("update " + Tabela + " set " + campo_status + " = :s" + CondicaoChave(p), p);
    Carrega(id_, id2_);
    MudaEstado(TEstado::Navegando);
    MostraRegistro();
}

void TfrmModeloCadastroSimples::btCancelarClick() {
    btCancelar->setFocus();
    if (estado_ == TEstado::Inserindo && id_ == 0) {
        qrCadastro.EmptyDataSet();
    } else {
        Carrega(id_, id2_);
    }
    MudaEstado(TEstado::Navegando);
    MostraRegistro();
}

bool TfrmModeloCadastroSimples::btExcluirClick() {
    if (!btExcluir->isEnabled()) return false;
    if (MessageBox("Confirma a exclusão do registro? Esta ação não pode ser desfeita", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    VariantArray chave;
    const std::string where = CondicaoChave(chave);
    try {
        ExecutaSQLParametros("delete from " + Tabela + where, chave);
    } catch (const Exception&) {
        ExclusaoRecusada();
        return false;
    }
    qrCadastro.EmptyDataSet();
    MudaEstado(TEstado::Fechado);
    MostraRegistro();
    return true;
}

}  // namespace vantre
