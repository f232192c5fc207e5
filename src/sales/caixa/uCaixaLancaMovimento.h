#pragma once
// A withdrawal ("Retirada/Sangria", "Outro débito") or a supply ("Suprimento", "Outro crédito")
// of the login record's shift, confirmed by a supervisor; the company's bank account chosen
// mirrors it (a withdrawal enters the account, a supply leaves it) in the same transaction.

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

// The classification of a shift's cash movement (column classificacao of caixaitem).
enum class ClassificacaoMovimentoCaixa { Venda, Suprimento, OutroCredito, Retirada, OutroDebito, EstornoVenda };
// "V", "S", "C", "R", "D", "E".
std::string CodigoClassificacao(ClassificacaoMovimentoCaixa c);
// The movement type that goes with a classification: "E" or "S".
std::string TipoDaClassificacao(ClassificacaoMovimentoCaixa c);

// The ticket of a hand-made movement: 42 columns of tagged text, lines joined by "\r\n".
std::string TextoTicketMovimento(const std::string& titulo, const std::string& usuario, int id_caixa,
                                 const std::string& data_abertura, const std::string& data_lancamento,
                                 const std::string& categoria, const std::string& valor_texto,
                                 const std::string& observacao);

class TfrmCaixaLancaMovimento : public QDialog {
    Q_OBJECT
public:
    // "S": a withdrawal; anything else: a supply. Refuses (EAbort) without the supervisor or an open shift.
    TfrmCaixaLancaMovimento(QWidget* sender, const std::string& tipomovimento);
    ~TfrmCaixaLancaMovimento() override;

    int Tag = 0;
    int id_usuario_caixa = 0;
    int cod_conta_corrente = 0;
    std::string sCamImpCaixa;
    std::string TextoTicket;  // the last ticket built

    QLabel* lblTitulo;
    QLineEdit* edUsuario;
    QLineEdit* edData;
    QLineEdit* edTipoMovimento;
    QLineEdit* edValor;
    QComboBox* cbFormaPagamento;
    QComboBox* cbCategoria;
    QPlainTextEdit* mmObservacao;
    QLineEdit* edContaCorrente;
    QLabel* lblContaCorrente;
    QPushButton* btnAbrirGaveta;
    QPushButton* btnConfirma;
    QPushButton* btnCancelar;

    bool Retirada() const { return retirada_; }
    // The payment forms offered, in order (id and name).
    const std::vector<std::pair<int, std::string>>& Formas() const { return formas_; }
    // Leaving the bank-account field: its description, or the not-found message and an empty field.
    void edContaCorrenteExit();
    // "Confirma": true when the movement was written.
    bool btnConfirmaClick();

private:
    bool retirada_ = false;
    std::vector<std::pair<int, std::string>> formas_;
};

}  // namespace vantre
