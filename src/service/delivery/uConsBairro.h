#pragma once
// The neighbourhoods list "Bairro": the company's neighbourhoods with their fees and status; "Novo"
// and "Abrir" open the neighbourhood record (new, or the chosen row) and read the list again.

#include "shell/forms/ufrmModeloConsultaTabelaUnica.h"

namespace vantre {

class TfrmConsBairro : public TfrmModeloConsultaTabelaUnica {
    Q_OBJECT
public:
    explicit TfrmConsBairro(QWidget* owner = nullptr);

    void btNovoClick() override;
    // Nothing while the list is closed or empty.
    void btAbrirRegistroClick() override;
};

}  // namespace vantre
