/*
 * Gathers one month's fiscal documents of one kind and e-mails them with their reports.
 * ArquivosDoEnvio turns kind, year and month into the set of paths and report numbers that the
 * later steps read, so it runs first. The send button then creates the folders, has the sales
 * report screen write the PDFs, exports the XML from the database, zips each folder and sends what
 * AnexosEnvio finds on disk. The steps hand work to each other through files in the month's
 * folders, so their order matters. The dialog itself only picks the period, kind, recipient,
 * subject and message.
 */
#include "fiscal/emission/uEnvioCFe.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "fiscal/emission/ImprimirNFCe.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/tools/ArquivoZip.h"
#include "shell/tools/Email.h"
#include "shell/venda/EmissaoNFe.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace fs = std::filesystem;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// Settings key of the recipient: FormCreate reads it back and btEnviarClick stores it.
constexpr const char* kChaveDestinatario = "EDEMAILENVIOCFE";

// Takes sales with sit_001 = 1 and a blank ven_034, or sit_001 = 2 and a filled one; other
// combinations are left out. The end date is exclusive, so a sale late on the month's last day
// still counts. The kind is compared with upper(tipofiscal), so :tipo must arrive in capitals.
constexpr const char* kSqlDocumentos =
    "select v.numero_cupom, v.ven_001, v.ven_037, c.cli_002, v.ven_009, v.sit_001 as situacao, v.ven_024,"
    " v.ven_038, v.xml"
    " from venda v left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
    " where v.emp_001 = :emp and v.ven_038 is not null"
    " and ((v.sit_001 = 1 and coalesce(v.ven_034, '') = '') or (v.sit_001 = 2 and coalesce(v.ven_034, '') <> ''))"
    " and v.ven_037 >= :inicio and v.ven_037 < :fim and upper(v.tipofiscal) = :tipo"
    " order by v.ven_037";

// Of the two situations selected, ExportaXMLDoMes sends 2 to the cancelled folder and 11 to the
// issued one.
constexpr const char* kSqlNotas =
    "select id_nota_saida, numero, data_emissao, id_situacao, xml from nota_saida"
    " where id_empresa = :emp and id_situacao in (11, 2) and data_emissao >= :inicio and data_emissao < :fim"
    " order by data_emissao, numero";

// The template must take the year first and the month second. With 2024 and 3, "CFeVenda/%d/%.2d/"
// becomes "CFeVenda/2024/03/" under the program folder.
std::string Pasta(const std::string& formato, int ano, int mes) {
    return ProgramFolder::File(Format(formato, {ano, mes}));
}

// An empty path means the kind has no such folder, and it is ruled out before anything is listed.
bool TemXML(const std::string& pasta) { return !pasta.empty() && !ArquivosDaPasta(pasta, ".xml").empty(); }

bool Existe(const std::string& arquivo) {
    // With the error_code overload, a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    return fs::is_regular_file(arquivo, ec);
}

// The digits of a key: the only part of it that goes into a file name.
std::string Digitos(const std::string& s) {
    std::string d;
    for (char c : s)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

// The first day of the month and of the next one.
std::pair<TDateTime, TDateTime> Periodo(int ano, int mes) {
    // December needs its own case because month 13 is no date: 2024 and 12 give 2024-12-01 and
    // 2025-01-01.
    return {EncodeDate(ano, mes, 1), mes == 12 ? EncodeDate(ano + 1, 1, 1) : EncodeDate(ano, mes + 1, 1)};
}

// The report of the sales screen as a PDF (through the screen registry); false when the period
// has no rows. Without the reports at this workstation it says so and stops.
bool GeraRelatorio(QWidget* owner, int relatorio, int ano, int mes, const std::string& tipo, const std::string& pdf) {
    if (!TelaRegistrada("TfrmRelatorioVendas"))
        throw Exception("Os relatórios de vendas não estão disponíveis nesta estação!");
    std::unique_ptr<QDialog> tela = CriaTela("TfrmRelatorioVendas", owner, {relatorio});
    const QDate inicio(ano, mes, 1);
    // The report takes an inclusive last day, unlike the exclusive end used by the queries. For
    // February 2024, March 1st less one day gives the 29th.
    const QDate fim = inicio.addMonths(1).addDays(-1);
    bool ok = false;
    // The method is called by name through Qt's meta-object system, so the name and the argument
    // types here must match its declaration; a mismatch shows up only at run time, as a false
    // return. The direct connection runs it before this call returns, so ok already holds its
    // answer.
    if (!QMetaObject::invokeMethod(tela.get(), "GeraRelatorioCFe", Qt::DirectConnection, Q_RETURN_ARG(bool, ok),
                                   Q_ARG(int, relatorio), Q_ARG(QDate, inicio), Q_ARG(QDate, fim),
                                   Q_ARG(QString, QString::fromStdString(tipo)), Q_ARG(bool, true),
                                   Q_ARG(QString, QString::fromStdString(pdf)), Q_ARG(QString, QString("0"))))
        throw Exception("Os relatórios de vendas não estão disponíveis nesta estação!");
    return ok;
}

}  // namespace

ArquivosEnvioCFe ArquivosDoEnvio(const std::string& tipo, int ano, int mes) {
    // The folder layouts differ: for March 2024, SAT and MFE use a month folder inside a year
    // folder (2024/03), while NFCE and NFE use a single one (202403). The kind is matched exactly,
    // capitals included.
    static const struct {
        const char* tipo;
        const char* emitidos;
        const char* cancelados;
        int relatorio_emitidos, relatorio_cancelados;
    } tipos[] = {
        {"SAT", "CFeVenda/%d/%.2d/", "CFeCanc/%d/%.2d/", 6, 7},
        {"MFE", "MFE/MFEVenda/%d/%.2d/", "MFE/MFECancelamento/%d/%.2d/", 23, 24},
        {"NFCE", "NFCe/NFCeVenda/%d%.2d/", "NFCe/NFCeCancelamento/%d%.2d/", 8, 9},
        {"NFE", "NFe/NFeVenda/%d%.2d/", "NFe/NFeCancelamento/%d%.2d/", 15, 16},
    };
    ArquivosEnvioCFe a;
    bool achou = false;
    for (const auto& t : tipos) {
        if (tipo != t.tipo) continue;
        a.pasta_emitidos = Pasta(t.emitidos, ano, mes);
        a.pasta_cancelados = Pasta(t.cancelados, ano, mes);
        a.relatorio_emitidos = t.relatorio_emitidos;
        a.relatorio_cancelados = t.relatorio_cancelados;
        achou = true;
    }
    if (!achou) throw Exception("Tipo fiscal desconhecido: " + tipo);
    // Other kinds keep this path and zip_correcao empty, and the later steps test for that to skip
    // corrections.
    if (tipo == "NFE") a.pasta_correcao = Pasta("NFe/NFeCorrecao/%d%.2d/", ano, mes);
    if (tipo == "NFE") {
        a.pdf_emitidos = a.pasta_emitidos + Format("NFeVenda_%.2d_%d.pdf", {mes, ano});
        a.pdf_cancelados = a.pasta_emitidos + Format("NFeCancelamento_%.2d_%d.pdf", {mes, ano});
        a.zip_correcao = a.pasta_correcao + Format("Correcao_%.2d_%d.zip", {mes, ano});
    } else {
        // File names put the month before the year, the reverse of the folders:
        // "Enviados_03_2024.pdf".
        a.pdf_emitidos = a.pasta_emitidos + Format("Enviados_%.2d_%d.pdf", {mes, ano});
        a.pdf_cancelados = a.pasta_cancelados + Format("Cancelados_%.2d_%d.pdf", {mes, ano});
    }
    a.zip_emitidos = a.pasta_emitidos + Format("Enviados_%.2d_%d.zip", {mes, ano});
    a.zip_cancelados = a.pasta_cancelados + Format("Cancelados_%.2d_%d.zip", {mes, ano});
    return a;
}

int ExportaXMLDoMes(const std::string& tipo, int ano, int mes, const ArquivosEnvioCFe& a, int id_empresa) {
    const auto [inicio, fim] = Periodo(ano, mes);
    int escritos = 0;
    TQuery q;
    if (tipo == "NFE") {
        EmissorNFe* nfe = EmissorNFeRegistrado();
        AbreSQL(q, kSqlNotas, {id_empresa, inicio, fim});
        for (q.First(); !q.Eof(); q.Next()) {
            const std::string xml = q.FieldValue("xml").AsString();
            if (Trim(xml).empty()) continue;
            // Checked only once a note with XML turns up, so a month with nothing to export passes
            // even without a registered issuer.
            if (!nfe) throw Exception("A emissão de NF-e não está disponível nesta estação!");
            const bool cancelada = q.FieldValue("id_situacao").AsInteger() == 2;
            nfe->ExportarXMLPDF(xml, cancelada ? a.pasta_cancelados : a.pasta_emitidos, "");
            ++escritos;
        }
        return escritos;
    }
    // The values follow the order in which the placeholders appear in the SQL: company, start,
    // end, kind.
    AbreSQL(q, kSqlDocumentos, {id_empresa, inicio, fim, tipo});
    std::unique_ptr<ImprimirNFCe> nfce;
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string xml = q.FieldValue("xml").AsString();
        if (Trim(xml).empty()) continue;
        const bool cancelada = q.FieldValue("situacao").AsInteger() == 2;
        const std::string& pasta = cancelada ? a.pasta_cancelados : a.pasta_emitidos;
        if (tipo == "NFCE") {
            // One component for the month; the PDF goes to the receipt component's own folder
            // and name, never over the month's report.
            if (!nfce) nfce = std::make_unique<ImprimirNFCe>();
            nfce->ExportarXMLPDF(xml, pasta, cancelada ? a.pdf_cancelados : a.pdf_emitidos);
        } else {
            const std::string chave = Digitos(q.FieldValue("ven_038").AsString());
            // Without digits, every such sale would be written to the same "CFe.xml", each
            // replacing the one before.
            if (chave.empty()) continue;
            // The name depends only on the key, so exporting the month again replaces the file
            // instead of adding a second one.
            WriteFileAtomically(pasta + "CFe" + chave + ".xml", xml);
        }
        ++escritos;
    }
    return escritos;
}

// Stops at the first folder that fails, so the archives after it are not written in that run.
std::string CompactaArquivosEnvio(const ArquivosEnvioCFe& a) {
    try {
        // The folder also holds the report PDF and the archive itself; the ".xml" filter keeps
        // both out of the zip.
        GravaArquivoZip(a.zip_emitidos, ArquivosDaPasta(a.pasta_emitidos, ".xml"), 7);
    } catch (const Exception&) {
        return "Erro ao compactar os arquivos de venda!";
    }
    // A month without cancellations is normal, so it gets no archive rather than an empty one.
    if (TemXML(a.pasta_cancelados)) try {
            GravaArquivoZip(a.zip_cancelados, ArquivosDaPasta(a.pasta_cancelados, ".xml"), 7);
        } catch (const Exception&) {
            return "Erro ao compactar os arquivos de cancelamento!";
        }
    if (TemXML(a.pasta_correcao)) try {
            GravaArquivoZip(a.zip_correcao, ArquivosDaPasta(a.pasta_correcao, ".xml"), 7);
        } catch (const Exception&) {
            return "Erro ao compactar os arquivos de correção!";
        }
    return "";
}

std::vector<std::string> AnexosEnvio(const ArquivosEnvioCFe& a) {
    // Added without an existence check, so CompactaArquivosEnvio must have succeeded beforehand.
    std::vector<std::string> anexos{a.zip_emitidos};
    // The names are tested because zip_correcao is empty outside NFE, and the files because a
    // month may have no cancelled archive or report.
    for (const std::string* f : {&a.zip_cancelados, &a.pdf_emitidos, &a.pdf_cancelados, &a.zip_correcao})
        if (!f->empty() && Existe(*f)) anexos.push_back(*f);
    return anexos;
}

// ---- The screen ----------------------------------------------------------------------------

TfrmEnvioCFe::TfrmEnvioCFe(QWidget* sender) : QDialog(sender) {
    setObjectName("frmEnvioCFe");
    setWindowTitle(Q("Utilitário de envio de arquivos CFe"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbMes = new QComboBox(this);
    cbMes->setObjectName("cbMes");
    // The list must stay in calendar order: Mes() derives the month from the item's index plus
    // one.
    for (const char* m : {"01 - Janeiro", "02 - Fevereiro", "03 - Março", "04 - Abril", "05 - Maio", "06 - Junho",
                          "07 - Julho", "08 - Agosto", "09 - Setembro", "10 - Outubro", "11 - Novembro",
                          "12 - Dezembro"})
        cbMes->addItem(Q(m));
    cbAno = new QComboBox(this);
    cbAno->setObjectName("cbAno");
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(cbMes);
    periodo->addWidget(cbAno);
    f->addRow(Q("Mês de referência"), periodo);
    cbTipoFiscal = new QComboBox(this);
    cbTipoFiscal->setObjectName("cbTipoFiscal");
    cbTipoFiscal->addItems({"SAT", "NFCE", "NFE", "MFE"});
    f->addRow(Q("Tipo fiscal"), cbTipoFiscal);
    v->addLayout(f);
    v->addWidget(new QLabel(Q("Email do destinatário (para múltiplos destinatários, separe cada email com vírgula)"),
                            this));
    edDestinatario = new QLineEdit(this);
    edDestinatario->setObjectName("edDestinatario");
    v->addWidget(edDestinatario);
    v->addWidget(new QLabel(Q("Assunto"), this));
    edAssunto = new QLineEdit(this);
    edAssunto->setObjectName("edAssunto");
    v->addWidget(edAssunto);
    v->addWidget(new QLabel(Q("Mensagem (opcional)"), this));
    meMensagem = new QPlainTextEdit(this);
    meMensagem->setObjectName("meMensagem");
    v->addWidget(meMensagem, 1);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    btEnviar = new QPushButton(Q("Enviar"), this);
    btEnviar->setObjectName("btEnviar");
    btCancelar = new QPushButton(Q("Cancelar"), this);
    btCancelar->setObjectName("btCancelar");
    for (QPushButton* p : {btEnviar, btCancelar}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text
        // field would then press one, possibly sending the e-mail.
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    v->addLayout(b);
    resize(560, 420);
    // Runs after all widgets exist, since it fills them, and before the signals are connected, so
    // setting the initial choices does not rebuild the subject each time.
    FormCreate();
    for (QComboBox* c : {cbMes, cbAno, cbTipoFiscal})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { cbMesChange(); });
    // btEnviarClick throws on failure, and an exception must not escape into Qt's event loop.
    connect(btEnviar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btEnviarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
}

void TfrmEnvioCFe::FormCreate() {
    const DateParts hoje = DecodeDateTime(Clock::Now());
    cbAno->addItem(QString::number(hoje.Year - 1));
    cbAno->addItem(QString::number(hoje.Year));
    // The default is the previous month. In January 2025 that is December (index 11) of 2024, the
    // first year in the list.
    if (hoje.Month == 1) {
        cbMes->setCurrentIndex(11);
        cbAno->setCurrentIndex(0);
    } else {
        // One is taken off for the previous month and one for the zero-based index: in August, 8 -
        // 2 = 6 selects July.
        cbMes->setCurrentIndex(hoje.Month - 2);
        cbAno->setCurrentIndex(1);
    }
    cbTipoFiscal->setCurrentText("NFCE");
    // Called by hand because the combo boxes are not connected yet.
    cbMesChange();
    edDestinatario->setText(QString::fromStdString(LerTextoXML(kChaveDestinatario, ArquivoConfiguracao(), "")));
}

int TfrmEnvioCFe::Mes() const { return cbMes->currentIndex() + 1; }
int TfrmEnvioCFe::Ano() const { return cbAno->currentText().toInt(); }
std::string TfrmEnvioCFe::TipoFiscal() const { return cbTipoFiscal->currentText().toStdString(); }

void TfrmEnvioCFe::cbMesChange() {
    // Replaces the whole subject, so text the user typed there is lost when month, year or kind
    // changes.
    edAssunto->setText(QString::fromStdString(Format("Arquivos de Documento Fiscal %s %.2d/%s - %s",
                                                     {TipoFiscal(), Mes(), cbAno->currentText().toStdString(),
                                                      ProjetoAtual().sEmp})));
}

bool TfrmEnvioCFe::btEnviarClick() {
    const std::string destinatario = Trim(edDestinatario->text().toStdString());
    const std::string assunto = Trim(edAssunto->text().toStdString());
    if (destinatario.empty()) {
        MessageBox("O destinatário não foi informado!", "Atenção", DialogIcon::Warning);
        edDestinatario->setFocus();
        return false;
    }
    if (assunto.empty()) {
        MessageBox("O assunto da mensagem não foi informado!", "Atenção", DialogIcon::Warning);
        edAssunto->setFocus();
        return false;
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor on every way out of the block, early returns and exceptions
        // included; on an exception this happens before the handlers below run.
        struct Restaura {
            ~Restaura() { QApplication::restoreOverrideCursor(); }
        } restaura;
        const std::string tipo = TipoFiscal();
        const int ano = Ano(), mes = Mes();
        const ArquivosEnvioCFe a = ArquivosDoEnvio(tipo, ano, mes);
        // The folders must exist before the reports, whose PDFs are written into them.
        for (const std::string* p : {&a.pasta_emitidos, &a.pasta_cancelados, &a.pasta_correcao})
            if (!p->empty()) CriaDiretorio(*p);
        // The issued report doubles as the test for data: when it has no rows, nothing is exported
        // or sent.
        if (!GeraRelatorio(this, a.relatorio_emitidos, ano, mes, tipo, a.pdf_emitidos)) {
            MessageBox("Sem dados no período!", "Backup", DialogIcon::Information);
            return false;
        }
        // The result is ignored because having no cancelled documents does not stop the sending.
        GeraRelatorio(this, a.relatorio_cancelados, ano, mes, tipo, a.pdf_cancelados);
        // Must come before the archives are made, since they pack whatever XML is in the folders.
        ExportaXMLDoMes(tipo, ano, mes, a, ProjetoAtual().iEmp);
        const std::string erro = CompactaArquivosEnvio(a);
        if (!erro.empty()) {
            MessageBox(erro, "Backup", DialogIcon::Error);
            return false;
        }
        const bool enviado =
            EnviaEmailAnexos(destinatario, assunto, meMensagem->toPlainText().toStdString(), AnexosEnvio(a), true);
        // Remembered even when the sending returns false, so the address need not be typed again
        // for a new attempt; an exception before this point skips it.
        GravaTextoXML(kChaveDestinatario, destinatario, ArquivoConfiguracao());
        return enviado;
    } catch (const EAbort&) {
        // Passed on unchanged, so an abort does not get the "Erro: " prefix added below.
        throw;
    } catch (const std::exception& e) {
        throw Exception(std::string("Erro: ") + e.what());
    }
}

void TfrmEnvioCFe::btCancelarClick() { reject(); }

}  // namespace vantre
