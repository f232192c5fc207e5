/*
 * Drives the buttons of a one-row register screen. A click goes through RunGuarded to a btXxxClick
 * method, which tests that the action is open and hands the work to the row methods of
 * TRegistroCadastro. Those change the state of the row and call ValidaBotoes back, which sets the
 * buttons again. The permissions given to the constructor decide which buttons are visible and
 * also limit what each state enables. The row itself is not read until Abre runs.
 */
#include "shell/forms/uModeloCadastroSimples.h"

#include <QPushButton>

#include "base/Dialogs.h"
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
      id_inicial_(id_tabela),
      id2_inicial_(id_tabela2) {
    CampoChave = nome_campo_chave;
    CampoChave2 = nome_campo_chave2;
    CampoStatus = nome_campo_status;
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
    // Must come after the five buttons exist, since it dereferences them. Inside a constructor the
    // virtual call reaches this class's version, not one a child overrides.
    ValidaBotoes();
}

void TfrmModeloCadastroSimples::Abre() { AbreRegistro(id_inicial_, id2_inicial_); }

void TfrmModeloCadastroSimples::ValidaBotoes() {
    switch (Estado()) {
        case TEstado::Fechado:
            btNovo->setEnabled(permite_novo);
            for (QPushButton* b : {btEditar, btExcluir, btSalvar, btCancelar}) b->setEnabled(false);
            break;
        case TEstado::Navegando:
            btNovo->setEnabled(permite_novo);
            btEditar->setEnabled(permite_editar && TemRegistro());
            btExcluir->setEnabled(permite_excluir && TemRegistro());
            btSalvar->setEnabled(false);
            btCancelar->setEnabled(false);
            break;
        // The editing and inserting states both land here: the row has to be saved or cancelled
        // before another one can be started or deleted.
        default:
            for (QPushButton* b : {btNovo, btEditar, btExcluir}) b->setEnabled(false);
            btSalvar->setEnabled(true);
            btCancelar->setEnabled(true);
    }
}

bool TfrmModeloCadastroSimples::btNovoClick() {
    // The method can also be called from code, where a disabled button stops nothing, so the state
    // and permission rules are tested again through isEnabled.
    if (!btNovo->isEnabled()) return false;
    NovoRegistroCadastro();
    return true;
}

bool TfrmModeloCadastroSimples::btEditarClick() {
    if (!btEditar->isEnabled()) return false;
    EditaRegistro();
    return true;
}

bool TfrmModeloCadastroSimples::btSalvarClick() {
    // Taking the focus makes the editor being typed in finish, so its value and field rules are
    // handled before the save begins.
    btSalvar->setFocus();
    return GravaRegistroCadastro();
}

void TfrmModeloCadastroSimples::btCancelarClick() {
    btCancelar->setFocus();
    CancelaRegistro();
}

bool TfrmModeloCadastroSimples::btExcluirClick() {
    if (!btExcluir->isEnabled()) return false;
    // Any answer but Yes leaves the row untouched. False is also returned when the delete itself
    // is refused, so callers can't tell the two apart.
    if (MessageBox(PerguntaExclusao, "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    return ExcluiRegistro();
}

}  // namespace vantre
