#pragma once
// "Consulta de produtos": the company's products (tela 0) or combos (tela 1) with a search box,
// the door to the product register and the product tools. The list reads through a server
// cursor, a page at a time, and searches the start of the description, code or category, or any
// part of it with "Busca por termo parcial", whatever the letter case; the typed text travels as
// a value. The tools' buttons ("Duplicar", "Reajuste de Preço", "Etiqueta", "Exportar TXT") show
// once their screens are registered.

#include <string>

#include "shell/forms/ufrmModeloConsulta.h"

class QCheckBox;
class QShowEvent;

namespace vantre {

class CursorRowSource;
class TfrmDetalheProduto;

class TfrmConsProduto : public TfrmModeloConsulta {
    Q_OBJECT
public:
    explicit TfrmConsProduto(QWidget* owner = nullptr);
    ~TfrmConsProduto() override;

    // 0 products, 1 combos; set before the screen is shown.
    int tela = 0;
    // The lines of the list's text once the mode is applied: the search condition's line.
    int i_where = 0;

    QCheckBox* chkTermoParcialBusca;
    QPushButton *btDuplicar, *btReajustePreco, *btEtiqueta, *btExportarTxt;

    // The mode's line, the columns, the first page, the focus in the search box.
    void FormShow();
    bool btPesquisarClick();
    void btNovoClick() override;
    void btAbrirRegistroClick() override;
    void btDuplicarClick();
    void btReajustePrecoClick();
    void btEtiquetaClick();
    void btExportarTxtClick();

    CursorRowSource& Linhas() const { return *cursor_; }
    // The id (mat_001) of the grid's current row; 0 when none.
    int ProdutoAtual() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AbreConsulta();
    // The list read again as it was last searched.
    void Atualiza();
    // Opens the register for the product (0 new) with the list's adjustments; its id afterwards.
    int AbreCadastro(int id);
    void AbreFerramenta(const char* classe, const VariantArray& argumentos);

    CursorRowSource* cursor_;
    bool mostrada_ = false;
};

// The product list open now (the register reads its mode for a new product); nullptr when none.
TfrmConsProduto* frmConsProduto();

}  // namespace vantre
