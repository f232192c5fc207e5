#pragma once
// A register list: the single-query list of one entry of ConsultaCadastro whose "Abrir" (also a
// double click or Enter in the grid) opens its record screen, by class name through the screen
// registry, with the key of the current row, and whose "Novo" opens it with 0 (a new row); the
// record screen is shown modally and freed, and the list read again.

#include <string>

#include "shell/forms/ufrmModeloConsultaTabelaUnica.h"

namespace vantre {

struct TConsultaCadastro;

class TfrmConsCadastro : public TfrmModeloConsultaTabelaUnica {
    Q_OBJECT
public:
    // `classe` names the entry of ConsultaCadastro (Exception when there is none).
    TfrmConsCadastro(QWidget* owner, const std::string& classe);

    const TConsultaCadastro& Consulta;

    void btNovoClick() override;
    // Nothing when the list has no rows.
    void btAbrirRegistroClick() override;

private:
    void AbreRegistro(int id);
};

// Registers the list of the entry `classe` under that class name.
void RegistraConsultaCadastro(const std::string& classe);

}  // namespace vantre
