#pragma once
// The data module of the user-designed reports: the single-report row of `relatorios`, and
// CarregaFast, which writes a report's template to a temporary file, loads it and opens it in the
// designer or runs it (parameters asked, datasets read through the read-only report source,
// pages shown in the preview).
//
// Templates are our report XML (report/ReportTemplate.h): they hold no scripts and no connection
// values. Their datasets run on the reports' own connection (ConexaoRelatorios): the program's
// server and database, logged in as the installation's reports role, which may only read (SELECT
// on the tables, no membership in the program's role, no superuser power), each dataset a single
// query checked before it is sent and run inside a read-only transaction (RelatorioSql.h). What the
// designer leaves in the temporary file, and what is imported, is loaded and written again by our
// own writer before it is stored, so nothing but layout and data definitions reaches the table.

#include <memory>
#include <optional>
#include <string>

#include "report/ReportModel.h"
#include "shell/db/Conexao.h"

namespace vantre {

// The connection of the user-designed reports' datasets: the server, port and database of
// `principal`, logged in as the installation's reports role (Installation::UsuarioRelatorios),
// opened on first use and again when `principal` points elsewhere or the connection was lost.
// Exception with a Portuguese text when the installation has no such role or it cannot log in
// (the server's reason goes to the SQL error log).
TConexao& ConexaoRelatorios(TConexao& principal = ConexaoPadrao());

// The row of `relatorios` being edited.
struct TRelatorioRegistro {
    int id = 0;  // 0: a new row not yet posted
    std::string nome;
    std::string fastreport;
    std::optional<std::string> usuarios_emissao;
    std::optional<std::string> hierarquia;
};

// The template of a new report: Relatorios/modelo.fr3 under the program folder when present,
// else the built-in one (letter size, 10 mm margins, the dataset "qryEmpresa" over
// "select * from empresas").
std::string TemplateNovoRelatorio();
std::string TemplatePadraoRelatorio();

// Loads a template text (a stored one, a designer's file, an imported file) and writes it again
// with our writer. EReportTemplateError with a message for the operator when it is not one of
// our templates, is damaged, holds a script or names connection values.
std::string NormalizaTemplate(const std::string& texto);

class TdtmGerador {
public:
    // Without a connection it works on the shared one (ConexaoPadrao()) of the moment.
    explicit TdtmGerador(TConexao* conexao = nullptr) : conexao_(conexao) {}
    TConexao& Conexao() const { return conexao_ ? *conexao_ : ConexaoPadrao(); }
    // Where the reports' datasets run: ConexaoRelatorios of Conexao().
    TConexao& ConexaoDados() const { return ConexaoRelatorios(Conexao()); }

    // Creates the temporary folder <program folder>/temp when missing.
    void DataModuleCreate();
    std::string PastaTemporaria() const;

    // ---- the single-report row ("select * from relatorios where id = :id") ----
    TRelatorioRegistro qryRelatorio;
    bool Editando() const { return editando_; }
    // Opens the row; EDatabaseError when the report does not exist.
    void AbreRelatorio(int id);
    // Appends a new row with the template of a new report (in edit mode, not yet stored).
    void NovoRelatorio();
    // Puts the open row in edit mode.
    void EditaRelatorio();
    // Stores the row in edit mode (insert or update) and returns its id.
    int GravaRelatorio();
    // Discards the changes of the row in edit mode (a new row is dropped).
    void CancelaRelatorio();

    // Designs (Designer true) or runs the report `Id`. The designer and the preview open modally
    // through the program's Dialogs ("TfrmGeradorDesigner", "TfrmVisualizaRelatorio").
    void CarregaFast(int Id, bool Designer);
    // The temporary file name of the logged-in user: <id><hhmmss>.fr3 in the temporary folder.
    std::string ArquivoTemporario() const;

private:
    void Executa(TReport& report);
    TConexao* conexao_;
    bool editando_ = false;
    TRelatorioRegistro original_;
};

// The program's data module, created at start-up (on the shared connection) on first use.
TdtmGerador& dtmGerador();

}  // namespace vantre
