#pragma once
// "CADASTRO DE CLIENTES": a customer of the company, with identity and tax data, address, phones,
// the credit-sale settings, the prepaid credit, loyalty points, the block for delivery orders, and
// the customer's purchases, receivables and prepaid-credit history. Opened modally by every screen
// that needs a customer; a form of its own built on the register row (TRegistroCadastro).
//
// The balances (credit-sale balance, prepaid credit) are kept by the account movements and never
// written here; the points are written as their stored value plus the change made here, so a sale
// closed meanwhile at another workstation keeps what it wrote. A new customer takes the company's
// next code inside its insert and is shown again by that code; the code is left in the property
// "id_cliente" for the screen that opened this one.
//
// Screens of other folders are reached by class name and their buttons stay hidden until those
// screens are registered: the neighbourhood record ("TfrmDetalheBairro"), the account entry
// ("TfrmDetalheClienteMovimentoConta"); the coupon reprint creates the hidden closing screen
// ("TfrmPDVFechamento") and invokes its reprint. A company customer is filled in from the public
// company register ("Sintegra") through the workstation's lookup (DAZaConsultaCNPJ.h); without one
// its buttons say so and change nothing.

#include <functional>
#include <memory>
#include <string>

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"
#include "shell/forms/uRegistroCadastro.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace vantre {

class TDataGrid;
class TDateEdit;
class TMaskEdit;
class TMoneyEdit;

class TDAZaConsultaCNPJ;

class TfrmDetalheCliente : public TfrmModelo, public TRegistroCadastro {
    Q_OBJECT
public:
    // Refuses (the access-denied box, then EAbort) without the user's right b_acesso_clientes.
    TfrmDetalheCliente(QWidget* owner, int id_cliente);
    ~TfrmDetalheCliente() override;

    // The record as the callers read it after the screen closed.
    TMemDataSet& qrDetalhe = qrCadastro;
    std::string sCaptcha;
    // The company-register lookup of the workstation; null when none is configured.
    std::unique_ptr<TDAZaConsultaCNPJ> DAZaConsultaCNPJ;
    bool bAtualiza_Prod_Comprados = false;

    QTabWidget* pgPrincipal;
    // Identity and address ("DADOS CADASTRAIS ").
    QLineEdit *edCodigo, *edDataCadastro, *edSituacao, *edNome, *edNomeFantasia;
    QComboBox *cbTipoPessoa, *cbSituacaoIE, *cbSexo, *cbTipoCliente;
    QLineEdit *edCPFCNPJ, *edRGIE;
    TMaskEdit* edCEP;
    QLineEdit *edEndereco, *edNumero, *edComplemento, *edReferencia;
    QLineEdit *edCodBairro, *edBairro, *edCodCidade, *edCidade, *edUF;
    QPushButton *btBuscaCEP, *btBuscaBairro, *btBuscaCidade, *btIncluirBairro, *btEditarBairro;
    QLineEdit *edTelefone1, *edTelefone2, *edCelular1, *edCelular2, *edCelular3, *edEmail, *edObservacao;
    QLineEdit* edCodFidelidade;
    TDateEdit* edDataNascimento;
    QLabel *lblEmHaver, *lblSaldoAtual, *lblPontos;
    TMoneyEdit* edLimiteCredito;
    QCheckBox* ckLimiteFiado;
    QPushButton *btLancarCreditoCC, *btLancarDebitoCC, *btPontosMais, *btPontosMenos, *btAtivar, *btAtualizarSintegra;
    // "BLOQUEIO".
    QPushButton *btBloquear, *btDesbloquear;
    QPlainTextEdit* mmObsBloqueio;
    TDateEdit* edDataConsultaSPC;
    QLineEdit *edDiaVencimento, *edDiasAtraso, *edDiasAviso;
    TMoneyEdit* edTaxaJuros;
    QComboBox* cbSituacaoSPC;
    // "DADOS ADICIONAIS".
    QLineEdit *edMae, *edPai, *edProfissao, *edConjuge;
    QComboBox* cbEstadoCivil;
    QPlainTextEdit* mmObservacoes;
    // "MOVIMENTO FINANCEIRO" and "HISTÓRICO HAVER".
    TDataGrid *grdFinanceiro, *grdProdutos, *grdReceber, *grdRecebidas, *grdHaver;
    QLabel* lblTotal;
    QMenu* pmReimprimir;
    TQuery qrfinanceiro, qrProdutoscomprados, qrContasareceber, qrContasrecebidas, qrHaver;
    // The bottom row.
    QPushButton *btNovoSintegra, *btNovo, *btEditar, *btExcluir, *btSalvar, *btCancelar;

    void ValidaBotoes() override;
    bool btNovoClick();
    Q_INVOKABLE bool btEditarClick();
    // The checks, then the write; false (still editing) when refused.
    bool btSalvarClick();
    void btCancelarClick();
    // The question, the delete or the offer to inactivate; the record is closed whatever the answers.
    void btExcluirClick();
    void btAtivarClick();
    void btBloquearClick();
    void btDesbloquearClick();
    void btPontosMaisClick();
    void btPontosMenosClick();
    void btIncluirBairroClick();
    void btEditarBairroClick();
    void btLancarCreditoCCClick();
    void btLancarDebitoCCClick();
    // "Novo Sintegra (F1)": a new company customer from a typed CNPJ, filled in by the lookup.
    void btNovoSintegraClick();
    // "Atualizar Sintegra": the customer being edited filled in again by the lookup.
    void btAtualizarSintegraClick();
    // The captcha dialog over the lookup's picture; its answer in sCaptcha (emptied first, so an
    // empty answer means cancelled). True when an answer came back.
    bool ChamaCaptcha();
    // A new neighbourhood of the login company (fee 0, status 4, the user and the time); its code.
    int CadastraBairro(const std::string& nome);
    void acBuscaCEP();
    void acBuscaCidade();
    void acBuscaBairro();
    // "REIMPRIMIR CUPOM": the coupon of the sale of the current purchased product, when the current
    // purchase is an open receivable.
    void ReimprimirCupomClick();
    // The purchase history, purchased products, receivables and prepaid-credit history of the shown
    // customer.
    void AbreListas();

protected:
    void NovoRegistro() override;
    void AposLeitura() override;
    void AposGravacao(bool inserindo) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RegraSituacao();
    void AtualizaBotaoSintegra();
    // The lookup with the record's CNPJ and the captcha's answer, then the filling step; false
    // (after its box) when the lookup failed.
    bool ConsultaSintegra();
    void PreencheSintegra();
    void LancaContaCorrente(const std::string& tipo);
};

}  // namespace vantre
