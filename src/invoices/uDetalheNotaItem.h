#pragma once
// The editor of one line of an invoice, for both kinds:
//   "Nota Fiscal de Saida - Item" (TfrmDetalheNotaSaidaItem): the product and its fiscal codes, the
//   CFOP by the invoice's purpose and the customer's state, the descriptions of the codes, and the
//   line's total, discount percentage and ICMS, PIS and COFINS worked out as the values change
//   (automatically or typed, as the line's flag says).
//   "Nota Fiscal de Entrada - Item" (TfrmDetalheNotaEntradaItem): a product, chosen by its code, or
//   a raw material (a recipe ingredient), the supplier's description and unit, the fiscal codes
//   (looked up silently), and the same calculation with the line's own ICMS reduction; a base the
//   operator typed stays until the unit price changes again.
// One screen: what differs between the kinds is read from their TipoNota.

#include <string>

#include "invoices/CalculoItemNotaSaida.h"
#include "invoices/uCadastroFilhaNota.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vantre {

class TMoneyEdit;
class TQuery;
class TRadioGroup;

class TfrmDetalheNotaItem : public TfrmCadastroFilhaNota {
    Q_OBJECT
public:
    // `id_tabela` 0: a new line of the invoice.
    TfrmDetalheNotaItem(QWidget* sender, const TipoNota& tipo, int id_nota, int id_tabela);
    ~TfrmDetalheNotaItem() override;

    bool flag_calculando = false;
    // Incoming: the calculation writes the bases (the unit price changed since a base was typed).
    bool flag_calcula_bases = false;
    int regime_empresa = 0;
    std::string cfop_nota;
    int finalidade_nota = 0;
    bool mesma_uf_cliente = false;
    ContextoItemNotaSaida contexto;  // the regime and the last reduced base

    QLineEdit* edIdMaterial = nullptr;      // outgoing: the product by its id
    QLineEdit* edCodigoMaterial = nullptr;  // incoming: the product by its code
    QToolButton* btBuscaMaterial;
    QLabel* lbCodigoMaterial = nullptr;
    QLabel* lbDescricaoMaterial = nullptr;
    QLabel* lbEstoque;
    QCheckBox* ckEfetuar = nullptr;
    // Incoming only.
    TRadioGroup* rgTipoItem = nullptr;
    QLineEdit* edIdComposicao = nullptr;
    QToolButton* btBuscaComposicao = nullptr;
    QLineEdit* edDescricao = nullptr;
    QPushButton* btCadastrarProduto = nullptr;

    // The line calculation (every value change while the line is typed; the sale import calls it).
    void qrCadastroCalcFields();
    void LimpaTributos();
    bool btSalvarClick() override;
    void btCancelarClick() override;
    // Incoming: the product register ("TfrmDetalheProduto", by class name) on a new product, its
    // combo page hidden; the code of the product it holds afterwards chooses the line's product.
    void btCadastrarProdutoClick();

protected:
    void NovoRegistro() override;

private:
    // The company's product of the condition `onde` (its ":chave" the value of `chave`), with its
    // unit and the stock of its own sector, into `q`; none, or an inactive one (told `inativo`),
    // clears `campo`: false.
    bool LeProduto(TQuery& q, const std::string& onde, const Variant& chave, const std::string& campo,
                   const char* inativo);
    void EscolheProduto();
    void EscolheProdutoPorCodigo();
    void EscolheComposicao();
    void Descricao(const std::string& campo, const std::string& sql, const std::string& nome,
                   const std::string& campo_descricao, bool texto);
    QLineEdit* Numero(QWidget* pai, const char* nome, int decimais, bool leitura = false);
    void NotaDeReducao();
};

using TfrmDetalheNotaSaidaItem = TelaNota<TfrmDetalheNotaItem, kNotaSaida>;
using TfrmDetalheNotaEntradaItem = TelaNota<TfrmDetalheNotaItem, kNotaEntrada>;

}  // namespace vantre
