/*
 * Dialog that voids a range of unused NF-e or NFC-e numbers. The constructor builds the fields and
 * prefills year, model and series for the kind of document asked for; btConfirmaClick checks them
 * in screen order and hands the numbers to GerarNFCe::Inutilizar. Digitos and Numero stand between
 * the fields and those checks, so both the tests and the values sent see digits only. The dialog
 * closes as accepted only after the call succeeds; a refusal or an error leaves it open for
 * correction.
 */
#include "fiscal/emission/uInutilizacaoNFCe.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/emission/GerarNFCe.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"

namespace vantre {

namespace {

// The literals hold accents such as "Série" in UTF-8, so they are converted explicitly.
QString Q(const char* s) { return QString::fromUtf8(s); }

// The fields take digits only: what else a field holds (pasted, set from elsewhere) is not part of
// its number.
std::string Digitos(const QLineEdit* e) {
    std::string d;
    // Going byte by byte works because in UTF-8 no byte of an accented character falls between '0'
    // and '9'.
    for (char c : e->text().toStdString())
        if (c >= '0' && c <= '9') d += c;
    return d;
}
// An empty field counts as 0. The cut to nine digits keeps std::stoi in range, as 999999999 still
// fits an int while ten digits might throw.
int Numero(const QLineEdit* e) {
    const std::string d = Digitos(e);
    return d.empty() ? 0 : std::stoi(d.substr(0, 9));
}

}  // namespace

TfrmInutilizacaoNFCe::TfrmInutilizacaoNFCe(QWidget* sender, const std::string& tipo_nota) : QDialog(sender) {
    setObjectName("frmInutilizacaoNFCe");
    setWindowTitle(Q("Inutilizacao de NFe / NFCe"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // Takes the member pointer by reference, so creating the field also sets the member.
    auto campo = [&](QLineEdit*& e, const char* nome, const char* rotulo, bool digitos, int tamanho) {
        e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setMaxLength(tamanho);
        if (digitos) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        f->addRow(Q(rotulo), e);
    };
    campo(edAno, "edAno", "Ano", true, 4);
    campo(edModelo, "edModelo", "Modelo", true, 2);
    campo(edSerie, "edSerie", "Série", true, 3);
    campo(edNroInicial, "edNroInicial", "Número Inicial", true, 9);
    campo(edNroFinal, "edNroFinal", "Número Final", true, 9);
    campo(edJustificativa, "edJustificativa", "Justificativa", false, 255);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    btCancela = new QPushButton(Q("Cancelar"), this);
    btCancela->setObjectName("btCancela");
    btConfirma = new QPushButton(Q("Confirmar"), this);
    btConfirma->setObjectName("btConfirma");
    for (QPushButton* p : {btCancela, btConfirma}) {
        // Without this, Enter pressed in a field could trigger one of the buttons, as QDialog does
        // with auto-default ones.
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    v->addLayout(b);
    // btConfirmaClick lets EAbort through, so it runs inside RunGuarded and not directly in the Qt
    // slot.
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });

    int serie_nfce = 0, serie_nfe = 0;
    BuscaValorInteiro(serie_nfce, "select coalesce(serie_nfce, 0) from empresas where emp_001 = :emp",
                      {ProjetoAtual().iEmp}, "", false);
    BuscaValorInteiro(serie_nfe, "select coalesce(serie_nfe, 0) from empresas where emp_001 = :emp",
                      {ProjetoAtual().iEmp}, "", false);
    // Anything other than "NFCE" is treated as NF-e, model 55.
    const bool nfce = tipo_nota == "NFCE";
    edSerie->setText(QString::number(nfce ? serie_nfce : serie_nfe));
    edModelo->setText(nfce ? "65" : "55");
    edAno->setText(QString::fromStdString(FormatDateTime("yyyy", Clock::Now())));
    resize(420, 260);
}

bool TfrmInutilizacaoNFCe::btConfirmaClick() {
    auto recusa = [](QLineEdit* e, const char* texto) {
        MessageBox(texto, "Atenção", DialogIcon::Warning);
        e->setFocus();
        return false;
    };
    // Judged by digits, so a field holding only letters is empty, while "0" passes.
    auto vazio = [](QLineEdit* e) { return Digitos(e).empty(); };
    if (vazio(edAno)) return recusa(edAno, "Preencha o ano!");
    if (vazio(edModelo)) return recusa(edModelo, "Preencha o modelo!");
    if (vazio(edSerie)) return recusa(edSerie, "Preencha a série!");
    if (vazio(edNroInicial)) return recusa(edNroInicial, "Preencha o número inicial!");
    if (vazio(edNroFinal)) return recusa(edNroFinal, "Preencha o número final!");
    // Equal numbers are accepted: 15 to 15 voids a single one.
    if (Numero(edNroFinal) < Numero(edNroInicial))
        return recusa(edNroFinal, "O número final não pode ser menor que o núemro inicial!");
    const std::string justificativa = edJustificativa->text().toStdString();
    // Counts characters and not bytes, as "ção" is 3 characters in 5 bytes. Outer spaces do not
    // count towards the 15, though the text is sent as typed.
    if (Utf8Length(Trim(justificativa)) < 15)
        return recusa(edJustificativa, "A justificativa deve ter ao menos 15 caracteres!");
    try {
        GerarNFCe g;
        bool ok = false;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The destructor restores the cursor at the end of this inner block, also when
            // Inutilizar throws, so the message boxes below never appear under the wait cursor.
            struct Restaura {
                ~Restaura() { QApplication::restoreOverrideCursor(); }
            } restaura;
            ok = g.Inutilizar(justificativa, Numero(edAno), Numero(edModelo), Numero(edSerie), Numero(edNroInicial),
                              Numero(edNroFinal));
        }
        if (!ok) {
            MessageBox("Erro ao inutilizar! Código erro NFe: " + IntToStr(g.codigoRet) + "\r\n" + g.mensagem, "Atenção",
                       DialogIcon::Warning);
            return false;
        }
    } catch (const EAbort&) {
        // Caught ahead of the general handler so that an abort is passed on and not shown as an
        // error.
        throw;
    } catch (const std::exception& e) {
        MessageBox("Erro ao inutilizar NFe! Detalhes do erro:\r\n" + MensagemParaOperador(e.what()), "Atenção",
                   DialogIcon::Error);
        return false;
    }
    MessageBox("Inutilização efetuada com sucesso!", "Atenção", DialogIcon::Information);
    // Set before accept closes the dialog, and only on success.
    Tag = 1;
    accept();
    return true;
}

void TfrmInutilizacaoNFCe::btCancelaClick() { reject(); }

}  // namespace vantre
