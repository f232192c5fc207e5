#pragma once
// The designer of the user-designed reports: bands added and removed, text objects placed, moved
// and resized, bound to a field or given an expression ("Total: [Sum(valor)]"), the datasets'
// SQL and parameters, and a live preview of the first page run on the program's connection
// through the read-only report source. It works on the template file it was given: "Salvar"
// writes the template there, and closing leaves the file as last saved.
//
// Every edit is a plain method (by band and object name), so tests design without clicking.

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/PreparedReport.h"
#include "report/ReportModel.h"
#include "shell/Conexao.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

// The caption of a band kind in the designer ("Detalhe", "Rodapé de página" ...).
const char* NomeTipoBanda(TBandKind kind);

class TfrmGeradorDesigner : public QDialog {
    Q_OBJECT
public:
    // Loads the template of `arquivo` (EReportTemplateError when it is not one of ours).
    TfrmGeradorDesigner(std::string arquivo, TConexao& conexao, QWidget* owner = nullptr);
    ~TfrmGeradorDesigner() override;

    TReport& Relatorio() { return *report_; }
    const std::string& Arquivo() const { return arquivo_; }

    // Bands, by name (an empty name gets "Banda<n>"). Errors: EReportError with the operator's text.
    TReportBand& AdicionaBanda(TBandKind kind, double height, std::string nome = {});
    void RemoveBanda(const std::string& banda);
    void DefineDataSetBanda(const std::string& banda, const std::string& dataset);

    // Text objects of a band (an empty name gets "Texto<n>").
    TReportText& AdicionaTexto(const std::string& banda, const std::string& texto, double left, double top,
                               double width, double height, std::string nome = {});
    TReportObject& Objeto(const std::string& banda, const std::string& nome);
    void RemoveObjeto(const std::string& banda, const std::string& nome);
    void MoveObjeto(const std::string& banda, const std::string& nome, double left, double top);
    void RedimensionaObjeto(const std::string& banda, const std::string& nome, double width, double height);
    void LigaCampo(const std::string& banda, const std::string& nome, const std::string& campo);
    void DefineExpressao(const std::string& banda, const std::string& nome, const std::string& texto);

    // Datasets (added or replaced by name) and parameters (added or replaced by name).
    void DefineDataSet(const std::string& nome, const std::string& sql, std::vector<std::string> parametros = {});
    void RemoveDataSet(const std::string& nome);
    void DefineParametro(const TReportParameter& parametro);

    // The report laid out with the parameters' current values and its datasets read now.
    TPreparedReport Visualiza();
    // Redraws the preview of the first page; a failure shows its message in lblPreview.
    void AtualizaPreview();
    // Writes the template to the file.
    void Salva();

    QListWidget* lbBandas;
    QListWidget* lbObjetos;
    QComboBox* cbTipoBanda;
    QLineEdit* edTexto;
    QLineEdit* edCampo;
    QComboBox* cbDataSet;
    QPlainTextEdit* mmSQL;
    QLineEdit* edParametros;
    QDoubleSpinBox* edLeft;
    QDoubleSpinBox* edTop;
    QDoubleSpinBox* edWidth;
    QDoubleSpinBox* edHeight;
    QLabel* imgPreview;
    QLabel* lblPreview;
    QPushButton* btnSalvar;
    QPushButton* btnFechar;

private:
    TReportBand& Banda(const std::string& nome);
    TReportText& Texto(const std::string& banda, const std::string& nome);
    void AtualizaListas();
    void MostraObjeto();
    void AplicaObjeto();
    void AplicaDataSet();
    std::string BandaAtual() const;
    std::string ObjetoAtual() const;

    std::string arquivo_;
    TConexao& conexao_;
    std::unique_ptr<TReport> report_;
    bool carregando_ = false;
};

}  // namespace vantre
