#pragma once
// "Vendas anteriores": the lines of a customer's earlier delivery orders, grouped by order, with a
// tick box each; "Confirma" hands back the ticked lines (ordinary and of fraction groups apart)
// for the order screen to repeat.

#include <QDialog>
#include <vector>

class QTreeWidget;
class QPushButton;

namespace vantre {

class TfrmControleDeliveryVendaAnterior : public QDialog {
    Q_OBJECT
public:
    // None: "Não existem vendas anteriores para este cliente!" and EAbort.
    TfrmControleDeliveryVendaAnterior(QWidget* owner, int id_cliente, int id_venda_atual);

    struct ItemVenda {
        int id_venda = 0;
        int item_venda = 0;
        int item_fracionado = 0;  // 0: an ordinary line
        bool possui_opcional = false;
    };
    int Tag = 0;
    std::vector<ItemVenda> ItensSelecionados, ItensSelecionadosFracionados;

    // Ticks the line `item_venda` of the earlier order `id_venda` (a tick of the grid).
    bool Marca(int id_venda, int item_venda, bool marcado = true);
    bool btConfirmaClick();

    QTreeWidget* gridItens;
    QPushButton *btConfirma, *btCancelar;

private:
    void SelecionaRegistros();
};

}  // namespace vantre
