// The test and tool buttons of the settings screen's pages.

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/configuracao/ChavesConfiguracao.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/uConfiguracao.h"
#include "shell/forms/Telas.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {
// QString::fromStdString reads the bytes as UTF-8, so an accented caption passed as std::string
// must be UTF-8 to show correctly.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Adds groups and buttons to pages that already exist and sets the widget members the handlers
// use. It needs the pages in paginas_ and the key controls built first: PaginaDe and paginas_ are
// used without a check, while a key control that Controle does not find is skipped and its signal
// stays unconnected, with no message.
void TfrmConfiguracao::MontaBotoes() {
    // Returns a titled group added to the end of the page's top layout, so the call order is the
    // order on the page. paginas_ is indexed by the number of the Pagina value, so that vector
    // must keep the enum's order.
    auto grupo = [this](vantre::Pagina p, const char* nome, const char* titulo) {
        QWidget* pagina = PaginaDe(p);
        auto* g = new QGroupBox(titulo, pagina);
        g->setObjectName(nome);
        // Built with the group as parent, the layout installs itself there; botao and the later
        // g->layout()->addWidget calls depend on it.
        new QHBoxLayout(g);
        paginas_[size_t(p)]->topo->addWidget(g);
        return g;
    };
    // The object name is also a lookup key for findChild, so it must stay unique within the
    // screen.
    auto botao = [this](QGroupBox* g, const std::string& nome, const std::string& texto, std::function<void()> acao) {
        auto* b = new QPushButton(Q(texto), g);
        b->setObjectName(Q(nome));
        // The action is captured by copy because the click comes long after this function has
        // returned. With this as context, the connection ends with the screen.
        connect(b, &QPushButton::clicked, this, [acao] { RunGuarded(acao); });
        g->layout()->addWidget(b);
        return b;
    };

    // Printer roles: a test page and the receipt-printer settings of each.
    QGroupBox* imp = grupo(vantre::Pagina::Impressao, "gbTestesImpressoras", "Testar Impressão / Configurar");
    for (const auto& papel : PapeisImpressora()) {
        // Each closure keeps its own std::string copies, independent of the loop variable.
        const std::string p = papel.papel, chave = papel.chaveImpressora;
        // The printer name is read at the click, not now, so the test uses what the page shows
        // then, even if it is not yet saved.
        botao(imp, "btTestar" + p, std::string("Testar ") + papel.rotulo,
              [this, p, chave] { testaImpressora(Texto(chave), p); });
        botao(imp, "btConfigurar" + p, std::string("Configurar ") + papel.rotulo,
              [this, p] { AbreConfigImpressora(p); });
    }
    botao(grupo(vantre::Pagina::Gaveta, "gbGaveta", "Gaveta"), "btTestarGaveta", "Testar Abertura",
          [this] { btTestarGavetaClick(); });
    QGroupBox* bal = grupo(vantre::Pagina::Balanca, "gbBalanca", "Balança");
    botao(bal, "btTestarBalanca", "Testar Leitura de Peso", [this] { btTestarBalancaClick(); });
    mmBalanca = new QPlainTextEdit(bal);
    mmBalanca->setObjectName("mmBalanca");
    // Read-only stops the operator's typing, while code can still write the text.
    mmBalanca->setReadOnly(true);
    bal->layout()->addWidget(mmBalanca);
    QGroupBox* id = grupo(vantre::Pagina::Delivery, "gbIdentificador", "Identificador de chamada");
    botao(id, "btTestarIdentificador", "Testar identificador", [this] { btTestarIdentificadorClick(); });
    mmIdentificador = new QPlainTextEdit(id);
    mmIdentificador->setObjectName("mmIdentificador");
    mmIdentificador->setReadOnly(true);
    id->layout()->addWidget(mmIdentificador);

    // Electronic fiscal documents, on their groups of the inner pages.
    auto botaoEm = [this](QWidget* linha, const std::string& nome, const std::string& texto,
                          std::function<void()> acao) {
        // Unlike botao, this takes any widget, but that widget must already have a layout; the
        // rows from LinhaBotoesNFe are expected to bring one.
        auto* b = new QPushButton(Q(texto), linha);
        b->setObjectName(Q(nome));
        connect(b, &QPushButton::clicked, this, [acao] { RunGuarded(acao); });
        linha->layout()->addWidget(b);
        return b;
    };
    QWidget* cert = LinhaBotoesNFe("gbCertificado");
    botaoEm(cert, "btNFCeSelecionarCertificado", "Selecionar Certificado", [this] { btNFCeSelecionarCertificadoClick(); });
    // The position in this list is the number passed to btCertificadoInfoClick and the suffix of
    // the object name: "Subject Name" at 2 becomes btCertificadoInfo2 and calls the handler with
    // 2. Reordering the captions alone would make buttons show the wrong data.
    const char* info[] = {"Data de Validade", "Num.Série", "Subject Name", "CNPJ"};
    for (int i = 0; i < 4; ++i)
        botaoEm(cert, "btCertificadoInfo" + std::to_string(i), info[i], [this, i] { btCertificadoInfoClick(i); });
    botaoEm(LinhaBotoesNFe("gbSha256"), "btSha256", "SHA256+RSA", [this] { btSha256Click(); });
    // The four information buttons need a serial number or a certificate file.
    auto* serie = qobject_cast<QLineEdit*>(Controle("EDNFCENUMSERIECERTIFICADO"));
    auto* arquivo = qobject_cast<QLineEdit*>(Controle("EDNFCECAMINHOCERTIFICADO"));
    // Without both fields the rule is not installed and the four buttons keep Qt's default enabled
    // state.
    if (serie && arquivo) {
        auto habilita = [this, serie, arquivo] {
            // Text of only spaces counts as empty. One filled field is enough: a serial of "  "
            // with a file path still enables the buttons.
            const bool ha = !serie->text().trimmed().isEmpty() || !arquivo->text().trimmed().isEmpty();
            for (int i = 0; i < 4; ++i)
                if (auto* b = findChild<QPushButton*>(QString("btCertificadoInfo%1").arg(i))) b->setEnabled(ha);
        };
        // textChanged also fires when code sets the text, so loading the stored values updates the
        // buttons as typing does.
        connect(serie, &QLineEdit::textChanged, this, habilita);
        connect(arquivo, &QLineEdit::textChanged, this, habilita);
        // No signal has fired yet, so this first call sets the starting state.
        habilita();
    }
    // The certificate's data follow its file and password.
    for (const char* k : {"EDNFCECAMINHOCERTIFICADO", "EDNFCESENHACERTIFICADO"})
        if (auto* e = qobject_cast<QLineEdit*>(Controle(k)))
            connect(e, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { MostraDadosCertificado(); }); });
    // The library combos follow the page's component.
    for (const char* k : {"CBNFCETIPOEMISSAOSSLLIB", "CBNFCECRYPTLIB", "CBNFCEHTTPLIB", "CBNFCEXMLSIGNLIB"})
        if (auto* cb = qobject_cast<QComboBox*>(Controle(k))) {
            const std::string chave = k;
            // activated fires only on the operator's choice, not when code changes the index, so
            // refreshing the combos from the component does not call this handler again.
            connect(cb, &QComboBox::activated, this,
                    [this, chave] { RunGuarded([this, chave] { cbBibliotecaSSLChange(chave); }); });
        }
    // The DANFE logo: a picture file chosen, or nothing.
    if (QWidget* logo = Controle("EDLOGOTIPO")) logo->hide();
    botaoEm(LinhaBotoesNFe("gbNFe"), "btLogotipo", "Logotipo", [this] {
        const QString arquivo = QFileDialog::getOpenFileName(this, "Logotipo", {}, "Imagens (*.png *.jpg *.bmp)");
        // A cancelled box returns an empty name, so cancelling clears the logo key, as does a file
        // that no longer exists.
        DefineTexto("EDLOGOTIPO", !arquivo.isEmpty() && QFileInfo::exists(arquivo) ? arquivo.toStdString() : "");
    });
    QWidget* ws = LinhaBotoesNFe("gbWebService");
    botaoEm(ws, "btStatusNFe", "Status NF-e", [this] { btStatusNFeClick(); });
    botaoEm(ws, "btStatusNFCe", "Status NFC-e", [this] { btStatusNFCeClick(); });
    // The dining areas and their ranges of tables.
    botao(grupo(vantre::Pagina::Mesa, "gbAmbientes", "Ambientes"), "btVinculacaoMesaAmbiente",
          "Vinculação mesa e ambiente", [this] {
              // The screen is created by name at the click; the button is visible only if that
              // name was registered when the page was built.
              auto tela = CriaTela("TfrmVinculacaomesaeambiente", this, {});
              ExibeModal(*tela, "TfrmVinculacaomesaeambiente");
          })
        ->setVisible(TelaRegistrada("TfrmVinculacaomesaeambiente"));
    QGroupBox* sat = grupo(vantre::Pagina::SAT, "gbControlesSAT", "Controles Aparelho SAT");
    // The order must match the numbers btSATClick takes: "Teste Fim a Fim" at 3 becomes btSAT3 and
    // calls it with 3.
    const char* sats[] = {"Ativar SAT", "Consultar SAT", "Status Operacional", "Teste Fim a Fim",
                          "Atualizar SW Básico", "Extrair Log", "Imprimir Extrato"};
    for (int i = 0; i < 7; ++i) {
        QPushButton* b = botao(sat, "btSAT" + std::to_string(i), sats[i], [this, i] { btSATClick(i); });
        // Button 5, the log, is hidden rather than left out, so button 6 keeps its number and
        // name.
        if (i == 5) b->setVisible(TelaRegistrada("TfrmLogAparelho"));
    }
    QGroupBox* ibpt = grupo(vantre::Pagina::Geral, "gbIBPT", "IBPT");
    botao(ibpt, "btImportarIBPT", "Importar tabela IBPT", [this] { btImportarIBPTClick(); });
    lbIBPT = new QLabel("Importando tabela IBPT, aguarde...", ibpt);
    lbIBPT->setObjectName("lbIBPT");
    // A hidden widget takes no room in the layout, so the label and the bar leave no gap until
    // shown.
    lbIBPT->hide();
    pbIBPT = new QProgressBar(ibpt);
    pbIBPT->setObjectName("pbIBPT");
    pbIBPT->hide();
    ibpt->layout()->addWidget(lbIBPT);
    ibpt->layout()->addWidget(pbIBPT);

    // Fiscal printer and card payments.
    QGroupBox* ecf = grupo(vantre::Pagina::ECF, "gbECF", "ECF");
    bAtivar = botao(ecf, "bAtivar", "Ativar (teste)", [this] { bAtivarClick(); });
    // The caption is both the end of the object name and the value BotaoECFClick chooses by, so
    // changing it here means changing it there. The captured pointer stays valid because it points
    // to a string literal.
    for (const char* b : {"Ler Dados RZ", "Ler Dados Última RZ", "Efetuar Redução Z"})
        botao(ecf, std::string("btECF") + b, b, [this, b] { BotaoECFClick(b); });
    MontaMenuFiscalECF(grupo(vantre::Pagina::ECF, "gbECFMenuFiscal", "Menu Fiscal"));
    // This button is not created here but found by name, so it must already exist beneath the
    // screen at this point; otherwise it stays unconnected.
    if (auto* b = findChild<QPushButton*>("btECFChaveEAD"))
        connect(b, &QPushButton::clicked, this, [this] { RunGuarded([this] { btECFChaveEADClick(); }); });
    // editingFinished fires on Enter or when focus leaves, so the key file is not checked at every
    // character of a half-typed path.
    if (auto* e = qobject_cast<QLineEdit*>(Controle("EDECFCHAVEEAD")))
        connect(e, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { MostraSituacaoChaveEAD(); }); });
    QGroupBox* respostaECF = grupo(vantre::Pagina::ECF, "gbRespostaECF", "Resposta");
    lbECFUltimoComando = new QLabel("Nenhum", respostaECF);
    lbECFUltimoComando->setObjectName("lbECFUltimoComando");
    lbECFStatus = new QLabel("Desativado", respostaECF);
    lbECFStatus->setObjectName("lbECFStatus");
    mResp = new QPlainTextEdit(respostaECF);
    mResp->setObjectName("mResp");
    mResp->setReadOnly(true);
    mRZ = new QPlainTextEdit(respostaECF);
    mRZ->setObjectName("mRZ");
    mRZ->setReadOnly(true);
    // The element type is spelled out because labels and text boxes have different pointer types,
    // from which a plain braced list could not deduce one.
    for (QWidget* w : std::initializer_list<QWidget*>{lbECFUltimoComando, lbECFStatus, mResp, mRZ})
        respostaECF->layout()->addWidget(w);
    QGroupBox* tef = grupo(vantre::Pagina::TEF, "gbTEF", "TEF");
    btInicializarTEF = botao(tef, "btInicializarTEF", "Inicializar", [this] { btInicializarTEFClick(); });
    botao(tef, "btAtivarGP", "Ativar GP", [this] { btAtivarGPClick(); });
    botao(tef, "btAdministrativoTEF", "Administrativo TEF (ADM)", [this] { btAdministrativoTEFClick(); });
    auto* msgs = grupo(vantre::Pagina::TEF, "pMensagem", "Mensagens");
    lMensagemOperador = new QLabel(msgs);
    lMensagemOperador->setObjectName("lMensagemOperador");
    lMensagemCliente = new QLabel(msgs);
    lMensagemCliente->setObjectName("lMensagemCliente");
    msgs->layout()->addWidget(lMensagemOperador);
    msgs->layout()->addWidget(lMensagemCliente);
    // Only the group is hidden, so showing it brings up both message labels together.
    msgs->hide();
    MemoCupomTEF = new QPlainTextEdit(PaginaDe(vantre::Pagina::TEF));
    MemoCupomTEF->setObjectName("MemoCupomTEF");
    MemoCupomTEF->setReadOnly(true);
    paginas_[size_t(vantre::Pagina::TEF)]->topo->addWidget(MemoCupomTEF);
    // Called last, when the TEF button, message labels and coupon box above are already set.
    MontaTEF();
}

}  // namespace vantre
