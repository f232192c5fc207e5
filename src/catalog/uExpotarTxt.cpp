/*
 * Turns the current company's rows of materiais into one text in memory and writes it in a single
 * go to the chosen folder. The constructor builds the dialog and ties both layout buttons to
 * Exporta, which reads the folder field, queries the products, adds a line for each one with a
 * description and then writes the file. LinhaSweda and LinhaGertec hold no dialog state, so a
 * layout can be changed without touching the window. After a successful export the user's answer
 * decides whether the dialog closes; a run that stops early leaves it open.
 */
#include "catalog/uExpotarTxt.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

constexpr const char* kAtencao = "Atenção";

// The byte length is passed along, so the conversion does not depend on a terminating zero.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A general decimal number of up to 15 significant digits with the decimal comma.
std::string NumeroGeral(double valor) {
    char texto[64];
    // Fifteen digits hide the binary noise of the multiplication: 0.29 * 100 is 28.999999999999996
    // as a double and prints as 29. Trailing zeros are dropped, so whole cents carry no decimal
    // part.
    std::snprintf(texto, sizeof texto, "%.15g", valor);
    std::string s = texto;
    // snprintf takes its decimal separator from the C locale. A point is turned into a comma and a
    // comma is left alone, so both cases end the same.
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

}  // namespace

// A text already at or over the width comes back unchanged and is never cut: a long value widens
// the line instead of losing digits.
std::string CompletaZeros(const std::string& texto, int tamanho) {
    std::string s = texto;
    while (int(s.size()) < tamanho) s.insert(s.begin(), '0');
    return s;
}

std::string LinhaSweda(const std::string& codigo, const std::string& descricao, double preco) {
    // 12.5 becomes 1250 and then 000000001250. A fraction of a cent is kept and its comma counts
    // toward the 12 characters: 1.255 gives 0000000125,5.
    return codigo + descricao + CompletaZeros(NumeroGeral(preco * 100), 12);
}

std::string LinhaGertec(const std::string& codigo, const std::string& descricao, double preco) {
    return codigo + "|" + descricao + "|" + FormatFloat("0.00", preco) + "|";
}

TfrmExpotarTxt::TfrmExpotarTxt(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmExpotarTxt");
    setWindowTitle("Expotar Arquivos TXT");
    auto* v = new QVBoxLayout(pnPrincipal);
    v->addWidget(new QLabel("Destino do Arquivo", pnPrincipal));
    auto* linha = new QHBoxLayout;
    edestino = new QLineEdit(pnPrincipal);
    edestino->setObjectName("edestino");
    btDestino = new QPushButton("...", pnPrincipal);
    btDestino->setObjectName("btDestino");
    // Push buttons in a QDialog are auto-default, so without this Enter in the folder field could
    // press the "..." button.
    btDestino->setAutoDefault(false);
    linha->addWidget(edestino, 1);
    linha->addWidget(btDestino);
    v->addLayout(linha);
    gbProcesso = new QGroupBox("Processo", pnPrincipal);
    gbProcesso->setObjectName("gbProcesso");
    auto* p = new QVBoxLayout(gbProcesso);
    barra = new QProgressBar(gbProcesso);
    barra->setObjectName("barra");
    barra->setValue(0);
    LITEM = new QLabel(gbProcesso);
    LITEM->setObjectName("LITEM");
    p->addWidget(barra);
    p->addWidget(LITEM);
    v->addWidget(gbProcesso);
    v->addStretch(1);
    btGertec = AdicionaBotao("btGertec", "TXT Para Preço GERTEC");
    btSweda = AdicionaBotao("btSweda", "TXT Para Preço SWEDA");
    connect(btDestino, &QPushButton::clicked, this, [this] { RunGuarded([this] { btDestinoClick(); }); });
    connect(btSweda, &QPushButton::clicked, this, [this] { RunGuarded([this] { Exporta(tlSweda); }); });
    connect(btGertec, &QPushButton::clicked, this, [this] { RunGuarded([this] { Exporta(tlGertec); }); });
    PedePasta = [this] {
        return QFileDialog::getExistingDirectory(this, "Destino do Arquivo", edestino->text()).toStdString();
    };
    resize(560, 260);
}

void TfrmExpotarTxt::btDestinoClick() {
    // An unset PedePasta counts as a cancelled dialog, and a cancel leaves the typed folder as it
    // was.
    const std::string pasta = PedePasta ? PedePasta() : std::string();
    if (!pasta.empty()) edestino->setText(Q(pasta));
}

std::string TfrmExpotarTxt::Exporta(TLayout layout) {
    // 1.
    std::string pasta = Trim(edestino->text().toStdString());
    if (pasta.empty()) {
        MessageBox("Favor informal local onde será salvo o arquivo", kAtencao, DialogIcon::Information);
        return {};
    }
    // 2. and 3.
    gbProcesso->setTitle("Aguarde... Exportando Produtos...");
    // The export runs on the window's own thread, so the new title is painted now only because
    // pending events are handled here.
    QApplication::processEvents();
    TQuery q;
    // A null price is read as 0 and still exported. mat_001 breaks ties between equal
    // descriptions, so the order of the lines is fixed.
    AbreSQL(q,
            "select mat_004, mat_003, coalesce(mat_008, 0) as mat_008 from materiais where emp_001 = :emp"
            " order by mat_003, mat_001",
            {ProjetoAtual().iEmp});
    // A range of 0 to 0 turns a QProgressBar into a busy indicator, so the maximum is at least 1
    // even for an empty result.
    barra->setRange(0, std::max(1, q.RecordCount()));
    barra->setValue(0);
    // 4.
    if (q.RecordCount() == 0) {
        gbProcesso->setTitle("Processo");
        MessageBox("Não foi encontrado nenhum registro!", kAtencao, DialogIcon::Information);
        return {};
    }
    // 5. The lines; the file takes them whole at the end.
    std::string texto;
    int n = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string descricao = q.FieldByName("mat_003").AsString();
        // A product without a description gets no line, but it still moves the bar, whose maximum
        // counts all rows.
        if (!descricao.empty()) {
            const std::string codigo = q.FieldByName("mat_004").AsString();
            const double preco = q.FieldByName("mat_008").AsFloat();
            texto += (layout == tlSweda ? LinhaSweda(codigo, descricao, preco) : LinhaGertec(codigo, descricao, preco)) +
                     "\r\n";
        }
        barra->setValue(++n);
        LITEM->setText(Q(descricao));
        QApplication::processEvents();
    }
    // One trailing slash is dropped because the next line adds its own; a lone "/" is kept so that
    // the root does not become an empty path.
    if (pasta.size() > 1 && pasta.back() == '/') pasta.pop_back();
    const std::string arquivo = pasta + "/" + (layout == tlSweda ? "pricetab_sweda.txt" : "pricetab_gertec.txt");
    // The conversion to CP1252 is inside the try too, so an Exception from it ends in the same
    // message as a failed write.
    try {
        WriteFileAtomically(arquivo, ToCodePage(texto, "CP1252"));
    } catch (const Exception& e) {
        LITEM->clear();
        gbProcesso->setTitle("Processo");
        MessageBox("O arquivo não foi gravado; o arquivo anterior foi mantido.\n\n" + e.Message(), kAtencao,
                   DialogIcon::Error);
        return {};
    }
    // 6. and 7.
    LITEM->clear();
    gbProcesso->setTitle("Produtos Exportados com Sucesso!");
    // Yes keeps the dialog open with the folder still filled in; any other answer closes it. The
    // path is returned either way.
    if (MessageBox("Gostaria de Salvar Outro TXT", kAtencao, DialogIcon::Question, DialogButtons::YesNo) !=
        DialogResult::Yes)
        accept();
    return arquivo;
}

}  // namespace vantre
