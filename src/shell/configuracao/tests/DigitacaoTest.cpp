// What the operator types on the settings screen as it is shown: every spin box and every editable
// list of every page takes the keyboard, and the confirmation stores what was typed (the
// workstation's keys in CONF/CONFIGURACAO.XML, the company's columns in its row).

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>

#include <algorithm>
#include <string>
#include <vector>

#include "ConfiguracaoTeste.h"
#include "ui/tests/UiTestSupport.h"
#include "base/Text.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// One control typed into: where it stands, what was typed and what it must read back as.
struct Digitado {
    QWidget* controle;
    std::string nome;  // page / key or column
    std::string chave;  // the workstation key; empty for a company column or a control that stores nothing
    std::string coluna;  // the company column
    QString texto;
    double numero = 0;  // a spin box's value
};

bool Editavel(QWidget* w) {
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return !s->isReadOnly();
    auto* cb = qobject_cast<QComboBox*>(w);
    return cb && cb->isEditable();
}

// A text for an editable list that none of its items starts with (so no completion ends it), a
// number where the list holds numbers.
QString TextoParaLista(const QComboBox& cb, const std::string& chave, int n) {
    if (chave == "CBECFPORTA") return "/dev/ttyUSB3";
    bool numeros = cb.count() > 0;
    for (int i = 0; i < cb.count(); ++i) numeros = numeros && !cb.itemText(i).isEmpty() && cb.itemText(i).toInt() > 0;
    return numeros ? QString::number(4300 + n) : QString("DIGITADO %1").arg(n);
}

class Digitacao : public ConfiguracaoTeste, public ::testing::WithParamInterface<bool> {};

// Run once with the SAT extract on ESC/POS and the late fee in money, once on the graphic extract
// and the late fee in percent: each keeps only its own of those boxes.
TEST_P(Digitacao, EveryNumberBoxAndEditableListOfEveryPageTakesTypingAndIsSaved) {
    const bool escpos = GetParam();
    auto tela = Abre();
    // The switches that enable the pages' groups.
    for (const char* k : {"CKUTILIZAECF", "CKUTILIZASAT", "CKUTILIZABALANCA", "CKUTILIZAGAVETA", "CKATIVARNFCE",
                          "CKTAXADELIVERYPADRAO"})
        tela->Marca(k, true);
    tela->DefineTexto("TAXAADICIONAL", "Sim");
    tela->DefineTexto("TAXAADICIONALCOMANDA", "Sim");
    tela->DefineIndice("SUPORTEESCPOS", escpos ? 0 : 1);
    tela->DefineCampoEmpresa("tipo_calculo_juros", escpos ? 3 : 4);
    ASSERT_TRUE(ShowActive(*tela));  // the screen's own adjustments run as it is shown

    // The other run's boxes: its extract keys (not written by this one) and its late fee (disabled).
    std::vector<std::string> daOutra = {escpos ? "juros_mora_percent" : "juros_mora_valor"};
    const auto deste = ChavesExplicitasEmOrdem(escpos);
    for (const auto& k : ChavesExplicitasEmOrdem(!escpos))
        if (std::find(deste.begin(), deste.end(), k) == deste.end()) daOutra.push_back(k);
    std::vector<Digitado> digitados;
    const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    for (int p = 0; p < QuantidadePaginas; ++p) {
        QWidget* pagina = tela->PaginaDe(vantre::Pagina(p));
        for (QWidget* w : pagina->findChildren<QWidget*>()) {
            if (!Editavel(w) || !TrazAFrente(w)) continue;
            const std::string chave = w->property("chave").toString().toStdString();
            const std::string nome = chave.empty() ? w->objectName().toStdString() : chave;
            if (std::find(daOutra.begin(), daOutra.end(), nome) != daOutra.end()) continue;
            Digitado d{w, std::string(TituloPagina(vantre::Pagina(p))) + " / " + nome,
                       chave, tela->ControleEmpresa(w->objectName().toStdString()) == w ? w->objectName().toStdString()
                                                                                           : std::string(),
                       {}};
            const int n = int(digitados.size()) + 1;
            if (auto* s = qobject_cast<QSpinBox*>(w)) {
                d.numero = std::min(s->maximum(), s->minimum() + 10 + n);
                d.texto = QString::number(int(d.numero));
            } else if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) {
                d.numero = std::min(s->maximum(), s->minimum() + n + 0.25);  // typed with the decimal comma
                d.texto = ptBR.toString(d.numero, 'f', s->decimals());
            } else if (auto* de = qobject_cast<QDateEdit*>(w)) {
                d.texto = de->date().addDays(n).toString(de->displayFormat());
            } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
                d.texto = TextoParaLista(*cb, chave, n);
            } else {
                ADD_FAILURE() << d.nome << ": a box of a kind this test does not type into";
                continue;
            }
            EXPECT_TRUE(w->isEnabled()) << d.nome << " is disabled with its switch on";
            if (!w->isEnabled()) continue;
            w->setFocus();
            DigitaEm(w, d.texto);
            digitados.push_back(d);
        }
    }
    ASSERT_GT(digitados.size(), 40u);

    // What each box shows now is what was typed.
    for (const Digitado& d : digitados) {
        if (auto* s = qobject_cast<QAbstractSpinBox*>(d.controle)) {
            EXPECT_EQ(s->text(), d.texto) << d.nome;
        } else if (auto* cb = qobject_cast<QComboBox*>(d.controle)) {
            EXPECT_EQ(cb->currentText(), d.texto) << d.nome;
        }
    }
    ASSERT_TRUE(Confirma(*tela)) << dialogs.LastMessage();

    for (const Digitado& d : digitados) {
        if (!d.coluna.empty()) {
            EXPECT_NEAR(Valor("select " + d.coluna + " from empresas where emp_001 = 1"), d.numero, 1e-9) << d.nome;
            continue;
        }
        if (d.chave.empty()) {
            // A box that stores nothing (the fiscal printer's reading range) keeps what was typed.
            if (auto* de = qobject_cast<QDateEdit*>(d.controle)) {
                EXPECT_EQ(de->text(), d.texto) << d.nome;
            }
            continue;
        }
        const ChaveConfiguracao* c = ProcuraChave(d.chave);
        ASSERT_NE(c, nullptr) << d.nome;
        switch (c->tipo) {
            case TipoControle::Inteiro: EXPECT_EQ(LerInteiroXML(d.chave, Cfg(), -1), int(d.numero)) << d.nome; break;
            case TipoControle::Real: EXPECT_NEAR(LerFloatXML(d.chave, Cfg(), -1), d.numero, 1e-9) << d.nome; break;
            default: EXPECT_EQ(LerTextoXML(d.chave, Cfg(), "?"), d.texto.toStdString()) << d.nome; break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Extrato, Digitacao, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "EscPos" : "Grafico"; });

}  // namespace
