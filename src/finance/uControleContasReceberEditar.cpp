/*
 * Runs the editor of a single receivable on top of the simple register form. The constructor
 * creates the widgets, hands the base form the table, the query and the field bindings, adds the
 * rules for customer, account, value and dates, and opens the record as its last step. AposLeitura
 * then fills the grid of receipts and its total. A save starts in btSalvarClick, goes through the
 * base form and comes back to GravaRegistro, which checks the row before it is written. A refusal
 * raised there is kept in recusa_ and shown after the base form has returned.
 */
#include "finance/uControleContasReceberEditar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Parcelamento.h"
#include "finance/ContasReceber.h"
#include "finance/MovimentosReceber.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/uUtilitarios.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"

namespace vantre {

namespace {
const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                              "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
}  // namespace

TfrmControleContasReceberEditar::TfrmControleContasReceberEditar(QWidget* owner, int id_creceber)
    : TfrmModeloCadastroSimples(owner, "id_creceber", "id_situacao", id_creceber, false, false, false) {
    setObjectName("frmControleContasReceberEditar");
    setWindowTitle("Editar Conta a Receber");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* f = new QFormLayout;
    edData = new TDateEdit(pnPrincipal);
    edData->setObjectName("edData");
    f->addRow("Data de Lançamento", edData);
    // Makes one form row with a code box and a name label beside it. The widgets come back through
    // references to the member pointers, so they are set when the call returns and can be bound
    // further down.
    auto codigo = [&](QLineEdit*& e, const char* nome, QLabel*& l, const char* nome_l, const char* legenda) {
        auto* h = new QHBoxLayout;
        e = new QLineEdit(pnPrincipal);
        e->setObjectName(nome);
        e->setMaximumWidth(90);
        l = new QLabel(pnPrincipal);
        l->setObjectName(nome_l);
        h->addWidget(e);
        h->addWidget(l, 1);
        f->addRow(legenda, h);
    };
    codigo(edCodCliente, "edCodCliente", lbNomeCli, "lbNomeCli", "Cliente");
    codigo(edCodConta, "edCodConta", lbNomeConta, "lbNomeConta", "Conta");
    edNota = AdicionaCampoTexto(*f, "edNota", "Nota", 30);
    meHistorico = new QPlainTextEdit(pnPrincipal);
    meHistorico->setObjectName("meHistorico");
    meHistorico->setMaximumHeight(60);
    f->addRow("Histórico", meHistorico);
    edDataVencimento = new TDateEdit(pnPrincipal);
    edDataVencimento->setObjectName("edDataVencimento");
    f->addRow("Data de Vencimento", edDataVencimento);
    edDocumento = AdicionaCampoTexto(*f, "edDocumento", "Documento", 30);
    cbEspecie = new QComboBox(pnPrincipal);
    cbEspecie->setObjectName("cbEspecie");
    f->addRow("Espécie", cbEspecie);
    auto* valores = new QHBoxLayout;
    edValor = new TMoneyEdit(pnPrincipal);
    edValor->setObjectName("edValor");
    edDesconto = new TMoneyEdit(pnPrincipal);
    edDesconto->setObjectName("edDesconto");
    edSaldo = new TMoneyEdit(pnPrincipal);
    edSaldo->setObjectName("edSaldo");
    valores->addWidget(edValor);
    valores->addWidget(new QLabel("Desconto:", pnPrincipal));
    valores->addWidget(edDesconto);
    valores->addWidget(new QLabel("Saldo:", pnPrincipal));
    valores->addWidget(edSaldo);
    f->addRow("Valor", valores);
    auto* competencia = new QHBoxLayout;
    cbMesCompetencia = new QComboBox(pnPrincipal);
    cbMesCompetencia->setObjectName("cbMesCompetencia");
    edAnoCompetencia = new QLineEdit(pnPrincipal);
    edAnoCompetencia->setObjectName("edAnoCompetencia");
    edAnoCompetencia->setMaxLength(4);
    competencia->addWidget(cbMesCompetencia);
    competencia->addWidget(new QLabel("Ano Competência", pnPrincipal));
    competencia->addWidget(edAnoCompetencia);
    f->addRow("Mês Competência", competencia);
    v->addLayout(f);
    v->addWidget(new QLabel("Baixas", pnPrincipal));
    grBaixas = new TDataGrid(pnPrincipal);
    grBaixas->setObjectName("grBaixas");
    grBaixas->setMinimumHeight(90);
    v->addWidget(grBaixas, 1);
    lbTotalBaixas = new QLabel(pnPrincipal);
    lbTotalBaixas->setObjectName("lbTotalBaixas");
    lbTotalBaixas->setAlignment(Qt::AlignRight);
    v->addWidget(lbTotalBaixas);

    // The stored especie is the position in EspeciesDocumentoReceber, so reordering that list
    // would change what existing rows show.
    ItensLista especies;
    for (int i = 0; i < kQtdEspecies; ++i) especies.push_back({EspeciesDocumentoReceber()[i], i});
    PreencheLista(cbEspecie, especies);
    // Months are stored from 1 while kMeses counts from 0: kMeses[2], "Março", is kept as 3.
    ItensLista meses;
    for (int i = 0; i < 12; ++i) meses.push_back({kMeses[i], i + 1});
    PreencheLista(cbMesCompetencia, meses);

    Tabela = "creceber";
    // The left joins let the receivable open even when its customer or account row is not found.
    // The balance is computed here: 100,00 with 30,00 paid gives 70,00, and situation 7 gives 0
    // even if valor_pago is below valor.
    SqlSelect = "select cr.id_creceber, cr.id_empresa, cr.data, cr.id_cliente, cli.cli_002 as nomecli, cr.id_conta,"
                " ct.descricao as nomeconta, cr.nota, cr.descricao, cr.data_vencimento, cr.documento, cr.especie,"
                " cr.valor, cr.valor_desconto, case when cr.id_situacao = 7 then 0 else cr.valor - cr.valor_pago end"
                " as saldo, cr.id_situacao, cr.mescompetencia, cr.anocompetencia, cr.id_venda, cr.valor_pago"
                " from creceber cr"
                " left join clientes cli on cli.cli_001 = cr.id_cliente and cli.emp_001 = cr.id_empresa"
                " left join conta ct on ct.id_conta = cr.id_conta and ct.id_empresa = cr.id_empresa"
                " where cr.id_creceber = :id_creceber and cr.id_empresa = :id_empresa";
    // A receivable of a sale, or one with something received, keeps all but its due date; a received
    // one keeps that too.
    auto livre = [this] {
        // "Nothing received" is tested as balance equal to value, in cents so that a
        // floating-point remainder cannot lock the fields. An unpaid 100,00 compares 10000 with
        // 10000 and stays open; with 30,00 paid it compares 7000 with 10000 and locks. A received
        // row locks as well, because the query gives it a balance of 0.
        return TemRegistro() && Campo("id_venda").AsInteger() <= 0 &&
               Centavos(Campo("saldo").AsFloat()) == Centavos(Campo("valor").AsFloat());
    };
    auto vencimento = [this] { return TemRegistro() && Campo("id_situacao").AsInteger() != kReceberRecebido; };
    Vincula(edData, "data", "Data de Lançamento", true).Habilita(livre);
    Vincula(edCodCliente, "id_cliente", "Cliente", true).Habilita(livre);
    Vincula(lbNomeCli, "nomecli");
    Vincula(edCodConta, "id_conta", "Conta", true).Habilita(livre);
    Vincula(lbNomeConta, "nomeconta");
    Vincula(edNota, "nota", "Nota").Habilita(livre);
    Vincula(meHistorico, "descricao", "Histórico").Habilita(livre);
    Vincula(edDataVencimento, "data_vencimento", "Data de Vencimento", true).Habilita(vencimento);
    Vincula(edDocumento, "documento", "Documento").Habilita(livre);
    Vincula(cbEspecie, "especie", "Espécie").Habilita(livre);
    Vincula(edValor, "valor", "Valor", true).Mascara("#,##0.00").Habilita(livre);
    Vincula(edDesconto, "valor_desconto", "Desconto:").Mascara("#,##0.00").Exibe();
    Vincula(edSaldo, "saldo", "Saldo:").Mascara("#,##0.00").Exibe();
    Vincula(cbMesCompetencia, "mescompetencia", "Mês Competência").Habilita(livre);
    Vincula(edAnoCompetencia, "anocompetencia", "Ano Competência").Habilita(livre);
    // These columns are read for the enabling rules, for the check in GravaRegistro or for
    // display, and are kept out of the write.
    NaoGrava("valor_pago");
    NaoGrava("id_venda");
    NaoGrava("valor_desconto");

    RegraCampo("id_cliente", [this] {
        // Outside editing the rule does nothing, so values set by a read are neither looked up nor
        // refused.
        if (!EmEdicao()) return;
        if (Campo("id_cliente").IsEmpty()) {
            Recusa("É necessário informar um cliente!");
            DefineCampo("id_cliente", CampoAnterior("id_cliente"));
            return;
        }
        std::string nome;
        // The customer must belong to the current company. When the lookup fails, the previous
        // code is put back and nomecli is left alone, so code and name still describe the same
        // customer.
        if (!BuscaValorString(nome, "select cli_002 from clientes where cli_001=:c and emp_001=:e",
                              {Campo("id_cliente"), ProjetoAtual().iEmp}, "Cliente", true)) {
            DefineCampo("id_cliente", CampoAnterior("id_cliente"));
            return;
        }
        DefineCampo("nomecli", nome);
    });
    RegraCampo("id_conta", [this] {
        if (!EmEdicao()) return;
        if (Campo("id_conta").IsEmpty()) {
            Recusa("É necessário informar uma conta!");
            DefineCampo("id_conta", CampoAnterior("id_conta"));
            return;
        }
        std::string nome;
        // An account of the company that lacks b_receber, or whose situation is not 4, is treated
        // like an unknown code: the previous account returns and its name stays.
        if (!BuscaValorString(nome,
                              "select descricao from conta where b_receber and id_situacao=4 and id_conta=:c"
                              " and id_empresa=:e",
                              {Campo("id_conta"), ProjetoAtual().iEmp}, "Conta", true)) {
            DefineCampo("id_conta", CampoAnterior("id_conta"));
            return;
        }
        DefineCampo("nomeconta", nome);
    });
    Verificacao([this] {
        // The value is tested in cents, so an amount that rounds to 0,00 is refused along with
        // zero and negative ones.
        if (Centavos(Campo("valor").AsFloat()) <= 0) return Recusa("Valor inválido!", edValor);
        // Both sides drop the time of day. A receivable entered at 15:30 and due the same day at
        // 00:00 passes; comparing the full values would refuse it.
        if (DateOf(Campo("data").AsDateTime()).Value > DateOf(Campo("data_vencimento").AsDateTime()).Value)
            return Recusa("A data de vencimento não pode ser inferior à data do lançamento da conta!", edDataVencimento);
        return true;
    });
    resize(640, 600);
    // Must stay last: AposLeitura writes to grBaixas and lbTotalBaixas, and the bindings and rules
    // have to be in place before a record arrives. Virtual calls made from this constructor body
    // already reach this class's overrides, which would not be so from the base constructor.
    Abre();
}

void TfrmControleContasReceberEditar::AposLeitura() {
    TQuery q;
    // Without a record the id becomes 0, so the query still runs and the grid is refilled instead
    // of keeping older receipts. The left joins keep a receipt that has no account movement or no
    // matching user.
    AbreSQL(q,
            "select p.valor, p.data, cc.conta, u.usu_002 as usuario from creceber_parcela p"
            " left join movimentocontacorrente m on m.id_movimentocc = p.id_movimentocc and m.id_empresa = p.id_empresa"
            " left join contacorrente cc on cc.id_contacorrente = m.id_contacorrente and cc.id_empresa = m.id_empresa"
            " left join usuarios u on u.usu_001 = p.id_usuario"
            " where p.id_creceber = :id and p.id_empresa = :emp and p.id_situacao = 4 order by p.parcela",
            {Campo("id_creceber").IsEmpty() ? Variant(0) : Campo("id_creceber"), ProjetoAtual().iEmp});
    qrBaixas = TMemDataSet({{"valor", TFieldType::Float},
                            {"data", TFieldType::DateTime},
                            {"conta", TFieldType::String, 30},
                            {"usuario", TFieldType::String, 30}});
    CopiaDataSet(q, qrBaixas);
    int64_t total = 0;
    // Column 0 is valor because it comes first in the field list above; moving it there would
    // break this sum. Adding in cents keeps the total exact.
    for (int i = 0; i < qrBaixas.RecordCount(); ++i) total += Centavos(qrBaixas.Row(i).at(0).AsFloat());
    grBaixas->SetDataSet(qrBaixas);
    grBaixas->SetColumns({{"valor", "Valor", 90, {}, "#,##0.00"},
                          {"data", "Data", 130, {}, "dd/mm/yyyy hh:nn"},
                          {"conta", "Conta", 120},
                          {"usuario", "Usuário", 140}});
    lbTotalBaixas->setText(QString::fromStdString("Total " + FormatFloat("#,##0.00", Reais(total))));
}

// The base form sets the buttons first; the received case is applied afterwards so that the base
// cannot enable Save again.
void TfrmControleContasReceberEditar::ValidaBotoes() {
    TfrmModeloCadastroSimples::ValidaBotoes();
    if (TemRegistro() && Campo("id_situacao").AsInteger() == kReceberRecebido) btSalvar->setEnabled(false);
}

bool TfrmControleContasReceberEditar::btSalvarClick() {
    // Cleared before each attempt, otherwise a refusal from an earlier save would be shown again
    // after a failure of another kind.
    recusa_.clear();
    if (TfrmModeloCadastroSimples::btSalvarClick()) {
        Tag = 1;
        accept();
        return true;
    }
    // Filled only when GravaRegistro was refused. The message waits until the base save has
    // returned, and the row is then read again, so the user goes on from its current state and
    // types the changes anew. Other failures skip this block.
    if (!recusa_.empty()) {
        MessageBox(recusa_, "Atenção", DialogIcon::Information);
        AbreRegistro(Campo("id_creceber").AsInteger());
    }
    return false;
}

void TfrmControleContasReceberEditar::btCancelarClick() {
    TfrmModeloCadastroSimples::btCancelarClick();
    // Calls the QDialog version by name, so the window closes without passing through any override
    // of reject.
    QDialog::reject();
}

void TfrmControleContasReceberEditar::GravaRegistro(bool inserindo) {
    try {
        // Runs before the write. The original situation, paid amount, customer and value say what
        // the user saw, and the current customer and value say what is wanted. If the row was read
        // with 0,00 paid and another workstation has since received 30,00, the originals no longer
        // match and the edit is refused.
        ConfereEdicaoReceber(Campo("id_creceber").AsInteger(), CampoOriginal("id_situacao").AsInteger(),
                         CampoOriginal("valor_pago").AsFloat(), CampoOriginal("id_cliente").AsInteger(),
                         CampoOriginal("valor").AsFloat(), Campo("id_cliente").AsInteger(), Campo("valor").AsFloat(),
                             ProjetoAtual().iUsuario);
    } catch (const EReceberRecusado& e) {
        recusa_ = e.what();
        // Rethrown so that the base save fails and nothing is written; recusa_ only carries the
        // text out to btSalvarClick.
        throw;
    }
    TfrmModeloCadastroSimples::GravaRegistro(inserindo);
}

}  // namespace vantre
