/*
 * Builds a dialog that edits, tests and stores the settings of one receipt printer. Values travel
 * from the settings file into the widgets, from the widgets into the dialog's own printer object,
 * and back to the file after a successful activation or when the window closes. While the file is
 * being loaded, fCarregando keeps the change handlers from pushing half-loaded values to the
 * printer. The tag buttons append sample text to mImp, and nothing of it reaches the printer until
 * bImprimirClick sends the whole box. Spin boxes take effect as they change, but check boxes are
 * read at activation.
 */
#include "devices/screens/uPosPrinterTeste.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "base/Dialogs.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "devices/screens/uPosPrinterConfiguraSerial.h"

namespace vantre {

namespace {

// Q and S both convert through UTF-8, so accented captions and port names survive the trip between
// std::string and QString.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Eighty characters in groups of ten; the digit that ends a group is its column divided by ten, so
// the "4" stands in column 40.
const char* kRegua = "....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8";

// Cuts the ruler to the width asked for or pads it with blanks past column 80: Regua(12) gives
// "....+....1.." and Regua(0) an empty text.
std::string Regua(int colunas) {
    std::string r = kRegua;
    // A negative width cast to size_t would become enormous and make resize throw, so it counts as
    // zero.
    if (colunas < 0) colunas = 0;
    r.resize(size_t(colunas), ' ');
    return r;
}

}  // namespace

// The constructor is private, which is why new is used here instead of make_unique. The caller
// owns the dialog; if a parent is given, destroy the dialog before that parent, because a QObject
// parent deletes its children itself.
std::unique_ptr<TFrmPosPrinterConfig> TFrmPosPrinterConfig::Criar(const std::string& nome, QWidget* parent) {
    if (Trim(nome).empty()) return nullptr;
    return std::unique_ptr<TFrmPosPrinterConfig>(new TFrmPosPrinterConfig(Trim(nome), parent));
}

// The order of steps matters: the widgets must exist before they are filled, and fArquivo, fE1 and
// the port list must be ready before LerConfiguracao. That call ends in cbxModeloChange, which may
// hand fE1 to the printer.
TFrmPosPrinterConfig::TFrmPosPrinterConfig(const std::string& nome, QWidget* parent)
    : QDialog(parent), nome_impressora(nome), fPrinter(std::make_unique<TDAZaPosPrinter>()) {
    setObjectName("FrmPosPrinterConfig");
    setWindowTitle(Q("Configuração de impressora ESC/POS - " + nome_impressora));
    // The screen's own printer.
    fPrinter->SetModelo(ppEscPosEpson);
    fPrinter->ConfigBarras = TDAZaECFConfigBarras{};
    fPrinter->ConfigQRCode.SetTipo(2);
    fPrinter->ConfigQRCode.SetLarguraModulo(4);
    fPrinter->ConfigQRCode.SetErrorLevel(0);
    fPrinter->LinhasEntreCupons = 0;
    // The printer can log before Montar has created mLog, hence the null check. The callback
    // captures this, so the destructor takes it away before the dialog goes.
    fPrinter->OnGravarLog = [this](const std::string& linha, bool&) {
        if (mLog) mLog->appendPlainText(Q(linha));
    };
    Montar();
    // 1. The settings file (an empty table at the first opening).
    fArquivo = ArquivoConfigImpressoraPOS(nome_impressora);
    CriaConfigImpressoraPOS(fArquivo);
    // 3. The E1 service set for the last model of the list.
    fE1 = std::make_unique<TDAZaPosPrinterElginE1Service>(fPrinter.get());
    fE1->Modelo = prnI9;
    fE1->PastaEntradaE1 = "c:\\E1\\pathIN";
    fE1->PastaSaidaE1 = "c:\\E1\\pathOUT";
    // 4.-6.
    PreencherPortas();
    pgcImpressao->setCurrentIndex(0);
    LerConfiguracao();
}

// Detaches the callback first, so that closing the port cannot write to the log box of a dialog
// being torn down. An exception must not leave a destructor, as it would end the program, so
// whatever Desativar throws is dropped.
TFrmPosPrinterConfig::~TFrmPosPrinterConfig() {
    if (fPrinter) {
        fPrinter->OnGravarLog = nullptr;
        try {
            fPrinter->Desativar();
        } catch (...) {
        }
        // fE1 is destroyed before fPrinter, being declared after it; without this the printer
        // would outlive the service it still points to.
        if (fPrinter->ModeloExterno()) fPrinter->SetModeloExterno(nullptr);
    }
}

// Creates and lays out the widgets and connects their handlers. It reads no settings; the initial
// values given here are replaced when LerConfiguracao runs.
void TFrmPosPrinterConfig::Montar() {
    // The range is set before the value because QSpinBox clamps a value to the current range, and
    // the signal is connected last so that the initial value does not trigger AplicarSpins.
    auto spin = [this](const char* nome, int min, int max, int ini) {
        auto* s = new QSpinBox(this);
        s->setObjectName(nome);
        s->setRange(min, max);
        s->setValue(ini);
        connect(s, qOverload<int>(&QSpinBox::valueChanged), this, [this] { AplicarSpins(); });
        return s;
    };
    // No change handler is connected: the state of a check box reaches the printer in
    // bAtivarClick, so a tick changed on an active printer waits for the next activation.
    auto check = [this](const char* nome, const char* texto, bool ini) {
        auto* c = new QCheckBox(QString::fromUtf8(texto), this);
        c->setObjectName(nome);
        c->setChecked(ini);
        return c;
    };
    // Wraps a handler so that its Exception ends in a message box instead of travelling up through
    // Qt's event loop. Handlers called directly, without the button, still throw to their caller.
    auto botao = [this](const char* nome, const char* texto, void (TFrmPosPrinterConfig::*f)()) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(nome);
        connect(b, &QPushButton::clicked, this, [this, f] {
            try {
                (this->*f)();
            } catch (const Exception& e) {
                MessageBox(e.Message(), "Atenção", DialogIcon::Error);
            }
        });
        return b;
    };
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    auto* gConf = new QGroupBox(QString::fromUtf8("Configuração"), this);
    auto* lConf = new QGridLayout(gConf);
    cbxModelo = new QComboBox(this);
    cbxModelo->setObjectName("cbxModelo");
    // Items are added in enum order, so the index of an entry is the enum value itself. The
    // settings file stores that index, so reordering the enum would change the meaning of saved
    // files.
    for (int i = 0; i <= int(ppExterno); ++i) cbxModelo->addItem(ModeloName(TDAZaPosPrinterModelo(i)));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so code
    // that sets the index must call cbxModeloChange itself when the printer has to follow.
    connect(cbxModelo, qOverload<int>(&QComboBox::activated), this, [this] { cbxModeloChange(); });
    cbxPorta = new QComboBox(this);
    cbxPorta->setObjectName("cbxPorta");
    cbxPorta->setEditable(true);
    connect(cbxPorta, &QComboBox::textActivated, this, [this] { cbxPortaChange(); });
    seColunas = spin("seColunas", 1, 999, 48);
    // The 0 to 255 limit matches the uint8_t cast in AplicarSpins; a wider range would wrap there,
    // 256 becoming 0.
    seEspLinhas = spin("seEspLinhas", 0, 255, 0);
    cbxPagCodigo = new QComboBox(this);
    cbxPagCodigo->setObjectName("cbxPagCodigo");
    for (int i = 0; i <= int(pc1252); ++i) cbxPagCodigo->addItem(PaginaCodigoName(TDAZaPosPaginaCodigo(i)));
    // Unlike activated, this signal also fires when code changes the index, which is why
    // AplicarSpins has to check fCarregando. Connecting after the items are added avoids a call
    // for the first one.
    connect(cbxPagCodigo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { AplicarSpins(); });
    seLinhasBuffer = spin("seLinhasBuffer", 0, 255, 0);
    seLinhasPular = spin("seLinhasPular", 0, 255, 0);
    cbTraduzirTags = check("cbTraduzirTags", "TraduzirTags", true);
    cbIgnorarTags = check("cbIgnorarTags", "IgnorarTags", false);
    cbControlePorta = check("cbControlePorta", "Controle Porta", false);
    bConfigurarPorta = botao("bConfigurarPorta", "Configura Porta", &TFrmPosPrinterConfig::bConfigurarPortaClick);
    bAtivar = botao("bAtivar", "Ativar", &TFrmPosPrinterConfig::bAtivarClick);
    // Hidden, yet still in use: it carries the log file name from the settings file to
    // bAtivarClick and back to the file.
    edLog = new QLineEdit("PosPrinter.log", this);
    edLog->setObjectName("edLog");
    edLog->setVisible(false);
    int row = 0;
    // Adds a caption and its widget on the current row, then moves to the next one.
    auto linha = [&](const char* rotulo, QWidget* w) {
        lConf->addWidget(new QLabel(QString::fromUtf8(rotulo), this), row, 0);
        lConf->addWidget(w, row++, 1);
    };
    linha("Modelo", cbxModelo);
    linha("Porta", cbxPorta);
    linha("Colunas", seColunas);
    linha("Espaços", seEspLinhas);
    linha("Pag.codigo (suporte à acentuação)", cbxPagCodigo);
    linha("Buffer", seLinhasBuffer);
    linha("Linhas Pular", seLinhasPular);
    lConf->addWidget(cbTraduzirTags, row++, 0, 1, 2);
    lConf->addWidget(cbIgnorarTags, row++, 0, 1, 2);
    lConf->addWidget(cbControlePorta, row++, 0, 1, 2);
    // The row is not advanced here, so both buttons share it.
    lConf->addWidget(bConfigurarPorta, row, 0);
    lConf->addWidget(bAtivar, row++, 1);
    auto* nota1 = new QLabel(QString::fromUtf8(
        "- Prefira a fila de impressão compartilhada da impressora a uma porta. Ex: RAW:termica"), this);
    nota1->setWordWrap(true);
    auto* nota2 = new QLabel(QString::fromUtf8(
        "- Se não existir o modelo da sua impressora ou  se a impressora não responder ao comando (mesmo se o "
        "fabricante selecionado estiver correto), tente utilizar a opção ppEscPosEpson"), this);
    nota2->setWordWrap(true);
    lConf->addWidget(nota1, row++, 0, 1, 2);
    lConf->addWidget(nota2, row++, 0, 1, 2);
    esquerda->addWidget(gConf);
    // A null caption leaves the first column empty; cbHRI uses that because a check box shows its
    // own text.
    auto grupo = [&](const char* titulo, std::vector<std::pair<const char*, QWidget*>> itens) {
        auto* g = new QGroupBox(QString::fromUtf8(titulo), this);
        auto* l = new QGridLayout(g);
        int r = 0;
        for (auto& [rotulo, w] : itens) {
            if (rotulo) l->addWidget(new QLabel(QString::fromUtf8(rotulo), this), r, 0);
            l->addWidget(w, r++, 1);
        }
        esquerda->addWidget(g);
    };
    seBarrasLargura = spin("seBarrasLargura", 0, 5, 1);
    seBarrasAltura = spin("seBarrasAltura", 0, 255, 0);
    cbHRI = check("cbHRI", "Exibe Numero", false);
    grupo("Cod.Barras", {{"Largura", seBarrasLargura}, {"Altura", seBarrasAltura}, {nullptr, cbHRI}});
    seQRCodeTipo = spin("seQRCodeTipo", 1, 2, 2);
    seQRCodeLarguraModulo = spin("seQRCodeLarguraModulo", 1, 16, 4);
    seQRCodeErrorLevel = spin("seQRCodeErrorLevel", 0, 3, 0);
    grupo("QRCode", {{"Tipo", seQRCodeTipo}, {"Largura Mod.", seQRCodeLarguraModulo}, {"ErrorLevel", seQRCodeErrorLevel}});
    // Codes 32 to 126 are the printable ASCII characters, so bTagsLogoClick can show both key
    // codes as text.
    seLogoKC1 = spin("seLogoKC1", 32, 126, 32);
    seLogoKC2 = spin("seLogoKC2", 32, 126, 32);
    seLogoFatorX = spin("seLogoFatorX", 1, 4, 4);
    seLogoFatorY = spin("seLogoFatorY", 1, 4, 4);
    grupo("LogoTipo", {{"KC1", seLogoKC1}, {"KC2", seLogoKC2}, {"FatorX", seLogoFatorX}, {"FatorY", seLogoFatorY}});
    raiz->addLayout(esquerda);

    auto* direita = new QVBoxLayout;
    pgcImpressao = new QTabWidget(this);
    pgcImpressao->setObjectName("pgcImpressao");
    mImp = new QPlainTextEdit(this);
    mImp->setObjectName("mImp");
    mLog = new QPlainTextEdit(this);
    mLog->setObjectName("mLog");
    pgcImpressao->addTab(mImp, "Texto a Imprimir");
    pgcImpressao->addTab(mLog, "Eventos Log");
    direita->addWidget(pgcImpressao);
    auto* botoes = new QGridLayout;
    const std::vector<std::tuple<const char*, const char*, void (TFrmPosPrinterConfig::*)()>> lista = {
        {"bLimpar", "Limpar", &TFrmPosPrinterConfig::bLimparClick},
        {"bImprimir", "Imprimir", &TFrmPosPrinterConfig::bImprimirClick},
        {"bTagsFormatacao", "Tags de Formatação de Caracter", &TFrmPosPrinterConfig::bTagsFormatacaoClick},
        {"bTagsAlinhamento", "Tags de Alinhamento", &TFrmPosPrinterConfig::bTagsAlinhamentoClick},
        {"bTagsQRCode", "Tags de QRCode", &TFrmPosPrinterConfig::bTagsQRCodeClick},
        {"bTagsCodBarras", "Tags de Codigo de Barras", &TFrmPosPrinterConfig::bTagsCodBarrasClick},
        {"bTagsInvalidas", "Teste de Tags Invalidas", &TFrmPosPrinterConfig::bTagsInvalidasClick},
        {"bTagsPaginaCodigo", "Teste de página de código", &TFrmPosPrinterConfig::bTagsPaginaCodigoClick},
        {"bImpLinhaALinha", "Teste Impressão Linha a Linha", &TFrmPosPrinterConfig::bImpLinhaALinhaClick},
        {"bAjuda", "Ajuda - Tags Validas", &TFrmPosPrinterConfig::bAjudaClick},
        {"bLerStatus", "Leitura de Status", &TFrmPosPrinterConfig::bLerStatusClick},
        {"bLerInfo", "Leitura de Informações", &TFrmPosPrinterConfig::bLerInfoClick},
        {"bTagsLogo", "Tags de Logotipo", &TFrmPosPrinterConfig::bTagsLogoClick},
        {"bAbrirGaveta", "Abrir Gaveta", &TFrmPosPrinterConfig::bAbrirGavetaClick},
    };
    int i = 0;
    for (const auto& [nome, texto, f] : lista) {
        // Two buttons a row, filled left to right: the fifth entry (i = 4) lands on row 2, column
        // 0.
        botoes->addWidget(botao(nome, texto, f), i / 2, i % 2);
        ++i;
    }
    direita->addLayout(botoes);
    raiz->addLayout(direita);
}

// Fills the port list with the ports found, followed by fixed examples. The three searches share
// one try block: if the USB search throws, the raw queues are not searched, but serial ports
// already collected stay.
void TFrmPosPrinterConfig::PreencherPortas() {
    std::vector<std::string> portas;
    TDAZaDevice& d = fPrinter->Device();
    try {
        d.AcharPortasSeriais(portas, 64);
        d.AcharPortasUSB(portas);
        d.AcharPortasRAW(portas);
    } catch (const Exception&) {
        // A listing that fails (no USB or printer-queue service) still leaves the examples.
    }
    for (const char* exemplo : {"LPT1", "RAW:termica", "/tmp/ecf.txt", "TCP:192.168.0.31:9100"}) portas.push_back(exemplo);
    cbxPorta->clear();
    for (const auto& p : portas) cbxPorta->addItem(Q(p));
}

// Loads the file into the widgets under fCarregando, then applies everything to the printer in one
// go. Spin boxes clamp what they receive, so a TIPO of 0 shows as 1 and a KC1 of 0 as 32.
void TFrmPosPrinterConfig::LerConfiguracao() {
    fCarregando = true;
    const std::string& a = fArquivo;
    auto n = [&](const char* k, int def) { return LerInteiroXML(k, a, def); };
    // An index outside the list would leave the combo with nothing selected. The clamp turns a
    // stored -1 into the first model and a too large number into ppExterno.
    cbxModelo->setCurrentIndex(std::clamp(n("MODELO", 0), 0, int(ppExterno)));
    seColunas->setValue(n("COLUNAS", 48));
    seEspLinhas->setValue(n("ESPACOENTRELINHAS", 0));
    seLinhasBuffer->setValue(n("LINHASBUFFER", 0));
    seLinhasPular->setValue(n("LINHASPULAR", 5));
    cbxPagCodigo->setCurrentIndex(std::clamp(n("PAGINADECODIGO", 6), 0, int(pc1252)));
    seBarrasLargura->setValue(n("LARGURA", 0));
    seBarrasAltura->setValue(n("ALTURA", 0));
    seQRCodeTipo->setValue(n("TIPO", 0));
    seQRCodeLarguraModulo->setValue(n("LARGURAMODULO", 0));
    seQRCodeErrorLevel->setValue(n("ERRORLEVEL", 0));
    seLogoKC1->setValue(n("KC1", 0));
    seLogoKC2->setValue(n("KC2", 0));
    seLogoFatorX->setValue(n("FATORX", 0));
    seLogoFatorY->setValue(n("FATORY", 0));
    std::string porta = LerTextoXML("PORTA", a, "");
    // setItemText does nothing for an entry that does not exist, so an empty list gets a new entry
    // instead.
    if (cbxPorta->count() == 0) cbxPorta->addItem(Q(porta));
    else cbxPorta->setItemText(0, Q(porta));
    cbxPorta->setCurrentIndex(0);
    edLog->setText(Q(LerTextoXML("ARQLOG", a, "")));
    cbControlePorta->setChecked(LerLogicoXML("CONTROLEPORTA", a, false));
    cbTraduzirTags->setChecked(LerLogicoXML("TRADUZIRTAGS", a, true));
    cbIgnorarTags->setChecked(LerLogicoXML("IGNORARTAGS", a, false));
    cbHRI->setChecked(LerLogicoXML("HRI", a, false));
    // The flag must drop before the two calls below, since both return at once while it is set.
    // The model needs its own call because setCurrentIndex does not emit activated.
    fCarregando = false;
    cbxModeloChange();
    AplicarSpins();
}

// Writes the widgets, not the printer's state, under the same keys that LerConfiguracao reads; a
// key renamed in one must be renamed in the other. Combos for model and code page are stored by
// index.
void TFrmPosPrinterConfig::GravarConfiguracao() {
    const std::string& a = fArquivo;
    GravaNumeroXML("MODELO", cbxModelo->currentIndex(), a);
    GravaNumeroXML("COLUNAS", seColunas->value(), a);
    GravaNumeroXML("ESPACOENTRELINHAS", seEspLinhas->value(), a);
    GravaNumeroXML("LINHASBUFFER", seLinhasBuffer->value(), a);
    GravaNumeroXML("LINHASPULAR", seLinhasPular->value(), a);
    GravaNumeroXML("PAGINADECODIGO", cbxPagCodigo->currentIndex(), a);
    GravaNumeroXML("LARGURA", seBarrasLargura->value(), a);
    GravaNumeroXML("ALTURA", seBarrasAltura->value(), a);
    GravaNumeroXML("TIPO", seQRCodeTipo->value(), a);
    GravaNumeroXML("LARGURAMODULO", seQRCodeLarguraModulo->value(), a);
    GravaNumeroXML("ERRORLEVEL", seQRCodeErrorLevel->value(), a);
    GravaNumeroXML("KC1", seLogoKC1->value(), a);
    GravaNumeroXML("KC2", seLogoKC2->value(), a);
    GravaNumeroXML("FATORX", seLogoFatorX->value(), a);
    GravaNumeroXML("FATORY", seLogoFatorY->value(), a);
    // For the external model this stores the "NULL" that cbxModeloChange put in the box.
    GravaTextoXML("PORTA", S(cbxPorta->currentText()), a);
    GravaTextoXML("ARQLOG", S(edLog->text()), a);
    GravaLogicoXML("CONTROLEPORTA", cbControlePorta->isChecked(), a);
    GravaLogicoXML("TRADUZIRTAGS", cbTraduzirTags->isChecked(), a);
    GravaLogicoXML("IGNORARTAGS", cbIgnorarTags->isChecked(), a);
    GravaLogicoXML("HRI", cbHRI->isChecked(), a);
}

// Copies all spin boxes and the code page to the printer whichever of them changed, so one handler
// serves them all.
void TFrmPosPrinterConfig::AplicarSpins() {
    if (fCarregando || !fPrinter) return;
    TDAZaPosPrinter& p = *fPrinter;
    p.ColunasFonteNormal = seColunas->value();
    p.EspacoEntreLinhas = uint8_t(seEspLinhas->value());
    p.LinhasBuffer = seLinhasBuffer->value();
    p.LinhasEntreCupons = seLinhasPular->value();
    // currentIndex is -1 when nothing is selected; max turns that into the first code page instead
    // of an invalid enum value.
    p.PaginaDeCodigo = TDAZaPosPaginaCodigo(std::max(cbxPagCodigo->currentIndex(), 0));
    p.ConfigBarras.LarguraLinha = seBarrasLargura->value();
    p.ConfigBarras.Altura = seBarrasAltura->value();
    p.ConfigQRCode.SetTipo(seQRCodeTipo->value());
    p.ConfigQRCode.SetLarguraModulo(seQRCodeLarguraModulo->value());
    p.ConfigQRCode.SetErrorLevel(seQRCodeErrorLevel->value());
    p.ConfigLogo.KeyCode1 = uint8_t(seLogoKC1->value());
    p.ConfigLogo.KeyCode2 = uint8_t(seLogoKC2->value());
    p.ConfigLogo.FatorX = uint8_t(seLogoFatorX->value());
    p.ConfigLogo.FatorY = uint8_t(seLogoFatorY->value());
}

// Brings the printer in line with the chosen model. The external model is driven through fE1 and
// takes no port from the operator, so the port box is fixed at "NULL" and disabled.
void TFrmPosPrinterConfig::cbxModeloChange() {
    if (fCarregando) return;
    const int i = cbxModelo->currentIndex();
    try {
        if (i == int(ppExterno)) {
            fPrinter->SetModeloExterno(fE1.get());
            cbxPorta->setEditText("NULL");
            cbxPorta->setEnabled(false);
        } else {
            // The external service is detached before a built-in model is selected, and only if
            // one is attached.
            if (fPrinter->ModeloExterno()) fPrinter->SetModeloExterno(nullptr);
            fPrinter->SetModelo(TDAZaPosPrinterModelo(i));
            // Clears just the "NULL" left by the external model; a port the operator typed is
            // kept.
            if (cbxPorta->currentText() == "NULL") cbxPorta->setEditText("");
            cbxPorta->setEnabled(true);
        }
    } catch (const Exception& e) {
        // Puts the combo back on the model the printer really has. This does not call the handler
        // again, as setCurrentIndex does not emit activated.
        cbxModelo->setCurrentIndex(int(fPrinter->Modelo()));
        cbxPorta->setEnabled(true);
        MessageBox(e.Message(), "Atenção", DialogIcon::Error);
    }
}

// Hands the typed port to the printer and shows what the printer then reports, which may differ
// from the typed text. If the port is refused, the box returns to the port still held and the
// exception goes on to the caller.
void TFrmPosPrinterConfig::cbxPortaChange() {
    try {
        fPrinter->SetPorta(S(cbxPorta->currentText()));
    } catch (...) {
        cbxPorta->setEditText(Q(Trim(fPrinter->Porta())));
        throw;
    }
    cbxPorta->setEditText(Q(Trim(fPrinter->Porta())));
}

// A toggle: an active printer is closed, an inactive one receives all settings and is opened. The
// caption of bAtivar follows the state, and the print handlers read that caption.
void TFrmPosPrinterConfig::bAtivarClick() {
    TDAZaPosPrinter& p = *fPrinter;
    if (p.Ativo()) {
        p.Desativar();
        bAtivar->setText("Ativar");
        bConfigurarPorta->setEnabled(true);
        return;
    }
    // Blocks further input while the port opens. It is lifted after the try block, so a failed
    // activation also gives the dialog back.
    setEnabled(false);
    try {
        // The index may have been set by code, which does not run the handler, so the model is
        // applied here if the two disagree.
        if (cbxModelo->currentIndex() != int(p.Modelo())) cbxModeloChange();
        if (p.Modelo() != ppExterno) p.SetPorta(S(cbxPorta->currentText()));
        std::string log = S(edLog->text());
        // A name without a slash is placed in the program folder, so "PosPrinter.log" is moved
        // there while "/tmp/p.log" stays as written. An empty name stays empty.
        if (!log.empty() && log.find('/') == std::string::npos) log = ProgramFolder::File(log);
        p.ArqLOG = log;
        AplicarSpins();
        p.ControlePorta = cbControlePorta->isChecked();
        p.SetTraduzirTags(cbTraduzirTags->isChecked());
        p.SetIgnorarTags(cbIgnorarTags->isChecked());
        p.ConfigBarras.MostrarCodigo = cbHRI->isChecked();
        // The lines after this run only if the port opened, so a failed activation neither changes
        // the caption nor writes the settings file.
        p.Ativar();
        bConfigurarPorta->setEnabled(false);
        bAtivar->setText("Desativar");
        GravarConfiguracao();
    } catch (const Exception& e) {
        MessageBox("Erro ao ativar a porta da impressora, verifique a porta!!! Detalhe do erro:\r\n" + e.Message(),
                   "Atenção", DialogIcon::Error);
    }
    setEnabled(true);
    // Runs after success and failure alike, so the boxes show the model and port the printer
    // actually holds.
    cbxModelo->setCurrentIndex(int(p.Modelo()));
    cbxPorta->setEditText(Q(p.Porta()));
}

// Opens the printer first if needed. The caption check matters because bAtivarClick toggles:
// calling it on an active printer would close it. If opening fails, its message has already been
// shown and nothing is printed.
void TFrmPosPrinterConfig::bImprimirClick() {
    if (bAtivar->text() == "Ativar") bAtivarClick();
    if (!fPrinter->Ativo()) return;
    fPrinter->Imprimir(S(mImp->toPlainText()), false, true, true, 1);
}

void TFrmPosPrinterConfig::bLimparClick() { mImp->clear(); }
void TFrmPosPrinterConfig::bAbrirGavetaClick() { fPrinter->AbrirGaveta(1); }

// Adds below what is already in the box, so several samples can be collected and printed together
// until bLimparClick empties it.
void TFrmPosPrinterConfig::Adicionar(const std::vector<std::string>& linhas) {
    for (const auto& l : linhas) mImp->appendPlainText(Q(l));
}

void TFrmPosPrinterConfig::bAjudaClick() {
    std::vector<std::string> tags;
    fPrinter->RetornarTags(tags, true);
    Adicionar(tags);
}

void TFrmPosPrinterConfig::bLerInfoClick() { mImp->appendPlainText(Q(fPrinter->LerInfoImpressora())); }

void TFrmPosPrinterConfig::bLerStatusClick() {
    TDAZaPosPrinterStatus st = fPrinter->LerStatusImpressora(1);
    mImp->appendPlainText(st.Empty() ? QString("Nennhum Erro encontrado") : Q(StatusNames(st)));
}

// Builds the style sample shared by two handlers. The flag decides whether the block that combines
// expanded and condensed is included; the widths come from the printer's current settings.
std::vector<std::string> TFrmPosPrinterConfig::LinhasFormatacao(bool comExpandidoCondensado) {
    TDAZaPosPrinter& p = *fPrinter;
    std::vector<std::string> l = {"</zera>", "</linha_dupla>"};
    // Adds a heading and a ruler of the same width, so a wrong column count shows on paper. With
    // 48 columns this gives "FONTE NORMAL: 48 Colunas" and a 48-character ruler.
    auto par = [&](const std::string& prefixo, int colunas) {
        l.push_back(prefixo + std::to_string(colunas) + " Colunas");
        l.push_back(Regua(colunas));
    };
    par("FONTE NORMAL: ", p.ColunasFonteNormal);
    // The tag stays open across the ruler line and is closed at the start of the next heading, so
    // the ruler is printed in the style it measures.
    par("<e>EXPANDIDO: ", p.ColunasFonteExpandida());
    par("</e><c>CONDENSADO: ", p.ColunasFonteCondensada());
    if (comExpandidoCondensado) {
        // This width is fixed at 32 and does not follow seColunas.
        par("<e><c>EXPANDIDO + CONDENSADO: ", 32);
        l.push_back("</c></e><n>FONTE NEGRITO</N>");
    } else {
        // Here just the condensed tag is still open, so there is no expanded tag to close as in
        // the other branch.
        l.push_back("</c><n>FONTE NEGRITO</N>");
    }
    for (const char* s : {"<in>FONTE INVERTIDA</in>", "<S>FONTE SUBLINHADA</s>", "<i>FONTE ITALICO</i>", "FONTE NORMAL",
                          "</linha_simples>", "<n>LIGA NEGRITO", "<i>LIGA ITALICO", "<S>LIGA SUBLINHADA",
                          "<c>LIGA CONDENSADA", "<e>LIGA EXPANDIDA", "</fn>FONTE NORMAL", "</linha_simples>",
                          "<e><n>NEGRITO E EXPANDIDA</n></e>", "</fn>FONTE NORMAL",
                          "<in><c>INVERTIDA E CONDENSADA</c></in>", "</fn>FONTE NORMAL", "</linha_simples>",
                          "</FB>FONTE TIPO B", "<n>FONTE NEGRITO</N>", "<e>FONTE EXPANDIDA</e>",
                          "<in>FONTE INVERTIDA</in>", "<S>FONTE SUBLINHADA</s>", "<i>FONTE ITALICO</i>",
                          "</FA>FONTE TIPO A", "</FN>FONTE NORMAL", "</corte_total>"})
        l.push_back(s);
    return l;
}

void TFrmPosPrinterConfig::bTagsFormatacaoClick() { Adicionar(LinhasFormatacao(true)); }

// Sends the lines to the printer one by one, bypassing mImp, and leaves out the combined block.
// Activation works as in bImprimirClick.
void TFrmPosPrinterConfig::bImpLinhaALinhaClick() {
    if (bAtivar->text() == "Ativar") bAtivarClick();
    if (!fPrinter->Ativo()) return;
    for (const auto& l : LinhasFormatacao(false)) fPrinter->ImprimirLinha(l);
}

// Repeats the same seven lines under left, centre and right alignment, with </fn> between the
// groups; together with the headings this makes 29 lines.
void TFrmPosPrinterConfig::bTagsAlinhamentoClick() {
    const std::vector<std::string> bloco = {"1 2 3 TESTANDO", "<n>FONTE NEGRITO</N>", "<e>FONTE EXPANDIDA</e>",
                                            "<c>FONTE CONDENSADA</c>", "<in>FONTE INVERTIDA</in>",
                                            "<S>FONTE SUBLINHADA</s>", "<i>FONTE ITALICO</i>"};
    std::vector<std::string> l = {"</zera>", "</linha_dupla>", "TEXTO NORMAL", "</ae>ALINHADO A ESQUERDA"};
    l.insert(l.end(), bloco.begin(), bloco.end());
    l.push_back("</fn></ce>ALINHADO NO CENTRO");
    l.insert(l.end(), bloco.begin(), bloco.end());
    l.push_back("</fn></ad>ALINHADO A DIREITA");
    l.insert(l.end(), bloco.begin(), bloco.end());
    l.push_back("</ae></fn>TEXTO NORMAL");
    l.push_back("</corte_total>");
    Adicionar(l);
}

void TFrmPosPrinterConfig::bTagsQRCodeClick() {
    Adicionar({"</zera>", "</linha_dupla>", "<qrcode>https://www.vantre.com.br</qrcode>", "</ce>",
               "<qrcode>https://www.vantre.com.br/suporte</qrcode>", "</ad>",
               "<qrcode>https://www.vantre.com.br/contato</qrcode>", "</corte_total>"});
}

// Produces a caption and a tagged value for each code, such as "EAN 8: 1234567" and
// "<ean8>1234567</ean8>". The EAN 8, EAN13 and UPCA values have 7, 12 and 11 digits, one short of
// the full code, as the check digit is left out.
void TFrmPosPrinterConfig::bTagsCodBarrasClick() {
    struct C {
        const char* nome;
        const char* tag;
        const char* valor;
    } codigos[] = {{"EAN 8", "ean8", "1234567"},          {"EAN13", "ean13", "123456789012"},
                   {"std 2 de 5", "std", "1234567890"},    {"interleaved", "inter", "1234567890"},
                   {"Code 11", "code11", "1234567890"},    {"Code 39", "code39", "ABCDE12345"},
                   {"Code 93", "code93", "ABC123abc"},     {"Code 128", "code128", "$-=+ABC123abc"},
                   {"UPCA", "upca", "12345678901"},        {"CodaBar", "codabar", "A123456A"},
                   {"MSI", "msi", "1234567890"}};
    std::vector<std::string> l = {"</zera>", "</ce>", "</linha_dupla>"};
    bool primeiro = true;
    for (const auto& c : codigos) {
        // The separator goes between codes; the first needs none because the header already ends
        // with a double line.
        if (!primeiro) l.push_back("</Linha_Simples>");
        primeiro = false;
        l.push_back(std::string(c.nome) + ": " + c.valor);
        l.push_back(std::string("<") + c.tag + ">" + c.valor + "</" + c.tag + ">");
    }
    l.push_back("</corte_total>");
    Adicionar(l);
}

// The empty <>, the loose brackets and the unclosed "</A Direita" are the test data itself;
// tidying them up would leave nothing to test.
void TFrmPosPrinterConfig::bTagsInvalidasClick() {
    Adicionar({"</zera>", "<CE>*** TESTE DE TAGS INVÁLIDAS ***</CE>", "<ce> <>tags inválidas no texto\">\">><<</CE>",
               "<AD><da><ec></</A Direita</ad>", "</corte_total>"});
}

void TFrmPosPrinterConfig::bTagsPaginaCodigoClick() {
    Adicionar({"</zera>", "</linha_dupla>", "ÁÉÍÓÚáéíóúçÇãõÃÕÊêÀà", "</corte_total>"});
}

// Shows the logo settings as they are at the click: codes 48 and 49 with factors of 4 give "Logo:
// 01 - FatorX: 4 - FatorY: 4". Later changes to the spin boxes do not alter text already added.
void TFrmPosPrinterConfig::bTagsLogoClick() {
    const auto& logo = fPrinter->ConfigLogo;
    Adicionar({"</zera>", "</ce>",
               "Logo: " + std::string(1, char(logo.KeyCode1)) + std::string(1, char(logo.KeyCode2)) +
                   " - FatorX: " + std::to_string(logo.FatorX) + " - FatorY: " + std::to_string(logo.FatorY),
               "</logo>", "</corte_total>"});
}

// The serial dialog works on a device of its own. Port and parameters are copied in before it
// opens and copied back if it is accepted, so cancelling leaves the printer as it was. The button
// is disabled while the printer is active.
void TFrmPosPrinterConfig::bConfigurarPortaClick() {
    TfrConfiguraSerial dlg(this);
    dlg.Device().SetPorta(fPrinter->Porta());
    dlg.Device().SetParamsString(fPrinter->Device().ParamsString());
    if (dlg.exec() == QDialog::Accepted) {
        fPrinter->SetPorta(dlg.Device().Porta());
        fPrinter->Device().SetParamsString(dlg.Device().ParamsString());
        cbxPorta->setEditText(Q(fPrinter->Porta()));
    }
}

// Saves on closing even if the printer was never activated, so edits that were not tested are
// stored too.
void TFrmPosPrinterConfig::closeEvent(QCloseEvent* e) {
    GravarConfiguracao();
    QDialog::closeEvent(e);
}

}  // namespace vantre
