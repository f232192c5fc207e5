#pragma once
// "Vinculação mesa e ambiente": names up to four environments (dining areas) of the company and
// binds each a rising range of table numbers; tables outside every range keep their environment.

#include <array>

#include "shell/forms/uFrmModelo.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vantre {

class TfrmVinculacaomesaeambiente : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmVinculacaomesaeambiente(QWidget* owner = nullptr);

    // Index 0 is environment 1.
    std::array<QLineEdit*, 4> edAmbiente;
    std::array<QSpinBox*, 4> edMesaInicial;
    std::array<QSpinBox*, 4> edMesaFinal;
    std::array<QPushButton*, 4> btNaoUtilizar;  // [0] is null: environment 1 is always used
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    // Environment `ambiente` (2 to 4) not used: its range 0 to 0.
    void btNaoUtilizarClick(int ambiente);
    // True when the ranges were valid, the tables bound and the names saved (the screen closes).
    bool btSalvarClick();

    bool AlteracoesPendentes() const override { return false; }
};

}  // namespace vantre
