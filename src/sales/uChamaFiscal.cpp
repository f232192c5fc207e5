/*
 * Builds a small modal menu of fiscal documents and hands back the chosen one as a short text
 * code. The constructor shows only the documents that both the workstation's settings and its
 * emission allow. Clicks and the keys 2 to 5 both end in the same selection method, which stores
 * the code and closes the dialog. Callers go through the free function at the end, which reports
 * whether a choice was made.
 */
#include "sales/uChamaFiscal.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "base/SettingsStore.h"
#include "shell/forms/Telas.h"
#include "shell/venda/EmissaoFiscal.h"

namespace vantre {

namespace {
// Same order as botoes_ and mostra. The digit on a button is its index here plus 2, so the three
// lists must change together.
constexpr const char* kFormas[] = {"IMP", "SAT", "NFCE", "NFE"};
}

TfrmChamaFiscal::TfrmChamaFiscal(QWidget* owner) : QDialog(owner) {
    setObjectName("frmChamaFiscal");
    setProperty("classe", "TfrmChamaFiscal");
    setWindowTitle("Menu fiscal");
    const std::string cfg = ArquivoConfiguracao();
    const bool sat = LerLogicoXML("CKUTILIZASAT", cfg, false);
    const bool nfe = LerLogicoXML("CKUTILIZANFE", cfg, false);
    // Changes only the caption of the button; the code returned is "SAT" in both cases.
    const bool mfe = LerInteiroXML("RGTIPOSISSAT", cfg, 0) == 1;

    auto botao = [this](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(nome);
        b->setFixedSize(kLarguraBotao, kAlturaBotao);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    btImpressora = botao("btImpressora", "IMPRESSORA (2)");
    btSat = botao("btSat", mfe ? "MFE FISCAL (3)" : "SAT FISCAL (3)");
    btNFCe = botao("btNFCe", "NFC-e (4)");
    btNFe = botao("btNFe", "NF-e (5)");
    botoes_ = {btImpressora, btSat, btNFCe, btNFe};
    // A document this workstation's emission cannot issue is not offered: choosing it would only be
    // refused after the card payments were taken.
    const DocumentosEmissao emite = EmissaoFiscalAtual().Documentos();
    const bool mostra[] = {true, sat && emite.sat, nfe && emite.nfce, nfe && emite.nfe};

    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(5, 5, 5, 5);
    grade->setSpacing(0);
    int visiveis = 0;
    for (int i = 0; i < 4; ++i) {
        botoes_[size_t(i)]->setVisible(mostra[i]);
        if (!mostra[i]) continue;
        // Placed by the count of visible buttons, so hidden ones leave no gap, while the digit
        // stays tied to the document: without SAT, NFC-e moves to the second cell but still
        // answers to 4.
        grade->addWidget(botoes_[size_t(i)], visiveis / 2, visiveis % 2);
        ++visiveis;
        connect(botoes_[size_t(i)], &QPushButton::clicked, this, [this, i] { Escolhe(i + 2); });
    }
    // One button wide with one button, two otherwise; one high up to two buttons, two otherwise.
    setFixedSize((visiveis == 1 ? 1 : 2) * kLarguraBotao + 10, (visiveis <= 2 ? 1 : 2) * kAlturaBotao + 10);
}

bool TfrmChamaFiscal::Escolhe(int digito) {
    if (digito < 2 || digito > 5) return false;
    const size_t i = size_t(digito - 2);
    // Tests isHidden because it reflects the explicit setVisible(false), whereas isVisible would
    // also be false while the dialog itself is not shown.
    if (botoes_[i]->isHidden()) return false;
    forma_selecionada = kFormas[i];
    Tag = 1;
    accept();
    return true;
}

void TfrmChamaFiscal::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    if (k >= Qt::Key_2 && k <= Qt::Key_5) {
        Escolhe(k - Qt::Key_0);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Esc also arrives here, so a dismissed menu leaves no code behind.
void TfrmChamaFiscal::reject() {
    Tag = 0;
    forma_selecionada.clear();
    QDialog::reject();
}

// Returns false on cancellation and leaves forma_selecionada as the caller passed it.
bool PerguntaDocumentoFiscal(QWidget* dono, std::string& forma_selecionada) {
    TfrmChamaFiscal menu(dono);
    ExibeModal(menu, "TfrmChamaFiscal");
    if (menu.Tag != 1) return false;
    forma_selecionada = menu.forma_selecionada;
    return true;
}

}  // namespace vantre
