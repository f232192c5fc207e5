/*
 * Turns a tagged ticket into plain text for a read-only preview and, on request, sends the ticket
 * to the printer. The constructor takes the column count from the printer role's settings file and
 * fills the text area once. Only the preview goes through TextoPlanoTicket: btConfirmaClick hands
 * ImprimeTextoPOS the tagged text itself, so the tags still reach the printing code.
 */
#include "shell/printing/uVisualizaRelatorioTexto.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/SettingsStore.h"
#include "base/Text.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/printing/TextoTicket.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// Positions found in the lower-cased copy cut the original text, so both must keep the same byte
// length, and `tag` must be given in lower case or it is not found.
std::string TrocaSemCaixa(const std::string& texto, const std::string& tag, const std::string& por) {
    const std::string alto = LowerCase(texto);
    std::string saida;
    size_t i = 0;
    for (size_t p; (p = alto.find(tag, i)) != std::string::npos; i = p + tag.size()) saida += texto.substr(i, p - i) + por;
    return saida + texto.substr(i);
}

}  // namespace

std::string TextoPlanoTicket(const std::string& texto, int colunas) {
    // The line tags have to be replaced before the loop below, which would drop them like any
    // other tag. With 48 columns "</linha_simples>" becomes 48 dashes.
    std::string s = TrocaSemCaixa(texto, "</linha_simples>", RepeteCaractere("-", colunas));
    s = TrocaSemCaixa(s, "</linha_dupla>", RepeteCaractere("=", colunas));
    std::string saida;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            const size_t fim = s.find('>', i);
            // A "<" with no ">" after it is no tag and stays in the text as it is.
            if (fim != std::string::npos) {
                i = fim;
                continue;
            }
        }
        saida += s[i];
    }
    return saida;
}

TfrmVisualizaRelatorioTexto::TfrmVisualizaRelatorioTexto(QWidget* sender, const std::string& impressora_,
                                                         const std::string& str_impressao_)
    : TfrmModelo(sender), impressora(UpperCase(impressora_)), str_impressao(str_impressao_) {
    setObjectName("frmVisualizaRelatorioTexto");
    setWindowTitle(QString::fromUtf8("Visualização do relatório"));
    const std::string arquivo = ArquivoConfigImpressoraPOS(impressora);
    std::error_code ec;
    numero_colunas = std::filesystem::exists(arquivo, ec) ? LerInteiroXML("COLUNAS", arquivo, 0) : 48;
    auto* v = new QVBoxLayout(pnPrincipal);
    Memo1 = new QPlainTextEdit(pnPrincipal);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFont(QFont("Monospace"));
    Memo1->setPlainText(QString::fromStdString(StringReplaceAll(TextoPlanoTicket(str_impressao, numero_colunas), "\r\n", "\n")));
    v->addWidget(Memo1);
    btCancelar = AdicionaBotao("btCancelar", "Sair");
    btConfirma = AdicionaBotao("btConfirma", "Imprimir");
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
    setFixedWidth(450);
    setMinimumHeight(300);
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(450, 600);
}

bool TfrmVisualizaRelatorioTexto::btConfirmaClick() {
    bool impresso = false;
    try {
        impresso = ImprimeTextoPOS(impressora, str_impressao);
    } catch (...) {
        // The dialog closes before the error goes on to RunGuarded, so a failed print does not
        // leave the preview open.
        accept();
        throw;
    }
    accept();
    return impresso;
}

}  // namespace vantre
