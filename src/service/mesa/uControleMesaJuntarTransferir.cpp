/*
 * Moves the live sale of one table to another table, through a dialog that offers the free tables
 * and a function that does the move. The dialog checks the user's right, shows the origin and
 * fills the combo from qrListaNomeMesa, whose record order the combo index mirrors. Salvar passes
 * the chosen table to MoveVendaMesa, which tests it again under a row lock because the list may be
 * stale by then. A refusal reloads the list and keeps the dialog open; success leaves the new
 * table in id_mesa_destino and closes it.
 */
#include "service/mesa/uControleMesaJuntarTransferir.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "service/mesa/VendaMesa.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/BloqueioVenda.h"
#include "ui/EventBoundary.h"

namespace vantre {

// Shown for both ways of losing the destination: the checks in MoveVendaMesa finding it taken, and
// the unique index rejecting the update.
const char* const kMsgMesaDestinoOcupada = "A mesa de destino foi ocupada em outro terminal.";

namespace {

void Atencao(const std::string& texto, DialogIcon icone = DialogIcon::Information) {
    MessageBox(texto, "Atenção", icone);
}

// The destination was taken between the list and the move.
struct DestinoOcupado {};

// Binds the values by position and returns the number of rows changed, which the caller compares
// with 1. A name repeated in the SQL takes one value, at the place of its first appearance.
int ExecutaCom(TConexao& c, const std::string& sql, const VariantArray& valores) {
    TQuery q(c);
    q.SQL.Add(sql);
    for (size_t i = 0; i < valores.size(); ++i) q.Params(int(i)) = valores[i];
    return q.ExecSQL();
}

// A table free for a move: active, no live table sale and no closed one awaiting its release.
const char* const kMesaLivre =
    " not exists (select 1 from venda o where o.emp_001 = m.emp_001 and o.ven_025 = m.mes_001 and o.ven_024 = 'M'"
    " and (o.sit_001 in (8, 21) or o.ven_015 = 1))";

}  // namespace

// The checks and the update run inside EscreveVenda's callback, and a refusal leaves it as an
// exception that becomes false here. Errors other than the ones caught below go on to the caller.
bool MoveVendaMesa(TConexao& c, int emp, int venda, int destino) {
    try {
        EscreveVenda(c, emp, venda, [&] {
            // The sale's own status comes first, so a sale no longer in service is refused before
            // the destination's row is locked.
            ConfereSituacaoVenda(c, emp, venda, kMesaEmServico);
            // The destination's row first: an opening of that table (which writes the row first)
            // and another move onto it take turns with this one.
            TQuery q(c);
            q.SQL.Add("select 1 from mesa where emp_001 = :emp and mes_001 = :mesa and sit_001 = 4 for update");
            q.Params(0) = emp;
            q.Params(1) = destino;
            q.Open();
            // Empty when the table doesn't exist in this company or its status is no longer 4.
            if (q.IsEmpty()) throw DestinoOcupado();
            // One statement under the one-live-sale-per-table index.
            if (ExecutaCom(c,
                           std::string("update venda set ven_025 = :destino where emp_001 = :emp and ven_001 = :venda"
                                       " and ven_024 = 'M' and sit_001 in (8, 21) and exists (select 1 from mesa m"
                                       " where m.emp_001 = :emp and m.mes_001 = :destino and m.sit_001 = 4 and") +
                               kMesaLivre + ")",
                           {destino, emp, venda}) != 1)
                throw DestinoOcupado();
        });
    } catch (const EVendaRecusada&) {
        // No box from this branch: the refusal of the sale is not a matter of the destination, so
        // the occupied-table message would mislead.
        return false;
    } catch (const DestinoOcupado&) {
        Atencao(kMsgMesaDestinoOcupada);
        return false;
    } catch (const EPgError& e) {
        // 23505 is PostgreSQL's unique violation: another sale reached the table although the
        // conditions of the update held when it ran. It gets the same answer as an occupied table;
        // other database errors are rethrown.
        if (e.SqlState() != "23505") throw;
        Atencao(kMsgMesaDestinoOcupada);
        return false;
    }
    return true;
}

// Builds the widgets, then checks the right, loads the origin and lists the destinations. EAbort
// thrown from here means that no dialog object comes into being, so the caller has nothing to show
// or close.
TfrmControleMesaJuntarTransferir::TfrmControleMesaJuntarTransferir(QWidget* sender, int venda, int numero, int modo,
                                                                   int id_usuario)
    : TfrmModelo(sender), gModoTela(modo), id_venda(venda), nro_mesa(numero) {
    setObjectName("frmControleMesaJuntarTransferir");
    setWindowTitle("Controle de mesa - Mover");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* origem = new QGroupBox("Mesa de origem", pnPrincipal);
    auto* fo = new QFormLayout(origem);
    // Sets the object name along with the label, so the labels can be found by name among the
    // dialog's children.
    auto rotulo = [](QWidget* pai, const char* nome) {
        auto* l = new QLabel(pai);
        l->setObjectName(nome);
        return l;
    };
    lbMesaOrigem = rotulo(origem, "lbMesaOrigem");
    lbStatusOrigem = rotulo(origem, "lbStatusOrigem");
    lbValorOrigem = rotulo(origem, "lbValorOrigem");
    fo->addRow("Mesa", lbMesaOrigem);
    fo->addRow("Status", lbStatusOrigem);
    fo->addRow("Valor", lbValorOrigem);
    v->addWidget(origem);
    auto* destino = new QGroupBox("Mesa destino", pnPrincipal);
    auto* fd = new QFormLayout(destino);
    cbMesaDestino = new QComboBox(destino);
    cbMesaDestino->setObjectName("cbMesaDestino");
    lbStatusDestino = rotulo(destino, "lbStatusDestino");
    lbValorDestino = rotulo(destino, "lbValorDestino");
    fd->addRow("Mesa", cbMesaDestino);
    fd->addRow("Status", lbStatusDestino);
    fd->addRow("Valor", lbValorDestino);
    v->addWidget(destino);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btSalvar = AdicionaBotao("btSalvar", "Salvar");
    // Stays disabled until DestinoAlterado sees a chosen table.
    btSalvar->setEnabled(false);
    // The move reaches the database and can throw, and an exception must not escape into Qt's
    // event loop; the cancel handler below needs no such wrapper.
    connect(btSalvar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(cbMesaDestino, &QComboBox::currentIndexChanged, this, [this] { DestinoAlterado(); });
    resize(460, 330);

    // 1. The right of the user who moves the sale.
    const Projeto& p = ProjetoAtual();
    // With a given user the right is read from that user's row, and a lookup that yields nothing
    // counts as a refusal, like a false value.
    if (id_usuario != 0) {
        bool direito = false;
        if (!BuscaValorBoolean(direito, "select b_transferencia_mesa from usuarios where usu_001 = :usuario",
                               {id_usuario}, "", false) ||
            !direito) {
            Atencao(Format("Acesso negado para o usuário %s!", {p.sUsuario}), DialogIcon::Warning);
            throw EAbort();
        }
    } else {
        VerificaPermissaoAcesso(PermissaoUsuario("b_transferencia_mesa"));
    }
    // 2.
    AbreSQL(qrMesaAtual,
            "select m.mes_003 as nro_mesa, m.mes_001 as id_mesa, v.ven_001 as id_venda, m.mes_002 as descricao_mesa,"
            " coalesce(v.ven_009, 0) as valor_venda, fn_situacoes(v.sit_001) as desc_status from mesa m"
            " join venda v on v.ven_025 = m.mes_001 and v.emp_001 = m.emp_001 where v.ven_001 = :venda"
            " and v.emp_001 = :emp",
            {id_venda, p.iEmp});
    lbMesaOrigem->setText(QString::fromStdString(qrMesaAtual.FieldByName("nro_mesa").AsString()));
    lbStatusOrigem->setText(QString::fromStdString(qrMesaAtual.FieldByName("desc_status").AsString()));
    lbValorOrigem->setText(QString::fromStdString(FormatFloat("#,##0.00", qrMesaAtual.FieldByName("valor_venda").AsFloat())));
    AbreDestinos();
    // Checked after AbreDestinos because only the loaded list tells whether a move is possible at
    // all.
    if (qrListaNomeMesa.IsEmpty()) {
        Atencao("Não existem mesas disponíveis para esta ação!");
        throw EAbort();
    }
    cbMesaDestino->setFocus();
}

// The free tables of the company other than the origin, by number.
void TfrmControleMesaJuntarTransferir::AbreDestinos() {
    // The status compared with 4 is the live sale's, or the table's own when there is none. A
    // table at 4 with a sale at 8 gives 8 and drops out; a table at 19 without a sale gives 19 and
    // drops out too. The rows left therefore have no live sale, a value of 0 and the status LIVRE.
    // kMesaLivre also removes tables whose closed sale awaits release.
    AbreSQL(qrListaNomeMesa,
            std::string("select m.mes_001 as id_mesa, v.ven_001 as id_venda, m.mes_003 as nro_mesa,"
                        " trim(m.mes_003 || ' ' || coalesce(m.mes_002, '')) as descricao_mesa,"
                        " coalesce(v.ven_009, 0) as valor_venda, coalesce(v.sit_001, m.sit_001) as status,"
                        " coalesce(v.ven_029, -1) as cod_venda, case when coalesce(v.sit_001, m.sit_001) = 4 then"
                        " 'LIVRE' else fn_situacoes(coalesce(v.sit_001, m.sit_001)) end as desc_status from mesa m"
                        " left join venda v on v.ven_025 = m.mes_001 and v.emp_001 = m.emp_001 and v.ven_024 = 'M'"
                        " and v.sit_001 in (8, 21) where m.emp_001 = :emp and m.sit_001 in (4, 19)"
                        " and coalesce(v.sit_001, m.sit_001) = 4 and m.mes_003 <> :origem and") +
                kMesaLivre + " order by m.mes_003",
            {ProjetoAtual().iEmp, nro_mesa});
    // Adding the first item to an empty combo selects it. Unblocked, that signal would run
    // DestinoAlterado, which moves the cursor of the very query the loop below is reading.
    const QSignalBlocker bloqueio(cbMesaDestino);
    cbMesaDestino->clear();
    // Item i stands for record i, which the SetRecNo calls rely on; the item's data is the table
    // number that SelecionaDestino searches for.
    for (qrListaNomeMesa.First(); !qrListaNomeMesa.Eof(); qrListaNomeMesa.Next())
        cbMesaDestino->addItem(QString::fromStdString(qrListaNomeMesa.FieldByName("descricao_mesa").AsString()),
                               qrListaNomeMesa.FieldByName("nro_mesa").AsInteger());
    // Undoes the automatic selection of the first item, so the user has to choose a destination.
    cbMesaDestino->setCurrentIndex(-1);
    // Called by hand because the blocker is still in force; it clears the labels and disables
    // Salvar.
    DestinoAlterado();
}

void TfrmControleMesaJuntarTransferir::DestinoAlterado() {
    const int i = cbMesaDestino->currentIndex();
    btSalvar->setEnabled(i >= 0);
    if (i < 0) {
        lbStatusDestino->clear();
        lbValorDestino->clear();
        return;
    }
    // The combo index serves as the zero-based record number.
    qrListaNomeMesa.SetRecNo(i);
    lbStatusDestino->setText(QString::fromStdString(qrListaNomeMesa.FieldByName("desc_status").AsString()));
    lbValorDestino->setText(
        QString::fromStdString(FormatFloat("#,##0.00", qrListaNomeMesa.FieldByName("valor_venda").AsFloat())));
}

bool TfrmControleMesaJuntarTransferir::SelecionaDestino(int numero) {
    const int i = cbMesaDestino->findData(numero);
    // An unknown number gives -1 from findData, which drops an earlier choice as well instead of
    // leaving it selected.
    cbMesaDestino->setCurrentIndex(i);
    return i >= 0;
}

bool TfrmControleMesaJuntarTransferir::btSalvarClick() {
    const int i = cbMesaDestino->currentIndex();
    // 1.
    if (i < 0) {
        Atencao("Selecione a mesa de destino!");
        return false;
    }
    // Puts the query on the chosen record again, so the id and number read next belong to the
    // combo's current item.
    qrListaNomeMesa.SetRecNo(i);
    const int destino = qrListaNomeMesa.FieldByName("id_mesa").AsInteger();
    const std::string numero = qrListaNomeMesa.FieldByName("nro_mesa").AsString();
    // 2.
    if (MessageBox("Deseja mesmo transferir a venda da mesa " + qrMesaAtual.FieldByName("nro_mesa").AsString() +
                       " para a mesa " + numero + "?",
                   "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    // 3. Refused: the list as it is now.
    if (!MoveVendaMesa(ConexaoPadrao(), ProjetoAtual().iEmp, id_venda, destino)) {
        // The reload drops the choice and disables Salvar; the dialog stays open for another
        // table, or for cancelling if none is left.
        AbreDestinos();
        return false;
    }
    // Set only after a successful move and before done, so a caller reading it once the dialog
    // closes gets the sale's new table; otherwise it stays 0.
    id_mesa_destino = destino;
    Atencao("Venda transferida com sucesso!");
    Tag = 1;
    done(1);
    return true;
}

void TfrmControleMesaJuntarTransferir::btCancelarClick() {
    // Tag 0 tells the caller that nothing moved; the result 2 differs from Qt's own 0 for rejected
    // and 1 for accepted.
    Tag = 0;
    done(2);
}

}  // namespace vantre
