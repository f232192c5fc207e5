/*
 * Creates a new product from an existing one in a single database transaction. The constructor
 * reads the source row, suggests a code and fills the fields; two handlers keep sale price and
 * percentage in step while the user edits; btConfirmaClick checks the input, takes the locks and
 * copies the row, recipe and options before adding the opening balance. Columns that are not on
 * the form are copied as stored at the moment of confirming, not as they were when the dialog
 * opened. After a success id_novo holds the new id and Tag is 1.
 */
#include "catalog/uProdutoDuplicar.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/uRegistroCadastro.h"
#include "ui/EventBoundary.h"
#include "ui/Edits.h"

namespace vantre {

namespace {

constexpr const char* kAtencao = "Atenção";

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The new row: the source's every column (jsonb_populate_record keeps each column not named),
// with the new id, the audit of its creation and what the operator typed.
constexpr const char* kCopiaProduto =
    "insert into materiais select n.* from materiais m,"
    " jsonb_populate_record(m, jsonb_build_object('mat_001', cast(:novo as integer),"
    " 'dat_001_1', localtimestamp(0), 'usu_001_1', cast(:usuario as integer),"
    " 'mat_012', cast(:custo as numeric), 'mat_008', cast(:venda as numeric), 'mat_018', cast(:margem as numeric),"
    " 'mat_003', cast(:descricao as text), 'mat_004', cast(:codigo as text),"
    " 'mtp_001', coalesce(m.mtp_001, 1))) n"
    " where m.mat_001 = :origem and m.emp_001 = :emp";

}  // namespace

// Only the id of the source is kept, in id_origem; the copy itself is made by the database from
// that row.
TfrmProdutoDuplicar::TfrmProdutoDuplicar(QWidget* owner, int id_material) : TfrmModelo(owner), id_origem(id_material) {
    setObjectName("frmProdutoDuplicar");
    setWindowTitle("Duplicar Produto");
    auto* f = new QFormLayout(pnPrincipal);
    auto numero = [&](const char* nome, int decimais) {
        auto* e = new TMoneyEdit(pnPrincipal, decimais);
        e->setObjectName(nome);
        SemNegativo(e);
        return e;
    };
    edCodigo = new QLineEdit(pnPrincipal);
    edCodigo->setObjectName("edCodigo");
    edCodigo->setMaxLength(50);
    edDescricao = new QLineEdit(pnPrincipal);
    edDescricao->setObjectName("edDescricao");
    edDescricao->setMaxLength(120);
    edQtdeEstoque = numero("edQtdeEstoque", 3);
    edValorCusto = numero("edValorCusto", 2);
    edValorVenda = numero("edValorVenda", 2);
    edValorporcentagem = numero("edValorporcentagem", 2);
    f->addRow("Código", edCodigo);
    f->addRow("Descrição", edDescricao);
    f->addRow("Qtde. Estoque", edQtdeEstoque);
    f->addRow("Valor de Custo", edValorCusto);
    f->addRow("Valor de Venda", edValorVenda);
    f->addRow("Lucro (%)", edValorporcentagem);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(edValorCusto, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { edValorCustoChange(); }); });
    // The percentage shares the cost's handler, since both lead to the same new sale price.
    connect(edValorporcentagem, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { edValorCustoChange(); }); });
    connect(edValorVenda, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { edValorVendaChange(); }); });
    resize(460, 300);

    // 1. The source row; 2. the proposals.
    const int emp = ProjetoAtual().iEmp;
    TQuery q;
    if (!AbreSQL(q, "select mat_003, mat_012, mat_008, mat_018 from materiais where mat_001 = :id and emp_001 = :emp",
                 {id_material, emp})) {
        MessageBox("Produto não encontrado!", kAtencao, DialogIcon::Warning);
        // Ends the constructor by exception, so no dialog opens for a product outside the current
        // company.
        Abort();
    }
    // Only a suggestion, taken from the next mat_001. The user may type another code, and the real
    // id is drawn again under a lock when saving.
    edCodigo->setText(Q(std::to_string(ProximoCodigo("materiais", "mat_001", emp, "emp_001", ""))));
    edDescricao->setText(Q(q.FieldByName("mat_003").AsString()));
    // Raised while the stored values go in, so that they show as saved and are not recalculated
    // from one another.
    calculando_valores = true;
    // Stock is not copied: the new product starts at 0 unless the user types a quantity.
    edQtdeEstoque->SetValue(0);
    edValorCusto->SetValue(q.FieldByName("mat_012").AsFloat());
    edValorVenda->SetValue(q.FieldByName("mat_008").AsFloat());
    edValorporcentagem->SetValue(q.FieldByName("mat_018").AsFloat());
    calculando_valores = false;
}

// Recalculates the sale price from cost and percentage: 50 with 20 gives 60. When either is 0 the
// sale price is left as typed.
void TfrmProdutoDuplicar::edValorCustoChange() {
    if (calculando_valores) return;
    calculando_valores = true;
    const double custo = edValorCusto->Value();
    // A percentage over a cost of 0 means nothing, so it is reset before it is read below.
    if (custo == 0 && edValorporcentagem->Value() > 0) edValorporcentagem->SetValue(0);
    const double margem = edValorporcentagem->Value();
    if (custo > 0 && margem > 0) edValorVenda->SetValue(custo + custo * margem / 100);
    calculando_valores = false;
}

// The reverse way: cost 50 and sale 60 give (60 / 50 - 1) * 100 = 20. A cost of 0 would divide by
// zero, so the percentage is then left alone.
void TfrmProdutoDuplicar::edValorVendaChange() {
    if (calculando_valores) return;
    calculando_valores = true;
    const double custo = edValorCusto->Value();
    const double venda = edValorVenda->Value();
    if (custo > 0 && venda >= 0) edValorporcentagem->SetValue((venda / custo - 1) * 100);
    calculando_valores = false;
}

bool TfrmProdutoDuplicar::btConfirmaClick() {
    // Shows the reason, puts the cursor in the field to correct and returns false, so each check
    // can return it directly.
    auto recusa = [](const std::string& texto, QWidget* foco) {
        MessageBox(texto, kAtencao, DialogIcon::Information);
        foco->setFocus();
        return false;
    };
    const std::string codigo = Trim(edCodigo->text().toStdString());
    const std::string descricao = Trim(edDescricao->text().toStdString());
    // 1. to 3.
    if (codigo.empty()) return recusa("Código não informado!", edCodigo);
    if (descricao.empty()) return recusa("Descrição não informada!", edDescricao);
    // The smallest accepted price is one cent; the cost and the quantity may stay at 0.
    if (edValorVenda->Value() < 0.01) return recusa("Valor de venda não informado!", edValorVenda);
    const int emp = ProjetoAtual().iEmp;
    std::string outro;
    try {
        TTransacao t;
        // 4. The company's codes, one save at a time (the product register takes the same lock).
        ExecutaSQLParametros("select pg_advisory_xact_lock(hashtext('materiais.mat_004'), :emp)", VariantArray{emp});
        if (BuscaValorString(outro,
                             "select mat_003 from materiais where emp_001 = :emp and mat_004 = :codigo"
                             " order by mat_001 limit 1",
                             {emp, codigo}, "", false)) {
            // Rolled back before the message, so the lock is not held while the user reads it.
            t.Rollback();
            return recusa("Este código já foi cadastrado para o produto: \r\n" + outro, edCodigo);
        }
        // 5. and 6. The row under the lock of the company's ids.
        const int novo = int(ProximoIdBloqueado(ConexaoPadrao(), "materiais", "mat_001", {{"emp_001", emp}}));
        // The values follow the order in which the placeholders first appear in kCopiaProduto, so
        // a change there must be repeated here. A count other than 1 means the source row is no
        // longer there for this company.
        if (ExecutaSQLParametros(kCopiaProduto, {novo, ProjetoAtual().iUsuario, edValorCusto->Value(),
                                                 edValorVenda->Value(), edValorporcentagem->Value(), descricao,
                                                 codigo, id_origem, emp}) != 1) {
            t.Rollback();
            MessageBox("Produto não encontrado!", kAtencao, DialogIcon::Warning);
            return false;
        }
        // 7. The recipe, 8. the options.
        ExecutaSQLParametros("insert into materiais_composicao (id_material, id_composicao, id_empresa, quantidade)"
                             " select :novo, id_composicao, id_empresa, quantidade from materiais_composicao"
                             " where id_material = :origem and id_empresa = :emp",
                             {novo, id_origem, emp});
        ExecutaSQLParametros("insert into materiais_opcional (id_material, id_opcional, id_empresa)"
                             " select :novo, id_opcional, id_empresa from materiais_opcional"
                             " where id_material = :origem and id_empresa = :emp",
                             {novo, id_origem, emp});
        // 9. The first balance, in the copied sector (0 without one), no movement.
        ExecutaSQLParametros("insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade)"
                             " select mat_001, coalesce(id_setor, 0), emp_001, :quantidade from materiais"
                             " where mat_001 = :novo and emp_001 = :emp",
                             {edQtdeEstoque->Value(), novo, emp});
        t.Commit();
        // Set only after the commit, so it never names a product that was rolled back.
        id_novo = novo;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        GravaLogErroSql("-- Duplicação de produto\n" + e.Message());
        MessageBox(MensagemErroGravacao(e), kAtencao, DialogIcon::Error);
        return false;
    }
    // 10.
    Tag = 1;
    // Reached only after the commit; on a refusal or an error the dialog stays open with what was
    // typed.
    accept();
    return true;
}

}  // namespace vantre
