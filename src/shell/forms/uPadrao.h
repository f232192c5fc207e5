#pragma once
// A screen with its own small settings file (CONF/<Sufix>.XML, the format of the workstation
// store) and the keyboard rules of the settings screens: Enter as Tab except in the controls named
// in IgnoraEnter2Tab, Escape leaves no control with the focus, Alt+F4 does not close it.

#include <QDialog>
#include <QStringList>
#include <string>

#include "base/DateTime.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantre {

class TDAZaEnterTab;

class TfrmPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPadrao(QWidget* owner = nullptr);

    int Tag = 0;

    const std::string& Sufix() const { return fSufix; }
    void SetSufix(const std::string& sufix);  // re-points the file when the value changes
    // <program folder>/CONF/<Sufix>.XML
    std::string ArquivoCFG() const;
    void AbreXMLCFG();

    const QStringList& IgnoraEnter2Tab() const;
    void SetIgnoraEnter2Tab(QStringList nomes);

    // The settings file, by the key as given (exact). Writing 0 or an empty text deletes the key.
    void GravaString(const std::string& sNome, const std::string& sValor);
    void GravaInteger(const std::string& sNome, int iValor);
    void GravaFloat(const std::string& sNome, double eValor);
    void GravaBoolean(const std::string& sNome, bool bValor);
    void GravaDateTime(const std::string& sNome, TDateTime dtValor);
    std::string LerString(const std::string& sNome, const std::string& Default);
    int LerInteger(const std::string& sNome, int Default);
    double LerFloat(const std::string& sNome, double Default);
    bool LerBoolean(const std::string& sNome, bool Default);
    TDateTime LerDateTime(const std::string& sNome, bool DefaultNow);

    // Marks the labels of required inputs with a red " *" just right of each.
    void Campo_Obrigatorio(std::initializer_list<QLabel*> Titulos_Campo);
    // The look of the screen's controls, run when it is shown.
    void Ajusta_Componentes();

protected:
    virtual void Implementa_Ajusta_Componentes(int idx) { (void)idx; }
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The client area and the confirm/cancel strip of the children.
    QWidget* Corpo() const { return corpo_; }
    QPushButton* act_confirmar;
    QPushButton* act_cancelar;
    TDAZaEnterTab* EnterTab;
    bool bCloseF4 = false;

private:
    std::string fSufix;
    std::string arquivo_;
    QWidget* corpo_;
};

}  // namespace vantre
