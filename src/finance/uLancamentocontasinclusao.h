#pragma once
// The posting screen of the ledger ("INCLUSÃO", "ALTERAÇÃO"): a credit or debit of the account
// with its date, document and note, cleared at once ("COMPENSADO") or on its date ("AUTO
// COMPENSAR"). A posting dated today or earlier always enters the balance at once; an alteration
// replaces a pending posting (which is kept with status 2).

#include <string>

#include "finance/LancamentosConta.h"
#include "shell/forms/uFrmModelo.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDateEdit;
class TMoneyEdit;

class TfrmLancamentocontasinclusao : public TfrmModelo {
    Q_OBJECT
public:
    // `flag` "I" a new posting of the account, "A" replacing `atual` (the ledger's row, its id in
    // `id_movimento`).
    TfrmLancamentocontasinclusao(QWidget* owner, const std::string& flag, int id_contacorrente, int id_usuario,
                                 const LancamentoConta& atual = {}, int id_movimento = 0);
    ~TfrmLancamentocontasinclusao() override;

    std::string flag_tipo;
    int numero_conta_corrente = 0;
    int id_usuario_lancamento = 0;
    int compensado = 0;
    int id_movimento_alteracao = 0;

    TDateEdit* dtDataDocumento;
    QLineEdit *edDocumento, *edObservacao;
    TMoneyEdit* edValor;
    QComboBox* cbTipomovimento;
    QCheckBox *ckCompensado, *ckAutocompensar;
    QPushButton *btConfirma, *btCancela;

    void ckCompensadoClick();
    void ckAutocompensarClick();
    // True when the posting was written (the screen then closes).
    bool btConfirmaClick();
    void btCancelaClick();

private:
    bool Alerta(const std::string& texto, QWidget* foco);
};

}  // namespace vantre
