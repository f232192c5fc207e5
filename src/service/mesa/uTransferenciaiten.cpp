/*
 * Moves chosen lines from one open sale to another of the same kind. The dialog lists the source's
 * active lines and the possible destinations, keeps the ticks in cdsitem and makes a first check
 * on what it shows. TransfereItensVenda then locks both sales and checks everything again on
 * current data, because other workstations may have changed either sale since the list was loaded.
 * It copies each line under a new number, deletes the original and recalculates both totals. A
 * refusal reloads the lists and keeps the dialog open.
 */
#include "service/mesa/uTransferenciaiten.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "service/mesa/VendaMesa.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/BloqueioVenda.h"
#include "ui/EventBoundary.h"

namespace vantre {

const char* const kMsgDestinoNaoAberto =
    "A conta de destino não está mais aberta. Escolha outro destino e confirme novamente.";

namespace {

void Atencao(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }

// Binds by position, one value for each distinct name in order of first appearance: a statement
// that uses :emp twice still gets it once. Returns the query so that Open or ExecSQL can follow
// directly.
TQuery& Prepara(TQuery& q, const std::string& sql, const VariantArray& valores) {
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
    for (size_t i = 0; i < valores.size(); ++i) q.Params(int(i)) = valores[i];
    return q;
}

int Executa(TConexao& c, const std::string& sql, const VariantArray& valores) {
    TQuery q(c);
    return Prepara(q, sql, valores).ExecSQL();
}

// Line numbers as one text parameter ("1,4,7"), read as an array by the statement.
std::string Lista(const std::vector<int>& itens) {
    // One text parameter keeps the statement the same however many lines are chosen.
    std::string s;
    for (int i : itens) s += (s.empty() ? "" : ",") + std::to_string(i);
    return s;
}

}  // namespace

std::string MensagemAntecipadoTransferencia(double valor) {
    return Format("Não será possível fazer a tranferência destes itens pois esta venda já recebeu R$%.2f de valor "
                  "antecipado e os itens restantes têm valor inferior!",
                  {valor});
}

// Runs its checks before the first write, in this order: both sales open and of one kind, chosen
// lines still active, fraction groups completed, advances still covered. A failed check leaves
// through EVendaRecusada, so no line has been touched by then.
bool TransfereItensVenda(TConexao& c, int emp, int origem, int destino, const std::vector<int>& escolhidos) {
    std::vector<int> itens = escolhidos;
    // The list must hold no duplicates, because its size is later compared with a count of rows:
    // 4, 7, 4 becomes 4, 7, where three entries against two rows would be refused.
    std::sort(itens.begin(), itens.end());
    itens.erase(std::unique(itens.begin(), itens.end()), itens.end());
    // With no line chosen it answers true without opening a write.
    if (itens.empty()) return true;
    const std::string lista = Lista(itens);
    // Both sales held in sale-id order, so two moves between the same accounts never wait on each
    // other crosswise.
    return EscreveVendaSeAceita(c, emp, std::min(origem, destino), [&] {
        // The lower id is taken by the call above and the higher one here. Moves from 12 to 7 and
        // from 7 to 12 both take 7 first, so one simply waits for the other.
        BloqueiaVendaEscrita(c, emp, std::max(origem, destino));
        // Both rows locked (launches and other moves into either sale take turns with this one),
        // in the same order; both must still be open accounts of one kind.
        TQuery q(c);
        Prepara(q,
                "select ven_001, sit_001, ven_024 from venda where emp_001 = :emp and ven_001 in (:origem, :destino)"
                " order by ven_001 for update",
                {emp, origem, destino})
            .Open();
        // Stays at -1 when a sale's row isn't found, which fails the status tests below like a
        // closed sale.
        int sit_origem = -1, sit_destino = -1;
        std::string tipo_origem, tipo_destino;
        for (q.First(); !q.Eof(); q.Next()) {
            // Rows come in id order, so either sale may be first. The conditional picks the
            // variable that is assigned, which lets one pass serve both cases.
            const bool eh_origem = q.Field(0).AsInteger() == origem;
            (eh_origem ? sit_origem : sit_destino) = q.Field(1).AsInteger();
            (eh_origem ? tipo_origem : tipo_destino) = q.Field(2).AsString();
        }
        // Only status 8 passes, for source and destination alike; the closing dialog's lookup also
        // takes 21.
        if (sit_origem != 8) throw EVendaRecusada(true);
        if (sit_destino != 8 || tipo_destino != tipo_origem) throw EVendaRecusada(true, kMsgDestinoNaoAberto);
        // The chosen lines must still be active on the source.
        Prepara(q,
                "select count(*) from vendaitem where emp_001 = :emp and ven_001 = :origem and sit_001 = 4"
                " and ite_001 = any(cast(string_to_array(:lista, ',') as int[]))",
                {emp, origem, lista})
            .Open();
        // A smaller count means that a chosen line was removed or changed status. The whole move
        // is refused, rather than moving the rest.
        if (q.Field(0).AsInteger() != int(itens.size())) throw EVendaRecusada(true, kMsgItensAlterados);
        // With every active part of their fraction groups, in line order.
        Prepara(q,
                "select ite_001, coalesce(item_fracionado, 0) from vendaitem v where emp_001 = :emp and"
                " ven_001 = :origem and sit_001 = 4 and (ite_001 = any(cast(string_to_array(:lista, ',') as int[])) or"
                " coalesce(item_fracionado, 0) <> 0 and item_fracionado in (select item_fracionado from vendaitem"
                " where emp_001 = :emp and ven_001 = :origem and sit_001 = 4"
                " and ite_001 = any(cast(string_to_array(:lista, ',') as int[])))) order by ite_001",
                {emp, origem, lista})
            .Open();
        std::vector<std::pair<int, int>> mover;
        for (q.First(); !q.Eof(); q.Next()) mover.emplace_back(q.Field(0).AsInteger(), q.Field(1).AsInteger());
        // May be longer than itens, since it includes the added fraction parts. The advance check
        // needs this list: those parts leave the source too.
        std::vector<int> movidos;
        for (const auto& m : mover) movidos.push_back(m.first);
        // The advances received must stay covered by the lines that stay.
        Prepara(q,
                "select a.valor, a.valor > (select coalesce(sum(ite_005), 0) from vendaitem where emp_001 = :emp"
                " and ven_001 = :origem and sit_001 = 4 and not ite_001 = any(cast(string_to_array(:lista, ',') as int[])))"
                " from (select coalesce(sum(valor), 0) as valor from venda_pag_antecipado where id_situacao = 4"
                " and id_venda = :origem and id_empresa = :emp) a",
                {emp, origem, Lista(movidos)})
            .Open();
        // With an advance of 50.00, remaining lines worth 40.00 refuse the move and lines worth
        // exactly 50.00 allow it. Moving every line leaves 0, so that passes only when no advance
        // is held.
        if (q.Field(1).AsBoolean()) throw EVendaRecusada(true, MensagemAntecipadoTransferencia(q.Field(0).AsFloat()));
        // Numbers after the destination's highest line and group, taken under its row's lock.
        Prepara(q,
                "select coalesce(max(ite_001), 0) + 1, coalesce(max(item_fracionado), 0) from vendaitem"
                " where ven_001 = :destino and emp_001 = :emp",
                {destino, emp})
            .Open();
        // The next free line number, but the last group number in use, hence the different
        // increments below. A destination whose highest line is 6 and highest group 2 gets lines
        // from 7 and groups from 3; an empty one gets 1 for both.
        int nro = q.Field(0).AsInteger();
        int grupo = q.Field(1).AsInteger();
        std::map<int, int> grupos;  // source group -> new group
        for (const auto& [item, fracao] : mover) {
            // A line outside any group keeps a null group in the destination.
            Variant novo_grupo = Null;
            if (fracao != 0) {
                // The first part of a source group draws a new number and the later parts find it
                // in the map. Source groups 1 and 5 become 3 and 4 when the destination already
                // uses 2.
                auto g = grupos.find(fracao);
                if (g == grupos.end()) g = grupos.emplace(fracao, ++grupo).first;
                novo_grupo = g->second;
            }
            // The copy must come before the delete, since it names the line by its source sale and
            // number.
            CopiaLinhaVenda(c, emp, origem, item, destino, nro, novo_grupo);
            Executa(c, "delete from vendaitem where ven_001 = :origem and ite_001 = :item and emp_001 = :emp",
                    {origem, item, emp});
            ++nro;
        }
        // Both totals are recalculated once, after the last line has moved, so neither sale keeps
        // a total from its former lines.
        Executa(c, "select fn_calcula_total_venda(:origem, :emp), fn_calcula_total_venda(:destino, :emp)",
                {origem, emp, destino});
    });
}

TfrmTransferenciaitem::TfrmTransferenciaitem(QWidget* owner, int id_venda) : TfrmModelo(owner), id_venda_origem(id_venda) {
    setObjectName("frmTransferenciaitem");
    setWindowTitle("Transferência de itens");
    auto* v = new QVBoxLayout(pnPrincipal);
    gridItens = new QTableWidget(0, 5, pnPrincipal);
    gridItens->setObjectName("gridItens");
    gridItens->setHorizontalHeaderLabels({"", "Descrição do produto", "Quantidade", "Valor Unitário", "Valor Total"});
    gridItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    gridItens->verticalHeader()->setDefaultSectionSize(48);
    gridItens->verticalHeader()->hide();  // no corner button: nothing to touch below a finger
    gridItens->setColumnWidth(0, 48);
    v->addWidget(gridItens);
    gbDestino = new QGroupBox(pnPrincipal);
    auto* f = new QFormLayout(gbDestino);
    lbDestino = new QLabel(gbDestino);
    lbDestino->setObjectName("lbDestino");
    cbDestino = new QComboBox(gbDestino);
    cbDestino->setObjectName("cbDestino");
    cbDestino->setMinimumHeight(48);
    f->addRow(lbDestino, cbDestino);
    v->addWidget(gbDestino);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btConfirmar = AdicionaBotao("btConfirmar", "Confirmar");
    // Opened from the touch map and the tab desk too: buttons a finger can press, in a strip
    // tall enough for them.
    for (QPushButton* b : {btCancelar, btConfirmar}) b->setMinimumSize(120, 48);
    pnBotoes->setFixedHeight(48 + 2 * 6);
    connect(btConfirmar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // A tick in the grid is carried into cdsitem, which the rest of the dialog reads. This relies
    // on grid row and vector index being the same; the size test covers a row that has no entry
    // yet.
    connect(gridItens, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (i->column() == 0 && size_t(i->row()) < cdsitem.size())
            cdsitem[size_t(i->row())].marcado = i->checkState() == Qt::Checked;
    });
    resize(760, 560);
    // Must come before AbreDestinos, which uses the tipo_venda read here.
    AbreItens();
    AbreDestinos();
}

void TfrmTransferenciaitem::AbreItens() {
    AbreSQL(qrItem,
            "select v.ven_001 as id_venda, i.ite_001 as id_item, i.mat_001 as id_material, i.ite_002 as quantidade,"
            " i.ite_003 as valor_unitario, i.ite_005 as valor_total_iten, coalesce(i.item_fracionado, 0) as"
            " item_fracionado, m.mat_003 as descricao, v.ven_024 as tipo_venda, case when v.ven_024 = 'M' then"
            " coalesce(me.mes_002, '') else 'COMANDA ' || coalesce(cast(v.ven_026 as text), '') end as descricao_mesa"
            " from vendaitem i join venda v on v.emp_001 = i.emp_001 and v.ven_001 = i.ven_001"
            " join materiais m on m.mat_001 = i.mat_001 left join mesa me on me.emp_001 = v.emp_001"
            " and me.mes_001 = v.ven_025 where i.emp_001 = :emp and i.ven_001 = :venda and i.sit_001 = 4"
            " order by i.ite_001",
            {ProjetoAtual().iEmp, id_venda_origem});
    // Read from the sale itself, because the query above gives no row for a sale without active
    // lines, and AbreDestinos still needs the kind.
    BuscaValorString(tipo_venda, "select ven_024 from venda where emp_001 = :emp and ven_001 = :venda",
                     {ProjetoAtual().iEmp, id_venda_origem}, "", false);
    // Filling the grid would fire itemChanged while cdsitem is still being rebuilt, so the signals
    // are held back until the method returns.
    const QSignalBlocker bloqueio(gridItens);
    cdsitem.clear();
    gridItens->setRowCount(0);
    for (qrItem.First(); !qrItem.Eof(); qrItem.Next()) {
        if (cdsitem.empty()) {
            tipo_venda = qrItem.FieldByName("tipo_venda").AsString();
            descricao_mesa = qrItem.FieldByName("descricao_mesa").AsString();
        }
        Linha l;
        l.id_item = qrItem.FieldByName("id_item").AsInteger();
        l.descricao = qrItem.FieldByName("descricao").AsString();
        l.quantidade = qrItem.FieldByName("quantidade").AsFloat();
        l.valor_unitario = qrItem.FieldByName("valor_unitario").AsFloat();
        l.valor_total_iten = qrItem.FieldByName("valor_total_iten").AsFloat();
        l.item_fracionado = qrItem.FieldByName("item_fracionado").AsInteger();
        const int r = gridItens->rowCount();
        gridItens->insertRow(r);
        auto* tick = new QTableWidgetItem;
        // The user can toggle the check mark even though the grid has no edit triggers, as a
        // checkable item doesn't need an editor.
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(Qt::Unchecked);
        gridItens->setItem(r, 0, tick);
        gridItens->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(l.descricao)));
        gridItens->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(FormatFloat("0.00", l.quantidade))));
        gridItens->setItem(r, 3, new QTableWidgetItem(QString::fromStdString(FormatFloat("#,##0.00", l.valor_unitario))));
        gridItens->setItem(r, 4, new QTableWidgetItem(QString::fromStdString(FormatFloat("#,##0.00", l.valor_total_iten))));
        // Appended in the same pass as the grid row, which keeps row and index equal.
        cdsitem.push_back(l);
    }
}

void TfrmTransferenciaitem::AbreDestinos() {
    const bool mesa = tipo_venda == "M";
    gbDestino->setTitle(mesa ? "Mesa destino" : "Comanda destino");
    lbDestino->setText(mesa ? "Mesa" : "Comanda");
    // Offers only sales at status 8 of the source's own kind, without the source itself.
    // TransfereItensVenda tests status and kind again, as this list may be out of date by the time
    // it is used.
    if (mesa)
        AbreSQL(qrDestino,
                "select v.ven_001 as id_venda, trim(m.mes_003 || ' ' || coalesce(m.mes_002, '')) as descricao_mesa"
                " from mesa m join venda v on v.emp_001 = m.emp_001 and v.ven_025 = m.mes_001 where v.sit_001 = 8"
                " and v.ven_024 = 'M' and v.emp_001 = :emp and v.ven_001 <> :venda order by m.mes_003",
                {ProjetoAtual().iEmp, id_venda_origem});
    else
        AbreSQL(qrDestino,
                "select ven_001 as id_venda, cast(concat('COMANDA ', ven_026) as varchar(100)) as descricao_mesa"
                " from venda where sit_001 in (8) and emp_001 = :emp and ven_001 <> :venda and ven_024 = 'C'"
                " order by ven_026",
                {ProjetoAtual().iEmp, id_venda_origem});
    cbDestino->clear();
    for (qrDestino.First(); !qrDestino.Eof(); qrDestino.Next())
        cbDestino->addItem(QString::fromStdString(qrDestino.FieldByName("descricao_mesa").AsString()),
                           qrDestino.FieldByName("id_venda").AsInteger());
    // A combo box selects its first entry when it is filled, so the choice is cleared here: the
    // operator must pick a destination, and btConfirmarClick takes -1 as none chosen.
    cbDestino->setCurrentIndex(-1);
}

void TfrmTransferenciaitem::Marca(int linha, bool marcado) {
    // Changes only the grid item; the itemChanged handler then updates cdsitem.
    if (QTableWidgetItem* i = gridItens->item(linha, 0)) i->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

bool TfrmTransferenciaitem::RegistroSelecionadoCxGrid(int linha) const {
    return linha >= 0 && size_t(linha) < cdsitem.size() && cdsitem[size_t(linha)].marcado;
}

bool TfrmTransferenciaitem::SelecionaDestino(int id_venda) {
    // findData gives -1 for a sale that isn't listed, which clears the current choice and returns
    // false.
    const int i = cbDestino->findData(id_venda);
    cbDestino->setCurrentIndex(i);
    return i >= 0;
}

// Checks on the listed values that the unticked lines cover the advances. valor returns the
// advance total in either case, for the caller's message.
bool TfrmTransferenciaitem::validaPagamentoAntecipado(double& valor) {
    valor = 0;
    BuscaValorFloat(valor,
                    "select coalesce(sum(valor), 0) from venda_pag_antecipado where id_situacao = 4"
                    " and id_venda = :venda and id_empresa = :emp",
                    {id_venda_origem, ProjetoAtual().iEmp}, "", false);
    double restantes = 0;
    for (size_t i = 0; i < cdsitem.size(); ++i)
        if (!RegistroSelecionadoCxGrid(int(i))) restantes += cdsitem[i].valor_total_iten;
    // Half a cent of tolerance absorbs rounding in the floating-point sum: an advance of 50.00
    // against 49.9999 still passes.
    return !(valor > restantes + 0.005);
}

// Works in two passes, so that parts listed above the ticked one are found as well. 0 never enters
// grupos; otherwise one ticked ordinary line would tick every other ungrouped line.
void TfrmTransferenciaitem::SelecionaFracionados() {
    std::set<int> grupos;
    for (size_t i = 0; i < cdsitem.size(); ++i)
        if (RegistroSelecionadoCxGrid(int(i)) && cdsitem[i].item_fracionado != 0) grupos.insert(cdsitem[i].item_fracionado);
    for (size_t i = 0; i < cdsitem.size(); ++i)
        if (grupos.count(cdsitem[i].item_fracionado)) Marca(int(i), true);
}

bool TfrmTransferenciaitem::btConfirmarClick() {
    // 1.
    const int i = cbDestino->currentIndex();
    if (i < 0) {
        Atencao("Selecione a mesa de destino!");
        return false;
    }
    // 2.
    id_venda_destino = cbDestino->itemData(i).toInt();
    // Asked before the fraction parts are ticked, so answering No leaves the ticks as the operator
    // set them.
    if (MessageBox("Deseja mesmo transferir os itens selecionados da " + descricao_mesa + " para a " +
                       cbDestino->itemText(i).toStdString() + "?",
                   "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    // 3. As listed here; checked again with the sales held.
    SelecionaFracionados();
    double antecipado = 0;
    if (!validaPagamentoAntecipado(antecipado)) {
        Atencao(MensagemAntecipadoTransferencia(antecipado));
        return false;
    }
    std::vector<int> itens;
    for (size_t l = 0; l < cdsitem.size(); ++l)
        if (RegistroSelecionadoCxGrid(int(l))) itens.push_back(cdsitem[l].id_item);
    // Refused: the lines and destinations as they are now.
    if (!TransfereItensVenda(ConexaoPadrao(), ProjetoAtual().iEmp, id_venda_origem, id_venda_destino, itens)) {
        // Reloading drops the ticks and the chosen destination, so the operator chooses again from
        // current data. The lines come first, as the destinations depend on tipo_venda.
        AbreItens();
        AbreDestinos();
        return false;
    }
    // Tag 1 with result 1 tells the caller that the move went through; Cancel gives 0 and 2.
    Tag = 1;
    done(1);
    return true;
}

void TfrmTransferenciaitem::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
