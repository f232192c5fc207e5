#pragma once
// "Controle de Nota de Fiscal de Entrada - Importação XML": a supplier's NF-e XML turned into an
// incoming invoice. The screen shows TImportacaoNFeEntrada: the note's data, its lines with their
// matched records (the operator adjusts fractions, margins, prices, units, kinds and categories,
// picks or drops a record, registers what is missing), its referenced documents, instalments,
// complementary information and carrier; "Importar NFe" writes the invoice and closes (Tag 1).

#include <functional>
#include <string>
#include <vector>

#include "invoices/ImportacaoNFeEntrada.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QToolButton;

namespace vantre {

class TMoneyEdit;

class TfrmControleNotaFiscalEntradaImportacao : public TfrmModelo {
    Q_OBJECT
public:
    // Refuses silently (EAbort) unless `id_usuario_nota` is an active user holding b_acesso_nfe.
    TfrmControleNotaFiscalEntradaImportacao(QWidget* owner, int id_usuario_nota);
    ~TfrmControleNotaFiscalEntradaImportacao() override;

    int id_usuario_nota;
    TImportacaoNFeEntrada importacao;

    QTabWidget* pgControle;
    // "Dados da Nota".
    QLineEdit* edArquivo;
    QPushButton* btAdicionarItem;  // "Selecionar"
    QLineEdit *edNumero, *edSerie, *edCFOP, *edNatureza, *edDataEmissao, *edFornecedor, *edCNPJ, *edUF, *edChave;
    QToolButton* btFornecedorEncontrado;
    TMoneyEdit *edValorFrete, *edValorSeguro;
    // "Itens".
    QTableWidget* grItens;
    TMoneyEdit *edMargem, *edValorVenda, *edMargemGlobal;
    QLineEdit *edCodigoBarras, *edCodigoNF;
    QPushButton* btnAplicarMargem;
    // "Doc. Referenciados", "Faturamento", "Informações Complementares".
    QTableWidget* grDocRef;
    QLineEdit* edNumeroFatura;
    QComboBox* cbTipoPagamento;
    QTableWidget* grDuplicatas;
    QPlainTextEdit* meInfoComplementar;
    // "Transportador / Volumes".
    QLineEdit *edTransportador, *edCNPJTransportador, *edIETransportador;
    QToolButton* btTransportadorEncontrado;
    QComboBox* cbModalidadeFrete;
    QLineEdit *edQuantidadeVolumes, *edNumeroVolumes, *edEspecie, *edMarca, *edPlaca, *edPlacaUF, *edRNTC;
    TMoneyEdit *edPesoLiquido, *edPesoBruto, *edFreteTransporte;

    QPushButton *btnImportarNFe, *btImportarCadastros, *btProdutos, *btIngredientes;

    // The file chooser of "Selecionar" (tests answer it): the chosen path, empty when none.
    std::function<std::string()> EscolheArquivo;

    void btAdicionarItemClick();
    // Loads a file as "Selecionar" does once the path is chosen.
    void CarregaArquivo(const std::string& caminho);
    void btImportarCadastrosClick();
    void btnImportarNFeClick();
    void btnAplicarMargemClick();
    // The popup actions of line `linha`, for the column of `campo`.
    void mRepetirClick(int linha, const std::string& campo);
    void mDesvincularClick(int linha);
    void mCadastrarClick(int linha);
    // The operator typed `texto` into the cell (`linha`, `coluna`) of the lines' grid.
    void EditaCelulaGrade(int linha, int coluna, const std::string& texto);
    // Shows the working tables again.
    void Mostra();
    // The lines' grid columns: the field each shows, in order.
    static const std::vector<std::string>& CamposGrade();

private:
    void MostraItens();
    void MostraLinha(int linha);
    void MostraMarca(QToolButton* botao, bool encontrado);
    void MenuGrade(const class QPoint& posicao);
    int LinhaAtual() const;
    std::vector<std::pair<int, std::string>> unidades_;  // the company's active units (uni_001, uni_003)
    bool mostrando_ = false;
};

}  // namespace vantre
