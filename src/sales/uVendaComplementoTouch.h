#pragma once
// "Opcionais": the options (add-ons) of the next line of the touch counter sale, chosen from those
// the product offers. It starts from the caller's list of options already chosen and hands the
// chosen list back (cdsOpcionaisSelecionados) with Tag 1; it writes nothing.

#include <vector>

#include "base/DataSet.h"
#include "shell/forms/uFrmModelo.h"

class QLabel;
class QPushButton;

namespace vantre {

class TDataGrid;
class TGradeBotoes;

class TfrmVendaComplementoTouch : public TfrmModelo {
    Q_OBJECT
public:
    // `opcoes`: the options chosen so far (id_opcional, descricao, valor, tipo).
    TfrmVendaComplementoTouch(QWidget* owner, TDataSet& opcoes);

    int iProduto = 0;  // the product whose options are offered; set before showing
    bool bTrabalharTipoOpcionais = false;  // ckTrabalharTipoOpcionais
    // The chosen options, by type and description: id_opcional, descricao, valor, tipo.
    TMemDataSet cdsOpcionaisSelecionados;
    double total_opcionais() const;

    TGradeBotoes* grdOpcionais;
    std::vector<QPushButton*> btTipos;  // "Massas" ... "Geral"
    TDataGrid* grdSelecionados;
    QLabel* lbTotal;
    QPushButton* btAdicionar;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    // The product's active options (when shown), filtered by `tipo` (-1: all).
    void CarregaOpcionais();
    void FiltraTipo(int tipo);
    // "Adicionar Complemento": the current option into the chosen list.
    void btAdicionarClick();
    void ExcluiSelecionado(int linha);
    void btConfirmarClick();
    void btCancelarClick();

    bool AlteracoesPendentes() const override { return false; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Opcional {
        int id_opcional = 0;
        std::string descricao;
        double valor = 0;
        int tipo = 0;
    };
    void MostraSelecionados();
    std::vector<Opcional> opcionais_;  // the product's
    std::vector<int> visiveis_;        // those the type filter shows
};

// The six type buttons of the option lists, in their order: caption and type ("Massas" 1 ...
// "Geral" 0).
struct TipoOpcional {
    const char* legenda;
    int tipo;
};
extern const TipoOpcional kTiposOpcional[6];

}  // namespace vantre
