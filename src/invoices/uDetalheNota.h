#pragma once
// The editor of one invoice before it leaves the typing state, for both kinds:
//   "Nota Fiscal de Saída" (TfrmDetalheNotaSaida): an outgoing NF-e (model 55) before it is sent,
//   with customer, CFOP, purpose, dates and carrier, and the pages of its lines, referenced
//   documents, instalments, complementary information, correction letter and payments; an invoice
//   authorised (11) or cancelled (2) opens read-only.
//   "Nota Fiscal de Entrada" (TfrmDetalheNotaFiscalEntrada): a supplier's invoice before it is
//   posted to stock and payables, with supplier, issue and entry dates, CFOP and carrier, and the
//   pages of its lines (products or raw materials), referenced documents, instalments,
//   complementary information and carrier; a posted invoice (1) opens read-only.
// One screen: what differs between the kinds is read from their TipoNota.

#include <memory>
#include <string>

#include "invoices/TipoNota.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"
#include "shell/forms/uRegistroCadastro.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vantre {

class TDataGrid;
class TDateEdit;
class TMoneyEdit;

class TfrmDetalheNota : public TfrmModelo, public TRegistroCadastro {
    Q_OBJECT
public:
    TfrmDetalheNota(QWidget* sender, const TipoNota& tipo, int id_usuario_nota, int id_nota);
    ~TfrmDetalheNota() override;

    const TipoNota& tipo;
    int id_usuario_nota = 0;
    bool ultima_flag_efetuar = true;
    // The editor open now (the line editor reads its flag and complementary information).
    static TfrmDetalheNota* Atual();

    // The other party: an outgoing invoice's customer, an incoming invoice's supplier (the
    // controls of the other kind are null).
    QLineEdit* edIdCliente = nullptr;
    QToolButton* btBuscaCliente = nullptr;
    QLabel* lbNomeCliente = nullptr;
    QLabel* lbCpfCnpj = nullptr;
    QLabel* lbRgIe = nullptr;
    QLabel* lbEndereco = nullptr;
    QLineEdit* edIdFornecedor = nullptr;
    QToolButton* btBuscaFornecedor = nullptr;
    QLabel* lbNomeFornecedor = nullptr;
    QLabel* lbCnpjFornecedor = nullptr;
    QLabel* lbEnderecoFornecedor = nullptr;

    QLineEdit* edNumero;
    QComboBox* cbModelo = nullptr;
    QLineEdit* edSerie = nullptr;
    QComboBox* cbFinalidade = nullptr;
    TDateEdit* edDataEmissao;
    TDateEdit* edDataSaida = nullptr;
    TDateEdit* edDataEntrada = nullptr;
    QComboBox* cbIndPres = nullptr;
    QComboBox* cbTipoConsumidor = nullptr;
    QLineEdit* edChave;
    QLineEdit* edCFOP;
    QToolButton* btBuscaCFOP;
    QLabel* lbDescricaoCFOP;
    TMoneyEdit* edValorFrete;
    TMoneyEdit* edValorSeguro;
    QTabWidget* pgNota;
    TDataGrid* grItens;
    QPushButton* btAdicionarItem;
    QPushButton* btRemoverItem;
    QPushButton* btAlterarItem;
    TDataGrid* grDocRef;
    QPushButton* btAdicionarDoc;
    QPushButton* btRemoverDoc;
    QPushButton* btAlterarDoc;
    QLineEdit* edNumeroFatura;
    QComboBox* cbTipoPagamento;
    TDataGrid* grDuplicatas;
    QPushButton* btAdicionarDup;
    QPushButton* btRemoverDup;
    QPushButton* btAlterarDup;
    QPushButton* btLimparDup = nullptr;
    QPlainTextEdit* meInfoComplementar;
    QLineEdit* edIdTransportador;
    QToolButton* btBuscaTransportador;
    QLabel* lbNomeTransportador;
    QComboBox* cbModalidadeFrete;
    QLineEdit* edPlacaUF;
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    std::unique_ptr<TQuery> qrItens, qrDocRef, qrDuplicatas, qrPagamentos;

    // The header totals from the lines (after the freight and insurance shares), in the record.
    void AtualizaTotalNota();
    void RateiaFreteSeguro();
    // Renumbers the rows of one of the invoice's child tables from 1.
    void ReordenaItensNf(const std::string& tabela);
    void VerificaDadosCliente();
    void VerificaDadosFornecedor();
    // Another incoming invoice of the company, of the same supplier and number, issued in the same
    // year: told (the number keeps its value and the invoice can still be saved).
    void VerificaNumeroFornecedor();
    void AbreFilhas();

    void btSalvarClick();
    void btCancelarClick();
    void btAdicionarItemClick();
    void btAlterarItemClick();
    void btRemoverItemClick();
    void btAdicionarDocClick();
    void btAlterarDocClick();
    void btRemoverDocClick();
    void btAdicionarDupClick();
    void btAlterarDupClick();
    void btRemoverDupClick();
    void btLimparDupClick();
    // Escape and "Cancelar" ask first only when the row holds changes not saved (a new row left
    // as it was started asks nothing).
    bool AlteracoesPendentes() const override { return TfrmModelo::AlteracoesPendentes() && Alterado(); }

protected:
    void ValidaBotoes() override;
    void NovoRegistro() override;
    void GravaRegistro(bool inserindo) override;
    void AposGravacao(bool inserindo) override;

private:
    int IdNota() const;
    // A header being typed is stored first (a new invoice gets its id, an outgoing one its number);
    // false when a check refused it.
    bool GravaCabecalho();
    // The same before a page's "Adicionar": a new incoming invoice is stored only when the operator
    // agrees; false when he does not or a check refused it.
    bool GravaCabecalhoParaFilha();
    void Remove(TDataGrid* grade, TQuery& q, const std::string& tabela, bool totaliza);
    // The item of the row selected in a page's grid (its query on that row); 0 when it is empty.
    static int ItemSelecionado(TDataGrid* grade, TQuery& q);
    void MontaParte(QGridLayout* cab, int& linha);
    int id_nota_ = 0;
    TfrmDetalheNota* anterior_ = nullptr;
};

using TfrmDetalheNotaSaida = TelaNota<TfrmDetalheNota, kNotaSaida>;
using TfrmDetalheNotaFiscalEntrada = TelaNota<TfrmDetalheNota, kNotaEntrada>;

}  // namespace vantre
