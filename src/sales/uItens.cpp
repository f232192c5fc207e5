/*
 * Builds the list of shortcut keys from a fixed table, one label per entry, with a close button at
 * the end. An entry that names a screen is shown only if that screen is registered when the window
 * is built. The labels only inform: pressing a listed key is not handled here, apart from Esc.
 */
#include "sales/uItens.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/forms/Telas.h"
#include "ui/GridStyles.h"

namespace vantre {

TfrmItens::TfrmItens(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName("frmItens");
    setProperty("classe", "TfrmItens");
    setFont(TahomaFont(13, true));
    auto* v = new QVBoxLayout(this);
    struct Tecla {
        const char* texto;
        const char* tela;  // the screen the key opens, when it comes later
    };
    // The first entry carries F2 and F3 in one label, so 13 labels stand for 14 keys.
    const Tecla teclas[] = {{"\r\n[F2] Pesquisar Produto\r\n[F3] Cancelar Produto ", nullptr},
                            {"[F6] Finalizar Venda", nullptr},
                            {"[F7] Consultar Produto", nullptr},
                            {"[F8] Cancela Venda\r\n", nullptr},
                            {"[F9] Importar Comanda", nullptr},
                            {"[F10] Recebimento de Clientes", "TfrmControleContasReceberFiado"},
                            {"[F11] Salvar Venda", nullptr},
                            {"[F12] Buscar Venda", nullptr},
                            {"[Ctrl+D] Desconto no Item ", nullptr},
                            {"[Ctrl+G] Abre a Gaveta", nullptr},
                            {"[Ctrl+M] Importar Mesa", nullptr},
                            {"[Ctrl+Q] Cancela Cupom não fiscal", nullptr},
                            {"[Ctrl+W] Cancelar cupom SAT/ NFC-E", "TfrmConsVendaSAT"}};
    for (const Tecla& t : teclas) {
        auto* l = new QLabel(QString::fromUtf8(t.texto).replace("\r\n", "\n"), this);
        l->setObjectName("lbTecla");
        // The property keeps the text with its CR LF, while the label shows it with plain line
        // feeds.
        l->setProperty("texto", QString::fromUtf8(t.texto));
        // A hidden label takes no room in the layout, so the list closes up without a gap.
        l->setVisible(!t.tela || TelaRegistrada(t.tela));
        v->addWidget(l);
        lbTeclas.push_back(l);
    }
    btSair = new QPushButton("Esc / Sair", this);
    btSair->setObjectName("btSair");
    btSair->setFocusPolicy(Qt::NoFocus);
    v->addWidget(btSair);
    connect(btSair, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmItens::keyPressEvent(QKeyEvent* event) {
    // Esc takes the same close() as the button; QDialog on its own would call reject().
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vantre
