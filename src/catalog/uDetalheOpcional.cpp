/*
 * Builds the add-on form on the simple registration base: the constructor makes the editors, binds
 * them to the columns of opcional, adds the price rules and opens the record last, once the
 * bindings stand. NovoRegistro gives a new row its code, company and starting values. On saving,
 * the text still being typed is posted first, then the description is checked here, and the base
 * class carries on with the save.
 */
#include "catalog/uDetalheOpcional.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/SettingsStore.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/RadioGroup.h"
#include "ui/DAZaEnterTab.h"
#include "ui/Edits.h"

namespace vantre {

TfrmDetalheOpcional::TfrmDetalheOpcional(QWidget* owner, int id_opcional)
    : TfrmModeloCadastroSimples(owner, "id_opcional", "id_situacao", id_opcional, true, true, true) {
    setObjectName("frmDetalheOpcional");
    setWindowTitle("Cadastro de Opcional");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* f = new QFormLayout;
    edCodigo = AdicionaCampoTexto(*f, "edCodigo", "Código");
    edDescricao = AdicionaCampoTexto(*f, "edDescricao", "Descrição", 100);
    edValor = new TMoneyEdit(pnPrincipal, 2);
    edValor->setObjectName("edValor");
    SemNegativo(edValor);
    f->addRow("Valor", edValor);
    v->addLayout(f);
    rgTipo = new TRadioGroup("Tipo",
                             {{"Geral", "0"}, {"Massa", "1"}, {"Recheio", "2"}, {"Complemento", "3"}, {"Molho", "4"},
                              {"Cobertura", "5"}},
                             3, pnPrincipal);
    rgTipo->setObjectName("rgTipo");
    v->addWidget(rgTipo);
    const bool tipos = LerLogicoXML("ckTrabalharTipoOpcionais", ArquivoConfiguracao(), false);
    // Hidden, the group stays bound to tipo, so a new option keeps the 0 ("Geral") that
    // NovoRegistro sets.
    rgTipo->setVisible(tipos);

    Tabela = "opcional";
    SqlSelect = "select id_opcional, id_empresa, descricao, valor, tipo, id_situacao from opcional"
                " where id_opcional = :id_opcional and id_empresa = :id_empresa";
    Vincula(edCodigo, "id_opcional", "Código").Exibe();
    Vincula(edDescricao, "descricao", "Descrição");
    Vincula(edValor, "valor", "Valor");
    Vincula(rgTipo, "tipo", "Tipo");
    Referencia("materiais_opcional", "id_opcional", "id_empresa");
    Referencia("vendaitemopcional", "id_opcional", "id_empresa");
    RegraCampo("valor", [this] {
        if (Campo("valor").IsEmpty()) DefineCampo("valor", 0.0);
    });
    // Only the upper limit needs a check here, since SemNegativo already guards the editor against
    // values below 0.
    Verificacao([this] {
        if (Campo("valor").AsFloat() > 999)
            return Recusa("O valor do opcional deve estar entre 0 e 999!", edValor);
        return true;
    });
    // The window is 264 high with the kinds shown and 199 without them.
    setFixedSize(460, tipos ? 215 + 49 : 150 + 49);
    Abre();
}

void TfrmDetalheOpcional::NovoRegistro() {
    DefineCampo("id_opcional", ProximoCodigo("opcional", "id_opcional", ProjetoAtual().iEmp, "id_empresa", ""));
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    DefineCampo("tipo", 0);
    DefineCampo("valor", 0.0);
    DefineCampo("id_situacao", 4);
}

bool TfrmDetalheOpcional::btNovoClick() {
    if (!TfrmModeloCadastroSimples::btNovoClick()) return false;
    edDescricao->setFocus();
    return true;
}

bool TfrmDetalheOpcional::btSalvarClick() {
    // Leaving the focused editor hands over what is being typed before the fields are read; with
    // no focused widget the step starts from the description.
    TDAZaEnterTab::FocusNextControl(focusWidget() ? focusWidget() : edDescricao);
    if (EmEdicao() && !PostaEditores()) return false;
    if (EmEdicao() && Trim(Campo("descricao").AsString()).empty())
        return Recusa("Preencha o campo descrição!", edDescricao);
    return TfrmModeloCadastroSimples::btSalvarClick();
}

}  // namespace vantre
