/*
 * Edits one comanda row through the base form's query qrCadastro. The constructor names the table,
 * sets the select and binds each box to its column, and only then calls Abre. A save first passes
 * btSalvarClick, which checks the boxes and hands on to the base class; GravaRegistro then writes
 * the row through GravaComanda. NovoRegistro fills a new row's code, company, user and time.
 */
#include "service/mesa/uDetalheComandaNovo.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "service/mesa/CadastroMesas.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "ui/DAZaEnterTab.h"

namespace vantre {

TfrmDetalheComandaNovo::TfrmDetalheComandaNovo(QWidget* owner, int id_comanda)
    : TfrmModeloCadastroSimples(owner, "com_001", "", id_comanda, true, true, true) {
    setObjectName("frmDetalheComandaNovo");
    setWindowTitle("Cadastro de Comandas");
    auto* f = new QFormLayout(pnPrincipal);
    edCodigo = AdicionaCampoTexto(*f, "edCodigo", "Código");
    edCodigo->setEnabled(false);
    edDescricao = AdicionaCampoTexto(*f, "edDescricao", "Descrição", 40);
    edNumero = AdicionaCampoTexto(*f, "edNumero", "Número");
    edNumero->setValidator(new QIntValidator(0, 999999999, edNumero));
    Tabela = "comanda";
    SqlSelect = "select com_001, emp_001, com_002, com_003, sit_001, usu_001_1, dat_001_1 from comanda"
                " where com_001 = :com_001 and emp_001 = :id_empresa";
    Vincula(edCodigo, "com_001", "Código");
    Vincula(edDescricao, "com_002", "Descrição");
    Vincula(edNumero, "com_003", "Número");
    for (QPushButton* b : {btNovo, btEditar})
        connect(b, &QPushButton::clicked, this, [this] { edDescricao->setFocus(); });
    // Enter in the number goes to "Salvar".
    DAZaEnterTab1->SetKeyPreview([this](QWidget* focado, QKeyEvent* k) {
        // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
        // tested. Any other key, or any other focused box, gets false.
        if (focado != edNumero || (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)) return false;
        btSalvar->setFocus();
        return true;
    });
    resize(420, 200);
    Abre();
}

void TfrmDetalheComandaNovo::showEvent(QShowEvent* event) {
    TfrmModeloCadastroSimples::showEvent(event);
    edDescricao->setFocus();
}

// Sets what the operator can't type: edCodigo is disabled, and the other columns set here have no
// box.
void TfrmDetalheComandaNovo::NovoRegistro() {
    const Projeto& p = ProjetoAtual();
    qrCadastro.SetValue("com_001", ProximoCodigo("comanda", "com_001", p.iEmp, "emp_001", ""));
    qrCadastro.SetValue("emp_001", p.iEmp);
    qrCadastro.SetValue("sit_001", 4);
    qrCadastro.SetValue("usu_001_1", p.iUsuario);
    qrCadastro.SetValue("dat_001_1", DataHoraServidor());
}

bool TfrmDetalheComandaNovo::btSalvarClick() {
    if (Estado() != TEstado::Editando && Estado() != TEstado::Inserindo) return false;
    // Returns false itself, so a failed check can show its message, move the focus and end the
    // click in one return statement.
    auto falta = [](const char* texto, QLineEdit* e) {
        MessageBox(texto, "Atenção", DialogIcon::Warning);
        e->setFocus();
        return false;
    };
    if (Trim(edDescricao->text().toStdString()).empty()) return falta("Preencha a Descrição!", edDescricao);
    // Only receives the parse result; the value saved is read from qrCadastro in GravaRegistro.
    int numero = 0;
    if (Trim(edNumero->text().toStdString()).empty() || !TryStrToInt(Trim(edNumero->text().toStdString()), numero))
        return falta("Preencha o Número!", edNumero);
    return TfrmModeloCadastroSimples::btSalvarClick();
}

void TfrmDetalheComandaNovo::GravaRegistro(bool inserindo) {
    // A new row goes in as 0 and not with the code proposed by NovoRegistro; an edited row goes in
    // with its own code.
    int id = inserindo ? 0 : qrCadastro.FieldByName("com_001").AsInteger();
    if (!GravaComanda(ConexaoPadrao(), ProjetoAtual().iEmp, id, qrCadastro.FieldByName("com_002").AsString(),
                      qrCadastro.FieldByName("com_003").AsInteger())) {
        edNumero->setFocus();
        // Abort leaves the method before SetValue, so com_001 keeps its value when GravaComanda
        // answers false.
        Abort();
    }
    qrCadastro.SetValue("com_001", id);
}

void TfrmDetalheComandaNovo::ExclusaoRecusada() {
    MessageBox("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no sistema!",
               "Atenção", DialogIcon::Error);
}

}  // namespace vantre
