#pragma once
// A row a record screen edits together with its own (a product's promotion, the company's size
// names): bound to the screen's controls, opened, put in edit and cancelled with the main row, and
// written inside the main row's save transaction (Grava from GravaDependentes).
//
// A new row is inserted with every column it holds a value for, except the identity column the
// database numbers; an existing one is updated in the columns changed since it was read, keyed by
// the key column and the company (TRegistroCadastro).

#include <functional>
#include <string>

#include "shell/forms/uRegistroCadastro.h"

namespace vantre {

class TRegistroAuxiliar final : public TRegistroCadastro {
public:
    // `sql` reads the row by ":<chave>" (and ":id_empresa"); `identidade` names the column the
    // database numbers (empty: none).
    TRegistroAuxiliar(std::string tabela, std::string sql, std::string chave, std::string empresa,
                      std::string identidade = {});

    using TRegistroCadastro::Vincula;
    using TRegistroCadastro::RegraCampo;

    // The defaults of a new row.
    std::function<void()> Padroes;
    // Runs on every state change of the row (the screen's controls that follow it).
    std::function<void()> AoMudarEstado;

    // Writes the row in the open transaction (insert or update); nothing outside edit.
    void Grava();

protected:
    void ValidaBotoes() override {
        if (AoMudarEstado) AoMudarEstado();
    }
    void NovoRegistro() override {
        if (Padroes) Padroes();
    }
    void GravaRegistro(bool inserindo) override;

private:
    std::string identidade_;
};

}  // namespace vantre
