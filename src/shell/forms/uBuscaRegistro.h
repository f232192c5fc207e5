#pragma once
// The generic search dialog: the caller hands a query, the columns to show with their captions and
// the column whose value is returned; at most 1,000 rows, searched by any shown column, the chosen
// row's value in valor_retorno (Tag 1 after Confirm).

#include <QDialog>
#include <string>
#include <vector>

#include "base/Variant.h"
#include "shell/db/Query.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDataGrid;
class TTouchKeyboard;

std::vector<int> ArrayInt(std::initializer_list<int> valores);
std::vector<std::string> ArrayStr(std::initializer_list<std::string> valores);
std::vector<int> CopiaArrayInt(const std::vector<int>& origem);
std::vector<std::string> CopiaArrayStr(const std::vector<std::string>& origem);

class TfrmBuscaRegistro;

// The search dialog shown modally: true and the returned column's value of the confirmed row;
// false when the operator cancelled.
bool PesquisaRegistro(QWidget* owner, const std::string& sql, const std::vector<int>& campos_visiveis,
                      const std::vector<std::string>& captions, int indice_retorno, int indice_padrao_filtro,
                      const std::string& filtro, Variant& valor);

class TfrmBuscaRegistro : public QDialog {
    Q_OBJECT
public:
    TfrmBuscaRegistro(QWidget* sender, const std::string& sql_consulta, const std::vector<int>& campos_visiveis_grid,
                      const std::vector<std::string>& descricao_campos, int indice_campo_retorno,
                      int indice_padrao_filtro, const std::string& filtro_where, int largura_janela,
                      int altura_janela, bool modo_touch, const std::string& order_by = {});

    std::string sql, filtro, order_by;
    std::vector<int> campos_visiveis;
    std::vector<std::string> caption_campos;
    std::vector<std::string> nomesdb_campos;
    int iretorno = 0;
    int i_where = 2, i_orderby = 3;
    bool f_exec1 = true;
    Variant valor_retorno;
    int Tag = 0;

    QLineEdit* edBusca;
    QCheckBox* ckTermoParcialBusca;
    QComboBox* cbCampoFiltro;
    QPushButton* btPesquisar;
    TDataGrid* cxGrid1;
    QFrame* grTecladoTouch;
    QFrame* pnAjusteEsquerdo;
    QFrame* pnTecladoConteudo;
    TTouchKeyboard* kbTeclado;
    QPushButton* btConfirma;
    QPushButton* btCancela;
    TQuery qrBusca;

    void MontaConsulta();
    void qrBuscaAfterOpen();
    void AtualizaCaptionsColunas();
    bool btPesquisarClick();
    bool btConfirmaClick();
    void btCancelaClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The row of "Confirma" and "Cancelar", for dialogs that add buttons of their own.
    QHBoxLayout* LayoutBotoes() const { return botoes_; }

private:
    QHBoxLayout* botoes_;
};

}  // namespace vantre
