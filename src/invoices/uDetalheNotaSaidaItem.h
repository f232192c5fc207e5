#pragma once
// "Nota Fiscal de Saida - Item": one line of an outgoing invoice: the product and its fiscal codes,
// the CFOP by the invoice's purpose and the customer's state, the descriptions of the codes, and the
// line's total, discount percentage and ICMS, PIS and COFINS worked out as the values change.

#include <string>

#include "invoices/CalculoItemNotaSaida.h"
#include "shell/forms/uModeloCadastroSimples.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace vantre {

class TMoneyEdit;

class TfrmDetalheNotaSaidaItem : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    // `id_tabela` 0: a new line of the invoice.
    TfrmDetalheNotaSaidaItem(QWidget* sender, int id_nota, int id_tabela);
    ~TfrmDetalheNotaSaidaItem() override;

    bool flag_calculando = false;
    int regime_empresa = 0;
    std::string cfop_nota;
    int finalidade_nota = 0;
    bool mesma_uf_cliente = false;
    ContextoItemNotaSaida contexto;  // the regime and the last reduced base

    QLineEdit* edIdMaterial;
    QToolButton* btBuscaMaterial;
    QLabel* lbCodigoMaterial;
    QLabel* lbDescricaoMaterial;
    QLabel* lbEstoque;
    QCheckBox* ckEfetuar;

    // The line calculation (every value change while the line is typed; the sale import calls it).
    void qrCadastroCalcFields();
    void LimpaTributos();
    bool btSalvarClick() override;
    void btCancelarClick() override;

protected:
    void NovoRegistro() override;

private:
    void EscolheProduto();
    void Descricao(const std::string& campo, const std::string& sql, const std::string& nome,
                   const std::string& campo_descricao, bool texto);
    QLineEdit* Numero(QWidget* pai, const char* nome, int decimais, bool leitura = false);
    void NotaDeReducao();
    int id_nota_;
};

}  // namespace vantre
