/*
 * Builds the detail screen of one tare, a record that belongs to a company, and checks it before
 * it is saved. The constructor sets up inputs, select, bindings and the check, then opens the
 * record; NovoRegistro fills the key, company and status that the operator does not type. The
 * button overrides for new and edit add only the focus to the inherited work, while the one for
 * delete runs its own sequence.
 */
#include "shell/tools/uDetalheTara.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "base/Dialogs.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre {

TfrmDetalheTara::TfrmDetalheTara(QWidget* owner, int id_tara)
    : TfrmModeloCadastroSimples(owner, "tar_001", "sit_001", id_tara, true, true, true) {
    setObjectName("frmDetalheTara");
    setWindowTitle("Cadastro de Taras");
    auto* f = new QFormLayout(pnPrincipal);
    auto campo = [&](const char* nome, const char* rotulo) { return AdicionaCampoTexto(*f, nome, rotulo); };
    edCodigo = campo("edCodigo", "Código");
    edCodigo->setEnabled(false);
    edDescricao = campo("edDescricao", "Descricao");
    edDescricao->setMaxLength(20);
    edPeso = campo("edPeso", "Tara (kg)");
    // Accepts 0 to 99999,999 with three decimals. Standard notation refuses an exponent such as
    // 1E3, and the Brazilian locale makes the comma the decimal sign.
    auto* v = new QDoubleValidator(0.0, 99999.999, 3, edPeso);
    v->setNotation(QDoubleValidator::StandardNotation);
    v->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    edPeso->setValidator(v);  // the minus key is refused
    Tabela = "tara";
    // The row is found by code and company together, so the code alone does not identify a tare.
    SqlSelect = "select tar_001, emp_001, descricao, peso, sit_001 from tara where tar_001 = :tar_001 and "
                "emp_001 = :id_empresa";
    Vincula(edCodigo, "tar_001", "Código").Exibe();
    Vincula(edDescricao, "descricao", "Descricao");
    Vincula(edPeso, "peso", "Tara (kg)").Mascara("0.000");
    Referencia("materiais", "tar_001", "emp_001");
    // Checks run in order and the first failure ends them, with the focus target passed along. The
    // description is trimmed first, so one made only of spaces counts as missing.
    Verificacao([this] {
        if (Trim(Campo("descricao").AsString()).empty())
            return Recusa("Descrição não informada!", edDescricao, "Atenção", DialogIcon::Information);
        if (Campo("peso").IsEmpty())
            return Recusa("Tara (Peso) não informada!", edPeso, "Atenção", DialogIcon::Information);
        return true;
    });
    resize(420, 200);
    Abre();
}

void TfrmDetalheTara::NovoRegistro() {
    // The company narrows the search for the next code, and the same company is then stored in
    // emp_001, which the select filters on.
    DefineCampo("tar_001", ProximoCodigo("tara", "tar_001", ProjetoAtual().iEmp, "emp_001", ""));
    DefineCampo("emp_001", ProjetoAtual().iEmp);
    DefineCampo("sit_001", 4);
}

bool TfrmDetalheTara::btNovoClick() {
    // The inherited step comes first; when it refuses, the focus stays where it was and the caller
    // gets false.
    if (!TfrmModeloCadastroSimples::btNovoClick()) return false;
    edDescricao->setFocus();
    return true;
}

bool TfrmDetalheTara::btEditarClick() {
    if (!TfrmModeloCadastroSimples::btEditarClick()) return false;
    edDescricao->setFocus();
    return true;
}

bool TfrmDetalheTara::btExcluirClick() {
    // The method is public and can be called without a click, so the button's state is tested here
    // too.
    if (!btExcluir->isEnabled()) return false;
    if (MessageBox("Confirma a exclusão do registro? Esta ação não pode ser desfeita!", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    // A declined question or a failed deletion returns before done, which leaves the screen open
    // on the record.
    if (!ExcluiRegistro()) return false;
    done(1);  // a deleted tare closes the screen
    return true;
}

}  // namespace vantre
