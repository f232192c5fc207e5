#pragma once
// The production resend ("Controle Mesa - Impressão à Cozinha"): the lines of a sale, each with
// what goes to its production printer again: the observation, the quantity to print, the printer
// and the "Imprimir" tick (a line already printed comes unticked; ticking it prints it again).
// "Salvar" closes with Tag 1 and the caller writes the changed rows back (EnviaProducaoMesa);
// "Cancelar" with Tag 0. Rows cannot be added or removed. Nothing is written here.

#include <string>
#include <vector>

#include "service/mesa/VendaMesa.h"
#include "shell/forms/uFrmModelo.h"

class QPushButton;
class QTableWidget;

namespace vantre {

class TfrmControleMesaImpressaoCozinha : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleMesaImpressaoCozinha(QWidget* owner, int id_venda);

    struct Linha {
        int ordem_item = 0;
        int nro_item = 0;
        std::string descricao_item;
        std::string observacao;
        double qtdevenda = 0;
        double quantidade_impressao = 0;
        int ite_013 = 0;
        std::string ite_011;  // "S": print it
        std::string ite_008;  // "S": printed
        bool alterada = false;
    };

    int id_venda;
    std::vector<Linha> linhas;

    QTableWidget* grdItens;
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    // The editable cells of row `r`.
    void AlteraObservacao(int r, const std::string& texto);
    void AlteraQuantidadeImprimir(int r, double quantidade);
    void AlteraImpressora(int r, int papel);
    void MarcaImprimir(int r, bool imprimir);
    // The rows the operator changed, as the caller writes them.
    std::vector<LinhaReenvio> LinhasAlteradas() const;

    void btSalvarClick();
    void btCancelarClick();

private:
    void Carrega();
    void MostraLinhas();
    bool mostrando_ = false;
};

}  // namespace vantre
