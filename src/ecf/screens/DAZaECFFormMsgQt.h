#pragma once
// The fiscal printers' wait form on the screen: a borderless window on top of the program, modal,
// sized to its one line of text, in the component's colour and font, centred on the main window.
// InstalaFormMsgECF() gives the drivers these windows; the program calls it at start.

#include <QDialog>

#include <functional>
#include <string>

#include "ecf/DAZaECFFormMsg.h"

namespace vantre {

class TfrmFormMsgECF : public QDialog {
public:
    TfrmFormMsgECF(const TDAZaECFAparenciaFormMsg& aparencia, std::function<void(int)> aoTeclar,
                   std::function<bool()> podeFechar);

    const QString& Texto() const { return fsTexto; }
    void PintaTexto(const QString& texto);
    void CentraNaJanelaPrincipal();

    void done(int r) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString fsTexto;
    QColor fsCor, fsCorFonte;
    std::function<void(int)> fsAoTeclar;
    std::function<bool()> fsPodeFechar;
};

// The windows of the running program (a visible QMainWindow is its main window).
class THostFormMsgECFQt : public TDAZaECFHostFormMsg {
public:
    bool ExibeJanelaPrincipal() override;
    std::unique_ptr<TDAZaECFJanelaMsg> CriaJanela(const TDAZaECFAparenciaFormMsg& aparencia,
                                                  std::function<void(int tecla)> aoTeclar,
                                                  std::function<bool()> podeFechar) override;
    // The wait form shown now, if any (tests look at it).
    static TfrmFormMsgECF* FormAtual();
};

void InstalaFormMsgECF();

}  // namespace vantre
