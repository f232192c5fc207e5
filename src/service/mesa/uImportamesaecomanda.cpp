/*
 * Moves an open account from a table to a tab or the other way round. The caller sets id_venda and
 * tipo_venda after construction and before showing, since showEvent picks the picture from them
 * and btConfirmaClick passes both to ConverteVendaMesa. Success closes with Tag 1 and result 1,
 * Cancel with Tag 0 and result 2, and a refused number leaves the dialog open for another try.
 */
#include "service/mesa/uImportamesaecomanda.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "service/mesa/GradeMesas.h"
#include "service/mesa/VendaMesa.h"
#include "shell/db/Conexao.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmImportamesaecomanda::TfrmImportamesaecomanda(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmImportamesaecomanda");
    setWindowTitle(QString::fromUtf8("Trasnferência Mesa/ Comanda"));
    auto* f = new QFormLayout(pnPrincipal);
    imgDestino = new QLabel(pnPrincipal);
    imgDestino->setObjectName("imgDestino");
    imgDestino->setAlignment(Qt::AlignCenter);
    f->addRow(imgDestino);
    edComanda = new QLineEdit(pnPrincipal);
    edComanda->setObjectName("edComanda");
    edComanda->setValidator(new QIntValidator(0, 999999999, edComanda));
    f->addRow("Comanda destino", edComanda);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    resize(380, 220);
}

void TfrmImportamesaecomanda::AtualizaImagem() {
    // Shows the opposite kind: "M" gives the tab picture, any other value the table picture.
    imgDestino->setPixmap(
        ImagemPainel(tipo_venda == "M" ? TImagemMapa::imComandaOcupada : TImagemMapa::imOcupada, 64));
}

void TfrmImportamesaecomanda::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    // Done here and not in the constructor, where tipo_venda is still empty.
    AtualizaImagem();
    edComanda->setFocus();
}

bool TfrmImportamesaecomanda::btConfirmaClick() {
    const std::string texto = Trim(edComanda->text().toStdString());
    // 1.
    if (texto.empty()) {
        MessageBox("Comanda não pode ser vazio, Por favor informe uma comanda válida", "alerta",
                   DialogIcon::Information);
        edComanda->setFocus();
        return false;
    }
    // 2.-3.
    int numero = 0;
    // ConverteVendaMesa is called only for a number above 0. Otherwise the comma expression shows
    // the message and yields false, so 0 and unreadable text join the refused conversions below.
    const bool feita =
        TryStrToInt(texto, numero) && numero > 0
            ? ConverteVendaMesa(ConexaoPadrao(), ProjetoAtual().iEmp, id_venda, tipo_venda, numero)
            : (MessageBox("Comanda não existente, Por favor informe uma comanda válida", "alerta",
                          DialogIcon::Information),
               false);
    // Clears the box after either kind of failure; no message is added here for a conversion that
    // answered false.
    if (!feita) {
        edComanda->clear();
        edComanda->setFocus();
        return false;
    }
    // 4.
    MessageBox("Transferência efetivada com sucesso", "alerta", DialogIcon::Information);
    Tag = 1;
    done(1);
    return true;
}

void TfrmImportamesaecomanda::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
