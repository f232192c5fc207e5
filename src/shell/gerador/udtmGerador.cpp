/*
 * Keeps one row of `relatorios` in memory with an edit flag and a saved copy, and designs or runs
 * the report stored in it. A design goes out through a temporary file: the stored text is loaded
 * and written there, the dialog works on it, and the result is read back, normalized and posted. A
 * run uses the loaded report directly, asking parameters, then opening datasets, then preparing
 * pages. Rows are read and written on the module's connection, while datasets use a second, cached
 * connection shared by the whole process.
 */
#include "shell/gerador/udtmGerador.h"

#include <unistd.h>

#include "base/Clock.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Installation.h"
#include "base/ProgramFolder.h"
#include "base/Workstation.h"
#include "report/ReportEngine.h"
#include "report/ReportParameters.h"
#include "report/ReportTemplate.h"
#include "report/screens/uVisualizaRelatorio.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/RelatorioSql.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/gerador/uGeradorDesigner.h"

namespace vantre {

namespace {

// Removes the temporary template file when the design or run ends, failed or not.
struct ArquivoTemporario {
    std::string Caminho;
    ~ArquivoTemporario() { if (!Caminho.empty()) ::unlink(Caminho.c_str()); }
};

// Null and empty variants both become "no value", which ComoVariant posts back as NULL.
std::optional<std::string> Opcional(const Variant& v) {
    if (v.IsNull() || v.IsEmpty()) return std::nullopt;
    return v.AsString();
}

Variant ComoVariant(const std::optional<std::string>& v) { return v ? Variant(*v) : Variant(Null); }

// The cached connection and the key of where it points; both change together, and only after a
// successful login.
std::unique_ptr<TConexao> g_relatorios;
std::string g_destinoRelatorios;

}  // namespace

TConexao& ConexaoRelatorios(TConexao& principal) {
    const std::string usuario = Installation::UsuarioRelatorios();
    if (usuario.empty())
        throw Exception("O usuário de banco de dados dos relatórios não está configurado nesta instalação "
                        "(CONF/INSTALACAO.INI). Copie o arquivo da primeira estação de trabalho ou configure-o com o "
                        "vantre-setup.");
    // The separator keeps neighbouring parts from running together: port "5432" with database
    // "1abc" and port "54321" with database "abc" would otherwise give the same key.
    const std::string destino = principal.ServidorAtual() + "\x1f" + principal.Port + "\x1f" + principal.Database +
                                "\x1f" + usuario;
    if (g_relatorios && g_relatorios->Connected() && g_destinoRelatorios == destino) return *g_relatorios;
    // Built in a local, so a failed login leaves the cached connection and its key as they were.
    auto c = std::make_unique<TConexao>();
    c->Server = principal.ServidorAtual();
    c->Port = principal.Port;
    c->Database = principal.Database;
    c->UserName = usuario;
    c->Password = Installation::SenhaRelatorios();
    c->TempoLimiteConexao = principal.TempoLimiteConexao;
    try {
        c->Connect();
    } catch (const EPapelPrivilegiado&) {
        throw;  // its own message says which power and the way out
    } catch (const std::exception&) {
        // The connection has logged the server's reason.
        throw Exception("Não foi possível conectar ao banco de dados com o usuário dos relatórios (" + usuario +
                        "). Verifique se ele foi criado na instalação do banco de dados (vantre-setup banco).");
    }
    // This destroys the previous connection, so a reference returned by an earlier call must not
    // be kept across calls.
    g_relatorios = std::move(c);
    g_destinoRelatorios = destino;
    return *g_relatorios;
}

std::string TemplatePadraoRelatorio() {
    TReport r;
    r.Name = "Page1";
    r.Page = TReportPage::Letter();
    r.Page.SetMarginsMM(10, 10, 10, 10);
    r.DataSets.push_back({"qryEmpresa", "select * from empresas", {}});
    return SaveReportTemplate(r);
}

std::string TemplateNovoRelatorio() {
    std::string texto;
    // Only a failed read falls back to the built-in template; a model that is read but rejected
    // raises its error from NormalizaTemplate.
    if (ReadWholeFile(ProgramFolder::File("Relatorios/modelo.fr3"), texto, nullptr, 16u << 20))
        return NormalizaTemplate(texto);
    return TemplatePadraoRelatorio();
}

std::string NormalizaTemplate(const std::string& texto) { return SaveReportTemplate(*LoadReportTemplate(texto)); }

// The constructor does not call this; CarregaFast does on every call, so the folder exists before
// the file is written.
void TdtmGerador::DataModuleCreate() { CriaDiretorio(PastaTemporaria()); }

std::string TdtmGerador::PastaTemporaria() const { return ProgramFolder::File("temp"); }

void TdtmGerador::AbreRelatorio(int id) {
    TQuery q(Conexao());
    // Thrown before any field is assigned, so a missing id leaves the previously open row in
    // place.
    if (!AbreSQL(q, "select * from relatorios where id = :id", VariantArray{id}))
        throw EDatabaseError("Relatório " + std::to_string(id) + " não encontrado");
    qryRelatorio.id = q.FieldByName("id").AsInteger();
    qryRelatorio.nome = q.FieldByName("nome").AsString();
    qryRelatorio.fastreport = q.FieldByName("fastreport").AsString();
    qryRelatorio.usuarios_emissao = Opcional(q.FieldByName("usuarios_emissao").Value());
    qryRelatorio.hierarquia = Opcional(q.FieldByName("hierarquia").Value());
    editando_ = false;
}

void TdtmGerador::NovoRelatorio() {
    TRelatorioRegistro novo;
    // Fetched before the members change: if the model is rejected, the open row and its mode stay
    // untouched.
    novo.fastreport = TemplateNovoRelatorio();
    original_ = qryRelatorio;
    qryRelatorio = std::move(novo);
    editando_ = true;
}

void TdtmGerador::EditaRelatorio() {
    // An id of 0 also covers a new row not yet posted, which NovoRelatorio has already put in edit
    // mode.
    if (qryRelatorio.id == 0) throw EDatabaseError("Nenhum relatório aberto");
    original_ = qryRelatorio;
    editando_ = true;
}

int TdtmGerador::GravaRelatorio() {
    if (!editando_) throw EDatabaseError("O relatório não está em edição");
    const TRelatorioRegistro& r = qryRelatorio;
    // The order must follow the placeholders of both statements; the update appends the id as its
    // fifth value.
    const VariantArray valores{r.nome, r.fastreport, ComoVariant(r.usuarios_emissao), ComoVariant(r.hierarquia)};
    if (r.id == 0) {
        TQuery q(Conexao());
        AbreSQL(q,
                "insert into relatorios (nome, fastreport, usuarios_emissao, hierarquia) "
                "values (:nome, :fastreport, :usuarios_emissao, :hierarquia) returning id",
                valores);
        // With the id kept, a later edit of this row takes the update branch.
        qryRelatorio.id = q.FieldByName("id").AsInteger();
    } else {
        VariantArray v = valores;
        v.push_back(r.id);
        ExecutaSQLParametros("update relatorios set nome = :nome, fastreport = :fastreport, "
                             "usuarios_emissao = :usuarios_emissao, hierarquia = :hierarquia where id = :id",
                             v, Conexao());
    }
    // Reached only when the statement succeeded; after an error the row is still in edit mode and
    // CancelaRelatorio can restore it.
    editando_ = false;
    return qryRelatorio.id;
}

void TdtmGerador::CancelaRelatorio() {
    if (!editando_) return;
    // After NovoRelatorio this brings back the row that was open before it.
    qryRelatorio = original_;
    editando_ = false;
}

std::string TdtmGerador::ArquivoTemporario() const {
    // User 12 at 14:03:07 gets "12140307.fr3".
    return PastaTemporaria() + "/" + std::to_string(ProjetoAtual().iUsuario) + FormatDateTime("hhmmss", Clock::Now()) +
           ".fr3";
}

void TdtmGerador::CarregaFast(int Id, bool Designer) {
    DataModuleCreate();
    // The `struct` keyword is needed because the method of the same name hides the type here.
    // Declared before the steps that can throw, so the file is removed on every way out.
    struct ArquivoTemporario arquivo{ArquivoTemporario()};
    AbreRelatorio(Id);
    // The stored text is loaded (and checked) before anything is written.
    std::unique_ptr<TReport> report = LoadReportTemplate(qryRelatorio.fastreport);
    WriteFileAtomically(arquivo.Caminho, SaveReportTemplate(*report), 0600);
    // The report's variables start empty but for "Fechar".
    report->Variables.clear();
    report->SetVariable("Fechar", "True");
    if (Designer) {
        TfrmGeradorDesigner designer(arquivo.Caminho, ConexaoDados());
        ExibeModal(designer, "TfrmGeradorDesigner");
        std::string texto;
        // The dialog's result is not consulted: closing without saving reads back the text written
        // above, and the row is posted with it.
        if (!ReadWholeFile(arquivo.Caminho, texto)) throw EInOutError("Arquivo \"" + arquivo.Caminho + "\" não encontrado.");
        // Must come before `fastreport` changes, so that the copy CancelaRelatorio restores holds
        // the stored template.
        EditaRelatorio();
        try {
            qryRelatorio.fastreport = NormalizaTemplate(texto);
            GravaRelatorio();
        } catch (...) {
            CancelaRelatorio();
            throw;
        }
        return;
    }
    Executa(*report);
}

void TdtmGerador::Executa(TReport& report) {
    // Templates carry no scripts, so nothing can ask for the report to be shown again: "Fechar"
    // stays true and the report is shown once.
    report.SetVariable("Fechar", "True");
    // A false answer ends the run before the reports' connection is requested.
    if (!PerguntaParametros(report)) return;
    // Owns the record sources opened for the datasets, so it has to outlive Prepare, which lays
    // out the pages from them.
    std::vector<std::unique_ptr<TMemRecordSource>> fontes;
    AbreDataSetsRelatorio(ConexaoDados(), report, fontes);
    TfrmVisualizaRelatorio preview(TReportEngine().Prepare(report));
    preview.setObjectName("TfrmVisualizaRelatorio");
    ExibeModal(preview, "TfrmVisualizaRelatorio");
}

TdtmGerador& dtmGerador() {
    // Built on the first call without a connection of its own, so it follows whatever
    // ConexaoPadrao() returns at each use.
    static TdtmGerador modulo;
    return modulo;
}

}  // namespace vantre
