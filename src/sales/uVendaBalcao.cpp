#include "sales/uVendaBalcao.h"

#include <QAction>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "base/Workstation.h"
#include "devices/DAZaBAL.h"
#include "sales/BalancaVenda.h"
#include "sales/uPDVCliente.h"
#include "sales/uPDVFechamento.h"
#include "sales/uPesquisavendabalcao1.h"
#include "sales/uVendaItemFracionado.h"
#include "sales/uVendaSelecao.h"
#include "sales/uVendaSelecaoPreco.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "sales/uVendaSelecaoVendedor.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/menu/uMenu.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/uCancelamento.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uPrecos.h"
#include "shell/venda/uVenda.h"
#include "ui/Acoes.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"
#include "ui/GridStyles.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto, DialogIcon icone = DialogIcon::Information) {
    MessageBox(texto, "Atenção", icone);
}

bool PodeFocar(QWidget* w) { return w->isEnabled() && w->focusPolicy() != Qt::NoFocus; }

// The line's sale, still being entered: the condition of the line insert over its group's values.
const char* const kCondicaoItemVenda =
    "exists (select 1 from venda v where v.emp_001 = $1 and v.ven_001 = $2 and v.sit_001 = 0)";

}  // namespace

int GravaItemVenda(TConexao& conexao, int id_empresa, int id_venda, int nro_item, const ValoresColunas& colunas) {
    const ValoresColunas grupo{{"emp_001", id_empresa}, {"ven_001", id_venda}};
    if (nro_item <= 0)
        return ConfereEscritaVenda(
            int(InsereComProximoId(conexao, "vendaitem", "ite_001", grupo, colunas, kCondicaoItemVenda)));
    ValoresColunas todas = grupo;
    todas.emplace_back("ite_001", nro_item);
    todas.insert(todas.end(), colunas.begin(), colunas.end());
    std::string nomes, valores;
    VariantArray parametros;
    for (const auto& [coluna, valor] : todas) {
        nomes += (nomes.empty() ? "" : ", ") + coluna;
        valores += (valores.empty() ? ":" : ", :") + coluna;
        parametros.push_back(valor);
    }
    parametros.push_back(id_empresa);
    parametros.push_back(id_venda);
    ConfereEscritaVenda(ExecutaSQLParametros(
        "insert into vendaitem (" + nomes + ") select " + valores +
            " where exists (select 1 from venda v where v.emp_001 = :emp_venda and v.ven_001 = :id_venda and " +
            kVendaEmDigitacao + ")",
        parametros, conexao));
    return nro_item;
}

double PostaVendaBalcao(TConexao& conexao, int id_empresa, int id_venda, const ClienteVenda* cliente,
                        double& total_venda) {
    VariantArray parametros{id_empresa, id_venda};
    std::string colunas;
    if (cliente) {
        colunas = "cli_001 = :cli_001, cpf_cliente = :cpf_cliente, nome_cliente = :nome_cliente, ";
        auto texto = [](const std::string& s) { return s.empty() ? Variant(Null) : Variant(s); };
        parametros.insert(parametros.end(),
                          {cliente->id_cliente, texto(cliente->cpf_cliente), texto(cliente->nome_cliente)});
    }
    parametros.push_back(id_venda);
    parametros.push_back(id_empresa);
    TQuery q(conexao);
    ConfereEscritaVenda(AbreSQL(
        q,
        "with itens as (select coalesce(sum(i.ite_005), 0) as total from vendaitem i where i.emp_001 = :emp_itens"
        " and i.ven_001 = :venda_itens and i.sit_001 = 4)"
        " update venda set " + colunas + "ven_009 = coalesce(ven_008, 0) + itens.total - coalesce(ven_007, 0)"
        " from itens where ven_001 = :id_venda and emp_001 = :id_empresa and " + kVendaEmDigitacao +
        " returning venda.ven_009, itens.total",
        parametros) ? 1 : 0);
    total_venda = q.FieldByName("ven_009").AsFloat();
    return q.FieldByName("total").AsFloat();
}

// ---------------------------------------------------------------- creation

TfrmVendaBalcao::TfrmVendaBalcao(QWidget* owner)
    : QDialog(owner),
      cdsGrade({{"nro_item", TFieldType::Integer},
                {"ordem_item", TFieldType::String},
                {"descricao_item", TFieldType::String},
                {"qtdevenda", TFieldType::Float},
                {"vlrvenda", TFieldType::Float},
                {"valor_total", TFieldType::Float},
                {"desconto", TFieldType::Float},
                {"detalhe", TFieldType::Boolean}}) {
    setObjectName("frmVendaBalcao");
    setProperty("classe", "TfrmVendaBalcao");
    MontaTela();
    // 1. Settings and the user's right to type the unit price.
    CarregaParametrosConfig();
    // 2. Rights and the open shift.
    bool acesso = false;
    BuscaValorBoolean(acesso, "select b_acesso_venda_balcao from usuarios where usu_001=:id", {ProjetoAtual().iUsuario},
                      "", false);
    VerificaPermissaoAcesso(acesso);
    VerificaCaixaAberto();
    // 3. The sale left open at this workstation.
    int aberta = 0;
    if (BuscaValorInteiro(aberta,
                          "select ven_001 from venda where sit_001=0 and emp_001=:emp and terminal_abertura=:t"
                          " and ven_024='B' order by ven_001",
                          {ProjetoAtual().iEmp, NomeComputador()}, "", false))
        AbreVenda(aberta);
    // 4. The unit-price field.
    edValorUnitario->setEnabled(bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario);
    b_flag_busca_valida = false;
    // 5. The scale.
    if (bUtilizaBalanca) ConfiguraBalanca();
    ValidaAcoesVenda();
}

TfrmVendaBalcao::~TfrmVendaBalcao() = default;

void TfrmVendaBalcao::MontaTela() {
    setWindowTitle(QString::fromUtf8("Venda Balcão"));
    setFont(TahomaFont(13));
    auto* raiz = new QVBoxLayout(this);
    auto* entrada = new QGridLayout;
    auto rotulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    edCodProduto = new QLineEdit(this);
    edCodProduto->setObjectName("edCodProduto");
    edCodProduto->setMinimumWidth(200);
    btBuscaProduto = new QPushButton("...", this);
    btBuscaProduto->setObjectName("btBuscaProduto");
    btBuscaProduto->setFocusPolicy(Qt::NoFocus);
    lbDescricaoProduto = new QLabel(this);
    lbDescricaoProduto->setObjectName("lbDescricaoProduto");
    edQuantidade = new TMoneyEdit(this, 3);
    edQuantidade->setObjectName("edQuantidade");
    edValorUnitario = new TMoneyEdit(this, 2);
    edValorUnitario->setObjectName("edValorUnitario");
    edValorTotal = new TMoneyEdit(this, 2);
    edValorTotal->setObjectName("edValorTotal");
    edValorTotal->setReadOnly(true);
    edValorTotal->setFocusPolicy(Qt::NoFocus);
    edObservacaoItem = new QLineEdit(this);
    edObservacaoItem->setObjectName("edObservacaoItem");
    edObservacaoItem->setMaxLength(200);
    auto* codigo = new QHBoxLayout;
    codigo->addWidget(edCodProduto, 1);
    codigo->addWidget(btBuscaProduto);
    entrada->addWidget(rotulo("Código"), 0, 0);
    entrada->addLayout(codigo, 1, 0);
    entrada->addWidget(rotulo("Produto"), 0, 1);
    entrada->addWidget(lbDescricaoProduto, 1, 1);
    entrada->addWidget(rotulo("Quantidade"), 0, 2);
    entrada->addWidget(edQuantidade, 1, 2);
    entrada->addWidget(rotulo("Valor unitário"), 0, 3);
    entrada->addWidget(edValorUnitario, 1, 3);
    entrada->addWidget(rotulo("Total"), 0, 4);
    entrada->addWidget(edValorTotal, 1, 4);
    entrada->addWidget(rotulo("Observação do item"), 2, 0, 1, 5);
    entrada->addWidget(edObservacaoItem, 3, 0, 1, 5);
    entrada->setColumnStretch(1, 1);
    raiz->addLayout(entrada);
    setTabOrder(edCodProduto, edQuantidade);
    setTabOrder(edQuantidade, edValorUnitario);
    setTabOrder(edValorUnitario, edObservacaoItem);

    auto* meio = new QHBoxLayout;
    cxGrid1 = new TDataGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setFocusPolicy(Qt::NoFocus);
    cxGrid1->SetDataSet(cdsGrade);
    cxGrid1->SetColumns({{"ordem_item", "Item", 50, Qt::AlignCenter, {}},
                         {"descricao_item", "Produto", 560, {}, {}},
                         {"qtdevenda", "Quantidade", 100, {}, "#,##0.000"},
                         {"vlrvenda", "Valor Unit.", 100, {}, "#,##0.00"},
                         {"valor_total", "Total", 110, {}, "#,##0.00"}});
    cxGrid1->Model().SetRowStyle([this](int row) {
        if (cxGrid1->Model().Value(row, "detalhe").AsBoolean()) return TGridStyle::None;
        return cxGrid1->Model().Value(row, "desconto").AsFloat() != 0 ? TGridStyle::cxDesconto : TGridStyle::None;
    });
    meio->addWidget(cxGrid1, 1);
    auto* lado = new QVBoxLayout;
    auto valor = [this, lado](const char* titulo, const char* nome) {
        lado->addWidget(new QLabel(QString::fromUtf8(titulo), this));
        auto* l = new QLabel(this);
        l->setObjectName(nome);
        l->setFont(TahomaFont(20, true));
        lado->addWidget(l);
        return l;
    };
    lbNroVenda = valor("Painel de senha:", "lbNroVenda");
    lbCliente = valor("Cliente:", "lbCliente");
    lbCliente->setFont(TahomaFont(13, true));
    lbTotalItens = valor("Total dos itens:", "lbTotalItens");
    lbDesconto = valor("Desconto:", "lbDesconto");
    lbTotalVenda = valor("Total da venda:", "lbTotalVenda");
    lbStatus = new QLabel(this);
    lbStatus->setObjectName("lbStatus");
    lado->addWidget(lbStatus);
    lado->addStretch(1);
    meio->addLayout(lado);
    raiz->addLayout(meio, 1);

    auto* botoes = new QGridLayout;
    std::vector<QPushButton*> lista;
    auto acao = [&](QAction*& a, const char* nome, const char* caption, QKeySequence tecla, QPushButton** botao,
                    const char* nomeBotao, void (TfrmVendaBalcao::*metodo)()) {
        a = CriaAcao(this, nome, QString::fromUtf8(caption), tecla, [this, metodo] { (this->*metodo)(); });
        if (!botao) return;
        *botao = CriaBotaoAcao(a, this, nomeBotao, 40);
        lista.push_back(*botao);
    };
    acao(acAbertura, "acAbertura", "Abertura [F1]", {}, nullptr, nullptr, &TfrmVendaBalcao::acAberturaExecute);
    acao(acInserirItem, "acInserirItem", "Inserir item [F2]", QKeySequence(Qt::Key_F2), &btInserirItem, "btInserirItem",
         &TfrmVendaBalcao::acInserirItemExecute);
    acao(acCancelarItem, "acCancelarItem", "Cancelar item [F3]", QKeySequence(Qt::Key_F3), &btCancelarItem,
         "btCancelarItem", &TfrmVendaBalcao::acCancelarItemExecute);
    acao(acAbreBuscaCliente, "acAbreBuscaCliente", "Cliente/CPF [F4]", QKeySequence(Qt::Key_F4), &btCliente,
         "btCliente", &TfrmVendaBalcao::acAbreBuscaClienteExecute);
    acao(acFecharVenda, "acFecharVenda", "&Finalizar venda [F6]", QKeySequence(Qt::Key_F6), &btFinalizarVenda,
         "btFinalizarVenda", &TfrmVendaBalcao::acFecharVendaExecute);
    acao(acConsultaProduto, "acConsultaProduto", "Consulta produtos [F7]", QKeySequence(Qt::Key_F7), nullptr, nullptr,
         &TfrmVendaBalcao::acConsultaProdutoExecute);
    acao(acCancelarVenda, "acCancelarVenda", "Cancelar venda [F8]", QKeySequence(Qt::Key_F8), &btCancelarVenda,
         "btCancelarVenda", &TfrmVendaBalcao::acCancelarVendaExecute);
    acao(acInsereProdutoFracionado, "acInsereProdutoFracionado", "Inserir Fracionado [F11]", QKeySequence(Qt::Key_F11),
         &btFracionado, "btFracionado", &TfrmVendaBalcao::acInsereProdutoFracionadoExecute);
    acao(acObsItem, "acObsItem", "Obs. no item [Ctrl+S]", QKeySequence(Qt::CTRL | Qt::Key_S), &btObsItem, "btObsItem",
         &TfrmVendaBalcao::acObsItemExecute);
    acao(acOpcionais, "acOpcionais", "Opcionais [Ctrl+O]", QKeySequence(Qt::CTRL | Qt::Key_O), &btOpcionais,
         "btOpcionais", &TfrmVendaBalcao::acOpcionaisExecute);
    acao(acDescontoItem, "acDescontoItem", "Desconto no item [Ctrl+D]", QKeySequence(Qt::CTRL | Qt::Key_D),
         &btDescontoItem, "btDescontoItem", &TfrmVendaBalcao::acDescontoItemExecute);
    acao(acGaveta, "acGaveta", "Gaveta [Ctrl+G]", QKeySequence(Qt::CTRL | Qt::Key_G), nullptr, nullptr,
         &TfrmVendaBalcao::acGavetaExecute);
    acao(acPdv, "acPdv", "Buscar Venda", {}, &btBuscarVenda, "btBuscarVenda", &TfrmVendaBalcao::acPdvExecute);
    acao(acMenu, "acMenu", "Salvar Venda", {}, &btSalvarVenda, "btSalvarVenda", &TfrmVendaBalcao::acMenuExecute);
    acao(acDelivery, "acDelivery", "Delivery", {}, &btDelivery, "btDelivery", &TfrmVendaBalcao::acDeliveryExecute);
    acSair = new QAction("Sair", this);
    acSair->setObjectName("acSair");
    btSair = new QPushButton("Sair", this);
    btSair->setObjectName("btSair");
    btSair->setFocusPolicy(Qt::NoFocus);
    btSair->setAutoDefault(false);
    btSair->setMinimumHeight(40);
    lista.push_back(btSair);
    connect(btSair, &QPushButton::clicked, this, [this] { close(); });
    // "Delivery" waits for the delivery monitor.
    const bool delivery = TelaRegistrada("TfrmControleDelivery");
    btDelivery->setVisible(delivery);
    acDelivery->setVisible(delivery);
    int n = 0;
    for (QPushButton* b : lista) {
        if (b == btDelivery && !delivery) continue;
        botoes->addWidget(b, n / 7, n % 7);
        ++n;
    }
    raiz->addLayout(botoes);

    connect(btBuscaProduto, &QPushButton::clicked, acInserirItem, &QAction::trigger);
    // The quantity and price fields are bound to the prepared product.
    connect(edQuantidade, &QLineEdit::textEdited, this, [this] {
        if (!produtoAberto_) return;
        produto_.quantidade = edQuantidade->Value();
        edValorTotal->SetValue(produto_.valor_total());
    });
    connect(edValorUnitario, &QLineEdit::textEdited, this, [this] {
        if (!produtoAberto_) return;
        produto_.valor_unit = edValorUnitario->Value();
        edValorTotal->SetValue(produto_.valor_total());
    });
    for (QWidget* w : {static_cast<QWidget*>(edCodProduto), static_cast<QWidget*>(edQuantidade),
                       static_cast<QWidget*>(edValorUnitario), static_cast<QWidget*>(edObservacaoItem)})
        w->installEventFilter(this);
    resize(1100, 680);
}

void TfrmVendaBalcao::CarregaParametrosConfig() {
    const std::string cfg = ArquivoConfiguracao();
    auto logico = [&cfg](const char* chave) { return LerLogicoXML(chave, cfg, false); };
    bExigeSenhaCancelamentoItem = logico("CKEXIGIRSENHACANCELAMENTOITENSBALCAO");
    bAlteraValorUnitarioItem = logico("CKALTERARVALORUNITARIOBALCAO");
    bPermiteDescontoItem = logico("ckPermiteDescontoitemBalcao");
    bSolicitaCliente = logico("CKSOLICITARCLIENTEVENDABALCAO");
    bUtilizaSelecaoPrecos = logico("ckUtilizar_selecao_precos");
    bFracionadoMaiorValor = logico("CKFACIONADOMAIORVALORBALCAO");
    bExigeSenhaCancelamentoVenda = logico("CKEXIGIRSENHACANCELAMENTOVENDABALCAO");
    bUtilizaGaveta = logico("CKUTILIZAGAVETA");
    bUtilizaBalanca = logico("CKUTILIZABALANCA");
    iTimeOutBalanca = LerInteiroXML("EDBALANCATIMEOUT", cfg, 0);
    bExigeVendedor = logico("CKEXIGEVENDEDORBALCAO");
    largura_cod_barras = LerInteiroXML("EDBALANCALARGURACODIGOBARRAS", cfg, 0);
    largura_cod_barras_produto = LerInteiroXML("EDBALANCALARGURACODIGOPRODUTO", cfg, 0);
    cod_barras_digito_1 = LerInteiroXML("EDBALANCACODIGOBARRASDIGITOINICIAL", cfg, 0);
    b_imprimir_cozinha = !logico("CKNAOIMPRIMIRCOZINHABALCAO");
    bAlteraValorUnitarioItemUsuario = false;
    BuscaValorBoolean(bAlteraValorUnitarioItemUsuario, "select b_alteracao_precou_venda from usuarios where usu_001=:id",
                      {ProjetoAtual().iUsuario}, "", false);
}

void TfrmVendaBalcao::ConfiguraBalanca() { DAZaBAL1 = CriaBalancaVenda(); }

void TfrmVendaBalcao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (TfrmMenu* menu = frmMenu(); menu && !menu->cabecalho.empty())
        setWindowTitle(QString::fromStdString(menu->cabecalho));
    const std::string fundo = ProgramFolder::File("imagens/fundoVenda1.png");
    if (std::filesystem::exists(fundo))
        setStyleSheet("QDialog#frmVendaBalcao { border-image: url(" + QString::fromStdString(fundo) + ") 0 0 0 0 stretch stretch; }");
    edCodProduto->setFocus();
}

// ---------------------------------------------------------------- the sale row

bool TfrmVendaBalcao::AbreVenda(int id_venda) {
    const bool achou = AbreSQL(
        qrVenda,
        "select v.ven_001, v.emp_001, v.cli_001 as id_cliente, v.dat_001_1 as data_cadastro, v.ven_024 as tipo_venda,"
        " v.ven_002 as venda_orcamento, coalesce(v.ven_007, 0.00) as desconto, coalesce(v.ven_008, 0.00) as acrescimo,"
        " coalesce(v.ven_009, 0.00) as total_venda,"
        " case when coalesce(v.ven_009, 0) = 0 then 0.00 else v.ven_007 / v.ven_009 / 0.01 end as desconto_percent,"
        " v.sit_001, v.usu_001_1, fn_situacoes(v.sit_001)::varchar(100) as status_desc, v.id_caixa_abertura,"
        " v.cpf_cliente, v.ven_027 as observacao, v.b_taxa_entrega, coalesce(v.nome_cliente, c.cli_002) as nome_cliente,"
        " v.terminal_abertura, v.ven_029 as nro_venda"
        " from venda v left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
        " where v.ven_001 = :id_venda and v.emp_001 = :id_empresa",
        {id_venda, ProjetoAtual().iEmp});
    if (!achou) {
        FechaVenda();
        return false;
    }
    LeVenda();
    emEdicao_ = true;
    AtualizaItens();
    ValidaAcoesVenda();
    return true;
}

void TfrmVendaBalcao::LeVenda() {
    auto f = [this](const char* n) { return qrVenda.FieldByName(n); };
    Venda v;
    v.ven_001 = f("ven_001").AsInteger();
    v.emp_001 = f("emp_001").AsInteger();
    v.id_cliente = f("id_cliente").Value();
    v.data_cadastro = f("data_cadastro").IsNull() ? TDateTime() : f("data_cadastro").AsDateTime();
    v.tipo_venda = f("tipo_venda").AsString();
    v.venda_orcamento = f("venda_orcamento").AsInteger();
    v.desconto = f("desconto").AsFloat();
    v.acrescimo = f("acrescimo").AsFloat();
    v.total_venda = f("total_venda").AsFloat();
    v.sit_001 = f("sit_001").AsInteger();
    v.usu_001_1 = f("usu_001_1").AsInteger();
    v.status_desc = f("status_desc").AsString();
    v.id_caixa_abertura = f("id_caixa_abertura").AsInteger();
    v.cpf_cliente = f("cpf_cliente").AsString();
    v.observacao = f("observacao").AsString();
    v.b_taxa_entrega = f("b_taxa_entrega").AsBoolean();
    v.nome_cliente = f("nome_cliente").AsString();
    v.terminal_abertura = f("terminal_abertura").AsString();
    v.nro_venda = f("nro_venda").AsInteger();
    v.total_itens = TotalItensVenda(v.ven_001);
    venda_ = v;
    MostraTotais();
}

bool TfrmVendaBalcao::PostaVenda() {
    if (!emEdicao_) return false;
    const ClienteVenda cliente{venda_.id_cliente, venda_.cpf_cliente, venda_.nome_cliente};
    double total_itens = venda_.total_itens, total_venda = venda_.total_venda;
    if (!EscreveVendaAtual([&] {
            total_itens = PostaVendaBalcao(ConexaoPadrao(), venda_.emp_001, venda_.ven_001,
                                           cliente_alterado_ ? &cliente : nullptr, total_venda);
        }))
        return false;
    cliente_alterado_ = false;
    total_gravado_ = false;
    venda_.total_itens = total_itens;
    venda_.total_venda = total_venda;
    return true;
}

bool TfrmVendaBalcao::EscreveVendaAtual(const std::function<void()>& escrita) {
    try {
        EscreveVenda(ConexaoPadrao(), venda_.emp_001, venda_.ven_001, escrita);
        return true;
    } catch (const EVendaRecusada& e) {
        // Closed or cancelled at another workstation or window: this screen no longer holds it.
        if (e.Encerrada()) FechaVenda();
        return false;
    }
}

bool TfrmVendaBalcao::ExcluiVendaVazia() {
    return EscreveVendaAtual([this] {
        if (ExecutaSQLParametros("delete from venda where ven_001=:id_venda and emp_001=:emp and sit_001=0 and not"
                                 " exists (select 1 from vendaitem i where i.emp_001 = venda.emp_001 and"
                                 " i.ven_001 = venda.ven_001)",
                                 VariantArray{venda_.ven_001, venda_.emp_001}) == 1)
            return;
        int situacao = -1;
        BuscaValorInteiro(situacao, "select sit_001 from venda where ven_001=:id and emp_001=:emp",
                          {venda_.ven_001, venda_.emp_001}, "", false);
        // Still being entered: a line came from another window meanwhile, and the sale stays.
        if (situacao == svEmDigitacao) throw EVendaRecusada(false, kMsgItensAlterados);
        throw EVendaRecusada(true);
    });
}

void TfrmVendaBalcao::FechaVenda() {
    qrVenda.Close();
    qrVendaItem.Close();
    qrVendaItemOpcional.Close();
    emEdicao_ = false;
    venda_ = {};
    cliente_alterado_ = total_gravado_ = false;
    FechaProduto();
    AtualizaItens();
    MostraTotais();
    ValidaAcoesVenda();
}

int TfrmVendaBalcao::NovoNumeroVenda() {
    int numero = 1;
    if (!BuscaValorInteiro(numero,
                           "select coalesce(ven_029, 0)+1 from venda where ven_024='B' and emp_001=:emp"
                           " order by ven_001 desc limit 1",
                           {ProjetoAtual().iEmp}, "", false))
        numero = 1;
    return numero;
}

bool TfrmVendaBalcao::NovoRegistro() {
    if (emEdicao_) {
        Atencao("Venda já encontra-se aberta!");
        return false;
    }
    // 1. The seller.
    Variant id_vendedor = Null;
    if (bExigeVendedor) {
        TfrmVendaSelecaoVendedor vendedor(this);
        ExibeModal(vendedor, "TfrmVendaSelecaoVendedor");
        if (vendedor.Tag != 1) {
            Atencao("Para iniciar uma nova venda, é necessário informar o vendedor!");
            return false;
        }
        id_vendedor = vendedor.id_usuario;
    }
    // 2. The sale row: its id and its queue number under one lock of the company's sales, so two
    // workstations never take the same id or number.
    const Projeto& p = ProjetoAtual();
    int id = 0;
    {
        TTransacao t;
        id = int(ProximoIdBloqueado(ConexaoPadrao(), "venda", "ven_001", {{"emp_001", p.iEmp}}));
        const int numero = NovoNumeroVenda();
        ExecutaSQLParametros(
            "insert into venda (ven_001, emp_001, ven_002, dat_001_1, sit_001, usu_001_1, ven_024, ven_008, ven_004,"
            " ven_023, b_taxa_entrega, id_caixa_abertura, terminal_abertura, ven_029, id_vendedor)"
            " values (:id, :emp, 0, :data, 0, :usu, 'B', 0, localtimestamp, 'N', false, :caixa, :terminal, :numero,"
            " :vendedor)",
            VariantArray{id, p.iEmp, Clock::Now(), p.iUsuario, p.iIDCaixa, NomeComputador(), numero, id_vendedor});
        t.Commit();
    }
    AbreVenda(id);
    // 3.
    bPedirClienteItem1 = bSolicitaCliente;
    return true;
}

void TfrmVendaBalcao::acAberturaExecute() { NovoRegistro(); }

void TfrmVendaBalcao::MostraTotais() {
    lbNroVenda->setText(emEdicao_ ? QString::number(venda_.nro_venda) : QString());
    lbCliente->setText(QString::fromStdString(venda_.nome_cliente + (venda_.cpf_cliente.empty() ? "" : " CPF/CNPJ: " + venda_.cpf_cliente)));
    lbTotalItens->setText(QString::fromStdString(FormatFloat("#,##0.00", venda_.total_itens)));
    lbDesconto->setText(QString::fromStdString(FormatFloat("#,##0.00", venda_.desconto)));
    lbTotalVenda->setText(QString::fromStdString(FormatFloat("#,##0.00", venda_.total_venda)));
    lbStatus->setText(QString::fromStdString(emEdicao_ ? "Venda " + std::to_string(venda_.ven_001) : std::string()));
}

void TfrmVendaBalcao::AtualizaTotalVenda() {
    if (!emEdicao_) return;
    if (total_gravado_)
        total_gravado_ = false;  // the line insert just stored it
    else
        PostaVenda();
    MostraTotais();
}

// ---------------------------------------------------------------- the lines grid

void TfrmVendaBalcao::AtualizaItens() {
    cdsGrade.EmptyDataSet();
    if (emEdicao_) {
        const VariantArray chave{venda_.ven_001, venda_.emp_001};
        AbreSQL(qrVendaItem,
                "select i.ite_001 as nro_item, i.ite_002 as qtdevenda, i.ite_003 as vlrvenda, i.acrescimo,"
                " m.mat_003 || case when i.b_venda_tamanho and i.tamanho in ('P', 'M', 'G', 'GG', 'E') then ' (' ||"
                " coalesce(" + SqlNomeTamanho("i.tamanho", "d") + ", '') || ')' else '' end as descricao_item,"
                " i.ite_006 as observacao, i.data_hora_lancamento, i.sit_001 as cod_status,"
                " fn_situacoes(i.sit_001)::varchar(100) as status, i.desconto,"
                " i.ite_002 * i.ite_003 * i.desconto * 0.01 as valor_desconto, i.ite_005 as valor_total,"
                " row_number() over (order by i.ite_001) as ordem_item, i.mat_001 as id_material,"
                + SqlNomeTamanho("i.tamanho", "d") + "as desc_tamanho, i.item_fracionado"
                " from vendaitem i join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001"
                " left join desc_tamanho_material d on d.id_empresa = i.emp_001"
                " where i.ven_001 = :id and i.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3) order by i.ite_001",
                chave);
        AbreSQL(qrVendaItemOpcional,
                "select i.ite_001 as nro_item, 'Observações: ' || i.ite_006 as descricao, 0.00 as valor, 0 as ordem"
                " from vendaitem i where i.ven_001 = :id and i.emp_001 = :emp and i.sit_001 = 4"
                " and coalesce(trim(i.ite_006), '') <> ''"
                " union all"
                " select o.id_vendaitem, 'Opcional: ' || op.descricao, op.valor, 1 from vendaitemopcional o"
                " join opcional op on op.id_opcional = o.id_opcional and op.id_empresa = o.id_empresa"
                " where o.id_venda = :id and o.id_empresa = :emp order by 1, 4",
                chave);
        size_t d = 0;
        std::vector<std::tuple<int, std::string, double>> detalhes;
        for (qrVendaItemOpcional.First(); !qrVendaItemOpcional.Eof(); qrVendaItemOpcional.Next())
            detalhes.emplace_back(qrVendaItemOpcional.FieldByName("nro_item").AsInteger(),
                                  qrVendaItemOpcional.FieldByName("descricao").AsString(),
                                  qrVendaItemOpcional.FieldByName("valor").AsFloat());
        for (qrVendaItem.First(); !qrVendaItem.Eof(); qrVendaItem.Next()) {
            const int nro = qrVendaItem.FieldByName("nro_item").AsInteger();
            cdsGrade.Append();
            cdsGrade.SetValue("nro_item", nro);
            cdsGrade.SetValue("ordem_item", qrVendaItem.FieldByName("ordem_item").AsString());
            cdsGrade.SetValue("descricao_item", qrVendaItem.FieldByName("descricao_item").AsString());
            cdsGrade.SetValue("qtdevenda", qrVendaItem.FieldByName("qtdevenda").AsFloat());
            cdsGrade.SetValue("vlrvenda", qrVendaItem.FieldByName("vlrvenda").AsFloat());
            cdsGrade.SetValue("valor_total", qrVendaItem.FieldByName("valor_total").AsFloat());
            cdsGrade.SetValue("desconto", qrVendaItem.FieldByName("desconto").AsFloat());
            cdsGrade.SetValue("detalhe", false);
            while (d < detalhes.size() && std::get<0>(detalhes[d]) < nro) ++d;
            for (; d < detalhes.size() && std::get<0>(detalhes[d]) == nro; ++d) {
                cdsGrade.Append();
                cdsGrade.SetValue("nro_item", nro);
                cdsGrade.SetValue("ordem_item", std::string());
                cdsGrade.SetValue("descricao_item", "      " + std::get<1>(detalhes[d]));
                cdsGrade.SetValue("valor_total", std::get<2>(detalhes[d]));
                cdsGrade.SetValue("detalhe", true);
            }
        }
    }
    cdsGrade.First();
    cxGrid1->Model().Reload();
    if (cdsGrade.RecordCount() > 0) cxGrid1->SetCurrentRow(cdsGrade.RecordCount() - 1);
}

bool TfrmVendaBalcao::VendaTemItens() {
    int um = 0;
    return emEdicao_ && BuscaValorInteiro(um, "select 1 from vendaitem where ven_001=:id_venda and emp_001=:emp limit 1",
                                          {venda_.ven_001, venda_.emp_001}, "", false);
}

// ---------------------------------------------------------------- action states

void TfrmVendaBalcao::ValidaAcoesVenda() {
    const bool e = emEdicao_;
    acAbertura->setEnabled(!e);
    for (QAction* a : {acFecharVenda, acCancelarVenda, acCancelarItem, acDescontoItem, acObsItem, acAbreBuscaCliente,
                       acOpcionais})
        a->setEnabled(e);
    acInserirItem->setEnabled(true);
    acInsereProdutoFracionado->setEnabled(true);
}

// ---------------------------------------------------------------- the code entry

void TfrmVendaBalcao::FechaProduto() {
    qrBuscaItem.Close();
    produtoAberto_ = false;
    produto_ = {};
    MostraProduto();
}

void TfrmVendaBalcao::MostraProduto() {
    lbDescricaoProduto->setText(produtoAberto_ ? QString::fromStdString(produto_.descricao) : QString());
    edQuantidade->SetValue(produtoAberto_ ? produto_.quantidade : 0);
    edValorUnitario->SetValue(produtoAberto_ ? produto_.valor_unit : 0);
    edValorTotal->SetValue(produtoAberto_ ? produto_.valor_total() : 0);
    if (!produtoAberto_) {
        edQuantidade->clear();
        edValorUnitario->clear();
        edValorTotal->clear();
    }
}

void TfrmVendaBalcao::edCodProdutoExit(const std::string& texto_digitado) {
    // 1.
    const std::string texto = Trim(texto_digitado);
    if (texto.empty()) return;
    // 2.
    if (!emEdicao_ && !NovoRegistro()) return;
    // 3.
    std::string codigo;
    double quantidade = 0;
    bool direta = false;
    if (!ValidaInsercaoProduto(texto, codigo, quantidade, direta)) {
        b_flag_busca_valida = false;
        edCodProduto->clear();
        return;
    }
    // 4.
    b_flag_busca_valida = true;
    textoPreparado_ = texto_digitado;
    produto_.quantidade = quantidade;
    // 5. The price: the happy hour, else the price list.
    PrecoVendaProduto(this, "B", produto_.id_material, bUtilizaSelecaoPrecos, produto_.valor_unit);
    MostraProduto();
    // 6.
    const bool qtdLivre = edQuantidade->isEnabled(), precoLivre = edValorUnitario->isEnabled();
    if ((!qtdLivre && !precoLivre) || direta) {
        edObservacaoItemKeyDown();
    } else if (PodeFocar(edQuantidade)) {
        edQuantidade->setFocus();
        edQuantidade->selectAll();
    } else if (PodeFocar(edValorUnitario)) {
        edValorUnitario->setFocus();
        edValorUnitario->selectAll();
    } else {
        edObservacaoItemKeyDown();
    }
}

bool TfrmVendaBalcao::ValidaInsercaoProduto(const std::string& texto_digitado, std::string& codigo, double& quantidade,
                                            bool& insercao_direta) {
    insercao_direta = false;
    // 1.
    const std::string texto = Trim(texto_digitado);
    std::string codigo_etiqueta;
    double valor_etiqueta = 0;
    const size_t asterisco = texto.find('*');
    const TEtiquetaBalanca leitura =
        asterisco != std::string::npos
            ? TEtiquetaBalanca::tbNenhuma
            : LeEtiquetaBalanca(texto, {largura_cod_barras, largura_cod_barras_produto, cod_barras_digito_1},
                                codigo_etiqueta, valor_etiqueta);
    const bool etiqueta = leitura != TEtiquetaBalanca::tbNenhuma;
    if (asterisco != std::string::npos) {
        // 2. A quantity before the "*", with the workstation's decimal separator.
        const std::string qtd = Trim(texto.substr(0, asterisco));
        codigo = Trim(texto.substr(asterisco + 1));
        if (qtd.find(ThousandSeparator) != std::string::npos || !TryStrToFloat(qtd, quantidade)) {
            quantidade = 0;
            Atencao("Informações inválidas!");
            return false;
        }
    } else if (etiqueta) {
        // 3. The scale label: product, value in thousandths, check digit (not verified).
        if (leitura == TEtiquetaBalanca::tbInvalida) {
            quantidade = 0;
            Atencao("Informações inválidas!");
            return false;
        }
        codigo = codigo_etiqueta;
        quantidade = valor_etiqueta;
        insercao_direta = true;
    } else {
        // 4.
        codigo = texto;
        quantidade = 1;
    }
    // 5. The product of the company offered at the counter: the code is the text (digits, letters,
    // a bar code).
    FechaProduto();
    const bool achou =
        !codigo.empty() &&
        AbreSQL(qrBuscaItem,
                "select m.mat_001 as id_material, m.mat_003 as descricao, m.mat_003 as descricao_old,"
                " m.mat_003 || ' (' || d.tamanho_p || ')' as descricao_p, m.mat_003 || ' (' || d.tamanho_m || ')' as"
                " descricao_m, m.mat_003 || ' (' || d.tamanho_g || ')' as descricao_g, m.mat_003 || ' (' ||"
                " d.tamanho_gg || ')' as descricao_gg, m.mat_003 || ' (' || d.tamanho_extra || ')' as descricao_extra,"
                " m.tamanho_padrao, m.b_venda_tamanho, m.valor_tam_p, m.valor_tam_m, m.valor_tam_g, m.valor_tam_gg,"
                " m.valor_tam_extra, u.uni_003 as unidade, m.mat_008 as valor_unit, m.mat_004 as cod_ref,"
                " 1.00 as quantidade, (select coalesce(max(i.ite_001), 0) from vendaitem i where i.ven_001 = :id_venda"
                " and i.emp_001 = m.emp_001) as ultimo_item, coalesce(m.mat_021, 0) as cod_impressora,"
                " m.b_peso_balanca, m.cat_001 as id_categoria, m.b_exige_alterar_preco_venda,"
                " coalesce(m.tara_balanca, 0.0) as tara_balanca"
                " from materiais m left join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001"
                " left join desc_tamanho_material d on d.id_empresa = m.emp_001"
                " where m.emp_001 = :emp and m.mat_004 = :cod_ref and m.pro_balcao order by m.mat_001",
                {venda_.ven_001, ProjetoAtual().iEmp, codigo});
    if (!achou) {
        qrBuscaItem.Close();
        Atencao("Produto não encontrado!");
        return false;
    }
    if (!qrBuscaItemAfterOpen()) return false;
    // 6. A weighed product: the scale's reading (or 1), whatever was typed or labelled.
    if (produto_.b_peso_balanca) quantidade = produto_.quantidade;
    // 7. A label of a product sold by the unit carries a count.
    if (etiqueta && asterisco == std::string::npos && quantidade < 1 &&
        (produto_.unidade == "UN" || produto_.unidade == "PC"))
        quantidade *= 1000;
    return true;
}

bool TfrmVendaBalcao::qrBuscaItemAfterOpen() {
    auto f = [this](const std::string& n) { return qrBuscaItem.FieldByName(n); };
    Produto p;
    p.id_material = f("id_material").AsInteger();
    p.descricao = p.descricao_old = f("descricao").AsString();
    p.tamanho_padrao = f("tamanho_padrao").AsString();
    p.b_venda_tamanho = f("b_venda_tamanho").AsBoolean();
    p.unidade = f("unidade").AsString();
    p.valor_unit = f("valor_unit").AsFloat();
    p.cod_ref = f("cod_ref").AsString();
    p.quantidade = f("quantidade").AsFloat();
    p.ultimo_item = f("ultimo_item").AsInteger();
    p.cod_impressora = f("cod_impressora").AsInteger();
    p.b_peso_balanca = f("b_peso_balanca").AsBoolean();
    p.id_categoria = f("id_categoria").AsInteger();
    p.b_exige_alterar_preco_venda = f("b_exige_alterar_preco_venda").AsBoolean();
    p.tara_balanca = f("tara_balanca").AsFloat();
    produto_ = p;
    produtoAberto_ = true;
    // 1. The price field, the quantity field.
    const bool precoLivre = bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario;
    edValorUnitario->setEnabled(precoLivre || produto_.b_exige_alterar_preco_venda);
    edQuantidade->setEnabled(true);
    // 2. The size.
    if (produto_.b_venda_tamanho)
        EscolheTamanhoProduto(this, produto_.id_material, qrBuscaItem, produto_.tamanho_padrao, produto_.descricao,
                              produto_.valor_unit);
    // 3. The weight.
    if (produto_.b_peso_balanca && bUtilizaBalanca && DAZaBAL1) {
        edQuantidade->setEnabled(false);
        produto_.quantidade = PesaProdutoBalanca(*DAZaBAL1, iTimeOutBalanca, produto_.tara_balanca);
        if (produto_.quantidade <= 0) {
            FechaProduto();
            edObservacaoItem->clear();
            edCodProduto->clear();
            edCodProduto->setFocus();
            return false;
        }
    }
    MostraProduto();
    // 4.
    if (PodeFocar(edQuantidade))
        edQuantidade->setFocus();
    else if (PodeFocar(edValorUnitario))
        edValorUnitario->setFocus();
    else
        edObservacaoItem->setFocus();
    return true;
}

// ---------------------------------------------------------------- inserting a line

void TfrmVendaBalcao::edObservacaoItemKeyDown() {
    // 1.
    if (!qrVenda.Active()) return;
    if (!emEdicao_) {
        Atencao("A venda não encontra-se aberta!");
        return;
    }
    if (!produtoAberto_) {
        edCodProduto->setFocus();
        return;
    }
    if (qrBuscaItem.Active() && qrBuscaItem.IsEmpty()) {
        Atencao("Não foi informado nenhum item a adicionar!");
        edCodProduto->setFocus();
        return;
    }
    // 2.
    const double qtd = produto_.quantidade, preco = produto_.valor_unit;
    if (!(qtd >= 0.001) || qtd > 999999) {
        Atencao("Quantidade inválida!");
        edQuantidade->setFocus();
        return;
    }
    if (!(preco > 0) || preco > 99999999) {
        Atencao("Valor unitário inválido!");
        if (PodeFocar(edValorUnitario)) edValorUnitario->setFocus();
        return;
    }
    // 3.
    const Produto p = produto_;
    if (!InsereVendaItem(p.id_material, 0, qtd, preco, p.valor_total(), p.tamanho_padrao, p.b_venda_tamanho,
                         edObservacaoItem->text().toStdString(), p.cod_impressora, p.id_categoria, 0))
        return;
    // 4.
    if (bPedirClienteItem1) {
        bPedirClienteItem1 = false;
        acAbreBuscaClienteExecute();
    }
    // 5.
    AtualizaTotalVenda();
    FechaProduto();
    edObservacaoItem->clear();
    edCodProduto->clear();
    edCodProduto->setFocus();
}

bool TfrmVendaBalcao::InsereVendaItem(int id_material, int nro_item, double qtde, double valor_unit,
                                      double valor_total, const std::string& tamanho, bool venda_por_tamanho,
                                      const std::string& observacao, int cod_impressora, int id_categoria,
                                      int item_fracionado) {
    (void)id_categoria;
    // 1.
    if (!ValidaValoresItem(qtde, valor_unit)) return false;
    // 3. The weekday promotion of the product.
    double desconto = 0, total = valor_total, desconto_promocao = 0;
    int tipo = 0;
    if (PromocaoDiaSemana(venda_por_tamanho, venda_por_tamanho ? tamanho : std::string(), "B", id_material,
                          desconto_promocao, tipo))
        CalculaDescontoItem(tipo, desconto, total, desconto_promocao, qtde, valor_unit, 0);
    // 2. The line; its number is the sale's highest plus one, taken inside the insert under the
    // lock of the sale's lines unless the caller reserved it.
    const ValoresColunas colunas{{"mat_001", id_material},
                                 {"ite_002", qtde},
                                 {"ite_003", valor_unit},
                                 {"ite_005", total},
                                 {"ite_012", std::string("N")},
                                 {"sit_001", 4},
                                 {"ite_011", std::string("N")},
                                 {"ite_008", std::string("N")},
                                 {"tamanho", tamanho.empty() ? Variant(Null) : Variant(tamanho)},
                                 {"b_venda_tamanho", venda_por_tamanho},
                                 {"ite_006", observacao.empty() ? Variant(Null) : Variant(observacao)},
                                 {"ite_013", cod_impressora},
                                 {"item_fracionado", item_fracionado == 0 ? Variant(Null) : Variant(item_fracionado)},
                                 {"quantidade_impressao", qtde},
                                 {"desconto", desconto},
                                 {"data_hora_lancamento", Clock::Now()}};
    // Inside the write of a fractional item the part joins it; otherwise the line is a write of
    // its own.
    if (ConexaoPadrao().NivelTransacao() != 0) {
        GravaItemVenda(ConexaoPadrao(), venda_.emp_001, venda_.ven_001, nro_item, colunas);
    } else {
        // The line and the sale's total from its lines are one write: the total shown is the one
        // stored, and the next AtualizaTotalVenda writes it no second time.
        double total_itens = 0, total_venda = 0;
        if (!EscreveVendaAtual([&] {
                GravaItemVenda(ConexaoPadrao(), venda_.emp_001, venda_.ven_001, nro_item, colunas);
                total_itens = PostaVendaBalcao(ConexaoPadrao(), venda_.emp_001, venda_.ven_001, nullptr, total_venda);
            }))
            return false;
        venda_.total_itens = total_itens;
        venda_.total_venda = total_venda;
        total_gravado_ = true;
        // 4. What follows the insert does not undo it.
        vantre::AvisaEsoqueMinimo(id_material, "B", qtde, [](const std::string& chave) {
            return LerLogicoExato(chave, ArquivoConfiguracao(), false);
        });
        AtualizaItens();
    }
    b_flag_busca_valida = false;
    return true;
}

bool TfrmVendaBalcao::ValidaValoresItem(double qtde, double valor_unit) {
    if (!(qtde >= 0.001) || qtde > 999999) {
        Atencao("Quantidade inválida!");
        (PodeFocar(edQuantidade) ? edQuantidade : static_cast<QWidget*>(edCodProduto))->setFocus();
        return false;
    }
    if (!(valor_unit > 0) || valor_unit > 99999999) {
        Atencao("Valor unitário inválido!");
        (PodeFocar(edValorUnitario) ? edValorUnitario : static_cast<QWidget*>(edCodProduto))->setFocus();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the fractional item

void TfrmVendaBalcao::acInsereProdutoFracionadoExecute() {
    // 1.
    if (!emEdicao_ && !NovoRegistro()) return;
    // 2.
    TfrmVendaItemFracionado dlg(this, bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario,
                                bFracionadoMaiorValor, false);
    ExibeModal(dlg, "TfrmVendaItemFracionado");
    // 3. Every part in one write of the sale: the base line number and the group under the lock of
    // the sale's lines, so the parts are written all together or not at all. Their bounds are
    // checked first, so a refusal comes with nothing written and no transaction open.
    if (dlg.Tag == 1 && emEdicao_) {
        TMemDataSet& partes = dlg.cdsItens;
        bool valido = true;
        for (partes.First(); !partes.Eof() && valido; partes.Next())
            valido = ValidaValoresItem(partes.FieldByName("quantidade").AsFloat(), partes.FieldByName("valor_unit").AsFloat());
        const bool gravado = valido && EscreveVendaAtual([&] {
            const ValoresColunas grupo{{"emp_001", venda_.emp_001}, {"ven_001", venda_.ven_001}};
            const int base = int(ProximoIdBloqueado(ConexaoPadrao(), "vendaitem", "ite_001", grupo)) - 1;
            const int fracao = int(ProximoIdBloqueado(ConexaoPadrao(), "vendaitem", "item_fracionado", grupo));
            for (partes.First(); !partes.Eof(); partes.Next()) {
                auto f = [&partes](const char* n) { return partes.FieldByName(n); };
                const std::string tamanho = f("tamanho").AsString();
                InsereVendaItem(f("id_material").AsInteger(), base + f("nro_item").AsInteger(), f("quantidade").AsFloat(),
                                f("valor_unit").AsFloat(), f("valor_fracionado").AsFloat(), tamanho, !tamanho.empty(),
                                f("observacao").AsString(), f("cod_impressora").AsInteger(),
                                f("id_categoria").AsInteger(), fracao);
            }
        });
        if (gravado)
            for (partes.First(); !partes.Eof(); partes.Next())
                vantre::AvisaEsoqueMinimo(partes.FieldByName("id_material").AsInteger(), "B",
                                          partes.FieldByName("quantidade").AsFloat(), [](const std::string& chave) {
                                              return LerLogicoExato(chave, ArquivoConfiguracao(), false);
                                          });
    }
    // 4.
    AtualizaItens();
    AtualizaTotalVenda();
}

// ---------------------------------------------------------------- line dialogs

bool TfrmVendaBalcao::VendaComItens() {
    if (!emEdicao_) return false;
    if (qrVendaItem.IsEmpty()) {
        Atencao("Esta venda não possui itens!");
        return false;
    }
    return true;
}

void TfrmVendaBalcao::AbreItensAcoes(int modo, int id_usuario, bool atualiza_total) {
    const int id = venda_.ven_001;
    const int resultado = AbreTelaModal("TfrmControleMesaItensAcoes", this, {id, id_usuario, modo, false, false, 0});
    if (resultado != 1) {
        // The dialog refused a sale closed or cancelled elsewhere, and said so: it leaves the screen.
        int situacao = -1;
        BuscaValorInteiro(situacao, "select sit_001 from venda where ven_001=:id and emp_001=:emp",
                          {id, venda_.emp_001}, "", false);
        if (situacao != svEmDigitacao) {
            FechaVenda();
            return;
        }
    }
    if (atualiza_total) AtualizaTotalVenda();
    AtualizaItens();
}

void TfrmVendaBalcao::acCancelarItemExecute() {
    if (!VendaComItens()) return;
    int usuario = ProjetoAtual().iUsuario;
    if (bExigeSenhaCancelamentoItem && !ConfirmacaoSenha("b_cancelamento_balcao", usuario)) return;
    AbreItensAcoes(3, usuario, true);
}

void TfrmVendaBalcao::acDescontoItemExecute() {
    if (!VendaComItens()) return;
    if (!bPermiteDescontoItem) {
        Atencao("Ação não permitida!");
        return;
    }
    AbreItensAcoes(2, ProjetoAtual().iUsuario, true);
}

void TfrmVendaBalcao::acObsItemExecute() {
    if (VendaComItens()) AbreItensAcoes(1, ProjetoAtual().iUsuario, false);
}

void TfrmVendaBalcao::acOpcionaisExecute() {
    if (VendaComItens()) AbreItensAcoes(4, ProjetoAtual().iUsuario, true);
}

// ---------------------------------------------------------------- customer, park, recall, cancel

void TfrmVendaBalcao::acAbreBuscaClienteExecute() {
    if (!emEdicao_) return;
    TfrmPDVCliente dlg(this, venda_.id_cliente.IsEmpty() ? 0 : venda_.id_cliente.AsInteger(), venda_.cpf_cliente,
                       venda_.nome_cliente);
    ExibeModal(dlg, "TfrmPDVCliente");
    if (dlg.Tag == 1) {
        venda_.id_cliente = dlg.id_cliente == 0 ? Variant(Null) : Variant(dlg.id_cliente);
        // The fiscal document takes the digits; a formatted CPF would not fit the column.
        venda_.cpf_cliente = SomenteNumeros(dlg.cpf);
        venda_.nome_cliente = dlg.nome_cliente;
        cliente_alterado_ = true;
    }
    const int id = venda_.ven_001;
    if (PostaVenda()) AbreVenda(id);
}

void TfrmVendaBalcao::acMenuExecute() {
    // 1.
    if (!emEdicao_) {
        MessageBox("Não existe venda para ser fechada!, Por favor inicie uma venda", "Atenção", DialogIcon::Question);
        return;
    }
    // 2.
    if (MessageBox("Deseja realmente colocar esta venda em espera?", "ATENÇÃO", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return;
    // 3.
    if (!VendaTemItens()) {
        MessageBox("Não existe venda para ser fechada!, Por favor inicie uma venda", "Atenção", DialogIcon::Question);
        return;
    }
    // 4. Only a sale still being entered is parked.
    if (!EscreveVendaAtual([this] {
            ConfereEscritaVenda(ExecutaSQLParametros(
                "update venda set sit_001=21 where ven_001=:ven_001 and emp_001=:emp_001 and sit_001=0",
                VariantArray{venda_.ven_001, venda_.emp_001}));
        }))
        return;
    FechaVenda();
    NovoRegistro();
}

void TfrmVendaBalcao::acPdvExecute() {
    if (emEdicao_ && !qrVendaItem.IsEmpty()) return;
    TfrmPesquisavendabalcao1 lista(this);
    ExibeModal(lista, "TfrmPesquisavendabalcao1");
    if (lista.Tag != 1) return;
    // The list has set the chosen sale back to status 0.
    const int escolhida = lista.IdVendaSelecionada();
    FechaVenda();
    AbreVenda(escolhida);
    ValidaAcoesVenda();
}

void TfrmVendaBalcao::acCancelarVendaExecute() {
    if (!emEdicao_) return;
    // 1.
    const int id = venda_.ven_001;
    bool direito = false;
    BuscaValorBoolean(direito, "select b_cancelamento_balcao from usuarios where usu_001=:id", {ProjetoAtual().iUsuario},
                      "", false);
    b_flag_venda_cancelada = false;
    if (VendaTemItens()) {
        // 2.
        int usuario = ProjetoAtual().iUsuario;
        if ((bExigeSenhaCancelamentoVenda || !direito) && !ConfirmacaoSenha("b_cancelamento_balcao", usuario)) return;
        b_flag_venda_cancelada = CancelaVenda(id, usuario, "", true, true, true, nullptr, kVendaEmDigitacao);
        if (b_flag_venda_cancelada) {
            FechaVenda();
        } else {
            // Closed or cancelled at another workstation or window: it no longer belongs here.
            int situacao = -1;
            BuscaValorInteiro(situacao, "select sit_001 from venda where ven_001=:id and emp_001=:emp",
                              {id, venda_.emp_001}, "", false);
            if (situacao != svEmDigitacao) FechaVenda();
        }
        return;
    }
    // 3.
    if (!ExcluiVendaVazia()) {
        if (emEdicao_) AtualizaItens();
        return;
    }
    Atencao("Venda cancelada com sucesso!");
    FechaVenda();
    b_flag_venda_cancelada = true;
}

// ---------------------------------------------------------------- closing

void TfrmVendaBalcao::acFecharVendaExecute() {
    if (!emEdicao_) return;
    const int id = venda_.ven_001;
    std::unique_ptr<TfrmPDVFechamento> fechamento;
    try {
        fechamento = std::make_unique<TfrmPDVFechamento>(this, id, false, 0.0);
    } catch (const EAbort&) {
        return;
    }
    ExibeModal(*fechamento, "TfrmPDVFechamento");
    if (fechamento->Tag != 1) return;
    if (b_imprimir_cozinha)
        ExecutaSQLParametros("UPDATE VENDAITEM SET ITE_011 = 'S' where VEN_001=:id and emp_001=:emp and ite_008= 'N' ",
                             VariantArray{id, ProjetoAtual().iEmp});
    FechaVenda();
    NovoRegistro();
}

// ---------------------------------------------------------------- search, drawer, delivery

void TfrmVendaBalcao::acInserirItemExecute() {
    edCodProduto->setFocus();
    std::string codigo;
    if (!PesquisaProdutoVenda(this, false, codigo)) return;
    edCodProduto->setText(QString::fromStdString(codigo));
    edCodProdutoExit(codigo);
}

void TfrmVendaBalcao::acConsultaProdutoExecute() {
    std::string codigo;
    PesquisaProdutoVenda(this, true, codigo);
}

void TfrmVendaBalcao::acGavetaExecute() {
    if (bUtilizaGaveta) AbrirGaveta(false);
}

void TfrmVendaBalcao::acDeliveryExecute() {
    if (TelaRegistrada("TfrmControleDelivery")) AbreTelaModal("TfrmControleDelivery", this);
}

// ---------------------------------------------------------------- closing the window

bool TfrmVendaBalcao::FormClose() {
    if (!emEdicao_) return true;
    if (!VendaTemItens()) {
        // A sale closed elsewhere has left the screen: the window closes.
        if (!ExcluiVendaVazia()) {
            if (emEdicao_) AtualizaItens();
            return !emEdicao_;
        }
        FechaVenda();
        return true;
    }
    if (MessageBox("A venda atual está em aberto, gostaria de cancelar?", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    acCancelarVendaExecute();
    // Not cancelled: the window stays with its sale, unless that sale left the screen (closed or
    // cancelled at another workstation or window).
    return b_flag_venda_cancelada || !emEdicao_;
}

void TfrmVendaBalcao::reject() {
    if (!fechando_) {
        bool pode = false;
        RunGuarded([this, &pode] { pode = FormClose(); });
        if (!pode) return;
        fechando_ = true;
    }
    QDialog::reject();
}

void TfrmVendaBalcao::closeEvent(QCloseEvent* event) {
    if (!fechando_) {
        bool pode = false;
        RunGuarded([this, &pode] { pode = FormClose(); });
        if (!pode) {
            event->ignore();
            return;
        }
        fechando_ = true;
    }
    QDialog::closeEvent(event);
}

bool TfrmVendaBalcao::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == edCodProduto) {
        const auto motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            // The product just prepared from this same text is not prepared again.
            const std::string texto = edCodProduto->text().toStdString();
            if (!produtoAberto_ || texto != textoPreparado_) RunGuarded([this, texto] { edCodProdutoExit(texto); });
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* tecla = static_cast<QKeyEvent*>(event);
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) return QDialog::eventFilter(watched, event);
    if (watched == edCodProduto) {
        focusNextChild();
        return true;
    }
    if (watched == edQuantidade || watched == edValorUnitario) {
        if (b_flag_busca_valida && produtoAberto_ && emEdicao_) {
            if (watched == edQuantidade && PodeFocar(edValorUnitario))
                edValorUnitario->setFocus();
            else
                edObservacaoItem->setFocus();
        } else {
            edCodProduto->setFocus();
        }
        return true;
    }
    if (watched == edObservacaoItem) {
        RunGuarded([this] { edObservacaoItemKeyDown(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vantre
