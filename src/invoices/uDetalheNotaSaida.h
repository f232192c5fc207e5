#pragma once
// "Nota Fiscal de Saída": the editor of one outgoing NF-e (model 55) before it is sent: the header
// with customer, CFOP, purpose, dates and carrier, and the pages of its lines, referenced documents,
// instalments, complementary information, correction letter and payments. An invoice authorised
// (11) or cancelled (2) opens read-only.

#include <memory>
#include <string>

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"
#include "shell/forms/uRegistroCadastro.h"

class QComboBox;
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

class TfrmDetalheNotaSaida : public TfrmModelo, public TRegistroCadastro {
    Q_OBJECT
public:
    TfrmDetalheNotaSaida(QWidget* sender, int id_usuario_nota, int id_nota_saida);
    ~TfrmDetalheNotaSaida() override;

    int id_usuario_nota = 0;
    bool ultima_flag_efetuar = true;
    // The editor open now (the line editor reads its flag and complementary information).
    static TfrmDetalheNotaSaida* Atual();

    QLineEdit* edIdCliente;
    QToolButton* btBuscaCliente;
    QLabel* lbNomeCliente;
    QLabel* lbCpfCnpj;
    QLabel* lbRgIe;
    QLabel* lbEndereco;
    QLineEdit* edNumero;
    QComboBox* cbModelo;
    QLineEdit* edSerie;
    QComboBox* cbFinalidade;
    TDateEdit* edDataEmissao;
    TDateEdit* edDataSaida;
    QComboBox* cbIndPres;
    QComboBox* cbTipoConsumidor;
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
    QPushButton* btLimparDup;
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

protected:
    void ValidaBotoes() override;
    void NovoRegistro() override;
    void GravaRegistro(bool inserindo) override;
    void AposGravacao(bool inserindo) override;

private:
    // A header being typed is stored first (a new invoice gets its id and number); false when a
    // check refused it.
    bool GravaCabecalho();
    void Remove(TDataGrid* grade, TQuery& q, const std::string& tabela, bool totaliza);
    int id_nota_ = 0;
    TfrmDetalheNotaSaida* anterior_ = nullptr;
};

}  // namespace vantre
