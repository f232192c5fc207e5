/*
 * Declares a dialog that owns a printer object and an external-model service, and exposes its
 * widgets and handlers publicly so that they can be driven without user input. Instances come from
 * Criar, since the constructor is private. Handlers work on the widgets and the printer together,
 * with the settings file as the lasting copy.
 */
#pragma once
// TFrmPosPrinterConfig: the screen where the operator sets up and tests the receipt printer of one
// printer role and which writes the role's settings file "CONF/IMP_" + role + ".xml".

#include <QDialog>
#include <memory>
#include <string>

#include "devices/DAZaPosE1.h"
#include "devices/DAZaPosPrinter.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace vantre {

class TFrmPosPrinterConfig : public QDialog {
    Q_OBJECT
public:
    // No screen (nullptr) for a role that is empty after trimming.
    static std::unique_ptr<TFrmPosPrinterConfig> Criar(const std::string& nome_impressora, QWidget* parent = nullptr);
    ~TFrmPosPrinterConfig() override;

    // Trimmed by Criar. The settings path is derived from it once, in the constructor, so changing
    // it later does not switch files.
    std::string nome_impressora;
    // This reference and the one to the service are valid only as long as the dialog lives.
    TDAZaPosPrinter& DAZaPosPrinter1() { return *fPrinter; }
    TDAZaPosPrinterElginE1Service& E1() { return *fE1; }
    const std::string& ArquivoConfiguracao() const { return fArquivo; }

    // The widgets are created in Montar and belong to Qt's parent chain; do not delete them
    // through these pointers.
    QComboBox* cbxModelo = nullptr;
    QComboBox* cbxPorta = nullptr;
    QSpinBox* seColunas = nullptr;
    QSpinBox* seEspLinhas = nullptr;
    QComboBox* cbxPagCodigo = nullptr;
    QSpinBox* seLinhasBuffer = nullptr;
    QSpinBox* seLinhasPular = nullptr;
    QCheckBox* cbTraduzirTags = nullptr;
    QCheckBox* cbIgnorarTags = nullptr;
    QCheckBox* cbControlePorta = nullptr;
    QPushButton* bConfigurarPorta = nullptr;
    QPushButton* bAtivar = nullptr;
    QLineEdit* edLog = nullptr;
    QSpinBox* seBarrasLargura = nullptr;
    QSpinBox* seBarrasAltura = nullptr;
    QCheckBox* cbHRI = nullptr;
    QSpinBox* seQRCodeTipo = nullptr;
    QSpinBox* seQRCodeLarguraModulo = nullptr;
    QSpinBox* seQRCodeErrorLevel = nullptr;
    QSpinBox* seLogoKC1 = nullptr;
    QSpinBox* seLogoKC2 = nullptr;
    QSpinBox* seLogoFatorX = nullptr;
    QSpinBox* seLogoFatorY = nullptr;
    QTabWidget* pgcImpressao = nullptr;
    QPlainTextEdit* mImp = nullptr;
    QPlainTextEdit* mLog = nullptr;

    // Handlers (tests call them directly).
    void LerConfiguracao();
    void GravarConfiguracao();
    void cbxModeloChange();
    void cbxPortaChange();
    void bAtivarClick();
    void bImprimirClick();
    void bLimparClick();
    void bAbrirGavetaClick();
    void bAjudaClick();
    void bLerStatusClick();
    void bLerInfoClick();
    void bTagsFormatacaoClick();
    void bTagsAlinhamentoClick();
    void bTagsQRCodeClick();
    void bTagsCodBarrasClick();
    void bTagsInvalidasClick();
    void bTagsPaginaCodigoClick();
    void bTagsLogoClick();
    void bImpLinhaALinhaClick();
    void bConfigurarPortaClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    explicit TFrmPosPrinterConfig(const std::string& nome, QWidget* parent);
    void Montar();
    void PreencherPortas();
    void Adicionar(const std::vector<std::string>& linhas);
    std::vector<std::string> LinhasFormatacao(bool comExpandidoCondensado);
    void AplicarSpins();

    // Declared before fE1 on purpose of lifetime: members are destroyed in reverse order, and fE1
    // holds a raw pointer to this printer.
    std::unique_ptr<TDAZaPosPrinter> fPrinter;
    std::unique_ptr<TDAZaPosPrinterElginE1Service> fE1;
    std::string fArquivo;
    // True while LerConfiguracao fills the widgets; AplicarSpins and cbxModeloChange return at
    // once during that time.
    bool fCarregando = false;
};

}  // namespace vantre
