#pragma once
// The screens of the user-designed reports: the report list TfrmGerador ("Gerador de
// relatórios", behind the supervisor right b_permite_acesso_gerador_relatorio), the name dialog
// TfrmGeradorDetalhe, the blocked-users dialog TfrmGeradorPermissoes and the run tree
// TfrmGeradorRelatoriosCustomizados ("Relatórios customizados"). All work on the program's data
// module dtmGerador(); every button's work is a plain method.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/DataSet.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantre {

class TDataGrid;

// The file filter of imported and exported report templates.
inline constexpr const char* kFiltroRelatorio = "Relatório|*.fr3";

class TfrmGerador : public TfrmModelo {
    Q_OBJECT
public:
    // Asks the supervisor confirmation of b_permite_acesso_gerador_relatorio; refused: EAbort
    // (the creation is abandoned without a message of its own).
    explicit TfrmGerador(QWidget* owner = nullptr);

    void FormShow();
    int IdAtual() const;  // the current row's report, 0 when the list is empty
    void Novo();
    void Editar();
    void Excluir();
    void Importar();
    void Exportar();
    void Permissao();
    void Executar();

    // Asks a file name (save: the save dialog) with the filter "Relatório|*.fr3"; empty when
    // cancelled. Replaceable in tests.
    std::function<std::string(bool salvar, const std::string& filtro)> PedeArquivo;

    TQuery qryRelatorios;
    TDataGrid* cxGrid1;
    QPushButton* btnNovo;
    QPushButton* btnEditar;
    QPushButton* btnExcluir;
    QPushButton* btnImportar;
    QPushButton* btnExportar;
    QPushButton* btnPermissao;
    QPushButton* btnExecutar;
    QPushButton* btnSair;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void HabilitaBotoes();
    void Posiciona(int id);  // the row of that report, else the last
    bool mostrado_ = false;
};

class TfrmGeradorDetalhe : public TfrmModelo {
    Q_OBJECT
public:
    // Shows the data module's single-report row.
    TfrmGeradorDetalhe(QWidget* owner, const std::string& caption);
    // "Designer": checks the name, writes name and hierarchy into the row and closes with OK
    // (Tag 1). False when the name is refused (the box shown, the focus back on the name).
    bool Confirma();

    QLineEdit* edNome;
    QPlainTextEdit* mmHierarquia;
    QLabel* lblHierarquia;
    QPushButton* btnDesigner;
    QPushButton* btnCancelar;
};

class TfrmGeradorPermissoes : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmGeradorPermissoes(QWidget* owner = nullptr);

    int IdRelatorio() const { return idRelatorio_; }
    // Reopens the report's row and the users, and loads the blocked ones.
    void SetIdRelatorio(int id);

    void Bloquear();
    void Permitir();
    void BloquearTodos();
    void PermitirTodos();
    // Writes the blocked users into usuarios_emissao ("U3U|U12U", empty when none), then closes.
    void Salvar();

    // The blocked users in the list's order (id, name).
    const std::vector<std::pair<int, std::string>>& Bloqueados() const { return bloqueados_; }
    // The filter of the allowed grid ("usu_001 not in (3, 12)"; empty when none is blocked).
    std::string FiltroPermitidos() const;

    TQuery qryUsuarios;
    TMemDataSet mdPermitidos;
    TMemDataSet mdBloqueados;
    TDataGrid* grdPermitidos;
    TDataGrid* grdBloqueados;
    QPushButton* btnBloquear;
    QPushButton* btnPermitir;
    QPushButton* btnBloquearTodos;
    QPushButton* btnPermitirTodos;
    QPushButton* btnSalvar;
    QPushButton* btnSair;

private:
    void AtualizaGrades();
    int idRelatorio_ = 0;
    std::vector<std::pair<int, std::string>> bloqueados_;
};

class TfrmGeradorRelatoriosCustomizados : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmGeradorRelatoriosCustomizados(QWidget* owner = nullptr);

    // Fills the tree with the reports the logged-in user may run.
    void FormShow();
    // The child of `pai` (nullptr: the top level) whose text is exactly `texto`, created as the
    // last child when missing.
    QTreeWidgetItem* AchaNoHierarquia(QTreeWidgetItem* pai, const std::string& texto);
    // Runs the selected report; a folder or no selection does nothing.
    void Executar();

    QTreeWidget* tvRelatorios;
    QPushButton* btnExecutar;
    QPushButton* btnSair;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool mostrado_ = false;
};

// The report id of a run tree text ("12 | Vendas" gives 12); 0 for a folder.
int IdDoNoRelatorio(const std::string& texto);

// Registers the report screens with the screen registry (part of RegistraTelasShell).
void RegistraTelasGerador();

}  // namespace vantre
