#pragma once
// The checkout (PDV): a maximised window driven by the keyboard and a bar-code scanner. The cashier
// enters products by code (a quantity before "*", scale labels carrying an amount, letters open
// the product search), sells them as a checkout sale ("P") of this workstation, takes over open
// tabs and tables into it (F9, Ctrl+M), and closes it on the closing screen, which shows the
// amount paid here for 9 seconds and deletes exactly the accounts taken over into the sale.
// Built on the counter sale's blocks (TVendaBalcaoBase) with the checkout's keys and rights.

#include <QRect>
#include <map>
#include <memory>
#include <string>

#include "sales/ImportacaoCheckout.h"
#include "sales/VendaBalcaoBase.h"

class QAction;
class QLabel;
class QPushButton;
class QTimer;

namespace vantre {

class TfrmItens;

class TfrmPDV : public TVendaBalcaoBase, public TelaCheckout {
    Q_OBJECT
public:
    // Refuses (its message, then EAbort) without the user's b_acesso_venda_pdv or an open shift;
    // resumes the checkout sale left open at this workstation.
    explicit TfrmPDV(QWidget* owner);
    ~TfrmPDV() override;

    // ---- Fields ----
    bool bImportando = false;    // the current sale has received an import
    std::string sLetraPesquisa;  // the letter that opened the product search
    int id_venda_retorno = 0;    // the sale the table picker returned
    // The accounts imported into the current sale: comanda (the number), venda (its sale id).
    TMemDataSet cdscomanda;

    // ---- Steps ----
    // Enter in the code field: parses, prepares and, when direct, inserts.
    void edCodProdutoKeyDown();
    // A letter typed into the code field: not typed; it opens the product search with it.
    void LetraCodigoProduto(const std::string& letra);
    // Enter in the price field and in the quantity field.
    void edValorUnitarioKeyDown();
    void edQuantidadeKeyDown();
    bool qrBuscaItemAfterOpen() override;
    void ValidaAcoesVenda() override;
    void AtualizaItens() override;
    // Before the window closes and before each import: true when the current sale may be left.
    bool ConfirmaCancelaVenda();
    bool FormClose() override;
    // One account taken over into the sale (opening a new one unless importing): its lines and its
    // import record in one write; false when nothing was imported (its message shown, if any).
    bool ImportaConta(const std::string& tipo, int id_origem, int numero);
    // The designed geometry of the controls that follow the window's size, and the rescaling.
    void GuardaPosicaoComponentes();
    void RearranjaComponentes();

    // ---- Actions ----
    void acAberturaExecute();         // F1
    void acInserirItemExecute();      // F2
    void acCancelarItemExecute();     // F3
    void acItensExecute();            // F5
    void acFecharVendaExecute();      // F6
    void acConsultaProdutoExecute();  // F7
    void acCancelarVendaExecute();    // F8
    void acImportaComandaExecute();   // F9
    void acReceberFiadoExecute();     // F10
    void acSalvaVendaExecute();       // F11
    void acBuscarVendaExecute();      // F12
    void acImportarmesaExecute();     // Ctrl+M
    void acCancelaCupomExecute();     // Ctrl+Q
    void acReimprimeCupomExecute();   // Ctrl+P
    void acConsVendaSATExecute();     // Ctrl+W
    void acMenuFiscalExecute();       // Ctrl+F
    void acComandasExecute();         // Ctrl+C
    void SatExecute();                // Ctrl+N

    // TelaCheckout: the closing of this window's sale shows the amount paid for 9 seconds.
    int IdVendaCheckout() const override { return IdVenda(); }
    void MostraValorPago(const std::string& texto) override;

    // ---- Controls (and edCodProduto, edQuantidade, edValorUnitario, cxGrid1) ----
    QLabel* lbStatus;
    QLabel* imgLogo;
    QLabel* lbDescricaoProduto;
    QLabel* lbTotal;
    QLabel* lbTotalVenda;
    QLabel* lbValorPago;  // "Valor Pago"
    QLabel* lbCliente;    // "Cliente: "
    QLabel* lbCPF;        // "CPF:"
    QLabel* lbNomeCliente;
    QLabel* lbCPFCliente;
    QTimer* Timer1;
    QAction *acAbertura, *acInserirItem, *acCancelarItem, *acAbreBuscaCliente, *acItens, *acFecharVenda,
        *acConsultaProduto, *acCancelarVenda, *acImportaComanda, *acReceberFiado, *acSalvaVenda, *acBuscarVenda,
        *acImportarmesa, *acDescontoItem, *acGaveta, *acCancelaCupom, *acReimprimeCupom, *acConsVendaSAT,
        *acMenuFiscal, *acComandas, *acSat, *acObsItem, *acOpcionais, *acInsereProdutoFracionado, *acSair;
    QPushButton *btProdutos, *btCancelarItem, *btCliente, *btItens, *btFinalizarVenda, *btCancelarVenda, *btComanda,
        *btSalvarVenda, *btBuscarVenda, *btMesa, *btDescontoItem, *btSair;
    TfrmItens* frmItens = nullptr;  // F5's window, made at its first press

    // The designed size of the window the geometry below is given in.
    static constexpr int kLarguraProjeto = 1024, kAlturaProjeto = 768;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void MostraTotais() override;
    void MostraProduto() override;
    void AposNovoRegistro() override;
    void AposAbreVenda() override;
    void AposFechaVenda() override;

private:
    void MontaTela();
    // The tab or table picker, then the import of what it returned (tabs again until cancelled).
    void ImportaContas(const std::string& tipo);
    // The prepared product as a line of the sale (the field's quantity and price).
    void InsereProdutoPreparado();
    // Back to the code field, both fields "0,00", the product closed.
    void VoltaCodigo();
    struct Projeto {
        QRect geometria;
        int fonte = 0;  // the designed font size in pixels (0: not rescaled)
    };
    std::map<QWidget*, Projeto> projeto_;
};

}  // namespace vantre
