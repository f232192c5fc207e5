/*
 * Merges other open tables or tabs into one main sale, and holds the dialog in which the operator
 * ticks them. The dialog lists the candidates in a grid, with their sale ids kept in a parallel
 * vector, and passes the ticked ids to JuntaVendasMesa. That function rechecks the sales under
 * lock, because the list may be stale by then, and moves their lines and advance payments to the
 * main sale. It then deletes the emptied sales and recalculates the main sale's total. A refused
 * join returns false, which makes the dialog read the list again and stay open.
 */
#include "service/mesa/uControleMesaJuntar.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "service/mesa/VendaMesa.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/BloqueioVenda.h"
#include "ui/EventBoundary.h"

namespace vantre {

// Used both when a source sale fails the check under lock and when its final delete does not
// remove exactly one row.
const char* const kMsgContaJuntarIndisponivel =
    "Uma das contas escolhidas não está mais aberta. Confira a lista e confirme novamente.";

namespace {

void Atencao(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }

// Binds the values by position, so they must come in the order in which the parameters appear in
// the SQL; the names themselves are not matched. Closing first lets one query object serve several
// statements, but whatever is needed from the previous result must be copied out beforehand.
TQuery& Prepara(TQuery& q, const std::string& sql, const VariantArray& valores) {
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
    for (size_t i = 0; i < valores.size(); ++i) q.Params(int(i)) = valores[i];
    return q;
}

// Returns the affected row count, which the delete of a source sale relies on.
int Executa(TConexao& c, const std::string& sql, const VariantArray& valores) {
    TQuery q(c);
    return Prepara(q, sql, valores).ExecSQL();
}

}  // namespace

// True also covers having nothing to join: with the list empty, or naming only the main sale, it
// returns before any lock or write. Repeated ids are dropped, since a second pass over the same
// source would find its sale already deleted.
bool JuntaVendasMesa(TConexao& c, int emp, int principal, const std::vector<int>& escolhidas, bool aceita_pre_fechadas) {
    std::vector<int> fontes;
    for (int f : escolhidas)
        if (f != principal && std::find(fontes.begin(), fontes.end(), f) == fontes.end()) fontes.push_back(f);
    if (fontes.empty()) return true;
    std::vector<int> todas = fontes;
    todas.push_back(principal);
    std::sort(todas.begin(), todas.end());
    // Sources 12 and 7 with main sale 9 give "7,9,12", bound as a single text parameter that the
    // query splits back into integers.
    std::string lista;
    for (int v : todas) lista += (lista.empty() ? "" : ",") + std::to_string(v);
    // Every sale held, then every row locked, in sale-id order, so two joins (or a join and a line
    // transfer) over the same sales take turns instead of waiting on each other crosswise.
    return EscreveVendaSeAceita(c, emp, todas.front(), [&] {
        // Starts at 1 because the lowest id was already handed to EscreveVendaSeAceita.
        for (size_t i = 1; i < todas.size(); ++i) BloqueiaVendaEscrita(c, emp, todas[i]);
        TQuery q(c);
        Prepara(q,
                "select ven_001, sit_001, ven_024 from venda where emp_001 = :emp"
                " and ven_001 = any(cast(string_to_array(:lista, ',') as int[])) order by ven_001 for update",
                {emp, lista})
            .Open();
        // Sale id to its status and type, copied out because q is reopened below. A sale that no
        // longer exists has no entry and is refused by the lookups that follow.
        std::map<int, std::pair<int, std::string>> estado;
        for (q.First(); !q.Eof(); q.Next())
            estado[q.Field(0).AsInteger()] = {q.Field(1).AsInteger(), q.Field(2).AsString()};
        // The main sale may be in status 8 or 21. A source must be in 8, or in 21 only when
        // aceita_pre_fechadas is set, and must have the main sale's type, so a table is not joined
        // to a tab. All sources are checked before the first line is copied.
        const auto p = estado.find(principal);
        if (p == estado.end() || (p->second.first != 8 && p->second.first != 21)) throw EVendaRecusada(true);
        for (int f : fontes) {
            const auto e = estado.find(f);
            if (e == estado.end() || e->second.second != p->second.second ||
                !(e->second.first == 8 || (aceita_pre_fechadas && e->second.first == 21)))
                throw EVendaRecusada(true, kMsgContaJuntarIndisponivel);
        }
        // Numbers after the main sale's highest line and group, taken under its row's lock.
        Prepara(q,
                "select coalesce(max(ite_001), 0) + 1, coalesce(max(item_fracionado), 0) from vendaitem"
                " where ven_001 = :venda and emp_001 = :emp",
                {principal, emp})
            .Open();
        int nro = q.Field(0).AsInteger();
        int grupo = q.Field(1).AsInteger();
        for (int f : fontes) {
            // Every line, the cancelled ones too, in line order.
            Prepara(q,
                    "select ite_001, coalesce(item_fracionado, 0) from vendaitem where ven_001 = :venda"
                    " and emp_001 = :emp order by ite_001",
                    {f, emp})
                .Open();
            // Declared anew for each source, so equal group numbers in different sales stay apart:
            // with grupo at 2, group 1 of two sources becomes 3 and then 4, while lines sharing a
            // group within one source stay together.
            std::map<int, int> grupos;  // the source's group -> the new group
            for (q.First(); !q.Eof(); q.Next()) {
                const int item = q.Field(0).AsInteger(), fracao = q.Field(1).AsInteger();
                // Stays null for a line without a group, whether the source stored null or 0.
                Variant novo_grupo = Null;
                if (fracao != 0) {
                    auto g = grupos.find(fracao);
                    if (g == grupos.end()) g = grupos.emplace(fracao, ++grupo).first;
                    novo_grupo = g->second;
                }
                CopiaLinhaVenda(c, emp, f, item, principal, nro, novo_grupo);
                ++nro;
            }
            // The payment rows refer to the source by its id, so they are moved before that sale
            // is deleted. Of the cash entries, only those flagged as advances move.
            Executa(c, "update venda_pag_antecipado set id_venda = :principal where id_venda = :fonte and id_empresa = :emp",
                    {principal, f, emp});
            Executa(c,
                    "update caixaitem set id_venda = :principal where id_venda = :fonte and id_empresa = :emp"
                    " and antecipado",
                    {principal, f, emp});
            // The card approvals of those advances (slot 0) follow them: a later cancellation of the
            // main sale finds them among its own.
            Executa(c,
                    "update venda_transacao_tef set id_venda = :principal where id_venda = :fonte and"
                    " id_empresa = :emp and slot = 0",
                    {principal, f, emp});
            // Runs only after every line was copied; lines go before the sale row that they refer
            // to.
            Executa(c, "delete from vendaitem where ven_001 = :fonte and emp_001 = :emp", {f, emp});
            if (Executa(c, "delete from venda where ven_001 = :fonte and emp_001 = :emp", {f, emp}) != 1)
                throw EVendaRecusada(true, kMsgContaJuntarIndisponivel);
        }
        // Once, after the last source, so the total takes in all the copied lines.
        Executa(c, "select fn_calcula_total_venda(:venda, :emp)", {principal, emp});
    });
}

// Throws EAbort when there is nothing to join, so whoever creates the dialog must expect
// construction to fail. The type "M" selects the table wording; any other value gets the tab
// wording.
TfrmControleMesaJuntar::TfrmControleMesaJuntar(QWidget* owner, int venda, const std::string& tipo,
                                               const std::string& desc, double total)
    : TfrmModelo(owner), id_venda(venda), tipo_venda(tipo), descricao(desc) {
    setObjectName("frmControleMesaJuntar");
    setWindowTitle("Juntar Mesas / Comandas");
    const bool mesa = tipo_venda == "M";
    auto* v = new QVBoxLayout(pnPrincipal);
    gbPrincipal = new QGroupBox(mesa ? "Mesa Principal" : "Comanda Principal", pnPrincipal);
    auto* hp = new QVBoxLayout(gbPrincipal);
    lbPrincipal = new QLabel(QString::fromStdString(descricao), gbPrincipal);
    lbPrincipal->setObjectName("lbPrincipal");
    lbValor = new QLabel(QString::fromStdString(Format("R$ %.2f", {total})), gbPrincipal);
    lbValor->setObjectName("lbValor");
    hp->addWidget(lbPrincipal);
    hp->addWidget(lbValor);
    v->addWidget(gbPrincipal);
    gbJuntar = new QGroupBox(mesa ? "Mesas a juntar" : "Comandas a juntar", pnPrincipal);
    auto* hj = new QVBoxLayout(gbJuntar);
    gridVendas = new QTableWidget(0, 5, gbJuntar);
    gridVendas->setObjectName("gridVendas");
    gridVendas->setHorizontalHeaderLabels({"", "Mesa / Comanda", "Cód. Venda", "Data Abertura", "Valor"});
    gridVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Blocks typing into the cells; the tick boxes still respond, as they depend on the item's
    // checkable flag.
    gridVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridVendas->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    gridVendas->verticalHeader()->setDefaultSectionSize(48);
    gridVendas->setColumnWidth(0, 48);
    hj->addWidget(gridVendas);
    v->addWidget(gbJuntar);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    // An exception must not escape a slot into Qt's event loop, and confirming reaches the
    // database, hence the guard; cancelling only closes the dialog.
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    resize(760, 560);
    AbreVendas();
    if (cdsVenda.empty()) {
        Atencao(std::string(mesa ? "Não existem mesas em aberto para juntar à " : "Não existem comandas em aberto para juntar à ") +
                descricao);
        throw EAbort();
    }
}

// Offers sales in status 8 of the same type, leaving out the main one. The left join keeps a sale
// without a matching table row, as a tab may be. Calling it again rebuilds the grid and drops all
// ticks.
void TfrmControleMesaJuntar::AbreVendas() {
    AbreSQL(qrVenda,
            "select m.mes_001 as id_mesa, v.ven_001 as id_venda, coalesce(v.ven_009, 0) as valor_venda,"
            " v.sit_001 as status, coalesce(v.ven_029, -1) as cod_venda, case when v.ven_024 = 'M' then"
            " trim(coalesce(m.mes_002, '') || ' ' || coalesce(v.ven_027, '')) else trim('COMANDA ' ||"
            " coalesce(cast(v.ven_026 as text), '') || ' ' || coalesce(v.ven_027, '')) end as nro_nome_mesa,"
            " to_char(v.dat_001_1, 'DD/MM/YYYY HH24:MI') as data_abertura, v.ven_024 as tipo_venda from venda v"
            " left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 where v.emp_001 = :id_empresa"
            " and v.sit_001 = 8 and v.ven_024 = :tipo_venda and v.ven_001 <> :id_venda order by m.mes_003, v.ven_026",
            {ProjetoAtual().iEmp, tipo_venda, id_venda});
    // Grid and vector are emptied and filled together: row r must always correspond to
    // cdsVenda[r], so the grid must not be sorted or have rows removed on its own.
    cdsVenda.clear();
    gridVendas->setRowCount(0);
    for (qrVenda.First(); !qrVenda.Eof(); qrVenda.Next()) {
        const int r = gridVendas->rowCount();
        gridVendas->insertRow(r);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(Qt::Unchecked);
        gridVendas->setItem(r, 0, tick);
        auto texto = [&](const char* campo) {
            return new QTableWidgetItem(QString::fromStdString(qrVenda.FieldByName(campo).AsString()));
        };
        gridVendas->setItem(r, 1, texto("nro_nome_mesa"));
        gridVendas->setItem(r, 2, texto("cod_venda"));
        gridVendas->setItem(r, 3, texto("data_abertura"));
        gridVendas->setItem(r, 4, new QTableWidgetItem(QString::fromStdString(
                                      FormatFloat("#,##0.00", qrVenda.FieldByName("valor_venda").AsFloat()))));
        // The internal id is kept here because the grid shows a different number, cod_venda, which
        // is -1 when the sale has none.
        cdsVenda.push_back(qrVenda.FieldByName("id_venda").AsInteger());
    }
}

// A row outside the grid has no item and is ignored.
void TfrmControleMesaJuntar::Marca(int linha, bool marcado) {
    if (QTableWidgetItem* i = gridVendas->item(linha, 0)) i->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

// Ids come back in grid order; the size check keeps the index within cdsVenda.
std::vector<int> TfrmControleMesaJuntar::RegistrosSelecionados() const {
    std::vector<int> ids;
    for (int r = 0; r < gridVendas->rowCount() && size_t(r) < cdsVenda.size(); ++r)
        if (const QTableWidgetItem* i = gridVendas->item(r, 0); i && i->checkState() == Qt::Checked)
            ids.push_back(cdsVenda[size_t(r)]);
    return ids;
}

bool TfrmControleMesaJuntar::btConfirmaClick() {
    const std::vector<int> vendas = RegistrosSelecionados();
    // 1.
    if (vendas.empty()) {
        Atencao("Nenhum item selecionado!");
        return false;
    }
    // 2.
    if (MessageBox("Deseja mesmo juntar as vendas selecionadas à " + descricao + "?", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    // Refused: the accounts as they are now.
    if (!JuntaVendasMesa(ConexaoPadrao(), ProjetoAtual().iEmp, id_venda, vendas)) {
        // Shows the current state after a refusal; the operator has to tick again before
        // confirming.
        AbreVendas();
        return false;
    }
    // A completed join leaves Tag 1 and dialog result 1, Qt's Accepted; cancelling leaves Tag 0
    // and result 2, which is neither Accepted nor Rejected.
    Tag = 1;
    done(1);
    return true;
}

void TfrmControleMesaJuntar::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
