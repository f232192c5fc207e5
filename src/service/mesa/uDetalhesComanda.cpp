/*
 * Creates a run of tab numbers with one description, the counterpart of the table range dialog
 * without its progress display. btGerarClick has the boxes checked by the shared ValidaFaixa,
 * passes the two numbers to GeraComandas and closes with Tag 1 and result 1; Cancel closes with
 * Tag 0 and result 2.
 */
#include "service/mesa/uDetalhesComanda.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "service/mesa/CadastroMesas.h"
#include "service/mesa/uDetalheMesa.h"
#include "shell/db/Conexao.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmDetalheComanda::TfrmDetalheComanda(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmDetalheComanda");
    setWindowTitle("GERAR COMANDAS");
    auto* f = new QFormLayout(pnPrincipal);
    edInicial = AdicionaCampoTexto(*f, "edInicial", "Numero inicial");
    edFinal = AdicionaCampoTexto(*f, "edFinal", "Numero final");
    // Keeps both ends well inside an int. The validator still admits 0, which ValidaFaixa refuses.
    for (QLineEdit* e : {edInicial, edFinal}) e->setValidator(new QIntValidator(0, 999999, e));
    edDescricao = AdicionaCampoTexto(*f, "edDescricao", "Descrição", 30);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btGerar = AdicionaBotao("btGerar", "Gerar");
    connect(btGerar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btGerarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    resize(420, 200);
}

bool TfrmDetalheComanda::btGerarClick() {
    int inicial = 0, final = 0;
    if (!ValidaFaixa(edDescricao, edInicial, edFinal, "COMANDAS", "COMANDA", inicial, final)) return false;
    // Zero means that no tab was created: the dialog stays open on the first number, and Tag isn't
    // set.
    if (GeraComandas(ConexaoPadrao(), ProjetoAtual().iEmp, Trim(edDescricao->text().toStdString()), inicial, final) ==
        0) {
        edInicial->setFocus();
        return false;
    }
    MessageBox("COMANDAS CADASTRADAS COM SUCESSO!", "ALERTA", DialogIcon::Information);
    Tag = 1;
    done(1);
    return true;
}

void TfrmDetalheComanda::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
