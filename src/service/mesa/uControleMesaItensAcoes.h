#pragma once
// The one editor of a sale's stored lines, opened by every sale screen for one action: the
// observation (mode 1), the discount (2), the cancellation of a line or of a whole fractional item
// with its justification and, for tables and tabs, its ticket (3), the options (4) and the
// quantity (5). The lines are read once into memory and edited there; "Confirma" writes them back
// in one transaction. It never recomputes the sale's total: the caller does that afterwards.
//
// Opened by class name through the screen registry (RegistraTelasService) with the arguments
// (id_venda, id_usuario, modoTela, ModoTouch, ModoTemporario, nro_item); Tag 1 when an action was
// confirmed. With ModoTemporario nothing is written: the caller reads cdsVendaItem and
// cdsVendaItemOpcional itself.

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "base/DataSet.h"
#include "report/PreparedReport.h"
#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace vantre {

class TDataGrid;
class TMoneyEdit;

// The cancellation ticket (report RepItemCancelado, 80 x 448 mm): the title, the table or tab, the
// sale number, date, user, one row per cancelled line (description, quantity with three decimals,
// "SIM" for a fractional part) and the justification.
struct LinhaItemCancelado {
    std::string descricao_item;
    double qtdevenda = 0;
    std::string fracionado;
};
TPreparedReport RepItemCancelado(const std::string& descricao_mesa, const std::string& nro_venda,
                                 const std::string& sData, const std::string& sUsuario,
                                 const std::vector<LinhaItemCancelado>& linhas,
                                 const std::string& justificativa_cancelamento);

class TfrmControleMesaItensAcoes : public TfrmModelo {
    Q_OBJECT
public:
    enum Modo { mdObservacao = 1, mdDesconto = 2, mdCancelamento = 3, mdOpcionais = 4, mdQuantidade = 5 };

    // nro_item 0: every active line of the sale; else only that line.
    TfrmControleMesaItensAcoes(QWidget* sender, int id_venda, int id_usuario, int modoTela, bool ModoTouch,
                               bool ModoTemporario, int nro_item);
    ~TfrmControleMesaItensAcoes() override;

    // Arguments and what the creation read.
    int id_venda;
    int id_usuario_acao;
    std::string nNomeUsuario;
    int gModoTela;
    bool gModoTouch;
    bool gModoTemporario;
    int nro_item;
    std::string tipo_venda;           // kind of the first line shown; empty when none is shown
    bool bImprimeCupomCancelamento = false;
    bool bExigeJustificativa = false;
    bool bTrabalharTipoOpcionais = false;
    std::string sCamImpCaixa;
    int tipoOpcional = 1;             // the type button chosen (with ckTrabalharTipoOpcionais)

    // The lines shown, edited in memory, with the computed total `valor_total_calc`.
    TMemDataSet cdsVendaItem;
    // Every option of the sale (options mode): id_venda, id_empresa, id_vendaitem, id_opcional,
    // valor, descricao, tipo, qtde.
    TMemDataSet cdsVendaItemOpcional;
    // The options of the current line, ordered by type and description (what its grid shows).
    TMemDataSet cdsOpcionaisItem;
    // The options available to the current line's product, after the filter box.
    TMemDataSet cdsOpcional;

    QTabWidget* pgAcoes;
    QWidget* tsObservacao;
    QWidget* tsDesconto;
    QWidget* tsCancelamento;
    QWidget* tsOpcionais;
    QWidget* tsQuantidade;
    TDataGrid* grdItens;
    QLineEdit* edObservacao;
    TMoneyEdit* edDescontoPerc;
    TMoneyEdit* edDescontoValor;
    QLineEdit* edJustificativa;
    TMoneyEdit* edQuantidade;
    QLineEdit* edFiltroOpcional;
    TDataGrid* grdOpcional;
    TDataGrid* grdOpcionaisItem;
    QSpinBox* edQtdeOpcional;
    QPushButton* btAdicionar;
    QPushButton* btRemover;
    QLabel* lbTotalOpcionais;
    QLabel* lbItensOpcionais;
    std::vector<QPushButton*> btTiposOpcionais;  // "Massas" 1 ... "Geral" 0
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // ---- The steps of the handlers, callable without clicking ----
    // Makes line `row` of cdsVendaItem current (its editors and, in options mode, its options).
    void SelecionaLinha(int row);
    // Mode 1: the current line's observation.
    void AlteraObservacao(const std::string& texto);
    // Mode 2: the percent (cut to 0..100) or the amount (null 0, cut to 0..the line's value) of the
    // current line's discount; both recompute the line.
    void AlteraDescontoPerc(double perc);
    void AlteraDescontoValor(const Variant& valor);
    // Mode 5: the current line's quantity; false (after its box, the quantity restored) when refused.
    bool AlteraQuantidade(const Variant& quantidade);
    // Mode 4: the filter box (empty: every option), the type buttons, adding the available option
    // `linha_disponivel` of cdsOpcional (-1: the grid's current one) with the counter's quantity,
    // removing the option `linha_item` of cdsOpcionaisItem (-1: the grid's current one).
    void FiltraOpcionais(const std::string& texto);
    void SelecionaTipoOpcional(int tipo);
    void AdicionaOpcional(int linha_disponivel = -1);
    void RemoveOpcional(int linha_item = -1);
    std::string TextoTotalOpcionais() const;  // "Total: R$ %.2f"
    std::string TextoItensOpcionais() const;  // "Itens: %d "

    // "Confirma": writes the mode's rows; true (Tag 1, dialog accepted) when done, false when a
    // check refused and the dialog stays open.
    // Writes the mode's change and closes with Tag 1. Every write holds the sale (BloqueioVenda.h):
    // while a closing runs it is refused and the dialog stays open; a sale closed or cancelled
    // elsewhere is refused and the dialog closes with Tag 0, nothing written.
    bool btConfirmaClick();
    void btCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MontaTela();
    void CarregaItens();
    void CarregaOpcionaisVenda();
    void LeConfiguracoes();
    void CarregaOpcionaisDisponiveis();
    void AtualizaOpcionaisItem();
    void AtualizaEditores();
    void CalculaLinha();
    double BaseLinha() const;
    std::vector<int> LinhasDoGrupo(int grupo) const;
    bool Confirma();
    bool ConfirmaCancelamento();
    void ImprimeCancelamento(int nro, int grupo, const std::string& justificativa);
    bool GravaLinhas(const char* sql, std::initializer_list<const char*> campos, bool confere);
    bool LinhasInalteradas();
    void GravaOpcionais();
    bool TeclaPrevia(QWidget* focado, int tecla);
    // Takes what the operator typed into the discount and quantity fields; false when the
    // quantity was refused.
    bool PostaEdicoes();

    TMemDataSet cdsOpcionalTodos_;  // qrOpcional as read, before the filter box
    std::string filtroOpcional_;
    int ultimo_item_ = 0;  // the sale's highest line number when its options were read
    bool carregando_ = false;
    std::set<QWidget*> editados_;  // number fields typed into and not yet taken
};

}  // namespace vantre
