// The device pages of the settings screen: the test page of each printer role, the receipt-printer
// settings of a role, the cash drawer, the scale and the caller-identification line.

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>
#include <filesystem>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "devices/DAZaBAL.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/IdentificadorChamada.h"
#include "devices/screens/LeitorIdentificadorChamada.h"
#include "devices/screens/uPosPrinterTeste.h"
#include "report/ReportEngine.h"
#include "report/ReportPrinter.h"
#include "report/ReportTemplate.h"
#include "shell/configuracao/ChavesConfiguracao.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/uConfiguracao.h"
#include "shell/forms/Telas.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/printing/PortaImpressora.h"

namespace vantre {

namespace {

// The graphic test page of a printer role.
constexpr const char* kRelatorioTeste = R"(<?xml version="1.0" encoding="UTF-8"?>
<vantre-report version="1" name="repTesteImpressao" title="Teste de impressão">
  <page width="302" height="0" left="11" top="11" right="11" bottom="11"/>
  <font name="Arial" size="9"/>
  <band kind="title" height="110">
    <line left="0" top="2" width="280" height="1"/>
    <text left="0" top="10" width="280" height="18" halign="center" bold="1" font-size="12">TESTE DE IMPRESSÃO</text>
    <text left="0" top="34" width="280" height="16" wrap="1" autogrow="1">Impressora: [sImpressora]</text>
    <text left="0" top="54" width="280" height="16">Local: [sImpressoraLocal]</text>
    <text left="0" top="74" width="280" height="16" halign="center">Modo Gráfico</text>
    <line left="0" top="96" width="280" height="1"/>
  </band>
</vantre-report>
)";

// Tells whether a role prints in ESC/POS mode, going by the screen's own indexes. NFCE has its own
// combo, where index 2 means ESC/POS; the other roles find their mode key in PapeisImpressora,
// where index 1 does. The comparison is case sensitive, and a role missing from the table counts
// as graphic.
bool PapelEscPos(const TfrmConfiguracao& tela, const std::string& papel) {
    if (papel == "NFCE") return tela.Indice("CBNFCETIPODANFE") == 2;
    for (const auto& p : PapeisImpressora())
        if (papel == p.papel) return tela.Indice(p.chaveModo) == 1;
    return false;
}

}  // namespace

// Prints the test by the path the role really uses: the report engine in graphic mode, tagged text
// through ImprimeTextoPOS in ESC/POS mode. The role is upper-cased first because PapelEscPos
// compares it exactly, so "nfce" would otherwise miss the NFCE branch.
void TfrmConfiguracao::testaImpressora(const std::string& nome_impressora, const std::string& local_) {
    const std::string local = UpperCase(local_);
    if (!PapelEscPos(*this, local)) {
        std::unique_ptr<TReport> rep = LoadReportTemplate(kRelatorioTeste);
        rep->SetVariable("sImpressora", nome_impressora);
        rep->SetVariable("sImpressoraLocal", local);
        PrintReport(TReportEngine().Prepare(*rep), {nome_impressora, 1, false, "Teste de impressão"});
        return;
    }
    // A role whose receipt printer is not configured prints nothing (its message was shown).
    ImprimeTextoPOS(local, "</zera>\r\n</linha_dupla>\r\n</fn></ce>\r\n<n>TESTE DE IMPRESSÃO\r\nImpressora: " +
                               nome_impressora + "\r\n" + "Local: " + local + "\r\n" + "Modo ESC/POS " + "\r\n" +
                               "</n></linha_dupla>" + "\r\n" + "</corte_total>");
}

// The role must have the exact spelling PapelEscPos expects, since it is not upper-cased here. In
// graphic mode the message only informs: the settings still open, so they can be filled in before
// the mode is changed.
void TfrmConfiguracao::AbreConfigImpressora(const std::string& impressora) {
    if (!PapelEscPos(*this, impressora))
        MessageBox("As configurações a seguir somente tem efeito para a impressora no modo ESC/POS!", "Atenção",
                   DialogIcon::Information);
    // Criar may give back nothing, and then no screen is shown.
    auto tela = TFrmPosPrinterConfig::Criar(impressora, this);
    if (tela) ExibeModal(*tela, "TFrmPosPrinterConfig");
}

void TfrmConfiguracao::btTestarGavetaClick() {
    TDAZaPosPrinter& p = DAZaPosPrinter1();
    // The printer component is shared, so a connection left active is closed before its model and
    // port change.
    if (p.Ativo()) p.Desativar();
    // A negative index, such as Qt's -1 for no selection, becomes 0 and picks the first model.
    p.SetModelo(TDAZaPosPrinterModelo(std::max(0, Indice("CBMODELOIMPGAVETA"))));
    p.SetPorta(Texto("CBPORTAIMPGAVETA"));
    // The port guard is built from the port just set and lives to the end of the function, so it
    // covers the activation, the drawer command and both deactivations.
    TTravaPortaImpressora porta(p.Porta());
    p.Ativar();
    try {
        p.AbrirGaveta(1);
    } catch (...) {
        // Ativar stands outside the try, so this runs only for a failure after activation. The
        // printer is released and the error goes on to the caller.
        p.Desativar();
        throw;
    }
    p.Desativar();
}

// Applies the page's values to the scale component, takes one reading and closes it again. The
// weight is not used here: it arrives in DAZaBAL1LePeso through the callback. The button stays off
// during the test, and the normal path and the catch both reach the line that turns it on again.
void TfrmConfiguracao::btTestarBalancaClick() {
    auto* botao = findChild<QPushButton*>("btTestarBalanca");
    if (botao) botao->setEnabled(false);
    TDAZaBAL& bal = *Componentes->DAZaBAL1;
    try {
        if (bal.Ativo()) bal.Desativar();
        bal.SetModelo(TDAZaBALModelo(std::max(0, Indice("CBBALANCAMODELO"))));
        TDAZaDevice& d = bal.Device();
        d.SetHandShake(TDAZaHandShake(std::max(0, Indice("CBBALANCAHANDSHAKING"))));
        d.SetParity(TDAZaSerialParity(std::max(0, Indice("CBBALANCAPARITY"))));
        // Stop bits are held within 0 to 2: -1 gives 0 and 5 would give 2.
        d.SetStop(TDAZaSerialStop(std::clamp(Indice("CBBALANCASTOPBITS"), 0, 2)));
        // Text that is not an integer falls back to 8 data bits, and on the next line to 9600
        // baud.
        d.SetData(StrToIntDef(Texto("CBBALANCADATABITS"), 8));
        d.SetBaud(StrToIntDef(Texto("CBBALANCABAUD"), 9600));
        bal.SetPorta(Texto("CBBALANCAPORTASERIAL"));
        const std::string pasta = ProgramFolder::File("Log/Balanca");
        std::error_code ec;
        // The error code overload does not throw for a folder that cannot be created, so the test
        // goes on. The log's name carries the day, which gives one file name per calendar day.
        std::filesystem::create_directories(pasta, ec);
        bal.SetArqLOG(pasta + "/Balanca_" + FormatDateTime("ddmmyyyy", Clock::Now()) + ".log");
        // Set before LePeso, because the reading comes back through it.
        bal.OnLePeso = [this](double peso, const std::string& resposta) { DAZaBAL1LePeso(peso, resposta); };
        bal.Ativar();
        const std::string t = Texto("EDBALANCATIMEOUT");
        // A blank or non-numeric timeout becomes 2000.
        bal.LePeso(StrToIntDef(t, 2000));
        bal.Desativar();
    } catch (const std::exception& e) {
        // A second failure while closing is swallowed here, so the message below still tells the
        // first one.
        try {
            if (bal.Ativo()) bal.Desativar();
        } catch (const std::exception&) {
        }
        MessageBox(std::string("Erro ao executar o teste, verifique as configurações! Detalhes do erro:\r\n") + e.what(),
                   "Atenção", DialogIcon::Error);
    }
    if (botao) botao->setEnabled(true);
}

// Shows one reading in the memo. A positive weight is a good reading; for zero or less, the reason
// is taken from the component's UltimoPesoLido and not from the weight received.
void TfrmConfiguracao::DAZaBAL1LePeso(double peso, const std::string& resposta) {
    const std::string leitura = "Peso: " + FormatFloat("##0.000", peso) + "\r\nResposta: " + TextoComCodigos(resposta);
    if (peso > 0) {
        mmBalanca->setPlainText(QString::fromStdString(leitura + "\r\nLeitura OK !"));
        return;
    }
    const char* texto = nullptr;
    // Truncation goes toward zero, so -2.0 selects the negative-weight text, while a fraction such
    // as -0.4 becomes 0 and selects the timeout text.
    switch (int(std::trunc(Componentes->DAZaBAL1->UltimoPesoLido()))) {
        case -10: texto = "Sobrepeso !"; break;
        case -2: texto = "Peso Negativo !"; break;
        case -1: texto = "Peso Instavel ! \r\nTente Nova Leitura"; break;
        case 0: texto = "TimeOut !\r\nColoque o produto sobre a Balança!"; break;
        default: return;  // the memo stays as it was
    }
    mmBalanca->setPlainText(QString::fromStdString(leitura + "\r\n" + texto));
}

void TfrmConfiguracao::btTestarIdentificadorClick() {
    TLeitorIdentificadorChamada& leitor = *Componentes->ComPort1;
    // A line left open by an earlier test is closed first, so each click starts again with the
    // settings now on the page.
    if (leitor.Aberto()) leitor.Fechar();
    try {
        // Installed before Abrir, so an announcement arriving as soon as the line opens already
        // has its handler. The line stays open afterwards, waiting for a call.
        leitor.SetOnAnuncio([this](const std::string& texto) { ComPort1RxChar(texto); });
        leitor.Abrir(ConfigIdentificadorChamada(Texto("EDPORTAIDCHAMADA"), Texto("CBBAUDIDCHAMADA"),
                                                Texto("CBDATABIDCHAMADA"), Texto("CBSTOPIDCHAMADA"),
                                                Texto("CBPARIDADEIDCHAMADA"), Texto("CBFLOWCONTROLIDCHAMADA")));
        mmIdentificador->setPlainText("Configuração OK!\r\nAguardando chamada");
    } catch (const std::exception& e) {
        char texto[2048];
        // snprintf cuts a long error text to the buffer, leaving at most 2047 bytes and the
        // terminator.
        std::snprintf(texto, sizeof texto, "Erro ao iniciar o identificador de chamada! Detalhes:%s%s", "\r\n", e.what());
        MessageBox(texto, "Atenção", DialogIcon::Warning);
        mmIdentificador->setPlainText("Erro de configuração");
    }
}

// The area-code option is read again for each announcement, so changing the check box applies to
// the next call without reopening the line. The memo is replaced, so it holds the last call only.
void TfrmConfiguracao::ComPort1RxChar(const std::string& recebido) {
    const TNumeroChamada n = NumeroChamada(recebido, Marcado("CKIGNORADDDIDCHAMADA"));
    mmIdentificador->setPlainText(QString::fromStdString("Chamada identificada\r\n" + n.Numero));
}

}  // namespace vantre
