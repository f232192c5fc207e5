/*
 * Enters new receivables for one customer, split into installments, on a modal screen.
 * btGerarParcelasClick fills cdsParcelas from the header fields, and from then on that data set is
 * what counts: MostraParcelas draws the grid from it and cell edits return through AlteraParcela.
 * The lookup methods resolve customer and account into cod_cliente and cod_conta, which
 * btConfirmaClick tests instead of the text in the fields. Confirmation checks the entry, asks for
 * approval if the company controls overdue customers, writes through IncluiContasReceber and
 * clears the screen for the next entry without closing it.
 */
#include "finance/uContasReceberInclusao.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Parcelamento.h"
#include "base/Text.h"
#include "finance/ContasReceber.h"
#include "finance/MovimentosReceber.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/BuscaDescricaoCodigo.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/CliqueGuardado.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                              "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
// Column numbers of the installment grid. Their order must match the header labels set in the
// constructor, since the cell handler and MostraParcelas address cells by these numbers.
enum Coluna { cVencimento, cDocumento, cEspecie, cHistorico, cValor };

// Returns false in all cases, so that a check in btConfirmaClick can show its message and refuse
// in one statement. The focus moves only to a field that can take it.
bool Informa(const std::string& texto, QWidget* foco = nullptr) {
    MessageBox(texto, "Atenção", DialogIcon::Information);
    if (foco && foco->isEnabled() && foco->isVisible()) foco->setFocus();
    return false;
}

// The grid names the kinds 0 to 7 only.
std::string EspecieGrade(const Variant& especie) {
    // An installment without a kind gives a blank cell. For a kind above 7 the text alone is
    // blank; the value in the data set is untouched.
    if (especie.IsNull() || especie.IsEmpty()) return "";
    const int e = especie.AsInteger();
    return e >= 0 && e <= 7 ? EspeciesDocumentoReceber()[e] : "";
}

// Creates a field that takes digits up to the given length. The pattern also accepts an empty
// field, so whether a value is required is decided on confirmation.
QLineEdit* Digitos(QWidget* pai, const char* nome, int tamanho) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString("[0-9]{0,%1}").arg(tamanho)), e));
    return e;
}

}  // namespace

TfrmContasReceberInclusao::TfrmContasReceberInclusao(QWidget* owner, int id_usuario) : TfrmModelo(owner) {
    setObjectName("frmContasReceberInclusao");
    setWindowTitle(QString::fromUtf8("Contas a Receber- Inclusão"));
    setSizeGripEnabled(true);
    setMinimumSize(900, 490);
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* f = new QFormLayout;
    dtDataDocumento = new TDateEdit(pnPrincipal);
    dtDataDocumento->setObjectName("dtDataDocumento");
    f->addRow(QString::fromUtf8("Emissão:"), dtDataDocumento);
    // Builds one lookup row: code field, search button, add button and a label for the
    // description. The pointers come in by reference because the lambda fills the form's own
    // members, which the connections below then use.
    auto linha = [&](QLineEdit*& codigo, const char* nome, QLabel*& rotulo, const char* nome_rotulo, QPushButton*& busca,
                     const char* nome_busca, QPushButton*& novo, const char* nome_novo, const char* legenda) {
        auto* h = new QHBoxLayout;
        codigo = Digitos(pnPrincipal, nome, 10);
        codigo->setMaximumWidth(110);
        busca = new QPushButton("...", pnPrincipal);
        busca->setObjectName(nome_busca);
        // Without this the dialog could treat Enter in another field as a click on this button.
        busca->setAutoDefault(false);
        novo = new QPushButton("+", pnPrincipal);
        novo->setObjectName(nome_novo);
        novo->setAutoDefault(false);
        rotulo = new QLabel(pnPrincipal);
        rotulo->setObjectName(nome_rotulo);
        h->addWidget(codigo);
        h->addWidget(busca);
        h->addWidget(novo);
        h->addWidget(rotulo, 1);
        f->addRow(legenda, h);
    };
    linha(edCodCliente, "edCodCliente", lbCliente, "lbCliente", btBuscaCliente, "btBuscaCliente", btIncluirCliente,
          "btIncluirCliente", "Cliente:");
    linha(edCodConta, "edCodConta", lbConta, "lbConta", btBuscaConta, "btBuscaConta", btAddConta, "btAddConta", "Conta:");
    // Nine digits at most keep the number within an int, which matters because btConfirmaClick
    // converts it with StrToInt: 999999999 is below 2147483647.
    edNota = Digitos(pnPrincipal, "edNota", 9);
    f->addRow("Documento:", edNota);
    edHistorico = new QLineEdit(pnPrincipal);
    edHistorico->setObjectName("edHistorico");
    edHistorico->setMaxLength(150);
    f->addRow(QString::fromUtf8("Histórico:"), edHistorico);
    auto* valores = new QHBoxLayout;
    edValor = new TMoneyEdit(pnPrincipal);
    edValor->setObjectName("edValor");
    cbEspecie = new QComboBox(pnPrincipal);
    cbEspecie->setObjectName("cbEspecie");
    // The item's data is the kind's index in EspeciesDocumentoReceber, and that number is what the
    // installments store.
    for (int i = 0; i < kQtdEspecies; ++i) cbEspecie->addItem(QString::fromUtf8(EspeciesDocumentoReceber()[i]), i);
    dtDataVencimento = new TDateEdit(pnPrincipal);
    dtDataVencimento->setObjectName("dtDataVencimento");
    valores->addWidget(edValor);
    valores->addWidget(new QLabel(QString::fromUtf8("Espécie:"), pnPrincipal));
    valores->addWidget(cbEspecie);
    valores->addWidget(new QLabel("Vencimento:", pnPrincipal));
    valores->addWidget(dtDataVencimento);
    f->addRow("Valor:", valores);
    auto* competencia = new QHBoxLayout;
    cmbMesCompetencia = new QComboBox(pnPrincipal);
    cmbMesCompetencia->setObjectName("cmbMesCompetencia");
    for (int i = 0; i < 12; ++i) cmbMesCompetencia->addItem(QString::fromUtf8(kMeses[i]), i + 1);
    edtAnoCompetencia = Digitos(pnPrincipal, "edtAnoCompetencia", 4);
    edtAnoCompetencia->setMaximumWidth(70);
    edQtdParcelas = new QSpinBox(pnPrincipal);
    edQtdParcelas->setObjectName("edQtdParcelas");
    edQtdParcelas->setRange(1, 360);
    edQtdParcelas->setValue(1);
    btGerarParcelas = new QPushButton("Gerar", pnPrincipal);
    btGerarParcelas->setObjectName("btGerarParcelas");
    btGerarParcelas->setAutoDefault(false);
    competencia->addWidget(cmbMesCompetencia);
    competencia->addWidget(edtAnoCompetencia);
    competencia->addWidget(new QLabel("Qtd. parcelas:", pnPrincipal));
    competencia->addWidget(edQtdParcelas);
    competencia->addWidget(btGerarParcelas);
    competencia->addStretch(1);
    f->addRow(QString::fromUtf8("Competência:"), competencia);
    v->addLayout(f);
    cxGridParcelas = new QTableWidget(0, 5, pnPrincipal);
    cxGridParcelas->setObjectName("cxGridParcelas");
    cxGridParcelas->setHorizontalHeaderLabels(
        {"Vencimento", "Documento", QString::fromUtf8("Espécie"), QString::fromUtf8("Histórico"), "Valor"});
    cxGridParcelas->horizontalHeader()->setSectionResizeMode(cHistorico, QHeaderView::Stretch);
    v->addWidget(cxGridParcelas, 1);
    lbTotal = new QLabel("Valor Total: 0,00", pnPrincipal);
    lbTotal->setObjectName("lbTotal");
    lbTotal->setAlignment(Qt::AlignRight);
    v->addWidget(lbTotal);
    btCancela = AdicionaBotao("btCancela", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");

    // The installments being entered, held in memory until confirmation. The 150 characters of
    // descricao match the limit of edHistorico, and a document such as 123456789/360 needs 13 of
    // its 20.
    cdsParcelas = TMemDataSet({{"data_vencimento", TFieldType::DateTime},
                               {"documento", TFieldType::String, 20},
                               {"especie", TFieldType::Integer},
                               {"valor", TFieldType::Float},
                               {"descricao", TFieldType::String, 150},
                               {"nro_parcela", TFieldType::Integer}});

    LigarClique(btGerarParcelas, this, &TfrmContasReceberInclusao::btGerarParcelasClick);
    LigarClique(btConfirma, this, &TfrmContasReceberInclusao::btConfirmaClick);
    connect(btCancela, &QPushButton::clicked, this, [this] { reject(); });
    LigarClique(btBuscaCliente, this, &TfrmContasReceberInclusao::acBuscaClienteExecute);
    LigarClique(btBuscaConta, this, &TfrmContasReceberInclusao::acBuscaContaExecute);
    LigarClique(btIncluirCliente, this, &TfrmContasReceberInclusao::btIncluirClienteClick);
    LigarClique(btAddConta, this, &TfrmContasReceberInclusao::btAddContaClick);
    // Leaving the code field resolves the code again, so that cod_cliente follows the text.
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodClienteExit(); }); });
    connect(edCodConta, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodContaExit(); }); });
    edCodCliente->installEventFilter(this);
    edCodConta->installEventFilter(this);
    connect(cxGridParcelas, &QTableWidget::cellChanged, this, [this](int r, int c) {
        // MostraParcelas raises this flag while it fills cells, because setItem emits cellChanged
        // too; without the test a redraw would come back as an edit and start another redraw.
        if (mostrando_) return;
        RunGuarded([this, r, c] {
            const std::string texto = cxGridParcelas->item(r, c)->text().toStdString();
            switch (c) {
                case cVencimento: {
                    TDateTime d;
                    try {
                        // Text that is no date leaves d at zero and is passed on as Null.
                        // AlteraParcela does not store a Null date, and its redraw brings the
                        // former date back.
                        d = StrToDateTime(texto);
                    } catch (const std::exception&) {
                    }
                    AlteraParcela(r, "data_vencimento", d.IsZero() ? Variant(Null) : Variant(d));
                    break;
                }
                case cDocumento: AlteraParcela(r, "documento", texto); break;
                case cEspecie: {
                    // Looks for the typed name among the kinds the grid can show, 0 to 7. An
                    // unknown name leaves e Null, which clears the kind of the installment.
                    Variant e(Null);
                    for (int i = 0; i <= 7; ++i)
                        if (SameText(texto, EspeciesDocumentoReceber()[i])) e = i;
                    AlteraParcela(r, "especie", e);
                    break;
                }
                case cHistorico: AlteraParcela(r, "descricao", texto); break;
                case cValor: {
                    double valor = 0;
                    // Text that is not a number becomes 0; btConfirmaClick then refuses the
                    // installment.
                    AlteraParcela(r, "valor", TryStrToFloat(texto, valor) ? valor : 0.0);
                    break;
                }
            }
        });
    });

    id_usuario_contas_receber = id_usuario;
    cod_cliente = 0;
    cod_conta = 0;
    lbCliente->clear();
    lbConta->clear();
    // DateOf drops the time of day, so both date fields start on today's date.
    dtDataDocumento->SetDate(DateOf(Clock::Now()));
    dtDataVencimento->SetDate(DateOf(Clock::Now()));
    cbEspecie->setCurrentIndex(0);
    resize(920, 520);
}

// Proposes the current month and year as the competence period. The combo counts from 0 and the
// calendar from 1, so October, month 10, is index 9. Limpa does not reset these two fields, so
// they carry over to the next entry.
void TfrmContasReceberInclusao::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    const DateParts hoje = DecodeDateTime(Clock::Now());
    cmbMesCompetencia->setCurrentIndex(hoje.Month - 1);
    edtAnoCompetencia->setText(QString::number(hoje.Year));
}

// Turns the two code fields into search fields: F2, Enter or a printable character opens the
// search instead of reaching the field. Returning true consumes the key, so the character typed is
// lost. Tab, Backspace and Delete yield no printable text and work as usual.
bool TfrmContasReceberInclusao::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == edCodCliente || watched == edCodConta) && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool texto = !k->text().isEmpty() && k->text().at(0).isPrint();
        if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || texto) {
            RunGuarded([this, watched] { watched == edCodCliente ? acBuscaClienteExecute() : acBuscaContaExecute(); });
            return true;
        }
    }
    return TfrmModelo::eventFilter(watched, event);
}

// Resolves the customer code within the current company and sets cod_cliente and the label beside
// the field. It runs when the field is left and after a search.
void TfrmContasReceberInclusao::edCodClienteExit() {
    BuscaDescricaoCodigo(cod_cliente, edCodCliente, lbCliente, "select cli_002 from clientes Where cli_001=:c and emp_001=:e",
                         {ProjetoAtual().iEmp}, "Cliente", true, true);
}

// The account must be flagged b_receber and have situation 4, the same conditions as in the search
// of acBuscaContaExecute. Change both together, or the search could offer accounts that are
// refused here.
void TfrmContasReceberInclusao::edCodContaExit() {
    BuscaDescricaoCodigo(cod_conta, edCodConta, lbConta,
                         "select descricao from conta where b_receber and id_situacao=4 and id_conta=:c and id_empresa=:e",
                         {ProjetoAtual().iEmp}, "Conta", true, true);
}

// Opens the customer search, limited to situation 4 and the current company, and puts the chosen
// code into the field.
void TfrmContasReceberInclusao::acBuscaClienteExecute() {
    edCodCliente->setFocus();
    Variant valor;
    if (PesquisaRegistro(this,
                         " select cli_001, cli_002, case when tipo_pessoa = 'J' then 'Jurídica' else 'Física' end as tipo,"
                         " fn_situacoes(sit_001) as status from clientes ",
                         {0, 1, 2, 3}, {"Código", "Cliente", "Tipo", "Status"}, 0, 1,
                         " sit_001 = 4 and emp_001=" + std::to_string(ProjetoAtual().iEmp), valor))
        edCodCliente->setText(QString::fromStdString(valor.AsString()));
    // Needed because setText emits no editingFinished. It also runs after a cancelled search, and
    // then resolves the code that was already in the field.
    edCodClienteExit();
}

void TfrmContasReceberInclusao::acBuscaContaExecute() {
    edCodConta->setFocus();
    Variant valor;
    if (PesquisaRegistro(this, " select id_conta, descricao, fn_situacoes(id_situacao) as status from conta ", {0, 1, 2},
                         {"Código", "Conta", "Status"}, 0, 1,
                         " id_situacao = 4 and b_receber and id_empresa=" + std::to_string(ProjetoAtual().iEmp), valor))
        edCodConta->setText(QString::fromStdString(valor.AsString()));
    // As with the customer, the code set by the program has to be resolved explicitly.
    edCodContaExit();
}

// Opens the customer form if that screen is registered; otherwise the click does nothing. The code
// field is not filled from it, so a customer just created has to be searched for afterwards.
void TfrmContasReceberInclusao::btIncluirClienteClick() {
    if (TelaRegistrada("TfrmDetalheCliente")) AbreTelaModal("TfrmDetalheCliente", this, {0});
}

void TfrmContasReceberInclusao::btAddContaClick() {
    if (TelaRegistrada("TfrmDetalheConta")) AbreTelaModal("TfrmDetalheConta", this, {0});
}

// Replaces the installments with a new set built from the header fields. Nothing is written to the
// database here.
void TfrmContasReceberInclusao::btGerarParcelasClick() {
    const int n = edQtdParcelas->value();
    if (n <= 0) {
        Informa("Quantidade de parcelas inválida!", edQtdParcelas);
        return;
    }
    const double valor = edValor->Value();
    if (Centavos(valor) <= 0) {
        Informa("Valor inválido!", edValor);
        return;
    }
    // Comes after the checks, so a refused quantity or amount leaves the earlier installments in
    // place. Past this point they are gone, along with the edits made in the grid.
    cdsParcelas.EmptyDataSet();
    const std::vector<double> valores = DivideParcelas(valor, n);
    const std::string nota = Trim(edNota->text().toStdString());
    const TDateTime primeiro = dtDataVencimento->Date();
    for (int i = 0; i < n; ++i) {
        cdsParcelas.Append();
        // Due dates count in months from the first one, not from the row before. A first due date
        // on 10 March with three installments gives 10 March, 10 April and 10 May.
        cdsParcelas.SetValue("data_vencimento", IncMonth(primeiro, i));
        // With note 123 the documents are 123/1, 123/2 and so on; without a note they are 1, 2 and
        // so on. They are fixed at this moment: a note number typed later does not change them
        // until the installments are generated again.
        cdsParcelas.SetValue("documento", nota.empty() ? std::to_string(i + 1) : Format("%s/%d", {nota, i + 1}));
        cdsParcelas.SetValue("especie", cbEspecie->currentData().toInt());
        cdsParcelas.SetValue("valor", valores[size_t(i)]);
        cdsParcelas.SetValue("descricao", edHistorico->text().toStdString());
        cdsParcelas.SetValue("nro_parcela", i + 1);
    }
    cdsParcelas.First();
    MostraParcelas();
}

// Stores one edited value in an installment and redraws the grid. A row number out of range is
// ignored. The data set cursor stays on the edited row.
void TfrmContasReceberInclusao::AlteraParcela(int linha, const std::string& campo, const Variant& valor) {
    if (linha < 0 || linha >= cdsParcelas.RecordCount()) return;
    cdsParcelas.SetRecNo(linha);
    // The amount is rounded to the cent, so that the total compared on confirmation is the sum of
    // what the grid shows. A Null date is dropped to keep the due date filled, whereas a Null kind
    // is stored as blank.
    if (campo == "valor")
        cdsParcelas.SetValue(campo, Reais(Centavos(valor.AsFloat())));
    else if (campo != "data_vencimento" || !valor.IsNull())
        cdsParcelas.SetValue(campo, valor);
    // Redraws even when nothing was stored, which puts the valid value back over the refused text.
    MostraParcelas();
}

// Adds up in whole cents, so 33.33 + 33.33 + 33.34 gives exactly 100.00. It reads the rows by
// index and leaves the cursor alone, which allows it to be const.
double TfrmContasReceberInclusao::TotalParcelas() const {
    int64_t total = 0;
    const int campo = cdsParcelas.FieldIndex("valor");
    for (int i = 0; i < cdsParcelas.RecordCount(); ++i) total += Centavos(cdsParcelas.Row(i).at(size_t(campo)).AsFloat());
    return Reais(total);
}

// Checks the entry from the cheapest test to those that query the database or ask the operator,
// and then writes it. A check that fails returns false and keeps the entry on the screen.
bool TfrmContasReceberInclusao::btConfirmaClick() {
    // Dropping the current cell makes the view commit an open cell editor, so the checks below see
    // the last value typed.
    cxGridParcelas->setCurrentIndex(QModelIndex());
    if (cdsParcelas.IsEmpty()) return Informa("Não foi gerada nenhuma parcela!");
    // The resolved code is tested and not the text, so a code that was not found counts as
    // missing.
    if (cod_cliente < 1) return Informa("Não foi informado o cliente!", edCodCliente);
    if (cod_conta < 1) return Informa("Não foi informada a conta!", edCodConta);
    if (Trim(edNota->text().toStdString()).empty()) return Informa("Não foi informado o número da nota!", edNota);
    // Catches an amount changed after the installments were generated, as well as installment
    // edits that no longer add up. Comparing cents avoids false differences between doubles.
    if (Centavos(TotalParcelas()) != Centavos(edValor->Value()))
        return Informa("O valor infromado é diferente do total das parcelas!", edValor);
    for (int i = 0; i < cdsParcelas.RecordCount(); ++i) {
        cdsParcelas.SetRecNo(i);
        // The total alone does not show this: installments of 100 and 0 add up to an amount of
        // 100, yet the second one is refused here.
        if (Centavos(cdsParcelas.FieldByName("valor").AsFloat()) <= 0) return Informa("Valor inválido!", edValor);
    }
    const int emp = ProjetoAtual().iEmp;
    // A null situation counts as 0. Values 2 to 5 block the entry with their own message, and
    // other values let it go on.
    int spc = 0;
    BuscaValorInteiro(spc, "select coalesce(id_situacao_spc, 0) from clientes where cli_001=:cli and emp_001=:emp",
                      {cod_cliente, emp}, "", false);
    switch (spc) {
        case 2: return Informa("Não foi possível fazer a venda! Cadastro em observação!");
        case 3: return Informa("Não foi possível fazer a venda! Cadastro está inativo!");
        case 4: return Informa("Não foi possível fazer a venda! Cadastro está no SPC!");
        case 5: return Informa("Não foi possível fazer a venda! Cadastro está no Bloqueado!");
        default: break;
    }
    // The check for overdue accounts runs only for companies that have this control switched on.
    bool controle = false;
    BuscaValorBoolean(controle, "select b_utiliza_controle_cliente from empresas where emp_001=:emp", {emp}, "", false);
    if (controle) {
        bool atraso = false;
        // Looks for a receivable of this customer in situation 4 whose due date is before the
        // server's time, so the clock of the workstation does not decide what is overdue.
        BuscaValorBoolean(atraso,
                          "select exists (select 1 from creceber where id_empresa=:emp and id_cliente=:cli and"
                          " id_situacao=4 and data_vencimento < :agora)",
                          {emp, cod_cliente, DataHoraServidor()}, "", false);
        if (atraso) {
            if (MessageBox("O cliente possui contas em atraso. Deseja fazer a venda mesmo com as parcelas em atraso?   ",
                           "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
                return false;
            int supervisor = 0;
            // Going on despite overdue accounts takes two steps: the operator answers yes, then a
            // password for this permission is confirmed. If either fails, nothing is written.
            if (!ConfirmacaoSenha("b_libera_venda_conta_atraso", supervisor)) return false;
        }
    }
    InclusaoContas n;
    // The round trip through an integer drops leading zeros, so 000123 is sent as 123. The
    // documents of the installments keep the note as it was typed when they were generated.
    n.nota = IntToStr(StrToInt(Trim(edNota->text().toStdString())));
    n.anocompetencia = StrToInt(Trim(edtAnoCompetencia->text().toStdString()));
    n.id_cliente = cod_cliente;
    n.id_conta = cod_conta;
    // Two users are passed on: the one logged in to the project and the one given to the
    // constructor.
    n.id_usuario_login = ProjetoAtual().iUsuario;
    n.id_usuario = id_usuario_contas_receber;
    n.emissao = dtDataDocumento->Date();
    n.valor_nota = edValor->Value();
    n.mescompetencia = cmbMesCompetencia->currentIndex() + 1;
    for (int i = 0; i < cdsParcelas.RecordCount(); ++i) {
        cdsParcelas.SetRecNo(i);
        // The values come from the data set, so edits made in the grid count and later changes to
        // the header's due date, kind or history do not. The list is positional and must follow
        // the member order of the struct.
        n.parcelas.push_back({cdsParcelas.FieldByName("data_vencimento").AsDateTime(),
                              cdsParcelas.FieldByName("documento").AsString(), cdsParcelas.FieldByName("especie").Value(),
                              cdsParcelas.FieldByName("valor").AsFloat(), cdsParcelas.FieldByName("descricao").AsString(),
                              cdsParcelas.FieldByName("nro_parcela").AsInteger()});
    }
    // An exception here skips Limpa, so the entry stays on the screen and can be confirmed again.
    IncluiContasReceber(n);
    Limpa();
    return true;
}

// Prepares the screen for another entry. The due date, competence period and number of
// installments keep their values. Emptying the data set also stops reject from asking about
// unsaved installments.
void TfrmContasReceberInclusao::Limpa() {
    cdsParcelas.EmptyDataSet();
    MostraParcelas();
    edCodCliente->clear();
    edCodConta->clear();
    edHistorico->clear();
    edNota->clear();
    edValor->clear();
    // The codes must go together with the text, because btConfirmaClick tests them and would
    // otherwise accept the former customer and account behind empty fields.
    cod_cliente = cod_conta = 0;
    lbCliente->clear();
    lbConta->clear();
    dtDataDocumento->SetDate(DateOf(Clock::Now()));
    cbEspecie->setCurrentIndex(0);
}

// Rebuilds grid and total label from the data set, with mostrando_ raised so that the cell handler
// ignores the filling. It must run after a change to cdsParcelas, as the grid does not follow the
// data set by itself.
void TfrmContasReceberInclusao::MostraParcelas() {
    mostrando_ = true;
    cxGridParcelas->setRowCount(cdsParcelas.RecordCount());
    const int atual = cdsParcelas.RecNo();
    for (int i = 0; i < cdsParcelas.RecordCount(); ++i) {
        cdsParcelas.SetRecNo(i);
        auto celula = [&](int c, const std::string& texto) {
            auto* it = new QTableWidgetItem(QString::fromStdString(texto));
            if (c == cValor) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cxGridParcelas->setItem(i, c, it);
        };
        celula(cVencimento, FormatDateTime("dd/mm/yyyy", cdsParcelas.FieldByName("data_vencimento").AsDateTime()));
        celula(cDocumento, cdsParcelas.FieldByName("documento").AsString());
        celula(cEspecie, EspecieGrade(cdsParcelas.FieldByName("especie").Value()));
        celula(cHistorico, cdsParcelas.FieldByName("descricao").AsString());
        celula(cValor, FormatFloat("#,##0.00", cdsParcelas.FieldByName("valor").AsFloat()));
    }
    // Puts the cursor back on the row it had before the loop, if it was on one.
    if (atual >= 0) cdsParcelas.SetRecNo(atual);
    lbTotal->setText(QString::fromStdString("Valor Total: " + FormatFloat("#,##0.00", TotalParcelas())));
    mostrando_ = false;
}

// Asks before generated installments are dropped. As an override of QDialog's reject it covers the
// Cancel button, the Escape key and closing the window; an answer other than yes keeps the dialog
// open. With no installments it closes without a question, even if header fields are filled in.
void TfrmContasReceberInclusao::reject() {
    if (!cdsParcelas.IsEmpty() &&
        MessageBox("As informações geradas ainda não foram lançadas. Gostaria de sair sem salvar?", "Atenção",
                   DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return;
    QDialog::reject();
}

}  // namespace vantre
