/*
 * Fills the payment controls of a closing screen: the buttons with their card and other-form
 * menus, and the grid of payment lines. The caller hands in its widgets, the forms or lines to
 * show and a callback, and a click only calls that callback. No payment is kept here, so after a
 * line is added or deleted the caller must fill the grid again.
 */
#include "service/mesa/TelaParcelasFechamento.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include "base/Format.h"
#include "shell/db/Funcao_DB.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

PagamentoFechamento NovaParcela(int id_formapgto, const std::string& desc_formapgto, double valor,
                                const std::string& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado,
                                bool flag_fiado, const std::string& cod_bandeira, const std::string& desc_bandeira,
                                int sfi_codigo, bool flag_tef, bool flag_pos) {
    PagamentoFechamento p;
    p.id_formapgto = id_formapgto;
    p.desc_formapag = desc_formapgto;
    p.valor = valor;
    p.autorizacao = nro_autorizacao;
    p.dinheiro = flag_dinheiro;
    p.antecipado = flag_antecipado;
    p.fiado = flag_fiado;
    p.codbandeira = cod_bandeira;
    p.descbandeira = desc_bandeira;
    p.sfi_codigo = sfi_codigo;
    p.b_tef = flag_tef;
    p.b_pos = flag_pos;
    return p;
}

int SfiCodigoForma(int id_formapgto, int id_empresa) {
    // A null code is read as 0, the same value a missing form leaves, so callers cannot tell the
    // two apart.
    int sfi = 0;
    BuscaValorInteiro(sfi, "select coalesce(sfi_codigo, 0) from formapgto where for_001=:f and emp_001=:e",
                      {id_formapgto, id_empresa}, "", false);
    return sfi;
}

void MontaBotoesPagamento(QWidget* tela, const ControlesPagamento& c, const BotoesPagamento& b, bool marca_outras,
                          const std::function<void(int, const char*, const std::string&)>& escolhe) {
    // Emptying the menus first makes the function repeatable: the old items go together with their
    // connections, and no form is listed twice.
    c.menu_outra->clear();
    c.menu_credito->clear();
    c.menu_debito->clear();
    c.dinheiro->setEnabled(b.dinheiro > 0);
    c.cheque->setEnabled(b.cheque > 0);
    c.fiado->setEnabled(b.fiado > 0);
    // `inicio` is captured as a bare pointer and read at the click, so it must outlive the menu;
    // string literals do. The id and the caption are copied.
    auto item = [&](QMenu* menu, const std::string& texto, int id, const char* inicio, bool marca) {
        QAction* a = menu->addAction(Q(texto));
        // Without the mark an item keeps no name and stays enabled whatever its id is.
        if (marca) {
            a->setObjectName(Q("mi" + texto));
            a->setEnabled(id > 0);
        }
        QObject::connect(a, &QAction::triggered, tela, [escolhe, id, inicio, texto] { escolhe(id, inicio, texto); });
    };
    for (auto [bt, menu, cartao, inicio] :
         {std::tuple<QPushButton*, QMenu*, const BotaoCartao*, const char*>{c.credito, c.menu_credito, &b.credito,
                                                                             "Crédito "},
          {c.debito, c.menu_debito, &b.debito, "Débito "}}) {
        bt->setEnabled(cartao->habilitado);
        item(menu, "TEF", cartao->tef, inicio, true);
        item(menu, "POS", cartao->pos, inicio, true);
    }
    c.outra->setEnabled(!b.outras.empty());
    for (const FormaBotao& f : b.outras) item(c.menu_outra, f.nome, f.id, "", marca_outras);
}

void MostraGradeParcelas(QWidget* tela, QTableWidget* grid, const std::vector<PagamentoFechamento>& p,
                         bool trava_antecipadas, const std::function<void(int)>& exclui) {
    // The grid gets exactly one row a line; rows beyond the new count disappear with their
    // buttons.
    grid->setRowCount(int(p.size()));
    for (size_t i = 0; i < p.size(); ++i) {
        const int r = int(i);
        grid->setItem(r, 0, new QTableWidgetItem(Q(p[i].desc_formapag)));
        grid->setItem(r, 1, new QTableWidgetItem(Q(FormatFloat("#,##0.00", p[i].valor))));
        grid->setItem(r, 2, new QTableWidgetItem(Q(p[i].autorizacao)));
        // The row's delete button stays with its row.
        auto* excluir = qobject_cast<QPushButton*>(grid->cellWidget(r, 3));
        // A button is made once for its row number and reused on later fills. It keeps the
        // `exclui` of the fill that made it, so a screen must pass an equivalent callback each
        // time.
        if (!excluir) {
            excluir = new QPushButton("X", grid);
            excluir->setObjectName(Q("btExcluirParcela" + std::to_string(r + 1)));
            QObject::connect(excluir, &QPushButton::clicked, tela, [exclui, r] { exclui(r); });
            grid->setCellWidget(r, 3, excluir);
        }
        // Set again on each fill, because after a deletion the same row may show another line.
        if (trava_antecipadas) excluir->setEnabled(!p[i].antecipado);
    }
}

}  // namespace vantre
