/*
 * Builds and runs the customer registration screen: a tabbed form bound to one row of the clientes
 * table, with lists of purchases, receivables and credit movements beside it. The constructor lays
 * out the controls, binds each to a column, registers the field rules and the save check, and only
 * then reads the customer. Edits, searches and the CNPJ lookup all write through DefineCampo, so a
 * field rule can fill dependent columns, and the record is stored when the save button calls
 * GravaRegistroCadastro. The read-only lists follow the current cli_001, so AbreListas is called
 * again after actions that change or close the record. Button states come from ValidaBotoes and
 * RegraSituacao, which combine the form state with the customer's status code.
 */
#include "finance/uDetalheCliente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "finance/DAZaConsultaCNPJ.h"
#include "sales/CupomVenda.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Enderecos.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/forms/uCaptcha.h"
#include "shell/forms/uMemo.h"
#include "ui/CliqueGuardado.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"
#include "ui/Edits.h"

namespace vantre {

namespace {

// These texts are the keys under which the two screens are registered. The same constant must
// reach TelaRegistrada and the call that opens the screen, because the constructor hides the
// buttons of a screen whose name is not registered.
constexpr const char* kTelaBairro = "TfrmDetalheBairro";
constexpr const char* kTelaMovimentoConta = "TfrmDetalheClienteMovimentoConta";
constexpr const char* kAtencao = "ATENÇÃO";

// The document text of a receivable: "AV - " for one typed by hand, "VD - " for a sale's.
constexpr const char* kDocumento =
    "case when coalesce(r.conta_avulsa, 0) = 1 or r.id_venda is null then 'AV - ' else 'VD - ' end"
    " || coalesce(r.nota, '')";

}  // namespace

// The order here matters: the access right is checked before any control exists, the controls are
// created before they are bound, and the bindings, rules and save check are all in place before
// AbreRegistro reads the row at the end.
TfrmDetalheCliente::TfrmDetalheCliente(QWidget* owner, int id_cliente) : TfrmModelo(owner) {
    VerificaPermissaoAcesso(PermissaoUsuario("b_acesso_clientes"));
    setObjectName("frmDetalheCliente");
    setWindowTitle("CADASTRO DE CLIENTES");
    CampoChave = "cli_001";
    CampoStatus = "sit_001";
    CampoEmpresa = "emp_001";

    auto* raiz = new QVBoxLayout(pnPrincipal);
    raiz->setContentsMargins(6, 6, 6, 6);
    pgPrincipal = new QTabWidget(pnPrincipal);
    pgPrincipal->setObjectName("pgPrincipal");
    raiz->addWidget(pgPrincipal);

    // The lambdas below capture these four by reference, so a control lands on whichever page
    // novaPagina opened last. A page laid out by other means has to set them itself if it still
    // uses the lambdas.
    QWidget* pagina = nullptr;
    QGridLayout* g = nullptr;
    int linha = 0, coluna = 0;
    // Starts a tab and sends the layout cursor back to its first cell; without the reset the new
    // page would begin at the row where the previous one stopped.
    auto novaPagina = [&](const char* titulo) {
        pagina = new QWidget(pgPrincipal);
        g = new QGridLayout(pagina);
        g->setVerticalSpacing(3);
        pgPrincipal->addTab(pagina, QString::fromUtf8(titulo));
        linha = 0;
        coluna = 0;
    };
    // A caption and its control in the next of the page's three columns.
    auto poe = [&](const char* rotulo, QWidget* w, int largura = 1) {
        // A control too wide for the rest of the row moves to the next one. Each linha takes two
        // grid rows, the caption's and the control's: linha 3 uses grid rows 6 and 7. With coluna
        // at 1 and largura 3, as for the observation edit after the birth date, 1 + 3 exceeds 3
        // and the control starts a new row.
        if (coluna + largura > 3) coluna = 0, ++linha;
        auto* r = new QLabel(QString::fromUtf8(rotulo), pagina);
        g->addWidget(r, linha * 2, coluna, 1, largura);
        g->addWidget(w, linha * 2 + 1, coluna, 1, largura);
        coluna += largura;
        // Wrapping here as well keeps coluna between 0 and 2, so a coluna of 0 tells the later
        // code that the row is fresh.
        if (coluna >= 3) coluna = 0, ++linha;
    };
    auto texto = [&](const char* nome, int tamanho) {
        auto* e = new QLineEdit(pagina);
        e->setObjectName(nome);
        // A tamanho of 0 leaves the edit's default limit alone; it is passed for the code,
        // registration date and status edits.
        if (tamanho) e->setMaxLength(tamanho);
        return e;
    };
    // A line edit and its caption in the next place of the page.
    auto campo = [&](const char* nome, const char* rotulo, int tamanho, int largura = 1) {
        QLineEdit* e = texto(nome, tamanho);
        poe(rotulo, e, largura);
        return e;
    };
    auto lista = [&](const char* nome, const ItensLista& itens) {
        auto* c = new QComboBox(pagina);
        c->setObjectName(nome);
        PreencheLista(c, itens);
        return c;
    };
    auto botao = [&](QWidget* pai, const char* nome, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), pai);
        b->setObjectName(nome);
        // Inside a dialog a push button is auto-default, so Enter in an edit could press one of
        // them; turning that off leaves Enter to the edits.
        b->setAutoDefault(false);
        return b;
    };
    // A code edit with its search button, and the name it stands for.
    auto codigo = [&](QLineEdit*& e, const char* nome, QPushButton*& busca, const char* nomeBusca) {
        // Both pointers are taken by reference, so the members are filled here while the returned
        // container goes to poe. The container's layout is a QHBoxLayout, which the neighbourhood
        // block relies on when it casts it to append two more buttons.
        auto* w = new QWidget(pagina);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        e = new QLineEdit(w);
        e->setObjectName(nome);
        busca = botao(w, nomeBusca, "...");
        busca->setFixedWidth(28);
        h->addWidget(e, 1);
        h->addWidget(busca);
        return w;
    };

    // ---- "DADOS CADASTRAIS " ----
    novaPagina("DADOS CADASTRAIS ");
    edCodigo = campo("edCodigo", "CÓDIGO", 0);
    edDataCadastro = campo("edDataCadastro", "DATA CADASTRO", 0);
    edSituacao = campo("edSituacao", "STATUS", 0);
    edNome = campo("edNome", "NOME / RAZÃO SOCIAL", 80, 2);
    edNomeFantasia = campo("edNomeFantasia", "NOME FANTASIA", 80);
    cbTipoPessoa = lista("cbTipoPessoa", {{"Física", "F"}, {"Jurídica", "J"}});
    poe("TIPO PESSOA", cbTipoPessoa);
    cbSituacaoIE = lista("cbSituacaoIE", {{"Isento", "I"}, {"Contribuinte", "C"}, {"Não contribuinte", "N"}});
    poe("SITUAÇÃO IE", cbSituacaoIE);
    cbSexo = lista("cbSexo", {{"Feminino", "F"}, {"Masculino", "M"}, {"Não se aplica", "N"}});
    poe("SEXO", cbSexo);
    edCPFCNPJ = campo("edCPFCNPJ", "CPF / CNPJ", 18);
    edRGIE = campo("edRGIE", "RG / I.E", 20);
    cbTipoCliente = lista("cbTipoCliente", {{"Sim", "S"}, {"Não", "N"}});
    poe("CLIENTE CONSUMIDOR", cbTipoCliente);
    {
        auto* w = new QWidget(pagina);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        edCEP = new TMaskEdit(w, std::string(MaskCEP));
        edCEP->setObjectName("edCEP");
        btBuscaCEP = botao(w, "btBuscaCEP", "...");
        btBuscaCEP->setFixedWidth(28);
        h->addWidget(edCEP, 1);
        h->addWidget(btBuscaCEP);
        poe("CEP", w);
    }
    edEndereco = campo("edEndereco", "ENDEREÇO", 125, 2);
    edNumero = campo("edNumero", "NÚMERO", 20);
    edComplemento = campo("edComplemento", "COMPLEMENTO", 100);
    edReferencia = campo("edReferencia", "PONTO DE REFERÊNCIA", 80);
    {
        // The neighbourhood needs two buttons more than codigo provides, so they are created on
        // its container and appended to its layout before poe places the whole group in one cell.
        auto* w = codigo(edCodBairro, "edCodBairro", btBuscaBairro, "btBuscaBairro");
        btIncluirBairro = botao(w, "btIncluirBairro", "+");
        btEditarBairro = botao(w, "btEditarBairro", "Editar");
        btIncluirBairro->setFixedWidth(28);
        static_cast<QHBoxLayout*>(w->layout())->addWidget(btIncluirBairro);
        static_cast<QHBoxLayout*>(w->layout())->addWidget(btEditarBairro);
        poe("BAIRRO", w);
    }
    edBairro = campo("edBairro", "", 50);
    poe("CIDADE", codigo(edCodCidade, "edCodCidade", btBuscaCidade, "btBuscaCidade"));
    edCidade = campo("edCidade", "", 100);
    edUF = campo("edUF", "UF", 2);
    edTelefone1 = campo("edTelefone1", "TELEFONE RESIDENCIAL", 20);
    edTelefone2 = campo("edTelefone2", "TELEFONE RESIDENCIAL (2)", 20);
    edCelular1 = campo("edCelular1", "CELULAR 1 (PARA SMS)", 20);
    edCelular2 = campo("edCelular2", "CELULAR ( 2 )", 20);
    edCelular3 = campo("edCelular3", "CELULAR ( 3 )", 20);
    edEmail = campo("edEmail", "EMAIL", 100);
    edCodFidelidade = campo("edCodFidelidade", "CÓD. FIDELIDADE", 100);
    edDataNascimento = new TDateEdit(pagina);
    edDataNascimento->setObjectName("edDataNascimento");
    poe("DATA NASCIMENTO", edDataNascimento);
    edObservacao = campo("edObservacao", "OBSERVAÇÃO", 500, 3);
    {
        // The group boxes take whole cells of the grid by hand, without poe, so a half-filled row
        // has to be closed first or they would be laid over its controls.
        if (coluna) coluna = 0, ++linha;
        auto* conta = new QGroupBox("Conta corrente", pagina);
        conta->setObjectName("gbContaCorrente");
        auto* gc = new QGridLayout(conta);
        lblEmHaver = new QLabel(conta);
        lblEmHaver->setObjectName("lblEmHaver");
        lblSaldoAtual = new QLabel(conta);
        lblSaldoAtual->setObjectName("lblSaldoAtual");
        edLimiteCredito = new TMoneyEdit(conta, 2);
        edLimiteCredito->setObjectName("edLimiteCredito");
        SemNegativo(edLimiteCredito);
        ckLimiteFiado = new QCheckBox("BLOQUEAR FIADO AO ATINGIR LIMITE DE CRÉDITO", conta);
        ckLimiteFiado->setObjectName("ckLimiteFiado");
        btLancarCreditoCC = botao(conta, "btLancarCreditoCC", "Lancar Crédito na conta");
        btLancarDebitoCC = botao(conta, "btLancarDebitoCC", "Lancar Débito na conta");
        gc->addWidget(new QLabel("EM HAVER", conta), 0, 0);
        gc->addWidget(lblEmHaver, 0, 1);
        gc->addWidget(new QLabel("SALDO ATUAL:", conta), 0, 2);
        gc->addWidget(lblSaldoAtual, 0, 3);
        gc->addWidget(new QLabel(QString::fromUtf8("LIMITE DE CRÉDITO:"), conta), 1, 0);
        gc->addWidget(edLimiteCredito, 1, 1);
        gc->addWidget(ckLimiteFiado, 1, 2, 1, 2);
        gc->addWidget(btLancarCreditoCC, 2, 0, 1, 2);
        gc->addWidget(btLancarDebitoCC, 2, 2, 1, 2);
        // The account box covers columns 0 and 1 and both grid rows of this linha; the points box
        // and the two buttons share column 2 beside it through a nested layout.
        g->addWidget(conta, linha * 2, 0, 2, 2);
        auto* pontos = new QGroupBox("Pontos atuais", pagina);
        pontos->setObjectName("gbPontos");
        auto* hp = new QHBoxLayout(pontos);
        lblPontos = new QLabel(pontos);
        lblPontos->setObjectName("lblPontos");
        btPontosMenos = botao(pontos, "btPontosMenos", "-");
        btPontosMais = botao(pontos, "btPontosMais", "+");
        hp->addWidget(lblPontos, 1);
        hp->addWidget(btPontosMenos);
        hp->addWidget(btPontosMais);
        auto* direita = new QVBoxLayout;
        direita->addWidget(pontos);
        btAtivar = botao(pagina, "btAtivar", "Desativar Cliente");
        btAtualizarSintegra = botao(pagina, "btAtualizarSintegra", "Atualizar Sintegra");
        direita->addWidget(btAtivar);
        direita->addWidget(btAtualizarSintegra);
        g->addLayout(direita, linha * 2, 2, 2, 1);
    }

    // ---- "BLOQUEIO" ----
    novaPagina("BLOQUEIO");
    {
        auto* bloqueio = new QGroupBox("Bloquear cliente para delivery", pagina);
        bloqueio->setObjectName("gbBloqueio");
        auto* vb = new QVBoxLayout(bloqueio);
        auto* hb = new QHBoxLayout;
        btBloquear = botao(bloqueio, "btBloquear", "Bloquear cliente");
        btDesbloquear = botao(bloqueio, "btDesbloquear", "Desbloquear cliente");
        hb->addWidget(btBloquear);
        hb->addWidget(btDesbloquear);
        hb->addStretch(1);
        vb->addLayout(hb);
        vb->addWidget(new QLabel("Motivo de bloqueio:", bloqueio));
        mmObsBloqueio = new QPlainTextEdit(bloqueio);
        mmObsBloqueio->setObjectName("mmObsBloqueio");
        vb->addWidget(mmObsBloqueio);
        g->addWidget(bloqueio, 0, 0, 1, 3);
        // The blocking box was put in grid row 0 directly, without moving the cursor. Setting
        // linha to 1 makes poe continue at grid rows 2 and 3, below the box.
        linha = 1;
    }
    edDataConsultaSPC = new TDateEdit(pagina);
    edDataConsultaSPC->setObjectName("edDataConsultaSPC");
    poe("Data consulta SPC/ Serasa", edDataConsultaSPC);
    edDiaVencimento = campo("edDiaVencimento", "Dia vencimento da parcela", 2);
    edDiasAtraso = campo("edDiasAtraso", "Dias de atraso para negativar", 4);
    edDiasAviso = campo("edDiasAviso", "Número de dias para avisar cliente", 4);
    edTaxaJuros = new TMoneyEdit(pagina, 2);
    edTaxaJuros->setObjectName("edTaxaJuros");
    SemNegativo(edTaxaJuros);
    poe("Taxa de juros ao mês (vazio = Padrão sistema)", edTaxaJuros);
    cbSituacaoSPC = lista("cbSituacaoSPC",
                          {{"Aprovado", 1}, {"Em observacao", 2}, {"Inativo", 3}, {"Spc", 4}, {"Bloqueado", 5}});
    poe("Situação cadastral do cliente", cbSituacaoSPC);
    // Gives the spare height to an empty row below the last control, so the fields stay together
    // at the top. Here linha ends at 3, so the stretch goes to row 8 while the controls end at row
    // 5.
    g->setRowStretch(linha * 2 + 2, 1);

    // ---- "DADOS ADICIONAIS" ----
    novaPagina("DADOS ADICIONAIS");
    edMae = campo("edMae", "Filiação Mãe", 80);
    edPai = campo("edPai", "Filiação Pai", 80);
    edProfissao = campo("edProfissao", "Profissão", 80);
    cbEstadoCivil = lista("cbEstadoCivil", {{"Solteiro(a)", "Solteiro(a)"}, {"Casado(a)", "Casado(a)"},
                                            {"Divorciado(a)", "Divorciado(a)"}, {"Viúvo(a)", "Viúvo(a)"},
                                            {"Separado(a)", "Separado(a)"}});
    poe("Estado Civil", cbEstadoCivil);
    edConjuge = campo("edConjuge", "Cônjuge", 80, 2);
    mmObservacoes = new QPlainTextEdit(pagina);
    mmObservacoes->setObjectName("mmObservacoes");
    poe("Observações", mmObservacoes, 3);
    g->setRowStretch(linha * 2 + 2, 1);

    // ---- "MOVIMENTO FINANCEIRO" ----
    auto grade = [&](QWidget* pai, const char* nome) {
        auto* d = new TDataGrid(pai);
        d->setObjectName(nome);
        d->SetColumnsFitWidth(true);
        return d;
    };
    {
        // This page has its own two-column grid and does not go through novaPagina, so g still
        // points to the previous page's layout. The poe lambda must not be used from here on.
        pagina = new QWidget(pgPrincipal);
        pgPrincipal->addTab(pagina, "MOVIMENTO FINANCEIRO");
        auto* gm = new QGridLayout(pagina);
        gm->addWidget(new QLabel(QString::fromUtf8("HISTÓRICO DE COMPRAS"), pagina), 0, 0);
        gm->addWidget(new QLabel(QString::fromUtf8("PRODUTOS COMPRADOS (TODAS AS NOTAS)"), pagina), 0, 1);
        grdFinanceiro = grade(pagina, "grdFinanceiro");
        grdProdutos = grade(pagina, "grdProdutos");
        gm->addWidget(grdFinanceiro, 1, 0);
        gm->addWidget(grdProdutos, 1, 1);
        lblTotal = new QLabel(pagina);
        lblTotal->setObjectName("lblTotal");
        auto* ht = new QHBoxLayout;
        ht->addWidget(new QLabel("Total:", pagina));
        ht->addWidget(lblTotal);
        ht->addStretch(1);
        gm->addLayout(ht, 2, 0);
        auto* contas = new QTabWidget(pagina);
        contas->setObjectName("pgContas");
        grdReceber = grade(contas, "grdReceber");
        grdRecebidas = grade(contas, "grdRecebidas");
        contas->addTab(grdReceber, "Contas a receber");
        contas->addTab(grdRecebidas, "Contas recebidas");
        gm->addWidget(contas, 3, 0, 1, 2);
    }
    grdHaver = grade(pgPrincipal, "grdHaver");
    pgPrincipal->addTab(grdHaver, QString::fromUtf8("HISTÓRICO HAVER"));
    pmReimprimir = new QMenu(this);
    pmReimprimir->setObjectName("pmReimprimir");
    QAction* reimprimir = pmReimprimir->addAction("REIMPRIMIR CUPOM");
    connect(reimprimir, &QAction::triggered, this, [this] { RunGuarded([this] { ReimprimirCupomClick(); }); });
    // One menu serves both grids, and its action takes no argument telling which grid was clicked:
    // ReimprimirCupomClick reads the purchase and product lists whichever of the two opened it.
    for (TDataGrid* d : {grdFinanceiro, grdHaver}) {
        d->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the grid's coordinates and the popup needs screen coordinates,
        // hence the mapping through the viewport.
        connect(d, &QWidget::customContextMenuRequested, this,
                [this, d](const QPoint& p) { pmReimprimir->popup(d->viewport()->mapToGlobal(p)); });
    }
    // Keeps the dataset cursor on the row selected in the grid, since ReimprimirCupomClick reads
    // id_situacao from the dataset and not from the grid. The range test covers a grid with no
    // current row and a signal for a row the list no longer has.
    connect(grdFinanceiro, &TDataGrid::CurrentRowChanged, this, [this](int linha) {
        if (linha >= 0 && linha < qrfinanceiro.RecordCount()) qrfinanceiro.SetRecNo(linha);
        // The product query is filtered by customer and company only, so changing the purchase
        // re-reads the same set of products. The flag is switched on at the end of the
        // constructor, after the lists have been opened for the first time.
        if (bAtualiza_Prod_Comprados) RunGuarded([this] { ReabreQuery(qrProdutoscomprados); grdProdutos->Model().Reload(); });
    });

    // ---- the bottom row, right to left ----
    btNovoSintegra = AdicionaBotao("btNovoSintegra", "Novo Sintegra (F1)");
    btNovo = AdicionaBotao("btNovo", "Novo (F2)");
    btEditar = AdicionaBotao("btEditar", "Editar (F3)");
    btExcluir = AdicionaBotao("btExcluir", "Excluir (F4)");
    btSalvar = AdicionaBotao("btSalvar", "Salvar (F5)");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar (F6)");

    // These three handlers return a bool for callers in code; the lambda drops it, as a click has
    // no use for the result.
    connect(btNovo, &QPushButton::clicked, this, [this] { RunGuarded([this] { btNovoClick(); }); });
    connect(btEditar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btEditarClick(); }); });
    connect(btSalvar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSalvarClick(); }); });
    LigarClique(btCancelar, this, &TfrmDetalheCliente::btCancelarClick);
    LigarClique(btExcluir, this, &TfrmDetalheCliente::btExcluirClick);
    LigarClique(btNovoSintegra, this, &TfrmDetalheCliente::btNovoSintegraClick);
    LigarClique(btAtualizarSintegra, this, &TfrmDetalheCliente::btAtualizarSintegraClick);
    LigarClique(btAtivar, this, &TfrmDetalheCliente::btAtivarClick);
    LigarClique(btBloquear, this, &TfrmDetalheCliente::btBloquearClick);
    LigarClique(btDesbloquear, this, &TfrmDetalheCliente::btDesbloquearClick);
    LigarClique(btPontosMais, this, &TfrmDetalheCliente::btPontosMaisClick);
    LigarClique(btPontosMenos, this, &TfrmDetalheCliente::btPontosMenosClick);
    LigarClique(btIncluirBairro, this, &TfrmDetalheCliente::btIncluirBairroClick);
    LigarClique(btEditarBairro, this, &TfrmDetalheCliente::btEditarBairroClick);
    LigarClique(btLancarCreditoCC, this, &TfrmDetalheCliente::btLancarCreditoCCClick);
    LigarClique(btLancarDebitoCC, this, &TfrmDetalheCliente::btLancarDebitoCCClick);
    LigarClique(btBuscaCEP, this, &TfrmDetalheCliente::acBuscaCEP);
    LigarClique(btBuscaCidade, this, &TfrmDetalheCliente::acBuscaCidade);
    LigarClique(btBuscaBairro, this, &TfrmDetalheCliente::acBuscaBairro);

    // The screens of other folders, offered once they are there.
    for (QPushButton* b : {btIncluirBairro, btEditarBairro}) b->setVisible(TelaRegistrada(kTelaBairro));
    for (QPushButton* b : {btLancarCreditoCC, btLancarDebitoCC}) b->setVisible(TelaRegistrada(kTelaMovimentoConta));
    // The result may be null when no lookup is set up, so both lookup buttons and ChamaCaptcha
    // test it before use.
    DAZaConsultaCNPJ = CriaConsultaCNPJ();

    // ---- the row ----
    Tabela = "clientes";
    // The left joins keep the customer visible when its city or one of its users is not found. The
    // situacao text, the city name cid_002 and the two user names come from joins or functions,
    // not from columns of clientes, while the other columns are read from the row itself.
    SqlSelect =
        "select c.cli_001, c.emp_001, c.cli_002, c.cli_003, c.cli_004, c.cli_005, c.cli_006, c.cli_007, c.cli_008,"
        " c.cli_009, c.cep_002, c.cep_004, c.cep_003, c.bai_001, c.cid_001, c.cidade_desc, c.uf, c.cli_012, c.cli_013,"
        " c.celular1, c.celular2, c.cli_014, c.email, c.observacao, c.codigo_fidelidade, c.data_nascimento,"
        " c.dat_001_1, c.usu_001_1, c.usu_001_2, c.dat_001_2, c.sit_001,"
        " cast(fn_situacoes(c.sit_001) as varchar(40)) as situacao, c.tipo_pessoa, c.situacao_ie, c.sexo,"
        " c.tipo_cliente, c.saldo_atual, c.em_haver, c.limite_credito, c.b_limite_fiado, c.pontos_atuais,"
        " c.obs_bloqueio, c.data_consulta_spc, c.dia_vencimento, c.num_dias_atraso, c.num_dias_aviso, c.taxa_juros,"
        " c.id_situacao_spc, c.filiacao_mae, c.filiacao_pai, c.nome_conjuge, c.profissao, c.estado_civil, c.ram_001,"
        " c.for_001, c.con_001, c.cli_017, d.cid_002, u1.usu_002 as inclusao, u2.usu_002 as edicao"
        " from clientes c left join cidades d on d.cid_001 = c.cid_001"
        " left join usuarios u1 on u1.usu_001 = c.usu_001_1 left join usuarios u2 on u2.usu_001 = c.usu_001_2"
        " where c.cli_001 = :cli_001 and c.emp_001 = :id_empresa";
    Vincula(edCodigo, "cli_001", "CÓDIGO").Exibe();
    Vincula(edDataCadastro, "dat_001_1", "DATA CADASTRO").Exibe();
    Vincula(edSituacao, "situacao", "STATUS").Exibe();
    Vincula(edNome, "cli_002", "NOME / RAZÃO SOCIAL").CaixaAlta();
    Vincula(edNomeFantasia, "cli_003", "NOME FANTASIA");
    Vincula(cbTipoPessoa, "tipo_pessoa", "TIPO PESSOA");
    Vincula(cbSituacaoIE, "situacao_ie", "SITUAÇÃO IE");
    Vincula(cbSexo, "sexo", "SEXO");
    Vincula(edCPFCNPJ, "cli_004", "CPF / CNPJ");
    Vincula(edRGIE, "cli_005", "RG / I.E");
    Vincula(cbTipoCliente, "tipo_cliente", "CLIENTE CONSUMIDOR");
    Vincula(edCEP, "cep_002", "CEP");
    Vincula(edEndereco, "cep_004", "ENDEREÇO").CaixaAlta();
    Vincula(edNumero, "cli_008", "NÚMERO");
    Vincula(edComplemento, "cli_009", "COMPLEMENTO");
    // The neighbourhood, like the city, is held twice in the row: a code the user types or
    // searches for, and a name shown beside it. The rules of bai_001 and cid_001 keep the name in
    // step with the code.
    Vincula(edCodBairro, "bai_001", "BAIRRO");
    Vincula(edBairro, "cep_003", "BAIRRO").Exibe();
    Vincula(edCodCidade, "cid_001", "CIDADE");
    Vincula(edCidade, "cidade_desc", "CIDADE").Exibe();
    Vincula(edUF, "uf", "UF").Exibe();
    Vincula(edReferencia, "cli_007", "PONTO DE REFERÊNCIA");
    Vincula(edTelefone1, "cli_012", "TELEFONE RESIDENCIAL");
    Vincula(edTelefone2, "cli_013", "TELEFONE RESIDENCIAL (2)");
    Vincula(edCelular1, "celular1", "CELULAR 1 (PARA SMS)");
    Vincula(edCelular2, "celular2", "CELULAR ( 2 )");
    Vincula(edCelular3, "cli_014", "CELULAR ( 3 )");
    Vincula(edEmail, "email", "EMAIL");
    Vincula(edObservacao, "observacao", "OBSERVAÇÃO");
    Vincula(edCodFidelidade, "codigo_fidelidade", "CÓD. FIDELIDADE");
    Vincula(edDataNascimento, "data_nascimento", "DATA NASCIMENTO");
    Vincula(lblEmHaver, "em_haver").Mascara("#,##0.00");
    Vincula(lblSaldoAtual, "saldo_atual").Mascara("#,##0.00");
    Vincula(edLimiteCredito, "limite_credito", "LIMITE DE CRÉDITO:");
    Vincula(ckLimiteFiado, "b_limite_fiado", "BLOQUEAR FIADO AO ATINGIR LIMITE DE CRÉDITO");
    Vincula(lblPontos, "pontos_atuais");
    // The reason is not typed in this box: btBloquearClick asks for it in a dialog and
    // btDesbloquearClick empties it, together with the status change it explains.
    Vincula(mmObsBloqueio, "obs_bloqueio", "Motivo de bloqueio:").Exibe();
    Vincula(edDataConsultaSPC, "data_consulta_spc", "Data consulta SPC/ Serasa");
    Vincula(edDiaVencimento, "dia_vencimento", "Dia vencimento da parcela");
    Vincula(edDiasAtraso, "num_dias_atraso", "Dias de atraso para negativar");
    Vincula(edDiasAviso, "num_dias_aviso", "Número de dias para avisar cliente");
    Vincula(edTaxaJuros, "taxa_juros", "Taxa de juros ao mês");
    Vincula(cbSituacaoSPC, "id_situacao_spc", "Situação cadastral do cliente");
    Vincula(edMae, "filiacao_mae", "Filiação Mãe");
    Vincula(edPai, "filiacao_pai", "Filiação Pai");
    Vincula(edProfissao, "profissao", "Profissão");
    Vincula(cbEstadoCivil, "estado_civil", "Estado Civil");
    Vincula(edConjuge, "nome_conjuge", "Cônjuge");
    // Second control on the observacao column, which the edit on the first page is bound to as
    // well.
    Vincula(mmObservacoes, "observacao", "Observações");
    Referencia("venda", "cli_001", "emp_001");
    Referencia("creceber", "id_cliente", "id_empresa");
    Referencia("movimentocontacliente", "id_cliente", "id_empresa");

    // Kept by the account movements of sales and receipts, never here.
    NaoGrava("saldo_atual");
    // A new customer starts with the 0.0 that NovoRegistro puts here; an edit of an existing one
    // does not write the column.
    SoInclusao("em_haver");
    // The insert leaves the registration time to the database's clock.
    NaoGrava("dat_001_1");
    Incremental("pontos_atuais");

    // Typing the name replaces the trade name too. Code that sets both must therefore set cli_002
    // first and cli_003 after it, as PreencheSintegra does, or the trade name is lost.
    RegraCampo("cli_002", [this] {
        if (EmEdicao()) DefineCampo("cli_003", Campo("cli_002"));
    });
    // A postal code that is not found leaves the address as it was. When one is found, the city
    // code goes first because its own rule also writes the city name; the name that came with the
    // postal code is written last and stays.
    RegraCampo("cep_002", [this] {
        TEnderecoCEP e;
        if (!LocalizaCEP(Campo("cep_002").AsString(), e)) return;
        if (e.id_cidade > 0) DefineCampo("cid_001", e.id_cidade);
        DefineCampo("cep_004", e.logradouro);
        DefineCampo("cidade_desc", e.cidade);
    });
    // The empty test also ends the rule when it is run again by its own clearing of an unknown
    // code. The company is part of the search, so a code that exists only in another company is
    // refused and cleared.
    RegraCampo("bai_001", [this] {
        if (Campo("bai_001").IsEmpty()) return;
        std::string nome;
        if (!BuscaValorString(nome, "select bai_002 from bairro where bai_001 = :bairro and emp_001 = :emp",
                              {Campo("bai_001"), ProjetoAtual().iEmp}, "Bairro", true)) {
            DefineCampo("bai_001", Null);
            return;
        }
        DefineCampo("cep_003", nome);
    });
    RegraCampo("cid_001", [this] { RegraCidade(*this, "cid_001", "cidade_desc", "uf"); });
    RegraCampo("cli_004", [this] {
        // The characters of the number: its digits, and the letters of an alphanumeric CNPJ.
        const std::string numero = CNPJCPFSemMascara(Campo("cli_004").AsString());
        if (numero.empty()) return;
        // Another customer of the company with the same number, however it was written.
        std::string outro;
        // Both sides are reduced to letters and digits and compared in upper case, so
        // 111.222.333-44 typed now matches 11122233344 stored earlier. The customer's own code is
        // excluded; an unsaved one has code 0 or none and is compared with every row of the
        // company. Of several matches, the one with the lowest code is shown.
        if (!BuscaValorString(outro,
                              "select cli_001 || ' - ' || cli_002 from clientes where emp_001 = :emp and"
                              " cli_001 <> :cliente and upper(regexp_replace(cli_004, '[^0-9A-Za-z]', '', 'g')) ="
                              " upper(:numero) order by cli_001 limit 1",
                              {ProjetoAtual().iEmp, Campo("cli_001").IsEmpty() ? Variant(0) : Campo("cli_001"), numero},
                              "", false))
            return;
        // Anything but Yes clears the field. Callers that set cli_004 from code must look at it
        // again afterwards, as both lookup buttons do.
        if (MessageBox("O CPF/CNPJ informado já está cadastrado para o cliente: \r\n" + outro + "\r\n" +
                           "Deseja continuar com o registro mesmo assim?",
                       "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
            DefineCampo("cli_004", Null);
    });
    RegraCampo("tipo_pessoa", [this] {
        // The defaults follow the person type only while inserting, so changing the type of a
        // saved customer does not overwrite its choices. A legal person becomes a taxpayer "C"
        // with sexo "N"; a natural person becomes "N", and sexo changes to "F" only if it was
        // still "N".
        if (Estado() == TEstado::Inserindo) {
            if (Campo("tipo_pessoa").AsString() == "J") {
                DefineCampo("situacao_ie", "C");
                DefineCampo("sexo", "N");
            } else if (Campo("tipo_pessoa").AsString() == "F") {
                DefineCampo("situacao_ie", "N");
                if (Campo("sexo").AsString() == "N") DefineCampo("sexo", "F");
            }
        }
        AtualizaBotaoSintegra();
    });
    RegraCampo("sit_001", [this] { RegraSituacao(); });
    RegraCampo("pontos_atuais", [this] { lblPontos->setText(QString::fromStdString(Campo("pontos_atuais").AsString())); });
    // The checks stop at the first refusal. The name is required of everyone, and blanks alone do
    // not count as a name. CPF/CNPJ and RG/IE are required only with situacao_ie "C": a legal
    // person being inserted gets that value from the rule above, so it needs both numbers unless
    // the user changes it.
    Verificacao([this] {
        if (Trim(Campo("cli_002").AsString()).empty())
            return Recusa("PREENCHA O CAMPO NOME/RAZÃO SOCIAL!", edNome, kAtencao, DialogIcon::Information);
        if (Campo("situacao_ie").AsString() == "C") {
            if (Trim(Campo("cli_004").AsString()).empty())
                return Recusa("PREENCHA O CPF/CNPJ!", edCPFCNPJ, kAtencao, DialogIcon::Information);
            if (Trim(Campo("cli_005").AsString()).empty())
                return Recusa("PREENCHA O RG/IE!", edRGIE, kAtencao, DialogIcon::Information);
        }
        return true;
    });

    resize(1000, 680);
    // The record has to be read before the lists, because AbreListas takes the customer code from
    // it.
    AbreRegistro(id_cliente);
    AbreListas();
    bAtualiza_Prod_Comprados = true;
}

TfrmDetalheCliente::~TfrmDetalheCliente() = default;

// ---- state ----

void TfrmDetalheCliente::ValidaBotoes() {
    // Maps the form state to the buttons. Without a record only the two "new" buttons stay
    // available while browsing; during an edit or insertion they give way to save, cancel and the
    // searches. The account entries need a browsed record because they re-read it afterwards,
    // which would drop unsaved edits. Points change only in an edit, not in an insertion.
    const TEstado e = Estado();
    const bool linha = TemRegistro();
    const bool edicao = e == TEstado::Editando || e == TEstado::Inserindo;
    const bool navegando = e == TEstado::Navegando;
    btNovo->setEnabled(!edicao);
    btNovoSintegra->setEnabled(!edicao);
    btEditar->setEnabled(navegando && linha);
    btExcluir->setEnabled(navegando && linha);
    btSalvar->setEnabled(edicao);
    btCancelar->setEnabled(edicao);
    btLancarCreditoCC->setEnabled(navegando && linha);
    btLancarDebitoCC->setEnabled(navegando && linha);
    btPontosMais->setEnabled(e == TEstado::Editando);
    btPontosMenos->setEnabled(e == TEstado::Editando);
    for (QPushButton* b : {btIncluirBairro, btEditarBairro, btBuscaBairro, btBuscaCEP, btBuscaCidade})
        b->setEnabled(edicao);
    // Called last, since the activate, block and unblock buttons depend on the status code as well
    // as on the form state.
    RegraSituacao();
}

// The status codes follow from the buttons: 4 is active, 3 inactive and 5 blocked. From 4 the
// customer can be deactivated or blocked, from 3 only activated, and from 5 only unblocked, so a
// blocked customer has to return to 4 before it can be deactivated. It runs after reading, on each
// status change and from ValidaBotoes.
void TfrmDetalheCliente::RegraSituacao() {
    const bool edicao = EmEdicao() && TemRegistro();
    const Variant situacao = TemRegistro() ? Campo("sit_001") : Variant(Null);
    // No record or an empty status counts as 0, which matches none of the codes and leaves the
    // three buttons disabled.
    const int s = situacao.IsEmpty() ? 0 : situacao.AsInteger();
    btAtivar->setText(s == 3 ? "Ativar Cliente" : "Desativar Cliente");
    btAtivar->setEnabled(edicao && (s == 3 || s == 4));
    btBloquear->setEnabled(edicao && s == 4);
    btDesbloquear->setEnabled(edicao && s == 5);
    if (!situacao.IsEmpty() && EmEdicao()) {
        std::string texto;
        BuscaValorString(texto, "select cast(fn_situacoes(:s) as varchar(100))", {s}, "", false);
        // The description is written only when it differs, so refreshing the buttons does not
        // touch a field that already holds the right text.
        if (texto != Campo("situacao").AsString()) DefineCampo("situacao", texto);
    }
}

void TfrmDetalheCliente::AtualizaBotaoSintegra() {
    // The lookup is by CNPJ, which only legal persons have, so the button disappears for the other
    // person type and when no record is open.
    btAtualizarSintegra->setVisible(TemRegistro() && Campo("tipo_pessoa").AsString() == "J");
}

// Values of a customer not saved yet. The code 0 stands for "no code", the company is the current
// one, and the registration date is for display only, as the column is excluded from writing.
void TfrmDetalheCliente::NovoRegistro() {
    DefineCampo("emp_001", ProjetoAtual().iEmp);
    DefineCampo("cli_001", 0);
    // Set before tipo_pessoa on purpose to leave the last word to that field's rule: when it runs
    // during the insertion with "F", it turns this "N" into "F" and sets situacao_ie to "N".
    DefineCampo("sexo", "N");
    DefineCampo("tipo_pessoa", "F");
    DefineCampo("tipo_cliente", "S");
    DefineCampo("b_limite_fiado", true);
    DefineCampo("dat_001_1", DateOf(Clock::Now()));
    DefineCampo("id_situacao_spc", 1);
    DefineCampo("em_haver", 0.0);
    DefineCampo("pontos_atuais", 0);
}

void TfrmDetalheCliente::AposLeitura() {
    AtualizaBotaoSintegra();
    RegraSituacao();
}

void TfrmDetalheCliente::AposGravacao(bool) {
    // Leaves the code of the saved customer in a property, where whoever opened the screen can
    // read it without knowing this class.
    setProperty("id_cliente", Campo("cli_001").AsInteger());
    AbreListas();
}

void TfrmDetalheCliente::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    pgPrincipal->setCurrentIndex(0);
    edNome->setFocus();
    AtualizaBotaoSintegra();
}

// F1 to F6 press the buttons of the bottom row and so obey the same enabled state. The key is
// accepted even when its button is disabled, so it does not travel on to the base class or the
// parent; the remaining keys go to the base form.
void TfrmDetalheCliente::keyPressEvent(QKeyEvent* event) {
    QPushButton* botao = nullptr;
    switch (event->key()) {
        case Qt::Key_F1: botao = btNovoSintegra; break;
        case Qt::Key_F2: botao = btNovo; break;
        case Qt::Key_F3: botao = btEditar; break;
        case Qt::Key_F4: botao = btExcluir; break;
        case Qt::Key_F5: botao = btSalvar; break;
        case Qt::Key_F6: botao = btCancelar; break;
        default: break;
    }
    if (!botao) {
        TfrmModelo::keyPressEvent(event);
        return;
    }
    if (botao->isEnabled() && botao->isVisible()) botao->click();
    event->accept();
}

// ---- the buttons ----

bool TfrmDetalheCliente::btNovoClick() {
    if (!btNovo->isEnabled()) return false;
    NovoRegistroCadastro();
    pgPrincipal->setCurrentIndex(0);
    edNome->setFocus();
    // The new record has code 0, so re-reading the lists clears away the previous customer's
    // history.
    AbreListas();
    return true;
}

bool TfrmDetalheCliente::btEditarClick() {
    if (!btEditar->isEnabled()) return false;
    EditaRegistro();
    return true;
}

bool TfrmDetalheCliente::btSalvarClick() {
    if (!EmEdicao()) return false;
    pgPrincipal->setCurrentIndex(0);
    // Moving the focus makes the edit being typed in finish its editing before the record is
    // written. With F5 this would not happen by itself, because a click made from code does not
    // move the focus.
    btSalvar->setFocus();
    return GravaRegistroCadastro();
}

void TfrmDetalheCliente::btCancelarClick() {
    // The focus leaves the current edit while the record is still in edition, so whatever that
    // edit delivers on leaving is dropped by the cancellation that follows.
    btCancelar->setFocus();
    CancelaRegistro();
    AbreListas();
}

void TfrmDetalheCliente::btExcluirClick() {
    if (!btExcluir->isEnabled()) return;
    if (MessageBox("Confirma a exclusão do registro? Esta ação não pode ser desfeita", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) == DialogResult::Yes)
        ExcluiRegistro();
    // Whatever the answers, no customer is shown afterwards.
    FechaRegistro();
    // With the record closed the lists are opened for customer 0, which removes the history of the
    // one just shown.
    AbreListas();
}

// Switches between active and inactive in the record only; the change reaches the table when the
// user saves, and cancelling undoes it. Setting sit_001 runs RegraSituacao, which changes the
// button's caption and the status text.
void TfrmDetalheCliente::btAtivarClick() {
    if (!btAtivar->isEnabled()) return;
    const int s = Campo("sit_001").AsInteger();
    if (s == 3) DefineCampo("sit_001", 4);
    else if (s == 4) DefineCampo("sit_001", 3);
}

void TfrmDetalheCliente::btBloquearClick() {
    if (!btBloquear->isEnabled()) return;
    std::string motivo;
    SolicitaJustificativa("Motivo de bloqueio de cliente", "Cliente", Campo("cli_001").AsString(), motivo);
    // A reason is compulsory: closing the dialog without one, or typing only blanks, leaves the
    // customer as it was.
    if (Trim(motivo).empty()) return;
    DefineCampo("sit_001", 5);
    DefineCampo("obs_bloqueio", motivo);
}

void TfrmDetalheCliente::btDesbloquearClick() {
    if (!btDesbloquear->isEnabled()) return;
    if (MessageBox("Confirma o desbloqueio do cliente?", "Atenção", DialogIcon::Question, DialogButtons::YesNo) !=
        DialogResult::Yes)
        return;
    // Unblocking always returns the customer to the active status and erases the reason, so the
    // reason is present only while it applies. Both changes wait for the save.
    DefineCampo("sit_001", 4);
    DefineCampo("obs_bloqueio", "");
}

void TfrmDetalheCliente::btPontosMaisClick() {
    if (btPontosMais->isEnabled()) DefineCampo("pontos_atuais", Campo("pontos_atuais").AsInteger() + 1);
}

void TfrmDetalheCliente::btPontosMenosClick() {
    if (btPontosMenos->isEnabled()) DefineCampo("pontos_atuais", Campo("pontos_atuais").AsInteger() - 1);
}

// Opens the neighbourhood screen with code 0, for a new one, and then the search, where the user
// picks the neighbourhood just created. The screen does not hand its code back, so without the
// search bai_001 would keep its old value.
void TfrmDetalheCliente::btIncluirBairroClick() {
    if (!btIncluirBairro->isEnabled() || !TelaRegistrada(kTelaBairro)) return;
    AbreTelaModal(kTelaBairro, this, {0});
    acBuscaBairro();
}

void TfrmDetalheCliente::btEditarBairroClick() {
    if (!btEditarBairro->isEnabled() || !TelaRegistrada(kTelaBairro) || Campo("bai_001").AsInteger() <= 0) return;
    std::unique_ptr<QDialog> tela = CriaTela(kTelaBairro, this, {Campo("bai_001")});
    if (!tela) return;
    // Puts the screen in edit mode before it is shown. The method is found by its name at run
    // time, so renaming it, or making it neither a slot nor invokable, still compiles and just
    // opens the screen without editing.
    QMetaObject::invokeMethod(tela.get(), "btEditarClick", Qt::DirectConnection);
    ExibeModal(*tela, kTelaBairro);
    std::string nome;
    // The code has not changed, so the rule of bai_001 has no reason to run; the name is read
    // again here to pick up what was edited in the other screen.
    BuscaValorString(nome, "select bai_002 from bairro where emp_001 = :emp and bai_001 = :bairro",
                     {ProjetoAtual().iEmp, Campo("bai_001")}, "", false);
    DefineCampo("cep_003", nome);
}

// Opens the account movement screen for the current customer, with "C" for a credit or "D" for a
// debit. The cash register check comes first, before the user can type anything.
void TfrmDetalheCliente::LancaContaCorrente(const std::string& tipo) {
    if (!TemRegistro() || !TelaRegistrada(kTelaMovimentoConta)) return;
    VerificaCaixaAberto();
    AbreTelaModal(kTelaMovimentoConta, this, {Campo("cli_001"), tipo});
    // The movement changes the balances in the database, outside this form, so the record is read
    // again to show them and the lists to include the new entry.
    AbreRegistro(Campo("cli_001").AsInteger());
    AbreListas();
}

void TfrmDetalheCliente::btLancarCreditoCCClick() {
    if (btLancarCreditoCC->isEnabled()) LancaContaCorrente("C");
}

void TfrmDetalheCliente::btLancarDebitoCCClick() {
    if (btLancarDebitoCC->isEnabled()) LancaContaCorrente("D");
}

// Registers a legal person from its CNPJ. The questions that can end the action come before
// NovoRegistroCadastro, so giving up or leaving the number blank keeps the customer on screen.
void TfrmDetalheCliente::btNovoSintegraClick() {
    if (!btNovoSintegra->isEnabled()) return;
    if (!DAZaConsultaCNPJ) {
        MessageBox(kMsgConsultaCNPJNaoConfigurada, "Atenção", DialogIcon::Warning);
        return;
    }
    std::string cnpj;
    if (!GetDialogs().InputQuery("Informe o CNPJ", "CNPJ:", cnpj)) return;
    if (Trim(cnpj).empty()) {
        MessageBox("CNPJ não informado!", "Atenção", DialogIcon::Warning);
        return;
    }
    NovoRegistroCadastro();
    // The person type goes first so that its rule gives the taxpayer defaults of a legal person
    // before the number and the looked-up data arrive.
    DefineCampo("tipo_pessoa", "J");
    DefineCampo("cli_004", cnpj);
    // The duplicate question of the CPF/CNPJ answered other than Yes ends the action.
    if (Campo("cli_004").IsEmpty()) return;
    sCaptcha.clear();
    // A captcha closed without an answer is not an error: the insertion goes on with the CNPJ
    // filled and the cursor in the name, for typing by hand. Only an answered captcha followed by
    // a failed lookup returns here, with the new record still open.
    if (ChamaCaptcha() && !ConsultaSintegra()) return;
    pgPrincipal->setCurrentIndex(0);
    edNome->setFocus();
}

void TfrmDetalheCliente::btAtualizarSintegraClick() {
    if (!EmEdicao()) return;
    if (!DAZaConsultaCNPJ) {
        MessageBox(kMsgConsultaCNPJNaoConfigurada, "Atenção", DialogIcon::Warning);
        return;
    }
    // Takes the number as it stands on screen, even if the edit has not delivered it yet. This
    // runs the duplicate rule, which may clear the field, hence the test that follows.
    DefineCampo("cli_004", edCPFCNPJ->text().toStdString());
    if (Trim(Campo("cli_004").AsString()).empty()) return;
    if (MessageBox("Confirma a atualização dos dados do cliente com os dados do Sintegra?", "ATENÇÃO",
                   DialogIcon::Question, DialogButtons::YesNo, DialogResult::No) != DialogResult::Yes)
        return;
    sCaptcha.clear();
    if (ChamaCaptcha()) ConsultaSintegra();
}

namespace {

// The captcha dialog's source: the lookup's picture, the answer into the screen's field.
class FonteCaptchaCliente : public FonteCaptcha {
public:
    // Keeps references to the lookup and to the answer field, so it must not outlive either.
    // ChamaCaptcha makes it a local declared before the dialog, so it is destroyed after the
    // dialog that uses it.
    FonteCaptchaCliente(TDAZaConsultaCNPJ& consulta, std::string& resposta) : consulta_(consulta), resposta_(resposta) {}
    std::string NovaImagem() override {
        std::string imagem;
        // If the lookup does not fill in a picture, an empty string is returned to the dialog.
        consulta_.Captcha(imagem);
        return imagem;
    }
    void DefineResposta(const std::string& resposta) override { resposta_ = resposta; }

private:
    TDAZaConsultaCNPJ& consulta_;
    std::string& resposta_;
};

}  // namespace

// Shows the captcha and tells whether it was answered. The answer does not come from the dialog's
// result but through DefineResposta into sCaptcha, which is emptied first so that an old answer
// cannot pass for a new one.
bool TfrmDetalheCliente::ChamaCaptcha() {
    sCaptcha.clear();
    if (!DAZaConsultaCNPJ) return false;
    FonteCaptchaCliente fonte(*DAZaConsultaCNPJ, sCaptcha);
    TfrmCaptcha captcha(this, fonte);
    captcha.setObjectName("TfrmCaptcha");
    ExibeModal(captcha, "TfrmCaptcha");
    return !sCaptcha.empty();
}

// A refusal by the lookup and an exception, from it or from filling the fields, end in the same
// message and a false result. Fields filled before an exception keep their new values in the
// record being edited. Callers need a lookup object, which ChamaCaptcha has already checked.
bool TfrmDetalheCliente::ConsultaSintegra() {
    bool ok = false;
    try {
        ok = DAZaConsultaCNPJ->Consulta(Campo("cli_004").AsString(), sCaptcha, true);
        if (ok) PreencheSintegra();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) MessageBox("Erro ao consultar SINTEGRA.\rTente Novamente!", "Atenção", DialogIcon::Warning);
    return ok;
}

void TfrmDetalheCliente::PreencheSintegra() {
    const TDAZaConsultaCNPJ& c = *DAZaConsultaCNPJ;
    // The order counts because the field rules run in between. The name's rule copies it to
    // cli_003, so the trade name follows it; the rule of cep_002 comes after the street, so a
    // postal code that is found replaces the street with its own.
    DefineCampo("cli_002", c.RazaoSocial);
    DefineCampo("cli_003", c.Fantasia);
    DefineCampo("cep_004", c.Endereco);
    DefineCampo("cli_008", c.Numero);
    DefineCampo("cep_002", c.CEP);
    DefineCampo("uf", c.UF);
    // Up to two numbers, at characters 1 to 14 and 18 to 31, each without blanks.
    auto fone = [&](size_t inicio) {
        // Cuts by position: "(00) 1111-2222 / (00) 3333-4444" gives (00)1111-2222 from 0 and
        // (00)3333-4444 from 17. The size test is needed because substr throws when the start lies
        // beyond the end; with a single number the second result is empty, which clears cli_013.
        std::string f = inicio < c.Telefone.size() ? c.Telefone.substr(inicio, 14) : std::string();
        f.erase(std::remove(f.begin(), f.end(), ' '), f.end());
        return f;
    };
    DefineCampo("cli_012", fone(0));
    DefineCampo("cli_013", fone(17));
    // The neighbourhood of the company whose name, without accents, is the lookup's; created when
    // there is none (a lookup without one leaves the record's as it is).
    if (!Trim(c.Bairro).empty()) {
        // Finds the neighbourhood by name and returns false when there is none. Only accents are
        // ignored, not case: "Sao Jose" finds "São José" but not "SÃO JOSÉ". With repeated names
        // the lowest code is taken.
        auto procura = [&](Variant& codigo, std::string& nome) {
            TQuery q;
            if (!AbreSQL(q, "select bai_001, bai_002 from bairro where emp_001 = :emp and unaccent(bai_002) ="
                            " unaccent(:bairro) order by bai_001 limit 1",
                         {ProjetoAtual().iEmp, c.Bairro}))
                return false;
            codigo = q.FieldByName("bai_001").Value();
            nome = q.FieldByName("bai_002").AsString();
            return true;
        };
        Variant codigo;
        std::string nome;
        if (!procura(codigo, nome)) {
            CadastraBairro(c.Bairro);
            // Searching again after the insert brings the code and the stored name by the same
            // path as for an existing neighbourhood. If it still finds nothing, codigo stays empty
            // and the record keeps its neighbourhood.
            procura(codigo, nome);
        }
        if (!codigo.IsEmpty()) {
            DefineCampo("bai_001", codigo);
            DefineCampo("cep_003", nome);
        }
    }
    TQuery cidade;
    // The state is part of the condition because cities of different states can share a name. When
    // no city matches, the record keeps the one it has.
    if (AbreSQL(cidade,
                "select c.* from cidades c left join estados e on e.est_001 = c.est_001"
                " where unaccent(c.cid_002) = unaccent(:cidade) and e.est_003 = :uf",
                {c.Cidade, c.UF})) {
        DefineCampo("cid_001", cidade.FieldByName("cid_001").Value());
        // Written after the code, whose rule also fills the city name, so the name from this query
        // is the one that stays.
        DefineCampo("cidade_desc", cidade.FieldByName("cid_002").AsString());
    }
}

// Inserts a neighbourhood in the current company and returns its code. This happens during the
// lookup, not when the customer is saved. Status 4 is what acBuscaBairro filters by, so the new
// one shows up in the search, and bai_003, shown there as the delivery fee, starts at zero.
int TfrmDetalheCliente::CadastraBairro(const std::string& nome) {
    // The code is taken inside the insert, under the lock that keeps two workstations apart.
    return int(InsereComProximoId(ConexaoPadrao(), "bairro", "bai_001", {{"emp_001", ProjetoAtual().iEmp}},
                                  {{"bai_002", nome},
                                   {"bai_003", 0.0},
                                   {"sit_001", 4},
                                   {"usu_001_1", ProjetoAtual().iUsuario},
                                   {"dat_001_1", Clock::Now()}}));
}

// ---- searches ----

void TfrmDetalheCliente::acBuscaCEP() {
    edCEP->setFocus();
    if (!EmEdicao()) return;
    Variant cep;
    if (PesquisaCEP(this, cep)) DefineCampo("cep_002", cep.AsString());
}

void TfrmDetalheCliente::acBuscaCidade() {
    edCodCidade->setFocus();
    if (!EmEdicao()) return;
    Variant cidade;
    if (PesquisaCidade(this, cidade)) DefineCampo("cid_001", cidade);
}

void TfrmDetalheCliente::acBuscaBairro() {
    edCodBairro->setFocus();
    if (!EmEdicao()) return;
    Variant bairro;
    // The numbers 2 and 3 are positions in the select counted from 0, bai_002 and bai_003, and
    // pair with the two captions. Changing the column order in the select means changing them too.
    if (PesquisaRegistro(this, " select bai_001, emp_001, bai_002, bai_003 from bairro ", {2, 3},
                         {"Bairro", "Taxa de entrega"}, 0, 0,
                         " sit_001=4 and emp_001= " + std::to_string(ProjetoAtual().iEmp), bairro))
        DefineCampo("bai_001", bairro);
}

// ---- the history lists ----

void TfrmDetalheCliente::AbreListas() {
    const int cliente = TemRegistro() ? Campo("cli_001").AsInteger() : 0;
    // In each query below :cliente appears before :emp, which is the order of these values; a new
    // query using this key has to keep it.
    const VariantArray chave{cliente, ProjetoAtual().iEmp};
    // Instalments that agree in all the grouped columns become one row: three open instalments of
    // a sale of 300.00, each carrying valor_nota 300.00, count once in the total and not as
    // 900.00. A difference in any of those columns, such as the status, makes a separate row.
    AbreSQL(qrfinanceiro,
            std::string("select ") + kDocumento + " as nota, to_char(r.data, 'dd/mm/yyyy') as data, r.valor_nota,"
            " r.id_venda, r.id_situacao from creceber r where r.id_cliente = :cliente and r.id_empresa = :emp"
            " group by r.nota, r.id_venda, r.conta_avulsa, r.id_empresa, r.id_cliente, r.valor_nota,"
            " to_char(r.data, 'dd/mm/yyyy'), r.id_situacao order by 1, r.id_situacao",
            chave);
    double total = 0;
    for (qrfinanceiro.First(); !qrfinanceiro.Eof(); qrfinanceiro.Next())
        total += qrfinanceiro.FieldByName("valor_nota").AsFloat();
    // The sum leaves the cursor past the last row, so it is put back at the start before the grid
    // uses the dataset.
    qrfinanceiro.First();
    lblTotal->setText(QString::fromStdString("R$ " + FormatFloat("0.00", total)));
    // Every item of every sale of the customer, not just of the selected purchase. Items are
    // joined by company as well as sale number, and the left join keeps an item whose product is
    // not found, with an empty description.
    AbreSQL(qrProdutoscomprados,
            "select i.mat_001, m.mat_003, i.ite_002, i.ite_003, i.ite_005, v.ven_001 from venda v"
            " join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001"
            " left join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001"
            " where v.cli_001 = :cliente and v.emp_001 = :emp order by i.mat_001, v.ven_001, i.ite_001",
            chave);
    // Status 4 is an open receivable, and the remainder is computed in the query: 100.00 with
    // 40.00 paid shows 60.00. Paid ones, status 7, go to the next list with their payment date.
    AbreSQL(qrContasareceber,
            std::string("select ") + kDocumento + " as nota, r.data_vencimento, r.valor, r.valor_pago,"
            " r.valor - r.valor_pago as restante from creceber r where r.id_cliente = :cliente and r.id_empresa = :emp"
            " and r.id_situacao = 4 order by 1",
            chave);
    AbreSQL(qrContasrecebidas,
            std::string("select ") + kDocumento + " as nota, r.data_vencimento, r.valor, r.data_pagamento"
            " from creceber r where r.id_cliente = :cliente and r.id_empresa = :emp and r.id_situacao = 7 order by 1",
            chave);
    // Only the movements of type "H", newest first; the movement's id decides between entries with
    // the same date. Any tipo_movimento other than "E" is shown as a debit.
    AbreSQL(qrHaver,
            "select m.data::date as data, case when m.tipo_movimento = 'E' then 'CREDITO' else 'DEBITO' end as tipo,"
            " m.valor, m.haver_atual, u.usu_002, m.observacao from movimentocontacliente m"
            " left join usuarios u on u.usu_001 = m.id_usuario"
            " where m.id_cliente = :cliente and m.id_empresa = :emp and m.tipo = 'H'"
            " order by m.data desc, m.id_movimentocontacliente desc",
            chave);
    auto mostra = [](TDataGrid* grade, TQuery& q, std::vector<TGridColumn> colunas) {
        grade->SetDataSet(q);
        grade->SetColumns(std::move(colunas));
        // An empty list has no row to select, so the first row is made current only when there is
        // one.
        if (grade->HasRows()) grade->SetCurrentRow(0);
    };
    mostra(grdFinanceiro, qrfinanceiro,
           {{"nota", "Nota"}, {"data", "Data"}, {"valor_nota", "Total", 0, {}, "#,##0.00"}});
    mostra(grdProdutos, qrProdutoscomprados,
           {{"mat_001", "Código"},
            {"mat_003", "Descrição"},
            {"ite_002", "Quantidade", 0, {}, "#,##0.000"},
            {"ite_003", "Valor unitário", 0, {}, "#,##0.00"},
            {"ite_005", "Total", 0, {}, "#,##0.00"}});
    mostra(grdReceber, qrContasareceber,
           {{"nota", "Nota"},
            {"data_vencimento", "Dt.Vencimento", 0, {}, "dd/mm/yyyy"},
            {"valor", "Valor", 0, {}, "#,##0.00"},
            {"valor_pago", "Valor Pago", 0, {}, "#,##0.00"},
            {"restante", "Restante", 0, {}, "#,##0.00"}});
    mostra(grdRecebidas, qrContasrecebidas,
           {{"nota", "Nota"},
            {"data_vencimento", "Dt.Vencimento", 0, {}, "dd/mm/yyyy"},
            {"valor", "Valor", 0, {}, "#,##0.00"},
            {"data_pagamento", "Dt.Pagamento", 0, {}, "dd/mm/yyyy"}});
    mostra(grdHaver, qrHaver,
           {{"data", "Data", 0, {}, "dd/mm/yyyy"},
            {"tipo", "Tipo"},
            {"valor", "Valor", 0, {}, "#,##0.00"},
            {"haver_atual", "Saldo Atualizado", 0, {}, "#,##0.00"},
            {"usu_002", "Usuário"},
            {"observacao", "Observação"}});
}

// Reprints the coupon of the sale to which the product selected in the product grid belongs. It
// ends without a message when either list is closed or empty, or when the current purchase is not
// open.
void TfrmDetalheCliente::ReimprimirCupomClick() {
    if (!qrfinanceiro.Active() || qrfinanceiro.IsEmpty() || !qrProdutoscomprados.Active() ||
        qrProdutoscomprados.IsEmpty())
        return;
    // Only a purchase whose receivable is still open is reprinted.
    if (qrfinanceiro.FieldByName("id_situacao").AsInteger() != 4) return;
    const int linha = grdProdutos->CurrentRow();
    // The product grid has no handler that moves its dataset, so the cursor is brought to the
    // selected row here before ven_001 is read. With no selected row the dataset stays where it
    // is.
    if (linha >= 0) qrProdutoscomprados.SetRecNo(linha);
    const int venda = qrProdutoscomprados.FieldByName("ven_001").AsInteger();
    ReimprimeCupomVenda(this, venda);
}

}  // namespace vantre
