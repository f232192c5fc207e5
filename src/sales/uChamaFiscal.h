#pragma once
// "Menu fiscal": the operator chooses the document of a closing. Four picture buttons, the
// workstation deciding which are shown; a button or its digit (main keys or numeric pad) chooses,
// Esc closes without a choice.

#include <QDialog>
#include <array>
#include <string>

class QPushButton;

namespace vantre {

class TfrmChamaFiscal : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChamaFiscal(QWidget* owner = nullptr);

    static constexpr int kLarguraBotao = 170, kAlturaBotao = 110;

    std::string forma_selecionada;  // "IMP", "SAT", "NFCE", "NFE"; empty without a choice
    int Tag = 0;                    // 1 after a choice

    QPushButton* btImpressora;  // "IMPRESSORA (2)", always shown
    QPushButton* btSat;         // "SAT FISCAL (3)" / "MFE FISCAL (3)", with CKUTILIZASAT
    QPushButton* btNFCe;        // "NFC-e (4)", with CKUTILIZANFE
    QPushButton* btNFe;         // "NF-e (5)", with CKUTILIZANFE

    // The choice of the button of digit 2 to 5; false (nothing chosen) for a hidden button.
    bool Escolhe(int digito);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    std::array<QPushButton*, 4> botoes_;
};

// Opens the "Menu fiscal" modally; true with the operator's choice ("SAT", "NFCE", "NFE", "IMP").
bool PerguntaDocumentoFiscal(QWidget* dono, std::string& forma_selecionada);

}  // namespace vantre
