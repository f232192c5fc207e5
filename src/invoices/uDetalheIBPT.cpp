/*
 * Edits one row of the ibpt table: an NCM code, its description and four tax rates. The
 * constructor creates the fields, binds them to columns, sets the select and the checks, and calls
 * Abre last, once everything the base class needs is in place. The overrides propose values for a
 * new row, place the focus and word a refused deletion.
 */
#include "invoices/uDetalheIBPT.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "ui/Edits.h"

namespace vantre {

TfrmDetalheIBPT::TfrmDetalheIBPT(QWidget* owner, int ibpt_001)
    : TfrmModeloCadastroSimples(owner, "ibpt_001", "", ibpt_001, true, true, true) {
    setObjectName("frmDetalheIBPT");
    setWindowTitle(QString::fromUtf8("Cadastro de NCM"));
    PerguntaExclusao = "Confirma a exclusão do registro? Esta ação não pode ser desfeita.";
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* f = new QFormLayout;
    edNCM = AdicionaCampoTexto(*f, "edNCM", "NCM", 10);
    edDescricao = AdicionaCampoTexto(*f, "edDescricao", "DESCRIÇÃO", 500);
    v->addLayout(f);
    auto* aliquotas = new QGroupBox(QString::fromUtf8("Alíquotas"), pnPrincipal);
    auto* fa = new QFormLayout(aliquotas);
    // Builds, names and binds one rate field, so the four share the same two decimals, the same
    // mask and the refusal of negative values.
    auto aliquota = [&](const char* nome, const char* rotulo, const char* campo) {
        auto* e = new TMoneyEdit(aliquotas, 2);
        e->setObjectName(nome);
        SemNegativo(e);
        fa->addRow(QString::fromUtf8(rotulo), e);
        Vincula(e, campo, rotulo).Mascara("###,###,##0.00");
        return e;
    };
    edFederalNacional = aliquota("edFederalNacional", "Federal Nacional", "aliqfednacional");
    edFederalImportado = aliquota("edFederalImportado", "Federal Import.", "aliqfedimportado");
    edEstadual = aliquota("edEstadual", "Estadual", "aliqestadual");
    edMunicipal = aliquota("edMunicipal", "Municipal", "aliqmunicipal");
    v->addWidget(aliquotas);

    Tabela = "ibpt";
    SqlSelect = "SELECT ibpt_001, ncm, descricao, ex, tabela, aliqfednacional, aliqfedimportado, aliqestadual,"
                " aliqmunicipal FROM IBPT where ibpt_001 = :ibpt_001";
    Vincula(edNCM, "ncm", "NCM");
    Vincula(edDescricao, "descricao", "DESCRIÇÃO");
    // Trimming makes a value of spaces count as empty. The first failed check ends the
    // verification, so a missing NCM is reported before a missing description.
    Verificacao([this] {
        if (Trim(Campo("ncm").AsString()).empty()) return Recusa("Preencha o NCM!", edNCM);
        if (Trim(Campo("descricao").AsString()).empty()) return Recusa("Preencha a Descrição!", edDescricao);
        return true;
    });
    // The NCM of a product, of whichever company, uses the row.
    Referencia("materiais", "ncm", {}, "ncm");
    resize(520, 300);
    Abre();
}

void TfrmDetalheIBPT::NovoRegistro() {
    // The proposal; the key is taken inside the insert, the table's highest plus one under its lock.
    int id = 1;
    // coalesce covers the empty table, where max is null: 0 + 1 proposes 1. With a highest key of
    // 41 it proposes 42.
    BuscaValorInteiro(id, "select coalesce(max(ibpt_001), 0) + 1 from ibpt", {}, "", false);
    DefineCampo("ibpt_001", id);
    for (const char* c : {"aliqfednacional", "aliqfedimportado", "aliqestadual", "aliqmunicipal"}) DefineCampo(c, 0.0);
    DefineCampo("tabela", 0);
}

bool TfrmDetalheIBPT::btNovoClick() {
    // When the base class refuses, the focus stays where it is and the refusal is passed on.
    if (!TfrmModeloCadastroSimples::btNovoClick()) return false;
    if (edNCM->isEnabled()) edNCM->setFocus();
    return true;
}

bool TfrmDetalheIBPT::btEditarClick() {
    if (!TfrmModeloCadastroSimples::btEditarClick()) return false;
    // Editing starts at the description, whereas a new record starts at the NCM.
    if (edDescricao->isEnabled()) edDescricao->setFocus();
    return true;
}

void TfrmDetalheIBPT::ExclusaoRecusada() {
    MessageBox("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no sistema!",
               "Atenção", DialogIcon::Error);
}

void TfrmDetalheIBPT::showEvent(QShowEvent* event) {
    // The base handles the event first, so the focus set afterwards is the one that stays.
    TfrmModeloCadastroSimples::showEvent(event);
    if (edNCM->isEnabled()) edNCM->setFocus();
}

}  // namespace vantre
