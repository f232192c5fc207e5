#pragma once
// "Selecionar Certificado": the certificates of the system's certificate store, read through the
// security layer of a fiscal component, one row per certificate of a company (a CNPJ and a serial
// longer than 15 characters); the caller reads the serial of the chosen row (NumeroSerie).

#include <QDialog>
#include <memory>
#include <string>

class QPushButton;
class QTableWidget;

namespace vantre {

class TDAZaDFe;
class TListaCertificados;

class TfrmNFeSelecionarCertificado : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString NumeroSerie READ NumeroSerieQ)
public:
    // `DAZaNFe` not owned; none: a component of its own set up from the workstation store.
    TfrmNFeSelecionarCertificado(QWidget* sender, TDAZaDFe* DAZaNFe);
    ~TfrmNFeSelecionarCertificado() override;

    int Tag = 0;
    QTableWidget* StringGrid1;
    QPushButton* btConfirma;
    QPushButton* btCancela;

    // The rows of the eligible certificates of `lista` (the grid keeps one empty row when there is
    // none); "Confirma" is enabled only when a row was added. The number of rows added.
    int PreencheCertificados(TListaCertificados& lista);
    // The serial in the first column of the current row ("" when none).
    std::string NumeroSerie() const;

    void btConfirmaClick();
    void btCancelaClick();

private:
    QString NumeroSerieQ() const { return QString::fromStdString(NumeroSerie()); }
    std::unique_ptr<TDAZaDFe> proprio_;
};

}  // namespace vantre
