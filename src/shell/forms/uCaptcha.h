#pragma once
// The captcha dialog of the public company-register lookup: shows the image the lookup gives and
// hands the typed answer back.

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

// Where the captcha comes from and where its answer goes (the customer register's lookup).
class FonteCaptcha {
public:
    virtual ~FonteCaptcha() = default;
    // A fresh captcha picture (PNG bytes); an exception when it cannot be had.
    virtual std::string NovaImagem() = 0;
    virtual void DefineResposta(const std::string& resposta) = 0;  // the screen's sCaptcha
};

class TfrmCaptcha : public QDialog {
    Q_OBJECT
public:
    TfrmCaptcha(QWidget* owner, FonteCaptcha& fonte);

    QLabel* Image1;
    QLabel* lblAtualizarCaptcha;
    QLineEdit* edtCaptcha;
    QPushButton* btOK;
    QPushButton* btCancelar;

    // A fresh image, saved as "captch.png" in the program's folder and shown; the answer box
    // cleared and focused. Any error: "Erro ao carregar o captcha. Tente Novamente!".
    bool AtualizaCaptcha();
    // OK: a blank answer is refused ("Digite o Captcha!"); otherwise it goes to the source.
    bool btOKClick();
    void btCancelarClick();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FonteCaptcha& fonte_;
    bool ignoraAtivacao_ = false;
};

}  // namespace vantre
