#pragma once
// A working list of one query with a search box: the base of the register lists.

#include <string>
#include <vector>

#include "shell/forms/ufrmModeloConsulta.h"

namespace vantre {

class TfrmModeloConsultaTabelaUnica : public TfrmModeloConsulta {
    Q_OBJECT
public:
    TfrmModeloConsultaTabelaUnica(QWidget* sender, const std::string& sql_consulta,
                                  const std::vector<int>& campos_visiveis_grid, const std::vector<int>& campos_filtro,
                                  const std::vector<std::string>& descricao_campos, int indice_padrao_filtro,
                                  const std::string& filtro_where, int largura_janela, int altura_janela);

    std::string sql;
    std::string filtro;
    std::vector<int> campos_visiveis;
    std::vector<int> campos_filtro;
    std::vector<std::string> caption_campos;
    std::vector<std::string> nomesdb_campos;
    int i_where = 2;
    bool f_exec1 = true;

    void MontaConsulta();
    void qrConsultaAfterOpen();
    void AtualizaCaptionsColunas();
    // The search on the chosen column; false when a numeric column's term is not a number.
    bool btPesquisarClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vantre
