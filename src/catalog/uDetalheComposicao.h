#pragma once
// "Cadastro de Ingrediente/Item de Composição": a recipe ingredient with its cost, yield, unit and
// default stock sector, and its balance in that sector. With the company's setting on, saving an
// ingredient recomputes the recipe cost and margin of the products that use it.

#include "shell/forms/uModeloCadastroSimples.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TMoneyEdit;

class TfrmDetalheComposicao : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheComposicao(QWidget* owner, int id_composicao);

    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    TMoneyEdit* edValorCusto;
    TMoneyEdit* edEstoqueMinimo;
    QComboBox* cbUnidade;       // the company's active units, "abbreviation - name"
    TMoneyEdit* edRendimento;
    QLineEdit* edCodigoRef;
    QComboBox* cbSetor;         // the company's sectors
    TMoneyEdit* edFracao;
    QCheckBox* ckAtivo;         // "Ativo ?": 4 checked, 3 not
    QLabel* lblEstoqueSetor;    // "Estoque no setor" of the default sector
    QPushButton* btMovEstoque;  // "Mov. Estoque": shown when the stock movement screen is there

    // The company setting b_atualiza_custo_material_composicao, read when the screen is created.
    bool atualiza_custo = false;

    void ValidaBotoes() override;
    // The manual stock movement of this ingredient (kind "C"), then the row read again.
    void btMovEstoqueClick();

protected:
    void NovoRegistro() override;
    void AposLeitura() override;
    void GravaDependentes(bool inserindo) override;

private:
    void AtualizaEstoqueSetor();
};

}  // namespace vantre
