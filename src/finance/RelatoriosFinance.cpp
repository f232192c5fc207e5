/*
 * Helpers the finance report screens call in sequence: open a query, turn its rows into a prepared
 * report and show that in a modal preview. The customer functions serve the filter box, and a code
 * picked in the search goes through the same lookup as a typed one.
 */
#include "finance/RelatoriosFinance.h"

#include <QLineEdit>

#include "base/Format.h"
#include "report/ReportEngine.h"
#include "report/screens/uVisualizaRelatorio.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/RelatorioSql.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/BuscaDescricaoCodigo.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"

namespace vantre {

std::string TextoPeriodo(TDateTime inicio, TDateTime fim, const std::string& separador) {
    return FormatDateTime("dd/mm/yyyy", inicio) + separador + FormatDateTime("dd/mm/yyyy", fim);
}

bool AbreConsultaRelatorio(TQuery& q, const ConsultaRelatorio& consulta) {
    return AbreSQL(q, consulta.sql, consulta.valores);
}

TPreparedReport PreparaListagem(const TTableReport& modelo, TDataSet& linhas,
                                const std::vector<std::pair<std::string, std::string>>& variaveis) {
    std::unique_ptr<TReport> rep = BuildTableReport(modelo);
    // The variables go in before Prepare, which evaluates the template; a name here has to match
    // the one used in the model's texts.
    for (const auto& [nome, valor] : variaveis) rep->SetVariable(nome, valor);
    auto fonte = FonteRelatorio(linhas);
    rep->Source = fonte.get();
    return TReportEngine().Prepare(*rep);
}

void VisualizaRelatorio(QWidget* owner, TPreparedReport relatorio, const std::string& fila) {
    TfrmVisualizaRelatorio preview(std::move(relatorio), owner);
    preview.setObjectName("TfrmVisualizaRelatorio");
    // Set before the dialog runs, because ExibeModal holds control while the preview is open.
    preview.OpcoesImpressao.Queue = fila;
    ExibeModal(preview, "TfrmVisualizaRelatorio");
}

void SaiCodigoCliente(int& cod_cliente, QLineEdit* edit, QLabel* label) {
    // The value passed here is the company for :emp; the code itself comes from the box.
    BuscaDescricaoCodigo(cod_cliente, edit, label, "select cli_002 from clientes where cli_001 = :codigo and emp_001 = :emp",
                         {ProjetoAtual().iEmp}, "Cliente", false, true);
}

bool PesquisaCodigoCliente(QWidget* owner, int& cod_cliente, QLineEdit* edit, QLabel* label) {
    Variant v;
    if (!PesquisaRegistro(owner, " select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes ",
                          {0, 1, 2, 3, 4}, {"Código", "Cliente", "Telefone 1", "Telefone 2", "Status"}, 0, 1,
                          " emp_001=" + std::to_string(ProjetoAtual().iEmp), v))
        return false;
    // The box must hold the chosen code before SaiCodigoCliente runs, as that call reads it to
    // fill cod_cliente and the label. On cancel the function has already returned, leaving all
    // three as they were.
    edit->setText(QString::fromStdString(v.AsString()));
    SaiCodigoCliente(cod_cliente, edit, label);
    return true;
}

const std::vector<std::string>& NomesMeses() {
    // January is at index 0, so month 3 is read at index 2. Being static, the list outlives the
    // call and the returned reference stays valid.
    static const std::vector<std::string> meses = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                                   "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    return meses;
}

}  // namespace vantre
