/*
 * Looks up an open account by its typed number and closes the dialog with that account as the
 * result. Enter in the number box leads to edNumeroEnter, which runs the query, fills the grid and
 * hands over to Retorna; that reads the first row, passes it to the subclass through DefineRetorno
 * and ends the dialog with 1. When no row comes back, the dialog stays open for another number.
 * The one query object is shared by these steps, so the order in which they open, read and close
 * it matters.
 */
#include "service/mesa/ImportacaoConta.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/uProjeto.h"
#include "ui/CliqueGuardado.h"
#include "ui/DAZaEnterTab.h"

namespace vantre {

// Any kind other than "M" is treated as a tab. The alias of the number column is also the name of
// its parameter, and numero_campo_ has to be that same name: numero_mesa for a table,
// numero_comanda for a tab. A table goes through mesa because the sale holds the table's id, not
// its number. The inner join with vendaitem means an account without lines gives no row, while the
// left join with usuarios keeps lines that have no waiter.
std::string TfrmImportacaoConta::SqlConsulta(const std::string& tipo_venda) {
    const bool mesa = tipo_venda == "M";
    return std::string(
               "select v.emp_001 as id_empresa, v.ven_001 as id_venda, v.ven_009 as valor_venda,"
               " v.ven_024 as tipo_venda, v.ven_029 as numero_venda, v.cli_001, v.usu_001_1, v.sit_001, ") +
           (mesa ? "m.mes_003 as numero_mesa," : "v.ven_026 as numero_comanda,") +
           " i.ite_001 as id_vendaitem, i.mat_001 as id_material, i.ite_002 as quantidade,"
           " i.ite_003 as valor_unitario, i.ite_005 as valor_total, i.b_venda_tamanho, i.tamanho,"
           " i.item_fracionado, i.data_hora_lancamento, i.acrescimo, i.desconto, i.b_70pc_valor_unit,"
           " i.gar_001 as id_garcom, u.usu_002 as nome_garcom, p.mat_003 as descricao_produto,"
           " p.mat_004 as codigo_material, p.cat_001"
           " from venda v"
           " join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001"
           " join materiais p on p.emp_001 = v.emp_001 and p.mat_001 = i.mat_001" +
           (mesa ? " join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025" : "") +
           " left join usuarios u on u.usu_001 = i.gar_001"
           " where v.emp_001 = :id_empresa and v.sit_001 in (8, 21) and v.ven_024 = '" + (mesa ? "M" : "C") + "'" +
           (mesa ? " and m.mes_003 = :numero_mesa" : " and v.ven_026 = :numero_comanda") +
           " order by v.ven_001, i.ite_001";
}

TfrmImportacaoConta::TfrmImportacaoConta(QWidget* owner, const std::string& tipo_venda, const char* numero_campo,
                                         const char* rotulo_numero, const char* rotulo_coluna, const char* importar,
                                         const char* sem_vendas)
    : TfrmModelo(owner), tipo_venda_(tipo_venda), numero_campo_(numero_campo), sem_vendas_(sem_vendas) {
    resize(820, 520);
    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* rotulo = new QLabel(QString::fromUtf8(rotulo_numero), pnPrincipal);
    layout->addWidget(rotulo);
    edNumero = new QLineEdit(pnPrincipal);
    edNumero->setObjectName("edNumero");
    edNumero->setMinimumHeight(48);
    // Digits only, so no sign or separator reaches StrToInt. The length is not limited, and a long
    // enough run of digits still fails the conversion.
    edNumero->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edNumero));
    layout->addWidget(edNumero);
    grdItens = new QTableWidget(0, 8, pnPrincipal);
    grdItens->setObjectName("grdItens");
    grdItens->setHorizontalHeaderLabels({QString::fromUtf8(rotulo_coluna), QString::fromUtf8("Descrição produto"),
                                         "Quantidade", QString::fromUtf8("Valor unitário"),
                                         QString::fromUtf8("Acréscimo"), "Desconto", "Valor Total ",
                                         QString::fromUtf8("Garçom")});
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItens->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdItens, 1);
    auto* totais = new QHBoxLayout;
    auto total = [&](const char* nome, const char* rotulo_total) {
        totais->addWidget(new QLabel(QString::fromUtf8(rotulo_total), pnPrincipal));
        auto* l = new QLabel(pnPrincipal);
        l->setObjectName(nome);
        totais->addWidget(l);
        return l;
    };
    lbProdutos = total("lbProdutos", "PRODUTOS:");
    lbServicos = total("lbServicos", "SERVIÇOS:");
    lbDescontos = total("lbDescontos", "DESCONTOS:");
    lbTotal = total("lbTotal", "TOTAL:");
    layout->addLayout(totais);
    // Needs the four labels created just above.
    ZeraTotais();

    btCancelar = AdicionaBotao("btCancelar", "CANCELAR");
    btImportar = AdicionaBotao("btImportar", QString::fromUtf8(importar));
    LigarClique(btCancelar, this, &TfrmImportacaoConta::btCancelarClick);

    // Enter in the number box looks the account up.
    DAZaEnterTab1->SetKeyPreview([this](QWidget* focado, QKeyEvent* e) {
        // Both the main Enter key and the one on the keypad count. Returning false passes every
        // other key, and Enter in other controls, on to the usual handling; true marks the key as
        // handled.
        if (focado != edNumero || (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)) return false;
        RunGuarded([this] { edNumeroEnter(); });
        return true;
    });

    // The text is set once; each lookup changes only the parameters.
    qrConsultacomanda.SQL.Add(SqlConsulta(tipo_venda_));
}

void TfrmImportacaoConta::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    edNumero->setFocus();
}

void TfrmImportacaoConta::ZeraTotais() {
    for (auto* l : {lbProdutos, lbServicos, lbDescontos, lbTotal}) l->setText("R$ 0,00");
}

void TfrmImportacaoConta::MostraLinhas() {
    // Clearing comes first, so a call with the query closed just empties the grid. The branch for
    // an unknown number relies on that.
    grdItens->setRowCount(0);
    if (!qrConsultacomanda.Active()) return;
    for (qrConsultacomanda.First(); !qrConsultacomanda.Eof(); qrConsultacomanda.Next()) {
        const int r = grdItens->rowCount();
        grdItens->insertRow(r);
        auto f = [&](const char* campo) { return qrConsultacomanda.FieldByName(campo); };
        // The cells follow the order of the header labels set in the constructor; a new column
        // must be added in both places.
        const QStringList celulas = {
            QString::fromStdString(f(numero_campo_.c_str()).AsString()),
            QString::fromStdString(f("descricao_produto").AsString()),
            QString::fromStdString(FormatFloat("0.000", f("quantidade").AsFloat())),
            QString::fromStdString(FormatFloat("#,##0.00", f("valor_unitario").AsFloat())),
            QString::fromStdString(FormatFloat("#,##0.00", f("acrescimo").AsFloat())),
            QString::fromStdString(FormatFloat("#,##0.00", f("desconto").AsFloat())),
            QString::fromStdString(FormatFloat("#,##0.00", f("valor_total").AsFloat())),
            QString::fromStdString(f("nome_garcom").AsString())};
        // The table widget takes ownership of each item.
        for (int c = 0; c < celulas.size(); ++c) grdItens->setItem(r, c, new QTableWidgetItem(celulas[c]));
    }
}

bool TfrmImportacaoConta::edNumeroEnter() {
    const std::string texto = Trim(edNumero->text().toStdString());
    if (texto.empty()) return false;
    // Converted before the query is touched, so a number out of range raises while the previous
    // state is still intact.
    const int numero = StrToInt(texto);
    // The query is closed before its parameters change and reopened with them; a second attempt in
    // the same dialog goes through here again.
    qrConsultacomanda.Close();
    qrConsultacomanda.ParamByName("id_empresa") = ProjetoAtual().iEmp;
    qrConsultacomanda.ParamByName(numero_campo_) = numero;
    qrConsultacomanda.Open();
    if (qrConsultacomanda.IsEmpty()) {
        // Closed before MostraLinhas, which then clears the lines of an earlier lookup instead of
        // reading the empty result.
        qrConsultacomanda.Close();
        MostraLinhas();
        MessageBox(sem_vendas_, "ALERTA", DialogIcon::Question);
        edNumero->clear();
        edNumero->setFocus();
        ZeraTotais();
        return false;
    }
    // Comes before Retorna, which closes the query the grid is filled from.
    MostraLinhas();
    Retorna();
    return true;
}

void TfrmImportacaoConta::Retorna() {
    // MostraLinhas left the cursor past the last row. Rows are ordered by sale id, so if two
    // accounts share the number, say sales 310 and 325, the result is 310.
    qrConsultacomanda.First();
    const int id_venda = qrConsultacomanda.FieldByName("id_venda").AsInteger();
    const int numero = qrConsultacomanda.FieldByName(numero_campo_).AsInteger();
    // The sale id and number are copied out first, as the rows cannot be read once the query is
    // closed.
    qrConsultacomanda.Close();
    // The subclass stores the result before done ends the dialog, so the caller finds it in place.
    DefineRetorno(id_venda, numero);
    Tag = 1;
    done(1);
}

void TfrmImportacaoConta::btCancelarClick() {
    Tag = 0;
    // A result other than 1 lets the caller tell a cancelled picker from a chosen account.
    done(2);
}

}  // namespace vantre
