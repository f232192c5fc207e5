#pragma once
// The users list: every user of the database, searched by name or login.

#include "shell/forms/ufrmModeloConsulta.h"

class QCheckBox;

namespace vantre {

class TfrmConsUsuarios : public TfrmModeloConsulta {
    Q_OBJECT
public:
    explicit TfrmConsUsuarios(QWidget* owner = nullptr);

    QCheckBox* ckBuscaParcial;

    void FormShow();
    // The search by the chosen field; the term travels as a parameter.
    void btPesquisarClick();
    void btNovoClick() override;
    void btAbrirRegistroClick() override { abreCadastro(); }
    void abreCadastro();
    // Refreshes the logged-in user's name and login in the login record from his row.
    static void RecarregaPermissoesUsuario();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AbreDetalhe(int id);
    void Reabre();
    std::string condicao_;
    Variant termo_;
};

}  // namespace vantre
