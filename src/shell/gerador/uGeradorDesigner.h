#pragma once
// The designer of the user-designed reports: bands added and removed, text objects placed, moved
// and resized, bound to a field or given an expression ("Total: [Sum(valor)]"), the datasets'
// SQL and parameters, and a live preview of the first page run on the program's connection
// through the read-only report source. It works on the template file it was given: "Salvar"
// writes the template there, and closing leaves the file as last saved.
//
// Every edit is a plain method (by band and object name), so tests design without clicking.

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/PreparedReport.h"
#include "report/ReportModel.h"
#include "shell/db/Conexao.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

class TfrmGeradorDesigner;

// The layout of the bands on the page at their real size (one pixel per report unit), each under
// a caption strip: a click selects an object or a band, dragging an object moves it, dragging its
// lower right corner resizes it, and a double click on a band's free area places a new text there.
class TLayoutRelatorio : public QWidget {
public:
    static constexpr int kFaixaTitulo = 16;  // the caption strip above each band
    static constexpr int kCanto = 6;         // the grip at an object's lower right corner
    TLayoutRelatorio(TfrmGeradorDesigner& designer, QWidget* parent);
    // Where a band's area lies on the widget (empty when the band does not exist).
    QRect AreaBanda(const std::string& banda) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Faixa {
        TReportBand* Banda;
        QRect Area;
    };
    std::vector<Faixa> Faixas() const;
    std::optional<Faixa> FaixaEm(const QPoint& p) const;
    void Arrasta(const QPoint& pos);  // the object follows the pointer from where the drag began
    // The topmost object of the band under the point (the last one added); `canto` tells whether
    // the point is on its resize grip.
    static TReportObject* ObjetoEm(const Faixa& f, const QPoint& p, bool& canto);
    TfrmGeradorDesigner& designer_;
    TReportBand* banda_ = nullptr;
    TReportObject* objeto_ = nullptr;
    bool redimensiona_ = false;
    QPoint inicio_;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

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
    // Makes the band (and the object, when given) the current one of the lists.
    void Seleciona(const std::string& banda, const std::string& objeto = {});
    std::string BandaAtual() const;
    std::string ObjetoAtual() const;

    QListWidget* lbBandas;
    QListWidget* lbObjetos;
    QComboBox* cbTipoBanda;
    // The dataset a detail band runs over (empty: none); choosing one binds the band to it.
    QComboBox* cbDataSetBanda;
    QLineEdit* edTexto;
    QLineEdit* edCampo;
    // The fields of the detail dataset as the last preview read them; choosing one binds the
    // current text object to it.
    QComboBox* cbCampos;
    QComboBox* cbDataSet;
    QPlainTextEdit* mmSQL;
    QLineEdit* edParametros;
    QDoubleSpinBox* edLeft;
    QDoubleSpinBox* edTop;
    QDoubleSpinBox* edWidth;
    QDoubleSpinBox* edHeight;
    QDoubleSpinBox* edAlturaBanda;
    QLineEdit* edParametro;
    QLineEdit* edTituloParametro;
    QComboBox* cbTipoParametro;
    QCheckBox* ckPerguntaParametro;
    TLayoutRelatorio* pnLayout;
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
    void MostraDataSet();
    void AplicaDataSet();
    void AplicaParametro();
    void MostraDataSetBanda();
    void MostraCampos();

    std::string arquivo_;
    std::vector<std::string> campos_;  // the detail dataset's fields at the last preview
    TConexao& conexao_;
    std::unique_ptr<TReport> report_;
    bool carregando_ = false;
};

}  // namespace vantre
