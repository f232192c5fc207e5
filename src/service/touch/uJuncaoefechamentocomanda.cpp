/*
 * Shows a tab's lines, lets the cashier add the lines of other tabs to them, and saves the join
 * into the first tab's sale. Two boxes feed one list: the first replaces it and sets
 * venda_principal, the second appends lines that keep their own sale id, and any line whose sale
 * differs from venda_principal marks the join as pending. A pending join lives only in memory
 * until btSalvarClick writes it; meanwhile ordering, excluding, transferring and closing are
 * disabled. Changes to the list end in MostraItens, which redraws the grid and refreshes buttons
 * and totals. Actions that change the sale in the database then read it back through
 * RecarregaComanda.
 */
#include "service/touch/uJuncaoefechamentocomanda.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "service/mesa/AcoesMesa.h"
#include "service/mesa/VendaMesa.h"
#include "service/mesa/uControleMesaJuntar.h"
#include "service/touch/uVendaTouchInsercao.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/printing/TextoTicket.h"
#include "shell/printing/uVisualizaRelatorioTexto.h"
#include "ui/Acoes.h"
#include "ui/CliqueGuardado.h"
#include "ui/DAZaEnterTab.h"
#include "ui/EventBoundary.h"
#include "ui/TouchKeyboard.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }
void Alerta(const std::string& texto) { MessageBox(texto, "ALERTA", DialogIcon::Warning); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The inner joins mean that a tab without lines returns no rows, just like a tab number that does
// not exist. The left join keeps a line whose waiter has no user row, with the name empty. Lines
// of every status are returned; Mostrados does the filtering later. Sorting by sale and then by
// line makes the first row belong to the lowest sale id, which CarregaComanda takes as the main
// sale.
const char* const kSqlComanda =
    "select v.ven_001 as id_venda, v.emp_001 as id_empresa, v.ven_009 as valor_venda, v.ven_024 as tipo_venda,"
    " v.ven_029 as numero_venda, v.ven_026 as numero_comanda, i.ite_001 as id_vendaitem, i.mat_001 as id_material,"
    " m.mat_004 as codigo_material, m.mat_003 as descricao_produto, i.ite_002 as quantidade, i.ite_003 as"
    " valor_unitario, i.ite_005 as valor_total, i.desconto, i.acrescimo, i.ite_006 as observacoes, i.gar_001 as"
    " id_garcom, u.usu_002 as nome_garcom, i.ite_013 as cod_impressora, i.sit_001 as id_situacao,"
    " coalesce(i.tamanho, '') as tamanho, coalesce(i.item_fracionado, 0) as item_fracionado"
    " from venda v join vendaitem i on i.ven_001 = v.ven_001 and i.emp_001 = v.emp_001"
    " join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = v.emp_001"
    " left join usuarios u on u.usu_001 = i.gar_001"
    " where v.emp_001 = :id_empresa and v.ven_026 = :numero_comanda and v.sit_001 in (8, 21) and v.ven_024 = 'C'"
    " order by v.ven_001, i.ite_001";

// The Enter key carries Key_Return, the code the key preview set in the constructor looks for, so
// a touched Enter loads or joins a tab like one typed on a real keyboard. Delete carries Backspace
// and so erases the digit to the left of the cursor.
TTouchKeyRows Teclado() {
    auto d = [](char c) { return TTouchKey::Digit(c); };
    return {{d('7'), d('8'), d('9')},
            {d('4'), d('5'), d('6')},
            {d('1'), d('2'), d('3')},
            {d('0'), TTouchKey::Char(".", Qt::Key_Period, "."), TTouchKey::Named("Delete", Qt::Key_Backspace),
             TTouchKey::Named("Enter", Qt::Key_Return)}};
}

}  // namespace

TfrmJuncaoefechamentocomanda::TfrmJuncaoefechamentocomanda(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmJuncaoefechamentocomanda");
    setWindowTitle(QString::fromUtf8("JUNÇÃO DE COMANDAS"));
    // 1.
    VerificaPermissaoAcesso(PermissaoUsuario("b_acesso_venda_comanda"));
    VerificaCaixaAberto();
    // A setting absent from the file counts as false here, so without it no service charge is
    // added, equal items are not grouped and excluding lines asks for no password.
    const std::string cfg = ArquivoConfiguracao();
    b_taxa_adicional_comanda = LerLogicoXML("TAXAADICIONALCOMANDA", cfg, false);
    b_agrupar_itens_iguais = LerLogicoXML("CKAGRUPARITENSIGUAISCOMANDA", cfg, false);
    b_exige_senha_cancelamento_item_comanda = LerLogicoXML("CKEXIGIRSENHACANCELAMENTOITENSCOMANDA", cfg, false);
    mensagem_taxa_cupom = LerTextoXML("EDMENSAGEMTXSERVICOCOMANDA", cfg, "");
    const std::string impressora = ArquivoConfigImpressoraPOS("CAIXA");
    std::error_code erro;
    // The error_code overload makes exists() answer false instead of throwing, so an unreadable
    // path also ends in 48 columns. CupomConferencia lays out its lines from this width.
    numero_colunas_impressora =
        std::filesystem::exists(impressora, erro) ? LerInteiroXML("COLUNAS", impressora, 0) : 48;
    // A settings file without its width: the usual 48 columns.
    if (numero_colunas_impressora <= 0) numero_colunas_impressora = 48;

    resize(1024, 660);
    auto* raiz = new QHBoxLayout(pnPrincipal);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel("COMANDA", pnPrincipal));
    edComanda = new QLineEdit(pnPrincipal);
    edComanda->setObjectName("edComanda");
    edComanda->setMinimumHeight(48);
    // Nine digits at most keeps the number within a 32-bit int: 999999999 is below 2147483647, so
    // the conversion in CarregaComanda cannot overflow on typed input.
    edComanda->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), edComanda));
    esquerda->addWidget(edComanda);
    esquerda->addWidget(new QLabel("JUNTAR COMANDA", pnPrincipal));
    edJuntar = new QLineEdit(pnPrincipal);
    edJuntar->setObjectName("edJuntar");
    edJuntar->setMinimumHeight(48);
    edJuntar->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,7}"), edJuntar));
    esquerda->addWidget(edJuntar);
    teclado = new TTouchKeyboard(Teclado(), pnPrincipal);
    teclado->setObjectName("teclado");
    teclado->SetKeyMinimumSize(48);
    esquerda->addWidget(teclado);
    auto* grade = new QGridLayout;
    int posicao = 0;
    // Creates one button and places it in the next cell of a two-column grid: the fifth has
    // posicao 4, hence row 2, column 0. A null metodo leaves the click to be connected by the
    // caller, as for SAIR.
    auto botao = [this, grade, &posicao](QPushButton*& b, const char* nome, const char* texto, QKeySequence tecla,
                                         void (TfrmJuncaoefechamentocomanda::*metodo)()) {
        b = new QPushButton(QString::fromUtf8(texto), pnPrincipal);
        b->setObjectName(nome);
        b->setMinimumSize(150, 48);
        // Touching a button leaves the focus in the box being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        if (metodo) LigarClique(b, this, metodo);
        if (!tecla.isEmpty()) {
            QPushButton* alvo = b;
            CriaAcao(this, nome, b->text(), tecla, [alvo] {
                // The shortcut goes through the button's own click, so both ways share one guarded
                // path. click() ignores a disabled button but still fires on a hidden one, so
                // without the visibility test F8 would act while PDV is not offered.
                if (alvo->isEnabled() && alvo->isVisible()) alvo->click();
            });
        }
        grade->addWidget(b, posicao / 2, posicao % 2);
        ++posicao;
    };
    using T = TfrmJuncaoefechamentocomanda;
    botao(btPesquisar, "btPesquisar", "PESQUISAR PRODUTO (F2)", QKeySequence(Qt::Key_F2), &T::btPesquisarClick);
    botao(btExcluir, "btExcluir", "EXCLUIR PRODUTOS (F3)", QKeySequence(Qt::Key_F3), &T::btExcluirClick);
    botao(btTransferir, "btTransferir", "TRANSFERÊNCIA DE PRODUTOS (F4)", QKeySequence(Qt::Key_F4),
          &T::btTransferirClick);
    botao(btConta, "btConta", "SOLICITAÇÃO DE CONTA (F5)", QKeySequence(Qt::Key_F5), &T::btContaClick);
    botao(btFechar, "btFechar", "FECHAR CONTA (F6)", QKeySequence(Qt::Key_F6), &T::btFecharClick);
    botao(btSalvar, "btSalvar", "SALVAR VENDA (F7)", QKeySequence(Qt::Key_F7), &T::btSalvarClick);
    botao(btPDV, "btPDV", "PDV (F8)", QKeySequence(Qt::Key_F8), &T::btPDVClick);
    botao(btSair, "btSair", "SAIR", {}, nullptr);
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    esquerda->addLayout(grade);
    esquerda->addStretch(1);
    raiz->addLayout(esquerda);
    // The checkout is offered once it is registered.
    btPDV->setVisible(TelaRegistrada("TfrmPDV"));

    auto* direita = new QVBoxLayout;
    grdItens = new QTableWidget(0, 9, pnPrincipal);
    grdItens->setObjectName("grdItens");
    grdItens->setHorizontalHeaderLabels({"Comanda", QString::fromUtf8("Código"), "Produto", "Quantidade",
                                         "Valor Unit.", "Valor Total", "Desconto", QString::fromUtf8("Acréscimo"),
                                         QString::fromUtf8("Garçom")});
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItens->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    for (int c : {0, 1}) grdItens->setColumnWidth(c, 70);
    for (int c = 3; c < 9; ++c) grdItens->setColumnWidth(c, 80);
    grdItens->verticalHeader()->setDefaultSectionSize(40);
    grdItens->verticalHeader()->hide();  // no corner button: nothing to touch below a finger
    direita->addWidget(grdItens, 1);
    auto* totais = new QHBoxLayout;
    // Inside the constructor this local name hides the member total, the amount that
    // AtualizaTotais computes.
    auto total = [&](QLabel*& l, const char* nome, const char* rotulo) {
        totais->addWidget(new QLabel(QString::fromUtf8(rotulo), pnPrincipal));
        l = new QLabel("R$ 0,00", pnPrincipal);
        l->setObjectName(nome);
        totais->addWidget(l);
    };
    total(lbProdutos, "lbProdutos", "PRODUTOS:");
    total(lbServicos, "lbServicos", "SERVIÇOS:");
    total(lbDescontos, "lbDescontos", "DESCONTOS:");
    total(lbTotal, "lbTotal", "TOTAL:");
    direita->addLayout(totais);
    raiz->addLayout(direita, 1);

    // Enter in a box also runs its own action.
    DAZaEnterTab1->SetKeyPreview([this](QWidget* focado, QKeyEvent* e) {
        // Qt reports the main key as Key_Return and the one on the numeric pad as Key_Enter, so
        // both are tested.
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
        if (focado == edComanda) RunGuarded([this] { edComandaEnter(); });
        else if (focado == edJuntar) RunGuarded([this] { edJuntarEnter(); });
        else return false;
        return true;
    });
    // With no sale loaded yet, this disables the six buttons that need one; PDV and SAIR stay
    // usable.
    AtualizaBotoes();
}

// The cursor goes to the first tab box whenever the window is shown, so a number can be typed
// without touching the box.
void TfrmJuncaoefechamentocomanda::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    edComanda->setFocus();
}

// Gives the lines of a live tab, that is, one whose sale is in status 8 or 21. When AbreSQL
// returns false the list is empty too, so callers treat that case as a tab without consumption.
std::vector<TfrmJuncaoefechamentocomanda::ItemComanda> TfrmJuncaoefechamentocomanda::ConsultaComanda(int numero) const {
    std::vector<ItemComanda> itens;
    TQuery q;
    if (!AbreSQL(q, kSqlComanda, {ProjetoAtual().iEmp, numero})) return itens;
    for (q.First(); !q.Eof(); q.Next()) {
        auto f = [&q](const char* n) { return q.FieldByName(n); };
        ItemComanda i;
        i.id_venda = f("id_venda").AsInteger();
        i.numero_comanda = f("numero_comanda").AsInteger();
        i.id_vendaitem = f("id_vendaitem").AsInteger();
        i.id_material = f("id_material").AsInteger();
        i.id_garcom = f("id_garcom").AsInteger();
        i.cod_impressora = f("cod_impressora").AsInteger();
        i.id_situacao = f("id_situacao").AsInteger();
        i.item_fracionado = f("item_fracionado").AsInteger();
        i.valor_venda = f("valor_venda").AsFloat();
        i.quantidade = f("quantidade").AsFloat();
        i.valor_unitario = f("valor_unitario").AsFloat();
        i.valor_total = f("valor_total").AsFloat();
        i.desconto = f("desconto").AsFloat();
        i.acrescimo = f("acrescimo").AsFloat();
        i.codigo_material = f("codigo_material").AsString();
        i.descricao_produto = f("descricao_produto").AsString();
        i.observacoes = f("observacoes").AsString();
        i.nome_garcom = f("nome_garcom").AsString();
        i.tamanho = f("tamanho").AsString();
        itens.push_back(std::move(i));
    }
    return itens;
}

// The lines on screen and on the receipt: those in status 4, by tab number and then by line id,
// whatever order the tabs were joined in. Tab 12 loaded first and tab 10 joined later still shows
// 10 before 12. The pointers refer into cdsVendaitem, so they must not be kept across an insert,
// assignment or clear of that list.
std::vector<const TfrmJuncaoefechamentocomanda::ItemComanda*> TfrmJuncaoefechamentocomanda::Mostrados() const {
    std::vector<const ItemComanda*> v;
    for (const auto& i : cdsVendaitem)
        if (i.id_situacao == 4) v.push_back(&i);
    std::stable_sort(v.begin(), v.end(), [](const ItemComanda* a, const ItemComanda* b) {
        return a->numero_comanda != b->numero_comanda ? a->numero_comanda < b->numero_comanda
                                                      : a->id_vendaitem < b->id_vendaitem;
    });
    return v;
}

// Looks at lines of every status, not just the shown ones, so a joined tab with no line in status
// 4 still counts as pending and can be saved. An empty list is not pending.
bool TfrmJuncaoefechamentocomanda::JuncaoPendente() const {
    return std::any_of(cdsVendaitem.begin(), cdsVendaitem.end(),
                       [this](const ItemComanda& i) { return i.id_venda != venda_principal; });
}

// Loaded and pending are two exclusive modes. With tab 10 alone, search, exclude, transfer and
// close are enabled; once tab 12 is joined, just the account request and the save are, because the
// other four work on venda_principal in the database, which does not hold tab 12's lines yet.
void TfrmJuncaoefechamentocomanda::AtualizaBotoes() {
    const bool carregada = venda_principal != 0, pendente = carregada && JuncaoPendente();
    for (QPushButton* b : {btPesquisar, btExcluir, btTransferir, btFechar}) b->setEnabled(carregada && !pendente);
    btConta->setEnabled(pendente);
    btSalvar->setEnabled(pendente);
}

// Sums the shown lines only. With lines of 20.00 and 12.00 and the service setting on, products
// are 32.00, service 3.20 and the total 35.20. The results stay in members because
// CupomConferencia prints them.
void TfrmJuncaoefechamentocomanda::AtualizaTotais() {
    produtos = descontos = 0;
    for (const ItemComanda* i : Mostrados()) {
        produtos += i->valor_total;
        descontos += i->desconto;
    }
    servicos = b_taxa_adicional_comanda ? produtos * 0.10 : 0;
    total = produtos + servicos;
    auto r = [](double v) { return Q(Format("R$ %.2f", {v})); };
    lbProdutos->setText(r(produtos));
    lbServicos->setText(r(servicos));
    lbDescontos->setText(r(descontos));
    lbTotal->setText(r(total));
}

void TfrmJuncaoefechamentocomanda::MostraItens() {
    // The grid is rebuilt from nothing, so no row of the previous list survives.
    grdItens->setRowCount(0);
    const auto mostrados = Mostrados();
    for (size_t r = 0; r < mostrados.size(); ++r) {
        const ItemComanda& i = *mostrados[r];
        grdItens->insertRow(int(r));
        const QStringList c = {QString::number(i.numero_comanda), Q(i.codigo_material), Q(i.descricao_produto),
                               Q(FormatFloat("0.000", i.quantidade)), Q(FormatFloat("#,##0.00", i.valor_unitario)),
                               Q(FormatFloat("#,##0.00", i.valor_total)), Q(FormatFloat("#,##0.00", i.desconto)),
                               Q(FormatFloat("#,##0.00", i.acrescimo)), Q(i.nome_garcom)};
        for (int k = 0; k < c.size(); ++k) grdItens->setItem(int(r), k, new QTableWidgetItem(c[k]));
    }
    AtualizaBotoes();
    AtualizaTotais();
}

void TfrmJuncaoefechamentocomanda::edComandaEnter() { CarregaComanda(Trim(edComanda->text().toStdString())); }

// Replaces the whole list with one tab. Each refusal returns before cdsVendaitem is touched, so an
// unknown number or a No leaves the loaded tab and its pending joins as they were.
void TfrmJuncaoefechamentocomanda::CarregaComanda(const std::string& texto) {
    if (texto.empty()) return;
    // 2.1
    const std::vector<ItemComanda> itens = ConsultaComanda(StrToInt(texto));
    if (itens.empty()) {
        MessageBox("Essa comanda não possui consumo!", "Atenção", DialogIcon::Information);
        edComanda->clear();
        edComanda->setFocus();
        return;
    }
    // 2.2
    if (venda_principal != 0) {
        // Loading the same tab again is refused, not treated as a refresh; this is why
        // RecarregaComanda clears the screen first.
        if (itens.front().id_venda == venda_principal) {
            MessageBox("Comanda já informada!", "Alerta", DialogIcon::Information);
            return;
        }
        if (MessageBox("Já existe uma venda ativa! Gostaria de de carregar a comanda informada?", "Atenção",
                       DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
            return;
    }
    // 2.3
    cdsVendaitem = itens;
    // Must be set before MostraItens, since the button states compare each line's sale with it.
    venda_principal = itens.front().id_venda;
    MostraItens();
}

// Adds a tab to the list without writing to the database. An empty box is ignored.
void TfrmJuncaoefechamentocomanda::edJuntarEnter() {
    const std::string texto = Trim(edJuntar->text().toStdString());
    if (texto.empty()) return;
    // 3.1
    if (venda_principal == 0) {
        Alerta("Informe a comanda antes de juntar!");
        edComanda->clear();
        edComanda->setFocus();
        return;
    }
    // 3.2
    const std::vector<ItemComanda> itens = ConsultaComanda(StrToInt(texto));
    // The empty case has to be tested first, as the next condition reads itens.front(). That
    // condition searches the whole list, so it catches the main tab as well as one joined earlier.
    if (itens.empty()) {
        Alerta("Essa comanda não possui consumo!");
    } else if (std::any_of(cdsVendaitem.begin(), cdsVendaitem.end(),
                           [&](const ItemComanda& i) { return i.id_venda == itens.front().id_venda; })) {
        // 3.3
        Alerta("Comanda já selecionada!");
    } else {
        // The new lines keep their own id_venda; this difference from venda_principal is what
        // marks the join as pending and later tells btSalvarClick which sales to move.
        cdsVendaitem.insert(cdsVendaitem.end(), itens.begin(), itens.end());
    }
    // 3.4
    MostraItens();
    // Reached after a refusal as well as a join, so several tabs can be typed one after another.
    edJuntar->clear();
    edJuntar->setFocus();
}

void TfrmJuncaoefechamentocomanda::btSalvarClick() {
    if (venda_principal == 0) return;
    // The joined tabs' sales, in list order: every line of theirs moves (whatever its status), with
    // its options, advances and their cash rows, in one transaction; they stay 8 or 21 until then.
    std::vector<int> fontes;
    // Each source sale is taken once, although it appears on every one of its lines: with main
    // sale 5 and lines of sales 5, 7, 7 and 8, fontes becomes 7, 8.
    for (const ItemComanda& i : cdsVendaitem)
        if (i.id_venda != venda_principal && std::find(fontes.begin(), fontes.end(), i.id_venda) == fontes.end())
            fontes.push_back(i.id_venda);
    if (fontes.empty()) return;
    // When the join is not done, the list is left alone and stays pending, so the save can be
    // tried again. After a success the reload finds the moved lines under the main sale, and
    // nothing is pending any more.
    if (!JuntaVendasMesa(ConexaoPadrao(), ProjetoAtual().iEmp, venda_principal, fontes, true)) return;
    RecarregaComanda();
}

// Builds the receipt text from the list in memory, so tabs joined but not saved are included. The
// amounts at its foot come from the last AtualizaTotais, which therefore must have run since the
// list last changed; MostraItens sees to that.
std::string TfrmJuncaoefechamentocomanda::CupomConferencia() const {
    const int w = numero_colunas_impressora;
    const std::string fim = "\r\n";
    std::string s;
    auto linha = [&](const std::string& l) { s += l + fim; };
    auto dir = [](const std::string& t, int n) { return AlinhaTexto(t, "D", n, " "); };
    auto f2 = [](double v) { return Format("%.2f", {v}); };
    // 1.
    linha("</zera>");
    linha("</ce><n>*** CUPOM PARA SIMPLES CONFERENCIA ***");
    linha("</ce>*** NAO É DOCUMENTO FISCAL *** </n>");
    // 2.
    TQuery q;
    AbreSQL(q, "select emp_003, cep_004, emp_007, cep_003, emp_013 from empresas where emp_001 = :emp",
            {ProjetoAtual().iEmp});
    // Without a company row every heading field is an empty string, and the heading is still
    // printed.
    auto e = [&q](int i) { return q.IsEmpty() ? std::string() : q.Field(i).AsString(); };
    linha("</ae>" + e(0));
    linha(AlinhaTexto(e(1), "E", w - 8, " ") + AlinhaTexto(e(2), "E", 8, " "));
    linha(AlinhaTexto(e(3), "E", w, " "));
    linha("FONE: " + AlinhaTexto(e(4), "E", w - 8, " "));
    // 3.
    linha("</linha_simples>");
    linha("Descrição do item          Valor  Qtde.    Total");
    linha("</linha_simples>");
    // 4.-5.
    const auto mostrados = Mostrados();
    double soma = 0;
    for (size_t k = 0; k < mostrados.size(); ++k) {
        const ItemComanda& i = *mostrados[k];
        // A new heading and a fresh subtotal start when the tab number changes. This relies on the
        // order given by Mostrados; unsorted lines would split a tab into several blocks.
        if (k == 0 || i.numero_comanda != mostrados[k - 1]->numero_comanda) {
            linha(Format("</ce><n>*** COMANDA %d ***</n>", {i.numero_comanda}) + fim + "</ae>");
            soma = 0;
        }
        // The three amounts take 9 + 7 + 9 = 25 columns and the description gets the rest: 23 on a
        // 48-column printer.
        linha(QuebraTexto(i.descricao_produto, w - 25, "",
                          dir(f2(i.valor_unitario), 9) + dir(Format("%.3f", {i.quantidade}), 7) +
                              dir(f2(i.valor_total), 9)));
        soma += i.valor_total;
        const bool ultimo_da_comanda =
            k + 1 == mostrados.size() || mostrados[k + 1]->numero_comanda != i.numero_comanda;
        // The label has 13 characters and the amount 9, so w - 22 dots fill the line: 13 + 26 + 9
        // = 48. The max() matters for widths under 22, where a negative count turned into size_t
        // would ask for a huge string.
        if (ultimo_da_comanda) linha("Total comanda" + std::string(size_t(std::max(0, w - 22)), '.') + dir(f2(soma), 9));
        if (k + 1 == mostrados.size()) linha("</linha_simples>");
    }
    // 6.
    linha("Sub total" + std::string(size_t(std::max(0, w - 18)), '.') + dir(f2(produtos), 9));
    linha("    Desconto nos itens: " + f2(descontos));
    linha(AlinhaTexto("Taxa de serviço (+)", "E", w - 9, ".") + dir(f2(servicos), 9));
    linha(AlinhaTexto("_______________", "D", w, " "));
    linha("<n><e>TOTAL PEDIDO" + dir(Format("R$ %.2f", {total}), 12) + "</e></n>");
    linha("</linha_simples>");
    // Counts lines, not units: one line with quantity 2 adds one.
    linha("Qtde. de itens: " + std::to_string(mostrados.size()));
    // 7.
    if (!Trim(mensagem_taxa_cupom).empty()) {
        linha("</linha_simples>");
        linha("</ce><n>" + mensagem_taxa_cupom + "</n>");
    }
    // 8.
    linha("</linha_simples>");
    linha("</ce>" + ProjetoAtual().sInfoDevSistema2);
    linha("Versão " + VersaoArquivo(""));
    linha("</linha_simples>");
    linha("");
    linha("</corte_total>");
    return s;
}

// The button is enabled for any pending join, even when none of its lines is in status 4, so the
// empty list is checked here as well.
void TfrmJuncaoefechamentocomanda::btContaClick() {
    if (Mostrados().empty()) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    TfrmVisualizaRelatorioTexto previa(this, "CAIXA", CupomConferencia());
    previa.setObjectName("TfrmVisualizaRelatorioTexto");
    ExibeModal(previa, "TfrmVisualizaRelatorioTexto");
}

void TfrmJuncaoefechamentocomanda::btPesquisarClick() {
    if (venda_principal == 0) {
        Atencao("Venda não carregada!");
        return;
    }
    // The order pad with the logged-in user as waiter; grown lines are those shown.
    std::vector<LinhaAgrupavel> carregadas;
    // Only the main sale's shown lines are offered for grouping, since the pad adds to that sale.
    for (const ItemComanda* i : Mostrados())
        if (i->id_venda == venda_principal)
            carregadas.push_back({i->id_vendaitem, i->id_material, i->valor_unitario, i->desconto, i->tamanho});
    LancaPedidoTouch(this, venda_principal, ProjetoAtual().iUsuario, carregadas, b_agrupar_itens_iguais);
    // The total is recomputed before the reload because the reload reads ven_009 again. Both run
    // whatever the outcome of the pad.
    TAcoesMesa::AtualizaTotalMesa(venda_principal);
    RecarregaComanda();
}

void TfrmJuncaoefechamentocomanda::btExcluirClick() {
    if (Mostrados().empty()) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    // Starts as the logged-in user and is the same variable given to the password step, when the
    // setting asks for one, and then to the exclusion screen. A refused password stops before that
    // screen opens.
    int usuario = ProjetoAtual().iUsuario;
    if (b_exige_senha_cancelamento_item_comanda && !ConfirmacaoSenha("b_cancelamento_mesa", usuario)) return;
    if (TelaRegistrada("TfrmControleMesaItensAcoes"))
        AbreTelaModal("TfrmControleMesaItensAcoes", this, {venda_principal, usuario, 3, true, false, 0});
    TAcoesMesa::AtualizaTotalMesa(venda_principal);
    RecarregaComanda();
}

void TfrmJuncaoefechamentocomanda::btTransferirClick() {
    if (Mostrados().empty()) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    // The supervisor with the right to move lines; both totals recomputed when lines moved.
    TAcoesMesa acoes(nullptr);
    // Any result other than 1 leaves the screen as it was, without a reload.
    if (acoes.TransfereItens(venda_principal) != 1) return;
    RecarregaComanda();
}

void TfrmJuncaoefechamentocomanda::btFecharClick() {
    if (Mostrados().empty()) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    // Recomputed before the closing screen opens, so that it starts from the current lines.
    TAcoesMesa::AtualizaTotalMesa(venda_principal);
    if (!TelaRegistrada("TfrmControleMesaFechamento")) return;
    int resultado = 0;
    try {
        resultado = AbreTelaModal("TfrmControleMesaFechamento", this, {venda_principal, true});
    } catch (const EAbort&) {
        return;
    }
    int situacao = 0;
    // The status is read back because the sale may have reached status 1 although the closing
    // screen returned something other than 1. If neither holds, the tab stays loaded. The zero set
    // beforehand covers a lookup that finds nothing.
    BuscaValorInteiro(situacao, "select sit_001 from venda where ven_001 = :v and emp_001 = :emp",
                      {venda_principal, ProjetoAtual().iEmp}, "", false);
    if (resultado == 1 || situacao == 1) LimpaTela();
}

void TfrmJuncaoefechamentocomanda::btPDVClick() {
    if (!TelaRegistrada("TfrmPDV")) return;
    try {
        AbreTelaModal("TfrmPDV", this);
    } catch (const EAbort&) {
    }
    // Runs after an aborted checkout too, as the EAbort is swallowed just above; the screen then
    // waits for a new tab number.
    LimpaTela();
    edComanda->setFocus();
}

// Reads the tab number back by sale id instead of trusting the box, which may hold other text by
// now. Returns false, with the screen emptied, when the sale can no longer be found.
bool TfrmJuncaoefechamentocomanda::RecarregaComanda() {
    std::string numero;
    if (!BuscaValorString(numero, "select ven_026 from venda where ven_001=:venda and emp_001=:emp",
                          {venda_principal, ProjetoAtual().iEmp}, "", false)) {
        Atencao("Não foi possível carregar essa venda!");
        LimpaTela();
        return false;
    }
    // Clearing first sets venda_principal to 0, so CarregaComanda neither reports the tab as
    // already loaded nor asks about replacing it. The number is put back afterwards because the
    // clearing empties the box. If the sale has no lines left, CarregaComanda says so and the
    // screen stays empty, yet the result is still true.
    LimpaTela();
    edComanda->setText(Q(numero));
    CarregaComanda(numero);
    return true;
}

// Returns to the state with no sale, for which venda_principal 0 stands. MostraItens comes last so
// that the grid, the buttons and the totals reflect the emptied list.
void TfrmJuncaoefechamentocomanda::LimpaTela() {
    venda_principal = 0;
    cdsVendaitem.clear();
    edComanda->clear();
    edJuntar->clear();
    MostraItens();
}

// Leaving is confirmed whenever a tab is loaded, even with no join pending; with an empty screen
// it closes at once. SAIR comes through here too, so the question is kept in one place.
void TfrmJuncaoefechamentocomanda::reject() {
    if (venda_principal != 0 &&
        MessageBox("Deseja mesmo sair? Todas as alterações não salvas serão perdidas!", "Atenção",
                   DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return;
    QDialog::reject();
}

}  // namespace vantre
