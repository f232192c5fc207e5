#pragma once
// "Utilitário de envio de arquivos CFe": the fiscal documents of one month (CF-e of a SAT or an
// MF-e, NFC-e, outgoing NF-e) sent by e-mail, typically to the accountant: the month's reports of
// issued and cancelled documents as PDF, the XML of every document written into the month's
// folders, each folder's XML files zipped in the process, and one e-mail with the archives and
// reports.

#include <QDialog>
#include <string>
#include <vector>

#include "base/DateTime.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

// The folders, reports and archives of a kind and month, under the program folder.
struct ArquivosEnvioCFe {
    std::string pasta_emitidos, pasta_cancelados, pasta_correcao;  // folders end with "/"; no correction: ""
    std::string pdf_emitidos, pdf_cancelados;
    std::string zip_emitidos, zip_cancelados, zip_correcao;
    int relatorio_emitidos = 0, relatorio_cancelados = 0;
};
// `tipo` "SAT", "MFE", "NFCE" or "NFE"; any other kind raises.
ArquivosEnvioCFe ArquivosDoEnvio(const std::string& tipo, int ano, int mes);

// Writes the month's document XML into the folders (closed documents into the issued folder,
// cancelled ones into the cancelled folder) and returns how many were written. CF-e: the sale's
// document as "CFe<key>.xml"; NFC-e through ImprimirNFCe.ExportarXMLPDF; NF-e through the
// invoices' issuer. The period runs from the first day up to the next month's first day.
int ExportaXMLDoMes(const std::string& tipo, int ano, int mes, const ArquivosEnvioCFe& a, int id_empresa);
// The archives of the folders (only "*.xml", deflate level 7): the issued one always, the
// cancelled and correction ones when their folder holds XML. The failure's message for the
// folder that failed ("" when all were written).
std::string CompactaArquivosEnvio(const ArquivosEnvioCFe& a);
// The attachments in their order: the issued archive, then each that exists of the cancelled
// archive, the issued report, the cancelled report and the correction archive.
std::vector<std::string> AnexosEnvio(const ArquivosEnvioCFe& a);

class TfrmEnvioCFe : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEnvioCFe(QWidget* sender);

    QComboBox* cbMes;
    QComboBox* cbAno;
    QComboBox* cbTipoFiscal;
    QLineEdit* edDestinatario;
    QLineEdit* edAssunto;
    QPlainTextEdit* meMensagem;
    QPushButton* btEnviar;
    QPushButton* btCancelar;

    int Mes() const;  // 1..12
    int Ano() const;
    std::string TipoFiscal() const;

    // The subject of the chosen month, year and kind.
    void cbMesChange();
    // True when the e-mail was sent; every refusal and failure is told.
    bool btEnviarClick();
    void btCancelarClick();

private:
    void FormCreate();
};

}  // namespace vantre
